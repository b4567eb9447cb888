// The sequencer reads its sounds on the audio thread while the engine frees and reloads them on
// the main thread: a sound a player reads is never freed under it, and the two threads' locks
// (the resource mutex and the mixer's) are always taken in one order.
#include "../engine/resource_game.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "game_folder.h"
#include "support/audio/smf_bytes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define LIFETIME_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LIFETIME_TSAN 1
#endif
#endif

namespace {

using namespace Quarn;
using QuarnTest::WrittenGame;

// A song of 200 half-second notes: it plays through every test here.
std::string longSong() {
	std::string track = TestSupport::bytes({0x00, 0xC0, 0x01});
	for (int i = 0; i < 200; ++i)
		track += TestSupport::bytes(
		    {0x00, 0x90, (byte)(0x30 + i % 24), 0x40, 0x83, 0x60, 0x80, (byte)(0x30 + i % 24), 0x00});
	return TestSupport::smfFile(0, 480, {track + TestSupport::endOfTrack()});
}

// A version-6 game of Day of the Tentacle's id (its temporary states carry the sound state)
// whose sound 1 is a long song and whose boot script is given.
std::string songGameV6(const std::string &bootScript) {
	const std::string smf = longSong();
	const std::string sound = "MIDI" + TestSupport::be32((uint32)smf.size()) + smf;
	return "game id=tentacle gid=15 version=6 features=xor pattern=tentacle.%03d\n"
	       "maxs variables=800 bitvariables=2048 localobjects=200 arrays=50 verbs=100 flobjects=50 "
	       "inventory=80 charsets=4\n"
	       "room 1 name=lab width=320 height=144\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "sound 1 room=1 hex{" +
	       QuarnTest::hexPayload(sound) + " }\nscript 1 asm{\n" + bootScript + "\n}\n";
}

Quarn::DetectorResult tentacleRecord(WrittenGame &game) {
	Quarn::DetectorResult record = game.record();
	record.game.id = GID_TENTACLE;
	record.game.midi = MDT_ADLIB;
	return record;
}

// The audio thread: mixes one buffer for each one the main thread grants, so that it reads the
// song while the engine steps, and the song lasts as many frames however fast the machine mixes.
class AudioThread {
public:
	explicit AudioThread(Audio::MixerImpl &mixer)
	    : _thread([this, &mixer] {
		      std::vector<int16> buffer(2 * 512);
		      for (;;) {
			      {
				      std::unique_lock<std::mutex> lock(_lock);
				      _granted.wait(lock, [this] { return _stop || _credits > 0; });
				      if (_stop)
					      return;
				      --_credits;
			      }
			      mixer.mixCallback((byte *)buffer.data(), (uint)(buffer.size() * sizeof(int16)));
		      }
	      }) {}
	~AudioThread() {
		{
			std::lock_guard<std::mutex> lock(_lock);
			_stop = true;
		}
		_granted.notify_one();
		_thread.join();
	}
	void grant(int buffers) {
		{
			std::lock_guard<std::mutex> lock(_lock);
			_credits += buffers;
		}
		_granted.notify_one();
	}

private:
	std::mutex _lock;
	std::condition_variable _granted;
	int _credits = 0;
	bool _stop = false;
	std::thread _thread;
};

Audio::MixerImpl &mixerOf(QuarnTest::Harness &h) {
	return *static_cast<Audio::MixerImpl *>(h.system().getMixer());
}

// The boot script starts the song and saves the temporary state of slot 1 (the game's
// instruction, which carries the sound state); once the song plays the test saves that state
// again, so that it holds the playing song, and every 15 frames it asks for the state back, as
// the same instruction does, so every load frees the song while it plays on.
TEST(ImuseThreads, ATemporaryLoadNeverFreesTheSongUnderItsPlayer) {
	WrittenGame game(songGameV6("    pushByte 1\n    loadRoom\n"
	                            "    pushByte 1\n    startSound\n"
	                            "    pushByte 1\n    pushByte 1\n    roomOps sub:180\n"
	                            "    stopObjectCode"));
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnTest::Harness h;
	ConfMan.set("music_driver", "adlib");
	QuarnEngine &vm = h.createEngine(tentacleRecord(game));
	Audio::MixerImpl &mixer = mixerOf(h);
	int loadsUnderTheSong = 0;
	std::vector<int16> buffer(2 * 2940);
	auto audio = std::make_unique<AudioThread>(mixer);
	h.frameHook = [&](int frame) {
		// The main thread's own mix right after each step reads whatever a load just left; the
		// audio thread mixes two buffers more while the next step runs.
		mixer.mixCallback((byte *)buffer.data(), (uint)(buffer.size() * sizeof(int16)));
		audio->grant(2);
		if (frame == 2) {
			vm._saveTemporaryState = true;
			vm._saveLoadSlot = 1;
			vm._saveLoadFlag = 1;
			return;
		}
		if (frame % 15)
			return;
		if (vm._imuse && vm._imuse->getSoundStatus(1) && vm.getResourceAddress(rtSound, 1))
			++loadsUnderTheSong;
		vm._saveTemporaryState = true;
		vm._saveLoadSlot = 1;
		vm._saveLoadFlag = 2;
	};
	EXPECT_EQ(h.runGame(300).getCode(), Common::kNoError);
	audio.reset();
	EXPECT_GE(loadsUnderTheSong, 15) << "the song was freed and loaded again while it played";
	EXPECT_TRUE(vm._saveSoundState);
	h.destroyEngine();
}

// Both nestings side by side: the main thread's expiry holds the resource mutex and asks the
// mixer whether a sound plays; the audio thread holds the mixer's mutex and starts a sound (as a
// deferred command or a trigger does), which looks the sound up.
void runBothNestings(int rounds) {
	QuarnTest::Harness h;
	ConfMan.set("music_driver", "adlib");
	WrittenGame game(songGameV6("    stopObjectCode"));
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnEngine &vm = h.createEngine(tentacleRecord(game));
	ASSERT_EQ(vm.init().getCode(), Common::kNoError);
	ASSERT_NE(vm._imuse, nullptr);
	ASSERT_NE(vm.getResourceAddress(rtSound, 1), nullptr);
	Audio::Mixer &mixer = *h.system().getMixer();
	std::thread audio([&] {
		for (int i = 0; i < rounds; ++i) {
			Common::StackLock lock(mixer.mutex());
			vm._imuse->startSound(1);
			vm._imuse->stopSound(1);
		}
	});
	for (int i = 0; i < rounds; ++i) {
		Common::StackLock lock(vm._resourceAccessMutex);
		vm.isResourceInUse(rtSound, 1);
	}
	audio.join();
	h.destroyEngine();
}

TEST(ImuseThreads, TheResourceAndMixerLocksHaveOneOrder) {
#ifdef LIFETIME_TSAN
	// Its lock-order check reports the inversion whether or not the threads meet.
	runBothNestings(2000);
#else
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
	    {
		    alarm(60); // a hang ends the child
		    runBothNestings(2000);
		    _exit(testing::Test::HasFailure() ? 1 : 0);
	    },
	    testing::ExitedWithCode(0), "");
#endif
}

} // namespace
