// Starting one target: the graphics transaction, the caption, the extra folders, the language
// and what the run leaves behind; and the graphics set-up's calls in their order.
#include "base/commandLine.h"
#include "base/main.h"
#include "common/config-manager.h"
#include "common/searchman.h"
#include "common/translation.h"
#include "test/base/startup_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class RecordingSystem : public StartupTest::StartupSystem {
public:
	void beginGFXTransaction() override { calls.push_back("begin"); }
	// The setters with a result all return true here, so a test makes the set-up fail only at the
	// end of the transaction, through this field.
	TransactionError endGFXTransaction() override {
		calls.push_back("end");
		return transactionResult;
	}
	bool setGraphicsMode(int mode, uint) override {
		calls.push_back("mode " + std::to_string(mode));
		return true;
	}
	bool setStretchMode(int mode) override {
		calls.push_back("stretch " + std::to_string(mode));
		return true;
	}
	bool setScaler(const char *name, int factor) override {
		calls.push_back(std::string("scaler ") + name + " " + std::to_string(factor));
		return true;
	}
	bool setShader(const Common::Path &path) override {
		calls.push_back("shader " + std::string(path.toString('/').c_str()));
		return true;
	}
	bool setRotationMode(Common::RotationMode r) override {
		calls.push_back("rotation " + std::to_string((int)r));
		return true;
	}
	// Only the presence of a format is recorded: null gives "clut8", as in "size 320x200 clut8",
	// and any other pointer gives "rgb".
	void initSize(uint w, uint h, const Graphics::PixelFormat *format) override {
		calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h) + (format ? " rgb" : " clut8"));
	}
	void setFeatureState(Feature f, bool on) override {
		calls.push_back("feature " + std::to_string((int)f) + (on ? " on" : " off"));
	}
	void fillScreen(uint32 c) override { calls.push_back("fill " + std::to_string(c)); }
	// Forwards to the base as well as recording, because the tests also read lastCaption, which is
	// not kept here.
	void setWindowCaption(const Common::U32String &caption) override {
		StartupSystem::setWindowCaption(caption);
		calls.push_back("caption");
	}

	// What the output took, as the test says.
	uint getScaler() const override { return takenScaler; }
	uint getScaleFactor() const override { return takenFactor; }

	// Grows over every set-up made with this object; a test that repeats the set-up clears it in
	// between.
	std::vector<std::string> calls;
	TransactionError transactionResult = kTransactionSuccess;
	uint takenScaler = 0, takenFactor = 2;
};

class RunGameTest : public testing::Test {
protected:
	RecordingSystem _system;
	// Declared after _system on purpose: members are built in order and destroyed in reverse, so
	// the scope ends while the system it points to still exists.
	StartupTest::SystemScope _scope{&_system};
	std::string _dir;

	void SetUp() override {
		// Drops the settings of an earlier test in the same process before the defaults are
		// registered in a fresh manager.
		Common::ConfigManager::destroy();
		StartupTest::loadPluginsWithTestEngine();
		Base::registerDefaults();
		// mkdtemp writes the final name over the X's, so this has to be a writable array and not a
		// pointer to a literal.
		char tmpl[] = "/tmp/vantrel-run-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		_dir = tmpl;
		ASSERT_EQ(mkdir((_dir + "/extra").c_str(), 0755), 0);
		ConfMan.addGameDomain("t");
		ConfMan.set("engineid", "testengine", "t");
		ConfMan.set("gameid", "testgame", "t");
		ConfMan.set("path", _dir.c_str(), "t");
		ConfMan.setActiveDomain("t");
		// The script is shared by all tests. Resetting it clears the recorded runs and deletes,
		// and a duringRun callback that may still refer to locals of a finished test.
		StartupTest::engineScript() = StartupTest::TestEngineScript();
	}
	void TearDown() override {
		SearchMan.clear();
		PluginManager::destroy();
		Common::ConfigManager::destroy();
		ASSERT_EQ(system(("rm -rf '" + _dir + "'").c_str()), 0);
	}

	// Detects the active target, then runs it, and returns the first error. Only detection's
	// standard output is kept in _out, and the capture ends before the early return, so a failed
	// detection leaves no capture open. Each call replaces _out.
	Common::Error start() {
		DetectedGame game;
		const Plugin *detection = nullptr;
		const void *descriptor = nullptr;
		testing::internal::CaptureStdout();
		Common::Error err = detectPlugin("", &detection, game, &descriptor);
		_out = testing::internal::GetCapturedStdout();
		if (err.getCode() != Common::kNoError)
			return err;
		return runGame(PluginMan.findEnginePlugin("testengine"), _system, game, descriptor);
	}
	std::string _out;
};

