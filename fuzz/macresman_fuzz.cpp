// Offers the input as a resource fork in each container (bare, MacBinary, AppleDouble) and
// reads every resource and name of whatever map it holds.
#include "common/formats/macresman.h"
#include "common/stream.h"
#include "test/support/memory_archive.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	static const char *const kNames[] = {"f.rsrc", "f.bin", "f", "._f"};
	std::string bytes((const char *)data + 1, size - 1);
	TestSupport::MemoryArchive archive;
	archive.add(kNames[data[0] % 4], bytes);
	Common::MacResManager res;
	if (!res.open(Common::Path("f"), archive))
		return 0;
	res.computeResourceForkMD5(0, false);
	res.getResourceDataSize();
	for (uint32 type : res.listResourceTypes()) {
		for (uint16 id : res.listResourceIds(type)) {
			delete res.getResource(type, id);
			res.getResLength(type, id);
			Common::String name = res.getResName(type, id);
			if (!name.empty())
				delete res.getResourceByName(type, name);
		}
	}
	delete Common::MacResManager::openDataFork(Common::Path("f"), archive);
	Common::FinderInfo info;
	Common::MacResManager::readFinderInfo(Common::Path("f"), archive, info);
	return 0;
}
