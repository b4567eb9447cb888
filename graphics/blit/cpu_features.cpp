/*
 * Answers whether AVX2 code may run by combining a processor check, made once on first use, with a
 * process-wide atomic switch that can be flipped at any time.
 */
#include "graphics/blit/cpu_features.h"

#include <atomic>

namespace Graphics {
namespace Internal {

namespace {

bool processorHasAvx2() {
#if VANTREL_BLIT_AVX2
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2");
#else
	return false;
#endif
}

std::atomic<bool> g_allowVector(true);

} // namespace

bool useAvx2() {
	static const bool hasAvx2 = processorHasAvx2();
	return hasAvx2 && g_allowVector.load(std::memory_order_relaxed);
}

void allowVectorBlits(bool allow) {
	g_allowVector.store(allow, std::memory_order_relaxed);
}

} // namespace Internal
} // namespace Graphics
