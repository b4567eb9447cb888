// Standard MIDI Files: the fixtures that mido wrote, played as midicsv and mido read them, and
// files that are cut short, overlong or wrong.
#include "audio/midiparser_smf.h"
#include "common/memstream.h"
#include "support/fixture_bytes.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"
#include "test/audio/smf_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;
using TestSupport::bytes;
using TestSupport::endOfTrack;
using TestSupport::mtrk;
using TestSupport::smfFile;
using TestSupport::SmfPlayer;

// An event as the tools and our recording can both write it: the bytes in hex, a
// system-exclusive message with its 0xF0 and 0xF7, a meta event as 0xFF, its type and its data.
struct ToolEvent {
	uint32 tick;
	std::string bytes;
	double seconds; // mido's
};

// Each value is cut to its low byte, so callers may pass shifted numbers whole: a tempo of 500000
// is 0x07A120, and its shifts by 16, 8 and 0 give 07 A1 20. The buffer has just the room for a
// space, two digits and the end of the string.
std::string hex(std::initializer_list<int> values) {
	std::string s;
	for (int v : values) {
		char b[4];
		snprintf(b, sizeof(b), s.empty() ? "%02X" : " %02X", v & 0xFF);
		s += b;
	}
	return s;
}

// A note-on of velocity 0 reaches the driver as the note-off it means.
std::string asDelivered(std::string bytes) {
	// Eight characters are three bytes, with the velocity at 6: 93 3C 00 becomes 83 3C 00, the
	// channel kept. The length is tested first, since compare() throws when its start is past the
	// end of the string.
	if (bytes.size() == 8 && bytes[0] == '9' && bytes.compare(6, 2, "00") == 0)
		bytes[0] = '8';
	return bytes;
}

// Commas split the line wherever they stand, inside quotes too, so a marker text read through this
// must have none. The space midicsv puts after each comma is dropped.
std::vector<std::string> splitFields(const std::string &line) {
	std::vector<std::string> fields;
	std::stringstream in(line);
	std::string field;
	while (std::getline(in, field, ',')) {
		field.erase(0, field.find_first_not_of(' '));
		fields.push_back(field);
	}
	return fields;
}

// midicsv's events of the file in the order they play: by tick, then by track.
std::vector<ToolEvent> midicsvEvents(const std::string &path) {
	std::string csv;
	EXPECT_EQ(TestSupport::runTool("midicsv " + TestSupport::shellQuote(path), &csv), 0);
	std::vector<std::tuple<uint32, int, int, std::string>> events;
	int order = 0;
	for (const std::string &line : TestSupport::splitLines(csv)) {
		const std::vector<std::string> f = splitFields(line);
		if (f.size() < 3)
			continue;
		const int track = atoi(f[0].c_str());
		const uint32 tick = (uint32)atol(f[1].c_str());
		const std::string &type = f[2];
		// A record's own values start at field 3, after track, tick and type. at() throws on a
		// record that is too short instead of reading past its fields.
		auto n = [&](size_t i) { return atoi(f.at(i).c_str()); };
		std::string b;
		// midicsv gives channel and data as numbers, so the status byte is rebuilt from the
		// message's code and the channel. A pitch bend is one 14-bit number there and is split
		// into 7 low and 7 high bits: 8192 gives 00 40.
		if (type == "Note_on_c")
			b = asDelivered(hex({0x90 | n(3), n(4), n(5)}));
		else if (type == "Note_off_c")
			b = hex({0x80 | n(3), n(4), n(5)});
		else if (type == "Poly_aftertouch_c")
			b = hex({0xA0 | n(3), n(4), n(5)});
		else if (type == "Control_c")
			b = hex({0xB0 | n(3), n(4), n(5)});
		else if (type == "Program_c")
			b = hex({0xC0 | n(3), n(4)});
		else if (type == "Channel_aftertouch_c")
			b = hex({0xD0 | n(3), n(4)});
		else if (type == "Pitch_bend_c")
			b = hex({0xE0 | n(3), n(4) & 0x7F, n(4) >> 7});
		else if (type == "Tempo")
			b = hex({0xFF, 0x51, n(3) >> 16, n(3) >> 8, n(3)});
		else if (type == "Time_signature")
			b = hex({0xFF, 0x58, n(3), n(4), n(5), n(6)});
		else if (type == "Marker_t") {
			b = hex({0xFF, 0x06});
			// The text stands in quotes, which are no part of the event, so its first and last
			// characters are cut off.
			const std::string text = f.at(3).substr(1, f.at(3).size() - 2);
			for (char c : text)
				b += " " + hex({(byte)c});
		} else if (type == "System_exclusive") {
			// Field 3 is the length and the data start at 4. The 0xF0 is not among them and is
			// added here, while the closing 0xF7 is there already, as 247.
			b = "F0";
			for (size_t i = 4; i < f.size(); ++i)
				b += " " + hex({n(i)});
		} else {
			// A record type without a branch above fails the test by name; dropped quietly, it
			// would only show later as a count that does not match.
			EXPECT_TRUE(type == "Header" || type == "Start_track" || type == "End_track" || type == "End_of_file")
			    << "a record the test does not read: " << line;
			continue;
		}
		// Tuples sort by their members from the left: tick, then track, then place in midicsv's
		// output. That place is unique, so the bytes never decide, and events of one tick and
		// track stay in file order although std::sort does not keep equal elements in order.
		events.emplace_back(tick, track, order++, b);
	}
	std::sort(events.begin(), events.end());
	std::vector<ToolEvent> out;
	// midicsv's records carry ticks but no seconds, so that member stays 0 and the test takes its
	// times from mido.
	for (const auto &e : events)
		out.push_back(ToolEvent{std::get<0>(e), std::get<3>(e), 0});
	return out;
}

