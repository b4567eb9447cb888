// The cursors of versions 0 to 2 as the system receives them: the crosshair per platform and
// render mode in its four colours, doubled for Hercules and CGA black and white, cycled by the
// built-in animation, the NES crosshair from a tile of the costume set, and the snail of the
// pause banner; the crosshairs against the reference renderer's goldens.

#include "common/platform.h"
#include "common/rendermode.h"
#include "crosshair_golden.h"
#include "engines/quarn/quarn_v2.h"
#include "script_rig.h"
#include "support/json_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

using namespace QuarnTest;
using Quarn::QuarnEngine;

const byte kClear = QuarnEngine::kCursorTransparent;

const HeadlessSystem::CursorPicture &shown(ScriptRig &rig) {
	return rig.harness().system().cursor;
}

byte at(const HeadlessSystem::CursorPicture &c, int x, int y) {
	return c.pixels[(size_t)y * c.w + x];
}

// The colours a picture uses besides the transparent one.
std::set<byte> colours(const HeadlessSystem::CursorPicture &c) {
	std::set<byte> out(c.pixels.begin(), c.pixels.end());
	out.erase(kClear);
	return out;
}

TEST(QuarnOldCursor, TheCrosshairTakesItsPlatformsShapeAndColourByIndex) {
	const struct {
		const char *what;
		Common::Platform platform;
		Common::RenderMode mode;
		int enhancements;
		uint w, h;
		int hotspotX, hotspotY;
		byte colours[4];
	} rows[] = {
	    {"DOS", Common::kPlatformDOS, Common::kRenderDefault, 0, 23, 21, 11, 10, {15, 15, 7, 8}},
	    {"CGA", Common::kPlatformDOS, Common::kRenderCGA, 0, 23, 21, 11, 10, {0, 3, 0, 3}},
	    {"Hercules", Common::kPlatformDOS, Common::kRenderHercG, 0, 46, 42, 22, 20, {0, 1, 0, 1}},
	    {"CGA black and white", Common::kPlatformDOS, Common::kRenderCGA_BW, 0, 46, 42, 22, 20, {0, 1, 0, 1}},
	    {"C64", Common::kPlatformC64, Common::kRenderDefault, 0, 23, 21, 11, 10, {1, 1, 12, 11}},
	    {"Apple IIgs", Common::kPlatformApple2GS, Common::kRenderDefault, 0, 24, 20, 11, 10, {1, 1, 1, 1}},
	    {"Apple IIgs enhanced", Common::kPlatformApple2GS, Common::kRenderDefault, 8, 24, 20, 11, 10, {1, 1, 12, 11}},
	    {"Atari ST", Common::kPlatformAtariST, Common::kRenderDefault, 0, 16, 16, 8, 8, {15, 15, 7, 8}},
	    {"Amiga", Common::kPlatformAmiga, Common::kRenderDefault, 0, 15, 15, 7, 7, {15, 15, 7, 8}},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		ScriptRig rig(2, 0, Harness::kTestGameIdByte, row.platform, row.enhancements);
		rig.vm()._renderMode = row.mode;
		for (int index = 0; index < 4; ++index) {
			SCOPED_TRACE(index);
			rig.vm().setBuiltinCursor(index);
			const HeadlessSystem::CursorPicture &c = shown(rig);
			EXPECT_EQ(c.w, row.w);
			EXPECT_EQ(c.h, row.h);
			EXPECT_EQ(c.hotspotX, row.hotspotX);
			EXPECT_EQ(c.hotspotY, row.hotspotY);
			EXPECT_EQ(colours(c), std::set<byte>{row.colours[index]});
		}
	}
}

