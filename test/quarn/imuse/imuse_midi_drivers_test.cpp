// The General MIDI and MT-32 output drivers on a recording device: the state filter, the bend
// arithmetic, the new system's voices, the GS and MT-32 set-ups, the MT-32's hardware parts,
// and a song through the sequencer whose recorded MIDI reads back in mido.
#include "engines/quarn/imuse/drivers/midi.h"
#include "engines/quarn/imuse/drivers/mt32.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "harness.h"
#include "imuse_rig.h"
#include "support/audio/recording_midi_device.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::Harness;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;
using TestSupport::RecordingMidiDevices;

// An opened driver of either kind on a recording device, its set-up cleared from the log.
template<class Driver>
struct DriverRig {
	// The trailing arguments go to the driver's constructor after the device handle. Failures here
	// use EXPECT because a fatal gtest assertion cannot return from a constructor.
	template<class... Args>
	explicit DriverRig(const char *device, Args... args) {
		// The driver is created in the body, when the recording devices already exist to be found
		// by name.
		drv.reset(new Driver(MidiDriver::getDeviceHandle(device), args...));
		// The clock is read around open(), so setUpMillis holds just the time the driver waited
		// during its set-up.
		const uint32 before = h.system().getMillis();
		EXPECT_EQ(drv->open(), 0);
		setUpMillis = h.system().getMillis() - before;
		setUp = devices.log.texts();
		devices.log.clear();
	}
	MidiChannel *channel() { return drv->allocateChannel(); }
	std::vector<std::string> texts() const { return devices.log.texts(); }
	// Puts a "|" between the recorded messages, so one expected list can show which of them came
	// before and after a step.
	void mark() { devices.log.events.push_back({"|", 0}); }

	// Members are destroyed in reverse order: the driver goes before the devices it sends to, and
	// those before the harness.
	Harness h;
	RecordingMidiDevices devices;
	std::unique_ptr<Driver> drv;
	std::vector<std::string> setUp;
	uint32 setUpMillis = 0;
};

typedef DriverRig<IMuseDriver_GMidi> GmRig;
typedef DriverRig<IMuseDriver_MT32> Mt32Rig;

// One scenario: act works on the first channel of a fresh driver, and sent is the complete log
// expected from it, marks included.
struct ChannelRow {
	const char *name;
	bool newSystem;
	std::function<void(MidiChannel &, GmRig &)> act;
	std::vector<std::string> sent;
};

