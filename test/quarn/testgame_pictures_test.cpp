// The writer's picture encoders against a decoder of the formats' own descriptions
// (testgame_decode.h): strips of every codec, z-plane masks, room and object images, costumes,
// charsets and walk boxes, the picture damage directives, and the pictures it refuses.
#include "boxes.h"
#include "game.h"
#include "random_strip.h"
#include "strips.h"
#include "testgame_decode.h"
#include "writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace testgame {
namespace {

using strip_corpus::randomStrip;
using testgame_decode::decodeCel;
using testgame_decode::decodeMaskStrip;
using testgame_decode::decodeStrip;

// Builds the list that the round-trip test walks: 9 single codecs, nine bases with shifts 4 to 8
// (base 10 gives 14 to 18) and 143 to 148, so 9 + 45 + 6 = 60. That equals the count the codec
// table test expects; together the two tests pin the table to exactly this list, and a codec added
// to one has to be added to the other.
std::vector<int> allCodecs() {
	std::vector<int> c = {1, 2, 3, 4, 7, 8, 9, 10, 149};
	for (int base : {10, 20, 30, 40, 60, 80, 100, 120, 130})
		for (int s = 4; s <= 8; ++s)
			c.push_back(base + s);
	for (int s = 3; s <= 8; ++s)
		c.push_back(140 + s);
	return c;
}

// Encodes random strips in each codec and decodes them over a random background, so that both
// written and skipped pixels can be told apart. The generator has a fixed seed, which makes a
// failure repeat with the same strips. The heights run from a single row to 300, past what an
// 8-bit row count could hold.
TEST(TestGameStrips, EveryCodecRoundTripsWithAndWithoutTransparency) {
	std::mt19937 rng(46);
	for (int codec : allCodecs()) {
		CodecInfo info = codecInfo(codec);
		ASSERT_TRUE(info.known) << codec;
		for (int height : {1, 3, 8, 40, 144, 300}) {
			for (int round = 0; round < 3; ++round) {
				std::vector<uint8_t> px = randomStrip(rng, height, info.colours);
				// Taken from the strip itself, so at least one pixel has the transparent colour
				// and the skipping is put to the test in each round.
				uint8_t transparent = px[rng() % px.size()];
				Bytes data;
				std::string error;
				ASSERT_TRUE(encodeStrip(codec, px.data(), height, data, error)) << codec << ": " << error;
				std::vector<uint8_t> under((size_t)8 * height), out;
				for (uint8_t &b : under)
					b = (uint8_t)rng();
				out = under;
				bool ok;
				// The decoder writes into a copy of the background and leaves the pixels it skips
				// alone. Its return value is compared with answersTransparent, while
				// checksTransparency decides below which pixels were skipped; the two flags differ
				// for codec 149.
				bool ored = decodeStrip(data.data(), data.size(), height, transparent, out, ok);
				ASSERT_TRUE(ok) << "codec " << codec << " height " << height << " reads past its data";
				EXPECT_EQ(ored, info.answersTransparent) << codec;
				for (size_t p = 0; p < px.size(); ++p) {
					// A codec that checks transparency has to keep the background under the
					// transparent colour; any other codec has to write that colour like the rest.
					uint8_t want = info.checksTransparency && px[p] == transparent ? under[p] : px[p];
					ASSERT_EQ(out[p], want) << "codec " << codec << " height " << height << " pixel " << p;
				}
			}
		}
	}
}

// Goes through the 256 values a codec byte can take, so an entry added by mistake shows up in the
// count even if no other test names it.
TEST(TestGameStrips, CodecTableHoldsSixtyCodecs) {
	int known = 0;
	for (int c = 0; c < 256; ++c)
		known += codecInfo(c).known;
	EXPECT_EQ(known, 60);
	// Values just outside the ranges: 13 and 19 lie on either side of 14 to 18, 142 before 143 to
	// 148, and 150 after 149. A range that is one too wide fails here by number, not just by
	// count.
	for (int c : {0, 5, 6, 13, 19, 23, 29, 49, 63, 69, 83, 89, 103, 109, 123, 129, 133, 139, 142, 150, 255})
		EXPECT_FALSE(codecInfo(c).known) << c;
	EXPECT_EQ(codecInfo(143).colours, 8);
	EXPECT_EQ(codecInfo(10).colours, 16);
	EXPECT_FALSE(codecInfo(149).answersTransparent);
	EXPECT_TRUE(codecInfo(149).checksTransparency);
	EXPECT_EQ(codecInfo(24).order, kRowOrder);
	EXPECT_EQ(codecInfo(14).order, kColumnOrder);
}

// One pixel of an otherwise plain strip of colour 3 gets the colour under test. Codecs 28 and 68
// take 255; 10 and 14 stop below 16, 143 stops below 8, and 5 is no codec at all, so it fails even
// with colour 0.
TEST(TestGameStrips, RefusesColoursTheCodecCannotHold) {
	std::vector<uint8_t> px(8 * 4, 3);
	const struct {
		int codec;
		uint8_t colour;
	} cases[] = {{10, 16}, {14, 16}, {28, 255}, {143, 8}, {68, 255}, {5, 0}};
	for (const auto &c : cases) {
		// The same pixel is set in each case, so no colour from an earlier case is left in the
		// strip.
		px[9] = c.colour;
		Bytes data;
		std::string error;
		EXPECT_EQ(encodeStrip(c.codec, px.data(), 4, data, error), c.codec == 28 || c.codec == 68) << c.codec;
	}
	// Index 9 in a strip 8 pixels wide is row 1, column 1, which is the position the message has
	// to name.
	px[9] = 16;
	Bytes data;
	std::string error;
	EXPECT_FALSE(encodeStrip(10, px.data(), 4, data, error));
	EXPECT_NE(error.find("colour 16 at 1,1"), std::string::npos) << error;
}

// A repeated run is 0x80 plus a seven-bit count, then the value. 127 rows give 0xFF; 300 rows give
// 0x80 for the first 256 and 0xAC (0x80 + 44) for the rest. 200 rows do not fit seven bits, so
// they too are written with count 0, and the run goes past the strip's last row.
TEST(TestGameMasks, RunOfCountZeroStandsFor256) {
	const struct {
		int height;
		Bytes want;
	} cases[] = {{256, {0x80, 0xFF}}, {300, {0x80, 0xFF, 0xAC, 0xFF}}, {200, {0x80, 0xFF}}, {127, {0xFF, 0xFF}}};
	for (const auto &c : cases) {
		std::vector<uint8_t> rows(c.height, 0xFF);
		Bytes out;
		encodeMaskStrip(rows.data(), c.height, out);
		EXPECT_EQ(out, c.want) << c.height;
	}
	std::mt19937 rng(7);
	for (int height : {1, 2, 9, 144, 256, 600}) {
		std::vector<uint8_t> rows(height);
		// Two rows in three repeat the one above and the others are random, so the data mixes
		// repeated runs with stretches of differing rows and crosses the change between the two
		// forms many times.
		for (int y = 0; y < height; ++y)
			rows[y] = rng() % 3 ? (y ? rows[y - 1] : 0) : (uint8_t)rng();
		Bytes out;
		encodeMaskStrip(rows.data(), height, out);
		std::vector<uint8_t> back;
		ASSERT_TRUE(decodeMaskStrip(out.data(), out.size(), height, back)) << height;
		EXPECT_EQ(back, rows) << height;
	}
}

// Makes an upright box with its corners in order round the outline. Neighbouring boxes are given
// the same coordinate on their common side, as 0 to 10 and 10 to 20, because the neighbour test
// looks for edges on one line.
Box rect(int x1, int y1, int x2, int y2, int flags = 0) {
	Box b;
	b.ul = {x1, y1};
	b.ur = {x2, y1};
	b.lr = {x2, y2};
	b.ll = {x1, y2};
	b.flags = flags;
	return b;
}

TEST(TestGameBoxes, RouteTableOfThreeBoxesInARow) {
	std::vector<Box> row = {rect(0, 0, 10, 10), rect(10, 0, 20, 10), rect(20, 0, 30, 10)};
	Bytes m;
	// With 255 as the invalid box (small headers) the table is the one the engine builds.
	ASSERT_TRUE(buildBoxMatrix(row, 255, m));
	// After the leading 0xFF each box has a row of triples (first target, last target, next box)
	// closed by 0xFF. Box 0 has 0,0,0 for itself and 1,2,1: boxes 1 and 2 are both reached through
	// box 1, so their targets share one triple.
	EXPECT_EQ(m, (Bytes{0xFF, 0, 0, 0, 1, 2, 1, 0xFF, 0, 0, 0, 1, 1, 1, 2, 2, 2, 0xFF, 0, 1, 1, 2, 2, 2, 0xFF}));
	// From version 5 on box 0 is the invalid box: routes through it are not written.
	ASSERT_TRUE(buildBoxMatrix(row, 0, m));
	// A triple is dropped when its next box is 0, not when its target is 0: box 1 loses 0,0,0, but
	// box 2 keeps 0,1,1 since its way to box 0 starts with box 1.
	EXPECT_EQ(m, (Bytes{0xFF, 1, 2, 1, 0xFF, 1, 1, 1, 2, 2, 2, 0xFF, 0, 1, 1, 2, 2, 2, 0xFF}));
}

// Each pair is asked in both orders, since the answer must not depend on which box comes first.
// Touching in a single point is not enough, and the invisible flag 0x80 breaks a contact that the
// first case accepts.
TEST(TestGameBoxes, Neighbours) {
	const struct {
		Box a, b;
		bool neighbours;
	} cases[] = {
	    {rect(50, 10, 100, 50), rect(100, 10, 150, 50), true},        // a shared vertical edge
	    {rect(50, 10, 100, 50), rect(100, 50, 150, 90), false},       // one corner only
	    {rect(0, 0, 40, 20), rect(10, 20, 30, 60), true},             // part of a horizontal edge
	    {rect(0, 0, 40, 20), rect(60, 20, 90, 60), false},            // apart on the same line
	    {rect(50, 10, 100, 50), rect(100, 10, 150, 50, 0x80), false}, // invisible
	};
	for (const auto &c : cases) {
		EXPECT_EQ(boxesAreNeighbours(c.a, c.b), c.neighbours);
		EXPECT_EQ(boxesAreNeighbours(c.b, c.a), c.neighbours);
	}
}

// Parses and writes in one go; a refusal by either step gives false with its reason in diag, so
// callers need not know which of the two refused. No folder is passed, so descriptions that name
// files have to call parseDescription themselves. The game is copied to keep even after a failure.
bool build(const std::string &text, Output &out, Diag &diag, Game *keep = nullptr) {
	Game game;
	bool ok = parseDescription(text, game, diag) && writeGame(game, out, diag);
	if (keep)
		*keep = game;
	return ok;
}

// Finds the first block recorded under a path. The pointer leads into out.blocks, so it holds just
// as long as that Output is neither changed nor destroyed; null means that no such block was
// written, which some tests expect.
const BlockRecord *blockOf(const Output &out, const std::string &path) {
	for (const BlockRecord &b : out.blocks)
		if (b.path == path)
			return &b;
	return nullptr;
}

// The payload of a block, XOR removed.
Bytes payloadOf(const Output &out, const std::string &path) {
	const BlockRecord *b = blockOf(out, path);
	if (!b) {
		// Marks the test as failed but lets it run on with an empty payload. Callers that index
		// into the result therefore check its size first where a missing block is a likely
		// outcome.
		ADD_FAILURE() << "no block " << path;
		return {};
	}
	for (const OutFile &f : out.files)
		if (f.name == b->file) {
			// A four-letter tag has an 8-byte header and a two-letter one 6 bytes. The block's
			// size includes its header, so the payload ends at pos + size, not at pos + header +
			// size.
			size_t header = b->tag.size() == 4 ? 8 : 6;
			return Bytes(f.plain.begin() + b->pos + header, f.plain.begin() + b->pos + b->size);
		}
	return {};
}

// Reads low byte first, without a bounds check: p + 1 has to lie inside b. le32 is made of two of
// these and needs p + 3 inside.
uint32_t le16(const Bytes &b, size_t p) {
	return b[p] | (b[p + 1] << 8);
}
uint32_t le32(const Bytes &b, size_t p) {
	return le16(b, p) | (le16(b, p + 2) << 16);
}

// A 24 x 8 room picture and its two z-planes, with every codec family across its strips.
const char kImageGame[] = R"(
game id=pics version=5 pattern=pics.%03d
picture sky rows{
  0123456789abcdef01234567
  1111111122222222ffffffff
  0000000000000000aaaaaaaa
  0f0f0f0f0f0f0f0f12121212
  0123456789abcdef01234567
  7777777777777777fedcba98
  0000000000000000aaaaaaaa
  01234567abcdef0123456789
}
picture z1 key="X=1" rows{
  ........................
  ........XXXXXXXX........
  ........XXXXXXXX........
  ........................
  ........................
  XXXXXXXXXXXXXXXXXXXXXXXX
  ........................
  ........................
}
picture lamp rows{
  12345678
  87654321
  11111111
  22222222
  33333333
  44444444
  55555555
  66666666
}
picture lampmask key="X=1" rows{
  XX......
  XX......
  ........
  ........
  ........
  ........
  ........
  ........
}
room 1 width=24 height=8 transparent=5
  image picture=sky codecs=24,104,10 zplanes=z1,z1
  object 7 name="lamp" x=8 y=0 width=8 height=8 state=1
    state 1 picture=lamp codecs=44 zplanes=lampmask
    state 2 picture=lamp codecs=1
end
)";

