// The frame loop on the harness's clock: pacing, the tick rules, fast mode, late frames,
// the clock's wrap, quitting, determinism, HE timers and the slot-0 save correction.
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/searchman.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn_v0.h"
#include "engines/quarn/sound/sound.h"
#include "graphics/macgui/window_manager.h"
#include "harness.h"
#include "mac_resource_file.h"
#include "script_rig.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::ScriptRig;
using testing::ElementsAre;

// A slot waiting long enough that the run never wakes it: its delay shows the ticks counted.
const int kLongDelay = 100000;

// The slot is paused with a nonzero delay, so a test can work out the ticks counted by subtracting
// what is left in the delay from kLongDelay. Call it after createEngine and before runFrames.
void addWaitingSlot(QuarnEngine &vm) {
	vm._slots[1].status = Quarn::ssPaused;
	vm._slots[1].delay = kLongDelay;
	vm._slots[1].number = 1;
}

// One row of the pacing table. The two tick counts are separate because the timer variables take a
// step's whole delta while script delays may take less: a timer of 20 moves the variables by 20
// and the delays by 15.
struct PacingCase {
	const char *name;
	int version;
	byte id;
	Common::Platform platform;
	int timerNext; // -1: leave the variable alone
	byte fastMode;
	int expectedDelta;   // ticks a step counts
	int expectedCounted; // ticks a step counts down script delays
	double msPerFrame;   // average wait
};

// Milliseconds in one tick at a 240 Hz timer. A tick lasts four timer periods, so 4 * 1000 / 240
// is about 16.667.
const double kTick240 = 4000.0 / 240.0;

// The DOS rows divide by the same frequencies that kFrequencyCases expects, so a changed frequency
// has to be changed in both tables. The two fast-mode rows keep 4 ticks a step and alter only the
// real time, because fast mode shortens the wait and not the game's own count.
const PacingCase kPacingCases[] = {
    {"a timer of 0 gives one tick", 5, 255, Common::kPlatformMacintosh, 0, 0, 1, 1, kTick240},
    {"a negative timer gives one tick", 5, 255, Common::kPlatformMacintosh, -7, 0, 1, 1, kTick240},
    {"three ticks", 5, 255, Common::kPlatformMacintosh, 3, 0, 3, 3, 3 * kTick240},
    {"the version-5 DOS rate", 5, 255, Common::kPlatformDOS, 4, 0, 4, 4, 4 * 4000.0 / 239.99215644779667},
    {"Maniac Mansion v1 rounds 4 up to 6", 1, Quarn::GID_MANIAC, Common::kPlatformDOS, 4, 0, 6, 6,
     6 * 4000.0 / 218.4781494140625},
    {"Maniac Mansion v1 keeps 3", 1, Quarn::GID_MANIAC, Common::kPlatformDOS, 3, 0, 3, 3,
     3 * 4000.0 / 218.4781494140625},
    {"the NES release waits 4", 1, Quarn::GID_MANIAC, Common::kPlatformNES, 4, 0, 4, 4, 4 * kTick240},
    {"a delta above 15 counts delays by 15", 5, 255, Common::kPlatformMacintosh, 20, 0, 20, 15, 20 * kTick240},
    {"version 0 has no timer variable and waits 4", 0, 255, Common::kPlatformC64, -1, 0, 4, 4, 4 * kTick240},
    {"fast-mode bit 1 runs frames back to back", 5, 255, Common::kPlatformMacintosh, 4, 2, 4, 4, 0},
    {"fast-mode bit 0 lasts 10 ms a frame", 5, 255, Common::kPlatformMacintosh, 4, 1, 4, 4, 10},
};

// Each row gets a new harness and engine, so neither the clock nor the counters carry over. The
// delays and timer variables show the ticks counted, and the harness clock shows the time waited.
TEST(QuarnFrameLoop, PacingOnTheHarnessClock) {
	const int kFrames = 12;
	for (const PacingCase &c : kPacingCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(c.version, 0, c.platform, 0, c.id));
		// The version-0 row has no such variable to write to, so it is marked -1 and left out
		// here. The other negative row, -7, is a real value that must reach the engine.
		if (c.timerNext != -1)
			TVAR(vm, VAR_TIMER_NEXT) = c.timerNext;
		vm._fastMode = c.fastMode;
		// Large enough not to run out: the most a row takes away is 12 frames of 15 ticks, or 180.
		vm._talkDelay = 1000;
		addWaitingSlot(vm);

		ASSERT_EQ(h.runFrames(kFrames).getCode(), Common::kNoError);
		ASSERT_EQ(h.framesRun(), kFrames);

		EXPECT_EQ(vm._slots[1].delay, kLongDelay - kFrames * c.expectedCounted);
		EXPECT_EQ(vm._talkDelay, 1000 - kFrames * c.expectedCounted);
		// 0xFF marks a variable that this version does not have, and indexing with it would read
		// something unrelated.
		if (vm.VAR_TIMER != 0xFF) {
			EXPECT_EQ(TVAR(vm, VAR_TIMER), c.expectedDelta);
			EXPECT_EQ(TVAR(vm, VAR_TIMER_TOTAL), kFrames * c.expectedDelta);
			EXPECT_EQ(TVAR(vm, VAR_TMR_1), kFrames * c.expectedDelta) << "timers advance by the whole delta";
		}
		// The fractions of a millisecond are carried: the whole run lasts the exact sum.
		const double expected = kFrames * c.msPerFrame;
		// A tolerance of 1 ms is tight enough to catch lost fractions. The version-5 DOS row waits
		// about 66.67 ms a frame, 800 ms in all; cutting every frame to 66 ms would end at 792.
		EXPECT_NEAR((double)h.frameMillis().back(), expected, 1.0);
		EXPECT_LE(h.system().maxDelay, 10u) << "no sleep is longer than 10 ms";
	}
}

