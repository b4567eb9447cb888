#ifndef TEST_GRAPHICS_OPENGL_UNCOUNTED_DRIVER_H
#define TEST_GRAPHICS_OPENGL_UNCOUNTED_DRIVER_H

// While a DriverUncounted is alive, every GL call made through the loaded pointers runs inside
// an AllocationCounter::Excluded scope: what the driver allocates for itself is not counted
// as an allocation of ours.

#include "support/allocation_probe.h"

#include "guarded_driver.h"

namespace TestGL {

typedef GuardedDriver<TestSupport::AllocationCounter::Excluded> DriverUncounted;

} // namespace TestGL

#endif
