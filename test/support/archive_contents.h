#ifndef TEST_SUPPORT_ARCHIVE_CONTENTS_H
#define TEST_SUPPORT_ARCHIVE_CONTENTS_H

// What an archive holds, for tests of archive readers: a member's bytes ("<null>" when it
// does not open) and the member names as the archive spells them.

#include "common/archive.h"
#include "common/stream.h"

#include "support/stream_bytes.h"

#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

inline std::string memberBytes(const Common::Archive &archive, const char *path) {
	std::unique_ptr<Common::SeekableReadStream> s(archive.createReadStreamForMember(Common::Path(path)));
	return s ? streamBytes(s.get()) : "<null>";
}

inline std::vector<std::string> memberNames(const Common::Archive &archive) {
	Common::ArchiveMemberList list;
	archive.listMembers(list);
	std::vector<std::string> out;
	for (const auto &m : list)
		out.push_back(m->getName().c_str());
	return out;
}

} // namespace TestSupport

#endif
