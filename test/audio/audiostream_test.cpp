/*
 * Checks the wrappers and factories that loop, window, limit or silence an audio stream, mostly by
 * draining one built over a VectorStream of known samples and comparing the output. Buffer sizes
 * and stream positions are in samples, so one stereo second at 22050 Hz is 44100 of them.
 * Ownership is followed through a deletion counter given to the source stream, and failures are
 * provoked through its failSeeks flag.
 */
#include "audio/audiostream.h"

#include "support/audio/test_stream.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Audio::AudioStream;
using Audio::Timestamp;
using TestSupport::drain;
using TestSupport::ramp;
using TestSupport::VectorStream;

std::vector<int16_t> repeat(const std::vector<int16_t> &v, int times) {
	std::vector<int16_t> out;
	for (int i = 0; i < times; ++i)
		out.insert(out.end(), v.begin(), v.end());
	return out;
}

TEST(StreamPosition, StereoPositionsFallOnWholeFrames) {
	struct Case {
		Timestamp where;
		int rate;
		bool stereo;
		int pos;
	};
	// Positions count samples of both channels, rounded down to a whole frame. 500 ms at 22050 Hz
	// is 11025 frames, so 22050 stereo samples; 1.5 stereo frames are 3 samples, which drop to 2.
	const Case cases[] = {
	    {Timestamp(0, 1, 44100), 44100, true, 2},
	    {Timestamp(0, 3, 88200), 44100, true, 2},  // sample 3 is a right sample
	    {Timestamp(0, 3, 88200), 44100, false, 1}, // 1.5 frames, the half dropped
	    {Timestamp(500, 22050), 22050, true, 22050},
	    {Timestamp(0, 1, 44100), 22050, false, 0}, // half a frame
	};
	for (const Case &c : cases)
		EXPECT_EQ(Audio::convertTimeToStreamPos(c.where, c.rate, c.stereo).totalNumberOfFrames(), c.pos);
}

TEST(StreamDefaults, EndOfStreamIsEndOfDataAndRewindSeeksToZero) {
	// Leaves endOfStream() to the base class, whose default has to follow endOfData() as the flag
	// flips.
	struct Plain : AudioStream {
		bool data = false;
		int readBuffer(int16 *, const int) override { return 0; }
		bool isStereo() const override { return false; }
		int getRate() const override { return 8000; }
		bool endOfData() const override { return data; }
	} plain;
	EXPECT_FALSE(plain.endOfStream());
	plain.data = true;
	EXPECT_TRUE(plain.endOfStream());

	VectorStream s(ramp(10), 8000, false);
	// Moves the position off zero first, or the check after rewind() would pass without any seek.
	drain(s);
	EXPECT_TRUE(s.rewind());
	EXPECT_EQ(s.position(), 0u);
}

TEST(LoopingStream, LoopCounts) {
	const std::vector<int16_t> data = ramp(5);
	VectorStream *once = new VectorStream(data, 8000, false);
	// A count of 1 returns the same pointer without a wrapper, so one delete by the caller is
	// right.
	EXPECT_EQ(Audio::makeLoopingAudioStream(once, 1), once);
	delete once;

	int deleted = 0;
	// Three passes of five samples are read as 7, 7 and 1, so the first two reads each cross a
	// loop point. The wrapper owns its source, which goes with it on reset().
	std::unique_ptr<AudioStream> three(Audio::makeLoopingAudioStream(new VectorStream(data, 8000, false, &deleted), 3));
	// A read that crosses a loop point goes on from the start in the same call.
	EXPECT_EQ(drain(*three, 7), repeat(data, 3));
	EXPECT_TRUE(three->endOfStream());
	EXPECT_EQ(dynamic_cast<Audio::LoopableAudioStream &>(*three).getCompleteIterations(), 3u);
	three.reset();
	EXPECT_EQ(deleted, 1);

	std::unique_ptr<AudioStream> endless(Audio::makeLoopingAudioStream(new VectorStream(data, 8000, false), 0));
	// A count of 0 loops without end, so drain() needs the cap of 5000 samples, which is 1000
	// passes of five.
	EXPECT_EQ(drain(*endless, 1000, 5000), repeat(data, 1000));
	EXPECT_FALSE(endless->endOfStream());
}

