// The in-game main menu: its buttons by the engine's and the platform's features, the title or
// logo by the theme, and the load and save flows with their refusals.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "common/translation.h"
#include "common/version.h"
#include "engines/engine.h"
#include "gui/main-menu.h"
#include "gui/message.h"
#include "gui/theme-eval.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Engine double for the menu: the features are fixed at construction, while the answers to the
// load, save and can-do questions are public fields that a test may change at any time, also after
// the menu has been built.
class FeatureEngine : public Engine {
public:
	FeatureEngine(OSystem *syst, std::set<int> features) : Engine(syst), _features(std::move(features)) {}
	Common::Error run() override { return Common::kNoError; }
	bool hasFeature(EngineFeature f) const override { return _features.count((int)f) != 0; }
	// The reason is written whatever the answer is, so the return value alone says whether loading
	// is possible. An empty refusal leaves the menu to supply its own wording.
	bool canLoadGameStateCurrently(Common::U32String *msg) override {
		if (msg)
			*msg = refusal;
		return canLoad;
	}
	bool canSaveGameStateCurrently(Common::U32String *msg) override {
		if (msg)
			*msg = refusal;
		return canSave;
	}
	// Each call becomes one line of slot, space and description, with " auto" added for an
	// autosave. A plain "2 by the well" therefore also proves that the save was not flagged as
	// automatic. The line is recorded even when saveResult is a failure.
	Common::Error saveGameState(int slot, const Common::String &desc, bool isAutosave) override {
		saves.push_back(std::to_string(slot) + " " + desc.c_str() + (isAutosave ? " auto" : ""));
		return saveResult;
	}

	bool canLoad = true, canSave = true;
	Common::U32String refusal;
	Common::Error saveResult = Common::kNoError;
	std::vector<std::string> saves;

private:
	std::set<int> _features;
};

// The responder is a plain function without state of its own, so the message texts are gathered
// here, in the order in which the boxes came up. Returning 0 answers each box at once.
std::vector<std::string> g_messages;
int noteMessage(const GUI::MessageDialog &d) {
	g_messages.push_back(d.message().encode().c_str());
	return 0;
}
// -1 stands for a cancelled chooser.
int g_slot = -1;
const char *g_description = "";

// The menu with the chooser's answer given by the test; the choosers are tested on their own.
class MainMenuDialogUnderTest : public MainMenuDialog {
public:
	using MainMenuDialog::MainMenuDialog;

protected:
	// The flag is ignored, so loading and saving get the same answer. The description is filled in
	// even when the slot is -1.
	int chooseSlot(bool, Common::String &description) override {
		description = g_description;
		return g_slot;
	}
};

// The rig is a member, so it exists before the constructor body runs and is destroyed after the
// destructor body. The responder and the window flag are global and have to be put back for the
// tests that follow.
class MainMenuTest : public testing::Test {
protected:
	MainMenuTest() {
		GUI::GuiManager::setWindowAvailable(true);
		GUI::MessageDialog::setResponder(noteMessage);
		g_messages.clear();
		g_slot = -1;
		g_description = "";
	}
	~MainMenuTest() override {
		GUI::MessageDialog::setResponder(nullptr);
		GUI::GuiManager::setWindowAvailable(false);
		// ButtonsFollowTheFeatures sets this key. Dropping it here, not at the end of that test,
		// also covers a test that stops early.
		ConfMan.removeKey("gui_return_to_launcher_at_exit", Common::ConfigManager::kTransientDomain);
	}
	TestSupport::GuiRig rig;
};

const int kHelp = Engine::kSupportsHelp, kLauncher = Engine::kSupportsReturnToLauncher,
          kLoad = Engine::kSupportsLoadingDuringRuntime, kSave = Engine::kSupportsSavingDuringRuntime;

