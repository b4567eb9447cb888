#ifndef ENGINES_QUARN_PLAYERS_NES_SOUND_UNIT_H
#define ENGINES_QUARN_PLAYERS_NES_SOUND_UNIT_H

// The NES sound unit (the 2A03's APU) without its sample channel: two pulses, the triangle and
// the noise, clocked at the NTSC CPU rate of 1789773 cycles a second. Registers are numbered
// from 0x4000. Each output sample jumps from event to event (timer expiry, frame-sequencer
// step, end of sample) and averages the four levels over the sample's cycles.

#include "common/types.h"

namespace Quarn {

struct NesPulseVoice {
	bool halt = false;
	int period = 0;
	int dutyPosition = 1;
	int length = 0;
	int level = 0;
	int timer = 1;
	int envelopePeriod = 0;
	bool constant = false;
	int duty = 0;
	int sweepPeriod = 0;
	bool sweepNegate = false;
	int sweepShift = 0;
	bool sweepEnable = false;
	int volume = 0;
	int envelopeDivider = 1;
	int envelopeLevel = 0;
	int sweepDivider = 1;
	bool lengthEnabled = false;
	bool valid = false;
	bool active = false;
	bool envelopeRestart = false;
	bool sweepReload = false;

	void refresh();
	void expire();
	void quarterFrame();
	void halfFrame();
	// Inactive, it stays silent until a write or a frame event.
	bool idle() const { return !active; }
	void skip(int cycles);
};

struct NesTriangleVoice {
	bool control = false;
	int period = 0;
	int position = 1;
	int length = 0;
	int level = 0;
	int timer = 1;
	int linearReloadValue = 0;
	int linear = 0;
	bool lengthEnabled = false;
	bool active = false;
	bool linearReload = false;

	void refresh();
	void expire();
	void quarterFrame();
	void halfFrame();
	// Stopped it holds its step; below period 4 it gives 0 whatever its step.
	bool idle() const { return !active || period < 4; }
	void skip(int cycles);
};

struct NesNoiseVoice {
	bool halt = false;
	int periodIndex = 0;
	uint16 shift = 1;
	int length = 0;
	int level = 0;
	int timer = 1;
	int envelopePeriod = 0;
	bool constant = false;
	bool shortMode = false;
	int volume = 0;
	int envelopeDivider = 1;
	int envelopeLevel = 0;
	bool lengthEnabled = false;
	bool envelopeRestart = false;

	void updateLevel();
	void expire();
	void quarterFrame();
	void halfFrame();
	// Past its length it holds its level; the shift register still runs.
	bool idle() const { return length == 0; }
	void skip(int cycles);
};

class NesSoundUnit {
public:
	static const int kCpuClock = 1789773;
	static const int kLengthTable[32];
	static const int kNoisePeriods[16];

	explicit NesSoundUnit(int outputRate);
	void reset();
	// Register 0..21 (0x4000 + r); other numbers are ignored.
	void write(int reg, int value);
	// Bit i set while channel i's length counter runs.
	int status() const;
	// One averaged output sample, -13696 .. 13184.
	int16 sample();
	// The same samples as n calls of sample(), each voice run once over the whole stretch.
	void render(int16 *out, int n);

	const NesPulseVoice &pulse(int k) const { return _pulse[k]; }
	const NesTriangleVoice &triangle() const { return _triangle; }
	const NesNoiseVoice &noise() const { return _noise; }

private:
	static constexpr int kChunk = 1024;
	void renderChunk(int16 *out, int n);

	int _rate;
	int _remainder = 0;
	int _frameCounter = 1;
	int _frameStep = 0;
	NesPulseVoice _pulse[2];
	NesTriangleVoice _triangle;
	NesNoiseVoice _noise;
};

} // namespace Quarn

#endif
