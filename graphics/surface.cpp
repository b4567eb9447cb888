/*
 * Manages a rectangle of pixels through a pointer, a pitch and a format, and does the basic
 * drawing, copying, scrolling and mirroring on it. Buffers come from create, which copyFrom and
 * convertFrom call before they blit; init and getSubArea merely point at existing memory. Rows are
 * reached by pitch, not by width, so the same code works on a packed buffer and on a view into a
 * wider one. Lines and fills clip quietly, while setPixel and the rectangle copies assert that
 * their target lies inside.
 */
#include "graphics/surface.h"

#include "common/memorypool.h"
#include "common/textconsole.h"
#include "graphics/blit.h"
#include "graphics/blit/pixel_access.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

// The core library's word fills need aligned words; foreign buffers may start anywhere.
void fill16(byte *dst, uint16 value, size_t count) {
	// Testing the start is enough, since steps of two bytes keep an aligned pointer aligned. The
	// memcpy loop below accepts any address.
	if ((uintptr_t)dst % alignof(uint16) == 0) {
		Common::memset16((uint16 *)dst, value, count);
		return;
	}
	for (size_t i = 0; i < count; ++i)
		memcpy(dst + i * 2, &value, 2);
}

void fill32(byte *dst, uint32 value, size_t count) {
	if ((uintptr_t)dst % alignof(uint32) == 0) {
		Common::memset32((uint32 *)dst, value, count);
		return;
	}
	for (size_t i = 0; i < count; ++i)
		memcpy(dst + i * 4, &value, 4);
}

// One run of `count` pixels of the colour; whole-byte fills when every byte is the same.
void fillRun(byte *dst, uint bpp, uint32 color, size_t count) {
	// The callers let through 1, 2 and 4 only, so the default case means four bytes.
	switch (bpp) {
		case 1:
			memset(dst, (byte)color, count);
			break;
		case 2:
			// Bits above the low 16 do not count here. 0x7F7F has two equal bytes and becomes a
			// memset; 0x1234 needs the word fill.
			if ((color & 0xFF) == ((color >> 8) & 0xFF))
				memset(dst, (byte)color, count * 2);
			else
				fill16(dst, (uint16)color, count);
			break;
		default:
			// The product repeats the low byte four times, so 0x7F7F7F7F passes, while 0x00FFFFFF
			// is compared with 0xFFFFFFFF and goes to fill32.
			if (color == (color & 0xFF) * 0x01010101u)
				memset(dst, (byte)color, count * 4);
			else
				fill32(dst, color, count);
			break;
	}
}

} // namespace

// The old pixels are released first, so the pointer must be null or a heap buffer this surface
// owns, not a view's.
void Surface::create(int16 width, int16 height, const PixelFormat &f) {
	assert(width >= 0 && height >= 0);
	::free(pixels);
	// Stays null for an empty size, which copyFrom and convertFrom test before they blit.
	pixels = nullptr;
	format = f;
	w = width;
	h = height;
	pitch = width * f.bytesPerPixel;
	if (width && height) {
		pixels = calloc((size_t)width * height, f.bytesPerPixel);
		assert(pixels);
	}
}

void Surface::free() {
	::free(pixels);
	pixels = nullptr;
	w = h = 0;
	pitch = 0;
	format = PixelFormat();
}

// The previous pointer is overwritten without being released, so an owned buffer has to be freed
// beforehand.
void Surface::init(int16 width, int16 height, int16 newPitch, void *newPixels, const PixelFormat &f) {
	w = width;
	h = height;
	pitch = newPitch;
	pixels = newPixels;
	format = f;
}

void Surface::copyFrom(const Surface &surf) {
	// The new rows are packed, so the two pitches can differ and the blit takes both.
	create(surf.w, surf.h, surf.format);
	if (pixels)
		copyBlit((byte *)pixels, (const byte *)surf.pixels, pitch, surf.pitch, w, h, format.bytesPerPixel);
}

