/*
 * Moves one raw position, which may lie outside 0 to _maximum, along curves computed from the time
 * since a start point, not by adding up steps. Drag samples give a release velocity; a fast one
 * starts momentum, and a position left beyond an end starts the spring. tick() evaluates the
 * running curve and hands momentum over to the spring at an end, carrying the speed along. The
 * rubber band is applied to the shown value alone, so the raw position keeps the full stretch.
 */
#include "gui/kinetic-scroller.h"

#include "common/config-manager.h"
#include "gui/gui-manager.h"

#include <math.h>

namespace GUI {

static const float kVelocityWeightDecay = 0.6f;
static const float kMomentumDecay = 0.998f;                    // per millisecond
static const float kInvLnMomentumDecay = -499.50628662109375f; // 1 / ln(0.998)
static const float kMinFlingSpeed = 0.1f;                      // pixels per millisecond
static const float kMomentumStopSpeed = 0.01f;
static const float kSpringStopOffset = 0.1f;
static const float kSpringStopSpeed = 0.01f;
static const float kSpringRate = 10.927279472351074f; // critically damped, per second
static const float kRubberBandCoefficient = 0.55f;
static const float kRubberBandReach = 0.25f; // of the view height
static const uint32 kWheelMinDt = 20;
static const uint32 kWheelMaxDt = 200;
static const float kWheelCarryOver = 0.2f;

KineticScroller::KineticScroller()
    : _samples(), _head(0), _count(0), _lastWheelTime(0), _state(kIdle), _startTime(0), _position(0), _startPosition(0),
      _maximum(0), _step(1.0f), _viewHeight(0), _velocity(0), _springRate(kSpringRate), _springOffset(0),
      _springCoefficient(0) {}

bool KineticScroller::enabled() {
	// A malformed value warns once and reads as the registered default.
	return ConfMan.getBool(Settings::kGuiKineticScrolling);
}

void KineticScroller::setLimits(int viewHeight, float maximum, float step) {
	// A negative maximum becomes 0, leaving 0 as the only place to rest.
	_viewHeight = viewHeight;
	_maximum = maximum < 0 ? 0 : maximum;
	_step = step;
}

void KineticScroller::clear() {
	_head = _count = 0;
	_state = kIdle;
	_lastWheelTime = 0;
	_startTime = 0;
	_position = 0;
	_velocity = 0;
}

void KineticScroller::reset() {
	_state = kIdle;
	_head = _count = 0;
}

float KineticScroller::clamped(float p) const {
	if (p < 0)
		return 0;
	if (p > _maximum)
		return _maximum;
	return p;
}

float KineticScroller::drag(uint32 time, float delta) {
	_position += delta;
	if (enabled()) {
		_samples[_head].time = time;
		_samples[_head].position = _position;
		_head = (_head + 1) % kRingSize;
		if (_count < kRingSize)
			++_count;
	} else {
		_position = clamped(_position);
	}
	return _position;
}

float KineticScroller::update() const {
	if (!enabled())
		return clamped(_position);
	const float d = (float)_viewHeight * kRubberBandReach;
	if (_position < 0) {
		if (d <= 0)
			return -0.0f;
		// The shown stretch nears d but does not pass it: with a view height of 400, d is 100, and
		// a raw position of -100 gives 100 * 0.55 / 100 = 0.55, then 1 - 1 / 1.55 = 0.355, shown
		// as about -35.5.
		return -(1.0f - 1.0f / ((-_position) * kRubberBandCoefficient / d + 1.0f)) * d;
	}
	if (_position > _maximum) {
		if (d <= 0)
			return _maximum;
		return _maximum + (1.0f - 1.0f / ((_position - _maximum) * kRubberBandCoefficient / d + 1.0f)) * d;
	}
	return _position;
}

void KineticScroller::startSpring(uint32 time, float rest, float offset, float speed) {
	_state = kSpring;
	_startTime = time;
	_startPosition = rest;
	_springOffset = offset;
	// Offset and speed at time 0 fix the curve (offset + coefficient * s) * e^(-rate * s). speed
	// comes in pixels per millisecond while the spring runs in seconds, hence the factor 1000.
	_springCoefficient = speed * 1000.0f + offset * _springRate;
}

void KineticScroller::settleAt(uint32 time) {
	if (!enabled()) {
		_position = clamped(_position);
		_state = kIdle;
		return;
	}
	// Between the ends _state is left alone: tick() sets kIdle before coming here and reads from
	// _state whether a spring began.
	if (_position < 0)
		startSpring(time, 0, _position, 0);
	else if (_position > _maximum)
		startSpring(time, _maximum, _position - _maximum, 0);
}

void KineticScroller::settle() {
	settleAt(GuiManager::getMillis());
}

void KineticScroller::flingAt(uint32 time, float velocity) {
	if (!enabled() || fabsf(velocity) < kMinFlingSpeed) {
		settleAt(time);
		return;
	}
	_state = kMomentum;
	_startTime = time;
	_velocity = velocity;
	_startPosition = _position;
}

void KineticScroller::fling(float velocity) {
	flingAt(GuiManager::getMillis(), velocity);
}

void KineticScroller::release() {
	fling(computeVelocity());
}

float KineticScroller::computeVelocity() const {
	if (_count < 2)
		return 0;
	const int newest = (_head - 1 + kRingSize) % kRingSize;
	float sum = 0, weights = 0, weight = 1.0f;
	for (int i = 0; i < 4 && i < _count - 1; ++i) {
		const Sample &newer = _samples[(newest - i + kRingSize) % kRingSize];
		const Sample &older = _samples[(newest - i - 1 + kRingSize) % kRingSize];
		const uint32 dt = newer.time - older.time;
		// Samples with equal times give no speed: in the newest pair the answer is 0, further back
		// the sum ends there. Weights run 1, 0.6, 0.36, 0.216, so speeds of 2 and then 1 going
		// back give 2.6 / 1.6 = 1.625.
		if (dt == 0) {
			if (i == 0)
				return 0;
			break;
		}
		sum += weight * (newer.position - older.position) / (float)dt;
		weights += weight;
		weight *= kVelocityWeightDecay;
	}
	return sum / weights;
}

void KineticScroller::scrollByWheel(int direction, float multiplier) {
	const float delta = (float)direction * _step * multiplier;
	if (delta == 0)
		return;
	if (enabled()) {
		addWheelImpulse(GuiManager::getMillis(), delta);
		return;
	}
	_state = kIdle;
	_position = clamped(_position + delta);
}

void KineticScroller::addWheelImpulse(uint32 time, float delta) {
	// Unsigned: a time before the last notch counts as a long pause.
	uint32 dt = time - _lastWheelTime;
	if (dt < kWheelMinDt)
		dt = kWheelMinDt;
	else if (dt > kWheelMaxDt)
		dt = kWheelMaxDt;
	_lastWheelTime = time;
	// Without momentum, a delta of 40 after a long pause is 40 / 200 = 0.2 and flings; a delta of
	// 10 gives 0.05 and steps. A notch during momentum adds a fifth of the speed still left, so
	// quick notches build up.
	float velocity = delta / (float)dt;
	if (_state == kMomentum)
		velocity += powf(kMomentumDecay, (float)(time - _startTime)) * _velocity * kWheelCarryOver;
	// A lone notch of a small step is too slow to fling: it steps at once, else it would be lost.
	if (fabsf(velocity) < kMinFlingSpeed) {
		_state = kIdle;
		_position = clamped(_position + delta);
		return;
	}
	flingAt(time, velocity);
}

bool KineticScroller::tick(uint32 time, float &shownPosition) {
	if (!enabled())
		_state = kIdle;
	if (_state == kMomentum) {
		const float decay = powf(kMomentumDecay, (float)(time - _startTime));
		const float speed = _velocity * decay;
		if (fabsf(speed) < kMomentumStopSpeed) {
			_state = kIdle;
			settleAt(time);
			shownPosition = update();
			return _state == kSpring;
		}
		// The integral of the decaying speed: a velocity of 1 coasts towards about 499.5 pixels
		// from its start, however often tick() is called.
		_position = _startPosition + _velocity * (decay - 1.0f) * kInvLnMomentumDecay;
		if (_position < 0)
			startSpring(time, 0, _position, speed);
		else if (_position > _maximum)
			startSpring(time, _maximum, _position - _maximum, speed);
		shownPosition = update();
		return true;
	}
	if (_state == kSpring) {
		const float s = (float)(time - _startTime) / 1000.0f;
		const float e = expf(-_springRate * s);
		const float linear = _springCoefficient * s + _springOffset;
		const float x = linear * e;
		const float speed = fabsf((_springCoefficient - linear * _springRate) * e) / 1000.0f;
		// Both must be small, as the curve can pass its resting point at speed.
		if (fabsf(x) < kSpringStopOffset && speed < kSpringStopSpeed) {
			_state = kIdle;
			_position = _startPosition;
			shownPosition = update();
			return false;
		}
		_position = _startPosition + x;
		shownPosition = update();
		return true;
	}
	// With no motion running, this still reports a change made by a drag, new limits or the
	// setting.
	const float shown = update();
	if (shown != shownPosition) {
		shownPosition = shown;
		return true;
	}
	return false;
}

float KineticScroller::setPosition(float position, bool settleFirst) {
	// A running curve overwrites this at the next tick(), since it counts from _startPosition;
	// calling reset() beforehand makes the position stay.
	_position = position;
	if (settleFirst)
		settle();
	return update();
}

} // namespace GUI
