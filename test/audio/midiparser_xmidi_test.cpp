// XMIDI files written by hand: their timing, loops, branches and callbacks, files that are
// wrong or cut short, and one song timed against wildmidi's conversion as midicsv reads it.
#include "audio/midiparser_xmidi.h"
#include "audio/miles.h"
#include "common/memstream.h"
#include "support/audio/xmi_bytes.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"
#include "test/audio/smf_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::bytes;
using TestSupport::iffChunk;
using TestSupport::SmfPlayer;
using TestSupport::xmiFile;
using TestSupport::xmiSequence;

const uint32 kTick = 8333; // microseconds: 120 ticks a second

std::vector<int> g_callbacks;
void recordCallback(byte value, void *data) {
	g_callbacks.push_back(value + (data ? 1000 : 0));
}

// An XMIDI player whose timer call is one tick long (or rate microseconds).
struct XmiPlayer : SmfPlayer {
	explicit XmiPlayer(const std::string &file, uint32 rate = kTick, void *callbackData = nullptr)
	    : SmfPlayer(file, rate, -1, MidiParser::createParser_XMIDI(recordCallback, callbackData)) {}
	// The call in which the event was sent; 0 when it was not.
	uint32 callOf(const std::string &text, int occurrence = 0) const {
		for (const auto &e : out.events)
			if (e.text == text && occurrence-- == 0)
				return e.time;
		return 0;
	}
	// What was sent, without the notes-off of every channel that a change of place sends.
	std::vector<std::string> played() const {
		std::vector<std::string> t;
		for (const std::string &e : texts())
			if (!(e.size() == 8 && e[0] == 'B' && e.compare(3, 5, "7B 00") == 0))
				t.push_back(e);
		return t;
	}
	int count(const std::string &text) const {
		const std::vector<std::string> t = texts();
		return (int)std::count(t.begin(), t.end(), text);
	}
};

std::string song(const std::string &events) {
	return xmiFile({xmiSequence({iffChunk("EVNT", events)})});
}

TEST(XmidiTiming, DeltasAreSumsAndNotesEndByTheirDurations) {
	XmiPlayer p(song(bytes({0x01, 0xC0, 0x05, 0x7F, 0x7F, 0x10, 0xB0, 0x07, 0x64, // 270 ticks later
	                        0x90, 0x3C, 0x40, 0x00,                               // duration 0: one tick
	                        0x0A, 0x91, 0x40, 0x00, 0x05,                         // velocity 0: a note-off
	                        0x0A, 0xFF, 0x2F, 0x00})));
	ASSERT_TRUE(p.loaded);
	p.playToEnd();
	EXPECT_EQ(p.callOf("B0 07 64") - p.callOf("C0 05"), 270u);
	EXPECT_EQ(p.callOf("80 3C 00") - p.callOf("90 3C 40"), 1u);
	EXPECT_EQ(p.count("81 40 00"), 1);
	EXPECT_EQ(p.count("91 40 00"), 0);
	EXPECT_EQ(p.parser->getMicrosecondsPerTick(), kTick);
}

TEST(XmidiTiming, ATempoEventNeverChangesTheRate) {
	XmiPlayer p(
	    song(bytes({0x01, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0xC0, 0x01, 0x78, 0xC0, 0x02, 0x00, 0xFF, 0x2F, 0x00})));
	ASSERT_TRUE(p.loaded);
	p.playToEnd();
	EXPECT_EQ(p.count("meta 51 07 A1 20"), 1);
	EXPECT_EQ(p.parser->getMicrosecondsPerTick(), kTick);
	EXPECT_EQ(p.callOf("C0 02") - p.callOf("C0 01"), 120u);
}

TEST(XmidiLoops, ACountedLoopPlaysItsTimesAndACountOfZeroForEver) {
	// loop start (116) with the count, a note, loop end (117) with 127, then a program change
	auto looped = [](int count) {
		return song(bytes({0xB0, 0x74, count, 0x90, 0x3C, 0x40, 0x05, 0x0A, 0xB0, 0x75, 0x7F, 0x01, 0xC0, 0x07, 0x01,
		                   0xFF, 0x2F, 0x00}));
	};
	XmiPlayer twice(looped(2));
	twice.playToEnd(1000);
	EXPECT_FALSE(twice.parser->isPlaying());
	EXPECT_EQ(twice.count("90 3C 40"), 2);
	EXPECT_EQ(twice.count("80 3C 00"), 2);
	EXPECT_EQ(twice.count("C0 07"), 1);

	XmiPlayer forEver(looped(0));
	forEver.tick(200);
	EXPECT_TRUE(forEver.parser->isPlaying());
	EXPECT_GE(forEver.count("90 3C 40"), 19);
	EXPECT_EQ(forEver.count("C0 07"), 0);
	// A loop end below 64 closes the loop without a jump.
	XmiPlayer closed(song(bytes(
	    {0xB0, 0x74, 0x00, 0x90, 0x3C, 0x40, 0x05, 0x0A, 0xB0, 0x75, 0x10, 0x01, 0xC0, 0x07, 0x01, 0xFF, 0x2F, 0x00})));
	closed.playToEnd(1000);
	EXPECT_EQ(closed.count("90 3C 40"), 1);
	EXPECT_EQ(closed.count("C0 07"), 1);
}

