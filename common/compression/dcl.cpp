/*
 * Unpacks DCL implode data, a stream of bits taken lowest first in which each item is either a
 * literal byte or a copy of earlier output. The fixed codes are turned into trees on first use and
 * walked bit by bit. decode() checks the header, then sends each byte both to the output and to a
 * ring buffer from which later copies read. It stops at the end marker or, if the size is known,
 * once that many bytes are out. The decompressDCL functions differ in who provides the output
 * memory and whether the size is known.
 */
#include "common/compression/dcl.h"

#include "common/debug.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <cstdlib>

namespace Common {

namespace {

// Code lengths of the format's three fixed codes, by symbol.
const uint8 kLengthBits[16] = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};

const uint8 kDistanceBits[64] = {
    2,                                                                   // 0
    4, 4,                                                                // 1-2
    5, 5, 5, 5,                                                          // 3-6
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,                         // 7-21
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, // 22-44
    7, 7, 7,                                                             // 45-47
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8                       // 48-63
};

const uint8 kLiteralBits[256] = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12, // 0x00
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12, // 0x10
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,  // 0x20
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11, // 0x30
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,  // 0x40
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,  // 0x50
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,  // 0x60
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12, // 0x70
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0x80
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0x90
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, // 0xA0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xB0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xC0
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, // 0xD0
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13, // 0xE0
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13  // 0xF0
};

// Marks an entry as a leaf with its symbol in the low bits. Inner entries use only bits 0 to 23,
// so they never carry this bit; decodeSymbol tests for it as kLeaf, and the two must agree.
const uint32 kTreeLeaf = 1u << 30;

// A code tree with room for n symbols (2n - 1 entries).
template<uint32 N>
struct CodeTree {
	// Entry 0 is the root. An inner entry holds the index of its 0 child in bits 12 to 23 and of
	// its 1 child in bits 0 to 11. Index 0 means no child yet, since the root is nobody's child.
	uint32 entries[2 * N];

	explicit CodeTree(const uint8 *lengths) {
		for (uint32 &e : entries)
			e = 0;
		uint32 used = 1;
		// Longest codes first, highest symbol first within a length; the running value
		// halves on each step to a shorter length.
		uint32 code = 0;
		uint32 prevLength = 0;
		// For kLengthBits, symbols 15 and 14 get the 7-bit codes 0 and 1; the running value is
		// then 2, and symbol 13 gets the 6-bit code 2 >> 1 = 1.
		for (uint32 length = 16; length >= 1; --length) {
			for (int32 sym = N - 1; sym >= 0; --sym) {
				if (lengths[sym] != length)
					continue;
				if (prevLength)
					code >>= (prevLength - length);
				prevLength = length;
				insert(code, length, (uint32)sym, used);
				++code;
			}
		}
	}

	// Follows the code from the root, highest bit first, and adds the nodes that are missing; used
	// is the next free entry.
	void insert(uint32 code, uint32 length, uint32 symbol, uint32 &used) {
		uint32 node = 0;
		for (uint32 i = length; i-- > 0;) {
			const uint32 bit = (code >> i) & 1;
			uint32 child = bit ? (entries[node] & 0xFFF) : ((entries[node] >> 12) & 0xFFF);
			if (!child) {
				child = used++;
				entries[node] |= bit ? child : (child << 12);
			}
			node = child;
		}
		entries[node] = kTreeLeaf | symbol;
	}
};

const CodeTree<16> &lengthTree() {
	static const CodeTree<16> tree(kLengthBits);
	return tree;
}
const CodeTree<64> &distanceTree() {
	static const CodeTree<64> tree(kDistanceBits);
	return tree;
}
const CodeTree<256> &literalTree() {
	static const CodeTree<256> tree(kLiteralBits);
	return tree;
}

} // namespace

// symbols receives the number of entries. The result points to a static table, which the caller
// must not free.
const uint8 *dclCodeLengths(DclCode code, uint32 &symbols) {
	switch (code) {
		case kDclLengthCode:
			symbols = ARRAYSIZE(kLengthBits);
			return kLengthBits;
		case kDclDistanceCode:
			symbols = ARRAYSIZE(kDistanceBits);
			return kDistanceBits;
		default:
			symbols = ARRAYSIZE(kLiteralBits);
			return kLiteralBits;
	}
}

DclDecoder::DclDecoder()
    : _bitBuf(0), _bitCount(0), _targetSize(0), _fixedSize(false), _bytesWritten(0), _source(nullptr), _dest(nullptr),
      _phantomBytes(0) {}

// Tops the buffer up to at least 25 bits, placing each new byte above the bits still waiting. Past
// the source's end it adds zero bytes and counts them, because real bits may still be unused at
// that point. Reading ahead can leave the source a few bytes beyond the last one decoded.
void DclDecoder::refillBits() {
	while (_bitCount <= 24) {
		byte b = 0;
		if (_source->read(&b, 1) != 1) {
			b = 0;
			++_phantomBytes;
		}
		_bitBuf |= (uint32)b << _bitCount;
		_bitCount += 8;
	}
}

