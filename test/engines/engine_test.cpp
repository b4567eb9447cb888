// The engine base class: pause tokens and levels, play time across pauses, quitting, sound
// settings, enhancements, the meta-engine defaults and chained games.
#include "backends/fs/temp_tree.h"
#include "base/commandLine.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "engines/engine-dialogs.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "gui/debugger.h"
#include "gui/gui-manager.h"
#include "gui/main-menu.h"
#include "gui/message.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;

// Runs small engines whose overrides record the calls they get, on a system whose clock, events
// and screen id the tests control. A PauseToken holds one pause level until it is cleared or
// destroyed, so the inner scopes in the tests decide when a level is given back. Settings are
// written before an engine is constructed, because construction is what applies them. The
// configuration, the running engine and the dialog responders are global, so tests reset what they
// touch and let engines die in order.
class CountingEngine : public Engine {
public:
	explicit CountingEngine(OSystem *syst) : Engine(syst) {}
	Common::Error run() override { return Common::kNoError; }
	void pauseEngineIntern(bool pause) override { calls.push_back(pause); }
	std::vector<bool> calls;
};

class EngineTest : public testing::Test {
protected:
	StartupTest::StartupSystem _system;
	StartupTest::SystemScope _scope{&_system};

	// Destroyed on both sides of a test, so that no game domain or key passes from one test to the
	// next.
	void SetUp() override { Common::ConfigManager::destroy(); }
	void TearDown() override { Common::ConfigManager::destroy(); }
};

TEST_F(EngineTest, OnlyTheOutermostPauseAndLastResumeAct) {
	CountingEngine engine(&_system);
	{
		PauseToken a = engine.pauseEngine();
		PauseToken b = engine.pauseEngine();
		EXPECT_TRUE(engine.isPaused());
		// The level falls from 2 to 1, so the engine stays paused. The single recorded call shows
		// that the second pause never reached the hook.
		b.clear();
		EXPECT_TRUE(engine.isPaused());
		EXPECT_THAT(engine.calls, ElementsAre(true));
	}
	// Token a was destroyed at the closing brace, which gave back the last level and called the
	// hook with false.
	EXPECT_FALSE(engine.isPaused());
	EXPECT_THAT(engine.calls, ElementsAre(true, false));
}

TEST_F(EngineTest, CopiedTokensRaiseTheLevelAndMovedOnesTransferIt) {
	CountingEngine engine(&_system);
	{
		PauseToken a = engine.pauseEngine();
		// The copy takes a level of its own, raising the count from 1 to 2. Clearing a brings it
		// to 1, and the copy's destructor ends the pause.
		PauseToken copy(a);
		a.clear();
		EXPECT_TRUE(engine.isPaused()) << "the copy still holds a level";
	}
	EXPECT_FALSE(engine.isPaused());
	EXPECT_THAT(engine.calls, ElementsAre(true, false));

	PauseToken moved;
	{
		PauseToken source = engine.pauseEngine();
		// Moving into an empty token hands over the one level without changing the count. The
		// source becomes inactive, so its destructor at the brace has nothing to give back.
		moved = std::move(source);
		EXPECT_FALSE(source.isActive());
	}
	EXPECT_TRUE(engine.isPaused()) << "the source left nothing to resume";
	moved.clear();
	EXPECT_FALSE(engine.isPaused());
}

TEST_F(EngineTest, BusyAndEmptyTokensAreFatal) {
	CountingEngine engine(&_system);
	// Assigning over a token that holds a level would lose track of that level, so it ends the
	// program. The death tests run in a child process, which leaves this engine as it was.
	EXPECT_DEATH(
	    {
		    PauseToken a = engine.pauseEngine();
		    PauseToken b = engine.pauseEngine();
		    a = b;
	    },
	    "Tried to assign to an already busy PauseToken");
	// Only an explicit clear of an empty token is fatal. Destroying one is allowed, as the
	// moved-from token in the test above shows.
	EXPECT_DEATH(
	    {
		    PauseToken empty;
		    empty.clear();
	    },
	    "Tried to clear an already cleared PauseToken");
}

