// Our NES sound unit against libgme's, on an NSF whose play routine replays a table of register
// writes one group a frame: the same notes come out at the same pitches and lengths.
#include "engines/quarn/players/nes_sound_unit.h"
#include "sound_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef HAVE_GME
#include <gme/gme.h>
#endif

namespace {

using Quarn::NesSoundUnit;

const int kRate = 44100;
const int kTableOffset = 128 + 0x100; // the table's load address 0x8100 in the file
const int kFrames = 200;

struct Note {
	int start, frames, channel, period;
};
// As test/fixtures/quarn/nes/make_notes_nsf.py lists them.
const Note kNotes[] = {{0, 30, 0, 253}, {40, 20, 0, 169}, {70, 45, 0, 427}, {125, 30, 2, 253}, {165, 25, 2, 126}};

std::vector<uint8_t> readFixture() {
	std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/test/fixtures/quarn/nes/notes.nsf", std::ios::binary);
	return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table's writes, rendered a sixtieth of a second a frame.
std::vector<int16> renderOurs(const std::vector<uint8_t> &nsf) {
	NesSoundUnit unit(kRate);
	std::vector<int16> out;
	size_t at = kTableOffset;
	for (int f = 0; f < kFrames; ++f) {
		while (at + 1 < nsf.size() && nsf[at] != 0xFF && nsf[at] != 0xFE) {
			unit.write(nsf[at], nsf[at + 1]);
			at += 2;
		}
		if (at < nsf.size() && nsf[at] == 0xFF)
			++at;
		for (int i = 0; i < kRate / 60; ++i)
			out.push_back(unit.sample());
	}
	return out;
}

// Where the sound is on, in 5 ms windows whose spread passes a tenth of the loudest.
std::vector<bool> onWindows(const std::vector<int16> &s) {
	const int w = kRate / 200;
	std::vector<double> spread;
	for (size_t i = 0; i + w <= s.size(); i += w) {
		double mean = 0, var = 0;
		for (int k = 0; k < w; ++k)
			mean += s[i + k];
		mean /= w;
		for (int k = 0; k < w; ++k)
			var += (s[i + k] - mean) * (s[i + k] - mean);
		spread.push_back(std::sqrt(var / w));
	}
	double top = 0;
	for (double v : spread)
		top = std::max(top, v);
	std::vector<bool> on;
	for (double v : spread)
		on.push_back(v > top / 10);
	return on;
}

// The number of sounding windows within the note's frames and a little after.
int windowsOn(const std::vector<bool> &on, const Note &n) {
	const int from = n.start * 200 / 60, to = std::min<int>((n.start + n.frames) * 200 / 60 + 6, (int)on.size());
	int count = 0;
	for (int i = from; i < to; ++i)
		count += on[i] ? 1 : 0;
	return count;
}

std::vector<int16> slice(const std::vector<int16> &s, const Note &n) {
	// The middle of the note, clear of its edges.
	const size_t from = (size_t)(n.start + 3) * kRate / 60, to = (size_t)(n.start + n.frames - 3) * kRate / 60;
	return std::vector<int16>(s.begin() + from, s.begin() + std::min(to, s.size()));
}

TEST(QuarnNesGme, TheSameWritesGiveTheSamePitchesAndNoteLengths) {
#ifndef HAVE_GME
	GTEST_SKIP() << "built without libgme";
#else
	const std::vector<uint8_t> nsf = readFixture();
	ASSERT_GT(nsf.size(), (size_t)kTableOffset);
	Music_Emu *emu = nullptr;
	ASSERT_EQ(gme_open_data(nsf.data(), (long)nsf.size(), &emu, kRate), nullptr);
	ASSERT_EQ(gme_start_track(emu, 0), nullptr);
	const int total = kFrames * kRate / 60;
	std::vector<int16> stereo(2 * total);
	ASSERT_EQ(gme_play(emu, (int)stereo.size(), stereo.data()), nullptr);
	gme_delete(emu);
	std::vector<int16> peer(total);
	for (int i = 0; i < total; ++i)
		peer[i] = stereo[2 * i];
	const std::vector<int16> ours = renderOurs(nsf);
	ASSERT_EQ((int)ours.size(), total);

	const std::vector<bool> onOurs = onWindows(ours), onPeer = onWindows(peer);
	for (const Note &n : kNotes) {
		const int lengthOurs = windowsOn(onOurs, n), lengthPeer = windowsOn(onPeer, n);
		EXPECT_NEAR(lengthOurs, n.frames * 200 / 60, 2) << n.start;
		EXPECT_NEAR(lengthOurs, lengthPeer, 2) << n.start;
		const double fOurs = QuarnTest::peakFrequency(slice(ours, n), 1, kRate);
		const double fPeer = QuarnTest::peakFrequency(slice(peer, n), 1, kRate);
		if (fOurs > 0 && fPeer > 0) {
			const double expected = 1789773.0 / ((n.channel == 2 ? 32 : 16) * (n.period + 1));
			EXPECT_NEAR(fOurs, expected, expected * 0.01) << n.start;
			EXPECT_NEAR(fOurs, fPeer, expected * 0.01) << n.start;
		}
	}
#endif
}

} // namespace
