// The file and folder browser in a temporary tree: where it opens, hidden files, the order,
// what Choose takes in each mode, Go up, the typed path and a folder it cannot read.
#include "gui/support/gui_test_kit.h"

#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "gui/browser.h"
#include "gui/chooser.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"
#include "support/unprivileged.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// Drives BrowserDialog directly by handing it commands, except for the Escape test, which runs its
// modal loop. The dialog learns its start folder from the key browser_lastpath, so a test sets
// that key before it calls open. The rows, the current node and the chosen node are then compared
// with paths of a small tree made anew for each rig. Both browser keys live in the shared
// configuration, so the rig removes them on the way in and on the way out.
const char *const kApp = Common::ConfigManager::kApplicationDomain;

// rig is declared before tree, so it is built first and destroyed last, and the constructor and
// destructor bodies run while both exist.
struct BrowserRig {
	TestSupport::GuiRig rig;
	TestSupport::TempTree tree;

	BrowserRig() {
		ConfMan.removeKey("browser_lastpath", kApp);
		ConfMan.removeKey("gui_browser_show_hidden", kApp);
		// The names mix upper and lower case so that a plain byte order would show: it would put
		// Games before apps and Zebra.txt before alpha.txt.
		tree.dir("Games");
		tree.dir("apps");
		tree.file("Zebra.txt");
		tree.file("alpha.txt");
		tree.file(".hidden");
		// An octal escape takes at most three digits, so this is byte 1 followed by the letter C.
		// With {alternate} it looks like the list's own markup, which a file name must not
		// trigger.
		tree.file(std::string("odd\001C{alternate}name"));
	}
	~BrowserRig() {
		ConfMan.removeKey("browser_lastpath", kApp);
		ConfMan.removeKey("gui_browser_show_hidden", kApp);
	}
	void lastPath(const std::string &p) { ConfMan.set("browser_lastpath", p.c_str(), kApp); }
	// Reads the stored strings and not the drawn text, so a folder keeps its trailing slash and a
	// name that holds markup comes out unescaped.
	static std::vector<std::string> rows(GUI::BrowserDialog &d) {
		std::vector<std::string> out;
		for (const Common::U32String &s : d.list()->getList())
			out.push_back(s.encode().c_str());
		return out;
	}
	static std::string current(GUI::BrowserDialog &d) { return d.currentNode().getPath().toString('/').c_str(); }
};

std::string cwd() {
	char buf[4096];
	// getcwd answers null when the path does not fit the buffer or cannot be found; the result is
	// then an empty string.
	return getcwd(buf, sizeof buf) ? buf : "";
}

TEST(BrowserTest, OpensInTheLastFolderOrTheWorkingOne) {
	struct Case {
		const char *what;
		const char *lastPath; // below the tree, null: none
		bool inTree;
	} cases[] = {{"first use", nullptr, false},
	             {"a file", "Zebra.txt", false},
	             {"gone", "nothere", false},
	             {"a folder", "Games", true}};
	for (const Case &c : cases) {
		BrowserRig r;
		// Without a last path the key stays removed, as the rig's constructor left it, which is
		// the state of a first use.
		if (c.lastPath)
			r.lastPath(r.tree.path(c.lastPath));
		GUI::BrowserDialog d(Common::U32String("Pick"), true);
		d.open();
		// A path that names a file or nothing at all falls back to the working folder. That
		// comparison passes both sides through FSNode, so it does not depend on how getcwd spells
		// the path.
		if (c.inTree)
			EXPECT_EQ(BrowserRig::current(d), r.tree.path(c.lastPath)) << c.what;
		else
			EXPECT_EQ(Common::FSNode(Common::Path(BrowserRig::current(d).c_str())).getPath(),
			          Common::FSNode(Common::Path(cwd().c_str())).getPath())
			    << c.what;
		d.close();
	}
}