TEST_F(EngineTest, PlayTimeStandsStillWhilePaused) {
	// Play time counts from the engine's construction, here at 1000 ms, so the clock at 1500 gives
	// 500.
	_system.setMillis(1000);
	CountingEngine engine(&_system);
	_system.advanceMillis(500);
	EXPECT_EQ(engine.getTotalPlayTime(), 500u);
	{
		PauseToken pause = engine.pauseEngine();
		_system.advanceMillis(3000);
		EXPECT_EQ(engine.getTotalPlayTime(), 500u);
		// Asked twice, to show that reading the time during a pause does not change it.
		EXPECT_EQ(engine.getTotalPlayTime(), 500u);
		// A time set during a pause becomes the new frozen value. The next 100 ms are not counted,
		// and the 250 ms after the resume give 60250.
		engine.setTotalPlayTime(60000);
		_system.advanceMillis(100);
		EXPECT_EQ(engine.getTotalPlayTime(), 60000u);
	}
	_system.advanceMillis(250);
	EXPECT_EQ(engine.getTotalPlayTime(), 60250u);
}

TEST_F(EngineTest, AScreenChangeDuringAPauseIsReportedOnce) {
	CountingEngine engine(&_system);
	{ PauseToken pause = engine.pauseEngine(); }
	// The screen id was the same at pause and resume, so no event is pushed. Below it changes in
	// between, and the resume pushes exactly one.
	EXPECT_TRUE(_system.eventManager().pushed.empty());
	{
		PauseToken pause = engine.pauseEngine();
		_system.screenChangeId = 7;
	}
	EXPECT_THAT(_system.eventManager().pushed, ElementsAre((int)Common::EVENT_SCREEN_CHANGED));
}

TEST_F(EngineTest, QuitStaysRequestedAfterTheEventStateIsReset) {
	CountingEngine engine(&_system);
	// Checked first, so that the later true can only come from this test's own quitGame.
	EXPECT_FALSE(Engine::shouldQuit());
	Engine::quitGame();
	EXPECT_THAT(_system.eventManager().pushed, ElementsAre((int)Common::EVENT_QUIT));
	_system.eventManager().resetQuit();
	EXPECT_TRUE(Engine::shouldQuit());
}

TEST_F(EngineTest, EnhancementsComeFromTheOldSwitchOrTheMask) {
	ConfMan.addGameDomain("old");
	ConfMan.set("enable_enhancements", "true", "old");
	ConfMan.setActiveDomain("old");
	{
		CountingEngine engine(&_system);
		// With only the old switch set, construction writes a mask of 511 to the domain. That is
		// the lowest nine bits, 1 to 256, so a query for 256 succeeds.
		EXPECT_TRUE(engine.enhancementEnabled(256));
		EXPECT_EQ(ConfMan.get("enhancements", "old"), "511");
	}
	ConfMan.addGameDomain("off");
	ConfMan.set("enable_enhancements", "true", "off");
	ConfMan.set("enhancements", "0", "off");
	ConfMan.setActiveDomain("off");
	{
		CountingEngine engine(&_system);
		// An explicit mask wins over the old switch even when it is 0. Asking with ~0 covers every
		// bit, so none can be set.
		EXPECT_FALSE(engine.enhancementEnabled(~0));
	}
	ConfMan.addGameDomain("plain");
	ConfMan.setActiveDomain("plain");
	CountingEngine engine(&_system);
	// With neither key present a default mask applies, which contains 4 but not 8.
	EXPECT_TRUE(engine.enhancementEnabled(4));
	EXPECT_FALSE(engine.enhancementEnabled(8));
	EXPECT_EQ(engine.getTargetName(), "plain");
}

