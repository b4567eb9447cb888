// The game palette: a room's palette block, the entry operations, colour cycles, the fade,
// darkening, and what the frame's update sends to the backend through each platform's filter.

#include "palette_helpers.h"
#include "text_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using namespace QuarnTest;

// Entry i as r, g, b of the current palette.
Bytes entry(Quarn::QuarnEngine &vm, int i) {
	// The palette is a flat array of three bytes per colour, so entry 40 is bytes 120 to 122;
	// callers keep i within 0 to 255.
	return Bytes(vm._currentPalette + 3 * i, vm._currentPalette + 3 * i + 3);
}

// A room palette whose entry i is (i, 255 - i, i / 2).
Bytes ramp() {
	Bytes p;
	for (int i = 0; i < 256; ++i)
		p = cat({p, rgb(i, 255 - i, i / 2)});
	return p;
}

// The shadow table that the index readers make.
byte *shadowTable(Quarn::QuarnEngine &vm) {
	// The table is made once per engine and reused, but each call sets it back to the identity, so
	// a test can redirect single slots and see what follows from that alone.
	if (!vm._shadowPalette)
		vm._shadowPalette = (byte *)calloc(256, 1); // the engine frees it
	for (int i = 0; i < 256; ++i)
		vm._shadowPalette[i] = (byte)i;
	return vm._shadowPalette;
}

// The rows bracket both conditions: a colour is skipped only when each component is at least 252
// and its index is above 15. So (252, 251, 252) at 16 is still stored, and so is (252, 252, 252)
// at 15.
TEST(QuarnPalette, NearWhiteAboveTheSixteenFixedColoursKeepsWhatWasThere) {
	const struct {
		int version, index;
		Bytes colour;
		bool kept;
	} rows[] = {
	    {6, 200, rgb(255, 253, 252), true}, {6, 10, rgb(255, 253, 252), false}, {5, 16, rgb(252, 252, 252), true},
	    {5, 15, rgb(252, 252, 252), false}, {5, 16, rgb(252, 251, 252), false},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.index);
		GfxRig rig(r.version);
		Quarn::QuarnEngine &vm = rig.vm();
		// The 7s stand for an earlier palette. An entry that the room skips must still read (7, 7,
		// 7) afterwards.
		memset(vm._currentPalette, 7, sizeof(vm._currentPalette));
		// There are index fillers of (1, 1, 1), then the colour under test, which makes it the
		// last one handed to the room and puts it at exactly r.index.
		Bytes colours(3 * (size_t)r.index, 1);
		colours = cat({colours, r.colour});
		ASSERT_EQ(rig.enterRoom(paletteRoom(colours)), "");
		EXPECT_EQ(entry(vm, r.index), r.kept ? rgb(7, 7, 7) : r.colour);
		// The whole palette is expected to be dirty, even when the room was given only 11 colours.
		EXPECT_EQ(vm._palDirtyMin, 0);
		EXPECT_EQ(vm._palDirtyMax, 255);
	}
}

// Each FM-Towns room palette picks the text's black: the darkest of colours 1 to 15 below 48,
// else colour 1; version 5 also takes its text palette from the room's first 16 colours.
TEST(QuarnPalette, TheFMTownsPaletteChoosesTheDarkestTextColour) {
	const struct {
		const char *what;
		std::vector<std::pair<int, int>> dark; // colour and its red, the others bright
		int darkest;
	} rows[] = {
	    {"none dark enough", {{4, 48}}, 1},
	    {"the smallest sum", {{5, 30}, {9, 20}, {12, 25}}, 9},
	    {"just below 48", {{3, 47}}, 3},
	    {"the first of equals", {{6, 10}, {7, 10}}, 6},
	    {"colour 0 does not count", {{0, 0}, {15, 40}}, 15},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		GfxRig rig(5, 0, Common::kPlatformFMTowns);
		Quarn::QuarnEngine &vm = rig.vm();
		// Bright fillers of 200 stay far above the limit. A listed colour gets green and blue 0,
		// so its red alone is its brightness: of 30, 20 and 25 the 20 at colour 9 wins.
		Bytes colours(3 * 16, 200);
		for (const auto &d : row.dark) {
			colours[3 * d.first] = (byte)d.second;
			colours[3 * d.first + 1] = colours[3 * d.first + 2] = 0;
		}
		// Starting from 3 shows that the row with nothing dark enough really writes 1 and does not
		// leave the old choice standing.
		vm._townsDarkestTextColor = 3;
		ASSERT_EQ(rig.enterRoom(paletteRoom(colours)), "");
		EXPECT_EQ(vm._townsDarkestTextColor, row.darkest);
		EXPECT_EQ(Bytes(vm._textPalette, vm._textPalette + 48), colours);
	}
}

