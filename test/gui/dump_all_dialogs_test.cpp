// The dialog dump: its file names, one picture per dialog and per options tab, the window
// sizes and settings it leaves behind, and a "snapshots" it cannot use.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "common/language.h"
#include "common/translation.h"
#include "gui/dialog.h"
#include "gui/dump-all-dialogs.h"
#include "gui/widgets/tab.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char *const kApp = Common::ConfigManager::kApplicationDomain;

// The window follows every new game size, as the OpenGL output does while the dump runs.
class ResizingSystem : public TestSupport::GuiTestSystem {
public:
	ResizingSystem() : TestSupport::GuiTestSystem(640, 480) {}
	// Records the request before resizing, so sizes keeps the order in which the dump asked for
	// them.
	void initSize(uint width, uint height, const Graphics::PixelFormat *) override {
		sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
		resizeOverlay((int16)width, (int16)height);
	}
	std::vector<std::string> sizes;
};

// Three tabs standing in for the global options.
class TabbedDialog : public GUI::Dialog {
public:
	TabbedDialog() : GUI::Dialog(10, 10, 300, 200) {
		GUI::TabWidget *tabs = new GUI::TabWidget(this, 0, 0, 300, 180);
		for (const char *t : {"One", "Two", "Three"})
			tabs->addTab(Common::U32String(t), "");
	}
};
// Gives no dialog without a launcher, so the three GlobalOptionDialog pictures the tests expect
// also show that the dump hands one to the factory.
GUI::Dialog *makeTabbed(GUI::LauncherDialog *launcher) {
	return launcher ? new TabbedDialog : nullptr;
}

// A temporary current folder for the dump.
struct DumpRig {
	// Declared before rig, whose initialiser takes this pointer: members are built in declaration
	// order. The rig receives ownership through the unique_ptr; this copy is for reaching sizes.
	ResizingSystem *system;
	TestSupport::GuiRig rig;
	std::string dir, previous;
	GUI::GlobalOptionsFactory realOptions;

	DumpRig() : system(new ResizingSystem), rig(std::unique_ptr<TestSupport::GuiTestSystem>(system)) {
		// mkdtemp writes the chosen name over the X's, so the template must be a writable array,
		// not a literal.
		char tmpl[] = "/tmp/vantrel-dump-XXXXXX";
		dir = mkdtemp(tmpl);
		char cwd[4096];
		previous = getcwd(cwd, sizeof(cwd)) ? cwd : "/";
		// The dump and the tests use "snapshots" as a relative name, so both meet in this folder.
		// ASSERT macros return from the function and cannot stand in a constructor, hence EXPECT.
		EXPECT_EQ(chdir(dir.c_str()), 0);
		realOptions = GUI::setGlobalOptionsFactory(makeTabbed);
	}
	~DumpRig() {
		GUI::setGlobalOptionsFactory(realOptions);
		EXPECT_EQ(chdir(previous.c_str()), 0);
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
	}
	// A set, so the order of readdir does not matter. When snapshots is missing or is no folder,
	// opendir fails and the result is empty.
	std::set<std::string> files() const {
		std::set<std::string> out;
		if (DIR *d = opendir((dir + "/snapshots").c_str())) {
			while (dirent *e = readdir(d))
				if (e->d_name[0] != '.')
					out.insert(e->d_name);
			closedir(d);
		}
		return out;
	}
};

TEST(DumpDialogsTest, OneLanguageAtOneSizeNamesEveryPicture) {
	DumpRig r;
	ASSERT_EQ(mkdir("snapshots", 0755), 0);
	// This file already has an expected name, so comparing names cannot tell whether it was
	// rewritten. The size that identify reads can, since "old" is no picture.
	std::ofstream("snapshots/messageDialog-640x480-de.bmp") << "old";
	for (const char *lang : {"en", "de"})
		EXPECT_EQ(GUI::dumpDialogsForLanguage("test", lang), 0) << lang;
	std::set<std::string> expected;
	for (const char *lang : {"en", "de"}) {
		// A prefix that ends in a dash gives two in a row: "themeBrowser-" and "-640x480-en.bmp"
		// make "themeBrowser--640x480-en.bmp". Nine prefixes and two languages give 18 names.
		const std::string s = std::string("-640x480-") + lang + ".bmp";
		for (const char *prefix :
		     {"messageDialog", "aboutDialog", "themeBrowser-", "browserDialog-", "chooserDialog-", "massAddDialog-",
		      "GlobalOptionDialog-1", "GlobalOptionDialog-2", "GlobalOptionDialog-3"})
			expected.insert(prefix + s);
	}
	EXPECT_EQ(r.files(), expected);
	// Each is a picture of the whole window; the old file is overwritten.
	if (TestSupport::requireTool("identify")) {
		std::string out;
		ASSERT_EQ(TestSupport::runTool("identify -format '%wx%h' snapshots/messageDialog-640x480-de.bmp", &out), 0);
		EXPECT_EQ(out, "640x480");
	}
	TransMan.setLanguage("en");
}

