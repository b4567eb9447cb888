/*
 * Reads and writes files through a stream that the File or DumpFile object owns. The File::open
 * overloads end in the one taking a ready stream, while DumpFile gets its stream from an FSNode.
 * Most other calls assert that a stream is open and forward to it. An object holds one stream at a
 * time, so close must come before it is opened again.
 */
#include "common/file.h"

#include "common/archive.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/searchman.h"
#include "common/system.h"
#include "common/textconsole.h"

#include "common/abstract-fs.h"
#include "common/fs-factory.h"

namespace Common {

File::File() : _handle(nullptr) {}

File::~File() {
	close();
}

bool File::open(const Path &filename) {
	return open(filename, SearchMan);
}

bool File::open(const Path &filename, Archive &archive) {
	assert(!filename.empty());
	assert(!_handle);

	String name = filename.toString('/');
	SeekableReadStream *stream = archive.createReadStreamForMember(filename);
	if (stream) {
		debug(8, "Opening hashed: %s", name.c_str());
	} else {
		// Some games name files with a trailing dot that the media dropped, or kept.
		Path dotted = filename.append(".");
		stream = archive.createReadStreamForMember(dotted);
		if (stream)
			debug(8, "Opening hashed: %s.", name.c_str());
	}

	// The stream may still be null, which the overload turns into a false result. The stored name
	// lacks the added dot even when the dotted member was the one found.
	return open(stream, name);
}

bool File::open(const FSNode &node) {
	assert(!_handle);

	// Opened first, as FSNode::createReadStream does: the checks below only name a failure.
	if (SeekableReadStream *stream = node.openFile())
		return open(stream, node.getPath().toString('/'));
	if (!node.exists()) {
		warning("File::open: node does not exist");
		return false;
	} else if (node.isDirectory()) {
		warning("File::open: '%s' is a directory", node.getPath().toString('/').c_str());
		return false;
	}

	SeekableReadStream *stream = node.createReadStream();
	return open(stream, node.getPath().toString('/'));
}

// Takes ownership of the stream, which close later deletes. A null stream leaves the object closed
// and its stored name unchanged.
bool File::open(SeekableReadStream *stream, const String &name) {
	assert(!_handle);

	if (stream) {
		_handle = stream;
		_name = name;
	} else {
		debug(8, "File::open: opening '%s' failed", name.c_str());
	}
	return _handle != nullptr;
}

// Tries the same two names, in the same order, as open does with SearchMan.
bool File::exists(const Path &filename) {
	if (SearchMan.hasFile(filename))
		return true;
	return SearchMan.hasFile(filename.append("."));
}

void File::close() {
	// Deleting null does nothing, so closing twice or without an open is harmless; the reset lets
	// the asserts in open pass again.
	delete _handle;
	_handle = nullptr;
}

bool File::err() const {
	assert(_handle);
	return _handle->err();
}

void File::clearErr() {
	assert(_handle);
	_handle->clearErr();
}

bool File::eos() const {
	assert(_handle);
	return _handle->eos();
}

int64 File::pos() const {
	assert(_handle);
	return _handle->pos();
}

int64 File::size() const {
	assert(_handle);
	return _handle->size();
}

bool File::seek(int64 offs, int whence) {
	assert(_handle);
	return _handle->seek(offs, whence);
}

uint32 File::read(void *ptr, uint32 len) {
	assert(_handle);
	return _handle->read(ptr, len);
}

DumpFile::DumpFile() : _handle(nullptr) {}

DumpFile::~DumpFile() {
	close();
}

// Makes the directories above filename that are missing; failures are only warned about.
static void createParentDirectories(const Path &filename) {
	FilesystemFactory *factory = g_system->getFilesystemFactory();
	Path parent = filename.getParent();

	AbstractFSNode *node = factory->makeFileNodePath(parent.toString('/'));
	bool exists = node && node->exists();
	// The nodes made by the factory belong to this function, which has to delete them on each
	// path.
	delete node;
	if (exists)
		return;

	StringArray components = parent.normalize().splitComponents();
	String prefix;
	// The prefix grows one component at a time so that parents are made before their children:
	// "a/b" tries "a/" and then "a/b/".
	for (uint i = 0; i < components.size(); ++i) {
		prefix += components[i];
		prefix += '/';
		AbstractFSNode *dir = factory->makeFileNodePath(prefix);
		if (!dir)
			continue;
		if (!dir->exists() && !dir->createDirectory())
			warning("DumpFile: unable to create directories from path prefix (%s)", prefix.c_str());
		delete dir;
	}
}

bool DumpFile::open(const Path &filename, bool createPath) {
	assert(!filename.empty());
	assert(!_handle);

	// A failure in here does not stop the open; the result depends on whether the write stream can
	// be created.
	if (createPath)
		createParentDirectories(filename);

	FSNode node(filename);
	return open(node);
}

bool DumpFile::open(const FSNode &node) {
	assert(!_handle);

	if (node.isDirectory()) {
		warning("DumpFile::open: FSNode is a directory");
		return false;
	}

	_handle = node.createWriteStream(true);

	if (_handle == nullptr)
		debug(2, "File %s not found", node.getName().c_str());

	return _handle != nullptr;
}

void DumpFile::close() {
	delete _handle;
	_handle = nullptr;
}

bool DumpFile::err() const {
	assert(_handle);
	return _handle->err();
}

void DumpFile::clearErr() {
	assert(_handle);
	_handle->clearErr();
}

uint32 DumpFile::write(const void *ptr, uint32 len) {
	assert(_handle);
	return _handle->write(ptr, len);
}

bool DumpFile::flush() {
	assert(_handle);
	return _handle->flush();
}

int64 DumpFile::pos() const {
	assert(_handle);
	return _handle->pos();
}

bool DumpFile::seek(int64 offset, int whence) {
	// The cast gives null both for a stream that cannot seek and for a file that is not open, so
	// either case returns false without an assert.
	SeekableWriteStream *ws = dynamic_cast<SeekableWriteStream *>(_handle);
	return ws ? ws->seek(offset, whence) : false;
}

int64 DumpFile::size() const {
	SeekableWriteStream *ws = dynamic_cast<SeekableWriteStream *>(_handle);
	// -1 stands for an unknown size, when the stream is not seekable or no file is open.
	return ws ? ws->size() : -1;
}

} // namespace Common
