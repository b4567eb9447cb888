#ifndef COMMON_SINGLETON_H
#define COMMON_SINGLETON_H

// Base of the program's managers: class FooManager : public Common::Singleton<FooManager>.
// The one instance is made on first request and lives until destroy().
// A manager with a private constructor names Common::Singleton<FooManager> a friend.

#include "common/noncopyable.h"

namespace Common {

template<class T>
class Singleton : NonCopyable {
private:
	static T *_singleton;

public:
	static bool hasInstance() { return _singleton != nullptr; }

	static T &instance() {
		if (!_singleton)
			_singleton = new T();
		return *_singleton;
	}

	static void destroy() {
		T *old = _singleton;
		_singleton = nullptr;
		delete old;
	}

protected:
	Singleton() {}
	virtual ~Singleton() {}
};

template<class T>
T *Singleton<T>::_singleton = nullptr;

} // namespace Common

#endif
