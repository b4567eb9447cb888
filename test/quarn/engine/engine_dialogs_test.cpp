// The engine's small services: its dialogs and message boxes, whether the game's own interface
// is used, pausing and resuming (with the HE timers), the renderers a game gets, and the start
// of the game that Day of the Tentacle holds.
#include "common/config-manager.h"
#include "engines/quarn/dialogs/dialogs.h"
#include "engines/quarn/dialogs/options_widgets.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "gui/message.h"
#include "gui/widget.h"
#include "harness.h"
#include "resource_game.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;

// What the message boxes showed, and the answers they get, in order (0 once they run out).
struct Boxes {
	std::vector<std::string> texts;
	// One list of labels for each box, at the same index as its text.
	std::vector<std::vector<std::string>> buttons;
	// Whether the engine was paused while the box was open, which cannot be seen once the call has
	// returned.
	std::vector<bool> enginePaused;
	std::vector<int> answers;
};
// The responder is a plain function with no object of its own, so it reaches the running test's
// record through this pointer. It is null outside a test of the fixture.
Boxes *g_boxes = nullptr;

// Stands in for the user: text, labels and pause state are noted in step, then the first waiting
// answer is taken off the list. An answer is the index of a button, so 0 is the first one.
int answerBox(const GUI::MessageDialog &dialog) {
	g_boxes->texts.push_back(dialog.message().encode().c_str());
	std::vector<std::string> buttons;
	for (const Common::U32String &b : dialog.buttons())
		buttons.push_back(b.encode().c_str());
	g_boxes->buttons.push_back(buttons);
	// g_engine is tested first, so a box shown with no engine counts as not paused.
	g_boxes->enginePaused.push_back(g_engine && g_engine->isPaused());
	if (g_boxes->answers.empty())
		return 0;
	const int answer = g_boxes->answers.front();
	g_boxes->answers.erase(g_boxes->answers.begin());
	return answer;
}

// Routes message boxes into _boxes for the length of a test. Tests queue answers before the call
// that opens a box and read the record afterwards.
class QuarnEngineDialogs : public testing::Test {
protected:
	void SetUp() override {
		g_boxes = &_boxes;
		GUI::MessageDialog::setResponder(answerBox);
	}
	void TearDown() override {
		// The responder goes first, since answerBox() would use the pointer cleared next.
		GUI::MessageDialog::setResponder(nullptr);
		g_boxes = nullptr;
	}

	Boxes _boxes;
	Harness _h;
};

// Without a window the engine's dialogs are not shown: each answers as if left alone.
TEST_F(QuarnEngineDialogs, WithoutAWindowThePauseAndInformationDialogsAnswerAtOnce) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	vm.pauseGame();
	// Kept to compare with the pointer after the second call: the dialog is made once and used
	// again.
	Quarn::PauseDialog *pause = vm._pauseDialog;
	ASSERT_NE(pause, nullptr);
	vm.pauseGame();
	EXPECT_EQ(vm._pauseDialog, pause);
	EXPECT_EQ(vm._lastMessageDialogText.encode(), "Game paused, press SPACE to continue.  ");
	EXPECT_FALSE(vm.isPaused());

	EXPECT_EQ(vm.showInfoDialog(Common::U32String("first")), 0);
	Quarn::InfoDialog *info = vm._infoDialog;
	EXPECT_EQ(vm.showInfoDialog(Common::U32String("second")), 0);
	EXPECT_EQ(vm._infoDialog, info);
	// The same dialog object carries the new text, so a caller must not expect the earlier message
	// to remain in it.
	EXPECT_EQ(info->message(), Common::U32String("second"));
	EXPECT_TRUE(_boxes.texts.empty()) << "no message box stands in";
}

