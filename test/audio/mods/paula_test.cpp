/*
 * Renders short stretches of sound from the Paula chip emulation and compares them with samples
 * worked out by hand or with stored hashes. The tests set up voices through the register setters
 * that a subclass opens, start playback and pull int16 samples with readBuffer, which also runs
 * the interrupts whose counts are checked. The last test drives the chip from its own interrupts
 * with a seeded generator, so a change in what is mixed or when an interrupt falls shows up as
 * another hash. Each test creates its ChipSystem before the chip, so that it outlives the chip.
 */
#include "audio/mods/paula.h"

#include "support/audio/chip_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// The chip with its register setters open to the test and a hook as its interrupt work.
class TestPaula : public Audio::Paula {
public:
	using Paula::enableChannel;
	using Paula::getChannelDmaCount;
	using Paula::Paula;
	using Paula::setAudioFilter;
	using Paula::setChannelData;
	using Paula::setChannelInterrupt;
	using Paula::setChannelPeriod;
	using Paula::setChannelSampleLen;
	using Paula::setChannelSampleStart;
	using Paula::setChannelVolume;
	using Paula::setInterruptFreqUnscaled;
	using Paula::setTimerBaseValue;
	using Paula::startPlay;
	using Paula::stopPlay;
	using Paula::voice;

	std::function<void()> onInterrupt;
	int interrupts = 0;
	// Voice numbers in the order their data ended, one entry per call, so a test can check both
	// which voice and how often.
	std::vector<int> channelInterrupts;

protected:
	void interrupt() override {
		++interrupts;
		// Calling an empty std::function throws, so the hook is optional.
		if (onInterrupt)
			onInterrupt();
	}
	void interruptChannel(byte v) override { channelInterrupts.push_back(v); }
};

// The count is in int16 values, not frames: a stereo chip fills half as many frames, left value
// first.
std::vector<int16> read(Audio::Paula &p, int samples) {
	// The filler 999 is neither silence nor a multiple of 64, so a sample that readBuffer leaves
	// unwritten fails the comparisons with zeros and with full-volume voices.
	std::vector<int16> out(samples, 999);
	EXPECT_EQ(p.readBuffer(out.data(), samples), samples);
	return out;
}

// A period that steps exactly one byte a frame at this rate.
int16 onePerFrame(int rate) {
	// The division truncates: 11025 gives 321 and 44100 gives 80. Rates below 109 would no longer
	// fit an int16.
	return (int16)(3546895 / rate);
}

const int8 kRamp[8] = {10, 20, 30, 40, 50, 60, 70, 80};

TEST(Paula, StoppedOrSilentVoicesGiveSilence) {
	TestSupport::ChipSystem sys; // the chip locks the system mixer's mutex
	TestPaula p(false, 11025, 100, Audio::Paula::kFilterModeNone);
	EXPECT_TRUE(p.endOfData());
	EXPECT_EQ(read(p, 64), std::vector<int16>(64, 0)) << "not playing";
	EXPECT_EQ(p.interrupts, 0);

	p.startPlay();
	EXPECT_FALSE(p.endOfData());
	// Zero and negative periods have no usable step, so the voice must stay silent at its first
	// byte even though its data and volume are set.
	for (int16 period : {0, -5}) {
		p.setChannelData(0, kRamp, nullptr, 8, 0);
		p.setChannelVolume(0, 64);
		p.setChannelPeriod(0, period);
		EXPECT_EQ(read(p, 32), std::vector<int16>(32, 0)) << period;
		EXPECT_EQ(p.voice(0).offsetWhole, 0u) << "the position does not move at period " << period;
	}
	p.stopPlay();
	EXPECT_TRUE(p.endOfData());
}

