// Decodes any bytes with each ADPCM encoding the factory builds: the first bytes choose the
// encoding, the channels, the block size and the call sizes; the rest is the data.
#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 6)
		return 0;
	FuzzSupport::Script script = {input, 6};
	const int type = script.next() % 9; // 8 is refused
	const int channels = script.next() % 3;
	const uint32 blockAlign = script.next16() % 2049;
	const uint32 calls = script.next16();
	byte *copy = (byte *)malloc(size);
	memcpy(copy, input + 6, size - 6);
	Audio::SeekableAudioStream *s =
	    Audio::makeADPCMStream(new Common::MemoryReadStream(copy, (uint32)(size - 6), DisposeAfterUse::YES),
	                           DisposeAfterUse::YES, 0, (Audio::ADPCMType)type, 22050, channels, blockAlign);
	if (!s)
		return 0;
	std::vector<int16> buf(2048 + 8);
	// Every byte gives at most a few samples: more output than that would be an endless stream.
	const size_t limit = (size + 256) * 8 + 8192;
	for (int pass = 0; pass < 2; ++pass) {
		size_t total = 0;
		for (int round = 0; !s->endOfData(); ++round) {
			const int want = (int)(((calls >> (round % 16)) * 29 + 4 * round) % 2048) & ~3;
			buf[(size_t)want] = 0x5A5A;
			const int got = s->readBuffer(buf.data(), want);
			FUZZ_CHECK(got >= 0 && got <= want && buf[(size_t)want] == 0x5A5A);
			total += (size_t)got;
			FUZZ_CHECK(total <= limit);
			if (got == 0 && want > 0)
				break;
		}
		FUZZ_CHECK(s->rewind());
	}
	delete s;
	return 0;
}