TEST(LoopingStream, TinyStreamsWithLargeRequests) {
	// Nothing to play: counted as one pass of one, at once.
	Audio::LoopingAudioStream empty(new VectorStream({}, 8000, false), 0);
	EXPECT_TRUE(empty.endOfStream());
	EXPECT_EQ(empty.getCompleteIterations(), 1u);
	std::vector<int16_t> buf(1 << 20, 7);
	EXPECT_EQ(empty.readBuffer(buf.data(), (int)buf.size()), 0);

	// One sample looped into a million: no recursion, every sample delivered.
	Audio::LoopingAudioStream single(new VectorStream({42}, 8000, false), 0);
	EXPECT_EQ(single.readBuffer(buf.data(), (int)buf.size()), (int)buf.size());
	EXPECT_EQ(std::count(buf.begin(), buf.end(), 42), (long)buf.size());
	EXPECT_EQ(single.getCompleteIterations(), buf.size());

	for (int bad : {0, -5})
		EXPECT_EQ(single.readBuffer(buf.data(), bad), 0);
}

TEST(LoopingStream, RemainingIterations) {
	Audio::LoopingAudioStream loop(new VectorStream(ramp(4), 8000, false), 0);
	int16_t buf[8];
	loop.setRemainingIterations(0); // before any pass: still endless
	EXPECT_EQ(loop.readBuffer(buf, 8), 8);
	EXPECT_EQ(loop.getCompleteIterations(), 2u);
	EXPECT_FALSE(loop.endOfStream());
	// Two passes are done by now, so none remaining ends the loop at once, unlike the same call
	// before the first pass.
	loop.setRemainingIterations(0);
	EXPECT_TRUE(loop.endOfStream());
	EXPECT_EQ(loop.readBuffer(buf, 8), 0);
}

TEST(LoopingStream, FailedRewindEndsAfterThePass) {
	VectorStream *s = new VectorStream(ramp(4), 8000, false);
	Audio::LoopingAudioStream loop(s, 0, DisposeAfterUse::YES, false);
	// Set after construction, so it is the return to the start that fails: of 16 samples asked
	// for, the 4 of the first pass arrive.
	s->failSeeks = true;
	int16_t buf[16];
	EXPECT_EQ(loop.readBuffer(buf, 16), 4);
	EXPECT_TRUE(loop.endOfStream());
}

TEST(SubLoopingStream, LoopsTheSectionInSamples) {
	// Stereo at 22050: 0.5 s to 1.0 s are samples 22050 to 44099.
	const std::vector<int16_t> data = ramp(2 * 22050 * 2);
	Audio::SubLoopingAudioStream loop(new VectorStream(data, 22050, true), 3, Timestamp(500, 22050),
	                                  Timestamp(1000, 22050));
	// The first pass runs from the start of the stream to the loop end, 44100 samples, and two
	// repeats add 22050 each. The odd chunk of 999 makes reads straddle loop points and split
	// stereo frames.
	const std::vector<int16_t> out = drain(loop, 999);
	std::vector<int16_t> expected(data.begin(), data.begin() + 44100);
	for (int i = 0; i < 2; ++i)
		expected.insert(expected.end(), data.begin() + 22050, data.begin() + 44100);
	EXPECT_EQ(out, expected);
	EXPECT_TRUE(loop.endOfStream());
	EXPECT_EQ(loop.getCompleteIterations(), 3u);
}

TEST(SubLoopingStream, DegenerateSectionsEnd) {
	// Distinct times on one sample: nothing between the loop points.
	Audio::SubLoopingAudioStream same(new VectorStream(ramp(100), 8000, false), 0, Timestamp(0, 1, 16000),
	                                  Timestamp(0, 1, 8000));
	int16_t buf[64];
	EXPECT_LE(same.readBuffer(buf, 64), 64);
	EXPECT_TRUE(same.endOfStream());

	// A parent that ends inside the section ends the loop, counted as one pass.
	Audio::SubLoopingAudioStream shortParent(new VectorStream(ramp(10), 8000, false), 0, Timestamp(0, 2, 8000),
	                                         Timestamp(0, 50, 8000));
	// The loop count of 0 and the section end at sample 50 ask for more, but the parent's 10
	// samples come out once, with no jump back to sample 2.
	EXPECT_EQ(drain(shortParent, 64), ramp(10));
	EXPECT_TRUE(shortParent.endOfStream());
	EXPECT_EQ(shortParent.getCompleteIterations(), 1u);
}

