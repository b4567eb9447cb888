#ifndef BACKENDS_TIMER_SDL_SDL_TIMER_H
#define BACKENDS_TIMER_SDL_SDL_TIMER_H

#include "backends/timer/default/default-timer.h"

#include <SDL.h>

// Calls the handler from an SDL timer every 10 ms, on SDL's timer thread, while at least one
// procedure is installed: with none, the thread sleeps instead of waking a hundred times a
// second for nothing.
class SdlTimerManager : public DefaultTimerManager {
public:
	SdlTimerManager();
	~SdlTimerManager() override;

	void stopThread() override;

	// Whether the 10 ms SDL timer is armed.
	bool isTicking();

protected:
	void proceduresChanged(bool any) override;

private:
	static Uint32 timerCallback(Uint32 interval, void *param);

	SDL_TimerID _timerID; // under the manager's lock
	bool _subsystemStarted;
	bool _stopped; // under the manager's lock
};

#endif
