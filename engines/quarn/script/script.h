#ifndef ENGINES_QUARN_SCRIPT_H
#define ENGINES_QUARN_SCRIPT_H

// The records of the script machine: its 80 slots, the sentence stack and the cutscene stack.

#include "common/debug.h"
#include "common/types.h"

namespace Quarn {

class QuarnEngine;

// Whether a debug channel of the script machine prints: a load and a compare while debugging
// is off, so that the traces on the execution path cost nothing then (the channel forms print
// nothing below debug level 0).
inline bool scriptDebugOn(uint32 channel) {
	return g_debugLevel >= 0 && debugChannelEnabled(0, channel);
}

// The scripts' arithmetic: signed 32-bit values that wrap, done in unsigned form so that an
// overflow is defined.
inline int32 wrapAdd(int32 a, int32 b) {
	return (int32)((uint32)a + (uint32)b);
}

inline int32 wrapSub(int32 a, int32 b) {
	return (int32)((uint32)a - (uint32)b);
}

inline int32 wrapMul(int32 a, int32 b) {
	return (int32)((uint32)a * (uint32)b);
}

enum {
	kMaxScriptNesting = 40, // room in the nested-call stack
	kMaxScriptNestingUsed = 15,
	kScriptStackSize = 256,
	kNumLocals = 25,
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
	WIO_NOT_FOUND = -1,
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

struct NestedScript {
	uint16 number = 0;
	byte where = 0xFF;
	byte slot = 0xFF;
};

// Where the script machine finds code: for each resource, the cell in which its address is
// kept, so that a move, expiry or reload shows as a changed cell between two instructions.
class ScriptCodeSource {
public:
	virtual ~ScriptCodeSource() {}
	// The address cell of a code-holding resource, loading it when needed; null when there is
	// no such resource. *size receives the resource's size in bytes. For WIO_INVENTORY the
	// index is the inventory slot, for WIO_FLOBJECT the object's number, for WIO_ROOM the room.
	virtual const byte *const *codeCell(ScriptWhere kind, int index, uint32 *size) = 0;
};

// The address cell of "no code": the machine's cell before any script runs, so that a fetch
// without code is refused by the bounds check rather than reading through a null cell.
extern const byte *const kNoScriptCode;

typedef void (QuarnEngine::*OpcodeProc)();

// The handler of an opcode, with the fast form (script_v5_fast.cpp) that may run the
// instruction in its place. Binding a handler drops the form, so that a form never outlives
// the handler it stands in for.
class OpcodeHandler {
public:
	OpcodeHandler(OpcodeProc proc = nullptr) : _proc(proc) {}
	OpcodeHandler &operator=(OpcodeProc proc) {
		_proc = proc;
		_form = 0;
		return *this;
	}
	operator OpcodeProc() const { return _proc; }
	byte form() const { return _form; }
	void setForm(byte form) { _form = form; }

private:
	OpcodeProc _proc;
	byte _form = 0; // 0: none
};

// One entry of the opcode table: the handler and its name for traces.
struct OpcodeEntry {
	OpcodeHandler proc;
	const char *desc = nullptr;
};

} // namespace Quarn

#endif
