#ifndef COMMON_MUTEX_H
#define COMMON_MUTEX_H

#include "common/noncopyable.h"
#include "common/types.h"

namespace Common {

// A platform mutex, made by OSystem::createMutex. Whether the holder may lock it again is
// the platform's choice.
class MutexInternal {
public:
	virtual ~MutexInternal() {}
	virtual bool lock() = 0;
	virtual bool unlock() = 0;
};

// The program's lock: owns one platform mutex. Needs g_system when it is created.
class Mutex : NonCopyable {
public:
	Mutex();
	~Mutex();

	bool lock();
	bool unlock();

private:
	friend class StackLock;
	MutexInternal *_mutex;
};

// Holds a mutex for the scope. A named lock traces its locking and unlocking at debug level 6.
// The mutex must outlive the lock; the name is not copied.
class StackLock : NonCopyable {
public:
	explicit StackLock(Mutex &mutex, const char *mutexName = nullptr);
	explicit StackLock(MutexInternal *mutex, const char *mutexName = nullptr);
	~StackLock();

private:
	void lock();
	void unlock();

	MutexInternal *_mutex;
	const char *_mutexName;
};

} // namespace Common

#endif
