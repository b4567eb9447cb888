#ifndef ENGINES_QUARN_QUARN_V6_H
#define ENGINES_QUARN_QUARN_V6_H

// The engine of the version-6 games.

#include "engines/quarn/quarn.h"

namespace Quarn {

class QuarnEngine_v6 : public QuarnEngine {
public:
	QuarnEngine_v6(OSystem *syst, const DetectorResult &dr);
	// The reset gives the game its default cursor, which the scripts may change later.
	void resetQuarn() override;
	void loopHandleActors() override;
	void loopHandleSaveLoad() override;
	void processKeyboard(const Common::KeyState &key) override;
	// Cursors grabbed from the screen and from object images (cursor.cpp).
	void setDefaultCursor() override;
	void setCursorTransparency(int color) override;
	void setCursorHotspot(int x, int y) override;
	void grabCursor(const byte *src, int width, int height, int pitch, bool force) override;
	void setCursorFromImg(int object, int room, int state) override;
	virtual void setGuiFlag(bool flag) { _guiFlag = flag; }
	// Schedules the game that this game's data holds, to run and come back to this moment
	// (embedded_game.cpp); false, after telling the user, when it is not installed.
	bool startEmbeddedGame();

	byte _guiFlag = 0;

	// The stack machine's opcode table, operands and value transfers (script_v6.cpp).
	void setupOpcodes() override;
	// Gives the table's entries their fast forms (script_v5_fast.cpp).
	void assignFastForms();
	// Pops a count and that many values into buffer (capacity entries, the rest 0), the value
	// pushed first at element 0; a count beyond the capacity, or negative, is fatal.
	int popArgumentList(int32 *buffer, int32 capacity);
	int popObjectAndRoom(int32 *room);
	// Virtual, so that an engine of a later version that replaces it gets its own through the
	// table (script_v6_kernel.cpp).
	virtual void o6_kernelSetFunctions();
	void o6_pushByte();
	void o6_pushWord();
	void o6_pushByteVar();
	void o6_pushWordVar();
	void o6_byteArrayRead();
	void o6_wordArrayRead();
	void o6_byteArrayIndexedRead();
	void o6_wordArrayIndexedRead();
	void o6_dup();
	void o6_pop();
	void o6_writeByteVar();
	void o6_writeWordVar();
	void o6_byteArrayWrite();
	void o6_wordArrayWrite();
	void o6_byteArrayIndexedWrite();
	void o6_wordArrayIndexedWrite();
	void o6_byteVarInc();
	void o6_wordVarInc();
	void o6_byteArrayInc();
	void o6_wordArrayInc();
	void o6_byteVarDec();
	void o6_wordVarDec();
	void o6_byteArrayDec();
	void o6_wordArrayDec();
	void o6_dummy();

	// Comparisons, arithmetic, jumps, lists and random numbers (script_v6_arith.cpp).
	void o6_not();
	void o6_eq();
	void o6_neq();
	void o6_gt();
	void o6_lt();
	void o6_le();
	void o6_ge();
	void o6_add();
	void o6_sub();
	void o6_mul();
	void o6_div();
	void o6_land();
	void o6_lor();
	void o6_band();
	void o6_bor();
	void o6_abs();
	void o6_jump();
	void o6_if();
	void o6_ifNot();
	void o6_isAnyOf();
	void o6_pickOneOf();
	void o6_pickOneOfDefault();
	void o6_getRandomNumber();
	void o6_getRandomNumberRange();
	// Moves the script pointer by the offset word that follows when cond holds, else skips it.
	void jumpIf(bool cond);

	// Script arrays (script_v6_arrays.cpp): String resources holding three host-order words
	// (row length, element type, rows) and then the cells, row after row. An array variable
	// holds the resource number, 0 for none.
	enum ArrayType { kBitArray = 1, kNibbleArray = 2, kByteArray = 3, kStringArray = 4, kIntArray = 5 };
	// A fresh array of dim2 + 1 rows of dim1 + 1 cells in the variable; its first cell.
	byte *defineArray(int array, int type, int dim2, int dim1);
	void freeArray(int array);
	int findFreeArraySlot();
	// The header of the variable's array (its byte order repaired), or null.
	byte *lookUpArray(int array);
	// Where the element lies among the array's cells, -1 outside them.
	int64 arrayCellOffset(const byte *header, int array, int index, int base);
	// The cell at row index, column base, and the array's type; null when the variable holds
	// no array. A cell outside the array is fatal, naming who asked.
	byte *arrayCell(int array, int index, int base, const char *who, int &type);
	virtual int readArray(int array, int index, int base);
	// The element, or fallback where the array or the element does not exist.
	int readArrayOr(int array, int index, int base, int fallback);
	int getBannerColor(int slot) override;
	virtual void writeArray(int array, int index, int base, int value);
	void readArrayFromIndexFile(Common::SeekableReadStream &in) override;
	// Shuffles row 0 from column first to column last.
	void shuffleArrayRange(int array, int first, int last);
	void o6_dimArray();
	void o6_dim2dimArray();
	void o6_arrayOps();
	void o6_shuffle();
	void o6_pickVarRandom();
	void o6_findAllObjects();

