/*
 * Keeps one operator's register values and steps its envelope. Register writes store raw rates,
 * which recalculateRates combines with the key-scale value into table entries; frequency and
 * detune writes reach the phase increment only through recalculate. generate advances the tick
 * count and calls runState for each tick. _level is an attenuation: 0 is loudest, 1023 silent, so
 * attack counts down and the other states count up.
 */
#include "audio/softsynth/fmtowns_pc98/fmsynth_operator.h"

TownsPC98_FmSynthOperator::TownsPC98_FmSynthOperator(const TownsPC98_FmSynthTables &tables, int rateShift)
    : _tables(tables), _detuneRow(tables.detune), _ticks(48 >> rateShift, 144) {
	reset();
}

void TownsPC98_FmSynthOperator::reset() {
	keyOff();
	_level = 1023;
	_keyCode = 0;
	_keyScaleValue = 0;
	_frequencyLatch = 0;
	frequencyLow(0);
	_detuneRow = _tables.detune;
	_keyScaleShift = 3;
	_multiple = 1;
	_attackRate = _decayRate = _sustainRate = _releaseRate = 0;
	_ssgMode = 0;
	_ssgSpeedShift = 0;
	_feedbackShift = 0;
	_totalLevel = 1016;
	recalculateRates();
}

// A key-on while the key is down does nothing. Otherwise the attack starts from the present level,
// not from silence, and _ssgFlags takes a fresh copy of the mode since generate and runState alter
// it.
void TownsPC98_FmSynthOperator::keyOn() {
	if (_key)
		return;
	_key = true;
	_phase = 0;
	_state = kAttack;
	_ssgFlags = _ssgMode;
}

void TownsPC98_FmSynthOperator::keyOff() {
	if (!_key)
		return;
	_key = false;
	if (_state != kIdle)
		_state = kRelease;
}

// With 0x22 latched and 0x69 written, v is 0x2269: f = 617, block = 4, key code 16, and the table
// value is shifted right by 3.
void TownsPC98_FmSynthOperator::frequencyLow(uint8 value) {
	const uint16 v = (uint16)((_frequencyLatch & 0xFF00) | value);
	const int f = v & 0x7FF;
	const int block = (v >> 11) & 7;
	_keyCode = (uint8)((block << 2) + (f < 896 ? 0 : f < 1024 ? 1 : f < 1152 ? 2 : 3));
	_phaseBase = (uint32)(_tables.frequency[f << 1] >> (7 - block));
	_frequencyLatch = 0;
}

void TownsPC98_FmSynthOperator::detuneMultiple(uint8 value) {
	_detuneRow = _tables.detune + 32 * ((value >> 4) & 7);
	const int mul = value & 0x0F;
	// Kept in halves so that 0 can mean one half: 0 gives 1, 3 gives 6, and recalculate shifts the
	// product right by one.
	_multiple = mul ? mul << 1 : 1;
}

bool TownsPC98_FmSynthOperator::keyScaleAttack(uint8 value) {
	_attackRate = value & 0x1F;
	const uint8 shift = (uint8)(3 - (value >> 6));
	if (shift == _keyScaleShift) {
		_attack = attackEntry();
		return false;
	}
	_keyScaleShift = shift;
	// The new attack rate holds at once: when the new shift leaves the key-scale value as it
	// was, the channel's recalculation would not reach the rates.
	recalculateRates();
	return true;
}

void TownsPC98_FmSynthOperator::decayRate(uint8 value) {
	_decayRate = value & 0x1F;
	_amplitudeModulation = value >> 7;
	recalculateRates();
}

void TownsPC98_FmSynthOperator::sustainRate(uint8 value) {
	_sustainRate = value & 0x1F;
	recalculateRates();
}

void TownsPC98_FmSynthOperator::sustainLevelRelease(uint8 value) {
	_releaseRate = value & 0x0F;
	const int sl = value >> 4;
	// Steps of 32, except that 15 jumps to 992 where the pattern would give 480.
	_sustainLevel = sl == 15 ? 0x3E0 : sl << 5;
	recalculateRates();
}

void TownsPC98_FmSynthOperator::ssgEnvelope(uint8 value) {
	_ssgMode = value & 0x0F;
	_ssgSpeedShift = (value & 8) ? 2 : 0;
}

