#ifndef TEST_QUARN_SUPPORT_CALL_RECORDER_H
#define TEST_QUARN_SUPPORT_CALL_RECORDER_H

// Keeps the calls a test double is given, in order, with their arguments: the recording music
// system writes what the engine asks of it into one.

#include "common/array.h"
#include "common/str.h"

#include <cstring>
#include <initializer_list>

namespace QuarnTest {

class CallRecorder {
public:
	// The name is a literal: the recorder keeps the pointer.
	void called(const char *name) { _calls.push_back(name); }
	// Counted under its name, and kept as "name(a,b,...)" too.
	void calledWith(const char *name, const int *args, int count) {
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
	void record(const char *name, std::initializer_list<int> args) { calledWith(name, args.begin(), (int)args.size()); }

	const Common::Array<const char *> &calls() const { return _calls; }
	// The calls noted with their arguments, in order.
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
	Common::Array<const char *> _calls;
	Common::Array<Common::String> _withArguments;
};

} // namespace QuarnTest

#endif