TEST(QuarnPaletteDeathTest, APaletteOfMoreThan256ColoursIsFatal) {
	// The statement runs in a child process, so the rig is built inside it. The data really holds
	// 257 colours behind the 8-byte block header, which means it is the count that is refused, not
	// a short block. The message is a regular expression, hence the escaped brackets.
	EXPECT_DEATH(
	    {
		    GfxRig rig;
		    const Bytes b = block("CLUT", Bytes(3 * 257, 0));
		    rig.vm().setPaletteFromPtr(b.data() + 8, 257);
	    },
	    "setPaletteFromPtr: numcolor 257 is out of bounds \\(0,256\\)!");
}

TEST(QuarnPalette, EntriesAreSetCopiedAndGreyedInsideThePalette) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	// Minimum 256 with maximum -1 is the empty range: any entry set next lowers the one and raises
	// the other, so setting entry 40 alone gives 40 to 40.
	vm._palDirtyMin = 256;
	vm._palDirtyMax = -1;
	const int changes = vm._palChangeCount;
	vm.setPalColor(40, 10, 20, 30);
	EXPECT_EQ(entry(vm, 40), rgb(10, 20, 30));
	EXPECT_EQ(vm._palDirtyMin, 40);
	EXPECT_EQ(vm._palDirtyMax, 40);
	EXPECT_EQ(vm._palChangeCount, changes + 1);
	vm.copyPalColor(41, 40);
	EXPECT_EQ(entry(vm, 41), rgb(10, 20, 30));
	EXPECT_EQ(vm._palDirtyMax, 41);
	// The upper bound is included, as entry 41 turns grey too; 20 is the mean of 10, 20 and 30.
	vm.applyGrayscaleToPaletteRange(40, 41);
	EXPECT_EQ(entry(vm, 41), rgb(20, 20, 20));

	// Past the palette: refused, nothing written.
	byte before[sizeof(vm._currentPalette)];
	// The whole palette is compared, so an index that was pulled back into range and written there
	// would show as well as a direct hit.
	memcpy(before, vm._currentPalette, sizeof(before));
	vm.setPalColor(300, 1, 2, 3);
	vm.setPalColor(-1, 1, 2, 3);
	EXPECT_EQ(memcmp(before, vm._currentPalette, sizeof(before)), 0);
	EXPECT_TRUE(warned(rig.harness(), "setPalColor: palette entry 300 does not exist"));
	// The dirty range never leaves the palette.
	vm.setDirtyColors(-5, 400);
	EXPECT_EQ(vm._palDirtyMin, 0);
	EXPECT_EQ(vm._palDirtyMax, 255);
}

TEST(QuarnPaletteDeathTest, CopyingOrSwappingAnEntryPastThePaletteIsFatal) {
	// The three operations share one signature, so a member pointer lets one table drive them all,
	// each row in its own child process with a new rig.
	const struct {
		void (Quarn::QuarnEngine::*op)(int, int);
		int a, b;
		const char *fatal;
	} rows[] = {
	    {&Quarn::QuarnEngine::copyPalColor, 256, 0, "copyPalColor: invalid values, 256, 0!"},
	    {&Quarn::QuarnEngine::copyPalColor, 3, -1, "copyPalColor: invalid values, 3, -1!"},
	    {&Quarn::QuarnEngine::swapPalColors, 0, 256, "swapPalColors: invalid values, 0, 256!"},
	    // Both bounds of the grey range go by the name of the first.
	    {&Quarn::QuarnEngine::applyGrayscaleToPaletteRange, -1, 4,
	     "QuarnEngine::applyGrayscaleToPaletteRange\\(\\): min -1 is out of bounds \\(0,256\\)"},
	    {&Quarn::QuarnEngine::applyGrayscaleToPaletteRange, 4, 257,
	     "QuarnEngine::applyGrayscaleToPaletteRange\\(\\): min 257 is out of bounds \\(0,256\\)"},
	};
	for (const auto &r : rows) {
		EXPECT_DEATH(
		    {
			    GfxRig rig;
			    (rig.vm().*r.op)(r.a, r.b);
		    },
		    r.fatal);
	}
}

