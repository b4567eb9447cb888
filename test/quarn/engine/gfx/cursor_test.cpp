// The engine's mouse cursor: the built-in shapes of versions 3 to 5 in every scaling mode
// against pictures that ImageMagick enlarged, their animation, the grabbed cursors of version 6
// with EGA dithering and transparency, the defaults of version 6 and HE 70, the sizes that end
// the game, and the cursors of the Macintosh releases.

#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "gfx_rig.h"
#include "ppm.h"
#include "script_rig.h"
#include "text_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace QuarnTest;
using Quarn::QuarnEngine;

namespace {

const char *const kCursorGoldens = VANTREL_TEST_DATA_DIR "/fixtures/quarn/cursors/";

// The picture the system was last given, as one byte a pixel of an 8-bit cursor.
std::vector<byte> golden(const std::string &name, int &w, int &h) {
	// The goldens are grey, so the three channels that readPPM gives are equal and the first of
	// each triple is enough. The check is an EXPECT because a gtest ASSERT cannot be used in a
	// function that returns a value.
	RGBPicture p;
	std::string error;
	EXPECT_TRUE(readPPM(kCursorGoldens + name, p, &error)) << name << ": " << error;
	w = p.width;
	h = p.height;
	std::vector<byte> grey;
	for (size_t i = 0; i < p.rgb.size(); i += 3)
		grey.push_back(p.rgb[i]);
	return grey;
}

// This is a reference to the system's own record, so a variable bound to it follows each later
// cursor change. A test that compares two moments has to copy the pixels first.
const HeadlessSystem::CursorPicture &shown(ScriptRig &rig) {
	return rig.harness().system().cursor;
}

// Runs five modes over four shapes. The enlargement is done in the pixels by the engine, so the
// system is still told a scale of 0x10000, which is 1 in 16.16 fixed point.
TEST(QuarnCursor, BuiltinCursorsInEveryScalingModeEqualTheirGoldens) {
	struct Mode {
		const char *name;
		std::function<void(QuarnEngine &)> set;
		const char *suffix; // of the golden
		int bw, bh;         // a bit's block
	};
	// Text multiplier 2 and EGA dithering share the goldens doubled both ways; the Hercules modes
	// double the width alone.
	const Mode modes[] = {
	    {"plain", [](QuarnEngine &) {}, "", 1, 1},
	    {"text multiplier 2", [](QuarnEngine &vm) { vm._textSurfaceMultiplier = 2; }, "_x2", 2, 2},
	    {"EGA dithering", [](QuarnEngine &vm) { vm._egaDithering = true; }, "_x2", 2, 2},
	    {"Hercules green", [](QuarnEngine &vm) { vm._renderMode = Common::kRenderHercG; }, "_herc", 2, 1},
	    {"Hercules amber", [](QuarnEngine &vm) { vm._renderMode = Common::kRenderHercA; }, "_herc", 2, 1},
	};
	// These are in single-size pixels and are multiplied by the mode's block: (8, 7) becomes (16,
	// 14) when doubled and (16, 7) for Hercules.
	const int hotspots[4][2] = {{8, 7}, {8, 7}, {1, 1}, {5, 0}};
	for (const Mode &mode : modes) {
		for (int shape = 0; shape < 4; ++shape) {
			SCOPED_TRACE(std::string(mode.name) + ", shape " + std::to_string(shape));
			ScriptRig rig(5);
			// The mode has to be in place before the shape is set, since setBuiltinCursor builds
			// the enlarged picture at that moment.
			mode.set(rig.vm());
			rig.vm().setBuiltinCursor(shape);
			int w = 0, h = 0;
			const std::vector<byte> want = golden("shape" + std::to_string(shape) + mode.suffix + ".pgm", w, h);
			const HeadlessSystem::CursorPicture &c = shown(rig);
			ASSERT_EQ((int)c.w, w);
			ASSERT_EQ((int)c.h, h);
			EXPECT_EQ(c.pixels, want);
			EXPECT_EQ(c.hotspotX, hotspots[shape][0] * mode.bw);
			EXPECT_EQ(c.hotspotY, hotspots[shape][1] * mode.bh);
			EXPECT_EQ(c.keyColor, 255u);
			EXPECT_EQ(c.scaleX, 0x10000);
			EXPECT_EQ(c.scaleY, 0x10000);
		}
	}
}

TEST(QuarnCursor, SixteenBitOutputUsesThePaletteEntryAndAWideTransparentValue) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	vm._bytesPerPixel = 2;
	vm._outputPixelFormat = Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0);
	// The picture must hold the palette's value for entry 7 and not the index. The transparent
	// pixels are not looked up: they hold 255 as a 16-bit number.
	vm._16BitPalette[7] = 0x1234;
	vm.setBuiltinCursor(2);
	const HeadlessSystem::CursorPicture &c = shown(rig);
	ASSERT_EQ(c.bytesPerPixel, 2);
	ASSERT_EQ(c.w, 16u);
	const uint16 *px = (const uint16 *)c.pixels.data();
	EXPECT_EQ(px[0], 255) << "row 0 is empty";
	EXPECT_EQ(px[16 + 1], 0x1234) << "row 1 sets its second column";
}

