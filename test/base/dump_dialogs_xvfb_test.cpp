// The real program on a virtual X server with the OpenGL output (Mesa's software renderer):
// --dump-all-dialogs in a fresh folder photographs the six standard dialogs and every tab of
// the global options at each of the five window sizes in every language, each picture a BMP
// of its window size, logs "ALL DIALOGS DUMPED" and ends with status 0.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/language.h"
#include "support/outside_tool.h"
#include "test/base/program_on_x.h"

namespace {

using ProgramOnX::Clock;
using testing::HasSubstr;

class DumpDialogsOnXTest : public ProgramOnX::Fixture {
protected:
	DumpDialogsOnXTest() : ProgramOnX::Fixture("dump-x") {}

	// The width and height a BMP's header gives; 0 x 0 when it is not one.
	static std::string bmpSize(const std::string &path) {
		std::ifstream in(path, std::ios::binary);
		unsigned char h[26] = {};
		if (!in.read(reinterpret_cast<char *>(h), sizeof(h)) || h[0] != 'B' || h[1] != 'M')
			return "0x0";
		auto le32 = [&](int at) {
			return (int32_t)(h[at] | h[at + 1] << 8 | h[at + 2] << 16 | (uint32_t)h[at + 3] << 24);
		};
		const int32_t height = le32(22);
		return std::to_string(le32(18)) + "x" + std::to_string(height < 0 ? -height : height);
	}
};

TEST_F(DumpDialogsOnXTest, EveryDialogAtEverySizeInEveryLanguageIsABmpOfThatSize) {
	// The program starts in the root: the pictures go into its "snapshots".
	const std::string dir = _root;
	std::unique_ptr<TestSupport::RunningProgram> program = run(
	    {"--config=" + _root + "/vantrel.ini", "--dump-all-dialogs", "--gfx-mode=opengl"}, {"LIBGL_ALWAYS_SOFTWARE=1"});
	const int status = program->waitForExit(Clock::now() + std::chrono::seconds(600));
	EXPECT_EQ(status, 0) << program->output().substr(0, 4000);
	EXPECT_THAT(program->output(), HasSubstr("ALL DIALOGS DUMPED"));

	const char *const sizes[] = {"320x200", "320x240", "640x400", "640x480", "800x600"};
	const char *const dialogs[] = {"messageDialog",  "aboutDialog",    "themeBrowser-",
	                               "browserDialog-", "chooserDialog-", "massAddDialog-"};
	std::map<std::string, std::string> found; // name -> its picture's size
	if (DIR *d = opendir((dir + "/snapshots").c_str())) {
		while (dirent *e = readdir(d))
			if (e->d_name[0] != '.')
				found[e->d_name] = bmpSize(dir + "/snapshots/" + e->d_name);
		closedir(d);
	}
	int tabs = -1;
	for (const Common::String &lang : Common::getLanguageList())
		for (const char *size : sizes) {
			const std::string suffix = std::string("-") + size + "-" + lang.c_str() + ".bmp";
			for (const char *dialog : dialogs)
				EXPECT_EQ(found[dialog + suffix], size) << dialog << suffix;
			int n = 0;
			while (found.count("GlobalOptionDialog-" + std::to_string(n + 1) + suffix)) {
				EXPECT_EQ(found["GlobalOptionDialog-" + std::to_string(n + 1) + suffix], size) << n + 1 << suffix;
				++n;
			}
			if (tabs < 0)
				tabs = n;
			EXPECT_EQ(n, tabs) << "the global options' tabs" << suffix;
		}
	EXPECT_GT(tabs, 2);
	EXPECT_EQ((int)found.size(), 5 * (int)Common::getLanguageList().size() * (6 + tabs));
	// ImageMagick reads them as the program meant them.
	if (TestSupport::requireTool("identify")) {
		for (const char *size : sizes) {
			const std::string file = dir + "/snapshots/GlobalOptionDialog-1-" + size + "-de.bmp";
			std::string out;
			ASSERT_EQ(TestSupport::runTool("identify -format '%wx%h' " + TestSupport::shellQuote(file), &out), 0)
			    << file;
			EXPECT_EQ(out, size);
		}
	}
}

} // namespace

#endif
