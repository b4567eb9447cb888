#ifndef MATH_MATRIX3_H
#define MATH_MATRIX3_H

#include "math/vector.h"

namespace Math {

class Matrix3 : public MatrixBase<3, 3> {
public:
	// The value on the diagonal, 0 elsewhere.
	explicit Matrix3(float diagonal = 1.0f) {
		for (int i = 0; i < 3; ++i)
			_values[i * 4] = diagonal;
	}
	Matrix3(const MatrixBase<3, 3> &m) : MatrixBase<3, 3>(m) {}

	void transpose();
	Vector3d operator*(const Vector3d &v) const { return multiply(*this, v); }
	Matrix3 operator*(const Matrix3 &m) const { return multiply(*this, m); }

	// The rotation that turns the model frame (forward, up) into the target frame
	// (direction, world up).
	void buildFromTargetDir(const Vector3d &modelForward, const Vector3d &targetDirection, const Vector3d &modelUp,
	                        const Vector3d &worldUp);
};

} // namespace Math

#endif