// The real global options, tab by tab: each picture shows its own tab.
TEST(DumpDialogsTest, TheGlobalOptionsArePhotographedTabByTab) {
	DumpRig r;
	// The rig installed the three-tab factory; this puts back the one it replaced.
	GUI::setGlobalOptionsFactory(r.realOptions);
	ASSERT_EQ(mkdir("snapshots", 0755), 0);
	EXPECT_EQ(GUI::dumpDialogsForLanguage("test", "en"), 0);
	std::unique_ptr<GUI::Dialog> options(r.realOptions(nullptr));
	options->open();
	const GUI::TabWidget *tabs =
	    static_cast<GUI::TabWidget *>(GUI::Widget::findWidgetInChainByType(options->getFirstWidget(), GUI::kTabWidget));
	ASSERT_NE(tabs, nullptr);
	const int count = tabs->getTabCount();
	options->close();
	ASSERT_GT(count, 2);
	EXPECT_EQ((int)r.files().size(), 6 + count);
	// Holds whole file contents: equal pictures collapse into one entry, so the size reaches count
	// only when no two are the same.
	std::set<std::string> pictures;
	for (int t = 1; t <= count; ++t) {
		std::ifstream in(r.dir + "/snapshots/GlobalOptionDialog-" + std::to_string(t) + "-640x480-en.bmp");
		const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		EXPECT_FALSE(bytes.empty()) << t;
		pictures.insert(bytes);
	}
	EXPECT_EQ((int)pictures.size(), count) << "a picture repeats another tab";
}

TEST(DumpDialogsTest, TheWholeRunCoversEverySizeAndLanguageAndRestoresTheWindow) {
	DumpRig r;
	ConfMan.removeKey("last_window_width", kApp);
	ConfMan.set("last_window_height", "abc", kApp);
	const int languages = (int)Common::getLanguageList().size();
	ASSERT_GT(languages, 1);
	EXPECT_EQ(GUI::dumpAllDialogs("test"), 0);
	// Five sizes, and per language six single dialogs plus three option tabs: two languages would
	// give 5 * 2 * 9 = 90 files.
	EXPECT_EQ((int)r.files().size(), 5 * languages * (6 + 3));
	EXPECT_EQ(r.files().count("themeBrowser--320x200-en.bmp"), 1u);
	EXPECT_EQ(r.files().count("GlobalOptionDialog-3-800x600-en.bmp"), 1u);
	EXPECT_EQ(r.system->sizes, (std::vector<std::string>{"320x200", "320x240", "640x400", "640x480", "800x600"}))
	    << "a size never stored is not set again";
	EXPECT_EQ(ConfMan.get("last_window_width", kApp), "0");
	EXPECT_EQ(ConfMan.get("last_window_height", kApp), "0") << "a size that does not parse reads 0";
	EXPECT_GE(r.rig.warningsContaining("last_window_height"), 1);
	EXPECT_FALSE(ConfMan.hasKey("dumper_force_resize", kApp));
	EXPECT_EQ(TransMan.currentLanguageCode(), "en");
	EXPECT_EQ(r.rig.warningsContaining("ALL DIALOGS DUMPED"), 1);
	// The configuration manager outlives the rig, so the keys the run left behind must not reach
	// later tests.
	ConfMan.removeKey("last_window_width", kApp);
	ConfMan.removeKey("last_window_height", kApp);
}

TEST(DumpDialogsTest, ASnapshotsThatIsAFileCountsEveryPictureAsNotWritten) {
	DumpRig r;
	std::ofstream("snapshots") << "not a folder";
	// With a plain file in the folder's place no picture can be created, so the result is the full
	// count, 6 + 3 = 9.
	EXPECT_EQ(GUI::dumpDialogsForLanguage("test", "en"), 6 + 3);
	std::ifstream in("snapshots");
	std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ(contents, "not a folder");
}

} // namespace
