// The actors' and objects' operations that the engine core calls, in their least form until
// actors are built: each is recorded.

#include "engines/quarn/quarn.h"

namespace Quarn {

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
	_callLog.record("actors.resetActorBgs");
}

void QuarnEngine::processActors() {
	_callLog.record("actors.processActors");
}

void QuarnEngine::playActorSounds() {
	_callLog.record("actors.playActorSounds");
}

} // namespace Quarn
