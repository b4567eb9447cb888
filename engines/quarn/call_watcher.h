#ifndef ENGINES_QUARN_CALL_WATCHER_H
#define ENGINES_QUARN_CALL_WATCHER_H

// The seam through which a test watches the calls into the subsystems that still stand in
// their least form. Only tests install a watcher; the program has none, so each call costs a
// test of a null pointer.

#include <initializer_list>

namespace Quarn {

class CallWatcher {
public:
	virtual ~CallWatcher() {}
	// The name is a literal: a watcher may keep the pointer.
	virtual void called(const char *name) = 0;
	virtual void calledWith(const char *name, const int *args, int count) = 0;
};

// The engine's end of the seam.
class CallSeam {
public:
	void watch(CallWatcher *watcher) { _watcher = watcher; }
	CallWatcher *watcher() const { return _watcher; }
	void operator()(const char *name) const {
		if (_watcher)
			_watcher->called(name);
	}
	void operator()(const char *name, std::initializer_list<int> args) const {
		if (_watcher)
			_watcher->calledWith(name, args.begin(), (int)args.size());
	}
	void operator()(const char *name, const int *args, int count) const {
		if (_watcher)
			_watcher->calledWith(name, args, count);
	}

private:
	CallWatcher *_watcher = nullptr;
};

} // namespace Quarn

#endif
