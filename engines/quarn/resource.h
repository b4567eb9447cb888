#ifndef ENGINES_QUARN_RESOURCE_H
#define ENGINES_QUARN_RESOURCE_H

// The resource manager, in the least form the engine core needs until it is built: the
// frame loop's ageing step and the recursive mutex that sound code shares.

#include "common/mutex.h"

namespace Quarn {

class QuarnEngine;

class ResourceManager {
public:
	explicit ResourceManager(QuarnEngine *vm) : _vm(vm) {}
	// Ages the loaded resources by one frame.
	void increaseExpireCounter();

	Common::Mutex _resourceMutex;

private:
	QuarnEngine *_vm;
};

} // namespace Quarn

#endif