TEST_F(EngineTest, MuteSilencesSpeechWhateverItsOwnSwitchSays) {
	_system.mixer = new Audio::MixerImpl(44100);
	Audio::Mixer &mixer = *_system.mixer;
	struct Row {
		const char *mute; // null: no key
		const char *speechMute;
		bool music, speech;
	} rows[] = {{"true", "false", true, true}, {nullptr, "true", false, true}, {"false", "false", false, false}};
	for (const Row &r : rows) {
		Common::ConfigManager::destroy();
		// Destroying the configuration also dropped the registered defaults, so they are
		// registered again before the row's own keys are set.
		Base::registerDefaults();
		if (r.mute)
			ConfMan.set("mute", r.mute);
		ConfMan.set("speech_mute", r.speechMute);
		ConfMan.set("music_volume", "77");
		// The constructor passes the settings to the mixer, so every key has to be set before this
		// line.
		CountingEngine engine(&_system);
		EXPECT_EQ(mixer.isSoundTypeMuted(Audio::Mixer::kMusicSoundType), r.music);
		EXPECT_EQ(mixer.isSoundTypeMuted(Audio::Mixer::kSpeechSoundType), r.speech);
		EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kMusicSoundType), 77);
		// The music volume of 77 must not reach other sound types, so plain sounds stay at 256.
		EXPECT_EQ(mixer.getVolumeForSoundType(Audio::Mixer::kPlainSoundType), 256);
	}
}

TEST_F(EngineTest, FlipMuteStartsFromUnmutedAndIsWrittenAtOnce) {
	TestSupport::TempTree tree;
	const std::string ini = tree.path("vantrel.ini");
	Common::ConfigManager::destroy();
	// Loading tells the manager which file it belongs to, so that flipMute has a place to write
	// to.
	ConfMan.loadConfigFile(Common::Path(ini.c_str()), Common::Path());
	ConfMan.addGameDomain("g");
	ConfMan.setActiveDomain("g");
	CountingEngine engine(&_system);
	// The domain has no mute key yet, which counts as unmuted, so the first flip stores "true".
	// The second stores "false" and keeps the key.
	engine.flipMute();
	EXPECT_EQ(ConfMan.get("mute", "g"), "true");
	// The settings file holds it before the program ends.
	EXPECT_NE(tree.read("vantrel.ini").find("[g]\nmute=true\n"), std::string::npos) << tree.read("vantrel.ini");
	engine.flipMute();
	EXPECT_EQ(ConfMan.get("mute", "g"), "false");
	EXPECT_NE(tree.read("vantrel.ini").find("mute=false"), std::string::npos);
	// Done here because the temporary tree is removed when the test body ends, before TearDown
	// runs.
	Common::ConfigManager::destroy();
}

TEST_F(EngineTest, WithoutAConsoleAFatalErrorEndsWithTheSystemsMessage) {
	// EXPECT_EXIT pins the exit code to 1, where EXPECT_DEATH would accept any code but zero. The
	// message arrives with its number filled in and an exclamation mark added.
	EXPECT_EXIT(
	    {
		    CountingEngine engine(&_system);
		    error("Broken data in room %d", 3);
	    },
	    testing::ExitedWithCode(1), "Broken data in room 3!");
}

// Headless, the global debugger key finds no console to open: the request is not consumed and
// nothing waits for input.
TEST_F(EngineTest, WithoutAWindowTheDebuggerKeyOpensNothing) {
	// The rest of the test holds only without a window, so it stops here if there is one.
	ASSERT_FALSE(GUI::GuiManager::windowAvailable());
	CountingEngine engine(&_system);
	ASSERT_NE(g_runningEngine, nullptr);
	EXPECT_FALSE(g_runningEngine->openDebugger());
	ASSERT_NE(engine.getDebugger(), nullptr);
	EXPECT_FALSE(engine.getDebugger()->isActive());
	EXPECT_FALSE(engine.isPaused());
}

