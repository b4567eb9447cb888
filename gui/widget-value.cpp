// The widgets that hold a value: check boxes, radio buttons with their group, and sliders.
#include "common/system.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"

namespace GUI {

// Works before the GUI is up: without a GuiManager or layout evaluator the caller's default is
// returned.
static int themeVar(const char *name, int defaultValue) {
	ThemeEval *eval = GuiManager::hasInstance() ? g_gui.xmlEval() : nullptr;
	return eval ? eval->getVar(name, defaultValue) : defaultValue;
}

// The draw state a hover or leave of a check box or radio button leaves: unlike the push
// button, leaving keeps the pressed flag.
static ThemeEngine::WidgetStateInfo hoverState(bool enabled, int flags, bool highlighted) {
	if (!enabled)
		return ThemeEngine::kStateDisabled;
	if (flags & kWidgetPressed)
		return ThemeEngine::kStatePressed;
	return highlighted ? ThemeEngine::kStateHighlight : ThemeEngine::kStateEnabled;
}

// Ends a press for check boxes and radio buttons and reports whether it was a click, leaving the
// toggling to the caller. The click is decided before _duringPress is cleared, and the pressed
// flag goes before hoverState, which would otherwise still return kStatePressed.
bool ButtonWidget::releaseToggle(int x, int y) {
	const bool click = isEnabled() && _duringPress && x >= 0 && x < _w && y >= 0 && y < _h;
	_flags &= ~kWidgetPressed;
	_state = hoverState(isEnabled(), _flags, (_flags & kWidgetHighlighted) != 0);
	markAsDirty();
	_duringPress = false;
	return click;
}

// _duringPress plays no part here: the pressed flag survives leaving, so a pointer dragged out and
// back still shows the pressed look until releaseToggle clears it.
void ButtonWidget::hoverToggle(bool entered) {
	if (entered) {
		read(_label);
		_flags |= kWidgetHighlighted;
	} else {
		_flags &= ~kWidgetHighlighted;
	}
	_state = hoverState(isEnabled(), _flags, entered);
	markAsDirty();
}

// --- CheckboxWidget ---

CheckboxWidget::CheckboxWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &label,
                               const Common::U32String &tooltip, uint32 cmd, uint8 hotkey)
    : ButtonWidget(boss, x, y, w, h, scale, label, tooltip, cmd, hotkey), _checked(false), _overrideState(false) {
	setFlags(kWidgetEnabled);
	_type = kCheckboxWidget;
	_spacing = themeVar("Globals.Checkbox.Spacing", 15);
}

CheckboxWidget::CheckboxWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &label,
                               const Common::U32String &tooltip, uint32 cmd, uint8 hotkey)
    : CheckboxWidget(boss, x, y, w, h, false, label, tooltip, cmd, hotkey) {}

CheckboxWidget::CheckboxWidget(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                               const Common::U32String &tooltip, uint32 cmd, uint8 hotkey)
    : ButtonWidget(boss, name, label, tooltip, cmd, hotkey), _checked(false), _overrideState(false) {
	setFlags(kWidgetEnabled);
	_type = kCheckboxWidget;
	_spacing = themeVar("Globals.Checkbox.Spacing", 15);
}

// Only the redraw depends on a real change. The command goes out even when the checkbox already
// has the given state.
void CheckboxWidget::setState(bool state) {
	if (_checked != state) {
		_checked = state;
		markAsDirty();
	}
	sendCommand(_cmd, _checked ? 1 : 0);
}

void CheckboxWidget::handleMouseUp(int x, int y, int, int) {
	if (releaseToggle(x, y))
		setState(!_checked);
}

void CheckboxWidget::handleMouseEntered(int) {
	hoverToggle(true);
}

void CheckboxWidget::handleMouseLeft(int) {
	hoverToggle(false);
}

void CheckboxWidget::drawWidget() {
	const Common::U32String label = getLabel();
	g_gui.theme()->drawCheckbox(Common::Rect(_x, _y, _x + _w, _y + _h), _spacing, label, _checked, _state,
	                            _overrideState, drawsRTL());
}

// --- RadiobuttonGroup ---

RadiobuttonGroup::RadiobuttonGroup(GuiObject *boss, uint32 cmd) : CommandSender(boss), _value(-1), _cmd(cmd) {}

