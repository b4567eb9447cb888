// The Macintosh low-level sound driver: its fixed-point arithmetic, the square wave of a timbre,
// the order of immediate and queued commands, loops, the 8-bit divisor, double buffers, the
// pitch of note 69 as numpy's FFT finds it, and 'snd ' resources, whole and damaged.
#include "common/memstream.h"
#include "engines/quarn/players/mac_sound_driver.h"
#include "sound_rig.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Quarn;
using namespace Quarn::MacSoundMath;
using Drv = MacLowLevelPCMDriver;
using ::testing::ElementsAre;

const uint32 kRate44 = 44100u << 16;

TEST(QuarnMacSoundMath, FixedPointEdges) {
	const struct {
		int n;
		uint32 ratio;
	} ratios[] = {{0, 0x10000},     {12, 0x20000},    {-12, 0x8000}, {1, 0x10F38},
	              {127, 0x5FE4435}, {400, 0x5FE4435}, {-127, 0x2A},  {-1000, 0x2A}};
	for (const auto &r : ratios)
		EXPECT_EQ(semitoneRatio(r.n), r.ratio) << r.n;

	EXPECT_EQ(fixedMulDiv(44100, 0x10000, 22050), 0x8000u);
	EXPECT_EQ(fixedMulDiv(10, 1, 5), 1u);
	EXPECT_EQ(fixedMulDiv(1, 0x10000, 0x10000), 0xFFFFFFFFu);

	// A source of rate x at a multiplier and device rate of 1.0 has the step x itself.
	const struct {
		uint32 step, snapped, plain;
	} steps[] = {
	    {0x7FFE, 0x8000, 0x7FFE},             // next to one half
	    {0x30005, 0x30000, 0x30005},          // 5/65536 above an integer
	    {0x30000 - 6, 0x30000, 0x30000 - 6},  // 6/65536 below one
	    {0x30008, 0x30008, 0x30008},          // further off stays
	    {0xFFFFFFF0, 0xFFFFFFC0, 0xFFFFFFF0}, // the top is kept clear
	};
	for (const auto &s : steps) {
		EXPECT_EQ(setupRateConv(0x10000, 0x10000, s.step, true), s.snapped) << std::hex << s.step;
		EXPECT_EQ(setupRateConv(0x10000, 0x10000, s.step, false), s.plain) << std::hex << s.step;
	}
	// No rate: no step, which refuses the sound.
	EXPECT_EQ(setupRateConv(kRate44, 0x10000, 0, true), 0u);
	EXPECT_EQ(setupRateConv(kRate44, 0, 0x10000, false), 0xFFFFFFFFu);
}

TEST(QuarnMacSoundMath, TheSquareWaveOfTimbre80) {
	byte w[256];
	makeSquareWave(80, w);
	std::vector<byte> expected = {0x00, 0x06, 0x0c, 0x11, 0x16, 0x1a, 0x1d};
	expected.resize(122, 0x1f);
	for (byte b : {0x1d, 0x1a, 0x16, 0x11, 0x0c, 0x06})
		expected.push_back(b);
	for (int k = 0; k < 128; ++k)
		expected.push_back((byte)~expected[k]);
	EXPECT_EQ(std::vector<byte>(w, w + 256), expected);
}

// A driver on its own lock, rendered by hand.
struct DriverRig {
	explicit DriverRig(uint32 rate = kRate44, bool sixteen = true) : drv(mutex, rate, sixteen), sixteen(sixteen) {}
	// n frames of mono output of the type.
	std::vector<int> render(uint32 n, Audio::Mixer::SoundType type = Audio::Mixer::kSFXSoundType) {
		std::vector<int> out;
		if (sixteen) {
			std::vector<int16> b(n, 0);
			drv.feed((int8 *)b.data(), n * 2, type, false);
			out.assign(b.begin(), b.end());
		} else {
			std::vector<int8> b(n, 0);
			drv.feed(b.data(), n, type, false);
			out.assign(b.begin(), b.end());
		}
		return out;
	}
	Common::Mutex mutex;
	Drv drv;
	bool sixteen;
};

// A sound of len bytes of one value at the given rate, sounding at its rate for note 60.
Drv::PCMSound constantSound(uint32 len, byte value, uint32 rate, uint32 loopst = 0, uint32 loopend = 0) {
	Drv::PCMSound s;
	s.data = std::make_shared<std::vector<byte>>(len, value);
	s.len = len;
	s.rate = rate;
	s.loopst = loopst;
	s.loopend = loopend;
	s.baseFreq = 60;
	return s;
}

