/*
 * Feeds hand-built cursor records to MacCursor and checks the decoded pixels, palette, hotspot and
 * warnings. curs() builds the 68-byte 1-bit record, and crsr() wraps such a record in a colour
 * cursor with a pixel map, pixel data and a colour table. readCursor() runs the bytes through a
 * memory stream and returns the result together with the cursor, which tests then query through
 * Read. The length of the input and the preferCURS flag decide which of the two layouts is read.
 */
#include "graphics/maccursor.h"

#include "common/memstream.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Keeps the low 16 bits, high byte first, so 0x8001 becomes the bytes 80 01.
std::string be16(uint32 v) {
	return std::string{(char)((v >> 8) & 0xFF), (char)(v & 0xFF)};
}

// Gives 32 + 32 + 2 + 2 = 68 bytes. The vertical hotspot coordinate comes first, in the arguments
// as well as in the bytes.
std::string curs(byte image, byte mask, uint16 hotY = 0, uint16 hotX = 0) {
	return std::string(32, (char)image) + std::string(32, (char)mask) + be16(hotY) + be16(hotX);
}

// A colour cursor: the 1-bit record, a pixel map of the given row size, its pixel data and a
// colour table of the given entries (0xRRGGBB), counted by ctSize.
std::string crsr(const std::string &record, uint rowBytes, const std::string &data, const std::vector<uint32> &colors,
                 uint32 ctSize) {
	// The record starts at byte 20 and ends at 88, and the pixel data starts at 146.
	// DamagedCrsrIsRefused computes its offsets from this layout, so a change here has to be
	// carried over there.
	std::string s = be16(0x8001) + std::string(18, '\0') + record;
	s += std::string(12, '\0') + be16(0x8000 | rowBytes) + be16(0) + be16(0) + be16(16) + be16(16);
	s += std::string(36, '\0') + data + std::string(4, '\0') + be16(0x8000) + be16(ctSize);
	for (size_t i = 0; i < colors.size(); i++) {
		const uint32 c = colors[i];
		// Multiplying by 0x101 repeats the byte in both halves of the 16-bit component: 0x12
		// becomes 0x1212, so the high byte is the original value.
		s += be16((uint32)i) + be16(((c >> 16) & 0xFF) * 0x101) + be16(((c >> 8) & 0xFF) * 0x101) +
		     be16((c & 0xFF) * 0x101);
	}
	return s;
}

struct Read {
	bool ok;
	std::unique_ptr<Graphics::MacCursor> cursor;
	// A cursor without a surface gives an empty vector; otherwise 256 bytes are copied, one for
	// each pixel of 16 x 16.
	std::vector<byte> pixels() const {
		const byte *p = cursor->getSurface();
		return p ? std::vector<byte>(p, p + 256) : std::vector<byte>();
	}
	std::vector<byte> color(int i) const {
		const byte *p = cursor->getPalette() + i * 3;
		return std::vector<byte>(p, p + 3);
	}
};

// The stream ends with this function, so the tests look at nothing but the cursor afterwards. Read
// holds the cursor even when reading failed, which lets a test check what is left in it.
Read readCursor(const std::string &bytes, bool monochrome = false, byte inverted = 0xFF, bool preferCURS = false) {
	Common::MemoryReadStream stream((const byte *)bytes.data(), (uint32)bytes.size());
	Read r;
	r.cursor.reset(new Graphics::MacCursor());
	r.ok = r.cursor->readFromStream(stream, monochrome, inverted, preferCURS);
	return r;
}

TEST(MacCursor, CursPixelsFollowImageAndMask) {
	struct Case {
		byte image, mask, pixel;
	} cases[] = {
	    {0x00, 0xFF, 1},    // white
	    {0xFF, 0xFF, 0},    // black
	    {0x00, 0x00, 0xFF}, // transparent
	    {0xFF, 0x00, 7},    // inverts the screen
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "image " << (int)c.image << " mask " << (int)c.mask);
		// A record of exactly 68 bytes is read as the 1-bit layout with or without the preference.
		for (bool prefer : {false, true}) {
			Read r = readCursor(curs(c.image, c.mask, 3, 12), false, 7, prefer);
			ASSERT_TRUE(r.ok);
			EXPECT_EQ(r.pixels(), std::vector<byte>(256, c.pixel));
			EXPECT_EQ(r.cursor->getHotspotX(), 12);
			EXPECT_EQ(r.cursor->getHotspotY(), 3);
			EXPECT_EQ(r.color(0), std::vector<byte>({0, 0, 0}));
			EXPECT_EQ(r.color(1), std::vector<byte>({255, 255, 255}));
		}
	}
	// Bits run from the most significant, row by row.
	Read r = readCursor(std::string(1, (char)0x80) + curs(0, 0xFF).substr(1));
	ASSERT_TRUE(r.ok);
	EXPECT_EQ(r.pixels()[0], 0);
	EXPECT_EQ(r.pixels()[1], 1);
}

TEST(MacCursor, LengthChoosesTheReader) {
	// Two extra bytes make 70, and then preferCURS decides. It does not help a record of 60 bytes,
	// which is too short for the 1-bit layout.
	const std::string longer = curs(0, 0xFF) + "xx";
	EXPECT_FALSE(readCursor(longer).ok);                                         // read as 'crsr'
	EXPECT_TRUE(readCursor(longer, false, 0xFF, true).ok);                       // read as 'CURS'
	EXPECT_FALSE(readCursor(curs(0, 0xFF).substr(0, 60), false, 0xFF, true).ok); // shorter: 'crsr'
}