TEST_F(QuarnEngineDialogs, WithoutAWindowTheQuestionsAnswerNo) {
	// This test runs init(), so it needs a written game and not a bare record. Its scripts stop at
	// once, and its 800 variables leave room for number 777 used below.
	QuarnTest::WrittenGame game("game id=minimal5 version=5 features=xor pattern=minimal5.%03d\n"
	                            "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	                            "room 1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	                            "script 1 room=1 asm{ stopObjectCode }\n");
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnEngine &vm = _h.createEngine(game.record());
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	// A marker: a restart would clear it, so finding 5 later shows that the question was answered
	// with no.
	vm._quarnVars[777] = 5;
	vm.confirmExitDialog();
	EXPECT_FALSE(Engine::shouldQuit());
	EXPECT_EQ(vm._lastMessageDialogText.encode(), "Are you sure you want to quit? (y/n)") << "the yes key is not shown";
	vm.confirmRestartDialog();
	EXPECT_EQ(vm._quarnVars[777], 5) << "no restart cleared the variables";
	EXPECT_EQ(vm._lastMessageDialogText.encode(), "Are you sure you want to restart? (y/n)");

	EXPECT_TRUE(Quarn::InfoDialog(&vm, 0).message().empty());
	// Past the tables is a number no caller may pass.
	EXPECT_DEATH(Quarn::InfoDialog(&vm, 47), "getStaticResString: string 47 has no built-in text");
}

TEST_F(QuarnEngineDialogs, MessageBoxesFromAFormat) {
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	// No answer is queued, so the responder gives 0.
	EXPECT_EQ(vm.displayMessage("%s in room %d", "Ten", 3), 0);
	EXPECT_EQ(_boxes.texts.back(), "Ten in room 3");
	EXPECT_TRUE(_boxes.enginePaused.back());

	// A text longer than the limit is cut without an error: of 2000 characters the first 1023
	// arrive.
	const std::string longText(2000, 'x');
	vm.displayMessage("%s", longText.c_str());
	EXPECT_EQ(_boxes.texts.back(), std::string(1023, 'x'));

	// Used up in order by the four questions below. 0 is the first button, "Yes" or "OK", and
	// gives true; 1 is the second and gives false.
	_boxes.answers = {0, 1, 0, 1};
	EXPECT_TRUE(vm.displayMessageYesNo("Really?"));
	EXPECT_EQ(_boxes.buttons.back(), (std::vector<std::string>{"Yes", "No"}));
	EXPECT_FALSE(vm.displayMessageYesNo("Really?"));
	EXPECT_TRUE(vm.displayMessageOKQuit("Go on?"));
	EXPECT_EQ(_boxes.buttons.back(), (std::vector<std::string>{"OK", "Quit"}));
	EXPECT_FALSE(vm.displayMessageOKQuit("Go on?"));
}

// A key pressed on the shown box; the box's answer is then its own.
Common::KeyState g_pressOnBox;
// Feeds one key to the real key handling of the box. The result is set to 0 beforehand, so any
// other value afterwards comes from that key. The cast is needed because a responder gets the box
// as const.
int pressOnBox(const GUI::MessageDialog &dialog) {
	GUI::MessageDialog &box = const_cast<GUI::MessageDialog &>(dialog);
	box.setResult(0);
	box.handleKeyDown(g_pressOnBox);
	return box.getResult();
}

