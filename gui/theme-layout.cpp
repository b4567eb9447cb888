/*
 * Computes where each widget of a dialog goes, from a tree with a main layout at its root, stacked
 * layouts inside and widget or spacing entries as leaves. A reflow resets sizes to the theme's
 * values, passes a box down from the main layout, lets stacked layouts place their children one
 * after another, and brings sizes back up. A size of -1 means automatic and is resolved on the
 * way. Positions below the root count from the dialog's corner, while the root's own lie on the
 * overlay. Nodes own their children, and copies are made through makeClone and copyBaseTo.
 */
#include "gui/theme-layout.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "gui/gui-manager.h"
#include "gui/theme-engine.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

#include <cassert>

namespace GUI {

namespace {

// Every size and position is a signed 16-bit field; sums are formed wider and stored back.
inline int16 to16(int v) {
	// Wraps instead of clamping: 40000 comes back as -25536.
	return (int16)(uint16)(v & 0xFFFF);
}

} // namespace

// --- the base ---

ThemeLayout::ThemeLayout(ThemeLayout *parent)
    : _parent(parent), _x(0), _y(0), _w(-1), _h(-1), _useRTL(true), _defaultW(-1), _defaultH(-1),
      _textHAlign(Graphics::kTextAlignInvalid) {}

ThemeLayout::~ThemeLayout() {
	for (uint i = 0; i < _children.size(); ++i)
		delete _children[i];
	_children.clear();
}

// Brings back the -1 of automatic sizes, which the previous reflow overwrote with results; without
// this a second reflow would take those results for sizes given by the theme.
void ThemeLayout::resetLayout() {
	_x = 0;
	_y = 0;
	_w = _defaultW;
	_h = _defaultH;
	for (uint i = 0; i < _children.size(); ++i)
		_children[i]->resetLayout();
}

bool ThemeLayout::getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h, bool &useRTL) {
	if (name.empty()) {
		// An empty name asks for the dialog itself, and only the root can answer that. Other names
		// go down the tree depth first, and the first entry that matches wins.
		assert(getLayoutType() == kLayoutMain);
		x = _x;
		y = _y;
		w = _w;
		h = _h;
		useRTL = _useRTL;
		return true;
	}
	for (uint i = 0; i < _children.size(); ++i)
		if (_children[i]->getWidgetData(name, x, y, w, h, useRTL))
			return true;
	return false;
}

Graphics::TextAlign ThemeLayout::getWidgetTextHAlign(const Common::String &name) {
	if (name.empty()) {
		assert(getLayoutType() == kLayoutMain);
		return _textHAlign;
	}
	for (uint i = 0; i < _children.size(); ++i) {
		const Graphics::TextAlign align = _children[i]->getWidgetTextHAlign(name);
		// The invalid value doubles as "not found", so the search goes on past it.
		if (align != Graphics::kTextAlignInvalid)
			return align;
	}
	return Graphics::kTextAlignInvalid;
}

// True means the child now belongs to this node. An override that returns false leaves it with the
// caller, who must keep or delete it.
bool ThemeLayout::addChild(ThemeLayout *child) {
	_children.push_back(child);
	return true;
}

bool ThemeLayout::importLayout(ThemeLayout *layout) {
	assert(layout->getLayoutType() == kLayoutMain);
	if (layout->_children.empty())
		return true;
	ThemeLayout *first = layout->_children[0];
	bool taken = true;
	// When both layouts run in the same direction, the imported children join this one directly
	// and take its spacing and padding. Otherwise, as with a horizontal layout brought into a
	// vertical one, the imported layout comes in whole as a single child.
	if (first->getLayoutType() == getLayoutType()) {
		// Counted first: a dialog importing itself appends to the list it copies.
		const uint count = first->_children.size();
		for (uint i = 0; i < count; ++i) {
			ThemeLayout *clone = first->_children[i]->makeClone(this);
			if (!addChild(clone)) {
				delete clone;
				taken = false;
			}
		}
	} else {
		ThemeLayout *clone = first->makeClone(this);
		// The layout around it already supplies the padding, so the clone's own is cleared.
		clone->setPadding(0, 0, 0, 0);
		if (!addChild(clone)) {
			delete clone;
			taken = false;
		}
	}
	return taken;
}