// Decodes each image with the independent decoder and compares it with the parsed picture, so a
// mistake shared by the encoder and its inverse cannot hide. The room lists z1 twice, which is why
// RMIH counts two z-planes.
TEST(TestGameImages, RoomAndObjectImagesDecodeToTheirPictures) {
	Output out;
	Diag diag;
	Game game;
	ASSERT_TRUE(build(kImageGame, out, diag, &game)) << diag.text();
	EXPECT_EQ(payloadOf(out, "room:1/RMIM/RMIH"), (Bytes{2, 0}));
	EXPECT_EQ(payloadOf(out, "room:1/TRNS"), (Bytes{5, 0}));
	struct Image {
		const char *smap;
		const char *picture;
		// The codecs in strip order, used again from the start when an image has more strips than
		// entries.
		std::vector<int> codecs;
	} images[] = {{"room:1/RMIM/IM00/SMAP", "sky", {24, 104, 10}},
	              {"room:1/OBIM/IM01/SMAP", "lamp", {44}},
	              {"room:1/OBIM/IM02/SMAP", "lamp", {1}}};
	for (const Image &im : images) {
		const Picture &pic = game.pictures[im.picture];
		const BlockRecord *b = blockOf(out, im.smap);
		ASSERT_NE(b, nullptr) << im.smap;
		Bytes smap = payloadOf(out, im.smap);
		int strips = pic.width / 8;
		for (int s = 0; s < strips; ++s) {
			// The offsets in an SMAP count from the start of its block, header included, while the
			// payload begins after those 8 bytes. With three strips the offset table takes 12
			// bytes, so the first strip's offset is 20 and its place in the payload 12.
			uint32_t off = le32(smap, 4 * s) - 8;
			// A strip ends where the next begins, and the last one at the end of the payload.
			// Passing that length makes the decoder report a strip that reads into its neighbour.
			uint32_t end = s + 1 < strips ? le32(smap, 4 * (s + 1)) - 8 : (uint32_t)smap.size();
			ASSERT_LT(off, smap.size());
			EXPECT_EQ(smap[off], im.codecs[s % im.codecs.size()]);
			// 0xEE occurs in none of these pictures, so a pixel that the decoder skips or never
			// reaches stays recognisable.
			std::vector<uint8_t> px((size_t)8 * pic.height, 0xEE);
			bool ok;
			decodeStrip(smap.data() + off, end - off, pic.height, 5, px, ok);
			ASSERT_TRUE(ok) << im.smap << " strip " << s;
			for (int y = 0; y < pic.height; ++y)
				for (int x = 0; x < 8; ++x) {
					uint8_t want = pic.at(8 * s + x, y);
					// Codec 44 checks transparency, so the lamp's pixels of the room's transparent
					// colour 5 keep the filler. The sky holds colour 5 as well, but its codecs
					// write it like any other.
					if (im.codecs[0] == 44 && want == 5)
						want = 0xEE;
					EXPECT_EQ(px[y * 8 + x], want) << im.smap << " strip " << s << " at " << x << "," << y;
				}
		}
	}
	// The z-planes: strip 0 of z1 holds only row 5, strip 1 rows 1, 2 and 5.
	for (const char *zp : {"room:1/RMIM/IM00/ZP01", "room:1/RMIM/IM00/ZP02"}) {
		// A z-plane starts with one 16-bit offset a strip, counted from the block's start. Entry 1
		// is read here, the strip of columns 8 to 15.
		Bytes z = payloadOf(out, zp);
		std::vector<uint8_t> rows;
		ASSERT_TRUE(decodeMaskStrip(z.data() + le16(z, 2) - 8, z.size(), 8, rows));
		EXPECT_EQ(rows, (std::vector<uint8_t>{0, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0}));
	}
	// The lamp is one strip wide, so its table has one entry. The mask's two leftmost pixels give
	// 0xC0: the leftmost pixel is the highest bit.
	Bytes lampMask = payloadOf(out, "room:1/OBIM/IM01/ZP01");
	std::vector<uint8_t> rows;
	ASSERT_TRUE(decodeMaskStrip(lampMask.data() + le16(lampMask, 0) - 8, lampMask.size(), 8, rows));
	EXPECT_EQ(rows, (std::vector<uint8_t>{0xC0, 0xC0, 0, 0, 0, 0, 0, 0}));
	// State 2 of the lamp names no z-planes, so its image has no ZP01 block at all, rather than an
	// empty one.
	EXPECT_EQ(blockOf(out, "room:1/OBIM/IM02/ZP01"), nullptr);
	// IMHD: object, images, position, size, then one hotspot an image.
	Bytes imhd = payloadOf(out, "room:1/OBIM/IMHD");
	EXPECT_EQ(le16(imhd, 0), 7u);
	EXPECT_EQ(le16(imhd, 2), 2u);
	EXPECT_EQ(le16(imhd, 8), 8u);
	EXPECT_EQ(le16(imhd, 12), 8u);
	EXPECT_EQ(le16(imhd, 16), 2u);
	// The hotspots start at byte 18, after their count of 2, and take 4 bytes each: 18 + 2 * 4 =
	// 26.
	EXPECT_EQ(imhd.size(), 26u);
}

// A 16-colour version-4 room: its BM block holds the image's 16-bit size and strip offsets, the
// strips as 16-colour runs without a codec byte, then the z-plane with its 16-bit size and a
// zero size after it.
TEST(TestGameImages, TheSixteenColourRoomImageOfVersion4) {
	// Version 4 is checked with its own small picture: four rows keep the strips short, and the
	// mask covers the middle strip alone, so both forms of a z-plane entry, with and without data,
	// occur.
	const char text[] = R"(
game id=ega version=4 features=16colors pattern=%03d.LFL
picture sky rows{
  0123456789abcdef01234567
  1111111122222222ffffffff
  0f0f0f0f0f0f0f0f12121212
  7777777777777777fedcba98
}
picture z1 key="X=1" rows{
  ........XXXXXXXX........
  ........................
  ........XXXXXXXX........
  ........................
}
room 1 width=24 height=4
  image picture=sky zplanes=z1
end
)";
	Output out;
	Diag diag;
	Game game;
	ASSERT_TRUE(build(text, out, diag, &game)) << diag.text();
	const Picture &pic = game.pictures["sky"];
	const Bytes bm = payloadOf(out, "room:1/BM");
	ASSERT_GE(bm.size(), 8u);
	const uint32_t size = le16(bm, 0);
	ASSERT_LE(size, bm.size());
	// Two bytes of size and three offsets of two bytes make 8. These offsets count from the start
	// of the image, not of the block, so no header is taken off.
	EXPECT_EQ(le16(bm, 2), 8u) << "the first strip follows the size and three offsets";
	for (int s = 0; s < 3; ++s) {
		const uint32_t off = le16(bm, 2 + 2 * s), end = s < 2 ? le16(bm, 4 + 2 * s) : size;
		ASSERT_LT(off, end);
		// The decoder expects a codec byte, which this format does not store. Putting 10 before
		// the data makes it read the strip as the 16-colour runs they are.
		Bytes strip = {10};
		strip.insert(strip.end(), bm.begin() + off, bm.begin() + end);
		std::vector<uint8_t> px((size_t)8 * pic.height, 0xEE);
		bool ok;
		decodeStrip(strip.data(), strip.size(), pic.height, 255, px, ok);
		ASSERT_TRUE(ok) << "strip " << s;
		for (int y = 0; y < pic.height; ++y)
			for (int x = 0; x < 8; ++x)
				EXPECT_EQ(px[y * 8 + x], pic.at(8 * s + x, y)) << "strip " << s << " at " << x << "," << y;
	}
	// The image's own size leaves out the z-planes, so they begin exactly at that offset.
	const Bytes plane(bm.begin() + size, bm.end());
	ASSERT_GE(plane.size(), 10u);
	const uint32_t planeSize = le16(plane, 0);
	// The plane's size counts itself and its offsets but not the closing zero, hence the 2 added
	// here. The smallest possible plane list for three strips is 2 + 6 + 2 = 10 bytes, the bound
	// checked above.
	ASSERT_EQ(planeSize + 2, plane.size()) << "one z-plane, then the zero that ends the list";
	EXPECT_EQ(le16(plane, planeSize), 0u);
	// An offset of 0 stands for a strip without a mask and takes no data; a reader has to test for
	// it before following the offset.
	EXPECT_EQ(le16(plane, 2), 0u) << "strip 0 has no mask";
	EXPECT_EQ(le16(plane, 6), 0u) << "nor strip 2";
	std::vector<uint8_t> rows;
	ASSERT_TRUE(decodeMaskStrip(plane.data() + le16(plane, 4), planeSize - le16(plane, 4), 4, rows));
	EXPECT_EQ(rows, (std::vector<uint8_t>{0xFF, 0, 0xFF, 0}));
}

