// The room graphics' operations that the engine core calls, in their least form until room
// graphics are built: each is recorded and changes nothing on screen.

#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void Gdi::roomChanged(const byte * /*roomData*/) {
	_vm->_callLog.record("gdi.roomChanged");
}

void QuarnEngine::drawSentence() {
	_callLog.record("text.drawSentence");
}

void QuarnEngine::displayDialog() {
	_callLog.record("gfx.displayDialog");
}

void QuarnEngine::redrawBgStrips(int /*start*/, int /*num*/) {
	_callLog.record("gfx.redrawBgStrips");
}

void QuarnEngine::drawDirtyScreenParts() {
	_callLog.record("gfx.drawDirtyScreenParts");
}

void QuarnEngine::updatePalette() {
	_callLog.record("gfx.updatePalette");
}

void QuarnEngine::cyclePalette() {
	_callLog.record("gfx.cyclePalette");
}

void QuarnEngine::palManipulate() {
	_callLog.record("gfx.palManipulate");
}

void QuarnEngine::fadeIn(int /*effect*/) {
	_callLog.record("gfx.fadeIn");
}

void QuarnEngine::drawFlashlight() {
	_callLog.record("gfx.drawFlashlight");
}

void QuarnEngine::updateScreenShake() {
	_callLog.record("gfx.updateScreenShake");
}

void QuarnEngine::towns_updateGfx() {
	if (_townsScreen)
		_callLog.record("gfx.towns_updateGfx");
}

void QuarnEngine::towns_processPalCycleField() {
	_callLog.record("gfx.towns_processPalCycleField");
}

void QuarnEngine::setV1ColorTable(int renderMode) {
	_v1ColorTableMode = renderMode;
}

void QuarnEngine::showNESTitleScreens() {
	_callLog.record("gfx.showNESTitleScreens");
}

int QuarnEngine::getCurrentLights() const {
	// Room lights on and no flashlight until the room graphics keep light bits.
	return 2;
}

} // namespace Quarn
