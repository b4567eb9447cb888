// The Amiga version-2 sound: the sample-channel mixer's resampling, sides, tick spacing and
// limits, and the player's recognition of forged resources, its slots and its sound kinds,
// with the checksum held against zlib's and the pitch against numpy's FFT.
#include "amiga_sound.h"
#include "engines/quarn/players/player_mod.h"
#include "engines/quarn/players/player_v2a.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;

std::vector<int16> render(Audio::AudioStream &s, int frames, int chunk = 0) {
	std::vector<int16> out(2 * (size_t)frames);
	if (!chunk)
		chunk = frames;
	for (int at = 0; at < frames; at += chunk) {
		const int n = std::min(chunk, frames - at);
		s.readBuffer(out.data() + 2 * at, 2 * n);
	}
	return out;
}

void *bytesOf(std::initializer_list<int> values) {
	byte *p = (byte *)malloc(values.size());
	size_t i = 0;
	for (int v : values)
		p[i++] = (byte)(int8)v;
	return p;
}

struct ModRig : SoundRig {
	ModRig() : SoundRig(2), mod(mixer()) {}
	Player_MOD mod;
};

TEST(QuarnPlayerMOD, ResamplesByStep) {
	// At the output rate the step is 65536: one input sample a frame, scaled by the gain.
	{
		ModRig r;
		r.mod.startChannel(1, bytesOf({64, -64, 32, 16}), 4, 44100, 255);
		std::vector<int16> out = render(r.mod, 4);
		// Gain 255 on both sides; out = sample << 8, times 255 / 256.
		EXPECT_NEAR(out[0], 64 * 256 * 255 / 256, 1);
		EXPECT_NEAR(out[2], -64 * 256 * 255 / 256, 1);
		EXPECT_NEAR(out[4], 32 * 256 * 255 / 256, 1);
		EXPECT_EQ(out[1], out[0]);
	}
	// At half the rate each sample lasts two frames.
	{
		ModRig r;
		r.mod.startChannel(1, bytesOf({64, -64, 32, 16}), 4, 22050, 255);
		std::vector<int16> out = render(r.mod, 6);
		EXPECT_NEAR(out[0], out[2], 2);
		EXPECT_NEAR(out[4], out[6], 2);
		EXPECT_NEAR(out[4], -64 * 256 * 255 / 256, 2);
	}
	// At twice the rate a frame is the mean of two samples: on a mixer of 22050 Hz, since a
	// channel's frequency has 16 bits.
	{
		Audio::MixerImpl slow(22050, true, 1024);
		slow.setReady(true);
		Player_MOD mod(&slow);
		mod.startChannel(1, bytesOf({64, 0, 32, 16, 0, 0}), 6, 44100, 255);
		std::vector<int16> out = render(mod, 2);
		EXPECT_NEAR(out[0], (64 + 0) * 128 * 255 / 256, 2);
		EXPECT_NEAR(out[2], (32 + 16) * 128 * 255 / 256, 2);
	}
}

TEST(QuarnPlayerMOD, PansBySide) {
	const struct { int pan, left, right; } rows[] = {{-127, 2 * 255, 0}, {127, 0, 2 * 255}, {0, 255, 255}};
	for (const auto &row : rows) {
		ModRig r;
		r.mod.startChannel(1, bytesOf({64, 64}), 2, 44100, 255, 0, 0, (int8)row.pan);
		std::vector<int16> out = render(r.mod, 1);
		EXPECT_NEAR(out[0], row.left * (64 * 256) / 256, 2) << row.pan;
		EXPECT_NEAR(out[1], row.right * (64 * 256) / 256, 2) << row.pan;
	}
}

int g_ticks;
void countTick(void *) {
	++g_ticks;
}

TEST(QuarnPlayerMOD, TicksEvery735FramesWhateverTheBuffers) {
	for (int chunk : {735, 100, 1, 1024, 3000}) {
		ModRig r;
		g_ticks = 0;
		r.mod.setUpdateCallback(countTick, nullptr, 60);
		render(r.mod, 735 * 10, chunk);
		EXPECT_EQ(g_ticks, 10) << chunk;
		render(r.mod, 1, 1);
		EXPECT_EQ(g_ticks, 11) << chunk;
	}
	// Outside 1..rate the tick count is held inside it.
	ModRig r;
	g_ticks = 0;
	r.mod.setUpdateCallback(countTick, nullptr, 0);
	render(r.mod, 44100 * 2, 4096);
	EXPECT_EQ(g_ticks, 2);
	r.mod.clearUpdateCallback();
	render(r.mod, 44100, 4096);
	EXPECT_EQ(g_ticks, 2);
}

