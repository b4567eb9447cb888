/*
 * Keeps a framed window's two rectangles and two surfaces in step, and turns mouse and key events
 * into moves, resizes and callback calls. A geometry change sets one rectangle and derives the
 * other from the border's offsets; a new size also rebuilds both surfaces. Setters mark the
 * content or the border dirty for draw to pick up. processEvent first classifies the pointer
 * position, then handles the frame itself, and hands button and move events on to a child widget
 * and to the callback.
 */
#include "graphics/macgui/window.h"

#include "common/ordered_rect.h"
#include "common/textconsole.h"
#include "graphics/fontman.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

using namespace MacGUIConstants;

using Common::orderedRect;

MacWindow::MacWindow(int id, bool scrollable, bool resizable, bool editable, MacWindowManager *wm)
    : BaseMacWindow(id, editable, wm), _borderIsDirty(true), _scrollBar(false), _patternIndex(0), _hasPattern(false),
      _scrollable(scrollable), _resizable(resizable), _closeable(false), _isTitleVisible(true), _borderWidth(17),
      _beingDragged(false), _beingResized(false), _draggedX(0), _draggedY(0), _highlightedPart(kBorderNone),
      _borderType(-1) {
	_type = kWindowWindow;
	_macBorder.setWindow(this);
	_macBorder.setWindowManager(wm);
}

MacWindow::~MacWindow() {
	_borderSurface.free();
}

// Builds the index of the border picture from the current state, so activating a window or giving
// it a title can switch to another picture. Border types 2, 3, 10 and 11 get no title flag even
// when a title is set.
uint32 MacWindow::getBorderFlags() const {
	uint32 flags = 0;
	if (_active)
		flags |= kWindowBorderActive;
	if (!_title.empty() && _borderType != 2 && _borderType != 3 && _borderType != 10 && _borderType != 11)
		flags |= kWindowBorderTitle;
	if (_scrollBar)
		flags |= kWindowBorderScrollbar;
	return flags;
}

// The callback hears only of real changes: setting the same state again repaints the border but
// sends nothing. The event it gets is a blank one.
void MacWindow::setActive(bool active) {
	const bool was = _active;
	MacWidget::setActive(active);
	_borderIsDirty = true;
	if (active != was && _callback) {
		Common::Event event;
		_callback(active ? kBorderActivate : kBorderDeactivate, event, _dataPtr);
	}
}

// Derives the outer rectangle by adding the frame to the content. With offsets left 5, right 15,
// top 20 and bottom 5, content from (100, 100) to (300, 200) gives (95, 80) to (315, 205); without
// a usable border, 17 is added on each side.
void MacWindow::updateOuterDims() {
	if (_macBorder.hasBorder(getBorderFlags()) && _macBorder.hasOffsets()) {
		const BorderOffsets &o = _macBorder.getOffset();
		_dims = orderedRect(_innerDims.left - o.left, _innerDims.top - o.top, _innerDims.right + o.right,
		                    _innerDims.bottom + o.bottom);
	} else {
		_dims = orderedRect(_innerDims.left - 17, _innerDims.top - 17, _innerDims.right + 17, _innerDims.bottom + 17);
	}
}

void MacWindow::updateInnerDims() {
	if (_dims.isEmpty())
		return;
	if (_macBorder.hasBorder(getBorderFlags()) && _macBorder.hasOffsets()) {
		const BorderOffsets &o = _macBorder.getOffset();
		_innerDims =
		    orderedRect(_dims.left + o.left, _dims.top + o.top, _dims.right - o.right, _dims.bottom - o.bottom);
	} else {
		_innerDims = orderedRect(_dims.left + 17, _dims.top + 17, _dims.right - 17, _dims.bottom - 17);
	}
}

void MacWindow::fillWithPattern() {
	const MacPatterns &patterns = _wm->getPatterns();
	// Pattern numbers count from 1; others leave the surface untouched. The 8 by 8 pattern repeats
	// from the top left corner, one byte a row with the highest bit leftmost: pixel (10, 9) tests
	// bit 0x20 of byte 1.
	if (_patternIndex < 1 || (uint)_patternIndex > patterns.size())
		return;
	const byte *pat = patterns[_patternIndex - 1];
	for (int y = 0; y < _composeSurface->h; y++)
		for (int x = 0; x < _composeSurface->w; x++)
			_composeSurface->setPixel(x, y, (pat[y % 8] & (0x80 >> (x % 8))) ? _wm->_colorBlack : _wm->_colorWhite);
}