// Runs the table against both systems. Rows with newSystem false show which messages the filter
// drops as unchanged; the others show a driver that tracks sounding notes itself and sends note
// offs in place of pedal messages.
TEST(IMuseGMidiDriver, ChannelMessagesThroughTheFilterAndTheVoices) {
	const ChannelRow rows[] = {
	    {"volume twice reaches the device once",
	     false,
	     [](MidiChannel &c, GmRig &) {
		     // The set-up left the volume at 127, so the first 100 (0x64) is a change and goes
		     // out; the second equals the remembered value and is dropped.
		     c.volume(100);
		     c.volume(100);
	     },
	     {"B0 07 64"}},
	    {"expression twice reaches it twice",
	     false,
	     [](MidiChannel &c, GmRig &) {
		     // Expression, controller 11 or 0x0B, is not compared with its last value, so the
		     // repeat goes out too.
		     c.controlChange(11, 50);
		     c.controlChange(11, 50);
	     },
	     {"B0 0B 32", "B0 0B 32"}},
	    {"a program twice once",
	     false,
	     [](MidiChannel &c, GmRig &) {
		     // Program 5 differs from the 0 left by the set-up; its repeat does not differ from
		     // anything and is dropped.
		     c.programChange(5);
		     c.programChange(5);
	     },
	     {"C0 05"}},
	    {"bend +8191 at range 2 is 0x23FC", false, [](MidiChannel &c, GmRig &) { c.pitchBend(8191); }, {"E0 7C 47"}},
	    {"a transposition of 20 is clamped before the multiplication",
	     false,
	     [](MidiChannel &c, GmRig &) { c.transpose(20); },
	     {"E0 7C 7F"}},
	    {"the sustain pedal down and up",
	     false,
	     [](MidiChannel &c, GmRig &) {
		     // The old system passes the pedal on to the device as controller 64, with 127 for
		     // down and 0 for up.
		     c.sustain(true);
		     c.sustain(false);
	     },
	     {"B0 40 7F", "B0 40 00"}},
	    {"all notes off and a note",
	     false,
	     [](MidiChannel &c, GmRig &) {
		     // On the old system this is controller 123 on the wire, sent although no note sounds.
		     // The note off after it carries release velocity 0x40.
		     c.allNotesOff();
		     c.noteOn(60, 100);
		     c.noteOff(60);
	     },
	     {"B0 7B 00", "90 3C 64", "80 3C 40"}},
	    {"new system: a note already sounding is stopped first",
	     true,
	     [](MidiChannel &c, GmRig &) {
		     // Controller 17 sets the channel's polyphony in the new system. It stays inside the
		     // driver, which is why no B0 11 message is expected.
		     c.controlChange(17, 4);
		     c.noteOn(60, 100);
		     // The same key again: the driver ends the sounding note before it starts the new one,
		     // so the device holds one note for the key.
		     c.noteOn(60, 90);
	     },
	     {"90 3C 64", "80 3C 40", "90 3C 5A"}},
	    {"new system: a sustained note stops when the pedal is released",
	     true,
	     [](MidiChannel &c, GmRig &r) {
		     // No B0 40 is expected here: the new system keeps the pedal state itself and holds
		     // back the note offs.
		     c.sustain(true);
		     c.noteOn(60, 100);
		     c.noteOff(60);
		     // The mark proves that the note off comes from releasing the pedal and not from
		     // noteOff() above.
		     r.mark();
		     c.sustain(false);
	     },
	     {"90 3C 64", "|", "80 3C 40"}},
	    {"new system: all notes off while the pedal is down stops nothing",
	     true,
	     [](MidiChannel &c, GmRig &r) {
		     c.sustain(true);
		     c.noteOn(60, 100);
		     // With the pedal down this sends nothing, as the empty stretch before the mark shows.
		     c.allNotesOff();
		     r.mark();
		     c.sustain(false);
		     // Between them, the two calls after the mark send a single note off; a note is not
		     // stopped twice.
		     c.allNotesOff();
	     },
	     {"90 3C 64", "|", "80 3C 40"}},
	    {"new system: an unknown controller is not sent",
	     true,
	     [](MidiChannel &c, GmRig &) { c.controlChange(11, 9); },
	     {}},
	    {"new system: bend doubles without a limit",
	     true,
	     [](MidiChannel &c, GmRig &) {
		     // Gives 0x23FE, which is 1022 above the centre of 0x2000. The old system gives 1020
		     // for the same bend.
		     c.pitchBend(8191);
		     // At 16 semitones of range a semitone is 512 steps, so 20 add 10240: 8192 + 1022 +
		     // 10240 = 19454. Without a clamp only the low 14 bits are sent, 19454 - 16384 = 3070
		     // or 0x0BFE, hence the bytes 7E 17.
		     c.transpose(20);
	     },
	     {"E0 7E 47", "E0 7E 17"}},
	};
	// A new rig for each row gives the filter a fresh state, so no row depends on the values an
	// earlier one sent.
	for (const ChannelRow &r : rows) {
		SCOPED_TRACE(r.name);
		GmRig rig("recgm", false, r.newSystem);
		MidiChannel *c = rig.channel();
		ASSERT_NE(c, nullptr);
		r.act(*c, rig);
		EXPECT_EQ(rig.texts(), r.sent);
	}
}

// A contest for the last voice. In each row notesA and notesC add up to 12, which takes up the
// voices, so the next note must steal one or be dropped.
struct Steal {
	const char *name;
	int priorityA, polyphonyA, notesA; // played first, on channel 0
	int priorityC, notesC;             // then on channel 2, polyphony 12
	int priorityB;                     // the 13th note's channel 1, polyphony 12
	std::vector<std::string> sent;     // by the 13th note
};

