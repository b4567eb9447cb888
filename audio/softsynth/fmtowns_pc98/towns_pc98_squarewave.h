#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_SQUAREWAVE_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_TOWNS_PC98_SQUAREWAVE_H

#include "audio/softsynth/fmtowns_pc98/towns_pc98_part.h"
#include "common/types.h"

// The PC-98 chips' three square-wave channels with their noise and hardware envelope
// (registers 0x00-0x0D of part 0). Register writes wait in a queue for the next tick, as the
// chip takes them at its own clock.
class TownsPC98_FmSynthSquareWaveSource {
public:
	explicit TownsPC98_FmSynthSquareWaveSource(int rateShift);

	void reset();
	void writeReg(uint8 address, uint8 value);
	// Adds the channels into a block of interleaved stereo internal samples.
	void nextTick(int32 *buffer, uint32 bufferSize);

	void setVolumeIntern(int volA, int volB) { _volume.setVolumes(volA, volB); }
	void setVolumeChannelMasks(int channelMaskA, int channelMaskB) { _volume.setMasks(channelMaskA, channelMaskB); }

	// Amplitudes by volume (16) and by envelope level (32), from the chip's resistor network.
	static void volumeTables(int32 *volume16, int32 *envelope32);

	uint8 registerValue(int address) const { return *_reg[address]; }
	uint32 noiseRegister() const { return _noiseGenerator; }
	uint8 envelopeOutput() const { return _envOut; }

private:
	void applyRegister(uint8 address, uint8 value);
	void tick();

	struct Write {
		uint8 value;
		uint8 address;
	};
	Write _queue[32];
	int _queued = 0;

	uint32 _noiseGenerator = 1;
	uint8 _noiseOutput = 1;
	int _noiseCounter = 0;

	uint8 _envState = 31;    // the step, counting down
	uint8 _attackInvert = 0; // 0 or 31
	uint8 _envOut = 31;
	bool _envRunning = true;
	bool _envContinue = false;
	bool _envAlternate = false;
	int _envCounter = 0;

	int32 _volumeTable[16];
	int32 _envelopeTable[32];

	TownsPC98_TickClock _ticks;

	struct Channel {
		int counter = 0;
		uint8 tone = 0;
		uint8 sample = 0;
		uint8 fine = 0, coarse = 0, volume = 0;
	};
	Channel _channels[3];

	uint8 _noisePeriod = 0, _mixer = 0, _envFine = 0, _envCoarse = 0, _envShape = 0;
	uint8 *_reg[14];

	uint16 _outputLevel = 96;
	TownsPC98_VolumeControl _volume;
};

#endif