// The exact ends are 16.67, 33.33, 50, 66.67, 83.33 and 100, and the clock shows their whole
// parts. Cutting each wait on its own would give 16, 32, 48 and drift further with every frame.
TEST(QuarnFrameLoop, FractionsOfAMillisecondAreCarriedFrameByFrame) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh));
	TVAR(vm, VAR_TIMER_NEXT) = 1; // 16.667 ms a frame
	h.runFrames(6);
	EXPECT_THAT(h.frameMillis(), ElementsAre(16, 33, 50, 66, 83, 100));
}

// The same game, room and timer run twice, and only the setting differs. Room 14 is the one room
// tried here.
TEST(QuarnFrameLoop, TheTimingEnhancementPacesThreeRoomsAtThreeTicks) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(3, 0, Common::kPlatformDOS, 0x100, Quarn::GID_INDY3));
	TVAR(vm, VAR_TIMER_NEXT) = 6;
	vm._currentRoom = 14;
	h.runFrames(2);
	EXPECT_EQ(TVAR(vm, VAR_TIMER), 6) << "without the enhancement the game's own timer stands";

	// The setting is written before the second engine is created, so that engine has it from its
	// start. The first engine is not used after this point.
	ConfMan.setInt("enhancements", 0x1FF, Harness::kTarget);
	QuarnEngine &enhanced = h.createEngine(Harness::record(3, 0, Common::kPlatformDOS, 0x100, Quarn::GID_INDY3));
	TVAR(enhanced, VAR_TIMER_NEXT) = 6;
	enhanced._currentRoom = 14;
	h.runFrames(2);
	EXPECT_EQ(TVAR(enhanced, VAR_TIMER), 3);
}

// With a timer of 4 and three refreshes counted, the step counts 1 + 12 / 3 = 5 ticks. The counter
// must be back at 0 afterwards, or the same refreshes would alter the following frame too.
TEST(QuarnFrameLoop, SmoothScrollRefreshesShortenTheNextFrame) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh));
	TVAR(vm, VAR_TIMER_NEXT) = 4;
	vm._scrollRefreshCount = 3;
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_TIMER), 1 + (3 * 4) / 3);
	EXPECT_EQ(vm._scrollRefreshCount, 0);
}

TEST(QuarnFrameLoop, VersionZeroAddsTheCostOfItsDrawing) {
	Harness h;
	// createEngine returns the base class; the cast holds because a version-0 record makes a
	// QuarnEngine_v0.
	auto &vm = static_cast<Quarn::QuarnEngine_v0 &>(h.createEngine(Harness::record(0, 0, Common::kPlatformC64)));
	vm._v0Delay.objectCount = 1;       // 7
	vm._v0Delay.objectStripCount = 5;  // 3
	vm._v0Delay.actorCount = 2;        // 4
	vm._v0Delay.costumeFrameCount = 3; // 0.9
	vm._v0Delay.cameraMoved = true;    // 3.6, then 0.5 rounds
	// The parts add up to 7 + 3 + 4 + 0.9 + 3.6 + 0.5 = 19. The fraction is dropped only from the
	// final sum, so the small costs count together.
	EXPECT_EQ(vm.calcV0FrameDelay(), 19);
	EXPECT_EQ(vm._v0Delay.objectCount, 0);
	EXPECT_FALSE(vm._v0Delay.cameraMoved);
	// Reading the cost also clears it, so drawing is paid for once. With nothing drawn only the
	// rounding 0.5 is left, which cuts to 0.
	EXPECT_EQ(vm.calcV0FrameDelay(), 0);

	addWaitingSlot(vm);
	vm._v0Delay.actorCount = 3; // 6.5 → 6 extra ticks on the first frame
	h.runFrames(2);
	// The first frame takes the usual 4 ticks and the 6 extra ones; the second takes 4 alone,
	// because the first has used up the actor count.
	EXPECT_EQ(vm._slots[1].delay, kLongDelay - (4 + 6) - 4);
}

