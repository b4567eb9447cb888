#ifndef TEST_GRAPHICS_OPENGL_GUARDED_DRIVER_H
#define TEST_GRAPHICS_OPENGL_GUARDED_DRIVER_H

// While a GuardedDriver<Guard> is alive, every GL call made through the loaded pointers runs
// with a Guard alive around it: made before the call, destroyed after it. One driver of a
// Guard type at a time.

#include "graphics/opengl/opengl-sys.h"

namespace TestGL {

// The real entry points while a driver of the Guard type stands in for them.
template<class Guard>
struct GuardedEntryPoints {
#define TESTGL_GUARDED_REAL(name) static vantrel_gl_##name##_t real_##name;
	VANTREL_GL_FUNCTIONS(TESTGL_GUARDED_REAL)
#undef TESTGL_GUARDED_REAL
};
#define TESTGL_GUARDED_DEFINE(name)                                                                                    \
	template<class Guard>                                                                                              \
	vantrel_gl_##name##_t GuardedEntryPoints<Guard>::real_##name = nullptr;
VANTREL_GL_FUNCTIONS(TESTGL_GUARDED_DEFINE)
#undef TESTGL_GUARDED_DEFINE

template<class Guard, class F>
struct GuardedCall;
template<class Guard, class R, class... A>
struct GuardedCall<Guard, R (*)(A...)> {
	template<R (**real)(A...)>
	static R call(A... a) {
		Guard guard;
		return (*real)(a...);
	}
};

template<class Guard>
class GuardedDriver {
public:
	GuardedDriver() {
#define TESTGL_GUARDED_SWAP(name)                                                                                      \
	GuardedEntryPoints<Guard>::real_##name = glad_##name;                                                              \
	if (glad_##name)                                                                                                   \
		glad_##name =                                                                                                  \
		    &GuardedCall<Guard, vantrel_gl_##name##_t>::template call<&GuardedEntryPoints<Guard>::real_##name>;
		VANTREL_GL_FUNCTIONS(TESTGL_GUARDED_SWAP)
#undef TESTGL_GUARDED_SWAP
	}
	~GuardedDriver() {
#define TESTGL_GUARDED_RESTORE(name) glad_##name = GuardedEntryPoints<Guard>::real_##name;
		VANTREL_GL_FUNCTIONS(TESTGL_GUARDED_RESTORE)
#undef TESTGL_GUARDED_RESTORE
	}
	GuardedDriver(const GuardedDriver &) = delete;
	GuardedDriver &operator=(const GuardedDriver &) = delete;
};

} // namespace TestGL

#endif