// The message boxes (the warning after a load with other sound settings among them) end the
// program on the quit keys as the engine's other dialogs do, and a question left so is no yes.
TEST_F(QuarnEngineDialogs, MessageBoxesEndTheProgramOnTheQuitKeys) {
	// Replaces the responder from SetUp(), so nothing is recorded in _boxes here; TearDown()
	// removes this one in the same way.
	GUI::MessageDialog::setResponder(pressOnBox);
	QuarnEngine &vm = _h.createEngine(Harness::record(5));
	vm._useOriginalGUI = false; // Alt+X quits too
	const auto key = [](Common::KeyCode code, byte flags) {
		Common::KeyState k(code, (uint16)code, flags);
		return k;
	};
	const struct {
		const char *name;
		Common::KeyState key;
		bool quits;
	} keys[] = {{"Alt+Q", key(Common::KEYCODE_q, Common::KBD_ALT), true},
	            {"Alt+X", key(Common::KEYCODE_x, Common::KBD_ALT), true},
	            {"q", key(Common::KEYCODE_q, 0), false}};
	// Brings the four kinds of box to one form: 0 means the first button was chosen. The two
	// questions return a bool, so their true is turned into 0.
	const std::vector<std::pair<const char *, std::function<int()>>> boxes = {
	    {"message", [&] { return vm.displayMessage("Warning: incompatible sound settings"); }},
	    {"yes/no", [&] { return vm.displayMessageYesNo("Really?") ? 0 : 1; }},
	    {"OK/quit", [&] { return vm.displayMessageOKQuit("Go on?") ? 0 : 1; }},
	    {"game message", [&] { return vm.showMessageDialog(Common::U32String("Hello")); }}};
	for (const auto &k : keys) {
		for (const auto &box : boxes) {
			SCOPED_TRACE(std::string(k.name) + " on the " + box.first + " box");
			// Otherwise a quit event left by the round before could be taken for this one.
			_h.events().clear();
			g_pressOnBox = k.key;
			const int answer = box.second();
			Common::Event e;
			// With an empty queue pollEvent() gives false and the type is not looked at, so no
			// event counts as no quit.
			const bool quit = _h.events().pollEvent(e) && e.type == Common::EVENT_QUIT;
			EXPECT_EQ(quit, k.quits);
			if (k.quits)
				EXPECT_NE(answer, 0) << "no button was chosen";
		}
	}
}

// The setting decides in general, but the Monkey Island 2 demo, the PC-Engine and HE 70 refuse it
// even when it is on. HE 60 still follows it, so being an HE game is not enough to be refused.
TEST(QuarnOriginalGui, WhichGamesUseTheirOwnInterface) {
	const struct {
		const char *name;
		int version, heversion;
		Common::Platform platform;
		byte id;
		uint32 features;
		bool setting;
		bool used;
	} rows[] = {
	    {"the setting on", 5, 0, Common::kPlatformDOS, 255, 0, true, true},
	    {"the setting off", 5, 0, Common::kPlatformDOS, 255, 0, false, false},
	    {"Monkey Island 2 demo", 5, 0, Common::kPlatformDOS, Quarn::GID_MONKEY2, Quarn::GF_DEMO, true, false},
	    {"Monkey Island 2", 5, 0, Common::kPlatformDOS, Quarn::GID_MONKEY2, 0, true, true},
	    {"PC-Engine", 3, 0, Common::kPlatformPCEngine, Quarn::GID_LOOM, 0, true, false},
	    {"HE 70", 6, 70, Common::kPlatformWindows, 255, 0, true, false},
	    {"HE 60", 6, 60, Common::kPlatformWindows, 255, 0, true, true},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		// record() takes the features before the id, the other way round from the table.
		QuarnEngine &vm = h.createEngine(Harness::record(r.version, r.heversion, r.platform, r.features, r.id));
		vm._useOriginalGUI = r.setting;
		EXPECT_EQ(vm.isUsingOriginalGUI(), r.used);
	}
	// The remake: only when its data hold string 21, whatever the setting.
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformDOS, 0, Quarn::GID_DEMAKE));
	vm._useOriginalGUI = true;
	EXPECT_FALSE(vm.isUsingOriginalGUI());
	// Makes room for 30 strings, so slot 21 exists but holds nothing. That must still count as
	// missing; only the resource created below changes the answer.
	vm._res->allocResTypeData(Quarn::rtString, 0, 30, Quarn::kResModeDynamic);
	EXPECT_FALSE(vm.isUsingOriginalGUI());
	vm._res->createResource(Quarn::rtString, 21, 4);
	EXPECT_TRUE(vm.isUsingOriginalGUI());
	// Turned off to show that the string alone decides for this game.
	vm._useOriginalGUI = false;
	EXPECT_TRUE(vm.isUsingOriginalGUI());
}

