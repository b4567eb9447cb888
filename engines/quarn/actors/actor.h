#ifndef ENGINES_QUARN_ACTORS_ACTOR_H
#define ENGINES_QUARN_ACTORS_ACTOR_H

// Actors and the costume classes, in the least form the engine core needs until they are
// built: an actor knows its number and room.

#include "common/types.h"

namespace Quarn {

class QuarnEngine;

class Actor {
public:
	Actor(QuarnEngine *vm, int number) : _vm(vm), _number(number) {}
	virtual ~Actor() {}

	QuarnEngine *_vm;
	int _number;
	byte _room = 0;
	int16 _x = 0, _y = 0;
	int16 _facing = 0;
	uint16 _costume = 0;
	byte _moving = 0;
	bool _visible = false;
};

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
