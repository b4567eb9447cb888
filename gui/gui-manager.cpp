/*
 * Keeps the stack of open dialogs, draws them through the current theme and runs the event loop of
 * the one on top. Each turn of runLoop() hands events to the top dialog, empties the trash, looks
 * for a due tooltip, redraws and then waits out the frame. Drawing is steered by _redrawStatus:
 * changes to the stack raise it, and redraw() acts on it and resets it. A tooltip is a dialog too,
 * but it is held in _tooltip outside the stack, so the stack methods treat it separately. A theme
 * has to be loaded before GUI mode is entered, which the constructor ensures or aborts.
 */
#include "gui/gui-manager.h"

#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "backends/keymapper/keymapper.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/formats/pack-set.h"
#include "common/fs.h"
#include "common/palette-manager.h"
#include "common/searchman.h"
#include "common/system.h"
#include "common/text-to-speech.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/running-engine.h"
#include "graphics/cursorman.h"
#include "graphics/macgui/window_manager.h"
#include "gui/dialog.h"
#include "gui/theme-eval.h"
#include "gui/tooltip.h"
#include "gui/widget.h"

#include <cstring>

namespace GUI {

namespace {
// The colours the rich-text window manager sets on an 8-bit screen (its built-in palette).
const uint kMacColoursSet = 7;
} // namespace

bool GuiManager::_launched = false;
bool GuiManager::_windowAvailable = false;
GuiClock *GuiManager::_clock = nullptr;

// Reading the time and waiting switch to the replacement clock together, so frame pacing, double
// clicks and tooltip delays agree on one source.
uint32 GuiManager::getMillis() {
	return _clock ? _clock->getMillis() : g_system->getMillis();
}

void GuiManager::delayMillis(uint ms) {
	if (_clock)
		_clock->delayMillis(ms);
	else
		g_system->delayMillis(ms);
}

// The steps depend on each other: the scale is computed before the theme, which needs the base
// resolution, and the language is set before the text direction and speech, which both ask for it.
GuiManager::GuiManager()
    : _system(g_system), _theme(nullptr), _ownsTheme(false), _redrawStatus(kRedrawNone), _lastScreenChangeID(0),
      _baseWidth(0), _baseHeight(0), _scaleFactor(1.0f), _guiModeActive(false), _useStdCursor(false), _useRTL(false),
      _displayTopDialogOnly(false), _iconsSetChanged(false), _tooltip(nullptr), _cursorAnimateCounter(0),
      _cursorAnimateTimer(0) {
	setTarget(nullptr);
	_lastClick = ClickState{-1, -1, 0, 0};
	_lastMousePosition = MousePosition{-1, -1, 0};
	// This equals the starting mouse position, so checkTooltip() shows nothing until the mouse has
	// moved.
	_lastTooltipShown = TooltipData{0, nullptr, -1, -1};
	// Colour 255 is the transparent one passed in animateCursor(), so only the pixels drawn there
	// become visible.
	memset(_cursor, 0xFF, sizeof(_cursor));

	_lastScreenChangeID = _system->getScreenChangeID();
	computeScaleFactor();

	TransMan.setLanguage(ConfMan.get(Settings::kGuiLanguage));
	updateRTL();
	initTextToSpeech();

	// The first load is not a change that dialogs must hear about, so the flag it raises is
	// lowered again below.
	initIconsSet();
	{
		Common::StackLock lock(_iconsMutex);
		_iconsSetChanged = false;
	}

	ConfMan.registerDefault(Settings::kGuiTheme);
	const Common::String themeId = ConfMan.get(Settings::kGuiTheme);
	ConfMan.registerDefault(Settings::kGuiRenderer, ThemeEngine::findModeConfigName(ThemeEngine::kGfxAntialias));
	const ThemeEngine::GraphicsMode mode = ThemeEngine::findMode(ConfMan.get(Settings::kGuiRenderer));

	// If the configured theme fails, the built-in one is tried in the same mode. error() does not
	// return, so from here on there is a theme.
	if (!loadNewTheme(themeId, mode) && !loadNewTheme("builtin", mode))
		error("Failed to load any GUI theme, aborting");
}

GuiManager::~GuiManager() {
	_launched = false;
	if (_ownsTheme)
		delete _theme;
	_theme = nullptr;
	// Items left in the trash belong to their owners by now.
	delete _wm;
	_wm = nullptr;
	_guiObjectTrash.clear();
	Common::StackLock lock(_iconsMutex);
	_iconsSet.clear();
}

// --- theme, scale and services ---

Graphics::MacWindowManager *GuiManager::getWindowManager() {
	// The window manager is made on first use and kept until the destructor deletes it.
	if (_wm)
		return _wm;
	// The extra path joins the search before the manager is built, so that files there can already
	// be found.
	if (ConfMan.hasKey(Settings::kExtrapath))
		SearchMan.addDirectory(Common::FSNode(ConfMan.getPath(Settings::kExtrapath)), 0, 1, false);
	// No desktop and no cursor of its own: the views are drawn into the GUI's widgets.
	const Graphics::PixelFormat format = _theme ? _theme->getOverlayFormat() : g_system->getOverlayFormat();
	// The manager sets the first colours of an 8-bit screen for a Macintosh interface of its own;
	// here it only holds rich text, and the running game's palette must stay the game's.
	PaletteManager *palette = g_system->getScreenFormat().isCLUT8() ? g_system->getPaletteManager() : nullptr;
	// Seven colours of three bytes each, 21 in all, are saved before the manager is built and put
	// back afterwards.
	byte gameColours[kMacColoursSet * 3];
	if (palette)
		palette->grabPalette(gameColours, 0, kMacColoursSet);
	_wm = new Graphics::MacWindowManager(Graphics::MacGUIConstants::kWMModeNoDesktop |
	                                         Graphics::MacGUIConstants::kWMModeNoCursorOverride,
	                                     nullptr, Common::kLangUnknown, &format);
	if (palette)
		palette->setPalette(gameColours, 0, kMacColoursSet);
	return _wm;
}

// The new theme is fully initialised before the old one is touched, so a failure returns false and
// leaves the current theme in use. With forced set, even the theme already loaded is loaded again.
bool GuiManager::loadNewTheme(const Common::String &id, ThemeEngine::GraphicsMode gfx, bool forced) {
	if (!forced && _theme && _theme->getThemeId() == id && _theme->getGraphicsMode() == gfx)
		return true;

	if (gfx == ThemeEngine::kGfxDisabled)
		gfx = ThemeEngine::kGfxAntialias;
	ThemeEngine *newTheme = new ThemeEngine(id, gfx);
	newTheme->setBaseResolution(_baseWidth, _baseHeight, _scaleFactor);
	if (!newTheme->init()) {
		delete newTheme;
		return false;
	}

	if (_theme) {
		_theme->disable();
		if (_ownsTheme)
			delete _theme;
	}
	// The flag still describes the old theme here; the cursor pushed for it has to go before the
	// flag is overwritten.
	if (_useStdCursor) {
		CursorMan.popCursorPalette();
		CursorMan.popCursor();
	}
	_theme = newTheme;
	_ownsTheme = true;
	_useStdCursor = !_theme->usesCursor();

	// Outside GUI mode the theme stays disabled, and enterGuiMode() enables it later.
	if (_guiModeActive) {
		_theme->enable();
		if (_useStdCursor)
			setupCursor();
	}

	// The open dialogs were laid out by the old theme, so they are laid out anew before they are
	// drawn.
	for (uint i = 0; i < _dialogStack.size(); ++i)
		_dialogStack[i]->reflowLayout();
	redrawFull();
	return true;
}

ThemeEval *GuiManager::xmlEval() {
	return _theme ? _theme->getEvaluator() : nullptr;
}

// Turns the overlay size into a base resolution of at least 320 x 200 for the layouts, plus the
// factor that leads back to real pixels. With a 1920 x 1080 overlay, a system factor of 1 and a
// GUI scale of 200, the factor is 2 and the base is 960 x 540.
void GuiManager::computeScaleFactor() {
	int16 w = 0, h = 0;
	_system->getOverlayArea(&w, &h);
	const Common::Rect area = _system->getOverlayArea();
	w = area.width();
	h = area.height();

	_scaleFactor = _system->getDisplayScaleFactor();
	if (ConfMan.hasKey(Settings::kGuiScale)) {
		// A scale of 0 or less, or one that is not a number, would divide by zero or turn the
		// layouts upside down: it reads as 100.
		const Common::String text = ConfMan.get(Settings::kGuiScale);
		char *end = nullptr;
		// The whole text must be a number: "150%" stops at the percent sign and is reported. Zero,
		// negative numbers and those above 100000 leave the factor as it is without a warning.
		const long percent = strtol(text.c_str(), &end, 10);
		if (text.empty() || !end || *end != '\0') {
			warning("Malformed gui_scale '%s', using 100", text.c_str());
		} else if (percent > 0 && percent <= 100000) {
			_scaleFactor *= (float)percent / 100.0f;
		}
	}
	if (_scaleFactor <= 0.0f)
		_scaleFactor = 1.0f;

	_baseHeight = (int16)(h / _scaleFactor);
	_baseWidth = (int16)(w / _scaleFactor);
	// Too large a factor is reduced until the height fits: 640 x 400 at 2.5 would give a height of
	// 160, so the factor becomes 2 and the base 320 x 200.
	if (_baseHeight < 200) {
		_baseHeight = 200;
		_scaleFactor = h / 200.0f;
		_baseWidth = (int16)(w / _scaleFactor);
	}
	// The width is checked last and may lower the factor again, which only makes the base height
	// larger. For 480 x 800 at 2 the width would be 240, so the factor becomes 1.5 and the base
	// 320 x 533.
	if (_baseWidth < 320) {
		_scaleFactor = w / 320.0f;
		_baseWidth = 320;
		_baseHeight = (int16)(h / _scaleFactor);
	}
	// There is no theme yet when the constructor calls this; loadNewTheme() passes the values on
	// then.
	if (_theme)
		_theme->setBaseResolution(_baseWidth, _baseHeight, _scaleFactor);
	debug(1, "Setting %d x %d -> %d x %d -- %g", w, h, _baseWidth, _baseHeight, (double)_scaleFactor);
}

// An explicit setting wins in both directions, so it can also switch mirroring off for Hebrew or
// Arabic.
void GuiManager::updateRTL() {
	if (ConfMan.hasKey(Settings::kGuiRTL)) {
		_useRTL = ConfMan.getBool(Settings::kGuiRTL);
		return;
	}
	const Common::String lang = TransMan.currentLanguageCode();
	_useRTL = lang == "he" || lang == "ar";
}

// SpeechScope calls this without a manager object, so it must rely on global services only.
void GuiManager::initTextToSpeech() {
	Common::TextToSpeechManager *tts = g_system ? g_system->getTextToSpeechManager() : nullptr;
	if (!tts)
		return;
	// The values are read from the application's section, so a running game's own volume or mute
	// does not change the GUI's voice.
	const Common::String &app = Common::ConfigManager::kApplicationDomain;
	tts->enable(ConfMan.getBool(Settings::kTtsEnabled, app));
	tts->setSpeechLanguage(TransMan.currentLanguageCode());
	const bool muted = ConfMan.getBool(Settings::kMute, app);
	const int volume = Settings::clampToRange(Settings::kSpeechVolume, ConfMan.getInt(Settings::kSpeechVolume, app));
	// The stored volume counts in 256ths and the speech manager is given a percentage: 192 becomes
	// 75.
	tts->setSpeechVolume(muted ? 0 : volume * 100 / 256);
	int voice = tts->defaultVoiceIndex();
	// The stored voice is an index, and the list may be shorter on another system; an index
	// outside it falls back to the default voice.
	if (ConfMan.hasKey(Settings::kTtsVoice, app)) {
		const int wanted = ConfMan.getInt(Settings::kTtsVoice, app);
		if (wanted >= 0 && (uint)wanted < tts->getVoicesArray().size())
			voice = wanted;
	}
	tts->selectVoice(voice);
}

// The set and its flag are changed under one lock. runLoop() picks the flag up and tells the open
// dialogs.
void GuiManager::initIconsSet() {
	Common::StackLock lock(_iconsMutex);
	_iconsSet.clear();
	_iconsSetChanged = Common::generateZipSet(_iconsSet, "gui-icons.dat", "gui-icons*.dat", Settings::kIconspath);
}

Common::Keymap *GuiManager::initKeymap() {
	using namespace Common;
	Keymap *keymap = new Keymap(Keymap::kKeymapTypeGui, "gui", _("GUI"));

	Action *act = new Action("INTRCT", _("Interact"));
	act->setEvent(EVENT_LBUTTONDOWN);
	act->addDefaultInputMapping("JOY_A");
	act->triggerOnKeyRepeat = false;
	keymap->addAction(act);

	// An action has one or two default inputs, with null for an unused second one. Movement and
	// deletion repeat while the key is held; the others fire once for each press.
	struct KeyAction {
		const char *id;
		const char *description;
		KeyCode code;
		byte flags;
		const char *inputs[2];
		bool repeats;
	};
	static const KeyAction keys[] = {
	    {"CLOS", "Close", KEYCODE_ESCAPE, 0, {"ESCAPE", "JOY_Y"}, false},
	    {"UP", "Up", KEYCODE_UP, 0, {"JOY_UP", nullptr}, true},
	    {"DOWN", "Down", KEYCODE_DOWN, 0, {"JOY_DOWN", nullptr}, true},
	    {"LEFT", "Left", KEYCODE_LEFT, 0, {"JOY_LEFT", nullptr}, true},
	    {"RIGHT", "Right", KEYCODE_RIGHT, 0, {"JOY_RIGHT", nullptr}, true},
	    {"BACKSPACE", "Backspace", KEYCODE_BACKSPACE, 0, {"BACKSPACE", nullptr}, true},
	    {"DEL", "Delete Character", KEYCODE_DELETE, 0, {"DELETE", nullptr}, true},
	    {"END", "Go to end of line", KEYCODE_END, 0, {"END", nullptr}, false},
	    {"SHIFT_END", "Select to end of line", KEYCODE_END, KBD_SHIFT, {"S+END", nullptr}, false},
	    {"SHIFT_HOME", "Select to start of line", KEYCODE_HOME, KBD_SHIFT, {"S+HOME", nullptr}, false},
	    {"HOME", "Go to start of line", KEYCODE_HOME, 0, {"HOME", nullptr}, false},
	};
	for (const KeyAction &k : keys) {
		act = new Action(k.id, _(k.description));
		act->setKeyEvent(KeyState(k.code, (uint16)k.code, k.flags));
		for (const char *input : k.inputs)
			if (input)
				act->addDefaultInputMapping(input);
		act->triggerOnKeyRepeat = k.repeats;
		keymap->addAction(act);
	}

	// These reach a dialog as custom events, not as keys, so processEvent() passes them on through
	// handleOtherEvent().
	struct CustomAction {
		const char *id;
		const char *description;
		uint32 action;
		const char *input;
	};
	static const CustomAction custom[] = {
	    {"CUT", "Cut", 5, "C+x"}, {"PASTE", "Paste", 6, "C+v"}, {"COPY", "Copy", 4, "C+c"}};
	for (const CustomAction &c : custom) {
		act = new Action(c.id, _(c.description));
		act->setCustomEngineActionEvent(c.action);
		act->addDefaultInputMapping(c.input);
		act->triggerOnKeyRepeat = false;
		keymap->addAction(act);
	}

	// No default input is mapped, so this action does nothing until the user assigns one.
	act = new Action("EEKY", _("???"));
	act->setKeyEvent(KeyState(KEYCODE_v, 'v'));
	act->triggerOnKeyRepeat = false;
	keymap->addAction(act);
	return keymap;
}

// enterGuiMode() calls this each time, so the keymap is added only if the mapper does not have it
// yet.
void GuiManager::registerKeymap() {
	Common::EventManager *events = _system->getEventManager();
	Common::Keymapper *mapper = events ? events->getKeymapper() : nullptr;
	if (mapper && !mapper->getKeymap("gui"))
		mapper->addGlobalKeymap(initKeymap());
}

void GuiManager::setGuiKeymapsEnabled(bool enabled) {
	Common::EventManager *events = _system->getEventManager();
	Common::Keymapper *mapper = events ? events->getKeymapper() : nullptr;
	if (mapper)
		mapper->setEnabledKeymapType(enabled ? Common::Keymap::kKeymapTypeGui : Common::Keymap::kKeymapTypeGame);
}

int GuiManager::getFontHeight(ThemeEngine::FontStyle style) const {
	return _theme ? _theme->getFontHeight(style) : 0;
}

int GuiManager::getStringWidth(const Common::U32String &str, ThemeEngine::FontStyle style) const {
	return _theme ? _theme->getStringWidth(str, style) : 0;
}

// --- the dialog stack ---

Dialog *GuiManager::getTopDialog() const {
	// An open tooltip counts as the top dialog although it is not on the stack, so it gets the
	// events and has a loop of its own.
	if (_tooltip)
		return (Dialog *)_tooltip;
	return _dialogStack.empty() ? nullptr : _dialogStack.top();
}

bool GuiManager::isDialogOnStack(const Dialog *dialog) const {
	for (uint i = 0; i < _dialogStack.size(); ++i)
		if (_dialogStack[i] == dialog)
			return true;
	return false;
}

// checkTooltip() sets _tooltip before it runs the tooltip, which is how this method tells it from
// an ordinary dialog. Tooltips are exempt from the stack limit because they take no place on it.
void GuiManager::openDialog(Dialog *dialog) {
	const bool isTooltip = dialog == (Dialog *)_tooltip && _tooltip;
	if (!isTooltip && _dialogStack.size() >= (uint)kMaxDialogs) {
		// The stack is full: the dialog stays closed rather than overwrite what lies past it.
		warning("Too many open dialogs: refusing to open more than %d", (int)kMaxDialogs);
		dialog->_visible = false;
		dialog->_result = -1;
		return;
	}
	// The tooltip is not on the stack: the dialog under it loses the focus.
	if (!_dialogStack.empty())
		_dialogStack.top()->lostFocus();

	dialog->receivedFocus(_lastMousePosition.x - dialog->_x, _lastMousePosition.y - dialog->_y);

	if (isTooltip) {
		if (_redrawStatus == kRedrawNone)
			_redrawStatus = kRedrawShowTooltip;
	} else {
		_dialogStack.push(dialog);
		// If another opening is still undrawn, the shortcut for one new dialog would miss it, so
		// everything is drawn.
		if (_redrawStatus == kRedrawOpenDialog || _redrawStatus == kRedrawFull)
			_redrawStatus = kRedrawFull;
		else
			_redrawStatus = kRedrawOpenDialog;
	}

	// The screen may have changed while no loop was watching. In that case the whole stack is laid
	// out again, not just the new dialog.
	if (_lastScreenChangeID != _system->getScreenChangeID())
		screenChange();
	else
		dialog->reflowLayout();
}

// With a tooltip open the stack stays as it is, and the dialog beneath merely regains the focus.
// The tooltip object itself is deleted by checkTooltip().
void GuiManager::closeTopDialog() {
	if (!_tooltip) {
		if (_dialogStack.empty())
			return;
		_dialogStack.pop()->lostFocus();
	}

	if (!_dialogStack.empty()) {
		Dialog *top = _dialogStack.top();
		top->receivedFocus(_lastMousePosition.x - top->_x, _lastMousePosition.y - top->_y);
		if (_tooltip) {
			if (_redrawStatus == kRedrawNone)
				_redrawStatus = kRedrawCloseTooltip;
		} else if (_redrawStatus != kRedrawFull) {
			_redrawStatus = kRedrawCloseDialog;
		}
		redraw();
	} else if (_tooltip) {
		if (_redrawStatus == kRedrawNone)
			_redrawStatus = kRedrawCloseTooltip;
	} else if (_redrawStatus != kRedrawFull) {
		_redrawStatus = kRedrawCloseDialog;
	}
	// Cleared last, because the redraw above still asks the tooltip which area to restore.
	_tooltip = nullptr;
}

// The loop ends only because each close() takes its dialog off the stack; a dialog that refused to
// close would keep it running.
void GuiManager::closeAllDialogs() {
	while (!_dialogStack.empty()) {
		if (_tooltip)
			((Dialog *)_tooltip)->close();
		else
			_dialogStack.top()->close();
	}
}

void GuiManager::refocusDialog(Dialog *dialog) {
	dialog->receivedFocus(_lastMousePosition.x - dialog->_x, _lastMousePosition.y - dialog->_y);
}

bool GuiManager::checkScreenChange() {
	if (_lastScreenChangeID == _system->getScreenChangeID())
		return false;
	screenChange();
	return true;
}

// The new base resolution reaches the theme before it is refreshed, and the dialogs are laid out
// after that, since their layouts depend on both.
void GuiManager::screenChange() {
	_lastScreenChangeID = _system->getScreenChangeID();
	computeScaleFactor();
	if (_theme) {
		_theme->refresh();
	}
	for (uint i = 0; i < _dialogStack.size(); ++i)
		_dialogStack[i]->reflowLayout();
	redrawFull();
}

// --- drawing ---

void GuiManager::scheduleTopDialogRedraw() {
	// A pending redraw of the whole stack already covers the top dialog and must not be weakened
	// to it.
	if (_redrawStatus != kRedrawOpenDialog && _redrawStatus != kRedrawCloseDialog && _redrawStatus != kRedrawFull)
		_redrawStatus = kRedrawTopDialog;
}

void GuiManager::setDisplayTopDialogOnly(bool mode) {
	if (mode == _displayTopDialogOnly)
		return;
	_displayTopDialogOnly = mode;
	redrawFull();
}

// With no dialog open the status stays at full, so the next openDialog() draws everything.
void GuiManager::redrawFull() {
	_redrawStatus = kRedrawFull;
	if (!_dialogStack.empty())
		redraw();
	_system->updateScreen();
}

void GuiManager::redraw() {
	if (_dialogStack.empty() || !_theme)
		return;
	if (_displayTopDialogOnly)
		redrawInternalTopDialogOnly();
	else
		redrawInternal();
	_theme->updateScreen();
	_redrawStatus = kRedrawNone;
}

// The back buffer holds what lies beneath the top dialog plus the top's background, while its
// foreground goes to the screen only. Each case prepares the back buffer as far as its status
// requires; those that return early draw straight to the screen.
void GuiManager::redrawInternal() {
	Dialog *top = _dialogStack.top();
	ThemeEval *eval = _theme->getEvaluator();
	auto shadingOf = [&](Dialog *d) { return eval ? eval->getVar("Dialog." + d->getName() + ".Shading", 0) : 0; };
	int shading = shadingOf(top);
	bool shade = false;

	switch (_redrawStatus) {
		case kRedrawNone:
			_theme->drawToScreen();
			top->drawWidgets();
			return;
		case kRedrawShowTooltip:
			_theme->drawToScreen();
			if (_tooltip)
				((Dialog *)_tooltip)->drawDialog(kDrawLayerForeground, true);
			return;
		case kRedrawCloseTooltip: {
			// The tooltip is still known here: its area comes back from the back buffer.
			const Common::Rect area = _tooltip ? ((Dialog *)_tooltip)->getBackgroundArea() : Common::Rect();
			_theme->drawToScreen();
			_theme->restoreBackground(area);
			// Drawing is limited to the tooltip's area, and the old clip must come back or later
			// drawing would be cut to it.
			const Common::Rect old = _theme->swapClipRect(area);
			top->drawDialog(kDrawLayerForeground, false);
			_theme->swapClipRect(old);
			return;
		}
		case kRedrawOpenDialog:
			// Everything beneath the top is shaded once. Over one dialog the back buffer holds its
			// background pass, which its foreground completes; over more, the one under the new
			// top is not shaded yet, and the stack beneath is drawn again.
			if (_dialogStack.size() <= 2) {
				_theme->drawToBackbuffer();
				if (_dialogStack.size() == 2)
					_dialogStack[0]->drawDialog(kDrawLayerForeground, true);
				shade = true;
				break;
			}
			// fall through
		case kRedrawCloseDialog:
		case kRedrawFull: {
			_theme->clearAll();
			_theme->drawToBackbuffer();
			// What lies beneath the highest dialog that shades is shaded once, by it: a pop-up
			// that does not shade, over the options, leaves the launcher under them dimmed.
			uint shader = _dialogStack.size() - 1;
			// With launcher, options and a pop-up without shading, the search starts at 2 and
			// stops at 1. The launcher is drawn, the shading goes over it, and the options follow
			// undimmed.
			while (shader > 1 && shadingOf(_dialogStack[shader]) == 0)
				--shader;
			shading = shadingOf(_dialogStack[shader]);
			for (uint i = 0; i + 1 < _dialogStack.size(); ++i) {
				if (i == shader && shading)
					_theme->applyScreenShading((ThemeEngine::ShadingStyle)shading);
				_dialogStack[i]->drawDialog(kDrawLayerBackground, true);
				_dialogStack[i]->drawDialog(kDrawLayerForeground, true);
			}
			// True only if the top dialog is itself the one that shades. Otherwise the loop has
			// already applied the shading, and a second pass would darken the picture twice.
			shade = shader + 1 == _dialogStack.size();
			break;
		}
		case kRedrawTopDialog:
			_theme->drawToBackbuffer();
			break;
	}

	if (shade && shading)
		_theme->applyScreenShading((ThemeEngine::ShadingStyle)shading);
	drawTopOverBackBuffer(top);
}

// The caller must have directed drawing to the back buffer. The background is drawn there and
// copied to the screen before the foreground is added on the screen alone, so the back buffer
// stays free of the top's foreground.
void GuiManager::drawTopOverBackBuffer(Dialog *top) {
	top->drawDialog(kDrawLayerBackground, true);
	_theme->drawToScreen();
	_theme->copyBackBufferToScreen();
	top->drawDialog(kDrawLayerForeground, true);
	if (_tooltip)
		((Dialog *)_tooltip)->drawDialog(kDrawLayerForeground, true);
}

void GuiManager::redrawInternalTopDialogOnly() {
	Dialog *top = _dialogStack.top();
	// Without pending work, or with just a tooltip to show or remove, only the top dialog is
	// involved, so the normal path serves this mode too. No shading is applied in the other cases.
	switch (_redrawStatus) {
		case kRedrawNone:
		case kRedrawShowTooltip:
		case kRedrawCloseTooltip:
			redrawInternal();
			return;
		case kRedrawOpenDialog:
		case kRedrawCloseDialog:
		case kRedrawFull:
			_theme->clearAll();
			break;
		default:
			break;
	}
	_theme->drawToBackbuffer();
	drawTopOverBackBuffer(top);
}

// --- the trash ---

void GuiManager::addToTrash(GuiObject *object, Dialog *parent) {
	debug(7, "Adding Gui Object %p to trash", (void *)object);
	// A parent that is not open would not come to collect the object, so it is filed without one
	// and goes at the next emptying, whoever asks.
	if (parent && !isDialogOnStack(parent))
		parent = nullptr;
	// An object listed twice would be deleted twice.
	for (const GuiObjectTrashItem &item : _guiObjectTrash) {
		if (item.object == object) {
			debug(6, "The object %p was already scheduled for deletion, skipping", (void *)object);
			return;
		}
	}
	_guiObjectTrash.push_back(GuiObjectTrashItem{object, parent});
}

// Deletes what belongs to the given dialog or to none; objects of other open dialogs wait for
// their own turn.
void GuiManager::emptyTrash(Dialog *dialog) {
	for (Common::List<GuiObjectTrashItem>::iterator it = _guiObjectTrash.begin(); it != _guiObjectTrash.end();) {
		if (!it->parent || it->parent == dialog) {
			debug(7, "Delayed deletion of Gui Object %p", (void *)it->object);
			GuiObject *object = it->object;
			// The entry leaves the list before the object dies, so a destructor that looks into
			// the trash no longer finds it.
			it = _guiObjectTrash.erase(it);
			delete object;
		} else {
			++it;
		}
	}
}

// --- GUI mode and the cursor ---

void GuiManager::enterGuiMode() {
	registerKeymap();
	setGuiKeymapsEnabled(true);
	_guiModeActive = true;
	// A count of 0 keeps a click from before GUI mode from making the next one a double click.
	_lastClick = ClickState{0, 0, 0, 0};
	_theme->enable();
	_useStdCursor = !_theme->usesCursor();
	if (_useStdCursor)
		setupCursor();
	_redrawStatus = kRedrawFull;
	redraw();
}

void GuiManager::leaveGuiMode() {
	setGuiKeymapsEnabled(false);
	// The flag tells whether enterGuiMode() pushed a cursor, so runLoop() clears it only after
	// this call.
	if (_useStdCursor) {
		CursorMan.popCursorPalette();
		CursorMan.popCursor();
	}
	_system->updateScreen();
	_guiModeActive = false;
}

void GuiManager::setupCursor() {
	// Four colours of three bytes, one for each value of the counter in animateCursor(). The empty
	// cursor pushed below only holds the place until the first animation step.
	static const byte palette[] = {255, 255, 255, 255, 255, 255, 171, 171, 171, 87, 87, 87};
	CursorMan.pushCursorPalette(palette, 0, 4);
	CursorMan.pushCursor(nullptr, 0, 0, 0, 0, 0);
	CursorMan.showMouse(true);
}

void GuiManager::animateCursor() {
	const uint32 time = getMillis();
	if (time <= _cursorAnimateTimer + kCursorAnimateDelay)
		return;
	// Draws a cross in row 7 and column 7 and leaves 6 to 8 open around the hot spot. For i = 0
	// the two pixels are 112, the left end of the row, and 7, the top of the column.
	for (int i = 0; i < 15; i++) {
		if (i < 6 || i > 8) {
			_cursor[16 * 7 + i] = (byte)_cursorAnimateCounter;
			_cursor[16 * i + 7] = (byte)_cursorAnimateCounter;
		}
	}
	CursorMan.replaceCursor(_cursor, 16, 16, 7, 7, 255);
	_cursorAnimateTimer = time;
	_cursorAnimateCounter = (_cursorAnimateCounter + 1) % 4;
}

// --- the loop ---

void GuiManager::checkTooltip(uint32 time) {
	Dialog *active = getTopDialog();
	if (!active)
		return;
	// Nothing is shown again at the spot of the last tooltip, before the mouse has rested long
	// enough, or during a drag.
	if ((_lastMousePosition.x == _lastTooltipShown.x && _lastMousePosition.y == _lastTooltipShown.y) ||
	    time - _lastMousePosition.time <= (uint32)kTooltipDelay || active->getDragWidget())
		return;
	Widget *w = active->findWidget(_lastMousePosition.x - active->_x, _lastMousePosition.y - active->_y);
	if (!w)
		return;
	// Moving about within one widget needs its own, separate delay before its tooltip returns.
	if (w == _lastTooltipShown.widget && time - _lastTooltipShown.time <= (uint32)kTooltipSameWidgetDelay)
		return;
	if ((w->getTooltip().empty() && !(w->getFlags() & kWidgetDynamicTooltip)) || (w->getFlags() & kWidgetPressed))
		return;
	// Recorded even if the tests below decline, so the same spot is not examined again on each
	// frame.
	_lastTooltipShown = TooltipData{time, w, _lastMousePosition.x, _lastMousePosition.y};
	if (w->getType() == kEditTextWidget && active->getFocusWidget() == w)
		return;
	// Such a widget composes its text for the position under the mouse, so emptiness can be judged
	// only afterwards.
	if (w->getFlags() & kWidgetDynamicTooltip)
		w->handleTooltipUpdate(_lastMousePosition.x - w->getAbsX(), _lastMousePosition.y - w->getAbsY());
	if (w->getTooltip().empty())
		return;
	Tooltip *tooltip = new Tooltip();
	tooltip->setup(w, _lastMousePosition.x, _lastMousePosition.y);
	// This must be set before runModal(), because openDialog() and getTopDialog() recognise the
	// tooltip by it. Closing clears it again before the object is deleted.
	_tooltip = tooltip;
	tooltip->runModal();
	delete tooltip;
}

// Serves the dialog that is on top at entry and ends when another takes its place or the program
// quits. A dialog opened from a handler runs its own loop inside this one, which goes on once its
// dialog is on top again.
void GuiManager::runLoop() {
	Dialog *const activeDialog = getTopDialog();
	if (!activeDialog)
		return;
	Common::EventManager *eventMan = _system->getEventManager();

	bool didEnterGuiMode = false;
	// Only the outermost loop finds GUI mode off; it switches the mode on and is the one to switch
	// it off at the end.
	if (!_guiModeActive) {
		enterGuiMode();
		didEnterGuiMode = true;
	}

	// While an engine runs, a request to return to the launcher ends the GUI's loops too.
	const bool engineRuns = g_runningEngine != nullptr;
	bool presentWaited = false;
	while (activeDialog == getTopDialog() && !eventMan->shouldQuit() &&
	       !(engineRuns && eventMan->shouldReturnToLauncher())) {
		const uint32 frameStart = getMillis();
		activeDialog->handleTickle();
		if (_useStdCursor)
			animateCursor();

		Common::Event event;
		while (eventMan->pollEvent(event)) {
			// The layouts must fit the new screen before a click is looked up in them. A screen
			// change event does this itself in processEvent().
			if (event.type != Common::EVENT_SCREEN_CHANGED)
				checkScreenChange();
			// The top dialog is asked for again with each event, since the one before may have
			// opened or closed a dialog.
			Dialog *target = event.type == Common::EVENT_SCREEN_CHANGED ? activeDialog : getTopDialog();
			processEventIfDialog(event, target);
		}

		bool iconsChanged;
		{
			// The flag is taken and lowered under the lock, but the dialogs are told after its
			// release, so their handlers do not run while it is held.
			Common::StackLock lock(_iconsMutex);
			iconsChanged = _iconsSetChanged;
			_iconsSetChanged = false;
		}
		if (iconsChanged) {
			for (uint i = 0; i < _dialogStack.size(); ++i) {
				setTarget(_dialogStack[i]);
				sendCommand(kIconsSetLoadedCmd, 0);
			}
			setTarget(nullptr);
		}

		// By now the handlers called for this turn's events have returned, so an object that
		// discarded itself in one of them can go.
		emptyTrash(activeDialog);
		if (!_tooltip)
			checkTooltip(getMillis());
		if (!_dialogStack.empty())
			redraw();

		// With vsync the present paces the loop. A backend presents nothing while nothing
		// changed (an idle dialog) and comes back at once: then the frame is paced here as
		// without vsync, instead of waking the loop every millisecond.
		const bool vsync = _system->hasFeature(OSystem::kFeatureVerticalSync) &&
		                   _system->getFeatureState(OSystem::kFeatureVerticalSync);
		// Measured before the present, so the waiting below makes up only for the time the GUI
		// itself has used.
		const uint32 spent = getMillis() - frameStart;
		if (vsync && presentWaited)
			delayMillis(1);
		else if (spent < (uint32)kFrameMillis)
			delayMillis(kFrameMillis - spent);
		const uint32 presentStart = getMillis();
		_system->updateScreen();
		// Remembers whether the present really blocked; the next turn relies on vsync for its pace
		// only if it did.
		presentWaited = getMillis() - presentStart >= (uint32)kPresentWaitMillis;
	}

	// Nested loops each close their own dialog this way as the calls return, from the innermost
	// outwards.
	if ((eventMan->shouldQuit() || (engineRuns && eventMan->shouldReturnToLauncher())) &&
	    activeDialog == getTopDialog()) {
		activeDialog->close();
		emptyTrash(activeDialog);
	}

	if (didEnterGuiMode) {
		_theme->disable();
		leaveGuiMode();
		_useStdCursor = false;
	}
}

void GuiManager::processEvent(const Common::Event &event, Dialog *dialog) {
	const int16 rawX = event.mouse.x, rawY = event.mouse.y;
	// Right-to-left layouts are mirrored, so the mouse is too: on a 640 wide overlay, 100 becomes
	// 540.
	int mx = _useRTL ? _system->getOverlayWidth() - rawX : rawX;
	const int my = rawY;
	const int x = mx - dialog->_x, y = my - dialog->_y;
	const uint32 time = getMillis();

	switch (event.type) {
		case Common::EVENT_KEYDOWN:
			dialog->handleKeyDown(event.kbd);
			break;
		case Common::EVENT_KEYUP:
			dialog->handleKeyUp(event.kbd);
			break;
		case Common::EVENT_MOUSEMOVE:
			// The time is renewed only by real movement; otherwise repeated events at one spot
			// would keep putting off the tooltip.
			if (mx != _lastMousePosition.x || my != _lastMousePosition.y)
				_lastMousePosition = MousePosition{(int16)mx, (int16)my, time};
			dialog->handleMouseMoved(x, y, 0);
			break;
		case Common::EVENT_LBUTTONDOWN:
		case Common::EVENT_RBUTTONDOWN:
			// A click that is soon and near enough raises the count, so a third one counts as 3.
			// The position stays that of the first click, which keeps a series from drifting
			// across the screen.
			if (_lastClick.count && time - _lastClick.time < (uint32)kDoubleClickDelay &&
			    ABS(_lastClick.x - rawX) < kDoubleClickDistance && ABS(_lastClick.y - rawY) < kDoubleClickDistance) {
				_lastClick.time = time;
				_lastClick.count++;
			} else {
				_lastClick = ClickState{rawX, rawY, time, 1};
			}
			dialog->handleMouseDown(x, y, event.type == Common::EVENT_LBUTTONDOWN ? 1 : 2, _lastClick.count);
			break;
		case Common::EVENT_LBUTTONUP:
		case Common::EVENT_RBUTTONUP:
			dialog->handleMouseUp(x, y, event.type == Common::EVENT_LBUTTONUP ? 1 : 2, _lastClick.count);
			break;
		case Common::EVENT_WHEELUP:
			dialog->handleMouseWheel(x, y, -1);
			break;
		case Common::EVENT_WHEELDOWN:
			dialog->handleMouseWheel(x, y, 1);
			break;
		case Common::EVENT_SCREEN_CHANGED:
			screenChange();
			break;
		default:
			dialog->handleOtherEvent(event);
			break;
	}
}

// Saves the speech settings in force, such as a game's, and applies the GUI's for the lifetime of
// this object. The destructor restores them, so scopes have to end in the reverse order of their
// creation.
SpeechScope::SpeechScope() : _tts(g_system ? g_system->getTextToSpeechManager() : nullptr) {
	if (_tts) {
		_tts->pushState();
		GuiManager::initTextToSpeech();
	}
}

SpeechScope::~SpeechScope() {
	if (_tts)
		_tts->popState();
}

} // namespace GUI
