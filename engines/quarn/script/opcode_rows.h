#ifndef ENGINES_QUARN_SCRIPT_OPCODE_ROWS_H
#define ENGINES_QUARN_SCRIPT_OPCODE_ROWS_H

// The rows of an opcode table as data: a handler, its name and the bytes it fills.

#include "engines/quarn/script/script.h"

#include <cstddef>

namespace Quarn {

template<class Engine>
struct OpcodeRow {
	const char *name;
	void (Engine::*proc)();
	byte bytes[8]; // the bytes it fills, ended by the first 0 after the first entry
};

// Binds each row's handler and name to its bytes.
template<class Engine, size_t N>
void bindOpcodeRows(OpcodeEntry (&table)[256], const OpcodeRow<Engine> (&rows)[N]) {
	for (const OpcodeRow<Engine> &op : rows)
		for (int i = 0; i < 8; ++i) {
			if (i > 0 && op.bytes[i] == 0)
				break;
			OpcodeEntry &e = table[op.bytes[i]];
			e.proc = static_cast<OpcodeProc>(op.proc);
			e.desc = op.name;
		}
}

} // namespace Quarn

#endif
