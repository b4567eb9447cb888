/*
 * Adapts the shared Mac interface to the version-5 games: fonts, menu states and commands, the
 * Options dialog, the cursor and a typed word that toggles graphics smoothing. The menu and event
 * overrides call MacGuiImpl first and act on what it leaves; getFontParams works the other way
 * round, trying its own table before the base. Options travel as one struct: readOptions fills it
 * from the settings, createOptionsWindow shows it, runOptionsDialog updates it on OK and
 * applyOptions puts it into effect.
 */
#include "engines/quarn/macgui/macgui_v5.h"

#include "common/config-manager.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/sound/sound.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"

#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace Quarn {

// The version-5 variant.

namespace {

const int32 kV5UIEnhancements = 0x100;

// Stops early when the submenu has fewer than count items. The caller must already know that
// submenu is set.
void uncheckAll(Graphics::MacMenuItem *menu, int count) {
	for (int i = 0; i < count && i < (int)menu->submenu->items.size(); i++)
		menu->submenu->items[i]->checked = false;
}

} // namespace

// Entries here take precedence over the base class: font 3 gives id 20, size 10, slant 1, while
// font 4 is not listed and goes to MacGuiImpl.
bool MacV5Gui::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	static const struct {
		int number, id, size, slant;
	} kFonts[] = {{1, 1, 9, 0}, {2, 1, 9, 1}, {3, 20, 10, 1}, {7, 20, 18, 75}, {8, 1, 12, 11}, {9, 0, 12, 11}};
	for (const auto &f : kFonts) {
		if (f.number != fontNumber)
			continue;
		fontId = f.id;
		size = f.size;
		slant = f.slant;
		return true;
	}
	return MacGuiImpl::getFontParams(fontNumber, fontId, size, slant);
}

// The string array is empty until a resource has been parsed, and then has 128 entries, so the
// size check avoids an out-of-range read.
const Common::String MacV5Gui::name() const {
	return _strsStrings.size() > 5 ? _strsStrings[5] : Common::String();
}

bool MacV5Gui::initialize() {
	if (!MacGuiImpl::initialize())
		return false;
	Graphics::MacMenu *menu = _windowManager->getMenu();
	// Items are addressed by position from 0: the second entry greys items 0, 1, 3, 4 and 5 of
	// menu 3 and leaves item 2 alone. Missing menus or items are passed over, so a shorter menu
	// does not fail the start.
	const struct {
		int menu;
		std::initializer_list<int> items;
	} kDisabled[] = {{1, {5}}, {3, {0, 1, 3, 4, 5}}};
	for (const auto &d : kDisabled) {
		Graphics::MacMenuItem *title = menu ? menu->getMenuItem(d.menu) : nullptr;
		if (!title || !title->submenu)
			continue;
		for (int i : d.items)
			if (i < (int)title->submenu->items.size())
				title->submenu->items[i]->enabled = false;
	}
	return true;
}

void MacV5Gui::updateMenus() {
	MacGuiImpl::updateMenus();
	Graphics::MacMenu *menu = _windowManager->getMenu();
	// Found by title, unlike in initialize(): if the menu's text differs, its ticks are left as
	// they are.
	Graphics::MacMenuItem *window = menu->getMenuItem(Common::String("Window"));
	if (window && window->submenu && window->submenu->items.size() > 7)
		window->submenu->items[7]->checked = _vm->_useMacGraphicsSmoothing;
	Graphics::MacMenuItem *speech = menu->getMenuItem(Common::String("Speech"));
	if (!speech || !speech->submenu)
		return;
	// Clearing comes first so that the previous mode's tick goes; an invalid mode then leaves
	// these three items unticked.
	uncheckAll(speech, 3);
	// Modes and items are ordered differently: mode 1 ticks item 2 and mode 2 ticks item 1.
	static const int kItemOfMode[] = {0, 2, 1};
	if (_vm->_voiceMode < 0 || _vm->_voiceMode > 2) {
		warning("MacV5Gui::updateMenus(): Invalid voice mode %d", _vm->_voiceMode);
		return;
	}
	const uint item = kItemOfMode[_vm->_voiceMode];
	if (item < speech->submenu->items.size())
		speech->submenu->items[item]->checked = true;
}

