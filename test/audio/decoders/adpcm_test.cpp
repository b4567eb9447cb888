#include "audio/decoders/adpcm.h"

#include "audio/audiostream.h"
#include "audio/decoders/adpcm_intern.h"
#include "decoder_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

using namespace DecoderTest;
using Audio::ADPCMType;
using Audio::SeekableAudioStream;
using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>;

std::unique_ptr<SeekableAudioStream> adpcm(const Bytes &data, ADPCMType type, int channels = 1, uint32 blockAlign = 0,
                                           int rate = 8000) {
	return std::unique_ptr<SeekableAudioStream>(
	    Audio::makeADPCMStream(source(data), DisposeAfterUse::YES, 0, type, rate, channels, blockAlign));
}

Samples head(Samples s, size_t n) {
	s.resize(std::min(n, s.size()));
	return s;
}

TEST(ImaNibbles, WorkedCodes) {
	// Headerless DVI plays the high nibble first; 4X decodes with half the step (shift 4).
	const struct {
		ADPCMType type;
		Bytes data;
		Samples samples;
	} cases[] = {
	    {Audio::kADPCMDVI, {0x77, 0x70}, {13, 43, 106, 115}}, // the multiply rounds up: 13, not 11
	    {Audio::kADPCMDVI, {0x10}, {2, 2}},
	    {Audio::kADPCMDVI, {0x90}, {-2, -2}},
	    {Audio::kADPCMDVI, {0x7F}, {13, -17}},
	    {Audio::kADPCM4XM, {0, 0, 0, 0, 0x07}, {6, 7}},
	};
	for (const auto &c : cases) {
		std::unique_ptr<SeekableAudioStream> s = adpcm(c.data, c.type);
		ASSERT_TRUE(s);
		EXPECT_EQ(readAll(*s), c.samples);
	}
}

TEST(OkiADPCM, WorkedCodes) {
	const struct {
		Bytes data;
		Samples first;
	} cases[] = {
	    {{0x77}, {480, 1488}},
	    {{0x10}, {96, 128}},
	    {{0x00}, {32, 64}},
	    {{0xF0}, {-480, -416}},
	};
	for (const auto &c : cases) {
		std::unique_ptr<SeekableAudioStream> s = adpcm(c.data, Audio::kADPCMOki);
		EXPECT_EQ(readAll(*s, 1), c.first);
	}
	// Rising codes saturate at the 12-bit top, 2047 × 16.
	std::unique_ptr<SeekableAudioStream> s = adpcm(Bytes(20, 0x77), Audio::kADPCMOki);
	EXPECT_EQ(readAll(*s).back(), 32752);
}

TEST(MicrosoftADPCM, DecodeArithmetic) {
	using C = Audio::MS_ADPCMStream::ChannelStatus;
	const struct {
		C before;
		byte code;
		int16 sample, delta;
	} cases[] = {
	    {{1, 16, 512, -256, 100, 50}, 3, 198, 16},    // 230 × 16 / 256 = 14, raised to 16
	    {{4, 16, 240, 0, -1, 0}, 0, 0, 16},           // the division rounds toward zero
	    {{0, 32767, 256, 0, 0, 0}, 8, -32768, 32765}, // 768 × 32767 >> 8 wraps in 16 bits
	    {{0, 32767, 256, 0, 0, 0}, 4, 32767, 16},     // wraps negative, raised to 16
	};
	for (const auto &c : cases) {
		C ch = c.before;
		EXPECT_EQ(Audio::MS_ADPCMStream::decodeMS(ch, c.code), c.sample);
		EXPECT_EQ(ch.delta, c.delta);
		EXPECT_EQ(ch.sample1, c.sample);
		EXPECT_EQ(ch.sample2, c.before.sample1);
	}
}

Bytes msStereoHeader() {
	// predictors, deltas, sample1s, sample2s; left then right in each.
	return {0, 0, 16, 0, 16, 0, 10, 0, 20, 0, 0xFE, 0xFF, 0xFD, 0xFF};
}

