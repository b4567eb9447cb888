// Loads the input as a PE executable and reads every resource, string and version record.
#include "common/formats/winexe_pe.h"
#include "common/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::MemoryReadStream stream(data, (uint32)size);
	Common::PEResources pe;
	// The stream is a local object, so the reader must not delete it.
	if (!pe.loadFromEXE(&stream, DisposeAfterUse::NO))
		return 0;
	const Common::Array<Common::WinResourceID> types = pe.listTypes();
	// The caps bound the work for one input to 32 * 32 * 4 = 4096 opened resources.
	for (uint32 t = 0; t < types.size() && t < 32; ++t) {
		const Common::Array<Common::WinResourceID> ids = pe.listIds(types[t]);
		for (uint32 i = 0; i < ids.size() && i < 32; ++i) {
			const Common::Array<Common::WinResourceID> langs = pe.listLanguagesOf(types[t], ids[i]);
			for (uint32 l = 0; l < langs.size() && l < 4; ++l) {
				Common::SeekableReadStream *res = pe.getResource(types[t], ids[i], langs[l]);
				// Type 16 is the version resource. The parsed record is deleted here and its
				// stream just after; deleting null does nothing.
				if (res && types[t] == 16u)
					delete pe.readVersionInfo(res);
				delete res;
			}
		}
	}
	for (uint32 id = 0; id < 48; ++id)
		pe.loadString(id);
	return 0;
}
