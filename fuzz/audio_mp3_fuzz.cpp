// Decodes any bytes as MP3 with libmpg123's generic decoder, seeks to the point the first two
// bytes give, and plays on to the end: every read stays inside its buffer and ends.
#include "audio/audiostream.h"
#include "audio/decoders/mp3.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 2)
		return 0;
	const uint32 seekTo = (uint32)input[0] << 8 | input[1];
	byte *copy = (byte *)malloc(size);
	memcpy(copy, input + 2, size - 2);
	Audio::SeekableAudioStream *s = Audio::makeMP3Stream(
	    new Common::MemoryReadStream(copy, (uint32)(size - 2), DisposeAfterUse::YES), DisposeAfterUse::YES, "generic");
	if (!s)
		return 0;
	std::vector<int16> buf(1153);
	// A frame of at least 24 bytes gives at most 1152 stereo frames.
	const size_t limit = (size / 24 + 2) * 2304 * 2;
	for (int pass = 0; pass < 2; ++pass) {
		size_t got = 0;
		for (int n; (n = s->readBuffer(buf.data(), (int)buf.size())) > 0;) {
			FUZZ_CHECK(n <= (int)buf.size());
			got += (size_t)n;
			FUZZ_CHECK(got <= limit);
		}
		s->seek(Audio::Timestamp(0, seekTo, (uint)s->getRate()));
	}
	delete s;
	return 0;
}
