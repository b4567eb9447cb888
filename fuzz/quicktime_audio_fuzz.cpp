// Opens any bytes as a QuickTime movie and plays its first sound track, in call sizes and
// with seeks (to the middle, the start, past the end, anywhere) taken from the first byte,
// checking that no call writes more than it was asked for and that a seek past the end
// leaves nothing to play.
#include "audio/audiostream.h"
#include "audio/decoders/quicktime.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"
#include "test/support/test_system.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 1)
		return 0;
	// The track's queue has a mutex, which the system makes.
	static TestSupport::TestSystem system;
	g_system = &system;
	const byte mode = input[0];
	byte *copy = (byte *)malloc(size);
	memcpy(copy, input + 1, size - 1);
	Audio::SeekableAudioStream *s = Audio::makeQuickTimeStream(
	    new Common::MemoryReadStream(copy, (uint32)(size - 1), DisposeAfterUse::YES), DisposeAfterUse::YES);
	if (!s)
		return 0;
	const Audio::Timestamp length = s->getLength();
	std::vector<int16> buf(4096 + 8);
	for (int round = 0; round < 48; ++round) {
		if (round == 7 && (mode & 1))
			FUZZ_CHECK(s->seek(Audio::Timestamp(length.msecs() / 2, 1000)));
		if (round == 13 && (mode & 2))
			FUZZ_CHECK(s->rewind());
		if (round == 19 && (mode & 4)) {
			FUZZ_CHECK(s->seek(length.addMsecs(1)));
			FUZZ_CHECK(s->endOfData());
		}
		if (round == 23 && (mode & 8))
			FUZZ_CHECK(s->seek(Audio::Timestamp(0, (uint)mode * 97, (uint)s->getRate())));
		if (s->endOfData())
			continue;
		const int want = (int)(((uint32)mode * 131 + (uint32)round * 977) % 4096) & ~1;
		buf[(size_t)want] = 0x5A5A;
		const int got = s->readBuffer(buf.data(), want);
		FUZZ_CHECK(got >= 0 && got <= want);
		FUZZ_CHECK(buf[(size_t)want] == 0x5A5A);
	}
	delete s;
	return 0;
}
