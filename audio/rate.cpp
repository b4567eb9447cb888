#include "audio/rate.h"

#include "audio/audiostream.h"
#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/str.h"
#include "common/textconsole.h"

#include <cstring>

// The conversion loops are specialised at compile time by layout, output sample type, mix
// mode and volume case, so that the per-frame loops hold no tests of them. Every case gives
// the result of the scaled formula: sample * volume / 256, truncated toward zero.

namespace Audio {

namespace {

// Samples read from the stream per refill.
const int kInBufSize = 512;

enum Path { kPathCopy, kPathUpsample, kPathDownsample, kPathInterpolate };

const char *const kPathNames[] = {"copyConvert", "upsampleConvert", "downsampleConvert", "interpolateConvert"};

// What one side's volume needs: nothing (0), no multiplication (256), or scaling.
enum VolKind { kVolZero, kVolUnity, kVolScaled };

template<VolKind kind>
inline int32 scale(int16 x, st_volume_t vol) {
	if (kind == kVolZero)
		return 0;
	if (kind == kVolUnity)
		return x;
	return (int32)x * (int32)vol / 256;
}

// A scaled value as the output sample type holds it: 16-bit output keeps the low 16 bits.
template<typename S>
inline int32 reduce(int32 v) {
	if (sizeof(S) == 2)
		return (int16)(uint16)(uint32)v;
	return v;
}

template<typename S, bool clamped>
inline void addTo(S &out, int32 v) {
	if (sizeof(S) == 4) {
		// Plain 32-bit addition, also when clamping is asked for.
		out = (S)(int32)((uint32)out + (uint32)v);
	} else if (!clamped) {
		out = (S)(int16)(uint16)((uint32)(uint16)out + (uint32)v);
	} else {
		const int32 sum = (int32)out + v;
		out = (S)(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
	}
}

// An arithmetic shift right by 14 without relying on how the compiler shifts negative values.
inline int32 asr14(int32 v) {
	return v >= 0 ? (v >> 14) : ~((~v) >> 14);
}

inline int16 interpolate(int16 prev, int16 next, int32 pos) {
	return (int16)(uint16)(uint32)(prev + asr14(pos * ((int32)next - prev) + 0x2000));
}

template<bool inStereo, bool outStereo, bool reverseStereo>
class RateConverter_Impl : public RateConverter {
public:
	// The game is fixed for the converter's life: its name is taken here, on the thread that
	// makes the channel, and never read from the configuration on the audio thread.
	RateConverter_Impl(st_rate_t inRate, st_rate_t outRate, RateTrace *trace)
	    : _inRate(inRate), _outRate(outRate), _inPos(0), _inLen(0), _skip(1), _opos(0x4000), _repeats(0),
	      _domain(ConfMan.getActiveDomainName()), _trace(trace) {
		_ilast[0] = _ilast[1] = 0;
		_icur[0] = _icur[1] = 0;
	}

	int flow(AudioStream &input, byte *obuf, uint outBytesPerSample, st_size_t numFrames, st_volume_t volL,
	         st_volume_t volR, MixMode mixMode) override {
		if (outBytesPerSample == 4) {
			if (mixMode == MIX_ADD)
				return convertForType<int, false>(input, (int *)(void *)obuf, numFrames, volL, volR);
			return convertForType<int, true>(input, (int *)(void *)obuf, numFrames, volL, volR);
		}
		if (mixMode == MIX_ADD)
			return convertForType<short, false>(input, (short *)(void *)obuf, numFrames, volL, volR);
		return convertForType<short, true>(input, (short *)(void *)obuf, numFrames, volL, volR);
	}

	void setInputRate(st_rate_t rate) override {
		if (checkRate(rate)) {
			_inRate = rate;
			_repeats = 0;
		}
	}

	void setOutputRate(st_rate_t rate) override {
		if (checkRate(rate)) {
			_outRate = rate;
			_repeats = 0;
		}
	}

	st_rate_t getInputRate() const override { return _inRate; }
	st_rate_t getOutputRate() const override { return _outRate; }
	bool needsDraining() const override { return _inLen != 0 || _repeats != 0; }

private:
	static const int kInChannels = inStereo ? 2 : 1;
	static const int kOutChannels = outStereo ? 2 : 1;

	static bool checkRate(st_rate_t rate) {
		if (rate == 0 || rate > kMaxSampleRate) {
			warning("RateConverter: rate %u Hz out of range", (uint)rate);
			return false;
		}
		return true;
	}

	template<typename S, bool clamped>
	int convertForType(AudioStream &input, S *obuf, st_size_t osamp, st_volume_t vl, st_volume_t vr) {
		assert(input.isStereo() == inStereo);

		if (_inRate == _outRate)
			return byVolume<S, clamped, kPathCopy>(input, obuf, osamp, vl, vr, 1);
		if (_inRate % _outRate == 0 && _inRate <= 65535)
			return byVolume<S, clamped, kPathDownsample>(input, obuf, osamp, vl, vr, _inRate / _outRate);
		if (_outRate % _inRate == 0)
			return byVolume<S, clamped, kPathUpsample>(input, obuf, osamp, vl, vr, _outRate / _inRate);
		uint32 step = (uint32)(((uint64)_inRate * 16384) / _outRate);
		// Far upward ratios would truncate the step to nothing and never advance.
		if (step == 0)
			step = 1;
		return byVolume<S, clamped, kPathInterpolate>(input, obuf, osamp, vl, vr, step);
	}

	template<typename S, bool clamped, Path path>
	int byVolume(AudioStream &input, S *obuf, st_size_t osamp, st_volume_t vl, st_volume_t vr, uint32 arg) {
		if (vl == 0 && vr == 0)
			return run<S, clamped, path, kVolZero, kVolZero>(input, obuf, osamp, vl, vr, arg);
		if (vl == 256 && vr == 0)
			return run<S, clamped, path, kVolUnity, kVolZero>(input, obuf, osamp, vl, vr, arg);
		if (vl == 0 && vr == 256)
			return run<S, clamped, path, kVolZero, kVolUnity>(input, obuf, osamp, vl, vr, arg);
		if (vl == 256 && vr == 256)
			return run<S, clamped, path, kVolUnity, kVolUnity>(input, obuf, osamp, vl, vr, arg);
		return run<S, clamped, path, kVolScaled, kVolScaled>(input, obuf, osamp, vl, vr, arg);
	}

	template<typename S, bool clamped, Path path, VolKind kl, VolKind kr>
	int run(AudioStream &input, S *obuf, st_size_t osamp, st_volume_t vl, st_volume_t vr, uint32 arg) {
		trace<S, clamped, path, kl, kr>();
		switch (path) {
			case kPathCopy:
			case kPathUpsample:
				return upsampleConvert<S, clamped, kl, kr>(input, obuf, osamp, vl, vr, arg);
			case kPathDownsample:
				return downsampleConvert<S, clamped, kl, kr>(input, obuf, osamp, vl, vr, arg);
			case kPathInterpolate:
			default:
				return interpolateConvert<S, clamped, kl, kr>(input, obuf, osamp, vl, vr, arg);
		}
	}

	// The record of one code path in the shared trace.
	template<typename S, bool clamped, Path path, VolKind kl, VolKind kr>
	static constexpr uint traceIndex() {
		const uint layout = (inStereo ? 2 : 0) + (outStereo ? 1 : 0) + (reverseStereo ? 1 : 0);
		const uint volumes = kl == kVolScaled ? 4 : (uint)kl + 2 * (uint)kr;
		return (((layout * 2 + (sizeof(S) == 4 ? 1 : 0)) * 2 + (clamped ? 1 : 0)) * 4 + (uint)path) * 5 + volumes;
	}

	template<typename S, bool clamped, Path path, VolKind kl, VolKind kr>
	void trace() const {
		static_assert(traceIndex<S, clamped, path, kl, kr>() < RateTrace::kRecords, "a record for every path");
		const Common::String &domain = _domain;
		if (!_trace || domain.empty())
			return;
		RateTrace::Record &record = _trace->record(traceIndex<S, clamped, path, kl, kr>());
		const size_t len = strlen(domain.c_str()) < 63 ? strlen(domain.c_str()) : 63;
		if (record.rate == _inRate && strlen(record.domain) == len && memcmp(record.domain, domain.c_str(), len) == 0)
			return;
		record.rate = _inRate;
		Common::strlcpy(record.domain, domain.c_str(), sizeof(record.domain));
		debugChannel(Common::kDebugGlobalAudio, "RateConverter_Impl::%s[%s]: inRate %d Hz (%s) => outRate %d Hz (%s)",
		             kPathNames[path], domain.c_str(), (int)_inRate, inStereo ? "stereo" : "mono", (int)_outRate,
		             outStereo ? "stereo" : "mono");
	}

	// Adds one frame (for mono input l and r are the same sample) into the output frame.
	template<typename S, bool clamped, VolKind kl, VolKind kr>
	static inline void emit(S *out, int16 l, int16 r, st_volume_t vl, st_volume_t vr) {
		if (kl == kVolZero && kr == kVolZero)
			return;
		if (outStereo) {
			if (reverseStereo) {
				// Each input channel keeps its own volume and lands on the other side.
				if (kr != kVolZero)
					addTo<S, clamped>(out[0], reduce<S>(scale<kr>(r, vr)));
				if (kl != kVolZero)
					addTo<S, clamped>(out[1], reduce<S>(scale<kl>(l, vl)));
			} else {
				if (kl != kVolZero)
					addTo<S, clamped>(out[0], reduce<S>(scale<kl>(l, vl)));
				if (kr != kVolZero)
					addTo<S, clamped>(out[1], reduce<S>(scale<kr>(r, vr)));
			}
		} else {
			const int32 sum = reduce<S>(scale<kl>(l, vl)) + reduce<S>(scale<kr>(r, vr));
			addTo<S, clamped>(out[0], sum / 2);
		}
	}

	bool refill(AudioStream &input) {
		_inPos = 0;
		int n = input.readBuffer(_inBuf, kInBufSize);
		if (n > kInBufSize)
			n = kInBufSize;
		// A stereo stream delivers whole frames; a lone trailing sample is dropped.
		if (inStereo && n > 0)
			n &= ~1;
		if (n <= 0) {
			_inLen = 0;
			return false;
		}
		_inLen = n;
		return true;
	}

	int16 right(int at) const { return inStereo ? _inBuf[at + 1] : _inBuf[at]; }

	// Every input frame fills factor consecutive output frames (1: a plain copy).
	template<typename S, bool clamped, VolKind kl, VolKind kr>
	int upsampleConvert(AudioStream &input, S *out, st_size_t osamp, st_volume_t vl, st_volume_t vr, uint32 factor) {
		st_size_t produced = 0;
		for (;;) {
			while (_repeats > 0 && produced < osamp) {
				emit<S, clamped, kl, kr>(out, _ilast[0], _ilast[1], vl, vr);
				out += kOutChannels;
				++produced;
				--_repeats;
			}
			if (produced >= osamp)
				return (int)osamp;
			if (_inLen == 0 && !refill(input))
				return (int)produced;

			const uint32 frames = (uint32)(_inLen / kInChannels);
			const uint32 fit = (osamp - produced) / factor;
			const uint32 k = frames < fit ? frames : fit;
			if (k > 0) {
				int at = _inPos;
				for (uint32 i = 0; i < k; ++i, at += kInChannels) {
					const int16 l = _inBuf[at];
					const int16 r = right(at);
					for (uint32 j = 0; j < factor; ++j, out += kOutChannels)
						emit<S, clamped, kl, kr>(out, l, r, vl, vr);
				}
				_inPos = at;
				_inLen -= (int)k * kInChannels;
				produced += k * factor;
			} else {
				// Fewer than factor output frames remain: hold the frame, carry its repeats over.
				_ilast[0] = _inBuf[_inPos];
				_ilast[1] = right(_inPos);
				_inPos += kInChannels;
				_inLen -= kInChannels;
				_repeats = (int32)factor;
			}
		}
	}

	// Every factor-th input frame, unfiltered; the first two frames are never heard.
	template<typename S, bool clamped, VolKind kl, VolKind kr>
	int downsampleConvert(AudioStream &input, S *out, st_size_t osamp, st_volume_t vl, st_volume_t vr, uint32 factor) {
		st_size_t produced = 0;
		while (produced < osamp) {
			while (_skip >= 0) {
				if (_inLen == 0 && !refill(input))
					return (int)produced;
				const int frames = _inLen / kInChannels;
				const int drop = _skip + 1 < frames ? _skip + 1 : frames;
				_inPos += drop * kInChannels;
				_inLen -= drop * kInChannels;
				_skip -= drop;
			}
			if (_inLen == 0 && !refill(input))
				return (int)produced;

			const uint32 frames = (uint32)(_inLen / kInChannels);
			const uint32 avail = (frames - 1) / factor + 1;
			const uint32 want = osamp - produced;
			const uint32 m = avail < want ? avail : want;
			const uint32 stride = factor * kInChannels;
			for (uint32 i = 0; i < m; ++i, out += kOutChannels) {
				const int at = _inPos + (int)(i * stride);
				emit<S, clamped, kl, kr>(out, _inBuf[at], right(at), vl, vr);
			}
			produced += m;
			const int consumed = (int)((m - 1) * factor + 1) * kInChannels;
			_inPos += consumed;
			_inLen -= consumed;
			_skip = (int32)factor - 2;
		}
		return (int)produced;
	}

	// Linear interpolation between the previous and the next input frame, in 14-bit fixed point.
	// The state lives in locals while the loops run: the output may alias 16-bit members.
	template<typename S, bool clamped, VolKind kl, VolKind kr>
	int interpolateConvert(AudioStream &input, S *out, st_size_t osamp, st_volume_t vl, st_volume_t vr, uint32 step) {
		int64 opos = _opos;
		int16 prevL = _ilast[0], prevR = _ilast[1], nextL = _icur[0], nextR = _icur[1];
		const int16 *in = _inBuf + _inPos;
		const int16 *end = in + _inLen;
		st_size_t produced = 0;
		for (; produced < osamp; ++produced) {
			while (opos > 0x3FFF) {
				if (in == end) {
					_inLen = 0;
					if (!refill(input))
						goto done; // end of data: the position keeps its partial progress
					in = _inBuf;
					end = in + _inLen;
				}
				prevL = nextL;
				nextL = in[0];
				if (inStereo) {
					prevR = nextR;
					nextR = in[1];
				}
				in += kInChannels;
				opos -= 0x4000;
			}
			const int32 pos = (int32)opos;
			const int16 l = interpolate(prevL, nextL, pos);
			const int16 r = inStereo ? interpolate(prevR, nextR, pos) : l;
			emit<S, clamped, kl, kr>(out, l, r, vl, vr);
			out += kOutChannels;
			opos += step;
		}
		_inPos = (int)(in - _inBuf);
		_inLen = (int)(end - in);
	done:
		_opos = opos;
		_ilast[0] = prevL;
		_icur[0] = nextL;
		if (inStereo) {
			_ilast[1] = prevR;
			_icur[1] = nextR;
		}
		return (int)produced;
	}

	st_rate_t _inRate;
	st_rate_t _outRate;
	int16 _inBuf[kInBufSize];
	int _inPos;  // next unread sample of _inBuf
	int _inLen;  // samples of _inBuf not yet consumed
	int32 _skip; // downsampling: frames still to drop, less one; -1: emit the next frame
	int64 _opos; // interpolation: position in 1/16384 input frames (wide: far downward steps)
	int16 _ilast[2];
	int16 _icur[2];
	int32 _repeats;               // output frames the held frame still fills
	const Common::String _domain; // the active game when the converter was made
	RateTrace *const _trace;      // shared with the other converters of the mixer, or null
};

} // namespace

RateConverter *makeRateConverter(st_rate_t inRate, st_rate_t outRate, bool inStereo, bool outStereo, bool reverseStereo,
                                 RateTrace *trace) {
	if (inRate == 0 || outRate == 0 || inRate > kMaxSampleRate || outRate > kMaxSampleRate) {
		warning("makeRateConverter: rates %u Hz => %u Hz out of range", (uint)inRate, (uint)outRate);
		return nullptr;
	}
	if (inStereo) {
		if (outStereo) {
			if (reverseStereo)
				return new RateConverter_Impl<true, true, true>(inRate, outRate, trace);
			return new RateConverter_Impl<true, true, false>(inRate, outRate, trace);
		}
		return new RateConverter_Impl<true, false, false>(inRate, outRate, trace);
	}
	if (outStereo)
		return new RateConverter_Impl<false, true, false>(inRate, outRate, trace);
	return new RateConverter_Impl<false, false, false>(inRate, outRate, trace);
}

} // namespace Audio