TEST(MicrosoftADPCM, BlockOrder) {
	Bytes block = msStereoHeader();
	block.resize(1024, 0x00);
	std::unique_ptr<SeekableAudioStream> s = adpcm(block, Audio::kADPCMMS, 2, 1024);
	Samples one(1);
	// One sample right after the header: the left sample2; the other three stay queued.
	ASSERT_EQ(s->readBuffer(one.data(), 1), 1);
	EXPECT_EQ(one[0], -2);
	const Samples rest = readAll(*s, 3);
	ASSERT_EQ(rest.size() + 1, 2u * 1012);
	EXPECT_EQ(head(rest, 3), (Samples{-3, 10, 20}));
}

Bytes imaBlock(int channels, int blockAlign, uint8_t fill) {
	Bytes b((size_t)blockAlign, fill);
	for (int ch = 0; ch < channels; ++ch) {
		b[4 * ch] = b[4 * ch + 1] = b[4 * ch + 2] = b[4 * ch + 3] = 0; // sample 0, step index 0
	}
	return b;
}

TEST(MicrosoftIMA, BlocksDropTheHeaderSample) {
	Bytes data = imaBlock(1, 36, 0x00);
	data[0] = 100; // the header's sample starts the predictor but is not played
	Bytes second = imaBlock(1, 36, 0x00);
	data.insert(data.end(), second.begin(), second.end());
	std::unique_ptr<SeekableAudioStream> s = adpcm(data, Audio::kADPCMMSIma, 1, 36);
	const Samples out = readAll(*s, 10);
	ASSERT_EQ(out.size(), 128u);
	EXPECT_EQ(out[0], 100); // code 0 from step 7 adds nothing
	EXPECT_EQ(out[64], 0);  // the second block starts afresh
}

TEST(MicrosoftIMA, StereoGroupsAndNibbleOrder) {
	Bytes data = imaBlock(2, 16, 0x00);
	for (int i = 8; i < 12; ++i)
		data[i] = 0x01; // left: low nibble 1, high nibble 0
	const Samples out = readAll(*adpcm(data, Audio::kADPCMMSIma, 2, 16), 2);
	ASSERT_EQ(out.size(), 16u);
	EXPECT_EQ(head(out, 6), (Samples{2, 0, 2, 0, 4, 0}));
}

TEST(MicrosoftIMA, StepIndexOutOfRangeIsClamped) {
	TestSupport::LogCapture log;
	Bytes data = imaBlock(1, 8, 0x77);
	data[2] = 200; // step index 200
	const Samples out = readAll(*adpcm(data, Audio::kADPCMMSIma, 1, 8));
	EXPECT_EQ(out.size(), 8u);
	EXPECT_THAT(log.warnings(), testing::ElementsAre("ADPCM step index 200 out of range, clamped"));
}

TEST(AppleIMA4, HeadersAndStereoPackets) {
	Bytes packet(34, 0x00);
	packet[0] = 0x12;
	packet[1] = 0x34; // last 0x1200, step index 52 (step 1060): code 0 adds 132
	EXPECT_EQ(readAll(*adpcm(packet, Audio::kADPCMApple, 1, 34), 1)[0], 4740);
	packet[0] = 0x00;
	packet[1] = 0x7F; // step index 127 is lowered to 88
	EXPECT_EQ(readAll(*adpcm(packet, Audio::kADPCMApple, 1, 34), 1)[0], 4095);

	Bytes left(34, 0x00), right(34, 0x00);
	right[0] = 0x40; // right starts at 16384
	Bytes data = left;
	data.insert(data.end(), right.begin(), right.end());
	std::unique_ptr<SeekableAudioStream> s = adpcm(data, Audio::kADPCMApple, 2, 34);
	Samples frame(2);
	ASSERT_EQ(s->readBuffer(frame.data(), 2), 2);
	EXPECT_EQ(frame, (Samples{0, 16384}));
	const Samples rest = readAll(*s, 2 * 5);
	ASSERT_EQ(rest.size(), 2u * 63);
	for (size_t i = 0; i < rest.size(); i += 2)
		EXPECT_GT(rest[i + 1], 16000);
}

