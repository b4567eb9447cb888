// The list launcher over a configuration of its own: entries, the search filter, grouping,
// the buttons, removing, editing, the metadata files and mass add.
#include "gui/support/gui_test_kit.h"

#include "base/engine_manager.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/language.h"
#include "common/memstream.h"
#include "common/platform.h"
#include "common/version.h"
#include "engines/metaengine.h"
#include "gui/chooser.h"
#include "gui/gui-manager.h"
#include "gui/launcher-dialogs.h"
#include "gui/launcher.h"
#include "gui/massadd.h"
#include "gui/message.h"
#include "gui/metadata.h"
#include "gui/saveload.h"
#include "gui/unknown-game-dialog.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/groupedlist.h"
#include "gui/widgets/list.h"
#include "support/playable_examples.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Sends the list launcher, the mass-add dialog and the metadata parser the commands a user would
// cause, over temporary folders and configuration files. Targets go into the shared configuration
// first, and a launcher built afterwards lists them. Questions are answered by responder
// functions, while keys and calls queued on the rig run inside a dialog's modal loop. The later
// fixtures extend the first one with engine plugins or with a detection of their own. This helper
// copies the names before removing, because removal changes the map being walked.
void clearGameDomains() {
	Common::StringArray names;
	for (auto it = ConfMan.getGameDomains().begin(); it != ConfMan.getGameDomains().end(); ++it)
		names.push_back(it->_key);
	for (const Common::String &n : names)
		ConfMan.removeGameDomain(n);
}

// Every reading of the clock moves it on by `step` ms.
class SteppingSystem : public TestSupport::GuiTestSystem {
public:
	SteppingSystem() : GuiTestSystem(640, 480) {}
	// The clock moves before it is read, so with a step of 20 successive readings are 20 ms apart
	// and time limits can be hit exactly. With step 0 reading the clock does not move it.
	uint32 getMillis(bool = false) override {
		clock().advance(step);
		return clock().getMillis();
	}
	uint32 step = 0;
};

class LauncherTest : public testing::Test {
protected:
	// The temporary configuration must be loaded before a test adds targets, so that whatever is
	// flushed lands in the test's folder.
	void SetUp() override {
		char tmpl[] = "/tmp/launcher-test-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_dir = tmpl;
		clearGameDomains();
		ConfMan.loadConfigFile(Common::Path((_dir + "/vantrel.ini").c_str()), Common::Path());
		ConfMan.registerDefault("gui_list_max_scan_entries", -1);
		// The call counters outlive a test, and the tests compare them with exact numbers.
		GUI::resetLauncherDialogCalls();
		// The launcher alone: its option dialogs answer at once.
		GUI::setEditGameResponder([](Common::String &) { return 1; });
		// For the game options above, 1 means accepted and 0 cancelled, so by default an added
		// game is kept.
		GUI::setGlobalOptionsResponder([](GUI::LauncherDialog *) { return 0; });
	}
	void TearDown() override {
		clearGameDomains();
		for (const char *key : {"grouping", "lastselectedgame", "gui_list_max_scan_entries", "temp_selection"})
			ConfMan.removeKey(key, Common::ConfigManager::kApplicationDomain);
		// Responders are shared by all dialogs of a class and would answer in later tests too.
		// Null brings the real dialog back.
		GUI::MessageDialog::setResponder(nullptr);
		GUI::RemovalConfirmationDialog::setResponder(nullptr);
		GUI::setEditGameResponder(nullptr);
		GUI::setGlobalOptionsResponder(nullptr);
		// The configuration wrote to this test's file: the next tests get one of their own.
		Common::ConfigManager::destroy();
		std::string cmd = "rm -rf '" + _dir + "'";
		EXPECT_EQ(system(cmd.c_str()), 0);
	}

