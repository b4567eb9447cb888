// The Last Crusade's text area, fonts, cursor, menus and dialogs.

#include "common/config-manager.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/macgui/macgui_indy3.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v3.h"
#include "engines/quarn/sound/sound.h"
#include "graphics/font.h"
#include "graphics/macgui/menu.h"
#include "graphics/macgui/window_manager.h"

namespace Quarn {

namespace {

const int32 kUIEnhancements = 0x100;
const int kSaveCount = 100;
enum { kBlack = 0, kWhite = 15 };

// Gives 0 for a number out of range or while there are no variables, so the menu and dialog code
// needs no checks of its own.
int gameVar(QuarnEngine *vm, int n) {
	return n >= 0 && n < vm->_numVariables && vm->_quarnVars ? vm->_quarnVars[n] : 0;
}

Common::String decimal(int n) {
	return Common::String::format("%d", n);
}

} // namespace

// The base class is asked first, then the table below. An unknown number ends in error(), which
// does not return.
bool MacIndy3Gui::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	if (MacGuiImpl::getFontParams(fontNumber, fontId, size, slant))
		return true;
	// 10 the actor's name and 11 the text in the text area; 12 to 14 the verbs and inventory.
	static const FontRow kFonts[] = {
	    {10, 9, 0, true}, {11, 12, 0, true}, {12, 9, 0, false}, {13, 9, 1, false}, {14, 9, 41, false},
	};
	if (findFontParams(kFonts, ARRAYSIZE(kFonts), fontNumber, fontId, size, slant))
		return true;
	error("MacIndy3Gui: getFontParams: Unknown font id %d", fontNumber);
}

const Graphics::Font *MacIndy3Gui::getFontByQuarnId(int id) {
	if (id != 0 && id != 1)
		error("MacIndy3Gui::getFontByQuarnId: Invalid font id %d", id);
	return getFont(11);
}

// The text area.

void MacIndy3Gui::clearTextArea() {
	_textArea.fillRect(Common::Rect(_textArea.w, _textArea.h), kBlack);
}

// Clears the area, writes the speaker's name and a colon into the top edge, then draws a white
// frame with a gap in that edge for the name. With no actor the area is left black, without a
// frame.
void MacIndy3Gui::initTextAreaForActor(int actor, byte color) {
	clearTextArea();
	// Nobody talks (the engine passes 0 or 255): the area stays empty.
	Actor *a = actor > 0 && actor < 255 ? _vm->derefActorSafe(actor, "initTextAreaForActor") : nullptr;
	if (!a)
		return;
	const int w = _textArea.w, h = _textArea.h;
	if (_vm->_renderMode == Common::kRenderMacintoshBW)
		color = kWhite;
	const Graphics::Font *font = getFont(10);
	const byte *name = a->getActorName(); // no name text counts as an empty name
	int nameWidth = 0;
	// The name starts 25 pixels in and the loop stops once it is w - 50 wide, so an area of 50
	// pixels or less gets the colon alone. The test follows the drawing, so the last character may
	// pass that limit by part of its width.
	if (font && name && name[0] && w > 50) {
		int x = 25;
		for (const byte *c = name; *c; c++) {
			font->drawChar(&_textArea, *c, x, 0, color);
			const int cw = font->getCharWidth(*c);
			x += cw;
			nameWidth += cw;
			if (nameWidth >= w - 50)
				break;
		}
		font->drawChar(&_textArea, ':', x, 0, color);
	} else if (font) {
		font->drawChar(&_textArea, ':', 25, 0, color);
	}
	// The top line breaks around the name. A name 40 wide covers 25 to 64, its colon starts at 65
	// and the line goes on at 72. Without a name the line runs unbroken.
	if (nameWidth > 0) {
		_textArea.hLine(2, 3, 20, kWhite);
		_textArea.hLine(32 + nameWidth, 3, w - 3, kWhite);
	} else {
		_textArea.hLine(2, 3, w - 3, kWhite);
	}
	_textArea.vLine(1, 4, h - 3, kWhite);
	_textArea.vLine(w - 2, 4, h - 3, kWhite);
	_textArea.hLine(2, h - 2, w - 3, kWhite);
}

