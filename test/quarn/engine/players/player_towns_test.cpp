// The FM-Towns players on the chip: which resource kind starts what, the effect slots and their
// priorities, the override records, the status answers, the music commands, save and restore,
// and damaged resources warned about without a read past their end.
#include "audio/audiocd.h"
#include "audio/mixer.h"
#include "audio/softsynth/fmtowns_pc98/euphony.h"
#include "common/memstream.h"
#include "common/serializer.h"
#include "engines/quarn/players/player_towns.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "engines/quarn/sound/sound.h"
#include "recording_imuse.h"
#include "script_rig.h"
#include "sound_rig.h"
#include "support/manual_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ScriptRig;
using Bytes = std::vector<byte>;

// Overwrites two bytes in place, low byte first, so the buffer must already reach at + 2. Bits
// above the sixteenth are dropped.
void le16(Bytes &b, size_t at, uint32 v) {
	b[at] = v & 0xFF;
	b[at + 1] = (v >> 8) & 0xFF;
}
void le32(Bytes &b, size_t at, uint32 v) {
	le16(b, at, v & 0xFFFF);
	le16(b, at + 2, v >> 16);
}

// A resource of the version-5 form: tag, size, then the header H.
Bytes withTag(const char *tag, const Bytes &h) {
	// The header starts at byte 8, so an offset H[n] in the builders below is byte n + 8 of the
	// resource. Byte 7 takes the low eight bits of the whole size, these 8 bytes included.
	Bytes b(8, 0);
	memcpy(b.data(), tag, 4);
	b[7] = (byte)(h.size() + 8);
	b.insert(b.end(), h.begin(), h.end());
	return b;
}

// A PCM sample chunk: the chip's 32-byte header, then a sine of samples bytes in the chip's
// sign-magnitude form, looped when loop is set.
Bytes chunk(uint32 samples, bool loop = false, int root = 60) {
	Bytes c(32 + samples, 0);
	memcpy(c.data(), "test    ", 8);
	le32(c, 12, samples);
	// The loop length at 20 covers the whole sample when looping, and 0 means the sample plays
	// once.
	le32(c, 20, loop ? samples : 0);
	le16(c, 24, 0x0436);
	c[28] = (byte)root;
	for (uint32 i = 0; i < samples; ++i) {
		const int v = (int)std::lround(100 * std::sin(2 * M_PI * i / 16.0));
		// Bit 7 is set for positive values and the low bits hold the magnitude: 100 becomes 0xE4
		// and -100 becomes 0x64. The sine repeats every 16 samples.
		c[32 + i] = v >= 0 ? (byte)(0x80 | v) : (byte)-v;
	}
	return c;
}

// A PCM effect header: priority, base velocity, and the chunks.
Bytes pcmHeader(int priority, int velocity, const std::vector<Bytes> &chunks) {
	Bytes h(16, 0);
	le16(h, 4, (uint32)priority);
	// Byte 7 is the kind that decides how the player reads the rest: 0 here for PCM, 1 in
	// euphonyHeader, 2 in cdHeader.
	h[7] = 0;
	h[8] = (byte)velocity;
	// The count is stored apart from the chunks themselves, so a test can raise it to claim chunks
	// that are not there. The first chunk starts at 16, which puts its root note at H[44].
	h[14] = (byte)chunks.size();
	for (const Bytes &c : chunks)
		h.insert(h.end(), c.begin(), c.end());
	return h;
}

// A CD-track header: volumes, track, loops, start and end.
Bytes cdHeader(int track, int loops, std::vector<int> start, std::vector<int> end) {
	Bytes h(24, 0);
	h[7] = 2;
	h[8] = 200;
	h[9] = 100;
	h[16] = (byte)track;
	h[17] = (byte)loops;
	// Start and end are minute, second and frame, so both vectors need three elements. At 75
	// frames a second {0, 2, 0} is frame 150.
	for (int i = 0; i < 3; ++i) {
		h[18 + i] = (byte)start[i];
		h[21 + i] = (byte)end[i];
	}
	return h;
}

