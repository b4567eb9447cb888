#include "common/formats/quicktime.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/stream.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"
#include "support/test_streams.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef HAVE_ZLIB
#include <zlib.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Common::QuickTimeParser;
using Common::SeekableReadStream;
using testing::ElementsAre;

namespace {

// The parser's users derive from it; this one records the sample descriptions.
class TestParser : public QuickTimeParser {
public:
	struct Desc : public SampleDesc {
		Desc(Track *t, uint32 tag, uint32 size) : SampleDesc(t, tag), descSize(size) {}
		uint32 descSize;
	};

	SampleDesc *readSampleDesc(Track *track, uint32 format, uint32 descSize) override {
		formats.push_back(format);
		if (format == 0x6E756C6C) // "null": this parser does not know it
			return nullptr;
		if (track->codecType == kTrackAudio && descSize >= 20) {
			// The fixed fields of a sound description; extension atoms follow them.
			uint16 version = _fd->readUint16BE();
			_fd->skip(18);
			if (version == 1)
				_fd->skip(16);
			else if (version == 2)
				_fd->skip(36);
		} else if (track->codecType == kTrackVideo && descSize >= 70) {
			_fd->skip(70); // the fixed fields of a video description
		}
		return new Desc(track, format, descSize);
	}

	const Common::Array<Track *> &tracks() const { return _tracks; }
	uint32 timeScale() const { return _timeScale; }
	uint32 duration() const { return _duration; }
	Common::Rational scaleX() const { return _scaleFactorX; }
	QtvrType qtvrType() const { return _qtvrType; }
	const ObjectNavigation &nav() const { return _nav; }
	uint16 winX() const { return _winX; }
	uint16 winY() const { return _winY; }
	const Track *panoTrack() const { return _panoTrack; }
	bool parseBorrowed(SeekableReadStream &stream) { return parseStream(&stream, DisposeAfterUse::NO); }
	bool parse(const std::string &bytes) {
		byte *copy = (byte *)malloc(bytes.size() + 1);
		memcpy(copy, bytes.data(), bytes.size());
		return parseStream(new Common::MemoryReadStream(copy, (uint32)bytes.size(), DisposeAfterUse::YES));
	}

