/*
 * Runs the Macintosh-style menus and dialogs on top of MacGuiImpl, choosing resource numbers,
 * layouts and menu numbering by game id. Menu commands enter through handleMenu(), which opens a
 * dialog, calls the engine or writes settings; changed settings are flushed to disk and then
 * handed over by syncSoundSettings(). Each dialog creates a window, reads its widgets when
 * runUntil() returns and deletes the window last. saveScreen() and restoreScreen() work as a
 * counted pair around this, swapping the game's picture and palette for a black screen with
 * interface colours, and must stay balanced. The file also draws save thumbnails, the About
 * picture and two cursors.
 */
#include "engines/quarn/macgui/macgui_v6.h"

#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/palette-manager.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/gfx/mac_gamma.h"
#include "engines/quarn/macgui/macgui_dialog.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/file.h"
#include "engines/savestate.h"
#include "graphics/color_quantizer.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/managed_surface.h"
#include "graphics/palette.h"
#include "graphics/surface.h"

#include <memory>
#include <vector>

namespace Quarn {

namespace {

// Upper limit for both the save list and the search for a free slot, so the slots in use run from
// 0 to 99.
const int kSaveCount = 100;

// Finds an entry by the position of its menu title and its position below that title, both counted
// from 0. A missing menu, title, submenu or entry gives nullptr, so callers can ask for entries
// that a given release may lack.
Graphics::MacMenuItem *menuItem(Graphics::MacMenu *menu, int index, int item) {
	Graphics::MacMenuItem *title = menu ? menu->getMenuItem(index) : nullptr;
	if (!title || !title->submenu || item < 0 || item >= (int)title->submenu->items.size())
		return nullptr;
	return title->submenu->items[item];
}

// Does nothing when the entry is missing, which lets updateMenus() address positions without first
// checking the menu's length.
void setChecked(Graphics::MacMenu *menu, int index, int item, bool checked) {
	if (Graphics::MacMenuItem *i = menuItem(menu, index, item))
		i->checked = checked;
}

void setEnabled(Graphics::MacMenu *menu, int index, int item, bool enabled) {
	if (Graphics::MacMenuItem *i = menuItem(menu, index, item))
		i->enabled = enabled;
}

// Sends the whole surface to the top left corner of the display. The pitch is passed along with
// the width because rows in memory may be longer than the visible part.
void copyScreen(const Graphics::Surface *s) {
	if (g_system && s && s->getPixels())
		g_system->copyRectToScreen(s->getPixels(), s->pitch, 0, 0, s->w, s->h);
}

// Expects 256 RGB triplets, that is 768 bytes, and replaces the complete hardware palette.
void setSystemPalette(const byte *colors) {
	if (g_system && g_system->getPaletteManager())
		g_system->getPaletteManager()->setPalette(colors, 0, 256);
}

} // namespace

// Picks the title that the folder pop-ups and the "^3" placeholder show later. The demo suffix is
// added after the switch, so it also applies to the fallback title.
MacV6Gui::MacV6Gui(QuarnEngine *vm, const Common::Path &resourceFile) : MacGuiImpl(vm, resourceFile) {
	switch (vm->_game.id) {
		case GID_TENTACLE:
			_gameName = "Day of the Tentacle";
			break;
		case GID_SAMNMAX:
			_gameName = "Sam & Max";
			break;
		case GID_MANIAC:
			_gameName = "Maniac Mansion";
			break;
		case GID_ATLANTIS:
			_gameName = "Fate of Atlantis PowerPC";
			break;
		default:
			_gameName = "Some Game I Do Not Know";
			break;
	}
	if (vm->_game.features & GF_DEMO)
		_gameName += " Demo";
}

// The backups still exist here if the object goes away between saveScreen() and restoreScreen().
// Deleting a Graphics::Surface does not release its pixels, hence the free() before it.
MacV6Gui::~MacV6Gui() {
	if (_backupScreen) {
		_backupScreen->free();
		delete _backupScreen;
	}
	delete[] _backupPalette;
}

// Loads nothing from the resource file: the table is just given 128 entries, so that indices 0 to
// 127 exist.
bool MacV6Gui::readStrings() {
	_strsStrings.clear();
	_strsStrings.resize(128);
	return true;
}

// Runs after the base class has built the menu, and greys out entries on it. Having no menu is not
// a failure; there is then nothing to disable.
bool MacV6Gui::initialize() {
	if (!MacGuiImpl::initialize())
		return false;
	Graphics::MacMenu *menu = _windowManager->getMenu();
	if (!menu)
		return true;
	// A title's own flag is cleared here, which covers the menu as a whole, whereas setEnabled()
	// below reaches single entries.
	if (Graphics::MacMenuItem *third = menu->getMenuItem(2))
		third->enabled = false;
	setEnabled(menu, 3, 0, false);
	setEnabled(menu, 3, 1, false);
	if (_vm->_game.id == GID_MANIAC)
		if (Graphics::MacMenuItem *fifth = menu->getMenuItem(4))
			fifth->enabled = false;
	return true;
}

// The game's picture and palette are put aside while any menu or dialog is open.

void MacV6Gui::pushArrowCursor() {
	const bool pushed = _cursorWasPushed;
	MacGuiImpl::pushArrowCursor();
	if (!pushed)
		saveScreen();
}

// Mirrors pushArrowCursor(): the state from before the base call decides, so a pop without an
// earlier push leaves the screen alone.
void MacV6Gui::popArrowCursor() {
	const bool pushed = _cursorWasPushed;
	MacGuiImpl::popArrowCursor();
	if (pushed)
		restoreScreen();
}

// Nested calls merely raise the counter. With two saves the first one takes the backup and the
// second restore brings it back, so the inner pair cannot overwrite the game's picture with the
// black one.
void MacV6Gui::saveScreen() {
	if (_screenSaveCount++ > 0)
		return;
	// Set before the surface is checked, so palette updates are held back even when there is no
	// picture to keep. restoreScreen() clears it in both cases.
	_suspendPaletteUpdates = true;
	if (!_surface || !_surface->getPixels())
		return;
	_backupScreen = new Graphics::Surface();
	_backupScreen->copyFrom(*_surface);
	_backupPalette = new byte[3 * 256];
	// Zeroed first so that the backup has defined contents if no palette manager is there to fill
	// it.
	memset(_backupPalette, 0, 3 * 256);
	if (g_system && g_system->getPaletteManager())
		g_system->getPaletteManager()->grabPalette(_backupPalette, 0, 256);

	byte palette[3 * 256];
	setMacGuiColors(palette);
	// The window manager receives the colours before gamma correction and the display receives
	// them after it. Moving this call below the loop would make colour matching work on the
	// corrected values.
	if (_windowManager)
		_windowManager->passPalette(palette, 256);
	if (_vm->_enableGammaCorrection) {
		const byte *gamma = macGammaTable();
		for (byte &c : palette)
			c = gamma[c];
	}
	_surface->fillRect(Common::Rect(_surface->w, _surface->h), getBlack());
	copyScreen(_surface);
	setSystemPalette(palette);
	// The window manager holds a screen copy of its own. It is blackened as well, so that anything
	// drawn back from it does not show the game's picture; a copy of another size is left as it
	// is.
	if (_windowManager && _windowManager->getScreenCopy()) {
		Graphics::ManagedSurface *copy = _windowManager->getScreenCopy();
		if (copy->w == _surface->w && copy->h == _surface->h)
			copy->blitFrom(*_surface);
	}
	if (g_system)
		g_system->updateScreen();
}

void MacV6Gui::restoreScreen() {
	// Each restore must follow a save; a stray one changes nothing.
	if (_screenSaveCount == 0) {
		warning("MacV6Gui::restoreScreen(): the screen was not saved");
		return;
	}
	// Just the outermost restore goes on from here; inner ones end with the counter still above
	// zero.
	if (--_screenSaveCount > 0)
		return;
	_suspendPaletteUpdates = false;
	// The picture is copied back only if the surface still has the size it had when saved.
	// Otherwise the backup is dropped and the surface is shown as it stands. The pointer is reset
	// because the destructor tests it.
	if (_backupScreen) {
		if (_surface && _surface->w == _backupScreen->w && _surface->h == _backupScreen->h)
			_surface->copyFrom(*_backupScreen);
		copyScreen(_surface);
		_backupScreen->free();
		delete _backupScreen;
		_backupScreen = nullptr;
	}
	// Checked apart from the picture, and reset to nullptr because the destructor deletes whatever
	// is still held.
	if (_backupPalette) {
		setSystemPalette(_backupPalette);
		delete[] _backupPalette;
		_backupPalette = nullptr;
	}
}

// Per frame.

void MacV6Gui::updateWindowManager() {
	MacGuiImpl::updateWindowManager();
	// Menu command 202 just sets the flag. The key is delivered here once the counter is back at
	// zero, so the engine handles Escape with its own picture and palette in place. The flag is
	// cleared first, which makes one command produce one key press.
	if (_pendingEscape && _screenSaveCount == 0) {
		_pendingEscape = false;
		_vm->processKeyboard(Common::KeyState(Common::KEYCODE_ESCAPE, 27));
	}
}

// Derives the check marks from the engine's state each time instead of toggling them, so changes
// made through the Options dialog show up too.
void MacV6Gui::updateMenus() {
	MacGuiImpl::updateMenus();
	Graphics::MacMenu *menu = _windowManager->getMenu();
	const bool maniac = _vm->_game.id == GID_MANIAC;
	setChecked(menu, 3, 2, true);
	if (!maniac)
		setChecked(menu, 3, 3, _vm->_useMacGraphicsSmoothing);
	// Bit 2 stands for music and bit 1 for effects, the same bits that commands 500 and 501 flip
	// in handleMenu().
	const int bits = _vm->_soundEnabled;
	setChecked(menu, 4, 0, (bits & 2) != 0);
	// Position of the first of three voice entries. It is 4 for GID_ATLANTIS, whose menu has no
	// effects entry, and 5 elsewhere. The order is text only, voice only, both: mode 2 checks a,
	// mode 0 checks a + 1 and mode 1 checks a + 2, which is entry 6 or 7.
	int a;
	if (_vm->_game.id == GID_ATLANTIS) {
		a = 4;
	} else {
		setChecked(menu, 4, 1, (bits & 1) != 0);
		a = 5;
	}
	// All three marks are cleared before one is set, so the entries behave like radio buttons.
	// With an invalid voice mode none stays checked.
	for (int i = a; i < a + 3; i++)
		setChecked(menu, 4, i, false);
	switch (_vm->_voiceMode) {
		case 0:
			setChecked(menu, 4, a + 1, true);
			break;
		case 1:
			setChecked(menu, 4, a + 2, true);
			break;
		case 2:
			setChecked(menu, 4, a, true);
			break;
		default:
			warning("MacV6Gui::updateMenus(): Invalid voice mode %d", _vm->_voiceMode);
			break;
	}
}

// Menu commands.

bool MacV6Gui::handleMenu(int id, const Common::String &name) {
	// The later releases have one item fewer in their File menu, their Atlantis one fewer in
	// its sound menu.
	if (_vm->_game.version >= 7 && id >= 204 && id <= 299)
		if (++id == 300)
			return true;
	// Here 501 becomes 502, the command that steps through the voice modes, and 502 to 504 become
	// the three direct choices 503 to 505.
	if (_vm->_game.id == GID_ATLANTIS && id >= 501 && id <= 599)
		id++;
	// These commands are reported as handled without doing anything, which keeps them from
	// reaching the unknown command warning.
	if (id >= 300 && id <= 304)
		return true;
	if (id == 403) {
		if (_vm->_game.id != GID_MANIAC)
			_vm->mac_toggleSmoothing();
		return true;
	}

	switch (id) {
		case 100:
		case 200:
		case 201:
			return MacGuiImpl::handleMenu(id, name);
		case 202:
			_pendingEscape = true;
			return true;
		case 203:
			return true;
		case 204:
			if (runRestartDialog())
				_vm->restart();
			return true;
		case 205:
			runOptionsDialog();
			return true;
		case 206:
			if (runQuitDialog())
				_vm->quitGame();
			return true;
		default:
			break;
	}

	if (id < 500 || id > 505) {
		warning("Unknown menu command: %d", id);
		return false;
	}
	// Turns the stepping command into one of the direct choices below. The cycle is voice and text
	// (1), text only (2), voice only (0), then back to voice and text.
	if (id == 502) {
		switch (_vm->_voiceMode) {
			case 1:
				id = 503;
				break;
			case 2:
				id = 504;
				break;
			case 0:
				id = 505;
				break;
			default:
				warning("Invalid voice mode %d", _vm->_voiceMode);
				return true;
		}
	}
	switch (id) {
		case 500:
		case 501: {
			// Bit 8 is dropped and the chosen bit flipped. Starting from 3, command 500 leaves 1
			// and stores music as muted; a second 500 gives 3 again.
			int bits = _vm->_soundEnabled & ~8;
			bits ^= id == 500 ? 2 : 1;
			_vm->_soundEnabled = bits;
			if (id == 500)
				ConfMan.setBool(Settings::kMusicMute, !(bits & 2));
			else
				ConfMan.setBool(Settings::kSfxMute, !(bits & 1));
			// The overall mute is stored as true just when music and effects are both off and the
			// voice mode is text only, so that no kind of sound is left.
			ConfMan.setBool(Settings::kMute, bits == 0 && _vm->_voiceMode == 2);
			break;
		}
		// The three cases write settings and leave _voiceMode itself untouched;
		// syncSoundSettings() runs after the switch, when the new values are in place.
		case 503:
			ConfMan.setBool(Settings::kSubtitles, true);
			ConfMan.setBool(Settings::kSpeechMute, true);
			break;
		case 504:
			ConfMan.setBool(Settings::kSubtitles, false);
			ConfMan.setBool(Settings::kSpeechMute, false);
			break;
		case 505:
			ConfMan.setBool(Settings::kSubtitles, true);
			ConfMan.setBool(Settings::kSpeechMute, false);
			break;
		default:
			break;
	}
	ConfMan.flushToDisk();
	_vm->syncSoundSettings();
	return true;
}

// The Options dialog.

void MacV6Gui::applyVolume(int index, int value) {
	static const Audio::Mixer::SoundType kTypes[] = {Audio::Mixer::kMusicSoundType, Audio::Mixer::kSFXSoundType,
	                                                 Audio::Mixer::kSpeechSoundType};
	static const Common::ConfigKey *const kKeys[] = {&Settings::kMusicVolume, &Settings::kSfxVolume,
	                                                 &Settings::kSpeechVolume};
	if (index < 0 || index > 2)
		return;
	const int volume = CLIP(value * 16, 0, 256);
	if (Audio::Mixer *mixer = _vm->mixer())
		mixer->setVolumeForSoundType(kTypes[index], volume);
	ConfMan.setInt(*kKeys[index], volume);
}

// Draws the frame as a checkerboard of pixels. The gap is given in window coordinates and both
// ends are still drawn: with 21 and 137, the top edge stays open from 22 to 136.
void MacV6Gui::drawDottedGroupFrame(MacDialogWindow *window, const Common::Rect &r, int gapFrom, int gapTo) {
	Graphics::Surface *s = window->innerSurface();
	const uint32 black = getBlack();
	auto dot = [&](int x, int y) {
		// Parity is taken from the absolute position, so dots at the corners fall in step between
		// the sides, and a pixel visited twice gets the same result. The range test keeps
		// setPixel() inside the surface.
		if ((x + y) % 2 == 0 && x >= 0 && y >= 0 && x < s->w && y < s->h)
			s->setPixel(x, y, black);
	};
	for (int x = r.left; x < r.right; x++) {
		if (x <= gapFrom || x >= gapTo)
			dot(x, r.top);
		dot(x, r.bottom - 1);
	}
	for (int y = r.top; y < r.bottom; y++) {
		dot(r.left, y);
		dot(r.right - 1, y);
	}
	window->markRectAsDirty(r);
}

// Paints the track and its tick marks straight onto the window, then lays a snapping slider over
// them. The result is nullptr if the handle icon cannot be loaded; track and ticks are painted by
// then.
MacGuiImpl::MacImageSlider *MacV6Gui::addTickedSlider(MacDialogWindow *window, int x, int y, int width, int minValue,
                                                      int maxValue, int majorEvery) {
	Graphics::Surface *s = window->innerSurface();
	const uint32 black = getBlack();
	const Common::Rect clip(s->w, s->h);
	Common::Rect track = orderedClippedRect(x, y, x + width, y + 12, clip);
	s->fillRect(track, _windowManager->findBestColor(205, 205, 205));
	if (!track.isEmpty())
		s->frameRect(track, black);
	const int span = maxValue - minValue;
	std::vector<int> positions;
	for (int i = 0; i <= span; i++) {
		// Spreads the values over pixels 0 to width - 1. For width 147 and values 0 to 16, step 1
		// lands on 9, step 4 on 36 and step 16 on 146. The division is skipped for a span of zero.
		const int p = span > 0 ? i * (width - 1) / span : 0;
		// Stored even if the tick falls outside the surface, because the stops below need one
		// position for each value.
		positions.push_back(p);
		// Major ticks run from y + 14 to y + 18 and the others end at y + 16, making them five and
		// three pixels tall.
		const int bottom = majorEvery > 0 && i % majorEvery == 0 ? y + 18 : y + 16;
		const int tx = x + p;
		if (tx >= 0 && tx < s->w)
			for (int ty = MAX(y + 14, 0); ty <= bottom && ty < s->h; ty++)
				s->setPixel(tx, ty, black);
	}
	window->markRectAsDirty(Common::Rect(x, y, x + width, y + 19));

	MacImage *handle = window->addIcon(x - 6, y - 4, 300, true);
	if (!handle) {
		warning("MacV6Gui: no slider handle (cicn 300)");
		return nullptr;
	}
	MacImageSlider *slider = window->addImageSlider(Common::Rect(x - 6, y - 4, x + width + 7, y + 16), handle, true, 0,
	                                                width - 1, minValue, maxValue);
	// Stops reuse the tick positions, so the handle comes to rest exactly on a mark. Computing
	// them separately could bring in rounding differences.
	for (int i = 0; i <= span; i++)
		slider->addStop(positions[i], minValue + i);
	slider->setSnapToStops(true);
	slider->setValue(minValue);
	return slider;
}

bool MacV6Gui::runOptionsDialog() {
	enum { kMusic, kEffects, kSpeech, kText };
	struct Slider {
		int x, y, minValue, maxValue, major;
	};
	// Describes one arrangement of the dialog. The slider order must match the enum above: music,
	// effects, speech, text speed. A missing slider remains nullptr in the array built from this,
	// and later code tests for that.
	struct Layout {
		Common::Rect frames[2];
		int frameGaps[2][2];
		int frameCount;
		Slider sliders[4]; // x 0: none
	};
	static const Layout kDigSam = {
	    {Common::Rect(12, 41, 337, 136), Common::Rect(12, 156, 337, 229)},
	    {{21, 137}, {20, 168}},
	    2,
	    {{152, 63, 0, 16, 4}, {152, 87, 0, 16, 4}, {152, 111, 0, 16, 4}, {152, 203, 1, 9, 4}}};
	// Has no effects slider; the speech slider takes over the effects volume when the dialog is
	// accepted.
	static const Layout kTentacle = {{Common::Rect(12, 41, 337, 113), Common::Rect(11, 130, 336, 203)},
	                                 {{21, 137}, {20, 168}},
	                                 2,
	                                 {{152, 63, 0, 16, 4}, {0, 0, 0, 0, 0}, {152, 87, 0, 16, 4}, {151, 177, 1, 9, 4}}};
	// Has just music and text speed. The music slider also sets the effects volume, and text speed
	// starts at 0 instead of 1.
	static const Layout kManiac = {
	    {}, {}, 0, {{152, 41, 0, 16, 4}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {152, 72, 0, 9, 5}}};

	const int gid = _vm->_game.id;
	const Layout *layout = nullptr;
	if (gid == GID_DIG || gid == GID_SAMNMAX)
		layout = &kDigSam;
	else if (gid == GID_ATLANTIS || gid == GID_TENTACLE)
		layout = &kTentacle;
	else if (gid == GID_MANIAC)
		layout = &kManiac;
	if (!layout) {
		// The Full Throttle release has a dialog of its own this interface does not know.
		warning("MacV6Gui::runOptionsDialog: Unknown game");
		return false;
	}
	const bool maniac = gid == GID_MANIAC;
	MacDialogWindow *window = createDialog(maniac ? 385 : 257);
	if (!window)
		return false;
	MacWidget *ok = window->getWidget(kWidgetButton, 0);
	MacWidget *cancel = window->getWidget(kWidgetButton, 1);
	MacWidget *defaults = window->getWidget(kWidgetButton, 2);
	window->setDefaultWidget(ok);

	MacWidget *voice = nullptr;
	MacWidget *fixedPopUp = nullptr;
	if (!maniac) {
		substituteGameName(window);
		voice = window->getWidget(kWidgetPopUpMenu, 0);
		fixedPopUp = window->getWidget(kWidgetPopUpMenu, 1);
	} else {
		fixedPopUp = window->getWidget(kWidgetPopUpMenu, 0);
	}
	if (fixedPopUp) {
		fixedPopUp->setValue(1);
		fixedPopUp->setEnabled(false);
	}

	for (int i = 0; i < layout->frameCount; i++)
		drawDottedGroupFrame(window, layout->frames[i], layout->frameGaps[i][0], layout->frameGaps[i][1]);
	MacImageSlider *sliders[4] = {};
	for (int i = 0; i < 4; i++) {
		const Slider &s = layout->sliders[i];
		if (s.x)
			sliders[i] = addTickedSlider(window, s.x, s.y, 147, s.minValue, s.maxValue, s.major);
	}

	static const Common::ConfigKey *const kVolumeKeys[] = {&Settings::kMusicVolume, &Settings::kSfxVolume,
	                                                       &Settings::kSpeechVolume};
	static const Audio::Mixer::SoundType kTypes[] = {Audio::Mixer::kMusicSoundType, Audio::Mixer::kSFXSoundType,
	                                                 Audio::Mixer::kSpeechSoundType};
	for (int i = 0; i < 3; i++) {
		if (!sliders[i])
			continue;
		// The mixer's current volume serves as the fallback for the setting, or 192 if there is no
		// mixer, which is step 12.
		const int absent = _vm->mixer() ? _vm->mixer()->getVolumeForSoundType(kTypes[i]) : 192;
		// Division rounds down to a slider step: a stored 200 shows as 12, and accepting the
		// dialog then stores 192.
		sliders[i]->setValue(intSetting(*kVolumeKeys[i], absent) / 16);
	}
	if (sliders[kText])
		sliders[kText]->setValue(_vm->_defaultTextSpeed);
	// Converts the voice mode to the pop-up's order of text only, voice only, both. The code after
	// the dialog converts back and has to agree with it.
	if (voice) {
		switch (_vm->_voiceMode) {
			case 0:
				voice->setValue(1);
				break;
			case 1:
				voice->setValue(2);
				break;
			case 2:
				voice->setValue(0);
				break;
			default:
				warning("MacGuiImpl::MacV6Gui::runOptionsDialog(): Invalid voice mode %d", _vm->_voiceMode);
				break;
		}
	}

	bool accepted = false;
	// Returning true ends the dialog. Nothing is applied inside the callback, so Cancel has
	// nothing to undo, and the defaults button changes widgets and keeps the window open.
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type != kDialogActivated)
			return false;
		if (event.widget == ok) {
			accepted = true;
			return true;
		}
		if (event.widget == cancel)
			return true;
		if (event.widget == defaults) {
			static const int kDefaults[] = {16, 12, 16};
			for (int i = 0; i < 3; i++)
				if (sliders[i])
					sliders[i]->setValue(kDefaults[i]);
			if (voice)
				voice->setValue(1);
			if (sliders[kText])
				sliders[kText]->setValue(maniac ? 4 : 5);
		}
		return false;
	});

	if (accepted) {
		auto valueOf = [&](int i) { return sliders[i] ? sliders[i]->getValue() : -1; };
		auto apply = [&](int index, int from) {
			if (sliders[from])
				applyVolume(index, valueOf(from));
		};
		// Each of the three volumes gets a value, even where a layout has fewer sliders; one
		// slider then feeds two sound types.
		apply(0, kMusic);
		if (gid == GID_DIG || gid == GID_SAMNMAX) {
			apply(1, kEffects);
			apply(2, kSpeech);
		} else if (maniac) {
			apply(1, kMusic);
		} else {
			apply(1, kSpeech);
			apply(2, kSpeech);
		}
		if (sliders[kText])
			_vm->setMenuTextSpeed(valueOf(kText));
		if (voice) {
			const int entry = voice->getValue();
			// Entry 0 gives subtitles with speech muted, entry 1 speech without subtitles, and
			// entry 2 both.
			ConfMan.setBool(Settings::kSubtitles, entry != 1);
			ConfMan.setBool(Settings::kSpeechMute, entry == 0);
		}
		ConfMan.flushToDisk();
		_vm->syncSoundSettings();
	}
	// Deleted after the last widget value has been read, since sliders and pop-ups belong to the
	// window.
	delete window;
	return accepted;
}