TEST(QuarnPlayerMOD, ChannelsAndTheirLimits) {
	ModRig r;
	for (int id = 1; id <= 24; ++id)
		r.mod.startChannel(id, bytesOf({1, 2}), 2, 8000, 100, 0, 2);
	// The 25th is refused and its buffer freed (the leak checker would see it).
	r.mod.startChannel(25, bytesOf({1, 2}), 2, 8000, 100);
	EXPECT_FALSE(r.mod.channelPlays(25));
	r.mod.stopChannel(99);
	EXPECT_TRUE(r.mod.channelPlays(24));
	r.mod.setChannelFrequency(3, 40000);
	EXPECT_EQ(r.mod.channelFreq(3), 31400);
	r.mod.stopChannel(3);
	r.mod.startChannel(30, bytesOf({1, 2}), 2, 40000, 100);
	EXPECT_EQ(r.mod.channelFreq(30), 40000);
	r.mod.setChannelVolume(30, 7);
	r.mod.setChannelPan(30, -5);
	EXPECT_EQ(r.mod.channelVol(30), 7);
	EXPECT_EQ(r.mod.channelPan(30), -5);
	// The one-shot ends and frees its channel; the looped ones play on.
	render(r.mod, 10);
	EXPECT_FALSE(r.mod.channelPlays(30));
	EXPECT_TRUE(r.mod.channelPlays(1));
	// Rate 0 is refused; a loop past the sample loops what the sample holds.
	r.mod.stopChannel(1);
	r.mod.startChannel(40, bytesOf({1, 2}), 2, 0, 100);
	EXPECT_FALSE(r.mod.channelPlays(40));
	r.mod.startChannel(41, bytesOf({50, 50, 50}), 3, 44100, 255, 1, 1000);
	std::vector<int16> out = render(r.mod, 100);
	EXPECT_TRUE(r.mod.channelPlays(41));
	EXPECT_NE(out[2 * 99], 0);
}

// Random songs: channels started (one-shot and looped, at rates below and above the output's,
// every pan and volume) and stopped, changed between reads and from the tick callback, read in
// buffers of random sizes. The hashes of their output were taken from the plain mixer, one
// sample at a time, before its faster forms: each form must write every sample as it did.
struct RandomSong {
	std::mt19937 random;
	Player_MOD *mod;
	int below(int n) { return (int)(random() % (uint32)n); }
	void change() {
		const int id = 1 + below(30);
		switch (below(6)) {
			case 0:
			case 1: {
				const int size = 1 + below(below(8) ? 600 : 5000);
				byte *data = (byte *)malloc(size);
				for (int i = 0; i < size; ++i)
					data[i] = (byte)random();
				const int rate = below(4) ? 1 + below(31400) : 1 + below(70000);
				const int loopStart = below(3) ? 0 : below(size);
				const int loopEnd = below(3) ? size + below(3) : below(size + 1);
				// One draw a statement: the order of a call's arguments is the compiler's.
				const uint8 vol = (uint8)random();
				const int from = below(2) ? loopStart : 0;
				const int to = below(3) ? loopEnd : 0;
				const int8 pan = (int8)(below(255) - 127);
				mod->startChannel(id, data, size, rate, vol, from, to, pan);
				break;
			}
			case 2:
				mod->stopChannel(id);
				break;
			case 3:
				mod->setChannelFrequency(id, below(40000) - 100);
				break;
			case 4:
				mod->setChannelVolume(id, (uint8)random());
				break;
			default:
				mod->setChannelPan(id, (int8)(below(255) - 127));
				break;
		}
	}
};

void randomSongTick(void *param) {
	RandomSong &song = *static_cast<RandomSong *>(param);
	if (song.below(2))
		song.change();
}

TEST(QuarnPlayerMOD, RandomSongsWriteTheSamplesOfThePlainMixer) {
	const struct {
		uint32 seed;
		int rate;
		uint64 hash;
	} rows[] = {{1, 44100, 11579003531987290441ull},
	            {2, 44100, 13071492010739358658ull},
	            {3, 22050, 11305897572839683145ull},
	            {4, 11025, 11006653472802318696ull},
	            {5, 48000, 11914848152228073831ull}};
	for (const auto &row : rows) {
		Audio::MixerImpl mixer(row.rate, true, 1024);
		mixer.setReady(true);
		Player_MOD mod(&mixer);
		RandomSong song{std::mt19937(row.seed), &mod};
		mod.setUpdateCallback(randomSongTick, &song, 1 + song.below(200));
		uint64 hash = 1469598103934665603ull;
		for (int step = 0; step < 400; ++step) {
			for (int i = song.below(4); i > 0; --i)
				song.change();
			std::vector<int16> out = render(mod, 1 + song.below(song.below(4) ? 3000 : 20));
			for (int16 v : out)
				hash = (hash ^ (uint16)v) * 1099511628211ull;
		}
		EXPECT_EQ(hash, row.hash) << "seed " << row.seed;
	}
}

