// Saving and loading the whole state: the queue that the frame loop performs, the result
// variable that the games' own menus read, the messages, the temporary state of slot 100 and
// its sounds, damaged saves that leave the running game as it was, and round trips of the
// written game v5_play through a fresh engine.
#include "../actors/written_room.h"
#include "common/config-manager.h"
#include "engines/quarn/gfx/towns_screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/sound/sound.h"
#include "harness.h"
#include "save_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;

// An engine with the version's own variable layout, which a load's reset needs.
QuarnEngine &engineOf(Harness &h, int version) {
	QuarnEngine &vm = h.createEngine(Harness::record(version));
	vm.setupQuarnVars();
	return vm;
}

std::string nameOf(int slot, bool temporary = false) {
	return QuarnEngine::makeSavegameName(Harness::kTarget, slot, temporary).c_str();
}

TEST(QuarnSaveQueue, RequestsFromEveryEntryWaitForTheFrameLoop) {
	Harness h;
	QuarnEngine &vm = engineOf(h, 5);
	vm.requestSave(4, "From the debugger");
	EXPECT_EQ(vm._saveLoadFlag, 1);
	EXPECT_EQ(vm._saveLoadSlot, 4);
	EXPECT_FALSE(vm._saveTemporaryState);
	EXPECT_EQ(vm._saveLoadDescription, "From the debugger");
	EXPECT_FALSE(h.saves().has(nameOf(4))) << "nothing is written before the save step";

	// A second request replaces the first; slot 100 is the temporary state.
	const struct {
		int slot;
		bool temporary;
	} loads[] = {{3, false}, {100, true}, {0, false}};
	for (const auto &l : loads) {
		EXPECT_EQ(vm.loadGameState(l.slot).getCode(), Common::kNoError);
		EXPECT_EQ(vm._saveLoadFlag, 2);
		EXPECT_EQ(vm._saveLoadSlot, l.slot);
		EXPECT_EQ(vm._saveTemporaryState, l.temporary) << l.slot;
	}
	vm._saveTemporaryState = true;
	EXPECT_EQ(vm.saveGameState(6, "From the menu", false).getCode(), Common::kNoError);
	EXPECT_EQ(vm._saveLoadFlag, 1);
	EXPECT_FALSE(vm._saveTemporaryState);

	vm.loopHandleSaveLoad();
	EXPECT_EQ(vm._saveLoadFlag, 0);
	EXPECT_EQ(h.saves().get(nameOf(6)).substr(0, 44), QuarnTest::saveHeader(124, "From the menu"));
}

class QuarnSaveResult : public testing::Test {
protected:
	// Runs the queued request as the frame loop's save step does.
	void perform(QuarnEngine &vm, int flag, int slot, bool temporary) {
		vm._saveLoadFlag = (byte)flag;
		vm._saveLoadSlot = slot;
		vm._saveTemporaryState = temporary;
		vm._saveLoadDescription = "result";
		vm._lastMessageDialogText.clear();
		vm.loopHandleSaveLoad();
		EXPECT_EQ(vm._saveLoadFlag, 0);
	}
	Harness _h;
};

TEST_F(QuarnSaveResult, TheResultVariableTakes201To204) {
	QuarnEngine &vm = engineOf(_h, 5);
	vm._useOriginalGUI = true;
	const int kUntouched = 77;
	const struct {
		const char *name;
		int flag, slot;
		bool temporary, refuseSaving;
		int result;
		bool failureShown;
	} rows[] = {
	    {"temporary save", 1, 100, true, false, 201, false},
	    {"temporary load", 2, 100, true, false, 203, false},
	    {"ordinary save: no result", 1, 5, false, false, kUntouched, false},
	    {"failed save", 1, 5, false, true, 202, true},
	    {"failed load of a missing slot", 2, 9, false, false, 204, true},
	    {"failed temporary load", 2, 101, true, false, 204, true},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		TVAR(vm, VAR_SAVELOAD_RESULT) = kUntouched;
		_h.saves().refuseSaving = r.refuseSaving;
		perform(vm, r.flag, r.slot, r.temporary);
		EXPECT_EQ(TVAR(vm, VAR_SAVELOAD_RESULT), r.result);
		EXPECT_EQ(!vm._lastMessageDialogText.empty(), r.failureShown);
	}
	EXPECT_TRUE(_h.saves().has(nameOf(100, true))) << "slot 100's temporary file";
	EXPECT_FALSE(_h.saves().has(nameOf(100)));
	_h.saves().refuseSaving = false;

	// Without the game's own interface a failure is only the message.
	vm._useOriginalGUI = false;
	TVAR(vm, VAR_SAVELOAD_RESULT) = kUntouched;
	perform(vm, 2, 9, false);
	EXPECT_EQ(TVAR(vm, VAR_SAVELOAD_RESULT), kUntouched);
	EXPECT_EQ(vm._lastMessageDialogText.encode(),
	          Common::String("Failed to load saved game from file:\n\nquarn-test.s09"));
}