// The Open and Save dialogs.

void MacV6Gui::thumbnailColours(const Graphics::Surface &thumbnail, int yMin, int yMax, byte *palette) {
	Graphics::ColorQuantizer quantizer(245);
	for (int y = MAX(yMin, 0); y < yMax && y < thumbnail.h; y++) {
		for (int x = 0; x < thumbnail.w; x++) {
			byte r, g, b;
			thumbnail.format.colorToRGB(thumbnail.getPixel(x, y), r, g, b);
			quantizer.addColor(r, g, b);
		}
	}
	Graphics::Palette *colours = quantizer.getPalette();
	memset(palette, 0, 3 * 245);
	memcpy(palette, colours->data(), 3 * MIN<uint>(colours->size(), 245));
	delete colours;
}

void MacV6Gui::drawThumbnail(MacDialogWindow *window, const Common::Rect &drawArea,
                             const Graphics::Surface *thumbnail) {
	// Pixels of one byte are refused: they would be palette indices, and no palette comes with the
	// thumbnail for colorToRGB() to use.
	if (!thumbnail || !thumbnail->getPixels() || thumbnail->format.bytesPerPixel < 2)
		return;
	// Centres the cut vertically. A thumbnail 120 rows high in an area of 100 gives yMin 10 and
	// yMax 110. With 121 rows the cut would be 101 high, so the check below turns it away, as it
	// does a thumbnail that is too low.
	const int yMin = (thumbnail->h - drawArea.height()) / 2;
	const int yMax = thumbnail->h - yMin;
	if (thumbnail->w != drawArea.width() || yMin < 0 || yMax - yMin != drawArea.height())
		return;
	Graphics::Surface *inner = window->innerSurface();
	if (drawArea.left < 0 || drawArea.top < 0 || drawArea.right > inner->w || drawArea.bottom > inner->h)
		return;

	byte colours[3 * 245];
	thumbnailColours(*thumbnail, yMin, yMax, colours);
	byte palette[3 * 256];
	memset(palette, 0, sizeof(palette));
	if (g_system && g_system->getPaletteManager()) {
		// Replaces entries 0 to 244 and then reads the full palette back, so that the dithering
		// can also pick from the 11 entries above, with whatever colours they hold on the display.
		g_system->getPaletteManager()->setPalette(colours, 0, 245);
		g_system->getPaletteManager()->grabPalette(palette, 0, 256);
	} else {
		memcpy(palette, colours, sizeof(colours));
	}

	// Only the cut is dithered: the rows left out would pass their error into its first row.
	const Graphics::Surface cut = thumbnail->getSubArea(Common::Rect(0, yMin, thumbnail->w, yMax));
	Graphics::Surface *converted = cut.convertTo(inner->format, nullptr, 256, palette, 256, Graphics::kDitherFloyd);
	if (!converted)
		return;
	inner->copyRectToSurface(*converted, drawArea.left, drawArea.top, Common::Rect(converted->w, converted->h));
	converted->free();
	delete converted;
	window->markRectAsDirty(drawArea);
}