// Just enough for init() to succeed: one room and one script, all of whose code stops at once.
const char *const kMinimalGame = "game id=minimal5 version=5 features=xor pattern=minimal5.%03d\n"
                                 "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
                                 "room 1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
                                 "script 1 room=1 asm{ stopObjectCode }\n";

// Start-up reads "original_gui" wherever a setting may come from: the command line, the target
// and the application's own section, in that order, and takes its registered default (on) when
// none sets it.
TEST(QuarnOriginalGui, StartUpReadsTheSettingFromEveryDomain) {
	// Written once and used by all rows, which differ in their settings alone.
	QuarnTest::WrittenGame game(kMinimalGame);
	ASSERT_TRUE(game.ok()) << game.error();
	const char *const commandLine = Common::ConfigManager::kTransientDomain;
	const char *const application = Common::ConfigManager::kApplicationDomain;
	const char *const target = Harness::kTarget;
	const struct {
		const char *name;
		// Applied in this order, but the domain and not the order decides which value wins: the
		// target's "false" loses to the command line's "true" though both are set.
		std::vector<std::pair<const char *, const char *>> settings; // domain, value
		bool used;
	} rows[] = {
	    {"set nowhere", {}, true},
	    {"the target off", {{target, "false"}}, false},
	    {"the target", {{target, "true"}}, true},
	    {"the command line", {{commandLine, "true"}}, true},
	    {"the application", {{application, "true"}}, true},
	    {"the command line over the target", {{target, "false"}, {commandLine, "true"}}, true},
	    {"the target over the application", {{application, "true"}, {target, "false"}}, false},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		// A new harness per row, as the rows set different domains and must not build on each
		// other.
		Harness h;
		for (const auto &s : r.settings)
			ConfMan.set("original_gui", s.second, s.first);
		QuarnEngine &vm = h.createEngine(game.record());
		// The setting is read during init(), so _useOriginalGUI is looked at only after it.
		ASSERT_EQ(vm.init().getCode(), Common::kNoError);
		EXPECT_EQ(vm._useOriginalGUI, r.used);
	}
}

// The example game's target, as --add writes it (no "original_gui") and as Add Game writes it
// (its options' boxes saved as they were shown): the box in its options shows the same, and it
// is what the game does.
TEST(QuarnOriginalGui, TheOptionsBoxShowsWhatTheGameDoesWhicheverWayItWasAdded) {
	QuarnTest::WrittenGame game(kMinimalGame);
	ASSERT_TRUE(game.ok()) << game.error();
	// Builds the options tab for the target with no parent, loads it and reads the checkbox found
	// by its name. A box that is not found gives false, which fails the test below, because the
	// game's own interface is on by default.
	const auto boxShown = [] {
		Quarn::MI1CdGameOptionsWidget tab(nullptr, "tab", Harness::kTarget);
		tab.load();
		const GUI::Widget *box =
		    GUI::Widget::findWidgetInChain(tab.getFirstWidget(), "MI1CdGameOptionsDialog.EnableOriginalGUI");
		return box && static_cast<const GUI::CheckboxWidget *>(box)->getState();
	};
	// Index 0 is the target as --add leaves it, index 1 the one saved by Add Game.
	bool shown[2] = {}, used[2] = {};
	for (int addGame = 0; addGame < 2; ++addGame) {
		SCOPED_TRACE(addGame ? "Add Game" : "--add");
		Harness h;
		// Loading and saving untouched writes the state shown, the default, into the target. From
		// then on the target holds a value of its own, and the default no longer matters for it.
		if (addGame) {
			Quarn::MI1CdGameOptionsWidget tab(nullptr, "tab", Harness::kTarget);
			tab.load();
			ASSERT_TRUE(tab.save());
			EXPECT_TRUE(ConfMan.hasKey("original_gui", Harness::kTarget));
		}
		// Read before the engine exists, so the engine's start cannot influence what the box
		// shows.
		shown[addGame] = boxShown();
		QuarnEngine &vm = h.createEngine(game.record());
		ASSERT_EQ(vm.init().getCode(), Common::kNoError);
		used[addGame] = vm._useOriginalGUI;
		EXPECT_EQ(shown[addGame], used[addGame]) << "the box shows what the game does";
	}
	EXPECT_EQ(shown[0], shown[1]);
	EXPECT_TRUE(used[0]) << "the games' own interface by default";
}

