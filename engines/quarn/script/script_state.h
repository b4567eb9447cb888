#ifndef ENGINES_QUARN_SCRIPT_SCRIPT_STATE_H
#define ENGINES_QUARN_SCRIPT_SCRIPT_STATE_H

// The script machine's state: its slots, the running script's pointers, the cutscene stack,
// the sentences and the variables. The engine object holds it as a part; its members keep
// their names there.

#include "common/types.h"
#include "engines/quarn/script/script.h"

namespace Quarn {

struct ScriptMachineState {
	ScriptSlot _slots[NUM_SCRIPT_SLOT];
	byte _currentScript = 0xFF;
	const byte *_scriptPointer = nullptr;
	const byte *_scriptBase = nullptr;
	byte _cutsceneStackPos = 0;
	uint32 _cutsceneOffset[kMaxCutsceneNum];
	byte _cutsceneSlot[kMaxCutsceneNum];
	int16 _cutsceneData[kMaxCutsceneNum];
	Sentence _sentence[NUM_SENTENCE];
	int32 _sentenceNum = 0;
	// The script variables and bit variables.
	int32 *_quarnVars = nullptr;
	int _numVariables = 0;
	byte *_bitVars = nullptr;
	int _numBitVariables = 0;
};

} // namespace Quarn

#endif
