#include "engines/quarn/macgui/macgui_v5.h"

#include "common/config-manager.h"
#include "common/text-util.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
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

void uncheckAll(Graphics::MacMenuItem *menu, int count) {
	for (int i = 0; i < count && i < (int)menu->submenu->items.size(); i++)
		menu->submenu->items[i]->checked = false;
}

} // namespace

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

const Common::String MacV5Gui::name() const {
	return _strsStrings.size() > 5 ? _strsStrings[5] : Common::String();
}

bool MacV5Gui::initialize() {
	if (!MacGuiImpl::initialize())
		return false;
	Graphics::MacMenu *menu = _windowManager->getMenu();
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
	Graphics::MacMenuItem *window = menu->getMenuItem(Common::String("Window"));
	if (window && window->submenu && window->submenu->items.size() > 7)
		window->submenu->items[7]->checked = _vm->_useMacGraphicsSmoothing;
	Graphics::MacMenuItem *speech = menu->getMenuItem(Common::String("Speech"));
	if (!speech || !speech->submenu)
		return;
	uncheckAll(speech, 3);
	static const int kItemOfMode[] = {0, 2, 1};
	if (_vm->_voiceMode < 0 || _vm->_voiceMode > 2) {
		warning("MacV5Gui::updateMenus(): Invalid voice mode %d", _vm->_voiceMode);
		return;
	}
	const uint item = kItemOfMode[_vm->_voiceMode];
	if (item < speech->submenu->items.size())
		speech->submenu->items[item]->checked = true;
}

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
			ConfMan.setBool("subtitles", id != 500);
			ConfMan.setBool("speech_mute", id == 501);
			ConfMan.flushToDisk();
			_vm->syncSoundSettings();
			return true;
		default:
			warning("Unknown menu command: %d", id);
			return false;
	}
}

bool MacV5Gui::handleEvent(Common::Event event) {
	const bool consumed = MacGuiImpl::handleEvent(event);
	if (consumed || _vm->isPaused() || event.type != Common::EVENT_KEYDOWN)
		return consumed;
	if (_vm->_game.id == GID_MONKEY && !_vm->enhancementEnabled(kV5UIEnhancements))
		return consumed;
	static const char kRough[] = "rough";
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
	o.sound = !boolSetting("mute", false);
	o.music = !o.hasMusicBox || !boolSetting("music_mute", false);
	o.textSpeed = _vm->_defaultTextSpeed;
	int quality = intSetting("mac_snd_quality", 0);
	if (quality < 0 || quality > 9) {
		warning("MacV5Gui: \"mac_snd_quality\" is out of range: %d", quality);
		quality = 0;
	}
	if (quality > 0) {
		o.qualityGroup = (quality - 1) / 3;
		o.qualityLevel = (quality - 1) % 3;
	}
	return o;
}

void MacV5Gui::applyOptions(const Options &o) {
	_vm->setMenuTextSpeed(CLIP(o.textSpeed, 0, 9));
	const bool music = o.sound && (!o.hasMusicBox || o.music);
	if (_vm->_musicEngine) {
		_vm->_musicEngine->toggleMusic(music);
		_vm->_musicEngine->toggleSoundEffects(o.sound);
	}
	ConfMan.setBool("music_mute", !music);
	ConfMan.setBool("mute", !o.sound);
	const int quality = CLIP(o.qualityGroup, 0, 2) * 3 + CLIP(o.qualityLevel, 0, 2) + 1;
	if (_vm->_musicEngine)
		_vm->_musicEngine->setQuality(quality);
	ConfMan.setInt("mac_snd_quality", quality);
	_vm->syncSoundSettings();
	ConfMan.flushToDisk();
}

bool MacV5Gui::runOptionsDialog() {
	// The dialog's window and widgets come with the dialog work; until then it opens on the
	// settings and closes as Cancel.
	const Options o = readOptions();
	_vm->_noteCall("macgui.runOptionsDialog",
	               {o.sound, o.music, o.hasMusicBox, o.textSpeed, o.qualityGroup, o.qualityLevel});
	return false;
}

