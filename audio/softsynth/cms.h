#ifndef AUDIO_SOFTSYNTH_CMS_H
#define AUDIO_SOFTSYNTH_CMS_H

#include "audio/cms.h"

namespace CMS {

// One SAA1099: six square-wave channels, two noise generators and two envelope generators,
// rendered at the mixer's rate in exact integer steps of the chip's clock.
class SAA1099 {
public:
	explicit SAA1099(int sampleRate) : _sampleRate(sampleRate) { reset(); }

	void reset();
	void selectRegister(int reg);
	void writeData(int value);
	// Adds the chip's stereo frames into the buffer, clamped.
	void mixInto(int16 *buffer, int frames);

private:
	struct Channel {
		byte amplitude[2]; // 0..15, left and right
		byte frequency;
		byte octave;
		bool frequencyEnable;
		bool noiseEnable;
		int level; // the square wave's state, 0 or 1 (an int: byte stores would alias the counters)
		int64 counter;
		// Derived from the registers when they change.
		int64 increment, threshold; // chip clock steps a sample, and a half period's
		int wholeToggles;           // increment / threshold
		int64 remainder;            // increment % threshold
		int out[2];                 // the level on each side, the envelope applied
	};
	struct Noise {
		byte clock; // 0..3: three fixed rates or the rate of channel 0 / 3
		uint32 lfsr;
		int64 counter;
	};
	struct Envelope {
		bool enabled;
		byte mode;     // 0..7
		bool mirror;   // the right side inverted
		bool threeBit; // steps of two
		bool external; // clocked by selecting its register
		int step;      // 0 .. 2 x 16 - 1 across both halves of a shape
		bool finished;
	};

	struct Edges {
		int toggles; // the noise generators' clock of rate 3
		int rising;  // the envelopes' internal clock
	};
	// One sample of a channel's square wave.
	Edges advance(Channel &c);
	void stepNoise(Noise &n, int steps);
	void stepEnvelope(int which, int steps);
	int envelopeLevel(int which, int side) const;
	void updateChannel(int ch);
	void updateLevels(int ch);

	const int _sampleRate;
	// The fixed noise clocks as whole steps a sample and the remainder, in clock steps.
	int64 _noiseThreshold;
	int _noiseWholeSteps[3];
	int64 _noiseRemainder[3];
	int _selected;
	Channel _channels[6];
	Noise _noise[2];
	Envelope _envelopes[2];
	bool _soundEnable;
	bool _sync;
};

class DOSBoxCMS : public CMS, public Audio::EmulatedChip {
public:
	DOSBoxCMS();
	~DOSBoxCMS() override;

	bool init() override;
	void reset() override;
	void write(int port, int value) override;
	void writeReg(int reg, int value) override;

	bool isStereo() const override { return true; }

protected:
	void generateSamples(int16 *buffer, int numSamples) override;

private:
	void ensureChips();

	int32 _basePort;
	SAA1099 *_chips[2];
};

} // namespace CMS

#endif
