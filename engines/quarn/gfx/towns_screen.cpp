/*
 * Keeps two pixel layers and composes their changed parts into the system screen. Drawing calls
 * write into a layer and record the touched area in output pixels through addDirtyRect; code that
 * writes layer pixels directly has to record its own. updateOutputBuffer then draws the recorded
 * rectangles from layer 0 and afterwards from layer 1, and empties the list. On a 16-bit output,
 * update16BitPalette has to run before it whenever the palette of an 8-bit layer has changed.
 * Scrolling moves no pixels: it shifts the column at which reading a layer row starts.
 */
#include "engines/quarn/gfx/towns_screen.h"

#include "common/config-manager.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "graphics/surface.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Quarn {

// The output format and size are read once, here. The layer 0 made below has no palette, so on a
// 16-bit output it must be set up again before update16BitPalette runs, which stops with an error
// on an 8-bit layer without one.
TownsScreen::TownsScreen(OSystem *system) : _system(system) {
	_outputFormat = system->getScreenFormat();
	_width = system->getWidth();
	_height = system->getHeight();
	_semiSmoothScroll = ConfMan.getBool(Settings::kSemiSmoothScroll);
	_dirtyRects.reserve(kMaxDirtyRects);
	setupLayer(0, _width, _height, 1, 1, 256, nullptr);
}

TownsScreen::~TownsScreen() {
	for (TownsScreenLayer &l : _layers) {
		delete[] l.pixels;
		delete[] l.outputPalette;
	}
}

void TownsScreen::setupLayer(int layer, int width, int height, int scaleW, int scaleH, int numColors,
                             const byte *palette) {
	if (layer < 0 || layer > 1)
		return;
	if (numColors >= 32768)
		error("TownsScreen::setupLayer(): No more than 32767 colors supported.");
	// outputLayer masks palette indices with 15, so a table of fewer than 16 colours would be read
	// past its end.
	if (width <= 0 || height <= 0 || numColors < 16)
		error("TownsScreen::setupLayer(): Invalid width/height/number of colors setting.");

	TownsScreenLayer &l = _layers[layer];
	l.numColors = numColors;
	l.width = width;
	l.height = height;
	l.scaleW = (uint8)scaleW;
	l.scaleH = (uint8)scaleH;
	// 256 colours still fit one byte, as the highest index is 255; 257 need two.
	l.bpp = numColors - 1 > 255 ? 2 : 1;
	l.pitch = width * l.bpp;
	l.palette = palette;
	l.hScroll = 0;
	l.pendingScroll = 0;
	if (palette && _outputFormat.bytesPerPixel == 1)
		warning("TownsScreen::setupLayer(): Layer palette usage requires 16 bit graphics setting.\nLayer palette will "
		        "be ignored.");

	delete[] l.pixels;
	l.pixels = new byte[(size_t)l.pitch * l.height]();
	delete[] l.outputPalette;
	// The table is needed just where an 8-bit layer meets a 16-bit output. Elsewhere it stays
	// null, which outputLayer takes as the sign to write the index itself.
	l.outputPalette = l.bpp == 1 && _outputFormat.bytesPerPixel == 2 ? new uint16[numColors]() : nullptr;

	l.visible = true;
	_layers[0].isBottomLayer = true;
	// The bottom layer is drawn with its colour 0, so layer 1 becomes opaque when no visible layer
	// 0 lies under it.
	_layers[1].isBottomLayer = !_layers[0].visible;
	l.allocated = true;
}

void TownsScreen::clearLayer(int layer) {
	if (layer < 0 || layer > 1 || !_layers[layer].allocated)
		return;
	TownsScreenLayer &l = _layers[layer];
	memset(l.pixels, 0, (size_t)l.pitch * l.height);
	setFullScreenDirty();
}

