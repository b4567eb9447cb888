/*
 * Drives an emulated SID through register writes and checks the rendered samples for pitch,
 * envelope timing and volume. Each sound test sets up a ChipSystem, makes one PAL chip, starts
 * voice 1 and then pulls samples, so chip state carries over from one render to the next until a
 * reset. Pitch is measured by zero crossings, and loudness by the peaks of short windows.
 */
#include "audio/softsynth/sid.h"

#include "support/audio/chip_system.h"
#include "support/audio/sox_frequency.h"
#include "support/audio/zero_crossings.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const int kRate = 44100;
const double kPalClock = 985248.4444;

// One chip may exist at a time, so a caller must let go of the returned chip before making
// another.
std::unique_ptr<SID::SID> makeChip(SID::SidType type = SID::PAL) {
	std::unique_ptr<SID::SID> chip(SID::Config::create(type));
	EXPECT_TRUE(chip->init());
	chip->setCallbackFrequency(50);
	return chip;
}

std::vector<int16> render(SID::SID &chip, int samples) {
	std::vector<int16> out(samples);
	dynamic_cast<Audio::AudioStream &>(chip).readBuffer(out.data(), samples);
	return out;
}

// Voice 1 as a plain wave of the given control bits at full volume, unfiltered.
void voice1(SID::SID &chip, int frequency, int control, int attackDecay = 0x00, int sustainRelease = 0xF0) {
	chip.writeReg(0x00, frequency & 0xFF);
	chip.writeReg(0x01, frequency >> 8);
	chip.writeReg(0x02, 0x00);
	chip.writeReg(0x03, 0x08); // a square pulse
	chip.writeReg(0x05, attackDecay);
	chip.writeReg(0x06, sustainRelease);
	chip.writeReg(0x18, 0x0F);
	// The gate bit goes in last, so the attack starts with the pitch, pulse width, envelope and
	// volume already in place.
	chip.writeReg(0x04, control | 0x01);
}

// The peak of each millisecond.
std::vector<int> peaks(const std::vector<int16> &out) {
	std::vector<int> p;
	// 44100 / 1000 truncates to 44 samples, so one second gives 1002 windows and an index is only
	// very nearly a millisecond. A partial window at the end is dropped.
	for (size_t i = 0; i + kRate / 1000 <= out.size(); i += kRate / 1000) {
		int m = 0;
		for (size_t k = i; k < i + kRate / 1000; ++k)
			m = std::max(m, std::abs((int)out[k]));
		p.push_back(m);
	}
	return p;
}

TEST(SIDChip, TypesNamesAndTheSamplingRate) {
	TestSupport::ChipSystem sys(kRate);
	EXPECT_EQ(SID::Config::parseSidType("PAL"), SID::PAL);
	EXPECT_EQ(SID::Config::parseSidType("ntsc"), SID::NTSC);
	EXPECT_EQ(SID::Config::parseSidType("NtSc"), SID::NTSC);
	std::unique_ptr<SID::SID> chip = makeChip();
	// The cast is unchecked and relies on create() having built a Resid::SID. The count is 16.16
	// fixed point: 985248.4444 / 44100 is about 22.34 cycles a sample.
	const uint32 cycles = static_cast<Resid::SID &>(*chip).cyclesPerSample();
	EXPECT_NEAR(cycles / 65536.0, 22.34, 0.005);
	// Registers past 0x18 change nothing.
	chip->writeReg(0x19, 0xFF);
	chip->writeReg(0x1F, 0xFF);
	const std::vector<int16> out = render(*chip, 1000);
	EXPECT_EQ(std::count(out.begin(), out.end(), 0), 1000);
}