Common::Array<MacV5Gui::AboutStep> MacV5Gui::aboutSteps() const {
	struct Row {
		uint32 ms;
		int rect;
		std::initializer_list<int> strings;
	};
	static const Row kMonkey[] = {{3600, 0, {}},
	                              {100, 0, {}},
	                              {100, 0, {}},
	                              {2100, 0, {10}},
	                              {300, 0, {}},
	                              {400, 0, {}},
	                              {400, 0, {}},
	                              {300, 0, {}},
	                              {400, 0, {}},
	                              {100, 0, {}},
	                              {100, 0, {}},
	                              {600, 0, {}},
	                              {7000, 1, {11, 13, 12, 14, 15}},
	                              {4300, 2, {16, 17}},
	                              {4200, 2, {18, 20, 19, 21}},
	                              {4200, 2, {22, 23, 25, 24, 26}},
	                              {14000, 2, {27, 30, 28, 32, 31, 29}},
	                              {0, 2, {33, 36, 34, 37, 35, 38, 39, 40}}};
	static const Row kMonkey2[] = {{2800, 0, {}},
	                               {100, 0, {}},
	                               {100, 0, {}},
	                               {2100, 0, {10}},
	                               {500, 0, {}},
	                               {2800, 0, {11, 12, 14, 15}},
	                               {4300, 1, {16, 17}},
	                               {4300, 1, {18, 20, 19, 21}},
	                               {4200, 1, {22, 23, 25, 26, 24, 27}},
	                               {4200, 1, {28, 30, 29, 31}},
	                               {4200, 1, {32, 33, 34}},
	                               {14000, 1, {35, 38, 36, 40, 39, 37}},
	                               {0, 1, {41, 44, 42, 45, 43, 46, 47, 48}}};
	static const Row kAtlantisA[] = {{2800, 0, {}},
	                                 {100, 0, {}},
	                                 {100, 0, {}},
	                                 {2100, 0, {10}},
	                                 {500, 0, {}},
	                                 {2900, 0, {11, 12, 13}},
	                                 {4200, 1, {14, 15}},
	                                 {4300, 1, {16, 18, 17, 19}},
	                                 {4200, 1, {20, 21, 23, 24, 22, 25}},
	                                 {4200, 1, {26, 28, 27, 29}},
	                                 {4200, 1, {30, 31, 46}},
	                                 {14100, 1, {32, 35, 33, 37, 36, 34}},
	                                 {0, 1, {38, 41, 39, 42, 40, 43, 44, 45}}};
	static const Row kAtlantisB[] = {{3500, 0, {}},
	                                 {100, 0, {}},
	                                 {100, 0, {}},
	                                 {100, 0, {}},
	                                 {2100, 1, {10}},
	                                 {7000, 1, {11, 13, 12, 14, 15}},
	                                 {4200, 2, {16, 17}},
	                                 {4200, 2, {18, 20, 19, 21}},
	                                 {4200, 2, {22, 23, 25, 24, 26}},
	                                 {14100, 2, {27, 30, 28, 32, 31, 29}},
	                                 {0, 2, {33, 37, 34, 38, 35, 39, 40, 41}}};

	const Row *rows = nullptr;
	size_t count = 0;
	switch (_vm->_game.id) {
		case GID_MONKEY:
			rows = kMonkey;
			count = ARRAYSIZE(kMonkey);
			break;
		case GID_MONKEY2:
			rows = kMonkey2;
			count = ARRAYSIZE(kMonkey2);
			break;
		case GID_ATLANTIS:
			// The later release names its publisher in string 42.
			if (_strsStrings.size() > 42 && !_strsStrings[42].empty()) {
				rows = kAtlantisB;
				count = ARRAYSIZE(kAtlantisB);
			} else {
				rows = kAtlantisA;
				count = ARRAYSIZE(kAtlantisA);
			}
			break;
		default:
			break;
	}
	Common::Array<AboutStep> steps;
	for (size_t i = 0; i < count; i++) {
		AboutStep step;
		step.ms = rows[i].ms;
		step.rect = rows[i].rect;
		for (int id : rows[i].strings)
			step.strings.push_back(id);
		steps.push_back(step);
	}
	return steps;
}

int MacV5Gui::runAboutSteps(const Common::Array<AboutStep> &steps) {
	// Monkey Island's animation runs fast to its picture after a click during it.
	const bool mayHurry = _vm->_game.id == GID_MONKEY;
	const uint kFirstFast = 4, kLastFast = 10;
	bool fast = false;
	int ran = 0;
	for (uint i = 0; i < steps.size() && !Engine::shouldQuit(); i++) {
		for (int id : steps[i].strings)
			if (id < 0 || (uint)id >= _strsStrings.size())
				error("MacV5Gui: interface string %d is past the %u strings", id, _strsStrings.size());
		const uint32 ms = fast && i <= kLastFast ? 100 : steps[i].ms;
		_vm->_noteCall("macgui.aboutStep", {(int)i, (int)ms, steps[i].rect});
		const int ended = delay(ms);
		if (ended == 2)
			break;
		++ran;
		if (mayHurry && ended == 1 && i >= kFirstFast && i <= kLastFast)
			fast = true;
	}
	return ran;
}

void MacV5Gui::runAboutDialog() {
	// The steps wait only inside the box's window, which comes with the dialog work: without
	// it the game would stand still behind nothing for a minute.
	_vm->_noteCall("macgui.runAboutDialog");
}

// Nothing moves between frames; the call is noted for the frame loop's tests.
void MacV5Gui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacV5Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (!loadCursor(128, width, height, hotspotX, hotspotY, animate))
		arrowCursor(width, height, hotspotX, hotspotY, animate);
}

void MacV5Gui::resetAfterLoad() {
	reset();
	int w, h, x, y, a;
	setupCursor(w, h, x, y, a);
}

} // namespace Quarn
