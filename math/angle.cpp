/*
 * Holds angles in degrees and turns to radians only around the calls to the C maths functions;
 * clamping and printing first bring the angle to the turn that starts at -180.
 */
#include "math/angle.h"

#include <cmath>

namespace Math {

static const float kRadToDeg = 57.29578f;
static const float kDegToRad = 0.017453292f;

Angle Angle::fromRadians(float radians) {
	return Angle(radians * kRadToDeg);
}

float Angle::getRadians() const {
	return _degrees * kDegToRad;
}

Angle &Angle::normalize(float low) {
	// fmod instead of a loop of turns: a huge angle would never change by 360.
	if (!std::isfinite(_degrees))
		return *this;
	// The remainder takes the dividend's sign: for -200 and low -180 it is -20, which becomes 340
	// and gives 160.
	float d = std::fmod(_degrees - low, 360.0f);
	if (d < 0.0f)
		d += 360.0f;
	// Adding 360 to a tiny negative remainder can round to 360 itself, which lies outside the
	// range.
	if (d >= 360.0f)
		d -= 360.0f;
	_degrees = d + low;
	return *this;
}

Angle &Angle::clampDegrees(float mag) {
	return clampDegrees(-mag, mag);
}

Angle &Angle::clampDegrees(float min, float max) {
	normalize(-180.0f);
	if (_degrees < min)
		_degrees = min;
	else if (_degrees > max)
		_degrees = max;
	return *this;
}

float Angle::getCosine() const {
	return std::cos(getRadians());
}

float Angle::getSine() const {
	return std::sin(getRadians());
}

float Angle::getTangent() const {
	return std::tan(getRadians());
}

Angle Angle::arcCosine(float x) {
	return fromRadians(std::acos(x));
}

Angle Angle::arcSine(float x) {
	return fromRadians(std::asin(x));
}

Angle Angle::arcTangent(float x) {
	return fromRadians(std::atan(x));
}

Angle Angle::arcTangent2(float y, float x) {
	return fromRadians(std::atan2(y, x));
}

Common::String Angle::toString() const {
	Angle a(*this);
	a.normalize(-180.0f);
	return Common::String::format("Angle(%f)", a._degrees);
}

} // namespace Math
