/*
 * Declares a window that owns its widgets, passes mouse and keys to them and turns their answers
 * into queued events. Widgets are flagged for redraw by input or focus changes and paint in
 * draw(), which the window calls on each update; the rectangles marked dirty are then copied to
 * the system screen. Widgets, mouse positions and dirty rectangles share the coordinates of the
 * window's inner area. The caller creates a window, adds widgets, runs rounds (usually through
 * runUntil) and deletes the window, which deletes the widgets too.
 */
#ifndef ENGINES_QUARN_MACGUI_MACGUI_DIALOG_H
#define ENGINES_QUARN_MACGUI_MACGUI_DIALOG_H

// The modal dialogs of the Macintosh interface: a window drawn straight into the engine's
// Macintosh screen, with its widgets and a round-based event loop the caller drives. While a
// window exists the engine is paused; deleting it puts back the screen under it.

#include "common/array.h"
#include "common/events.h"
#include "common/hashmap.h"
#include "common/list.h"
#include "common/rect.h"
#include "common/str.h"
#include "engines/engine.h"
#include "engines/quarn/macgui/macgui_impl.h"
#include "graphics/font.h"
#include "graphics/surface.h"

class OSystem;

namespace Quarn {

enum MacDialogEventType {
	kDialogActivated = 0,    // a button clicked, Return for the default widget, a double click
	kDialogValueChanged = 1, // the widget's value differs after a round
	kDialogKeyHandled = 2    // a widget that reports keys took one
};

// addWidget stamps the kind on a widget, and getWidget(kind, n) searches by it. The cast to
// MacImage in addImageSlider relies on kWidgetPicture being given to MacImage objects alone.
enum MacWidgetKind {
	kWidgetButton = 1,
	kWidgetCheckbox = 2,
	kWidgetStaticText = 3,
	kWidgetEditText = 4,
	kWidgetIcon = 5,
	kWidgetPicture = 6,
	kWidgetSlider = 7,
	kWidgetListBox = 8,
	kWidgetImageSlider = 9,
	kWidgetPopUpMenu = 10
};

// A rectangle from edges that may come in any order, clipped to the area given.
inline Common::Rect orderedClippedRect(int left, int top, int right, int bottom, const Common::Rect &area) {
	// Common::Rect asserts that its edges are in order, so they are sorted before one is built.
	if (left > right)
		SWAP(left, right);
	if (top > bottom)
		SWAP(top, bottom);
	// A rectangle outside the area collapses onto its border: with an area from 0 to 100, the
	// edges 120 and 150 both become 100, which is empty but valid. Clipping works on int, before
	// the casts, so large coordinates do not wrap.
	left = CLIP<int>(left, area.left, area.right);
	right = CLIP<int>(right, area.left, area.right);
	top = CLIP<int>(top, area.top, area.bottom);
	bottom = CLIP<int>(bottom, area.top, area.bottom);
	return Common::Rect((int16)left, (int16)top, (int16)right, (int16)bottom);
}

struct MacGuiImpl::MacDialogEvent {
	// Belongs to the window, so the pointer must not be used after the window is deleted.
	MacWidget *widget = nullptr;
	int type = kDialogActivated;
};

class MacGuiImpl::MacGuiObject {
public:
	MacGuiObject(const Common::Rect &bounds, bool enabled) : _bounds(bounds), _enabled(enabled) {}
	virtual ~MacGuiObject() {}

	const Common::Rect &getBounds() const { return _bounds; }
	// A disabled widget is still drawn, but gets no clicks, wheel steps or keys.
	bool isEnabled() const { return _enabled; }
	bool isVisible() const { return _visible; }
	// A hidden widget is passed over by drawing, hit tests and keys. It keeps its index, and its
	// value is still watched for changes.
	void setVisible(bool visible) { _visible = visible; }

protected:
	Common::Rect _bounds;
	bool _redraw = false;
	bool _enabled;
	bool _visible = true;
};

// The base of the widgets, with hooks that mostly do nothing, so that a kind overrides just the
// input it takes. The window acts on the answers: true from handleMouseUp or handleDoubleClick
// queues kDialogActivated, and true from handleKeyDown keeps the key from the widgets after this
// one.
class MacGuiImpl::MacWidget : public MacGuiImpl::MacGuiObject {
public:
	// The bounds are clipped to the window's inner area; nothing left of them hides the widget.
	MacWidget(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &text, bool enabled);
	~MacWidget() override {}

