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
	// The save menu's script ends with the cutscene it opened (cutscene.cpp).
	void terminateSaveMenuScript() override;
	// The interface mode 0 to 3 and what it shows; and the cutscene end of this version, which
	// restores the mode and room the cutscene began with.
	void setMode(byte mode);
	void o_endCutscene();
	// This version builds its sentence line itself; until it does, the least form.
	void drawSentence() override { QuarnEngine::drawSentence(); }
	int extraFrameDelay() override;
	void noteCameraMoved() override;
	void noteDrawWork(uint32 objects, uint32 strips) override;
	// The extra ticks that the frame's drawing cost on the original machine.
	int calcV0FrameDelay();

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
