#include "common/config-manager.h"
#include "common/random.h"
#include "common/system.h"

#include "support/test_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The answers come from the script beside the fixture, which works them out from the
// generator's definition on its own, so a slip here and in the code cannot agree.
TEST(RandomSource, SequenceMatchesTheIndependentlyComputedOne) {
	Common::RandomSource rnd("test");
	rnd.setSeed(0);
	EXPECT_EQ(rnd.getSeed(), 1u); // a zero state never exists
	rnd.setSeed(0x12345678);
	std::ifstream in(VANTREL_TEST_DATA_DIR "/fixtures/common/random_sequence.txt");
	ASSERT_TRUE(in.good());
	std::string line;
	int requests = 0;
	while (std::getline(in, line)) {
		SCOPED_TRACE(line);
		std::istringstream fields(line);
		std::string op;
		fields >> op;
		if (op == "number") {
			uint32 top, value;
			fields >> top >> value;
			EXPECT_EQ(rnd.getRandomNumber(top), value);
		} else if (op == "bit") {
			uint32 value;
			fields >> value;
			EXPECT_EQ(rnd.getRandomBit(), value);
		} else if (op == "range") {
			uint32 low, high, value;
			fields >> low >> high >> value;
			EXPECT_EQ(rnd.getRandomNumberRng(low, high), value);
		} else if (op == "signed") {
			int32 low, high, value;
			fields >> low >> high >> value;
			EXPECT_EQ(rnd.getRandomNumberRngSigned(low, high), value);
		} else {
			ASSERT_EQ(op, "seed");
			uint32 value;
			fields >> value;
			EXPECT_EQ(rnd.getSeed(), value);
		}
		ASSERT_FALSE(fields.fail());
		++requests;
	}
	EXPECT_EQ(requests, 71);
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
