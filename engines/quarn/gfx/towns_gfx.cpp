// The engine's side of the FM-Towns layers: virtual-screen strips written into the two layers,
// the smooth scroll that moves layer 0 a pixel at a time, and the per-frame composition.

#include "common/endian.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/gfx/towns_screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

// C++ gives a remainder the sign of the left operand, so a negative one is lifted by one width:
// wrap(-8, 512) is 504 and wrap(520, 512) is 8. width must not be zero.
int wrap(int v, int width) {
	v %= width;
	return v < 0 ? v + width : v;
}

} // namespace

// Replaces an earlier screen together with both layers' contents, so the scroll request, timer and
// column restart at zero along with the new layers' hScroll. Layer 0 is sized in game pixels and
// enlarged by m on output; layer 1 is sized in output pixels already.
void QuarnEngine::towns_setupLayers() {
	delete _townsScreen;
	_townsScreen = new TownsScreen(_system);
	const int m = _textSurfaceMultiplier;
	const bool sixteen = _system->getScreenFormat().bytesPerPixel == 2;
	_townsScreen->setupLayer(0, 512, _screenHeight, m, m, sixteen ? 32767 : 256, nullptr);
	_townsScreen->setupLayer(1, _screenWidth * m, _screenHeight * m, 1, 1, 16, _textPalette);
	_townsScrollRequest = 0;
	_townsScrollTimer = 0;
	_townsScrollColumn = 0;
}