void ThemeLayout::setPadding(int16 left, int16 right, int16 top, int16 bottom) {
	_padding.left = left;
	_padding.right = right;
	_padding.top = top;
	_padding.bottom = bottom;
}

// Moves the whole subtree, because a descendant's position counts from the dialog's corner and not
// from its parent.
void ThemeLayout::offsetX(int16 x) {
	_x = to16(_x + x);
	for (uint i = 0; i < _children.size(); ++i)
		_children[i]->offsetX(x);
}

void ThemeLayout::offsetY(int16 y) {
	_y = to16(_y + y);
	for (uint i = 0; i < _children.size(); ++i)
		_children[i]->offsetY(y);
}

// Copies computed geometry as well as the theme's defaults, but neither parent nor children, which
// each makeClone sets itself. It must run after the clone's constructor, since it replaces the
// sizes put there.
void ThemeLayout::copyBaseTo(ThemeLayout *clone) const {
	clone->_x = _x;
	clone->_y = _y;
	clone->_w = _w;
	clone->_h = _h;
	clone->_useRTL = _useRTL;
	clone->_padding = _padding;
	clone->_defaultW = _defaultW;
	clone->_defaultH = _defaultH;
	clone->_textHAlign = _textHAlign;
}

// --- the main layout ---

ThemeLayoutMain::ThemeLayoutMain(const Common::String &name, const Common::String &overlays, int16 width, int16 height,
                                 int inset)
    : ThemeLayout(nullptr), _defaultX(-1), _defaultY(-1), _name(name), _overlays(overlays), _inset(inset) {
	_w = _defaultW = width;
	_h = _defaultH = height;
	// A position of -1 asks reflowLayout to centre the dialog.
	_x = _y = -1;
}

ThemeLayoutMain *ThemeLayoutMain::cloneTree() const {
	ThemeLayoutMain *clone = new ThemeLayoutMain(_name, _overlays, _defaultW, _defaultH, _inset);
	copyBaseTo(clone);
	clone->_defaultX = _defaultX;
	clone->_defaultY = _defaultY;
	// Children are cloned with the new root as parent, so that the walks up the tree end in the
	// copy and not in the original.
	for (uint i = 0; i < _children.size(); ++i)
		clone->_children.push_back(_children[i]->makeClone(clone));
	return clone;
}

void ThemeLayoutMain::resetLayout() {
	// The base call comes first: it sets the position to 0, which would otherwise wipe out the -1
	// that asks for centring.
	ThemeLayout::resetLayout();
	_x = _defaultX;
	_y = _defaultY;
}

bool ThemeLayoutMain::addChild(ThemeLayout *child) {
	// The reflow handles a single child, so a second one is turned away and stays with the caller.
	if (!_children.empty())
		return false;
	return ThemeLayout::addChild(child);
}

ThemeLayout *ThemeLayoutMain::makeClone(ThemeLayout *) {
	// A main layout has no parent to be cloned into; cloneTree is the way to copy one.
	assert(!"Do not copy Main Layouts!");
	return nullptr;
}