void MacV6Gui::updateThumbnail(MacDialogWindow *window, const Common::Rect &drawArea, int slot) {
	if (_vm->_game.id == GID_MANIAC || slot < 0)
		return;
	const MetaEngine *meta = _vm->getMetaEngine();
	if (!meta)
		return;
	// The descriptor is kept in a local variable because the thumbnail pointer must stay valid
	// until drawThumbnail() returns.
	const SaveStateDescriptor desc = meta->querySaveMetaInfos(_vm->getTargetName().c_str(), slot);
	drawThumbnail(window, drawArea, desc.getThumbnail());
}

// Buttons 0 (the default) and 1 of the Open and Save dialogs, 2 and 3 disabled, and the saves.
void MacV6Gui::standardFileParts(MacDialogWindow *window, MacWidget *&ok, MacWidget *&cancel,
                                 Common::Array<Common::String> &names, Common::Array<int> &slots) {
	ok = window->getWidget(kWidgetButton, 0);
	cancel = window->getWidget(kWidgetButton, 1);
	for (int i = 2; i < 4; i++)
		if (MacWidget *b = window->getWidget(kWidgetButton, i))
			b->setEnabled(false);
	window->setDefaultWidget(ok);
	listSaveGames(names, slots, kSaveCount);
}

bool MacV6Gui::runOpenDialog(int &slot) {
	slot = -1;
	const bool maniac = _vm->_game.id == GID_MANIAC;
	MacDialogWindow *window = createDialog(maniac ? 384 : 256);
	if (!window)
		return false;
	MacWidget *open, *cancel;
	Common::Array<Common::String> names;
	Common::Array<int> slots;
	standardFileParts(window, open, cancel, names, slots);

	MacListBox *list;
	if (maniac) {
		list = window->addListBox(Common::Rect(10, 31, 228, 161), names, true, false);
		drawFolderPopUp(window, Common::Rect(10, 8, 228, 27), _gameName);
		drawVolumeLabel(window, Common::Rect(238, 10, 335, 26), "Vantrel");
	} else {
		// Everything sits 174 pixels further right than in the other layout, which makes room for
		// the thumbnail. Its frame lies one pixel outside the 160 by 100 area that the picture
		// fills.
		list = window->addListBox(Common::Rect(184, 31, 402, 161), names, true, false);
		drawFolderPopUp(window, Common::Rect(184, 8, 402, 27), _gameName);
		drawVolumeLabel(window, Common::Rect(412, 10, 509, 26), "Vantrel");
		window->innerSurface()->frameRect(
		    orderedClippedRect(11, 31, 173, 133, Common::Rect(window->innerSurface()->w, window->innerSurface()->h)),
		    getBlack());
	}
	const Common::Rect thumbnailArea(12, 32, 172, 132);
	// Translates the list position into a slot number, as the saves need not occupy consecutive
	// slots. No selection gives -1, for which updateThumbnail() draws nothing.
	auto selectedSlot = [&]() {
		const int index = list->getValue();
		return index >= 0 && index < kSaveCount && index < (int)slots.size() ? slots[index] : -1;
	};
	updateThumbnail(window, thumbnailArea, selectedSlot());

	bool result = false;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type == kDialogValueChanged && event.widget == list) {
			window->innerSurface()->fillRect(thumbnailArea, getWhite());
			window->markRectAsDirty(thumbnailArea);
			updateThumbnail(window, thumbnailArea, selectedSlot());
			return false;
		}
		if (event.type != kDialogActivated)
			return false;
		if (event.widget == list || (event.widget == open && open)) {
			slot = selectedSlot();
			result = true;
			return true;
		}
		// The second test matters if the window has no such button: an event without a widget
		// would otherwise equal the null pointer and close the dialog.
		return event.widget == cancel && cancel;
	});
	delete window;
	return result;
}