void Surface::convertFrom(const Surface &surf, const PixelFormat &f) {
	create(surf.w, surf.h, f);
	if (pixels)
		crossBlit((byte *)pixels, (const byte *)surf.pixels, pitch, surf.pitch, w, h, format, surf.format);
}

Surface Surface::getSubArea(const Common::Rect &area) {
	Common::Rect effective(area);
	effective.clip(Common::Rect(w, h));

	Surface sub;
	sub.w = effective.width();
	sub.h = effective.height();
	// The view steps by the parent's rows: 10 pixels cut from a surface of pitch 320 still lie 320
	// bytes apart. Its pointer is valid only as long as the parent's buffer.
	sub.pitch = pitch;
	sub.format = format;
	sub.pixels = pixels ? getBasePtr(effective.left, effective.top) : nullptr;
	return sub;
}

const Surface Surface::getSubArea(const Common::Rect &area) const {
	// The cast just shares the code; the overload it reaches writes nothing to this surface.
	return const_cast<Surface *>(this)->getSubArea(area);
}

uint32 Surface::getPixel(int x, int y) const {
	assert(format.bytesPerPixel > 0 && format.bytesPerPixel <= 4);
	return PixelAccess::load((const byte *)getBasePtr(x, y), format.bytesPerPixel);
}

void Surface::setPixel(int x, int y, uint32 pixel) {
	assert(format.bytesPerPixel > 0 && format.bytesPerPixel <= 4);
	assert(x >= 0 && x < w && y >= 0 && y < h);
	PixelAccess::store((byte *)getBasePtr(x, y), format.bytesPerPixel, pixel);
}

// The checks take 64-bit copies of the arguments so that no sum can wrap.
#define CHECK_COPY_RECT()                                                                                              \
	const int64 destX = destXArg, destY = destYArg, width = widthArg, height = heightArg;                              \
	assert(buffer);                                                                                                    \
	assert(destX >= 0 && destX < w);                                                                                   \
	assert(destY >= 0 && destY < h);                                                                                   \
	assert(height > 0 && destY + height <= h);                                                                         \
	assert(width > 0 && destX + width <= w)

void Surface::copyRectToSurface(const void *buffer, int srcPitch, int destXArg, int destYArg, int widthArg,
                                int heightArg) {
	// Declares destX, destY, width and height from the Arg parameters. An empty rectangle fails
	// the checks too.
	CHECK_COPY_RECT();
	copyBlit((byte *)getBasePtr(destX, destY), (const byte *)buffer, pitch, srcPitch, width, height,
	         format.bytesPerPixel);
}

void Surface::copyRectToSurface(const Surface &srcSurface, int destX, int destY, const Common::Rect subRect) {
	// Pixels are copied as raw bytes without conversion, hence the equal formats. The checks
	// further on cover the destination, so subRect must itself lie inside the source.
	assert(srcSurface.format == format);
	copyRectToSurface(srcSurface.getBasePtr(subRect.left, subRect.top), srcSurface.pitch, destX, destY, subRect.width(),
	                  subRect.height());
}

void Surface::copyRectToSurfaceWithKey(const void *buffer, int srcPitch, int destXArg, int destYArg, int widthArg,
                                       int heightArg, uint32 key) {
	CHECK_COPY_RECT();
	keyBlit((byte *)getBasePtr(destX, destY), (const byte *)buffer, pitch, srcPitch, width, height,
	        format.bytesPerPixel, key);
}

void Surface::copyRectToSurfaceWithKey(const Surface &srcSurface, int destX, int destY, const Common::Rect subRect,
                                       uint32 key) {
	assert(srcSurface.format == format);
	copyRectToSurfaceWithKey(srcSurface.getBasePtr(subRect.left, subRect.top), srcSurface.pitch, destX, destY,
	                         subRect.width(), subRect.height(), key);
}

#undef CHECK_COPY_RECT

