#include "audio/softsynth/opl/ymf262.h"

#include <cmath>
#include <cstring>

namespace OPL {

namespace {

// MULT times two: 1/2, 1 .. 10, 10, 12, 12, 15, 15.
const uint8 kMultX2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

// Key scale level at block 7 by the F-number's top four bits, in 0.375 dB; each block
// below takes 3 dB (8 units) off.
const uint8 kKeyScaleRom[16] = {0, 24, 32, 37, 40, 43, 45, 47, 48, 50, 51, 52, 53, 54, 55, 56};

// Envelope steps of the four rates of one group over eight ticks: 4, 5, 6 and 7 of 8.
const uint8 kRatePattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 1, 1, 1, 0, 1},
    {0, 1, 1, 1, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 1},
};

// The vibrato's eight positions, in halves of the F-number's top three bits.
const int8 kVibratoShape[8] = {0, 1, 2, 1, 0, -1, -2, -1};

const uint16 kSilent = 511;

// The tremolo is a triangle of 210 positions, 64 samples each (3.7 Hz).
const uint32 kTremoloPositions = 210;

inline uint32 slotOfOffset(uint32 offset) {
	return (offset >> 3) * 6 + (offset & 7);
}

inline bool isSlotOffset(uint32 offset) {
	return offset < 0x16 && (offset & 7) < 6;
}

} // namespace

void YMF262::fillLogSin(uint16 *table) {
	for (int i = 0; i < 256; ++i) {
		const double s = std::sin((i + 0.5) * M_PI / 512.0);
		table[i] = (uint16)std::lround(-std::log2(s) * 256.0);
	}
}

void YMF262::fillEnvelopeCurve(uint16 *table) {
	// The exponent ROM holds 2^(x/256) - 1 in ten bits; the chip adds the hidden one and
	// shifts by the attenuation's integer part.
	for (int i = 0; i < kCurveEntries; ++i) {
		const uint32 x = (uint32)(i & 0xFF) ^ 0xFF;
		const uint32 mantissa = (uint32)std::lround((std::pow(2.0, x / 256.0) - 1.0) * 1024.0);
		table[i] = (uint16)(((mantissa | 0x400) << 1) >> (i >> 8));
	}
}

const YMF262::Tables &YMF262::sharedTables() {
	struct Storage {
		uint16 logSin[256];
		uint16 curve[kCurveEntries];
		Tables tables;
		Storage() {
			fillLogSin(logSin);
			fillEnvelopeCurve(curve);
			tables.logSin = logSin;
			tables.envelopeCurve = curve;
		}
	};
	static const Storage storage;
	return storage.tables;
}

YMF262::YMF262(const Tables &tables, NoiseSource *noise) : _tables(tables), _noise(noise) {
	reset();
}

void YMF262::reset() {
	memset(_regs, 0, sizeof(_regs));
	for (int s = 0; s < kNumSlots; ++s) {
		Slot &slot = _slots[s];
		memset(&slot, 0, sizeof(slot));
		slot.multx2 = kMultX2[0];
		slot.state = kRelease;
		slot.level = kSilent;
	}
	for (int c = 0; c < kNumChannels; ++c) {
		Channel &ch = _channels[c];
		memset(&ch, 0, sizeof(ch));
		const int set = c / 9, cc = c % 9;
		ch.slot[0] = (uint8)(set * 18 + (cc / 3) * 6 + cc % 3);
		ch.slot[1] = (uint8)(ch.slot[0] + 3);
		ch.route = 3;
		_slots[ch.slot[0]].channel = _slots[ch.slot[1]].channel = (uint8)c;
	}
	_new = _wse = _nts = _dam = _dvb = _rhythm = false;
	_connect4 = 0;
	_egCounter = 0;
	_lfoCounter = 0;
	_lfsr = 1;
	for (int s = 0; s < kNumSlots; ++s) {
		updateSlotFrequency(_slots[s]);
		updateEnvelopeRate(_slots[s]);
	}
}