TEST(XmidiLoops, ALoopOfNoTicksForEverEndsEachTimerCall) {
	// Loop start, a program change and loop end, all at one tick: without a bound a single timer
	// call would never return.
	XmiPlayer p(song(bytes({0xB0, 0x74, 0x00, 0xC0, 0x05, 0xB0, 0x75, 0x7F, 0x01, 0xFF, 0x2F, 0x00})));
	ASSERT_TRUE(p.loaded);
	p.tick(1);
	const int first = p.count("C0 05");
	EXPECT_GT(first, 0);
	EXPECT_LE(first, (int)MidiParser::kMaxEventsPerTimerCall);
	p.tick(1);
	EXPECT_GT(p.count("C0 05"), first);
	EXPECT_TRUE(p.parser->isPlaying());
}

TEST(XmidiLoops, AFifthNestedLoopOverwritesTheInnermost) {
	TestSupport::LogCapture log;
	std::string events;
	for (int i = 0; i < 5; ++i)
		events += bytes({0xB0, 0x74, 0x01});
	XmiPlayer p(song(events + bytes({0x01, 0xFF, 0x2F, 0x00})));
	p.playToEnd();
	EXPECT_THAT(log.warnings(), ElementsAre("XMIDI: Exceeding maximum loop count 4"));
}

TEST(XmidiBranches, JumpsGoToTheTracksBranchesAndRefuseOthers) {
	TestSupport::LogCapture log;
	const std::string events = bytes({0xC0, 0x01, 0x7F, 0xC0, 0x02, 0x10, 0xC0, 0x03, 0x00, 0xFF, 0x2F, 0x00});
	// branch 5 at the third program change (offset 6)
	const std::string rbrn = iffChunk("RBRN", bytes({0x01, 0x00, 0x05, 0x00, 0x06, 0x00, 0x00, 0x00}));
	XmiPlayer p(xmiFile({xmiSequence({rbrn, iffChunk("EVNT", events)})}));
	ASSERT_TRUE(p.loaded);
	EXPECT_TRUE(p.parser->hasJumpIndex(5));
	EXPECT_FALSE(p.parser->hasJumpIndex(6));
	EXPECT_FALSE(p.parser->hasJumpIndex(200));
	p.tick();
	p.parser->pausePlaying();
	EXPECT_FALSE(p.parser->jumpToIndex(5));
	p.parser->resumePlaying();
	EXPECT_FALSE(p.parser->jumpToIndex(200));
	EXPECT_FALSE(p.parser->jumpToIndex(6));
	EXPECT_TRUE(p.parser->jumpToIndex(5));
	p.tick(3);
	EXPECT_THAT(p.played(), ElementsAre("C0 01", "C0 03", "meta 2F"));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("MidiParser-XMIDI: jumpToIndex called with invalid sequence branch index c8",
	                        "MidiParser-XMIDI: jumpToIndex called with invalid sequence branch index 6"));
}

// A driver that jumps to branch 5 when it is sent the program change 1.
struct JumpingDriver : TestSupport::RecordingMidiDriver {
	void send(uint32 b) override {
		RecordingMidiDriver::send(b);
		if ((b & 0xFFFF) == 0x01C0)
			parser->jumpToIndex(5);
	}
	MidiParser *parser = nullptr;
};

