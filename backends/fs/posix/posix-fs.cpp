#include "backends/fs/posix/posix-fs.h"

#include "backends/fs/posix/posix-iostream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

POSIXFilesystemNode::POSIXFilesystemNode(const Common::String &p) : _isDirectory(false), _isValid(false) {
	assert(p.size() > 0);
	if (p == "~" || p.hasPrefix("~/")) {
		const char *home = getenv("HOME");
		if (home && strlen(home) < 256)
			_path = Common::String(home) + (p.c_str() + 1);
	} else {
		_path = p;
	}
	_path = Common::normalizePath(_path, '/');
	_displayName = Common::lastPathComponent(_path, '/');
	setFlags();
}

void POSIXFilesystemNode::setFlags() {
	struct stat st;
	_isValid = stat(_path.c_str(), &st) == 0;
	_isDirectory = _isValid && S_ISDIR(st.st_mode);
}

AbstractFSNode *POSIXFilesystemNode::getChild(const Common::String &n) const {
	assert(!_path.empty());
	assert(_isDirectory);
	// A name with '/' would reach outside this directory; such a child does not exist.
	if (n.contains('/'))
		return nullptr;
	return makeNode(childPath(n.c_str(), n.size()));
}

AbstractFSNode *POSIXFilesystemNode::getParent() const {
	if (_path == "/")
		return nullptr;
	uint32 slash = _path.rfind('/');
	if (slash == Common::String::npos)
		return nullptr;
	const Common::String parent(_path.c_str(), slash + 1);
	if (!_isValid || parent[0] == '~')
		return makeNode(parent);
	// What holds a node that exists is a folder: no need to ask the system (detection asks
	// for the folder of every listing it looks at).
	POSIXFilesystemNode *node = new POSIXFilesystemNode();
	node->_path = Common::normalizePath(parent, '/');
	node->_displayName = Common::lastPathComponent(node->_path, '/');
	node->_isValid = true;
	node->_isDirectory = true;
	return node;
}

bool POSIXFilesystemNode::exists() const {
	return access(_path.c_str(), F_OK) == 0;
}

bool POSIXFilesystemNode::isReadable() const {
	return access(_path.c_str(), R_OK) == 0;
}

bool POSIXFilesystemNode::isWritable() const {
	return access(_path.c_str(), W_OK) == 0;
}

namespace {

#ifdef __linux__
// The entries of a folder as the system hands them over, without the stdio-like wrapper of
// opendir, which asks the system for the folder's block size on every listing (detection
// lists every folder of a tree).
class FolderListing {
public:
	explicit FolderListing(const char *path) : _fd(open(path, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC)) {}
	~FolderListing() {
		if (_fd >= 0)
			close(_fd);
	}
	bool isOpen() const { return _fd >= 0; }
	// Null at the end, or when the folder cannot be read any further.
	const struct dirent64 *next() {
		if (_offset >= _filled) {
			const ssize_t n = getdents64(_fd, _buffer, sizeof(_buffer));
			if (n <= 0)
				return nullptr;
			_filled = (size_t)n;
			_offset = 0;
		}
		const struct dirent64 *entry = reinterpret_cast<const struct dirent64 *>(_buffer + _offset);
		_offset += entry->d_reclen;
		return entry;
	}

private:
	const int _fd;
	alignas(struct dirent64) char _buffer[8192];
	size_t _filled = 0, _offset = 0;
};
#else
class FolderListing {
public:
	explicit FolderListing(const char *path) : _dir(opendir(path)) {}
	~FolderListing() {
		if (_dir)
			closedir(_dir);
	}
	bool isOpen() const { return _dir != nullptr; }
	const struct dirent *next() { return readdir(_dir); }

private:
	DIR *const _dir;
};
#endif

} // End of anonymous namespace

