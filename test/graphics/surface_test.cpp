/*
 * Exercises pixel surfaces from allocation and pixel access through sub-areas, copies, drawing,
 * moves and flips to rectangle clipping. Small 8-bit surfaces are filled with digits and read back
 * as text rows, so an expected result can be compared with a plain string. Surfaces that own their
 * pixels are freed by a scope wrapper or by an explicit free, while sub-areas and wrapped foreign
 * memory are plain records that are left alone. Refused arguments are tested in death tests, where
 * the statement runs in a child process and its message is matched as a regular expression.
 */
#include "graphics/surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using Graphics::PixelFormat;
using Graphics::Surface;

namespace {

const PixelFormat kCLUT8 = PixelFormat::createFormatCLUT8();
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();
const PixelFormat kRGB888 = PixelFormat::createFormatRGB888();

// An owned surface released at the end of the scope.
struct OwnedSurface : Surface {
	OwnedSurface(int16 width, int16 height, const PixelFormat &f) { create(width, height, f); }
	~OwnedSurface() { free(); }
};

// Row y of a 1-byte surface as text, one digit per pixel.
std::string row(const Surface &s, int y) {
	// Pixels must hold 0 to 9, because the value is added to '0'; a 10 would come out as ':'.
	std::string out;
	for (int x = 0; x < s.w; ++x)
		out += (char)('0' + s.getPixel(x, y));
	return out;
}

// Numbers the pixels in reading order, modulo 10. On a surface 6 wide, row 1 starts at 6 and row 2
// at 12 % 10 = 2, so neighbouring pixels differ and a shift by one shows up in the text.
void fillCounting(Surface &s) {
	for (int y = 0; y < s.h; ++y)
		for (int x = 0; x < s.w; ++x)
			s.setPixel(x, y, (uint32)((x + y * s.w) % 10));
}

} // namespace

TEST(Surface, CreateAllocatesZeroedPixelsAndFreeEmptiesTheRecord) {
	Surface s;
	s.create(3, 2, kRGB888);
	ASSERT_NE(s.pixels, nullptr);
	// Rows are packed: 3 pixels of 3 bytes give 9, and the two rows are the 18 bytes checked next.
	EXPECT_EQ(s.pitch, 9);
	for (int i = 0; i < 18; ++i)
		EXPECT_EQ(((const byte *)s.pixels)[i], 0);
	s.create(5, 4, kARGB8888); // re-creating releases the old pixels
	EXPECT_EQ(s.pitch, 20);
	s.free();
	EXPECT_EQ(s.w, 0);
	EXPECT_EQ(s.h, 0);
	EXPECT_EQ(s.pitch, 0);
	EXPECT_EQ(s.pixels, nullptr);
	// The format is reset along with the size, so a freed surface equals one that has no pixel
	// layout.
	EXPECT_EQ(s.format, PixelFormat());

	// An empty width allocates nothing but the requested height is kept, so null pixels do not
	// imply that h is 0.
	s.create(0, 10, kRGB565);
	EXPECT_EQ(s.w, 0);
	EXPECT_EQ(s.h, 10);
	EXPECT_EQ(s.pitch, 0);
	EXPECT_EQ(s.pixels, nullptr);
	// Freeing must work without pixels, and again on a record that is already empty.
	s.free();
	s.free();
}

TEST(SurfaceDeathTest, CreateRefusesNegativeSizes) {
	Surface s;
	// The call dies in a child process, so this process's surface is unchanged and can be used
	// again for the next check.
	EXPECT_DEATH(s.create(-1, 4, kCLUT8), "width >= 0 && height >= 0");
	EXPECT_DEATH(s.create(4, -1, kCLUT8), "width >= 0 && height >= 0");
}

