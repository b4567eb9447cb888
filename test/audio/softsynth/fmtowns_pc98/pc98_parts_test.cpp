#include "audio/softsynth/fmtowns_pc98/towns_pc98_fmsynth.h"

#include "support/audio/chip_system.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::ChipSystem;

// Six internal samples of the square-wave part at rate shift 1 make 13.5 ticks: one sample
// at a time the test sees every tick's state.
std::vector<int32> run(TownsPC98_FmSynthSquareWaveSource &s, int samples) {
	std::vector<int32> out((size_t)samples * 2, 0);
	s.nextTick(out.data(), (uint32)samples);
	return out;
}

TEST(PC98SquareWave, NoiseRegisterRunsItsFullCycle) {
	TownsPC98_FmSynthSquareWaveSource s(1);
	EXPECT_EQ(s.noiseRegister(), 1u);
	// Noise period 0 steps the 17-bit register on every tick, 2.25 ticks a sample.
	int first = -1;
	for (int n = 1; n <= 58254 && first < 0; ++n) {
		run(s, 1);
		if (s.noiseRegister() == 1)
			first = n;
	}
	EXPECT_EQ(first, 58254); // floor(2.25 x 58254) = 131071 = 2^17 - 1 ticks
}

TEST(PC98SquareWave, TonePeriodCountsTicks) {
	TownsPC98_FmSynthSquareWaveSource s(1);
	s.writeReg(7, 0x3E); // tone A only
	s.writeReg(8, 0x0F);
	s.writeReg(0, 100);
	const std::vector<int32> out = run(s, 40001);
	int edges = 0;
	for (size_t i = 2; i < out.size(); i += 2)
		edges += out[i] != out[i - 2];
	EXPECT_NEAR(edges, 40000 * 2.25 / 100, 1);
	EXPECT_EQ(out[0], out[1]); // both sides alike
}

TEST(PC98SquareWave, EnvelopeShapesEndWhereTheChipEndsThem) {
	struct Row {
		uint8 shape;
		uint8 end;
	} rows[] = {{0x00, 0}, {0x04, 0}, {0x0B, 31}, {0x0D, 31}};
	for (const Row &row : rows) {
		TownsPC98_FmSynthSquareWaveSource s(1);
		s.writeReg(11, 1);
		s.writeReg(13, row.shape);
		run(s, 1000); // 32 steps of 2 ticks each, and then some
		EXPECT_EQ(s.envelopeOutput(), row.end) << "shape " << (int)row.shape;
		run(s, 1000);
		EXPECT_EQ(s.envelopeOutput(), row.end) << "shape " << (int)row.shape;
	}
}

TEST(PC98SquareWave, QueuedWritesAndTheirWarnings) {
	ChipSystem system(44100);
	TownsPC98_FmSynthSquareWaveSource s(1);
	s.writeReg(14, 1);
	for (int i = 0; i < 33; ++i)
		s.writeReg((uint8)(i % 6), (uint8)i);
	EXPECT_THAT(system.warnings(),
	            testing::ElementsAre("TownsPC98_FmSynthSquareWaveSource: unsupported reg address: 14",
	                                 "TownsPC98_FmSynthSquareWaveSource: event buffer overflow"));
	// The queue applies at the next tick; the overflow started it again with the last write.
	EXPECT_EQ(s.registerValue(2), 0);
	run(s, 1);
	EXPECT_EQ(s.registerValue(2), 32);
	EXPECT_EQ(s.registerValue(0), 0);
	// A repeat of the last queued value is not queued again.
	TownsPC98_FmSynthSquareWaveSource t(1);
	for (int i = 0; i < 40; ++i)
		t.writeReg(1, 5);
	EXPECT_EQ(system.warnings().size(), 2u);
}

TEST(PC98SquareWave, VolumeTablesMatchTheirFormula) {
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		GTEST_SKIP() << "python3 with numpy not installed";
	int32 tables[48];
	TownsPC98_FmSynthSquareWaveSource::volumeTables(tables, tables + 16);
	TestSupport::TempFile file(std::string((const char *)tables, sizeof(tables)), ".bin");
	std::string out;
	const std::string script = std::string(VANTREL_SOURCE_DIR) + "/test/audio/softsynth/fmtowns_pc98/fmsynth_tables.py";
	ASSERT_EQ(
	    TestSupport::runTool(python + " " + TestSupport::shellQuote(script) + " " + file.path() + " square", &out), 0);
	EXPECT_EQ(out, "ok\n");
}

