#ifndef ENGINES_QUARN_ACTORS_ACTOR_H
#define ENGINES_QUARN_ACTORS_ACTOR_H

// The actors: one object per actor number, of the class of the game's version. An actor has a
// position in a room, a costume whose limbs it animates, a facing, a walk state and its talk
// settings.

#include "common/array.h"
#include "common/rect.h"
#include "common/serializer.h"
#include "common/types.h"

namespace Quarn {

class BaseCostumeRenderer;
class QuarnEngine;

// The debug channel of actor messages.
enum { kDebugActors = 8 };

// The _top of an actor that drew nothing.
const int32 kNothingDrawn = 2147483647;

// Whether a room strip has usage bits (the rooms hold at most 410 strips).
inline bool stripExists(int strip) {
	return strip >= 0 && strip < 410;
}

// The walk state flags of _moving.
enum { WALK_NEW_LEG = 1, WALK_IN_LEG = 2, WALK_TURN = 4, WALK_LAST_LEG = 8 };

// The version-0 flags byte of an actor.
enum { kActorMiscFlagFreeze = 0x40, kActorMiscFlagHide = 0x80 };

// The limb animation state of an actor; each costume format gives the fields its own meaning.
// animPos 0xFFFF is a limb that is off.
struct CostumeData {
	byte limbKind[16];
	uint16 animCounter;
	byte soundCounter;
	byte soundPos; // version 0
	uint16 stoppedLimbs;
	uint16 animPos[16];
	uint16 animStart[16];
	uint16 animEnd[16];
	uint16 animFrame[16];
	uint16 jumpOffset[16];
	uint16 jumpCount[16];
	uint32 condOffset[16];

	CostumeData() { reset(true); }
	// Every limb off, nothing frozen, the counters 0; the jump and condition fields too when
	// the game's costumes use them.
	void reset(bool akos);
	// What starting the init animation clears: the limbs, the counters and the frozen limbs.
	void resetLimbs();
};

// Where a walk goes and how far its current leg has come.
struct ActorWalkData {
	Common::Point dest; // x -1: none
	byte destbox = 0;
	int16 destdir = 0;
	Common::Point cur;
	byte curbox = 0;
	Common::Point next;
	Common::Point point3; // x 32000: none
	int32 deltaXFactor = 0, deltaYFactor = 0;
	uint16 xfrac = 0, yfrac = 0;
	uint16 xAdd = 0, yAdd = 0;
	int16 facing = 0;

	void reset() {
		*this = ActorWalkData();
		point3.x = 32000;
	}
};

// A point snapped into the walk boxes, with the box it lies in.
struct AdjustBoxResult {
	int16 x = 0, y = 0;
	byte box = 0;
};

class Actor : public Common::Serializable {
public:
	Actor(QuarnEngine *vm, int number);
	~Actor() override {}

	// The actor's record in a save (actor_save.cpp); loading resets the actor first, so that
	// what an older save lacks keeps its reset value.
	void saveLoadWithSerializer(Common::Serializer &s) override;

	// mode -1 resets everything, 1 also the placement, 2 the facing; any other mode the
	// settings only.
	virtual void hideActor();
	virtual void initActor(int mode);
	virtual void setupActorScale();
	// The point in an allowed walk box nearest to (x, y), with that box.
	virtual AdjustBoxResult adjustXYToBeInBox(int dstX, int dstY);
	virtual void setDirection(int direction);
	virtual void turnToDirection(int newDir);
	virtual void prepareDrawActorCostume(BaseCostumeRenderer *bcr);
	virtual void animateCostume();
	virtual void setActorCostume(int c);
	virtual void startAnimActor(int frame);
	virtual bool isPlayer();