void MacWindow::rebuildSurfaces() {
	// Creating the surfaces anew loses what the client had drawn. Only a background pattern is put
	// back, so the client has to draw its content again after a size change.
	_composeSurface->free();
	_composeSurface->create(_innerDims.width(), _innerDims.height(), _wm->getPixelFormat());
	if (_hasPattern)
		fillWithPattern();
	_borderSurface.free();
	_borderSurface.create(_dims.width(), _dims.height(), _wm->getPixelFormat());
	_contentIsDirty = true;
	_borderIsDirty = true;
	_wm->_fullRefresh = true;
}

void MacWindow::move(int x, int y) {
	if (_dims.left == x && _dims.top == y)
		return;
	_dims.moveTo(x, y);
	updateInnerDims();
	_contentIsDirty = true;
	_wm->_fullRefresh = true;
}

void MacWindow::resize(int w, int h) {
	// The outer size has a floor of 70 each way: a request for 50 by 200 becomes 70 by 200.
	w = MAX(w, 70);
	h = MAX(h, 70);
	if (_composeSurface->w == w && _composeSurface->h == h)
		return;
	_dims.right = _dims.left + w;
	_dims.bottom = _dims.top + h;
	updateInnerDims();
	rebuildSurfaces();
}

void MacWindow::resizeInner(int w, int h) {
	if (_composeSurface->w == w && _composeSurface->h == h)
		return;
	_innerDims.setWidth(MAX(w, 0));
	_innerDims.setHeight(MAX(h, 0));
	if (!_innerDims.isEmpty())
		updateOuterDims();
	rebuildSurfaces();
}

void MacWindow::setDimensions(const Common::Rect &r) {
	// Size first, because resize works from the old left and top; moveTo then shifts the rectangle
	// and keeps the size that resize settled on.
	resize(r.width(), r.height());
	_dims.moveTo(r.left, r.top);
	updateInnerDims();
	_contentIsDirty = true;
	_wm->_fullRefresh = true;
}

void MacWindow::setInnerDimensions(const Common::Rect &r) {
	resizeInner(r.width(), r.height());
	_innerDims.moveTo(r.left, r.top);
	if (!_innerDims.isEmpty())
		updateOuterDims();
	_contentIsDirty = true;
	_wm->_fullRefresh = true;
}

// Centres the outer rectangle: a 200 by 100 window on a 640 by 480 screen goes to (220, 190). With
// toCenter false it goes to the left and top offsets, or to (0, 0) without a usable border.
void MacWindow::center(bool toCenter) {
	if (!_wm)
		return;
	const ManagedSurface *screen = _wm->getScreen();
	const int sw = screen ? screen->w : _wm->getWidth(), sh = screen ? screen->h : _wm->getHeight();
	if (toCenter) {
		move((sw - _dims.width()) / 2, (sh - _dims.height()) / 2);
	} else if (_macBorder.hasBorder(getBorderFlags()) && _macBorder.hasOffsets()) {
		move(_macBorder.getOffset().left, _macBorder.getOffset().top);
	} else {
		move(0, 0);
	}
}

void MacWindow::setTitle(const Common::String &title) {
	if (!_isTitleVisible) {
		_shadowedTitle = title;
		return;
	}
	_title = title;
	_borderIsDirty = true;
	_macBorder.setTitle(title, _borderSurface.w);
}

void MacWindow::setTitleVisible(bool visible) {
	if (visible == _isTitleVisible)
		return;
	if (!visible) {
		// The order matters both ways. setTitle must still see a visible title here, or it would
		// overwrite _shadowedTitle with the empty text; when showing again, the flag is raised
		// first, or setTitle would only store the title once more.
		_shadowedTitle = _title;
		setTitle("");
		_isTitleVisible = false;
	} else {
		_isTitleVisible = true;
		setTitle(_shadowedTitle);
	}
}

void MacWindow::setBorderType(int type) {
	_borderType = type;
	if (type < 0)
		_macBorder.disableBorder();
	else
		_macBorder.setBorderType(type);
}

void MacWindow::loadInternalBorder(uint32 flags) {
	_macBorder.loadInternalBorder(flags);
}

void MacWindow::loadBorder(Common::SeekableReadStream &file, uint32 flags, int lo, int ro, int to, int bo) {
	_macBorder.loadBorder(file, flags, lo, ro, to, bo);
}

void MacWindow::loadBorder(Common::SeekableReadStream &file, uint32 flags, const BorderOffsets &offsets) {
	_macBorder.loadBorder(file, flags, offsets);
}

