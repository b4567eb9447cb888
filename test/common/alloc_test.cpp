#include "common/alloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

TEST(AllocateOrFail, GivesUsableBlocksEvenForNothing) {
	void *zero = Common::allocateOrFail(0, "Test");
	ASSERT_NE(zero, nullptr);
	free(zero);

	auto *zeroed = (unsigned char *)Common::allocateZeroedOrFail(16, 4, "Test");
	for (int i = 0; i < 64; ++i)
		ASSERT_EQ(zeroed[i], 0);
	zeroed = (unsigned char *)Common::reallocateOrFail(zeroed, 128, "Test");
	EXPECT_EQ(zeroed[63], 0); // the old bytes stay
	free(zeroed);
}

using AllocateOrFailDeathTest = testing::Test;

TEST_F(AllocateOrFailDeathTest, ARefusedRequestEndsWithTheAllocationMessage) {
	// (A real refusal is not provoked: the sanitizers end the program first.)
	EXPECT_DEATH(Common::allocationFailure("Common::Test", 42), "Common::Test: failure to allocate 42 bytes");
	// A product that overflows is refused whole, never wrapped to a small block.
	EXPECT_DEATH(Common::allocateZeroedOrFail(SIZE_MAX / 2, 4, "Common::Test"),
	             "Common::Test: failure to allocate 18446744073709551615 bytes");
}

TEST_F(AllocateOrFailDeathTest, ARefusedNewEndsTheSameWay) {
	// Every test runs with a system object, which installs the handler.
	std::new_handler handler = std::get_new_handler();
	ASSERT_NE(handler, nullptr);
	EXPECT_DEATH(handler(), "operator new: failure to allocate memory");
}

} // namespace