class SaveNames : public MetaEngine {
public:
	explicit SaveNames(bool simple) : _simple(simple) {}
	const char *getName() const override { return "names"; }
	Common::Error createInstance(OSystem *, Engine **, const DetectedGame &, const void *) override {
		return Common::kUnknownError;
	}
	bool hasFeature(MetaEngineFeature f) const override {
		// Only the naming feature is decided here, by the constructor's flag. Other features keep
		// the base class's answer.
		return f == kMetaFeatureSimpleSaveNames ? _simple : MetaEngine::hasFeature(f);
	}
	ExtraGuiOptions getExtraGuiOptions(const Common::String &) const override {
		ExtraGuiOptions options;
		// The fourth value, true, is the option's default, which registerDefaultSettings is
		// expected to pick up.
		options.push_back({"Label", "Tip", "fancy_option", true, 0, 0});
		return options;
	}

private:
	bool _simple;
};

TEST_F(EngineTest, MetaEngineDefaults) {
	SaveNames plain(false), simple(true);
	EXPECT_EQ(plain.getSavegameFile(5, "monkey"), "monkey.s05");
	// The pattern slot gives a name with one # for each digit: two after ".s" in the plain scheme,
	// three in the simple one.
	EXPECT_EQ(plain.getSavegameFile(kSaveFilePatternSlot, "monkey"), "monkey.s##");
	EXPECT_EQ(simple.getSavegameFile(5, "monkey"), "monkey.005");
	EXPECT_EQ(simple.getSavegameFile(kSaveFilePatternSlot, "monkey"), "monkey.###");
	// Without a target the engine's own name, "names", stands in for it.
	EXPECT_EQ(plain.getSavegameFile(1), "names.s01");
	EXPECT_EQ(plain.getMaximumSaveSlot(), 99);

	plain.registerDefaultSettings("any");
	// The key was never set in a domain, so the value comes from the default that was registered.
	EXPECT_TRUE(ConfMan.getBool("fancy_option"));

	ConfMan.addGameDomain("t");
	// A text with both store names gives the GOG value 1, not the Steam value 0. A text with
	// neither gives -1.
	for (const auto &row : {std::make_pair("GOG Steam", 1), std::make_pair("Steam", 0), std::make_pair("CD", -1)}) {
		ConfMan.set("extra", row.first, "t");
		EXPECT_EQ(plain.getAchievementsPlatform("t"), row.second) << row.first;
	}
}

TEST(ChainedGames, PopsInOrderWithTheirSlots) {
	// The list is global, so entries left by other code in the process are dropped first.
	ChainedGamesMan.clear();
	Common::String target;
	int slot = 5;
	EXPECT_FALSE(ChainedGamesMan.pop(target, slot));
	ChainedGamesMan.push("first", 2);
	ChainedGamesMan.push("second");
	EXPECT_TRUE(ChainedGamesMan.pop(target, slot));
	EXPECT_EQ(target, "first");
	EXPECT_EQ(slot, 2);
	EXPECT_TRUE(ChainedGamesMan.pop(target, slot));
	EXPECT_EQ(target, "second");
	// The second game was pushed without a slot, which comes back as -1 and replaces the 2 of the
	// pop before.
	EXPECT_EQ(slot, -1);
	EXPECT_FALSE(ChainedGamesMan.pop(target, slot));
}

} // namespace

namespace {

TEST_F(EngineTest, TheRunningEngineAnswersTheBackendWhileItLives) {
	// Engines of earlier tests are gone by now, so a pointer left behind by one of them would show
	// here.
	EXPECT_EQ(g_runningEngine, nullptr);
	{
		CountingEngine engine(&_system);
		ASSERT_NE(g_runningEngine, nullptr);
		// This way of pausing returns no token, so the caller has to match it with resumeEngine.
		g_runningEngine->pauseEngine();
		EXPECT_TRUE(engine.isPaused());
		EXPECT_TRUE(g_runningEngine->isPaused());
		g_runningEngine->resumeEngine();
		g_runningEngine->resumeEngine(); // one too many does nothing
		EXPECT_FALSE(engine.isPaused());
		EXPECT_FALSE(g_runningEngine->hasFeature(RunningEngine::kSupportsReturnToLauncher));
	}
	EXPECT_EQ(g_runningEngine, nullptr);
}

} // namespace