// Help is hidden and disabled without its feature, and the launcher button is merely disabled.
// Quit is missing as a widget when the platform cannot quit, or when return at exit is set and the
// engine supports the launcher. With return at exit but no launcher support, Quit stays.
TEST_F(MainMenuTest, ButtonsFollowTheFeatures) {
	struct Case {
		const char *name;
		std::set<int> features;
		bool returnAtExit, noQuit;
		bool help, launcher, quit;
	} cases[] = {
	    {"none of the features", {}, false, false, false, false, true},
	    {"help and the launcher", {kHelp, kLauncher}, false, false, true, true, true},
	    {"return at exit with the launcher", {kLauncher}, true, false, false, true, false},
	    {"return at exit without the launcher", {}, true, false, false, false, true},
	    {"a platform that cannot quit", {kLauncher}, false, true, false, true, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// Both settings must be in place before the menu is constructed, since the buttons are
		// examined straight after construction, without opening it or laying it out again.
		ConfMan.setBool("gui_return_to_launcher_at_exit", c.returnAtExit, Common::ConfigManager::kTransientDomain);
		rig.system().setFeature(OSystem::kFeatureNoQuit, c.noQuit);
		FeatureEngine engine(&rig.system(), c.features);
		MainMenuDialogUnderTest menu(&engine);
		EXPECT_EQ(menu.helpButton()->isVisible(), c.help);
		EXPECT_EQ(menu.helpButton()->isEnabled(), c.help);
		EXPECT_EQ(menu.returnToLauncherButton()->isEnabled(), c.launcher);
		EXPECT_EQ(menu.findWidget("GlobalMenu.Quit") != nullptr, c.quit);
		EXPECT_TRUE(menu.findWidget("GlobalMenu.Options")->isEnabled());
		EXPECT_TRUE(menu.findWidget("GlobalMenu.MainHelp")->isEnabled());
		EXPECT_EQ(static_cast<GUI::ButtonWidget *>(menu.findWidget("GlobalMenu.Resume"))->getHotkey(), 'P');
	}
}

// A refused load or save shows one message, keeps the menu open and never reaches the engine's
// save. The engine's own reason, if not empty, replaces the general text.
TEST_F(MainMenuTest, RefusalsAreReportedAndLeaveTheMenuOpen) {
	struct Case {
		const char *name;
		std::set<int> features;
		bool can;
		const char *refusal;
		const char *load, *save;
	} cases[] = {
	    {"no loading or saving from the menu",
	     {},
	     true,
	     "",
	     "This game does not support loading from the menu. Use in-game interface",
	     "This game does not support saving from the menu. Use in-game interface"},
	    {"not now, no reason",
	     {kLoad, kSave},
	     false,
	     "",
	     "This game cannot be loaded at this time. Please try again later",
	     "This game cannot be saved at this time. Please try again later"},
	    {"not now, the engine's reason",
	     {kLoad, kSave},
	     false,
	     "Not in a cut-scene",
	     "Not in a cut-scene",
	     "Not in a cut-scene"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		FeatureEngine engine(&rig.system(), c.features);
		// In the first case this is true, so the refusal there can come only from the missing
		// features.
		engine.canLoad = engine.canSave = c.can;
		engine.refusal = Common::U32String(c.refusal);
		MainMenuDialogUnderTest menu(&engine);
		menu.open();
		// The fixture clears the messages once per test, but this loop builds a menu per case, and
		// ElementsAre below expects exactly the two of this round.
		g_messages.clear();
		// A valid slot makes the check on engine.saves count: a menu that went on to the chooser
		// would get 2 and save.
		g_slot = 2;
		menu.load();
		menu.save();
		EXPECT_THAT(g_messages, testing::ElementsAre(c.load, c.save));
		EXPECT_TRUE(menu.isVisible());
		EXPECT_TRUE(engine.saves.empty());
		menu.close();
	}
}

TEST_F(MainMenuTest, LoadingRecordsTheChosenSlot) {
	FeatureEngine engine(&rig.system(), {kLoad});
	MainMenuDialogUnderTest menu(&engine);
	menu.open();
	// Starting from 4 shows that the cancelled load really writes -1 and does not just leave an
	// earlier value alone.
	engine.setSaveSlotToLoad(4);
	g_slot = -1;
	menu.load();
	EXPECT_EQ(engine.getSaveSlotToLoad(), -1) << "a cancelled chooser records no slot";
	EXPECT_TRUE(menu.isVisible());
	// The menu is still open after the cancelled chooser, so the second load goes through the same
	// dialog. This time it closes.
	g_slot = 3;
	menu.load();
	EXPECT_EQ(engine.getSaveSlotToLoad(), 3);
	EXPECT_FALSE(menu.isVisible());
	EXPECT_TRUE(g_messages.empty());
}

TEST_F(MainMenuTest, SavingWithTheChosenOrTheDateDescription) {
	FeatureEngine engine(&rig.system(), {kSave});
	MainMenuDialogUnderTest menu(&engine);
	menu.open();
	g_slot = -1;
	menu.save();
	EXPECT_TRUE(engine.saves.empty());
	EXPECT_TRUE(menu.isVisible()) << "a cancelled chooser leaves the menu open";

	// A slot and a typed description reach the engine unchanged, and success closes the menu.
	g_slot = 2;
	g_description = "by the well";
	menu.save();
	EXPECT_FALSE(menu.isVisible());

	// The save closed the menu, so it is opened again. g_slot is still 2, and the empty
	// description makes the menu put in the date and time.
	menu.open();
	g_description = "";
	menu.save();
	// Two entries also show that the cancelled attempt added none. The check is fatal because the
	// next lines index the vector.
	ASSERT_EQ(engine.saves.size(), 2u);
	EXPECT_EQ(engine.saves[0], "2 by the well");
	// The pattern has to match the whole entry, for example "2 2031-04-05 / 06:07:08", so a
	// trailing " auto" would fail here.
	EXPECT_THAT(engine.saves[1], testing::MatchesRegex("2 [0-9]{4}-[0-9]{2}-[0-9]{2} / [0-9]{2}:[0-9]{2}:[0-9]{2}"));
	EXPECT_TRUE(g_messages.empty());
}

TEST_F(MainMenuTest, AFailedSaveIsReportedAndClosesTheMenu) {
	FeatureEngine engine(&rig.system(), {kSave});
	// The %s must come out unchanged in the message, which shows that the error's description is
	// not used as a format string.
	engine.saveResult = Common::Error(Common::kWritingFailed, "disk full %s");
	MainMenuDialogUnderTest menu(&engine);
	menu.open();
	g_slot = 1;
	g_description = "x";
	menu.save();
	ASSERT_EQ(g_messages.size(), 1u);
	EXPECT_THAT(g_messages[0], testing::StartsWith("Failed to save game ("));
	EXPECT_THAT(g_messages[0], testing::HasSubstr("(disk full %s))! Please consult the README"));
	// Unlike a refusal, a save that was tried and failed closes the menu.
	EXPECT_FALSE(menu.isVisible());
}

TEST_F(MainMenuTest, TheThemeSwapsTitleAndLogoAtTheNextLayout) {
	FeatureEngine engine(&rig.system(), {});
	// A theme of the logo kind places it; the built-in one has no place for it.
	GUI::ThemeEval &eval = *rig.gui().xmlEval();
	eval.addDialog("GlobalMenu", "screen_center").addLayout(GUI::ThemeLayout::kLayoutVertical);
	// These names must equal the part after "GlobalMenu." in the widget names. Logo and Title both
	// get a place, so the variable alone decides which of them appears.
	for (const char *name : {"Logo", "Title", "Version", "Resume", "Load", "Save", "Options", "Help", "MainHelp",
	                         "About", "ReturnToLauncher", "Quit"})
		eval.addWidget(name, "", 150, 20);
	eval.closeLayout().closeDialog();
	MainMenuDialogUnderTest menu(&engine);
	EXPECT_EQ(menu.logo(), nullptr);
	ASSERT_NE(menu.findWidget("GlobalMenu.Title"), nullptr);
	eval.setVar("Globals.ShowGlobalMenuLogo", 1);
	// The swap happens in this call. The widget left out is absent, not hidden, so the title is
	// looked up by name again after each layout and no earlier pointer is kept.
	menu.reflowLayout();
	EXPECT_NE(menu.logo(), nullptr);
	EXPECT_EQ(menu.findWidget("GlobalMenu.Title"), nullptr);
	eval.setVar("Globals.ShowGlobalMenuLogo", 0);
	menu.reflowLayout();
	EXPECT_EQ(menu.logo(), nullptr);
	ASSERT_NE(menu.findWidget("GlobalMenu.Title"), nullptr);
	EXPECT_EQ(static_cast<GUI::StaticTextWidget *>(menu.findWidget("GlobalMenu.Title"))->getLabel(),
	          Common::U32String("Vantrel"));
}

TEST_F(MainMenuTest, AVersionTooWideForItsLineLosesItsEnd) {
	FeatureEngine engine(&rig.system(), {});
	MainMenuDialogUnderTest menu(&engine);
	menu.reflowLayout();
	const GUI::StaticTextWidget *version = static_cast<GUI::StaticTextWidget *>(menu.findWidget("GlobalMenu.Version"));
	ASSERT_NE(version, nullptr);
	const std::string full = Common::fullVersion().c_str(), shown = version->getLabel().encode().c_str();
	EXPECT_LE(rig.gui().getStringWidth(version->getLabel(), version->getFontStyle()), version->getWidth());
	// Whether the version fits depends on its length and the font, so both outcomes are accepted:
	// the full text if it fits, otherwise a cut one.
	if (rig.gui().getStringWidth(Common::U32String(full.c_str()), version->getFontStyle()) <= version->getWidth()) {
		EXPECT_EQ(shown, full);
		return;
	}
	// Its start stands as it is, up to the dots at the end.
	ASSERT_GT(shown.size(), 3u);
	// The size check above keeps size() - 3 from wrapping round, as the type is unsigned. With 20
	// characters shown, the first 17 must equal the start of the full version and the last three
	// must be dots.
	EXPECT_EQ(shown.substr(shown.size() - 3), "...");
	EXPECT_EQ(full.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
	EXPECT_EQ(shown.compare(0, 8, "Vantrel "), 0) << shown;
}

TEST_F(MainMenuTest, QuitAndReturnTravelAsEvents) {
	FeatureEngine engine(&rig.system(), {kLauncher});
	MainMenuDialogUnderTest menu(&engine);
	struct Case {
		uint32 cmd;
		Common::EventType type;
	} cases[] = {{GUI::fourCC("QUIT"), Common::EVENT_QUIT}, {GUI::fourCC("LNCR"), Common::EVENT_RETURN_TO_LAUNCHER}};
	for (const Case &c : cases) {
		// Each command closes the menu, so it is opened anew for every round. The event is polled
		// in the same round, so the next command's event is not mistaken for this one.
		menu.open();
		menu.handleCommand(nullptr, c.cmd, 0);
		EXPECT_FALSE(menu.isVisible());
		Common::Event event;
		ASSERT_TRUE(rig.events().pollEvent(event));
		EXPECT_EQ(event.type, c.type);
	}
}

// A translations file below "themepath" gives the label a short form for small screens.
TEST(MainMenuLowRes, TheReturnButtonTakesTheShortLabelOnA320PixelGui) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	// mkdtemp replaces the X characters in place, so this has to be a writable array and not a
	// pointer to a literal.
	char tmpl[] = "/tmp/menu-po-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	const std::string dir = tmpl;
	// The temporary stream is closed at the end of this statement, so the file is complete before
	// the script reads it. The same msgid appears twice, and the "lowres" context marks the short
	// form.
	std::ofstream(dir + "/de_DE.po") << "msgid \"\"\nmsgstr \"\"\n"
	                                    "\"Language: de_DE\\n\"\n\"X-Language-name: Deutsch\\n\"\n"
	                                    "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
	                                    "msgid \"~R~eturn to Launcher\"\nmsgstr \"~Z~um Starter\"\n\n"
	                                    "msgctxt \"lowres\"\nmsgid \"~R~eturn to Launcher\"\nmsgstr \"~S~tarter\"\n";
	ASSERT_EQ(TestSupport::runTool(
	              "python3 " +
	              TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) + "/devtools/create_translations.py") +
	              " -o " + TestSupport::shellQuote(dir + "/translations.dat") + " " +
	              TestSupport::shellQuote(dir + "/de_DE.po")),
	          0);
	GUI::GuiManager::setWindowAvailable(true);
	struct Case {
		int16 w, h;
		const char *label;
	} cases[] = {{320, 200, "Starter"}, {640, 480, "Zum Starter"}};
	// Each size needs a rig of its own. The expected labels have no tildes: "~S~tarter" is read
	// back as "Starter".
	for (const Case &c : cases) {
		SCOPED_TRACE(c.w);
		TestSupport::GuiRig rig(c.w, c.h);
		// The path is set before the translation manager is destroyed, so that the manager created
		// at the next use finds translations.dat there.
		ConfMan.set("themepath", dir.c_str(), Common::ConfigManager::kTransientDomain);
		Common::MainTranslationManager::destroy();
		TransMan.setLanguage("de_DE");
		{
			// The inner block ends the menu and the engine before the language is switched back
			// and the manager is destroyed.
			FeatureEngine engine(&rig.system(), {kLauncher});
			MainMenuDialogUnderTest menu(&engine);
			menu.reflowLayout();
			EXPECT_EQ(menu.returnToLauncherButton()->getLabel().encode(), Common::String(c.label));
		}
		// The manager is shared by the whole process, so German and the temporary path must not
		// outlast the round.
		TransMan.setLanguage("en");
		Common::MainTranslationManager::destroy();
		ConfMan.removeKey("themepath", Common::ConfigManager::kTransientDomain);
	}
	GUI::GuiManager::setWindowAvailable(false);
	TestSupport::runTool("rm -rf " + TestSupport::shellQuote(dir));
}

} // namespace