// Copies a rectangle of a virtual screen, given in game pixels, into the layers. A screen bound
// for the text layer is merged with its text there; otherwise the picture goes to layer 0 and the
// text to layer 1, so that text stands still while layer 0 scrolls.
void QuarnEngine::towns_drawStripToScreen(VirtScreen *vs, int dstX, int dstY, int srcX, int srcY, int width,
                                          int height) {
	if (!_townsScreen || width <= 0 || height <= 0)
		return;
	assert(_textSurface.getPixels() && "_textSurface.getPixels()");
	const bool banner = vs->number == kBannerStrip;
	const int m = banner ? 1 : _textSurfaceMultiplier;
	TownsScreenLayer &l0 = *_townsScreen->layer(0), &l1 = *_townsScreen->layer(1);
	if (!l1.allocated)
		return;

	// Source rows past the virtual screen, text rows past the text surface and layer rows past
	// their layer are never read or written. A scrolled room's window runs on into the rows
	// below (its buffer is one run of bytes with four spare rows), so the width is held to the
	// buffer's end rather than to the row's.
	const int srcCol = srcX + vs->scrollX;
	const int bpp = vs->format.bytesPerPixel;
	height = MIN(height, (int)vs->h - srcY);
	if (srcX < 0 || srcY < 0 || width <= 0 || height <= 0 || bpp <= 0)
		return;
	const int64 bufferEnd = (int64)vs->pitch * (vs->h + (vs->number == kRoomScreen ? 4 : 0));
	const int64 lastRow = (int64)(srcY + height - 1) * vs->pitch;
	// The last row has the least buffer after its start, so it sets the width for the whole
	// rectangle. Reading a 320-byte-pitch screen down to its last row from column 300, with one
	// byte a pixel and no spare rows, leaves 20 pixels.
	width = (int)MIN<int64>(width, (bufferEnd - lastRow) / bpp - srcCol);
	if (width <= 0)
		return;
	const int X = dstX * m, Y = dstY * m, W = width * m;
	const int textTop = (srcY + vs->top - _viewTop) * m;
	const byte *src = (const byte *)vs->getBasePtr(srcCol, srcY);
	auto textRow = [&](int row) -> const byte * {
		const int y = textTop + row, x = srcX * m;
		if (y < 0 || y >= _textSurface.h || x >= _textSurface.w)
			return nullptr;
		return (const byte *)_textSurface.getBasePtr(x, y);
	};
	const int textCols = MAX(0, MIN(W, (int)_textSurface.w - srcX * m));

	const bool toTextLayer = banner || (vs->number != kRoomScreen && _game.id != GID_ZAK && _game.id != GID_INDY3);
	if (toTextLayer) {
		if (m != 1 && m != 2)
			error("QuarnEngine::towns_drawStripToScreen(): Unexpected text surface multiplier %d", m);
		for (int row = 0; row < height; ++row, src += vs->pitch) {
			for (int sub = 0; sub < m; ++sub) {
				const int ly = Y + row * m + sub;
				if (ly < 0 || ly >= l1.height)
					continue;
				byte *dst = l1.pixels + ly * l1.pitch;
				const byte *text = banner ? nullptr : textRow(row * m + sub);
				for (int i = 0; i < W; ++i) {
					// Layer 1 has 16 colours, so the picture keeps its low four bits. i / m
					// repeats source pixels: with m = 2, columns 0 and 1 both read src[0]. A text
					// pixel other than 0 covers the result.
					const byte g = src[i / m] & 15;
					const byte t = text && i < textCols ? text[i] : 0;
					dst[wrap(X + i, l1.width)] = t ? t : g;
				}
			}
		}
	} else {
		if (l0.allocated) {
			// Columns count from _townsScrollColumn, where the scroll will end, and not from
			// hScroll, where it stands now. The strip is in its right place on screen once the
			// pending scroll has run out.
			const int col = wrap(dstX + _townsScrollColumn, l0.width);
			const byte *s = src;
			for (int row = 0; row < height; ++row, s += vs->pitch) {
				const int ly = dstY + row;
				if (ly < 0 || ly >= l0.height)
					continue;
				byte *dst = l0.pixels + ly * l0.pitch;
				for (int i = 0, c = col; i < width; ++i, c = c + 1 == l0.width ? 0 : c + 1) {
					// Two-byte pixels are stored as finished colours, so a later change to
					// _16BitPalette does not reach what is already in the layer.
					if (l0.bpp == 2)
						WRITE_UINT16(dst + 2 * c, _16BitPalette[s[i]]);
					else
						dst[c] = s[i];
				}
			}
		}
		for (int row = 0; row < height * m; ++row) {
			const int ly = Y + row;
			const byte *text = textRow(row);
			if (ly < 0 || ly >= l1.height || !text)
				continue;
			byte *dst = l1.pixels + ly * l1.pitch;
			for (int i = 0; i < textCols; ++i)
				dst[wrap(X + i, l1.width)] = text[i];
		}
	}
	_townsScreen->addDirtyRect(X, Y, W, height * m);
}

void QuarnEngine::towns_updateGfx() {
	if (!_townsScreen)
		return;
	const uint32 now = _system->getMillis();
	if (!_townsScrollCatchUp) {
		int32 total = 0;
		for (uint32 d : _lastUpdateTimes)
			total += (int32)d;
		_townsScrollCatchUp = total > 339;
	}

	if (_enableSmoothScrolling) {
		const int m = _textSurfaceMultiplier;
		const VirtScreen &room = _virtscr[kRoomScreen];
		const int top = room.top * m, bottom = top + room.h * m;
		TownsScreenLayer &l0 = *_townsScreen->layer(0);
		// One step is due every 16 ms. With the timer at 1000 and now at 1040, catching up takes
		// the steps of 1000, 1016 and 1032 and leaves 1048; without it a single step is taken and
		// the timer stands at 1016. A timer of 0 starts from now.
		while (now >= _townsScrollTimer) {
			_townsScrollTimer = (_townsScrollTimer ? _townsScrollTimer : now) + 16;
			if (l0.allocated)
				_townsScreen->scrollLayerStep(0, _townsScrollRequest, top, bottom, VAR(VAR_TIMER_NEXT) == 0);
			if (_smoothScrollCatchUp && l0.pendingScroll)
				++_scrollRefreshCount;
			// The first step has added the request to pendingScroll, so further turns pass 0 and
			// carry on with what is pending.
			_townsScrollRequest = 0;
			if (!_townsScrollCatchUp)
				break;
		}
	}
	_townsScreen->update16BitPalette();
	_townsScreen->updateOutputBuffer();
}

