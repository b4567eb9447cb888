#ifndef COMMON_FORMATS_ZIP_ARCHIVE_H
#define COMMON_FORMATS_ZIP_ARCHIVE_H

// ZIP files (one volume, stored or deflated members) as archives: the central directory is
// read once at opening, members are decompressed whole on first use, checked against
// their CRC-32 and served from memory.

#include "common/archive.h"
#include "common/path.h"
#include "common/str.h"

namespace Common {

class FSNode;
class SeekableReadStream;
struct UnzipHandle;

class ZipArchive : public MemcachingCaseInsensitiveArchive {
public:
	// Takes over the handle, which must not be null.
	ZipArchive(UnzipHandle *zipFile, bool flattenTree);
	~ZipArchive() override;

	ZipArchive(const ZipArchive &) = delete;
	ZipArchive &operator=(const ZipArchive &) = delete;

	bool hasFile(const Path &path) const override;
	bool isPathDirectory(const Path &path) const override;
	int listMembers(ArchiveMemberList &list) const override;
	const ArchiveMemberPtr getMember(const Path &path) const override;
	Path mapPath(const Path &path) const override;
	SharedArchiveContents loadMemberContents(const Path &translatedPath) const override;

private:
	UnzipHandle *_zipFile;
	bool _flattenTree;
};

// A new archive over the stream, or null when it holds no readable ZIP. The stream is
// taken over in every case. The name, when given, is the one warnings show.
ZipArchive *openZipArchive(SeekableReadStream *stream, bool flattenTree = false, const String &name = String());
ZipArchive *openZipArchive(const FSNode &node, bool flattenTree = false);
// A file found through the search path.
ZipArchive *openZipArchive(const Path &path, bool flattenTree = false);

} // namespace Common

#endif
