/*
 * Builds Creative Voice files byte by byte in memory and checks which ones the decoder plays, at
 * what rate and length, and with what warning it refuses the others. A test starts from the bytes
 * of header, appends blocks through block or its wrappers sound and sound9, and hands the result
 * to voc, which returns a stream or null. The block chain is examined while the stream is being
 * opened, so a LogCapture has to exist before voc is called. Expected lengths count only the
 * samples of sound and continuation blocks, not the bytes of the blocks around them.
 */
#include "audio/decoders/voc.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "decoder_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace DecoderTest;
using Audio::SeekableAudioStream;
using Audio::Timestamp;
using testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

// The 26 bytes that open a file: 19 of text, the 0x1A, then three little-endian words. The first
// word, 26, is the offset of the first block. The check word is 0x1233 minus the version, so
// 0x010A gives 0x1129; passing 0 asks for that value, and any other number is written as it
// stands.
Bytes header(uint16 version = 0x010A, uint16 check = 0) {
	if (!check)
		check = (uint16)(0x1233 - version);
	Bytes h;
	for (char c : std::string("Creative Voice File"))
		h.push_back((uint8_t)c);
	h.push_back(0x1A);
	for (uint16 v : {(uint16)26, version, check}) {
		h.push_back((uint8_t)v);
		h.push_back((uint8_t)(v >> 8));
	}
	return h;
}

// A block is a type byte, a 24-bit little-endian length and the payload. A negative length means
// the payload is measured; any other is written as the claim, whatever the payload holds.
void block(Bytes &out, uint8_t type, const Bytes &payload, int length = -1) {
	const uint32 len = length < 0 ? (uint32)payload.size() : (uint32)length;
	out.push_back(type);
	out.push_back((uint8_t)len);
	out.push_back((uint8_t)(len >> 8));
	out.push_back((uint8_t)(len >> 16));
	out.insert(out.end(), payload.begin(), payload.end());
}

// A type 1 block of n samples, all of value v, at time constant tc.
void sound(Bytes &out, uint8_t tc, size_t n, uint8_t v = 0x80) {
	// The second byte is the codec, 0 for plain 8-bit samples. These two bytes count towards the
	// block length, so n samples make a length of n + 2.
	Bytes p = {tc, 0};
	p.insert(p.end(), n, v);
	block(out, 1, p);
}

// A type 9 block states its rate in Hz rather than as a time constant. The 12 bytes before the
// samples make its length n + 12.
void sound9(Bytes &out, uint32 rate, size_t n, uint8_t bits = 8, uint8_t channels = 1) {
	Bytes p = {(uint8_t)rate,
	           (uint8_t)(rate >> 8),
	           (uint8_t)(rate >> 16),
	           (uint8_t)(rate >> 24),
	           bits,
	           channels,
	           0,
	           0,
	           0,
	           0,
	           0,
	           0};
	p.insert(p.end(), n, 0x80);
	block(out, 9, p);
}

std::unique_ptr<SeekableAudioStream> voc(const Bytes &file, byte flags = Audio::kRawUnsigned) {
	return std::unique_ptr<SeekableAudioStream>(Audio::makeVOCStream(source(file), flags, DisposeAfterUse::YES));
}

// The rate is 1000000 / (256 - tc): 0x83 is 131, so 1000000 / 125 = 8000. Constants close to the
// common rates are snapped to them: 0xA5 would give 10989 and 0xA6 11111, yet both must come out
// as 11025.
TEST(Voc, TimeConstants) {
	const struct {
		int tc, rate;
	} cases[] = {{0xA5, 11025}, {0xA6, 11025}, {0xD2, 22050}, {0xD3, 22050},
	             {0x9C, 10000}, {0x83, 8000},  {0x00, 3906},  {0xFF, 1000000}};
	for (const auto &c : cases)
		EXPECT_EQ(Audio::getSampleRateFromVOCRate(c.tc), c.rate) << c.tc;

	// The extended block's 16-bit constant: 0x9C00 is 10000 Hz, and it sets the next block's rate.
	Bytes f = header();
	// 256000000 / (65536 - 0x9C00) = 256000000 / 25600 = 10000. The sound block's own constant of
	// 0x00 would mean 3906 Hz, so the result shows which of the two wins.
	block(f, 8, {0x00, 0x9C, 0, 0});
	sound(f, 0x00, 10);
	std::unique_ptr<SeekableAudioStream> s = voc(f);
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getRate(), 10000);
	EXPECT_EQ(s->getLength().totalNumberOfFrames(), 10);
}

