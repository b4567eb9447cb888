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

TEST(Mutex, TestSystemMutexIsRecursiveAndExclusive) {
	TestSupport::LogCapture log;
	Common::Mutex mutex;
	EXPECT_TRUE(mutex.lock());
	EXPECT_TRUE(mutex.lock()); // the holder may lock again
	std::atomic<bool> entered(false);
	std::thread other([&] {
		Common::StackLock lock(mutex);
		entered = true;
	});
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_FALSE(entered);
	EXPECT_TRUE(mutex.unlock());
	std::this_thread::sleep_for(std::chrono::milliseconds(5));
	EXPECT_FALSE(entered); // still held once
	EXPECT_TRUE(mutex.unlock());
	other.join();
	EXPECT_TRUE(entered);
}

TEST(MutexDeathTest, NeedsASystem) {
	EXPECT_DEATH(
	    {
		    g_system = nullptr;
		    Common::Mutex mutex;
	    },
	    "g_system");
}