// The order matters: first the box is chosen from _overlays, then the child is reflowed inside it,
// then automatic sizes are taken from the child, and only then can the dialog be centred and held
// inside the safe area.
void ThemeLayoutMain::reflowLayout(Widget *widgetChain) {
	assert(_children.size() <= 1);
	resetLayout();

	int16 overlayW = 0, overlayH = 0;
	Common::Rect safe = g_system->getOverlayArea(&overlayW, &overlayH);
	const int W = overlayW, H = overlayH;
	int left = safe.left, right = safe.right, top = safe.top, bottom = safe.bottom;
	// Right-to-left layouts are computed as if unmirrored, so the safe area is mirrored instead:
	// on an overlay 320 wide, a safe range of 20 to 320 becomes 0 to 300.
	if (g_gui.useRTL()) {
		const int mirroredLeft = W - right;
		right = W - left;
		left = mirroredLeft;
	}
	const int safeW = right - left, safeH = bottom - top;
	const int inset = (int)((float)_inset * g_gui.getScaleFactor());
	ThemeLayout *child = _children.empty() ? nullptr : _children[0];

	bool constrained = true;
	if (_overlays == "screen") {
		// The inset counts from the overlay's edge, not on top of the safe margin: with W 320,
		// inset 8 and a safe range of 20 to 320, x is 20, r is 312 and the width 292.
		const int x = MAX(left, inset), y = MAX(top, inset);
		const int r = MIN(W - inset, right), b = MIN(H - inset, bottom);
		_x = to16(x);
		_y = to16(y);
		_w = to16(r - x);
		_h = to16(b - y);
		if (inset == 0) {
			// The dialog covers the whole overlay; its content lies in the safe area.
			if (child) {
				// The child is reflowed while this layout still has the safe area's size, because
				// roomAbove reads the room from here. Growing to the full overlay first would let
				// the content spread beyond the safe area.
				child->_w = _w;
				child->_h = _h;
				child->reflowLayout(widgetChain);
			}
			_x = 0;
			_y = 0;
			_w = to16(W);
			_h = to16(H);
			if (child) {
				// The dialog's corner is now the overlay's, so the content is moved to the safe
				// area's corner.
				child->offsetX(to16(left));
				child->offsetY(to16(top));
			}
			return;
		}
	} else if (_overlays == "screen_center") {
		_x = -1;
		_y = -1;
		// A default width of 300 with an inset of 8 gives 284, or safeW if that is less. An
		// automatic size stays -1 and is taken from the child further down.
		_w = _defaultW > 0 ? to16(MIN(_defaultW - 2 * inset, safeW)) : -1;
		_h = _defaultH > 0 ? to16(MIN(_defaultH - 2 * inset, safeH)) : -1;
	} else {
		// Here _overlays names another dialog or widget in the current theme, whose rectangle is
		// taken over. The local useRTL only receives the answer; this layout's own flag stays.
		bool useRTL = _useRTL;
		ThemeEngine *theme = g_gui.theme();
		if (!theme || !theme->getEvaluator()->getWidgetData(_overlays, _x, _y, _w, _h, useRTL))
			warning("Unable to retrieve overlayed dialog position %s", _overlays.c_str());
		// A dialog that was never reflowed may still report -1, so the one lying underneath has to
		// be laid out first.
		if (_w == -1 || _h == -1) {
			warning("The overlayed dialog %s has not been sized, using a default size for %s", _overlays.c_str(),
			        _name.c_str());
			// Leaves a tenth free on each side: a safe area of 320 by 200 at the overlay's corner,
			// without inset, gives x 32, y 20, width 256 and height 160.
			const int dx = (int16)safeW / 10, dy = (int16)safeH / 10;
			const int x = MAX(dx + inset, left), y = MAX(dy + inset, top);
			const int r = MIN(W - dx - inset, right), b = MIN(H - dy - inset, bottom);
			_x = to16(x);
			_y = to16(y);
			_w = to16(r - x);
			_h = to16(b - y);
		} else {
			// Negative values are left alone, because -1 still has to be recognised below as
			// centred.
			if (_x >= 0)
				_x = to16(_x + inset);
			if (_y >= 0)
				_y = to16(_y + inset);
			if (_w >= 0)
				_w = to16(_w - 2 * inset);
			if (_h >= 0)
				_h = to16(_h - 2 * inset);
			// The dialog follows the one it overlays, so it is not pushed back into the safe area.
			constrained = false;
		}
	}

	if (!child)
		return;
	// The child starts from this box; a -1 passes on as automatic, and the child works out its own
	// size.
	child->_w = _w;
	child->_h = _h;
	child->reflowLayout(widgetChain);

	// Must precede the centring, which needs the final size.
	if (_w == -1)
		_w = to16(MIN((int)child->_w, safeW));
	if (_h == -1)
		_h = to16(MIN((int)child->_h, safeH));

	// Centred on the full overlay, not the safe area, with each half rounded down by itself: a
	// height of 101 on 200 gives 100 - 50 = 50.
	if (_y == -1)
		_y = to16((H >> 1) - (_h >> 1));
	if (_x == -1)
		_x = to16((W >> 1) - (_w >> 1));

	// Makes up for centring on the full overlay: a width of 300 on 320 starts at 10, and a safe
	// left edge of 20 moves it to 20.
	if (constrained) {
		if (_x < left)
			_x = to16(left);
		else if (_x > right - _w)
			_x = to16(right - _w);
		if (_y < top)
			_y = to16(top);
		else if (_y > bottom - _h)
			_y = to16(bottom - _h);
	}
}

