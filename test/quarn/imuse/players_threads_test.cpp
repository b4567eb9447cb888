// Each player made, started and destroyed again and again while another thread mixes, as the
// audio thread does: no deadlock between the mixer's lock and the players' own, and nothing
// the mixer reads outlives its player. And the orders of the locks one at a time: a player
// fetches its sound with neither lock held, the AdLib player lets go of a song the audio
// thread ended without the resource lock, and its music clock is read under the mixer's, as
// are the other players' clocks and statuses; the FM-Towns driver closes under the chip's timer.
#include "audio/mixer.h"
#include "common/debug-channels.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "engines/quarn/imuse/drivers/amiga.h"
#include "engines/quarn/imuse/drivers/fmtowns.h"
#include "engines/quarn/imuse/drivers/macintosh.h"
#include "engines/quarn/imuse/drivers/pcspk.h"
#include "engines/quarn/players/mac_indy3.h"
#include "engines/quarn/players/mac_loom_monkey.h"
#include "engines/quarn/players/player_ad.h"
#include "engines/quarn/players/player_nes.h"
#include "engines/quarn/players/player_v1.h"
#include "engines/quarn/players/player_v2.h"
#include "engines/quarn/players/player_v2a.h"
#include "engines/quarn/players/player_v2cms.h"
#include "engines/quarn/players/player_v3a.h"
#include "quarn/engine/players/amiga_ims.h"
#include "quarn/engine/players/amiga_sound.h"
#include "quarn/engine/players/sound_rig.h"
#include "quarn/engine/players/ticked_chips.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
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
				// Between buffers the lock is free for a while, as a device's callback leaves it
				// between periods: taken back at once, an unfair lock (the thread sanitizer's)
				// starves the thread making players for minutes.
				std::this_thread::sleep_for(std::chrono::microseconds(20));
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

// The Amiga players under a mixing thread: version 2's sounds started and stopped (slots and
// sound objects change under its sample mixer's lock, which the tick takes), and the iMUSE
// driver opened, played and closed, its samples freed under the mixer's lock.
TEST(QuarnPlayerThreads, TheAmigaPlayersStartAndStopWhileTheMixerPlays) {
	{
		QuarnTest::SoundRig r(2, GID_MANIAC, GF_OLD_BUNDLE);
		for (int s = 1; s <= 4; ++s)
			r.put(s, QuarnTest::forgedSound(0x754D75EF, 118 + 1848));
		Player_V2A player(&r.vm, r.mixer());
		MixingThread mixing(r.mixer());
		for (int i = 0; i < kRounds * 2; ++i) {
			player.startSound(1 + i % 4);
			if (i % 3 == 0)
				player.stopSound(1 + (i + 1) % 4);
			if (i % 50 == 0)
				player.stopAllSounds();
			player.getSoundStatus(1);
		}
	}
	{
		QuarnTest::SoundRig r(5, GID_MONKEY2);
		QuarnTest::ImsSample s;
		s.data = QuarnTest::imsSine(32, 16);
		s.attack = s.decay = 10;
		TestSupport::MemoryArchive archive;
		archive.add("amiga1.ims", QuarnTest::imsBank({{0, QuarnTest::ImsProgram{0, {s}}}}));
		SearchMan.add("ims", &archive, 0, false);
		rounds(r, [&] {
			IMuseDriver_Amiga driver(r.mixer());
			ASSERT_EQ(driver.open(), 0);
			Common::StackLock lock(r.mixer()->mutex());
			MidiChannel *c = driver.allocateChannel();
			c->volume(100);
			c->noteOn(60, 100);
			c->noteOn(64, 100);
		});
		SearchMan.remove("ims");
	}
}

