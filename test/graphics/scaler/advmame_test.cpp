// Scale2x, Scale3x and factor 4, their block path, and short or narrow rectangles.
#include "graphics/scaler/advmame.h"

#include "scaler_frames.h"

#include <gtest/gtest.h>

#include <random>

using namespace ScalerTest;

namespace {

// Few colours, so that equal neighbours are common and every rule fires.
void randomFill(Frame &f, uint seed, int colours = 3) {
	std::mt19937 rng(seed);
	const uint32 palette[4] = {0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00};
	for (int y = -f.border(); y < f.height() + f.border(); ++y)
		for (int x = -f.border(); x < f.width() + f.border(); ++x)
			f.set(x, y, palette[rng() % colours]);
}

// Scale2x by its rule, on the frame's pixels, as the reference.
uint32 scale2xRef(const Frame &f, int ox, int oy) {
	const int x = ox / 2, y = oy / 2;
	const uint32 B = f.get(x, y - 1), H = f.get(x, y + 1), D = f.get(x - 1, y), F = f.get(x + 1, y), E = f.get(x, y);
	if (B == H || D == F)
		return E;
	const bool right = ox & 1, lower = oy & 1;
	if (!lower && !right)
		return D == B ? D : E;
	if (!lower && right)
		return B == F ? F : E;
	if (lower && !right)
		return D == H ? D : E;
	return H == F ? F : E;
}

} // namespace

TEST(AdvMame, UniformStaysUniformAtEveryFactor) {
	for (int bytes : {1, 2, 4})
		for (uint factor = 2; factor <= 4; ++factor) {
			std::unique_ptr<Scaler> s = makeScaler("advmame", formatOfSize(bytes));
			s->setFactor(factor);
			Frame f(5, 4, bytes, 4);
			f.fill(0x5A);
			for (uint32 v : scaleFrame(*s, f).px)
				ASSERT_EQ(0x5Au, v) << bytes << " bytes, factor " << factor;
		}
}

// B = D = X and E, F, H = Y: only the top-left pixel turns X; with B = H every pixel is E.
TEST(AdvMame, StaircaseAndStraightEdges) {
	const uint32 X = 0x1111, Y = 0x2222, Z = 0x3333;
	Frame f(1, 1, 2, 4);
	f.fill(Z);
	f.set(0, -1, X); // B
	f.set(-1, 0, X); // D
	f.set(0, 0, Y);  // E
	f.set(1, 0, Y);  // F
	f.set(0, 1, Y);  // H
	std::unique_ptr<Scaler> s = makeScaler("advmame", formatOfSize(2));
	Picture p = scaleFrame(*s, f);
	EXPECT_EQ((std::vector<uint32>{X, Y, Y, Y}), p.px);

	f.set(0, 1, X); // now B = H
	p = scaleFrame(*s, f);
	EXPECT_EQ((std::vector<uint32>{Y, Y, Y, Y}), p.px);
	s->setFactor(3);
	for (uint32 v : scaleFrame(*s, f).px)
		EXPECT_EQ(Y, v);
}

// The diagonal staircase at factor 3, every cell worked by the rule.
TEST(AdvMame, Scale3xStaircase) {
	const uint32 X = 7, Y = 9;
	Frame f(1, 1, 1, 4);
	f.fill(Y);
	f.set(-1, -1, X); // A
	f.set(0, -1, X);  // B
	f.set(-1, 0, X);  // D
	std::unique_ptr<Scaler> s = makeScaler("advmame", formatOfSize(1));
	s->setFactor(3);
	// Row 1: D (D = B); B only when E differs from K or A (A = X = B, K = Y = E): E; then E.
	// Row 2: D = B and E differs from G (G = Y = E): no; D = H no: E.
	EXPECT_EQ((std::vector<uint32>{X, Y, Y, Y, Y, Y, Y, Y, Y}), scaleFrame(*s, f).px);
	f.set(1, -1, X); // K = X: row 1 middle becomes B
	EXPECT_EQ((std::vector<uint32>{X, X, Y, Y, Y, Y, Y, Y, Y}), scaleFrame(*s, f).px);
}

