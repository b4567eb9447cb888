#include "audio/softsynth/cms.h"
#include "audio/softsynth/saa1099_stepwise.h"

#include "support/audio/chip_system.h"
#include "support/audio/sox_frequency.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const int kRate = 44100;

// The card at the chip system's rate, paced but with no callback.
std::unique_ptr<CMS::CMS> makeCard() {
	std::unique_ptr<CMS::CMS> card(CMS::Config::create());
	EXPECT_TRUE(card->init());
	card->setCallbackFrequency(100);
	return card;
}

// Stereo frames of the card's output.
std::vector<int16> render(CMS::CMS &card, int frames) {
	std::vector<int16> out(frames * 2);
	dynamic_cast<Audio::AudioStream &>(card).readBuffer(out.data(), (int)out.size());
	return out;
}

std::vector<int16> side(const std::vector<int16> &stereo, int which) {
	std::vector<int16> out;
	for (size_t i = which; i < stereo.size(); i += 2)
		out.push_back(stereo[i]);
	return out;
}

int16 maxOf(const std::vector<int16> &v) {
	return *std::max_element(v.begin(), v.end());
}

// Channel 0 of the first chip as a plain tone of amplitude n on the left.
void tone(CMS::CMS &card, int octave, int frequency, int amplitude = 15) {
	card.writeReg(0x00, amplitude);
	card.writeReg(0x08, frequency);
	card.writeReg(0x10, octave);
	card.writeReg(0x14, 0x01);
	card.writeReg(0x1C, 0x01);
}

TEST(CMSChip, AToneSoundsAtItsOctaveAndFrequencyWithItsLevel) {
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<CMS::CMS> card = makeCard();
	for (int n : {1, 8, 15}) {
		card->reset();
		tone(*card, 4, 100, n);
		const std::vector<int16> out = render(*card, 2000);
		const std::vector<int16> left = side(out, 0), right = side(out, 1);
		// Six channels share a side.
		EXPECT_EQ(*std::max_element(left.begin(), left.end()), (n * 2048 - 1) / 6) << n;
		EXPECT_EQ(*std::min_element(left.begin(), left.end()), 0) << n;
		EXPECT_EQ(*std::max_element(right.begin(), right.end()), 0) << "amplitude's high nibble is the right";
	}
	// Rising edges over a second: the tone's frequency, (7159090 << o) / (512 (511 - f)).
	const struct { int octave, frequency; } rows[] = {{0, 0}, {3, 128}, {5, 255}, {7, 200}};
	for (const auto &r : rows) {
		card->reset();
		tone(*card, r.octave, r.frequency);
		const std::vector<int16> left = side(render(*card, kRate), 0);
		int edges = 0;
		for (size_t i = 1; i < left.size(); ++i)
			edges += left[i - 1] == 0 && left[i] != 0;
		const double expected = (7159090.0 * (1 << r.octave)) / (512.0 * (511 - r.frequency));
		EXPECT_NEAR(edges, expected, expected * 0.01 + 1) << r.octave << "/" << r.frequency;
	}
}

TEST(CMSChip, SilentWithoutTheSoundEnableBitAndDeafToOtherPorts) {
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<CMS::CMS> card = makeCard();
	tone(*card, 4, 100);
	card->writeReg(0x1C, 0x00);
	card->writeReg(0x11C, 0x00);
	std::vector<int16> out = render(*card, 1000);
	EXPECT_EQ(std::count(out.begin(), out.end(), 0), (long)out.size());

	// The second chip through its ports: select with +3, data with +2.
	card->write(0x223, 0x02);
	card->write(0x222, 0xF0); // channel 2, right only
	card->write(0x223, 0x0A);
	card->write(0x222, 0x80);
	card->write(0x223, 0x11);
	card->write(0x222, 0x03);
	card->write(0x223, 0x14);
	card->write(0x222, 0x04);
	card->write(0x223, 0x1C);
	card->write(0x222, 0x01);
	out = render(*card, 2000);
	EXPECT_EQ(*std::max_element(out.begin(), out.end()), 30719 / 6);
	EXPECT_EQ(maxOf(side(out, 0)), 0);

	// Port 0x224 is none of the card's: a warning, and the sound goes on as it was.
	card->write(0x224, 0x1C);
	EXPECT_THAT(sys.warnings(), testing::ElementsAre("DOSBoxCMS got port: 0x224"));
	out = render(*card, 2000);
	EXPECT_EQ(*std::max_element(out.begin(), out.end()), 30719 / 6);
}