	virtual void focusGained() { markForRedraw(false); }
	virtual void focusLost() { markForRedraw(false); }
	// Asked after a release over the widget. True leaves it focused although the button is up, so
	// mouse moves still go to it.
	virtual bool keepsFocusAfterRelease(int /*x*/, int /*y*/) { return false; }
	virtual void markForRedraw(bool fullRedraw = false);
	virtual void setValue(int value);
	virtual bool wantsTextCursor() { return false; }
	virtual bool hitTest(int x, int y);
	// When true, a key the widget handled is also queued for the caller as kDialogKeyHandled.
	virtual bool reportsKeys() { return false; }
	virtual void draw(bool /*drawFocused*/ = false) {}
	virtual void handleMouseDown(Common::Event & /*event*/) {}
	virtual bool handleDoubleClick(Common::Event & /*event*/) { return false; }
	virtual bool handleMouseUp(Common::Event & /*event*/) { return false; }
	virtual void handleMouseMove(Common::Event & /*event*/) {}
	// Called at most once a round and at no fixed rate, so a widget that repeats an action must
	// keep its own time.
	virtual void handleMouseHeld() {}
	virtual void handleWheelUp() {}
	virtual void handleWheelDown() {}
	virtual bool handleKeyDown(Common::Event & /*event*/) { return false; }

	void setEnabled(bool enabled);
	Common::String textAsUtf8() const;
	const Common::String &getText() const { return _text; }
	void setText(const Common::String &text);
	int getValue() const { return _value; }
	int getValueAtStart() const { return _valueAtStart; }
	// Called for each widget at the start of a round; a different value at its end queues
	// kDialogValueChanged. A value the caller sets between two rounds is therefore remembered as
	// the start and raises no event.
	void rememberValue() { _valueAtStart = _value; }
	int getId() const { return _index; }
	int getKind() const { return _kind; }
	void setIdAndKind(int index, int kind) {
		_index = index;
		_kind = kind;
	}
	// Either flag is enough for a repaint. endDraw clears both, so a draw() that leaves it out
	// would paint again on each update.
	bool needsRedraw() const { return _redraw || _fullRedraw; }
	MacDialogWindow *window() const { return _window; }

	// The shared text painter; answers the widest line's width.
	int drawLabelText(const Common::String &text, int x, int y, int width, uint32 fgColor, uint32 bgColor,
	                  Graphics::TextAlign alignment, bool wordWrap, int xOffset) const;

protected:
	// False when nothing is flagged; otherwise writes the widget's debug line.
	bool beginDraw(const char *line, bool drawFocused);
	void endDraw() { _redraw = _fullRedraw = false; }
	// Held down by the mouse with the pointer over the given rectangle.
	bool pressedLook(bool drawFocused, const Common::Rect &area) const;
	const Graphics::Font *font() const;
	Graphics::Surface *surface() const;

