#ifndef TEST_GRAPHICS_OPENGL_UNCOUNTED_DRIVER_H
#define TEST_GRAPHICS_OPENGL_UNCOUNTED_DRIVER_H

// While a DriverUncounted is alive, every GL call made through the loaded pointers runs inside
// an AllocationCounter::Excluded scope: what the driver allocates for itself is not counted
// as an allocation of ours.

#include "graphics/opengl/opengl-sys.h"

#include "support/allocation_probe.h"

namespace TestGL {

template<class F>
struct Uncounted;
template<class R, class... A>
struct Uncounted<R (*)(A...)> {
	template<R (**real)(A...)>
	static R call(A... a) {
		TestSupport::AllocationCounter::Excluded driver;
		return (*real)(a...);
	}
};

#define TESTGL_UNCOUNTED_REAL(name) static vantrel_gl_##name##_t uncounted_##name;
VANTREL_GL_FUNCTIONS(TESTGL_UNCOUNTED_REAL)
#undef TESTGL_UNCOUNTED_REAL

class DriverUncounted {
public:
	DriverUncounted() {
#define TESTGL_UNCOUNTED_SWAP(name)                                                                                    \
	uncounted_##name = glad_##name;                                                                                    \
	if (glad_##name)                                                                                                   \
		glad_##name = &Uncounted<vantrel_gl_##name##_t>::call<&uncounted_##name>;
		VANTREL_GL_FUNCTIONS(TESTGL_UNCOUNTED_SWAP)
#undef TESTGL_UNCOUNTED_SWAP
	}
	~DriverUncounted() {
#define TESTGL_UNCOUNTED_RESTORE(name) glad_##name = uncounted_##name;
		VANTREL_GL_FUNCTIONS(TESTGL_UNCOUNTED_RESTORE)
#undef TESTGL_UNCOUNTED_RESTORE
	}
	DriverUncounted(const DriverUncounted &) = delete;
	DriverUncounted &operator=(const DriverUncounted &) = delete;
};

} // namespace TestGL

#endif
