/*
 * Builds actions that start without key repeat, and collects their default input ids in order,
 * leaving out empty and repeated ones.
 */
#include "backends/keymapper/action.h"

#include <cassert>

namespace Common {

Action::Action(const char *i, const U32String &des) : id(i), description(des), triggerOnKeyRepeat(false) {
	assert(id);
}

void Action::addDefaultInputMapping(const String &hwId) {
	if (hwId.empty())
		return;
	for (const String &existing : defaultInputs) {
		if (existing == hwId)
			return;
	}
	defaultInputs.push_back(hwId);
}

} // namespace Common
