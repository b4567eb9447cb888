/*
 * Builds WAVE files in memory and checks the header reader and the stream factory on top of it,
 * from well-formed files to ones with damaged sizes. Bodies come from fmt, chunk frames them with
 * a tag and a size, and riff wraps the finished chunks; the order of the calls is the order in the
 * file. The header tests go through info, which reports the parsed fields and where the stream was
 * left, while the playback tests open the same kind of bytes with makeWAVStream and count samples.
 * Most failures are told apart by the warning logged, since the result itself is only false or
 * null.
 */
#include "audio/decoders/wave.h"

#include "audio/audiostream.h"
#include "audio/decoders/raw.h"
#include "decoder_helpers.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace DecoderTest;
using testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

// Appends the n lowest bytes of v, lowest first, the byte order of RIFF numbers.
void le(Bytes &out, uint32 v, int n) {
	for (int i = 0; i < n; ++i)
		out.push_back((uint8_t)(v >> (8 * i)));
}

// The size is 64 bits wide so that any 32-bit claim, up to 0xFFFFFFFF, can be given while -1 still
// means the length of the body. No padding byte is added after an odd body; a test that wants one
// puts it there itself.
void chunk(Bytes &out, const char *tag, const Bytes &body, int64 size = -1) {
	out.insert(out.end(), tag, tag + 4);
	le(out, size < 0 ? (uint32)body.size() : (uint32)size, 4);
	out.insert(out.end(), body.begin(), body.end());
}

// The 16 common bytes of a format chunk, then the extra ones. A blockAlign of 0 is replaced by
// channels * bits / 8, so 16-bit stereo gives 4; compressed formats, whose blocks are not one
// frame long, pass their own.
Bytes fmt(uint16 tag, uint16 channels, uint32 rate, uint16 bits, uint16 blockAlign = 0, int extra = 0) {
	Bytes b;
	if (!blockAlign)
		blockAlign = (uint16)(channels * bits / 8);
	le(b, tag, 2);
	le(b, channels, 2);
	le(b, rate, 4);
	le(b, rate * blockAlign, 4);
	le(b, blockAlign, 2);
	le(b, bits, 2);
	for (int i = 0; i < extra; ++i)
		b.push_back(i == 2 ? 0xF9 : 0); // samples per block 505 for IMA's two extra words
	// Together with the 0xF9 at index 18 this makes the little-endian word 0x01F9, which is 505.
	// Index 19 exists only when there are four extra bytes.
	if (extra >= 4)
		b[19] = 0x01;
	return b;
}

// RIFF, WAVE, then the chunks as given.
Bytes riff(const Bytes &chunks) {
	Bytes f = {'R', 'I', 'F', 'F'};
	// The RIFF size leaves out its own 8-byte header but counts the four letters of WAVE.
	le(f, (uint32)chunks.size() + 4, 4);
	f.insert(f.end(), {'W', 'A', 'V', 'E'});
	f.insert(f.end(), chunks.begin(), chunks.end());
	return f;
}

// Takes its own copy, so cutting it to n bytes leaves the caller's file whole.
Bytes head(Bytes b, size_t n) {
	b.resize(n);
	return b;
}

// What the header reader reports, with pos as the place where it left the stream.
struct Info {
	bool ok;
	int size, rate;
	byte flags;
	int64 pos;
};

// start puts the header somewhere other than the beginning of the stream. pos is read even after a
// failure and means nothing then.
Info info(const Bytes &file, int64 start = 0) {
	std::unique_ptr<Common::SeekableReadStream> s(source(file));
	s->seek(start);
	Info i = {false, 0, 0, 0, 0};
	i.ok = Audio::getWavInfo(*s, i.size, i.rate, i.flags);
	i.pos = s->pos();
	return i;
}