TEST_F(QuarnSaveResult, TheSuccessMessageAndTheLastSaveTime) {
	QuarnEngine &vm = engineOf(_h, 5);
	const struct {
		const char *name;
		int slot;
		bool temporary, originalGUI, shown, timed;
	} rows[] = {
	    {"an ordinary save", 3, false, false, true, true},
	    {"slot 0", 0, false, false, false, true},
	    {"a temporary save", 3, true, false, false, false},
	    {"with the game's own interface", 3, false, true, false, true},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		vm._useOriginalGUI = r.originalGUI;
		vm._lastSaveTime = 1;
		_h.system().advanceMillis(10);
		perform(vm, 1, r.slot, r.temporary);
		EXPECT_EQ(std::string(vm._lastMessageDialogText.encode().c_str()),
		          r.shown ? "Successfully saved game in file:\n\n" + nameOf(r.slot) : std::string());
		EXPECT_EQ(vm._lastSaveTime, r.timed ? _h.system().getMillis() : 1u);
	}
}

TEST_F(QuarnSaveResult, AWriteThatFailsKeepsTheOldSave) {
	QuarnEngine &vm = engineOf(_h, 5);
	vm._useOriginalGUI = true;
	perform(vm, 1, 3, false);
	const std::string good = _h.saves().get(nameOf(3));
	ASSERT_FALSE(good.empty());
	_h.saves().failWriting = true;
	TVAR(vm, VAR_SAVELOAD_RESULT) = 0;
	perform(vm, 1, 3, false);
	_h.saves().failWriting = false;
	EXPECT_EQ(TVAR(vm, VAR_SAVELOAD_RESULT), 202);
	EXPECT_EQ(_h.saves().get(nameOf(3)), good);
}

// The box of a failed save says where the file was to go and why it could not be written.
TEST_F(QuarnSaveResult, AFailedSaveNamesItsFolderAndTheReason) {
	QuarnEngine &vm = engineOf(_h, 5);
	ConfMan.setPath("savepath", Common::Path("/saves/here"), Common::ConfigManager::kTransientDomain);
	const struct {
		const char *name;
		bool refuse, failWriting;
		const char *reason;
	} rows[] = {
	    {"the file cannot be made", true, false, "Failed to create savefile 'quarn-test.s03': Permission denied"},
	    {"the writing fails", false, true, "The file could not be written."},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		_h.saves().refuseSaving = r.refuse;
		_h.saves().failWriting = r.failWriting;
		perform(vm, 1, 3, false);
		EXPECT_EQ(std::string(vm._lastMessageDialogText.encode().c_str()),
		          std::string("Failed to save game to file:\n\n/saves/here/quarn-test.s03\n\n") + r.reason);
	}
	_h.saves().refuseSaving = false;
	_h.saves().failWriting = false;
	ConfMan.removeKey("savepath", Common::ConfigManager::kTransientDomain);
}