// --- stacked layouts ---

ThemeLayoutStacked::ThemeLayoutStacked(ThemeLayout *parent, LayoutType type, int spacing, ItemAlign itemAlign)
    : ThemeLayout(parent), _type(type), _itemAlign(itemAlign), _spacing((int8)(uint8)(spacing & 0xFF)) {
	// reflowLayout treats anything but vertical as horizontal, so other types are stopped here.
	assert((type == kLayoutVertical) || (type == kLayoutHorizontal));
}

ThemeLayout *ThemeLayoutStacked::makeClone(ThemeLayout *newParent) {
	ThemeLayoutStacked *clone = new ThemeLayoutStacked(newParent, _type, _spacing, _itemAlign);
	copyBaseTo(clone);
	for (uint i = 0; i < _children.size(); ++i)
		clone->_children.push_back(_children[i]->makeClone(clone));
	return clone;
}

void ThemeLayoutStacked::reflowLayout(Widget *widgetChain) {
	if (_type == kLayoutVertical)
		reflowLayoutVertical(widgetChain);
	else
		reflowLayoutHorizontal(widgetChain);
}

void ThemeLayoutStacked::reflowLayoutVertical(Widget *widgetChain) {
	reflowAlong(widgetChain, true);
}

void ThemeLayoutStacked::reflowLayoutHorizontal(Widget *widgetChain) {
	reflowAlong(widgetChain, false);
}

// Both directions share this body: the member pointers choose which of _w and _h is along the
// stack and which is across it.
void ThemeLayoutStacked::reflowAlong(Widget *widgetChain, bool vertical) {
	// The size along the direction is always counted again from the content; the size across
	// is given, or the widest child's when automatic.
	int16 ThemeLayout::*along = vertical ? &ThemeLayout::_h : &ThemeLayout::_w;
	int16 ThemeLayout::*across = vertical ? &ThemeLayout::_w : &ThemeLayout::_h;
	const int padStart = vertical ? _padding.top : _padding.left;
	const int padEnd = vertical ? _padding.bottom : _padding.right;
	const int padAcross = vertical ? _padding.left + _padding.right : _padding.top + _padding.bottom;
	// Remembered now, because the first child placed gives the size across a real value, and later
	// children must still be able to widen it.
	const bool autoAcross = this->*across == -1;
	// With paddings of 2 and 2, a spacing of 4 and children of 20 and 30, the sum runs 4, 28, 62,
	// and the children start at 2 and 26.
	this->*along = to16(padStart + padEnd);
	int cursor = padStart;
	// The automatic children, in order; a list, not a fixed eight.
	Common::Array<uint> resize;

	for (uint i = 0; i < _children.size(); ++i) {
		ThemeLayout *k = _children[i];
		// An entry without a widget in this dialog takes neither room nor spacing.
		if (!k->isBound(widgetChain))
			continue;
		// The child lays out its own content first and is then moved as a whole, content included.
		k->reflowLayout(widgetChain);
		if (k->*across == -1) {
			const int given = this->*across != -1 ? this->*across : (vertical ? getParentWidth() : getParentHeight());
			// The floor of 0 keeps a narrow layout from producing a negative size, where -1 would
			// read as automatic again.
			k->*across = to16(MAX(given - padAcross, 0));
		}
		if (k->*along == -1) {
			resize.push_back(i);
			// Counts as 0 for now, so that only its spacing enters the sum; shareRoom fills in the
			// real size once the others are known.
			k->*along = 0;
		}
		if (vertical)
			k->offsetY(to16(cursor));
		else
			k->offsetX(to16(cursor));
		cursor += k->*along + _spacing;
		this->*along = to16(this->*along + k->*along + _spacing);
		if (autoAcross)
			this->*across = to16(MAX((int)(this->*across), padAcross + k->*across));
	}

	// Spacing belongs between children, so the one counted after the last is dropped: 62 becomes
	// 58.
	if (!_children.empty())
		this->*along = to16(this->*along - _spacing);
	if (autoAcross && this->*across == -1)
		this->*across = 0;

	// Waits until the loop is done, since the size across may grow with each child.
	alignChildren(vertical);
	if (!resize.empty())
		shareRoom(vertical, (vertical ? getParentHeight() : getParentWidth()) - this->*along - padEnd, resize);
}