TEST(WaveReader, ChunkWalk) {
	const Bytes pcm = fmt(1, 2, 8000, 16);
	const Bytes data(8, 0);
	// Joins the chunks in the given order with true sizes, so a row is refused for its contents or
	// order and not for a false length.
	const auto file = [&](std::initializer_list<std::pair<const char *, Bytes>> chunks) {
		Bytes c;
		for (const auto &p : chunks)
			chunk(c, p.first, p.second);
		return riff(c);
	};
	// warning is null exactly in the rows that succeed. The last row is cut to 24 bytes: 12 for
	// the RIFF header, 8 for the chunk header and only 4 of the 16 format bytes.
	const struct {
		const char *name;
		Bytes file;
		bool ok;
		const char *warning;
	} cases[] = {
	    {"plain", file({{"fmt ", pcm}, {"data", data}}), true, nullptr},
	    {"fact first", file({{"fact", {1, 2, 3, 4}}, {"fmt ", pcm}, {"data", data}}), true, nullptr},
	    {"fact after JUNK", file({{"JUNK", {0, 0}}, {"fact", {1, 2, 3, 4}}, {"fmt ", pcm}, {"data", data}}), false,
	     "getWavInfo: No 'fmt' header! Found fact"},
	    {"JUNK of 3 bytes takes 4", file({{"JUNK", {9, 9, 9, 0}}, {"bext", {}}, {"fmt ", pcm}, {"data", data}}), true,
	     nullptr},
	    {"LIST before fmt", file({{"LIST", {0, 0}}, {"fmt ", pcm}, {"data", data}}), false,
	     "getWavInfo: No 'fmt' header! Found LIST"},
	    {"LIST after fmt", file({{"fmt ", pcm}, {"LIST", {1, 2, 3}}, {"data", data}}), true, nullptr},
	    {"PCM fmt of 18", file({{"fmt ", fmt(1, 2, 8000, 16, 0, 2)}, {"data", data}}), true, nullptr},
	    {"IMA fmt of 20", file({{"fmt ", fmt(17, 1, 8000, 4, 256, 4)}, {"data", data}}), true, nullptr},
	    {"IMA fmt of 18", file({{"fmt ", fmt(17, 1, 8000, 4, 256, 2)}, {"data", data}}), false,
	     "getWavInfo: 'fmt' header is wrong length for IMA ADPCM"},
	    {"IMA fmt of 52", file({{"fmt ", fmt(17, 1, 8000, 4, 256, 36)}, {"data", data}}), false,
	     "getWavInfo: 'fmt' header is wrong length for IMA ADPCM"},
	    {"short fmt", file({{"fmt ", Bytes(14, 1)}, {"data", data}}), false, "getWavInfo: 'fmt' header is too short"},
	    {"three channels", file({{"fmt ", fmt(1, 3, 8000, 16)}, {"data", data}}), false,
	     "getWavInfo: unsupported number of channels 3"},
	    {"4 bits PCM", file({{"fmt ", fmt(1, 1, 8000, 4, 1)}, {"data", data}}), false,
	     "getWavInfo: unsupported bitsPerSample 4"},
	    {"4 bits A-law", file({{"fmt ", fmt(6, 1, 8000, 4, 1)}, {"data", data}}), false,
	     "getWavInfo: unsupported bitsPerSample 4"},
	    {"12 bits", file({{"fmt ", fmt(2, 1, 8000, 12, 256)}, {"data", data}}), false,
	     "getWavInfo: unsupported bitsPerSample 12"},
	    {"65281 channels of 65535 bits", file({{"fmt ", fmt(6, 65281, 8000, 65535, 1)}, {"data", data}}), false,
	     "getWavInfo: unsupported bitsPerSample 65535"},
	    {"MP3", file({{"fmt ", fmt(85, 1, 8000, 16)}, {"data", data}}), false,
	     "getWavInfo: unsupported format (type 85)"},
	    {"rate 0", file({{"fmt ", fmt(1, 1, 0, 16)}, {"data", data}}), false, "getWavInfo: unsupported sample rate 0"},
	    {"no data", file({{"fmt ", pcm}, {"LIST", {1, 2}}}), false, "getWavInfo: Can't find 'data' chunk"},
	    {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0}, false, "getWavInfo: No 'RIFF' header"},
	    {"not WAVE", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, false, "getWavInfo: No 'WAVE' header"},
	    {"truncated in fmt", head(file({{"fmt ", pcm}}), 24), false, "getWavInfo: 'fmt' header is truncated"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		TestSupport::LogCapture log;
		const Info i = info(c.file);
		EXPECT_EQ(i.ok, c.ok);
		if (c.ok) {
			EXPECT_EQ(i.size, 8);
			// The data chunk comes last in every file that passes, so its 8 bytes are the end of
			// the file. The reader must stop at the first of them, because playback starts from
			// there.
			EXPECT_EQ(i.pos, (int64)c.file.size() - 8);
		} else {
			EXPECT_THAT(log.warnings(), testing::Contains(c.warning));
		}
	}
}

