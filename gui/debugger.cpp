#include "gui/debugger.h"

namespace GUI {

void Debugger::attach(const char *entranceText) {
	_entranceText = entranceText;
	_attachRequested = true;
}

void Debugger::onFrame() {
	if (!_attachRequested)
		return;
	_attachRequested = false;
	// No console dialog exists yet: nothing would read the user's input, so none is opened.
}

bool Debugger::canOpenConsole() const {
	return false;
}

} // namespace GUI