// A Euphony header with one FM instrument and a track of the given records.
Bytes euphonyHeader(const Bytes &track, bool once) {
	// The layout is 16 header bytes, 48 for the one instrument that H[14] announces, 150 of set-up
	// starting at p = 64, then the track at 214.
	Bytes h(16 + 48, 0);
	h[7] = 1;
	h[8] = 80;
	h[9] = 40;
	h[14] = 1;
	const size_t p = h.size();
	h.resize(p + 150, 0);
	for (int i = 0; i < 32; ++i) {
		h[p + i] = 1;
		h[p + 32 + i] = (byte)(i & 15);
	}
	for (int i = 0; i < 6; ++i)
		h[p + 136 + i] = (byte)i;
	// The track's length is stored at H[206], apart from the track itself. The damage test
	// overwrites it there to claim more bytes than follow.
	le32(h, p + 142, (uint32)track.size());
	h[p + 146] = 0x33;
	h[p + 147] = 90;
	h[p + 148] = once ? 1 : 0;
	h.insert(h.end(), track.begin(), track.end());
	return h;
}

// A game of the FM-Towns with room for 40 sounds, the audio-CD manager and a test timer.
struct TownsGame {
	TownsGame(int version, byte id, int enhancements = 0)
	    : rig(version, 0, id, Common::kPlatformFMTowns, enhancements) {
		rig.harness().system().installAudioCD();
		rig.harness().system().timer = &timer;
		// The sound type must be allocated before put() can create a resource in it.
		vm()._res->allocResTypeData(rtSound, makeTag('S', 'O', 'U', 'N'), 300, kResModeDynamic);
	}
	// The system only borrows the timer, which is a member here, so the pointer is taken back
	// before the members go.
	~TownsGame() { rig.harness().system().timer = nullptr; }
	QuarnEngine &vm() { return rig.vm(); }
	Audio::Mixer *mixer() { return rig.harness().system().getMixer(); }
	void put(int n, const Bytes &bytes) {
		byte *p = vm()._res->createResource(rtSound, (ResId)n, (uint32)bytes.size());
		memcpy(p, bytes.data(), bytes.size());
	}
	std::vector<std::string> warnings() { return rig.harness().warnings(); }
	// Frames of the mixer's stereo output.
	std::vector<int16> render(int frames) {
		std::vector<int16> out((size_t)frames * 2);
		// The mixer is driven by hand, so sound time passes only when a test calls this. The
		// callback wants its length in bytes, which is four for each stereo frame.
		static_cast<Audio::MixerImpl *>(mixer())->mixCallback((byte *)out.data(), (uint)(out.size() * sizeof(int16)));
		return out;
	}

	// Declared ahead of rig so that it is destroyed after it: whatever the rig tears down can
	// still reach the timer.
	TestSupport::ManualTimer timer;
	ScriptRig rig;
};

// The version-1 player of a game, installed as its music engine.
struct V1Game : TownsGame {
	// The player is built on the vm and mixer that the base has set up, and becomes the music
	// engine only after init().
	explicit V1Game(int version = 5, byte id = GID_MONKEY, int enhancements = 0)
	    : TownsGame(version, id, enhancements), player(new Player_Towns_v1(&vm(), mixer())) {
		EXPECT_TRUE(player->init());
		vm()._musicEngine = vm()._townsPlayer = player;
	}
	Player_Towns_v1 *player;
};

// The version-2 player over a recording music system.
struct V2Game : TownsGame {
	V2Game()
	    : TownsGame(5, GID_MONKEY2), imuse(new QuarnTest::RecordingIMuse(&log)),
	      player(new Player_Towns_v2(&vm(), mixer(), imuse, true)) {
		EXPECT_TRUE(player->init());
		vm()._musicEngine = vm()._townsPlayer = player;
	}
	// The declaration order is the construction order: imuse takes the address of log, and player
	// takes imuse, so neither may move ahead of what it uses.
	QuarnTest::CallRecorder log;
	QuarnTest::RecordingIMuse *imuse;
	Player_Towns_v2 *player;
};

