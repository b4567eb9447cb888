/*
 * Tests the queue that plays several audio streams one after another as a single stream. Streams
 * or raw buffers go in at the back and readBuffer drains them from the front. Until finish() is
 * called an empty queue reports endOfData but not endOfStream, since more may still come. The
 * earlier cases use one thread; the last feeds the queue from a second thread while a mixer reads
 * it.
 */
#include "audio/audiostream.h"

#include "audio/decoders/raw.h"
#include "audio/mixer.h"
#include "support/audio/test_stream.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

using Audio::QueuingAudioStream;
using TestSupport::ramp;
using TestSupport::VectorStream;

TEST(QueuingStream, EmptyOpenAndFinished) {
	std::unique_ptr<QueuingAudioStream> q(Audio::makeQueuingAudioStream(22050, true));
	int16_t buf[4];
	EXPECT_EQ(q->readBuffer(buf, 4), 0);
	EXPECT_TRUE(q->endOfData());
	EXPECT_FALSE(q->endOfStream());
	EXPECT_EQ(q->numQueuedStreams(), 0u);
	EXPECT_TRUE(q->isStereo());
	EXPECT_EQ(q->getRate(), 22050);
	q->finish();
	EXPECT_TRUE(q->endOfStream());
}

TEST(QueuingStream, ReadsOnIntoTheNextStreamAndDeletesPlayedOnes) {
	std::unique_ptr<QueuingAudioStream> q(Audio::makeQueuingAudioStream(8000, false));
	int deleted = 0;
	q->queueAudioStream(new VectorStream(ramp(100), 8000, false, &deleted));
	q->queueAudioStream(new VectorStream(ramp(300, 100), 8000, false, &deleted));
	EXPECT_EQ(q->numQueuedStreams(), 2u);
	std::vector<int16_t> buf(256);
	// Takes all 100 samples of the first stream and 156 of the second, whose ramp goes on from
	// 100, so the join shows no step. The second keeps 144 and stays queued.
	EXPECT_EQ(q->readBuffer(buf.data(), 256), 256);
	EXPECT_EQ(buf, ramp(256));
	EXPECT_EQ(deleted, 1);
	EXPECT_EQ(q->numQueuedStreams(), 1u);
}

TEST(QueuingStream, AStreamWaitingForDataBlocksThoseBehindIt) {
	std::unique_ptr<QueuingAudioStream> q(Audio::makeQueuingAudioStream(8000, false));
	VectorStream *waiting = new VectorStream(ramp(10), 8000, false);
	waiting->open = true;
	q->queueAudioStream(waiting);
	q->queueAudioStream(new VectorStream(ramp(10, 50), 8000, false));
	std::vector<int16_t> buf(64);
	EXPECT_EQ(q->readBuffer(buf.data(), 64), 10);
	// True although ten samples wait behind: the stream in front has none to give and is not over.
	EXPECT_TRUE(q->endOfData());
	EXPECT_EQ(q->readBuffer(buf.data(), 64), 0);
	waiting->append(ramp(5, 10));
	waiting->open = false;
	// The five late samples, 10 to 14, come before the ten from behind, 50 to 59.
	EXPECT_EQ(q->readBuffer(buf.data(), 64), 15);
	std::vector<int16_t> expected = ramp(5, 10);
	const std::vector<int16_t> behind = ramp(10, 50);
	expected.insert(expected.end(), behind.begin(), behind.end());
	EXPECT_EQ(std::vector<int16_t>(buf.begin(), buf.begin() + 15), expected);
}

TEST(QueuingStream, OwnershipOfStreamsAndBuffers) {
	int deleted = 0;
	VectorStream borrowed(ramp(4), 8000, true, &deleted);
	{
		std::unique_ptr<QueuingAudioStream> q(Audio::makeQueuingAudioStream(8000, true));
		q->queueAudioStream(new VectorStream(ramp(4), 8000, true, &deleted));
		q->queueAudioStream(&borrowed, DisposeAfterUse::NO);

		// A buffer handed over is freed with its stream; a lent one is left alone.
		byte *owned = (byte *)malloc(8);
		memset(owned, 0, 8);
		q->queueBuffer(owned, 8, DisposeAfterUse::YES, Audio::kRaw16Bits | Audio::kRawStereo);
		static byte lent[8] = {0, 1, 0, 2, 0, 3, 0, 4};
		q->queueBuffer(lent, 8, DisposeAfterUse::NO, Audio::kRaw16Bits | Audio::kRawStereo);
		EXPECT_EQ(q->numQueuedStreams(), 4u);
	}
	// Both streams count into deleted, and borrowed outlives the block, so 1 means that the queue
	// deleted just the stream it owned.
	EXPECT_EQ(deleted, 1);
}

