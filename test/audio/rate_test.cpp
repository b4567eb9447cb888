/*
 * Checks the rate converter's output sample by sample against a second, plainer statement of its
 * rules. modelFrames turns the input into output frames by copying, decimating, repeating or
 * interpolating, and mixModel then applies volumes, channel layout and addition to what is already
 * in the output buffer. checkAllCombinations runs the converter over tables of rates, layouts and
 * volumes, in one call and in many, and compares both results with the model. Further tests use
 * hashes from a fixture and small hand-worked cases. The rest cover state held between calls,
 * refused arguments, the trace lines and use from a second thread.
 */
#include "audio/rate.h"

#include "support/audio/test_stream.h"
#include "support/log_capture.h"

#include "common/config-manager.h"
#include "common/debug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Audio::MIX_ADD;
using Audio::MIX_CLAMPED_ADD;
using Audio::MixMode;
using Audio::RateConverter;
using TestSupport::VectorStream;

// The channel shape of one conversion. In the model, reverse exchanges the two outputs after the
// volumes are applied, so each volume stays with its input channel.
struct Layout {
	bool inStereo, outStereo, reverse;
};

// Reversal is paired with stereo on both sides here; the model's mono output sums the two channels
// and ignores the flag.
const Layout kLayouts[] = {
    {false, false, false}, {false, true, false}, {true, false, false}, {true, true, false}, {true, true, true},
};

struct RatePair {
	uint32_t in, out;
};

// Together these reach each branch of modelFrames. A new pair is picked up by the combination
// tests as well as the short-stream and odd-read tests, whose buffers and call limits must still
// suffice for it.
const RatePair kRates[] = {
    {44100, 44100}, // copy
    {11025, 44100}, // upsample x4
    {22050, 44100}, // upsample x2
    {44100, 22050}, // downsample /2
    {48000, 16000}, // downsample /3
    {22050, 48000}, // interpolate upward
    {48000, 44100}, // interpolate downward
    {88200, 44100}, // interpolate: the input rate is above 65535
    {22000, 44100}, // interpolate
};

// Left and right volumes in 256ths, so 256 leaves a sample as it is. With 0, 0 the old output must
// survive untouched, and 300 amplifies beyond 16 bits: 32767 * 300 / 256 is 38398, which becomes
// -27138 when reduced to a 16-bit sample.
const std::pair<uint16_t, uint16_t> kVolumes[] = {
    {0, 0}, {256, 0}, {0, 256}, {256, 256}, {128, 200}, {300, 77},
};

// The standard fixes the sequence mt19937 gives for a seed, so equal arguments yield equal samples
// on any platform. Tests depend on this when they call it twice for the same input.
std::vector<int16_t> noise(size_t n, unsigned seed) {
	std::mt19937 rng(seed);
	std::vector<int16_t> v(n);
	for (int16_t &s : v)
		s = (int16_t)(uint16_t)rng();
	return v;
}

// Left and right samples; a frame taken from mono input carries its one sample in both halves.
typedef std::pair<int16_t, int16_t> Frame;

