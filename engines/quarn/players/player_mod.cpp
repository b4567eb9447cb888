#include "engines/quarn/players/player_mod.h"

#include "audio/decoders/raw.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/blit/cpu_features.h"

#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define PLAYER_MOD_AVX2 1
#include <immintrin.h>

#include <atomic>
#else
#define PLAYER_MOD_AVX2 0
#endif

namespace Quarn {

namespace {

#if PLAYER_MOD_AVX2
std::atomic<bool> avx2Allowed{true};

// The processor's answer is the blitters' one, asked once for the whole program.
bool useAvx2() {
	return Graphics::Internal::useAvx2() && avx2Allowed.load(std::memory_order_relaxed);
}
#endif

} // namespace

void Player_MOD::allowAvx2(bool allow) {
#if PLAYER_MOD_AVX2
	avx2Allowed.store(allow, std::memory_order_relaxed);
#else
	(void)allow;
#endif
}

Player_MOD::Player_MOD(Audio::Mixer *mixer)
    : _mixer(mixer), _mixamt(0), _mixpos(0), _sampleRate((int)mixer->getOutputRate()), _maxvol(255), _playproc(nullptr),
      _playparam(nullptr) {
	memset(_channels, 0, sizeof(_channels));
	_mixer->playStream(Audio::Mixer::kPlainSoundType, &_soundHandle, this, -1, Audio::Mixer::kMaxChannelVolume, 0,
	                   DisposeAfterUse::NO, true);
}

Player_MOD::~Player_MOD() {
	// Not under our lock: the mixer holds its own while it reads us.
	stopThenFree(_mixer, _soundHandle, [&] {
		for (ModChannel &ch : _channels)
			delete ch.input;
	});
}

Player_MOD::ModChannel *Player_MOD::find(int id) {
	for (ModChannel &ch : _channels)
		if (ch.id == id)
			return &ch;
	return nullptr;
}

void Player_MOD::startChannel(int id, void *data, int size, int rate, uint8 vol, int loopStart, int loopEnd, int8 pan) {
	if (id == 0)
		error("player_mod - attempted to start channel id 0");
	if (rate <= 0 || size <= 0 || !data) {
		warning("player_mod - refused a sample of %d bytes at %d Hz", size, rate);
		free(data);
		return;
	}
	Common::StackLock lock(_mutex);
	ModChannel *ch = find(0);
	if (!ch) {
		warning("player_mod - too many music channels playing (%i max)", (int)MOD_MAXCHANS);
		free(data);
		return;
	}
	// A loop past the sample plays what of it lies inside the sample.
	if (loopEnd > size)
		loopEnd = size;
	if (loopStart < 0)
		loopStart = 0;
	Audio::SeekableAudioStream *raw =
	    Audio::makeRawStream((const byte *)data, (uint32)size, rate, 0, DisposeAfterUse::YES);
	if (!raw)
		return;
	Audio::AudioStream *input = raw;
	if (loopStart < loopEnd) {
		input = new Audio::SubLoopingAudioStream(raw, 0, Audio::Timestamp(0, (uint)loopStart, (uint)rate),
		                                         Audio::Timestamp(0, (uint)loopEnd, (uint)rate), DisposeAfterUse::YES);
	}
	ch->id = id;
	ch->vol = vol;
	ch->pan = pan;
	ch->freq = (uint16)rate;
	ch->ctr = 0;
	ch->input = input;
	ch->aheadCount = ch->aheadPos = 0;
	ch->pos = 0;
	nextSample(*ch);
}

void Player_MOD::stopChannel(int id) {
	if (id == 0)
		error("player_mod - attempted to stop channel id 0");
	Common::StackLock lock(_mutex);
	for (ModChannel &ch : _channels) {
		if (ch.id == id) {
			delete ch.input;
			memset(&ch, 0, sizeof(ch));
		}
	}
}

void Player_MOD::setChannelVolume(int id, uint8 vol) {
	if (id == 0)
		error("player_mod - attempted to set volume for channel id 0");
	Common::StackLock lock(_mutex);
	if (ModChannel *ch = find(id))
		ch->vol = vol;
}

void Player_MOD::setChannelPan(int id, int8 pan) {
	if (id == 0)
		error("player_mod - attempted to set pan for channel id 0");
	Common::StackLock lock(_mutex);
	if (ModChannel *ch = find(id))
		ch->pan = pan;
}

void Player_MOD::setChannelFrequency(int id, int freq) {
	if (id == 0)
		error("player_mod - attempted to set frequency for channel id 0");
	Common::StackLock lock(_mutex);
	if (ModChannel *ch = find(id)) {
		if (freq > kMaxFrequency)
			freq = kMaxFrequency;
		if (freq < 0)
			freq = 0;
		ch->freq = (uint16)freq;
	}
}

void Player_MOD::setUpdateCallback(UpdateCallback proc, void *param, int ticksPerSecond) {
	Common::StackLock lock(_mutex);
	if (ticksPerSecond < 1)
		ticksPerSecond = 1;
	if (ticksPerSecond > _sampleRate)
		ticksPerSecond = _sampleRate;
	_playproc = proc;
	_playparam = param;
	_mixamt = (uint32)(_sampleRate / ticksPerSecond);
}

void Player_MOD::clearUpdateCallback() {
	Common::StackLock lock(_mutex);
	_playproc = nullptr;
	_playparam = nullptr;
	_mixamt = 0;
}

bool Player_MOD::channelPlays(int id) {
	return readAudioState(_mixer, [&] { return id != 0 && find(id); });
}

int Player_MOD::channelFreq(int id) {
	return readAudioState(_mixer, [&] {
		const ModChannel *ch = id ? find(id) : nullptr;
		return ch ? ch->freq : -1;
	});
}

int Player_MOD::channelVol(int id) {
	return readAudioState(_mixer, [&] {
		const ModChannel *ch = id ? find(id) : nullptr;
		return ch ? ch->vol : -1;
	});
}

int Player_MOD::channelPan(int id) {
	return readAudioState(_mixer, [&] {
		const ModChannel *ch = id ? find(id) : nullptr;
		return ch ? (int)ch->pan : 0;
	});
}

int Player_MOD::readBuffer(int16 *buffer, const int numSamples) {
	Common::StackLock lock(_mutex);
	mix(buffer, (uint)numSamples / 2);
	return numSamples;
}

void Player_MOD::mix(int16 *data, uint frames) {
	memset(data, 0, sizeof(int16) * 2 * frames);
	int16 *out = data;
	while (frames > 0) {
		uint run;
		if (_playproc && _mixamt) {
			run = _mixamt - _mixpos;
			if (_mixpos == 0)
				_playproc(_playparam);
			if (frames < run) {
				_mixpos += frames;
				run = frames;
			} else {
				_mixpos = 0;
			}
		} else {
			run = frames;
		}
		for (ModChannel &ch : _channels)
			if (ch.id)
				mixChannel(ch, out, run);
		out += 2 * run;
		frames -= run;
	}
}

bool Player_MOD::nextSample(ModChannel &ch) {
	if (ch.aheadPos == ch.aheadCount) {
		const int n = ch.input->readBuffer(ch.ahead, kReadAhead);
		if (n <= 0)
			return false;
		ch.aheadCount = (uint16)n;
		ch.aheadPos = 0;
	}
	ch.pos = ch.ahead[ch.aheadPos++];
	return true;
}

namespace {

// a * 65536 / d as C++ divides (towards zero); magic is 2^64 / d + 1, by which a quotient of
// 32 bits is exact as a multiplication (Lemire, Kaser and Kurz, 2019).
inline int64 scaledQuotient(int64 a, uint32 d, uint64 magic) {
	const bool negative = a < 0;
	const uint64 n = (uint64)(negative ? -a : a) * 65536;
	uint64 q;
	if (d == 1)
		q = n;
	else if (n <= 0xFFFFFFFFu)
		q = (uint64)(((unsigned __int128)magic * n) >> 64);
	else
		q = n / d;
	return negative ? -(int64)q : (int64)q;
}

} // namespace

#if PLAYER_MOD_AVX2
namespace {

// The means of sameRateMeans sixteen frames a pass, frames [0, 8) in the low half and [8, 16) in
// the high half. A half's eight frames reach at most nine samples from the sample of its first
// frame, which one load and a byte shuffle put into the lanes. Returns the frames done.
__attribute__((target("avx2"))) uint wideMeans(const int16 *in, uint32 place, uint32 step, uint frames, uint32 mHigh,
                                               uint32 mLow, uint shift, int16 *means) {
	const __m256i stepLanes = _mm256_set1_epi16((int16)step);
	const __m256i highBit = _mm256_set1_epi16((int16)0x8000);
	const __m256i mHighLanes = _mm256_set1_epi16((int16)mHigh), mLowLanes = _mm256_set1_epi16((int16)mLow);
	const __m128i shiftCount = _mm_cvtsi32_si128((int)shift);
	const __m256i zero = _mm256_setzero_si256();
	const __m256i half = _mm256_set1_epi32(32768);
	const __m256i lowMask = _mm256_set1_epi32(0xFFFF);
	const __m256i pairBytes = _mm256_set1_epi16(0x0202), pairHigh = _mm256_set1_epi16(0x0100);
	// Frames {0..3, 8..11} from their half's first frame, then {4..7, 12..15}: packing the two
	// keeps the frames in order.
	const __m256i firstSteps = _mm256_setr_epi32(0, (int)step, (int)(2 * step), (int)(3 * step), 0, (int)step,
	                                             (int)(2 * step), (int)(3 * step));
	const __m256i fourSteps = _mm256_set1_epi32((int)(4 * step));
	uint i = 0;
	for (; i + 16 <= frames; i += 16, place += 16 * step) {
		const uint32 secondPlace = place + 8 * step;
		const uint32 base0 = place >> 16, base1 = secondPlace >> 16;
		const __m256i starts = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32((int)(place & 0xFFFF))),
		                                               _mm_set1_epi32((int)(secondPlace & 0xFFFF)), 1);
		const __m256i rel0 = _mm256_add_epi32(starts, firstSteps), rel1 = _mm256_add_epi32(rel0, fourSteps);
		const __m256i offsets = _mm256_packus_epi32(_mm256_srli_epi32(rel0, 16), _mm256_srli_epi32(rel1, 16));
		const __m256i low = _mm256_packus_epi32(_mm256_and_si256(rel0, lowMask), _mm256_and_si256(rel1, lowMask));
		const __m256i control = _mm256_add_epi16(_mm256_mullo_epi16(offsets, pairBytes), pairHigh);
		const __m256i curSource =
		    _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)(in + base0))),
		                            _mm_loadu_si128((const __m128i *)(in + base1)), 1);
		const __m256i afterSource =
		    _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128((const __m128i *)(in + base0 + 1))),
		                            _mm_loadu_si128((const __m128i *)(in + base1 + 1)), 1);
		const __m256i cur = _mm256_shuffle_epi8(curSource, control);
		const __m256i after = _mm256_shuffle_epi8(afterSource, control);
		const __m256i nextLow = _mm256_add_epi16(low, stepLanes);
		const __m256i crosses = _mm256_cmpgt_epi16(_mm256_xor_si256(low, highBit), _mm256_xor_si256(nextLow, highBit));
		const __m256i curWeight =
		    _mm256_or_si256(_mm256_andnot_si256(low, crosses), _mm256_andnot_si256(crosses, stepLanes));
		const __m256i afterWeight = _mm256_and_si256(crosses, nextLow);
		const __m256i curSign = _mm256_srai_epi16(cur, 15), afterSign = _mm256_srai_epi16(after, 15);
		const __m256i curPart =
		    _mm256_mulhi_epu16(_mm256_sub_epi16(_mm256_xor_si256(cur, curSign), curSign), curWeight);
		const __m256i afterPart =
		    _mm256_mulhi_epu16(_mm256_sub_epi16(_mm256_xor_si256(after, afterSign), afterSign), afterWeight);
		const __m256i acc = _mm256_add_epi16(_mm256_sub_epi16(_mm256_xor_si256(curPart, curSign), curSign),
		                                     _mm256_sub_epi16(_mm256_xor_si256(afterPart, afterSign), afterSign));
		const __m256i accSign = _mm256_srai_epi16(acc, 15);
		const __m256i a = _mm256_sub_epi16(_mm256_xor_si256(acc, accSign), accSign);
		const __m256i productLow = _mm256_mullo_epi16(a, mHighLanes), productHigh = _mm256_mulhi_epu16(a, mHighLanes);
		const __m256i carried = _mm256_mulhi_epu16(a, mLowLanes);
		const __m256i q0 = _mm256_srl_epi32(
		    _mm256_add_epi32(_mm256_unpacklo_epi16(productLow, productHigh), _mm256_unpacklo_epi16(carried, zero)),
		    shiftCount);
		const __m256i q1 = _mm256_srl_epi32(
		    _mm256_add_epi32(_mm256_unpackhi_epi16(productLow, productHigh), _mm256_unpackhi_epi16(carried, zero)),
		    shiftCount);
		const __m256i q =
		    _mm256_add_epi16(_mm256_packs_epi32(_mm256_sub_epi32(q0, half), _mm256_sub_epi32(q1, half)), highBit);
		_mm256_storeu_si256((__m256i *)(means + i), _mm256_sub_epi16(_mm256_xor_si256(q, accSign), accSign));
	}
	return i;
}

