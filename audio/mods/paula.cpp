/*
 * Turns four voices of signed 8-bit data into 16-bit mono or stereo output. readBuffer holds the
 * mixer's mutex and cuts a request into blocks that end where the next interrupt() is due, so
 * changes made there land on that exact frame. For a block, readVoice fetches the bytes of each
 * voice into _input and notes its silent and playing stretches in _spans; filterVoices or
 * scaleVoices then fills _sample, and addVoices pans and sums that into the buffer. The voice
 * setters take no lock, so a subclass calling them outside interrupt() must hold the mutex itself.
 */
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

// Clock ticks per second. A voice moves on one byte every period ticks, so a period of 428 plays
// about 8287 bytes a second.
const double kPalClock = 3546895.0;

// Coefficient a of a one-pole low-pass stage, out = a * in + (1 - a) * last. From half the output
// rate up it is 1, which passes the input unchanged; beyond that point the tangent would turn
// negative. At 44100 Hz a cutoff of 7000 gives about 0.52.
float filterCoefficient(float cutoff, int rate) {
	if (cutoff >= rate / 2)
		return 1.0f;
	const float x = tanf((float)M_PI * cutoff / (float)rate);
	return 1.0f / (1.0f / (2.0f * x) + 1.0f);
}

int16 clamp16(int v) {
	return (int16)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

#ifdef __SSE2__
// Each voice's gain to the left and to the right, in every lane.
struct PanGains {
	__m128i left[Paula::NUM_VOICES], right[Paula::NUM_VOICES];
};

PanGains panGains(const int *pan) {
	PanGains g;
	for (int v = 0; v < Paula::NUM_VOICES; ++v) {
		g.left[v] = _mm_set1_epi16((int16)(255 - pan[v]));
		g.right[v] = _mm_set1_epi16((int16)pan[v]);
	}
	return g;
}

inline void widen(__m128i x, __m128i &lo, __m128i &hi) {
	lo = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
	hi = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
}

// clamp16(sum + ((gain * voice) >> 7)) in each lane.
inline __m128i addPanned(__m128i sum, __m128i voice, __m128i gain) {
	// A gain of up to 255 makes the product wider than 16 bits, so its two halves are computed
	// apart and interleaved into 32-bit products before the shift.
	const __m128i low = _mm_mullo_epi16(voice, gain), high = _mm_mulhi_epi16(voice, gain);
	__m128i lo, hi;
	widen(sum, lo, hi);
	lo = _mm_add_epi32(lo, _mm_srai_epi32(_mm_unpacklo_epi16(low, high), 7));
	hi = _mm_add_epi32(hi, _mm_srai_epi32(_mm_unpackhi_epi16(low, high), 7));
	return _mm_packs_epi32(lo, hi);
}

// Eight frames of the four voices' samples into the output, a voice to a register with the frames
// in its lanes. The samples and the sums in between are 16 bits, so a saturating pack is the
// clamp of each voice in turn.
template<bool Stereo>
inline void mixEight(const int16 *s, int16 *out, const PanGains &g) {
	const __m128i *in = (const __m128i *)s;
	const __m128i f01 = _mm_loadu_si128(in), f23 = _mm_loadu_si128(in + 1);
	const __m128i f45 = _mm_loadu_si128(in + 2), f67 = _mm_loadu_si128(in + 3);
	// Three rounds of interleaving turn frames of four voices into voices of eight frames. After
	// the first, t0 starts with voice 0 of frames 0 and 2; after the second, u0 holds voice 0 of
	// frames 0 to 3, then voice 1.
	const __m128i t0 = _mm_unpacklo_epi16(f01, f23), t1 = _mm_unpackhi_epi16(f01, f23);
	const __m128i t2 = _mm_unpacklo_epi16(f45, f67), t3 = _mm_unpackhi_epi16(f45, f67);
	const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
	const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
	const __m128i voices[Paula::NUM_VOICES] = {_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2),
	                                           _mm_unpacklo_epi64(u1, u3), _mm_unpackhi_epi64(u1, u3)};
	__m128i *o = (__m128i *)out;
	if (Stereo) {
		__m128i l = _mm_setzero_si128(), r = _mm_setzero_si128();
		for (int v = 0; v < Paula::NUM_VOICES; ++v) {
			l = addPanned(l, voices[v], g.left[v]);
			r = addPanned(r, voices[v], g.right[v]);
		}
		_mm_storeu_si128(o, _mm_unpacklo_epi16(l, r));
		_mm_storeu_si128(o + 1, _mm_unpackhi_epi16(l, r));
	} else {
		__m128i m = _mm_setzero_si128();
		for (int v = 0; v < Paula::NUM_VOICES; ++v)
			m = _mm_adds_epi16(m, voices[v]);
		_mm_storeu_si128(o, m);
	}
}
#endif

} // namespace