TEST(QuarnCursor, TheAnimationStepsThroughTheShapesEverySecondFrame) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// The pictures of the four shapes are taken first, by setting each one directly, and the
	// animation is then compared with them.
	std::vector<std::vector<byte>> shapes;
	for (int s = 0; s < 4; ++s) {
		vm.setBuiltinCursor(s);
		shapes.push_back(shown(rig).pixels);
	}
	vm._cursor.animate = 1;
	vm._cursor.animateIndex = 0;
	// The shape is the counter halved, modulo 4: steps 2 and 3 give shape 1, and step 8 gives 4 %
	// 4 = 0 again. The counter itself runs on past 8.
	const int want[10] = {0, 0, 1, 1, 2, 2, 3, 3, 0, 0};
	for (int step = 0; step < 10; ++step) {
		vm.animateCursor();
		EXPECT_EQ(shown(rig).pixels, shapes[want[step]]) << "step " << step;
	}
	EXPECT_EQ(vm._cursor.animateIndex, 10);

	// cursorCount goes up with each cursor handed to the system, so an unchanged count means that
	// nothing was sent at all.
	vm._cursor.animate = 0;
	const int before = rig.harness().system().cursorCount;
	vm.animateCursor();
	EXPECT_EQ(rig.harness().system().cursorCount, before) << "a still cursor is left alone";
}

TEST(QuarnCursor, ResetCursorsRestoresTheShapesButNotTheSeventeenthRow) {
	ScriptRig rig(5);
	QuarnEngine &vm = rig.vm();
	// A shape is 17 words, one a row, and the reset puts back the first 16. Row 16 keeps whatever
	// was written to it.
	vm._cursorImages[2][3] = 0xFFFF;
	vm._cursorImages[2][16] = 0xABCD;
	// Hotspots are stored as x, y pairs, so entry 4 is the x of shape 2.
	vm._cursorHotspots[4] = 9;
	vm.resetCursors();
	EXPECT_EQ(vm._cursorImages[2][3], 0x7000);
	EXPECT_EQ(vm._cursorImages[2][16], 0xABCD);
	EXPECT_EQ(vm._cursorHotspots[4], 1);
}

