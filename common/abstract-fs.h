#ifndef COMMON_ABSTRACT_FS_H
#define COMMON_ABSTRACT_FS_H

// One entry of the host file system, as the backend sees it. Common::FSNode is the shared
// handle that the rest of the program holds.

#include "common/archive.h"
#include "common/array.h"
#include "common/str.h"
#include "common/ustr.h"

#include <cstring>

namespace Common {
class SeekableReadStream;
class SeekableWriteStream;
} // End of namespace Common

class AbstractFSNode;

// The caller owns the nodes in the list.
typedef Common::Array<AbstractFSNode *> AbstractFSList;

class AbstractFSNode {
public:
	// 1 and 2 as Common::FSNode passes them; every other value lists everything.
	enum ListMode { kListAll = 0, kListFilesOnly = 1, kListDirectoriesOnly = 2 };

	// An entry of a listing without its node: the name as stored on disk and whether it is
	// a directory, as getChildren finds them.
	struct ListedChild {
		Common::String name;
		bool isDirectory;
	};
	typedef Common::Array<ListedChild> ListedChildren;

	// The named child of a directory node; the caller owns it.
	virtual AbstractFSNode *getChild(const Common::String &name) const = 0;
	// Null when the node has no parent (the root).
	virtual AbstractFSNode *getParent() const = 0;
	virtual ~AbstractFSNode() {}
	virtual bool exists() const = 0;
	// Appends a new node for every entry; names beginning with '.' only when hidden is set.
	// False when the node is no directory or cannot be read.
	virtual bool getChildren(AbstractFSList &list, int mode, bool hidden) const = 0;
	// The last component decoded as UTF-8.
	virtual Common::U32String getDisplayName() const = 0;
	// The last component as stored on disk.
	virtual Common::String getName() const = 0;
	// The full path, '/' between components.
	virtual Common::String getPath() const = 0;
	virtual bool isDirectory() const = 0;
	// A regular file, links followed, as the system says now; a backend may answer from the
	// listing that made the node.
	virtual bool isRegularFile() const;
	virtual bool isReadable() const = 0;
	virtual bool isWritable() const = 0;
	virtual Common::SeekableReadStream *createReadStream() = 0;
	// Host files have no alternate streams unless a backend says otherwise.
	virtual Common::SeekableReadStream *createReadStreamForAltStream(Common::AltStreamType) { return nullptr; }
	// With atomic set the data goes to a temporary file that replaces the target when the
	// stream is closed.
	virtual Common::SeekableWriteStream *createWriteStream(bool atomic) = 0;
	// True when the node is a directory afterwards.
	virtual bool createDirectory() = 0;
	// getChildren by name only, for callers that need few of the nodes: a node costs
	// several heap blocks.
	virtual bool getChildNames(ListedChildren &list, int mode, bool hidden) const = 0;
	// The node that getChildren lists for an entry of getChildNames, made without asking the
	// file system again.
	virtual AbstractFSNode *makeListedChild(const Common::String &name, bool isDirectory) const = 0;

	// The text after the last separator, a separator in the very last place not counted.
	static const char *lastComponentOf(const char *str, char sep) {
		if (!str || !*str)
			return "";
		const char *cur = str + strlen(str) - 1;
		if (*cur == sep && cur > str)
			--cur;
		while (cur > str && cur[-1] != sep)
			--cur;
		return cur;
	}
};

#endif