bool TownsScreen::clipToLayer(const TownsScreenLayer &l, int &x, int &y, int &w, int &h) const {
	// The far edges must be taken before x and y are clamped, or the part cut off on the left
	// would reappear on the right: x = -4 with w = 10 ends at 6 and leaves x = 0, w = 6.
	const int x2 = MIN(x + w, l.width), y2 = MIN(y + h, l.height);
	x = MAX(x, 0);
	y = MAX(y, 0);
	w = x2 - x;
	h = y2 - y;
	return w > 0 && h > 0;
}

void TownsScreen::fillRect(int layer, int x, int y, int w, int h, int colour) {
	if (w <= 0 || h <= 0 || layer < 0 || layer > 1 || !_layers[layer].allocated)
		return;
	TownsScreenLayer &l = _layers[layer];
	if (!clipToLayer(l, x, y, w, h))
		return;
	for (int row = 0; row < h; ++row) {
		byte *dst = l.pixels + (y + row) * l.pitch + x * l.bpp;
		if (l.bpp == 2) {
			for (int i = 0; i < w; ++i)
				WRITE_UINT16(dst + 2 * i, (uint16)colour);
		} else {
			memset(dst, (byte)colour, (size_t)w);
		}
	}
	addDirtyRect(x * l.scaleW, y * l.scaleH, w * l.scaleW, h * l.scaleH);
}

void TownsScreen::swapAreaWithBuffer(int layer, int x, int y, int w, int h, byte *buffer) {
	if (w <= 0 || h <= 0 || layer < 0 || layer > 1 || !_layers[layer].allocated || !buffer)
		return;
	TownsScreenLayer &l = _layers[layer];
	// The buffer's rows stay packed at the width asked for, whatever clipping leaves.
	const int rowBytes = w * l.bpp;
	const int x0 = x, y0 = y;
	if (!clipToLayer(l, x, y, w, h))
		return;
	// Skips the buffer pixels that belong to the clipped part: with x = -4, the first four of each
	// row stay untouched.
	byte *src = buffer + (y - y0) * rowBytes + (x - x0) * l.bpp;
	byte tmp[1280];
	for (int row = 0; row < h; ++row, src += rowBytes) {
		byte *dst = l.pixels + (y + row) * l.pitch + x * l.bpp;
		// Rows wider than tmp are exchanged in pieces of at most 1280 bytes.
		for (int done = 0; done < w * l.bpp;) {
			const int n = MIN<int>(w * l.bpp - done, (int)sizeof(tmp));
			memcpy(tmp, dst + done, n);
			memcpy(dst + done, src + done, n);
			memcpy(src + done, tmp, n);
			done += n;
		}
	}
	addDirtyRect(x * l.scaleW, y * l.scaleH, w * l.scaleW, h * l.scaleH);
}

void TownsScreen::setFullScreenDirty() {
	_dirtyRects.clear();
	_dirtyRects.push_back({0, 0, (int16)(_height - 1), (int16)(_width - 1)});
	// This count is above kMaxDirtyRects and does not match the list's size. It makes addDirtyRect
	// ignore further rectangles, which the full screen covers already, until updateOutputBuffer
	// resets it.
	_dirtyRectCount = kFullScreenDirty;
}