TEST(QuarnCursor, GrabbedCursorsAreBoundedByThePicture) {
	struct Row {
		const char *name;
		bool dither;
		int w, h;
		bool fatal;
	};
	// The limit is 16384 bytes after dithering: 128 * 128 fits exactly and 128 * 129 = 16512 does
	// not. Dithering multiplies the size by four, so 64 * 64 just fits and 64 * 65 gives 16640.
	const Row rows[] = {
	    {"128 x 128 plain", false, 128, 128, false},
	    {"128 x 129 plain", false, 128, 129, true},
	    {"64 x 64 dithered (4096 x 4)", true, 64, 64, false},
	    {"64 x 65 dithered", true, 64, 65, true},
	};
	// Large enough for the biggest row of the table, 128 * 129 bytes, so the refusal comes from
	// the engine's limit and not from a short source.
	static byte source[129 * 129] = {};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		ScriptRig rig(6);
		rig.vm()._egaDithering = row.dither;
		const std::string err = rig.expectFatal([&] { rig.vm().grabCursor(source, row.w, row.h, row.w, false); });
		if (row.fatal) {
			EXPECT_NE(err.find("grabCursor: grabbed cursor too big"), std::string::npos) << err;
		} else {
			EXPECT_EQ(err, "");
			EXPECT_EQ(rig.vm()._cursor.width, row.w * (row.dither ? 2 : 1));
			EXPECT_EQ(rig.vm()._cursor.height, row.h * (row.dither ? 2 : 1));
		}
	}
}

// The test above catches the fatal error through the rig. Here nothing catches it, so the child
// process that gtest starts must really end, with the message on its error output.
TEST(QuarnCursorDeathTest, A64By65GrabWithEGADitheringEndsTheGame) {
	static byte source[64 * 65] = {};
	EXPECT_DEATH(
	    {
		    ScriptRig rig(6);
		    rig.vm()._egaDithering = true;
		    rig.vm().grabCursor(source, 64, 65, 64, false);
	    },
	    "grabCursor: grabbed cursor too big");
}

TEST(QuarnCursor, AGrabOfNoRowsOnlyRefreshesTheCursor) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// Animation is switched on and the buffer is marked with 42, so the checks can tell what an
	// empty grab changes: the record is updated, the old pixels stay.
	vm._cursor.animate = 1;
	memset(vm._grabbedCursor, 42, 16);
	const int before = rig.harness().system().cursorCount;
	// A null source is allowed here because there is no row to read from it.
	vm.grabCursor(nullptr, 12, 0, 12, false);
	EXPECT_EQ(vm._cursor.width, 12);
	EXPECT_EQ(vm._cursor.height, 0);
	EXPECT_EQ(vm._cursor.animate, 0);
	EXPECT_EQ(vm._grabbedCursor[0], 42);
	EXPECT_EQ(rig.harness().system().cursorCount, before + 1);
}

TEST(QuarnCursor, DitheringDoublesThePictureInEGAPairsAndTransparencyUndoesThem) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	vm._egaDithering = true;
	vm._egaColorMap[0][5] = 1;
	vm._egaColorMap[1][5] = 2;
	vm._egaColorMap[0][6] = 3;
	vm._egaColorMap[1][6] = 4;
	vm._egaColorMap[0][255] = vm._egaColorMap[1][255] = 0;
	// Two rows of two pixels: 5 255 / 6 5.
	const byte src[4] = {5, 255, 6, 5};
	// Dithering has to be on before the hotspot is set, because the setter does the doubling.
	vm.setCursorHotspot(1, 1);
	vm.grabCursor(src, 2, 2, 2, false);
	const HeadlessSystem::CursorPicture &c = shown(rig);
	ASSERT_EQ(c.w, 4u);
	ASSERT_EQ(c.h, 4u);
	// In source row 0, colour 5 becomes map 1 then map 0, so 2 1; in source row 1, colour 6
	// becomes 3 4 and colour 5 becomes 1 2. Each source row fills two equal rows of the picture.
	const std::vector<byte> want = {2, 1, 255, 255, 2, 1, 255, 255, 3, 4, 1, 2, 3, 4, 1, 2};
	EXPECT_EQ(c.pixels, want) << "even rows map 1 then 0, odd rows 0 then 1; 255 stays transparent";
	EXPECT_EQ(c.hotspotX, 2) << "the hotspot is doubled when set, not when dithered";
	EXPECT_EQ(vm._egaColorMap[0][255], 0) << "the maps are restored";

	// The picture no longer contains 5, just its pair 1 and 2. The call clears both of them and
	// leaves 3 and 4, the pair of colour 6.
	vm.setCursorTransparency(5);
	const std::vector<byte> cleared = {255, 255, 255, 255, 255, 255, 255, 255, 3, 4, 255, 255, 3, 4, 255, 255};
	EXPECT_EQ(shown(rig).pixels, cleared);
}

