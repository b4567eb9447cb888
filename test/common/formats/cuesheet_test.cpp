/*
 * Checks that CueSheet turns the text of a cue sheet into files, tracks and metadata, and that
 * lines it cannot use give exact warnings. Parsing happens in the constructor, so a LogCapture has
 * to be created before the CueSheet whose warnings it should hold. Positions are written as
 * minutes, seconds and frames and kept as frame counts, with 75 frames to a second and 4500 to a
 * minute. The last test compares the positions with those of the cuebreakpoints tool, or with
 * values read straight from the text when the tool is not there.
 */
#include "common/formats/cuesheet.h"

#include "common/memstream.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Common::CueSheet;
using testing::ElementsAre;
using testing::IsEmpty;
using TestSupport::LogCapture;

// Shared by several tests, which rely on its numbers. It mixes quoted and bare names, CRLF line
// ends, both comment styles and two FILE entries, and its positions keep rising from the first
// file into the second.
const char kSheet[] = "REM GENRE Adventure\r\n"
                      "REM DATE 1991\r\n"
                      "REM COMMENT \"made by hand\"\r\n"
                      "CATALOG 0123456789012\r\n"
                      "PERFORMER \"The Studio\"\r\n"
                      "TITLE \"Quest Disc\"\r\n"
                      "FILE \"disc image.bin\" BINARY\r\n"
                      "  TRACK 01 MODE1/2352\r\n"
                      "    TITLE Data\r\n"
                      "    INDEX 01 00:00:00\r\n"
                      "  TRACK 02 AUDIO\r\n"
                      "    PERFORMER \"Band Name\"\r\n"
                      "    FLAGS DCP PRE\r\n"
                      "    INDEX 00 10:20:30\r\n"
                      "    INDEX 01 10:22:30\r\n"
                      "; a comment line\r\n"
                      "// another\r\n"
                      "FILE track03.wav WAVE\r\n"
                      "  TRACK 03 AUDIO\r\n"
                      "    PREGAP 00:02:00\r\n"
                      "    INDEX 01 20:00:74\r\n";

TEST(CueSheetTest, ReadsFilesTracksAndMetadata) {
	LogCapture log;
	CueSheet cue(kSheet);
	EXPECT_THAT(log.warnings(), IsEmpty());

	EXPECT_EQ(cue.title(), "Quest Disc");
	EXPECT_EQ(cue.performer(), "The Studio");
	EXPECT_EQ(cue.catalog(), "0123456789012");
	EXPECT_EQ(cue.genre(), "Adventure");
	EXPECT_EQ(cue.date(), "1991");

	Common::Array<CueSheet::CueFile> files = cue.files();
	ASSERT_EQ(files.size(), 2u);
	EXPECT_EQ(files[0].name, "disc image.bin");
	EXPECT_EQ(files[0].type, CueSheet::kCueFileTypeBinary);
	EXPECT_EQ(files[1].name, "track03.wav");
	EXPECT_EQ(files[1].type, CueSheet::kCueFileTypeWave);

	Common::Array<CueSheet::CueTrack> tracks = cue.tracks();
	ASSERT_EQ(tracks.size(), 3u);
	EXPECT_EQ(tracks[0].number, 1);
	EXPECT_EQ(tracks[0].type, CueSheet::kCueTrackTypeMode1_2352);
	EXPECT_EQ(tracks[0].title, "Data");
	// The array is indexed by INDEX number. Track 1 has no INDEX 00, so slot 0 holds -1 for
	// absent, while the 0 in slot 1 is a real position.
	EXPECT_THAT(std::vector<int32>(tracks[0].indices.begin(), tracks[0].indices.end()), ElementsAre(-1, 0));
	EXPECT_EQ(tracks[1].file, "disc image.bin");
	EXPECT_EQ(tracks[1].performer, "Band Name");
	EXPECT_EQ(tracks[1].flags, CueSheet::kCueTrackFlagDCP | CueSheet::kCueTrackFlagPre);
	// 10:20:30 is 45000 + 1500 + 30 = 46530 frames; INDEX 01 is two seconds later, at 46680.
	EXPECT_THAT(std::vector<int32>(tracks[1].indices.begin(), tracks[1].indices.end()),
	            ElementsAre(10 * 4500 + 20 * 75 + 30, 10 * 4500 + 22 * 75 + 30));
	EXPECT_EQ(tracks[2].file, "track03.wav");
	EXPECT_EQ(tracks[2].fileType, CueSheet::kCueFileTypeWave);
	// Two seconds of pregap at 75 frames each.
	EXPECT_EQ(tracks[2].pregap, 150);
	EXPECT_EQ(tracks[2].size, 2352);

	// getTrack() takes the track number from the sheet, not a position in the array, and gives
	// null for a number that does not exist.
	ASSERT_TRUE(cue.getTrack(2));
	EXPECT_EQ(cue.getTrack(2)->number, 2);
	EXPECT_FALSE(cue.getTrack(4));
}

