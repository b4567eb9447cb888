#ifndef BACKENDS_TIMER_DEFAULT_DEFAULT_TIMER_H
#define BACKENDS_TIMER_DEFAULT_DEFAULT_TIMER_H

#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/mutex.h"
#include "common/timer.h"

class OSystem;
struct TimerSlot;

// Keeps the installed procedures in a queue ordered by due time and runs the due ones when
// handler is called; a procedure that fell behind runs once per missed period. Due times
// are milliseconds of g_system->getMillis and are compared so that the counter may wrap.
class DefaultTimerManager : public Common::TimerManager {
public:
	DefaultTimerManager();
	~DefaultTimerManager() override;

	bool installTimerProc(TimerProc proc, int32 interval, void *refCon, const Common::String &id) override;
	void removeTimerProc(TimerProc proc) override;

	// Runs every procedure that is due by the system's clock, under the lock, and returns.
	virtual void handler();
	// Stops the thread that calls the handler, if the manager has one: when it returns, no
	// procedure runs any more. For good; the procedures stay installed.
	virtual void stopThread() {}

protected:
	// The same at the given time of the clock; calls nothing of the system object, so a
	// timer thread may run it while that object is torn down.
	void runDue(uint32 now);
	// Called under the lock after every install and removal: whether a procedure is left.
	// A manager with a thread of its own lets it rest while there is nothing to run.
	virtual void proceduresChanged(bool /*any*/) {}
	Common::Mutex &mutex() { return _mutex; }

private:
	typedef Common::HashMap<Common::String, TimerProc, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>
	    TimerSlotMap;

	// The clock; kept, since the handler may run while the system object is torn down.
	OSystem *_system;
	Common::Mutex _mutex;
	TimerSlotMap _callbacks;
	TimerSlot *_head; // a dummy slot; the real ones follow in order of due time
};

#endif
