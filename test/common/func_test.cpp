#include "common/func.h"
#include "common/singleton.h"

#include <gtest/gtest.h>

namespace {

class Target {
public:
	int calls = 0;
	int none() { return ++calls; }
	int twice(int v) { return 2 * v; }
	int sum(int a, int b) { return a + b; }
};

TEST(Functor, MemberForwardsToTheObject) {
	Target t;
	Common::Functor0Mem<int, Target> f0(&t, &Target::none);
	Common::Functor1Mem<int, int, Target> f1(&t, &Target::twice);
	Common::Functor2Mem<int, int, int, Target> f2(&t, &Target::sum);
	const Common::Functor1<int, int> &asBase = f1;
	EXPECT_TRUE(f0.isValid());
	EXPECT_EQ(f0(), 1);
	EXPECT_EQ(asBase(21), 42);
	EXPECT_EQ(f2(2, 3), 5);

	Common::Functor1Mem<int, int, Target> unbound(nullptr, &Target::twice);
	EXPECT_FALSE(unbound.isValid());
	Common::Functor1Mem<int, int, Target> noMethod(&t, nullptr);
	EXPECT_FALSE(noMethod.isValid());
}

class Manager : public Common::Singleton<Manager> {
	friend class Common::Singleton<Manager>;
	Manager() { ++made; }

public:
	static int made;
	int value = 0;
};
int Manager::made = 0;

TEST(Singleton, MadeOnFirstRequestUntilDestroyed) {
	Manager::made = 0;
	EXPECT_FALSE(Manager::hasInstance());
	Manager::instance().value = 3;
	EXPECT_EQ(Manager::instance().value, 3);
	EXPECT_EQ(Manager::made, 1);
	Manager::destroy();
	EXPECT_FALSE(Manager::hasInstance());
	EXPECT_EQ(Manager::instance().value, 0);
	EXPECT_EQ(Manager::made, 2);
	Manager::destroy();
}

} // namespace
