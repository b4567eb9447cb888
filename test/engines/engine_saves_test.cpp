// The engine base class's saves: the default save and load with the extended header, the
// unavailable dialogs, and the autosave with its period, retries and the user save in its slot.
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/savefile.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "gui/message.h"
#include "support/memory_savefile_manager.h"
#include "test/base/startup_support.h"
#include "test/engines/test_meta_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// Drives an engine's saves against an in-memory save store, with the clock set by the tests. The
// fixture makes a target "t" with an autosave period of 60 seconds, and engine() builds the engine
// on its first call, so settings and clock have to be in place before it. Saves made by
// saveGameState or by the autosave calls are then read back as descriptors through the meta
// engine. Message boxes are answered by a function that returns g_answer and counts its calls in
// g_asked.
class SaveSystem : public StartupTest::StartupSystem {
public:
	SaveSystem() { _savefileManager = saves = new TestSupport::MemorySaveFileManager(); }
	void displayMessageOnOSD(const Common::U32String &msg) override { osd.push_back(msg.encode().c_str()); }
	TestSupport::MemorySaveFileManager *saves;
	std::vector<std::string> osd;
};

// Saves named "t.007" as the engine base names them.
class Meta : public EngineTest::Meta {
public:
	Meta() { simpleNames = true; }
};

class SavingEngine : public Engine {
public:
	explicit SavingEngine(OSystem *syst) : Engine(syst) {}
	Common::Error run() override { return Common::kNoError; }
	bool canLoadGameStateCurrently(Common::U32String * = nullptr) override { return canLoad; }
	bool canSaveGameStateCurrently(Common::U32String * = nullptr) override { return canSave; }
	// Failing before the first write leaves the stream without game data. The text written depends
	// on the kind of save, so the kind can be told from the content.
	Common::Error saveGameStream(Common::WriteStream *out, bool isAutosave) override {
		if (failSave)
			return Common::kWritingFailed;
		out->writeString(isAutosave ? "auto state" : "state");
		return Common::kNoError;
	}
	Common::Error loadGameStream(Common::SeekableReadStream *in) override {
		// "state" is exactly five characters and the buffer gets no terminator, so the count
		// returned by read sets the string's length.
		char buf[5];
		loaded.assign(buf, in->read(buf, 5));
		return Common::kNoError;
	}
	bool canLoad = true, canSave = true, failSave = false;
	std::string loaded;
};

// The value is the chosen button, counted from 0. In the autosave question below, 0 moves the
// user's save to another slot, 1 overwrites it and 2 keeps it.
int g_answer = 0;
int g_asked = 0;
int answer(const GUI::MessageDialog &) {
	++g_asked;
	return g_answer;
}

class EngineSaves : public testing::Test {
protected:
	// The configuration is global, so it is dropped first to keep settings of earlier tests out.
	void SetUp() override {
		Common::ConfigManager::destroy();
		ConfMan.addGameDomain("t");
		ConfMan.setActiveDomain("t");
		ConfMan.setInt("autosave_period", 60, "t");
		GUI::MessageDialog::setResponder(answer);
	}
	void TearDown() override {
		GUI::MessageDialog::setResponder(nullptr);
		Common::ConfigManager::destroy();
	}
	// Creation waits for the first call so that a test can choose the clock and period the engine
	// starts with. After _engine.reset() the next call builds a new one.
	SavingEngine &engine() {
		if (!_engine) {
			_engine.reset(new SavingEngine(&_system));
			_engine->setMetaEngine(&_meta);
		}
		return *_engine;
	}
	SaveStateDescriptor slot(int n) { return _meta.querySaveMetaInfos("t", n); }

	SaveSystem _system;
	StartupTest::SystemScope _scope{&_system};
	Meta _meta;
	// Declared last, so it is destroyed first, while the system and meta engine it was given still
	// exist.
	std::unique_ptr<SavingEngine> _engine;
};

TEST_F(EngineSaves, SaveAndLoadWithTheExtendedHeader) {
	_system.setMillis(5000);
	// This first call to engine() creates it at 5000 ms, so the save made at 185000 ms records
	// 180000 ms of play.
	EXPECT_EQ(engine().getSaveStateName(7), "t.007");
	_system.setMillis(5000 + 180000);
	ASSERT_EQ(engine().saveGameState(7, "my save").getCode(), Common::kNoError);
	EXPECT_FALSE(_system.saves->has("t.007.tmp"));
	EXPECT_TRUE(_system.saves->savedCompressed("t.007"));
	EXPECT_EQ(slot(7).getDescription(), "my save");
	EXPECT_EQ(slot(7).getPlayTimeMillis(), 180000u);

	// Zeroed so that the play time checked after loading can only come from the save's header.
	engine().setTotalPlayTime(0);
	ASSERT_EQ(engine().loadGameState(7).getCode(), Common::kNoError);
	EXPECT_EQ(engine().loaded, "state");
	EXPECT_GE(engine().getTotalPlayTime(), 180000u);
	EXPECT_EQ(engine().loadGameState(8).getCode(), Common::kReadingFailed);
}

