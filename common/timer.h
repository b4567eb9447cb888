#ifndef COMMON_TIMER_H
#define COMMON_TIMER_H

#include "common/noncopyable.h"
#include "common/str.h"
#include "common/types.h"

namespace Common {

// A millisecond clock that any thread may read at any time, also while the system object is
// torn down (the platform's own, SDL_GetTicks here).
typedef uint32 (*MillisClock)();

// True once now has reached due on a 32-bit millisecond clock, across the counter's wrap.
inline bool millisReached(uint32 now, uint32 due) {
	return (int32)(now - due) >= 0;
}

// Runs periodic procedures for the engine, the music drivers and the CD read-ahead. The
// procedures run on the timer's own thread.
class TimerManager : NonCopyable {
public:
	typedef void (*TimerProc)(void *refCon);

	virtual ~TimerManager() {}

	// Installs a procedure called every interval microseconds with refCon; id names it.
	virtual bool installTimerProc(TimerProc proc, int32 interval, void *refCon, const String &id) = 0;
	// Removes every installed timer of the procedure.
	virtual void removeTimerProc(TimerProc proc) = 0;
};

} // namespace Common

#endif