// 8-bit PCM is unsigned and wider PCM little-endian. ADPCM reports plain 16 bits although the file
// says 4, since the flag describes the decoded samples. The block size of 256 is the same in all
// rows and has no part in the flags.
TEST(WaveReader, FlagsFromTheFormat) {
	const struct {
		uint16 tag, channels, bits;
		byte flags;
	} cases[] = {
	    {1, 2, 16, Audio::kRaw16Bits | Audio::kRawLittleEndian | Audio::kRawStereo},
	    {1, 1, 8, Audio::kRawUnsigned},
	    {1, 2, 24, Audio::kRaw24Bits | Audio::kRawLittleEndian | Audio::kRawStereo},
	    {2, 1, 4, Audio::kRaw16Bits},
	};
	for (const auto &c : cases) {
		Bytes ch;
		chunk(ch, "fmt ", fmt(c.tag, c.channels, 11025, c.bits, 256));
		// An empty data chunk is enough for the header to be accepted.
		chunk(ch, "data", {});
		TestSupport::LogCapture log;
		const Info i = info(riff(ch));
		EXPECT_TRUE(i.ok);
		EXPECT_EQ(i.flags, c.flags);
		EXPECT_EQ(i.rate, 11025);
	}
}

TEST(WaveReader, HeaderInsideALargerStream) {
	Bytes c;
	chunk(c, "fmt ", fmt(1, 1, 8000, 8));
	chunk(c, "data", {1, 2, 3});
	Bytes f = {0xAA, 0xBB, 0xCC};
	const Bytes w = riff(c);
	f.insert(f.end(), w.begin(), w.end());
	EXPECT_TRUE(info(f, 3).ok);

	// The search for the data chunk stops at the RIFF size, counted from where the header starts.
	Bytes d;
	chunk(d, "fmt ", fmt(1, 1, 8000, 8));
	// The size is fixed here, before the data chunk is appended, so that chunk lies just outside
	// it. With the header at offset 2 and a RIFF size of 28, the search ends at 2 + 8 + 28 = 38,
	// exactly where the data chunk begins.
	Bytes g = riff(d);
	chunk(g, "data", {1});
	Bytes shifted = {0, 0};
	shifted.insert(shifted.end(), g.begin(), g.end());
	TestSupport::LogCapture log;
	EXPECT_FALSE(info(shifted, 2).ok);
}

// Sizes on which 32-bit arithmetic goes astray: 0x80000000 is negative when taken as signed, and
// 0xFFFFFFFF rounded up to an even number wraps to 0. A reader that moved by such a value could go
// backwards or stay in place, so the walk has to end in a refusal.
TEST(WaveReader, DamagedSizesEndTheWalk) {
	const struct {
		const char *name;
		Bytes chunks;
	} cases[] = {
	    {"a chunk of 2 GiB after fmt",
	     [] {
		     Bytes c;
		     chunk(c, "fmt ", fmt(1, 1, 8000, 8));
		     chunk(c, "LIST", {}, 0x80000000u);
		     // A real data chunk follows directly, so a reader that ignored the false size would
		     // find it and succeed.
		     chunk(c, "data", {1});
		     return c;
	     }()},
	    {"a chunk that runs past the file",
	     [] {
		     Bytes c;
		     chunk(c, "fmt ", fmt(1, 1, 8000, 8));
		     chunk(c, "LIST", {}, 0x7FFFFFF0u);
		     return c;
	     }()},
	    {"a JUNK chunk of 4 GiB - 1",
	     [] {
		     Bytes c;
		     chunk(c, "JUNK", {}, 0xFFFFFFFFu);
		     chunk(c, "fmt ", fmt(1, 1, 8000, 8));
		     return c;
	     }()},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		Bytes f = riff(c.chunks);
		// With its true size the RIFF header would end the search by itself, and the chunk sizes
		// would not be put to the test.
		f[4] = f[5] = f[6] = 0xFF; // a RIFF size that bounds nothing
		TestSupport::LogCapture log;
		EXPECT_FALSE(info(f).ok);
	}
}

