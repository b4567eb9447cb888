#include "common/ptr.h"

#include <gtest/gtest.h>

namespace {

struct Counted {
	static int alive;
	static int destroyed;
	Counted() { ++alive; }
	virtual ~Counted() {
		--alive;
		++destroyed;
	}
};
int Counted::alive = 0;
int Counted::destroyed = 0;

struct Derived : Counted {
	int extra = 5;
};

TEST(SharedPtr, LastReleaseDestroysOnce) {
	Counted::alive = Counted::destroyed = 0;
	{
		Common::SharedPtr<Counted> a(new Counted());
		EXPECT_EQ(a.refCount(), 1);
		{
			Common::SharedPtr<Counted> b(a), c, d;
			c = a;
			d = b;
			EXPECT_EQ(a.refCount(), 4);
			c.reset();
			EXPECT_EQ(a.refCount(), 3);
			Common::SharedPtr<Counted> &same = d;
			d = same; // self-assignment keeps the count
			EXPECT_EQ(a.refCount(), 3);
		}
		EXPECT_EQ(a.refCount(), 1);
		EXPECT_TRUE(a.unique());
		EXPECT_EQ(Counted::destroyed, 0);
	}
	EXPECT_EQ(Counted::destroyed, 1);
	EXPECT_EQ(Counted::alive, 0);

	Common::SharedPtr<Counted> empty((Counted *)nullptr);
	EXPECT_EQ(empty.refCount(), 0);
	EXPECT_FALSE(empty);
}

TEST(SharedPtr, DerivedObjectsAndCasts) {
	Counted::alive = Counted::destroyed = 0;
	{
		Common::SharedPtr<Counted> base(new Derived());
		Common::SharedPtr<Derived> derived = base.dynamicCast<Derived>();
		ASSERT_TRUE(derived);
		EXPECT_EQ(derived->extra, 5);
		EXPECT_EQ(base.refCount(), 2);
		EXPECT_TRUE(base == derived);
	}
	EXPECT_EQ(Counted::destroyed, 1);
}

TEST(SharedPtr, WeakPointersOutliveTheObject) {
	Counted::alive = Counted::destroyed = 0;
	Common::WeakPtr<Counted> weak;
	{
		Common::SharedPtr<Counted> strong(new Counted());
		weak = strong;
		Common::WeakPtr<Counted> second(weak);
		EXPECT_FALSE(weak.expired());
		Common::SharedPtr<Counted> relocked = weak.lock();
		EXPECT_EQ(strong.refCount(), 2);
	}
	EXPECT_EQ(Counted::destroyed, 1);
	EXPECT_TRUE(weak.expired());
	EXPECT_FALSE(weak.lock());
}

TEST(SharedPtr, DeleterAndArrays) {
	static int deleted;
	deleted = 0;
	struct CountingDeleter {
		void operator()(int *p) {
			++deleted;
			delete p;
		}
	};
	{
		Common::SharedPtr<int> p(new int(3), CountingDeleter());
		Common::SharedPtr<int> q = p;
	}
	EXPECT_EQ(deleted, 1);

	Common::SharedPtr<int> array(new int[16], Common::ArrayDeleter<int>());
	array.get()[15] = 1; // released with delete[] (ASan checks the pairing)
}

TEST(SharedPtr, EmptyDereferenceIsFatal) {
	Common::SharedPtr<int> p;
	EXPECT_DEATH(*p, "Assertion `_pointer' failed");
}

TEST(ScopedPtr, OwnsAndReleases) {
	Counted::alive = Counted::destroyed = 0;
	Counted *kept;
	{
		Common::ScopedPtr<Counted> a(new Counted());
		a.reset(new Counted());
		EXPECT_EQ(Counted::destroyed, 1);
		Common::ScopedPtr<Counted> b(new Counted());
		kept = b.release();
	}
	EXPECT_EQ(Counted::destroyed, 2);
	delete kept;
}

TEST(DisposablePtr, DeletesOnlyWhenItOwns) {
	Counted::alive = Counted::destroyed = 0;
	Counted borrowed;
	{
		Common::DisposablePtr<Counted> owned(new Counted(), DisposeAfterUse::YES);
		Common::DisposablePtr<Counted> notOwned(&borrowed, DisposeAfterUse::NO);
	}
	EXPECT_EQ(Counted::destroyed, 1);
}

} // namespace
