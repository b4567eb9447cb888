/*
 * Computes MD5 digests of data that arrives in pieces of arbitrary size, or of a stream. update()
 * cuts the input into 64-byte blocks, keeping an incomplete one in _buffer, and transform() folds
 * each full block into _state. finish() sends the padding and length through update() too, then
 * writes out _state. It does not reset the context, so each digest needs a fresh one.
 */
#include "common/md5.h"

#include "common/stream.h"

#include <cstring>

namespace Common {

namespace {

// n must be 1 to 31, since shifting by 32 is undefined; the steps use 4 to 23.
inline uint32 rotl(uint32 x, int n) {
	return (x << n) | (x >> (32 - n));
}

// Reads a word low byte first on either byte order. memcpy permits an unaligned p, which matters
// because update() passes the caller's data directly.
inline uint32 load32(const byte *p) {
	uint32 v;
	memcpy(&v, p, 4);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
	v = __builtin_bswap32(v);
#endif
	return v;
}

// Low byte first whatever the host's order: 0x67452301 becomes 01 23 45 67.
inline void store32(byte *p, uint32 v) {
	p[0] = (byte)v;
	p[1] = (byte)(v >> 8);
	p[2] = (byte)(v >> 16);
	p[3] = (byte)(v >> 24);
}

// Sine-derived constants and per-round shifts of RFC 1321.
const uint32 kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Takes x and kT from the surrounding scope, so x must be the loaded block; a is both an addend
// and the result.
#define MD5_STEP(f, a, b, c, d, k, s, i) a = b + rotl(a + f(b, c, d) + x[k] + kT[i], s)
// G's two halves have no bits in common, so they can be added: the half without b joins the
// sum before b, the result of the previous step, is ready, which shortens the chain of steps.
#define MD5_STEP_G(a, b, c, d, k, s, i)                                                                                \
	do {                                                                                                               \
		a += x[k] + kT[i] + (~d & c);                                                                                  \
		a = b + rotl(a + (d & b), s);                                                                                  \
	} while (0)
// F in its equivalent form with one operation fewer; H with b, the latest value, last.
#define MD5_F(b, c, d) (d ^ (b & (c ^ d)))
#define MD5_H(b, c, d) (b ^ (c ^ d))
#define MD5_I(b, c, d) (c ^ (b | ~d))

} // namespace

MD5Context::MD5Context() : _count(0) {
	_state[0] = 0x67452301;
	_state[1] = 0xefcdab89;
	_state[2] = 0x98badcfe;
	_state[3] = 0x10325476;
	memset(_buffer, 0, sizeof(_buffer));
}

void MD5Context::transform(const byte block[64]) {
	uint32 x[16];
	for (int i = 0; i < 16; ++i)
		x[i] = load32(block + 4 * i);
	uint32 a = _state[0], b = _state[1], c = _state[2], d = _state[3];

	// Round 1
	MD5_STEP(MD5_F, a, b, c, d, 0, 7, 0);
	// The variables change roles: the one just written becomes the next step's b. After four steps
	// each has been updated once and the pattern repeats.
	MD5_STEP(MD5_F, d, a, b, c, 1, 12, 1);
	MD5_STEP(MD5_F, c, d, a, b, 2, 17, 2);
	MD5_STEP(MD5_F, b, c, d, a, 3, 22, 3);
	MD5_STEP(MD5_F, a, b, c, d, 4, 7, 4);
	MD5_STEP(MD5_F, d, a, b, c, 5, 12, 5);
	MD5_STEP(MD5_F, c, d, a, b, 6, 17, 6);
	MD5_STEP(MD5_F, b, c, d, a, 7, 22, 7);
	MD5_STEP(MD5_F, a, b, c, d, 8, 7, 8);
	MD5_STEP(MD5_F, d, a, b, c, 9, 12, 9);
	MD5_STEP(MD5_F, c, d, a, b, 10, 17, 10);
	MD5_STEP(MD5_F, b, c, d, a, 11, 22, 11);
	MD5_STEP(MD5_F, a, b, c, d, 12, 7, 12);
	MD5_STEP(MD5_F, d, a, b, c, 13, 12, 13);
	MD5_STEP(MD5_F, c, d, a, b, 14, 17, 14);
	MD5_STEP(MD5_F, b, c, d, a, 15, 22, 15);
	// Round 2
	MD5_STEP_G(a, b, c, d, 1, 5, 16);
	// Rounds 2, 3 and 4 take words (1 + 5i), (5 + 3i) and 7i mod 16 at step i, counted from 0, so
	// each round uses all 16 words once.
	MD5_STEP_G(d, a, b, c, 6, 9, 17);
	MD5_STEP_G(c, d, a, b, 11, 14, 18);
	MD5_STEP_G(b, c, d, a, 0, 20, 19);
	MD5_STEP_G(a, b, c, d, 5, 5, 20);
	MD5_STEP_G(d, a, b, c, 10, 9, 21);
	MD5_STEP_G(c, d, a, b, 15, 14, 22);
	MD5_STEP_G(b, c, d, a, 4, 20, 23);
	MD5_STEP_G(a, b, c, d, 9, 5, 24);
	MD5_STEP_G(d, a, b, c, 14, 9, 25);
	MD5_STEP_G(c, d, a, b, 3, 14, 26);
	MD5_STEP_G(b, c, d, a, 8, 20, 27);
	MD5_STEP_G(a, b, c, d, 13, 5, 28);
	MD5_STEP_G(d, a, b, c, 2, 9, 29);
	MD5_STEP_G(c, d, a, b, 7, 14, 30);
	MD5_STEP_G(b, c, d, a, 12, 20, 31);
	// Round 3
	MD5_STEP(MD5_H, a, b, c, d, 5, 4, 32);
	MD5_STEP(MD5_H, d, a, b, c, 8, 11, 33);
	MD5_STEP(MD5_H, c, d, a, b, 11, 16, 34);
	MD5_STEP(MD5_H, b, c, d, a, 14, 23, 35);
	MD5_STEP(MD5_H, a, b, c, d, 1, 4, 36);
	MD5_STEP(MD5_H, d, a, b, c, 4, 11, 37);
	MD5_STEP(MD5_H, c, d, a, b, 7, 16, 38);
	MD5_STEP(MD5_H, b, c, d, a, 10, 23, 39);
	MD5_STEP(MD5_H, a, b, c, d, 13, 4, 40);
	MD5_STEP(MD5_H, d, a, b, c, 0, 11, 41);
	MD5_STEP(MD5_H, c, d, a, b, 3, 16, 42);
	MD5_STEP(MD5_H, b, c, d, a, 6, 23, 43);
	MD5_STEP(MD5_H, a, b, c, d, 9, 4, 44);
	MD5_STEP(MD5_H, d, a, b, c, 12, 11, 45);
	MD5_STEP(MD5_H, c, d, a, b, 15, 16, 46);
	MD5_STEP(MD5_H, b, c, d, a, 2, 23, 47);
	// Round 4
	MD5_STEP(MD5_I, a, b, c, d, 0, 6, 48);
	MD5_STEP(MD5_I, d, a, b, c, 7, 10, 49);
	MD5_STEP(MD5_I, c, d, a, b, 14, 15, 50);
	MD5_STEP(MD5_I, b, c, d, a, 5, 21, 51);
	MD5_STEP(MD5_I, a, b, c, d, 12, 6, 52);
	MD5_STEP(MD5_I, d, a, b, c, 3, 10, 53);
	MD5_STEP(MD5_I, c, d, a, b, 10, 15, 54);
	MD5_STEP(MD5_I, b, c, d, a, 1, 21, 55);
	MD5_STEP(MD5_I, a, b, c, d, 8, 6, 56);
	MD5_STEP(MD5_I, d, a, b, c, 15, 10, 57);
	MD5_STEP(MD5_I, c, d, a, b, 6, 15, 58);
	MD5_STEP(MD5_I, b, c, d, a, 13, 21, 59);
	MD5_STEP(MD5_I, a, b, c, d, 4, 6, 60);
	MD5_STEP(MD5_I, d, a, b, c, 11, 10, 61);
	MD5_STEP(MD5_I, c, d, a, b, 2, 15, 62);
	MD5_STEP(MD5_I, b, c, d, a, 9, 21, 63);

	// Adding to the old state, not replacing it, chains this block to those before it.
	_state[0] += a;
	_state[1] += b;
	_state[2] += c;
	_state[3] += d;
}

void MD5Context::update(const byte *data, size_t length) {
	// The low six bits of the byte count tell how much of _buffer is filled, so they must be read
	// before _count grows. With 60 bytes held, 100 more complete that block with 4, hash 64
	// straight from data and leave 32 in _buffer.
	size_t used = (size_t)(_count & 63);
	_count += length;
	if (used) {
		const size_t room = 64 - used;
		if (length < room) {
			memcpy(_buffer + used, data, length);
			return;
		}
		memcpy(_buffer + used, data, room);
		transform(_buffer);
		data += room;
		length -= room;
	}
	while (length >= 64) {
		transform(data);
		data += 64;
		length -= 64;
	}
	// _buffer holds nothing pending here: it was empty on entry or has just been transformed.
	if (length)
		memcpy(_buffer, data, length);
}

void MD5Context::finish(byte digest[16]) {
	// Taken before the padding, because update() counts the padding bytes in _count.
	const uint64 bits = _count * 8;
	byte tail[72];
	const size_t used = (size_t)(_count & 63);
	// Pads to 56 bytes modulo 64, leaving 8 for the length. At least the 0x80 byte must fit, so
	// used = 55 gives 1, while used = 56 gives 64 and runs into another block.
	const size_t padLength = (used < 56) ? 56 - used : 120 - used;
	memset(tail, 0, sizeof(tail));
	tail[0] = 0x80;
	update(tail, padLength);
	byte lengthBytes[8];
	for (int i = 0; i < 8; ++i)
		lengthBytes[i] = (byte)(bits >> (8 * i));
	// These 8 bytes complete a block, so transform() has run on everything before _state is read.
	update(lengthBytes, 8);
	for (int i = 0; i < 4; ++i)
		store32(digest + 4 * i, _state[i]);
}

// Returns false only when progress aborts, leaving digest unwritten. A stream that ends before
// length bytes still gives the digest of what was read, and true.
bool computeStreamMD5(ReadStream &stream, byte digest[16], uint32 length, ProgressUpdateCallback progress,
                      void *callbackParameter) {
	byte buf[1000];
	MD5Context ctx;
	uint32 readSize = sizeof(buf);
	if (length > 0 && length < sizeof(buf))
		readSize = length;
	uint32 remaining = length;

	for (;;) {
		const uint32 count = stream.read(buf, readSize);
		if (count == 0)
			break;
		if (progress && !progress(callbackParameter, (int)count))
			return false;
		ctx.update(buf, count);
		if (length) {
			remaining -= (count < remaining) ? count : remaining;
			if (remaining == 0)
				break;
			// Keeps the next read from going past length: 2500 is read as 1000, 1000 and 500 when
			// each read is filled.
			if (remaining < sizeof(buf))
				readSize = remaining;
		}
	}
	ctx.finish(digest);
	return true;
}

String computeStreamMD5AsString(ReadStream &stream, uint32 length, ProgressUpdateCallback progress,
                                void *callbackParameter) {
	byte digest[16];
	if (!computeStreamMD5(stream, digest, length, progress, callbackParameter))
		return String();
	static const char kHex[] = "0123456789abcdef";
	char text[33];
	for (int i = 0; i < 16; ++i) {
		// High half first: byte 0x3c gives 3, then c.
		text[2 * i] = kHex[digest[i] >> 4];
		text[2 * i + 1] = kHex[digest[i] & 15];
	}
	text[32] = 0;
	return String(text);
}

} // namespace Common
