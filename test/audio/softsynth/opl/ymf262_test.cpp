#include "audio/softsynth/opl/ymf262.h"

#include "opl_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using OPL::YMF262;

std::vector<int> renderLeft(YMF262 &chip, int n) {
	std::vector<int> out((size_t)n);
	YMF262::Frame f;
	for (int i = 0; i < n; ++i) {
		chip.clock(f);
		out[(size_t)i] = OPL::clampSample(f.out[0]);
	}
	return out;
}

std::vector<std::vector<double>> renderLog(const std::string &name) {
	YMF262 chip(YMF262::sharedTables());
	return TestSupport::runOplLog(
	    name, [&](unsigned reg, unsigned val) { chip.writeReg(reg, (uint8)val); },
	    [&](int n) { return renderLeft(chip, n); });
}

// The largest difference between two cycles, as a part of the expected peak, at the best
// circular shift (the captures start at whatever phase the chip has reached).
double shapeError(const std::vector<double> &ours, const std::vector<double> &theirs) {
	const size_t n = theirs.size();
	double peak = 0;
	for (double v : theirs)
		peak = std::max(peak, std::fabs(v));
	double best = 1e9;
	for (size_t shift = 0; shift < n; ++shift) {
		double worst = 0;
		for (size_t i = 0; i < n; ++i)
			worst = std::max(worst, std::fabs(ours[(i + shift) % n] - theirs[i]));
		best = std::min(best, worst);
	}
	return best / peak;
}

// One row of a fixture comparison: its capture, and the error measured once and held.
void expectShapes(const std::string &name, const std::vector<double> &held) {
	const auto ours = renderLog(name);
	const auto theirs = TestSupport::expectedOplCaptures(name);
	ASSERT_EQ(ours.size(), theirs.size());
	ASSERT_EQ(ours.size(), held.size());
	for (size_t i = 0; i < ours.size(); ++i) {
		SCOPED_TRACE(testing::Message() << name << " capture " << i);
		ASSERT_EQ(ours[i].size(), theirs[i].size());
		EXPECT_LE(shapeError(ours[i], theirs[i]), held[i]);
	}
}

TEST(YMF262, TheEightWavesMatchTheReferenceChip) {
	// Measured: exact but for the two waves at twice the pitch (0.0064 of the peak).
	expectShapes("waves", {0.001, 0.001, 0.001, 0.001, 0.01, 0.01, 0.001, 0.001});
}

TEST(YMF262, TheFourOperatorConnectionsMatchTheReferenceChip) {
	// Measured: exact.
	expectShapes("fourop", {0.001, 0.001, 0.001, 0.001});
}

TEST(YMF262, TheRhythmSoundsFollowTheReferenceEnvelopes) {
	const auto ours = renderLog("rhythm");
	const auto theirs = TestSupport::expectedOplCaptures("rhythm");
	ASSERT_EQ(ours.size(), 5u);
	ASSERT_EQ(theirs.size(), 5u);
	const char *names[] = {"bass drum", "snare", "tom-tom", "top cymbal", "hi-hat"};
	// Measured mean differences: 0.81, 0.27, 0.02, 2.91 and 0.19 dB.
	const double held[] = {1.2, 0.6, 0.2, 3.5, 0.6};
	for (size_t i = 0; i < ours.size(); ++i) {
		SCOPED_TRACE(names[i]);
		ASSERT_EQ(ours[i].size(), theirs[i].size());
		// The mean level difference over the windows that are still well above silence.
		double sum = 0;
		int n = 0;
		for (size_t w = 0; w < ours[i].size(); ++w) {
			if (theirs[i][w] < 50)
				continue;
			sum += std::fabs(20 * std::log10((ours[i][w] + 1) / (theirs[i][w] + 1)));
			++n;
		}
		ASSERT_GT(n, 3);
		EXPECT_LT(sum / n, held[i]);
	}
}

