/*
 * Gives fractions the usual arithmetic and comparison operators, mixed freely with int. The
 * overloads that take an int turn it into a fraction over 1 and call the Rational form. The
 * operators !=, <= and >= negate ==, > and <, so a change to one of those three carries over to
 * its opposite.
 */
#ifndef COMMON_RATIONAL_H
#define COMMON_RATIONAL_H

#include "common/types.h"

namespace Common {

// An exact fraction of two 32-bit integers, always in lowest terms with a positive denominator.
class Rational {
public:
	// The default value is 1/1, not zero.
	Rational();
	// Not explicit, so an int converts by itself wherever a Rational is expected.
	Rational(int num);
	// denom must not be 0. It may be negative, and the fraction need not be reduced.
	Rational(int num, int denom);

	Rational &operator=(int right);
	Rational &operator+=(const Rational &right);
	Rational &operator-=(const Rational &right);
	Rational &operator*=(const Rational &right);
	Rational &operator/=(const Rational &right);
	Rational &operator+=(int right) { return *this += Rational(right); }
	Rational &operator-=(int right) { return *this -= Rational(right); }
	Rational &operator*=(int right) { return *this *= Rational(right); }
	Rational &operator/=(int right) { return *this /= Rational(right); }

	Rational operator-() const;
	Rational operator+(const Rational &right) const;
	Rational operator-(const Rational &right) const;
	Rational operator*(const Rational &right) const;
	Rational operator/(const Rational &right) const;
	Rational operator+(int right) const { return *this + Rational(right); }
	Rational operator-(int right) const { return *this - Rational(right); }
	Rational operator*(int right) const { return *this * Rational(right); }
	Rational operator/(int right) const { return *this / Rational(right); }

	bool operator==(const Rational &right) const;
	bool operator!=(const Rational &right) const { return !(*this == right); }
	bool operator<(const Rational &right) const;
	bool operator>(const Rational &right) const;
	bool operator<=(const Rational &right) const { return !(*this > right); }
	bool operator>=(const Rational &right) const { return !(*this < right); }
	bool operator==(int right) const { return *this == Rational(right); }
	bool operator!=(int right) const { return *this != Rational(right); }
	bool operator<(int right) const { return *this < Rational(right); }
	bool operator>(int right) const { return *this > Rational(right); }
	bool operator<=(int right) const { return *this <= Rational(right); }
	bool operator>=(int right) const { return *this >= Rational(right); }

	// Swaps numerator and denominator in place, so the value must not be zero.
	void invert();
	Rational inverted() const;

	int toInt() const;
	double toDouble() const;
	// The remainder is dropped, not rounded: 1/3 gives 21845.
	uint32 toFixed16() const;

	// Reports the reduced value: Rational(2, 4) has numerator 1 and denominator 2.
	int getNumerator() const { return _num; }
	int getDenominator() const { return _denom; }

	void debugPrint(int debuglevel = 0, const char *caption = "Rational:") const;
	void debugPrint(int debuglevel, uint32 debugChannel, const char *caption) const;

private:
	// Must follow any change that can leave a common factor, or == would tell 2/4 from 1/2.
	void cancel();

	// Carries the sign of the whole fraction.
	int _num;
	// Kept positive so that comparisons can cross-multiply without checking signs.
	int _denom;
};

// These are free functions because a member operator cannot have an int as its left operand.
Rational operator+(int left, const Rational &right);
Rational operator-(int left, const Rational &right);
Rational operator*(int left, const Rational &right);
Rational operator/(int left, const Rational &right);
bool operator==(int left, const Rational &right);
bool operator!=(int left, const Rational &right);
bool operator<(int left, const Rational &right);
bool operator>(int left, const Rational &right);
bool operator<=(int left, const Rational &right);
bool operator>=(int left, const Rational &right);

} // namespace Common

#endif
