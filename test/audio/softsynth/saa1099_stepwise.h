#ifndef TEST_AUDIO_SOFTSYNTH_SAA1099_STEPWISE_H
#define TEST_AUDIO_SOFTSYNTH_SAA1099_STEPWISE_H

// The SAA1099 as first written, every count stepped one at a time: the oracle the faster chip
// must match sample for sample.
#include "audio/softsynth/cms.h"

#include <cstring>

namespace StepwiseCMS {

class StepwiseSAA1099 {
public:
	explicit StepwiseSAA1099(int sampleRate) : _sampleRate(sampleRate) { reset(); }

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
		bool level; // the square wave's state
		int64 counter;
		// Derived from the registers when they change.
		int64 increment, threshold; // chip clock steps a sample, and a half period's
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
	int _selected;
	Channel _channels[6];
	Noise _noise[2];
	Envelope _envelopes[2];
	bool _soundEnable;
	bool _sync;
};

namespace {

inline const int64 kChannelClock = 7159090;
inline const int64 kNoiseClocks[3] = {14318180, 7159090, 3579545};

// A 4-bit amplitude as an output level.
inline int levelOf(int n) {
	return n ? n * 2048 - 1 : 0;
}

// Envelope levels 0..15 of each shape over its steps; a single shape then holds 0.
inline int shapeSteps(int mode) {
	return mode == 4 || mode == 5 ? 32 : 16;
}

inline int shapeLevel(int mode, int step) {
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

inline bool shapeRepeats(int mode) {
	return mode == 3 || mode == 5 || mode == 7;
}

} // namespace

inline void StepwiseSAA1099::reset() {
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

inline void StepwiseSAA1099::updateChannel(int ch) {
	Channel &c = _channels[ch];
	c.increment = kChannelClock << c.octave;
	c.threshold = (int64)(511 - c.frequency) * 256 * _sampleRate;
}

inline void StepwiseSAA1099::updateLevels(int ch) {
	Channel &c = _channels[ch];
	for (int side = 0; side < 2; ++side) {
		c.out[side] = levelOf(c.amplitude[side]);
		// The envelopes shape channels 2 and 5.
		if (ch == 2 || ch == 5)
			c.out[side] = c.out[side] * envelopeLevel(ch / 3, side) / 15;
	}
}

inline void StepwiseSAA1099::selectRegister(int reg) {
	_selected = reg & 0x1F;
	// Selecting an envelope control clocks an envelope that runs on the external clock.
	if (_selected == 0x18 || _selected == 0x19) {
		const int which = _selected - 0x18;
		if (_envelopes[which].enabled && _envelopes[which].external)
			stepEnvelope(which, 1);
	}
}

inline void StepwiseSAA1099::writeData(int value) {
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
				c.level = false;
			}
			for (Noise &n : _noise)
				n.counter = 0;
		}
	} else {
	}
}

inline StepwiseSAA1099::Edges StepwiseSAA1099::advance(Channel &c) {
	// (7159090 << o) / (511 - f) / 256 toggles a second, counted exactly in samples.
	c.counter += c.increment;
	// At most a few toggles a sample at any usable rate: subtracting beats dividing.
	int toggles = 0;
	while (c.counter >= c.threshold) {
		c.counter -= c.threshold;
		++toggles;
	}
	const bool wasHigh = c.level;
	if (toggles & 1)
		c.level = !c.level;
	return Edges{toggles, wasHigh ? toggles / 2 : (toggles + 1) / 2};
}

inline void StepwiseSAA1099::stepNoise(Noise &n, int steps) {
	for (int i = 0; i < steps; ++i) {
		const uint32 bit = (n.lfsr ^ (n.lfsr >> 3)) & 1;
		n.lfsr = (n.lfsr >> 1) | (bit << 16);
	}
}

inline void StepwiseSAA1099::stepEnvelope(int which, int steps) {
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

inline int StepwiseSAA1099::envelopeLevel(int which, int side) const {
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

inline void StepwiseSAA1099::mixInto(int16 *buffer, int frames) {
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
					const int64 threshold = (int64)256 * _sampleRate;
					n.counter += kNoiseClocks[n.clock];
					int steps = 0;
					while (n.counter >= threshold) {
						n.counter -= threshold;
						++steps;
					}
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
			    (c.frequencyEnable | c.noiseEnable) & (!c.frequencyEnable | c.level) & (!c.noiseEnable | noise);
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

} // namespace StepwiseCMS

#endif