TEST(BrowserTest, FoldersComeFirstHiddenFilesOnRequestAndNamesShowLiterally) {
	BrowserRig r;
	r.lastPath(r.tree.root());
	GUI::BrowserDialog d(Common::U32String("Pick"), false);
	d.open();
	// Folders and files are each sorted without regard to case. The tree has six entries and
	// .hidden is left out, so five rows remain.
	EXPECT_THAT(BrowserRig::rows(d),
	            ElementsAre("apps/", "Games/", "alpha.txt", "odd\001C{alternate}name", "Zebra.txt"));
	// Row 3 is the odd name. Its byte 1 is doubled in the visible text so that it counts as data,
	// while the \001C{normal} in front is added by the list.
	EXPECT_EQ(d.list()->getVisibleText(3), Common::U32String("\001C{normal}odd\001\001C{alternate}name"));
	// Changing the state is enough to list again and to store the setting; the sixth row is
	// .hidden.
	d.hiddenCheckbox()->setState(true);
	EXPECT_EQ(BrowserRig::rows(d).size(), 6u);
	EXPECT_EQ(ConfMan.get("gui_browser_show_hidden", kApp), "true");
	EXPECT_EQ(ConfMan.get("browser_lastpath", kApp), r.tree.root().c_str());
	d.close();

	// A malformed setting reads false, with a warning (a text of its own each time the test runs:
	// the configuration warns once per malformed text).
	static int runs = 0;
	ConfMan.set("gui_browser_show_hidden", Common::String::format("sometimes%d", ++runs), kApp);
	GUI::BrowserDialog again(Common::U32String("Pick"), false);
	again.open();
	EXPECT_EQ(BrowserRig::rows(again).size(), 5u);
	EXPECT_GE(r.rig.warningsContaining("gui_browser_show_hidden"), 1);
	again.close();
}

TEST(BrowserTest, ChooseTakesFoldersInFolderModeAndEntersThemInFileMode) {
	BrowserRig r;
	r.lastPath(r.tree.root());
	{
		GUI::BrowserDialog d(Common::U32String("Pick"), true);
		d.open();
		d.list()->setSelected(2); // alpha.txt: a file cannot stay selected
		EXPECT_EQ(d.list()->getSelected(), -1);
		// With nothing selected, folder mode takes the folder on show, here the root of the tree.
		d.handleCommand(nullptr, GUI::kChooseCmd, 0);
		EXPECT_EQ(d.getResult(), 1);
		EXPECT_EQ(d.chosenNode().getPath().toString('/'), r.tree.root().c_str());
	}
	{
		GUI::BrowserDialog d(Common::U32String("Pick"), false);
		d.open();
		d.list()->setSelected(1); // Games/
		// In file mode Choose on a folder enters it and chooses nothing yet, so chosenNode is
		// still a node that does not exist.
		d.handleCommand(nullptr, GUI::kChooseCmd, 0);
		EXPECT_EQ(BrowserRig::current(d), r.tree.path("Games"));
		EXPECT_FALSE(d.chosenNode().exists());
		d.handleCommand(nullptr, GUI::kBrowserGoUpCmd, 0);
		// After Go up the rows are those of the tree's root again, apps, Games, alpha.txt and so
		// on, so index 2 is alpha.txt.
		d.list()->setSelected(2);
		d.handleCommand(nullptr, GUI::kChooseCmd, 0);
		EXPECT_EQ(d.chosenNode().getPath().toString('/'), r.tree.path("alpha.txt").c_str());
	}
}

TEST(BrowserTest, GoUpAtTheRootAndTypedPaths) {
	BrowserRig r;
	r.lastPath("/");
	GUI::BrowserDialog d(Common::U32String("Pick"), true);
	d.open();
	// What / holds differs between machines, so the rows after Go up are compared with this copy
	// and not with fixed names.
	const std::vector<std::string> root = BrowserRig::rows(d);
	d.handleCommand(nullptr, GUI::kBrowserGoUpCmd, 0);
	EXPECT_EQ(BrowserRig::current(d), "/");
	EXPECT_EQ(BrowserRig::rows(d), root);

	// Typing alone changes nothing; Return takes the path.
	d.setFocusWidget(d.pathField());
	d.pathField()->setEditString(Common::U32String(r.tree.path("Games").c_str()));
	d.pathField()->handleKeyDown(Common::KeyState(Common::KEYCODE_s, 's'));
	EXPECT_EQ(BrowserRig::current(d), "/");
	EXPECT_EQ(ConfMan.get("browser_lastpath", kApp), "/");
	// The s typed above went into the field, so the path is set again before Return takes it.
	d.pathField()->setEditString(Common::U32String(r.tree.path("Games").c_str()));
	d.pathField()->handleKeyDown(Common::KeyState(Common::KEYCODE_RETURN, 13));
	EXPECT_EQ(BrowserRig::current(d), r.tree.path("Games"));

	// A path that does not exist lists nothing and is not remembered.
	d.pathField()->setEditString(Common::U32String(r.tree.path("missing").c_str()));
	d.handleCommand(nullptr, GUI::kBrowserPathCmd, 0);
	EXPECT_TRUE(BrowserRig::rows(d).empty());
	// The remembered folder is still the one that Return took above.
	EXPECT_EQ(ConfMan.get("browser_lastpath", kApp), r.tree.path("Games").c_str());

	// An empty path is the working folder.
	d.pathField()->setEditString(Common::U32String());
	d.handleCommand(nullptr, GUI::kBrowserPathCmd, 0);
	EXPECT_EQ(d.currentNode().getPath(), Common::FSNode(Common::Path(cwd().c_str())).getPath());
	d.close();
}

