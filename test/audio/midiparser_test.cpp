// The sequencer: timing, subtracks, loops, jumps, hanging notes and the ways notes end, on
// Standard MIDI Files written by hand and on a format of notes with durations.
#include "audio/midiparser.h"
#include "support/log_capture.h"
#include "test/audio/smf_player.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::bytes;
using TestSupport::endOfTrack;
using TestSupport::smfFile;
using TestSupport::SmfPlayer;

// The number of the timer call that sent the text; 0 when none did.
uint32 callOf(const SmfPlayer &p, const std::string &text) {
	for (const auto &e : p.out.events)
		if (e.text == text)
			return e.time;
	return 0;
}

std::vector<std::string> noteOns(const SmfPlayer &p) {
	std::vector<std::string> out;
	for (const std::string &t : p.texts())
		if (t[0] == '9')
			out.push_back(t);
	return out;
}

TEST(MidiParserTiming, AnEventIsDueAtItsTicksTimesTheRoundedMicrosecondsPerTick) {
	const struct {
		int division;
		std::string before; // events at tick 0
		std::string delta;  // of the note
		uint32 perTick;
		uint32 due; // microseconds
	} rows[] = {
	    {96, "", bytes({0x60}), 5208, 499968},                                                // (500000 + 24) / 96
	    {480, "", bytes({0x01}), 1041, 1041},                                                 // (500000 + 120) / 480
	    {480, "", bytes({0x83, 0x60}), 1041, 499680},                                         // 480 ticks
	    {96, bytes({0x00, 0xFF, 0x51, 0x03, 0x06, 0x1A, 0x80}), bytes({0x60}), 4166, 399936}, // tempo 400000
	    {96, bytes({0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}), bytes({0x0A}), 1, 10}, // tempo 0: no tick of no time
	    {0, "", bytes({0x0A}), 5208, 52080}, // no pulses a quarter: the tick stays as it was
	};
	TestSupport::LogCapture log;
	for (const auto &row : rows) {
		const std::string file =
		    smfFile(0, row.division, {row.before + row.delta + bytes({0x90, 0x3C, 0x40}) + endOfTrack()});
		SmfPlayer onTime(file, row.due);
		onTime.tick(2);
		EXPECT_EQ(onTime.parser->getMicrosecondsPerTick(), row.perTick) << row.division << " " << row.due;
		EXPECT_EQ(callOf(onTime, "90 3C 40"), 1u) << "due at the end of the first period: " << row.due;
		SmfPlayer early(file, row.due - 1);
		early.tick(2);
		EXPECT_EQ(callOf(early, "90 3C 40"), 2u) << "one microsecond late: " << row.due;
	}
}

TEST(MidiParserTiming, ATempoEventOfTwoBytesIsPassedOnButChangesNothing) {
	TestSupport::LogCapture log;
	SmfPlayer p(smfFile(0, 96,
	                    {bytes({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x60, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x51, 0x03,
	                            0x07, 0xA1, 0x20}) +
	                     endOfTrack()}),
	            499968);
	p.tick();
	EXPECT_THAT(p.sentIn(1), ElementsAre("meta 51 07 A1", "90 3C 40", "meta 51 07 A1 20", "meta 2F"));
	// The three-byte one was the first to count: 500000 again.
	EXPECT_EQ(p.parser->getMicrosecondsPerTick(), 5208u);
	SmfPlayer faster(smfFile(0, 96, {bytes({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}) + endOfTrack()}));
	EXPECT_EQ(faster.parser->getMicrosecondsPerTick(), 5208u) << "before its event";
	faster.tick();
	EXPECT_EQ(faster.parser->getMicrosecondsPerTick(), 2604u);
}

