// Linked by the test programs that stand below the GUI: they show no engine dialogs.
#include "engines/engine-dialogs.h"

namespace {
const bool g_declared = EngineDialogs::declareNone();
} // namespace