// Each step hands its object redraws and their strips to the pacing and starts counting anew;
// only version 0 paces by them.
TEST(QuarnFrameLoop, AStepReadsAndClearsItsDrawingWork) {
	for (const int version : {0, 5}) {
		SCOPED_TRACE(version);
		Harness h;
		QuarnEngine &vm =
		    h.createEngine(Harness::record(version, 0, version ? Common::kPlatformDOS : Common::kPlatformC64));
		// Counter 0 holds the object redraws and counter 1 their strips. They are set before the
		// run as if drawing had already happened.
		vm._drawWorkCounters[0] = 1;
		vm._drawWorkCounters[1] = 5;
		h.runFrames(1);
		EXPECT_EQ(vm._drawWorkCounters[0], 0u);
		EXPECT_EQ(vm._drawWorkCounters[1], 0u);
		// The step moves the counters into _v0Delay after its own wait, so the cost is still
		// unpaid when the run ends and can be read here. Calling calcV0FrameDelay comes last
		// because it clears the fields checked before it.
		if (version == 0) {
			auto &v0 = static_cast<Quarn::QuarnEngine_v0 &>(vm);
			EXPECT_EQ(v0._v0Delay.objectCount, 1);
			EXPECT_EQ(v0._v0Delay.objectStripCount, 5);
			EXPECT_EQ(v0.calcV0FrameDelay(), 10) << "7 + 3, and 0.5 rounds";
		}
	}
}

// The first wait is due at 50 ms. If the update ends at 100, the frame is exactly 50 ms late and
// the planned time of 50 stands; at 101 it is 51 ms late, so the timing starts again from the
// present clock. The cases 100 and 101 pin that limit from both sides.
TEST(QuarnFrameLoop, LateFramesRestartTheTimingOnlyPastFiftyMilliseconds) {
	struct Case {
		uint32 cost; // each screen update takes this long; a frame asks for 50 ms
		uint32 lastWait;
	};
	// A wait that starts at 0 aims at 50; the first update ends at the cost, or at 50 or 60
	// when the update is cheaper than the wait.
	const Case cases[] = {{0, 50}, {30, 50}, {49, 50}, {100, 50}, {101, 101}, {120, 120}};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.cost);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh));
		TVAR(vm, VAR_TIMER_NEXT) = 3;
		h.system().updateScreenCost = c.cost;
		// One frame only, since _lastWaitTime is overwritten by each wait and the table describes
		// the first.
		h.runFrames(1);
		EXPECT_EQ(vm._lastWaitTime, c.lastWait);
	}
}

TEST(QuarnFrameLoop, PacingHoldsAcrossTheClockWrap) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh));
	TVAR(vm, VAR_TIMER_NEXT) = 3;
	// The clock reaches its highest value 120 ms into the run, so the third frame, ending 150 ms
	// after the start, is the first past the wrap and reads 29.
	const uint32 start = 0xFFFFFFFFu - 120;
	h.system().setMillis(start);
	h.runFrames(6);
	// The difference is cast back to 32 bits so that it wraps as the clock does: 29 minus the
	// start gives 150 again.
	for (size_t i = 0; i < h.frameMillis().size(); ++i)
		EXPECT_EQ((uint32)(h.frameMillis()[i] - start), 50u * (i + 1));
}

// A version-5 engine whose quit script, script 7, counts its runs in variable 120.
struct QuitRig {
	explicit QuitRig(Common::Platform platform = Common::kPlatformDOS)
	    : rig(5, 0, Harness::kTestGameIdByte, platform), vm(rig.vm()), h(rig.harness()) {
		// Variable 250 holds the number of the quit script, and the next line puts 7 there. The
		// engine finds the script through the variable, so both are needed.
		vm.VAR_QUIT_SCRIPT = 250;
		vm._quarnVars[250] = 7;
		rig.setScript(7, "increment V120\nstopObjectCode");
	}
	// The rig must stay declared before the two references: members are initialised in the order
	// of their declaration, and both references are taken from it.
	ScriptRig rig;
	QuarnEngine &vm;
	Harness &h;
};

// One step is run with work prepared for each part of it, and every part leaves a trace that is
// checked afterwards: a script variable, the camera position, the sound queue, the resource age.
TEST(QuarnFrameLoop, AGameStepDoesEachOfItsWorks) {
	QuitRig q(Common::kPlatformMacintosh);
	QuarnEngine &vm = q.vm;
	// The boot script counts the steps that run the scripts.
	q.rig.setScript(1, "top:\nincrement V100\nbreakHere\njumpRelative top");
	vm._currentRoom = 1;
	vm._cursorState = 1;
	vm._roomWidth = 640;
	// The limits and the room width leave space for the pan: its target of 400 lies between 160
	// and 480, so the camera is not held at its starting place.
	TVAR(vm, VAR_CAMERA_MIN_X) = 160;
	TVAR(vm, VAR_CAMERA_MAX_X) = 480;
	vm._camera.curX = 160;
	// This only sets the target. The check for a position above 160 therefore shows that the step
	// itself moved the camera.
	vm.panCameraTo(400, 0);
	const int16 commands[] = {2, 1, 2};
	memcpy(vm._sound->_soundCommandQue, commands, sizeof(commands));
	// The position is the number of entries waiting, so it has to match the three copied above.
	vm._sound->_soundCommandQuePos = 3;
	// Kept to compare with after the run. The sum is cast to a byte in the check, so a tick of 255
	// correctly becomes 0.
	const byte tick = vm._res->_expireTick;
	q.h.runFrames(1);
	EXPECT_EQ(vm._quarnVars[100], 2) << "the boot and the step's turn";
	EXPECT_GT(vm._camera.curX, 160) << "the camera moved on";
	EXPECT_EQ(vm._sound->_soundCommandQuePos, 0) << "the sound queues ran";
	EXPECT_EQ(vm._res->_expireTick, (byte)(tick + 1)) << "the resources aged";
	EXPECT_EQ(vm._quarnVars[120], 1) << "the quit script ran as the run ended";
	EXPECT_TRUE(q.h.system().mouseVisible);
	EXPECT_EQ(TVAR(vm, VAR_DEBUGMODE), 0);
}

