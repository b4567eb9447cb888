/*
 * Forwards locking to a platform mutex that Mutex gets from g_system and deletes; StackLock
 * borrows it, locks in its constructor and unlocks in its destructor.
 */
#include "common/mutex.h"

#include "common/debug.h"
#include "common/system.h"

namespace Common {

Mutex::Mutex() {
	assert(g_system);
	_mutex = g_system->createMutex();
}

Mutex::~Mutex() {
	delete _mutex;
}

bool Mutex::lock() {
	return _mutex->lock();
}

bool Mutex::unlock() {
	return _mutex->unlock();
}

StackLock::StackLock(Mutex &mutex, const char *mutexName) : _mutex(mutex._mutex), _mutexName(mutexName) {
	lock();
}

StackLock::StackLock(MutexInternal *mutex, const char *mutexName) : _mutex(mutex), _mutexName(mutexName) {
	lock();
}

StackLock::~StackLock() {
	unlock();
}

void StackLock::lock() {
	// Logged before the wait, so a blocked thread has already named its mutex.
	if (_mutexName != nullptr)
		debug(6, "Locking mutex %s", _mutexName);
	_mutex->lock();
}

void StackLock::unlock() {
	if (_mutexName != nullptr)
		debug(6, "Unlocking mutex %s", _mutexName);
	_mutex->unlock();
}

} // namespace Common
