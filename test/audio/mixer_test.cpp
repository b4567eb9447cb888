/*
 * Tests the mixer by calling mixCallback directly in place of an audio device, so each test
 * decides when output is produced and can check exact samples. A fixture holds one ready mixer and
 * helpers that start a probe stream, mix some frames and read volumes back from the result. The
 * tests cover handles, the channel limit, volumes, pauses, elapsed time, rates and looping, with
 * stream ownership followed through deletion counters. The last part uses a second thread to show
 * which work happens outside the mixer's lock, and death tests for the asserted preconditions.
 */
#include "audio/mixer.h"

#include "audio/audiostream.h"
#include "support/audio/test_stream.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Audio::Mixer;
using Audio::MixerImpl;
using Audio::SoundHandle;
using TestSupport::VectorStream;

// A sample whose scaled value shows the volume itself: 25600 * v / 256 = 100 * v.
const int16_t kProbe = 25600;

// Not rewindable: the loop operation must leave it alone.
class OneShot : public Audio::AudioStream {
public:
	// Reading 0 samples while endOfData stays false makes a stream that gives nothing yet never
	// ends, so a channel playing it goes away only when it is stopped.
	int readBuffer(int16 *, const int) override { return 0; }
	bool isStereo() const override { return false; }
	int getRate() const override { return 8000; }
	bool endOfData() const override { return false; }
};

// GoogleTest builds a new fixture for each test, so channels start empty and handle sequences
// start at 0. The mixer runs at 8000 Hz in stereo, the rate of the probes, so one output frame
// uses up one source frame unless a test changes the channel's rate.
class MixerTest : public testing::Test {
protected:
	// playStream asserts that the mixer is ready, so this must come before any test body plays
	// something.
	MixerTest() : mixer(8000, true, 64, 2, true) { mixer.setReady(true); }

	VectorStream *probe(size_t frames = 4096) {
		return new VectorStream(std::vector<int16_t>(frames, kProbe), 8000, false);
	}

	// The mixer takes ownership of the stream and deletes it even when it refuses to play it. On a
	// refusal the handle keeps its default value, which matches no channel.
	SoundHandle play(Audio::AudioStream *s, int id = -1, byte volume = 255, int8 balance = 0, bool permanent = false,
	                 Mixer::SoundType type = Mixer::kPlainSoundType) {
		SoundHandle h;
		mixer.playStream(type, &h, s, id, volume, balance, DisposeAfterUse::YES, permanent, false);
		return h;
	}

	// The left and right volumes the converter was given, read back from one mixed frame.
	std::pair<int, int> volumes() {
		// Two 16-bit samples are one stereo frame, 4 bytes. All active channels are mixed into it,
		// so the numbers mean something only while a single probe plays. A volume of 126 gives
		// 25600 * 126 / 256 = 12600, and dividing by 100 gives 126 back.
		int16_t out[2];
		mixer.mixCallback((byte *)out, sizeof(out));
		return {out[0] / 100, out[1] / 100};
	}

	std::vector<int16_t> mix(size_t frames) {
		std::vector<int16_t> out(2 * frames);
		// The length is in bytes: 8 frames are 16 samples, or 32 bytes. The result kept in last
		// counts frames, so a stream with 3 frames left gives 3 whatever the size of the buffer.
		last = mixer.mixCallback((byte *)out.data(), (uint)(out.size() * 2));
		return out;
	}

	MixerImpl mixer;
	int last = 0;
};

TEST_F(MixerTest, FreshMixer) {
	// A separate mixer, because the fixture's constructor has already made its own ready.
	MixerImpl fresh(44100, false, 1024, 2, false);
	EXPECT_FALSE(fresh.isReady());
	for (int t = 0; t < 4; ++t) {
		EXPECT_FALSE(fresh.isSoundTypeMuted((Mixer::SoundType)t));
		EXPECT_EQ(fresh.getVolumeForSoundType((Mixer::SoundType)t), 256);
	}
	EXPECT_EQ(fresh.getOutputRate(), 44100u);
	EXPECT_FALSE(fresh.getOutputStereo());
	EXPECT_EQ(fresh.getOutputBufSize(), 1024u);
	EXPECT_EQ(fresh.getBytesPerSample(), 2u);
	EXPECT_FALSE(fresh.getSaturateOutput());
	int16_t buf[2];
	// The first callback marks the mixer as ready without a call to setReady.
	fresh.mixCallback((byte *)buf, sizeof(buf));
	EXPECT_TRUE(fresh.isReady());
}