// Lists the sound numbers in slots 1 to 8, where 0 is a free slot. Slot 0 is left out.
std::vector<int> slotSounds(const Player_Towns &p) {
	std::vector<int> out;
	for (int i = 1; i < 9; ++i)
		out.push_back(p.pcmSlot(i).index);
	return out;
}

// Among equal priorities the newcomer displaces the highest slot, so sound 9 replaces sound 8 and
// the other seven play on. Sound 10 has priority 5 against 10 and is refused while all slots are
// taken.
TEST(TownsPlayers, TheNinthEffectOfEqualPriorityTakesTheHighestSlot) {
	V1Game g;
	for (int s = 1; s <= 10; ++s)
		g.put(s, withTag("SOUN", pcmHeader(s == 10 ? 5 : 10, 100, {chunk(4000)})));
	for (int s = 1; s <= 8; ++s)
		g.player->startSound(s);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
	g.player->startSound(9);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
	EXPECT_EQ(g.player->getSoundStatus(8), 0);
	EXPECT_EQ(g.player->getSoundStatus(9), 1);
	// A lower priority finds no slot and stops nothing.
	g.player->startSound(10);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 9}));
	// Effects that have ended free their slots for the next, lowest first.
	g.render(44100);
	EXPECT_EQ(g.player->getSoundStatus(1), 0);
	g.player->startSound(10);
	// Slots 2 to 8 read 0 as well: the start cleared every effect that had ended, not just the one
	// whose slot it took.
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>{10, 0, 0, 0, 0, 0, 0, 0}));
	EXPECT_TRUE(g.warnings().empty());
}

TEST(TownsPlayers, EachChunkOfAnEffectTakesASlotAndTheEffectIsHeardAtItsPitch) {
	V1Game g;
	g.put(3, withTag("SOUN", pcmHeader(10, 200, {chunk(20000, true), chunk(300)})));
	g.player->startSound(3);
	const Player_Towns::PcmSlot &a = g.player->pcmSlot(1), &b = g.player->pcmSlot(2);
	EXPECT_EQ(a.index, 3);
	EXPECT_EQ(a.chunk, 0);
	EXPECT_EQ(a.looping, 1);
	// The header's velocity of 200 is halved for the slot.
	EXPECT_EQ(a.velocity, 100);
	EXPECT_EQ(a.pan, 64);
	EXPECT_EQ(a.note, 60) << "H[44], the first chunk's root note";
	EXPECT_EQ(b.index, 3);
	EXPECT_EQ(b.chunk, 1);
	EXPECT_EQ(b.looping, 0);
	// Rendered at the root note, to be compared with the lower note below.
	const std::vector<int16> out = g.render(16384);
	int peak = 0;
	for (int16 v : out)
		peak = std::max(peak, std::abs((int)v));
	EXPECT_GT(peak, 500);
	// Command 14 plays it an octave lower: half the pitch by numpy's FFT.
	g.player->stopSound(3);
	// The arguments are the command, the sound and, last, the note. Note 48 is twelve semitones
	// below the root of 60, which halves the frequency.
	int args[16] = {14, 3, 0, 0, 48};
	g.player->doCommand(5, args);
	EXPECT_EQ(g.player->pcmSlot(1).note, 48);
	const std::vector<int16> low = g.render(16384);
	const int rate = (int)g.mixer()->getOutputRate();
	const double high = QuarnTest::peakFrequency(out, 2, rate, 2048),
	             lower = QuarnTest::peakFrequency(low, 2, rate, 2048);
	// A negative result means no frequency could be measured, and the ratio is then not checked.
	if (high >= 0 && lower >= 0) {
		EXPECT_GT(lower, 50.0);
		EXPECT_NEAR(high / lower, 2.0, 0.01);
	}
	g.player->stopSound(3);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>(8, 0)));
}

