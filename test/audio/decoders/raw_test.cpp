/*
 * Feeds small byte patterns whose samples can be worked out by hand through the raw PCM streams
 * and compares what comes back. Most tests hand the stream a heap copy that it owns; those that
 * count reads, inject errors or check the source position lend it a source on the stack instead,
 * declared first so that it outlives the stream. Between them they pin down sample conversion,
 * refusal of bad input, block sizes, end-of-data reporting, seeking and packet queues.
 */
#include "audio/decoders/raw.h"

#include "audio/audiostream.h"
#include "common/memstream.h"
#include "support/audio/test_stream.h"
#include "support/log_capture.h"
#include "support/test_streams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Audio::SeekableAudioStream;
using Audio::Timestamp;
using TestSupport::drain;

// The bytes go into a malloc block because the stream takes it over and frees it, which a vector's
// storage would not survive. The extra byte keeps the request above zero, since malloc(0) may
// return null. A refused source comes back as a null pointer.
std::unique_ptr<SeekableAudioStream> rawOver(const std::vector<uint8_t> &bytes, byte flags, int rate = 8000) {
	byte *copy = (byte *)malloc(bytes.size() + 1);
	if (!bytes.empty())
		memcpy(copy, bytes.data(), bytes.size());
	return std::unique_ptr<SeekableAudioStream>(
	    Audio::makeRawStream(copy, (uint32)bytes.size(), rate, flags, DisposeAfterUse::YES));
}

TEST(RawStream, SampleLayouts) {
	using namespace Audio;
	struct Case {
		byte flags;
		std::vector<uint8_t> bytes;
		std::vector<int16_t> samples;
	};
	// Samples of 8 bits become the high byte of the result, and unsigned input has its top bit
	// flipped: 0xFF turns into 0x7F, giving 0x7F00 = 32512. With 24 bits the least significant
	// byte is dropped, so 12 34 56 gives 0x1234 big-endian and 0x5634 little-endian; unsigned, the
	// latter becomes 0xD634.
	const Case cases[] = {
	    {kRawUnsigned, {0x80, 0x00, 0xFF}, {0, -32768, 32512}},
	    {0, {0x80, 0x7F, 0x01}, {-32768, 32512, 256}},
	    {kRawLittleEndian, {0x80, 0x7F}, {-32768, 32512}}, // byte order means nothing for 8 bits
	    {kRaw16Bits, {0x12, 0x34, 0xFF, 0xFE}, {0x1234, (int16_t)0xFFFE}},
	    {kRaw16Bits | kRawLittleEndian, {0x12, 0x34, 0xFF, 0xFE}, {0x3412, (int16_t)0xFEFF}},
	    {kRaw16Bits | kRawUnsigned, {0x80, 0x00, 0x00, 0x00}, {0, -32768}},
	    {kRaw16Bits | kRawUnsigned | kRawLittleEndian, {0x00, 0x80, 0xFF, 0xFF}, {0, 32767}},
	    {kRaw24Bits, {0x12, 0x34, 0x56}, {0x1234}},
	    {kRaw24Bits | kRawLittleEndian, {0x12, 0x34, 0x56}, {0x5634}},
	    {kRaw24Bits | kRawUnsigned, {0x12, 0x34, 0x56}, {(int16_t)0x9234}},
	    {kRaw24Bits | kRawUnsigned | kRawLittleEndian, {0x12, 0x34, 0x56}, {(int16_t)0xD634}},
	    {kRaw24Bits | kRaw16Bits, {0x12, 0x34, 0x56}, {0x1234}}, // 24 bits win
	    {kRaw16Bits | kRawStereo, {0x00, 0x01, 0x00, 0x02}, {1, 2}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.flags);
		std::unique_ptr<SeekableAudioStream> s = rawOver(c.bytes, c.flags);
		ASSERT_NE(s, nullptr);
		EXPECT_FALSE(s->endOfData());
		EXPECT_EQ(drain(*s, 64), c.samples);
		EXPECT_TRUE(s->endOfData());
		EXPECT_EQ(s->isStereo(), (c.flags & kRawStereo) != 0);
	}
}

