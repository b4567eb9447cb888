#ifndef BACKENDS_EVENTS_DEFAULT_VIRTUAL_MOUSE_H
#define BACKENDS_EVENTS_DEFAULT_VIRTUAL_MOUSE_H

#include "common/events.h"

namespace Common {

class Keymap;

// Moves the pointer from analogue input: five actions set a velocity, and each poll, at
// most every 12 ms, turns it into a mouse move and moves the system pointer.
class VirtualMouse : public EventSource, public EventObserver {
public:
	// Registers itself with the manager's dispatcher as a source and as an observer.
	explicit VirtualMouse(EventManager *eventManager);
	~VirtualMouse() override;
	VirtualMouse(const VirtualMouse &) = delete;
	VirtualMouse &operator=(const VirtualMouse &) = delete;

	bool pollEvent(Event &event) override;
	bool notifyEvent(const Event &event) override;

	void addActionsToKeymap(Keymap *keymap);
	// The factor of "kbdmouse_speed": 0.25 steps from 0.25, 1.0 for unknown steps.
	float getSpeedFactor() const;
	void updateVelocity(int16 x, int16 y);

	// Action codes, in the "customType" of their events.
	enum {
		kVirtualMouseActionUp = 10000,
		kVirtualMouseActionDown = 10001,
		kVirtualMouseActionLeft = 10002,
		kVirtualMouseActionRight = 10003,
		kVirtualMouseActionSlow = 10004
	};
	static const uint32 kUpdateMillis = 12;

	float velocityX() const { return _velocityX; }
	float velocityY() const { return _velocityY; }

private:
	EventManager *_eventManager;
	EventDispatcher *_dispatcher;
	int16 _inputAxisPositionX, _inputAxisPositionY;
	float _velocityX, _velocityY;
	float _slowModifier;
	float _subPixelRemainderX, _subPixelRemainderY;
	uint32 _lastUpdateMillis;
};

} // namespace Common

#endif
