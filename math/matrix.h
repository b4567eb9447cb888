#ifndef MATH_MATRIX_H
#define MATH_MATRIX_H

// Fixed-size float matrices, stored row by row: element (row, col) at row * cols + col.
// getData() hands that array to GL unchanged, so a matrix meant for GL is filled in GL's
// column-major layout.

#include <cassert>

namespace Math {

template<int rows, int cols>
class MatrixBase {
public:
	MatrixBase() {
		for (int i = 0; i < rows * cols; ++i)
			_values[i] = 0.0f;
	}
	explicit MatrixBase(const float *data) {
		for (int i = 0; i < rows * cols; ++i)
			_values[i] = data[i];
	}

	float &operator()(int row, int col) {
		assert(rows > row && cols > col && row >= 0 && col >= 0);
		return _values[row * cols + col];
	}
	float operator()(int row, int col) const { return getValue(row, col); }
	float getValue(int row, int col) const {
		assert(rows > row && cols > col && row >= 0 && col >= 0);
		return _values[row * cols + col];
	}
	void setValue(int row, int col, float value) { operator()(row, col) = value; }

	float *getData() { return _values; }
	const float *getData() const { return _values; }
	void setData(const float *data) {
		for (int i = 0; i < rows * cols; ++i)
			_values[i] = data[i];
	}

	// Fills one row a value at a time: m.getRow(0) << 1 << 0 << 0;
	class Row {
	public:
		Row(MatrixBase *matrix, int row) : _matrix(matrix), _row(row), _col(0) {}
		Row &operator<<(float value) {
			assert(_col < cols);
			(*_matrix)(_row, _col++) = value;
			return *this;
		}

	private:
		MatrixBase *_matrix;
		int _row, _col;
	};
	Row getRow(int row) { return Row(this, row); }

	bool operator==(const MatrixBase &o) const {
		for (int i = 0; i < rows * cols; ++i) {
			if (_values[i] != o._values[i])
				return false;
		}
		return true;
	}
	bool operator!=(const MatrixBase &o) const { return !(*this == o); }

protected:
	float _values[rows * cols];
};

template<int r, int k, int c>
MatrixBase<r, c> multiply(const MatrixBase<r, k> &a, const MatrixBase<k, c> &b) {
	MatrixBase<r, c> out;
	for (int i = 0; i < r; ++i) {
		for (int j = 0; j < c; ++j) {
			float sum = 0.0f;
			for (int n = 0; n < k; ++n)
				sum += a.getValue(i, n) * b.getValue(n, j);
			out(i, j) = sum;
		}
	}
	return out;
}

} // namespace Math

#endif