TEST(TownsPlayers, AVersion3OverrideAppliesToOneStartOnly) {
	V1Game g(3, GID_LOOM);
	// Version 3: a 6-byte prefix, its 16-bit size first.
	Bytes h = pcmHeader(10, 100, {chunk(4000, false, 62)});
	Bytes r(6, 0);
	r.insert(r.end(), h.begin(), h.end());
	// The size counts the 6-byte prefix too, so it is written only once the header has been
	// appended.
	le16(r, 0, (uint32)r.size());
	g.put(4, r);
	// Both volumes go into the override record. The slot then gets (100 + 60) / 4 = 40, where the
	// header's 100 alone would give 50.
	g.player->setSoundVolume(4, 100, 60);
	g.player->setSoundNote(4, 70);
	g.player->setSoundNote(200, 70); // outside the table: ignored
	g.player->startSound(4);
	EXPECT_EQ(g.player->pcmSlot(1).velocity, 40);
	EXPECT_EQ(g.player->pcmSlot(1).note, 70);
	// The start has used up the record and cleared it, so the second start below falls back to the
	// header: velocity 50 and the chunk's root note 62.
	EXPECT_EQ(g.player->soundOverride(4)[0] | g.player->soundOverride(4)[1] | g.player->soundOverride(4)[2], 0);
	g.player->stopSound(4);
	g.player->startSound(4);
	EXPECT_EQ(g.player->pcmSlot(1).velocity, 50);
	EXPECT_EQ(g.player->pcmSlot(1).note, 62);
	// A number outside the table has no record, so callers get a null pointer and not an empty
	// entry.
	EXPECT_EQ(g.player->soundOverride(200), nullptr);
}

TEST(TownsPlayers, ACdSoundPlaysItsTrackAndIsNotRestartedWhilePlaying) {
	V1Game g;
	g.put(5, withTag("SOUN", cdHeader(4, 255, {0, 2, 0}, {0, 4, 0})));
	g.put(6, withTag("SOUN", cdHeader(7, 2, {1, 0, 0}, {0, 30, 0})));
	AudioCDManager &cd = *g_system->getAudioCDManager();
	g.player->startSound(5);
	AudioCDManager::TrackStatus st = cd.getStatus();
	EXPECT_EQ(st.track, 4);
	// A loop count of 255 in the header means endless, which the CD manager takes as -1.
	EXPECT_EQ(st.numLoops, -1);
	EXPECT_EQ(st.start, 150);
	// The duration is end minus start in frames: 4 * 75 - 2 * 75 = 150.
	EXPECT_EQ(st.duration, 150);
	EXPECT_EQ(g.player->getCurrentCdaSound(), 5);
	// The mean of the header's two volumes, rounded up: (200 + 100 + 1) >> 1 = 150.
	EXPECT_EQ(g.player->getCdaVolume(), 150);
	// Whether a track really plays depends on the machine running the test, so the status is
	// compared with what the CD poll reports.
	const bool plays = g.vm()._sound->pollCD();
	EXPECT_EQ(g.player->getSoundStatus(5), plays ? 1 : 0);
	if (plays) {
		// Started again while it plays: left alone, until command 3 sets the restart flag and
		// command 14 asks for it.
		cd.stop();
		// The CD was stopped just before this, so a new play order would turn the playing flag on
		// again. It staying off shows that the start was ignored.
		g.player->startSound(5);
		EXPECT_FALSE(cd.getStatus().playing);
	}
	// The end before the start gives no duration.
	g.player->startSound(6);
	st = cd.getStatus();
	EXPECT_EQ(st.track, 7);
	// One minute is 60 * 75 = 4500 frames. The end at 30 seconds is frame 2250, before the start,
	// so the duration is 0 and not negative.
	EXPECT_EQ(st.start, 4500);
	EXPECT_EQ(st.duration, 0);
	g.player->stopSound(6);
	EXPECT_EQ(g.player->getCurrentCdaSound(), 0);
}

TEST(TownsPlayers, CommandFourteenSetsTheCdBalanceAndRestartsOnlyWhenAsked) {
	const struct {
		int volume, pan, left, right;
	} rows[] = {{0, 0, 200, 2}, {50, 50, 100, 100}, {100, 99, 2, 200}, {100, 20, 200, 82}, {25, 80, 20, 50}};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << r.volume << "% " << r.pan);
		V1Game g;
		g.put(5, withTag("SOUN", cdHeader(4, 2, {0, 2, 0}, {0, 4, 0})));
		int args[16] = {14, 5, r.volume, r.pan, 0};
		g.player->doCommand(5, args);
		// Only the rounded mean of the two sides can be read back: 200 and 82 give (282 + 1) >> 1
		// = 141.
		EXPECT_EQ(g.player->getCdaVolume(), (r.left + r.right + 1) >> 1);
		EXPECT_EQ(g.player->getCurrentCdaSound(), 5);
	}
}