TEST(Paula, VolumeIsClampedAndAOneShotFallsBackToItsShortRepeat) {
	TestSupport::ChipSystem sys;
	const int rate = 11025;
	TestPaula p(false, rate, 4, Audio::Paula::kFilterModeNone);
	// Negative bytes tell the repeat apart from the positive one-shot data in the output.
	const int8 repeat[2] = {-1, -2};
	// Four one-shot bytes, then a two-byte repeat: at most its two bytes per interval of 4.
	p.setChannelData(1, kRamp, repeat, 4, 2);
	p.setChannelPeriod(1, onePerFrame(rate));
	p.setChannelVolume(1, 100);
	p.setChannelInterrupt(1, true);
	p.startPlay();
	const std::vector<int16> out = read(p, 16);
	EXPECT_EQ(p.voice(1).volume, 64) << "a volume above 64 plays as 64 and stays so";
	// Each byte is scaled by the clamped volume: 10 * 64 = 640, where an unclamped 100 would give
	// 1000. The repeat gives -1 * 64 and -2 * 64, then zeros until the next interval of 4 frames
	// starts it again.
	EXPECT_EQ(out, (std::vector<int16>{640, 1280, 1920, 2560, -64, -128, 0, 0, -64, -128, 0, 0, -64, -128, 0, 0}));
	EXPECT_EQ(p.interrupts, 4);
	EXPECT_THAT(p.channelInterrupts, testing::ElementsAre(1, 1, 1, 1)) << "each time its data ends";
	EXPECT_EQ(p.getChannelDmaCount(1), 4);
}

TEST(Paula, StereoPansTheVoicesAndTheIntervalFollowsTheTimerBase) {
	TestSupport::ChipSystem sys;
	const int rate = 11025;
	TestPaula p(true, rate, 0, Audio::Paula::kFilterModeNone);
	// The two extremes of a signed byte, one per frame, so the second frame tests the negative
	// limit.
	const int8 full[2] = {127, -128};
	// Voices 0 and 3 stand right of centre, 1 and 2 left: four full voices stay in range.
	for (byte v = 0; v < 4; ++v) {
		p.setChannelData(v, full, full, 2, 2);
		p.setChannelPeriod(v, onePerFrame(rate));
		p.setChannelVolume(v, 64);
	}
	p.setTimerBaseValue(1000);
	// 2 * 11025 / 1000 = 22.05, cut to 22, so the 44 frames read below hold two interrupts.
	p.setInterruptFreqUnscaled(2); // 2 ms: 22 frames
	p.startPlay();
	const std::vector<int16> out = read(p, 2 * 44);
	// 8128 is 127 * 64, one voice at full volume. Two voices weigh 64 and two 192 out of 128 on
	// the left, which makes 2 * 4064 + 2 * 12192 = 32512. On the right the weights are 191 and 63,
	// so that side comes to 32256.
	const int highLeft = 2 * ((64 * 8128) >> 7) + 2 * ((192 * 8128) >> 7);
	EXPECT_EQ(out[0], highLeft);
	EXPECT_EQ(out[1], 2 * ((191 * 8128) >> 7) + 2 * ((63 * 8128) >> 7));
	// -128 * 64 = -8192 per voice gives 2 * -4096 + 2 * -12288 = -32768, which just fits an int16
	// without clipping.
	EXPECT_EQ(out[2], -32768) << "the extreme of the left side";
	EXPECT_EQ(p.interrupts, 2);
	// An interval that rounds to no frame still moves on.
	p.setTimerBaseValue(100000);
	// 11025 / 100000 is less than one frame. Ten frames then bring ten interrupts, one each, on
	// top of the two before.
	p.setInterruptFreqUnscaled(1);
	read(p, 2 * 10);
	EXPECT_EQ(p.interrupts, 12);
}