// Stores under the first free slot, whatever is selected in the list. Both outputs are meaningful
// when the result is true; after a cancel slot is -1 and name is unchanged.
bool MacV6Gui::runSaveDialog(int &slot, Common::String &name) {
	slot = -1;
	MacDialogWindow *window = createDialog(_vm->_game.id == GID_MANIAC ? 386 : 258);
	if (!window)
		return false;
	MacWidget *save, *cancel;
	Common::Array<Common::String> names;
	Common::Array<int> slots;
	standardFileParts(window, save, cancel, names, slots);
	MacWidget *field = window->getWidget(kWidgetEditText, 0);
	drawFolderPopUp(window, Common::Rect(14, 8, 232, 27), _gameName);
	drawVolumeLabel(window, Common::Rect(242, 10, 339, 26), "Vantrel");

	int target = firstFreeSlot(slots, 0, kSaveCount);
	window->addListBox(Common::Rect(14, 31, 232, 129), names, true, true);
	// With every slot used there is nowhere to save; Save follows the typed name otherwise.
	auto updateSave = [&]() {
		if (save)
			save->setEnabled(target >= 0 && field && !field->getText().empty());
	};
	// Save keeps the resource's state until a key reaches the field, unless nowhere is free.
	if (save && target < 0)
		save->setEnabled(false);

	bool result = false;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.widget == field && field && (event.type == kDialogKeyHandled || event.type == kDialogValueChanged)) {
			updateSave();
			return false;
		}
		if (event.type != kDialogActivated)
			return false;
		// The enabled state is checked again here, so an activation cannot get past a Save button
		// that is greyed out.
		if (event.widget == save && save && save->isEnabled()) {
			name = field->textAsUtf8();
			slot = target;
			result = true;
			return true;
		}
		return event.widget == cancel && cancel;
	});
	delete window;
	return result;
}

