/*
 * Keeps a strip of verb buttons and an inventory box in step with the engine's verb slots, and
 * turns clicks and keys on them into input scripts. A call to update() ticks the widget timers,
 * binds live verb slots to widgets, erases widgets whose verb went away, paints what changed and
 * copies the dirty rectangles to the screen. Between updates handleEvent() shifts the mouse into
 * band coordinates and offers the event to the widgets. A press there starts a short timer, and
 * the script normally runs when a later update ends it. The widgets share one band surface and one
 * dirty list, and the inventory scroll position lives in a script variable.
 */
#include "engines/quarn/macgui/macgui_indy3.h"

#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/input/verbs.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/font.h"

namespace Quarn {

// The verb and inventory band.

namespace {

const int32 kUIEnhancements = 0x100;
// The scroll position counts items, so a value of 3 puts the fourth carried object in the top
// slot.
const int kInventoryOffsetVar = 67;
const uint kMessageBuffer = 270;

// The two fill codes lie outside the 16 colours, so drawShadedFrame() can tell them from a real
// fill colour.
enum { kBlack = 0, kLightGrey = 7, kWhite = 15, kFillNone = 255, kFillBackground = 254 };

struct WidgetRow {
	int verbId;
	bool inventory;
	int x, y, w, h;
};

// Positions are relative to the band, not the screen. Several rows share or overlap a rectangle,
// such as 33 and 34, so verbs that are live together must not collide. Rows stay in ascending verb
// id because clicks are offered in this order.
const WidgetRow kWidgetTable[] = {
    {1, false, 137, 24, 68, 18},   {2, false, 137, 44, 68, 18},    {3, false, 67, 64, 68, 18},
    {4, false, 277, 44, 68, 18},   {5, false, 277, 64, 68, 18},    {6, false, 67, 24, 68, 18},
    {7, false, 67, 44, 68, 18},    {8, false, 277, 24, 68, 18},    {9, false, 137, 64, 68, 18},
    {10, false, 207, 24, 68, 18},  {11, false, 207, 44, 68, 18},   {12, false, 207, 64, 68, 18},
    {13, false, 347, 24, 68, 18},  {14, false, 97, 24, 121, 18},   {32, false, 347, 44, 68, 18},
    {33, false, 347, 64, 68, 18},  {34, false, 347, 64, 68, 18},   {90, false, 67, 4, 507, 18},
    {91, false, 67, 24, 507, 18},  {92, false, 67, 44, 507, 18},   {100, false, 67, 4, 348, 18},
    {101, true, 417, 4, 157, 78},  {119, false, 324, 24, 91, 18},  {120, false, 67, 4, 507, 18},
    {121, false, 67, 24, 507, 18}, {122, false, 67, 44, 507, 18},  {123, false, 67, 64, 507, 18},
    {124, false, 67, 64, 151, 18}, {125, false, 423, 64, 151, 18},
};

// One 16-bit word per row, sized for the 16 by 16 scroll buttons. Inventory::draw() paints the
// outlines with the box, while ScrollButton::draw() paints just the fill, whose colour shows the
// pressed state.
const uint16 kUpOutline[16] = {0x0000, 0x0000, 0x0000, 0x0080, 0x0140, 0x0220, 0x0410, 0x0808,
                               0x1C1C, 0x0410, 0x0410, 0x0410, 0x07F0, 0x0000, 0x0000, 0x0000};
const uint16 kDownOutline[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x07F0, 0x0410, 0x0410, 0x0410,
                                 0x1C1C, 0x0808, 0x0410, 0x0220, 0x0140, 0x0080, 0x0000, 0x0000};
const uint16 kUpFill[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0080, 0x01C0, 0x03E0, 0x07F0,
                            0x03E0, 0x03E0, 0x03E0, 0x03E0, 0x0000, 0x0000, 0x0000, 0x0000};
const uint16 kDownFill[16] = {0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x03E0, 0x03E0, 0x03E0,
                              0x03E0, 0x07F0, 0x03E0, 0x01C0, 0x0080, 0x0000, 0x0000, 0x0000};

// A result of 0 means the character has no glyph: both text loops skip it without moving the pen.
byte mapChar(byte c) {
	if (c == '^')
		return 0xC9;
	if (c == 0x10)
		return 0xAA;
	if (c == 0x11)
		return 0;
	return c;
}

bool isLeftDown(const Common::Event &e) {
	return e.type == Common::EVENT_LBUTTONDOWN;
}

// The buffer is ended before the call, so a conversion that writes nothing gives an empty string,
// and its last byte is cleared afterwards, so long text is cut rather than read past the end. A
// null message also gives an empty string.
Common::String fromMessage(QuarnEngine *vm, const byte *msg) {
	if (!msg)
		return Common::String();
	byte buf[kMessageBuffer];
	buf[0] = 0;
	vm->convertMessageToString(msg, buf, sizeof(buf));
	buf[sizeof(buf) - 1] = 0;
	return Common::String((const char *)buf);
}

} // namespace

MacIndy3Gui::MacIndy3Gui(QuarnEngine *vm, const Common::Path &resourceFile)
    : MacGuiImpl(vm, resourceFile), _bandTop(288 + 2 * vm->_macScreenDrawOffset) {
	const Common::Rect area(0, _bandTop, kBandWidth, _bandTop + kBandHeight);
	// The band is a window onto the screen surface only when that surface has pixels, uses one
	// byte per pixel and holds the whole area. With a draw offset of 0 that area is rows 288 to
	// 399.
	if (_surface && _surface->getPixels() && _surface->format.bytesPerPixel == 1 &&
	    Common::Rect(_surface->w, _surface->h).contains(area)) {
		_band = _surface->getSubArea(area);
	} else {
		// The band still works and draws, but nothing of it reaches a screen it does not fit.
		_ownBand.create(kBandWidth, kBandHeight, Graphics::PixelFormat::createFormatCLUT8());
		// A sub-area shares its parent's pixels, and flushDirtyRects() relies on that: equal pixel
		// pointers tell it that the band is private and must not be copied out.
		_band = _ownBand.getSubArea(Common::Rect(kBandWidth, kBandHeight));
	}
	for (const WidgetRow &row : kWidgetTable) {
		VerbWidget *w = row.inventory ? (VerbWidget *)new Inventory(this, row.x, row.y, row.w, row.h)
		                              : (VerbWidget *)new Button(this, row.x, row.y, row.w, row.h);
		w->setVerbId(row.verbId);
		_widgets.push_back(w);
	}
	_textArea.create(kTextAreaWidth, kTextAreaHeight, Graphics::PixelFormat::createFormatCLUT8());
}

MacIndy3Gui::~MacIndy3Gui() {
	for (VerbWidget *w : _widgets)
		delete w;
	_textArea.free();
	_ownBand.free();
}

MacIndy3Gui::VerbWidget *MacIndy3Gui::widget(int verbId) const {
	for (VerbWidget *w : _widgets)
		if (w->verbId() == verbId)
			return w;
	return nullptr;
}

// The numbers are in the game's own resolution: top 144 and height 56, doubled, give the band's
// 288 and 112. Any other layout of the verb screen, or verb script 19, keeps the band away.
bool MacIndy3Gui::bandAllowed() const {
	const VirtScreen &vs = _vm->_virtscr[kLowerBand];
	if (vs.top != 144 || vs.h != 56)
		return false;
	return *_vm->roleVar(_vm->VAR_VERB_SCRIPT, "VAR_VERB_SCRIPT", __FILE__, __LINE__) != 19;
}

bool MacIndy3Gui::isVerbGuiActive() const {
	return _visible && bandAllowed();
}

int MacIndy3Gui::getInventoryOffsetVar() const {
	return kInventoryOffsetVar < _vm->_numVariables ? _vm->_quarnVars[kInventoryOffsetVar] : 0;
}

// A game with too few variables ignores the write, and the getter then reports 0, so the list
// stays at its top.
void MacIndy3Gui::setInventoryOffsetVar(int n) {
	if (kInventoryOffsetVar < _vm->_numVariables)
		_vm->_quarnVars[kInventoryOffsetVar] = n;
}

// Takes band coordinates and clips them to the band, so the later screen copy cannot leave it. A
// rectangle already covered by a listed one is dropped, while partial overlaps are kept and copied
// twice.
void MacIndy3Gui::markDirty(const Common::Rect &r) {
	const Common::Rect c = r.findIntersectingRect(Common::Rect(_band.w, _band.h));
	if (c.isEmpty())
		return;
	for (const Common::Rect &d : _dirtyRects)
		if (d.contains(c))
			return;
	_dirtyRects.push_back(c);
}

void MacIndy3Gui::flushDirtyRects() {
	if (_band.getPixels() && _ownBand.getPixels() != _band.getPixels()) {
		for (const Common::Rect &r : _dirtyRects)
			g_system->copyRectToScreen(_band.getBasePtr(r.left, r.top), _band.pitch, r.left, r.top + _bandTop,
			                           r.width(), r.height());
	}
	// The list is emptied even when nothing was copied, or it would keep growing on a private
	// band.
	_dirtyRects.clear();
}

void MacIndy3Gui::fillBackground(const Common::Rect &r) {
	const Common::Rect c = r.findIntersectingRect(Common::Rect(_band.w, _band.h));
	if (c.isEmpty())
		return;
	if (_vm->_renderMode != Common::kRenderMacintoshBW) {
		_band.fillRect(c, kLightGrey);
		return;
	}
	// Black and white alternate by the parity of x + y in band coordinates, not from the corner of
	// the rectangle. Pixel (67, 24) has the odd sum 91 and is white whichever rectangle covers it,
	// so a partial refill joins its surroundings without a seam.
	for (int y = c.top; y < c.bottom; y++) {
		byte *p = (byte *)_band.getBasePtr(c.left, y);
		for (int x = c.left; x < c.right; x++)
			*p++ = ((x + y) & 1) ? kWhite : kBlack;
	}
}

// Binding has to come before drawing, because redrawWidgets() takes a widget that was not bound in
// this pass as gone. If no live verb has a widget, the band hides even where it is allowed. The
// flush follows both branches so that the black fill from hideBand() also reaches the screen.
void MacIndy3Gui::update(int delta) {
	if (bandAllowed() && syncVerbs(delta)) {
		if (!_visible)
			showBand();
		repeatHeldButton(delta);
		redrawWidgets();
	} else if (_visible) {
		hideBand();
	}
	flushDirtyRects();
}

// Returns whether at least one verb found its widget. Widgets start out stale and bindVerb()
// clears the mark, so what is still stale afterwards has lost its verb. If two slots carry the
// same verb id, the later slot wins.
bool MacIndy3Gui::syncVerbs(int delta) {
	for (VerbWidget *w : _widgets) {
		// Timers run before binding because a finished one may start a script that changes the
		// verbs, and the loop below then sees the new state.
		if (delta > 0)
			w->tickTimer(delta);
		w->setStale();
	}
	bool active = false;
	for (int i = 1; i < _vm->_numVerbs && i < (int)_vm->_verbs.size(); i++) {
		// Saved-away, switched-off and empty slots do not count as live. Slot 0 is left out by the
		// loop's start.
		const VerbSlot &vs = _vm->_verbs[i];
		if (vs.saveid != 0 || vs.curmode == 0 || vs.verbid == 0)
			continue;
		VerbWidget *w = widget(vs.verbid);
		if (w) {
			w->bindVerb(i);
			active = true;
		} else if (!_warnedVerbs.contains(vs.verbid)) {
			// This runs on each update, so an id is remembered to warn about it once.
			_warnedVerbs[vs.verbid] = true;
			warning("MacIndy3Gui: Unknown verb: %d %s", vs.verbid, verbText(i).c_str());
		}
	}
	return active;
}

Common::String MacIndy3Gui::verbText(int slot) const {
	return fromMessage(_vm, _vm->getResourceAddress(rtVerb, slot));
}

// The timer is armed with 18 jiffies when the button goes down. With updates of 6 jiffies it goes
// 12, 6, 0 and fires on the third, then starts again at 18; time beyond zero is not carried over.
void MacIndy3Gui::repeatHeldButton(int delta) {
	if (delta <= 0 || !_leftButtonDown)
		return;
	_repeatTimer -= delta;
	if (_repeatTimer > 0)
		return;
	debug(2, "MacIndy3Gui: Left button still down");
	_repeatTimer = kRepeatJiffies;
	for (VerbWidget *w : _widgets)
		if (w->handleButtonHeld(_downPoint, _heldPoint))
			break;
}

void MacIndy3Gui::redrawWidgets() {
	// Verbs share rectangles: what went away is undrawn before the new ones draw.
	for (VerbWidget *w : _widgets) {
		// The reset after undrawing sets the verb slot to -1, which keeps the second loop from
		// drawing the widget again.
		if (w->isStale() && w->isVisible()) {
			w->undraw();
			w->reset();
		}
	}
	for (VerbWidget *w : _widgets)
		if (w->verbSlot() != -1)
			w->draw();
}

// Paints the frame and the empty background only. The widgets are drawn after this in the same
// update, since bindVerb() marks those not yet visible.
void MacIndy3Gui::showBand() {
	debug(1, "MacIndy3Gui: Showing");
	_visible = true;
	_band.fillRect(Common::Rect(0, 0, _band.w, 1), kBlack);
	_band.fillRect(Common::Rect(0, 85, _band.w, _band.h), kBlack);
	fillBackground(Common::Rect(0, 2, _band.w, 85));
	// Four rows per corner, using the top four bits of each word. The positions put the 4 by 4
	// patches at the ends of the background area: 636 + 4 is the band width 640, and 81 + 4 is its
	// lower edge 85.
	static const uint16 kCorners[4][4] = {{0xF000, 0xC000, 0x8000, 0x8000},
	                                      {0xF000, 0x3000, 0x1000, 0x1000},
	                                      {0x8000, 0x8000, 0xC000, 0xF000},
	                                      {0x1000, 0x1000, 0x3000, 0xF000}};
	static const int kAt[4][2] = {{0, 2}, {636, 2}, {0, 81}, {636, 81}};
	for (int i = 0; i < 4; i++)
		drawBitmap(&_band, Common::Rect(kAt[i][0], kAt[i][1], kAt[i][0] + 4, kAt[i][1] + 4), kCorners[i], kBlack);
	markDirty(Common::Rect(_band.w, _band.h));
}

void MacIndy3Gui::hideBand() {
	if (!_visible)
		return;
	debug(1, "MacIndy3Gui: Hiding");
	// A held button must not go on repeating into a band that is shown again later.
	_leftButtonDown = false;
	_repeatTimer = 0;
	// The reset also drops running press timers, so a button pressed just before the band hides
	// does not run its script.
	reset();
	// When the game shows its own verb screen, that part of the screen is the game's.
	if (bandAllowed()) {
		_band.fillRect(Common::Rect(_band.w, _band.h), kBlack);
		markDirty(Common::Rect(_band.w, _band.h));
	}
}

void MacIndy3Gui::reset() {
	_visible = false;
	for (VerbWidget *w : _widgets)
		w->reset();
}

void MacIndy3Gui::resetAfterLoad() {
	reset();
	// These ids have no row in kWidgetTable, so a restored verb that uses one could not be shown
	// here.
	for (int i = 0; i < _vm->_numVerbs && i < (int)_vm->_verbs.size(); i++)
		if (_vm->_verbs[i].verbid >= 102 && _vm->_verbs[i].verbid <= 108)
			_vm->killVerb(i);
	// The cast makes a negative id count as greater than 1 too, so it is also replaced by 0.
	if (_vm->_charset && (uint32)_vm->_charset->_curId > 1)
		_vm->_charset->setCurID(0);
}

// The event is a copy, so moving its mouse position below does not disturb the caller. The base
// class has first claim, and a paused engine gets nothing further.
bool MacIndy3Gui::handleEvent(Common::Event event) {
	if (MacGuiImpl::handleEvent(event))
		return true;
	if (_vm->isPaused())
		return false;
	// An unmodified space goes on to the widgets even while the band is inactive or user input is
	// off. It still needs an enabled button whose verb key matches.
	const bool pauseKey = event.type == Common::EVENT_KEYDOWN && event.kbd.keycode == Common::KEYCODE_SPACE &&
	                      (event.kbd.flags & 0x8F) == 0;
	if (!pauseKey && (!isVerbGuiActive() || _vm->_userPut <= 0))
		return false;
	const bool mouse = event.type == Common::EVENT_LBUTTONDOWN || event.type == Common::EVENT_LBUTTONUP ||
	                   event.type == Common::EVENT_MOUSEMOVE || event.type == Common::EVENT_RBUTTONDOWN ||
	                   event.type == Common::EVENT_RBUTTONUP || event.type == Common::EVENT_WHEELUP ||
	                   event.type == Common::EVENT_WHEELDOWN;
	// With the band at 288, a click at screen row 320 becomes band row 32, which is what the
	// widget bounds expect. Key events carry no position to shift.
	if (mouse)
		event.mouse.y -= _bandTop;
	if (event.type == Common::EVENT_LBUTTONDOWN) {
		if (!_leftButtonDown) {
			debug(2, "MacIndy3Gui: Left button down");
			_leftButtonDown = true;
			// The press point stays fixed while the button is down; only the held point follows
			// the mouse.
			_downPoint = _heldPoint = event.mouse;
			_repeatTimer = kRepeatJiffies;
		}
	} else if (event.type == Common::EVENT_LBUTTONUP) {
		if (_leftButtonDown) {
			debug(2, "MacIndy3Gui: Left button up");
			_leftButtonDown = false;
			_repeatTimer = 0;
		}
	} else if (event.type == Common::EVENT_MOUSEMOVE && _leftButtonDown) {
		_heldPoint = event.mouse;
	}
	// The first widget to take the event ends the search.
	for (VerbWidget *w : _widgets) {
		if (!w->handleEvent(event))
			continue;
		// A pressed button is painted and copied at once instead of waiting for the next update.
		// The inventory's parts carry their own redraw marks, so a click on one of them does not
		// set this flag and shows at the next update.
		if (w->needsRedraw()) {
			w->draw();
			flushDirtyRects();
		}
		return true;
	}
	return false;
}

// Widgets.

MacIndy3Gui::Widget::Widget(MacIndy3Gui *gui, int x, int y, int w, int h)
    : MacGuiObject(Common::Rect(x, y, x + MAX(w, 0), y + MAX(h, 0)), false), _gui(gui), _vm(gui->vm()) {}

void MacIndy3Gui::Widget::reset() {
	_timer = 0;
	_enabled = false;
	markForRedraw(false);
}

void MacIndy3Gui::Widget::setEnabled(bool enabled) {
	if (enabled != _enabled)
		markForRedraw(true);
	if (!_enabled)
		_timer = 0;
	_enabled = enabled;
}

// The step is capped at what is left, so the timer lands on exactly 0 and onTimerEnd() runs once
// per press. From 12 with steps of 5 it goes 7, 2, 0.
void MacIndy3Gui::Widget::tickTimer(int delta) {
	if (_timer <= 0)
		return;
	_timer -= MIN(delta, _timer);
	if (_timer == 0)
		onTimerEnd();
}

void MacIndy3Gui::Widget::beginDraw() {
	_gui->markDirty(_bounds);
	// The flag is cleared directly, not through markForRedraw(), because the inventory's override
	// would also clear its children's marks before they had drawn.
	_redraw = false;
}

void MacIndy3Gui::Widget::undraw() {
	_gui->fillBackground(_bounds);
	_gui->markDirty(_bounds);
	_redraw = false;
}

// Line ends are inclusive while the rectangle's right and bottom are not. For x from 137 to 205,
// the top line covers 138 to 202 and leaves the corners open, and the drop shadow takes the last
// column, 204. The white lines light the inner top and left.
void MacIndy3Gui::Widget::drawRaisedBox(const Common::Rect &r) {
	Graphics::Surface &s = band();
	const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
	s.hLine(l + 1, t, rr - 3, kBlack);
	s.hLine(l + 1, b - 2, rr - 3, kBlack);
	s.vLine(l, t + 1, b - 3, kBlack);
	s.vLine(rr - 2, t + 1, b - 3, kBlack);
	s.hLine(l + 2, b - 1, rr - 1, kBlack);
	s.vLine(rr - 1, t + 2, b - 2, kBlack);
	s.hLine(l + 1, t + 1, rr - 3, kWhite);
	s.vLine(l + 1, t + 2, b - 3, kWhite);
}

// A black border with a second line inside its top and left: white there looks raised, black looks
// sunken. The fill starts two pixels in to keep that line, and a frame too small to have an inside
// gets none.
void MacIndy3Gui::Widget::drawShadedFrame(const Common::Rect &r, int shadow, int fill) {
	Graphics::Surface &s = band();
	const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
	s.hLine(l, t, rr - 1, kBlack);
	s.hLine(l, b - 1, rr - 1, kBlack);
	s.vLine(l, t + 1, b - 2, kBlack);
	s.vLine(rr - 1, t + 1, b - 2, kBlack);
	s.hLine(l + 1, t + 1, rr - 2, shadow);
	s.vLine(l + 1, t + 2, b - 2, shadow);
	if (fill == kFillNone || rr - 1 <= l + 2 || b - 1 <= t + 2)
		return;
	const Common::Rect inside(l + 2, t + 2, rr - 1, b - 1);
	if (fill == kFillBackground)
		_gui->fillBackground(inside);
	else
		s.fillRect(inside.findIntersectingRect(Common::Rect(s.w, s.h)), fill);
}

// The verb id survives, since widget() needs it to find this widget when the verb comes back.
void MacIndy3Gui::VerbWidget::reset() {
	Widget::reset();
	_verbSlot = -1;
	_visible = false;
	_stale = false;
}

void MacIndy3Gui::VerbWidget::undraw() {
	debug(1, "VerbWidget: Undrawing [%d]", _verbId);
	Widget::undraw();
	_visible = false;
}

void MacIndy3Gui::VerbWidget::beginVerbDraw() {
	beginDraw();
	_visible = true;
}

void MacIndy3Gui::VerbWidget::bindVerb(int verbSlot) {
	const VerbSlot &vs = _vm->_verbs[verbSlot];
	// Mode 1 is a usable verb. Other nonzero modes are still bound and shown, but disabled;
	// syncVerbs() has already left out mode 0.
	const bool enabled = vs.curmode == 1;
	if (!_visible || enabled != _enabled)
		markForRedraw(true);
	_verbSlot = verbSlot;
	_verbId = vs.verbid;
	_enabled = enabled;
	_stale = false;
}

// Buttons.

void MacIndy3Gui::Button::reset() {
	VerbWidget::reset();
	_text.clear();
}

void MacIndy3Gui::Button::bindVerb(int verbSlot) {
	VerbWidget::bindVerb(verbSlot);
	const Common::String text = fromMessage(_vm, _vm->getResourceAddress(rtVerb, verbSlot));
	if (text != _text) {
		_text = text;
		// A new label ends a press in progress, so the script is not run for a button that has
		// changed under the user.
		_timer = 0;
		markForRedraw(true);
	}
}

// The slot is checked again because events arrive between updates, when the verb may have been
// saved away. Taking the event only starts the pressed look; pressing again during it restarts the
// countdown, so the script still runs once.
bool MacIndy3Gui::Button::handleEvent(const Common::Event &event) {
	if (!_enabled || _verbId == 0 || _verbSlot < 0 || _verbSlot >= (int)_vm->_verbs.size() ||
	    _vm->_verbs[_verbSlot].saveid != 0)
		return false;
	bool taken = false;
	if (event.type == Common::EVENT_KEYDOWN)
		taken = (event.kbd.flags & 0x0B) == 0 && (int)event.kbd.keycode == _vm->_verbs[_verbSlot].key;
	else if (isLeftDown(event))
		taken = _bounds.contains(event.mouse);
	if (!taken)
		return false;
	markForRedraw(true);
	_timer = kPressJiffies;
	return true;
}

void MacIndy3Gui::Button::onTimerEnd() {
	if (!_visible)
		return;
	_vm->runInputScript(1, _verbId, 1);
	markForRedraw(true);
}

// Draws only when marked. A nonzero timer selects the pressed look, which leaves out the raised
// box and shifts the label by one pixel right and down.
void MacIndy3Gui::Button::draw() {
	if (!_redraw)
		return;
	debug(1, "Button: Drawing [%d] %s", _verbId, _text.c_str());
	beginVerbDraw();
	Graphics::Surface &s = band();
	const int l = _bounds.left, t = _bounds.top, r = _bounds.right, b = _bounds.bottom;
	_gui->fillBackground(_bounds);
	const bool pressed = _timer != 0;
	if (!pressed) {
		drawRaisedBox(_bounds);
	} else {
		s.hLine(l + 2, t + 1, r - 2, kBlack);
		s.hLine(l + 2, b - 1, r - 1, kBlack);
		s.vLine(l + 1, t + 2, b - 2, kBlack);
		s.vLine(r - 1, t + 2, b - 2, kBlack);
		s.hLine(l + 2, t + 2, r - 2, kWhite);
		s.vLine(l + 2, t + 3, b - 2, kWhite);
	}
	const Graphics::Font *outline = _gui->getFont(14);
	const Graphics::Font *bold = _gui->getFont(13);
	if (!outline || !bold)
		return;
	int width = 0;
	for (uint i = 0; i < _text.size(); i++)
		width += outline->getCharWidth((byte)_text[i]);
	// Centres the label. A 68 pixel button at 137 with 30 pixels of text gives 137 + (67 - 30) / 2
	// = 155 when pressed and 154 when released.
	int x = l + (_bounds.width() - 1 - width) / 2;
	int y = t + 3;
	if (!pressed) {
		x -= 1;
		y = t + 2;
	}
	for (uint i = 0; i < _text.size() && x < r; i++) {
		const byte c = mapChar((byte)_text[i]);
		if (c == 0)
			continue;
		// Text wider than the button starts left of it; those characters still move the pen but
		// are not painted. An enabled label is white over a black outline, a disabled one plain
		// black.
		if (x >= l) {
			if (_enabled)
				outline->drawChar(&s, c, x, y, kBlack);
			bold->drawChar(&s, c, x + 1, y, _enabled ? kWhite : kBlack);
		}
		x += bold->getCharWidth(c);
	}
}

// The inventory box.

MacIndy3Gui::Inventory::Inventory(MacIndy3Gui *gui, int x, int y, int w, int h) : VerbWidget(gui, x, y, w, h) {
	// The parts are placed from the box's edges. With the box at 417, 4 the slots start at rows
	// 10, 21, 32 and so on, 12 high at a spacing of 11, so neighbours share one row.
	const int L = _bounds.left, T = _bounds.top, R = _bounds.right, B = _bounds.bottom;
	for (int i = 0; i < 6; i++)
		_slots[i] = new Slot(gui, L + 6, T + 6 + 11 * i, 128, 12, i);
	_scrollBar = new ScrollBar(gui, R - 20, T + 19, 16, 40);
	_buttons[0] = new ScrollButton(gui, R - 20, T + 4, 16, 16, 0);
	_buttons[1] = new ScrollButton(gui, R - 20, B - 20, 16, 16, 1);
}

MacIndy3Gui::Inventory::~Inventory() {
	for (Slot *s : _slots)
		delete s;
	delete _scrollBar;
	delete _buttons[0];
	delete _buttons[1];
}

// A repaint of the box covers its parts, so they have to be marked along with it.
void MacIndy3Gui::Inventory::markForRedraw(bool redraw) {
	_redraw = redraw;
	for (Slot *s : _slots)
		s->markForRedraw(redraw);
	_scrollBar->markForRedraw(redraw);
	_buttons[0]->markForRedraw(redraw);
	_buttons[1]->markForRedraw(redraw);
}

void MacIndy3Gui::Inventory::reset() {
	VerbWidget::reset();
	for (Slot *s : _slots)
		s->reset();
	_scrollBar->reset();
	_buttons[0]->reset();
	_buttons[1]->reset();
}

// Runs on each update and so picks up a scroll position changed by a script, an arrow or the
// scroll bar since the last one.
void MacIndy3Gui::Inventory::bindVerb(int verbSlot) {
	VerbWidget::bindVerb(verbSlot);
	const int owner = *_vm->roleVar(_vm->VAR_EGO, "VAR_EGO", __FILE__, __LINE__);
	const int count = _vm->getInventoryCount(owner);
	int offset = MAX(_gui->getInventoryOffsetVar(), 0);
	const bool canScroll = count > 6;
	// The offset is limited so that the last page stays full. With 9 items an offset of 5 becomes
	// 3, which enables the up arrow and disables the down arrow. The corrected value is written
	// back for the game to see.
	offset = canScroll ? MIN(offset, count - 6) : 0;
	_buttons[0]->setEnabled(offset > 0);
	_buttons[1]->setEnabled(canScroll && offset < count - 6);
	_scrollBar->setEnabled(canScroll);
	_scrollBar->setRange(count, offset);
	_gui->setInventoryOffsetVar(offset);

	// Passes over the owner's first items until the offset is used up. With offset 3 the counter
	// goes 2, 1, 0, -1, so the fourth owned object fills the first slot.
	int skip = offset;
	int filled = 0;
	for (int i = 0; i < _vm->_numInventory && _vm->_inventory && filled < 6; i++) {
		const int obj = _vm->_inventory[i];
		if (obj == 0 || _vm->getOwner(obj) != owner)
			continue;
		if (--skip < 0)
			_slots[filled++]->setObject(obj);
	}
	for (int i = filled; i < 6; i++)
		_slots[i]->clearObject();
}

bool MacIndy3Gui::Inventory::handleEvent(const Common::Event &event) {
	if (!_enabled || _verbId == 0)
		return false;
	if (_vm->enhancementEnabled(kUIEnhancements) &&
	    (event.type == Common::EVENT_WHEELUP || event.type == Common::EVENT_WHEELDOWN)) {
		if (!_bounds.contains(event.mouse))
			return false;
		_scrollBar->scroll(event.type == Common::EVENT_WHEELUP ? 0 : 1);
		return true;
	}
	if (!isLeftDown(event))
		return false;
	for (Slot *s : _slots)
		if (s->handleEvent(event))
			return true;
	for (ScrollButton *b : _buttons) {
		if (b->handleEvent(event)) {
			// The arrow handles just its own look and timer; the scroll bar owns the position, so
			// the move is made there.
			_scrollBar->scroll(b->direction());
			return true;
		}
	}
	return _scrollBar->handleEvent(event);
}

// Only the arrows answer a held button. Each repeat moves the list by one item and leaves the
// arrow's pressed look alone.
bool MacIndy3Gui::Inventory::handleButtonHeld(const Common::Point &pressed, const Common::Point &held) {
	if (!_enabled || _verbId == 0)
		return false;
	for (Slot *s : _slots)
		if (s->handleButtonHeld(pressed, held))
			return true;
	for (ScrollButton *b : _buttons) {
		if (b->handleButtonHeld(pressed, held)) {
			_scrollBar->scroll(b->direction());
			return true;
		}
	}
	return _scrollBar->handleButtonHeld(pressed, held);
}

void MacIndy3Gui::Inventory::tickTimer(int delta) {
	Widget::tickTimer(delta);
	for (Slot *s : _slots)
		s->tickTimer(delta);
	_scrollBar->tickTimer(delta);
	_buttons[0]->tickTimer(delta);
	_buttons[1]->tickTimer(delta);
}

// The box paints its frame only when marked itself, but the parts are asked each time, so one
// changed slot is redrawn without the rest.
void MacIndy3Gui::Inventory::draw() {
	if (_redraw) {
		debug(1, "Inventory: Drawing [%d]", _verbId);
		beginVerbDraw();
		drawRaisedBox(_bounds);
		const int L = _bounds.left, T = _bounds.top, R = _bounds.right, B = _bounds.bottom;
		drawShadedFrame(Common::Rect(L + 4, T + 4, R - 22, B - 4), kBlack, kWhite);
		for (ScrollButton *b : _buttons) {
			drawShadedFrame(b->getBounds(), kWhite, kFillNone);
			_gui->drawBitmap(&band(), b->getBounds(), b->direction() == 0 ? kUpOutline : kDownOutline, kBlack);
		}
	}
	// The highlighted slot overlaps its neighbours, so it comes last.
	for (Slot *s : _slots)
		if (s->timer() == 0)
			s->draw();
	for (Slot *s : _slots)
		if (s->timer() != 0)
			s->draw();
	_scrollBar->draw();
	_buttons[0]->draw();
	_buttons[1]->draw();
}

void MacIndy3Gui::Inventory::Slot::reset() {
	Widget::reset();
	_name.clear();
	// The name is already empty here, so this call does not set a new redraw mark after the reset.
	clearObject();
}

// Called on each update, so work is done only when the name differs. An unchanged name keeps a
// running highlight, and another object of the same name changes just the id.
void MacIndy3Gui::Inventory::Slot::setObject(int obj) {
	_obj = obj;
	const byte *name = _vm->getObjOrActorName(obj);
	if (name) {
		const Common::String text = fromMessage(_vm, name);
		if (text != _name) {
			_enabled = true;
			_name = text;
			_timer = 0;
			markForRedraw(true);
		}
	} else if (!_name.empty()) {
		_enabled = false;
		_name.clear();
		_timer = 0;
		markForRedraw(true);
	}
}

void MacIndy3Gui::Inventory::Slot::clearObject() {
	_obj = -1;
	_enabled = false;
	if (!_name.empty()) {
		_name.clear();
		markForRedraw(true);
	}
}

bool MacIndy3Gui::Inventory::Slot::handleEvent(const Common::Event &event) {
	if (!_enabled || !isLeftDown(event) || !_bounds.contains(event.mouse))
		return false;
	markForRedraw(true);
	// A second click during the highlight runs the first click's script now.
	if (_timer > 0)
		onTimerEnd();
	_timer = kPressJiffies;
	return true;
}

// Input type 3 passes the object id, where a verb button passes type 1 and its verb id.
void MacIndy3Gui::Inventory::Slot::onTimerEnd() {
	_vm->runInputScript(3, _obj, 1);
	markForRedraw(true);
}

void MacIndy3Gui::Inventory::Slot::draw() {
	if (!_redraw)
		return;
	debug(1, "Inventory::Slot: Drawing [%d] %s", _slotIndex, _name.c_str());
	beginDraw();
	Graphics::Surface &s = band();
	const bool lit = _timer != 0;
	s.fillRect(_bounds.findIntersectingRect(Common::Rect(s.w, s.h)), lit ? kBlack : kWhite);
	const Graphics::Font *font = _gui->getFont(12);
	if (!font)
		return;
	int x = _bounds.left + 4;
	for (uint i = 0; i < _name.size() && x < _bounds.right; i++) {
		const byte c = mapChar((byte)_name[i]);
		if (c == 0)
			continue;
		font->drawChar(&s, c, x, _bounds.top - 1, lit ? kWhite : kBlack);
		x += font->getCharWidth(c);
	}
}

void MacIndy3Gui::Inventory::ScrollBar::reset() {
	Widget::reset();
	_invCount = _invOffset = 0;
}

// A count that grows from below six is not marked here; the setEnabled() call in
// Inventory::bindVerb() marks the bar when the list starts to scroll.
void MacIndy3Gui::Inventory::ScrollBar::setRange(int count, int offset) {
	if (offset != _invOffset || (count != _invCount && _invCount >= 6))
		markForRedraw(true);
	_invCount = count;
	_invOffset = offset;
}

// The handle is 8 high in a 40 high bar, so it travels 32 pixels. With 10 items and offset 1 it
// sits at 32 * 1 / 4 = 8. The test against the largest offset also keeps the division away from
// zero when there are just six items.
int MacIndy3Gui::Inventory::ScrollBar::handleOffset() const {
	if (_invOffset == 0)
		return 0;
	const int range = _bounds.height() - 8;
	const int maxOffset = _invCount - 6;
	if (_invOffset >= maxOffset)
		return range;
	return range * _invOffset / maxOffset;
}

// Direction 0 is up, anything else down. With 8 items the offset stays within 0 to 2, and a step
// beyond either end changes nothing.
void MacIndy3Gui::Inventory::ScrollBar::scroll(int direction) {
	const int offset = CLIP(_invOffset + (direction == 0 ? -1 : 1), 0, MAX(_invCount - 6, 0));
	if (offset == _invOffset)
		return;
	_invOffset = offset;
	_gui->setInventoryOffsetVar(offset);
	markForRedraw(true);
}

bool MacIndy3Gui::Inventory::ScrollBar::handleEvent(const Common::Event &event) {
	if (!_enabled || !isLeftDown(event) || !_bounds.contains(event.mouse))
		return false;
	// A click jumps to one end of the list. With the bar at 23, 10 items and offset 1 the handle
	// is at 31: rows up to 35 go to offset 0, row 36 keeps the offset, and rows from 37 go to 4.
	const int handleTop = _bounds.top + handleOffset();
	if (event.mouse.y <= handleTop + 4)
		_invOffset = 0;
	else if (event.mouse.y > handleTop + 5)
		_invOffset = _invCount - 6;
	_gui->setInventoryOffsetVar(_invOffset);
	markForRedraw(true);
	return false;
}

void MacIndy3Gui::Inventory::ScrollBar::draw() {
	if (!_redraw)
		return;
	debug(1, "Inventory::Scrollbar: Drawing");
	beginDraw();
	drawShadedFrame(_bounds, kBlack, kFillBackground);
	if (_enabled) {
		debug(1, "Inventory::Scrollbar: Drawing handle");
		const int handleTop = _bounds.top + handleOffset();
		drawShadedFrame(Common::Rect(_bounds.left, handleTop, _bounds.right, handleTop + 8), kWhite, kFillNone);
	}
	_gui->markDirty(_bounds);
}

bool MacIndy3Gui::Inventory::ScrollButton::handleEvent(const Common::Event &event) {
	if (!_enabled || !isLeftDown(event) || !_bounds.contains(event.mouse))
		return false;
	markForRedraw(true);
	_timer = kPressJiffies;
	return true;
}

// Tests where the press began, so repeating goes on when the pointer slides off the arrow.
bool MacIndy3Gui::Inventory::ScrollButton::handleButtonHeld(const Common::Point &pressed,
                                                            const Common::Point & /*held*/) {
	return _enabled && _bounds.contains(pressed);
}

void MacIndy3Gui::Inventory::ScrollButton::draw() {
	if (!_redraw)
		return;
	debug(1, "Inventory::ScrollButton: Drawing [%d]", _direction);
	beginDraw();
	_gui->drawBitmap(&band(), _bounds, _direction == 0 ? kUpFill : kDownFill, _timer == 0 ? kWhite : kBlack);
}

} // namespace Quarn