// A value that no button has deselects them all. Passing false keeps setState from calling back
// into this method without end. The buttons send their own commands while _value is still the old
// one, and the group's command comes last. A value of -1 is sent as 4294967295.
void RadiobuttonGroup::setValue(int value) {
	for (RadiobuttonWidget *b : _buttons)
		b->setState(b->getValue() == value, false);
	_value = value;
	sendCommand(_cmd, (uint32)value);
}

void RadiobuttonGroup::setEnabled(bool ena) {
	for (RadiobuttonWidget *b : _buttons) {
		// Buttons already in the wanted state are skipped to spare a redraw; for the others,
		// setFlags or clearFlags also recomputes the draw state.
		if (b->isEnabled() == ena)
			continue;
		if (ena)
			b->setFlags(kWidgetEnabled);
		else
			b->clearFlags(kWidgetEnabled);
		b->markAsDirty();
	}
}

// --- RadiobuttonWidget ---

RadiobuttonWidget::RadiobuttonWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, RadiobuttonGroup *group,
                                     int value, const Common::U32String &label, const Common::U32String &tooltip,
                                     uint8 hotkey)
    : ButtonWidget(boss, x, y, w, h, scale, label, tooltip, 0, hotkey), _selected(false), _value(value), _group(group) {
	setFlags(kWidgetEnabled);
	_type = kRadiobuttonWidget;
	_spacing = themeVar("Globals.Radiobutton.Spacing", 15);
	// Registration lets the group's setValue reach this button. With a null group the button
	// stands alone and toggles like a check box.
	if (_group)
		_group->addButton(this);
}

RadiobuttonWidget::RadiobuttonWidget(GuiObject *boss, int x, int y, int w, int h, RadiobuttonGroup *group, int value,
                                     const Common::U32String &label, const Common::U32String &tooltip, uint8 hotkey)
    : RadiobuttonWidget(boss, x, y, w, h, false, group, value, label, tooltip, hotkey) {}

RadiobuttonWidget::RadiobuttonWidget(GuiObject *boss, const Common::String &name, RadiobuttonGroup *group, int value,
                                     const Common::U32String &label, const Common::U32String &tooltip, uint8 hotkey)
    : ButtonWidget(boss, name, label, tooltip, 0, hotkey), _selected(false), _value(value), _group(group) {
	setFlags(kWidgetEnabled);
	_type = kRadiobuttonWidget;
	_spacing = themeVar("Globals.Radiobutton.Spacing", 15);
	if (_group)
		_group->addButton(this);
}

// With setGroup and a group, the passed state is ignored: the group selects this button's value
// and calls back with setGroup false to make the change. Clicking a selected button thus keeps it
// selected, although handleMouseUp passes !_selected.
void RadiobuttonWidget::setState(bool state, bool setGroup) {
	if (setGroup && _group) {
		_group->setValue(_value);
		return;
	}
	if (_selected != state) {
		_selected = state;
		markAsDirty();
	}
	sendCommand(_cmd, state ? 1 : 0);
}

void RadiobuttonWidget::handleMouseUp(int x, int y, int, int) {
	if (releaseToggle(x, y))
		setState(!_selected, true);
}

void RadiobuttonWidget::handleMouseEntered(int) {
	hoverToggle(true);
}

void RadiobuttonWidget::handleMouseLeft(int) {
	hoverToggle(false);
}

void RadiobuttonWidget::drawWidget() {
	const Common::U32String label = getLabel();
	g_gui.theme()->drawRadiobutton(Common::Rect(_x, _y, _x + _w, _y + _h), _spacing, label, _selected, _state,
	                               drawsRTL());
}

// --- SliderWidget ---

SliderWidget::SliderWidget(GuiObject *boss, int x, int y, int w, int h, bool scale, const Common::U32String &tooltip,
                           uint32 cmd)
    : Widget(boss, x, y, w, h, scale, tooltip), CommandSender(boss), _value(0), _valueMin(0), _valueMax(100), _cmd(cmd),
      _isDragging(false) {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetTracksMouse | kWidgetInterceptsChildMouse);
	_type = kSliderWidget;
}

SliderWidget::SliderWidget(GuiObject *boss, int x, int y, int w, int h, const Common::U32String &tooltip, uint32 cmd)
    : SliderWidget(boss, x, y, w, h, false, tooltip, cmd) {}