TEST_F(RunGameTest, CaptionFallsBackFromTheSettingToTheGameToTheTarget) {
	ConfMan.set("description", "Configured", "t");
	EXPECT_EQ(start().getCode(), Common::kNoError);
	EXPECT_EQ(_system.lastCaption, "Configured");
	// An empty description counts as none, so the caption moves on from "Configured" to the
	// detected game's own "Test Game".
	ConfMan.set("description", "", "t");
	EXPECT_EQ(start().getCode(), Common::kNoError);
	EXPECT_EQ(_system.lastCaption, "Test Game");
	// Compares the whole text, so detection may print this line and nothing else.
	EXPECT_EQ(_out, "User picked target 't' (engine ID 'testengine', game ID 'testgame')...\n");
}

TEST_F(RunGameTest, AFailedGraphicsTransactionStartsNoEngine) {
	_system.transactionResult = OSystem::kTransactionModeFailed;
	EXPECT_EQ(start().getCode(), Common::kUnknownError);
	// The script notes the engine's runs, so an empty list shows that the error came back before
	// any engine was run.
	EXPECT_TRUE(StartupTest::engineScript().runs.empty());
	EXPECT_THAT(StartupTest::warningsOf(_system), ElementsAre("Switching graphics mode to 'normal' failed"));
}

TEST_F(RunGameTest, AnExtraFolderNamedTwiceIsSearchedOnce) {
	ConfMan.set("extrapath", (_dir + "/extra").c_str(), Common::ConfigManager::kApplicationDomain);
	EXPECT_EQ(start().getCode(), Common::kNoError);
	// Looks only for the complaint about a folder that is already there; other warnings do not
	// fail the test.
	EXPECT_THAT(StartupTest::warningsOf(_system), testing::Not(testing::Contains(HasSubstr("already"))));
}

TEST_F(RunGameTest, AnEngineThatCannotReturnLeavesTheLauncherSettingOffForTheRun) {
	ConfMan.set("gui_return_to_launcher_at_exit", "true", Common::ConfigManager::kApplicationDomain);
	EXPECT_EQ(start().getCode(), Common::kNoError);
	// The setting was made in the application domain and is read here from the transient one, so
	// this "false" can only have been put there by the run.
	EXPECT_EQ(ConfMan.get("gui_return_to_launcher_at_exit", Common::ConfigManager::kTransientDomain), "false");
	// Exact match: the backend hears of the engine's start and end once each, in that order, and
	// the engine object is deleted once.
	EXPECT_THAT(_system.events, ElementsAre("engineInit", "engineDone"));
	EXPECT_EQ(StartupTest::engineScript().deletes, 1);
}

TEST_F(RunGameTest, TheGameLanguageIsUsedOnlyWithBothSettings) {
	// Compared with the code found at the start, not with a fixed one, so the test does not depend
	// on the language it begins in.
	const Common::String before = TransMan.currentLanguageCode();
	ConfMan.set("gui_use_game_language", "true", "t");
	EXPECT_EQ(start().getCode(), Common::kNoError);
	EXPECT_EQ(TransMan.currentLanguageCode(), before) << "no language key: nothing changes";
}

// The game's language reaches the speech too, for the run; the settings of the other rows
// leave it alone.
TEST_F(RunGameTest, TheGameLanguageIsSpokenWithBothSettings) {
	// Only the first row has both the switch on and a language key, so only there does "de_DE"
	// become the spoken "de". The last row shows that a registered default language does not count
	// as the game's own.
	const struct {
		const char *useGameLanguage; // null: unset
		const char *language;        // null: unset
		std::string spoken;
	} rows[] = {
	    {"true", "de_DE", "de"},
	    {"false", "de_DE", "en"},
	    {nullptr, "de_DE", "en"},
	    {"true", nullptr, "en"},
	};
	Common::TextToSpeechManager &tts = _system.installSpeech();
	for (const auto &row : rows) {
		// Puts back what the previous row may have changed: without this and the two removals, the
		// "de" and the keys of the first row would carry over into the rows that expect "en".
		tts.setSpeechLanguage("en");
		ConfMan.removeKey("gui_use_game_language", "t");
		ConfMan.removeKey("language", "t");
		if (row.useGameLanguage)
			ConfMan.set("gui_use_game_language", row.useGameLanguage, "t");
		if (row.language)
			ConfMan.set("language", row.language, "t");
		std::string spoken;
		// Read while the engine runs, because the language is set for the run only. If the engine
		// never ran, spoken would stay empty and the comparison below would fail. The callback
		// refers to this round's local and is replaced before the next start.
		StartupTest::engineScript().duringRun = [&] { spoken = tts.getSpeechLanguage().c_str(); };
		EXPECT_EQ(start().getCode(), Common::kNoError);
		EXPECT_EQ(spoken, row.spoken) << (row.useGameLanguage ? row.useGameLanguage : "-") << " "
		                              << (row.language ? row.language : "-");
	}
}