// An object of a small-header room: its one picture follows its number in the OI block, in the
// room image's form. A 16-colour object holds as many z-planes as its room, the ones it does not give
// empty (no strip masked, so that the engine clears the room's masks under it); a 256-colour one none.
TEST(TestGameImages, ASmallHeaderObjectsPictureIsItsRoomsImageForm) {
	// A room of 16 x 8 with two z-planes, a lamp of 8 x 8 with one: its row 0 masked, its rows of
	// colours 1 to 8.
	std::string rows16, rows8, lampRows;
	// The pictures are built row by row: the room's is 16 wide, the lamp's and its mask 8. The
	// room uses its own picture for both planes, since here just their number matters to the
	// object.
	for (int y = 0; y < 8; ++y) {
		rows16 += "  0123456789abcdef\n";
		rows8 += y ? "  ........\n" : "  XX......\n";
		lampRows += "  12345678\n";
	}
	const std::string text = "game id=ega version=4 features=16colors\npicture sky rows{\n" + rows16 +
	                         "}\npicture lamp rows{\n" + lampRows + "}\npicture mask key=\"X=1\" rows{\n" + rows8 +
	                         "}\nroom 1 width=16 height=8\n  image picture=sky zplanes=sky,sky\n"
	                         "  object 7 name=\"lamp\" x=8 y=0 width=8 height=8 state=1\n"
	                         "    state 1 picture=lamp zplanes=mask\nend\n";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(text, out, diag)) << diag.text();
	const Bytes oi = payloadOf(out, "room:1/OI");
	ASSERT_GE(oi.size(), 6u);
	EXPECT_EQ(le16(oi, 0), 7u) << "the object's number";
	// Drops the object's number, so that the offsets below count from the start of the image, as
	// they do in a room.
	const Bytes image(oi.begin() + 2, oi.end());
	const uint32_t size = le16(image, 0);
	ASSERT_LT(size + 2, image.size());
	EXPECT_EQ(le16(image, 2), 4u) << "the one strip follows the size and its offset";
	// As with the room image, the codec byte 10 is supplied for the decoder.
	Bytes strip = {10};
	strip.insert(strip.end(), image.begin() + 4, image.begin() + size);
	std::vector<uint8_t> px(64, 0xEE);
	bool ok;
	decodeStrip(strip.data(), strip.size(), 8, 255, px, ok);
	ASSERT_TRUE(ok);
	for (int i = 0; i < 64; ++i)
		EXPECT_EQ(px[i], i % 8 + 1) << "pixel " << i;
	// The first plane its own mask, the second empty (one offset of 0), then the zero size that
	// ends the list.
	const uint32_t first = le16(image, size);
	// After the first plane come 4 bytes of the empty second one and 2 bytes of closing zero,
	// which make the 6.
	ASSERT_EQ(size + first + 6, image.size());
	std::vector<uint8_t> rows;
	// Both the strip offset and the plane's size count from the plane's own start, so size is
	// added once to get a place in the image and the data left is first - at.
	const uint32_t at = le16(image, size + 2);
	ASSERT_TRUE(decodeMaskStrip(image.data() + size + at, first - at, 8, rows));
	EXPECT_EQ(rows, (std::vector<uint8_t>{0xC0, 0, 0, 0, 0, 0, 0, 0}));
	// The empty plane still has its size of 4 and one offset of 0; the last two bytes end the
	// list. Were it left out, the object would have one plane and the room two.
	EXPECT_EQ(Bytes(image.begin() + size + first, image.end()), (Bytes{4, 0, 0, 0, 0, 0}));

	// The 256-colour form: the 32-bit size and offset, the strip in its codec, a 16-bit zero.
	Game game;
	// The palette comes from a file in the games folder, so this description goes to
	// parseDescription directly with that folder and not through build.
	Output out256;
	ASSERT_TRUE(parseDescription("game version=4\npicture q rows{\n" + lampRows +
	                                 "}\nroom 1 width=8 height=8\n  palette file=v5_play/palette.ppm\n"
	                                 "  image picture=q codecs=24\n  object 3 width=8 height=8\n"
	                                 "    state 1 picture=q codecs=24\nend\n",
	                             game, diag, TESTGAME_GAMES_DIR) &&
	            writeGame(game, out256, diag))
	    << diag.text();
	const Bytes oi256 = payloadOf(out256, "room:1/OI");
	ASSERT_GE(oi256.size(), 12u);
	EXPECT_EQ(le16(oi256, 0), 3u);
	// Byte 6 is the first strip offset, behind the number (2 bytes) and the size (4). It is 8
	// because size and offset take four bytes each, and counted from byte 2 it leads to byte 10,
	// where the codec stands.
	EXPECT_EQ(le32(oi256, 6), 8u) << "the strip follows the size and its offset";
	EXPECT_EQ(oi256[10], 24) << "the strip's codec";
	// The size at byte 2 covers the image alone. The 4 added are the number's two bytes before it
	// and the 16-bit zero after it.
	EXPECT_EQ(le32(oi256, 2) + 4, oi256.size()) << "no z-plane after the image";
}

// The Amiga adds 16 to the colour of every strip but those of the codecs that store palette
// entries as they are: a codec-128 strip holds entry 5 as 245 and entry 31 as 15, codec 10 holds
// entries 16 to 31 less 16, and codec 2 holds its entries as they are.
TEST(TestGameImages, AmigaStripsHoldTheirEntriesLessTheOffsetOfSixteen) {
	// Each strip has a single colour in each of its two rows, so one pair of values describes what
	// a strip must decode to.
	const char text[] = R"(
game id=monkey2 gid=12 version=5 platform=amiga pattern=monkey2.%03d
picture p key="a=5 b=16 c=31 d=20" rows{
  aaaaaaaabbbbbbbbaaaaaaaa
  ccccccccddddddddcccccccc
}
room 1 width=24 height=2
  image picture=p codecs=128,10,2
end
)";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(text, out, diag)) << diag.text();
	const Bytes smap = payloadOf(out, "room:1/RMIM/IM00/SMAP");
	ASSERT_GT(smap.size(), 12u);
	// Entry 5 less 16 wraps round in a byte: 5 - 16 + 256 = 245. Adding 16 to 245 in a byte gives
	// 5 again, so low entries survive the engine's offset. Codec 10 has no room for the wrapped
	// values and is therefore given 16 and 20, stored as 0 and 4.
	const uint8_t want[3][2] = {{245, 15}, {0, 4}, {5, 31}};
	for (int s = 0; s < 3; ++s) {
		const uint32_t off = le32(smap, 4 * s) - 8, end = s < 2 ? le32(smap, 4 * (s + 1)) - 8 : (uint32_t)smap.size();
		ASSERT_LT(off, end);
		// The strip is decoded with 255 as transparent, a value that none of the expected rows
		// holds, so nothing is skipped.
		std::vector<uint8_t> px(16, 0xEE);
		bool ok;
		decodeStrip(smap.data() + off, end - off, 2, 255, px, ok);
		ASSERT_TRUE(ok) << "strip " << s;
		std::vector<uint8_t> rows(8, want[s][0]);
		rows.resize(16, want[s][1]);
		EXPECT_EQ(px, rows) << "strip " << s;
	}
}

