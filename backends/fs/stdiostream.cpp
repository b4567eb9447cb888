#include "backends/fs/stdiostream.h"

#include "common/textconsole.h"

#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Only a regular file is read: a FIFO would block open() until some writer came, and a
// device is no file that can be measured and seeked. Opening without blocking first lets
// the check look at what was opened, not at a name that may change in between.
FILE *openRegularFile(const Common::String &path) {
	const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
	if (fd < 0)
		return nullptr;
	struct stat st;
	if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
		warning("StdioStream::openFromPath: '%s' is not a regular file", Common::makePrintable(path).c_str());
		close(fd);
		return nullptr;
	}
	// Reads block again; O_NONBLOCK was the only status flag set.
	FILE *handle = fcntl(fd, F_SETFL, 0) != 0 ? nullptr : fdopen(fd, "rb");
	if (!handle)
		close(fd);
	return handle;
}

// As many links as the system itself follows before it gives up with ELOOP.
enum { kMaxLinksFollowed = 40 };

// The file that path names once its symbolic links are followed, whether that file exists or
// not. False for a chain of links that does not end.
bool followLinks(const Common::String &path, Common::String &file) {
	file = path;
	for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
		struct stat st;
		if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
			return true;
		char target[PATH_MAX];
		const ssize_t n = readlink(file.c_str(), target, sizeof(target));
		if (n <= 0 || n >= (ssize_t)sizeof(target))
			return false;
		const Common::String next(target, (uint32)n);
		if (next[0] == '/') {
			file = next;
		} else {
			const char *slash = strrchr(file.c_str(), '/');
			file = (slash ? Common::String(file.c_str(), slash + 1) : Common::String()) + next;
		}
	}
	return false;
}

} // namespace

StdioStream *StdioStream::openFromPath(const Common::String &path, OpenMode mode, StreamMaker maker) {
	// The new file is renamed over the old one: were that a link, the link would become a plain
	// file and its target keep the old contents. The link's target is replaced instead, the
	// temporary beside it so that the rename stays on its file system.
	Common::String finalPath = path;
	if (mode == kOpenWriteAtomic && !followLinks(path, finalPath)) {
		warning("StdioStream::openFromPath: '%s' is a loop of links", Common::makePrintable(path).c_str());
		return nullptr;
	}
	Common::String fileName = mode == kOpenWriteAtomic ? finalPath + ".tmp" : path;
	FILE *handle = mode == kOpenRead ? openRegularFile(fileName) : fopen(fileName.c_str(), "wb");
	if (!handle)
		return nullptr;
	StdioStream *stream = maker(handle);
	if (mode == kOpenWriteAtomic)
		stream->_finalPath = new Common::String(finalPath);
	return stream;
}

StdioStream::StdioStream(FILE *handle) : _handle(handle), _finalPath(nullptr), _writeFailed(false) {
	assert(handle);
	setvbuf(_handle, _buffer, _IOFBF, sizeof(_buffer));
}

StdioStream::~StdioStream() {
	bool failed = _writeFailed || ferror(_handle);
	if (fclose(_handle) != 0)
		failed = true;
	if (_finalPath) {
		Common::String tmpPath = *_finalPath + ".tmp";
		if (failed) {
			// Keep the good file: a short write or a failed flush leaves only the temporary.
			remove(tmpPath.c_str());
			warning("Couldn't save file %s", _finalPath->c_str());
		} else if (!replaceByRename(tmpPath, *_finalPath)) {
			warning("Couldn't save file %s", _finalPath->c_str());
		}
		delete _finalPath;
	}
}

bool StdioStream::replaceByRename(const Common::String &from, const Common::String &to) {
	if (rename(from.c_str(), to.c_str()) == 0)
		return true;
	remove(to.c_str());
	return rename(from.c_str(), to.c_str()) == 0;
}

bool StdioStream::err() const {
	return ferror(_handle) != 0;
}

void StdioStream::clearErr() {
	clearerr(_handle);
}

bool StdioStream::eos() const {
	return feof(_handle) != 0;
}

int64 StdioStream::pos() const {
	return ftello(_handle);
}

int64 StdioStream::size() const {
	int64 oldPos = ftello(_handle);
	fseeko(_handle, 0, SEEK_END);
	int64 length = ftello(_handle);
	fseeko(_handle, oldPos, SEEK_SET);
	return length;
}

bool StdioStream::seek(int64 offs, int whence) {
	return fseeko(_handle, offs, whence) == 0;
}

uint32 StdioStream::read(void *ptr, uint32 len) {
	// An empty transfer may come with no buffer at all, which fread and fwrite must not see.
	if (len == 0)
		return 0;
	return (uint32)fread(ptr, 1, len, _handle);
}

uint32 StdioStream::write(const void *ptr, uint32 len) {
	if (len == 0)
		return 0;
	uint32 written = (uint32)fwrite(ptr, 1, len, _handle);
	if (written != len)
		_writeFailed = true;
	return written;
}

bool StdioStream::flush() {
	if (fflush(_handle) == 0)
		return true;
	_writeFailed = true;
	return false;
}

bool StdioStream::setBuffering(uint32 bufferSize) {
	if (bufferSize > 0)
		return setvbuf(_handle, nullptr, _IOFBF, bufferSize) == 0;
	return setvbuf(_handle, nullptr, _IONBF, 0) == 0;
}