void TownsScreen::addDirtyRect(int x, int y, int w, int h) {
	if (w <= 0 || h <= 0 || _dirtyRectCount > kMaxDirtyRects)
		return;
	if (_dirtyRectCount == kMaxDirtyRects) {
		setFullScreenDirty();
		return;
	}

	// Bounds are inclusive from here on: x = 0 with w = 8 ends at column 7.
	int x2 = MIN(x + w - 1, _width - 1), y2 = MIN(y + h - 1, _height - 1);
	x = MAX(x, 0);
	y = MAX(y, 0);
	if (x > x2 || y > y2)
		return;
	DirtyRect r = {(int16)y, (int16)x, (int16)y2, (int16)x2};

	// r grows by absorbing listed rectangles that continue it. The first one absorbed gives its
	// slot to the result, and later ones are erased. After a merge the search starts again at 0,
	// because the larger r may now meet a rectangle that was passed over before.
	int survivor = -1;
	for (size_t i = 0; i < _dirtyRects.size();) {
		if ((int)i == survivor) {
			++i;
			continue;
		}
		const DirtyRect &l = _dirtyRects[i];
		// Merging needs equal rows here, or equal columns below, so that the union is again a
		// rectangle without extra area. r from 0 to 7 joins l from 8 to 15, since it reaches
		// l.left - 1; r from 16 to 23 does not overlap l and stays separate.
		const bool sideBySide = l.top == r.top && l.bottom == r.bottom &&
		                        ((l.left <= r.left && r.left <= l.right) ||
		                         (r.left < l.left && l.left - 1 <= r.right && r.right <= l.right));
		const bool stacked =
		    l.left == r.left && l.right == r.right &&
		    ((l.top <= r.top && r.top <= l.bottom) || (r.top < l.top && l.top - 1 <= r.bottom && r.bottom <= l.bottom));
		if (!sideBySide && !stacked) {
			++i;
			continue;
		}
		r.top = MIN(r.top, l.top);
		r.left = MIN(r.left, l.left);
		r.bottom = MAX(r.bottom, l.bottom);
		r.right = MAX(r.right, l.right);
		const bool last = i + 1 == _dirtyRects.size();
		if (survivor < 0) {
			survivor = (int)i;
		} else {
			_dirtyRects.erase(_dirtyRects.begin() + i);
			--_dirtyRectCount;
			if (survivor > (int)i)
				--survivor;
		}
		if (last)
			break;
		i = 0;
	}

	if (survivor >= 0) {
		_dirtyRects[survivor] = r;
	} else {
		_dirtyRects.push_back(r);
		++_dirtyRectCount;
	}
}

void TownsScreen::scrollLayerStep(int layer, int offset, int top, int bottom, bool fast) {
	if (layer < 0 || layer > 1)
		return;
	TownsScreenLayer &l = _layers[layer];
	// pendingScroll is the distance still to go, and a call takes one step towards zero. A
	// positive value lowers hScroll, which moves the picture to the right.
	l.pendingScroll += offset;
	if (l.pendingScroll == 0 || l.width <= 0)
		return;
	int step = l.pendingScroll <= 0 ? 1 : -1;
	if (fast && _semiSmoothScroll)
		step *= 4;
	// Stepping below zero relies on the width dividing 65536: from 0, a step of -1 gives 65535,
	// and 65535 % 512 is 511, the last column.
	l.hScroll = (uint16)((uint16)(l.hScroll + step) % (uint16)l.width);
	l.pendingScroll += step;

	// Lifting the count to the limit makes the call below mark the full screen; a full-screen mark
	// already made stays above it.
	if (top == 0 && bottom + 1 == _height)
		_dirtyRectCount = MAX<int32>(_dirtyRectCount, kMaxDirtyRects);
	addDirtyRect(0, top, _width, bottom - top);
}

void TownsScreen::toggleLayers(int mask) {
	if (mask < 0 || mask > 3)
		return;
	_layers[0].visible = (mask & 1) != 0;
	_layers[1].visible = (mask & 2) != 0;
	_layers[0].isBottomLayer = true;
	_layers[1].isBottomLayer = !(mask & 1);
	setFullScreenDirty();
	// With layers switched off there may be pixels that no layer draws, and these would keep their
	// old contents.
	_system->fillScreen(0);
	update16BitPalette();
	updateOutputBuffer();
	_system->updateScreen();
}

