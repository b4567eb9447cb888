#include "audio/softsynth/opl/dosbox.h"

#include "support/audio/chip_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using OPL::Config;
using TestSupport::ChipSystem;

// Shows the registers its core received.
class Probe : public OPL::DOSBox::OPL {
public:
	explicit Probe(Config::OplType type) : ::OPL::DOSBox::OPL(type) {}
	uint8 core(uint32 reg) const { return _emulator->chip().readShadow(reg); }
	bool opl3() const { return _emulator->isOpl3(); }
	std::vector<int16> render(int samples) {
		std::vector<int16> out((size_t)samples);
		generateSamples(out.data(), samples);
		return out;
	}
};

// A held sine on channel 0 of the first set (and, with second, of the second set).
void playTone(::OPL::OPL &chip, int base = 0) {
	chip.writeReg(base + 0x20, 0x01);
	chip.writeReg(base + 0x23, 0x01);
	chip.writeReg(base + 0x43, 0x00);
	chip.writeReg(base + 0x63, 0xF0);
	chip.writeReg(base + 0x83, 0x00);
	chip.writeReg(base + 0x40, 0x3F);
	chip.writeReg(base + 0xC0, 0x31);
	chip.writeReg(base + 0xA0, 0x44);
	chip.writeReg(base + 0xB0, 0x32);
}

TEST(DOSBoxOpl, PortsLatchesAndFilters) {
	ChipSystem system;
	{
		Probe chip(Config::kOpl2);
		ASSERT_TRUE(chip.init());
		chip.writeReg(0x04, 0x80); // a timer register never reaches the core
		chip.writeReg(0x02, 0x55);
		chip.writeReg(0x20, 0x01);
		EXPECT_EQ(chip.core(0x04), 0);
		EXPECT_EQ(chip.core(0x02), 0);
		EXPECT_EQ(chip.core(0x20), 0x01);
		chip.writeReg(0x120, 0x07); // an OPL2 has one set
		EXPECT_EQ(chip.core(0x20), 0x07);
		EXPECT_EQ(chip.core(0x120), 0);
	}
	{
		Probe chip(Config::kOpl3);
		ASSERT_TRUE(chip.init());
		// Before OPL3 mode port 0x222 latches the first set, except register 0x05.
		chip.write(0x222, 0x20);
		chip.write(0x223, 0x07);
		EXPECT_EQ(chip.core(0x20), 0x07);
		EXPECT_EQ(chip.core(0x120), 0);
		chip.write(0x222, 0x05);
		chip.write(0x223, 0x00);
		chip.write(0x222, 0x04); // 0x104 is an OPL3 register, not a timer
		EXPECT_FALSE(chip.opl3());

		chip.write(0x388, 0x40); // a latch of the driver's own
		chip.writeReg(0x105, 1);
		chip.writeReg(0x1C0, 0x31);
		EXPECT_EQ(chip.core(0x105), 1);
		EXPECT_EQ(chip.core(0x1C0), 0x31);
		chip.write(0x389, 0x3F); // still latched: 0x40
		EXPECT_EQ(chip.core(0x40), 0x3F);

		chip.write(0x222, 0x04);
		chip.writeReg(0x20, 0x02);
		chip.write(0x223, 0x15); // the second-set latch is restored too
		EXPECT_EQ(chip.core(0x104), 0x15);
	}
}

TEST(DOSBoxOpl, DualOpl2Rewrites) {
	ChipSystem system;
	Probe chip(Config::kDualOpl2);
	ASSERT_TRUE(chip.init());
	EXPECT_TRUE(chip.opl3());
	struct Row {
		int port, reg, value;
		std::vector<std::pair<uint32, uint8>> core;
	};
	const Row rows[] = {
	    {0x222, 0xC1, 0x31, {{0x1C1, 0xA1}}},               // the second chip to the right
	    {0x220, 0xC1, 0x31, {{0xC1, 0x51}}},                // the first to the left
	    {0x388, 0xE3, 0x07, {{0xE3, 0x03}, {0x1E3, 0x03}}}, // both chips, OPL2 waves only
	    {0x388, 0xEB, 0x07, {{0xEB, 0x07}, {0x1EB, 0x07}}}, // beyond 0xE8 nothing is masked
	    {0x388, 0x02, 0x55, {{0x02, 0x00}, {0x102, 0x00}}}, // the chips' own timers
	    {0x388, 0x05, 0x00, {{0x105, 0x01}}},               // OPL3 mode stays on
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(testing::Message() << std::hex << row.port << ":" << row.reg);
		chip.write(row.port, row.reg);
		chip.write(row.port + 1, row.value);
		for (const auto &c : row.core)
			EXPECT_EQ(chip.core(c.first), c.second) << std::hex << c.first;
	}
	chip.writeReg(0xE3, 0x06);
	EXPECT_EQ(chip.core(0xE3), 0x02);
	EXPECT_EQ(chip.core(0x1E3), 0x02);
	EXPECT_TRUE(chip.opl3());

	// A reset is a fresh chip, in OPL3 mode again.
	chip.reset();
	EXPECT_EQ(chip.core(0xE3), 0);
	EXPECT_TRUE(chip.opl3());
}