	MacDialogWindow *_window;
	uint32 _blackColor, _whiteColor;
	// The widget's place in the window's list, which is also what hitTest answers and getWidget
	// takes; -1 until addWidget sets it.
	int _index = -1;
	int _kind = 0;
	bool _fullRedraw = false;
	Common::String _text;
	int _valueAtStart = 0;
	int _value = 0;
};

class MacGuiImpl::MacButton : public MacGuiImpl::MacWidget {
public:
	using MacWidget::MacWidget;
	void draw(bool drawFocused = false) override;
	// The window calls this only for a release over the focused button, so a press that is dragged
	// off and released elsewhere activates nothing.
	bool handleMouseUp(Common::Event & /*event*/) override { return true; }
};

class MacGuiImpl::MacCheckbox : public MacGuiImpl::MacWidget {
public:
	MacCheckbox(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &text, bool enabled);
	void draw(bool drawFocused = false) override;
	bool hitTest(int x, int y) override { return _hitBounds.contains(x, y); }
	bool handleMouseUp(Common::Event &event) override;
	const Common::Rect &hitBounds() const { return _hitBounds; }

private:
	Common::Rect _hitBounds;
};

class MacGuiImpl::MacStaticText : public MacGuiImpl::MacWidget {
public:
	MacStaticText(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &text, bool enabled,
	              Graphics::TextAlign alignment = Graphics::kTextAlignLeft);
	void focusGained() override {}
	void focusLost() override {}
	void draw(bool drawFocused = false) override;
	void setColors(uint32 fg, uint32 bg);
	uint32 textColor() const { return _textColor; }
	uint32 backColor() const { return _backColor; }
	void setWordWrap(bool wrap) { _wordWrap = wrap; }

private:
	uint32 _textColor, _backColor;
	Graphics::TextAlign _alignment;
	bool _wordWrap = true;
};

class MacGuiImpl::MacImage : public MacGuiImpl::MacWidget {
public:
	// Takes the picture and the mask (both may be null).
	MacImage(MacDialogWindow *window, const Common::Rect &bounds, Graphics::Surface *picture, Graphics::Surface *mask,
	         bool enabled);
	~MacImage() override;
	void draw(bool drawFocused = false) override;
	Graphics::Surface *getPicture() const { return _picture; }
	Graphics::Surface *getMask() const { return _mask; }

private:
	Graphics::Surface *_picture;
	Graphics::Surface *_mask;
};

class MacGuiImpl::MacEditText : public MacGuiImpl::MacWidget {
public:
	MacEditText(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &text, bool enabled);
	void focusGained() override {}
	void focusLost() override {}
	bool wantsTextCursor() override { return true; }
	bool reportsKeys() override { return true; }
	bool hitTest(int x, int y) override;
	void draw(bool drawFocused = false) override;
	void handleMouseDown(Common::Event &event) override;
	bool handleDoubleClick(Common::Event &event) override;
	void handleMouseMove(Common::Event &event) override;
	void handleMouseHeld() override;
	bool handleKeyDown(Common::Event &event) override;

	void selectAll();
	int caretIndex() const { return _caretIndex; }
	int selectionLength() const { return _selLength; }
	// Stores both numbers as they are, without checking them against the text, so the caller must
	// keep them in range.
	void setCaret(int index, int selLength) {
		_caretIndex = index;
		_selLength = selLength;
	}
	int scrollX() const { return _scrollX; }
	int caretX() const { return _caretX; }
	// The character index under a point of the window.
	int getTextPosFromMouse(int x, int y) const;

private:
	bool deleteSelection();
	int charX(int index) const;
	int textAreaWidth() const { return _bounds.width() - 1; }

	int _maxLength = 31;
	int _scrollX = 1;
	int _selLength = 0;
	int _caretIndex = 0;
	int _caretX = -1;
	uint32 _blinkTime = 0;
	bool _caretShown = true;
};

class MacGuiImpl::MacSliderBase : public MacGuiImpl::MacWidget {
public:
	MacSliderBase(MacDialogWindow *window, const Common::Rect &bounds, int minValue, int maxValue, int minPos,
	              int maxPos, bool enabled);
	void setValue(int value) override;
	int valueFromPos(int pos) const;
	int posFromValue(int value) const;
	// Stores the pair in both directions. A second stop for the same value replaces one direction
	// only: after addStop(10, 1) and addStop(20, 1), value 1 leads to position 20, while positions
	// 10 and 20 both lead to value 1.
	void addStop(int pos, int value) {
		_positionStops[pos] = value;
		_valueStops[value] = pos;
	}
	int handleAt() const { return _handleAt; }
	int dragOffset() const { return _dragOffset; }
	int minValue() const { return _valueMin; }
	int maxValue() const { return _valueMax; }

protected:
	int _valueMin, _valueMax, _posMin, _posMax;
	int _handleAt = -1;
	int _dragOffset = -1;
	Common::HashMap<int, int> _positionStops, _valueStops;
};

class MacGuiImpl::MacSlider : public MacGuiImpl::MacSliderBase {
public:
	MacSlider(MacDialogWindow *window, const Common::Rect &bounds, int minValue, int maxValue, int pageLines,
	          bool enabled);
	void focusGained() override {}
	void focusLost() override {}
	bool hitTest(int x, int y) override;
	void draw(bool drawFocused = false) override;
	void handleMouseDown(Common::Event &event) override;
	bool handleMouseUp(Common::Event &event) override;
	void handleMouseMove(Common::Event &event) override;
	void handleMouseHeld() override;
	void handleWheelUp() override;
	void handleWheelDown() override;

