// The NES tile rooms: the name, attribute and mask tables of hand-made rooms, the tiles of
// the costume resources they name, the lights, and the bounds that cut damaged tables.

#include "gfx_rig.h"
#include "graphics/blit/cpu_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace QuarnTest;

const uint32 kOld = Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE;

// A literal run of the bytes.
Bytes literal(const Bytes &b) {
	return cat({{(byte)(0x80 | b.size())}, b});
}

// A tile of the same plane bytes in every row.
Bytes tile(byte p0, byte p1) {
	return cat({Bytes(8, p0), Bytes(8, p1)});
}

// A tile-data costume resource: its size, its tile count, the tiles as literal runs.
Bytes tileData(const std::vector<Bytes> &tiles) {
	Bytes runs;
	for (const Bytes &t : tiles)
		runs = cat({runs, literal(t)});
	Bytes out = cat({le16(0), {(byte)tiles.size()}, runs});
	out[0] = (byte)out.size();
	out[1] = (byte)(out.size() >> 8);
	return out;
}

struct NESRoom {
	int width = 32;
	// Room column 0 tile 1, column 1 tile 2, the rest tile 0.
	Bytes attributes = literal(cat({{0xE4}, Bytes(63, 0)}));
	Bytes mask = {1, 8};
	NESRoom() {
		for (int r = 0; r < 16; ++r)
			mask = cat({mask, {0x08, 0x01}});
	}
	Bytes bytes() const {
		Bytes gfx = {1};
		for (int i = 0; i < 16; ++i)
			gfx.push_back((byte)(0x10 + i));
		for (int r = 0; r < 16; ++r) {
			gfx = cat({gfx, {0x80 | 2, 1, 2}, {(byte)(width - 2), 0}});
		}
		Bytes out(28, 0);
		out[4] = (byte)width;
		out[6] = 16;
		const int at = 28;
		out[10] = (byte)at;
		out[12] = (byte)(at + gfx.size());
		out[14] = (byte)(at + gfx.size() + attributes.size());
		out = cat({out, gfx, attributes, mask});
		out[0] = (byte)out.size();
		out[1] = (byte)(out.size() >> 8);
		return out;
	}
};

class NESRig : public GfxRig {
public:
	NESRig() : GfxRig(1, kOld, Common::kPlatformNES, 0, Quarn::GID_MANIAC) {
		Quarn::QuarnEngine &v = vm();
		v._res->allocResTypeData(Quarn::rtCostume, 0, 80, Quarn::kResModeDynamic);
		setCostume(37, tileData({tile(0, 0)}));
		setCostume(38, tileData({tile(0x80, 0x80), tile(0xFF, 0x00)}));
		v.NES_loadTiles();
		TVAR(v, VAR_CURRENT_LIGHTS) = 2;
	}
	void setCostume(int n, const Bytes &b) {
		vm()._res->nukeResource(Quarn::rtCostume, (Quarn::ResId)n);
		byte *r = vm()._res->createResource(Quarn::rtCostume, (Quarn::ResId)n, (uint32)b.size());
		memcpy(r, b.data(), b.size());
	}
	Quarn::GdiNES &gdi() { return static_cast<Quarn::GdiNES &>(*vm()._gdi); }
	std::string show(const NESRoom &room) {
		std::string err = enterRoom(room.bytes());
		if (!err.empty())
			return err;
		return expectFatal([&] {
			vm()._fullRedraw = true;
			vm().redrawBgStrips();
		});
	}
};

TEST(QuarnNESRoom, NarrowRoomsStartCentredAndWideOnesAreCut) {
	struct Row {
		int width, startStrip, kept;
		const char *warning;
	} rows[] = {{20, 6, 20, nullptr},
	            {31, 0, 31, nullptr},
	            {32, 0, 32, nullptr},
	            {64, 0, 60, "NES room 1 is 64 tiles wide; its tables hold 60"}};
	for (const Row &r : rows) {
		NESRig rig;
		NESRoom room;
		room.width = r.width;
		ASSERT_EQ(rig.show(room), "") << r.width;
		EXPECT_EQ(rig.vm()._nesStartStrip, r.startStrip) << r.width;
		EXPECT_EQ(rig.gdi()._nesNameTable[15][2], 1) << r.width;
		EXPECT_EQ(rig.gdi()._nesNameTable[0][r.kept + 1], 0) << "the last tile, then the border";
		EXPECT_EQ(rig.gdi()._nesNameTable[0][r.kept + 2], 0);
		if (r.warning)
			EXPECT_EQ(rig.harness().warnings().back(), r.warning);
	}
}