TEST(QuarnOldCursor, TheDOSCrosshairHasItsRowsAndHerculesDoublesThemOverEmptyRows) {
	ScriptRig rig(2);
	rig.vm().setBuiltinCursor(0);
	const HeadlessSystem::CursorPicture plain = shown(rig);
	// Row 10, FE00FE: columns 0 to 6 and 16 to 22; the centre column of row 0 is 11.
	for (int x = 0; x < 23; ++x)
		EXPECT_EQ(at(plain, x, 10) != kClear, x < 7 || x >= 16) << x;
	for (int x = 0; x < 23; ++x)
		EXPECT_EQ(at(plain, x, 0) != kClear, x == 11) << x;

	for (Common::RenderMode mode : {Common::kRenderHercA, Common::kRenderCGA_BW}) {
		SCOPED_TRACE(mode);
		rig.vm()._renderMode = mode;
		rig.vm().setBuiltinCursor(1);
		const HeadlessSystem::CursorPicture &c = shown(rig);
		ASSERT_EQ(c.w, 46u);
		for (int y = 0; y < 42; ++y)
			for (int x = 0; x < 46; ++x) {
				const bool set = at(plain, x / 2, y / 2) != kClear;
				const bool lowerShown = mode == Common::kRenderCGA_BW;
				ASSERT_EQ(at(c, x, y), set && (y % 2 == 0 || lowerShown) ? 1 : kClear) << x << "," << y;
			}
	}
}

// Each platform and render mode the crosshair knows, its four indexes, pixel for pixel as the
// reference renderer draws them from the shapes and colour rules alone.
TEST(QuarnOldCursor, TheCrosshairsEqualTheirGoldens) {
	TestSupport::JsonValue manifest;
	std::string error;
	ASSERT_TRUE(TestSupport::JsonValue::parseFile(crosshairGoldenPath("crosshairs.json"), manifest, &error)) << error;
	int compared = 0;
	for (const TestSupport::JsonValue &g : manifest["goldens"].items()) {
		SCOPED_TRACE(g["file"].asString());
		CrosshairGolden golden;
		ASSERT_TRUE(readCrosshairGolden(g["file"].asString(), golden, &error)) << error;
		const Common::Platform platform = Common::parsePlatform(g["platform"].asString().c_str());
		ASSERT_NE(platform, Common::kPlatformUnknown);
		ScriptRig rig(2, 0, Harness::kTestGameIdByte, platform, g["enhancements"].asInt(0));
		if (g.has("render_mode")) {
			rig.vm()._renderMode = Common::parseRenderMode(g["render_mode"].asString().c_str());
			ASSERT_NE(rig.vm()._renderMode, Common::kRenderDefault);
		}
		for (int index = 0; index < 4; ++index) {
			SCOPED_TRACE(index);
			rig.vm().setBuiltinCursor(index);
			const HeadlessSystem::CursorPicture &c = shown(rig);
			ASSERT_EQ((int)c.w, golden.w);
			ASSERT_EQ((int)c.h, golden.h);
			EXPECT_EQ(c.hotspotX, golden.hotspotX);
			EXPECT_EQ(c.hotspotY, golden.hotspotY);
			EXPECT_EQ(c.keyColor, kClear);
			for (int y = 0; y < golden.h; ++y)
				for (int x = 0; x < golden.w; ++x)
					ASSERT_EQ(at(c, x, y), golden.at(index, x, y)) << x << "," << y;
		}
		++compared;
	}
	EXPECT_EQ(compared, 11);
}

TEST(QuarnOldCursor, TheAnimationCyclesTheCrosshairsColours) {
	ScriptRig rig(2);
	QuarnEngine &vm = rig.vm();
	vm._cursor.animate = 1;
	vm._cursor.animateIndex = 0;
	const byte want[8] = {15, 15, 15, 15, 7, 7, 8, 8};
	for (int step = 0; step < 8; ++step) {
		vm.animateCursor();
		EXPECT_EQ(colours(shown(rig)), std::set<byte>{want[step]}) << "step " << step;
	}
}

