#ifndef ENGINES_QUARN_GFX_NES_TILES_H
#define ENGINES_QUARN_GFX_NES_TILES_H

// The console releases' tile data readers: a byte reader that reads zeros past the end of what
// it holds, and the NES run-length form that every NES table uses.

#include "common/types.h"

namespace Quarn {

struct BoundedBytes {
	const byte *p, *end;
	bool atEnd() const { return p >= end; }
	byte u8() { return p < end ? *p++ : 0; }
	uint16 u16() {
		const uint16 lo = u8();
		return (uint16)(lo | (u8() << 8));
	}
};

// Decodes count bytes of NES runs into dst: a control byte b, n = b & 0x7F; bit 7 set: n
// literal bytes follow, else one byte repeated n times. A run that passes count is cut there
// (its surplus literal bytes are read and dropped). False when the data ended first.
bool decodeNESRuns(BoundedBytes &in, byte *dst, int count);

} // namespace Quarn

#endif
