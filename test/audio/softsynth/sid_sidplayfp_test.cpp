// The SID against sidplayfp: a PSID file whose init routine writes a register log into the
// chip is rendered by sidplayfp (reSID, PAL, the 6581), and the same log written into our chip
// sounds at the same pitch, with the same attack, decay and release times and sustain levels.
#include "audio/softsynth/sid.h"

#include "support/audio/chip_system.h"
#include "support/audio/psid_file.h"
#include "support/audio/zero_crossings.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;

// Registers 0x00 to 0x18, written in that order.
typedef std::vector<byte> RegisterLog;

// A PSID of version 2 loaded at $1000: init copies the log into $D400..; play, called 50 times a
// second, writes 0x10 (triangle, gate off) into voice 1's control at its gateOffCall-th call, or
// returns at once when gateOffCall is 0.
std::string psid(const RegisterLog &log, byte gateOffCall = 0) {
	byte code[] = {
	    0xA2, 0x00,       // LDX #0
	    0xBD, 0x1A, 0x10, // LDA $101A,X
	    0x9D, 0x00, 0xD4, // STA $D400,X
	    0xE8,             // INX
	    0xE0, 0x19,       // CPX #25
	    0xD0, 0xF5,       // BNE $1002
	    0x60,             // RTS
	    0xCE, 0x19, 0x10, // play: DEC $1019
	    0xD0, 0x05,       // BNE $1018
	    0xA9, 0x10,       // LDA #$10
	    0x8D, 0x04, 0xD4, // STA $D404
	    0x60,             // RTS
	};
	if (!gateOffCall)
		code[14] = 0x60; // RTS
	std::string data((const char *)code, sizeof(code));
	data += (char)gateOffCall; // $1019: the calls left
	data += std::string(log.begin(), log.end());
	return TestSupport::psidHeader(0x1000, 0x100E) + data;
}

// The samples of a 16-bit mono WAV file; empty when it is not one.
std::vector<int16> wavSamples(const std::string &wav) {
	std::vector<int16> out;
	size_t at = 12;
	while (wav.size() >= 12 && at + 8 <= wav.size()) {
		const uint32 size =
		    (byte)wav[at + 4] | (byte)wav[at + 5] << 8 | (byte)wav[at + 6] << 16 | (uint32)(byte)wav[at + 7] << 24;
		if (!wav.compare(at, 4, "data")) {
			const size_t n = std::min<size_t>(size, wav.size() - at - 8) / 2;
			out.resize(n);
			memcpy(out.data(), wav.data() + at + 8, n * 2);
			return out;
		}
		at += 8 + size + (size & 1);
	}
	return out;
}

std::vector<int16> stereo(const std::vector<int16> &mono) {
	std::vector<int16> out;
	for (int16 s : mono) {
		out.push_back(s);
		out.push_back(s);
	}
	return out;
}

// sidplayfp's rendering of the log over some seconds; empty when it wrote none. The C64's
// power-on delay is fixed, so every run renders the same samples: left random, a short one
// (under about 1000 cycles) starts the tune while the envelope still holds what the reset left,
// and the attack measured comes out short.
std::vector<int16> peerRendering(const RegisterLog &log, int seconds, byte gateOffCall = 0) {
	const TestSupport::TempFile tune(psid(log, gateOffCall), ".sid");
	const TestSupport::TempFile wav("", ".wav");
	const std::string command = "sidplayfp -q -m -f44100 -vpf -mof --resid --delay=4000 -t" + std::to_string(seconds) +
	                            " -w" + wav.path() + " " + tune.path() + " >/dev/null 2>&1";
	if (TestSupport::runTool(command) != 0) {
		ADD_FAILURE() << command;
		return {};
	}
	return wavSamples(wav.read());
}

// Our chip's samples after the log is written into it; with gateOffAt, voice 1's gate is
// dropped after that many samples.
std::vector<int16> ourRendering(const RegisterLog &log, int samples, int gateOffAt = 0) {
	std::unique_ptr<SID::SID> chip(SID::Config::create(SID::PAL));
	std::vector<int16> out(samples);
	EXPECT_TRUE(chip->init());
	chip->setCallbackFrequency(50);
	for (int reg = 0; reg < 25; ++reg)
		chip->writeReg(reg, log[reg]);
	Audio::AudioStream &stream = dynamic_cast<Audio::AudioStream &>(*chip);
	const int first = gateOffAt > 0 ? std::min(gateOffAt, samples) : samples;
	stream.readBuffer(out.data(), first);
	if (first < samples) {
		chip->writeReg(0x04, 0x10);
		stream.readBuffer(out.data() + first, samples - first);
	}
	return out;
}

