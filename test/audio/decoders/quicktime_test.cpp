// The QuickTime sound decoder: ffmpeg's movies against ffmpeg's decodings
// (test/fixtures/audio/quicktime/regen.sh), then movies written here with chosen tables for
// the chunk reader, the edit list, seeking and damaged data.
#include "audio/decoders/quicktime.h"

#include "audio/audiostream.h"
#include "audio/decoders/quicktime_intern.h"
#include "audio/decoders/raw.h"
#include "decoder_helpers.h"
#include "quicktime_movie.h"
#include "support/log_capture.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace DecoderTest;
using Audio::SeekableAudioStream;
using Audio::Timestamp;
using testing::Contains;
using testing::HasSubstr;

std::unique_ptr<SeekableAudioStream> movie(const std::string &bytes) {
	return std::unique_ptr<SeekableAudioStream>(Audio::makeQuickTimeStream(source(bytes), DisposeAfterUse::YES));
}

std::unique_ptr<SeekableAudioStream> fixtureMovie(const std::string &name) {
	return movie(TestSupport::fixtureBytes("audio/quicktime/" + name));
}

std::vector<int16_t> fixtureS16(const std::string &name) {
	const std::string bytes = TestSupport::fixtureBytes("audio/quicktime/" + name);
	std::vector<int16_t> out(bytes.size() / 2);
	for (size_t i = 0; i < out.size(); ++i)
		out[i] = (int16_t)(uint16_t)((uint8_t)bytes[2 * i] | ((uint8_t)bytes[2 * i + 1] << 8));
	return out;
}

std::vector<int16_t> slice(const std::vector<int16_t> &v, size_t from, size_t to = SIZE_MAX) {
	to = std::min(to, v.size());
	return from >= to ? std::vector<int16_t>() : std::vector<int16_t>(v.begin() + (long)from, v.begin() + (long)to);
}

// The ramp of QtMovie::pcmTrack over frames [from, to) of a 16-bit track.
std::vector<int16_t> ramp(uint32_t from, uint32_t to, int channels) {
	std::vector<int16_t> out;
	for (uint32_t f = from; f < to; ++f)
		for (int c = 0; c < channels; ++c)
			out.push_back(QtMovie::rampSample(f, c));
	return out;
}

bool hasWarning(const TestSupport::LogCapture &log, const std::string &part) {
	for (const std::string &w : log.warnings())
		if (w.find(part) != std::string::npos)
			return true;
	return false;
}

// ---- Against ffmpeg ----

TEST(QuickTimeAudio, PcmAndG711DecodeAsFfmpegDoes) {
	for (const char *codec : {"twos8", "twos16", "raw", "alaw", "ulaw"}) {
		for (const char *layout : {"mono", "stereo"}) {
			const std::string name = std::string(codec) + "_" + layout;
			SCOPED_TRACE(name);
			std::unique_ptr<SeekableAudioStream> s = fixtureMovie(name + ".mov");
			ASSERT_TRUE(s);
			EXPECT_EQ(s->getRate(), 8000);
			EXPECT_EQ(s->isStereo(), std::string(layout) == "stereo");
			// Odd call sizes cross the three chunks at every phase.
			EXPECT_EQ(readAll(*s, s->isStereo() ? 2 * 333 : 333), fixtureS16(name + ".s16"));
			EXPECT_TRUE(s->endOfData());
		}
	}
}

TEST(QuickTimeAudio, Ima4CountsAndSignalToNoise) {
	for (int ch = 1; ch <= 2; ++ch) {
		const std::string name = ch == 1 ? "ima4_mono" : "ima4_stereo";
		SCOPED_TRACE(name);
		std::unique_ptr<SeekableAudioStream> s = fixtureMovie(name + ".mov");
		ASSERT_TRUE(s);
		const std::vector<int16_t> ours = readAll(*s, 2 * 100), ref = fixtureS16(name + ".s16");
		// 38 packets of 64 frames.
		EXPECT_EQ(ours.size(), 38u * 64 * ch);
		EXPECT_EQ(ours.size(), ref.size());
		for (int c = 0; c < ch; ++c) {
			EXPECT_GT(snr(ref, ours, ch, c), 30.0) << "channel " << c;
			if (ch == 2) {
				EXPECT_LT(snr(ref, ours, ch, c, 1 - c), 3.0) << "channels swapped";
			}
		}
	}
}

