#ifndef TEST_SUPPORT_ALLOCATION_PROBE_H
#define TEST_SUPPORT_ALLOCATION_PROBE_H

// The largest single heap allocation made while a probe is alive, through the sanitizer
// runtime's allocation hooks. Without a sanitizer runtime available() is false and the
// probe sees nothing; tests then fall back on what they can check otherwise.

#include <atomic>
#include <cstddef>
#include <pthread.h>
#include <vector>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *))
    __attribute__((weak));

namespace TestSupport {

// The runtime keeps a handful of hook slots and never frees one: each probe's hooks are
// installed once a process, and the probe switches them on and off. The hooks run on every
// thread (a driver's workers too), so what they share is atomic.
class AllocationProbe {
public:
	AllocationProbe() {
		largestRef() = 0;
		if (available()) {
			static const int installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
			(void)installed;
		}
		activeRef() = true;
	}
	~AllocationProbe() { activeRef() = false; }
	AllocationProbe(const AllocationProbe &) = delete;
	AllocationProbe &operator=(const AllocationProbe &) = delete;

	static bool available() { return __sanitizer_install_malloc_and_free_hooks != nullptr; }
	size_t largest() const { return largestRef(); }

private:
	static std::atomic<size_t> &largestRef() {
		static std::atomic<size_t> largest{0};
		return largest;
	}
	static std::atomic<bool> &activeRef() {
		static std::atomic<bool> active{false};
		return active;
	}
	static void onMalloc(const volatile void *, size_t size) {
		if (!activeRef())
			return;
		std::atomic<size_t> &largest = largestRef();
		size_t seen = largest.load();
		while (size > seen && !largest.compare_exchange_weak(seen, size)) {
		}
	}
	static void onFree(const volatile void *) {}
};

// Counts the heap allocations of one thread while the counter is alive, leaving out those made
// while an Excluded scope of that thread is open (calls into a driver that allocates for
// itself).
class AllocationCounter {
public:
	AllocationCounter() {
		state().on = false;
		state().count = 0;
		state().thread = pthread_self();
		if (AllocationProbe::available()) {
			static const int installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
			(void)installed;
		}
		state().on = true;
	}
	~AllocationCounter() { state().on = false; }
	AllocationCounter(const AllocationCounter &) = delete;
	AllocationCounter &operator=(const AllocationCounter &) = delete;

	size_t count() const { return state().count; }

	class Excluded {
	public:
		Excluded() { ++depth(); }
		~Excluded() { --depth(); }
		Excluded(const Excluded &) = delete;
		Excluded &operator=(const Excluded &) = delete;
	};

private:
	// Only the counted thread changes count; the others read on and thread.
	struct State {
		std::atomic<bool> on{false};
		std::atomic<pthread_t> thread{};
		size_t count = 0;
	};
	static State &state() {
		static State s;
		return s;
	}
	static int &depth() {
		static thread_local int d = 0;
		return d;
	}
	static void onMalloc(const volatile void *, size_t) {
		State &s = state();
		if (s.on && !depth() && pthread_equal(s.thread, pthread_self()))
			++s.count;
	}
	static void onFree(const volatile void *) {}
};

// The order in which watched blocks go back to the heap while the watch is alive: each freed
// block's index in the watched list. Up to 16 blocks.
class FreeOrder {
public:
	explicit FreeOrder(const std::vector<const void *> &watched) {
		for (size_t i = 0; i < kWatched; ++i)
			slots()[i] = i < watched.size() ? watched[i] : nullptr;
		count() = 0;
		if (AllocationProbe::available()) {
			static const int installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
			(void)installed;
		}
		active() = true;
	}
	~FreeOrder() { active() = false; }
	std::vector<int> order() const {
		std::vector<int> seen;
		for (int i = 0; i < count() && i < (int)kWatched; ++i)
			seen.push_back(freed()[i]);
		return seen;
	}

private:
	static const size_t kWatched = 16;
	static std::atomic<const void *> *slots() {
		static std::atomic<const void *> s[kWatched];
		return s;
	}
	static std::atomic<int> *freed() {
		static std::atomic<int> f[kWatched];
		return f;
	}
	static std::atomic<int> &count() {
		static std::atomic<int> c{0};
		return c;
	}
	static std::atomic<bool> &active() {
		static std::atomic<bool> a{false};
		return a;
	}
	static void onMalloc(const volatile void *, size_t) {}
	static void onFree(const volatile void *p) {
		if (!active())
			return;
		// Each watched block counts at its first free only: a runtime without quarantine may hand
		// the same address out again, and that block's free is not the manager's.
		for (size_t i = 0; i < kWatched; ++i) {
			const void *expected = (const void *)p;
			if (expected && slots()[i].compare_exchange_strong(expected, nullptr)) {
				const int at = count()++;
				if (at < (int)kWatched)
					freed()[at] = (int)i;
			}
		}
	}
};

} // namespace TestSupport

#endif
