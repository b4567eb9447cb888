#include "audio/timestamp.h"

#include <gtest/gtest.h>

namespace {

using Audio::Timestamp;

TEST(Timestamp, ConstructorsAndAccessors) {
	const Timestamp a(1500, 22050);
	EXPECT_EQ(a.secs(), 1);
	EXPECT_EQ(a.numberOfFrames(), 11025);
	EXPECT_EQ(a.msecs(), 1500u);
	EXPECT_EQ(a.framerate(), 22050u);
	EXPECT_EQ(a.totalNumberOfFrames(), 33075);
	EXPECT_EQ(Timestamp(0, 33075, 22050), a);

	const Timestamp b(2, 8001, 8000);
	EXPECT_EQ(b.secs(), 3);
	EXPECT_EQ(b.numberOfFrames(), 1);
	EXPECT_EQ(b.msecs(), 3000u);
}

TEST(Timestamp, ComparesExactlyAcrossRates) {
	struct Case {
		Timestamp a, b;
		int sign;
	};
	const Case cases[] = {
	    {Timestamp(0, 1, 22050), Timestamp(0, 2, 44100), 0},
	    {Timestamp(0, 1, 22050), Timestamp(0, 3, 44100), -1},
	    {Timestamp(0, 3, 44100), Timestamp(0, 1, 22050), 1},
	    {Timestamp(1, 0, 8000), Timestamp(0, 44099, 44100), 1},
	    {Timestamp(1000, 11025), Timestamp(1, 0, 8000), 0},
	    // Fractions of a frame left by a conversion still count.
	    {Timestamp(0, 1, 44100).convertToFramerate(22050), Timestamp(0, 0, 22050), 1},
	};
	for (const Case &c : cases) {
		const int got = Timestamp::cmp(c.a, c.b);
		EXPECT_EQ((got > 0) - (got < 0), c.sign);
		EXPECT_EQ(c.a == c.b, c.sign == 0);
		EXPECT_EQ(c.a < c.b, c.sign < 0);
		EXPECT_EQ(c.a >= c.b, c.sign >= 0);
	}
}

TEST(Timestamp, ConvertToFramerateRoundsToNearest) {
	struct Case {
		Timestamp from;
		uint rate;
		int secs, frames;
	};
	const Case cases[] = {
	    {Timestamp(0, 1, 44100), 22050, 0, 0},    // half a frame kept inside
	    {Timestamp(0, 1, 11025), 8000, 0, 1},     // 0.73 rounds up
	    {Timestamp(0, 1, 44100), 8000, 0, 0},     // 0.18 rounds down
	    {Timestamp(0, 44099, 44100), 8000, 1, 0}, // rounding carries into the seconds
	    {Timestamp(7, 300, 22050), 44100, 7, 600},
	};
	for (const Case &c : cases) {
		const Timestamp t = c.from.convertToFramerate(c.rate);
		EXPECT_EQ(t.framerate(), c.rate);
		EXPECT_EQ(t.secs(), c.secs);
		EXPECT_EQ(t.numberOfFrames(), c.frames);
	}
	// The half frame survives the round trip.
	EXPECT_EQ(Timestamp(0, 1, 44100).convertToFramerate(22050).convertToFramerate(44100).numberOfFrames(), 1);
	// Same nominal rate: unchanged, hidden fraction included.
	const Timestamp half = Timestamp(0, 1, 44100).convertToFramerate(22050);
	EXPECT_EQ(Timestamp::cmp(half.convertToFramerate(22050), half), 0);
}

TEST(Timestamp, ArithmeticNormalizes) {
	const Timestamp a = Timestamp(0, 0, 10).addFrames(-1);
	EXPECT_EQ(a.secs(), -1);
	EXPECT_EQ(a.numberOfFrames(), 9);

	const Timestamp b = Timestamp(2, 0, 1000).addMsecs(-1500);
	EXPECT_EQ(b.secs(), 0);
	EXPECT_EQ(b.numberOfFrames(), 500);

	const Timestamp c = Timestamp(0, 0, 44100).addMsecs(2250);
	EXPECT_EQ(c.secs(), 2);
	EXPECT_EQ(c.numberOfFrames(), 11025);

	const Timestamp d = -Timestamp(1, 5, 100);
	EXPECT_EQ(d.secs(), -2);
	EXPECT_EQ(d.numberOfFrames(), 95);

	const Timestamp e = Timestamp(1, 50, 100) + Timestamp(0, 70, 100);
	EXPECT_EQ(e.secs(), 2);
	EXPECT_EQ(e.numberOfFrames(), 20);
	const Timestamp f = Timestamp(1, 50, 100) - Timestamp(0, 70, 100);
	EXPECT_EQ(f.secs(), 0);
	EXPECT_EQ(f.numberOfFrames(), 80);
}

TEST(Timestamp, Differences) {
	const Timestamp a(1, 0, 44100);
	EXPECT_EQ(a.frameDiff(a), 0);
	EXPECT_EQ(a.frameDiff(Timestamp(0, 0, 22050)), 44100);
	EXPECT_EQ(Timestamp(0, 0, 22050).frameDiff(a), -22050);
	EXPECT_EQ(Timestamp(0, 3, 44100).frameDiff(Timestamp(0, 1, 22050)), 1);
	EXPECT_EQ(Timestamp(2500, 8000).msecsDiff(Timestamp(1000, 44100)), 1500);
}

// An hour at a rate sharing no factor with 1000 (internal rate 10989000) leaves 32 bits far
// behind: every operation must still be exact.
TEST(Timestamp, HoursAtAnUncommonRate) {
	const uint rate = 10989;
	const int hour = 3600;
	const Timestamp start(0, 0, rate);
	const Timestamp end = start.addFrames(hour * (int)rate + 7);

	EXPECT_EQ(end.secs(), hour);
	EXPECT_EQ(end.numberOfFrames(), 7);
	EXPECT_EQ(end.totalNumberOfFrames(), hour * (int)rate + 7);
	EXPECT_EQ(end.frameDiff(start), hour * (int)rate + 7);
	EXPECT_EQ(start.frameDiff(end), -(hour * (int)rate + 7));
	EXPECT_EQ(end.msecs(), 3600000u);
	EXPECT_EQ(Timestamp(3600000, rate), end.addFrames(-7));
	EXPECT_EQ(Timestamp(0, 0, rate).addMsecs(hour * 1000).secs(), hour);
	EXPECT_EQ((end - start).totalNumberOfFrames(), hour * (int)rate + 7);
	EXPECT_GT(end, Timestamp(hour, 6, rate));
	EXPECT_LT(end, Timestamp(hour, 8, rate));

	// Across rates: the same hour at 44100 and at an uncommon output rate.
	EXPECT_EQ(end.frameDiff(Timestamp(hour, 0, 44100)), 7);
	const Timestamp converted = end.convertToFramerate(8001);
	EXPECT_EQ(converted.secs(), hour);
	EXPECT_EQ(converted.numberOfFrames(), 5); // 7 * 8001 / 10989 = 5.1
	EXPECT_EQ(converted.convertToFramerate(rate), end);
}

// A movie time scale of 3145827 shares no factor with 1000: its internal rate, 3145827000,
// and the frames of three quarters of a second are past 32 bits. They must neither wrap nor
// lose exactness.
TEST(Timestamp, RatesWhoseInternalRateIsPast32Bits) {
	const uint rate = 3145827;
	const Timestamp len(0, 2359371, rate); // 0.75 s
	EXPECT_EQ(len.secs(), 0);
	EXPECT_EQ(len.numberOfFrames(), 2359371);
	EXPECT_EQ(len.totalNumberOfFrames(), 2359371);
	EXPECT_EQ(len.msecs(), 750u);
	EXPECT_GT(len, Timestamp(0, 0, rate));
	EXPECT_LT(len, len.addMsecs(1));
	EXPECT_LT(len, Timestamp(0, 2359372, rate));
	// 0.75 s is 2359370.25 frames.
	EXPECT_GT(len, Timestamp(750, 1000));
	EXPECT_LT(len, Timestamp(751, 1000));
	EXPECT_EQ(len.convertToFramerate(8000).totalNumberOfFrames(), 6000);
	const Timestamp exact = Timestamp(0, 6000, 8000).convertToFramerate(rate);
	EXPECT_EQ(exact.numberOfFrames(), 2359370);
	EXPECT_EQ(exact, Timestamp(750, 1000));
	EXPECT_EQ(exact.convertToFramerate(8000), Timestamp(0, 6000, 8000));

	const Timestamp later = len.addFrames((int)rate - 1);
	EXPECT_EQ(later.secs(), 1);
	EXPECT_EQ(later.numberOfFrames(), 2359370);
	EXPECT_EQ(later.frameDiff(len), (int)rate - 1);
	EXPECT_EQ(later.frameDiff(Timestamp(0, 0, 8000)), (int)rate + 2359370);
	EXPECT_EQ((later - len).totalNumberOfFrames(), (int)rate - 1);
	EXPECT_EQ((-len).secs(), -1);
	EXPECT_EQ((-len).numberOfFrames(), (int)rate - 2359371);

	// The largest time scale the QuickTime reader takes.
	const uint top = 0x7FFFFFFF;
	const Timestamp t(2, top - 1, top);
	EXPECT_EQ(t.numberOfFrames(), (int)(top - 1));
	EXPECT_LT(t, Timestamp(3000, 1000));
	EXPECT_GT(t, Timestamp(2999, 1000));
	EXPECT_EQ(t.addFrames(1), Timestamp(3000, 1000));
}

} // namespace
