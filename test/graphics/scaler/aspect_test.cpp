/*
 * Checks the vertical stretch that turns each group of five lines into six, in place, in a buffer
 * with room for the taller result. The stretching tests fill such a buffer, run the stretch and
 * compare its lines with untouched source lines or with blends computed channel by channel. The
 * line mapping between source and corrected rows is tested on its own and then used to find the
 * expected line. Since the source is overwritten, a test that needs it later must copy or
 * regenerate it.
 */
#include "graphics/scaler/aspect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

const Graphics::PixelFormat k565 = Graphics::PixelFormat::createFormatRGB565();
const Graphics::PixelFormat k555 = Graphics::PixelFormat::createFormatRGB555();

// Unpacked per-channel weighted mean of two pixels, rounded down.
uint16 weighted(const Graphics::PixelFormat &f, uint16 a, uint16 b, int wa, int wb) {
	// The weights must add up to 8. For channel values 31 and 30 weighted 1 to 7, (31 + 210) / 8
	// gives 30. Bits outside the three channels stay clear in the result.
	uint16 out = 0;
	const int shifts[3] = {f.rShift, f.gShift, f.bShift};
	const int bits[3] = {8 - f.rLoss, 8 - f.gLoss, 8 - f.bLoss};
	for (int c = 0; c < 3; ++c) {
		const int mask = (1 << bits[c]) - 1;
		const int ca = (a >> shifts[c]) & mask, cb = (b >> shifts[c]) & mask;
		out |= ((ca * wa + cb * wb) / 8) << shifts[c];
	}
	return out;
}

// A picture of `lines` rows, each pixel a function of its row and column.
std::vector<uint16> picture(int width, int lines, int rows, uint16 mask = 0xFFFF) {
	// Rows from lines onwards stay zero and leave room for the stretch. The pixels depend only on
	// position and mask, so a second call yields the same picture.
	std::vector<uint16> buf(width * rows, 0);
	for (int y = 0; y < lines; ++y)
		for (int x = 0; x < width; ++x)
			buf[y * width + x] = (uint16)(y * 2654435761u + x * 40503u) & mask;
	return buf;
}

} // namespace

TEST(AspectRatio, LineMapping) {
	// Corrected rows 4 and 10 are absent because the stretch inserts them. Source row 4 lands on
	// 5, and both 4 and 5 map back to 4, so going there and back returns the source row.
	const int corrected[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 11};
	for (int s = 0; s < 10; ++s)
		EXPECT_EQ(corrected[s], real2Aspect(s));
	const int source[] = {0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 9};
	for (int t = 0; t < 12; ++t)
		EXPECT_EQ(source[t], aspect2Real(t));
}

TEST(AspectRatio, NearestDuplicatesTheFifthLine) {
	for (int bytes : {1, 2, 4}) {
		for (int height : {200, 400}) {
			const Graphics::PixelFormat fmt = bytes == 1   ? Graphics::PixelFormat::createFormatCLUT8()
			                                  : bytes == 2 ? k565
			                                               : Graphics::PixelFormat::createFormatARGB8888();
			const int width = 3, pitch = width * bytes, rows = height * 6 / 5;
			std::vector<uint8> buf(pitch * rows, 0);
			for (int y = 0; y < height; ++y)
				for (int i = 0; i < pitch; ++i)
					buf[y * pitch + i] = (uint8)(y * 3 + i);
			const std::vector<uint8> orig = buf;
			// 16-bit pixels blend with filtering; the others duplicate either way.
			EXPECT_EQ(rows, stretch200To240(buf.data(), pitch, width, height, 0, 0, 0, bytes != 2, fmt));
			for (int t = 0; t < rows; ++t)
				ASSERT_EQ(0, memcmp(&buf[t * pitch], &orig[aspect2Real(t) * pitch], pitch)) << t;
		}
	}
}