TEST(OkiADPCM, StereoSharesOnePredictor) {
	const Samples out = readAll(*adpcm({0x77}, Audio::kADPCMOki, 2), 2);
	EXPECT_EQ(out, (Samples{480, 1488}));
}

Bytes xaGroup() {
	Bytes g(128, 0);
	return g;
}

TEST(XAADPCM, FiltersAndShifts) {
	Bytes g = xaGroup();
	g[4 + 0] = 0x0C;  // unit 0: filter 0, shift 12: the nibble itself
	g[4 + 1] = 0x00;  // unit 1: filter 0, shift 0: nibble × 4096
	g[4 + 2] = 0x10;  // unit 2: filter 1, shift 0
	g[16 + 0] = 0x17; // row 0: unit 0 gets 7, unit 1 gets 1
	g[16 + 4] = 0x08; // row 1: unit 0 gets -8
	g[16 + 4 * 27] = 0x00;
	g[16 + 1] = 0x01; // row 0: unit 2 gets 1
	const Samples out = readAll(*adpcm(g, Audio::kADPCMXA));
	ASSERT_EQ(out.size(), 224u);
	EXPECT_EQ(out[0], 7);
	EXPECT_EQ(out[1], -8);
	EXPECT_EQ(out[28], 4096);
	// Unit 2 carries unit 1's history: s1 = 0 after 27 zero nibbles, so only the nibble counts.
	EXPECT_EQ(out[56], 4096);
	// The filter acts on it: 4096 × 60 / 64 = 3840.
	EXPECT_EQ(out[57], 3840);

	Bytes clamp = xaGroup();
	clamp[4] = 0x40; // filter 4, shift 0
	for (int j = 0; j < 28; ++j)
		clamp[16 + 4 * j] = 0x07;
	const Samples c = readAll(*adpcm(clamp, Audio::kADPCMXA));
	EXPECT_EQ(c[27], 32767);

	// Filter numbers past the table and shifts past 12 read nothing outside it.
	Bytes odd = xaGroup();
	odd[4] = 0xFF;
	odd[16] = 0x01;
	EXPECT_EQ(readAll(*adpcm(odd, Audio::kADPCMXA))[0], 1);
}

TEST(XAADPCM, StereoAndShortTail) {
	std::unique_ptr<SeekableAudioStream> s = adpcm(xaGroup(), Audio::kADPCMXA, 2);
	Samples three(3);
	ASSERT_EQ(s->readBuffer(three.data(), 3), 3);
	EXPECT_EQ(readAll(*s, 1000).size(), 221u);
	EXPECT_TRUE(s->endOfData());

	// A last group shorter than 128 bytes is served as silence, once.
	Bytes data = xaGroup();
	data[4] = 0x0C;
	data[16] = 0x07;
	data.resize(128 + 50, 0x77);
	s = adpcm(data, Audio::kADPCMXA);
	Samples buf(300, 0x5555);
	ASSERT_EQ(s->readBuffer(buf.data(), 300), 300);
	EXPECT_EQ(buf[0], 7);
	EXPECT_EQ(buf[299], 0);
	EXPECT_TRUE(s->endOfData());
	EXPECT_EQ(s->readBuffer(buf.data(), 300), 0);
}

Bytes dk3Block(int size) {
	Bytes b((size_t)size, 0x00);
	b[2] = 0x40;
	b[3] = 0x1F; // 8000 Hz
	return b;
}

TEST(DK3ADPCM, BlockArithmetic) {
	const struct {
		int blockAlign, blocks;
		size_t samples;
	} cases[] = {
	    {1024, 1, 2688}, // 1008 data bytes: 672 nibble groups, 1344 frames
	    {47, 2, 2 * 80}, // 31 data bytes: the last one is skipped
	    {48, 2, 2 * 84}, // 32 data bytes: the last high nibble is dropped
	    {17, 3, 0},      // 1 data byte holds no group
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.blockAlign);
		Bytes data;
		for (int i = 0; i < c.blocks; ++i) {
			Bytes b = dk3Block(c.blockAlign);
			data.insert(data.end(), b.begin(), b.end());
		}
		std::unique_ptr<SeekableAudioStream> s = adpcm(data, Audio::kADPCMDK3, 2, (uint32)c.blockAlign);
		ASSERT_TRUE(s);
		EXPECT_EQ(readAll(*s, 6).size(), c.samples);
		EXPECT_TRUE(s->endOfData());
	}
}

