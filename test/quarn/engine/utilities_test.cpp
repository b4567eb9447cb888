// Usage bits, the range check, direction conversions, the zeroed re-allocation, and the
// harness's own event script.
#include "engines/quarn/util.h"
#include "harness.h"

#include <gtest/gtest.h>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;

// A strip owns three consecutive 32-bit words and its bits count from 1, so a bit sits in word 3 *
// strip + (bit - 1) / 32 at position (bit - 1) % 32. The exact comparisons before the table also
// need a new engine to start with its usage bits clear.
TEST(QuarnUsageBits, BitsMapOntoThreeWordsPerStrip) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));

	vm.setGfxUsageBit(0, 96);
	EXPECT_EQ(vm.gfxUsageBits[2], 0x80000000u);
	EXPECT_FALSE(vm.testGfxAnyUsageBits(0)) << "bits 95 and 96 are the strip's own flags";
	EXPECT_TRUE(vm.testGfxStripFlags(0));
	// Unlike testGfxAnyUsageBits, this test counts the strip's flags too: bit 96 alone is enough
	// for bit 5 to have company.
	EXPECT_TRUE(vm.testGfxOtherUsageBits(0, 5));
	vm.clearGfxUsageBit(0, 96);
	EXPECT_FALSE(vm.testGfxStripFlags(0));

	vm.setGfxUsageBit(7, 3);
	EXPECT_EQ(vm.gfxUsageBits[21], 0x4u);
	EXPECT_TRUE(vm.testGfxUsageBit(7, 3));
	EXPECT_FALSE(vm.testGfxOtherUsageBits(7, 3)) << "the only bit set";
	EXPECT_TRUE(vm.testGfxAnyUsageBits(7));

	// The rows sit on both sides of each word border (32 and 33, 64 and 65) and of the step from
	// 94 to 95, where a bit stops counting as use and becomes a flag.
	const struct {
		int bit;
		int word;
		uint32 mask;
		bool any, flags;
	} cases[] = {{1, 0, 0x1, true, false},         {32, 0, 0x80000000, true, false}, {33, 1, 0x1, true, false},
	             {64, 1, 0x80000000, true, false}, {65, 2, 0x1, true, false},        {94, 2, 0x20000000, true, false},
	             {95, 2, 0x40000000, false, true}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.bit);
		// Without the clearing, the bits of earlier rows would stay in the strip and the check for
		// other bits would fail from the second row on.
		memset(vm.gfxUsageBits, 0, sizeof(vm.gfxUsageBits));
		// Strip 409 is the last one: bit 95 lands in word 3 * 409 + 2 = 1229, the end of the
		// array.
		vm.setGfxUsageBit(409, c.bit);
		EXPECT_EQ(vm.gfxUsageBits[3 * 409 + c.word], c.mask);
		EXPECT_EQ(vm.testGfxAnyUsageBits(409), c.any);
		EXPECT_EQ(vm.testGfxStripFlags(409), c.flags);
		EXPECT_FALSE(vm.testGfxOtherUsageBits(409, c.bit));
	}
}

// Each death statement runs in a child process, so the engine here stays unchanged between checks.
// The expected text is a regular expression, hence the escaped parentheses.
TEST(QuarnUsageBitsDeathTest, StripsAndBitsOutOfRangeStopTheProgram) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	EXPECT_DEATH(vm.setGfxUsageBit(410, 1), "strip >= 0 && strip < ARRAYSIZE\\(gfxUsageBits\\) / 3");
	EXPECT_DEATH(vm.testGfxUsageBit(-1, 1), "strip >= 0 && strip < ARRAYSIZE\\(gfxUsageBits\\) / 3");
	EXPECT_DEATH(vm.setGfxUsageBit(0, 0), "1 <= bit && bit <= 96");
	EXPECT_DEATH(vm.clearGfxUsageBit(0, 97), "1 <= bit && bit <= 96");
}

// Both bounds are inclusive. A value outside them ends the program with exit code 1 and a message,
// which EXPECT_EXIT tells apart from an abort.
TEST(QuarnUtilities, CheckRange) {
	EXPECT_EQ(Quarn::checkRange(0, 4, 4, "new verb slot"), 4);
	EXPECT_EQ(Quarn::checkRange(0, 0, 4, "new verb slot"), 0);
	EXPECT_EXIT(Quarn::checkRange(0, 5, 4, "new verb slot"), testing::ExitedWithCode(1),
	            "new verb slot 5 is out of bounds \\(0,4\\)!");
	EXPECT_EXIT(Quarn::checkRange(0, -1, 4, "screen strip"), testing::ExitedWithCode(1),
	            "screen strip -1 is out of bounds \\(0,4\\)!");
}

// The rows pin both ends of each range: 71 to 109 gives 1, 110 to 251 gives 2, 252 to 289 gives 0,
// and the rest gives 3.
TEST(QuarnUtilities, NewDirToOldDir) {
	const int cases[][2] = {{70, 3},  {71, 1},  {109, 1}, {110, 2}, {251, 2}, {252, 0},
	                        {289, 0}, {290, 3}, {0, 3},   {359, 3}, {-5, 3},  {400, 3}};
	for (const auto &c : cases)
		EXPECT_EQ(Quarn::newDirToOldDir(c[0]), c[1]) << c[0];
}