TEST(QuickTimeAudio, InitialEmptyEditPlaysSilenceFirst) {
	std::unique_ptr<SeekableAudioStream> s = fixtureMovie("offset.mov");
	ASSERT_TRUE(s);
	const std::vector<int16_t> data = fixtureS16("offset.s16");
	std::vector<int16_t> expected(4000, 0); // 0.5 s at 8000 Hz
	expected.insert(expected.end(), data.begin(), data.end());
	EXPECT_EQ(readAll(*s, 700), expected);
	EXPECT_EQ(s->getLength(), Timestamp(800, 1000));
}

TEST(QuickTimeAudio, AacIsRefused) {
	TestSupport::LogCapture log;
	EXPECT_FALSE(fixtureMovie("aac.m4a"));
	EXPECT_THAT(log.warnings(), Contains("No MPEG-4 audio (AAC) support"));
}

TEST(QuickTimeAudio, Seeks) {
	// 2400 frames in chunks of 1024, 1024 and 352; the empty-edit movie starts its data at 0.5 s.
	const std::vector<int16_t> mono = fixtureS16("twos16_mono.s16"), stereo = fixtureS16("twos16_stereo.s16");
	const std::vector<int16_t> data = fixtureS16("offset.s16");
	std::vector<int16_t> fromQuarter(2000, 0);
	fromQuarter.insert(fromQuarter.end(), data.begin(), data.end());
	struct Case {
		const char *movie;
		Timestamp where;
		std::vector<int16_t> expected;
	} cases[] = {
	    {"twos16_mono.mov", Timestamp(0, 8000), mono},
	    {"twos16_mono.mov", Timestamp(0, 1500, 8000), slice(mono, 1500)},    // inside chunk 1
	    {"twos16_mono.mov", Timestamp(0, 2048, 8000), slice(mono, 2048)},    // chunk 2's first frame
	    {"twos16_stereo.mov", Timestamp(100, 1000), slice(stereo, 2 * 800)}, // inside chunk 0, in ms
	    {"twos16_mono.mov", Timestamp(300, 1000), {}},                       // the length
	    {"twos16_mono.mov", Timestamp(5, 0, 8000), {}},                      // past it
	    {"offset.mov", Timestamp(250, 1000), fromQuarter},                   // inside the empty edit
	    {"offset.mov", Timestamp(0, 4000 + 1500, 8000), slice(data, 1500)},  // inside the media
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.movie) + " at " + std::to_string(c.where.msecs()) + " ms");
		std::unique_ptr<SeekableAudioStream> s = fixtureMovie(c.movie);
		ASSERT_TRUE(s);
		readAll(*s, 512, 3000); // play some first: the seek must drop what was queued
		EXPECT_TRUE(s->seek(c.where));
		EXPECT_EQ(readAll(*s, 2 * 211), c.expected);
		EXPECT_TRUE(s->endOfData());
	}
	// Rewinding is a seek to 0.
	std::unique_ptr<SeekableAudioStream> s = fixtureMovie("twos8_stereo.mov");
	readAll(*s);
	EXPECT_TRUE(s->rewind());
	EXPECT_EQ(readAll(*s), fixtureS16("twos8_stereo.s16"));
}

// ---- Tables and chunk reads ----

// The decoder with its parser's tracks in reach.
class Decoder : public Audio::QuickTimeAudioDecoder {
public:
	const Common::Array<Track *> &tracks() const { return _tracks; }
	bool open(const std::string &bytes) { return openStream(source(bytes), DisposeAfterUse::YES); }
};