	void putActor(int x, int y, int room);
	void putActor(int x, int y) { putActor(x, y, _room); }
	void showActor();
	void adjustActorPos();
	void animateActor(int anim);
	void faceToObject(int object);
	void setBox(int box);
	bool isInCurrentRoom() const;
	bool isInClass(int cls);
	void classChanged(int cls, bool value);
	int getAnimVar(byte var) const;
	void setAnimVar(byte var, int value);
	const byte *getActorName();
	void remapActorPaletteColor(int color, int newColor);
	// Tints the costume's own colours (AKPL, with their RGBS values) by r, g and b out of 256,
	// each entry the nearest colour of the palette within threshold.
	void remapActorPalette(int r, int g, int b, int threshold);
	// The AKPL block of the actor's costume, with the costume in akos; none, with the caller's
	// debug message, when either is missing.
	const byte *findCostumePalette(const char *caller, const byte **akos);
	// Draws the costume when it needs a redraw.
	// In hit-test mode the renderer only tests a point: no redraw is asked for or noted.
	void drawActorCostume(bool hitTestMode = false);
	// The costume's limb state back to its start, with the AKOS fields where the game has them.
	void resetCostumeState();
	// The position in pixels (versions 0 to 2 hold columns of 8 and rows of 2).
	Common::Point getRealPos() const;

	// Walking (actor_walk.cpp). A leg is the straight walk from one box to the next; the
	// factors and accumulators of _walkdata carry it from frame to frame.
	void startWalkActor(int x, int y, int dir);
	virtual void walkActor();
	// Starts a leg towards next; nonzero when it started and goes on after this frame.
	virtual int calcMovementFactor(const Common::Point &next);
	// One step of the leg; nonzero while it goes on.
	virtual int actorWalkStep();
	int updateActorDirection(bool isWalking);
	// The box's direction rules; bit 0x400 when the actor may turn gradually.
	virtual int remapDirection(int dir, bool isWalking);
	// cmd 1 starts walking, 2 only turns, 3 stands.
	void startWalkAnim(int cmd, int dir);
	void stopActorMoving();
	void setActorWalkSpeed(uint newSpeedX, uint newSpeedY);
	// Through which point of box1 the actor leaves for box2 on the way to box3; true when
	// box3's destination lies straight ahead (path finding, boxes.cpp).
	bool findPathTowards(byte box1, byte box2, byte box3, Common::Point &foundPath);

	// Talk (actor_talk.cpp): the talk animation frame, or the actor's talk script.
	void runActorTalkScript(int frame);

	QuarnEngine *_vm;
	Common::Point _pos;
	int32 _top = 0, _bottom = 0;
	uint32 _width = 24;
	byte _number;
	uint16 _costume = 0;
	byte _room = 0;
	byte _talkColor = 15;
	int32 _talkFrequency = 256;
	byte _talkPan = 64;
	byte _talkVolume = 127;
	uint16 _boxscale = 255;
	byte _scalex = 255, _scaley = 255;
	byte _charset = 0;
	byte _moving = 0;
	bool _ignoreBoxes = false;
	byte _forceClip = 0;
	Common::Point _lastValidPos;
	byte _initFrame = 1, _walkFrame = 2, _standFrame = 3, _talkStartFrame = 4, _talkStopFrame = 5;
	bool _needRedraw = false;
	bool _needBgReset = false;
	bool _visible = false;
	byte _shadowMode = 0;
	bool _flip = false;
	byte _frame = 0;
	byte _walkbox = 0;
	int16 _talkPosX = 0, _talkPosY = -80;
	uint16 _talkScript = 0, _walkScript = 0;
	bool _ignoreTurns = false;
	bool _drawToBackBuf = false;
	int32 _layer = 0;
	uint16 _sound[32] = {};
	CostumeData _cost;
	int32 _heOffsX = 0, _heOffsY = 0;
	bool _heSkipLimbs = false;
	uint32 _heCondMask = 0;
	uint32 _hePaletteNum = 0;
	uint32 _heXmapNum = 0;
	uint16 _palette[256] = {};
	int32 _elevation = 0;
	uint16 _facing = 180;
	uint16 _targetFacing = 180;
	uint32 _speedx = 8, _speedy = 2;
	byte _animProgress = 0, _animSpeed = 0;
	bool _costumeNeedsInit = false;
	ActorWalkData _walkdata;
	int16 _animVariable[27] = {};

