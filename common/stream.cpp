#include "common/stream.h"
#include "common/text-util.h"

#include "common/array.h"
#include "common/memstream.h"

#include <cstdlib>
#include <cstring>

namespace Common {

namespace {
// The step of bulk copies, and the largest block allocated ahead of data that has not
// arrived yet.
const uint32 kCopyChunk = 65536;
} // namespace

void WriteStream::writeString(const String &str) {
	write(str.c_str(), str.size());
}

uint32 WriteStream::writeStream(ReadStream *stream, uint32 dataSize) {
	// Chunked rather than one block of dataSize: the count often comes from the data.
	uint32 chunkSize = dataSize < kCopyChunk ? dataSize : kCopyChunk;
	if (chunkSize == 0)
		return 0;
	byte *buf = (byte *)malloc(chunkSize);
	if (!buf)
		return 0;
	uint32 total = 0;
	while (total < dataSize) {
		uint32 want = dataSize - total < chunkSize ? dataSize - total : chunkSize;
		uint32 got = stream->read(buf, want);
		uint32 written = write(buf, got);
		total += written;
		if (got < want || written < got)
			break;
	}
	free(buf);
	return total;
}

uint32 WriteStream::writeStream(ReadStream *stream) {
	byte *buf = (byte *)malloc(kCopyChunk);
	if (!buf)
		return 0;
	uint32 total = 0;
	uint32 got, written;
	do {
		got = stream->read(buf, kCopyChunk);
		written = write(buf, got);
		total += written;
	} while (got == kCopyChunk && written == got);
	free(buf);
	return total;
}

SeekableReadStream *ReadStream::readStream(uint32 dataSize) {
	uint32 capacity = dataSize < kCopyChunk ? dataSize : kCopyChunk;
	// The most to allocate ahead of the data: a bound the stream vouches for.
	uint32 limit = dataSize;
	bool sized = false;
	if (const SeekableReadStream *seekable = dynamic_cast<const SeekableReadStream *>(this)) {
		uint64 bound = seekable->readableBound();
		if (bound < limit)
			limit = (uint32)bound;
		sized = true;
		// A held size is taken in one piece; a claimed one only caps the growth.
		if (seekable->sizeIsHeld() || limit < capacity)
			capacity = limit;
	}

	byte *buf = capacity ? (byte *)malloc(capacity) : nullptr;
	if (capacity && !buf)
		return new MemoryReadStream(nullptr, 0);
	uint32 got = 0;
	while (got < dataSize) {
		byte probe = 0;
		bool probed = false;
		if (got == capacity) {
			if (sized && got >= limit) {
				// The stream should be at its end now; one byte more proves it (and sets eos)
				// without allocating for data that is not there.
				if (read(&probe, 1) != 1)
					break;
				probed = true;
			}
			// Grow only once the data has filled what there is, so memory follows the bytes.
			uint64 grown = (uint64)capacity * 2;
			if (grown < kCopyChunk)
				grown = kCopyChunk;
			// Up to the bound while it holds; past it only on the proof of the probed byte.
			if (!probed && grown > limit)
				grown = limit;
			if (grown > dataSize)
				grown = dataSize;
			byte *bigger = (byte *)realloc(buf, (size_t)grown);
			if (!bigger)
				break;
			buf = bigger;
			capacity = (uint32)grown;
			if (probed)
				buf[got++] = probe;
		}
		uint32 want = capacity - got;
		uint32 n = read(buf + got, want);
		got += n;
		if (n < want)
			break;
	}
	if (got == 0) {
		free(buf);
		buf = nullptr;
	} else if (got < capacity) {
		if (byte *fitted = (byte *)realloc(buf, got))
			buf = fitted;
	}
	return new MemoryReadStream(buf, got, DisposeAfterUse::YES);
}

uint64 SeekableReadStream::readableBound() const {
	int64 total = size(), at = pos();
	if (total < 0 || at < 0 || at >= total)
		return 0;
	return (uint64)(total - at);
}

String ReadStream::readString(char terminator, uint32 len) {
	String result;
	if (len == 0)
		return result;
	bool terminated = false;
	uint32 consumed = 0;
	while (len == 0xFFFFFFFF || consumed < len) {
		byte c;
		if (read(&c, 1) != 1)
			break;
		++consumed;
		if (terminated)
			continue;
		if ((char)c == terminator) {
			terminated = true;
			if (len == 0xFFFFFFFF)
				break;
		} else {
			result += (char)c;
		}
	}
	return result;
}

String ReadStream::readLengthPrefixedString(bool crToLf) {
	byte len = readByte();
	char buf[256 + 1];
	uint32 got = read(buf, len);
	buf[got] = 0;
	if (crToLf) {
		for (uint32 i = 0; i < got; ++i)
			if (buf[i] == '\r')
				buf[i] = '\n';
	}
	return String(buf);
}

char *SeekableReadStream::readLine(char *buf, size_t bufSize, bool handleCR) {
	assert(buf != nullptr && bufSize > 1);
	if (eos() || err())
		return nullptr;

	char *p = buf;
	char *last = buf + bufSize - 1;
	while (p < last) {
		char c = (char)readByte();
		if (eos()) {
			// A last line without a line end is still a line.
			if (p == buf)
				return nullptr;
			break;
		}
		if (err())
			return nullptr;
		if (c == '\r' && handleCR) {
			c = (char)readByte();
			if (err())
				return nullptr;
			if (eos()) {
				// Keep the end hidden until the next call, which then returns null.
				clearErr();
			} else if (c != '\n') {
				seek(-1, SEEK_CUR);
			}
			*p++ = '\n';
			break;
		}
		*p++ = c;
		if (c == '\n')
			break;
	}
	*p = 0;
	return buf;
}

String SeekableReadStream::readLine(bool handleCR) {
	char buf[256];
	String line;
	while (line.empty() || line.lastChar() != '\n') {
		if (!readLine(buf, sizeof(buf), handleCR))
			break;
		line += buf;
	}
	if (!line.empty() && line.lastChar() == '\n')
		line.deleteChar(line.size() - 1);
	return line;
}

void SeekableReadStream::hexdump(int len, int bytesPerLine, int startOffset) {
	const int64 start = pos();
	const int64 left = size() - start;
	int64 want = (int64)len + startOffset;
	if (want > left)
		want = left;
	if (want <= 0)
		return;
	byte *data = new byte[(size_t)want]();
	const uint32 got = read(data, (uint32)want);
	Common::hexdump(data, (int)got, bytesPerLine, startOffset);
	delete[] data;
	seek(start);
}

bool readTextLines(ReadStream &stream, Array<TextLine> &lines) {
	Array<char> text;
	char chunk[4096];
	while (!stream.eos() && !stream.err()) {
		const uint32 n = stream.read(chunk, sizeof(chunk));
		for (uint32 i = 0; i < n; ++i)
			text.push_back(chunk[i]);
		if (n < sizeof(chunk))
			break;
	}
	uint32 next = 0;
	while (next < text.size()) {
		const uint32 start = next;
		uint32 end = next;
		while (end < text.size() && text[end] != '\n' && text[end] != '\r')
			++end;
		next = end + 1;
		if (end < text.size() && text[end] == '\r' && next < text.size() && text[next] == '\n')
			++next;
		TextLine line;
		for (uint32 i = start; i < end; ++i) {
			line.hasNul = line.hasNul || text[i] == '\0';
			line.text += text[i] ? text[i] : '?';
		}
		lines.push_back(line);
	}
	return !stream.err();
}

} // namespace Common
