// Where the games' own main menu puts its controls on each page: the version-5 form (also the
// version-4 Loom's), the rounded form of the other version-4 games, the version-6 form with its
// sliders, and the forms of the Japanese Atlantis and of Marlock.

#include "engines/quarn/dialogs/gui_strings.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/quarn.h"

#include <cstring>

namespace Quarn {

namespace {

// Gives the controls of the main menu their boxes, colours and labels; nothing is drawn here.
// setUpMainMenuControls is the way in: it marks the whole control table absent and then runs one
// layout function, chosen by platform, version and game. The layout functions read _guiMenuState
// to know the page, so a change of page has to set that state first and then lay out again. Rows
// are counted from menuCentre, columns are fixed. The save rows take their text from
// _savegameLabels, which must be filled before the layout runs.
const char kUpArrow[] = "\x18";
const char kDownArrow[] = "\x19";

// A colour set: fill, top, bottom, left, right, text, highlighted text, highlighted fill.
struct Colors {
	// The sets below fill this by position, so the order of the fields must not change. The
	// numbers are colour slots or direct palette indices; the set does not say which, and the
	// slotColors argument of setUpMenuControl has to match it.
	int fill, top, bottom, left, right, text, hiText, hiFill;
};

const Colors kOuterPanel = {4, 13, 14, 15, 16, 2, 6, 4};
// The edge entries are those of kButton with top and bottom, left and right exchanged, which turns
// the bevel the other way.
const Colors kInnerPanel = {4, 18, 17, 20, 19, 5, 6, 7};
const Colors kButton = {4, 17, 18, 19, 20, 5, 6, 7};
const Colors kArrow = {9, 17, 18, 19, 20, 10, 11, 12};
// The edges use entry 4, the same as the fill of the inner panel behind the rows, so the row boxes
// show no outline there.
const Colors kSlotRow = {9, 4, 4, 4, 4, 10, 11, 12};
const Colors kMarlockSlotRow = {9, 13, 13, 13, 13, 10, 11, 12};
// Text and highlighted text are both 10: a highlighted slider changes its fill from 9 to 12 but
// not its text.
const Colors kSlider = {9, 18, 17, 20, 19, 10, 10, 12};
const Colors kCheckBox = {9, 18, 17, 20, 19, 10, 11, 12};

// The version-4 Loom's fixed palette indices.
const Colors kLoomRaised = {7, 15, 8, 15, 8, 0, 14, 1};
const Colors kLoomSunken = {7, 8, 15, 8, 15, 0, 14, 1};
const Colors kLoomRow = {7, 7, 7, 7, 7, 0, 14, 1};

} // namespace

// With the screen at top 16 and height 144 this gives 16 + 72 = 88; an odd height loses its half
// row.
int QuarnEngine::menuCentre() const {
	const VirtScreen &main = _virtscr[kRoomScreen];
	return main.top + main.h / 2;
}

// A Japanese Atlantis on any other platform is answered with false and gets the ordinary version-5
// form.
bool QuarnEngine::isJapaneseAtlantisMenu() const {
	return _game.id == GID_ATLANTIS && _language == Common::kLangJapanese &&
	       (_game.platform == Common::kPlatformDOS || _game.platform == Common::kPlatformMacintosh);
}

// Rows count from 0 while their controls count from 1, so control 1 shows row 0. A row beyond the
// list gives an empty text, which lets the layouts always place nine rows. The pointer belongs to
// the stored string and holds only until the list changes.
const char *QuarnEngine::savegameLabel(int row) const {
	return row >= 0 && row < (int)_savegameLabels.size() ? _savegameLabels[row].c_str() : "";
}

void QuarnEngine::setUpMainMenuControls() {
	// The layouts set just the controls their page uses. Without this pass the buttons of the
	// previous page would stay in place.
	for (GuiControl &c : _guiControls)
		c.left = -1;
	// The platform is tested before the version, so a Sega CD game gets the passcode menu whatever
	// its version number.
	if (_game.platform == Common::kPlatformSegaCD)
		setUpMainMenuControlsSegaCD();
	else if (_game.version >= 6)
		setUpMainMenuControlsV6();
	else if (_game.version == 4 && _game.id != GID_LOOM)
		setUpMainMenuControlsV4();
	else
		setUpMainMenuControlsV5();
}

// colorSet must point to a Colors. That type is local to this file, so the declaration in the
// class body cannot name it and the compiler cannot check the argument.
void QuarnEngine::setUpMenuControl(int id, bool slotColors, const void *colorSet, int left, int top, int right,
                                   int bottom, const char *label, bool centred, bool framed) {
	const Colors &c = *(const Colors *)colorSet;
	auto col = [&](int v) { return slotColors ? getBannerColor(v) : v; };
	// setUpGuiControl wants the text colour second, ahead of the edges, while Colors keeps it
	// after them; hence the entries are passed by name.
	setUpGuiControl(id, col(c.fill), col(c.text), col(c.top), col(c.bottom), col(c.left), col(c.right), col(c.hiText),
	                col(c.hiFill), left, top, right, bottom, label, centred, framed);
}

void QuarnEngine::setUpMainMenuControlsV5() {
	const int n = menuCentre();
	const bool loom4 = _game.id == GID_LOOM && _game.version == 4;
	// The Loom sets hold palette indices, so they must not go through getBannerColor.
	const bool slots = !loom4;
	const Colors &outer = loom4 ? kLoomRaised : kOuterPanel;
	const Colors &inner = loom4 ? kLoomSunken : kInnerPanel;
	const Colors &button = loom4 ? kLoomRaised : kButton;
	const Colors &arrow = loom4 ? kLoomRaised : kArrow;
	const Colors &row = loom4 ? kLoomRow : _game.id == GID_DEMAKE ? kMarlockSlotRow : kSlotRow;
	const bool main = _guiMenuState == 0;
	const bool save = _guiMenuState == 1, load = _guiMenuState == 2;

	// This form is complete in itself and returns before the common one, whose buttons are lower
	// and sit in other places.
	if (isJapaneseAtlantisMenu()) {
		setUpMenuControl(26, true, &kOuterPanel, 20, n - 64, 300, n + 64, "", true, true);
		setUpMenuControl(27, true, &kInnerPanel, 26, n - 43, 202, n + 59, "", true, true);
		if (main) {
			// Tops are 21 apart and boxes reach 18 further down: the first covers n - 39 to n -
			// 21, the next begins at n - 18.
			static const int kTops[4] = {-39, -18, 3, 24};
			static const int kIds[4] = {10, 11, 12, 13};
			// String 8 is passed over because it labels control 15 on the save and load pages.
			static const int kStrings[4] = {5, 6, 7, 9};
			for (int i = 0; i < 4; ++i)
				setUpMenuControl(kIds[i], true, &kButton, 232, n + kTops[i], 292, n + kTops[i] + 18,
				                 getGUIString(kStrings[i]).c_str(), true, true);
		}
		setUpMenuControl(16, true, &kArrow, 206, n - 39, 222, n + 8, kUpArrow, true, true);
		setUpMenuControl(17, true, &kArrow, 206, n + 11, 222, n + 56, kDownArrow, true, true);
		if (save || load) {
			setUpMenuControl(18, true, &kButton, 232, n - 39, 292, n - 21, "C:/FATE", true, true);
			if (save)
				setUpMenuControl(14, true, &kButton, 232, n - 18, 292, n, getGUIString(10).c_str(), true, true);
			// The save page has control 14 down to row n, so control 15 starts below it at n + 3.
			// The load page lacks control 14, and control 15 moves up to n - 8.
			const int top = save ? n + 3 : n - 8;
			setUpMenuControl(15, true, &kButton, 232, top, 292, top + 18, getGUIString(8).c_str(), true, true);
			for (int i = 0; i < 9; ++i)
				setUpMenuControl(i + 1, true, &kSlotRow, 28, n - 41 + 11 * i, 200, n - 32 + 11 * i, savegameLabel(i),
				                 false, false);
		}
		return;
	}

	// Loom's buttons start 10 columns further left, so its inner panel, arrows and rows end 10
	// columns earlier too: panel to 202, arrows 206 to 222, buttons from 232.
	const int bx = loom4 ? 232 : 242;
	setUpMenuControl(26, slots, &outer, 20, n - 60, 300, n + 60, "", true, true);
	setUpMenuControl(27, slots, &inner, 26, n - 47, loom4 ? 202 : 212, n + 55, "", true, true);
	if (main) {
		setUpMenuControl(10, slots, &button, bx, n - 23, 292, n - 11, getGUIString(5).c_str(), true, true);
		setUpMenuControl(11, slots, &button, bx, n - 8, 292, n + 4, getGUIString(6).c_str(), true, true);
		setUpMenuControl(12, slots, &button, bx, n + 7, 292, n + 19, getGUIString(7).c_str(), true, true);
		setUpMenuControl(13, slots, &button, bx, n + 22, 292, n + 34, getGUIString(9).c_str(), true, true);
	}
	// These three games leave the arrows off the main page; the later test still gives them arrows
	// on the other pages.
	const bool noMainArrows = _game.id == GID_MONKEY || _game.id == GID_MONKEY2 || _game.id == GID_DEMAKE;
	if (!main || !noMainArrows) {
		const int ax1 = loom4 ? 206 : 216, ax2 = loom4 ? 222 : 232;
		setUpMenuControl(16, slots, &arrow, ax1, n - 43, ax2, n + 4, kUpArrow, true, true);
		setUpMenuControl(17, slots, &arrow, ax1, n + 7, ax2, n + 52, kDownArrow, true, true);
	}
	if (save)
		setUpMenuControl(14, slots, &button, bx, n - 8, 292, n + 4, getGUIString(10).c_str(), true, true);
	if (save || load) {
		const int top = save ? n + 7 : n - 1;
		setUpMenuControl(15, slots, &button, bx, top, 292, top + 12, getGUIString(8).c_str(), true, true);
		// Control ids 1 to 9 are the rows, 11 lines apart. The last one, i = 8, covers n + 43 to n
		// + 52 and so ends above the panel's bottom at n + 55.
		for (int i = 0; i < 9; ++i)
			setUpMenuControl(i + 1, slots, &row, 28, n - 45 + 11 * i, loom4 ? 200 : 210, n - 36 + 11 * i,
			                 savegameLabel(i), false, false);
	}

	if (_game.id == GID_DEMAKE && (main || _guiMenuState == 3)) {
		// Takes back the buttons the common part has just placed. The branches below do not set
		// all of them again: with _mainMenuRequest at 2, for instance, control 10 has to stay
		// absent.
		for (int id : {10, 11, 12, 13, 25})
			_guiControls[id].left = -1;
		if (_guiMenuState == 3) {
			// The two buttons lie side by side, mirrored about column 160: 94 to 150 and 170 to
			// 226.
			setUpMenuControl(14, true, &kButton, 94, n + 4, 150, n + 16, getGUIString(10).c_str(), true, true);
			setUpMenuControl(15, true, &kButton, 170, n + 4, 226, n + 16, getGUIString(8).c_str(), true, true);
		} else if (_mainMenuRequest == 2) {
			setUpMenuControl(12, true, &kButton, 242, n - 22, 292, n - 10, getGUIString(7).c_str(), true, true);
			setUpMenuControl(11, true, &kButton, 242, n - 7, 292, n + 5, getGUIString(6).c_str(), true, true);
			setUpMenuControl(13, true, &kButton, 242, n + 8, 292, n + 20, getGUIString(9).c_str(), true, true);
		} else {
			const Common::String restart = gameStringOr(29, "Restart");
			const struct {
				int id;
				Common::String label;
			} buttons[5] = {{10, getGUIString(5)},
			                {11, getGUIString(6)},
			                {12, getGUIString(7)},
			                {25, restart},
			                {13, getGUIString(9)}};
			// Tops run from n - 37 in steps of 15 to n + 23. The middle three, n - 22, n - 7 and n
			// + 8, are the places the three-button form uses.
			for (int i = 0; i < 5; ++i)
				setUpMenuControl(buttons[i].id, true, &kButton, 242, n - 37 + 15 * i, 292, n - 25 + 15 * i,
				                 buttons[i].label.c_str(), true, true);
		}
	}
}

void QuarnEngine::setUpMainMenuControlsV4() {
	const int n = menuCentre();
	// One edge slot serves all four sides, so there is no bevel. The framed argument also decides
	// the centring: buttons are framed and centred, save rows are neither.
	auto control = [&](int id, int fill, int edges, int text, int hiText, int hiFill, int left, int top, int right,
	                   int bottom, const char *label, bool framed) {
		const int e = getBannerColor(edges);
		setUpGuiControl(id, getBannerColor(fill), getBannerColor(text), e, e, e, e, getBannerColor(hiText),
		                getBannerColor(hiFill), left, top, right, bottom, label, framed, framed);
	};
	control(26, 6, 7, 6, 7, 6, 20, n - 58, 300, n + 58, "", false);
	if (_guiMenuState == 0) {
		static const int kTops[4] = {-25, -11, 3, 17};
		static const int kIds[4] = {10, 11, 12, 13};
		static const int kStrings[4] = {5, 6, 7, 9};
		for (int i = 0; i < 4; ++i)
			control(kIds[i], 10, 9, 11, 12, 13, 242, n + kTops[i], 292, n + kTops[i] + 12,
			        getGUIString(kStrings[i]).c_str(), true);
		return;
	}
	// Every page but the main one comes here, so save and load share both buttons.
	control(14, 10, 9, 11, 12, 13, 242, n - 11, 292, n + 1, getGUIString(10).c_str(), true);
	control(15, 10, 9, 11, 12, 13, 242, n + 3, 292, n + 15, getGUIString(8).c_str(), true);
	// This form has no arrow controls, which lets the rows run on to column 234, just short of the
	// buttons at 242.
	for (int i = 0; i < 9; ++i)
		control(i + 1, 15, 14, 16, 17, 18, 28, n - 45 + 11 * i, 234, n - 36 + 11 * i, savegameLabel(i), false);
}

void QuarnEngine::setUpMainMenuControlsV6() {
	const int n = menuCentre();
	int fh = 0;
	// Button heights follow the font of charset 1, so it is selected for the measurement and the
	// former one put back. A negative former id is not selected again. Without a charset fh stays
	// 0 and the buttons are 4 rows high.
	if (_charset) {
		const int32 saved = _charset->_curId;
		_charset->setCurID(1);
		fh = _charset->getFontHeight();
		if (saved >= 0)
			_charset->setCurID(saved);
	}
	const bool main = _guiMenuState == 0;
	const bool save = _guiMenuState == 1, load = _guiMenuState == 2;
	setUpMenuControl(26, true, &kOuterPanel, 20, n - 60, 300, n + 60, "", true, true);
	setUpMenuControl(27, true, &kInnerPanel, 26, n - 47, 202, n + 55, "", true, true);
	if (main) {
		// The null test must come before strcmp. A game without a variant name, like the floppy
		// one, gets no sliders and no check box.
		if (_game.variant && strcmp(_game.variant, "Floppy") != 0) {
			setUpMenuControl(19, true, &kSlider, 102, n - 39, 192, n - 27, " ", true, true);
			setUpMenuControl(20, true, &kSlider, 102, n - 25, 192, n - 13, " ", true, true);
			setUpMenuControl(21, true, &kSlider, 102, n - 11, 192, n + 1, " ", true, true);
			setUpMenuControl(23, true, &kCheckBox, 102, n + 17, 114, n + 29, " ", true, true);
			setUpMenuControl(22, true, &kSlider, 102, n + 31, 192, n + 35 + fh, " ", true, true);
		}
		static const int kTops[4] = {-23, -8, 7, 22};
		static const int kIds[4] = {10, 11, 12, 13};
		static const int kStrings[4] = {5, 6, 7, 9};
		// With a font height of 8 the first button covers n - 23 to n - 11, the same rows as in
		// the version-5 form.
		for (int i = 0; i < 4; ++i)
			setUpMenuControl(kIds[i], true, &kButton, 232, n + kTops[i], 292, n + kTops[i] + fh + 4,
			                 getGUIString(kStrings[i]).c_str(), true, true);
	}
	setUpMenuControl(16, true, &kArrow, 206, n - 43, 222, n + 4, kUpArrow, true, true);
	setUpMenuControl(17, true, &kArrow, 206, n + 7, 222, n + 52, kDownArrow, true, true);
	if (save)
		setUpMenuControl(14, true, &kButton, 232, n - 8, 292, n - 8 + fh + 4, getGUIString(10).c_str(), true, true);
	if (save || load) {
		const int top = save ? n + 7 : n - 1;
		setUpMenuControl(15, true, &kButton, 232, top, 292, top + fh + 4, getGUIString(8).c_str(), true, true);
		for (int i = 0; i < 9; ++i)
			setUpMenuControl(i + 1, true, &kSlotRow, 28, n - 45 + 11 * i, 200, n - 36 + 11 * i, savegameLabel(i), false,
			                 false);
	}
}

Common::String QuarnEngine::gameStringOr(int number, const char *fallback) {
	// The number is checked against the string table before an address is asked for, so an unknown
	// number leads to the fallback.
	if (_res && number >= 0 && number < (int)_res->_types[rtString].size()) {
		const byte *p = getStringAddress(number);
		const int size = p ? getResourceSize(rtString, (ResId)number) : 0;
		// An empty string counts as missing and gives the fallback too.
		if (p && size > 0 && p[0]) {
			// The length is limited by the resource size, so a text without an end mark is not
			// read past its resource.
			const int n = (int)strnlen((const char *)p, (size_t)size);
			return Common::String((const char *)p, (uint32)n);
		}
	}
	return fallback;
}

// The Sega CD's pages: Load, Play and Restart beside the passcode, the keypad, the two questions.
void QuarnEngine::setUpMainMenuControlsSegaCD() {
	const int n = menuCentre();
	const bool japanese = _language == Common::kLangJapanese;
	const int page = _guiMenuState;
	const int bl = japanese ? 26 : 44, br = japanese ? 111 : 103;
	setUpMenuControl(26, true, &kOuterPanel, 20, n - 60, 300, n + 60, "", true, true);
	setUpMenuControl(11, true, &kButton, bl, n - 31, br, n - 9, getGUIString(6).c_str(), true, true);
	setUpMenuControl(12, true, &kButton, bl, n - 5, br, n + 17, getGUIString(7).c_str(), true, true);
	setUpMenuControl(13, true, &kButton, bl, n + 21, br, n + 43, getGUIString(3).c_str(), true, true);
	// The inner edges 200 and 206 are fixed; the wider Japanese buttons grow outwards, to 115 and
	// 291.
	if (page == 3 || page == 4) {
		setUpMenuControl(14, true, &kButton, japanese ? 115 : 149, n + 21, 200, n + 43, getGUIString(10).c_str(), true,
		                 true);
		setUpMenuControl(15, true, &kButton, 206, n + 21, japanese ? 291 : 257, n + 43, getGUIString(8).c_str(), true,
		                 true);
	} else if (page == 2) {
		// Rows from the top: 7 8 9, 4 5 6, 1 2 3, then 0 and delete.
		for (int digit = 1; digit <= 9; ++digit) {
			// Digit 7 gives column 0 and row 0, the top left key; digit 2 gives column 1 and row
			// 2, so its box starts at 211, n + 29.
			const int column = (digit - 1) % 3, row = 2 - (digit - 1) / 3;
			const char label[2] = {(char)('0' + digit), 0};
			setUpMenuControl(digit, true, &kButton, 197 + 14 * column, n + 1 + 14 * row, 211 + 14 * column,
			                 n + 15 + 14 * row, label, true, true);
		}
		// Ids 1 to 9 equal their digits, so zero takes id 10, which executeMainMenuOperationSegaCD
		// turns back into '0'.
		setUpMenuControl(10, true, &kButton, 197, n + 43, 211, n + 57, "0", true, true);
		setUpMenuControl(23, true, &kButton, 211, n + 43, 239, n + 57, "<", true, true);
	} else if (page == 0) {
		// Ids 16 and 17, the list arrows of other layouts, step the text speed here.
		setUpMenuControl(16, true, &kButton, 235, n + 18, 247, n + 34, "<", true, true);
		setUpMenuControl(17, true, &kButton, 248, n + 18, 260, n + 34, "=", true, true);
		setUpMenuControl(22, true, &kSlider, 152, n + 18, 235, n + 34, " ", true, true);
	}
}

} // namespace Quarn