	// Each target: name, then key=value pairs.
	void target(const char *name, std::initializer_list<std::pair<const char *, const char *>> keys) {
		ConfMan.addGameDomain(name);
		for (const auto &kv : keys)
			ConfMan.set(kv.first, kv.second, name);
	}
	// Gives the target's index in domains(), which the tests also use as the row for selecting and
	// marking. It is -1 for a target that is not listed, and it goes stale when the listing
	// changes.
	int item(GUI::LauncherDialog &l, const char *name) {
		for (uint i = 0; i < l.domains().size(); ++i)
			if (l.domains()[i] == name)
				return (int)i;
		return -1;
	}
	// Flushes before reading, so the text holds the configuration's current state, including
	// changes nobody has saved yet.
	std::string configText() {
		ConfMan.flushToDisk();
		std::ifstream in(_dir + "/vantrel.ini");
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	// The rig owns the system. This plain pointer is kept so that tests can change the step or the
	// screen size, and it must be declared before _rig, whose initializer reads it.
	SteppingSystem *_system = new SteppingSystem;
	TestSupport::GuiRig _rig{std::unique_ptr<TestSupport::GuiTestSystem>(_system)};
	std::string _dir;
};

TEST_F(LauncherTest, TheFilterWordsMatchKeysPrefixesAndNegations) {
	// The key "x" has no meaning of its own here; it lets the word "x=1" show that a filter can
	// ask for a key by its name.
	target("one",
	       {{"engineid", "quarn"}, {"gameid", "monkey"}, {"description", "Monkey"}, {"path", "/games/m"}, {"x", "1"}});
	target("two", {{"engineid", "other"}, {"gameid", "abc"}, {"description", "Abc here"}, {"path", "/data/a"}});
	GUI::LauncherSimple l;
	const int one = item(l, "one"), two = item(l, "two");
	// The two flags say whether the word should match target "one" and target "two". The cases
	// show that two negations cancel out ("!!abc" gives the result of "abc"), that an empty value
	// matches both targets (":" and "pl:"), and that a key may be shortened, as in "p:games",
	// which finds "/games/m". ":abc" matches neither, although the bare word "abc" finds "two".
	struct Case {
		const char *word;
		bool one, two;
	} cases[] = {
	    {"!engine=quarn", false, true},
	    {"p:games", true, false},
	    {"x=1", true, false},
	    {"!!abc", false, true},
	    {"abc", false, true},
	    {":abc", false, false},
	    {":", true, true},
	    {"pl:", true, true},
	    {"d~abc*", false, true},
	    {"g=monkey", true, false},
	    {"engine:quarn", true, false},
	};
	for (const Case &c : cases) {
		const Common::U32String word(c.word);
		// The title is handed over in lower case, the form in which the words are written.
		EXPECT_EQ(GUI::LauncherDialog::matchFilter(&l, one, Common::U32String("monkey"), word), c.one) << c.word;
		EXPECT_EQ(GUI::LauncherDialog::matchFilter(&l, two, Common::U32String("abc here"), word), c.two) << c.word;
	}
	// Through the list as the search field gives it.
	l.searchWidget()->setEditString(Common::U32String("engine:quarn"));
	// Setting the text is not enough for the test: the search command makes the launcher apply it
	// to the list.
	l.handleCommand(nullptr, GUI::kSearchCmd, 0);
	EXPECT_EQ(l.list()->getVisibleCount(), 1);
}

// Six targets give four rows, because the one from the command line and the add-on whose parent
// does not exist are left out.
TEST_F(LauncherTest, EntriesSkipCommandLineTargetsNameUnknownGamesAndPutAddOnsUnderTheirParent) {
	target("cmdline", {{"gameid", "x"}, {"id_came_from_command_line", "1"}, {"description", "From the line"}});
	target("foo", {{"gameid", "foo-demo"}});
	target("zeta", {{"description", "Zeta"}, {"path", "/nonexistent"}});
	target("zeta-addon", {{"description", "A zeta add-on"}, {"parent", "zeta"}});
	target("orphan", {{"description", "An orphan"}, {"parent", "gone"}});
	// The literal is split after \x01 because a hex escape takes all the hex digits that follow,
	// so "C1" would otherwise become part of the same character.
	target("alpha", {{"description", "The Alpha \x01"
	                                 "C1 game"}});
	GUI::LauncherSimple l;
	ASSERT_EQ(l.domains().size(), 4u);
	EXPECT_EQ(l.domains()[0], "alpha");
	EXPECT_EQ(l.domains()[2], "zeta");
	// By its own description, "A zeta add-on", this entry would come first. It stands last because
	// it follows its parent.
	EXPECT_EQ(l.domains()[3], "zeta-addon");
	EXPECT_EQ(item(l, "cmdline"), -1);
	EXPECT_EQ(item(l, "orphan"), -1);
	EXPECT_EQ(l.domainDescriptions()[item(l, "foo")], "Unknown (target foo, gameid foo-demo)");
	// Entries are generated once more to compare title and description of the unknown game, as the
	// visible list does not show the two apart.
	const Common::Array<GUI::LauncherEntry> entries = l.generateEntries(ConfMan.getGameDomains(), true);
	for (const GUI::LauncherEntry &e : entries)
		if (e.key == "foo")
			EXPECT_EQ(e.title, e.description) << "no title known: no \" (Demo)\"";
	// The description's own control code is shown as text, not taken as a colour.
	EXPECT_EQ(l.list()->getList()[0], Common::U32String("The Alpha \x01"
	                                                    "C1 game"));
	// The folder check colours the missing folder with the alternate colour.
	EXPECT_NE(l.list()->getVisibleText(2).find(GUI::ListWidget::getThemeColor(GUI::ThemeEngine::kFontColorAlternate)),
	          Common::U32String::npos);
}

// The rows are "a", "b" and "b-add", so the marks 0, 1 and 2 in the table stand for them in that
// order. Start, load and edit need exactly one marked target that is no add-on, and load also
// needs a target without launchNoLoad. Remove is allowed in all four cases.
TEST_F(LauncherTest, ButtonsFollowTheMarksAddOnsAndLaunchNoLoad) {
	target("a", {{"description", "A"}, {"guioptions", "launchNoLoad"}});
	target("b", {{"description", "B"}});
	target("b-add", {{"description", "B add"}, {"parent", "b"}});
	GUI::LauncherSimple l;
	struct Case {
		const char *what;
		std::vector<int> marks;
		int selected;
		bool start, load, edit, remove;
	} cases[] = {
	    {"one target", {1}, 1, true, true, true, true},
	    {"launchNoLoad", {0}, 0, true, false, true, true},
	    {"two marks", {0, 1}, 1, false, false, false, true},
	    {"an add-on", {2}, 2, false, false, false, true},
	};
	for (const Case &c : cases) {
		// The row is selected first and the marks are then built up from none, so that only the
		// case's own marks count.
		l.list()->setSelected(c.selected);
		l.list()->clearSelection();
		for (int m : c.marks)
			l.list()->markSelectedItem(m, true);
		// The marks were changed directly on the widget, so the test asks for the buttons' new
		// state itself.
		l.updateButtons();
		EXPECT_EQ(l.startButton()->isEnabled(), c.start) << c.what;
		EXPECT_EQ(l.loadButton()->isEnabled(), c.load) << c.what;
		EXPECT_EQ(l.editButton()->isEnabled(), c.edit) << c.what;
		EXPECT_EQ(l.removeButton()->isEnabled(), c.remove) << c.what;
	}
}

TEST_F(LauncherTest, GroupingValuesAndNamesPerMode) {
	target(
	    "t",
	    {{"description", "The Dig"}, {"engineid", "quarn"}, {"gameid", "dig"}, {"language", "xx"}, {"platform", "pc"}});
	GUI::LauncherSimple l;
	// One set of entries serves all modes, so differences in the results come from the grouping
	// alone.
	const Common::Array<GUI::LauncherEntry> entries = l.generateEntries(ConfMan.getGameDomains(), false);
	// A null name means that the names must hold nothing for the value, which is then shown as
	// itself. A null emptyName means that the title for an empty value is not checked. "The Dig"
	// goes under "T", so the article counts as part of the title.
	struct Case {
		const char *config;
		const char *value;
		const char *name; // of the value
		const char *emptyName;
	} cases[] = {
	    {"initial", "T", nullptr, nullptr},
	    {"engine", "quarn", "Quarn (Q)", "Unknown Engine"},
	    {"series", "", "No Series", "No Series"},
	    {"company", "", "Unknown Publisher", "Unknown Publisher"},
	    {"language", "xx", nullptr, "Language not detected"},
	    {"platform", "pc", "DOS", "Platform not detected"},
	    {"year", "", "Unknown Year", "Unknown Year"},
	};
	for (const Case &c : cases) {
		// The mode is stored before the launcher is built, because the launcher takes its grouping
		// from the configuration. Each case therefore needs a launcher of its own.
		ConfMan.set("grouping", c.config, Common::ConfigManager::kApplicationDomain);
		GUI::LauncherSimple g;
		// The engine's record is put in by hand so that the test does not depend on an icon pack.
		// Name "Quarn" and alternative name "Q" give the title "Quarn (Q)".
		g.metadata()._engines.setVal("quarn", GUI::MetadataEngine{"quarn", "Quarn", "Q", true});
		ASSERT_NE(g.groupBy(), GUI::LauncherDialog::kGroupByNone) << c.config;
		const GUI::GroupingInput in = g.groupingInput(entries);
		EXPECT_TRUE(in.visible);
		ASSERT_EQ(in.values.size(), 1u);
		EXPECT_EQ(in.values[0], Common::U32String(c.value)) << c.config;
		if (c.name)
			EXPECT_EQ(in.names.getValOrDefault(c.value), c.name) << c.config;
		else
			EXPECT_FALSE(in.names.contains(c.value)) << c.config << ": shown as itself";
		if (c.emptyName)
			EXPECT_EQ(in.names.getValOrDefault(""), c.emptyName) << c.config;
		if (Common::String(c.config) == "initial")
			EXPECT_EQ(in.suffix, Common::U32String("..."));
		EXPECT_GT(g.list()->getGroupCount(), 0) << c.config;
	}
	// Mode names are compared with their case: "Engine" is not "engine" and means no grouping.
	ConfMan.set("grouping", "Engine", Common::ConfigManager::kApplicationDomain);
	GUI::LauncherSimple wrongCase;
	EXPECT_EQ(wrongCase.groupBy(), GUI::LauncherDialog::kGroupByNone);
	EXPECT_FALSE(wrongCase.groupingInput(entries).visible);

	// Choosing a mode stores it.
	wrongCase.handleCommand(nullptr, GUI::kSetGroupMethodCmd, GUI::LauncherDialog::kGroupByEngine);
	// The mode is stored in lower case, the spelling that the launcher accepts when it reads the
	// key back.
	EXPECT_EQ(ConfMan.get("grouping"), "engine");
	EXPECT_NE(configText().find("grouping=engine"), std::string::npos);
}

// The folder check shows in the list as the alternate colour code inside the row's text, so
// looking for that code tells whether the folder was checked.
TEST_F(LauncherTest, AMalformedScanLimitWarnsAndChecksFolders) {
	target("gone", {{"description", "Gone"}, {"path", "/nonexistent/folder"}});
	const Common::U32String alternate = GUI::ListWidget::getThemeColor(GUI::ThemeEngine::kFontColorAlternate);
	// There is one entry. A limit of 0 is below that and switches the check off, 1 just allows it,
	// and -1 sets no bound. "abc" is no number and must not turn the check off.
	struct Case {
		const char *limit;
		bool checked;
	} cases[] = {{"abc", true}, {"0", false}, {"-1", true}, {"1", true}};
	for (const Case &c : cases) {
		ConfMan.set("gui_list_max_scan_entries", c.limit, Common::ConfigManager::kApplicationDomain);
		GUI::LauncherSimple l;
		EXPECT_EQ(l.list()->getVisibleText(0).find(alternate) != Common::U32String::npos, c.checked) << c.limit;
	}
	EXPECT_GE(_rig.warningsContaining("gui_list_max_scan_entries"), 1);
}

int answerNo(const GUI::MessageDialog &) {
	return 1;
}
// The numbers are those the dialogs return. A message box answers 0 for yes and 1 for no.
int answerYes(const GUI::MessageDialog &) {
	return 0;
}
// The dialog for several games counts differently from the message box: here 1 confirms.
int confirmYes(const GUI::RemovalConfirmationDialog &) {
	return 1;
}
int confirmNo(const GUI::RemovalConfirmationDialog &) {
	return 2;
}

// One marked target is asked about through MessageDialog and several through
// RemovalConfirmationDialog, so the steps set the responder of the dialog they expect. The steps
// build on one another and share the launcher.
TEST_F(LauncherTest, RemovingTakesAddOnsAlongAndNoOrEscapeKeepsEverything) {
	target("p", {{"description", "Parent"}});
	target("p-a", {{"description", "Parent add one"}, {"parent", "p"}});
	target("p-b", {{"description", "Parent add two"}, {"parent", "p"}});
	target("q", {{"description", "Q game"}});
	target("r", {{"description", "R game"}});
	GUI::LauncherSimple l;

	// No, then Escape on the real dialog of several.
	GUI::MessageDialog::setResponder(answerNo);
	// A plain selection without further marks takes the path for one target, where the message box
	// answers no.
	l.list()->setSelected(item(l, "q"));
	l.handleCommand(nullptr, GUI::kRemoveGameCmd, 0);
	EXPECT_TRUE(ConfMan.hasGameDomain("q"));
	l.list()->clearSelection();
	l.list()->markSelectedItem(item(l, "q"), true);
	l.list()->markSelectedItem(item(l, "r"), true);
	// The key is queued before the call, because removeGames() does not return until its dialog is
	// closed. No responder is set for that dialog, so the real one opens and reads the key.
	_rig.events().key(Common::KEYCODE_ESCAPE, 27);
	l.removeGames(l.list()->getSelectedItems());
	EXPECT_TRUE(ConfMan.hasGameDomain("q"));
	EXPECT_TRUE(ConfMan.hasGameDomain("r"));

	// With one mark the marked target goes, not the selected line.
	GUI::MessageDialog::setResponder(answerYes);
	// Selection and mark are set to different targets on purpose, to tell which of them the
	// removal follows.
	l.list()->setSelected(item(l, "r"));
	l.list()->clearSelection();
	l.list()->markSelectedItem(item(l, "p"), true);
	l.handleCommand(nullptr, GUI::kRemoveGameCmd, 0);
	EXPECT_FALSE(ConfMan.hasGameDomain("p"));
	EXPECT_FALSE(ConfMan.hasGameDomain("p-a"));
	EXPECT_FALSE(ConfMan.hasGameDomain("p-b"));
	EXPECT_TRUE(ConfMan.hasGameDomain("r"));
	// Of the five targets, "p" and its two add-ons are gone, which leaves "q" and "r".
	EXPECT_EQ(l.domains().size(), 2u);
	EXPECT_EQ(configText().find("[p]"), std::string::npos);

	// Several, confirmed; the last entry is selected afterwards.
	target("s", {{"description", "S game"}});
	// The target was added behind the launcher's back. Without a new listing item() would answer
	// -1 for it.
	l.updateListing(-1);
	l.list()->setSelected(item(l, "s"));
	l.list()->clearSelection();
	l.list()->markSelectedItem(item(l, "q"), true);
	l.list()->markSelectedItem(item(l, "s"), true);
	GUI::RemovalConfirmationDialog::setResponder(confirmYes);
	l.handleCommand(nullptr, GUI::kRemoveGameCmd, 0);
	EXPECT_FALSE(ConfMan.hasGameDomain("q"));
	EXPECT_FALSE(ConfMan.hasGameDomain("s"));
	ASSERT_EQ(l.domains().size(), 1u);
	// The selected row, "s", is gone and "r" is the last entry left, so the selection must move to
	// row 0 and not point past the end.
	EXPECT_EQ(l.getSelected(), 0);
}

// The version line is the whole banner where it fits and the version alone where it does not
// (the 320 x 240 layout), never a line cut in its middle.
TEST_F(LauncherTest, TheVersionLineFitsTheLauncherAtEitherSize) {
	struct Case {
		int16 w, h;
		bool whole;
	} cases[] = {{640, 480, true}, {320, 240, false}};
	for (const Case &c : cases) {
		// The new size has to reach the GUI through screenChange() before the launcher is built,
		// as the layout and the choice of text depend on it.
		_system->resizeOverlay(c.w, c.h);
		_rig.gui().screenChange();
		GUI::LauncherSimple l;
		l.reflowLayout();
		// The cast gives null when the layout has no such widget or holds another kind under that
		// name, and the check below stops the test before it is used.
		GUI::StaticTextWidget *version = dynamic_cast<GUI::StaticTextWidget *>(l.findWidget("Launcher.Version"));
		ASSERT_NE(version, nullptr);
		const Common::U32String text = version->getLabel();
		EXPECT_LE(_rig.gui().getStringWidth(text), version->getWidth()) << c.w;
		EXPECT_EQ(text.encode(), c.whole ? Common::fullVersion() : "Vantrel " + Common::versionString()) << c.w;
	}
}

std::vector<std::string> askedQuestions;
// Works like answerYes but keeps the question's text. As a plain function it has no state of its
// own, so the record lies outside and a test must empty it before use.
int recordAndAnswerYes(const GUI::MessageDialog &d) {
	askedQuestions.push_back(d.message().encode().c_str());
	return 0;
}

// Only one of the two marked games is visible when removal is asked for, so the launcher must take
// the path for one target and leave the hidden mark alone.
TEST_F(LauncherTest, RemoveActsOnlyOnTheShownGamesAndItsQuestionNamesTheGame) {
	target("a", {{"description", "Alpha"}});
	target("b", {{"description", "Beta"}});
	target("c", {{"description", "Gamma"}});
	GUI::LauncherSimple l;
	GUI::MessageDialog::setResponder(recordAndAnswerYes);
	GUI::RemovalConfirmationDialog::setResponder(confirmYes);
	askedQuestions.clear();
	// Stands for typing into the search field: the text is set, the command applies it, and the
	// buttons are brought up to date with the new rows.
	auto search = [&](const char *text) {
		l.searchWidget()->setEditString(Common::U32String(text));
		l.handleCommand(nullptr, GUI::kSearchCmd, 0);
		l.updateButtons();
	};

	// The selected game is hidden by the search: nothing is enabled, neither the button nor the
	// list's Delete key asks or removes anything.
	l.list()->setSelected(item(l, "a"));
	search("beta");
	EXPECT_FALSE(l.removeButton()->isEnabled());
	EXPECT_FALSE(l.startButton()->isEnabled());
	EXPECT_FALSE(l.editButton()->isEnabled());
	EXPECT_FALSE(l.loadButton()->isEnabled());
	l.handleCommand(nullptr, GUI::kRemoveGameCmd, 0);
	// The Delete key arrives as a command of its own, so it has to be refused separately from the
	// button.
	l.handleCommand(nullptr, GUI::kListCmdRemoveRequest, 0);
	EXPECT_TRUE(askedQuestions.empty());
	EXPECT_TRUE(ConfMan.hasGameDomain("a"));

	// Two marked, one of them hidden: the shown one is the only one asked about and removed.
	search("");
	l.list()->clearSelection();
	// The marks are set while all rows are visible. The search that follows hides "a" without the
	// test taking its mark back.
	l.list()->markSelectedItem(item(l, "a"), true);
	l.list()->markSelectedItem(item(l, "c"), true);
	search("gamma");
	EXPECT_TRUE(l.removeButton()->isEnabled());
	l.handleCommand(nullptr, GUI::kRemoveGameCmd, 0);
	// One question, not two, and from the message box: the hidden game is not counted even for the
	// choice of dialog.
	ASSERT_EQ(askedQuestions.size(), 1u);
	EXPECT_NE(askedQuestions[0].find("Gamma"), std::string::npos) << askedQuestions[0];
	EXPECT_FALSE(ConfMan.hasGameDomain("c"));
	EXPECT_TRUE(ConfMan.hasGameDomain("a"));
	EXPECT_TRUE(ConfMan.hasGameDomain("b"));
}

// Does what a user does who changes the target's name in the options: the domain is renamed, and
// the new name goes back to the launcher through the reference. It expects a target "e".
int renameTarget(Common::String &target) {
	target = "renamed";
	ConfMan.renameGameDomain("e", "renamed");
	return 1;
}
int cancelEdit(Common::String &) {
	return 0;
}

TEST_F(LauncherTest, EditingGoesThroughTheGameOptionsAndFollowsARename) {
	target("e", {{"description", "Edit me"}});
	target("f", {{"description", "Far"}});
	GUI::LauncherSimple l;
	GUI::setEditGameResponder(cancelEdit);
	l.list()->setSelected(item(l, "e"));
	// The cancelled edit still counts as a call, but the target stays as it was, and the row stays
	// selected for the second edit.
	l.handleCommand(nullptr, GUI::kEditGameCmd, 0);
	EXPECT_EQ(GUI::editGameCalls(), 1);
	EXPECT_TRUE(ConfMan.hasGameDomain("e"));
	GUI::setEditGameResponder(renameTarget);
	l.handleCommand(nullptr, GUI::kEditGameCmd, 0);
	EXPECT_EQ(GUI::editGameCalls(), 2);
	// The index is checked first because -1, meaning no selection, would reach outside domains()
	// on the next line.
	ASSERT_GE(l.getSelected(), 0);
	EXPECT_EQ(l.domains()[l.getSelected()], "renamed");
	// The global options go through their door too.
	l.handleCommand(nullptr, GUI::kOptionsCmd, 0);
	EXPECT_EQ(GUI::globalOptionsCalls(), 1);
}

TEST_F(LauncherTest, StartMakesTheTargetActiveAndClosingRecordsTheLastSelection) {
	target("g", {{"description", "Game"}});
	{
		GUI::LauncherChooser chooser;
		chooser.selectLauncher();
		// The launcher is fetched inside the queued call, when the chooser's modal loop is
		// running, so the start command closes a dialog that is really open.
		_rig.events().call([&] {
			GUI::LauncherSimple *l = static_cast<GUI::LauncherSimple *>(chooser.launcher());
			l->list()->setSelected(0);
			l->handleCommand(nullptr, GUI::kStartCmd, 0);
		});
		EXPECT_EQ(chooser.runModal(), 0);
		EXPECT_EQ(ConfMan.getActiveDomainName(), "g");
		EXPECT_EQ(ConfMan.get("lastselectedgame", Common::ConfigManager::kApplicationDomain), "g");
	}
	// The first run leaves an active target and a quit state behind. Both are reset so that the
	// second run shows its own result.
	ConfMan.setActiveDomain("");
	_rig.events().resetQuit();
	// Without targets nothing starts, Escape answers -1 and the last selection is removed.
	clearGameDomains();
	GUI::LauncherChooser empty;
	empty.selectLauncher();
	_rig.events().call([&] { empty.launcher()->handleCommand(nullptr, GUI::kStartCmd, 0); });
	// Escape is queued after the start command. If that command had started something, the result
	// would not be -1.
	_rig.events().key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(empty.runModal(), -1);
	EXPECT_EQ(ConfMan.getActiveDomainName(), "");
	// The key held "g" from the first half, so its absence means that closing removed it and not
	// that it was never set.
	EXPECT_FALSE(ConfMan.hasKey("lastselectedgame", Common::ConfigManager::kApplicationDomain));
}

TEST_F(LauncherTest, ADroppedFolderIsDetected) {
	target("g", {{"description", "Game"}});
	GUI::LauncherSimple l;
	int shown = 0;
	// A lambda with captures does not convert to a plain function pointer. A static pointer can be
	// used without a capture, and it leads to this test's own counter.
	static int *counter;
	counter = &shown;
	GUI::MessageDialog::setResponder([](const GUI::MessageDialog &box) {
		// Counts this message alone, so another box would not be mistaken for it.
		if (box.message().encode().contains("could not find any game"))
			++*counter;
		return 0;
	});
	Common::Event drop;
	drop.type = Common::EVENT_DROP_FILE;
	const std::string file = _dir + "/vantrel.ini";
	// Called for its flush: the dropped path must name a file that exists. The text it returns is
	// not needed.
	configText();
	drop.path = file.c_str();
	l.handleOtherEvent(drop);
	EXPECT_EQ(shown, 1) << "the file's folder was searched";
}

// --- metadata files ---

struct Parsed {
	// Whether parsing succeeded, and how many records of each kind the parser then holds.
	bool ok;
	int games, engines, series, companies;
};

// Puts the XML declaration in front and parses from memory. The text stays alive until close(), so
// the parser may read from it directly. The counts cover what the parser holds in all, including
// records kept from earlier calls with the same parser.
Parsed parseText(GUI::MetadataParser &p, const char *xml) {
	Parsed r;
	const std::string text = std::string("<?xml version = '1.0'?>") + xml;
	p.loadBuffer((const byte *)text.c_str(), (uint32)text.size());
	r.ok = p.parse();
	p.close();
	r.games = (int)p._games.size();
	r.engines = (int)p._engines.size();
	r.series = (int)p._series.size();
	r.companies = (int)p._companies.size();
	return r;
}

TEST(MetadataParserTest, EachFaultOfTheFixtures) {
	TestSupport::GuiRig rig;
	// Complete except for the year, which may be left out. A missing wikipedia_page in the next
	// case makes the whole text fail.
	const char *game = "<games><game id='dig' name='The Dig' engine_id='quarn' company_id='lec' moby_id='1' "
	                   "datafiles='' wikipedia_page='' series_id=''/></games>";
	// A text that fails leaves no records behind. Spelling the key "Game" with a capital is no
	// failure: parsing succeeds, but the element is passed over.
	struct Case {
		const char *what;
		const char *xml;
		Parsed want;
	} cases[] = {
	    {"no year", game, {true, 1, 0, 0, 0}},
	    {"no wikipedia_page",
	     "<games><game id='a' name='A' engine_id='quarn' company_id='' moby_id='' datafiles='' series_id=''/></games>",
	     {false, 0, 0, 0, 0}},
	    {"a capital Game",
	     "<games><Game id='a' name='A' engine_id='q' company_id='' moby_id='' datafiles='' "
	     "wikipedia_page='' series_id=''/></games>",
	     {true, 0, 0, 0, 0}},
	    {"engines only",
	     "<engines><engine id='quarn' name='Quarn' alt_name='' enabled='false'/></engines>",
	     {true, 0, 1, 0, 0}},
	    {"an unknown attribute", "<series><serie id='s' name='S' extra='1'/></series>", {false, 0, 0, 0, 0}},
	    {"a key inside a record",
	     "<companies><company id='c' name='C' alt_name=''><x/></company></companies>",
	     {false, 0, 0, 0, 0}},
	};
	for (const Case &c : cases) {
		// A parser of its own for each case, since records stay in a parser and would add up.
		GUI::MetadataParser p;
		const Parsed r = parseText(p, c.xml);
		EXPECT_EQ(r.ok, c.want.ok) << c.what;
		EXPECT_EQ(r.games, c.want.games) << c.what;
		EXPECT_EQ(r.engines, c.want.engines) << c.what;
		EXPECT_EQ(r.series, c.want.series) << c.what;
		EXPECT_EQ(r.companies, c.want.companies) << c.what;
	}
	// From here one parser is used for several texts, to see how later records meet those that are
	// already there.
	GUI::MetadataParser p;
	parseText(p, game);
	EXPECT_EQ(p._games.getVal("quarn:dig").year, "");
	parseText(p, "<engines><engine id='quarn' name='Quarn' alt_name='' enabled='false'/></engines>");
	// The attribute in the text says false, yet the record reads enabled, so the file does not
	// decide this field.
	EXPECT_TRUE(p._engines.getVal("quarn").enabled);
	// The same key twice, in two cases: the one parsed last stays.
	parseText(p, "<games><game id='DIG' name='Second' engine_id='QUARN' company_id='' moby_id='' datafiles='' "
	             "wikipedia_page='' series_id=''/></games>");
	// Keys are made of engine id and game id in lower case, so "QUARN" with "DIG" meets
	// "quarn:dig" and the count stays at one.
	EXPECT_EQ(p._games.size(), 1u);
	EXPECT_EQ(p._games.getVal("quarn:dig").name, "Second");
	parseText(p, "<games><game id='x' name='X' engine_id='' company_id='' moby_id='' datafiles='' "
	             "wikipedia_page='' series_id=''/></games>");
	// An empty engine id is allowed. The key keeps its colon, so the record cannot be taken for
	// one with an engine.
	EXPECT_TRUE(p._games.contains(":x"));
}

TEST_F(LauncherTest, ThePacksMetadataIsReadAndADamagedSecondPackOnlyWarns) {
	// Both packs are copied into the test's folder, so the icon set finds exactly these two there.
	for (const char *pack : {VANTREL_SOURCE_DIR "/dists/gui-icons.dat",
	                         VANTREL_SOURCE_DIR "/test/fixtures/gui/launcher/gui-icons-damaged.dat"}) {
		const std::string cmd = std::string("cp '") + pack + "' '" + _dir + "/'";
		ASSERT_EQ(system(cmd.c_str()), 0);
	}
	ConfMan.set("iconspath", _dir.c_str(), Common::ConfigManager::kApplicationDomain);
	_rig.gui().initIconsSet();
	target("m", {{"description", "Monkey"}, {"engineid", "quarn"}, {"gameid", "monkey"}});
	GUI::LauncherSimple l;
	// The path is needed until the launcher has read the packs. It is removed here because
	// TearDown() does not clear this key.
	ConfMan.removeKey("iconspath", Common::ConfigManager::kApplicationDomain);
	EXPECT_TRUE(l.metadata()._engines.contains("quarn"));
	EXPECT_TRUE(l.metadata()._games.contains("quarn:monkey"));
	EXPECT_FALSE(l.metadata()._engines.contains("broken"));
	// One warning for the damaged pack, while the records from the other pack were checked above
	// and are present.
	EXPECT_EQ(_rig.warningsContaining("Failed to parse XML file 'broken.xml'"), 1);
}

// --- adding, over folders that the adventure engine detects ---

class LauncherAddTest : public LauncherTest {
protected:
	// The base comes first, as it sets up the configuration and the responders. The plugins are
	// then loaded so that detection has engines to ask.
	void SetUp() override {
		LauncherTest::SetUp();
		PluginMan.loadAllPlugins();
	}
	// A folder holding one file that detection takes for a game.
	std::string gameFolder(const std::string &name) {
		// The name may contain a folder, as in "tree/a", but mkdir() makes only the last level, so
		// the parent must exist already.
		const std::string dir = _dir + "/" + name;
		EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
		// The stream is a temporary that closes at the end of the statement, so the file is
		// complete on disk before detection looks at it.
		std::ofstream(dir + "/marlock.000") << "disk";
		return dir;
	}
	// Asks detection directly, apart from the launcher, so that tests can compare with its answer
	// instead of assuming ids. The folder must hold exactly one recognized game; otherwise the
	// expectation fails and an empty record is returned, which keeps games[0] from being read in
	// an empty list.
	DetectedGame detected(const std::string &dir) {
		Common::FSList files;
		Common::FSNode(Common::Path(dir.c_str())).getChildren(files, Common::FSNode::kListAll);
		DetectedGames games = EngineMan.detectGames(files).listRecognizedGames();
		EXPECT_EQ(games.size(), 1u);
		return games.empty() ? DetectedGame() : games[0];
	}
};

TEST_F(LauncherAddTest, AFolderAddedAgainGetsASuffixAndACancelledEditAddsNothing) {
	const std::string dir = gameFolder("game");
	const std::string id = detected(dir).suggestedTarget.c_str();
	ASSERT_FALSE(id.empty());
	GUI::LauncherSimple l;
	// The same folder is added three times. The first target gets the suggested name as it is, and
	// the next two get "-1" and "-2", the first number that is free.
	for (const char *suffix : {"", "-1", "-2"}) {
		EXPECT_TRUE(l.doGameDetection(dir.c_str()));
		EXPECT_TRUE(ConfMan.hasGameDomain((id + suffix).c_str())) << suffix;
	}
	// One game each time: no chooser, straight to the game options.
	EXPECT_EQ(GUI::editGameCalls(), 3);
	EXPECT_GE(l.getSelected(), 0);
	EXPECT_EQ(l.domains()[l.getSelected()], (id + "-2").c_str());
	const std::string before = configText();
	GUI::setEditGameResponder(cancelEdit);
	// The result true says that the search is finished, not that a game was added, so a cancelled
	// edit also gives true.
	EXPECT_TRUE(l.doGameDetection(dir.c_str()));
	EXPECT_FALSE(ConfMan.hasGameDomain((id + "-3").c_str()));
	// Comparing the whole text also catches leftovers such as a half-made target or a changed
	// selection key.
	EXPECT_EQ(configText(), before);
	// A folder without games: the message, and the browser would open again.
	GUI::MessageDialog::setResponder(answerYes);
	const std::string empty = _dir + "/empty";
	ASSERT_EQ(mkdir(empty.c_str(), 0700), 0);
	// False sends the caller back to the folder browser, unlike the missing folder below, where
	// trying again must stop.
	EXPECT_FALSE(l.doGameDetection(empty.c_str()));
	EXPECT_TRUE(l.doGameDetection((_dir + "/missing").c_str())) << "an unreadable folder ends the loop";
}

TEST_F(LauncherAddTest, MassAddIgnoresConfiguredGamesByPathCaseSlashPlatformAndLanguage) {
	const std::string dir = gameFolder("game");
	const DetectedGame game = detected(dir);
	std::string upper = dir;
	// Changes the last part of the path alone, from "game" to "GAME". The temporary folder above
	// it keeps its spelling.
	for (size_t k = upper.rfind('/') + 1; k < upper.size(); ++k)
		upper[k] = (char)toupper(upper[k]);
	// The code lookup may give null for an unknown platform, which must not be turned into a
	// string, so an empty text takes its place. The same goes for the language.
	const Common::String platform =
	    Common::getPlatformCode(game.platform) ? Common::getPlatformCode(game.platform) : "";
	const Common::String language =
	    Common::getLanguageCode(game.language) ? Common::getLanguageCode(game.language) : "";
	// Takes "de" unless that is the detected language, so the second case really differs from the
	// game.
	const Common::String other = language == "de" ? "fr" : "de";
	struct Case {
		const char *what;
		std::string path;
		Common::String platform, language;
		bool ignored;
	} cases[] = {
	    {"same game, path in another case with a slash", upper + "//", platform, language, true},
	    {"another language", dir, platform, other, false},
	    {"another platform", dir, "amiga", language, false},
	};
	for (const Case &c : cases) {
		clearGameDomains();
		target("old", {{"engineid", game.engineId.c_str()},
		               {"gameid", game.gameId.c_str()},
		               {"path", c.path.c_str()},
		               {"platform", c.platform.c_str()},
		               {"language", c.language.c_str()}});
		// The dialog is made after the old target was added, so that the target counts as already
		// configured when the scan meets the folder.
		GUI::MassAddDialog d{Common::FSNode(Common::Path(dir.c_str()))};
		// One slice is enough for a single folder, as the clock stands still and cannot end it
		// early.
		d.handleTickle();
		ASSERT_TRUE(d.scanComplete()) << c.what;
		EXPECT_EQ(d.duplicatesIgnored(), c.ignored ? 1 : 0) << c.what;
		EXPECT_EQ(d.getFoundGames().size(), c.ignored ? 0u : 1u) << c.what;
	}
}

TEST_F(LauncherAddTest, MassAddAddsOnlyTheMarkedGamesAndAnUnmarkedOneStaysUnmarked) {
	const std::string root = _dir + "/tree";
	ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
	for (const char *name : {"tree/a", "tree/b", "tree/c"})
		gameFolder(name);
	GUI::MassAddDialog d{Common::FSNode(Common::Path(root.c_str()))};
	// The scan runs here, one folder a slice; the first game found is unmarked before the next
	// folders.
	_system->step = 60;
	// Stops at the first find, while other folders are still waiting. The loop counts on the tree
	// holding at least one game.
	while (d.getFoundGames().empty())
		d.handleTickle();
	// Had the scan ended already, the mark could not be tested against later finds.
	ASSERT_FALSE(d.scanComplete());
	d.list()->setSelected(0);
	// The list reports the selected row, and the dialog answers by turning that row's mark over,
	// here from marked to unmarked.
	d.handleCommand(d.list(), GUI::kListCmdSelectionChanged, 0);
	EXPECT_FALSE(d.marks()[0]);
	// Six bytes are compared because the placeholder between the brackets takes three bytes in
	// UTF-8: one, three, one and one for the space.
	EXPECT_EQ(d.list()->getList()[0].encode().substr(0, 6), Common::String("[\xe2\x80\x80] "));
	while (!d.scanComplete())
		d.handleTickle();
	_system->step = 0;
	ASSERT_GE(d.getFoundGames().size(), 3u);
	// The later slices add rows to the list, and doing so must not reset marks that the user has
	// changed.
	EXPECT_FALSE(d.marks()[0]) << "unmarked stays unmarked";
	for (uint i = 1; i < d.marks().size(); ++i)
		EXPECT_TRUE(d.marks()[i]) << i;
	EXPECT_EQ(d.list()->getList().size(), d.getFoundGames().size());
	const size_t found = d.getFoundGames().size();
	_rig.events().call([&] { d.handleCommand(nullptr, GUI::kMassAddOkCmd, 0); });
	d.runModal();
	// Only the one unmarked game is missing: with three found, two targets are made.
	EXPECT_EQ(ConfMan.getGameDomains().size(), found - 1);
	EXPECT_EQ(ConfMan.get("temp_selection"), d.getFoundGames()[0].gameId);
	ConfMan.removeKey("temp_selection", Common::ConfigManager::kApplicationDomain);
}

#ifdef QUARN_TESTGAME_PATH
// Mass Add over the playable examples, each in a folder of its own: no example is offered as
// another's variant, so each target the examples' page names is made for its own folder.
TEST_F(LauncherAddTest, MassAddOverThePlayableExamplesGivesEachItsOwnTarget) {
	const std::string root = _dir + "/examples";
	ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
	ASSERT_EQ(TestSupport::writePlayableExamples(root), "");
	GUI::MassAddDialog d{Common::FSNode(Common::Path(root.c_str()))};
	// The clock stands still here, so slices are not cut short, and the loop runs until no folder
	// is left.
	while (!d.scanComplete())
		d.handleTickle();
	_rig.events().call([&] { d.handleCommand(nullptr, GUI::kMassAddOkCmd, 0); });
	d.runModal();
	for (const TestSupport::PlayableExample &e : TestSupport::playableExamples()) {
		SCOPED_TRACE(e.target);
		ASSERT_TRUE(ConfMan.hasGameDomain(e.target));
		// The path is written with '/' so that it can be compared with the root and the example's
		// folder name. A target made for another example's folder would fail here.
		EXPECT_EQ(std::string(ConfMan.getPath("path", e.target).toString('/').c_str()), root + "/" + e.example);
	}
}
#endif

// --- mass add ---

TEST_F(LauncherTest, MassAddOverAFolderWithoutGamesAndASymlinkLoopEnds) {
	const std::string root = _dir + "/tree";
	ASSERT_EQ(mkdir(root.c_str(), 0700), 0);
	ASSERT_EQ(mkdir((root + "/sub").c_str(), 0700), 0);
	// The link leads from root/sub back to root, so a scan that followed it without remembering
	// folders would never finish.
	ASSERT_EQ(symlink(root.c_str(), (root + "/sub/loop").c_str()), 0);
	// A known value, to tell "left alone" from "never set" when no game is found.
	ConfMan.set("temp_selection", "before", Common::ConfigManager::kApplicationDomain);
	GUI::MassAddDialog d{Common::FSNode(Common::Path(root.c_str()))};
	_rig.events().call([&] {
		// The bound of ten slices makes an endless scan fail the check below instead of hanging
		// the test.
		for (int i = 0; i < 10 && !d.scanComplete(); ++i)
			d.handleTickle();
		ASSERT_TRUE(d.scanComplete());
		// The root and "sub" are counted once each. The link adds nothing.
		EXPECT_EQ(d.foldersScanned(), 2);
		EXPECT_EQ(d.folderProgressText()->getLabel(), Common::U32String("Scan complete!"));
		EXPECT_EQ(d.gameProgressText()->getLabel(),
		          Common::U32String("Discovered 0 new games, ignored 0 previously added games."));
		EXPECT_TRUE(d.okButton()->isEnabled());
		d.handleCommand(nullptr, GUI::kMassAddOkCmd, 0);
	});
	d.runModal();
	EXPECT_TRUE(d.getFoundGames().empty());
	EXPECT_EQ(ConfMan.get("temp_selection", Common::ConfigManager::kApplicationDomain), "before");
	EXPECT_NE(configText().find("temp_selection=before"), std::string::npos) << "written all the same";
}

// Uses a rig of its own without the launcher fixture, as no target or configuration file is
// needed.
TEST(MassAddTest, ASliceEndsOnceFiftyMillisecondsHavePassed) {
	char tmpl[] = "/tmp/massadd-test-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string root = tmpl;
	// Together with the root this gives six folders, more than one slice can take at the step used
	// below.
	for (int i = 0; i < 5; ++i)
		ASSERT_EQ(mkdir((root + "/d" + std::to_string(i)).c_str(), 0700), 0);
	SteppingSystem *system = new SteppingSystem;
	TestSupport::GuiRig rig{std::unique_ptr<TestSupport::GuiTestSystem>(system)};
	{
		// The dialog is built while the step is still 0, so making it uses up none of the slice's
		// time. The block ends its life before the rig's.
		GUI::MassAddDialog d{Common::FSNode(Common::Path(root.c_str()))};
		system->step = 20;
		d.handleTickle();
		system->step = 0;
		// The first folder is always taken; the next ones at 20 and 40 ms; at 60 ms the slice ends.
		EXPECT_EQ(d.foldersScanned(), 3);
		EXPECT_FALSE(d.scanComplete());
		EXPECT_EQ(d.folderProgressText()->getLabel(), Common::U32String("Scanned 3 directories ..."));
		EXPECT_FALSE(d.okButton()->isEnabled());
		// With the clock standing still the second slice has no end in time and takes the three
		// remaining folders.
		d.handleTickle();
		EXPECT_TRUE(d.scanComplete());
	}
	// The qualified name is needed because the local variable "system" hides the library function.
	EXPECT_EQ(::system(("rm -rf '" + root + "'").c_str()), 0);
}

} // namespace

