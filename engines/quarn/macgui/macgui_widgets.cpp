/*
 * Paints the simple dialog controls (buttons, check boxes, static texts and pictures) onto the
 * inner surface of their window. Setters change a widget's state and only flag it for a partial or
 * full redraw. A later draw() passes beginDraw(), which turns it away when no flag is set, then
 * paints and finishes with endDraw(). Labels go through drawLabelText(), which handles
 * substitutions, wrapping and the greyed look of disabled widgets.
 */
#include "common/debug.h"
#include "common/ustr.h"
#include "engines/quarn/macgui/macgui_dialog.h"

namespace Quarn {

namespace {

// Per row from the top: where a run of a rounded corner starts and how long it is.
struct CornerRun {
	int start, length;
};

// The first row is empty because the straight top edge already covers it; the next two add pixels
// 1 and 2, then pixel 1, counted from the side.
const CornerRun kButtonCorner[] = {{0, 0}, {1, 2}, {1, 1}};
// Six rows for an outline three pixels thick: the top row has only pixel 5, and the straight edges
// take over at pixel 6.
const CornerRun kOutlineCorner[] = {{5, 1}, {3, 3}, {2, 4}, {1, 5}, {1, 3}, {0, 4}};

// Drops pixels outside the surface, which matters for the default button's outline: it reaches
// four pixels beyond the button and may cross the window's edge.
void putPixel(Graphics::Surface *s, int x, int y, uint32 color) {
	if (x >= 0 && y >= 0 && x < s->w && y < s->h)
		s->setPixel(x, y, color);
}

// The four corners of a rectangle from one corner's runs; the colour may depend on the pixel.
template<class ColorOf>
void drawCorners(Graphics::Surface *s, const Common::Rect &r, const CornerRun *runs, int rows, ColorOf colorOf) {
	// Each run pixel is mirrored to all four corners. Right and bottom are exclusive, hence the
	// extra 1: with left 10, right 70 and offset 1 the columns are 11 and 68.
	for (int k = 0; k < rows; k++) {
		for (int i = 0; i < runs[k].length; i++) {
			const int s0 = runs[k].start + i;
			const int xs[] = {r.left + s0, r.right - 1 - s0};
			const int ys[] = {r.top + k, r.bottom - 1 - k};
			for (int x : xs)
				for (int y : ys)
					putPixel(s, x, y, colorOf(x, y));
		}
	}
}

} // namespace

// The shared base.

MacGuiImpl::MacWidget::MacWidget(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &text,
                                 bool enabled)
    : MacGuiObject(bounds, enabled), _window(window), _text(text) {
	_blackColor = window->gui()->getBlack();
	_whiteColor = window->gui()->getWhite();
	const Graphics::Surface *inner = window->innerSurface();
	// The stored bounds are put in order and cut to the inner surface, so the drawing code can
	// fill them directly. A widget left with no area is made invisible.
	_bounds =
	    orderedClippedRect(bounds.left, bounds.top, bounds.right, bounds.bottom, Common::Rect(inner->w, inner->h));
	if (_bounds.isEmpty())
		_visible = false;
}

void MacGuiImpl::MacWidget::markForRedraw(bool fullRedraw) {
	// The two flags are separate, so a partial request never cancels a full one that is still
	// waiting.
	if (fullRedraw)
		_fullRedraw = true;
	else
		_redraw = true;
}

void MacGuiImpl::MacWidget::setValue(int value) {
	_value = value;
	markForRedraw(false);
}

bool MacGuiImpl::MacWidget::hitTest(int x, int y) {
	return _enabled && _bounds.contains(x, y);
}

void MacGuiImpl::MacWidget::setEnabled(bool enabled) {
	_enabled = enabled;
	// A full redraw is needed because some parts that show the enabled state, such as a check
	// box's label or the default button's outline, are skipped in a partial one.
	markForRedraw(true);
}

void MacGuiImpl::MacWidget::setText(const Common::String &text) {
	if (text == _text)
		return;
	_text = text;
	markForRedraw(false);
}

Common::String MacGuiImpl::MacWidget::textAsUtf8() const {
	// The text is held in Mac Roman, one byte per character, and has to pass through Unicode to
	// become UTF-8.
	return Common::U32String(_text.c_str(), Common::kMacRoman).encode(Common::kUtf8);
}

const Graphics::Font *MacGuiImpl::MacWidget::font() const {
	return _window->gui()->getFont(0);
}

Graphics::Surface *MacGuiImpl::MacWidget::surface() const {
	return _window->innerSurface();
}

bool MacGuiImpl::MacWidget::beginDraw(const char *line, bool drawFocused) {
	if (!_redraw && !_fullRedraw)
		return false;
	// The line is a format string that must take exactly four integers in this order: index, full
	// redraw, focus and value.
	if (line)
		debug(1, line, _index, (int)_fullRedraw, (int)drawFocused, _value);
	return true;
}

bool MacGuiImpl::MacWidget::pressedLook(bool drawFocused, const Common::Rect &area) const {
	if (drawFocused)
		return true;
	// Without drawFocused, the widget looks pressed only while it has the focus and the mouse is
	// over the area, so dragging off it releases the look.
	const Common::Point p = _window->getMousePos();
	return _window->getFocusedWidget() == this && area.contains(p.x, p.y);
}

int MacGuiImpl::MacWidget::drawLabelText(const Common::String &label, int x, int y, int width, uint32 fgColor,
                                         uint32 bgColor, Graphics::TextAlign alignment, bool wordWrap,
                                         int xOffset) const {
	const Graphics::Font *f = font();
	if (!f)
		return 0;
	// Both colours at 0 mean the default, black on white.
	if (fgColor == 0 && bgColor == 0) {
		fgColor = _blackColor;
		bgColor = _whiteColor;
	}
	Common::String text = label;
	const Common::Array<Common::String> &subs = _window->substitutions();
	// Replaces ^0 to ^9 by the window's substitutions; a digit with no entry stays as written. The
	// index then jumps past the inserted text, so a ^ inside it is not expanded again. With "Loom"
	// as entry 0, "Quit ^0?" becomes "Quit Loom?" and the scan goes on at the question mark.
	for (uint i = 0; i + 1 < text.size();) {
		const char d = text[i + 1];
		if (text[i] == '^' && d >= '0' && d <= '9' && (uint)(d - '0') < subs.size()) {
			const Common::String &sub = subs[d - '0'];
			text = Common::String(text.c_str(), i) + sub + (text.c_str() + i + 2);
			i += sub.size();
		} else {
			i++;
		}
	}

	Common::Array<Common::String> lines;
	int widest;
	if (wordWrap) {
		widest = f->wordWrapText(text, MAX(width, 1), lines);
	} else {
		lines.push_back(text);
		widest = f->getStringWidth(text);
	}
	Graphics::Surface *s = surface();
	for (const Common::String &line : lines) {
		f->drawString(s, line, x, y, width, fgColor, alignment, xOffset);
		// A disabled label is greyed by painting every second pixel in the background colour, like
		// a chessboard. The box is clipped first because setPixel() is called here without
		// putPixel()'s bounds test.
		if (!_enabled) {
			const Common::Rect box = f->getBoundingBox(line, x, y, width, alignment, xOffset);
			const Common::Rect r =
			    orderedClippedRect(box.left, box.top, box.right, box.bottom, Common::Rect(s->w, s->h));
			for (int py = r.top; py < r.bottom; py++)
				for (int px = r.left; px < r.right; px++)
					if ((px + py) % 2 == 0)
						s->setPixel(px, py, bgColor);
		}
		y += f->getFontHeight();
	}
	// The width of the widest line, not the height used.
	return widest;
}

// Buttons.

void MacGuiImpl::MacButton::draw(bool drawFocused) {
	if (!beginDraw("MacGuiImpl::MacButton: Drawing button %d (_fullRedraw = %d, drawFocused = %d, _value = %d)",
	               drawFocused))
		return;
	Graphics::Surface *s = surface();
	const bool pressed = pressedLook(drawFocused, _bounds);
	const uint32 fill = pressed ? _blackColor : _whiteColor;
	const uint32 label = pressed ? _whiteColor : _blackColor;
	const Common::Rect &b = _bounds;
	const int height = b.height();
	const int r = height >= 20 ? 3 : 2;
	s->hLine(b.left + r, b.top, b.right - 1 - r, _blackColor);
	s->hLine(b.left + r, b.bottom - 1, b.right - 1 - r, _blackColor);
	s->vLine(b.left, b.top + r, b.bottom - 1 - r, _blackColor);
	s->vLine(b.right - 1, b.top + r, b.bottom - 1 - r, _blackColor);
	// The fill comes before the corners, since the corner pixels lie inside the filled area and
	// would be wiped out by it.
	if (b.width() > 2 && height > 2)
		s->fillRect(Common::Rect(b.left + 1, b.top + 1, b.right - 1, b.bottom - 1), fill);
	drawCorners(s, b, kButtonCorner, 3, [&](int, int) { return _blackColor; });
	if (const Graphics::Font *f = font())
		drawLabelText(_text, b.left, b.top + (height - f->getFontHeight()) / 2, b.width(), label, fill,
		              Graphics::kTextAlignCenter, false, 0);

	// The outline lies outside the button's bounds and does not change with a press, so only a
	// full redraw paints it. Growing by 4 with a thickness of 3 leaves a gap of one pixel around
	// the button. When the button is disabled, every second outline pixel is white.
	if (_window->getDefaultWidget() == this && _fullRedraw) {
		Common::Rect o(b);
		o.grow(4);
		const bool enabled = _enabled;
		const uint32 black = _blackColor, white = _whiteColor;
		auto colorOf = [enabled, black, white](int x, int y) { return enabled || (x + y) % 2 == 0 ? black : white; };
		for (int i = 0; i < 3; i++) {
			for (int x = o.left + 6; x <= o.right - 7; x++) {
				putPixel(s, x, o.top + i, colorOf(x, o.top + i));
				putPixel(s, x, o.bottom - 1 - i, colorOf(x, o.bottom - 1 - i));
			}
			for (int y = o.top + 6; y <= o.bottom - 7; y++) {
				putPixel(s, o.left + i, y, colorOf(o.left + i, y));
				putPixel(s, o.right - 1 - i, y, colorOf(o.right - 1 - i, y));
			}
		}
		drawCorners(s, o, kOutlineCorner, 6, colorOf);
		_window->markRectAsDirty(o);
	}
	_window->markRectAsDirty(b);
	endDraw();
}

// Check boxes.

MacGuiImpl::MacCheckbox::MacCheckbox(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &text,
                                     bool enabled)
    : MacWidget(window, bounds, text, enabled) {
	// The active area is a strip 16 pixels high around the middle of the bounds and as wide as box
	// and label: bounds from 10 to 30 give a middle of 20 and a strip from 12 to 28. The clipping
	// only keeps the coordinates within 16 bits.
	const int m = _bounds.bottom - (_bounds.bottom - _bounds.top) / 2;
	const Graphics::Font *f = font();
	const int labelWidth = f ? f->getStringWidth(_text) : 0;
	_hitBounds = orderedClippedRect(_bounds.left, m - 8, _bounds.left + labelWidth + 20, m + 8,
	                                Common::Rect(-32768, -32768, 32767, 32767));
}

bool MacGuiImpl::MacCheckbox::handleMouseUp(Common::Event & /*event*/) {
	_value = _value ? 0 : 1;
	markForRedraw(false);
	return true;
}

void MacGuiImpl::MacCheckbox::draw(bool drawFocused) {
	if (!beginDraw("MacGuiImpl::MacCheckbox: Drawing checkbox %d (_fullRedraw = %d, drawFocused = %d, _value = %d)",
	               drawFocused))
		return;
	Graphics::Surface *s = surface();
	const Common::Rect &hit = _hitBounds;
	const Common::Rect box(hit.left + 2, hit.top + 2, hit.left + 14, hit.top + 14);
	// The label is repainted only in a full redraw; a partial one touches just the 12 by 12 box,
	// which is enough for a new value or a press.
	if (_fullRedraw) {
		s->fillRect(_bounds, _whiteColor);
		drawLabelText(_text, hit.left + 18, hit.top, hit.width() - 18, 0, 0, Graphics::kTextAlignLeft, false, 0);
		_window->markRectAsDirty(_bounds);
	} else {
		_window->markRectAsDirty(box);
	}
	s->fillRect(box, _blackColor);
	// The box is filled black and then hollowed out: 10 pixels of white leave a frame of one
	// pixel, and 8 pixels while pressed leave a frame of two.
	const Common::Rect inside = pressedLook(drawFocused, _hitBounds)
	                                ? Common::Rect(hit.left + 4, hit.top + 4, hit.left + 12, hit.top + 12)
	                                : Common::Rect(hit.left + 3, hit.top + 3, hit.left + 13, hit.top + 13);
	s->fillRect(inside, _whiteColor);
	// The inside is square, so the two diagonals run exactly from corner to corner. A disabled box
	// shows no cross even when its value is set.
	if (_value && _enabled) {
		for (int i = 0; i < inside.width(); i++) {
			putPixel(s, inside.left + i, inside.top + i, _blackColor);
			putPixel(s, inside.left + i, inside.bottom - 1 - i, _blackColor);
		}
	}
	endDraw();
}

// Static texts.

MacGuiImpl::MacStaticText::MacStaticText(MacDialogWindow *window, const Common::Rect &bounds,
                                         const Common::String &text, bool enabled, Graphics::TextAlign alignment)
    : MacWidget(window, bounds, text, enabled), _alignment(alignment) {
	_textColor = _blackColor;
	_backColor = _whiteColor;
}

void MacGuiImpl::MacStaticText::setColors(uint32 fg, uint32 bg) {
	// Setting the same colours again costs no redraw.
	if (fg == _textColor && bg == _backColor)
		return;
	_textColor = fg;
	_backColor = bg;
	markForRedraw(false);
}

void MacGuiImpl::MacStaticText::draw(bool drawFocused) {
	if (!beginDraw("MacGuiImpl::MacStaticText: Drawing text %d (_fullRedraw = %d, drawFocused = %d, _value = %d)",
	               drawFocused))
		return;
	// The old text has to be cleared first, because drawing a string paints only its glyphs.
	surface()->fillRect(_bounds, _backColor);
	drawLabelText(_text, _bounds.left, _bounds.top, _bounds.width(), _textColor, _backColor, _alignment, _wordWrap, 1);
	_window->markRectAsDirty(_bounds);
	endDraw();
}

// Pictures.

MacGuiImpl::MacImage::MacImage(MacDialogWindow *window, const Common::Rect &bounds, Graphics::Surface *picture,
                               Graphics::Surface *mask, bool enabled)
    : MacWidget(window, bounds, "Picture", enabled), _picture(picture), _mask(mask) {}

// The widget owns both surfaces, so whoever passed them in must not free them. Either may be null.
MacGuiImpl::MacImage::~MacImage() {
	for (Graphics::Surface *s : {_picture, _mask}) {
		if (s) {
			s->free();
			delete s;
		}
	}
}

void MacGuiImpl::MacImage::draw(bool drawFocused) {
	if (!beginDraw("MacGuiImpl::MacImage: Drawing picture %d (_fullRedraw = %d, drawFocused = %d, _value = %d)",
	               drawFocused))
		return;
	if (_picture)
		_window->drawSprite(_picture, _mask, _bounds.left, _bounds.top);
	endDraw();
}

} // namespace Quarn