TEST(Surface, PixelsOfEverySizeAreNativeWordsOrLittleEndianTriples) {
	OwnedSurface s(2, 2, kRGB888);
	// The top byte 0xAA does not fit in three bytes and is dropped; the rest is stored lowest byte
	// first.
	s.setPixel(1, 1, 0xAA123456);
	const byte *p = (const byte *)s.getBasePtr(1, 1);
	// One row of 6 bytes plus one pixel of 3 bytes gives offset 9.
	EXPECT_EQ(p, (const byte *)s.pixels + 9);
	EXPECT_EQ(p[0], 0x56);
	EXPECT_EQ(p[1], 0x34);
	EXPECT_EQ(p[2], 0x12);
	EXPECT_EQ(s.getPixel(1, 1), 0x123456u);

	OwnedSurface w(2, 1, kRGB565);
	// Bit 16 is cut off, and the pixel to the left must stay zero.
	w.setPixel(1, 0, 0x1ABCD);
	EXPECT_EQ(w.getPixel(1, 0), 0xABCDu);
	EXPECT_EQ(w.getPixel(0, 0), 0u);
}

TEST(SurfaceDeathTest, SetPixelChecksItsCoordinatesAndPixelSize) {
	OwnedSurface s(4, 4, kCLUT8);
	EXPECT_DEATH(s.setPixel(4, 0, 1), "x >= 0 && x < w && y >= 0 && y < h");
	EXPECT_DEATH(s.setPixel(0, -1, 1), "x >= 0 && x < w && y >= 0 && y < h");
	Surface none;
	// A surface that was not created has no usable pixel size, and it is this check that reports,
	// not the one on coordinates.
	EXPECT_DEATH(none.getPixel(0, 0), "format.bytesPerPixel > 0 && format.bytesPerPixel <= 4");
}

TEST(Surface, SubAreaIsClippedToTheSurface) {
	OwnedSurface s(20, 20, kRGB565);
	// The expected size comes first, then the point of the parent where the view starts. Both
	// edges are clamped: for 25..40 on a width of 20 both become 20, giving width 0 at x 20 while
	// the height of 6 remains.
	const struct {
		Common::Rect area;
		int16 w, h;
		int x, y;
	} cases[] = {
	    {Common::Rect(-5, -5, 10, 10), 10, 10, 0, 0}, {Common::Rect(15, 15, 30, 30), 5, 5, 15, 15},
	    {Common::Rect(25, 2, 40, 8), 0, 6, 20, 2}, // wholly to the right
	    {Common::Rect(2, 30, 8, 40), 6, 0, 2, 20}, // wholly below
	    {Common::Rect(3, 4, 3, 4), 0, 0, 3, 4},
	};
	for (const auto &c : cases) {
		const Surface sub = s.getSubArea(c.area);
		EXPECT_EQ(sub.w, c.w);
		EXPECT_EQ(sub.h, c.h);
		EXPECT_EQ(sub.pitch, s.pitch);
		EXPECT_EQ(sub.format, s.format);
		// For an empty view this address may lie just past the pixels, as with y 20, so it is
		// compared but not read.
		EXPECT_EQ(sub.pixels, s.getBasePtr(c.x, c.y));
	}
}

TEST(SurfaceDeathTest, SubAreaAndFillRejectInvalidRectangles) {
	OwnedSurface s(8, 8, kCLUT8);
	Common::Rect inverted;
	// Left 5 beyond right 2 makes the rectangle invalid. That is refused, unlike one that is
	// merely empty or outside.
	inverted.left = 5;
	inverted.right = 2;
	inverted.bottom = 4;
	EXPECT_DEATH(s.getSubArea(inverted), "isValidRect\\(\\)");
	EXPECT_DEATH(s.fillRect(inverted, 1), "isValidRect\\(\\)");
}