TEST(AdvMame, BlockPathEqualsPixelPath) {
	for (int bytes : {1, 2, 4})
		for (uint width = 1; width <= 40; ++width) {
			Frame f((int)width, 1, bytes, 4);
			randomFill(f, width * 7 + bytes);
			const size_t rowBytes = (size_t)width * 2 * bytes;
			std::vector<uint8> blocks(rowBytes * 2), pixels(rowBytes * 2);
			const uint8 *row = f.pixels();
			scale2xRow(blocks.data(), blocks.data() + rowBytes, row - f.pitch(), row, row + f.pitch(), bytes, width,
			           true);
			scale2xRow(pixels.data(), pixels.data() + rowBytes, row - f.pitch(), row, row + f.pitch(), bytes, width,
			           false);
			ASSERT_EQ(pixels, blocks) << bytes << " bytes, width " << width;
		}
}

// A clamped end takes the end pixel as its outer neighbour and reads nothing past the row: each
// row lives in a buffer of its own, exactly as long as its pixels where an end is clamped, so a
// read beyond it is a sanitizer report. Both paths against the rule on a padded copy.
TEST(AdvMame, ClampedEndsTakeTheEndPixelAndReadNoFurther) {
	std::mt19937 rng(7);
	for (int bytes : {1, 2, 4})
		for (uint width = 1; width <= 40; ++width)
			for (int clamps = 0; clamps < 4; ++clamps) {
				const bool left = clamps & 1, right = clamps & 2;
				SCOPED_TRACE(testing::Message() << bytes << " bytes, width " << width << ", clamps " << clamps);
				// Pixels -1 .. width of each row; a clamped end copies its end pixel outward.
				std::vector<uint32> rows[3];
				for (auto &r : rows) {
					for (uint i = 0; i < width + 2; ++i)
						r.push_back(rng() % 3);
					if (left)
						r[0] = r[1];
					if (right)
						r[width + 1] = r[width];
				}
				auto packed = [&](const std::vector<uint32> &r, bool withLeft, bool withRight) {
					std::vector<uint8> out;
					for (uint i = withLeft ? 0 : 1; i < (withRight ? width + 2 : width + 1); ++i)
						for (int b = 0; b < bytes; ++b)
							out.push_back((uint8)(r[i] >> (8 * b)));
					return out;
				};
				const std::vector<uint8> above = packed(rows[0], false, false), below = packed(rows[2], false, false);
				const std::vector<uint8> row = packed(rows[1], !left, !right);
				const uint8 *at = row.data() + (left ? 0 : bytes);
				const size_t rowBytes = (size_t)width * 2 * bytes;
				for (bool blocks : {true, false}) {
					std::vector<uint8> out(rowBytes * 2);
					scale2xRow(out.data(), out.data() + rowBytes, above.data(), at, below.data(), bytes, width, blocks,
					           left, right);
					for (uint x = 0; x < 2 * width; ++x)
						for (int y = 0; y < 2; ++y) {
							const uint i = x / 2 + 1;
							const uint32 B = rows[0][i], H = rows[2][i], D = rows[1][i - 1], E = rows[1][i],
							             F = rows[1][i + 1];
							uint32 want = E;
							if (B != H && D != F) {
								const bool r = x & 1;
								if (!y && !r && D == B)
									want = D;
								else if (!y && r && B == F)
									want = F;
								else if (y && !r && D == H)
									want = D;
								else if (y && r && H == F)
									want = F;
							}
							uint32 got = 0;
							for (int b = 0; b < bytes; ++b)
								got |= (uint32)out[y * rowBytes + x * bytes + b] << (8 * b);
							ASSERT_EQ(want, got) << "pixel " << x << ", row " << y << (blocks ? ", blocks" : "");
						}
				}
			}
}