// The border takes over the surface, and deletes it when the flags are out of range, so the caller
// must not use or free it afterwards.
void MacWindow::setBorder(ManagedSurface *surface, uint32 flags, const BorderOffsets &offsets) {
	_macBorder.loadBorder(surface, flags, offsets);
}

void MacWindow::disableBorder() {
	_macBorder.disableBorder();
}

void MacWindow::setBackgroundPattern(int pattern) {
	_patternIndex = pattern;
	_hasPattern = true;
	fillWithPattern();
	_contentIsDirty = true;
}

void MacWindow::setHighlight(WindowClick part) {
	if (_highlightedPart == part)
		return;
	_highlightedPart = part;
	_borderIsDirty = true;
}

void MacWindow::setScroll(float scrollPos, float scrollSize) {
	_borderIsDirty = true;
	_macBorder.setScroll((int)scrollPos, (int)scrollSize);
}

void MacWindow::prepareBorderSurface() {
	if (!_innerDims.isEmpty())
		updateOuterDims();
	if (_borderSurface.w != _dims.width() || _borderSurface.h != _dims.height()) {
		_borderSurface.free();
		_borderSurface.create(_dims.width(), _dims.height(), _wm->getPixelFormat());
	}
}

void MacWindow::drawBorder() {
	prepareBorderSurface();
	_borderIsDirty = false;
	const uint32 flags = getBorderFlags();
	// Without a picture for these flags nothing is drawn this time. Type 255 is selected instead,
	// and the next hasBorder call tries to load the picture of that type.
	if (!_macBorder.hasBorder(flags)) {
		// Every redraw would say it again: once a window is enough.
		if (!_warnedNoBorder)
			warning("MacWindow: No Border Loaded");
		_warnedNoBorder = true;
		_borderType = 255;
		_macBorder.setBorderType(255);
		return;
	}
	// The surface is cleared to the colour that draw(ManagedSurface *) skips as its key, so the
	// content shows through where the frame paints nothing. Both places must use the same colour.
	if (_wm->isClut8())
		_borderSurface.clear(_wm->_colorGreen);
	else
		_borderSurface.clear(0);
	_macBorder.blitBorderInto(_borderSurface, flags);
	if (_highlightedPart == kBorderScrollUp || _highlightedPart == kBorderScrollDown) {
		_macBorder.drawScrollBar(&_borderSurface);
		_highlightedPart = kBorderNone;
	}
}

bool MacWindow::draw(bool forceRedraw) {
	if (_borderIsDirty || forceRedraw)
		drawBorder();
	if (!_contentIsDirty && !forceRedraw && !_borderIsDirty) {
		// drawBorder has just cleared the border's flag: it drew when it ran.
		return false;
	}
	_contentIsDirty = false;
	return true;
}

bool MacWindow::draw(ManagedSurface *g, bool forceRedraw) {
	if (!draw(forceRedraw))
		return false;
	g->blitFrom(*_composeSurface, Common::Point(_innerDims.left, _innerDims.top));
	const uint32 key = _wm->isClut8() ? _wm->_colorGreen : 0;
	g->transBlitFrom(_borderSurface, _borderSurface.getBounds(), Common::Point(_dims.left, _dims.top), key);
	return true;
}

void MacWindow::blit(ManagedSurface *g, Common::Rect &dest) {
	const uint32 key = _wm->isClut8() ? _wm->_colorGreen2 : 0;
	g->transBlitFrom(*_composeSurface, _composeSurface->getBounds(), dest, key);
}

BorderOffsets MacWindow::hitOffsets() {
	BorderOffsets o;
	if (_macBorder.hasOffsets())
		o = _macBorder.getOffset();
	if (o.left < 0)
		o.left = 17;
	if (o.right < 0)
		o.right = 17;
	if (o.top < 0)
		o.top = 17;
	if (o.bottom < 0)
		o.bottom = 17;
	return o;
}

// The order decides where areas overlap: the content wins over the close button, that over the
// resize button, and both over the scroll strips. Points outside the window are not filtered out
// and can also come back as kBorderBorder.
WindowClick MacWindow::isInBorder(int x, int y) {
	if (_innerDims.contains(x, y))
		return kBorderInner;
	if (isInCloseButton(x, y))
		return kBorderCloseButton;
	if (_resizable && isInResizeButton(x, y))
		return kBorderResizeButton;
	if (_scrollable)
		return isInScroll(x, y);
	return kBorderBorder;
}

