// Per screen strip, 96 usage bits: bits 1 to 94 name the actors drawn over the strip, bits
// 95 and 96 are the strip's own flags.

#include "common/util.h"
#include "engines/quarn/gfx/screen_state.h"

#include <cassert>

// The strip assertions keep their plain text, which compares an int with a size.
#pragma GCC diagnostic ignored "-Wsign-compare"

namespace Quarn {

void ScreenState::setGfxUsageBit(int strip, int bit) {
	assert(strip >= 0 && strip < ARRAYSIZE(gfxUsageBits) / 3);
	assert(1 <= bit && bit <= 96);
	bit--;
	gfxUsageBits[3 * strip + bit / 32] |= (1u << (bit % 32));
}

void ScreenState::clearGfxUsageBit(int strip, int bit) {
	assert(strip >= 0 && strip < ARRAYSIZE(gfxUsageBits) / 3);
	assert(1 <= bit && bit <= 96);
	bit--;
	gfxUsageBits[3 * strip + bit / 32] &= ~(1u << (bit % 32));
}

bool ScreenState::testGfxUsageBit(int strip, int bit) const {
	assert(strip >= 0 && strip < ARRAYSIZE(gfxUsageBits) / 3);
	assert(1 <= bit && bit <= 96);
	bit--;
	return (gfxUsageBits[3 * strip + bit / 32] & (1u << (bit % 32))) != 0;
}

bool ScreenState::testGfxAnyUsageBits(int strip) const {
	// Bits 95 and 96 are left out.
	static const uint32 masks[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0x3FFFFFFF};
	assert(strip >= 0 && strip < ARRAYSIZE(gfxUsageBits) / 3);
	for (int i = 0; i < 3; ++i)
		if (gfxUsageBits[3 * strip + i] & masks[i])
			return true;
	return false;
}

bool ScreenState::testGfxOtherUsageBits(int strip, int bit) const {
	assert(strip >= 0 && strip < ARRAYSIZE(gfxUsageBits) / 3);
	assert(1 <= bit && bit <= 96);
	bit--;
	uint32 bitmask[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
	bitmask[bit / 32] &= ~(1u << (bit % 32));
	for (int i = 0; i < 3; ++i)
		if (gfxUsageBits[3 * strip + i] & bitmask[i])
			return true;
	return false;
}

bool ScreenState::testGfxStripFlags(int strip) const {
	return testGfxUsageBit(strip, 95) || testGfxUsageBit(strip, 96);
}

} // namespace Quarn