// Questions.

// The dialogs' texts show the game's name for "^3".
void MacV6Gui::substituteGameName(MacDialogWindow *window) const {
	// Substitutions are numbered from 0 in the order they are added, so three fillers put the name
	// at number 3.
	for (int i = 0; i < 3; i++)
		window->addSubstitution("");
	window->addSubstitution(_gameName);
}

// Asks a yes or no question. withoutWindow is the answer if the dialog cannot be created, and
// onQuit the answer if the loop ends with neither button pressed.
bool MacV6Gui::ask(int resourceId, bool substituteName, bool withoutWindow, bool onQuit) {
	MacDialogWindow *window = createDialog(resourceId);
	if (!window)
		return withoutWindow;
	if (substituteName)
		substituteGameName(window);
	MacWidget *yes = window->getWidget(kWidgetButton, 0);
	MacWidget *no = window->getWidget(kWidgetButton, 1);
	window->setDefaultWidget(yes);
	bool answer = onQuit;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type != kDialogActivated || !event.widget || (event.widget != yes && event.widget != no))
			return false;
		answer = event.widget == yes;
		return true;
	});
	delete window;
	return answer;
}

bool MacV6Gui::runQuitDialog() {
	// Without the dialog the quit goes ahead, as a quit request would.
	return ask(_vm->_game.id == GID_MANIAC ? 192 : 128, false, true, true);
}

