// What the version-6 object instructions call of the room objects besides the version-5 set,
// in the least form until room objects are built: drawing and the blast-object queue are
// recorded; positions, directions and distances are worked out from what the tables hold.

#include "common/debug.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/util.h"

namespace Quarn {

void QuarnEngine::setObjectState(int object, int state, int x, int y) {
	const int index = getObjectIndex(object);
	if (index == -1) {
		debug(5, "setObjectState: no such object %d", object);
		return;
	}
	if (x != -1) {
		_roomObjects[index - 1].xPos = (int16)(x * 8);
		_roomObjects[index - 1].yPos = (int16)(y * 8);
	}
	_callLog.record("objects.setObjectState", {object, state, x, y});
	addObjectToDrawQue(index);
	putState(object, state);
}

void QuarnEngine::enqueueObject(int object, int x, int y, int w, int h, int scaleX, int scaleY, int image, int mode) {
	_callLog.record("objects.enqueueObject", {object, x, y, w, h, scaleX, scaleY, image, mode});
}

int QuarnEngine::getObjNewDir(int object) {
	if (object > 0 && object < _numActors)
		return derefActor(object, "getObjNewDir")->_facing;
	int x, y, dir;
	getObjectXYPos(object, x, y, dir);
	return dir;
}

int QuarnEngine::getObjOldDir(int object) {
	return newDirToOldDir(getObjNewDir(object));
}

int QuarnEngine::getDistanceBetween(bool isObj1, int b1, int c1, bool isObj2, int b2, int c2) {
	int x1 = b1, y1 = c1, x2 = b2, y2 = c2;
	int scale1 = 255, scale2 = 255;
	if (isObj1) {
		if (getObjectOrActorXY(b1, x1, y1) == -1)
			x1 = y1 = -1;
		if (b1 > 0 && b1 < _numActors)
			scale1 = derefActor(b1, "getDistanceBetween")->_scalex;
	}
	if (isObj2) {
		if (getObjectOrActorXY(b2, x2, y2) == -1)
			x2 = y2 = -1;
		if (b2 > 0 && b2 < _numActors)
			scale2 = derefActor(b2, "getDistanceBetween(2)")->_scalex;
	}
	const int mean = (scale1 + scale2) / 2;
	// Two actors shrunk to nothing are as far as the points say.
	if (mean == 0)
		return MAX(ABS(x1 - x2), ABS(y1 - y2));
	return MAX(ABS(x1 - x2), ABS(y1 - y2)) * 255 / mean;
}

} // namespace Quarn
