/*
 * Registers the start defaults of the settings with the global configuration manager.
 */
#include "base/commandLine.h"

#include "common/config-manager.h"

namespace Base {

void registerDefaults() {
	Common::Settings::registerStartDefaults(ConfMan);
}

} // namespace Base
