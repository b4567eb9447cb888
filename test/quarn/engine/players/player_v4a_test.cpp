// The Amiga Monkey Island player: which subsong or effect of the TFMX module a resource names,
// the signal as the song's status, the music a load restarts, the saved word, and missing files.
#include "audio/mods/tfmx.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/serializer.h"
#include "engines/quarn/players/player_v4a.h"
#include "sound_rig.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;

const int kMonkeyVga = 10;

// A module whose 32 subsongs all play one step of one note, and whose 35 effects each play a
// note of macro 0.
std::string module() {
	std::string m(0xA00, '\0');
	auto put16 = [&](size_t at, uint32 v) {
		m[at] = (char)(v >> 8);
		m[at + 1] = (char)v;
	};
	auto put32 = [&](size_t at, uint32 v) {
		put16(at, v >> 16);
		put16(at + 2, v & 0xFFFF);
	};
	m.replace(0, 10, "TFMX-SONG ");
	for (int i = 0; i < 32; ++i)
		put16(0x180 + 2 * i, 125);
	put32(0x1D0, 0xA00);
	put32(0x1D4, 0x600);
	put32(0x1D8, 0x800);
	const char effect[8] = {0x10, 0, 0x01, 0, 0x02, 0x20, 0, 0};
	for (int i = 0; i < 35; ++i)
		m.replace(0x200 + 8 * i, 8, std::string(effect, 8));
	// One step: pattern 0 on the first track, the others off.
	std::string step(16, '\0');
	step[0] = 0;
	for (int i = 1; i < 8; ++i)
		step[2 * i] = (char)0xFF;
	m += step;
	put32(0x600, (uint32)m.size());
	m += std::string("\x80\x00\x00\x00\xF0\x00\x00\x00", 8);
	put32(0x800, (uint32)m.size());
	m += std::string("\x02\x00\x00\x00\x03\x00\x00\x10\x08\x00\x00\x00\x0E\x00\x00\x40\x01\x00\x00\x00\x04\x00\xFF\xFF",
	                 24);
	return m;
}

// A resource naming entry index of the song table; type 0x7F for songs.
Bytes resource(int index, int type = 0x7F) {
	Bytes b(12, 0);
	b[6] = type;
	b[9] = index;
	return b;
}

struct V4ARig : SoundRig {
	explicit V4ARig(bool files = true, byte game = kMonkeyVga) : SoundRig(4, game) {
		if (files) {
			archive.add("music.dat", module());
			archive.add("sample.dat", std::string(256, '\x40'));
		}
		SearchMan.add("v4a", &archive, 0, false);
		player = new Player_V4A(&vm, mixer());
	}
	~V4ARig() {
		delete player;
		SearchMan.remove("v4a");
	}
	TestSupport::MemoryArchive archive;
	Player_V4A *player;
};

TEST(QuarnPlayerV4A, ResourcesNameSubsongsAndEffects) {
	V4ARig r;
	r.put(1, resource(14));
	r.put(2, resource(0, 0));
	r.put(3, resource(34, 0));
	r.put(4, resource(52));
	r.player->startSound(1);
	EXPECT_EQ(r.player->musicPlayer()->getSongIndex(), 18);
	EXPECT_EQ(r.player->getSoundStatus(1), 2);
	EXPECT_EQ(r.player->soundToRestore(), 1);
	// Effects run on the effects player, over its subsong 24.
	r.player->startSound(2);
	EXPECT_EQ(r.player->sfxPlayer()->getSongIndex(), 24);
	EXPECT_EQ(r.player->getSoundStatus(2), 0);
	EXPECT_EQ(r.player->soundToRestore(), -1);
	r.player->startSound(3);
	r.player->startSound(4);
	EXPECT_EQ(r.player->musicPlayer()->getSongIndex(), 18);
	r.player->stopSound(1);
	EXPECT_EQ(r.player->getSoundStatus(1), 0);
	EXPECT_EQ(r.player->musicPlayer()->getSongIndex(), -1);
}

TEST(QuarnPlayerV4A, ALoadRestartsTheLastSongAfterTheLastEffect) {
	V4ARig r;
	r.put(1, resource(35));
	r.put(2, resource(0, 0));
	r.player->startSound(1);
	// The word saved from version 118 on, big-endian.
	Common::MemoryWriteStreamDynamic saved(DisposeAfterUse::YES);
	Common::Serializer out(nullptr, &saved);
	out.setVersion(118);
	r.player->saveLoadWithSerializer(out);
	ASSERT_EQ(saved.size(), 2);
	EXPECT_EQ(saved.getData()[1], 1);
	r.player->restoreAfterLoad();
	EXPECT_EQ(r.player->musicPlayer()->getSongIndex(), 0);
	EXPECT_EQ(r.player->getSoundStatus(1), 2);
	r.player->startSound(2);
	r.player->restoreAfterLoad();
	EXPECT_EQ(r.player->musicPlayer()->getSongIndex(), -1);
	EXPECT_EQ(r.player->getSoundStatus(1), 0);
	// Loading the saved word brings it back.
	Common::MemoryReadStream in(saved.getData(), (uint32)saved.size());
	Common::Serializer load(&in, nullptr);
	load.setVersion(118);
	r.player->saveLoadWithSerializer(load);
	EXPECT_EQ(r.player->soundToRestore(), 1);
	r.player->restoreAfterLoad();
	EXPECT_EQ(r.player->getSoundStatus(1), 2);
	EXPECT_GE(r.player->getMusicTimer(), 0);
}

TEST(QuarnPlayerV4A, MissingFilesAndOtherGamesPlayNothing) {
	{
		V4ARig r(false);
		r.put(1, resource(35));
		r.player->startSound(1);
		r.player->startSound(1);
		EXPECT_EQ(r.player->getSoundStatus(1), 0);
		EXPECT_EQ(r.player->getMusicTimer(), 2000);
	}
	{
		V4ARig r(true, 7);
		r.put(1, resource(35));
		r.player->startSound(1);
		EXPECT_EQ(r.player->getSoundStatus(1), 0);
	}
}

} // namespace
