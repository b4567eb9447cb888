#include "engines/quarn/players/nes_sound_unit.h"

#include <algorithm>

namespace Quarn {

namespace {

const int8 kDutySequences[4][8] = {
    {-4, 4, -4, -4, -4, -4, -4, -4}, // 12.5 %
    {-4, 4, 4, -4, -4, -4, -4, -4},  // 25 %
    {-4, 4, 4, 4, 4, -4, -4, -4},    // 50 %
    {4, -4, -4, 4, 4, 4, 4, 4},      // 25 % inverted
};

const int8 kTriangleSequence[32] = {-8, -7, -6, -5, -4, -3, -2, -1, 0,  1,  2,  3,  4,  5,  6,  7,
                                    7,  6,  5,  4,  3,  2,  1,  0,  -1, -2, -3, -4, -5, -6, -7, -8};

// The sweep's target leaves the 11-bit range unless it subtracts.
bool pulsePeriodValid(const NesPulseVoice &v) {
	return v.period >= 8 && (v.sweepNegate || ((v.period + (v.period >> v.sweepShift)) & 0x800) == 0);
}

// The envelope's quarter-frame clock, shared by the pulses and the noise.
template<class Voice>
void clockEnvelope(Voice &v) {
	if (v.envelopeRestart) {
		v.envelopeRestart = false;
		v.envelopeLevel = 15;
		v.envelopeDivider = v.envelopePeriod + 1;
	} else if (--v.envelopeDivider == 0) {
		v.envelopeDivider = v.envelopePeriod + 1;
		if (v.envelopeLevel > 0)
			--v.envelopeLevel;
		else if (v.halt)
			v.envelopeLevel = 15;
	}
	v.volume = v.constant ? v.envelopePeriod : v.envelopeLevel;
}

// One frame-sequencer event on a counter and step; says which clocks it gives.
void frameEvent(int &counter, int &step, bool &quarter, bool &half) {
	quarter = step < 4;
	half = step == 0 || step == 2;
	if (step < 4) {
		counter = (step & 1) ? 7458 : 7457;
		++step;
	} else {
		counter = 7457;
		step = 0;
	}
}

// Runs a voice over c cycles from a copy of the frame sequencer; the sum of its levels.
template<class Voice>
int64 runVoice(Voice &v, int c, int &counter, int &step) {
	int64 sum = 0;
	while (c > 0) {
		// A voice whose level no timer expiry can change (a silent pulse, a stopped or
		// ultrasonic triangle, a noise past its length) jumps to the next frame event.
		const bool idle = v.idle();
		const int s = idle ? std::min(c, counter) : std::min(c, std::min(v.timer, counter));
		sum += (int64)(s - 1) * v.level;
		c -= s;
		counter -= s;
		if (idle)
			v.skip(s);
		else
			v.timer -= s;
		if (counter == 0) {
			bool quarter, half;
			frameEvent(counter, step, quarter, half);
			if (quarter)
				v.quarterFrame();
			if (half)
				v.halfFrame();
		}
		if (v.timer == 0)
			v.expire();
		sum += v.level;
	}
	return sum;
}

// Where a voice's level changes within a stretch of samples: each change adds its share of the
// sample it falls in and, from the next sample on, the whole of it. The level counted for a
// cycle is the one after that cycle's events, as in runVoice.
struct LevelSteps {
	const int *ends;   // ends[i]: cycles from the stretch's start to the end of sample i
	int64 rate, first; // first: the sample clock's remainder at the stretch's start
	int *partial;      // level-cycles of changes inside each sample
	int *step;         // level change applying from each sample on