TEST_F(MixerTest, HandlesNameSlotAndSequence) {
	const SoundHandle a = play(probe());
	const SoundHandle b = play(probe());
	// A live sound started without an id reports -1, while a handle that no longer matches reports
	// 0, as the check on the stopped sound below shows.
	EXPECT_EQ(mixer.getSoundID(a), -1);
	EXPECT_TRUE(mixer.isSoundHandleActive(a));
	EXPECT_TRUE(mixer.isSoundHandleActive(b));
	mixer.stopHandle(a);
	const SoundHandle c = play(probe(), 5); // slot 0 again, later in the sequence
	EXPECT_FALSE(mixer.isSoundHandleActive(a));
	EXPECT_TRUE(mixer.isSoundHandleActive(c));
	EXPECT_EQ(mixer.getSoundID(c), 5);
	EXPECT_EQ(mixer.getSoundID(a), 0);
	// The handle values themselves: slot + 32 * sequence.
	const uint32_t values[] = {*(const uint32_t *)&a, *(const uint32_t *)&b, *(const uint32_t *)&c};
	EXPECT_THAT(values, testing::ElementsAre(0u, 33u, 64u));
	// A handle no sound was started on matches nothing.
	EXPECT_FALSE(mixer.isSoundHandleActive(SoundHandle()));
	EXPECT_EQ(mixer.getChannelVolume(a), 0);
	EXPECT_EQ(mixer.getElapsedTime(a), Audio::Timestamp(0, 8000));
}

TEST_F(MixerTest, ChannelLimit) {
	TestSupport::LogCapture log;
	for (int i = 0; i < MixerImpl::kNumChannels; ++i)
		play(probe());
	// Every slot is taken by now, so this is the first of the two refusals that warn.
	SoundHandle kept = play(probe());
	const SoundHandle before = kept;
	int deleted = 0;
	mixer.playStream(Mixer::kPlainSoundType, &kept, new VectorStream({}, 8000, false, &deleted), -1, 255, 0,
	                 DisposeAfterUse::YES, false, false);
	// A refused sound leaves the caller's handle as it was, compared here by its raw value.
	EXPECT_EQ(*(const uint32_t *)&kept, *(const uint32_t *)&before);
	EXPECT_EQ(deleted, 1);
	EXPECT_THAT(log.warnings(), testing::ElementsAre("MixerImpl::out of mixer slots", "MixerImpl::out of mixer slots"));
}

TEST_F(MixerTest, DuplicateIdsAndRefusedStreams) {
	TestSupport::LogCapture log;
	const SoundHandle first = play(probe(), 7);
	SoundHandle untouched;
	int deleted = 0;
	// An id already playing is refused even under another sound type: the first sound with id 7 is
	// plain, this one is an effect.
	mixer.playStream(Mixer::kSFXSoundType, &untouched, new VectorStream({}, 8000, false, &deleted), 7, 255, 0,
	                 DisposeAfterUse::YES, false, false);
	EXPECT_EQ(deleted, 1);
	EXPECT_FALSE(mixer.isSoundHandleActive(untouched));
	EXPECT_TRUE(mixer.isSoundHandleActive(first));
	EXPECT_TRUE(log.warnings().empty()); // dropped silently

	// The id -1 means no id and is exempt from the duplicate check, so several such sounds play
	// together.
	for (int i = 0; i < 3; ++i)
		EXPECT_TRUE(mixer.isSoundHandleActive(play(probe())));

	// A null stream gives a warning and no channel, and there is nothing to delete.
	mixer.playStream(Mixer::kPlainSoundType, &untouched, nullptr, -1, 255, 0, DisposeAfterUse::YES, false, false);
	// A rate the converter cannot take: refused, and the owned stream deleted.
	mixer.playStream(Mixer::kPlainSoundType, &untouched, new VectorStream({}, 0, false, &deleted), -1, 255, 0,
	                 DisposeAfterUse::YES, false, false);
	// The counter is shared with the duplicate above, so 2 means one deletion for each refused
	// stream.
	EXPECT_EQ(deleted, 2);
	EXPECT_FALSE(mixer.isSoundHandleActive(untouched));
	ASSERT_EQ(log.warnings().size(), 2u);
	EXPECT_EQ(log.warnings()[0], "stream is 0");
}

