/*
 * Places the game picture and the overlay in the window and converts pointer positions between the
 * window and whichever of the two is active. recalculateDisplayAreas() derives both draw
 * rectangles from the window size, stretch mode, rotation and shake. setActiveArea() then copies
 * one of them, with its unrotated size, into _activeArea, which both conversions and warpMouse()
 * read. A changed rectangle therefore has no effect on the pointer until setActiveArea() runs
 * again. The last functions lay out and draw on-screen messages and pick a scale factor.
 */
#include "backends/graphics/windowed.h"

#include "common/ordered_rect.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/font.h"
#include "graphics/scalerplugin.h"

namespace {

bool isQuarterTurn(int rotation) {
	return rotation == 90 || rotation == 270;
}

} // namespace

WindowedGraphicsManager::WindowedGraphicsManager()
    : _windowWidth(0), _windowHeight(0), _rotationMode(0), _overlayVisible(false), _overlayInGUI(false),
      _gameScreenShakeXOffset(0), _gameScreenShakeYOffset(0), _forceRedraw(false), _cursorVisible(false),
      _cursorNeedsRedraw(false), _cursorLastInActiveArea(true), _cursorX(0), _cursorY(0) {
	// A zero size keeps activeAreaIsUsable() false, so warpMouse() does nothing until
	// setActiveArea() has supplied a real one.
	_activeArea.width = 0;
	_activeArea.height = 0;
}

void WindowedGraphicsManager::setActiveArea(bool overlay) {
	if (overlay) {
		_activeArea.drawRect = _overlayDrawRect;
		_activeArea.width = getOverlayWidth();
		_activeArea.height = getOverlayHeight();
	} else {
		_activeArea.drawRect = _gameDrawRect;
		_activeArea.width = getWidth();
		_activeArea.height = getHeight();
	}
}

void WindowedGraphicsManager::showOverlay(bool inGUI) {
	_overlayInGUI = inGUI;
	// Done before the early return, so a call while the overlay is already up can still switch the
	// pointer between game and overlay coordinates. With inGUI false the overlay shows but the
	// pointer stays in game coordinates.
	setActiveArea(inGUI);
	if (_overlayVisible)
		return;
	_overlayVisible = true;
	_forceRedraw = true;
	notifyActiveAreaChanged();
}

void WindowedGraphicsManager::hideOverlay() {
	if (!_overlayVisible)
		return;
	// Cleared so that a later recalculateDisplayAreas() keeps the game as the active area.
	_overlayInGUI = false;
	setActiveArea(false);
	_overlayVisible = false;
	_forceRedraw = true;
	notifyActiveAreaChanged();
}

void WindowedGraphicsManager::setShakePos(int shakeXOffset, int shakeYOffset) {
	if (shakeXOffset == _gameScreenShakeXOffset && shakeYOffset == _gameScreenShakeYOffset)
		return;
	_gameScreenShakeXOffset = shakeXOffset;
	_gameScreenShakeYOffset = shakeYOffset;
	// The shake is part of the draw rectangles, so they have to be worked out again for it to
	// show.
	recalculateDisplayAreas();
	_cursorNeedsRedraw = true;
}

// Returns the previous state, which lets a caller restore it later.
bool WindowedGraphicsManager::showMouse(bool visible) {
	const bool last = _cursorVisible;
	if (visible != last) {
		_cursorVisible = visible;
		_cursorNeedsRedraw = true;
	}
	return last;
}

// Covers the error() checks of both conversions: convertWindowToVirtual() stops on an empty draw
// rectangle, convertVirtualToWindow() on a zero size.
bool WindowedGraphicsManager::activeAreaIsUsable() const {
	return _activeArea.drawRect.width() > 0 && _activeArea.drawRect.height() > 0 && _activeArea.width > 0 &&
	       _activeArea.height > 0;
}

