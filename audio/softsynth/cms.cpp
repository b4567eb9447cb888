#include "audio/softsynth/cms.h"

#include "common/debug.h"
#include "common/textconsole.h"

#include <algorithm>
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
	c.runSamples = c.remainder ? c.threshold / c.remainder : 0;
	c.runSpan = c.runSamples * c.remainder;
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

namespace {

// What a channel's square wave hands on besides its levels: nothing, its toggles (the noise
// generators' clock of rate 3) or its rising edges (the envelopes' internal clock).
enum EdgeKind { kNoEdges, kToggles, kRising };

} // namespace

template<int kEdges>
int SAA1099::runChannel(Channel &c, int frames, int *turns, int *edges, int *risings) {
	// (7159090 << o) / (511 - f) / 256 toggles a second, counted exactly in samples. The whole
	// toggles of a sample are figured once per register write.
	int count = 0, events = 0;
	if (frames <= 0)
		return count;
	int64 counter = c.counter;
	const int64 remainder = c.remainder, threshold = c.threshold, past = c.remainder - c.threshold;
	const int whole = c.wholeToggles;
	int level = c.level;
	auto store = [&](int f, int toggles) {
		const int wasLow = !level;
		if (toggles & 1) {
			level ^= 1;
			turns[count++] = f;
		}
		if (kEdges == kToggles) {
			edges[f] = toggles;
		} else if (kEdges == kRising) {
			const int rising = (int)((unsigned)(toggles + wasLow) >> 1);
			if (rising) {
				edges[2 * events] = f;
				edges[2 * events + 1] = rising;
				++events;
			}
		}
	};
	// A shorter period just written can leave the counter several periods over; after the
	// first sample it stays below one, so each later sample carries once at most.
	counter += remainder;
	const int64 over = counter / threshold;
	counter -= over * threshold;
	store(0, whole + (int)over);
	if (whole == 0) {
		// Below a toggle a sample (every tone at the usual rates) the level holds for runs of
		// samples, which are counted rather than stepped. After a toggle the counter is below
		// one step, so the next run is the period's quotient or one more.
		if (kEdges == kToggles)
			std::fill(edges + 1, edges + frames, 0);
		int64 wait = (threshold - counter + remainder - 1) / remainder;
		for (int f = 1; f < frames;) {
			const int run = (int)std::min<int64>(wait - 1, frames - f);
			counter += run * remainder;
			f += run;
			if (f == frames)
				break;
			counter += past;
			store(f, 1);
			++f;
			wait = c.runSamples + (threshold - counter > c.runSpan);
		}
	} else {
		for (int f = 1; f < frames; ++f) {
			// Both outcomes are worked out from the old counter and one is kept: a sample's
			// step on the counter is an add and a select.
			const int64 kept = counter + remainder, carried = counter + past;
			const int carry = carried >= 0;
			counter = carry ? carried : kept;
			store(f, whole + carry);
		}
	}
	c.counter = counter;
	c.level = level;
	if (risings)
		*risings = events;
	return count;
}

void SAA1099::levelsOf(int level, const int *turns, int count, int frames, int *levels) {
	int f = 0;
	for (int t = 0; t < count; ++t) {
		std::fill(levels + f, levels + turns[t], level);
		level ^= 1;
		f = turns[t];
	}
	std::fill(levels + f, levels + frames, level);
}

inline void SAA1099::stepNoise(Noise &n, int steps) {
	// Seventeen bits with taps 0 and 3: up to fourteen steps at once draw only on bits already
	// there, so k steps shift k bits out and put the k taps' sums in at the top.
	uint32 l = n.lfsr;
	for (; steps > 14; steps -= 14)
		l = (l >> 14) | (((l ^ (l >> 3)) & 0x3FFF) << 3);
	n.lfsr = (l >> steps) | (((l ^ (l >> 3)) & ((1u << steps) - 1)) << (17 - steps));
}

