#include "backends/audiocd/audiocd-stream.h"

#include "common/mutex.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace AudioCD {

// The producer half of a stream, shared with the timer thread. The stream and the timer
// procedure never wait for each other: the stream flags it retired, and the procedure is
// removed later by reapStoppedReaders, on a thread that may wait for a tick in progress.
struct ReadAhead {
	std::unique_ptr<TrackSource> source;
	Common::TimerManager *timer = nullptr;
	int slot = -1; // index of the timer procedure, -1 while none is installed

	Common::Mutex queueMutex;  // lives within the system object's life, like the stream
	std::deque<int16 *> queue; // oldest first, owned
	int framesRead = 0;        // from the track's start; a seek moves it
	uint32 generation = 0;     // grows with every seek, so a frame read before it is dropped

	std::atomic<bool> failed{false};
	std::atomic<bool> retired{false};

	~ReadAhead() { clearQueue(); }

	void clearQueue() {
		for (int16 *frame : queue)
			delete[] frame;
		queue.clear();
	}

	void fillQueue();
};

void ReadAhead::fillQueue() {
	const int first = source->firstFrame(), end = source->endFrame();
	for (;;) {
		if (retired || failed)
			return;
		int pos;
		uint32 gen;
		{
			Common::StackLock lock(queueMutex);
			if (queue.size() >= (size_t)kQueueFrames)
				return;
			pos = framesRead;
			gen = generation;
		}
		if (first + pos >= end)
			return;

		// The drive is read outside every lock: it may take long.
		std::unique_ptr<int16[]> frame(new int16[kSamplesPerFrame]);
		const bool ok = source->readRawFrame(first + pos, frame.get());

		Common::StackLock lock(queueMutex);
		if (gen != generation)
			continue; // sought meanwhile: the frame is from the old position
		if (!ok) {
			warning("Failed to read CD audio");
			failed = true;
			return;
		}
		queue.push_back(frame.release());
		framesRead = pos + 1;
	}
}

namespace {

// Each stream gets a procedure of its own, since the timer manager tells timers apart by
// their procedure: two streams may then overlap, and removing one leaves the other.
const int kMaxReaders = 8;

template<int N>
void readAheadTick(void *refCon) {
	static_cast<ReadAhead *>(refCon)->fillQueue();
}

const Common::TimerManager::TimerProc kTicks[kMaxReaders] = {
    readAheadTick<0>, readAheadTick<1>, readAheadTick<2>, readAheadTick<3>,
    readAheadTick<4>, readAheadTick<5>, readAheadTick<6>, readAheadTick<7>,
};

// The slots outlive any one system object, so their lock is the standard one.
std::mutex g_registryMutex;
bool g_slotInUse[kMaxReaders];
std::vector<ReadAhead *> g_retired;

int takeSlot() {
	std::lock_guard<std::mutex> lock(g_registryMutex);
	for (int i = 0; i < kMaxReaders; ++i) {
		if (!g_slotInUse[i]) {
			g_slotInUse[i] = true;
			return i;
		}
	}
	return -1;
}

} // namespace

} // namespace AudioCD

using namespace AudioCD;

AudioCDStream::AudioCDStream(TrackSource *source, Common::TimerManager *timer)
    : _framesTaken(0), _samplePos(0), _reader(new ReadAhead()) {
	assert(source);
	// The zeroed frame goes out first: a stream not sought begins with 1/75 s of silence.
	memset(_currentFrame, 0, sizeof(_currentFrame));
	_reader->source.reset(source);
	_reader->timer = timer ? timer : g_system->getTimerManager();

	_reader->fillQueue();
	if (!_reader->timer)
		return;
	const int slot = takeSlot();
	if (slot < 0) {
		warning("Too many CD streams at once: only the first second of this one plays");
		return;
	}
	_reader->slot = slot;
	_reader->timer->installTimerProc(kTicks[slot], kReadIntervalMicros, _reader,
	                                 Common::String::format("AudioCDStream%d", slot));
}

AudioCDStream::~AudioCDStream() {
	_reader->retired = true;
	if (_reader->slot < 0) {
		delete _reader;
		return;
	}
	std::lock_guard<std::mutex> lock(g_registryMutex);
	g_retired.push_back(_reader);
}

void AudioCDStream::reapStoppedReaders() {
	std::vector<ReadAhead *> retired;
	{
		std::lock_guard<std::mutex> lock(g_registryMutex);
		retired.swap(g_retired);
	}
	for (ReadAhead *reader : retired) {
		// Waits for a tick of it in progress; after this none can start.
		reader->timer->removeTimerProc(kTicks[reader->slot]);
		{
			std::lock_guard<std::mutex> lock(g_registryMutex);
			g_slotInUse[reader->slot] = false;
		}
		delete reader;
	}
}

int AudioCDStream::firstFrame() const {
	return _reader->source->firstFrame();
}

int AudioCDStream::endFrame() const {
	return _reader->source->endFrame();
}

bool AudioCDStream::takeQueuedFrame() {
	int16 *frame;
	{
		Common::StackLock lock(_reader->queueMutex);
		if (_reader->queue.empty())
			return false;
		frame = _reader->queue.front();
		_reader->queue.pop_front();
	}
	memcpy(_currentFrame, frame, sizeof(_currentFrame));
	delete[] frame;
	++_framesTaken;
	return true;
}

bool AudioCDStream::endOfData() const {
	if (_samplePos < kSamplesPerFrame)
		return false;
	if (firstFrame() + _framesTaken >= endFrame())
		return true;
	if (!_reader->failed)
		return false;
	Common::StackLock lock(_reader->queueMutex);
	return _reader->queue.empty();
}

int AudioCDStream::readBuffer(int16 *buffer, const int numSamples) {
	int written = 0;
	auto copy = [&]() {
		const int n = MIN(numSamples - written, (int)kSamplesPerFrame - _samplePos);
		memcpy(buffer + written, _currentFrame + _samplePos, n * sizeof(int16));
		written += n;
		_samplePos += n;
	};
	copy();
	while (written < numSamples) {
		if (endOfData() || !takeQueuedFrame())
			break; // the end, or the read-ahead fell behind: the next call goes on
		_samplePos = 0;
		copy();
	}
	return written;
}

bool AudioCDStream::seek(const Audio::Timestamp &where) {
	int frame = (int)where.convertToFramerate(kFramesPerSecond).totalNumberOfFrames();
	const int length = endFrame() - firstFrame();
	if (frame < 0)
		frame = 0;
	if (frame > length)
		frame = length;
	{
		Common::StackLock lock(_reader->queueMutex);
		_reader->clearQueue();
		_reader->framesRead = frame;
		++_reader->generation;
		_reader->failed = false;
	}
	_framesTaken = frame;
	_samplePos = kSamplesPerFrame;
	return true;
}

Audio::Timestamp AudioCDStream::getLength() const {
	const int length = endFrame() - firstFrame();
	return Audio::Timestamp(0, length > 0 ? (uint)length : 0u, kFramesPerSecond);
}
