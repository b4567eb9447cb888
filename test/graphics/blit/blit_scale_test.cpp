/*
 * Scales, mirrors and turns small made-up images with the Graphics blits and compares the results
 * with source positions worked out by hand. numbered builds a source whose pixels differ, scale
 * and bilinear pass it with a separate target to the nearest and filtered scalers, and the tests
 * read both back through Image. The turning blits are called directly because they take a
 * transform and a second hotspot. One test switches the vector forms off, a setting that outlives
 * the call, and so allows them again at its end. The last test checks transform arithmetic without
 * drawing.
 */
#include "graphics/blit.h"

#include "graphics/blit/cpu_features.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Graphics::PixelFormat;

namespace {

const PixelFormat kCLUT8 = PixelFormat::createFormatCLUT8();
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kRGB555 = PixelFormat::createFormatRGB555();
const PixelFormat kRGB888 = PixelFormat::createFormatRGB888();
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kXRGB8888 = PixelFormat::createFormatXRGB8888();
const PixelFormat kRGBA8888 = PixelFormat::createFormatRGBA8888();
const PixelFormat kARGB4444(2, 4, 4, 4, 4, 8, 4, 0, 12);

// A packed image of w x h pixels of one format.
struct Image {
	PixelFormat format;
	uint w, h;
	std::vector<byte> bytes;

	// Rows are packed without padding, so a 3 x 2 image at two bytes per pixel takes 12 bytes. The
	// fill is per byte: 0xEE reads back as 0xEEEE from a two-byte pixel.
	Image(const PixelFormat &f, uint width, uint height, byte fill = 0)
	    : format(f), w(width), h(height), bytes(width * height * f.bytesPerPixel, fill) {}
	uint pitch() const { return w * format.bytesPerPixel; }
	byte *at(uint x, uint y) { return &bytes[y * pitch() + x * format.bytesPerPixel]; }
	uint32 get(uint x, uint y) {
		// Must start at zero: memcpy sets just bytesPerPixel bytes of v, and leftovers in the rest
		// would spoil comparisons.
		uint32 v = 0;
		memcpy(&v, at(x, y), format.bytesPerPixel);
		return v;
	}
	void set(uint x, uint y, uint32 v) { memcpy(at(x, y), &v, format.bytesPerPixel); }
};

// Distinct values per pixel, fitting the pixel size.
Image numbered(const PixelFormat &f, uint w, uint h) {
	Image img(f, w, h);
	// The + 1 keeps 0 out, and 16 per row keeps the numbers apart while w is at most 16. Larger
	// pixels repeat the number in two bytes: x = 2, y = 1 gives 19, stored as 0x13 or 0x1313.
	for (uint y = 0; y < h; ++y)
		for (uint x = 0; x < w; ++x)
			img.set(x, y, (y * 16 + x + 1) * (f.bytesPerPixel > 1 ? 0x0101 : 1));
	return img;
}

bool scale(Image &dst, Image &src, byte flip = 0) {
	// The source's format stands for both images, so dst must be created with the same one.
	return Graphics::scaleBlit(dst.bytes.data(), src.bytes.data(), dst.pitch(), src.pitch(), dst.w, dst.h, src.w, src.h,
	                           src.format, flip);
}

bool bilinear(Image &dst, Image &src, byte flip = 0) {
	return Graphics::scaleBlitBilinear(dst.bytes.data(), src.bytes.data(), dst.pitch(), src.pitch(), dst.w, dst.h,
	                                   src.w, src.h, src.format, flip);
}

} // namespace