void TownsScreen::update16BitPalette() {
	if (_outputFormat.bytesPerPixel != 2)
		return;
	for (int i = 0; i < 2; ++i) {
		TownsScreenLayer &l = _layers[i];
		if (!l.visible || !l.allocated || l.bpp != 1)
			continue;
		if (!l.palette)
			error("void TownsScreen::update16BitPalette(): No palette assigned to 8 bit layer %d", i);
		const Graphics::PixelFormat &f = _outputFormat;
		for (int c = 0; c < l.numColors; ++c) {
			const byte *p = l.palette + 3 * c;
			// Each component drops the bits the output lacks and moves to its place: in a 5-6-5
			// format, a green of 128 becomes 32, shifted left by 5. Alpha is set to its maximum.
			l.outputPalette[c] = (uint16)(((p[0] >> f.rLoss) << f.rShift) | ((p[1] >> f.gLoss) << f.gShift) |
			                              ((p[2] >> f.bLoss) << f.bShift) | ((255 >> f.aLoss) << f.aShift));
		}
	}
}

namespace {

// Output columns read the layer row from (x + hScroll) mod width onwards, going back to column 0
// whenever they reach its end: each row is cut into runs at those points, so no pixel pays for
// the wrap. fn (at, column, n) takes n output pixels from offset at, read from the layer column.
template<typename Fn>
inline void forEachRun(int firstColumn, int count, int width, Fn fn) {
	for (int at = 0, column = firstColumn; at < count; column = 0) {
		// On a 512-column layer starting at column 500, 320 pixels become a run of 12 and then one
		// of 308 from column 0.
		const int n = MIN(count - at, width - column);
		fn(at, column, n);
		at += n;
	}
}

template<typename Pixel>
inline void copyRun(Pixel *out, const uint16 *src, int n) {
	if (sizeof(Pixel) == 2) {
		memcpy(out, src, (size_t)n * 2);
	} else {
		for (int i = 0; i < n; ++i)
			out[i] = (Pixel)src[i];
	}
}

template<typename Pixel>
inline void doubleRun(Pixel *out, const uint16 *src, int n) {
	for (int i = 0; i < n; ++i)
		out[2 * i] = out[2 * i + 1] = (Pixel)src[i];
}

// An 8-bit run: colour 0 is left out unless opaque. Text covers little of a frame, so on SSE2
// sixteen pixels are tested at once and a group of colour 0 costs one comparison.
template<typename Pixel, typename Colour>
inline void indexedRun(Pixel *out, const byte *src, int n, bool opaque, Colour colour) {
	int i = 0;
#if defined(__SSE2__)
	if (!opaque) {
		const __m128i zero = _mm_setzero_si128();
		for (; i + 16 <= n; i += 16) {
			const __m128i group = _mm_loadu_si128((const __m128i *)(src + i));
			// Leaves one bit set for each pixel other than 0. With pixels 3 and 7 set, drawn is
			// 0x88; the loop takes the lowest bit, 3, clears it, and then takes 7.
			unsigned int drawn = ~(unsigned int)_mm_movemask_epi8(_mm_cmpeq_epi8(group, zero)) & 0xFFFFu;
			for (; drawn; drawn &= drawn - 1) {
				const int k = i + __builtin_ctz(drawn);
				out[k] = colour(src[k]);
			}
		}
	}
#endif
	// Finishes the pixels left over from groups of sixteen, or the whole run when it is opaque or
	// SSE2 is not there.
	for (; i < n; ++i) {
		const byte c = src[i];
		if (c || opaque)
			out[i] = colour(c);
	}
}

} // namespace

