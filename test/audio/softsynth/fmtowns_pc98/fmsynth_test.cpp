/*
 * Drives the FM synthesizer through its register writes and checks what follows in its operators,
 * timers, warnings and rendered samples. The chip tests use a synthesizer subclass on a 44100 Hz
 * test mixer, and time passes either when the mixer runs or when a test reads samples directly.
 * Later tests build a bare operator from a table set and step it one internal sample at a time.
 * The last test hands the generated tables to a Python script. A frequency is written high byte
 * first, because the low byte is what puts both into effect.
 */
#include "audio/softsynth/fmtowns_pc98/towns_pc98_fmsynth.h"

#include "support/audio/chip_system.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using TestSupport::ChipSystem;

// A synthesizer whose timers count and may run a step of the test, and whose operators the
// test reads.
class Synth : public TownsPC98_FmSynth {
public:
	explicit Synth(Audio::Mixer *mixer, EmuType type = kTypeTowns) : TownsPC98_FmSynth(mixer, type) {}
	const TownsPC98_FmSynthOperator &op(int channel, int o) const { return fmOperator(channel, o); }
	// Frames are stereo pairs, so readBuffer() is asked for twice as many values: 2048 frames
	// return 4096 samples.
	std::vector<int16> render(int frames) {
		std::vector<int16> out((size_t)frames * 2);
		readBuffer(out.data(), frames * 2);
		return out;
	}

	int timerA = 0, timerB = 0;
	// Runs inside the timer callback while samples are being made, so register writes from it take
	// effect in the middle of a read.
	std::function<void()> onA;

protected:
	void onTimerA() override {
		++timerA;
		if (onA)
			onA();
	}
	void onTimerB() override { ++timerB; }
};

// Channel 0: all four operators loud with attack rate 31, algorithm 7, both sides.
void playChannel0(Synth &s, uint8 algorithm = 7, uint8 totalLevel = 0) {
	// Steps of 4 keep the low two bits at 0, which is channel 0, and visit its four operators in
	// each group from 0x30 to 0x90. The groups left at 0 include the decay rates, so a held note
	// stays at its level.
	for (uint8 r = 0x30; r < 0xA0; r += 4) {
		uint8 v = 0;
		switch (r & 0xF0) {
			case 0x30:
				v = 0x01;
				break;
			case 0x40:
				v = totalLevel;
				break;
			case 0x50:
				v = 0x1F;
				break;
			case 0x80:
				v = 0x0F;
				break;
			default:
				break;
		}
		s.writeReg(0, r, v);
	}
	// Bits 3 to 5 set the feedback to 7; the low three bits are the algorithm.
	s.writeReg(0, 0xB0, (uint8)(0x38 | algorithm));
	s.writeReg(0, 0xB4, 0xC0);
	// Block 4 and the top F-number bits, held until the low byte arrives: 0x200 + 0x8C is F-number
	// 652. The key on comes last, when the sound is complete.
	s.writeReg(0, 0xA4, 0x22);
	s.writeReg(0, 0xA0, 0x8C);
	s.writeReg(0, 0x28, 0xF0);
}

// A started Towns chip on a mixer of 44100 Hz.
class TownsFmSynthChip : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(s.init()); }

	// Must stay above the synthesizer, which is built from this system's mixer and has to be
	// destroyed before it.
	ChipSystem system{44100};
	Synth s{&system.mixer()};
};

TEST(TownsFmSynth, RatioOfTheTownsChip) {
	ChipSystem system(44100);
	Synth s(&system.mixer());
	// Internal samples per output frame: 7670454 / 72 / 44100.
	EXPECT_NEAR(s.ratio(), 2.4157, 0.0001);
}

