// Opens any bytes as a WAVE file and plays what the reader builds, in call sizes and with
// rewinds taken from the first bytes, checking that no call writes more than it was asked for.
#include "audio/audiostream.h"
#include "audio/decoders/wave.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 2)
		return 0;
	FuzzSupport::Script script = {input, 2};
	const uint32 calls = script.next16();
	byte *copy = (byte *)malloc(size);
	memcpy(copy, input + 2, size - 2);
	Audio::SeekableAudioStream *s = Audio::makeWAVStream(
	    new Common::MemoryReadStream(copy, (uint32)(size - 2), DisposeAfterUse::YES), DisposeAfterUse::YES);
	if (!s)
		return 0;
	std::vector<int16> buf(4096 + 8);
	for (int round = 0; round < 64 && !s->endOfData(); ++round) {
		const int want = (int)(((calls >> (round % 16)) * 37 + 4 * round) % 4096) & ~3;
		buf[(size_t)want] = 0x5A5A;
		const int got = s->readBuffer(buf.data(), want);
		FUZZ_CHECK(got >= 0 && got <= want);
		FUZZ_CHECK(buf[(size_t)want] == 0x5A5A);
		if (round == 5 && (calls & 1))
			FUZZ_CHECK(s->rewind());
	}
	s->getLength();
	delete s;
	return 0;
}