// Fills the twelve voices and records what one more note on channel 1 causes. In the last row
// channel 0 holds two notes with a polyphony of 1, so it gives up a voice in spite of its priority
// of 200, the highest of the three.
TEST(IMuseGMidiDriver, TheThirteenthNoteOfTheNewSystem) {
	const Steal rows[] = {
	    {"equal priority takes the oldest voice", 100, 12, 12, 0, 0, 100, {"80 28 40", "91 3C 64"}},
	    {"a lower priority is dropped", 100, 12, 12, 0, 0, 50, {}},
	    {"a channel over its polyphony loses its oldest voice first", 200, 1, 2, 100, 10, 50, {"80 28 40", "91 3C 64"}},
	};
	for (const Steal &r : rows) {
		SCOPED_TRACE(r.name);
		GmRig rig("recgm", false, true);
		MidiChannel *a = rig.channel(), *b = rig.channel(), *c = rig.channel();
		ASSERT_TRUE(a && b && c);
		// Priorities and polyphonies are set before the first note, so they hold while the voices
		// are handed out.
		a->priority((byte)r.priorityA);
		a->controlChange(17, (byte)r.polyphonyA);
		b->priority((byte)r.priorityB);
		b->controlChange(17, 12);
		c->priority((byte)r.priorityC);
		c->controlChange(17, 12);
		// Keys rise from 40, so the oldest voice is key 40, the 28 in the expected "80 28 40".
		for (int i = 0; i < r.notesA; ++i)
			a->noteOn((byte)(40 + i), 100);
		// Keys from 70 up stay apart from those of channel 0, so the log tells whose voice was
		// taken.
		for (int i = 0; i < r.notesC; ++i)
			c->noteOn((byte)(70 + i), 100);
		// Drops the twelve note ons, leaving what the thirteenth note sends.
		rig.devices.log.clear();
		b->noteOn(60, 100);
		EXPECT_EQ(rig.texts(), r.sent);
	}
}

// Follows one driver through open, close and open again, and checks which messages the filter lets
// through each time.
TEST(IMuseGMidiDriver, ChannelsAndTheSetUp) {
	GmRig rig("recgm", false, false);
	// Thirteen messages a channel, nothing filtered on a fresh driver.
	ASSERT_EQ(rig.setUp.size(), 16u * 13u);
	// Controllers 0x64 and 0x65 select the bend range and controller 6 sets it to 0x10, 16
	// semitones. They must come in this order, since the value goes to the parameter selected
	// last.
	EXPECT_THAT(std::vector<std::string>(rig.setUp.begin(), rig.setUp.begin() + 13),
	            ElementsAre("B0 64 00", "B0 65 00", "B0 06 10", "B0 07 7F", "B0 0A 3F", "C0 00", "E0 00 40", "B0 01 00",
	                        "B0 40 00", "B0 5B 40", "B0 5D 00", "B0 00 00", "B0 7B 00"));
	EXPECT_EQ(rig.setUpMillis, 0u);
	std::vector<int> numbers;
	// Allocation goes on until it returns null: fifteen channels, with number 9 passed over
	// because it belongs to the percussion channel.
	while (MidiChannel *c = rig.channel())
		numbers.push_back(c->getNumber());
	EXPECT_THAT(numbers, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15));
	ASSERT_NE(rig.drv->getPercussionChannel(), nullptr);
	EXPECT_EQ(rig.drv->getPercussionChannel()->getNumber(), 9);
	rig.drv->close();
	EXPECT_EQ(rig.drv->getPercussionChannel(), nullptr);
	EXPECT_EQ(rig.drv->allocateChannel(), nullptr);
	// Sustain off is what the set-up left; all notes off is not tracked.
	EXPECT_EQ(rig.texts().size(), 16u);
	// The log was cleared after the set-up, so these sixteen messages all come from close().
	EXPECT_EQ(rig.texts()[0], "B0 7B 00");
	// A re-opened device gets only what differs from what it was sent before.
	rig.devices.log.clear();
	ASSERT_EQ(rig.drv->open(), 0);
	// The filter's memory outlives close(). Of the thirteen messages a channel, nine repeat a
	// known value and are dropped; controllers 0x64, 0x65, 6 and 123 go out again.
	EXPECT_EQ(rig.texts().size(), 16u * 4u) << "the bend range parameters and all notes off";
}

