#include "backends/timer/default/default-timer.h"
#include "backends/timer/sdl/sdl-timer.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL.h>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

// Each procedure appends its name and the clock to the shared record when it runs.
struct Record {
	TestSupport::TestSystem *clock;
	std::vector<std::string> runs;
};
Record *g_record = nullptr;

template<int N>
void proc(void *refCon) {
	g_record->runs.push_back(std::string(static_cast<const char *>(refCon)) + "@" +
	                         std::to_string(g_record->clock->getMillis()));
}

class DefaultTimerTest : public testing::Test {
protected:
	DefaultTimerTest() {
		_record.clock = &_log.system();
		g_record = &_record;
	}
	~DefaultTimerTest() override { g_record = nullptr; }

	void at(uint32 millis) {
		_log.system().setMillis(millis);
		_timer.handler();
	}

	TestSupport::LogCapture _log;
	Record _record;
	DefaultTimerManager _timer;
};

TEST_F(DefaultTimerTest, OwedMicrosecondsCarryOnlyAboveOneMillisecond) {
	_log.system().setMillis(100);
	static char a[] = "a";
	_timer.installTimerProc(proc<0>, 1500, a, "a");
	// Due at 101 with 500 us owed, then 102 with 1000 owed (not carried), then 104 with 500.
	at(101);
	EXPECT_TRUE(_record.runs.empty()) << "due times are passed, not reached";
	at(102);
	at(103);
	at(104);
	at(105);
	EXPECT_THAT(_record.runs, ElementsAre("a@102", "a@103", "a@105"));
}

TEST_F(DefaultTimerTest, EqualDueTimesRunInTheOrderTheyWereQueued) {
	static char a[] = "a", b[] = "b", c[] = "c";
	_timer.installTimerProc(proc<0>, 10000, a, "a");
	_timer.installTimerProc(proc<1>, 10000, b, "b");
	_timer.installTimerProc(proc<2>, 5000, c, "c");
	at(11);
	// c ran at 5 and was queued again for 10, behind a and b that were queued for 10 before it.
	EXPECT_THAT(_record.runs, ElementsAre("c@11", "a@11", "b@11", "c@11"));
}

TEST_F(DefaultTimerTest, ALateHandlerCatchesUpEveryMissedPeriodInDueOrder) {
	static char a[] = "a", b[] = "b";
	_timer.installTimerProc(proc<0>, 10000, a, "a");
	_timer.installTimerProc(proc<1>, 20000, b, "b");
	at(51);
	// a is due at 10, 20, 30, 40, 50 and b at 20, 40; a late a queued again for 20 or 40
	// goes behind the b already waiting there.
	EXPECT_THAT(_record.runs, ElementsAre("a@51", "b@51", "a@51", "a@51", "b@51", "a@51", "a@51"));
}

TEST_F(DefaultTimerTest, DueTimesCompareAcrossTheWrapOfTheClock) {
	static char a[] = "a";
	_log.system().setMillis(0xFFFFFFF0u);
	_timer.installTimerProc(proc<0>, 10000, a, "a");
	// Due at 0xFFFFFFFA: the clock at 0xFFFFFFF5 is before it, at 3 (wrapped) after it.
	at(0xFFFFFFF5u);
	EXPECT_TRUE(_record.runs.empty());
	at(3);
	EXPECT_THAT(_record.runs, ElementsAre("a@3"));
	// The next due time, 4, wrapped as well: a clock of 4 has not passed it.
	at(4);
	EXPECT_EQ(_record.runs.size(), 1u);
}

TEST_F(DefaultTimerTest, RemovingStopsEveryTimerOfTheProcedureAndFreesItsName) {
	static char a[] = "a", b[] = "b";
	_timer.installTimerProc(proc<0>, 10000, a, "a");
	_timer.installTimerProc(proc<1>, 10000, b, "b");
	_timer.removeTimerProc(proc<0>);
	_timer.removeTimerProc(proc<2>); // not installed: nothing changes
	at(11);
	EXPECT_THAT(_record.runs, ElementsAre("b@11"));
	// Removed, the procedure may come back, under another name too.
	_timer.installTimerProc(proc<0>, 10000, a, "again");
	at(22);
	EXPECT_THAT(_record.runs, ElementsAre("b@11", "b@22", "a@22"));
}