	// Puts the handle of one value in place of the other's.
	void moveHandle(int fromValue, int toValue);
	// The top of the handle of a value.
	int handleTop(int value) const;
	bool upArrowPressed() const { return _upArrowPressed; }
	bool downArrowPressed() const { return _downArrowPressed; }
	int pageLines() const { return _pageLines; }

private:
	void drawHandle(const Common::Rect &r);
	void drawUpArrow(bool markDirty);
	void drawDownArrow(bool markDirty);
	void drawArrow(const Common::Rect &r, const uint16 *bitmap, bool markDirty);
	void fillTrack(const Common::Rect &r, bool outline);
	void eraseDragOutline();
	void drawDragOutline(int top);
	Common::Rect handleRect(int top) const;
	void step(int delta);

	Common::Point _pressPoint = Common::Point(-1, -1);
	uint32 _repeatTime = 0;
	int _pageLines;
	int _pagingDir = 0;
	bool _upArrowPressed = false, _downArrowPressed = false;
	Common::Rect _upArrowRect, _downArrowRect, _trackRect;
};

class MacGuiImpl::MacImageSlider : public MacGuiImpl::MacSliderBase {
public:
	// Keeps a copy of the window under the bounds as its background.
	MacImageSlider(MacDialogWindow *window, const Common::Rect &bounds, MacImage *handle, bool enabled, int minX,
	               int maxX, int minValue, int maxValue);
	// Over a background picture of the window, which it does not own.
	MacImageSlider(MacDialogWindow *window, MacImage *background, MacImage *handle, bool enabled, int minX, int maxX,
	               int minValue, int maxValue, int leftMargin, int rightMargin);
	~MacImageSlider() override;
	void focusGained() override {}
	void focusLost() override {}
	void setValue(int value) override;
	bool hitTest(int x, int y) override;
	void draw(bool drawFocused = false) override;
	void handleMouseDown(Common::Event &event) override;
	bool handleMouseUp(Common::Event &event) override;
	void handleMouseMove(Common::Event &event) override;
	// Up raises the value here, whereas a list box takes up as -1. No limit is checked at this
	// point, so setValue gets values one past either end.
	void handleWheelUp() override { setValue(_value + 1); }
	void handleWheelDown() override { setValue(_value - 1); }
	void setSnapToStops(bool snap) { _snapToStops = snap; }

private:
	void eraseHandle();
	void drawHandleAt();

	Graphics::Surface *_background;
	MacImage *_handle;
	int _leftLimit, _rightLimit;
	// Tells the two kinds of background apart: the copy made for this slider, or the picture that
	// belongs to a MacImage of the window.
	bool _ownsBackground;
	bool _snapToStops = false;
};

class MacGuiImpl::MacListBox : public MacGuiImpl::MacWidget {
public:
	MacListBox(MacDialogWindow *window, const Common::Rect &bounds, const Common::Array<Common::String> &entries,
	           bool enabled, bool contentUntouchable);
	~MacListBox() override;
	void focusGained() override {}
	void focusLost() override {}
	void markForRedraw(bool fullRedraw = false) override;
	void setValue(int value) override;
	bool hitTest(int x, int y) override;
	void draw(bool drawFocused = false) override;
	void handleMouseDown(Common::Event &event) override;
	bool handleDoubleClick(Common::Event &event) override;
	bool handleMouseUp(Common::Event &event) override;
	void handleMouseMove(Common::Event &event) override;
	void handleMouseHeld() override;
	void handleWheelUp() override { wheel(-1); }
	void handleWheelDown() override { wheel(1); }
	bool handleKeyDown(Common::Event &event) override;

	void updateRows();
	uint rowCount() const { return _rows.size(); }
	// Unlike the window's getWidget, this does not check the index: i must be below rowCount().
	MacStaticText *row(uint i) const { return _rows[i]; }
	MacSlider *scrollBar() const { return _scrollBar; }

private:
	void wheel(int dir);
	void afterScrollBar(int oldValue);