TEST(QuarnOldCursor, ThePauseSnailTakesItsPlatformsPicture) {
	const struct {
		const char *what;
		Common::Platform platform;
		Common::RenderMode mode;
		uint w, h;
		int hotspotX, hotspotY;
		int x, y;   // a pixel of the picture
		byte pixel; // and its value
	} rows[] = {
	    {"DOS", Common::kPlatformDOS, Common::kRenderDefault, 24, 21, 11, 10, 0, 2, 15}, // CC0000
	    {"CGA", Common::kPlatformDOS, Common::kRenderCGA, 24, 21, 11, 10, 1, 2, 3},
	    {"C64", Common::kPlatformC64, Common::kRenderDefault, 24, 21, 11, 10, 23, 15, 1},       // 003FFB
	    {"Hercules", Common::kPlatformDOS, Common::kRenderHercG, 48, 42, 22, 20, 1, 5, kClear}, // a lower row
	    {"Amiga", Common::kPlatformAmiga, Common::kRenderDefault, 16, 16, 7, 7, 1, 9, 6},       // 0f 06 0f
	    {"Atari ST", Common::kPlatformAtariST, Common::kRenderDefault, 16, 16, 8, 8, 0, 5, 15},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		ScriptRig rig(2, 0, Harness::kTestGameIdByte, row.platform);
		rig.vm()._renderMode = row.mode;
		rig.vm().buildCursorImage();
		const HeadlessSystem::CursorPicture &c = shown(rig);
		EXPECT_EQ(c.w, row.w);
		EXPECT_EQ(c.h, row.h);
		EXPECT_EQ(c.hotspotX, row.hotspotX);
		EXPECT_EQ(c.hotspotY, row.hotspotY);
		EXPECT_EQ(at(c, row.x, row.y), row.pixel);
		EXPECT_EQ(at(c, 0, 0), kClear);
	}
}

// Tile 250 of the sprite patterns, row y from plane byte y (bit 0 of the value) and y + 8 (bit
// 1), in the sprite palette; index 3 takes entries 4 to 7. The last pixel's colour is the key.
TEST(QuarnOldCursor, TheNESCrosshairIsTile250InTheSpritePalette) {
	const byte low[8] = {0xF0, 0x0F, 0xAA, 0x55, 0xFF, 0x00, 0x81, 0x18};
	const byte high[8] = {0xCC, 0xCC, 0x00, 0xFF, 0xFF, 0x0F, 0x00, 0x81};
	// The value of each pixel, a row a string.
	const char *const values[8] = {"33112200", "22003311", "10101010", "23232323",
	                               "33333333", "00002222", "10000001", "20011002"};
	ScriptRig rig(1, 0, Harness::kTestGameIdByte, Common::kPlatformNES);
	QuarnEngine &vm = rig.vm();
	// The neighbouring tiles are full, so that a tile off by one shows.
	memset(vm._nesPatternTables[0] + 16 * 249, 0xFF, 3 * 16);
	memcpy(vm._nesPatternTables[0] + 16 * 250, low, 8);
	memcpy(vm._nesPatternTables[0] + 16 * 250 + 8, high, 8);
	for (int i = 0; i < 16; ++i)
		vm._nesSpritePalette[i] = (byte)(0x20 + i);
	for (int index = 0; index < 4; ++index) {
		SCOPED_TRACE(index);
		const int bank = index == 3 ? 4 : 0;
		vm.setBuiltinCursor(index);
		const HeadlessSystem::CursorPicture &c = shown(rig);
		ASSERT_EQ(c.w, 8u);
		ASSERT_EQ(c.h, 8u);
		EXPECT_EQ(c.hotspotX, 0);
		EXPECT_EQ(c.hotspotY, 0);
		for (int y = 0; y < 8; ++y)
			for (int x = 0; x < 8; ++x)
				ASSERT_EQ(at(c, x, y), 0x20 + bank + (values[y][x] - '0')) << x << "," << y;
		EXPECT_EQ(c.keyColor, 0x20u + bank + 2) << "the last pixel's colour is transparent";
	}
}

} // namespace
