/*
 * Lists the actions of the edited keymaps as rows of widgets and changes their bindings in memory
 * until save stores them. load builds the rows once, refreshRows creates or updates their widgets,
 * and layoutRows then places them. A row's index is added to the command codes of its widgets, and
 * handleCommand subtracts it again to find the row. A capture runs over several calls:
 * beginCapture starts the input watcher, handleTickle polls it and binds what it caught, and
 * endCapture clears the pending row and restores the labels.
 */
#include "gui/remap-widget.h"

#include "backends/keymapper/input-watcher.h"
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "gui/gui-manager.h"
#include "gui/theme-eval.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Common {

namespace {

// The built-in theme's values, for a theme that lacks them.
struct KeymapperThemeValue {
	const char *name;
	int fallback;
};
const KeymapperThemeValue kSpacing = {"Globals.KeyMapper.Spacing", 10};
const KeymapperThemeValue kButtonWidth = {"Globals.KeyMapper.ButtonWidth", 140};
const KeymapperThemeValue kResetWidth = {"Globals.KeyMapper.ResetWidth", 80};

// A null eval is treated like a theme that lacks the value, so the layout gets a usable number
// either way.
int keymapperThemeValue(GUI::ThemeEval *eval, const KeymapperThemeValue &value) {
	if (eval && eval->hasVar(value.name))
		return eval->getVar(value.name);
	warning("The theme has no value '%s'; using %d", value.name, value.fallback);
	return value.fallback;
}

// Both asserts make a key mapper a precondition of the widget.
// OptionsDialog::dropKeymapsWithoutMapper empties the keymap list on systems without one, so no
// tab is made there.
Keymapper *systemKeymapper() {
	EventManager *eventManager = g_system->getEventManager();
	assert(eventManager);
	Keymapper *keymapper = eventManager->getKeymapper();
	assert(keymapper);
	return keymapper;
}

} // namespace

// Members are initialised in the order of their declaration, so _keymapper has to stay declared
// before _watcher, whose constructor takes it.
RemapWidget::RemapWidget(GuiObject *boss, const String &name, const KeymapArray &keymaps)
    : OptionsContainerWidget(boss, name, String(), String()), _editedKeymaps(keymaps), _keymapper(systemKeymapper()),
      _watcher(new InputWatcher(g_system->getEventManager()->getDispatcher(), _keymapper)), _pendingKeymap(nullptr),
      _pendingAction(nullptr), _remapDeadline(0), _modified(false) {}

RemapWidget::~RemapWidget() {
	// A capture cut short by the dialog closing must not leave the key mapper off.
	if (_watcher->isActive())
		_watcher->endWatching();
	if (_pendingAction)
		g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
	for (Keymap *keymap : _editedKeymaps)
		delete keymap;
	delete _watcher;
}

void RemapWidget::load() {
	debug(3, "RemapWidget::load keymaps: %d", (int)_editedKeymaps.size());
	_modified = false;
	// A dialog opened again over the same tab keeps its rows.
	if (_actions.empty())
		loadKeymap();
	// The order matters: layoutRows resizes widgets through pointers that stay null until
	// refreshRows has created them.
	refreshRows();
	layoutRows();
}

bool RemapWidget::save() {
	if (!_modified)
		return false;
	// One flag covers all the keymaps, so a change to a single row stores each of them. The result
	// tells the caller whether anything was stored.
	for (Keymap *keymap : _editedKeymaps)
		keymap->storeMappings();
	_modified = false;
	return true;
}

void RemapWidget::reflowLayout() {
	OptionsContainerWidget::reflowLayout();
	// Before the first load there are no rows, so the loop in layoutRows does not touch widgets
	// that have yet to be created.
	layoutRows();
}

GUI::Widget *RemapWidget::findWidget(int x, int y) {
	GUI::Widget *w = findWidgetInChainAt(_firstWidget, x, y);
	return w ? w : this;
}

