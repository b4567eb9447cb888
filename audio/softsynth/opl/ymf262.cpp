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

void YMF262::fillWaves(uint16 *table, const uint16 *logSin) {
	// Each wave is the log-sine read forwards or backwards, or a constant, with a sign.
	for (uint32 w = 0; w < 8; ++w) {
		for (uint32 phase = 0; phase < 1024; ++phase) {
			const uint32 quarter = (phase & 0x100) ? (~phase & 0xFF) : (phase & 0xFF);
			const uint32 doubled = (phase & 0x80) ? (~(phase << 1) & 0xFF) : ((phase << 1) & 0xFF);
			uint32 log = 0xFFF;
			bool negative = false;
			switch (w) {
				case 0: // sine
					negative = (phase & 0x200) != 0;
					log = logSin[quarter];
					break;
				case 1: // half sine
					if (!(phase & 0x200))
						log = logSin[quarter];
					break;
				case 2: // absolute sine
					log = logSin[quarter];
					break;
				case 3: // the rising quarters only
					if (!(phase & 0x100))
						log = logSin[phase & 0xFF];
					break;
				case 4: // sine at twice the pitch, first half only
					if (!(phase & 0x200)) {
						negative = (phase & 0x100) != 0;
						log = logSin[doubled];
					}
					break;
				case 5: // absolute sine at twice the pitch, first half only
					if (!(phase & 0x200))
						log = logSin[doubled];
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
			table[w * 1024 + phase] = (uint16)((log > 0xFFF ? 0xFFF : log) | (negative ? 0x8000 : 0));
		}
	}
}

void YMF262::fillEnvelopeCurve(uint16 *table) {
	// The exponent ROM holds 2^(x/256) - 1 in ten bits; the chip adds the hidden one and
	// shifts by the attenuation's integer part.
	for (int i = kCurveEntries; i < kCurveSize; ++i)
		table[i] = 0;
	for (int i = 0; i < kCurveEntries; ++i) {
		const uint32 x = (uint32)(i & 0xFF) ^ 0xFF;
		const uint32 mantissa = (uint32)std::lround((std::pow(2.0, x / 256.0) - 1.0) * 1024.0);
		table[i] = (uint16)(((mantissa | 0x400) << 1) >> (i >> 8));
	}
}

const YMF262::Tables &YMF262::sharedTables() {
	struct Storage {
		uint16 logSin[256];
		uint16 waves[kWaveEntries];
		uint16 curve[kCurveSize];
		Tables tables;
		Storage() {
			fillLogSin(logSin);
			fillWaves(waves, logSin);
			fillEnvelopeCurve(curve);
			tables.logSin = logSin;
			tables.waves = waves;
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
		slot.level = slot.atten = kSilent;
		slot.wave = _tables.waves;
	}
	for (int c = 0; c < kNumChannels; ++c) {
		Channel &ch = _channels[c];
		memset(&ch, 0, sizeof(ch));
		const int set = c / 9, cc = c % 9;
		ch.slot[0] = (uint8)(set * 18 + (cc / 3) * 6 + cc % 3);
		ch.slot[1] = (uint8)(ch.slot[0] + 3);
		ch.route = 0; // in OPL3 mode a channel is silent until its register routes it
		_slots[ch.slot[0]].channel = _slots[ch.slot[1]].channel = (uint8)c;
	}
	_new = _wse = _nts = _dam = _dvb = _rhythm = false;
	_connect4 = 0;
	_channelsInUse = 9;
	_egCounter = 0;
	_lfoCounter = 0;
	_tremoloTick = _tremoloPos = 0;
	_lfsr = 1;
	for (int s = 0; s < kNumSlots; ++s) {
		updateSlotFrequency(_slots[s]);
		updateEnvelopeRate(_slots[s]);
	}
	updateKinds();
	updateRoutes();
}

void YMF262::updateWaves() {
	for (int s = 0; s < kNumSlots; ++s)
		_slots[s].wave = _tables.waves + 1024 * effectiveWave(_slots[s]);
}

void YMF262::updateRoutes() {
	// Without OPL3 mode every channel sounds on CHA and CHB.
	for (int c = 0; c < kNumChannels; ++c)
		_channels[c].outRoute = _new ? _channels[c].route : 3;
}

void YMF262::updateKinds() {
	for (int c = 0; c < kNumChannels; ++c) {
		if (_rhythm && c >= 6 && c <= 8)
			_kind[c] = c == 6 ? kBassDrum : c == 7 ? kHatSnare : kTomCymbal;
		else if (isPairFirst(c))
			_kind[c] = kFourOp;
		else if (isPairSecond(c))
			_kind[c] = kPartner;
		else
			_kind[c] = kTwoOp;
	}
}

void YMF262::setLevel(Slot &slot, uint32 level) {
	slot.level = (uint16)level;
	const uint32 atten = level + slot.baseAtten;
	slot.atten = (uint16)(atten > kSilent ? kSilent : atten);
}

void YMF262::writeReg(uint32 reg, uint8 value) {
	if (reg >= 0x200)
		return;
	_regs[reg] = value;
	const uint32 set = reg >> 8;
	const uint32 r = reg & 0xFF;
	if (set && r >= 0x20)
		_channelsInUse = kNumChannels;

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
		if (r == 0x01) {
			_wse = (value & 0x20) != 0;
			updateWaves();
		} else if (r == 0x08)
			_nts = (value & 0x40) != 0;
		// 0x02-0x04 are the timers: no status is read, so they change nothing here.
	} else if (r == 0x04) {
		_connect4 = value & 0x3F;
		updatePairs();
	} else if (r == 0x05) {
		_new = (value & 1) != 0;
		updatePairs();
		updateWaves();
		updateRoutes();
	}
}

void YMF262::writeSlotReg(int s, uint8 base, uint8 value) {
	Slot &slot = _slots[s];
	switch (base) {
		case 0x20:
			slot.am = (value & 0x80) != 0;
			slot.amMask = slot.am ? 0xFFFFFFFFu : 0;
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
			slot.waveSelect = value & 7;
			slot.wave = _tables.waves + 1024 * effectiveWave(slot);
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
			ch.outRoute = _new ? ch.route : 3;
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
	if (_rhythm != ((value & 0x20) != 0)) {
		_rhythm = !_rhythm;
		updateKinds();
	}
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
	updateKinds();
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
			setLevel(slot, 0);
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
	setLevel(slot, slot.level);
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
	uint32 rate = 0;
	if (r) {
		const Channel &ch = _channels[slot.channel];
		// Key scale rate: block and the F-number's top bit (bit 8 with NTS).
		uint32 keyScale = ((uint32)ch.block << 1) | ((ch.fnum >> (_nts ? 8 : 9)) & 1);
		if (!slot.ksr)
			keyScale >>= 2;
		rate = 4u * r + keyScale;
		if (rate > 63)
			rate = 63;
	}
	setRate(slot, rate);
}

void YMF262::setRate(Slot &slot, uint32 rate) {
	slot.rate = (uint8)rate;
	// Rates below 48 step on every 2^(12 - rate/4)-th sample, faster ones every sample by
	// up to four.
	const uint32 group = rate >> 2;
	if (rate == 0) {
		slot.egMask = 0xFFFFFFFFu;
		slot.egShift = slot.egIncShift = 0;
	} else if (group < 12) {
		slot.egShift = (uint8)(12 - group);
		slot.egMask = (1u << slot.egShift) - 1;
		slot.egIncShift = 0;
	} else {
		slot.egShift = 0;
		slot.egMask = 0;
		slot.egIncShift = (uint8)(group < 15 ? group - 12 : 2);
	}
}

inline void YMF262::stepEnvelope(Slot &slot, uint32 counter) {
	// Most samples move no envelope (a rate of 0 has every bit in its mask).
	if (!(counter & slot.egMask))
		stepEnvelopeDue(slot, counter);
}

void YMF262::stepEnvelopeDue(Slot &slot, uint32 counter) {
	// The fastest group steps by four on every sample.
	const uint32 inc =
	    slot.rate >= 60 ? 4u : (uint32)kRatePattern[slot.rate & 3][(counter >> slot.egShift) & 7] << slot.egIncShift;
	if (!inc)
		return;

	switch (slot.state) {
		case kAttack: {
			// The attack is exponential: each step takes an eighth of what is left (rounded up).
			const uint32 down = (((uint32)slot.level + 1) * inc + 7) >> 3;
			if (down >= slot.level || slot.rate >= 60) {
				setLevel(slot, 0);
				slot.state = kDecay;
				updateEnvelopeRate(slot);
			} else {
				setLevel(slot, slot.level - down);
			}
			break;
		}
		case kDecay:
			if (slot.level + inc >= slot.sustain) {
				setLevel(slot, slot.sustain);
				slot.state = kSustain;
				updateEnvelopeRate(slot);
			} else {
				setLevel(slot, slot.level + inc);
			}
			break;
		case kSustain:
		case kRelease:
			if (slot.level + inc >= kSilent) {
				setLevel(slot, kSilent);
				setRate(slot, 0);
			} else {
				setLevel(slot, slot.level + inc);
			}
			break;
	}
}

int YMF262::effectiveWave(const Slot &slot) const {
	if (_new)
		return slot.waveSelect;
	// An OPL2 has four waves, and only with WSE.
	return _wse ? (slot.waveSelect & 3) : 0;
}

inline uint32 YMF262::advancePhase(Slot &slot, uint32 vibratoPos) {
	const uint32 phase10 = (slot.phase >> 11) & 0x3FF;
	slot.phase += slot.vib ? vibratoStep(slot, vibratoPos) : slot.step;
	return phase10;
}

inline uint32 YMF262::vibratoStep(const Slot &slot, uint32 vibratoPos) const {
	// The F-number moves by up to its top three bits (halved without DVB).
	const Channel &ch = _channels[slot.channel];
	const int32 top = (ch.fnum >> 7) & 7;
	const int32 shape = kVibratoShape[vibratoPos];
	int32 delta = (shape == 2 || shape == -2) ? top : (shape ? top >> 1 : 0);
	if (!_dvb)
		delta >>= 1;
	if (shape < 0)
		delta = -delta;
	return ((uint32)((int32)ch.fnum + delta) << ch.block) * slot.multx2;
}

YMF262::Route YMF262::routeOf(int c) const {
	const uint32 route = _channels[c].outRoute;
	Route r;
	r.mono = c < 9 ? -1 : 0;
	for (int k = 0; k < 4; ++k)
		r.out[k] = -(int32)((route >> k) & 1);
	return r;
}

inline int32 YMF262::slotOutput(const Slot &slot, uint32 phase, uint32 tremolo, const uint16 *curve) {
	const uint32 entry = slot.wave[phase & 0x3FF];
	const uint32 total = (entry & 0xFFF) + ((slot.atten + (tremolo & slot.amMask)) << 3);
	const int32 amp = curve[total];
	// The chip negates by inverting the bits.
	return amp ^ -(int32)(entry >> 15);
}

void YMF262::clock(Frame &frame) {
	render(&frame, 1);
}

void YMF262::render(Frame *frames, int n) {
	while (n > kMaxBlock) {
		render(frames, kMaxBlock);
		frames += kMaxBlock;
		n -= kMaxBlock;
	}
	if (n <= 0)
		return;

	// What every channel shares, sample by sample: the tremolo depth, the vibrato position
	// and the noise bit.
	Modulation m;
	m.curve = _tables.envelopeCurve;
	m.counter0 = _egCounter;
	stepModulation(m, n);
	memset(frames, 0, sizeof(Frame) * (size_t)n);

	// The two-operator channels to render, four at a time where they can: the feedback makes
	// each channel's samples a chain that the processor can only overlap with another
	// channel's.
	int twoOps[kNumChannels];
	int twoOpCount = 0;

	for (int c = 0; c < _channelsInUse; ++c) {
		Slot &op1 = _slots[_channels[c].slot[0]];
		Slot &op2 = _slots[_channels[c].slot[1]];
		switch (_kind[c]) {
			case kPartner:
			case kTomCymbal:
				break; // rendered with the channel before
			case kTwoOp:
				if (op1.rate == 0 && op1.level == kSilent && op2.rate == 0 && op2.level == kSilent) {
					// Nothing to hear and nothing to move. The phases may rest: a key-on resets
					// them, and the rhythm section, which reads the phases of slots it does not
					// sound, runs its channels always.
					op1.out[0] = op1.out[1] = 0;
					break;
				}
				twoOps[twoOpCount++] = c; // rendered after the others, several at once
				break;
			case kFourOp:
				renderFourOp(c, frames, n, m);
				break;
			case kBassDrum:
				renderBassDrum(c, frames, n, m);
				break;
			case kHatSnare:
				renderHatSnare(c, frames, n, m);
				break;
		}
	}
	renderTwoOps(twoOps, twoOpCount, frames, n, m);

	_egCounter += (uint32)n;
	_lfoCounter += (uint32)n;
}

void YMF262::stepModulation(Modulation &m, int n) {
	uint8 *const tremolo = m.tremolo, *const vibrato = m.vibrato, *const noise = m.noise;
	for (int i = 0; i < n; ++i) {
		const uint32 triangle = _tremoloPos < kTremoloPositions / 2 ? _tremoloPos : kTremoloPositions - 1 - _tremoloPos;
		tremolo[i] = (uint8)(_dam ? triangle >> 2 : triangle >> 4);
		vibrato[i] = (uint8)(((_lfoCounter + (uint32)i) >> 10) & 7);
		if (++_tremoloTick == 64) {
			_tremoloTick = 0;
			if (++_tremoloPos == kTremoloPositions)
				_tremoloPos = 0;
		}
		noise[i] = 0;
		if (_rhythm) {
			if (_noise) {
				noise[i] = (uint8)(_noise->nextBit() & 1);
			} else {
				// 23-bit maximal-length shift register, x^23 + x^18 + 1.
				noise[i] = (uint8)(_lfsr & 1);
				_lfsr = (_lfsr >> 1) | (((_lfsr ^ (_lfsr >> 5)) & 1) << 22);
			}
		}
	}
}

int32 YMF262::feedbackOf(const Slot &s, const Channel &ch) {
	return ch.fb ? (s.out[0] + s.out[1]) >> (9 - ch.fb) : 0;
}

void YMF262::renderFourOp(int c, Frame *frames, int n, const Modulation &m) {
	const uint16 *const curve = m.curve;
	const uint32 counter0 = m.counter0;
	const uint8 *const vibrato = m.vibrato, *const tremolo = m.tremolo;
	Channel &ch = _channels[c];
	Slot &op1 = _slots[ch.slot[0]];
	Slot &op2 = _slots[ch.slot[1]];
	Channel &second = _channels[c + 3];
	Slot &op3 = _slots[second.slot[0]];
	Slot &op4 = _slots[second.slot[1]];
	const int connection = (ch.cnt ? 1 : 0) | (second.cnt ? 2 : 0);
	const Route routeFirst = routeOf(c), routeLast = routeOf(c + 3);
	for (int i = 0; i < n; ++i) {
		const uint8 v = vibrato[i], t = tremolo[i];
		const uint32 p1 = advancePhase(op1, v), p2 = advancePhase(op2, v);
		const uint32 p3 = advancePhase(op3, v), p4 = advancePhase(op4, v);
		const int32 o1 = slotOutput(op1, p1 + (uint32)feedbackOf(op1, ch), t, curve);
		op1.out[1] = op1.out[0];
		op1.out[0] = o1;
		// The four connections, by the two channels' CNT bits. Each channel's half
		// sounds where its own register routes it.
		int32 first = 0, last = 0;
		switch (connection) {
			case 0: { // 1 > 2 > 3 > 4
				const int32 o2 = slotOutput(op2, p2 + (uint32)o1, t, curve);
				const int32 o3 = slotOutput(op3, p3 + (uint32)o2, t, curve);
				last = slotOutput(op4, p4 + (uint32)o3, t, curve);
				break;
			}
			case 1: { // 1 + (2 > 3 > 4)
				const int32 o2 = slotOutput(op2, p2, t, curve);
				const int32 o3 = slotOutput(op3, p3 + (uint32)o2, t, curve);
				first = o1;
				last = slotOutput(op4, p4 + (uint32)o3, t, curve);
				break;
			}
			case 2: { // (1 > 2) + (3 > 4)
				const int32 o3 = slotOutput(op3, p3, t, curve);
				first = slotOutput(op2, p2 + (uint32)o1, t, curve);
				last = slotOutput(op4, p4 + (uint32)o3, t, curve);
				break;
			}
			default: { // 1 + (2 > 3) + 4
				const int32 o2 = slotOutput(op2, p2, t, curve);
				first = o1;
				last = slotOutput(op3, p3 + (uint32)o2, t, curve) + slotOutput(op4, p4, t, curve);
				break;
			}
		}
		const uint32 counter = counter0 + (uint32)i;
		stepEnvelope(op1, counter);
		stepEnvelope(op2, counter);
		stepEnvelope(op3, counter);
		stepEnvelope(op4, counter);
		routeFirst.add(frames[i], first);
		routeLast.add(frames[i], last);
	}
}

void YMF262::renderBassDrum(int c, Frame *frames, int n, const Modulation &m) {
	const uint16 *const curve = m.curve;
	const uint32 counter0 = m.counter0;
	const uint8 *const vibrato = m.vibrato, *const tremolo = m.tremolo;
	Channel &ch = _channels[c];
	Slot &op1 = _slots[ch.slot[0]];
	Slot &op2 = _slots[ch.slot[1]];
	// An FM pair (the connection bit only drops the modulation), twice as loud.
	const bool modulated = !ch.cnt;
	const Route route = routeOf(c);
	for (int i = 0; i < n; ++i) {
		const uint32 p1 = advancePhase(op1, vibrato[i]), p2 = advancePhase(op2, vibrato[i]);
		const int32 m = slotOutput(op1, p1 + (uint32)feedbackOf(op1, ch), tremolo[i], curve);
		op1.out[1] = op1.out[0];
		op1.out[0] = m;
		const int32 out = slotOutput(op2, p2 + (modulated ? (uint32)m : 0), tremolo[i], curve) * 2;
		stepEnvelope(op1, counter0 + (uint32)i);
		stepEnvelope(op2, counter0 + (uint32)i);
		route.add(frames[i], out);
	}
}

void YMF262::renderHatSnare(int c, Frame *frames, int n, const Modulation &m) {
	const uint16 *const curve = m.curve;
	const uint32 counter0 = m.counter0;
	const uint8 *const vibrato = m.vibrato, *const tremolo = m.tremolo, *const noise = m.noise;
	Channel &ch = _channels[c];
	Slot &op1 = _slots[ch.slot[0]];
	Slot &op2 = _slots[ch.slot[1]];
	// Channels 7 and 8 together: the hi-hat (slot 13), snare (16) and top cymbal
	// (17) take their phases from the noise and the phase bits of the hi-hat and
	// top cymbal generators; the tom-tom (14) is a plain operator.
	Slot &hh = op1, &sd = op2;
	Slot &tom = _slots[14], &tc = _slots[17];
	const Route route7 = routeOf(7), route8 = routeOf(8);
	for (int i = 0; i < n; ++i) {
		const uint8 v = vibrato[i], t = tremolo[i];
		const uint32 hhBits = advancePhase(hh, v);
		advancePhase(sd, v);
		const uint32 tomPhase = advancePhase(tom, v);
		const uint32 tcBits = advancePhase(tc, v);
		const uint32 bit = (((hhBits >> 2) ^ (hhBits >> 7)) | (hhBits >> 3) | ((tcBits >> 3) ^ (tcBits >> 5))) & 1;
		const uint32 hhPhase = (bit << 9) | ((bit ^ noise[i]) ? 0xD0 : 0x34);
		const uint32 bit8 = (hhBits >> 8) & 1;
		const uint32 sdPhase = (bit8 << 9) | ((bit8 ^ noise[i]) << 8);
		const uint32 tcPhase = (bit << 9) | 0x80;
		const int32 out7 = (slotOutput(hh, hhPhase, t, curve) + slotOutput(sd, sdPhase, t, curve)) * 2;
		const int32 out8 = (slotOutput(tom, tomPhase, t, curve) + slotOutput(tc, tcPhase, t, curve)) * 2;
		const uint32 counter = counter0 + (uint32)i;
		stepEnvelope(hh, counter);
		stepEnvelope(sd, counter);
		stepEnvelope(tom, counter);
		stepEnvelope(tc, counter);
		route7.add(frames[i], out7);
		route8.add(frames[i], out8);
	}
}

// A two-operator channel in locals: the phases and the feedback history; the steps
// (without vibrato) and the route do not change within a block. The state goes back to
// the slots when it is done.
struct YMF262::TwoOp {
	YMF262 &chip;
	Slot &op1, &op2;
	const uint16 *curve;
	uint32 counter0;
	bool additive, vibrating;
	uint32 step1, step2;
	int32 fbShift, fbMask;
	Route route;
	uint32 phase1, phase2;
	int32 last, before;

	TwoOp(YMF262 &y, int c)
	    : chip(y), op1(y._slots[y._channels[c].slot[0]]), op2(y._slots[y._channels[c].slot[1]]),
	      curve(y._tables.envelopeCurve), counter0(y._egCounter), additive(y._channels[c].cnt),
	      vibrating(op1.vib || op2.vib), step1(op1.step), step2(op2.step),
	      fbShift(y._channels[c].fb ? 9 - y._channels[c].fb : 31), fbMask(y._channels[c].fb ? -1 : 0),
	      route(y.routeOf(c)), phase1(op1.phase), phase2(op2.phase), last(op1.out[0]), before(op1.out[1]) {}
	~TwoOp() {
		op1.phase = phase1;
		op2.phase = phase2;
		op1.out[0] = last;
		op1.out[1] = before;
	}
	int32 sample(int i, uint32 vib, uint32 trem) {
		const uint32 p1 = (phase1 >> 11) & 0x3FF, p2 = (phase2 >> 11) & 0x3FF;
		if (vibrating) {
			phase1 += op1.vib ? chip.vibratoStep(op1, vib) : step1;
			phase2 += op2.vib ? chip.vibratoStep(op2, vib) : step2;
		} else {
			phase1 += step1;
			phase2 += step2;
		}
		const int32 fb = ((last + before) >> fbShift) & fbMask;
		const int32 m = slotOutput(op1, p1 + (uint32)fb, trem, curve);
		before = last;
		last = m;
		const int32 out =
		    additive ? m + slotOutput(op2, p2, trem, curve) : slotOutput(op2, p2 + (uint32)m, trem, curve);
		chip.stepEnvelope(op1, counter0 + (uint32)i);
		chip.stepEnvelope(op2, counter0 + (uint32)i);
		return out;
	}
};

void YMF262::renderTwoOps(const int *twoOps, int twoOpCount, Frame *frames, int n, const Modulation &m) {
	const uint8 *const vibrato = m.vibrato, *const tremolo = m.tremolo;
	int k = 0;
	for (; k + 4 <= twoOpCount; k += 4) {
		TwoOp a(*this, twoOps[k]), b(*this, twoOps[k + 1]), c(*this, twoOps[k + 2]), d(*this, twoOps[k + 3]);
		for (int i = 0; i < n; ++i) {
			const int32 outA = a.sample(i, vibrato[i], tremolo[i]);
			const int32 outB = b.sample(i, vibrato[i], tremolo[i]);
			const int32 outC = c.sample(i, vibrato[i], tremolo[i]);
			const int32 outD = d.sample(i, vibrato[i], tremolo[i]);
			a.route.add(frames[i], outA);
			b.route.add(frames[i], outB);
			c.route.add(frames[i], outC);
			d.route.add(frames[i], outD);
		}
	}
	for (; k + 2 <= twoOpCount; k += 2) {
		TwoOp a(*this, twoOps[k]), b(*this, twoOps[k + 1]);
		for (int i = 0; i < n; ++i) {
			const int32 outA = a.sample(i, vibrato[i], tremolo[i]);
			const int32 outB = b.sample(i, vibrato[i], tremolo[i]);
			a.route.add(frames[i], outA);
			b.route.add(frames[i], outB);
		}
	}
	if (k < twoOpCount) {
		TwoOp a(*this, twoOps[k]);
		for (int i = 0; i < n; ++i)
			a.route.add(frames[i], a.sample(i, vibrato[i], tremolo[i]));
	}
}

} // namespace OPL