// The NES player's effects, song and chirps started and stopped while the mixing thread runs
// their frames; some rounds wait for the mixing thread to end an effect itself.
TEST(QuarnPlayerThreads, TheNesPlayerStartsAndStopsWhileTheMixerPlays) {
	QuarnTest::SoundRig r(1, GID_MANIAC);
	r.put(1, {0, 0, 0, 10, 0, 0xBF, 0, 0xFD, 0x08, 16, 1, 255});
	r.put(2, {0, 0, 1, 10, 4, 0xBF, 0, 0x7F, 0x08, 16, 3, 254});
	r.put(3, {0, 0, 2, 100, 2, 1, 13, 24, 3, 0, 1, 28, 16, 17, 19, 254});
	r.put(4, {0, 0, 4, 10, 8, 0xFF, 0, 0x40, 0x08, 16, 2, 255});
	const byte chirp[24] = {0x03, 0x05, 0x00, 0x0A, 0x40, 0x04, 0x07, 0x05, 0x00, 0x0E, 0x40, 0x04,
	                        0x03, 0x05, 0x00, 0x0B, 0x40, 0x04, 0x07, 0x05, 0x00, 0x10, 0x40, 0x04};
	Player_NES player(&r.vm, r.mixer());
	MixingThread mixing(r.mixer());
	for (int i = 0; i < kRounds * 2; ++i) {
		player.startSound(1 + i % 4);
		if (i % 7 == 0)
			player.startTitleChirp(chirp);
		if (i % 3 == 0)
			player.stopSound(1 + (i + 1) % 4);
		if (i % 50 == 0)
			player.stopAllSounds();
		player.setMusicVolume(i & 0xFF);
		player.getSoundStatus(3);
	}
	for (int i = 0; i < 20; ++i) {
		player.startSound(1);
		while (player.getSoundStatus(1))
			std::this_thread::yield();
	}
	EXPECT_FALSE(r.vm._res->isLocked(rtSound, 1));
}

// The Macintosh Indiana Jones started, stopped and switched between its synthesizers while the
// mixer plays its stream, which ticks the songs and feeds the drivers on the mixing thread.
TEST(QuarnPlayerThreads, MacIndy3StartsStopsAndQualityChangesWhileTheMixerPlays) {
	QuarnTest::SoundRig r(3, GID_INDY3);
	r.vm._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 100, kResModeDynamic);
	// A song of short notes on two channels, and a looped effect.
	QuarnTest::Bytes song(22, 0);
	song.insert(song.end(), {0x03, 0x80 | 60, 0x03, 0x80 | 64, 0xFE, 38, 0xFA, 0xFF, 0xFF, 0, 0, 0});
	song[0] = (int)song.size();
	song[6] = song[14] = 22;
	song[8] = song[16] = 24;
	r.put(83, song);
	QuarnTest::Bytes effect(500, 0);
	effect[0] = 500 & 0xFF;
	effect[1] = 500 >> 8;
	effect[11] = 40;
	effect[15] = 200;
	effect[23] = 128;
	effect[27] = 0xFF;
	for (int i = 62; i < 500; ++i)
		effect[i] = (i * 16) & 0xFF;
	r.put(10, effect);
	std::shared_ptr<Indy3MacSnd> snd = Indy3MacSnd::open(&r.vm, r.mixer());
	snd->setSfxVolume(255);
	rounds(r, [&] {
		static int i = 0;
		++i;
		snd->startSound(i % 3 ? 10 : 83);
		if (i % 4 == 0)
			snd->setQuality(i % 8 ? Indy3MacSnd::kQualityLowest : Indy3MacSnd::kQualityHighest);
		if (i % 5 == 0)
			snd->stopSound(83);
		if (i % 7 == 0)
			snd->toggleMusic(i % 14 != 0);
		snd->getSoundStatus(10);
		snd->getMusicTimer();
		if (i % 50 == 0)
			snd->stopAllSounds();
	});
}