TEST_F(TownsFmSynthChip, TimerPeriodsFromTheirRegisters) {
	struct Row {
		uint8 high, low;
		int period;
	} rows[] = {{0xFF, 3, 2}, {0, 0, 2048}, {0x80, 0, 1024}};
	for (const Row &row : rows) {
		// Register 0x24 holds the upper eight bits of a ten-bit value and 0x25 the lower two; the
		// period is (1024 - value) x 2. 0x80 and 0 make 512, so 1024 internal samples.
		s.writeReg(0, 0x24, row.high);
		s.writeReg(0, 0x25, row.low);
		EXPECT_EQ(s.timerAPeriod(), row.period) << (int)row.high << " " << (int)row.low;
	}
	// Timer B has eight bits and counts in steps of 32: (256 - 0) x 32 is 8192, (256 - 255) x 32
	// is 32.
	s.writeReg(0, 0x26, 0);
	EXPECT_EQ(s.timerBPeriod(), 8192);
	s.writeReg(0, 0x26, 255);
	EXPECT_EQ(s.timerBPeriod(), 32);
}

TEST_F(TownsFmSynthChip, TimersExpireEveryPeriodOrOnce) {
	// Timer A one-shot, timer B repeating at 8192 internal samples.
	s.writeReg(0, 0x24, 0);
	s.writeReg(0, 0x25, 0);
	s.writeReg(0, 0x26, 0);
	// Bits 0 and 1 start both timers, but only B has its repeat bit, bit 3; bit 2 would be A's.
	s.writeReg(0, 0x27, 0x0B);
	system.mix(44100);
	EXPECT_EQ(s.timerA, 1);
	// One second is 7670454 / 72 internal samples.
	EXPECT_NEAR(s.timerB, 106534 / 8192, 1);
	EXPECT_FALSE(s.timerAEnabled());
	// Writing the start bit again while running changes nothing; after the stop it restarts.
	s.writeReg(0, 0x27, 0x01);
	// About 10653 internal samples, five periods of 2048, yet the one-shot timer adds a single
	// expiry.
	system.mix(4410);
	EXPECT_EQ(s.timerA, 2);
}

TEST_F(TownsFmSynthChip, KeyRegisterReachesTheFourOperators) {
	// The high nibble has one key bit for each operator, the low bits name the channel.
	s.writeReg(0, 0x28, 0xF0);
	for (int o = 0; o < 4; ++o)
		EXPECT_EQ(s.op(0, o).envelopeState(), TownsPC98_FmSynthOperator::kAttack);
	EXPECT_FALSE(s.op(1, 0).isKeyOn());
	s.writeReg(0, 0x28, 0x00);
	for (int o = 0; o < 4; ++o)
		EXPECT_EQ(s.op(0, o).envelopeState(), TownsPC98_FmSynthOperator::kRelease);
	// Bit 2 reaches the second part's channels; a key of the second part is ignored.
	s.writeReg(0, 0x28, 0x26);
	// 0x26 is key bit 5, operator 1, with channel bits 4 + 2: the third channel of the second
	// part, counted here as 5.
	EXPECT_TRUE(s.op(5, 1).isKeyOn());
	s.writeReg(1, 0x28, 0x20);
	EXPECT_FALSE(s.op(0, 1).isKeyOn());
}

TEST_F(TownsFmSynthChip, RefusedWritesWarnAndChangeNothing) {
	s.writeReg(0, 0xA7, 0x22);
	s.writeReg(0, 0xA3, 0x8C);
	s.writeReg(2, 0xA0, 0x8C);
	s.writeReg(0, 0xC4, 1);
	s.writeReg(0, 0x22, 8);
	s.writeReg(0, 0x2B, 0x80);
	// Had 0xA7 and 0xA3 been taken for a channel, its key code would be 16.
	for (int ch = 0; ch < 3; ++ch)
		for (int o = 0; o < 4; ++o)
			EXPECT_EQ(s.op(ch, o).keyCode(), 0);
	// The list is compared in order, one warning for each write above, so a new refused write
	// needs its line at the same place.
	EXPECT_THAT(system.warnings(),
	            testing::ElementsAre("TownsPC98_FmSynth::writeReg(): invalid write attempt at reg address 0xa7",
	                                 "TownsPC98_FmSynth::writeReg(): invalid write attempt at reg address 0xa3",
	                                 "TownsPC98_FmSynth::writeReg(): invalid part argument '2'",
	                                 "TownsPC98_FmSynth: UNKNOWN ADDRESS 196",
	                                 "TownsPC98_FmSynth: TRYING TO USE LFO (NOT SUPPORTED)",
	                                 "TownsPC98_FmSynth: TRYING TO USE DAC (NOT SUPPORTED)"));

	// The three-channel chip has no second part.
	Synth small(&system.mixer(), TownsPC98_FmSynth::kType26);
	ASSERT_TRUE(small.init());
	small.writeReg(1, 0x30, 1);
	// Both synthesizers warn into the same system, so only the newest entry belongs to this one.
	EXPECT_EQ(system.warnings().back(), "TownsPC98_FmSynth::writeReg(): invalid part argument '1'");
}

