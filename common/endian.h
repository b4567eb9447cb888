/*
 * Lets code read and write 16, 32 and 64-bit integers in a chosen byte order, whatever the order
 * of the host. A preprocessor test settles the host order, which decides whether the FROM_LE or
 * the FROM_BE family swaps while the other returns its argument. The READ_LE, READ_BE, WRITE_LE
 * and WRITE_BE functions combine these conversions with memcpy access, so a pointer needs no
 * alignment but must cover the full width of the value.
 */
#ifndef COMMON_ENDIAN_H
#define COMMON_ENDIAN_H

// Byte-order helpers: swapping, reading and writing integers of a given byte order at
// unaligned addresses, and converting values between host order and a fixed order.

#include "common/types.h"

#include <cstring>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
#define VANTREL_BIG_ENDIAN 1
#else
// A compiler that does not define __BYTE_ORDER__ also lands here, so its host is treated as
// little-endian.
#define VANTREL_LITTLE_ENDIAN 1
#endif

// The operand is promoted to int, so the left shift keeps bits above 15 until the cast drops them:
// 0x1234 gives 0x123412, cut to 0x3412.
inline constexpr uint16 SWAP_BYTES_16(uint16 a) {
	return (uint16)((a >> 8) | (a << 8));
}

inline constexpr uint32 SWAP_BYTES_32(uint32 a) {
	// 0x11223344 becomes 0x11 | 0x2200 | 0x330000 | 0x44000000, which is 0x44332211.
	return (a >> 24) | ((a >> 8) & 0x0000FF00u) | ((a << 8) & 0x00FF0000u) | (a << 24);
}

inline constexpr uint64 SWAP_BYTES_64(uint64 a) {
	// The halves are swapped inside and change places. The cast to uint64 must come before the
	// shift, since shifting a 32-bit value by 32 is undefined.
	return ((uint64)SWAP_BYTES_32((uint32)a) << 32) | SWAP_BYTES_32((uint32)(a >> 32));
}

// Host-order access at any alignment; memcpy compiles to a single load or store.
inline uint16 READ_UINT16(const void *ptr) {
	uint16 v;
	memcpy(&v, ptr, sizeof(v));
	return v;
}
inline uint32 READ_UINT32(const void *ptr) {
	uint32 v;
	memcpy(&v, ptr, sizeof(v));
	return v;
}
inline uint64 READ_UINT64(const void *ptr) {
	uint64 v;
	memcpy(&v, ptr, sizeof(v));
	return v;
}
inline void WRITE_UINT16(void *ptr, uint16 value) {
	memcpy(ptr, &value, sizeof(value));
}
inline void WRITE_UINT32(void *ptr, uint32 value) {
	memcpy(ptr, &value, sizeof(value));
}
inline void WRITE_UINT64(void *ptr, uint64 value) {
	memcpy(ptr, &value, sizeof(value));
}

#if defined(VANTREL_LITTLE_ENDIAN)
inline constexpr uint16 FROM_LE_16(uint16 a) {
	return a;
}
inline constexpr uint32 FROM_LE_32(uint32 a) {
	return a;
}
inline constexpr uint64 FROM_LE_64(uint64 a) {
	return a;
}
inline constexpr uint16 FROM_BE_16(uint16 a) {
	return SWAP_BYTES_16(a);
}
inline constexpr uint32 FROM_BE_32(uint32 a) {
	return SWAP_BYTES_32(a);
}
inline constexpr uint64 FROM_BE_64(uint64 a) {
	return SWAP_BYTES_64(a);
}
#else
inline constexpr uint16 FROM_LE_16(uint16 a) {
	return SWAP_BYTES_16(a);
}
inline constexpr uint32 FROM_LE_32(uint32 a) {
	return SWAP_BYTES_32(a);
}
inline constexpr uint64 FROM_LE_64(uint64 a) {
	return SWAP_BYTES_64(a);
}
inline constexpr uint16 FROM_BE_16(uint16 a) {
	return a;
}
inline constexpr uint32 FROM_BE_32(uint32 a) {
	return a;
}
inline constexpr uint64 FROM_BE_64(uint64 a) {
	return a;
}
#endif

// Converting to a fixed order is the same swap as converting from it.
inline constexpr uint16 TO_LE_16(uint16 a) {
	return FROM_LE_16(a);
}
inline constexpr uint32 TO_LE_32(uint32 a) {
	return FROM_LE_32(a);
}
inline constexpr uint64 TO_LE_64(uint64 a) {
	return FROM_LE_64(a);
}
inline constexpr uint16 TO_BE_16(uint16 a) {
	return FROM_BE_16(a);
}
inline constexpr uint32 TO_BE_32(uint32 a) {
	return FROM_BE_32(a);
}
inline constexpr uint64 TO_BE_64(uint64 a) {
	return FROM_BE_64(a);
}

// Bytes 34 12 in memory give 0x1234 on either host: a little-endian one loads that directly, a
// big-endian one loads 0x3412 and swaps it.
inline uint16 READ_LE_UINT16(const void *ptr) {
	return FROM_LE_16(READ_UINT16(ptr));
}
inline uint32 READ_LE_UINT32(const void *ptr) {
	return FROM_LE_32(READ_UINT32(ptr));
}
inline uint64 READ_LE_UINT64(const void *ptr) {
	return FROM_LE_64(READ_UINT64(ptr));
}
inline uint16 READ_BE_UINT16(const void *ptr) {
	return FROM_BE_16(READ_UINT16(ptr));
}
inline uint32 READ_BE_UINT32(const void *ptr) {
	return FROM_BE_32(READ_UINT32(ptr));
}
inline uint64 READ_BE_UINT64(const void *ptr) {
	return FROM_BE_64(READ_UINT64(ptr));
}

inline void WRITE_LE_UINT16(void *ptr, uint16 value) {
	WRITE_UINT16(ptr, TO_LE_16(value));
}
inline void WRITE_LE_UINT32(void *ptr, uint32 value) {
	WRITE_UINT32(ptr, TO_LE_32(value));
}
inline void WRITE_LE_UINT64(void *ptr, uint64 value) {
	WRITE_UINT64(ptr, TO_LE_64(value));
}
inline void WRITE_BE_UINT16(void *ptr, uint16 value) {
	WRITE_UINT16(ptr, TO_BE_16(value));
}
inline void WRITE_BE_UINT32(void *ptr, uint32 value) {
	WRITE_UINT32(ptr, TO_BE_32(value));
}
inline void WRITE_BE_UINT64(void *ptr, uint64 value) {
	WRITE_UINT64(ptr, TO_BE_64(value));
}

#endif
