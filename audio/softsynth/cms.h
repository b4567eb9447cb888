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
		// Below a toggle a sample: the samples from one toggle to the next are runSamples
		// (threshold / remainder) or one more, the more when the distance left exceeds runSpan.
		int64 runSamples, runSpan;
		int out[2]; // the level on each side, the envelope applied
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

	// Frames are made a block at a time, each generator run over the whole block in turn: a
	// channel's square wave does not depend on the others, the noise only on channels 0 and 3,
	// the envelopes only on channels 1 and 4.
	static const int kBlock = 128;
	void mixBlock(int16 *buffer, int frames);
	// Runs a channel's square wave over the frames: the frames at which its level turns (it
	// gives how many), and its edges: the toggles of each frame, or the frames with rising
	// edges and their count (how many such frames in risings).
	template<int kEdges>
	static int runChannel(Channel &c, int frames, int *turns, int *edges, int *risings);
	// A channel's level at each frame from its level before them and its turns.
	static void levelsOf(int level, const int *turns, int count, int frames, int *levels);
	void mixHeld(int16 *buffer, int frames);
	void stepNoise(Noise &n, int steps);
	// Steps the generator by each frame's steps: its low bit after each.
	void noiseBitsOf(Noise &n, const int *steps, int frames, int *bits);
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