TEST(CueSheetTest, SectorSizesFollowTheTrackType) {
	const struct {
		const char *type;
		// The plain number behind the track type, so putting a new type between existing ones in
		// the enum fails this test.
		int value;
		int size;
	} rows[] = {
	    {"AUDIO", 0, 2352},      {"CDG", 1, 2448},        {"MODE1_RAW", 2, 2352},  {"MODE1/2048", 3, 2048},
	    {"MODE1/2352", 4, 2352}, {"MODE2_RAW", 5, 2352},  {"MODE2/2048", 6, 2048}, {"MODE2/2324", 7, 2324},
	    {"MODE2/2336", 8, 2336}, {"MODE2/2352", 9, 2352}, {"CDI/2336", 10, 2336},  {"CDI/2352", 11, 2352},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.type);
		CueSheet cue((std::string("FILE a.bin BINARY\nTRACK 01 ") + row.type + "\nINDEX 01 00:00:00\n").c_str());
		ASSERT_EQ(cue.tracks().size(), 1u);
		EXPECT_EQ(cue.tracks()[0].type, row.value);
		EXPECT_EQ(cue.tracks()[0].size, row.size);
	}
}

TEST(CueSheetTest, TrackAtFrame) {
	LogCapture log;
	CueSheet cue(kSheet);
	// These are frames 46530, 46680 and 90074. A track begins at the first index it has and lasts
	// until the next track begins; the last one has no end, so even a frame far behind it still
	// belongs to track 3.
	const int t2Index0 = 10 * 4500 + 20 * 75 + 30, t2Index1 = t2Index0 + 150, t3 = 20 * 4500 + 74;
	const struct {
		int frame;
		int track; // 0: none
	} rows[] = {
	    {0, 1},
	    {t2Index0 - 1, 1}, // between track 1's INDEX 01 and track 2's INDEX 00
	    {t2Index0, 2},     // pregap of track 2
	    {t2Index1 - 1, 2},
	    {t2Index1, 2},
	    {t3 - 1, 2},
	    {t3, 3}, // the start of the last track's last index
	    {t3 + 1000000, 3},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.frame);
		CueSheet::CueTrack *track = cue.getTrackAtFrame(row.frame);
		ASSERT_TRUE(track);
		EXPECT_EQ(track->number, row.track);
	}
	EXPECT_THAT(log.warnings(), IsEmpty());

	// Before the first track: nothing, with the gap warning.
	CueSheet late("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:10:00\n");
	EXPECT_FALSE(late.getTrackAtFrame(5));
	// The capture was still empty after the loop above, so this single warning comes from the
	// lookup of frame 5.
	EXPECT_THAT(log.warnings(),
	            ElementsAre("CueSheet::getTrackAtFrame: Not returning a track; does the cuesheet have a gap between "
	                        "indices?"));

	CueSheet empty("");
	EXPECT_FALSE(empty.getTrackAtFrame(0));
}