TEST(MidiParserSubtracks, EventsOfOneTickGoLowestSubtrackFirst) {
	TestSupport::LogCapture log;
	const std::string file = smfFile(1, 96,
	                                 {bytes({0x0A, 0x90, 0x3C, 0x40, 0x00, 0x90, 0x3D, 0x40}) + endOfTrack(),
	                                  bytes({0x0A, 0x91, 0x46, 0x40}) + endOfTrack(),
	                                  bytes({0x05, 0x92, 0x50, 0x40, 0x05, 0x92, 0x51, 0x40}) + endOfTrack()});
	SmfPlayer p(file);
	p.tick();
	EXPECT_THAT(noteOns(p), ElementsAre("92 50 40", "90 3C 40", "90 3D 40", "91 46 40", "92 51 40"));
	// A format-1 file is one track.
	EXPECT_FALSE(p.parser->setTrack(1));
	EXPECT_TRUE(p.parser->setTrack(0));

	// Format 0 and 2 offer each chunk as a track.
	SmfPlayer two(smfFile(
	    2, 96, {bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack(), bytes({0x00, 0x91, 0x3E, 0x40}) + endOfTrack()}));
	EXPECT_TRUE(two.parser->setTrack(1));
	two.tick();
	EXPECT_THAT(noteOns(two), ElementsAre("91 3E 40"));
	EXPECT_FALSE(two.parser->setTrack(2));
	EXPECT_FALSE(two.parser->setTrack(-1));
}

// Note-ons at ticks 0, 100 and 200, each ended at once, and the end at 300: a timer period
// is 100 ticks.
const std::string kThreeNotes =
    smfFile(0, 96, {bytes({0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x64, 0x90, 0x3E, 0x40, 0x00, 0x80,
                           0x3E, 0x00, 0x64, 0x90, 0x40, 0x40, 0x00, 0x80, 0x40, 0x00, 0x64, 0xFF, 0x2F, 0x00})});
const uint32 kHundredTicks = 100 * 5208;

TEST(MidiParserLoops, ASectionLoopsBackToItsStartAndOneThatEndsBeforeItStartsIsRefused) {
	const struct {
		uint32 start, end;
		bool refused;
		std::vector<std::string> notes; // the note-ons of five periods
	} rows[] = {
	    {100, 100, true, {"90 3C 40", "90 3E 40", "90 40 40"}},
	    {100, 50, true, {"90 3C 40", "90 3E 40", "90 40 40"}},
	    // An end of 0 loops at the end of the track: the third period ends at tick 300 and
	    // jumps, the fourth plays ticks 100 and 200.
	    {100, 0, false, {"90 3C 40", "90 3E 40", "90 40 40", "90 3E 40", "90 40 40"}},
	    {0, 0, false, {"90 3C 40", "90 3E 40", "90 40 40", "90 3C 40", "90 3E 40", "90 40 40"}},
	    {100, 200, false, {"90 3C 40", "90 3E 40", "90 40 40", "90 3E 40", "90 40 40"}},
	    // A start past the end cannot be jumped to: the track ends as an unlooped one.
	    {400, 0, false, {"90 3C 40", "90 3E 40", "90 40 40"}},
	};
	for (const auto &row : rows) {
		TestSupport::LogCapture log;
		SmfPlayer p(kThreeNotes, kHundredTicks);
		p.parser->setLoopSection(row.start, row.end);
		p.tick(5);
		EXPECT_EQ(noteOns(p), row.notes) << row.start << "-" << row.end;
		if (row.refused)
			EXPECT_THAT(log.warnings(),
			            ElementsAre("MidiParser::setLoopSection - Attempt to set loop end point before start point"));
		else
			EXPECT_THAT(log.warnings(), IsEmpty());
		EXPECT_EQ(p.parser->isPlaying(), !row.refused && row.start < 300) << row.start << "-" << row.end;
	}

	TestSupport::LogCapture log;
	SmfPlayer looping(kThreeNotes, kHundredTicks);
	looping.parser->property(MidiParser::kPropertyAutoLoop, 1);
	looping.tick(4);
	EXPECT_THAT(noteOns(looping), ElementsAre("90 3C 40", "90 3E 40", "90 40 40", "90 3C 40", "90 3E 40"));
	SmfPlayer microseconds(kThreeNotes, kHundredTicks);
	microseconds.parser->setLoopSectionMicroseconds(kHundredTicks, 0);
	microseconds.parser->setLoopSectionMicroseconds(kHundredTicks, kHundredTicks);
	EXPECT_THAT(log.warnings(), ElementsAre("MidiParser::setLoopSectionMicroseconds - Attempt to set loop end point "
	                                        "before start point"));
	microseconds.tick(5);
	EXPECT_THAT(noteOns(microseconds), ElementsAre("90 3C 40", "90 3E 40", "90 40 40", "90 3E 40", "90 40 40"));
}

