// Our FM synthesizer against libgme's YM2612 playing a VGM of the same patch: one sine
// operator at F-number 1038 in blocks 1 to 7, at the same chip clock. Only the pitch is
// compared, as ours is no YM2612; numpy's FFT measures both.
#include "audio/softsynth/fmtowns_pc98/towns_pc98_fmsynth.h"

#include "support/audio/chip_system.h"
#include "support/audio/vgm_writer.h"
#include "support/outside_tool.h"
#include "test/audio/softsynth/opl/opl_render.h"

#include <gtest/gtest.h>

#ifdef HAVE_GME
#include <gme/gme.h>
#endif

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;
const int kSegment = kRate / 2;
const int kSkip = kRate / 10;
// This value goes into the VGM header and the expected-pitch formula; our chip is never given it.
const int kClock = 7670454;

struct Write {
	uint8 part, reg, value;
};

// The patch on channel 0, then for each block a key on of F-number 1038 held for a segment.
std::vector<Write> patch() {
	// Global state first: LFO off, timers stopped with channel 3 in normal mode, and DAC off so it
	// cannot replace FM output.
	std::vector<Write> w = {{0, 0x22, 0}, {0, 0x27, 0}, {0, 0x2B, 0}};
	for (int op = 0; op < 4; ++op) {
		const uint8 o = (uint8)(4 * op);
		w.push_back({0, (uint8)(0x30 + o), 0x01});
		// Total level attenuates, so 0x00 leaves the first operator at its loudest while 0x7F
		// silences the other three.
		w.push_back({0, (uint8)(0x40 + o), (uint8)(op ? 0x7F : 0x00)});
		// The fastest attack, then zero decay rates and sustain level 0, keep the tone steady for
		// the whole segment.
		w.push_back({0, (uint8)(0x50 + o), 0x1F});
		w.push_back({0, (uint8)(0x60 + o), 0x00});
		w.push_back({0, (uint8)(0x70 + o), 0x00});
		w.push_back({0, (uint8)(0x80 + o), 0x0F});
		w.push_back({0, (uint8)(0x90 + o), 0x00});
	}
	// Algorithm 7 sends every operator straight to the output, and zero feedback keeps the one
	// audible operator a plain sine.
	w.push_back({0, 0xB0, 0x07});
	w.push_back({0, 0xB4, 0xC0});
	return w;
}

std::vector<Write> note(int block) {
	// Key off comes first so that the next key on starts a new attack. The block and high F-number
	// bits go to 0xA4 before 0xA0, because the chip latches them until the low byte arrives. For
	// block 4, 1038 = 0x40E gives 0x24 and then 0x0E.
	return {{0, 0x28, 0x00}, {0, 0xA4, (uint8)((block << 3) | (1038 >> 8))}, {0, 0xA0, 1038 & 0xFF}, {0, 0x28, 0xF0}};
}

class Reader : public TownsPC98_FmSynth {
public:
	explicit Reader(Audio::Mixer *m) : TownsPC98_FmSynth(m, kTypeTowns) {}
	void onTimerA() override {}
	void onTimerB() override {}
};

std::vector<int16> ours() {
	TestSupport::ChipSystem system(kRate);
	Reader chip(&system.mixer());
	EXPECT_TRUE(chip.init());
	for (const Write &w : patch())
		chip.writeReg(w.part, w.reg, w.value);
	std::vector<int16> mono, stereo(2 * kSegment);
	for (int block = 1; block <= 7; ++block) {
		for (const Write &w : note(block))
			chip.writeReg(w.part, w.reg, w.value);
		// The length counts single int16 values, two per frame, so each block yields 22050 frames.
		chip.readBuffer(stereo.data(), (int)stereo.size());
		for (int i = 0; i < kSegment; ++i)
			mono.push_back(stereo[2 * i]);
	}
	return mono;
}

// The same writes as a VGM file for a YM2612 at our clock.
std::string vgm() {
	TestSupport::VgmWriter v;
	for (const Write &w : patch())
		v.write(w.part, w.reg, w.value);
	for (int block = 1; block <= 7; ++block) {
		for (const Write &w : note(block))
			v.write(w.part, w.reg, w.value);
		// VGM waits count samples at 44100 Hz, which equals kRate, so both renderings change block
		// on the same frame.
		v.wait(kSegment);
	}
	return v.file(kClock);
}

std::vector<double> pitches(const std::vector<int16> &mono) {
	TestSupport::TempFile file(std::string((const char *)mono.data(), mono.size() * 2), ".raw");
	std::vector<double> out;
	for (const std::string &line :
	     TestSupport::runOplScript("opl_pitch.py", file.path() + " " + std::to_string(kRate) + " " +
	                                                   std::to_string(kSegment) + " " + std::to_string(kSkip)))
		out.push_back(std::atof(line.c_str()));
	return out;
}

TEST(TownsFmSynthOracle, PitchMatchesTheYm2612OfLibgme) {
#ifndef HAVE_GME
	TestSupport::checkAvailable(false, "libgme-dev");
	GTEST_SKIP() << "libgme not installed";
#else
	if (!TestSupport::requireNumpy())
		GTEST_SKIP() << "python3 with numpy not installed";
	const std::string file = vgm();
	Music_Emu *emu = nullptr;
	ASSERT_EQ(gme_open_data(file.data(), (long)file.size(), &emu, kRate), nullptr);
	ASSERT_EQ(gme_start_track(emu, 0), nullptr);
	std::vector<int16> stereo(2 * 7 * kSegment);
	// gme_play also counts both sides: 2 x 7 x 22050 = 308700 values.
	ASSERT_EQ(gme_play(emu, (int)stereo.size(), stereo.data()), nullptr);
	gme_delete(emu);
	std::vector<int16> theirs;
	for (size_t i = 0; i < stereo.size(); i += 2)
		theirs.push_back(stereo[i]);

	const std::vector<double> a = pitches(ours()), b = pitches(theirs);
	// The sizes must hold before the loop indexes both vectors by block.
	ASSERT_EQ(a.size(), 7u);
	ASSERT_EQ(b.size(), 7u);
	for (int block = 1; block <= 7; ++block) {
		// Block 4 gives about 421.8 Hz, and each block up doubles it. The value only appears in
		// the failure message.
		const double expected = 1038.0 * kClock / 144 / std::pow(2.0, 21 - block);
		// An octave is 1200 cents, so the limit of 5 allows a ratio error of about 0.29% in any
		// block.
		const double cents = 1200 * std::log2(a[block - 1] / b[block - 1]);
		EXPECT_LT(std::fabs(cents), 5.0) << "block " << block << ": ours " << a[block - 1] << " Hz, libgme "
		                                 << b[block - 1] << " Hz, the formula " << expected << " Hz";
	}
#endif
}

} // namespace
