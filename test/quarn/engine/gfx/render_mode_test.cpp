// The retro looks of a screen update: CGA colours in place with their row phases, the
// Hercules pictures of the old and the later games with the rows and columns they land on, EGA
// dithering, and the modes that leave the picture alone; the scale buffer is never written
// past its size.

#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using namespace QuarnTest;

// An engine of a version in a render mode, with a scale buffer of the given size and the
// composite filled with one colour.
struct ModeRig {
	ModeRig(int version, Common::RenderMode mode, uint32 scaleSize = 720 * 350, byte id = Harness::kTestGameIdByte)
	    : rig(version, 0, id) {
		Quarn::QuarnEngine &vm = rig.vm();
		vm._renderMode = mode;
		free(vm._hercCGAScaleBuf);
		vm._hercCGAScaleBuf = (byte *)malloc(scaleSize);
		memset(vm._hercCGAScaleBuf, 0xEE, scaleSize);
		vm._hercCGAScaleBufSize = scaleSize;
		static const byte identity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
		if (vm._gdi)
			vm._gdi->setRenderModeColorMap(identity);
	}
	Quarn::QuarnEngine &vm() { return rig.vm(); }
	void fill(byte colour, int n) { memset(vm()._compositeBuf, colour, n); }
	ScriptRig rig;
};

TEST(QuarnRenderMode, CgaPairsTakeTheRowPhaseOfTheirVersion) {
	struct Row {
		int version, y;
		const char *rows; // the first pair of each of two rows
	} rows[] = {
	    // Colour 9: phase 2 of version 4 gives 05, phase 3 gives 0D.
	    {4, 6, "11 31"},
	    {4, 3, "31 11"},
	    // Version 3: phase 0 gives 07, phase 1 gives 0D.
	    {3, 0, "13 31"},
	    {3, 1, "31 13"},
	    // Version 2 has one phase: 07.
	    {2, 0, "13 13"},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(testing::Message() << "version " << r.version << " from row " << r.y);
		ModeRig m(r.version, Common::kRenderCGA);
		m.fill(9, 8);
		Quarn::VirtScreen vs;
		int pitch = 4, x = 0, y = r.y, w = 4, h = 2;
		const byte *out = m.vm().convertForRenderMode(&vs, pitch, x, y, w, h);
		ASSERT_EQ(out, m.vm()._compositeBuf) << "CGA converts in place";
		char got[6];
		snprintf(got, sizeof(got), "%d%d %d%d", out[0], out[1], out[4], out[5]);
		EXPECT_STREQ(got, r.rows);
		EXPECT_EQ(y, r.y);
		EXPECT_EQ(w, 4);
	}
}

TEST(QuarnRenderMode, HerculesOfTheLaterGamesTurnsFourRowsIntoSeven) {
	struct Row {
		int y, height, outY, outHeight;
	} rows[] = {{0, 200, 0, 350}, {8, 4, 14, 7}, {100, 8, 175, 14}};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.y);
		ModeRig m(4, Common::kRenderHercG);
		m.fill(15, 320 * r.height);
		Quarn::VirtScreen vs;
		int pitch = 320, x = 0, y = r.y, w = 320, h = r.height;
		const byte *out = m.vm().convertForRenderMode(&vs, pitch, x, y, w, h);
		ASSERT_EQ(out, m.vm()._hercCGAScaleBuf);
		EXPECT_EQ(y, r.outY);
		EXPECT_EQ(h, r.outHeight);
		EXPECT_EQ(pitch, 720);
		EXPECT_EQ(x, 40);
		EXPECT_EQ(w, 640);
		EXPECT_EQ(out[0], 1) << "colour 15 lights every pixel";
		EXPECT_EQ(out[(h - 1) * 720 + 639], 1);
		EXPECT_EQ(out[640], 0xEE) << "nothing beyond the row's 640 pixels";
	}
	// Colour 1 in both phases: 08 then 80, each pixel its own two bits.
	ModeRig m(3, Common::kRenderHercA);
	m.fill(1, 320 * 4);
	Quarn::VirtScreen vs;
	int pitch = 320, x = 0, y = 0, w = 320, h = 4;
	const byte *out = m.vm().convertForRenderMode(&vs, pitch, x, y, w, h);
	const std::string row0(out, out + 8), row1(out + 720, out + 728);
	EXPECT_EQ(row0, std::string("\0\0\0\0\1\0\0\0", 8));
	EXPECT_EQ(row1, std::string("\1\0\0\0\0\0\0\0", 8));
}