TEST(QuarnNESRoom, TilesTakeTheirQuadrantsSubPaletteAndLightsOffGivesTheGreys) {
	struct Row {
		int lights, x, y;
		byte expected;
		const char *what;
	} rows[] = {
	    {2, 0, 0, 0x17, "planes 0x80 and 0x80: colour 3 of sub-palette 1"},
	    {2, 1, 0, 0x14, "colour 0 of that sub-palette"},
	    {2, 8, 7, 0x15, "plane 0 alone: colour 1"},
	    {2, 0, 16, 0x1F, "rows 2 and 3 take the upper bit pair"},
	    {2, 0, 32, 0x13, "the next attribute row"},
	    {0, 0, 0, 0x20, "lights off: colour 3 of the greys"},
	    {0, 8, 16, 0x1D, "lights off: colour 1 of the greys"},
	};
	for (const Row &r : rows) {
		NESRig rig;
		TVAR(rig.vm(), VAR_CURRENT_LIGHTS) = r.lights;
		ASSERT_EQ(rig.show(NESRoom()), "");
		EXPECT_EQ(rig.back(r.x, r.y), r.expected) << r.what;
	}
}

TEST(QuarnNESRoom, MasksTakeTheOpaquePixelsOfTheTilesTheMaskTableKeeps) {
	NESRig rig;
	ASSERT_EQ(rig.show(NESRoom()), "");
	EXPECT_EQ(rig.mask(0, 0, 1), 0x80) << "only the leftmost pixel is opaque; colour 0 never enters the mask";
	EXPECT_EQ(rig.mask(0, 127, 1), 0x80);
	EXPECT_EQ(rig.mask(1, 0, 1), 0x00) << "a tile without its mask bit is cleared";

	NESRig noTable;
	NESRoom room;
	room.mask = {0};
	ASSERT_EQ(noTable.show(room), "");
	EXPECT_FALSE(noTable.gdi()._nesHasMask);
	EXPECT_EQ(noTable.mask(0, 0, 1), 0x00) << "a room without a mask table keeps nothing";
}

TEST(QuarnNESRoom, A28TileRoomSkipsTheRightHalfOfEachAttributeRow) {
	struct Row {
		int width;
		byte at8, at16, at24;
	} rows[] = {{28, 0x00, 0xAA, 0x00}, {30, 0xAA, 0xFF, 0x11}};
	for (const Row &r : rows) {
		NESRig rig;
		NESRoom room;
		room.width = r.width;
		room.attributes = {0x08, 0x55, 0x08, 0xAA, 0x08, 0xFF, 0x08, 0x11,
		                   0x08, 0x22, 0x08, 0x33, 0x08, 0x44, 0x08, 0x66};
		ASSERT_EQ(rig.show(room), "");
		const byte *a = rig.gdi()._nesAttributes;
		EXPECT_EQ(a[0], 0x55) << r.width;
		EXPECT_EQ(a[8], r.at8) << r.width;
		EXPECT_EQ(a[16], r.at16) << r.width;
		EXPECT_EQ(a[24], r.at24) << r.width;
	}
}

TEST(QuarnNESRoom, WideMaskRowsAndTileSetsPastThePatternTableAreCut) {
	NESRig rig;
	NESRoom room;
	room.mask = {1, 9};
	for (int r = 0; r < 16; ++r)
		room.mask = cat({room.mask, {0x89, 0x01, 0, 0, 0, 0, 0, 0, 0, 0xFF}});
	rig.vm()._nesBaseTiles = 250;
	rig.setCostume(38, tileData(std::vector<Bytes>(255, tile(0xFF, 0xFF))));
	ASSERT_EQ(rig.show(room), "");
	EXPECT_EQ(rig.gdi()._nesMaskTable[15][0], 0x01) << "the rows stay in step";
	EXPECT_EQ(rig.gdi()._nesMaskTable[15][7], 0x00);
	const std::vector<std::string> w = rig.harness().warnings();
	ASSERT_GE(w.size(), 2u);
	EXPECT_EQ(w[w.size() - 2], "Room 1: NES tile set 38 of 255 tiles from tile 250 passes the pattern table");
	EXPECT_EQ(w.back(), "NES room 1 has mask rows of 9 bytes; its table holds 8");
	EXPECT_EQ(rig.vm()._nesPatternTables[1][4095], 0xFF);
}