// The sum of mixChannel eight frames a pass; returns the frames done.
__attribute__((target("avx2"))) uint wideSum(const int16 *means, uint frames, int16 leftGain, int16 rightGain,
                                             int16 *data) {
	const __m256i gains =
	    _mm256_setr_epi16(leftGain, rightGain, leftGain, rightGain, leftGain, rightGain, leftGain, rightGain, leftGain,
	                      rightGain, leftGain, rightGain, leftGain, rightGain, leftGain, rightGain);
	const __m256i bias = _mm256_set1_epi32(255);
	uint i = 0;
	for (; i + 8 <= frames; i += 8) {
		const __m128i m = _mm_loadu_si128((const __m128i *)(means + i));
		const __m256i both =
		    _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi16(m, m)), _mm_unpackhi_epi16(m, m), 1);
		const __m256i productLow = _mm256_mullo_epi16(both, gains), productHigh = _mm256_mulhi_epi16(both, gains);
		__m256i p0 = _mm256_unpacklo_epi16(productLow, productHigh);
		__m256i p1 = _mm256_unpackhi_epi16(productLow, productHigh);
		p0 = _mm256_srai_epi32(_mm256_add_epi32(p0, _mm256_and_si256(_mm256_srai_epi32(p0, 31), bias)), 8);
		p1 = _mm256_srai_epi32(_mm256_add_epi32(p1, _mm256_and_si256(_mm256_srai_epi32(p1, 31), bias)), 8);
		__m256i *out = (__m256i *)(data + 2 * i);
		const __m256i was = _mm256_loadu_si256(out);
		const __m256i sum0 = _mm256_add_epi32(_mm256_srai_epi32(_mm256_unpacklo_epi16(was, was), 16), p0);
		const __m256i sum1 = _mm256_add_epi32(_mm256_srai_epi32(_mm256_unpackhi_epi16(was, was), 16), p1);
		_mm256_storeu_si256(out, _mm256_packs_epi32(sum0, sum1));
	}
	return i;
}

} // namespace
#endif

