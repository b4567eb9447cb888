#ifndef TEST_SUPPORT_SCOPED_FS_SYSTEM_H
#define TEST_SUPPORT_SCOPED_FS_SYSTEM_H

// A test system over its own file system (it takes the factory), installed as g_system for
// its scope.

#include "support/test_system.h"

namespace TestSupport {

class ScopedFsSystem : public TestSystem {
public:
	explicit ScopedFsSystem(FilesystemFactory *factory) : _previous(g_system) {
		_fsFactory = factory;
		g_system = this;
	}
	~ScopedFsSystem() override { g_system = _previous; }

private:
	OSystem *_previous;
};

} // namespace TestSupport

#endif