TEST_F(MixerTest, VolumeAndBalance) {
	struct Case {
		byte volume;
		int8 balance;
		int typeVolume;
		bool muted;
		int left, right;
	};
	// Volume 255 and type volume 256 give the full 256. Balance lowers the side it moves away from
	// and leaves the other at full: at -64 the right side keeps 127 - 64 = 63 parts of 127, and
	// 256 * 63 / 127 is cut down to 126. Volume 128 gives 256 * 128 / 255, cut down to 128.
	const Case cases[] = {
	    {255, 0, 256, false, 256, 256},   {255, 127, 256, false, 0, 256}, {255, -127, 256, false, 256, 0},
	    {255, -64, 256, false, 256, 126}, // 63 * 65280 / 32385
	    {255, 64, 256, false, 126, 256},  {128, 0, 256, false, 128, 128}, {255, 0, 128, false, 128, 128},
	    {255, 0, 0, false, 0, 0},         {255, 0, 256, true, 0, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << (int)c.volume << " " << (int)c.balance << " " << c.typeVolume << " "
		                                << c.muted);
		mixer.setVolumeForSoundType(Mixer::kMusicSoundType, c.typeVolume);
		mixer.muteSoundType(Mixer::kMusicSoundType, c.muted);
		const SoundHandle h = play(probe(), -1, c.volume, c.balance, false, Mixer::kMusicSoundType);
		EXPECT_EQ(volumes(), std::make_pair(c.left, c.right));
		// Without this the next case would mix two probes and read their sum.
		mixer.stopHandle(h);
	}
	mixer.muteSoundType(Mixer::kMusicSoundType, false);

	// Changing the type, the channel or its faders recomputes at once.
	const SoundHandle h = play(probe(), -1, 255, 0, false, Mixer::kSFXSoundType);
	// Type volumes are clamped to the range 0 to 256, so 300 is stored as 256 and -5 as 0.
	mixer.setVolumeForSoundType(Mixer::kSFXSoundType, 300);
	EXPECT_EQ(mixer.getVolumeForSoundType(Mixer::kSFXSoundType), 256);
	mixer.setVolumeForSoundType(Mixer::kSFXSoundType, -5);
	EXPECT_EQ(mixer.getVolumeForSoundType(Mixer::kSFXSoundType), 0);
	EXPECT_EQ(volumes(), std::make_pair(0, 0));
	mixer.setVolumeForSoundType(Mixer::kSFXSoundType, 256);
	// A fader scales its own side alone, so the right side stays at 256.
	mixer.setChannelFaderL(h, 128);
	EXPECT_EQ(mixer.getChannelFaderL(h), 128);
	EXPECT_EQ(volumes(), std::make_pair(128, 256));
	mixer.setChannelFaderR(h, 0);
	EXPECT_EQ(volumes(), std::make_pair(128, 0));
	mixer.setChannelVolume(h, 0);
	EXPECT_EQ(mixer.getChannelVolume(h), 0);
	EXPECT_EQ(volumes(), std::make_pair(0, 0));

	// -128 has no mirror: refused, the balance stays.
	TestSupport::LogCapture log;
	mixer.setChannelVolume(h, 255);
	mixer.setChannelFaderR(h, 255);
	mixer.setChannelBalance(h, 10);
	mixer.setChannelBalance(h, -128);
	EXPECT_EQ(mixer.getChannelBalance(h), 10);
	EXPECT_EQ(log.warnings().size(), 1u);
}

