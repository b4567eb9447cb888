// The small drawing operations on the virtual screens: fills and copies, restoring a rectangle
// from the back buffer, taking printed text down, boxes, pixels and lines. Each marks what it
// changed and keeps the text surface in step where text lies on it.

#include "engines/quarn/gfx/primitives.h"
#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"

#include <cassert>
#include <cstring>

namespace Quarn {

namespace {

const int kLightsOn = 2;   // the room's lights: the back buffer shows
const int kFlashlight = 4; // the flashlight lights a part of a dark room

// The bytes a virtual screen's buffers hold: the room area has four spare rows for scrolling.
uint32 bufferBytes(const VirtScreen &vs) {
	return (uint32)vs.pitch * (uint32)(vs.h + (vs.number == kRoomScreen ? 4 : 0));
}

} // namespace

void fill(byte *dst, int dstPitch, uint16 color, int w, int h, byte bytesPerPixel) {
	// Width counts pixels, but dstPitch counts bytes. A height of 0 stops here, so callers drop
	// empty rectangles first.
	assert(h > 0 && "h > 0");
	assert(dst != nullptr && "dst != nullptr");
	if (bytesPerPixel == 2) {
		for (; h > 0; --h, dst += dstPitch)
			for (int x = 0; x < w; ++x)
				WRITE_UINT16(dst + 2 * x, color);
		return;
	}
	for (; h > 0; --h, dst += dstPitch)
		memset(dst, (byte)color, (size_t)w);
}

void blit(byte *dst, int dstPitch, const byte *src, int srcPitch, int w, int h, byte bytesPerPixel) {
	assert(w > 0 && "w > 0");
	assert(h > 0 && "h > 0");
	assert(src != nullptr && "src != nullptr");
	assert(dst != nullptr && "dst != nullptr");
	const size_t row = (size_t)w * bytesPerPixel;
	// When both buffers have no gap between rows, the whole block goes in one copy. Both paths use
	// memcpy, so source and destination must not overlap.
	if ((size_t)dstPitch == row && (size_t)srcPitch == row) {
		memcpy(dst, src, row * h);
		return;
	}
	for (; h > 0; --h, dst += dstPitch, src += srcPitch)
		memcpy(dst, src, row);
}

void clear8Col(byte *dst, int dstPitch, int height, byte bytesPerPixel, bool nes) {
	for (; height > 0; --height, dst += dstPitch)
		memset(dst, nes ? 29 : 0, 8 * (size_t)bytesPerPixel);
}

void QuarnEngine::fillTextSurface(int left, int top, int right, int bottom, byte value) {
	if (!_textSurface.getPixels())
		return;
	// Coordinates are in text surface pixels, already multiplied by the caller, with right and
	// bottom exclusive. Clipping here lets callers pass rectangles that stick out, and the test
	// below keeps an empty one from fill().
	left = MAX(left, 0);
	top = MAX(top, 0);
	right = MIN<int>(right, _textSurface.w);
	bottom = MIN<int>(bottom, _textSurface.h);
	if (left >= right || top >= bottom)
		return;
	fill((byte *)_textSurface.getBasePtr(left, top), _textSurface.pitch, value, right - left, bottom - top, 1);
}

void QuarnEngine::clearCharsetMask() {
	_gdi->clearCharsetMask();
}

void QuarnEngine::restoreBackground(Common::Rect rect, byte backColor) {
	int left = rect.left, right = rect.right, top = rect.top, bottom = rect.bottom;
	if (left >= right)
		return;
	top = MAX(top, 0);
	if (bottom <= top)
		return;
	// The top row alone picks the screen. A rectangle that reaches into the next screen is cut at
	// this one's lower edge below.
	VirtScreen *vs = findVirtScreen(top);
	if (!vs || left > vs->w)
		return;

	// The maps are chosen per screen, as the verb band shows the upper 32 Amiga colours and the
	// other screens the lower 32.
	if (isAmigaAtlantis())
		backColor = vs->number == kLowerBand ? _verbColorMap[backColor] : _roomPalette[backColor];
	else if (_game.platform == Common::kPlatformNES)
		backColor = 29;

	top -= vs->top;
	bottom -= vs->top;
	left = MAX(left, 0);
	right = MIN<int>(right, vs->w);
	top = MAX(top, 0);
	bottom = MIN<int>(bottom, vs->h);
	// This release redraws its verb band's strips to the right edge; only the given rectangle is
	// restored: the verbs right of it keep their text.
	int dirtyRight = right;
	if (_game.platform == Common::kPlatformFMTowns && _game.id == GID_MONKEY && _game.version == 5 &&
	    vs->number == kLowerBand && bottom <= 154)
		dirtyRight = MIN<int>(319, vs->w);

	// Marking comes before the test for an empty rectangle and uses dirtyRight, which can lie
	// beyond the part that is restored.
	markRectAsDirty((VirtScreenNumber)vs->number, left, dirtyRight, top, bottom, kUsageBitRestored);
	const int width = right - left, height = bottom - top;
	if (height <= 0 || width <= 0)
		return;
	const byte bpp = (byte)vs->format.bytesPerPixel;
	const int m = _textSurfaceMultiplier;
	const bool towns = _game.platform == Common::kPlatformFMTowns;

	// The back buffer can serve only while a room is loaded and lit. In the other cases the area
	// is filled with backColor further down.
	if (vs->hasBackBuffer && _currentRoom && (getCurrentLights() & kLightsOn)) {
		blit(vs->getPixels(left, top), vs->pitch, vs->getBackPixels(left, top), vs->pitch, width, height, bpp);
		// Text on the room screen lies on the text surface, so copying the background does not
		// remove it; the same rectangle is cleared there, scaled by the multiplier. With m = 2,
		// column 10 becomes 20.
		if (vs->number == kRoomScreen && _charset && _charset->_hasMask) {
			if (towns)
				fillTextSurface(left * m, (vs->top + top) * m, right * m, (vs->top + bottom) * m, 0);
			else
				fillTextSurface(left * m, (vs->top + top - _viewTop) * m, right * m, (vs->top + bottom - _viewTop) * m,
				                kTextTransparent);
		}
		return;
	}
	if (towns) {
		// The text surface value carries the colour in both nibbles: 5 becomes 0x55. The changed
		// value is also what fills the screen below.
		backColor = (byte)(backColor | backColor << 4);
		fillTextSurface(left * m, (vs->top + top) * m, right * m, (vs->top + bottom) * m, backColor);
	} else if (_macScreen) {
		fillTextSurface(left * m, (vs->top + top - _viewTop) * m, right * m, (vs->top + bottom - _viewTop) * m,
		                kTextTransparent);
	}
	const uint16 colour = (_game.features & GF_16BIT_COLOR) ? _16BitPalette[backColor] : backColor;
	fill(vs->getPixels(left, top), vs->pitch, colour, width, height, bpp);
}

void QuarnEngine::restoreCharsetBg() {
	// The pen goes where slot 0 now prints: a version-5 print that gives its place with its text
	// keeps the defaults as they were, and would otherwise print at them.
	_nextLeft = _string[0].xpos;
	_nextTop = _string[0].ypos + _viewTop;
	// The pen above is moved even when there is no text to take down. The force flag lets the rest
	// run without a mask.
	if (!_charset || (!_charset->_hasMask && !_forceCharsetBgRestore))
		return;
	_forceCharsetBgRestore = false;
	// The text state is reset before the early returns below, so the text counts as gone whichever
	// way the function ends.
	_charset->_hasMask = false;
	_charset->_str.left = -1;
	_charset->_left = -1;
	const int id = _charset->_textScreenID;
	// A number that names no screen falls back to the room screen, which keeps the index inside
	// the array.
	VirtScreen *vs = &_virtscr[id >= 0 && id < kNumVirtScreens ? id : kRoomScreen];

	if (_game.id == GID_INDY3 && _macGui && vs->number == kUpperBand) {
		// The Macintosh interface's text box stands there instead.
		mac_hideIndy3TextBox();
		return;
	}
	if (!vs->h)
		return;
	markRectAsDirty((VirtScreenNumber)vs->number, 0, vs->w, 0, vs->h, kUsageBitRestored);
	const byte bpp = (byte)vs->format.bytesPerPixel;
	if (vs->hasBackBuffer && _currentRoom && (getCurrentLights() & kLightsOn)) {
		// The room screen's pixels are not copied: its text is on the text surface, which is
		// cleared at the end.
		if (vs->number != kRoomScreen)
			blit(vs->getPixels(0, 0), vs->pitch, vs->getBackPixels(0, 0), vs->pitch, vs->w, vs->h, bpp);
	} else if (!(_game.version <= 3 && isMessageBannerActive() && (getCurrentLights() & kFlashlight))) {
		fill(vs->getPixels(0, 0), vs->pitch, _game.platform == Common::kPlatformNES ? 29 : 0, vs->w, vs->h, bpp);
	}
	if (vs->hasBackBuffer || _macScreen)
		clearTextSurface();
}

void QuarnEngine::clearRoomAreaText() {
	if (!_charset)
		return;
	// Pretending that masked text stands on the room screen gets restoreCharsetBg() past its early
	// return and makes it choose that screen.
	_charset->_textScreenID = kRoomScreen;
	_charset->_hasMask = true;
	restoreCharsetBg();
}

void QuarnEngine::drawBox(int x, int y, int x2, int y2, int color) {
	VirtScreen *vs = findVirtScreen(y);
	if (!vs)
		return;
	// This must not touch -1, which asks for a copy of the background and is no colour.
	if (isAmigaAtlantis() && color >= 0 && color < 256)
		color = vs->number == kLowerBand ? _verbColorMap[color] : _roomPalette[color];

	// The corners may come in either order and both are part of the box, hence the + 1 that makes
	// right and bottom exclusive: 10 to 10 is one pixel wide.
	int left = MIN(x, x2), right = MAX(x, x2) + 1;
	int top = MIN(y, y2) - vs->top, bottom = MAX(y, y2) + 1 - vs->top;
	if (left >= vs->w || right < 0 || top > vs->h || bottom < 0)
		return;
	left = MAX(left, 0);
	right = MIN<int>(right, vs->w);
	top = MAX(top, 0);
	bottom = MIN<int>(bottom, vs->h);
	if (left >= right || top >= bottom)
		return;
	const int width = right - left, height = bottom - top;
	const bool towns = _game.platform == Common::kPlatformFMTowns;
	const int m = _textSurfaceMultiplier;
	const byte bpp = (byte)vs->format.bytesPerPixel;
	// These rows are for the text surface, which counts from the view's top; top and bottom
	// themselves are relative to the virtual screen.
	const int textTop = (vs->top + top - _viewTop) * m, textBottom = (vs->top + bottom - _viewTop) * m;

	if (!(towns && _game.version == 3 && vs->number != kUpperBand))
		markRectAsDirty((VirtScreenNumber)vs->number, left, right, top, bottom);

	if (color == -1) {
		if (towns)
			return;
		if (vs->number != kRoomScreen)
			error("can only copy bg to main window");
		blit(vs->getPixels(left, top), vs->pitch, vs->getBackPixels(left, top), vs->pitch, width, height, bpp);
		if (_charset && _charset->_hasMask)
			fillTextSurface(left * m, textTop, right * m, textBottom, kTextTransparent);
		return;
	}
	// In these two games 254 asks for a repaint of the area and 255 draws nothing; neither reaches
	// the fills below as a colour.
	if (towns && (_game.id == GID_MONKEY2 || _game.id == GID_ATLANTIS) && (color == 254 || color == 255)) {
		if (color == 254)
			towns_addRepaintRect(left, top, right, bottom);
		return;
	}
	if (_game.heversion >= 60) {
		// The high bits select an operation and are tested in this order: 0x2000 copies back
		// buffer to screen, 0x4000 screen to back buffer, and 0x8000 fills both with the low 15
		// bits. With none of them set, only the screen is filled.
		if (color & 0x2000) {
			if (vs->hasBackBuffer)
				blit(vs->getPixels(left, top), vs->pitch, vs->getBackPixels(left, top), vs->pitch, width, height, bpp);
		} else if (color & 0x4000) {
			if (vs->hasBackBuffer)
				blit(vs->getBackPixels(left, top), vs->pitch, vs->getPixels(left, top), vs->pitch, width, height, bpp);
		} else if (color & 0x8000) {
			fill(vs->getPixels(left, top), vs->pitch, (uint16)(color & 0x7FFF), width, height, bpp);
			if (vs->hasBackBuffer)
				fill(vs->getBackPixels(left, top), vs->pitch, (uint16)(color & 0x7FFF), width, height, bpp);
		} else {
			fill(vs->getPixels(left, top), vs->pitch, (uint16)color, width, height, bpp);
		}
		return;
	}
	if (_game.features & GF_16BIT_COLOR) {
		fill(vs->getPixels(left, top), vs->pitch, _16BitPalette[color & 0xFF], width, height, bpp);
		return;
	}
	if (towns) {
		// Multiplying by 17 repeats the low nibble in the high one: 5 becomes 85, or 0x55.
		color = (color & 15) * 17;
		if (!(_game.version == 3 && vs->number == kUpperBand))
			towns_fillTextLayer(left * m, textTop, width * m, textBottom - textTop, color);
		if (vs->number == kBannerStrip) {
			// The banner strip is drawn at multiplied coordinates, so the earlier clipping no
			// longer suffices and the size is cut again. With m = 2, a box at column 200 on a
			// screen 640 wide has 240 columns left.
			const int w = MIN(width * m, vs->w - left * m), h = MIN(height * m, vs->h - top * m);
			if (w > 0 && h > 0)
				fill(vs->getPixels(left * m, top * m), vs->pitch, (byte)color, w, h, bpp);
		} else
			fillTextSurface(left * m, textTop, right * m, textBottom, (byte)color);
		if ((_game.id == GID_MONKEY && _game.version == 5) || (_game.version == 3 && vs->number == kUpperBand))
			fill(vs->getPixels(left, top), vs->pitch, (byte)color, width, height, bpp);
		return;
	}
	if (_macScreen)
		fillTextSurface(left * m, textTop, right * m, textBottom, kTextTransparent);
	fill(vs->getPixels(left, top), vs->pitch, (byte)color, width, height, bpp);
}

void QuarnEngine::drawPixel(VirtScreen *vs, int x, int y, int16 color, bool toBackBuffer) {
	const int maxX = _isIndy4Japanese ? _screenWidth : _screenWidth + 8;
	if (!vs || x < 0 || x >= maxX || y < 0 || y >= _screenHeight)
		return;
	const int row = y + _viewTop - vs->top;
	// A row outside the screen, or a pixel past its buffer, is not drawn.
	if (row < 0 || row >= vs->h)
		return;
	const int m = vs->number == kBannerStrip && _textSurfaceMultiplier == 2 ? 2 : 1;
	const int bpp = vs->format.bytesPerPixel;
	auto put = [&](byte *buffer, int column) {
		// The offset is in bytes and includes the scroll position, so it is checked against the
		// whole buffer and not against the visible width. A null buffer, such as a screen without
		// a back buffer, is passed over.
		const uint32 at = (uint32)row * vs->pitch + (uint32)column * bpp;
		if (!buffer || at + bpp > bufferBytes(*vs))
			return;
		if (bpp == 2)
			WRITE_UINT16(buffer + at, (uint16)color);
		else
			buffer[at] = (byte)color;
	};
	if (toBackBuffer) {
		put(vs->backBuffer, x + vs->scrollX);
	} else {
		// On a doubled banner strip one pixel covers two columns: x = 5 writes columns 10 and 11.
		for (int k = 0; k < m; ++k)
			put((byte *)vs->pixels, vs->scrollX + x * m + k);
	}
	markRectAsDirty((VirtScreenNumber)vs->number, x * m, x * m + m, row, row + 1);
}

void QuarnEngine::drawLine(int x1, int y1, int x2, int y2, int color) {
	if ((_game.platform == Common::kPlatformFMTowns && _game.version == 5) ||
	    (_game.platform == Common::kPlatformMacintosh && _game.version >= 4)) {
		// These platforms fill the box between the two end points, which is a line only when it
		// runs straight across or down.
		drawBox(x1, y1 + _viewTop, x2, y2 + _viewTop, color);
		return;
	}
	VirtScreen *vs = findVirtScreen(y1);
	if (!vs)
		return;
	// A colour of -1 draws a line whose pixels alternate between the palette's matches for white
	// and black, white first.
	const int black = findPaletteColorFromRGB(_currentPalette, 0, 0, 0);
	const int white = findPaletteColorFromRGB(_currentPalette, 252, 252, 252);
	const bool alternate = color == -1;
	int colour = alternate ? white : color;

	int x = x1, y = y1;
	drawPixel(vs, x, y, (int16)colour);
	const int dx = x2 - x1, dy = y2 - y1;
	const int adx = ABS(dx), ady = ABS(dy);
	const int steps = MAX(adx, ady);
	const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
	int ex = 0, ey = 0;
	// Both sums grow by their axis length and step when they exceed the longer one. As they start
	// at 0, the first round moves nothing, which is why there is one round more than steps. From
	// 0,0 to 4,2 the pixels are 0,0, 1,0, 2,1, 3,1 and 4,2.
	for (int i = 0; i <= steps; ++i) {
		ex += adx;
		ey += ady;
		bool moved = false;
		if (ex > steps) {
			ex -= steps;
			x += sx;
			moved = true;
		}
		if (ey > steps) {
			ey -= steps;
			y += sy;
			moved = true;
		}
		// Without this the starting pixel would be drawn twice and the alternation would be one
		// colour out. A line of zero length stays a single pixel.
		if (!moved)
			continue;
		drawPixel(vs, x, y, (int16)colour);
		if (alternate)
			colour = colour == white ? black : white;
	}
}

} // namespace Quarn
