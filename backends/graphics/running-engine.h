#ifndef BACKENDS_GRAPHICS_RUNNING_ENGINE_H
#define BACKENDS_GRAPHICS_RUNNING_ENGINE_H

// The running engine as the graphics outputs see it, through the engine framework's hooks:
// "no engine" outside games.

bool engineIsRunning();
bool engineDrawsAnyResolution();
// The frame step of the running engine's debugger, where it has one; none is made here.
void runEngineDebuggerFrame();

#endif
