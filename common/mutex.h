#ifndef COMMON_MUTEX_H
#define COMMON_MUTEX_H

#include "common/noncopyable.h"
#include "common/types.h"

// Threads and their locks. The main thread runs the program; two others call back into it
// while the backend runs: the audio thread mixes, and the timer thread runs the due timer
// procedures (and paces the silent mixer when there is no audio device). What those callbacks
// may touch, each with its one lock:
// - the mixer, its channels, their rate converters and streams: the mixer's mutex;
// - a queuing stream's queue: its own mutex, taken after the mixer's;
// - the timer manager's queue and procedures: its mutex, held while the procedures run;
// - the engine's resources: the resource manager's mutex;
// - the on-screen message queue: its mutex;
// - the log: the log writer's mutex;
// - the debug channels: the debug manager's lock;
// - the strings' shared counts and the code-page tables: one lock each.
// One order: a thread that holds several of these took them in this order, so no two threads
// ever wait on each other:
//   the timer manager's (held while its procedures run), the engine's resource mutex, the
//   mixer's (which the music sequencer shares), a queuing stream's, the resource manager's
//   sound-slot lock (nothing is taken inside it).
// So code under the mixer's mutex (the audio thread's music, a sound it starts) never takes
// the resource mutex: it reaches a sound's bytes through the sound-slot lock and holds them
// by a pin, while the main thread's expiry may ask the mixer with the resource mutex held.
// Everything else (the configuration, the search path, the GUI, graphics, events, the other
// managers) belongs to the main thread. Of one kind each: an object that lives within the
// system object's life takes a Common::Mutex; one that may exist before or after it (the
// string counts, the code-page tables, the debug channels, the making of singletons, the
// conversion tables of graphics) takes a std::mutex. The shutdown stops both threads before
// any of these objects goes (OSystem::stopThreads), so a singleton is never freed while
// another thread can reach it.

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
