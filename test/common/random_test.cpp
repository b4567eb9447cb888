#include "common/config-manager.h"
#include "common/random.h"
#include "common/system.h"

#include "support/test_system.h"

#include <gtest/gtest.h>

namespace {

// Reference of the generator step, written from the definition.
uint32 step(uint32 &s) {
	s ^= s >> 13;
	s ^= s << 21;
	s ^= s >> 11;
	return s;
}

TEST(RandomSource, SequenceFollowsTheXorshiftStep) {
	Common::RandomSource rnd("test");
	rnd.setSeed(0);
	EXPECT_EQ(rnd.getSeed(), 1u); // a zero state never exists
	rnd.setSeed(0x12345678);
	uint32 s = 0x12345678;
	for (int i = 0; i < 100; ++i) {
		const uint32 r = step(s) * 0xDEADBF03u;
		EXPECT_EQ(rnd.getRandomNumber(999), r % 1000);
	}
	EXPECT_EQ(rnd.getRandomBit(), step(s) & 1);
	EXPECT_EQ(rnd.getRandomNumber(0xFFFFFFFF), step(s) * 0xDEADBF03u);
	// The full range returns r itself, min + r wrapping.
	EXPECT_EQ(rnd.getRandomNumberRng(0, 0xFFFFFFFF), step(s) * 0xDEADBF03u);
	EXPECT_EQ(rnd.getRandomNumberRng(5, 5), 5u);
	step(s);
	EXPECT_EQ(rnd.getRandomNumber(0), 0u); // still advances
	step(s);
	EXPECT_EQ(rnd.getSeed(), s);
	for (int i = 0; i < 1000; ++i) {
		const int32 v = rnd.getRandomNumberRngSigned(-3, 3);
		EXPECT_GE(v, -3);
		EXPECT_LE(v, 3);
	}
}

TEST(RandomSource, ConfiguredSeedMakesRunsReproducible) {
	ConfMan.set("random_seed", "42", Common::ConfigManager::kTransientDomain);
	Common::RandomSource a("a"), b("b");
	EXPECT_EQ(a.getSeed(), 42u);
	for (int i = 0; i < 20; ++i)
		EXPECT_EQ(a.getRandomNumber(1000000), b.getRandomNumber(1000000));
	ConfMan.removeKey("random_seed", Common::ConfigManager::kTransientDomain);
}

TEST(RandomSource, ClockSeedUsesTheLocalTimeAndTheMillis) {
	TestSupport::TestSystem *sys = static_cast<TestSupport::TestSystem *>(g_system);
	TimeDate td = {};
	td.tm_sec = 1;
	td.tm_min = 2;
	td.tm_hour = 3;
	td.tm_mday = 4;
	td.tm_mon = 5;
	td.tm_year = 126;
	sys->setTimeAndDate(td);
	sys->setMillis(777);
	const uint32 t = 1 + 2 * 60 + 3 * 3600 + 4 * 86400 + 5 * 2678400u + 126 * 31622400u;
	EXPECT_EQ(Common::RandomSource::makeSeed(), t * 1000u + 777u);
}

} // namespace