// The input frames each output frame comes from, or is interpolated to, path by path.
std::vector<Frame> modelFrames(const std::vector<int16_t> &in, bool stereo, uint32_t inRate, uint32_t outRate) {
	const size_t ch = stereo ? 2 : 1;
	const size_t frames = in.size() / ch;
	// With one channel, ch - 1 is 0 and both halves read the same sample. A lone last sample of
	// stereo input is already left out by the division that gives frames.
	auto frame = [&](size_t k) { return Frame(in[k * ch], in[k * ch + ch - 1]); };
	std::vector<Frame> out;
	if (inRate == outRate) {
		for (size_t k = 0; k < frames; ++k)
			out.push_back(frame(k));
	} else if (inRate % outRate == 0 && inRate <= 65535) {
		const size_t d = inRate / outRate;
		// Decimation begins at the third input frame. With 100 frames and a factor of 3 it takes
		// 2, 5, and so on up to 98, which makes 33 output frames.
		for (size_t k = 2; k < frames; k += d)
			out.push_back(frame(k));
	} else if (outRate % inRate == 0) {
		for (size_t k = 0; k < frames; ++k)
			for (uint32_t j = 0; j < outRate / inRate; ++j)
				out.push_back(frame(k));
	} else {
		// The input advance per output frame, in units of 1/16384 frame and rounded down: 22050 to
		// 48000 gives 7526. The lost fraction adds up over a long stream, so the model must
		// truncate as the converter does for the frame counts to agree.
		const int64_t step = (int64_t)inRate * 16384 / outRate;
		// Starting one whole frame ahead forces a read before the first output. That output then
		// sits at position 0 between silence and the first input frame, so it is zero.
		int64_t pos = 0x4000;
		Frame prev(0, 0), next(0, 0);
		size_t k = 0;
		// Adds half a unit and rounds down, so ties go upward: halfway from 0 to -3 is -1. Plain
		// division would fail for negative values: three quarters of the way from 0 to -1 gives
		// num = -4096, which must yield -1, where truncation yields 0.
		auto lerp = [](int a, int b, int64_t p) {
			const int64_t num = p * (b - a) + 0x2000;
			// Floor division: an arithmetic shift.
			const int64_t q = num >= 0 ? num / 16384 : -((-num + 16383) / 16384);
			return (int16_t)(a + q);
		};
		for (;;) {
			// A loop, since one output may use up several input frames: 88200 to 44100 has a step
			// of 32768 and reads two frames each time. Output ends as soon as a needed frame is
			// missing, even between two reads.
			while (pos > 0x3FFF) {
				if (k >= frames)
					return out;
				prev = next;
				next = frame(k++);
				pos -= 0x4000;
			}
			out.push_back(Frame(lerp(prev.first, next.first, pos), lerp(prev.second, next.second, pos)));
			pos += step;
		}
	}
	return out;
}

// Keeps the low 16 bits and reads them as signed, so 40000 becomes -25536.
int64_t wrap16(int64_t v) {
	return (int16_t)(uint16_t)(v & 0xFFFF);
}

int64_t wrap32(int64_t v) {
	return (int32_t)(uint32_t)(v & 0xFFFFFFFF);
}

template<typename S>
int64_t addModel(int64_t out, int64_t v, MixMode mode) {
	// The mode has no effect on 32-bit output: it is added without clamping in either mode.
	if (sizeof(S) == 4)
		return wrap32(out + v);
	if (mode == MIX_ADD)
		return wrap16(out + v);
	return std::max<int64_t>(-32768, std::min<int64_t>(32767, out + v));
}

// The whole mixing rule: scale, reduce to the sample type, halve for mono output, add.
template<typename S>
void mixModel(std::vector<S> &out, const std::vector<Frame> &frames, const Layout &layout, uint16_t vl, uint16_t vr,
              MixMode mode) {
	// Division truncates toward zero, unlike a shift: -1 at volume 128 is 0. For 16-bit output the
	// product is reduced to 16 bits before the channels are combined, so a loud sample can change
	// sign here even when the final addition clamps.
	auto scaled = [](int64_t x, int64_t v) {
		const int64_t p = x * v / 256;
		return sizeof(S) == 2 ? wrap16(p) : p;
	};
	for (size_t i = 0; i < frames.size(); ++i) {
		const int64_t l = frames[i].first;
		const int64_t r = layout.inStereo ? frames[i].second : frames[i].first;
		if (layout.outStereo) {
			int64_t toL = scaled(l, vl), toR = scaled(r, vr);
			// Swapping after scaling keeps each volume with its input channel. Input 100, 200 at
			// volumes 256, 0 adds 0 on the left and 100 on the right.
			if (layout.reverse)
				std::swap(toL, toR);
			out[2 * i] = (S)addModel<S>(out[2 * i], toL, mode);
			out[2 * i + 1] = (S)addModel<S>(out[2 * i + 1], toR, mode);
		} else {
			// The channels are summed first and halved once. Halving each separately would lose a
			// unit when both are odd: 1 and 1 must give 1, not 0.
			out[i] = (S)addModel<S>(out[i], (scaled(l, vl) + scaled(r, vr)) / 2, mode);
		}
	}
}