TEST(QuickTimeAudio, ChunkSampleCounts) {
	// Entries starting at chunks 0 and 5 (stored from 1); later entries win over earlier
	// ones that start at or before a chunk, whatever their order.
	const struct {
		std::vector<std::array<uint32, 2>> entries; // (first, counted from 0; count)
		std::vector<uint32> counts;
	} cases[] = {
	    {{{0, 10}, {5, 3}}, {10, 10, 10, 10, 10, 3, 3, 3}},
	    {{{5, 3}, {0, 10}}, {10, 10, 10, 10, 10, 10, 10, 10}},
	    {{{2, 4}}, {0, 0, 4, 4, 4, 4, 4, 4}},
	    {{{0, 1}, {0, 2}, {9, 7}}, {2, 2, 2, 2, 2, 2, 2, 2}},
	    {{}, {0, 0, 0, 0, 0, 0, 0, 0}},
	};
	for (const auto &c : cases) {
		Common::QuickTimeParser::Track t;
		t.chunkCount = 8;
		t.chunkOffsets.resize(8);
		for (const auto &e : c.entries) {
			Common::QuickTimeParser::SampleToChunkEntry s = {e[0], e[1], 1};
			t.sampleToChunk.push_back(s);
		}
		Common::Array<uint32> counts;
		Audio::chunkSampleCounts(t, counts);
		EXPECT_EQ(std::vector<uint32>(counts.begin(), counts.end()), c.counts);
	}
}

// A stream that records the size of every read at or past an offset (the media data).
class RecordingStream : public TestSupport::CountingReadStream {
public:
	RecordingStream(const std::string &bytes, int64 from) : CountingReadStream(bytes), _from(from) {}
	uint32 read(void *dataPtr, uint32 dataSize) override {
		if (pos() >= _from)
			sizes.push_back(dataSize);
		return CountingReadStream::read(dataPtr, dataSize);
	}
	std::vector<uint32> sizes;

private:
	int64 _from;
};

TEST(QuickTimeAudio, FrameWiseChunkReads) {
	// Unit durations: a chunk is read by frames, in groups of at most 1024 samples, or one
	// frame at a time when a frame holds 160 samples or more.
	const struct {
		const char *tag;
		uint32 samplesPerFrame, bytesPerFrame, samples;
		std::vector<uint32> reads;
	} cases[] = {
	    {"ima4", 64, 34, 1000, {15 * 34}}, // the last 40 samples' bytes are not read
	    {"ima4", 64, 34, 1024, {16 * 34}},
	    {"ima4", 64, 34, 2100, {16 * 34, 16 * 34}}, // the last 52 give no whole frame
	    {"twos", 0, 0, 3000, {2 * 1024, 2 * 1024, 2 * 952}},
	    {"ulaw", 200, 100, 450, {100, 100, 100}},
	    {"ulaw", 100, 50, 2500, {500, 500, 250}}, // groups of 1000 samples
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.samples));
		QtMovie::Track t;
		t.sound.tag = c.tag;
		t.sound.version = 1;
		t.sound.samplesPerFrame = c.samplesPerFrame;
		t.sound.bytesPerFrame = c.bytesPerFrame;
		t.stts = {{c.samples, 1}};
		t.stsc = {{1, c.samples}};
		t.sampleSize = 2;
		t.sampleCount = c.samples;
		uint64 bytes = Audio::frameWiseChunkBytes(c.samples, c.samplesPerFrame, c.bytesPerFrame, 2);
		t.chunks = {std::string((size_t)bytes, '\0')};
		QtMovie::Movie m;
		m.timeScale = 8000;
		m.tracks = {t};
		RecordingStream *file = new RecordingStream(m.build(), 8);
		std::unique_ptr<SeekableAudioStream> s(Audio::makeQuickTimeStream(file, DisposeAfterUse::YES));
		ASSERT_TRUE(s);
		file->sizes.clear(); // what parsing read
		int16 buf[64];
		s->readBuffer(buf, 64);
		std::vector<uint32> expected = c.reads;
		uint64 sum = 0;
		for (uint32 r : expected)
			sum += r;
		EXPECT_EQ(sum, bytes);
		EXPECT_EQ(file->sizes, expected);
	}
}