TEST(QuarnPlayerMODDeathTest, ChannelIdZeroIsFatal) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
	    {
		    ModRig r;
		    r.mod.startChannel(0, bytesOf({1}), 1, 8000, 1);
	    },
	    "player_mod - attempted to start channel id 0");
	EXPECT_DEATH(
	    {
		    ModRig r;
		    r.mod.setChannelFrequency(0, 1);
	    },
	    "player_mod - attempted to set frequency for channel id 0");
}

// The version-2 player; a tick is a quarter of the game's music timer.
struct V2ARig : SoundRig {
	V2ARig() : SoundRig(2, 8, GF_OLD_BUNDLE), player(&vm, mixer()) {}
	void ticks(int n) {
		const int t = (int)player.mod()->tickLength();
		render(*player.mod(), t * n, t);
	}
	Player_V2A player;
};

TEST(QuarnPlayerV2A, ChecksumIsZlibs) {
	V2ARig r;
	const char *text = "123456789";
	EXPECT_EQ(r.player.crc((const byte *)text, 9), 0xCBF43926u);
	const std::string python = TestSupport::pythonWithModule("zlib");
	if (!TestSupport::checkAvailable(!python.empty(), "python3"))
		return;
	for (uint32 key : {0x754D75EFu, 0x5A16C037u, 0x15606D06u, 0u, 0xFFFFFFFFu}) {
		Bytes b = QuarnTest::forgedSound(key, 64);
		std::string hex, out;
		byte payload[4];
		for (int i = 0; i < 4; ++i) {
			payload[i] = (byte)b[10 + i];
			hex += Common::String::format("%02x", payload[i]).c_str();
		}
		EXPECT_EQ(r.player.crc(payload, 4), key);
		ASSERT_EQ(
		    TestSupport::runTool(python + " -c 'import zlib;print(zlib.crc32(bytes.fromhex(\"" + hex + "\")))'", &out),
		    0);
		EXPECT_EQ(strtoul(out.c_str(), nullptr, 10), key);
	}
}

TEST(QuarnPlayerV2A, SingleLastsItsTicksAndRestarts) {
	V2ARig r;
	Bytes b = QuarnTest::forgedSound(0x754D75EF, 118 + 1848);
	QuarnTest::putSine(b, 118, 1848, 0.05);
	r.put(1, b);
	r.player.startSound(1);
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
	r.ticks(15);
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
	// Starting it again begins it anew: 16 more ticks.
	r.player.startSound(1);
	r.ticks(15);
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
	r.ticks(1);
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	EXPECT_EQ(r.player.getMusicTimer(), 0);
	r.player.stopSound(0);
}

TEST(QuarnPlayerV2A, PlaysAtTheAmigaRate) {
	V2ARig r;
	// 8FAB08C4 loops 11096 bytes at period 366: 9780 Hz; a sine of 1/20 cycle a byte is 489 Hz.
	Bytes b = QuarnTest::forgedSound(0x8FAB08C4, 108 + 11096);
	QuarnTest::putSine(b, 108, 11096, 0.05);
	r.put(2, b);
	r.player.startSound(2);
	std::vector<int16> out = render(*r.player.mod(), 44100, 735);
	const double f = QuarnTest::peakFrequency(out, 2, 44100);
	if (f >= 0)
		EXPECT_NEAR(f, 3579545 / 366 * 0.05, 3);
	EXPECT_EQ(r.player.getSoundStatus(2), 1);
	r.player.stopAllSounds();
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
}

TEST(QuarnPlayerV2A, RefusesWhatItCannotPlay) {
	V2ARig r;
	// Length word 0, an unknown key, a row whose sample lies past the resource, a short payload.
	Bytes zero(40, 0);
	r.put(1, zero);
	r.put(2, QuarnTest::forgedSound(0x12345678, 64));
	r.put(3, QuarnTest::forgedSound(0x754D75EF, 200));
	Bytes shortPayload = QuarnTest::forgedSound(0x754D75EF, 20);
	shortPayload[9] = 200;
	r.put(4, shortPayload);
	for (int s = 1; s <= 5; ++s) {
		r.player.startSound(s);
		EXPECT_EQ(r.player.getSoundStatus(s), 0) << s;
	}
	r.ticks(2);
}