void Surface::hLine(int x, int y, int x2, uint32 color) {
	if (y < 0 || y >= h)
		return;
	if (x2 < x) {
		const int t = x;
		x = x2;
		x2 = t;
	}
	if (x < 0)
		x = 0;
	if (x2 >= w)
		x2 = w - 1;
	// Both ends are inclusive. With w = 10, -3 to 4 becomes 0 to 4, five pixels; 12 to 15 becomes
	// 12 to 9 and is dropped here.
	if (x2 < x)
		return;
	if (format.bytesPerPixel != 1 && format.bytesPerPixel != 2 && format.bytesPerPixel != 4)
		error("Surface::hLine: bytesPerPixel must be 1, 2, or 4, got %d", format.bytesPerPixel);
	fillRun((byte *)getBasePtr(x, y), format.bytesPerPixel, color, (size_t)(x2 - x + 1));
}

void Surface::vLine(int x, int y, int y2, uint32 color) {
	if (x < 0 || x >= w)
		return;
	if (y2 < y) {
		const int t = y;
		y = y2;
		y2 = t;
	}
	if (y < 0)
		y = 0;
	if (y2 >= h)
		y2 = h - 1;
	if (y2 < y)
		return;
	const uint bpp = format.bytesPerPixel;
	if (bpp != 1 && bpp != 2 && bpp != 4)
		error("Surface::vLine: bytesPerPixel must be 1, 2, or 4, got %d", bpp);
	byte *p = (byte *)getBasePtr(x, y);
	for (int row = y; row <= y2; ++row, p += pitch)
		PixelAccess::store(p, bpp, color);
}

void Surface::fillRect(Common::Rect r, uint32 color) {
	r.clip(Common::Rect(w, h));
	if (r.width() <= 0 || r.height() <= 0)
		return;
	const uint bpp = format.bytesPerPixel;
	if (bpp != 1 && bpp != 2 && bpp != 4)
		error("Surface::fillRect: bytesPerPixel must be 1, 2, or 4, got %d", bpp);
	byte *row = (byte *)getBasePtr(r.left, r.top);
	for (int y = r.top; y < r.bottom; ++y, row += pitch)
		fillRun(row, bpp, color, (size_t)r.width());
}

// An edge outside the surface is left out, not drawn along the border. Right and bottom are
// exclusive: left 2, top 3, right 6, bottom 8 draws rows 3 and 7 and columns 2 and 5.
void Surface::frameRect(const Common::Rect &r, uint32 color) {
	if (r.top >= 0 && r.top < h)
		hLine(r.left, r.top, r.right - 1, color);
	if (r.bottom > 0 && r.bottom - 1 < h)
		hLine(r.left, r.bottom - 1, r.right - 1, color);
	if (r.left >= 0 && r.left < w)
		vLine(r.left, r.top, r.bottom - 1, color);
	if (r.right > 0 && r.right - 1 < w)
		vLine(r.right - 1, r.top, r.bottom - 1, color);
}

void Surface::move(int dx, int dy, int height) {
	if ((dx == 0 && dy == 0) || height <= 0)
		return;
	const uint bpp = format.bytesPerPixel;
	if (bpp != 1 && bpp != 2 && bpp != 4)
		error("Surface::move: bytesPerPixel must be 1, 2, or 4, got %d", bpp);
	// Only the surface's own rows and columns move: a sub-area must not disturb its parent.
	if (height > h)
		height = h;
	const size_t rowBytes = (size_t)w * bpp;
	byte *base = (byte *)pixels;

	// Rows are visited so that each source is read before it is overwritten: bottom up when moving
	// down, top down when moving up. With height 5 and dy 2, rows 4, 3, 2 take rows 2, 1, 0.
	if (dy > 0) {
		for (int r = height - 1; r >= dy; --r)
			memmove(base + (ptrdiff_t)r * pitch, base + (ptrdiff_t)(r - dy) * pitch, rowBytes);
	} else if (dy < 0) {
		for (int r = 0; r <= height - 1 + dy; ++r)
			memmove(base + (ptrdiff_t)r * pitch, base + (ptrdiff_t)(r - dy) * pitch, rowBytes);
	}

	// Runs after the vertical step and shifts all the moved rows, vacated ones included. With w =
	// 10 and dx = 3, seven pixels go to column 3 onwards; the overlap requires memmove.
	if (dx > 0 && dx < w) {
		for (int r = 0; r < height; ++r) {
			byte *row = base + (ptrdiff_t)r * pitch;
			memmove(row + (size_t)dx * bpp, row, (size_t)(w - dx) * bpp);
		}
	} else if (dx < 0 && -dx < w) {
		for (int r = 0; r < height; ++r) {
			byte *row = base + (ptrdiff_t)r * pitch;
			memmove(row, row + (size_t)(-dx) * bpp, (size_t)(w + dx) * bpp);
		}
	}
}