// The fixed seed gives the expected and actual buffers the same starting contents. They are filled
// with noise rather than zeros so that overwriting, instead of adding, shows up as a difference.
template<typename S>
std::vector<S> initialOutput(size_t samples) {
	std::vector<S> out(samples);
	std::mt19937 rng(99);
	for (S &s : out)
		s = (S)(int16_t)(uint16_t)rng();
	return out;
}

std::string describe(const RatePair &rates, const Layout &l, std::pair<uint16_t, uint16_t> vol, int bytes, MixMode mode,
                     int maxRead) {
	return std::to_string(rates.in) + "->" + std::to_string(rates.out) + (l.inStereo ? " stereo" : " mono") +
	       (l.outStereo ? "->stereo" : "->mono") + (l.reverse ? " reversed" : "") + " vol " +
	       std::to_string(vol.first) + "," + std::to_string(vol.second) + " " + std::to_string(bytes * 8) + "-bit" +
	       (mode == MIX_CLAMPED_ADD ? " clamped" : "") + " reads of " + std::to_string(maxRead);
}

// S is the output sample type. Each combination gets a fresh stream and a fresh converter for each
// of its two runs, since both carry a position from call to call.
template<typename S>
void checkAllCombinations() {
	const size_t inFrames = 1500;
	const int callSizes[] = {1, 7, 511, 512, 4096};
	for (const RatePair &rates : kRates) {
		for (const Layout &layout : kLayouts) {
			const std::vector<int16_t> input = noise(inFrames * (layout.inStereo ? 2 : 1), rates.in + rates.out);
			const std::vector<Frame> frames = modelFrames(input, layout.inStereo, rates.in, rates.out);
			const size_t outCh = layout.outStereo ? 2 : 1;
			// The 16 spare frames let the converter report the end of the stream by a short count.
			// As whole buffers are compared, they also reveal a write past the last produced
			// frame.
			const size_t capacity = frames.size() + 16;
			for (const auto &vol : kVolumes) {
				for (MixMode mode : {MIX_ADD, MIX_CLAMPED_ADD}) {
					for (int maxRead : {0, 100}) {
						SCOPED_TRACE(describe(rates, layout, vol, sizeof(S), mode, maxRead));

						std::vector<S> expected = initialOutput<S>(capacity * outCh);
						mixModel(expected, frames, layout, vol.first, vol.second, mode);

						// One call for everything.
						VectorStream whole(input, (int)rates.in, layout.inStereo);
						whole.maxPerRead = maxRead;
						std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(
						    rates.in, rates.out, layout.inStereo, layout.outStereo, layout.reverse));
						std::vector<S> once = initialOutput<S>(capacity * outCh);
						const int n = conv->flow(whole, (byte *)once.data(), sizeof(S), (uint)capacity, vol.first,
						                         vol.second, mode);
						EXPECT_EQ((size_t)n, frames.size());
						EXPECT_EQ(once, expected);
						// Once the stream is used up, no repeats may remain held.
						EXPECT_FALSE(conv->needsDraining());

						// Calls of assorted sizes give the same output.
						VectorStream pieces(input, (int)rates.in, layout.inStereo);
						pieces.maxPerRead = maxRead;
						conv.reset(Audio::makeRateConverter(rates.in, rates.out, layout.inStereo, layout.outStereo,
						                                    layout.reverse));
						std::vector<S> chunked = initialOutput<S>(capacity * outCh);
						std::mt19937 rng(7);
						size_t done = 0;
						for (;;) {
							const int want = callSizes[rng() % 5];
							const size_t room = std::min<size_t>((size_t)want, capacity - done);
							const int got = conv->flow(pieces, (byte *)(chunked.data() + done * outCh), sizeof(S),
							                           (uint)room, vol.first, vol.second, mode);
							done += (size_t)got;
							// A count below the request marks the end of the stream. The capacity
							// test is needed as well: with no room left, requests of 0 frames
							// would return 0 and the loop would never finish.
							if ((size_t)got < room || done == capacity)
								break;
						}
						EXPECT_EQ(done, frames.size());
						EXPECT_EQ(chunked, expected);
						// Stops at the first failing combination, so one mistake does not print a
						// buffer mismatch for each of the many that follow.
						if (::testing::Test::HasFailure())
							return;
					}
				}
			}
		}
	}
}

