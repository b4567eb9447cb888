/*
 * Checks the MAME OPL wrapper through register shadows, mixed sound and the count of table users.
 * Probe opens up the core and the sample generation, and a ChipSystem is made before each chip.
 * The last tests swap in an allocator that fails after a set number of calls, to see how init
 * copes at each step.
 */
#include "audio/softsynth/opl/mame.h"

#include "support/audio/chip_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using TestSupport::ChipSystem;

class Probe : public OPL::MAME::OPL {
public:
	// Needs a successful init first, since _core is dereferenced without a check.
	uint8 core(uint32 reg) const { return _core->chip().readShadow(reg); }
	bool hasCore() const { return _core != nullptr; }
	using ::OPL::MAME::OPL::generateSamples;
};

// A held tone on channel 0.
void playTone(::OPL::OPL &chip) {
	// The last two writes give fnum 0x244 (580) in block 4 with the key-on bit 0x20: 580 * 49716 /
	// 2^16, about 440 Hz.
	const int regs[][2] = {{0x20, 0x01}, {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0},
	                       {0x83, 0x00}, {0x40, 0x3F}, {0xA0, 0x44}, {0xB0, 0x32}};
	for (const auto &r : regs)
		chip.writeReg(r[0], r[1]);
}

// Zero only when every sample is zero, so it serves as an exact test for silence.
long energy(const std::vector<int16> &s) {
	long e = 0;
	for (int16 v : s)
		e += std::abs(v);
	return e;
}

TEST(MAMEOpl, OneRegisterSetWhateverThePort) {
	ChipSystem system;
	Probe chip;
	ASSERT_TRUE(chip.init());
	EXPECT_FALSE(chip.isStereo());
	chip.writeReg(0x1B0, 0x31);
	EXPECT_EQ(chip.core(0xB0), 0x31);
	EXPECT_EQ(chip.core(0x1B0), 0);
	chip.write(0x38A, 0xA0);
	chip.write(0x38B, 0x44);
	EXPECT_EQ(chip.core(0xA0), 0x44);
	chip.write(0x228, 0x20);
	chip.write(0x229, 0x21);
	EXPECT_EQ(chip.core(0x20), 0x21);
}

TEST(MAMEOpl, TablesAreSharedAndFreedWithTheLastChip) {
	ChipSystem system;
	EXPECT_EQ(OPL::MAME::tableUsers(), 0);
	{
		Probe chip;
		EXPECT_EQ(OPL::MAME::tableUsers(), 0);
		ASSERT_TRUE(chip.init());
		EXPECT_EQ(OPL::MAME::tableUsers(), 1);
		ASSERT_TRUE(chip.init()); // a second init gives back the old core's tables first
		EXPECT_EQ(OPL::MAME::tableUsers(), 1);
	}
	EXPECT_EQ(OPL::MAME::tableUsers(), 0);
}

TEST(MAMEOpl, ResetAndInitWhilePlaying) {
	ChipSystem system(44100, false);
	Probe chip;
	ASSERT_TRUE(chip.init());
	struct Nothing : Common::Functor0<void> {
		bool isValid() const override { return true; }
		void operator()() const override {}
	};
	chip.start(new Nothing(), 60);
	playTone(chip);
	EXPECT_GT(energy(system.mix(2048)), 0);

	// reset: the stream goes on, silent, and the next writes sound at once.
	chip.reset();
	EXPECT_EQ(chip.core(0xB0), 0);
	system.mix(64);
	EXPECT_EQ(energy(system.mix(1024)), 0);
	playTone(chip);
	EXPECT_GT(energy(system.mix(1024)), 0);

	// A second init stops the channel until the chip is started again.
	ASSERT_TRUE(chip.init());
	playTone(chip);
	EXPECT_EQ(energy(system.mix(1024)), 0);
	// The tone is not written again: the registers set before start must still be there for it to
	// sound.
	chip.start(new Nothing(), 60);
	EXPECT_GT(energy(system.mix(2048)), 0);
}

// Allocations: the chip record, the log-sine, the waves, then the envelope curve.
int g_allocationsLeft = 0;
void *failingAllocate(size_t bytes) {
	// The count keeps falling below zero, so once one allocation fails all later ones do too.
	if (g_allocationsLeft-- <= 0)
		return nullptr;
	return malloc(bytes);
}

class MAMEOplTables : public testing::Test {
protected:
	// Runs even when an assertion ends the test early, so the failing allocator does not reach the
	// next test.
	~MAMEOplTables() override { OPL::MAME::setTableAllocator(nullptr); }
};

TEST_F(MAMEOplTables, AFailedChipOrEarlierTableAllocationFailsInit) {
	ChipSystem system;
	for (int allowed : {0, 1, 2}) {
		SCOPED_TRACE(allowed);
		g_allocationsLeft = allowed;
		OPL::MAME::setTableAllocator(&failingAllocate);
		Probe chip;
		EXPECT_FALSE(chip.init());
		EXPECT_FALSE(chip.hasCore());
		EXPECT_EQ(OPL::MAME::tableUsers(), 0);
		// Filled with ones so that zeros prove the buffer was written.
		int16 out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
		chip.generateSamples(out, 8);
		EXPECT_THAT(out, testing::Each(0));
	}
}

using MAMEOplTablesDeathTest = MAMEOplTables;

TEST_F(MAMEOplTablesDeathTest, AFailedEnvelopeCurveIsFatal) {
	EXPECT_DEATH(
	    {
		    ChipSystem system;
		    g_allocationsLeft = 3;
		    OPL::MAME::setTableAllocator(&failingAllocate);
		    Probe chip;
		    chip.init();
	    },
	    "\\[OPLOpenTable\\] Cannot allocate memory");
}

} // namespace