// Shares the mixer's mutex, so the mixer must exist first. _periodScale divided by a period gives
// the source bytes per output frame. The stream reports its end until startPlay is called.
Paula::Paula(bool stereo, int rate, uint interruptFreq, FilterMode filterMode, int periodScaleDivisor)
    : _mutex(g_system->getMixer()->mutex()), _stereo(stereo), _rate(rate),
      _periodScale(kPalClock / ((double)rate * periodScaleDivisor)), _intFreq(interruptFreq ? interruptFreq : rate),
      _curInt(0), _timerBase(1), _playing(false), _end(true), _filterMode(filterMode), _filterLed(false) {
	_a0[0] = filterCoefficient(6200.0f, rate);
	_a0[1] = filterCoefficient(20000.0f, rate);
	_a0[2] = filterCoefficient(7000.0f, rate);
	memset(_filterState, 0, sizeof(_filterState));
	memset(_gain, 0, sizeof(_gain));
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

// Converts timer ticks to output frames: 11822 ticks on a base of 709379 at 44100 Hz come to 734
// frames, the fraction dropped. The 64-bit product cannot overflow.
void Paula::setInterruptFreqUnscaled(uint32 ticks) {
	// At least one frame: an interval of 0 would interrupt without end.
	const uint64 frames = (uint64)ticks * (uint64)_rate / _timerBase;
	_intFreq = frames ? (uint32)(frames > 0xFFFFFFFFu ? 0xFFFFFFFFu : frames) : 1;
	// Ends the running interval. Called from inside interrupt(), this leaves readBuffer a block of
	// 0 frames, after which interrupt() runs again before any sound is made.
	_curInt = 0;
}

void Paula::setChannelPeriod(byte channel, int16 period) {
	voice(channel).period = period;
}

void Paula::setChannelVolume(byte channel, byte volume) {
	voice(channel).volume = volume;
}

// Changes what the voice plays once its current data runs out, or from the next enableChannel. Set
// the start before the length: the length is cut to the buffer known at that moment and does not
// grow back when a larger one follows.
void Paula::setChannelSampleStart(byte channel, const int8 *data, uint32 bufferSize) {
	Channel &c = voice(channel);
	c.dataRepeat = data;
	c.repeatSize = data ? bufferSize : 0;
	if (c.lengthRepeat > c.repeatSize)
		c.lengthRepeat = c.repeatSize;
}

void Paula::setChannelSampleLen(byte channel, uint32 length) {
	Channel &c = voice(channel);
	// At most 16383 words, 32766 bytes. The cut comes before the doubling, which a huge length
	// would overflow.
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

// Drops the current data but keeps the repeat data and length, so enableChannel can start from
// them.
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

// Plays the current data to its end, then loops the repeat data until the block is full, or pads
// with silence. Bytes land NUM_VOICES apart, so one frame's voices lie side by side.
void Paula::readVoice(int frames, byte v) {
	int8 *in = _input.data() + v;
	std::vector<Span> &spans = _spans[v];
	spans.clear();
	// Equal neighbours are merged, so a voice's spans rise strictly in from, and the first starts
	// at 0 in a block that has frames. forEachSpan relies on both.
	const auto mark = [&](int at, uint8 state) {
		if (spans.empty() || spans.back().state != state)
			spans.push_back(Span{at, state});
	};
	int at = 0;
	Channel &c = _voice[v];
	_pan[v] = c.panning;
	_gain[v] = 0;
	if (!c.data || c.period < 1) {
		for (int i = 0; i < frames; ++i)
			in[NUM_VOICES * i] = 0;
		mark(0, 0);
		return;
	}
	// Source bytes per output frame in 16.16. Period 428 at 44100 Hz with a divisor of 1 gives
	// 12315, about 0.19 bytes.
	const uint32 step = (uint32)(_periodScale / c.period * 65536.0);
	if (c.volume > 64)
		c.volume = 64;
	_gain[v] = c.volume;
	// The position in 16.16: the frames a run plays follow from it without a test at each one.
	uint64 pos = ((uint64)c.offsetWhole << 16) | c.offsetFraction;

	const auto run = [&]() {
		const uint64 end = (uint64)c.length << 16;
		if (at >= frames || pos >= end)
			return;
		mark(at, _filterLed ? kPlays | kLed : kPlays);
		const uint64 left = (uint64)(frames - at);
		// Frames until the position reaches the end, rounded up. Four bytes at a step of 1.5 give
		// 3 frames, at 0, 1.5 and 3; the position ends at 4.5 and wrap() keeps the 0.5. A step of
		// 0 fills the block instead of dividing by 0.
		const uint64 due = step ? (end - pos + step - 1) / step : left;
		const int n = (int)(due < left ? due : left);
		const int8 *data = c.data;
		int8 *o = in + NUM_VOICES * at;
		for (int i = 0; i < n; ++i, pos += step)
			o[NUM_VOICES * i] = data[pos >> 16];
		at += n;
	};
	// The whole bytes past the end of the data, kept for the next.
	const auto wrap = [&]() {
		pos -= (uint64)c.length << 16;
		++c.dmaCount;
	};

	run();
	// Tested even when the block is already full, so the next one begins in the repeat data and
	// interrupt() sees the count up to date.
	if (pos >> 16 >= c.length) {
		wrap();
		c.data = c.dataRepeat;
		c.length = c.lengthRepeat;
		if (c.interrupt) {
			// The subclass may set the voice anew.
			c.offsetWhole = (uint32)(pos >> 16);
			c.offsetFraction = (uint16)pos;
			// Called for the first wrap of a block, not for the loops after it. New data, length,
			// offset or LED state counts at once; a new period or volume waits for the next block,
			// as step and _gain are already taken.
			interruptChannel(v);
			pos = ((uint64)c.offsetWhole << 16) | c.offsetFraction;
		}
		// A repeat of two bytes or less is not looped inside one interval.
		while (at < frames && c.data && c.length > 2) {
			run();
			if (pos >> 16 >= c.length)
				wrap();
		}
	}
	if (at < frames) {
		mark(at, 0);
		for (; at < frames; ++at)
			in[NUM_VOICES * at] = 0;
	}
	c.offsetWhole = (uint32)(pos >> 16);
	c.offsetFraction = (uint16)pos;
}

// Walks the four span lists together. With a change at frame 100 in one voice and at 40 in
// another, 200 frames come out as 0 to 40, 40 to 100 and 100 to 200.
template<typename F>
void Paula::forEachSpan(int frames, F f) const {
	size_t next[NUM_VOICES] = {};
	uint8 states[NUM_VOICES] = {};
	for (int from = 0; from < frames;) {
		int to = frames;
		for (int v = 0; v < NUM_VOICES; ++v) {
			const std::vector<Span> &spans = _spans[v];
			if (next[v] < spans.size() && spans[next[v]].from == from)
				states[v] = spans[next[v]++].state;
			if (next[v] < spans.size() && spans[next[v]].from < to)
				to = spans[next[v]].from;
		}
		f(from, to, (const uint8 *)states);
		from = to;
	}
}

// The four voices' filters in one loop: each voice's stages wait on its own last sample, so the
// voices side by side run in the time of one. A silent voice keeps its filter as it is.
template<Paula::FilterMode Mode>
void Paula::filterVoices(int frames) {
	const float a1 = _a0[0], a2 = _a0[1], a3 = _a0[2];
	const float b1 = 1 - a1, b2 = 1 - a2, b3 = 1 - a3;
	// The last output of each filter stage, by voice. It is put back into _filterState after the
	// last span, so the filters run on across blocks.
	float r[5][NUM_VOICES];
	memcpy(r, _filterState, sizeof(r));
	forEachSpan(frames, [&](int from, int to, const uint8 *states) {
		const int8 *input = _input.data() + NUM_VOICES * from;
		int16 *sample = _sample.data() + NUM_VOICES * from;
		int i = from;
#ifdef __SSE2__
		if (Mode == kFilterModeA1200) {
			// The same steps in the same order on four lanes, so the same samples.
			const __m128 a = _mm_set1_ps(a3), b = _mm_set1_ps(b3), tiny = _mm_set1_ps(1e-10f);
			int32 plays[NUM_VOICES];
			int16 masks[8];
			bool all = true, allLed = true;
			for (int v = 0; v < NUM_VOICES; ++v) {
				plays[v] = states[v] ? -1 : 0;
				masks[v] = (int16)plays[v];
				masks[4 + v] = (int16)(states[v] & kLed ? -1 : 0);
				all = all && states[v];
				allLed = allLed && (states[v] & kLed);
			}
			const __m128i gain = _mm_loadl_epi64((const __m128i *)_gain);
			const __m128 play = _mm_castsi128_ps(_mm_loadu_si128((const __m128i *)plays));
			const __m128i play16 = _mm_loadl_epi64((const __m128i *)masks);
			const __m128i led16 = _mm_loadl_epi64((const __m128i *)(masks + 4));
			__m128 r1 = _mm_loadu_ps(r[1]), r2 = _mm_loadu_ps(r[2]), r3 = _mm_loadu_ps(r[3]);
			// Through the filters alone when every voice plays with the LED on, the common case.
			const auto frame = [&](bool blend, bool filterOnly) {
				int32 bytes;
				memcpy(&bytes, input, sizeof(bytes));
				const __m128i b8 = _mm_cvtsi32_si128(bytes);
				const __m128i in16 = _mm_mullo_epi16(_mm_srai_epi16(_mm_unpacklo_epi8(b8, b8), 8), gain);
				const __m128 in = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(in16, in16), 16));
				const __m128 n1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(b, r1), _mm_mul_ps(a, in)), tiny);
				const __m128 n2 = _mm_add_ps(_mm_mul_ps(b, r2), _mm_mul_ps(a, n1));
				const __m128 n3 = _mm_add_ps(_mm_mul_ps(b, r3), _mm_mul_ps(a, n2));
				if (blend) {
					r1 = _mm_or_ps(_mm_and_ps(play, n1), _mm_andnot_ps(play, r1));
					r2 = _mm_or_ps(_mm_and_ps(play, n2), _mm_andnot_ps(play, r2));
					r3 = _mm_or_ps(_mm_and_ps(play, n3), _mm_andnot_ps(play, r3));
				} else {
					r1 = n1;
					r2 = n2;
					r3 = n3;
				}
				// Truncated, then saturated to 16 bits: clamp16((int)n3).
				const __m128i t = _mm_cvttps_epi32(n3);
				const __m128i filtered = _mm_packs_epi32(t, t);
				if (filterOnly) {
					_mm_storel_epi64((__m128i *)sample, filtered);
					return;
				}
				// With the LED off the sample goes out unfiltered, yet the stages above still
				// follow it, so switching the LED on starts from a current state.
				const __m128i out = _mm_or_si128(_mm_and_si128(led16, filtered), _mm_andnot_si128(led16, in16));
				_mm_storel_epi64((__m128i *)sample, _mm_and_si128(play16, out));
			};
			// With every voice playing, the filters' state waits on no mask.
			if (all && allLed)
				for (; i < to; ++i, input += NUM_VOICES, sample += NUM_VOICES)
					frame(false, true);
			else if (all)
				for (; i < to; ++i, input += NUM_VOICES, sample += NUM_VOICES)
					frame(false, false);
			else
				for (; i < to; ++i, input += NUM_VOICES, sample += NUM_VOICES)
					frame(true, false);
			_mm_storeu_ps(r[1], r1);
			_mm_storeu_ps(r[2], r2);
			_mm_storeu_ps(r[3], r3);
		}
#endif
		for (; i < to; ++i, input += NUM_VOICES, sample += NUM_VOICES) {
			for (int v = 0; v < NUM_VOICES; ++v) {
				const bool plays = states[v] != 0, led = (states[v] & kLed) != 0;
				const int s = input[v] * _gain[v];
				int out;
				if (Mode == kFilterModeA500) {
					// The tiny constant keeps a decaying filter out of denormal floats, which are
					// slow to compute with.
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
					// The 6200 and 20000 Hz stages apply in this mode with the LED on or off; the
					// LED adds the three 7000 Hz stages.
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
				sample[v] = (int16)(plays ? out : 0);
			}
		}
	});
	memcpy(_filterState, r, sizeof(r));
}

