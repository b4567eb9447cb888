/*
 * Checks the byte-order helpers against a fixed byte pattern and against each other. Reads and
 * writes are compared with hand-written bytes, while the host-order conversions are checked
 * through relations that hold on either kind of host.
 */
#include "common/endian.h"

#include <gtest/gtest.h>

TEST(Endian, ReadersAndWritersPlaceBytesInTheirOrder) {
	// The last byte has its top bit set, so the little-endian 64-bit value does too.
	const byte bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
	EXPECT_EQ(0x0201, READ_LE_UINT16(bytes));
	EXPECT_EQ(0x0102, READ_BE_UINT16(bytes));
	EXPECT_EQ(0x04030201u, READ_LE_UINT32(bytes));
	EXPECT_EQ(0x01020304u, READ_BE_UINT32(bytes));
	EXPECT_EQ(0x8807060504030201ull, READ_LE_UINT64(bytes));
	EXPECT_EQ(0x0102030405060788ull, READ_BE_UINT64(bytes));
	// Unaligned access.
	EXPECT_EQ(0x03040506u, READ_BE_UINT32(bytes + 2));

	// The ninth byte leaves room for 64-bit writes at offset 1, which need not be aligned.
	byte out[9] = {};
	WRITE_LE_UINT64(out + 1, 0x8807060504030201ull);
	EXPECT_EQ(0, memcmp(out + 1, bytes, 8));
	WRITE_BE_UINT64(out + 1, 0x0102030405060788ull);
	EXPECT_EQ(0, memcmp(out + 1, bytes, 8));
	WRITE_LE_UINT32(out, 0x04030201u);
	EXPECT_EQ(0, memcmp(out, bytes, 4));
	WRITE_BE_UINT32(out, 0x01020304u);
	EXPECT_EQ(0, memcmp(out, bytes, 4));
	WRITE_LE_UINT16(out, 0x0201);
	WRITE_BE_UINT16(out + 2, 0x0304);
	EXPECT_EQ(0, memcmp(out, bytes, 4));
}

TEST(Endian, SwapsAndConversions) {
	static_assert(SWAP_BYTES_16(0x1234) == 0x3412, "16");
	static_assert(SWAP_BYTES_32(0x12345678u) == 0x78563412u, "32");
	static_assert(SWAP_BYTES_64(0x0102030405060708ull) == 0x0807060504030201ull, "64");

	const uint32 value = 0xA1B2C3D4u;
	byte le[4], be[4];
	WRITE_LE_UINT32(le, value);
	WRITE_BE_UINT32(be, value);
	// READ_UINT32 reads in host order, so on a little-endian host the first conversion changes
	// nothing and the second swaps.
	EXPECT_EQ(value, FROM_LE_32(READ_UINT32(le)));
	EXPECT_EQ(value, FROM_BE_32(READ_UINT32(be)));
	EXPECT_EQ(READ_UINT32(le), TO_LE_32(value));
	EXPECT_EQ(READ_UINT32(be), TO_BE_32(value));
	// Exactly one of the two conversions swaps on a given host, so they differ by one swap: 0x1234
	// against 0x3412.
	EXPECT_EQ(SWAP_BYTES_16(FROM_LE_16(0x1234)), FROM_BE_16(0x1234));
	EXPECT_EQ(SWAP_BYTES_64(TO_LE_64(0x1122334455667788ull)), TO_BE_64(0x1122334455667788ull));
}
