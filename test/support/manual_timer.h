#ifndef TEST_SUPPORT_MANUAL_TIMER_H
#define TEST_SUPPORT_MANUAL_TIMER_H

// A timer manager whose periods the test gives by hand.

#include "common/timer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TestSupport {

class ManualTimer : public Common::TimerManager {
public:
	struct Installed {
		TimerProc proc;
		int32 interval;
		void *refCon;
		std::string id;
	};

	bool installTimerProc(TimerProc proc, int32 interval, void *refCon, const Common::String &id) override {
		++installs;
		if (!accept)
			return false;
		installed.push_back({proc, interval, refCon, id.c_str()});
		return true;
	}
	void removeTimerProc(TimerProc proc) override {
		installed.erase(
		    std::remove_if(installed.begin(), installed.end(), [proc](const Installed &i) { return i.proc == proc; }),
		    installed.end());
	}
	// One period of every installed procedure.
	void tick() {
		const std::vector<Installed> now = installed;
		for (const Installed &i : now)
			i.proc(i.refCon);
	}

	bool accept = true; // what installTimerProc answers
	int installs = 0;
	std::vector<Installed> installed;
};

} // namespace TestSupport

#endif