bool MacV6Gui::runRestartDialog() {
	// Without the dialog the restart goes ahead, but a loop that ends unanswered counts as no, so
	// that leaving the program does not start a restart.
	return ask(_vm->_game.id == GID_MANIAC ? 193 : 137, true, true, false);
}

// The About screen.

int MacV6Gui::readAboutScreen(Common::SeekableReadStream &file, Graphics::Surface &screen, byte *palette,
                              const byte *gamma) {
	memset(palette, 0, 3 * 256);
	const uint32 got = file.read(palette, 3 * 256);
	if (gamma)
		for (uint32 i = 0; i < got; i++)
			palette[i] = gamma[palette[i]];
	// The last black entry wins, with 0 if there is none. A palette that breaks off after 300
	// bytes covers entries 0 to 99, the rest stay black, and the border index is 255.
	int fill = 0;
	for (int i = 0; i < 256; i++)
		if (!palette[3 * i] && !palette[3 * i + 1] && !palette[3 * i + 2])
			fill = i;
	if (!screen.getPixels() || screen.format.bytesPerPixel != 1)
		return fill;
	screen.fillRect(Common::Rect(screen.w, screen.h), fill);
	if (got < 3 * 256)
		return fill;
	const int left = (screen.w - kAboutWidth) / 2, top = (screen.h - kAboutHeight) / 2;
	byte row[kAboutWidth];
	for (int y = 0; y < kAboutHeight; y++) {
		// Rows that fall outside the screen are read as well, because the file position has to
		// move on for the next one. A short row is drawn as far as it goes and ends the picture.
		const uint32 n = file.read(row, kAboutWidth);
		const int sy = top + y;
		// Only what lies on the screen is drawn.
		for (int x = 0; x < (int)n && sy >= 0 && sy < screen.h; x++)
			if (left + x >= 0 && left + x < screen.w)
				*(byte *)screen.getBasePtr(left + x, sy) = row[x];
		if (n < (uint32)kAboutWidth)
			break;
	}
	return fill;
}

