#ifndef COMMON_COMPRESSION_CRC32_H
#define COMMON_COMPRESSION_CRC32_H

// The CRC-32 of ZIP and gzip: reflected polynomial 0xEDB88320, initial value and final
// exclusive-or 0xFFFFFFFF.

#include "common/types.h"

namespace Common {

class CRC32 {
public:
	static const uint32 kInitial = 0xFFFFFFFF;
	static const uint32 kFinalXor = 0xFFFFFFFF;

	// The CRC of a whole block.
	static uint32 crc(const void *data, size_t len) { return finalize(update(init(), data, len)); }

	// Piecewise: state = init(); state = update(state, ...) ...; result = finalize(state).
	static uint32 init() { return kInitial; }
	static uint32 update(uint32 state, const void *data, size_t len);
	static uint32 finalize(uint32 state) { return state ^ kFinalXor; }

	// Entry i of the byte-wise table.
	static uint32 tableEntry(byte i);
};

} // namespace Common

#endif