TEST_F(QuarnSaveResult, Version6RunsItsScriptsAroundTheRequest) {
	QuarnEngine &vm = engineOf(_h, 6);
	vm._useOriginalGUI = true;
	vm._currentRoom = 1;
	// The scripts see the result: the after-script runs once the load has failed.
	std::vector<int> seen;
	_h.opcodeHook = [&]() {
		seen.push_back(TVAR(vm, VAR_SAVELOAD_RESULT));
		vm.stopObjectCode();
	};
	_h.bindOpcodeHook(0x00); // the boot stub's one instruction
	TVAR(vm, VAR_BEFORE_SAVELOAD_SCRIPT) = 9;
	TVAR(vm, VAR_AFTER_SAVELOAD_SCRIPT) = 9;
	TVAR(vm, VAR_SAVELOAD_RESULT) = 0;
	perform(vm, 2, 9, false);
	EXPECT_EQ(seen, (std::vector<int>{0, 204}));
	seen.clear();
	vm._currentRoom = 0;
	perform(vm, 2, 9, false);
	EXPECT_TRUE(seen.empty()) << "not without a room";
}

TEST(QuarnSaveFlow, ALongDescriptionIsSavedCutAndListed) {
	Harness h;
	QuarnEngine &vm = engineOf(h, 5);
	vm._saveLoadDescription = "The captain's quarters, before the storm";
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(1, false, fileName));
	Common::String listed;
	EXPECT_TRUE(vm.getSavegameName(1, listed));
	EXPECT_EQ(listed, "The captain's quarters, before ");
}

TEST(QuarnSaveMarlock, ALoadRestartsTheBootScriptWith99Alone) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformDOS, 0, Quarn::GID_DEMAKE));
	vm.setupQuarnVars();
	vm._saveLoadDescription = "marlock";
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(1, false, fileName));
	vm._slots[5].number = 7;
	vm._slots[5].status = Quarn::ssPaused;
	vm._slots[5].where = Quarn::WIO_GLOBAL;
	std::vector<int> boots;
	h.opcodeHook = [&]() {
		boots.push_back(vm._localVars[vm._currentScript][0]);
		vm.stopObjectCode();
	};
	h.bindOpcodeHook(0x00);
	ASSERT_TRUE(vm.loadState(1, false));
	EXPECT_EQ(boots, std::vector<int>{99});
	for (const Quarn::ScriptSlot &slot : vm._slots)
		EXPECT_EQ(slot.status, Quarn::ssDead);
	EXPECT_EQ(vm._cutsceneStackPos, 0);
}

TEST(QuarnSaveSounds, ATemporaryLoadKeepsTheMusicAndAnOrdinaryOneStopsIt) {
	Harness h;
	QuarnEngine &vm = engineOf(h, 5);
	Common::String fileName;
	vm._saveLoadDescription = "sounds";
	ASSERT_TRUE(vm.saveState(100, true, fileName));
	ASSERT_TRUE(vm.saveState(2, false, fileName));
	ASSERT_NE(vm._sound, nullptr);

	// A sound resource made by the game stays through a temporary load without the sound state.
	vm._saveSoundState = 0;
	vm._res->allocResTypeData(Quarn::rtSound, 0, 4, Quarn::kResModeDynamic);
	byte *sound = vm._res->createResource(Quarn::rtSound, 1, 4);
	ASSERT_NE(sound, nullptr);
	EXPECT_TRUE(vm.loadStateWithDescription(100, true, fileName));
	EXPECT_EQ(fileName.c_str(), nameOf(100, true));
	EXPECT_TRUE(vm._res->isResourceLoaded(Quarn::rtSound, 1));
	EXPECT_FALSE(vm._sound->isPaused()) << "the sounds were never paused";

	vm._saveSoundState = 1;
	EXPECT_TRUE(vm.loadStateWithDescription(100, true, fileName));
	EXPECT_FALSE(vm._res->isResourceLoaded(Quarn::rtSound, 1)) << "the temporary state holds the sounds";

	vm._res->createResource(Quarn::rtSound, 1, 4);
	vm._saveSoundState = 0;
	EXPECT_TRUE(vm.loadStateWithDescription(2, false, fileName));
	EXPECT_FALSE(vm._res->isResourceLoaded(Quarn::rtSound, 1)) << "an ordinary load frees every sound";
	EXPECT_FALSE(vm._sound->isPaused()) << "paused for the load and resumed after it";
	EXPECT_EQ(vm._saveLoadDescription, "sounds");
	EXPECT_TRUE(vm._completeScreenRedraw);
}