void YMF262::writeReg(uint32 reg, uint8 value) {
	if (reg >= 0x200)
		return;
	_regs[reg] = value;
	const uint32 set = reg >> 8;
	const uint32 r = reg & 0xFF;

	switch (r & 0xE0) {
		case 0x20:
		case 0x40:
		case 0x60:
		case 0x80:
		case 0xE0:
			if (isSlotOffset(r & 0x1F))
				writeSlotReg((int)(set * 18 + slotOfOffset(r & 0x1F)), (uint8)(r & 0xE0), value);
			return;
		case 0xA0:
		case 0xC0:
			if (r == 0xBD) {
				if (set == 0)
					writeRhythm(value);
				return;
			}
			if ((r & 0x0F) <= 8 && (r & 0xF0) != 0xD0 && (r & 0xF0) != 0xF0)
				writeChannelReg((int)(set * 9 + (r & 0x0F)), (uint8)(r & 0xF0), value);
			return;
		default:
			break;
	}

	if (set == 0) {
		if (r == 0x01)
			_wse = (value & 0x20) != 0;
		else if (r == 0x08)
			_nts = (value & 0x40) != 0;
		// 0x02-0x04 are the timers: no status is read, so they change nothing here.
	} else if (r == 0x04) {
		_connect4 = value & 0x3F;
		updatePairs();
	} else if (r == 0x05) {
		_new = (value & 1) != 0;
		updatePairs();
	}
}

void YMF262::writeSlotReg(int s, uint8 base, uint8 value) {
	Slot &slot = _slots[s];
	switch (base) {
		case 0x20:
			slot.am = (value & 0x80) != 0;
			slot.vib = (value & 0x40) != 0;
			slot.egt = (value & 0x20) != 0;
			slot.ksr = (value & 0x10) != 0;
			slot.multx2 = kMultX2[value & 0x0F];
			updateSlotFrequency(slot);
			break;
		case 0x40:
			slot.ksl = value >> 6;
			slot.tl = value & 0x3F;
			updateSlotFrequency(slot);
			break;
		case 0x60:
			slot.ar = value >> 4;
			slot.dr = value & 0x0F;
			updateEnvelopeRate(slot);
			break;
		case 0x80:
			slot.sl = value >> 4;
			slot.rr = value & 0x0F;
			// SL 15 is 93 dB, not 45.
			slot.sustain = (uint16)((slot.sl == 15 ? 31 : slot.sl) << 4);
			updateEnvelopeRate(slot);
			break;
		case 0xE0:
			slot.wave = value & 7;
			break;
		default:
			break;
	}
}

void YMF262::writeChannelReg(int c, uint8 base, uint8 value) {
	Channel &ch = _channels[c];
	switch (base) {
		case 0xA0:
			ch.fnum = (uint16)((ch.fnum & 0x300) | value);
			break;
		case 0xB0:
			ch.fnum = (uint16)((ch.fnum & 0xFF) | ((value & 3) << 8));
			ch.block = (value >> 2) & 7;
			ch.keyOn = (value & 0x20) != 0;
			break;
		case 0xC0:
			ch.fb = (value >> 1) & 7;
			ch.cnt = (value & 1) != 0;
			ch.route = (value >> 4) & 0x0F;
			return;
		default:
			return;
	}
	// Frequency and key: of this channel's slots and, when it leads a 4-operator pair, of
	// its partner's too.
	for (int s = 0; s < kNumSlots; ++s) {
		if (_slots[s].channel == c)
			updateSlotFrequency(_slots[s]);
	}
	setChannelKey(c);
	if (isPairFirst(c))
		setChannelKey(c + 3);
}

void YMF262::writeRhythm(uint8 value) {
	_dam = (value & 0x80) != 0;
	_dvb = (value & 0x40) != 0;
	_rhythm = (value & 0x20) != 0;
	// BD keys both slots of channel 6; HH, SD, TOM and TC one slot each of 7 and 8.
	const uint8 on = _rhythm ? value : 0;
	const bool bd = (on & 0x10) != 0;
	setKeys(_slots[12], (uint8)((_slots[12].keys & 1) | (bd ? 2 : 0)));
	setKeys(_slots[15], (uint8)((_slots[15].keys & 1) | (bd ? 2 : 0)));
	setKeys(_slots[16], (uint8)((_slots[16].keys & 1) | ((on & 0x08) ? 2 : 0))); // SD
	setKeys(_slots[14], (uint8)((_slots[14].keys & 1) | ((on & 0x04) ? 2 : 0))); // TOM
	setKeys(_slots[17], (uint8)((_slots[17].keys & 1) | ((on & 0x02) ? 2 : 0))); // TC
	setKeys(_slots[13], (uint8)((_slots[13].keys & 1) | ((on & 0x01) ? 2 : 0))); // HH
}

