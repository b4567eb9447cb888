// Reads the input as the head of an adventure-engine save, for each HE version class, and
// checks that the description is the save's own only when the header is valid; then reads
// the rest as an information section.
#include "common/memstream.h"
#include "engines/quarn/quarn.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	const int heversions[] = {0, 60};
	for (int heversion : heversions) {
		Common::MemoryReadStream in(input, (uint32)size);
		Common::String description;
		const bool ok = Quarn::QuarnEngine::readSavegameDescription(&in, description, heversion);
		if (ok && (size < 44 || memcmp(input, "VNTR", 4) != 0))
			abort();
		if (description.size() > 31)
			abort();
	}
	if (size > 44) {
		Common::MemoryReadStream in(input + 44, (uint32)(size - 44));
		Quarn::QuarnEngine::SaveStateMetaInfos infos;
		if (!Quarn::QuarnEngine::readInfoSection(&in, infos) && in.pos() == 0 && size >= 48)
			abort(); // a refusal has read the tag at least
	}
	return 0;
}