TEST(SIDChip, AVoiceSoundsAtItsFrequencyRegister) {
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<SID::SID> chip = makeChip();
	for (int reg : {0x1CD6, 0x3A00, 0x0800}) { // about 440, 885 and 120 Hz
		chip->reset();
		voice1(*chip, reg, 0x40); // pulse
		const std::vector<int16> mono = render(*chip, 2 * kRate);
		std::vector<int16> stereo;
		// The render is mono but crossingsHz takes interleaved stereo, so each sample is doubled.
		for (int16 s : mono)
			stereo.insert(stereo.end(), {s, s});
		// The register counts steps of clock / 2^24: 0x0800 is 2048, giving 2048 * 985248.4444 /
		// 16777216 = 120.3 Hz.
		const double expected = reg * kPalClock / 16777216.0;
		// Past the external filter's settling, within 2 cents.
		const double measured = TestSupport::crossingsHz(stereo, kRate / 2, mono.size(), kRate);
		EXPECT_NEAR(1200 * std::log2(measured / expected), 0, 2.0) << reg << ": " << measured << " Hz";
	}
	// sox hears the same tone.
	if (TestSupport::requireTool("sox")) {
		chip->reset();
		voice1(*chip, 0x1CD6, 0x40);
		const double measured =
		    TestSupport::soxRoughFrequency(render(*chip, kRate), kRate, 1, "trim 0.1 highpass 20 sinc -660");
		// A looser bound than the 2 cents above: 4.4 Hz is about 1 % of the tone.
		EXPECT_NEAR(measured, 0x1CD6 * kPalClock / 16777216.0, 4.4);
	}
}

TEST(SIDChip, EnvelopesTakeTheirRatesTime) {
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<SID::SID> chip = makeChip();
	// Attack 8 is 100 ms to the top; then decay 6 (204 ms for the whole range) to sustain 0.
	voice1(*chip, 0x3A00, 0x40, 0x86, 0x00);
	const std::vector<int> p = peaks(render(*chip, kRate));
	const int top = *std::max_element(p.begin(), p.end());
	// The first window within 2 % of the peak ends the attack; its index stands for milliseconds.
	const int attackEnd =
	    (int)(std::find_if(p.begin(), p.end(), [&](int v) { return v >= top * 98 / 100; }) - p.begin());
	EXPECT_NEAR(attackEnd, 100, 10);
	// The exponential decay falls to a tenth well before its full time, and to silence by it.
	const int tenth =
	    (int)(std::find_if(p.begin() + attackEnd, p.end(), [&](int v) { return v <= top / 10; }) - p.begin());
	EXPECT_LT(tenth - attackEnd, 204);
	EXPECT_LT(p[attackEnd + 300], top / 50);

	// Release: gate off after a full attack and sustain 15, release 4 (114 ms for the range).
	chip->reset();
	voice1(*chip, 0x3A00, 0x40, 0x00, 0xF4);
	render(*chip, kRate / 10);
	// The same waveform without the gate bit starts the release. The 100 ms rendered before it let
	// the attack finish.
	chip->writeReg(0x04, 0x40);
	const std::vector<int> r = peaks(render(*chip, kRate / 2));
	EXPECT_GT(r[0], top / 2);
	EXPECT_LT(r[200], top / 50);
}

TEST(SIDChip, TheVolumeAndTheVoiceThreeSwitchApply) {
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<SID::SID> chip = makeChip();
	voice1(*chip, 0x1CD6, 0x40);
	render(*chip, kRate / 20);
	const auto loudness = [&]() {
		const std::vector<int> p = peaks(render(*chip, kRate / 10));
		// The first 20 windows are skipped so that the jump from a volume write is not taken for
		// the tone's level.
		return *std::max_element(p.begin() + 20, p.end());
	};
	const int full = loudness();
	EXPECT_GT(full, 1000);
	chip->writeReg(0x18, 0x05);
	// Volume 5 of 15 is a third of full.
	EXPECT_NEAR(loudness(), full / 3, full / 20);
	chip->writeReg(0x18, 0x00);
	EXPECT_LT(loudness(), 50);
	// Voice 3 off silences that voice alone.
	chip->writeReg(0x18, 0x8F);
	EXPECT_NEAR(loudness(), full, full / 20) << "voice 1 is not voice 3";
}

using SIDChipDeathTest = testing::Test;

TEST(SIDChipDeathTest, OneChipAtATimeAndKnownTypesOnly) {
	TestSupport::ChipSystem sys(kRate);
	EXPECT_DEATH(SID::Config::parseSidType("secam"), "parseSidType: Unknown SID type 'secam'");
	{
		std::unique_ptr<SID::SID> chip(SID::Config::create(SID::NTSC));
		// The death statement runs in a child process, so the parent's NTSC chip is untouched and
		// is freed at the end of this scope.
		EXPECT_DEATH(delete SID::Config::create(SID::PAL), "There are multiple SID output instances running\\.");
	}
	// Creating a chip works again once the previous one is destroyed.
	delete SID::Config::create(SID::PAL);
}

} // namespace