TEST_F(MixerTest, SilenceWithAndWithoutSaturation) {
	std::vector<int16_t> out = mix(4);
	EXPECT_EQ(out, std::vector<int16_t>(8, 0));
	// Without saturation and with no channels the buffer is left untouched, so the 9s survive. The
	// saturating mixer above clears it to silence instead.
	MixerImpl plain(8000, true, 64, 2, false);
	std::vector<int16_t> buf(8, 9);
	EXPECT_EQ(plain.mixCallback((byte *)buf.data(), 16), 0);
	EXPECT_EQ(buf, std::vector<int16_t>(8, 9));
}

TEST_F(MixerTest, ChannelWaitsThroughEndOfDataAndIsRemovedAtEndOfStream) {
	VectorStream *s = new VectorStream(std::vector<int16_t>(3, kProbe), 8000, false);
	// While open is true, running out of samples is the end of the data but not of the stream, so
	// the channel has to stay and wait for more.
	s->open = true;
	const SoundHandle h = play(s);
	mix(8);
	EXPECT_EQ(last, 3);
	for (int i = 0; i < 3; ++i) {
		mix(8);
		EXPECT_EQ(last, 0);
		EXPECT_TRUE(mixer.isSoundHandleActive(h));
	}
	s->append(std::vector<int16_t>(5, kProbe));
	const std::vector<int16_t> out = mix(8);
	EXPECT_EQ(last, 5);
	// Index 8 is the left sample of the fifth frame, the last one appended. At full volume the
	// probe comes through unscaled.
	EXPECT_EQ(out[8], kProbe);
	s->open = false;
	// The channel is dropped during a mix, so closing the stream takes effect with this call.
	mix(8);
	EXPECT_FALSE(mixer.isSoundHandleActive(h));
}

TEST_F(MixerTest, NestedPausesAndStops) {
	const SoundHandle h = play(probe(), 1);
	// Pauses are counted: after two pauses and one resume the channel is still silent, and the
	// second resume lets it play.
	mixer.pauseHandle(h, true);
	mixer.pauseHandle(h, true);
	mixer.pauseHandle(h, false);
	mix(4);
	EXPECT_EQ(last, 0);
	mixer.pauseHandle(h, false);
	mix(4);
	EXPECT_EQ(last, 4);
	// The count does not go below zero. If it did, the single pause that follows would only bring
	// it back to zero and the sound would keep playing.
	mixer.pauseHandle(h, false); // not paused: nothing to undo
	mixer.pauseHandle(h, true);
	mix(4);
	EXPECT_EQ(last, 0);
	mixer.pauseAll(false);
	mix(4);
	EXPECT_EQ(last, 4);

	// pauseID takes the first channel with the id only.
	mixer.stopHandle(h);
	const SoundHandle other = play(probe(), 1);
	const SoundHandle again = play(probe(), 2);
	mixer.pauseID(1, true);
	// A paused sound still counts as active, and stopAll below removes it all the same.
	EXPECT_TRUE(mixer.isSoundIDActive(1));
	mixer.stopHandle(again);

	// Started as permanent, so stopAll passes it over, but stopping it by its id still works.
	const SoundHandle keep = play(probe(), 3, 255, 0, true, Mixer::kSpeechSoundType);
	mixer.stopAll();
	EXPECT_FALSE(mixer.isSoundHandleActive(other));
	EXPECT_TRUE(mixer.isSoundHandleActive(keep));
	EXPECT_TRUE(mixer.hasActiveChannelOfType(Mixer::kSpeechSoundType));
	EXPECT_FALSE(mixer.hasActiveChannelOfType(Mixer::kPlainSoundType));
	mixer.stopID(3);
	EXPECT_FALSE(mixer.isSoundHandleActive(keep));
}