// The limit of 100 frames is far above what is needed, so the event ends the run. The third step
// still gives the scripts their turn but stops before the resources age, which is why the scripts
// count three turns and the tick only two.
TEST(QuarnFrameLoop, AQuitEventEndsTheLoopAndRunsTheQuitScript) {
	QuitRig q;
	QuarnEngine &vm = q.vm;
	q.rig.setScript(1, "top:\nincrement V100\nbreakHere\njumpRelative top");
	vm._currentRoom = 1;
	const byte tick = vm._res->_expireTick;
	ASSERT_TRUE(q.h.setEventScript("frame 3: quit\n"));
	EXPECT_EQ(q.h.runFrames(100).getCode(), Common::kNoError);
	EXPECT_EQ(q.h.framesRun(), 3);
	EXPECT_EQ(vm._quarnVars[120], 1);
	EXPECT_EQ(vm._quarnVars[100], 4) << "the boot and three steps' turns";
	EXPECT_EQ(vm._res->_expireTick, (byte)(tick + 2)) << "the step that saw the quit ends after its scripts";
}

TEST(QuarnFrameLoop, ACompleteRedrawReappliesTheSoundSettingsOnceStartUpIsComplete) {
	for (bool complete : {false, true}) {
		SCOPED_TRACE(complete);
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		// Set after the engine has been created, so the mixer can show 77 only if the redraw
		// applies the settings again.
		ConfMan.setInt("music_volume", 77, Harness::kTarget);
		vm._setupIsComplete = complete;
		vm._completeScreenRedraw = true;
		h.runFrames(1);
		EXPECT_FALSE(vm._completeScreenRedraw);
		// The comparison works both ways: the volume must be 77 when start-up is complete and must
		// not be 77 when it isn't. The redraw flag is cleared in either case.
		EXPECT_EQ(h.system().getMixer()->getVolumeForSoundType(Audio::Mixer::kMusicSoundType) == 77, complete);
	}
}

TEST(QuarnFrameLoop, APausedEngineWaitsButRunsNoStep) {
	QuitRig q(Common::kPlatformMacintosh);
	QuarnEngine &vm = q.vm;
	q.rig.setScript(1, "stopObjectCode");
	TVAR(vm, VAR_TIMER_NEXT) = 3;
	{
		// The token holds the pause for as long as it lives. The inner block ends its life, and
		// the check after the block sees the sound running again.
		PauseToken pause = vm.pauseEngine();
		EXPECT_TRUE(vm._sound->isPaused());
		q.h.system().events().clear();
		// Nothing counts the steps now; quit from the wait instead.
		ASSERT_TRUE(q.h.setEventScript(""));
		Common::Event quit;
		quit.type = Common::EVENT_QUIT;
		q.h.system().setMillis(0);
		// The resources age once in each full step, so an unchanged tick shows that none was
		// completed.
		const byte tick = vm._res->_expireTick;
		q.h.events().pushEvent(quit);
		// go is called directly because runFrames stops by counting steps, and a paused engine
		// makes none. The quit event already waiting is what lets the call return.
		vm.go();
		EXPECT_EQ(vm._res->_expireTick, tick) << "no step ran";
		EXPECT_EQ(vm._quarnVars[120], 1) << "the quit script ran";
	}
	EXPECT_FALSE(vm._sound->isPaused());
}

// The first run stores its hashes and the second is compared with them. Each run builds its own
// harness, so any difference comes from the engine or the harness and not from leftover state.
TEST(QuarnFrameLoop, TheSameRunTwiceGivesTheSameHashes) {
	const std::string script = "frame 2: mousemove 100 50\n"
	                           "frame 4: lbuttondown 100 50\n"
	                           "frame 5: lbuttonup 100 50\n"
	                           "frame 6: keydown 97\n";
	std::vector<uint64_t> first, firstFrames;
	for (int run = 0; run < 2; ++run) {
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		TVAR(vm, VAR_TIMER_NEXT) = 2;
		vm._currentRoom = 3;
		addWaitingSlot(vm);
		ASSERT_TRUE(h.setEventScript(script));
		h.runFrames(8);
		ASSERT_EQ(h.stateHashes().size(), 8u);
		if (run == 0) {
			first = h.stateHashes();
			firstFrames = h.frameHashes();
			// Guards the comparison itself: a hash that never changed would make the two runs look
			// equal whatever they did.
			EXPECT_NE(first[0], first[1]) << "each step changes the timers";
			EXPECT_EQ(TVAR(vm, VAR_MOUSE_X), 100);
			EXPECT_EQ(TVAR(vm, VAR_MOUSE_Y), 50);
			EXPECT_TRUE(vm._keyDownMap[97]) << "the key is still held";
		} else {
			EXPECT_EQ(h.stateHashes(), first);
			EXPECT_EQ(h.frameHashes(), firstFrames);
		}
	}
}

