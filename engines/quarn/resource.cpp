/*
 * Reports each expire-counter call by name to the engine's call log.
 */
#include "engines/quarn/resource.h"

#include "engines/quarn/quarn.h"

namespace Quarn {

void ResourceManager::increaseExpireCounter() {
	_vm->_callLog.record("res.increaseExpireCounter");
}

} // namespace Quarn