// A 256-colour room of small headers: its 32-bit size and strip offsets, the strips in their codecs
// and no z-plane (version 3 a 32-bit zero, version 4 a 16-bit one); a palette file's block counts
// its entries first, version 3 in colours and version 4 in bytes. Version 3's raw strips, which
// run by columns, are refused.
TEST(TestGameImages, TheSmallHeader256ColourRoomIsWrittenWithItsSizeOffsetsAndCount) {
	// Makes the same one-row room for either version. Version 3 has to name the 256-colour
	// feature; version 4 gets no features line here.
	auto text = [](int version, int codec) {
		return "game version=" + std::to_string(version) + (version == 3 ? " features=v3_256colors" : "") +
		       "\npicture q rows{ 0000000000000000 }\nroom 1 width=16 height=1\n  palette file=v5_play/palette.ppm\n"
		       "  image picture=q codecs=" +
		       std::to_string(codec) + "\nend\n";
	};
	for (int version : {3, 4}) {
		SCOPED_TRACE(version);
		Game game;
		Output out;
		Diag diag;
		ASSERT_TRUE(parseDescription(text(version, 24), game, diag, TESTGAME_GAMES_DIR) && writeGame(game, out, diag))
		    << diag.text();
		const Bytes bm = payloadOf(out, "room:1/BM");
		ASSERT_GE(bm.size(), 12u);
		// The second strip must start beyond byte 12, or the first would be empty, and before the
		// image's end. Both strips must open with their codec byte 24.
		const uint32_t size = le32(bm, 0), second = le32(bm, 8);
		EXPECT_EQ(le32(bm, 4), 12u) << "the first strip follows the size and two offsets";
		ASSERT_TRUE(second > 12 && second < size);
		EXPECT_EQ(bm[12], 24);
		EXPECT_EQ(bm[second], 24);
		// What follows the image is zeros and nothing else: four bytes in version 3, two in
		// version 4.
		EXPECT_EQ(Bytes(bm.begin() + size, bm.end()), Bytes(version == 3 ? 4 : 2, 0)) << "no z-plane";
		const Bytes pa = payloadOf(out, "room:1/PA");
		ASSERT_GE(pa.size(), 2u);
		const uint32_t entries = (uint32_t)(pa.size() - 2) / 3;
		// The count takes 2 bytes and each colour 3. For 256 colours version 3 would store 256 and
		// version 4 would store 768.
		EXPECT_EQ(le16(pa, 0), version == 3 ? entries : 3 * entries);
	}
	Game game;
	Output out;
	Diag diag;
	// The same description with the raw codec 1 fails in version 3, though version 3 accepted
	// codec 24 above, so the refusal comes from the codec and not from the room.
	EXPECT_FALSE(parseDescription(text(3, 1), game, diag, TESTGAME_GAMES_DIR) && writeGame(game, out, diag));
	EXPECT_NE(diag.message.find("codec 1"), std::string::npos) << diag.text();
}

// A 256-colour small-header object keeps one image after its number, in the room image's form at
// the object's size; a second state picture is refused.
TEST(TestGameImages, TheSmallHeader256ColourObjectImageIsTheRoomImagesForm) {
	// The object's rows are all alike and differ from the room's zeros, and both pictures have the
	// height of 8 that the object needs.
	std::string room = "picture q rows{\n", object = "picture o rows{\n";
	for (int y = 0; y < 8; ++y) {
		room += "0000000000000000\n";
		object += "12345678\n";
	}
	const std::string text = "game id=indy3 gid=5 version=3 features=v3_256colors\n" + room + "}\n" + object +
	                         "}\nroom 1 width=16 height=8\n  palette file=v5_play/palette.ppm\n"
	                         "  image picture=q codecs=24\n"
	                         "  object 30 name=\"s\" x=8 y=0 width=8 height=8 state=1\n"
	                         "    state 1 picture=o codecs=28\nend\n";
	// The palette file lies in the examples' folder.
	auto write = [](const std::string &description, Output &out, Diag &diag) {
		Game game;
		return parseDescription(description, game, diag, TESTGAME_GAMES_DIR) && writeGame(game, out, diag);
	};
	Output out;
	Diag diag;
	ASSERT_TRUE(write(text, out, diag)) << diag.text();
	const Bytes oi = payloadOf(out, "room:1/OI");
	// Two bytes of number, four of size, four of offset and at least the codec byte: 11. Below
	// that the reads that follow would leave the block.
	ASSERT_GE(oi.size(), 11u);
	EXPECT_EQ(le16(oi, 0), 30u);
	const Bytes image(oi.begin() + 2, oi.end());
	const uint32_t size = le32(image, 0);
	EXPECT_EQ(le32(image, 4), 8u) << "one strip, after the size and its offset";
	EXPECT_EQ(image[8], 28);
	EXPECT_EQ(Bytes(image.begin() + size, image.end()), Bytes(4, 0)) << "no z-plane";

	std::string twice = text;
	// The first "end" in the text closes the room, so the new line lands inside object 30, right
	// after its first state.
	twice.insert(twice.find("end\n"), "    state 2 picture=o codecs=28\n");
	Output o;
	Diag d;
	EXPECT_FALSE(write(twice, o, d));
	EXPECT_NE(d.message.find("one picture"), std::string::npos) << d.text();
}

// The PC-Engine room of tiles: the tile set with its repeats and absent planes, the strip's
// prefix codes and packed sub-palettes, the masks as fills and their numbers; and what the
// writer refuses.
TEST(TestGameImages, ThePCEngineRoomIsWrittenAsTilesMasksAndStrips) {
	const std::string pce = "game id=loom gid=7 version=3 platform=pce features=33536\n";
	// Both pictures change at row 8, the border between two tiles. Each tile therefore has a
	// single colour, and the mask is clear over the first tile and set over the second.
	std::string tiles = "picture t key=\"v=31\" rows{\n", mask = "picture m rows{\n";
	for (int y = 0; y < 16; ++y) {
		tiles += y < 8 ? "11111111\n" : "vvvvvvvv\n";
		mask += y < 8 ? "00000000\n" : "11111111\n";
	}
	tiles += "}\n";
	mask += "}\n";
	const std::string room = "room 1 width=8 height=16\n  image picture=t";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(pce + tiles + mask + room + " zplanes=m\nend\n", out, diag)) << diag.text();
	// Tile 0: eight equal pairs of plane 0 alone, eight empty; tile 1: sixteen full pairs.
	EXPECT_EQ(payloadOf(out, "room:1/TL"), (Bytes{2, 0, 3, 0, 0xC7, 0xFF, 0xD7, 0x8F, 0xFF, 0xFF}));
	// Eight clear rows and eight set rows become one byte each, 0xA8 and 0xC8, both with the row
	// count 8 in their low bits.
	EXPECT_EQ(payloadOf(out, "room:1/ZP"), (Bytes{2, 0, 1, 0, 0xA8, 0xC8}));
	EXPECT_EQ(payloadOf(out, "room:1/BM"),
	          (Bytes{0, 0, 2, 1, 0, 0, 0, 0x00, 0x80, 0x01, 0x40, 0, 0, 254, 0x01, 0x02, 0, 1}));

	const int imageLine = 1 + 18 + 18 + 2; // the game line, two pictures, the room line
	std::string tall = "picture h rows{\n";
	for (int y = 0; y < 152; ++y)
		tall += "11111111\n";
	tall += "}\n";
	const struct {
		std::string text;
		int line;
		const char *message;
	} cases[] = {
	    {pce + tiles + mask + room + " codecs=1\nend\n", imageLine, "give no codecs"},
	    {pce + tiles + mask + room + " zplanes=m,m\nend\n", imageLine, "at most one mask"},
	    {pce + "picture t key=\"g=17\" rows{ 1g\n11 }\n" + mask + "room 1 width=8 height=16\n  image picture=t\nend\n",
	     23, "is 2x2, the image 8x16"},
	    {pce + tall + "room 1 width=8 height=152\n  image picture=h zplanes=h\nend\n", 157, "19 or more tiles high"},
	    {pce + "room 1\n  palette hex{ 00 }\nend\n", 3, "given by its file"},
	};
	for (const auto &c : cases) {
		Output o;
		Diag d;
		EXPECT_FALSE(build(c.text, o, d)) << c.text;
		EXPECT_EQ(d.line, c.line) << c.text << d.text();
		EXPECT_NE(d.message.find(c.message), std::string::npos) << d.text();
	}
	// One tile holds colours 1 and 17. A sub-palette has 16 entries, so they come from the first
	// and the second, and a tile can name just one of them.
	std::string mixed = "picture t key=\"g=17\" rows{\n1g111111\n";
	for (int y = 1; y < 16; ++y)
		mixed += "11111111\n";
	Output o;
	Diag d;
	EXPECT_FALSE(build(pce + mixed + "}\n" + room + "\nend\n", o, d));
	EXPECT_NE(d.message.find("takes colours of two sub-palettes"), std::string::npos) << d.text();
}

// The room resource of an NES game as the ROM holds it.
Bytes nesRoom(const Output &out, int number) {
	// Looks up the resource of kind 2 with the room's number and cuts it out of the .prg file by
	// the offset and length recorded for it. An unknown number gives an empty result, which
	// callers have to check before indexing.
	for (const RomResource &r : out.romResources)
		if (r.kind == 2 && r.number == number)
			for (const OutFile &f : out.files)
				if (f.name.size() > 4 && f.name.compare(f.name.size() - 4, 4, ".prg") == 0)
					return Bytes(f.plain.begin() + r.offset, f.plain.begin() + r.offset + r.length);
	return {};
}

