// The virtual screens, the dirty-strip bookkeeping and the per-frame copy of what changed to
// the system screen, composed with the text surface.

#include "engines/quarn/gfx/screen.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/blit/cpu_features.h"

#include <cassert>
#include <cstring>

#if defined(__SSE2__) || VANTREL_BLIT_AVX2
#include <immintrin.h>
#endif

namespace Quarn {

namespace {

// Text byte 253 lets the room pixel through; every other text byte covers it. Whole vectors
// of bytes at a time where the processor has them, then the rest of the row one by one.
inline void composeTail(byte *dst, const byte *src, const byte *text, int from, int width) {
	// Starts at from, where a vector loop stopped, so it handles the leftover bytes of a row, or
	// all of it when from is 0. With from equal to width it does nothing.
	for (int x = from; x < width; ++x)
		dst[x] = text[x] == kTextTransparent ? src[x] : text[x];
}

#if defined(__SSE2__)
void composeRowSse2(byte *dst, const byte *src, const byte *text, int width) {
	const __m128i key = _mm_set1_epi8((char)kTextTransparent);
	int x = 0;
	for (; x + 16 <= width; x += 16) {
		const __m128i t = _mm_loadu_si128((const __m128i *)(text + x));
		const __m128i s = _mm_loadu_si128((const __m128i *)(src + x));
		// The compare gives 0xFF for each transparent text byte and 0x00 for the others. The
		// and/andnot pair below uses that as a per-byte selector: the source where it is set, the
		// text where it is clear.
		const __m128i through = _mm_cmpeq_epi8(t, key);
		_mm_storeu_si128((__m128i *)(dst + x), _mm_or_si128(_mm_and_si128(through, s), _mm_andnot_si128(through, t)));
	}
	composeTail(dst, src, text, x, width);
}
#endif

#if VANTREL_BLIT_AVX2
// The output is packed, so dst advances by width while both sources advance by their own pitches.
// A row of 104 pixels takes one 64-byte step, one 32-byte step and 8 single bytes.
VANTREL_TARGET_AVX2 void composeRowsAvx2(byte *dst, const byte *src, int srcPitch, const byte *text, int textPitch,
                                         int width, int height) {
	const __m256i key = _mm256_set1_epi8((char)kTextTransparent);
	for (int y = 0; y < height; ++y, dst += width, src += srcPitch, text += textPitch) {
		int x = 0;
		for (; x + 64 <= width; x += 64) {
			const __m256i t0 = _mm256_loadu_si256((const __m256i *)(text + x));
			const __m256i t1 = _mm256_loadu_si256((const __m256i *)(text + x + 32));
			const __m256i s0 = _mm256_loadu_si256((const __m256i *)(src + x));
			const __m256i s1 = _mm256_loadu_si256((const __m256i *)(src + x + 32));
			// blendv takes its second operand where the mask byte has its high bit set, so the
			// text must come first and the source second.
			_mm256_storeu_si256((__m256i *)(dst + x), _mm256_blendv_epi8(t0, s0, _mm256_cmpeq_epi8(t0, key)));
			_mm256_storeu_si256((__m256i *)(dst + x + 32), _mm256_blendv_epi8(t1, s1, _mm256_cmpeq_epi8(t1, key)));
		}
		for (; x + 32 <= width; x += 32) {
			const __m256i t = _mm256_loadu_si256((const __m256i *)(text + x));
			const __m256i s = _mm256_loadu_si256((const __m256i *)(src + x));
			_mm256_storeu_si256((__m256i *)(dst + x), _mm256_blendv_epi8(t, s, _mm256_cmpeq_epi8(t, key)));
		}
		composeTail(dst, src, text, x, width);
	}
}
#endif

void compose8(byte *dst, const byte *src, int srcPitch, const byte *text, int textPitch, int width, int height) {
	// Rows that follow each other in both sources are one long row.
	if (srcPitch == width && textPitch == width) {
		// The output has no gaps between rows in either case, so only the sources need the test. A
		// 320 x 200 picture becomes one row of 64000 bytes, with at most one tail instead of one
		// per row.
		width *= height;
		height = 1;
	}
#if VANTREL_BLIT_AVX2
	// The macro only says that the AVX2 code was built in. The processor is asked at run time,
	// because executing it without support would fault.
	if (Graphics::Internal::useAvx2()) {
		composeRowsAvx2(dst, src, srcPitch, text, textPitch, width, height);
		return;
	}
#endif
	for (int y = 0; y < height; ++y, dst += width, src += srcPitch, text += textPitch) {
#if defined(__SSE2__)
		composeRowSse2(dst, src, text, width);
#else
		composeTail(dst, src, text, 0, width);
#endif
	}
}

// The text stays at one byte a pixel while src and dst take two, so covering text bytes go through
// the palette to get a 16-bit colour.
void composeRow16(byte *dst, const byte *src, const byte *text, int width, const uint16 *palette) {
	for (int x = 0; x < width; ++x) {
		const uint16 v = text[x] == kTextTransparent ? READ_UINT16(src + 2 * x) : palette[text[x]];
		WRITE_UINT16(dst + 2 * x, v);
	}
}

} // namespace

// Sets up one area of the screen and its buffers. The front buffer gets resource id slot + 1 and
// the optional back buffer slot + 5, the ids that initScreens frees beforehand.
void QuarnEngine::initVirtScreen(VirtScreenNumber slot, int top, int width, int height, bool twoBuffers,
                                 bool scrollable) {
	assert(height >= 0);
	assert(slot >= 0 && slot < kNumVirtScreens);
	VirtScreen *vs = &_virtscr[slot];
	vs->number = slot;
	vs->w = (int16)width;
	vs->h = (int16)height;
	vs->top = (uint16)top;
	vs->scrollX = 0;
	vs->hasBackBuffer = twoBuffers;
	vs->backBuffer = nullptr;
	vs->format = (_game.features & GF_16BIT_COLOR) ? Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0)
	                                               : Graphics::PixelFormat::createFormatCLUT8();
	vs->pitch = width * vs->format.bytesPerPixel;