TEST(SIDAgainstSidplayfp, AToneHasThePitchOfReSid) {
	if (!TestSupport::requireTool("sidplayfp"))
		GTEST_SKIP() << "sidplayfp not installed";
	for (int frequency : {0x1CD6, 0x0E6B, 0x3A00}) { // about 434, 217 and 872 Hz
		SCOPED_TRACE(frequency);
		RegisterLog log(25, 0);
		log[0x00] = (byte)frequency;
		log[0x01] = (byte)(frequency >> 8);
		log[0x04] = 0x11; // triangle, gate
		log[0x05] = 0x00;
		log[0x06] = 0xF0;
		log[0x18] = 0x0F;

		const std::vector<int16> peer = peerRendering(log, 2);
		ASSERT_GE(peer.size(), (size_t)kRate) << "sidplayfp wrote no sound";

		TestSupport::ChipSystem sys(kRate);
		const std::vector<int16> ours = ourRendering(log, kRate);

		const double peerHz = TestSupport::crossingsHz(stereo(peer), kRate / 10, kRate, kRate);
		const double ourHz = TestSupport::crossingsHz(stereo(ours), kRate / 10, kRate, kRate);
		ASSERT_GT(peerHz, 0);
		const double cents = 1200.0 * std::log2(ourHz / peerHz);
		EXPECT_LT(std::fabs(cents), 2.0) << ourHz << " Hz against " << peerHz << " Hz";
	}
}

// The amplitude of a tone in windows of 100 samples: half its swing, so a DC offset drops out.
std::vector<int> amplitudes(const std::vector<int16> &samples) {
	std::vector<int> out;
	for (size_t at = 0; at + 100 <= samples.size(); at += 100) {
		const auto range = std::minmax_element(samples.begin() + at, samples.begin() + at + 100);
		out.push_back((*range.second - *range.first) / 2);
	}
	return out;
}

struct EnvelopeTimes {
	double attack, decay; // in windows
};

// The attack from the quiet before the peak to 90 % of it, and the decay from the peak down to a
// quarter of it.
EnvelopeTimes envelopeTimes(const std::vector<int> &amplitude) {
	const size_t peak = std::max_element(amplitude.begin(), amplitude.end()) - amplitude.begin();
	const int top = amplitude[peak];
	// Back from the peak to the quiet before it: the click of the volume write ahead of it is no
	// part of the attack.
	size_t onset = peak, decayed = peak;
	while (onset > 0 && amplitude[onset - 1] >= top / 20)
		--onset;
	size_t attacked = onset;
	while (attacked < peak && amplitude[attacked] < top * 9 / 10)
		++attacked;
	while (decayed + 1 < amplitude.size() && amplitude[decayed] > top / 4)
		++decayed;
	return EnvelopeTimes{double(attacked - onset), double(decayed - peak)};
}

TEST(SIDAgainstSidplayfp, AttackAndDecayTakeReSidsTimes) {
	if (!TestSupport::requireTool("sidplayfp"))
		GTEST_SKIP() << "sidplayfp not installed";
	const struct { byte attackDecay; } rows[] = {{0xA9}, {0x88}, {0x6A}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.attackDecay);
		RegisterLog log(25, 0);
		log[0x00] = 0x00;
		log[0x01] = 0x3A; // about 872 Hz
		log[0x04] = 0x11; // triangle, gate
		log[0x05] = r.attackDecay;
		log[0x06] = 0x00; // sustain at silence
		log[0x18] = 0x0F;

		const std::vector<int16> peer = peerRendering(log, 4);
		ASSERT_GE(peer.size(), (size_t)3 * kRate) << "sidplayfp wrote no sound";

		TestSupport::ChipSystem sys(kRate);
		const std::vector<int16> ours = ourRendering(log, 3 * kRate);

		const EnvelopeTimes peerTimes =
		    envelopeTimes(amplitudes(std::vector<int16>(peer.begin(), peer.begin() + 3 * kRate)));
		const EnvelopeTimes ourTimes = envelopeTimes(amplitudes(ours));
		ASSERT_GT(peerTimes.attack, 0);
		ASSERT_GT(peerTimes.decay, 0);
		EXPECT_NEAR(ourTimes.attack, peerTimes.attack, peerTimes.attack * 0.1);
		EXPECT_NEAR(ourTimes.decay, peerTimes.decay, peerTimes.decay * 0.1);
	}
}