TEST_F(LauncherAddTest, SeveralCandidatesOpenTheChooserWhoseReturnAddsAndWhoseEscapeAddsNothing) {
	const std::string dir = _dir + "/several";
	ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
	for (const char *name : {"/monkey.000", "/monkey.001"})
		std::ofstream(dir + name) << "disk";
	Common::FSList files;
	Common::FSNode(Common::Path(dir.c_str())).getChildren(files, Common::FSNode::kListAll);
	const DetectedGames candidates = EngineMan.detectGames(files).listDetectedGames();
	ASSERT_GT(candidates.size(), 2u);
	// The first row has to be a known game, since an unknown variant would lead to the report and
	// not straight to the game options.
	ASSERT_FALSE(candidates[0].hasUnknownFiles);
	GUI::LauncherSimple l;
	// Escape leaves the chooser: no target.
	bool chooserShown = false;
	// The check is queued because doGameDetection() blocks while the chooser is open. It runs from
	// the chooser's loop, with the key after it to close the dialog.
	_rig.events().call([&] { chooserShown = dynamic_cast<GUI::ChooserDialog *>(g_gui.getTopDialog()) != nullptr; });
	_rig.events().key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_TRUE(l.doGameDetection(dir.c_str()));
	EXPECT_TRUE(chooserShown);
	EXPECT_EQ(GUI::editGameCalls(), 0);
	EXPECT_TRUE(ConfMan.getGameDomains().empty());
	// Return takes the row the chooser opens on, the first: the target is that candidate's.
	_rig.events().key(Common::KEYCODE_RETURN, 13);
	EXPECT_TRUE(l.doGameDetection(dir.c_str()));
	EXPECT_EQ(GUI::editGameCalls(), 1);
	// The cancelled first pass left nothing behind, so the one target here comes from the second.
	ASSERT_EQ(ConfMan.getGameDomains().size(), 1u);
	const Common::String target = ConfMan.getGameDomains().begin()->_key;
	EXPECT_EQ(ConfMan.get("description", target), candidates[0].description);
	EXPECT_EQ(ConfMan.get("path", target), dir.c_str());
}