void WindowedGraphicsManager::warpMouse(int x, int y) {
	// Before the first mode there is nowhere to put the pointer.
	if (!activeAreaIsUsable())
		return;
	// Compared in virtual coordinates: on an enlarged picture several window pixels share one
	// virtual pixel, and a pointer already on the wanted one is left where it is.
	const Common::Point now = convertWindowToVirtual(_cursorX, _cursorY);
	if (now.x == x && now.y == y)
		return;
	const Common::Point p = convertVirtualToWindow(x, y);
	if (p.x != _cursorX || p.y != _cursorY)
		_cursorNeedsRedraw = true;
	_cursorX = p.x;
	_cursorY = p.y;
	setSystemMousePosition(p.x, p.y);
}

void WindowedGraphicsManager::handleResize(const int width, const int height) {
	// Stored first, so that handleResizeImpl() already finds the new size in the members.
	_windowWidth = width;
	_windowHeight = height;
	handleResizeImpl(width, height);
}

void WindowedGraphicsManager::recalculateDisplayAreas() {
	if (_windowHeight == 0)
		return;
	const SafeAreaInsets in = getSafeAreaInsets();
	const Common::Rect safeArea =
	    Common::orderedRect(in.left, in.top, _windowWidth - in.right, _windowHeight - in.bottom);
	const int scale = getGameRenderScale();
	const int gameW = getWidth() * scale, gameH = getHeight() * scale;
	// Aspects are 16.16 fixed point: a 320x200 game without correction gets (320 << 16) / 200 =
	// 104857, about 1.6. A game height of zero keeps 4:3 and avoids the division.
	frac_t aspect = kAspect4To3;
	if (getHeight() != 0 && !gameNeedsAspectRatioCorrection())
		aspect = (frac_t)(((int64)getWidth() << 16) / getHeight());
	populateDisplayAreaDrawRect(aspect, gameW, gameH, safeArea, _gameDrawRect);
	if (getOverlayHeight() != 0) {
		const int ow = getOverlayWidth(), oh = getOverlayHeight();
		// The overlay is fitted to the whole window, not to the safe area; getSafeOverlayArea()
		// reports which part of it the insets leave free.
		populateDisplayAreaDrawRect((frac_t)(((int64)ow << 16) / oh), ow, oh,
		                            Common::orderedRect(0, 0, _windowWidth, _windowHeight), _overlayDrawRect);
	}
	// _activeArea holds a copy of a draw rectangle, so it is refreshed before anyone is notified.
	setActiveArea(_overlayInGUI);
	notifyActiveAreaChanged();
}

