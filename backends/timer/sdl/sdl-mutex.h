#ifndef BACKENDS_TIMER_SDL_SDL_MUTEX_H
#define BACKENDS_TIMER_SDL_SDL_MUTEX_H

#include "common/mutex.h"

#include <SDL.h>

// The platform mutex behind every Common::Mutex; SDL's mutexes may be locked again by their holder.
class SdlMutexInternal : public Common::MutexInternal {
public:
	SdlMutexInternal() : _mutex(SDL_CreateMutex()) {}
	~SdlMutexInternal() override { SDL_DestroyMutex(_mutex); }

	bool lock() override { return SDL_LockMutex(_mutex) == 0; }
	bool unlock() override { return SDL_UnlockMutex(_mutex) == 0; }

private:
	SDL_mutex *_mutex;
};

#endif