// A timer holds the time it was started, and the resume adds the length of the pause. From 2000 to
// 7000 that is 5000 ms, so 1000 becomes 6000 and 1500 becomes 6500. At 7000 timer 1 then reads
// 7000 - 6000 = 1000, the same as when the pause began.
TEST(QuarnPause, ResumingMovesTheRunningHETimersPastThePause) {
	Harness h;
	auto &vm = static_cast<Quarn::QuarnEngine_v60he &>(h.createEngine(Harness::record(6, 60)));
	h.system().setMillis(1000);
	vm.setHETimer(1);
	h.system().setMillis(1500);
	vm.setHETimer(2);
	// Zero marks a stopped timer and must stay zero, as adding the pause would make it look
	// started.
	vm._heTimers[3] = 0; // not running
	h.system().setMillis(2000);
	{
		PauseToken outer = vm.pauseEngine();
		h.system().setMillis(4000);
		{
			// A pause within the pause. Its end must not move the timers: its 2000 ms lie inside
			// the outer 5000 and would be counted twice.
			PauseToken inner = vm.pauseEngine();
			h.system().setMillis(6000);
		}
		h.system().setMillis(7000);
	}
	EXPECT_EQ(vm._heTimers[1], 6000u);
	EXPECT_EQ(vm._heTimers[2], 6500u);
	EXPECT_EQ(vm._heTimers[3], 0u);
	EXPECT_EQ(vm.getHETimer(1), 1000) << "the 5 seconds paused do not count";
	EXPECT_FALSE(vm._heTimersPaused);
}

// A shake that ran before a pause of ten seconds takes one step after it, not the 75 it missed.
TEST(QuarnPause, ResumingRestartsTheShakeTimer) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	// Fixed by hand so that the length of a step is known: 133 ms, about eight periods at 60 Hz.
	vm._shakeTimerFrequency = 60.0;
	h.system().setMillis(1000);
	vm.setShake(true);
	// The first step, at 1000, starts the schedule that the pause would leave far behind.
	vm.updateScreenShake();
	h.system().setMillis(1100);
	{
		PauseToken pause = vm.pauseEngine();
		// The resume comes at 11100. Counting from there, the next step falls at 11100 + 133 =
		// 11233.
		h.system().setMillis(11100);
	}
	const size_t before = h.system().shakes.size();
	vm.updateScreenShake();
	EXPECT_EQ(h.system().shakes.size(), before + 1);
	EXPECT_EQ(vm._shakeNextTick, 11233u) << "the next step 133 ms after the resume";
}