// A jump made while the timer call plays ends that call: going on would read past the
// branch's first event and play the rest at the old position's times.
TEST(XmidiBranches, AJumpFromTheDriverPlaysTheWholeBranchFromTheNextCall) {
	// C0 01 at tick 0, C0 02 at tick 2; branch 5: C0 03 and, 1 tick on, C0 04.
	const std::string events =
	    bytes({0xC0, 0x01, 0x02, 0xC0, 0x02, 0xC0, 0x03, 0x01, 0xC0, 0x04, 0x10, 0xFF, 0x2F, 0x00});
	const std::string rbrn = iffChunk("RBRN", bytes({0x01, 0x00, 0x05, 0x00, 0x05, 0x00, 0x00, 0x00}));
	const std::string file = xmiFile({xmiSequence({rbrn, iffChunk("EVNT", events)})});
	const std::vector<byte> data(file.begin(), file.end());
	JumpingDriver out;
	std::unique_ptr<MidiParser> parser(MidiParser::createParser_XMIDI(recordCallback, nullptr));
	out.parser = parser.get();
	parser->setMidiDriver(&out);
	parser->setTimerRate(kTick);
	ASSERT_TRUE(parser->loadMusic(data.data(), (uint32)data.size()));
	for (uint32 call = 1; call <= 4; ++call) {
		out.time = call;
		parser->onTimer();
	}
	std::vector<std::string> played;
	for (const auto &e : out.events)
		if (e.text.compare(2, 6, " 7B 00") != 0) // the notes-off of the jump
			played.push_back(e.text + "@" + std::to_string(e.time));
	EXPECT_THAT(played, ElementsAre("C0 01@1", "C0 03@2", "C0 04@2"));
}

TEST(XmidiCallbacks, Controller119CallsTheGameAndOthersWarn) {
	TestSupport::LogCapture log;
	g_callbacks.clear();
	int data = 0;
	XmiPlayer p(
	    song(bytes({0xB0, 0x77, 0x2A, 0xB0, 0x73, 0x01, 0xB0, 0x76, 0x01, 0xB0, 0x6E, 0x01, 0x01, 0xFF, 0x2F, 0x00})),
	    kTick, &data);
	p.playToEnd();
	EXPECT_THAT(g_callbacks, ElementsAre(1042));
	EXPECT_THAT(p.texts(), ElementsAre("B0 77 2A", "B0 73 01", "B0 76 01", "B0 6E 01", "meta 2F"));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("Unsupported XMIDI controller 115 (0x73)", "Unsupported XMIDI controller 118 (0x76)"));
}

TEST(XmidiFiles, SeveralSequencesAndTheirInstrumentLists) {
	const std::string one =
	    xmiSequence({iffChunk("TIMB", bytes({0x01, 0x00, 0x05, 0x00})), iffChunk("EVNT", bytes({0xC0, 0x01}))});
	const std::string two = xmiSequence({iffChunk("EVNT", bytes({0xC0, 0x02, 0xC0, 0x03}))});
	XmiPlayer p(xmiFile({one, two}));
	ASSERT_TRUE(p.loaded);
	ASSERT_TRUE(p.parser->setTrack(1));
	p.playToEnd();
	EXPECT_THAT(p.played(), ElementsAre("C0 02", "C0 03", "meta 2F"));
	EXPECT_FALSE(p.parser->setTrack(2));

	// The file's size from a stream: the directory's form and the sequences' "CAT ".
	const std::string file = xmiFile({one, two});
	Common::MemoryReadStream stream((const byte *)file.data(), (uint32)file.size());
	EXPECT_EQ(p.parser->determineDataSize(&stream), (uint32)file.size());
	TestSupport::LogCapture log;
	Common::MemoryReadStream junk((const byte *)"JUNKJUNK", 8);
	EXPECT_EQ(p.parser->determineDataSize(&junk), (uint32)MidiParser::kNotSet);
	EXPECT_THAT(log.warnings(), ElementsAre("Expected FORM or CAT  but found 'JUNK' instead"));
}

// A driver that takes the instrument lists.
struct TimbreSink : TestSupport::RecordingMidiDriver, Audio::MidiDriver_Miles_Xmidi_Timbres {
	void processXMIDITimbreChunk(const byte *list, uint32 size) override {
		lists.push_back(TestSupport::hexBytes(list, size));
	}
	std::vector<std::string> lists;
};

TEST(XmidiFiles, ATrackHandsItsInstrumentListToADriverThatTakesIt) {
	const std::string one =
	    xmiSequence({iffChunk("TIMB", bytes({0x01, 0x00, 0x05, 0x00})), iffChunk("EVNT", bytes({0xC0, 0x01}))});
	const std::string two = xmiSequence({iffChunk("EVNT", bytes({0xC0, 0x02}))});
	const std::string file = xmiFile({one, two});
	const std::vector<byte> data(file.begin(), file.end());
	TimbreSink sink;
	std::unique_ptr<MidiParser> parser(MidiParser::createParser_XMIDI());
	parser->setMidiDriver(&sink);
	ASSERT_TRUE(parser->loadMusic(data.data(), (uint32)data.size())); // starts track 0
	EXPECT_THAT(sink.lists, ElementsAre("01 00 05 00"));
	ASSERT_TRUE(parser->setTrack(1));
	EXPECT_EQ(sink.lists.size(), 1u);
	ASSERT_TRUE(parser->setTrack(0));
	EXPECT_EQ(sink.lists.size(), 2u);
}