// mido's reading: each event in play order with its time through tick2second and the tempo map.
const char kMidoTimes[] = R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
events = []
for n, track in enumerate(f.tracks):
    tick = 0
    for i, m in enumerate(track):
        tick += m.time
        events.append((tick, n, i, m))
events.sort(key=lambda e: e[:3])
tempo, last, seconds = 500000, 0, 0.0
for tick, n, i, m in events:
    seconds += mido.tick2second(tick - last, f.ticks_per_beat, tempo)
    last = tick
    if m.type == 'end_of_track':
        continue
    if m.type == 'set_tempo':
        tempo = m.tempo
    b = m.bytes()
    if m.is_meta:
        j = 2
        while b[j] & 0x80:
            j += 1
        b = b[:2] + b[j + 1:]
    print(tick, '%.6f' % seconds, ' '.join('%02X' % x for x in b))
)";

// Runs the script above on the file; each line it prints is a tick, the seconds and the bytes in
// hex, already in play order and without the ends of tracks.
std::vector<ToolEvent> midoEvents(const std::string &python, const std::string &path) {
	TestSupport::TempFile script(kMidoTimes, ".py");
	std::string text;
	EXPECT_EQ(TestSupport::runTool(python + " " + script.path() + " " + TestSupport::shellQuote(path), &text), 0);
	std::vector<ToolEvent> out;
	for (const std::string &line : TestSupport::splitLines(text)) {
		std::stringstream in(line);
		ToolEvent e;
		in >> e.tick >> e.seconds;
		// The bytes have spaces between them, so the rest of the line is taken whole; std::ws
		// first drops the space after the seconds, which would otherwise spoil each comparison.
		std::getline(in >> std::ws, e.bytes);
		// mido reports a note-on of velocity 0 as it stands in the file, so it gets the same
		// change as midicsv's.
		e.bytes = asDelivered(e.bytes);
		out.push_back(e);
	}
	return out;
}

// Our recording in the tools' form, without the end of the track.
std::string toolForm(const std::string &text) {
	// The recording leaves out the first and last byte of a system-exclusive message and the 0xFF
	// of a meta event: "sysex 41 10" becomes F0 41 10 F7, and "meta 51 07 A1 20" becomes FF 51 07
	// A1 20.
	if (text.compare(0, 6, "sysex ") == 0)
		return "F0 " + text.substr(6) + " F7";
	if (text.compare(0, 5, "meta ") == 0)
		return "FF " + text.substr(5);
	return text;
}

