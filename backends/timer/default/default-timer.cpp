/*
 * Runs timer procedures from a singly linked queue sorted by due time. Installing adds a slot,
 * runDue takes due slots from the front and puts each back at its next time, and removal unlinks
 * it. All of this happens under one mutex, which its holder must be able to lock again, since
 * procedures run while it is held and may install or remove timers.
 */
#include "backends/timer/default/default-timer.h"

#include "common/system.h"
#include "common/textconsole.h"

struct TimerSlot {
	Common::TimerManager::TimerProc callback;
	void *refCon;
	Common::String id;
	int32 interval;           // microseconds, above 0
	uint32 nextFireTime;      // milliseconds of getMillis
	uint32 nextFireTimeMicro; // microseconds owed beyond nextFireTime
	TimerSlot *next;

	TimerSlot()
	    : callback(nullptr), refCon(nullptr), interval(0), nextFireTime(0), nextFireTimeMicro(0), next(nullptr) {}
};

namespace {

// The dummy head means that inserting at the front needs no special case.
void insertPrioQueue(TimerSlot *head, TimerSlot *newSlot) {
	assert(head);
	TimerSlot *slot = head;
	// Equal times keep the order of insertion: the newer goes behind.
	while (slot->next && Common::millisReached(newSlot->nextFireTime, slot->next->nextFireTime))
		slot = slot->next;
	newSlot->next = slot->next;
	slot->next = newSlot;
}

} // End of anonymous namespace

DefaultTimerManager::DefaultTimerManager() : _system(g_system), _head(new TimerSlot()) {
	assert(_system);
}

// Frees the dummy along with the real slots. A derived manager with a thread must stop it before
// this runs, as no handler may follow.
DefaultTimerManager::~DefaultTimerManager() {
	Common::StackLock lock(_mutex);
	TimerSlot *slot = _head;
	while (slot) {
		TimerSlot *next = slot->next;
		delete slot;
		slot = next;
	}
	_head = nullptr;
}

void DefaultTimerManager::handler() {
	runDue(_system->getMillis(true));
}

void DefaultTimerManager::runDue(uint32 now) {
	Common::StackLock lock(_mutex);

	// Due is strictly before now. Time is read once: a late procedure runs once for every
	// period it missed.
	while (_head->next && !Common::millisReached(_head->next->nextFireTime, now)) {
		TimerSlot *slot = _head->next;
		_head->next = slot->next;

		assert(slot->interval > 0);
		// Whole milliseconds and the remainder add up separately, so fractions are not lost. With
		// an interval of 16667, a slot due at 1016 with 667 owed moves to 1032 with 1334 owed,
		// which becomes 1033 with 334.
		slot->nextFireTime += slot->interval / 1000;
		slot->nextFireTimeMicro += slot->interval % 1000;
		if (slot->nextFireTimeMicro > 1000) {
			slot->nextFireTime += slot->nextFireTimeMicro / 1000;
			slot->nextFireTimeMicro %= 1000;
		}

		// Queued again before the call so that the procedure can remove itself; the slot may be
		// deleted by then and must not be touched after the call.
		insertPrioQueue(_head, slot);

		assert(slot->callback);
		slot->callback(slot->refCon);
	}
}

bool DefaultTimerManager::installTimerProc(TimerProc callback, int32 interval, void *refCon, const Common::String &id) {
	assert(interval > 0);
	Common::StackLock lock(_mutex);

	if (_callbacks.contains(id)) {
		if (_callbacks[id] != callback)
			error("Different callbacks are referred by same name (%s)", id.c_str());
	}
	// This also catches a repeated install under the same id, so a procedure has to be removed
	// before it is installed again.
	for (TimerSlotMap::const_iterator i = _callbacks.begin(); i != _callbacks.end(); ++i) {
		if (i->_value == callback)
			error("Same callback added twice (old name: %s, new name: %s)", i->_key.c_str(), id.c_str());
	}
	_callbacks[id] = callback;

	TimerSlot *slot = new TimerSlot();
	slot->callback = callback;
	slot->refCon = refCon;
	slot->id = id;
	slot->interval = interval;
	slot->nextFireTime = _system->getMillis(true) + interval / 1000;
	slot->nextFireTimeMicro = interval % 1000;
	insertPrioQueue(_head, slot);
	proceduresChanged(true);
	return true;
}

void DefaultTimerManager::removeTimerProc(TimerProc callback) {
	Common::StackLock lock(_mutex);

	TimerSlot *slot = _head;
	while (slot->next) {
		// After an unlink the position stays put, so the slot that moved up is tested too.
		if (slot->next->callback == callback) {
			TimerSlot *gone = slot->next;
			slot->next = gone->next;
			delete gone;
		} else {
			slot = slot->next;
		}
	}

	for (TimerSlotMap::iterator i = _callbacks.begin(); i != _callbacks.end();) {
		if (i->_value == callback)
			_callbacks.erase(i++);
		else
			++i;
	}
	proceduresChanged(_head->next != nullptr);
}
