// The Amiga version-3 player: effects with their loop counts, slides and period floor, songs
// with their rests, ends and instrument bank, the pitch of a note as numpy's FFT finds it, and
// damaged songs and banks.
#include "engines/quarn/players/player_v3a.h"
#include "sound_rig.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;

const int kIndy3 = 5;
const double kPaulaClock = 3546895.0;

void be16(Bytes &b, size_t at, int v) {
	b[at] = (v >> 8) & 0xFF;
	b[at + 1] = v & 0xFF;
}
void be32(Bytes &b, size_t at, uint32 v) {
	be16(b, at, (int)(v >> 16));
	be16(b, at + 2, (int)(v & 0xFFFF));
}
void sine(Bytes &b, size_t at, int count, double cycles) {
	for (int i = 0; i < count; ++i)
		b[at + i] = (int8)std::lround(100 * std::sin(2 * M_PI * cycles * i)) & 0xFF;
}

// An effect on pair 0 with one sample of len bytes for both voices.
Bytes effect(int period, int loop, int len = 100, std::vector<std::pair<uint32, int32>> commands = {}) {
	Bytes b(28 + len + 24, 0);
	be16(b, 4, 10);
	be16(b, 8, 28);
	be16(b, 10, 28);
	be16(b, 12, len);
	be16(b, 14, len);
	if (!commands.empty()) {
		be16(b, 16, 28 + len);
		for (size_t i = 0; i < commands.size(); ++i) {
			be32(b, 28 + len + 8 * i, commands[i].first);
			be32(b, 28 + len + 8 * i + 4, (uint32)commands[i].second);
		}
	}
	be16(b, 20, period);
	be16(b, 22, period);
	b[24] = b[25] = 63;
	b[27] = loop & 0xFF;
	sine(b, 28, len, 1.0 / 10);
	return b;
}

// Indy3's bank (sound 83): twelve instruments whose six ranges play one 64-byte sine, looped,
// from octave 2 of the period table.
Bytes bank(int instruments = 12) {
	const int table = 4 + 62 * instruments;
	Bytes b(table + 64, 0);
	b[0] = b.size() & 0xFF;
	b[1] = (b.size() >> 8) & 0xFF;
	for (int i = 0; i < instruments; ++i) {
		const int e = 4 + 62 * i;
		for (int r = 0; r < 6; ++r) {
			be16(b, e + 10 * r, table);
			be16(b, e + 10 * r + 2, 64);
			be16(b, e + 10 * r + 4, table);
			be16(b, e + 10 * r + 6, 64);
			be16(b, e + 10 * r + 8, 2);
		}
		be16(b, e + 60, 0x100);
	}
	sine(b, table, 64, 1.0 / 16);
	return b;
}

Bytes song(std::initializer_list<std::array<int, 4>> commands) {
	Bytes b(28, 0);
	be16(b, 4, 5);
	b[26] = 1;
	for (const auto &c : commands)
		b.insert(b.end(), c.begin(), c.end());
	return b;
}

struct V3ARig : SoundRig {
	V3ARig() : SoundRig(3, kIndy3), player(&vm, mixer()) {
		// Room for the bank's number.
		vm._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 128, kResModeDynamic);
	}
	std::vector<int16> render(int frames) {
		std::vector<int16> out(2 * (size_t)frames);
		player.readBuffer(out.data(), (int)out.size());
		return out;
	}
	void ticks(int n) { render(735 * n); }
	Player_V3A player;
};

TEST(QuarnPlayerV3A, EffectLoopCounts) {
	// 100 bytes at period 400 last about 500 frames; the repeat is the sample again.
	const struct {
		int loop;
		bool afterOnePass, afterTen;
	} rows[] = {{1, false, false}, {2, true, false}, {0, true, true}, {-1, true, true}};
	for (const auto &row : rows) {
		V3ARig r;
		r.put(1, effect(400, row.loop));
		r.player.startSound(1);
		EXPECT_TRUE(r.player.chipPlays(0)) << row.loop;
		r.render(600);
		EXPECT_EQ(r.player.chipPlays(0), row.afterOnePass) << row.loop;
		r.render(5000);
		EXPECT_EQ(r.player.chipPlays(0), row.afterTen) << row.loop;
		EXPECT_EQ(r.player.chipPlays(1), row.afterTen) << row.loop;
	}
}

TEST(QuarnPlayerV3A, AnEffectSoundsAtItsVolumeFromItsFirstFrame) {
	V3ARig r;
	Bytes e = effect(400, 0);
	e[25] = 40;
	r.put(1, e);
	r.player.startSound(1);
	EXPECT_EQ(r.player.chipVolume(0), 63);
	EXPECT_EQ(r.player.chipVolume(1), 40);
	// Before the first tick (735 frames) the sample is already heard.
	int loudest = 0;
	for (int16 s : r.render(100))
		loudest = std::max(loudest, std::abs((int)s));
	EXPECT_GT(loudest, 1000);
}

