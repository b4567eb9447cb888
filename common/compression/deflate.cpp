/*
 * Decodes deflate data on demand, raw or in zlib or gzip framing, plus a Clickteam variant with
 * its own block headers. read() serves bytes from a window whose first half is history and whose
 * second half takes new output; fillWindow() slides it and decodes blocks until that half is full
 * or the data ends. Decoding only runs forwards, so going back beyond the window means restart()
 * and decoding again from the start. Framed data needs checkZlibHeader() or readHeader() to
 * succeed before the first read, since they set the data's start and its checksum. The closing
 * functions choose the framing or unpack whole buffers.
 */
#include "common/compression/deflate.h"

#include "common/compression/crc32.h"
#include "common/endian.h"
#include "common/memstream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Common {

namespace {

// Entry operations of the decoding tables.
enum : uint8 {
	// The high bits of op are flags and the low four a number, so op & 15 gives the extra bits or
	// the sub-table width. A distance entry with 13 extra bits is 0x1D.
	kOpLiteral = 0x00, // val is the byte (or the code-length symbol)
	kOpBase = 0x10,    // | extra bits; val is the base length or distance
	kOpEnd = 0x20,     // end of block
	kOpLink = 0x40,    // | sub-table width; val is the sub-table's offset
	kOpInvalid = 0x80
};

// Tells buildTable() how to turn a symbol into an entry: kept as it is, or mapped to a base and
// its extra bits.
enum TableKind { kTableCodeLengths, kTableLiterals, kTableDistances };

// Indexed by symbol - 257. Symbol 266 is index 9: base 13 with one extra bit, so it stands for
// length 13 or 14.
const uint16 kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8 kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol. Symbol 4 has base 5 and one extra bit, so it covers distances 5
// and 6.
const uint16 kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                              193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8 kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The lengths of the code-length code arrive in this symbol order, so a header can leave out the
// tail, whose lengths then stay 0.
const uint8 kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
const uint8 kClickteamCodeLengthOrder[19] = {18, 17, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Codes up to this many bits resolve in one lookup; longer ones go through a link to a sub-table.
const uint32 kLitRootBits = 9;
const uint32 kDistRootBits = 6;
// Code-length codes have 3-bit lengths, at most 7, so this table has no links and
// readDynamicTables() needs just one lookup per symbol.
const uint32 kCodeLengthRootBits = 7;
const uint32 kMaxBits = 15;

// Wide copies may run this far past the window.
const uint32 kSlack = 16;

// Deflate sends a Huffman code from its top bit, while the bit buffer is read from its lowest, so
// table indexes use the code reversed: 110 becomes 011.
inline uint32 reverseBits(uint32 code, uint32 len) {
	uint32 r = 0;
	while (len--) {
		r = (r << 1) | (code & 1);
		code >>= 1;
	}
	return r;
}

// A match whose source overlaps its destination repeats the last `dist` bytes; the copy
// runs strictly forwards. May write up to 7 bytes past dst + len.
inline void copyMatchWide(byte *dst, uint32 dist, uint32 len) {
	const byte *src = dst - dist;
	byte *end = dst + len;
	// With a distance of 8 or more, the 8 source bytes have been written before each step reads
	// them. A shorter distance would read bytes this step has yet to produce.
	if (dist >= 8) {
		do {
			uint64 v;
			memcpy(&v, src, 8);
			memcpy(dst, &v, 8);
			dst += 8;
			src += 8;
		} while (dst < end);
	} else if (dist == 1) {
		memset(dst, *src, len);
	} else {
		while (dst < end)
			*dst++ = *src++;
	}
}

// Used where the copy must stop exactly at the window's end and the rest of the match is kept for
// the next fill.
inline void copyMatchExact(byte *dst, uint32 dist, uint32 len) {
	const byte *src = dst - dist;
	while (len--)
		*dst++ = *src++;
}

} // namespace

// Continues from an earlier result, so a stream can be summed window by window; a new sum starts
// at 1. For the single byte 97, both halves become 98 and the result is 0x00620062.
uint32 adler32(uint32 adler, const byte *data, size_t len) {
	const uint32 kBase = 65521;
	const size_t kChunk = 5552; // the most bytes before the sums may overflow 32 bits
	uint32 a = adler & 0xFFFF, b = adler >> 16;
	while (len) {
		size_t n = len < kChunk ? len : kChunk;
		len -= n;
		while (n >= 8) {
			a += data[0];
			b += a;
			a += data[1];
			b += a;
			a += data[2];
			b += a;
			a += data[3];
			b += a;
			a += data[4];
			b += a;
			a += data[5];
			b += a;
			a += data[6];
			b += a;
			a += data[7];
			b += a;
			data += 8;
			n -= 8;
		}
		while (n--) {
			a += *data++;
			b += a;
		}
		// Reducing once per chunk rather than per byte gives the same sums, because the chunk size
		// keeps them within 32 bits.
		a %= kBase;
		b %= kBase;
	}
	return (b << 16) | a;
}

// The compressed data begins at the parent's current position, so the caller must place the parent
// first. The dictionary is copied and need not outlive the call.
GzioReadStream::GzioReadStream(SeekableReadStream *parent, DisposeAfterUse::Flag dispose, uint64 uncompressedSize,
                               const byte *dictionary, uint32 dictionaryLength)
    : _mode(kModeDeflate), _parent(parent), _dispose(dispose), _uncompressedSize(uncompressedSize) {
	init(dictionary, dictionaryLength);
}

GzioReadStream::GzioReadStream(Mode mode, SeekableReadStream *parent, DisposeAfterUse::Flag dispose,
                               uint64 uncompressedSize)
    : _mode(mode), _parent(parent), _dispose(dispose), _uncompressedSize(uncompressedSize) {
	init(nullptr, 0);
}

// Sets what restart() relies on, the framing, data offset, buffers and dictionary, before calling
// it. A failed buffer allocation leaves the stream in the error state, where read() returns 0.
void GzioReadStream::init(const byte *dictionary, uint32 dictionaryLength) {
	assert(_parent);
	_framing = kFramingRaw;
	_dataOffset = _parent->pos();
	_err = false;
	_eos = false;
	_streamPos = 0;
	_bitBuf = 0;
	_bitCount = 0;
	_window = (byte *)calloc(2 * kWindowSize + kSlack, 1);
	_in = (byte *)malloc(kInputSize);
	_dict = nullptr;
	_dictLen = 0;
	if (!_window || !_in) {
		warning("GzioReadStream: out of memory");
		_err = true;
	} else if (dictionary && dictionaryLength) {
		// Matches reach back at most one window, so only the last kWindowSize bytes of a longer
		// dictionary can be used.
		if (dictionaryLength > kWindowSize) {
			dictionary += dictionaryLength - kWindowSize;
			dictionaryLength = kWindowSize;
		}
		// A private copy is kept because each restart() has to put the dictionary back into the
		// window.
		_dict = (byte *)malloc(dictionaryLength);
		if (_dict) {
			_dictLen = dictionaryLength;
			memcpy(_dict, dictionary, _dictLen);
		}
	}
	restart();
}

GzioReadStream::~GzioReadStream() {
	free(_window);
	free(_in);
	free(_dict);
	if (_dispose == DisposeAfterUse::YES)
		delete _parent;
}

// Only the first failure is logged. The error is sticky: neither seek() nor restart() clears it.
void GzioReadStream::fail(const char *what) {
	if (!_err)
		warning("GzioReadStream: %s", what);
	_err = true;
}

// Returns the decoder to the first block at _dataOffset. _streamPos is left alone, so read() can
// rewind and then decode forwards to the position the caller asked for.
void GzioReadStream::restart() {
	_windowEnd = 0;
	_wp = 0;
	_bufEnd = kWindowSize;
	// The dictionary sits right before the output half, where the first matches look for history.
	if (_window && _dictLen)
		memcpy(_window + kWindowSize - _dictLen, _dict, _dictLen);
	_inPos = _inFill = 0;
	_parentDry = false;
	_parent->seek(_dataOffset, SEEK_SET);
	_bitBuf = 0;
	_bitCount = 0;
	_overread = 0;
	_blockOpen = false;
	_blockLength = 0;
	_finalBlock = false;
	_done = false;
	_pendingLength = _pendingDistance = 0;
	// Depends on _framing, so the header readers set that before they restart. 1 is the Adler-32
	// start value.
	_check = _framing == kFramingGzip ? CRC32::init() : 1;
}

// Only moves the position; the decoding, or the restart for a backward move, is left to the next
// read(). A gzip size of 0 is a known size, which is why the framing is tested as well.
bool GzioReadStream::seek(int64 offset, int whence) {
	bool sizeKnown = _uncompressedSize != 0 || _framing == kFramingGzip;
	if (whence == SEEK_END && !sizeKnown)
		return false;
	int64 target = seekTarget(offset, whence, 0, (int64)_streamPos, (int64)_uncompressedSize);
	if (target < 0)
		return false;
	_streamPos = (uint64)target;
	_eos = false;
	return true;
}

// Gives an upper limit on what can still be read, not the exact amount. Once decoding is done the
// end is known; before that it is estimated from the input left.
uint64 GzioReadStream::readableBound() const {
	// Two bits (a one-bit length code for 258 and a one-bit distance code) are the densest
	// deflate gets: 1032 bytes out per byte in.
	const uint64 kMaxExpansion = 1032;
	if (_err)
		return 0;
	uint64 end;
	// The number of output bytes still held in the window: at first what has been decoded, later
	// the filled part of the buffer.
	uint64 span = _windowEnd < _bufEnd ? _windowEnd : _bufEnd;
	if (_done) {
		end = _windowEnd;
	} else if (_streamPos + span < _windowEnd) {
		// The next read decodes again from the start.
		int64 total = _parent->size();
		uint64 input = total > _dataOffset ? (uint64)(total - _dataOffset) : 0;
		end = (input + 1) * kMaxExpansion;
	} else {
		uint64 input = _parent->readableBound();
		if (input > ((uint64)1 << 40))
			return (uint64)-1 >> 1; // no useful bound, and no overflow below
		// Counts input already taken from the parent but not yet decoded: whole bytes in the
		// buffer and in the bit buffer, plus one for a partial byte.
		input += (_inFill - _inPos) + _bitCount / 8 + 1;
		end = _windowEnd + _pendingLength + input * kMaxExpansion;
	}
	if (_streamPos >= end)
		return 0;
	// A read behind the window is served from it after the end, too.
	return end - _streamPos;
}

// ---- Input ----

bool GzioReadStream::refillInput() {
	if (_parentDry)
		return false;
	uint32 left = _inFill - _inPos;
	// Unread bytes move to the front so that the 8-byte load in refillBits() sees them joined to
	// the new ones.
	if (left)
		memmove(_in, _in + _inPos, left);
	_inPos = 0;
	_inFill = left;
	uint32 want = kInputSize - left;
	uint32 got = _parent->read(_in + left, want);
	_inFill += got;
	if (_parent->err()) {
		fail("read error");
		_parentDry = true;
	} else if (got < want) {
		_parentDry = true;
	}
	// Reports whether new bytes came, not whether some are left. refillBits() therefore checks the
	// fill level again instead of using the result.
	return got != 0;
}

byte GzioReadStream::nextByte() {
	if (_inPos == _inFill && !refillInput()) {
		// Past the end: zero bits, counted so that consuming them is noticed.
		++_overread;
		return 0;
	}
	return _in[_inPos++];
}

// Leaves at least 56 bits in the buffer, made up with zero bytes past the end of input. Callers
// must come with fewer than 64 bits, or the shift would be out of range.
void GzioReadStream::refillBits() {
	if (_inFill - _inPos < 8)
		refillInput();
	if (_inFill - _inPos >= 8) {
		// Loads 8 bytes but counts only those that fit whole. With 13 bits held, 6 bytes are
		// consumed and the count becomes 13 | 56 = 61. Bits above the count belong to bytes not
		// yet consumed; the next load ORs the same values over them, which changes nothing.
		_bitBuf |= READ_LE_UINT64(_in + _inPos) << _bitCount;
		_inPos += (63 - _bitCount) >> 3;
		_bitCount |= 56;
		return;
	}
	while (_bitCount <= 56) {
		_bitBuf |= (uint64)nextByte() << _bitCount;
		_bitCount += 8;
	}
}

uint32 GzioReadStream::getBits(uint32 n) {
	if (_bitCount < n)
		refillBits();
	uint32 v = (uint32)(_bitBuf & ((1ULL << n) - 1));
	_bitBuf >>= n;
	_bitCount -= n;
	return v;
}

// Asks whether the input ends at a block boundary. Zero bytes fed in past the end are taken off
// the bit count, so only real bits are weighed.
bool GzioReadStream::inputExhausted() {
	if (_inPos == _inFill)
		refillInput();
	if (_inPos != _inFill)
		return false;
	// No block fits in fewer than 10 bits, so a partial byte left over is padding.
	return (int64)_bitCount - 8 * (int64)_overread < 8;
}

// ---- Tables ----

bool GzioReadStream::buildTable(const uint8 *lengths, uint32 count, const uint16 *base, const uint8 *extra, uint32 kind,
                                uint32 rootBits, HuffCode *table, uint32 capacity, uint32 &used, bool strict) {
	uint16 cnt[kMaxBits + 1] = {};
	for (uint32 s = 0; s < count; ++s) {
		if (lengths[s] > kMaxBits)
			return false;
		++cnt[lengths[s]];
	}
	const uint32 rootSize = 1u << rootBits;
	const HuffCode invalid = {kOpInvalid, 0, 0};
	for (uint32 i = 0; i < rootSize; ++i)
		table[i] = invalid;
	used = rootSize;
	if (cnt[0] == count)
		return true; // empty: every entry is invalid

	uint32 maxLen = kMaxBits;
	while (!cnt[maxLen])
		--maxLen;
	// left is the number of codes still free at each length. It doubles with every extra bit and
	// drops by the codes used; below zero, the lengths claim more codes than exist.
	int32 left = 1;
	for (uint32 len = 1; len <= kMaxBits; ++len) {
		left <<= 1;
		left -= cnt[len];
		if (left < 0)
			return false; // over-subscribed
	}
	// An incomplete set is accepted only as a single one-bit code, as encoders write when
	// one distance is used.
	if (left > 0 && (strict || maxLen > 1))
		return false;

	// A counting sort: offs[len] is where symbols of that length begin, so sorted runs by length
	// and then by symbol, the order in which canonical codes are given out.
	uint16 offs[kMaxBits + 2];
	offs[1] = 0;
	for (uint32 len = 1; len <= kMaxBits; ++len)
		offs[len + 1] = offs[len] + cnt[len];
	uint16 sorted[320];
	for (uint32 s = 0; s < count; ++s)
		if (lengths[s])
			sorted[offs[lengths[s]]++] = (uint16)s;
	uint32 total = count - cnt[0];

	uint32 next[kMaxBits + 2];
	uint32 code = 0;
	// Unused symbols have length 0 and must not push the first code up. With the fixed literal
	// lengths, 24 codes of 7 bits and 152 of 8, the first codes are 0 for 7 bits, 48 for 8 and 400
	// for 9.
	cnt[0] = 0;
	for (uint32 len = 1; len <= kMaxBits; ++len) {
		code = (code + cnt[len - 1]) << 1;
		next[len] = code;
	}
	uint16 remaining[kMaxBits + 1];
	memcpy(remaining, cnt, sizeof(remaining));

	int32 curPrefix = -1;
	uint32 subOff = 0, subBits = 0;
	for (uint32 i = 0; i < total; ++i) {
		uint32 s = sorted[i];
		uint32 len = lengths[s];
		uint32 rev = reverseBits(next[len]++, len);

		HuffCode e;
		e.val = (uint16)s;
		e.op = kOpLiteral;
		if (kind == kTableLiterals) {
			if (s == 256) {
				e.op = kOpEnd;
			} else if (s > 256) {
				// The fixed code also lists symbols 286 and 287, which have no length; they fail
				// only if the data uses them.
				if (s - 257 < 29) {
					e.op = (uint8)(kOpBase | extra[s - 257]);
					e.val = base[s - 257];
				} else {
					e.op = kOpInvalid;
				}
			}
		} else if (kind == kTableDistances) {
			if (s < 30) {
				e.op = (uint8)(kOpBase | extra[s]);
				e.val = base[s];
			} else {
				e.op = kOpInvalid;
			}
		}

		if (len <= rootBits) {
			e.bits = (uint8)len;
			// A short code owns each index whose low bits match it. A 7-bit code in a 9-bit root
			// fills 4 entries, 128 apart.
			for (uint32 j = rev; j < rootSize; j += 1u << len)
				table[j] = e;
		} else {
			uint32 prefix = rev & (rootSize - 1);
			// Codes come in canonical order, so those sharing a root prefix are adjacent and one
			// current sub-table is enough.
			if ((int32)prefix != curPrefix) {
				uint32 w = len - rootBits;
				int32 room = 1 << w;
				// Widens the sub-table until the codes left to place fill it. With a 9-bit root
				// and codes of 10, 11 and 11 bits under one prefix, w starts at 1 with room 2; the
				// 10-bit code leaves 1, doubled to 2 at w = 2, giving 4 entries.
				while (w + rootBits < maxLen) {
					room -= remaining[w + rootBits];
					if (room <= 0)
						break;
					++w;
					room <<= 1;
				}
				if (used + (1u << w) > capacity)
					return false;
				subOff = used;
				subBits = w;
				used += 1u << w;
				for (uint32 j = 0; j < (1u << w); ++j)
					table[subOff + j] = invalid;
				HuffCode link = {(uint8)(kOpLink | w), (uint8)rootBits, (uint16)subOff};
				table[prefix] = link;
				curPrefix = (int32)prefix;
			}
			e.bits = (uint8)(len - rootBits);
			for (uint32 j = rev >> rootBits; j < (1u << subBits); j += 1u << (len - rootBits))
				table[subOff + j] = e;
		}
		// Sizing a later sub-table must count only codes not yet placed.
		--remaining[len];
	}
	return true;
}

// ---- Blocks ----

void GzioReadStream::readBlockHeader() {
	uint32 type;
	if (_mode == kModeClickteam) {
		uint32 code = getBits(3);
		_finalBlock = getBits(1) != 0;
		switch (code) {
			case 7:
				type = 0;
				break;
			case 5:
				type = 1;
				break;
			case 6:
				type = 2;
				break;
			default:
				warning("Unsupported clickteam block type %d", (int)code);
				_err = true;
				return;
		}
	} else {
		_finalBlock = getBits(1) != 0;
		type = getBits(2);
	}
	_blockType = type;
	uint32 used;
	switch (type) {
		case 0: {
			// Stored blocks start on a byte boundary. Refills add whole bytes, so the count modulo
			// 8 is the number of bits left in the current byte.
			getBits(_bitCount & 7);
			uint32 len = getBits(16);
			// Only deflate mode follows the length with its complement; in Clickteam mode the data
			// comes straight after the length.
			if (_mode == kModeDeflate) {
				uint32 complement = getBits(16);
				if ((len ^ 0xFFFF) != complement) {
					fail("stored block length check failed");
					return;
				}
			}
			_blockLength = len;
			break;
		}
		case 1: {
			uint8 lengths[288];
			memset(lengths, 8, 144);
			memset(lengths + 144, 9, 112);
			memset(lengths + 256, 7, 24);
			memset(lengths + 280, 8, 8);
			buildTable(lengths, 288, kLengthBase, kLengthExtra, kTableLiterals, kLitRootBits, _litTable, kLitTableSize,
			           used, false);
			memset(lengths, 5, 30);
			// All 32 codes are listed, so 30 and 31 decode as invalid.
			memset(lengths + 30, 5, 2);
			buildTable(lengths, 32, kDistBase, kDistExtra, kTableDistances, kDistRootBits, _distTable, kDistTableSize,
			           used, false);
			break;
		}
		case 2:
			if (!readDynamicTables())
				return;
			break;
		default:
			fail("invalid block type");
			return;
	}
	// Set last, so a header that fails never opens a block.
	_blockOpen = true;
}

bool GzioReadStream::readDynamicTables() {
	uint32 nlit = getBits(5) + 257;
	uint32 ndist = getBits(5) + 1;
	uint32 ncode = getBits(4) + 4;
	if (nlit > 286 || ndist > 30) {
		fail("too many length or distance codes");
		return false;
	}
	const uint8 *order = _mode == kModeClickteam ? kClickteamCodeLengthOrder : kCodeLengthOrder;
	uint8 lengths[320] = {};
	for (uint32 i = 0; i < ncode; ++i)
		lengths[order[i]] = (uint8)getBits(3);
	HuffCode codeTable[1u << kCodeLengthRootBits];
	uint32 used;
	if (!buildTable(lengths, 19, nullptr, nullptr, kTableCodeLengths, kCodeLengthRootBits, codeTable,
	                ARRAYSIZE(codeTable), used, true)) {
		fail("bad code-length code");
		return false;
	}

	// Literal and distance lengths form one sequence, and a repeat may cross from one into the
	// other, so they are decoded together and split afterwards. At most 286 + 30 = 316 entries are
	// used.
	uint32 total = nlit + ndist;
	uint8 all[320] = {};
	uint32 n = 0;
	uint8 prev = 0;
	while (n < total) {
		if (_bitCount < 16)
			refillBits();
		HuffCode e = codeTable[_bitBuf & ((1u << kCodeLengthRootBits) - 1)];
		if (e.op != kOpLiteral) {
			fail("bad code-length code");
			return false;
		}
		_bitBuf >>= e.bits;
		_bitCount -= e.bits;
		uint32 sym = e.val;
		if (sym < 16) {
			all[n++] = prev = (uint8)sym;
			continue;
		}
		uint32 repeat;
		uint8 value = 0;
		if (sym == 16) {
			repeat = 3 + getBits(2);
			value = prev;
		} else if (sym == 17) {
			repeat = 3 + getBits(3);
		} else {
			repeat = 11 + getBits(7);
		}
		if (n + repeat > total) {
			fail("code-length repeat runs past the end");
			return false;
		}
		memset(all + n, value, repeat);
		n += repeat;
		// After a run of zeros, prev is 0, so a following symbol 16 repeats zeros and not the last
		// non-zero length.
		prev = value;
	}
	// Lengths decoded from the zeros fed in past the end must not become tables.
	if (truncated()) {
		fail("data ends inside a block");
		return false;
	}
	if (!buildTable(all, nlit, kLengthBase, kLengthExtra, kTableLiterals, kLitRootBits, _litTable, kLitTableSize, used,
	                false) ||
	    !buildTable(all + nlit, ndist, kDistBase, kDistExtra, kTableDistances, kDistRootBits, _distTable,
	                kDistTableSize, used, false)) {
		fail("bad literal/length or distance code");
		return false;
	}
	return true;
}

// Copies stored bytes until the block or the output half ends; a rest stays in _blockLength for
// the next fill. Whole bytes already in the bit buffer come first, as they precede those in _in.
void GzioReadStream::copyStored(byte *out) {
	while (_blockLength && _wp < kWindowSize) {
		if (_bitCount >= 8) {
			if ((int64)_bitCount - 8 * (int64)_overread < 8) {
				fail("data ends inside a block");
				return;
			}
			out[_wp++] = (byte)_bitBuf;
			_bitBuf >>= 8;
			_bitCount -= 8;
			--_blockLength;
			continue;
		}
		_bitBuf = 0; // bits above the count mirror bytes now taken directly
		_bitCount = 0;
		if (_inPos == _inFill && !refillInput()) {
			fail("data ends inside a block");
			return;
		}
		uint32 n = _inFill - _inPos;
		if (n > _blockLength)
			n = _blockLength;
		if (n > kWindowSize - _wp)
			n = kWindowSize - _wp;
		memcpy(out + _wp, _in + _inPos, n);
		_inPos += n;
		_wp += n;
		_blockLength -= n;
	}
	if (!_blockLength)
		_blockOpen = false;
}

// Decodes symbols until the block ends, the output half is full or an error occurs. The input
// state lives in locals for speed and must be written back to the members before leaving or
// refilling.
void GzioReadStream::decodeHuffman(byte *out) {
	uint64 bb = _bitBuf;
	uint32 bc = _bitCount;
	uint32 inPos = _inPos;
	uint32 wp = _wp;
	const HuffCode *lit = _litTable;
	const HuffCode *dist = _distTable;
	const uint64 litMask = (1u << kLitRootBits) - 1;
	const uint64 distMask = (1u << kDistRootBits) - 1;
	// _windowEnd moves only after a fill, so this is the output from before this one plus the
	// dictionary; wp adds what this fill has written.
	uint64 hist = _windowEnd + _dictLen;
	const uint32 history = hist < kWindowSize ? (uint32)hist : kWindowSize;

	while (wp < kWindowSize) {
		// One refill covers a whole match: 15 + 5 bits for the length and 15 + 13 for the distance
		// make 48 of the 56 available.
		if (_inFill - inPos >= 8) {
			bb |= READ_LE_UINT64(_in + inPos) << bc;
			inPos += (63 - bc) >> 3;
			bc |= 56;
		} else {
			// refillBits() works on the members and may move the input buffer, so the locals are
			// stored before it and loaded again after it.
			_bitBuf = bb;
			_bitCount = bc;
			_inPos = inPos;
			refillBits();
			bb = _bitBuf;
			bc = _bitCount;
			inPos = _inPos;
			if (_err)
				break;
		}
		HuffCode e = lit[bb & litMask];
		if (e.op & kOpLink) {
			bb >>= kLitRootBits;
			bc -= kLitRootBits;
			e = lit[e.val + (bb & ((1u << (e.op & 15)) - 1))];
		}
		bb >>= e.bits;
		bc -= e.bits;
		if (e.op == kOpLiteral) {
			out[wp++] = (byte)e.val;
			// A second literal often fits in the bits at hand.
			if (bc >= kMaxBits && wp < kWindowSize) {
				HuffCode e2 = lit[bb & litMask];
				// Anything but a directly resolved literal is left unconsumed and looked up again
				// in the next round, after a refill.
				if (e2.op == kOpLiteral) {
					bb >>= e2.bits;
					bc -= e2.bits;
					out[wp++] = (byte)e2.val;
				}
			}
			continue;
		}
		if (e.op & kOpBase) {
			uint32 extraBits = e.op & 15;
			uint32 len = e.val + (uint32)(bb & ((1u << extraBits) - 1));
			bb >>= extraBits;
			bc -= extraBits;
			HuffCode d = dist[bb & distMask];
			if (d.op & kOpLink) {
				bb >>= kDistRootBits;
				bc -= kDistRootBits;
				d = dist[d.val + (bb & ((1u << (d.op & 15)) - 1))];
			}
			if (!(d.op & kOpBase)) {
				fail("invalid distance code");
				break;
			}
			bb >>= d.bits;
			bc -= d.bits;
			extraBits = d.op & 15;
			uint32 distance = d.val + (uint32)(bb & ((1u << extraBits) - 1));
			bb >>= extraBits;
			bc -= extraBits;
			// Stops matches that point before the first output or dictionary byte. With no history
			// and wp = 3, a distance of 4 fails.
			if (distance > history + wp) {
				fail("distance too far back");
				break;
			}
			if (wp + len <= kWindowSize) {
				copyMatchWide(out + wp, distance, len);
				wp += len;
			} else {
				uint32 n = kWindowSize - wp;
				copyMatchExact(out + wp, distance, n);
				wp = kWindowSize;
				// The match's tail is kept, and fillWindow() writes it before decoding any further
				// symbol.
				_pendingLength = len - n;
				_pendingDistance = distance;
			}
			continue;
		}
		if (e.op == kOpEnd) {
			_blockOpen = false;
			break;
		}
		fail("invalid literal/length code");
		break;
	}
	_bitBuf = bb;
	_bitCount = bc;
	_inPos = inPos;
	_wp = wp;
}

// Checks the trailer after the last block. Zlib stores a big-endian Adler-32; gzip stores a
// little-endian CRC-32 and then the size modulo 2^32, hence the cast of _windowEnd.
void GzioReadStream::finishStream() {
	_done = true;
	if (_framing == kFramingRaw)
		return;
	getBits(_bitCount & 7);
	byte trailer[8];
	uint32 n = _framing == kFramingGzip ? 8 : 4;
	for (uint32 i = 0; i < n; ++i)
		trailer[i] = (byte)getBits(8);
	if (truncated()) {
		fail("data ends before its checksum");
		return;
	}
	if (_framing == kFramingZlib) {
		if (READ_BE_UINT32(trailer) != _check)
			fail("Adler-32 mismatch");
	} else {
		if (READ_LE_UINT32(trailer) != CRC32::finalize(_check))
			fail("CRC-32 mismatch");
		else if (READ_LE_UINT32(trailer + 4) != (uint32)_windowEnd)
			fail("size mismatch");
	}
}

// Produces up to kWindowSize more bytes. If an error occurs, _windowEnd does not move, so output
// of the failed fill never reaches read().
void GzioReadStream::fillWindow() {
	if (_err)
		return;
	if (_wp) {
		// Sliding by _wp leaves the latest kWindowSize bytes as history, directly before the
		// output half.
		memmove(_window, _window + _wp, kWindowSize);
		_wp = 0;
		_bufEnd = kWindowSize;
	}
	byte *out = _window + kWindowSize;
	while (!_err && _wp < kWindowSize) {
		// Comes before the block checks because the rest of a match precedes the next symbol.
		if (_pendingLength) {
			uint32 n = _pendingLength;
			if (n > kWindowSize - _wp)
				n = kWindowSize - _wp;
			copyMatchExact(out + _wp, _pendingDistance, n);
			_wp += n;
			_pendingLength -= n;
			continue;
		}
		if (!_blockOpen) {
			if (_finalBlock)
				break;
			if (inputExhausted()) {
				if (_framing != kFramingRaw) {
					fail("data ends before its last block");
					break;
				}
				// Raw data may simply stop between blocks.
				_finalBlock = true;
				_done = true;
				break;
			}
			readBlockHeader();
			continue;
		}
		if (_blockType == 0)
			copyStored(out);
		else
			decodeHuffman(out);
	}
	// Zeros fed in past the end can decode as plausible symbols, so the fill is rejected here if
	// it consumed some of them.
	if (!_err && truncated())
		fail("data ends inside a block");
	if (_err)
		return;
	if (_wp) {
		if (_framing == kFramingZlib)
			_check = adler32(_check, out, _wp);
		else if (_framing == kFramingGzip)
			_check = CRC32::update(_check, out, _wp);
	}
	_windowEnd += _wp;
	_bufEnd = kWindowSize + _wp;
	// Runs after the checksum and _windowEnd include this fill, since the trailer is compared with
	// both. If the output half filled before the end-of-block code was read, the block is still
	// open and the next fill finishes the stream.
	if (_finalBlock && !_blockOpen && !_pendingLength && !_done)
		finishStream();
}

uint32 GzioReadStream::read(void *dataPtr, uint32 dataSize) {
	if (_err)
		return 0;
	uint64 offset = _streamPos;
	uint64 span = _windowEnd < _bufEnd ? _windowEnd : _bufEnd;
	// The position lies before the oldest byte held. With _windowEnd at 100000 and a span of
	// 65536, offset 34464 is still served and 34463 restarts.
	if (offset + span < _windowEnd)
		restart();
	if (!dataSize)
		return 0;
	byte *dst = (byte *)dataPtr;
	uint32 done = 0;
	while (done < dataSize && !_err) {
		uint64 at = offset + done;
		// After a forward seek this keeps decoding and dropping windows until the position is
		// reached.
		if (at >= _windowEnd) {
			uint64 before = _windowEnd;
			fillWindow();
			if (_windowEnd == before)
				break;
			continue;
		}
		uint32 back = (uint32)(_windowEnd - at);
		uint32 n = dataSize - done;
		if (n > back)
			n = back;
		memcpy(dst + done, _window + _bufEnd - back, n);
		done += n;
	}
	// An error part way discards the count, even if bytes were already copied to the caller's
	// buffer.
	if (_err)
		return 0;
	_streamPos += done;
	// End of stream is flagged only when a read comes up short, not when it takes exactly the last
	// byte.
	if (_finalBlock && done < dataSize)
		_eos = true;
	return done;
}

// ---- Headers ----

bool GzioReadStream::readHeaderBytes(byte *dst, uint32 n) {
	return _parent->read(dst, n) == n;
}

// Accepts method 8 with a header divisible by 31: 0x78 0x9C is 30876 = 31 * 996. A header that
// asks for a preset dictionary is refused. On success the data offset moves past the header.
bool GzioReadStream::checkZlibHeader() {
	_parent->seek(_dataOffset, SEEK_SET);
	byte h[2];
	if (!readHeaderBytes(h, 2))
		return false;
	if ((h[0] & 0x0F) != 8 || (h[0] * 256 + h[1]) % 31 != 0 || (h[1] & 0x20))
		return false;
	_dataOffset = _parent->pos();
	_framing = kFramingZlib;
	restart();
	return true;
}

// Walks the gzip header's optional fields in their fixed order, since each one starts where the
// last ended, and moves the data offset behind them.
bool GzioReadStream::readHeader() {
	_parent->seek(_dataOffset, SEEK_SET);
	byte h[10];
	if (!readHeaderBytes(h, 10))
		return false;
	if (h[0] != 0x1F || h[1] != 0x8B || h[2] != 8)
		return false;
	byte flags = h[3];
	if (flags >= 32)
		return false;
	if (flags & 4) {
		byte len[2];
		if (!readHeaderBytes(len, 2))
			return false;
		uint32 n = READ_LE_UINT16(len);
		// Skipped by reading, so that a field running past the data is noticed.
		byte scratch[256];
		while (n) {
			uint32 step = n < sizeof(scratch) ? n : (uint32)sizeof(scratch);
			if (!readHeaderBytes(scratch, step))
				return false;
			n -= step;
		}
	}
	// File name and comment, in that order, each ending with a zero byte.
	for (byte flag : {(byte)8, (byte)16}) {
		if (!(flags & flag))
			continue;
		byte c;
		do {
			if (!readHeaderBytes(&c, 1))
				return false;
		} while (c);
	}
	if (flags & 2) {
		byte crc[2];
		if (!readHeaderBytes(crc, 2))
			return false;
	}
	_dataOffset = _parent->pos();
	_framing = kFramingGzip;
	restart();
	return true;
}

// ---- Wrappers ----

SeekableReadStream *makeDecompressingStream(SeekableReadStream *stream, DisposeAfterUse::Flag dispose,
                                            uint64 knownSize) {
	// With DisposeAfterUse::YES, the stream belongs to this function and is deleted on failure,
	// directly or through gz. Data with neither signature is returned as the same stream, not
	// wrapped.
	if (!stream)
		return nullptr;
	if (stream->eos() || stream->err() || stream->size() < 2) {
		if (dispose == DisposeAfterUse::YES)
			delete stream;
		return nullptr;
	}
	byte b[2];
	if (stream->read(b, 2) != 2) {
		if (dispose == DisposeAfterUse::YES)
			delete stream;
		return nullptr;
	}
	stream->seek(-2, SEEK_CUR);

	GzioReadStream *gz = nullptr;
	if (b[0] == 0x1F && b[1] == 0x8B) {
		int64 here = stream->pos();
		uint32 isize = 0;
		if (stream->size() >= 4 && stream->seek(-4, SEEK_END))
			isize = stream->readUint32LE();
		// The decoder takes the parent's position as the start of its data, so it must be back at
		// the header before construction.
		stream->seek(here, SEEK_SET);
		gz = new GzioReadStream(stream, dispose, isize);
		if (!gz->readHeader()) {
			delete gz;
			return nullptr;
		}
	} else if ((b[0] & 0x0F) == 8 && (b[0] * 256 + b[1]) % 31 == 0) {
		gz = new GzioReadStream(stream, dispose, knownSize);
		if (!gz->checkZlibHeader()) {
			delete gz;
			return nullptr;
		}
	} else {
		return stream;
	}
	return gz;
}

bool inflateZlibBuffer(byte *dst, uint64 &dstLen, const byte *src, uint32 srcLen) {
	SeekableReadStream *s = makeDecompressingStream(new MemoryReadStream(src, srcLen), DisposeAfterUse::YES, 0);
	if (!s)
		return false;
	// dstLen is the buffer's capacity on entry and the number of bytes written on return.
	uint32 capacity = (uint32)dstLen;
	uint32 got = s->read(dst, capacity);
	// A full buffer does not show whether the data ended there. Reading one more byte sets eos if
	// it did, and runs the trailer check if that was still due; if a byte does come, the result is
	// false.
	if (got == capacity && !s->eos()) {
		byte scratch;
		s->read(&scratch, 1);
	}
	dstLen = got;
	bool ok = !s->err() && s->eos();
	delete s;
	return ok;
}

namespace {

bool inflateRaw(GzioReadStream::Mode mode, byte *dst, uint32 &dstLen, const byte *src, uint32 srcLen,
                const byte *dictionary, uint32 dictionaryLength) {
	MemoryReadStream *mem = new MemoryReadStream(src, srcLen);
	GzioReadStream *s = mode == GzioReadStream::kModeDeflate
	                        ? new GzioReadStream(mem, DisposeAfterUse::YES, 0, dictionary, dictionaryLength)
	                        : new GzioReadStream(mode, mem, DisposeAfterUse::YES, 0);
	// read() returns 0 on an error, so dstLen is then 0. Otherwise it is the number of bytes
	// written, which may be less than the capacity.
	dstLen = s->read(dst, dstLen);
	bool ok = !s->err();
	delete s;
	return ok;
}

} // namespace

bool inflateRawDeflateBuffer(byte *dst, uint32 &dstLen, const byte *src, uint32 srcLen, const byte *dictionary,
                             uint32 dictionaryLength) {
	return inflateRaw(GzioReadStream::kModeDeflate, dst, dstLen, src, srcLen, dictionary, dictionaryLength);
}

bool inflateClickteamBuffer(byte *dst, uint32 &dstLen, const byte *src, uint32 srcLen) {
	return inflateRaw(GzioReadStream::kModeClickteam, dst, dstLen, src, srcLen, nullptr, 0);
}

} // namespace Common