TEST(TestGameImages, TheNESRoomIsWrittenAsItsTablesAndItsObjectsTilesJoinItsSet) {
	// One room is built whole and compared table by table; the small changed descriptions at the
	// end are there for the refusals.
	const std::string nes = "game id=maniac gid=8 version=1 platform=nes pattern=\"m.prg\" method=kGenUnchanged\n";
	// Two tiles a row: the first square of sub-palette 1, colour 1 on top and colour 0 below;
	// the rest colour 0 of sub-palette 0. The mask holds one tile: row 15, column 1.
	std::string pic = "picture t rows{\n", mask = "picture m rows{\n";
	// A colour number is 4 times the sub-palette plus the colour in it: 5 is colour 1 and 4 is
	// colour 0 of sub-palette 1. The mask has a single pixel, in row 127 and column 9, which is
	// enough to mark the whole tile.
	for (int y = 0; y < 128; ++y) {
		pic += y < 8 ? "5555555555555555\n" : y < 16 ? "4444444444444444\n" : "0000000000000000\n";
		mask += y == 127 ? "0000000001000000\n" : "0000000000000000\n";
	}
	pic += "}\n";
	mask += "}\n";
	const std::string palette = "  palette hex{ 0F 01 02 03 0F 11 12 13 0F 21 22 23 0F 31 32 33 }\n";
	const std::string room = "room 1 width=16 height=128\n" + palette + "  image picture=t";
	// Colour 15 is 3 * 4 + 3: colour 3 of sub-palette 3. It occurs nowhere in the room, so the
	// object needs a tile of its own.
	std::string objectRows = "  object 40 x=0 y=16 width=16 height=16 state=8\n    state 1 key=\"x=15\" rows{\n";
	for (int y = 0; y < 16; ++y)
		objectRows += "      xxxxxxxxxxxxxxxx\n";
	objectRows += "    }\n";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(nes + pic + mask + room + " zplanes=m\n" + objectRows + "end\n", out, diag)) << diag.text();
	const Bytes r = nesRoom(out, 1);
	ASSERT_GE(r.size(), 16u);
	// The room's header keeps the 16-bit offsets of its tile, attribute and mask tables at bytes
	// 10, 12 and 14. The tables follow each other in that order, so each one's start is also the
	// end of the one before.
	const size_t gfx = r[10] | r[11] << 8, attr = r[12] | r[13] << 8, msk = r[14] | r[15] << 8;
	// After the one common tile: tile 1 of colour 1, tile 2 of colour 0; the object's tile 3.
	Bytes want = {1, 0x0F, 0x01, 0x02, 0x03, 0x0F, 0x11, 0x12, 0x13, 0x0F, 0x21, 0x22, 0x23, 0x0F, 0x31, 0x32, 0x33};
	// A row is 0x80 plus its number of tiles, then the tiles. Row 1 and the rows below share tile
	// 2, although row 1 belongs to another sub-palette: a tile holds the two-bit colours, and the
	// sub-palette is kept in the attributes.
	want.insert(want.end(), {0x82, 1, 1});
	for (int row = 1; row < 16; ++row)
		want.insert(want.end(), {0x82, 2, 2});
	EXPECT_EQ(Bytes(r.begin() + gfx, r.begin() + attr), want);
	// The square of sub-palette 1 shows as 0x04, its number in bits 2 and 3 of the first attribute
	// byte; the other 63 bytes are sub-palette 0.
	Bytes attributes = {0xC0, 0x04};
	attributes.insert(attributes.end(), 63, 0);
	EXPECT_EQ(Bytes(r.begin() + attr, r.begin() + attr + 65), attributes);
	Bytes maskBlock = {1, 8};
	for (int row = 0; row < 16; ++row) {
		// Each of the 16 mask rows is eight literal bytes. Tile column 1 is bit 1, value 2, so
		// here the lowest bit is the leftmost column, the reverse of the strip masks.
		maskBlock.insert(maskBlock.end(), {0x88, (uint8_t)(row == 15 ? 2 : 0)});
		maskBlock.insert(maskBlock.end(), 7, 0);
	}
	EXPECT_EQ(Bytes(r.begin() + msk, r.begin() + msk + maskBlock.size()), maskBlock);
	// The object: two rows of tile 3 twice, sub-palette 3, and a mask header that keeps the room's.
	Bytes image = {0x82, 3, 3, 0x82, 3, 3, 0x03, 0, 1, 0xFF, 0xFF, 0, 0};
	EXPECT_EQ(Bytes(r.begin() + msk + maskBlock.size(), r.begin() + msk + maskBlock.size() + image.size()), image);
	// The room's tile set is graphics 1: three tiles.
	bool found = false;
	// Three tiles of 16 bytes after two leading bytes make 50. The object's tile is counted in, so
	// it joined the room's set instead of starting another.
	for (const RomResource &g : out.romResources)
		found = found || (g.kind == 6 && g.number == 1 && g.length == 2 + 48);
	EXPECT_TRUE(found);

	std::string mixed = "picture t rows{\n";
	// A single pixel of colour 4 in a square of sub-palette 0: one wrong pixel is enough for a
	// refusal.
	for (int y = 0; y < 128; ++y)
		mixed += y == 3 ? "0000000000000004\n" : "0000000000000000\n";
	mixed += "}\n";
	std::string shortPic = "picture t rows{\n0000000000000000\n}\n";
	const struct {
		std::string text;
		const char *message;
	} cases[] = {
	    {nes + mixed + room + "\nend\n", "mixes sub-palettes"},
	    {nes + shortPic + "room 1 width=16 height=1\n" + palette + "  image picture=t\nend\n", "16 x 16 squares"},
	    {nes + pic + "room 1 width=16 height=128\n  palette hex{ 0F }\n  image picture=t\nend\n", "16 colour numbers"},
	    {nes + pic + room + "\n  object 40 x=8 y=16 width=16 height=16 state=8\n    state 1 picture=t\nend\n",
	     "a multiple of 16 pixels"},
	};
	for (const auto &c : cases) {
		Output o;
		Diag d;
		EXPECT_FALSE(build(c.text, o, d)) << c.text;
		EXPECT_NE(d.message.find(c.message), std::string::npos) << d.text();
	}
}

// A PC-Engine object: its tiles join the room's set (a tile the room has is not stored again),
// its strips have no prefix codes and empty masks, and its code header has neither the byte
// before x nor the parent, the name's offset counting the byte after it.
TEST(TestGameImages, APCEngineObjectIsWrittenOfTheRoomsTiles) {
	// Room and object have the same upper tile of colour 1, while the object's lower tile of
	// colour 2 is new to the room. That shows both the sharing and the adding of tiles.
	std::string text = "game id=loom gid=7 version=3 platform=pce features=33536\n"
	                   "picture t key=\"v=31\" rows{\n";
	std::string mask = "picture m rows{\n", object = "picture o rows{\n";
	for (int y = 0; y < 16; ++y) {
		text += y < 8 ? "11111111\n" : "vvvvvvvv\n";
		mask += "00000000\n";
		object += y < 8 ? "11111111\n" : "22222222\n";
	}
	text += "}\n" + mask + "}\n" + object + "}\n";
	text += "room 1 width=8 height=16\n  image picture=t zplanes=m\n"
	        "  object 30 name=\"s\" x=0 y=0 width=8 height=16 state=1\n    state 1 picture=o\nend\n";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(text, out, diag)) << diag.text();
	// The first two tiles have the same data bytes as in the room test. The object adds just 97 FF
	// D7 for its lower half; its upper half is found in the set.
	EXPECT_EQ(payloadOf(out, "room:1/TL"),
	          (Bytes{4, 0, 5, 0, 6, 0, 0xC7, 0xFF, 0xD7, 0x8F, 0xFF, 0xFF, 0x97, 0xFF, 0xD7}));
	EXPECT_EQ(payloadOf(out, "room:1/OI"), (Bytes{30, 0, 0, 0, 0, 0, 0x01, 2, 0, 254, 0x00, 0xC2}));
	// The name stands at byte 12 of the payload. With the block's 6-byte header that is 18, the
	// offset stored two bytes before it.
	EXPECT_EQ(payloadOf(out, "room:1/OC"), (Bytes{30, 0, 0, 0, 1, 0, 0, 0, 0, 16, 18, 0, 's', 0}));

	const struct {
		std::string from, to, message;
	} cases[] = {
	    {"state 1 picture=o", "state 1 picture=o zplanes=m", "without a mask"},
	    {"state 1 picture=o", "state 1 picture=o\n    state 2 picture=o", "one picture"},
	    {"state=1", "state=1 parent=1", "no parent"},
	};
	for (const auto &c : cases) {
		std::string bad = text;
		// Changes one place of the text that was accepted above, so each refusal can be laid to
		// that one change. The text to replace has to be present, since replace throws when find
		// comes back empty-handed.
		bad.replace(bad.find(c.from), c.from.size(), c.to);
		Output o;
		Diag d;
		EXPECT_FALSE(build(bad, o, d)) << c.to;
		EXPECT_NE(d.message.find(c.message), std::string::npos) << d.text();
	}
}

TEST(TestGameImages, PalettePicturesMapToTheirFirstEntry) {
	// Two entries share a colour: the first wins.
	const std::string text = "game version=5\npicture p file=p.ppm\nroom 1 width=8 height=1\n"
	                         "  palette hex{ 00 00 00  ff 00 00  ff 00 00 }\n  image picture=p codecs=1\nend\n";
	// A picture file is refused when the description comes without a folder, so the mapping itself
	// is tried below on a picture read from memory.
	Game game;
	Diag diag;
	ASSERT_FALSE(parseDescription(text, game, diag));
	EXPECT_NE(diag.message.find("without its folder"), std::string::npos) << diag.text();
	Picture pic;
	std::string error;
	const std::string ppm = "P3 # made by hand\n8 1 255\n0 0 0 255 0 0 0 0 0 255 0 0 255 0 0 0 0 0 0 0 0 255 0 0\n";
	// The picture has just black and red pixels. Red is entry 1 and entry 2 of the palette, and
	// the mapping must give 1 wherever red occurs; a search from the end would give 2.
	ASSERT_TRUE(readNetpbm(Bytes(ppm.begin(), ppm.end()), pic, error)) << error;
	ASSERT_TRUE(mapToPalette(pic, Bytes{0, 0, 0, 255, 0, 0, 255, 0, 0}, error)) << error;
	EXPECT_EQ(pic.pixels, (std::vector<uint8_t>{0, 1, 0, 1, 1, 0, 0, 1}));
	// The same picture is mapped a second time to a palette of black alone, which works since the
	// first mapping leaves its colours in place. The first red pixel, at 1,0, is the one reported.
	EXPECT_FALSE(mapToPalette(pic, Bytes{0, 0, 0}, error));
	EXPECT_NE(error.find("#FF0000 at 1,0"), std::string::npos) << error;
}

// The two bitmaps hold the same pixels as text and as bits: 0xA0 starts with 101 and 0x60 with
// 011, and the five bits after them are padding to the end of the byte. Digits of a P1 file may
// stand without spaces, as in its second row.
TEST(TestGameImages, ReadsEveryNetpbmForm) {
	const struct {
		std::string data;
		std::vector<uint8_t> pixels;
	} cases[] = {
	    {"P1\n3 2\n1 0 1\n011\n", {1, 0, 1, 0, 1, 1}},
	    {std::string("P4\n3 2\n") + char(0xA0) + char(0x60), {1, 0, 1, 0, 1, 1}},
	    {"P2\n# grey\n2 2\n255\n0 7\n200 255\n", {0, 7, 200, 255}},
	    {std::string("P5 2 1 255\n") + char(9) + char(250), {9, 250}},
	};
	for (const auto &c : cases) {
		Picture pic;
		std::string error;
		ASSERT_TRUE(readNetpbm(Bytes(c.data.begin(), c.data.end()), pic, error)) << c.data << error;
		EXPECT_EQ(pic.pixels, c.pixels) << c.data;
	}
	// In turn: an unknown kind, one byte where four pixels are promised, samples of 16 bits, a
	// size beyond the limit, and a sample above the file's own maximum.
	for (const char *bad : {"P7\n", "P5 2 2 255\n\x01", "P2 2 1 65535 0 0", "P6 99999 99999 255\n", "P2 1 1 9 10"}) {
		Picture pic;
		std::string error;
		EXPECT_FALSE(readNetpbm(Bytes(bad, bad + strlen(bad)), pic, error)) << bad;
	}
	EXPECT_TRUE(safeRelativePath("v5_play/beach.ppm"));
	// Refused are an absolute path, a step upwards at the start or further in, an empty part, an
	// empty path and a space.
	for (const char *p : {"/etc/passwd", "../x.ppm", "a/../b", "a//b", "", "a b"})
		EXPECT_FALSE(safeRelativePath(p)) << p;
}