TEST(QuickTimeAudio, SampleTimes) {
	// Entries of 3 samples of 10 units and 2 of 4; the edit-start flag takes off the first
	// entry's duration.
	QtMovie::Track t = QtMovie::pcmTrack("twos", 1, 16, 8000, {2, 2, 1});
	t.stts = {{3, 10}, {2, 4}};
	QtMovie::Movie m;
	m.tracks = {t};
	Decoder d;
	ASSERT_TRUE(d.open(m.build()));
	ASSERT_EQ(d.audioTracks().size(), 1u);
	Audio::QuickTimeAudioDecoder::QuickTimeAudioTrack &track = *d.audioTracks()[0];
	EXPECT_FALSE(track.hasUnitDurations());
	const struct {
		uint64 count;
		bool flag;
		uint64 time;
	} cases[] = {{0, false, 0},  {2, false, 20}, {3, false, 30}, {4, false, 34},
	             {5, false, 38}, {9, false, 38}, {4, true, 24},  {0, true, 0}};
	for (const auto &c : cases)
		EXPECT_EQ(track.getAACSampleTime(c.count, c.flag), c.time) << c.count << " " << c.flag;
	// A chunk lasts as long as its own samples, wherever they lie in the table.
	EXPECT_EQ(track.chunkDuration(0, false), Timestamp(0, 20, 8000));
	EXPECT_EQ(track.chunkDuration(1, false), Timestamp(0, 14, 8000));
	EXPECT_EQ(track.chunkDuration(2, false), Timestamp(0, 4, 8000));
	// The flag is MPEG-4's decoder delay, no concern of the codecs played here.
	EXPECT_EQ(track.chunkDuration(0, true), Timestamp(0, 20, 8000));
}

TEST(QuickTimeAudio, Ima4PacketTimingAcrossAnEdit) {
	// Two chunks of 10 packets (640 frames each), one edit of 1000 frames: exactly 1000 frames
	// play, the first chunk not counted short.
	QtMovie::Track t;
	t.sound.tag = "ima4";
	t.stts = {{20, 64}};
	t.stsc = {{1, 10}};
	t.sampleSize = 34;
	t.sampleCount = 20;
	t.chunks = {std::string(340, '\x11'), std::string(340, '\x22')};
	t.edits = {{1000, 0}};
	QtMovie::Movie m;
	m.timeScale = 8000;
	m.tracks = {t};
	std::unique_ptr<SeekableAudioStream> s = movie(m.build());
	ASSERT_TRUE(s);
	EXPECT_EQ(readAll(*s, 300).size(), 1000u);
}

TEST(QuickTimeAudio, Ima4DescriptionsGetPacketSizes) {
	for (uint16 ch = 1; ch <= 2; ++ch) {
		QtMovie::Track t;
		t.sound.tag = "ima4";
		t.sound.channels = ch;
		t.stts = {{1, 64}};
		t.stsc = {{1, 1}};
		t.sampleSize = 34 * ch;
		t.sampleCount = 1;
		t.chunks = {std::string(34 * ch, '\0')};
		QtMovie::Movie m;
		m.tracks = {t};
		Decoder d;
		ASSERT_TRUE(d.open(m.build()));
		const auto *desc = (const Audio::QuickTimeAudioDecoder::AudioSampleDesc *)d.tracks()[0]->sampleDescs[0];
		EXPECT_EQ(desc->_samplesPerFrame, 64u);
		EXPECT_EQ(desc->_bytesPerFrame, 34u * ch);
	}
}

// ---- Tracks and edits ----

TEST(QuickTimeAudio, TracksOfAFile) {
	// A video track before two sound tracks: the first sound track plays, the second is
	// built but never read.
	QtMovie::Track video = QtMovie::pcmTrack("twos", 1, 16, 8000, {10});
	video.handler = "vide";
	QtMovie::Track first = QtMovie::pcmTrack("twos", 2, 16, 8000, {300, 200});
	QtMovie::Track second = QtMovie::pcmTrack("raw ", 1, 8, 11025, {100});
	QtMovie::Movie m;
	m.tracks = {video, first, second};
	Decoder d;
	ASSERT_TRUE(d.open(m.build()));
	EXPECT_EQ(d.audioTracks().size(), 2u);
	std::unique_ptr<SeekableAudioStream> s = movie(m.build());
	ASSERT_TRUE(s);
	EXPECT_TRUE(s->isStereo());
	EXPECT_EQ(readAll(*s, 2 * 77), ramp(0, 500, 2));

	// Without a sound track there is nothing to play.
	m.tracks = {video};
	EXPECT_FALSE(movie(m.build()));
}

