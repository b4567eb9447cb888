// Loads the input as an NE executable and reads every resource, string and version record.
#include "common/formats/winexe_ne.h"
#include "common/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Common::NEResources ne;
	if (!ne.loadFromEXE(&stream, DisposeAfterUse::NO))
		return 0;
	for (uint32 type = 1; type <= 16; ++type) {
		const Common::Array<Common::WinResourceID> ids = ne.listIds(type);
		for (uint32 i = 0; i < ids.size() && i < 64; ++i) {
			Common::SeekableReadStream *res = ne.getResource(type, ids[i]);
			if (res && type == 16)
				delete ne.readVersionInfo(res);
			delete res;
		}
	}
	for (uint32 id = 0; id < 48; ++id)
		ne.loadString(id);
	return 0;
}