TEST(QuarnPlayerV3A, EffectPeriodFloorAndSlide) {
	V3ARig r;
	r.put(1, effect(100, 0));
	r.player.startSound(1);
	EXPECT_EQ(r.player.chipPeriod(0), 124);
	// A slide of one period a tick for 10 ticks: the duration ends the endless loop (the tick
	// passes over voices whose loop count is 0).
	r.put(2, effect(300, -1, 100, {{0x18, 1 << 16}, {0x2C, 10}}));
	r.player.startSound(2);
	EXPECT_EQ(r.player.voiceRecord(0).duration, 10);
	r.ticks(5);
	EXPECT_EQ(r.player.chipPeriod(0), 304);
	r.ticks(6);
	EXPECT_EQ(r.player.voiceRecord(0).loopCount, 0);
	EXPECT_EQ(r.player.getSoundStatus(2), 0);
	// Without a slide the duration does not count.
	r.put(3, effect(300, -1, 100, {{0x18, 0}, {0x2C, 3}}));
	r.player.startSound(3);
	r.ticks(10);
	EXPECT_EQ(r.player.voiceRecord(0).duration, 3);
	EXPECT_EQ(r.player.getSoundStatus(3), 1);
	r.player.stopSound(3);
	EXPECT_EQ(r.player.getSoundStatus(3), 0);
}

TEST(QuarnPlayerV3A, SongRestsThenEnds) {
	V3ARig r;
	r.put(83, bank());
	r.put(1, song({{0x80, 0, 0, 0x10}, {0xFF, 0, 0, 0}}));
	r.player.startSound(1);
	EXPECT_EQ(r.player.currentSong(), 1);
	r.ticks(16);
	EXPECT_EQ(r.player.currentSong(), 1);
	r.ticks(1);
	EXPECT_EQ(r.player.currentSong(), -1);
	EXPECT_EQ(r.player.getSoundStatus(1), 0);
	// The clock counts interrupts, 30 to a unit: 60 are two.
	r.player.startSound(1);
	for (int i = 0; i < 60; ++i)
		r.player.tick();
	EXPECT_EQ(r.player.getMusicTimer(), 2);
}

TEST(QuarnPlayerV3A, SongNotePlaysAtItsPeriod) {
	V3ARig r;
	r.put(83, bank());
	// Note 60 of instrument 3 at volume 126 / 2 for 200 ticks; a rest of 100; restart.
	r.put(1, song({{0x83, 60, 126, 200}, {0x80, 0, 0, 100}, {0xFB, 0, 0, 0}}));
	r.player.startSound(1);
	r.ticks(1);
	// Indy3 starts its search at voice (first byte & 3).
	const int v = 3;
	EXPECT_EQ(r.player.chipPeriod(v), 428);
	EXPECT_EQ(r.player.chipVolume(v), 63);
	std::vector<int16> out = r.render(44100 / 2);
	const double f = QuarnTest::peakFrequency(out, 2, 44100);
	if (f >= 0)
		EXPECT_NEAR(f, kPaulaClock / 428 / 16, 4);
	EXPECT_EQ(r.player.getSoundStatus(1), 1);
}

TEST(QuarnPlayerV3A, DamagedSongsAndBanks) {
	{
		// Without the bank there are no songs; effects still play.
		V3ARig r;
		r.put(1, song({{0x80, 0, 0, 4}, {0xFF, 0, 0, 0}}));
		r.player.startSound(1);
		EXPECT_EQ(r.player.currentSong(), -1);
		EXPECT_EQ(r.player.bankState(), -1);
		r.put(2, effect(300, 0));
		r.player.startSound(2);
		EXPECT_EQ(r.player.getSoundStatus(2), 1);
	}
	{
		// Instrument 15 is not in the bank: its note is skipped. A song without an end stops
		// where its data does.
		V3ARig r;
		r.put(83, bank());
		r.put(1, song({{0x8F, 60, 100, 5}, {0x80, 0, 0, 2}}));
		r.player.startSound(1);
		r.ticks(1);
		for (int v = 0; v < 4; ++v)
			EXPECT_FALSE(r.player.chipPlays(v));
		r.ticks(3);
		EXPECT_EQ(r.player.currentSong(), -1);
	}
	{
		// A bank cut short keeps the instruments it holds; samples past it are left out.
		V3ARig r;
		Bytes b = bank();
		b.resize(4 + 62 * 3);
		b[0] = b.size() & 0xFF;
		b[1] = (b.size() >> 8) & 0xFF;
		r.put(83, b);
		r.put(1, song({{0x81, 60, 100, 5}, {0x80, 0, 0, 2}, {0xFB, 0, 0, 0}}));
		r.put(2, effect(300, 0));
		Bytes shortEffect = effect(300, 0);
		be16(shortEffect, 12, 5000);
		r.put(3, shortEffect);
		r.put(4, Bytes(10, 0));
		r.player.startSound(1);
		r.ticks(30);
		r.player.startSound(3);
		r.player.startSound(4);
		EXPECT_EQ(r.player.getSoundStatus(3), 0);
		EXPECT_EQ(r.player.getSoundStatus(4), 0);
	}
}

} // namespace