TEST(QuarnCursor, TransparencyOfAnAbsentColourStillRefreshes) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	// Six different colours, so clearing one changes a single pixel: colour 4 is the fourth.
	const byte src[6] = {1, 2, 3, 4, 5, 6};
	vm.grabCursor(src, 3, 2, 3, false);
	const int before = rig.harness().system().cursorCount;
	vm.setCursorTransparency(9);
	EXPECT_EQ(rig.harness().system().cursorCount, before + 1);
	EXPECT_EQ(shown(rig).pixels, std::vector<byte>(src, src + 6));
	vm.setCursorTransparency(4);
	EXPECT_EQ(shown(rig).pixels, (std::vector<byte>{1, 2, 3, 255, 5, 6}));
}

TEST(QuarnCursor, TheDefaultCursorsOfVersion6AndHE70) {
	{
		ScriptRig rig(6);
		rig.vm().setDefaultCursor();
		const HeadlessSystem::CursorPicture &c = shown(rig);
		ASSERT_EQ(c.w, 16u);
		ASSERT_EQ(c.h, 13u);
		EXPECT_EQ(c.hotspotX, 7);
		EXPECT_EQ(c.hotspotY, 6);
		// The top of the cross is one white column (15) between two black ones (0), centred on
		// column 7, the hotspot's x.
		const std::vector<byte> row0(c.pixels.begin(), c.pixels.begin() + 16);
		EXPECT_EQ(row0, (std::vector<byte>{255, 255, 255, 255, 255, 255, 0, 15, 0, 255, 255, 255, 255, 255, 255, 255}));
		// Row 6 is the hotspot's row, where the horizontal arm starts at column 0. The cross is 15
		// columns wide, so column 15 is clear.
		EXPECT_EQ(c.pixels[6 * 16 + 0], 15);
		EXPECT_EQ(c.pixels[6 * 16 + 15], 255);
	}
	{
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(6, 70));
		vm.setDefaultCursor();
		const HeadlessSystem::CursorPicture &c = h.system().cursor;
		ASSERT_EQ(c.w, 32u);
		ASSERT_EQ(c.h, 32u);
		EXPECT_EQ(c.hotspotX, 2);
		EXPECT_EQ(c.scaleX, 0x8000) << "HE 70 cursors are drawn at half the game's scale";
		// Row 0 is 0A80: pixels 2 to 4 are the outline (10, colour 253).
		const std::vector<byte> row0(c.pixels.begin(), c.pixels.begin() + 8);
		EXPECT_EQ(row0, (std::vector<byte>{255, 255, 253, 253, 253, 255, 255, 255}));
		// Row 1 is 2568: 00 10 01 01 01 10 10 00.
		const std::vector<byte> row1(c.pixels.begin() + 32, c.pixels.begin() + 40);
		EXPECT_EQ(row1, (std::vector<byte>{255, 253, 254, 254, 254, 253, 253, 255}));
		int opaque = 0;
		// The shape itself fills fewer rows than the 32 of its picture, and the rest must be the
		// transparent value rather than leftover data.
		for (int y = 23; y < 32; ++y)
			for (int x = 0; x < 32; ++x)
				opaque += c.pixels[y * 32 + x] != 255;
		EXPECT_EQ(opaque, 0) << "rows 23 on are transparent";
	}
}

