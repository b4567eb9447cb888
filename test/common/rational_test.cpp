#include "common/rational.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

TEST(Rational, KeepsLowestTermsAndAPositiveDenominator) {
	static const struct {
		int num, denom, wantNum, wantDenom;
	} kCases[] = {
	    {6, -4, -3, 2}, {0, 5, 0, 1}, {-10, -20, 1, 2}, {7, 1, 7, 1}, {-0, -3, 0, 1},
	};
	for (const auto &c : kCases) {
		const Common::Rational r(c.num, c.denom);
		EXPECT_EQ(r.getNumerator(), c.wantNum) << c.num << "/" << c.denom;
		EXPECT_EQ(r.getDenominator(), c.wantDenom) << c.num << "/" << c.denom;
	}
	EXPECT_EQ(Common::Rational(), Common::Rational(1, 1));
}

TEST(Rational, ArithmeticAndConversions) {
	using Common::Rational;
	EXPECT_EQ(Rational(1, 2) + Rational(1, 3), Rational(5, 6));
	EXPECT_EQ(Rational(2, 3) * Rational(9, 4), Rational(3, 2));
	EXPECT_EQ(3 / Rational(3, 4), Rational(4, 1));
	EXPECT_EQ(Rational(1, 2) - 1, Rational(-1, 2));
	EXPECT_EQ(-Rational(1, 2), Rational(-1, 2));
	EXPECT_EQ(Rational(0, 1) * Rational(5, 7), Rational(0));
	EXPECT_TRUE(Rational(1, 2) < Rational(2, 3));
	EXPECT_TRUE(2 > Rational(3, 2));
	EXPECT_TRUE(Rational(4, 2) == 2);
	EXPECT_EQ(Rational(-7, 2).toInt(), -3);
	EXPECT_EQ(Rational(1, 2).toFixed16(), 32768u);
	EXPECT_DOUBLE_EQ(Rational(1, 4).toDouble(), 0.25);
	EXPECT_EQ(Rational(-2, 3).inverted(), Rational(-3, 2));
}

TEST(RationalDeathTest, ZeroDenominatorAndInvertingZeroAreCallerErrors) {
	EXPECT_DEATH(Common::Rational(1, 0), "denom != 0");
	EXPECT_DEATH(Common::Rational(0).invert(), "_num != 0");
}

// Python's fractions module is the oracle for random small pairs.
TEST(Rational, AgreesWithPythonFractions) {
	std::mt19937 rng(1234);
	std::uniform_int_distribution<int> dist(-300, 300);
	std::string script = "from fractions import Fraction as F\n";
	struct Row {
		int a, b, c, d;
	};
	std::vector<Row> rows;
	while (rows.size() < 200) {
		Row r{dist(rng), dist(rng), dist(rng), dist(rng)};
		if (r.b == 0 || r.d == 0 || r.c == 0)
			continue;
		rows.push_back(r);
		char line[200];
		snprintf(line, sizeof(line),
		         "x=F(%d,%d);y=F(%d,%d)\nfor v in (x+y,x-y,x*y,x/y): print(v.numerator, v.denominator, end=' ')\n"
		         "print(int(x<y), int(x==y))\n",
		         r.a, r.b, r.c, r.d);
		script += line;
	}
	char path[] = "/tmp/vantrel-frac-XXXXXX";
	const int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, script.data(), script.size()), (ssize_t)script.size());
	close(fd);
	FILE *p = popen((std::string("python3 ") + path).c_str(), "r");
	ASSERT_TRUE(p);
	for (const Row &r : rows) {
		const Common::Rational x(r.a, r.b), y(r.c, r.d);
		const Common::Rational results[4] = {x + y, x - y, x * y, x / y};
		for (const Common::Rational &v : results) {
			int n, dd;
			ASSERT_EQ(fscanf(p, "%d %d", &n, &dd), 2);
			EXPECT_EQ(v.getNumerator(), n);
			EXPECT_EQ(v.getDenominator(), dd);
		}
		int less, equal;
		ASSERT_EQ(fscanf(p, "%d %d", &less, &equal), 2);
		EXPECT_EQ(x < y, less != 0);
		EXPECT_EQ(x == y, equal != 0);
	}
	pclose(p);
	unlink(path);
}

} // namespace
