#include "audio/decoders/g711.h"

#include "audio/audiostream.h"
#include "decoder_helpers.h"
#include "support/test_streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace DecoderTest;
using Audio::SeekableAudioStream;
using Audio::Timestamp;

TEST(G711, WorkedCodes) {
	const struct {
		byte b;
		int16 alaw, mulaw;
	} cases[] = {
	    {0x55, -8, -716},    {0xD5, 8, 716},        {0x2A, -32256, -5372}, {0xAA, 32256, 5372},
	    {0x80, 5504, 32124}, {0x00, -5504, -32124}, {0x7F, -848, 0},       {0xFF, 848, 0},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(Audio::decodeALaw(c.b), c.alaw) << (int)c.b;
		EXPECT_EQ(Audio::decodeMuLaw(c.b), c.mulaw) << (int)c.b;
	}
}

TEST(G711, EndComesWithTheFailedRead) {
	TestSupport::CountingReadStream *src = new TestSupport::CountingReadStream("");
	std::unique_ptr<SeekableAudioStream> s(Audio::makeALawStream(src, DisposeAfterUse::YES, 8000, 1));
	int16 buf[4];
	EXPECT_EQ(s->readBuffer(buf, 0), 0);
	EXPECT_EQ(src->reads, 0);
	EXPECT_FALSE(s->endOfData());
	EXPECT_EQ(s->readBuffer(buf, 4), 0);
	EXPECT_TRUE(s->endOfData());
}

// Each law is a stream class of its own over one expansion per byte; the bytes of a call come
// in one read, and the short read is the end.
TEST(G711, EachLawIsItsOwnStreamReadingABlockACall) {
	TestSupport::CountingReadStream *src = new TestSupport::CountingReadStream(std::string("\x55\xD5\x2A", 3));
	std::unique_ptr<SeekableAudioStream> a(Audio::makeALawStream(src, DisposeAfterUse::YES, 8000, 1));
	EXPECT_NE(dynamic_cast<Audio::G711ALawStream *>(a.get()), nullptr);
	int16 buf[4] = {};
	EXPECT_EQ(a->readBuffer(buf, 2), 2);
	EXPECT_EQ(src->reads, 1);
	EXPECT_EQ(src->pos(), 2);
	EXPECT_FALSE(a->endOfData());
	EXPECT_EQ(a->readBuffer(buf + 2, 2), 1);
	EXPECT_TRUE(a->endOfData());
	EXPECT_EQ(buf[0], -8);
	EXPECT_EQ(buf[1], 8);
	EXPECT_EQ(buf[2], -32256);

	std::unique_ptr<SeekableAudioStream> mu(
	    Audio::makeMuLawStream(source(std::string("\x00\x80\x7F\xFF", 4)), DisposeAfterUse::YES, 8000, 1));
	ASSERT_NE(dynamic_cast<Audio::G711MuLawStream *>(mu.get()), nullptr);
	EXPECT_EQ(readAll(*mu, 3), (std::vector<int16_t>{-32124, 32124, 0, 0}));
}

// A call longer than the read block takes several blocks and stops at the source's end.
TEST(G711, ALongCallSpansBlocksAndEndsAtTheSource) {
	std::string bytes(3001, '\0');
	for (size_t i = 0; i < bytes.size(); ++i)
		bytes[i] = (char)(i * 37 + 11);
	for (int law = 0; law < 2; ++law) {
		std::unique_ptr<SeekableAudioStream> s(
		    law ? Audio::makeMuLawStream(source(bytes), DisposeAfterUse::YES, 8000, 1)
		        : Audio::makeALawStream(source(bytes), DisposeAfterUse::YES, 8000, 1));
		std::vector<int16> buf(4000, 1234);
		ASSERT_EQ(s->readBuffer(buf.data(), 4000), 3001);
		EXPECT_TRUE(s->endOfData());
		for (size_t i = 0; i < bytes.size(); ++i)
			ASSERT_EQ(buf[i], law ? Audio::decodeMuLaw((byte)bytes[i]) : Audio::decodeALaw((byte)bytes[i])) << i;
		EXPECT_EQ(buf[3001], 1234);
	}
}

TEST(G711, LengthsAndSeeks) {
	// A stereo stream over an odd size counts whole frames but plays every byte.
	std::unique_ptr<SeekableAudioStream> s(
	    Audio::makeMuLawStream(source(std::string(1001, '\xFF')), DisposeAfterUse::YES, 22050, 2));
	EXPECT_EQ(s->getLength().totalNumberOfFrames(), 500);
	EXPECT_EQ(readAll(*s, 100).size(), 1001u);

	const struct {
		int channels;
		int64 pos;
	} cases[] = {{1, 22050}, {2, 44100}};
	for (const auto &c : cases) {
		Common::SeekableReadStream *src = source(std::string(50000, '\x55'));
		std::unique_ptr<SeekableAudioStream> t(Audio::makeALawStream(src, DisposeAfterUse::YES, 22050, c.channels));
		EXPECT_TRUE(t->seek(Timestamp(1000, 22050)));
		EXPECT_EQ(src->pos(), c.pos);
		int16 one[2];
		EXPECT_EQ(t->readBuffer(one, 2), 2);
		EXPECT_EQ(one[0], -8);
	}

	// Three channels are kept as they are: not stereo, the length divides by three.
	std::unique_ptr<SeekableAudioStream> three(
	    Audio::makeALawStream(source(std::string(300, '\x55')), DisposeAfterUse::YES, 8000, 3));
	EXPECT_FALSE(three->isStereo());
	EXPECT_EQ(three->getLength().totalNumberOfFrames(), 100);

	// No channels or no rate cannot be played.
	EXPECT_EQ(Audio::makeALawStream(source(std::string(4, 0)), DisposeAfterUse::YES, 8000, 0), nullptr);
	EXPECT_EQ(Audio::makeMuLawStream(source(std::string(4, 0)), DisposeAfterUse::YES, 0, 1), nullptr);
}

} // namespace
