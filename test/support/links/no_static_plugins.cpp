// Linked by the test programs that stand below the start-up library: they have no table of the
// program's plug-ins, only the registries their tests fill.
#include "base/plugins.h"

namespace {
const bool g_declared = PluginManager::declareNoStaticPlugins();
} // namespace