// Picks a size by stretch mode, centres it, keeps it within the safe area and adds the shake. All
// of this happens along the picture's own axes; only the last step turns the result back to window
// axes.
void WindowedGraphicsManager::populateDisplayAreaDrawRect(const frac_t displayAspect, int width, int height,
                                                          const Common::Rect &safeArea, Common::Rect &drawRect) const {
	// Every divisor below is checked: a degenerate picture or window gives an empty rectangle.
	drawRect = Common::Rect();
	int mode = getStretchMode();
	if (mode > kStretchModeFitForceAspect || mode < 0)
		mode = kStretchModeFit;

	// On a quarter turn the picture's width runs along the window's height, so the safe bounds and
	// the window size are swapped here.
	int x0, x1, y0, y1, X, Y;
	if (isQuarterTurn(_rotationMode)) {
		x0 = safeArea.top;
		x1 = safeArea.bottom;
		y0 = safeArea.left;
		y1 = safeArea.right;
		X = _windowHeight;
		Y = _windowWidth;
	} else {
		x0 = safeArea.left;
		x1 = safeArea.right;
		y0 = safeArea.top;
		y1 = safeArea.bottom;
		X = _windowWidth;
		Y = _windowHeight;
	}
	const int safeW = x1 - x0, safeH = y1 - y0;
	if (displayAspect <= 0 || width <= 0 || height <= 0 || safeW <= 0 || safeH <= 0)
		return;

	int drawW, drawH;
	if (mode == kStretchModeCenter || mode == kStretchModePixelPerfect || mode == kStretchModeEvenPixels) {
		// The height that this width needs at the display aspect: 320 wide with an aspect of 87381
		// (4:3) gives 240, whatever height was passed in.
		const int aspectH = (int)(((int64)width << 16) / displayAspect);
		if (aspectH <= 0)
			return;
		if (safeW < width || safeH < aspectH) {
			// The smallest whole divisor that makes both sides fit, rounded up: 640x480 in 500x400
			// gives MAX(479 / 400, 639 / 500) + 1 = 2, so 320x240.
			const int n = MAX((aspectH - 1) / safeH, (width - 1) / safeW) + 1;
			drawW = width / n;
			drawH = aspectH / n;
		} else if (mode == kStretchModeCenter) {
			drawW = width;
			drawH = aspectH;
		} else if (mode == kStretchModePixelPerfect) {
			// The largest whole multiple that fits both ways: 320x240 in 1000x800 gives 3, so
			// 960x720.
			const int n = MIN(safeH / aspectH, safeW / width);
			drawW = width * n;
			drawH = aspectH * n;
		} else {
			// The width is a whole multiple of the source width and the height the nearest whole
			// multiple of the source height. For 320x200 with aspectH 240 in 1000x800, k = 3 gives
			// (720 + 100) / 200 = 4 rows per source row, so 960x800. A target that is too tall
			// lowers k.
			int k = safeW / width;
			int target = 0;
			for (; k >= 1; --k) {
				target = ((aspectH * k + height / 2) / height) * height;
				if (target <= safeH || k == 1)
					break;
			}
			if (k < 1)
				k = 1;
			drawW = width * k;
			// If rounding up is too tall even at k = 1, the plain aspect height is used; it fits,
			// as the first branch took the cases where it doesn't.
			drawH = target <= safeH ? target : aspectH;
		}
	} else {
		const int64 safeAspect = ((int64)safeW << 16) / safeH;
		if (mode == kStretchModeStretch) {
			drawW = safeW;
			drawH = safeH;
		} else if (mode == kStretchModeFitForceAspect) {
			if (safeAspect < kAspect4To3) {
				drawW = safeW;
				drawH = (int)(((int64)safeW << 16) / kAspect4To3);
			} else if (safeAspect == kAspect4To3) {
				drawW = safeW;
				drawH = safeH;
			} else {
				drawW = (int)(((int64)safeH * kAspect4To3) / 65536);
				drawH = safeH;
			}
		} else {
			// A safe area narrower than the picture limits the width, a wider one the height. In
			// 800x600 (87381) an aspect of 104857 gives 800x500.
			if (safeAspect < displayAspect) {
				drawW = safeW;
				drawH = (int)(((int64)safeW << 16) / displayAspect);
			} else if (safeAspect == displayAspect) {
				drawW = safeW;
				drawH = safeH;
			} else {
				drawW = (int)(((int64)displayAspect * safeH) / 65536);
				drawH = safeH;
			}
		}
	}

	const bool overflow = drawW > safeW || drawH > safeH;
	int x = (X - drawW) / 2, y = (Y - drawH) / 2;
	if (!overflow) {
		// The picture is centred in the whole window and moved only as far as the safe area
		// demands: 700 wide in a window of 1000 with safe bounds 200 to 1000, it goes from 150 to
		// 200.
		x = x0 > x ? x0 : MIN(x, x1 - drawW);
		y = y0 > y ? y0 : MIN(y, y1 - drawH);
	}
	// The shake is in game pixels; the overlay moves with the game.
	if (getWidth() > 0)
		x += (drawW * _gameScreenShakeXOffset) / getWidth();
	// Added after the clamping, so a shake may leave the safe area. An offset of 5 on a 240-line
	// game drawn 480 high moves it 10 window pixels.
	if (getHeight() > 0)
		y += (drawH * _gameScreenShakeYOffset) / getHeight();

	if (isQuarterTurn(_rotationMode))
		drawRect = Common::orderedRect(y, x, y + drawH, x + drawW);
	else
		drawRect = Common::orderedRect(x, y, x + drawW, y + drawH);
}

