#ifndef GRAPHICS_BLIT_CPU_FEATURES_H
#define GRAPHICS_BLIT_CPU_FEATURES_H

// Which instruction-set forms the blit loops (and the HQ scaler's blocks) may use. The plain
// forms are always there; the AVX2 forms are compiled per function or file, so the rest of the
// program stays baseline.

#include "common/types.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VANTREL_BLIT_AVX2 1
#define VANTREL_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VANTREL_BLIT_AVX2 0
#define VANTREL_TARGET_AVX2
#endif

#define VANTREL_ALWAYS_INLINE inline __attribute__((always_inline))

namespace Graphics {
namespace Internal {

// True when the processor has AVX2 and the vector forms are not switched off.
bool useAvx2();

// Switches the vector forms off (false) or back to the processor's choice (true), so that
// tests can run the plain forms on any machine.
void allowVectorBlits(bool allow);

} // namespace Internal
} // namespace Graphics

#endif