// The Roland checksums of the recorded GS messages, recomputed apart from the driver.
const char kRolandChecksums[] = R"(
import sys
for text in sys.argv[1:]:
    b = [int(x, 16) for x in text.split()]
    if b[0] != 0x41:
        continue
    s = sum(b[4:-1])
    print('ok' if (128 - s % 128) % 128 == b[-1] else 'bad ' + text)
)";

// Opens the driver with its GS flag set and checks the system-exclusive messages, the channel
// messages among them, the waiting time and, through a Python script, the checksums.
TEST(IMuseGMidiDriver, TheGSSetUpByteForByte) {
	GmRig rig("recgm", true, false);
	std::vector<std::string> sysex;
	// Keeps the system-exclusive messages in their order and cuts off the six characters of "sysex
	// ".
	for (const std::string &t : rig.setUp)
		if (t.compare(0, 6, "sysex ") == 0)
			sysex.push_back(t.substr(6));
	std::vector<std::string> want = {"7E 7F 09 01", "41 10 42 12 40 00 7F 00 41", "41 10 42 12 40 00 00 00 04 04 0F 29",
	                                 "41 10 42 12 40 01 3A 00 05"};
	// One message for each of the sixteen blocks 0x20 to 0x2F. Address and data must add up with
	// the checksum to a multiple of 128, so the checksum falls by one as x rises by one: for 0x20,
	// 40 + 20 + 04 + 04 = 0x68 and the checksum is 0x18.
	for (int x = 0x20; x <= 0x2F; ++x) {
		char text[64];
		snprintf(text, sizeof(text), "41 10 42 12 40 %02X 04 04 %02X", x, 0x38 - x);
		want.push_back(text);
	}
	for (const char *t : {"41 10 42 12 40 10 0E 00 22", "41 10 42 12 40 01 31 00 0E", "41 10 42 12 40 01 32 04 09",
	                      "41 10 42 12 40 01 34 6A 21"})
		want.push_back(t);
	EXPECT_EQ(sysex, want);
	// Without the GS flag the same measure is 0, so the 400 ms are spent on the resets.
	EXPECT_EQ(rig.setUpMillis, 400u);

	// The channel messages between the resets and the ordinary set-up.
	const auto at = [&](const std::string &t) { return std::find(rig.setUp.begin(), rig.setUp.end(), t); };
	// The position matters and not just the presence: bank 0x7F with 0x20 set to 1, then program
	// 0, must directly follow this message.
	EXPECT_EQ(*(at("sysex 41 10 42 12 40 00 00 00 04 04 0F 29") + 1), "B0 00 7F");
	EXPECT_EQ(*(at("sysex 41 10 42 12 40 00 00 00 04 04 0F 29") + 2), "B0 20 01");
	EXPECT_EQ(*(at("sysex 41 10 42 12 40 00 00 00 04 04 0F 29") + 3), "C0 00");
	// Channel 9 has its own values in the GS part: program 0x7F and expression 0x50.
	EXPECT_NE(at("B9 20 01"), rig.setUp.end());
	EXPECT_NE(at("C9 7F"), rig.setUp.end());
	EXPECT_NE(at("B9 0B 50"), rig.setUp.end());
	// The bend range ends at 16 semitones: the GS range of 12 comes first.
	const auto range12 = at("B0 06 0C"), range16 = at("B0 06 10");
	ASSERT_NE(range12, rig.setUp.end());
	// Both iterators point into the same log, so the smaller one is the earlier message. The range
	// sent last is the one that stays in force.
	EXPECT_LT(range12, range16);

	// The sys module comes with every Python, so this just asks whether an interpreter is there.
	// The checks above have run by then, and a skip loses the checksums alone.
	const std::string python = TestSupport::pythonWithModule("sys");
	if (python.empty())
		GTEST_SKIP() << "no python3";
	TestSupport::TempFile script(kRolandChecksums, ".py");
	std::string command = python + " " + script.path();
	// Each message contains spaces and is quoted to arrive as one argument. The script sums from
	// the address on: for 40 00 7F 00 that is 191, 191 % 128 = 63, and 128 - 63 = 65 is the final
	// 0x41.
	for (const std::string &s : sysex)
		command += " " + TestSupport::shellQuote(s);
	std::string out;
	ASSERT_EQ(TestSupport::runTool(command, &out), 0);
	// One line fewer than messages: the first starts with 7E and not 41, so the script passes over
	// it without printing.
	EXPECT_EQ(TestSupport::splitLines(out), std::vector<std::string>(sysex.size() - 1, "ok"));
}