// Takes the low byte of each sample first whatever the machine's byte order, so the hash can be
// compared with the one stored in the fixture.
uint64_t fnv1a(const std::vector<int16_t> &samples) {
	uint64_t h = 0xCBF29CE484222325ull;
	for (int16_t s : samples) {
		for (byte b : {(byte)((uint16_t)s & 0xFF), (byte)((uint16_t)s >> 8)}) {
			h ^= b;
			h *= 0x100000001B3ull;
		}
	}
	return h;
}

// Known outputs worked out by the script beside the fixture from the description of the
// paths, so that a slip shared by the code and the model above cannot pass unseen.
TEST(RateConverter, OutputsMatchTheIndependentlyComputedReference) {
	std::ifstream in(VANTREL_TEST_DATA_DIR "/fixtures/audio/rate_reference.txt");
	ASSERT_TRUE(in.good());
	std::string line;
	int cases = 0;
	while (std::getline(in, line)) {
		SCOPED_TRACE(line.substr(0, 40));
		std::istringstream fields(line);
		uint32_t inRate, outRate, frames;
		int inCh, outCh, reversed, vl, vr;
		std::string hash;
		// A line holds the rates, channel counts, reversal flag, volumes, output frame count and
		// hash; whatever numbers follow are the leading output samples.
		fields >> inRate >> outRate >> inCh >> outCh >> reversed >> vl >> vr >> frames >> hash;
		std::vector<int16_t> first;
		for (int v; fields >> v;)
			first.push_back((int16_t)v);
		std::vector<int16_t> input;
		// The stored hashes depend on this exact formula and on 600 frames. Frame 0 is -32755 on
		// the left and -28656 on the right.
		for (int i = 0; i < 600; ++i)
			for (int c = 0; c < inCh; ++c)
				input.push_back((int16_t)((i * 7919 + c * 4099 + 13) % 65536 - 32768));

		// Once in one call, once in calls of assorted sizes.
		for (bool pieces : {false, true}) {
			VectorStream s(input, (int)inRate, inCh == 2);
			std::unique_ptr<RateConverter> conv(
			    Audio::makeRateConverter(inRate, outRate, inCh == 2, outCh == 2, reversed != 0));
			const size_t capacity = frames + 64;
			std::vector<int16_t> out(capacity * outCh, 0);
			size_t done = 0;
			std::mt19937 rng(3);
			for (;;) {
				const size_t want = pieces ? 1 + rng() % 700 : capacity;
				const size_t room = std::min(want, capacity - done);
				const int got = conv->flow(s, (byte *)(out.data() + done * outCh), 2, (uint)room, (uint16_t)vl,
				                           (uint16_t)vr, MIX_CLAMPED_ADD);
				done += (size_t)got;
				if ((size_t)got < room || done == capacity)
					break;
			}
			// Must stop the test on a mismatch, since the samples and the hash below are
			// meaningful just for the right length.
			ASSERT_EQ(done, frames) << (pieces ? "in pieces" : "in one call");
			out.resize(done * outCh);
			// Compared apart from the hash because it shows which samples differ. Output shorter
			// than the stored list fails too, as the sizes then disagree.
			EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + std::min(out.size(), first.size())), first);
			char hex[17];
			// Sixteen lowercase digits with leading zeros, the form the fixture's text must have
			// to compare equal.
			snprintf(hex, sizeof(hex), "%016llx", (unsigned long long)fnv1a(out));
			EXPECT_EQ(hex, hash) << (pieces ? "in pieces" : "in one call");
		}
		++cases;
	}
	// Without this count, a fixture cut short would pass with fewer cases.
	EXPECT_EQ(cases, 100);
}