namespace {

// An engine whose loads and post-menu steps are recorded.
class MenuEngine : public Engine {
public:
	explicit MenuEngine(OSystem *syst) : Engine(syst) {}
	Common::Error run() override { return Common::kNoError; }
	Common::Error loadGameState(int slot) override {
		// Notes whether a pause was still in force, so that a load made before the menu's resume
		// would read "load 3 paused".
		events.push_back("load " + std::to_string(slot) + (isPaused() ? " paused" : ""));
		return loadResult;
	}
	void afterMainMenu() override { events.push_back("after menu"); }
	void pauseEngineIntern(bool pause) override { events.push_back(pause ? "pause" : "resume"); }
	std::vector<std::string> events;
	Common::Error loadResult = Common::kNoError;
};

class KeyboardSystem : public StartupTest::StartupSystem {
public:
	// Features other than the virtual keyboard read as off, and switching them is not recorded.
	bool getFeatureState(Feature f) override { return f == kFeatureVirtualKeyboard && keyboard; }
	void setFeatureState(Feature f, bool on) override {
		if (f == kFeatureVirtualKeyboard) {
			keyboard = on;
			switches.push_back(on);
		}
	}
	bool keyboard = true;
	std::vector<bool> switches;
};

int g_menuSlot = -1;
std::vector<std::string> g_messages;
int chooseSlot(Engine &) {
	return g_menuSlot;
}
int noteMessage(const GUI::MessageDialog &d) {
	g_messages.push_back(d.message().encode().c_str());
	return 0;
}

TEST(EngineMainMenu, TheMenuPausesLoadsTheChosenSaveAndReportsAFailure) {
	Common::ConfigManager::destroy();
	KeyboardSystem system;
	StartupTest::SystemScope scope(&system);
	MainMenuDialog::setResponder(chooseSlot);
	GUI::MessageDialog::setResponder(noteMessage);
	g_messages.clear();
	{
		MenuEngine engine(&system);
		g_menuSlot = -1;
		engine.openMainMenuDialog();
		EXPECT_THAT(engine.events, ElementsAre("pause", "resume", "after menu"));
		EXPECT_THAT(system.switches, ElementsAre(false, true)) << "the keyboard is off while the menu shows";

		engine.events.clear();
		g_menuSlot = 3;
		engine.loadResult = Common::Error(Common::kReadingFailed, "disk");
		engine.openMainMenuDialog();
		// The load comes after the resume, and the step after the menu still runs although the
		// load failed.
		EXPECT_THAT(engine.events, ElementsAre("pause", "resume", "load 3", "after menu"));
		ASSERT_EQ(g_messages.size(), 1u);
		EXPECT_THAT(g_messages[0], testing::StartsWith("Failed to load saved game ("));
	}
	MainMenuDialog::setResponder(nullptr);
	GUI::MessageDialog::setResponder(nullptr);
	GUI::GuiManager::destroy();
	Common::ConfigManager::destroy();
}

} // namespace

// A program that lost the GUI's installer in its link stops at its first dialog; one that
// declared it has none goes on without them.
TEST(EngineDialogsLink, ADialogWithNoneInstalledNorDeclaredIsAnInternalError) {
	// Runs in a child process, so taking the dialogs away does not affect later tests. The
	// brackets in the expected text are escaped because it is a regular expression.
	EXPECT_DEATH(
	    {
		    EngineDialogs::install(nullptr);
		    EngineDialogs::declareNone(false);
		    showEngineMessage(Common::U32String("Hello"));
	    },
	    "Internal error: the engine asked for a dialog and no engine dialogs are installed \\(link the GUI, or declare "
	    "a "
	    "program without them with EngineDialogs::declareNone\\)!");
	// Declared to have no dialogs, the program gets -1 from the call instead of ending, and the
	// child turns that into exit code 0.
	EXPECT_EXIT(
	    {
		    EngineDialogs::install(nullptr);
		    EngineDialogs::declareNone();
		    exit(showEngineMessage(Common::U32String("Hello")) == -1 ? 0 : 1);
	    },
	    testing::ExitedWithCode(0), "");
}
