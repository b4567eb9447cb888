#ifndef GRAPHICS_VECTOR_RENDERER_SIMD_H
#define GRAPHICS_VECTOR_RENDERER_SIMD_H

// Whole-surface loops are written once as plain loops that the compiler vectorises, and built
// a second time for AVX2; the AVX2 build runs only where the blitters would run theirs.

#include "graphics/blit/cpu_features.h"

#define VANTREL_VR_AVX2 VANTREL_BLIT_AVX2
#define VANTREL_VR_TARGET_AVX2 VANTREL_TARGET_AVX2

#define VANTREL_VR_INLINE VANTREL_ALWAYS_INLINE

namespace Graphics {

// The processor has AVX2 and the vector forms are not switched off (see allowVectorBlits).
inline bool processorHasAVX2() {
	return Internal::useAvx2();
}

} // namespace Graphics

#endif