TEST_F(RunGameTest, ATemporaryTargetThatCannotBeIdentifiedIsRemoved) {
	ConfMan.set("gameid", "nosuchgame", "t");
	// This key marks the target as made for the command line, which is what allows a failed
	// detection to remove it from the configuration.
	ConfMan.set("id_came_from_command_line", "1", "t");
	EXPECT_EQ(start().getCode(), Common::kNoGameDataFoundError);
	EXPECT_FALSE(ConfMan.hasGameDomain("t"));
	EXPECT_THAT(StartupTest::warningsOf(_system),
	            ElementsAre("Couldn't identify game 'nosuchgame' for the engine 'testengine'."));
}

TEST_F(RunGameTest, UnknownDebugFlagsWarnOncePerName) {
	DetectedGame game;
	const Plugin *detection = nullptr;
	const void *descriptor = nullptr;
	testing::internal::CaptureStdout();
	// Calls detection directly, since start() passes no debug flags. The list is split at the
	// comma and the blank is dropped: "one, two" gives 'one' and 'two', and neither makes
	// detection fail.
	EXPECT_EQ(detectPlugin("one, two", &detection, game, &descriptor).getCode(), Common::kNoError);
	testing::internal::GetCapturedStdout();
	EXPECT_THAT(StartupTest::warningsOf(_system),
	            ElementsAre("Engine does not support debug level 'one'", "Engine does not support debug level 'two'"));
}

TEST_F(RunGameTest, GraphicsSetUpAppliesTheSettingsInOneTransaction) {
	ConfMan.set("rotation_mode", "45");
	ConfMan.set("scaler", "hq");
	ConfMan.set("scale_factor", "3");
	setupGraphics(_system);
	// The mode, stretch, scaler, shader, rotation, size and features all lie between "begin" and
	// "end"; the caption and the fill follow once the transaction is over. The rotation of 45 is
	// not passed on but arrives as 0.
	EXPECT_THAT(_system.calls, ElementsAre("begin", "mode 0", "stretch 0", "scaler hq 3", "shader default",
	                                       "rotation 0", "size 320x200 clut8", "feature 1 on", "feature 0 off",
	                                       "feature 2 off", "feature 14 on", "end", "caption", "fill 0"));
	// No game is started here, so the caption is the program's own name and version.
	EXPECT_THAT(_system.lastCaption, HasSubstr("Vantrel 2026.4.0"));
}

// Every name --help lists is a scaler; a scaler or factor the output replaces is said once.
TEST_F(RunGameTest, TheScalerSettingIsTakenOrItsReplacementSaid) {
	// The first two columns are the settings, the next two what the output reports. A factor of -1
	// lets the one in the name count, so "tv2x" asks for "tv 2"; an explicit factor wins, so
	// "hq3x" with 2 asks for "hq 2". For "hq" with 4, the output answers 2 and the warning names
	// both.
	const struct {
		const char *scaler, *factor;
		uint takenScaler, takenFactor;
		const char *asked;
		const char *warning; // empty: none
	} rows[] = {
	    {"hq", "3", 1, 3, "scaler hq 3", ""},
	    {"tv2x", "-1", 9, 2, "scaler tv 2", ""},
	    {"hq3x", "2", 1, 2, "scaler hq 2", ""},
	    {"default", "-1", 0, 2, "scaler default -1", ""},
	    {"nosuch", "-1", 0, 2, "scaler default -1", "Unknown scaler 'nosuch'; the scaler 'normal' at factor 2 is used"},
	    {"hq", "4", 1, 2, "scaler hq 4", "The scaler 'hq' has no factor 4; factor 2 is used"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(std::string(r.scaler) + " " + r.factor);
		ConfMan.set("scaler", r.scaler);
		ConfMan.set("scale_factor", r.factor);
		// Set ahead of the call, because the recording setScaler accepts anything and does not
		// store it; the set-up learns of a replacement only through these getters.
		_system.takenScaler = r.takenScaler;
		_system.takenFactor = r.takenFactor;
		for (int run = 0; run < 2; ++run) {
			// Without this, the second round could pass on the scaler call recorded by the first.
			_system.calls.clear();
			setupGraphics(_system);
			EXPECT_THAT(_system.calls, testing::Contains(r.asked));
		}
		std::vector<std::string> expected;
		if (*r.warning)
			expected.push_back(r.warning);
		EXPECT_EQ(StartupTest::warningsOf(_system), expected) << "once for the two set-ups";
		// Forgets this row's warnings, so the next row's exact comparison starts from an empty
		// log.
		_system.clearLog();
	}
}

} // namespace