TEST(QuarnFrameLoop, MouseEventsArriveAtTheirFrame) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	ASSERT_TRUE(h.setEventScript("frame 3: mousemove 7 25\n"));
	// Two frames stop just short of the event, so the mouse is still at 0. The second call runs
	// far enough to reach it.
	h.runFrames(2);
	EXPECT_EQ(TVAR(vm, VAR_MOUSE_X), 0);
	h.runFrames(3);
	EXPECT_EQ(TVAR(vm, VAR_MOUSE_X), 7);
	EXPECT_EQ(TVAR(vm, VAR_VIRT_MOUSE_Y), 9) << "rows count from the room's top line, 16";
}

// Columns are given in units of 8 pixels and rows in units of 2, after the 16 lines above the room
// are taken off: 160 / 8 = 20, (116 - 16) / 2 = 50, and the camera's 80 / 8 = 10.
TEST(QuarnFrameLoop, OldVersionsGiveTheMouseInCoarseUnits) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(2));
	vm._camera.curX = 80;
	ASSERT_TRUE(h.setEventScript("frame 1: mousemove 160 116\n"));
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_VIRT_MOUSE_X), 20);
	EXPECT_EQ(TVAR(vm, VAR_VIRT_MOUSE_Y), 50);
	EXPECT_EQ(TVAR(vm, VAR_CAMERA_POS_X), 10);
}

TEST(QuarnFrameLoop, VersionZeroTellsTheScriptsWhetherItsSoundRuns) {
	Harness h;
	auto &vm = static_cast<Quarn::QuarnEngine_v0 &>(h.createEngine(Harness::record(0, 0, Common::kPlatformC64)));
	// A front end that says which sound runs.
	struct OneSoundRuns : Quarn::Sound {
		explicit OneSoundRuns(Quarn::QuarnEngine *vm) : Sound(vm, nullptr, false) {}
		// Sound 0 never counts as running, so setting running to 0 means silence.
		int isSoundRunning(int sound) const override { return sound != 0 && sound == running; }
		int running = 0;
	};
	OneSoundRuns *sound = new OneSoundRuns(&vm);
	// The engine's own object is deleted before its pointer is replaced, as nothing would point to
	// it afterwards.
	delete vm._sound;
	vm._sound = sound;
	// The engine asks about the last sound started. This stays 12 throughout, so only the front
	// end's answer changes between the two frames.
	sound->_lastSound = 12;
	sound->running = 12;
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_IS_SOUND_RUNNING), 1);
	sound->running = 0;
	h.runFrames(1);
	EXPECT_EQ(TVAR(vm, VAR_IS_SOUND_RUNNING), 0);
}

// The switch is read on every step: the first frame mutes the mixer and the second, with the sound
// back on, lifts the mute. The flag _mixerMutedByGUI goes up and down with it.
TEST(QuarnFrameLoop, OldVersionsMuteTheirBuiltInSoundWhileTheGameSwitchesItOff) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(4));
	vm._useOriginalGUI = true;
	vm._sound->_musicType = 2;
	vm._soundEnabled = 0;
	h.runFrames(1);
	Audio::Mixer *mixer = h.system().getMixer();
	EXPECT_TRUE(vm._mixerMutedByGUI);
	EXPECT_TRUE(mixer->isSoundTypeMuted(Audio::Mixer::kMusicSoundType));
	EXPECT_TRUE(mixer->isSoundTypeMuted(Audio::Mixer::kPlainSoundType));
	vm._soundEnabled = 1;
	h.runFrames(1);
	EXPECT_FALSE(vm._mixerMutedByGUI);
	EXPECT_FALSE(mixer->isSoundTypeMuted(Audio::Mixer::kMusicSoundType));
}

TEST(QuarnFrameLoop, HETimersCountMilliseconds) {
	Harness h;
	auto &vm = static_cast<Quarn::QuarnEngine_v60he &>(h.createEngine(Harness::record(6, 60)));
	// A start other than 0 shows that the timers return the time since they were set and not the
	// clock itself, which reads 1250 at the end.
	h.system().setMillis(1000);
	vm.setHETimer(1);
	// 1 and 15 are the two ends of the allowed range.
	vm.setHETimer(15);
	h.system().advanceMillis(250);
	EXPECT_EQ(vm.getHETimer(1), 250);
	EXPECT_EQ(vm.getHETimer(15), 250);
}

