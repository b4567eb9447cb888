#include "common/mutex.h"

#include "common/debug.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Records the order of lock and unlock calls against the trace lines.
class RecordingMutex : public Common::MutexInternal {
public:
	explicit RecordingMutex(TestSupport::LogCapture &log) : _log(log) {}
	bool lock() override {
		_events.push_back("lock after " + std::to_string(_log.debugLines().size()));
		return true;
	}
	bool unlock() override {
		_events.push_back("unlock after " + std::to_string(_log.debugLines().size()));
		return true;
	}
	std::vector<std::string> _events;

private:
	TestSupport::LogCapture &_log;
};

} // namespace

TEST(StackLock, NamedLockTracesAtLevelSixAroundTheLock) {
	TestSupport::LogCapture log;
	g_debugLevel = 6;
	RecordingMutex mutex(log);
	{
		Common::StackLock lock(&mutex, "queue");
		EXPECT_THAT(log.debugLines(), ElementsAre("Locking mutex queue\n"));
	}
	EXPECT_THAT(log.debugLines(), ElementsAre("Locking mutex queue\n", "Unlocking mutex queue\n"));
	EXPECT_THAT(mutex._events, ElementsAre("lock after 1", "unlock after 2"));
}

TEST(StackLock, TracesNeedLevelSixAndAName) {
	struct Case {
		int debugLevel;
		const char *name;
		size_t lines;
	};
	const Case cases[] = {
	    {11, nullptr, 0}, // anonymous locks never trace
	    {5, "named", 0},
	    {6, "named", 2},
	};
	for (const Case &c : cases) {
		TestSupport::LogCapture log;
		g_debugLevel = c.debugLevel;
		Common::Mutex mutex;
		{ Common::StackLock lock(mutex, c.name); }
		EXPECT_EQ(log.debugLines().size(), c.lines) << c.debugLevel;
	}
}

// No sleeps: the other thread notes, once it holds the mutex, whether this one had already
// given it up for good. Entering early, while it was held once or twice, shows in that note.
TEST(Mutex, TestSystemMutexIsRecursiveAndExclusive) {
	TestSupport::LogCapture log;
	Common::Mutex mutex;
	EXPECT_TRUE(mutex.lock());
	EXPECT_TRUE(mutex.lock()); // the holder may lock again
	std::atomic<bool> released(false);
	bool releasedWhenEntered = false;
	std::thread other([&] {
		Common::StackLock lock(mutex);
		releasedWhenEntered = released.load();
	});
	EXPECT_TRUE(mutex.unlock()); // still held once
	released = true;
	EXPECT_TRUE(mutex.unlock());
	other.join();
	EXPECT_TRUE(releasedWhenEntered);
}

// Two threads adding under the lock lose no increment.
TEST(Mutex, GuardsACounterAcrossThreads) {
	TestSupport::LogCapture log;
	Common::Mutex mutex;
	long counter = 0;
	auto add = [&] {
		for (int i = 0; i < 20000; ++i) {
			Common::StackLock lock(mutex);
			++counter;
		}
	};
	std::thread a(add), b(add);
	a.join();
	b.join();
	EXPECT_EQ(counter, 40000);
}

TEST(MutexDeathTest, NeedsASystem) {
	EXPECT_DEATH(
	    {
		    g_system = nullptr;
		    Common::Mutex mutex;
	    },
	    "g_system");
}