TEST(ScaleBlit, NearestPicksSourceColumnsByTheTruncatedStep) {
	// Eight columns onto three step by 8/3: 0, 2.67 and 5.33 truncate to 0, 2, 5. Mirroring
	// reverses that list to 5, 2, 0; it does not count from the right edge, which would give 7, 5,
	// 2.
	const struct {
		uint srcW, dstW;
		byte flip;
		std::vector<uint> columns; // source column of each destination column
	} cases[] = {
	    {4, 8, 0, {0, 0, 1, 1, 2, 2, 3, 3}},
	    {8, 3, 0, {0, 2, 5}},
	    {8, 3, Graphics::kFlipHorizontal, {5, 2, 0}},
	    {5, 5, Graphics::kFlipHorizontal, {4, 3, 2, 1, 0}},
	};
	for (bool vector : {true, false}) {
		Graphics::Internal::allowVectorBlits(vector);
		for (const PixelFormat &f : {kCLUT8, kRGB565, kRGB888, kARGB8888}) {
			for (const auto &c : cases) {
				Image src = numbered(f, c.srcW, 2);
				// No source number reaches 0xEE, so a pixel the blit leaves out fails the
				// comparison.
				Image dst(f, c.dstW, 2, 0xEE);
				ASSERT_TRUE(scale(dst, src, c.flip));
				for (uint y = 0; y < 2; ++y)
					for (uint x = 0; x < c.dstW; ++x)
						ASSERT_EQ(dst.get(x, y), src.get(c.columns[x], y))
						    << vector << " " << (int)f.bytesPerPixel << " " << x;
			}
		}
	}
	// The setting would otherwise carry over into tests that run later in the same process.
	Graphics::Internal::allowVectorBlits(true);
}

TEST(ScaleBlit, NearestPicksSourceRowsByTheTruncatedStep) {
	// 3 x 2 to 5 x 5: columns 0 0 1 1 2; rows in the order written 0 0 0 1 1, from the
	// bottom up when mirrored.
	const uint columns[] = {0, 0, 1, 1, 2};
	// Rows step by 2/5: 0, 0.4, 0.8, 1.2, 1.6 truncate to 0 0 0 1 1. Columns step by 3/5: 0, 0.6,
	// 1.2, 1.8, 2.4 give 0 0 1 1 2.
	const uint rows[] = {0, 0, 0, 1, 1};
	Image src = numbered(kRGB565, 3, 2);
	// The cast makes both elements int; a braced list of mixed types could not be deduced for the
	// loop.
	for (byte flip : {0, (int)Graphics::kFlipVertical}) {
		Image dst(kRGB565, 5, 5, 0xEE);
		ASSERT_TRUE(scale(dst, src, flip));
		// Here i is the writing order, not the target row: when mirrored, i = 0 lands on row 4 and
		// still shows source row 0.
		for (uint i = 0; i < 5; ++i)
			for (uint x = 0; x < 5; ++x)
				EXPECT_EQ(dst.get(x, flip ? 4 - i : i), src.get(columns[x], rows[i]))
				    << (int)flip << " " << x << "," << i;
	}
}

TEST(ScaleBlit, RowsAreCopiedWholeAndMirroredVertically) {
	Image src = numbered(kRGB565, 3, 4);
	Image same(kRGB565, 3, 4);
	ASSERT_TRUE(scale(same, src));
	EXPECT_EQ(same.bytes, src.bytes);

	Image flipped(kRGB565, 3, 4);
	ASSERT_TRUE(scale(flipped, src, Graphics::kFlipVertical));
	// Six bytes are one whole row, three pixels of two bytes.
	for (uint y = 0; y < 4; ++y)
		EXPECT_EQ(memcmp(flipped.at(0, y), src.at(0, 3 - y), 6), 0) << y;

	// Doubling the height steps by half a source row, so rows 0 and 1 both show source row 0, and
	// rows 6 and 7 show row 3.
	Image taller(kRGB565, 3, 8);
	ASSERT_TRUE(scale(taller, src));
	for (uint y = 0; y < 8; ++y)
		EXPECT_EQ(memcmp(taller.at(0, y), src.at(0, y / 2), 6), 0) << y;

	// Any pixel size is accepted when only rows are copied.
	const PixelFormat odd(6, 8, 8, 8, 0, 0, 0, 0, 0);
	std::vector<byte> s(12, 1), d(12, 0);
	EXPECT_TRUE(Graphics::scaleBlit(d.data(), s.data(), 6, 6, 1, 2, 1, 2, odd, Graphics::kFlipVertical));
	EXPECT_EQ(d, s);
	// Going from one column to two means picking single pixels, which is refused for a six-byte
	// pixel.
	EXPECT_FALSE(Graphics::scaleBlit(d.data(), s.data(), 6, 6, 2, 1, 1, 2, odd));
}

