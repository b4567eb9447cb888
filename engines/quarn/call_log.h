#ifndef ENGINES_QUARN_CALL_LOG_H
#define ENGINES_QUARN_CALL_LOG_H

// The calls that reached the engine's not-yet-complete subsystems, in order, so that a test
// can tell what a frame asked of them. Recording is off unless a test turns it on.

#include "common/array.h"

#include <cstring>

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
	const Common::Array<const char *> &calls() const { return _calls; }
	int count(const char *name) const {
		int n = 0;
		for (uint i = 0; i < _calls.size(); ++i)
			if (!strcmp(_calls[i], name))
				++n;
		return n;
	}
	void clear() { _calls.clear(); }

private:
	bool _enabled = false;
	Common::Array<const char *> _calls;
};

} // namespace Quarn

#endif