	// Version 0: the state bits scripts set, and whether the walk entered its next route box
	// this frame.
	byte _stateFlags = 0;
	bool _enteredNewBox = false;
};

// The actors of the HE games: a talking flag and a mask of conditions that the AKOS costume
// programs set and test, a clipping rectangle, drawing offsets handed to the renderer, a
// costume change that hides or shows every limb, and a stamp into the room's background.
class ActorHE : public Actor {
public:
	ActorHE(QuarnEngine *vm, int number) : Actor(vm, number) {}

	void hideActor() override;
	void initActor(int mode) override;
	void prepareDrawActorCostume(BaseCostumeRenderer *bcr) override;
	void setActorCostume(int c) override;

	// Condition n is bit n - 1: 1 to 10 the talk conditions (1 holds while no other does),
	// 17 to 32 the user conditions 1 to 16. A slot outside its range is fatal.
	void setCondition(int slot, int set);
	bool isConditionSet(int slot) const;
	void setUserCondition(int slot, int set);
	bool isUserConditionSet(int slot) const;
	// Makes slot the only talk condition; the user conditions stay.
	void setTalkCondition(int slot);
	bool isTalkConditionSet(int slot) const;

	// Draws the actor at (x, y) once into the room's background, so that it stays there, and
	// once as usual; its extent covers where it was and where it is drawn.
	void drawActorToBackground(int x, int y);

	Common::Rect _heClipRect;
	bool _heIsTalking = false;
	// The texts queued for the actor to say, each with where and in which colour.
	struct TalkQueueEntry {
		int16 posX = 0, posY = 0, color = 0;
		byte sentence[128] = {};
	};
	enum { kTalkQueueSize = 16 };
	TalkQueueEntry _heTalkQueue[kTalkQueueSize];
};

class Actor_v3 : public Actor {
public:
	Actor_v3(QuarnEngine *vm, int number);

	void initActor(int mode) override;
	void setupActorScale() override;
	void walkActor() override;
	int calcMovementFactor(const Common::Point &next) override;
	int actorWalkStep() override;
	// The two gates between box1 and box2 and the points through them; x 32000 is none.
	void findPathTowardsOld(byte box1, byte box2, byte finalBox, Common::Point &p2, Common::Point &p3);
	void saveLoadWithSerializer(Common::Serializer &s) override;

	uint32 _stepThreshold = 0;
	int32 _stepX = 1;
	int32 _facingXYratio;
};

class Actor_v2 : public Actor_v3 {
public:
	Actor_v2(QuarnEngine *vm, int number) : Actor_v3(vm, number) {}

	void initActor(int mode) override;
	void prepareDrawActorCostume(BaseCostumeRenderer *bcr) override;
	bool isPlayer() override;
	AdjustBoxResult adjustXYToBeInBox(int dstX, int dstY) override;
	void walkActor() override;
	int actorWalkStep() override;
	int remapDirection(int dir, bool isWalking) override;
};

class Actor_v0 : public Actor_v2 {
public:
	Actor_v0(QuarnEngine *vm, int number) : Actor_v2(vm, number) {
		for (byte &b : _boxQueue)
			b = 255;
	}

	void saveLoadWithSerializer(Common::Serializer &s) override;
	void initActor(int mode) override;
	// One frame of the walk: a straight walk towards _walkTargetNew, a step at a time and only
	// into the planned next box, sliding along whichever axis stays free when one is blocked.
	void walkActor() override;
	// The nearest point in a box, pulled onto the slanted edge of a border box.
	AdjustBoxResult adjustXYToBeInBox(int dstX, int dstY) override;
	void adjustPosInBorderWalkbox(AdjustBoxResult &result);
	// The talk frames start the talking head, the stand frame the stand command.
	void startAnimActor(int frame) override;
	// The head command of every frame, then one step of every limb.
	void animateCostume() override;
	// A limb whose requested sequence changed starts it from its first frame.
	void restartLimbAnim(int limb);

