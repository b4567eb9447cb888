/*
 * Drives the sequencer through script commands and short MIDI songs built byte by byte, and checks
 * what comes out. Most cases store a sound in a Rig, start it with command 8, advance the
 * recording driver by 10 ms ticks and then compare its log lines or the player's fields. Time
 * moves only with those ticks, so a started song plays nothing further until tick() is called. A
 * sound status of 1 means playing, 2 waiting in a queue or for a delay, and 0 neither. Input that
 * must stop the program is checked at the end, in child processes.
 */
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/imuse/midiparser_ro.h"
#include "imuse_rig.h"
#include "recording_imuse_driver.h"
#include "support/audio/recording_midi_driver.h"
#include "support/audio/smf_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace Quarn;
using testing::ElementsAre;
using TestSupport::be32;
using TestSupport::bytes;
using TestSupport::RecordingIMuseDriver;
using namespace ImuseRig;

namespace {

// A file that cannot be opened gives an empty string, so the caller has to check for that.
std::string readFixture(const char *name) {
	std::ifstream in(std::string(IMUSE_FIXTURES) + "/" + name, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

// A system-exclusive event at delta 0; body ends with 0xF7.
std::string sysex(const std::string &body) {
	// The length is written as a single byte, so the body, with its final 0xF7, must stay below
	// 128 bytes. The over-long message further down writes its own two-byte length.
	std::string len;
	len += (char)body.size();
	return bytes({0x00, 0xF0}) + len + body;
}

// Splits each value into its high and low four bits, which keeps the bytes below 0x80 as
// system-exclusive data requires: 100 becomes 06 04.
std::string nibbles(std::initializer_list<int> values) {
	std::string out;
	for (int v : values) {
		out += (char)((v >> 4) & 15);
		out += (char)(v & 15);
	}
	return out;
}

// A long song that keeps a player busy: one note on channel 0.
const std::string kBusy = song(bytes({0x00, 0xC0, 0x01, 0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x00}) +
                               bytes({0xFF, 0x7F, 0xFF, 0x01, 0x00}));

// One playback rate. The scale is the inverse of the rate: speed 64 of the normal 128 doubles the
// times, and a tempo of 150 percent makes them two thirds.
struct Timing {
	const char *name;
	int speed;    // MDhd speed; 0: none
	int tempo;    // percent
	double scale; // of mido's times
};

class ImuseTiming : public testing::TestWithParam<Timing> {};

// Plays the fixture song and compares the tick of each note on with the time listed for it in
// song.txt.
TEST_P(ImuseTiming, NotesFallOnMidoTimes) {
	const Timing &t = GetParam();
	const std::string smf = readFixture("song.mid");
	ASSERT_FALSE(smf.empty());
	Rig rig;
	rig.se->property(kPropTempoPercent, t.tempo);
	// Only a GMD sound carries the header with the speed in it; with speed 0 the plain file is
	// wrapped without one.
	rig.sounds[1] = t.speed ? wrap("GMD ", mdhd(128, 127, 0, 0, 0, t.speed) + smf) : wrap("MIDI", smf);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	rig.drv->tick(1000);

	std::ifstream in(std::string(IMUSE_FIXTURES) + "/song.txt");
	int tick, note;
	double seconds;
	int count = 0;
	while (in >> tick >> seconds >> note) {
		// One timer call is 10 ms of music at normal speed and tempo.
		const double expected = seconds * t.scale * 100.0;
		// For a note at 2 seconds and half speed, 2 * 2.0 * 100 expects tick 400, give or take
		// one.
		const int got = rig.drv->tickOf("c0 noteOn " + std::to_string(note));
		EXPECT_NEAR(got, expected, 1.0) << "note " << note;
		++count;
	}
	// Without this count a missing or empty song.txt would skip the loop and pass.
	EXPECT_EQ(count, 5);
	EXPECT_EQ(rig.se->getSoundStatus(1), 0) << "the end of the track stops the player";
}

INSTANTIATE_TEST_SUITE_P(Speeds, ImuseTiming,
                         testing::Values(Timing{"plain", 0, 100, 1.0}, Timing{"half_speed", 64, 100, 2.0},
                                         Timing{"tempo_150", 0, 150, 2.0 / 3.0}),
                         [](const testing::TestParamInfo<Timing> &i) { return std::string(i.param.name); });

// Fills the eight players with sounds of priority 128, then offers a ninth of equal and one of
// higher priority.
TEST(ImusePlayers, AllocationByPriority) {
	Rig rig;
	for (int i = 1; i <= 8; ++i) {
		rig.sounds[i] = wrap("GMD ", mdhd(128, 127, 0, 0, 0, 128) + kBusy);
		ASSERT_EQ(rig.cmd({8, i}), 0);
	}
	rig.sounds[20] = wrap("GMD ", mdhd(128, 127, 0, 0, 0, 128) + kBusy);
	rig.sounds[21] = wrap("GMD ", mdhd(129, 127, 0, 0, 0, 128) + kBusy);
	// A newcomer must exceed the lowest priority to displace it; at 128 against 128 the command
	// returns -1 and nothing is stopped.
	EXPECT_EQ(rig.cmd({8, 20}), -1) << "equal priority is refused";
	EXPECT_EQ(rig.cmd({8, 21}), 0);
	EXPECT_EQ(rig.se->getSoundStatus(1), 0) << "the first of the lowest gave way";
	EXPECT_EQ(rig.se->getSoundStatus(21), 1);
	// A restart of a playing sound stays in its player.
	EXPECT_EQ(rig.cmd({8, 21}), 0);
	// Sound 2 would be the next to give way, so its playing on shows that the restart took no
	// second player.
	EXPECT_EQ(rig.se->getSoundStatus(2), 1);
	// With -1 the call returns the number of a playing sound, or 0 when there is none.
	EXPECT_EQ(rig.se->getSoundStatus(-1), 21);
	rig.se->stopAllSounds();
	EXPECT_EQ(rig.se->getSoundStatus(-1), 0);
}

TEST(ImusePlayers, StatusQueuedAndDeferred) {
	Rig rig;
	rig.sounds[1] = wrap("MIDI", kBusy);
	rig.sounds[2] = wrap("MIDI", kBusy);
	rig.sounds[3] = wrap("MIDI", kBusy);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	// 0x10E opens a group bound to marker 5 of sound 1, and 0x10F adds "start sound 2" to it. The
	// sound counts as waiting from then on.
	EXPECT_EQ(rig.cmd({0x10E, 1, 5}), 0);
	EXPECT_EQ(rig.cmd({0x10F, 8, 2}), 0);
	EXPECT_EQ(rig.se->getSoundStatus(2), 2);
	// Command 20 runs the command after the delay: here 8, 3 after three ticks. Two ticks leave it
	// waiting and the third starts it.
	EXPECT_EQ(rig.cmd({20, 3, 8, 3}), 0); // 30 ms
	EXPECT_EQ(rig.se->getSoundStatus(3), 2);
	rig.drv->tick(2);
	EXPECT_EQ(rig.se->getSoundStatus(3), 2);
	rig.drv->tick(1);
	EXPECT_EQ(rig.se->getSoundStatus(3), 1);
}

// With two drivers attached, the delays must be counted by one of them alone, or they would run
// out twice as fast.
TEST(ImusePlayers, DeferredCommandsOnlyOnNativeTicks) {
	RecordingIMuseDriver *native = new RecordingIMuseDriver(4);
	RecordingIMuseDriver *adlib = new RecordingIMuseDriver(4);
	IMuseInternal se(nullptr, 1024, false, 0);
	std::string data = wrap("MIDI", kBusy);
	se._soundLookup = [&](int, uint32 &size) -> const byte * {
		size = (uint32)data.size();
		return (const byte *)data.data();
	};
	se.initialize(native, adlib);
	se.doCommand(20, 1, 8, 7, 0, 0, 0, 0); // 10 ms
	// Five ticks are far more than the delay, yet the sound still waits because they come from the
	// AdLib driver.
	adlib->tick(5);
	EXPECT_EQ(se.getSoundStatus(7), 2);
	native->tick(1);
	EXPECT_EQ(se.getSoundStatus(7), 1);
}

TEST(ImusePlayers, VolumesPauseAndProperties) {
	Rig rig;
	rig.sounds[1] = wrap("MIDI", kBusy);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	rig.drv->tick(1);
	// Too large a value is cut to 255 and still counts as success.
	EXPECT_EQ(rig.se->setMasterVolume(300), 0);
	EXPECT_EQ(rig.se->_masterVolume, 255);
	// The command takes 0 to 127 while the stored volume goes up to 255: 0 is stored as 1 and read
	// back as 0, and 127 is stored as 255. 128 is refused, not cut.
	EXPECT_EQ(rig.cmd({6, 0}), 0);
	EXPECT_EQ(rig.se->_masterVolume, 1);
	EXPECT_EQ(rig.cmd({7}), 0);
	EXPECT_EQ(rig.cmd({6, 127}), 0);
	EXPECT_EQ(rig.cmd({7}), 127);
	EXPECT_EQ(rig.cmd({6, 128}), -1);

	rig.drv->log.clear();
	// Pausing sets the channel volume to 0 and leaves the note on; the log below holds no note
	// off.
	rig.se->pause(true);
	EXPECT_THAT(rig.lines("c0 volume"), testing::IsEmpty()); // the base class sends controller 7
	EXPECT_THAT(rig.lines("c0 cc 7"), ElementsAre("c0 cc 7 0"));
	rig.se->pause(true);
	EXPECT_EQ(rig.lines("c0 cc 7").size(), 1u) << "a second pause changes nothing";
	rig.drv->tick(5);
	EXPECT_EQ(rig.lines("c0 noteOff").size(), 0u);
	rig.se->pause(false);
	EXPECT_EQ(rig.lines("c0 cc 7").back(), "c0 cc 7 127");

	// Values beyond the limits are ignored rather than cut to them, so the tempo stays at 100.
	for (uint32 bad : {201u, 49u}) {
		rig.se->property(kPropTempoPercent, bad);
		EXPECT_EQ(rig.se->_tempoPercent, 100);
	}
	// A limit of no players is ignored as well and the eight remain.
	rig.se->property(kPropPlayerLimit, 0);
	EXPECT_EQ(rig.se->_playerLimit, 8);
}

// A player a script put on a volume channel takes its volume from that channel: the pause
// silences it too, and the resume gives its volume back.
TEST(ImusePlayers, PauseSilencesAPlayerOnAVolumeChannel) {
	Rig rig;
	rig.sounds[1] = wrap("MIDI", kBusy);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	// Command 16 puts sound 1 on volume channel 2.
	ASSERT_EQ(rig.cmd({16, 1, 2}), 0);
	ASSERT_EQ(rig.se->_players[0]._volChan, 2u);
	rig.drv->tick(1);
	// Kept for later: the resume must bring back exactly this message.
	const std::string before = rig.lines("c0 cc 7").back();
	rig.drv->log.clear();
	rig.se->pause(true);
	EXPECT_THAT(rig.lines("c0 cc 7"), ElementsAre("c0 cc 7 0"));
	rig.se->pause(false);
	EXPECT_THAT(rig.lines("c0 cc 7"), ElementsAre("c0 cc 7 0", before));
}

TEST(ImusePlayers, PauseOnNativeMT32SendsAllNotesOff) {
	Rig rig(8, 0, true);
	// No sound is playing: the message goes to all sixteen MIDI channels whatever the players do.
	rig.se->pause(true);
	std::vector<std::string> raw = rig.lines("raw");
	ASSERT_EQ(raw.size(), 16u);
	// The raw value shows the last byte first: 00, controller 7B, status B0.
	EXPECT_EQ(raw[0], "raw 007BB0");
	EXPECT_EQ(raw[15], "raw 007BBF");
}

// Two channels, three parts: the priority decides who sounds.
TEST(ImuseChannels, StealingAndResuming) {
	// Just two output channels for a song that uses three, so the third part must take one from
	// another.
	Rig rig(2, 0, false);
	// Channels 0 and 1 at part priority 0, then channel 2 at part priority 10.
	std::string ev = bytes({0x00, 0xC0, 0x01, 0x00, 0xC1, 0x02, 0x00, 0x90, 0x30, 0x40, 0x00, 0x91, 0x31, 0x40});
	// Ten MIDI ticks later, controller 18 sets the part's priority as an offset from 0x40, so 0x4A
	// is 10. It comes before the note, which then outranks the two parts at 0.
	ev += bytes({0x0A, 0xC2, 0x03, 0x00, 0xB2, 18, 0x40 + 10, 0x00, 0x92, 0x32, 0x40});
	ev += bytes({0x83, 0x60, 0xB2, 0x7B, 0x00, 0x00, 0xFF, 0x7F, 0x00});
	rig.sounds[1] = wrap("MIDI", song(ev + bytes({0x83, 0x60, 0xB0, 0x40, 0x00})));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	// 200 ms reach past the steal but not to the end of the note, which comes a beat or 500 ms
	// later.
	rig.drv->tick(20);
	std::vector<std::string> t = rig.drv->texts();
	// The steal: sustain off and all notes off on the lower part's channel, then it goes.
	const std::vector<std::string> steal = {"c1 cc 64 0", "c1 cc 123 0", "c1 release"};
	// The three messages must stand next to each other in this order: the old notes are silenced
	// before the channel changes hands.
	auto at = std::search(t.begin(), t.end(), steal.begin(), steal.end());
	ASSERT_NE(at, t.end());
	// The note that caused the steal sounds on the very tick of the release and is not delayed.
	EXPECT_EQ(rig.drv->tickOf("c1 noteOn 50"), rig.drv->tickOf("c1 release"));
	// Channel 2's part now owns channel c1 and sent its state before its note.
	auto bend = std::find(at, t.end(), "c1 bendFactor 2");
	auto note = std::find(at, t.end(), "c1 noteOn 50 64");
	EXPECT_LT(bend, note);
	// The search stops at the note, so a program change sent after it would fail the check.
	EXPECT_NE(std::find(bend, note, "c1 program 3"), note);
}

// One channel held at priority 0: a part of the same priority asking through the reassignment
// waits, one set up by the music's part set-up takes it.
TEST(ImuseChannels, EqualPriorityOnSetupButNotOnReassign) {
	for (bool setup : {false, true}) {
		Rig rig(1);
		std::string ev = bytes({0x00, 0xC0, 0x01, 0x00, 0x90, 0x30, 0x40});
		// The set-up message switches part 1 on with priority 0 and program 7; the other branch
		// only sends a program change. The note after them is the same in both.
		if (setup)
			ev += sysex(bytes({0x7D, 0x00, 0x01}) + nibbles({1, 0, 100, 0, 0, 0, 2, 7}) + bytes({0xF7}));
		else
			ev += bytes({0x00, 0xC1, 0x07});
		ev += bytes({0x00, 0x91, 0x31, 0x40, 0x83, 0x60, 0xFF, 0x7F, 0x00});
		rig.sounds[1] = wrap("MIDI", song(ev));
		ASSERT_EQ(rig.cmd({8, 1}), 0);
		rig.drv->tick(2);
		// Key 0x31 is 49. With the set-up the first part's channel is released and the note
		// sounds; otherwise the first part keeps it and the note is lost.
		EXPECT_EQ(rig.lines("c0 noteOn 49").size(), setup ? 1u : 0u) << (setup ? "set-up" : "reassign");
		EXPECT_EQ(rig.lines("c0 release").size(), setup ? 1u : 0u);
	}
}

TEST(ImuseChannels, PanByDeviceAndTransposeFolding) {
	for (bool mt32 : {true, false}) {
		Rig rig(4, 0, mt32);
		rig.sounds[1] = wrap("MIDI", song(bytes({0x00, 0xC0, 0x01, 0x00, 0xB0, 10, 0x00, 0x00, 0x90, 0x3C, 0x40, 0x83,
		                                         0x60, 0xB0, 0x40, 0x00})));
		ASSERT_EQ(rig.cmd({8, 1}), 0);
		rig.drv->tick(2);
		// The same pan of 0 arrives as 127 on a native MT-32: left and right are swapped for that
		// device.
		EXPECT_EQ(rig.lines("c0 cc 10").back(), mt32 ? "c0 cc 10 127" : "c0 cc 10 0");
		Part *part = rig.se->findActivePlayer(1)->getActivePart(0);
		ASSERT_TRUE(part);
		// A transposition outside the range is brought back by octaves, not cut at the limit: 20 -
		// 12 = 8, and below -30 + 12 = -18.
		part->setTranspose(20, -12, 12);
		EXPECT_EQ(part->_transposeEff, 8);
		part->setTranspose(-30, -24, 24);
		EXPECT_EQ(part->_transposeEff, -18);
		const byte bend = part->_pitchBendFactor;
		// 13 is refused and the earlier factor stays.
		part->setPitchBendFactor(13);
		EXPECT_EQ(part->_pitchBendFactor, bend);
	}
}

// With no melodic channels at all, notes on MIDI channel 9 still sound, since percussion has an
// output of its own.
TEST(ImuseChannels, PercussionWithoutChannels) {
	Rig rig(0, 0, false);
	rig.sounds[1] = wrap("MIDI", song(bytes({0x00, 0x99, 24, 0x40, 0x00, 0x99, 50, 0x40, 0x00, 0x90, 0x3C, 0x40})));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	rig.drv->tick(2);
	// Key 24 is replaced by 36 and key 50 passes as it is. The note on channel 0 finds no output
	// and is dropped.
	EXPECT_THAT(rig.lines("perc noteOn"), ElementsAre("perc noteOn 36 64", "perc noteOn 50 64"));
	EXPECT_THAT(rig.lines("c0"), testing::IsEmpty());
}

// Follows one group from its trigger through the commands and the closing -1 to the marker that
// runs it.
TEST(ImuseCommands, QueueAndMarkers) {
	Rig rig;
	rig.sounds[1] = wrap("MIDI", kBusy);
	rig.sounds[2] = wrap("MIDI", kBusy);
	rig.sounds[3] = wrap("MIDI", kBusy);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	EXPECT_EQ(rig.cmd({0x10F, 8, 2}), -1) << "no trigger opened a group";
	EXPECT_EQ(rig.cmd({0x10E, 1, 5}), 0);
	EXPECT_EQ(rig.cmd({0x10F, 8, 2}), 0);
	rig.se->handleMarker(1, 5);
	EXPECT_EQ(rig.se->getSoundStatus(2), 2) << "a group being written does not run";
	EXPECT_EQ(rig.cmd({0x10F, 8, 3}), 0);
	// -1 closes the group; from here on a matching marker may run it.
	EXPECT_EQ(rig.cmd({0x10F, -1}), 0);
	// 0x117 asks about the queue: 0 for the number of groups, 1 for the first one's sound and 2
	// for its marker.
	EXPECT_EQ(rig.cmd({0x117, 0}), 1);
	EXPECT_EQ(rig.cmd({0x117, 1}), 1);
	EXPECT_EQ(rig.cmd({0x117, 2}), 5);
	// Sound and marker must both match. A miss leaves the group in the queue for the right call
	// below.
	rig.se->handleMarker(2, 5);
	EXPECT_EQ(rig.se->getSoundStatus(2), 2) << "another sound's marker";
	rig.se->handleMarker(1, 5);
	EXPECT_EQ(rig.se->getSoundStatus(2), 1);
	EXPECT_EQ(rig.se->getSoundStatus(3), 1);
	EXPECT_EQ(rig.cmd({0x117, 0}), 0);
	// With the queue empty there is no sound to report, and the answer is -1.
	EXPECT_EQ(rig.cmd({0x117, 1}), -1);
}

TEST(ImuseCommands, FullQueueKeepsWhatItHas) {
	Rig rig;
	EXPECT_EQ(rig.cmd({0x10E, 1, 1}), 0);
	int accepted = 0;
	for (int i = 0; i < 70; ++i)
		accepted += rig.cmd({0x10F, 8, 2}) == 0;
	// The trigger and 62 commands make 63 entries; the last eight calls are refused.
	EXPECT_EQ(accepted, 62);
	// The trigger for sound 1 is still at the front: the refused calls did not overwrite it.
	EXPECT_EQ(rig.cmd({0x117, 1}), 1);
}

TEST(ImuseCommands, VolumeChannelLimitStopsTheLowest) {
	Rig rig;
	rig.sounds[1] = wrap("GMD ", mdhd(50, 127, 0, 0, 0, 128) + kBusy);
	rig.sounds[2] = wrap("GMD ", mdhd(60, 127, 0, 0, 0, 128) + kBusy);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	ASSERT_EQ(rig.cmd({8, 2}), 0);
	// Command 18 limits volume channel 2 to one sound. When the second joins, the one of priority
	// 50 is stopped and the one of 60 stays.
	EXPECT_EQ(rig.cmd({18, 2, 1}), 0);
	EXPECT_EQ(rig.cmd({16, 1, 2}), 0);
	EXPECT_EQ(rig.cmd({16, 2, 2}), 0);
	EXPECT_EQ(rig.se->getSoundStatus(1), 0);
	EXPECT_EQ(rig.se->getSoundStatus(2), 1);
	// Volume channels run from 0 to 7, so 8 is refused by both commands.
	EXPECT_EQ(rig.cmd({16, 2, 8}), -1);
	EXPECT_EQ(rig.cmd({18, 8, 1}), -1);
}

// Runs the rows in order on one playing sound, so later rows see the state left by earlier ones:
// the transposition of 9 set by 0x104 is read back by 0x100 as -3, in a byte 253.
TEST(ImuseCommands, ResultTable) {
	Rig rig(8, 12);
	rig.sounds[183] = wrap("MIDI", kBusy);
	ASSERT_EQ(rig.cmd({8, 183}), 0);
	struct Row {
		std::vector<int> args;
		int result;
	} rows[] = {
	    {{2}, 0},
	    {{9, 99}, -1},
	    {{12, 183, 0, 6, 100}, 0},
	    {{0x101, 99, 5}, -1},
	    {{0x102, 183, 200}, -1},
	    {{0x102, 183, 100}, 0},
	    {{0x104, 183, 2, 0}, -1},
	    {{0x104, 183, 1, 9}, 0},
	    {{0x100, 183, 3, 0}, (byte)-3},
	    {{0x109, 183, 2, 3, 0, 4, 0}, -1},
	    {{0x109, 183, 2, 1, 0, 4, 0}, 0},
	    {{0x10B, 183, 16, 1}, -1},
	    {{0x10C, 183, 9, 1, 0}, -1},
	    {{0x115, 183}, -1},
	    {{0x118}, 0},
	    {{0x200}, -1},
	    {{0x106, 183, 0}, 0},
	};
	for (const Row &r : rows) {
		// The arguments are filled up with zeros, so a command that reads beyond its count finds
		// defined values.
		int args[16] = {};
		for (size_t i = 0; i < r.args.size(); ++i)
			args[i] = r.args[i];
		EXPECT_EQ(rig.se->doCommand((int)r.args.size(), args), r.result) << "command " << r.args[0];
	}
	EXPECT_EQ(rig.se->findActivePlayer(183)->_speed, 128) << "speed 0 for sound 183 is skipped";
	// The volume of 200 was refused and the 100 after it taken.
	EXPECT_EQ(rig.se->findActivePlayer(183)->_volume, 100);
}

// The trigger message runs its command through the locking entry inside the locked tick.
TEST(ImuseSysex, SamnmaxTriggerMessageTakesTheLockAgain) {
	Rig rig(8, 14);
	rig.sounds[2] = wrap("MIDI", kBusy);
	// With the handler for game 14 this message fires trigger 7, for which command 17 registers
	// "start sound 2" below.
	rig.sounds[1] = wrap("MIDI", song(sysex(bytes({0x7D, 0x00, 0x07, 0xF7})) + bytes({0x83, 0x60, 0xFF, 0x7F, 0x00})));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	EXPECT_EQ(rig.cmd({17, 1, 0, 7, 8, 2}), 0);
	rig.drv->tick(2);
	EXPECT_EQ(rig.se->getSoundStatus(2), 1);
	// Command 18 counts the triggers that match; after firing once none is left.
	EXPECT_EQ(rig.cmd({18, 1, 0, 7}), 0) << "the trigger was used up";
}

TEST(ImuseCommands, SamnmaxTriggersRunWhenTheSoundStops) {
	Rig rig(8, 14);
	rig.sounds[1] = wrap("MIDI", kBusy);
	rig.sounds[2] = wrap("MIDI", kBusy);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	EXPECT_EQ(rig.cmd({17, 1, 0, 7, 8, 2}), 0);
	EXPECT_EQ(rig.cmd({18, 1, 0, 7}), 1);
	// An id of -1 matches any trigger of the sound.
	EXPECT_EQ(rig.cmd({18, 1, 0, -1}), 1);
	// Stopping sound 1 runs the trigger still waiting on it, which starts sound 2.
	EXPECT_EQ(rig.cmd({9, 1}), 0);
	EXPECT_EQ(rig.se->getSoundStatus(2), 1);
	EXPECT_EQ(rig.cmd({18, 1, 0, -1}), 0);
	// Clearing a trigger that is already gone reports -1.
	EXPECT_EQ(rig.cmd({19, 1, 0, 7}), -1);
}

TEST(ImusePlayback, MdhdDefaultsAndFader) {
	Rig rig;
	// Pan and transposition set, priority, volume and speed 0: the header is not used.
	rig.sounds[1] = wrap("GMD ", mdhd(0, 0, 30, 5, 0, 0) + kBusy);
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	Player *p = rig.se->findActivePlayer(1);
	// These are the defaults: the pan of 30 and transposition of 5 from the header are dropped
	// together with its zeros.
	EXPECT_EQ(p->_priority, 128);
	EXPECT_EQ(p->_volume, 127);
	EXPECT_EQ(p->_pan, 0);
	EXPECT_EQ(p->_transpose, 0);
	EXPECT_EQ(p->_speed, 128);

	EXPECT_EQ(rig.cmd({0x102, 1, 100}), 0);
	EXPECT_EQ(rig.cmd({0x10D, 1, 0, 60}), 0);
	// A fade towards 0 counts as fading out and, once it gets there, ends the sound instead of
	// leaving it playing silently.
	EXPECT_TRUE(p->isFadingOut());
	// 60 steps of 1/60 s at 10 ms a tick: 100 ticks.
	rig.drv->tick(50);
	// Half of the 100 ticks have passed, so about half of the volume is left.
	EXPECT_NEAR(p->_volume, 50, 2);
	rig.drv->tick(49);
	// 99 ticks in, the sound still plays; the two below take it past the hundredth and it is gone.
	EXPECT_EQ(rig.se->getSoundStatus(1), 1);
	rig.drv->tick(2);
	EXPECT_EQ(rig.se->getSoundStatus(1), 0);
}

// Jumps ahead in a song and expects the notes held at the target to be struck again. Key 62 ends
// after 128 ticks, long before beat 2, so only key 60 comes back.
TEST(ImusePlayback, ScanReplaysSoundingNotes) {
	Rig rig;
	std::string ev = bytes({0x00, 0xC0, 0x01, 0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x3E, 0x64,
	                        0x81, 0x00, 0x80, 0x3E, 0x00, 0x8F, 0x00, 0xFF, 0x7F, 0x00});
	rig.sounds[1] = wrap("MIDI", song(ev));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	rig.drv->log.clear();
	EXPECT_EQ(rig.cmd({0x108, 1, 0, 2, 0}), 0);
	// The note is repeated at velocity 80 and not at the 100 written in the song.
	EXPECT_THAT(rig.lines("c0 noteOn"), ElementsAre("c0 noteOn 60 80"));
}

TEST(ImusePlayback, LoopsAndTransposition) {
	Rig rig;
	// A note at each beat for five beats.
	std::string ev = bytes({0x00, 0xC0, 0x01});
	// Keys 64 to 68, one beat each. A beat of 480 MIDI ticks lasts 500 ms, which is 50 driver
	// ticks.
	for (int i = 0; i < 5; ++i)
		ev += bytes({0x00, 0x90, 0x40 + i, 0x40, 0x83, 0x60, 0x80, 0x40 + i, 0x00});
	rig.sounds[1] = wrap("MIDI", song(ev));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	Player *p = rig.se->findActivePlayer(1);
	// The arguments are the count, the target beat and tick, then the beat and tick jumped from.
	// Going back from beat 4 to 3 is refused; from 4 to 1 is accepted.
	EXPECT_FALSE(p->setLoop(2, 3, 0, 4, 0));
	EXPECT_TRUE(p->setLoop(2, 1, 0, 4, 0));
	rig.drv->tick(600);
	// Twice back from beat 4 to beat 1; the tick that reaches beat 4 plays its note first.
	EXPECT_EQ(rig.lines("c0 noteOn 64").size(), 3u);
	EXPECT_EQ(rig.lines("c0 noteOn 66").size(), 3u);
	EXPECT_EQ(rig.lines("c0 noteOn 68").size(), 1u);
	// Three passes over beats 1 to 3 take 3 * 150 = 450 ticks, and beat 4 another 50, so the fifth
	// note falls on tick 500.
	EXPECT_EQ(rig.drv->tickOf("c0 noteOn 68"), 500);

	Rig rig2;
	rig2.sounds[1] = wrap("MIDI", kBusy);
	ASSERT_EQ(rig2.cmd({8, 1}), 0);
	// 9 is folded down an octave to -3, and the call still reports success.
	EXPECT_EQ(rig2.se->findActivePlayer(1)->setTranspose(1, 9), 0);
	EXPECT_EQ(rig2.se->findActivePlayer(1)->_transpose, -3);
}

TEST(ImuseInstruments, RolandTimbreAndBanks) {
	Rig rig;
	// A Roland timbre message whose ten-character name selects the General MIDI program, 116 here.
	// The timbre data itself is just zeros.
	std::string roland = bytes({0x41, 0x10, 0x16, 0x12, 0x08, 0x00, 0x00}) + "Big Drum  " + std::string(10, '\0');
	std::string ev = sysex(roland + bytes({0xF7}));
	ev += bytes({0x00, 0x90, 0x3C, 0x40});
	rig.sounds[1] = wrap("MIDI", song(ev));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	rig.drv->tick(2);
	EXPECT_THAT(rig.lines("c0 program"), ElementsAre("c0 program 116"));

	Instrument inst;
	inst.program(7, 3, false);
	TestSupport::RecordingIMuseDriver d(1);
	MidiChannel *mc = d.allocateChannel();
	inst.send(mc);
	// The bank is set before the program, which takes effect in it, and put back to 0 so that
	// later program changes are not caught by bank 3.
	EXPECT_THAT(d.texts(), ElementsAre("c0 bank 3", "c0 program 7", "c0 bank 0"));
	// 130 is beyond the 128 MIDI programs and leaves the instrument invalid.
	inst.program(130, 0, false);
	EXPECT_FALSE(inst.isValid());
}

TEST(ImuseSysex, PartSetupMakesPercussion) {
	Rig rig;
	// Part set-up of channel 3: on, priority 0, volume 100, pan 0, D4 0x80, detune 0, bend 2, program 0.
	std::string body = bytes({0x7D, 0x00, 0x03}) + nibbles({1, 0, 100, 0, 0x80, 0, 2, 0});
	rig.sounds[1] =
	    wrap("MIDI", song(sysex(body + bytes({0xF7})) + bytes({0x00, 0x93, 30, 0x40, 0x83, 0x60, 0xFF, 0x7F, 0x00})));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	rig.drv->tick(2);
	Part *part = rig.se->findActivePlayer(1)->getActivePart(3);
	ASSERT_TRUE(part);
	EXPECT_TRUE(part->_percussion);
	// The 0x80 marks the part as percussion and must not be read as a transposition as well.
	EXPECT_EQ(part->_transposeEff, 0);
	// Key 30 is replaced by 66, the same kind of mapping that turns 24 into 36 on MIDI channel 9.
	EXPECT_THAT(rig.lines("perc noteOn"), ElementsAre("perc noteOn 66 64"));
}

TEST(ImuseSysex, MarkersRunQueuedGroups) {
	Rig rig;
	rig.sounds[2] = wrap("MIDI", kBusy);
	rig.sounds[3] = wrap("MIDI", kBusy);
	// Code 0x40 carries the markers 5 and 7 in one message.
	std::string body = bytes({0x7D, 0x40, 0x00, 0x05, 0x07});
	rig.sounds[1] = wrap("MIDI", song(sysex(body + bytes({0xF7})) + bytes({0x83, 0x60, 0xFF, 0x7F, 0x00})));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	// Two closed groups wait on sound 1: marker 5 starts sound 2 and marker 6 sound 3.
	for (int marker : {5, 6}) {
		rig.cmd({0x10E, 1, marker});
		rig.cmd({0x10F, 8, marker == 5 ? 2 : 3});
		rig.cmd({0x10F, -1});
	}
	rig.drv->tick(3);
	EXPECT_EQ(rig.se->getSoundStatus(2), 1);
	EXPECT_EQ(rig.se->getSoundStatus(3), 2) << "marker 7 does not match the second group";
}

// Opens up protected members of the parser, so events can be read one at a time without a timer.
struct RoProbe : MidiParser_RO {
	using MidiParser::_nextEvent;
	using MidiParser_RO::parseNextEvent;
};

TEST(ImuseRo, DeltasNoteOffsAndMarkers) {
	// After "RO", F1 10 is a long delta, 1 * 256 + 16 = 272, while F0 01 further on is a delta of
	// 1. The three A0 bytes are beat markers and the last 00 ends the track.
	std::string data = "RO" + bytes({0xF1, 0x10, 0x90, 0x3C, 0x40, 0x90, 0x3C, 0x00, 0xA0, 0xA0, 0xA0, 0xF0, 0x01, 0xB0,
	                                 0x07, 0x40, 0x00});
	TestSupport::RecordingMidiDriver out;
	RoProbe parser;
	parser.setMidiDriver(&out);
	ASSERT_TRUE(parser.loadMusic((const byte *)data.data(), (uint32)data.size()));
	// Loading reads the first event ahead.
	ASSERT_TRUE(parser._nextEvent);
	EXPECT_EQ(parser._nextEvent->delta, 272u);
	EXPECT_EQ(parser._nextEvent->event, 0x90);
	ParsedMidiEvent info;
	info.clear(0);
	parser.parseNextEvent(info);
	EXPECT_EQ(info.event, 0x80) << "velocity 0 ends the note";
	for (int i = 0; i < 4; ++i)
		parser.parseNextEvent(info);
	// The position comes from the markers: three of them at 60 ticks each.
	EXPECT_EQ(parser.getTick(), 180u);
	parser.parseNextEvent(info);
	EXPECT_TRUE(info.isEndOfTrack());
}

TEST(ImuseRo, DataWithoutEndEndsTheTrack) {
	// The note on breaks off before its velocity, and no end mark follows.
	std::string data = "RO" + bytes({0x90, 0x3C});
	TestSupport::RecordingMidiDriver out;
	MidiParser_RO parser;
	parser.setMidiDriver(&out);
	parser.setTimerRate(100000);
	ASSERT_TRUE(parser.loadMusic((const byte *)data.data(), (uint32)data.size()));
	for (int i = 0; i < 10; ++i)
		parser.onTimer();
	// Ten timer calls are enough to meet the cut, which is taken as the end of the track and stops
	// the parser.
	EXPECT_FALSE(parser.isPlaying());
}

TEST(ImuseBadInput, ShortSoundsReadAsMissing) {
	Rig rig;
	// Ten bytes in all, too short to hold a song. Such a sound is refused with -1, like one that
	// was not found.
	rig.sounds[1] = std::string("MIDI") + std::string(6, '\0');
	rig.sounds[2] = wrap("MIDI", std::string(51, 'x'));
	EXPECT_EQ(rig.cmd({8, 1}), -1);
	EXPECT_EQ(rig.cmd({8, 2}), -1);
	EXPECT_EQ(rig.cmd({8, 3}), -1) << "a sound that is not loaded";
}

TEST(ImuseBadInput, NotesPastTheRangeAreDropped) {
	Rig rig;
	rig.sounds[1] = wrap("MIDI", kBusy);
	// The offset of 100 moves key 60 to 160, past MIDI's 127. The sound starts all the same, and
	// this entry returns 1 for success where command 8 returns 0.
	ASSERT_EQ(rig.se->startSoundWithNoteOffset(1, 100), 1);
	rig.drv->tick(2);
	EXPECT_THAT(rig.lines("c0 noteOn"), testing::IsEmpty());
}

TEST(ImuseBadInput, BadSysexIsSkipped) {
	Rig rig;
	// Part removal for channel 200, an over-long message, a 20-byte Roland message.
	std::string ev = sysex(bytes({0x7D, 0x01, 200, 0xF7}));
	// 0x81 0x01 is a length of 129: two bytes of code, 126 of filler and the final 0xF7.
	ev += bytes({0x00, 0xF0, 0x81, 0x01, 0x7D, 0x40}) + std::string(126, '\x01') + bytes({0xF7});
	ev += sysex(bytes({0x41, 0x10, 0x16, 0x12, 0x08, 0x00, 0x00}) + "Big Drum  " + bytes({0x00, 0x00, 0xF7}));
	ev += bytes({0x00, 0x90, 0x3C, 0x40});
	rig.sounds[1] = wrap("MIDI", song(ev));
	ASSERT_EQ(rig.cmd({8, 1}), 0);
	rig.drv->tick(2);
	// The parser went on past the bad messages, and the short Roland message still finds its
	// program by name.
	EXPECT_THAT(rig.lines("c0 program"), ElementsAre("c0 program 116"));
	// Code 17 with eight arguments reads the rest as zeros.
	Rig sam(8, 14);
	EXPECT_EQ(sam.cmd({17, 1, 0, 3, 8, 2, 0, 0}), 0);
	EXPECT_EQ(sam.se->_triggers[0].command[7], 0);
}

// The driver's timer thread and the engine's thread take turns on one lock; the Sam & Max
// trigger message takes it again inside the tick.
TEST(ImuseThreads, TicksAndCommandsShareTheLock) {
	Rig rig(4, 14);
	rig.sounds[2] = wrap("MIDI", kBusy);
	std::string looped = sysex(bytes({0x7D, 0x00, 0x07, 0xF7})) + bytes({0x83, 0x60, 0xFF, 0x7F, 0x00});
	rig.sounds[1] = wrap("MIDI", song(looped));
	std::thread timer([&] { rig.drv->tick(2000); });
	for (int i = 0; i < 2000; ++i) {
		rig.cmd({8, 1});
		// Arms trigger 7 again on each turn, so the message in the song has something to fire from
		// the timer thread.
		rig.cmd({17, 1, 0, 7, 8, 2});
		rig.se->getSoundStatus(2);
		rig.cmd({9, 2});
	}
	// The final checks need a state that no longer moves, so the timer thread must have finished.
	timer.join();
	// Stopping sound 1 would fire its trigger and start sound 2 again.
	rig.cmd({19, -1, 0, -1});
	rig.se->stopAllSounds();
	EXPECT_EQ(rig.se->getSoundStatus(-1), 0);
}

using ImuseDeath = testing::Test;

TEST(ImuseDeath, FatalTexts) {
	// The threadsafe style starts the test program anew for each death check instead of just
	// forking it, which holds up when threads exist.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
	    {
		    Rig rig;
		    rig.sounds[1] = wrap("MIDI", song(bytes({0x00, 0xB0, 6, 1})));
		    rig.cmd({8, 1});
		    rig.drv->tick(2);
	    },
	    "Player::send\\(\\): Invalid control change 6");
	EXPECT_DEATH(
	    {
		    Rig rig;
		    rig.sounds[1] = wrap("XYZW", kBusy);
		    rig.cmd({8, 1});
	    },
	    "Unknown music type: 'XYZW'");
	// The missing arguments show up as zeros in the text, and [0/21] gives the command's high and
	// low byte.
	EXPECT_DEATH(
	    {
		    Rig rig;
		    rig.cmd({21});
	    },
	    "doCommand\\(21 \\[0/21\\], 0, 0, 0, 0, 0, 0, 0\\) unsupported");
	// 0x63 is 99, a code the generic handler does not know.
	EXPECT_DEATH(
	    {
		    Rig rig;
		    rig.sounds[1] = wrap("MIDI", song(sysex(bytes({0x7D, 0x63, 0x00, 0xF7}))));
		    rig.cmd({8, 1});
		    rig.drv->tick(2);
	    },
	    "Unknown SysEx command 99");
	EXPECT_DEATH(
	    {
		    Rig rig;
		    rig.sounds[1] = wrap("MIDI", kBusy);
		    rig.cmd({8, 1});
		    rig.cmd({12, 1, 0, 5, 0});
	    },
	    "IMuseInternal::doCommand\\(12\\) unsupported sub-command 5");
	// The length of 3 takes in the literal's closing zero byte, so the header check reads within
	// the data.
	EXPECT_DEATH(
	    {
		    MidiParser_RO parser;
		    parser.loadMusic((const byte *)"XY", 3);
	    },
	    "'RO' header expected but found 'XY' instead");
	// A driver whose open() reports an error ends the program during initialization instead of
	// leaving a sequencer without output.
	EXPECT_DEATH(
	    {
		    RecordingIMuseDriver *d = new RecordingIMuseDriver(1);
		    d->openResult = 3;
		    IMuseInternal se(nullptr, 1024, false, 0);
		    se.initialize(d, nullptr);
	    },
	    "IMuse initialization - ");
}

} // namespace