TEST(DK3ADPCM, SumAndDifference) {
	Bytes b = dk3Block(19);
	b[10] = 100; // sum 100
	b[12] = 30;  // difference 30
	b[16] = 0x00;
	b[17] = 0x00;
	b[18] = 0x00;
	const Samples out = readAll(*adpcm(b, Audio::kADPCMDK3, 2, 19), 4);
	// Code 0 adds step 7 >> 3 = 0 to both channels.
	EXPECT_EQ(head(out, 4), (Samples{130, 70, 130, 70}));
}

TEST(DK3ADPCM, TruncatedHeaderEndsTheStream) {
	TestSupport::LogCapture log;
	Bytes data = dk3Block(64);
	data.resize(64 + 10, 0);
	std::unique_ptr<SeekableAudioStream> s = adpcm(data, Audio::kADPCMDK3, 2, 64);
	EXPECT_EQ(readAll(*s, 4).size(), 2u * 64);
	EXPECT_TRUE(s->endOfData());
	EXPECT_THAT(log.warnings(), testing::ElementsAre("Truncated DK3 ADPCM block header"));
}

TEST(FourXMADPCM, PlanarDataAndBadStepIndex) {
	// Stereo: two samples, two step indexes, then 9 data bytes: 4 a channel, the ninth unread.
	Bytes data = {0, 0, 0x00, 0x10, 0, 0, 0, 0};
	for (int i = 0; i < 9; ++i)
		data.push_back(0x00);
	const Samples out = readAll(*adpcm(data, Audio::kADPCM4XM, 2), 2);
	ASSERT_EQ(out.size(), 16u);
	EXPECT_EQ(out[1], 4096);

	TestSupport::LogCapture log;
	std::unique_ptr<SeekableAudioStream> s = adpcm({0, 0, 89, 0, 0x77, 0x77}, Audio::kADPCM4XM);
	EXPECT_TRUE(s->endOfData());
	Samples buf(4);
	EXPECT_EQ(s->readBuffer(buf.data(), 4), 0);
	EXPECT_TRUE(s->rewind());
	EXPECT_THAT(log.warnings(), testing::Contains("invalid step index 89"));
}

const struct {
	ADPCMType type;
	int channels;
	uint32 blockAlign;
} kEveryEncoding[] = {
    {Audio::kADPCMOki, 1, 0},    {Audio::kADPCMMSIma, 2, 256}, {Audio::kADPCMMS, 2, 256},   {Audio::kADPCMDVI, 2, 0},
    {Audio::kADPCMApple, 2, 34}, {Audio::kADPCMDK3, 2, 100},   {Audio::kADPCMXA, 2, 0},     {Audio::kADPCM4XM, 2, 0},
    {Audio::kADPCMMSIma, 1, 36}, {Audio::kADPCMMS, 1, 64},     {Audio::kADPCMApple, 1, 34},
};

// Random bytes that every encoding plays, the 4X header's step indexes made valid.
Bytes randomData(std::mt19937 &rng, size_t size) {
	Bytes data(size);
	for (uint8_t &b : data)
		b = (uint8_t)rng();
	data[4] = data[6] = 10;
	data[5] = data[7] = 0;
	return data;
}