TEST(XmidiFiles, BadFilesAreRefusedWithTheirWarnings) {
	const std::string evnt = iffChunk("EVNT", bytes({0xC0, 0x01}));
	const std::string seq = xmiSequence({evnt});
	std::string sequences121 = "XMID";
	for (int i = 0; i < 121; ++i)
		sequences121 += seq;
	const struct {
		const char *name;
		std::string file;
		bool loads;
		std::vector<std::string> warnings;
	} cases[] = {
	    {"no form", "MThd" + seq, false, {}},
	    {"empty", "", false, {}},
	    {"a sequence without directory", seq, true, {"XMIDI doesn't have XDIR"}},
	    {"another form type", iffChunk("FORM", "ABCD" + evnt), false, {"Expected 'XDIR' but found 'ABCD'"}},
	    {"a form type that does not print",
	     iffChunk("FORM", "X\x7F\xC4R" + evnt),
	     false,
	     {"Expected 'XDIR' but found 'X\x7F\xC4R'"}},
	    {"an INFO of one byte",
	     iffChunk("FORM", "XDIR" + iffChunk("INFO", bytes({0x01}))) + iffChunk("CAT ", "XMID" + seq),
	     false,
	     {"Invalid chunk length 1 for 'INFO' block"}},
	    {"an INFO of three bytes",
	     iffChunk("FORM", "XDIR" + iffChunk("INFO", bytes({0x01, 0x00, 0x00}))) + iffChunk("CAT ", "XMID" + seq),
	     true,
	     {"Chunk length 3 is greater than 2"}},
	    {"no INFO",
	     iffChunk("FORM", "XDIR" + iffChunk("JUNK", "ab")) + iffChunk("CAT ", "XMID" + seq),
	     false,
	     {"Didn't find a valid track count"}},
	    {"no sequences", xmiFile({}, 0), false, {"Didn't find a valid track count"}},
	    {"no CAT",
	     iffChunk("FORM", "XDIR" + iffChunk("INFO", bytes({0x01, 0x00}))) + seq,
	     false,
	     {"Expected 'CAT ' but found 'FORM'"}},
	    {"CAT of another type",
	     iffChunk("FORM", "XDIR" + iffChunk("INFO", bytes({0x01, 0x00}))) + iffChunk("CAT ", "XDIR" + seq),
	     false,
	     {"Expected 'XMID' but found 'XDIR'"}},
	    {"121 sequences",
	     iffChunk("FORM", "XDIR" + iffChunk("INFO", bytes({121, 0x00}))) + iffChunk("CAT ", sequences121),
	     false,
	     {"Can only handle 120 tracks but was handed 121"}},
	    {"a block of another kind",
	     xmiFile({xmiSequence({iffChunk("JUNK", "ab"), evnt})}),
	     false,
	     {"Hit invalid block 'JUNK' while scanning for track locations"}},
	    {"fewer sequences than announced", xmiFile({seq}, 2), false, {"XMIDI data ends after 1 of its 2 tracks"}},
	    {"a branch count that disagrees with its length",
	     xmiFile({xmiSequence({iffChunk("RBRN", bytes({0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00})), evnt})}),
	     true,
	     {"Number of sequence branch definitions 2 does not match RBRN block length 8"}},
	    {"a branch index of 200",
	     xmiFile({xmiSequence({iffChunk("RBRN", bytes({0x01, 0x00, 200, 0x00, 0x00, 0x00, 0x00, 0x00})), evnt})}),
	     true,
	     {"Invalid sequence branch index value c8"}},
	    {"a branch past the events",
	     xmiFile({xmiSequence({iffChunk("RBRN", bytes({0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00})), evnt})}),
	     true,
	     {"Invalid sequence branch position (after track end)"}},
	};
	for (const auto &c : cases) {
		TestSupport::LogCapture log;
		XmiPlayer p(c.file);
		EXPECT_EQ(p.loaded, c.loads) << c.name;
		EXPECT_EQ(log.warnings(), c.warnings) << c.name;
		p.playToEnd(100);
		EXPECT_EQ(p.count("C0 01"), c.loads ? 1 : 0) << c.name;
	}
}

