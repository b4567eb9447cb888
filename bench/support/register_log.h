#ifndef BENCH_SUPPORT_REGISTER_LOG_H
#define BENCH_SUPPORT_REGISTER_LOG_H

// A chip's register writes at their output frames, and their replay.

#include <vector>

namespace BenchSupport {

struct Write {
	int frame;
	int reg, value;
};

// Plays the log over totalFrames frames: render(frames) between the writes.
template<class WriteFn, class RenderFn>
void replay(const std::vector<Write> &log, int totalFrames, WriteFn write, RenderFn render) {
	int at = 0;
	for (const Write &w : log) {
		if (w.frame > at) {
			render(w.frame - at);
			at = w.frame;
		}
		write(w.reg, w.value);
	}
	render(totalFrames - at);
}

} // namespace BenchSupport

#endif
