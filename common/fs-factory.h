#ifndef COMMON_FS_FACTORY_H
#define COMMON_FS_FACTORY_H

#include "common/str.h"

class AbstractFSNode;

// Makes the backend's file-system nodes; each node belongs to the caller.
class FilesystemFactory {
public:
	virtual ~FilesystemFactory() {}
	// Null when the current directory cannot be determined.
	virtual AbstractFSNode *makeCurrentDirectoryFileNode() const = 0;
	// path must not be empty.
	virtual AbstractFSNode *makeFileNodePath(const Common::String &path) const = 0;
	virtual AbstractFSNode *makeRootFileNode() const = 0;
	virtual Common::String toNativePath(const Common::String &path) const { return path; }
};

#endif