TEST(XmidiFiles, EventsCutShortEndTheTrackWithoutReadingOn) {
	const std::string cuts[] = {
	    bytes({0xC0, 0x01, 0x90, 0x3C, 0x40, 0x81}), // inside the duration
	    bytes({0xC0, 0x01, 0x90, 0x3C}),             // inside the note
	    bytes({0xC0, 0x01, 0xFF, 0x51, 0x08, 0x00}), // a meta event longer than the data
	    bytes({0xC0, 0x01, 0xF0, 0x85}),             // inside a system-exclusive length
	    bytes({0xC0, 0x01, 0x10, 0x20}),             // only deltas
	};
	for (const std::string &events : cuts) {
		// The chunk claims more than the file holds.
		XmiPlayer p(xmiFile({xmiSequence({iffChunk("EVNT", events, 100)})}));
		ASSERT_TRUE(p.loaded);
		p.playToEnd(1000);
		EXPECT_FALSE(p.parser->isPlaying());
		EXPECT_EQ(p.texts().front(), "C0 01");
		EXPECT_EQ(p.count("90 3C 40"), 0);
	}
}

// wildmidi converts XMIDI to a Standard MIDI File; midicsv lists it. Note starts and ends in
// seconds, by channel and note, in the order they come.
std::map<int, std::vector<double>> wildmidiNoteTimes(const std::string &xmi) {
	TestSupport::TempFile in(xmi, ".xmi");
	// wildmidi writes no file that exists already.
	const std::string out = in.path() + ".mid";
	EXPECT_EQ(TestSupport::runTool("wildmidi -x " + TestSupport::shellQuote(out) + " " +
	                               TestSupport::shellQuote(in.path()) + " >/dev/null 2>&1"),
	          0);
	std::string csv;
	EXPECT_EQ(TestSupport::runTool("midicsv " + TestSupport::shellQuote(out), &csv), 0);
	std::remove(out.c_str());
	double division = 0, tempo = 500000;
	std::map<int, std::vector<double>> times;
	for (const std::string &line : TestSupport::splitLines(csv)) {
		std::vector<std::string> f;
		std::stringstream s(line);
		std::string field;
		while (std::getline(s, field, ','))
			f.push_back(field.substr(field.find_first_not_of(' ')));
		if (f.size() >= 6 && f[2] == "Header")
			division = std::stod(f[5]);
		else if (f.size() >= 4 && f[2] == "Tempo")
			tempo = std::stod(f[3]); // the song below sets it once, at its start
		else if (f.size() >= 6 && (f[2] == "Note_on_c" || f[2] == "Note_off_c"))
			times[std::stoi(f[3]) * 128 + std::stoi(f[4])].push_back(std::stod(f[1]) * tempo / division / 1e6);
	}
	return times;
}

TEST(XmidiOracle, NoteTimesAndDurationsMatchWildmidisConversion) {
	if (!TestSupport::requireTool("wildmidi") || !TestSupport::requireTool("midicsv"))
		GTEST_SKIP() << "wildmidi or midicsv not installed";
	// wildmidi keeps the seconds of the file only when it holds a tempo event.
	const std::string xmi =
	    song(bytes({0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xC0, 0x05, 0x90, 0x3C, 0x64, 0x3C, // 60 ticks
	                0x7F, 0x7F, 0x10, 0x91, 0x40, 0x50, 0x40,                               // 270 later, 64 ticks
	                0x1E, 0xB0, 0x07, 0x64, 0x90, 0x43, 0x32, 0x10,                         // a note inside another
	                0x20, 0x99, 0x24, 0x7F, 0x81, 0x00,                                     // 128 ticks
	                0x7F, 0x7F, 0xFF, 0x2F, 0x00}));
	const std::map<int, std::vector<double>> expected = wildmidiNoteTimes(xmi);

	XmiPlayer p(xmi, 1000); // a millisecond a call
	ASSERT_TRUE(p.loaded);
	p.playToEnd();
	std::map<int, std::vector<double>> ours;
	for (const auto &e : p.out.events) {
		unsigned status, note, velocity;
		if (sscanf(e.text.c_str(), "%2X %2X %2X", &status, &note, &velocity) != 3 || (status & 0xE0) != 0x80)
			continue;
		// The first call plays what is due at time 0.
		ours[(status & 0x0F) * 128 + note].push_back((e.time - 1) / 1000.0);
	}
	ASSERT_EQ(ours.size(), 4u);
	ASSERT_EQ(expected.size(), ours.size());
	for (const auto &n : expected) {
		ASSERT_EQ(ours[n.first].size(), n.second.size()) << n.first;
		for (size_t i = 0; i < n.second.size(); ++i)
			EXPECT_NEAR(ours[n.first][i], n.second[i], 0.0015) << "channel and note " << n.first << ", event " << i;
	}
}

} // namespace
