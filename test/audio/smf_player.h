#ifndef TEST_AUDIO_SMF_PLAYER_H
#define TEST_AUDIO_SMF_PLAYER_H

// A Standard MIDI File played by the parser into a recording driver, one timer call at a time;
// each event recorded carries the number of the call (from 1) that sent it:
//   TestSupport::SmfPlayer p(TestSupport::smfFile(0, 96, {track}), 5208);
//   p.tick(3);
//   EXPECT_THAT(p.texts(), ElementsAre("90 3C 40"));

#include "audio/midiparser.h"
#include "support/audio/recording_midi_driver.h"
#include "support/audio/smf_bytes.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

class SmfPlayer {
public:
	// Plays through parser (taken over) when given, else through a new Standard MIDI File parser.
	explicit SmfPlayer(const std::string &file, uint32 timerRate = 1000000, int8 source = -1,
	                   MidiParser *custom = nullptr)
	    : data(file.begin(), file.end()), parser(custom ? custom : MidiParser::createParser_SMF(source)) {
		parser->setMidiDriver(&out);
		parser->setTimerRate(timerRate);
		loaded = parser->loadMusic(data.data(), (uint32)data.size());
	}

	void tick(int calls = 1) {
		for (int i = 0; i < calls; ++i) {
			++out.time;
			parser->onTimer();
		}
	}
	// Runs timer calls until the music stops, at most maxCalls of them.
	void playToEnd(int maxCalls = 100000) {
		for (int i = 0; i < maxCalls && parser->isPlaying(); ++i)
			tick();
	}
	std::vector<std::string> texts() const { return out.texts(); }
	// The texts sent by the call.
	std::vector<std::string> sentIn(uint32 call) const {
		std::vector<std::string> texts;
		for (const RecordingMidiDriver::Event &e : out.events)
			if (e.time == call)
				texts.push_back(e.text);
		return texts;
	}

	// Kept for the parser, which reads it in place; of exactly the file's size, so that a read
	// past its end is an overflow the sanitizer sees.
	std::vector<byte> data;
	RecordingMidiDriver out;
	std::unique_ptr<MidiParser> parser;
	bool loaded;
};

} // namespace TestSupport

#endif
