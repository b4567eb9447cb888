// Room transitions, the screen shake and the flashlight: what reaches the system screen, in
// which pieces, with how many waits, on the harness clock.

#include "engines/quarn/quarn.h"
#include "gfx_rig.h"
#include "room_transition_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace QuarnTest;
using Quarn::QuarnEngine;

namespace {

// A 320 x 144 room area (screen rows 16 to 159) whose front buffer holds a pattern and whose
// system screen starts black.
struct EffectRig {
	GfxRig gfx;
	explicit EffectRig(int version = 5) : gfx(version) {
		QuarnEngine &v = gfx.vm();
		v.initScreens(16, 160);
		EXPECT_EQ(gfx.enterRoom(room(320, 144, 0, {rmim(0, smap(std::vector<Bytes>(40, rawStrip(3, 144))))})), "");
		v._camera.curY = (int16)(v._screenHeight / 2); // the view starts at the top of the room
		v.cameraMoved();
		Quarn::VirtScreen &vs = gfx.roomScreen();
		for (int y = 0; y < vs.h; ++y)
			for (int x = 0; x < vs.w; ++x)
				*vs.getPixels(x, y) = (byte)(1 + (x / 8 + y) % 250);
		vs.clearDirty();
		gfx.system().copies.clear();
	}
	QuarnEngine &vm() { return gfx.vm(); }
	HeadlessSystem &system() { return gfx.system(); }
	// Whether the system screen shows the room area's front buffer.
	bool screenShowsRoom() {
		Quarn::VirtScreen &vs = gfx.roomScreen();
		for (int y = 0; y < vs.h; ++y)
			for (int x = 0; x < vs.w; ++x)
				if (system().screen()[(size_t)(vs.top + y) * system().screenWidth() + x] != *vs.getPixels(x, y))
					return false;
		return true;
	}
};

TEST(QuarnTransitions, RowOneWipesFromTheTopAndItsFourthLineMarksNothing) {
	EffectRig rig;
	rig.vm().transitionEffect(1);
	const std::vector<Common::Rect> &c = rig.system().copies;
	ASSERT_GE(c.size(), 3u);
	// Step 0: line 1 and line 2 cover block 0 of row 0, line 3 the block right of it.
	EXPECT_EQ(c[0], Common::Rect(0, 16, 8, 24));
	EXPECT_EQ(c[1], Common::Rect(0, 16, 8, 24));
	EXPECT_EQ(c[2], Common::Rect(8, 16, 16, 24));
	// Step 5: line 1 is block row 5 from strip 0 to strip 10.
	EXPECT_NE(std::find(c.begin(), c.end(), Common::Rect(0, 56, 88, 64)), c.end());
	for (const Common::Rect &r : c) {
		EXPECT_GE(r.top, 16);
		EXPECT_LE(r.bottom, 160) << "never below the room area";
		EXPECT_LE(r.right, 320);
	}
	EXPECT_TRUE(rig.screenShowsRoom()) << "the wipe ends with the whole room shown";
}

TEST(QuarnTransitions, EveryWipeRowStaysInsideTheRoomArea) {
	for (int row = 0; row < 6; ++row) {
		SCOPED_TRACE("row " + std::to_string(row));
		EffectRig rig;
		rig.vm().transitionEffect(row);
		for (const Common::Rect &r : rig.system().copies) {
			EXPECT_GE(r.left, 0);
			EXPECT_LE(r.right, 320);
			EXPECT_GE(r.top, 16);
			EXPECT_LE(r.bottom, 160);
		}
	}
}

TEST(QuarnTransitions, DissolvesCopyEveryBlockOnceWithTheirWaits) {
	struct Row {
		int bw, bh;
		size_t copies;
		int waits;
	};
	const Row rows[] = {
	    {8, 4, 1440, 18},   // the 40 x 36 blocks; a wait after each of the 18 blocks of the top row left of x 144
	    {1, 1, 46080, 18},  // every pixel; a wait after every 2560
	    {1, 144, 320, 144}, // columns; a wait after each column left of x 144
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(std::to_string(row.bw) + " x " + std::to_string(row.bh));
		EffectRig rig;
		rig.vm()._fastMode = 2; // a wait is then one screen update
		const int updates = rig.system().updateCount;
		rig.vm().dissolveEffect(row.bw, row.bh);
		const std::vector<Common::Rect> &c = rig.system().copies;
		EXPECT_EQ(c.size(), row.copies);
		EXPECT_EQ(rig.system().updateCount - updates, row.waits);
		std::set<std::tuple<int, int, int, int>> distinct;
		for (const Common::Rect &r : c)
			distinct.insert(std::make_tuple(r.left, r.top, r.right, r.bottom));
		EXPECT_EQ(distinct.size(), row.copies) << "no block twice";
		EXPECT_TRUE(rig.screenShowsRoom());
	}
}

TEST(QuarnTransitions, ASeedReproducesADissolve) {
	auto order = [](uint32 seed) {
		EffectRig rig;
		rig.vm()._fastMode = 2;
		rig.vm()._rnd.setSeed(seed);
		rig.vm().dissolveEffect(8, 4);
		return rig.system().copies;
	};
	const std::vector<Common::Rect> a = order(7), b = order(7), c = order(8);
	EXPECT_EQ(a, b);
	EXPECT_NE(a, c);
	EXPECT_NE(a.front(), Common::Rect(0, 16, 8, 20)) << "shuffled, not in order";
}

TEST(QuarnTransitions, FadeEffectsAndTheirFatalNumbers) {
	{
		EffectRig rig;
		rig.vm().fadeIn(129);
		EXPECT_TRUE(rig.system().copies.empty()) << "effect 129 leaves the room to the normal update";
		EXPECT_TRUE(rig.vm()._screenEffectFlag);
		rig.vm().fadeOut(129);
		EXPECT_FALSE(rig.vm()._screenEffectFlag);
		const std::vector<byte> &s = rig.system().screen();
		EXPECT_TRUE(std::all_of(s.begin() + 16 * 320, s.begin() + 160 * 320, [](byte b) { return b == 0; }));
		EXPECT_FALSE(rig.system().copies.empty()) << "the cleared room area is shown at once";
	}
	{
		EffectRig rig;
		rig.vm().fadeOut(1);
		EXPECT_TRUE(rig.system().copies.empty()) << "nothing to clear before a room was faded in";
		EXPECT_NE(*rig.gfx.roomScreen().getPixels(0, 0), 0);
	}
	const std::pair<bool, int> fatal[] = {{true, 7}, {true, 136}, {false, 130}, {false, 200}};
	for (const auto &f : fatal) {
		EffectRig rig;
		const std::string err = rig.gfx.expectFatal([&] {
			if (f.first) {
				rig.vm().fadeIn(f.second);
			} else {
				rig.vm()._screenEffectFlag = true;
				rig.vm().fadeOut(f.second);
			}
		});
		const std::string want = f.first ? "Unknown screen effect, " + std::to_string(f.second)
		                                 : "fadeOut: default case " + std::to_string(f.second);
		EXPECT_NE(err.find(want), std::string::npos) << err;
	}
}

TEST(QuarnTransitions, ScrollsMoveTheScreenAndRevealTheRoomBandByBand) {
	struct Row {
		const char *name;
		int effect;
		size_t steps; // p = 9, 17, ... below the width or the height
		Common::Rect band;
		bool columns;  // the room moves sideways
		int shift;     // the screen's pixel at k shows the room's at k + shift
		int probes[3]; // k: columns, or rows of the room area
	};
	const Row rows[] = {
	    {"from the left", 130, 39, Common::Rect(0, 16, 8, 160), true, 7, {1, 100, 311}},
	    {"from the right", 131, 39, Common::Rect(312, 16, 320, 160), true, -7, {9, 100, 305}},
	    {"from the top", 132, 17, Common::Rect(0, 16, 320, 24), false, 7, {0, 60, 128}},
	    {"from the bottom", 133, 17, Common::Rect(0, 152, 320, 160), false, -7, {8, 60, 143}},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		EffectRig rig;
		rig.system().lendScreen = true;
		rig.vm().fadeIn(row.effect);
		const std::vector<Common::Rect> &c = rig.system().copies;
		ASSERT_EQ(c.size(), row.steps);
		for (const Common::Rect &r : c)
			EXPECT_EQ(r, row.band);
		// Each band moved on by a band a step.
		Quarn::VirtScreen &vs = rig.gfx.roomScreen();
		const std::vector<byte> &screen = rig.system().screen();
		for (int k : row.probes) {
			if (row.columns)
				EXPECT_EQ(screen[(size_t)20 * 320 + k], *vs.getPixels(k + row.shift, 4)) << "column " << k;
			else
				EXPECT_EQ(screen[(size_t)(16 + k) * 320 + 20], *vs.getPixels(20, k + row.shift)) << "row " << k;
		}
	}
}

// Under EGA dithering the scroll in from the left (130) and the column dissolve (135) show, at
// every step, what they show without it, dithered and doubled as the rest of the screen: each
// pixel gives two of its two EGA colours, in the order of its row's phase, on two rows.
TEST(QuarnTransitions, EgaDitheredEffectsShowTheDitheredRoomAtEveryStep) {
	for (int effect : {130, 135}) {
		SCOPED_TRACE(effect);
		std::vector<std::vector<byte>> plain;
		size_t steps = 0, differing = 0, firstStepDiffering = (size_t)-1;
		for (bool ega : {false, true}) {
			EffectRig rig;
			QuarnEngine &vm = rig.vm();
			HeadlessSystem &system = rig.system();
			if (ega) {
				system.initSize(640, 400);
				vm._egaDithering = true;
				free(vm._hercCGAScaleBuf);
				vm._hercCGAScaleBufSize = 320 * 200 * 4;
				vm._hercCGAScaleBuf = (byte *)malloc(vm._hercCGAScaleBufSize);
				for (int i = 0; i < 256; ++i) {
					vm._egaColorMap[0][i] = (byte)(i % 16);
					vm._egaColorMap[1][i] = (byte)(i * 7 % 16);
				}
			}
			system.fillScreen(0);
			system.lendScreen = true;
			vm._fastMode = 2;
			vm._rnd.setSeed(7);
			const int top = rig.gfx.roomScreen().top, height = rig.gfx.roomScreen().h;
			system.onUpdate = [&] {
				const std::vector<byte> &screen = system.screen();
				if (!ega) {
					plain.push_back(screen);
					return;
				}
				if (steps >= plain.size()) {
					++steps;
					return;
				}
				const std::vector<byte> &want = plain[steps];
				size_t wrong = 0;
				for (int y = 2 * top; y < 2 * (top + height); ++y) {
					const int phase = ~(y / 2) & 1;
					for (int x = 0; x < 640; ++x) {
						const byte p = want[(size_t)(y / 2) * 320 + x / 2];
						wrong += screen[(size_t)y * 640 + x] != vm._egaColorMap[phase ^ (x & 1)][p];
					}
				}
				if (wrong && firstStepDiffering == (size_t)-1)
					firstStepDiffering = steps;
				differing += wrong != 0;
				++steps;
			};
			vm.fadeIn(effect);
			system.onUpdate = nullptr;
		}
		ASSERT_GT(plain.size(), 8u);
		EXPECT_EQ(steps, plain.size());
		EXPECT_EQ(differing, 0u) << "steps unlike the dithered room, the first " << firstStepDiffering;
	}
}

TEST(QuarnTransitions, AShakeStepsEvery133MillisecondsAt60HzThroughEightOffsets) {
	GfxRig rig;
	QuarnEngine &vm = rig.vm();
	vm._shakeTimerFrequency = 60.0;
	rig.system().setMillis(1000);
	vm.setShake(true);
	ASSERT_EQ(rig.system().shakes.back(), Common::Point(0, 0));
	std::vector<uint32> at;
	std::vector<int> offsets;
	for (uint32 t = 1000; t <= 1000 + 2200; ++t) {
		rig.system().setMillis(t);
		const size_t before = rig.system().shakes.size();
		vm.updateScreenShake();
		for (size_t i = before; i < rig.system().shakes.size(); ++i) {
			at.push_back(t);
			offsets.push_back(-rig.system().shakes[i].y);
		}
	}
	ASSERT_GE(at.size(), 16u);
	EXPECT_EQ(at[0], 1000u) << "the first step comes at once";
	for (size_t i = 1; i < at.size(); ++i)
		EXPECT_TRUE(at[i] - at[i - 1] == 133 || at[i] - at[i - 1] == 134) << i << ": " << at[i] - at[i - 1];
	EXPECT_EQ(at[15] - at[0], 1999u) << "15 steps of 133 333 microseconds";
	const std::vector<int> cycle = {1, 2, 1, 0, 2, 3, 1, 0};
	EXPECT_EQ(std::vector<int>(offsets.begin(), offsets.begin() + 8), cycle);
	EXPECT_EQ(std::vector<int>(offsets.begin() + 8, offsets.begin() + 16), cycle);

	vm.setShake(false);
	vm.updateScreenShake();
	EXPECT_EQ(rig.system().shakes.back(), Common::Point(0, 0));
	EXPECT_EQ(vm._shakeNextTick, 0u);
}

TEST(QuarnTransitions, TheFlashlightStaysInsideTheRoomArea) {
	struct Row {
		const char *name;
		int mouseX, mouseY, xStrips, yStrips;
		int x, y, w, h; // the lit rectangle
	};
	const Row rows[] = {
	    {"pushed right at the left edge", 4, 16 + 60, 7, 7, 0, 32, 56, 56},
	    {"pushed left at the right edge", 318, 16 + 60, 7, 7, 264, 32, 56, 56},
	    {"pushed up at the bottom", 100, 16 + 143, 6, 4, 72, 112, 48, 32},
	    {"wider and taller than the room area", 160, 80, 60, 30, 0, 0, 320, 144},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		EffectRig rig;
		QuarnEngine &vm = rig.vm();
		Quarn::VirtScreen &vs = rig.gfx.roomScreen();
		vm._game.id = Quarn::GID_ZAK; // lit around the mouse
		for (int y = 0; y < vs.h; ++y) {
			memset(vs.getBackPixels(0, y), 7, vs.w);
			memset(vs.getPixels(0, y), 0, vs.w);
		}
		vm._mouse = Common::Point((int16)row.mouseX, (int16)row.mouseY);
		vm._flashlight.xStrips = (uint16)row.xStrips;
		vm._flashlight.yStrips = (uint16)row.yStrips;
		vm.drawFlashlight();
		EXPECT_EQ(vm._flashlight.x, row.x);
		EXPECT_EQ(vm._flashlight.y, row.y);
		EXPECT_EQ(vm._flashlight.width, row.w);
		EXPECT_EQ(vm._flashlight.height, row.h);
		int lit = 0;
		for (int y = 0; y < vs.h; ++y)
			for (int x = 0; x < vs.w; ++x)
				lit += *vs.getPixels(x, y) == 7;
		// Each corner clears 8 + 5 + 4 + 3 + 2 + 1 + 1 pixels.
		EXPECT_EQ(lit, row.w * row.h - 4 * 24);
		EXPECT_EQ(*vs.getPixels(row.x + 8, row.y), 7) << "the top row is lit past its corners";
		EXPECT_EQ(*vs.getPixels(row.x + 7, row.y), 0) << "the corner's first row clears 8 pixels";
		EXPECT_TRUE(vm._flashlight.isDrawn);

		vm._flashlight.xStrips = 0;
		vm.drawFlashlight();
		for (int y = 0; y < vs.h; y += 8)
			EXPECT_EQ(*vs.getPixels(row.x + 8, y), 0) << "the old light is put out";
		EXPECT_FALSE(vm._flashlight.isDrawn);
	}
}

TEST(QuarnTransitions, TheDelayBetweenStepsByPlatformAndVariable) {
	struct Row {
		const char *name;
		int version;
		Common::Platform platform;
		byte id;
		int fadeVar; // -1: the game has no fade variable
		int transition, scroll;
	};
	const Row rows[] = {
	    {"the game's variable", 5, Common::kPlatformDOS, Harness::kTestGameIdByte, 7, 7, 7},
	    {"DOS without the variable", 5, Common::kPlatformDOS, Harness::kTestGameIdByte, -1, 4, 4},
	    {"version 1", 1, Common::kPlatformDOS, Harness::kTestGameIdByte, -1, 0, 4},
	    {"the C64", 1, Common::kPlatformC64, Harness::kTestGameIdByte, -1, 6, 4},
	    {"the Amiga rounds up to tens", 5, Common::kPlatformAmiga, Harness::kTestGameIdByte, 5, 20, 20},
	    {"the Amiga without the variable", 5, Common::kPlatformAmiga, Harness::kTestGameIdByte, -1, 10, 10},
	    {"the Amiga Zak wipes at 4", 5, Common::kPlatformAmiga, Quarn::GID_ZAK, 5, 4, 20},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(row.version, 0, row.id, row.platform);
		QuarnEngine &vm = rig.vm();
		if (row.fadeVar < 0) {
			vm.VAR_FADE_DELAY = 0xFF;
		} else {
			ASSERT_NE(vm.VAR_FADE_DELAY, 0xFF);
			vm._quarnVars[vm.VAR_FADE_DELAY] = row.fadeVar;
		}
		EXPECT_EQ(vm.effectDelay(false), row.transition);
		EXPECT_EQ(vm.effectDelay(true), row.scroll);
	}
}

// The room area of the screen (rows 16 to 159) against a golden, through the palette the system
// holds; pixels of the entries in skip are not compared.
std::string roomAreaDifference(Harness &h, const RGBPicture &golden, int skipFrom = 256, int skipTo = -1) {
	const std::vector<byte> &screen = h.system().screen();
	const int width = (int)h.system().screenWidth();
	for (int y = 0; y < golden.height; ++y)
		for (int x = 0; x < golden.width; ++x) {
			const byte index = screen[(size_t)(16 + y) * width + x];
			if (index >= skipFrom && index <= skipTo)
				continue;
			const byte *got = &h.system().palette.colours[3 * index];
			const uint8_t *want = &golden.rgb[((size_t)y * golden.width + x) * 3];
			if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])
				return std::to_string(x) + "," + std::to_string(y);
		}
	return "";
}