TEST(QuarnSaveSounds, ATemporarySavePausesTheEngineButNotItsSounds) {
	Harness h;
	QuarnEngine &vm = engineOf(h, 5);
	vm._saveLoadDescription = "t";
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(100, true, fileName));
	EXPECT_TRUE(vm._pauseSoundsWithEngine) << "back to normal after the save";
	EXPECT_FALSE(vm._sound->isPaused());
}

// v5_play played to a moment: the ego stands on the beach and the shell is picked up.
class QuarnSaveRoundTrip : public testing::Test {
protected:
	QuarnSaveRoundTrip() : _game(QuarnTest::readGameText("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR) {}

	// Without the games' own interface, which keeps the pointer where it is over a load: the
	// round trip then restores everything.
	QuarnEngine &start(Harness &h) {
		ConfMan.setBool("original_gui", false, Harness::kTarget);
		QuarnEngine &vm = h.createEngine(_game.record());
		EXPECT_TRUE(_game.ok()) << _game.error();
		return vm;
	}
	// The game after 20 frames, saved in slot 3 as "whole"; the save, and where its state starts
	// (the size of the save when there is none).
	std::string savedInSlot3(Harness &h, QuarnEngine &vm, size_t &stateStart) {
		EXPECT_EQ(h.runGame(20).getCode(), Common::kNoError);
		vm._saveLoadDescription = "whole";
		Common::String fileName;
		EXPECT_TRUE(vm.saveState(3, false, fileName));
		const std::string whole = h.saves().get(nameOf(3));
		const size_t info = whole.find("INFO");
		stateStart = info == std::string::npos ? whole.size() : info + 26;
		return whole;
	}
	QuarnTest::WrittenGame _game;
};

TEST_F(QuarnSaveRoundTrip, AFreshEngineGoesOnExactlyAsTheSavedOne) {
	Harness first;
	QuarnEngine &vm = start(first);
	// Pick up the shell: the verb, then the object.
	ASSERT_TRUE(first.setEventScript("frame 5: mousemove 100 170\nframe 6: lbuttondown 100 170\n"
	                                 "frame 7: lbuttonup 100 170\nframe 10: mousemove 208 132\n"
	                                 "frame 11: lbuttondown 208 132\nframe 12: lbuttonup 208 132\n"));
	ASSERT_EQ(first.runGame(60).getCode(), Common::kNoError);
	ASSERT_EQ(vm.whereIsObject(100), Quarn::WIO_INVENTORY) << "the shell is picked up";
	vm._saveLoadDescription = "on the beach";
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(1, false, fileName));
	// The frame loop starts again by booting, so the saved engine goes on from its own save:
	// nothing that the save leaves out may tell the two apart.
	first.setEventScript("");
	vm.requestLoad(1);
	ASSERT_EQ(first.runFrames(120).getCode(), Common::kNoError);
	const std::vector<uint64_t> goesOn = first.frameHashes();
	const std::vector<uint64_t> statesOn = first.stateHashes();
	const std::string save = first.saves().get(nameOf(1));

	Harness second;
	second.saves().put(nameOf(1), save);
	// Where the command line's "--save-slot" and a chained game put it: for this run only.
	ConfMan.setInt("save_slot", 1, Common::ConfigManager::kTransientDomain);
	QuarnEngine &loaded = start(second);
	// Start-up loads the slot; the frame loop's first step does the after-load work.
	ASSERT_EQ(second.runGame(120).getCode(), Common::kNoError);
	EXPECT_TRUE(loaded._loadedFromSave);
	EXPECT_EQ(second.saves().loadsOpened[nameOf(1)], 1) << "the start-up load is not read again by the save step";
	EXPECT_EQ(loaded._saveLoadDescription, "on the beach");
	EXPECT_EQ(loaded.whereIsObject(100), Quarn::WIO_INVENTORY);
	ASSERT_EQ(second.frameHashes().size(), goesOn.size());
	int frames = 0, states = 0;
	for (size_t i = 0; i < goesOn.size(); ++i) {
		frames += second.frameHashes()[i] != goesOn[i];
		states += second.stateHashes()[i] != statesOn[i];
	}
	EXPECT_EQ(frames, 0) << "pictures that differ, of 120 after the load";
	EXPECT_EQ(states, 0) << "states that differ, of 120 after the load";
}

// A load hands the system the saved pointer at once: the one shown before, drawn in the loaded
// room's colours, would stay until the pointer moved.
TEST_F(QuarnSaveRoundTrip, ALoadShowsTheSavedPointerAtOnce) {
	Harness h;
	QuarnEngine &vm = start(h);
	size_t stateStart = 0;
	savedInSlot3(h, vm, stateStart);
	const int w = vm._cursor.width, height = vm._cursor.height;
	ASSERT_GT(w * height, 0);
	const std::vector<byte> saved(vm._grabbedCursor, vm._grabbedCursor + w * height);
	// Another pointer, as a script's hourglass would be, before the load.
	memset(vm._grabbedCursor, 0x5A, (size_t)w * height);
	vm.updateCursor();
	ASSERT_NE(h.system().cursor.pixels, saved);
	Common::String fileName;
	ASSERT_TRUE(vm.loadStateWithDescription(3, false, fileName));
	EXPECT_EQ(h.system().cursor.w, (uint)w);
	EXPECT_EQ(h.system().cursor.h, (uint)height);
	EXPECT_EQ(h.system().cursor.pixels, saved);
}

TEST_F(QuarnSaveRoundTrip, TheStateHashSurvivesASaveAndALoad) {
	Harness first;
	QuarnEngine &vm = start(first);
	ASSERT_EQ(first.runGame(20).getCode(), Common::kNoError);
	vm._quarnVars[103] = 1;
	vm._slots[3].number = 2;
	vm._slots[3].status = Quarn::ssPaused;
	vm._saveLoadDescription = "hash";
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(2, false, fileName));
	const uint64_t saved = first.stateHash();