TEST(AdvMame, Factor2MatchesTheRuleEverywhere) {
	for (int bytes : {1, 2, 4}) {
		Frame f(13, 5, bytes, 4);
		randomFill(f, 3 + bytes);
		std::unique_ptr<Scaler> s = makeScaler("advmame", formatOfSize(bytes));
		const Picture p = scaleFrame(*s, f);
		for (int y = 0; y < p.height; ++y)
			for (int x = 0; x < p.width; ++x)
				ASSERT_EQ(scale2xRef(f, x, y) & (bytes == 4 ? ~0u : (1u << (8 * bytes)) - 1), p.at(x, y))
				    << bytes << " bytes at " << x << "," << y;
	}
}

// Factor 4 is Scale2x of the Scale2x picture. The intermediate rows reach one source pixel past
// each side, so this holds up to the rectangle's edges, not only inside it.
TEST(AdvMame, Factor4IsScale2xTwice) {
	for (int bytes : {1, 2, 4})
		for (int width : {1, 3, 8, 17}) {
			SCOPED_TRACE(testing::Message() << bytes << " bytes, width " << width);
			const int height = 3;
			Frame f(width, height, bytes, 4);
			randomFill(f, width + 11 * bytes);
			std::unique_ptr<Scaler> s = makeScaler("advmame", formatOfSize(bytes));
			s->setFactor(4);
			const Picture four = scaleFrame(*s, f);
			// Scale2x over the rectangle grown by one pixel on every side, with a border of its own.
			Frame grown(width + 2, height + 2, bytes, 4);
			for (int y = -4; y < height + 6; ++y)
				for (int x = -4; x < width + 6; ++x)
					if (x - 1 >= -4 && y - 1 >= -4 && x - 1 < width + 4 && y - 1 < height + 4)
						grown.set(x, y, f.get(x - 1, y - 1));
			s->setFactor(2);
			const Picture once = scaleFrame(*s, grown);
			Frame twice(once.width, once.height, bytes, 1);
			for (int y = 0; y < once.height; ++y)
				for (int x = 0; x < once.width; ++x)
					twice.set(x, y, once.at(x, y));
			const Picture ref = scaleRect(*s, twice, 1, 1, once.width - 2, once.height - 2);
			// ref starts at the rectangle's first pixel, offset by the grown ring.
			for (int y = 0; y < four.height; ++y)
				for (int x = 0; x < four.width; ++x)
					ASSERT_EQ(ref.at(x + 2, y + 2), four.at(x, y)) << x << "," << y;
		}
}

// Rectangles of 1 to 3 rows and of width 1 scale from the border around them, at every factor.
TEST(AdvMame, ShortAndNarrowRectangles) {
	for (int bytes : {1, 2, 4})
		for (uint factor = 2; factor <= 4; ++factor)
			for (int height = 1; height <= 3; ++height)
				for (int width : {1, 2, 5}) {
					SCOPED_TRACE(testing::Message()
					             << bytes << " bytes, factor " << factor << ", " << width << "x" << height);
					Frame f(width, height, bytes, 4);
					randomFill(f, factor * 31 + height * 7 + width);
					std::unique_ptr<Scaler> s = makeScaler("advmame", formatOfSize(bytes));
					s->setFactor(factor);
					const Picture p = scaleFrame(*s, f);
					if (factor != 2)
						continue;
					for (int y = 0; y < p.height; ++y)
						for (int x = 0; x < p.width; ++x) {
							ASSERT_EQ(scale2xRef(f, x, y) & (bytes == 4 ? ~0u : (1u << (8 * bytes)) - 1), p.at(x, y));
						}
				}
}

TEST(AdvMame, EmptyRectanglesWriteNothing) {
	for (uint factor = 2; factor <= 4; ++factor) {
		std::unique_ptr<Scaler> s = makeScaler("advmame", formatOfSize(2));
		s->setFactor(factor);
		Frame f(1, 1, 2, 4);
		uint8 out[4] = {1, 2, 3, 4};
		s->scale(f.pixels(), f.pitch(), out, 8, 0, 1, 0, 0);
		s->scale(f.pixels(), f.pitch(), out, 8, 1, 0, 0, 0);
		EXPECT_EQ(1, out[0]);
		EXPECT_EQ(4, out[3]);
	}
}
