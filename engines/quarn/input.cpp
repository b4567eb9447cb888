// Input as the frame loop takes it. Events are pumped whole; what a key or click means to the
// game stands in its least form: the mouse, the buttons and the key of the frame are kept.

#include "common/events.h"
#include "common/system.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::parseEvents() {
	if (!_eventMan)
		return;
	Common::Event event;
	while (_eventMan->pollEvent(event)) {
		if (_macGui && _macGui->handleEvent(event))
			continue;
		switch (event.type) {
			case Common::EVENT_KEYDOWN:
				_keyPressed = event.kbd;
				break;
			case Common::EVENT_MOUSEMOVE:
				_mouse = event.mouse;
				break;
			case Common::EVENT_LBUTTONDOWN:
				_mouse = event.mouse;
				_leftBtnPressed |= 1;
				break;
			case Common::EVENT_RBUTTONDOWN:
				_mouse = event.mouse;
				_rightBtnPressed |= 1;
				break;
			case Common::EVENT_LBUTTONUP:
				_leftBtnPressed &= ~1;
				break;
			case Common::EVENT_RBUTTONUP:
				_rightBtnPressed &= ~1;
				break;
			default:
				break;
		}
	}
}

void QuarnEngine::processInput() {
	_callLog.record("input.processInput");
	_virtualMouse = _mouse;
}

void QuarnEngine::clearInputState() {
	_callLog.record("input.clearInputState");
	_leftBtnPressed = 0;
	_rightBtnPressed = 0;
	_keyPressed.reset();
}

} // namespace Quarn
