// The checksum commands: MD5 of a file, its head or its tail, and of a Macintosh file's forks.
#include "base/game_commands.h"

#include "base/commandLine.h"
#include "common/alloc.h"
#include "common/formats/macresman.h"
#include "common/md5.h"
#include "common/noncopyable.h"
#include "common/ptr.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Base {

namespace {

// Streams are read in pieces of this size, so that any file hashes in little memory.
const uint32 kChunk = 256 * 1024;

// The read buffer starts on a page: the kernel copies file data into it much faster than into
// a large allocation's usual start, a few bytes past a page boundary.
class PageAlignedBuffer : Common::NonCopyable {
public:
	explicit PageAlignedBuffer(size_t size) {
		void *p = nullptr;
		const long page = sysconf(_SC_PAGESIZE);
		if (posix_memalign(&p, page > 0 ? (size_t)page : 4096, size) != 0)
			Common::allocationFailure("streamMD5", size);
		_data = (byte *)p;
	}
	~PageAlignedBuffer() { free(_data); }
	byte *data() { return _data; }

private:
	byte *_data;
};

// The MD5 of up to length bytes from the stream's position (0: all of the rest).
Common::String streamMD5(Common::SeekableReadStream &stream, int64 length) {
	Common::MD5Context ctx;
	PageAlignedBuffer buf(kChunk);
	int64 left = length > 0 ? length : INT64_MAX;
	while (left > 0) {
		const uint32 want = left < kChunk ? (uint32)left : kChunk;
		const uint32 got = stream.read(buf.data(), want);
		if (got)
			ctx.update(buf.data(), got);
		left -= got;
		if (got < want)
			break;
	}
	byte digest[16];
	ctx.finish(digest);
	Common::String out;
	for (byte b : digest)
		out += Common::String::format("%02x", b);
	return out;
}

Common::String suffixFor(int64 length, const char *whole) {
	if (length < 0)
		return Common::String::format(" (%s %lld bytes)", "tail", (long long)-length);
	if (length > 0)
		return Common::String::format(" (%s %lld bytes)", "first", (long long)length);
	return whole;
}

} // namespace

bool isRegularFile(const Common::FSNode &node) {
	struct stat st;
	return stat(node.getPath().toString('/').c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool printFileMD5(const Common::FSNode &node, int64 length) {
	const Common::String name = node.getName();
	if (!node.exists())
		usage("File '%s' does not exist", name.c_str());
	if (!node.isReadable())
		usage("Non-readable file path '%s'", name.c_str());
	// A folder, FIFO or device has no checksum (and a FIFO would block the read).
	Common::ScopedPtr<Common::SeekableReadStream> stream(isRegularFile(node) ? node.createReadStream() : nullptr);
	if (!stream) {
		printf("Usage : --md5 --md5-path=<PATH> [--md5-length=NUM]\n");
		return false;
	}
	const int64 size = stream->size();
	if (length < 0 && size > -length)
		stream->seek(size + length);
	const Common::String md5 = streamMD5(*stream, length < 0 ? -length : length);
	if (stream->err()) {
		warning("Reading '%s' failed", name.c_str());
		return false;
	}
	printf("%s: %s, %llu bytes%s\n", name.c_str(), md5.c_str(), (unsigned long long)size,
	       suffixFor(length, " (full file)").c_str());
	return true;
}

void printMacForksMD5(const Common::Path &path, int64 length) {
	const Common::FSNode node(path);
	Common::FSDirectory dir(node.getParent(), 1);
	const Common::Path name(path.getLastComponent());
	Common::MacResManager res;
	// A FIFO or device of that name is never opened: the read would block.
	if ((node.exists() && !isRegularFile(node)) || !res.open(name, dir)) {
		printf("Mac resource file '%s' not found or could not be open\n", path.toString('/').c_str());
		return;
	}
	Common::ScopedPtr<Common::SeekableReadStream> dataFork(Common::MacResManager::openDataFork(name, dir));
	const Common::String fileName = res.getBaseFileName().toString('/');
	if (!res.hasResFork() && !dataFork) {
		printf("'%s' has neither data not resource fork\n", fileName.c_str());
		return;
	}
	const Common::String suffix = suffixFor(length, " (full fork)");
	const int64 n = length < 0 ? -length : length;
	if (res.hasResFork()) {
		// The fork reader takes 32-bit lengths; longer ones mean the whole area.
		const uint32 forkLength = n > 0xFFFFFFFFLL ? 0 : (uint32)n;
		printf("%s (resource): %s, %llu bytes%s\n", fileName.c_str(),
		       res.computeResourceForkMD5(forkLength, length < 0).c_str(),
		       (unsigned long long)res.getResourceDataSize(), suffix.c_str());
	}
	if (dataFork) {
		const int64 size = dataFork->size();
		if (length < 0 && size > n)
			dataFork->seek(size - n);
		printf("%s (data): %s, %llu bytes%s\n", fileName.c_str(), streamMD5(*dataFork, n).c_str(),
		       (unsigned long long)size, suffix.c_str());
	}
}

} // namespace Base
