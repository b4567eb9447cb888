#include "engines/quarn/macgui/macgui.h"

#include "engines/quarn/quarn.h"
#include "graphics/cursorman.h"
#include "graphics/macgui/window_manager.h"

namespace Quarn {

namespace {

// The manager's modes: no desktop, an auto-hidden modal menu bar, the cursor left alone;
// the interface enhancement adds the later system's look.
const uint32 kPlainMode = 0x2807;
const uint32 kEnhancedMode = 0x3E07;
const int32 kUIEnhancements = 0x100;

} // namespace

MacGui::MacGui(QuarnEngine *vm, const Common::Path &resourceFile) : _vm(vm), _resourceFile(resourceFile) {}

MacGui::~MacGui() {
	delete _windowManager;
}

bool MacGui::initialize() {
	const uint32 mode = _vm->enhancementEnabled(kUIEnhancements) ? kEnhancedMode : kPlainMode;
	const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
	_windowManager = new Graphics::MacWindowManager(mode, nullptr, Common::kLangUnknown, &clut8);
	_windowManager->setEngine(_vm);
	_windowManager->setScreen(640, _vm->_macScreenHas480Lines ? 480 : 400);
	_windowManager->setEngineActivateMenuCallback(this, activateMenuCallback);
	_windowManager->printWMMode(1);
	return true;
}

void MacGui::activateMenuCallback(void *data) {
	((MacGui *)data)->pushArrowCursor();
}

void MacGui::pushArrowCursor() {
	if (_cursorWasPushed)
		return;
	_cursorWasPushed = true;
	_cursorWasVisible = CursorMan.showMouse(true);
	_windowManager->pushCursor(Graphics::MacGUIConstants::kMacCursorArrow);
}

void MacGui::popArrowCursor() {
	if (!_cursorWasPushed)
		return;
	_cursorWasPushed = false;
	if (_windowManager->getCursorType() == Graphics::MacGUIConstants::kMacCursorArrow)
		_windowManager->popCursor();
	CursorMan.showMouse(_cursorWasVisible);
}

void MacGui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacGui::updateWindowManager() {
	if (!_windowManager)
		return;
	if (!_windowManager->isMenuActive() && _cursorWasPushed)
		popArrowCursor();
	if (_paletteDirty) {
		_paletteDirty = false;
		_windowManager->passPalette(_vm->_currentPalette, 256);
	}
	_windowManager->draw();
}

bool MacGui::handleEvent(const Common::Event &event) {
	if (!_windowManager || _vm->isMessageBannerActive())
		return false;
	Common::Event copy = event;
	return _windowManager->processEvent(copy);
}

void MacGui::setPaletteDirty() {
	_paletteDirty = true;
}

bool MacGui::runQuitDialog(bool toLauncher) {
	// The question is not drawn yet: the request goes on as if "confirm_exit" were off.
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
