/*
 * Checks that CLIP limits integers and floats to an inclusive range, and that a range with its
 * ends swapped stops on an assertion.
 */
#include "common/util.h"

#include <gtest/gtest.h>

namespace {

TEST(Util, ClipLimitsToRange) {
	EXPECT_EQ(CLIP(7, 0, 5), 5);
	EXPECT_EQ(CLIP(-3, 0, 5), 0);
	EXPECT_EQ(CLIP(3, 0, 5), 3);
	// A range of one value is allowed.
	EXPECT_EQ(CLIP(5, 5, 5), 5);
	EXPECT_EQ(CLIP<int16>(-32768, -10, 10), -10);
	EXPECT_FLOAT_EQ(CLIP(1.5f, 0.0f, 1.0f), 1.0f);
	EXPECT_FLOAT_EQ(CLIP(0.25f, 0.0f, 1.0f), 0.25f);
}

TEST(Util, ClipRejectsInvertedRange) {
	EXPECT_DEATH(CLIP(3, 5, 0), "Assertion `amin <= amax' failed");
	EXPECT_DEATH(CLIP(0.5f, 1.0f, 0.0f), "Assertion `amin <= amax' failed");
}

} // namespace
