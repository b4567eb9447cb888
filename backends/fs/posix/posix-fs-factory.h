/*
 * Declares the factory that gives callers of FilesystemFactory POSIX nodes for the current folder,
 * a path or the root.
 */
#ifndef BACKENDS_FS_POSIX_POSIX_FS_FACTORY_H
#define BACKENDS_FS_POSIX_POSIX_FS_FACTORY_H

#include "common/fs-factory.h"

class POSIXFilesystemFactory : public FilesystemFactory {
public:
	AbstractFSNode *makeCurrentDirectoryFileNode() const override;
	AbstractFSNode *makeFileNodePath(const Common::String &path) const override;
	AbstractFSNode *makeRootFileNode() const override;
};

#endif
