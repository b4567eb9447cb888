#include "backends/timer/sdl/sdl-timer.h"

#include "common/textconsole.h"

Uint32 SdlTimerManager::timerCallback(Uint32 interval, void *param) {
	// SDL's ticks are the system's clock. No virtual call: the manager may be in its
	// destructor, waiting for this thread.
	static_cast<SdlTimerManager *>(param)->runDue(SDL_GetTicks());
	return interval;
}

SdlTimerManager::SdlTimerManager() : _timerID(0), _subsystemStarted(false), _stopped(false) {
	if (SDL_InitSubSystem(SDL_INIT_TIMER) == -1)
		error("Could not initialize SDL: %s", SDL_GetError());
	_subsystemStarted = true;
}

SdlTimerManager::~SdlTimerManager() {
	stopThread();
}

void SdlTimerManager::proceduresChanged(bool any) {
	// SDL runs its timer callbacks outside its own locks, so arming and disarming under ours
	// cannot deadlock with a handler that waits for ours, even from inside a procedure.
	if (any && !_timerID && !_stopped) {
		_timerID = SDL_AddTimer(10, &timerCallback, this);
		if (!_timerID)
			warning("Could not add the SDL timer: %s", SDL_GetError());
	} else if (!any && _timerID) {
		// A callback already under way finds nothing due.
		SDL_RemoveTimer(_timerID);
		_timerID = 0;
	}
}

bool SdlTimerManager::isTicking() {
	Common::StackLock lock(mutex());
	return _timerID != 0;
}

void SdlTimerManager::stopThread() {
	if (!_subsystemStarted)
		return;
	SDL_TimerID id;
	{
		Common::StackLock lock(mutex());
		id = _timerID;
		_timerID = 0;
		_stopped = true;
	}
	// A callback already under way survives the removal; quitting the subsystem that this
	// manager started joins SDL's timer thread, so no handler runs past this point. Not under
	// the lock: that callback may be waiting for it.
	if (id)
		SDL_RemoveTimer(id);
	SDL_QuitSubSystem(SDL_INIT_TIMER);
	_subsystemStarted = false;
}