template<typename Pixel>
void TownsScreen::outputLayer(const TownsScreenLayer &l, const DirtyRect &r, byte *dst, int dstPitch, int outW,
                              int outH) {
	const int w = l.width;
	if (l.bpp == 2 && l.scaleW == 2 && l.scaleH == 2) {
		// Works in layer pixels: output columns 10 to 25 give lx0 = 5 and lxEnd = 13, so layer
		// columns 5 to 12 are doubled.
		const int lx0 = r.left / 2, ly0 = r.top / 2;
		// A layer pixel is drawn only when its whole 2 x 2 block lies on the screen.
		const int lxEnd = MIN(lx0 + (r.right - r.left) / 2 + 1, outW / 2);
		const int lyEnd = MIN(MIN(ly0 + (r.bottom - r.top) / 2 + 1, l.height), outH / 2);
		if (lxEnd <= lx0)
			return;
		const int first = (lx0 + l.hScroll) % w;
		for (int ly = ly0; ly < lyEnd; ++ly) {
			const uint16 *src = (const uint16 *)(l.pixels + ly * l.pitch);
			Pixel *out0 = (Pixel *)(dst + 2 * ly * dstPitch) + 2 * lx0;
			forEachRun(first, lxEnd - lx0, w,
			           [&](int at, int column, int n) { doubleRun(out0 + 2 * at, src + column, n); });
			// The second output row of a doubled pixel row is a copy of the first.
			memcpy(dst + (2 * ly + 1) * dstPitch + 2 * lx0 * sizeof(Pixel), out0,
			       (size_t)(lxEnd - lx0) * 2 * sizeof(Pixel));
		}
	} else if (l.bpp == 2 && l.scaleW == 1 && l.scaleH == 1) {
		const int first = (r.left + l.hScroll) % w;
		for (int y = r.top; y <= r.bottom && y < l.height; ++y) {
			const uint16 *src = (const uint16 *)(l.pixels + y * l.pitch);
			Pixel *out = (Pixel *)(dst + y * dstPitch) + r.left;
			// Two-byte layers have no transparent colour: their runs are copied whole over what
			// was drawn before.
			forEachRun(first, r.right - r.left + 1, w,
			           [&](int at, int column, int n) { copyRun(out + at, src + column, n); });
		}
	} else if (l.bpp == 1 && l.scaleW == 1 && l.scaleH == 1) {
		const int first = (r.left + l.hScroll) % w;
		const uint16 *palette = l.outputPalette;
		for (int y = r.top; y <= r.bottom && y < l.height; ++y) {
			const byte *src = l.pixels + y * l.pitch;
			Pixel *out = (Pixel *)(dst + y * dstPitch) + r.left;
			forEachRun(first, r.right - r.left + 1, w, [&](int at, int column, int n) {
				if (palette)
					indexedRun(out + at, src + column, n, l.isBottomLayer,
					           [palette](byte c) { return (Pixel)palette[c & 15]; });
				else
					indexedRun(out + at, src + column, n, l.isBottomLayer, [](byte c) { return (Pixel)c; });
			});
		}
	} else if (l.bpp == 1 || l.bpp == 2) {
		// Doubling exists for two-byte layers alone, so an 8-bit layer has to be set up at scale
		// 1.
		error("TownsScreen::updateOutputBuffer(): Unsupported scale mode");
	} else {
		error("TownsScreen::updateOutputBuffer(): Unsupported pixel format");
	}
}

void TownsScreen::updateOutputBuffer() {
	Graphics::Surface *screen = _system->lockScreen();
	if (!screen || !screen->getPixels())
		error("TownsScreen::updateOutputBuffer(): Failed to allocate screen buffer");
	// The rectangles were clipped to the size read at construction; a smaller surface clips again.
	const int16 maxRight = (int16)(MIN<int>(_width, screen->w) - 1),
	            maxBottom = (int16)(MIN<int>(_height, screen->h) - 1);
	byte *dst = (byte *)screen->getPixels();
	for (TownsScreenLayer &l : _layers) {
		if (!l.visible || !l.allocated)
			continue;
		// r is a copy, so clamping it to this surface leaves the recorded list as it is for the
		// next layer.
		for (DirtyRect r : _dirtyRects) {
			r.right = MIN(r.right, maxRight);
			r.bottom = MIN(r.bottom, maxBottom);
			if (r.right < r.left || r.bottom < r.top)
				continue;
			if (screen->format.bytesPerPixel == 2)
				outputLayer<uint16>(l, r, dst, screen->pitch, maxRight + 1, maxBottom + 1);
			else
				outputLayer<byte>(l, r, dst, screen->pitch, maxRight + 1, maxBottom + 1);
		}
	}
	_system->unlockScreen();
	_dirtyRects.clear();
	_dirtyRectCount = 0;
}

} // namespace Quarn
