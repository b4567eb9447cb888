#ifndef ENGINES_QUARN_ACTORS_ACTOR_H
#define ENGINES_QUARN_ACTORS_ACTOR_H

// Actors and the costume classes, in the least form the engine core needs until they are
// built: an actor knows its number and room.

#include "common/rect.h"
#include "common/types.h"

namespace Quarn {

class QuarnEngine;

class Actor {
public:
	Actor(QuarnEngine *vm, int number) : _vm(vm), _number(number) {}
	virtual ~Actor() {}

	// Places the actor (room 0: off stage); in its least form until actors are built
	// (script_v5_room_services.cpp).
	void putActor(int x, int y, int room);
	// Walking and turning, recorded until actors are built.
	void startWalkActor(int x, int y, int dir);
	void stopActorMoving();
	void turnToDirection(int newDir);
	void faceToObject(int object);
	// The nearest point inside the walk boxes; the point itself until boxes are built.
	Common::Point adjustXYToBeInBox(int x, int y) const { return Common::Point((int16)x, (int16)y); }

	QuarnEngine *_vm;
	int _number;
	byte _room = 0;
	int16 _x = 0, _y = 0;
	int16 _facing = 0;
	uint16 _costume = 0;
	byte _moving = 0;
	bool _visible = false;
	byte _miscflags = 0;             // version 0: kActorMiscFlag bits
	bool _newWalkBoxEntered = false; // version 0
};

// The version-0 flags byte of an actor.
enum { kActorMiscFlagFreeze = 0x40, kActorMiscFlagHide = 0x80 };

class BaseCostumeLoader {
public:
	virtual ~BaseCostumeLoader() {}
};

class BaseCostumeRenderer {
public:
	virtual ~BaseCostumeRenderer() {}
};

// The camera: normal, or following an actor.
struct Camera {
	int16 curX = 0, curY = 0;
	int16 destX = 0, destY = 0;
	int16 lastX = 0, lastY = 0;
	// Screen-strip columns: a followed actor beyond either makes the camera move.
	int32 leftTrigger = 10, rightTrigger = 30;
	byte mode = 1;
	byte follows = 0;
};

} // namespace Quarn

#endif
