#include "common/compression/crc32.h"

#include "common/endian.h"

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

uint32 CRC32::update(uint32 state, const void *data, size_t len) {
	const uint32(&t)[16][256] = tables().t;
	const byte *p = (const byte *)data;
	uint32 c = state;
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