TEST(BrowserTest, EscapeClosesItWhileThePathFieldHasTheFocus) {
	BrowserRig r;
	r.lastPath(r.tree.path("Games"));
	GUI::BrowserDialog d(Common::U32String("Pick"), true);
	bool focused = false, stillOpen = false;
	// A click into the field gives it the focus; Escape then closes the browser, so that the
	// loop never reaches the frame after it.
	r.rig.events().call([&] {
		// The position is read inside the callback, when runModal has already opened the dialog.
		GUI::Widget *field = d.pathField();
		r.rig.events().click(field->getAbsX() + 4, field->getAbsY() + field->getHeight() / 2);
		// Ending the frame here lets the click be handled before the nested callback looks at the
		// focus.
		r.rig.events().endFrame();
		r.rig.events().call([&] {
			focused = d.getFocusWidget() == d.pathField();
			r.rig.events().key(Common::KEYCODE_ESCAPE, 27);
			r.rig.events().endFrame();
			r.rig.events().call([&] { stillOpen = true; });
		});
	});
	EXPECT_EQ(d.runModal(), -1);
	EXPECT_TRUE(focused);
	EXPECT_FALSE(stillOpen);
}

TEST(BrowserTest, AFolderItCannotReadListsNothing) {
	BrowserRig r;
	r.tree.dir("locked");
	r.tree.file("locked/inside");
	ASSERT_EQ(chmod(r.tree.path("locked").c_str(), 0), 0);
	TestSupport::openToEveryone(r.tree.root());
	const std::string locked = r.tree.path("locked");
	// Root is not held back by mode 0, so the dialog has to run without those rights. A false
	// answer skips the test, because the folder would otherwise be readable.
	const bool ran = TestSupport::runUnprivileged([&] {
		GUI::BrowserDialog d(Common::U32String("Pick"), true);
		d.open();
		d.pathField()->setEditString(Common::U32String(locked.c_str()));
		d.handleCommand(nullptr, GUI::kBrowserPathCmd, 0);
		EXPECT_TRUE(BrowserRig::rows(d).empty());
		// The field keeps the typed path although nothing is listed.
		EXPECT_EQ(d.pathField()->getEditString(), Common::U32String(locked.c_str()));
		d.close();
	});
	if (!ran)
		GTEST_SKIP() << "could not drop root";
}

TEST(BrowserTest, AFolderOfTwentyThousandFilesListsInOrder) {
	BrowserRig r;
	r.tree.dir("many");
	for (int i = 0; i < 20000; ++i) {
		char name[32];
		// The files are created from f19999 down to f00000, so creation order is the reverse of
		// the expected one. The zero padding makes the order of names equal the order of numbers,
		// and row 12345 is therefore f12345.
		snprintf(name, sizeof name, "many/f%05d", 19999 - i);
		// The temporary stream creates an empty file and closes it at the end of the statement, so
		// the loop does not pile up open files.
		std::ofstream(r.tree.path(name));
	}
	r.lastPath(r.tree.path("many"));
	GUI::BrowserDialog d(Common::U32String("Pick"), false);
	d.open();
	const Common::U32StringArray &rows = d.list()->getList();
	ASSERT_EQ(rows.size(), 20000u);
	EXPECT_EQ(rows[0], Common::U32String("f00000"));
	EXPECT_EQ(rows[19999], Common::U32String("f19999"));
	d.list()->setSelected(12345);
	d.handleCommand(nullptr, GUI::kChooseCmd, 0);
	EXPECT_EQ(d.chosenNode().getPath().toString('/'), r.tree.path("many/f12345").c_str());
}

} // namespace