TEST(Surface, CopyFromMakesAnOwnedCopyAndConvertFromConverts) {
	OwnedSurface src(3, 2, kRGB565);
	src.setPixel(0, 0, 0xF800);
	src.setPixel(2, 1, 0x0841);
	// A view with a wide pitch: the copy is packed.
	Surface view = src.getSubArea(Common::Rect(1, 0, 3, 2));
	Surface copy;
	copy.copyFrom(view);
	// The view is 2 pixels wide, so its packed copy needs 2 * 2 = 4 bytes per row, while the view
	// itself keeps the parent's 6.
	EXPECT_EQ(copy.pitch, 4);
	EXPECT_NE(copy.pixels, src.pixels);
	EXPECT_EQ(copy.getPixel(1, 1), 0x0841u);
	copy.free();

	Surface wide;
	wide.convertFrom(src, kARGB8888);
	EXPECT_EQ(wide.getPixel(0, 0), 0xFFFF0000u);
	// 0x0841 holds red 1, green 2 and blue 1. Widened to 8 bits these become 8, 8 and 8, and the
	// missing alpha becomes opaque.
	EXPECT_EQ(wide.getPixel(2, 1), 0xFF080808u);
	wide.free();

	OwnedSurface indices(2, 2, kCLUT8);
	indices.setPixel(0, 0, 7);
	Surface refused;
	refused.convertFrom(indices, kRGB565); // no palette: the pixels stay zero
	// The target is still created in the new format; without pixels this read would fail its
	// checks.
	EXPECT_EQ(refused.getPixel(0, 0), 0u);
	refused.free();
}

TEST(Surface, CopyRectToSurfaceWritesOnlyTheRectangle) {
	OwnedSurface s(6, 4, kCLUT8);
	// Rows are 4 bytes apart but 3 are copied, so the 9s are padding that must not reach the
	// surface.
	const byte buffer[] = {1, 2, 3, 9, 4, 5, 6, 9};
	s.copyRectToSurface(buffer, 4, 2, 1, 3, 2);
	EXPECT_EQ(row(s, 0), "000000");
	EXPECT_EQ(row(s, 1), "001230");
	EXPECT_EQ(row(s, 2), "004560");

	OwnedSurface src(3, 2, kCLUT8);
	fillCounting(src); // 012 / 345
	// Source pixels equal to the key 4 are skipped: in 345 the middle one leaves the old 0 in
	// place, giving 305.
	s.copyRectToSurfaceWithKey(src, 0, 2, Common::Rect(0, 0, 3, 2), 4);
	EXPECT_EQ(row(s, 2), "012560");
	EXPECT_EQ(row(s, 3), "305000");
}

TEST(SurfaceDeathTest, CopyRectToSurfaceRefusesRectanglesOutsideTheSurface) {
	OwnedSurface s(6, 4, kCLUT8);
	byte buffer[64] = {};
	EXPECT_DEATH(s.copyRectToSurface(nullptr, 4, 0, 0, 1, 1), "buffer");
	// The position is checked before the size, so x 6 is reported as a bad destX although 6 + 1
	// also exceeds the width.
	EXPECT_DEATH(s.copyRectToSurface(buffer, 4, 6, 0, 1, 1), "destX >= 0 && destX < w");
	EXPECT_DEATH(s.copyRectToSurface(buffer, 4, 0, -1, 1, 1), "destY >= 0 && destY < h");
	EXPECT_DEATH(s.copyRectToSurface(buffer, 4, 0, 3, 1, 2), "height > 0 && destY \\+ height <= h");
	EXPECT_DEATH(s.copyRectToSurface(buffer, 4, 0, 0, 1, 0), "height > 0 && destY \\+ height <= h");
	EXPECT_DEATH(s.copyRectToSurface(buffer, 4, 5, 0, 2, 1), "width > 0 && destX \\+ width <= w");
	// Sums that would wrap in 32 bits are still refused.
	EXPECT_DEATH(s.copyRectToSurface(buffer, 4, 1, 0, 0x7FFFFFFF, 1), "width > 0 && destX \\+ width <= w");
	EXPECT_DEATH(s.copyRectToSurfaceWithKey(buffer, 4, 0, 3, 1, 2, 0), "height > 0 && destY \\+ height <= h");
	OwnedSurface other(2, 2, kRGB565);
	// Rows are copied without conversion, so both formats have to match.
	EXPECT_DEATH(s.copyRectToSurface(other, 0, 0, Common::Rect(0, 0, 1, 1)), "srcSurface.format == format");
}