	Harness second;
	second.saves().put(nameOf(2), first.saves().get(nameOf(2)));
	QuarnEngine &fresh = start(second);
	ASSERT_EQ(fresh.init().getCode(), Common::kNoError);
	ASSERT_TRUE(fresh.loadState(2, false));
	EXPECT_EQ(second.stateHash(), saved);
}

TEST_F(QuarnSaveRoundTrip, ADamagedSaveLeavesTheRunningGameAsItWas) {
	Harness h;
	QuarnEngine &vm = start(h);
	size_t stateStart = 0;
	const std::string whole = savedInSlot3(h, vm, stateStart);
	ASSERT_LT(stateStart, whole.size()) << "the state follows the frame";

	// The running game moves on from the save, and every cut of the save is refused.
	vm._quarnVars[103] = 5;
	const uint64_t running = h.stateHash();
	const size_t step = (whole.size() - stateStart) / 40 + 1;
	for (size_t cut = stateStart; cut < whole.size(); cut += step) {
		SCOPED_TRACE(cut);
		h.saves().put(nameOf(4), whole.substr(0, cut));
		EXPECT_FALSE(vm.loadState(4, false));
		EXPECT_EQ(h.stateHash(), running);
	}
	EXPECT_TRUE(vm.loadState(3, false)) << "the whole save still loads";
	EXPECT_EQ(vm._quarnVars[103], 0);
	// Another release of the game: its checksum differs, and it loads with a warning.
	std::string other = whole;
	other[stateStart] ^= 0x5A;
	h.saves().put(nameOf(5), other);
	vm._quarnVars[103] = 5;
	const size_t warned = h.warnings().size();
	EXPECT_TRUE(vm.loadState(5, false));
	EXPECT_EQ(vm._quarnVars[103], 0);
	const std::vector<std::string> warnings = h.warnings();
	ASSERT_GT(warnings.size(), warned);
	EXPECT_NE(std::find(warnings.begin() + warned, warnings.end(),
	                    "Game was saved with different gamedata - you may encounter problems"),
	          warnings.end());
}