TEST(RawStream, LengthInFramesAndRefusedSources) {
	using namespace Audio;
	// A stereo frame takes 4 bytes at 16 bits and 6 at 24, so 12 bytes make 3 frames and 24 bytes
	// make 4.
	EXPECT_EQ(rawOver(std::vector<uint8_t>(12), kRaw16Bits | kRawStereo)->getLength(), Timestamp(0, 3, 8000));
	EXPECT_EQ(rawOver(std::vector<uint8_t>(24), kRaw24Bits | kRawStereo)->getLength(), Timestamp(0, 4, 8000));

	// Capture starts after the two accepted streams, so the final count of five stands for one
	// warning per refusal.
	TestSupport::LogCapture log;
	// Not a whole number of frames, and rates outside what can be played: refused, and the
	// block handed over is freed (the leak checker would see it otherwise).
	EXPECT_EQ(rawOver(std::vector<uint8_t>(10), kRaw16Bits | kRawStereo), nullptr);
	EXPECT_EQ(rawOver(std::vector<uint8_t>(3), kRaw16Bits), nullptr);
	EXPECT_EQ(rawOver(std::vector<uint8_t>(4), 0, 0), nullptr);
	EXPECT_EQ(rawOver(std::vector<uint8_t>(4), 0, -8000), nullptr);
	EXPECT_EQ(rawOver(std::vector<uint8_t>(4), 0, 1 << 20), nullptr);
	EXPECT_EQ(log.warnings().size(), 5u);
}

// In both byte orders: the one of the host is read straight into the caller's buffer.
TEST(RawStream, LargeRequestsAcrossBlocks) {
	for (const byte order : {byte(0), byte(Audio::kRawLittleEndian)}) {
		SCOPED_TRACE(order ? "little-endian" : "big-endian");
		// Sample i has the value i, so a lost, repeated or byte-swapped sample shows up at its own
		// index.
		std::vector<uint8_t> bytes(2 * 6000);
		for (size_t i = 0; i < 6000; ++i) {
			bytes[2 * i + (order ? 1 : 0)] = (uint8_t)(i >> 8);
			bytes[2 * i + (order ? 0 : 1)] = (uint8_t)i;
		}
		std::unique_ptr<SeekableAudioStream> s = rawOver(bytes, Audio::kRaw16Bits | order);
		std::vector<int16_t> buf(5000);
		ASSERT_EQ(s->readBuffer(buf.data(), 5000), 5000);
		EXPECT_EQ(buf, TestSupport::ramp(5000));
		EXPECT_FALSE(s->endOfData());
		// The call that delivers the last samples already reports the end.
		std::vector<int16_t> last(5000, 1234);
		EXPECT_EQ(s->readBuffer(last.data(), 5000), 1000);
		EXPECT_TRUE(s->endOfData());
		for (int i = 0; i < 1000; ++i)
			ASSERT_EQ(last[i], (int16_t)(5000 + i)) << i;
		// The filler value is still there, so a short read leaves the buffer untouched beyond the
		// count it returns.
		EXPECT_EQ(last[1000], 1234);
		EXPECT_EQ(s->readBuffer(last.data(), 5000), 0);
	}
}

TEST(RawStream, ReadsBlocksOfAtMost2048Samples) {
	for (const byte order : {byte(0), byte(Audio::kRawLittleEndian)}) {
		// Both bytes of a sample are equal, so byte order cannot affect the data, only the path
		// taken to read it.
		TestSupport::CountingReadStream source(std::string(2 * 6000, '\x01'));
		std::unique_ptr<SeekableAudioStream> s(
		    Audio::makeRawStream(&source, 8000, Audio::kRaw16Bits | order, DisposeAfterUse::NO));
		std::vector<int16_t> buf(5000);
		EXPECT_EQ(s->readBuffer(buf.data(), 5000), 5000);
		EXPECT_EQ(source.reads, 3); // 2048, 2048, 904
		// 5000 samples of 2 bytes: nothing is read ahead of what the caller asked for.
		EXPECT_EQ(source.pos(), 10000);
	}
}

// A source that fails ends the stream; a seek that meets the failure says so.
TEST(RawStream, SourceErrors) {
	TestSupport::CountingReadStream source(std::string(400, '\x01'));
	std::unique_ptr<SeekableAudioStream> s(Audio::makeRawStream(&source, 8000, Audio::kRaw16Bits, DisposeAfterUse::NO));
	int16_t buf[8];
	source.failRead = true;
	EXPECT_EQ(s->readBuffer(buf, 8), 8); // what was read is still delivered
	EXPECT_TRUE(s->endOfData());
	EXPECT_EQ(s->readBuffer(buf, 8), 0);
	// The source is still failing, so even a seek to the start is refused and the stream stays
	// ended.
	EXPECT_FALSE(s->seek(Audio::Timestamp(0, 8000)));
	EXPECT_TRUE(s->endOfData());
	source.failRead = false;
	// Once the source recovers, a rewind is enough to bring the ended stream back.
	EXPECT_TRUE(s->rewind());
	EXPECT_EQ(s->readBuffer(buf, 8), 8);
}

