// Little- and big-endian fields of the game files, written into and read from byte vectors.
#ifndef QUARN_TESTGAME_BYTES_H
#define QUARN_TESTGAME_BYTES_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testgame {

typedef std::vector<uint8_t> Bytes;

inline void put16(Bytes &b, uint32_t v) {
	b.push_back((uint8_t)(v & 0xFF));
	b.push_back((uint8_t)((v >> 8) & 0xFF));
}
inline void put32(Bytes &b, uint32_t v) {
	// Low word first, so all four bytes run from least to most significant.
	put16(b, v & 0xFFFF);
	put16(b, v >> 16);
}
// The set functions overwrite bytes that must already exist; they never grow the vector.
inline void set16(Bytes &b, size_t pos, uint32_t v) {
	b[pos] = (uint8_t)(v & 0xFF);
	b[pos + 1] = (uint8_t)((v >> 8) & 0xFF);
}
inline void set32(Bytes &b, size_t pos, uint32_t v) {
	set16(b, pos, v & 0xFFFF);
	set16(b, pos + 2, v >> 16);
}
inline void setBe32(Bytes &b, size_t pos, uint32_t v) {
	// 0x01020304 is stored as 01 02 03 04.
	for (int i = 0; i < 4; ++i)
		b[pos + i] = (uint8_t)(v >> (24 - 8 * i));
}
inline uint32_t get32(const Bytes &b, size_t pos) {
	// The top byte is widened to unsigned first, since as an int its high bit would be shifted
	// into the sign.
	return b[pos] | (b[pos + 1] << 8) | (b[pos + 2] << 16) | ((uint32_t)b[pos + 3] << 24);
}
inline void append(Bytes &b, const Bytes &more) {
	// more must be another vector than b: insert cannot take a range of its own vector.
	b.insert(b.end(), more.begin(), more.end());
}

} // namespace testgame

#endif
