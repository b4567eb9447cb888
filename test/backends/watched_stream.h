#ifndef TEST_BACKENDS_WATCHED_STREAM_H
#define TEST_BACKENDS_WATCHED_STREAM_H

// A stream that tells the test, through a condition variable, when the mixer has taken a
// given number of samples from it.

#include "support/audio/test_stream.h"

#include <condition_variable>
#include <mutex>

namespace TestSupport {

class WatchedStream : public VectorStream {
public:
	WatchedStream(std::vector<int16_t> samples, int rate, bool stereo, size_t wanted)
	    : VectorStream(std::move(samples), rate, stereo), _wanted(wanted) {}
	int readBuffer(int16 *buffer, const int numSamples) override {
		const int n = VectorStream::readBuffer(buffer, numSamples);
		std::lock_guard<std::mutex> guard(lock);
		if (position() >= _wanted) {
			reached = true;
			changed.notify_all();
		}
		return n;
	}
	// True once the samples were taken, false when a minute passed without.
	bool waitUntilReached() {
		std::unique_lock<std::mutex> guard(lock);
		return changed.wait_for(guard, std::chrono::seconds(60), [this] { return reached; });
	}

	std::mutex lock;
	std::condition_variable changed;
	bool reached = false;

private:
	size_t _wanted;
};

} // namespace TestSupport

#endif
