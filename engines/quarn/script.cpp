// The script machine's frame steps. Only the delay countdown is whole; running scripts,
// the boot and quit scripts and the sentence script stand in their least form, recorded.

#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::decreaseScriptDelay(int amount) {
	for (int i = 0; i < NUM_SCRIPT_SLOT; ++i) {
		ScriptSlot &slot = _slots[i];
		if (slot.status != ssPaused)
			continue;
		slot.delay -= amount;
		if (slot.delay < 0) {
			slot.status = ssRunning;
			slot.delay = 0;
		}
	}
}

void QuarnEngine::runBootScript() {
	_callLog.record("scripts.runBootScript");
}

void QuarnEngine::runAllScripts() {
	_callLog.record("scripts.runAllScripts");
}

void QuarnEngine::runQuitScript() {
	_callLog.record("scripts.runQuitScript");
}

void QuarnEngine::checkAndRunSentenceScript() {
	_callLog.record("sentence.checkAndRun");
}

void QuarnEngine::checkExecVerbs() {
	_callLog.record("verbs.checkExecVerbs");
}

void QuarnEngine::handleMouseOver(bool updateInventory) {
	_callLog.record(updateInventory ? "verbs.handleMouseOver(true)" : "verbs.handleMouseOver(false)");
}

} // namespace Quarn