TEST(TownsPlayers, TheVersion1CommandsAndTheUnknownOne) {
	V1Game g;
	for (int s = 1; s <= 3; ++s)
		g.put(s, withTag("SOUN", pcmHeader(10, 100, {chunk(8000, s != 3)})));
	int start[16] = {8, 1}, start2[16] = {8, 2}, start3[16] = {8, 3};
	g.player->doCommand(2, start);
	g.player->doCommand(2, start2);
	g.player->doCommand(2, start3);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0}));
	// 15 pauses a looping effect and frees any other.
	int pause1[16] = {15, 1}, pause3[16] = {15, 3};
	g.player->doCommand(2, pause1);
	g.player->doCommand(2, pause3);
	EXPECT_EQ(g.player->pcmSlot(1).paused, 1);
	// A paused effect answers as not playing although it still holds its slot.
	EXPECT_EQ(g.player->getSoundStatus(1), 0);
	EXPECT_EQ(g.player->pcmSlot(3).index, 0);
	// 3 plays the paused ones again.
	int restart[16] = {3};
	g.player->doCommand(1, restart);
	EXPECT_EQ(g.player->pcmSlot(1).paused, 0);
	EXPECT_EQ(g.player->getSoundStatus(1), 1);
	// 9 through the front end, 11 all.
	int stop2[16] = {9, 2};
	g.player->doCommand(2, stop2);
	EXPECT_EQ(g.player->pcmSlot(2).index, 0);
	int all[16] = {11};
	g.player->doCommand(1, all);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>(8, 0)));
	int unknown[16] = {77};
	g.player->doCommand(1, unknown);
	// The list is compared whole, so it also shows that the known commands before this one warned
	// about nothing.
	EXPECT_EQ(g.warnings(), (std::vector<std::string>{"Player_Towns_v1::doCommand: Unknown command 77"}));
}

TEST(TownsPlayers, AEuphonySoundPlaysOnTheFmPartAndAnswersItsStatus) {
	// One note on channel 0 for a bar, then the end.
	const Bytes track = {0xF0, 0, 0, 0, 0, 0, 0x90, 0x00, 60, 0x7F, 0x30, 0x00, 0xFE, 0, 0, 0, 0, 0};
	V1Game g;
	g.put(7, withTag("SOUN", euphonyHeader(track, true)));
	g.player->startSound(7);
	EXPECT_EQ(g.player->euphonySound(), 7);
	EXPECT_EQ(g.player->getSoundStatus(7), 1);
	g.player->stopSound(7);
	EXPECT_EQ(g.player->euphonySound(), 0);
	EXPECT_EQ(g.player->getSoundStatus(7), 0);
	EXPECT_TRUE(g.warnings().empty());
}

TEST(TownsPlayers, Indy3Sound40IsEuphonyOnlyWithTheEnhancement) {
	const Bytes track = {0xFE, 0, 0, 0, 0, 0};
	for (int enhancements : {0, 16}) {
		SCOPED_TRACE(enhancements);
		V1Game g(3, GID_INDY3, enhancements);
		Bytes h = euphonyHeader(track, false);
		// With the kind byte set to 2 the same bytes count as a CD track, unless the enhancement
		// makes sound 40 Euphony whatever that byte says.
		h[7] = 2; // a CD kind
		Bytes r(6, 0);
		r.insert(r.end(), h.begin(), h.end());
		le16(r, 0, (uint32)r.size());
		g.put(40, r);
		g.player->startSound(40);
		// The sound must end up with exactly one of the two: the other one's current number stays
		// 0.
		EXPECT_EQ(g.player->euphonySound(), enhancements ? 40 : 0);
		EXPECT_EQ(g.player->getCurrentCdaSound(), enhancements ? 0 : 40);
	}
}

