#ifndef COMMON_COMPRESSION_DCL_H
#define COMMON_COMPRESSION_DCL_H

// Decoder for data packed with the PKWARE Data Compression Library's implode method:
// LZ77 over a 1, 2 or 4 KiB dictionary with fixed prefix codes.

#include "common/stream.h"
#include "common/types.h"

namespace Common {

class DclDecoder {
public:
	DclDecoder();

	// Decodes from source to dest. With fixedSize, decoding ends once targetSize bytes are
	// written and must end exactly there; otherwise only the end marker ends it. A source
	// that runs dry before either end is a failure.
	bool decode(ReadStream *source, WriteStream *dest, uint32 targetSize, bool fixedSize);

private:
	// Flat prefix-code trees: an inner entry holds its 0-child in bits 12-23 and its
	// 1-child in bits 0-11; a leaf has bit 30 set and its symbol in the low 16 bits.
	static const uint32 kLeaf = 1u << 30;

	void refillBits();
	uint32 takeBits(uint32 n);
	byte takeByte() { return (byte)takeBits(8); }
	uint32 decodeSymbol(const uint32 *tree);
	void emitByte(byte b);
	bool truncated() const { return _bitCount < _phantomBytes * 8; }

	uint32 _bitBuf;
	uint8 _bitCount;
	uint32 _targetSize;
	bool _fixedSize;
	uint32 _bytesWritten;
	ReadStream *_source;
	WriteStream *_dest;
	uint32 _phantomBytes; // zero bytes fed in after the source ran dry
};

// The unpacked bytes as a new stream of unpackedSize bytes, or null. The data's own end
// marker or the size ends decoding; packedSize only bounds the size a source can claim.
SeekableReadStream *decompressDCL(SeekableReadStream *source, uint32 packedSize, uint32 unpackedSize);
// Reads packedSize bytes of source and decodes them into dest (room for unpackedSize).
bool decompressDCL(ReadStream *source, byte *dest, uint32 packedSize, uint32 unpackedSize);
// Decodes up to the end marker into a stream of the bytes written, or null.
SeekableReadStream *decompressDCL(SeekableReadStream *source);

// The format's three fixed prefix codes, given by the code length of each symbol.
enum DclCode { kDclLengthCode, kDclDistanceCode, kDclLiteralCode };
// The code lengths the decoder builds its trees from; symbols receives their number.
const uint8 *dclCodeLengths(DclCode code, uint32 &symbols);

// The most bytes one packed byte can expand to: a 518-byte match takes 22 bits.
static const uint32 kDclMaxExpansion = 189;

} // namespace Common

#endif