TEST_F(EngineSaves, FailedSavesLeaveTheOldSave) {
	ASSERT_EQ(engine().saveGameState(2, "good").getCode(), Common::kNoError);
	// The whole content is kept, since comparing it later also catches a save that was partly
	// overwritten.
	const std::string good = _system.saves->get("t.002");
	engine().failSave = true;
	EXPECT_EQ(engine().saveGameState(2, "bad").getCode(), Common::kWritingFailed);
	EXPECT_EQ(_system.saves->get("t.002"), good);
	EXPECT_FALSE(_system.saves->has("t.002.tmp"));
	engine().failSave = false;
	_system.saves->refuseSaving = true;
	EXPECT_EQ(engine().saveGameState(3, "x").getCode(), Common::kWritingFailed);
	EXPECT_FALSE(_system.saves->has("t.003"));
}

TEST_F(EngineSaves, AutosaveComesAfterThePeriodAndRetriesIn300Seconds) {
	for (int period : {60, 600}) {
		SCOPED_TRACE(period);
		ConfMan.setInt("autosave_period", period, "t");
		// A new engine starts its autosave timing at 1000 ms. With a period of 60, nothing is
		// saved at 61000, the try at 61001 is refused, 361000 is still too early and 361002 saves.
		// The retry wait is 300 seconds even where the period is shorter.
		_engine.reset();
		_system.saves->removeSavefile("t.000");
		_system.setMillis(1000);
		engine();
		_system.setMillis(1000 + period * 1000);
		engine().handleAutoSave();
		EXPECT_FALSE(_system.saves->has("t.000")) << "not at exactly one period";
		_system.setMillis(1001 + period * 1000);
		engine().canSave = false;
		engine().handleAutoSave();
		EXPECT_FALSE(_system.saves->has("t.000"));
		// Refused: the next try is 300 s later.
		engine().canSave = true;
		_system.advanceMillis(299999);
		engine().handleAutoSave();
		EXPECT_FALSE(_system.saves->has("t.000"));
		_system.advanceMillis(2);
		engine().handleAutoSave();
		ASSERT_TRUE(_system.saves->has("t.000"));
		EXPECT_EQ(slot(0).getSaveType(), SaveStateDescriptor::kSaveTypeAutosave);
	}
	ConfMan.setInt("autosave_period", 0, "t");
	_engine.reset();
	_system.saves->removeSavefile("t.000");
	_system.advanceMillis(10000000);
	engine().handleAutoSave();
	ASSERT_EQ(engine().saveGameState(4, "x").getCode(), Common::kNoError);
	engine().loadGameState(4);
	EXPECT_FALSE(_system.saves->has("t.000")) << "no period, no autosave";
}

TEST_F(EngineSaves, AUserSaveInTheAutosaveSlot) {
	struct Row {
		int answer;
		bool slotsFull;
		bool autosaved; // the autosave replaced it
		bool movedTo1;  // the user save went to slot 1
	} rows[] = {{0, false, true, true}, {1, false, true, false}, {2, false, false, false}, {0, true, false, false}};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.answer);
		for (int i = 0; i <= 99; ++i)
			_system.saves->removeSavefile(engine().getSaveStateName(i));
		// "Autosave game" is a user's name: only the recorded type says autosave.
		ASSERT_EQ(engine().saveGameState(0, "Autosave game").getCode(), Common::kNoError);
		if (r.slotsFull) {
			for (int i = 1; i <= 99; ++i)
				engine().saveGameState(i, "taken");
		}
		g_answer = r.answer;
		engine().saveAutosaveIfEnabled();
		EXPECT_EQ(slot(0).isAutosave(), r.autosaved);
		EXPECT_EQ(slot(0).getDescription() == "Autosave game", !r.autosaved);
		EXPECT_EQ(slot(1).getDescription() == "Autosave game", r.movedTo1);
	}
	// An autosave in the slot is overwritten without asking.
	for (int i = 0; i <= 99; ++i)
		_system.saves->removeSavefile(engine().getSaveStateName(i));
	// The third argument records the save as an autosave, unlike the saves in the rows above.
	engine().saveGameState(0, "Autosave", true);
	// The rows above have raised the count, so it starts again from zero here.
	g_asked = 0;
	_system.advanceMillis(60000);
	engine().saveAutosaveIfEnabled();
	EXPECT_EQ(g_asked, 0);
	EXPECT_TRUE(slot(0).isAutosave());
}

// The dialogs themselves run in the GUI's tests; here only what comes before them.
TEST_F(EngineSaves, TheDialogsWaitForTheEngine) {
	engine().canLoad = false;
	EXPECT_FALSE(engine().runLoadDialog());
	engine().canSave = false;
	EXPECT_FALSE(engine().runSaveDialog());
	EXPECT_THAT(_system.osd,
	            testing::ElementsAre("Loading game is currently unavailable", "Saving game is currently unavailable"));
}

} // namespace