void ThemeLayoutStacked::alignChildren(bool vertical) {
	// Across a vertical layout is x, across a horizontal one y.
	const int size = vertical ? _w : _h;
	const int padNear = vertical ? _padding.left : _padding.top;
	const int padFar = vertical ? _padding.right : _padding.bottom;
	for (uint i = 0; i < _children.size(); ++i) {
		ThemeLayout *k = _children[i];
		const int kSize = vertical ? k->_w : k->_h;
		int d;
		switch (_itemAlign) {
			case kItemAlignCenter:
				// In a width of 200 with paddings of 10, a child of 50 goes to 100 - 25 = 75; one
				// of 190 does not fit between the paddings and starts at 10.
				d = kSize < size - padNear - padFar ? (size >> 1) - (kSize >> 1) : padNear;
				break;
			case kItemAlignEnd:
				d = size - kSize - padFar;
				break;
			case kItemAlignStretch:
			case kItemAlignStart:
			default:
				d = padNear;
				break;
		}
		if (vertical)
			k->offsetX(to16(d));
		else
			k->offsetY(to16(d));
		// Only the child's own size changes; its content keeps the places given by the earlier
		// reflow.
		if (_itemAlign == kItemAlignStretch) {
			if (vertical)
				k->_w = to16(size - padNear - padFar);
			else
				k->_h = to16(size - padNear - padFar);
		}
	}
}

void ThemeLayoutStacked::shareRoom(bool vertical, int room, const Common::Array<uint> &resize) {
	// The caller makes sure resize is not empty. The division drops the remainder: 101 for two
	// children gives 50 each. With no room left, the automatic children end up at 0.
	int share = room / (int)resize.size();
	if (share < 0)
		share = 0;
	for (uint r = 0; r < resize.size(); ++r) {
		const uint index = resize[r];
		ThemeLayout *k = _children[index];
		if (vertical) {
			k->_h = to16(share);
			_h = to16(_h + share);
		} else {
			k->_w = to16(share);
			_w = to16(_w + share);
		}
		// Later children were placed while this one counted as 0, so they move on by its share. A
		// child behind two automatic ones is moved twice.
		for (uint j = index + 1; j < _children.size(); ++j) {
			if (vertical)
				_children[j]->offsetY(to16(share));
			else
				_children[j]->offsetX(to16(share));
		}
	}
}

int16 ThemeLayoutStacked::getParentWidth() {
	return roomAbove(true);
}

int16 ThemeLayoutStacked::getParentHeight() {
	return roomAbove(false);
}