TEST(Surface, LinesClipToTheSurface) {
	OwnedSurface s(10, 10, kCLUT8);
	// The ends may come in either order and both are drawn: 5 down to -4 is clipped to columns 0
	// to 5, six pixels.
	s.hLine(5, 3, -4, 1);
	EXPECT_EQ(row(s, 3), "1111110000");
	s.hLine(0, 10, 9, 2); // below the surface
	s.hLine(12, 4, 10, 2);
	EXPECT_EQ(row(s, 4), "0000000000");
	s.vLine(9, 8, 20, 3);
	EXPECT_EQ(s.getPixel(9, 7), 0u);
	EXPECT_EQ(s.getPixel(9, 8), 3u);
	EXPECT_EQ(s.getPixel(9, 9), 3u);
	s.vLine(-1, 0, 9, 4);

	OwnedSurface w(4, 1, kARGB8888);
	w.hLine(1, 0, 2, 0x12345678);
	EXPECT_EQ(w.getPixel(0, 0), 0u);
	EXPECT_EQ(w.getPixel(1, 0), 0x12345678u);
	EXPECT_EQ(w.getPixel(2, 0), 0x12345678u);
	EXPECT_EQ(w.getPixel(3, 0), 0u);
}

TEST(Surface, FillRectTakesByteFillsOnlyWhenTheyGiveTheSamePixels) {
	const struct {
		PixelFormat format;
		uint32 color;
	} cases[] = {
	    {kRGB565, 0x1212}, // both bytes equal: byte fill
	    {kRGB565, 0x1234}, // word fill
	    {kARGB8888, 0x7F7F7F7F}, {kARGB8888, 0xFFFFFFFF}, {kARGB8888, 0x7F7F7F7E}, {kCLUT8, 0x1FF}, // only the low byte
	};
	for (const auto &c : cases) {
		OwnedSurface s(7, 5, c.format);
		// Clipped to 7 x 5 this covers columns 0 to 4 and rows 1 to 4, which is the condition
		// tested in the loop below.
		s.fillRect(Common::Rect(-3, 1, 5, 9), c.color);
		// The colour is cut to the pixel size: 0x1FF is stored as 0xFF in one byte.
		const uint32 expected = c.format.bytesPerPixel == 2   ? (c.color & 0xFFFF)
		                        : c.format.bytesPerPixel == 1 ? (c.color & 0xFF)
		                                                      : c.color;
		for (int y = 0; y < 5; ++y)
			for (int x = 0; x < 7; ++x)
				ASSERT_EQ(s.getPixel(x, y), (y >= 1 && x < 5) ? expected : 0u) << x << "," << y;
	}
}

TEST(Surface, FillsWorkOnForeignMemoryAtAnyAlignment) {
	for (const PixelFormat &f : {kRGB565, kARGB8888}) {
		// One guard byte on either side of room for 3 x 2 pixels of 4 bytes. With 2-byte pixels
		// the surface ends sooner, and the guard is then the first unused byte. The vector owns
		// the memory, so the surface is not freed.
		std::vector<byte> memory(1 + 3 * 2 * 4 + 1, 0xEE);
		Surface s;
		s.init(3, 2, 3 * f.bytesPerPixel, memory.data() + 1, f); // an odd address
		s.fillRect(Common::Rect(0, 0, 3, 2), 0x12345678);
		s.hLine(0, 1, 2, 0x0102A0B0);
		EXPECT_EQ(s.getPixel(2, 0), f.bytesPerPixel == 2 ? 0x5678u : 0x12345678u);
		EXPECT_EQ(s.getPixel(1, 1), f.bytesPerPixel == 2 ? 0xA0B0u : 0x0102A0B0u);
		EXPECT_EQ(memory[0], 0xEE);
		EXPECT_EQ(memory[1 + 6 * f.bytesPerPixel], 0xEE);
	}
}

