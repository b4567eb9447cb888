// The AdLib music player of the DOS HE games on a written HE 60 game: its bank found in the
// "drv" container (and the containers it refuses), the music volume over the channel volumes,
// and an XMIDI sound played through a recording driver on that driver's timer.
#include "audio/mididrv.h"
#include "audio/miles.h"
#include "engines/quarn/he/player_he.h"
#include "engines/quarn/quarn.h"
#include "he_drv.h"
#include "resource_game.h"
#include "script_rig.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ScriptRig;
using QuarnTest::WrittenGame;
using Bytes = std::vector<uint8_t>;

// Stands in for the sound hardware: it keeps each message it is sent and makes no sound, and the
// timer runs only when a test calls tick(). The tests create it with new, hand it to Player_HE and
// never delete it themselves; they keep the raw pointer to read sent while the player is alive.
class RecordingMidi : public MidiDriver {
public:
	std::vector<uint32> sent;
	Common::TimerManager::TimerProc proc = nullptr;
	void *param = nullptr;
	int open() override { return 0; }
	bool isOpen() const override { return true; }
	void close() override {}
	void setTimerCallback(void *p, Common::TimerManager::TimerProc t) override {
		param = p;
		proc = t;
	}
	// Microseconds per timer call: 1000000 / 120 is 8333, so tick(40) stands for about a third of
	// a second of music.
	uint32 getBaseTempo() override { return 1000000 / 120; }
	MidiChannel *allocateChannel() override { return nullptr; }
	MidiChannel *getPercussionChannel() override { return nullptr; }
	void send(uint32 b) override { sent.push_back(b); }
	// Looks at proc before each call, so ticking does nothing when no callback is set and stops if
	// the callback is taken away midway.
	void tick(int n) {
		for (int i = 0; i < n && proc; ++i)
			proc(param);
	}
};

// Each byte becomes a space and two digits; with the terminating null that fills t exactly. The
// leading space keeps the bytes apart and lets the result follow "hex{" directly.
std::string hex(const Bytes &b) {
	std::string s;
	char t[4];
	for (uint8_t v : b) {
		snprintf(t, sizeof(t), " %02x", v);
		s += t;
	}
	return s;
}

// A music sound: its 40-byte header, then an XMIDI form of one track that sets channel 0's
// volume to 100, plays a note and ends some seconds later.
Bytes midiSound() {
	// In XMIDI a note-on carries its length, here 10, so no note-off follows. Bytes below 0x80
	// between events are delays that add up: 5 + 6 * 127 = 767 ticks, over six seconds at 120 a
	// second, so the track is still running after the test's 40 ticks.
	const Bytes events = {0xB0, 0x07, 100, 0x90, 60, 100, 10, 5, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0xFF, 0x2F, 0x00};
	Bytes form = {'F', 'O', 'R', 'M', 0,   0,   0, 0, 'X', 'M',
	              'I', 'D', 'E', 'V', 'N', 'T', 0, 0, 0,   (uint8_t)events.size()};
	form.insert(form.end(), events.begin(), events.end());
	// Sizes are big-endian and only the low byte is filled in. With 17 event bytes the form is 37
	// bytes long and this is 29; longer events must keep this size and the one in b[7] below 256.
	form[7] = (uint8_t)(form.size() - 8);
	Bytes b = {'M', 'I', 'D', 'I', 0, 0, 0, 0};
	b.resize(40, 0);
	b[7] = (uint8_t)(40 + form.size() - 8); // the loader's MIDI size leaves out the block header
	b.insert(b.end(), form.begin(), form.end());
	return b;
}

