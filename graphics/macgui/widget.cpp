/*
 * Provides the base for a tree of widgets, each with its own drawing surface, and a window base
 * built on it. A widget's rectangle is relative to its parent, so hit testing adds up origins on
 * the way down and absolute positions add them on the way up. Construction links a widget into its
 * parent's list and destruction takes it out again. Setters only mark the content dirty; painting
 * is left to the draw methods.
 */
#include "graphics/macgui/widget.h"

#include "common/system.h"
#include "graphics/macgui/window_manager.h"

namespace Graphics {

MacWidget::MacWidget(MacWidget *parent, int x, int y, int w, int h, MacWindowManager *wm, bool focusable, uint16 border,
                     uint16 gutter, uint16 shadow, uint32 fgcolor, uint32 bgcolor)
    : _border(border), _gutter(gutter), _shadow(shadow), _borderColor(255), _fgcolor(fgcolor), _bgcolor(bgcolor),
      _composeSurface(nullptr), _composeSurfaceDisposal(true), _contentIsDirty(true), _focusable(focusable),
      _active(false), _editable(false), _priority(0), _wm(wm), _parent(parent) {
	// The gutter counts twice across and once down.
	_dims = Common::Rect(x, y, x + w + 2 * border + 2 * gutter + shadow, y + h + 2 * border + gutter + shadow);
	if (_parent)
		_parent->_children.push_back(this);
	_composeSurface = new ManagedSurface(_dims.width(), _dims.height(), wm->getPixelFormat());
	_composeSurface->clear(_bgcolor);
}

MacWidget::~MacWidget() {
	// Passing false matters: this object is already being destroyed and must not be deleted a
	// second time.
	if (_parent)
		_parent->removeWidget(this, false);
	if (_wm)
		_wm->clearWidgetRefs(this);
	if (_composeSurfaceDisposal && _composeSurface) {
		_composeSurface->free();
		delete _composeSurface;
	}
}

void MacWidget::setActive(bool active) {
	if (_focusable)
		_active = active;
}

bool MacWidget::draw(ManagedSurface * /*g*/, bool /*forceRedraw*/) {
	_contentIsDirty = false;
	return false;
}

bool MacWidget::draw(bool /*forceRedraw*/) {
	_contentIsDirty = false;
	return false;
}

void MacWidget::blit(ManagedSurface *g, Common::Rect &dest) {
	// Surface pixels of the _colorGreen2 colour are left out, so the target shows through there.
	g->transBlitFrom(*_composeSurface, _composeSurface->getBounds(), dest, _wm->_colorGreen2);
}

bool MacWidget::processEvent(Common::Event & /*event*/) {
	return false;
}

void MacWidget::setColors(uint32 fg, uint32 bg) {
	_fgcolor = fg;
	_bgcolor = bg;
	_contentIsDirty = true;
}

void MacWidget::setBorderColor(uint32 color) {
	_borderColor = color;
	_contentIsDirty = true;
}

void MacWidget::removeWidget(MacWidget *child, bool del) {
	for (uint i = 0; i < _children.size(); i++) {
		if (_children[i] == child) {
			// Unlinking comes before the delete, so the child's destructor finds nothing left to
			// remove. A child that is not in the list is not deleted.
			_children.remove_at(i);
			if (del)
				delete child;
			return;
		}
	}
}

MacWidget *MacWidget::findEventHandler(Common::Event &event, int dx, int dy) {
	switch (event.type) {
		case Common::EVENT_MOUSEMOVE:
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_LBUTTONUP:
		case Common::EVENT_RBUTTONDOWN:
		case Common::EVENT_RBUTTONUP:
			break;
		default:
			return nullptr;
	}
	const Common::Point pos =
	    g_system && g_system->getEventManager() ? g_system->getEventManager()->getMousePos() : event.mouse;
	// dx and dy are the parent's absolute origin, which brings the mouse into the same coordinates
	// as _dims.
	const int x = pos.x - dx, y = pos.y - dy;
	if (!_dims.contains(x, y))
		return nullptr;
	if (_children.empty())
		return this;
	MacWidget *best = nullptr;
	for (MacWidget *child : _children) {
		MacWidget *answer = child->findEventHandler(event, dx + _dims.left, dy + _dims.top);
		// Answers need a priority above 0, and the first one wins a tie: with 1, 3 and 3 the
		// second child's answer is taken. The priority compared is that of the answering widget,
		// which may be a deeper descendant.
		if (answer && answer->_priority > 0 && (!best || answer->_priority > best->_priority))
			best = answer;
	}
	return best ? best : this;
}

Common::Point MacWidget::getAbsolutePosition() {
	int x = 0, y = 0;
	// Starts at the parent, so the result is the origin that _dims is relative to, not the
	// widget's own corner.
	for (MacWidget *w = _parent; w; w = w->_parent) {
		x += w->_dims.left;
		y += w->_dims.top;
	}
	return Common::Point(x, y);
}

Common::Rect MacWidget::getAbsoluteDimensions() {
	Common::Rect r = _dims;
	const Common::Point p = getAbsolutePosition();
	r.translate(p.x, p.y);
	return r;
}

void MacWidget::setSurface(ManagedSurface *surface, bool disposeAfterUse) {
	// An owned surface is freed before the new one is stored, so do not pass in the one already
	// held.
	if (_composeSurfaceDisposal && _composeSurface) {
		_composeSurface->free();
		delete _composeSurface;
	}
	_composeSurface = surface;
	_composeSurfaceDisposal = disposeAfterUse;
}

BaseMacWindow::BaseMacWindow(int id, bool editable, MacWindowManager *wm)
    : MacWidget(nullptr, 0, 0, 0, 0, wm, true), _id(id), _type(MacGUIConstants::kWindowNone), _windowEditable(editable),
      _callback(nullptr), _dataPtr(nullptr), _visible(true), _draggable(true) {}

void BaseMacWindow::setVisible(bool visible, bool /*silent*/) {
	_visible = visible;
	_wm->_fullRefresh = true;
}

} // namespace Graphics