// Version and check word are tested separately. 0x0113 carries its correct check word, 0x1120, and
// is refused for the version alone; 0x010A with 0x1128 is a known version whose check word is off
// by one.
TEST(Voc, Headers) {
	const struct {
		uint16 version, check;
		bool ok;
	} cases[] = {{0x010A, 0x1129, true},
	             {0x0114, 0x111F, true},
	             {0x0100, 0x1133, true},
	             {0x0113, 0x1120, false},
	             {0x010A, 0x1128, false}};
	for (const auto &c : cases) {
		Bytes f = header(c.version, c.check);
		sound(f, 0x83, 4);
		EXPECT_EQ(voc(f) != nullptr, c.ok) << std::hex << c.version;
	}
	// A "VTLK" prefix of 8 bytes plays like the file without it.
	Bytes plain = header();
	sound(plain, 0x83, 4, 0x90);
	Bytes prefixed = {'V', 'T', 'L', 'K', 1, 2, 3, 4};
	prefixed.insert(prefixed.end(), plain.begin(), plain.end());
	EXPECT_EQ(readAll(*voc(prefixed)), readAll(*voc(plain)));
	// Nothing to play: a bare header, or only silence, markers and text.
	EXPECT_EQ(voc(header()), nullptr);
	Bytes quiet = header();
	block(quiet, 3, {99, 0, 0x83});
	block(quiet, 4, {1, 2});
	block(quiet, 5, {'h', 'i', 0});
	TestSupport::LogCapture log;
	EXPECT_EQ(voc(quiet), nullptr);
}

TEST(Voc, RefusedChains) {
	// Lets each row write its blocks in place, after a valid header, so that the chain is the only
	// reason for a refusal.
	const auto chain = [](std::function<void(Bytes &)> fill) {
		Bytes f = header();
		fill(f);
		return f;
	};
	const struct {
		Bytes file;
		const char *warning;
	} cases[] = {
	    {chain([](Bytes &f) {
		     // An extended block must be followed directly by a type 1 block. A type 9 block
		     // brings its own rate and leaves it unused, and in the next row even a marker in
		     // between is enough.
		     block(f, 8, {0x00, 0x9C, 0, 0});
		     sound9(f, 10000, 4);
	     }),
	     "VOC file contains unused block 8"},
	    {chain([](Bytes &f) {
		     block(f, 8, {0x00, 0x9C, 0, 0});
		     block(f, 4, {0});
		     sound(f, 0x9C, 4);
	     }),
	     "VOC file contains unused block 8"},
	    {chain([](Bytes &f) {
		     sound(f, 0xA5, 4);
		     sound(f, 0xD2, 4);
	     }),
	     "VOC file contains chunks with different sample rates (22050 != 11025)"},
	    {chain([](Bytes &f) { block(f, 1, {0x83}); }), "Invalid sound data block length 1 in VOC file"},
	    {chain([](Bytes &f) {
		     // The second payload byte is the codec; only the number 4 is at fault here, as the
		     // length is long enough for the two leading bytes.
		     block(f, 1, {0x83, 4, 0});
	     }),
	     "Unhandled codec 4 in VOC file"},
	    {chain([](Bytes &f) { sound9(f, 8000, 4, 16); }), "Unhandled bits per sample 16 in VOC file"},
	    {chain([](Bytes &f) { sound9(f, 8000, 4, 8, 2); }), "Unhandled channel count 2 in VOC file"},
	    {chain([](Bytes &f) { sound9(f, 0, 4); }), "Unhandled sample rate 0 in VOC file"},
	    {chain([](Bytes &f) { sound9(f, 4000000000u, 4); }), "Unhandled sample rate 4000000000 in VOC file"},
	    {chain([](Bytes &f) {
		     // 65536 - 0xFFFF is 1, so the formula gives the full 256000000 Hz.
		     block(f, 8, {0xFF, 0xFF, 0, 0});
		     sound(f, 0, 4);
	     }),
	     "Unhandled sample rate 256000000 in VOC file"},
	    {chain([](Bytes &f) {
		     // A silence block needs three bytes, a 16-bit duration and a time constant; this one
		     // stops before the constant.
		     block(f, 3, {1, 2});
	     }),
	     "Invalid silence block length 2 in VOC file"},
	    {chain([](Bytes &f) {
		     // The file ends after one of the three length bytes, so the block header itself can't
		     // be read.
		     f.push_back(1);
		     f.push_back(5);
	     }),
	     "VocStream::preProcess: Reading failed"},
	};
	for (const auto &c : cases) {
		// A fresh capture for each row, so that a warning from an earlier file can't satisfy a
		// later one. Contains allows other warnings beside the expected one.
		TestSupport::LogCapture log;
		EXPECT_EQ(voc(c.file), nullptr) << c.warning;
		EXPECT_THAT(log.warnings(), testing::Contains(c.warning));
	}
}