// A component becomes component * scale / 255, rounded down: 100 * 128 / 255 gives 50, and 200 *
// 300 / 255 gives 235, so scales above 255 brighten. Results stop at 252, except in the heversion
// 70 row, where 255 is reached.
TEST(QuarnPalette, DarkeningScalesTheRoomPaletteUpToItsCap) {
	const struct {
		int version, heversion, scale, component, want;
	} rows[] = {
	    {5, 0, 128, 255, 128},  {5, 0, 128, 100, 50},   {5, 0, 255, 255, 252}, {5, 0, 300, 200, 235},
	    {6, 60, 255, 255, 252}, {6, 70, 255, 255, 255}, {5, 0, 0, 200, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.scale);
		GfxRig rig(r.version);
		Quarn::QuarnEngine &vm = rig.vm();
		Bytes colours;
		for (int i = 0; i < 256; ++i)
			colours = cat({colours, rgb(r.component, r.component, r.component)});
		ASSERT_EQ(rig.enterRoom(paletteRoom(colours)), "");
		// The value goes in after the room is entered, so it bears on the darkening and not on how
		// the room was loaded.
		vm._game.heversion = (byte)r.heversion;
		vm.darkenPalette(r.scale, r.scale, r.scale, 0, 255);
		EXPECT_EQ(entry(vm, 0), rgb(r.want, r.want, r.want));
		// In the rows with component 255 the room load skips this entry as near white. The
		// expected value can therefore only come from scaling the room's own colours, not those in
		// the current palette.
		EXPECT_EQ(entry(vm, 255), rgb(r.want, r.want, r.want));
	}
	// A range past the palette is cut to it.
	GfxRig rig;
	ASSERT_EQ(rig.enterRoom(paletteRoom(ramp())), "");
	rig.vm().darkenPalette(255, 255, 255, -10, 400);
	// Scale 255 changes nothing, so entry 200 must still be the ramp's (200, 55, 100) even though
	// the range was cut.
	EXPECT_EQ(entry(rig.vm(), 200), rgb(200, 55, 100));
	EXPECT_TRUE(warned(rig.harness(), "darkenPalette: entries -10 to 400 reach past the palette"));
}

TEST(QuarnPalette, ColoursAskedOfARoomThatIsNotThereLeaveThePaletteAlone) {
	for (int version : {5, 6}) {
		SCOPED_TRACE(version);
		GfxRig rig(version);
		Quarn::QuarnEngine &vm = rig.vm();
		byte *shadow = shadowTable(vm);
		vm._roomResource = 9; // past the rig's four rooms
		// The 9s, like the identity shadow table above, are marks that any write by the calls
		// below would disturb.
		memset(vm._currentPalette, 9, sizeof(vm._currentPalette));
		vm.darkenPalette(128, 128, 128, 0, 255);
		vm.setShadowPalette(128, 128, 128, 0, 255, 0, 256);
		if (version == 6) // the fade of version 6 takes its targets from the room
			vm.palManipulateInit(1, 0, 16, 4);
		EXPECT_EQ(entry(vm, 200), rgb(9, 9, 9));
		EXPECT_EQ(shadow[200], 200);
		// A counter of 0 means that no fade is under way, so a refused start leaves nothing for
		// later frames to step.
		EXPECT_EQ(vm._palManipCounter, 0);
		EXPECT_TRUE(warned(rig.harness(), "is not loaded: it has no palette"));
	}
}