TEST(RateConverter, EveryPathLayoutAndVolumeMatchesTheMixingRuleInCallsOfAnySize) {
	checkAllCombinations<int16_t>();
}

TEST(RateConverter, ThirtyTwoBitOutputAddsWithoutClamping) {
	checkAllCombinations<int32_t>();
}

// Runs one flow call on a new converter. A non-empty out supplies the samples to be added to and
// must hold frames output frames; an empty one is replaced by zeros.
template<typename S>
std::vector<S> convertOnce(const std::vector<int16_t> &in, uint32_t inRate, uint32_t outRate, Layout l, uint16_t vl,
                           uint16_t vr, MixMode mode, size_t frames, std::vector<S> out = {}) {
	VectorStream s(in, (int)inRate, l.inStereo);
	std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(inRate, outRate, l.inStereo, l.outStereo, l.reverse));
	if (out.empty())
		out.assign(frames * (l.outStereo ? 2 : 1), 0);
	conv->flow(s, (byte *)out.data(), sizeof(S), (uint)frames, vl, vr, mode);
	return out;
}

TEST(RateConverter, ArithmeticExamples) {
	const Layout monoToStereo{false, true, false}, monoToMono{false, false, false}, reversed{true, true, true};
	// Truncation toward zero: -1 at half volume is 0, not -1.
	EXPECT_EQ(convertOnce<int32_t>({-1}, 8000, 8000, monoToStereo, 128, 128, MIX_ADD, 1), (std::vector<int32_t>{0, 0}));
	// Left only into mono output: half of 1001, truncated.
	EXPECT_EQ(convertOnce<int16_t>({1001}, 8000, 8000, monoToMono, 256, 0, MIX_ADD, 1), (std::vector<int16_t>{500}));
	// 16-bit sums saturate or wrap; 32-bit sums do neither.
	EXPECT_EQ(convertOnce<int16_t>({20000}, 8000, 8000, monoToMono, 256, 256, MIX_CLAMPED_ADD, 1, {20000}),
	          (std::vector<int16_t>{32767}));
	// The sum 40000 is 65536 too high for the wrapped result, hence -25536.
	EXPECT_EQ(convertOnce<int16_t>({20000}, 8000, 8000, monoToMono, 256, 256, MIX_ADD, 1, {20000}),
	          (std::vector<int16_t>{-25536}));
	EXPECT_EQ(convertOnce<int32_t>({20000}, 8000, 8000, monoToMono, 256, 256, MIX_CLAMPED_ADD, 1, {20000}),
	          (std::vector<int32_t>{40000}));
	// Reversed with the left volume only: the left input lands on the right, the left output stays.
	EXPECT_EQ(convertOnce<int16_t>({100, 200}, 8000, 8000, reversed, 256, 0, MIX_ADD, 1, {5, 5}),
	          (std::vector<int16_t>{5, 105}));
	// 22000 -> 44100 interpolates with the step 8173: silence first, then part of the way.
	const std::vector<int16_t> up =
	    convertOnce<int16_t>({16384, 16384}, 22000, 44100, monoToMono, 256, 256, MIX_ADD, 2);
	// The first output lies at position 0, still silent. The second lies 8173/16384 of the way
	// from 0 to 16384, which comes to 8173.
	EXPECT_EQ(up, (std::vector<int16_t>{0, (int16_t)((8173 * 16384 + 0x2000) >> 14)}));
}