const RemapWidget::KeymapTitleRow *RemapWidget::titleRow(Keymap *keymap) const {
	// A lookup with find adds no entry for an unknown keymap; the caller gets null instead.
	KeymapTitleRowMap::const_iterator it = _titleRows.find(keymap);
	return it == _titleRows.end() ? nullptr : &it->_value;
}

void RemapWidget::handleCommand(GUI::CommandSender *sender, uint32 cmd, uint32 data) {
	debug(3, "RemapWidget::handleCommand %u %u", cmd, data);
	// Each command code opens a range as long as the row list. With five rows, kRemapCmd + 2
	// (0x52454d52) starts a capture for row 2, while kRemapCmd + 5 matches no range and goes to
	// the base class. The two closest codes, kResetActionCmd and kResetKeymapCmd, lie 2570 apart,
	// so the ranges stay distinct up to that many rows.
	const uint32 rows = _actions.size();
	if (cmd >= kRemapCmd && cmd < kRemapCmd + rows)
		beginCapture(cmd - kRemapCmd);
	else if (cmd >= kClearCmd && cmd < kClearCmd + rows)
		clearRowMapping(cmd - kClearCmd);
	else if (cmd >= kResetActionCmd && cmd < kResetActionCmd + rows)
		resetRowMapping(cmd - kResetActionCmd);
	else if (cmd >= kResetKeymapCmd && cmd < kResetKeymapCmd + rows)
		resetKeymapRows(cmd - kResetKeymapCmd);
	else
		GUI::Widget::handleCommand(sender, cmd, data);
}

void RemapWidget::handleMouseDown(int, int, int, int) {
	if (_pendingAction)
		endCapture();
}

void RemapWidget::handleTickle() {
	// The watcher is polled on each tick. An input that arrives with no row pending is taken from
	// it and dropped.
	const HardwareInput input = _watcher->takeCapturedInput();
	if (input.type != kHardwareInputTypeInvalid && _pendingAction) {
		// Binding has to come before endCapture, which sets both pending pointers to null.
		_pendingKeymap->bindInput(_pendingAction, input);
		_modified = true;
		endCapture();
	}
	// Wrap-safe: a deadline past the 32-bit wrap of the clock does not end the capture at once.
	if (_watcher->isActive() && (int32)(g_system->getMillis() - _remapDeadline) > 0)
		endCapture();
}

void RemapWidget::handleInputChanged() {
	assert(_keymapper);
	// _modified stays as it was: rebinding to new hardware does not by itself make save store
	// anything.
	for (Keymap *keymap : _editedKeymaps)
		_keymapper->rebindKeymap(keymap);
	refreshRows();
}

void RemapWidget::loadKeymap() {
	// A second run would append each action again. Rows of one keymap end up next to each other,
	// which layoutRows relies on to draw one title per keymap.
	assert(_actions.empty());
	for (Keymap *keymap : _editedKeymaps) {
		for (Action *action : keymap->getActions()) {
			ActionRow row;
			row.keymap = keymap;
			row.action = action;
			_actions.push_back(row);
		}
	}
}