bool MacWindow::isInCloseButton(int x, int y) {
	const BorderOffsets o = hitOffsets();
	if (o.closeButtonTop >= 0 && o.closeButtonLeft >= 0 && o.closeButtonWidth > 0) {
		// The button is a square placed from the content's top left corner, with closeButtonTop
		// counted upwards: content at (100, 100) with top 15, left 4 and width 10 gives x 104 to
		// 113 and y 85 to 94.
		const int left = _innerDims.left + o.closeButtonLeft, top = _innerDims.top - o.closeButtonTop;
		return x >= left && x < left + o.closeButtonWidth && y >= top && y < top + o.closeButtonWidth;
	}
	return x >= _innerDims.left - o.left && x < _innerDims.left && y >= _innerDims.top - o.top && y < _innerDims.top;
}

bool MacWindow::isInResizeButton(int x, int y) {
	const BorderOffsets o = hitOffsets();
	const bool inRightStrip = x >= _innerDims.right && x < _innerDims.right + o.right;
	if (o.resizeButtonTop >= 0 && o.resizeButtonHeight > 0 && o.resizeButtonTop != o.bottom)
		return inRightStrip && y >= _innerDims.bottom - o.resizeButtonHeight && y < _innerDims.bottom;
	return inRightStrip && y >= _innerDims.bottom && y < _innerDims.bottom + o.bottom;
}

WindowClick MacWindow::isInScroll(int x, int y) {
	const BorderOffsets o = hitOffsets();
	// The right strip spans the full outer height and is tested first, so the bottom right corner
	// scrolls down, not right. The halves meet at the middle of the content: with content from y
	// 100 to 200, 149 is up and 150 is down.
	if (x >= _innerDims.right && x < _innerDims.right + o.right && y >= _innerDims.top - o.top &&
	    y < _innerDims.bottom + o.bottom)
		return y < _innerDims.top + _innerDims.height() / 2 ? kBorderScrollUp : kBorderScrollDown;
	// The bottom strip starts under the left frame.
	if (y >= _innerDims.bottom && y < _innerDims.bottom + o.bottom && x >= _innerDims.left - o.left &&
	    x < _innerDims.right + o.right)
		return x < _innerDims.left + _innerDims.width() / 2 ? kBorderScrollLeft : kBorderScrollRight;
	return kBorderBorder;
}

bool MacWindow::processEvent(Common::Event &event) {
	const WindowClick click = isInBorder(event.mouse.x, event.mouse.y);
	switch (event.type) {
		case Common::EVENT_KEYDOWN: {
			const bool answer = _callback ? _callback(kBorderNone, event, _dataPtr) : false;
			MacWidget *active = _wm->getActiveWidget();
			if (!_windowEditable && (!active || !active->isEditable()))
				return answer;
			if (!active)
				return answer;
			if (_callback && !answer)
				return false;
			return active->processEvent(event);
		}
		case Common::EVENT_WHEELUP:
		case Common::EVENT_WHEELDOWN: {
			bool answer = _callback ? _callback(kBorderNone, event, _dataPtr) : false;
			if (MacWidget *active = _wm->getActiveWidget())
				if (active->processEvent(event))
					answer = true;
			return answer;
		}
		case Common::EVENT_MOUSEMOVE:
			if (_wm->_mouseDown && _wm->_hoveredWidget) {
				MacWidget *hovered = _wm->_hoveredWidget;
				if (!hovered->_dims.contains(event.mouse.x - _dims.left, event.mouse.y - _dims.top)) {
					hovered->setActive(false);
					if (_wm->getActiveWidget() == hovered)
						_wm->setActiveWidget(nullptr);
					_wm->_hoveredWidget = nullptr;
				}
			}
			// The rectangle shifts by the distance since the last event, and the anchor then
			// follows the pointer. If the anchor stayed behind, each move would add the earlier
			// distance again.
			if (_beingDragged && _draggable) {
				_dims.translate(event.mouse.x - _draggedX, event.mouse.y - _draggedY);
				updateInnerDims();
				_draggedX = event.mouse.x;
				_draggedY = event.mouse.y;
				_wm->_fullRefresh = true;
			}
			if (_beingResized) {
				// The lower limit is four times _borderWidth, 68 with the constructor's 17, or the
				// border picture's own minimum if that is larger; resize then applies its floor of
				// 70.
				int minWidth = _borderWidth * 4, minHeight = _borderWidth * 4;
				const uint32 flags = getBorderFlags();
				if (_macBorder.hasBorder(flags) && _macBorder.hasOffsets()) {
					minWidth = MAX(minWidth, _macBorder.getMinWidth(flags));
					minHeight = MAX(minHeight, _macBorder.getMinHeight(flags));
				}
				resize(MAX(minWidth, _dims.width() + event.mouse.x - _draggedX),
				       MAX(minHeight, _dims.height() + event.mouse.y - _draggedY));
				if (_isTitleVisible)
					setTitle(_title);
				_draggedX = event.mouse.x;
				_draggedY = event.mouse.y;
				_wm->_fullRefresh = true;
				if (_callback)
					_callback(click, event, _dataPtr);
			}
			break;
		case Common::EVENT_LBUTTONDOWN:
			setHighlight(click);
			if (click == kBorderBorder || click == kBorderResizeButton) {
				_beingDragged = click == kBorderBorder;
				_beingResized = click == kBorderResizeButton;
				_draggedX = event.mouse.x;
				_draggedY = event.mouse.y;
			} else if (click == kBorderCloseButton && _closeable) {
				_wm->removeWindow(this);
			}
			break;
		case Common::EVENT_LBUTTONUP:
			// The callback has to run before the flags below are cleared, because they decide
			// whether it is told of a drag or of a resize.
			if (_callback) {
				if (_beingDragged)
					_callback(kBorderDragged, event, _dataPtr);
				else if (_beingResized)
					_callback(kBorderResized, event, _dataPtr);
			}
			_beingDragged = false;
			_beingResized = false;
			if (_highlightedPart != kBorderNone)
				setHighlight(kBorderNone);
			break;
		default:
			return _callback ? _callback(kBorderNone, event, _dataPtr) : false;
	}

	// This changes the caller's event: from here on its position is relative to the outer corner,
	// for the child and for the callback below. The offsets given to findEventHandler are the
	// frame's left and top thickness.
	event.mouse.x -= _dims.left;
	event.mouse.y -= _dims.top;
	bool answer = false;
	MacWidget *handler = findEventHandler(event, _innerDims.left - _dims.left, _innerDims.top - _dims.top);
	if (handler && handler != this) {
		_wm->_hoveredWidget = handler;
		answer = handler->processEvent(event);
	}
	// The callback runs even when a child has handled the event, because its call stands before
	// the ||. On a release that ends a drag or resize, this is its second call.
	if (_callback)
		answer = _callback(click, event, _dataPtr) || answer;
	return answer;
}

