/*
 * Computes the lengths, products and angles of the vectors, with trigonometry left to Angle.
 */
#include "math/vector.h"

#include "math/angle.h"

#include <cmath>

namespace Math {

void Vector2d::rotateAround(const Vector2d &center, const Angle &angle) {
	// Both offsets are taken before x is overwritten, as the new y needs the old x: (2, 1) about
	// (1, 1) by 90 degrees gives (1, 2).
	const float dx = _values[0] - center.getX(), dy = _values[1] - center.getY();
	const float c = angle.getCosine(), s = angle.getSine();
	_values[0] = center.getX() + dx * c - dy * s;
	_values[1] = center.getY() + dx * s + dy * c;
}

Angle Vector2d::getAngle() const {
	return Angle::arcTangent2(_values[1], _values[0]);
}

float Vector3d::getMagnitude() const {
	return std::sqrt(_values[0] * _values[0] + _values[1] * _values[1] + _values[2] * _values[2]);
}

void Vector3d::normalize() {
	const float m = getMagnitude();
	// A zero vector stays zero instead of being divided by 0.
	if (m > 0.0f) {
		for (int i = 0; i < 3; ++i)
			_values[i] /= m;
	}
}

Vector3d Vector3d::crossProduct(const Vector3d &a, const Vector3d &b) {
	return Vector3d(a.getY() * b.getZ() - a.getZ() * b.getY(), a.getZ() * b.getX() - a.getX() * b.getZ(),
	                a.getX() * b.getY() - a.getY() * b.getX());
}

} // namespace Math