int16 ThemeLayoutStacked::roomAbove(bool width) {
	// Every ancestor below the main layout takes its paddings, and one of this direction also
	// every child with the spacing after it, as they stand at this moment.
	const LayoutType direction = width ? kLayoutHorizontal : kLayoutVertical;
	int sum = 0;
	ThemeLayout *p = _parent;
	while (p && p->getLayoutType() != kLayoutMain) {
		sum += width ? p->_padding.left + p->_padding.right : p->_padding.top + p->_padding.bottom;
		if (p->getLayoutType() == direction) {
			// The cast rests on a vertical or horizontal type belonging to a stacked layout.
			const int spacing = static_cast<ThemeLayoutStacked *>(p)->_spacing;
			for (uint i = 0; i < p->_children.size(); ++i)
				sum += (width ? p->_children[i]->_w : p->_children[i]->_h) + spacing;
		}
		p = p->_parent;
	}
	assert(p && p->getLayoutType() == kLayoutMain);
	// Under a main layout 300 wide, a vertical parent with 5 of padding left and right leaves 290.
	return to16((width ? p->_w : p->_h) - sum);
}

// --- widget entries ---

ThemeLayoutWidget::ThemeLayoutWidget(ThemeLayout *parent, const Common::String &name, int16 w, int16 h,
                                     Graphics::TextAlign align, bool useRTL)
    : ThemeLayout(parent), _name(name) {
	// Current and default size start out equal, so the entry holds the theme's size even before
	// its first reset.
	_w = _defaultW = w;
	_h = _defaultH = h;
	_textHAlign = align;
	_useRTL = useRTL;
}

ThemeLayout *ThemeLayoutWidget::makeClone(ThemeLayout *newParent) {
	// The constructor takes the current size as the default too; copyBaseTo then puts the true
	// defaults back.
	ThemeLayoutWidget *clone = new ThemeLayoutWidget(newParent, _name, _w, _h, _textHAlign, _useRTL);
	copyBaseTo(clone);
	return clone;
}

bool ThemeLayoutWidget::addChild(ThemeLayout *) {
	// Entries are leaves, so the caller keeps the node.
	return false;
}

Widget *ThemeLayoutWidget::getWidget(Widget *widgetChain) const {
	// The root's name forms the first half of the widget's full name, such as "Options.Ok". An
	// entry imported into another dialog therefore looks for that dialog's widget, not the one it
	// was cloned from.
	const ThemeLayout *topLevelLayout = this;
	while (topLevelLayout->getParent())
		topLevelLayout = topLevelLayout->getParent();
	assert(topLevelLayout && topLevelLayout->getLayoutType() == kLayoutMain);
	const Common::String name = Common::String::format("%s.%s", topLevelLayout->getName(), _name.c_str());
	return Widget::findWidgetInChain(widgetChain, name.c_str());
}

bool ThemeLayoutWidget::isBound(Widget *widgetChain) const {
	return getWidget(widgetChain) != nullptr;
}

void ThemeLayoutWidget::reflowLayout(Widget *widgetChain) {
	Widget *widget = getWidget(widgetChain);
	if (!widget)
		return;
	int minW = -1, minH = -1;
	widget->getMinSize(minW, minH);
	// A minimum only raises a size that is given: 80 with a minimum of 100 becomes 100. An
	// automatic size stays -1, so that the parent can still settle it.
	if (_w != -1 && minW != -1 && _w < minW)
		_w = to16(minW);
	if (_h != -1 && minH != -1 && _h < minH)
		_h = to16(minH);
}

bool ThemeLayoutWidget::getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h,
                                      bool &useRTL) {
	// No match returns false without touching the outputs, and the parent goes on to its next
	// child.
	if (name != _name)
		return false;
	x = _x;
	y = _y;
	w = _w;
	h = _h;
	useRTL = _useRTL;
	return true;
}

Graphics::TextAlign ThemeLayoutWidget::getWidgetTextHAlign(const Common::String &name) {
	return name == _name ? _textHAlign : Graphics::kTextAlignInvalid;
}