TEST(QuickTimeAudio, RawEightBitIsUnsignedAndRateZeroTakesTheTimeScale) {
	QtMovie::Track t = QtMovie::pcmTrack("raw ", 1, 8, 22050, {100});
	t.sound.rate = 0;
	QtMovie::Movie m;
	m.tracks = {t};
	std::unique_ptr<SeekableAudioStream> s = movie(m.build());
	ASSERT_TRUE(s);
	EXPECT_EQ(s->getRate(), 22050);
	std::vector<int16_t> expected = ramp(0, 100, 1);
	for (int16_t &v : expected)
		v = (int16_t)(v & 0xFF00);
	EXPECT_EQ(readAll(*s), expected);
}

TEST(QuickTimeAudio, EditLists) {
	// A mono 16-bit track at 1000 Hz (movie scale 1000, so edit units are frames) in chunks of
	// 100 frames.
	const std::vector<uint32_t> chunks(6, 100);
	struct Case {
		const char *what;
		std::vector<QtMovie::Edit> edits;
		std::vector<int16_t> expected;
	};
	auto silence = [](size_t n) { return std::vector<int16_t>(n, 0); };
	auto join = [](std::vector<std::vector<int16_t>> parts) {
		std::vector<int16_t> out;
		for (const auto &p : parts)
			out.insert(out.end(), p.begin(), p.end());
		return out;
	};
	const Case cases[] = {
	    {"an empty first edit of 2 s", {{2000, -1}, {600, 0}}, join({silence(2000), ramp(0, 600, 1)})},
	    {"edits that end and start inside chunks",
	     {{150, 0}, {120, 330}, {30, 10}},
	     join({ramp(0, 150, 1), ramp(330, 450, 1), ramp(10, 40, 1)})},
	    {"a first edit that starts inside its chunk", {{70, 250}}, ramp(250, 320, 1)},
	    {"media after an empty edit starting inside a chunk",
	     {{50, 20}, {40, -1}, {60, 470}},
	     join({ramp(20, 70, 1), silence(40), ramp(470, 530, 1)})},
	    {"an edit longer than the media", {{100, 550}, {50, 0}}, join({ramp(550, 600, 1), ramp(0, 50, 1)})},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		QtMovie::Track t = QtMovie::pcmTrack("twos", 1, 16, 1000, chunks);
		t.edits = c.edits;
		QtMovie::Movie m;
		m.tracks = {t};
		std::unique_ptr<SeekableAudioStream> s = movie(m.build());
		ASSERT_TRUE(s);
		EXPECT_EQ(readAll(*s, 37), c.expected);
	}
}

TEST(QuickTimeAudio, TablesInTrackUnitsThatAreNotFrames) {
	// 1000 Hz frames in a track counting 2000 units a second: each sample lasts 2 units.
	QtMovie::Track t = QtMovie::pcmTrack("twos", 1, 16, 1000, std::vector<uint32_t>(6, 100));
	t.timeScale = 2000;
	t.stts = {{600, 2}};
	QtMovie::Movie m;
	m.tracks = {t};
	std::unique_ptr<SeekableAudioStream> whole = movie(m.build());
	ASSERT_TRUE(whole);
	EXPECT_EQ(whole->getLength().msecs(), 600u);
	EXPECT_EQ(readAll(*whole, 37), ramp(0, 600, 1));

	t.edits = {{150, 0}, {120, 660}, {30, 20}}; // media times in track units
	m.tracks = {t};
	std::unique_ptr<SeekableAudioStream> edited = movie(m.build());
	ASSERT_TRUE(edited);
	std::vector<int16_t> expected = ramp(0, 150, 1);
	for (const std::vector<int16_t> &part : {ramp(330, 450, 1), ramp(10, 40, 1)})
		expected.insert(expected.end(), part.begin(), part.end());
	EXPECT_EQ(readAll(*edited, 37), expected);
}

