// The shader-preset reader: what it accepts, the errors it gives, and where a preset is found.

#include "graphics/opengl/shader_preset.h"

#include "common/searchman.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"
#include "test/backends/fs/temp_tree.h"

#include <gmock/gmock.h>

#include <functional>
#include <memory>

using namespace OpenGL::LibRetro;
using ::testing::ElementsAre;

namespace {

// Holds what one call of the parser leaves behind. The preset is owned here and is null when the
// text was refused; the error and the warnings are copies, so they outlive the log capture they
// came from.
struct Parsed {
	std::unique_ptr<ShaderPreset> preset;
	std::string error;
	std::vector<std::string> warnings;
};

// Runs parsePresetText on a string, with no file or archive involved. The capture is created
// first, so that warnings logged during the parse are caught, and it is read before it goes out of
// scope. The parser returns a raw pointer, and reset() takes ownership of it at once.
Parsed parse(const std::string &text) {
	TestSupport::LogCapture log;
	Common::String error;
	Parsed p;
	p.preset.reset(parsePresetText(Common::String(text.c_str(), text.size()), error));
	p.error = error.c_str();
	p.warnings = log.warnings();
	return p;
}

// Each row pairs a preset text with a check of the result, and each text must be accepted. Numbers
// may be written in more than one way: "0x2" gives two passes and "01" gives one. An empty value
// is no error either: "scale0 =" gives a factor of 0.0, not the 1.0 that a pass without the key
// gets.
TEST(ShaderPresetReader, ReadsWhatThePresetSays) {
	const struct {
		const char *text;
		std::function<void(const ShaderPreset &)> check;
	} cases[] = {
	    {"shaders = 2 # two passes\nshader0 = a.glsl\nshader1 = b.glsl\n",
	     [](const ShaderPreset &p) {
		     // An ASSERT inside a lambda leaves only the lambda. That is enough to keep the
		     // indexing below in range, and the loop still goes on to the next row.
		     ASSERT_EQ(2u, p.passes.size());
		     // Neither pass has a scale key, so these are the defaults. A pass that is followed by
		     // another is scaled from its source by 1.0.
		     EXPECT_EQ(kScaleTypeSource, p.passes[0].scaleTypeX);
		     EXPECT_EQ(kScaleTypeSource, p.passes[0].scaleTypeY);
		     EXPECT_EQ(1.0f, p.passes[0].scaleXFloat);
		     EXPECT_EQ(1.0f, p.passes[0].scaleYFloat);
		     // The last pass has a default of its own: it is scaled to the output, and its factor
		     // stays 0.0. A preset with a single pass gets this default for pass 0.
		     EXPECT_EQ(kScaleTypeOutput, p.passes[1].scaleTypeX);
		     EXPECT_EQ(kScaleTypeOutput, p.passes[1].scaleTypeY);
		     EXPECT_EQ(0.0f, p.passes[1].scaleXFloat);
		     // A missing filter key stays distinguishable from a false one, which gives
		     // kFilteringModeNearest in a later row.
		     EXPECT_EQ(kFilteringModeUnspecified, p.passes[0].filteringMode);
		     EXPECT_EQ(kWrapModeBorder, p.passes[0].wrapMode);
	     }},
	    {"shaders = 1\nshader0 = \"with space.glsl\"\n",
	     [](const ShaderPreset &p) { EXPECT_STREQ("with space.glsl", p.passes[0].fileName.c_str()); }},
	    // A '#' inside quotes belongs to the name.
	    {"shaders = 1\nshader0 = \"a#b.glsl\" # the pass\n",
	     [](const ShaderPreset &p) { EXPECT_STREQ("a#b.glsl", p.passes[0].fileName.c_str()); }},
	    {"shaders = 0x2\nshader0 = a\nshader1 = b\n", [](const ShaderPreset &p) { EXPECT_EQ(2u, p.passes.size()); }},
	    {"shaders = 01\nshader0 = a\n", [](const ShaderPreset &p) { EXPECT_EQ(1u, p.passes.size()); }},
	    {"shaders = 0\n", [](const ShaderPreset &p) { EXPECT_TRUE(p.passes.empty()); }},
	    {"shaders = 1\nshader0 = a\nscale_type0 = absolute\nscale0 = 320\n",
	     [](const ShaderPreset &p) {
		     // With the absolute type the value is a size in whole pixels and goes into the
		     // integer fields. The key without an axis sets both, so 320 appears in X and in Y.
		     EXPECT_EQ(kScaleTypeAbsolute, p.passes[0].scaleTypeX);
		     EXPECT_EQ(320u, p.passes[0].scaleXInt);
		     EXPECT_EQ(320u, p.passes[0].scaleYInt);
	     }},
	    {"shaders = 1\nshader0 = a\nscale_type_x0 = viewport\nscale_type0 = source\nscale_x0 = 1.5\nscale_y0 = "
	     "0.5\n",
	     [](const ShaderPreset &p) {
		     // The text gives X the viewport type and then the whole pass the source type, and the
		     // key without an axis prevails. The factors have only axis keys here, so they differ:
		     // 1.5 for X and 0.5 for Y.
		     EXPECT_EQ(kScaleTypeSource, p.passes[0].scaleTypeX);
		     EXPECT_EQ(kScaleTypeSource, p.passes[0].scaleTypeY);
		     EXPECT_EQ(1.5f, p.passes[0].scaleXFloat);
		     EXPECT_EQ(0.5f, p.passes[0].scaleYFloat);
	     }},
	    {"shaders = 2\nshader0 = a\nscale0 =\nshader1 = b\n",
	     [](const ShaderPreset &p) { EXPECT_EQ(0.0f, p.passes[0].scaleXFloat); }},
	    // Large but finite factors are the pipeline's to clamp.
	    {"shaders = 2\nshader0 = a\nscale0 = 1e30\nshader1 = b\n",
	     [](const ShaderPreset &p) { EXPECT_EQ(1e30f, p.passes[0].scaleXFloat); }},
	    {"shaders = 1\nshader0 = a\nalias0 = First\nfilter_linear0 = true\nwrap_mode0 = mirrored_repeat\n"
	     "mipmap_input0 = yes\nfloat_framebuffer0 = 1\nsrgb_framebuffer0 = NO\nframe_count_mod0 = 0x10\n",
	     [](const ShaderPreset &p) {
		     // The three flags use three spellings, "yes", "1" and an upper-case "NO", so the case
		     // of a boolean value does not matter here. The hexadecimal 0x10 is read as 16.
		     const ShaderPass &s = p.passes[0];
		     EXPECT_STREQ("First", s.alias.c_str());
		     EXPECT_EQ(kFilteringModeLinear, s.filteringMode);
		     EXPECT_EQ(kWrapModeMirroredRepeat, s.wrapMode);
		     EXPECT_TRUE(s.mipmapInput);
		     EXPECT_TRUE(s.floatFBO);
		     EXPECT_FALSE(s.srgbFBO);
		     EXPECT_EQ(16u, s.frameCountMod);
	     }},
	    {"shaders = 1\nshader0 = a\nfilter_linear0 = false\n",
	     [](const ShaderPreset &p) { EXPECT_EQ(kFilteringModeNearest, p.passes[0].filteringMode); }},
	    {"textures = lut;mask\nlut = lut.tga\nlut_linear = false\nlut_wrap_mode = repeat\nmask = m.bmp\n"
	     "shaders = 1\nshader0 = a\n",
	     [](const ShaderPreset &p) {
		     // The ids come from the list split at ';', and every id is then the stem of its own
		     // keys: lut names the file, lut_linear the filter and lut_wrap_mode the wrap mode.
		     ASSERT_EQ(2u, p.textures.size());
		     EXPECT_STREQ("lut", p.textures[0].id.c_str());
		     EXPECT_STREQ("lut.tga", p.textures[0].fileName.c_str());
		     EXPECT_EQ(kFilteringModeNearest, p.textures[0].filteringMode);
		     EXPECT_EQ(kWrapModeRepeat, p.textures[0].wrapMode);
		     // The mask has a file name and nothing else, so these are a texture's defaults.
		     // Unlike a pass, a texture without a filter key is linear rather than unspecified.
		     EXPECT_EQ(kFilteringModeLinear, p.textures[1].filteringMode);
		     EXPECT_EQ(kWrapModeBorder, p.textures[1].wrapMode);
	     }},
	    {"parameters = A;;B;C\nA = 0.25\nC = -2\nshaders = 1\nshader0 = a\n",
	     [](const ShaderPreset &p) {
		     // The list "A;;B;C" holds an empty token, which is skipped, and B, which has no line
		     // with a value and is left out without an error. That leaves A and C.
		     EXPECT_EQ(2u, p.parameters.size());
		     EXPECT_EQ(0.25f, p.parameters.getValOrDefault("A"));
		     EXPECT_EQ(-2.0f, p.parameters.getValOrDefault("C"));
		     EXPECT_FALSE(p.parameters.contains("B"));
	     }},
	    // A later line wins; CR LF ends lines as LF does; keys are case-sensitive.
	    {"shaders = 3\r\nshaders = 1\r\nshader0 = a\r\nScale_type0 = absolute\r\n",
	     [](const ShaderPreset &p) {
		     // Had the first line's 3 stood, the text would have been refused, as passes 1 and 2
		     // have no file name. The key "Scale_type0" with its capital is not taken for
		     // scale_type0, so the only pass keeps the output type of a last pass.
		     ASSERT_EQ(1u, p.passes.size());
		     EXPECT_EQ(kScaleTypeOutput, p.passes[0].scaleTypeX);
	     }},
	};
	// The trace adds the preset text to a failure, since the line number alone is the same for all
	// rows.
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse(c.text);
		// The check dereferences the preset, so a refused text has to stop here. It ends the whole
		// test, and the rows after it are not run.
		ASSERT_TRUE(p.preset) << p.error;
		c.check(*p.preset);
	}
}