TEST(QuarnPlayerV2A, NinthSoundFindsNoSlot) {
	V2ARig r;
	for (int s = 1; s <= 9; ++s) {
		Bytes b = QuarnTest::forgedSound(0x8FAB08C4, 108 + 11096);
		r.put(s, b);
		r.player.startSound(s);
	}
	for (int s = 1; s <= 8; ++s)
		EXPECT_EQ(r.player.getSoundStatus(s), 1) << s;
	EXPECT_EQ(r.player.getSoundStatus(9), 0);
	r.ticks(3);
	EXPECT_EQ(r.player.getSoundStatus(8), 1);
}

TEST(QuarnPlayerV2A, PitchbendStopsAtItsLimit) {
	V2ARig r;
	// 870EFC29: from 1000 down to 200 in steps of 3; 266 steps reach 202, the next holds 200.
	r.put(1, QuarnTest::forgedSound(0x870EFC29, 186 + 256));
	r.player.startSound(1);
	r.ticks(266);
	EXPECT_EQ(r.player.mod()->channelFreq(1), 3579545 / 202);
	r.ticks(5);
	EXPECT_EQ(r.player.mod()->channelFreq(1), 3579545 / 202);
	// Two voices at half scale on either side.
	r.put(2, QuarnTest::forgedSound(0x4DB1D0B2, 114 + 7112));
	r.player.startSound(2);
	EXPECT_EQ(r.player.mod()->channelVol(2), 127);
	EXPECT_EQ(r.player.mod()->channelPan(2), -127);
	EXPECT_EQ(r.player.mod()->channelPan(2 | 1 << 8), 127);
	EXPECT_EQ(r.player.mod()->channelFreq(2 | 1 << 8), 3579545 / 548);
}

// A music resource for the row B1AB065C: one instrument at 50, envelopes at 178, note lists at
// 2226, 4642, 6738 and 9154 and samples from 12404.
Bytes musicSound(const std::vector<std::vector<int>> &notes0, bool truncated = false) {
	Bytes b = QuarnTest::forgedSound(0xB1AB065C, 12404 + 64);
	auto be = [&](uint32 at, int v) {
		b[at] = (v >> 8) & 0xFF;
		b[at + 1] = v & 0xFF;
	};
	// Instrument 0: envelope 0, attack 16 bytes at 0, loop 16 bytes at 16.
	be(50 + 0, 0);
	be(50 + 16, 16);
	be(50 + 20, 0);
	be(50 + 22, 16);
	be(50 + 24, 16);
	for (int i = 0; i < 256; ++i)
		be(178 + 2 * i, 200);
	uint32 at = 2226;
	for (const auto &n : notes0) {
		be(at, n[0]);
		be(at + 2, n[1]);
		be(at + 4, n[2]);
		b[at + 7] = n[3];
		be(at + 8, 0);
		at += 16;
	}
	be(at + 2, 0xFFFF);
	for (uint32 list : {4642u, 6738u, 9154u})
		be(list + 2, 0xFFFF);
	QuarnTest::putSine(b, 12404, 32, 1.0 / 16);
	if (truncated)
		b.resize(2300);
	b[0] = b.size() & 0xFF;
	b[1] = (b.size() >> 8) & 0xFF;
	return b;
}

TEST(QuarnPlayerV2A, MusicPlaysItsNotesAndEnds) {
	V2ARig r;
	// Note at tick 0 for 5 ticks on voice 1, at period 428; a second at tick 10 on voice 3.
	r.put(1, musicSound({{0, 428, 5, 1}, {10, 214, 3, 3}}));
	r.player.startSound(1);
	EXPECT_EQ(r.player.mod()->channelFreq(1 | 1 << 8), 3579545 / 428);
	EXPECT_EQ(r.player.mod()->channelVol(1 | 1 << 8), 200);
	EXPECT_EQ(r.player.mod()->channelPan(1 | 1 << 8), 127);
	r.ticks(5);
	EXPECT_FALSE(r.player.mod()->channelPlays(1 | 1 << 8));
	r.ticks(5);
	EXPECT_EQ(r.player.mod()->channelFreq(1 | 3 << 8), 3579545 / 214);
	EXPECT_EQ(r.player.mod()->channelPan(1 | 3 << 8), -127);
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
	// Its list ends on the next tick.
	r.ticks(2);
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	EXPECT_FALSE(r.player.mod()->channelPlays(1 | 3 << 8));
}

