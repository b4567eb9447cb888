#ifndef MATH_ANGLE_H
#define MATH_ANGLE_H

#include "common/str.h"

namespace Math {

// An angle in degrees.
class Angle {
public:
	Angle(float degrees = 0.0f) : _degrees(degrees) {}

	static Angle fromRadians(float radians);
	float getDegrees() const { return _degrees; }
	float getRadians() const;
	void setDegrees(float degrees) { _degrees = degrees; }

	// Whole turns are added or taken until low <= angle < low + 360.
	Angle &normalize(float low);
	// Normalised into [-180, 180), then clamped to [-mag, mag] or [min, max].
	Angle &clampDegrees(float mag);
	Angle &clampDegrees(float min, float max);

	float getCosine() const;
	float getSine() const;
	float getTangent() const;
	static Angle arcCosine(float x);
	static Angle arcSine(float x);
	static Angle arcTangent(float x);
	static Angle arcTangent2(float y, float x);

	Angle &operator+=(const Angle &a) {
		_degrees += a._degrees;
		return *this;
	}
	Angle &operator-=(const Angle &a) {
		_degrees -= a._degrees;
		return *this;
	}
	Angle &operator+=(float a) {
		_degrees += a;
		return *this;
	}
	Angle &operator-=(float a) {
		_degrees -= a;
		return *this;
	}
	Angle operator-() const { return Angle(-_degrees); }

	// "Angle(" + the angle normalised from -180 + ")".
	Common::String toString() const;

private:
	float _degrees;
};

} // namespace Math

#endif