TEST(SectionLoopFactory, WholeStreamSectionsAndRefusal) {
	const std::vector<int16_t> data = ramp(8000);
	struct Case {
		Timestamp start, end;
		size_t firstPass;
	};
	// An end of zero stands for the end of the stream: 250 ms is sample 2000, which leaves 8000 -
	// 2000 = 6000 samples.
	const Case cases[] = {
	    {Timestamp(0, 8000), Timestamp(0, 8000), 8000},
	    {Timestamp(0, 8000), Timestamp(1000, 8000), 8000},
	    {Timestamp(250, 8000), Timestamp(0, 8000), 6000},
	    {Timestamp(250, 8000), Timestamp(500, 8000), 2000},
	};
	for (const Case &c : cases) {
		std::unique_ptr<AudioStream> s(
		    Audio::makeLoopingAudioStream(new VectorStream(data, 8000, false), c.start, c.end, 2));
		ASSERT_NE(s, nullptr);
		const std::vector<int16_t> out = drain(*s, 777);
		// Unlike SubLoopingAudioStream, the result has no lead-in before the start: the last row
		// gives 2 * 2000 samples, where a lead-in would make it 6000.
		ASSERT_EQ(out.size(), 2 * c.firstPass);
		const size_t from = (size_t)c.start.totalNumberOfFrames();
		EXPECT_EQ(std::vector<int16_t>(out.begin() + c.firstPass, out.end()),
		          std::vector<int16_t>(data.begin() + from, data.begin() + from + c.firstPass));
	}

	TestSupport::LogCapture log;
	// The factory takes ownership even when it refuses, so a caller that gets null must not delete
	// the stream.
	int deleted = 0;
	EXPECT_EQ(Audio::makeLoopingAudioStream(new VectorStream(data, 8000, false, &deleted), Timestamp(2000, 8000),
	                                        Timestamp(1000, 8000), 0),
	          nullptr);
	EXPECT_EQ(deleted, 1);
	EXPECT_THAT(log.warnings(), testing::ElementsAre("makeLoopingAudioStream: start (2000) >= end (1000)"));
}

TEST(SubSeekableStream, WindowAndSeeks) {
	VectorStream *parent = new VectorStream(ramp(5 * 8000), 8000, false);
	Audio::SubSeekableAudioStream window(parent, Timestamp(1000, 8000), Timestamp(3000, 8000));
	EXPECT_EQ(window.getLength(), Timestamp(2000, 8000));
	EXPECT_EQ(parent->position(), 8000u);

	// 2500 ms lies past the 2000 ms window. The refused seek also puts the window at its end, so
	// reads give nothing until a seek succeeds.
	EXPECT_FALSE(window.seek(Timestamp(2500, 8000)));
	EXPECT_TRUE(window.endOfStream());
	int16_t buf[4];
	EXPECT_EQ(window.readBuffer(buf, 4), 0);

	// Window times count from its start: 1000 ms is parent sample 8000 + 8000 = 16000. The drain
	// stops at the window's end, sample 24000, though the parent holds 40000.
	EXPECT_TRUE(window.seek(Timestamp(1000, 8000)));
	EXPECT_EQ(parent->position(), 16000u);
	const std::vector<int16_t> rest = drain(window, 300);
	EXPECT_EQ(rest, ramp(8000, 16000));

	parent->failSeeks = true;
	EXPECT_FALSE(window.seek(Timestamp(0, 8000)));
	EXPECT_TRUE(window.endOfData());
}

TEST(LimitingStream, LimitsToTheLengthInSamples) {
	// 100 ms is 800 frames at 8000 Hz, whatever rate the limit itself carries, and twice as many
	// samples in stereo.
	for (bool stereo : {false, true}) {
		std::unique_ptr<AudioStream> s(
		    Audio::makeLimitingAudioStream(new VectorStream(ramp(20000), 8000, stereo), Timestamp(100, 1000)));
		EXPECT_EQ(drain(*s, 333).size(), stereo ? 1600u : 800u);
		EXPECT_TRUE(s->endOfStream());
	}
	int deleted = 0;
	VectorStream parent(ramp(10), 8000, false, &deleted);
	{
		// The parent is on the stack, so the wrapper must not delete it. Its 10 samples run out
		// before the limit of 8000, which ends the wrapper too.
		Audio::LimitingAudioStream borrowed(&parent, Timestamp(1000, 8000), DisposeAfterUse::NO);
		EXPECT_EQ(drain(borrowed).size(), 10u);
		EXPECT_TRUE(borrowed.endOfStream());
	}
	EXPECT_EQ(deleted, 0);
}

TEST(SilentStream, ZerosForever) {
	std::unique_ptr<AudioStream> s(Audio::makeSilentAudioStream(11025, true));
	// Filled with a non-zero value, so the zeros counted below must have been written by the read.
	std::vector<int16_t> buf(5000, 3);
	EXPECT_EQ(s->readBuffer(buf.data(), 5000), 5000);
	EXPECT_EQ(std::count(buf.begin(), buf.end(), 0), 5000);
	EXPECT_FALSE(s->endOfData());
	EXPECT_FALSE(s->endOfStream());
	EXPECT_TRUE(s->isStereo());
	EXPECT_EQ(s->getRate(), 11025);
}

} // namespace