	std::vector<uint32> formats;
};

std::string be32(uint32 v) {
	char b[4];
	WRITE_BE_UINT32(b, v);
	return std::string(b, 4);
}
std::string be16(uint16 v) {
	char b[2];
	WRITE_BE_UINT16(b, v);
	return std::string(b, 2);
}
std::string atom(const char *type, const std::string &payload) {
	return be32((uint32)payload.size() + 8) + type + payload;
}
std::string zeros(size_t n) {
	return std::string(n, '\0');
}

std::string mvhd(uint32 timeScale, uint32 duration, uint32 matrixA = 0x10000) {
	return atom("mvhd", zeros(4) + zeros(8) + be32(timeScale) + be32(duration) + be32(0x10000) + be16(0x100) +
	                        zeros(10) + be32(matrixA) + zeros(12) + be32(0x10000) + zeros(16) + zeros(28));
}
std::string tkhd(uint32 duration) {
	return atom("tkhd", zeros(4) + zeros(16) + be32(duration) + zeros(8) + zeros(8) + be32(0x10000) + zeros(12) +
	                        be32(0x20000) + zeros(16) + zeros(8));
}
std::string mdhd(uint32 timeScale, uint32 duration) {
	return atom("mdhd", zeros(4) + zeros(8) + be32(timeScale) + be32(duration) + zeros(4));
}
std::string hdlr(const char *subtype) {
	return atom("hdlr", zeros(4) + "mhlr" + subtype + zeros(12));
}
std::string table(const char *type, const std::vector<uint32> &words, uint32 count) {
	std::string p = zeros(4) + be32(count);
	for (uint32 w : words)
		p += be32(w);
	return atom(type, p);
}
std::string stsd(const std::vector<std::string> &formats) {
	std::string p = zeros(4) + be32((uint32)formats.size());
	for (const std::string &f : formats)
		p += be32(16 + 20) + f + zeros(6) + be16(1) + zeros(20);
	return atom("stsd", p);
}
std::string audioTrak(bool withTimeScale = true, bool withEdits = false) {
	std::string stbl =
	    atom("stbl", stsd({"sowt"}) + table("stts", {100, 1}, 1) + table("stsc", {1, 50, 1, 2, 50, 1}, 2) +
	                     atom("stsz", zeros(4) + be32(100) + be32(2)) + table("stco", {1000, 2000}, 2) +
	                     table("stss", {1, 51}, 2));
	std::string minf = atom("minf", atom("smhd", zeros(4) + be16(0x100) + zeros(2)) + stbl);
	std::string mdia = atom("mdia", (withTimeScale ? mdhd(8000, 100) : std::string()) + hdlr("soun") + minf);
	std::string edts = withEdits
	                       ? atom("edts", table("elst", {300, (uint32)-1, 0x10000, 200, 0, 0x10000, 100, 0, 0x8000}, 3))
	                       : std::string();
	return atom("trak", tkhd(600) + edts + mdia);
}

TEST(QuickTimeParser, ReadsTracksAndTables) {
	std::string moov = atom("moov", mvhd(600, 1200) + audioTrak() + atom("trak", tkhd(5) + atom("mdia", hdlr("text"))) +
	                                    atom("udta", atom("XYZW", "skip")));
	// ftyp is skipped; the file ends after moov, so the mdat that follows is never read.
	std::string file = atom("ftyp", "qt  ") + moov + atom("mdat", "media");
	TestParser p;
	TestSupport::LogCapture log;
	ASSERT_TRUE(p.parse(file));
	EXPECT_EQ(600u, p.timeScale());
	EXPECT_EQ(1200u, p.duration());
	// The text track is of no known kind and is dropped.
	ASSERT_EQ(1u, p.tracks().size());
	const QuickTimeParser::Track &t = *p.tracks()[0];
	EXPECT_EQ(QuickTimeParser::kTrackAudio, t.codecType);
	EXPECT_EQ(8000u, t.timeScale);
	EXPECT_EQ(600u, t.duration);
	EXPECT_EQ(100u, t.mediaDuration);
	EXPECT_EQ(Common::Rational(1, 2), t.scaleFactorY);
	EXPECT_EQ(100u, t.frameCount);
	EXPECT_EQ(100u, t.sampleSize);
	EXPECT_TRUE(t.sampleSizes.empty());
	ASSERT_EQ(2u, t.chunkOffsets.size());
	EXPECT_EQ(2000u, t.chunkOffsets[1]);
	ASSERT_EQ(2u, t.sampleToChunk.size());
	EXPECT_EQ(0u, t.sampleToChunk[0].first); // 0-based
	EXPECT_EQ(1u, t.sampleToChunk[1].first);
	EXPECT_THAT(std::vector<uint32>(t.keyframes.begin(), t.keyframes.end()), ElementsAre(0, 50));
	ASSERT_EQ(1u, t.sampleDescs.size());
	EXPECT_EQ(0x736F7774u, t.sampleDescs[0]->getCodecTag());
	EXPECT_EQ(20u, static_cast<TestParser::Desc *>(t.sampleDescs[0])->descSize);
	// One edit covers the whole track.
	ASSERT_EQ(1u, t.editList.size());
	EXPECT_EQ(600u, t.editList[0].trackDuration);
	EXPECT_EQ(0, t.editList[0].mediaTime);
	EXPECT_EQ(Common::Rational(1), t.editList[0].mediaRate);
}

TEST(QuickTimeParser, MovieLayouts) {
	std::string moov = atom("moov", mvhd(600, 1) + audioTrak(false, true));
	TestParser first;
	ASSERT_TRUE(first.parse(atom("mdat", std::string(3000, 'm')) + moov));
	ASSERT_EQ(1u, first.tracks().size());
	const QuickTimeParser::Track &t = *first.tracks()[0];
	EXPECT_EQ(600u, t.timeScale); // from the movie
	ASSERT_EQ(3u, t.editList.size());
	EXPECT_EQ(500u, t.editList[2].timeOffset);
	EXPECT_EQ(Common::Rational(1, 2), t.editList[2].mediaRate);
	first.mergeEditLists();
	ASSERT_EQ(2u, t.editList.size());
	EXPECT_EQ(300u, t.editList[1].trackDuration);

	// A movie scale of 0 would leave a scale-less track at 0, a divisor for its readers.
	TestParser zeroScale;
	ASSERT_TRUE(zeroScale.parse(atom("moov", mvhd(0, 1) + audioTrak(false))));
	EXPECT_EQ(1u, zeroScale.timeScale());
	EXPECT_EQ(1u, zeroScale.tracks()[0]->timeScale);

#ifdef HAVE_ZLIB
	// The same movie header compressed in a cmov parses alike.
	uLongf len = compressBound(moov.size());
	std::string z(len, '\0');
	ASSERT_EQ(Z_OK, compress((Bytef *)&z[0], &len, (const Bytef *)moov.data(), moov.size()));
	z.resize(len);
	std::string cmov = atom("moov", atom("cmov", atom("dcom", "zlib") + atom("cmvd", be32((uint32)moov.size()) + z)));
	TestParser compressed;
	ASSERT_TRUE(compressed.parse(cmov));
	ASSERT_EQ(1u, compressed.tracks().size());
	EXPECT_EQ(3u, compressed.tracks()[0]->editList.size());
#endif

	TestSupport::LogCapture log;
	std::string other = atom("moov", atom("cmov", atom("dcom", "lzw ") + atom("cmvd", be32(10) + "xx")));
	TestParser bad;
	EXPECT_FALSE(bad.parse(other));
	EXPECT_THAT(log.warnings(), ElementsAre("Unknown cmov compression type"));
}

TEST(QuickTimeParser, MovieHeaderInTheResourceFork) {
	// The moov resource holds the header; the data fork the media that the offsets point into.
	std::string moov = atom("moov", mvhd(600, 1) + audioTrak());
	std::string fork;
	{
		// A resource fork with one moov resource, id 128.
		std::string data = be32((uint32)moov.size()) + moov;
		std::string typeList = be16(0) + "moov" + be16(0) + be16(10);
		std::string refs = be16(128) + be16(0xFFFF) + be32(0) + be32(0);
		std::string map =
		    zeros(22) + be16(0) + be16(28) + be16((uint16)(28 + typeList.size() + refs.size())) + typeList + refs;
		fork = be32(16) + be32(16 + (uint32)data.size()) + be32((uint32)data.size()) + be32((uint32)map.size()) + data +
		       map;
	}
	TestSupport::MemoryArchive archive;
	archive.add("movie", atom("mdat", std::string(3000, 'm')));
	archive.add("movie.rsrc", fork);
	TestParser p;
	ASSERT_TRUE(p.parseFile(Common::Path("movie"), archive));
	ASSERT_EQ(1u, p.tracks().size());
	EXPECT_EQ(1000u, p.tracks()[0]->chunkOffsets[0]);
}

TEST(QuickTimeParser, BadAtoms) {
	std::string track = audioTrak();
	std::string deep = atom("mdat", "");
	for (int i = 0; i < 40; ++i)
		deep = atom("udta", deep);
	std::string hugeStco =
	    atom("moov",
	         mvhd(600, 1) +
	             atom("trak", tkhd(1) + atom("mdia", hdlr("soun") +
	                                                     atom("minf", atom("stbl", table("stco", {1}, 0x40000000))))));
	// The movie header itself runs past the data: it is junk at the end, so there is none.
	std::string truncatedMoov = atom("moov", mvhd(600, 1) + track);
	truncatedMoov.resize(truncatedMoov.size() - 20);
	struct Case {
		const char *what;
		std::string bytes;
		std::vector<std::string> warnings;
	} cases[] = {
	    {"64-bit size", be32(1) + "moov" + zeros(8), {"64 bit extended size is not supported in QuickTime"}},
	    {"no movie header", atom("mdat", "abc"), {}},
	    {"nested too deep", atom("moov", deep), {"QuickTimeParser: atoms nested too deep"}},
	    {"count larger than its atom",
	     hugeStco,
	     {"QuickTimeParser: chunk offset count 1073741824 is larger than its atom"}},
	    {"movie cut short", truncatedMoov, {}},
	    {"empty", "", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TestSupport::LogCapture log;
		TestParser p;
		EXPECT_FALSE(p.parse(c.bytes));
		EXPECT_TRUE(p.tracks().empty());
		EXPECT_EQ(c.warnings, log.warnings());
	}
}

// Writers get sizes slightly wrong: a child that overruns its container is read whole and
// ends the container; one that overruns the data ends the parse there, successfully.
TEST(QuickTimeParser, MisSizedAtomsEndTheirLoopsSuccessfully) {
	const std::string track = audioTrak();
	// A trak that claims more than its moov holds; the file goes on.
	std::string bigTrack = atom("moov", mvhd(600, 1) + track);
	size_t trakAt = bigTrack.find("trak") - 4;
	WRITE_BE_UINT32(&bigTrack[trakAt], READ_BE_UINT32(&bigTrack[trakAt]) + 100);
	bigTrack += atom("free", zeros(200));
	// A user-data atom, last in the movie and the file, that claims more than both.
	std::string longUdta = atom("moov", mvhd(600, 1) + track + be32(500) + "udta" + zeros(16));
	// A table deep in the track that runs past the end of the file, and its containers
	// with it: everything before it stands.
	std::string cutTable = atom("moov", mvhd(600, 1) + track);
	size_t stssAt = cutTable.find("stss") - 4;
	WRITE_BE_UINT32(&cutTable[stssAt], 4000);
	// Junk after the movie's atoms at the top: never reached, as moov ends the file.
	std::string junk = atom("moov", mvhd(600, 1) + track) + be32(9000) + "mdat" + zeros(10);
	// Junk before the movie: the mdat runs past the data, so the parse ends without one.
	struct Case {
		const char *what;
		std::string bytes;
		bool keyframes; // the stss that comes last in the track was read
	} cases[] = {
	    {"track larger than its movie", bigTrack, true},
	    {"user data past the end", longUdta, true},
	    {"table past the end", cutTable, false},
	    {"junk after the movie", junk, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		TestSupport::LogCapture log;
		TestParser p;
		ASSERT_TRUE(p.parse(c.bytes));
		ASSERT_EQ(1u, p.tracks().size());
		const QuickTimeParser::Track &t = *p.tracks()[0];
		EXPECT_EQ(QuickTimeParser::kTrackAudio, t.codecType);
		EXPECT_EQ(2u, t.chunkOffsets.size());
		EXPECT_EQ(c.keyframes ? 2u : 0u, t.keyframes.size());
		EXPECT_EQ(std::vector<std::string>(), log.warnings());
	}
	TestParser before;
	EXPECT_FALSE(before.parse(be32(9000) + "mdat" + zeros(10) + atom("moov", mvhd(600, 1) + track)));
}

// Containers whose child overruns them into the atoms that follow: what a child has read is
// not read again by the loops above it, or every such container would double the work.
TEST(QuickTimeParser, OverrunningChildrenAreReadOnce) {
	const uint32 kContainers = 12, kLeaves = 200;
	const uint32 moovSize = 8 + 24 * kContainers + 8 * kLeaves;
	std::string moov = be32(moovSize) + "moov";
	for (uint32 i = 0; i < kContainers; ++i) {
		// A user-data atom whose child runs on to the end of the file.
		const uint32 at = (uint32)moov.size();
		moov += be32(24) + "udta" + be32(moovSize - (at + 8)) + "udta" + atom("free", "");
	}
	for (uint32 i = 0; i < kLeaves; ++i)
		moov += atom("free", "");
	ASSERT_EQ(moovSize, moov.size());
	TestSupport::CountingReadStream stream(moov);
	TestParser p;
	EXPECT_TRUE(p.parseBorrowed(stream));
	EXPECT_LT(stream.reads, (int)(8 * (kContainers + kLeaves)));
}

TEST(QuickTimeParser, SizeZeroAndOddAtoms) {
	// An atom of size 0 runs to the end of its container; here it is the last of moov.
	std::string moov = atom("moov", mvhd(600, 1) + audioTrak() + be32(0) + "free" + zeros(12));
	TestParser p;
	ASSERT_TRUE(p.parse(moov));
	EXPECT_EQ(1u, p.tracks().size());
	// A zero matrix word keeps the identity scale.
	TestParser zeroMatrix;
	ASSERT_TRUE(zeroMatrix.parse(atom("moov", mvhd(600, 1, 0) + audioTrak())));
	EXPECT_EQ(Common::Rational(1), zeroMatrix.scaleX());
	// A sample description the derived parser does not know is kept as null and skipped.
	std::string stbl = atom("stbl", stsd({"null", "sowt"}));
	std::string two =
	    atom("moov", mvhd(600, 1) + atom("trak", tkhd(1) + atom("mdia", hdlr("vide") + atom("minf", stbl))));
	TestParser descs;
	ASSERT_TRUE(descs.parse(two));
	EXPECT_THAT(descs.formats, ElementsAre(0x6E756C6Cu, 0x736F7774u));
	ASSERT_EQ(2u, descs.tracks()[0]->sampleDescs.size());
	EXPECT_EQ(nullptr, descs.tracks()[0]->sampleDescs[0]);
	EXPECT_NE(nullptr, descs.tracks()[0]->sampleDescs[1]);
}

std::string fixture(const std::string &name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/formats/quicktime/" + name,
	                 std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

std::string tagString(uint32 t) {
	char s[5] = {(char)(t >> 24), (char)(t >> 16), (char)(t >> 8), (char)t, 0};
	return s;
}

// "file:key=value" lines written by ffprobe when the movies were made.
std::map<std::string, std::map<std::string, std::string>> probeFile(const std::string &name) {
	std::map<std::string, std::map<std::string, std::string>> probe;
	std::istringstream lines(fixture(name));
	std::string line;
	while (std::getline(lines, line)) {
		size_t colon = line.find(':'), eq = line.find('=');
		probe[line.substr(0, colon)][line.substr(colon + 1, eq - colon - 1)] = line.substr(eq + 1);
	}
	return probe;
}

std::string hexOf(SeekableReadStream *s) {
	std::string out;
	if (!s)
		return out;
	s->seek(0);
	char buf[3];
	for (int64 i = 0; i < s->size(); ++i) {
		snprintf(buf, sizeof(buf), "%02x", s->readByte());
		out += buf;
	}
	return out;
}

// PCM and IMA ADPCM (ffprobe.txt); AAC, whose esds sits in a wave atom of the sample
// description in a MOV and directly in it in an MP4, and Motion JPEG, a video track with its
// vmhd (ffprobe-more.txt, which also gives the codec configuration).
TEST(QuickTimeParser, MoviesMadeByFfmpegMatchFfprobe) {
	std::map<std::string, std::map<std::string, std::string>> probe = probeFile("ffprobe.txt");
	ASSERT_EQ(4u, probe.size());
	const std::map<std::string, std::map<std::string, std::string>> more = probeFile("ffprobe-more.txt");
	ASSERT_EQ(3u, more.size());
	probe.insert(more.begin(), more.end());
	for (const auto &movie : probe) {
		SCOPED_TRACE(movie.first);
		const std::map<std::string, std::string> &v = movie.second;
		const bool video = movie.first == "video.mov";
		TestParser p;
		ASSERT_TRUE(p.parse(fixture(movie.first)));
		ASSERT_EQ(1u, p.tracks().size());
		const QuickTimeParser::Track &t = *p.tracks()[0];
		EXPECT_EQ(video ? QuickTimeParser::kTrackVideo : QuickTimeParser::kTrackAudio, t.codecType);
		ASSERT_EQ(1u, t.sampleDescs.size());
		const QuickTimeParser::SampleDesc &d = *t.sampleDescs[0];
		EXPECT_EQ(v.at("codec_tag_string"), tagString(d.getCodecTag()));
		EXPECT_EQ(v.at("time_base"), "1/" + std::to_string(t.timeScale));
		EXPECT_EQ(v.at("nb_frames"), std::to_string(t.sampleCount));
		if (v.count("duration_ts")) {
			EXPECT_EQ(v.at("duration_ts"), std::to_string(t.mediaDuration));
			EXPECT_EQ(t.sampleCount, t.frameCount);
		}
		if (v.count("extradata")) {
			EXPECT_EQ(v.at("extradata"), hexOf(d._extraData));
			EXPECT_EQ(video ? 0 : 0x40, d._objectTypeMP4); // 0x40: MPEG-4 audio
		}
		if (video) {
			EXPECT_EQ(0, t.graphicsMode); // ffmpeg writes copy mode and a black colour
			EXPECT_THAT(std::vector<uint16>(t.opcolor, t.opcolor + 3), ElementsAre(0, 0, 0));
		}
		// Every chunk lies inside the file.
		for (uint32 offset : t.chunkOffsets)
			EXPECT_LT(offset, fixture(movie.first).size());
	}
	// The compressed movie header gives the same tables.
	TestParser plain, compressed;
	ASSERT_TRUE(plain.parse(fixture("pcm.mov")));
	ASSERT_TRUE(compressed.parse(fixture("pcm-cmov.mov")));
	ASSERT_EQ(1u, compressed.tracks().size());
	const QuickTimeParser::Track &a = *plain.tracks()[0], &b = *compressed.tracks()[0];
	EXPECT_EQ(a.timeScale, b.timeScale);
	EXPECT_EQ(a.sampleCount, b.sampleCount);
	EXPECT_EQ(std::vector<uint32>(a.chunkOffsets.begin(), a.chunkOffsets.end()),
	          std::vector<uint32>(b.chunkOffsets.begin(), b.chunkOffsets.end()));
	EXPECT_EQ(a.sampleToChunk.size(), b.sampleToChunk.size());
}

TEST(QuickTimeParser, PanoramaStrings) {
	QuickTimeParser::PanoTrackSample s;
	s.strTable = std::string("\x05Hello\x03Sky", 10).c_str();
	EXPECT_EQ("", s.stringAt(0));
	EXPECT_EQ("", s.stringAt(7));
	EXPECT_EQ("Hello", s.stringAt(8));
	EXPECT_EQ("Sky", s.stringAt(14));
	EXPECT_EQ("", s.stringAt(1000));
}

} // namespace

TEST(QuickTimeParser, WaveAtoms) {
	// QDM2 keeps the whole wave atom as its configuration; others are containers whose
	// esds is read; without a sample description before it a wave atom is refused.
	auto movie = [](const char *format, const std::string &ext) {
		std::string entry = be32(16 + 20 + (uint32)ext.size()) + format + zeros(6) + be16(1) + zeros(20) + ext;
		std::string stbl = atom("stbl", atom("stsd", zeros(4) + be32(1) + entry));
		return atom("moov", mvhd(600, 1) + atom("trak", tkhd(1) + atom("mdia", hdlr("soun") + atom("minf", stbl))));
	};
	std::string esds = atom("esds", zeros(4) + "\x03\x80\x80\x80\x14" + be16(1) + std::string(1, '\0') + "\x04\x0C" +
	                                    "\x6B" + zeros(12) + "\x05\x02\xAB\xCD");
	struct Case {
		const char *what;
		std::string bytes;
		bool parses;
		std::string extra;
		int objectType;
	} cases[] = {
	    {"QDM2", movie("QDM2", atom("wave", atom("frma", "QDM2") + atom("QDCA", "conf"))), true,
	     "0000000c66726d6151444d320000000c5144434163 6f6e66", 0},
	    {"esds in wave", movie("mp4a", atom("wave", atom("frma", "mp4a") + esds)), true, "abcd", 0x6B},
	    {"wave without a description", atom("moov", mvhd(600, 1) + atom("trak", tkhd(1) + atom("wave", zeros(8)))),
	     false, "", 0},
	};
	for (Case &c : cases) {
		SCOPED_TRACE(c.what);
		c.extra.erase(std::remove(c.extra.begin(), c.extra.end(), ' '), c.extra.end());
		TestParser p;
		ASSERT_EQ(c.parses, p.parse(c.bytes));
		if (!c.parses)
			continue;
		const QuickTimeParser::SampleDesc &d = *p.tracks()[0]->sampleDescs[0];
		EXPECT_EQ(c.extra, hexOf(d._extraData));
		EXPECT_EQ(c.objectType, d._objectTypeMP4);
	}
}

// A panorama movie built by make_qtvr.py by the format's layout: every record of the node
// samples, the node list and the media headers comes back as written.
TEST(QuickTimeParser, PanoramaMovie) {
	TestSupport::LogCapture log;
	TestParser p;
	ASSERT_TRUE(p.parse(fixture("panorama.mov")));
	EXPECT_EQ(std::vector<std::string>(), log.warnings());
	EXPECT_EQ(QuickTimeParser::kQtvrPanorama, p.qtvrType());
	EXPECT_EQ(40, p.winX());
	EXPECT_EQ(24, p.winY());
	ASSERT_EQ(2u, p.tracks().size());
	ASSERT_NE(nullptr, p.panoTrack());
	const QuickTimeParser::Track &pano = *p.panoTrack();
	EXPECT_EQ(QuickTimeParser::kTrackPanorama, pano.codecType);
	EXPECT_EQ(0x40, pano.graphicsMode); // from gmin
	EXPECT_THAT(std::vector<uint16>(pano.opcolor, pano.opcolor + 3), ElementsAre(0x8000, 0x7000, 0x6000));
	EXPECT_EQ(0xFFFE, pano.soundBalance);
	EXPECT_EQ("Gallery", pano.panoInfo.name);
	EXPECT_EQ(1u, pano.panoInfo.defNodeID);
	EXPECT_EQ(75.0f, pano.panoInfo.defZoom);
	ASSERT_EQ(2u, pano.panoInfo.nodes.size());
	EXPECT_EQ(2u, pano.panoInfo.nodes[1].nodeID);
	EXPECT_EQ(600u, pano.panoInfo.nodes[1].timestamp);

	const QuickTimeParser::Track &image = *p.tracks()[1];
	EXPECT_EQ(QuickTimeParser::kTrackVideo, image.codecType);
	EXPECT_EQ(0x40, image.graphicsMode); // from vmhd
	EXPECT_THAT(std::vector<uint16>(image.opcolor, image.opcolor + 3), ElementsAre(0x1000, 0x2000, 0x3000));

	ASSERT_EQ(2u, pano.panoSamples.size()); // the second wrapped in an stpn atom
	for (uint32 node = 1; node <= 2; ++node) {
		SCOPED_TRACE(node);
		const QuickTimeParser::PanoTrackSample &s = pano.panoSamples[node - 1];
		const QuickTimeParser::PanoSampleHeader &h = s.hdr;
		EXPECT_EQ(node, h.nodeID);
		EXPECT_EQ(std::vector<float>({90.0f + node, -5.5f, 60.0f, 0.0f, -45.0f, 10.0f, 360.0f, 45.0f, 90.0f}),
		          std::vector<float>({h.defHPan, h.defVPan, h.defZoom, h.minHPan, h.minVPan, h.minZoom, h.maxHPan,
		                              h.maxVPan, h.maxZoom}));
		EXPECT_EQ("Node " + std::to_string(node), s.stringAt(h.nameStrOffset).c_str());
		EXPECT_EQ("", s.stringAt(h.commentStrOffset));

		ASSERT_EQ(2u, s.hotSpots.size());
		const QuickTimeParser::PanoHotSpot &spot = s.hotSpots[1];
		EXPECT_EQ(2, spot.id);
		EXPECT_EQ("navg", tagString(spot.type));
		EXPECT_EQ(45.5f, spot.viewHPan);
		EXPECT_EQ(-10.0f, spot.viewVPan);
		EXPECT_EQ(-5, spot.rect.top);
		EXPECT_EQ(0, spot.rect.left);
		EXPECT_EQ(64, spot.rect.right);
		EXPECT_EQ(32, spot.rect.bottom);
		EXPECT_EQ(130, spot.mouseOverCursorID);
		EXPECT_EQ(132, spot.mouseUpCursorID);
		EXPECT_EQ("Painting", s.stringAt(spot.nameStrOffset));
		EXPECT_EQ("To the hall", s.stringAt(spot.commentStrOffset));
		EXPECT_EQ(7u, s.hotSpots[0].typeData);
		EXPECT_EQ(-1, s.hotSpots[0].mouseOverCursorID);

		// The link tables are exactly as long as their links.
		ASSERT_EQ(node == 1 ? 2u : 1u, s.links.size());
		const QuickTimeParser::PanoLink &link = s.links[0];
		EXPECT_EQ(node == 1 ? 1 : 3, link.id);
		EXPECT_EQ(node == 1 ? 2 : 1, link.toNodeID); // the low half of the stored word
		EXPECT_EQ(node == 1 ? 270.0f : 90.0f, link.toHPan);
		EXPECT_EQ("Link 0", s.stringAt(link.nameStrOffset));
		if (node == 1) {
			EXPECT_EQ(0.5f, s.links[1].toHPan);
			EXPECT_EQ(1.5f, s.links[1].toVPan);
			EXPECT_EQ(2.5f, s.links[1].toZoom);
			EXPECT_EQ("Link 1", s.stringAt(s.links[1].nameStrOffset));
		}

		ASSERT_EQ(1u, s.navs.size());
		const QuickTimeParser::PanoNavigation &nav = s.navs[0];
		EXPECT_EQ(9, nav.id);
		EXPECT_EQ(12.25f, nav.navgHPan);
		EXPECT_EQ(3.0f, nav.navgVPan);
		EXPECT_EQ(45.0f, nav.navgZoom);
		EXPECT_EQ(1, nav.zoomRect.top);
		EXPECT_EQ(4, nav.zoomRect.bottom);
		EXPECT_EQ("Zoom", s.stringAt(nav.nameStrOffset));
	}
}

TEST(QuickTimeParser, PanoramaRecordTablesMustHoldTheirRecords) {
	// A count of one record more than the atom holds refuses the table, and the movie with it.
	std::string movie = fixture("panorama.mov");
	for (const char *type : {"pHot", "pLnk", "pNav"}) {
		SCOPED_TRACE(type);
		std::string bytes = movie;
		size_t at = bytes.find(type) - 4;
		WRITE_BE_UINT16(&bytes[at + 10], READ_BE_UINT16(&bytes[at + 10]) + 1);
		TestSupport::LogCapture log;
		TestParser p;
		EXPECT_FALSE(p.parse(bytes));
		ASSERT_EQ(1u, log.warnings().size());
		EXPECT_THAT(log.warnings()[0], testing::HasSubstr("is larger than its atom"));
	}
}

TEST(QuickTimeParser, PanoramaSamplesPastTheData) {
	std::string movie = fixture("panorama.mov");
	size_t stsz = movie.find("stsz") - 4; // the panorama track comes first
	const uint32 second = READ_BE_UINT32(&movie[stsz + 8 + 12 + 4]);
	// The last sample claims more than the file holds: its records are read, the rest is junk.
	std::string longer = movie;
	WRITE_BE_UINT32(&longer[stsz + 8 + 12 + 4], second + 100000);
	TestParser p;
	ASSERT_TRUE(p.parse(longer));
	ASSERT_EQ(2u, p.panoTrack()->panoSamples.size());
	EXPECT_EQ(2u, p.panoTrack()->panoSamples[1].hdr.nodeID);
	EXPECT_EQ(1u, p.panoTrack()->panoSamples[1].links.size());
	// A sample that starts beyond the file is refused.
	size_t stco = movie.find("stco") - 4;
	std::string beyond = movie;
	WRITE_BE_UINT32(&beyond[stco + 8 + 8 + 4], (uint32)movie.size() + 10);
	TestParser q;
	EXPECT_FALSE(q.parse(beyond));
}

TEST(QuickTimeParser, ObjectMovie) {
	TestSupport::LogCapture log;
	TestParser p;
	ASSERT_TRUE(p.parse(fixture("object.mov")));
	EXPECT_EQ(std::vector<std::string>(), log.warnings());
	EXPECT_EQ(QuickTimeParser::kQtvrObject, p.qtvrType());
	const QuickTimeParser::ObjectNavigation &n = p.nav();
	EXPECT_EQ(36, n.columns);
	EXPECT_EQ(3, n.rows);
	EXPECT_EQ(36, n.loop_size);
	EXPECT_EQ(10, n.frame_duration);
	EXPECT_EQ(2, n.movie_type);
	EXPECT_EQ(4, n.loop_ticks);
	EXPECT_EQ(std::vector<float>({50.0f, 0.0f, 350.0f, 45.0f, -45.0f, 180.0f, 0.25f}),
	          std::vector<float>(
	              {n.field_of_view, n.startHPan, n.endHPan, n.endVPan, n.startVPan, n.initialHPan, n.initialVPan}));
	ASSERT_EQ(1u, p.tracks().size());
	EXPECT_EQ(QuickTimeParser::kTrackVideo, p.tracks()[0]->codecType);
}

// A damaged panorama movie (found by fuzzing) whose panorama track is retyped and dropped in
// the clean-up: it fails with the missing-track warning instead of parsing without one.
TEST(QuickTimeParser, PanoramaThatLosesItsTrackFails) {
	TestSupport::LogCapture log;
	TestParser p;
	EXPECT_FALSE(p.parse(fixture("lost-panorama-track.bin")));
	EXPECT_EQ(std::vector<std::string>({"QuickTimeParser::parsePanoramaAtoms(): No panoramic track found"}),
	          log.warnings());
}