// Pixel i of the colour picture takes the index value(i).
std::string pixelData(uint bits, const std::function<uint(int)> &value) {
	std::string data;
	const int perByte = 8 / bits;
	for (int i = 0; i < 256; i += perByte) {
		uint b = 0;
		// The first pixel takes the highest bits: at 2 bits the values 1, 2, 3, 0 pack into 0x6C.
		for (int k = 0; k < perByte; k++)
			b |= (value(i + k) & ((1u << bits) - 1)) << (8 - bits * (k + 1));
		data += (char)b;
	}
	return data;
}

TEST(MacCursor, CrsrDecodesEveryDepth) {
	for (uint bits : {1u, 2u, 4u, 8u}) {
		SCOPED_TRACE(bits);
		const uint colors = 1u << bits;
		std::vector<uint32> table;
		// The factor is odd and i + 1 is at most 256, so the low 24 bits of the product are never
		// all zero. No entry is black by accident, and table[3] is the first black one at 8 bits.
		for (uint i = 0; i < colors; i++)
			table.push_back(0x010203 * (i + 1) & 0xFFFFFF);
		if (bits == 8)
			table[3] = 0; // the first black entry
		// At 8 bits, pixel 200 is the one pixel in the visible lower half with index 255, the
		// value that also means transparent. At lower depths it wraps to the last colour, such as
		// 15 at 4 bits.
		auto value = [&](int i) { return (i == 200 ? 255u : (uint)(i * 7 + 3)) % colors; };
		// The top half of the mask is clear: those pixels stay transparent.
		const std::string record =
		    std::string(32, '\0') + std::string(16, '\0') + std::string(16, (char)0xFF) + be16(1) + be16(2);
		// Sixteen pixels of the given depth fill bits * 2 bytes, so the row size tells the depth;
		// crsr() leaves the rest of the map after the bounds zero. The table size is the number of
		// entries less one.
		Read r = readCursor(crsr(record, bits * 2, pixelData(bits, value), table, colors - 1));
		ASSERT_TRUE(r.ok);
		const std::vector<byte> px = r.pixels();
		for (int i = 0; i < 256; i++) {
			uint want = i < 128 ? 0xFF : value(i);
			if (want == 255 && i >= 128)
				want = 3; // index 255 is drawn in the first black
			ASSERT_EQ(px[i], want) << "pixel " << i;
		}
		const uint32 last = table[colors - 1];
		EXPECT_EQ(r.color(colors - 1), std::vector<byte>({(byte)(last >> 16), (byte)(last >> 8), (byte)last}));
		EXPECT_EQ(r.cursor->getHotspotX(), 2);
		EXPECT_EQ(r.cursor->getHotspotY(), 1);
	}
}

TEST(MacCursor, CrsrEdgeCases) {
	const std::string record = curs(0xFF, 0xFF);
	const std::string data4 = std::string(16 * 4, '\0');
	const std::string full = crsr(record, 4, data4, {0xFF0000, 0x00FF00}, 1);

	Read mono = readCursor(full, true);
	ASSERT_TRUE(mono.ok);
	// The colour picture is index 0 throughout as well, so these pixels alone do not show which
	// record was used. The palette does: black and white here, red first in the colour version.
	EXPECT_EQ(mono.pixels(), std::vector<byte>(256, 0));
	EXPECT_EQ(mono.color(0), std::vector<byte>({0, 0, 0}));
	EXPECT_EQ(mono.color(1), std::vector<byte>({255, 255, 255}));

	// A colour-table size of 65535 counts no entries.
	Read none = readCursor(crsr(record, 4, data4, {}, 65535));
	ASSERT_TRUE(none.ok);
	EXPECT_EQ(none.color(0), std::vector<byte>({0, 0, 0}));

	// Bytes after the table: the picture is made, the answer false.
	Read trailing = readCursor(full + "z");
	EXPECT_FALSE(trailing.ok);
	EXPECT_EQ(trailing.pixels(), std::vector<byte>(256, 0));
	EXPECT_EQ(trailing.color(0), std::vector<byte>({255, 0, 0}));
}

TEST(MacCursor, DamagedCrsrIsRefused) {
	const std::string record = curs(0xFF, 0xFF);
	const std::string full = crsr(record, 4, std::string(64, '\0'), {0xFF0000, 0x00FF00}, 1);
	// Offsets into the colour cursor: rowBytes' low byte, the colour table's size.
	const size_t rowBytesAt = 20 + 68 + 12 + 1, ctSizeAt = 146 + 64 + 6;
	struct Case {
		const char *name;
		std::string bytes;
		const char *warning;
	} cases[] = {
	    {"row size 0", std::string(full).replace(rowBytesAt, 1, 1, '\0'), "Mac color cursor: unsupported row size 0"},
	    {"row size 3", std::string(full).replace(rowBytesAt, 1, 1, '\3'), "Mac color cursor: unsupported row size 3"},
	    {"row size 255", std::string(full).replace(rowBytesAt, 1, 1, '\xFF'),
	     "Mac color cursor: unsupported row size 255"},
	    {"1-bit record cut short", full.substr(0, 80), nullptr},
	    {"pixel map cut short", full.substr(0, 120), "Mac color cursor: the pixel map is cut short"},
	    {"pixel data cut short", full.substr(0, 180), "Mac color cursor: the pixel data or colour table is cut short"},
	    {"table of 257 entries", std::string(full).replace(ctSizeAt, 2, be16(256)),
	     "Mac color cursor: the colour table is cut short"},
	};
	// Each row has its own log capture, since the match is exact: one warning with this text, or
	// none. The cursor object exists after a refusal but has no surface.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		TestSupport::LogCapture log;
		Read r = readCursor(c.bytes);
		EXPECT_FALSE(r.ok);
		EXPECT_EQ(r.cursor->getSurface(), nullptr);
		if (c.warning)
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
		else
			EXPECT_THAT(log.warnings(), IsEmpty());
	}
}

} // namespace