// The built-in rhythm block comes from its generator as committed, and its ADPCM decodes
// close to the sounds it was made from.
TEST(PC98Rhythm, BlockDecodesToItsSources) {
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		GTEST_SKIP() << "python3 with numpy not installed";
	const std::string source = std::string(VANTREL_SOURCE_DIR);
	const std::string script = TestSupport::shellQuote(source + "/devtools/make-pc98-rhythm.py");
	std::string generated;
	ASSERT_EQ(TestSupport::runTool(python + " " + script, &generated), 0);
	std::ifstream committed(source + "/audio/softsynth/fmtowns_pc98/pc98_rhythm_data.cpp");
	std::stringstream text;
	text << committed.rdbuf();
	EXPECT_TRUE(generated == text.str()) << "regenerate pc98_rhythm_data.cpp";

	TestSupport::TempFile sources("", ".raw");
	ASSERT_EQ(TestSupport::runTool(python + " " + script + " --sources " + sources.path()), 0);
	const std::string raw = sources.read();
	const int16 *src = (const int16 *)raw.data();
	size_t at = 0;
	for (int i = 0; i < 6; ++i) {
		const uint8 *h = kPC98RhythmData + 4 * i;
		const int offset = h[0] << 8 | h[1], size = h[2] << 8 | h[3];
		ASSERT_LE(offset + size, kPC98RhythmDataSize);
		ASSERT_LE((at + 2 * size) * 2, raw.size());
		TownsPC98_RhythmAdpcm adpcm;
		double err = 0, power = 0;
		for (int k = 0; k < 2 * size; ++k) {
			const uint8 b = kPC98RhythmData[offset + k / 2];
			const int16 v = adpcm.decode(k & 1 ? b >> 4 : b & 0x0F);
			err += std::pow(v - src[at + k], 2);
			power += std::pow(src[at + k], 2);
		}
		at += 2 * size;
		EXPECT_GT(power, 0) << i;
		EXPECT_LT(err / power, 0.12) << "instrument " << i; // the hi-hat's hiss is the hardest
	}
	EXPECT_EQ(at * 2, raw.size());
}

TEST(PC98Rhythm, InstrumentsStartStopAndEnd) {
	TownsPC98_FmSynthPercussionSource r(kPC98RhythmData, kPC98RhythmDataSize, 1);
	std::vector<int32> buf(2 * 100, 0);
	r.writeReg(0x01, 0x3F); // master level loudest
	r.writeReg(0x08 + 3, 0x1F);
	r.writeReg(0x00, 0x0F);
	r.nextTick(buf.data(), 100);
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(r.isPlaying(i), i < 4) << i;
	EXPECT_NE(buf[198], 0);
	r.writeReg(0x00, 0x81);
	EXPECT_FALSE(r.isPlaying(0));
	// The hi-hat's 600 bytes are 1200 ticks of 6 samples.
	std::vector<int32> rest(2 * 7200, 0);
	r.nextTick(rest.data(), 7200 - 100);
	EXPECT_FALSE(r.isPlaying(3));
	EXPECT_TRUE(r.isPlaying(1));

	// A header that points past the block is cut at the block's end, never read past.
	uint8 bad[24 + 4] = {0x00, 0x18, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x10};
	TownsPC98_FmSynthPercussionSource cut(bad, sizeof(bad), 1);
	cut.writeReg(0x00, 0x3F);
	std::vector<int32> some(2 * 200, 0);
	cut.nextTick(some.data(), 200);
	EXPECT_FALSE(cut.isPlaying(0));
	EXPECT_FALSE(cut.isPlaying(1));
}

// The six-channel PC-98 chip routes registers 0x00-0x1F of part 0 to its two parts; the
// Towns chip has neither.
TEST(PC98Rhythm, ChipRoutesItsPartRegisters) {
	ChipSystem system(44100);
	auto peak = [&](TownsPC98_FmSynth::EmuType type) {
		struct Chip : TownsPC98_FmSynth {
			using TownsPC98_FmSynth::TownsPC98_FmSynth;
			void onTimerA() override {}
			void onTimerB() override {}
		} chip(&system.mixer(), type);
		EXPECT_TRUE(chip.init());
		chip.writeReg(0, 0x07, 0x3E);
		chip.writeReg(0, 0x08, 0x0F);
		chip.writeReg(0, 0x00, 0x80);
		chip.writeReg(0, 0x11, 0x3F);
		chip.writeReg(0, 0x18, 0x1F);
		chip.writeReg(0, 0x10, 0x01);
		std::vector<int16> out(4096);
		chip.readBuffer(out.data(), 4096);
		return *std::max_element(out.begin(), out.end());
	};
	EXPECT_EQ(peak(TownsPC98_FmSynth::kTypeTowns), 0);
	EXPECT_GT(peak(TownsPC98_FmSynth::kType26), 1000);
	EXPECT_GT(peak(TownsPC98_FmSynth::kType86), peak(TownsPC98_FmSynth::kType26) / 2);
}

} // namespace
