#ifndef COMMON_FORMATS_INSTALLSHIELDV3_ARCHIVE_H
#define COMMON_FORMATS_INSTALLSHIELDV3_ARCHIVE_H

// The single-file archives of InstallShield version 3: a directory list, a file list and
// members packed with PKWARE DCL, presented as a read-only archive.

#include "common/archive.h"
#include "common/fs.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/stream.h"

namespace Common {

class InstallShieldV3 : public Archive {
public:
	InstallShieldV3();
	~InstallShieldV3() override;

	// Each closes first. The stream form takes the stream over.
	bool open(const Path &filename);
	bool open(const FSNode &node);
	bool open(SeekableReadStream *stream);
	void close();

	bool hasFile(const Path &path) const override;
	int listMembers(ArchiveMemberList &list) const override;
	const ArchiveMemberPtr getMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMember(const Path &path) const override;
	char getPathSeparator() const override { return '\\'; }

private:
	struct FileEntry {
		uint32 uncompressedSize;
		uint32 compressedSize;
		uint32 offset;
	};

	bool read();

	SeekableReadStream *_stream;
	typedef HashMap<Path, FileEntry, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> FileMap;
	FileMap _map;
};

} // namespace Common

#endif