TEST(CueSheetTest, MSFValues) {
	LogCapture log;
	CueSheet cue("");
	EXPECT_EQ(cue.parseMSF("00:02:00"), 150);
	EXPECT_EQ(cue.parseMSF("79:59:74"), 79 * 4500 + 59 * 75 + 74);
	EXPECT_THAT(log.warnings(), IsEmpty());
	// A value with parts left out is still used as far as it can be read: one minute and two
	// seconds are 4500 + 150 = 4650, together with a warning.
	EXPECT_EQ(cue.parseMSF("1:2"), 4650);
	EXPECT_EQ(cue.parseMSF("x"), 0);
	// Far out of range: clamped, not overflowed.
	EXPECT_EQ(cue.parseMSF("2147483647:59:74"), 2147483647);
	// Just two warnings: the clamped value above is limited to the largest 32-bit number without
	// one.
	EXPECT_THAT(log.warnings(), ElementsAre("Malformed MSF at line 0: 1:2", "Malformed MSF at line 0: x"));

	CueSheet sheet("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 1:2\n");
	// The incomplete position is stored in the track as well, not dropped with the warning.
	EXPECT_EQ(sheet.tracks()[0].indices[1], 4650);
}

TEST(CueSheetTest, UnknownKeywordsWarnAndAreSkipped) {
	LogCapture log;
	CueSheet cue("WHATEVER x\n"
	             "REM REPLAYGAIN 1\n"
	             "FILE a.ogg OGG\n"
	             "REM in a file\n"
	             "TRACK 01 MODE3\n"
	             "FLAGS DCP BOGUS PRE\n"
	             "ISRC ABC\n"
	             "INDEX 01 00:00:00\n");
	// Line numbers count from 0, and the order follows the sheet. REM is accepted before the first
	// FILE, but inside a file it is reported as an unprocessed command.
	EXPECT_THAT(log.warnings(), ElementsAre("CueSheet: Unprocessed command WHATEVER at line 0",
	                                        "CueSheet: Unprocessed REM subcommand REPLAYGAIN at line 1",
	                                        "CueSheet::lookupInTable(): Unknown lookup token OGG at line 2",
	                                        "CueSheet: Unprocessed file command REM at line 3",
	                                        "CueSheet::lookupInTable(): Unknown lookup token MODE3 at line 4",
	                                        "CueSheet::lookupInTable(): Unknown lookup token BOGUS at line 5",
	                                        "CueSheet: Unprocessed track command ISRC at line 6"));
	ASSERT_EQ(cue.tracks().size(), 1u);
	EXPECT_EQ(cue.files()[0].type, CueSheet::kUnknownType);
	EXPECT_EQ(cue.tracks()[0].type, CueSheet::kUnknownType);
	// An unknown track type still gets a sector size, 2352.
	EXPECT_EQ(cue.tracks()[0].size, 2352);
	// The unknown flag between them is left out, and PRE behind it is still read.
	EXPECT_EQ(cue.tracks()[0].flags, CueSheet::kCueTrackFlagDCP | CueSheet::kCueTrackFlagPre);
	EXPECT_EQ(cue.tracks()[0].indices[1], 0);
}

