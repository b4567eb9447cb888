/*
 * Checks which samples AudioCDStream delivers and when it ends, using a source whose samples carry
 * their own frame number. The constructor reads up to a second of frames at once; later frames
 * arrive when the test ticks the timer on its own thread, so a read that empties the queue comes
 * back short until then. The fixture's counter shows how far the read-ahead got and its log which
 * warnings came. Deleting a stream leaves its reader to be reaped while the timer still exists.
 */
#include "backends/audiocd/audiocd-stream.h"
#include "backends/audiocd/fake_cd_drive.h"
#include "support/log_capture.h"
#include "support/test_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using testing::ElementsAre;
using TestSupport::fakeDiscFrame;
using TestSupport::ManualTimer;

namespace {

// A track of the fake disc without a drive; it counts its reads and may fail from a frame on.
class PatternSource : public AudioCD::TrackSource {
public:
	PatternSource(int first, int end, std::atomic<int> *reads, int failFrom = -1)
	    : _first(first), _end(end), _reads(reads), _failFrom(failFrom) {}
	int firstFrame() const override { return _first; }
	int endFrame() const override { return _end; }
	bool readRawFrame(int frame, int16 *buffer) override {
		// A refused read neither counts nor touches the buffer: from frame 0 with _failFrom at 100
		// the counter stops at 100.
		if (_failFrom >= 0 && frame >= _failFrom)
			return false;
		++*_reads;
		fakeDiscFrame(frame, buffer);
		return true;
	}

private:
	int _first, _end;
	// Points at a counter that lives in the test, so it can still be read once the stream is
	// deleted.
	std::atomic<int> *_reads;
	int _failFrom;
};

class AudioCDStreamTest : public testing::Test {
protected:
	// By now the streams local to the test body are gone, while timer, being a member, is
	// destroyed only after this body.
	~AudioCDStreamTest() override { AudioCDStream::reapStoppedReaders(); }

	// The frame marker (the right channel) of every whole frame read until the stream ends,
	// ticking the read-ahead whenever it fell behind; -1 marks a silent frame.
	std::vector<int> playOut(AudioCDStream &stream, int maxTicks = 2000) {
		std::vector<int> frames;
		std::vector<int16> samples;
		int16 buffer[AudioCD::kSamplesPerFrame];
		// A short read means the queue ran dry, so a tick lets the read-ahead refill it. maxTicks
		// ends the loop for a stream that stalls without ending, which then fails the comparison
		// instead of hanging the test.
		while (!stream.endOfData() && maxTicks > 0) {
			const int n = stream.readBuffer(buffer, AudioCD::kSamplesPerFrame);
			samples.insert(samples.end(), buffer, buffer + n);
			if (n < AudioCD::kSamplesPerFrame) {
				timer.tick();
				--maxTicks;
			}
		}
		for (size_t f = 0; f + AudioCD::kSamplesPerFrame <= samples.size(); f += AudioCD::kSamplesPerFrame) {
			// The whole frame is tested, not just the marker: disc frame 0 has marker 0 as well,
			// but its left channel carries the sine.
			bool silent = true;
			for (int i = 0; i < AudioCD::kSamplesPerFrame; ++i)
				silent = silent && samples[f + i] == 0;
			frames.push_back(silent ? -1 : samples[f + 1]);
		}
		EXPECT_EQ(samples.size() % AudioCD::kSamplesPerFrame, 0u);
		return frames;
	}