// A format string for snprintf: it takes the version and then the costume format. The doubled
// percent sign leaves the %03d that the file pattern itself needs.
const char kCostumeGame[] = R"(
game id=cost version=%d pattern=cost.%%03d
room 1
end
costume 1 format=%s mirror=1
  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15
  cel 0 0 x=-4 y=-6 movex=1 movey=2 rows{
    .12
    3.4
    55.
    ..f
  }
  cel 0 1 rows{
    9
  }
  cel 2 0 x=3 rows{
    ff
  }
  commands 0 1 0x7C 0 0x7B
  anim 4 limb0=0+3 limb2=4,hold
  anim 6 limb0=off limb2=0
end
)";

// Walks the costume as a reader would, from the header through the offset tables to the cel data,
// instead of comparing one long byte string. Both versions go through the same checks, which
// leaves the base of the offsets and the extra word before a cel as their differences.
TEST(TestGameCostumes, LayoutFollowsTheCostumeFormat) {
	for (int version : {5, 6}) {
		char text[2048];
		snprintf(text, sizeof(text), kCostumeGame, version, version == 6 ? "0x60" : "0x58");
		Output out;
		Diag diag;
		ASSERT_TRUE(build(text, out, diag)) << diag.text();
		Bytes payload = payloadOf(out, "costume:1");
		// Offsets count from the base B: 6 bytes before the payload in version 5, the payload itself in version 6.
		size_t skip = version == 6 ? 0 : 6;
		auto at = [&](size_t boff) { return payload[boff - skip]; };
		auto w16 = [&](size_t boff) { return (uint32_t)(at(boff) | (at(boff + 1) << 8)); };
		EXPECT_EQ(at(6), 6) << "the highest animation";
		// The mirror setting is the top bit of the format byte, added to the format that the
		// description gives.
		EXPECT_EQ(at(7), (version == 6 ? 0x60 : 0x58) | 0x80);
		for (int i = 0; i < 16; ++i)
			EXPECT_EQ(at(8 + i), i);
		// The 16 colours end at byte 24. There the offset of the commands stands, then 16 limb
		// table offsets (2 + 2 * 16 = 34 bytes in all), and from p + 34 one offset for each
		// animation.
		size_t p = 24;
		size_t cmds = w16(p);
		EXPECT_EQ(std::vector<uint8_t>(payload.begin() + cmds - skip, payload.begin() + cmds - skip + 5),
		          (std::vector<uint8_t>{0, 1, 0x7C, 0, 0x7B}));
		EXPECT_EQ(w16(p + 34 + 2 * 5), 0u) << "animation 5 is none";
		size_t a4 = w16(p + 34 + 8);
		// Limb 0 is the highest bit and limb 2 two below it: 0x8000 + 0x2000. A limb that is not
		// in the mask has no entry, so the entries have to be read in order to find the next one.
		EXPECT_EQ(w16(a4), 0xA000u); // limbs 0 and 2
		EXPECT_EQ(w16(a4 + 2), 0u);  // limb 0 from command 0
		// A start of 0+3 is the first command and how many follow it, not the last command's
		// number plus one.
		EXPECT_EQ(at(a4 + 4), 3);    // three more
		EXPECT_EQ(w16(a4 + 5), 4u);  // limb 2 from command 4
		EXPECT_EQ(at(a4 + 7), 0x80); // and holds
		size_t a6 = w16(p + 34 + 12);
		// A limb turned off is still in the mask, but its start is 0xFFFF; this is the first entry
		// after the mask.
		EXPECT_EQ(w16(a6 + 2), 0xFFFFu) << "limb 0 off";
		struct {
			int limb, cel, w, h, x, y, mx, my;
			std::vector<uint8_t> px;
		} cels[] = {{0, 0, 3, 4, -4, -6, 1, 2, {0, 1, 2, 3, 0, 4, 5, 5, 0, 0, 0, 15}},
		            {0, 1, 1, 1, 0, 0, 0, 0, {9}},
		            {2, 0, 2, 1, 3, 0, 0, 0, {15, 15}}};
		for (const auto &c : cels) {
			// Two steps lead to a cel: the limb's offset gives its table, and the table's entry
			// gives the cel. Both are counted from the base, so the payload index is lower by
			// skip.
			size_t table = w16(p + 2 + 2 * c.limb);
			size_t cel = w16(table + 2 * c.cel);
			EXPECT_EQ(w16(cel), (uint32_t)c.w);
			EXPECT_EQ(w16(cel + 2), (uint32_t)c.h);
			EXPECT_EQ((int16_t)w16(cel + 4), c.x);
			EXPECT_EQ((int16_t)w16(cel + 6), c.y);
			EXPECT_EQ((int16_t)w16(cel + 8), c.mx);
			EXPECT_EQ((int16_t)w16(cel + 10), c.my);
			// Six 16-bit fields, of which the last four are signed, come before the data.
			size_t data = cel + 12;
			if (version == 6) {
				// Version 6 has one more word before the pixel data; if it were not stepped over,
				// the decoder would take it for runs.
				EXPECT_EQ(w16(data), 0xFFFFu) << "the cel's own data";
				data += 2;
			}
			std::vector<uint8_t> px;
			ASSERT_TRUE(decodeCel(payload.data() + data - skip, payload.size() - (data - skip), c.w, c.h, 16, px));
			EXPECT_EQ(px, c.px) << "limb " << c.limb << " cel " << c.cel;
		}
	}
}

// A run byte holds the colour in its upper five bits and the count in the lower three. Nine pixels
// do not fit into three bits, so the count is 0 and the real one follows in its own byte; two
// pixels fit: 20 * 8 + 2 = 162.
TEST(TestGameCostumes, ThirtyTwoColourCelsUseThreeBitRuns) {
	std::string text = "game version=5\nroom 1\nend\ncostume 1 format=0x59\n  colors";
	for (int i = 0; i < 32; ++i)
		text += " " + std::to_string(i);
	text += "\n  cel 0 0 key=\"v=31 u=20\" rows{ vvvvvvvvvuu }\n  commands 0\n  anim 0 limb0=0\nend\n";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(text, out, diag)) << diag.text();
	Bytes payload = payloadOf(out, "costume:1");
	size_t skip = 6, p = 8 + 32;
	auto w16 = [&](size_t boff) { return (uint32_t)(payload[boff - skip] | (payload[boff - skip + 1] << 8)); };
	// Limb 0's table offset follows the commands' offset at p, and the table's first entry is the
	// cel. The cel's data is the last thing in the costume, so the payload's end closes the
	// comparison.
	size_t cel = w16(w16(p + 2));
	EXPECT_EQ(std::vector<uint8_t>(payload.begin() + cel + 12 - skip, payload.end()),
	          (std::vector<uint8_t>{31 << 3, 9, (20 << 3) | 2}));
}

TEST(TestGameCharsets, GlyphsPackTheirBitsAcrossRows) {
	const char text[] = R"(
game version=5
room 1
end
charset 1 bpp=2 height=9 colors=15,7,3
  glyph 'A' x=1 y=-2 rows{
    123
    321
  }
  glyph 66 rows{
    1
  }
end
charset 2 bpp=8 height=2
  glyph 0 key="z=200" rows{ zz }
end
)";
	Output out;
	Diag diag;
	ASSERT_TRUE(build(text, out, diag)) << diag.text();
	Bytes c = payloadOf(out, "charset:1");
	EXPECT_EQ(std::vector<uint8_t>(c.begin() + 6, c.begin() + 9), (std::vector<uint8_t>{15, 7, 3}));
	size_t g = 21; // resource byte 29
	EXPECT_EQ(c[g], 2);
	EXPECT_EQ(c[g + 1], 9);
	// The number of characters is the highest glyph, 66, plus one. The ones below without a glyph
	// keep an entry of 0, so the table can be indexed by the character itself.
	EXPECT_EQ(le16(c, g + 2), 67u);
	EXPECT_EQ(le32(c, g + 4), 0u) << "characters without glyph";
	// Glyph offsets count from g, not from the start of the payload, and 'A' is character 65.
	size_t a = g + le32(c, g + 4 + 4 * 65);
	// Width 3, height 2, offsets 1 and -2; pixels 1 2 3 3 2 1 in 2 bits: 0110 1111 1001 (and 4 bits of padding).
	EXPECT_EQ(std::vector<uint8_t>(c.begin() + a, c.begin() + a + 7),
	          (std::vector<uint8_t>{3, 2, 1, 0xFE, 0x6F, 0x90, 1}));
	// The second charset has 8 bits a pixel, so each pixel takes a byte of its own and nothing has
	// to be packed.
	Bytes c8 = payloadOf(out, "charset:2");
	EXPECT_EQ(std::vector<uint8_t>(c8.end() - 6, c8.end()), (std::vector<uint8_t>{2, 1, 0, 0, 200, 200}));
}

TEST(TestGameBoxes, BoxLinesGiveTheBoxDataAndItsRouteTable) {
	const std::string boxes = "  box 0,0 10,0 10,10 0,10\n  box 10,0 20,0 20,10 10,10 mask=2 flags=0x10 scale=200\n"
	                          "  box 20,0 30,0 30,10 20,10\n";
	Output v5, v4;
	Diag diag;
	ASSERT_TRUE(build("game version=5\nroom 1\n" + boxes + "end\n", v5, diag)) << diag.text();
	ASSERT_TRUE(build("game version=4\nroom 1\n" + boxes + "end\n", v4, diag)) << diag.text();
	Bytes boxd = payloadOf(v5, "room:1/BOXD");
	ASSERT_EQ(boxd.size(), 2u + 3 * 20);
	EXPECT_EQ(le16(boxd, 0), 3u);
	// Bytes 22 to 41 are box 1, after the count and box 0: four corners of 16-bit x and y, then
	// mask 2, flags 0x10 and the scale 200 in 16 bits.
	EXPECT_EQ(std::vector<uint8_t>(boxd.begin() + 22, boxd.begin() + 42),
	          (std::vector<uint8_t>{10, 0, 0, 0, 20, 0, 0, 0, 20, 0, 10, 0, 10, 0, 10, 0, 2, 0x10, 200, 0}));
	EXPECT_EQ(payloadOf(v5, "room:1/BOXM"),
	          (Bytes{0xFF, 1, 2, 1, 0xFF, 1, 1, 1, 2, 2, 2, 0xFF, 0, 1, 1, 2, 2, 2, 0xFF}));
	// Version 4 has the boxes and the route table in one block: a count of one byte, 3 * 20 bytes
	// of boxes, then the table, which includes the routes through box 0.
	Bytes bx = payloadOf(v4, "room:1/BX");
	EXPECT_EQ(bx[0], 3);
	EXPECT_EQ(Bytes(bx.begin() + 1 + 60, bx.end()),
	          (Bytes{0xFF, 0, 0, 0, 1, 2, 1, 0xFF, 0, 0, 0, 1, 1, 1, 2, 2, 2, 0xFF, 0, 1, 1, 2, 2, 2, 0xFF}));
}

