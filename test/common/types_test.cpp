/*
 * Checks the byte widths of the integer types and ARRAYSIZE's element count.
 */
#include "common/types.h"

#include <gtest/gtest.h>

TEST(Types, WidthsAreExact) {
	EXPECT_EQ(sizeof(uint8), 1u);
	EXPECT_EQ(sizeof(uint16), 2u);
	EXPECT_EQ(sizeof(uint32), 4u);
	EXPECT_EQ(sizeof(uint64), 8u);
	static const int table[5] = {};
	EXPECT_EQ(ARRAYSIZE(table), 5u);
}