// Note 60 from tick 0 to 192, note 62 from 96 to 288; a period is 96 ticks.
const std::string kTwoLongNotes =
    smfFile(0, 96,
            {bytes({0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3E, 0x40, 0x60, 0x80, 0x3C, 0x00, 0x60, 0x80, 0x3E, 0x00}) +
             endOfTrack()});

TEST(MidiParserJumps, AJumpPastTheEndChangesNothing) {
	TestSupport::LogCapture log;
	SmfPlayer reference(kTwoLongNotes, 96 * 5208);
	reference.tick(4);
	SmfPlayer p(kTwoLongNotes, 96 * 5208);
	p.tick();
	EXPECT_EQ(p.parser->getTick(), 96u);
	const size_t sent = p.out.events.size();
	EXPECT_FALSE(p.parser->jumpToTick(1000));
	EXPECT_EQ(p.parser->getTick(), 96u);
	EXPECT_EQ(p.out.events.size(), sent) << "no note was ended";
	p.tick(3);
	EXPECT_EQ(p.texts(), reference.texts());

	// Within the track it lands on the tick and ends the notes.
	SmfPlayer q(kTwoLongNotes, 96 * 5208);
	q.tick();
	EXPECT_TRUE(q.parser->jumpToTick(200));
	EXPECT_EQ(q.parser->getTick(), 200u);
	EXPECT_THAT(q.sentIn(1), testing::Contains("80 3C 00"));
	q.parser->pausePlaying();
	EXPECT_FALSE(q.parser->jumpToTick(10)) << "not while paused";
}

TEST(MidiParserSmartJumps, SoundingNotesEndAtTheirOwnNoteOffs) {
	TestSupport::LogCapture log;
	// Notes 60 and 64 from tick 0, ended at 192 and 96; note 72 from 384 to 480; the end at 960.
	SmfPlayer p(
	    smfFile(0, 96,
	            {bytes({0x00, 0x90, 0x3C, 0x64, 0x00, 0x90, 0x40, 0x64, 0x60, 0x80, 0x40, 0x00, 0x60, 0x80, 0x3C,
	                    0x00, 0x81, 0x40, 0x90, 0x48, 0x64, 0x60, 0x80, 0x48, 0x00, 0x83, 0x60, 0xB0, 0x07, 0x64}) +
	             endOfTrack()}),
	    48 * 5208);
	p.parser->property(MidiParser::kPropertySmartJump, 1);
	p.tick();
	EXPECT_THAT(p.sentIn(1), ElementsAre("90 3C 64", "90 40 64"));
	ASSERT_TRUE(p.parser->jumpToTick(384));
	EXPECT_THAT(p.sentIn(1), ElementsAre("90 3C 64", "90 40 64")) << "nothing ended at the jump";
	p.tick(4);
	// 64's note-off was the next event when the jump came: it is not passed over.
	EXPECT_THAT(p.sentIn(2), ElementsAre("90 48 64"));
	EXPECT_THAT(p.sentIn(3), ElementsAre("80 40 00", "80 48 00"));
	EXPECT_THAT(p.sentIn(4), IsEmpty());
	EXPECT_THAT(p.sentIn(5), ElementsAre("80 3C 00"));
}

TEST(MidiParserSmartJumps, ANoteBeyondThirtyTwoEndsAtOnce) {
	// 33 notes from tick 0, each ended at 96; a controller at 900.
	std::string on, off;
	for (int i = 0; i < 33; ++i) {
		const int channel = i % 16, note = 60 + 2 * (i / 16);
		on += bytes({0x00, 0x90 | channel, note, 0x40});
		off += bytes({i ? 0x00 : 0x60, 0x80 | channel, note, 0x00});
	}
	TestSupport::LogCapture log;
	SmfPlayer p(smfFile(0, 96, {on + off + bytes({0x86, 0x24, 0xB0, 0x07, 0x64}) + endOfTrack()}), 48 * 5208);
	p.parser->property(MidiParser::kPropertySmartJump, 1);
	p.tick();
	ASSERT_EQ(p.sentIn(1).size(), 33u);
	ASSERT_TRUE(p.parser->jumpToTick(200));
	EXPECT_THAT(log.warnings(), ElementsAre("MidiParser::hangingNote(): Exceeded polyphony"));
	ASSERT_EQ(p.sentIn(1).size(), 34u);
	EXPECT_EQ(p.sentIn(1).back(), "80 40 00") << "the 33rd note ends at the jump";
	p.tick(2);
	EXPECT_THAT(p.sentIn(2), IsEmpty());
	EXPECT_EQ(p.sentIn(3).size(), 32u) << "the others at their note-offs";
}