void TownsPC98_FmSynthOperator::recalculate() {
	// Detune can be negative; the unsigned sum wraps, so it still subtracts.
	_phaseIncrement = ((_phaseBase + (uint32)_detuneRow[_keyCode]) * (uint32)_multiple) >> 1;
	const uint8 ks = (uint8)(_keyCode >> _keyScaleShift);
	if (ks != _keyScaleValue) {
		_keyScaleValue = ks;
		recalculateRates();
	}
}

TownsPC98_FmSynthOperator::RateEntry TownsPC98_FmSynthOperator::rateFor(int n) const {
	return {_tables.rateIndex[n], _tables.rateShift[n]};
}

TownsPC98_FmSynthOperator::RateEntry TownsPC98_FmSynthOperator::attackEntry() const {
	const int n = _attackRate ? _keyScaleValue + 2 * _attackRate + 32 : _keyScaleValue;
	// Above 93 is the same condition as the test for an instant attack in runState (k + 2 * rate >
	// 61). Shift 0 lets that test run on every tick.
	return n > 93 ? RateEntry{136, 0} : rateFor(n);
}

// A rate of 0 leaves only k, at most 31, which lands among the entries that never step. Release
// adds 34 instead, so even release rate 0 fades out. The largest index is 31 + 62 + 32 = 125.
void TownsPC98_FmSynthOperator::recalculateRates() {
	const int k = _keyScaleValue;
	_attack = attackEntry();
	_decay = rateFor(_decayRate ? k + 2 * _decayRate + 32 : k);
	_sustain = rateFor(_sustainRate ? k + 2 * _sustainRate + 32 : k);
	_release = rateFor(k + 4 * _releaseRate + 34);
}

void TownsPC98_FmSynthOperator::runState() {
	const RateEntry *rate;
	switch (_state) {
		case kAttack:
			rate = &_attack;
			break;
		case kDecay:
			rate = &_decay;
			break;
		case kSustain:
			rate = &_sustain;
			break;
		case kRelease:
			rate = &_release;
			break;
		default:
			return;
	}
	// The envelope moves only when the low shift bits of the tick count are zero; the three bits
	// above them pick the column. Shift 7 means one step in 128 ticks.
	if (_tickCount & ((1u << rate->shift) - 1))
		return;
	const int32 inc = TownsPC98_FmSynthTables::kIncrement[rate->index + ((_tickCount >> rate->shift) & 7)];

	switch (_state) {
		case kAttack:
			if (_keyScaleValue + 2 * _attackRate > 61) {
				// The fastest attacks reach full level in one tick and go on at once.
				_level = 0;
				enterAfterAttack();
				runState();
				return;
			}
			// Arithmetic shift of a negative step, as the chip's adder does it.
			_level += (inc * (-_level - 1)) >> 4;
			// The step shrinks as the level nears 0: with inc 1, level 1023 drops by 64 and level
			// 1 by 1. An attack begun at 0 would go to -1, hence the clamp.
			if (_level <= 0) {
				_level = 0;
				enterAfterAttack();
			}
			break;
		case kDecay:
			_level += inc << _ssgSpeedShift;
			if (_level >= _sustainLevel)
				_state = kSustain;
			break;
		case kSustain: {
			_level += inc << _ssgSpeedShift;
			// generate puts out nothing above 831, so a repeating envelope need not run on to
			// 1023. Without SSG the level stays at 1023 in this state until key-off.
			const int32 target = ssgOn() ? 832 : 1023;
			if (_level >= target) {
				_level = target;
				if (ssgOn()) {
					_level = 1023;
					if (_ssgFlags & 1) {
						if (!(_ssgFlags & 0x10))
							_ssgFlags |= 0x40;
					} else {
						_ssgFlags &= ~0x40;
						_level = 511;
						_phase = 0;
						_state = kAttack;
					}
				}
			}
			break;
		}
		case kRelease:
			_level += inc;
			if (_level >= 1023) {
				_level = 1023;
				// Once idle, generate returns early, so ticks and phase stand still until the next
				// key-on.
				_state = kIdle;
			}
			break;
	}
}