// One large-header cycle record: number, two unread bytes, rate, flags, start, end.
Bytes cycleRecord(int number, int rate, int flags, int start, int end) {
	// Rate and flags are two bytes each, high byte first. The delay is 16384 / rate, so 4096
	// (bytes 0x10, 0x00) gives 4 and 16384 gives 1, while rate 0 means off.
	return {(byte)number, 0, 0, (byte)(rate >> 8), (byte)rate, (byte)(flags >> 8), (byte)flags, (byte)start, (byte)end};
}

// Each call adds the larger of the two timers to the counter; on reaching the delay the colours
// move one place and the counter keeps the remainder. With delay 4, adding 5 moves at once and
// leaves 1, adding 4 leaves 0, and adding 1 moves on calls 4 and 8.
TEST(QuarnPalette, ACycleAdvancesByTheLargerTimerEachTimeItsDelayIsReached) {
	const struct {
		int timer, timerNext;
		std::vector<int> rotatedAt; // steps (from 1) at which the colours move, of 8
		int counterAfterFirst;
	} rows[] = {
	    {1, 0, {4, 8}, 1},
	    {0, 1, {4, 8}, 1},
	    {5, 2, {1, 2, 3, 4, 5, 6, 7, 8}, 1},
	    {2, 4, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.timer * 10 + r.timerNext);
		GfxRig rig;
		Quarn::QuarnEngine &vm = rig.vm();
		// The single 0 after the record ends the list, as it stands where the next cycle number
		// would be.
		const Bytes cycles = cat({cycleRecord(1, 4096, 0, 10, 12), {0}});
		vm.initColorCycles(cycles.data(), (int)cycles.size());
		EXPECT_EQ(vm._colorCycle[0].delay, 4);
		TVAR(vm, VAR_TIMER) = r.timer;
		TVAR(vm, VAR_TIMER_NEXT) = r.timerNext;
		std::vector<int> moved;
		for (int step = 1; step <= 8; ++step) {
			// Bytes 30, 33 and 36 are the reds of entries 10, 11 and 12. They are reset before
			// each step so that a move shows in byte 30 however many moves came before.
			vm._currentPalette[30] = 1;
			vm._currentPalette[33] = 2;
			vm._currentPalette[36] = 3;
			vm.cyclePalette();
			if (vm._currentPalette[30] != 1)
				moved.push_back(step);
			if (step == 1)
				EXPECT_EQ(vm._colorCycle[0].counter, r.counterAfterFirst);
		}
		EXPECT_EQ(moved, r.rotatedAt);
	}
}

TEST(QuarnPalette, CyclesRotateTheirRangeAndTheShadowTableFollows) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	shadowTable(vm);
	vm._shadowPalette[200] = 11; // a remap that points into the forward cycle
	// Cycle numbers count from 1 and the slots from 0, so number 2 lands in _colorCycle[1]. Flag
	// value 2 turns the cycle backwards. Number 8 stands behind the terminator and must not be
	// read.
	const Bytes cycles = cat({cycleRecord(2, 16384, 0, 10, 12),
	                          cycleRecord(5, 16384, 2, 20, 22),
	                          cycleRecord(7, 0, 0, 30, 32),
	                          {0},
	                          cycleRecord(8, 16384, 0, 40, 42)});
	vm.initColorCycles(cycles.data(), (int)cycles.size());
	EXPECT_EQ(vm._colorCycle[6].delay, 0) << "rate 0 leaves the cycle off";
	EXPECT_EQ(vm._colorCycle[7].delay, 0) << "the list ends at its 0";
	// Entry 11 lies within the first cycle's 10 to 12, and 13 is the first entry past it.
	EXPECT_EQ(vm._colorUsedByCycle[11], 1);
	EXPECT_EQ(vm._colorUsedByCycle[13], 0);

	const Bytes a = rgb(1, 1, 1), b = rgb(2, 2, 2), c = rgb(3, 3, 3);
	for (int base : {10, 20, 30}) {
		memcpy(vm._currentPalette + 3 * base, a.data(), 3);
		memcpy(vm._currentPalette + 3 * (base + 1), b.data(), 3);
		memcpy(vm._currentPalette + 3 * (base + 2), c.data(), 3);
	}
	// With rate 16384 the delay is 1, so one timer tick makes a single call rotate each running
	// cycle exactly once.
	TVAR(vm, VAR_TIMER) = 1;
	vm.cyclePalette();
	EXPECT_EQ(cat({entry(vm, 10), entry(vm, 11), entry(vm, 12)}), cat({c, a, b})) << "forwards";
	EXPECT_EQ(cat({entry(vm, 20), entry(vm, 21), entry(vm, 22)}), cat({b, c, a})) << "backwards";
	EXPECT_EQ(cat({entry(vm, 30), entry(vm, 31), entry(vm, 32)}), cat({a, b, c})) << "off";
	// The remap still shows colour b, now at entry 12; the range's own entries move with it.
	EXPECT_EQ(vm._shadowPalette[200], 12);
	EXPECT_EQ(vm._shadowPalette[10], 10);
	EXPECT_EQ(vm._shadowPalette[21], 21);

	// Stopping takes the number from 1 as well: 2 clears slot 1 and leaves number 5 in slot 4
	// running, while 0 stops every cycle.
	vm.stopCycle(2);
	EXPECT_EQ(vm._colorCycle[1].delay, 0);
	EXPECT_NE(vm._colorCycle[4].delay, 0);
	vm.stopCycle(0);
	for (const auto &cycle : vm._colorCycle)
		EXPECT_EQ(cycle.delay, 0);
}

