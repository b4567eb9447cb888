#include "engines/quarn/macgui/macgui_variants.h"

#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn.h"
#include "graphics/macgui/window_manager.h"

namespace Quarn {

namespace {

// The standard arrow, as the releases set it when they have no cursor of their own.
void arrowCursor(Graphics::MacWindowManager *wm, int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (wm)
		wm->replaceCursor(Graphics::MacGUIConstants::kMacCursorArrow);
	width = 11;
	height = 16;
	hotspotX = 1;
	hotspotY = 3;
	animate = 0;
}

} // namespace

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
	_strsStrings.clear();
	_strsStrings.resize(128);
	return true;
}

void MacV6Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (!loadCursor(128, width, height, hotspotX, hotspotY, animate))
		arrowCursor(_windowManager, width, height, hotspotX, hotspotY, animate);
}

} // namespace Quarn