TEST(ADPCMStreams, RewindAtAnyPointReplaysFromTheStart) {
	std::mt19937 rng(27);
	const Bytes data = randomData(rng, 2000);
	for (const auto &e : kEveryEncoding) {
		SCOPED_TRACE((int)e.type);
		const Samples fresh = readAll(*adpcm(data, e.type, e.channels, e.blockAlign), 4 * 37);
		ASSERT_FALSE(fresh.empty());
		std::unique_ptr<SeekableAudioStream> s = adpcm(data, e.type, e.channels, e.blockAlign);
		for (int round = 0; round < 3; ++round) {
			Samples buf(4 * (size_t)(rng() % 300 + 1));
			s->readBuffer(buf.data(), (int)buf.size());
			ASSERT_TRUE(s->rewind());
		}
		Samples again = readAll(*s, 4 * 11);
		if (e.type == Audio::kADPCMXA) {
			// The silence that stands for a short last group fills whatever the call asked for.
			const size_t groups = data.size() / 128 * 224;
			ASSERT_GE(again.size(), groups);
			again.resize(groups);
			EXPECT_EQ(Samples(fresh.begin(), fresh.begin() + (long)groups), again);
		} else {
			EXPECT_EQ(again, fresh);
		}
		if (e.type != Audio::kADPCMMS) { // the one seekable encoding, below
			EXPECT_FALSE(s->seek(Audio::Timestamp(10, 8000)));
			EXPECT_EQ(s->getLength().totalNumberOfFrames(), 0);
		}
	}
}

TEST(MicrosoftADPCM, SeekLandsWhereADecodeFromTheStartIs) {
	std::mt19937 rng(41);
	// 2000 bytes: whole blocks and a short last one that still holds its header.
	const Bytes data = randomData(rng, 2000);
	const struct {
		int channels;
		uint32 blockAlign;
	} layouts[] = {{1, 64}, {2, 256}, {1, 256}};
	for (const auto &l : layouts) {
		SCOPED_TRACE(testing::Message() << l.channels << " channels, blocks of " << l.blockAlign);
		const Samples fresh = readAll(*adpcm(data, Audio::kADPCMMS, l.channels, l.blockAlign), 4 * 100);
		const int64 frames = (int64)fresh.size() / l.channels;
		std::unique_ptr<SeekableAudioStream> s = adpcm(data, Audio::kADPCMMS, l.channels, l.blockAlign);
		EXPECT_EQ(s->getLength(), Audio::Timestamp(0, (uint)frames, 8000));
		const int64 perBlock = (2 + 2 * ((int64)l.blockAlign - 7 * l.channels) / l.channels);
		// The first frame, the header's second, a nibble, a block boundary, inside the short
		// last block, the last frame; after a read and after another seek.
		for (int64 frame : {(int64)0, (int64)1, (int64)2, perBlock, perBlock + 3, 3 * perBlock - 1, frames - 5,
		                    frames - 1, (int64)7}) {
			SCOPED_TRACE(frame);
			ASSERT_TRUE(s->seek(Audio::Timestamp(0, (uint)frame, 8000)));
			EXPECT_EQ(readAll(*s, 4 * 7), Samples(fresh.begin() + (long)(frame * l.channels), fresh.end()));
		}
		// The end itself is a place to be; past it nothing plays.
		EXPECT_TRUE(s->seek(s->getLength()));
		EXPECT_TRUE(s->endOfData());
		EXPECT_FALSE(s->seek(Audio::Timestamp(0, (uint)frames + 1, 8000)));
		Samples buf(8);
		EXPECT_EQ(s->readBuffer(buf.data(), 8), 0);
		ASSERT_TRUE(s->rewind());
		EXPECT_EQ(readAll(*s, 4 * 7), fresh);
	}
}