TEST_F(MixerTest, ElapsedTimeOnTheTestClock) {
	TestSupport::LogCapture log;
	// The log capture also supplies the system whose clock the mixer reads, so time moves only
	// when the test sets it.
	TestSupport::TestSystem &clock = log.system();
	clock.setMillis(1000);
	const SoundHandle h = play(probe(8000));
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 0u);

	mix(80); // 10 ms of output at 8000 Hz
	clock.setMillis(1004);
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 4u); // nothing before this buffer, 4 ms since
	clock.setMillis(1010);
	mix(80);
	clock.setMillis(1013);
	// The 80 frames mixed before this buffer are 10 ms at 8000 Hz, and 3 ms have passed since the
	// buffer was mixed at 1010.
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 13u);

	// Paused time does not count.
	mixer.pauseHandle(h, true);
	clock.setMillis(1500);
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 13u);
	mixer.pauseHandle(h, false);
	clock.setMillis(1502);
	// Of the 492 ms since the mix at 1010, the pause from 1013 to 1500 takes away 487. That leaves
	// 5, on top of the 10 ms of earlier frames.
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 15u);
	mix(80);
	clock.setMillis(1503);
	// The new mix moves the base on to 160 earlier frames, or 20 ms, and the pause before it is no
	// longer subtracted: 20 + 1.
	EXPECT_EQ(mixer.getSoundElapsedTime(h), 21u);
	EXPECT_EQ(mixer.getElapsedTime(h).framerate(), 8000u);
}

TEST_F(MixerTest, ChannelRates) {
	const SoundHandle h = play(new VectorStream(TestSupport::ramp(64), 8000, false));
	EXPECT_EQ(mixer.getChannelRate(h), 8000u);
	mixer.setChannelRate(h, 16000); // twice as fast: every other frame after the first two
	EXPECT_EQ(mixer.getChannelRate(h), 16000u);
	const std::vector<int16_t> out = mix(2);
	// The source is mono, so each sample appears on both sides: these are two frames, 2 and then
	// 4.
	EXPECT_EQ(out, (std::vector<int16_t>{2, 2, 4, 4}));
	mixer.resetChannelRate(h);
	EXPECT_EQ(mixer.getChannelRate(h), 8000u);
}

TEST_F(MixerTest, LoopChannel) {
	const SoundHandle once = play(new OneShot());
	mixer.loopChannel(once);
	EXPECT_TRUE(mixer.isSoundHandleActive(once));
	mixer.stopHandle(once);

	int deleted = 0;
	const std::vector<int16_t> data = TestSupport::ramp(600, 1);
	const SoundHandle h = play(new VectorStream(data, 8000, false, &deleted));
	// Two frames are used up first, to show that looping goes on from the current position and
	// does not start over.
	mix(2);
	mixer.loopChannel(h);
	const std::vector<int16_t> out = mix(1300);
	// The 1300 frames are the 598 left of the first pass, a whole pass of 600, and 102 of the
	// third.
	std::vector<int16_t> expected(data.begin() + 2, data.end());
	expected.insert(expected.end(), data.begin(), data.end());
	expected.insert(expected.end(), data.begin(), data.begin() + 102);
	for (size_t i = 0; i < expected.size(); ++i) {
		ASSERT_EQ(out[2 * i], expected[i]) << i;
		ASSERT_EQ(out[2 * i + 1], expected[i]) << i;
	}
	EXPECT_TRUE(mixer.isSoundHandleActive(h));
	mixer.stopHandle(h);
	// Looping keeps the ownership: stopping the channel deletes the original stream exactly once.
	EXPECT_EQ(deleted, 1);
}

// A stream that runs a hook when the mixer first asks its rate (making its channel) and
// when it is deleted.
class HookedStream : public Audio::AudioStream {
public:
	std::function<void()> onRate, onDelete;
	~HookedStream() override {
		if (onDelete)
			onDelete();
	}
	int readBuffer(int16 *, const int) override { return 0; }
	bool isStereo() const override { return false; }
	int getRate() const override {
		if (onRate) {
			std::function<void()> hook;
			// Swapping empties onRate before the hook runs, so it runs once and a further call of
			// getRate, even from inside the hook, just returns the rate. The const_cast is needed
			// because getRate is const.
			hook.swap(const_cast<HookedStream *>(this)->onRate);
			hook();
		}
		return 8000;
	}
	bool endOfData() const override { return false; }
};