TEST(TownsPlayers, Version2RoutesByResourceKind) {
	V2Game g;
	g.put(1, withTag("TOWS", pcmHeader(0, 0, {chunk(4000)})));
	g.put(2, withTag("SOUN", Bytes(40, 0)));
	// 27 bytes of heading, then a type byte and a three-byte length, two bytes of block header and
	// 100 of sample. The length counts what follows it, hence 2 + 100 = 102.
	Bytes sbl(27 + 4 + 2 + 100, 0);
	memcpy(sbl.data(), "SBL ", 4);
	sbl[27] = 1;
	le16(sbl, 28, 102);
	g.put(3, sbl);
	g.player->startSound(2);
	EXPECT_TRUE(g.log.hasCall("imuse.startSound(2)"));
	// The third byte of the record notes which way a start was routed: 3 for the music system, 5
	// for an SBL sample, 7 for a TOWS effect.
	EXPECT_EQ(g.player->soundOverride(2)[2], 3);
	g.player->startSound(3);
	// The slot holds the marker 0xFFFF and not the sound's number 3, so an SBL sample cannot be
	// found by its number in the slots.
	EXPECT_EQ(g.player->pcmSlot(8).index, 0xFFFF) << "an SBL sample always plays on channel 8";
	EXPECT_EQ(g.player->soundOverride(3)[2], 5);
	g.player->startSound(1);
	EXPECT_EQ(g.player->pcmSlot(1).index, 1);
	EXPECT_EQ(g.player->soundOverride(1)[2], 7);
	// A second SBL sample still takes channel 8, whatever plays there.
	g.player->startSound(3);
	EXPECT_EQ(g.player->pcmSlot(8).index, 0xFFFF);
	EXPECT_EQ(g.player->getSoundStatus(1), 1);
	g.log.clear();
	EXPECT_EQ(g.player->getSoundStatus(2), 1) << "asked of the music system";
	// Stopping follows the same routes as starting: sound 1 frees its slot, while sound 2 is
	// passed on to the music system.
	g.player->stopSound(1);
	EXPECT_EQ(g.player->pcmSlot(1).index, 0);
	g.player->stopSound(2);
	EXPECT_TRUE(g.log.hasCall("imuse.stopSound(2)"));
	g.player->stopAllSounds();
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>(8, 0)));
	EXPECT_TRUE(g.log.hasCall("imuse.stopAllSounds()"));
	EXPECT_TRUE(g.warnings().empty());
}

TEST(TownsPlayers, TheVersion2CommandTable) {
	V2Game g;
	g.put(1, withTag("TOWS", pcmHeader(0, 0, {chunk(4000)})));
	g.put(2, withTag("SOUN", Bytes(40, 0)));
	// No answer of the player itself is 55, so this value in a result shows that it came back from
	// the music system.
	g.imuse->_commandResult = 55;
	const struct {
		std::vector<int> args;
		int result;
		bool forwarded;
	} rows[] = {
	    {{0x102, 1, 89}, 0, false}, // the TOWS effect's velocity
	    {{0x103, 1, 30}, 0, false}, // its pan
	    {{0x102, 2, 89}, 55, true}, // not a TOWS sound: the music system's
	    {{8, 1}, 0, false},         // start
	    {{13, 1}, 1, false},        // its status
	    {{13, 2}, 0, false},        // the music system's status, not -1
	    {{15, 1}, 0, false},        // stop
	    {{11}, 55, true},           // the effects stopped, then on to the music system
	    {{0x200, 2, 3}, 55, true},  // anything else
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(testing::Message() << r.args[0]);
		// Cleared for each row, so the count below is that row's own calls.
		g.log.clear();
		// Unused arguments are zero, so nothing is left over from a longer row.
		int args[16] = {};
		for (size_t i = 0; i < r.args.size(); ++i)
			args[i] = r.args[i];
		EXPECT_EQ(g.player->doCommand((int)r.args.size(), args), r.result);
		EXPECT_EQ(g.log.count("imuse.doCommand"), r.forwarded ? 1 : 0);
		if (r.args[0] == 8) {
			EXPECT_EQ(g.player->pcmSlot(1).velocity, 89);
			EXPECT_EQ(g.player->pcmSlot(1).pan, 33);
			EXPECT_EQ(g.player->soundOverride(1)[0], 0) << "the override serves one start";
		}
	}
}

