/*
 * Wraps the factory, nodes and read streams of a file system so that reading through them leaves
 * counts behind. The factory hands out wrapped nodes, these wrap the nodes they lead to, and a
 * read stream opened from one adds to the record of its path. They share one CountingFs by
 * reference, so it must outlive the nodes and streams that count into it.
 */
#ifndef TEST_SUPPORT_COUNTING_FS_H
#define TEST_SUPPORT_COUNTING_FS_H

// A file system laid over another that counts, by path, how often each file is opened and
// read, and how many bytes the reads return:
//   CountingFs counts;
//   CountingFsSystem system(counts, new POSIXFilesystemFactory());  // g_system for the scope
//   ... detection over Common::FSNode("/tmp/games") ...
//   EXPECT_EQ(counts.of("/tmp/games/maniac1.d64").opens, 1);

#include "common/abstract-fs.h"
#include "common/fs-factory.h"
#include "common/stream.h"
#include "support/scoped_fs_system.h"

#include <map>
#include <memory>
#include <string>

namespace TestSupport {

struct FileCounts {
	int opens = 0;
	int reads = 0; // read calls that asked for at least one byte
	uint64_t bytes = 0;
};

class CountingFs {
public:
	// Looks up without inserting, so a path that was not opened gives zeros and gains no record.
	FileCounts of(const std::string &path) const {
		auto it = files.find(path);
		return it == files.end() ? FileCounts() : it->second;
	}
	// Removes the records themselves, so no counted stream may be read afterwards: each holds a
	// reference to its record.
	void clear() { files.clear(); }

	std::map<std::string, FileCounts> files;
};

// Owns the inner stream and keeps no state of its own besides the counts, so position, end and
// errors are the inner stream's.
class CountingReadStream : public Common::SeekableReadStream {
public:
	CountingReadStream(Common::SeekableReadStream *inner, FileCounts &counts) : _inner(inner), _counts(counts) {}

	uint32 read(void *dataPtr, uint32 dataSize) override {
		const uint32 got = _inner->read(dataPtr, dataSize);
		if (dataSize) {
			// Counts what came back, not what was asked for: a request for 100 bytes that gets 40
			// adds one read and 40 bytes.
			++_counts.reads;
			_counts.bytes += got;
		}
		return got;
	}
	bool eos() const override { return _inner->eos(); }
	bool err() const override { return _inner->err(); }
	void clearErr() override { _inner->clearErr(); }
	int64 pos() const override { return _inner->pos(); }
	int64 size() const override { return _inner->size(); }
	bool seek(int64 offset, int whence = SEEK_SET) override { return _inner->seek(offset, whence); }

private:
	std::unique_ptr<Common::SeekableReadStream> _inner;
	FileCounts &_counts;
};

class CountingFsNode : public AbstractFSNode {
public:
	CountingFsNode(CountingFs &fs, AbstractFSNode *inner) : _fs(fs), _inner(inner) {}

	AbstractFSNode *getChild(const Common::String &name) const override { return wrap(_inner->getChild(name)); }
	AbstractFSNode *getParent() const override { return wrap(_inner->getParent()); }
	bool exists() const override { return _inner->exists(); }
	bool getChildren(AbstractFSList &list, int mode, bool hidden) const override {
		// The nodes listed here pass to the wrappers put in the caller's list, whatever the result
		// says.
		AbstractFSList inner;
		const bool ok = _inner->getChildren(inner, mode, hidden);
		for (AbstractFSNode *node : inner)
			list.push_back(wrap(node));
		return ok;
	}
	Common::U32String getDisplayName() const override { return _inner->getDisplayName(); }
	Common::String getName() const override { return _inner->getName(); }
	Common::String getPath() const override { return _inner->getPath(); }
	bool isDirectory() const override { return _inner->isDirectory(); }
	bool isReadable() const override { return _inner->isReadable(); }
	bool isWritable() const override { return _inner->isWritable(); }
	Common::SeekableReadStream *createReadStream() override {
		Common::SeekableReadStream *s = _inner->createReadStream();
		// An open that fails is not counted and makes no record.
		if (!s)
			return nullptr;
		// The key is the inner node's path, so separate nodes for one path share a record. Records
		// added later to the std::map leave this reference valid.
		FileCounts &counts = _fs.files[_inner->getPath().c_str()];
		++counts.opens;
		return new CountingReadStream(s, counts);
	}
	// Writing goes straight to the inner node and is not counted.
	Common::SeekableWriteStream *createWriteStream(bool atomic) override { return _inner->createWriteStream(atomic); }
	bool createDirectory() override { return _inner->createDirectory(); }
	bool getChildNames(ListedChildren &list, int mode, bool hidden) const override {
		return _inner->getChildNames(list, mode, hidden);
	}
	// Wrapped like the other nodes, so a file reached through a listed name is counted too.
	AbstractFSNode *makeListedChild(const Common::String &name, bool isDirectory) const override {
		return wrap(_inner->makeListedChild(name, isDirectory));
	}

private:
	// The wrapper takes ownership of node. Null stays null, so a caller can still tell that there
	// was no node.
	AbstractFSNode *wrap(AbstractFSNode *node) const { return node ? new CountingFsNode(_fs, node) : nullptr; }

	CountingFs &_fs;
	std::unique_ptr<AbstractFSNode> _inner;
};

class CountingFsFactory : public FilesystemFactory {
public:
	// Owns inner.
	CountingFsFactory(CountingFs &fs, FilesystemFactory *inner) : _fs(fs), _inner(inner) {}

	AbstractFSNode *makeCurrentDirectoryFileNode() const override {
		return wrap(_inner->makeCurrentDirectoryFileNode());
	}
	AbstractFSNode *makeFileNodePath(const Common::String &path) const override {
		return wrap(_inner->makeFileNodePath(path));
	}
	AbstractFSNode *makeRootFileNode() const override { return wrap(_inner->makeRootFileNode()); }
	Common::String toNativePath(const Common::String &path) const override { return _inner->toNativePath(path); }

private:
	AbstractFSNode *wrap(AbstractFSNode *node) const { return node ? new CountingFsNode(_fs, node) : nullptr; }

	CountingFs &_fs;
	std::unique_ptr<FilesystemFactory> _inner;
};

// A test system whose files are counted, installed as g_system for its scope.
class CountingFsSystem : public ScopedFsSystem {
public:
	// The new factory owns inner, while fs stays the caller's, who can read the counts after the
	// scope ends.
	CountingFsSystem(CountingFs &fs, FilesystemFactory *inner) : ScopedFsSystem(new CountingFsFactory(fs, inner)) {}
};

} // namespace TestSupport

#endif
