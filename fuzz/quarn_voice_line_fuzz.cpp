// Reads any bytes as a talkie's voice file: the offset and length of a message's voice escape,
// the line's mouth times, then its sound, played to its end. The mouth table never takes more
// than its 63 times and its end mark (the sanitizer sees any write past it).
#include "audio/audiostream.h"
#include "common/memstream.h"
#include "engines/quarn/sound/voice_file.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 9)
		return 0;
	FuzzSupport::Script script = {input, 9};
	const uint32 offset = (uint32)script.next16() | (uint32)script.next16() << 16;
	const uint32 length = (uint32)script.next16() | (uint32)script.next16() << 16;
	const bool atlantis = script.next() & 1;
	byte *copy = (byte *)malloc(size - 9 + 1);
	memcpy(copy, input + 9, size - 9);
	Common::MemoryReadStream *file = new Common::MemoryReadStream(copy, (uint32)(size - 9), DisposeAfterUse::YES);
	uint16 times[Quarn::kVoiceMouthTimes];
	if (!Quarn::readVoiceLineStart(*file, offset, length, times)) {
		delete file;
		return 0;
	}
	bool ended = false;
	for (int i = 0; i < Quarn::kVoiceMouthTimes && !ended; ++i)
		ended = times[i] == 0xFFFF;
	FUZZ_CHECK(ended);
	Audio::SeekableAudioStream *s = Quarn::makeVoiceLineStream(file, atlantis);
	if (!s)
		return 0;
	std::vector<int16> buf(512);
	for (int got; (got = s->readBuffer(buf.data(), 512)) > 0;)
		FUZZ_CHECK(got <= 512);
	delete s;
	return 0;
}