void Paula::scaleVoices(int frames) {
	const int8 *in = _input.data();
	int16 *out = _sample.data();
	int i = 0;
#ifdef __SSE2__
	// _mm_set_epi16 takes the highest lane first, so this order puts voice 0 in the lowest lane,
	// as in memory.
	const __m128i gain = _mm_set_epi16(_gain[3], _gain[2], _gain[1], _gain[0], _gain[3], _gain[2], _gain[1], _gain[0]);
	for (; i + 4 <= frames; i += 4, in += 4 * NUM_VOICES, out += 4 * NUM_VOICES) {
		const __m128i b = _mm_loadu_si128((const __m128i *)in);
		_mm_storeu_si128((__m128i *)out, _mm_mullo_epi16(_mm_srai_epi16(_mm_unpacklo_epi8(b, b), 8), gain));
		_mm_storeu_si128((__m128i *)out + 1, _mm_mullo_epi16(_mm_srai_epi16(_mm_unpackhi_epi8(b, b), 8), gain));
	}
#endif
	for (; i < frames; ++i, in += NUM_VOICES, out += NUM_VOICES)
		for (int v = 0; v < NUM_VOICES; ++v)
			out[v] = (int16)(in[v] * _gain[v]);
}

template<bool Stereo>
void Paula::addVoices(int16 *out, int frames) {
	// A silent voice's sample is 0 here. Each voice is clamped in turn, as the chip's voices are
	// summed; the frames are set, not added to.
	const int16 *s = _sample.data();
	// A gain of 128 is unity, given the shift by 7. The loudest unfiltered sample, 127 * 64 =
	// 8128, at a pan of 191 gives 12128 on the right and 4064 on the left.
	int left[NUM_VOICES], right[NUM_VOICES];
	for (int v = 0; v < NUM_VOICES; ++v) {
		left[v] = 255 - _pan[v];
		right[v] = _pan[v];
	}
	int i = 0;
#ifdef __SSE2__
	const PanGains gains = panGains(_pan);
	for (; i + 8 <= frames; i += 8, s += 8 * NUM_VOICES)
		mixEight<Stereo>(s, out + (Stereo ? 2 * i : i), gains);
#endif
	for (; i < frames; ++i, s += NUM_VOICES) {
		if (Stereo) {
			int l = 0, r = 0;
			for (int v = 0; v < NUM_VOICES; ++v) {
				l = clamp16(l + ((left[v] * s[v]) >> 7));
				r = clamp16(r + ((right[v] * s[v]) >> 7));
			}
			out[2 * i] = (int16)l;
			out[2 * i + 1] = (int16)r;
		} else {
			int m = 0;
			for (int v = 0; v < NUM_VOICES; ++v)
				m = clamp16(m + s[v]);
			out[i] = (int16)m;
		}
	}
}

