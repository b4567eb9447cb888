#ifndef ENGINES_QUARN_QUARN_V5_H
#define ENGINES_QUARN_QUARN_V5_H

// The engine of the version-5 games.

#include "engines/quarn/quarn.h"

namespace Quarn {

class QuarnEngine_v5 : public QuarnEngine {
public:
	QuarnEngine_v5(OSystem *syst, const DetectorResult &dr);
	// Saves: the engine's state, then the cursor images (saveload_resources.cpp).
	void saveLoadWithSerializer(Common::Serializer &s) override;
	void saveLoadVersionFields(Common::Serializer &s) override;
	int saveLoadVersionExtras(Common::Serializer &s) override;
	void loopHandleActors() override;
	void loopHandleSaveLoad() override;
	// The built-in cursors (cursor.cpp).
	void animateCursor() override;
	void resetCursors() override;
	void setBuiltinCursor(int index) override;

	// The opcode table and its operand decoders (opcodes_v5.cpp).
	void setupOpcodes() override;
	// Gives the table's entries their fast forms (script_v5_fast.cpp).
	void assignFastForms();
	virtual int getVar();
	virtual int getVarOrDirectByte(byte mask);
	virtual int getVarOrDirectWord(byte mask);
	virtual void getResultPos();
	void setResult(int value) { writeVar(_resultVarNumber, value); }
	virtual int readArgumentList(int *out);
	virtual void jumpRelative(bool cond);
	void o5_jumpRelative();
	void o5_stopObjectCode();
	void o5_breakHere();
	void o5_move();
	void o5_increment();
	void o5_add();
	void o5_isLess();
	void o5_move_segafix();

	// Control (script_v5_control.cpp).
	int currentSlotNumber() const;
	uint32 codeOffset() const;
	// Back to the opcode byte, given the offset just after it, and give up the turn.
	void rewindAndBreak(uint32 afterOpcode);
	bool workaroundJollyRoger(byte opcode, int value);
	void o5_startScript();
	void o5_chainScript();
	void o5_stopScript();
	void o5_stopObjectScript();
	void o5_isScriptRunning();
	void o5_freezeScripts();
	void o5_cutscene();
	void o5_endCutscene();
	void o5_beginOverride();
	void o5_delay();
	void o5_delayVariable();
	void o5_wait();
	void o5_doSentence();
	void o5_startObject();
	void o5_debug();
	void o5_dummy();

	// Tests and arithmetic (script_v5_arith.cpp).
	uint fetchVarWord();
	void o5_isEqual();
	void o5_isNotEqual();
	void o5_isGreater();
	void o5_isGreaterEqual();
	void o5_isLessEqual();
	void o5_equalZero();
	void o5_notEqualZero();
	void o5_subtract();
	void o5_multiply();
	void o5_divide();
	void o5_and();
	void o5_or();
	void o5_decrement();
	void o5_getRandomNr();
	void o5_setVarRange();
	void o5_expression();

	// Actors (script_v5_actor.cpp).
	// Moves the script pointer over code a correction leaves out; fatal past the code's end.
	void skipCode(int bytes);
	void o5_putActor();
	void o5_putActorAtObject();
	void o5_putActorInRoom();
	void o5_walkActorTo();
	void o5_walkActorToObject();
	void o5_walkActorToActor();
	void o5_animateActor();
	void o5_faceActor();
	void o5_actorFollowCamera();
	void o5_actorOps();
	void actorOpsPalette(Actor *a, int index, int color);
	void o5_actorFromPos();
	void o5_getActorRoom();
	void o5_getActorCostume();
	void o5_getActorElevation();
	void o5_getActorFacing();
	void o5_getActorMoving();
	void o5_getActorScale();
	void o5_getActorWalkBox();
	void o5_getActorWidth();
	void o5_getAnimCounter();
	void o5_getActorX();
	void o5_getActorY();
	void o5_getDist();
	void o5_getClosestObjActor();
	void o5_isActorInBox();

	// Objects and the inventory (script_v5_object.cpp).
	void o5_drawObject();
	void o5_setState();
	void o5_getObjectState();
	void o5_setClass();
	void o5_ifClassOfIs();
	void o5_setOwnerOf();
	void o5_getObjectOwner();
	void o5_pickupObject();
	void o5_findObject();
	void o5_findInventory();
	void o5_getInventoryCount();
	void o5_setObjectName();
	void o5_getVerbEntrypoint();
	void o5_drawBox();

	// Verbs and the player's input (script_v5_verbs.cpp).
	void o5_verbOps();
	void o5_saveRestoreVerbs();
	void o5_cursorCommand();

	// Rooms, the camera, resources and the system (script_v5_room.cpp).
	// A room number of the scripts, refused outside 0 to 255.
	int checkRoomNumber(int room, const char *desc);
	void o5_loadRoom();
	void o5_loadRoomWithEgo();
	void o5_pseudoRoom();
	void o5_roomOps();
	void roomOpsScreenEffect(int effect);
	void roomOpsTownsDisplay(int control);
	void roomOpsSaveOrLoadString(bool save);
	void o5_resourceRoutines();
	void o5_setCameraAt();
	void o5_panCameraTo();
	void o5_lights();
	void o5_matrixOps();
	void o5_systemOps();

	// Sounds and music (script_v5_sound.cpp).
	void o5_startSound();
	void o5_stopSound();
	void o5_startMusic();
	void o5_stopMusic();
	void o5_isSoundRunning();
	void o5_soundKludge();

	// Printing and the string resources (script_v5_text.cpp).
	void o5_print();
	void o5_printEgo();
	virtual void decodeParseString();
	void o5_stringOps();
	void o5_getStringWidth();
	void printSpeechCue();
	void correctTextColor(StringTab &st);
	void loomCDSpeech();
	void printScriptText(int slot);
	// The text a game's correction prints instead; may change the slot's colour.
	Common::Array<byte> correctScriptText(int slot, const Common::Array<byte> &text);
};

} // namespace Quarn

#endif