	Common::Array<Common::String> _entries;
	Common::Array<MacStaticText *> _rows;
	MacSlider *_scrollBar;
	bool _scrollBarActive = false;
};

class MacGuiImpl::MacPopUpMenu : public MacGuiImpl::MacWidget {
public:
	MacPopUpMenu(MacDialogWindow *window, const Common::Rect &bounds, const Common::String &label, int labelWidth,
	             const Common::Array<Common::String> &items, bool enabled);
	~MacPopUpMenu() override;
	// Closing here covers both ways of losing the focus: a press on something else and the
	// window's clearFocus.
	void focusLost() override { closeList(); }
	// With a sticky list, a release inside it keeps the focus and so the list. In the other cases
	// the window clears the focus, and focusLost closes the list.
	bool keepsFocusAfterRelease(int x, int y) override { return _sticky && _listRect.contains(x, y); }
	bool hitTest(int x, int y) override;
	void draw(bool drawFocused = false) override;
	void handleMouseDown(Common::Event &event) override;
	bool handleMouseUp(Common::Event &event) override;
	void handleMouseMove(Common::Event &event) override;

	void closeList();
	bool isListOpen() const { return _listOpen; }
	bool isSticky() const { return _sticky; }
	int highlighted() const { return _highlighted; }
	const Common::Rect &listRect() const { return _listRect; }

private:
	void shadowBox(Common::Rect q);

	Common::Array<Common::String> _items;
	int _labelWidth;
	bool _listOpen = false;
	int _highlighted = -1;
	Graphics::Surface _savedBackground;
	Common::Rect _savedAt;
	Common::Rect _listRect;
	bool _sticky = false;
	bool _stickyAllowed;
	bool _warnedPastEnd = false;
};

// Inner coordinates start at the corner of _bounds plus the margin: with a left edge of 100 and a
// margin of 6, inner x 0 is screen x 106. Drawing changes only the Macintosh screen in memory; the
// system screen follows when update copies the dirty rectangles, so a drawing method that marks
// none needs markRectAsDirty from its caller.
class MacGuiImpl::MacDialogWindow {
public:
	MacDialogWindow(MacGuiImpl *gui, OSystem *system, Graphics::Surface *from, const Common::Rect &bounds,
	                int windowStyle = 0, int menuStyle = 0);
	~MacDialogWindow();

	// One round; true when an event was taken from the queue.
	bool runDialog(MacDialogEvent &event);
	void delayAndUpdate();
	void update(bool fullRedraw = false);
	// Clipped to the inner area.
	void markRectAsDirty(Common::Rect r);

	MacWidget *getWidget(uint index) const { return index < _widgets.size() ? _widgets[index] : nullptr; }
	// n counts from 0 among the widgets of that kind, in the order they were added:
	// getWidget(kWidgetButton, 1) is the second button. Null when there are not that many.
	MacWidget *getWidget(int kind, int n) const;
	uint numWidgets() const { return _widgets.size(); }
	int hitTest(int x, int y) const;
	void setFocusWidget(int x, int y);
	void clearFocus();
	MacWidget *getFocusedWidget() const { return _focusedWidget; }
	void setDefaultWidget(MacWidget *widget) { _defaultWidget = widget; }
	MacWidget *getDefaultWidget() const { return _defaultWidget; }

	MacButton *addButton(const Common::Rect &r, const Common::String &text, bool enabled);
	MacCheckbox *addCheckbox(const Common::Rect &r, const Common::String &text, bool enabled);
	MacStaticText *addStaticText(const Common::Rect &r, const Common::String &text, bool enabled,
	                             Graphics::TextAlign alignment = Graphics::kTextAlignLeft);
	MacEditText *addEditText(const Common::Rect &r, const Common::String &text, bool enabled);
	// Null when the icon cannot be loaded; no widget is added then.
	MacImage *addIcon(int x, int y, int id, bool enabled);
	MacImage *addPicture(const Common::Rect &r, int id, bool enabled);
	MacSlider *addSlider(int x, int y, int height, int minValue, int maxValue, int pageLines, bool enabled);
	MacImageSlider *addImageSlider(const Common::Rect &r, MacImage *handle, bool enabled, int minX, int maxX,
	                               int minValue, int maxValue);
	// The ids are indexes of picture widgets already in this window, not resource ids. Null when
	// either is something else.
	MacImageSlider *addImageSlider(int backgroundId, int handleId, bool enabled, int minX, int maxX, int minValue,
	                               int maxValue, int leftMargin = 0, int rightMargin = 0);
	MacListBox *addListBox(const Common::Rect &r, const Common::Array<Common::String> &texts, bool enabled,
	                       bool contentUntouchable = false);
	MacPopUpMenu *addPopUpMenu(const Common::Rect &r, const Common::String &text, int textWidth,
	                           const Common::Array<Common::String> &items, bool enabled);
	void addSubstitution(const Common::String &text) { _substitutions.push_back(text); }
	const Common::Array<Common::String> &substitutions() const { return _substitutions; }

