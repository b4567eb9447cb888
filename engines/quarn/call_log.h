#ifndef ENGINES_QUARN_CALL_LOG_H
#define ENGINES_QUARN_CALL_LOG_H

// The calls that reached the engine's not-yet-complete subsystems, in order, so that a test
// can tell what a frame asked of them. Recording is off unless a test turns it on.

#include "common/array.h"
#include "common/str.h"

#include <cstring>
#include <initializer_list>

namespace Quarn {

class CallLog {
public:
	void setEnabled(bool enabled) { _enabled = enabled; }
	bool isEnabled() const { return _enabled; }
	// The name must be a literal: only the pointer is kept.
	void record(const char *name) {
		if (_enabled)
			_calls.push_back(name);
	}
	// A call with its arguments: counted under its name, and kept as "name(a,b,...)" too.
	void record(const char *name, std::initializer_list<int> args) { record(name, args.begin(), (int)args.size()); }
	void record(const char *name, const int *args, int count) {
		if (!_enabled)
			return;
		_calls.push_back(name);
		Common::String text(name);
		text += '(';
		for (int i = 0; i < count; ++i) {
			if (i)
				text += ',';
			text += Common::String::format("%d", args[i]);
		}
		text += ')';
		_withArguments.push_back(text);
	}
	const Common::Array<const char *> &calls() const { return _calls; }
	// The calls recorded with their arguments, in order.
	const Common::Array<Common::String> &callsWithArguments() const { return _withArguments; }
	bool hasCall(const char *text) const {
		for (uint i = 0; i < _withArguments.size(); ++i)
			if (_withArguments[i] == text)
				return true;
		return false;
	}
	int count(const char *name) const {
		int n = 0;
		for (uint i = 0; i < _calls.size(); ++i)
			if (!strcmp(_calls[i], name))
				++n;
		return n;
	}
	void clear() {
		_calls.clear();
		_withArguments.clear();
	}

private:
	bool _enabled = false;
	Common::Array<const char *> _calls;
	Common::Array<Common::String> _withArguments;
};

} // namespace Quarn

#endif
