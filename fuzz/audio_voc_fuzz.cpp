// Opens any bytes as a VOC file, plays it, seeks inside it and plays it again.
#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/voc.h"
#include "common/memstream.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

// The first three bytes steer the run and the rest is the sound file; one stream is drained twice,
// the second time from the chosen frame, and neither pass may yield more than the length reported
// up front.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 3)
		return 0;
	FuzzSupport::Script script = {input, 3};
	const byte flags = script.next();
	const uint32 seekTo = script.next16();
	// Allocating size, not size - 3, keeps the block non-empty for a three-byte input.
	byte *copy = (byte *)malloc(size);
	memcpy(copy, input + 3, size - 3);
	Audio::SeekableAudioStream *s = Audio::makeVOCStream(
	    new Common::MemoryReadStream(copy, (uint32)(size - 3), DisposeAfterUse::YES), flags, DisposeAfterUse::YES);
	if (!s)
		return 0;
	FUZZ_CHECK(s->getRate() > 0);
	const int total = s->getLength().totalNumberOfFrames();
	std::vector<int16> buf(1000 + 1);
	for (int pass = 0; pass < 2; ++pass) {
		int played = 0;
		while (!s->endOfData()) {
			// Sentinel just past the 1000 samples requested, set again before each read.
			buf[1000] = 0x5A5A;
			const int got = s->readBuffer(buf.data(), 1000);
			FUZZ_CHECK(got >= 0 && got <= 1000 && buf[1000] == 0x5A5A);
			// An empty read ends the pass, or the loop could spin while endOfData() stays false.
			if (got == 0)
				break;
			played += got;
		}
		FUZZ_CHECK(played <= total);
		// seekTo counts frames: 11025 at a rate of 22050 is half a second in.
		s->seek(Audio::Timestamp(0, seekTo, (uint)s->getRate()));
	}
	delete s;
	return 0;
}