// Maps the engine's position to the area: x moves 5 right, y = 0 gives row 11, and a positive y
// gives row 28 whatever its value, so y = 8 and y = 16 share a line.
void MacIndy3Gui::printCharToTextArea(int chr, int x, int y, int color) {
	if (_vm->_renderMode == Common::kRenderMacintoshBW)
		color = kWhite;
	// The area holds two lines: everything below the first lands on the second.
	drawTextAreaChar(getFont(11), chr, x + 5, y <= 0 ? y + 11 : 28, color);
}

void MacIndy3Gui::drawTextAreaChar(const Graphics::Font *font, int chr, int x, int y, int color) {
	if (font)
		font->drawChar(&_textArea, (uint32)chr, x, y, (uint32)color);
}

// The crosshair: 0 black, 1 white, 3 transparent.
void MacIndy3Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	static byte pixels[15 * 15];
	for (int y = 0; y < 15; y++) {
		for (int x = 0; x < 15; x++) {
			byte p = 3;
			// Columns outside 6 to 8 form the horizontal arms, white in row 7 with black above and
			// below; the vertical arms mirror this. The centre pixel is transparent with four
			// black neighbours, so what lies under the hotspot stays visible.
			const bool side = x < 6 || x > 8;
			if (y == 7)
				p = side ? 1 : (x == 7 ? 3 : 0);
			else if (y == 6 || y == 8)
				p = side ? 0 : (x == 7 ? 0 : 3);
			else if (x == 6 || x == 8)
				p = 0;
			else if (x == 7)
				p = 1;
			pixels[y * 15 + x] = p;
		}
	}
	width = height = 15;
	hotspotX = hotspotY = 7;
	animate = 0;
	if (_windowManager)
		_windowManager->replaceCustomCursor(pixels, 15, 15, 7, 7, 3);
}

// Menus.

bool MacIndy3Gui::handleMenu(int id, const Common::String &name) {
	if (MacGuiImpl::handleMenu(id, name))
		return true;
	switch (id) {
		case 204:
			runIqPointsDialog();
			return true;
		case 205:
			runOptionsDialog();
			return true;
		case 206:
			if (runQuitDialog())
				_vm->quitGame();
			return true;
		default:
			debug("MacIndy3Gui::handleMenu: Unknown menu command: %d", id);
			return false;
	}
}

void MacIndy3Gui::updateMenus() {
	if (!_windowManager || !_windowManager->getMenu())
		return;
	const int states = gameVar(_vm, 58), locks = gameVar(_vm, 94);
	// In variable 58 bit 1 permits saving and bit 2 loading; bit 16 of variable 94 blocks both.
	// With 58 at 3 and 94 at 0 both are permitted, with 94 at 16 neither is.
	const bool saveAllowed = (states & 1) && !(locks & 16);
	const bool loadAllowed = (states & 2) && !(locks & 16);
	Graphics::MacMenuItem *file = _windowManager->getMenu()->getMenuItem(1);
	if (!file || !file->submenu)
		return;
	Common::Array<Graphics::MacMenuItem *> &items = file->submenu->items;
	if (items.size() > 0)
		items[0]->enabled = _vm->canLoadGameStateCurrently() && loadAllowed;
	if (items.size() > 1)
		items[1]->enabled = _vm->canSaveGameStateCurrently() && saveAllowed;
}

// Dialogs.

