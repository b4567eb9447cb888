// Loom's drafts screen: two columns of eight drafts over the paused game, each with its name
// and, once learned, its four notes; a click takes it away.

#include "common/system.h"
#include "engines/engine.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"
#include "graphics/cursorman.h"

namespace Quarn {

namespace {

// The title, the sixteen drafts and the name of a draft not yet learned.
const char *const kDraftNames[18] = {
    "Drafts",   "Opening:",  "Straw Into Gold:", "Dyeing:",   "Night Vision:",  "Twisting:",
    "Sleep:",   "Emptying:", "Invisibility:",    "Terror:",   "Sharpening:",    "Reflection:",
    "Healing:", "Silence:",  "Shaping:",         "Unmaking:", "Transcendence:", "Unknown:"};

// Three bits of a draft's value index this table, so a masked 0 to 7 lands on a letter and not on
// the terminator.
const char kNotes[] = "cdefgabC";

// On the FM-Towns the text lies on a layer of its own: its rows over the room's screen, and
// the room's visible picture, go aside while the drafts are up (back: they return).
void copyTownsScreensAside(bool back, VirtScreen &main, Graphics::Surface &text, int m, int screenWidth,
                           Common::Array<byte> &textCopy, Common::Array<byte> &mainCopy) {
	// Room rows are scaled by m to find the matching text rows, and both sizes are cut to what the
	// surfaces hold. A surface without pixels gets size 0, which skips its loop below.
	const int width = MIN<int>(screenWidth, main.pitch), textWidth = MIN<int>(screenWidth * m, text.w);
	const int textTop = MAX<int>(0, main.top * m), textRows = MIN<int>(main.h * m, text.h - textTop);
	const uint32 textSize = textWidth > 0 && textRows > 0 && text.getPixels() ? (uint32)(textWidth * textRows) : 0;
	const uint32 mainSize = width > 0 && main.getPixels() ? (uint32)(width * main.h) : 0;
	// The copies are sized on the way out only. On the way back the sizes are worked out again and
	// compared with the copies, so a copy that no longer matches is not written over the screen.
	if (!back) {
		textCopy.resize(textSize);
		mainCopy.resize(mainSize);
	}
	for (int y = 0; textSize && textCopy.size() == textSize && y < textRows; ++y) {
		byte *screen = (byte *)text.getBasePtr(0, textTop + y), *kept = &textCopy[(uint32)(y * textWidth)];
		memcpy(back ? screen : kept, back ? kept : screen, (size_t)textWidth);
	}
	for (int y = 0; mainSize && mainCopy.size() == mainSize && y < main.h; ++y) {
		byte *screen = main.getPixels(0, y), *kept = &mainCopy[(uint32)(y * width)];
		memcpy(back ? screen : kept, back ? kept : screen, (size_t)width);
	}
	// Emptying both copies makes a second call with back set a no-op.
	if (back) {
		textCopy.clear();
		mainCopy.clear();
	}
}

// In these languages the screen is laid out ten pixels wider on each side, and the text columns
// shift with it.
bool isWideLanguage(Common::Language language) {
	return language == Common::kLangFrench || language == Common::kLangHebrew || language == Common::kLangRussian;
}

} // namespace

// True means the colours are direct numbers; otherwise they are slots looked up through
// getBannerColor. setUpDraftsControls and drawDraftsScreen must agree on this, so both ask here.
bool QuarnEngine::draftsUseFixedColors() const {
	return _game.version == 4 || _game.platform == Common::kPlatformFMTowns;
}

// The variable of the first draft. Each draft takes two variables, so with base 50 draft 3 is read
// from variable 56.
int QuarnEngine::draftsBaseVariable() const {
	if (_game.version == 4 || _game.platform == Common::kPlatformPCEngine)
		return 100;
	return _game.platform == Common::kPlatformMacintosh ? 55 : 50;
}

int QuarnEngine::draftValue(int draft) const {
	// A game whose variables end before its drafts shows them unknown.
	const int var = draftsBaseVariable() + 2 * draft;
	return _quarnVars && var >= 0 && var < _numVariables ? _quarnVars[var] : 0;
}

void QuarnEngine::setUpDraftsControls() {
	// A left edge of -1 marks a control as absent for both drawing and hit test, so nothing of
	// another menu stays active here.
	for (GuiControl &c : _guiControls)
		c.left = -1;
	const int n = menuCentre();
	if (draftsUseFixedColors()) {
		// Control 26 is the outer panel and 27 the inner one, both placed around the menu's centre
		// row. Their edge colours are swapped, which sets the inner frame off from the outer.
		setUpGuiControl(26, 7, 0, 15, 8, 15, 8, 14, 1, 20, n - 60, 300, n + 60, "", true, true);
		setUpGuiControl(27, 7, 0, 8, 15, 8, 15, 14, 1, 26, n - 47, 294, n + 55, "", true, true);
		return;
	}
	const int w = isWideLanguage(_language) ? 10 : 0;
	// The same two panels with colours from the banner slots, a single frame and the extra width w
	// on both sides.
	auto slot = [this](int s) { return getBannerColor(s); };
	setUpGuiControl(26, slot(4), slot(2), slot(14), slot(14), slot(14), slot(14), slot(6), slot(4), 20 - w, n - 60,
	                300 + w, n + 60, "", true, false);
	setUpGuiControl(27, slot(4), slot(5), slot(13), slot(13), slot(13), slot(13), slot(6), slot(7), 26 - w, n - 47,
	                294 + w, n + 55, "", true, false);
}

void QuarnEngine::drawDraftsScreen() {
	const bool fixed = draftsUseFixedColors();
	const bool towns = _game.platform == Common::kPlatformFMTowns;
	const bool hebrew = _language == Common::kLangHebrew;
	const int w = isWideLanguage(_language) ? 10 : 0;
	const int n = menuCentre();
	auto color = [&](int fixedColor, int slot) { return fixed ? fixedColor : getBannerColor(slot); };

	// The outer panel goes first, since its fill would cover the inner one.
	drawGuiControl(26, false);
	drawGuiControl(27, false);
	static const int kDividerFixed[4] = {15, 7, 7, 8};
	static const int kDividerSlots[4] = {13, 4, 4, 13};
	// The divider between the columns is four lines wide, from x 160 to 163.
	for (int i = 0; i < 4; ++i)
		drawLine(160 + i, n - 47, 160 + i, n + 55, color(kDividerFixed[i], kDividerSlots[i]));
	drawMainMenuTitle(kDraftNames[0]);

	// The font height depends on the current charset, so the one for the list is selected for the
	// measurement and the former one put back. Without a charset the height stays 0.
	int fh = 0;
	if (_charset) {
		const int32 saved = _charset->_curId;
		_charset->setCurID(_game.version == 4 ? 1 : 0);
		fh = getGuiFontHeight("A");
		if (saved >= 0)
			_charset->setCurID(saved);
	}
	_lastDraftTexts.clear();
	for (int j = 0; j < 16; ++j) {
		const int value = draftValue(j);
		// Bit 0x2000 means learned, and 0x4000 gives the notes the same colour as the name. The
		// low twelve bits are the four notes, lowest bits first: 0x2053 is learned and reads
		// "fedc" (3, 2, 1, 0).
		const bool learned = (value & 0x2000) != 0;
		const int nameColor = learned ? color(1, 18) : 8;
		const int notesColor = !learned ? 8 : (value & 0x4000) ? color(1, 18) : color(14, 21);
		Common::String notes = "????";
		if (learned)
			notes = Common::String::format("%c%c%c%c", kNotes[value & 7], kNotes[(value >> 3) & 7],
			                               kNotes[(value >> 6) & 7], kNotes[(value >> 9) & 7]);
		const char *name = learned ? kDraftNames[j + 1] : kDraftNames[17];
		const bool second = j >= 8;
		// Eight rows a column, three pixels apart: with a font height of 8, j = 9 is the second
		// row of the second column, at n - 29.
		const int y = n - 40 + (j % 8) * (fh + 3);

		int nameX, notesX;
		// Hebrew mirrors each column: names are right-aligned to x 302 or 158, and the notes stand
		// to their left.
		if (hebrew) {
			notesX = second ? 20 : 167;
			nameX = (second ? 158 : 302) - getGuiStringWidth(name);
		} else {
			int notesEnd;
			if (second) {
				nameX = 167;
				notesEnd = fixed && towns ? 164 : (!fixed && w) ? 175 : 165;
			} else if (fixed) {
				nameX = 31 - w;
				notesEnd = (towns ? 31 : 32) + w;
			} else {
				nameX = w ? 20 : 30;
				notesEnd = 31;
			}
			// The notes are right-aligned. An end of 32 puts their right side at 159, just before
			// the divider.
			notesX = notesEnd + 127 - getGuiStringWidth(notes.c_str());
		}
		drawGuiText(name, nullptr, nameX, y, nameColor, false);
		drawGuiText(notes.c_str(), nullptr, notesX, y, notesColor, false);
		_lastDraftTexts.push_back({name, nameX, y, nameColor});
		_lastDraftTexts.push_back({notes, notesX, y, notesColor});
	}
	drawDirtyScreenParts();
	_system->updateScreen();
}

void QuarnEngine::showDraftsScreen() {
	const bool towns = _game.platform == Common::kPlatformFMTowns;
	// The game stays paused until the token is cleared at the end.
	PauseToken pause = pauseEngine();
	// The shake is switched off while the screen is up, and its former state is put back before
	// the game resumes.
	_savedShakeState = _shakeEnabled;
	setShake(false);
	if (towns)
		copyTownsScreensAside(false, _virtscr[kRoomScreen], _textSurface, _textSurfaceMultiplier, _screenWidth,
		                      _guiTextCopy, _guiMainCopy);
	else
		saveScreensBeforeGui();
	saveCursorBeforeMenu();
	// The controls must be set up before drawing, as drawGuiControl skips those whose left edge is
	// -1.
	setUpDraftsControls();
	drawDraftsScreen();
	_inGuiMenu = true;
	clearInputState();

	// A click of either button or a request to quit ends the loop. Keys are read and dropped.
	while (!shouldQuit()) {
		waitForTimer(4, true);
		Common::KeyState key;
		bool leftClick = false, rightClick = false;
		waitForMenuInput(key, leftClick, rightClick, false);
		const bool clicked = leftClick || rightClick;
		clearInputState();
		if (clicked)
			break;
	}

	_inGuiMenu = false;
	restoreCursorAfterMenu();
	if (towns) {
		copyTownsScreensAside(true, _virtscr[kRoomScreen], _textSurface, _textSurfaceMultiplier, _screenWidth,
		                      _guiTextCopy, _guiMainCopy);
		// The copy writes straight to the pixels, so the whole room screen is marked for redrawing
		// by hand.
		markRectAsDirty(kRoomScreen, 0, _virtscr[kRoomScreen].w, 0, _virtscr[kRoomScreen].h);
	} else
		restoreScreensAfterGui();
	drawDirtyScreenParts();
	_system->updateScreen();
	setShake(_savedShakeState);
	for (GuiControl &c : _guiControls)
		c.left = -1;
	pause.clear();
	// Input gathered while the screen was up is dropped so that the closing click does not reach
	// the game.
	clearInputState();
}

void QuarnEngine::showDraftsInventory() {
	showDraftsScreen();
}

} // namespace Quarn
