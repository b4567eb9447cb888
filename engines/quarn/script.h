#ifndef ENGINES_QUARN_SCRIPT_H
#define ENGINES_QUARN_SCRIPT_H

// The records of the script machine: its 80 slots, the sentence stack and the cutscene stack.

#include "common/types.h"

namespace Quarn {

enum {
	NUM_SCRIPT_SLOT = 80,
	NUM_SENTENCE = 6,
	kMaxCutsceneNum = 5
};

enum ScriptStatus {
	ssDead = 0,
	ssPaused = 1, // waiting: counting its delay down
	ssRunning = 2
};

enum ScriptWhere {
	WIO_INVENTORY = 0,
	WIO_ROOM = 1,
	WIO_GLOBAL = 2,
	WIO_LOCAL = 3,
	WIO_FLOBJECT = 4
};

struct ScriptSlot {
	uint32 offset = 0;
	int32 delay = 0;
	uint16 number = 0;
	uint16 delayFrames = 0;
	bool freezeResistant = false;
	bool recursive = false;
	bool ranThisFrame = false;
	byte status = ssDead; // bit 0x80: frozen
	byte where = 0;
	byte freezeCount = 0;
	byte cutsceneOverride = 0;
	byte priority = 0;
};

struct Sentence {
	byte verb = 0;
	bool preposition = false;
	uint16 objectA = 0;
	uint16 objectB = 0;
	byte freezeCount = 0;
};

} // namespace Quarn

#endif