bool MacIndy3Gui::runOptionsDialog() {
	// The settings store the muted state and the engine a snap flag, while the checkboxes show the
	// opposite, so these values are inverted here and again when they are written back.
	const bool soundOn = !boolSetting(Settings::kMute, false);
	const bool musicOn = !boolSetting(Settings::kMusicMute, false);
	const bool scrolling = !_vm->_snapScroll;
	MacDialogWindow *window = createDialog(1000);
	if (!window)
		return false;
	MacWidget *ok = window->getWidget(kWidgetButton, 0);
	MacWidget *cancel = window->getWidget(kWidgetButton, 1);
	MacWidget *sound = window->getWidget(kWidgetCheckbox, 0);
	MacWidget *music = window->getWidget(kWidgetCheckbox, 1);
	MacWidget *scroll = window->getWidget(kWidgetCheckbox, 2);
	// The code below uses these five without further checks, so the dialog is given up, and its
	// window freed, if one is missing. The slider may be missing: the text speed then keeps its
	// current value, clipped to 0 to 9.
	if (!ok || !cancel || !sound || !music || !scroll) {
		warning("MacIndy3Gui: the Options dialog lacks its buttons or checkboxes");
		delete window;
		return false;
	}
	window->setDefaultWidget(ok);
	sound->setValue(soundOn);
	music->setValue(musicOn);
	scroll->setValue(scrolling);
	if (!soundOn)
		music->setEnabled(false);
	MacImageSlider *speed = window->addImageSlider(4, 5, true, 5, 105, 0, 9);
	if (speed)
		speed->setValue(_vm->_defaultTextSpeed);
	window->addSubstitution(decimal(*_vm->roleVar(_vm->VAR_MACHINE_SPEED, "VAR_MACHINE_SPEED", __FILE__, __LINE__)));

	bool applied = false;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type == kDialogValueChanged && event.widget == sound) {
			music->setEnabled(sound->getValue() != 0);
			return false;
		}
		if (event.type != kDialogActivated)
			return false;
		if (event.widget == ok) {
			applied = true;
			return true;
		}
		return event.widget == cancel;
	});
	if (applied) {
		const bool soundNow = sound->getValue() != 0, musicNow = music->getValue() != 0;
		const int textSpeed = CLIP(speed ? speed->getValue() : (int)_vm->_defaultTextSpeed, 0, 9);
		_vm->_defaultTextSpeed = (int16)textSpeed;
		ConfMan.setInt(Settings::kOriginalGuiTextSpeed, textSpeed);
		_vm->setTalkSpeed(textSpeed);
		if (_vm->_musicEngine) {
			_vm->_musicEngine->toggleMusic(musicNow);
			_vm->_musicEngine->toggleSoundEffects(soundNow);
		}
		ConfMan.setBool(Settings::kMusicMute, !musicNow);
		ConfMan.setBool(Settings::kMute, !soundNow);
		ConfMan.flushToDisk();
		_vm->syncSoundSettings();
		_vm->_snapScroll = scroll->getValue() == 0;
	}
	delete window;
	return applied;
}

bool MacIndy3Gui::runOpenDialog(int &slot) {
	slot = -1;
	MacDialogWindow *window = createDialog(_vm->_renderMode == Common::kRenderMacintoshBW ? 4000 : 4001);
	if (!window)
		return false;
	MacWidget *open = window->getWidget(kWidgetButton, 0);
	MacWidget *cancel = window->getWidget(kWidgetButton, 2);
	for (int n : {3, 4})
		if (MacWidget *b = window->getWidget(kWidgetButton, n))
			b->setEnabled(false);
	window->setDefaultWidget(open);
	window->addSubstitution(decimal(gameVar(_vm, 244)));
	window->addSubstitution(decimal(gameVar(_vm, 245)));
	Common::Array<Common::String> names;
	// Runs in parallel with names: a list row is an index into slots, not a slot number. With
	// saves in slots 0, 3 and 7, row 1 means slot 3.
	Common::Array<int> slots;
	listSaveGames(names, slots, kSaveCount);
	MacListBox *list = window->addListBox(Common::Rect(14, 41, 232, 187), names, true);
	drawFolderPopUp(window, Common::Rect(14, 18, 231, 37), "Indy Last Crusade");
	drawVolumeLabel(window, Common::Rect(239, 41, 349, 61), "Vantrel");

	bool result = false;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type != kDialogActivated)
			return false;
		if (event.widget == list || (open && event.widget == open)) {
			const int index = list->getValue();
			// With no valid row chosen, slot is -1 while the result is still true, so a caller has
			// to check the slot as well.
			slot = index >= 0 && index < kSaveCount && index < (int)slots.size() ? slots[index] : -1;
			result = true;
			return true;
		}
		return cancel && event.widget == cancel;
	});
	delete window;
	return result;
}