// The level a tone is held at: the median amplitude of windows 100 to 199.
int heldLevel(const std::vector<int> &amplitude) {
	if (amplitude.size() < 200)
		return 0;
	std::vector<int> held(amplitude.begin() + 100, amplitude.begin() + 200);
	std::nth_element(held.begin(), held.begin() + 50, held.end());
	return held[50];
}

// The release, in windows: from where the tone falls below 95 % of its held level (before the
// gate drops) to where it is below a quarter of that level.
double releaseTime(const std::vector<int> &amplitude) {
	if (amplitude.size() < 200)
		return 0;
	const int level = heldLevel(amplitude);
	size_t falling = 100;
	while (falling < amplitude.size() && amplitude[falling] >= level * 95 / 100)
		++falling;
	size_t released = falling;
	while (released < amplitude.size() && amplitude[released] >= level / 4)
		++released;
	if (released == amplitude.size())
		return 0;
	return double(released - falling + 1);
}

TEST(SIDAgainstSidplayfp, ReleaseTakesReSidsTime) {
	if (!TestSupport::requireTool("sidplayfp"))
		GTEST_SKIP() << "sidplayfp not installed";
	// The gate drops at the 25th play call, half a second in; the tone is held at full level
	// until then.
	const byte kGateOffCall = 25;
	for (byte release : {0x08, 0x09, 0x0A}) {
		SCOPED_TRACE(release);
		RegisterLog log(25, 0);
		log[0x00] = 0x00;
		log[0x01] = 0x3A; // about 872 Hz
		log[0x04] = 0x11; // triangle, gate
		log[0x05] = 0x00;
		log[0x06] = (byte)(0xF0 | release);
		log[0x18] = 0x0F;

		const std::vector<int16> peer = peerRendering(log, 4, kGateOffCall);
		ASSERT_GE(peer.size(), (size_t)3 * kRate) << "sidplayfp wrote no sound";

		TestSupport::ChipSystem sys(kRate);
		const std::vector<int16> ours = ourRendering(log, 3 * kRate, kRate / 2);

		const double peerTime = releaseTime(amplitudes(std::vector<int16>(peer.begin(), peer.begin() + 3 * kRate)));
		const double ourTime = releaseTime(amplitudes(ours));
		ASSERT_GT(peerTime, 0) << "the peer's tone never fell";
		EXPECT_NEAR(ourTime, peerTime, peerTime * 0.1);
	}
}

TEST(SIDAgainstSidplayfp, SustainHoldsReSidsLevel) {
	if (!TestSupport::requireTool("sidplayfp"))
		GTEST_SKIP() << "sidplayfp not installed";
	// Each sustain level against the full one, as a ratio, so the two outputs' scales drop out.
	double peerFull = 0, ourFull = 0;
	for (byte sustain : {0x0F, 0x0B, 0x07, 0x03}) {
		SCOPED_TRACE(sustain);
		RegisterLog log(25, 0);
		log[0x01] = 0x3A; // about 872 Hz
		log[0x04] = 0x11; // triangle, gate
		log[0x05] = 0x00;
		log[0x06] = (byte)(sustain << 4);
		log[0x18] = 0x0F;
		const std::vector<int16> peer = peerRendering(log, 1);
		ASSERT_GE(peer.size(), (size_t)kRate / 2) << "sidplayfp wrote no sound";
		TestSupport::ChipSystem sys(kRate);
		const double peerLevel = heldLevel(amplitudes(peer));
		const double ourLevel = heldLevel(amplitudes(ourRendering(log, kRate / 2)));
		ASSERT_GT(peerLevel, 0);
		if (sustain == 0x0F) {
			peerFull = peerLevel;
			ourFull = ourLevel;
			continue;
		}
		EXPECT_NEAR(ourLevel / ourFull, peerLevel / peerFull, peerLevel / peerFull * 0.1);
	}
}

} // namespace
