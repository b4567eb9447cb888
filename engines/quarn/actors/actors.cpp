// The actors' and objects' operations that the engine core calls, in their least form until
// actors are built: each is recorded.

#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

Actor *QuarnEngine::derefActor(int id, const char *name) {
	Actor *a = (id >= 1 && id < _numActors && _actors) ? _actors[id] : nullptr;
	if (!a)
		error("Invalid actor %d in %s", id, name);
	return a;
}

void QuarnEngine::walkActorToActor(int /*actor*/, int /*toActor*/, int /*distance*/) {
	_callLog.record("actors.walkActorToActor");
}

void QuarnEngine::walkActorToObject(int /*actor*/, int /*object*/) {
	_callLog.record("actors.walkActorToObject");
}

void QuarnEngine::setOwnerOf(int object, int owner) {
	_callLog.record("objects.setOwnerOf");
	const int index = _game.version == 0 ? (object & 0xFF) : object;
	if (index >= 1 && index < _numGlobalObjects && _objectOwnerTable)
		_objectOwnerTable[index] = (byte)((_objectOwnerTable[index] & 0xF0) | (owner & 0x0F));
}

void QuarnEngine::setCameraFollows(Actor *a, bool /*setCamera*/) {
	_callLog.record("actors.setCameraFollows");
	_camera.mode = 2;
	_camera.follows = a ? (byte)a->_number : 0;
}

void Actor::startWalkActor(int /*x*/, int /*y*/, int /*dir*/) {
	_vm->_callLog.record("actors.startWalkActor");
}

void Actor::stopActorMoving() {
	_vm->_callLog.record("actors.stopActorMoving");
	_moving = 0;
}

void Actor::turnToDirection(int newDir) {
	_vm->_callLog.record("actors.turnToDirection");
	_facing = (int16)newDir;
}

void Actor::faceToObject(int /*object*/) {
	_vm->_callLog.record("actors.faceToObject");
}

void QuarnEngine::walkActors() {
	_callLog.record("actors.walkActors");
}

void QuarnEngine::moveCamera() {
	// The camera does not step or follow yet; it keeps the visible strips in line with its
	// position.
	_callLog.record("actors.moveCamera");
	cameraMoved();
}

void QuarnEngine::processDrawQue() {
	_callLog.record("objects.processDrawQue");
}

void QuarnEngine::setActorRedrawFlags() {
	_callLog.record("actors.setActorRedrawFlags");
}

void QuarnEngine::resetActorBgs() {
	// The visible strips' redraw and restore flags end with the frame; the actors' own part
	// of the pass is not built yet.
	_callLog.record("actors.resetActorBgs");
	for (int i = 0; i < _gdi->_numStrips; ++i) {
		const int strip = _firstVisibleStrip + i;
		if (strip < 0 || strip >= (int)ARRAYSIZE(gfxUsageBits) / 3)
			continue;
		clearGfxUsageBit(strip, kUsageBitDirty);
		clearGfxUsageBit(strip, kUsageBitRestored);
	}
}

void QuarnEngine::processActors() {
	_callLog.record("actors.processActors");
}

void QuarnEngine::playActorSounds() {
	_callLog.record("actors.playActorSounds");
}

} // namespace Quarn