// Six output frames end in the middle of the four repeats of 20. The converter has to hold the
// other two and deliver them before it goes on to 30.
TEST(RateConverter, UpsampleCarriesHeldFrameIntoNextCall) {
	VectorStream s({10, 20, 30}, 11025, false);
	std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(11025, 44100, false, true));
	std::vector<int16_t> out(12, 0);
	EXPECT_EQ(conv->flow(s, (byte *)out.data(), 2, 6, 256, 256, MIX_ADD), 6);
	EXPECT_EQ(out, (std::vector<int16_t>{10, 10, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20}));
	EXPECT_TRUE(conv->needsDraining());
	std::vector<int16_t> next(4, 0);
	EXPECT_EQ(conv->flow(s, (byte *)next.data(), 2, 2, 256, 256, MIX_ADD), 2);
	EXPECT_EQ(next, (std::vector<int16_t>{20, 20, 20, 20}));
}

// The two held repeats of 20 belong to the old rate and must vanish, yet 30 must not be skipped:
// after the change, the copy resumes with the next input frame.
TEST(RateConverter, RateChangeSwitchesPathAndDropsHeldRepeats) {
	VectorStream s({10, 20, 30, 40}, 11025, false);
	std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(11025, 44100, false, false));
	std::vector<int16_t> out(6, 0);
	conv->flow(s, (byte *)out.data(), 2, 6, 256, 256, MIX_ADD); // 10 x4, 20 x2 and two repeats held
	conv->setInputRate(44100);
	EXPECT_EQ(conv->getInputRate(), 44100u);
	std::vector<int16_t> next(2, 0);
	EXPECT_EQ(conv->flow(s, (byte *)next.data(), 2, 2, 256, 256, MIX_ADD), 2);
	EXPECT_EQ(next, (std::vector<int16_t>{30, 40}));
}

TEST(RateConverter, ShortStreamsAndEmptyRequests) {
	for (const RatePair &rates : kRates) {
		SCOPED_TRACE(std::to_string(rates.in) + "->" + std::to_string(rates.out));
		VectorStream s(noise(100, 1), (int)rates.in, false);
		std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(rates.in, rates.out, false, false));
		EXPECT_FALSE(conv->needsDraining());
		std::vector<int16_t> out(2048, 0);
		// A request for nothing must leave the stream alone, or input would be consumed without
		// being heard.
		EXPECT_EQ(conv->flow(s, (byte *)out.data(), 2, 0, 256, 256, MIX_ADD), 0);
		EXPECT_EQ(s.position(), 0u);
		EXPECT_EQ(s.reads, 0);
		const int n = conv->flow(s, (byte *)out.data(), 2, 2048, 256, 256, MIX_ADD);
		EXPECT_EQ((size_t)n, modelFrames(noise(100, 1), false, rates.in, rates.out).size());
		EXPECT_FALSE(conv->needsDraining());
		// Asking again after the end yields nothing, so neither old repeats nor an interpolated
		// tail may appear late.
		EXPECT_EQ(conv->flow(s, (byte *)out.data(), 2, 2048, 256, 256, MIX_ADD), 0);
	}
}

// A stereo stream that breaks its contract with odd counts never makes a path read outside
// its buffer or stop making progress.
TEST(RateConverter, OddStereoReadsDropTheLoneSample) {
	for (const RatePair &rates : kRates) {
		SCOPED_TRACE(std::to_string(rates.in) + "->" + std::to_string(rates.out));
		VectorStream s(noise(1001, 2), (int)rates.in, true);
		// An odd limit splits a stereo frame at the end of a read, leaving one sample without its
		// partner.
		s.maxPerRead = 33;
		std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(rates.in, rates.out, true, true));
		std::vector<int16_t> out(2 * 4096, 0);
		int total = 0, calls = 0;
		while (calls++ < 200) {
			const int n = conv->flow(s, (byte *)out.data(), 2, 64, 256, 256, MIX_ADD);
			total += n;
			// A short count does not end the loop by itself here; the stream must also be
			// exhausted. The limit of 200 calls turns a converter that stops advancing into a
			// failure instead of a hang.
			if (n < 64 && s.endOfData())
				break;
		}
		EXPECT_LT(calls, 200);
		EXPECT_GT(total, 0);
	}
}

