#ifndef TEST_BACKENDS_EVENT_FEED_H
#define TEST_BACKENDS_EVENT_FEED_H

// An event source that hands out what a test put into it, as the platform's would.

#include "common/events.h"

#include <deque>

namespace TestSupport {

struct EventFeed : Common::EventSource {
	std::deque<Common::Event> events;
	bool pollEvent(Common::Event &event) override {
		if (events.empty())
			return false;
		event = events.front();
		events.pop_front();
		return true;
	}
};

} // namespace TestSupport

#endif