// The engine is built inside the EXPECT_EXIT block, so the fatal error ends only the child
// process. Suites whose names end in DeathTest are run by GoogleTest before the others.
TEST(QuarnFrameLoopDeathTest, HETimersOutOfRangeAreFatal) {
	// The messages are matched as regular expressions, hence the escaped brackets. 0 and 16 lie
	// just outside the range on either side.
	const struct {
		bool set;
		int timer;
		const char *message;
	} cases[] = {{false, 0, "getHETimer: Timer 0 is out of bounds \\(1,15\\)!"},
	             {false, 16, "getHETimer: Timer 16 is out of bounds \\(1,15\\)!"},
	             {true, 16, "setHETimer: Timer 16 is out of bounds \\(1,15\\)!"},
	             {true, -1, "setHETimer: Timer -1 is out of bounds \\(1,15\\)!"}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.message);
		EXPECT_EXIT(
		    {
			    Harness h;
			    auto &vm = static_cast<Quarn::QuarnEngine_v60he &>(h.createEngine(Harness::record(6, 60)));
			    if (c.set)
				    vm.setHETimer(c.timer);
			    else
				    vm.getHETimer(c.timer);
		    },
		    testing::ExitedWithCode(1), c.message);
	}
}

// Both frequencies are in Hz. A null gameid leaves the one that the harness's record already has.
struct FrequencyCase {
	const char *name;
	int version, heversion;
	byte id;
	Common::Platform platform;
	const char *gameid;
	double shake, timer;
};

// The two frequencies differ only in the last three rows, the DOS and unset platforms from version
// 5 on outside the HE games. Among these, Day of the Tentacle changes the timer but keeps the
// shake frequency.
const FrequencyCase kFrequencyCases[] = {
    {"HE DOS Fatty Bear", 6, 60, Quarn::GID_FBEAR, Common::kPlatformDOS, nullptr, 218.48148317692835,
     218.48148317692835},
    {"HE DOS Putt-Putt", 6, 60, Quarn::GID_PUTTMOON, Common::kPlatformDOS, nullptr, 254.89895321512498,
     254.89895321512498},
    {"HE DOS activity pack", 6, 61, 255, Common::kPlatformDOS, "activity", 254.89895321512498, 254.89895321512498},
    {"HE Windows", 6, 70, Quarn::GID_FBEAR, Common::kPlatformWindows, nullptr, 240, 240},
    {"Amiga", 5, 0, 255, Common::kPlatformAmiga, nullptr, 240, 240},
    {"C64", 0, 0, 255, Common::kPlatformC64, nullptr, 240, 240},
    {"Macintosh", 5, 0, 255, Common::kPlatformMacintosh, nullptr, 240, 240},
    {"DOS v0", 0, 0, 255, Common::kPlatformDOS, nullptr, 240, 240},
    {"DOS Maniac Mansion v1", 1, 0, Quarn::GID_MANIAC, Common::kPlatformDOS, nullptr, 218.4781494140625,
     218.4781494140625},
    {"DOS v2", 2, 0, 255, Common::kPlatformDOS, nullptr, 236.69549692521326, 236.69549692521326},
    {"DOS v4", 4, 0, 255, Common::kPlatformDOS, nullptr, 236.69549692521326, 236.69549692521326},
    {"DOS v5", 5, 0, 255, Common::kPlatformDOS, nullptr, 291.30419921875, 239.99215644779667},
    {"unset platform v6", 6, 0, 255, Common::kPlatformUnknown, nullptr, 291.30419921875, 239.99215644779667},
    {"DOS Day of the Tentacle", 6, 0, Quarn::GID_TENTACLE, Common::kPlatformDOS, nullptr, 291.30419921875,
     236.02721640735632},
};

TEST(QuarnFrameLoop, TimerFrequencies) {
	for (const FrequencyCase &c : kFrequencyCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		Quarn::DetectorResult dr = Harness::record(c.version, c.heversion, c.platform, 0, c.id);
		if (c.gameid)
			dr.game.gameid = c.gameid;
		QuarnEngine &vm = h.createEngine(dr);
		// Compared exactly, without a tolerance, so a formula that is rearranged and rounds
		// differently will fail here.
		EXPECT_EQ(vm._shakeTimerFrequency, c.shake);
		EXPECT_EQ(vm._timerFrequency, c.timer);
	}
	Harness h;
	// The setting lowers the Amiga timer to 200, but the GID_MONKEY_VGA record stays at 240 with
	// the setting still on.
	ConfMan.setBool("amiga_pal_system", true, Harness::kTarget);
	EXPECT_EQ(h.createEngine(Harness::record(5, 0, Common::kPlatformAmiga))._timerFrequency, 200);
	EXPECT_EQ(h.createEngine(Harness::record(5, 0, Common::kPlatformAmiga, 0, Quarn::GID_MONKEY_VGA))._timerFrequency,
	          240);

	QuarnEngine &zak = h.createEngine(Harness::record(3, 0, Common::kPlatformFMTowns, 0x100, Quarn::GID_ZAK));
	EXPECT_EQ(zak.getTimerFrequency(), 240);
	// The frequency is worked out at each call: the same engine gives 240 before this CD sound is
	// current and 200 while it is.
	zak._sound->_currentCDSound = 93;
	EXPECT_EQ(zak.getTimerFrequency(), 200);
	EXPECT_EQ(zak.getMusicTimerFrequency(), 200);
	EXPECT_EQ(h.createEngine(Harness::record(5, 0, Common::kPlatformDOS, 0, Quarn::GID_LOOM)).getMusicTimerFrequency(),
	          240);
}