TEST(RateConverter, RefusesRatesOutOfRange) {
	TestSupport::LogCapture log;
	EXPECT_EQ(Audio::makeRateConverter(0, 44100, false, false), nullptr);
	EXPECT_EQ(Audio::makeRateConverter(44100, 0, false, false), nullptr);
	EXPECT_EQ(Audio::makeRateConverter(Audio::kMaxSampleRate + 1, 44100, false, false), nullptr);
	EXPECT_EQ(log.warnings().size(), 3u);
	std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(Audio::kMaxSampleRate, 44100, false, false));
	ASSERT_NE(conv, nullptr);
	// A refused rate leaves the previous one in force, so the converter stays usable.
	conv->setInputRate(0);
	EXPECT_EQ(conv->getInputRate(), Audio::kMaxSampleRate);
}

TEST(RateConverterDeathTest, StreamOfTheWrongLayout) {
	VectorStream s({1, 2}, 8000, true);
	std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(8000, 8000, false, false));
	int16_t out[2];
	// The pattern is the text of the asserted condition, so renaming either side of it in the
	// converter breaks this test.
	EXPECT_DEATH(conv->flow(s, (byte *)out, 2, 1, 256, 256, MIX_ADD), "input.isStereo\\(\\) == inStereo");
}

TEST(RateConverter, TracesEachPathOncePerGameAndRate) {
	TestSupport::LogCapture log;
	g_debugLevel = 11;
	Audio::RateTrace trace;
	// Each call makes a new converter but passes the same trace, so what has already been reported
	// is remembered beyond the life of a converter.
	auto play = [&trace](uint32_t inRate, uint32_t outRate) {
		VectorStream s(noise(64, 3), (int)inRate, false);
		std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(inRate, outRate, false, true, false, &trace));
		std::vector<int16_t> out(256);
		conv->flow(s, (byte *)out.data(), 2, 128, 256, 256, MIX_CLAMPED_ADD);
	};

	ConfMan.setActiveDomain("");
	play(22050, 44100);
	// With no active game, nothing is traced.
	EXPECT_TRUE(log.debugLines().empty());

	// Long enough to show that the name reaches the line without being cut.
	const std::string longName(70, 'x');
	ConfMan.setActiveDomain(longName.c_str());
	play(22050, 44100);
	// The repeat adds no line. A different rate pair does, even on the same path, as the two
	// interpolations below show, and so does the same pair under another game.
	play(22050, 44100);
	play(22050, 48000);
	play(88200, 44100);
	play(44100, 22050);
	ConfMan.setActiveDomain("other");
	play(22050, 44100);
	ConfMan.setActiveDomain("");

	const std::vector<std::string> expected = {
	    "RateConverter_Impl::upsampleConvert[" + longName + "]: inRate 22050 Hz (mono) => outRate 44100 Hz (stereo)\n",
	    "RateConverter_Impl::interpolateConvert[" + longName +
	        "]: inRate 22050 Hz (mono) => outRate 48000 Hz (stereo)\n",
	    "RateConverter_Impl::interpolateConvert[" + longName +
	        "]: inRate 88200 Hz (mono) => outRate 44100 Hz (stereo)\n",
	    "RateConverter_Impl::downsampleConvert[" + longName +
	        "]: inRate 44100 Hz (mono) => outRate 22050 Hz (stereo)\n",
	    "RateConverter_Impl::upsampleConvert[other]: inRate 22050 Hz (mono) => outRate 44100 Hz (stereo)\n",
	};
	EXPECT_EQ(log.debugLines(), expected);
}