void QuarnEngine::towns_refreshLayers() {
	if (!_townsScreen)
		return;
	_townsScreen->update16BitPalette();
	_townsScreen->updateOutputBuffer();
}

void QuarnEngine::towns_toggleLayers(int mask) {
	if (_townsScreen)
		_townsScreen->toggleLayers(mask);
}

void QuarnEngine::towns_clearLayer(int layer) {
	if (_townsScreen)
		_townsScreen->clearLayer(layer);
}

void QuarnEngine::towns_fillTextLayer(int x, int y, int w, int h, int colour) {
	if (_townsScreen)
		_townsScreen->fillRect(1, x, y, w, h, colour);
}

// This is an exchange, so a second call with nothing drawn in between puts both the layer and the
// virtual screen back.
void QuarnEngine::towns_swapVirtScreenArea(VirtScreen *vs) {
	if (!_townsScreen || !vs || !vs->getPixels())
		return;
	// The banner strip stands at text-surface resolution already.
	const int m = vs->number == kBannerStrip ? 1 : _textSurfaceMultiplier;
	const int w = MIN<int>(vs->w, vs->pitch / vs->format.bytesPerPixel - vs->scrollX);
	_townsScreen->swapAreaWithBuffer(1, 0, vs->top * m, w, vs->h, vs->getPixels(0, 0));
}

// Direction is 1 or -1. For 1 on a 512-column layer, _townsScrollColumn goes from 0 to 504 and
// strip 0 is drawn at columns 504 to 511, out of sight to the left, before the pending 8 pixels
// bring it in. The column has to move before the strip is cleared and redrawn.
void QuarnEngine::towns_feedScrollStrip(int direction) {
	const int strip = direction < 0 ? _gdi->_numStrips - 1 : 0;
	if (_townsScreen && _enableSmoothScrolling && !_fastMode) {
		const TownsScreenLayer &l0 = *_townsScreen->layer(0);
		const int room = _virtscr[kRoomScreen].w;
		towns_awaitScrollPosition(-direction, 0);
		// The wait above lets a scroll the opposite way finish. This one keeps the new strip
		// within the hidden columns: with 512 in the layer and 320 in the room, at most 184 pixels
		// may be pending before 8 more are asked for.
		towns_awaitScrollPosition(direction, direction * (l0.width - room - 8));
		_townsScrollRequest += direction * 8;
		_townsScrollColumn = wrap(_townsScrollColumn - direction * 8, l0.width);
		towns_clearLayerColumn(strip);
	}
	redrawBgStrip(strip, 1);
}

void QuarnEngine::towns_clearLayerColumn(int strip) {
	if (!_townsScreen)
		return;
	TownsScreenLayer &l0 = *_townsScreen->layer(0);
	if (!l0.allocated)
		return;
	const int col = wrap(_townsScrollColumn + strip * 8, l0.width);
	// Version 5 keeps its interface above and below the rows the room scrolls in.
	const int first = _game.version == 5 ? 90 : 0, last = _game.version == 5 ? 145 : _screenHeight - 1;
	for (int y = first; y <= last && y < l0.height; ++y) {
		byte *row = l0.pixels + y * l0.pitch;
		for (int i = 0; i < 8; ++i)
			memset(row + wrap(col + i, l0.width) * l0.bpp, 0, l0.bpp);
	}
}

