#include "audio/mods/paula.h"

#include "audio/mixer.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cassert>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

void Paula::readVoice(int frames, byte v) {
	int32 *in = _sample.data() + v;
	uint8 *state = _state.data() + v;
	int at = 0;
	Channel &c = _voice[v];
	_pan[v] = c.panning;
	if (!c.data || c.period < 1) {
		for (int i = 0; i < frames; ++i) {
			in[NUM_VOICES * i] = 0;
			state[NUM_VOICES * i] = 0;
		}
		return;
	}
	const uint32 step = (uint32)(_periodScale / c.period * 65536.0);
	if (c.volume > 64)
		c.volume = 64;
	const int volume = c.volume;
	uint32 pos = c.offsetWhole, frac = c.offsetFraction;

	const auto run = [&]() {
		const uint8 plays = _filterLed ? kPlays | kLed : kPlays;
		const int8 *data = c.data;
		const uint32 length = c.length;
		for (; at < frames && pos < length; ++at) {
			in[NUM_VOICES * at] = data[pos] * volume;
			state[NUM_VOICES * at] = plays;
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
		while (at < frames && c.data && c.length > 2) {
			run();
			if (pos >= c.length) {
				pos -= c.length;
				++c.dmaCount;
			}
		}
	}
	for (; at < frames; ++at) {
		in[NUM_VOICES * at] = 0;
		state[NUM_VOICES * at] = 0;
	}
	c.offsetWhole = pos;
	c.offsetFraction = (uint16)frac;
}

// The four voices' filters in one loop: each voice's stages wait on its own last sample, so the
// voices side by side run in the time of one. A silent voice keeps its filter as it is. Written
// without branches, so that the four voices go through the same steps and the loop vectorises.
template<Paula::FilterMode Mode>
void Paula::filterVoices(int frames) {
	const float a1 = _a0[0], a2 = _a0[1], a3 = _a0[2];
	const float b1 = 1 - a1, b2 = 1 - a2, b3 = 1 - a3;
	float r[5][NUM_VOICES];
	memcpy(r, _filterState, sizeof(r));
	int32 *sample = _sample.data();
	const uint8 *state = _state.data();
	int i = 0;
#ifdef __SSE2__
	if (Mode == kFilterModeA1200) {
		// The same steps in the same order on four lanes, so the same samples.
		const __m128 a = _mm_set1_ps(a3), b = _mm_set1_ps(b3), tiny = _mm_set1_ps(1e-10f);
		const __m128i zero = _mm_setzero_si128(), ledBit = _mm_set1_epi32(kLed);
		__m128 r1 = _mm_loadu_ps(r[1]), r2 = _mm_loadu_ps(r[2]), r3 = _mm_loadu_ps(r[3]);
		for (; i < frames; ++i, sample += NUM_VOICES, state += NUM_VOICES) {
			int32 packed;
			memcpy(&packed, state, sizeof(packed));
			const __m128i st = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero), zero);
			const __m128i playsI = _mm_xor_si128(_mm_cmpeq_epi32(st, zero), _mm_set1_epi32(-1));
			const __m128 plays = _mm_castsi128_ps(playsI);
			const __m128i led = _mm_cmpeq_epi32(_mm_and_si128(st, ledBit), ledBit);
			const __m128i in = _mm_loadu_si128((const __m128i *)sample);
			const __m128 n1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b, r1), _mm_mul_ps(a, _mm_cvtepi32_ps(in))), tiny);
			const __m128 n2 = _mm_add_ps(_mm_mul_ps(b, r2), _mm_mul_ps(a, n1));
			const __m128 n3 = _mm_add_ps(_mm_mul_ps(b, r3), _mm_mul_ps(a, n2));
			r1 = _mm_or_ps(_mm_and_ps(plays, n1), _mm_andnot_ps(plays, r1));
			r2 = _mm_or_ps(_mm_and_ps(plays, n2), _mm_andnot_ps(plays, r2));
			r3 = _mm_or_ps(_mm_and_ps(plays, n3), _mm_andnot_ps(plays, r3));
			// Truncated, then saturated to 16 bits and widened again: clamp16((int)n3).
			const __m128i t = _mm_cvttps_epi32(n3);
			const __m128i packed16 = _mm_packs_epi32(t, t);
			const __m128i filtered = _mm_srai_epi32(_mm_unpacklo_epi16(packed16, packed16), 16);
			const __m128i out = _mm_or_si128(_mm_and_si128(led, filtered), _mm_andnot_si128(led, in));
			_mm_storeu_si128((__m128i *)sample, _mm_and_si128(playsI, out));
		}
		_mm_storeu_ps(r[1], r1);
		_mm_storeu_ps(r[2], r2);
		_mm_storeu_ps(r[3], r3);
	}
