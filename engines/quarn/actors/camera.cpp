// The camera's view of the room: where it stands, how it steps towards where it is going or
// follows an actor, the limits the scripts set, the scroll script it starts, and which room
// strips are visible and where the room area's window into its buffer begins.

#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

const int kCameraFollowActor = 2;
const int kCameraPan = 3;

} // namespace

// A variable index of 0xFF means the game has no such variable, so it is tested before VAR reads
// it. The same guard recurs throughout the camera code.
bool QuarnEngine::cameraSnaps() {
	return _snapScroll || (VAR_CAMERA_FAST_X != 0xFF && VAR(VAR_CAMERA_FAST_X) != 0);
}

// The upper limit is applied last and wins if the two limits cross.
void QuarnEngine::clampCameraToLimits(int16 &x) {
	if (VAR_CAMERA_MIN_X != 0xFF && x < VAR(VAR_CAMERA_MIN_X))
		x = (int16)VAR(VAR_CAMERA_MIN_X);
	if (VAR_CAMERA_MAX_X != 0xFF && x > VAR(VAR_CAMERA_MAX_X))
		x = (int16)VAR(VAR_CAMERA_MAX_X);
}

void QuarnEngine::runScrollScript() {
	// Stored before the script starts, so that the script sees the new position.
	VAR(VAR_CAMERA_POS_X) = _camera.curX;
	runScript(VAR(VAR_SCROLL_SCRIPT), false, false, nullptr);
}

void QuarnEngine::setCameraAt(int x, int /*y*/) {
	// While following an actor, a target within half a screen only sets destX and leaves the
	// scrolling to moveCamera. At a width of 320, a distance of 160 scrolls and 161 jumps.
	if (_camera.mode != kCameraFollowActor || ABS(x - _camera.curX) > _screenWidth / 2)
		_camera.curX = (int16)x;
	_camera.destX = (int16)x;
	clampCameraToLimits(_camera.curX);

	if (VAR_SCROLL_SCRIPT != 0xFF && VAR(VAR_SCROLL_SCRIPT))
		runScrollScript();

	// A camera that moved away leaves the talk behind it.
	if (_game.version >= 4 && _camera.curX != _camera.lastX && _charset && _charset->_hasMask)
		stopTalk();
}

void QuarnEngine::setCameraFollows(Actor *a, bool setCamera) {
	if (!a)
		return;
	_camera.mode = kCameraFollowActor;
	_camera.follows = a->_number;

	if (!a->isInCurrentRoom()) {
		startScene(a->_room, nullptr, 0);
		// Set again so that following holds whatever mode starting the scene left behind. curX is
		// then placed on the actor, so setCameraAt finds no distance to cover.
		_camera.mode = kCameraFollowActor;
		_camera.curX = a->getRealPos().x;
		setCameraAt(_camera.curX, 0);
	}

	// The actor's position in 8-pixel strips from the left of the view, the unit of the two
	// triggers.
	const int t = a->getRealPos().x / 8 - _firstVisibleStrip;
	if (t < _camera.leftTrigger || t > _camera.rightTrigger || setCamera)
		setCameraAt(a->getRealPos().x, 0);

	for (int i = 1; i < _numActors; ++i)
		if (_actors[i]->isInCurrentRoom())
			_actors[i]->_needRedraw = true;
	inventoryChanged(0);
}

void QuarnEngine::actorFollowCamera(int act) {
	const byte old = _camera.follows;
	setCameraFollows(derefActor(act, "actorFollowCamera"), false);
	if (_camera.follows != old)
		inventoryChanged(0);
	_camera.movingToActor = false;
}

void QuarnEngine::setCameraNormalAt(int x) {
	_camera.mode = 1;
	_camera.curX = (int16)x;
	setCameraAt(x, 0);
	_camera.movingToActor = false;
}