// Saves cut short, with damaged fields, or labelled with another version, which the reader
// takes in another layout: each loads or is refused, and none ends the program. The fields
// that the rebuild after a load makes the screens from get the values their type can hold.
TEST_F(QuarnSaveRoundTrip, NoCutDamagedOrRelabelledSaveEndsTheProgram) {
	Harness h;
	QuarnEngine &vm = start(h);
	size_t stateStart = 0;
	const std::string whole = savedInSlot3(h, vm, stateStart);
	ASSERT_LT(stateStart, whole.size()) << "the state follows the frame";
	Common::String fileName;

	// The seeds of the save-loading fuzz target: its first byte picks the version (75 on), the
	// state follows. Written on request: VANTREL_WRITE_FUZZ_SEEDS=fuzz/corpus/quarn_save_load_fuzz.
	if (const char *seeds = getenv("VANTREL_WRITE_FUZZ_SEEDS")) {
		for (uint32 version : {124u, 121u, 120u}) {
			std::ofstream seed(std::string(seeds) + "/v5_play-as-" + std::to_string(version) + ".bin",
			                   std::ios::binary);
			seed << (char)(version - 75) << whole.substr(stateStart);
		}
	}

	// Where a field lies in the save: the two bytes that change with it.
	auto offsetOf = [&](int &field) {
		const int kept = field;
		field = 0x5A5A;
		EXPECT_TRUE(vm.saveState(4, false, fileName));
		field = kept;
		const std::string changed = h.saves().get(nameOf(4));
		size_t at = stateStart;
		while (at < whole.size() && at < changed.size() && whole[at] == changed[at])
			++at;
		EXPECT_EQ(changed.substr(at, 2), "\x5A\x5A");
		return at;
	};
	std::vector<size_t> fields = {offsetOf(vm._roomAreaTop), offsetOf(vm._roomAreaBottom)};

	std::vector<std::pair<std::string, std::string>> saves;
	for (uint32 version = QuarnEngine::kFirstSaveVersion; version < QuarnEngine::kCurrentSaveVersion; ++version) {
		std::string relabelled = whole;
		for (int i = 0; i < 4; ++i)
			relabelled[8 + i] = (char)(version >> (8 * i));
		saves.push_back({"version " + std::to_string(version), relabelled});
	}
	for (size_t at = stateStart; at + 1 < whole.size(); at += 61)
		fields.push_back(at);
	for (size_t at : fields)
		for (const char *value : {"\xFF\x7F", "\x00\x80", "\xFF\xFF", "\x00\x01"}) {
			std::string damaged = whole;
			damaged.replace(at, 2, value, 2);
			saves.push_back({"damaged at " + std::to_string(at), damaged});
		}
	for (size_t cut = stateStart; cut < whole.size(); cut += 97)
		saves.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut)});

	int loaded = 0;
	for (const auto &save : saves) {
		SCOPED_TRACE(save.first);
		h.saves().put(nameOf(4), save.second);
		if (vm.loadState(4, false)) {
			++loaded;
			// The game goes on from itself again.
			ASSERT_TRUE(vm.loadState(3, false));
		}
	}
	EXPECT_GT(loaded, 0) << "some damage lies where any value will do";
	for (size_t i = 0; i < 2; ++i) {
		std::string upsideDown = whole;
		upsideDown.replace(fields[i], 2, i == 0 ? "\xC8\x00" : "\x08\x00", 2);
		h.saves().put(nameOf(4), upsideDown);
		EXPECT_FALSE(vm.loadState(4, false)) << "a room area that ends above its start";
	}
}