// Each text must give no preset and exactly the error beside it. A '#' after an open quote starts
// no comment, so the message for "1 # two" repeats the whole line. Scale types are case-sensitive,
// unlike the boolean "NO" accepted above: "Absolute" is refused.
TEST(ShaderPresetReader, RefusesWithTheErrorOfTheFirstFault) {
	// The rows on the pass count mark two limits. 4294967295 is already refused as a number, while
	// 4294967294 is read and then fails against the maximum of 64, as does 65, the first count
	// past it. A missing absolute size is reported under the axis key scale_x0, but a bad value
	// under the key that held it, scale0.
	const struct {
		const char *text, *error;
	} cases[] = {
	    {"", "Missing key 'shaders'"},
	    {"# nothing but a comment\n   \n", "Missing key 'shaders'"},
	    {"Shaders = 1\nshader0 = a\n", "Missing key 'shaders'"},
	    {"shaders 1\n", "Could not find '=' in line 'shaders 1'"},
	    {"shader0 = \"\nshaders = 1\n", "Unmatched '\"' for value in line 'shader0 = \"'"},
	    {"shader0 = \"a.glsl\nshaders = 1\n", "Unmatched '\"' for value in line 'shader0 = \"a.glsl'"},
	    {"shaders = \"1 # two\n", "Unmatched '\"' for value in line 'shaders = \"1 # two'"},
	    {"shaders = -1\n", "Invalid unsigned integer value for key 'shaders': '-1'"},
	    {"shaders = 4294967295\n", "Invalid unsigned integer value for key 'shaders': '4294967295'"},
	    {"shaders = 99999999999999999999\n",
	     "Invalid unsigned integer value for key 'shaders': '99999999999999999999'"},
	    {"shaders = x\n", "Invalid unsigned integer value for key 'shaders': 'x'"},
	    {"shaders = 4294967294\n", "Too many passes (4294967294, at most 64)"},
	    {"shaders = 65\n", "Too many passes (65, at most 64)"},
	    {"shaders = 2\nshader0 = a\n", "No file name specified for pass '1'"},
	    {"shaders = 1\nshader0 = a\nscale_type0 = absolute\n", "No value specified for scale 'scale_x0'"},
	    {"shaders = 1\nshader0 = a\nscale_type0 = absolute\nscale0 = -1\n",
	     "Invalid unsigned integer value for key 'scale0': '-1'"},
	    {"shaders = 1\nshader0 = a\nscale_type0 = Absolute\n", "Invalid scale type for key 'scale_type0': 'Absolute'"},
	    {"shaders = 2\nshader0 = a\nscale0 = nan\nshader1 = b\n", "Invalid float value for key 'scale0': 'nan'"},
	    {"shaders = 2\nshader0 = a\nscale_x0 = inf\nshader1 = b\n", "Invalid float value for key 'scale_x0': 'inf'"},
	    {"shaders = 2\nshader0 = a\nscale0 = 1.5x\nshader1 = b\n", "Invalid float value for key 'scale0': '1.5x'"},
	    {"shaders = 1\nshader0 = a\nfilter_linear0 = maybe\n",
	     "Invalid filtering mode for key 'filter_linear0': 'maybe'"},
	    {"shaders = 1\nshader0 = a\nwrap_mode0 = clamp\n", "Invalid wrap mode for key 'wrap_mode0': 'clamp'"},
	    {"shaders = 1\nshader0 = a\nmipmap_input0 = on\n", "Invalid boolean value for key 'mipmap_input0': 'on'"},
	    {"textures = lut\nshaders = 1\nshader0 = a\n", "No file name specified for texture 'lut'"},
	    // Tokens are not trimmed, keys are: the id " mask" has no key.
	    {"textures = lut; mask\nlut = l.tga\nmask = m.tga\nshaders = 1\nshader0 = a\n",
	     "No file name specified for texture ' mask'"},
	    {"textures = lut\nlut = l.tga\nlut_wrap_mode = edge\nshaders = 1\nshader0 = a\n",
	     "Invalid wrap mode for key 'lut_wrap_mode': 'edge'"},
	    {"parameters = A\nA = one\nshaders = 1\nshader0 = a\n", "Invalid float value for key 'A': 'one'"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		const Parsed p = parse(c.text);
		EXPECT_FALSE(p.preset);
		// One side is a std::string, so this compares the texts and not two addresses.
		EXPECT_EQ(c.error, p.error);
	}
}

// Unsigned integers are lenient at the end only: "2x" counts as 2 and logs a warning, while "x",
// with no digit in front, is refused in the table above. Floats have no such leniency, as "1.5x"
// is refused there.
TEST(ShaderPresetReader, ANumberWithTrailingCharactersIsTakenWithAWarning) {
	const Parsed p = parse("shaders = 2x\nshader0 = a\nshader1 = b\n");
	ASSERT_TRUE(p.preset) << p.error;
	EXPECT_EQ(2u, p.preset->passes.size());
	// ElementsAre also demands that the warning appears once and that there is no other.
	EXPECT_THAT(p.warnings, ElementsAre("Possibly invalid unsigned integer value for key 'shaders': '2x'"));
}

// Both lists are made one entry longer than allowed, and each entry gets a valid key line, so that
// the limit is the only thing left to complain about.
TEST(ShaderPresetReader, ListsAreBounded) {
	std::string textures = "textures = ", params = "parameters = ", keys;
	// The <= is deliberate: with a maximum of 16 the ids run from t0 to t16, which makes 17.
	for (int i = 0; i <= kMaxPresetTextures; ++i) {
		textures += "t" + std::to_string(i) + ";";
		keys += "t" + std::to_string(i) + " = t.tga\n";
	}
	for (int i = 0; i <= kMaxPresetParameters; ++i) {
		params += "p" + std::to_string(i) + ";";
		keys += "p" + std::to_string(i) + " = 1\n";
	}
	const std::string pass = "shaders = 1\nshader0 = a\n";
	// The limits are written out in the expected messages, so changing kMaxPresetTextures or
	// kMaxPresetParameters means changing these strings too. The keys of both lists are in both
	// texts; a key that no list names is no error.
	EXPECT_EQ("More than 16 textures", parse(textures + "\n" + keys + pass).error);
	EXPECT_EQ("More than 256 parameters", parse(params + "\n" + keys + pass).error);
}

TEST(ShaderPresetReader, FindsThePresetInTheArchivesFirst) {
	TestSupport::FsLogCapture log;
	const char *kPreset = "shaders = 1\nshader0 = crt.glsl\n";
	// The plain pointer is kept because the test compares it with the preset's container and adds
	// another file after the archive has joined the set.
	TestSupport::MemoryArchive *pack = new TestSupport::MemoryArchive();
	pack->add("crt/crt.glslp", kPreset);
	Common::SearchSet set;
	set.add("shaders.dat", pack);

	std::unique_ptr<ShaderPreset> fromPack(parsePreset(Common::Path("crt/crt.glslp"), set));
	ASSERT_TRUE(fromPack);
	// The container records which archive held the preset, and the base path is its folder inside
	// that archive, with the slash at the end.
	EXPECT_EQ(pack, fromPack->container);
	EXPECT_EQ("crt/", fromPack->basePath.toString());

	EXPECT_FALSE(parsePreset(Common::Path("none/none.glslp"), set));
	// This file is added after the archive went into the set and is still found, so the set asks
	// the archive at each lookup.
	pack->add("bad.glslp", "shaders = one\n");
	EXPECT_FALSE(parsePreset(Common::Path("bad.glslp"), set));
	// parsePreset has no error parameter: the caller gets null and the reason goes to the log. A
	// preset that is not found and one that does not parse give different messages, and the second
	// wraps the parser's own error. The good preset logged nothing.
	EXPECT_THAT(log.warnings(),
	            ElementsAre("LibRetro Preset Parsing: Invalid file path 'none/none.glslp'",
	                        "LibRetro Preset Parsing: Error while parsing file 'bad.glslp': Invalid unsigned integer "
	                        "value for key 'shaders': 'one'"));
}

TEST(ShaderPresetReader, FindsThePresetOnDisk) {
	TestSupport::FsLogCapture fs;
	TestSupport::TempTree tree;
	tree.dir("looks");
	tree.file("looks/sharp.glslp", "shaders = 1\nshader0 = sharp.glsl\n");
	// An empty set holds no file, so the lookup has to go on to the disk.
	Common::SearchSet none;
	std::unique_ptr<ShaderPreset> p(parsePreset(Common::Path(tree.path("looks/sharp.glslp").c_str()), none));
	ASSERT_TRUE(p);
	// A null container is what tells a preset read from disk from one found in an archive.
	EXPECT_EQ(nullptr, p->container);
	EXPECT_EQ(tree.path("looks"), p->basePath.toString().c_str());
	// A folder is no preset.
	EXPECT_FALSE(parsePreset(Common::Path(tree.path("looks").c_str()), none));
}

// Names are judged by the path they take, not only by where they end. "a/../../b" goes one level
// down and then two up, which leaves the folder. "../crt/crt.glsl" would end inside it again but
// is refused for climbing out on the way. Names that come down to the folder itself, such as "."
// and "a/..", are refused because they name no file.
TEST(ShaderPresetReader, FilesStayInsideThePresetsFolder) {
	ShaderPreset p;
	p.basePath = Common::Path("packs/crt/");
	const struct {
		const char *name, *resolved; // null: refused
	} cases[] = {
	    {"crt.glsl", "packs/crt/crt.glsl"},
	    {"shaders/../crt.glsl", "packs/crt/crt.glsl"},
	    {"./lut/mask.tga", "packs/crt/lut/mask.tga"},
	    {"../../x", nullptr},
	    {"../crt/crt.glsl", nullptr},
	    {"a/../../b", nullptr},
	    {"/etc/passwd", nullptr},
	    {"", nullptr},
	    {".", nullptr},
	    {"a/..", nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The marker value shows whether a refused call wrote to its output: it must still be
		// there afterwards.
		Common::Path out("untouched");
		EXPECT_EQ(c.resolved != nullptr, resolvePresetFile(p, c.name, out));
		EXPECT_EQ(c.resolved ? c.resolved : "untouched", out.toString());
	}
	Common::Path out;
	// The explicit length of 3 keeps the null character inside the string. Built from the literal
	// alone, the string would end after "a" and test a different name.
	EXPECT_FALSE(resolvePresetFile(p, Common::String("a\0b", 3), out));
}

} // namespace
