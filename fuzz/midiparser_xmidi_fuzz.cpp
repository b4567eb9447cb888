// Loads any bytes as an XMIDI file and plays every sequence to its end, a tick a timer call at
// first, with the options of the first byte: smart jumps, a jump to a branch, no all-notes-off
// messages. Then measures the bytes as a stream.
#include "audio/midiparser_xmidi.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"
#include "fuzz/support/touching_midi_sink.h"

#include <cstdlib>
#include <cstring>

namespace {

void countCallback(byte value, void *data) {
	*(uint32 *)data += value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	FuzzSystem::install();
	if (size < 1)
		return 0;
	FuzzSupport::Script script = {input, 1};
	const byte options = script.next();
	// A copy of exactly the file's size: a read past it is an overflow.
	const uint32 length = (uint32)(size - 1);
	byte *data = (byte *)malloc(length ? length : 1);
	memcpy(data, input + 1, length);

	uint32 callbacks = 0;
	{
		FuzzSupport::TouchingMidiSink sink;
		MidiParser_XMIDI parser(countCallback, &callbacks);
		parser.setMidiDriver(&sink);
		parser.property(MidiParser::kPropertySmartJump, options & 1);
		parser.property(MidiParser::kPropertyDisableAllNotesOffMidiEvents, options & 4);
		if (parser.loadMusic(data, length)) {
			// A timer call may send up to its most events: all tracks share one count of calls,
			// so that an input of many looping tracks stays quick.
			int callsLeft = 400;
			for (int track = 0; track < MidiParser::kMaxTracks && parser.setTrack(track); ++track) {
				// A looping sequence never ends, so the calls are counted.
				parser.setTimerRate(parser.getMicrosecondsPerTick());
				for (int call = 0; call < 400 && parser.isPlaying(); ++call) {
					if (call == 100 && (options & 0x10)) {
						const uint8 branch = options >> 5;
						if (parser.hasJumpIndex(branch))
							FUZZ_CHECK(parser.jumpToIndex(branch, options & 2));
					}
					if (call == 200)
						parser.setTimerRate(0x40000000);
					if (callsLeft-- <= 0)
						break;
					parser.onTimer();
					FUZZ_CHECK(parser.getMicrosecondsPerTick() > 0);
				}
			}
			parser.unloadMusic();
		}
	}

	Common::MemoryReadStream stream(data, length);
	MidiParser_XMIDI measure(nullptr, nullptr);
	measure.determineDataSize(&stream);
	free(data);
	return 0;
}
