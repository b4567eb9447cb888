// Assembles script source of one byte-code family into bytes.
#ifndef QUARN_TESTGAME_ASSEMBLER_H
#define QUARN_TESTGAME_ASSEMBLER_H

#include "game.h"
#include "opcodes.h"

#include <string>

namespace testgame {

// The family that runs the scripts of a game of this version (HE games: heversion > 0).
AsmFamily asmFamilyFor(int version, int heversion);

// Source: one instruction a line (or separated by ';'), "name:" labels, '#' comments,
// "db" raw bytes and strings, "dw" little-endian words. firstLine numbers the diagnostics.
bool assemble(AsmFamily family, const std::string &source, int firstLine, Bytes &out, Diag &diag);

// Parses a number as the description and the assembler write it (decimal, 0x hex, 'c').
bool parseNumber(const std::string &token, int64_t &value);

} // namespace testgame

#endif