// The demo shows dialog 136 instead of a picture. In the other case the picture overwrites
// _surface and is not removed here; the copy made by saveScreen() is what restoreScreen() puts
// back.
void MacV6Gui::runAboutDialog() {
	if (_vm->_game.id == GID_MANIAC)
		return;
	if (_vm->_game.features & GF_DEMO) {
		MacDialogWindow *window = createDialog(136, Common::Rect(117, 5, 523, 384));
		if (!window)
			return;
		MacWidget *ok = window->getWidget(kWidgetButton, 0);
		window->setDefaultWidget(ok);
		runUntil(window, [&](const MacDialogEvent &event) {
			return event.type == kDialogActivated && event.widget == ok && ok;
		});
		delete window;
		return;
	}

	std::unique_ptr<BaseQuarnFile> file(_vm->instantiateFile());
	if (!_vm->openFile(*file, Common::Path("ABOUT")))
		return;
	if (!_surface || !_surface->getPixels())
		return;
	PauseToken pause = _vm->pauseEngine();
	byte palette[3 * 256];
	readAboutScreen(*file, *_surface, palette, _vm->_enableGammaCorrection ? macGammaTable() : nullptr);
	file->close();
	copyScreen(_surface);
	setSystemPalette(palette);

	Common::EventManager *events = g_system ? g_system->getEventManager() : nullptr;
	bool done = false;
	// Waits for Escape or the left mouse button, and also ends on a quit request. Without an event
	// manager the loop is not entered. The short delay keeps the wait from using the processor
	// fully.
	while (!done && !Engine::shouldQuit() && events) {
		Common::Event event;
		while (!done && events->pollEvent(event))
			done = (event.type == Common::EVENT_KEYDOWN && event.kbd.keycode == Common::KEYCODE_ESCAPE) ||
			       event.type == Common::EVENT_LBUTTONDOWN;
		if (done)
			break;
		g_system->delayMillis(10);
		g_system->updateScreen();
	}
	pause.clear();
}

