/*
 * Gives two, three and four component float vectors over the storage of MatrixBase, so that a
 * matrix product takes them as they are. The product comes back as a plain one-column matrix, and
 * each class has a constructor that turns it into a vector again. Default construction leaves the
 * components at 0.
 */
#ifndef MATH_VECTOR_H
#define MATH_VECTOR_H

// Vectors are one-column matrices.

#include "math/matrix.h"

namespace Math {

// A declaration is enough here, since Angle appears only in function signatures; code that calls
// getAngle needs math/angle.h.
class Angle;

class Vector2d : public MatrixBase<2, 1> {
public:
	Vector2d() {}
	Vector2d(float x, float y) {
		_values[0] = x;
		_values[1] = y;
	}
	Vector2d(const MatrixBase<2, 1> &m) : MatrixBase<2, 1>(m) {}
	float getX() const { return _values[0]; }
	float getY() const { return _values[1]; }
	void setX(float x) { _values[0] = x; }
	void setY(float y) { _values[1] = y; }
	float &x() { return _values[0]; }
	float &y() { return _values[1]; }

	// The point turned about center by angle.
	void rotateAround(const Vector2d &center, const Angle &angle);
	// atan2(y, x).
	Angle getAngle() const;
};

class Vector3d : public MatrixBase<3, 1> {
public:
	Vector3d() {}
	Vector3d(float x, float y, float z) {
		_values[0] = x;
		_values[1] = y;
		_values[2] = z;
	}
	// Left implicit so that Matrix3's operator* can return the result of multiply directly.
	Vector3d(const MatrixBase<3, 1> &m) : MatrixBase<3, 1>(m) {}
	// Explicit, so a 2D point gets z = 0 only when asked.
	explicit Vector3d(const Vector2d &v) : Vector3d(v.getX(), v.getY(), 0.0f) {}
	float getX() const { return _values[0]; }
	float getY() const { return _values[1]; }
	float getZ() const { return _values[2]; }
	float &x() { return _values[0]; }
	float &y() { return _values[1]; }
	float &z() { return _values[2]; }

	float getMagnitude() const;
	void normalize();
	static Vector3d crossProduct(const Vector3d &a, const Vector3d &b);
	Vector3d operator-() const { return Vector3d(-_values[0], -_values[1], -_values[2]); }
};

class Vector4d : public MatrixBase<4, 1> {
public:
	Vector4d() {}
	Vector4d(float x, float y, float z, float w) {
		_values[0] = x;
		_values[1] = y;
		_values[2] = z;
		_values[3] = w;
	}
	Vector4d(const MatrixBase<4, 1> &m) : MatrixBase<4, 1>(m) {}
	float getX() const { return _values[0]; }
	float getY() const { return _values[1]; }
	float getZ() const { return _values[2]; }
	float getW() const { return _values[3]; }
};

} // namespace Math

#endif