TEST(QueuingStreamDeathTest, MismatchedStreamsAndQueuingAfterFinish) {
	// Here only the channel count differs, in the next block only the rate: either one is enough
	// to be refused.
	EXPECT_DEATH(
	    {
		    QueuingAudioStream *q = Audio::makeQueuingAudioStream(44100, true);
		    q->queueAudioStream(new VectorStream({}, 44100, false));
	    },
	    "^QueuingAudioStreamImpl::queueAudioStream: stream has mismatched parameters!");
	EXPECT_DEATH(
	    {
		    QueuingAudioStream *q = Audio::makeQueuingAudioStream(44100, false);
		    q->queueAudioStream(new VectorStream({}, 22050, false));
	    },
	    "^QueuingAudioStreamImpl::queueAudioStream: stream has mismatched parameters!");
	EXPECT_DEATH(
	    {
		    QueuingAudioStream *q = Audio::makeQueuingAudioStream(44100, false);
		    q->finish();
		    q->queueAudioStream(new VectorStream({}, 44100, false));
	    },
	    "!_finished");
}

// A producer queues buffers of a ramp while the audio side mixes the queue: every sample
// arrives once, in order.
const int kRate = 44100;
const size_t kTotal = 3 * kRate; // three seconds of mono

// The audio side mixes without pause; now and then the producer waits, on a condition
// variable, for two more mixes, so that the audio side finds the queue empty. Neither side
// sleeps or gives up after a time: the loop ends when the finished queue has played out.
TEST(QueuingStream, ProducerAndMixerOnTwoThreads) {
	Audio::MixerImpl mixer(kRate, true, 512, 2, true);
	mixer.setReady(true);
	QueuingAudioStream *q = Audio::makeQueuingAudioStream(kRate, false);
	Audio::SoundHandle handle;
	// Queue and mixer share one rate, and the channel plays at full volume in the centre, so
	// samples can be compared unchanged at the end.
	mixer.playStream(Audio::Mixer::kPlainSoundType, &handle, q, -1, 255, 0, DisposeAfterUse::YES, false, false);

	std::mutex lock;
	std::condition_variable mixed;
	uint64_t mixes = 0;
	std::thread producer([&]() {
		std::mt19937 rng(5);
		size_t sent = 0;
		while (sent < kTotal) {
			// Between 1 and 3000 samples, cut to what is left; the fixed seed repeats the same
			// sizes on each run.
			const size_t n = std::min<size_t>(kTotal - sent, 1 + rng() % 3000);
			int16_t *buf = (int16_t *)malloc(n * 2);
			for (size_t i = 0; i < n; ++i) {
				// Big-endian 16-bit, as the raw flags say.
				const uint16_t v = (uint16_t)(sent + i);
				((byte *)buf)[2 * i] = (byte)(v >> 8);
				((byte *)buf)[2 * i + 1] = (byte)v;
			}
			q->queueBuffer((byte *)buf, (uint32)(n * 2), DisposeAfterUse::YES, Audio::kRaw16Bits);
			sent += n;
			if (rng() % 4 == 0) {
				std::unique_lock<std::mutex> guard(lock);
				// The first mix counted may have begun before the buffer was queued, the second
				// began after it. The wait ends because an unfinished queue keeps its channel
				// active and the other thread mixing.
				const uint64_t until = mixes + 2;
				mixed.wait(guard, [&] { return mixes >= until; });
			}
		}
		// The producer's last use of q: the mixer owns it and may delete it once it has played
		// out.
		q->finish();
	});

	std::vector<int16_t> received;
	std::vector<int16_t> device(2 * 512);
	bool unequal = false;
	while (mixer.isSoundHandleActive(handle)) {
		// At most 512 stereo frames a call. The count covers what was really mixed, so a dry queue
		// adds no silence to received.
		const int frames = mixer.mixCallback((byte *)device.data(), (uint)(device.size() * 2));
		for (int i = 0; i < frames; ++i) {
			unequal |= device[2 * i] != device[2 * i + 1];
			received.push_back(device[2 * i]);
		}
		std::lock_guard<std::mutex> guard(lock);
		++mixes;
		mixed.notify_one();
	}
	// Joined before the ASSERT, which may return early: destroying a thread that is still joinable
	// ends the program.
	producer.join();
	EXPECT_FALSE(unequal);
	ASSERT_EQ(received.size(), kTotal);
	// The 132300 samples exceed 65536, so the 16-bit values wrap twice on the way.
	EXPECT_EQ(received, ramp(kTotal));
}

} // namespace