	// Script control, cutscenes, delays and waits (script_v6_control.cpp).
	int runningSlotNumber() const;
	// Moves the script pointer by offset bytes, never out of its code.
	void moveByOffset(int offset);
	// Back by bytes to the instruction's start, and give up the turn.
	void rewindAndYield(int bytes);
	void delayAndYield(int32 ticks);
	void o6_startScript();
	void o6_startScriptQuick();
	void o6_startScriptQuick2();
	void o6_startObject();
	void o6_startObjectQuick();
	void o6_jumpToScript();
	void o6_stopObjectCode();
	void o6_stopScript();
	void o6_stopObjectScript();
	void o6_isScriptRunning();
	void o6_isRoomScriptRunning();
	void o6_cutscene();
	void o6_endCutscene();
	void o6_beginOverride();
	void o6_endOverride();
	void o6_freezeUnfreeze();
	void o6_breakHere();
	void o6_delay();
	void o6_delaySeconds();
	void o6_delayMinutes();
	void o6_delayFrames();
	void o6_wait();
	void o6_doSentence();
	void o6_stopSentence();
	// The actor that sub-opcode 197 of the actor instructions chose last.
	byte _actorOpsActor = 0;

	// Rooms, the camera, boxes, palettes and resources (script_v6_room.cpp).
	void o6_loadRoom();
	void o6_loadRoomWithEgo();
	void o6_pseudoRoom();
	void o6_roomOps();
	void o6_setBoxFlags();
	void o6_createBoxMatrix();
	void o6_setBoxSet();
	// Copies the payload of the room's set-th block of the tag into the matrix resource.
	void copyBoxSetBlock(int set, uint32 tag, int matrix, const char *what);
	void o6_panCameraTo();
	void o6_actorFollowCamera();
	void o6_setCameraAt();
	void o6_resourceRoutines();
	void o6_getPixel();
	void o6_drawBox();

	// Sounds and music (script_v6_sound.cpp).
	void o6_startSound();
	void o6_stopSound();
	void o6_startMusic();
	void o6_stopMusic();
	void o6_isSoundRunning();
	void o6_soundKludge();
	// Actors (script_v6_actor.cpp).
	void o6_actorOps();
	void o6_putActorAtXY();
	void o6_putActorAtObject();
	void o6_walkActorTo();
	void o6_walkActorToObj();
	void o6_faceActor();
	void o6_animateActor();
	void o6_getActorMoving();
	void o6_getActorRoom();
	void o6_getActorWalkBox();
	void o6_getActorCostume();
	void o6_getActorElevation();
	void o6_getActorWidth();
	void o6_getActorScaleX();
	void o6_getActorAnimCounter();
	void o6_getActorLayer();
	void o6_getAnimateVariable();
	void o6_isActorInBox();
	void o6_getActorFromXY();

	// Objects, classes and the inventory (script_v6_object.cpp).
	void o6_drawObject();
	void o6_drawObjectAt();
	void o6_drawBlastObject();
	void o6_setBlastObjectWindow();
	void o6_stampObject();
	void o6_getState();
	void o6_setState();
	void o6_setOwner();
	void o6_getOwner();
	void o6_setClass();
	void o6_ifClassOfIs();
	void o6_pickupObject();
	void o6_findInventory();
	void o6_getInventoryCount();
	void o6_findObject();
	void o6_getObjectX();
	void o6_getObjectY();
	void o6_getObjectOldDir();
	void o6_getObjectNewDir();
	void o6_setObjectName();
	void o6_distObjectObject();
	void o6_distObjectPt();
	void o6_distPtPt();

	// Verbs (script_v6_verbs.cpp).
	void o6_verbOps();
	void o6_saveRestoreVerbs();
	void o6_getVerbFromXY();
	void o6_getVerbEntrypoint();
	// The verb id sub-opcode 196 of the verb instructions chose last, and its slot.
	int32 _verbOpsVerb = 0, _verbOpsSlot = 0;

	// The cursor, the system and the date (script_v6_system.cpp).
	void o6_cursorCommand();
	void o6_systemOps();
	void o6_getDateTime();

	// Printing and talking (script_v6_text.cpp).
	// Runs one text sub-opcode on the text slot; withActor: sub-opcode 254 pops the actor.
	virtual void decodeParseString(int slot, bool withActor);
	void o6_printLine();
	void o6_printText();
	void o6_printDebug();
	void o6_printSystem();
	void o6_printActor();
	void o6_printEgo();
	void o6_talkActor();
	void o6_talkEgo();
	void o6_stopTalking();
	// The talk instruction; ego: the ego talks, taken only when an actor is taken.
	void talkInstruction(bool ego);
	// The next talk instruction only waits for the message shown and steps over its text.
	bool _talkWaitPending = false;

	// The kernel's numbered operations and queries (script_v6_kernel.cpp).
	void o6_kernelGetFunctions();
	// 1 when the key, or one of the keys of a keypad group, is held.
	int isKeyDown(int code);
};

} // namespace Quarn

#endif