ThemeLayoutTabWidget::ThemeLayoutTabWidget(ThemeLayout *parent, const Common::String &name, int16 w, int16 h,
                                           Graphics::TextAlign align, int tabHeight)
    : ThemeLayoutWidget(parent, name, w, h, align, parent ? parent->getRTL() : true), _tabHeight(tabHeight) {}

// Replaces the plain widget's reflow, so no minimum size is asked for and the theme's size stands.
void ThemeLayoutTabWidget::reflowLayout(Widget *widgetChain) {
	for (uint i = 0; i < _children.size(); ++i)
		_children[i]->reflowLayout(widgetChain);
}

ThemeLayout *ThemeLayoutTabWidget::makeClone(ThemeLayout *newParent) {
	ThemeLayoutTabWidget *clone = new ThemeLayoutTabWidget(newParent, _name, _w, _h, _textHAlign, _tabHeight);
	copyBaseTo(clone);
	return clone;
}

bool ThemeLayoutTabWidget::getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h,
                                         bool &useRTL) {
	if (!ThemeLayoutWidget::getWidgetData(name, x, y, w, h, useRTL))
		return false;
	// Callers get the height without the tab strip: 200 with tabs of 16 reads as 184. _h keeps the
	// full height, so the surrounding layout still reserves the strip.
	h = to16(h - _tabHeight);
	return true;
}

ThemeLayoutScrollContainerWidget::ThemeLayoutScrollContainerWidget(ThemeLayout *parent, const Common::String &name,
                                                                   int16 w, int16 h, Graphics::TextAlign align,
                                                                   int scrollWidth)
    : ThemeLayoutWidget(parent, name, w, h, align, parent ? parent->getRTL() : true), _scrollWidth(scrollWidth) {}

void ThemeLayoutScrollContainerWidget::reflowLayout(Widget *widgetChain) {
	for (uint i = 0; i < _children.size(); ++i)
		_children[i]->reflowLayout(widgetChain);
}

ThemeLayout *ThemeLayoutScrollContainerWidget::makeClone(ThemeLayout *newParent) {
	ThemeLayoutScrollContainerWidget *clone =
	    new ThemeLayoutScrollContainerWidget(newParent, _name, _w, _h, _textHAlign, _scrollWidth);
	copyBaseTo(clone);
	return clone;
}

bool ThemeLayoutScrollContainerWidget::getWidgetData(const Common::String &name, int16 &x, int16 &y, int16 &w, int16 &h,
                                                     bool &useRTL) {
	if (!ThemeLayoutWidget::getWidgetData(name, x, y, w, h, useRTL))
		return false;
	// The scrollbar's width is held back from the answer only; _w still covers it for the layout.
	w = to16(w - _scrollWidth);
	return true;
}

// --- spacings ---

ThemeLayoutSpacing::ThemeLayoutSpacing(ThemeLayout *parent, int size) : ThemeLayout(parent) {
	// The size counts along the parent's direction and the other side is 1. A size of -1 makes the
	// spacing automatic, so it takes a share of the free room and pushes later children on. Under
	// a main layout both sides stay automatic.
	const LayoutType parentType = parent ? parent->getLayoutType() : kLayoutMain;
	if (parentType == kLayoutHorizontal) {
		_w = _defaultW = to16(size);
		_h = _defaultH = 1;
	} else if (parentType == kLayoutVertical) {
		_w = _defaultW = 1;
		_h = _defaultH = to16(size);
	}
}

ThemeLayout *ThemeLayoutSpacing::makeClone(ThemeLayout *newParent) {
	// The 0 does not last: copyBaseTo brings in the original's sizes, both current and default.
	ThemeLayoutSpacing *clone = new ThemeLayoutSpacing(newParent, 0);
	copyBaseTo(clone);
	return clone;
}

bool ThemeLayoutSpacing::addChild(ThemeLayout *) {
	return false;
}

} // namespace GUI
