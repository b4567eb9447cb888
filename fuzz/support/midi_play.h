#ifndef FUZZ_SUPPORT_MIDI_PLAY_H
#define FUZZ_SUPPORT_MIDI_PLAY_H

// Plays every track of a loaded piece: a timer call a tick long at first, long ones from the
// 200th call on, and midway (call 100) whatever the target wants to try. A timer call may send
// up to its most events, so all tracks share one count of calls: an input of many looping
// tracks stays quick.
//
// An event takes at least a byte, so a few passes over every byte of the piece are a few times
// its length in events: the play stops there, and as many again after the midway step, which
// runs early on a track that reaches the bound before call 100. Beyond it a loop only repeats
// what was sent.

#include "audio/midiparser.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/touching_midi_sink.h"

namespace FuzzSupport {

inline uint32 midiEventBudget(uint32 length) {
	return 4 * length + 2 * MidiParser::kMaxEventsPerTimerCall;
}

template<class Midway>
void playEveryTrack(MidiParser &parser, const TouchingMidiSink &sink, uint32 length, Midway midway) {
	const uint32 budget = midiEventBudget(length);
	int callsLeft = 400;
	for (int track = 0; track < MidiParser::kMaxTracks && parser.setTrack(track); ++track) {
		parser.setTimerRate(parser.getMicrosecondsPerTick());
		bool midwayDone = false;
		for (int call = 0; call < 400 && parser.isPlaying() && callsLeft-- > 0; ++call) {
			if (call == 100 || (!midwayDone && sink.events() >= budget)) {
				midway();
				midwayDone = true;
			}
			// What the midway step started gets a budget of its own.
			if (sink.events() >= (midwayDone ? 2 * budget : budget))
				break;
			if (call == 200)
				parser.setTimerRate(0x40000000);
			parser.onTimer();
			FUZZ_CHECK(parser.getMicrosecondsPerTick() > 0);
		}
	}
}

} // namespace FuzzSupport

#endif
