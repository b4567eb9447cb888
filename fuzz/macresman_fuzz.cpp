// Offers the input as a resource fork in each container (bare, MacBinary, AppleDouble) and
// reads every resource and name of whatever map it holds, decoding each 'vers' resource
// (and the input itself) as a version record, with the Finder information and the fork's
// digests beside.
#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "common/stream.h"
#include "test/support/memory_archive.h"

#include "fuzz/support/fuzz_script.h"

#include <memory>
#include <string>

namespace {

const uint32 kVers = 0x76657273; // 'vers'

// A version record never holds more than its two length-prefixed strings can say.
void checkVersion(Common::SeekableReadStream *stream) {
	std::unique_ptr<Common::MacResManager::VersionInfo> v(Common::MacResManager::parseVersionResource(stream));
	FUZZ_CHECK(v);
	FUZZ_CHECK(v->shortVersion.size() <= 255 && v->longVersion.size() <= 255);
	FUZZ_CHECK(!strchr(v->shortVersion.c_str(), '\r') && !strchr(v->longVersion.c_str(), '\r'));
	FUZZ_CHECK(v->stage.empty() || v->stage == "Prealpha" || v->stage == "Alpha" || v->stage == "Beta" ||
	           v->stage == "Final");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	if (size < 1)
		return 0;
	static const char *const kNames[] = {"f.rsrc", "f.bin", "f", "._f"};
	std::string bytes((const char *)data + 1, size - 1);
	{
		Common::MemoryReadStream raw((const byte *)bytes.data(), (uint32)bytes.size());
		checkVersion(&raw);
	}
	TestSupport::MemoryArchive archive;
	archive.add(kNames[data[0] % 4], bytes);
	Common::MacResManager res;
	if (!res.open(Common::Path("f"), archive))
		return 0;
	res.computeResourceForkMD5(0, false);
	res.computeResourceForkMD5(data[0], true);
	res.getResourceDataSize();
	res.hasResourceData();
	for (uint32 type : res.listResourceTypes()) {
		for (uint16 id : res.listResourceIds(type)) {
			std::unique_ptr<Common::SeekableReadStream> r(res.getResource(type, id));
			const uint32 length = res.getResLength(type, id);
			FUZZ_CHECK(!r || r->size() == (int64)length);
			if (r && type == kVers)
				checkVersion(r.get());
			Common::String name = res.getResName(type, id);
			if (!name.empty()) {
				delete res.getResourceByName(type, name);
				delete res.getResourceByName(name);
				res.findResourceIdByName(type, name);
			}
		}
	}
	delete Common::MacResManager::openDataFork(Common::Path("f"), archive);
	Common::FinderInfo info;
	Common::FinderExtendedInfo extended;
	Common::MacResManager::readFinderInfo(Common::Path("f"), archive, info, extended);
	return 0;
}