// Slot 0 belongs to the autosave: a manual save there moves up with every save above it.
class SlotZeroTest : public testing::Test {
protected:
	// Fills slots 0 to 5 before each test. The harness is a member of the fixture, so every test
	// starts with its own saves.
	void SetUp() override {
		for (int slot = 0; slot <= 5; ++slot)
			h.putSave(slot, "Save " + std::to_string(slot));
	}
	std::string descriptionOf(int slot) {
		const std::string name = Quarn::QuarnEngine::makeSavegameName(Harness::kTarget, slot, false).c_str();
		if (!h.saves().has(name))
			return "";
		// The description starts 12 bytes into the file, and six characters cover "Save 0" to
		// "Save 5". A file shorter than 12 bytes would make substr throw.
		return h.saves().get(name).substr(12, 6);
	}
	// The last slot is included, so slots(6) gives seven entries. An empty string stands for a
	// slot without a file.
	std::vector<std::string> slots(int upTo) {
		std::vector<std::string> out;
		for (int slot = 0; slot <= upTo; ++slot)
			out.push_back(descriptionOf(slot));
		return out;
	}
	Harness h;
};

TEST_F(SlotZeroTest, AManualSaveInSlotZeroMovesUpWithTheOthers) {
	h.createEngine(Harness::record(5));
	// The lines looked for below are written only at this debug level. The level is global, so it
	// is put back straight after the run to keep it out of other tests.
	g_debugLevel = 1;
	h.runFrames(1);
	g_debugLevel = -1;
	EXPECT_THAT(slots(6), ElementsAre("", "Save 0", "Save 1", "Save 2", "Save 3", "Save 4", "Save 5"));
	std::vector<std::string> debugLines;
	for (const TestSupport::LogLine &line : h.system().logLines())
		if (line.text.find("Renaming") != std::string::npos || line.text.find("self correcting") != std::string::npos)
			debugLines.push_back(line.text);
	// One line for the notice and six for the renames. The renames go from slot 5 down to slot 0,
	// so each save moves into a slot that has just been emptied; going upwards would overwrite the
	// next save.
	ASSERT_EQ(debugLines.size(), 7u);
	EXPECT_NE(debugLines[0].find("Save at slot 0 is not autosave, self correcting..."), std::string::npos);
	EXPECT_NE(debugLines[1].find("Renaming quarn-test.s05 to quarn-test.s06"), std::string::npos);
	EXPECT_NE(debugLines[6].find("Renaming quarn-test.s00 to quarn-test.s01"), std::string::npos);
}

// Slots 5 and 4 have moved when slot 3 fails. Going on would put save 2 on top of save 3, so the
// work stops and leaves the gap at slot 4.
TEST_F(SlotZeroTest, AFailedRenameStopsTheCorrectionWithoutOverwritingASave) {
	h.saves().failRenameOf.insert("quarn-test.s03");
	h.createEngine(Harness::record(5));
	h.runFrames(1);
	EXPECT_THAT(slots(6), ElementsAre("Save 0", "Save 1", "Save 2", "Save 3", "", "Save 4", "Save 5"));
	// The failed attempt is recorded too, as the last one; nothing is tried for slots 2, 1 and 0.
	EXPECT_THAT(h.saves().renames, ElementsAre("quarn-test.s05>quarn-test.s06", "quarn-test.s04>quarn-test.s05",
	                                           "quarn-test.s03>quarn-test.s04"));
	EXPECT_THAT(h.warnings(),
	            testing::Contains("Could not rename quarn-test.s03 to quarn-test.s04; the saves below it stay where "
	                              "they are"));
}

TEST_F(SlotZeroTest, GapsAreSkippedAndUnreadableFilesMoveToo) {
	h.saves().removeSavefile("quarn-test.s02");
	h.saves().put("quarn-test.s04", "not a save at all");
	h.createEngine(Harness::record(5));
	h.runFrames(1);
	// The gap moves up with its neighbours, from slot 2 to slot 3. Slot 5 now holds the unreadable
	// file, whose bytes at the description's place mean nothing, so its whole content is compared
	// instead.
	EXPECT_THAT(slots(6), ElementsAre("", "Save 0", "Save 1", "", "Save 3", testing::_, "Save 5"));
	EXPECT_EQ(h.saves().get("quarn-test.s05"), "not a save at all");
}

