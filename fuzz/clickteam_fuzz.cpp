// Opens the input as a Clickteam installer, with a reference archive that answers every
// name with the same small file, and reads every member (patches included).
#include "common/formats/clickteam.h"
#include "common/memstream.h"

namespace {

const byte kReference[] = "the old version of every file, for the patches to start from";

class AnyNameArchive : public Common::Archive {
public:
	bool hasFile(const Common::Path &) const override { return true; }
	int listMembers(Common::ArchiveMemberList &) const override { return 0; }
	const Common::ArchiveMemberPtr getMember(const Common::Path &) const override { return Common::ArchiveMemberPtr(); }
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &) const override {
		return new Common::MemoryReadStream(kReference, sizeof(kReference) - 1);
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	AnyNameArchive reference;
	Common::SeekableReadStream *stream = new Common::MemoryReadStream(data, (uint32)size);
	Common::ClickteamInstaller *inst =
	    Common::ClickteamInstaller::open(stream, false, true, &reference, DisposeAfterUse::YES);
	if (!inst) {
		delete stream;
		return 0;
	}
	Common::ArchiveMemberList list;
	inst->listMembers(list);
	int n = 0;
	for (const Common::ArchiveMemberPtr &m : list) {
		if (++n > 32)
			break;
		delete m->createReadStream();
	}
	delete inst;
	return 0;
}
