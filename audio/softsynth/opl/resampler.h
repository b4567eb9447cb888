#ifndef AUDIO_SOFTSYNTH_OPL_RESAMPLER_H
#define AUDIO_SOFTSYNTH_OPL_RESAMPLER_H

#include "audio/softsynth/opl/ymf262.h"
#include "common/types.h"

namespace OPL {

// Brings a chip's native frames to the output rate by linear interpolation between the last
// two. Time is counted in units such that one output frame is perOutput units and one
// native frame perNative units.
class LinearResampler {
public:
	LinearResampler() : _perOutput(0), _perNative(0), _pos(0), _prev(), _cur() {}

	void setRatio(uint32 perOutput, uint32 perNative) {
		_perOutput = perOutput;
		_perNative = perNative;
		_pos = 0;
		_prev = _cur = YMF262::Frame();
	}
	bool ready() const { return _perNative != 0; }

	// The next output frame; clock(frame) makes each native frame that needs.
	template<class Clock>
	void next(YMF262::Frame &out, Clock clock) {
		while (_pos >= _perNative) {
			_prev = _cur;
			clock(_cur);
			_pos -= _perNative;
		}
		// The weight of the newer frame in 16 bits: one division a frame.
		const int64 w = (int64)(((uint64)_pos << 16) / _perNative);
		out.mono = lerp(_prev.mono, _cur.mono, w);
		for (int i = 0; i < 4; ++i)
			out.out[i] = lerp(_prev.out[i], _cur.out[i], w);
		_pos += _perOutput;
	}

private:
	static int32 lerp(int32 a, int32 b, int64 w) { return (int32)(a + ((((int64)b - a) * w) >> 16)); }

	uint32 _perOutput, _perNative;
	uint32 _pos; // where the next output frame lies after _prev, below _perNative once made
	YMF262::Frame _prev, _cur;
};

} // namespace OPL

#endif
