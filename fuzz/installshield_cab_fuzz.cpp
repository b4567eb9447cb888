// Splits the input into a header file and two volumes (each after a 32-bit length) and
// opens them as an InstallShield cabinet set, then reads every member.
#include "common/formats/installshield_cab.h"
#include "common/memstream.h"

#include <cstring>

namespace {

// Serves the parts by name, without regard to case, as streams straight over the fuzz input. It
// holds pointers and no copies, so the input must outlive it.
class PartsArchive : public Common::Archive {
public:
	const char *names[3] = {"data1.hdr", "data1.cab", "data2.cab"};
	const byte *data[3] = {};
	uint32 sizes[3] = {};
	// Tells an empty part from an absent one: a length of 0 still makes a file, while a part the
	// input ended before is not found.
	bool present[3] = {};

	int find(const Common::Path &path) const {
		for (int i = 0; i < 3; ++i)
			if (present[i] && path.toString().equalsIgnoreCase(names[i]))
				return i;
		return -1;
	}
	bool hasFile(const Common::Path &path) const override { return find(path) >= 0; }
	int listMembers(Common::ArchiveMemberList &) const override { return 0; }
	const Common::ArchiveMemberPtr getMember(const Common::Path &) const override { return Common::ArchiveMemberPtr(); }
	Common::SeekableReadStream *createReadStreamForMember(const Common::Path &path) const override {
		const int i = find(path);
		return i < 0 ? nullptr : new Common::MemoryReadStream(data[i], sizes[i]);
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	PartsArchive parts;
	size_t at = 0;
	for (int i = 0; i < 3 && at + 4 <= size; ++i) {
		// Copied out because the length may sit at any alignment; it is read in the host's byte
		// order.
		uint32 len;
		memcpy(&len, input + at, 4);
		at += 4;
		// An overlong length is cut to what remains: in a 10-byte input, a first length of 100
		// becomes 6, and the other two parts stay absent.
		if (len > size - at)
			len = (uint32)(size - at);
		parts.data[i] = input + at;
		parts.sizes[i] = len;
		parts.present[i] = true;
		at += len;
	}
	Common::Archive *cab = Common::openInstallShieldCabinet(Common::Path("data"), parts);
	if (!cab)
		return 0;
	Common::ArchiveMemberList list;
	cab->listMembers(list);
	int n = 0;
	for (const Common::ArchiveMemberPtr &m : list) {
		// Bounds the work when a header lists very many members.
		if (++n > 32)
			break;
		Common::SeekableReadStream *s = m->createReadStream();
		if (s) {
			byte buf[256];
			s->seek(s->size() / 2);
			s->read(buf, sizeof(buf));
		}
		delete s;
	}
	delete cab;
	return 0;
}
