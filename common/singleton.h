#ifndef COMMON_SINGLETON_H
#define COMMON_SINGLETON_H

// Base of the program's managers: class FooManager : public Common::Singleton<FooManager>.
// The one instance is made on first request and lives until destroy().
// A manager with a private constructor names Common::Singleton<FooManager> a friend.

#include "common/noncopyable.h"

#include <atomic>
#include <mutex>

namespace Common {

template<class T>
class Singleton : NonCopyable {
private:
	static std::atomic<T *> _singleton;

	// One lock per manager type, so that a manager's constructor may ask for another one.
	static std::mutex &creationLock() {
		static std::mutex lock;
		return lock;
	}

public:
	static bool hasInstance() { return _singleton.load(std::memory_order_acquire) != nullptr; }

	// The first request may come from any thread: the audio and timer threads ask for the
	// managers too, and two first requests at once must still make one instance.
	static T &instance() {
		T *instance = _singleton.load(std::memory_order_acquire);
		if (!instance) {
			std::lock_guard<std::mutex> guard(creationLock());
			instance = _singleton.load(std::memory_order_relaxed);
			if (!instance) {
				instance = new T();
				_singleton.store(instance, std::memory_order_release);
			}
		}
		return *instance;
	}

	// On the main thread, once no other thread can reach the instance: the shutdown stops the
	// audio and timer threads before the first manager goes.
	static void destroy() { delete _singleton.exchange(nullptr, std::memory_order_acq_rel); }

protected:
	Singleton() {}
	virtual ~Singleton() {}
};

template<class T>
std::atomic<T *> Singleton<T>::_singleton(nullptr);

} // namespace Common

#endif
