#ifndef ENGINES_QUARN_SCRIPT_SCRIPT_STATE_H
#define ENGINES_QUARN_SCRIPT_SCRIPT_STATE_H

// The script machine's state: the slots, the running script's code and stack, the nested
// calls, cutscenes, sentences and variables, and the opcode table. The engine object derives
// from it, so its members keep their names there.

#include "common/array.h"
#include "engines/quarn/script/script.h"

namespace Quarn {

struct ScriptState {
	// The slots, the running script, cutscenes and sentences.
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
	// Script variables.
	int32 *_quarnVars = nullptr;
	int _numVariables = 0;
	byte *_bitVars = nullptr;
	int _numBitVariables = 0;
	// The inline text's copy (inlineScriptText): held by the engine, not by the instruction, so that a fatal error
	// while printing leaves no copy behind. It ends in kInlineTextEnd zeros, so that an escape cut short by the end
	// reads as ended, never past it.
	enum { kInlineTextEnd = 4 };
	Common::Array<byte> _inlineText;
	// The global variables a read or a write reaches as a plain array access (rebuildDirectVars).
	enum { kDirectVarRange = 0x1000, kDirectRead = 1, kDirectWrite = 2 };
	byte _directVars[kDirectVarRange] = {};
	uint64 _directVarsKey = ~(uint64)0; // with every access left to readVar and writeVar
	bool _byteOperandWords = false;     // set by the version-0 class
	// The code being read, the nested calls, the local variables and the stack.
	ScriptCodeSource *_codeSource = nullptr;
	const byte *const *_scriptBaseCell = &kNoScriptCode;
	const byte *_scriptEnd = nullptr;
	NestedScript _nest[kMaxScriptNesting];
	byte _numNestedScripts = 0;
	int32 _localVars[NUM_SCRIPT_SLOT][26] = {}; // a fresh engine's are 0, as after a reset
	byte _opcode = 0;
	int32 _resultVarNumber = 0;
	int32 _quarnStackPos = 0;
	int32 _vmStack[kScriptStackSize];
	const uint32 *_localScriptOffsets = nullptr;
	int32 _numLocalScripts = 0;
	byte _cutsceneStartSlot = 0xFF;
	bool _showStack = false;
	bool _hexdumpScripts = false;
	// The variable whose writes are printed: 0 every one, -1 none (each reset sets it).
	int _varWatch = 0;
	// Instructions left before a fatal error; 0 means no limit. A guard for tools that run
	// untrusted code, which may loop without ever yielding.
	uint32 _opcodeBudget = 0;
	// Instructions until the quit request is looked at again (countInstruction).
	enum { kQuitCheckInterval = 1 << 16 };
	uint32 _quitCheckCountdown = kQuitCheckInterval;
	OpcodeEntry _opcodes[256];
};

} // namespace Quarn

#endif
