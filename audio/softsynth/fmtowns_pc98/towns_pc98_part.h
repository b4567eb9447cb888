#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_PART_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_PART_H

#include "common/types.h"

#include <algorithm>

// The ticks of a part's own clock: an accumulator that gains its increment per internal
// sample and runs a tick for each threshold it passes.
struct TownsPC98_TickClock {
	TownsPC98_TickClock(int inc, int limit) : increment(inc), threshold(limit) {}

	// The ticks due with the next internal sample.
	int advance() {
		accumulator += increment;
		int n = 0;
		while (accumulator >= threshold) {
			accumulator -= threshold;
			++n;
		}
		return n;
	}

	const int increment;
	const int threshold;
	int accumulator = 0;
};

// The music and effect volumes (0 to 256) and the channels each applies to; the FM channels,
// the square-wave part and the rhythm part each scale their own output by it.
struct TownsPC98_VolumeControl {
	void setVolumes(int music, int effect) {
		musicVolume = (uint16)std::min(music, 256);
		effectVolume = (uint16)std::min(effect, 256);
	}
	void setMasks(int music, int effect) {
		musicMask = (uint32)music;
		effectMask = (uint32)effect;
	}
	// The music volume first, then the effect volume, each division truncating.
	int32 scale(int32 v, uint32 channelBit) const {
		if (musicMask & channelBit)
			v = v * musicVolume / 256;
		if (effectMask & channelBit)
			v = v * effectVolume / 256;
		return v;
	}

	uint16 musicVolume = 256;
	uint16 effectVolume = 256;
	uint32 musicMask = 0;
	uint32 effectMask = 0;
};

#endif
