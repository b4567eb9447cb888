/*
 * Answers file-system queries from a map of files and a set of folders. MemoryFsSystem installs a
 * factory whose nodes each carry a path and a reference to the one MemoryFs, and look the path up
 * again at every query. Nodes therefore see files added after they were made, and the MemoryFs
 * must outlive the system and its nodes. Nodes cannot write; opening a file changes only its
 * count.
 */
#ifndef TEST_SUPPORT_MEMORY_FS_H
#define TEST_SUPPORT_MEMORY_FS_H

// A file system held in memory, rooted at "/", that counts how often each file is opened:
//   MemoryFs fs;
//   fs.add("/game/data.bin", "bytes");
//   MemoryFsSystem system(fs);   // installs itself as g_system for the scope
//   ... Common::FSNode("/game") ...
//   EXPECT_EQ(fs.opens("/game/data.bin"), 1);

#include "common/abstract-fs.h"
#include "common/fs-factory.h"
#include "common/memstream.h"
#include "support/scoped_fs_system.h"

#include <map>
#include <set>
#include <string>

namespace TestSupport {

class MemoryFs {
public:
	// Adds a file and every folder above it.
	void add(const std::string &path, const std::string &contents) {
		// Paths are stored as given and compared exactly, case included, so they need the leading
		// slash and no trailing one to match what a node looks up.
		files[path] = contents;
		addFolders(path);
	}
	void addFolder(const std::string &path) {
		folders.insert(path);
		addFolders(path);
	}
	int opens(const std::string &path) const {
		auto it = openCounts.find(path);
		return it == openCounts.end() ? 0 : it->second;
	}
	int totalOpens() const {
		int n = 0;
		for (const auto &c : openCounts)
			n += c.second;
		return n;
	}

	std::map<std::string, std::string> files;
	std::set<std::string> folders{"/"};
	// Mutable because nodes hold a const MemoryFs and still have to count their opens.
	mutable std::map<std::string, int> openCounts;

private:
	void addFolders(std::string path) {
		// Cuts one component at a time: "/a/b/c.txt" adds "/a/b", then "/a", and stops at the
		// slash at position 0, since the root is in the set from the start.
		for (size_t slash; (slash = path.rfind('/')) != std::string::npos && slash > 0;) {
			path.erase(slash);
			folders.insert(path);
		}
	}
};

class MemoryFsNode : public AbstractFSNode {
public:
	// An empty path means the root, and one trailing slash is dropped so that "/game/" finds the
	// entry "/game".
	MemoryFsNode(const MemoryFs &fs, const std::string &path) : _fs(fs), _path(path.empty() ? "/" : path) {
		if (_path.size() > 1 && _path.back() == '/')
			_path.pop_back();
	}
	AbstractFSNode *getChild(const Common::String &name) const override {
		return new MemoryFsNode(_fs, join(name.c_str()));
	}
	AbstractFSNode *getParent() const override {
		if (_path == "/")
			return nullptr;
		size_t slash = _path.rfind('/');
		// The parent of "/game" has its slash at 0 and must be "/" rather than an empty string;
		// "/game/data.bin" gives "/game".
		return new MemoryFsNode(_fs, slash == 0 ? "/" : _path.substr(0, slash));
	}
	bool exists() const override { return isDirectory() || _fs.files.count(_path); }
	bool getChildren(AbstractFSList &list, int mode, bool hidden) const override {
		ListedChildren names;
		if (!getChildNames(names, mode, hidden))
			return false;
		for (const ListedChild &c : names)
			list.push_back(makeListedChild(c.name, c.isDirectory));
		return true;
	}
	Common::U32String getDisplayName() const override { return Common::U32String(getName()); }
	Common::String getName() const override { return lastComponentOf(_path.c_str(), '/'); }
	Common::String getPath() const override { return _path.c_str(); }
	bool isDirectory() const override { return _fs.folders.count(_path) != 0; }
	bool isReadable() const override { return exists(); }
	bool isWritable() const override { return false; }
	Common::SeekableReadStream *createReadStream() override {
		auto it = _fs.files.find(_path);
		if (it == _fs.files.end())
			return nullptr;
		// Counted only once the file is found, so failed attempts do not show up in opens.
		++_fs.openCounts[_path];
		byte *copy = (byte *)malloc(it->second.size() + 1);
		memcpy(copy, it->second.data(), it->second.size());
		return new Common::MemoryReadStream(copy, it->second.size(), DisposeAfterUse::YES);
	}
	Common::SeekableWriteStream *createWriteStream(bool) override { return nullptr; }
	// Creates nothing: it succeeds only for a folder that is already there.
	bool createDirectory() override { return isDirectory(); }
	bool getChildNames(ListedChildren &list, int mode, bool hidden) const override {
		if (!isDirectory())
			return false;
		// The root already ends in a slash; adding another would give "//", which matches no
		// stored path.
		const std::string prefix = _path == "/" ? "/" : _path + "/";
		auto consider = [&](const std::string &path, bool dir) {
			if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
				return;
			// Only direct children have no further slash: under "/game/", "/game/sub/x" leaves
			// "sub/x" and is skipped, while "sub" is listed from the folder set. The size check
			// above guarantees that rest[0] exists.
			const std::string rest = path.substr(prefix.size());
			if (rest.find('/') != std::string::npos || (!hidden && rest[0] == '.'))
				return;
			if ((mode == kListFilesOnly && dir) || (mode == kListDirectoriesOnly && !dir))
				return;
			list.push_back(ListedChild{rest.c_str(), dir});
		};
		// Folders come before files, each group in the sorted order of its container.
		for (const std::string &d : _fs.folders)
			consider(d, true);
		for (const auto &f : _fs.files)
			consider(f.first, false);
		return true;
	}
	AbstractFSNode *makeListedChild(const Common::String &name, bool) const override {
		return new MemoryFsNode(_fs, join(name.c_str()));
	}

private:
	std::string join(const std::string &name) const { return _path == "/" ? "/" + name : _path + "/" + name; }

	const MemoryFs &_fs;
	std::string _path;
};

class MemoryFsFactory : public FilesystemFactory {
public:
	explicit MemoryFsFactory(const MemoryFs &fs) : _fs(fs) {}
	AbstractFSNode *makeCurrentDirectoryFileNode() const override { return new MemoryFsNode(_fs, "/"); }
	// The path is not resolved against a current directory, so "game" does not find "/game".
	AbstractFSNode *makeFileNodePath(const Common::String &path) const override {
		return new MemoryFsNode(_fs, path.c_str());
	}
	AbstractFSNode *makeRootFileNode() const override { return new MemoryFsNode(_fs, "/"); }

private:
	const MemoryFs &_fs;
};

// A test system over the memory file system, installed as g_system for its scope.
class MemoryFsSystem : public ScopedFsSystem {
public:
	explicit MemoryFsSystem(const MemoryFs &fs) : ScopedFsSystem(new MemoryFsFactory(fs)) {}
};

} // namespace TestSupport

#endif