void SAA1099::noiseBitsOf(Noise &n, const int *steps, int frames, int *bits) {
	// The generator's low bit runs through the bit sequence it shifts out, and the register
	// holds the next seventeen: the sequence is made fourteen bits at a time up front, and each
	// frame's bit read from it at the steps taken so far.
	int total = 0;
	for (int f = 0; f < frames; ++f)
		total += steps[f];
	const int kWords = 64;
	if (total >= kWords * 64 - 14) {
		for (int f = 0; f < frames; ++f) {
			stepNoise(n, steps[f]);
			bits[f] = n.lfsr & 1;
		}
		return;
	}
	uint64 sequence[kWords];
	uint64 word = 0;
	int used = 0, filled = 0;
	uint32 l = n.lfsr;
	for (int made = 0; made <= total; made += 14) {
		const uint64 chunk = l & 0x3FFF;
		word |= chunk << used;
		used += 14;
		if (used >= 64) {
			sequence[filled++] = word;
			used -= 64;
			word = chunk >> (14 - used);
		}
		l = (l >> 14) | (((l ^ (l >> 3)) & 0x3FFF) << 3);
	}
	sequence[filled] = word;
	int at = 0;
	for (int f = 0; f < frames; ++f) {
		at += steps[f];
		bits[f] = (int)(sequence[at >> 6] >> (at & 63)) & 1;
	}
	stepNoise(n, total);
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

namespace {

void addFrame(int16 *frame, int left, int right) {
	const int v[2] = {frame[0] + left / 6, frame[1] + right / 6};
	for (int side = 0; side < 2; ++side)
		frame[side] = (int16)(v[side] > 32767 ? 32767 : v[side] < -32768 ? -32768 : v[side]);
}

} // namespace

void SAA1099::mixInto(int16 *buffer, int frames) {
	if (!_soundEnable)
		return;
	if (_sync) {
		mixHeld(buffer, frames);
		return;
	}
	for (int done = 0; done < frames; done += kBlock)
		mixBlock(buffer + 2 * done, frames - done < kBlock ? frames - done : kBlock);
}

void SAA1099::mixHeld(int16 *buffer, int frames) {
	// Sync holds every generator: each frame is the same.
	int sum[2] = {0, 0};
	for (int i = 0; i < 6; ++i) {
		const Channel &c = _channels[i];
		const bool noise = _noise[i / 3].lfsr & 1;
		const int on =
		    (c.frequencyEnable | c.noiseEnable) & (c.level | (int)!c.frequencyEnable) & (!c.noiseEnable | noise);
		sum[0] += c.out[0] & -on;
		sum[1] += c.out[1] & -on;
	}
	for (int f = 0; f < frames; ++f)
		addFrame(buffer + 2 * f, sum[0], sum[1]);
}

void SAA1099::mixBlock(int16 *buffer, int frames) {
	// Each channel's level is kept as the frames it turns on: a channel heard as its plain
	// tone adds its change to the sum at those frames only, the others are mixed frame by frame.
	int levelAtStart[6], turns[6][kBlock], turnCount[6];
	int toggles[2][kBlock];    // of channels 0 and 3
	int rising[2][2 * kBlock]; // of channels 1 and 4: each frame with rising edges, and how many
	int risings[2];
	for (int i = 0; i < 6; ++i)
		levelAtStart[i] = _channels[i].level;
	for (int k = 0; k < 2; ++k) {
		turnCount[k * 3] = runChannel<kToggles>(_channels[k * 3], frames, turns[k * 3], toggles[k], nullptr);
		turnCount[k * 3 + 1] =
		    runChannel<kRising>(_channels[k * 3 + 1], frames, turns[k * 3 + 1], rising[k], &risings[k]);
		turnCount[k * 3 + 2] = runChannel<kNoEdges>(_channels[k * 3 + 2], frames, turns[k * 3 + 2], nullptr, nullptr);
	}

	// The noise bit after each frame's steps. A generator no channel listens to only has to
	// end the block where it would have: its steps are summed.
	int noiseBits[2][kBlock];
	for (int k = 0; k < 2; ++k) {
		Noise &n = _noise[k];
		const bool heard =
		    _channels[k * 3].noiseEnable | _channels[k * 3 + 1].noiseEnable | _channels[k * 3 + 2].noiseEnable;
		if (n.clock < 3) {
			// The counter stays below a step, so one carry at most beyond the whole steps.
			const int64 remainder = _noiseRemainder[n.clock];
			const int whole = _noiseWholeSteps[n.clock];
			if (!heard) {
				const int64 counter = n.counter + remainder * frames;
				stepNoise(n, whole * frames + (int)(counter / _noiseThreshold));
				n.counter = counter % _noiseThreshold;
				continue;
			}
			int steps[kBlock];
			int64 counter = n.counter;
			const int64 past = remainder - _noiseThreshold;
			for (int f = 0; f < frames; ++f) {
				const int64 kept = counter + remainder, carried = counter + past;
				const int carry = carried >= 0;
				counter = carry ? carried : kept;
				steps[f] = whole + carry;
			}
			n.counter = counter;
			noiseBitsOf(n, steps, frames, noiseBits[k]);
		} else if (!heard) {
			int steps = 0;
			for (int f = 0; f < frames; ++f)
				steps += toggles[k][f];
			stepNoise(n, steps);
		} else {
			noiseBitsOf(n, toggles[k], frames, noiseBits[k]);
		}
	}

	// Channels 1 and 4 clock the envelopes on their rising edges: the frames at which channels
	// 2 and 5 take another level, and those levels.
	int shapedFrom[2][2], shapes[2], shapeAt[2][kBlock], shapeOut[2][kBlock][2];
	for (int k = 0; k < 2; ++k) {
		const Envelope &e = _envelopes[k];
		const Channel &c = _channels[k * 3 + 2];
		shapedFrom[k][0] = c.out[0];
		shapedFrom[k][1] = c.out[1];
		shapes[k] = 0;
		const bool clocked = e.enabled && !e.finished && !e.external;
		for (int i = 0; clocked && i < risings[k]; ++i) {
			stepEnvelope(k, rising[k][2 * i + 1]);
			shapeAt[k][shapes[k]] = rising[k][2 * i];
			shapeOut[k][shapes[k]][0] = c.out[0];
			shapeOut[k][shapes[k]][1] = c.out[1];
			++shapes[k];
		}
	}

	// Tone, noise, or the tone gated by the noise; nothing when neither is enabled. A channel
	// heard as its tone alone adds its changes to the sum at the frames they happen; one gated
	// by the noise is mixed frame by frame.
	int sum[2][kBlock], change[2][kBlock];
	int held[2] = {0, 0};
	std::fill(sum[0], sum[0] + frames, 0);
	std::fill(sum[1], sum[1] + frames, 0);
	std::fill(change[0], change[0] + frames, 0);
	std::fill(change[1], change[1] + frames, 0);
	for (int i = 0; i < 6; ++i) {
		const Channel &c = _channels[i];
		if (!c.frequencyEnable && !c.noiseEnable)
			continue;
		const int k = i / 3;
		// The channel's levels on each side before the block and at each change of envelope
		// (none but on channels 2 and 5).
		const bool shapedChannel = i % 3 == 2;
		const int count = shapedChannel ? shapes[k] : 0;
		const int *at = shapeAt[k];
		const int(*outs)[2] = shapeOut[k];
		const int startLeft = shapedChannel ? shapedFrom[k][0] : c.out[0];
		const int startRight = shapedChannel ? shapedFrom[k][1] : c.out[1];
		if (!c.noiseEnable) {
			int on = levelAtStart[i], left = startLeft, right = startRight;
			held[0] += left & -on;
			held[1] += right & -on;
			// Both lists of changes in frame order.
			const int *turn = turns[i];
			for (int t = 0, s = 0; t < turnCount[i] || s < count;) {
				const int f = s == count || (t < turnCount[i] && turn[t] < at[s]) ? turn[t] : at[s];
				const int wasLeft = left & -on, wasRight = right & -on;
				if (t < turnCount[i] && turn[t] == f) {
					on ^= 1;
					++t;
				}
				if (s < count && at[s] == f) {
					left = outs[s][0];
					right = outs[s][1];
					++s;
				}
				change[0][f] += (left & -on) - wasLeft;
				change[1][f] += (right & -on) - wasRight;
			}
			continue;
		}
		int level[kBlock], shapedLeft[kBlock], shapedRight[kBlock];
		levelsOf(levelAtStart[i], turns[i], turnCount[i], frames, level);
		int f = 0, left = startLeft, right = startRight;
		for (int s = 0; s < count; ++s) {
			std::fill(shapedLeft + f, shapedLeft + at[s], left);
			std::fill(shapedRight + f, shapedRight + at[s], right);
			f = at[s];
			left = outs[s][0];
			right = outs[s][1];
		}
		std::fill(shapedLeft + f, shapedLeft + frames, left);
		std::fill(shapedRight + f, shapedRight + frames, right);
		const int toneOff = !c.frequencyEnable;
		const int *noise = noiseBits[k];
		for (int f = 0; f < frames; ++f) {
			const int on = (level[f] | toneOff) & noise[f];
			sum[0][f] += shapedLeft[f] & -on;
			sum[1][f] += shapedRight[f] & -on;
		}
	}
	for (int side = 0; side < 2; ++side) {
		for (int f = 0; f < frames; ++f) {
			held[side] += change[side][f];
			sum[side][f] += held[side];
		}
		// The sums are never negative: unsigned division gives the same and takes vectors.
		for (int f = 0; f < frames; ++f)
			sum[side][f] = (int)((unsigned)sum[side][f] / 6);
	}
	for (int f = 0; f < frames; ++f) {
		const int left = buffer[2 * f] + sum[0][f], right = buffer[2 * f + 1] + sum[1][f];
		buffer[2 * f] = (int16)std::min(32767, std::max(-32768, left));
		buffer[2 * f + 1] = (int16)std::min(32767, std::max(-32768, right));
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
