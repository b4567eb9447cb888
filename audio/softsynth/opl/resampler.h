#ifndef AUDIO_SOFTSYNTH_OPL_RESAMPLER_H
#define AUDIO_SOFTSYNTH_OPL_RESAMPLER_H

#include "audio/softsynth/opl/ymf262.h"
#include "common/types.h"

namespace OPL {

// Brings a chip's native frames to the output rate by linear interpolation between the last
// two. Time is counted in units such that one output frame is perOutput units and one
// native frame perNative units. The native frames are made in blocks, exactly as many as the
// output frames asked for need, so a register written between two calls is heard from the
// next output frame on.
class LinearResampler {
public:
	// Which parts of a frame the output needs.
	enum Lanes { kMono = 1, kStereo = 2 | 4, kFourOutputs = 2 | 4 | 8 | 16 };

	LinearResampler() : _perOutput(0), _perNative(0), _reciprocal(0), _pos(0), _prev(), _cur() {}

	void setRatio(uint32 perOutput, uint32 perNative) {
		_perOutput = perOutput;
		_perNative = perNative;
		_reciprocal = perNative ? ((uint64)1 << 48) / perNative : 0;
		_pos = 0;
		_prev = _cur = YMF262::Frame();
	}
	bool ready() const { return _perNative != 0; }

	// n output frames (the lanes asked for): render(frames, count) makes the next count
	// native frames, emit(i, frame) takes output frame i.
	template<int kLanes, class Render, class Emit>
	void run(int n, Render render, Emit emit) {
		YMF262::Frame natives[kBlock];
		int done = 0;
		while (done < n) {
			// As many output frames as the block of native frames serves.
			const uint64 pos = _pos;
			const uint64 room = (uint64)kBlock * _perNative;
			int outputs = n - done;
			if (pos + (uint64)(outputs - 1) * _perOutput >= room + _perNative)
				outputs = (int)((room + _perNative - 1 - pos) / _perOutput) + 1;
			const int count = (int)((pos + (uint64)(outputs - 1) * _perOutput) / _perNative);
			render(natives, count);

			const YMF262::Frame *prev = &_prev, *cur = &_cur;
			int next = 0;
			for (int i = 0; i < outputs; ++i) {
				while (_pos >= _perNative) {
					prev = cur;
					cur = &natives[next++];
					_pos -= _perNative;
				}
				// The weight of the newer frame in 16 bits, _pos / _perNative through a
				// reciprocal of 48 fractional bits (_pos stays below 2^32, the product below
				// 2^60).
				const int64 w = (int64)(((uint64)_pos * _reciprocal) >> 32);
				YMF262::Frame out;
				if (kLanes & 1)
					out.mono = lerp(prev->mono, cur->mono, w);
				for (int k = 0; k < 4; ++k) {
					if (kLanes & (2 << k))
						out.out[k] = lerp(prev->out[k], cur->out[k], w);
				}
				emit(done + i, out);
				_pos += _perOutput;
			}
			_prev = *prev;
			_cur = *cur;
			done += outputs;
		}
	}

private:
	static const int kBlock = YMF262::kMaxBlock;

	static int32 lerp(int32 a, int32 b, int64 w) { return (int32)(a + ((((int64)b - a) * w) >> 16)); }

	uint32 _perOutput, _perNative;
	uint64 _reciprocal; // 2^48 / _perNative
	uint32 _pos;        // where the next output frame lies after _prev, below _perNative once made
	YMF262::Frame _prev, _cur;
};

} // namespace OPL

#endif
