// The converter and the mixer held against outside tools: SoX for mixing and plain
// decimation, libsamplerate for linear interpolation and sample repetition.

#include "audio/mixer.h"
#include "audio/rate.h"

#include "support/audio/test_stream.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#ifdef HAVE_SAMPLERATE
#include <samplerate.h>
#endif

namespace {

using TestSupport::VectorStream;

std::vector<int16_t> noise(size_t n, unsigned seed, int amplitude = 32767) {
	std::mt19937 rng(seed);
	std::uniform_int_distribution<int> d(-amplitude - 1, amplitude);
	std::vector<int16_t> v(n);
	for (int16_t &s : v)
		s = (int16_t)d(rng);
	return v;
}

// A sum of two sines, smooth enough that interpolation methods can be compared.
std::vector<int16_t> tones(size_t frames, int channels, double rate) {
	std::vector<int16_t> v(frames * channels);
	for (size_t i = 0; i < frames; ++i)
		for (int c = 0; c < channels; ++c)
			v[i * channels + c] = (int16_t)std::lround(12000 * std::sin(2 * M_PI * (440 + 110 * c) * i / rate) +
			                                           4000 * std::sin(2 * M_PI * 1234.5 * i / rate));
	return v;
}

std::vector<int16_t> convert(const std::vector<int16_t> &in, uint32_t inRate, uint32_t outRate, bool stereo) {
	VectorStream s(in, (int)inRate, stereo);
	std::unique_ptr<Audio::RateConverter> conv(Audio::makeRateConverter(inRate, outRate, stereo, stereo));
	const size_t frames = (size_t)((uint64_t)in.size() / (stereo ? 2 : 1) * outRate / inRate) + 8;
	std::vector<int16_t> out(frames * (stereo ? 2 : 1));
	const int n = conv->flow(s, (byte *)out.data(), 2, (uint)frames, 256, 256, Audio::MIX_CLAMPED_ADD);
	out.resize((size_t)n * (stereo ? 2 : 1));
	return out;
}

class SoxTest : public testing::Test {
protected:
	void SetUp() override {
		if (!TestSupport::requireTool("sox"))
			GTEST_SKIP() << "sox is not installed";
		char pattern[] = "/tmp/vantrel-sox-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		dir = pattern;
	}
	void TearDown() override {
		if (!dir.empty())
			system(("rm -rf " + dir).c_str());
	}

	std::string write(const std::string &name, const std::vector<int16_t> &samples) {
		const std::string path = dir + "/" + name;
		std::ofstream(path, std::ios::binary)
		    .write((const char *)samples.data(), (std::streamsize)(samples.size() * 2));
		return path;
	}

