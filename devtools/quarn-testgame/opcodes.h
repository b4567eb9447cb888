// The opcode tables of the byte-code families, as data: each handler with its opcode bytes and
// the operands it reads from the code.
#ifndef QUARN_TESTGAME_OPCODES_H
#define QUARN_TESTGAME_OPCODES_H

#include <cstdint>
#include <vector>

namespace testgame {

enum AsmFamily { kAsmV2, kAsmV3, kAsmV4, kAsmV5, kAsmV6, kAsmHE60, kAsmHE70, kAsmV0 };

// Operand letters of a signature (one letter per operand read from the code):
//   B  byte operand governed by the next parameter bit (variable or immediate byte)
//   W  word operand governed by the next parameter bit (variable or immediate word)
//   P  byte operand governed by the next parameter bit, immediate byte or one-byte variable (v2 words too)
//   r  result position   R indirect result (v2)   v  variable read directly
//   b  immediate byte    w  immediate word        j  jump offset (label or number)
//   l  argument list     s  inline 0-terminated string   m  version-2 message
//   A  version-0 object: a byte, or "cmd" (the sentence's object) through opcode bit 0x40
//   T  version-0 object of a type: a byte "N" (type 0) or "1:N" (type 1), the next parameter
//      bit marking type 1
//   *  the rest is written as typed operands
// In version 0 every operand is one byte (W and w too); jump offsets keep two.
struct OpcodeDef {
	const char *name;
	const char *sig;
	std::vector<uint8_t> bytes;
};

const std::vector<OpcodeDef> &opcodeTable(AsmFamily family);

} // namespace testgame

#endif