bool MacIndy3Gui::runSaveDialog(int &slot, Common::String &name) {
	slot = -1;
	MacDialogWindow *window = createDialog(_vm->_renderMode == Common::kRenderMacintoshBW ? 3998 : 3999);
	if (!window)
		return false;
	MacWidget *save = window->getWidget(kWidgetButton, 0);
	MacWidget *cancel = window->getWidget(kWidgetButton, 1);
	for (int n : {2, 3})
		if (MacWidget *b = window->getWidget(kWidgetButton, n))
			b->setEnabled(false);
	MacWidget *prompt = window->getWidget(kWidgetStaticText, 0);
	MacWidget *field = window->getWidget(kWidgetEditText, 0);
	if (prompt && _strsStrings.size() > 7 && prompt->getText() != _strsStrings[7]) {
		prompt->setText(_strsStrings[7]);
		prompt->markForRedraw(false);
	}
	window->setDefaultWidget(save);
	window->addSubstitution(decimal(gameVar(_vm, 244)));
	window->addSubstitution(decimal(gameVar(_vm, 245)));
	Common::Array<Common::String> names;
	Common::Array<int> slots;
	listSaveGames(names, slots, kSaveCount);
	drawFolderPopUp(window, Common::Rect(16, 8, 198, 27), "Indy Last Crusade");
	drawVolumeLabel(window, Common::Rect(205, 31, 304, 51), "Vantrel");
	// The slot is settled before the dialog opens. The save goes there whatever row is selected in
	// the list, whose events the callback ignores.
	int target = firstFreeSlot(slots, 0, kSaveCount);
	window->addListBox(Common::Rect(16, 31, 199, 129), names, true, true);

	bool result = false;
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type == kDialogKeyHandled && field && event.widget == field) {
			if (save)
				save->setEnabled(!field->getText().empty());
			return false;
		}
		if (event.type != kDialogActivated)
			return false;
		if (save && event.widget == save) {
			name = field ? field->textAsUtf8() : Common::String();
			slot = target;
			result = true;
			return true;
		}
		return cancel && event.widget == cancel;
	});
	delete window;
	return result;
}

// Shows the scores until OK. It returns true even if the window could not be made, so the result
// says nothing about that.
bool MacIndy3Gui::runIqPointsDialog() {
	MacDialogWindow *window = createDialog(_vm->_renderMode == Common::kRenderMacintoshBW ? 1001 : 1002);
	if (!window)
		return true;
	MacWidget *ok = window->getWidget(kWidgetButton, 0);
	MacWidget *resetButton = window->getWidget(kWidgetButton, 1);
	MacWidget *score = window->getWidget(kWidgetStaticText, 2);
	QuarnEngine_v4 *v4 = dynamic_cast<QuarnEngine_v4 *>(_vm);
	if (v4)
		v4->updateIQPoints();
	window->addSubstitution(decimal(gameVar(_vm, 244)));
	window->addSubstitution(decimal(gameVar(_vm, 245)));
	runUntil(window, [&](const MacDialogEvent &event) {
		if (event.type != kDialogActivated)
			return false;
		if (ok && event.widget == ok)
			return true;
		if (resetButton && event.widget == resetButton) {
			// A no returns false, which leaves the score alone and the dialog open. Without the
			// enhancement the reset happens at once.
			if (_vm->enhancementEnabled(kUIEnhancements) &&
			    !runQuestion("Are you sure you want to reset the series IQ score?"))
				return false;
			if (v4)
				v4->zeroSeriesIQPoints();
			// Index 1 is the second substitution added above, the series score. The variable is
			// read again after the reset, and the text that shows it is marked for redraw.
			window->replaceSubstitution(1, decimal(gameVar(_vm, 245)));
			if (score)
				score->markForRedraw(true);
		}
		return false;
	});
	delete window;
	return true;
}

Common::String MacIndy3Gui::aboutVersionLine() {
	const byte *version = _vm->getStringAddress(24);
	Common::Array<Common::String> args;
	args.push_back(version ? Common::String((const char *)version) : Common::String());
	args.push_back("5");
	args.push_back("1");
	args.push_back("6");
	return formatInterfaceString(_strsStrings.size() > 11 ? _strsStrings[11] : Common::String(), args);
}

