#include "audio/softsynth/opl/nuked.h"

#include "support/audio/chip_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using OPL::Config;
using TestSupport::ChipSystem;

class Probe : public OPL::NUKED::OPL {
public:
	explicit Probe(Config::OplType type) : ::OPL::NUKED::OPL(type) {}
	uint8 core(uint32 reg) const { return _chip.chip().readShadow(reg); }
	bool opl3() const { return _chip.chip().isOpl3(); }
	int pending() const { return _chip.pendingWrites(); }
	std::vector<int16> render(int frames) {
		std::vector<int16> out((size_t)frames * 2);
		generateSamples(out.data(), (int)out.size());
		return out;
	}
};

void playTone(::OPL::OPL &chip) {
	const int regs[][2] = {{0x20, 0x01}, {0x23, 0x01}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x00},
	                       {0x40, 0x3F}, {0xC0, 0x31}, {0xA0, 0x44}, {0xB0, 0x32}};
	for (const auto &r : regs)
		chip.writeReg(r[0], r[1]);
}

TEST(NukedOpl, TheWriteQueue) {
	ChipSystem system;
	Probe chip(Config::kOpl3);
	ASSERT_TRUE(chip.init());
	// 1025 writes with no rendering between: the first is applied when its slot is reused.
	for (int i = 0; i < 1025; ++i)
		chip.writeReg(0xA0, i & 0xFF);
	EXPECT_EQ(chip.pending(), 1024);
	EXPECT_EQ(chip.core(0xA0), 0);
	// One write every two native samples: 2048 of them, about 1817 output frames at 44100.
	chip.render(1000);
	EXPECT_GT(chip.pending(), 0);
	const uint8 halfway = chip.core(0xA0);
	EXPECT_GT(halfway, 0);
	chip.render(900);
	EXPECT_EQ(chip.pending(), 0);
	EXPECT_EQ(chip.core(0xA0), 1024 & 0xFF);

	// Two writes close together: the second waits two native samples.
	chip.writeReg(0xA1, 0x11);
	chip.writeReg(0xA1, 0x22);
	chip.render(1); // the first output frame after a burst of 1 native sample or none
	while (chip.pending() == 2)
		chip.render(1);
	EXPECT_EQ(chip.core(0xA1), 0x11);
	chip.render(1);
	EXPECT_EQ(chip.core(0xA1), 0x11);
	chip.render(2);
	EXPECT_EQ(chip.core(0xA1), 0x22);
}

TEST(NukedOpl, PortsAndLatches) {
	ChipSystem system;
	{
		Probe chip(Config::kOpl3);
		ASSERT_TRUE(chip.init());
		chip.write(0x222, 0x05); // the second set whether or not OPL3 mode is on
		chip.write(0x223, 0x01);
		EXPECT_FALSE(chip.opl3());
		chip.render(4);
		EXPECT_TRUE(chip.opl3());
		chip.write(0x388, 0x04); // nothing filtered
		chip.write(0x389, 0x80);
		chip.render(4);
		EXPECT_EQ(chip.core(0x04), 0x80);
	}
	{
		Probe chip(Config::kDualOpl2);
		ASSERT_TRUE(chip.init());
		EXPECT_TRUE(chip.opl3());
		chip.write(0x222, 0xC2);
		chip.write(0x223, 0x35);
		chip.writeReg(0x1C3, 0x35); // writeReg bypasses the dual-OPL2 rewrites
		chip.write(0x388, 0xE3);
		chip.write(0x389, 0x07);
		chip.write(0x388, 0x05);
		chip.write(0x389, 0x00);
		chip.render(16);
		EXPECT_EQ(chip.core(0x1C2), 0xA5);
		EXPECT_EQ(chip.core(0x1C3), 0x35);
		EXPECT_EQ(chip.core(0xE3), 0x03);
		EXPECT_EQ(chip.core(0x1E3), 0x03);
		EXPECT_TRUE(chip.opl3());
		chip.writeReg(0x105, 0x00);
		chip.reset(); // back in OPL3 mode, with the queue emptied
		EXPECT_EQ(chip.pending(), 0);
		EXPECT_TRUE(chip.opl3());
		EXPECT_EQ(chip.core(0x1C2), 0);
	}
}

TEST(NukedOpl, AnOpl2SoundsTheSameOnBothSides) {
	ChipSystem system;
	Probe chip(Config::kOpl2);
	ASSERT_TRUE(chip.init());
	playTone(chip);
	const std::vector<int16> out = chip.render(2000);
	long e = 0;
	for (size_t i = 0; i < out.size(); i += 2) {
		ASSERT_EQ(out[i], out[i + 1]) << i;
		e += std::abs(out[i]);
	}
	EXPECT_GT(e, 0);
}

TEST(NukedOpl, BeforeInitItRendersSilence) {
	ChipSystem system;
	Probe chip(Config::kOpl3);
	playTone(chip);
	const std::vector<int16> out = chip.render(32);
	EXPECT_EQ(std::count(out.begin(), out.end(), 0), 64);
}

} // namespace
