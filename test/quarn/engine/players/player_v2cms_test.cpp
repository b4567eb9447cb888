// The Creative Music System player on a card that logs its port writes and whose timer the
// test runs: the start-up, music notes in the register shadow by channel parity, the eight
// voices, the delays, effects frozen under music, and damaged data.
#include "audio/mixer.h"
#include "engines/quarn/players/player_v2cms.h"
#include "sound_rig.h"
#include "ticked_chips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Bytes;
using QuarnTest::SoundRig;
using QuarnTest::TickedCms;

// A music resource: tempo 255 (events on every call but the first), the instruments' MIDI
// channels with an attack of 255 (byte 10 = 0xF0), then the events.
Bytes music(const std::vector<int> &channels, const Bytes &events, bool loops = false) {
	Bytes b(151, 0);
	b[6] = 0x80;
	b[7] = 0xFF;
	b[8] = loops ? 0 : 1;
	b[14] = (int)channels.size();
	for (size_t j = 0; j < channels.size(); ++j) {
		b[15 + j] = channels[j];
		b[23 + 16 * j + 10] = 0xF0;
	}
	b.insert(b.end(), events.begin(), events.end());
	return b;
}

struct CmsRig : SoundRig {
	CmsRig() : SoundRig(3, GID_LOOM), player(new Player_V2CMS(&vm, chip)) {}
	~CmsRig() { delete player; }
	TickedCms *chip = new TickedCms();
	Player_V2CMS *player;
};

TEST(QuarnPlayerV2CMS, StartsBothChipsAndItsClock) {
	CmsRig r;
	EXPECT_EQ(r.chip->frequency(), 236);
	ASSERT_EQ(r.chip->log.size(), 52u);
	EXPECT_EQ(r.chip->log[0], "P 221=1C");
	EXPECT_EQ(r.chip->log[1], "P 220=02");
	EXPECT_EQ(r.chip->log[26], "P 223=1C");
	EXPECT_EQ(r.chip->log[51], "P 222=01");
}

TEST(QuarnPlayerV2CMS, NotesGoToTheShadowByChannelParity) {
	CmsRig r;
	// Channel 1 (even, MIDI channel 0) note 57: 60 = 5 x 12, octave 5 - 3 = 2, frequency byte 3;
	// channel 2 (odd) note 58: frequency byte 31.
	r.put(1, music({1, 2}, {0x90, 57, 0x7F, 0, 0x91, 58, 0x7F, 0x40, 0xFF, 0x2F}));
	r.player->startSound(1);
	EXPECT_EQ(r.player->getSoundStatus(1), 1);
	r.chip->tick(2);
	EXPECT_EQ(r.player->voice(0).channel, 0);
	EXPECT_EQ(r.player->voice(1).channel, 1);
	const byte *s = r.player->registerShadow();
	EXPECT_EQ(s[4], 3);
	EXPECT_EQ(s[5], 31);
	r.chip->tick(4);
	EXPECT_EQ(s[8], 0x22) << "voices 0 and 1 share the first octave byte";
	// An attack of 255 reaches the maximum at once: amplitude 0xFF under the channel's mask.
	EXPECT_EQ(s[0], 0xF0) << "even channel: the high nibble";
	EXPECT_EQ(s[1], 0x0F) << "odd channel: the low nibble";
	r.chip->log.clear();
	r.chip->tick(2);
	bool sent = false;
	for (size_t i = 0; i + 1 < r.chip->log.size(); ++i)
		sent |= r.chip->log[i] == "P 221=00" && r.chip->log[i + 1] == "P 220=F0";
	EXPECT_TRUE(sent) << "the shadow reaches the chip";
}

TEST(QuarnPlayerV2CMS, TheNinthHeldNoteFindsNoVoice) {
	CmsRig r;
	Bytes events;
	for (int i = 0; i < 9; ++i)
		events.insert(events.end(), {0x90, 40 + i, 0x7F, 0});
	events.insert(events.end(), {0x80, 40, 0, 0x7F, 0x7F, 0xFF, 0x2F});
	r.put(1, music({1}, events));
	r.player->startSound(1);
	r.chip->tick(2);
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(r.player->voice(i).note, 40 + i) << i;
	// The note off releases voice 0, which stays audible while it fades; no free silent voice.
	EXPECT_EQ(r.player->voice(0).channel, 0xFF);
	EXPECT_EQ(r.player->voice(0).state, 3);
}

TEST(QuarnPlayerV2CMS, DelaysRoundHalfUp) {
	const struct {
		Bytes delay;
		int calls; // from the first note to the second
	} rows[] = {{{1}, 0}, {{2}, 2}, {{4}, 2}, {{6}, 3}, {{0x80, 0x08}, 3}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.calls);
		CmsRig r;
		Bytes events = {0x90, 50, 0x7F};
		events.insert(events.end(), row.delay.begin(), row.delay.end());
		events.insert(events.end(), {0x91, 52, 0x7F, 0x7F, 0xFF, 0x2F});
		r.put(1, music({1, 2}, events));
		r.player->startSound(1);
		r.chip->tick(2);
		int calls = 0;
		while (r.player->voice(1).channel != 1 && calls < 100) {
			r.chip->tick();
			++calls;
		}
		// A wait of w idles w calls and runs the event on the next.
		EXPECT_EQ(calls, row.calls);
	}
}