// Compares the start of the set-up byte for byte, then counts the long runs of memory writes,
// which differ between the systems.
TEST(IMuseMT32Driver, TheSetUpOfEachSystem) {
	for (bool newSystem : {false, true}) {
		SCOPED_TRACE(newSystem);
		Mt32Rig rig("recmt32", newSystem);
		// Bits 1 to 9: the eight melodic channels and the rhythm channel.
		EXPECT_EQ(rig.devices.channelMask, 0x3FEu);
		const std::vector<std::string> &s = rig.setUp;
		ASSERT_GT(s.size(), 3u);
		const std::string display = "sysex 41 10 16 12 20 00 00";
		// The text shown on the display depends on the version, so only the address part of the
		// message is compared.
		EXPECT_EQ(s[0].compare(0, display.size(), display), 0) << s[0];
		EXPECT_EQ(s[1], "sysex 41 10 16 12 7F 00 00 01");
		EXPECT_EQ(s[2], "sysex 41 10 16 12 10 00 00 40 00 04 04 04 04 04 04 04 04 04 04 00 01 02 03 04 05 06 07 08 "
		                "09 64 77");
		int bender = 0, rhythm = 0, patches = 0;
		for (const std::string &t : s) {
			// Twenty characters cover "sysex " and five bytes, the last being 05, the patch
			// memory's address.
			const bool patchMemory = t.compare(0, 20, "sysex 41 10 16 12 05") == 0;
			// One byte 0x10 at byte 4 of a patch.
			bender += patchMemory && t.size() == 6 + 9 * 3 - 1 && t.compare(t.size() - 5, 2, "10") == 0 &&
			          (std::stoi(t.substr(24, 2), nullptr, 16) & 7) == 4;
			// Twenty-six characters cover "sysex " and seven bytes, up to the rhythm set-up's
			// address 03 01 10.
			rhythm += t.compare(0, 26, "sysex 41 10 16 12 03 01 10") == 0;
			// Fifteen bytes: four of header, three of address, seven of patch data and the
			// checksum.
			patches += patchMemory && t.size() == 6 + 15 * 3 - 1;
		}
		EXPECT_EQ(bender, 128);
		EXPECT_EQ(rhythm, newSystem ? 0 : 1);
		EXPECT_EQ(patches, newSystem ? 0 : 9);
		// The waits agree with the counts above: 640 is 5 ms times 128 bend writes, and the old
		// system's 45 is 5 ms times nine patch writes.
		EXPECT_EQ(rig.setUpMillis, newSystem ? 250u + 40u + 640u + 80u : 250u + 40u + 40u + 640u + 45u);
		// The channel objects: 1 to 8 on parts 1 to 8, the rhythm on none.
		for (int i = 1; i <= 8; ++i) {
			// The cast is needed because hardwareChannel() is not part of the general MidiChannel
			// interface.
			auto *c = static_cast<IMSMidi::IMuseChannel_MT32 *>(rig.channel());
			ASSERT_NE(c, nullptr);
			EXPECT_EQ(c->getNumber(), i);
			EXPECT_EQ(c->hardwareChannel(), i);
		}
		EXPECT_EQ(static_cast<IMSMidi::IMuseChannel_MT32 *>(rig.drv->getPercussionChannel())->hardwareChannel(), -1);
		rig.drv->close();
		// Closing ends with the same reset message that stood second in the set-up.
		EXPECT_EQ(rig.texts().back(), "sysex 41 10 16 12 7F 00 00 01");
	}
}