// Movies counting 3145827 units a second: their lengths (0.75 s, 2359371 units) and their
// edits' times are past 32 bits at the timestamps' internal rate. They must neither wrap (a
// length below zero, and a seek past it that leaves the movie playing for ever) nor lose their
// place.
TEST(QuickTimeAudio, MovieTimeScalesPast32BitFrames) {
	const uint32_t scale = 3145827;
	std::unique_ptr<SeekableAudioStream> s = fixtureMovie("alaw_timescale.mov");
	ASSERT_TRUE(s);
	const Timestamp length = s->getLength();
	EXPECT_EQ(length, Timestamp(0, 2359371, scale));
	EXPECT_GT(length, Timestamp(750, 1000));
	EXPECT_LT(length, Timestamp(751, 1000));
	const std::vector<int16_t> ffmpeg = fixtureS16("alaw_timescale.s16");
	EXPECT_EQ(readAll(*s, 211), ffmpeg);
	EXPECT_TRUE(s->seek(Timestamp(500, 1000)));
	EXPECT_EQ(readAll(*s, 211), slice(ffmpeg, 500));
	EXPECT_TRUE(s->seek(length.addMsecs(1)));
	EXPECT_TRUE(s->endOfData());

	// The second half first, then the first: a quarter and a half second of movie time.
	QtMovie::Movie m;
	m.timeScale = scale;
	QtMovie::Track t = QtMovie::pcmTrack("twos", 1, 16, 8000, {3000, 3000});
	t.edits = {{scale / 4 + 1, 4000}, {scale / 2 + 1, 0}};
	m.tracks = {t};
	s = movie(m.build());
	ASSERT_TRUE(s);
	std::vector<int16_t> expected = ramp(4000, 6000, 1);
	const std::vector<int16_t> first = ramp(0, 4000, 1);
	expected.insert(expected.end(), first.begin(), first.end());
	EXPECT_EQ(readAll(*s, 211), expected);
	EXPECT_TRUE(s->endOfData());
}

TEST(QuickTimeAudio, MediaRateChangeWarnsAndPlaysAtNormalSpeed) {
	QtMovie::Track t = QtMovie::pcmTrack("twos", 1, 16, 1000, {100, 100});
	t.edits = {{200, 0, 0x20000}};
	QtMovie::Movie m;
	m.tracks = {t};
	TestSupport::LogCapture log;
	const std::string kWarning = "QuickTimeAudioDecoder: Unhandled QuickTime audio rate change";
	auto warned = [&] {
		const std::vector<std::string> w = log.warnings();
		return std::count(w.begin(), w.end(), kWarning);
	};
	std::unique_ptr<SeekableAudioStream> s = movie(m.build());
	ASSERT_TRUE(s);
	EXPECT_EQ(readAll(*s), ramp(0, 200, 1));
	EXPECT_EQ(warned(), 1);
	s->seek(Timestamp(0, 1000));
	EXPECT_EQ(readAll(*s), ramp(0, 200, 1));
	EXPECT_EQ(warned(), 2);
}

TEST(QuickTimeAudio, ForcedMonoKeepsTheLeftChannel) {
	std::vector<int16_t> frames = ramp(0, 300, 2);
	byte *bytes = (byte *)malloc(frames.size() * 2);
	for (size_t i = 0; i < frames.size(); ++i) {
		bytes[2 * i] = (byte)((uint16_t)frames[i] >> 8);
		bytes[2 * i + 1] = (byte)frames[i];
	}
	Audio::ForcedMonoAudioStream mono(
	    Audio::makeRawStream(bytes, (uint32)frames.size() * 2, 8000, Audio::kRaw16Bits | Audio::kRawStereo));
	EXPECT_FALSE(mono.isStereo());
	EXPECT_EQ(mono.getRate(), 8000);
	EXPECT_EQ(readAll(mono, 111), ramp(0, 300, 1));

	// A parent that delivers half a frame gives no sample for it.
	class HalfFrame : public Audio::AudioStream {
	public:
		int readBuffer(int16 *buffer, const int numSamples) override {
			if (_done || numSamples < 3)
				return 0;
			_done = true;
			buffer[0] = 1;
			buffer[1] = 2;
			buffer[2] = 3;
			return 3;
		}
		bool isStereo() const override { return true; }
		int getRate() const override { return 8000; }
		bool endOfData() const override { return false; }

	private:
		bool _done = false;
	};
	Audio::ForcedMonoAudioStream half(new HalfFrame());
	int16 out[8] = {};
	EXPECT_EQ(half.readBuffer(out, 4), 1);
	EXPECT_EQ(out[0], 1);
}

