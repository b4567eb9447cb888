// The PC-Engine tile rooms: the tile, mask and strip streams of a hand-made room drawn through
// the 16-bit palette, the object streams, and the limits that bound damaged images.

#include "gfx_rig.h"
#include "graphics/blit/cpu_features.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace QuarnTest;

const uint32 kPCE = Quarn::GF_SMALL_HEADER | Quarn::GF_V3_256COLORS | Quarn::GF_16BIT_COLOR;
const int kRows = 128; // the room area's height: 16 tiles a strip

// Items behind an offset table: entry i locates item i at 2 * i + 2 + entry i.
Bytes offsetTable(const std::vector<Bytes> &items) {
	Bytes table, data;
	uint32 at = 2 * (uint32)items.size();
	for (size_t i = 0; i < items.size(); ++i) {
		table = cat({table, le16((int)(at - 2 * i - 2))});
		data = cat({data, items[i]});
		at += (uint32)items[i].size();
	}
	return cat({table, data});
}

// Tile 0: one control byte 0x9F and its one pair (no low plane), so every row and plane pair
// gets the leftmost bit of hi: colour 10 in pixel 0. Tile 1: eight literal pairs of planes 0
// and 1, then eight empty pairs: colour 1 everywhere.
Bytes tileSet() {
	Bytes one = {0x07};
	for (int i = 0; i < 8; ++i)
		one = cat({one, {0xFF, 0x00}});
	one.push_back(0xD7);
	return offsetTable({{0x9F, 0x80}, one});
}

// Mask 0 eight 0xFF (run 0xC8), mask 1 eight 0x00 (run 0xA8), mask 2 inverted bytes.
Bytes maskSet() {
	return offsetTable({{0xC8}, {0xA8}, {0x82, 0x3C, 0x06, 0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA}});
}

const Bytes kPlainStrip = {0x00, 0x00, 0x8D, 0x00, 0x87, 0xD0};

// Strip 0: both prefix codes, then a repeat run; packed palette nibbles (254); masks 2, 1,
// then zeros. Strip 1: a counting run past the tile set, literal tiles, repeats; a palette
// pair repeated; masks of 255.
std::vector<Bytes> strips(int count) {
	std::vector<Bytes> out(count, kPlainStrip);
	out[0] = cat({le16(0x8001),
	              le16(0x4001),
	              le16(0),
	              {0x8D},
	              {254, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF},
	              {0x02, 2, 1, 0xCE}});
	out[1] = cat({le16(1), {0x43, 0x02}, le16(0), le16(1), {0x88}, {0x53, 0x87}, {0xB0}});
	return out;
}

Bytes pceRoom(const std::vector<Bytes> &imageStrips, int tilesHigh = 16) {
	const Bytes image = cat({{0, 0, (byte)tilesHigh, 1, 0}, offsetTable(imageStrips)});
	return sblock("RO", cat({sblock("HD", cat({le16(320), le16(kRows), le16(0)})), sblock("TL", tileSet()),
	                         sblock("ZP", maskSet()), sblock("BM", image)}));
}

class PCERig : public GfxRig {
public:
	PCERig() : GfxRig(3, kPCE, Common::kPlatformPCEngine, 0, Quarn::GID_LOOM) {
		for (int i = 0; i < 512; ++i)
			vm()._16BitPalette[i] = (uint16)(0x1000 + i);
	}
	Quarn::GdiPCEngine &gdi() { return static_cast<Quarn::GdiPCEngine &>(*vm()._gdi); }
	uint16 pixel(int x, int y) { return READ_UINT16(roomScreen().backBuffer + y * roomScreen().pitch + 2 * x); }
	std::string show(const Bytes &room) {
		std::string err = enterRoom(room);
		if (!err.empty())
			return err;
		return expectFatal([&] {
			vm()._fullRedraw = true;
			vm().redrawBgStrips();
		});
	}
};

uint16 colour(int palette, int value) {
	return (uint16)(0x1000 + palette * 16 + value);
}

TEST(QuarnPCERoom, TheStreamsOfARoomGiveItsTilesSubPalettesAndMasks) {
	PCERig rig;
	ASSERT_EQ(rig.show(pceRoom(strips(40))), "");
	ASSERT_STREQ(rig.gdi().name(), "GdiPCEngine");
	EXPECT_EQ(rig.gdi()._pceNumTiles, 2);
	EXPECT_EQ(rig.gdi()._pceNumMasks, 3);

	struct Row {
		int x, y;
		uint16 expected;
		const char *what;
	} rows[] = {
	    {0, 0, colour(0, 1), "the first entry from the bit-15 prefix: tile 1"},
	    {0, 8, colour(1, 10), "0x9F fills every row-plane pair from its one pair"},
	    {1, 15, colour(1, 0), "the rest of tile 0's rows"},
	    {0, 56, colour(7, 10), "the repeat run, with the packed nibbles of palette byte 254"},
	    {0, 120, colour(15, 1), "the last entry from the bit-14 prefix"},
	    {8, 0, colour(5, 10), "a room strip's first entry is 0 without a prefix"},
	    {8, 8, colour(3, 1), "the first tile of the run area, nibble pair 5 and 3"},
	    {8, 16, 0, "a counted run past the tile set draws nothing"},
	    {8, 40, colour(3, 10), "literal tile numbers"},
	    {8, 72, colour(3, 1), "the last literal tile repeats"},
	    {9, 127, colour(3, 0), "the room's last entry is 0 without a prefix"},
	};
	for (const Row &r : rows)
		EXPECT_EQ(rig.pixel(r.x, r.y), r.expected) << r.what;

	struct MaskRow {
		int strip, y;
		byte expected;
	} masks[] = {{0, 0, 0xC3},  {0, 1, 0xC3},   {0, 2, 0x00}, {0, 7, 0x05}, {0, 8, 0x00},
	             {0, 16, 0xFF}, {0, 127, 0xFF}, {1, 0, 0x00}, {1, 64, 0x00}};
	for (const MaskRow &m : masks)
		EXPECT_EQ(rig.mask(m.strip, m.y, 1), m.expected) << "strip " << m.strip << " row " << m.y;
}