TEST(DOSBoxOpl, OutputAcrossPiecesAndSides) {
	ChipSystem system;
	std::vector<int16> whole, pieces;
	{
		Probe chip(Config::kOpl2);
		ASSERT_TRUE(chip.init());
		playTone(chip);
		whole = chip.render(3000); // 1024, 1024 and 952 through the work buffer
	}
	{
		Probe chip(Config::kOpl2);
		ASSERT_TRUE(chip.init());
		playTone(chip);
		for (int n : {1000, 24, 1976}) {
			const std::vector<int16> p = chip.render(n);
			pieces.insert(pieces.end(), p.begin(), p.end());
		}
	}
	EXPECT_EQ(whole, pieces);
	EXPECT_NE(std::count(whole.begin(), whole.end(), 0), (long)whole.size());

	// An OPL3 that never set 0x105 plays its first set in mono on both sides.
	Probe chip(Config::kOpl3);
	ASSERT_TRUE(chip.init());
	playTone(chip);
	chip.writeReg(0x1C0, 0x10);
	const std::vector<int16> stereo = chip.render(2000);
	for (size_t i = 0; i < stereo.size(); i += 2)
		ASSERT_EQ(stereo[i], stereo[i + 1]) << i;
	// (Before OPL3 mode port 0x222 reached the first set: 0xC0 holds 0x10 now.) In OPL3 mode
	// the connection register routes: CHA is the left, CHB the right.
	chip.writeReg(0x105, 1);
	for (int route : {0x11, 0x21}) {
		SCOPED_TRACE(route);
		chip.writeReg(0xC0, route);
		chip.render(4); // the frame held for interpolation was made before
		const std::vector<int16> out = chip.render(2000);
		long sides[2] = {0, 0};
		for (size_t i = 0; i < out.size(); ++i)
			sides[i % 2] += std::abs(out[i]);
		EXPECT_GT(sides[route == 0x11 ? 0 : 1], 0);
		EXPECT_EQ(sides[route == 0x11 ? 1 : 0], 0);
	}
}

TEST(DOSBoxOpl, LoudPassagesSaturateInsteadOfWrapping) {
	ChipSystem system;
	Probe chip(Config::kOpl2);
	ASSERT_TRUE(chip.init());
	// Nine channels of square waves in phase, all at full level.
	chip.writeReg(0x01, 0x20);
	for (int ch = 0; ch < 9; ++ch) {
		const int op = (ch / 3) * 8 + ch % 3;
		for (int o : {op, op + 3}) {
			chip.writeReg(0x20 + o, 0x01);
			chip.writeReg(0x40 + o, 0x00);
			chip.writeReg(0x60 + o, 0xF0);
			chip.writeReg(0x80 + o, 0x00);
			chip.writeReg(0xE0 + o, 0x03);
		}
		chip.writeReg(0xC0 + ch, 0x01);
		chip.writeReg(0xA0 + ch, 0x44);
	}
	for (int ch = 0; ch < 9; ++ch)
		chip.writeReg(0xB0 + ch, 0x32);
	const std::vector<int16> out = chip.render(4000);
	const int16 high = *std::max_element(out.begin(), out.end());
	EXPECT_EQ(high, 32767);
	// Around the peak the samples stay at the top instead of jumping to the bottom.
	for (size_t i = 1; i < out.size(); ++i)
		ASSERT_LT(std::abs(out[i] - out[i - 1]), 40000) << i;
}

TEST(DOSBoxOpl, WithoutACoreItRendersSilence) {
	ChipSystem system;
	Probe chip(Config::kOpl3);
	chip.write(0x388, 0x20);
	chip.write(0x389, 0x01);
	chip.writeReg(0x1B0, 0x20);
	const std::vector<int16> out = chip.render(64);
	EXPECT_EQ(std::count(out.begin(), out.end(), 0), 64);
}

} // namespace