TEST(IMuseMT32Driver, TheDisplayText) {
	const struct {
		const char *version, *text;
	} rows[] = {
	    {"2026.4.0-12-gabcdef", "  Vantrel 2026.4.0  "}, // even: 20
	    {"2026.4.10", " Vantrel 2026.4.10 "},            // odd: 19
	    {"1234567890123456", "Vantrel 123456789012"},    // 12 characters of it
	    {"git", "      Vantrel       "},
	};
	// The version is cut at the first "-" and at 12 characters, then centred on a display of 20.
	// In the first row 16 characters of text leave two spaces on each side.
	for (const auto &r : rows)
		EXPECT_STREQ(IMuseDriver_MT32::displayText(r.version).c_str(), r.text) << r.version;
}

// Four independent cases, each on its own rig, of how a channel gets its sound and one of the
// eight hardware parts.
TEST(IMuseMT32Driver, ProgramsPartsAndInstruments) {
	{
		SCOPED_TRACE("old system: one patch write, both program changes");
		Mt32Rig rig("recmt32", false);
		MidiChannel *c = rig.channel();
		// Program 70 becomes group 1, timbre 6, since 70 - 64 = 6. It is written to patch 1 at
		// address 05 00 08, which the channel then selects with C1 01. The repeat sends the
		// selection again but not the patch.
		c->programChange(70);
		c->programChange(70);
		EXPECT_THAT(rig.texts(), ElementsAre("sysex 41 10 16 12 05 00 08 01 06 6C", "C1 01", "C1 01"));
	}
	{
		SCOPED_TRACE("new system: programs are mapped, and one of no MT-32 equivalent silences the channel");
		Mt32Rig rig("recmt32", true);
		MidiChannel *c = rig.channel();
		// Program 6 is mapped to 0x10, the MT-32's own number, and needs no patch write.
		c->programChange(6); // Harpsichord
		EXPECT_THAT(rig.texts(), ElementsAre("C1 10"));
		rig.devices.log.clear();
		// With no program to send, the channel keeps quiet: neither a program change nor the note
		// after it reaches the device.
		c->programChange(127); // Gunshot
		c->noteOn(60, 100);
		EXPECT_THAT(rig.texts(), IsEmpty());
	}
	{
		SCOPED_TRACE("new system: a channel without a part takes the one used longest ago");
		Mt32Rig rig("recmt32", true);
		std::vector<IMSMidi::IMuseChannel_MT32 *> channels;
		// Takes all the channels. The first eight get the parts, and channels[8], number 10, is
		// the first without one.
		while (MidiChannel *c = rig.channel())
			channels.push_back(static_cast<IMSMidi::IMuseChannel_MT32 *>(c));
		ASSERT_EQ(channels.size(), 15u);
		IMSMidi::IMuseChannel_MT32 *ten = channels[8];
		ASSERT_EQ(ten->getNumber(), 10);
		channels[1]->noteOn(50, 100); // part 2 is now the newest
		rig.devices.log.clear();
		// Volume, pan and bend are remembered while the channel has no part; the note below sends
		// them.
		ten->volume(90);
		ten->panPosition(20);
		ten->pitchBend(4096);
		EXPECT_THAT(rig.texts(), IsEmpty()) << "no part, nothing sent";
		ten->noteOn(60, 100);
		EXPECT_EQ(ten->hardwareChannel(), 1);
		EXPECT_EQ(channels[0]->hardwareChannel(), -1);
		// The part taken over is first silenced, then given the new owner's state, then the note.
		// Bend 4096 at range 2 is one semitone, 512 steps above the centre, so 0x2200 goes out as
		// 00 44.
		EXPECT_THAT(rig.texts(), ElementsAre("B1 7B 00", "B1 07 5A", "B1 0A 14", "E1 00 44", "91 3C 64"));
		rig.devices.log.clear();
		channels[0]->noteOn(62, 100);
		EXPECT_EQ(channels[0]->hardwareChannel(), 3) << "part 3: part 2 and then part 1 were used since";
	}
	{
		SCOPED_TRACE("custom instruments");
		Mt32Rig rig("recmt32", false);
		MidiChannel *c = rig.channel();
		std::vector<byte> timbre(254, 0);
		timbre[0] = 0x41;
		timbre[1] = 0x10;
		// Warnings from the set-up are counted first and cut off below, so the list holds just
		// those of the three calls.
		const size_t before = rig.h.warnings().size();
		// 0x524F4C20 spells 'ROL ' and 0x41444C20 'ADL '. A wrong length or the other type brings
		// a warning and sends nothing.
		c->sysEx_customInstrument(0x524F4C20, timbre.data(), 200);
		c->sysEx_customInstrument(0x524F4C20, timbre.data(), 5);
		c->sysEx_customInstrument(0x41444C20, timbre.data(), 30);
		std::vector<std::string> warnings = rig.h.warnings();
		warnings.erase(warnings.begin(), warnings.begin() + before);
		EXPECT_THAT(warnings,
		            ElementsAre("IMuseChannel_MT32::sysEx_customInstrument(): Unsupported sysex message received",
		                        "IMuseChannel_MT32::sysEx_customInstrument(): Invalid sysex message received",
		                        "IMuseChannel_MT32: Receiving 'ADL ' instrument data. Probably loading a savegame "
		                        "with that sound setting"));
		EXPECT_THAT(rig.texts(), IsEmpty());
		c->sysEx_customInstrument(0x524F4C20, timbre.data(), 254);
		const std::vector<std::string> sent = rig.texts();
		ASSERT_EQ(sent.size(), 3u);
		EXPECT_EQ(sent[0].compare(0, 26, "sysex 41 10 16 12 08 02 00"), 0);
		// The 254 bytes are sent at full length, two hex digits and a space for each but the last.
		// The address 08 02 00 comes from the driver, as the data given holds zeros there.
		EXPECT_EQ(sent[0].size(), 6 + 254 * 3 - 1);
		// Points patch 1 at group 2, timbre 1, where the instrument was just stored; the program
		// change then selects it.
		EXPECT_EQ(sent[1], "sysex 41 10 16 12 05 00 08 02 01 70");
		EXPECT_EQ(sent[2], "C1 01");
	}
}

