#ifndef TEST_SUPPORT_ALLOCATION_PROBE_H
#define TEST_SUPPORT_ALLOCATION_PROBE_H

// The largest single heap allocation made while a probe is alive, through the sanitizer
// runtime's allocation hooks. Without a sanitizer runtime available() is false and the
// probe sees nothing; tests then fall back on what they can check otherwise.

#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *))
    __attribute__((weak));

namespace TestSupport {

class AllocationProbe {
public:
	AllocationProbe() {
		largestRef() = 0;
		if (available())
			__sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree);
	}
	~AllocationProbe() {
		if (available())
			__sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
	}
	AllocationProbe(const AllocationProbe &) = delete;
	AllocationProbe &operator=(const AllocationProbe &) = delete;

	static bool available() { return __sanitizer_install_malloc_and_free_hooks != nullptr; }
	size_t largest() const { return largestRef(); }

private:
	static size_t &largestRef() {
		static size_t largest = 0;
		return largest;
	}
	static void onMalloc(const volatile void *, size_t size) {
		if (size > largestRef())
			largestRef() = size;
	}
	static void onFree(const volatile void *) {}
};

} // namespace TestSupport

#endif