Common::Point WindowedGraphicsManager::convertWindowToVirtual(int x, int y) const {
	const Common::Rect &r = _activeArea.drawRect;
	const int w = _activeArea.width, h = _activeArea.height;
	const int dw = r.right - r.left, dh = r.bottom - r.top;
	if (dw == 0 || dh == 0)
		error("convertWindowToVirtual called without a valid draw rect");
	// Positions outside the picture count as its nearest edge pixel.
	x = CLIP<int>(x, r.left, r.right - 1);
	y = CLIP<int>(y, r.top, r.bottom - 1);
	const int xr = x - r.left, yr = y - r.top;
	int vx, vy;
	switch (_rotationMode) {
		case 90:
			// At 90 degrees virtual x runs down the window and virtual y runs against window x:
			// the top left corner of the draw rectangle is virtual (0, h - 1).
			vx = (yr * w + dh / 2) / dh;
			vy = (h - 1) - (xr * h + dw / 2) / dw;
			break;
		case 180:
			vx = (w - 1) - (xr * w + dw / 2) / dw;
			vy = (h - 1) - (yr * h + dh / 2) / dh;
			break;
		case 270:
			vx = (w - 1) - (yr * w + dh / 2) / dh;
			vy = (xr * h + dw / 2) / dw;
			break;
		default:
			vx = (xr * w + dw / 2) / dw;
			vy = (yr * h + dh / 2) / dh;
			break;
	}
	// Rounding to nearest can step one past the end: with 320 pixels drawn 640 wide, xr = 639
	// gives (204480 + 320) / 640 = 320, which is cut to 319.
	return Common::Point((int16)CLIP<int>(vx, 0, MAX(w - 1, 0)), (int16)CLIP<int>(vy, 0, MAX(h - 1, 0)));
}

Common::Point WindowedGraphicsManager::convertVirtualToWindow(int x, int y) const {
	const Common::Rect &r = _activeArea.drawRect;
	const int w = _activeArea.width, h = _activeArea.height;
	const int dw = r.right - r.left, dh = r.bottom - r.top;
	if (w == 0 || h == 0)
		error("convertVirtualToWindow called without a valid draw rect");
	// Mirrored coordinates for the axes that run backwards under rotation, matching the (w - 1)
	// and (h - 1) terms of convertWindowToVirtual().
	const int mx = (w - 1) - x, my = (h - 1) - y;
	int wx, wy;
	switch (_rotationMode) {
		case 90:
			wx = (my * dw + h / 2) / h;
			wy = (x * dh + w / 2) / w;
			break;
		case 180:
			wx = (mx * dw + w / 2) / w;
			wy = (my * dh + h / 2) / h;
			break;
		case 270:
			wx = (y * dw + h / 2) / h;
			wy = (mx * dh + w / 2) / w;
			break;
		default:
			wx = (x * dw + w / 2) / w;
			wy = (y * dh + h / 2) / h;
			break;
	}
	return Common::Point((int16)CLIP<int>(wx + r.left, r.left, r.left + MAX(dw - 1, 0)),
	                     (int16)CLIP<int>(wy + r.top, r.top, r.top + MAX(dh - 1, 0)));
}

