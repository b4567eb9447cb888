/*
 * Turns presses, drags, wheel turns and held arrows into a new first visible entry. The handlers
 * that scroll save the old position, change _currentPos and pass the old value to checkBounds,
 * which compares the two after clamping. recalc goes the other way, from the owner's numbers to
 * the handle's pixel position and size, and hides the bar when everything fits on one page. It
 * must run before input arrives, since hit testing reads the geometry it leaves.
 */
#include "gui/widgets/scrollbar.h"

#include "gui/gui-manager.h"

namespace GUI {

// Owners may hold millions of pixel rows: products of positions and heights are 64-bit.
typedef int64_t Wide;

// Milliseconds before the first repeat, milliseconds between later ones, and single steps per
// repeat. With _singleStep 10, a press on an arrow moves 10 at once and each repeat moves 30.
enum { kRepeatInitialDelay = 500, kRepeatDelay = 100, kRepeatSteps = 3 };

ScrollBarWidget::ScrollBarWidget(GuiObject *boss, int x, int y, int w, int h)
    : Widget(boss, x, y, w, h), CommandSender(boss), _part(kNoPart), _sliderHeight(0), _sliderPos(0),
      _draggingPart(kNoPart), _sliderDeltaMouseDownPos(0), _repeatTimer(0), _numEntries(0), _entriesPerPage(0),
      _currentPos(0), _singleStep(1) {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetWantsTickle | kWidgetTracksMouse |
	         kWidgetInterceptsChildMouse);
	_type = kScrollBarWidget;
}

void ScrollBarWidget::recalc() {
	const int a = arrowHeight();
	const Wide track = (Wide)_h - 2 * a;
	if (_numEntries > _entriesPerPage) {
		// The handle takes the same share of the track as a page takes of the entries. With _w 10
		// and _h 122 the arrows are 11 high and the track is 100; 50 of 200 entries per page give
		// a handle of 25, and position 75 puts it at 75 * 75 / 150 + 11 = 48.
		Wide height = (Wide)_entriesPerPage * track / _numEntries;
		// A very long list would shrink the handle to nothing, so it is kept at least as high as
		// an arrow box.
		if (height <= _w)
			height = a;
		Wide pos = (track - height) * _currentPos / ((Wide)_numEntries - _entriesPerPage) + a;
		if (pos < 0)
			pos = 0;
		_sliderHeight = (int)height;
		_sliderPos = (int)pos;
		setVisible(true);
	} else {
		_sliderHeight = (int)track;
		_sliderPos = a;
		setVisible(false);
	}
}

void ScrollBarWidget::checkBounds(int oldPos) {
	if (_numEntries <= _entriesPerPage || _currentPos < 0)
		_currentPos = 0;
	else if (_currentPos > _numEntries - _entriesPerPage)
		_currentPos = _numEntries - _entriesPerPage;
	// The comparison comes after clamping, so pushing against either end sends nothing.
	if (_currentPos == oldPos)
		return;
	recalc();
	markAsDirty();
	sendCommand(kSetPositionCmd, (uint32)_currentPos);
}

ScrollBarWidget::Part ScrollBarWidget::partAt(int y) const {
	const int a = arrowHeight();
	if (y <= a)
		return kUpArrowPart;
	if (y >= _h - a)
		return kDownArrowPart;
	if (y < _sliderPos)
		return kPageUpPart;
	if (y < _sliderPos + _sliderHeight)
		return kSliderPart;
	return kPageDownPart;
}