// The two tools are checked against each other, and our player against both. Events are compared
// by index, so the three lists must be in play order and of equal length first.
TEST(SmfFixtures, ThePiecesPlayAsMidicsvAndMidoReadThem) {
	const bool haveMidicsv = TestSupport::requireTool("midicsv");
	const std::string python = TestSupport::pythonWithModule("mido");
	if (!TestSupport::checkAvailable(!python.empty(), "python3 with mido") || !haveMidicsv)
		GTEST_SKIP() << "midicsv or mido not installed";

	const uint32 kRate = 1000; // a timer call a millisecond
	for (const char *name : {"format0.mid", "format1.mid", "running_status_meta.mid"}) {
		const std::string path = TestSupport::fixturePath(std::string("audio/midi/") + name);
		const std::vector<ToolEvent> csv = midicsvEvents(path);
		const std::vector<ToolEvent> mido = midoEvents(python, path);
		// A tool that failed gives no events; without this, two empty lists would agree with each
		// other.
		ASSERT_FALSE(csv.empty()) << name;
		ASSERT_EQ(csv.size(), mido.size()) << name;

		TestSupport::LogCapture log;
		SmfPlayer p(TestSupport::fixtureBytes(std::string("audio/midi/") + name), kRate);
		ASSERT_TRUE(p.loaded) << name;
		p.playToEnd();
		EXPECT_THAT(log.warnings(), IsEmpty()) << name;
		// Both tools' lists leave out the ends of the tracks, so the recorded one goes too.
		std::vector<TestSupport::RecordingMidiDriver::Event> ours;
		for (const auto &e : p.out.events)
			if (e.text != "meta 2F")
				ours.push_back(e);
		ASSERT_EQ(ours.size(), csv.size()) << name;

		for (size_t i = 0; i < csv.size(); ++i) {
			EXPECT_EQ(toolForm(ours[i].text), csv[i].bytes) << name << " event " << i;
			EXPECT_EQ(mido[i].bytes, csv[i].bytes) << name << " event " << i;
			EXPECT_EQ(mido[i].tick, csv[i].tick) << name << " event " << i;
			// Sent in the call whose period holds its time; our ticks are whole microseconds,
			// rounded as the players of these games did, so up to 0.75 us a tick apart.
			const double at = mido[i].seconds * 1e6;
			// An event at tick 960, for instance, may be 0.75 * 960 + 2 = 722 us off.
			const double slack = 0.75 * csv[i].tick + 2;
			// Calls are a millisecond apart and counted from 1, so an event sent in call 5 must be
			// due after 4000 us and by 5000 us, give or take the slack.
			EXPECT_GT(at, (ours[i].time - 1.0) * kRate - slack) << name << " event " << i << " at " << at;
			EXPECT_LE(at, ours[i].time * (double)kRate + slack) << name << " event " << i << " at " << at;
		}
	}
}

// Each row plays one track and compares everything sent, the end of the track included. In the
// first row 00 93 3C 40 starts a note, and 00 3C 00 has no status of its own: it takes over 93,
// and its velocity of 0 makes it 83 3C 00.
TEST(SmfEvents, RunningStatusVelocityZeroAndTheEventsOfTheFile) {
	const struct {
		const char *name;
		std::string events;
		// An empty list means that the parser gives up without even an end of track, as for data
		// bytes with no status before them; data that merely stop still end with meta 2F.
		std::vector<std::string> sent;
		std::vector<std::string> warnings;
	} rows[] = {
	    {"a note-on of velocity 0 is a note-off",
	     bytes({0x00, 0x93, 0x3C, 0x40, 0x00, 0x3C, 0x00}),
	     {"93 3C 40", "83 3C 00", "meta 2F"},
	     {}},
	    // Other readers go on with the channel's status after a meta event; so does ours.
	    {"running status across a meta event",
	     bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 0x61, 0x00, 0x3E, 0x40}),
	     {"90 3C 40", "meta 01 61", "90 3E 40", "meta 2F"},
	     {}},
	    {"and across a system-exclusive one",
	     bytes({0x00, 0xC2, 0x05, 0x00, 0xF0, 0x01, 0xF7, 0x00, 0x06}),
	     {"C2 05", "sysex ", "C2 06", "meta 2F"},
	     {}},
	    {"running status before any status", bytes({0x00, 0x3C, 0x40}), {}, {"Bad command or running status 00"}},
	    {"system messages",
	     bytes({0x00, 0xF2, 0x01, 0x02, 0x00, 0xF3, 0x05, 0x00, 0xF8, 0x00, 0xFE}),
	     {"F2 01 02", "F3 05 00", "F8 00 00", "FE 00 00", "meta 2F"},
	     {}},
	    {"an event code of no message",
	     bytes({0x00, 0xF1, 0x00, 0x90, 0x3C, 0x40}),
	     {"F1 00 00", "90 3C 40", "meta 2F"},
	     {"MidiParser_SMF::parseNextEvent: Unsupported event code f1"}},
	    // A track without its end, or cut inside an event, ends where its data does.
	    {"no end of track", bytes({0x00, 0x90, 0x3C, 0x40}), {"90 3C 40", "meta 2F"}, {}},
	    {"a note cut short", bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3E}), {"90 3C 40", "meta 2F"}, {}},
	    {"a delta off the end", bytes({0x00, 0x90, 0x3C, 0x40, 0x81, 0x81}), {"90 3C 40", "meta 2F"}, {}},
	    {"a system-exclusive length off the end",
	     bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x81}),
	     {"90 3C 40", "meta 2F"},
	     {}},
	    {"a system-exclusive body off the end",
	     bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0xF0, 0x0A, 0x41, 0x10}),
	     {"90 3C 40", "meta 2F"},
	     {}},
	    {"a meta event off the end",
	     bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x03, 0x7F, 0x61}),
	     {"90 3C 40", "meta 2F"},
	     {}},
	    {"a meta type off the end", bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF}), {"90 3C 40", "meta 2F"}, {}},
	    {"a delta of four groups at most",
	     bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x90, 0x3C, 0x40}),
	     {"90 3C 40", "meta 2F"},
	     {}},
	};
	for (const auto &row : rows) {
		TestSupport::LogCapture log;
		// The timer period is 0xFFFFFFFF us, more than 71 minutes, so the three calls below reach
		// the end of each row's track.
		SmfPlayer p(smfFile(0, 96, {row.events}), 0xFFFFFFFF);
		ASSERT_TRUE(p.loaded) << row.name;
		p.tick(3);
		EXPECT_EQ(p.texts(), row.sent) << row.name;
		EXPECT_EQ(log.warnings(), row.warnings) << row.name;
		EXPECT_FALSE(p.parser->isPlaying()) << row.name;
	}
}