// The sample counts follow from the block layouts. 1001 bytes hold 500 whole 16-bit samples, and
// 13 bytes hold two 6-byte stereo frames, so 4 samples. An IMA block of 36 bytes has 32 data
// bytes, so 64 samples, and two blocks give 128. An MS ADPCM block of 64 has 57 bytes after its
// header, so 2 + 114 = 116 samples, twice.
TEST(WaveReader, StreamsOfEachFormat) {
	TestSupport::LogCapture log;
	const struct {
		const char *name;
		Bytes fmt;
		size_t dataSize;
		size_t samples;
		const char *warning;
	} cases[] = {
	    {"16-bit mono, odd size", fmt(1, 1, 8000, 16), 1001, 500,
	     "makeWAVStream: Trying to play a WAVE file with an incomplete PCM packet"},
	    {"24-bit stereo, 13 bytes", fmt(1, 2, 8000, 24), 13, 4,
	     "makeWAVStream: Trying to play a WAVE file with an incomplete PCM packet"},
	    {"A-law stereo", fmt(6, 2, 8000, 8), 10, 10, nullptr},
	    {"mu-law mono", fmt(7, 1, 8000, 8), 10, 10, nullptr},
	    {"IMA mono", fmt(17, 1, 8000, 4, 36, 4), 72, 128, nullptr},
	    {"MS ADPCM mono", fmt(2, 1, 8000, 4, 64, 4), 128, 2 * (2 + 2 * 57), nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// One capture serves all rows and ElementsAre wants exactly one warning, so those of the
		// row before must go.
		log.clear();
		Bytes ch;
		chunk(ch, "fmt ", c.fmt);
		chunk(ch, "data", Bytes(c.dataSize, 0));
		std::unique_ptr<Audio::SeekableAudioStream> s(Audio::makeWAVStream(source(riff(ch)), DisposeAfterUse::YES));
		ASSERT_TRUE(s);
		EXPECT_EQ(readAll(*s, 8).size(), c.samples);
		if (c.warning)
			EXPECT_THAT(log.warnings(), ElementsAre(c.warning));
	}
}

// A claim larger than the file is cut down with a warning, and the stream still plays. At 8 bits
// mono the 10 bytes present are 10 frames.
TEST(WaveReader, DataBeyondTheFileAndBadBlockAlign) {
	TestSupport::LogCapture log;
	Bytes ch;
	chunk(ch, "fmt ", fmt(1, 1, 8000, 8));
	chunk(ch, "data", Bytes(10, 0x80), 1000);
	std::unique_ptr<Audio::SeekableAudioStream> s(Audio::makeWAVStream(source(riff(ch)), DisposeAfterUse::YES));
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getLength().totalNumberOfFrames(), 10);
	EXPECT_THAT(log.warnings(), ElementsAre("makeWAVStream: data chunk claims 1000 bytes, the file holds 10"));

	// IMA blocks must be a whole number of 4-byte groups a channel; the refusal is a warning.
	for (uint16 align : {0, 6}) {
		// fmt turns the 0 into 2 * 4 / 8 = 1, so the two files carry block sizes of 1 and 6. A
		// stereo group takes 8 bytes, and neither size is a multiple of that.
		Bytes c;
		chunk(c, "fmt ", fmt(17, 2, 8000, 4, align, 4));
		chunk(c, "data", Bytes(64, 0));
		EXPECT_EQ(Audio::makeWAVStream(source(riff(c)), DisposeAfterUse::YES), nullptr);
	}
}

} // namespace