TEST(ScaleBlit, EmptyAreasDrawNothing) {
	Image src = numbered(kARGB8888, 4, 4);
	Image dst(kARGB8888, 4, 4, 0xEE);
	const Image before = dst;
	// A side of 0 in the target or the source counts as success, not refusal: the return value is
	// true and the target keeps its fill.
	EXPECT_TRUE(Graphics::scaleBlit(dst.bytes.data(), src.bytes.data(), 16, 16, 0, 4, 4, 4, kARGB8888));
	EXPECT_TRUE(Graphics::scaleBlit(dst.bytes.data(), src.bytes.data(), 16, 16, 4, 0, 4, 4, kARGB8888));
	EXPECT_TRUE(Graphics::scaleBlit(dst.bytes.data(), src.bytes.data(), 16, 16, 4, 4, 0, 4, kARGB8888));
	EXPECT_TRUE(Graphics::scaleBlitBilinear(dst.bytes.data(), src.bytes.data(), 16, 16, 0, 4, 4, 4, kARGB8888));
	EXPECT_TRUE(Graphics::scaleBlitBilinear(dst.bytes.data(), src.bytes.data(), 16, 16, 4, 4, 4, 0, kARGB8888));
	EXPECT_EQ(dst.bytes, before.bytes);
}

TEST(ScaleBlitDeathTest, SourcesWiderThan16BitsAreRefused) {
	byte buf[4] = {};
	// 65536 is the first refused size. 65535 shifted to 16.16 is 0xFFFF0000 and still fits 32
	// bits, which 65536 would not.
	EXPECT_DEATH(Graphics::scaleBlit(buf, buf, 4, 4, 1, 1, 65536, 1, kCLUT8), "srcW <= 65535");
	EXPECT_DEATH(Graphics::scaleBlit(buf, buf, 4, 4, 1, 1, 1, 70000, kCLUT8), "srcH <= 65535");
}

TEST(ScaleBlitBilinear, InterpolatesBetweenTheFirstAndLastSourcePixels) {
	// Two pixels onto five step by (2 - 1) / (5 - 1), so the weights are 0, 1/4, 1/2, 3/4 and 1. A
	// channel rising to 255 gives 63.75, 127.5 and 191.25, truncated to 0x3F, 0x7F and 0xBF; a
	// 4-bit 15 gives 3, 7 and 11. The unused byte of XRGB comes out as 0 even though the low pixel
	// has 0xFF there.
	const struct {
		PixelFormat format;
		uint32 low, high;
		std::vector<uint32> expected;
	} cases[] = {
	    {kARGB8888, 0x00000000, 0xFFFFFFFF, {0x00000000, 0x3F3F3F3F, 0x7F7F7F7F, 0xBFBFBFBF, 0xFFFFFFFF}},
	    {kXRGB8888, 0xFF000000, 0x00FFFFFF, {0x00000000, 0x003F3F3F, 0x007F7F7F, 0x00BFBFBF, 0x00FFFFFF}},
	    // Falling values round down too: 255 towards 0 gives 191, 127, 63.
	    {kRGBA8888, 0x000000FF, 0xFFFFFF00, {0x000000FF, 0x3F3F3FBF, 0x7F7F7F7F, 0xBFBFBF3F, 0xFFFFFF00}},
	    {kRGB888, 0x000000, 0xFFFFFF, {0x000000, 0x3F3F3F, 0x7F7F7F, 0xBFBFBF, 0xFFFFFF}},
	    // 5-6-5 widens by plain shifts: 248 and 0 give 62, 124, 186 (31, 15, 7 as 5 bits).
	    {kRGB565, 0x0000, 0xF800, {0x0000, 0x3800, 0x7800, 0xB800, 0xF800}},
	    {kRGB555, 0x0000, 0x001F, {0x0000, 0x0007, 0x000F, 0x0017, 0x001F}},
	    {kARGB4444, 0x0000, 0xFFFF, {0x0000, 0x3333, 0x7777, 0xBBBB, 0xFFFF}},
	};
	for (const auto &c : cases) {
		Image src(c.format, 2, 1);
		src.set(0, 0, c.low);
		src.set(1, 0, c.high);
		Image dst(c.format, 5, 1, 0xEE);
		ASSERT_TRUE(bilinear(dst, src));
		for (uint x = 0; x < 5; ++x)
			EXPECT_EQ(dst.get(x, 0), c.expected[x]) << c.format.toString().c_str() << " " << x;

		// Mirroring must give the same five values in reverse, rounding included.
		Image mirrored(c.format, 5, 1, 0xEE);
		ASSERT_TRUE(bilinear(mirrored, src, Graphics::kFlipHorizontal));
		for (uint x = 0; x < 5; ++x)
			EXPECT_EQ(mirrored.get(x, 0), c.expected[4 - x]) << c.format.toString().c_str() << " mirrored " << x;
	}
}