// The engine resumes only sounds it paused itself. If they were paused before, it takes no part,
// and they are still paused after the resume.
TEST(QuarnPause, TheSoundsPauseWithTheEngineUnlessTheyWereAlreadyOrATemporarySaveKeepsThem) {
	const struct {
		const char *name;
		bool pausedBefore, withEngine;
		int pauses, resumes;
		bool pausedAfter;
	} rows[] = {
	    {"playing", false, true, 1, 1, false},
	    {"already paused", true, true, 0, 0, true},
	    {"a temporary save", false, false, 0, 0, false},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformFMTowns));
		// Paused by someone else before the engine pauses.
		if (r.pausedBefore)
			vm._sound->pauseSounds(true);
		vm._pauseSoundsWithEngine = r.withEngine;
		// Any value but 0 would do, so that the reset on resuming can be seen.
		vm._scrollRefreshCount = 5;
		const int updates = h.system().updateCount;
		{
			PauseToken pause = vm.pauseEngine();
			EXPECT_EQ(vm._soundsPausedByEngine, r.pauses == 1);
			// Paused inside the scope if they were so before or if the engine has just done it;
			// with a temporary save neither holds and they play on.
			EXPECT_EQ(vm._sound->isPaused(), r.pausedBefore || r.pauses == 1);
		}
		EXPECT_EQ(vm._sound->isPaused(), r.pausedAfter);
		EXPECT_EQ(vm._scrollRefreshCount, 0);
		EXPECT_EQ(h.system().updateCount, updates + 1) << "the screen is brought up to date";
	}
}

// Each row is checked twice: first the choice, as a name and an offset, then the class of the
// object really made. The offset is -3 for the Japanese GID_ATLANTIS, except on FM Towns, where it
// stays 0.
TEST(QuarnRenderers, TheCharsetRendererOfEachGame) {
	const struct {
		int version;
		Common::Platform platform;
		byte id;
		Common::Language language;
		bool macFont;
		const char *renderer;
		int offset;
	} rows[] = {
	    {0, Common::kPlatformNES, 8, Common::kLangEnglish, false, "CharsetRendererNES", 0},
	    {1, Common::kPlatformNES, 8, Common::kLangEnglish, false, "CharsetRendererNES", 0},
	    {2, Common::kPlatformDOS, 16, Common::kLangGerman, false, "CharsetRendererV2", 0},
	    {0, Common::kPlatformC64, 8, Common::kLangEnglish, false, "CharsetRendererV2", 0},
	    {3, Common::kPlatformPCEngine, 7, Common::kLangEnglish, false, "CharsetRendererPCE", 0},
	    {3, Common::kPlatformFMTowns, 16, Common::kLangEnglish, false, "CharsetRendererTownsV3", 0},
	    {3, Common::kPlatformMacintosh, 5, Common::kLangEnglish, true, "CharsetRendererMac", 0},
	    {3, Common::kPlatformMacintosh, 5, Common::kLangEnglish, false, "CharsetRendererV3", 0},
	    {3, Common::kPlatformDOS, 5, Common::kLangEnglish, false, "CharsetRendererV3", 0},
	    {5, Common::kPlatformFMTowns, 11, Common::kLangEnglish, false, "CharsetRendererTownsClassic", 0},
	    {5, Common::kPlatformDOS, 11, Common::kLangEnglish, false, "CharsetRendererClassic", 0},
	    {5, Common::kPlatformMacintosh, Quarn::GID_ATLANTIS, Common::kLangJapanese, false, "CharsetRendererClassic",
	     -3},
	    {5, Common::kPlatformDOS, Quarn::GID_ATLANTIS, Common::kLangJapanese, false, "CharsetRendererClassic", -3},
	    {5, Common::kPlatformDOS, Quarn::GID_ATLANTIS, Common::kLangEnglish, false, "CharsetRendererClassic", 0},
	    {5, Common::kPlatformFMTowns, Quarn::GID_ATLANTIS, Common::kLangJapanese, false, "CharsetRendererTownsClassic",
	     0},
	    {6, Common::kPlatformWindows, 255, Common::kLangEnglish, false, "CharsetRendererClassic", 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.renderer);
		// Several rows share a renderer, so the version is traced as well to tell them apart.
		SCOPED_TRACE(r.version);
		Harness h;
		Quarn::DetectorResult record = Harness::record(r.version, 0, r.platform, 0, r.id);
		// record() has no parameter for the language, so it is set before the engine is created.
		record.language = r.language;
		QuarnEngine &vm = h.createEngine(record);
		// A value no row expects, so the call has to write the offset even when it is 0.
		int offset = 99;
		EXPECT_STREQ(QuarnEngine::charsetRendererName(vm.charsetRendererKind(r.macFont, offset)), r.renderer);
		EXPECT_EQ(offset, r.offset);
		// The Macintosh fonts come through the interface: without it the charsets draw.
		vm.setupCharsetRenderer(r.macFont ? Common::Path("Indy") : Common::Path());
		ASSERT_NE(vm._charset, nullptr);
		// The class's name as the compiler writes it: its length, the name, the namespace's end.
		const std::string made = typeid(*vm._charset).name(), name = r.macFont ? "CharsetRendererV3" : r.renderer;
		// For CharsetRendererV3 this gives "17CharsetRendererV3E". The length in front keeps a
		// longer class name with the same ending from matching.
		const std::string want = std::to_string(name.size()) + name + "E";
		// The smaller size is taken so that substr() does not start before the beginning when the
		// real name is shorter than the wanted one.
		EXPECT_EQ(made.substr(made.size() - std::min(made.size(), want.size())), want) << made;
	}
}