// Below the output rate (and above 1/32768 of it) a frame crosses at most one input sample's
// end, and its sum has under 16 bits: each frame's mean follows from the frame's place alone,
// without branches. Every product is of two 16-bit magnitudes, which SSE2 multiplies eight at a
// time. With 2^(b-1) < step <= 2^b, m = 2^(31+b) / step + 1 has 32 bits, and the quotient
// |acc| * m / 2^(15+b) overshoots |acc| * 65536 / step by under 2^-b <= 1/step, the least distance
// of a quotient that is not whole from the next whole number: it is exact.
uint Player_MOD::sameRateMeans(ModChannel &ch, uint32 step, uint frames, int16 *means) {
	// The samples the frames reach: the current one, then one for each crossing.
	// The samples the frames reach, then zeros for the wide loads past them.
	int16 in[258 + 16];
	in[0] = ch.pos;
	const uint need = (ch.ctr + frames * step) >> 16;
	uint have = 0;
	while (have < need) {
		if (ch.aheadPos == ch.aheadCount) {
			const int n = ch.input->readBuffer(ch.ahead, kReadAhead);
			if (n <= 0)
				break;
			ch.aheadCount = (uint16)n;
			ch.aheadPos = 0;
		}
		const uint take = MIN<uint>(need - have, (uint)(ch.aheadCount - ch.aheadPos));
		for (uint i = 0; i < take; ++i)
			in[have + 1 + i] = ch.ahead[ch.aheadPos + i];
		ch.aheadPos = (uint16)(ch.aheadPos + take);
		have += take;
	}
	memset(in + have + 1, 0, 16 * sizeof(int16));
	// The input ends at the first frame that crosses into a sample it does not hold.
	uint got = frames;
	if (have < need)
		got = (uint)((((uint64)have + 1) << 16) - ch.ctr + step - 1) / step - 1;
	uint bits = 1;
	while (((uint32)1 << bits) < step)
		++bits;
	const uint32 m = (uint32)(((uint64)1 << (31 + bits)) / step + 1);
	const uint32 mHigh = m >> 16, mLow = m & 0xFFFF;
	const uint shift = bits - 1;
	uint32 place = ch.ctr;
	uint i = 0;
#if PLAYER_MOD_AVX2
	if (useAvx2()) {
		i = wideMeans(in, place, step, got, mHigh, mLow, shift, means);
		place += i * step;
	}
#endif
#ifdef __SSE2__
	// Eight frames a pass in 16-bit lanes: the low half of each frame's place, whose carry on
	// adding the step is the crossing.
	const __m128i stepLanes = _mm_set1_epi16((int16)step);
	const __m128i highBit = _mm_set1_epi16((int16)0x8000);
	const __m128i mHighLanes = _mm_set1_epi16((int16)mHigh), mLowLanes = _mm_set1_epi16((int16)mLow);
	const __m128i shiftCount = _mm_cvtsi32_si128((int)shift);
	const __m128i zero = _mm_setzero_si128();
	for (; i + 8 <= got; i += 8, place += 8 * step) {
		// Built in registers: a vector read back from eight small stores waits for them.
		uint32 j[8];
		for (uint k = 0; k < 8; ++k)
			j[k] = (place + k * step) >> 16;
		const __m128i cur =
		    _mm_setr_epi16(in[j[0]], in[j[1]], in[j[2]], in[j[3]], in[j[4]], in[j[5]], in[j[6]], in[j[7]]);
		const __m128i after = _mm_setr_epi16(in[j[0] + 1], in[j[1] + 1], in[j[2] + 1], in[j[3] + 1], in[j[4] + 1],
		                                     in[j[5] + 1], in[j[6] + 1], in[j[7] + 1]);
		const __m128i low = _mm_setr_epi16(
		    (int16)place, (int16)(place + step), (int16)(place + 2 * step), (int16)(place + 3 * step),
		    (int16)(place + 4 * step), (int16)(place + 5 * step), (int16)(place + 6 * step), (int16)(place + 7 * step));
		const __m128i nextLow = _mm_add_epi16(low, stepLanes);
		const __m128i crosses = _mm_cmpgt_epi16(_mm_xor_si128(low, highBit), _mm_xor_si128(nextLow, highBit));
		const __m128i curWeight = _mm_or_si128(_mm_andnot_si128(low, crosses), _mm_andnot_si128(crosses, stepLanes));
		const __m128i afterWeight = _mm_and_si128(crosses, nextLow);
		const __m128i curSign = _mm_srai_epi16(cur, 15), afterSign = _mm_srai_epi16(after, 15);
		const __m128i curPart = _mm_mulhi_epu16(_mm_sub_epi16(_mm_xor_si128(cur, curSign), curSign), curWeight);
		const __m128i afterPart =
		    _mm_mulhi_epu16(_mm_sub_epi16(_mm_xor_si128(after, afterSign), afterSign), afterWeight);
		const __m128i acc = _mm_add_epi16(_mm_sub_epi16(_mm_xor_si128(curPart, curSign), curSign),
		                                  _mm_sub_epi16(_mm_xor_si128(afterPart, afterSign), afterSign));
		const __m128i accSign = _mm_srai_epi16(acc, 15);
		const __m128i a = _mm_sub_epi16(_mm_xor_si128(acc, accSign), accSign);
		const __m128i productLow = _mm_mullo_epi16(a, mHighLanes), productHigh = _mm_mulhi_epu16(a, mHighLanes);
		const __m128i carried = _mm_mulhi_epu16(a, mLowLanes);
		const __m128i q0 = _mm_srl_epi32(
		    _mm_add_epi32(_mm_unpacklo_epi16(productLow, productHigh), _mm_unpacklo_epi16(carried, zero)), shiftCount);
		const __m128i q1 = _mm_srl_epi32(
		    _mm_add_epi32(_mm_unpackhi_epi16(productLow, productHigh), _mm_unpackhi_epi16(carried, zero)), shiftCount);
		// q reaches 32768 (a held sample of -32768): packed less 32768, which fits, then put back.
		const __m128i half = _mm_set1_epi32(32768);
		const __m128i q = _mm_add_epi16(_mm_packs_epi32(_mm_sub_epi32(q0, half), _mm_sub_epi32(q1, half)), highBit);
		_mm_storeu_si128((__m128i *)(means + i), _mm_sub_epi16(_mm_xor_si128(q, accSign), accSign));
	}
#endif
	for (; i < got; ++i, place += step) {
		const uint32 next = place + step;
		const uint32 j = place >> 16;
		const int32 cur = in[j], after = in[j + 1];
		// A frame inside one sample weighs it by the step; one across an end weighs both parts.
		const bool crosses = (next >> 16) != j;
		const uint32 curWeight = crosses ? 0xFFFF - (place & 0xFFFF) : step;
		const uint32 afterWeight = crosses ? next & 0xFFFF : 0;
		// trunc(x * w / 65536) is the sign of x times the high half of |x| * w.
		const int32 curSign = cur >> 31, afterSign = after >> 31;
		const uint32 curPart = ((uint32)((cur ^ curSign) - curSign) * curWeight) >> 16;
		const uint32 afterPart = ((uint32)((after ^ afterSign) - afterSign) * afterWeight) >> 16;
		const int32 acc = (int32)((curPart ^ (uint32)curSign) - (uint32)curSign) +
		                  (int32)((afterPart ^ (uint32)afterSign) - (uint32)afterSign);
		const int32 accSign = acc >> 31;
		const uint32 a = (uint32)((acc ^ accSign) - accSign);
		const uint32 q = (a * mHigh + ((a * mLow) >> 16)) >> shift;
		means[i] = (int16)((q ^ (uint32)accSign) - (uint32)accSign);
	}
	if (got == frames) {
		ch.pos = (int16)in[need];
		ch.ctr = place & 0xFFFF;
	}
	return got;
}