// Sets only the goal; each later call of moveCamera brings the camera up to 8 pixels nearer.
void QuarnEngine::panCameraTo(int x, int /*y*/) {
	_camera.destX = (int16)x;
	_camera.mode = kCameraPan;
	_camera.movingToActor = false;
}

// Advances the camera by one step: back inside the limits first, otherwise towards the followed
// actor or destX. The early returns for the limits skip both following and the scroll script.
void QuarnEngine::moveCamera() {
	const int16 old = _camera.curX;
	const bool snap = cameraSnaps();

	// Rounds down to a whole strip, so 163 becomes 160.
	_camera.curX = (int16)((uint16)_camera.curX & 0xFFF8);

	if (VAR_CAMERA_MIN_X != 0xFF && _camera.curX < VAR(VAR_CAMERA_MIN_X)) {
		_camera.curX = snap ? (int16)VAR(VAR_CAMERA_MIN_X) : (int16)(_camera.curX + 8);
		cameraMoved();
		return;
	}
	if (VAR_CAMERA_MAX_X != 0xFF && _camera.curX > VAR(VAR_CAMERA_MAX_X)) {
		_camera.curX = snap ? (int16)VAR(VAR_CAMERA_MAX_X) : (int16)(_camera.curX - 8);
		cameraMoved();
		return;
	}

	if (_camera.mode == kCameraFollowActor) {
		const int ax = derefActor(_camera.follows, "moveCamera")->getRealPos().x;
		const int t = ax / 8 - _firstVisibleStrip;
		if (t < _camera.leftTrigger || t > _camera.rightTrigger) {
			if (snap) {
				if (t >= 36)
					_camera.destX = (int16)(ax + 80);
				else if (t < 5)
					_camera.destX = (int16)(ax - 80);
			} else {
				_camera.movingToActor = true;
			}
		}
	}

	// Read anew on each call, because the actor may keep walking while the camera catches up.
	if (_camera.movingToActor)
		_camera.destX = derefActor(_camera.follows, "moveCamera(2)")->getRealPos().x;

	clampCameraToLimits(_camera.destX);

	if (snap) {
		_camera.curX = _camera.destX;
	} else {
		// Both tests run, so a goal less than a strip ahead causes no jitter: from 160 towards 165
		// the camera goes to 168 and straight back to 160.
		if (_camera.curX < _camera.destX)
			_camera.curX += 8;
		if (_camera.curX > _camera.destX)
			_camera.curX -= 8;
	}

	if (_camera.movingToActor && _camera.curX / 8 == derefActor(_camera.follows, "moveCamera(2)")->getRealPos().x / 8)
		_camera.movingToActor = false;

	cameraMoved();

	// old was taken before the rounding, so rounding alone also counts as a move.
	if (VAR_SCROLL_SCRIPT != 0xFF && VAR(VAR_SCROLL_SCRIPT) && _camera.curX != old)
		runScrollScript();
}

// Keeps the view inside the room and derives the visible strips from curX. Every change to curX in
// moveCamera must end here, or the strips and scrollX would lag behind.
void QuarnEngine::cameraMoved() {
	if (_camera.curX < _screenWidth / 2)
		_camera.curX = (int16)(_screenWidth / 2);
	else if (_camera.curX > _roomWidth - _screenWidth / 2)
		_camera.curX = (int16)(_roomWidth - _screenWidth / 2);
	// A room narrower than the screen shows from its left edge, never from left of it.
	if (_camera.curX < _screenWidth / 2)
		_camera.curX = (int16)(_screenWidth / 2);

	const int strips = _gdi->_numStrips;
	// With 40 strips and curX at 160 this is 20 - 20 = 0, the last visible strip is 39 and scrollX
	// is 0.
	_firstVisibleStrip = _camera.curX / 8 - strips / 2;
	_lastVisibleStrip = _firstVisibleStrip + strips - 1;
	_viewTop = _camera.curY - _screenHeight / 2;
	_virtscr[kRoomScreen].scrollX = (uint16)(_firstVisibleStrip * 8);
}

} // namespace Quarn
