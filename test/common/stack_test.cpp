/*
 * Takes a FixedStack of capacity 3 from empty to full and back, expecting assertions for a fourth
 * push, for index 3 and for top() once it is empty.
 */
#include "common/stack.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedStack, PushPopAndBounds) {
	Common::FixedStack<int, 3> s;
	EXPECT_TRUE(s.empty());
	s.push(1);
	s.push(2);
	s.push(3);
	EXPECT_EQ(s.top(), 3);
	EXPECT_EQ(s[0], 1) << "index 0 is the bottom";
	EXPECT_DEATH(s.push(4), "Assertion `_size < MAX_SIZE' failed");
	EXPECT_EQ(s.pop(), 3);
	EXPECT_EQ(s.size(), 2u);
	s[2] = 9; // bounded by the capacity, not the element count
	EXPECT_DEATH(s[3], "Assertion `i < MAX_SIZE' failed");
	s.pop();
	s.pop();
	EXPECT_DEATH(s.top(), "Assertion `_size > 0' failed");
}

} // namespace
