// What the version-5 room instructions call of the camera, the objects and the FM-Towns
// screen, in the least form until those are built: each call is recorded with its arguments.
// Only the camera's fields are really set, as the instructions' callers read them back.

#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::setShake(bool on) {
	_callLog.record("gfx.setShake", {on ? 1 : 0});
	_screenShakeOn = on;
}

void QuarnEngine::setCameraAt(int x, int y) {
	_callLog.record("actors.setCameraAt", {x, y});
	_camera.curX = _camera.destX = (int16)x;
}

void QuarnEngine::panCameraTo(int x, int y) {
	_callLog.record("actors.panCameraTo", {x, y});
	_camera.destX = (int16)x;
	_camera.mode = 3;
}

void QuarnEngine::setCameraNormalAt(int x) {
	_callLog.record("actors.setCameraNormalAt", {x});
	_camera.mode = 1;
	setCameraAt(x, 0);
}

void QuarnEngine::markObjectRectAsDirty(int object) {
	_callLog.record("objects.markObjectRectAsDirty", {object});
}

void QuarnEngine::towns_refreshLayers() {
	if (_townsScreen)
		_callLog.record("gfx.towns_refreshLayers");
}

void QuarnEngine::towns_toggleLayers(int mask) {
	if (_townsScreen)
		_callLog.record("gfx.towns.toggleLayers", {mask});
}

void QuarnEngine::towns_clearLayer(int layer) {
	if (_townsScreen)
		_callLog.record("gfx.towns.clearLayer", {layer});
}

} // namespace Quarn