// Returns numSamples even when nothing plays, with the buffer zeroed; endOfData reports the end.
// _playing is tested once, so after a stopPlay inside interrupt() this buffer is still finished.
int Paula::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	memset(buffer, 0, sizeof(int16) * numSamples);
	if (!_playing)
		return numSamples;
	int frames = _stereo ? numSamples / 2 : numSamples;
	while (frames > 0) {
		if (_curInt == 0) {
			// Loaded before the call, because interrupt() may reset the countdown. From a
			// countdown of 0 and an interval of 734, a request for 1024 frames is cut into 734 and
			// 290, leaving 444 for the next call.
			_curInt = _intFreq;
			interrupt();
		}
		const int n = (int)(_curInt < (uint32)frames ? _curInt : (uint32)frames);
		if (_sample.size() < (size_t)n * NUM_VOICES) {
			_input.resize((size_t)n * NUM_VOICES);
			_sample.resize((size_t)n * NUM_VOICES);
		}
		// All four voices are read before any filtering, since forEachSpan merges the spans of all
		// of them.
		for (int v = 0; v < NUM_VOICES; ++v)
			readVoice(n, (byte)v);
		if (_filterMode == kFilterModeA500)
			filterVoices<kFilterModeA500>(n);
		else if (_filterMode == kFilterModeA1200)
			filterVoices<kFilterModeA1200>(n);
		else
			scaleVoices(n);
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