void Player_MOD::mixChannel(ModChannel &ch, int16 *data, uint frames) {
	// Gains of at most 512 and means of 16 bits: products SSE2 makes of 16-bit halves.
	const int16 leftGain = (int16)((127 - ch.pan) * ch.vol / 127);
	const int16 rightGain = (int16)((127 + ch.pan) * ch.vol / 127);
	const uint32 step = ((uint32)ch.freq << 16) / (uint32)_sampleRate;
	if (step == 0)
		return;
	const bool sameRate = step >= 2 && step < 0x10000;
	const uint64 magic = ~(uint64)0 / step + 1;
	// A frame inside one input sample has that sample's mean, the same for each such frame.
	int heldPos = ch.pos;
	int64 heldMean = scaledQuotient((int64)ch.pos * step / 65536, step, magic);
	// The means first, then their sum into the output: the second loop vectorises.
	int16 means[256];
	while (frames > 0) {
		const uint n = frames < 256 ? frames : 256;
		uint got = 0;
		bool ended = false;
		if (sameRate) {
			got = sameRateMeans(ch, step, n, means);
			ended = got < n;
		}
		for (; !sameRate && got < n; ++got) {
			const uint32 old = ch.ctr;
			ch.ctr += step;
			int64 mean;
			if (ch.ctr <= 0xFFFF) {
				if (ch.pos != heldPos) {
					heldPos = ch.pos;
					heldMean = scaledQuotient((int64)ch.pos * step / 65536, step, magic);
				}
				mean = heldMean;
			} else {
				int64 acc = (int64)ch.pos * (0xFFFF - old) / 65536;
				for (;;) {
					if (!nextSample(ch)) {
						ended = true;
						break;
					}
					ch.ctr -= 0x10000;
					// A sample the frame covers whole counts whole, also when it ends exactly
					// at the frame's end, or a frame at twice the rate would lose one of its two.
					if (ch.ctr >= 0x10000) {
						acc += ch.pos;
						continue;
					}
					acc += (int64)ch.pos * ch.ctr / 65536;
					break;
				}
				if (ended)
					break;
				// The mean of the input over the output frame.
				mean = scaledQuotient(acc, step, magic);
			}
			means[got] = (int16)(mean > 32767 ? 32767 : mean < -32768 ? -32768 : mean);
		}
		uint i = 0;
#if PLAYER_MOD_AVX2
		if (useAvx2())
			i = wideSum(means, got, leftGain, rightGain, data);
#endif
#ifdef __SSE2__
		// Four frames a pass: the 32-bit products of 16-bit halves, truncated and added, then
		// packed with saturation, which is the clamp.
		const __m128i gains =
		    _mm_setr_epi16(leftGain, rightGain, leftGain, rightGain, leftGain, rightGain, leftGain, rightGain);
		const __m128i bias = _mm_set1_epi32(255);
		for (; i + 4 <= got; i += 4) {
			const __m128i m = _mm_loadl_epi64((const __m128i *)(means + i));
			const __m128i both = _mm_unpacklo_epi16(m, m);
			const __m128i productLow = _mm_mullo_epi16(both, gains), productHigh = _mm_mulhi_epi16(both, gains);
			__m128i p0 = _mm_unpacklo_epi16(productLow, productHigh);
			__m128i p1 = _mm_unpackhi_epi16(productLow, productHigh);
			p0 = _mm_srai_epi32(_mm_add_epi32(p0, _mm_and_si128(_mm_srai_epi32(p0, 31), bias)), 8);
			p1 = _mm_srai_epi32(_mm_add_epi32(p1, _mm_and_si128(_mm_srai_epi32(p1, 31), bias)), 8);
			// A gain above 256 takes the term past 16 bits: the sum is made in 32.
			__m128i *out = (__m128i *)(data + 2 * i);
			const __m128i was = _mm_loadu_si128(out);
			const __m128i sum0 = _mm_add_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(was, was), 16), p0);
			const __m128i sum1 = _mm_add_epi32(_mm_srai_epi32(_mm_unpackhi_epi16(was, was), 16), p1);
			_mm_storeu_si128(out, _mm_packs_epi32(sum0, sum1));
		}
#endif
		for (; i < got; ++i) {
			const int left = data[2 * i] + (int32)leftGain * means[i] / 256;
			const int right = data[2 * i + 1] + (int32)rightGain * means[i] / 256;
			data[2 * i] = (int16)(left > 32767 ? 32767 : left < -32768 ? -32768 : left);
			data[2 * i + 1] = (int16)(right > 32767 ? 32767 : right < -32768 ? -32768 : right);
		}
		if (ended) {
			stopChannel(ch.id);
			return;
		}
		data += 2 * n;
		frames -= n;
	}
}

} // namespace Quarn