TEST(QuarnCursor, AGrabFromTheScreenTakesItsRowsOrIsRefusedOutsideEveryScreen) {
	GfxRig gfx(6);
	QuarnEngine &vm = gfx.vm();
	Quarn::VirtScreen &room = gfx.roomScreen();
	// Sixteen different values, 0 to 15 row by row, so that a wrong start, pitch or order shows in
	// the comparison.
	for (int y = 0; y < 4; ++y)
		for (int x = 0; x < 4; ++x)
			((byte *)room.getBasePtr(10 + x, 20 + y))[0] = (byte)(y * 4 + x);
	vm.grabCursorFromScreen(10, 36, 4, 4); // screen row 36 is room row 20
	std::vector<byte> want;
	for (int i = 0; i < 16; ++i)
		want.push_back((byte)i);
	EXPECT_EQ(gfx.system().cursor.pixels, want);

	// 99 is a mark: a refused grab has to leave the cursor record untouched.
	vm._cursor.width = 99;
	vm.grabCursorFromScreen(0, 400, 4, 4);
	EXPECT_EQ(vm._cursor.width, 99) << "no screen holds row 400";
	// Columns 318 to 325 would be needed, and the screen ends at 319. The rows are good ones, so
	// the refusal comes from the width.
	vm.grabCursorFromScreen(318, 36, 8, 4);
	EXPECT_EQ(vm._cursor.width, 99) << "a picture past the screen's right edge is not read";
}

TEST(QuarnCursor, ABompCursorIsBoundedByThePicture) {
	ScriptRig rig(6);
	QuarnEngine &vm = rig.vm();
	vm._egaDithering = true;
	// useBompCursor takes its size in strips of 8 pixels: 8 x 8 is 64 x 64, and dithering makes
	// that 128 x 128 = 16384 bytes, the largest that fits. With 9 strips down it is 64 * 72 * 4 =
	// 18432, the number in the message.
	EXPECT_EQ(rig.expectFatal([&] { vm.useBompCursor(nullptr, 8, 8); }), "") << "64 x 64 x 4 fits";
	EXPECT_EQ(vm._cursor.width, 128);
	const std::string err = rig.expectFatal([&] { vm.useBompCursor(nullptr, 8, 9); });
	EXPECT_NE(err.find("useBompCursor: cursor too big (18432)"), std::string::npos) << err;
}

TEST(QuarnCursor, TheSegaCDCrosshairAndWaitAnimation) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformSegaCD));
	vm.setBuiltinCursor(2);
	const HeadlessSystem::CursorPicture &c = h.system().cursor;
	ASSERT_EQ(c.w, 16u);
	// On this platform shape 2 is another picture with another hotspot; in the built-in set of the
	// first test its hotspot is (1, 1).
	EXPECT_EQ(c.hotspotX, 7);
	EXPECT_EQ(c.pixels[0 * 16 + 7], 15);
	EXPECT_EQ(c.pixels[8 * 16 + 1], 1);
	EXPECT_EQ(c.pixels[8 * 16 + 7], 255);

	// The wait animation steps every 200 milliseconds on the clock, through four frames.
	vm._cursor.animate = 2;
	vm._cursor.animateIndex = 0;
	// The first call draws frame 0 at once, and the next step is due 200 milliseconds later, at
	// 5200.
	h.system().setMillis(5000);
	vm.animateCursor();
	EXPECT_EQ(vm._cursor.animateIndex, 1);
	// A copy, because c follows the system's cursor and will show the next frame after the
	// following step.
	const std::vector<byte> frame0 = c.pixels;
	// The frame starts three columns in, and the other number is the position in the row's
	// pattern, where X is 1 and O is 15. Position 4 of XOOOXXXXOX is an X.
	EXPECT_EQ(frame0[7 * 16 + 3 + 4], 1) << "frame 0, row 7: XOOOXXXXOX";
	const int shown = h.system().cursorCount;
	h.system().setMillis(5199);
	vm.animateCursor();
	EXPECT_EQ(h.system().cursorCount, shown) << "not yet";
	h.system().setMillis(5200);
	vm.animateCursor();
	EXPECT_EQ(h.system().cursorCount, shown + 1);
	EXPECT_EQ(c.pixels[8 * 16 + 3 + 5], 1) << "frame 1, row 8: XOOOOXOOOX";
	// The same place was an X in frame 0 (position 5 of its row 7), so this also shows that the
	// old frame was replaced.
	EXPECT_EQ(c.pixels[7 * 16 + 3 + 5], 15);
}