TEST(AspectRatio, BlendingFormWeightsNeighbours) {
	for (const Graphics::PixelFormat &fmt : {k565, k555}) {
		const int width = 4, height = 200, rows = 240;
		// RGB555 has no channel in bit 15, and weighted never sets it, so the mask keeps it out of
		// the source too.
		std::vector<uint16> buf = picture(width, height, rows, fmt.gLoss == 3 ? 0x7FFF : 0xFFFF);
		const std::vector<uint16> orig = buf;
		ASSERT_EQ(rows, stretch200To240((uint8 *)buf.data(), width * 2, width, height, 0, 0, 0, true, fmt));
		// 200 source lines make 40 groups of five, and each becomes six output lines. The first
		// and last are plain copies; the four between mix neighbouring lines, with the weight
		// shifting from 1:7 to 7:1.
		for (int g = 0; g < 40; ++g) {
			const uint16 *s[5];
			for (int k = 0; k < 5; ++k)
				s[k] = &orig[(5 * g + k) * width];
			const uint16 *t = &buf[6 * g * width];
			for (int x = 0; x < width; ++x) {
				ASSERT_EQ(s[0][x], t[x]);
				ASSERT_EQ(weighted(fmt, s[0][x], s[1][x], 1, 7), t[width + x]);
				ASSERT_EQ(weighted(fmt, s[1][x], s[2][x], 3, 5), t[2 * width + x]);
				ASSERT_EQ(weighted(fmt, s[2][x], s[3][x], 5, 3), t[3 * width + x]);
				ASSERT_EQ(weighted(fmt, s[3][x], s[4][x], 7, 1), t[4 * width + x]);
				ASSERT_EQ(s[4][x], t[5 * width + x]) << "group " << g;
			}
		}
	}
}

TEST(AspectRatio, BlendsNeverRoundUp) {
	const uint16 u = 31 << 11, s = 30 << 11;
	uint16 out;
	blend1To7<true>(&out, &u, &s, 1);
	EXPECT_EQ(30 << 11, out);
	const uint16 white = 0xFFFF;
	blend3To5<true>(&out, &white, &white, 1);
	EXPECT_EQ(0xFFFF, out);
	const uint16 w555 = 0x7FFF;
	blend1To7<false>(&out, &w555, &w555, 1);
	EXPECT_EQ(0x7FFF, out);
	// Low bits of each channel must not carry into the next.
	for (uint32 a = 0; a < 0x10000; a += 251)
		for (uint32 b = 0; b < 0x10000; b += 509) {
			// The strides sample about 34,000 pairs instead of all 2^32. The counters are 32 bits
			// wide because a 16-bit one would wrap before reaching the limit.
			const uint16 pa = (uint16)a, pb = (uint16)b;
			blend1To7<true>(&out, &pa, &pb, 1);
			ASSERT_EQ(weighted(k565, pa, pb, 1, 7), out);
			blend3To5<true>(&out, &pa, &pb, 1);
			ASSERT_EQ(weighted(k565, pa, pb, 3, 5), out);
			const uint16 qa = pa & 0x7FFF, qb = pb & 0x7FFF;
			blend3To5<false>(&out, &qa, &qb, 1);
			ASSERT_EQ(weighted(k555, qa, qb, 3, 5), out);
		}
}

TEST(AspectRatio, UniformRectangleStaysUniform) {
	std::vector<uint16> buf(8 * 12, 0);
	for (int i = 0; i < 8 * 10; ++i)
		buf[i] = 0x5AD3;
	// Ten lines become twelve and fill the buffer exactly, so an output line left unwritten would
	// still be zero and fail below.
	EXPECT_EQ(12, stretch200To240((uint8 *)buf.data(), 16, 8, 10, 0, 0, 0, true, k565));
	for (uint16 p : buf)
		ASSERT_EQ(0x5AD3, p);
}