// HE games use the Akos classes, while plain version 6 stays with the classic ones. The PC-Engine
// has a renderer of its own but shares the classic loader, so the two must be chosen separately.
TEST(QuarnRenderers, TheCostumeRendererAndLoaderOfEachGame) {
	const struct {
		int version, heversion;
		Common::Platform platform;
		const char *renderer, *loader;
	} rows[] = {
	    {6, 61, Common::kPlatformWindows, "AkosRenderer", "AkosCostumeLoader"},
	    {6, 60, Common::kPlatformWindows, "AkosRenderer", "AkosCostumeLoader"},
	    {0, 0, Common::kPlatformC64, "V0CostumeRenderer", "V0CostumeLoader"},
	    {1, 0, Common::kPlatformNES, "NESCostumeRenderer", "NESCostumeLoader"},
	    {3, 0, Common::kPlatformPCEngine, "PCEngineCostumeRenderer", "ClassicCostumeLoader"},
	    {5, 0, Common::kPlatformDOS, "ClassicCostumeRenderer", "ClassicCostumeLoader"},
	    {6, 0, Common::kPlatformDOS, "ClassicCostumeRenderer", "ClassicCostumeLoader"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.renderer);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(r.version, r.heversion, r.platform));
		const char *renderer = nullptr, *loader = nullptr;
		QuarnEngine::costumeClassNames(vm.costumeKind(), renderer, loader);
		EXPECT_STREQ(renderer, r.renderer);
		EXPECT_STREQ(loader, r.loader);
		// The names were checked on the choice alone; this makes the objects, of which only the
		// existence is tested.
		vm.setupCostumeRenderer();
		EXPECT_NE(vm._costumeRenderer, nullptr);
		EXPECT_NE(vm._costumeLoader, nullptr);
	}
}

// Adds the target list and the queue of games to run next. Both are global, so tentacle() and
// TearDown() empty the queue, and a test reads only what its own start put there.
class QuarnEmbeddedGame : public QuarnEngineDialogs {
protected:
	// May be called more than once in a test; a call creates a new engine with an empty queue, so
	// flags from an earlier start do not carry over.
	Quarn::QuarnEngine_v6 &tentacle(uint32 features = 0) {
		ConfMan.set("path", "/games/tentacle", Harness::kTarget);
		ChainedGamesMan.clear();
		return static_cast<Quarn::QuarnEngine_v6 &>(
		    _h.createEngine(Harness::record(6, 0, Common::kPlatformDOS, features, Quarn::GID_TENTACLE)));
	}
	void addTarget(const char *name, const char *path) {
		ConfMan.addGameDomain(name);
		ConfMan.set("path", path, name);
	}
	// The games queued to run after this one, as "target:slot".
	std::vector<std::string> queued() {
		// Reading empties the queue, so a second call returns nothing. Tests that need several
		// entries compare the whole list at once.
		std::vector<std::string> out;
		Common::String target;
		int slot;
		while (ChainedGamesMan.pop(target, slot))
			out.push_back(std::string(target.c_str()) + ":" + std::to_string(slot));
		return out;
	}
	void TearDown() override {
		// Cleared before the base class takes the responder away.
		ChainedGamesMan.clear();
		QuarnEngineDialogs::TearDown();
	}
};

