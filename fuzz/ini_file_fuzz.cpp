// Loads the input as an INI file under the flag set its first byte chooses, saves it,
// and checks that what was saved loads back to the same text.
#include "common/formats/ini-file.h"
#include "common/memstream.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class StringWriteStream : public Common::WriteStream {
public:
	uint32 write(const void *dataPtr, uint32 dataSize) override {
		text.append((const char *)dataPtr, dataSize);
		return dataSize;
	}
	int64 pos() const override { return (int64)text.size(); }
	std::string text;
};

void configure(Common::INIFile &ini, uint8_t flags) {
	if (flags & 1)
		ini.allowRelaxedNames();
	if (flags & 2)
		ini.suppressJunkLineWarning();
	if (flags & 4)
		ini.skipUndelimitedLines();
	if (flags & 8)
		ini.setImplicitSectionName("general");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	const uint8_t flags = size ? input[0] : 0;
	Common::INIFile ini;
	configure(ini, flags);
	Common::MemoryReadStream stream(input, (uint32)size);
	ini.loadFromStream(stream);
	ini.setKey("k", "fuzz", "v");
	ini.removeKey("k", "general");
	ini.renameSection("fuzz", "Fuzz");

	StringWriteStream saved;
	ini.saveToStream(saved);

	Common::INIFile again;
	configure(again, flags & 1);
	Common::MemoryReadStream back((const byte *)saved.text.data(), (uint32)saved.text.size());
	again.loadFromStream(back);
	StringWriteStream resaved;
	again.saveToStream(resaved);
	if (resaved.text != saved.text)
		abort();
	return 0;
}