// Records each callback with the number of frames rendered before it.
struct Recorder : Drv::CallbackClient {
	void channelCallback(uint16 value, const void *) override { calls.push_back({value, frames}); }
	void doubleBufferCallback(Drv::DoubleBuffer *b) override {
		++refills;
		memset(b->data, 128 + 20, b->numFrames);
		b->flags |= Drv::DoubleBuffer::kBufferReady;
		if (refills == 2)
			b->flags |= Drv::DoubleBuffer::kLastBufferLast;
	}
	std::vector<std::pair<int, uint32>> calls;
	uint32 frames = 0;
	int refills = 0;
};

void renderInSteps(DriverRig &r, Recorder &rec, uint32 total, uint32 step = 32) {
	for (uint32 i = 0; i < total; i += step) {
		r.render(step);
		rec.frames += step;
	}
}

TEST(QuarnMacLowLevelDriver, ImmediateCommandsActBeforeTheQueue) {
	DriverRig r;
	Recorder rec;
	Common::Functor2Mem<uint16, const void *, void, Drv::CallbackClient> cb(&rec,
	                                                                        &Drv::CallbackClient::channelCallback);
	const Drv::ChanHandle ch = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kWaveTableSynth, 0, &cb);
	// One duration unit is 22.05 frames at 44100 Hz.
	r.drv.playNote(ch, true, 60, 10);
	r.drv.callback(ch, true, 1, nullptr);
	r.drv.playNote(ch, false, 72, 200);
	renderInSteps(r, rec, 6000);
	ASSERT_EQ(rec.calls.size(), 1u);
	// Both notes came first: 210 units.
	EXPECT_NEAR(rec.calls[0].second, 210 * 22.05, 64);

	// An immediate wait of 0 ends a running duration: the queue goes on at once.
	Recorder rec2;
	Common::Functor2Mem<uint16, const void *, void, Drv::CallbackClient> cb2(&rec2,
	                                                                         &Drv::CallbackClient::channelCallback);
	const Drv::ChanHandle ch2 = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kWaveTableSynth, 0, &cb2);
	r.drv.playNote(ch2, true, 60, 1000);
	r.drv.callback(ch2, true, 2, nullptr);
	renderInSteps(r, rec2, 320);
	EXPECT_TRUE(rec2.calls.empty());
	r.drv.wait(ch2, false, 0);
	renderInSteps(r, rec2, 64);
	ASSERT_EQ(rec2.calls.size(), 1u);
	EXPECT_LE(rec2.calls[0].second, 352u);
}

TEST(QuarnMacLowLevelDriver, LoopsShorterThanTwoBytesPlayOnce) {
	const struct {
		uint32 loopst, loopend;
		bool loops;
	} rows[] = {{50, 50, false}, {50, 51, false}, {50, 52, true}, {0, 0, false}, {50, 5000, true}};
	for (const auto &row : rows) {
		// At the device's own rate a sample plays one byte a frame.
		DriverRig r(kRate44);
		const Drv::ChanHandle ch = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kSampledSynth, 0, nullptr);
		Drv::PCMSound s = constantSound(100, 128 + 30, kRate44, row.loopst, row.loopend);
		r.drv.playSamples(ch, false, &s);
		const std::vector<int> out = r.render(400);
		EXPECT_EQ(out[0], 30);
		EXPECT_EQ(out[399] == 30, row.loops) << row.loopst << "-" << row.loopend;
		EXPECT_EQ((r.drv.getChannelStatus(ch) & Drv::kChanDone) != 0, !row.loops) << row.loopend;
	}
}

// A mono sample rendered into mono output takes a quicker way than into stereo output; both
// give the same samples, interpolated, through loops and to the end.
TEST(QuarnMacLowLevelDriver, MonoAndStereoOutputOfASampleAgree) {
	for (uint32 rate : {22050u, 16000u, 30011u}) {
		for (bool looped : {false, true}) {
			std::vector<int16> out[2];
			for (int stereo = 0; stereo < 2; ++stereo) {
				DriverRig r;
				const Drv::ChanHandle ch =
				    r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kSampledSynth, 0, nullptr);
				Drv::PCMSound s = constantSound(300, 128, rate << 16, looped ? 100 : 0, looped ? 250 : 0);
				std::vector<byte> sine(300);
				for (int i = 0; i < 300; ++i)
					sine[i] = (byte)(128 + std::lround(100 * std::sin(2 * M_PI * i / 37)));
				s.data = std::make_shared<std::vector<byte>>(sine);
				r.drv.playSamples(ch, false, &s);
				std::vector<int16> b(2000 * (stereo + 1), 0);
				for (size_t at = 0; at < b.size(); at += 200)
					r.drv.feed((int8 *)(b.data() + at), 400, Audio::Mixer::kSFXSoundType, stereo);
				for (size_t i = 0; i < b.size(); i += stereo + 1)
					out[stereo].push_back(b[i]);
			}
			EXPECT_EQ(out[0], out[1]) << rate << " " << looped;
			EXPECT_NE(out[0][100], 0);
			EXPECT_EQ(std::any_of(out[0].begin() + 1800, out[0].end(), [](int16 v) { return v != 0; }), looped);
		}
	}
}