// Intersects the overlay's draw rectangle with the window inside the insets, then scales and turns
// that part into overlay coordinates.
Common::Rect WindowedGraphicsManager::getSafeOverlayArea(int16 *width, int16 *height) const {
	const SafeAreaInsets in = getSafeAreaInsets();
	const Common::Rect &o = _overlayDrawRect;
	const int left = MAX<int>(in.left, o.left);
	const int top = MAX<int>(in.top, o.top);
	// Not letting bottom fall below top, nor right below left, yields an empty area rather than an
	// inverted one when the insets leave nothing.
	const int bottom = MAX<int>(top, MIN<int>(_windowHeight - in.bottom, o.bottom));
	const int right = MAX<int>(left, MIN<int>(_windowWidth - in.right, o.right));
	const int ow = getOverlayWidth(), oh = getOverlayHeight();
	// Written before the empty check, so the caller gets the overlay size even when the returned
	// area is empty.
	if (width)
		*width = (int16)ow;
	if (height)
		*height = (int16)oh;
	const int odw = o.width(), odh = o.height();
	if (odw <= 0 || odh <= 0)
		return Common::Rect();
	int sx = ow, sy = oh;
	if (isQuarterTurn(_rotationMode)) {
		sx = oh;
		sy = ow;
	}
	const int x1 = (left - o.left) * sx / odw, x2 = (right - o.left) * sx / odw;
	const int y1 = (top - o.top) * sy / odh, y2 = (bottom - o.top) * sy / odh;
	switch (_rotationMode) {
		case 90:
			// The window's left inset cuts the overlay's bottom here: a 640x480 overlay drawn
			// 480x640 with 40 pixels inset on the left gives (0, 0, 640, 440).
			return Common::orderedRect(y1, oh - x2, y2, oh - x1);
		case 180:
			return Common::orderedRect(ow - x2, oh - y2, ow - x1, oh - y1);
		case 270:
			return Common::orderedRect(ow - y2, x1, ow - y1, x2);
		default:
			return Common::orderedRect(x1, y1, x2, y2);
	}
}

WindowedGraphicsManager::OSDMessageLayout WindowedGraphicsManager::layOutOSDMessage(const Graphics::Font &font,
                                                                                    const Common::U32String &text,
                                                                                    int maxWidth, int maxHeight) {
	OSDMessageLayout layout;
	Common::U32String line;
	for (uint i = 0; i < text.size(); ++i) {
		if (text[i] == '\n') {
			layout.lines.push_back(line);
			line.clear();
		} else {
			line += text[i];
		}
	}
	// A closing newline adds no blank line, while blank lines within the text are kept.
	if (!line.empty())
		layout.lines.push_back(line);
	layout.lineHeight = font.getFontHeight() + 2;
	int width = 0;
	for (uint i = 0; i < layout.lines.size(); ++i)
		width = MAX(width, font.getStringWidth(layout.lines[i]) + 14);
	layout.width = MIN(width, maxWidth);
	// Two lines of height 16 need 2 * 16 + 12 = 44; drawOSDMessage() starts the first one 7 pixels
	// down, inside that margin.
	layout.height = MIN((int)layout.lines.size() * layout.lineHeight + 12, maxHeight);
	return layout;
}

// Draws from the left edge of dst and centres within layout.width, so dst should have the size
// that layOutOSDMessage() worked out.
void WindowedGraphicsManager::drawOSDMessage(const Graphics::Font &font, const OSDMessageLayout &layout,
                                             Graphics::Surface *dst, uint32 color) {
	for (uint i = 0; i < layout.lines.size(); ++i)
		font.drawString(dst, layout.lines[i], 0, 7 + (int)i * layout.lineHeight, layout.width, color,
		                Graphics::kTextAlignCenter, 0, true);
}

// The result can differ from the request, so callers must use what is returned: factor 5 with
// fallback 2 gives 2 on a scaler that supports only 2 and 3.
int WindowedGraphicsManager::chooseScaleFactor(const ScalerPluginObject &scaler, int factor, int fallback) {
	if (scaler.supportsFactor((uint)factor))
		return factor;
	if (scaler.supportsFactor((uint)fallback))
		return fallback;
	return (int)scaler.getDefaultFactor();
}