TEST(MidiParserNotes, AllNotesOffEndsEveryNoteAndThePropertiesSayHow) {
	const struct {
		int property;                  // set to 1, or 0 for none
		std::vector<std::string> tail; // what follows the note-offs
	} rows[] = {
	    {0, {"B0 7B 00", "B1 7B 00"}},
	    {MidiParser::kPropertySendSustainOffOnNotesOff, {"B0 7B 00", "B0 40 00", "B1 7B 00"}},
	    {MidiParser::kPropertyDisableAllNotesOffMidiEvents, {}},
	};
	for (const auto &row : rows) {
		TestSupport::LogCapture log;
		SmfPlayer p(kTwoLongNotes, 96 * 5208);
		if (row.property)
			p.parser->property(row.property, 1);
		p.tick();
		p.out.clear();
		p.parser->stopPlaying();
		std::vector<std::string> sent = p.texts();
		ASSERT_GE(sent.size(), 2u) << row.property;
		EXPECT_EQ(sent[0], "80 3C 00");
		EXPECT_EQ(sent[1], "80 3E 00");
		sent.erase(sent.begin(), sent.begin() + 2);
		sent.resize(std::min(sent.size(), row.tail.size()));
		EXPECT_EQ(sent, row.tail) << row.property;
		if (row.property == MidiParser::kPropertyDisableAllNotesOffMidiEvents)
			EXPECT_EQ(p.texts().size(), 2u) << "only the notes' own note-offs";
		EXPECT_FALSE(p.parser->isPlaying());
	}
}

TEST(MidiParserNotes, PauseStopAndTheStartOfATrack) {
	TestSupport::LogCapture log;
	SmfPlayer p(kTwoLongNotes, 96 * 5208);
	p.parser->property(MidiParser::kPropertyDisableAllNotesOffMidiEvents, 1);
	p.tick();
	p.parser->pausePlaying();
	EXPECT_THAT(p.texts(), ElementsAre("90 3C 40", "90 3E 40", "80 3C 00", "80 3E 00"));
	p.tick(5);
	EXPECT_EQ(p.texts().size(), 4u) << "paused";
	p.parser->resumePlaying();
	p.tick();
	EXPECT_THAT(p.sentIn(7), ElementsAre("80 3C 00"));

	// A track waits for startPlaying when asked to.
	MidiParser *parser = MidiParser::createParser_SMF();
	TestSupport::RecordingMidiDriver out;
	parser->setMidiDriver(&out);
	parser->property(MidiParser::kPropertyDisableAutoStartPlayback, 1);
	parser->property(MidiParser::kPropertyCenterPitchWheelOnUnload, 1);
	parser->setTimerRate(96 * 5208);
	ASSERT_TRUE(parser->loadMusic((const byte *)kTwoLongNotes.data(), (uint32)kTwoLongNotes.size()));
	EXPECT_FALSE(parser->isPlaying());
	parser->onTimer();
	EXPECT_THAT(out.texts(), IsEmpty());
	EXPECT_TRUE(parser->startPlaying());
	parser->onTimer();
	EXPECT_THAT(out.texts(), ElementsAre("90 3C 40", "90 3E 40"));
	out.clear();
	// Unloading ends the notes, then centres every channel's pitch wheel.
	parser->unloadMusic();
	const std::vector<std::string> sent = out.texts();
	ASSERT_EQ(sent.size(), 2u + 16 + 16);
	EXPECT_EQ(sent[2], "B0 7B 00");
	EXPECT_EQ(sent[18], "E0 00 40");
	EXPECT_EQ(sent[33], "EF 00 40");
	EXPECT_FALSE(parser->setTrack(0));
	delete parser;
}