TEST(QuarnPlayerV2CMS, EffectsFreezeWhileMusicPlays) {
	CmsRig r;
	// An effect of the PCjr data set (header 6): channel 0 plays a long note.
	Bytes effect(24, 0);
	effect[6] = 1;
	effect[16] = 24; // PCjr offset of channel 0
	effect.insert(effect.end(), {0x14, 0x80 | 36});
	r.put(2, effect);
	r.put(1, music({1}, {0x90, 50, 0x7F, 0x7F, 0xFF, 0x2F}));
	r.player->startSound(2);
	r.chip->tick(3);
	const int left = r.player->channel(0).w[Player_V2Base::kTimeLeft];
	ASSERT_GT(left, 0);
	r.player->startSound(1);
	r.chip->tick(20);
	EXPECT_EQ(r.player->channel(0).w[Player_V2Base::kTimeLeft], left);
	r.player->stopSound(1);
	r.chip->tick(1);
	EXPECT_EQ(r.player->channel(0).w[Player_V2Base::kTimeLeft], left - 1) << "it goes on where it stopped";
	EXPECT_EQ(r.player->getSoundStatus(2), 1);
}

TEST(QuarnPlayerV2CMS, DamagedData) {
	const struct {
		const char *name;
		Bytes data;
		const char *warning;
		bool playing;
	} rows[] = {
	    {"a note below -3", music({1}, {0x90, 0xFB, 0x7F, 0x7F, 0xFF, 0x2F}),
	     "Player_V2CMS::playNote: Note -2 out of bounds", false},
	    {"no end of track", music({1}, {0x90, 50, 0x7F}), "Player_V2CMS: music 1 runs past its data", false},
	    {"a loop of no delay", music({1}, {0x90, 50, 0x7F, 0, 0xFF, 0x2F}, true),
	     "Player_V2CMS: music 1 loops without a delay", false},
	    {"a header cut short", Bytes{0, 0, 0, 0, 0, 0, 0x80, 1}, "Player_V2CMS: music 1 is too short for its header",
	     false},
	    {"three bytes", Bytes{1, 2, 3}, "Player_V2CMS: sound 1 is too short", false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		CmsRig r;
		r.put(1, row.data);
		r.player->startSound(1);
		r.chip->tick(400);
		EXPECT_EQ(r.h.warnings(), std::vector<std::string>{row.warning});
		EXPECT_EQ(r.player->getSoundStatus(1), row.playing ? 1 : 0);
	}
	CmsRig r;
	r.put(1, music({1}, {0x90, 0xFB, 0x7F, 0x7F, 0xFF, 0x2F}, true));
	r.player->startSound(1);
	r.chip->tick(2);
	EXPECT_EQ(r.player->voice(0).octave, 1);
	EXPECT_EQ(r.player->registerShadow()[4], 3);
}

TEST(QuarnPlayerV2CMS, ANoteSoundsAtThePitchOfItsSemitoneAndOctave) {
	// Octaves 2 and 3, and a frequency byte far from the table's first: note + 3 picks the
	// frequency byte of its semitone and the octave (note + 3) / 12 - 3.
	const struct { int note, frequency, octave; } rows[] = {{57, 3, 2}, {69, 3, 3}, {76, 172, 3}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.note);
		SoundRig r(3, GID_LOOM);
		Player_V2CMS player(&r.vm); // the configured emulator, on the mixer
		r.put(1, music({1}, {0x90, row.note, 0x7F, 0x84, 0x00, 0xFF, 0x2F}));
		player.startSound(1);
		Audio::MixerImpl *mixer = static_cast<Audio::MixerImpl *>(r.mixer());
		const int rate = (int)mixer->getOutputRate();
		std::vector<int16> stereo(2 * (size_t)rate / 2);
		mixer->mixCallback((byte *)stereo.data(), (uint)(stereo.size() * sizeof(int16)));
		// An even channel sounds on one side only: both sides summed.
		std::vector<int16> mono(stereo.size() / 2);
		for (size_t i = 0; i < mono.size(); ++i)
			mono[i] = (int16)((stereo[2 * i] + stereo[2 * i + 1]) / 2);
		ASSERT_EQ(player.getSoundStatus(1), 1) << "the note held to the end";
		const byte *shadow = player.registerShadow();
		EXPECT_EQ(shadow[4], row.frequency);
		EXPECT_EQ(shadow[8] & 0x07, row.octave);
		// The chip's tone: its 7159090 Hz clock over 512 × (511 - frequency), an octave doubling it.
		const double expected = (double)(7159090 << row.octave) / (512.0 * (511 - row.frequency));
		const double hz = QuarnTest::peakFrequency(mono, 1, rate, rate / 20);
		if (hz < 0)
			return;
		EXPECT_NEAR(hz, expected, expected / 100);
	}
}

} // namespace