namespace {

// Detection of its own: a folder's "odd.dat" is a variant of unknown files, "addon.dat" an
// add-on, "known.dat" a game it knows.
class VariantDetection : public MetaEngineDetection {
public:
	const char *getName() const override { return "variants"; }
	const char *getEngineName() const override { return "Variants"; }
	const char *getOriginalCopyright() const override { return "Test"; }
	// Three games are listed; the fourth row of the table is the end mark and not a game.
	PlainGameList getSupportedGames() const override { return PlainGameList(kGames, 3); }
	PlainGameDescriptor findGame(const char *gameId) const override { return findGameID(gameId, kGames); }
	// Has no game to identify. It clears the descriptor so that the caller does not read an old
	// pointer.
	Common::Error identifyGame(DetectedGame &, const void **descriptor) override {
		*descriptor = nullptr;
		return Common::kNoGameDataFoundError;
	}
	// Looks for files named after a game's id, such as "known.dat" for "known", and reports one
	// game per match, so a folder with two such files gives two candidates. The contents are not
	// read.
	DetectedGames detectGames(const Common::FSList &files, uint32, bool) override {
		DetectedGames games;
		for (const Common::FSNode &f : files) {
			for (int i = 0; kGames[i].gameId; ++i)
				if (f.getName() == Common::String(kGames[i].gameId) + ".dat") {
					DetectedGame g(getName(), kGames[i]);
					// The game's place in kGames decides its kind: row 0 has unknown files, row 1
					// is an add-on and row 2 is neither. Reordering the table would change what
					// the tests check.
					g.hasUnknownFiles = i == 0;
					g.isAddOn = i == 1;
					// The folder and not the file, since the tests expect a target's path to be
					// the folder that was searched.
					g.path = f.getParent().getPath();
					games.push_back(g);
				}
		}
		return games;
	}
	uint getMD5Bytes() const override { return 5000; }