bool YMF262::isPairFirst(int c) const {
	const int cc = c % 9;
	return _new && cc < 3 && (_connect4 & (1 << (cc + 3 * (c / 9)))) != 0;
}

bool YMF262::isPairSecond(int c) const {
	const int cc = c % 9;
	return cc >= 3 && cc < 6 && isPairFirst(c - 3);
}

void YMF262::updatePairs() {
	for (int c = 0; c < kNumChannels; ++c) {
		const int lead = isPairSecond(c) ? c - 3 : c;
		Channel &ch = _channels[c];
		_slots[ch.slot[0]].channel = _slots[ch.slot[1]].channel = (uint8)lead;
	}
	for (int s = 0; s < kNumSlots; ++s)
		updateSlotFrequency(_slots[s]);
	for (int c = 0; c < kNumChannels; ++c)
		setChannelKey(c);
}

void YMF262::setChannelKey(int c) {
	const Channel &ch = _channels[c];
	const bool key = _channels[_slots[ch.slot[0]].channel].keyOn;
	for (int i = 0; i < 2; ++i) {
		Slot &slot = _slots[ch.slot[i]];
		setKeys(slot, (uint8)((slot.keys & 2) | (key ? 1 : 0)));
	}
}

void YMF262::setKeys(Slot &slot, uint8 keys) {
	const bool was = slot.keys != 0, is = keys != 0;
	slot.keys = keys;
	if (is && !was) {
		slot.state = kAttack;
		slot.phase = 0;
		updateEnvelopeRate(slot);
		// The fastest attack rates jump to full level at once.
		if (slot.rate >= 60) {
			slot.level = 0;
			slot.state = kDecay;
			updateEnvelopeRate(slot);
		}
	} else if (was && !is) {
		slot.state = kRelease;
		updateEnvelopeRate(slot);
	}
}

void YMF262::updateSlotFrequency(Slot &slot) {
	const Channel &ch = _channels[slot.channel];
	slot.step = ((uint32)ch.fnum << ch.block) * slot.multx2;

	uint32 ksl = 0;
	if (slot.ksl) {
		const int32 v = (int32)kKeyScaleRom[ch.fnum >> 6] - 8 * (7 - (int32)ch.block);
		// 3 dB an octave in envelope units; KSL 1 is 3 dB, 2 is 1.5 dB and 3 is 6 dB.
		const uint32 base = v > 0 ? (uint32)v * 2 : 0;
		ksl = slot.ksl == 1 ? base : slot.ksl == 2 ? base >> 1 : base << 1;
	}
	slot.baseAtten = (uint16)(((uint32)slot.tl << 2) + ksl);
	updateEnvelopeRate(slot);
}

void YMF262::updateEnvelopeRate(Slot &slot) {
	uint8 r = 0;
	switch (slot.state) {
		case kAttack:
			r = slot.ar;
			break;
		case kDecay:
			r = slot.dr;
			break;
		case kSustain:
			r = slot.egt ? 0 : slot.rr;
			break;
		case kRelease:
			r = slot.rr;
			break;
	}
	if (r == 0) {
		slot.rate = 0;
		return;
	}
	const Channel &ch = _channels[slot.channel];
	// Key scale rate: block and the F-number's top bit (bit 8 with NTS).
	uint32 keyScale = ((uint32)ch.block << 1) | ((ch.fnum >> (_nts ? 8 : 9)) & 1);
	if (!slot.ksr)
		keyScale >>= 2;
	const uint32 rate = 4u * r + keyScale;
	slot.rate = (uint8)(rate > 63 ? 63 : rate);
}