TEST_F(SlotZeroTest, NothingMovesForAnAutosaveAFullListAnHEGameOrALoad) {
	struct Case {
		const char *name;
		// A plain function pointer is enough because the lambdas capture nothing. Their parameter
		// is the case's own harness and hides the fixture's member h.
		void (*prepare)(Harness &);
		int heversion;
	};
	const Case cases[] = {
	    {"autosave", [](Harness &h) { h.putSave(0, "Autosave 3"); }, 0},
	    {"slot 99 in use", [](Harness &h) { h.putSave(99, "Last"); }, 0},
	    {"HE game", [](Harness &) {}, 60},
	    {"invalid save in slot 0", [](Harness &h) { h.putSave(0, "Old", 6); }, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Harness local;
		for (int slot = 0; slot <= 5; ++slot)
			local.putSave(slot, "Save " + std::to_string(slot));
		// Runs after the six saves are written, so a case can replace the save in slot 0.
		c.prepare(local);
		local.createEngine(Harness::record(c.heversion ? 6 : 5, c.heversion));
		local.runFrames(1);
		// An empty list shows that no rename was even tried, which comparing the slots alone would
		// not.
		EXPECT_TRUE(local.saves().renames.empty());
	}
}

} // namespace

namespace {

TEST(QuarnFrameLoop, HEAndMacintoshStepsFollowEachGameStep) {
	Harness h;
	QuarnEngine &mac = h.createEngine(Harness::record(5, 0, Common::kPlatformMacintosh, 0, Quarn::GID_MONKEY));
	mac._useOriginalGUI = true;
	TestSupport::MemoryArchive files;
	files.add("Monkey Island", "");
	files.addAltStream(
	    "Monkey Island", Common::kAltStreamResourceFork,
	    QuarnTest::resourceFork({{"STRS", 0, QuarnTest::strsResource({{1, 0, 1}}, 5986, {{1, "About"}})}}));
	SearchMan.add("frame-loop-mac", &files, 0, false);
	mac._macGui = new Quarn::MacGui(&mac, Common::Path("Monkey Island"));
	ASSERT_TRUE(mac._macGui->initialize());
	// The archive is a local object that the search manager does not own. It is needed only while
	// the GUI initialises, and must be taken out before it goes out of scope.
	SearchMan.remove("frame-loop-mac");
	// The window manager takes the game's palette at its next pass with the bar shown: white
	// is entry 9 there.
	memset(mac._currentPalette, 0, sizeof(mac._currentPalette));
	// Three bytes make an entry, so entry 9 starts at byte 27. All the others are black, which
	// leaves one possible match for white.
	memset(mac._currentPalette + 3 * 9, 255, 3);
	mac._macGui->setPaletteDirty();
	mac._macGui->getWindowManager()->activateMenu();
	h.runFrames(2);
	EXPECT_EQ(mac._macGui->getWindowManager()->_colorWhite, 9u) << "the wait's pass gave the palette";
}

TEST(QuarnFrameLoop, AMovedCameraRedrawsTheRoomAndCostsVersionZeroTime) {
	Harness h;
	auto &vm = static_cast<Quarn::QuarnEngine_v0 &>(h.createEngine(Harness::record(0, 0, Common::kPlatformC64)));
	vm._currentRoom = 1;
	vm._roomWidth = 640;
	vm._gdi->init();
	// Position and target are equal, so the camera does not pan any further and counts as moved
	// only once, against its old lastX.
	vm._camera.curX = vm._camera.destX = 168;
	addWaitingSlot(vm);
	h.runFrames(1);
	EXPECT_TRUE(vm._v0Delay.cameraMoved);
	EXPECT_EQ(vm._camera.lastX, 168);
	// Strip 168 / 8 = 21 is in the middle of a screen 40 strips wide, so the first one visible is
	// 21 - 20 = 1.
	EXPECT_EQ(vm._firstVisibleStrip, 1) << "the visible strips follow the camera";
	h.runFrames(2);
	// The first frame has waited before its step notices the move, so it takes 4 ticks. The second
	// pays 4 more, as 3.6 + 0.5 is cut to 4, and the third is back at 4.
	EXPECT_EQ(vm._slots[1].delay, kLongDelay - 4 - (4 + 4) - 4) << "3.6 + 0.5 ticks for the moved camera";
}

// No frame is run here: frameHash reads the screen and the palette at the time of the call, so
// each change shows at once.
TEST(QuarnFrameLoop, TheFrameHashFollowsTheScreenAndThePalette) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	const uint64_t blank = h.frameHash();
	const byte pixels[4] = {1, 2, 3, 4};
	h.system().copyRectToScreen(pixels, 2, 10, 10, 2, 2);
	const uint64_t drawn = h.frameHash();
	EXPECT_NE(drawn, blank);
	vm._currentPalette[5] = 0x3F;
	EXPECT_NE(h.frameHash(), drawn);
	// The two corners check the placing of the copy: with a pitch of 2, the first pixel lands at
	// column 10, row 10 and the fourth at column 11, row 11.
	EXPECT_EQ(h.system().screen()[10 * 320 + 10], 1);
	EXPECT_EQ(h.system().screen()[11 * 320 + 11], 4);
}

} // namespace