TEST(QuarnNESRoom, AttributeRunsPastTheTableAreCutWithOneWarningNamingTheRoom) {
	const char *const warning = "NES room 1 has attribute runs past its 64 bytes; the rest is dropped";
	struct Row {
		Bytes attributes;
		bool warned;
	} rows[] = {
	    {cat({literal(Bytes(63, 0x11)), {1, 0x22}}), false}, // the 64 bytes exactly
	    {cat({literal(Bytes(63, 0x11)), {9, 0x22}}), true},  // a run 8 bytes past them
	    {cat({literal(Bytes(63, 0x11)), literal({0x22, 0x33, 0x44})}), true},
	};
	for (const Row &r : rows) {
		NESRig rig;
		NESRoom room;
		room.attributes = r.attributes;
		ASSERT_EQ(rig.show(room), "");
		EXPECT_EQ(rig.gdi()._nesAttributes[62], 0x11);
		EXPECT_EQ(rig.gdi()._nesAttributes[63], 0x22) << "the run is cut at the table's end";
		EXPECT_EQ(rig.gdi()._nesAttributesObj[63], 0x22);
		const std::vector<std::string> w = rig.harness().warnings();
		// Once for the room's load, not once for each strip drawn.
		EXPECT_EQ(std::count(w.begin(), w.end(), warning), r.warned ? 1 : 0) << r.warned;
		EXPECT_EQ(rig.mask(0, 0, 1), 0x80) << "the mask block after the attributes is still found";
	}
}

// An object image of 2 x 2 tiles (tiles 7 and 8 in both rows, sub-palette 3) at a column of
// the object tables: columns past the tables' 64 are skipped, not written into the next row or
// onto the attribute byte of column 0.
TEST(QuarnNESRoom, ObjectImagesFillTheObjectTablesAndSkipColumnsPastThem) {
	struct Row {
		int objX, namesChanged, attributesChanged;
		const char *what;
	} rows[] = {
	    {10, 4, 1, "inside the tables"},
	    {60, 4, 1, "its last column is column 63"},
	    {61, 2, 1, "column 64 skipped, column 63 kept"},
	    {62, 0, 0, "wholly past the tables"},
	};
	for (const Row &r : rows) {
		NESRig rig;
		ASSERT_EQ(rig.show(NESRoom()), "");
		const Bytes image = cat({literal({7, 8}), literal({7, 8}), {0x03}, {0, 0, 0, 0}});
		rig.setCostume(60, image);
		Quarn::GdiNES &gdi = rig.gdi();
		gdi._drawingObject = true;
		gdi.prepareDrawBitmap(rig.vm().getResourceAddress(Quarn::rtCostume, 60), &rig.roomScreen(), r.objX, 0, 16, 16,
		                      0, 2);
		gdi._drawingObject = false;
		EXPECT_EQ(gdi._nesObjX, r.objX);
		int names = 0, attributes = 0;
		for (int row = 0; row < 16; ++row)
			for (int c = 0; c < 64; ++c)
				names += gdi._nesNameTableObj[row][c] != gdi._nesNameTable[row][c];
		for (int i = 0; i < 64; ++i)
			attributes += gdi._nesAttributesObj[i] != gdi._nesAttributes[i];
		EXPECT_EQ(names, r.namesChanged) << r.what;
		EXPECT_EQ(attributes, r.attributesChanged) << r.what;
		if (r.namesChanged) {
			const int col = r.objX + 2;
			EXPECT_EQ(gdi._nesNameTableObj[1][col], 7) << r.what;
			// Tile rows 0 and 1 share attribute row 0; the column pair picks the bit pair.
			EXPECT_EQ((gdi._nesAttributesObj[(col >> 2) & 15] >> (col & 2)) & 3, 3) << r.what;
		}
	}
}

TEST(QuarnNESRoom, AMaskRowAsWideAsItsByteCanSayIsReadWhole) {
	NESRig rig;
	NESRoom room;
	room.mask = {1, 255};
	for (int r = 0; r < 16; ++r)
		room.mask = cat({room.mask, {0x7F, 0x01, 0x7F, 0x01, 0x01, 0x01}});
	ASSERT_EQ(rig.show(room), "");
	EXPECT_EQ(rig.gdi()._nesMaskTable[15][7], 0x01) << "every row of 255 bytes read, its first 8 kept";
	EXPECT_EQ(rig.harness().warnings().back(), "NES room 1 has mask rows of 255 bytes; its table holds 8");
}