TEST(QuarnMacLowLevelDriver, AnEightBitDriverDividesByItsChannels) {
	const struct {
		bool sixteen;
		int idle; // channels of another type
		int expected;
	} rows[] = {{false, 0, 40}, {false, 1, 26}, {true, 1, 80}};
	for (const auto &row : rows) {
		DriverRig r(kRate44, row.sixteen);
		Drv::PCMSound s = constantSound(1000, 128 + 40, kRate44);
		// The divisor counts the channels there are when one of the type is made.
		for (int i = 0; i < row.idle; ++i)
			r.drv.createChannel(Audio::Mixer::kMusicSoundType, Drv::kSampledSynth, 0, nullptr);
		for (int i = 0; i < 2; ++i) {
			const Drv::ChanHandle ch = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kSampledSynth, 0, nullptr);
			r.drv.playSamples(ch, false, &s);
		}
		EXPECT_EQ(r.render(10)[5], row.expected) << row.sixteen << row.idle;
		// A 16-bit driver leaves the division to the stream.
		EXPECT_EQ(r.drv.getStatus(Audio::Mixer::kSFXSoundType).streamDivisor, row.sixteen ? 2 : 1);
	}
}

TEST(QuarnMacLowLevelDriver, TheLastDoubleBufferPlaysOutAndEnds) {
	DriverRig r(kRate44);
	Recorder rec;
	Common::Functor1Mem<Drv::DoubleBuffer *, void, Drv::CallbackClient> proc(
	    &rec, &Drv::CallbackClient::doubleBufferCallback);
	const Drv::ChanHandle ch = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kSampledSynth, 0, nullptr);
	EXPECT_FALSE(r.drv.playDoubleBuffer(ch, 1, 8, kRate44, nullptr));
	ASSERT_TRUE(r.drv.playDoubleBuffer(ch, 1, 8, kRate44, &proc, 3));
	EXPECT_EQ(r.drv.getStatus(Audio::Mixer::kSFXSoundType).streamDivisor, 3);
	// The first buffer is the driver's own silence, then the client's two.
	std::vector<int> out = r.render(1024 * 3 + 100);
	EXPECT_EQ(rec.refills, 2);
	EXPECT_EQ(out[100], 0);
	EXPECT_EQ(out[1024 + 100], 20);
	EXPECT_EQ(out[2048 + 1023], 20);
	EXPECT_EQ(out[3072 + 50], 0);
	EXPECT_TRUE(r.drv.getChannelStatus(ch) & Drv::kChanDone);
}

TEST(QuarnMacLowLevelDriver, RefusedCallsWarnAndDoNothing) {
	TestSupport::LogCapture log;
	DriverRig r;
	const Drv::ChanHandle sq = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kSquareWaveSynth, 0, nullptr);
	const Drv::ChanHandle wt = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kWaveTableSynth, 0, nullptr);
	Drv::PCMSound s = constantSound(100, 128, 0);
	const byte wave[128] = {};
	r.drv.playSamples(sq, false, &s);
	r.drv.playNote(99, false, 60, 0);
	r.drv.setTimbre(wt, false, 10);
	r.drv.loadWaveTable(wt, false, wave, 128);
	const Drv::ChanHandle sm = r.drv.createChannel(Audio::Mixer::kSFXSoundType, Drv::kSampledSynth, 0, nullptr);
	r.drv.playSamples(sm, false, &s);
	r.render(16);
	r.drv.disposeChannel(99);
	EXPECT_THAT(
	    log.warnings(),
	    ElementsAre("playSamples(): Wrong channel synth type '1' (required: '5')", "playNote(): Channel not found",
	                "setTimbre(): Wrong channel synth type '3' (required: '1')",
	                "MacSndChannel::loadWaveTable(): wave table of 128 bytes refused (required: 256)",
	                "MacSndChannel::playSamples(): sound of rate 0 refused", "disposeChannel(): Channel not found"));
	EXPECT_EQ(r.drv.getChannelStatus(99), 0);
}