void RemapWidget::refreshRows() {
	for (uint i = 0; i < _actions.size(); i++) {
		ActionRow &row = _actions[i];
		// A null label marks a row whose widgets do not exist yet; later calls only renew the
		// texts. The commands created here contain i, so rows must not be reordered, inserted or
		// removed afterwards, or a button would act on another row's action.
		if (!row.label) {
			row.label = new GUI::StaticTextWidget(this, 0, 0, 0, 0, false, U32String(), Graphics::kTextAlignStart,
			                                      U32String(), GUI::ThemeEngine::kFontStyleNormal, kLangUnknown);
			row.label->setLabel(row.action->description);
			row.mappingButton =
			    new GUI::DropdownButtonWidget(this, 0, 0, 0, 0, false, U32String(), U32String(), kRemapCmd + i);
			row.mappingButton->appendEntry(_("Reset to defaults"), kResetActionCmd + i);
			row.mappingButton->appendEntry(_("Clear mapping"), kClearCmd + i);
		}

		// Several inputs are joined into one text, so inputs described as "A" and "B" show as "A,
		// B". An action without inputs shows "-" and has no tooltip.
		U32String keys;
		for (const HardwareInput &input : row.keymap->inputsOfAction(row.action)) {
			if (!keys.empty())
				keys += U32String(", ");
			keys += input.description;
		}
		if (!keys.empty()) {
			row.mappingButton->setLabel(keys);
			row.mappingButton->setTooltip(keys);
		} else {
			row.mappingButton->setLabel(U32String("-"));
			row.mappingButton->setTooltip(U32String());
		}

		// The entry is created with null pointers at the keymap's first row, so the reset button
		// carries that row's index. resetKeymapRows uses the index just to find the keymap.
		KeymapTitleRow &title = _titleRows.getOrCreateVal(row.keymap);
		if (!title.title) {
			title.title = new GUI::StaticTextWidget(this, 0, 0, 0, 0, false, row.keymap->getDescription(),
			                                        Graphics::kTextAlignStart, U32String(),
			                                        GUI::ThemeEngine::kFontStyleDefault, kLangUnknown);
			title.resetAllButton =
			    new GUI::ButtonWidget(this, 0, 0, 0, 0, false, U32String(), U32String(), kResetKeymapCmd + i);
			title.resetAllButton->setLabel(_("Reset"));
			title.resetAllButton->setTooltip(_("Reset to defaults"));
		}
	}
}

void RemapWidget::layoutRows() {
	GUI::ThemeEval *eval = g_gui.xmlEval();
	const int buttonHeight = eval ? eval->getVar("Globals.Button.Height", 0) : 0;
	const int spacing = keymapperThemeValue(eval, kSpacing);
	const int buttonWidth = keymapperThemeValue(eval, kButtonWidth);
	const int resetWidth = keymapperThemeValue(eval, kResetWidth);
	const int width = getWidth();
	const int fontHeight = g_gui.getFontHeight(GUI::ThemeEngine::kFontStyleDefault);
	// Text sits this far down inside a button-high line.
	const int textOffset = (buttonHeight - fontHeight - 2) / 2;

	int y = spacing;
	Keymap *previousKeymap = nullptr;
	for (ActionRow &row : _actions) {
		// A change of keymap starts a title line above the row, with the reset button at its right
		// end.
		if (row.keymap != previousKeymap) {
			previousKeymap = row.keymap;
			KeymapTitleRow &title = _titleRows[row.keymap];
			const int resetX = width - spacing - resetWidth;
			// With the fallback sizes and a width of 640, resetX is 550 and available is 380. A
			// short title gets the box from 160 to 540. One 400 wide starts at 140 and still ends
			// at 540, a spacing before the button.
			const int available = resetX - (buttonWidth + 3 * spacing);
			const int textWidth =
			    g_gui.getStringWidth(row.keymap->getDescription(), GUI::ThemeEngine::kFontStyleDefault);
			// A long title grows to the left, ending a spacing short of the reset button.
			if (textWidth <= available)
				title.title->resize(buttonWidth + 2 * spacing, y + textOffset, MAX(available, 0), fontHeight + 2,
				                    false);
			else
				title.title->resize(buttonWidth + 2 * spacing + available - textWidth, y + textOffset, textWidth,
				                    fontHeight + 2, false);
			title.resetAllButton->resize(resetX, y, resetWidth, buttonHeight, false);
			y += spacing + buttonHeight;
		}
		row.mappingButton->resize(spacing, y, buttonWidth, buttonHeight, false);
		row.label->resize(buttonWidth + 2 * spacing, y + textOffset, MAX(width - buttonWidth - 2 * spacing, 0),
		                  fontHeight + 2, false);
		y += spacing + buttonHeight;
	}
	// Tall enough for every row, so that the scrolling tab reaches the last one.
	if (y > getHeight())
		_h = (uint16)MIN(y, 0xffff);
}