TEST_F(TownsFmSynthChip, SpecialModeGivesTheThirdChannelAFrequencyPerOperator) {
	s.writeReg(0, 0x27, 0x40);
	s.writeReg(0, 0xAE, 0x22);
	s.writeReg(0, 0xAA, 0x8C);
	// The key code is four times the block plus 0 to 3 from the top F-number bits. F-number 652
	// adds 0; 1024 + 0x80 below adds 3 to block 3's 12.
	EXPECT_EQ(s.op(2, 0).keyCode(), 16); // block 4, F-number 652
	for (int o = 1; o < 4; ++o)
		EXPECT_EQ(s.op(2, o).keyCode(), 0) << o;
	s.writeReg(0, 0xA6, 0x3A); // S4, block 7, F-number 0x2FF
	s.writeReg(0, 0xA2, 0xFF);
	EXPECT_EQ(s.op(2, 3).keyCode(), 28 + 0);
	s.writeReg(0, 0xAC, 0x1C); // S3, block 3, F-number 1024 + 0x80
	s.writeReg(0, 0xA8, 0x80);
	EXPECT_EQ(s.op(2, 2).keyCode(), 12 + 3);
	// Normal mode writes all four.
	s.writeReg(0, 0x27, 0x00);
	s.writeReg(0, 0xA6, 0x22);
	s.writeReg(0, 0xA2, 0x8C);
	for (int o = 0; o < 4; ++o)
		EXPECT_EQ(s.op(2, o).keyCode(), 16) << o;
}

TEST_F(TownsFmSynthChip, AlgorithmSevenOfSilentOperatorsIsExactZero) {
	playChannel0(s, 7, 127);
	for (int16 v : s.render(4096))
		ASSERT_EQ(v, 0);
	s.writeReg(0, 0x40, 0); // S1 loud again
	// No new key on is needed: the note is still held, and in algorithm 7 S1 is heard directly.
	const std::vector<int16> out = s.render(4096);
	EXPECT_NE(*std::max_element(out.begin(), out.end()), 0);
}

// The same song read in ragged pieces sounds exactly as read at once: the timers count
// internal samples, and samples rendered for one read are heard first in the next even when
// the render buffer grows in between.
TEST(TownsFmSynth, OutputDoesNotDependOnHowItIsRead) {
	// Each run builds its own mixer and synthesizer, so the read sizes are the only difference.
	auto song = [](const std::vector<int> &reads) {
		ChipSystem system(44100);
		Synth s(&system.mixer());
		EXPECT_TRUE(s.init());
		playChannel0(s, 4);
		int key = 0;
		// Each expiry flips the key and moves the pitch by an octave, between blocks 3 and 2, so
		// an expiry at the wrong sample changes the output.
		s.onA = [&] {
			key ^= 1;
			s.writeReg(0, 0x28, key ? 0x00 : 0xF0);
			s.writeReg(0, 0xA4, (uint8)(0x10 + 8 * key));
			s.writeReg(0, 0xA0, 0x40);
		};
		// Value 0x20 x 4 = 128 gives a period of 1792 internal samples, about 742 frames, so many
		// expiries fall inside the reads.
		s.writeReg(0, 0x24, 0x20);
		s.writeReg(0, 0x27, 0x15);
		std::vector<int16> all;
		for (int frames : reads) {
			const std::vector<int16> part = s.render(frames);
			all.insert(all.end(), part.begin(), part.end());
		}
		return all;
	};
	const std::vector<int16> whole = song({20000});
	// The sizes must add up to the 20000 frames of the single read.
	const std::vector<int16> ragged = song({1, 7, 100, 3, 5000, 13, 2000, 6000, 1, 6875});
	ASSERT_EQ(whole.size(), ragged.size());
	EXPECT_TRUE(whole == ragged);
	// Two silent runs would also be equal.
	EXPECT_NE(*std::max_element(whole.begin(), whole.end()), 0);
}