// n may be at most 25, which is all that a refill guarantees.
uint32 DclDecoder::takeBits(uint32 n) {
	if (_bitCount < n)
		refillBits();
	const uint32 v = _bitBuf & ((1u << n) - 1);
	_bitBuf >>= n;
	_bitCount -= n;
	return v;
}

uint32 DclDecoder::decodeSymbol(const uint32 *tree) {
	const bool trace = debugLevelEnabled(8);
	uint32 idx = 0;
	while (!(tree[idx] & kLeaf)) {
		const uint32 bit = takeBits(1);
		if (trace)
			debugNoNewline(8, "[%d]:%d->", (int)idx, (int)bit);
		idx = bit ? (tree[idx] & 0xFFF) : ((tree[idx] >> 12) & 0xFFF);
	}
	const uint32 sym = tree[idx] & 0xFFFF;
	if (trace)
		debugNoNewline(8, "=%02x\n", (unsigned)sym);
	return sym;
}

// _bytesWritten counts the bytes handed over, whether or not dest took them; decode() looks at
// dest's error state at the end.
void DclDecoder::emitByte(byte b) {
	_dest->writeByte(b);
	++_bytesWritten;
}

bool DclDecoder::decode(ReadStream *source, WriteStream *dest, uint32 targetSize, bool fixedSize) {
	_source = source;
	_dest = dest;
	_targetSize = targetSize;
	_fixedSize = fixedSize;
	_bitBuf = 0;
	_bitCount = 0;
	_bytesWritten = 0;
	_phantomBytes = 0;

	refillBits();
	const byte mode = takeByte();
	const byte dictBits = takeByte();
	if (truncated()) {
		warning("DCL-IMPLODE Error: Source ended before the header");
		return false;
	}
	if (mode > 1) {
		warning("DCL-IMPLODE: Error: Encountered mode %02x, expected 00 or 01", mode);
		return false;
	}
	// The accepted values give windows of 1024, 2048 and 4096 bytes; a larger one would not fit
	// into dict.
	if (dictBits < 4 || dictBits > 6) {
		warning("DCL-IMPLODE: Error: unsupported dictionary type %02x", dictBits);
		return false;
	}

	const uint32 dictSize = 64u << dictBits;
	byte dict[4096];
	uint32 writePos = 0;
	const bool traceMatch = debugLevelEnabled(8);
	const bool traceBytes = debugLevelEnabled(9);

	// Without a fixed size only the end marker or an error ends the loop.
	while (!_fixedSize || _bytesWritten < _targetSize) {
		if (takeBits(1)) {
			const uint32 v = decodeSymbol(lengthTree().entries);
			// Symbols 0 to 7 mean lengths 2 to 9. Above that, v - 7 extra bits follow: symbol 8
			// covers 10 to 11, symbol 9 covers 12 to 15, and symbol 15 covers 264 to 519.
			uint32 length = v < 8 ? v + 2 : 8 + (1u << (v - 7)) + takeBits(v - 7);
			if (truncated())
				break;
			// The greatest length that can be coded is no copy but the end marker; no distance
			// follows it.
			if (length == 519)
				break;
			if (traceMatch)
				debugNoNewline(8, " | ");
			const uint32 d = decodeSymbol(distanceTree().entries);
			// Copies of length 2 take two low bits, so they reach back 256 bytes at most; longer
			// ones reach the whole window. With dictBits 4, symbol 5 and low bits 3 the distance
			// is (5 * 16 + 3) + 1 = 84.
			const uint32 distance = length == 2 ? (d << 2 | takeBits(2)) + 1 : (d << dictBits | takeBits(dictBits)) + 1;
			if (truncated())
				break;
			if (traceMatch)
				debugNoNewline(8, "\nCOPY(%d from %d)\n", (int)length, (int)distance);
			// Checked before the first byte goes out, in 64 bits so that the sum cannot wrap.
			if (_fixedSize && (uint64)_bytesWritten + length > _targetSize) {
				warning("DCL-IMPLODE Error: Write out of bounds while copying %d bytes (declared unpacked size is %d "
				        "bytes, current is %d + %d bytes)",
				        (int)length, (int)_targetSize, (int)_bytesWritten, (int)length);
				return false;
			}
			// The window holds only what was written so far; anything further back in dict is
			// uninitialised.
			if (_bytesWritten < distance) {
				warning("DCL-IMPLODE Error: Attempt to copy from before beginning of input stream (declared unpacked "
				        "size is %d bytes, current is %d bytes)",
				        (int)_targetSize, (int)_bytesWritten);
				return false;
			}
			// Adding dictSize first keeps the unsigned difference from wrapping: in a window of
			// 1024, position 10 and distance 84 give 950.
			uint32 readPos = (writePos + dictSize - distance) % dictSize;
			// Must go byte by byte, since a copy may overlap its own output: distance 1 and length
			// 5 repeat the last byte five times.
			for (uint32 i = 0; i < length; ++i) {
				const byte b = dict[readPos];
				emitByte(b);
				dict[writePos] = b;
				readPos = (readPos + 1) % dictSize;
				writePos = (writePos + 1) % dictSize;
				if (traceBytes)
					debugNoNewline(9, "\x1b[32;31m%02x\x1b[37;37m ", b);
			}
			if (traceBytes)
				debugNoNewline(9, "\n");
		} else {
			// Mode 1 codes the literals with the literal tree; mode 0 stores them as plain 8-bit
			// values.
			const byte b = mode ? (byte)decodeSymbol(literalTree().entries) : takeByte();
			if (truncated())
				break;
			emitByte(b);
			dict[writePos] = b;
			writePos = (writePos + 1) % dictSize;
			if (traceBytes)
				debugNoNewline(9, "\x1b[32;31m%02x \x1b[37;37m", b);
		}
	}

	// The zero bits made up past the source's end are no data.
	if (truncated()) {
		warning("DCL-IMPLODE Error: Source ended after %d of %d bytes", (int)_bytesWritten, (int)_targetSize);
		return false;
	}
	if (_dest->err()) {
		warning("DCL-IMPLODE Error: Output refused after %d bytes", (int)_bytesWritten);
		return false;
	}
	if (!_fixedSize)
		return true;
	// Too many bytes are ruled out by the checks above, so this catches an end marker that came
	// too early.
	if (_bytesWritten != _targetSize) {
		warning("DCL-IMPLODE Error: Inconsistent bytes written (%d) and target buffer size (%d)", (int)_bytesWritten,
		        (int)_targetSize);
		return false;
	}
	return true;
}