// The Macintosh Monkey Island's music (looping) and effects started, stopped, toggled and played
// at other qualities while the mixer plays; the ends of the scores arrive on the mixing thread.
TEST(QuarnPlayerThreads, MacMonkeyIslandStartsStopsAndQualityChangesWhileTheMixerPlays) {
	QuarnTest::SoundRig r(5, GID_MONKEY);
	r.vm._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 100, kResModeDynamic);
	const std::string forks = std::string(VANTREL_SOURCE_DIR) + "/test/fixtures/quarn/mac_loom_monkey";
	SearchMan.addDirectory("threadforks", Common::Path(forks.c_str()), 30);
	// Channels 0 to 2 of four short notes, the last block ending with the marker.
	auto score = [](bool music, const char *marker) {
		QuarnTest::Bytes b(32, 0);
		b[0] = 'M', b[1] = 'a', b[2] = 'c', b[3] = '1', b[13] = music;
		for (int c = 0; c < 3; ++c) {
			b[19 + 4 * c] = (int)b.size();
			b.insert(b.end(), {0, 0, 0, 0, 0, 0, 0, 0, 'p', 'i', 'a', 'n'});
			for (int n : {60, 0, 64, 1})
				b.insert(b.end(), {0, 40, n, 0});
			b.insert(b.end(), marker, marker + 4);
		}
		b.insert(b.end(), {0, 0, 0, 0});
		return b;
	};
	r.put(5, score(true, "Loop"));
	r.put(6, score(false, "Done"));
	std::shared_ptr<LoomMonkeyMacSnd> snd = LoomMonkeyMacSnd::open(&r.vm, r.mixer());
	snd->setMusicVolume(255);
	snd->setSfxVolume(255);
	rounds(r, [&] {
		static int i = 0;
		++i;
		snd->startSound(i % 3 ? 6 : 5);
		if (i % 4 == 0)
			snd->setQuality(i % 9 + 1);
		if (i % 5 == 0)
			snd->stopSound(5);
		if (i % 7 == 0)
			snd->toggleMusic(i % 14 != 0);
		snd->getSoundStatus(6);
		snd->getMusicTimer();
		if (i % 50 == 0)
			snd->stopAllSounds();
	});
	snd.reset();
	SearchMan.remove("threadforks");
}

// The Macintosh iMUSE driver of both sound systems opened, played, switched between its
// qualities and closed while the mixer plays its stream, whose buffers tick the newer system.
TEST(QuarnPlayerThreads, TheMacintoshIMuseDriverPlaysWhileTheMixerPlays) {
	const std::string files = std::string(VANTREL_SOURCE_DIR) + "/test/fixtures/quarn/imuse_mac";
	for (byte game : {GID_MONKEY2, GID_TENTACLE}) {
		QuarnTest::SoundRig r(5, game);
		SearchMan.addDirectory("threadimusemac", Common::Path(files.c_str()), 30);
		rounds(r, [&] {
			static int i = 0;
			++i;
			IMuseDriver_Macintosh driver(nullptr, r.mixer(), game);
			ASSERT_EQ(driver.open(), 0);
			Common::StackLock lock(r.mixer()->mutex());
			driver.property(4, 255);
			MidiChannel *c = driver.allocateChannel();
			c->noteOn(60, 100);
			c->noteOn(64, 100);
			if (MidiChannel *drums = driver.getPercussionChannel())
				drums->noteOn(35, 100);
			driver.property(3, i % 2 ? 1 : 9);
			c->noteOff(60);
		});
		SearchMan.remove("threadimusemac");
	}
}

// Long enough for a loaded machine; only a wait that would never end reaches it.
const std::chrono::seconds kNoDeadlock(60);

// The resource manager's debug channel: its line comes from inside the fetch of a sound.
const uint32 kResourceChannel = 5;

// While a sound is fetched, another thread mixes one buffer, as the audio thread may at any
// time; it must not wait for the fetching thread.
struct FetchProbe {
	Audio::MixerImpl *mixer = nullptr;
	std::atomic<bool> armed{false};
	bool mixedMeanwhile = false;
	std::future<void> round;
};
FetchProbe g_probe;

void mixWhileFetching(LogMessageType::Type, int, uint32 channel, const char *message) {
	if (channel != kResourceChannel || !strstr(message, "getResourceAddress(") || !g_probe.armed.exchange(false))
		return;
	g_probe.round = std::async(std::launch::async, [] {
		std::vector<int16> buffer(2 * 256);
		g_probe.mixer->mixCallback((byte *)buffer.data(), (uint)(buffer.size() * sizeof(int16)));
	});
	g_probe.mixedMeanwhile = g_probe.round.wait_for(kNoDeadlock) == std::future_status::ready;
}