TEST(RawStream, Seeks) {
	// Big-endian samples count up from 0, so frame f holds 2f on the left and 2f + 1 on the right.
	std::vector<uint8_t> bytes(2 * 2 * 100); // 100 stereo frames of 16 bits
	for (size_t i = 0; i < 200; ++i)
		bytes[2 * i + 1] = (uint8_t)i;
	std::unique_ptr<SeekableAudioStream> s = rawOver(bytes, Audio::kRaw16Bits | Audio::kRawStereo, 1000);
	int16_t buf[4];

	EXPECT_TRUE(s->seek(Timestamp(100, 1000))); // exactly the length
	EXPECT_TRUE(s->endOfData());
	EXPECT_EQ(s->readBuffer(buf, 4), 0);
	// One frame past the length is refused, and the stream is left at its end.
	EXPECT_FALSE(s->seek(Timestamp(0, 101, 1000)));
	EXPECT_TRUE(s->endOfData());

	EXPECT_TRUE(s->rewind());
	ASSERT_EQ(s->readBuffer(buf, 2), 2);
	EXPECT_EQ(buf[0], 0);
	EXPECT_EQ(buf[1], 1);

	// Half a frame in: back to the frame's left sample, never a swapped pair.
	EXPECT_TRUE(s->seek(Timestamp(0, 21, 2000)));
	// 21/2000 s is 10.5 frames at 1000 Hz; it rounds down to frame 10, which holds 20 and 21.
	ASSERT_EQ(s->readBuffer(buf, 2), 2);
	EXPECT_EQ(buf[0], 20);
	EXPECT_EQ(buf[1], 21);
}

TEST(RawStream, EmptyAndBadCountsLeaveTheSourceAlone) {
	std::unique_ptr<SeekableAudioStream> empty = rawOver({}, Audio::kRaw16Bits);
	ASSERT_NE(empty, nullptr);
	// An empty stream reports its end only after a read or a rewind has found nothing there.
	EXPECT_FALSE(empty->endOfData());
	int16_t buf[4];
	EXPECT_EQ(empty->readBuffer(buf, 4), 0);
	EXPECT_TRUE(empty->endOfData());
	EXPECT_TRUE(empty->rewind());
	EXPECT_TRUE(empty->endOfData());

	static const byte data[] = {1, 2, 3, 4};
	Common::MemoryReadStream source(data, sizeof(data));
	source.seek(2, 0);
	std::unique_ptr<SeekableAudioStream> s(Audio::makeRawStream(&source, 8000, 0, DisposeAfterUse::NO));
	for (int bad : {0, -1})
		EXPECT_EQ(s->readBuffer(buf, bad), 0);
	EXPECT_EQ(source.pos(), 2);
	// Playback starts where the source stood; the length counts from its start.
	EXPECT_EQ(s->getLength(), Timestamp(0, 4, 8000));
	// The two bytes before the starting position are skipped, leaving 3 and 4 as signed 8-bit
	// samples.
	EXPECT_EQ(drain(*s), (std::vector<int16_t>{0x0300, 0x0400}));
}

TEST(PacketizedRawStream, PlaysPacketsInOrder) {
	std::unique_ptr<Audio::PacketizedAudioStream> s(
	    Audio::makePacketizedRawStream(8000, Audio::kRaw16Bits | Audio::kRawStereo));
	EXPECT_TRUE(s->isStereo());
	EXPECT_EQ(s->getRate(), 8000);
	static const byte a[] = {0, 1, 0, 2}, b[] = {0, 3, 0, 4, 0, 5, 0, 6};
	s->queuePacket(new Common::MemoryReadStream(a, sizeof(a)));
	s->queuePacket(new Common::MemoryReadStream(b, sizeof(b)));
	EXPECT_FALSE(s->endOfStream());
	int16_t buf[8];
	// One call runs across both packets: 2 samples from the first and 4 from the second.
	EXPECT_EQ(s->readBuffer(buf, 8), 6);
	EXPECT_EQ(std::vector<int16_t>(buf, buf + 6), (std::vector<int16_t>{1, 2, 3, 4, 5, 6}));
	// Running out of queued data is not the end of the stream, as more packets may still come;
	// only finish() settles that.
	EXPECT_TRUE(s->endOfData());
	EXPECT_FALSE(s->endOfStream());
	s->finish();
	EXPECT_TRUE(s->endOfStream());

	std::unique_ptr<Audio::PacketizedAudioStream> mono(Audio::makePacketizedRawStream(8000, Audio::kRaw16Bits));
	EXPECT_FALSE(mono->isStereo());
}

} // namespace