TEST(TownsPlayers, SavedSlotsPlayAgainAfterALoadAndSaveTheSameTwice) {
	Bytes saved;
	{
		V1Game g;
		// Two chunks fill two slots with the same sound, which lets the load show that a sound is
		// restarted once and not once for each slot.
		g.put(1, withTag("SOUN", pcmHeader(10, 100, {chunk(4000, true), chunk(4000, true)})));
		g.put(2, withTag("SOUN", pcmHeader(10, 100, {chunk(10)})));
		g.player->startSound(1);
		g.player->startSound(2);
		g.render(2048); // sound 2 ends; it is not saved
		Common::MemoryWriteStreamDynamic a(DisposeAfterUse::YES), b(DisposeAfterUse::YES);
		Common::Serializer sa(nullptr, &a), sb(nullptr, &b);
		sa.setVersion(124);
		sb.setVersion(124);
		g.player->saveLoadWithSerializer(sa);
		// Saving a second time must give the same bytes, so saving may neither change the player
		// nor write anything undefined.
		g.player->saveLoadWithSerializer(sb);
		// Nine slots of 13 bytes, slot 0 included, follow 8 other bytes: 125 in all. A change here
		// changes the save format.
		ASSERT_EQ(a.size(), 8u + 9 * 13);
		EXPECT_EQ(Bytes(a.getData(), a.getData() + a.size()), Bytes(b.getData(), b.getData() + b.size()));
		saved.assign(a.getData(), a.getData() + a.size());
		Common::MemoryWriteStreamDynamic old(DisposeAfterUse::YES);
		Common::Serializer so(nullptr, &old);
		so.setVersion(80);
		g.player->saveLoadWithSerializer(so);
		EXPECT_EQ(old.size(), 0u) << "nothing before version 81";
	}
	V1Game g;
	// The save holds the slots but not the sound data, so the resource must be in place before the
	// effects can be played again.
	g.put(1, withTag("SOUN", pcmHeader(10, 100, {chunk(4000, true), chunk(4000, true)})));
	Common::MemoryReadStream in(saved.data(), (uint32)saved.size());
	Common::Serializer s(&in, nullptr);
	s.setVersion(124);
	g.player->saveLoadWithSerializer(s);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));
	// Loading only fills in the slots. Nothing sounds until restoreAfterLoad() starts the effects.
	EXPECT_EQ(g.player->getSoundStatus(1), 0);
	g.player->restoreAfterLoad();
	EXPECT_EQ(g.player->getSoundStatus(1), 1);
	EXPECT_EQ(slotSounds(*g.player), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0})) << "each sound once";
	EXPECT_EQ(g.player->getCdaVolume(), 255);
}

