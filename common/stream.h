#ifndef COMMON_STREAM_H
#define COMMON_STREAM_H

// The stream interfaces every reader and writer of bytes is written against. Readers and
// writers are separate hierarchies over one virtual root; the seekable forms add positioning.
//
// Short reads are no errors: read() returns the count and eos() becomes true once a read
// asked for more than was left. err() is kept for failures of the underlying medium.

#include "common/endian.h"
#include "common/str.h"
#include "common/types.h"

#include <cstdio> // SEEK_SET, SEEK_CUR, SEEK_END

namespace Common {

class ReadStream;
class SeekableReadStream;

class Stream {
public:
	virtual ~Stream() {}

	// True after an I/O error of the medium.
	virtual bool err() const { return false; }
	// Resets the error and end-of-stream state.
	virtual void clearErr() {}

protected:
	// The absolute target of a seek whose SEEK_SET origin is `begin` and SEEK_END origin `end`,
	// computed wide so that no offset wraps around; the caller checks its range.
	static int64 seekTarget(int64 offset, int whence, int64 begin, int64 current, int64 end) {
		switch (whence) {
			case SEEK_END:
				return end + offset;
			case SEEK_CUR:
				return current + offset;
			case SEEK_SET:
			default:
				return begin + offset;
		}
	}
};

class WriteStream : virtual public Stream {
public:
	// Returns the number of bytes accepted.
	virtual uint32 write(const void *dataPtr, uint32 dataSize) = 0;
	virtual bool flush() { return true; }
	// Completes the stream; after it nothing more is written.
	virtual void finalize() { flush(); }
	virtual int64 pos() const = 0;

	void writeByte(byte value) { write(&value, 1); }
	void writeSByte(int8 value) { writeByte((byte)value); }

	void writeUint16LE(uint16 value) {
		byte b[2];
		WRITE_LE_UINT16(b, value);
		write(b, 2);
	}
	void writeUint16BE(uint16 value) {
		byte b[2];
		WRITE_BE_UINT16(b, value);
		write(b, 2);
	}
	void writeUint32LE(uint32 value) {
		byte b[4];
		WRITE_LE_UINT32(b, value);
		write(b, 4);
	}
	void writeUint32BE(uint32 value) {
		byte b[4];
		WRITE_BE_UINT32(b, value);
		write(b, 4);
	}
	void writeSint16LE(int16 value) { writeUint16LE((uint16)value); }
	void writeSint16BE(int16 value) { writeUint16BE((uint16)value); }
	void writeSint32LE(int32 value) { writeUint32LE((uint32)value); }
	void writeSint32BE(int32 value) { writeUint32BE((uint32)value); }

	// Writes the characters without a terminator.
	void writeString(const String &str);

	// Copies up to dataSize bytes of the stream; returns the count written.
	uint32 writeStream(ReadStream *stream, uint32 dataSize);
	// Copies the whole rest of the stream; returns the count written.
	uint32 writeStream(ReadStream *stream);
};

class SeekableWriteStream : public WriteStream {
public:
	virtual bool seek(int64 offset, int whence = SEEK_SET) = 0;
	virtual int64 size() const = 0;
};

class ReadStream : virtual public Stream {
public:
	// True once a read has tried to go past the end.
	virtual bool eos() const = 0;
	// Returns the number of bytes actually read.
	virtual uint32 read(void *dataPtr, uint32 dataSize) = 0;

	// After a short read the multi-byte readers return what their zero-filled buffer holds;
	// callers test eos() or err(). While the stream's window holds the whole field they take
	// it from there without a call; read() would do the same, so positions and end flags
	// come out alike.
	byte readByte() {
		if (_fastPtr != _fastEnd)
			return *_fastPtr++;
		byte b = 0;
		read(&b, 1);
		return b;
	}
	int8 readSByte() { return (int8)readByte(); }

