#ifndef MATH_MATRIX4_H
#define MATH_MATRIX4_H

#include "math/matrix3.h"

namespace Math {

class Matrix4 : public MatrixBase<4, 4> {
public:
	// The identity.
	Matrix4() {
		for (int i = 0; i < 4; ++i)
			_values[i * 5] = 1.0f;
	}
	Matrix4(const MatrixBase<4, 4> &m) : MatrixBase<4, 4>(m) {}

	void transpose();
	// v becomes the first three components of M * (v, translate ? 1 : 0).
	void transform(Vector3d &v, bool translate) const;
	// Adds M * (v, 0) to the translation column.
	void translate(const Vector3d &v);
	Vector3d getPosition() const;
	void setPosition(const Vector3d &v);
	Matrix3 getRotation() const;
	void setRotation(const Matrix3 &m);
	// Inverts a rotation plus translation: R becomes R', t becomes -(R' t).
	void invertAffineOrthonormal();
	void buildFromTargetDir(const Vector3d &modelForward, const Vector3d &targetDirection, const Vector3d &modelUp,
	                        const Vector3d &worldUp);

	Matrix4 operator*(const Matrix4 &m) const { return multiply(*this, m); }
	Vector4d operator*(const Vector4d &v) const { return multiply(*this, v); }
};

} // namespace Math

#endif
