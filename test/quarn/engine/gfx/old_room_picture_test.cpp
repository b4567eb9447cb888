// The pictures of the version 0, 1 and 2 rooms: character cells with their colours and
// inverted masks, the column streams with their dither runs and strip table, and the
// refusals of rooms that their tables cannot hold.

#include "gfx_rig.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace QuarnTest;

const uint32 kOld = Quarn::GF_SMALL_HEADER | Quarn::GF_OLD_BUNDLE;
const byte kIdentity[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Packs bytes as literal copies after four common colours of 0.
Bytes packV1(const Bytes &raw) {
	Bytes out(4, 0);
	for (size_t at = 0; at < raw.size(); at += 64) {
		const size_t n = std::min<size_t>(64, raw.size() - at);
		out.push_back((byte)(n - 1));
		out.insert(out.end(), raw.begin() + at, raw.begin() + at + n);
	}
	return out;
}

// A flat room header of 28 bytes with no objects, boxes, sounds or scripts.
Bytes flatHeader() {
	return Bytes(28, 0);
}

struct V1Room {
	int wide = 40, high = 16;
	byte colours[4] = {0, 5, 9, 0};
	Bytes chars = Bytes(2048, 0), pic, colour, maskMap, maskChars = Bytes(8, 0);
	// Parts as they stand in the room; a test may replace one.
	Bytes packedChars, packedPic, packedColour, packedMask, packedMaskChars;
	int maskLength = -1; // the stored length; -1 for the true one

	V1Room() : pic(640, 0), colour(640, 0), maskMap(640, 0) {}
	Bytes bytes() {
		Bytes parts[5] = {
		    packedChars.empty() ? packV1(chars) : packedChars, packedPic.empty() ? packV1(pic) : packedPic,
		    packedColour.empty() ? packV1(colour) : packedColour, packedMask.empty() ? packV1(maskMap) : packedMask,
		    packedMaskChars.empty() ? packV1(maskChars) : packedMaskChars};
		parts[4] = cat({le16(maskLength >= 0 ? maskLength : (int)maskChars.size() + 8), parts[4]});
		Bytes out = flatHeader();
		out[4] = (byte)wide;
		out[5] = (byte)high;
		memcpy(&out[6], colours, 4);
		for (int i = 0; i < 5; ++i) {
			const Bytes at = le16((int)out.size());
			out[10 + 2 * i] = at[0];
			out[11 + 2 * i] = at[1];
			out = cat({out, parts[i]});
		}
		const Bytes size = le16((int)out.size());
		out[0] = size[0];
		out[1] = size[1];
		return out;
	}
};

class OldRoomRig : public GfxRig {
public:
	explicit OldRoomRig(int version) : GfxRig(version, kOld) { vm()._gdi->setRenderModeColorMap(kIdentity); }
	// Enters the room and draws every visible strip; "" or the fatal text.
	std::string show(const Bytes &room) {
		std::string err = enterRoom(room);
		if (!err.empty())
			return err;
		return redraw();
	}
	std::string redraw() {
		return expectFatal([&] {
			vm()._fullRedraw = true;
			vm().redrawBgStrips();
			vm()._fullRedraw = false;
		});
	}
};

TEST(QuarnV1RoomPicture, CellsDrawTheirCharacterInTheRoomAndCellColours) {
	V1Room r;
	// Character 1: pairs 0, 1, 2, 3 on every row; character 2 all colour 3.
	for (int row = 0; row < 8; ++row) {
		r.chars[8 + row] = 0x1B;
		r.chars[16 + row] = 0xFF;
	}
	// Cell (strip 2, row 3): character 1 with cell colour 6; (strip 5, row 0): character 2, colour 13 & 7.
	r.pic[2 * 16 + 3] = 1;
	r.colour[2 * 16 + 3] = 6;
	r.pic[5 * 16] = 2;
	r.colour[5 * 16] = 13;
	OldRoomRig rig(1);
	ASSERT_EQ(rig.show(r.bytes()), "");

	const byte expect[8] = {0, 0, 5, 5, 9, 9, 6, 6};
	for (int y = 24; y < 32; ++y)
		for (int x = 0; x < 8; ++x)
			EXPECT_EQ(rig.back(16 + x, y), expect[x]) << x << "," << y;
	EXPECT_EQ(rig.back(40, 0), 5) << "the cell colour keeps its low three bits";
	EXPECT_EQ(rig.back(40, 8), 0);
	EXPECT_EQ(rig.back(0, 0), 0);

	// A room colour map whose entry 0 is 255 gives colours 1 and 2 from its entries 1 and 2.
	rig.vm()._roomPalette[0] = 255;
	rig.vm()._roomPalette[1] = 11;
	rig.vm()._roomPalette[2] = 12;
	ASSERT_EQ(rig.redraw(), "");
	const byte remapped[8] = {0, 0, 11, 11, 12, 12, 6, 6};
	for (int x = 0; x < 8; ++x)
		EXPECT_EQ(rig.back(16 + x, 24), remapped[x]) << x;
}

TEST(QuarnV1RoomPicture, MaskCharactersAreStoredInverted) {
	V1Room r;
	r.maskChars = Bytes(16, 0xFF);
	for (int row = 0; row < 8; ++row)
		r.maskChars[8 + row] = (byte)(0x0F ^ row);
	r.maskMap[4 * 16 + 2] = 1; // strip 4, cell row 2
	OldRoomRig rig(1);
	ASSERT_EQ(rig.show(r.bytes()), "");
	for (int row = 0; row < 8; ++row)
		EXPECT_EQ(rig.mask(4, 16 + row, 1), (byte) ~(0x0F ^ row)) << row;
	EXPECT_EQ(rig.mask(4, 8, 1), 0x00) << "a stored set byte is no mask";
	EXPECT_EQ(rig.mask(3, 16, 1), 0x00);
}

TEST(QuarnV1RoomPicture, RunsPastTheirMapAreCutAndTheNextMapReadsOn) {
	V1Room r;
	// The picture map: 639 cells of character 1 by runs of the next byte, then a run of 32
	// common colour 0 (0) for the last cell only.
	Bytes pic(4, 0);
	for (int i = 0; i < 9; ++i)
		pic = cat({pic, {0x7F, 1}});          // 9 × 64 = 576
	pic = cat({pic, {0x40 + 62, 1}, {0x9F}}); // 63 more, then 32 of common 0
	r.packedPic = pic;
	for (int row = 0; row < 8; ++row)
		r.chars[8 + row] = 0x55; // all colour 1
	r.colour.assign(640, 3);
	OldRoomRig rig(1);
	ASSERT_EQ(rig.show(r.bytes()), "");
	EXPECT_EQ(rig.back(0, 0), 5);
	EXPECT_EQ(rig.back(39 * 8, 14 * 8), 5);
	EXPECT_EQ(rig.back(39 * 8, 15 * 8), 0) << "the last cell from the cut run";
}

// An object row draws an image of that many cells (packed planes of 0) once the room stands.
TEST(QuarnV1RoomPicture, RoomsTheirTablesCannotHoldAreRefused) {
	const struct {
		const char *what;
		std::function<void(V1Room &)> damage;
		const char *message;
		int objectWide = 0, objectHigh = 0;
	} rows[] = {
	    {"100 x 100 cells",
	     [](V1Room &r) {
		     r.wide = r.high = 100;
		     r.pic = r.colour = r.maskMap = Bytes(10000, 0);
	     },
	     "Room 1: a room of 100 x 100 cells; at most 4096 cells fit"},
	    {"mask length 7", [](V1Room &r) { r.maskLength = 7; },
	     "Room 1: a mask character set of length 7; 8 to 4104 fit"},
	    {"mask length 5000", [](V1Room &r) { r.maskLength = 5000; },
	     "Room 1: a mask character set of length 5000; 8 to 4104 fit"},
	    {"a colour map cut short",
	     [](V1Room &r) {
		     r.packedColour = Bytes({0, 0, 0, 0, 0x3F});
	     },
	     "Room 1: its colour map (at "},
	    // Three planes of 43 x 16 cells are 2064 bytes; 42 x 16 cells, 2016 bytes, fit.
	    {"an object of 43 x 16 cells", [](V1Room &) {},
	     "Room 1: an object of 43 x 16 cells; at most 2048 bytes of planes fit", 43, 16},
	    {"an object of 42 x 16 cells", [](V1Room &) {}, "", 42, 16},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		V1Room r;
		row.damage(r);
		OldRoomRig rig(1);
		if (!row.objectWide) {
			EXPECT_NE(rig.show(r.bytes()).find(row.message), std::string::npos) << rig.show(r.bytes());
			continue;
		}
		ASSERT_EQ(rig.show(r.bytes()), "");
		const Bytes image = packV1(Bytes((size_t)row.objectWide * row.objectHigh * 3, 0));
		Quarn::QuarnEngine &vm = rig.vm();
		vm._gdi->setDetachedImage(image.data(), (uint32)image.size());
		EXPECT_EQ(rig.expectFatal([&] {
			vm._gdi->drawBitmap(image.data(), &rig.roomScreen(), 0, 0, row.objectWide * 8, row.objectHigh * 8, 0, 1,
			                    Quarn::kDrawObjectImage);
		}),
		          row.message);
		vm._gdi->setDetachedImage(nullptr, 0);
	}
}

// ---- Version 2 ----

// A picture of columns, encoded without dither runs crossing a column: each column's rows as
// colour runs, or a dither run of the whole column where it equals the one before it.
struct V2Picture {
	int width, height;
	std::vector<byte> px;     // column by column
	std::vector<byte> mask;   // strip by strip, a byte a row
	std::vector<bool> dither; // per column: written as one dither run
	V2Picture(int w, int h) : width(w), height(h), px((size_t)w * h, 0), mask((size_t)(w / 8) * h, 0), dither(w) {}
	byte &at(int x, int y) { return px[(size_t)x * height + y]; }

	Bytes bytes() const {
		Bytes out;
		for (int x = 0; x < width; ++x) {
			if (dither[x]) {
				for (int y = 0; y < height; y += 127)
					out.push_back((byte)(0x80 | std::min(127, height - y)));
				continue;
			}
			for (int y = 0; y < height;) {
				const byte c = px[(size_t)x * height + y];
				int n = 1;
				while (y + n < height && px[(size_t)x * height + y + n] == c && n < 255)
					++n;
				if (n < 8)
					out.push_back((byte)(n << 4 | c));
				else
					out = cat({out, {c, (byte)n}});
				y += n;
			}
		}
		// The mask: a literal count of up to 127 bytes at a time.
		for (size_t at = 0; at < mask.size(); at += 127) {
			const size_t n = std::min<size_t>(127, mask.size() - at);
			out.push_back((byte)n);
			out.insert(out.end(), mask.begin() + at, mask.begin() + at + n);
		}
		return out;
	}
};

Bytes v2Room(const V2Picture &p) {
	Bytes out = flatHeader();
	const Bytes w = le16(p.width), h = le16(p.height), at = le16(28);
	out[4] = w[0], out[5] = w[1], out[6] = h[0], out[7] = h[1], out[10] = at[0], out[11] = at[1];
	return cat({out, p.bytes()});
}

// A 320 × 128 picture of diagonal bands, runs crossing rows, and a dither column in every strip.
V2Picture bands() {
	V2Picture p(320, 128);
	for (int x = 0; x < 320; ++x)
		for (int y = 0; y < 128; ++y)
			p.at(x, y) = (byte)(((x + y) / 11) % 16);
	for (int x = 3; x < 320; x += 8) {
		p.dither[x] = true;
		for (int y = 0; y < 128; ++y)
			p.at(x, y) = p.at(x - 1, y);
	}
	for (size_t i = 0; i < p.mask.size(); ++i)
		p.mask[i] = (byte)(i * 7);
	return p;
}

TEST(QuarnV2RoomPicture, DitherRunsReplayThePreviousColumnAndEachStripDrawsAlone) {
	const V2Picture p = bands();
	OldRoomRig rig(2);
	ASSERT_EQ(rig.show(v2Room(p)), "");
	for (int x = 0; x < 320; ++x)
		for (int y = 0; y < 128; ++y)
			ASSERT_EQ(rig.back(x, y), p.px[(size_t)x * 128 + y]) << x << "," << y;
	for (int s = 0; s < 40; ++s)
		for (int y = 0; y < 128; ++y)
			ASSERT_EQ(rig.mask(s, y, 1), p.mask[(size_t)s * 128 + y]) << s << "," << y;

	// One strip from the table, on a cleared buffer and mask.
	Quarn::VirtScreen &vs = rig.roomScreen();
	memset(vs.backBuffer, 0xEE, (size_t)vs.pitch * vs.h);
	rig.vm()._gdi->clearCharsetMask();
	memset(rig.vm()._gdi->getMaskBuffer(0, 0, 1), 0, 40 * 128);
	ASSERT_EQ(rig.expectFatal([&] { rig.vm().redrawBgStrip(17, 1); }), "");
	for (int x = 0; x < 320; ++x)
		for (int y = 0; y < 128; ++y)
			ASSERT_EQ(rig.back(x, y), x / 8 == 17 ? p.px[(size_t)x * 128 + y] : 0xEE) << x << "," << y;
	for (int y = 0; y < 128; ++y) {
		ASSERT_EQ(rig.mask(17, y, 1), p.mask[(size_t)17 * 128 + y]) << y;
		ASSERT_EQ(rig.mask(16, y, 1), 0) << y;
	}
}

TEST(QuarnV2RoomPicture, AnObjectDrawnFromALaterStripShowsWhatItShowsWhole) {
	// Two strips; the first column of the second is a dither run.
	V2Picture o(16, 16);
	for (int x = 0; x < 16; ++x)
		for (int y = 0; y < 16; ++y)
			o.at(x, y) = (byte)(1 + (x * 3 + y) % 7);
	o.dither[8] = true;
	for (int y = 0; y < 16; ++y)
		o.at(8, y) = o.at(7, y);
	for (size_t i = 0; i < o.mask.size(); ++i)
		o.mask[i] = (byte)(0x80 | i);
	const Bytes image = o.bytes();

	OldRoomRig rig(2);
	ASSERT_EQ(rig.show(v2Room(bands())), "");
	Quarn::QuarnEngine &vm = rig.vm();
	Quarn::VirtScreen &vs = rig.roomScreen();
	vm._gdi->setDetachedImage(image.data(), (uint32)image.size());
	// Whole at strips 4 and 5, row 40; then its second strip alone at strip 21.
	ASSERT_EQ(rig.expectFatal([&] {
		vm._gdi->drawBitmap(image.data(), &vs, 4, 40, 16, 16, 0, 2, Quarn::kDrawObjectImage);
		vm._gdi->drawBitmap(image.data(), &vs, 21, 40, 16, 16, 1, 1, Quarn::kDrawObjectImage);
	}),
	          "");
	vm._gdi->setDetachedImage(nullptr, 0);
	for (int x = 0; x < 16; ++x)
		for (int y = 0; y < 16; ++y)
			ASSERT_EQ(rig.back(32 + x, 40 + y), o.px[(size_t)x * 16 + y]) << x << "," << y;
	for (int x = 0; x < 8; ++x)
		for (int y = 0; y < 16; ++y)
			ASSERT_EQ(rig.back(168 + x, 40 + y), o.px[(size_t)(8 + x) * 16 + y]) << x << "," << y;
	for (int y = 0; y < 16; ++y) {
		EXPECT_EQ(rig.mask(5, 40 + y, 1), o.mask[16 + y]) << y;
		EXPECT_EQ(rig.mask(21, 40 + y, 1), o.mask[16 + y]) << y;
	}
	EXPECT_EQ(rig.back(160, 40), bands().px[160 * 128 + 40]) << "the strip before it is the room's";
}

TEST(QuarnV2RoomPicture, ARunIntoAStripDrawnAloneTakesTheRoomColourMap) {
	// Columns 0 to 6 of colour 1, then one run of colour 5 over column 7 and 127 rows of column
	// 8, the first of strip 1; the rest of colour 2; no mask.
	Bytes picture;
	for (int x = 0; x < 7; ++x)
		picture = cat({picture, {0x01, 128}});
	picture = cat({picture, {0x05, 255}, {0x12}});
	for (int x = 9; x < 320; ++x)
		picture = cat({picture, {0x02, 128}});
	for (int s = 0; s < 40; ++s)
		picture = cat({picture, {0x80 | 127, 0, 0x81, 0}});
	Bytes room = flatHeader();
	const Bytes w = le16(320), h = le16(128), at = le16(28);
	room[4] = w[0], room[5] = w[1], room[6] = h[0], room[7] = h[1], room[10] = at[0], room[11] = at[1];
	OldRoomRig rig(2);
	ASSERT_EQ(rig.show(cat({room, picture})), "");
	EXPECT_EQ(rig.back(8, 126), 5);
	EXPECT_EQ(rig.back(8, 127), 2);

	rig.vm()._roomPalette[5] = 9;
	ASSERT_EQ(rig.expectFatal([&] { rig.vm().redrawBgStrip(1, 1); }), "");
	for (int y = 0; y < 127; ++y)
		ASSERT_EQ(rig.back(8, y), 9) << y;
	EXPECT_EQ(rig.back(8, 127), 2);
	EXPECT_EQ(rig.back(7, 0), 5) << "strip 0 is not drawn again";
}

TEST(QuarnV2RoomPicture, PicturesTheirTablesCannotHoldAreRefused) {
	V2Picture tall(320, 200);
	V2Picture wide(1300, 16);
	V2Picture cut = bands();
	Bytes cutRoom = v2Room(cut);
	cutRoom.resize(cutRoom.size() - 40);
	const struct {
		const char *what;
		Bytes room;
		const char *message;
	} rows[] = {
	    {"200 rows", v2Room(tall), "Room 1: a picture of 200 rows; at most 128 fit"},
	    {"1300 pixels wide", v2Room(wide), "Room 1: a picture 1300 pixels wide; at most 960 fit"},
	    {"a mask cut short", cutRoom, "Room 1: its mask ends in strip 39"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.what);
		OldRoomRig rig(2);
		EXPECT_EQ(rig.show(row.room), row.message);
	}
}

// Random column and mask streams, drawn whole and then one strip alone on a cleared buffer:
// the back buffer, the mask and any refusal hash as they did when these values were recorded,
// so that a faster decoder must draw every pixel as the one before it did. The last stream
// ends inside the picture.
TEST(QuarnV2RoomPicture, RandomStreamsDrawAsRecorded) {
	const struct {
		uint32_t seed;
		int width, height, strip, bytes;
		uint64_t hash;
	} rows[] = {
	    {1, 320, 128, 17, 9000, 10545338679208359970ull}, {2, 320, 128, 0, 9000, 14720647826212162581ull},
	    {3, 320, 64, 39, 9000, 12512114045048686254ull},  {4, 160, 128, 5, 9000, 6116202546715702239ull},
	    {5, 64, 100, 3, 9000, 17077499890342964942ull},   {6, 320, 128, 30, 9000, 15236351325217371816ull},
	    {7, 8, 1, 0, 9000, 4013986310851838397ull},       {8, 320, 127, 1, 9000, 481869213812551219ull},
	    {9, 320, 128, 2, 300, 2930859130462967050ull},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.seed);
		std::mt19937 random(row.seed);
		Bytes picture((size_t)row.bytes);
		for (byte &b : picture)
			b = (byte)(random() >> 24);
		Bytes room = flatHeader();
		const Bytes w = le16(row.width), h = le16(row.height), at = le16(28);
		room[4] = w[0], room[5] = w[1], room[6] = h[0], room[7] = h[1], room[10] = at[0], room[11] = at[1];
		OldRoomRig rig(2);
		uint64_t hash = 14695981039346656037ull;
		auto add = [&hash](byte b) { hash = (hash ^ b) * 1099511628211ull; };
		auto addAll = [&] {
			for (int y = 0; y < row.height; ++y) {
				for (int x = 0; x < row.width; ++x)
					add(rig.back(x, y));
				for (int s = 0; s < row.width / 8; ++s)
					add(rig.mask(s, y, 1));
			}
		};
		const std::string refused = rig.show(cat({room, picture}));
		for (char c : refused)
			add((byte)c);
		if (!refused.empty()) {
			EXPECT_EQ(hash, row.hash);
			continue;
		}
		addAll();
		Quarn::VirtScreen &vs = rig.roomScreen();
		memset(vs.backBuffer, 0xEE, (size_t)vs.pitch * vs.h);
		memset(rig.vm()._gdi->getMaskBuffer(0, 0, 1), 0, (size_t)(row.width / 8) * row.height);
		for (char c : rig.expectFatal([&] { rig.vm().redrawBgStrip(row.strip, 1); }))
			add((byte)c);
		addAll();
		EXPECT_EQ(hash, row.hash);
	}
}

} // namespace