TEST(IMuseMT32Driver, TheRhythmChannelSendsItsVolumeWithEachNote) {
	Mt32Rig rig("recmt32", true);
	MidiChannel *rhythm = rig.drv->getPercussionChannel();
	// The volume is kept until a note needs it, so nothing is sent yet.
	rhythm->volume(80);
	EXPECT_THAT(rig.texts(), IsEmpty());
	rhythm->noteOn(40, 100);
	// Dropped whole: neither the note nor another volume message appears.
	rhythm->noteOn(76, 100); // above the rhythm keys
	EXPECT_THAT(rig.texts(), ElementsAre("B9 07 50", "99 28 64"));
}

// Standard MIDI File of the recorded channel messages, one device tick a file tick.
std::string smfOf(const std::vector<TestSupport::RecordingMidiDriver::Event> &events, uint32 start) {
	std::string track;
	uint32 last = start;
	for (const auto &e : events) {
		// Skipped events do not move last, so the next delta still counts from the last event
		// written.
		if (e.text.compare(0, 6, "sysex ") == 0 || e.time < start)
			continue;
		uint32 delta = e.time - last;
		last = e.time;
		std::string vlq(1, (char)(delta & 0x7F));
		// Builds the variable-length number from its low end: 200 gives 0x48, then 0x81 is put
		// before it. A delta of 0 stays one zero byte.
		while (delta >>= 7)
			vlq.insert(vlq.begin(), (char)(0x80 | (delta & 0x7F)));
		track += vlq;
		std::istringstream in(e.text);
		int b;
		while (in >> std::hex >> b)
			track += (char)b;
	}
	// At the default tempo of half a second a beat, 125 ticks a beat make 4 ms a tick, the length
	// of a device tick.
	return TestSupport::smfFile(0, 125, {track + TestSupport::endOfTrack()});
}