// Waits until the pending scroll equals limit (direction 0), is no greater (1) or is no less
// (other values). The position counts only when no request is outstanding, since a request has yet
// to be added to pendingScroll.
void QuarnEngine::towns_awaitScrollPosition(int direction, int limit) {
	while (!shouldQuit()) {
		if (!_townsScreen)
			return;
		if (!_townsScrollRequest) {
			const int p = _townsScreen->layer(0)->pendingScroll;
			if (direction == 0 ? p == limit : direction == 1 ? p <= limit : p >= limit)
				return;
		}
		waitForTimer(0);
	}
}

// Brings the new room picture in strip by strip, from its last strip for direction 1 and from its
// first for -1. Strips are drawn into hidden columns ahead of the scroll, and the closing loop
// waits for the remaining pixels.
void QuarnEngine::towns_scrollTransition(int direction) {
	if (!_townsScreen)
		return;
	VirtScreen &vs = _virtscr[kRoomScreen];
	const TownsScreenLayer &l0 = *_townsScreen->layer(0);
	const int n = _gdi->_numStrips, m = _textSurfaceMultiplier;
	int g = direction == 1 ? (n - 1) * 8 : 0;
	towns_awaitScrollPosition(-direction, 0);
	for (int i = 0; i < n && !shouldQuit(); ++i) {
		_townsScrollColumn = wrap(_townsScrollColumn - direction * 8, l0.width);
		const uint32 t = _system->getMillis();
		towns_awaitScrollPosition(direction, direction * (l0.width - vs.w - 8));
		if (l0.allocated)
			_townsScreen->scrollLayerStep(0, direction * 8, vs.top * m, (vs.top + vs.h) * m, false);
		towns_drawStripToScreen(&vs, direction == 1 ? 0 : n * 8 - 8, vs.top, g, 0, 8, vs.h);
		const uint32 now = _system->getMillis();
		// Waits for what is left of 16 ms, converted to timer ticks and rounded down: 10 ms at a
		// frequency of 240 are 2 ticks.
		waitForTimer(t + 16 > now ? (int)((t + 16 - now) * _timerFrequency / 1000.0) : 0);
		g -= direction * 8;
	}
	while (!shouldQuit() && _townsScreen && (_townsScrollRequest || _townsScreen->layer(0)->pendingScroll))
		waitForTimer(0);
}

void QuarnEngine::towns_addRepaintRect(int left, int top, int right, int bottom) {
	if (_townsRepaintCount >= kNumTownsRepaintRects)
		return;
	Common::Rect &r = _townsRepaintRects[_townsRepaintCount++];
	r.left = (int16)left;
	r.top = (int16)top;
	r.right = (int16)right;
	r.bottom = (int16)bottom;
	_townsScreenFlags |= 1;
}

void QuarnEngine::towns_markRepaintRects() {
	const int s = _virtscr[kRoomScreen].scrollX;
	for (int i = 0; i < _townsRepaintCount; ++i) {
		const Common::Rect &r = _townsRepaintRects[i];
		// Rectangles are kept in room coordinates. With a scroll of 100, one from 90 to 200 is
		// marked from 0 to 100; one that ends at or before the scroll position is skipped.
		if (r.right - s > 320)
			markRectAsDirty(kRoomScreen, MAX(r.left - s, 0), 320, r.top, r.bottom, 0);
		else if (r.right > s)
			markRectAsDirty(kRoomScreen, MAX(r.left - s, 0), r.right - s, r.top, r.bottom, 0);
	}
}

void QuarnEngine::towns_clearRepaintRects() {
	_townsScreenFlags &= ~1;
	_townsRepaintCount = 0;
}

void QuarnEngine::towns_restoreSavedTextRect() {
	// A left of -1 means that no text area is saved, so a repeated call restores nothing twice.
	// The pen goes back to slot 0's position in both cases.
	if (_townsSavedStr.left != -1) {
		restoreBackground(_townsSavedStr);
		_townsSavedStr.left = -1;
		if (_charset)
			_charset->_hasMask = false;
	}
	_nextLeft = _string[0].xpos;
	_nextTop = _string[0].ypos;
}

} // namespace Quarn