template<class Add>
bool POSIXFilesystemNode::forEachChild(int mode, bool hidden, Add add) const {
	assert(_isDirectory);
	FolderListing listing(_path.c_str());
	if (!listing.isOpen())
		return false;
	Common::String statPath; // only for entries whose type the listing leaves open
	while (const auto *dp = listing.next()) {
		const char *name = dp->d_name;
		if (name[0] == '.' && !hidden)
			continue;
		// Exactly the folder itself and its parent; "..x" is an ordinary hidden name.
		if (!strcmp(name, ".") || !strcmp(name, ".."))
			continue;

		bool isDirectory;
		struct stat st;
		switch (dp->d_type) {
			case DT_DIR:
			case DT_REG:
				isDirectory = dp->d_type == DT_DIR;
				break;
			case DT_LNK:
				// A link whose target cannot be reached stays, as a file.
				statPath = childPath(name, (uint32)strlen(name));
				isDirectory = stat(statPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
				break;
			default:
				statPath = childPath(name, (uint32)strlen(name));
				if (stat(statPath.c_str(), &st) != 0)
					continue;
				isDirectory = S_ISDIR(st.st_mode);
				break;
		}

		if ((mode == kListFilesOnly && isDirectory) || (mode == kListDirectoriesOnly && !isDirectory))
			continue;
		add(name, isDirectory, dp->d_type == DT_REG);
	}
	return true;
}

Common::String POSIXFilesystemNode::childPath(const char *name, uint32 nameLength) const {
	// Made at its final size: listings make one a file.
	Common::String path;
	const bool slash = _path.lastChar() != '/';
	const uint32 size = _path.size() + (slash ? 1 : 0) + nameLength;
	char *p = path.beginAppend(size);
	memcpy(p, _path.c_str(), _path.size());
	if (slash)
		p[_path.size()] = '/';
	memcpy(p + size - nameLength, name, nameLength);
	path.endAppend(size);
	return path;
}

POSIXFilesystemNode *POSIXFilesystemNode::makeChild(const char *name, uint32 nameLength, bool isDirectory,
                                                    bool isRegular) const {
	POSIXFilesystemNode *entry = new POSIXFilesystemNode();
	entry->_listedRegular = isRegular;
	entry->_displayName = Common::String(name, nameLength);
	entry->_path = childPath(name, nameLength);
	entry->_isValid = true;
	entry->_isDirectory = isDirectory;
	return entry;
}

bool POSIXFilesystemNode::getChildren(AbstractFSList &myList, int mode, bool hidden) const {
	return forEachChild(mode, hidden, [&](const char *name, bool isDirectory, bool isRegular) {
		myList.push_back(makeChild(name, (uint32)strlen(name), isDirectory, isRegular));
	});
}

bool POSIXFilesystemNode::getChildNames(ListedChildren &list, int mode, bool hidden) const {
	return forEachChild(mode, hidden, [&](const char *name, bool isDirectory, bool) {
		list.push_back(ListedChild{Common::String(name), isDirectory});
	});
}

AbstractFSNode *POSIXFilesystemNode::makeListedChild(const Common::String &name, bool isDirectory) const {
	return makeChild(name.c_str(), name.size(), isDirectory);
}

bool POSIXFilesystemNode::isRegularFile() const {
	// Detection asks of every file of each folder it lists.
	return _listedRegular || AbstractFSNode::isRegularFile();
}

Common::U32String POSIXFilesystemNode::getDisplayName() const {
	return Common::U32String(_displayName);
}

Common::SeekableReadStream *POSIXFilesystemNode::createReadStream() {
	return StdioStream::openFromPath(_path, StdioStream::kOpenRead, PosixIoStream::makeFromHandle);
}

Common::SeekableWriteStream *POSIXFilesystemNode::createWriteStream(bool atomic) {
	return StdioStream::openFromPath(_path, atomic ? StdioStream::kOpenWriteAtomic : StdioStream::kOpenWrite,
	                                 PosixIoStream::makeFromHandle);
}

bool POSIXFilesystemNode::createDirectory() {
	if (mkdir(_path.c_str(), 0755) == 0)
		setFlags();
	return _isValid && _isDirectory;
}

namespace {

// mkdir that accepts an existing directory.
bool makeOneDirectory(const Common::String &path, mode_t mode) {
	if (mkdir(path.c_str(), mode) == 0)
		return true;
	if (errno != EEXIST)
		return false;
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // End of anonymous namespace

bool createDirectoryTree(const Common::String &dir, const char *prefix, mode_t mode) {
	Common::String path;
	if (prefix) {
		struct stat st;
		if (stat(prefix, &st) != 0 || !S_ISDIR(st.st_mode))
			return false;
		path = Common::String(prefix) + "/" + dir;
	} else {
		path = dir;
	}
	path = Common::normalizePath(path, '/');
	if (path.empty())
		return false;
	for (uint32 i = 1; i < path.size(); ++i) {
		if (path[i] == '/' && !makeOneDirectory(Common::String(path.c_str(), i), mode))
			return false;
	}
	return makeOneDirectory(path, mode);
}