	// A scrollable area gets four spare rows because the view moves along the buffer instead of
	// the pixels being shifted. initBGBuffers admits rooms up to five screens wide: with a
	// 320-pixel screen the view may start 1600 - 320 = 1280 pixels in, which is four rows.
	uint32 size = (uint32)vs->pitch * (uint32)height;
	if (scrollable)
		size += (uint32)vs->pitch * 4;
	byte *front = _res->createResource(rtBuffer, (ResId)(slot + 1), size);
	memset(front, _game.platform == Common::kPlatformNES ? 29 : 0, size);
	vs->pixels = front;
	if (twoBuffers)
		vs->backBuffer = _res->createResource(rtBuffer, (ResId)(slot + 5), size);

	if (slot != kBannerStrip)
		vs->setDirtyRange(0, height);
}

// Splits the screen into an upper band above row b, the room from b to h, and a lower band below
// h. With b = 16, h = 144 and 200 rows, they get 16, 128 and 56 rows.
void QuarnEngine::initScreens(int b, int h) {
	for (int i = 1; i <= 8; ++i)
		_res->nukeResource(rtBuffer, (ResId)i);

	const int m = _textSurfaceMultiplier;
	// This compares with the room height of the previous layout, so it must come before
	// initVirtScreen overwrites it.
	if (_game.platform == Common::kPlatformFMTowns && h - b != _virtscr[kRoomScreen].h && !_townsHoldLayers) {
		towns_clearLayer(0);
		if (!(_game.id == GID_MONKEY && _game.version == 5) && _textSurface.getPixels()) {
			memset(_textSurface.getPixels(), 0, (size_t)_textSurface.pitch * _textSurface.h);
			towns_clearLayer(1);
		}
	}
	if (_macGui) {
		if (_macScreen && _macScreen->getPixels())
			memset(_macScreen->getPixels(), 0, (size_t)_macScreen->pitch * _macScreen->h);
		clearTextSurface();
	}

	int bannerTop = 80, bannerHeight = 12, bannerWidth = _screenWidth;
	if (_game.platform == Common::kPlatformFMTowns) {
		bannerHeight = m != 1 ? 20 : 12;
		bannerWidth = _screenWidth * m;
		// The banner's height is in text-surface pixels, hence the division by m. Its lower edge
		// falls on the middle of the room: with b = 16, h = 144 and m = 2 it starts at 80 - 10 =
		// 70 and covers 10 screen rows.
		bannerTop = (b + h) / 2 - bannerHeight / m;
	}
	int shift = 0;
	if (_game.platform == Common::kPlatformNES && h != _screenHeight) {
		bannerTop = 0;
		bannerHeight = 16;
		// Every area moves down 16 rows, and the lower band gives up the same 16, so the layout
		// still ends at _screenHeight.
		shift = 16;
	}
	initVirtScreen(kBannerStrip, bannerTop, bannerWidth, bannerHeight, false, false);
	initVirtScreen(kRoomScreen, b + shift, _screenWidth, h - b, true, true);
	initVirtScreen(kUpperBand, shift, _screenWidth, b, false, false);
	initVirtScreen(kLowerBand, h + shift, _screenWidth, _screenHeight - h - shift, false, false);

	_roomAreaTop = b;
	_roomAreaBottom = h;
	_gdi->init();
}

