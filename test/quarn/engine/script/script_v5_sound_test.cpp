// The version-5 sound and music instructions on the script rig, against a sound front end that
// records what it is asked and answers as the test says: what reaches it, what the scripts
// get back, and the games' corrections with their conditions met and missed.

#include "engines/quarn/sound/sound.h"
#include "script_rig.h"
#include "towns_player_double.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using QuarnTest::ScriptRig;
using namespace Quarn;

namespace {

// Runs small scripts on a rig and compares the sound calls they cause with expected lists. The
// tests put a SoundProbe in the engine's _sound, prepare the running set, variables or rooms, run
// the source through runAs, and then read the probe's logs and the engine's state. Queued sounds
// and sound passes are logged and handed on to Sound, so its own bookkeeping still happens, while
// stops are only logged. Queries go to a separate log, so they never disturb a comparison of
// calls.
class SoundProbe : public Sound {
public:
	explicit SoundProbe(QuarnEngine *vm) : Sound(vm, nullptr, false) {}
	// The answer, 1 or 0, comes from the running set alone. The method is const, which is why the
	// log it writes to is mutable.
	int isSoundRunning(int sound) const override {
		asked.push_back("running " + std::to_string(sound));
		return running.count(sound) ? 1 : 0;
	}
	void addSoundToQueue(int sound, int offset, int channel, int flags, int freq, int pan, int vol) override {
		calls.push_back("queue " + std::to_string(sound));
		Sound::addSoundToQueue(sound, offset, channel, flags, freq, pan, vol);
	}
	// Stops end here and do not reach Sound, so they cannot change what an earlier start left in
	// the base class.
	void stopSound(int sound) override { calls.push_back("stop " + std::to_string(sound)); }
	void stopAllSounds() override { calls.push_back("stop all"); }
	void processSound() override {
		calls.push_back("process");
		Sound::processSound();
	}

	std::set<int> running;
	std::vector<std::string> calls;
	mutable std::vector<std::string> asked;
};

// Call this once the rig exists and before its script runs. The old sound object is deleted and
// vm._sound then points to the probe, so callers do not delete it and may use the reference only
// while the engine keeps it.
SoundProbe &installProbe(ScriptRig &rig) {
	QuarnEngine &vm = rig.vm();
	delete vm._sound;
	SoundProbe *probe = new SoundProbe(&vm);
	vm._sound = probe;
	return *probe;
}

using Calls = std::vector<std::string>;

TEST(ScriptV5Sound, StartsStopsAndQueries) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	SoundProbe &probe = installProbe(rig);
	probe.running = {7};
	vm._quarnVars[50] = 12;
	// Any value but 0 would do: it makes the reset to 0 visible.
	TVAR(vm, VAR_MUSIC_TIMER) = 99;
	EXPECT_EQ(rig.runAs(1, "startSound 7\nstartSound V50\nstartMusic 8\nstopSound 7\nstopMusic\n"
	                       "isSoundRunning V101, 7\nisSoundRunning V102, 9\nisSoundRunning V103, 0\n"
	                       "stopObjectCode"),
	          "");
	// The variable operand arrives as its value, 12 from V50. startMusic goes through the same
	// queue as startSound, and stopMusic stops every sound instead of naming one.
	EXPECT_EQ(probe.calls, (Calls{"queue 7", "queue 12", "queue 8", "stop 7", "stop all"}));
	EXPECT_EQ(probe._lastSound, 8);
	EXPECT_EQ(TVAR(vm, VAR_MUSIC_TIMER), 0) << "a sound start resets the music timer";
	EXPECT_EQ(vm._quarnVars[101], 1);
	EXPECT_EQ(vm._quarnVars[102], 0);
	EXPECT_EQ(vm._quarnVars[103], 0);
	EXPECT_EQ(probe.asked, (Calls{"running 7", "running 9"})) << "sound 0 is not asked about";
}