TEST(TestGameRooms, CyclesAndPalettesFromTheirLines) {
	Output out;
	Diag diag;
	ASSERT_TRUE(build("game version=5\nroom 1\n  cycle 1 rate=4096 start=8 end=11\n  cycle 3 rate=300 start=1 end=2 "
	                  "backward\nend\n",
	                  out, diag))
	    << diag.text();
	// A cycle takes 9 bytes with its numbers high byte first: rate 4096 is 10 00 and 300 is 01 2C.
	// The flag 2 marks the one that runs backward, and a single 0 after the last cycle ends the
	// list.
	EXPECT_EQ(payloadOf(out, "room:1/CYCL"), (Bytes{1, 0, 0, 0x10, 0, 0, 0, 8, 11, 3, 0, 0, 1, 0x2C, 0, 2, 1, 2, 0}));
}

// ---- Picture damage: each changes what it names ----

TEST(TestGameDamage, PictureDirectivesDamageWhatTheyName) {
	// The undamaged game is written once, and each damaged one is compared with it, so that a
	// directive which also changes something else is noticed.
	const std::string good = kImageGame;
	Output base;
	Diag diag;
	ASSERT_TRUE(build(good, base, diag)) << diag.text();
	const std::string smap = "room:1/RMIM/IM00/SMAP";
	{
		Output out;
		ASSERT_TRUE(build(good + "damage stripoffset " + smap + " 1\n", out, diag)) << diag.text();
		Bytes s = payloadOf(out, smap);
		// Offsets count from the block's start, so the block's own size is the first offset
		// outside it. Strip 0 keeps its offset.
		EXPECT_EQ(le32(s, 4), (uint32_t)blockOf(out, smap)->size) << "just beyond the block";
		EXPECT_EQ(le32(s, 0), le32(payloadOf(base, smap), 0));
	}
	{
		Output out;
		ASSERT_TRUE(build(good + "damage codec " + smap + " 2 200\n", out, diag)) << diag.text();
		Bytes s = payloadOf(out, smap), b = payloadOf(base, smap);
		EXPECT_EQ(s[le32(s, 8) - 8], 200);
		// The changed codec byte is put back to its old value; after that the two payloads must be
		// equal, which proves that no other byte was touched.
		s[le32(s, 8) - 8] = b[le32(b, 8) - 8];
		EXPECT_EQ(s, b);
	}
	{
		Output out;
		ASSERT_TRUE(build(good + "damage truncstrip " + smap + " 0\n", out, diag)) << diag.text();
		Bytes s = payloadOf(out, smap);
		EXPECT_EQ(le32(s, 0) - 8, s.size() - 1) << "strip 0 is its codec byte at the block's end";
		EXPECT_EQ(s.back(), 24);
	}
	{
		Output out;
		ASSERT_TRUE(build(good + "damage zplanetable room:1/RMIM/IM00/ZP02\n", out, diag)) << diag.text();
		// The table of three 16-bit entries is cut to one and the mask data goes with it. The
		// other plane stays as it was.
		EXPECT_EQ(payloadOf(out, "room:1/RMIM/IM00/ZP02").size(), 2u) << "one entry of three";
		EXPECT_EQ(payloadOf(out, "room:1/RMIM/IM00/ZP01"), payloadOf(base, "room:1/RMIM/IM00/ZP01"));
	}
	{
		char text[2048];
		snprintf(text, sizeof(text), kCostumeGame, 5, "0x58");
		Output cost, out;
		ASSERT_TRUE(build(text, cost, diag)) << diag.text();
		ASSERT_TRUE(build(std::string(text) + "damage celoffset costume:1 0 1\n", out, diag)) << diag.text();
		Bytes p = payloadOf(out, "costume:1"), q = payloadOf(cost, "costume:1");
		ASSERT_EQ(p.size(), q.size());
		// The first 6 turns the place of limb 0's table offset into a payload index, the second
		// does the same with the offset found there.
		size_t table = le16(q, 24 + 2 - 6) - 6;
		// The base lies 6 bytes before the payload and the header is 8 bytes, so the base is 2
		// bytes into the block. The first offset beyond its end is therefore size - 2. The entry
		// changed is cel 1; cel 0 keeps its own.
		EXPECT_EQ(le16(p, table + 2), (uint32_t)blockOf(out, "costume:1")->size - 2) << "past the resource's end";
		EXPECT_EQ(le16(p, table), le16(q, table));
	}
	{
		Output out;
		ASSERT_TRUE(build("game version=5\nroom 1\n  box 0,0 10,0 10,10 0,10\n  box 10,0 20,0 20,10 10,10\nend\n"
		                  "damage boxcount room:1/BOXD 70\n",
		                  out, diag))
		    << diag.text();
		Bytes boxd = payloadOf(out, "room:1/BOXD");
		EXPECT_EQ(le16(boxd, 0), 70u);
		EXPECT_EQ(boxd.size(), 2u + 70 * 20);
		// Box 69 is the last of the 70, and byte 17 of a box is its flags.
		EXPECT_EQ(boxd[2 + 69 * 20 + 17], 0x80) << "the added boxes are invisible";
		// The route table still has rows for the two real boxes alone: it does not grow with the
		// count.
		EXPECT_EQ(payloadOf(out, "room:1/BOXM"), (Bytes{0xFF, 1, 1, 1, 0xFF, 1, 1, 1, 0xFF}));
	}
}