	// Drawing into the inner area; what leaves it is clipped.
	void drawSurface(const Graphics::Surface *surface, int x, int y);
	void drawSurfaceClipped(const Graphics::Surface *surface, int x, int y, const Common::Rect &clip);
	void drawSprite(const Graphics::Surface *image, const Graphics::Surface *mask, int x, int y);
	void drawDottedHLine(int x1, int y, int x2);
	void fillPattern(Common::Rect r, uint16 pattern, bool fillBlack = true, bool fillWhite = true);

	Graphics::Surface *innerSurface() { return &_innerSurface; }
	Graphics::Surface *surface() { return &_surface; }
	const Common::Rect &getBounds() const { return _bounds; }
	int margin() const { return _margin; }
	Common::Point getMousePos() const { return _mousePos; }
	bool isVisible() const { return _visible; }
	bool hasBeamCursor() const { return _beamCursor != nullptr; }
	MacGuiImpl *gui() const { return _gui; }
	uint32 black() const { return _black; }
	uint32 white() const { return _white; }
	OSystem *system() const { return _system; }
	size_t queuedEvents() const { return _eventQueue.size(); }

	// Shows the window at once; the first round does it otherwise.
	void show();

private:
	void queue(MacWidget *widget, int type);
	void updateCursor();
	void drawBeamCursor();
	void undrawBeamCursor();
	void hideBeamCursor();
	template<class W>
	W *addWidget(W *widget, int kind);
	void copyToScreen(const Common::Rect &r);

	Common::List<MacDialogEvent> _eventQueue;
	uint32 _black, _white;
	bool _shakeWasEnabled = false;
	Common::Rect _bounds;
	int _margin;
	bool _visible = false;
	uint32 _lastClickTime = 0;
	Common::Point _lastClickPos = Common::Point(-1000, -1000);
	// Keeps the first press from counting as a double click, whatever the clock says at that time.
	bool _hadClick = false;
	// Exists exactly while the I-beam stands in for the system's cursor, which is hidden for that
	// time.
	Graphics::Surface *_beamCursor = nullptr;
	Common::Point _beamCursorPos;
	bool _cursorWasVisible = false;
	bool _beamCursorVisible = false;
	// Column 3 of the 7 by 16 box is the stem, so the pointer's position lies on it.
	Common::Point _beamCursorHotspot = Common::Point(3, 4);
	PauseToken _pauseToken;
	// The Macintosh screen, which the window draws into but does not own.
	Graphics::Surface *_from;
	Graphics::Surface _backup;
	// Both surfaces are views into the pixels of _from and must not be freed; only _backup has
	// memory of its own.
	Graphics::Surface _surface;
	Graphics::Surface _innerSurface;
	Common::Array<MacWidget *> _widgets;
	MacWidget *_defaultWidget = nullptr;
	MacWidget *_focusedWidget = nullptr;
	// The first two are in inner coordinates, for the widgets; _realMousePos is in screen
	// coordinates, for the I-beam.
	Common::Point _oldMousePos, _mousePos, _realMousePos;
	Common::Array<Common::String> _substitutions;
	Common::Array<Common::Rect> _dirtyRects;
	OSystem *_system;
	MacGuiImpl *_gui;
};

// Runs rounds until the handler takes an event as the end (true) or a quit is asked (false).
template<class Handler>
bool runUntil(MacGuiImpl::MacDialogWindow *window, Handler handle) {
	// A quit is looked for once per pass, after the inner loop has run dry.
	while (!Engine::shouldQuit()) {
		MacGuiImpl::MacDialogEvent event;
		// Each call is a full round that hands out one event, so rounds follow each other without
		// a wait until one yields nothing. When the handler ends the dialog, events still queued
		// stay in the window.
		while (window->runDialog(event))
			if (handle(event))
				return true;
		window->delayAndUpdate();
	}
	return false;
}

} // namespace Quarn

#endif