TEST(ADPCMFactory, RefusesWhatTheDecodersCannotTake) {
	const struct {
		int type, channels, rate;
		uint32 blockAlign;
		const char *warning;
	} cases[] = {
	    {8, 1, 8000, 0, "Unsupported ADPCM encoding"},
	    {-1, 1, 8000, 0, "Unsupported ADPCM encoding"},
	    {0, 0, 8000, 0, "makeADPCMStream: unsupported number of channels"},
	    {2, 3, 8000, 256, "makeADPCMStream: unsupported number of channels"},
	    {5, 1, 8000, 256, "makeADPCMStream: unsupported number of channels"},
	    {1, 1, 0, 256, "makeADPCMStream: sample rate out of range"},
	    {1, 1, 8000, 0, "MSIma_ADPCMStream(): blockAlign isn't specified"},
	    {1, 2, 8000, 36, "MSIma_ADPCMStream(): invalid blockAlign"},
	    {2, 1, 8000, 0, "MS_ADPCMStream(): blockAlign isn't specified for MS ADPCM"},
	    {5, 2, 8000, 0, "DK3_ADPCMStream(): blockAlign isn't specified"},
	};
	for (const auto &c : cases) {
		TestSupport::LogCapture log;
		// The owned source is deleted with the refusal (the leak checker sees it otherwise).
		EXPECT_EQ(Audio::makeADPCMStream(source(Bytes(64, 0)), DisposeAfterUse::YES, 0, (ADPCMType)c.type, c.rate,
		                                 c.channels, c.blockAlign),
		          nullptr);
		EXPECT_THAT(log.warnings(), testing::ElementsAre(c.warning));
		// What was asked for stands on a debug line of its own.
		g_debugLevel = 1;
		log.clear();
		Audio::makeADPCMStream(source(Bytes(64, 0)), DisposeAfterUse::YES, 0, (ADPCMType)c.type, c.rate, c.channels,
		                       c.blockAlign);
		EXPECT_THAT(log.debugLines(),
		            testing::ElementsAre("makeADPCMStream: refused type " + std::to_string(c.type) + ", rate " +
		                                 std::to_string(c.rate) + ", " + std::to_string(c.channels) +
		                                 " channels, blockAlign " + std::to_string(c.blockAlign) + "\n"));
	}
}

TEST(ADPCMFactory, SizeZeroMeansTheWholeSource) {
	// From position 2 of a 6-byte source, size 0 means 6 bytes: the end comes with the source's,
	// once a read has passed it (the byte read there counts as 0).
	std::unique_ptr<Common::SeekableReadStream> src(source(Bytes{0, 0, 0x77, 0x77, 0x77, 0x77}));
	src->seek(2);
	std::unique_ptr<SeekableAudioStream> s(
	    Audio::makeADPCMStream(src.get(), DisposeAfterUse::NO, 0, Audio::kADPCMDVI, 8000, 1));
	const Samples out = readAll(*s);
	EXPECT_EQ(out.size(), 10u);
	EXPECT_TRUE(s->endOfData());
}

TEST(ADPCMFactory, PacketizedStreams) {
	for (ADPCMType t : {Audio::kADPCMOki, Audio::kADPCMDVI, Audio::kADPCMXA})
		EXPECT_EQ(Audio::makePacketizedADPCMStream(t, 8000, 1), nullptr);

	std::unique_ptr<Audio::PacketizedAudioStream> p(Audio::makePacketizedADPCMStream(Audio::kADPCMMSIma, 8000, 1, 8));
	ASSERT_TRUE(p);
	for (int i = 0; i < 2; ++i) {
		Bytes block = imaBlock(1, 8, 0x00);
		block[0] = (uint8_t)(10 * (i + 1)); // each packet starts with its own header
		p->queuePacket(source(block));
	}
	p->finish();
	const Samples out = readAll(*p, 4);
	ASSERT_EQ(out.size(), 16u);
	EXPECT_EQ(out[0], 10);
	EXPECT_EQ(out[8], 20);
}

TEST(ADPCMStreams, CallSizesDoNotChangeTheSamples) {
	std::mt19937 rng(5);
	const Bytes data = randomData(rng, 1500);
	for (const auto &e : kEveryEncoding) {
		SCOPED_TRACE((int)e.type);
		const Samples whole = readAll(*adpcm(data, e.type, e.channels, e.blockAlign), 4 * 1000);
		// Oki, DVI, XA and Microsoft ADPCM take any count; the others whole frames (DK3 included).
		const bool anyCount = e.type == Audio::kADPCMOki || e.type == Audio::kADPCMDVI || e.type == Audio::kADPCMMS;
		for (int size : anyCount ? std::vector<int>{1, 3, 7, 513} : std::vector<int>{2, 6, 10, 514}) {
			if (e.type == Audio::kADPCMXA)
				continue; // its silent tail fills whatever a call asks for
			std::unique_ptr<SeekableAudioStream> s = adpcm(data, e.type, e.channels, e.blockAlign);
			EXPECT_EQ(readAll(*s, size), whole) << "calls of " << size;
		}
	}
}

} // namespace
