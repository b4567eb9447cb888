/*
 * Turns register writes into 16-bit samples of a three-voice synthesizer modelled on the 6581.
 * writeReg only stores settings and handles gate and test bits; time passes in generateSamples,
 * which converts each output sample into a number of chip cycles. For each sample clockVoices
 * moves the oscillators and envelopes, waveform reads the oscillators, and filterAndMix combines
 * the three results. The filter coefficients are derived from the registers, so updateFilter has
 * to follow every change to cut-off or resonance.
 */
#include "audio/softsynth/sid.h"

#include "common/textconsole.h"

#include <cmath>
#include <cstring>

namespace SID {

bool SID::_instanceExists = false;

SID::SID() : _slot(_instanceExists, "There are multiple SID output instances running.") {}

SID::~SID() {}

SidType Config::parseSidType(const Common::String &name) {
	if (name.equalsIgnoreCase("ntsc"))
		return NTSC;
	if (name.equalsIgnoreCase("pal"))
		return PAL;
	error("parseSidType: Unknown SID type '%s'", name.c_str());
}

SID *Config::create(SidType type) {
	return new Resid::SID(type);
}

} // namespace SID

namespace Resid {

namespace {

const double kPalClock = 985248.4444;
const double kNtscClock = 1022727.1429;

// Cycles between two envelope steps for each 4-bit rate.
const uint32 kRatePeriods[16] = {9, 32, 63, 95, 149, 220, 267, 313, 392, 977, 1954, 3126, 3907, 11720, 19532, 31251};

// Decay and release slow down as the level falls: steps of the rate counter per level step.
int exponentialPeriod(int level) {
	return level > 93 ? 1 : level > 54 ? 2 : level > 26 ? 4 : level > 14 ? 8 : level > 6 ? 16 : 30;
}

const uint32 kNoiseSeed = 0x7FFFF8;

} // namespace

SID::SID(::SID::SidType type) : _clock(type == ::SID::NTSC ? kNtscClock : kPalClock), _rate((float)getRate()) {
	// Cycles per sample in 16.16 fixed point, rounded. At the PAL clock and 44100 Hz this is about
	// 22.34 cycles.
	_cyclesPerSample = (uint32)(_clock / _rate * 65536.0 + 0.5);
	// The external RC filter: a low pass near 16 kHz and a high pass near 16 Hz.
	_externalLowAlpha = 1.0f - expf(-2.0f * (float)M_PI * 16000.0f / _rate);
	_externalHighAlpha = 1.0f - expf(-2.0f * (float)M_PI * 16.0f / _rate);
	reset();
}

// The constructor has already reset the chip, so this only repeats it and cannot fail.
bool SID::init() {
	reset();
	return true;
}

void SID::reset() {
	memset(_voices, 0, sizeof(_voices));
	for (Voice &v : _voices) {
		// The noise feedback is an exclusive-or of two register bits, so a register of all zeros
		// would stay at zero for good.
		v.noise = kNoiseSeed;
		v.state = kRelease;
	}
	_cutoff = 0;
	_resonanceRouting = 0;
	_modeVolume = 0;
	_low = _band = 0;
	_externalLow = _externalHigh = 0;
	_sampleOffset = 0;
	updateFilter();
}

void SID::writeReg(int reg, int value) {
	value &= 0xFF;
	if (reg < 0 || reg > 0x18)
		return;
	if (reg < 21) {
		// Seven registers a voice: 0x0B is 11, so voice 1 and its register 4, the control byte.
		Voice &v = _voices[reg / 7];
		switch (reg % 7) {
			case 0:
				v.frequency = (uint16)((v.frequency & 0xFF00) | value);
				break;
			case 1:
				v.frequency = (uint16)((v.frequency & 0x00FF) | value << 8);
				break;
			case 2:
				v.pulseWidth = (uint16)((v.pulseWidth & 0xF00) | value);
				break;
			case 3:
				v.pulseWidth = (uint16)((v.pulseWidth & 0x0FF) | (value & 0x0F) << 8);
				break;
			case 4: {
				const bool gateWas = v.control & 0x01;
				const bool gate = value & 0x01;
				// Only a change of the gate bit moves the envelope; rewriting control with the
				// same gate leaves its state alone. The level is kept, so a new attack climbs from
				// wherever the last note had got to.
				if (gate && !gateWas) {
					v.state = kAttack;
				} else if (!gate && gateWas) {
					v.state = kRelease;
				}
				// The test bit holds the oscillator at 0 and resets the noise register.
				if (value & 0x08) {
					v.accumulator = 0;
					v.noise = kNoiseSeed;
				}
				v.control = (byte)value;
				break;
			}
			case 5:
				v.attackDecay = (byte)value;
				break;
			default:
				v.sustainRelease = (byte)value;
				break;
		}
		return;
	}
	switch (reg) {
		case 0x15:
			// The cut-off has 11 bits: the low three come from here and the upper eight from 0x16.
			_cutoff = (uint16)((_cutoff & 0x7F8) | (value & 7));
			updateFilter();
			break;
		case 0x16:
			_cutoff = (uint16)((_cutoff & 7) | value << 3);
			updateFilter();
			break;
		case 0x17:
			_resonanceRouting = (byte)value;
			updateFilter();
			break;
		default:
			_modeVolume = (byte)value;
			break;
	}
}

// Spends the cycles in jumps from one envelope step to the next and keeps the remainder in
// rateCounter. With rate 0 (period 9) and an empty counter, 22 cycles give two steps and leave 4.
// The rate is looked up again on each pass because a step can end the attack.
void SID::clockEnvelope(Voice &v, uint32 cycles) {
	while (cycles) {
		const int rate = v.state == kAttack         ? v.attackDecay >> 4
		                 : v.state == kDecaySustain ? v.attackDecay & 0x0F
		                                            : v.sustainRelease & 0x0F;
		const uint32 period = kRatePeriods[rate];
		const uint32 need = period - v.rateCounter;
		if (cycles < need) {
			v.rateCounter += cycles;
			return;
		}
		cycles -= need;
		v.rateCounter = 0;
		if (v.state == kAttack) {
			if (++v.envelope >= 255) {
				v.envelope = 255;
				v.state = kDecaySustain;
			}
			continue;
		}
		// The attack is linear and skips this divider. At level 50 four rate steps are needed to
		// lose one level.
		if (++v.exponentialCounter < exponentialPeriod(v.envelope))
			continue;
		v.exponentialCounter = 0;
		// Spreads 0-15 over 0-255, so 8 becomes 136. A level already at or below the sustain level
		// stays where it is.
		const int sustain = (v.sustainRelease >> 4) * 17;
		if (v.state == kDecaySustain ? v.envelope > sustain : v.envelope > 0)
			--v.envelope;
	}
}

void SID::clockVoices(uint32 cycles) {
	for (int i = 0; i < 3; ++i) {
		Voice &v = _voices[i];
		v.msbRose = false;
		if (v.control & 0x08)
			continue;
		const uint32 before = v.accumulator;
		const uint32 after = before + (uint32)v.frequency * cycles;
		// Bit 19 rising clocks the noise register: count the rises over the step.
		const uint32 rises = ((after + 0x80000) >> 20) - ((before + 0x80000) >> 20);
		for (uint32 k = 0; k < rises && k < 32; ++k) {
			const uint32 bit = ((v.noise >> 22) ^ (v.noise >> 17)) & 1;
			v.noise = ((v.noise << 1) | bit) & 0x7FFFFF;
		}
		v.msbRose = before < 0x800000 && after >= 0x800000;
		v.accumulator = after & 0xFFFFFF;
	}
	// A synced voice restarts when its source (the voice before it) rises past its top bit.
	for (int i = 0; i < 3; ++i) {
		// This needs a pass of its own: voice 0 is synced by voice 2, whose msbRose is known only
		// after all three oscillators have moved.
		Voice &v = _voices[i];
		if ((v.control & 0x02) && _voices[(i + 2) % 3].msbRose)
			v.accumulator = 0;
		clockEnvelope(v, cycles);
	}
}

// Gives a 12-bit value. Selected waveforms are combined by AND, starting from all ones.
int SID::waveform(const Voice &v, int index) const {
	const uint32 acc = v.accumulator;
	int out = 0xFFF;
	const byte select = v.control >> 4;
	if (!select)
		return 0;
	if (select & 0x1) {
		// Ring modulation takes the top bit of the voice before.
		uint32 msb = acc & 0x800000;
		if (v.control & 0x04)
			msb ^= _voices[(index + 2) % 3].accumulator & 0x800000;
		// The top bit chooses the direction: 0x400000 gives 0x800 on the way up, 0x7FFFFF the peak
		// 0xFFF, and above that the inverted bits fall again.
		out &= (int)(((msb ? ~acc : acc) >> 11) & 0xFFF);
	}
	if (select & 0x2)
		out &= (int)(acc >> 12);
	if (select & 0x4)
		out &= (v.control & 0x08) || (acc >> 12) >= v.pulseWidth ? 0xFFF : 0;
	if (select & 0x8) {
		const uint32 n = v.noise;
		// Gathers register bits 20, 18, 14, 11, 9, 5, 2 and 0 into a byte, which becomes the upper
		// eight of the 12 bits.
		const int bits = (int)(((n >> 13) & 0x80) | ((n >> 12) & 0x40) | ((n >> 9) & 0x20) | ((n >> 7) & 0x10) |
		                       ((n >> 6) & 0x08) | ((n >> 3) & 0x04) | ((n >> 1) & 0x02) | (n & 0x01));
		out &= bits << 4;
	}
	return out;
}

void SID::updateFilter() {
	// A state-variable filter; the 6581's cut-off runs from about 30 Hz to 12 kHz.
	const float cutoff = (30.0f + (float)_cutoff * 5.8f) * 0.97f;
	_filterW = 2.0f * sinf((float)M_PI * cutoff / _rate);
	if (_filterW > 1.4f)
		_filterW = 1.4f;
	// This is the damping, so it falls as resonance rises: about 1.41 at 0 and 0.50 at 15.
	_filterQ = 1.0f / (0.707f + (float)(_resonanceRouting >> 4) / 15.0f * 1.3f);
}

int SID::filterAndMix(const int voices[3]) {
	float filtered = 0, direct = 0;
	for (int i = 0; i < 3; ++i) {
		if (_resonanceRouting & (1 << i))
			filtered += (float)voices[i];
		else if (i != 2 || !(_modeVolume & 0x80)) // voice 3 off takes it out of the unfiltered path
			direct += (float)voices[i];
	}
	// The order matters: high uses low and band from the previous sample, then band takes the new
	// high and low the new band.
	const float high = filtered - _low - _filterQ * _band;
	_band += _filterW * high;
	_low += _filterW * _band;
	float out = direct;
	if (_modeVolume & 0x10)
		out += _low;
	if (_modeVolume & 0x20)
		out += _band;
	if (_modeVolume & 0x40)
		out += high;
	out *= (float)(_modeVolume & 0x0F) / 15.0f;
	_externalLow += (out - _externalLow) * _externalLowAlpha;
	_externalHigh += (_externalLow - _externalHigh) * _externalHighAlpha;
	// Subtracting the slow average removes any constant offset. The cast comes first, so the
	// division is on integers.
	const int sample = (int)(_externalLow - _externalHigh) / 11;
	return sample > 32767 ? 32767 : sample < -32768 ? -32768 : sample;
}

void SID::generateSamples(int16 *buffer, int numSamples) {
	for (int s = 0; s < numSamples; ++s) {
		_sampleOffset += _cyclesPerSample;
		const uint32 cycles = _sampleOffset >> 16;
		// The fraction carries over to the next sample, which keeps the pitch from drifting.
		_sampleOffset &= 0xFFFF;
		clockVoices(cycles);
		int voices[3];
		// Read only after every voice has been clocked, since ring modulation looks at the
		// neighbouring accumulator. Subtracting 0x800 centres the wave, and with the envelope at
		// 255 the lowest value is -2048 * 255 / 16 = -32640.
		for (int i = 0; i < 3; ++i)
			voices[i] = ((waveform(_voices[i], i) - 0x800) * _voices[i].envelope) >> 4;
		buffer[s] = (int16)filterAndMix(voices);
	}
}

} // namespace Resid
