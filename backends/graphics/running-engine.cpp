/*
 * Reads g_runningEngine afresh on each call; while it is null, both queries give false and the
 * debugger step does nothing.
 */
#include "backends/graphics/running-engine.h"

#include "engines/running-engine.h"

bool engineIsRunning() {
	return g_runningEngine != nullptr;
}

bool engineDrawsAnyResolution() {
	return g_runningEngine && g_runningEngine->hasFeature(RunningEngine::kSupportsArbitraryResolutions);
}

void runEngineDebuggerFrame() {
	if (g_runningEngine)
		g_runningEngine->runDebuggerFrame();
}