namespace {

// One line of an About page: {x, y, style, centred, interface string}; string -1 is the version.
struct AboutRow {
	int page, x, y, style;
	bool centred;
	int string;
};

const AboutRow kAboutRows[] = {
    {1, 0, 4, 0, true, 9},      {1, 0, 22, 4, true, 10},    {1, 0, 49, 4, true, -1},    {1, 1, 82, 7, true, 12},
    {2, 1, 7, 4, true, 13},     {2, 70, 21, 0, false, 15},  {2, 194, 32, 4, false, 14}, {2, 216, 41, 0, false, 16},
    {3, 1, 7, 4, true, 17},     {3, 75, 21, 0, false, 19},  {3, 186, 32, 4, false, 18}, {3, 214, 41, 0, false, 20},
    {4, 1, 7, 4, true, 21},     {4, 77, 24, 0, false, 22},  {4, 134, 44, 0, false, 23}, {4, 167, 64, 0, false, 24},
    {5, 1, 7, 4, true, 25},     {5, 1, 17, 4, true, 26},    {5, 107, 36, 0, false, 28}, {5, 170, 52, 4, false, 27},
    {5, 132, 66, 0, false, 29}, {6, 1, 19, 4, true, 30},    {6, 86, 36, 7, false, 33},  {6, 160, 37, 4, false, 31},
    {6, 160, 46, 7, false, 35}, {6, 90, 66, 7, false, 34},  {6, 160, 67, 4, false, 32}, {7, 1, 17, 4, true, 36},
    {7, 53, 31, 7, false, 38},  {7, 215, 32, 4, false, 37}, {7, 1, 46, 7, true, 39},    {7, 1, 56, 7, true, 40},
    {7, 1, 66, 7, true, 41},    {8, 1, 1, 4, true, 42},
};

// How long pages 1 and 4 to 7 stay, in steps of 100 ms; the trolley's pages go by its walk.
int aboutPageCount(int page) {
	switch (page) {
		case 6:
			return 100;
		case 7:
			return 30;
		default:
			return 50;
	}
}

} // namespace