TEST(ScaleBlitBilinear, MapsTheCornersOntoTheSourceCorners) {
	// Sizes whose 16.16 step is exact; other steps truncate and stop just short of the end.
	Image src = numbered(kARGB8888, 7, 5);
	// The steps are 6 / (dw - 1) and 4 / (dh - 1): widths 3, 7 and 13 give 3, 1 and 0.5, heights 2
	// and 9 give 4 and 0.5. A side of 1 has no such step and is tested as an edge case.
	for (uint dw : {1u, 3u, 7u, 13u}) {
		for (uint dh : {1u, 2u, 9u}) {
			Image dst(kARGB8888, dw, dh, 0xEE);
			ASSERT_TRUE(bilinear(dst, src));
			EXPECT_EQ(dst.get(0, 0), src.get(0, 0));
			// A target one pixel wide or high shows the first source column or row, so its last
			// pixel is not the far corner.
			if (dw > 1 && dh > 1) {
				EXPECT_EQ(dst.get(dw - 1, dh - 1), src.get(6, 4)) << dw << "x" << dh;
			}
			Image flipped(kARGB8888, dw, dh, 0xEE);
			ASSERT_TRUE(bilinear(flipped, src, Graphics::kFlipVertical | Graphics::kFlipHorizontal));
			// This holds for a side of 1 as well: a 1 x 1 target shows source pixel 0,0 when plain
			// but 6,4 when mirrored both ways.
			EXPECT_EQ(flipped.get(0, 0), src.get(6, 4));
		}
	}
}

TEST(ScaleBlitBilinear, RefusesPalettePixels) {
	Image src = numbered(kCLUT8, 2, 2);
	Image dst(kCLUT8, 4, 4, 0xEE);
	// Palette indices cannot be averaged into a meaningful index, so the filtered form returns
	// false before writing.
	EXPECT_FALSE(bilinear(dst, src));
	for (byte b : dst.bytes)
		EXPECT_EQ(b, 0xEE);
}

TEST(RotoscaleBlit, HalfTurnMirrorsAboutBothHotspots) {
	Image src = numbered(kRGB888, 5, 4);
	const Graphics::TransformStruct t(100, 100, 180, 1, 1);
	const Common::Point newHotspot(2, 1);
	for (int form = 0; form < 2; ++form) {
		Image dst(kRGB888, 6, 5, 0xEE);
		const bool ok =
		    form == 0 ? Graphics::rotoscaleBlit(dst.bytes.data(), src.bytes.data(), dst.pitch(), src.pitch(), dst.w,
		                                        dst.h, src.w, src.h, kRGB888, t, newHotspot)
		              : Graphics::rotoscaleBlitBilinear(dst.bytes.data(), src.bytes.data(), dst.pitch(), src.pitch(),
		                                                dst.w, dst.h, src.w, src.h, kRGB888, t, newHotspot);
		ASSERT_TRUE(ok);
		for (int i = 0; i < 5; ++i) {
			for (int j = 0; j < 6; ++j) {
				// Source hotspot plus target hotspot minus the target position, so target 2,1
				// shows source 1,1. Target columns 0 to 3 take source columns 3 down to 0 and rows
				// 0 to 2 take rows 2 down to 0; the others keep the fill.
				const int sx = 1 + 2 - j, sy = 1 + 1 - i;
				// The filtered form leaves pixels whose source lies on the last column or row.
				const int limitX = form == 0 ? 5 : 4, limitY = form == 0 ? 4 : 3;
				const bool inside = sx >= 0 && sx < limitX && sy >= 0 && sy < limitY;
				EXPECT_EQ(dst.get(j, i), inside ? src.get(sx, sy) : 0xEEEEEEu & 0xFFFFFF)
				    << form << " " << j << "," << i;
			}
		}
	}
}