void Surface::flipVertical(const Common::Rect &area) {
	Common::Rect r(area);
	r.clip(Common::Rect(w, h));
	if (r.width() <= 0 || r.height() < 2)
		return;
	const size_t rowBytes = (size_t)r.width() * format.bytesPerPixel;
	byte *temp = (byte *)malloc(rowBytes);
	assert(temp);
	// Swaps row pairs from the outside in; with an odd height the middle row stays.
	for (int k = 0; k < r.height() / 2; ++k) {
		byte *a = (byte *)getBasePtr(r.left, r.top + k);
		byte *b = (byte *)getBasePtr(r.left, r.bottom - 1 - k);
		memcpy(temp, a, rowBytes);
		memcpy(a, b, rowBytes);
		memcpy(b, temp, rowBytes);
	}
	::free(temp);
}

void Surface::flipHorizontal(const Common::Rect &area) {
	Common::Rect r(area);
	r.clip(Common::Rect(w, h));
	const uint bpp = format.bytesPerPixel;
	const int n = r.width();
	if (n < 2 || bpp == 0)
		return;
	byte temp[256];
	for (int y = r.top; y < r.bottom; ++y) {
		byte *row = (byte *)getBasePtr(r.left, y);
		// Whole pixels are swapped, which keeps the bytes inside each in order. For n = 5, columns
		// 0 and 4, then 1 and 3, change places.
		for (int k = 0; k < n / 2; ++k) {
			byte *a = row + (size_t)k * bpp;
			byte *b = row + (size_t)(n - 1 - k) * bpp;
			memcpy(temp, a, bpp);
			memcpy(a, b, bpp);
			memcpy(b, temp, bpp);
		}
	}
}

bool Surface::clip(Common::Rect &srcBounds, Common::Rect &destBounds, uint srcW, uint srcH, byte flip) const {
	// Rejects before either rectangle is touched, so both are unchanged on false.
	if (destBounds.left >= w || destBounds.top >= h || destBounds.right <= 0 || destBounds.bottom <= 0)
		return false;

	// Each trim takes equally many pixels off both rectangles, which presumes an unscaled blit.
	if (destBounds.right > w) {
		srcBounds.right -= destBounds.right - w;
		destBounds.right = w;
	}
	if (destBounds.bottom > h) {
		srcBounds.bottom -= destBounds.bottom - h;
		destBounds.bottom = h;
	}
	if (destBounds.top < 0) {
		srcBounds.top += -destBounds.top;
		destBounds.top = 0;
	}
	if (destBounds.left < 0) {
		srcBounds.left += -destBounds.left;
		destBounds.left = 0;
	}

	// Trimming was done in destination order, so mirroring must come last. With srcW 10 and a
	// destination from -3 to 7, the source 0 to 10 is cut to 3 to 10 and mirrored to 0 to 7.
	if (flip & kFlipHorizontal) {
		const int16 left = srcBounds.left;
		srcBounds.left = (int16)(srcW - srcBounds.right);
		srcBounds.right = (int16)(srcW - left);
	}
	if (flip & kFlipVertical) {
		const int16 top = srcBounds.top;
		srcBounds.top = (int16)(srcH - srcBounds.bottom);
		srcBounds.bottom = (int16)(srcH - top);
	}
	return true;
}

} // namespace Graphics