// Plays the opening slide, then runs pages 1 to 8 in one loop. A click moves on to the next page,
// a quit ends the loop, and _aboutStep holds the page last drawn.
void MacIndy3Gui::runAboutDialog() {
	_aboutStep = 0;
	MacDialogWindow *window = createWindow(Common::Rect(112, 117, 528, 283), 0, 2);
	if (!window)
		return;
	const Graphics::Surface *inner = window->innerSurface();
	const int w = inner->w, h = inner->h;
	const Common::Rect clip(2, 2, w - 4, h - 4);

	// The opening sprite and the trolley's three frames are views into PICT 2000; a picture that
	// is missing or too small to hold them leaves the pages without sprites.
	Graphics::Surface *pict = loadPict(2000);
	// The third trolley frame ends at 251 + 184 + 84 = 519 and the sprites reach down to row 93,
	// so a picture of at least 519 by 93 holds them all.
	const bool sprites = pict && pict->w >= 251 + 2 * 92 + 84 && pict->h >= 93;
	Graphics::Surface opening, trolley[3];
	if (sprites) {
		opening = pict->getSubArea(Common::Rect(0, 0, 249, 93));
		for (int i = 0; i < 3; i++)
			trolley[i] = pict->getSubArea(Common::Rect(251 + 92 * i, 38, 335 + 92 * i, 93));
	}
	const Common::String version = aboutVersionLine();
	const auto text = [&](int n) { return n < 0 ? version : n < (int)_strsStrings.size() ? _strsStrings[n] : ""; };

	const auto paintBackground = [&] {
		window->fillPattern(Common::Rect(2, 2, w - 2, 132), 0x8020);
		window->fillPattern(Common::Rect(2, 130, w - 2, 133), 0xA5A5);
		window->fillPattern(Common::Rect(2, 133, w - 2, 136), 0xFFFF);
		window->fillPattern(Common::Rect(2, 136, w - 2, h - 4), 0xA5A5);
	};
	const auto drawPage = [&](int page) {
		// The strings are gathered in a pass of their own because the lines below keep c_str()
		// pointers into them. Adding a string after the first pointer is taken could move the
		// array and leave that pointer dangling.
		Common::Array<Common::String> strings;
		for (const AboutRow &row : kAboutRows)
			if (row.page == page)
				strings.push_back(text(row.string));
		Common::Array<TextLine> lines;
		size_t next = 0;
		for (const AboutRow &row : kAboutRows)
			if (row.page == page)
				lines.push_back({row.x, row.y, row.style,
				                 row.centred ? Graphics::kTextAlignCenter : Graphics::kTextAlignLeft,
				                 strings[next++].c_str()});
		lines.push_back({0, 0, -1, Graphics::kTextAlignLeft, nullptr});
		// Page 8 is one small line near the bottom. Pages 2 and 3 use a box that ends at row 70,
		// clear of the trolley, which is drawn from row 78 down.
		if (page == 8)
			window->drawTextBox(Common::Rect(142, 106, 262, 119), lines.data(), false, 3);
		else if (page == 2 || page == 3)
			window->drawTextBox(Common::Rect(22, 6, 382, 70), lines.data(), false, 9);
		else
			window->drawTextBox(Common::Rect(22, 6, 382, 102), lines.data(), false, 9);
		_aboutStep = page;
	};

	paintBackground();
	window->show();
	// 0 on time, 1 on a click, 2 on a quit.
	int ended = 0;
	// Scene 0: the opening sprite slides out to the left.
	for (int x = -2; sprites; x -= 4) {
		// x runs from -2 in steps of 4 to -250, the first value beyond the sprite's width of 249,
		// which takes about two seconds. A click jumps to page 1; a quit skips the pages too.
		window->drawSurfaceClipped(&opening, x, 40, clip);
		window->update();
		if (x < -opening.w)
			break;
		ended = delay(33);
		if (ended != 0)
			break;
	}
	// From 417 the trolley moves 4 to the left per step, so it lands exactly on 161 after 64
	// steps. A new start or step size must keep that hit, or page 2 loses its stop.
	int page = 1, count = 0, trolleyX = 417, frame = 1, step = 1;
	bool newPage = true;
	while (ended != 2) {
		if (newPage) {
			newPage = false;
			// Page 3 is left out because the trolley is in the middle of its walk then; page 4
			// paints over what is left of it.
			if (page == 1 || page == 2 || page == 4)
				paintBackground();
			drawPage(page);
			count = aboutPageCount(page);
			if (page == 8) {
				window->update();
				delay();
				break;
			}
		}
		if (Engine::shouldQuit()) {
			// The box waits for a click (or the quit) before it closes.
			window->update();
			delay();
			break;
		}
		if (page != 2 && page != 3) {
			window->update();
			ended = delay(100);
			// A click ends the page at once; otherwise the count falls by one per 100 ms. A quit
			// does neither and is caught by the loop condition.
			if (ended == 1 || (ended == 0 && --count < 1)) {
				++page;
				newPage = true;
			}
			continue;
		}
		if (sprites)
			window->drawSurfaceClipped(&trolley[frame], trolleyX, 78, clip);
		window->update();
		// Testing the page as well keeps page 3 from stopping again, since after the stop its
		// first step draws the trolley at 161 too.
		if (page == 2 && trolleyX == 161) {
			// The trolley stops while the first of its pages is read, then the second shows.
			for (int i = 0; i < 20 && (ended = delay(100)) == 0; i++) {
			}
			page = 3;
			newPage = ended != 2;
			continue;
		}
		frame += step;
		// The frames swing back and forth: 1, 2, 1, 0, 1, 2. Past either end the direction turns
		// and the middle frame follows.
		if (frame > 2 || frame < 0) {
			step = -step;
			frame = 1;
		}
		trolleyX -= 4;
		ended = delay(100);
		// On page 2 only a click gets here, since the stop at 161 comes first; the trolley then
		// walks on from where it was. Left alone, page 3 ends at -87, when the 84 pixel frame is
		// out of sight.
		if (ended == 1 || (ended == 0 && trolleyX < -85)) {
			++page;
			newPage = true;
		}
	}
	// Only the window pushed a cursor (in show); it pops it and gives the screen back.
	if (pict) {
		// The sprites share this picture's pixels, so it must outlive the last
		// drawSurfaceClipped() call.
		pict->free();
		delete pict;
	}
	delete window;
}

} // namespace Quarn
