// The timer's catch-up burst: the handler comes 50 ms late with ten 1 ms procedures due,
// so one call runs 500 procedures, all under the timer's lock. The time of one call is the
// time the lock is held. The peer is the same catch-up over a binary heap under std::mutex.
#include "backends/timer/default/default-timer.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <queue>
#include <vector>

namespace {

const int kProcedures = 10;
const int kIntervalMicros = 1000;
const uint32 kLateMillis = 50;

volatile uint64_t g_runs = 0;

void tick(void *refCon) {
	g_runs = g_runs + (uintptr_t)refCon;
}

template<int N>
void proc(void *refCon) {
	tick(refCon);
}

void CatchUpOurs(benchmark::State &state) {
	TestSupport::TestSystem system;
	OSystem *previous = g_system;
	g_system = &system;
	{
		DefaultTimerManager timer;
		Common::TimerManager::TimerProc procs[kProcedures] = {proc<0>, proc<1>, proc<2>, proc<3>, proc<4>,
		                                                      proc<5>, proc<6>, proc<7>, proc<8>, proc<9>};
		for (int i = 0; i < kProcedures; ++i)
			timer.installTimerProc(procs[i], kIntervalMicros, (void *)(uintptr_t)1, Common::String::format("p%d", i));
		for (auto _ : state) {
			system.advanceMillis(kLateMillis);
			timer.handler();
		}
	}
	state.counters["procedures_per_burst"] = (double)(kProcedures * kLateMillis * 1000 / kIntervalMicros);
	g_system = previous;
}

struct HeapSlot {
	uint32 due;
	uint32 order; // keeps equal due times in insertion order
	int32 interval;
	void (*callback)(void *);
	void *refCon;
	bool operator>(const HeapSlot &o) const {
		const int32 d = (int32)(due - o.due);
		return d != 0 ? d > 0 : order > o.order;
	}
};

void CatchUpPeer(benchmark::State &state) {
	std::mutex lock;
	std::priority_queue<HeapSlot, std::vector<HeapSlot>, std::greater<HeapSlot>> queue;
	uint32 now = 0, order = 0;
	for (int i = 0; i < kProcedures; ++i)
		queue.push(HeapSlot{(uint32)(kIntervalMicros / 1000), order++, kIntervalMicros, tick, (void *)(uintptr_t)1});
	for (auto _ : state) {
		now += kLateMillis;
		std::lock_guard<std::mutex> guard(lock);
		while (!queue.empty() && (int32)(queue.top().due - now) < 0) {
			HeapSlot slot = queue.top();
			queue.pop();
			slot.due += slot.interval / 1000;
			slot.order = order++;
			queue.push(slot);
			slot.callback(slot.refCon);
		}
	}
}

BENCHMARK(CatchUpOurs)->Name("timer_catch_up_50ms_10_procs/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(CatchUpPeer)->Name("timer_catch_up_50ms_10_procs/peer")->Unit(benchmark::kMicrosecond);

} // namespace
