// Each player made, started and destroyed again and again while another thread mixes, as the
// audio thread does: no deadlock between the mixer's lock and the players' own, and nothing
// the mixer reads outlives its player.
#include "audio/mixer.h"
#include "engines/quarn/imuse/drivers/pcspk.h"
#include "engines/quarn/players/player_ad.h"
#include "engines/quarn/players/player_v1.h"
#include "engines/quarn/players/player_v2.h"
#include "engines/quarn/players/player_v2cms.h"
#include "quarn/engine/players/sound_rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace Quarn;

// Enough for the thread sanitizer to see each player made and unmade under a mixing thread, few
// enough to stay in its time on a loaded machine.
const int kRounds = 200;

// Mixes on a thread of its own from construction to destruction.
class MixingThread {
public:
	explicit MixingThread(Audio::Mixer *mixer) : _mixer(static_cast<Audio::MixerImpl *>(mixer)) {
		_thread = std::thread([this] {
			std::vector<int16> buffer(2 * 256);
			while (!_done.load()) {
				_mixer->mixCallback((byte *)buffer.data(), (uint)(buffer.size() * sizeof(int16)));
				// Between buffers the lock is free, as a device's callback leaves it: without a
				// yield an unfair lock (the thread sanitizer's) starves the thread making players.
				std::this_thread::yield();
			}
		});
	}
	~MixingThread() {
		_done.store(true);
		_thread.join();
	}

private:
	Audio::MixerImpl *_mixer;
	std::atomic<bool> _done{false};
	std::thread _thread;
};

void rounds(QuarnTest::SoundRig &r, const std::function<void()> &round) {
	MixingThread mixing(r.mixer());
	for (int i = 0; i < kRounds; ++i)
		round();
}

// A sequencer sound of header length h whose channel 0 plays a 96-tick note on both devices.
QuarnTest::Bytes sequencerSound(int h) {
	QuarnTest::Bytes b(h + 18, 0);
	b[h] = 1;
	b[h + 2] = b[h + 10] = h + 18;
	b.insert(b.end(), {0x14, 0x80 | 36});
	return b;
}

// A version-1 speaker sound: a long note of divisor 2000.
const QuarnTest::Bytes kChunkSound = {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0xB8, 0x0B, 0xFF, 0x7F, 0xD0, 0x07, 0, 0};

TEST(QuarnPlayerThreads, EachPlayerDestroyedWhileTheMixerPlays) {
	{
		QuarnTest::SoundRig r(2, QuarnTest::Harness::kTestGameIdByte, GF_OLD_BUNDLE);
		r.put(1, sequencerSound(4));
		rounds(r, [&] {
			Player_V2 player(&r.vm, r.mixer(), true);
			player.startSound(1);
		});
	}
	{
		QuarnTest::SoundRig r(1, GID_MANIAC, GF_OLD_BUNDLE);
		r.put(1, kChunkSound);
		rounds(r, [&] {
			Player_V1 player(&r.vm, r.mixer(), false);
			player.startSound(1);
		});
	}
	{
		QuarnTest::SoundRig r(3, GID_LOOM);
		r.put(1, sequencerSound(6));
		rounds(r, [&] {
			Player_V2CMS player(&r.vm);
			player.startSound(1);
		});
	}
	{
		QuarnTest::SoundRig r(3, GID_INDY3);
		QuarnTest::Bytes effect = {10, 0, 0x02, 0x82, 0x1F, 0x10, 0, 0, 0, 0, 0, 0, 0, 0xFF};
		r.put(1, effect);
		rounds(r, [&] {
			Player_AD player(&r.vm, r.mixer()->mutex());
			player.startSound(1);
		});
	}
	{
		QuarnTest::SoundRig r(5);
		rounds(r, [&] {
			IMuseDriver_PCSpk driver(r.mixer());
			driver.open();
			// The sequencer drives it under the mixer's lock.
			Common::StackLock lock(r.mixer()->mutex());
			MidiChannel *c = driver.allocateChannel();
			c->volume(100);
			c->noteOn(60, 100);
		});
	}
}

} // namespace