// Here a record is four bytes: rate, start and end. The counter is not a tick count but a position
// within the range, starting at its first entry, and it is the shadow table that turns, not the
// palette.
TEST(QuarnPalette, SmallHeaderCyclesTurnTheShadowTableByTheirCounter) {
	GfxRig rig(4);
	Quarn::QuarnEngine &vm = rig.vm();
	shadowTable(vm);
	// Cycle 1 over 4 to 6; cycle 2 rate 0x0AAA and cycle 3 rate 0 stay still.
	Bytes cycles = cat({{0x00, 0x10, 4, 6}, {0x0A, 0xAA, 8, 9}, {0, 0, 10, 11}});
	// Padding to 64 bytes fills sixteen records of four; the added ones have rate 0 and so stay
	// off.
	cycles.resize(64, 0);
	vm.initColorCycles(cycles.data(), (int)cycles.size());
	EXPECT_EQ(vm._colorCycle[0].counter, 4);
	EXPECT_EQ(vm._colorCycle[1].counter, 0);
	vm.cyclePalette();
	EXPECT_EQ(vm._colorCycle[0].counter, 5);
	// The table began as 4, 5, 6; the first call already exchanges slots 4 and 5, with no delay to
	// wait for.
	EXPECT_EQ(Bytes(vm._shadowPalette + 4, vm._shadowPalette + 7), Bytes({5, 4, 6}));
	vm.cyclePalette();
	vm.cyclePalette();
	EXPECT_EQ(vm._colorCycle[0].counter, 4) << "back to start past the end";
	EXPECT_EQ(Bytes(vm._shadowPalette + 4, vm._shadowPalette + 7), Bytes({4, 6, 5}));
	EXPECT_EQ(vm._shadowPalette[8], 8);
}

// Numbers run from 1 to 16, so 17 is the first one past the table; reading a list and stopping a
// cycle each check it and report it in their own words.
TEST(QuarnPaletteDeathTest, ACycleNumberOutsideTheTableIsFatal) {
	EXPECT_DEATH(
	    {
		    GfxRig rig;
		    const Bytes cycles = cat({cycleRecord(17, 4096, 0, 1, 2), {0}});
		    rig.vm().initColorCycles(cycles.data(), (int)cycles.size());
	    },
	    "Invalid color cycle index 17!");
	EXPECT_DEATH(
	    {
		    GfxRig rig;
		    rig.vm().stopCycle(17);
	    },
	    "stopCycle: cycle 17 is out of bounds \\(0,16\\)!");
}

TEST(QuarnPalette, ACycleRecordCutShortIsLeftOut) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	// The second record has only 4 of its 9 bytes. It is dropped with a warning, and the complete
	// record before it still takes effect.
	const Bytes cycles = cat({cycleRecord(1, 4096, 0, 1, 2), {3, 0, 0, 0x10}});
	vm.initColorCycles(cycles.data(), (int)cycles.size());
	EXPECT_EQ(vm._colorCycle[0].delay, 4);
	EXPECT_EQ(vm._colorCycle[2].delay, 0);
	EXPECT_TRUE(warned(rig.harness(), "a colour cycle record is cut short"));
}