// ---- Damaged and unsupported movies ----

TEST(QuickTimeAudio, RefusedMovies) {
	const QtMovie::Track good = QtMovie::pcmTrack("twos", 1, 16, 8000, {100, 100});
	struct Case {
		const char *what;
		void (*damage)(QtMovie::Track &t);
		const char *warning;
	} cases[] = {
	    {"every chunk past the end",
	     [](QtMovie::Track &t) {
		     t.chunkOffsets = {0x7FFFFFF0, 0x7FFFFFF8};
	     },
	     "no chunk of the track lies in the file"},
	    {"short sample-size table",
	     [](QtMovie::Track &t) {
		     t.sound.tag = "ulaw";
		     t.stts = {{200, 2}};
		     t.sampleSize = 0;
		     t.sampleSizes = std::vector<uint32_t>(150, 2);
	     },
	     "the sample-size table holds 150 sizes, chunk 1 needs 200"},
	    {"empty sample-to-chunk table", [](QtMovie::Track &t) { t.stsc.clear(); }, "no sample-to-chunk table"},
	    {"empty time-to-sample table", [](QtMovie::Track &t) { t.stts.clear(); }, "no time-to-sample table"},
	    {"a chunk without samples",
	     [](QtMovie::Track &t) {
		     t.stsc = {{2, 100}};
	     },
	     "chunk 0 holds no samples"},
	    {"unknown description version", [](QtMovie::Track &t) { t.sound.version = 2; },
	     "Unsupported QuickTime STSD audio version 2"},
	    {"rate 0 without a time scale",
	     [](QtMovie::Track &t) {
		     t.sound.rate = 0;
		     t.timeScale = 1;
	     },
	     "sample rate 0 is not supported"},
	    {"three channels", [](QtMovie::Track &t) { t.sound.channels = 3; }, "3 channels are not supported"},
	    {"24-bit samples", [](QtMovie::Track &t) { t.sound.bits = 24; }, "24-bit 'twos' sound is not supported"},
	    {"unknown codec", [](QtMovie::Track &t) { t.sound.tag = "QDM2"; }, "Audio Codec Not Supported: 'QDM2'"},
	    {"huge time scale", [](QtMovie::Track &t) { t.timeScale = 0xFFFFFFF0; }, "is out of range"},
	    {"no description", [](QtMovie::Track &t) { t.hasStsd = false; }, nullptr},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		QtMovie::Track t = good;
		c.damage(t);
		QtMovie::Movie m;
		m.tracks = {t};
		TestSupport::LogCapture log;
		EXPECT_FALSE(movie(m.build()));
		if (c.warning) {
			EXPECT_TRUE(hasWarning(log, c.warning)) << testing::PrintToString(log.warnings());
		}
	}
}

TEST(QuickTimeAudio, FileCutShortPlaysWhatItHolds) {
	// The header first, then the media, cut 60 frames into the second chunk: those play,
	// then the track ends.
	QtMovie::Movie m;
	m.headerFirst = true;
	m.tracks = {QtMovie::pcmTrack("twos", 1, 16, 8000, {100, 100})};
	const std::string whole = m.build();
	TestSupport::LogCapture log;
	std::unique_ptr<SeekableAudioStream> s = movie(whole.substr(0, whole.size() - 80));
	ASSERT_TRUE(s);
	EXPECT_TRUE(hasWarning(log, "chunk 1 runs past the end of the file"));
	EXPECT_EQ(readAll(*s, 64), ramp(0, 160, 1));
	EXPECT_TRUE(s->endOfData());
}

