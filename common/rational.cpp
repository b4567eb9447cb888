/*
 * Does fraction arithmetic on a 32-bit numerator and denominator. The compound operators do the
 * work: the binary ones copy the left side and apply them, and an int on the left first becomes a
 * fraction over 1. Sums are reduced afterwards, while products cancel common factors beforehand.
 * Equality compares the fields directly, so it relies on that reduced form.
 */
#include "common/rational.h"

#include "common/debug.h"

namespace Common {

namespace {

// Products and sums wrap like the 32-bit arithmetic callers expect, without signed overflow.
inline int wrapMul(int a, int b) {
	return (int)((uint32)a * (uint32)b);
}
inline int wrapAdd(int a, int b) {
	return (int)((uint32)a + (uint32)b);
}
inline int wrapSub(int a, int b) {
	return (int)((uint32)a - (uint32)b);
}

// Negating as unsigned also gives the magnitude of the lowest int, 2147483648, which an int cannot
// hold.
uint32 absValue(int v) {
	return v < 0 ? 0u - (uint32)v : (uint32)v;
}

// Euclid's algorithm on the magnitudes: 12 and 18 pass through (18, 12), (12, 6) and (6, 0) to
// give 6. When one argument is 0 the result is the other's magnitude.
int gcd(int a, int b) {
	uint32 x = absValue(a), y = absValue(b);
	while (y != 0) {
		const uint32 t = x % y;
		x = y;
		y = t;
	}
	return (int)x;
}

} // namespace

Rational::Rational() : _num(1), _denom(1) {}

Rational::Rational(int num) : _num(num), _denom(1) {}

Rational::Rational(int num, int denom) {
	assert(denom != 0);
	if (denom > 0) {
		_num = num;
		_denom = denom;
	} else {
		// The sign moves to the numerator: 3/-6 becomes -3/6, which cancel() then reduces to -1/2.
		_num = wrapSub(0, num);
		_denom = wrapSub(0, denom);
	}
	cancel();
}

void Rational::cancel() {
	const int g = gcd(_num, _denom);
	if (g > 1) {
		_num /= g;
		_denom /= g;
	}
}

Rational &Rational::operator=(int right) {
	_num = right;
	_denom = 1;
	return *this;
}

Rational &Rational::operator+=(const Rational &right) {
	// Taking out the common factor first keeps the products small: 1/6 + 1/4 has g = 2, so the
	// numerator is 1*2 + 1*3 = 5 and the denominator 3*4 = 12.
	const int g = gcd(_denom, right._denom);
	_num = wrapAdd(wrapMul(_num, right._denom / g), wrapMul(right._num, _denom / g));
	_denom = wrapMul(_denom / g, right._denom);
	cancel();
	return *this;
}

Rational &Rational::operator-=(const Rational &right) {
	const int g = gcd(_denom, right._denom);
	_num = wrapSub(wrapMul(_num, right._denom / g), wrapMul(right._num, _denom / g));
	_denom = wrapMul(_denom / g, right._denom);
	cancel();
	return *this;
}

Rational &Rational::operator*=(const Rational &right) {
	// Cancels crosswise before multiplying: 2/3 * 3/4 has gcd1 = 2 and gcd2 = 3, giving 1*1 over
	// 1*2. With both operands already reduced, no cancel() is needed afterwards.
	const int gcd1 = gcd(_num, right._denom);
	const int gcd2 = gcd(right._num, _denom);
	// gcd(0, d) = d keeps 0 * x = 0/1.
	const int n = wrapMul(_num / gcd1, right._num / gcd2);
	const int d = wrapMul(_denom / gcd2, right._denom / gcd1);
	// The fields are set only after both results are computed, because right may be this same
	// object.
	_num = n;
	_denom = d;
	return *this;
}

Rational &Rational::operator/=(const Rational &right) {
	// The inverse is taken on a copy, so right keeps its value; invert() asserts that it is not
	// zero.
	return *this *= right.inverted();
}

Rational Rational::operator-() const {
	Rational r(*this);
	r._num = wrapSub(0, r._num);
	return r;
}

Rational Rational::operator+(const Rational &right) const {
	Rational r(*this);
	r += right;
	return r;
}

Rational Rational::operator-(const Rational &right) const {
	Rational r(*this);
	r -= right;
	return r;
}

Rational Rational::operator*(const Rational &right) const {
	Rational r(*this);
	r *= right;
	return r;
}

Rational Rational::operator/(const Rational &right) const {
	Rational r(*this);
	r /= right;
	return r;
}

bool Rational::operator==(const Rational &right) const {
	return _num == right._num && _denom == right._denom;
}

bool Rational::operator<(const Rational &right) const {
	// Cross-multiplying avoids division: 1/3 < 1/2 because 1*2 < 1*3. This needs positive
	// denominators and products that fit in an int.
	return wrapMul(_num, right._denom) < wrapMul(right._num, _denom);
}

bool Rational::operator>(const Rational &right) const {
	return wrapMul(_num, right._denom) > wrapMul(right._num, _denom);
}

void Rational::invert() {
	assert(_num != 0);
	const int t = _num;
	_num = _denom;
	_denom = t;
	// Inverting -2/3 first gives 3/-2; flipping both signs makes it -3/2 and the denominator
	// positive again.
	if (_denom < 0) {
		_denom = wrapSub(0, _denom);
		_num = wrapSub(0, _num);
	}
}

Rational Rational::inverted() const {
	Rational r(*this);
	r.invert();
	return r;
}

int Rational::toInt() const {
	// Integer division drops the fraction toward zero: 7/2 gives 3 and -7/2 gives -3.
	return _num / _denom;
}

double Rational::toDouble() const {
	return ((double)_num) / ((double)_denom);
}

uint32 Rational::toFixed16() const {
	// The result has 16 fraction bits: 3/2 gives 196608 / 2 = 98304, which is 1.5 * 65536.
	return ((uint32)_num << 16) / (uint32)_denom;
}

void Rational::debugPrint(int debuglevel, const char *caption) const {
	debug(debuglevel, "%s %d/%d", caption, _num, _denom);
}

void Rational::debugPrint(int debuglevel, uint32 debugChannel, const char *caption) const {
	::debugChannel(debuglevel, debugChannel, "%s %d/%d", caption, _num, _denom);
}

Rational operator+(int left, const Rational &right) {
	return Rational(left) + right;
}
Rational operator-(int left, const Rational &right) {
	return Rational(left) - right;
}
Rational operator*(int left, const Rational &right) {
	return Rational(left) * right;
}
Rational operator/(int left, const Rational &right) {
	return Rational(left) / right;
}
bool operator==(int left, const Rational &right) {
	return Rational(left) == right;
}
bool operator!=(int left, const Rational &right) {
	return Rational(left) != right;
}
bool operator<(int left, const Rational &right) {
	return Rational(left) < right;
}
bool operator>(int left, const Rational &right) {
	return Rational(left) > right;
}
bool operator<=(int left, const Rational &right) {
	return Rational(left) <= right;
}
bool operator>=(int left, const Rational &right) {
	return Rational(left) >= right;
}

} // namespace Common