TEST_F(TownsFmSynthChip, OutputIsClampedAndTheMasksScaleTheChannels) {
	const auto peak = [](const std::vector<int16> &v) { return *std::max_element(v.begin(), v.end()); };
	playChannel0(s, 7);
	EXPECT_EQ(peak(s.render(2048)), 32767); // four loud carriers
	s.reset();
	playChannel0(s, 7, 127);
	s.writeReg(0, 0x40, 0); // S1 alone
	const int16 one = peak(s.render(2048));
	EXPECT_GT(one, 32000);
	EXPECT_LT(one, 32767);
	s.reset();
	playChannel0(s, 7, 127);
	s.writeReg(0, 0x40, 0);
	// Bit 0 puts channel 0 under the first volume alone, and 128 of 256 halves it.
	s.setVolumeChannelMasks(1, 0);
	s.setVolumeIntern(128, 256);
	s.render(16); // what was rendered before the change
	EXPECT_NEAR(peak(s.render(2048)), one / 2, 2);
}

TEST(TownsFmSynth, OperatorEnvelopeEdges) {
	TownsPC98_FmSynthTables tables(1, true);
	// Six internal samples make one envelope tick on the Towns chip.
	auto run = [](TownsPC98_FmSynthOperator &op, int samples) {
		int32 out = 0;
		for (int i = 0; i < samples; ++i)
			op.generate(0, nullptr, &out);
		return out;
	};
	{
		SCOPED_TRACE("attack rate 31: full level on the first tick, then decay");
		TownsPC98_FmSynthOperator op(tables, 1);
		op.keyScaleAttack(0x1F);
		// Sustain level 1 leaves decay some way to go; at level 0 the operator would already be in
		// sustain.
		op.sustainLevelRelease(0x10);
		op.keyOn();
		run(op, 5);
		// The level is an attenuation: 1023 is silence and 0 is full. Five samples are one short
		// of the first tick.
		EXPECT_EQ(op.envelopeLevel(), 1023);
		run(op, 1);
		EXPECT_EQ(op.envelopeLevel(), 0);
		EXPECT_EQ(op.envelopeState(), TownsPC98_FmSynthOperator::kDecay);
	}
	{
		SCOPED_TRACE("sustain level 0 goes from attack to sustain");
		TownsPC98_FmSynthOperator op(tables, 1);
		op.keyScaleAttack(0x1F);
		op.keyOn();
		run(op, 6);
		EXPECT_EQ(op.envelopeState(), TownsPC98_FmSynthOperator::kSustain);
	}
	{
		SCOPED_TRACE("attack rate 0 never moves");
		TownsPC98_FmSynthOperator op(tables, 1);
		op.keyOn();
		run(op, 60000);
		EXPECT_EQ(op.envelopeLevel(), 1023);
		EXPECT_EQ(op.envelopeState(), TownsPC98_FmSynthOperator::kAttack);
	}
	{
		SCOPED_TRACE("a new key scale with the same key-scale value takes the new attack rate at once");
		TownsPC98_FmSynthOperator op(tables, 1);
		// Key scale 2 with attack rate 20. No frequency is set, so the key code is 0 and its
		// key-scale value stays 0; the rate must be taken over all the same.
		op.keyScaleAttack(0x80 | 20);
		op.keyOn();
		run(op, 6000);
		EXPECT_LT(op.envelopeLevel(), 1023);
	}
	{
		SCOPED_TRACE("total level 127 silences a loud operator");
		TownsPC98_FmSynthOperator op(tables, 1);
		// The envelope is at full level from the first tick, so the silence can only come from the
		// total level.
		op.keyScaleAttack(0x1F);
		op.totalLevel(0x7F);
		op.frequencyHigh(0x22);
		op.frequencyLow(0x8C);
		op.recalculate();
		op.keyOn();
		for (int i = 0; i < 2000; ++i) {
			int32 out = 0;
			op.generate(0, nullptr, &out);
			ASSERT_EQ(out, 0);
		}
	}
}