	static const PlainGameDescriptor kGames[4];
};
// The last row with null ids ends the loop in detectGames() and the search by id.
const PlainGameDescriptor VariantDetection::kGames[4] = {
    {"odd", "Odd Game"}, {"addon", "Add-on Game"}, {"known", "Known Game"}, {nullptr, nullptr}};

class VariantProvider : public PluginProvider {
public:
	PluginList getPlugins() override {
		PluginList plugins;
		plugins.push_back(new StaticPlugin(new VariantDetection(), PLUGIN_TYPE_ENGINE_DETECTION));
		return plugins;
	}
};

// What the report on an unknown variant answers: 0 adds the game anyway and -1 closes the dialog
// without adding. A test sets it before detection runs.
int g_unknownAnswer = -1;
std::vector<std::string> g_unknownShown;
int answerUnknown(const GUI::UnknownGameDialog &d) {
	g_unknownShown.push_back(d.game().gameId.c_str());
	return g_unknownAnswer;
}
std::vector<std::string> g_messagesShown;
int recordMessage(const GUI::MessageDialog &box) {
	g_messagesShown.push_back(box.message().encode().c_str());
	return 0;
}

class LauncherVariantTest : public LauncherTest {
protected:
	void SetUp() override {
		LauncherTest::SetUp();
		// The provider has to be known before the plugins are loaded, or its detection would not
		// be among them.
		PluginMan.addPluginProvider(new VariantProvider());
		PluginMan.loadAllPlugins();
		// These records are global and keep their contents from one test to the next.
		g_unknownShown.clear();
		g_messagesShown.clear();
		GUI::UnknownGameDialog::setResponder(answerUnknown);
		// Replaces the plain answer with one that keeps the text, so that a test can also tell
		// when no message was shown.
		GUI::MessageDialog::setResponder(recordMessage);
	}
	void TearDown() override {
		GUI::UnknownGameDialog::setResponder(nullptr);
		GUI::SaveLoadChooser::setResponder(nullptr);
		// Takes the added provider away again, so that its made-up games cannot turn up in a later
		// test's detection.
		PluginManager::destroy();
		LauncherTest::TearDown();
	}
	// Makes a folder with the given files, whose names decide what the detection above reports.
	// The folder must not exist yet.
	std::string folder(const std::string &name, std::initializer_list<const char *> files) {
		const std::string dir = _dir + "/" + name;
		EXPECT_EQ(mkdir(dir.c_str(), 0700), 0);
		for (const char *f : files)
			std::ofstream(dir + "/" + f) << "data";
		return dir;
	}
};

TEST_F(LauncherVariantTest, AnUnknownVariantIsReportedAndAddedOnlyWhenTheUserSaysSo) {
	struct Case {
		// "closed" and "add anyway" use the same file and differ in the answer alone, so the
		// answer must decide whether a target is made. For the add-on and the known game no report
		// may appear, and the answer given there is not used.
		const char *name;
		std::initializer_list<const char *> files;
		int unknownAnswer;
		const char *reported; // "" when the report does not show
		const char *added;    // the new target's game id, "" for none
		const char *message;  // a part of the message shown, "" for none
	} cases[] = {
	    {"closed", {"odd.dat"}, -1, "odd", "", ""},
	    {"add anyway", {"odd.dat"}, 0, "odd", "odd", ""},
	    {"add-on", {"addon.dat"}, 0, "", "", "is an add-on: add the game it belongs to"},
	    {"known", {"known.dat"}, 0, "", "known", ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		clearGameDomains();
		g_unknownShown.clear();
		g_messagesShown.clear();
		g_unknownAnswer = c.unknownAnswer;
		// The case's index, found by subtracting the array's start, gives the folders "f0" to
		// "f3", as each must be new.
		const std::string dir = folder(std::string("f") + std::to_string(&c - cases), c.files);
		GUI::LauncherSimple l;
		EXPECT_TRUE(l.doGameDetection(dir.c_str()));
		// A first character of zero means an empty text, and then nothing may have been reported.
		EXPECT_EQ(g_unknownShown, *c.reported ? std::vector<std::string>{c.reported} : std::vector<std::string>());
		if (*c.added) {
			ASSERT_EQ(ConfMan.getGameDomains().size(), 1u);
			const Common::String target = ConfMan.getGameDomains().begin()->_key;
			EXPECT_EQ(ConfMan.get("gameid", target), c.added);
			EXPECT_EQ(ConfMan.get("path", target), dir.c_str());
		} else {
			EXPECT_TRUE(ConfMan.getGameDomains().empty());
		}
		ASSERT_EQ(g_messagesShown.size(), *c.message ? 1u : 0u);
		if (*c.message)
			EXPECT_NE(g_messagesShown[0].find(c.message), std::string::npos) << g_messagesShown[0];
	}
}

TEST_F(LauncherVariantTest, TheChooserMarksAnUnknownVariantAndItsRowLeadsToTheReport) {
	const std::string dir = folder("two", {"known.dat", "odd.dat"});
	GUI::LauncherSimple l;
	std::vector<std::string> rows;
	_rig.events().call([&] {
		GUI::ChooserDialog *chooser = dynamic_cast<GUI::ChooserDialog *>(g_gui.getTopDialog());
		// If another dialog is on top, the rows stay empty and the size check after the detection
		// fails.
		if (!chooser)
			return;
		// The rows are copied here because the chooser is gone when the checks run. The comparison
		// below then serves as a row number: false selects row 0, and true selects row 1 when row
		// 0 is not the unknown variant.
		for (const Common::U32String &row : chooser->list()->getList())
			rows.push_back(row.encode().c_str());
		// The unknown variant's row.
		chooser->list()->setSelected(rows.size() == 2 && rows[0].find(" - Unknown variant") == std::string::npos);
	});
	// Queued after the call above, so Return confirms the row which that call has selected.
	_rig.events().key(Common::KEYCODE_RETURN, 13);
	g_unknownAnswer = 0;
	EXPECT_TRUE(l.doGameDetection(dir.c_str()));
	ASSERT_EQ(rows.size(), 2u);
	// One row each, in the order detection listed them; only the unknown one is marked.
	EXPECT_NE(rows[0].find(" - Unknown variant") == std::string::npos,
	          rows[1].find(" - Unknown variant") == std::string::npos)
	    << rows[0] << " / " << rows[1];
	// Choosing the row is not enough to add the game: the report comes in between, and its answer
	// 0 lets the variant through.
	EXPECT_EQ(g_unknownShown, std::vector<std::string>{"odd"});
	ASSERT_EQ(ConfMan.getGameDomains().size(), 1u);
	EXPECT_EQ(ConfMan.get("gameid", ConfMan.getGameDomains().begin()->_key), "odd");
}

// Load: the chooser's slot goes into the run's settings only, and the launcher closes to start
// the game; without a slot nothing changes.
int g_slot = -1;
std::vector<std::string> g_loadAsked;
// Records the request as engine, colon and target, with ":save" added when the dialog would save.
// "quarn:m" therefore shows the right engine, the right target and the loading form in one
// comparison.
int answerSlot(const MetaEngine *meta, const Common::String &target, bool saveMode) {
	g_loadAsked.push_back(std::string(meta ? meta->getName() : "") + ":" + target.c_str() + (saveMode ? ":save" : ""));
	return g_slot;
}

TEST_F(LauncherVariantTest, ALoadWithAChosenSlotStoresItForThisRunOnly) {
	GUI::SaveLoadChooser::setResponder(answerSlot);
	target("m", {{"description", "Monkey"}, {"engineid", "quarn"}, {"gameid", "monkey"}, {"path", _dir.c_str()}});
	struct Case {
		int slot;
		bool closed;
	} cases[] = {{-1, false}, {7, true}};
	// Both cases share the global configuration, so each pass ends by putting it back to where it
	// began.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.slot);
		g_slot = c.slot;
		g_loadAsked.clear();
		{
			GUI::LauncherChooser chooser;
			chooser.selectLauncher();
			_rig.events().call([&] {
				GUI::LauncherSimple *l = static_cast<GUI::LauncherSimple *>(chooser.launcher());
				// loadGame() takes the row and not the name. It runs inside the chooser's loop,
				// which it has to end when a slot was chosen.
				l->loadGame(item(*l, "m"));
			});
			// Without a slot the launcher stays: Escape ends it.
			if (!c.closed)
				_rig.events().key(Common::KEYCODE_ESCAPE, 27);
			// Escape gives -1, while a start gives 0 or more.
			EXPECT_EQ(chooser.runModal() >= 0, c.closed);
		}
		EXPECT_EQ(g_loadAsked, std::vector<std::string>{"quarn:m"});
		EXPECT_FALSE(ConfMan.getDomain("m")->contains("save_slot"));
		EXPECT_FALSE(ConfMan.getDomain(Common::ConfigManager::kApplicationDomain)->contains("save_slot"));
		const Common::ConfigManager::Domain *transient = ConfMan.getDomain(Common::ConfigManager::kTransientDomain);
		EXPECT_EQ(transient->contains("save_slot") ? transient->getVal("save_slot").c_str() : std::string("<none>"),
		          c.closed ? "7" : "<none>");
		EXPECT_EQ(ConfMan.getActiveDomainName(), c.closed ? "m" : "");
		// configText() flushes first, so a slot waiting to be saved would be found as well.
		EXPECT_EQ(configText().find("save_slot"), std::string::npos);
		// Removed even when the case stored none. Otherwise the slot would still be there after
		// the test.
		ConfMan.removeKey("save_slot", Common::ConfigManager::kTransientDomain);
		ConfMan.setActiveDomain("");
		_rig.events().resetQuit();
	}
	ConfMan.setActiveDomain("");
}

} // namespace