// Each angle lies inside the range that newDirToOldDir maps back to the same number, for example
// 270 to 0.
TEST(QuarnUtilities, OldDirToNewDir) {
	EXPECT_EQ(Quarn::oldDirToNewDir(0), 270);
	EXPECT_EQ(Quarn::oldDirToNewDir(1), 90);
	EXPECT_EQ(Quarn::oldDirToNewDir(2), 180);
	EXPECT_EQ(Quarn::oldDirToNewDir(3), 0);
	EXPECT_DEATH(Quarn::oldDirToNewDir(4), "0 <= dir && dir <= 3");
}

// The eight sectors are not equally wide: 73 to 107 covers 35 degrees, 22 to 72 covers 51. The
// four-way borders match newDirToOldDir's, but the indexes run by angle from 0.
TEST(QuarnUtilities, AngleToDirIndex) {
	const int eight[][2] = {{0, 0},   {10, 0},  {21, 0},  {22, 1},  {72, 1},  {73, 2},  {107, 2},
	                        {108, 3}, {157, 3}, {158, 4}, {202, 4}, {203, 5}, {252, 5}, {253, 6},
	                        {287, 6}, {288, 7}, {337, 7}, {338, 0}, {350, 0}, {359, 0}};
	for (const auto &c : eight)
		EXPECT_EQ(Quarn::angleToDirIndex(1, c[0]), c[1]) << "8-way " << c[0];
	const int four[][2] = {{0, 0},   {70, 0},  {71, 1},  {109, 1}, {110, 2},
	                       {251, 2}, {252, 3}, {289, 3}, {290, 0}, {359, 0}};
	for (const auto &c : four)
		EXPECT_EQ(Quarn::angleToDirIndex(0, c[0]), c[1]) << "4-way " << c[0];
}

TEST(QuarnUtilities, DirIndexToAngleAndNormalize) {
	EXPECT_EQ(Quarn::dirIndexToAngle(1, 3), 135);
	EXPECT_EQ(Quarn::dirIndexToAngle(0, 3), 270);
	// Each row is the mode (1 for eight directions), the angle and the result. The angle may lie
	// outside 0 to 359: 725 is 5 after two turns, which falls in sector 0.
	const int cases[][3] = {{0, -20, 0},   {0, 100, 90}, {1, 100, 90},  {1, -360, 0}, {1, 725, 0},
	                        {0, 200, 180}, {1, 30, 45},  {0, 270, 270}, {1, 300, 315}};
	for (const auto &c : cases)
		EXPECT_EQ(Quarn::normalizeAngleToDir(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(QuarnUtilities, ReallocateZeroed) {
	byte *block = (byte *)Quarn::reallocateZeroed(nullptr, 10, 4);
	ASSERT_NE(block, nullptr);
	for (int i = 0; i < 40; ++i)
		EXPECT_EQ(block[i], 0);
	// The fill makes any old content kept by the second call show up as a non-zero byte.
	memset(block, 0xAA, 40);
	block = (byte *)Quarn::reallocateZeroed(block, 3, 8);
	ASSERT_NE(block, nullptr);
	for (int i = 0; i < 24; ++i)
		EXPECT_EQ(block[i], 0);
	free(block);
}

TEST(QuarnUtilities, FormatShortStringCutsToItsBuffer) {
	char buf[32];
	Quarn::formatShortString(buf, "roomobj-%d-", 12);
	EXPECT_STREQ(buf, "roomobj-12-");
	// The 32-byte buffer holds 31 characters and the terminator, which the std::string built from
	// it relies on.
	Quarn::formatShortString(buf, "%s", "a name far longer than the thirty-one characters");
	EXPECT_EQ(std::string(buf), std::string("a name far longer than the thirty-one characters").substr(0, 31));
}

TEST(QuarnHarness, EventScriptLinesThatCannotBeReadAreRefused) {
	Harness h;
	const struct {
		const char *line;
		bool ok;
	} cases[] = {{"frame 1: quit", true},          {"  # a comment", true},
	             {"frame 2: keydown 27 27", true}, {"frame 3: mousemove 10 20", true},
	             {"frame 0: quit", false},         {"frame 2 quit", false},
	             {"frame 2: jump", false},         {"frame 2: mousemove 10", false},
	             {"frame 2: quit now", false},     {"frames 2: quit", false}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.line);
		std::string error;
		EXPECT_EQ(h.setEventScript(std::string("\n") + c.line + "\n", &error), c.ok);
		if (!c.ok)
			EXPECT_EQ(error.rfind("line 2: cannot read", 0), 0u) << error;
	}
}

TEST(QuarnHarness, TheRandomSourceIsSeededTheSameInEveryHarness) {
	uint32 first = 0;
	for (int run = 0; run < 2; ++run) {
		// A new harness for each run makes the second draw start from a fresh seed rather than
		// continue the first sequence.
		Harness h;
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		const uint32 value = vm._rnd.getRandomNumber(1000000);
		if (run == 0)
			first = value;
		else
			EXPECT_EQ(value, first);
		EXPECT_EQ(vm._rnd.getSeed() != 0, true);
	}
}

} // namespace
