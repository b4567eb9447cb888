#ifndef GRAPHICS_VECTOR_RENDERER_SIMD_H
#define GRAPHICS_VECTOR_RENDERER_SIMD_H

// Whole-surface loops are written once as plain loops that the compiler vectorises, and built
// a second time for AVX2; the AVX2 build runs only where the processor has it.

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define VANTREL_VR_AVX2 1
#define VANTREL_VR_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define VANTREL_VR_AVX2 0
#define VANTREL_VR_TARGET_AVX2
#endif

#if defined(__GNUC__) || defined(__clang__)
#define VANTREL_VR_INLINE inline __attribute__((always_inline))
#else
#define VANTREL_VR_INLINE inline
#endif

namespace Graphics {

inline bool processorHasAVX2() {
#if VANTREL_VR_AVX2
	static const bool has = [] {
		__builtin_cpu_init();
		return __builtin_cpu_supports("avx2") != 0;
	}();
	return has;
#else
	return false;
#endif
}

} // namespace Graphics

#endif