	void add(int at, int delta) {
		const int i = (int)((rate * (at - 1) + first) / NesSoundUnit::kCpuClock);
		partial[i] += delta * (ends[i] - at + 1);
		step[i + 1] += delta;
	}
};

// runVoice over a whole stretch of c cycles, noting where the level changes.
template<class Voice>
void runVoiceSteps(Voice &v, int c, int &counter, int &step, LevelSteps &steps) {
	int at = 0, level = v.level;
	while (at < c) {
		const bool idle = v.idle();
		const int s = idle ? std::min(c - at, counter) : std::min(c - at, std::min(v.timer, counter));
		at += s;
		counter -= s;
		if (idle)
			v.skip(s);
		else
			v.timer -= s;
		if (counter == 0) {
			bool quarter, half;
			frameEvent(counter, step, quarter, half);
			if (quarter)
				v.quarterFrame();
			if (half)
				v.halfFrame();
		}
		if (v.timer == 0)
			v.expire();
		if (v.level != level) {
			steps.add(at, v.level - level);
			level = v.level;
		}
	}
}

// The expiries within s cycles, for a voice whose reload does not change in between: how many
// fall before the end; the timer is left at 0 when one falls on the end itself, for the caller
// to apply after any frame event there.
int skippedExpiries(int &timer, int s, int reload) {
	if (s < timer) {
		timer -= s;
		return 0;
	}
	const int after = s - timer;
	const int more = after / reload, rest = after % reload;
	if (rest == 0) {
		timer = 0;
		return more;
	}
	timer = reload - rest;
	return more + 1;
}

} // namespace

const int NesSoundUnit::kLengthTable[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                                            12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};

const int NesSoundUnit::kNoisePeriods[16] = {4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};

void NesPulseVoice::refresh() {
	valid = pulsePeriodValid(*this);
	active = valid && length != 0;
	level = active ? kDutySequences[duty][dutyPosition] * volume : 0;
}

void NesPulseVoice::expire() {
	timer = period * 2 + 2;
	dutyPosition = (dutyPosition + 1) & 7;
	if (active)
		level = kDutySequences[duty][dutyPosition] * volume;
}

void NesPulseVoice::skip(int s) {
	const int k = skippedExpiries(timer, s, period * 2 + 2);
	dutyPosition = (dutyPosition + k) & 7;
}

void NesPulseVoice::quarterFrame() {
	clockEnvelope(*this);
	refresh();
}

void NesPulseVoice::halfFrame() {
	if (--sweepDivider == 0) {
		sweepDivider = sweepPeriod + 1;
		if (sweepEnable && sweepShift != 0 && valid) {
			const int change = period >> sweepShift;
			period = (sweepNegate ? period - change : period + change) & 0x7FF;
		}
	}
	if (sweepReload) {
		sweepReload = false;
		sweepDivider = sweepPeriod + 1;
	}
	if (length != 0 && !halt)
		--length;
	refresh();
}

void NesTriangleVoice::refresh() {
	active = length != 0 && linear != 0;
	level = period >= 4 ? kTriangleSequence[position] * 8 : 0;
}

void NesTriangleVoice::expire() {
	timer = period + 1;
	// A stopped triangle holds its step, as the hardware does, rather than dropping to 0.
	if (active) {
		position = (position + 1) & 31;
		level = period >= 4 ? kTriangleSequence[position] * 8 : 0;
	}
}

void NesTriangleVoice::skip(int s) {
	const int k = skippedExpiries(timer, s, period + 1);
	if (active)
		position = (position + k) & 31;
}

void NesTriangleVoice::quarterFrame() {
	if (linearReload)
		linear = linearReloadValue;
	else if (linear != 0)
		--linear;
	if (!control)
		linearReload = false;
	refresh();
}

void NesTriangleVoice::halfFrame() {
	if (length != 0 && !control)
		--length;
	refresh();
}

void NesNoiseVoice::updateLevel() {
	if (length != 0)
		level = volume * ((shift & 0x4000) ? -2 : 2);
}

void NesNoiseVoice::expire() {
	timer = NesSoundUnit::kNoisePeriods[periodIndex];
	const int feedback = ((shift >> 14) ^ (shift >> (shortMode ? 8 : 13))) & 1;
	shift = (uint16)(((shift << 1) | feedback) & 0x7FFF);
	// With its length run out the noise holds its last level.
	updateLevel();
}

void NesNoiseVoice::skip(int s) {
	for (int k = skippedExpiries(timer, s, NesSoundUnit::kNoisePeriods[periodIndex]); k > 0; --k) {
		const int feedback = ((shift >> 14) ^ (shift >> (shortMode ? 8 : 13))) & 1;
		shift = (uint16)(((shift << 1) | feedback) & 0x7FFF);
	}
}

void NesNoiseVoice::quarterFrame() {
	clockEnvelope(*this);
	updateLevel();
}

void NesNoiseVoice::halfFrame() {
	if (length != 0 && !halt)
		--length;
}

NesSoundUnit::NesSoundUnit(int outputRate) : _rate(std::max(1, outputRate)) {
	reset();
}

void NesSoundUnit::reset() {
	_remainder = 0;
	_frameCounter = 1;
	_frameStep = 0;
	_pulse[0] = _pulse[1] = NesPulseVoice();
	_triangle = NesTriangleVoice();
	_noise = NesNoiseVoice();
}

void NesSoundUnit::write(int reg, int value) {
	value &= 0xFF;
	switch (reg) {
		case 0:
		case 4: {
			NesPulseVoice &v = _pulse[reg >> 2];
			v.duty = value >> 6;
			v.halt = (value & 0x20) != 0;
			v.constant = (value & 0x10) != 0;
			v.envelopePeriod = value & 0x0F;
			v.volume = v.constant ? v.envelopePeriod : v.envelopeLevel;
			v.refresh();
			break;
		}
		case 1:
		case 5: {
			NesPulseVoice &v = _pulse[reg >> 2];
			v.sweepEnable = (value & 0x80) != 0;
			v.sweepPeriod = (value >> 4) & 7;
			v.sweepNegate = (value & 0x08) != 0;
			v.sweepShift = value & 7;
			v.sweepReload = true;
			v.refresh();
			break;
		}
		case 2:
		case 6: {
			NesPulseVoice &v = _pulse[reg >> 2];
			v.period = (v.period & 0x700) | value;
			v.refresh();
			break;
		}
		case 3:
		case 7: {
			NesPulseVoice &v = _pulse[reg >> 2];
			v.period = (v.period & 0xFF) | ((value & 7) << 8);
			if (v.lengthEnabled)
				v.length = kLengthTable[value >> 3];
			v.dutyPosition = 0;
			v.envelopeRestart = true;
			v.refresh();
			break;
		}
		case 8:
			_triangle.control = (value & 0x80) != 0;
			_triangle.linearReloadValue = value & 0x7F;
			_triangle.refresh();
			break;
		case 10:
			_triangle.period = (_triangle.period & 0x700) | value;
			_triangle.refresh();
			break;
		case 11:
			_triangle.period = (_triangle.period & 0xFF) | ((value & 7) << 8);
			if (_triangle.lengthEnabled)
				_triangle.length = kLengthTable[value >> 3];
			_triangle.linearReload = true;
			_triangle.refresh();
			break;
		case 12:
			_noise.halt = (value & 0x20) != 0;
			_noise.constant = (value & 0x10) != 0;
			_noise.envelopePeriod = value & 0x0F;
			_noise.volume = _noise.constant ? _noise.envelopePeriod : _noise.envelopeLevel;
			_noise.updateLevel();
			break;
		case 14:
			_noise.shortMode = (value & 0x80) != 0;
			_noise.periodIndex = value & 0x0F;
			break;
		case 15:
			if (_noise.lengthEnabled)
				_noise.length = kLengthTable[value >> 3];
			_noise.envelopeRestart = true;
			break;
		case 21:
			_pulse[0].lengthEnabled = (value & 1) != 0;
			_pulse[1].lengthEnabled = (value & 2) != 0;
			_triangle.lengthEnabled = (value & 4) != 0;
			_noise.lengthEnabled = (value & 8) != 0;
			for (NesPulseVoice &v : _pulse) {
				if (!v.lengthEnabled)
					v.length = 0;
			}
			if (!_triangle.lengthEnabled)
				_triangle.length = 0;
			if (!_noise.lengthEnabled)
				_noise.length = 0;
			_pulse[0].refresh();
			_pulse[1].refresh();
			_triangle.refresh();
			break;
		default:
			break;
	}
}

int NesSoundUnit::status() const {
	return (_pulse[0].length ? 1 : 0) | (_pulse[1].length ? 2 : 0) | (_triangle.length ? 4 : 0) |
	       (_noise.length ? 8 : 0);
}

int16 NesSoundUnit::sample() {
	// The cycles of this sample, so that a second holds kCpuClock of them.
	const int c = (kCpuClock - 1 - _remainder) / _rate + 1;
	_remainder += _rate * c - kCpuClock;

	int64 sum = 0;
	int counter = _frameCounter, step = _frameStep;
	sum += runVoice(_pulse[0], c, counter, step);
	counter = _frameCounter, step = _frameStep;
	sum += runVoice(_pulse[1], c, counter, step);
	counter = _frameCounter, step = _frameStep;
	sum += runVoice(_triangle, c, counter, step);
	counter = _frameCounter, step = _frameStep;
	sum += runVoice(_noise, c, counter, step);
	_frameCounter = counter;
	_frameStep = step;
	return (int16)(sum * 64 / c);
}

void NesSoundUnit::render(int16 *out, int n) {
	// A stretch's cycles stay within an int, whatever the rate.
	const int chunk = std::max(1, std::min(kChunk, (1 << 30) / (kCpuClock / _rate + 1)));
	for (; n > chunk; n -= chunk, out += chunk)
		renderChunk(out, chunk);
	if (n > 0)
		renderChunk(out, n);
}

void NesSoundUnit::renderChunk(int16 *out, int n) {
	int cycles[kChunk], ends[kChunk], partial[kChunk], step[kChunk + 1];
	const int first = _remainder;
	// The cycles of each sample as sample() counts them; past the first they are the clock over
	// the rate or one more, so the division is made once.
	const int whole = kCpuClock / _rate, over = kCpuClock % _rate;
	int total = 0;
	for (int i = 0; i < n; ++i) {
		const int c = whole > 0 ? whole + (over > _remainder ? 1 : 0) : (kCpuClock - 1 - _remainder) / _rate + 1;
		_remainder += _rate * c - kCpuClock;
		cycles[i] = c;
		total += c;
		ends[i] = total;
		partial[i] = 0;
		step[i] = 0;
	}
	step[n] = 0;

	LevelSteps steps{ends, _rate, first, partial, step};
	const int start = _pulse[0].level + _pulse[1].level + _triangle.level + _noise.level;
	int counter = _frameCounter, frameStep = _frameStep;
	runVoiceSteps(_pulse[0], total, counter, frameStep, steps);
	counter = _frameCounter, frameStep = _frameStep;
	runVoiceSteps(_pulse[1], total, counter, frameStep, steps);
	counter = _frameCounter, frameStep = _frameStep;
	runVoiceSteps(_triangle, total, counter, frameStep, steps);
	counter = _frameCounter, frameStep = _frameStep;
	runVoiceSteps(_noise, total, counter, frameStep, steps);
	_frameCounter = counter;
	_frameStep = frameStep;

	// A sample's sum of levels times 64 fits an int below 156,000 cycles a sample.
	int level = start;
	if (whole < 100000) {
		for (int i = 0; i < n; ++i) {
			level += step[i];
			out[i] = (int16)((level * cycles[i] + partial[i]) * 64 / cycles[i]);
		}
	} else {
		for (int i = 0; i < n; ++i) {
			level += step[i];
			out[i] = (int16)(((int64)level * cycles[i] + partial[i]) * 64 / cycles[i]);
		}
	}
}

} // namespace Quarn
