#ifndef ENGINES_QUARN_QUARN_V0_H
#define ENGINES_QUARN_QUARN_V0_H

// The engine of the version-0 games.

#include "engines/quarn/quarn_v2.h"

namespace Quarn {

class QuarnEngine_v0 : public QuarnEngine_v2 {
public:
	QuarnEngine_v0(OSystem *syst, const DetectorResult &dr);
	// Saves: the version-2 fields, then the mode, the lights and the sentence being built.
	void saveLoadVersionFields(Common::Serializer &s) override;
	int saveLoadVersionExtras(Common::Serializer &s) override;

	void quarnLoop(int delta) override;
	// The version-2 reset, then the fixed verbs, which no version-0 instruction makes.
	void resetQuarn() override;
	// The save menu's script ends with the cutscene it opened (cutscene.cpp).
	void terminateSaveMenuScript() override;
	// The interface mode 0 to 3 and what it shows; and the cutscene end of this version, which
	// restores the mode and room the cutscene began with.
	void setMode(byte mode);
	void o_endCutscene();
	// The sentence line is drawn from the verb and objects being built (script_v0.cpp).
	void drawSentence() override { drawSentenceLine(); }
	void drawSentenceLine();
	// The line's text: at most 40 characters, the '@' fillers not counted, within its buffer.
	static void sentenceLineText(const char *sentence, byte (&text)[88]);
	int extraFrameDelay() override;
	void noteCameraMoved() override;
	void noteDrawWork(uint32 objects, uint32 strips) override;
	// The extra ticks that the frame's drawing cost on the original machine.
	int calcV0FrameDelay();

	// The opcode table and its decoders (opcodes_v0.cpp): every operand is one byte, only the
	// jump offsets keep two.
	void setupOpcodes() override;
	int getActiveObject() override;
	void decodeParseString() override;
	// The object of a number and a type: 0 and 1 room objects, 2 an actor.
	static int objectV0(int number, int type);
	enum { kV0MessageBufferSize = 520, kSentenceLineBufferSize = 88 };

	// The handlers of this version (script_v0.cpp).
	void o_stopCurrentScript();
	void o_nop();
	void o_screenPrepare();
	void o_setMode();
	void o_cutscene();
	void o_doSentence();
	// Compares an object byte with the second object of the sentence being executed.
	bool equalsActiveObject2(int id) const;
	void o_ifEqualActiveObject2();
	void o_ifNotEqualActiveObject2();
	void o_print();
	void o_printEgo();
	void o_pickupObject();
	void o_setObjectName();
	void o_setOwnerOf();
	void o_getObjectOwner();
	void o_walkActorToObject();
	void o_putActorAtObject();
	void o_animateActor();
	void o_getActorMoving();
	void o_getClosestActor();
	void o_setActorBitVar();
	void o_getActorBitVar();
	void o_loadRoomWithEgo();
	void o_lights();
	// The byte of the bit variables that an index names, range-checked.
	byte &bitVarByte(int index);
	void o_setBitVar();
	void o_getBitVar();
	void o_loadSound();
	void o_loadCostume();
	void o_loadScript();
	void o_loadRoom();
	void o_lockSound();
	void o_lockCostume();
	void o_lockScript();
	void o_lockRoom();
	void o_unlockSound();
	void o_unlockCostume();
	void o_unlockScript();
	void o_unlockRoom();

	struct {
		bool cameraMoved = false;
		int32 objectCount = 0;
		int32 objectStripCount = 0;
		int32 actorCount = 0;
		int32 costumeFrameCount = 0;
	} _v0Delay;
	byte VAR_IS_SOUND_RUNNING = 0xFF;
	byte VAR_ACTIVE_OBJECT2 = 0xFF, VAR_ACTIVE_VERB = 0xFF;

	enum {
		kVerbGive = 3,
		kVerbNewKid = 7,
		kVerbPush = 9,
		kVerbRead = 12,
		kVerbWalkTo = 13,
		kVerbPickUp = 14,
		kVerbWhatIs = 15
	};
	enum { kWalkToObjectStateDone = 0, kWalkToObjectStateWalk = 1, kWalkToObjectStateTurn = 2 };
	int getCurrentLights() override { return _currentLights; }
	bool areBoxesNeighbors(int box1, int box2) override;
	// The neighbours of a box, as the room's box table lists them.
	Common::Array<byte> boxNeighbours(int box);
	// An actor's object identifier: actors are objects of type 2.
	static int makeActorObjectId(int actor) { return actor | 0x200; }

	// The sentence the engine runs itself (sentence.cpp).
	void checkAndRunSentenceScript() override;
	bool checkPendingWalkAction();
	void walkToActorOrObject(int object);
	virtual void runSentenceScriptV0();
	void resetSentence() override;

	// The sentence the player builds from clicks (verbs_v0.cpp).
	void processInput() override;
	void checkExecVerbs() override;
	int activeVerbPrep();
	int getVerbPrepId();
	bool isSentenceComplete();
	void verbExec();
	void switchKid(int index);
	void drawDemoLine(int line);
	void drawDemoScreen();

	int32 _cmdVerb = 0, _cmdObject = 0, _cmdObject2 = 0;           // the sentence being executed
	int32 _activeVerb = 13, _activeObject = 0, _activeObject2 = 0; // the sentence being built
	int32 _sentenceNestedCount = 0;
	int32 _walkToObject = 0;
	int32 _walkToObjectState = 0; // 0 none, 1 walking, 2 arrived and turned
	byte _currentMode = 0;        // 1: the mode without walking
	bool _redrawSentenceLine = false;
	bool _drawDemo = false;
	byte _currentLights = 11; // 0 dark, 4 flashlight, 11 lights on
};

} // namespace Quarn

#endif
