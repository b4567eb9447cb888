#ifndef BACKENDS_FS_POSIX_POSIX_FS_H
#define BACKENDS_FS_POSIX_POSIX_FS_H

#include "common/abstract-fs.h"

#include <sys/types.h>

// A node of a POSIX file system: one normalised path and the flags taken by stat.
class POSIXFilesystemNode : public AbstractFSNode {
public:
	// "~" and "~/..." start in HOME.
	explicit POSIXFilesystemNode(const Common::String &path);

	AbstractFSNode *getChild(const Common::String &name) const override;
	AbstractFSNode *getParent() const override;
	bool exists() const override;
	bool getChildren(AbstractFSList &list, int mode, bool hidden) const override;
	Common::U32String getDisplayName() const override;
	Common::String getName() const override { return _displayName; }
	Common::String getPath() const override { return _path; }
	bool isDirectory() const override { return _isDirectory; }
	bool isRegularFile() const override;
	bool isReadable() const override;
	bool isWritable() const override;
	Common::SeekableReadStream *createReadStream() override;
	Common::SeekableWriteStream *createWriteStream(bool atomic) override;
	bool createDirectory() override;
	bool getChildNames(ListedChildren &list, int mode, bool hidden) const override;
	AbstractFSNode *makeListedChild(const Common::String &name, bool isDirectory) const override;

protected:
	POSIXFilesystemNode() : _isDirectory(false), _isValid(false) {}
	virtual AbstractFSNode *makeNode(const Common::String &path) const { return new POSIXFilesystemNode(path); }
	// Takes _isValid and _isDirectory from stat, following symbolic links.
	virtual void setFlags();

private:
	// Calls add(name, isDirectory, isRegular) for every entry that a listing with these arguments
	// takes, in the order the system gives them. False when the directory cannot be read.
	template<class Add>
	bool forEachChild(int mode, bool hidden, Add add) const;
	// This path, a '/' unless it ends with one, and the name.
	Common::String childPath(const char *name, uint32 nameLength) const;
	// The listed child of this directory, flags as the listing found them.
	POSIXFilesystemNode *makeChild(const char *name, uint32 nameLength, bool isDirectory, bool isRegular = false) const;

	Common::String _displayName;
	Common::String _path;
	bool _isDirectory;
	bool _isValid;
	bool _listedRegular = false; // the listing that made the node saw a regular file
};

// Makes every missing directory of dir (below prefix when it is given, which must then be an
// existing directory) with the given mode. True when the whole path is a directory afterwards.
bool createDirectoryTree(const Common::String &dir, const char *prefix, mode_t mode = 0755);

// The mode of the folders the program makes for the user's own files (configuration, saves,
// caches and logs): the XDG base directories are the user's alone.
const mode_t kPrivateDirectoryMode = 0700;

#endif