// A rectangle lower in the screen, stretched the way the manager does: written at its
// corrected top, then spread downwards.
TEST(AspectRatio, PartialRectangleMatchesTheWholePicture) {
	const int width = 6, pitch = width * 2;
	std::vector<uint16> whole = picture(width, 200, 240);
	stretch200To240Nearest((uint8 *)whole.data(), pitch, width, 200, 0, 0, 0, k565);
	// Source row 17 lands on corrected row 20 and the last row, 39, on 47, so 28 lines are
	// expected.
	const int top = 17, height = 23, ctop = real2Aspect(top);
	std::vector<uint16> part(width * 240, 0);
	const std::vector<uint16> src = picture(width, 200, 240);
	memcpy(&part[ctop * width], &src[top * width], height * pitch);
	// Both tops are passed because the place within a group of five comes from the original row:
	// 17 is the third line of its group, so the first doubled line is 19, on rows 22 and 23.
	const int got = stretch200To240Nearest((uint8 *)part.data(), pitch, width - 2, height, 2, ctop, top, k565);
	EXPECT_EQ(real2Aspect(top + height - 1) + 1 - ctop, got);
	for (int t = ctop; t < ctop + got; ++t)
		for (int x = 2; x < width; ++x)
			ASSERT_EQ(whole[t * width + x], part[t * width + x]) << t;
}

TEST(AspectRatio, ThirtyTwoBitFilteringDuplicates) {
	std::vector<uint32> buf(6, 0);
	for (int i = 0; i < 5; ++i)
		buf[i] = 0x01010101u * (i + 1);
	EXPECT_EQ(
	    6, stretch200To240((uint8 *)buf.data(), 4, 1, 5, 0, 0, 0, true, Graphics::PixelFormat::createFormatARGB8888()));
	EXPECT_EQ(buf[4], buf[5]);
	// Blending would mix the third and fourth lines here, (5 * 3 + 3 * 4) / 8 = 3 in each byte; a
	// value of 4 shows a plain copy.
	EXPECT_EQ(0x04040404u, buf[3]);
}

TEST(AspectRatio, MakeRectStretchable) {
	struct Case {
		int x, y, w, h;
		bool filter;
		int ex, ey, ew, eh;
	};
	// With filtering, row 7 would land on corrected row 8, a blended line, so the top moves up to
	// 5 and the height grows by 2, keeping the bottom at 17. Row 4 lands on 5, a plain copy, and
	// stays. An odd x moves left by one and the width is rounded up to even: 3 to 7 becomes 2 to
	// 8. Without filtering nothing changes.
	const Case cases[] = {
	    {0, 7, 4, 10, true, 0, 5, 4, 12}, {3, 0, 4, 5, true, 2, 0, 6, 5}, {3, 7, 4, 10, false, 3, 7, 4, 10},
	    {2, 4, 3, 1, true, 2, 4, 4, 1},   {1, 5, 1, 1, true, 0, 5, 2, 1}, {0, 0, 2, 2, true, 0, 0, 2, 2},
	};
	for (const Case &c : cases) {
		int x = c.x, y = c.y, w = c.w, h = c.h;
		makeRectStretchable(x, y, w, h, c.filter);
		EXPECT_EQ(c.ex, x);
		EXPECT_EQ(c.ey, y);
		EXPECT_EQ(c.ew, w);
		EXPECT_EQ(c.eh, h) << c.x << "," << c.y;
	}
}

TEST(AspectRatio, EmptyRectangleWritesNothing) {
	// A nonzero fill, so that even a stray write of zeros would show.
	std::vector<uint16> buf(16, 0x1234);
	EXPECT_EQ(0, stretch200To240Nearest((uint8 *)buf.data(), 4, 2, 0, 0, 0, 0, k565));
	EXPECT_EQ(0, stretch200To240((uint8 *)buf.data(), 4, 2, 0, 0, 0, 0, true, k565));
	for (uint16 p : buf)
		ASSERT_EQ(0x1234, p);
}
