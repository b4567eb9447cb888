#ifndef GUI_KINETIC_SCROLLER_H
#define GUI_KINETIC_SCROLLER_H

// The momentum behind every scrolling view: drags and wheel notches become a position along
// one axis that coasts after a flick, stretches like a rubber band past either end and springs
// back. "gui_kinetic_scrolling" switches it, read at every call; off, every call clamps the
// position at once. It has no timer: the owner feeds it the time from its tickle handler.

#include "common/types.h"

namespace GUI {

class KineticScroller {
public:
	enum State { kIdle = 0, kMomentum = 1, kSpring = 2 };

	KineticScroller();

	void setLimits(int viewHeight, float maximum, float step);
	void clear();
	// Stops any motion and drops the samples; the position stays.
	void reset();
	// delta > 0 moves down the content; answers the raw position.
	float drag(uint32 time, float delta);
	// The position to show, rubber band included.
	float update() const;
	// The end of a gesture: a position beyond either end springs back.
	void settle();
	void release();
	void fling(float velocity);
	// direction -1 up, +1 down.
	void scrollByWheel(int direction, float multiplier);
	void addWheelImpulse(uint32 time, float delta);
	// Writes the position to show; true while the owner should keep ticking and redraw.
	bool tick(uint32 time, float &shownPosition);
	float setPosition(float position, bool settleFirst);
	// Pixels per millisecond from the latest drag samples.
	float computeVelocity() const;

	State getState() const { return (State)_state; }
	float getPosition() const { return _position; }
	float getVelocity() const { return _velocity; }
	float getMaximum() const { return _maximum; }

	static bool enabled();

private:
	enum { kRingSize = 20 };
	struct Sample {
		uint32 time;
		float position;
	};

	void settleAt(uint32 time);
	void flingAt(uint32 time, float velocity);
	void startSpring(uint32 time, float rest, float offset, float speed);
	float clamped(float p) const;

	Sample _samples[kRingSize];
	int _head;
	int _count;
	uint32 _lastWheelTime;
	int _state;
	uint32 _startTime;
	float _position;
	float _startPosition; // momentum: where it began; spring: its resting point
	float _maximum;
	float _step;
	int _viewHeight;
	float _velocity;
	float _springRate;
	float _springOffset;
	float _springCoefficient;
};

} // namespace GUI

#endif
