// The pitch of every block, through each wrapper at the output rate, measured by an FFT in
// numpy: within 2 cents of fnum * 49716 / 2^(20 - block).
#include "audio/fmopl.h"

#include "audio/softsynth/opl/dosbox.h"
#include "audio/softsynth/opl/mame.h"
#include "audio/softsynth/opl/nuked.h"
#include "opl_render.h"
#include "support/audio/chip_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using OPL::Config;
using TestSupport::ChipSystem;

const int kSegment = 16384;
const int kSkip = 2048; // the attack and the resampler's start
const uint16 kFnum = 0x200;

// One held sine (the modulator never attacks), at the block, keyed anew.
void keyBlock(::OPL::OPL &chip, int block) {
	const int regs[][2] = {{0x20, 0x01}, {0x60, 0x00}, {0x23, 0x01}, {0x43, 0x00},
	                       {0x63, 0xF0}, {0x83, 0x00}, {0xC0, 0x31}, {0xA0, kFnum & 0xFF}};
	for (const auto &r : regs)
		chip.writeReg(r[0], r[1]);
	chip.writeReg(0xB0, 0x00);
	chip.writeReg(0xB0, 0x20 | (block << 2) | (kFnum >> 8));
}

// Every block in turn, kSegment frames each, as mono samples.
template<class Chip, class... Args>
std::vector<int16> renderBlocks(Args... args) {
	TestSupport::OplReader<Chip> chip(args...);
	EXPECT_TRUE(chip.init());
	const int channels = chip.isStereo() ? 2 : 1;
	std::vector<int16> mono;
	std::vector<int16> buf((size_t)kSegment * channels);
	for (int block = 0; block < 8; ++block) {
		keyBlock(chip, block);
		chip.render(buf.data(), (int)buf.size());
		for (int i = 0; i < kSegment; ++i)
			mono.push_back(buf[(size_t)i * channels]);
	}
	return mono;
}

void expectPitches(const std::vector<int16> &mono, int rate) {
	const std::string bytes((const char *)mono.data(), mono.size() * sizeof(int16));
	TestSupport::TempFile file(bytes, ".raw");
	const std::vector<std::string> lines =
	    TestSupport::runOplScript("opl_pitch.py", file.path() + " " + std::to_string(rate) + " " +
	                                                  std::to_string(kSegment) + " " + std::to_string(kSkip));
	ASSERT_EQ(lines.size(), 8u);
	for (int block = 0; block < 8; ++block) {
		const double expected = kFnum * 49716.0 / std::pow(2.0, 20 - block);
		const double cents = 1200 * std::log2(std::atof(lines[(size_t)block].c_str()) / expected);
		EXPECT_LT(std::fabs(cents), 2.0) << "block " << block << ": " << lines[(size_t)block];
	}
}

TEST(OplPitch, EveryBlockOfEveryWrapper) {
	if (!TestSupport::requireNumpy())
		GTEST_SKIP() << "python3 with numpy not installed";
	ChipSystem system(44100);
	{
		SCOPED_TRACE("DOSBox");
		expectPitches(renderBlocks<OPL::DOSBox::OPL>(Config::kOpl3), 44100);
	}
	{
		SCOPED_TRACE("MAME");
		expectPitches(renderBlocks<OPL::MAME::OPL>(), 44100);
	}
	{
		SCOPED_TRACE("Nuked");
		expectPitches(renderBlocks<OPL::NUKED::OPL>(Config::kOpl2), 44100);
	}
}

} // namespace