const char kMidoRead[] = R"(
import sys, mido
tick = 0
for m in mido.MidiFile(sys.argv[1]).tracks[0]:
    tick += m.time
    if not m.is_meta:
        print(tick, ' '.join('%02X' % b for b in m.bytes()))
)";

// Plays a song from the sequencer through the driver to the recording device, checks the note
// times against the fixture, then writes the log as a MIDI file and expects mido to read the same
// messages back.
TEST(IMuseGMidiDriver, ASongsRecordedMidiReadsBackInMido) {
	const std::string python = TestSupport::pythonWithModule("mido");
	if (!TestSupport::checkAvailable(!python.empty(), "python3 with mido"))
		GTEST_SKIP() << "mido not installed";
	std::ifstream in(std::string(IMUSE_FIXTURES) + "/song.mid", std::ios::binary);
	std::ostringstream smf;
	smf << in.rdbuf();
	ASSERT_FALSE(smf.str().empty());

	Harness h;
	RecordingMidiDevices devices;
	std::map<int, std::string> sounds{{1, ImuseRig::wrap("MIDI", smf.str())}};
	IMuseInternal se(nullptr, 1024, false, 0);
	// The pointer handed out is into the string in sounds, which is declared before the sequencer
	// and so outlives it.
	se._soundLookup = [&](int sound, uint32 &size) -> const byte * {
		size = (uint32)sounds[sound].size();
		return (const byte *)sounds[sound].data();
	};
	se.initialize(new IMuseDriver_GMidi(MidiDriver::getDeviceHandle("recgm"), false, false), nullptr);
	se.setMusicVolume(255);
	// The driver's set-up has been logged by now; the filters below leave out what is stamped
	// earlier than 1.
	const uint32 start = devices.log.time = 1;
	int args[2] = {8, 1};
	ASSERT_EQ(se.doCommand(2, args), 0);
	for (int i = 0; i < 1000; ++i)
		devices.tick();

	std::vector<std::string> recorded, notes;
	for (const auto &e : devices.log.events) {
		if (e.time < start || e.text.compare(0, 6, "sysex ") == 0)
			continue;
		// Decimal ticks from the start and then the hex bytes: the format the Python script
		// prints, so the lists can be compared as text.
		recorded.push_back(std::to_string(e.time - start) + " " + e.text);
		if (e.text.compare(0, 1, "9") == 0)
			notes.push_back(std::to_string(e.time - start) + " " + e.text);
	}
	// The song's notes at mido's times (4 ms a tick), the sequencer's velocity scaling aside.
	ASSERT_EQ(notes.size(), 5u);
	std::ifstream times(std::string(IMUSE_FIXTURES) + "/song.txt");
	int tick, note;
	double seconds;
	for (const std::string &n : notes) {
		ASSERT_TRUE(times >> tick >> seconds >> note);
		int at, status, key;
		// Time is decimal and the bytes hexadecimal: "125 90 3C 64" gives at 125, status 0x90 and
		// key 60. The velocity is left unread.
		std::istringstream(n) >> std::dec >> at >> std::hex >> status >> key;
		EXPECT_EQ(key, note);
		// A second is 250 ticks of 4 ms; the tolerance of two ticks is 8 ms.
		EXPECT_NEAR(at, seconds * 250.0, 2.0) << n;
	}

	TestSupport::TempFile file(smfOf(devices.log.events, start), ".mid");
	TestSupport::TempFile script(kMidoRead, ".py");
	std::string out;
	ASSERT_EQ(TestSupport::runTool(python + " " + script.path() + " " + file.path(), &out), 0);
	EXPECT_EQ(TestSupport::splitLines(out), recorded);
}

} // namespace
