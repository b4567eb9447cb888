// Our decoders against sox's and ffmpeg's decodings of files those tools wrote
// (test/fixtures/audio/decoders/regen.sh).
#include "audio/audiostream.h"
#include "audio/decoders/adpcm.h"
#include "audio/decoders/g711.h"
#include "audio/decoders/raw.h"
#include "audio/decoders/voc.h"
#include "audio/decoders/wave.h"
#include "decoder_helpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace DecoderTest;
using Audio::SeekableAudioStream;

// Opens a fixture through the same entry point a game would use. The stream takes over the source,
// so the result is the only object a test has to keep; it may be null, which the tests assert on
// before reading.
std::unique_ptr<SeekableAudioStream> wav(const std::string &name) {
	return std::unique_ptr<SeekableAudioStream>(
	    Audio::makeWAVStream(source(TestSupport::fixtureBytes("audio/decoders/" + name)), DisposeAfterUse::YES));
}

// The header fields from which the ADPCM tests work out how many samples a file must give. size is
// the byte count of the data chunk and blockAlign the bytes in one compressed block over all
// channels.
struct WavFormat {
	int size, rate, blockAlign;
	byte flags;
	uint16 type;
};

// Reads the header apart from the decoding. A failure is recorded but does not stop the caller,
// which gets whatever was filled in over zeros; the callers assert on type before they divide by
// blockAlign, so an all-zero result ends there.
WavFormat wavFormat(const std::string &name) {
	std::unique_ptr<Common::SeekableReadStream> s(source(TestSupport::fixtureBytes("audio/decoders/" + name)));
	WavFormat f = {};
	EXPECT_TRUE(Audio::getWavInfo(*s, f.size, f.rate, f.flags, &f.type, &f.blockAlign));
	return f;
}

TEST(ToolFixtures, ExactDecodings) {
	// PCM, G.711 and the Microsoft ADPCM files are decoded exactly as the tools decode them.
	const char *const names[] = {"pcm8", "pcm16_stereo", "pcm24_stereo", "alaw", "mulaw"};
	for (const char *name : names) {
		SCOPED_TRACE(name);
		std::unique_ptr<SeekableAudioStream> s = wav(std::string(name) + ".wav");
		ASSERT_TRUE(s);
		EXPECT_EQ(readAll(*s, 300), fixtureSamples(std::string(name) + ".s16"));
	}
}

// Sample b of each fixture is the expansion of code b, so the files also serve as complete lookup
// tables for the two single-sample functions.
TEST(ToolFixtures, G711ExpansionOfEveryCode) {
	const std::vector<int16_t> alaw = fixtureSamples("alaw.s16"), mulaw = fixtureSamples("mulaw.s16");
	ASSERT_EQ(alaw.size(), 256u);
	ASSERT_EQ(mulaw.size(), 256u);
	// An int counter, since a byte would wrap from 255 to 0 and the loop would not end.
	for (int b = 0; b < 256; ++b) {
		EXPECT_EQ(Audio::decodeALaw((byte)b), alaw[b]) << b;
		EXPECT_EQ(Audio::decodeMuLaw((byte)b), mulaw[b]) << b;
	}
}

TEST(ToolFixtures, VocFromSoxAndFfmpeg) {
	for (const char *name : {"voc_sox", "voc_ffmpeg"}) {
		SCOPED_TRACE(name);
		std::unique_ptr<SeekableAudioStream> s(
		    Audio::makeVOCStream(source(TestSupport::fixtureBytes(std::string("audio/decoders/") + name + ".voc")),
		                         Audio::kRawUnsigned, DisposeAfterUse::YES));
		ASSERT_TRUE(s);
		EXPECT_EQ(s->getRate(), 8000);
		const std::vector<int16_t> ref = fixtureSamples(std::string(name) + ".s16");
		// The files are mono, so a frame is one sample and the frame count can be held against the
		// reference size.
		EXPECT_EQ(s->getLength().totalNumberOfFrames(), (int)ref.size());
		EXPECT_EQ(readAll(*s, 333), ref);
	}
}

TEST(ToolFixtures, MicrosoftADPCMOnWholeBlocks) {
	for (const char *name :
	     {"msadpcm_sox_mono", "msadpcm_sox_stereo", "msadpcm_ffmpeg_mono", "msadpcm_ffmpeg_stereo"}) {
		SCOPED_TRACE(name);
		const WavFormat f = wavFormat(std::string(name) + ".wav");
		const int ch = (f.flags & Audio::kRawStereo) ? 2 : 1;
		// Format tag 2 is Microsoft ADPCM in a WAVE header.
		ASSERT_EQ(f.type, 2);
		// Each channel has a 7-byte block header that holds two samples outright, and each later
		// byte holds two more. A mono block of 256 bytes gives 2 + 2 * 249 = 500 samples; a stereo
		// one of 512 gives (2 + 2 * 498 / 2) * 2 = 1000.
		const size_t perBlock = (size_t)(2 + 2 * (f.blockAlign - 7 * ch) / ch) * ch;
		// The integer division drops a short last block, and both decodings are cut to this length
		// before they are compared. What either side makes of the remainder is left open, hence
		// the >= checks.
		const size_t whole = (size_t)(f.size / f.blockAlign) * perBlock;
		std::unique_ptr<SeekableAudioStream> s = wav(std::string(name) + ".wav");
		ASSERT_TRUE(s);
		std::vector<int16_t> ours = readAll(*s, 2 * 250), ref = fixtureSamples(std::string(name) + ".s16");
		ASSERT_GE(ours.size(), whole);
		ASSERT_GE(ref.size(), whole);
		// Without this, a file of less than one block would compare two empty vectors and pass.
		ASSERT_GT(whole, 0u);
		ours.resize(whole);
		ref.resize(whole);
		EXPECT_EQ(ours, ref);
	}
}

