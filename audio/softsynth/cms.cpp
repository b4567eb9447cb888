#include "audio/softsynth/cms.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <cstring>

namespace CMS {

bool CMS::_instanceExists = false;

CMS::CMS() : _slot(_instanceExists, "There are multiple CMS output instances running.") {}

CMS::~CMS() {}

CMS *Config::create() {
	return new DOSBoxCMS();
}

namespace {

const int64 kChannelClock = 7159090;
const int64 kNoiseClocks[3] = {14318180, 7159090, 3579545};

// A 4-bit amplitude as an output level.
int levelOf(int n) {
	return n ? n * 2048 - 1 : 0;
}

// Envelope levels 0..15 of each shape over its steps; a single shape then holds 0.
int shapeSteps(int mode) {
	return mode == 4 || mode == 5 ? 32 : 16;
}

int shapeLevel(int mode, int step) {
	switch (mode) {
		case 0:
			return 0;
		case 1:
			return 15;
		case 2:
		case 3:
			return 15 - step;
		case 4:
		case 5:
			return step < 16 ? step : 31 - step;
		default:
			return step;
	}
}

bool shapeRepeats(int mode) {
	return mode == 3 || mode == 5 || mode == 7;
}

} // namespace

void SAA1099::reset() {
	_noiseThreshold = (int64)256 * _sampleRate;
	for (int i = 0; i < 3; ++i) {
		_noiseWholeSteps[i] = (int)(kNoiseClocks[i] / _noiseThreshold);
		_noiseRemainder[i] = kNoiseClocks[i] % _noiseThreshold;
	}
	_selected = 0;
	memset(_channels, 0, sizeof(_channels));
	for (Noise &n : _noise)
		n = Noise{0, 1, 0};
	memset(_envelopes, 0, sizeof(_envelopes));
	_soundEnable = false;
	_sync = false;
	for (int ch = 0; ch < 6; ++ch) {
		updateChannel(ch);
		updateLevels(ch);
	}
}

void SAA1099::updateChannel(int ch) {
	Channel &c = _channels[ch];
	c.increment = kChannelClock << c.octave;
	c.threshold = (int64)(511 - c.frequency) * 256 * _sampleRate;
	c.wholeToggles = (int)(c.increment / c.threshold);
	c.remainder = c.increment % c.threshold;
}

void SAA1099::updateLevels(int ch) {
	Channel &c = _channels[ch];
	for (int side = 0; side < 2; ++side) {
		c.out[side] = levelOf(c.amplitude[side]);
		// The envelopes shape channels 2 and 5.
		if (ch == 2 || ch == 5)
			c.out[side] = c.out[side] * envelopeLevel(ch / 3, side) / 15;
	}
}

void SAA1099::selectRegister(int reg) {
	_selected = reg & 0x1F;
	// Selecting an envelope control clocks an envelope that runs on the external clock.
	if (_selected == 0x18 || _selected == 0x19) {
		const int which = _selected - 0x18;
		if (_envelopes[which].enabled && _envelopes[which].external)
			stepEnvelope(which, 1);
	}
}

void SAA1099::writeData(int value) {
	const int reg = _selected;
	value &= 0xFF;
	if (reg <= 0x05) {
		_channels[reg].amplitude[0] = (byte)(value & 0x0F);
		_channels[reg].amplitude[1] = (byte)(value >> 4);
		updateLevels(reg);
	} else if (reg >= 0x08 && reg <= 0x0D) {
		_channels[reg - 0x08].frequency = (byte)value;
		updateChannel(reg - 0x08);
	} else if (reg >= 0x10 && reg <= 0x12) {
		const int ch = (reg - 0x10) * 2;
		_channels[ch].octave = (byte)(value & 7);
		_channels[ch + 1].octave = (byte)((value >> 4) & 7);
		updateChannel(ch);
		updateChannel(ch + 1);
	} else if (reg == 0x14) {
		for (int i = 0; i < 6; ++i)
			_channels[i].frequencyEnable = (value >> i) & 1;
	} else if (reg == 0x15) {
		for (int i = 0; i < 6; ++i)
			_channels[i].noiseEnable = (value >> i) & 1;
	} else if (reg == 0x16) {
		_noise[0].clock = (byte)(value & 3);
		_noise[1].clock = (byte)((value >> 4) & 3);
	} else if (reg == 0x18 || reg == 0x19) {
		Envelope &e = _envelopes[reg - 0x18];
		e.mirror = value & 0x01;
		e.mode = (byte)((value >> 1) & 7);
		e.threeBit = value & 0x10;
		e.external = value & 0x20;
		e.enabled = value & 0x80;
		e.step = 0;
		e.finished = false;
		updateLevels(reg == 0x18 ? 2 : 5);
	} else if (reg == 0x1C) {
		_soundEnable = value & 0x01;
		_sync = value & 0x02;
		// Sync holds every generator at the start of its cycle.
		if (_sync) {
			for (Channel &c : _channels) {
				c.counter = 0;
				c.level = 0;
			}
			for (Noise &n : _noise)
				n.counter = 0;
		}
	} else {
		debug(5, "CMS Unknown write to reg %x with %x", reg, value);
	}
}

SAA1099::Edges SAA1099::advance(Channel &c) {
	// (7159090 << o) / (511 - f) / 256 toggles a second, counted exactly in samples. The whole
	// toggles of a sample are figured once per register write, and the carry is taken without a
	// branch: it falls either way about half the time.
	c.counter += c.remainder;
	const int carry = c.counter >= c.threshold;
	c.counter -= c.threshold & -(int64)carry;
	int toggles = c.wholeToggles + carry;
	// A shorter period just written can leave the counter several periods over.
	if (c.counter >= c.threshold) {
		const int64 over = c.counter / c.threshold;
		c.counter -= over * c.threshold;
		toggles += (int)over;
	}
	const int wasLow = !c.level;
	c.level ^= toggles & 1;
	return Edges{toggles, (toggles + wasLow) / 2};
}

void SAA1099::stepNoise(Noise &n, int steps) {
	// Seventeen bits with taps 0 and 3: up to fourteen steps at once draw only on bits already
	// there, so k steps shift k bits out and put the k taps' sums in at the top.
	uint32 l = n.lfsr;
	for (; steps > 14; steps -= 14)
		l = (l >> 14) | (((l ^ (l >> 3)) & 0x3FFF) << 3);
	n.lfsr = (l >> steps) | (((l ^ (l >> 3)) & ((1u << steps) - 1)) << (17 - steps));
}

void SAA1099::stepEnvelope(int which, int steps) {
	Envelope &e = _envelopes[which];
	if (!e.enabled || e.finished)
		return;
	if (steps <= 0)
		return;
	const int length = shapeSteps(e.mode);
	e.step += steps;
	if (e.step >= length) {
		if (shapeRepeats(e.mode))
			e.step %= length;
		else
			e.finished = true;
	}
	updateLevels(which * 3 + 2);
}

int SAA1099::envelopeLevel(int which, int side) const {
	const Envelope &e = _envelopes[which];
	if (!e.enabled)
		return 15;
	int level = e.finished ? 0 : shapeLevel(e.mode, e.step);
	if (e.threeBit)
		level &= ~1;
	if (side == 1 && e.mirror)
		level = 15 - level;
	return level;
}

void SAA1099::mixInto(int16 *buffer, int frames) {
	if (!_soundEnable)
		return;
	for (int f = 0; f < frames; ++f) {
		int sum[2] = {0, 0};
		if (!_sync) {
			Edges edges[6];
			for (int i = 0; i < 6; ++i)
				edges[i] = advance(_channels[i]);
			// Channels 1 and 4 clock the envelopes on their rising edges.
			for (int k = 0; k < 2; ++k)
				if (edges[k * 3 + 1].rising && !_envelopes[k].external)
					stepEnvelope(k, edges[k * 3 + 1].rising);
			for (int k = 0; k < 2; ++k) {
				Noise &n = _noise[k];
				if (n.clock < 3) {
					// The counter stays below a step, so one carry at most beyond the whole steps.
					n.counter += _noiseRemainder[n.clock];
					const int carry = n.counter >= _noiseThreshold;
					n.counter -= _noiseThreshold & -(int64)carry;
					const int steps = _noiseWholeSteps[n.clock] + carry;
					stepNoise(n, steps);
				} else {
					stepNoise(n, edges[k * 3].toggles);
				}
			}
		}
		for (int i = 0; i < 6; ++i) {
			const Channel &c = _channels[i];
			// Tone, noise, or the tone gated by the noise; nothing when neither is enabled.
			const bool noise = _noise[i / 3].lfsr & 1;
			const int on =
			    (c.frequencyEnable | c.noiseEnable) & (c.level | (int)!c.frequencyEnable) & (!c.noiseEnable | noise);
			sum[0] += c.out[0] & -on;
			sum[1] += c.out[1] & -on;
		}
		for (int side = 0; side < 2; ++side) {
			int v = buffer[f * 2 + side] + sum[side] / 6;
			if (v > 32767)
				v = 32767;
			else if (v < -32768)
				v = -32768;
			buffer[f * 2 + side] = (int16)v;
		}
	}
}

DOSBoxCMS::DOSBoxCMS() : _basePort(0x220), _chips{nullptr, nullptr} {}

DOSBoxCMS::~DOSBoxCMS() {
	stop();
	delete _chips[0];
	delete _chips[1];
}

void DOSBoxCMS::ensureChips() {
	if (_chips[0])
		return;
	const int rate = getRate();
	_chips[0] = new SAA1099(rate);
	_chips[1] = new SAA1099(rate);
}

bool DOSBoxCMS::init() {
	reset();
	return true;
}

void DOSBoxCMS::reset() {
	ensureChips();
	_chips[0]->reset();
	_chips[1]->reset();
}

void DOSBoxCMS::write(int port, int value) {
	ensureChips();
	switch (port - _basePort) {
		case 0:
			_chips[0]->writeData(value);
			break;
		case 1:
			_chips[0]->selectRegister(value);
			break;
		case 2:
			_chips[1]->writeData(value);
			break;
		case 3:
			_chips[1]->selectRegister(value);
			break;
		default:
			warning("DOSBoxCMS got port: 0x%X", port);
			break;
	}
}

void DOSBoxCMS::writeReg(int reg, int value) {
	ensureChips();
	SAA1099 *chip = _chips[(reg >> 8) & 1];
	chip->selectRegister(reg & 0x1F);
	chip->writeData(value);
}

void DOSBoxCMS::generateSamples(int16 *buffer, int numSamples) {
	memset(buffer, 0, sizeof(int16) * numSamples);
	ensureChips();
	for (SAA1099 *chip : _chips)
		chip->mixInto(buffer, numSamples / 2);
}

} // namespace CMS