// Random patterns, name and attribute tables, palettes and mask tables, with the lights on
// and off: the picture and mask of a full redraw hash as they did when every pixel was drawn
// alone, before the strips were drawn a row at a time.
TEST(QuarnNESRoom, RandomRoomsDrawAsThePixelAtATimeStripsDid) {
	const uint32 expected[] = {3565977961u, 921040735u, 4014695919u, 36816352u, 3908930362u, 1557432337u};
	for (int k = 0; k < 2 * 6; ++k) {
		// The vector forms, then the plain ones.
		Graphics::Internal::allowVectorBlits(k < 6);
		NESRig rig;
		ASSERT_EQ(rig.show(NESRoom()), "");
		std::mt19937 random(1000 + k % 6);
		Quarn::QuarnEngine &v = rig.vm();
		for (byte &b : v._nesPatternTables[1])
			b = (byte)random();
		for (byte &b : v._nesRoomPalette)
			b = (byte)(random() & 0x3F);
		Quarn::GdiNES &gdi = rig.gdi();
		for (auto &row : gdi._nesNameTable)
			for (byte &b : row)
				b = (byte)random();
		for (byte &b : gdi._nesAttributes)
			b = (byte)random();
		for (auto &row : gdi._nesMaskTable)
			for (byte &b : row)
				b = (byte)random();
		gdi._nesHasMask = k % 3 != 0;
		TVAR(v, VAR_CURRENT_LIGHTS) = k % 2 ? 0 : 2;
		ASSERT_EQ(rig.expectFatal([&] {
			v._fullRedraw = true;
			v.redrawBgStrips();
		}),
		          "");
		uint32 hash = 2166136261u;
		for (int y = 0; y < 128; ++y)
			for (int x = 0; x < 256; ++x)
				hash = (hash ^ rig.back(x, y)) * 16777619u;
		for (int y = 0; y < 128; ++y)
			for (int s = 0; s < 32; ++s)
				hash = (hash ^ rig.mask(s, y, 1)) * 16777619u;
		EXPECT_EQ(hash, expected[k % 6]) << "room " << k;
	}
	Graphics::Internal::allowVectorBlits(true);
}

// A run of strips drawn together, from an odd strip, of lengths that leave runs of four and
// single strips after the runs of eight, and objects' runs ending at or past the tables' last
// column: the pixels and mask are those of the strips drawn one by one.
TEST(QuarnNESRoom, RunsOfStripsDrawAsTheStripsOneByOne) {
	struct Run {
		int first, count;
		bool object;
		int objX;
	};
	for (const Run run :
	     {Run{3, 7, false, 0}, Run{0, 32, false, 0}, Run{1, 13, false, 0}, Run{2, 15, false, 0}, Run{17, 6, false, 0},
	      Run{5, 9, true, 50}, Run{0, 8, true, -3}, Run{0, 8, true, 54}, Run{3, 9, true, 51}, Run{1, 12, true, 0}}) {
		NESRig rig;
		ASSERT_EQ(rig.show(NESRoom()), "");
		std::mt19937 random(7 + run.first);
		Quarn::QuarnEngine &v = rig.vm();
		for (byte &b : v._nesPatternTables[1])
			b = (byte)random();
		Quarn::GdiNES &gdi = rig.gdi();
		for (auto *names : {gdi._nesNameTable, gdi._nesNameTableObj})
			for (int r = 0; r < 16; ++r)
				for (int c = 0; c < 64; ++c)
					names[r][c] = (byte)random();
		for (byte *attributes : {gdi._nesAttributes, gdi._nesAttributesObj})
			for (int i = 0; i < 64; ++i)
				attributes[i] = (byte)random();
		TVAR(v, VAR_CURRENT_LIGHTS) = 2;
		Quarn::VirtScreen &vs = rig.roomScreen();
		auto picture = [&](bool together) {
			memset(vs.backBuffer, 0xEE, (size_t)vs.pitch * 128);
			for (int y = 0; y < 128; ++y)
				for (int s = 0; s < 32; ++s)
					*gdi.getMaskBuffer(s, y, 1) = 0xEE;
			gdi._drawingObject = run.object;
			gdi._nesObjX = run.objX;
			byte *dst = vs.getBackPixels(8 * run.first, 0);
			if (together)
				gdi.drawStrips(dst, &vs, run.first, 0, 8 * run.count, 128, run.first, run.count);
			else
				for (int s = 0; s < run.count; ++s)
					gdi.drawStrip(dst + 8 * s, &vs, run.first + s, 0, 8, 128, run.first + s, nullptr, 0);
			std::vector<byte> out;
			for (int y = 0; y < 128; ++y)
				for (int x = 0; x < 256; ++x)
					out.push_back(rig.back(x, y));
			for (int y = 0; y < 128; ++y)
				for (int s = 0; s < 32; ++s)
					out.push_back(rig.mask(s, y, 1));
			return out;
		};
		const std::vector<byte> alone = picture(false), together = picture(true);
		EXPECT_EQ(together, alone) << "strips " << run.first << " to " << run.first + run.count - 1;
		EXPECT_NE(alone[8 * run.first + 8 * 4], 0xEE) << "the run was drawn";
	}
}

} // namespace
