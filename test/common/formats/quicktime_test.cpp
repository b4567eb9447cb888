#include "common/formats/quicktime.h"

#include "common/endian.h"
#include "common/memstream.h"
#include "common/stream.h"
#include "support/log_capture.h"
#include "support/memory_archive.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef HAVE_ZLIB
#include <zlib.h>
#endif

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
		}
		return new Desc(track, format, descSize);
	}

	const Common::Array<Track *> &tracks() const { return _tracks; }
	uint32 timeScale() const { return _timeScale; }
	uint32 duration() const { return _duration; }
	Common::Rational scaleX() const { return _scaleFactorX; }
	QtvrType qtvrType() const { return _qtvrType; }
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
std::string atom(const char *type, const std::string &payload) { return be32((uint32)payload.size() + 8) + type + payload; }
std::string zeros(size_t n) { return std::string(n, '\0'); }

std::string mvhd(uint32 timeScale, uint32 duration, uint32 matrixA = 0x10000) {
	return atom("mvhd", zeros(4) + zeros(8) + be32(timeScale) + be32(duration) + be32(0x10000) + be16(0x100) + zeros(10) +
	                        be32(matrixA) + zeros(12) + be32(0x10000) + zeros(16) + zeros(28));
}
std::string tkhd(uint32 duration) {
	return atom("tkhd", zeros(4) + zeros(16) + be32(duration) + zeros(8) + zeros(8) + be32(0x10000) + zeros(12) +
	                        be32(0x20000) + zeros(16) + zeros(8));
}
std::string mdhd(uint32 timeScale, uint32 duration) {
	return atom("mdhd", zeros(4) + zeros(8) + be32(timeScale) + be32(duration) + zeros(4));
}
std::string hdlr(const char *subtype) { return atom("hdlr", zeros(4) + "mhlr" + subtype + zeros(12)); }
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
	std::string stbl = atom("stbl", stsd({"sowt"}) + table("stts", {100, 1}, 1) + table("stsc", {1, 50, 1, 2, 50, 1}, 2) +
	                                    atom("stsz", zeros(4) + be32(100) + be32(2)) + table("stco", {1000, 2000}, 2) +
	                                    table("stss", {1, 51}, 2));
	std::string minf = atom("minf", atom("smhd", zeros(4) + be16(0x100) + zeros(2)) + stbl);
	std::string mdia = atom("mdia", (withTimeScale ? mdhd(8000, 100) : std::string()) + hdlr("soun") + minf);
	std::string edts = withEdits ? atom("edts", table("elst", {300, (uint32)-1, 0x10000, 200, 0, 0x10000, 100, 0, 0x8000}, 3))
	                             : std::string();
	return atom("trak", tkhd(600) + edts + mdia);
}

TEST(QuickTimeParser, ReadsTracksAndTables) {
	std::string moov = atom("moov", mvhd(600, 1200) + audioTrak() +
	                                    atom("trak", tkhd(5) + atom("mdia", hdlr("text"))) + atom("udta", atom("XYZW", "skip")));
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
		std::string map = zeros(22) + be16(0) + be16(28) + be16((uint16)(28 + typeList.size() + refs.size())) + typeList + refs;
		fork = be32(16) + be32(16 + (uint32)data.size()) + be32((uint32)data.size()) + be32((uint32)map.size()) + data + map;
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
	std::string hugeStco = atom("moov", mvhd(600, 1) + atom("trak", tkhd(1) + atom("mdia", hdlr("soun") +
	                                                  atom("minf", atom("stbl", table("stco", {1}, 0x40000000))))));
	std::string truncatedMoov = atom("moov", mvhd(600, 1) + track);
	truncatedMoov.resize(truncatedMoov.size() - 20);
	std::string cutTrack = atom("moov", mvhd(600, 1) + track);
	// A trak that claims more than its moov holds.
	size_t trakAt = cutTrack.find("trak") - 4;
	WRITE_BE_UINT32(&cutTrack[trakAt], READ_BE_UINT32(&cutTrack[trakAt]) + 100);
	struct Case {
		const char *what;
		std::string bytes;
		std::vector<std::string> warnings;
	} cases[] = {
		{"64-bit size", be32(1) + "moov" + zeros(8), {"64 bit extended size is not supported in QuickTime"}},
		{"no movie header", atom("mdat", "abc"), {}},
		{"nested too deep", atom("moov", deep), {"QuickTimeParser: atoms nested too deep"}},
		{"count larger than its atom", hugeStco, {"QuickTimeParser: chunk offset count 1073741824 is larger than its atom"}},
		{"movie cut short", truncatedMoov, {"QuickTimeParser: atom 'moov' runs past the end of the data"}},
		{"track larger than its movie", cutTrack + atom("free", zeros(200)),
		 {"QuickTimeParser: atom 'trak' runs past its container"}},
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
	std::string two = atom("moov", mvhd(600, 1) + atom("trak", tkhd(1) + atom("mdia", hdlr("vide") + atom("minf", stbl))));
	TestParser descs;
	ASSERT_TRUE(descs.parse(two));
	EXPECT_THAT(descs.formats, ElementsAre(0x6E756C6Cu, 0x736F7774u));
	ASSERT_EQ(2u, descs.tracks()[0]->sampleDescs.size());
	EXPECT_EQ(nullptr, descs.tracks()[0]->sampleDescs[0]);
	EXPECT_NE(nullptr, descs.tracks()[0]->sampleDescs[1]);
}

std::string fixture(const std::string &name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/common/formats/quicktime/" + name, std::ios::binary);
	std::stringstream ss;
	ss << in.rdbuf();
	return ss.str();
}

std::string tagString(uint32 t) {
	char s[5] = {(char)(t >> 24), (char)(t >> 16), (char)(t >> 8), (char)t, 0};
	return s;
}

TEST(QuickTimeParser, MoviesMadeByFfmpegMatchFfprobe) {
	// "file:key=value" lines written by ffprobe when the movies were made.
	std::map<std::string, std::map<std::string, std::string>> probe;
	std::istringstream lines(fixture("ffprobe.txt"));
	std::string line;
	while (std::getline(lines, line)) {
		size_t colon = line.find(':'), eq = line.find('=');
		probe[line.substr(0, colon)][line.substr(colon + 1, eq - colon - 1)] = line.substr(eq + 1);
	}
	ASSERT_EQ(4u, probe.size());
	for (const auto &movie : probe) {
		SCOPED_TRACE(movie.first);
		const std::map<std::string, std::string> &v = movie.second;
		TestParser p;
		ASSERT_TRUE(p.parse(fixture(movie.first)));
		ASSERT_EQ(1u, p.tracks().size());
		const QuickTimeParser::Track &t = *p.tracks()[0];
		EXPECT_EQ(QuickTimeParser::kTrackAudio, t.codecType);
		ASSERT_EQ(1u, t.sampleDescs.size());
		EXPECT_EQ(v.at("codec_tag_string"), tagString(t.sampleDescs[0]->getCodecTag()));
		EXPECT_EQ(v.at("time_base"), "1/" + std::to_string(t.timeScale));
		EXPECT_EQ(v.at("duration_ts"), std::to_string(t.mediaDuration));
		EXPECT_EQ(v.at("nb_frames"), std::to_string(t.sampleCount));
		EXPECT_EQ(t.sampleCount, t.frameCount);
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
