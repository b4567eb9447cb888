#ifndef BACKENDS_GRAPHICS_RUNNING_ENGINE_H
#define BACKENDS_GRAPHICS_RUNNING_ENGINE_H

// The running engine as the graphics outputs see it; the engine framework sits above the
// backends, so these answer "no engine" where it is not linked in.

namespace GUI {
class Debugger;
}

bool engineIsRunning();
bool engineDrawsAnyResolution();
// Null without a running engine or without its debugger; none is made here.
GUI::Debugger *runningEngineDebugger();

#endif