void MacWindow::addDirtyRect(const Common::Rect &r) {
	// Dirty rectangles are in content coordinates. Parts beyond the surface are cut off, and a
	// rectangle wholly outside is dropped.
	Common::Rect clipped = r;
	clipped.clip(Common::Rect(_composeSurface->w, _composeSurface->h));
	if (clipped.width() > 0 && clipped.height() > 0)
		_dirtyRects.push_back(clipped);
}

void MacWindow::markAllDirty() {
	_dirtyRects.clear();
	_dirtyRects.push_back(Common::Rect(_composeSurface->w, _composeSurface->h));
}

void MacWindow::mergeDirtyRects() {
	for (auto i = _dirtyRects.begin(); i != _dirtyRects.end(); ++i) {
		auto j = i;
		++j;
		while (j != _dirtyRects.end()) {
			// The first rectangle grows over the second, and the scan starts again right after it,
			// because the larger area may now meet ones already passed. Resetting j also replaces
			// the iterator that erase has made invalid.
			if (i->intersects(*j)) {
				i->extend(*j);
				_dirtyRects.erase(j);
				j = i;
			}
			++j;
		}
	}
}

Common::Rect MacWindow::getDirtyRectsBounds() {
	Common::Rect bounds;
	for (const Common::Rect &r : _dirtyRects)
		bounds.extend(r);
	return bounds;
}

void MacWindow::drawBox(ManagedSurface *g, int x, int y, int w, int h) {
	const Common::Rect r(x, y, x + w + 1, y + h + 1);
	g->rawSurface().fillRect(r, _wm->_colorWhite);
	// Drawing through rawSurface bypasses the managed surface's own dirty tracking, so the area is
	// reported by hand.
	g->addDirtyRect(r);
	g->rawSurface().frameRect(r, _wm->_colorBlack);
	g->addDirtyRect(r);
}

void MacWindow::fillRect(ManagedSurface *g, int x, int y, int w, int h, int color) {
	const Common::Rect r(x, y, x + w, y + h);
	g->rawSurface().fillRect(r, color);
	g->addDirtyRect(r);
}

const Font *MacWindow::getBigGuiMacFont() {
	MacFont request(0, 12, 0);
	return _wm->_fontMan->getFont(request);
}

} // namespace Graphics
