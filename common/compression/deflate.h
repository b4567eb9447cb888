#ifndef COMMON_COMPRESSION_DEFLATE_H
#define COMMON_COMPRESSION_DEFLATE_H

// Decompression of deflate data: raw, in zlib or gzip framing, and the Clickteam variant.
// GzioReadStream decodes lazily, one window at a time, on top of a seekable parent; the
// buffer functions decode a whole block of memory.

#include "common/stream.h"
#include "common/types.h"

namespace Common {

class GzioReadStream : public SeekableReadStream {
public:
	enum Mode { kModeDeflate = 0, kModeClickteam = 1 };

	// Deflate data starting at the parent's current position. A dictionary (its last 32768
	// bytes) is history that precedes the first decoded byte. uncompressedSize 0: unknown.
	GzioReadStream(SeekableReadStream *parent, DisposeAfterUse::Flag dispose, uint64 uncompressedSize,
	               const byte *dictionary = nullptr, uint32 dictionaryLength = 0);
	// Either mode, without a dictionary.
	GzioReadStream(Mode mode, SeekableReadStream *parent, DisposeAfterUse::Flag dispose, uint64 uncompressedSize);
	~GzioReadStream() override;

	GzioReadStream(const GzioReadStream &) = delete;
	GzioReadStream &operator=(const GzioReadStream &) = delete;

	bool err() const override { return _err; }
	void clearErr() override {
		_err = false;
		_eos = false;
	}
	bool eos() const override { return _eos; }
	uint32 read(void *dataPtr, uint32 dataSize) override;
	int64 pos() const override { return (int64)_streamPos; }
	int64 size() const override { return (int64)_uncompressedSize; }
	// Moves the position only; decoding happens on the next read. Refuses a negative
	// target and SEEK_END while the size is unknown.
	bool seek(int64 offset, int whence = SEEK_SET) override;
	// The size comes from the data (a gzip trailer, a caller's count) and may be anything;
	// what can really come is bounded by the compressed bytes left.
	bool sizeIsHeld() const override { return false; }
	uint64 readableBound() const override;

	// Consume a zlib or gzip header at the data offset; on success the trailer's checksum
	// is verified at the end of the data. False for anything that is not such a header.
	bool checkZlibHeader();
	bool readHeader();

private:
	struct HuffCode {
		uint8 op;   // kOp* below
		uint8 bits; // bits this entry consumes
		uint16 val; // literal, base value or sub-table offset
	};

	enum Framing { kFramingRaw, kFramingZlib, kFramingGzip };

	static const uint32 kWindowSize = 32768;
	static const uint32 kInputSize = 8192;
	static const uint32 kLitTableSize = 2048;
	static const uint32 kDistTableSize = 1024;

	void init(const byte *dictionary, uint32 dictionaryLength);
	void restart();
	void fillWindow();
	void fail(const char *what);

	// Input and bits.
	bool refillInput();
	byte nextByte();
	void refillBits();
	uint32 getBits(uint32 n);
	bool truncated() const { return (uint64)_overread * 8 > _bitCount; }
	bool inputExhausted();
	bool readHeaderBytes(byte *dst, uint32 n);

	// Blocks.
	void readBlockHeader();
	bool readDynamicTables();
	void copyStored(byte *out);
	void decodeHuffman(byte *out);
	void finishStream();

	// Canonical codes of the lengths into a two-level table; false for a set that is
	// over-subscribed or incomplete (beyond a single one-bit code; strict: at all).
	static bool buildTable(const uint8 *lengths, uint32 count, const uint16 *base, const uint8 *extra, uint32 kind,
	                       uint32 rootBits, HuffCode *table, uint32 capacity, uint32 &used, bool strict);

	Mode _mode;
	Framing _framing;
	SeekableReadStream *_parent;
	DisposeAfterUse::Flag _dispose;
	int64 _dataOffset;

	uint32 _blockType;
	bool _blockOpen;
	uint32 _blockLength; // bytes left in an open stored block
	bool _finalBlock;
	bool _done; // the final block is closed (and its trailer checked)
	uint32 _pendingLength, _pendingDistance;

	uint64 _bitBuf;
	uint32 _bitCount;
	uint32 _overread; // zero bytes fed in after the parent ran dry

	// History (kWindowSize bytes) followed by the window being filled, plus slack for the
	// wide match copy.
	byte *_window;
	uint32 _wp;      // bytes decoded in the current fill
	uint32 _bufEnd;  // index in _window just past the byte at _windowEnd - 1
	byte *_dict;     // the preset history, restored on every restart
	uint32 _dictLen; // history bytes before the first decoded byte
	uint64 _windowEnd;

	HuffCode _litTable[kLitTableSize];
	HuffCode _distTable[kDistTableSize];

	bool _err;
	byte *_in;
	uint32 _inPos, _inFill;
	bool _parentDry;

	uint32 _check; // running Adler-32 or CRC-32 of the output

	uint64 _uncompressedSize;
	uint64 _streamPos;
	bool _eos;
};

// Wraps gzip or zlib data in a decompressing stream and passes anything else through at
// its position. Null for a null, empty, one-byte, ended or failed stream and for bad
// headers (the stream is deleted when owned).
SeekableReadStream *makeDecompressingStream(SeekableReadStream *stream,
                                            DisposeAfterUse::Flag dispose = DisposeAfterUse::YES, uint64 knownSize = 0);

// The system writes no compressed data: the stream comes back unchanged.
inline WriteStream *makeCompressingWriteStream(WriteStream *stream) {
	return stream;
}

// dstLen: capacity on entry, bytes delivered on return. True when all data fitted and
// decoded cleanly. Data that is neither zlib nor gzip is copied unchanged.
bool inflateZlibBuffer(byte *dst, uint64 &dstLen, const byte *src, uint32 srcLen);
// Raw deflate (or Clickteam) data into dst; dstLen as above. False on damaged data.
bool inflateRawDeflateBuffer(byte *dst, uint32 &dstLen, const byte *src, uint32 srcLen,
                             const byte *dictionary = nullptr, uint32 dictionaryLength = 0);
bool inflateClickteamBuffer(byte *dst, uint32 &dstLen, const byte *src, uint32 srcLen);

// The Adler-32 of zlib, for a whole block or piecewise from the initial value 1.
uint32 adler32(uint32 adler, const byte *data, size_t len);

} // namespace Common

#endif