TEST(CueSheetTest, TrackAndIndexNumbersOutsideTheFormatAreRefused) {
	const struct {
		const char *sheet;
		const char *warning;
		// The number of tracks left after the refused line. The expected number is always one more
		// than the tracks accepted so far and does not start again with a new FILE.
		size_t tracks;
	} rows[] = {
	    {"FILE a.bin BINARY\nTRACK 05 AUDIO\nINDEX 01 00:00:00\n",
	     "CueSheet: Incorrect track number. Expected 1 but got 5 at line 1", 0},
	    {"FILE a.bin BINARY\nTRACK 00 AUDIO\n", "CueSheet: Incorrect track number. Expected 1 but got 0 at line 1", 0},
	    {"FILE a.bin BINARY\nTRACK -3 AUDIO\n", "CueSheet: Incorrect track number. Expected 1 but got -3 at line 1", 0},
	    {"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 AUDIO\nINDEX 01 00:01:00\n",
	     "CueSheet: Incorrect track number. Expected 2 but got 3 at line 3", 1},
	    // The first track of a second file is checked too.
	    {"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nFILE b.bin BINARY\nTRACK 07 AUDIO\n",
	     "CueSheet: Incorrect track number. Expected 2 but got 7 at line 4", 1},
	    {"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX -1 00:01:00\n", "CueSheet: Index number -1 out of range at line 2",
	     1},
	    {"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 1000000000 00:01:00\n",
	     "CueSheet: Index number 1000000000 out of range at line 2", 1},
	    {"FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 100 00:01:00\n", "CueSheet: Index number 100 out of range at line 2",
	     1},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.sheet);
		// A capture for each row, so that one sheet's warnings do not count for the next.
		LogCapture log;
		CueSheet cue(row.sheet);
		// Exactly one warning is allowed, so an INDEX line that follows a refused TRACK must not
		// add another.
		EXPECT_THAT(log.warnings(), ElementsAre(row.warning));
		EXPECT_EQ(cue.tracks().size(), row.tracks);
		// A refused line changes nothing already read.
		if (row.tracks == 1 && std::string(row.sheet).find("INDEX 01 00:00:00") != std::string::npos) {
			// In the sheet that jumps to track 3, the INDEX 01 00:01:00 after the refused TRACK
			// must not land in track 1, whose slot 1 would then be 75 instead of 0.
			const Common::Array<int32> indices = cue.tracks()[0].indices;
			EXPECT_THAT(std::vector<int32>(indices.begin(), indices.end()), ElementsAre(-1, 0));
		}
	}

	// A track of 99 entries of INDEX fits.
	std::string sheet = "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 99 00:00:01\n";
	LogCapture log;
	CueSheet cue(sheet.c_str());
	EXPECT_THAT(log.warnings(), IsEmpty());
	// Slots run from 0 to 99, hence 100 entries. 99 is the highest index accepted; the table above
	// has INDEX 100 refused.
	EXPECT_EQ(cue.tracks()[0].indices.size(), 100u);
	EXPECT_EQ(cue.tracks()[0].indices[99], 1);
}