	uint16 readUint16LE() {
		if (_fastEnd - _fastPtr >= 2)
			return READ_LE_UINT16(takeFast(2));
		byte b[2] = {0, 0};
		read(b, 2);
		return READ_LE_UINT16(b);
	}
	uint16 readUint16BE() {
		if (_fastEnd - _fastPtr >= 2)
			return READ_BE_UINT16(takeFast(2));
		byte b[2] = {0, 0};
		read(b, 2);
		return READ_BE_UINT16(b);
	}
	uint32 readUint32LE() {
		if (_fastEnd - _fastPtr >= 4)
			return READ_LE_UINT32(takeFast(4));
		byte b[4] = {0, 0, 0, 0};
		read(b, 4);
		return READ_LE_UINT32(b);
	}
	uint32 readUint32BE() {
		if (_fastEnd - _fastPtr >= 4)
			return READ_BE_UINT32(takeFast(4));
		byte b[4] = {0, 0, 0, 0};
		read(b, 4);
		return READ_BE_UINT32(b);
	}
	int16 readSint16LE() { return (int16)readUint16LE(); }
	int16 readSint16BE() { return (int16)readUint16BE(); }
	int32 readSint32LE() { return (int32)readUint32LE(); }
	int32 readSint32BE() { return (int32)readUint32BE(); }

	// Reads up to dataSize bytes into a new memory stream that owns them and is as long as
	// what was read (possibly empty). Memory grows with the data that actually arrives, so a
	// count taken from damaged data allocates no more than the stream holds.
	SeekableReadStream *readStream(uint32 dataSize);

	// Text up to the terminator. With a length, exactly that many bytes are consumed (a
	// fixed-width field); with 0xFFFFFFFF reading stops right after the terminator.
	String readString(char terminator = 0, uint32 len = 0xFFFFFFFF);

	// One length byte, then that many bytes of text; an embedded NUL ends the text.
	// With crToLf every carriage return becomes a line feed.
	String readLengthPrefixedString(bool crToLf = false);

protected:
	// Bytes that read() would hand out next with nothing else to do: a stream whose data
	// lies in memory points these at it and moves _fastPtr as it reads. Both stay null in
	// streams that do not, which sends every reader through read().
	const byte *_fastPtr = nullptr;
	const byte *_fastEnd = nullptr;

private:
	const byte *takeFast(uint32 n) {
		const byte *p = _fastPtr;
		_fastPtr += n;
		return p;
	}
};

// ReadStream is a plain base: a virtual one would cost every inline reader a load of its
// offset and keep its window pointer from staying in a register.
class SeekableReadStream : public ReadStream {
public:
	virtual int64 pos() const = 0;
	virtual int64 size() const = 0;
	virtual bool seek(int64 offset, int whence = SEEK_SET) = 0;
	virtual bool skip(uint32 offset) { return seek(offset, SEEK_CUR); }

	// True when size() counts bytes the stream holds (memory, files); false when it is only
	// what the data claims (a gzip trailer), so that buffers grow with the bytes that arrive.
	virtual bool sizeIsHeld() const { return true; }
	// At most how many more bytes reads can deliver; by default what size() leaves.
	virtual uint64 readableBound() const;

	// Reads one line into buf (at most bufSize - 1 bytes, NUL-terminated) and returns buf, or
	// null at the end of the stream or on an error. The line keeps its line feed; with
	// handleCR a lone CR or a CR LF pair also ends it and comes back as one LF. The rest
	// of an overlong line stays for the next call.
	virtual char *readLine(char *buf, size_t bufSize, bool handleCR = true);

	// One whole line without its line end; the empty string at the end of the stream.
	virtual String readLine(bool handleCR = true);

	// Prints up to len + startOffset bytes from here with Common::hexdump and comes back.
	void hexdump(int len, int bytesPerLine = 16, int startOffset = 0);
};

template<class T>
class Array;

// One line of a text read whole; NUL bytes in it show as '?' and mark it damaged.
struct TextLine {
	String text;
	bool hasNul = false;
};

// Reads the rest of the stream and splits it at LF, CR LF or a lone CR. Unlike readLine,
// a NUL byte damages only its own line instead of joining the rest to the next one.
// False when the stream reports an error.
bool readTextLines(ReadStream &stream, Array<TextLine> &lines);

} // namespace Common

#endif