// The cursors.

void MacV6Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (!_windowManager)
		return;
	if (_vm->_game.id == GID_ATLANTIS) {
		// A white cross with a hole in its middle.
		byte data[15 * 15];
		// The value 3 is passed as the transparent colour below, so the array starts out fully
		// see-through.
		memset(data, 3, sizeof(data));
		// Draws both arms in one pass, six pixels on each side of the centre. Skipping 6 to 8
		// leaves the hotspot at 7, 7 uncovered, so the pixel being pointed at stays visible.
		for (int i = 0; i < 15; i++) {
			if (i >= 6 && i <= 8)
				continue;
			data[7 * 15 + i] = 1;
			data[i * 15 + 7] = 1;
		}
		_windowManager->replaceCustomCursor(data, 15, 15, 7, 7, 3);
		width = height = 15;
		hotspotX = hotspotY = 7;
		animate = 0;
	} else if (_vm->_game.id == GID_MANIAC) {
		static const char *const kArrow[] = {"BB---------", "BWB--------", "BWWB-------", "BWWWB------",
		                                     "BWWWWB-----", "BWWWWWB----", "BWWWWWWB---", "BWWWWWWWB--",
		                                     "BWWWWWWWWB-", "BWWWWWBBBBB", "BWWBWWB----", "BWB-BWWB---",
		                                     "BB--BWWB---", "B----BWWB--", "-----BWWB--", "------BBB--"};
		byte data[11 * 16];
		for (int y = 0; y < 16; y++)
			for (int x = 0; x < 11; x++)
				data[y * 11 + x] = kArrow[y][x] == 'B' ? 0 : kArrow[y][x] == 'W' ? 1 : 3;
		_windowManager->replaceCustomCursor(data, 11, 16, 1, 1, 3);
		width = 11;
		height = 16;
		hotspotX = hotspotY = 1;
		animate = 0;
	}
}

} // namespace Quarn
