/*
 * Implements rotation and affine transforms on 3x3 and 4x4 matrices. Points are columns multiplied
 * from the right, so a Matrix4 keeps its rotation in the upper left 3x3 block and its translation
 * in column 3. The Matrix4 rotation methods exchange that block with a Matrix3.
 */
#include "math/matrix4.h"

namespace Math {

void Matrix3::transpose() {
	for (int r = 0; r < 3; ++r) {
		for (int c = r + 1; c < 3; ++c) {
			const float t = (*this)(r, c);
			(*this)(r, c) = (*this)(c, r);
			(*this)(c, r) = t;
		}
	}
}

// A frame's columns: forward, up and their cross product, all of unit length.
static Matrix3 frameOf(const Vector3d &forwardIn, const Vector3d &upIn) {
	Vector3d forward = forwardIn;
	forward.normalize();
	Vector3d right = Vector3d::crossProduct(forward, upIn);
	right.normalize();
	// Up is worked out again because the given one need not be at right angles to forward; it must
	// not be parallel to it, as the first cross product is then zero.
	Vector3d up = Vector3d::crossProduct(right, forward);
	up.normalize();
	Matrix3 m;
	for (int r = 0; r < 3; ++r) {
		m(r, 0) = right.getValue(r, 0);
		m(r, 1) = forward.getValue(r, 0);
		m(r, 2) = up.getValue(r, 0);
	}
	return m;
}

void Matrix3::buildFromTargetDir(const Vector3d &modelForward, const Vector3d &targetDirection, const Vector3d &modelUp,
                                 const Vector3d &worldUp) {
	Matrix3 model = frameOf(modelForward, modelUp);
	const Matrix3 target = frameOf(targetDirection, worldUp);
	// For orthonormal axes the transpose is the inverse, so the product takes model axes to target
	// axes.
	model.transpose();
	*this = target * model;
}

void Matrix4::transpose() {
	for (int r = 0; r < 4; ++r) {
		for (int c = r + 1; c < 4; ++c) {
			const float t = (*this)(r, c);
			(*this)(r, c) = (*this)(c, r);
			(*this)(c, r) = t;
		}
	}
}

void Matrix4::transform(Vector3d &v, bool translate) const {
	const Vector4d in(v.getX(), v.getY(), v.getZ(), translate ? 1.0f : 0.0f);
	const Vector4d out = *this * in;
	v = Vector3d(out.getX(), out.getY(), out.getZ());
}

// The step is taken along the matrix's own axes: after a quarter turn about z, (1, 0, 0) adds (0,
// 1, 0).
void Matrix4::translate(const Vector3d &v) {
	Vector3d t = v;
	transform(t, false);
	for (int r = 0; r < 3; ++r)
		(*this)(r, 3) += t.getValue(r, 0);
}

Vector3d Matrix4::getPosition() const {
	return Vector3d(getValue(0, 3), getValue(1, 3), getValue(2, 3));
}

void Matrix4::setPosition(const Vector3d &v) {
	for (int r = 0; r < 3; ++r)
		(*this)(r, 3) = v.getValue(r, 0);
}

Matrix3 Matrix4::getRotation() const {
	Matrix3 m;
	for (int r = 0; r < 3; ++r) {
		for (int c = 0; c < 3; ++c)
			m(r, c) = getValue(r, c);
	}
	return m;
}

void Matrix4::setRotation(const Matrix3 &m) {
	for (int r = 0; r < 3; ++r) {
		for (int c = 0; c < 3; ++c)
			(*this)(r, c) = m.getValue(r, c);
	}
}

void Matrix4::invertAffineOrthonormal() {
	Matrix3 rotation = getRotation();
	rotation.transpose();
	// q = R p + t gives p = R'q - R't, which holds only while R has no scale.
	const Vector3d t = rotation * getPosition();
	setRotation(rotation);
	setPosition(-t);
}

void Matrix4::buildFromTargetDir(const Vector3d &modelForward, const Vector3d &targetDirection, const Vector3d &modelUp,
                                 const Vector3d &worldUp) {
	Matrix3 m;
	m.buildFromTargetDir(modelForward, targetDirection, modelUp, worldUp);
	setRotation(m);
}

} // namespace Math