TEST(QuarnPalette, AFadeLandsOnItsTargetInItsTimeAndCyclesTurnItsTables) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	// A fade reads its targets from three consecutive strings, here 4, 5 and 6 for red, green and
	// blue, so the string table needs slots for them before they can be created.
	vm._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);
	// The targets of entries 0 to 3, one string per component.
	const byte red[] = {255, 0, 90, 7, 0}, green[] = {0, 255, 90, 8, 0}, blue[] = {255, 255, 90, 9, 0};
	for (int k = 0; k < 3; ++k) {
		const byte *s = k == 0 ? red : k == 1 ? green : blue;
		memcpy(vm._res->createResource(Quarn::rtString, 4 + k, 5), s, 5);
	}
	memset(vm._currentPalette, 0, sizeof(vm._currentPalette));
	vm._currentPalette[3 * 2] = vm._currentPalette[3 * 2 + 1] = vm._currentPalette[3 * 2 + 2] = 180;
	// The arguments are the first string, the start entry, the end entry and the number of steps.
	// Entry 0 goes from 0 to 255 in 3 steps of 85.
	vm.palManipulateInit(4, 0, 3, 3);
	const int want[3][2] = {{85, 0}, {170, 0}, {255, 0}};
	for (int step = 0; step < 3; ++step) {
		vm.palManipulate();
		EXPECT_EQ(entry(vm, 0), rgb(want[step][0], 0, want[step][0]));
		// The dirty range includes the end entry, although the fade itself stops one before it.
		EXPECT_EQ(vm._palDirtyMax, 3);
	}
	EXPECT_EQ(entry(vm, 2), rgb(90, 90, 90)) << "downwards too";
	EXPECT_EQ(entry(vm, 3), rgb(0, 0, 0)) << "entry end is not faded";
	vm.palManipulate();
	EXPECT_EQ(entry(vm, 0), rgb(255, 0, 255)) << "done: no further step";

	// A cycle over the fade's range turns its targets with the palette.
	vm.palManipulateInit(4, 0, 3, 2);
	const Bytes cycles = cat({cycleRecord(1, 16384, 0, 0, 2), {0}});
	vm.initColorCycles(cycles.data(), (int)cycles.size());
	TVAR(vm, VAR_TIMER) = 1;
	vm.cyclePalette();
	vm.palManipulate();
	vm.palManipulate();
	EXPECT_EQ(entry(vm, 1), rgb(255, 0, 255)) << "entry 0's target came to entry 1";
	EXPECT_EQ(entry(vm, 0), rgb(90, 90, 90));
}

TEST(QuarnPalette, AFadeThatItsStringsCannotHoldIsRefused) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	vm._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);
	for (int k = 0; k < 3; ++k)
		vm._res->createResource(Quarn::rtString, 4 + k, 5);
	// The strings hold 5 bytes each, too few for 200 entries, so the fade is refused before it
	// starts and the counter stays 0.
	vm.palManipulateInit(4, 0, 200, 3);
	EXPECT_EQ(vm._palManipCounter, 0);
	EXPECT_TRUE(warned(rig.harness(), "palManipulateInit: string 4 holds fewer than 200 colours"));
	// An end of 300 exceeds both the strings and the palette; the warning expected is the one
	// about the palette.
	vm.palManipulateInit(4, 0, 300, 3);
	EXPECT_TRUE(warned(rig.harness(), "palManipulateInit: entries 0 to 300 do not lie in the palette"));
}

TEST(QuarnPaletteDeathTest, AFadeWithoutItsStringsIsFatal) {
	EXPECT_DEATH(
	    {
		    GfxRig rig;
		    rig.vm()._res->allocResTypeData(Quarn::rtString, 0, 10, Quarn::kResModeDynamic);
		    rig.vm().palManipulateInit(4, 0, 3, 3);
	    },
	    "palManipulateInit\\(4,0,3,3\\): Cannot obtain string resources 4, 5 and 6!");
}