TEST(Paula, FiltersFollowTheModeTheRateAndTheLedStage) {
	TestSupport::ChipSystem sys;
	int8 noise[256];
	// Neighbouring bytes differ widely, which gives the filters high frequencies to remove.
	for (int i = 0; i < 256; ++i)
		noise[i] = (int8)((i * 97) ^ (i >> 1));
	// Builds a new chip for each call, so no filter state or voice position carries over between
	// the renderings compared.
	const auto render = [&](int rate, Audio::Paula::FilterMode mode, bool led) {
		TestPaula p(false, rate, 1000, mode);
		p.setChannelData(0, noise, noise, 256, 256);
		p.setChannelPeriod(0, onePerFrame(rate));
		p.setChannelVolume(0, 64);
		p.setAudioFilter(led);
		p.startPlay();
		return read(p, 256);
	};
	// Below 12402 Hz every cut-off is above half the rate: nothing is filtered.
	const std::vector<int16> raw = render(11025, Audio::Paula::kFilterModeNone, false);
	for (int i = 0; i < 256; ++i)
		ASSERT_EQ(raw[i], noise[i] * 64) << "one byte a frame at " << i;
	for (auto mode : {Audio::Paula::kFilterModeA500, Audio::Paula::kFilterModeA1200})
		for (bool led : {false, true})
			EXPECT_EQ(render(11025, mode, led), raw) << mode << led;
	EXPECT_EQ(render(44100, Audio::Paula::kFilterModeA1200, false), render(44100, Audio::Paula::kFilterModeNone, false))
	    << "the stage off passes the samples";
	const std::vector<int16> raw44 = render(44100, Audio::Paula::kFilterModeNone, false);
	EXPECT_NE(render(44100, Audio::Paula::kFilterModeA1200, true), raw44);
	EXPECT_NE(render(44100, Audio::Paula::kFilterModeA500, false), raw44) << "the fixed filter is always there";
}

TEST(Paula, RepeatLengthsStayInsideTheirBuffer) {
	TestSupport::ChipSystem sys;
	const int rate = 11025;
	TestPaula p(false, rate, 1000, Audio::Paula::kFilterModeNone);
	p.setChannelSampleStart(2, kRamp, 8);
	// Lengths are given in 16-bit words while lengthRepeat counts bytes, so 3 words below become
	// 6.
	p.setChannelSampleLen(2, 100); // 200 bytes of an 8-byte buffer
	EXPECT_EQ(p.voice(2).lengthRepeat, 8u);
	p.setChannelSampleLen(2, 3);
	EXPECT_EQ(p.voice(2).lengthRepeat, 6u);
	p.enableChannel(2);
	p.setChannelPeriod(2, onePerFrame(rate));
	p.setChannelVolume(2, 1);
	p.startPlay();
	// Volume 1 leaves the bytes unscaled, and the wrap after the sixth shows that the repeat uses
	// the shortened length.
	EXPECT_EQ(read(p, 8), (std::vector<int16>{10, 20, 30, 40, 50, 60, 10, 20}));

	TestPaula big(false, rate, 1000, Audio::Paula::kFilterModeNone);
	static int8 huge[40000];
	big.setChannelSampleStart(0, huge, sizeof(huge));
	// 20000 words are exactly the 40000 bytes of the buffer, so only the limit of 16383 words can
	// cut them. The single warning expected also shows that the cut to the 8-byte buffer above was
	// silent.
	big.setChannelSampleLen(0, 20000);
	EXPECT_EQ(big.voice(0).lengthRepeat, 2u * 16383);
	EXPECT_THAT(sys.warnings(), testing::ElementsAre("Paula: sample length of 20000 words is cut to 16383"));
}

} // namespace