void YMF262::stepEnvelope(Slot &slot) {
	if (slot.rate == 0)
		return;
	// Rates below 48 step on every 2^(12 - rate/4)-th sample, faster ones every sample by
	// up to four.
	const uint32 group = slot.rate >> 2, low = slot.rate & 3;
	uint32 inc;
	if (group < 12) {
		const uint32 shift = 12 - group;
		if (_egCounter & ((1u << shift) - 1))
			return;
		inc = kRatePattern[low][(_egCounter >> shift) & 7];
	} else if (group < 15) {
		inc = (uint32)kRatePattern[low][_egCounter & 7] << (group - 12);
	} else {
		inc = 4;
	}
	if (!inc)
		return;

	switch (slot.state) {
		case kAttack: {
			// The attack is exponential: each step takes an eighth of what is left (rounded up).
			const uint32 down = (((uint32)slot.level + 1) * inc + 7) >> 3;
			if (down >= slot.level || slot.rate >= 60) {
				slot.level = 0;
				slot.state = kDecay;
				updateEnvelopeRate(slot);
			} else {
				slot.level = (uint16)(slot.level - down);
			}
			break;
		}
		case kDecay:
			slot.level = (uint16)(slot.level + inc);
			if (slot.level >= slot.sustain) {
				slot.level = slot.sustain;
				slot.state = kSustain;
				updateEnvelopeRate(slot);
			}
			break;
		case kSustain:
		case kRelease:
			slot.level = (uint16)(slot.level + inc);
			if (slot.level >= kSilent) {
				slot.level = kSilent;
				slot.rate = 0;
			}
			break;
	}
}

int YMF262::effectiveWave(const Slot &slot) const {
	if (_new)
		return slot.wave;
	// An OPL2 has four waves, and only with WSE.
	return _wse ? (slot.wave & 3) : 0;
}

uint32 YMF262::advancePhase(Slot &slot) {
	const uint32 phase10 = (slot.phase >> 11) & 0x3FF;
	uint32 step = slot.step;
	if (slot.vib) {
		const Channel &ch = _channels[slot.channel];
		const int32 top = (ch.fnum >> 7) & 7;
		const int32 shape = kVibratoShape[(_lfoCounter >> 10) & 7];
		int32 delta = (shape == 2 || shape == -2) ? top : (shape ? top >> 1 : 0);
		if (!_dvb)
			delta >>= 1;
		if (shape < 0)
			delta = -delta;
		step = (uint32)((int32)ch.fnum + delta) << ch.block;
		step *= slot.multx2;
	}
	slot.phase += step;
	return phase10;
}

int32 YMF262::slotOutput(const Slot &slot, uint32 phase, uint32 tremolo) const {
	uint32 atten = (uint32)slot.level + slot.baseAtten + (slot.am ? tremolo : 0);
	if (atten > kSilent)
		atten = kSilent;
	phase &= 0x3FF;

	// Each wave is the log-sine read forwards or backwards, or a constant, with a sign.
	const uint16 *logSin = _tables.logSin;
	uint32 log;
	bool negative = false;
	switch (effectiveWave(slot)) {
		case 0: // sine
			negative = (phase & 0x200) != 0;
			log = logSin[(phase & 0x100) ? (~phase & 0xFF) : (phase & 0xFF)];
			break;
		case 1: // half sine
			if (phase & 0x200)
				return 0;
			log = logSin[(phase & 0x100) ? (~phase & 0xFF) : (phase & 0xFF)];
			break;
		case 2: // absolute sine
			log = logSin[(phase & 0x100) ? (~phase & 0xFF) : (phase & 0xFF)];
			break;
		case 3: // the rising quarters only
			if (phase & 0x100)
				return 0;
			log = logSin[phase & 0xFF];
			break;
		case 4: // sine at twice the pitch, first half only
			if (phase & 0x200)
				return 0;
			negative = (phase & 0x100) != 0;
			log = logSin[(phase & 0x80) ? (~(phase << 1) & 0xFF) : ((phase << 1) & 0xFF)];
			break;
		case 5: // absolute sine at twice the pitch, first half only
			if (phase & 0x200)
				return 0;
			log = logSin[(phase & 0x80) ? (~(phase << 1) & 0xFF) : ((phase << 1) & 0xFF)];
			break;
		case 6: // square
			negative = (phase & 0x200) != 0;
			log = 0;
			break;
		default: // logarithmic sawtooth
			negative = (phase & 0x200) != 0;
			log = ((phase & 0x200) ? (~phase & 0x1FF) : (phase & 0x1FF)) << 3;
			break;
	}
	const uint32 total = log + (atten << 3);
	const int32 amp = total < (uint32)kCurveEntries ? (int32)_tables.envelopeCurve[total] : 0;
	// The chip negates by inverting the bits.
	return negative ? ~amp : amp;
}

