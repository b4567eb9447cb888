// One register log rendered by each wrapper and by libadplug's emulator of the same family,
// compared note by note: the pitch, the RMS envelope and the first harmonics. The gaps were
// measured once and are held.
#include "audio/softsynth/opl/dosbox.h"
#include "audio/softsynth/opl/mame.h"
#include "audio/softsynth/opl/nuked.h"
#include "opl_render.h"
#include "support/audio/chip_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#ifdef HAVE_ADPLUG
#include <adplug/emuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#endif

namespace {

using OPL::Config;
using TestSupport::ChipSystem;

const int kRate = 44100;
const int kNoteFrames = 13230; // 300 ms keyed
const int kGapFrames = 4410;   // 100 ms released

// A two-operator voice on channel 0: the operator registers of modulator and carrier, then
// feedback/connection, and the note.
struct Note {
	uint8 character[2], level[2], attackDecay[2], sustainRelease[2], wave[2];
	uint8 feedback;
	uint16 fnum;
	uint8 block;
	uint8 rhythmRegister; // 0xBD: the depths of tremolo and vibrato
};

const Note kNotes[] = {
    // a soft FM tone, feedback 3
    {{0x01, 0x01}, {0x20, 0x00}, {0xF2, 0xF2}, {0x34, 0x34}, {0, 0}, 0x06, 0x244, 4, 0x00},
    // bright: modulator at multiple 2, feedback 7
    {{0x02, 0x01}, {0x18, 0x00}, {0xF4, 0xF1}, {0x05, 0x27}, {0, 0}, 0x0E, 0x1CA, 5, 0x00},
    // additive, half and absolute sines
    {{0x01, 0x01}, {0x10, 0x00}, {0xF0, 0xF0}, {0x00, 0x00}, {1, 2}, 0x01, 0x2AE, 4, 0x00},
    // deep tremolo and vibrato
    {{0xC1, 0xC1}, {0x25, 0x00}, {0xF3, 0xF3}, {0x12, 0x12}, {0, 0}, 0x04, 0x16B, 5, 0xC0},
    // percussive envelope (EGT off), carrier at multiple 1 with key scale rate
    {{0x01, 0x11}, {0x1A, 0x00}, {0xFA, 0xF6}, {0x84, 0x86}, {0, 0}, 0x0A, 0x287, 3, 0x00},
    // a high note with key scale levels
    {{0x01, 0x01}, {0x9F, 0x80}, {0xF2, 0xF2}, {0x24, 0x24}, {0, 0}, 0x08, 0x1A0, 6, 0x00},
};

// Plays the log through write, rendering through render (mono frames).
std::vector<int16> playLog(const std::function<void(int, int)> &write,
                           const std::function<void(int16 *, int)> &render) {
	std::vector<int16> out;
	std::vector<int16> buf(kNoteFrames);
	write(0x01, 0x20);
	for (const Note &n : kNotes) {
		for (int op = 0; op < 2; ++op) {
			const int slot = op * 3;
			write(0x20 + slot, n.character[op]);
			write(0x40 + slot, n.level[op]);
			write(0x60 + slot, n.attackDecay[op]);
			write(0x80 + slot, n.sustainRelease[op]);
			write(0xE0 + slot, n.wave[op]);
		}
		write(0xBD, n.rhythmRegister);
		write(0xC0, 0x30 | n.feedback);
		write(0xA0, n.fnum & 0xFF);
		write(0xB0, 0x20 | (n.block << 2) | (n.fnum >> 8));
		render(buf.data(), kNoteFrames);
		out.insert(out.end(), buf.begin(), buf.end());
		write(0xB0, (n.block << 2) | (n.fnum >> 8));
		render(buf.data(), kGapFrames);
		out.insert(out.end(), buf.begin(), buf.begin() + kGapFrames);
	}
	return out;
}

template<class Chip, class... Args>
std::vector<int16> playOurs(Args... args) {
	TestSupport::OplReader<Chip> chip(args...);
	EXPECT_TRUE(chip.init());
	const int channels = chip.isStereo() ? 2 : 1;
	std::vector<int16> frames;
	return playLog([&](int reg, int value) { chip.writeReg(reg, value); },
	               [&](int16 *out, int n) {
		               frames.resize((size_t)n * channels);
		               chip.render(frames.data(), n * channels);
		               for (int i = 0; i < n; ++i)
			               out[i] = frames[(size_t)i * channels];
	               });
}

struct Gaps {
	double cents, envelopeDb, harmonicsDb;
};

// Per note: |cents|, envelope dB, harmonics dB.
std::vector<Gaps> compare(const std::vector<int16> &ours, const std::vector<int16> &peer) {
	TestSupport::TempFile a(std::string((const char *)ours.data(), ours.size() * 2), ".raw");
	TestSupport::TempFile b(std::string((const char *)peer.data(), peer.size() * 2), ".raw");
	std::string args = a.path() + " " + b.path() + " " + std::to_string(kRate);
	int start = 0;
	for (const Note &n : kNotes) {
		const double f0 = n.fnum * 49716.0 / std::pow(2.0, 20 - n.block);
		// The note from 10 ms after its key-on.
		args += " " + std::to_string(start + 441) + ":" + std::to_string(kNoteFrames - 441) + ":" + std::to_string(f0);
		start += kNoteFrames + kGapFrames;
	}
	std::vector<Gaps> gaps;
	for (const std::string &line : TestSupport::runOplScript("opl_compare.py", args)) {
		Gaps g;
		if (sscanf(line.c_str(), "%lf %lf %lf", &g.cents, &g.envelopeDb, &g.harmonicsDb) == 3)
			gaps.push_back(g);
	}
	return gaps;
}

void expectHeld(const std::vector<Gaps> &gaps, const std::vector<Gaps> &held) {
	ASSERT_EQ(gaps.size(), held.size());
	for (size_t i = 0; i < gaps.size(); ++i) {
		SCOPED_TRACE(testing::Message() << "note " << i);
		EXPECT_LE(gaps[i].cents, held[i].cents);
		EXPECT_LE(gaps[i].envelopeDb, held[i].envelopeDb);
		EXPECT_LE(gaps[i].harmonicsDb, held[i].harmonicsDb);
	}
}

class OplAgainstAdplug : public testing::Test {
protected:
	void SetUp() override {
#ifndef HAVE_ADPLUG
		if (!TestSupport::checkAvailable(false, "libadplug-dev"))
			GTEST_SKIP() << "libadplug-dev not installed";
#endif
		if (!TestSupport::requireNumpy())
			GTEST_SKIP() << "python3 with numpy not installed";
	}
	ChipSystem system{kRate, true};
};

#ifdef HAVE_ADPLUG
std::vector<int16> playPeer(Copl &peer, bool stereo) {
	peer.init();
	std::vector<short> frames;
	return playLog([&](int reg, int value) { peer.write(reg, value); },
	               [&](int16 *out, int n) {
		               frames.resize((size_t)n * (stereo ? 2 : 1));
		               peer.update(frames.data(), n);
		               for (int i = 0; i < n; ++i)
			               out[i] = frames[(size_t)i * (stereo ? 2 : 1)];
	               });
}

TEST_F(OplAgainstAdplug, DOSBoxFamily) {
	// Measured: within 0.02 cent, 0.16 dB and 0.26 dB but for the vibrato and tremolo note
	// (0.82 cent, 1.64 and 1.19 dB: the two start their LFOs at other points).
	CWemuopl peer(kRate, true, false);
	expectHeld(compare(playOurs<OPL::DOSBox::OPL>(Config::kOpl2), playPeer(peer, false)),
	           {{0.1, 0.2, 0.4}, {0.1, 0.3, 0.2}, {0.1, 0.1, 0.1}, {1.5, 2.5, 2.0}, {0.1, 0.3, 0.4}, {0.1, 0.2, 0.4}});
}

TEST_F(OplAgainstAdplug, MAMEFamily) {
	// Measured: close on the plain notes; 5.2 cents on the vibrato note, 1.7 dB of envelope on
	// the percussive one, and 6.2 dB of envelope and 14.4 dB of harmonics on the note with key
	// scale levels, which the peer attenuates otherwise than the OPL3 reference does.
	CEmuopl peer(kRate, true, false);
	expectHeld(
	    compare(playOurs<OPL::MAME::OPL>(), playPeer(peer, false)),
	    {{0.1, 0.1, 0.3}, {0.1, 0.2, 0.15}, {0.1, 0.1, 0.1}, {7.0, 2.5, 2.0}, {0.1, 2.5, 0.2}, {0.1, 8.0, 18.0}});
}

TEST_F(OplAgainstAdplug, NukedFamily) {
	// Measured: within 0.003 cent, 0.04 dB and 0.05 dB.
	CNemuopl peer(kRate);
	expectHeld(compare(playOurs<OPL::NUKED::OPL>(Config::kOpl2), playPeer(peer, true)), {{0.05, 0.06, 0.02},
	                                                                                     {0.05, 0.02, 0.02},
	                                                                                     {0.05, 0.02, 0.02},
	                                                                                     {0.05, 0.05, 0.08},
	                                                                                     {0.05, 0.07, 0.05},
	                                                                                     {0.05, 0.02, 0.03}});
}
#else
TEST_F(OplAgainstAdplug, Families) {}
#endif

} // namespace