	TestSupport::LogCapture log;
	ManualTimer timer;
	std::atomic<int> reads{0};
};

// The end is left out, as with endFrame: run(150, 900) holds 750 numbers, 150 to 899.
std::vector<int> run(int from, int to) {
	std::vector<int> out;
	for (int f = from; f < to; ++f)
		out.push_back(f);
	return out;
}

TEST_F(AudioCDStreamTest, ATrackPlaysFromASilentFrameThroughEveryFrameInOrder) {
	AudioCDStream stream(new PatternSource(150, 900, &reads), &timer);
	EXPECT_EQ(reads, 75) << "the first second is read at once";
	// 900 - 150 = 750 frames, ten seconds at 75 a second; the silent frame in front doesn't count
	// towards the length.
	EXPECT_EQ(stream.getLength(), Audio::Timestamp(10, 0, 75));
	EXPECT_TRUE(stream.isStereo());
	EXPECT_EQ(stream.getRate(), 44100);

	std::vector<int> expected = {-1};
	const std::vector<int> track = run(150, 900);
	expected.insert(expected.end(), track.begin(), track.end());
	EXPECT_EQ(playOut(stream), expected) << "751 frames";
	EXPECT_TRUE(stream.endOfData());
	EXPECT_TRUE(stream.endOfStream());
}

TEST_F(AudioCDStreamTest, EndOfDataOnlyOnceTheLastFrameIsUsedUp) {
	AudioCDStream stream(new PatternSource(0, 2, &reads), &timer);
	int16 buffer[AudioCD::kSamplesPerFrame * 4];
	// The stream holds three frames: the silent one, 0 and 1. This read takes two of them and 10
	// samples of the third, so the next one gets one frame less 10 samples, though it asks for
	// four frames.
	EXPECT_EQ(stream.readBuffer(buffer, AudioCD::kSamplesPerFrame * 2 + 10), AudioCD::kSamplesPerFrame * 2 + 10);
	EXPECT_FALSE(stream.endOfData()) << "most of the last frame is still to come";
	EXPECT_EQ(stream.readBuffer(buffer, AudioCD::kSamplesPerFrame * 4), AudioCD::kSamplesPerFrame - 10);
	EXPECT_TRUE(stream.endOfData());
	EXPECT_EQ(stream.readBuffer(buffer, AudioCD::kSamplesPerFrame), 0);
}

TEST_F(AudioCDStreamTest, SeekingResumesAtTheFrameOnTheNextTicksWithoutSilence) {
	AudioCDStream stream(new PatternSource(150, 450, &reads), &timer);
	// 2000 ms are 150 frames at 75 a second, so playback resumes at 150 + 150 = 300.
	ASSERT_TRUE(stream.seek(Audio::Timestamp(2000, 44100)));
	int16 buffer[AudioCD::kSamplesPerFrame];
	EXPECT_EQ(stream.readBuffer(buffer, AudioCD::kSamplesPerFrame), 0) << "nothing is read at once";
	EXPECT_FALSE(stream.endOfData());
	EXPECT_EQ(playOut(stream), run(300, 450));

	// Rewinding, as a loop does, plays the track again from its first frame.
	ASSERT_TRUE(stream.rewind());
	EXPECT_EQ(playOut(stream), run(150, 450));
	// A position past the end ends the stream.
	ASSERT_TRUE(stream.seek(Audio::Timestamp(60, 0, 75)));
	EXPECT_TRUE(stream.endOfData());
}

TEST_F(AudioCDStreamTest, AReadFailureWarnsOnceAndEndsTheStreamWhenTheQueueIsDrained) {
	// The constructor's 75 frames all succeed; the failure at 100 comes in a later tick, and what
	// was read before it must still play out.
	AudioCDStream stream(new PatternSource(0, 750, &reads, 100), &timer);
	std::vector<int> expected = {-1};
	const std::vector<int> before = run(0, 100);
	expected.insert(expected.end(), before.begin(), before.end());
	EXPECT_EQ(playOut(stream), expected);
	EXPECT_TRUE(stream.endOfStream()) << "the stream ends, not endless silence";
	// A reader that kept trying after its failure would warn again in these ticks.
	timer.tick(5);
	EXPECT_THAT(log.warnings(), ElementsAre("Failed to read CD audio"));
}

TEST_F(AudioCDStreamTest, AnEmptyOrBackwardTrackEndsAtOnce) {
	// An end equal to the start, then one before it: both give length 0 and just the silent frame.
	for (int end : {100, 40}) {
		SCOPED_TRACE(end);
		AudioCDStream stream(new PatternSource(100, end, &reads), &timer);
		EXPECT_EQ(stream.getLength().totalNumberOfFrames(), 0);
		int16 buffer[AudioCD::kSamplesPerFrame * 2];
		EXPECT_EQ(stream.readBuffer(buffer, AudioCD::kSamplesPerFrame * 2), AudioCD::kSamplesPerFrame);
		EXPECT_TRUE(stream.endOfData());
	}
	EXPECT_EQ(reads, 0);
}

TEST_F(AudioCDStreamTest, StreamsOverlapEachWithItsOwnReadAhead) {
	std::atomic<int> otherReads{0};
	AudioCDStream *first = new AudioCDStream(new PatternSource(0, 750, &reads), &timer);
	AudioCDStream second(new PatternSource(0, 750, &otherReads), &timer);
	int16 buffer[AudioCD::kSamplesPerFrame * 10];
	// Taking ten frames from both queues makes room for the ticks to read on.
	first->readBuffer(buffer, AudioCD::kSamplesPerFrame * 10);
	second.readBuffer(buffer, AudioCD::kSamplesPerFrame * 10);
	timer.tick(20);
	EXPECT_GT(reads, 75);
	EXPECT_GT(otherReads, 75);

	// The first goes; its read-ahead stops at once and is removed by the reaping.
	delete first;
	const int readsOfFirst = reads;
	second.readBuffer(buffer, AudioCD::kSamplesPerFrame * 10);
	timer.tick(5);
	EXPECT_EQ(reads, readsOfFirst);
	AudioCDStream::reapStoppedReaders();
	const int before = otherReads;
	second.readBuffer(buffer, AudioCD::kSamplesPerFrame * 10);
	timer.tick(20);
	EXPECT_GT(otherReads, before) << "the other stream reads on";
}

// A system whose mutexes count how often they are taken.
class CountingLocksSystem : public TestSupport::TestSystem {
public:
	Common::MutexInternal *createMutex() override { return new Counted(TestSupport::newRecursiveMutex(), &locks); }
	std::atomic<int> locks{0};

private:
	class Counted : public Common::MutexInternal {
	public:
		Counted(Common::MutexInternal *inner, std::atomic<int> *locks) : _inner(inner), _locks(locks) {}
		bool lock() override {
			++*_locks;
			return _inner->lock();
		}
		bool unlock() override { return _inner->unlock(); }

	private:
		std::unique_ptr<Common::MutexInternal> _inner;
		std::atomic<int> *_locks;
	};
};

TEST_F(AudioCDStreamTest, TheReadAheadQueueIsGuardedByAMutexOfTheSystem) {
	CountingLocksSystem system;
	OSystem *previous = g_system;
	// Set before the stream is built, so that its mutex comes from this system. The stream and its
	// reader must also be gone before the system is, because a Counted mutex points at the
	// system's counter.
	g_system = &system;
	{
		AudioCDStream stream(new PatternSource(0, 150, &reads), &timer);
		const int afterFirstSecond = system.locks;
		EXPECT_GT(afterFirstSecond, 0) << "filling the queue locks it";
		int16 buffer[AudioCD::kSamplesPerFrame * 2];
		stream.readBuffer(buffer, AudioCD::kSamplesPerFrame * 2);
		timer.tick();
		EXPECT_GT(system.locks, afterFirstSecond) << "taking a frame and the timer's reading lock it too";
	}
	AudioCDStream::reapStoppedReaders();
	g_system = previous;
}

} // namespace