// Chunks the file does not hold are left out and the others play; a chunk that claims more
// than the file holds plays what is there.
TEST(QuickTimeAudio, ChunksOutsideTheFileAreLeftOut) {
	QtMovie::Movie m;
	m.tracks = {QtMovie::pcmTrack("twos", 1, 16, 8000, {100, 100, 100})};
	m.tracks[0].chunkOffsets = {8, 0x7FFFFFF0, 8 + 400};
	TestSupport::LogCapture log;
	std::unique_ptr<SeekableAudioStream> s = movie(m.build());
	ASSERT_TRUE(s);
	EXPECT_TRUE(hasWarning(log, "chunk 1 lies past the end of the file; it is left out"));
	std::vector<int16_t> expected = ramp(0, 100, 1);
	const std::vector<int16_t> last = ramp(200, 300, 1);
	expected.insert(expected.end(), last.begin(), last.end());
	EXPECT_EQ(readAll(*s, 64), expected);
	EXPECT_TRUE(s->endOfData());

	// 2^30 samples (2 GiB) claimed by one chunk at the end of the file, which holds 200.
	struct Claim {
		const char *what;
		void (*tables)(QtMovie::Track &t);
		size_t samples; // in the 400 bytes the file holds
	} claims[] = {
	    {"a huge chunk",
	     [](QtMovie::Track &t) {
		     t.stsc = {{1, 0x40000000}};
	     },
	     200},
	    {"huge samples",
	     [](QtMovie::Track &t) {
		     t.sound.tag = "ulaw";
		     t.sound.bits = 8;
		     t.stts = {{200, 2}};
		     t.stsc = {{1, 200}};
		     t.sampleSize = 0xFFFFFFF0;
	     },
	     400},
	};
	for (const Claim &c : claims) {
		SCOPED_TRACE(c.what);
		QtMovie::Movie cut;
		cut.headerFirst = true;
		cut.tracks = {QtMovie::pcmTrack("twos", 1, 16, 8000, {200})};
		c.tables(cut.tracks[0]);
		s = movie(cut.build());
		ASSERT_TRUE(s);
		EXPECT_EQ(readAll(*s, 64).size(), c.samples);
	}
}

// A chunk too large to read at once is read as it plays, in pieces.
TEST(QuickTimeAudio, LargeChunksAreReadInPieces) {
	const uint32 frames = Audio::QuickTimeAudioDecoder::kWholeChunkBytes / 4 + 5000;
	QtMovie::Movie m;
	m.tracks = {QtMovie::pcmTrack("twos", 2, 16, 22050, {frames})};
	// Two units a frame: no frame-wise reads.
	m.tracks[0].timeScale = 44100;
	m.tracks[0].stts = {{frames, 2}};
	RecordingStream *file = new RecordingStream(m.build(), 8);
	std::unique_ptr<SeekableAudioStream> s(Audio::makeQuickTimeStream(file, DisposeAfterUse::YES));
	ASSERT_TRUE(s);
	file->sizes.clear();
	EXPECT_EQ(readAll(*s, 4410), ramp(0, frames, 2));
	ASSERT_FALSE(file->sizes.empty());
	EXPECT_LE(*std::max_element(file->sizes.begin(), file->sizes.end()), 64u * 1024);
	// Seeking into it reads from there.
	EXPECT_TRUE(s->seek(Timestamp(0, frames - 10, 22050)));
	EXPECT_EQ(readAll(*s, 4410), ramp(frames - 10, frames, 2));
}

TEST(QuickTimeAudio, ParseFailureDeletesAnOwnedStream) {
	// Nothing but junk: the factory deletes the stream it was given (the leak checker sees).
	EXPECT_FALSE(movie(std::string(64, 'x')));
	TestSupport::CountingReadStream borrowed(std::string(64, 'x'));
	EXPECT_FALSE(Audio::makeQuickTimeStream(&borrowed, DisposeAfterUse::NO));
	EXPECT_EQ(borrowed.size(), 64);
}

} // namespace
