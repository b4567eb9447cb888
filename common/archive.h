#ifndef COMMON_ARCHIVE_H
#define COMMON_ARCHIVE_H

// Anything that holds named members (a directory tree, a ZIP file, an installer) is an
// Archive; ArchiveMember is one member of it.

#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/list.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/ustr.h"

namespace Common {

class Error;
class SeekableReadStream;

enum AltStreamType {
	kAltStreamFinderInfo = 1,  // the Finder information record
	kAltStreamResourceFork = 2 // the resource fork
};

class ArchiveMember;
typedef SharedPtr<ArchiveMember> ArchiveMemberPtr;
typedef List<ArchiveMemberPtr> ArchiveMemberList;

class ArchiveMember {
public:
	virtual ~ArchiveMember() {}
	// A new stream that the caller owns, or null.
	virtual SeekableReadStream *createReadStream() const = 0;
	virtual SeekableReadStream *createReadStreamForAltStream(AltStreamType altStreamType) const = 0;
	// The name as the archive spells it.
	virtual String getName() const = 0;
	virtual Path getPathInArchive() const = 0;
	// The last component.
	virtual String getFileName() const = 0;
	virtual bool isDirectory() const { return false; }
	// Appends the members below a directory member; pattern may be null.
	virtual void listChildren(ArchiveMemberList &, const char * = nullptr) const {}
	virtual U32String getDisplayName() const { return U32String(getName()); }
	virtual bool hasMacForks() const { return false; }
};

class Archive {
public:
	enum ListMode { kListFilesOnly = 1, kListDirectoriesOnly = 2, kListAll = 3 };

	Archive() : _indexed(false) {}
	virtual ~Archive() {}

	virtual bool hasFile(const Path &path) const = 0;
	// Default: a directory when some member lies below the path.
	virtual bool isPathDirectory(const Path &path) const;
	// Members whose name matches the wildcard pattern; returns how many were appended.
	virtual int listMatchingMembers(ArchiveMemberList &list, const Path &pattern,
	                                bool matchPathComponents = false) const;
	virtual int listMembers(ArchiveMemberList &list) const = 0;
	virtual const ArchiveMemberPtr getMember(const Path &path) const = 0;
	// A new stream that the caller owns, or null.
	virtual SeekableReadStream *createReadStreamForMember(const Path &path) const = 0;
	virtual SeekableReadStream *createReadStreamForMemberAltStream(const Path &, AltStreamType) const {
		return nullptr;
	}
	virtual SeekableReadStream *createReadStreamForMemberAfter(const Path &path, Archive *) const {
		return createReadStreamForMember(path);
	}
	virtual char getPathSeparator() const { return '/'; }
	// The names directly below a directory path; false when the path is no directory.
	virtual bool getChildren(const Path &path, StringArray &list, ListMode mode = kListAll, bool hidden = true) const;

	// Writes every member below destPath, names punycode-encoded for the host. A member
	// whose path is absolute or climbs with ".." is skipped: nothing lands outside destPath.
	Error dumpArchive(const Path &destPath);

private:
	struct NameHash {
		uint operator()(const String &x) const { return hashIgnoreCase(x.c_str()); }
	};
	struct NameEqualTo {
		bool operator()(const String &x, const String &y) const { return x.equalsIgnoreCase(y); }
	};
	typedef HashMap<String, bool, NameHash, NameEqualTo> NameSet;
	// Held by pointer: a hash map cannot hold another one by value.
	typedef HashMap<Path, SharedPtr<NameSet>, Path::IgnoreCase_Hash, Path::IgnoreCase_EqualTo> NamesByPath;

	void buildIndex() const;
	static void addName(NamesByPath &map, const Path &dir, const String &name);

	mutable bool _indexed;
	mutable NamesByPath _subDirNamesByPath;
	mutable NamesByPath _fileNamesByPath;
};

// A member that names a path inside its parent archive, which must outlive it.
class GenericArchiveMember : public ArchiveMember {
public:
	GenericArchiveMember(const Path &path, const Archive &parent);
	GenericArchiveMember(const String &pathStr, const Archive &parent);

	SeekableReadStream *createReadStream() const override;
	SeekableReadStream *createReadStreamForAltStream(AltStreamType altStreamType) const override;
	String getName() const override;
	Path getPathInArchive() const override { return _path; }
	String getFileName() const override;
	bool isDirectory() const override;
	void listChildren(ArchiveMemberList &childList, const char *pattern = nullptr) const override;

private:
	const Archive &_parent;
	const Path _path;
};

// What a memory-caching reader loads for one member.
struct SharedArchiveContents {
	SharedArchiveContents() : size(0), missing(false), bypassStream(nullptr) {}
	SharedArchiveContents(byte *contents, uint32 contentsSize);
	// Contents handed out as a stream of the loader's own (the caller then owns it).
	explicit SharedArchiveContents(SeekableReadStream *stream);
	static SharedArchiveContents makeMissing();

	SharedPtr<byte> strongRef;
	WeakPtr<byte> weakRef;
	uint32 size;
	bool missing;
	SeekableReadStream *bypassStream;
};

// Base of readers that decompress whole members into memory. Small members stay cached for
// the archive's life; large ones live only as long as the streams over them.
class MemcachingCaseInsensitiveArchive : public Archive {
public:
	explicit MemcachingCaseInsensitiveArchive(uint32 maxStronglyCachedSize = 512);

	SeekableReadStream *createReadStreamForMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMemberAltStream(const Path &path,
	                                                       AltStreamType altStreamType) const override;

	// The archive's own name for a requested path.
	virtual Path mapPath(const Path &path) const { return path.normalize(); }
	virtual SharedArchiveContents loadMemberContents(const Path &translatedPath) const = 0;
	virtual SharedArchiveContents loadAltStreamContents(const Path &, AltStreamType) const {
		return SharedArchiveContents::makeMissing();
	}

	struct CacheKey {
		CacheKey(const Path &p, uint32 type) : path(p), altStreamType(type) {}
		Path path;
		uint32 altStreamType; // 0 for the main stream
	};
	struct CacheKey_Hash {
		uint operator()(const CacheKey &key) const { return key.path.hashIgnoreCase() * 1000003u ^ key.altStreamType; }
	};
	struct CacheKey_EqualTo {
		bool operator()(const CacheKey &a, const CacheKey &b) const {
			return a.altStreamType == b.altStreamType && a.path.equalsIgnoreCase(b.path);
		}
	};

private:
	SeekableReadStream *createReadStreamForMemberImpl(const Path &path, uint32 altStreamType) const;
	SharedArchiveContents load(const Path &translatedPath, uint32 altStreamType) const;

	mutable HashMap<CacheKey, SharedArchiveContents, CacheKey_Hash, CacheKey_EqualTo> _cache;
	uint32 _maxStronglyCachedSize;
};

} // End of namespace Common

#endif