TEST(ScriptV5Sound, AVersionWithoutTheMusicTimerStartsItsSoundsAllTheSame) {
	ScriptRig v3(3, GF_V3_256COLORS);
	// The variable's index, not its value, is replaced here; starting a sound must cope with an
	// index that names no music timer.
	v3.vm().VAR_MUSIC_TIMER = 0xFF;
	SoundProbe &probe = installProbe(v3);
	EXPECT_EQ(v3.runAs(1, "startSound 4\nstopObjectCode"), "");
	EXPECT_EQ(probe.calls, (Calls{"queue 4"}));
}

TEST(ScriptV5Sound, SoundCommands) {
	ScriptRig rig(5);
	SoundProbe &probe = installProbe(rig);
	rig.vm()._quarnVars[50] = -3;
	EXPECT_EQ(rig.runAs(1, "soundKludge [0x10F, 8, V50]\nsoundKludge []\nstopObjectCode"), "");
	// A record is its word count followed by its words: 3, 0x10F, 8, -3 for the first list and a
	// lone 0 for the empty one, 5 words together.
	EXPECT_EQ(probe._soundCommandQuePos, 5);
	EXPECT_EQ(std::vector<int16>(probe._soundCommandQue, probe._soundCommandQue + 5),
	          (std::vector<int16>{3, 0x10F, 8, -3, 0}));
	// Queueing a record does not run the sound pass; the words wait for the next one.
	EXPECT_TRUE(probe.calls.empty());
	// -1 first runs the sound pass at once and queues nothing.
	EXPECT_EQ(rig.runAs(1, "soundKludge [-1, 5]\nstopObjectCode"), "");
	EXPECT_EQ(probe.calls, (Calls{"process"}));
	// The pass has also used up the five words queued before it.
	EXPECT_EQ(probe._soundCommandQuePos, 0);
	// A record the queue cannot hold is dropped, never written past it.
	std::string fill;
	for (int i = 0; i < 11; ++i)
		fill += "soundKludge [1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23]\n";
	EXPECT_EQ(rig.runAs(1, fill + "stopObjectCode"), "");
	// Each record takes 23 words and its count, 24 in all. Ten records fill 240 words; the
	// eleventh would need 264 and is dropped whole, leaving the position where it was.
	EXPECT_EQ(probe._soundCommandQuePos, 10 * 24);
	EXPECT_EQ(rig.harness().warnings(),
	          (std::vector<std::string>{"Sound command queue full: a record of 23 words dropped"}));
}

TEST(ScriptV5Sound, FmTownsVersion3AsksTheCdInsteadOfStartingMusic) {
	ScriptRig rig(3, GF_V3_256COLORS, QuarnTest::Harness::kTestGameIdByte, Common::kPlatformFMTowns);
	QuarnEngine &vm = rig.vm();
	SoundProbe &probe = installProbe(rig);
	QuarnTest::TownsPlayerDouble *towns = new QuarnTest::TownsPlayerDouble("Player_Towns_v1");
	// Both pointers name the same double, so the volumes set on it below are the ones the script
	// reads back.
	vm._musicEngine = vm._townsPlayer = towns;
	towns->setVolumeCD(100, 51);
	probe._currentCDSound = 23;
	// The instructions are given as raw bytes: the opcode 0x02, the result variable as a low and a
	// high byte, then the operand that selects the question. The answers land in V100 to V103.
	EXPECT_EQ(rig.runAs(1, "db 0x02, 100, 0, 254\ndb 0x02, 101, 0, 255\ndb 0x02, 102, 0, 0\n"
	                       "db 0x02, 103, 0, 7\nstopObjectCode"),
	          "");
	EXPECT_EQ(vm._quarnVars[100], 23);
	// (100 + 51 + 1) / 2 is 76, where plain integer division of 151 would give 75.
	EXPECT_EQ(vm._quarnVars[101], 76) << "the rounded-up average";
	EXPECT_EQ(vm._quarnVars[102], 1) << "no CD audio plays";
	EXPECT_EQ(vm._quarnVars[103], 0);
	EXPECT_TRUE(probe.calls.empty());
	// Version 5 on the FM-Towns starts it.
	ScriptRig v5(5, 0, GID_MONKEY, Common::kPlatformFMTowns);
	SoundProbe &p5 = installProbe(v5);
	EXPECT_EQ(v5.runAs(1, "startMusic 3\nstopObjectCode"), "");
	EXPECT_EQ(p5.calls, (Calls{"queue 3"}));
}