// A player made on a rig of its version, game and features, given sound 1.
struct PlayerRow {
	const char *name;
	int version;
	byte game;
	uint32 features;
	QuarnTest::Bytes sound;
	std::function<MusicEngine *(QuarnTest::SoundRig &)> make;
};

TEST(QuarnPlayerThreads, APlayerFetchesItsSoundWithoutALockTheMixingThreadTakes) {
	const PlayerRow rows[] = {
	    {"Player_V2", 2, QuarnTest::Harness::kTestGameIdByte, GF_OLD_BUNDLE, sequencerSound(4),
	     [](QuarnTest::SoundRig &r) { return new Player_V2(&r.vm, r.mixer(), true); }},
	    {"Player_V1", 1, GID_MANIAC, GF_OLD_BUNDLE, kChunkSound,
	     [](QuarnTest::SoundRig &r) { return new Player_V1(&r.vm, r.mixer(), false); }},
	    {"Player_V2CMS", 3, GID_LOOM, 0, sequencerSound(6),
	     [](QuarnTest::SoundRig &r) { return new Player_V2CMS(&r.vm); }},
	    {"Player_AD",
	     3,
	     GID_INDY3,
	     0,
	     {10, 0, 0x02, 0x82, 0x1F, 0x10, 0, 0, 0, 0, 0, 0, 0, 0xFF},
	     [](QuarnTest::SoundRig &r) { return new Player_AD(&r.vm, r.mixer()->mutex()); }},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnTest::SoundRig r(row.version, row.game, row.features);
		r.put(1, row.sound);
		std::unique_ptr<MusicEngine> player(row.make(r));
		const Common::LogWatcher before = Common::currentLogWatcher();
		g_probe.mixer = static_cast<Audio::MixerImpl *>(r.mixer());
		g_probe.mixedMeanwhile = false;
		g_probe.armed = true;
		DebugMan.enableDebugChannel(kResourceChannel);
		Common::installLogWatcher(mixWhileFetching);
		player->startSound(1);
		Common::installLogWatcher(before);
		DebugMan.disableDebugChannel(kResourceChannel);
		ASSERT_FALSE(g_probe.armed) << "the fetch was not seen";
		g_probe.round.wait();
		EXPECT_TRUE(g_probe.mixedMeanwhile) << "the mixing thread waited for the fetch";
		EXPECT_EQ(player->getSoundStatus(1), 1);
	}
}

// An AdLib song of the given events at tempo 255 and no instruments; it does not loop.
QuarnTest::Bytes adlibSong(const QuarnTest::Bytes &events, bool loops = false) {
	QuarnTest::Bytes b(147, 0);
	b[2] = 0x80;
	b[3] = 0xFF;
	b[4] = loops ? 0 : 1;
	b.insert(b.end(), events.begin(), events.end());
	return b;
}

// The chip callback that runs a song's first events at tempo 255.
const int kFirstEvent = 41;

struct AdLibRig : QuarnTest::SoundRig {
	AdLibRig() : SoundRig(3, GID_INDY3), player(&vm, mixerMutex, chip) {}
	// What the audio thread does: the chip's timer runs under the mixer's lock.
	void mix(int calls) {
		Common::StackLock lock(mixerMutex);
		chip->tick(calls);
	}
	Common::Mutex mixerMutex;
	QuarnTest::TickedOpl *chip = new QuarnTest::TickedOpl();
	Player_AD player;
};

TEST(QuarnPlayerThreads, AnAdLibSongEndingOnTheMixingThreadLeavesTheResourceLockAlone) {
	AdLibRig r;
	r.put(1, adlibSong({0xFF, 0x2F}));
	r.player.startSound(1);
	ASSERT_TRUE(r.vm._res->isLocked(rtSound, 1));
	std::promise<void> ended;
	std::thread mixing;
	{
		// As the expiry of resources holds it while it asks the mixer which sounds play.
		Common::StackLock resources(r.vm._res->_resourceMutex);
		mixing = std::thread([&] {
			r.mix(kFirstEvent);
			ended.set_value();
		});
		const bool done = ended.get_future().wait_for(kNoDeadlock) == std::future_status::ready;
		EXPECT_TRUE(done) << "the song's end waited for the resource lock";
		if (done) {
			EXPECT_EQ(r.player.getSoundStatus(1), 0);
		}
	}
	mixing.join();
	// The next frame's call lets the song's resource go.
	r.player.getMusicTimer();
	EXPECT_FALSE(r.vm._res->isLocked(rtSound, 1));
}