TEST(QuarnCursor, LoomRedefinesItsShapesAndHotspots) {
	ScriptRig loom(4, 0, Quarn::GID_LOOM);
	QuarnEngine &vm = loom.vm();
	// Shape 1 owns the pair at entries 2 and 3. Index 4 in the next call is past the last shape,
	// whose pair ends at entry 7.
	vm.redefineBuiltinCursorHotspot(1, 3, 4);
	vm.redefineBuiltinCursorHotspot(4, 9, 9);
	EXPECT_EQ(vm._cursorHotspots[2], 3);
	EXPECT_EQ(vm._cursorHotspots[3], 4);

	ScriptRig pce(4, 0, Quarn::GID_LOOM, Common::kPlatformPCEngine);
	pce.vm().redefineBuiltinCursorFromChar(1, 'a');
	EXPECT_EQ(pce.vm()._cursorImages[1][0], 0x8000);
	EXPECT_EQ(pce.vm()._cursorImages[1][8], 0xF180);

	// An engine with another game id gets the same two calls, and both its hotspot and its picture
	// keep their built-in values.
	ScriptRig other(4);
	other.vm().redefineBuiltinCursorHotspot(1, 3, 4);
	other.vm().redefineBuiltinCursorFromChar(1, 'a');
	EXPECT_EQ(other.vm()._cursorHotspots[2], 8) << "only Loom redefines its cursors";
	EXPECT_EQ(other.vm()._cursorImages[1][1], 0x7FFE);
}

