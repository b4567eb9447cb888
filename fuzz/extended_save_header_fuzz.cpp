// Reads the input as a save with an extended header at its end, with and without its
// thumbnail, and checks that the reader keeps the stream's position and stays in bounds.
#include "common/memstream.h"
#include "engines/metaengine.h"
#include "engines/save_header.h"

#include "fuzz/support/fuzz_script.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	for (int skip = 0; skip < 2; ++skip) {
		Common::MemoryReadStream in(input, (uint32)size);
		const int64 start = size ? (int64)(input[0] % size) : 0;
		in.seek(start);
		ExtendedSaveHeader header;
		const bool found = MetaEngine::readExtendedHeader(&in, &header, skip != 0);
		FuzzSupport::check(in.pos() == start);
		if (found) {
			FuzzSupport::check(header.description.size() <= 255 || header.version <= 1);
			FuzzSupport::check(!strchr(header.description.c_str(), '\r'));
		} else {
			FuzzSupport::check(header.date == 0x140907E0 && header.time == 0x0938 && header.playtime == 0);
		}
	}
	return 0;
}
