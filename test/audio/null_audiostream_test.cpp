/*
 * Reads the stream of makeNullAudioStream directly and then plays it through a mixer, to show that
 * it ends without giving a sample.
 */
#include "audio/audiostream.h"

#include "audio/mixer.h"
#include "support/test_system.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A system whose mixer is the one under test.
class MixerSystem : public TestSupport::TestSystem {
public:
	explicit MixerSystem(Audio::Mixer *mixer) : _mixer(mixer) {}
	Audio::Mixer *getMixer() override { return _mixer; }

private:
	Audio::Mixer *_mixer;
};

TEST(NullStream, EndsAtOnceAtTheMixerRate) {
	Audio::MixerImpl mixer(22050, true, 512, 2, true);
	mixer.setReady(true);
	MixerSystem system(&mixer);
	OSystem *previous = g_system;
	// The rate checked below is this mixer's 22050, so the system is in place before the stream is
	// made.
	g_system = &system;

	std::unique_ptr<Audio::AudioStream> s(Audio::makeNullAudioStream());
	int16 buf[4] = {1, 2, 3, 4};
	EXPECT_EQ(s->readBuffer(buf, 4), 0);
	EXPECT_EQ(buf[0], 1);
	EXPECT_FALSE(s->isStereo());
	EXPECT_EQ(s->getRate(), 22050);
	EXPECT_TRUE(s->endOfData());
	EXPECT_TRUE(s->endOfStream());

	// A channel started on it is gone after the next callback.
	Audio::SoundHandle h;
	// The mixer takes the stream over through release() and DisposeAfterUse::YES, so s is null
	// from here on.
	mixer.playStream(Audio::Mixer::kPlainSoundType, &h, s.release(), -1, 255, 0, DisposeAfterUse::YES, false, false);
	EXPECT_TRUE(mixer.isSoundHandleActive(h));
	mixer.mixCallback((byte *)buf, sizeof(buf));
	EXPECT_FALSE(mixer.isSoundHandleActive(h));

	g_system = previous;
}

} // namespace