void YMF262::mix(Frame &frame, int c, uint8 route, int32 out) const {
	if (c < 9)
		frame.mono += out;
	// Without OPL3 mode every channel sounds on CHA and CHB.
	if (!_new)
		route = 3;
	if (route & 1)
		frame.out[0] += out;
	if (route & 2)
		frame.out[1] += out;
	if (route & 4)
		frame.out[2] += out;
	if (route & 8)
		frame.out[3] += out;
}

void YMF262::clock(Frame &frame) {
	frame.mono = 0;
	frame.out[0] = frame.out[1] = frame.out[2] = frame.out[3] = 0;

	const uint32 tremoloPos = (_lfoCounter >> 6) % kTremoloPositions;
	const uint32 triangle = tremoloPos < kTremoloPositions / 2 ? tremoloPos : kTremoloPositions - 1 - tremoloPos;
	const uint32 tremolo = _dam ? triangle >> 2 : triangle >> 4;

	uint32 noise = 0;
	if (_rhythm) {
		if (_noise) {
			noise = _noise->nextBit() & 1;
		} else {
			// 23-bit maximal-length shift register, x^23 + x^18 + 1.
			noise = _lfsr & 1;
			_lfsr = (_lfsr >> 1) | (((_lfsr ^ (_lfsr >> 5)) & 1) << 22);
		}
	}

	for (int c = 0; c < kNumChannels; ++c) {
		Channel &ch = _channels[c];
		if (isPairSecond(c))
			continue; // rendered with its lead

		Slot &op1 = _slots[ch.slot[0]];
		Slot &op2 = _slots[ch.slot[1]];
		int32 out;

		if (_rhythm && c >= 6 && c <= 8) {
			if (c == 6) {
				// Bass drum: an FM pair (the connection bit only drops the modulation).
				const uint32 p1 = advancePhase(op1), p2 = advancePhase(op2);
				const int32 fb = ch.fb ? (op1.out[0] + op1.out[1]) >> (9 - ch.fb) : 0;
				const int32 m = slotOutput(op1, p1 + (uint32)fb, tremolo);
				op1.out[1] = op1.out[0];
				op1.out[0] = m;
				out = slotOutput(op2, p2 + (ch.cnt ? 0 : (uint32)m), tremolo) * 2;
			} else if (c == 7) {
				// Hi-hat (slot 13) and snare (slot 16) take their phases from the noise and
				// the phase bits of the hi-hat and top cymbal generators.
				Slot &tc = _slots[17];
				const uint32 hh = advancePhase(op1);
				const uint32 sd = advancePhase(op2);
				const uint32 tcPhase = (tc.phase >> 11) & 0x3FF;
				const uint32 bit = (((hh >> 2) ^ (hh >> 7)) | (hh >> 3) | ((tcPhase >> 3) ^ (tcPhase >> 5))) & 1;
				const uint32 hhPhase = (bit << 9) | ((bit ^ noise) ? 0xD0 : 0x34);
				const uint32 bit8 = (hh >> 8) & 1;
				const uint32 sdPhase = (bit8 << 9) | ((bit8 ^ noise) << 8);
				(void)sd;
				out = (slotOutput(op1, hhPhase, tremolo) + slotOutput(op2, sdPhase, tremolo)) * 2;
			} else {
				// Tom-tom (slot 14) is a plain operator; the top cymbal (slot 17) follows the
				// same phase bits as the hi-hat.
				Slot &hhSlot = _slots[13];
				const uint32 tom = advancePhase(op1);
				const uint32 tc = advancePhase(op2);
				const uint32 hh = (hhSlot.phase >> 11) & 0x3FF;
				const uint32 bit = (((hh >> 2) ^ (hh >> 7)) | (hh >> 3) | ((tc >> 3) ^ (tc >> 5))) & 1;
				const uint32 tcPhase = (bit << 9) | 0x80;
				out = (slotOutput(op1, tom, tremolo) + slotOutput(op2, tcPhase, tremolo)) * 2;
			}
			stepEnvelope(op1);
			stepEnvelope(op2);
		} else if (isPairFirst(c)) {
			Channel &second = _channels[c + 3];
			Slot &op3 = _slots[second.slot[0]];
			Slot &op4 = _slots[second.slot[1]];
			const uint32 p1 = advancePhase(op1), p2 = advancePhase(op2);
			const uint32 p3 = advancePhase(op3), p4 = advancePhase(op4);
			const int32 fb = ch.fb ? (op1.out[0] + op1.out[1]) >> (9 - ch.fb) : 0;
			const int32 o1 = slotOutput(op1, p1 + (uint32)fb, tremolo);
			op1.out[1] = op1.out[0];
			op1.out[0] = o1;
			// The four connections, by the two channels' CNT bits. Each channel's half
			// sounds where its own register routes it.
			int32 first = 0, second4 = 0;
			switch ((ch.cnt ? 1 : 0) | (second.cnt ? 2 : 0)) {
				case 0: { // 1 > 2 > 3 > 4
					const int32 o2 = slotOutput(op2, p2 + (uint32)o1, tremolo);
					const int32 o3 = slotOutput(op3, p3 + (uint32)o2, tremolo);
					second4 = slotOutput(op4, p4 + (uint32)o3, tremolo);
					break;
				}
				case 1: { // 1 + (2 > 3 > 4)
					const int32 o2 = slotOutput(op2, p2, tremolo);
					const int32 o3 = slotOutput(op3, p3 + (uint32)o2, tremolo);
					first = o1;
					second4 = slotOutput(op4, p4 + (uint32)o3, tremolo);
					break;
				}
				case 2: { // (1 > 2) + (3 > 4)
					const int32 o3 = slotOutput(op3, p3, tremolo);
					first = slotOutput(op2, p2 + (uint32)o1, tremolo);
					second4 = slotOutput(op4, p4 + (uint32)o3, tremolo);
					break;
				}
				default: { // 1 + (2 > 3) + 4
					const int32 o2 = slotOutput(op2, p2, tremolo);
					first = o1;
					second4 = slotOutput(op3, p3 + (uint32)o2, tremolo) + slotOutput(op4, p4, tremolo);
					break;
				}
			}
			mix(frame, c, ch.route, first);
			mix(frame, c + 3, second.route, second4);
			stepEnvelope(op1);
			stepEnvelope(op2);
			stepEnvelope(op3);
			stepEnvelope(op4);
			continue;
		} else {
			const uint32 p1 = advancePhase(op1), p2 = advancePhase(op2);
			if (op1.rate == 0 && op1.level == kSilent && op2.rate == 0 && op2.level == kSilent) {
				op1.out[0] = op1.out[1] = 0;
				continue; // nothing to hear, nothing to move
			}
			const int32 fb = ch.fb ? (op1.out[0] + op1.out[1]) >> (9 - ch.fb) : 0;
			const int32 m = slotOutput(op1, p1 + (uint32)fb, tremolo);
			op1.out[1] = op1.out[0];
			op1.out[0] = m;
			if (ch.cnt)
				out = m + slotOutput(op2, p2, tremolo);
			else
				out = slotOutput(op2, p2 + (uint32)m, tremolo);
			stepEnvelope(op1);
			stepEnvelope(op2);
		}

		mix(frame, c, ch.route, out);
	}

	++_egCounter;
	++_lfoCounter;
}

} // namespace OPL