// An FM-Towns game starts with both layers shown; one saved while its script had hidden the
// text layer loads, in a fresh run, with the text layer hidden.
TEST(QuarnAfterLoad, TheFmTownsLayersComeBackAsTheyWereSaved) {
	QuarnTest::WrittenGame game("game id=monkey version=5 platform=fmtowns language=en cdtracks=none\n"
	                            "room 1 width=320 height=144\n"
	                            "  entry asm{ stopObjectCode }\n"
	                            "  exit asm{ stopObjectCode }\n"
	                            "end\n"
	                            "script 1 asm{\n"
	                            "    loadRoom 1\n"
	                            "  idle:\n"
	                            "    breakHere\n"
	                            "    jumpRelative idle\n"
	                            "}\n");
	ASSERT_TRUE(game.ok()) << game.error();
	auto towns = [&] {
		Quarn::DetectorResult dr = game.record();
		dr.game.platform = Common::kPlatformFMTowns;
		return dr;
	};
	std::string save;
	{
		Harness first;
		// The layers reach the screen through its lent bytes.
		first.system().lendScreen = true;
		QuarnEngine &vm = first.createEngine(towns());
		ASSERT_EQ(first.runGame(3).getCode(), Common::kNoError);
		ASSERT_NE(vm._townsScreen, nullptr);
		EXPECT_TRUE(vm._townsScreen->layer(0)->visible && vm._townsScreen->layer(1)->visible)
		    << "both layers at the start";
		// What the room instruction's control 13 does.
		vm._townsActiveLayerFlags = 1;
		vm.towns_toggleLayers(1);
		vm._saveLoadDescription = "layers";
		Common::String fileName;
		ASSERT_TRUE(vm.saveState(1, false, fileName));
		save = first.saves().get(nameOf(1));
	}
	Harness second;
	second.system().lendScreen = true;
	second.saves().put(nameOf(1), save);
	ConfMan.setInt("save_slot", 1, Common::ConfigManager::kTransientDomain);
	QuarnEngine &loaded = second.createEngine(towns());
	ASSERT_EQ(second.runGame(2).getCode(), Common::kNoError);
	EXPECT_TRUE(loaded._loadedFromSave);
	EXPECT_EQ(loaded._townsActiveLayerFlags, 1);
	EXPECT_TRUE(loaded._townsScreen->layer(0)->visible);
	EXPECT_FALSE(loaded._townsScreen->layer(1)->visible) << "the text layer stays hidden";
}

TEST(QuarnAfterLoad, TheSaveStepOfEachVersionConsumesWhatALoadLeft) {
	const struct {
		const char *name;
		int version;
		byte id;
	} rows[] = {{"version 5", 5, Harness::kTestGameIdByte},
	            {"version 6", 6, Harness::kTestGameIdByte},
	            {"version 3", 3, Harness::kTestGameIdByte}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(r.version, 0, Common::kPlatformDOS, 0, r.id));
		vm.setupQuarnVars();
		vm._renderModeChangedOnLoad = true;
		vm._afterLoadFixupPending = true;
		vm.loopHandleSaveLoad();
		// Versions 0 to 3 have no render modes to mind.
		EXPECT_EQ(vm._renderModeChangedOnLoad, r.version == 3);
		if (r.version != 3) {
			EXPECT_EQ(h.warnings().back(),
			          "Loading savegame with a different render mode setting. Glitches might occur");
		}
		if (r.version != 6) {
			EXPECT_FALSE(vm._afterLoadFixupPending);
		}
		EXPECT_EQ(vm._saveLoadFlag, 0);
	}
}

// A load into the save room of version 0 closes the menu its own way: script 128 stops, the
// cutscene ends back in the mode it began in, and the script that ran the menu ends.
TEST(QuarnAfterLoad, Version0ClosesItsSaveMenuWithItsOwnCutsceneEnd) {
	for (const byte mode : {2, 3}) {
		SCOPED_TRACE(mode);
		Harness h;
		QuarnEngine &engine = h.createEngine(Harness::record(0, 0, Common::kPlatformApple2, 0, Quarn::GID_MANIAC));
		auto &vm = static_cast<Quarn::QuarnEngine_v0 &>(engine);
		vm.setupQuarnVars();
		vm._numActors = 25;
		vm.resetQuarn();
		const struct { int slot, number; } running[] = {{1, 128}, {2, 133}, {3, 130}};
		for (const auto &r : running) {
			vm._slots[r.slot].number = (uint16)r.number;
			vm._slots[r.slot].status = Quarn::ssRunning;
			vm._slots[r.slot].where = Quarn::WIO_GLOBAL;
		}
		vm._currentScript = 3;
		TVAR(vm, VAR_EGO) = 3;
		vm.setMode(0);
		EXPECT_EQ(vm._userPut, 0) << "the cutscene's mode takes the input";
		vm._cutsceneData[0] = mode;
		vm._cutsceneData[2] = 0;
		vm._cutsceneStackPos = 1;
		vm._cutsceneOffset[0] = 40;
		TVAR(vm, VAR_OVERRIDE) = 1;
		vm.terminateSaveMenuScript();
		EXPECT_EQ(vm._slots[1].status, Quarn::ssDead) << "script 128";
		EXPECT_EQ(vm._slots[2].status, Quarn::ssRunning) << "version 2's menu script is another game's";
		EXPECT_EQ(vm._slots[3].status, Quarn::ssDead) << "the script that ran the menu";
		EXPECT_EQ(vm._currentMode, mode);
		EXPECT_EQ(vm._userPut, 1);
		EXPECT_EQ(vm._cursorState, 1);
		EXPECT_EQ(vm._userState & 0xE0, 0xE0) << "verbs, inventory and sentence line shown";
		EXPECT_EQ(vm._cutsceneStackPos, 0);
		EXPECT_EQ(vm._cutsceneOffset[0], 0);
		EXPECT_EQ(TVAR(vm, VAR_OVERRIDE), 0);
		EXPECT_TRUE(vm._redrawSentenceLine);
	}
}