TEST(QuarnRoomTransition, V5PlayGoesFromRoom1ToRoom2ThroughTheWipe) {
	int dropped = 0;
	const std::string description = v5PlayThroughTheWipe(&dropped);
	ASSERT_FALSE(description.empty());
	WrittenGame game(description, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	RGBPicture room1, room2;
	std::string error;
	ASSERT_TRUE(v5PlayGolden("room1_cam160.ppm", room1, &error)) << error;
	ASSERT_TRUE(v5PlayGolden("room2_cam160.ppm", room2, &error)) << error;

	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	int lastRoom1Frame = 0, changeFrame = 0;
	size_t changeCopiesFrom = 0;
	std::string room1Difference = "never in room 1";
	h.frameHook = [&](int frame) {
		if (vm._currentRoom == 1) {
			lastRoom1Frame = frame;
			// The sea cycles: its entries are the cycle test's to follow.
			room1Difference = roomAreaDifference(h, room1, 5, 7);
			changeCopiesFrom = h.system().copies.size();
		} else if (vm._currentRoom == 2 && !changeFrame) {
			changeFrame = frame;
		}
	};
	ASSERT_EQ(h.runGame(kRoom1Ticks + 40).getCode(), Common::kNoError);
	ASSERT_EQ(vm._currentRoom, 2);
	EXPECT_EQ(changeFrame, lastRoom1Frame + 1);
	EXPECT_EQ(room1Difference, "") << "room 1 before the change";
	EXPECT_EQ(roomAreaDifference(h, room2), "") << "room 2 after it";

	// The change's frame: the wipe clears room 1 from its edges inwards (its first step the top
	// row of blocks), then shows room 2 the same way.
	const std::vector<Common::Rect> &c = h.system().copies;
	ASSERT_GT(c.size(), changeCopiesFrom);
	EXPECT_EQ(c[changeCopiesFrom], Common::Rect(0, 16, 320, 24));
	EXPECT_EQ(std::count(c.begin() + changeCopiesFrom, c.end(), Common::Rect(0, 16, 320, 24)), 2)
	    << "the top row of blocks once out, once in";
}

} // namespace
