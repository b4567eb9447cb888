#ifndef COMMON_FS_H
#define COMMON_FS_H

// The program's only view of the host file system: FSNode, a shared handle on a backend
// node, and FSDirectory, a directory tree cached once and presented as an Archive with
// names matched regardless of case.

#include "common/archive.h"
#include "common/array.h"
#include "common/hashmap.h"
#include "common/path.h"
#include "common/ptr.h"
#include "common/str-array.h"
#include "common/str.h"
#include "common/ustr.h"

class AbstractFSNode;

namespace Common {

class SeekableReadStream;
class SeekableWriteStream;
class FSNode;

class FSList : public Array<FSNode> {};

class FSNode : public ArchiveMember {
public:
	// The values the backend's listing takes.
	enum ListMode { kListFilesOnly = 1, kListDirectoriesOnly = 2, kListAll = 3 };

	// A node without a backend node: false or null to every query.
	FSNode();
	// The empty path and "." name the current directory.
	explicit FSNode(const Path &path);
	FSNode(const FSNode &) = default;
	FSNode(FSNode &&) = default;
	FSNode &operator=(const FSNode &) = default;
	FSNode &operator=(FSNode &&) = default;
	~FSNode() override {}

	// Directories before files, then by name with case ignored.
	bool operator<(const FSNode &node) const;

	bool exists() const;
	// An empty node unless this is a directory.
	FSNode getChild(const String &name) const;
	// Replaces the list's contents; false (list untouched) unless this is a readable directory.
	bool getChildren(FSList &fslist, ListMode mode = kListDirectoriesOnly, bool hidden = true) const;

	// The next six need a backend node (asserted): test exists or isDirectory first.
	U32String getDisplayName() const override;
	// The on-disk name, decoded when it is a punycode name ("xn--").
	String getName() const override;
	String getFileName() const override { return getName(); }
	Path getPath() const;
	Path getPathInArchive() const override;
	// The name exactly as stored on disk.
	virtual String getRealName() const;

	// The root is its own parent.
	FSNode getParent() const;
	bool isDirectory() const override;
	// False for an empty node.
	bool isRegularFile() const;
	bool isReadable() const;
	bool isWritable() const;

	SeekableReadStream *createReadStream() const override;
	SeekableReadStream *createReadStreamForAltStream(AltStreamType altStreamType) const override;
	SeekableWriteStream *createWriteStream(bool atomic = true) const;
	bool createDirectory() const;

	void listChildren(ArchiveMemberList &childList, const char *pattern = nullptr) const override;

private:
	friend class FSDirectory;
	friend class File;
	explicit FSNode(AbstractFSNode *realNode);
	// Warns (as createReadStream) when the node is missing or a directory.
	bool isReadableFile() const;
	// The backend's stream of a node that is no directory, without a check or a warning.
	SeekableReadStream *openFile() const;

	SharedPtr<AbstractFSNode> _realNode;
};

// A member handed out by an FSDirectory: the path it was asked for and the cached node.
class FSDirectoryFile : public ArchiveMember {
public:
	FSDirectoryFile(const Path &pathInArchive, const FSNode &fsNode) : _pathInArchive(pathInArchive), _fsNode(fsNode) {}

	SeekableReadStream *createReadStream() const override { return _fsNode.createReadStream(); }
	SeekableReadStream *createReadStreamForAltStream(AltStreamType altStreamType) const override {
		return _fsNode.createReadStreamForAltStream(altStreamType);
	}
	String getName() const override { return _fsNode.getName(); }
	Path getPathInArchive() const override { return _pathInArchive; }
	String getFileName() const override { return _fsNode.getName(); }
	bool isDirectory() const override { return _fsNode.isDirectory(); }
	void listChildren(ArchiveMemberList &childList, const char *pattern = nullptr) const override;
	U32String getDisplayName() const override { return _fsNode.getDisplayName(); }

private:
	Path _pathInArchive;
	FSNode _fsNode;
};

class FSDirectory : public Archive {
public:
	// depth is the number of levels cached (1: the root's own entries); flat caches every
	// level under the prefix; ignoreClashes silences the file clash warnings;
	// includeDirectories lists sub-directories as members too.
	explicit FSDirectory(const FSNode &node, int depth = 1, bool flat = false, bool ignoreClashes = false,
	                     bool includeDirectories = false);
	explicit FSDirectory(const Path &name, int depth = 1, bool flat = false, bool ignoreClashes = false,
	                     bool includeDirectories = false);
	FSDirectory(const Path &prefix, const FSNode &node, int depth = 1, bool flat = false, bool ignoreClashes = false,
	            bool includeDirectories = false);
	FSDirectory(const Path &prefix, const Path &name, int depth = 1, bool flat = false, bool ignoreClashes = false,
	            bool includeDirectories = false);
	~FSDirectory() override {}

	FSNode getFSNode() const { return _node; }
	// Caches built already keep their keys.
	void setPrefix(const Path &prefix) { _prefix = prefix; }

	// A new directory over a cached sub-directory (caller owns it), or null.
	FSDirectory *openSubDirectory(const Path &name, int depth = 1, bool flat = false, bool ignoreClashes = false);
	FSDirectory *openSubDirectory(const Path &prefix, const Path &name, int depth = 1, bool flat = false,
	                              bool ignoreClashes = false);

	bool hasFile(const Path &path) const override;
	bool isPathDirectory(const Path &path) const override;
	int listMatchingMembers(ArchiveMemberList &list, const Path &pattern, bool crossSeparators = false) const override;
	int listMembers(ArchiveMemberList &list) const override;
	const ArchiveMemberPtr getMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMember(const Path &path) const override;
	SeekableReadStream *createReadStreamForMemberAltStream(const Path &path,
	                                                       AltStreamType altStreamType) const override;
	// Appends (without clearing) the cached names below path; true when it appended any.
	bool getChildren(const Path &path, StringArray &list, ListMode mode = kListAll, bool hidden = true) const override;

private:
	// A cached entry. Its node is made when first asked for: most entries of a big tree are
	// never opened, and a node costs several heap blocks.
	struct Entry {
		String name;       // as stored on disk
		uint32 parent = 0; // the directory it was listed in, an index of _listedDirs
		bool isDirectory = false;
		mutable FSNode node; // empty until made
	};
	typedef HashMap<Path, Entry, Path::IgnoreCaseAndMac_Hash, Path::IgnoreCaseAndMac_EqualTo> NodeCache;
	typedef HashMap<Path, StringArray, Path::IgnoreCaseAndMac_Hash, Path::IgnoreCaseAndMac_EqualTo> NamesByDirectory;

	// False when the root is no directory; builds the caches on first use.
	bool ready() const;
	void cacheDirectory(const FSNode &node, int depth, const Path &levelPrefix) const;
	// Moves names to the end of the level's list.
	static void appendNames(NamesByDirectory &map, const Path &levelPrefix, StringArray &names);
	const FSNode &nodeOf(const Entry &entry) const;
	const FSNode *lookupFile(const Path &path) const;
	int listEntries(ArchiveMemberList &list, const Path *pattern, bool crossSeparators) const;

	FSNode _node;
	int32 _depth;
	bool _flat;
	bool _ignoreClashes;
	bool _includeDirectories;
	Path _prefix;
	mutable NodeCache _fileCache;
	mutable NodeCache _subDirCache;
	mutable NamesByDirectory _fileNamesByDirectory;
	mutable NamesByDirectory _subDirNamesByDirectory;
	mutable Array<FSNode> _listedDirs;
	mutable bool _cached;
};

} // End of namespace Common

#endif
