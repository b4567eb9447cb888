#ifndef AUDIO_SOFTSYNTH_SID_H
#define AUDIO_SOFTSYNTH_SID_H

#include "audio/sid.h"

namespace Resid {

// A MOS 6581 emulated from its published behaviour: 24-bit oscillators with the four
// waveforms (combined ones as their AND), ring modulation and sync, the envelope generators
// with their rate and exponential-decay counters, a state-variable filter and the external RC
// filter. It is clocked by whole cycles between output samples.
class SID : public ::SID::SID, public Audio::EmulatedChip {
public:
	explicit SID(::SID::SidType type);

	bool init() override;
	void reset() override;
	void writeReg(int reg, int value) override;
	bool isStereo() const override { return false; }

	// 16.16 chip cycles of one output sample.
	uint32 cyclesPerSample() const { return _cyclesPerSample; }

protected:
	void generateSamples(int16 *buffer, int numSamples) override;

private:
	enum EnvelopeState { kAttack, kDecaySustain, kRelease };
	struct Voice {
		uint16 frequency;
		uint16 pulseWidth; // 12 bits
		byte control;
		byte attackDecay, sustainRelease;
		uint32 accumulator; // 24 bits
		uint32 noise;       // 23-bit shift register
		bool msbRose;       // this sample: the sync source of the next voice
		EnvelopeState state;
		int envelope; // 0..255
		uint32 rateCounter;
		int exponentialCounter;
	};

	void clockVoices(uint32 cycles);
	void clockEnvelope(Voice &v, uint32 cycles);
	int waveform(const Voice &v, int index) const;
	int filterAndMix(const int voices[3]);
	// The filter's coefficients follow its registers.
	void updateFilter();

	const double _clock;
	const float _rate; // the mixer's, fixed for its life
	uint32 _cyclesPerSample;
	uint32 _sampleOffset; // 16-bit fraction of a cycle
	Voice _voices[3];
	uint16 _cutoff; // 11 bits
	byte _resonanceRouting, _modeVolume;
	float _low, _band;                 // the filter's state
	float _externalLow, _externalHigh; // the RC filter's
	float _filterW, _filterQ;
	float _externalLowAlpha, _externalHighAlpha;
};

} // namespace Resid

#endif
