// The translations file reader on arbitrary bytes: the language table, then each language.
#include "common/memstream.h"
#include "common/translation.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 13 || memcmp(data, "TRANSLATIONS", 12) != 0)
		return 0;
	Common::MemoryReadStream in(data, (uint32)size);
	in.seek(13);
	Common::Array<Common::String> codes, names, ids;
	if (!Common::TranslationManager::readLanguageList(in, codes, names, ids))
		return 0;
	for (uint i = 0; i < codes.size() && i < 8; ++i) {
		in.seek(13);
		Common::Array<Common::PoMessageEntry> messages;
		if (!Common::TranslationManager::readLanguageBlock(in, "fuzz", (int)i, codes.size(), ids.size(), messages))
			continue;
		for (const Common::PoMessageEntry &m : messages) {
			if (m.msgid < 0 || m.msgid >= (int)ids.size())
				__builtin_trap();
		}
	}
	return 0;
}