// The ranges are half open: the row where one area ends belongs to the next, and an area of height
// 0 never matches. Callers get null for a row in none of the areas.
VirtScreen *QuarnEngine::findVirtScreen(int y) {
	if (_forceBannerScreen)
		return &_virtscr[kBannerStrip];
	for (int i = kRoomScreen; i <= kLowerBand; ++i) {
		VirtScreen *vs = &_virtscr[i];
		if (y >= vs->top && y < vs->top + vs->h)
			return vs;
	}
	return nullptr;
}

// Keeps two records: usage bits per strip of the room, and a dirty row range per strip of the
// screen. right is inclusive (right = 16 still marks strip 2), while bottom is the row after the
// last.
void QuarnEngine::markRectAsDirty(VirtScreenNumber virt, int left, int right, int top, int bottom, int dirtybit) {
	VirtScreen *vs = &_virtscr[virt];
	if (right < left || bottom < top || bottom < 0 || top > vs->h)
		return;
	int lp = left / 8;

	// Done before the clipping to the screen, so that room strips outside the view get their bit
	// too. The index stops at 200, the strip of room pixel 1600.
	if (virt == kRoomScreen && dirtybit) {
		const int rp2 = right + vs->scrollX >= 1600 ? 200 : (right + vs->scrollX) / 8;
		for (int i = MAX(0, lp + _firstVisibleStrip); i <= rp2; ++i)
			setGfxUsageBit(i, dirtybit);
	}

	if (right < -7 || lp >= _gdi->_numStrips)
		return;
	int rp = right / 8;
	if (rp >= _gdi->_numStrips)
		rp = _gdi->_numStrips - 1;
	// Division truncates towards zero, so -7 / 8 is already 0 and only values below -7 give a
	// negative strip.
	if (left < -7)
		lp = 0;
	if (rp < lp)
		return;
	top = MAX(top, 0);
	bottom = MIN<int>(bottom, vs->h);
	// A clean strip has top = h and bottom = 0, so the first rectangle sets both ends and later
	// ones widen them. Rows 10-20 and 50-60 become one range, 10-60.
	for (int i = lp; i <= rp; ++i) {
		if (top < vs->dirtyTop[i])
			vs->dirtyTop[i] = (uint16)top;
		if (bottom > vs->dirtyBottom[i])
			vs->dirtyBottom[i] = (uint16)bottom;
	}
}

