// Reads any bytes as Loom's "CDDA.SOU": the first two bytes pick a seek, the rest is the file,
// played to its end in reads of odd and even sizes. Every read writes whole pairs inside its
// buffer, and the stream never gives more pairs than its length.
#include "common/memstream.h"
#include "engines/quarn/sound/cdda.h"
#include "fuzz/support/fuzz_script.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	if (size < 2)
		return 0;
	const uint32 seekPair = (uint32)input[0] << 8 | input[1];
	const uint32 fileSize = (uint32)(size - 2);
	byte *copy = (byte *)malloc(fileSize + 1);
	memcpy(copy, input + 2, fileSize);
	Quarn::CDDAStream *s =
	    Quarn::makeCDDAStream(new Common::MemoryReadStream(copy, fileSize, DisposeAfterUse::YES), DisposeAfterUse::YES);
	if (!s)
		return 0;
	const uint32 pairs = s->numPairs();
	std::vector<int16> buf(1201);
	uint64 got = 0;
	for (int n, chunk = 1201; (n = s->readBuffer(buf.data(), chunk)) > 0; chunk = chunk == 1201 ? 64 : 1201) {
		FUZZ_CHECK(n % 2 == 0 && n <= chunk);
		got += (uint64)n / 2;
	}
	FUZZ_CHECK(got == pairs);
	const bool inside = s->seek(Audio::Timestamp(0, seekPair, Quarn::kCDDARate));
	FUZZ_CHECK(inside == (seekPair <= pairs));
	got = 0;
	for (int n; (n = s->readBuffer(buf.data(), 1200)) > 0;)
		got += (uint64)n / 2;
	FUZZ_CHECK(got == (inside ? pairs - seekPair : 0));
	delete s;
	return 0;
}