// Loom's version 4 marks in variable 66 that a load redrew the screen.
TEST(QuarnAfterLoad, LoomOfVersion4MarksTheRedraw) {
	Harness h;
	QuarnEngine &loom = h.createEngine(Harness::record(4, 0, Common::kPlatformDOS, 0, Quarn::GID_LOOM));
	loom.setupQuarnVars();
	loom.loopHandleSaveLoad();
	EXPECT_EQ(loom._quarnVars[66], 0);
	loom._completeScreenRedraw = true;
	loom.loopHandleSaveLoad();
	EXPECT_EQ(loom._quarnVars[66], 1);
}

} // namespace

namespace {

// A save that another game wrote, asked for at start (-x), is refused: the game then starts
// exactly as it does without one, verbs and sentence line included, and says why.
TEST(QuarnStartSlot, AnotherGamesSaveAtStartLeavesTheStartAsWithoutOne) {
	const struct {
		const char *game, *other;
	} rows[] = {{"v2_play.txt", "v5_play.txt"}, {"v5_play.txt", "v6_play.txt"}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.game);
		QuarnTest::WrittenGame game(QuarnTest::readGameText(row.game), QUARN_TESTGAME_GAMES_DIR);
		QuarnTest::WrittenGame other(QuarnTest::readGameText(row.other), QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(game.ok()) << game.error();
		ASSERT_TRUE(other.ok()) << other.error();
		std::string foreign;
		{
			Harness h;
			QuarnEngine &vm = h.createEngine(other.record());
			ASSERT_EQ(h.runGame(20).getCode(), Common::kNoError);
			Common::String fileName;
			ASSERT_TRUE(vm.saveState(3, false, fileName));
			foreign = h.saves().get(nameOf(3));
		}
		Harness plain;
		plain.createEngine(game.record());
		ASSERT_EQ(plain.runGame(60).getCode(), Common::kNoError);

		Harness refused;
		refused.saves().put(nameOf(3), foreign);
		ConfMan.setInt("save_slot", 3, Common::ConfigManager::kTransientDomain);
		QuarnEngine &vm = refused.createEngine(game.record());
		ASSERT_EQ(refused.runGame(60).getCode(), Common::kNoError);
		EXPECT_FALSE(vm._loadedFromSave);
		EXPECT_EQ(std::string(vm._lastMessageDialogText.encode().c_str()),
		          "Failed to load saved game from file:\n\n" + nameOf(3));
		ASSERT_EQ(refused.frameHashes().size(), plain.frameHashes().size());
		int frames = 0, states = 0;
		for (size_t i = 0; i < plain.frameHashes().size(); ++i) {
			frames += refused.frameHashes()[i] != plain.frameHashes()[i];
			states += refused.stateHashes()[i] != plain.stateHashes()[i];
		}
		EXPECT_EQ(frames, 0) << "pictures that differ, of 60";
		EXPECT_EQ(states, 0) << "states that differ, of 60";
	}
}

} // namespace