// Joins neighbouring strips with the same dirty rows into one copy. If strips 3, 4 and 5 are all
// dirty from 10 to 40, a single copy goes out with x = 24 and width 24.
void QuarnEngine::updateDirtyScreen(VirtScreenNumber slot) {
	VirtScreen *vs = &_virtscr[slot];
	if (vs->h == 0)
		return;
	const int strips = _gdi->_numStrips;
	const int m = _textSurfaceMultiplier;
	int start = 0, w = 8;
	for (int i = 0; i < strips; ++i) {
		// A bottom of 0 marks a clean strip. Since it can't equal the nonzero bottom of the strip
		// before, any run has been drawn by now and w is back at 8.
		if (!vs->dirtyBottom[i]) {
			start = i + 1;
			continue;
		}
		const int t = vs->dirtyTop[i], b = vs->dirtyBottom[i];
		vs->dirtyTop[i] = (uint16)vs->h;
		vs->dirtyBottom[i] = 0;
		if (i + 1 < strips && vs->dirtyBottom[i + 1] == b && vs->dirtyTop[i + 1] == t) {
			w += 8;
			continue;
		}
		if (_game.platform == Common::kPlatformFMTowns && slot == kBannerStrip)
			towns_drawStripToScreen(vs, start * 8 * m, (vs->top + t) * m, start * 8 * m, t * m, w * m, b - t);
		else
			drawStripToScreen(vs, start * 8, w, t, b);
		start = i + 1;
		w = 8;
	}
}

void QuarnEngine::drawStripToScreen(VirtScreen *vs, int x, int width, int top, int bottom) {
	if (bottom <= top || top >= vs->h)
		return;
	assert(top >= 0 && bottom <= vs->h && "top >= 0 && bottom <= vs->h");
	assert(x >= 0 && width <= vs->pitch && "x >= 0 && width <= vs->pitch");
	assert(_textSurface.getPixels() && "_textSurface.getPixels()");

	if (_game.version >= 3 && (_renderMode == Common::kRenderCGA || _renderMode == Common::kRenderHercA ||
	                           _renderMode == Common::kRenderHercG)) {
		// hercules7For4 converts whole groups of four rows and drops a remainder, so the range
		// grows outwards to multiples of four: 5-10 becomes 4-12.
		top &= ~3;
		bottom = MIN<int>((bottom + 3) & ~3, vs->h);
	} else if (_egaDithering) {
		top &= ~1;
		bottom = MIN<int>((bottom + 1) & ~1, vs->h);
	}

	width = MIN<int>(width, vs->w - x);
	// y counts rows within the area, dy rows on the system screen. The source is read at y, the
	// text surface and the final copy use dy.
	const int y = MAX(top, _viewTop);
	int height = MIN(bottom, _viewTop + _screenHeight) - y;
	int dy = vs->top + y - _viewTop;
	// A view that starts above the room would put rows below the screen's end, and read the
	// text surface past its own: only the rows that land on the screen go.
	if (dy + height > _screenHeight)
		height = _screenHeight - dy;
	if (height <= 0 || width <= 0)
		return;

	if (_game.version <= 3 && _macScreen) {
		mac_drawStripToScreen(vs, y, x, dy, width, height);
		return;
	}

	const int bpp = vs->format.bytesPerPixel;
	const byte *src = vs->getPixels(x, y);

	if (_game.platform == Common::kPlatformNES && height == 240 && width == 256) {
		_system->fillScreen(29);
		return;
	}

	const int m = _textSurfaceMultiplier;
	const byte *text = (const byte *)_textSurface.getBasePtr(x * m, dy * m);
	assert(((uintptr_t)text & 3) == 0 && "IS_ALIGNED(text, 4)");
	assert((width & 3) == 0 && "0 == (width & 3)");
	assert(_compositeBuf && "_compositeBuf");

	if (_game.platform == Common::kPlatformFMTowns) {
		towns_drawStripToScreen(vs, x, dy, x, y, width, height);
		return;
	}

	const int outBpp = bpp == 2 ? 2 : 1;
	// The composed rows are packed at the clipped width, so this product is exactly what gets
	// written: 320 x 200 at two bytes a pixel needs 128000.
	assert((uint32)width * height * outBpp <= _compositeBufSize);
	byte *dst = _compositeBuf;
	if (outBpp == 1) {
		compose8(dst, src, vs->pitch, text, _textSurface.pitch, width, height);
	} else {
		for (int row = 0; row < height; ++row, src += vs->pitch, text += _textSurface.pitch, dst += width * 2)
			composeRow16(dst, src, text, width, _16BitPalette);
	}

	const byte *out = _compositeBuf;
	int pitch = width * outBpp;
	if (_game.platform == Common::kPlatformNES && vs->number == kRoomScreen && _nesStartStrip > 0) {
		// The picture stands 16 pixels right of the left edge and keeps 16 clear at the right;
		// a full update clears the left edge.
		x += 16;
		// Only width shrinks; pitch keeps the composed row length, so the rows are still found
		// correctly. On a 256-pixel screen a full row at x = 16 goes from 256 to 240 to 224, the
		// width tested below.
		while (width > 0 && x + width >= _screenWidth)
			width -= 16;
		if (width <= 0)
			return;
		if (x == 16 && height == 240 && width == 224) {
			static const byte blank[16 * 240] = {};
			_system->copyRectToScreen(blank, 16, 0, 0, 16, 240);
		}
	} else if (_egaDithering) {
		// The conversions change pitch, position and size through references and may return
		// another buffer, so the copy below must use out together with the updated values.
		out = ditherEGA(pitch, x, dy, width, height);
	} else if (_game.platform == Common::kPlatformDOS && _game.version <= 4) {
		out = convertForRenderMode(vs, pitch, x, dy, width, height);
	}

	if (_game.platform == Common::kPlatformMacintosh && _game.version >= 4 && _macScreen)
		mac_drawComposite(out, pitch, x, dy, width, height);
	else
		_system->copyRectToScreen(out, pitch, x, dy, width, height);
}