	std::vector<int16_t> read(const std::string &name) {
		std::ifstream f(dir + "/" + name, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
		std::vector<int16_t> v(bytes.size() / 2);
		memcpy(v.data(), bytes.data(), v.size() * 2);
		return v;
	}

	static std::string raw(int rate, int channels) {
		return "-t raw -e signed-integer -b 16 -L -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " ";
	}

	std::string dir;
};

// Two streams at full volume sum with saturation, as "sox -m" does at unity volumes.
TEST_F(SoxTest, MixingTwoStreamsEqualsSoxMix) {
	const size_t frames = 20000;
	const std::vector<int16_t> a = noise(2 * frames, 1), b = noise(2 * frames, 2, 20000);
	const std::string pa = write("a.raw", a), pb = write("b.raw", b);
	const std::string cmd = "sox -D -m -v 1 " + raw(44100, 2) + pa + " -v 1 " + raw(44100, 2) + pb + " " +
	                        raw(44100, 2) + dir + "/m.raw 2>/dev/null";
	ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
	const std::vector<int16_t> expected = read("m.raw");
	ASSERT_EQ(expected.size(), a.size());

	Audio::MixerImpl mixer(44100, true, 1024, 2, true);
	mixer.setReady(true);
	Audio::SoundHandle h;
	mixer.playStream(Audio::Mixer::kSFXSoundType, &h, new VectorStream(a, 44100, true), -1, 255, 0,
	                 DisposeAfterUse::YES, false, false);
	mixer.playStream(Audio::Mixer::kMusicSoundType, &h, new VectorStream(b, 44100, true), -1, 255, 0,
	                 DisposeAfterUse::YES, false, false);
	std::vector<int16_t> out;
	std::vector<int16_t> buf(2 * 1024);
	while (out.size() < a.size()) {
		const int n = mixer.mixCallback((byte *)buf.data(), (uint)(buf.size() * 2));
		out.insert(out.end(), buf.begin(), buf.begin() + 2 * n);
	}
	EXPECT_EQ(out, expected);
}

// Decimation keeps every D-th frame, starting two frames in.
TEST_F(SoxTest, DownsamplingEqualsSoxDownsample) {
	struct Case {
		int inRate, factor, channels;
	};
	for (const Case c : {Case{44100, 2, 2}, Case{48000, 3, 1}, Case{32000, 4, 2}}) {
		SCOPED_TRACE(c.inRate);
		const std::vector<int16_t> in = noise(10000 * c.channels, (unsigned)c.inRate);
		const std::string path = write("in.raw", in);
		const std::string cmd = "sox -D " + raw(c.inRate, c.channels) + path + " " +
		                        raw(c.inRate / c.factor, c.channels) + dir + "/d.raw trim 2s downsample " +
		                        std::to_string(c.factor) + " 2>/dev/null";
		ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
		EXPECT_EQ(convert(in, (uint32_t)c.inRate, (uint32_t)(c.inRate / c.factor), c.channels == 2), read("d.raw"));
	}
}

#ifdef HAVE_SAMPLERATE

// libsamplerate's output at the given ratio, rounded back to 16 bits.
std::vector<int16_t> libsamplerate(const std::vector<int16_t> &in, int channels, double ratio, int type) {
	std::vector<float> fin(in.size());
	for (size_t i = 0; i < in.size(); ++i)
		fin[i] = in[i] / 32768.0f;
	const size_t outFrames = (size_t)(in.size() / channels * ratio) + 16;
	std::vector<float> fout(outFrames * channels);
	SRC_DATA data = {};
	data.data_in = fin.data();
	data.input_frames = (long)(in.size() / channels);
	data.data_out = fout.data();
	data.output_frames = (long)outFrames;
	data.src_ratio = ratio;
	EXPECT_EQ(src_simple(&data, type, channels), 0);
	std::vector<int16_t> out((size_t)data.output_frames_gen * channels);
	for (size_t i = 0; i < out.size(); ++i)
		out[i] = (int16_t)std::lround(std::max(-32768.0, std::min(32767.0, fout[i] * 32768.0)));
	return out;
}

// The largest difference of a[i] and b[i + shift] from i = from on, over the overlap less
// a margin at the end, where the two treat the last frames differently.
int maxDifference(const std::vector<int16_t> &a, const std::vector<int16_t> &b, size_t from, size_t shift) {
	const size_t end = std::min(a.size(), b.size() - shift) - 64;
	int worst = 0;
	for (size_t i = from; i < end; ++i)
		worst = std::max(worst, std::abs(a[i] - b[i + shift]));
	return worst;
}

// Linear interpolation agrees with libsamplerate's at the converter's own fixed-point step.
// Both lag one input frame; the converter rises from silence where libsamplerate holds the
// first frame, so the frames before the first input frame is reached are left out.
TEST(RateReference, InterpolationMatchesLinearConversion) {
	struct Case {
		uint32_t in, out;
		int channels;
	};
	for (const Case c : {Case{22050, 48000, 2}, Case{48000, 44100, 1}, Case{32000, 44100, 2}, Case{22000, 44100, 1}}) {
		SCOPED_TRACE(std::to_string(c.in) + "->" + std::to_string(c.out));
		const std::vector<int16_t> in = tones(20000, c.channels, c.in);
		const std::vector<int16_t> ours = convert(in, c.in, c.out, c.channels == 2);
		const double step = (double)((uint64_t)c.in * 16384 / c.out);
		const std::vector<int16_t> peer = libsamplerate(in, c.channels, 16384.0 / step, SRC_LINEAR);
		const size_t rising = (size_t)std::ceil(16384.0 / step) + 1;
		EXPECT_LE(maxDifference(ours, peer, rising * c.channels, 0), 1);
	}
}

// Repetition by a whole factor is a zero-order hold; a plain copy is the identity. Here
// libsamplerate lags one input frame and the converter does not. The factors are powers of
// two, whose steps libsamplerate sums exactly in floating point.
TEST(RateReference, RepetitionMatchesZeroOrderHold) {
	struct Case {
		uint32_t in, out;
		int channels;
	};
	for (const Case c : {Case{11025, 44100, 2}, Case{22050, 44100, 1}, Case{8000, 64000, 1}, Case{44100, 44100, 2}}) {
		SCOPED_TRACE(std::to_string(c.in) + "->" + std::to_string(c.out));
		const std::vector<int16_t> in = tones(20000, c.channels, c.in);
		const std::vector<int16_t> ours = convert(in, c.in, c.out, c.channels == 2);
		const std::vector<int16_t> peer = libsamplerate(in, c.channels, (double)c.out / c.in, SRC_ZERO_ORDER_HOLD);
		EXPECT_EQ(maxDifference(ours, peer, 0, c.out / c.in * c.channels), 0);
	}
}

#else

TEST(RateReference, InterpolationMatchesLinearConversion) {
	TestSupport::checkAvailable(false, "libsamplerate (libsamplerate0-dev)");
	GTEST_SKIP() << "built without libsamplerate";
}

#endif

} // namespace