// True means the command was handled, even if its dialog was cancelled. An id that neither the
// base nor this switch knows gives a warning and false.
bool MacV5Gui::handleMenu(int id, const Common::String &name) {
	if (MacGuiImpl::handleMenu(id, name))
		return true;
	switch (id) {
		case 204: // nothing of its own in these releases
		case 402:
		case 403:
		case 404:
			return true;
		case 205:
			runOptionsDialog();
			return true;
		case 206:
			if (runQuitDialog())
				_vm->quitGame();
			return true;
		case 405:
			_vm->mac_toggleSmoothing();
			return true;
		case 500:
		case 501:
		case 502:
			// 500 turns subtitles off and speech on, 501 subtitles on and speech off, 502 both on.
			// The settings are stored before syncSoundSettings() so that it can pick them up.
			ConfMan.setBool(Settings::kSubtitles, id != 500);
			ConfMan.setBool(Settings::kSpeechMute, id == 501);
			ConfMan.flushToDisk();
			_vm->syncSoundSettings();
			return true;
		default:
			warning("Unknown menu command: %d", id);
			return false;
	}
}

// Keys the base consumed, or pressed while paused, neither advance nor reset the typed word. The
// base's result is returned even for the key that completes it.
bool MacV5Gui::handleEvent(Common::Event event) {
	const bool consumed = MacGuiImpl::handleEvent(event);
	if (consumed || _vm->isPaused() || event.type != Common::EVENT_KEYDOWN)
		return consumed;
	if (_vm->_game.id == GID_MONKEY && !_vm->enhancementEnabled(kV5UIEnhancements))
		return consumed;
	static const char kRough[] = "rough";
	// _roughProgress counts the letters matched and so indexes the next one expected. It stays
	// within 0..4, because 5 resets it before the command runs.
	if (event.kbd.keycode == (Common::KeyCode)kRough[_roughProgress]) {
		if (++_roughProgress == 5) {
			_roughProgress = 0;
			runRoughCommand();
		}
	} else {
		_roughProgress = 0;
	}
	return consumed;
}

// The question comes only when smoothing is about to be switched off, and once per object. The
// flag is set before asking, so after a refusal the next attempt toggles without a question.
void MacV5Gui::runRoughCommand() {
	if (_vm->_useMacGraphicsSmoothing && !_roughWarningShown) {
		_roughWarningShown = true;
		Common::String text = _strsStrings.size() > 2 ? _strsStrings[2] : Common::String();
		if (text.empty())
			text = "Warning: The 'rough' command will make your Mac screen look dangerously like a PC.  (eek!)";
		if (!runQuestion(text))
			return;
	}
	_vm->mac_toggleSmoothing();
}

MacV5Gui::Options MacV5Gui::readOptions() const {
	Options o;
	o.hasMusicBox = _vm->_game.id == GID_MONKEY;
	o.sound = !boolSetting(Settings::kMute, false);
	o.music = !o.hasMusicBox || !boolSetting(Settings::kMusicMute, false);
	o.textSpeed = _vm->_defaultTextSpeed;
	int quality = intSetting(Settings::kMacSndQuality, 0);
	if (quality < 0 || quality > 9) {
		warning("MacV5Gui: \"mac_snd_quality\" is out of range: %d", quality);
		quality = 0;
	}
	// The setting packs two values as group * 3 + level + 1: 6 gives group 1, level 2. At 0 the
	// struct's defaults stand, group 2 and level 1.
	if (quality > 0) {
		o.qualityGroup = (quality - 1) / 3;
		o.qualityLevel = (quality - 1) % 3;
	}
	return o;
}

void MacV5Gui::applyOptions(const Options &o) {
	_vm->setMenuTextSpeed(CLIP(o.textSpeed, 0, 9));
	applySoundOptions(o.sound, !o.hasMusicBox || o.music, o.qualityGroup, o.qualityLevel);
}