// packedSize serves only the plausibility check; the decoder reads from source as far as the data
// demands.
SeekableReadStream *decompressDCL(SeekableReadStream *source, uint32 packedSize, uint32 unpackedSize) {
	if (!source)
		return nullptr;
	// A size the packed data cannot reach is damage, not a reason to allocate.
	if ((uint64)unpackedSize > (uint64)packedSize * kDclMaxExpansion) {
		warning("DCL-IMPLODE Error: Unpacked size %u is beyond what %u packed bytes can hold", unpackedSize,
		        packedSize);
		return nullptr;
	}
	// At least one byte is requested, so that a null result means failure even when unpackedSize
	// is 0.
	byte *buf = (byte *)malloc(unpackedSize ? unpackedSize : 1);
	if (!buf)
		return nullptr;
	MemoryWriteStream out(buf, unpackedSize);
	DclDecoder decoder;
	if (!decoder.decode(source, &out, unpackedSize, true)) {
		free(buf);
		return nullptr;
	}
	return new MemoryReadStream(buf, unpackedSize, DisposeAfterUse::YES);
}

// Copies the packed bytes into memory first, which holds the decoder to packedSize. dest must have
// room for unpackedSize bytes and may be partly filled when the result is false.
bool decompressDCL(ReadStream *source, byte *dest, uint32 packedSize, uint32 unpackedSize) {
	if (!source || !dest)
		return false;
	// If the source can tell how much is left, a packedSize beyond that is cut down before memory
	// is allocated for it.
	if (const SeekableReadStream *seekable = dynamic_cast<const SeekableReadStream *>(source)) {
		const int64 left = seekable->size() - seekable->pos();
		if (left >= 0 && (uint64)packedSize > (uint64)left)
			packedSize = (uint32)left;
	}
	byte *packed = (byte *)malloc(packedSize ? packedSize : 1);
	if (!packed)
		return false;
	packedSize = source->read(packed, packedSize);
	// Owns packed from here on, so no return path has to free it.
	MemoryReadStream in(packed, packedSize, DisposeAfterUse::YES);
	MemoryWriteStream out(dest, unpackedSize);
	DclDecoder decoder;
	return decoder.decode(&in, &out, unpackedSize, true);
}

// For data of unknown unpacked size: the output grows as needed and the end marker is required.
SeekableReadStream *decompressDCL(SeekableReadStream *source) {
	if (!source)
		return nullptr;
	// With NO the buffer outlives the writer, so it is freed here on failure and handed to the
	// returned stream on success.
	MemoryWriteStreamDynamic out(DisposeAfterUse::NO);
	DclDecoder decoder;
	if (!decoder.decode(source, &out, 0, false)) {
		free(out.getData());
		return nullptr;
	}
	return new MemoryReadStream(out.getData(), (uint32)out.size(), DisposeAfterUse::YES);
}

} // namespace Common