TEST(RotoscaleBlit, ZeroZoomDrawsNothingAndOddSizesAreRefused) {
	Image src = numbered(kARGB8888, 4, 4);
	Image dst(kARGB8888, 4, 4, 0xEE);
	// A horizontal zoom of 0 leaves nothing to draw, which is success. The angle is not the
	// default one, because the turning blits assert on that.
	const Graphics::TransformStruct flat(0, 100, 45, 0, 0);
	EXPECT_TRUE(Graphics::rotoscaleBlit(dst.bytes.data(), src.bytes.data(), 16, 16, 4, 4, 4, 4, kARGB8888, flat,
	                                    Common::Point(0, 0)));
	EXPECT_TRUE(Graphics::rotoscaleBlitBilinear(dst.bytes.data(), src.bytes.data(), 16, 16, 4, 4, 4, 4, kARGB8888, flat,
	                                            Common::Point(0, 0)));
	// Checked before the refusals below, so it speaks for the two zero-zoom calls.
	for (byte b : dst.bytes)
		EXPECT_EQ(b, 0xEE);
	const Graphics::TransformStruct turn(100, 100, 45, 0, 0);
	EXPECT_FALSE(Graphics::rotoscaleBlitBilinear(dst.bytes.data(), src.bytes.data(), 16, 16, 4, 4, 4, 4, kCLUT8, turn,
	                                             Common::Point(0, 0)));
	const PixelFormat odd(5, 8, 8, 8, 0, 0, 0, 0, 0);
	EXPECT_FALSE(Graphics::rotoscaleBlit(dst.bytes.data(), src.bytes.data(), 16, 16, 1, 1, 1, 1, odd, turn,
	                                     Common::Point(0, 0)));
}

TEST(RotoscaleBlitDeathTest, AnUnturnedTransformIsRefused) {
	byte buf[4] = {};
	const Graphics::TransformStruct none;
	// A default-made transform has the default angle, which this blit asserts against before
	// drawing.
	EXPECT_DEATH(Graphics::rotoscaleBlit(buf, buf, 1, 1, 1, 1, 1, 1, kCLUT8, none, Common::Point(0, 0)),
	             "transform._angle != kDefaultAngle");
}

TEST(Transform, BoundingRectangleAndPivotOfAZoomedRectangle) {
	Common::Point hotspot;
	// Edges are scaled about the hotspot 100,50: left is 100 + (0 - 100) * 2 = -100 and top is 50
	// + (0 - 50) / 2 = 25. The hotspot handed back is relative to the new corner: 100 + 100 = 200
	// across and 50 - 25 = 25 down.
	const Graphics::TransformStruct t(200, 50, 0, 100, 50);
	const Common::Rect r = Graphics::newRectFromTransform(Common::Rect(0, 0, 200, 100), t, &hotspot);
	EXPECT_EQ(r.left, -100);
	EXPECT_EQ(r.top, 25);
	EXPECT_EQ(r.right, 300);
	EXPECT_EQ(r.bottom, 75);
	EXPECT_EQ(hotspot.x, 200);
	EXPECT_EQ(hotspot.y, 25);
	// The hotspot result is optional, so null must be accepted.
	Graphics::newRectFromTransform(Common::Rect(0, 0, 4, 4), t, nullptr);

	// A quarter turn takes the x axis onto the y axis. The tolerance is needed because the cosine
	// of 90 degrees is not exactly 0 in floating point.
	const Graphics::FloatPoint p = Graphics::transformPoint(Graphics::FloatPoint(10, 0), 90, Common::Point(100, 100));
	EXPECT_NEAR(p.x, 0, 1e-4);
	EXPECT_NEAR(p.y, 10, 1e-4);
	// Zoom is in percent and the last two arguments negate x and y: 10 * 0.5 gives -5 and 4 * 2
	// gives -8.
	const Graphics::FloatPoint m =
	    Graphics::transformPoint(Graphics::FloatPoint(10, 4), 0, Common::Point(50, 200), true, true);
	EXPECT_FLOAT_EQ(m.x, -5);
	EXPECT_FLOAT_EQ(m.y, -8);
}