TEST(MidiParserBroken, NothingPlayableNeverHangsOrCrashes) {
	TestSupport::LogCapture log;
	// No subtracks at all: a jump finds no end and answers no.
	SmfPlayer none(smfFile(1, 96, {}));
	ASSERT_TRUE(none.loaded);
	EXPECT_FALSE(none.parser->isPlaying());
	EXPECT_FALSE(none.parser->jumpToTick(10));
	EXPECT_TRUE(none.parser->jumpToTick(0));

	// A subtrack that starts with a data byte stops the others while note 60 sounds; a smart
	// change of track finds nothing to read ahead in and ends the note at once.
	SmfPlayer bad(smfFile(1, 96,
	                      {bytes({0x00, 0x90, 0x3C, 0x40, 0x81, 0x40, 0x80, 0x3C, 0x00}) + endOfTrack(),
	                       bytes({0x60, 0x3C, 0x40})}),
	              96 * 5208);
	bad.parser->property(MidiParser::kPropertySmartJump, 1);
	bad.tick();
	EXPECT_THAT(log.warnings(), ElementsAre("Bad command or running status 00"));
	EXPECT_FALSE(bad.parser->isPlaying());
	bad.out.clear();
	EXPECT_TRUE(bad.parser->setTrack(0));
	EXPECT_THAT(bad.texts(), ElementsAre("80 3C 00"));

	// Without a driver a jump that fires the events it passes sends nowhere; with one, a data
	// byte where a status belongs is not sent.
	const std::string running = smfFile(0, 96, {bytes({0x00, 0x3C, 0x40, 0x60, 0x90, 0x3E, 0x40}) + endOfTrack()});
	TestSupport::RecordingMidiDriver out; // outlives the parser, which ends its notes as it goes
	std::unique_ptr<MidiParser> alone(MidiParser::createParser_SMF());
	alone->loadMusic((const byte *)running.data(), (uint32)running.size());
	EXPECT_TRUE(alone->jumpToTick(150, true));
	alone->setMidiDriver(&out);
	EXPECT_TRUE(alone->jumpToTick(150, true));
	const std::vector<std::string> sent = out.texts();
	ASSERT_EQ(sent.size(), 16u);
	EXPECT_EQ(sent[0], "B0 7B 00");
}

TEST(MidiParserSysEx, AMessageWaitsWhileTheDeviceTakesThePreviousOne) {
	TestSupport::LogCapture log;
	SmfPlayer p(smfFile(0, 96,
	                    {bytes({0x00, 0xF0, 0x03, 0x41, 0x10, 0xF7, 0x00, 0xF0, 0x02, 0x42, 0xF7, 0x00, 0xF0, 0x00}) +
	                     endOfTrack()}),
	            600);
	p.out.sysExDelay = 1; // a millisecond
	p.tick(3);
	EXPECT_THAT(p.sentIn(1), ElementsAre("sysex 41 10"));
	EXPECT_THAT(p.sentIn(2), IsEmpty());
	EXPECT_THAT(p.sentIn(3), ElementsAre("sysex 42"));
	p.tick(2);
	EXPECT_THAT(p.sentIn(5), ElementsAre("sysex ", "meta 2F")) << "an empty body is sent as it is";

	// A body longer than a message can carry is not cut to a wrong one: it is left out.
	const std::string body = std::string(70000, '\x01') + "\xF7";
	SmfPlayer huge(smfFile(
	    0, 96, {bytes({0x00, 0xF0, 0x84, 0xA2, 0x71}) + body + bytes({0x00, 0x90, 0x3C, 0x40}) + endOfTrack()}));
	huge.tick();
	EXPECT_THAT(huge.texts(), ElementsAre("90 3C 40", "meta 2F"));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("MidiParser: a system-exclusive message of 70000 bytes is too long to send"));
}

TEST(MidiParserSources, AParserOfOneOfSeveralSourcesNamesItself) {
	TestSupport::LogCapture log;
	SmfPlayer p(kTwoLongNotes, 96 * 5208, 2);
	p.tick();
	EXPECT_THAT(p.texts(), ElementsAre("90 3C 40", "90 3E 40"));
	EXPECT_THAT(p.out.sources, ElementsAre(2, 2));
	SmfPlayer only(kTwoLongNotes, 96 * 5208);
	only.tick();
	EXPECT_THAT(only.out.sources, IsEmpty());
}

