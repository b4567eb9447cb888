// The program's shader pack: every preset in it reads, every file a preset names is in the
// pack and prepares or decodes, and the pack is what its script makes of dists/shaders/.

#include "common/formats/zip-archive.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "graphics/opengl/libretro_source.h"
#include "graphics/opengl/shader_preset.h"
#include "image/bmp.h"
#include "test/backends/fs/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

using namespace OpenGL::LibRetro;

namespace {

// Checks the built shader pack in two ways. The first test opens it as an archive, parses its
// presets and follows the file names in them to pass sources, which must prepare, and textures,
// which must decode. The second runs the packing script into a temporary directory and compares
// the outcome with the pack byte for byte.
const std::string kPack = std::string(VANTREL_TEST_DATA_DIR) + "/../dists/shaders.dat";

// Returns an empty string for a missing member as well as for an empty one, so the caller's single
// check for emptiness covers both.
std::string readMember(const Common::Archive &a, const Common::Path &path) {
	std::unique_ptr<Common::SeekableReadStream> s(a.createReadStreamForMember(path));
	if (!s)
		return std::string();
	std::string bytes((size_t)s->size(), '\0');
	s->read(&bytes[0], (uint32)bytes.size());
	return bytes;
}

TEST(ShaderPack, EveryPresetReadsAndNamesFilesOfThePack) {
	TestSupport::FsLogCapture log;
	Common::ZipArchive *zip = Common::openZipArchive(Common::FSNode(Common::Path(kPack.c_str())));
	ASSERT_NE(nullptr, zip);
	Common::SearchSet set;
	set.add("shaders.dat", zip);

	Common::ArchiveMemberList members;
	set.listMatchingMembers(members, Common::Path("*.glslp"));
	// An empty match would let the loop pass without checking anything. Adding or removing a
	// preset means changing this count.
	EXPECT_EQ(5u, members.size());
	for (const Common::ArchiveMemberPtr &m : members) {
		const Common::Path name = m->getPathInArchive();
		SCOPED_TRACE(name.toString().c_str());
		std::unique_ptr<ShaderPreset> preset(parsePreset(name, set));
		ASSERT_TRUE(preset);
		EXPECT_EQ(zip, preset->container);
		ASSERT_FALSE(preset->passes.empty());
		for (const ShaderPass &pass : preset->passes) {
			Common::Path file;
			ASSERT_TRUE(resolvePresetFile(*preset, pass.fileName, file));
			const std::string source = readMember(*zip, file);
			ASSERT_FALSE(source.empty()) << file.toString().c_str();
			for (const bool gles2 : {false, true}) {
				// Fresh for each dialect, so no parameters carry over from the round before.
				PassSource prepared;
				ParameterValues parameters;
				Common::String error;
				ASSERT_TRUE(preparePassSource(source.data(), source.size(), gles2, prepared, parameters, 256, error));
				EXPECT_NE(Common::String::npos, prepared.body.find("#if defined(VERTEX)"));
				EXPECT_EQ(Common::String::npos, prepared.body.find("#pragma parameter"));
			}
		}
		for (const ShaderTexture &texture : preset->textures) {
			Common::Path file;
			ASSERT_TRUE(resolvePresetFile(*preset, texture.fileName, file));
			std::unique_ptr<Common::SeekableReadStream> s(zip->createReadStreamForMember(file));
			ASSERT_TRUE(s) << file.toString().c_str();
			Image::BitmapDecoder bmp;
			ASSERT_TRUE(bmp.loadStream(*s));
			EXPECT_EQ(64, bmp.getSurface()->w);
		}
	}
	// The capture was set up before the archive was opened, so warnings from opening, parsing and
	// decoding all count.
	EXPECT_TRUE(log.warnings().empty());
}

TEST(ShaderPack, IsWhatItsScriptMakesOfTheSources) {
	if (system("python3 -c '' >/dev/null 2>&1") != 0)
		GTEST_SKIP() << "python3 is not installed";
	// An array, not a pointer to a literal, because mkdtemp writes the final name over the X
	// characters.
	char dir[] = "/tmp/vantrel-pack-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(dir));
	const std::string out = std::string(dir) + "/shaders.dat";
	const std::string script = std::string(VANTREL_TEST_DATA_DIR) + "/../tools/make-shaders-pack.py";
	ASSERT_EQ(0, system(("python3 '" + script + "' '" + out + "'").c_str()));
	const auto bytes = [](const std::string &path) {
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	};
	const std::string made = bytes(out);
	// The file goes first, since rmdir removes only an empty directory.
	remove(out.c_str());
	rmdir(dir);
	// A file that cannot be opened reads as empty, so without this check two unreadable files
	// would compare equal.
	EXPECT_FALSE(made.empty());
	// Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
	EXPECT_TRUE(made == bytes(kPack)) << "dists/shaders.dat is out of date: run tools/make-shaders-pack.py";
}

} // namespace
