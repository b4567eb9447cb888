// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The actors' operations of the engine object: actors, their talk and walks, the camera,
// the drawing passes and the walk boxes.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// Actors (actors/actors.cpp). The actor of a number: fatal when there is none, or with
// the safe form a debug message and null.
Actor *derefActor(int id, const char *name);
Actor *derefActorSafe(int id, const char *name);
bool isValidActorSlot(int id) const;
// Shows the actors of the room just entered.
void showActors();
// Places every actor of the room again where it stands.
void refreshActorsInRoom();
void redrawAllActors();
// Talk (actors/actor_talk.cpp). The actor who talks: 0 nobody, 255 the narrator.
int getTalkingActor();
// Also keeps the talking actor in the backend's view.
void setTalkingActor(int n);
// Starts the message of the actor in _actorToPrintStrFor (0xFF: the narrator).
virtual void actorTalk(const byte *msg);
void resetV1ActorTalkColor();

// The number of the running script, -1 for none.
int runningScriptNumber() const;
// Walks that the instructions start (actors/actor_walk.cpp).
void walkActorToActor(int actor, int toActor, int distance);
// Where an actor walking to another stops, distance pixels (or character cells) short.
Common::Point walkToActorPoint(Actor *a, Actor *to, int distance);
void walkActorToObject(int actor, int object);
virtual void setCameraFollows(Actor *a, bool setCamera = false);

void walkActors();
// The camera (actors/camera.cpp): the per-frame step, the follow-actor instruction's form,
// and the visible strips and the room area's scroll after a change of the camera.
virtual void moveCamera();
void actorFollowCamera(int act);
void cameraMoved();
bool cameraSnaps();
void clampCameraToLimits(int16 &x);
void runScrollScript();

// The AKOS costumes' command queue (actors/akos_sequencer.cpp).
void akos_queCommand(byte cmd, Actor *a, int param1, int param2);
virtual void akos_processQueue();
// The HE actors' clipping rectangles (actors/actor_he.cpp): actor -1 sets the default that
// initActor gives; all four -1 give an actor the default. Stored only: no drawing reads it.
void setActorClippingRect(int actor, int left, int top, int right, int bottom);
// The actors' drawing passes (actors/actor_draw.cpp).
virtual void setActorRedrawFlags();
virtual void resetActorBgs();
// Restores the background under the actors drawn over each visible strip that need it:
// those that moved or asked for it, or with onlyBgReset only those that asked.
void restoreActorBackgrounds(bool onlyBgReset);
virtual void processActors();
void playActorSounds();
// Marks for drawing every actor that shares a visible strip with another.
void markOverlappingActors();
// Whether actor a is drawn before actor b: the depth order.
bool drawsBefore(const Actor *a, const Actor *b) const;

// Walk boxes and the route table (actors/boxes.cpp).
// The box value that means no box: 255 in the small-header versions, else 0.
int invalidBox() const {
	return (_game.features & GF_SMALL_HEADER) ? 255 : 0;
}
byte getNumBoxes();
// The record of a box; null when the room has no boxes. A box beyond them is fatal.
byte *getBoxBaseAddr(int box);
BoxCoords getBoxCoordinates(int box);
byte getBoxFlags(int box);
void setBoxFlags(int box, int value);
byte getMaskFromBox(int box);
int getBoxScale(int box);
void setBoxScale(int box, int scale);
int getScale(int box, int x, int y);
int getScaleFromSlot(int slot, int x, int y);
void convertScaleTableToScaleSlot(int slot);
bool checkXYInBoxBounds(int box, int x, int y);
// The squared distance from (x, y) to the nearest point of the box's outline, and that
// point; 0xFFFFFF (the point untouched) when every edge is farther than 4095 either way.
uint getClosestPtOnBox(const BoxCoords &box, int x, int y, int16 &outX, int16 &outY);
int findBoxAtPoint(int x, int y);
// The route table after its leading 0xFF, and where it ends; null without one.
const byte *getBoxMatrixBaseAddr(const byte **end = nullptr);
void createBoxMatrix();
// The box to enter next from box from on the way to box to, or -1.
int getNextBox(byte from, byte to);
virtual bool areBoxesNeighbors(int box1, int box2);

// The camera's script operations (actors/camera.cpp).
virtual void setCameraAt(int x, int y);
virtual void panCameraTo(int x, int y);
void setCameraNormalAt(int x);

// True when an actor in the current room wears the costume.
bool isCostumeInUse(int costume) const;

// Resets every actor (actors/actors.cpp).
void resetActors();
// Ends the talk (actors/actor_talk.cpp).
void stopTalk();