TEST(QuarnPlayerV2A, MusicReadingPastItsDataEnds) {
	V2ARig r;
	r.put(1, musicSound({{0, 428, 5, 0}}, true));
	r.player.startSound(1);
	r.ticks(2);
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
}

TEST(QuarnPlayerV2A, StartsAndStopsWhileTheMixerTicks) {
	V2ARig r;
	for (int s = 1; s <= 4; ++s)
		r.put(s, QuarnTest::forgedSound(0x754D75EF, 118 + 1848));
	std::thread audio([&] {
		for (int i = 0; i < 300; ++i)
			render(*r.player.mod(), 735, 735);
	});
	for (int i = 0; i < 400; ++i) {
		r.player.startSound(1 + i % 4);
		if (i % 3 == 0)
			r.player.stopSound(1 + (i + 1) % 4);
		if (i % 50 == 0)
			r.player.stopAllSounds();
		r.player.getSoundStatus(1);
	}
	audio.join();
}

} // namespace

namespace {

// The scripted effects: how many ticks each plays until it ends by itself.
TEST(QuarnPlayerV2A, SpecialEffectsEndOnTheirTick) {
	const struct {
		uint32 key, size;
		int ticks;
	} rows[] = {
	    {0xE1A91583, 272, 60},    // ManiacPhone, in the middle of a ring
	    {0x639D72C2, 4468, 120},  // Maniac46: three strikes 40 ticks apart
	    {0xB641ACF6, 456, 250},   // Maniac61: its period reaches 450
	    {0x753EAFE3, 428, 206},   // Maniac44: the second sample's period reaches 54
	    {0x1304CF20, 1792, 37},   // the short typewriter
	    {0xAE68ED91, 10654, 308}, // Zak54: the second sample on the 56th tick, then 252 more
	    {0xC8EEBD34, 15014, 390}, // Zak82: 240 + 10 + 20 + 120
	    {0xA4F40F97, 260, 371},   // Zak61: 93 steps of 4, the first after 3 ticks (phase 1 on)
	    {0x5AE9D6A7, 9070, 1356}, // ZakAirplane: 276 steps up, then 63 steps of fading
	};
	for (const auto &row : rows) {
		V2ARig r;
		r.put(1, QuarnTest::forgedSound(row.key, row.size));
		r.player.startSound(1);
		int ticks = 0;
		while (r.player.getSoundStatus(1) && ticks < 5000) {
			r.ticks(1);
			++ticks;
		}
		EXPECT_EQ(ticks, row.ticks) << std::hex << row.key;
	}
}

TEST(QuarnPlayerV2A, SpecialEffectsVoices) {
	V2ARig r;
	// Maniac32's first tick takes every voice to a limit.
	r.put(1, QuarnTest::forgedSound(0x15606D06, 392));
	r.player.startSound(1);
	EXPECT_EQ(r.player.mod()->channelFreq(1), 3579545 / 720);
	r.ticks(1);
	const int limits[4] = {250, 410, 250, 410};
	for (int v = 0; v < 4; ++v)
		EXPECT_EQ(r.player.mod()->channelFreq(1 | v << 8), 3579545 / limits[v]) << v;
	// Zak110 starts no voice until its first tick, which starts both.
	r.put(2, QuarnTest::forgedSound(0x84A0BA90, 438));
	r.player.startSound(2);
	EXPECT_FALSE(r.player.mod()->channelPlays(2));
	r.ticks(1);
	EXPECT_TRUE(r.player.mod()->channelPlays(2));
	EXPECT_TRUE(r.player.mod()->channelPlays(2 | 1 << 8));
	// The looped typewriter and the endless drones play until stopped.
	r.put(3, QuarnTest::forgedSound(0xE8826D92, 838));
	r.put(4, QuarnTest::forgedSound(0x41045447, 410));
	r.player.startSound(3);
	r.player.startSound(4);
	r.ticks(600);
	EXPECT_EQ(r.player.getSoundStatus(3), 1);
	EXPECT_EQ(r.player.getSoundStatus(4), 1);
	r.player.stopAllSounds();
	for (int v = 0; v < 4; ++v)
		EXPECT_FALSE(r.player.mod()->channelPlays(4 | v << 8));
}

} // namespace
