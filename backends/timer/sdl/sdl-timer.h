#ifndef BACKENDS_TIMER_SDL_SDL_TIMER_H
#define BACKENDS_TIMER_SDL_SDL_TIMER_H

#include "backends/timer/default/default-timer.h"

#include <SDL.h>

// Calls the handler from an SDL timer every 10 ms, on SDL's timer thread.
class SdlTimerManager : public DefaultTimerManager {
public:
	SdlTimerManager();
	~SdlTimerManager() override;

	void stopThread() override;

private:
	static Uint32 timerCallback(Uint32 interval, void *param);

	SDL_TimerID _timerID;
	bool _subsystemStarted;
};

#endif