SliderWidget::SliderWidget(GuiObject *boss, const Common::String &name, const Common::U32String &tooltip, uint32 cmd)
    : Widget(boss, name, tooltip), CommandSender(boss), _value(0), _valueMin(0), _valueMax(100), _cmd(cmd),
      _isDragging(false) {
	setFlags(kWidgetEnabled | kWidgetClearBackground | kWidgetTracksMouse | kWidgetInterceptsChildMouse);
	_type = kSliderWidget;
}

// Guards posToValue, which divides by _w - 1 and so needs a width of at least 2.
bool SliderWidget::rangeUsable() {
	if (_valueMin < _valueMax && _w >= 2)
		return true;
	warning("SliderWidget: unusable range %d to %d on a width of %d", _valueMin, _valueMax, (int)_w);
	return false;
}

// Tests only the range, as the width is no divisor here. Clipping the value first keeps the result
// within 0 to _w: on a 200 pixel slider from 0 to 100, 25 gives 50 and 100 gives 200.
int SliderWidget::valueToPos(int value) {
	if (_valueMin >= _valueMax) {
		warning("SliderWidget: unusable range %d to %d on a width of %d", _valueMin, _valueMax, (int)_w);
		return 0;
	}
	return (CLIP(value, _valueMin, _valueMax) - _valueMin) * (int)_w / (_valueMax - _valueMin);
}

// Rounds to the nearest value by computing twice the offset, adding 1 and halving. With a width of
// 11 and a range of 0 to 5, position 3 means 1.5: 3 * 5 * 2 / 10 is 3, plus 1 is 4, halved is 2.
// Clipping is left to the caller.
int SliderWidget::posToValue(int pos) {
	if (!rangeUsable())
		return _valueMin;
	return _valueMin + ((pos * (_valueMax - _valueMin) * 2 / ((int)_w - 1)) + 1) / 2;
}

void SliderWidget::handleMouseMoved(int x, int y, int) {
	// If the GUI runs right to left but this widget opts out of mirroring, x is turned round to
	// fit.
	if (g_gui.useRTL() && !_useRTL)
		x = _w - x;
	(void)y;
	if (!isEnabled() || !_isDragging)
		return;
	// Leaving here keeps _value as it is, where posToValue would hand back _valueMin.
	if (!rangeUsable())
		return;
	const int newValue = CLIP(posToValue(x), _valueMin, _valueMax);
	if (newValue != _value) {
		_value = newValue;
		markAsDirty();
		sendCommand(_cmd, (uint32)_value);
	}
}

void SliderWidget::handleMouseDown(int x, int y, int, int) {
	if (!isEnabled())
		return;
	// Set before the call, since handleMouseMoved ignores a slider that is not being dragged. The
	// press itself thus moves the value.
	_isDragging = true;
	handleMouseMoved(x, y, 0);
}

void SliderWidget::handleMouseUp(int, int, int, int) {
	// Sends the value once more even if the drag did not change it. A slider disabled meanwhile
	// just ends the drag.
	if (isEnabled() && _isDragging)
		sendCommand(_cmd, (uint32)_value);
	_isDragging = false;
}

void SliderWidget::handleMouseWheel(int, int, int direction) {
	if (_isDragging || !isEnabled())
		return;
	if (_valueMin >= _valueMax)
		return;
	// A negative direction raises the value: from 40, -1 gives 41. At either end clipping returns
	// the same value and no command is sent.
	const int newValue = CLIP(_value - direction, _valueMin, _valueMax);
	if (newValue != _value) {
		_value = newValue;
		markAsDirty();
		sendCommand(_cmd, (uint32)_value);
	}
}

void SliderWidget::handleMouseEntered(int) {
	setFlags(kWidgetHighlighted);
	markAsDirty();
}

void SliderWidget::handleMouseLeft(int) {
	clearFlags(kWidgetHighlighted);
	markAsDirty();
}

void SliderWidget::drawWidget() {
	// The theme gets a pixel position, not the value.
	g_gui.theme()->drawSlider(Common::Rect(_x, _y, _x + _w, _y + _h), valueToPos(_value), _state, drawsRTL());
}

} // namespace GUI