TEST(CueSheetTest, FileNamesStayInTheSheetsFolder) {
	const struct {
		const char *name;
		// A name is kept if it stays below the sheet's folder. Absolute paths, drive letters and a
		// ".." part that climbs out are refused, with either kind of slash. "..x.bin" is an
		// ordinary name, because its dots are only the beginning of a part.
		bool kept;
	} rows[] = {
	    {"\"disc image.bin\"", true}, {"sub/track.wav", true}, {"..x.bin", true},
	    {"/etc/passwd", false},       {"../up.bin", false},    {"a/../../b.bin", false},
	    {"\"..\\up.bin\"", false},    {"C:\\disc.bin", false}, {"\\\\server\\x", false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		LogCapture log;
		CueSheet cue((std::string("FILE ") + row.name + " BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n").c_str());
		ASSERT_EQ(cue.files().size(), 1u);
		ASSERT_EQ(cue.tracks().size(), 1u); // numbering goes on either way
		// A refused name does not remove the FILE entry: it stays with an empty name, and its
		// track carries the same empty name, so code using the sheet has to expect one.
		EXPECT_EQ(cue.files()[0].name.empty(), !row.kept);
		EXPECT_EQ(cue.tracks()[0].file, cue.files()[0].name);
		EXPECT_EQ(log.warnings().size(), row.kept ? 0u : 1u);
	}
}

TEST(CueSheetTest, ReadsFromAStream) {
	LogCapture log;
	// The size leaves out the zero byte that ends the literal, so the stream holds the text alone.
	Common::MemoryReadStream stream((const byte *)kSheet, sizeof(kSheet) - 1);
	CueSheet cue(&stream);
	EXPECT_EQ(cue.tracks().size(), 3u);
	EXPECT_EQ(cue.title(), "Quest Disc");
}

// Reads the tool's form, which has a dot before the frames: "3:14.40" is 13500 + 1050 + 40 =
// 14590. A line in another form gives -1, which makes the comparison fail instead of being passed
// over.
int msfToFrames(const std::string &msf) {
	int m = 0, s = 0, f = 0;
	if (sscanf(msf.c_str(), "%d:%d.%d", &m, &s, &f) != 3)
		return -1;
	return m * 4500 + s * 75 + f;
}

// Every INDEX 00 and 01 after the first track: what cuebreakpoints --split-gaps prints.
std::vector<int> ourBreakpoints(const CueSheet &cue) {
	std::vector<int> out;
	Common::Array<CueSheet::CueTrack> tracks = cue.tracks();
	// Starts at the second track, since the start of the first is no break. The two limits on j
	// keep to INDEX 00 and 01 and to slots that exist, and -1 marks an index the sheet does not
	// have. The second sheet below gives 14440, 14590, 31500, 44999 and 45149.
	for (uint i = 1; i < tracks.size(); ++i)
		for (uint j = 0; j < tracks[i].indices.size() && j < 2; ++j)
			if (tracks[i].indices[j] >= 0)
				out.push_back(tracks[i].indices[j]);
	return out;
}

TEST(CueSheetTest, BreakpointsAgreeWithCuetools) {
	const std::string sheets[] = {
	    kSheet,
	    "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2048\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 00 "
	    "03:12:40\n    INDEX 01 03:14:40\n  TRACK 03 AUDIO\n    INDEX 01 07:00:00\n  TRACK 04 AUDIO\n    INDEX 00 "
	    "09:59:74\n    INDEX 01 10:01:74\n",
	};
	const bool haveTool = TestSupport::requireTool("cuebreakpoints");
	for (const std::string &text : sheets) {
		LogCapture log;
		CueSheet cue(text.c_str());
		std::vector<int> expected;
		if (haveTool) {
			// The file must exist until the tool has run, so it is declared in the same block as
			// the call.
			TestSupport::TempFile file(text, ".cue");
			std::string out;
			// Error output is thrown away so that out holds nothing but breakpoints, one to a
			// line.
			ASSERT_EQ(TestSupport::runTool(
			              "cuebreakpoints --split-gaps " + TestSupport::shellQuote(file.path()) + " 2>/dev/null", &out),
			          0);
			for (const std::string &line : TestSupport::splitLines(out))
				expected.push_back(msfToFrames(line));
		} else {
			// Without the tool: the frames from the sheet's own MSF values.
			size_t at = 0;
			int track = 0;
			const std::string marker = "INDEX 0";
			// Goes through the text line by line. After the last line nl is npos and at wraps to
			// 0, but the condition ends the loop before at is used again.
			for (size_t nl = 0; nl != std::string::npos; at = nl + 1) {
				nl = text.find('\n', at);
				const std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
				// The search respects case, so "FILE track03.wav" does not count as a track.
				if (line.find("TRACK") != std::string::npos)
					++track;
				size_t idx = line.find(marker);
				// Leaves out the first track, as ourBreakpoints() does.
				if (idx != std::string::npos && track > 1) {
					int m, s, f;
					// The marker ends after the first digit of the index number; the 2 steps over
					// the second digit and the space. In "INDEX 01 10:22:30" reading then starts
					// at "10:22:30".
					sscanf(line.c_str() + idx + marker.size() + 2, "%d:%d:%d", &m, &s, &f);
					expected.push_back(m * 4500 + s * 75 + f);
				}
			}
		}
		// Compares order as well as values; both lists follow the order of the sheet.
		EXPECT_EQ(ourBreakpoints(cue), expected);
	}
}

} // namespace