TEST(QuarnPCERoom, ARoomOfMoreEntriesThanItsTableIsRefused) {
	PCERig rig;
	ASSERT_EQ(rig.show(pceRoom(strips(313))), ""); // 313 x 16 = 5008 entries
	EXPECT_EQ(rig.pixel(0, 0), colour(0, 10)) << "every entry stays tile 0 of palette 0";
	const std::vector<std::string> warnings = rig.harness().warnings();
	ASSERT_FALSE(warnings.empty());
	EXPECT_EQ(warnings.back(), "Room 1: its PC-Engine image of 313 strips of 16 tiles holds more than 4096");
}

TEST(QuarnPCERoom, ObjectStreamsReadMasksOnlyUpTo18TilesAndPrefixEntryZero) {
	struct Row {
		int tilesHigh;
		bool masksRead;
	} rows[] = {{18, true}, {19, false}};
	for (const Row &r : rows) {
		PCERig rig;
		ASSERT_EQ(rig.enterRoom(pceRoom(strips(40))), "");
		Quarn::GdiPCEngine &gdi = rig.gdi();
		// Bit 15 sets entry 0; the next value starts the run area there, and the stream stays in step.
		const Bytes strip = cat({le16(0x8001),
		                         le16(0),
		                         {(byte)(0x80 | (r.tilesHigh - 1))},
		                         {0x11, (byte)(0x80 | ((r.tilesHigh - 1) / 2))},
		                         {0x82, 2}});
		const Bytes image = offsetTable({strip});
		gdi.setDetachedImage(image.data(), (uint32)image.size());
		gdi._drawingObject = true;
		gdi._pceObjectMasks[0] = 7;
		gdi.prepareDrawBitmap(image.data(), &rig.roomScreen(), 0, 0, 8, 8 * r.tilesHigh, 0, 1);
		gdi.setDetachedImage(nullptr, 0);
		EXPECT_EQ(gdi._pceObjectTiles[0], 0) << "the run area of an object starts at entry 0";
		EXPECT_EQ(gdi._pceObjectPalettes[r.tilesHigh - 1], 1);
		EXPECT_EQ(gdi._pceObjectMasks[0], r.masksRead ? 2 : 7) << r.tilesHigh << " tiles high";
	}
}

TEST(QuarnPCERoom, AnObjectOfMoreThan512EntriesIsRefused) {
	PCERig rig;
	ASSERT_EQ(rig.enterRoom(pceRoom(strips(40))), "");
	Quarn::GdiPCEngine &gdi = rig.gdi();
	const Bytes image = offsetTable(std::vector<Bytes>(33, kPlainStrip)); // 33 x 16 = 528
	gdi.setDetachedImage(image.data(), (uint32)image.size());
	gdi._drawingObject = true;
	gdi._pceObjectTiles[3] = 9;
	gdi.prepareDrawBitmap(image.data(), &rig.roomScreen(), 0, 0, 264, 128, 0, 33);
	gdi.setDetachedImage(nullptr, 0);
	EXPECT_EQ(gdi._pceObjectTiles[3], 0) << "the object's entries are cleared, not decoded";
	EXPECT_EQ(rig.harness().warnings().back(),
	          "Room 1: a PC-Engine object image of 33 strips, 264 pixels wide, of 16 tiles holds more than 512");
}

// Random tiles, tile numbers (some past the set), sub-palettes and colours: a full redraw's
// picture hashes as it did when every pixel was drawn alone, before the rows were drawn whole.
TEST(QuarnPCERoom, RandomRoomsDrawAsThePixelAtATimeStripsDid) {
	const uint32 expected[] = {2313695100u, 3267323079u, 2859666453u, 2636850742u};
	for (int k = 0; k < 2 * 4; ++k) {
		// The vector forms, then the plain ones.
		Graphics::Internal::allowVectorBlits(k < 4);
		PCERig rig;
		ASSERT_EQ(rig.show(pceRoom(strips(40))), "");
		std::mt19937 random(2000 + k % 4);
		Quarn::QuarnEngine &v = rig.vm();
		for (uint16 &c : v._16BitPalette)
			c = (uint16)(random() & 0x7FFF);
		Quarn::GdiPCEngine &gdi = rig.gdi();
		gdi._pceMainTiles.resize(64 * 200);
		for (byte &b : gdi._pceMainTiles)
			b = (byte)(random() & 15);
		gdi._pceNumTiles = 200;
		for (int i = 0; i < 40 * 16; ++i) {
			gdi._pceRoomTiles[i] = (uint16)(random() % 210);
			gdi._pceRoomPalettes[i] = (byte)(random() & 15);
		}
		ASSERT_EQ(rig.expectFatal([&] {
			v._fullRedraw = true;
			v.redrawBgStrips();
		}),
		          "");
		uint32 hash = 2166136261u;
		for (int y = 0; y < kRows; ++y)
			for (int x = 0; x < 320; ++x)
				hash = (hash ^ rig.pixel(x, y)) * 16777619u;
		EXPECT_EQ(hash, expected[k % 4]) << "room " << k;
	}
	Graphics::Internal::allowVectorBlits(true);
}

} // namespace
