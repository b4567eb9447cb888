#include "backends/graphics/running-engine.h"

#include "engines/engine.h"

// Reached weakly: the outputs link without the engine framework (their tests do). The
// sanitizer's type check would need the engine's type information, so it is off here.
#pragma weak g_engine
#define VANTREL_ENGINE_PROBE __attribute__((no_sanitize("vptr")))

VANTREL_ENGINE_PROBE bool engineIsRunning() {
	return &g_engine != nullptr && g_engine != nullptr;
}

VANTREL_ENGINE_PROBE bool engineDrawsAnyResolution() {
	return engineIsRunning() && g_engine->hasFeature(Engine::kSupportsArbitraryResolutions);
}

VANTREL_ENGINE_PROBE GUI::Debugger *runningEngineDebugger() {
	return engineIsRunning() ? g_engine->getDebugger() : nullptr;
}