// The blast objects are drawn before any area is copied and removed only after the last copy, so
// that what was drawn reaches the screen.
void QuarnEngine::drawDirtyScreenParts() {
	const bool blast = _game.version >= 6;
	if (blast)
		drawBlastObjects();
	updateDirtyScreen(kLowerBand);
	updateDirtyScreen(kUpperBand);
	VirtScreen *vs = &_virtscr[kRoomScreen];
	if (_camera.curX == _camera.lastX) {
		updateDirtyScreen(kRoomScreen);
	} else {
		// A scrolled picture moves as a whole.
		drawStripToScreen(vs, 0, vs->w, 0, vs->h);
		// The whole room has just gone out, so leftover dirty ranges would only copy parts of it
		// again at the next update.
		vs->clearDirty();
	}
	if (blast)
		removeBlastObjects();
}

// Widens the usage bits from one word a strip to three, in place. Bits 0-29 stay in the first word
// and bits 30-31 move to the same places in the third. The last strip writes word 3 * 409 + 2 =
// 1229, so the array needs 1230 words. A second run would scatter the already widened words.
void QuarnEngine::upgradeGfxUsageBits() {
	// From the last strip down, so that no old word is overwritten before it is read. The
	// words that widen the strip start cleared: what they held belongs to other strips.
	for (int i = 409; i >= 0; --i) {
		const uint32 old = gfxUsageBits[i];
		gfxUsageBits[3 * i] = old & 0x3FFFFFFF;
		gfxUsageBits[3 * i + 1] = 0;
		gfxUsageBits[3 * i + 2] = old & 0xC0000000;
	}
}

void QuarnEngine::clearTextSurface() {
	// The fill value must be the one that shows the room: compose8 and composeRow16 look for
	// kTextTransparent, while the FM-Towns path bypasses them and its surface is cleared to 0.
	if (_textSurface.getPixels())
		memset(_textSurface.getPixels(), _game.platform == Common::kPlatformFMTowns ? 0 : kTextTransparent,
		       (size_t)_textSurface.pitch * _textSurface.h);
	towns_clearLayer(1);
}

} // namespace Quarn
