#include "common/compression/crc32.h"

#include "common/endian.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define VANTREL_CRC32_CLMUL 1
#else
#define VANTREL_CRC32_CLMUL 0
#endif

namespace Common {

namespace {

// Slice-by-16: table 0 is the byte-wise table, table k advances a byte k positions further.
// Sixteen bytes per step keep the dependency on the running value short.
struct Crc32Tables {
	uint32 t[16][256];

	Crc32Tables() {
		for (uint32 i = 0; i < 256; ++i) {
			uint32 c = i;
			for (int k = 0; k < 8; ++k)
				c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
			t[0][i] = c;
		}
		for (uint32 i = 0; i < 256; ++i)
			for (int k = 1; k < 16; ++k)
				t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
	}
};

const Crc32Tables &tables() {
	static const Crc32Tables instance;
	return instance;
}

} // namespace

uint32 CRC32::tableEntry(byte i) {
	return tables().t[0][i];
}

#if VANTREL_CRC32_CLMUL
// Carry-less multiplication folds 64 bytes a step in four independent lanes, then reduces the
// 128-bit remainder with Barrett's method: several times the table loop's speed on long blocks.
// The constants are x^k mod P for the fold distances, bit-reflected, and P and floor(x^64 / P).
// len is a multiple of 16 and at least 64.
static inline __attribute__((target("pclmul,sse4.1"), always_inline)) __m128i fold(__m128i x, __m128i k, __m128i next) {
	return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

static __attribute__((target("pclmul,sse4.1"))) uint32 foldClmul(const byte *p, size_t len, uint32 c) {
	const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
	const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
	const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124LL);
	const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);
	const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

	__m128i x1 = _mm_xor_si128(_mm_loadu_si128((const __m128i *)p), _mm_cvtsi32_si128((int)c));
	__m128i x2 = _mm_loadu_si128((const __m128i *)(p + 16));
	__m128i x3 = _mm_loadu_si128((const __m128i *)(p + 32));
	__m128i x4 = _mm_loadu_si128((const __m128i *)(p + 48));
	p += 64;
	len -= 64;
	while (len >= 64) {
		x1 = fold(x1, k1k2, _mm_loadu_si128((const __m128i *)p));
		x2 = fold(x2, k1k2, _mm_loadu_si128((const __m128i *)(p + 16)));
		x3 = fold(x3, k1k2, _mm_loadu_si128((const __m128i *)(p + 32)));
		x4 = fold(x4, k1k2, _mm_loadu_si128((const __m128i *)(p + 48)));
		p += 64;
		len -= 64;
	}
	x1 = fold(x1, k3k4, x2);
	x1 = fold(x1, k3k4, x3);
	x1 = fold(x1, k3k4, x4);
	for (; len >= 16; p += 16, len -= 16)
		x1 = fold(x1, k3k4, _mm_loadu_si128((const __m128i *)p));

	// 128 bits to 64, to 32, then the Barrett reduction.
	x2 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
	x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
	x2 = _mm_srli_si128(x1, 4);
	x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), x2);
	x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10), low32);
	x2 = _mm_clmulepi64_si128(x2, poly, 0x00);
	x1 = _mm_xor_si128(x1, x2);
	return (uint32)_mm_extract_epi32(x1, 1);
}

static bool processorHasClmul() {
	__builtin_cpu_init();
	return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
#endif

uint32 CRC32::update(uint32 state, const void *data, size_t len) {
	const uint32(&t)[16][256] = tables().t;
	const byte *p = (const byte *)data;
	uint32 c = state;
#if VANTREL_CRC32_CLMUL
	static const bool hasClmul = processorHasClmul();
	if (hasClmul && len >= 64) {
		const size_t whole = len & ~(size_t)15;
		c = foldClmul(p, whole, c);
		p += whole;
		len -= whole;
	}
#endif
	while (len && ((uintptr_t)p & 7)) {
		c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
		--len;
	}
	while (len >= 16) {
		uint32 a = READ_LE_UINT32(p) ^ c;
		uint32 b = READ_LE_UINT32(p + 4);
		uint32 d = READ_LE_UINT32(p + 8);
		uint32 e = READ_LE_UINT32(p + 12);
		c = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^ t[11][b & 0xFF] ^
		    t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^ t[7][d & 0xFF] ^ t[6][(d >> 8) & 0xFF] ^
		    t[5][(d >> 16) & 0xFF] ^ t[4][d >> 24] ^ t[3][e & 0xFF] ^ t[2][(e >> 8) & 0xFF] ^ t[1][(e >> 16) & 0xFF] ^
		    t[0][e >> 24];
		p += 16;
		len -= 16;
	}
	while (len--)
		c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
	return c;
}

} // namespace Common
