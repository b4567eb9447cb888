// Opens the input as a ZIP file, lists it, walks its directories and reads every member.
#include "common/formats/zip-archive.h"
#include "common/memstream.h"
#include "common/stream.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	std::unique_ptr<Common::ZipArchive> zip(
		Common::openZipArchive(new Common::MemoryReadStream(data, (uint32)size), false));
	if (!zip)
		return 0;
	Common::ArchiveMemberList list;
	zip->listMembers(list);
	byte buf[4096];
	for (const Common::ArchiveMemberPtr &m : list) {
		Common::Path path = m->getPathInArchive();
		zip->isPathDirectory(path);
		std::unique_ptr<Common::SeekableReadStream> s(zip->createReadStreamForMember(path));
		if (s)
			while (s->read(buf, sizeof(buf)) == sizeof(buf)) {
			}
	}
	Common::StringArray children;
	zip->getChildren(Common::Path(""), children);
	return 0;
}