#endif
	for (; i < frames; ++i, sample += NUM_VOICES, state += NUM_VOICES) {
		for (int v = 0; v < NUM_VOICES; ++v) {
			const bool plays = state[v] != 0, led = (state[v] & kLed) != 0;
			const int s = sample[v];
			int out;
			if (Mode == kFilterModeA500) {
				const float n0 = b1 * r[0][v] + a1 * s + 1e-10f;
				const float n1 = b2 * r[1][v] + a2 * n0;
				const float n2 = b3 * r[2][v] + a3 * n1;
				const float n3 = b3 * r[3][v] + a3 * n2;
				const float n4 = b3 * r[4][v] + a3 * n3;
				r[0][v] = plays ? n0 : r[0][v];
				r[1][v] = plays ? n1 : r[1][v];
				r[2][v] = plays ? n2 : r[2][v];
				r[3][v] = plays ? n3 : r[3][v];
				r[4][v] = plays ? n4 : r[4][v];
				out = clamp16((int)(led ? n4 : n1));
			} else {
				const float n1 = b3 * r[1][v] + a3 * s + 1e-10f;
				const float n2 = b3 * r[2][v] + a3 * n1;
				const float n3 = b3 * r[3][v] + a3 * n2;
				r[1][v] = plays ? n1 : r[1][v];
				r[2][v] = plays ? n2 : r[2][v];
				r[3][v] = plays ? n3 : r[3][v];
				out = led ? clamp16((int)n3) : s;
			}
			sample[v] = plays ? out : 0;
		}
	}
	memcpy(_filterState, r, sizeof(r));
}

template<bool Stereo>
void Paula::addVoices(int16 *out, int frames) {
	// A silent voice's sample is 0 here. Each voice is clamped in turn, as the chip's voices are
	// summed.
	const int32 *s = _sample.data();
	int left[NUM_VOICES], right[NUM_VOICES];
	for (int v = 0; v < NUM_VOICES; ++v) {
		left[v] = 255 - _pan[v];
		right[v] = _pan[v];
	}
	for (int i = 0; i < frames; ++i, s += NUM_VOICES) {
		if (Stereo) {
			int l = out[2 * i], r = out[2 * i + 1];
			for (int v = 0; v < NUM_VOICES; ++v) {
				l = clamp16(l + ((left[v] * s[v]) >> 7));
				r = clamp16(r + ((right[v] * s[v]) >> 7));
			}
			out[2 * i] = (int16)l;
			out[2 * i + 1] = (int16)r;
		} else {
			int m = out[i];
			for (int v = 0; v < NUM_VOICES; ++v)
				m = clamp16(m + s[v]);
			out[i] = (int16)m;
		}
	}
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
		if (_state.size() < (size_t)n * NUM_VOICES) {
			_sample.resize((size_t)n * NUM_VOICES);
			_state.resize((size_t)n * NUM_VOICES);
		}
		for (int v = 0; v < NUM_VOICES; ++v)
			readVoice(n, (byte)v);
		if (_filterMode == kFilterModeA500)
			filterVoices<kFilterModeA500>(n);
		else if (_filterMode == kFilterModeA1200)
			filterVoices<kFilterModeA1200>(n);
		if (_stereo)
			addVoices<true>(buffer, n);
		else
			addVoices<false>(buffer, n);
		buffer += _stereo ? n * 2 : n;
		frames -= n;
		_curInt -= n;
	}
	return numSamples;
}

} // namespace Audio
