/*
 * Builds cursor resources byte by byte, reads them through Graphics::WinCursor and WinCursorGroup,
 * and checks the size, hotspot, pixels, mask, key colour and palette that come out, or the warning
 * logged on refusal. bitmap() makes the info header, colours and rows, readCursor() parses them
 * with a hotspot given in advance, and group() makes the directory that lists cursors by resource
 * id. Each test creates its RecordingSystem before it reads, as the system's features decide on
 * the mask and its log holds the warnings. The last test compares a real executable with what
 * outside tools read.
 */
#include "graphics/wincursor.h"

#include "common/memstream.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/memory_win_resources.h"
#include "support/recording_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::RecordingSystem;

namespace {

// Low byte first, as the resource formats store numbers. Bits above the lowest 16 are dropped:
// 0x12345 gives the bytes 45 23.
std::string le16(uint32 v) {
	return std::string{(char)(v & 0xFF), (char)((v >> 8) & 0xFF)};
}
std::string le32(uint32 v) {
	return le16(v & 0xFFFF) + le16(v >> 16);
}

// A cursor resource without its hotspot: the info header, the colours, then the XOR and AND
// rows exactly as given (bottom row first).
std::string bitmap(uint32 width, uint32 height, uint16 bpp, const std::vector<uint32> &colors,
                   const std::string &xorRows, const std::string &andRows, uint32 headerSize = 40, uint16 planes = 1,
                   uint32 compression = 0, uint32 colorCount = ~0u) {
	// The fields add up to 40 bytes whatever headerSize says: that argument changes the number
	// written, not the length. The height field counts XOR and AND rows together, so a cursor of 4
	// rows stores 8. A colorCount of ~0u writes the number of colours passed in; another value
	// lets the header disagree with the table that follows.
	std::string s = le32(headerSize) + le32(width) + le32(height * 2) + le16(planes) + le16(bpp) + le32(compression) +
	                le32(0) + le32(0) + le32(0) + le32(colorCount == ~0u ? (uint32)colors.size() : colorCount) +
	                le32(0);
	for (uint32 c : colors) // 0xRRGGBB, stored blue first
		s += std::string{(char)(c & 0xFF), (char)((c >> 8) & 0xFF), (char)((c >> 16) & 0xFF), 0};
	return s + xorRows + andRows;
}

// The cursor is kept when reading fails too, so that a test can look at what a refused read leaves
// behind.
struct Read {
	bool ok;
	std::unique_ptr<Graphics::WinCursor> cursor;
};

// The hotspot goes to the constructor because the bitmap alone carries none. The stream ends with
// this function, so what the tests ask of the cursor later has to come from the cursor's own
// storage.
Read readCursor(const std::string &bytes) {
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	Read r;
	r.cursor.reset(new Graphics::WinCursor(3, 4));
	r.ok = r.cursor->readFromStream(stream);
	return r;
}

// A set AND bit makes a black pixel transparent and a white one inverting; a clear bit leaves the
// pixel opaque. In the mask these are 0, 2 and 1. The top row has both colours under both bits, so
// it covers the whole rule.
TEST(WinCursor, AndBitsBecomeMaskValuesOrTheKeyColour) {
	// 4 x 2 at 1 bit, colours black (0) and white (1). Top row: black, white, black, white;
	// bottom row all white. AND: top row 1 1 0 0, bottom row 0 0 0 0.
	const std::string xorRows = std::string{(char)0xF0} + std::string{(char)0x50};
	const std::string andRows = std::string{(char)0x00} + std::string{(char)0xC0};
	const std::string bytes = bitmap(4, 2, 1, {0x000000, 0xFFFFFF}, xorRows, andRows);

	// In the second case the inverting pixel has no feature to carry it and becomes mask 1, plain
	// white. In the third there is no mask even though the invert feature is on, and the white
	// pixel under a set bit keeps index 1.
	struct Case {
		bool f7, f8;
		std::vector<byte> pixels, mask; // mask empty: none
	} cases[] = {
	    {true, true, {0, 1, 0, 1, 1, 1, 1, 1}, {0, 2, 1, 1, 1, 1, 1, 1}},
	    {true, false, {0, 1, 0, 1, 1, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}},
	    // Without masks the transparent black takes the key colour (the colour count, 2).
	    {false, true, {2, 1, 0, 1, 1, 1, 1, 1}, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "features 7 " << c.f7 << ", 8 " << c.f8);
		RecordingSystem sys;
		sys.setFeature(OSystem::kFeatureCursorMask, c.f7);
		sys.setFeature(OSystem::kFeatureCursorMaskInvert, c.f8);
		Read r = readCursor(bytes);
		ASSERT_TRUE(r.ok);
		EXPECT_EQ(r.cursor->getWidth(), 4);
		EXPECT_EQ(r.cursor->getHeight(), 2);
		EXPECT_EQ(r.cursor->getHotspotX(), 3);
		EXPECT_EQ(r.cursor->getHotspotY(), 4);
		EXPECT_EQ(r.cursor->getKeyColor(), 2);
		// The surface runs from the top row down, the reverse of the order in the resource, with
		// one byte a pixel.
		EXPECT_EQ(std::vector<byte>(r.cursor->getSurface(), r.cursor->getSurface() + 8), c.pixels);
		if (c.mask.empty())
			EXPECT_EQ(r.cursor->getMask(), nullptr);
		else
			EXPECT_EQ(std::vector<byte>(r.cursor->getMask(), r.cursor->getMask() + 8), c.mask);
	}
}

// With 256 colours an index past the table no longer fits in a byte, so the key has to be one that
// no pixel uses. 32 x 8 pixels are just enough to use every index once.
TEST(WinCursor, KeyColourOfAFullPaletteIsTheFirstUnusedIndex) {
	RecordingSystem sys;
	std::vector<uint32> colors(256, 0x102030);
	std::string xorAll, xorMost;
	for (int i = 0; i < 256; i++) {
		xorAll += (char)i;
		// Pixel 5 takes index 4 as well, which leaves 5 as the only free index.
		xorMost += (char)(i == 5 ? 4 : i);
	}
	const std::string andRows(8 * 4, '\0');
	// 32 x 8 pixels: every index used keeps the key colour it had (0 for a new cursor).
	Read all = readCursor(bitmap(32, 8, 8, colors, xorAll, andRows));
	ASSERT_TRUE(all.ok);
	EXPECT_EQ(all.cursor->getKeyColor(), 0);
	Read most = readCursor(bitmap(32, 8, 8, colors, xorMost, andRows));
	ASSERT_TRUE(most.ok);
	EXPECT_EQ(most.cursor->getKeyColor(), 5);
	// Three bytes a colour, red first, while the resource stores blue first and adds a fourth
	// byte: 30 20 10 00 comes back as 10 20 30.
	const byte *pal = most.cursor->getPalette();
	EXPECT_EQ(std::vector<byte>(pal, pal + 3), std::vector<byte>({0x10, 0x20, 0x30}));
}

TEST(WinCursor, OneBitRowsNarrowerThanAByteAreRead) {
	// 4 pixels at 1 bit are half a byte: each row still takes a byte of its own.
	RecordingSystem sys;
	sys.setFeature(OSystem::kFeatureCursorMask, true);
	// Only the upper four bits of each byte are pixels. 4 / 8 rounds down to 0 bytes a row, so the
	// row length has to be rounded up.
	const std::string xorRows = std::string{(char)0x90} + std::string{(char)0x60}; // bottom 1001, top 0110
	Read r = readCursor(bitmap(4, 2, 1, {0x000000, 0xFFFFFF}, xorRows, std::string(2, '\0')));
	ASSERT_TRUE(r.ok);
	EXPECT_EQ(std::vector<byte>(r.cursor->getSurface(), r.cursor->getSurface() + 8),
	          std::vector<byte>({0, 1, 1, 0, 1, 0, 0, 1}));
}

// A null warning means a refusal without a message; the other cases must log exactly the given
// text and nothing else. The 2-bit case gets its full 4 rows of 8 bytes, so its depth is what is
// wrong. A colour count of 0 at 8 bits stands for 256, which the empty table can't supply. The
// shortened AND rows leave 16 + 15 = 31 bytes where 32 are needed.
TEST(WinCursor, DamagedBitmapsAreRefused) {
	const std::vector<uint32> two = {0, 0xFFFFFF};
	const std::string rows4(4 * 4, '\0'); // 32 wide, 4 high at 1 bit: 4 bytes a row
	struct Case {
		const char *name;
		std::string bytes;
		const char *warning; // or null
	} cases[] = {
	    {"info header of 12 bytes", bitmap(32, 4, 1, two, rows4, rows4, 12), nullptr},
	    {"two planes", bitmap(32, 4, 1, two, rows4, rows4, 40, 2), nullptr},
	    {"2 bits a pixel", bitmap(32, 4, 2, two, rows4 + rows4, rows4), nullptr},
	    {"compressed", bitmap(32, 4, 1, two, rows4, rows4, 40, 1, 1), nullptr},
	    {"width 6", bitmap(6, 4, 8, two, std::string(24, 0), rows4), "Non-divisible-by-4 width cursor found"},
	    {"width 0", bitmap(0, 4, 1, two, "", ""), "Windows cursor of 0 x 4 pixels refused"},
	    {"height 65536", bitmap(32, 65536, 1, two, rows4, rows4), "Windows cursor of 32 x 65536 pixels refused"},
	    {"300 colours", bitmap(32, 4, 8, two, rows4, rows4, 40, 1, 0, 300),
	     "Windows cursor with a colour table of 300 entries refused"},
	    {"colours past the end", bitmap(32, 4, 8, {}, "", "", 40, 1, 0, 0),
	     "Windows cursor with a colour table of 256 entries refused"},
	    {"AND rows cut short", bitmap(32, 4, 1, two, rows4, std::string(15, 0)),
	     "Windows cursor bitmap cut short: 32 x 4 at 1 bits needs more than 31 bytes"},
	    {"header cut short", std::string(39, 40), nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		RecordingSystem sys;
		Read r = readCursor(c.bytes);
		EXPECT_FALSE(r.ok);
		EXPECT_EQ(r.cursor->getSurface(), nullptr);
		EXPECT_EQ(r.cursor->getMask(), nullptr);
		if (c.warning)
			EXPECT_THAT(TestSupport::warningTexts(sys), ElementsAre(c.warning));
		else
			EXPECT_THAT(TestSupport::warningTexts(sys), IsEmpty());
	}
}

// Six bytes of header and 14 for each id. count is separate from ids so that a directory can
// promise more entries than follow.
std::string group(uint16 count, const std::vector<uint16> &ids) {
	std::string s = le16(0) + le16(2) + le16(count);
	for (uint16 id : ids)
		s += std::string(12, '\0') + le16(id);
	return s;
}

// Types 1 and 12 are the Windows numbers for a single cursor and a cursor group; the second number
// of each key is the id.
TEST(WinCursorGroup, ReadsEveryCursorOrNone) {
	RecordingSystem sys;
	const std::string rows4(4 * 4, '\0');
	const std::string cursor = le16(1) + le16(2) + bitmap(32, 4, 1, {0, 0xFFFFFF}, rows4, rows4);
	TestSupport::MemoryWinResources exe;
	exe.resources[{1, 7}] = cursor;
	exe.resources[{1, 9}] = le16(1) + le16(2) + std::string(10, '\0'); // damaged
	exe.resources[{12, 1}] = group(2, {7, 7});
	exe.resources[{12, 2}] = group(0, {}) + "x";   // 7 bytes, no entries
	exe.resources[{12, 3}] = group(2, {7}) + "\0"; // shorter than count x 14 + 6
	// Refused, though it is a complete header with no entries: the seventh byte of group 2 is what
	// lets that one through as an empty group.
	exe.resources[{12, 4}] = group(0, {});         // 6 bytes
	exe.resources[{12, 5}] = group(2, {7, 8});     // 8 is missing
	exe.resources[{12, 6}] = group(2, {7, 9});     // 9 is damaged

	std::unique_ptr<Graphics::WinCursorGroup> two(Graphics::WinCursorGroup::createCursorGroup(exe, 1));
	ASSERT_NE(two, nullptr);
	ASSERT_EQ(two->cursors.size(), 2u);
	EXPECT_TRUE(two->cursors[1].id == 7u);
	EXPECT_EQ(two->cursors[1].cursor->getHotspotX(), 1);
	EXPECT_EQ(two->cursors[1].cursor->getHotspotY(), 2);
	EXPECT_EQ(two->cursors[1].cursor->getWidth(), 32);

	std::unique_ptr<Graphics::WinCursorGroup> empty(Graphics::WinCursorGroup::createCursorGroup(exe, 2));
	ASSERT_NE(empty, nullptr);
	EXPECT_TRUE(empty->cursors.empty());
	// One bad member refuses the whole group: 5 and 6 give null although cursor 7 reads well. Id
	// 99 was never added.
	for (uint32 id : {3u, 4u, 5u, 6u, 99u}) {
		SCOPED_TRACE(id);
		EXPECT_EQ(Graphics::WinCursorGroup::createCursorGroup(exe, id), nullptr);
	}
}

// Cursors made by icotool and linked into an executable by windres read as ImageMagick
// reads the same .cur files, with icotool's hotspots.
TEST(WinCursorGroup, MatchesWhatOutsideToolsRead) {
	RecordingSystem sys;
	sys.setFeature(OSystem::kFeatureCursorMask, true);
	sys.setFeature(OSystem::kFeatureCursorMaskInvert, true);
	const std::string dir = "graphics/cursors/";
	const std::string exeBytes = TestSupport::fixtureBytes(dir + "cursors.exe");
	ASSERT_FALSE(exeBytes.empty());
	// The stream reads from exeBytes and exe is made from the address of a local stream, so the
	// order of declaration matters: destruction runs in reverse and exe goes first.
	Common::MemoryReadStream exeStream((const byte *)exeBytes.data(), (uint32)exeBytes.size());
	std::unique_ptr<Common::WinResources> exe(Common::WinResources::createFromEXE(&exeStream));
	ASSERT_NE(exe, nullptr);

	const auto list = TestSupport::fixtureRows(dir + "cursors.list");
	// Row i of the list belongs to groups[i], and the same number names the .rgba file, so this
	// order has to follow the list.
	const int groups[] = {1, 4, 8, 16};
	ASSERT_EQ(list.size(), 4u);
	for (int i = 0; i < 4; i++) {
		SCOPED_TRACE(groups[i]);
		std::map<std::string, int> listed;
		for (const std::string &word : list[i]) {
			// A word such as --width=32 becomes the entry width with 32: substr drops the two
			// dashes. Words without a digit after the equals sign are passed over.
			const size_t eq = word.find('=');
			if (eq != std::string::npos && isdigit((unsigned char)word[eq + 1]))
				listed[word.substr(2, eq - 2)] = std::stoi(word.substr(eq + 1));
		}
		std::unique_ptr<Graphics::WinCursorGroup> g(Graphics::WinCursorGroup::createCursorGroup(*exe, groups[i]));
		ASSERT_NE(g, nullptr);
		ASSERT_EQ(g->cursors.size(), 1u);
		const Graphics::Cursor &c = *g->cursors[0].cursor;
		EXPECT_EQ(c.getWidth(), listed["width"]);
		EXPECT_EQ(c.getHeight(), listed["height"]);
		EXPECT_EQ(c.getHotspotX(), listed["hotspot-x"]);
		EXPECT_EQ(c.getHotspotY(), listed["hotspot-y"]);
		ASSERT_NE(c.getMask(), nullptr);

		const std::string rgba = TestSupport::fixtureBytes(dir + "cursor" + std::to_string(groups[i]) + ".rgba");
		const int n = c.getWidth() * c.getHeight();
		ASSERT_EQ(rgba.size(), (size_t)n * 4);
		int wrong = 0;
		for (int p = 0; p < n && wrong < 5; p++) {
			const byte *want = (const byte *)rgba.data() + p * 4;
			const byte *have = c.getPalette() + c.getSurface()[p] * 3;
			const bool white = have[0] == 255 && have[1] == 255 && have[2] == 255;
			const byte mask = c.getMask()[p];
			// Where the reference is transparent only the mask is compared: 2 if our colour is
			// white, otherwise 0. Elsewhere the mask must be 1 and all three colour bytes equal.
			const bool ok = want[3] == 0 ? mask == (white ? 2 : 0) : mask == 1 && memcmp(have, want, 3) == 0;
			if (!ok) {
				wrong++;
				ADD_FAILURE() << "pixel " << p % c.getWidth() << "," << p / c.getWidth() << ": mask " << (int)mask
				              << ", index " << (int)c.getSurface()[p];
			}
		}
	}
}

} // namespace