// Attack (0 to full level) and decay (0 to -96 dB) times of the chip's rate tables at
// rates 4 to 7, in ms; each group of four rates above halves them.
const double kAttackMs[4] = {2826.24, 2252.80, 1884.16, 1597.44};
const double kDecayMs[4] = {39280.64, 31416.32, 26173.44, 22446.08};

double tableMs(const double *table, int rate) {
	return table[rate & 3] / std::pow(2.0, (rate >> 2) - 1);
}

// The peak of each window of w samples.
std::vector<double> peaks(const std::vector<int> &s, int w) {
	std::vector<double> p;
	for (size_t i = 0; i + w <= s.size(); i += (size_t)w) {
		int m = 0;
		for (int j = 0; j < w; ++j)
			m = std::max(m, std::abs(s[i + (size_t)j]));
		p.push_back(m);
	}
	return p;
}

// A carrier alone at about 1.5 kHz (multiple 15 of block 1, whose key scale adds nothing to
// the rates) with the given attack and decay.
void keyCarrier(YMF262 &chip, uint8 attackDecay, uint8 sustainRelease) {
	chip.writeReg(0x20, 0x01);
	chip.writeReg(0x60, 0x00); // the modulator never attacks
	chip.writeReg(0x23, 0x0F);
	chip.writeReg(0x43, 0x00);
	chip.writeReg(0x63, attackDecay);
	chip.writeReg(0x83, sustainRelease);
	chip.writeReg(0xC0, 0x01);
	chip.writeReg(0xA0, 0xFF);
	chip.writeReg(0xB0, 0x20 | (1 << 2) | 3);
}

TEST(YMF262, AttackTimesFollowTheRateTables) {
	for (int ar : {6, 8, 10}) {
		SCOPED_TRACE(ar);
		YMF262 chip(YMF262::sharedTables());
		keyCarrier(chip, (uint8)(ar << 4), 0x00);
		const double expected = tableMs(kAttackMs, 4 * ar);
		const std::vector<int> s = renderLeft(chip, (int)(expected * 49.716 * 1.5) + 200);
		// A cycle is about 33 samples: the envelope is seen at each cycle's peak.
		const std::vector<double> p = peaks(s, 33);
		const double top = *std::max_element(p.begin(), p.end());
		size_t reached = 0;
		while (p[reached] < top * 0.99)
			++reached;
		const double ms = (reached + 0.5) * 33 / 49.716;
		EXPECT_NEAR(ms, expected, expected * 0.10);
	}
}

TEST(YMF262, DecayTimesFollowTheRateTables) {
	for (int dr : {6, 8, 10}) {
		SCOPED_TRACE(dr);
		YMF262 chip(YMF262::sharedTables());
		// Instant attack, sustain level 93 dB so the decay runs to the end.
		keyCarrier(chip, (uint8)(0xF0 | dr), 0xF0);
		const double expected = tableMs(kDecayMs, 4 * dr);
		const std::vector<int> s = renderLeft(chip, (int)(expected * 49.716 * 0.6));
		const std::vector<double> p = peaks(s, 33);
		// The slope between -6 and -42 dB, taken to 96 dB.
		auto when = [&](double db) {
			const double level = p[1] * std::pow(10.0, db / 20);
			size_t i = 1;
			while (i < p.size() && p[i] > level)
				++i;
			return i * 33 / 49.716;
		};
		const double ms = (when(-42) - when(-6)) * 96.0 / 36.0;
		EXPECT_NEAR(ms, expected, expected * 0.10);
	}
}

TEST(YMF262, NumbersOutsideTheRegisterFileChangeNothing) {
	YMF262 chip(YMF262::sharedTables());
	for (uint32 reg : {0x200u, 0x1000u, 0xFFFFFFFFu})
		chip.writeReg(reg, 0xFF);
	EXPECT_EQ(chip.readShadow(0x200), 0);
	const std::vector<int> s = renderLeft(chip, 64);
	EXPECT_EQ(std::count(s.begin(), s.end(), 0), 64);
}

} // namespace