TEST(QuarnRenderMode, TheOldGamesHerculesRoomAndBands) {
	ModeRig m(2, Common::kRenderHercG);
	Quarn::QuarnEngine &vm = m.vm();
	// The room from row 8: each pair of pixels four bits of its CGA pair, every other row black.
	Quarn::VirtScreen room;
	room.number = Quarn::kRoomScreen;
	room.top = 8;
	m.fill(7, 320 * 128); // kCgaPairV2[7] = 0F
	int pitch = 320, x = 0, y = 8, w = 320, h = 128;
	const byte *out = vm.convertForRenderMode(&room, pitch, x, y, w, h);
	EXPECT_EQ(y, 8);
	EXPECT_EQ(h, 256);
	EXPECT_EQ(x, 40);
	EXPECT_EQ(w, 640);
	EXPECT_EQ(out[0], 1);
	EXPECT_EQ(out[639], 1);
	EXPECT_EQ(out[720], 0) << "the second row is black";

	// The verbs below it: one row each, two pixels a source pixel through the lower table.
	Quarn::VirtScreen lower;
	lower.number = Quarn::kLowerBand;
	lower.top = 136;
	m.fill(8, 320 * 64); // kCgaBandLowerAlt[8] = 0F
	pitch = 320, x = 0, y = 136, w = 320, h = 64;
	out = vm.convertForRenderMode(&lower, pitch, x, y, w, h);
	EXPECT_EQ(y, 256);
	EXPECT_EQ(h, 64);
	EXPECT_EQ(out[0], 1);
	EXPECT_EQ(out[720 + 1], 1) << "source row 1 is output row 1";

	// In CGA the bands split their pairs through their own tables, in place.
	ModeRig c(2, Common::kRenderCGA);
	Quarn::VirtScreen upper;
	upper.number = Quarn::kUpperBand;
	c.fill(1, 8); // kCgaBandUpperAlt[1] = 0F
	pitch = 8, x = 0, y = 0, w = 8, h = 1;
	out = c.vm().convertForRenderMode(&upper, pitch, x, y, w, h);
	EXPECT_EQ(out[0], 3);
	EXPECT_EQ(out[1], 3);
}

TEST(QuarnRenderMode, VersionOneBlackAndWhiteDoublesEverything) {
	ModeRig m(1, Common::kRenderCGA_BW, 640 * 400);
	Quarn::VirtScreen room;
	room.number = Quarn::kRoomScreen;
	m.fill(0x0A, 320 * 2); // version 1 takes the first pixel's own bits: 1010
	int pitch = 320, x = 4, y = 8, w = 320, h = 2;
	const byte *out = m.vm().convertForRenderMode(&room, pitch, x, y, w, h);
	EXPECT_EQ(pitch, 640);
	EXPECT_EQ(x, 8);
	EXPECT_EQ(y, 16);
	EXPECT_EQ(w, 640);
	EXPECT_EQ(h, 4);
	const std::string row0(out, out + 4), row1(out + 640, out + 644);
	EXPECT_EQ(row0, std::string("\1\0\1\0", 4));
	EXPECT_EQ(row1, row0) << "the second row copies the first";
}