uint32 RemapWidget::remapTimeout() {
	const char *const key = "remap_timeout_delay_ms";
	if (!ConfMan.hasKey(key))
		return kMinRemapTimeoutMillis;
	const String text = ConfMan.get(key);
	const char *start = text.c_str();
	char *end = nullptr;
	// strtol sets errno on a range error but does not clear it on success, so an old ERANGE would
	// make a good value look bad.
	errno = 0;
	const long value = strtol(start, &end, 10);
	// "5s" stops at the s and an empty text has no digits, so both give the minimum. The INT_MAX
	// limit also keeps the deadline within the half of the clock's range that the signed
	// comparison in handleTickle can handle.
	if (end == start || *end != '\0' || errno == ERANGE || value > INT_MAX || value < INT_MIN) {
		// A setting must not end the program: a bad one counts as absent.
		warning("The setting remap_timeout_delay_ms='%s' is not an integer; using %u ms", text.c_str(),
		        kMinRemapTimeoutMillis);
		return kMinRemapTimeoutMillis;
	}
	// A negative delay would never end the capture.
	if (value <= (long)kMinRemapTimeoutMillis)
		return kMinRemapTimeoutMillis;
	// A setting of "5000" arrives here and gives 5000 ms, while "1000" was already raised to 3000.
	return (uint32)value;
}

void RemapWidget::beginCapture(uint actionIndex) {
	// A press on any row's button during a capture just cancels it; a further press is needed to
	// start a new one.
	if (_pendingAction) {
		endCapture();
		return;
	}
	assert(actionIndex < _actions.size());
	ActionRow &row = _actions[actionIndex];
	_pendingKeymap = row.keymap;
	_pendingAction = row.action;
	// The sum may wrap. A capture started at 0xFFFFFF00 with 3000 ms gets the deadline 0xAB8; 16
	// ms later the signed difference in handleTickle is -2984, so the capture goes on.
	_remapDeadline = g_system->getMillis() + remapTimeout();
	_watcher->startWatching();
	row.mappingButton->setLabel(U32String("..."));
	row.mappingButton->setTooltip(U32String());
	row.mappingButton->markAsDirty();
	g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, true);
}

void RemapWidget::endCapture() {
	g_system->setFeatureState(OSystem::kFeatureVirtualKeyboard, false);
	// The pending pointers are what isCapturing and handleTickle go by. rowsChanged also calls
	// this method when no capture is running, so each step has to work in that state too.
	_pendingKeymap = nullptr;
	_pendingAction = nullptr;
	// This replaces the "..." that beginCapture put on the button with the row's current inputs.
	refreshRows();
	// Not watching any more once an input was captured.
	if (_watcher->isActive())
		_watcher->endWatching();
}

void RemapWidget::rowsChanged() {
	_modified = true;
	endCapture();
	refreshRows();
}

void RemapWidget::clearRowMapping(uint actionIndex) {
	assert(actionIndex < _actions.size());
	debug(3, "clear the mapping %u", actionIndex);
	ActionRow &row = _actions[actionIndex];
	// The binding changes in the keymap first, since rowsChanged reads the inputs back from it for
	// the labels.
	row.keymap->unbindAction(row.action);
	rowsChanged();
}

void RemapWidget::resetRowMapping(uint actionIndex) {
	assert(actionIndex < _actions.size());
	debug(3, "Reset the mapping %u", actionIndex);
	ActionRow &row = _actions[actionIndex];
	row.keymap->restoreDefaultMapping(row.action);
	rowsChanged();
}

void RemapWidget::resetKeymapRows(uint actionIndex) {
	assert(actionIndex < _actions.size());
	debug(3, "Reset the keymap %u", actionIndex);
	// Any row of the keymap would do as the index. The loop compares keymap pointers and restores
	// the matching rows one by one, then rowsChanged runs once for all of them.
	Keymap *keymap = _actions[actionIndex].keymap;
	for (ActionRow &row : _actions) {
		if (row.keymap == keymap)
			row.keymap->restoreDefaultMapping(row.action);
	}
	rowsChanged();
}

} // namespace Common