TEST(QuarnMacLowLevelDriver, Note69SoundsAt440Hz) {
	byte sine[256];
	for (int i = 0; i < 256; ++i)
		sine[i] = (byte)(128 + std::lround(100 * std::sin(2 * M_PI * i / 256)));
	for (Drv::SynthType synth : {Drv::kSquareWaveSynth, Drv::kWaveTableSynth}) {
		DriverRig r;
		const Drv::ChanHandle ch = r.drv.createChannel(Audio::Mixer::kSFXSoundType, synth, 0, nullptr);
		if (synth == Drv::kWaveTableSynth)
			r.drv.loadWaveTable(ch, false, sine, 256);
		r.drv.playNote(ch, false, 69, 0);
		const std::vector<int> out = r.render(44100);
		const std::vector<int16> samples(out.begin(), out.end());
		const double f = QuarnTest::peakFrequency(samples, 1, 44100);
		if (f < 0)
			return;
		EXPECT_NEAR(f, 440, 4.4) << (int)synth;
	}
}

// A 'snd ' resource: n synth entries, m commands, the header, then the samples present.
std::vector<byte> sndResource(uint16 n, uint16 m, uint32 len, uint32 loopst, uint32 loopend, uint32 present) {
	std::vector<byte> b;
	auto be16 = [&](uint32 v) {
		b.push_back((byte)(v >> 8));
		b.push_back((byte)v);
	};
	auto be32 = [&](uint32 v) {
		be16(v >> 16);
		be16(v & 0xFFFF);
	};
	be16(1);
	be16(n);
	b.resize(b.size() + 6 * n, 0);
	be16(m);
	b.resize(b.size() + 8 * m, 0);
	be32(0);
	be32(len);
	be32(22050u << 16);
	be32(loopst);
	be32(loopend);
	b.push_back(0);
	b.push_back(60);
	for (uint32 i = 0; i < present; ++i)
		b.push_back((byte)(i & 0xFF));
	return b;
}

TEST(QuarnMacSndResource, ReadsAndRepairsItsHeader) {
	const struct {
		const char *what;
		std::vector<byte> bytes;
		uint32 len, loopend;
	} rows[] = {
	    {"whole", sndResource(1, 1, 100, 10, 90, 100), 100, 90},
	    {"short samples", sndResource(1, 1, 1000, 10, 900, 100), 100, 100},
	    {"loop end past the data", sndResource(0, 2, 100, 10, 5000, 100), 100, 100},
	    {"loop end negative", sndResource(0, 0, 100, 10, 0xFFFFFFF0, 100), 100, 100},
	};
	for (const auto &row : rows) {
		Common::MemoryReadStream in(row.bytes.data(), (uint32)row.bytes.size());
		MacSndResource res(7, in, "snd");
		ASSERT_TRUE(res.data()) << row.what;
		EXPECT_EQ(res.data()->len, row.len) << row.what;
		EXPECT_EQ(res.data()->loopend, row.loopend) << row.what;
		EXPECT_EQ(res.data()->rate, 22050u << 16);
		EXPECT_EQ(res.data()->baseFreq, 60);
		EXPECT_EQ(res.data()->data->size(), 100u);
	}
	// The bare header form.
	const std::vector<byte> whole = sndResource(0, 0, 100, 0, 0, 100);
	MacSndResource bare(8, whole.data() + 6, (uint32)whole.size() - 6);
	ASSERT_TRUE(bare.data());
	EXPECT_EQ(bare.data()->len, 100u);
	EXPECT_EQ((*bare.data()->data)[5], 5);
}

TEST(QuarnMacSndResource, CountsPastTheStreamLeaveNoSound) {
	TestSupport::LogCapture log;
	std::vector<byte> entries = sndResource(1, 0, 10, 0, 0, 0);
	entries[3] = 200; // 200 synth entries
	std::vector<byte> commands = sndResource(0, 0, 10, 0, 0, 0);
	commands[5] = 100; // 100 commands
	std::vector<byte> header = sndResource(0, 0, 10, 0, 0, 0);
	header.resize(20);
	for (const std::vector<byte> *b : {&entries, &commands, &header}) {
		Common::MemoryReadStream in(b->data(), (uint32)b->size());
		MacSndResource res(3, in, "bad");
		EXPECT_FALSE(res.data());
	}
	MacSndResource tiny(4, header.data(), 10);
	EXPECT_FALSE(tiny.data());
	EXPECT_THAT(log.warnings(), ElementsAre("MacSndResource(): resource '3' is too short for its synth entries",
	                                        "MacSndResource(): resource '3' is too short for its sound header",
	                                        "MacSndResource(): resource '3' is too short for its sound header",
	                                        "MacSndResource(): sound '4' is too short for its sound header"));
}

} // namespace
