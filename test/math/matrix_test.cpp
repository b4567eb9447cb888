/*
 * Checks the matrix and angle classes with values small enough to work out by hand. The matrix
 * tests fix the row-by-row storage first, then build transforms from a position and a rotation and
 * apply them to vectors, with a flag that says whether the translation takes part. The angle tests
 * cover wrapping into a 360-degree range that starts at a chosen low end, clamping, and
 * trigonometry in degrees. Results are compared exactly where the arithmetic is on small whole
 * numbers, and within a tolerance where sines or roots may round.
 */
#include "math/angle.h"
#include "math/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Matrix4, IdentityDataGoesToGLAsStored) {
	Math::Matrix4 m;
	const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	for (int i = 0; i < 16; ++i)
		EXPECT_EQ(m.getData()[i], expected[i]) << i;
	// Element (row, col) is stored at row * 4 + col, untransposed.
	m(1, 3) = 7.0f;
	// Row 1, column 3 is element 1 * 4 + 3 = 7.
	EXPECT_EQ(m.getData()[7], 7.0f);
	// The row takes its values from left to right, so row 2 fills elements 8 to 11.
	m.getRow(2) << 1 << 2 << 3 << 4;
	EXPECT_EQ(m.getData()[8], 1.0f);
	EXPECT_EQ(m.getData()[11], 4.0f);
	m.transpose();
	// Transposing swaps the indices: the 7 at (1, 3) moves to (3, 1), and the 4 at (2, 3) moves to
	// (3, 2).
	EXPECT_EQ(m.getValue(3, 1), 7.0f);
	EXPECT_EQ(m.getValue(3, 2), 4.0f);
}

TEST(Matrix4, TransformTranslateAndRigidInverse) {
	Math::Matrix4 m;
	m.setPosition(Math::Vector3d(10, 20, 30));
	Math::Vector3d v(1, 2, 3);
	// With false only the rotation applies, here the identity, so the vector stays as it is. That
	// is the form for directions; true adds the position, as points need.
	m.transform(v, false);
	EXPECT_EQ(v, Math::Vector3d(1, 2, 3));
	m.transform(v, true);
	EXPECT_EQ(v, Math::Vector3d(11, 22, 33));

	// A quarter turn about z, then a move: the inverse brings the point back.
	Math::Matrix3 r(0.0f);
	// Column 0 becomes (0, 1, 0) and column 1 (-1, 0, 0): x turns onto y, and y onto negative x.
	r(0, 1) = -1;
	r(1, 0) = 1;
	r(2, 2) = 1;
	m.setRotation(r);
	m.translate(Math::Vector3d(1, 0, 0)); // moves along the rotated x, which is y
	EXPECT_EQ(m.getPosition(), Math::Vector3d(10, 21, 30));
	Math::Vector3d p(5, 6, 7);
	// The point turns to (-6, 5, 7) and moves to (4, 26, 37). The inverse relies on the matrix
	// being a pure rotation plus a translation, which holds here.
	m.transform(p, true);
	Math::Matrix4 inv = m;
	inv.invertAffineOrthonormal();
	inv.transform(p, true);
	EXPECT_EQ(p, Math::Vector3d(5, 6, 7));
}

TEST(Matrix4, BuildFromTargetDirTurnsForwardOntoTheTarget) {
	Math::Matrix4 m;
	// The first vector is the model's forward direction and the second is where it must point.
	// Both up vectors are z, so the result is a turn about z.
	m.buildFromTargetDir(Math::Vector3d(0, 1, 0), Math::Vector3d(1, 0, 0), Math::Vector3d(0, 0, 1),
	                     Math::Vector3d(0, 0, 1));
	Math::Vector3d f(0, 1, 0);
	m.transform(f, false);
	EXPECT_NEAR(f.getX(), 1.0f, 1e-6);
	EXPECT_NEAR(f.getY(), 0.0f, 1e-6);
	EXPECT_NEAR(f.getZ(), 0.0f, 1e-6);
}

TEST(MatrixDeathTest, IndicesOutsideTheMatrixStop) {
	Math::Matrix4 m;
	// The expected text is the condition of the failed assertion. Row 4 breaks the upper bound,
	// column -1 the lower one, and a fifth value runs past the end of a row.
	EXPECT_DEATH(m(4, 0) = 1, "rows > row && cols > col && row >= 0 && col >= 0");
	EXPECT_DEATH((void)m.getValue(0, -1), "rows > row && cols > col && row >= 0 && col >= 0");
	EXPECT_DEATH(m.getRow(0) << 1 << 2 << 3 << 4 << 5, "_col < cols");
}

TEST(Angle, NormaliseAndClamp) {
	struct Row {
		float in, low, out;
	} rows[] = {{370, 0, 10}, {-10, 0, 350}, {360, 0, 0}, {-190, -180, 170}, {180, -180, -180}, {725, -180, 5}};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.in);
		EXPECT_FLOAT_EQ(Math::Angle(r.in).normalize(r.low).getDegrees(), r.out);
	}
	// Clamping wraps the angle first: -190 becomes 170, which is within 180 either way, and 350
	// becomes -10, which is within -20 to 20. Only 100 is really cut, to 45.
	EXPECT_FLOAT_EQ(Math::Angle(-190).clampDegrees(180).getDegrees(), 170);
	EXPECT_FLOAT_EQ(Math::Angle(100).clampDegrees(45).getDegrees(), 45);
	EXPECT_FLOAT_EQ(Math::Angle(350).clampDegrees(-20, 20).getDegrees(), -10);
	// A huge angle normalises without counting turns one by one.
	const float huge = Math::Angle(1e30f).normalize(0).getDegrees();
	EXPECT_TRUE(huge >= 0 && huge < 360) << huge;
	// The text shows the wrapped angle, not the 370 passed in.
	EXPECT_EQ(Math::Angle(370).toString(), "Angle(10.000000)");
}

TEST(Angle, TrigonometryInDegrees) {
	EXPECT_NEAR(Math::Angle(60).getCosine(), 0.5f, 1e-6);
	EXPECT_NEAR(Math::Angle(30).getSine(), 0.5f, 1e-6);
	EXPECT_NEAR(Math::Angle(45).getTangent(), 1.0f, 1e-6);
	// The arguments are y, then x: the point (-1, 1) lies at 135 degrees.
	EXPECT_NEAR(Math::Angle::arcTangent2(1, -1).getDegrees(), 135.0f, 1e-4);
	EXPECT_NEAR(Math::Angle::fromRadians(3.14159265f).getDegrees(), 180.0f, 1e-4);
	Math::Vector2d p(2, 1);
	// Relative to the centre the point is (1, 0). A quarter turn makes that (0, 1), and adding the
	// centre gives (1, 2).
	p.rotateAround(Math::Vector2d(1, 1), Math::Angle(90));
	EXPECT_NEAR(p.getX(), 1.0f, 1e-6);
	EXPECT_NEAR(p.getY(), 2.0f, 1e-6);
	EXPECT_NEAR(Math::Vector2d(0, 3).getAngle().getDegrees(), 90.0f, 1e-5);
}

} // namespace