// A refused file must send nothing and leave no track to select; a loaded one must give no
// warning.
TEST(SmfLoading, FilesCutShortOverlongOrWrongAreRefusedWithTheirWarning) {
	const std::string note = bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack();
	// The header is bytes 0 to 13, the MTrk tag 14 to 17 and its length 18 to 21; the 8 bytes of
	// the note and the end of the track follow. The offsets and cuts below count on this.
	const std::string good = smfFile(0, 96, {note});
	std::string lengthSeven = good;
	// The low byte of the header's big-endian length, which is 6 in a good file.
	lengthSeven[7] = 7;
	std::string badBlock = good;
	// The last letter of the track's tag, which becomes MTrX.
	badBlock[17] = 'X';
	std::string longLast = smfFile(1, 96, {note}) + mtrk("");
	// A chunk without data ends in its length, so the last four bytes are the ones to replace.
	longLast.replace(longLast.size() - 4, 4, TestSupport::be32(1000)); // 1000 bytes said, 0 there
	// Two tracks are announced, but the first says 1000 bytes, so it takes in the 8 that follow
	// and runs to the end of the data; the second is then looked for where nothing is left.
	const std::string longFirst = smfFile(1, 96, {}, 2) + "MTrk" + TestSupport::be32(1000) + note;
	const struct {
		const char *name;
		std::string file;
		bool loads;
		std::vector<std::string> warnings; // the first, or all when loading succeeds
		// What the driver gets, without the ends of tracks, which the loop below filters out.
		std::vector<std::string> sent;
	} rows[] = {
	    {"no data", "", false, {"Expected MThd header but found '' instead"}, {}},
	    {"MThd cut short in its tag", "MTh", false, {"Expected MThd header but found 'MTh' instead"}, {}},
	    {"another file", "RIFX\x01\x02", false, {"Expected MThd header but found 'RIFX' instead"}, {}},
	    {"a tag that does not print",
	     "M\x01\xE9\x64",
	     false,
	     {"Expected MThd header but found 'M\x01\xE9\x64' instead"},
	     {}},
	    {"MThd cut short in its length", good.substr(0, 6), false, {"MThd header cut short after 6 bytes"}, {}},
	    {"MThd cut short in its fields", good.substr(0, 13), false, {"MThd header cut short after 13 bytes"}, {}},
	    {"a header of 7 bytes", lengthSeven, false, {"MThd length 6 expected but found 7"}, {}},
	    {"format 3", smfFile(3, 96, {note}), false, {"Invalid MIDI type 3"}, {}},
	    {"36 subtracks",
	     smfFile(1, 96, std::vector<std::string>(36, note)),
	     false,
	     {"Can only handle MIDI type 1 with 35 subtracks but was handed 36"},
	     {}},
	    {"35 subtracks",
	     smfFile(1, 96, std::vector<std::string>(35, note)),
	     true,
	     {},
	     std::vector<std::string>(35, "90 3C 40")},
	    {"121 tracks",
	     smfFile(0, 96, std::vector<std::string>(121, note)),
	     false,
	     {"Can only handle 120 tracks but was handed 121"},
	     {}},
	    {"another chunk", badBlock, false, {"Position: "}, {}},
	    {"MTrk cut short in its tag",
	     good.substr(0, 16),
	     false,
	     {"Track 1 of 1 cut short: the data ends 2 bytes into it"},
	     {}},
	    {"MTrk cut short in its length",
	     good.substr(0, 20),
	     false,
	     {"Track 1 of 1 cut short: the data ends 6 bytes into it"},
	     {}},
	    {"fewer chunks than announced",
	     smfFile(1, 96, {note}, 2),
	     false,
	     {"Track 2 of 2 cut short: the data ends 0 bytes into it"},
	     {}},
	    // A last chunk longer than the data ends with the data.
	    {"a last chunk past the end",
	     smfFile(0, 96, {}, 1) + "MTrk" + TestSupport::be32(1000) + bytes({0x00, 0x90, 0x3C, 0x40}),
	     true,
	     {},
	     {"90 3C 40"}},
	    {"a chunk past the end before another",
	     longFirst,
	     false,
	     {"Track 2 of 2 cut short: the data ends 0 bytes into it"},
	     {}},
	    {"an empty last chunk said to be long", longLast, true, {}, {"90 3C 40"}},
	    // More than announced is not looked at.
	    {"data after the chunks", good + "garbage", true, {}, {"90 3C 40"}},
	    {"a chunk after the count", smfFile(1, 96, {note, note}, 1), true, {}, {"90 3C 40"}},
	    // Only the low bytes of the format and the count are read: 256 tracks are none.
	    {"256 tracks", smfFile(0x0100, 96, {note}, 256), true, {}, {}},
	    // A RIFF wrapper holds the file 8 bytes in, or it is not read.
	    {"a RIFF wrapper", "RIFF" + TestSupport::be32(0) + good, true, {}, {"90 3C 40"}},
	    {"a RIFF wrapper with the data elsewhere",
	     "RIFF" + TestSupport::be32(0) + "RMIDdata" + good,
	     false,
	     {"Expected MThd header but found 'RMID' instead"},
	     {}},
	    {"a RIFF wrapper cut short",
	     "RIFF" + TestSupport::be32(0) + "MT",
	     false,
	     {"Expected MThd header but found 'MT' instead"},
	     {}},
	};
	for (const auto &row : rows) {
		TestSupport::LogCapture log;
		SmfPlayer p(row.file, 0xFFFFFFFF);
		EXPECT_EQ(p.loaded, row.loads) << row.name;
		// Refused files are run too, to show that nothing is sent.
		p.tick(2);
		std::vector<std::string> notes;
		for (const std::string &t : p.texts())
			if (t != "meta 2F")
				notes.push_back(t);
		EXPECT_EQ(notes, row.sent) << row.name;
		if (row.loads) {
			EXPECT_THAT(log.warnings(), IsEmpty()) << row.name;
			continue;
		}
		// The first warning is read by index below, so an empty list has to stop the test here.
		ASSERT_FALSE(log.warnings().empty()) << row.name;
		// Only the start is compared, as a warning may go on with details the table does not give,
		// such as the position of a bad chunk.
		EXPECT_THAT(log.warnings()[0], StartsWith(row.warnings[0])) << row.name;
		EXPECT_FALSE(p.parser->setTrack(0)) << row.name << ": a refused file leaves the parser empty";
	}

	// An invalid chunk gets two warnings.
	TestSupport::LogCapture log;
	SmfPlayer p(badBlock);
	EXPECT_THAT(log.warnings(), ElementsAre(StartsWith("Position: "), "Hit invalid block 'MTrX' while scanning for "
	                                                                  "track locations"));
	EXPECT_THAT(log.warnings()[0], testing::EndsWith(" ('M')"));

	// A chunk that starts with a zero byte quotes nothing and is refused like any other.
	std::string zeroBlock = good;
	// Byte 14 is the first of the track's tag; as a zero byte it ends the quoted text at once,
	// whatever letters follow.
	zeroBlock[14] = '\0';
	// A capture of its own, so that the two warnings about MTrX are not counted in.
	TestSupport::LogCapture zeroLog;
	SmfPlayer zero(zeroBlock);
	EXPECT_FALSE(zero.loaded);
	EXPECT_THAT(zeroLog.warnings(),
	            ElementsAre(testing::EndsWith(" ('')"), "Hit invalid block '' while scanning for track locations"));
}

