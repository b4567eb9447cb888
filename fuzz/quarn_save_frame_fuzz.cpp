// Reads the input as a whole adventure-engine save: header, thumbnail block and information
// section. An accepted frame has a version the engine reads, a short description and leaves
// the stream inside the input.
#include "common/memstream.h"
#include "engines/quarn/quarn.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Common::MemoryReadStream in(input, (uint32)size);
	Quarn::QuarnEngine::SaveFrame frame;
	if (!Quarn::QuarnEngine::readSaveFrame(&in, "fuzz", frame))
		return 0;
	if (frame.version < 8 || frame.version > Quarn::QuarnEngine::kCurrentSaveVersion)
		abort();
	if (frame.description.size() > 31 || in.pos() > (int64)size)
		abort();
	return 0;
}
