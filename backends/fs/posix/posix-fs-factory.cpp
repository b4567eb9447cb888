/*
 * Makes the nodes from which browsing a POSIX file system starts, each allocated with new.
 */
#include "backends/fs/posix/posix-fs-factory.h"

#include "backends/fs/posix/posix-fs.h"

#include <unistd.h>

AbstractFSNode *POSIXFilesystemFactory::makeCurrentDirectoryFileNode() const {
	char buf[256];
	// Fails when the path and its final zero need more than 256 bytes.
	if (!getcwd(buf, sizeof(buf)))
		return nullptr;
	return new POSIXFilesystemNode(buf);
}

AbstractFSNode *POSIXFilesystemFactory::makeFileNodePath(const Common::String &path) const {
	assert(!path.empty());
	return new POSIXFilesystemNode(path);
}

AbstractFSNode *POSIXFilesystemFactory::makeRootFileNode() const {
	return new POSIXFilesystemNode("/");
}