TEST(CMSChip, EnvelopesShapeTheirChannelAndRunOnTheExternalClock) {
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<CMS::CMS> card = makeCard();
	// Channel 2 as a fast tone at full amplitude on both sides.
	card->writeReg(0x02, 0xFF);
	card->writeReg(0x0A, 0xF0);
	card->writeReg(0x11, 0x07);
	card->writeReg(0x14, 0x04);
	card->writeReg(0x1C, 0x01);
	// Envelope 0 on the external clock, mode 6 (single attack), the right side mirrored.
	card->writeReg(0x18, 0x80 | 0x20 | (6 << 1) | 0x01);
	const auto peak = [&](int which) { return maxOf(side(render(*card, 500), which)); };
	EXPECT_EQ(peak(0), 0) << "the attack starts at level 0";
	for (int i = 0; i < 5; ++i)
		card->write(0x221, 0x18); // each selection of register 0x18 is one clock
	EXPECT_EQ(peak(0), 30719 * 5 / 15 / 6);
	EXPECT_EQ(peak(1), 30719 * 10 / 15 / 6);
	// After its last step a single shape holds 0 (the mirrored side 15).
	for (int i = 0; i < 20; ++i)
		card->write(0x221, 0x18);
	EXPECT_EQ(peak(0), 0);
	EXPECT_EQ(peak(1), 30719 / 6);
}

TEST(CMSChip, SoxHearsTheToneAtItsFrequency) {
	if (!TestSupport::requireTool("sox"))
		GTEST_SKIP() << "sox is not installed";
	TestSupport::ChipSystem sys(kRate);
	std::unique_ptr<CMS::CMS> card = makeCard();
	tone(*card, 3, 128);
	const std::vector<int16> out = render(*card, kRate);
	const double expected = 7159090.0 * 8 / (512.0 * 383);
	const double measured = TestSupport::soxRoughFrequency(
	    out, kRate, 2, "remix 1 highpass 20 sinc -" + std::to_string((int)(expected * 1.5)));
	EXPECT_NEAR(measured, expected, expected * 0.01);
}

TEST(CMSChip, MatchesTheStepwiseChipBitForBitUnderRandomWrites) {
	// Every register, the top octaves and frequencies (many toggles a sample), envelope
	// selections, sync on and off, and blocks of odd lengths, some longer than the chip's own
	// blocks: the output must not move a bit. At 1000 Hz a noise generator steps more bits a
	// block than the chip lays out ahead.
	for (int rate : {44100, 22050, 11025, 1000}) {
		std::mt19937 rng(rate);
		CMS::SAA1099 fast(rate);
		StepwiseCMS::StepwiseSAA1099 stepwise(rate);
		std::vector<int16> a, b;
		for (int block = 0; block < 10000; ++block) {
			const int writes = (int)(rng() % 6);
			for (int w = 0; w < writes; ++w) {
				const int reg = (int)(rng() % 0x20);
				int value = (int)(rng() & 0xFF);
				// Sound on most of the time and sync mostly off, so the generators run.
				if (reg == 0x1C)
					value = rng() % 8 ? 0x01 : value & 3;
				if (reg >= 0x10 && reg <= 0x12 && rng() % 2)
					value |= 0x77;
				fast.selectRegister(reg);
				stepwise.selectRegister(reg);
				if (rng() % 4) {
					fast.writeData(value);
					stepwise.writeData(value);
				}
			}
			const int frames = 1 + (int)(rng() % (block % 8 ? 97 : 400));
			a.assign(frames * 2, (int16)(rng() & 0x3FFF));
			b = a;
			fast.mixInto(a.data(), frames);
			stepwise.mixInto(b.data(), frames);
			ASSERT_EQ(a, b) << "rate " << rate << ", block " << block;
		}
	}
}

using CMSChipDeathTest = testing::Test;

TEST(CMSChipDeathTest, OneCardAtATime) {
	TestSupport::ChipSystem sys(kRate);
	{
		std::unique_ptr<CMS::CMS> card(CMS::Config::create());
		EXPECT_DEATH(delete CMS::Config::create(), "There are multiple CMS output instances running\\.");
	}
	// The slot is free again once the first is gone.
	delete CMS::Config::create();
}

} // namespace