// One correction and the game it belongs to. The enhancements are switched on only for the run
// with the conditions met; a row that has 0 there must make the difference in its setup, through
// the bool.
struct SoundCorrection {
	const char *name;
	int version;
	byte id;
	Common::Platform platform;
	uint32 features;
	int enhancements;
	int slot;
	const char *source;
	std::function<void(ScriptRig &, SoundProbe &, bool)> setup; // bool: the conditions are met
	std::function<void(ScriptRig &, SoundProbe &, bool)> check;
};

const SoundCorrection kCorrections[] = {
    {"monkey2: the music waits for Largo's theme", 5, GID_MONKEY2, Common::kPlatformDOS, 0, 0, 1,
     "move V99, 1\nstartSound 110\nmove V100, 1",
     [](ScriptRig &, SoundProbe &probe, bool met) {
	     // The row needs no enhancement, so only the running sound 151 separates the two runs.
	     if (met)
		     probe.running = {151};
     },
     [](ScriptRig &rig, SoundProbe &probe, bool met) {
	     EXPECT_EQ(rig.vm()._quarnVars[100], met ? 0 : 1);
	     EXPECT_EQ(probe.calls, met ? Calls{} : Calls{"queue 110"});
	     if (met) {
		     // The first instruction starts at offset 8 and the move into V99 takes 5 bytes:
		     // opcode, variable word and value word. The slot therefore points at startSound
		     // again, at 13, and will repeat it when it next runs.
		     EXPECT_EQ(rig.vm()._slots[1].offset, 8u + 5u) << "at the instruction's opcode byte";
		     EXPECT_EQ(rig.vm()._slots[1].status, ssRunning);
	     }
     }},
    {"monkey2 on the Amiga does not wait", 5, GID_MONKEY2, Common::kPlatformAmiga, 0, 0, 1, "startSound 103",
     [](ScriptRig &, SoundProbe &probe, bool) { probe.running = {151}; },
     [](ScriptRig &, SoundProbe &probe, bool) { EXPECT_EQ(probe.calls, Calls{"queue 103"}); }},
    {"indy3 fm-towns: the lamp flickers with its sound", 5, GID_INDY3, Common::kPlatformFMTowns, 0, 0x8, 132,
     "move L0, 3\nmove L12, 2\nstartSound 58",
     [](ScriptRig &rig, SoundProbe &, bool) {
	     // The lamp has to be in the current room's object list and owned by the room. Both runs
	     // get the same state, so the enhancement bit alone decides.
	     QuarnEngine &vm = rig.vm();
	     vm._currentRoom = 12;
	     RoomObject lamp;
	     lamp.number = 947;
	     vm._roomObjects.push_back(lamp);
	     vm._objectOwnerTable[947] = QuarnEngine::kOwnerRoom;
	     vm._bgNeedsRedraw = false;
	     vm._drawObjectQueNr = 1; // a pending draw, which a clear of the queue drops
     },
     [](ScriptRig &rig, SoundProbe &probe, bool met) {
	     QuarnEngine &vm = rig.vm();
	     EXPECT_EQ(probe.calls, Calls{"queue 58"});
	     // Local 12 is 2, below the limit 3 in local 0, so the lamp goes from state 0 to 1.
	     // Without the enhancement the sound still starts but the object is left alone.
	     EXPECT_EQ(vm._objectStateTable[947], met ? 1 : 0);
	     EXPECT_EQ(vm._bgNeedsRedraw, met) << "the lamp's place is drawn again";
	     EXPECT_EQ(vm._drawObjectQueNr, met ? 0 : 1);
     }},
    {"monkey cd: the music of room 43 plays on", 5, GID_MONKEY, Common::kPlatformDOS, GF_CD_AUDIO, 0x10, 10001,
     "stopSound 126",
     [](ScriptRig &rig, SoundProbe &, bool) {
	     TVAR(rig.vm(), VAR_ROOM) = 43;
	     TVAR(rig.vm(), VAR_NEW_ROOM) = 76;
     },
     [](ScriptRig &, SoundProbe &probe, bool met) { EXPECT_EQ(probe.calls, met ? Calls{} : Calls{"stop 126"}); }},
    {"maniac nes: the stopped sound is forgotten", 5, GID_MANIAC, Common::kPlatformNES, 0, 0x10, 50, "stopSound 75",
     [](ScriptRig &rig, SoundProbe &, bool) {
	     TVAR(rig.vm(), VAR_EGO) = 6;
	     rig.vm()._quarnVars[224] = 75;
     },
     [](ScriptRig &rig, SoundProbe &probe, bool met) {
	     // V224 held the number of the stopped sound. The stop itself is passed on in both runs;
	     // only the clearing of the variable depends on the enhancement.
	     EXPECT_EQ(rig.vm()._quarnVars[224], met ? 0 : 75);
	     EXPECT_EQ(probe.calls, Calls{"stop 75"});
     }},
};

