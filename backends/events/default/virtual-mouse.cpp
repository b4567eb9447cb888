/*
 * Steers the mouse pointer from axis events. notifyEvent passes the stick positions to
 * updateVelocity, which turns them into a speed beyond the dead zone, and pollEvent moves the
 * pointer by that speed in steps. Events change only the velocity or the slow factor, so a stick
 * held still keeps the pointer moving without new ones. The dispatcher must outlive the object,
 * whose destructor unregisters from it.
 */
#include "backends/events/default/virtual-mouse.h"

#include "backends/keymapper/action.h"
#include "backends/keymapper/keymap.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/translation.h"

#include <cmath>

namespace Common {

VirtualMouse::VirtualMouse(EventManager *eventManager)
    : _eventManager(eventManager), _dispatcher(eventManager->getDispatcher()), _inputAxisPositionX(0),
      _inputAxisPositionY(0), _velocityX(0.0f), _velocityY(0.0f), _slowModifier(1.0f), _subPixelRemainderX(0.0f),
      _subPixelRemainderY(0.0f), _lastUpdateMillis(0) {
	// Both settings are read with getInt on axis events, so their defaults must be known before
	// the first one arrives.
	ConfMan.registerDefault(Settings::kKbdmouseSpeed);
	ConfMan.registerDefault(Settings::kJoystickDeadzone);
	_dispatcher->registerSource(this, false);
	_dispatcher->registerObserver(this, 10, false);
}

VirtualMouse::~VirtualMouse() {
	_dispatcher->unregisterObserver(this);
	_dispatcher->unregisterSource(this);
}

bool VirtualMouse::pollEvent(Event &event) {
	const uint32 curTime = g_system->getMillis(true);
	// Unsigned: the clock's wrap does not stop the pointer.
	if (curTime - _lastUpdateMillis < kUpdateMillis)
		return false;
	// A late poll makes one step, not several: after a gap of 36 ms the pointer still moves by a
	// single step.
	_lastUpdateMillis = curTime;

	int16 screenWidth, screenHeight;
	if (g_system->isOverlayVisible()) {
		screenWidth = g_system->getOverlayWidth();
		screenHeight = g_system->getOverlayHeight();
	} else {
		screenWidth = g_system->getWidth();
		screenHeight = g_system->getHeight();
	}

	// Both axes scale with the width, so the pointer is as fast both ways.
	const float scale = screenWidth / 640.0f * 10.0f;
	// On a screen 640 wide the scale is 10, so a velocity of 1.0 gives 10 pixels a step, and 1
	// pixel with the slow factor at 0.1.
	const float deltaX = _velocityX * _slowModifier * scale + _subPixelRemainderX;
	const float deltaY = _velocityY * _slowModifier * scale + _subPixelRemainderY;
	// The cast cuts towards zero and the rest is carried over, or slow movements would never
	// start: 0.4 pixels a step gives 0, 0, then 1 with 0.2 left.
	const int16 dx = (int16)deltaX;
	const int16 dy = (int16)deltaY;
	_subPixelRemainderX = deltaX - dx;
	_subPixelRemainderY = deltaY - dy;
	if (dx == 0 && dy == 0)
		return false;

	Point pos = _eventManager->getMousePos();
	int x = pos.x + dx, y = pos.y + dy;
	x = x < 0 ? 0 : (x > screenWidth ? screenWidth : x);
	y = y < 0 ? 0 : (y > screenHeight ? screenHeight : y);

	event = Event();
	event.type = EVENT_MOUSEMOVE;
	event.mouse = Point((int16)x, (int16)y);
	// The relative move is the one before clamping, so it goes on at the screen's edge while the
	// position stands still.
	event.relMouse = Point(dx, dy);
	g_system->warpMouse(x, y);
	return true;
}

bool VirtualMouse::notifyEvent(const Event &event) {
	if (event.type != EVENT_CUSTOM_BACKEND_ACTION_AXIS)
		return false;
	const int16 v = event.joystick.position;
	// Each direction reports its own half of the axis. When the stick swings from left to right,
	// left's 0 may come after right's 20000; X is then positive and that 0 is ignored.
	switch (event.customType) {
		case kVirtualMouseActionUp:
			// A release stops only a movement this way, not one the other way begun since.
			if (!(v == 0 && _inputAxisPositionY > 0))
				updateVelocity(_inputAxisPositionX, (int16)-v);
			return true;
		case kVirtualMouseActionDown:
			if (!(v == 0 && _inputAxisPositionY < 0))
				updateVelocity(_inputAxisPositionX, v);
			return true;
		case kVirtualMouseActionLeft:
			if (!(v == 0 && _inputAxisPositionX > 0))
				updateVelocity((int16)-v, _inputAxisPositionY);
			return true;
		case kVirtualMouseActionRight:
			if (!(v == 0 && _inputAxisPositionX < 0))
				updateVelocity(v, _inputAxisPositionY);
			return true;
		case kVirtualMouseActionSlow:
			// Analogue as well: 0 gives the full speed 1.0, 32767 gives 0.1 and a trigger half
			// pressed about 0.55.
			_slowModifier = (1.0f - v / 32767.0f) * 0.9f + 0.1f;
			return true;
		default:
			return false;
	}
}

float VirtualMouse::getSpeedFactor() const {
	switch (ConfMan.getInt(Settings::kKbdmouseSpeed)) {
		case 0:
			return 0.25f;
		case 1:
			return 0.5f;
		case 2:
			return 0.75f;
		case 3:
			return 1.0f;
		case 4:
			return 1.25f;
		case 5:
			return 1.5f;
		case 6:
			return 1.75f;
		case 7:
			return 2.0f;
		default:
			return 1.0f;
	}
}

void VirtualMouse::updateVelocity(int16 x, int16 y) {
	_inputAxisPositionX = x;
	_inputAxisPositionY = y;

	const float deadZone = ConfMan.getInt(Settings::kJoystickDeadzone) * 1000.0f;
	const float fx = x, fy = y;
	// The dead zone applies to the length of both axes together, which keeps the direction of a
	// diagonal push.
	const float magnitude = sqrtf(fx * fx + fy * fy);
	// The test for zero also keeps the division below from dividing by zero when the dead zone is
	// 0.
	if (magnitude == 0.0f || magnitude < deadZone) {
		_velocityX = 0.0f;
		_velocityY = 0.0f;
		return;
	}
	// Speed grows from 0 at the edge of the dead zone instead of jumping: with a setting of 3 the
	// zone is 3000, and x = 17883 with y = 0 gives about 14883 / 29767, or 0.5.
	const float scale = (1.0f / magnitude) * (magnitude - deadZone) / (32767.0f - deadZone);
	_velocityX = fx * scale * getSpeedFactor();
	_velocityY = fy * scale * getSpeedFactor();
}

void VirtualMouse::addActionsToKeymap(Keymap *keymap) {
	static const struct {
		const char *id;
		const char *description;
		const char *input;
		uint32 code;
	} kActions[] = {
	    {"VMOUSEUP", _s("Virtual mouse up"), "JOY_LEFT_STICK_Y-", kVirtualMouseActionUp},
	    {"VMOUSEDOWN", _s("Virtual mouse down"), "JOY_LEFT_STICK_Y+", kVirtualMouseActionDown},
	    {"VMOUSELEFT", _s("Virtual mouse left"), "JOY_LEFT_STICK_X-", kVirtualMouseActionLeft},
	    {"VMOUSERIGHT", _s("Virtual mouse right"), "JOY_LEFT_STICK_X+", kVirtualMouseActionRight},
	    {"VMOUSESLOW", _s("Slow down virtual mouse"), "JOY_RIGHT_SHOULDER", kVirtualMouseActionSlow},
	};
	for (const auto &a : kActions) {
		// The table is static, so the description is translated here, each time a keymap is built.
		Action *action = new Action(a.id, _(a.description));
		action->setCustomBackendActionAxisEvent(a.code);
		action->addDefaultInputMapping(a.input);
		keymap->addAction(action);
	}
}

} // namespace Common