// Our IMA rounding differs from the usual decoder's on purpose: the output is held to a
// signal-to-noise ratio against ffmpeg's decoding, and the channels to their places.
const double kImaMinSnr = 30.0;

TEST(ToolFixtures, MicrosoftIMAAgainstFfmpeg) {
	for (const char *name :
	     {"imaadpcm_sox_mono", "imaadpcm_sox_stereo", "imaadpcm_ffmpeg_mono", "imaadpcm_ffmpeg_stereo"}) {
		SCOPED_TRACE(name);
		const WavFormat f = wavFormat(std::string(name) + ".wav");
		const int ch = (f.flags & Audio::kRawStereo) ? 2 : 1;
		// Format tag 17 is IMA ADPCM in a WAVE header.
		ASSERT_EQ(f.type, 17);
		std::unique_ptr<SeekableAudioStream> s = wav(std::string(name) + ".wav");
		ASSERT_TRUE(s);
		const std::vector<int16_t> ours = readAll(*s, 2 * 100), ref = fixtureSamples(std::string(name) + ".s16");

		// The header sample of each block is not played: 8 samples per 4 data bytes a channel.
		const int dataPerBlock = f.blockAlign - 4 * ch;
		// The last block may be short. Its 4-byte header per channel is taken off and the rest
		// rounded up to whole groups: 101 bytes left over in mono give (101 - 4 + 3) / 4 = 25
		// groups, or 200 frames. A remainder no longer than the header gives none.
		const int blocks = f.size / f.blockAlign, rest = f.size % f.blockAlign;
		const int groupsLast = rest > 4 * ch ? (rest - 4 * ch + 4 * ch - 1) / (4 * ch) : 0;
		const size_t framesPerBlock = (size_t)(2 * dataPerBlock / ch);
		EXPECT_EQ(ours.size(), (blocks * framesPerBlock + (size_t)groupsLast * 8) * ch);

		// ffmpeg plays the header sample first; drop it to line the blocks up.
		std::vector<int16_t> aligned;
		// A mono block of 256 bytes has 252 data bytes, so 504 frames here and 505 in the
		// reference. The loop copies reference samples 1 to 504, then 506 to 1009, and so on, and
		// leaves out the short last block. One sample of misalignment would ruin the ratio, so the
		// total is asserted before it is measured.
		const size_t refPerBlock = (framesPerBlock + 1) * ch;
		for (size_t b = 0; b + refPerBlock <= ref.size() && b / refPerBlock < (size_t)blocks; b += refPerBlock)
			aligned.insert(aligned.end(), ref.begin() + (long)(b + ch), ref.begin() + (long)(b + refPerBlock));
		ASSERT_EQ(aligned.size(), blocks * framesPerBlock * ch);
		for (int c = 0; c < ch; ++c) {
			const double ratio = snr(aligned, ours, ch, c);
			EXPECT_GT(ratio, kImaMinSnr) << "channel " << c;
			if (ch == 2) {
				// The same measure taken against the other channel must come out poor. If the
				// decoder swapped left and right, this ratio would be the high one.
				EXPECT_LT(snr(aligned, ours, ch, c, 1 - c), 3.0) << "channels swapped";
			}
		}
	}
}

TEST(ToolFixtures, AppleIMA4AgainstFfmpeg) {
	for (int ch = 1; ch <= 2; ++ch) {
		const std::string name = ch == 1 ? "ima4_mono" : "ima4_stereo";
		SCOPED_TRACE(name);
		const std::string packets = TestSupport::fixtureBytes("audio/decoders/" + name + ".raw");
		std::unique_ptr<SeekableAudioStream> s(
		    Audio::makeADPCMStream(source(packets), DisposeAfterUse::YES, 0, Audio::kADPCMApple, 8000, ch, 34));
		ASSERT_TRUE(s);
		const std::vector<int16_t> ours = readAll(*s, 2 * 50), ref = fixtureSamples(name + ".s16");
		// A packet is 2 header bytes and 32 data bytes, so 64 samples, and belongs to one channel.
		// The sample total therefore needs no channel factor: two stereo packets, 68 bytes, give
		// 128 samples, which are 64 frames.
		EXPECT_EQ(ours.size(), packets.size() / 34 * 64);
		EXPECT_EQ(ours.size(), ref.size());
		for (int c = 0; c < ch; ++c) {
			EXPECT_GT(snr(ref, ours, ch, c), kImaMinSnr) << "channel " << c;
			if (ch == 2) {
				EXPECT_LT(snr(ref, ours, ch, c, 1 - c), 3.0) << "channels swapped";
			}
		}
	}
}

// These files have no header, so the rate and channel count are passed in by hand. Unlike the
// block-based IMA formats above, both must match the reference sample for sample.
TEST(ToolFixtures, OkiAndDviFromSox) {
	const struct {
		const char *data, *ref;
		Audio::ADPCMType type;
	} cases[] = {{"oki.vox", "oki.s16", Audio::kADPCMOki}, {"dvi.ima", "dvi.s16", Audio::kADPCMDVI}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.data);
		std::unique_ptr<SeekableAudioStream> s(
		    Audio::makeADPCMStream(source(TestSupport::fixtureBytes(std::string("audio/decoders/") + c.data)),
		                           DisposeAfterUse::YES, 0, c.type, 8000, 1, 0));
		ASSERT_TRUE(s);
		EXPECT_EQ(readAll(*s, 77), fixtureSamples(c.ref));
	}
}

} // namespace