TEST(QuarnCursor, LoomDrawsACharacterIntoAShape) {
	TextRig rig(v5PlayPath());
	ASSERT_EQ(rig.start(), "");
	Quarn::QuarnEngine &vm = *rig.vm;
	vm._game.id = Quarn::GID_LOOM; // version 5 takes charset 1, which v5_play has
	// The seventeenth row is filled beforehand, so the 0 expected for it proves that drawing a
	// character clears it, which resetCursors does not do.
	vm._cursorImages[0][16] = 0xFFFF;
	vm.redefineBuiltinCursorFromChar(0, 'A');
	// Glyph 'A' of v5_play: .11.. / 1..1. / 1..1. / 1331. / 1..1. x 3 / a blank row.
	const uint16 want[17] = {0x6000, 0x9000, 0x9000, 0xF000, 0x9000, 0x9000, 0x9000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	for (int y = 0; y < 17; ++y)
		EXPECT_EQ(vm._cursorImages[0][y], want[y]) << "row " << y;
	EXPECT_FALSE(vm._useCJKMode);
}

// A version-6 room with object 300: 16 x 8 pixels, hotspot (3, 5), its state-1 image im01.
Bytes roomWithCursorObject(const Bytes &im01) {
	// The object's number, two zero words for its position, then the width and height that the
	// cursor will take.
	const Bytes cdhd = cat({le16(300), le16(0), le16(0), le16(16), le16(8), Bytes(7, 0)});
	const Bytes imhd = cat({le16(300), le16(1), Bytes(14, 0), le16(3), le16(5)});
	// The room's background is 40 strips of 8 pixels in colour 0, which makes up its width of 320.
	return room(320, 128, 1,
	            {rmim(0, smap(std::vector<Bytes>(40, rawStrip(0, 128)))), block("OBCD", block("CDHD", cdhd)),
	             block("OBIM", cat({block("IMHD", imhd), block("IM01", im01)}))});
}

TEST(QuarnCursor, AnObjectImageBecomesTheCursorAndTheScreenIsLeftAsItWas) {
	GfxRig gfx(6);
	QuarnEngine &vm = gfx.vm();
	// The image is two strips, eight columns of colour 9 and eight of colour 10, so swapped or
	// missing strips would show.
	ASSERT_EQ(gfx.enterRoom(roomWithCursorObject(smap({rawStrip(9, 8), rawStrip(10, 8)}))), "");
	Quarn::VirtScreen &vs = gfx.roomScreen();
	// The area is filled with a colour that is in neither the room nor the image, so the last
	// checks can tell whether the screen was put back.
	for (int y = 0; y < 8; ++y)
		memset(vs.getPixels(0, y), 77, 16);
	EXPECT_EQ(gfx.expectFatal([&] { vm.setCursorFromImg(300, 1, 1); }), "");

	const HeadlessSystem::CursorPicture &c = gfx.system().cursor;
	ASSERT_EQ(c.w, 16u);
	ASSERT_EQ(c.h, 8u);
	std::vector<byte> want;
	for (int y = 0; y < 8; ++y) {
		want.insert(want.end(), 8, 9);
		want.insert(want.end(), 8, 10);
	}
	EXPECT_EQ(c.pixels, want);
	EXPECT_EQ(c.hotspotX, 3);
	EXPECT_EQ(c.hotspotY, 5);
	EXPECT_EQ(*vs.getPixels(0, 0), 77);
	EXPECT_EQ(*vs.getPixels(15, 7), 77) << "the rows the image was drawn over are restored";
}

TEST(QuarnCursor, ObjectImagesTooLargeOrOfBompAreTheirOwnCases) {
	{
		GfxRig gfx(6);
		// The picture is still 16 x 8. The 16400 bytes added behind it make the image's data too
		// large, and that alone is refused.
		ASSERT_EQ(gfx.enterRoom(roomWithCursorObject(cat({smap({rawStrip(9, 8), rawStrip(10, 8)}), Bytes(16400, 0)}))),
		          "");
		const std::string err = gfx.expectFatal([&] { gfx.vm().setCursorFromImg(300, 1, 1); });
		EXPECT_NE(err.find("setCursorFromImg: Cursor image too large"), std::string::npos) << err;
	}
	{
		// A BOMP image: each line a run of 8 of colour 9 and 8 literal colours; the last line
		// lacks its literals, which stay transparent.
		Bytes lines;
		for (int y = 0; y < 8; ++y) {
			// A code byte holds the count less one above its lowest bit, and that bit marks a run:
			// 0x0F is a run of 8, and 0x0E in the full lines is 8 literal pixels.
			Bytes line = {0x0F, 9};
			if (y < 7)
				line = cat({line, {0x0E, 10, 11, 12, 13, 14, 15, 16, 17}});
			// Each line is preceded by its length in bytes, 11 for a full line and 2 for the short
			// last one.
			lines = cat({lines, le16((int)line.size()), line});
		}
		GfxRig gfx(6);
		ASSERT_EQ(
		    gfx.enterRoom(roomWithCursorObject(block("BOMP", cat({le16(0), le16(16), le16(8), Bytes(4, 0), lines})))),
		    "");
		EXPECT_EQ(gfx.expectFatal([&] { gfx.vm().setCursorFromImg(300, 1, 1); }), "");
		const HeadlessSystem::CursorPicture &c = gfx.system().cursor;
		ASSERT_EQ(c.w, 16u);
		ASSERT_EQ(c.h, 8u);
		std::vector<byte> want;
		for (int y = 0; y < 8; ++y) {
			want.insert(want.end(), 8, 9);
			for (int x = 0; x < 8; ++x)
				want.push_back(y < 7 ? (byte)(10 + x) : 255);
		}
		EXPECT_EQ(c.pixels, want);
		EXPECT_EQ(gfx.vm()._cursor.animate, 0);
		EXPECT_FALSE(gfx.harness().warnings().empty());
		// The short line is not fatal: the cursor is still set and a warning tells of the missing
		// data.
		EXPECT_EQ(gfx.harness().warnings().back(), "useBompCursor: the cursor's lines end early");
	}
	{
		GfxRig gfx(6);
		ASSERT_EQ(gfx.enterRoom(roomWithCursorObject(smap({rawStrip(9, 8), rawStrip(10, 8)}))), "");
		// A state without an image leaves the cursor as it was, while an object that is not in the
		// room is fatal.
		gfx.vm()._cursor.width = 99;
		gfx.vm().setCursorFromImg(300, 1, 2);
		EXPECT_EQ(gfx.vm()._cursor.width, 99) << "no image of state 2";
		EXPECT_EQ(gfx.expectFatal([&] { gfx.vm().setCursorFromImg(301, 1, 1); }),
		          "findObjectInRoom: Object 301 not found in room 1");
	}
}

// With the Macintosh interface the built-in cursors are its own: the record takes the size,
// hotspot and animate value it reports (the arrow, for a release without its cursor), and no
// built-in shape goes to the system.
TEST(QuarnCursor, TheMacintoshInterfaceSetsTheBuiltinCursorOfVersions3To5) {
	const struct {
		int version;
		byte id;
	} rows[] = {{3, Quarn::GID_LOOM}, {5, Quarn::GID_MONKEY}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.version);
		ScriptRig rig(row.version, 0, row.id, Common::kPlatformMacintosh);
		QuarnEngine &vm = rig.vm();
		// The path leads to no release, so the interface has no cursor of its own to load and
		// reports the arrow.
		vm._macGui = new Quarn::MacGui(&vm, Common::Path("no such release"));
		// Animation starts switched on, so the 0 expected below shows that the interface's value
		// replaced it.
		vm._cursor.animate = 1;
		const int before = rig.harness().system().cursorCount;
		vm.setBuiltinCursor(2);
		EXPECT_EQ(std::vector<int>({vm._cursor.width, vm._cursor.height, vm._cursor.hotspotX, vm._cursor.hotspotY,
		                            vm._cursor.animate}),
		          std::vector<int>({11, 16, 1, 3, 0}));
		EXPECT_EQ(rig.harness().system().cursorCount, before);
	}
}

