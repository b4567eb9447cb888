// The version-6 instructions that configure, place, walk, turn and animate the actors and ask
// after them, with the games' corrections that touch them.

#include "common/textconsole.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/util.h"

namespace Quarn {

namespace {

// Runs the actor instructions: operands are popped, the actor is looked up by number, and its
// fields are changed or one of them is pushed as the answer. Configuration goes through
// o6_actorOps, which works on the actor last selected by its own sub-opcode 197 and kept in
// _actorOpsActor; the other instructions take their actor from the stack. The two constants are
// bits of _moving, which o6_getActorMoving hands to scripts whole. Corrections for particular
// games are tied to exact rooms, running slot numbers and operands, and depend on
// enhancementEnabled.
enum { kMovingTurn = 4, kMovingFlag = 0x80 };

// The stack values each actorOps sub-opcode takes; -1 an argument list, -2 an inline string.
int actorOpsOperands(int sub) {
	// These counts must match the pops in o6_actorOps case by case. They are used only when the
	// selected actor can't be found, so a mismatch shows up only then, as a shifted stack.
	switch (sub) {
		case 77:
		case 80:
		case 86:
		case 99:
		case 198:
			return 2;
		case 82:
			return 3;
		case 78:
			return -1;
		case 88:
			return -2;
		case 76:
		case 79:
		case 81:
		case 84:
		case 87:
		case 89:
		case 91:
		case 92:
		case 94:
		case 97:
		case 98:
		case 225:
		case 227:
		case 228:
		case 230:
		case 231:
		case 235:
			return 1;
		default:
			return 0;
	}
}

} // namespace

// Sub-opcode 85 uses this to undo frame choices made by sub-opcodes 79, 80, 81 and 89.
void QuarnEngine::setDefaultActorFrames(Actor *a) {
	a->_initFrame = 1;
	a->_walkFrame = 2;
	a->_standFrame = 3;
	a->_talkStartFrame = 4;
	a->_talkStopFrame = 5;
}

void QuarnEngine_v6::o6_actorOps() {
	const int sub = fetchScriptByte();
	// Handled before the look-up, so a new actor can be selected even when the current selection
	// names none.
	if (sub == 197) {
		_actorOpsActor = (byte)pop();
		return;
	}
	Actor *a = derefActorSafe(_actorOpsActor, "o6_actorOps");
	if (!a) {
		// Nothing changes, but the operands go: left behind, the stack would drift and an
		// inline name would run as code.
		const int n = actorOpsOperands(sub);
		if (n == -1) {
			int32 list[8];
			popArgumentList(list, 8);
		} else if (n == -2) {
			// The extra byte is the string's end mark, which must be skipped too.
			const int length = resourceStringLength(nullptr) + 1;
			if (length <= 0 || _scriptEnd - _scriptPointer < length)
				error("String runs beyond the end of its resource");
			_scriptPointer += length;
		}
		// Does nothing for -1 and -2, whose operands are already consumed above.
		for (int i = 0; i < n; ++i)
			pop();
		return;
	}

	switch (sub) {
		case 76: {
			const int costume = pop();
			if (_game.id == GID_TENTACLE && _currentRoom == 13 && a->_number == 8) {
				const int slot = runningSlotNumber();
				// This correction replaces the requested costume and leaves, whereas the next one
				// only resets object 81 and then lets the requested costume be set.
				if (slot == 211 && costume == 53 && enhancementEnabled(0x8)) {
					a->setActorCostume(69);
					break;
				}
				if (slot == 22 && enhancementEnabled(0x2) && VAR(VAR_OVERRIDE) != 0 && getState(540) == 1 &&
				    whereIsObject(81) == WIO_ROOM && getState(81) == 1) {
					putState(81, 0);
					markObjectRectAsDirty(81);
					if (_bgNeedsRedraw)
						clearDrawObjectQue();
				}
			}
			a->setActorCostume(costume);
			break;
		}
		case 77: {
			const int y = pop();
			const int x = pop();
			a->setActorWalkSpeed((uint)x, (uint)y);
			break;
		}
		case 78: {
			int32 list[8];
			// A list of more than 8 is refused; a shorter one leaves the remaining sounds as they
			// were.
			const int count = popArgumentList(list, 8);
			for (int i = 0; i < count; ++i)
				a->_sound[i] = (uint16)list[i];
			break;
		}
		case 79:
			a->_walkFrame = (byte)pop();
			break;
		case 80:
			// The stop frame was pushed last, so it comes off before the start frame.
			a->_talkStopFrame = (byte)pop();
			a->_talkStartFrame = (byte)pop();
			break;
		case 81:
			a->_standFrame = (byte)pop();
			break;
		case 82:
			// The three operands have no effect here but must still leave the stack.
			pop();
			pop();
			pop();
			break;
		case 83:
			a->initActor(0);
			break;
		case 84: {
			const int elevation = pop();
			if (a->_elevation != elevation) {
				a->_elevation = elevation;
				a->_needRedraw = true;
			}
			// From this version on, a redraw and background reset are requested even if the
			// elevation is unchanged.
			if (_game.heversion >= 70) {
				a->_needRedraw = true;
				a->_needBgReset = true;
			}
			break;
		}
		case 85:
			setDefaultActorFrames(a);
			break;
		case 86: {
			const int value = pop();
			const int slot = pop();
			// Checked before the slot is used as an index into _palette.
			checkRange(0, slot, 255, "o6_actorOps: palette slot");
			a->_palette[slot] = (uint16)value;
			a->_needRedraw = true;
			break;
		}
		case 87:
			a->_talkColor = (byte)pop();
			break;
		case 88:
			storeStringResource(rtActorName, a->_number, nullptr);
			break;
		case 89:
			a->_initFrame = (byte)pop();
			break;
		case 91:
			a->_width = (uint32)pop();
			break;
		case 92: {
			const int scale = pop();
			// A scale of -1 keeps the present scale, though the redraw is still requested.
			if (scale != -1)
				a->_scalex = a->_scaley = (byte)scale;
			a->_needRedraw = true;
			if (_game.heversion >= 70)
				a->_needBgReset = true;
			break;
		}
		case 93:
			a->_forceClip = 0;
			break;
		case 94:
		case 225:
			a->_forceClip = (byte)pop();
			break;
		case 95:
		case 96:
			a->_ignoreBoxes = sub == 95;
			a->_forceClip = 0;
			// Put again where it stands, so that its box and scale follow the new setting.
			if (a->isInCurrentRoom())
				a->putActor(a->_pos.x, a->_pos.y, a->_room);
			break;
		case 97:
			a->_animProgress = 0;
			a->_animSpeed = (byte)pop();
			break;
		case 98:
			a->_shadowMode = (byte)pop();
			break;
		case 99: {
			const int y = pop();
			a->_talkPosX = (int16)pop();
			a->_talkPosY = (int16)y;
			break;
		}
		case 198: {
			// Popped into a variable first, because two pops within one argument list would have
			// no fixed order.
			const int value = pop();
			a->setAnimVar((byte)pop(), value);
			break;
		}
		case 215:
		case 216:
			a->_ignoreTurns = sub == 215;
			break;
		case 217:
			a->initActor(2);
			break;
		case 227:
			a->_layer = pop();
			break;
		case 228:
			a->_walkScript = (uint16)pop();
			break;
		case 229:
			a->stopActorMoving();
			a->startAnimActor(a->_standFrame);
			break;
		case 230: {
			const int dir = pop();
			a->_moving &= ~kMovingTurn;
			a->turnToDirection(dir);
			a->setDirection(dir);
			break;
		}
		case 231:
			a->turnToDirection(pop());
			break;
		case 233:
			a->_moving |= kMovingFlag;
			break;
		case 234:
			a->_moving &= ~kMovingFlag;
			break;
		case 235:
			a->_talkScript = (uint16)pop();
			break;
		default:
			error("o6_actorOps: default case %d", sub);
	}
}

void QuarnEngine_v6::o6_putActorAtXY() {
	int room = pop();
	const int y = pop();
	const int x = pop();
	Actor *a = derefActor(pop(), "o6_putActorAtXY");
	// Either number means the room the actor is already in.
	if (room == 0xFF || room == 0x7FFFFFFF) {
		room = a->_room;
	} else {
		// Must run before _room changes: a visible actor who is talking falls silent when sent to
		// a room other than the current one.
		if (a->_visible && _currentRoom != room && getTalkingActor() == a->_number)
			stopTalk();
		// Room 0 is not stored here, but it is still passed to putActor.
		if (room != 0)
			a->_room = (byte)room;
	}
	a->putActor(x, y, room);
}

void QuarnEngine_v6::o6_putActorAtObject() {
	int32 room;
	const int object = popObjectAndRoom(&room);
	Actor *a = derefActor(pop(), "o6_putActorAtObject");
	// This position is used when the object can't be found.
	int x = 160, y = 120;
	if (whereIsObject(object) != -1) {
		int dir;
		getObjectXYPos(object, x, y, dir);
	}
	if (room == 0xFF)
		room = a->_room;
	a->putActor(x, y, room);
}

void QuarnEngine_v6::o6_walkActorTo() {
	const int y = pop();
	const int x = pop();
	derefActor(pop(), "o6_walkActorTo")->startWalkActor(x, y, -1);
}

void QuarnEngine_v6::o6_walkActorToObj() {
	int distance = pop();
	const int object = pop();
	Actor *a = derefActor(pop(), "o6_walkActorToObj");
	// Numbers below _numActors name actors, and the rest name objects.
	if (object >= _numActors) {
		const int where = whereIsObject(object);
		// An object found elsewhere makes the instruction do nothing.
		if (where != WIO_ROOM && where != WIO_FLOBJECT)
			return;
		int x, y, dir;
		getObjectXYPos(object, x, y, dir);
		a->startWalkActor(x, y, dir);
		return;
	}
	if (!isValidActorSlot(object))
		return;
	Actor *target = derefActor(object, "o6_walkActorToObj(2)");
	if (!a->isInCurrentRoom() || !target->isInCurrentRoom())
		return;
	// A distance of 0 asks for one and a half times the target's scaled width: width 24 at scale
	// 255 gives 24 + 12 = 36, and at scale 128 gives 12 + 6 = 18.
	if (distance == 0) {
		const int d = target->_scalex * (int)target->_width / 255;
		distance = d + d / 2;
	}
	// Stops on the side the walker comes from: with the target at 100 and distance 36, a walker at
	// 200 goes to 136 and one at 50 goes to 64. Equal positions count as the left side.
	const int x = target->_pos.x < a->_pos.x ? target->_pos.x + distance : target->_pos.x - distance;
	a->startWalkActor(x, target->_pos.y, -1);
}

void QuarnEngine_v6::o6_faceActor() {
	const int object = pop();
	derefActor(pop(), "o6_faceActor")->faceToObject(object);
}

void QuarnEngine_v6::o6_animateActor() {
	int anim = pop();
	const int act = pop();
	const int s = runningSlotNumber();
	// The random bit is tested last, so a number is drawn only when everything else matches and
	// other animations leave the random sequence alone.
	if (_game.id == GID_TENTACLE && _roomResource == 54 && s == 80 && act == 5 && anim == 13 &&
	    enhancementEnabled(0x80) && _rnd.getRandomBit() == 1)
		anim = 14;
	// Both adjustments come before the animation starts; the second puts actor 6 in room 0 if it
	// wears costume 243.
	if (_game.id == GID_SAMNMAX && s == 202 && enhancementEnabled(0x2)) {
		if (_roomResource == 35 && act == 4 && anim == 14 && getTalkingActor() == 4)
			stopTalk();
		if (_roomResource == 47 && act == 2 && anim == 249) {
			Actor *six = derefActorSafe(6, "o6_animateActor");
			if (six && six->_costume == 243)
				six->putActor(0, 0, 0);
		}
	}
	if (Actor *a = derefActorSafe(act, "o6_animateActor"))
		a->animateActor(anim);
}

void QuarnEngine_v6::o6_getActorMoving() {
	// The raw bits are pushed, not 0 or 1, so an actor with only kMovingFlag set gives 128.
	push(derefActor(pop(), "o6_getActorMoving")->_moving);
}

void QuarnEngine_v6::o6_getActorRoom() {
	const int act = pop();
	// 0 and 255 stand for no actor; asked for often, so never reported.
	if (act == 0 || act == 255) {
		push(0);
		return;
	}
	const Actor *a = derefActorSafe(act, "o6_getActorRoom");
	push(a ? a->_room : 0);
}

void QuarnEngine_v6::o6_getActorWalkBox() {
	const Actor *a = derefActor(pop(), "o6_getActorWalkBox");
	// An actor that ignores boxes reports 0, whatever _walkbox holds.
	push(a->_ignoreBoxes ? 0 : a->_walkbox);
}

void QuarnEngine_v6::o6_getActorCostume() {
	push(derefActor(pop(), "o6_getActorCostume")->_costume);
}

void QuarnEngine_v6::o6_getActorElevation() {
	push(derefActor(pop(), "o6_getActorElevation")->_elevation);
}

void QuarnEngine_v6::o6_getActorWidth() {
	push((int)derefActor(pop(), "o6_getActorWidth")->_width);
}

void QuarnEngine_v6::o6_getActorScaleX() {
	push(derefActor(pop(), "o6_getActorScaleX")->_scalex);
}

void QuarnEngine_v6::o6_getActorAnimCounter() {
	push(derefActor(pop(), "o6_getActorAnimCounter")->_cost.animCounter);
}

void QuarnEngine_v6::o6_getActorLayer() {
	push(derefActor(pop(), "getActorLayer")->_layer);
}

void QuarnEngine_v6::o6_getAnimateVariable() {
	const int var = pop();
	push(derefActor(pop(), "o6_getAnimateVariable")->getAnimVar((byte)var));
}

void QuarnEngine_v6::o6_isActorInBox() {
	const int box = pop();
	const Actor *a = derefActor(pop(), "o6_isActorInBox");
	// Tested from the actor's position rather than _walkbox, so the answer holds for actors that
	// ignore boxes too.
	push(checkXYInBoxBounds(box, a->_pos.x, a->_pos.y) ? 1 : 0);
}

void QuarnEngine_v6::o6_getActorFromXY() {
	const int y = pop();
	const int x = pop();
	push(getActorFromPos(x, y));
}

} // namespace Quarn
