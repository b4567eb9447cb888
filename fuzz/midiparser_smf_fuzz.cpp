// Loads any bytes as a Standard MIDI File and plays every track to its end, tick by tick at
// first, with the options of the first byte: smart jumps, automatic looping, a loop section,
// a jump into the piece, no all-notes-off messages. Then measures the bytes as a stream.
#include "audio/midiparser_smf.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"
#include "fuzz/support/midi_play.h"
#include "fuzz/support/touching_midi_sink.h"

#include <cstdlib>
#include <cstring>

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

	{
		FuzzSupport::TouchingMidiSink sink;
		MidiParser_SMF parser;
		parser.setMidiDriver(&sink);
		parser.property(MidiParser::kPropertySmartJump, options & 1);
		parser.property(MidiParser::kPropertyAutoLoop, options & 2);
		parser.property(MidiParser::kPropertyDisableAllNotesOffMidiEvents, options & 4);
		if (parser.loadMusic(data, length)) {
			if (options & 8)
				parser.setLoopSection(options >> 4, 0);
			FuzzSupport::playEveryTrack(parser, sink, length, [&] {
				if (options & 0x10)
					parser.jumpToTick(parser.getTick() / 2, options & 0x20, true, options & 0x40);
			});
			parser.unloadMusic();
		}
	}

	Common::MemoryReadStream stream(data, length);
	MidiParser_SMF measure;
	const uint32 measured = measure.determineDataSize(&stream);
	FUZZ_CHECK(measured == 0xFFFFFFFF || measured <= length);
	free(data);
	return 0;
}
