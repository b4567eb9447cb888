#include "engines/quarn/macgui/macgui.h"

#include "engines/quarn/quarn.h"

namespace Quarn {

MacGui::MacGui(QuarnEngine *vm, const Common::Path &resourceFile) : _vm(vm), _resourceFile(resourceFile) {}

bool MacGui::initialize() {
	_vm->_noteCall("macgui.initialize");
	return true;
}

void MacGui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacGui::updateWindowManager() {
	_vm->_noteCall("macgui.updateWindowManager");
}

bool MacGui::handleEvent(const Common::Event & /*event*/) {
	return false;
}

void MacGui::setPaletteDirty() {
	_vm->_noteCall("macgui.setPaletteDirty");
}

bool MacGui::runQuitDialog(bool toLauncher) {
	_vm->_noteCall("macgui.runQuitDialog");
	// The question is not drawn yet: the request is taken as confirmed, so that it ends the game.
	_vm->carryOutQuitRequest(toLauncher);
	return true;
}

bool MacGui::runRestartDialog() {
	_vm->_noteCall("macgui.runRestartDialog");
	return false;
}

void MacGui::runDraftsInventory() {
	_vm->_noteCall("macgui.runDraftsInventory");
}

} // namespace Quarn
