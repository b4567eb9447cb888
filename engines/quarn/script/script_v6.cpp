// The version-6 stack operands and the instructions that move values between the stack, the
// variables and the arrays.

#include "common/textconsole.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "engines/quarn/script/instruction_rules.h"

namespace Quarn {

// Takes instruction operands from two places: variable and array numbers are fetched inline from
// the script, while values, columns and rows are popped from the stack. Operands come off in the
// reverse of the order in which the script pushed them, so the sequence of pops in a handler fixes
// the meaning of its operands. Plain array instructions work on row 0, and the indexed ones also
// pop a row. The two helpers at the top unpack the compound operands, a counted list and an object
// with its room.
int QuarnEngine_v6::popArgumentList(int32 *buffer, int32 capacity) {
	// The whole buffer is cleared, so entries past the returned count read as 0.
	for (int32 i = 0; i < capacity; ++i)
		buffer[i] = 0;
	// The count lies on top of its items: after pushes of 7, 8, 9 and 3, the buffer holds 7, 8, 9
	// and 3 is returned.
	const int count = pop();
	// Unsigned, so that a negative count is refused with the long ones.
	if ((uint32)count > (uint32)capacity)
		error("Too many items %d in stack list, max %d", count, capacity);
	// Filled from the end, because the last item comes off first.
	for (int i = count - 1; i >= 0; --i)
		buffer[i] = pop();
	return count;
}

// The room was pushed after the object, so it must be popped first.
int QuarnEngine_v6::popObjectAndRoom(int32 *room) {
	*room = pop();
	return pop();
}

void QuarnEngine_v6::o6_pushByte() {
	push(fetchScriptByte());
}

// Fetched signed, so the word 0xFFFF pushes -1; variable and array numbers use the unsigned fetch.
void QuarnEngine_v6::o6_pushWord() {
	push(fetchScriptWordSigned());
}

void QuarnEngine_v6::o6_pushByteVar() {
	push(readVar(fetchScriptByte()));
}

void QuarnEngine_v6::o6_pushWordVar() {
	push(readVar(fetchScriptWord()));
}

void QuarnEngine_v6::o6_byteArrayRead() {
	const int array = fetchScriptByte();
	const int base = pop();
	push(readArray(array, 0, base));
}

void QuarnEngine_v6::o6_wordArrayRead() {
	const int array = fetchScriptWord();
	const int base = pop();
	push(readArray(array, 0, base));
}

void QuarnEngine_v6::o6_byteArrayIndexedRead() {
	const int array = fetchScriptByte();
	const int base = pop();
	// The row was pushed before the column and so lies beneath it.
	const int index = pop();
	push(readArray(array, index, base));
}

void QuarnEngine_v6::o6_wordArrayIndexedRead() {
	const int array = fetchScriptWord();
	const int base = pop();
	const int index = pop();
	push(readArray(array, index, base));
}

void QuarnEngine_v6::o6_dup() {
	const int value = pop();
	push(value);
	push(value);
}

void QuarnEngine_v6::o6_pop() {
	pop();
}

void QuarnEngine_v6::o6_writeByteVar() {
	const uint var = fetchScriptByte();
	writeVar(var, pop());
}

void QuarnEngine_v6::o6_writeWordVar() {
	const uint var = fetchScriptWord();
	writeVar(var, pop());
}

void QuarnEngine_v6::o6_byteArrayWrite() {
	const int array = fetchScriptByte();
	const int value = pop();
	const int base = pop();
	writeArray(array, 0, base, value);
}

void QuarnEngine_v6::o6_wordArrayWrite() {
	const int array = fetchScriptWord();
	const int value = pop();
	const int base = pop();
	writeArray(array, 0, base, value);
}

void QuarnEngine_v6::o6_byteArrayIndexedWrite() {
	const int array = fetchScriptByte();
	const int value = pop();
	const int base = pop();
	const int index = pop();
	writeArray(array, index, base, value);
}

void QuarnEngine_v6::o6_wordArrayIndexedWrite() {
	const int array = fetchScriptWord();
	const int value = pop();
	const int base = pop();
	const int index = pop();
	writeArray(array, index, base, value);
}

void QuarnEngine_v6::o6_byteVarInc() {
	const uint var = fetchScriptByte();
	writeVar(var, Rule::increment(readVar(var), 0));
}

void QuarnEngine_v6::o6_wordVarInc() {
	const uint var = fetchScriptWord();
	writeVar(var, Rule::increment(readVar(var), 0));
}

// The column is popped once and serves both the read and the write. The result is cut to the
// cell's size: 255 in a byte cell becomes 0, and 32767 in an integer cell reads back as -32768.
void QuarnEngine_v6::o6_byteArrayInc() {
	const int array = fetchScriptByte();
	const int base = pop();
	writeArray(array, 0, base, wrapAdd(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_wordArrayInc() {
	const int array = fetchScriptWord();
	const int base = pop();
	writeArray(array, 0, base, wrapAdd(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_byteVarDec() {
	const uint var = fetchScriptByte();
	writeVar(var, Rule::decrement(readVar(var), 0));
}

void QuarnEngine_v6::o6_wordVarDec() {
	const uint var = fetchScriptWord();
	writeVar(var, Rule::decrement(readVar(var), 0));
}

// A byte cell holding 0 becomes 255, since only the low byte of -1 is stored.
void QuarnEngine_v6::o6_byteArrayDec() {
	const int array = fetchScriptByte();
	const int base = pop();
	writeArray(array, 0, base, wrapSub(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_wordArrayDec() {
	const int array = fetchScriptWord();
	const int base = pop();
	writeArray(array, 0, base, wrapSub(readArray(array, 0, base), 1));
}

void QuarnEngine_v6::o6_dummy() {}

} // namespace Quarn