// Of the three targets only "mm-inside" fits: its path is the game's folder plus "maniac",
// whatever the case of the letters. "elsewhere" has the right last folder under the wrong parent,
// and "deeper" lies one level too low.
TEST_F(QuarnEmbeddedGame, TheGameInTheManiacFolderRunsAndThisOneComesBack) {
	addTarget("elsewhere", "/games/maniac");
	addTarget("mm-inside", "/games/tentacle/MANIAC");
	addTarget("deeper", "/games/tentacle/maniac/extra");
	Quarn::QuarnEngine_v6 &vm = tentacle();
	ASSERT_TRUE(vm.startEmbeddedGame());
	// The order matters: the embedded game runs first, then this target comes back with slot 100,
	// the slot the temporary save below is asked to use.
	EXPECT_EQ(queued(), (std::vector<std::string>{"mm-inside:-1", std::string(Harness::kTarget) + ":100"}));
	EXPECT_EQ(vm._saveLoadFlag, 1);
	EXPECT_EQ(vm._saveLoadSlot, 100);
	EXPECT_TRUE(vm._saveTemporaryState);
	Common::Event event;
	bool ended = false;
	// All waiting events are read, as the wanted one need not be first; once seen, it stays noted.
	while (_h.events().pollEvent(event))
		ended = ended || event.type == Common::EVENT_RETURN_TO_LAUNCHER;
	EXPECT_TRUE(ended) << "the run ends so that the queued game starts";
	EXPECT_TRUE(_boxes.texts.empty());
}

TEST_F(QuarnEmbeddedGame, ANamedTargetAndTheRemasteredRelease) {
	addTarget("mm-inside", "/games/tentacle/maniac");
	// "mm-inside" would match by its folder, so the queue shows that the name given here comes
	// first.
	ConfMan.set("easter_egg", "chosen", Harness::kTarget);
	ASSERT_TRUE(tentacle().startEmbeddedGame());
	EXPECT_EQ(queued().front(), "chosen:-1") << "whatever folders exist";

	// With the name gone the search by folder applies again.
	ConfMan.removeKey("easter_egg", Harness::kTarget);
	addTarget("maniac-remastered", "/games/tentacle");
	// Removed so that the target sharing the game's own folder is the only one left to find.
	ConfMan.removeGameDomain("mm-inside");
	ASSERT_TRUE(tentacle(Quarn::GF_PAK_CONTAINER).startEmbeddedGame());
	EXPECT_EQ(queued().front(), "maniac-remastered:-1");
	EXPECT_FALSE(tentacle().startEmbeddedGame()) << "only the remastered release shares its folder";
}

// A failed start must leave no trace: nothing queued and no save asked for, so the game goes on
// after the message.
TEST_F(QuarnEmbeddedGame, WithoutTheGameTheUserIsTold) {
	Quarn::QuarnEngine_v6 &vm = tentacle();
	EXPECT_FALSE(vm.startEmbeddedGame());
	EXPECT_TRUE(queued().empty());
	EXPECT_EQ(vm._saveLoadFlag, 0);
	// An assertion, because the next check reads the first text and needs it to exist.
	ASSERT_EQ(_boxes.texts.size(), 1u);
	EXPECT_EQ(
	    _boxes.texts[0],
	    "Usually, Maniac Mansion would start now. But for that to work, the game files for Maniac Mansion have to "
	    "be in the 'Maniac' directory inside the Tentacle game directory, and the game has to be added to "
	    "Vantrel.");
}

} // namespace