TEST(QuarnPlayerThreads, TheAdLibMusicClockIsReadUnderTheMixersLock) {
	AdLibRig r;
	r.put(1, adlibSong({0x90, 60, 0x7F, 0x7F, 0xFF, 0x2F}, true));
	r.player.startSound(1);
	// A relaxed flag orders nothing, so only the player's own lock can keep the clock's write
	// on the mixing thread and its read here apart for the thread sanitizer.
	std::atomic<bool> advanced{false};
	std::thread mixing([&] {
		r.mix(121 * 256 / 255 + 1);
		advanced.store(true, std::memory_order_relaxed);
	});
	while (!advanced.load(std::memory_order_relaxed))
		std::this_thread::yield();
	EXPECT_EQ(r.player.getMusicTimer(), 1);
	mixing.join();
}

// A sequencer sound of header length h that sets the music clock of versions 1 and 2 (channel
// 0's word 23) to 7 and, through its tempo word, starts version 3's clock, before its note.
QuarnTest::Bytes clockSound(int h) {
	QuarnTest::Bytes b = sequencerSound(h);
	b.insert(b.begin() + h + 18, {0xFF, 46, 7, 0, 0xFF, 14, 1, 0});
	return b;
}

// What the mixing thread writes, read while it runs: each player's clock, which its stream's
// ticks move from 0, and the status of the sound it plays.
TEST(QuarnPlayerThreads, ThePlayersClocksAndStatusesAreReadWhileTheMixerPlays) {
	const PlayerRow rows[] = {
	    {"Player_V2", 2, QuarnTest::Harness::kTestGameIdByte, GF_OLD_BUNDLE, clockSound(4),
	     [](QuarnTest::SoundRig &r) { return new Player_V2(&r.vm, r.mixer(), true); }},
	    {"Player_V2 version 3", 3, GID_INDY3, 0, clockSound(6),
	     [](QuarnTest::SoundRig &r) { return new Player_V2(&r.vm, r.mixer(), false); }},
	    {"Player_V3A", 3, GID_LOOM, 0, {}, [](QuarnTest::SoundRig &r) { return new Player_V3A(&r.vm, r.mixer()); }},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		QuarnTest::SoundRig r(row.version, row.game, row.features);
		if (!row.sound.empty())
			r.put(1, row.sound);
		std::unique_ptr<MusicEngine> player(row.make(r));
		if (!row.sound.empty())
			player->startSound(1);
		MixingThread mixing(r.mixer());
		while (player->getMusicTimer() == 0)
			player->getSoundStatus(1);
	}
}

// The FM-Towns driver closed and freed while the chip's timer B runs it on the mixing thread:
// each round waits for a tick after the main thread's last lock, so nothing but the close's
// own lock keeps the callback and the close apart.
TEST(QuarnPlayerThreads, TheFMTownsDriverClosesWhileTheChipsTimerRunsIt) {
	QuarnTest::SoundRig r(5, GID_MONKEY2);
	std::atomic<int> ticks{0};
	MixingThread mixing(r.mixer());
	for (int i = 0; i < 20; ++i) {
		IMuseDriver_FMTowns driver(r.mixer());
		ASSERT_EQ(driver.open(), 0);
		driver.setTimerCallback(&ticks, [](void *p) { static_cast<std::atomic<int> *>(p)->fetch_add(1); });
		{
			// The sequencer drives it under the mixer's lock.
			Common::StackLock lock(r.mixer()->mutex());
			MidiChannel *c = driver.allocateChannel();
			c->volume(100);
			c->noteOn(60, 100);
		}
		const int before = ticks.load(std::memory_order_relaxed);
		while (ticks.load(std::memory_order_relaxed) < before + 2)
			std::this_thread::yield();
	}
}

} // namespace
