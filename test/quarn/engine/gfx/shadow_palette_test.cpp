// The shadow table built from the room palette, and the searches for the palette entry nearest
// a colour: the remap that may claim a free entry, the EGA dithering pairs, the darkest and
// brightest entries.

#include "palette_helpers.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

TEST(QuarnShadowPalette, TheTableMapsEachEntryToTheNearestOfARange) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	vm._shadowPalette = (byte *)calloc(256, 1); // the engine frees it
	// A grey ramp: four entries at a time agree at six bits.
	Bytes colours;
	for (int i = 0; i < 256; ++i)
		colours = cat({colours, rgb(i, i, i)});
	ASSERT_EQ(rig.enterRoom(paletteRoom(colours)), "");
	vm.setShadowPalette(256, 256, 256, 0, 255, 0, 256);
	for (int i = 0; i < 256; ++i)
		EXPECT_EQ(vm._shadowPalette[i], i & ~3) << i;

	// Half as bright, found among entries 0 to 127 only.
	vm.setShadowPalette(128, 128, 128, 0, 127, 0, 256);
	EXPECT_EQ(vm._shadowPalette[200], 100);
	EXPECT_EQ(vm._shadowPalette[255], 124);

	// An empty range changes nothing.
	memset(vm._shadowPalette, 9, 256);
	vm.setShadowPalette(10, 10, 10, 0, 255, 40, 40);
	EXPECT_EQ(vm._shadowPalette[40], 9);
}

TEST(QuarnShadowPalette, ARemapFindsOrClaimsAnEntry) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	for (int i = 0; i < 256; ++i)
		memcpy(vm._currentPalette + 3 * i, rgb(100, 100, 100).data(), 3);
	memcpy(vm._currentPalette + 3 * 30, rgb(253, 254, 255).data(), 3);
	memcpy(vm._currentPalette + 3 * 60, rgb(255, 255, 255).data(), 3);
	memcpy(vm._currentPalette + 3 * 200, rgb(252, 252, 252).data(), 3);
	memcpy(vm._currentPalette + 3 * 254, rgb(120, 100, 100).data(), 3);
	// 255 rounds to 252: the first entry equal at multiples of 4.
	EXPECT_EQ(vm.remapPaletteColor(255, 255, 255, -1), 30);
	EXPECT_EQ(vm.remapPaletteColor(300, 300, 300, -1), 30);
	// Near enough for the threshold: the nearest.
	EXPECT_EQ(vm.remapPaletteColor(112, 100, 100, 10), 254);
	// Too far: the highest free entry, from 254 down, takes the rounded colour.
	EXPECT_EQ(vm.remapPaletteColor(10, 201, 30, 0), 200);
	EXPECT_EQ(Bytes(vm._currentPalette + 600, vm._currentPalette + 603), rgb(8, 200, 28));
	EXPECT_EQ(vm.remapPaletteColor(10, 101, 30, 0), 60);
	// None free: the nearest.
	memcpy(vm._currentPalette + 3 * 30, rgb(0, 0, 0).data(), 3);
	EXPECT_EQ(vm.remapPaletteColor(10, 1, 30, 0), 30);
}

TEST(QuarnShadowPalette, SwappingEntriesKeepsThemInThePalette) {
	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	memcpy(vm._currentPalette + 3, rgb(1, 2, 3).data(), 3);
	memcpy(vm._currentPalette + 6, rgb(4, 5, 6).data(), 3);
	const int changes = vm._palChangeCount;
	vm.swapPalColors(1, 2);
	EXPECT_EQ(Bytes(vm._currentPalette + 3, vm._currentPalette + 9), cat({rgb(4, 5, 6), rgb(1, 2, 3)}));
	EXPECT_EQ(vm._palChangeCount, changes + 2);
	EXPECT_LE(vm._palDirtyMin, 1);
	EXPECT_GE(vm._palDirtyMax, 2);
}

TEST(QuarnShadowPalette, ColoursFindTheirNearestEntriesAndEGAPairs) {
	const struct {
		int r, g, b, pair;
	} pairs[] = {
	    {0, 0, 0, 0x00}, {255, 255, 255, 0xFF}, {171, 87, 0, 0x66}, {85, 85, 85, 0x07}, {0, 0, 86, 0x01},
	};
	for (const auto &p : pairs)
		EXPECT_EQ(Quarn::QuarnEngine::findEGADitherPair(p.r, p.g, p.b), p.pair) << p.r << " " << p.g << " " << p.b;

	GfxRig rig;
	Quarn::QuarnEngine &vm = rig.vm();
	byte pal[768];
	for (int i = 0; i < 256; ++i)
		memcpy(pal + 3 * i, rgb(100, 100, 100).data(), 3);
	memcpy(pal + 3 * 3, rgb(0, 0, 0).data(), 3);
	memcpy(pal + 3 * 9, rgb(0, 0, 0).data(), 3);
	memcpy(pal + 3 * 0, rgb(255, 255, 255).data(), 3);
	memcpy(pal + 3 * 7, rgb(250, 255, 255).data(), 3);
	memcpy(pal + 3 * 40, rgb(200, 10, 10).data(), 3);
	memcpy(pal + 3 * 12, rgb(190, 10, 10).data(), 3);
	EXPECT_EQ(vm.findPaletteColorFromRGB(pal, 0, 0, 0), 9) << "the last of the darkest";
	EXPECT_EQ(vm.findPaletteColorFromRGB(pal, 255, 255, 255), 7) << "the brightest but entry 0";
	EXPECT_EQ(vm.findPaletteColorFromRGB(pal, 201, 10, 10), 40);
	EXPECT_EQ(vm.findBestPaletteColor(pal, 16, 201, 10, 10), 12) << "among the first 16";
}

} // namespace
