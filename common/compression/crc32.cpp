#include "common/compression/crc32.h"

#include "common/endian.h"

namespace Common {

namespace {

// Slice-by-8: table 0 is the byte-wise table, table k advances a byte k positions further.
struct Crc32Tables {
	uint32 t[8][256];

	Crc32Tables() {
		for (uint32 i = 0; i < 256; ++i) {
			uint32 c = i;
			for (int k = 0; k < 8; ++k)
				c = (c & 1) ? (c >> 1) ^ 0xEDB88320 : c >> 1;
			t[0][i] = c;
		}
		for (uint32 i = 0; i < 256; ++i)
			for (int k = 1; k < 8; ++k)
				t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
	}
};

const Crc32Tables &tables() {
	static const Crc32Tables instance;
	return instance;
}

} // namespace

uint32 CRC32::tableEntry(byte i) { return tables().t[0][i]; }

uint32 CRC32::update(uint32 state, const void *data, size_t len) {
	const uint32(&t)[8][256] = tables().t;
	const byte *p = (const byte *)data;
	uint32 c = state;
	while (len && ((uintptr_t)p & 7)) {
		c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
		--len;
	}
	while (len >= 8) {
		uint32 lo = READ_LE_UINT32(p) ^ c;
		uint32 hi = READ_LE_UINT32(p + 4);
		c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
		    t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
		p += 8;
		len -= 8;
	}
	while (len--)
		c = (c >> 8) ^ t[0][(c ^ *p++) & 0xFF];
	return c;
}

} // namespace Common