TEST(QuarnRenderMode, EgaDitheringGivesACheckerboardOfTheTwoColours) {
	ModeRig m(5, Common::kRenderEGA, 640 * 400);
	Quarn::QuarnEngine &vm = m.vm();
	vm._egaColorMap[0][40] = 2;
	vm._egaColorMap[1][40] = 9;
	m.fill(40, 4);
	int pitch = 2, x = 3, y = 10, w = 2, h = 2;
	const byte *out = vm.ditherEGA(pitch, x, y, w, h);
	EXPECT_EQ(pitch, 4);
	EXPECT_EQ(x, 6);
	EXPECT_EQ(y, 20);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 4);
	std::string got;
	for (int r = 0; r < 4; ++r) {
		for (int i = 0; i < 4; ++i)
			got += (char)('0' + out[r * 4 + i]);
		got += ' ';
	}
	EXPECT_EQ(got, "9292 9292 2929 2929 ") << "even rows start with the second map";
}

TEST(QuarnRenderMode, OtherModesLeaveTheCompositeAlone) {
	struct Row {
		int version;
		Common::RenderMode mode;
		int screen;
	} rows[] = {
	    {2, Common::kRenderDefault, Quarn::kRoomScreen}, {2, Common::kRenderEGA, Quarn::kUpperBand},
	    {3, Common::kRenderEGA, Quarn::kRoomScreen},     {4, Common::kRenderDefault, Quarn::kLowerBand},
	    {1, Common::kRenderDefault, Quarn::kRoomScreen}, {2, Common::kRenderCGAComp, Quarn::kRoomScreen},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(testing::Message() << r.version << " " << (int)r.mode << " " << r.screen);
		ModeRig m(r.version, r.mode);
		m.fill(9, 16);
		Quarn::VirtScreen vs;
		vs.number = r.screen;
		int pitch = 8, x = 8, y = 8, w = 8, h = 2;
		const byte *out = m.vm().convertForRenderMode(&vs, pitch, x, y, w, h);
		EXPECT_EQ(out, m.vm()._compositeBuf);
		EXPECT_EQ(out[0], 9);
		EXPECT_EQ(out[15], 9);
		EXPECT_EQ(pitch, 8);
		EXPECT_EQ(y, 8);
	}
	// Version 1 puts the message band through its colour map in every other mode.
	ModeRig m(1, Common::kRenderDefault);
	static const byte map[16] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 5, 5, 5, 5, 5, 5};
	m.vm()._gdi->setRenderModeColorMap(map);
	m.fill(9, 8);
	Quarn::VirtScreen upper;
	upper.number = Quarn::kUpperBand;
	int pitch = 8, x = 0, y = 0, w = 8, h = 1;
	EXPECT_EQ(m.vm().convertForRenderMode(&upper, pitch, x, y, w, h)[0], 6);
}

TEST(QuarnRenderMode, AScaleBufferTooSmallIsNeverWrittenPast) {
	// The sanitizer would report a write past these few rows.
	struct Row {
		int version;
		Common::RenderMode mode;
		int screen;
	} rows[] = {{4, Common::kRenderHercG, Quarn::kRoomScreen},
	            {2, Common::kRenderHercA, Quarn::kRoomScreen},
	            {2, Common::kRenderHercA, Quarn::kLowerBand},
	            {1, Common::kRenderCGA_BW, Quarn::kRoomScreen},
	            {1, Common::kRenderCGA_BW, Quarn::kUpperBand}};
	for (const Row &r : rows) {
		SCOPED_TRACE(testing::Message() << r.version << " " << (int)r.mode << " " << r.screen);
		ModeRig m(r.version, r.mode, 3000);
		m.fill(15, 320 * 200);
		Quarn::VirtScreen vs;
		vs.number = r.screen;
		int pitch = 320, x = 0, y = 0, w = 320, h = 200;
		m.vm().convertForRenderMode(&vs, pitch, x, y, w, h);
	}
	ModeRig m(5, Common::kRenderEGA, 3000);
	m.fill(15, 320 * 200);
	int pitch = 320, x = 0, y = 0, w = 320, h = 200;
	m.vm().ditherEGA(pitch, x, y, w, h);
}

} // namespace
