#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_PERCUSSION_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_PERCUSSION_H

#include "audio/softsynth/fmtowns_pc98/towns_pc98_part.h"
#include "common/types.h"

// The 4-bit ADPCM of the rhythm samples: one nibble at a time against the last sample.
struct TownsPC98_RhythmAdpcm {
	static const int16 kStep[49];
	static const int8 kAdjust[8];

	int16 decode(uint8 nibble);

	int16 sample = 0;
	uint8 stepIndex = 0;
};

// Size of the built-in rhythm block: six (offset, size) pairs, then the ADPCM data.
const int kPC98RhythmDataSize = 8216;
extern const uint8 kPC98RhythmData[kPC98RhythmDataSize];

// The six-channel PC-98 chip's rhythm part: six percussion samples (registers 0x10-0x1D of
// part 0).
class TownsPC98_FmSynthPercussionSource {
public:
	// The data is read as the block's header lays it out; an entry that reaches past the
	// block is cut at its end.
	TownsPC98_FmSynthPercussionSource(const uint8 *data, uint32 dataSize, int rateShift);

	void reset();
	void writeReg(uint8 address, uint8 value);
	void nextTick(int32 *buffer, uint32 bufferSize);

	void setVolumeIntern(int volA, int volB) { _volume.setVolumes(volA, volB); }
	void setVolumeChannelMasks(int channelMaskA, int channelMaskB) { _volume.setMasks(channelMaskA, channelMaskB); }

	bool isPlaying(int instrument) const { return _rhythm[instrument].playing; }

private:
	struct Instrument {
		const uint8 *start = nullptr;
		const uint8 *end = nullptr;
		const uint8 *pos = nullptr;
		bool playing = false;
		uint8 level = 0;
		TownsPC98_RhythmAdpcm adpcm;
		int16 samples[2] = {0, 0};
		uint8 toggle = 0;
		int16 out = 0;
	};

	void tick();

	Instrument _rhythm[6];
	uint8 _totalLevel = 63;
	TownsPC98_TickClock _ticks;

	TownsPC98_VolumeControl _volume;
};

#endif
