#include "audio/mods/paula.h"

#include "audio/mixer.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace Audio {

namespace {

const double kPalClock = 3546895.0;

float filterCoefficient(float cutoff, int rate) {
	if (cutoff >= rate / 2)
		return 1.0f;
	const float x = tanf((float)M_PI * cutoff / (float)rate);
	return 1.0f / (1.0f / (2.0f * x) + 1.0f);
}

int16 clamp16(int v) {
	return (int16)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

} // namespace

Paula::Paula(bool stereo, int rate, uint interruptFreq, FilterMode filterMode, int periodScaleDivisor)
    : _mutex(g_system->getMixer()->mutex()), _stereo(stereo), _rate(rate),
      _periodScale(kPalClock / ((double)rate * periodScaleDivisor)), _intFreq(interruptFreq ? interruptFreq : rate),
      _curInt(0), _timerBase(1), _playing(false), _end(true), _filterMode(filterMode), _filterLed(false) {
	_a0[0] = filterCoefficient(6200.0f, rate);
	_a0[1] = filterCoefficient(20000.0f, rate);
	_a0[2] = filterCoefficient(7000.0f, rate);
	memset(_filterState, 0, sizeof(_filterState));
	for (int i = 0; i < NUM_VOICES; ++i) {
		clearVoice((byte)i);
		_voice[i].panning = i == 0 || i == 3 ? 191 : 63;
	}
}

Paula::~Paula() {}

void Paula::clearVoice(byte voice) {
	assert(voice < NUM_VOICES);
	Channel &c = _voice[voice];
	const byte panning = c.panning;
	c = Channel();
	c.panning = panning;
}

Paula::Channel &Paula::voice(byte channel) {
	assert(channel < NUM_VOICES);
	return _voice[channel];
}

const Paula::Channel &Paula::voice(byte channel) const {
	assert(channel < NUM_VOICES);
	return _voice[channel];
}

void Paula::setInterruptFreqUnscaled(uint32 ticks) {
	// At least one frame: an interval of 0 would interrupt without end.
	const uint64 frames = (uint64)ticks * (uint64)_rate / _timerBase;
	_intFreq = frames ? (uint32)(frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : frames) : 1;
	_curInt = 0;
}

void Paula::setChannelPeriod(byte channel, int16 period) {
	voice(channel).period = period;
}

void Paula::setChannelVolume(byte channel, byte volume) {
	voice(channel).volume = volume;
}

void Paula::setChannelSampleStart(byte channel, const int8 *data, uint32 bufferSize) {
	Channel &c = voice(channel);
	c.dataRepeat = data;
	c.repeatSize = data ? bufferSize : 0;
	if (c.lengthRepeat > c.repeatSize)
		c.lengthRepeat = c.repeatSize;
}

void Paula::setChannelSampleLen(byte channel, uint32 length) {
	Channel &c = voice(channel);
	if (length >= 32768 / 2) {
		warning("Paula: sample length of %u words is cut to %u", length, 32768 / 2 - 1);
		length = 32768 / 2 - 1;
	}
	c.lengthRepeat = length * 2 > c.repeatSize ? c.repeatSize : length * 2;
}

void Paula::setChannelDmaCount(byte channel, int32 count) {
	voice(channel).dmaCount = count;
}

int32 Paula::getChannelDmaCount(byte channel) const {
	return voice(channel).dmaCount;
}

void Paula::disableChannel(byte channel) {
	voice(channel).data = nullptr;
}

void Paula::enableChannel(byte channel) {
	Channel &c = voice(channel);
	c.data = c.dataRepeat;
	c.length = c.lengthRepeat;
	c.offsetWhole = 0;
	c.offsetFraction = 0;
}

void Paula::setChannelData(byte channel, const int8 *data, const int8 *dataRepeat, uint32 length, uint32 lengthRepeat,
                           int32 offset) {
	Channel &c = voice(channel);
	c.data = data;
	c.dataRepeat = dataRepeat;
	c.length = data ? length : 0;
	c.lengthRepeat = dataRepeat ? lengthRepeat : 0;
	c.repeatSize = c.lengthRepeat;
	c.offsetWhole = offset < 0 ? 0 : (uint32)offset > c.length ? c.length : (uint32)offset;
	c.offsetFraction = 0;
}

void Paula::setChannelInterrupt(byte channel, bool on) {
	voice(channel).interrupt = on;
}

int Paula::filter(int s, int v) {
	float *r = _filterState[v];
	const float *a0 = _a0;
	float out;
	switch (_filterMode) {
		case kFilterModeA500:
			r[0] = (1 - a0[0]) * r[0] + a0[0] * s + 1e-10f;
			r[1] = (1 - a0[1]) * r[1] + a0[1] * r[0];
			r[2] = (1 - a0[2]) * r[2] + a0[2] * r[1];
			r[3] = (1 - a0[2]) * r[3] + a0[2] * r[2];
			r[4] = (1 - a0[2]) * r[4] + a0[2] * r[3];
			out = _filterLed ? r[4] : r[1];
			break;
		case kFilterModeA1200:
			r[1] = (1 - a0[2]) * r[1] + a0[2] * s + 1e-10f;
			r[2] = (1 - a0[2]) * r[2] + a0[2] * r[1];
			r[3] = (1 - a0[2]) * r[3] + a0[2] * r[2];
			if (!_filterLed)
				return s;
			out = r[3];
			break;
		default:
			return s;
	}
	return clamp16((int)out);
}

template<bool Stereo>
void Paula::mixVoice(int16 *out, int frames, byte v) {
	Channel &c = _voice[v];
	if (!c.data || c.period < 1)
		return;
	const uint32 step = (uint32)(_periodScale / c.period * 65536.0);
	if (c.volume > 64)
		c.volume = 64;
	const int volume = c.volume, pan = c.panning;
	uint32 pos = c.offsetWhole, frac = c.offsetFraction;

	const auto run = [&]() {
		while (frames > 0 && pos < c.length) {
			const int s = filter(c.data[pos] * volume, v);
			if (Stereo) {
				out[0] = clamp16(out[0] + (((255 - pan) * s) >> 7));
				out[1] = clamp16(out[1] + ((pan * s) >> 7));
				out += 2;
			} else {
				out[0] = clamp16(out[0] + s);
				++out;
			}
			--frames;
			frac += step;
			pos += frac >> 16;
			frac &= 0xFFFF;
		}
	};

	run();
	if (pos >= c.length) {
		pos -= c.length;
		++c.dmaCount;
		c.data = c.dataRepeat;
		c.length = c.lengthRepeat;
		if (c.interrupt) {
			// The subclass may set the voice anew.
			c.offsetWhole = pos;
			c.offsetFraction = (uint16)frac;
			interruptChannel(v);
			pos = c.offsetWhole;
			frac = c.offsetFraction;
		}
		// A repeat of two bytes or less is not looped inside one interval.
		while (frames > 0 && c.data && c.length > 2) {
			run();
			if (pos >= c.length) {
				pos -= c.length;
				++c.dmaCount;
			}
		}
	}
	c.offsetWhole = pos;
	c.offsetFraction = (uint16)frac;
}

int Paula::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	memset(buffer, 0, sizeof(int16) * numSamples);
	if (!_playing)
		return numSamples;
	int frames = _stereo ? numSamples / 2 : numSamples;
	while (frames > 0) {
		if (_curInt == 0) {
			_curInt = _intFreq;
			interrupt();
		}
		const int n = (int)(_curInt < (uint32)frames ? _curInt : (uint32)frames);
		for (int v = 0; v < NUM_VOICES; ++v) {
			if (_stereo)
				mixVoice<true>(buffer, n, (byte)v);
			else
				mixVoice<false>(buffer, n, (byte)v);
		}
		buffer += _stereo ? n * 2 : n;
		frames -= n;
		_curInt -= n;
	}
	return numSamples;
}

} // namespace Audio
