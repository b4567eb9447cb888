/*
 * Forwards the engine's calls to one implementation object, which the constructor picks from the
 * game id and the destructor deletes. That object stays the same for the facade's whole life, so
 * another game needs another facade. Only runDraftsInventory looks at the game id again.
 */
#include "engines/quarn/macgui/macgui.h"

#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/macgui/macgui_variants.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

// The variant of each game id; the version-6 interface of Fate of Atlantis comes with its
// later release, which has a menu bar resource.
MacGuiImpl *makeVariant(QuarnEngine *vm, const Common::Path &resourceFile) {
	switch (vm->_game.id) {
		case GID_INDY3:
			return new MacIndy3Gui(vm, resourceFile);
		case GID_LOOM:
			return new MacLoomGui(vm, resourceFile);
		case GID_MONKEY:
		case GID_MONKEY2:
			return new MacV5Gui(vm, resourceFile);
		case GID_ATLANTIS:
			// The flag is read once, while the facade is constructed, so it must be settled before
			// then.
			if (vm->_hasMacMenuBar)
				return new MacV6Gui(vm, resourceFile);
			return new MacV5Gui(vm, resourceFile);
		case GID_DIG:
		case GID_FT:
		case GID_MANIAC:
		case GID_SAMNMAX:
		case GID_TENTACLE:
			return new MacV6Gui(vm, resourceFile);
		default:
			error("MacGui: Invalid game id %d", vm->_game.id);
	}
	// error() does not return, so no game id gets here; the line only gives every path a value.
	return nullptr;
}

} // namespace

// makeVariant gets the parameter and not _vm: _impl is declared first in the class, so _vm is
// still unset while it runs.
MacGui::MacGui(QuarnEngine *vm, const Common::Path &resourceFile) : _impl(makeVariant(vm, resourceFile)), _vm(vm) {}

MacGui::~MacGui() {
	delete _impl;
}

bool MacGui::initialize() {
	return _impl->initialize();
}

void MacGui::reset() {
	_impl->reset();
}

void MacGui::clearTextArea() {
	_impl->clearTextArea();
}

void MacGui::update(int delta) {
	_impl->update(delta);
}

void MacGui::updateWindowManager() {
	_impl->updateWindowManager();
}

void MacGui::resetAfterLoad() {
	_impl->resetAfterLoad();
}

bool MacGui::handleEvent(Common::Event event) {
	return _impl->handleEvent(event);
}

void MacGui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	_impl->setupCursor(width, height, hotspotX, hotspotY, animate);
}

const Graphics::Font *MacGui::getFontByQuarnId(int id) {
	return _impl->getFontByQuarnId(id);
}

Graphics::Surface *MacGui::getTextAreaSurface() {
	return _impl->getTextAreaSurface();
}

void MacGui::initTextAreaForActor(int actor, byte color) {
	_impl->initTextAreaForActor(actor, color);
}

void MacGui::printCharToTextArea(int chr, int x, int y, int color) {
	_impl->printCharToTextArea(chr, x, y, color);
}

bool MacGui::isVerbGuiActive() const {
	return _impl->isVerbGuiActive();
}

bool MacGui::runQuitDialog(bool toLauncher) {
	_impl->handleQuitRequest(toLauncher);
	return true;
}

bool MacGui::runRestartDialog() {
	return _impl->runRestartDialog();
}

void MacGui::runDraftsInventory() {
	// The cast holds because makeVariant creates a MacLoomGui for exactly this id. For the other
	// games the call does nothing.
	if (_vm->_game.id == GID_LOOM)
		static_cast<MacLoomGui *>(_impl)->runDraftsInventory();
}

void MacGui::setPaletteDirty() {
	_impl->setPaletteDirty();
}

void MacGui::drawBanner(const char *message) {
	_impl->drawBanner(message);
}

void MacGui::undrawBanner() {
	_impl->undrawBanner();
}

Graphics::MacWindowManager *MacGui::getWindowManager() {
	return _impl->getWindowManager();
}

} // namespace Quarn
