// Opens the input as an InstallShield 3 archive and reads every member.
#include "common/formats/installshieldv3_archive.h"
#include "common/memstream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Common::InstallShieldV3 arc;
	if (!arc.open(new Common::MemoryReadStream(data, (uint32)size)))
		return 0;
	Common::ArchiveMemberList list;
	arc.listMembers(list);
	int n = 0;
	for (const Common::ArchiveMemberPtr &m : list) {
		if (++n > 64)
			break;
		delete m->createReadStream();
	}
	return 0;
}