TEST(TestGameDescription, RefusesPicturesItCannotEncode) {
	const std::string room = "game version=5\npicture p rows{ 0123456789abcdef }\npicture q rows{ 01234567 }\n";
	const std::string ega = "game version=4 features=16colors\npicture q rows{ 01234567 }\nroom 1 width=8 height=1\n";
	// The line numbers expected below depend on how many lines each of these openings has, so a
	// line added to one of them moves the numbers of its cases.
	std::string ega8 = "game version=4 features=16colors\npicture r rows{\n"; // rows on lines 3 to 10
	for (int y = 0; y < 8; ++y)
		ega8 += "01234567\n";
	ega8 += "}\nroom 1 width=8 height=8\n  image picture=r\n"; // the object on line 14
	const std::string v2 = "game id=maniac gid=8 version=2\npicture q rows{ 01234567 }\n"
	                       "picture g key=\"g=16\" rows{ 0123456g }\n"
	                       "picture o rows{ 01234567\n01234567\n01234567\n01234567\n01234567\n01234567\n"
	                       "01234567\n01234567 }\nroom 1 width=8 height=1\n";
	// Two cells of 8 x 8 double-wide pixels: colours 0 to 3 fit; 0, 1, 2 with 8 and 9 leave no three
	// room colours that give each cell one of its own below 8.
	std::string v1 = "game id=maniac gid=8 version=1\n";
	for (const char *p : {"ok 0011223300112233", "odd 0111223300112233", "eight 0011228800112299"}) {
		// Each entry is a name and one row, which is repeated eight times. Version-1 pixels are
		// two wide, so "odd" fails by its first pair, 0 and 1, while the other two have equal
		// pairs throughout.
		const std::string name(p, strchr(p, ' ')), row(strchr(p, ' ') + 1);
		v1 += "picture " + name + " rows{ " + row;
		for (int i = 1; i < 8; ++i)
			v1 += "\n" + row;
		v1 += " }\n";
	}
	v1 += "room 1 width=16 height=8\n"; // line 26
	std::string tall = "game version=2\npicture t rows{\n";
	for (int i = 0; i < 129; ++i)
		tall += "01234567\n";
	tall += "}\nroom 1 width=8 height=129\n  image picture=t\nend\n";
	// A version-3 room of 129 rows (picture on line 2, image on line 134): the screen reads 128.
	std::string tall3 = "game version=3 features=v3_256colors\npicture t rows{\n";
	for (int i = 0; i < 129; ++i)
		tall3 += "00000000\n";
	tall3 += "}\nroom 1 width=8 height=129\n  image picture=t codecs=";
	// Added to the tall version-3 room, this script makes the writer accept codec 14, which it
	// refuses in the same room without it.
	const std::string splitScript = "script 1 asm{ roomOps W:16, W:160, sub:3; stopObjectCode }\n";
	const struct {
		std::string text;
		int line;
		const char *message;
	} cases[] = {
	    {room + "room 1 width=16 height=1\n  palette hex{ 00 00 00 }\n  image picture=p codecs=1\nend\n", 0, ""},
	    {room + "room 1 width=16 height=1\n  image picture=p codecs=143\nend\n", 5, "does not fit codec 143"},
	    {room + "room 1 width=16 height=2\n  image picture=p codecs=1\nend\n", 5, "is 16x1, the image 16x2"},
	    {room + "room 1 width=16 height=1\n  image picture=p codecs=1,5\nend\n", 5, "no strip codec 5"},
	    {room + "room 1 width=16 height=1\n  image picture=nope codecs=1\nend\n", 5, "no picture 'nope'"},
	    {room + "room 1 width=8 height=1\n object 3 width=8 height=8\n  state 1 picture=q codecs=1\nend\n", 6,
	     "taller than its room"},
	    {room + "room 1\n object 3 x=4 width=8 height=1\n  state 1 picture=q codecs=1\nend\n", 5, "8-pixel grid"},
	    {"game version=3\npicture q rows{ 01234567 }\nroom 1 width=8 height=1\n  image picture=q codecs=1\nend\n", 4,
	     "versions 1, 2, 5 and 6"},
	    {"game version=4\npicture q rows{ 01234567 }\nroom 1 width=8 height=1\n  image picture=q codecs=1 "
	     "zplanes=q\nend\n",
	     4, "without z-planes"},
	    {ega + "  image picture=q\nend\n", 0, ""},
	    {ega + "  image picture=q codecs=10\nend\n", 4, "give no codecs"},
	    {ega + "  image picture=q zplanes=q,q,q,q\nend\n", 4, "at most 3 z-planes"},
	    {"game version=4 features=16colors\npicture q key=\"g=16\" rows{ 0123456g }\nroom 1 width=8 height=1\n"
	     "  image picture=q\nend\n",
	     4, "not one of a 16-colour game's"},
	    {ega + " object 3 width=8 height=8\n  state 1 picture=q\nend\n", 3, "object images from pictures"},
	    {ega8 + " object 3 width=8 height=8\n  state 1 picture=r\n  state 2 picture=r\nend\n", 16,
	     "a small-header object has one picture"},
	    {ega8 + " object 3 width=8 height=8\n  state 1 picture=r zplanes=r\nend\n", 15,
	     "more z-planes than its room's 0"},
	    {room + "room 1 width=16 height=1\n  image picture=p\nend\n", 5, "needs codecs"},
	    {v2 + "  image picture=q zplanes=q\n object 3 width=8 height=8\n  state 1 picture=o zplanes=o\nend\n", 0, ""},
	    {v2 + " object 3 width=8 height=8\n  state 1 picture=q\nend\n", 14, "is 8x1, the image 8x8"},
	    {v2 + "  image picture=g\nend\n", 13, "colours 0 to 15"},
	    {v2 + "  image picture=q codecs=1\nend\n", 13, "take no codecs"},
	    {v2 + "  image picture=q zplanes=q,q\nend\n", 13, "one mask"},
	    {v2 + " object 3 width=8 height=8\n  state 2 picture=o\nend\n", 13, "one picture: state 1"},
	    {tall, 134, "1 to 128 rows high"},
	    {tall3 + "24,14\nend\n", 134, "codec 14 runs by columns, and version 3 reads them over the room area's 128"},
	    {tall3 + "24,64,104\nend\n", 0, ""},
	    {tall3 + "24,14\nend\n" + splitScript, 0, ""},
	    {v1 + "  image picture=ok\nend\n", 0, ""},
	    {v1 + "  image picture=odd\nend\n", 27, "differ: version-1 pixels are two wide"},
	    {v1 + "  image picture=eight\nend\n", 27, "below 8"},
	    {v1 + "  image picture=ok codecs=1\nend\n", 27, "take no codecs"},
	    {room + "costume 1\n  colors 0 1\nend\nroom 1\nend\n", 4, "this costume format has 16 colours"},
	    {room + "costume 1\n  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n  cel 0 0 key=\"z=16\" rows{ z }\n  "
	            "commands 0\n"
	            "  anim 0 limb0=0\nend\nroom 1\nend\n",
	     6, "uses colour 16"},
	    {room + "costume 1\n  colors 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n  commands 3\n  anim 0 limb0=0\nend\n"
	            "room 1\nend\n",
	     7, "shows cel 3"},
	    {room + "charset 1 bpp=1\n  glyph 65 picture=q\nend\nroom 1\nend\n", 5, "above what 1 bits hold"},
	    {room + "charset 1 bpp=2\n  glyph 65 picture=q\n", 4, "has no 'end'"},
	    {room + "room 1\n  image file=../x.ppm codecs=1\nend\n", 5, "not a plain relative"},
	    {room + "room 1\n  cycle 17 rate=1 start=1 end=2\nend\n", 5, "out of range"},
	    {room + "room 1\nend\ndamage codec room:1/RMIM/IM00/SMAP 0 14\n", 6, "no codec uses"},
	    {room + "room 1\nend\ndamage boxcount room:1 64\n", 6, "out of range"},
	    {room + "room 1\nend\ndamage stripoffset room:1/RMIM/IM00/SMAP 0\n", 6, "no SMAP block"},
	};
	for (const auto &c : cases) {
		Output out;
		Diag diag;
		bool ok = build(c.text, out, diag);
		if (c.line == 0) {
			EXPECT_TRUE(ok) << c.text << diag.text();
			continue;
		}
		EXPECT_FALSE(ok) << c.text;
		// The line is checked besides the text, since a right message on the wrong line would send
		// the user to the wrong place.
		EXPECT_EQ(diag.line, c.line) << c.text << diag.text();
		EXPECT_NE(diag.message.find(c.message), std::string::npos) << c.text << ": " << diag.text();
	}
	std::string many = "game version=5\nroom 1\n";
	for (int i = 0; i < 65; ++i)
		many += "  box 0,0 1,0 1,1 0,1\n";
	Output out;
	Diag diag;
	EXPECT_FALSE(build(many + "end\n", out, diag));
	EXPECT_EQ(diag.line, 67);
	EXPECT_NE(diag.message.find("at most 64 boxes"), std::string::npos) << diag.text();
}

// ---- The written v5_play against the reference renderer's goldens ----

Bytes readFile(const std::string &path) {
	// Read in binary so that no byte is changed. A file that cannot be opened gives an empty
	// result.
	std::ifstream in(path, std::ios::binary);
	std::stringstream data;
	data << in.rdbuf();
	std::string s = data.str();
	return Bytes(s.begin(), s.end());
}

// The RGB pixels of a binary PPM as the renderer writes it ("P6\nW H\n255\n").
Bytes goldenPixels(const std::string &name, int &w, int &h) {
	Bytes d = readFile(std::string(TESTGAME_GOLDENS_DIR) + "/" + name);
	// The first 20 bytes are copied into a string to give sscanf a closing zero; the file's own
	// bytes have none.
	std::string head(d.begin(), d.begin() + std::min<size_t>(d.size(), 20));
	if (sscanf(head.c_str(), "P6\n%d %d\n255\n", &w, &h) != 2)
		return {};
	// The pixels are counted back from the end of the file, so the length of the header need not
	// be known.
	return Bytes(d.end() - 3 * w * h, d.end());
}

// Every strip of an SMAP decoded into a picture of width x height palette entries.
std::vector<uint8_t> decodeImage(const Bytes &smap, int width, int height, uint8_t transparent,
                                 std::vector<uint8_t> picture) {
	// The picture comes in by value as the background and goes back with the strips drawn on it.
	// Each strip is first filled from the background, since the decoder leaves transparent pixels
	// as it finds them.
	int strips = width / 8;
	for (int s = 0; s < strips; ++s) {
		uint32_t off = le32(smap, 4 * s) - 8;
		std::vector<uint8_t> px((size_t)8 * height);
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < 8; ++x)
				px[y * 8 + x] = picture[(size_t)y * width + 8 * s + x];
		bool ok;
		decodeStrip(smap.data() + off, smap.size() - off, height, transparent, px, ok);
		EXPECT_TRUE(ok) << "strip " << s;
		for (int y = 0; y < height; ++y)
			for (int x = 0; x < 8; ++x)
				picture[(size_t)y * width + 8 * s + x] = px[y * 8 + x];
	}
	return picture;
}

// Compares whole rooms of the example game with images from another renderer, which checks codecs,
// palettes and object drawing together.
TEST(TestGamePlay, WrittenRoomsDecodeToTheRenderersGoldens) {
	Game game;
	Diag diag;
	Output out;
	Bytes text = readFile(std::string(TESTGAME_GAMES_DIR) + "/v5_play.txt");
	ASSERT_TRUE(parseDescription(std::string(text.begin(), text.end()), game, diag, TESTGAME_GAMES_DIR) &&
	            writeGame(game, out, diag))
	    << diag.text();
	const struct {
		int room, width, camera;
		bool shell;
		const char *golden;
	} cases[] = {{1, 640, 160, false, "room1_cam160_shell0.ppm"},
	             {1, 640, 160, true, "room1_cam160.ppm"},
	             {1, 640, 480, false, "room1_cam480.ppm"},
	             {2, 320, 160, false, "room2_cam160.ppm"}};
	for (const auto &c : cases) {
		std::string room = "room:" + std::to_string(c.room);
		Bytes clut = payloadOf(out, room + "/CLUT");
		// With 255 as the transparent colour the room is drawn over a background of zeros.
		std::vector<uint8_t> pic = decodeImage(payloadOf(out, room + "/RMIM/IM00/SMAP"), c.width, 144, 255,
		                                       std::vector<uint8_t>(c.width * 144));
		if (c.shell) {
			// The shell's strips drawn over the sand, its colour 14 left out.
			Bytes smap = payloadOf(out, room + "/OBIM/IM01/SMAP");
			// The object's place, 16 x 8 pixels at 200,112, is cut out, drawn on and put back. The
			// object's image is decoded by the same function as the room's, with a width of two
			// strips.
			std::vector<uint8_t> under(16 * 8);
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 16; ++x)
					under[y * 16 + x] = pic[(112 + y) * c.width + 200 + x];
			std::vector<uint8_t> shell = decodeImage(smap, 16, 8, 14, under);
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 16; ++x)
					pic[(112 + y) * c.width + 200 + x] = shell[y * 16 + x];
		}
		int w, h;
		Bytes golden = goldenPixels(c.golden, w, h);
		ASSERT_EQ(w, 320) << c.golden;
		ASSERT_EQ(h, 144) << c.golden;
		// The camera names the middle of the screen and is kept half a screen from both ends. 480
		// in a room 640 wide gives strip 60, less 20 strips for the left half: strip 40, or pixel
		// 320.
		int first = std::max(160, std::min(c.camera, c.width - 160)) / 8 - 20;
		int wrong = 0;
		for (int y = 0; y < h; ++y)
			for (int x = 0; x < w; ++x) {
				uint8_t v = pic[(size_t)y * c.width + 8 * first + x];
				// The palette turns the entry into three colour bytes. Differences are counted and
				// reported once a case, since one wrong strip would otherwise fail hundreds of
				// times over.
				for (int k = 0; k < 3; ++k)
					wrong += golden[3 * ((size_t)y * w + x) + k] != clut[3 * v + k];
			}
		EXPECT_EQ(wrong, 0) << c.golden;
	}
}

} // namespace
} // namespace testgame