TEST(DefaultTimerDeathTest, MisuseEndsTheProgram) {
	TestSupport::LogCapture log;
	static char a[] = "a";
	EXPECT_DEATH(
	    {
		    DefaultTimerManager timer;
		    timer.installTimerProc(proc<0>, 0, a, "a");
	    },
	    "Assertion `interval > 0' failed");
	// Two installs: the second of the same or another procedure under the given names.
	const struct {
		const char *first, *second;
		bool sameProcedure;
		const char *message;
	} cases[] = {
	    {"Music", "music", false, "Different callbacks are referred by same name \\(music\\)!"},
	    {"one", "two", true, "Same callback added twice \\(old name: one, new name: two\\)!"},
	    {"one", "one", true, "Same callback added twice \\(old name: one, new name: one\\)!"},
	};
	for (const auto &c : cases) {
		EXPECT_DEATH(
		    {
			    DefaultTimerManager timer;
			    timer.installTimerProc(proc<0>, 1000, a, c.first);
			    timer.installTimerProc(c.sameProcedure ? proc<0> : proc<1>, 1000, a, c.second);
		    },
		    c.message);
	}
}

// A system whose clock is SDL's, as the real backend's.
class SdlClockSystem : public TestSupport::TestSystem {
public:
	uint32 getMillis(bool) override { return SDL_GetTicks(); }
};

struct Counter {
	std::mutex lock;
	std::condition_variable changed;
	int count = 0;
};

void countProc(void *refCon) {
	Counter *counter = static_cast<Counter *>(refCon);
	std::lock_guard<std::mutex> guard(counter->lock);
	++counter->count;
	counter->changed.notify_all();
}

// The real timer thread, on SDL's clock as the real backend's.
class SdlTimerManagerTest : public testing::Test {
protected:
	void SetUp() override {
		_previous = g_system;
		g_system = &_system;
		ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
	}
	void TearDown() override {
		SDL_QuitSubSystem(SDL_INIT_TIMER);
		g_system = _previous;
	}

	SdlClockSystem _system;
	OSystem *_previous = nullptr;
};

TEST_F(SdlTimerManagerTest, ATenMillisecondProcedureRunsAHundredTimesASecond) {
	Counter counter;
	uint32 start, reached;
	{
		SdlTimerManager timer;
		start = SDL_GetTicks();
		timer.installTimerProc(countProc, 10000, &counter, "count");
		std::unique_lock<std::mutex> guard(counter.lock);
		ASSERT_TRUE(counter.changed.wait_for(guard, std::chrono::seconds(60), [&] { return counter.count >= 100; }));
		reached = SDL_GetTicks();
		guard.unlock();
		timer.removeTimerProc(countProc);
	}
	// The hundredth run is due 1000 ms after the start; it never comes early, and a loaded
	// machine makes the handler catch up rather than drop runs.
	EXPECT_GE(reached - start, 1000u);
	EXPECT_GE(counter.count, 100);
}

void otherCountProc(void *refCon) {
	countProc(refCon);
}

// Removes itself from inside the handler, on the timer thread, once it ran.
struct SelfRemoving {
	SdlTimerManager *timer;
	Counter counter;
};

void selfRemovingProc(void *refCon) {
	SelfRemoving *s = static_cast<SelfRemoving *>(refCon);
	s->timer->removeTimerProc(selfRemovingProc);
	countProc(&s->counter);
}

bool waitForCount(Counter &counter, int n) {
	std::unique_lock<std::mutex> guard(counter.lock);
	return counter.changed.wait_for(guard, std::chrono::seconds(60), [&] { return counter.count >= n; });
}

TEST_F(SdlTimerManagerTest, TicksOnlyWhileAProcedureIsInstalled) {
	{
		SdlTimerManager timer;
		EXPECT_FALSE(timer.isTicking());

		Counter first, second;
		timer.installTimerProc(countProc, 10000, &first, "first");
		EXPECT_TRUE(timer.isTicking());
		ASSERT_TRUE(waitForCount(first, 2));
		timer.installTimerProc(otherCountProc, 10000, &second, "second");
		timer.removeTimerProc(countProc);
		EXPECT_TRUE(timer.isTicking()) << "one procedure is left";
		timer.removeTimerProc(otherCountProc);
		EXPECT_FALSE(timer.isTicking());
		timer.removeTimerProc(countProc);
		EXPECT_FALSE(timer.isTicking()) << "removing what is not there arms nothing";

		// Installed again, it runs again; removed from inside its own run, the timer rests.
		const int before = [&] {
			std::lock_guard<std::mutex> guard(first.lock);
			return first.count;
		}();
		timer.installTimerProc(countProc, 10000, &first, "first");
		ASSERT_TRUE(waitForCount(first, before + 1));
		timer.removeTimerProc(countProc);

		SelfRemoving self;
		self.timer = &timer;
		timer.installTimerProc(selfRemovingProc, 10000, &self, "self");
		ASSERT_TRUE(waitForCount(self.counter, 1));
		EXPECT_FALSE(timer.isTicking());

		// After the thread stopped, an install arms nothing.
		timer.stopThread();
		timer.installTimerProc(countProc, 10000, &first, "first");
		EXPECT_FALSE(timer.isTicking());
	}
}

} // namespace