TEST(SurfaceDeathTest, ThreeBytePixelsTakeNoLinesOrFills) {
	OwnedSurface s(4, 4, kRGB888);
	EXPECT_DEATH(s.fillRect(Common::Rect(0, 0, 2, 2), 1), "Surface::fillRect: bytesPerPixel must be 1, 2, or 4, got 3");
	EXPECT_DEATH(s.hLine(0, 0, 3, 1), "Surface::hLine: bytesPerPixel must be 1, 2, or 4, got 3");
	EXPECT_DEATH(s.vLine(0, 0, 3, 1), "Surface::vLine: bytesPerPixel must be 1, 2, or 4, got 3");
	EXPECT_DEATH(s.move(1, 0, 4), "Surface::move: bytesPerPixel must be 1, 2, or 4, got 3");
	// Nothing visible to draw: nothing is checked.
	s.hLine(0, 9, 3, 1);
	// Clipping leaves nothing here, and that exit comes before the check of the pixel size.
	s.fillRect(Common::Rect(5, 5, 9, 9), 1);
	s.move(0, 0, 4);
}

TEST(Surface, FrameRectDrawsTheVisibleEdges) {
	OwnedSurface s(6, 5, kCLUT8);
	// Right and bottom are exclusive, so the frame runs along columns 1 and 4 and rows 1 and 3.
	s.frameRect(Common::Rect(1, 1, 5, 4), 1);
	EXPECT_EQ(row(s, 0), "000000");
	EXPECT_EQ(row(s, 1), "011110");
	EXPECT_EQ(row(s, 2), "010010");
	EXPECT_EQ(row(s, 3), "011110");
	EXPECT_EQ(row(s, 4), "000000");

	OwnedSurface t(6, 3, kCLUT8);
	t.frameRect(Common::Rect(-2, -1, 3, 9), 2); // only the right edge is inside
	EXPECT_EQ(row(t, 0), "002000");
	EXPECT_EQ(row(t, 2), "002000");
}

TEST(Surface, MoveScrollsInPlaceAndKeepsVacatedPixels) {
	OwnedSurface s(6, 4, kCLUT8);
	fillCounting(s); // 012345 / 678901 / 234567 / 890123
	// Columns 0 to 2 are copied to 3 to 5; the vacated ones keep 012 instead of being cleared.
	s.move(3, 0, 1);
	EXPECT_EQ(row(s, 0), "012012");
	EXPECT_EQ(row(s, 1), "678901"); // outside the height

	OwnedSurface t(6, 4, kCLUT8);
	fillCounting(t);
	t.move(0, -1, 4);
	EXPECT_EQ(row(t, 0), "678901");
	EXPECT_EQ(row(t, 1), "234567");
	EXPECT_EQ(row(t, 2), "890123");
	EXPECT_EQ(row(t, 3), "890123");

	OwnedSurface u(6, 4, kCLUT8);
	fillCounting(u);
	// Of the first three rows, 0 and 1 move down and the contents shift left by 2. Copying row 0
	// down before row 1 had been saved would put row 0's digits in row 2 as well. Row 3 is outside
	// the height.
	u.move(-2, 1, 3);
	EXPECT_EQ(row(u, 0), "234545");
	EXPECT_EQ(row(u, 1), "234545");
	EXPECT_EQ(row(u, 2), "890101");
	EXPECT_EQ(row(u, 3), "890123");
}

TEST(Surface, MoveOfASubAreaLeavesTheParentAlone) {
	OwnedSurface parent(6, 4, kCLUT8);
	fillCounting(parent);
	Surface sub = parent.getSubArea(Common::Rect(3, 2, 6, 4)); // bottom-right corner
	// The height 99 is cut to the view's 2 rows. Only 3 pixels per row may be copied: 567 lands
	// under itself, and 890 to its left belongs to the parent.
	sub.move(0, 1, 99);
	EXPECT_EQ(row(parent, 2), "234567");
	EXPECT_EQ(row(parent, 3), "890567");
}

