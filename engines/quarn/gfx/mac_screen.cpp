// The Macintosh releases' picture: the game's 320 x 200 screen doubled onto the 640-wide
// Macintosh surface, under the full-resolution text of the text surface for the older games,
// and plainly or smoothed (by the Scale2x rule) from a game-resolution copy for the newer ones.

#include "common/config-manager.h"
#include "common/system.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "graphics/scaler/advmame.h"

#include <cstring>

namespace Quarn {

namespace {

// The 2 x 2 pattern of each colour in the black-and-white mode: bit 3 top left, bit 2 top
// right, bit 1 bottom left, bit 0 bottom right.
byte macBWPattern(byte colour, int corner) {
	return (colour >> (3 - corner)) & 1 ? 15 : 0;
}

} // namespace

void macSmoothRect(const byte *src, int srcPitch, int srcW, int srcH, byte *dst, int dstPitch, int x0, int y0, int x1,
                   int y1) {
	if (x1 <= x0)
		return;
	// The Scale2x rule, a neighbour off the source being the pixel itself.
	for (int py = y0; py < y1; ++py) {
		const byte *row = src + py * srcPitch;
		const byte *above = py > 0 ? row - srcPitch : row;
		const byte *below = py + 1 < srcH ? row + srcPitch : row;
		byte *out0 = dst + 2 * py * dstPitch + 2 * x0;
		scale2xRow(out0, out0 + dstPitch, above + x0, row + x0, below + x0, 1, (unsigned)(x1 - x0), true, x0 == 0,
		           x1 == srcW);
	}
}

void QuarnEngine::mac_drawStripToScreen(VirtScreen *vs, int top, int x, int y, int width, int height) {
	if (_game.version <= 3)
		mac_outputStripDoubled(vs, top, x, y, width, height);
	else
		mac_updateCompositeBuffer(vs->getPixels(x, top), vs->pitch, x, y, width, height, false);
}

void QuarnEngine::mac_drawComposite(const byte *buf, int pitch, int x, int y, int width, int height) {
	mac_updateCompositeBuffer(buf, pitch, x, y, width, height, true);
}

void QuarnEngine::mac_outputStripDoubled(VirtScreen *vs, int top, int x, int dy, int width, int height) {
	if (!_macScreen || !_macScreen->getPixels())
		return;
	if (_macGui && vs->number == kLowerBand && _macGui->isVerbGuiActive())
		return;
	const int rowOffset = _macScreenDrawOffset;
	// Only what lands on both surfaces is drawn.
	width = MIN(width, MIN((int)_macScreen->w, (int)_textSurface.w) / 2 - x);
	height = MIN(height, MIN((int)_macScreen->h / 2 - (dy + rowOffset), (int)_textSurface.h / 2 - dy));
	height = MIN(height, (int)vs->h - top);
	if (width <= 0 || height <= 0 || x < 0 || dy < 0 || top < 0)
		return;
	const bool bw = _renderMode == Common::kRenderMacintoshBW;
	const bool shadow = bw && enhancementEnabled(8) && _shadowPalette;
	for (int row = 0; row < height; ++row) {
		const byte *src = vs->getPixels(x, top + row);
		for (int half = 0; half < 2; ++half) {
			const byte *text = (const byte *)_textSurface.getBasePtr(2 * x, 2 * (dy + row) + half);
			byte *dst = (byte *)_macScreen->getBasePtr(2 * x, 2 * (dy + row + rowOffset) + half);
			for (int col = 0; col < 2 * width; ++col) {
				if (text[col] != kTextTransparent)
					continue;
				byte p = src[col / 2];
				if (bw) {
					if (shadow)
						p = _shadowPalette[p];
					p = macBWPattern(p & 15, half * 2 + (col & 1));
				}
				dst[col] = p;
			}
		}
	}
	_system->copyRectToScreen(_macScreen->getBasePtr(2 * x, 2 * (dy + rowOffset)), _macScreen->pitch, 2 * x,
	                          2 * (dy + rowOffset), 2 * width, 2 * height);
}

void QuarnEngine::mac_updateCompositeBuffer(const byte *buffer, int pitch, int x, int y, int width, int height,
                                            bool expand) {
	if (!_macScreen || !_macScreen->getPixels())
		return;
	const int rowOffset = _macScreenDrawOffset;
	// A rectangle past the screen is clipped, never trusted.
	if (x < 0) {
		buffer -= x;
		width += x;
		x = 0;
	}
	if (y < 0) {
		buffer -= (ptrdiff_t)y * pitch;
		height += y;
		y = 0;
	}
	width = MIN(width, MIN((int)_screenWidth, (int)_macScreen->w / 2) - x);
	height = MIN(height, (int)_screenHeight - y);
	if (width <= 0 || height <= 0)
		return;
	const size_t size = (size_t)_screenWidth * _screenHeight;
	if (_macCompositeBuffer.size() != size) {
		_macCompositeBuffer.resize(size);
		memset(_macCompositeBuffer.data(), 0, size);
	}
	byte *composite = _macCompositeBuffer.data();
	for (int row = 0; row < height; ++row)
		memcpy(composite + (y + row) * _screenWidth + x, buffer + row * pitch, (size_t)width);

	byte *surface = (byte *)_macScreen->getBasePtr(0, 2 * rowOffset);
	const int surfacePitch = _macScreen->pitch;
	// The rows the surface shows.
	const int shownHeight = MIN((int)_screenHeight, (int)_macScreen->h / 2 - rowOffset);
	height = MIN(height, shownHeight - y);
	if (height <= 0)
		return;
	if (!_useMacGraphicsSmoothing) {
		for (int row = 0; row < height; ++row) {
			const byte *src = buffer + row * pitch;
			byte *d0 = surface + 2 * (y + row) * surfacePitch + 2 * x, *d1 = d0 + surfacePitch;
			for (int col = 0; col < width; ++col)
				d0[2 * col] = d0[2 * col + 1] = d1[2 * col] = d1[2 * col + 1] = src[col];
		}
		_system->copyRectToScreen(_macScreen->getBasePtr(2 * x, 2 * (y + rowOffset)), surfacePitch, 2 * x,
		                          2 * (y + rowOffset), 2 * width, 2 * height);
		return;
	}
	int x0 = x, y0 = y, x1 = x + width, y1 = y + height;
	if (expand) {
		x0 = MAX(x - 1, 0);
		y0 = MAX(y - 1, 0);
		x1 = MIN(x + width + 1, (int)_screenWidth);
		y1 = MIN(y + height + 1, shownHeight);
	}
	macSmoothRect(composite, _screenWidth, _screenWidth, _screenHeight, surface, surfacePitch, x0, y0, x1, y1);
	_system->copyRectToScreen(_macScreen->getBasePtr(2 * x0, 2 * (y0 + rowOffset)), surfacePitch, 2 * x0,
	                          2 * (y0 + rowOffset), 2 * (x1 - x0), 2 * (y1 - y0));
}

void QuarnEngine::mac_markSurfaceRectDirty(int x, int y, int w, int h) {
	const int top = _virtscr[kRoomScreen].top;
	markRectAsDirty(kRoomScreen, x / 2, (x + w) / 2 + ((x + w) & 1), y / 2 - top, (y + h) / 2 + ((y + h) & 1) - top, 0);
}

namespace {

// The text area's place on the Macintosh surface, left and top, above the picture's offset.
const int kIndy3TextBoxX = 96, kIndy3TextBoxY = 32;

// Fills (x0, y0) to (x1, y1) of a surface, cut to the surface.
void fillClipped(Graphics::Surface &s, int x0, int y0, int x1, int y1, byte colour) {
	Common::Rect r(MAX(x0, 0), MAX(y0, 0), MIN(x1, (int)s.w), MIN(y1, (int)s.h));
	if (s.getPixels() && r.right > r.left && r.bottom > r.top)
		s.fillRect(r, colour);
}

} // namespace

void QuarnEngine::mac_showIndy3TextBox() {
	Graphics::Surface *area = _macGui ? _macGui->getTextAreaSurface() : nullptr;
	if (!area || !area->getPixels() || !_macScreen || !_macScreen->getPixels())
		return;
	const int w = area->w, h = area->h;
	const int top = 2 * _macScreenDrawOffset + kIndy3TextBoxY;
	// The area's first two rows are left out; what would pass the surface is cut.
	const int cols = MIN(w, (int)_macScreen->w - kIndy3TextBoxX);
	const int rows = MIN(h - 2, (int)_macScreen->h - top);
	for (int row = 0; row < rows && cols > 0; ++row)
		memcpy(_macScreen->getBasePtr(kIndy3TextBoxX, top + row), area->getBasePtr(0, row + 2), (size_t)cols);
	// The picture does not show through the box.
	fillClipped(_textSurface, kIndy3TextBoxX, kIndy3TextBoxY, w + kIndy3TextBoxX, h + kIndy3TextBoxY - 2, 0);
	mac_markSurfaceRectDirty(kIndy3TextBoxX, kIndy3TextBoxY, w, h - 2);
}

void QuarnEngine::mac_hideIndy3TextBox() {
	Graphics::Surface *area = _macGui ? _macGui->getTextAreaSurface() : nullptr;
	if (!area || !_macScreen)
		return;
	const int w = area->w, h = area->h;
	const int top = 2 * _macScreenDrawOffset + kIndy3TextBoxY;
	fillClipped(*_macScreen, kIndy3TextBoxX, top, w + kIndy3TextBoxX, h + top - 2, 0);
	if (h > 1 && h < 32738) {
		fillClipped(_textSurface, kIndy3TextBoxX, kIndy3TextBoxY, w + kIndy3TextBoxX, h + kIndy3TextBoxY - 2,
		            kTextTransparent);
		mac_markSurfaceRectDirty(kIndy3TextBoxX, kIndy3TextBoxY, w, h - 2);
	}
}

void QuarnEngine::mac_clearIndy3CreditsBox() {
	if (!_macGui)
		return;
	_macGui->clearTextArea();
	mac_hideIndy3TextBox();
}

void QuarnEngine::mac_toggleSmoothing() {
	_useMacGraphicsSmoothing = !_useMacGraphicsSmoothing;
	ConfMan.setBool(Settings::kMacGraphicsSmoothing, _useMacGraphicsSmoothing);
	ConfMan.flushToDisk();
	const VirtScreenNumber screens[] = {kBannerStrip, kUpperBand, kLowerBand, kRoomScreen};
	for (VirtScreenNumber n : screens)
		markRectAsDirty(n, 0, 320, 0, 200, 0);
	if (_game.version >= 6)
		updateCursor();
}

Common::KeyState QuarnEngine::mac_showBannerAndPause(const char *msg, int32 waitTime) {
	_bannerShowing = true;
	byte buf[512];
	buf[0] = 0;
	if (msg)
		convertMessageCut((const byte *)msg, buf, sizeof(buf)); // a long text is cut, never the program
	_lastBannerText = (const char *)buf;
	if (_macGui)
		_macGui->drawBanner((const char *)buf);
	Common::KeyState key;
	if (waitTime != 0) {
		bool leftClick = false, rightClick = false;
		waitForGuiInput(waitTime, &key, &leftClick, &rightClick, false);
	}
	if (_macGui)
		_macGui->undrawBanner();
	clearInputState();
	_bannerShowing = false;
	return key;
}

} // namespace Quarn