// A version-6 game on the Macintosh surface hands the system its cursor at twice the size:
// smoothed like the picture when smoothing is on, else each pixel a 2 x 2 block. The record
// keeps the single size.
TEST(QuarnCursor, AVersion6MacintoshCursorIsDoubledOrSmoothed) {
	const struct {
		bool smoothing;
		std::vector<std::string> want;
	} rows[] = {
	    {false, {"110000", "110000", "111100", "111100", "111111", "111111"}},
	    {true, {"110000", "111000", "111000", "111110", "111111", "111111"}},
	};
	// By rows it is 9 . . / 9 9 . / 9 9 9, where a dot is the transparent 255. The diagonal edge
	// is what smoothing changes: row 1 of the doubled picture goes from 110000 to 111000.
	const byte picture[9] = {9, 255, 255, 9, 9, 255, 9, 9, 9}; // a staircase
	for (const auto &row : rows) {
		SCOPED_TRACE(row.smoothing);
		ScriptRig rig(6, 0, Harness::kTestGameIdByte, Common::kPlatformMacintosh);
		QuarnEngine &vm = rig.vm();
		// The rig has no Macintosh surface of its own, and the doubling is for games that draw on
		// one, so the test makes it before the grab.
		vm._macScreen = new Graphics::Surface();
		vm._macScreen->create(640, 480, Graphics::PixelFormat::createFormatCLUT8());
		vm._useMacGraphicsSmoothing = row.smoothing;
		vm.setCursorHotspot(1, 2);
		vm.grabCursor(picture, 3, 3, 3, false);
		const HeadlessSystem::CursorPicture &c = shown(rig);
		ASSERT_EQ(c.w, 6u);
		ASSERT_EQ(c.h, 6u);
		EXPECT_EQ(c.hotspotX, 2);
		EXPECT_EQ(c.hotspotY, 4);
		std::vector<std::string> got;
		for (int y = 0; y < 6; ++y) {
			std::string line;
			// Anything but the two source values becomes a question mark, so a smoothing that
			// mixed colours or altered the transparent value would fail the comparison.
			for (int x = 0; x < 6; ++x)
				line += c.pixels[y * 6 + x] == 9 ? '1' : c.pixels[y * 6 + x] == 255 ? '0' : '?';
			got.push_back(line);
		}
		EXPECT_EQ(got, row.want);
		// The doubling is done just for the system. The record keeps width 3 and hotspot x 1,
		// while the system was given 6 and 2.
		EXPECT_EQ(vm._cursor.width, 3);
		EXPECT_EQ(vm._cursor.hotspotX, 1);
	}
}

} // namespace
