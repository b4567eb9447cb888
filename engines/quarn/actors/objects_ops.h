// A part of QuarnEngine's class body, included by engines/quarn/quarn.h inside the class.
// The room objects' operations of the engine object: their records, images and code, the
// owner, state and class tables, and the inventory.
//
// Its members are QuarnEngine's: it includes nothing and declares no type, so the order in which
// quarn.h includes the parts means nothing; what they name stands before the class.
#ifndef QUARN_ENGINE_CLASS_BODY
#error "a part of QuarnEngine's class body: only engines/quarn/quarn.h includes it"
#endif

// The blast objects (actors/object_draw.cpp).
void drawBlastObjects();
void removeBlastObjects();

// Object images (actors/object_draw.cpp). Direction 0 draws every visible strip, +1 the
// leftmost only, -1 the rightmost only.
void drawRoomObjects(int arg);
void drawRoomObject(int slot, int arg);
void drawObject(int slot, int arg);
const byte *getObjectImage(const byte *obim, int state) const;
void updateObjectStates();
void addObjectToDrawQue(int slot);
void removeObjectFromDrawQue(int slot);
void processDrawQue();
void enqueueObject(int number, int x, int y, int width, int height, int scaleX, int scaleY, int image, int mode);
void drawBlastObject(const BlastObject &bo);
void restoreBlastObjectRect(Common::Rect r);

// What the version-5 room instructions call of the objects.
virtual void loadFlObject(int object, int room);
void markObjectRectAsDirty(int object);

// Room objects and the inventory (objects.cpp). Slot n of the room's list is
// _roomObjects[n - 1]; the list grows up to the local-object count less one.
virtual void resetRoomObjects();
// One record from the code block at its offset inside base (held bytes from base).
void resetRoomObject(int slot, const byte *base, uint32 held);
virtual void resetRoomObjectsExtra();
int findLocalObjectSlot();
int getObjectIdFromImage(const byte *obim, uint32 size) const;
// Where an object's code lives: WIO_ROOM, WIO_INVENTORY, WIO_FLOBJECT, or WIO_NOT_FOUND.
int whereIsObject(int object) const;
// The slot of an object in the room's list, -1 when absent.
int getObjectIndex(int object) const;
// The walk-to point (version 6: the state's hotspot) and direction; false without one.
bool getObjectXYPos(int object, int &x, int &y, int &dir);
const byte *getOBIMFromObject(const RoomObject &od);
// The per-object tables, range-checked.
int getOwner(int obj) const;
void putOwner(int obj, int owner);
int getState(int obj) const;
void putState(int obj, int state);
int getObjectRoom(int obj) const;
bool getClass(int obj, int cls) const;
void putClass(int obj, int cls, bool set);
// The class's bit number; the small-header games keep four classes elsewhere.
int mapClassNumber(int cls) const;
bool objIsActor(int obj) const;
int objectIdToIndex(int obj) const;
int makeObjectId(int number) const;
void setObjectState(int obj, int state, int x, int y);
int getObjX(int obj);
int getObjY(int obj);
int getObjNewDir(int obj);
int getObjOldDir(int obj);
static int getDist(int x, int y, int x2, int y2);
int getObjActToObjActDist(int a, int b);
// The distance of two objects, actors or points, scaled by the actors' mean scale; -1
// when an object has no position.
int getDistanceBetween(bool isObj1, int a, int x1, int y1, bool isObj2, int b, int x2, int y2);
// Gives an object the name that follows in the script's code.
void setObjectName(int obj);
// The first free inventory entry; fatal when the inventory is full.
int findInventorySlot() const;
void addObjectToInventory(int obj, int room);
void clearOwnerOf(int obj);
// Versions 4 on close the inventory's gaps, each entry with its code copy.
void compactInventory();
void setOwnerOf(int object, int owner);
int findFlObjectSlot();
void nukeFlObjects(int min, int max);

void clearDrawObjectQue();

// Where objects' code and the inventory are found (object_code.cpp).
// The object's code block and the bytes it may be read over; null when it has none.
const byte *getOBCDFromObject(int object, bool inventoryToo, uint32 *size = nullptr);
uint32 getOBCDOffs(int object) const;
int findInventory(int owner, int index) const;
int getInventoryCount(int owner) const;
int findObject(int x, int y) const;
virtual int getActorFromPos(int x, int y);
// The position of an object or actor: 0 found, -1 when it has none in this room.
int getObjectOrActorXY(int object, int &x, int &y);
int getObjectOrActorWidth(int object);
// The name text of an object or actor, or null.
const byte *getObjOrActorName(int object);
// Finds the blocks of an object that what asks for (foCodeHeader, foImageHeader,
// foCheckAlreadyLoaded); a room without them ends the game. Old bundles leave a missing
// object's blocks null instead.
void findObjectInRoom(ObjectBlocks &fo, int what, int object, int room);
// The bytes of a block from its header's size, cut to the bytes held from its start.
uint32 blockSize(const byte *block, uint32 held) const;
// The first sub-block with the tag inside a big-header block of size bytes; null when there
// is none or the chain breaks.
const byte *findBlockWithin(uint32 tag, const byte *block, uint32 size) const;
// Where the verb table of a small-header or old-bundle code block starts.
uint32 smallCodeHeaderSize() const;