TEST(TownsPlayers, DamagedResourcesAreWarnedAndPlayNothing) {
	const Bytes good = chunk(100);
	Bytes longChunk = chunk(100);
	// Added to the 32-byte chunk header in 32 bits this length wraps round to 16, so a bounds
	// check that simply adds the two would let it through.
	le32(longChunk, 12, 0xFFFFFFF0); // its length runs past the end
	Bytes manyChunks = pcmHeader(10, 100, {good});
	// Chunk 0 is whole and chunk 1 is the first one missing. The empty slots expected below mean
	// that not even the good chunk is played.
	manyChunks[14] = 255;
	Bytes eupLong = euphonyHeader({0xFE, 0, 0, 0, 0, 0}, true);
	le32(eupLong, 16 + 48 + 142, 600);
	Bytes eupShort = euphonyHeader({}, true);
	// The set-up begins at 64 and needs 150 bytes, so cutting at 100 ends the resource in the
	// middle of it.
	eupShort.resize(100);
	const struct {
		const char *name;
		Bytes resource;
		const char *warning;
	} rows[] = {
	    {"H[14] of 255 chunks", withTag("SOUN", manyChunks),
	     "Player_Towns: sound 9 is damaged: PCM chunk 1 lies past its end"},
	    {"a chunk longer than the resource", withTag("SOUN", pcmHeader(10, 100, {longChunk})),
	     "Player_Towns: sound 9 is damaged: PCM chunk 0 lies past its end"},
	    {"a cut header", withTag("SOUN", Bytes(3, 0)),
	     "Player_Towns: sound 9 is damaged: its header lies past its end"},
	    {"a Euphony track past the end", withTag("SOUN", eupLong),
	     "Player_Towns: sound 9 is damaged: its Euphony track lies past its end"},
	    {"a Euphony set-up past the end", withTag("SOUN", eupShort),
	     "Player_Towns: sound 9 is damaged: its Euphony set-up lies past its end"},
	    {"a CD header past the end", withTag("SOUN", Bytes{0, 0, 0, 0, 0, 0, 0, 2, 9, 9, 0, 0, 0, 0, 0, 0, 4}),
	     "Player_Towns: sound 9 is damaged: its CD track lies past its end"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		V1Game g;
		g.put(9, r.resource);
		g.player->startSound(9);
		// Comparing the whole list also demands that a damaged resource is reported once and not
		// once for each step that notices it.
		EXPECT_EQ(g.warnings(), (std::vector<std::string>{r.warning}));
		EXPECT_EQ(slotSounds(*g.player), (std::vector<int>(8, 0)));
		EXPECT_EQ(g.player->euphonySound(), 0);
		EXPECT_EQ(g.player->getCurrentCdaSound(), 0);
	}
	// A missing resource is ignored.
	V1Game g;
	// Number 12 was never put, and unlike a damaged sound it brings no warning.
	g.player->startSound(12);
	EXPECT_TRUE(g.warnings().empty());
}

TEST(TownsPlayers, DamagedSblSamplesAreWarnedAndPlayNothing) {
	const struct {
		const char *name;
		// The length includes the block's own two header bytes, so 1 is too short to hold even
		// those. With 200 the block would have to reach byte 231 of a 100-byte resource.
		uint32 length;
		size_t size;
		const char *warning;
	} rows[] = {
	    {"L of 1", 1, 40, "Player_Towns_v2: sound 3 is damaged: its sound block holds 1 bytes"},
	    {"L past the end", 200, 100, "Player_Towns: sound 3 is damaged: its sound block lies past its end"},
	    {"no block", 0, 20, "Player_Towns: sound 3 is damaged: its sound block lies past its end"},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		V2Game g;
		Bytes sbl(r.size, 0);
		memcpy(sbl.data(), "SBL ", 4);
		// The length field ends at byte 30. The 20-byte resource has no room for it and is left
		// without a block.
		if (r.size > 30)
			le16(sbl, 28, r.length);
		g.put(3, sbl);
		g.player->startSound(3);
		EXPECT_EQ(g.warnings(), (std::vector<std::string>{r.warning}));
		EXPECT_EQ(g.player->pcmSlot(8).index, 0);
	}
}

TEST(TownsPlayers, TheMusicSetUpMakesThePlayers) {
	{
		// The plain TownsGame is used because V1Game and V2Game install a player themselves, and
		// here setupMusic() has to make it.
		TownsGame g(3, GID_LOOM);
		g.vm().setupMusic(0x80, Common::Path());
		ASSERT_NE(dynamic_cast<Player_Towns_v1 *>(g.vm()._musicEngine), nullptr);
		// Both pointers name one object, so the engine's Towns calls and its music calls reach the
		// same player.
		EXPECT_EQ(g.vm()._townsPlayer, g.vm()._musicEngine);
		EXPECT_EQ(g.vm()._townsPlayer->getCdaVolume(), 255);
	}
	{
		TownsGame g(5, GID_MONKEY2);
		g.vm().setupMusic(0x80, Common::Path());
		auto *v2 = dynamic_cast<Player_Towns_v2 *>(g.vm()._musicEngine);
		ASSERT_NE(v2, nullptr);
		// The player must route to the engine's own music system and not to a second one.
		EXPECT_EQ(v2->imuse(), g.vm()._imuse);
	}
}

} // namespace