TEST(Surface, FlipsMirrorTheRectangleOnly) {
	OwnedSurface s(3, 10, kCLUT8);
	for (int y = 0; y < 10; ++y)
		s.hLine(0, y, 2, y);
	// Rows 2 to 9 hold their own number, so reversing them reads 9 down to 2 after the untouched 0
	// and 1.
	s.flipVertical(Common::Rect(0, 2, 3, 10));
	std::string column;
	for (int y = 0; y < 10; ++y)
		column += (char)('0' + s.getPixel(1, y));
	EXPECT_EQ(column, "0198765432");
	s.flipVertical(Common::Rect(0, 0, 3, 3)); // odd height: the middle row stays
	EXPECT_EQ(s.getPixel(0, 0), 9u);
	EXPECT_EQ(s.getPixel(0, 1), 1u);
	EXPECT_EQ(s.getPixel(0, 2), 0u);

	OwnedSurface w(5, 2, kRGB888);
	// The three bytes of a pixel differ, so a flip that reversed bytes instead of whole pixels
	// would be noticed.
	for (int x = 0; x < 5; ++x)
		w.setPixel(x, 0, 0x010203 * (x + 1));
	w.flipHorizontal(Common::Rect(0, 0, 4, 1));
	const uint32 expected[] = {0x010203 * 4, 0x010203 * 3, 0x010203 * 2, 0x010203, 0x010203 * 5};
	for (int x = 0; x < 5; ++x)
		EXPECT_EQ(w.getPixel(x, 0), expected[x]) << x;
}

TEST(Surface, ClipTrimsBothRectanglesAndMirrorsTheSource) {
	OwnedSurface s(5, 10, kCLUT8);
	const struct {
		Common::Rect src, dst;
		byte flip;
		bool result;
		Common::Rect srcOut, dstOut;
	} cases[] = {
	    {Common::Rect(0, 0, 10, 10), Common::Rect(-3, 0, 7, 10), 0, true, Common::Rect(3, 0, 8, 10),
	     Common::Rect(0, 0, 5, 10)},
	    {Common::Rect(0, 0, 10, 10), Common::Rect(-3, 0, 7, 10), Graphics::kFlipHorizontal, true,
	     Common::Rect(2, 0, 7, 10), Common::Rect(0, 0, 5, 10)},
	    {Common::Rect(0, 0, 4, 6), Common::Rect(1, 7, 5, 13), Graphics::kFlipVertical, true, Common::Rect(0, 3, 4, 6),
	     Common::Rect(1, 7, 5, 10)},
	    {Common::Rect(0, 0, 4, 4), Common::Rect(5, 0, 9, 4), 0, false, Common::Rect(0, 0, 4, 4),
	     Common::Rect(5, 0, 9, 4)},
	    {Common::Rect(0, 0, 4, 4), Common::Rect(-4, 0, 0, 4), 0, false, Common::Rect(0, 0, 4, 4),
	     Common::Rect(-4, 0, 0, 4)},
	};
	for (const auto &c : cases) {
		Common::Rect src = c.src, dst = c.dst;
		// 10 and 6 are the source width and height used for mirroring. Trimming 3 on the left and
		// 2 on the right leaves columns 3 to 8, and a horizontal flip turns them into 10 - 8 = 2
		// to 10 - 3 = 7. When nothing is visible the result is false and both rectangles stay as
		// they were.
		EXPECT_EQ(s.clip(src, dst, 10, 6, c.flip), c.result);
		EXPECT_TRUE(src == c.srcOut) << src.left << "," << src.top << "," << src.right << "," << src.bottom;
		EXPECT_TRUE(dst == c.dstOut) << dst.left << "," << dst.top << "," << dst.right << "," << dst.bottom;
	}
}