std::string gameText() {
	return "game id=puttputt gid=18 version=6 he=60 platform=dos features=xor pattern=puttputt method=kGenHEPc\n"
	       "room 1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "sound 3 room=1 hex{" +
	       hex(midiSound()) + " }\n";
}

// The order of the members matters: game must exist before write() puts the container into its
// folder, and both come before rig, whose callback reads game. The engine is then started in the
// constructor's body.
struct DrvGame {
	WrittenGame game{gameText()};
	bool written;
	ScriptRig rig{[this] { return game.record(); }};
	QuarnEngine &vm = rig.vm();
	explicit DrvGame(const Bytes &drv) : written(write(drv)) {
		EXPECT_TRUE(game.ok()) << game.error();
		EXPECT_EQ(rig.expectFatal([&] { EXPECT_EQ(vm.init().getCode(), Common::kNoError); }), "");
	}
	// An empty container writes no file at all, which is how the "no container" row gets its
	// missing file.
	bool write(const Bytes &drv) {
		if (drv.empty())
			return false;
		std::ofstream out(game.dir() + "/puttputt.drv", std::ios::binary);
		out.write((const char *)drv.data(), (std::streamsize)drv.size());
		return true;
	}
};

// The Miles bank written from the built-in AdLib instruments.
Bytes writtenBank() {
	const std::string b = TestSupport::fixtureBytes("quarn/he_sound/MIDPAK.AD");
	return Bytes(b.begin(), b.end());
}

TEST(QuarnPlayerHE, TheBankComesFromTheContainer) {
	const Bytes bank = writtenBank();
	DrvGame g(QuarnTest::drvContainer({{"OTHER.AD", Bytes(7, 1)}, {"MIDPAK.AD", bank}}));
	std::unique_ptr<Player_HE> player;
	EXPECT_EQ(g.rig.expectFatal([&] { player.reset(new Player_HE(&g.vm, new RecordingMidi)); }), "");
	ASSERT_TRUE(player);
	EXPECT_EQ(Bytes(player->bank(), player->bank() + player->bankSize()), bank) << "found past the first entry";
}

TEST(QuarnPlayerHE, TheWrittenBankHoldsEveryProgramAndPercussionSound) {
	const Bytes bank = writtenBank();
	Common::Array<Audio::MilesAdLibInstrument> timbres;
	ASSERT_EQ(Audio::readMilesAdLibTimbres(bank.data(), (uint32)bank.size(), timbres), nullptr);
	ASSERT_EQ(timbres.size(), 128u + 39u);
	for (uint i = 0; i < 128; ++i) {
		EXPECT_EQ(timbres[i].bankId, 0);
		EXPECT_EQ(timbres[i].patchId, i);
		EXPECT_EQ(timbres[i].transposition, -12) << "the rows sound an octave above the driver's note";
	}
	// The percussion sounds by key; each plays its key, an octave down as the programs do.
	for (uint i = 128; i < timbres.size(); ++i) {
		EXPECT_EQ(timbres[i].bankId, 127);
		// For example, key 35 has transposition 23 and key 85 has 73.
		EXPECT_EQ(timbres[i].transposition, timbres[i].patchId - 12);
	}
	EXPECT_EQ(timbres[128].patchId, 35);
	EXPECT_EQ(timbres.back().patchId, 85);
}

TEST(QuarnPlayerHE, DamagedContainersEndTheProgram) {
	Bytes zeroSize = QuarnTest::drvContainer({{"MIDPAK.AD", Bytes(40, 0)}});
	// Bytes 4 to 7 of an entry hold its big-endian size, after the four-byte tag.
	zeroSize[4] = zeroSize[5] = zeroSize[6] = zeroSize[7] = 0;
	Bytes thirty = QuarnTest::drvContainer({{"OTHER.AD", Bytes(10, 0)}});
	thirty[7] = 30;
	Bytes badTag = QuarnTest::drvContainer({{"MIDPAK.AD", QuarnTest::milesBank()}});
	badTag[0] = 'X';
	Bytes past = QuarnTest::drvContainer({{"MIDPAK.AD", QuarnTest::milesBank()}});
	// This byte of the size counts in units of 256, so the entry claims more bytes than the file
	// has.
	past[6] = 1;
	const struct {
		const char *name;
		Bytes drv;
		// A regular expression, as EXPECT_DEATH matches it against the error output; hence the
		// escaped dots.
		const char *text;
	} rows[] = {
	    {"no container", {}, "could not open puttputt\\.drv"},
	    {"an entry of 0 bytes", zeroSize, "entry of 0 bytes is shorter than its header"},
	    {"an entry of 30 bytes", thirty, "entry of 30 bytes is shorter than its header"},
	    {"an unknown tag", badTag, "unknown entry format"},
	    {"an entry past the end", past, "unexpected end of file"},
	    {"no bank entry", QuarnTest::drvContainer({{"OTHER.AD", Bytes(7, 1)}}), "could not find MIDPAK\\.AD entry"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		DrvGame g(r.drv);
		EXPECT_DEATH(delete new Player_HE(&g.vm, new RecordingMidi),
		             std::string("Player_HE::loadAdLibBank\\(\\): ") + r.text);
	}
}

TEST(QuarnPlayerHE, TheMusicVolumeScalesTheChannelVolumes) {
	DrvGame g(QuarnTest::drvContainer({{"MIDPAK.AD", writtenBank()}}));
	RecordingMidi *midi = new RecordingMidi;
	Player_HE player(&g.vm, midi);
	player.setMusicVolume(128);
	// Setting the music volume sends messages of its own, which must not be counted below.
	midi->sent.clear();
	player.send(0xB0 | 7 << 8 | 100 << 16);
	ASSERT_EQ(midi->sent.size(), 1u);
	// 100 * 128 / 256 = 50.
	EXPECT_EQ(midi->sent[0], (uint32)(0xB0 | 7 << 8 | 50 << 16));
	midi->sent.clear();
	player.setMusicVolume(256);
	// A new music volume is sent to all 16 channels at once, worked out from the volume each
	// channel asked for and not from the scaled one: channel 0 returns to 100, not 50, and channel
	// 1, which asked for nothing, gets 127.
	ASSERT_EQ(midi->sent.size(), 16u);
	EXPECT_EQ(midi->sent[0], (uint32)(0xB0 | 7 << 8 | 100 << 16)) << "channel 0 asked for 100";
	EXPECT_EQ(midi->sent[1], (uint32)(0xB1 | 7 << 8 | 127 << 16));
}

TEST(QuarnPlayerHE, AnXMIDISoundPlaysOnTheDriversTimer) {
	DrvGame g(QuarnTest::drvContainer({{"MIDPAK.AD", writtenBank()}}));
	RecordingMidi *midi = new RecordingMidi;
	Player_HE player(&g.vm, midi);
	player.setMusicVolume(128);
	player.startSound(3);
	EXPECT_EQ(player.getSoundStatus(3), 1);
	EXPECT_EQ(player.getSoundStatus(4), 0);
	// Drops what the volume change and the start may have sent, so the track's own first event
	// comes first.
	midi->sent.clear();
	midi->tick(40);
	ASSERT_GE(midi->sent.size(), 2u);
	EXPECT_EQ(midi->sent[0], (uint32)(0xB0 | 7 << 8 | 50 << 16)) << "scaled on its way";
	// The mask leaves out the velocity; only the note-on status and key 60 are compared.
	EXPECT_EQ(midi->sent[1] & 0xFFFF, (uint32)(0x90 | 60 << 8));

	player.startSound(30); // no such sound: the music goes on
	EXPECT_EQ(player.getSoundStatus(3), 1);
	player.stopSound(4);
	EXPECT_EQ(player.getSoundStatus(3), 1) << "another sound stops nothing";
	player.stopSound(3);
	EXPECT_EQ(player.getSoundStatus(3), 0);
	EXPECT_EQ(player.getMusicTimer(), 0);
}

} // namespace
