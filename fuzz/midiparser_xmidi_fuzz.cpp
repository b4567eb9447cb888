// Loads any bytes as an XMIDI file and plays every sequence to its end, a tick a timer call at
// first, with the options of the first byte: smart jumps, a jump to a branch, no all-notes-off
// messages. Then measures the bytes as a stream.
#include "audio/midiparser_xmidi.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"
#include "fuzz/support/fuzz_system.h"
#include "fuzz/support/midi_play.h"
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
			FuzzSupport::playEveryTrack(parser, sink, length, [&] {
				const uint8 branch = options >> 5;
				if ((options & 0x10) && parser.hasJumpIndex(branch))
					FUZZ_CHECK(parser.jumpToIndex(branch, options & 2));
			});
			parser.unloadMusic();
		}
	}

	Common::MemoryReadStream stream(data, length);
	MidiParser_XMIDI measure(nullptr, nullptr);
	measure.determineDataSize(&stream);
	free(data);
	return 0;
}