TEST(SmfLoading, ALoadReplacesThePieceBefore) {
	TestSupport::LogCapture log;
	// The note is held for 0x60 = 96 ticks, and a timer call of 5208 us is one tick (500000 / 96,
	// cut), so it is still sounding when the second file is loaded.
	SmfPlayer p(smfFile(1, 96, {bytes({0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00}) + endOfTrack()}), 5208);
	p.tick();
	const std::string other = smfFile(0, 480, {bytes({0x00, 0x91, 0x3E, 0x40}) + endOfTrack()});
	ASSERT_TRUE(p.parser->loadMusic((const byte *)other.data(), (uint32)other.size()));
	EXPECT_EQ(p.parser->getPPQN(), 480u);
	// 500000 us a quarter over 480 ticks is 1041.67, cut to a whole 1041.
	EXPECT_EQ(p.parser->getMicrosecondsPerTick(), 1041u);
	p.tick();
	// The note-off goes out before the second timer call, so it is recorded with call 1; the new
	// piece starts in call 2.
	EXPECT_THAT(p.sentIn(1), testing::Contains("80 3C 00")) << "the old piece's note ends";
	EXPECT_THAT(p.sentIn(2), ElementsAre("91 3E 40", "meta 2F"));
	EXPECT_FALSE(p.parser->loadMusic(nullptr, 0));
	EXPECT_FALSE(p.parser->isPlaying());
}