TEST(TownsFmSynth, FirstOperatorLagsOneSample) {
	TownsPC98_FmSynthTables tables(1, true);
	TownsPC98_FmSynthOperator s1(tables, 1), plain(tables, 1);
	for (TownsPC98_FmSynthOperator *op : {&s1, &plain}) {
		op->keyScaleAttack(0x1F);
		op->totalLevel(0);
		op->frequencyHigh(0x22);
		op->frequencyLow(0x8C);
		op->recalculate();
		op->keyOn();
	}
	// Passing this history makes an operator behave as the first of a channel; the null pointer
	// gives the plain kind. Sample i of the one must equal sample i - 1 of the other, starting
	// from 0.
	int32 feedback[2] = {0, 0};
	int32 previous = 0;
	for (int i = 0; i < 500; ++i) {
		int32 lagged = 0, now = 0;
		s1.generate(0, feedback, &lagged);
		plain.generate(0, nullptr, &now);
		ASSERT_EQ(lagged, previous) << i;
		previous = now;
	}
	EXPECT_NE(previous, 0);
}

TEST(TownsFmSynth, LowByteClearsTheLatch) {
	TownsPC98_FmSynthTables tables(1, true);
	TownsPC98_FmSynthOperator op(tables, 1);
	op.frequencyHigh(0x22);
	op.frequencyLow(0x8C);
	op.recalculate();
	EXPECT_EQ(op.keyCode(), 16);
	const uint32 high = op.phaseIncrement();
	op.frequencyLow(0x8C); // block 0, F-number 0x8C
	op.recalculate();
	EXPECT_EQ(op.keyCode(), 0);
	// Block 0 shifts right by 7, and the unset multiple counts as one half: 280 x 1024 / 128 / 2 =
	// 1120.
	EXPECT_EQ(op.phaseIncrement(), (uint32)((0x8C * 2) << 10) >> 7 >> 1);
	EXPECT_GT(high, op.phaseIncrement());
}

// The generated tables against numpy's computation of their formulas.
TEST(TownsFmSynth, TablesMatchTheirFormulas) {
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		GTEST_SKIP() << "python3 with numpy not installed";
	struct Row {
		int rateShift;
		bool six;
	} rows[] = {{1, true}, {0, false}};
	for (const Row &row : rows) {
		TownsPC98_FmSynthTables t(row.rateShift, row.six);
		std::vector<int32> all;
		// The order and lengths are a contract with the script, which gets 12292 values of four
		// bytes and no headings.
		all.insert(all.end(), t.frequency, t.frequency + 4096);
		all.insert(all.end(), t.detune, t.detune + 256);
		all.insert(all.end(), t.sine, t.sine + 1024);
		all.insert(all.end(), t.level, t.level + 6656);
		all.insert(all.end(), t.rateIndex, t.rateIndex + 130);
		all.insert(all.end(), t.rateShift, t.rateShift + 130);
		TestSupport::TempFile file(std::string((const char *)all.data(), all.size() * 4), ".bin");
		std::string out;
		const std::string script =
		    std::string(VANTREL_SOURCE_DIR) + "/test/audio/softsynth/fmtowns_pc98/fmsynth_tables.py";
		ASSERT_EQ(TestSupport::runTool(python + " " + TestSupport::shellQuote(script) + " " + file.path() + " " +
		                                   std::to_string(row.rateShift) + (row.six ? " 6" : " 3"),
		                               &out),
		          0);
		EXPECT_EQ(out, "ok\n") << "rate shift " << row.rateShift;
	}
	// This table is not in the script's data; only its size in bytes is checked.
	EXPECT_EQ(sizeof(TownsPC98_FmSynthTables::kIncrement), 152u);
}

} // namespace