// A voice set anew at random from its own interrupts, the LED switched at random from both kinds
// of interrupt, and reads of random lengths: the hashes were taken from the mixer that filtered
// one voice and one sample at a time, so the four-voice mix must give the same samples bit for bit.
class RandomPaula : public Audio::Paula {
public:
	// 441 frames at 22050 Hz make an interrupt every 20 ms. The generator is seeded before the
	// body draws the sample data from it, and the interrupts go on with the same sequence, so one
	// draw more or less anywhere changes everything after it.
	RandomPaula(bool stereo, FilterMode mode, uint32 seed) : Paula(stereo, 22050, 441, mode), _rng(seed) {
		for (int8 &b : _data)
			b = (int8)_rng();
		// Voice 3 keeps its channel interrupt off, so the mix also covers a voice that ends its
		// data without a call.
		for (byte v = 0; v < NUM_VOICES; ++v)
			setChannelInterrupt(v, v != 3);
		startPlay();
	}

protected:
	void interrupt() override {
		for (byte v = 0; v < NUM_VOICES; ++v) {
			if (_rng() % 4 == 0) {
				// Start and length reach at most 511 + 399 = 910, and the repeat 511 + 299 = 810,
				// so both stay inside the 1024 bytes of _data. One time in eight the one-shot
				// pointer is null instead.
				const uint32 start = _rng() % 512, length = _rng() % 400;
				setChannelData(v, _rng() % 8 ? _data + start : nullptr, _data + _rng() % 512, length, _rng() % 300,
				               (int32)(_rng() % 64) - 8);
			}
			// The range is -20 to 1179, so stopped voices with a zero or negative period occur
			// too.
			if (_rng() % 3 == 0)
				setChannelPeriod(v, (int16)(_rng() % 1200) - 20);
			// Values run to 71, past the maximum of 64, to take in the clamp.
			if (_rng() % 3 == 0)
				setChannelVolume(v, (byte)(_rng() % 72));
		}
		if (_rng() % 5 == 0)
			setAudioFilter(!getAudioFilter());
	}
	void interruptChannel(byte v) override {
		switch (_rng() % 6) {
			case 0:
				setChannelPeriod(v, (int16)(60 + _rng() % 900));
				break;
			case 1:
				setChannelSampleStart(v, _data + _rng() % 512, 2 + _rng() % 256);
				// Up to 127 words, 254 bytes, may exceed the 2 to 257 bytes just given, so the cut
				// to the buffer is exercised as well.
				setChannelSampleLen(v, _rng() % 128);
				break;
			case 2:
				setAudioFilter(!getAudioFilter());
				break;
			case 3:
				setChannelVolume(v, (byte)(_rng() % 65));
				break;
			default:
				break;
		}
	}

private:
	std::mt19937 _rng;
	int8 _data[1024];
};

TEST(Paula, TheMixGivesTheSamplesOfThePlainPerVoiceFilterForRandomSongs) {
	TestSupport::ChipSystem sys(22050);
	struct Case {
		bool stereo;
		Audio::Paula::FilterMode mode;
		uint64 hash;
	};
	const Case cases[] = {
	    {false, Audio::Paula::kFilterModeNone, 16077784378560330384ull},
	    {true, Audio::Paula::kFilterModeNone, 14719308647044547954ull},
	    {false, Audio::Paula::kFilterModeA500, 11013975843690556908ull},
	    {true, Audio::Paula::kFilterModeA500, 16872685148956412123ull},
	    {false, Audio::Paula::kFilterModeA1200, 9094241211163034563ull},
	    {true, Audio::Paula::kFilterModeA1200, 14985861863045176546ull},
	};
	for (const Case &c : cases) {
		// The seed differs by mode and by stereo, so each case plays its own song, while the read
		// lengths below are the same for all six.
		RandomPaula p(c.stereo, c.mode, 20261231u + (uint32)c.mode * 2 + c.stereo);
		std::mt19937 sizes(7);
		// The 64-bit FNV-1a start value and prime, applied to whole 16-bit samples rather than
		// bytes.
		uint64 hash = 14695981039346656037ull;
		int nonZero = 0;
		for (int part = 0; part < 300; ++part) {
			// An even count from 2 to 1400, since a stereo read needs whole left and right pairs.
			// The uneven parts make reads end in the middle of interrupt intervals.
			std::vector<int16> out(2 * (1 + sizes() % 700));
			p.readBuffer(out.data(), (int)out.size());
			for (int16 s : out) {
				nonZero += s != 0;
				hash = (hash ^ (uint16)s) * 1099511628211ull;
			}
		}
		// Guards against a hash that merely records silence.
		EXPECT_GT(nonZero, 10000) << "the song plays";
		EXPECT_EQ(hash, c.hash) << "stereo " << c.stereo << ", mode " << c.mode;
	}
}
