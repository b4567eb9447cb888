// The plain and Macintosh-container forms of the game-data stream, and the Steam form that
// reads the index file out of the executable.
#include "engines/quarn/resource/file.h"

#include "common/formats/macresman.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "engines/quarn/quarn.h"

#include <cstdlib>
#include <cstring>

namespace Quarn {

// The stream is deleted directly because a virtual call made here would no longer reach a derived
// close().
BaseQuarnFile::~BaseQuarnFile() {
	delete _baseStream;
}

void BaseQuarnFile::close() {
	delete _baseStream;
	_baseStream = nullptr;
	_fileName.clear();
}

// XOR is its own inverse, so one routine both encodes and decodes; a zero key would change nothing
// and returns early.
void BaseQuarnFile::xorBytes(void *dataPtr, uint32 n) const {
	if (!_xorByte)
		return;
	byte *p = (byte *)dataPtr;
	for (uint32 i = 0; i < n; ++i)
		p[i] ^= _xorByte;
}

// "05.LFL" has its last dot at index 2, so '0' and '5' give 5; "5.LFL" has one character before
// the dot and gives -1.
int BaseQuarnFile::roomNumberOf(const Common::Path &path) {
	const Common::String name = path.baseName();
	const char *dot = strrchr(name.c_str(), '.');
	if (!dot || dot - name.c_str() < 2)
		return -1;
	const char hi = dot[-2], lo = dot[-1];
	if (hi < '0' || hi > '9' || lo < '0' || lo > '9')
		return -1;
	return (hi - '0') * 10 + (lo - '0');
}

BuiltQuarnFile::~BuiltQuarnFile() {
	discard();
}

// The stream reads straight out of _buf, so it goes before the buffer is freed. Nulling both lets
// this run again from close(), keep() or the destructor.
void BuiltQuarnFile::discard() {
	delete _stream;
	_stream = nullptr;
	free(_buf);
	_buf = nullptr;
}

// The old buffer is freed first, so buf must not be the one already held. Ownership passes here,
// and discard() releases it with free().
void BuiltQuarnFile::keep(byte *buf, uint32 length) {
	discard();
	_buf = buf;
	_stream = new Common::MemoryReadStream(_buf, length);
}

void BuiltQuarnFile::close() {
	discard();
	BaseQuarnFile::close();
}

int64 BuiltQuarnFile::pos() const {
	return _stream ? _stream->pos() : 0;
}

int64 BuiltQuarnFile::size() const {
	return _stream ? _stream->size() : 0;
}

bool BuiltQuarnFile::eos() const {
	return _stream ? _stream->eos() : true;
}

void BuiltQuarnFile::clearErr() {
	if (_stream)
		_stream->clearErr();
}

bool BuiltQuarnFile::seek(int64 offset, int whence) {
	return _stream && _stream->seek(offset, whence);
}

uint32 BuiltQuarnFile::read(void *dataPtr, uint32 dataSize) {
	if (!_stream)
		return 0;
	const uint32 got = _stream->read(dataPtr, dataSize);
	// Decodes just the bytes delivered; after a short read the tail of the caller's buffer is left
	// alone.
	xorBytes(dataPtr, got);
	return got;
}

QuarnFile::QuarnFile(const QuarnEngine *vm) : QuarnFile(vm->_game.platform) {}

QuarnFile::QuarnFile(Common::Platform platform) : _openDataFork(platform == Common::kPlatformMacintosh) {}

bool QuarnFile::open(const Common::Path &path) {
	// The old stream goes before the new one is tried, so a failed open leaves the object closed.
	// The XOR byte is not touched and carries over to the new file.
	delete _baseStream;
	_baseStream = _openDataFork ? Common::MacResManager::openDataFork(path) : SearchMan.createReadStreamForMember(path);
	resetSubfile();
	if (!_baseStream) {
		_fileName.clear();
		return false;
	}
	_fileName = path.toString('/');
	_baseStream->seek(0);
	return true;
}

void QuarnFile::close() {
	resetSubfile();
	BaseQuarnFile::close();
}

void QuarnFile::resetSubfile() {
	_subFileStart = 0;
	_subFileLen = 0;
	_subFileEos = false;
	_windowSet = false;
}

int64 QuarnFile::baseSize() const {
	return _baseStream ? _baseStream->size() : 0;
}

bool QuarnFile::setSubfileRange(int64 start, int32 len) {
	const int64 total = baseSize();
	// The sum is taken in 64 bits so it cannot wrap. With a 100-byte file, start 90 and length 10
	// fit, while length 11 is refused.
	if (!_baseStream || start < 0 || len < 0 || start > total || start + (int64)len > total) {
		warning("QuarnFile: window %lld+%d lies outside %s", (long long)start, (int)len, _fileName.c_str());
		return false;
	}
	_subFileStart = start;
	_subFileLen = len;
	_windowSet = true;
	_subFileEos = false;
	return _baseStream->seek(start);
}

int64 QuarnFile::pos() const {
	// Positions count from the window's start; without a window _subFileStart is 0, so this is the
	// plain file position.
	return _baseStream ? _baseStream->pos() - _subFileStart : 0;
}

int64 QuarnFile::size() const {
	return hasWindow() ? _subFileLen : baseSize();
}

// A window usually ends before its file does, so the base stream's flag cannot serve; read()
// raises _subFileEos instead.
bool QuarnFile::eos() const {
	if (hasWindow())
		return _subFileEos;
	return _baseStream ? _baseStream->eos() : true;
}

void QuarnFile::clearErr() {
	_subFileEos = false;
}

bool QuarnFile::seek(int64 offset, int whence) {
	if (!_baseStream)
		return false;
	if (!hasWindow()) {
		const bool ok = _baseStream->seek(offset, whence);
		if (ok)
			_subFileEos = false;
		return ok;
	}
	// The target is an absolute position in the base file. For a window at 100 of length 50,
	// SEEK_END with -10 gives 140, and SEEK_SET with 50 gives 150, the end, which is still
	// allowed.
	int64 target;
	switch (whence) {
		case SEEK_CUR:
			target = _baseStream->pos() + offset;
			break;
		case SEEK_END:
			target = _subFileStart + _subFileLen + offset;
			break;
		case SEEK_SET:
		default:
			target = _subFileStart + offset;
			break;
	}
	// Nothing outside the window is ever read: such a seek fails and leaves the position.
	if (target < _subFileStart || target > _subFileStart + _subFileLen)
		return false;
	const bool ok = _baseStream->seek(target);
	if (ok)
		_subFileEos = false;
	return ok;
}

uint32 QuarnFile::read(void *dataPtr, uint32 dataSize) {
	if (!_baseStream)
		return 0;
	if (hasWindow()) {
		// With 2 bytes left, a request for 5 is cut to 2 and sets the end flag; a request for
		// exactly 2 does not set it.
		const int64 left = _subFileLen - pos();
		if ((int64)dataSize > left) {
			dataSize = left > 0 ? (uint32)left : 0;
			_subFileEos = true;
		}
	}
	const uint32 got = _baseStream->read(dataPtr, dataSize);
	xorBytes(dataPtr, got);
	return got;
}

namespace {

const uint32 kContainerEntrySize = 40;
const uint32 kContainerNameSize = 32;

} // namespace

bool QuarnFile::openSubFile(const Common::Path &path) {
	if (!_baseStream)
		return false;
	// Member bytes come through unchanged until setEnc() is called again, so a caller needing a
	// key sets it after this call.
	_xorByte = 0;
	resetSubfile();
	_baseStream->seek(0);

	const int64 total = baseSize();
	byte head[8];
	if (_baseStream->read(head, sizeof(head)) != sizeof(head))
		return false;
	// The header is two big-endian words, the directory's offset and byte length. They are widened
	// to 64 bits so their sum cannot wrap, and the length must be a whole number of entries: 80
	// bytes make two.
	const uint64 dirOffset = READ_BE_UINT32(head);
	const uint64 dirLen = READ_BE_UINT32(head + 4);
	if (dirOffset + dirLen > (uint64)total || dirLen % kContainerEntrySize != 0)
		return false;

	const Common::String wanted = path.toString('/');
	for (uint64 at = dirOffset; at < dirOffset + dirLen; at += kContainerEntrySize) {
		byte entry[kContainerEntrySize];
		if (!_baseStream->seek((int64)at) || _baseStream->read(entry, sizeof(entry)) != sizeof(entry))
			return false;
		// An entry holds the member's offset at byte 0, its length at byte 4 and its name in bytes
		// 8 to 39.
		const uint64 offset = READ_BE_UINT32(entry);
		const uint64 len = READ_BE_UINT32(entry + 4);
		// A name of the full 32 bytes has no terminator.
		uint nameLen = 0;
		while (nameLen < kContainerNameSize && entry[8 + nameLen])
			++nameLen;
		const Common::String name((const char *)entry + 8, nameLen);
		if (name.empty()) {
			warning("QuarnFile: entry %u of container %s has no name", (uint)((at - dirOffset) / kContainerEntrySize),
			        _fileName.c_str());
			continue;
		}
		// A member past the end is a damaged directory: what follows it is not trusted either.
		if (offset + len > (uint64)total || len > 0x7FFFFFFF) {
			warning("QuarnFile: entry %s of container %s lies past its end", name.c_str(), _fileName.c_str());
			return false;
		}
		// Case is ignored, and the first of several entries with the same name wins.
		if (name.equalsIgnoreCase(wanted))
			return setSubfileRange((int64)offset, (int32)len);
	}
	return false;
}

QuarnSteamFile::QuarnSteamFile(Common::Platform platform, const char *indexFileName, const char *executableName,
                               int32 start, int32 len)
    : QuarnFile(platform), _indexFileName(indexFileName), _executableName(executableName), _start(start), _len(len) {}

QuarnSteamFile::QuarnSteamFile(const QuarnEngine *vm, const SteamIndexEntry &indexFile)
    : QuarnSteamFile(vm->_game.platform, indexFile.indexFileName, indexFile.executableName, indexFile.start,
                     indexFile.len) {}

// The index name is matched without regard to case and redirected to the executable; other paths
// open as ordinary files.
bool QuarnSteamFile::open(const Common::Path &path) {
	if (!path.toString('/').equalsIgnoreCase(_indexFileName))
		return QuarnFile::open(path);
	if (!QuarnFile::open(Common::Path(_executableName)))
		return false;
	// The window must be set after the open, which clears any earlier one.
	if (!setSubfileRange(_start, _len)) {
		warning("QuarnSteamFile: %s is shorter than the index it holds", _executableName.c_str());
		// Closing keeps isOpen() from reporting true for an executable whose index window could
		// not be set.
		close();
		return false;
	}
	return true;
}

} // namespace Quarn