// The tests' own format of notes with durations: each event is five bytes (delta, status, two
// data bytes, duration in ticks); the track ends with its data.
class DurationParser : public MidiParser {
public:
	bool loadMusic(const byte *data, uint32 size) override {
		unloadMusic();
		_numTracks = 1;
		_numSubtracks[0] = 1;
		_tracks[0][0] = data;
		_trackEnds[0][0] = data + size;
		setTempo(500000);
		setTrack(0);
		return true;
	}

protected:
	void parseNextEvent(ParsedMidiEvent &info) override {
		SubtrackPosition &position = _position.subtracks[info.subtrack];
		const byte *p = position.playPos;
		if (_trackEnds[_activeTrack][info.subtrack] - p < 5) {
			info.delta = 0;
			info.event = 0xFF;
			info.metaType = 0x2F;
			info.length = 0;
			return;
		}
		info.delta = p[0];
		info.event = p[1];
		info.param1 = p[2];
		info.param2 = p[3];
		info.length = p[4];
		position.playPos = p + 5;
	}
};

// The format's data played into a recording driver, a call at a time.
struct DurationPlayer {
	DurationPlayer(const std::string &events, uint32 timerRate) : data(events) {
		parser.setMidiDriver(&out);
		parser.setTimerRate(timerRate);
		parser.loadMusic((const byte *)data.data(), (uint32)data.size());
	}
	void tick() {
		++out.time;
		parser.onTimer();
	}

	std::string data;
	TestSupport::RecordingMidiDriver out; // outlives the parser, which ends its notes as it goes
	DurationParser parser;
};

TEST(MidiParserDurations, ANoteWithADurationEndsAtItsTimeOrInTheNextPeriod) {
	const struct {
		int duration;
		uint32 offCall; // the call that ends it; 0: only stopping does
	} rows[] = {
	    {0, 0},   // a plain note, ended when the music stops
	    {10, 2},  // ends inside the first period: in the next one
	    {192, 2}, // at the end of the second period
	    {193, 3},
	};
	for (const auto &row : rows) {
		TestSupport::LogCapture log;
		// The note, and three controllers to keep the track going.
		std::string data = bytes({0x00, 0x90, 0x3C, 0x40, row.duration});
		for (int i = 0; i < 3; ++i)
			data += bytes({0x7F, 0xB0, 0x07, 0x64, 0x00});
		DurationPlayer p(data, 96 * 5208);
		for (int i = 0; i < 3; ++i)
			p.tick();
		uint32 offCall = 0;
		for (const auto &e : p.out.events)
			if (e.text == "80 3C 00")
				offCall = e.time;
		EXPECT_EQ(offCall, row.offCall) << row.duration;
		p.out.clear();
		p.parser.stopPlaying();
		EXPECT_EQ(!p.out.texts().empty() && p.out.texts()[0] == "80 3C 00", row.offCall == 0) << row.duration;
	}
}

TEST(MidiParserDurations, NotesTheParserWasToEndEndWithTheTrack) {
	// A note of 200 ticks in a track that ends at tick 0: nothing would count it down.
	TestSupport::LogCapture log;
	DurationPlayer p(bytes({0x00, 0x90, 0x3C, 0x40, 200}), 48 * 5208);
	p.tick();
	EXPECT_THAT(p.out.texts(), ElementsAre("90 3C 40", "80 3C 00", "meta 2F"));
	EXPECT_FALSE(p.parser.isPlaying());
}

TEST(MidiParserDurations, ANoteBeyondThirtyTwoPlaysUntilTheNotesEnd) {
	std::string data;
	for (int i = 0; i < 33; ++i)
		data += bytes({0x00, 0x90 | (i % 16), 60 + i / 16, 0x40, 0x60});
	data += bytes({0x7F, 0xB0, 0x07, 0x64, 0x00});
	TestSupport::LogCapture log;
	DurationPlayer p(data, 48 * 5208);
	p.tick();
	EXPECT_THAT(log.warnings(), ElementsAre("MidiParser::hangingNote(): Exceeded polyphony"));
	p.out.clear();
	p.parser.stopPlaying();
	const std::vector<std::string> sent = p.out.texts();
	ASSERT_GE(sent.size(), 33u);
	EXPECT_EQ(sent[0], "80 3E 00") << "the 33rd (channel 0, note 62) was kept as a sounding note";
}

} // namespace