TEST(ScriptV5Sound, EachCorrectionActsOnlyWhenItsConditionsHold) {
	for (const SoundCorrection &c : kCorrections) {
		for (bool met : {true, false}) {
			SCOPED_TRACE(std::string(c.name) + (met ? ": conditions met" : ": enhancement off or condition missed"));
			ScriptRig rig(c.version, c.features, c.id, c.platform, met ? c.enhancements : 0);
			rig.prepareActorsAndObjects();
			SoundProbe &probe = installProbe(rig);
			// The setup comes after the probe is installed because it may fill the running set,
			// and before the script because it sets what the script meets.
			c.setup(rig, probe, met);
			EXPECT_EQ(rig.runAs(c.slot, std::string(c.source) + "\nstopObjectCode"), "");
			c.check(rig, probe, met);
		}
	}
}

TEST(ScriptV5Sound, TheLampOfIndy3OnTheFmTowns) {
	// A lamp in state 0 with a count below the limit goes to 1; in the other rows it ends at 0. So
	// {0, 2, 3} gives 1, while {1, 2, 3} and {7, 3, 3} give 0.
	const struct {
		int state, count, limit; // the lamp's state, local variables 12 and 0
		int after;
	} rows[] = {{0, 2, 3, 1}, {1, 2, 3, 0}, {1, 3, 3, 0}, {7, 3, 3, 0}, {0, 3, 3, 0}, {0, 4, 3, 0}};
	for (const auto &row : rows) {
		SCOPED_TRACE("state " + std::to_string(row.state) + ", count " + std::to_string(row.count));
		ScriptRig rig(5, 0, GID_INDY3, Common::kPlatformFMTowns, 0x8);
		rig.prepareActorsAndObjects();
		QuarnEngine &vm = rig.vm();
		installProbe(rig);
		vm._currentRoom = 12;
		RoomObject lamp;
		lamp.number = 947;
		vm._roomObjects.push_back(lamp);
		vm._objectOwnerTable[947] = QuarnEngine::kOwnerRoom;
		vm._objectStateTable[947] = (byte)row.state;
		vm._bgNeedsRedraw = false;
		EXPECT_EQ(rig.runAs(132, "move L0, " + std::to_string(row.limit) + "\nmove L12, " + std::to_string(row.count) +
		                             "\nstartSound 58\nstopObjectCode"),
		          "");
		EXPECT_EQ(vm._objectStateTable[947], row.after);
		// State 0 with the count at or past the limit stays 0, so nothing is redrawn. States 1 and
		// 7 do change to 0 and need the redraw.
		const bool untouched = row.state == 0 && row.count >= row.limit;
		EXPECT_EQ(vm._bgNeedsRedraw, !untouched) << "the lamp's place is drawn again";
	}
}

} // namespace