// Converters report into the trace they share; one made without a trace reports nothing.
TEST(RateConverter, EachTraceKeepsItsOwnRecords) {
	TestSupport::LogCapture log;
	g_debugLevel = 11;
	ConfMan.setActiveDomain("game");
	Audio::RateTrace first, second;
	// The third converter repeats what the first trace has already recorded and the fourth has no
	// trace, so four conversions leave two lines.
	for (Audio::RateTrace *trace : {&first, &second, &first, (Audio::RateTrace *)nullptr}) {
		VectorStream s(noise(64, 3), 11025, false);
		std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(11025, 22050, false, false, false, trace));
		std::vector<int16_t> out(128);
		conv->flow(s, (byte *)out.data(), 2, 64, 256, 256, MIX_ADD);
	}
	ConfMan.setActiveDomain("");
	const std::string line =
	    "RateConverter_Impl::upsampleConvert[game]: inRate 11025 Hz (mono) => outRate 22050 Hz (mono)\n";
	EXPECT_EQ(log.debugLines(), std::vector<std::string>(2, line));
}

// The trace names the game the converter was made for: the audio thread never reads the
// configuration, which the main thread may change meanwhile.
TEST(RateConverter, TraceNamesTheGameActiveWhenTheConverterWasMade) {
	TestSupport::LogCapture log;
	g_debugLevel = 11;
	ConfMan.setActiveDomain("first");
	VectorStream s(noise(64, 3), 11025, false);
	Audio::RateTrace trace;
	std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(11025, 44100, false, false, false, &trace));
	// Changed between construction and flow: a name looked up during the conversion would come out
	// as second.
	ConfMan.setActiveDomain("second");
	std::vector<int16_t> out(128);
	conv->flow(s, (byte *)out.data(), 2, 64, 256, 256, MIX_ADD);
	ConfMan.setActiveDomain("");
	EXPECT_EQ(log.debugLines(),
	          std::vector<std::string>{"RateConverter_Impl::upsampleConvert[first]: inRate 11025 Hz (mono) => outRate "
	                                   "44100 Hz (mono)\n"});
}

// The main thread switches games while a converter flows on another thread, which goes on
// flowing (on an exhausted stream too) until the switches are done and the stream is used up.
TEST(RateConverter, FlowsOnAnotherThreadWhileTheActiveGameChanges) {
	TestSupport::LogCapture log;
	ConfMan.setActiveDomain("running");
	VectorStream s(noise(20000, 4), 22050, false);
	std::unique_ptr<RateConverter> conv(Audio::makeRateConverter(22050, 44100, false, true));
	const int kSwitches = 2000;
	std::atomic<int> switches(0);
	std::atomic<bool> flowing(false);
	// A plain variable suffices: the audio thread alone writes it, and the main thread reads it
	// after join.
	size_t frames = 0;
	std::thread audio([&] {
		std::vector<int16_t> out(2 * 64);
		int got;
		do {
			got = conv->flow(s, (byte *)out.data(), 2, 64, 256, 256, MIX_ADD);
			frames += (size_t)got;
			// The second condition drains the stream if the switches finish first. 40000 frames
			// are exactly 625 full calls, so it takes one more call, returning 0, to end the loop.
			flowing = true;
		} while (switches.load() < kSwitches || got == 64);
	});
	// Waits for the first flow call, so that the switches do not begin before the converter is
	// running.
	while (!flowing)
		std::this_thread::yield();
	for (int i = 0; i < kSwitches; ++i) {
		ConfMan.setActiveDomain(i % 2 ? "running" : "another");
		switches.fetch_add(1);
	}
	audio.join();
	ConfMan.setActiveDomain("");
	// Each of the 20000 input frames appears twice, however the two threads interleave.
	EXPECT_EQ(frames, 40000u);
}

} // namespace
