#include "backends/timer/sdl/sdl-timer.h"

#include "common/textconsole.h"

Uint32 SdlTimerManager::timerCallback(Uint32 interval, void *param) {
	// SDL's ticks are the system's clock. No virtual call: the manager may be in its
	// destructor, waiting for this thread.
	static_cast<SdlTimerManager *>(param)->runDue(SDL_GetTicks());
	return interval;
}

SdlTimerManager::SdlTimerManager() : _timerID(0), _subsystemStarted(false) {
	if (SDL_InitSubSystem(SDL_INIT_TIMER) == -1)
		error("Could not initialize SDL: %s", SDL_GetError());
	_subsystemStarted = true;
	_timerID = SDL_AddTimer(10, &timerCallback, this);
	if (!_timerID)
		warning("Could not add the SDL timer: %s", SDL_GetError());
}

SdlTimerManager::~SdlTimerManager() {
	stopThread();
}

void SdlTimerManager::stopThread() {
	if (!_subsystemStarted)
		return;
	// A callback already under way survives the removal; quitting the subsystem that this
	// manager started joins SDL's timer thread, so no handler runs past this point.
	SDL_RemoveTimer(_timerID);
	_timerID = 0;
	SDL_QuitSubSystem(SDL_INIT_TIMER);
	_subsystemStarted = false;
}