// Mixes once on another thread, as the audio thread would, and answers whether that
// finished: it cannot while the calling thread holds the mixer's lock.
bool mixesMeanwhile(MixerImpl &mixer) {
	struct State {
		std::mutex lock;
		std::condition_variable done;
		bool finished = false;
	};
	// Shared with the thread by value, because after a timeout this function returns while the
	// detached thread still has to lock and write the state.
	auto state = std::make_shared<State>();
	std::thread audio([&mixer, state] {
		int16_t out[2];
		mixer.mixCallback((byte *)out, sizeof(out));
		std::lock_guard<std::mutex> guard(state->lock);
		state->finished = true;
		state->done.notify_all();
	});
	std::unique_lock<std::mutex> guard(state->lock);
	// The predicate covers a thread that finishes before the wait begins, as well as spurious
	// wakeups. The full 60 seconds pass only when the mix is blocked.
	const bool finished = state->done.wait_for(guard, std::chrono::seconds(60), [&] { return state->finished; });
	guard.unlock();
	if (finished)
		audio.join();
	else
		audio.detach(); // it goes on once the lock is free
	return finished;
}

// Making a channel and deleting a stopped one's stream happen outside the mixer's lock:
// the audio thread mixes meanwhile instead of waiting for either.
TEST_F(MixerTest, StreamsAreMadeAndDeletedWithoutTheMixersLock) {
	const struct {
		const char *how;
		std::function<void(MixerImpl &, SoundHandle)> stop;
	} stops[] = {
	    {"stopHandle", [](MixerImpl &m, SoundHandle h) { m.stopHandle(h); }},
	    {"stopID", [](MixerImpl &m, SoundHandle) { m.stopID(5); }},
	    {"stopAll", [](MixerImpl &m, SoundHandle) { m.stopAll(); }},
	};
	for (const auto &c : stops) {
		HookedStream *stream = new HookedStream();
		// The hooks hold these locals by reference. They stay valid because the stop below deletes
		// the stream within the same pass of the loop.
		bool mixedWhilePlaying = false, mixedWhileDeleting = false, deleted = false;
		stream->onRate = [&] { mixedWhilePlaying = mixesMeanwhile(mixer); };
		stream->onDelete = [&] {
			deleted = true;
			mixedWhileDeleting = mixesMeanwhile(mixer);
		};
		// The rate hook runs inside this call, and the id 5 is what the stopID case looks for.
		const SoundHandle h = play(stream, 5);
		EXPECT_TRUE(mixedWhilePlaying) << c.how;
		ASSERT_TRUE(mixer.isSoundHandleActive(h)) << c.how;
		c.stop(mixer, h);
		EXPECT_TRUE(deleted) << c.how;
		EXPECT_TRUE(mixedWhileDeleting) << c.how;
		EXPECT_FALSE(mixer.isSoundHandleActive(h)) << c.how;
	}
}

// Each statement runs in a child process that is expected to abort, and the text is matched
// against its error output. The first mixer never had setReady called. In the second, a stereo
// 16-bit frame is 4 bytes, so 6 bytes would end in the middle of a frame.
TEST(MixerDeathTest, CallerErrors) {
	EXPECT_DEATH(
	    {
		    MixerImpl m(8000, true, 64, 2, true);
		    SoundHandle h;
		    m.playStream(Mixer::kPlainSoundType, &h, new OneShot(), -1, 255, 0, DisposeAfterUse::YES, false, false);
	    },
	    "_mixerReady");
	EXPECT_DEATH(
	    {
		    MixerImpl m(8000, true, 64, 2, true);
		    byte buf[6];
		    m.mixCallback(buf, 6);
	    },
	    "len % bytesPerFrame == 0");
	EXPECT_DEATH({ MixerImpl m(0, true, 64, 2, true); }, "sampleRate > 0");
}

} // namespace
