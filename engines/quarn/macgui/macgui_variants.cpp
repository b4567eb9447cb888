/*
 * Gives each interface variant the parts that differ from the shared base: which font a number
 * means, which cursor is shown and what the game is called. A font lookup asks the base first and
 * turns to the variant's own numbers only when that fails; a number unknown to both ends in
 * error(). The cursor methods hand size, hotspot and animation back through their reference
 * arguments. Two variants have no cursor of their own and take the arrow; the other two fall back
 * on it when cursor 128 cannot be loaded.
 */
#include "engines/quarn/macgui/macgui_variants.h"

#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/window_manager.h"

namespace Quarn {

namespace {

// The standard arrow, as the releases set it when they have no cursor of their own.
void arrowCursor(Graphics::MacWindowManager *wm, int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	// Without a window manager the shape stays as it is, but the five values below are still
	// filled in, so callers can rely on them.
	if (wm)
		wm->replaceCursor(Graphics::MacGUIConstants::kMacCursorArrow);
	width = 11;
	height = 16;
	hotspotX = 1;
	hotspotY = 3;
	animate = 0;
}

} // namespace

bool MacIndy3Gui::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	if (MacGuiImpl::getFontParams(fontNumber, fontId, size, slant))
		return true;
	// 10 the actor's name and 11 the text in the text area; 12 to 14 the verbs and inventory.
	static const FontRow kFonts[] = {
	    {10, 9, 0, true}, {11, 12, 0, true}, {12, 9, 0, false}, {13, 9, 1, false}, {14, 9, 41, false},
	};
	// The base has already refused this number, so only the rows above are left to match.
	if (findFontParams(kFonts, ARRAYSIZE(kFonts), fontNumber, fontId, size, slant))
		return true;
	error("MacIndy3Gui: getFontParams: Unknown font id %d", fontNumber);
}

const Graphics::Font *MacIndy3Gui::getFontByQuarnId(int id) {
	if (id != 0 && id != 1)
		error("MacIndy3Gui::getFontByQuarnId: Invalid font id %d", id);
	// Ids 0 and 1 share one font: both end at row 11 of the table in getFontParams().
	return getFont(11);
}

void MacIndy3Gui::runAboutDialog() {
	_vm->_noteCall("macgui.runAboutDialog");
}

bool MacIndy3Gui::runOptionsDialog() {
	_vm->_noteCall("macgui.runOptionsDialog");
	return false;
}

void MacIndy3Gui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacIndy3Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	arrowCursor(_windowManager, width, height, hotspotX, hotspotY, animate);
}

bool MacLoomGui::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	if (MacGuiImpl::getFontParams(fontNumber, fontId, size, slant))
		return true;
	// The game's own family in three sizes; 17 is the game's text.
	if (fontNumber < 15 || fontNumber > 17)
		error("MacLoomGui: getFontParams: Unknown font id %d", fontNumber);
	// The check above keeps the index between 0 and 2: font 16, for example, takes entry 1 and
	// gets size 12.
	static const int kSizes[] = {9, 12, 13};
	fontId = _gameFontId;
	size = kSizes[fontNumber - 15];
	slant = 0;
	return true;
}

const Graphics::Font *MacLoomGui::getFontByQuarnId(int id) {
	if (id != 0)
		error("MacLoomGui::getFontByQuarnId: Invalid font id %d", id);
	return getFont(17);
}

void MacLoomGui::runAboutDialog() {
	_vm->_noteCall("macgui.runAboutDialog");
}

bool MacLoomGui::runOptionsDialog() {
	_vm->_noteCall("macgui.runOptionsDialog");
	return false;
}

void MacLoomGui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacLoomGui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	arrowCursor(_windowManager, width, height, hotspotX, hotspotY, animate);
}

void MacLoomGui::runDraftsInventory() {
	_vm->_noteCall("macgui.runDraftsInventory");
}

void MacV5Gui::runAboutDialog() {
	_vm->_noteCall("macgui.runAboutDialog");
}

bool MacV5Gui::runOptionsDialog() {
	_vm->_noteCall("macgui.runOptionsDialog");
	return false;
}

const Common::String MacV5Gui::name() const {
	// The name is the sixth string read; with fewer than six strings the answer is empty instead
	// of an access past the end.
	return _strsStrings.size() > 5 ? _strsStrings[5] : Common::String();
}

void MacV5Gui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacV5Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (!loadCursor(128, width, height, hotspotX, hotspotY, animate))
		arrowCursor(_windowManager, width, height, hotspotX, hotspotY, animate);
}

void MacV5Gui::resetAfterLoad() {
	reset();
	// The values are thrown away here; the call is made for its effect on the cursor.
	int w, h, x, y, a;
	setupCursor(w, h, x, y, a);
}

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
	// Added after the switch, so it applies to the default name too; a demo of GID_SAMNMAX becomes
	// "Sam & Max Demo".
	if (vm->_game.features & GF_DEMO)
		_gameName += " Demo";
}

void MacV6Gui::runAboutDialog() {
	_vm->_noteCall("macgui.runAboutDialog");
}

bool MacV6Gui::runOptionsDialog() {
	_vm->_noteCall("macgui.runOptionsDialog");
	return false;
}

bool MacV6Gui::readStrings() {
	// No strings are read. The table becomes 128 empty entries, so code that indexes it below 128
	// stays in range; clearing first keeps old strings from surviving the resize.
	_strsStrings.clear();
	_strsStrings.resize(128);
	return true;
}

void MacV6Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (!loadCursor(128, width, height, hotspotX, hotspotY, animate))
		arrowCursor(_windowManager, width, height, hotspotX, hotspotY, animate);
}

} // namespace Quarn