// The caller owns the returned window and deletes it. If a needed widget is missing, the window is
// deleted here and null returned.
MacGuiImpl::MacDialogWindow *MacV5Gui::createOptionsWindow(const Options &o) {
	MacDialogWindow *window = createDialog(1000);
	if (!window) {
		warning("MacV5Gui::runOptionsDialog(): the game has no dialog 1000");
		return nullptr;
	}
	MacWidget *ok = window->getWidget(kWidgetButton, 0);
	MacWidget *cancel = window->getWidget(kWidgetButton, 1);
	MacWidget *sound = window->getWidget(kWidgetCheckbox, 0);
	MacWidget *music = o.hasMusicBox ? window->getWidget(kWidgetCheckbox, 1) : nullptr;
	// The order of these two calls matters: runOptionsDialog() fetches the speed slider as index 0
	// and the quality slider as index 1.
	MacImageSlider *speed = window->addImageSlider(4, 5, true, 5, 105, 0, 9);
	MacImageSlider *quality = window->addImageSlider(8, 9, true, 5, 69, 0, 2, 6, 4);
	if (!ok || !cancel || !sound || (o.hasMusicBox && !music) || !speed || !quality) {
		warning("MacV5Gui::runOptionsDialog(): dialog 1000 lacks its buttons, boxes or sliders");
		delete window;
		return nullptr;
	}
	window->setDefaultWidget(ok);
	sound->setValue(o.sound);
	if (music) {
		music->setValue(o.music);
		music->setEnabled(o.sound);
	}
	speed->setValue(CLIP(o.textSpeed, 0, 9));
	quality->setValue(CLIP(o.qualityLevel, 0, 2));
	return window;
}

// The dialog has no control for qualityGroup, so it passes through unchanged: a setting of 4 is
// group 1, level 0, and moving the slider to 2 keeps group 1. Cancelling or quitting the engine
// applies nothing.
bool MacV5Gui::runOptionsDialog() {
	Options o = readOptions();
	MacDialogWindow *window = createOptionsWindow(o);
	if (!window)
		return false;
	MacWidget *ok = window->getWidget(kWidgetButton, 0);
	MacWidget *cancel = window->getWidget(kWidgetButton, 1);
	MacWidget *sound = window->getWidget(kWidgetCheckbox, 0);
	MacWidget *music = o.hasMusicBox ? window->getWidget(kWidgetCheckbox, 1) : nullptr;
	MacWidget *speed = window->getWidget(kWidgetImageSlider, 0);
	MacWidget *quality = window->getWidget(kWidgetImageSlider, 1);
	bool accepted = false;
	while (!Engine::shouldQuit()) {
		MacDialogEvent event;
		if (!window->runDialog(event)) {
			window->delayAndUpdate();
			continue;
		}
		// Music can be switched only while sound is on; its own tick is kept meanwhile.
		if (event.type == kDialogValueChanged && event.widget == sound && music)
			music->setEnabled(sound->getValue() != 0);
		if (event.type != kDialogActivated)
			continue;
		if (event.widget == ok) {
			o.sound = sound->getValue() != 0;
			if (music)
				o.music = music->getValue() != 0;
			o.textSpeed = speed->getValue();
			o.qualityLevel = quality->getValue();
			accepted = true;
			break;
		}
		if (event.widget == cancel)
			break;
	}
	delete window;
	if (accepted)
		applyOptions(o);
	return accepted;
}

// Nothing of this interface moves between frames.
void MacV5Gui::update(int /*delta*/) {}

void MacV5Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (!loadCursor(128, width, height, hotspotX, hotspotY, animate))
		arrowCursor(width, height, hotspotX, hotspotY, animate);
}

void MacV5Gui::resetAfterLoad() {
	reset();
	// The five results are dropped; the call is made for the cursor that setupCursor() loads.
	int w, h, x, y, a;
	setupCursor(w, h, x, y, a);
}

} // namespace Quarn