void ScrollBarWidget::handleMouseDown(int, int y, int, int) {
	if (_entriesPerPage >= _numEntries)
		return;
	const int old = _currentPos;
	const uint32 now = GuiManager::getMillis();
	switch (partAt(y)) {
		case kUpArrowPart:
			_currentPos -= _singleStep;
			_draggingPart = kUpArrowPart;
			_repeatTimer = now + kRepeatInitialDelay;
			break;
		case kDownArrowPart:
			_currentPos += _singleStep;
			_draggingPart = kDownArrowPart;
			_repeatTimer = now + kRepeatInitialDelay;
			break;
		case kPageUpPart:
			// A page step keeps one entry of the old page in view: with 20 per page it moves 19.
			_currentPos -= _entriesPerPage - 1;
			break;
		case kSliderPart:
			_draggingPart = kSliderPart;
			// Remembers where the handle was grabbed, so it does not jump to the mouse on the
			// first move.
			_sliderDeltaMouseDownPos = y - _sliderPos;
			break;
		default:
			_currentPos += _entriesPerPage - 1;
			break;
	}
	checkBounds(old);
}

void ScrollBarWidget::handleMouseUp(int, int, int, int) {
	_draggingPart = kNoPart;
	_repeatTimer = 0;
}

void ScrollBarWidget::handleMouseMoved(int, int y, int) {
	if (_numEntries <= _entriesPerPage)
		return;
	if (_draggingPart == kSliderPart) {
		const int a = arrowHeight();
		const Wide room = (Wide)_h - 2 * a - _sliderHeight;
		// A track with no room beside the handle has no position to map the drag to.
		if (room <= 0)
			return;
		const int old = _currentPos;
		Wide pos = (Wide)y - _sliderDeltaMouseDownPos;
		if (pos <= _w)
			pos = a;
		if (pos > (Wide)_h - a - _sliderHeight)
			pos = (Wide)_h - a - _sliderHeight;
		_sliderPos = (int)pos;
		// The inverse of the mapping in recalc. Both round down, so a drag cannot reach every
		// entry: in the example there, handle position 48 gives 37 * 150 / 75 = 74, not 75.
		const Wide entry = (pos - a) * ((Wide)_numEntries - _entriesPerPage) / room;
		_currentPos = (int)(entry < 0 ? 0 : entry);
		checkBounds(old);
		return;
	}
	const Part part = partAt(y);
	if (part != _part) {
		_part = part;
		markAsDirty();
	}
}

void ScrollBarWidget::handleTickle() {
	const uint32 now = GuiManager::getMillis();
	// The signed difference keeps the test right when the millisecond counter wraps around.
	if (_repeatTimer == 0 || (int32)(now - _repeatTimer) < 0)
		return;
	const int old = _currentPos;
	if (_part == kUpArrowPart)
		_currentPos -= kRepeatSteps * _singleStep;
	else if (_part == kDownArrowPart)
		_currentPos += kRepeatSteps * _singleStep;
	checkBounds(old);
	_repeatTimer = now + kRepeatDelay;
}

void ScrollBarWidget::handleMouseWheel(int, int, int direction) {
	if (_numEntries < _entriesPerPage)
		return;
	const int old = _currentPos;
	if (direction < 0)
		_currentPos -= _singleStep;
	else
		_currentPos += _singleStep;
	checkBounds(old);
}

void ScrollBarWidget::handleMouseEntered(int) {
	setFlags(kWidgetHighlighted);
}

void ScrollBarWidget::handleMouseLeft(int) {
	clearFlags(kWidgetHighlighted);
	_part = kNoPart;
	markAsDirty();
}

void ScrollBarWidget::drawWidget() {
	// The pressed part stays lit while the mouse wanders off it.
	if (_draggingPart != kNoPart)
		_part = _draggingPart;
	ThemeEngine::ScrollbarState state;
	if (_entriesPerPage >= _numEntries)
		state = ThemeEngine::kScrollbarStateSinglePage;
	else if (_part == kUpArrowPart)
		state = ThemeEngine::kScrollbarStateUp;
	else if (_part == kDownArrowPart)
		state = ThemeEngine::kScrollbarStateDown;
	else if (_part == kSliderPart)
		state = ThemeEngine::kScrollbarStateSlider;
	else
		state = ThemeEngine::kScrollbarStateNo;
	g_gui.theme()->drawScrollbar(Common::Rect(_x, _y, _x + _w, _y + _h), _sliderPos, _sliderHeight, state);
}

} // namespace GUI