	// Costume commands: 0-3 walk and 4-7 stand facing left, right, front, back; 12-15 the
	// talking head and 16-19 the head at rest, by old direction code.
	void issueCostumeCommand(int command);
	// Stands facing dir: the stand command of its old code.
	void setDirection(int direction) override;
	// Turns towards _targetFacing; bit 0x80 of _moving while the turn goes on.
	void turnTowardsTarget();
	byte _pendingCommand = 255; // handed to the costume loader

	// The costume command running (255 none), the talk state (bit 7 toggles while talking)
	// and the repeat counts of the command and of each limb. The state bits are _stateFlags.
	byte _currentCommand = 255;
	byte _talkFlags = 0;
	byte _frameRepeat = 0;
	byte _limbRepeatInit[8] = {}, _limbRepeat[8] = {};
	// The straight walk: its target, the next frame's target, and the step accumulators.
	Common::Point _walkTarget, _walkTargetNew;
	byte _stepModulo = 0;
	byte _stepDirX = 0, _stepDirY = 0, _yDominant = 0;
	byte _stepXCount = 0, _stepXInc = 0, _stepYCount = 0, _stepYInc = 0, _stepMaxInc = 0;
	// The planned route: a stack of boxes, 255 an unused entry.
	enum { kBoxQueueSize = 16, kNoBox = 255 };
	byte _boxQueue[kBoxQueueSize];
	byte _boxQueueIndex = 0;
	Common::Array<byte> _boxHistory; // the boxes the route search visited

	// Plans the route from _walkbox to _walkdata.destbox by a depth-first search over the
	// boxes' neighbour lists: afterwards the queue holds the start box at entry 0 and, from the
	// top down, the boxes to walk through. False when no route was found (the queue is empty).
	bool planBoxRoute();
	// Pops the next route box and sets the next straight walk's target; the box, or 255.
	int nextRouteTarget(int destbox, const Common::Point &dest);

	// The straight walk from _stepPos to _walkTarget: 1 when there is nothing to walk.
	int setupStraightWalk();
	// One step along x (y): 1 at the target's x (y), 0 on the way, 3 (4) blocked.
	int stepAlongX();
	int stepAlongY();
	// 0 when _pos lies in _walkbox; the planned next box when _pos entered it; else 255.
	int enterRouteBox();
	// Where the putActor of version 0 leaves the walk: standing at the new place.
	void placeWalkTarget();

	Common::Point _savedPos, _stepPos;
	byte _savedWalkbox = 0, _savedEnteredNewBox = 0;
	bool _limbFlipped[8] = {};

private:
	// Tries _pos at p: kept when it lies in the box walked in or the planned next one.
	bool tryStepTo(const Common::Point &p);
	// Undoes the last trial step.
	void undoTrialStep();
	// One step of coord towards target by the accumulator, then the trial of _stepPos.
	int stepAlong(int16 &coord, int16 target, byte &count, byte inc, int blocked);
	// One unit from a towards b.
	static int16 towards(int16 a, int16 b) { return (int16)(a < b ? a + 1 : a > b ? a - 1 : a); }
	void walkCommand();
	void stopWalk();

	void clearBoxQueue();
	bool queueBox(byte box);
	bool boxVisited(byte box) const;
};

// The camera: normal, or following an actor.
struct Camera {
	int16 curX = 0, curY = 0;
	int16 destX = 0, destY = 0;
	int16 lastX = 0, lastY = 0;
	// Screen-strip columns: a followed actor beyond either makes the camera move.
	int32 leftTrigger = 10, rightTrigger = 30;
	int16 accelX = 0, accelY = 0;
	byte mode = 1;
	byte follows = 0;
	bool movingToActor = false; // catching up with the followed actor
};

} // namespace Quarn

#endif