TEST(QuarnPalette, TheUpdateSendsTheDirtyEntriesThroughThePlatformsFilter) {
	// For the Macintosh the filter is a gamma curve, which lifts 128 to 158. Shadow mode is
	// switched on in every row, and the plain DOS row shows that it alters nothing there.
	const struct {
		Common::Platform platform;
		byte id;
		bool shadowOutput;
		int colour, want;
	} rows[] = {
	    {Common::kPlatformDOS, 255, false, 128, 128},
	    {Common::kPlatformMacintosh, 255, false, 128, (int)floor(255.0 * pow(128 / 255.0, 1 / 1.45))},
	    {Common::kPlatformSegaCD, Quarn::GID_MONKEY, false, 200, 119},
	    {Common::kPlatformSegaCD, Quarn::GID_MONKEY, false, 31, 0},
	    {Common::kPlatformDOS, 255, true, 128, 77}, // entry 5 shows entry 6's colour
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.want);
		GfxRig rig(5, 0, r.platform);
		Quarn::QuarnEngine &vm = rig.vm();
		vm._game.id = r.id;
		vm._enableSegaShadowMode = true;
		vm._applyShadowPalette = r.shadowOutput;
		// Slot 5 points to 6 in every row, but only the row with shadowOutput set may send 77; the
		// others must send entry 5's own colour.
		shadowTable(vm)[5] = 6;
		vm.setPalColor(5, r.colour, r.colour, r.colour);
		vm.setPalColor(6, 77, 77, 77);
		vm.updatePalette();
		// Byte 15 is where entry 5 begins in the colours that the backend received.
		const byte *sent = rig.system().palette.colours + 15;
		EXPECT_EQ(Bytes(sent, sent + 3), rgb(r.want, r.want, r.want));
		// Sending empties the dirty range again, back to minimum 256 and maximum -1.
		EXPECT_EQ(vm._palDirtyMax, -1);
		EXPECT_EQ(vm._palDirtyMin, 256);
	}
	// The FM-Towns keeps its colours for its layers.
	GfxRig towns(5, 0, Common::kPlatformFMTowns);
	towns.vm().setPalColor(5, 255, 0, 0);
	// The count is taken after the colour is set, so only a call made by updatePalette could raise
	// it.
	const int sets = towns.system().palette.setCount;
	towns.vm().updatePalette();
	EXPECT_EQ(towns.system().palette.setCount, sets);
	// The 16-bit colour has five bits per component with red on top: 255 >> 3 is 31, and 31 << 10
	// is 0x7C00.
	EXPECT_EQ(towns.vm()._16BitPalette[5], 0x7C00);
}

// The v5_play room played on: its sea (entries 5 to 7) has moved, the rest stands. The
// harness's clock is the same on every run, so two runs show the frames they reach alike.
TEST(QuarnPalette, TheV5PlayRoomCyclesItsSeaFrameByFrame) {
	WrittenGame game(v5PlayWithBuiltBoot(), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	RGBPicture pictures[2];
	std::vector<byte> screen;
	for (int run = 0; run < 2; ++run) {
		// Each run starts the game afresh in its own harness, so the second picture comes from
		// frame 7 of a new run and not from playing the first one on.
		Harness h;
		h.createEngine(game.record());
		// The cycle's delay is 4 ticks, a frame's 1 here: it moves once between these frames.
		ASSERT_EQ(h.runGame(run ? 7 : 3).getCode(), Common::kNoError);
		pictures[run] = h.screenPicture();
		// This keeps the palette indexes of the last run's screen, which tell sea pixels from the
		// rest when the two pictures are compared.
		screen = h.system().screen();
	}
	int moved = 0;
	for (size_t i = 0; i < screen.size(); ++i) {
		const bool same = memcmp(&pictures[0].rgb[3 * i], &pictures[1].rgb[3 * i], 3) == 0;
		if (screen[i] < 5 || screen[i] > 7)
			ASSERT_TRUE(same) << "pixel " << i << " of entry " << (int)screen[i];
		else
			moved += !same;
	}
	// Without this, a cycle that never turned would pass, since the loop only counts the changes
	// in the sea and does not demand any.
	EXPECT_GT(moved, 0);
}

} // namespace
