#ifndef AUDIO_SOFTSYNTH_FMTOWNS_PC98_FMSYNTH_OPERATOR_H
#define AUDIO_SOFTSYNTH_FMTOWNS_PC98_FMSYNTH_OPERATOR_H

#include "audio/softsynth/fmtowns_pc98/fmsynth_tables.h"
#include "audio/softsynth/fmtowns_pc98/towns_pc98_part.h"

// One FM operator: a sine oscillator read as a log attenuation, with its envelope.
class TownsPC98_FmSynthOperator {
public:
	enum EnvelopeState { kIdle = 0, kAttack = 1, kDecay = 2, kSustain = 3, kRelease = 4 };

	TownsPC98_FmSynthOperator(const TownsPC98_FmSynthTables &tables, int rateShift);

	void reset();
	void keyOn();
	void keyOff();

	// Frequency register bytes; the low byte applies the latched high byte and clears it.
	void frequencyHigh(uint8 value) { _frequencyLatch = (uint16)((value & 0x3F) << 8); }
	void frequencyLow(uint8 value);

	void detuneMultiple(uint8 value);
	void totalLevel(uint8 value) { _totalLevel = (value & 0x7F) << 3; }
	// Answers true when the key-scale shift changed, so the channel must recalculate.
	bool keyScaleAttack(uint8 value);
	void decayRate(uint8 value);
	void sustainRate(uint8 value);
	void sustainLevelRelease(uint8 value);
	void ssgEnvelope(uint8 value);
	void feedbackLevel(int fb) { _feedbackShift = fb ? fb + 6 : 0; }

	// Phase increment and key scaling from the current frequency and detune.
	void recalculate();

	// One internal sample. S1 passes its feedback pair and hands on last sample's output.
	void generate(int32 modulation, int32 *feedback, int32 *destination);

	int envelopeState() const { return _state; }
	int32 envelopeLevel() const { return _level; }
	bool isKeyOn() const { return _key; }
	uint8 keyCode() const { return _keyCode; }
	uint32 phaseIncrement() const { return _phaseIncrement; }

private:
	struct RateEntry {
		uint8 index;
		uint8 shift;
	};

	void recalculateRates();
	RateEntry rateFor(int n) const;
	RateEntry attackEntry() const;
	void envelopeTick();
	// Runs one state's rule at the current tick; attack may run the next state's rule too.
	void runState();
	void enterAfterAttack() { _state = _sustainLevel ? kDecay : kSustain; }
	bool ssgOn() const { return (_ssgMode & 8) != 0; }

	const TownsPC98_FmSynthTables &_tables;

	int _state = kIdle;
	bool _key = false;
	int _feedbackShift = 0;
	int _multiple = 1;
	int32 _totalLevel = 1016;
	uint8 _keyScaleShift = 3;
	uint8 _keyScaleValue = 0;
	int _attackRate = 0;
	int _decayRate = 0;
	int _sustainRate = 0;
	int _releaseRate = 0;
	int _ssgMode = 0;
	uint32 _tickCount = 0;
	int32 _sustainLevel = 0;
	uint8 _amplitudeModulation = 0; // kept, no effect
	uint32 _phaseBase = 0;
	uint16 _frequencyLatch = 0;
	uint8 _keyCode = 0;
	uint32 _phase = 0;
	uint32 _phaseIncrement = 0;
	int _ssgFlags = 0;
	uint8 _ssgSpeedShift = 0;
	const int32 *_detuneRow;
	TownsPC98_TickClock _ticks;
	int32 _level = 1023;
	RateEntry _attack = {144, 0}, _decay = {144, 0}, _sustain = {144, 0}, _release = {144, 0};
};

// Inline: it runs for every operator at every internal sample.
inline void TownsPC98_FmSynthOperator::envelopeTick() {
	for (int n = _ticks.advance(); n > 0; --n) {
		++_tickCount;
		runState();
	}
}

inline void TownsPC98_FmSynthOperator::generate(int32 modulation, int32 *feedback, int32 *destination) {
	if (_state == kIdle)
		return;

	envelopeTick();

	int32 level = _level;
	if (_state != kRelease && ssgOn() && (_ssgFlags & 4))
		level ^= 1023;
	const int32 attenuation = _totalLevel + level;
	if (_ssgFlags & 0x40)
		_ssgFlags ^= 0x10;
	if (_ssgFlags & 2)
		_ssgFlags ^= 4;

	uint32 phaseMod;
	if (feedback) {
		phaseMod = _feedbackShift ? ((uint32)(feedback[0] + feedback[1]) << _feedbackShift) : 0;
		feedback[0] = feedback[1];
	} else {
		phaseMod = (uint32)modulation << 15;
	}

	int32 out = 0;
	if (attenuation <= 831) {
		const int32 n = _tables.sine[(((_phase & 0xFFFF0000u) + phaseMod) >> 16) & 1023] + (attenuation << 3);
		if (n <= 6655)
			out = _tables.level[n];
	}

	if (feedback) {
		feedback[1] = out;
		_phase += _phaseIncrement;
		*destination += feedback[0];
	} else {
		_phase += _phaseIncrement;
		*destination += out;
	}
}

#endif
