#ifndef FUZZ_SUPPORT_MIDI_PLAY_H
#define FUZZ_SUPPORT_MIDI_PLAY_H

// Plays every track of a loaded piece: a timer call a tick long at first, long ones from the
// 200th call on, and midway (call 100) whatever the target wants to try. A timer call may send
// up to its most events, so all tracks share one count of calls: an input of many looping
// tracks stays quick.

#include "audio/midiparser.h"
#include "fuzz/support/fuzz_script.h"

namespace FuzzSupport {

template<class Midway>
void playEveryTrack(MidiParser &parser, Midway midway) {
	int callsLeft = 400;
	for (int track = 0; track < MidiParser::kMaxTracks && parser.setTrack(track); ++track) {
		parser.setTimerRate(parser.getMicrosecondsPerTick());
		for (int call = 0; call < 400 && parser.isPlaying() && callsLeft-- > 0; ++call) {
			if (call == 100)
				midway();
			if (call == 200)
				parser.setTimerRate(0x40000000);
			parser.onTimer();
			FUZZ_CHECK(parser.getMicrosecondsPerTick() > 0);
		}
	}
}

} // namespace FuzzSupport

#endif