// The size runs from the stream's position over the header and each MTrk chunk behind it, and
// stops at another tag. With a header of 14 bytes and chunks of 8 + 8, the whole file is 14 + 16 +
// 16 = 46.
TEST(SmfDataSize, TheHeaderAndTheTrackChunksThatFollowIt) {
	const std::string note = bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack();
	const std::string file = smfFile(1, 96, {note, note});
	const struct {
		const char *name;
		std::string before, data;
		// Data that stop early count as far as they go once a chunk's tag is whole: a cut 6 bytes
		// into the second chunk gives 36, but a cut 2 bytes into its tag gives 30, since half a
		// tag is no chunk. 0xFFFFFFFF says that no header was found.
		uint32 size;
		std::vector<std::string> warnings;
	} rows[] = {
	    {"a file", "", file, (uint32)file.size(), {}},
	    {"a file in a stream at 5", "12345", file, (uint32)file.size(), {}},
	    {"a file and more", "", file + "MThd" + file, (uint32)file.size(), {}},
	    {"a chunk cut short", "", file.substr(0, file.size() - 3), (uint32)file.size() - 3, {}},
	    {"a tag cut short", "", file.substr(0, 14 + 16 + 2), 14 + 16, {}},
	    {"a length cut short", "", file.substr(0, 14 + 16 + 6), 14 + 16 + 6, {}},
	    {"a header length past the end", "", "MThd" + TestSupport::be32(100) + "xy", 10, {}},
	    {"no MThd", "", "RIFF", 0xFFFFFFFF, {"Expected MThd but found 'RIFF' instead"}},
	    {"nothing", "", "", 0xFFFFFFFF, {"Expected MThd but found '' instead"}},
	};
	for (const auto &row : rows) {
		TestSupport::LogCapture log;
		const std::string all = row.before + row.data;
		Common::MemoryReadStream stream((const byte *)all.data(), (uint32)all.size());
		// The bytes in front must not be counted: with five of them the size is still that of the
		// file alone.
		stream.seek(row.before.size());
		MidiParser_SMF parser;
		EXPECT_EQ(parser.determineDataSize(&stream), row.size) << row.name;
		EXPECT_EQ(log.warnings(), row.warnings) << row.name;
	}
}

} // namespace