TEST(Voc, BlockLengthsAndPassedOverBlocks) {
	TestSupport::LogCapture log;
	Bytes f = header();
	block(f, 2, {0x80, 0x80});  // continuation before any sound: warned and skipped
	sound(f, 0x83, 1000);       // length 1002
	block(f, 3, {99, 0, 0x83}); // 100 silent samples, never played
	// Rates are compared after conversion, so 8000 Hz here agrees with the constant 0x83 above.
	// Another rate would have the whole file refused.
	sound9(f, 8000, 1000);      // length 1012
	block(f, 6, {3, 0});
	block(f, 7, {});
	block(f, 2, {0x80, 0x80, 0x80});
	block(f, 12, {}); // types above 9 end the chain
	sound(f, 0x83, 50);
	std::unique_ptr<SeekableAudioStream> s = voc(f);
	ASSERT_TRUE(s);
	// 1000 + 1000 + 3: the two sound blocks and the later continuation. The early continuation,
	// the silence and the sound after the terminator add nothing.
	EXPECT_EQ(s->getLength().totalNumberOfFrames(), 2003);
	EXPECT_EQ(readAll(*s, 700).size(), 2003u);
	EXPECT_THAT(log.warnings(), ElementsAre("VOC file contains continuation block before sound data",
	                                        "VocStream::preProcess: Caught 12 as terminator"));
}

TEST(Voc, BlockPastTheEndIsCutToTheFile) {
	TestSupport::LogCapture log;
	Bytes f = header();
	sound(f, 0x83, 10);
	f[26 + 1] = 0xFF; // the block claims 253 + 2 bytes; 10 samples are there
	f.resize(f.size());
	std::unique_ptr<SeekableAudioStream> s = voc(f);
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getLength().totalNumberOfFrames(), 10);
	EXPECT_EQ(readAll(*s).size(), 10u);
	// The block's true length is 12 and the altered one 255, so the claim exceeds the file by 243.
	EXPECT_THAT(log.warnings(), ElementsAre("VOC block 1 claims 243 bytes past the end of the file"));
}

// The two sound blocks hold different values, so the sample read after a seek tells which block it
// came from. The text block between them takes up no playing time: frame 99 is the last of the
// first block and frame 100 the first of the second.
TEST(Voc, SeeksAndSampleFormat) {
	Bytes f = header();
	sound(f, 0x83, 100, 0x10);
	block(f, 5, {'x'});
	sound(f, 0x83, 100, 0x20);
	TestSupport::LogCapture log;
	std::unique_ptr<SeekableAudioStream> s = voc(f);
	int16 one;
	ASSERT_TRUE(s->seek(Timestamp(0, 100, 8000)));
	ASSERT_EQ(s->readBuffer(&one, 1), 1);
	EXPECT_EQ(one, (int16)((0x20 << 8) ^ 0x8000)); // the next sound block's first byte
	// The end itself is a valid target and leaves the stream at its end; one frame further is
	// refused. The rewind then has to bring all 200 samples back.
	EXPECT_TRUE(s->seek(Timestamp(0, 200, 8000)));
	EXPECT_TRUE(s->endOfData());
	EXPECT_FALSE(s->seek(Timestamp(0, 201, 8000)));
	ASSERT_TRUE(s->rewind());
	EXPECT_EQ(readAll(*s).size(), 200u);

	// Byte 0x80 is silence when unsigned, the lowest value when signed.
	Bytes g = header();
	sound(g, 0x83, 1, 0x80);
	EXPECT_EQ(readAll(*voc(g, Audio::kRawUnsigned))[0], 0);
	EXPECT_EQ(readAll(*voc(g, 0))[0], -32768);
}

} // namespace
