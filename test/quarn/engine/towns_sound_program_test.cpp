// The real program on written FM-Towns games started with --platform=fmtowns and disk audio:
// a "TOWS" effect through Monkey Island's version-1 player and Monkey Island 2's version-2
// player, heard on the chip at the same pitch through both, as numpy's FFT finds it; and
// Monkey Island 2's song through the version-2 player, the music engine and its FM-Towns driver,
// each note at the pitch of its F-number and block. The boot script waits while the sound
// plays, so the run ends by what the program reports. A written FM-Towns Loom plays a PCM effect,
// a ripped CD track and a Euphony song, saves while the song plays, and the song goes on after
// the save is loaded at the start of another run; and two songs sound every part they play,
// parts 16 to 31 among them, each song with its own part set-up.
#ifdef VANTREL_PROGRAM

#include "boot_script_run.h"
#include "game_folder.h"
#include "song_part_set_up.h"
#include "support/audio/euphony_instrument.h"
#include "support/fixture_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

std::string be32(uint32_t v) {
	return {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
}

// A "TOWS" block in a "SOU " container: one PCM chunk of a sine 16 samples long, kind 0.
std::string towsEffect(uint32_t samples) {
	std::string h(16, '\0');
	h[1] = 10;  // priority
	h[2] = 100; // velocity, twice
	h[3] = 100;
	h[5] = 0;
	h[8] = (char)200;
	h[14] = 1;
	std::string chunk(32 + samples, '\0');
	memcpy(&chunk[0], "effect  ", 8);
	for (int i = 0; i < 4; ++i)
		chunk[12 + i] = (char)(samples >> (8 * i));
	chunk[24] = 0x36;
	chunk[25] = 0x04;
	chunk[28] = 60;
	for (uint32_t i = 0; i < samples; ++i) {
		const int v = (int)std::lround(100 * std::sin(2 * M_PI * i / 16.0));
		chunk[32 + i] = (char)(v >= 0 ? (0x80 | v) : -v);
	}
	h += chunk;
	const std::string tows = "TOWS" + be32((uint32_t)h.size()) + h;
	return "SOU " + be32((uint32_t)tows.size()) + tows;
}

class TownsProgram {
public:
	// game: "monkey" (gid 11) or "monkey2" (12); sound9: sound 9's bytes.
	TownsProgram(const char *game, int gid, const std::string &sound9) : _id(game) {
		std::string description = QuarnTest::songGameDescription(TestSupport::fixtureBytes("quarn/imuse/song.mid"));
		const std::string pc = "game id=monkey gid=11 version=5 platform=pc";
		const size_t at = description.find(pc);
		if (at == std::string::npos || description.find("sound 9 room=1 hex{") == std::string::npos) {
			_error = "the song game has changed";
			return;
		}
		description.replace(at, pc.size(),
		                    std::string("game id=") + game + " gid=" + std::to_string(gid) +
		                        " version=5 platform=fmtowns");
		const size_t pattern = description.find("pattern=monkey.%03d");
		if (pattern != std::string::npos)
			description.replace(pattern, 19, std::string("pattern=") + game + ".%03d");
		description = description.substr(0, description.find("sound 9 room=1 hex{")) + "sound 9 room=1 hex{\n";
		for (size_t i = 0; i < sound9.size(); i += 32)
			description += QuarnTest::hexPayload(sound9.substr(i, 32)) + "\n";
		description += "}\n";
		_game = QuarnTest::writeGameFolder(description, "quarn-towns-game", &_error);
		if (!_game.empty())
			_root = QuarnTest::makeRunFolder("quarn-towns-run");
	}
	~TownsProgram() { QuarnTest::removeFolders({_root, _game}); }
	bool ok() const { return !_root.empty(); }
	const std::string &error() const { return _error; }

	// watch, when given, is called with the program's process while it runs.
	StartupTest::ChildResult run(const std::string &diskFile,
	                             const std::function<void(pid_t)> &watch = std::function<void(pid_t)>()) const {
		const std::vector<std::string> args = {"timeout",
		                                       "150",
		                                       VANTREL_PROGRAM,
		                                       "-d1",
		                                       "--config=" + _root + "/vantrel.ini",
		                                       "--path=" + _game,
		                                       "--platform=fmtowns",
		                                       _id};
		const std::vector<std::string> env = QuarnTest::runEnvironment(_root, "disk", diskFile);
		auto start = [&] { StartupTest::execProgram("/usr/bin/timeout", args, env); };
		if (!watch)
			return StartupTest::runInChild(start);
		return StartupTest::runInChildWatched(
		    start, [&](const std::string &, pid_t pid) { watch(pid); }, 100);
	}
	std::string out(const char *name) const { return _root + "/" + name; }

private:
	std::string _id, _game, _root, _error;
};

std::string fileBytes(const std::string &path) {
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// The samples from the first audible one on; empty when none is.
std::string fromFirstAudible(const std::string &raw) {
	for (size_t i = 0; i + 1 < raw.size(); i += 2) {
		int16_t s;
		memcpy(&s, raw.data() + i, 2);
		if (s > 64 || s < -64)
			return raw.substr(i - i % 4);
	}
	return std::string();
}

// The song as the FM-Towns data carries it: an "ADL " part of a "SOU " container whose MIDI sets
// up its part and sends its instrument before the notes.
std::string adlSong(const std::string &smf) {
	const std::string adl = "ADL " + be32((uint32_t)smf.size()) + smf;
	return "SOU " + be32((uint32_t)adl.size()) + adl;
}

// The bytes up to the last audible sample.
size_t audibleBytes(const std::string &raw) {
	for (size_t i = raw.size() & ~(size_t)1; i >= 2; i -= 2) {
		int16_t s;
		memcpy(&s, raw.data() + i - 2, 2);
		if (s > 64 || s < -64)
			return i;
	}
	return 0;
}

// The peak frequency of the first channel of stereo 44.1 kHz samples; -1 without numpy.
double peak(const std::string &raw) {
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		return -1;
	TestSupport::TempFile file(raw, ".raw");
	std::string out;
	if (TestSupport::runTool(python + " " +
	                             TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) +
	                                                     "/test/quarn/engine/players/peak_frequency.py") +
	                             " " + TestSupport::shellQuote(file.path()) + " 2 44100",
	                         &out) != 0)
		return -1;
	return atof(out.c_str());
}

// Runs the game to its end and answers what was heard from the first audible sample on.
std::string heard(const TownsProgram &program, const char *name) {
	const std::string file = program.out(name);
	const StartupTest::ChildResult r = program.run(file);
	EXPECT_EQ(r.status, 0) << "the script quits once sound 9 has ended\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	EXPECT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
	return fromFirstAudible(fileBytes(file));
}

TEST(TownsSoundProgram, TheEffectPlaysAtOnePitchThroughBothPlayers) {
	if (!TestSupport::checkAvailable(TestSupport::runTool("python3 -c 1") == 0, "python3"))
		return;
	double pitch[2] = {};
	const char *games[2] = {"monkey", "monkey2"};
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE(games[i]);
		TownsProgram program(games[i], 11 + i, towsEffect(20000));
		ASSERT_TRUE(program.ok()) << program.error();
		const std::string sound = heard(program, "effect.raw");
		ASSERT_GT(sound.size(), 44100u * 4 / 2) << "half a second of the effect is heard";
		pitch[i] = peak(sound.substr(0, 44100 * 4 / 2));
	}
	if (pitch[0] < 0 || pitch[1] < 0)
		return;
	EXPECT_GT(pitch[0], 100.0);
	EXPECT_NEAR(pitch[0], pitch[1], pitch[0] * 0.003);
}

// The chip's pitch for a note: the driver's F-number and block on a 7670454 Hz chip.
double fNumberPitch(int note) {
	static const int fnum[12] = {726, 769, 815, 864, 915, 969, 1027, 1088, 1153, 1222, 1294, 1371};
	const int block = (note - 13) / 12;
	return fnum[(note - 13) % 12] * 7670454.0 / 144 / std::pow(2.0, 21 - block);
}

TEST(TownsSoundProgram, MonkeyIsland2sSongPlaysItsNotesAtTheirFNumbersPitches) {
	if (!TestSupport::checkAvailable(TestSupport::runTool("python3 -c 1") == 0, "python3"))
		return;
	std::vector<int> notes;
	std::istringstream line(TestSupport::fixtureBytes("quarn/imuse/towns_song.txt"));
	for (int n; line >> n;)
		notes.push_back(n);
	ASSERT_EQ(notes.size(), 3u);
	TownsProgram program("monkey2", 12, adlSong(TestSupport::fixtureBytes("quarn/imuse/towns_song.mid")));
	ASSERT_TRUE(program.ok()) << program.error();
	const size_t second = 44100 * 4;
	// Two runs start the song at another phase of the chip's timer, so they are alike to within
	// a tick (445 frames), not to the byte: as long, and each note at the same pitch.
	std::vector<double> pitches[2];
	size_t lengths[2] = {};
	for (int run = 0; run < 2; ++run) {
		SCOPED_TRACE(run);
		const std::string sound = heard(program, run ? "song2.raw" : "song1.raw");
		ASSERT_GE(sound.size(), notes.size() * second) << "the three one-second notes are heard";
		lengths[run] = audibleBytes(sound) / 4;
		for (size_t i = 0; i < notes.size(); ++i) {
			// The middle of the note: past its attack, before its release.
			pitches[run].push_back(peak(sound.substr(i * second + second / 5, second * 3 / 5)));
			if (pitches[run].back() < 0)
				return;
		}
	}
	EXPECT_NEAR((double)lengths[0], (double)lengths[1], 445.0) << "both runs sound as long";
	for (size_t i = 0; i < notes.size(); ++i) {
		SCOPED_TRACE(notes[i]);
		EXPECT_NEAR(1200 * std::log2(pitches[0][i] / fNumberPitch(notes[i])), 0.0, 5.0) << pitches[0][i] << " Hz";
		EXPECT_NEAR(1200 * std::log2(pitches[1][i] / pitches[0][i]), 0.0, 0.5) << "both runs at one pitch";
	}
}

// Ended by SIGTERM while its song plays: the music engine closes and frees its FM-Towns driver
// while the chip's timer runs it on the audio thread, and the program ends as the signal asks.
TEST(TownsSoundProgram, MonkeyIsland2EndsOnASignalWhileItsSongPlays) {
	TownsProgram program("monkey2", 12, adlSong(TestSupport::fixtureBytes("quarn/imuse/towns_song.mid")));
	ASSERT_TRUE(program.ok()) << program.error();
	const std::string file = program.out("signal.raw");
	bool sent = false;
	const StartupTest::ChildResult r = program.run(file, [&](pid_t pid) {
		if (!sent && audibleBytes(fileBytes(file)) > 0) {
			kill(pid, SIGTERM);
			sent = true;
		}
	});
	EXPECT_TRUE(sent) << "the song was heard\n" << r.out;
	// Ended by the signal, not by timeout's kill.
	EXPECT_EQ(r.status, 0) << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
}

void le16(std::string &b, size_t at, uint32_t v) {
	b[at] = (char)v;
	b[at + 1] = (char)(v >> 8);
}

void le32(std::string &b, size_t at, uint32_t v) {
	for (int i = 0; i < 4; ++i)
		b[at + i] = (char)(v >> (8 * i));
}

// Version 3's sound headers, the resource's bytes after its size and tag. A PCM effect of one
// chunk: a sine 16 samples long at the chunk's root note, priority 10.
std::string pcmEffect(uint32_t samples) {
	std::string h(16 + 32 + samples, '\0');
	le16(h, 4, 10);
	h[8] = (char)254;
	h[14] = 1;
	memcpy(&h[16], "effect  ", 8);
	le32(h, 16 + 12, samples);
	le16(h, 16 + 24, 0x0436);
	h[16 + 28] = 60;
	for (uint32_t i = 0; i < samples; ++i) {
		const int v = (int)std::lround(100 * std::sin(2 * M_PI * i / 16.0));
		h[48 + i] = (char)(v >= 0 ? (0x80 | v) : -v);
	}
	return h;
}

// Track 1 played once from its start for a second.
std::string cdTrack() {
	std::string h(24, '\0');
	h[7] = 2;
	h[8] = h[9] = (char)255;
	h[16] = 1;
	h[17] = 1;
	h[22] = 1;
	return h;
}

// One 6-byte Euphony event record.
using EupRecord = std::array<unsigned char, 6>;

// A note on a part at a tick of the first bar, with the channel nibble of its status, and its
// duration record.
std::vector<EupRecord> eupNote(int part, int tick, int key, int ticks, int channel = 0) {
	return {{(unsigned char)(0x90 | channel), (unsigned char)part, (unsigned char)(tick & 0x7F),
	         (unsigned char)(tick >> 7), (unsigned char)key, 100},
	        {0x00, (unsigned char)(ticks & 15), (unsigned char)((ticks >> 4) & 15), (unsigned char)((ticks >> 8) & 15),
	         0, 64}};
}

// A Euphony song of version 3's headers: n FM instruments, each the tests' sine, selected for
// FM channels 0 to n - 1; the parts' enable bytes and remaps as given (others enabled by 1 and
// on their own channels), its records at the tempo, looping or played once.
std::string euphonySong(const std::vector<EupRecord> &records, int tempo, bool loops,
                        const std::vector<std::pair<int, int>> &enables = {},
                        const std::vector<std::pair<int, int>> &remaps = {}, int instruments = 1) {
	std::string h(16, '\0');
	h[7] = 1;
	h[8] = h[9] = (char)254;
	h[14] = (char)instruments;
	const std::vector<uint8_t> instrument = TestSupport::euphonySineInstrument();
	for (int i = 0; i < instruments; ++i)
		h.append(instrument.begin(), instrument.end());
	const size_t p = h.size();
	h.resize(p + 150, '\0');
	for (int i = 0; i < 32; ++i) {
		h[p + i] = 1;
		h[p + 32 + i] = (char)(i & 15);
	}
	for (const auto &e : enables)
		h[p + e.first] = (char)e.second;
	for (const auto &r : remaps)
		h[p + 32 + r.first] = (char)r.second;
	for (int i = 0; i < 6; ++i)
		h[p + 136 + i] = (char)i;
	std::string track;
	for (const EupRecord &r : records)
		track.append((const char *)r.data(), r.size());
	le32(h, p + 142, (uint32_t)track.size());
	h[p + 146] = 0x33;
	h[p + 147] = (char)tempo;
	h[p + 148] = loops ? 0 : 1;
	return h + track;
}

// The Euphony driver's pitch for a note: its F-number and block on a 7670454 Hz chip.
double eupPitch(int note) {
	static const int fnum[12] = {652, 692, 732, 778, 824, 872, 924, 980, 1038, 1098, 1164, 1232};
	return fnum[(note - 13) % 12] * 7670454.0 / 144 / std::pow(2.0, 21 - (note - 13) / 12);
}

// A looping song that holds note 57 on part 0.
std::string heldNoteSong() {
	std::vector<EupRecord> records = eupNote(0, 1, 57, 200);
	records.push_back({0xFE, 0, 82, 1, 0, 0}); // the end at tick 210, and the song loops
	return euphonySong(records, 90, true);
}

// Loom for the FM-Towns with its boot script and its sounds in room 2.
std::string loomDescription(const std::string &script, const std::vector<std::pair<int, std::string>> &sounds) {
	std::string d = QuarnTest::exampleDescription("v3_256colors.txt");
	const std::vector<std::pair<std::string, std::string>> edits = {
	    {"game id=indy3 gid=5 version=3 features=v3_256colors pattern=%02d.LFL",
	     "game id=loom gid=7 version=3 features=v3_256colors platform=fmtowns pattern=%02d.LFL"},
	    {"script 1 room=2 asm{ loadRoom 2; stopObjectCode }", "script 1 room=2 asm{ " + script + " }\nroom 84\nend"},
	    // The PC-Engine release is told by its charset file 98.LFL.
	    {"charset 1 zeros{16}", "charset 2 zeros{16}"},
	};
	d = QuarnTest::editedDescription(d, edits);
	if (d.empty())
		return d;
	for (const auto &s : sounds)
		d += "sound " + std::to_string(s.first) + " room=2 hex{" + QuarnTest::hexPayload(s.second) + " }\n";
	return d;
}

// The effect (sound 3), the CD track (2) and the song (1) one after the other; the song plays a
// while, is saved in slot 1 (named by string 9) and plays a while on.
std::string effectTrackAndSongDescription() {
	return loomDescription(
	    "startSound 3; w1: breakHere; isSoundRunning V101, 3; "
	    "isNotEqual V101, 1, w1; startSound 2; move V100, 0; w2: breakHere; add V100, 1; isLess V100, 40, w2; "
	    "stopSound 2; startSound 1; move V100, 0; w3: breakHere; add V100, 1; isLess V100, 60, w3; "
	    "stringOps sub:1, B:9, s:\"song\"; saveLoadGame r:V30, B:0x81; move V100, 0; w4: breakHere; add V100, 1; "
	    "isLess V100, 60, w4; stopObjectCode",
	    {{1, heldNoteSong()}, {2, cdTrack()}, {3, pcmEffect(11025)}});
}

// The loud windows' peaks: frame and frequency.
std::vector<std::pair<long, double>> windowPeaks(const std::string &raw, int window) {
	std::vector<std::pair<long, double>> out;
	const std::string python = TestSupport::pythonWithModule("numpy");
	if (!TestSupport::checkAvailable(!python.empty(), "python3-numpy"))
		return out;
	std::string text;
	if (TestSupport::runTool(python + " " +
	                             TestSupport::shellQuote(std::string(VANTREL_SOURCE_DIR) +
	                                                     "/test/quarn/engine/players/peak_windows.py") +
	                             " " + TestSupport::shellQuote(raw) + " 44100 " + std::to_string(window),
	                         &text) != 0)
		return out;
	std::istringstream lines(text);
	long frame;
	double hz;
	while (lines >> frame >> hz)
		out.emplace_back(frame, hz);
	return out;
}

class TownsLoomProgram : public testing::Test {
protected:
	// The game of the description; the CD track beside it.
	void writeGame(const std::string &description) {
		ASSERT_FALSE(description.empty()) << "the example has changed";
		std::string error;
		_game = QuarnTest::writeGameFolder(description, "quarn-towns-loom", &error);
		ASSERT_FALSE(_game.empty()) << error;
		const std::string track = TestSupport::fixtureBytes("quarn/cd/track1.wav");
		ASSERT_FALSE(track.empty());
		std::ofstream(_game + "/track1.wav", std::ios::binary) << track;
		_root = QuarnTest::makeRunFolder("quarn-towns-loom-run");
		ASSERT_FALSE(_root.empty());
	}
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	std::string run(const std::vector<std::string> &options, const std::string &raw) {
		std::vector<std::string> argv = {
		    VANTREL_PROGRAM,   "--debuglevel=1",      "--debugflags=OPCODES", "--config=" + _root + "/vantrel.ini",
		    "--path=" + _game, "--savepath=" + _root, "--platform=fmtowns"};
		argv.insert(argv.end(), options.begin(), options.end());
		argv.push_back("loom");
		bool ended = false;
		const StartupTest::ChildResult r = QuarnTest::runUntilBootScriptEnds(argv, _root, raw, &ended);
		const std::string tail = r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
		EXPECT_TRUE(ended) << "the boot script ran to its end\n" << tail;
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		const size_t warned = r.out.find("WARNING");
		EXPECT_EQ(warned, std::string::npos) << r.out.substr(warned, r.out.find('\n', warned) - warned);
		return r.out;
	}

	std::string _game, _root;
};

// Whether some loud window peaks within 5 cents of hz.
bool heardAt(const std::vector<std::pair<long, double>> &peaks, double hz) {
	for (const auto &p : peaks)
		if (std::fabs(1200 * std::log2(p.second / hz)) < 5)
			return true;
	return false;
}

TEST_F(TownsLoomProgram, TheEffectTheCDTrackAndTheSongPlayAndTheSongGoesOnAfterALoad) {
	ASSERT_NO_FATAL_FAILURE(writeGame(effectTrackAndSongDescription()));
	const std::string first = _root + "/first.raw";
	run({}, first);
	struct stat st;
	ASSERT_EQ(stat((_root + "/loom.s01").c_str(), &st), 0) << "the game saved in slot 1";
	const int window = 44100 / 5;
	const std::vector<std::pair<long, double>> peaks = windowPeaks(first, window);
	if (peaks.empty() && TestSupport::pythonWithModule("numpy").empty())
		return;
	const double song = eupPitch(57);
	ASSERT_FALSE(peaks.empty());
	EXPECT_FALSE(heardAt({peaks[0]}, 440.0) || heardAt({peaks[0]}, song)) << "the effect comes first";
	EXPECT_TRUE(heardAt(peaks, 440.0)) << "the CD track";
	EXPECT_TRUE(heardAt(peaks, song)) << "the song";

	const std::string loaded = _root + "/loaded.raw";
	run({"--save-slot=1"}, loaded);
	const std::vector<std::pair<long, double>> after = windowPeaks(loaded, window);
	ASSERT_FALSE(after.empty()) << "the song is heard after the load";
	// The first loud window may be the one the note starts in, which reads a little off.
	EXPECT_LT(std::fabs(1200 * std::log2(after[0].second / song)), 25)
	    << after[0].second << " Hz: the song goes on first";
	EXPECT_TRUE(heardAt({after.begin(), after.begin() + std::min<size_t>(2, after.size())}, song))
	    << "the song at its pitch within the first two windows";
	EXPECT_FALSE(heardAt(after, 440.0)) << "the CD track had ended before the save";
}

// The first and last frames of the loud windows that peak at the note's pitch; -1 when none does.
std::pair<long, long> heardSpan(const std::vector<std::pair<long, double>> &peaks, int note) {
	std::pair<long, long> span = {-1, -1};
	for (const auto &p : peaks)
		if (heardAt({p}, eupPitch(note))) {
			if (span.first < 0)
				span.first = p.first;
			span.second = p.first;
		}
	return span;
}

// Song 1 plays one note after another on parts 0, 15, 16 and 31, whose enable bytes are 1 or
// 0xFF and whose remaps route them to FM channels 0 to 3 (part 31's 0xFF keeps the channel of
// its status); it disables part 5, whose note stays silent, and an event sets part 6's type to 0,
// which sends nowhere. Song 2, played after it, enables every part with 1 and plays part 5 and
// then part 6: its start sets up all 32 parts again.
TEST_F(TownsLoomProgram, EverySongPartSoundsAndASongSetsUpItsOwnParts) {
	std::vector<EupRecord> first = {{0xFC, 6, 0, 0, 1, 0}};
	for (const auto &n : std::vector<std::array<int, 4>>{
	         {0, 1, 57, 0}, {5, 1, 72, 5}, {15, 95, 60, 0}, {16, 189, 64, 0}, {31, 283, 67, 3}}) {
		const std::vector<EupRecord> note = eupNote(n[0], n[1], n[2], 85, n[3]);
		first.insert(first.end(), note.begin(), note.end());
	}
	first.push_back({0xFE, 0, 380 & 0x7F, 380 >> 7, 0, 0});
	std::vector<EupRecord> second = eupNote(5, 1, 72, 85, 5);
	const std::vector<EupRecord> partSix = eupNote(6, 95, 69, 85, 6);
	second.insert(second.end(), partSix.begin(), partSix.end());
	second.push_back({0xFE, 0, 190 & 0x7F, 190 >> 7, 0, 0});
	const std::string script = "startSound 1; w1: breakHere; isSoundRunning V101, 1; isNotEqual V101, 1, w1; "
	                           "startSound 2; w2: breakHere; isSoundRunning V101, 2; isNotEqual V101, 1, w2; "
	                           "stopObjectCode";
	ASSERT_NO_FATAL_FAILURE(writeGame(loomDescription(
	    script,
	    {{1, euphonySong(first, 60, false, {{5, 0}, {15, 0xFF}, {31, 0xFF}}, {{15, 1}, {16, 2}, {31, 0xFF}}, 6)},
	     {2, euphonySong(second, 60, false, {}, {{6, 4}}, 6)}})));
	const std::string raw = _root + "/parts.raw";
	run({}, raw);
	const std::vector<std::pair<long, double>> peaks = windowPeaks(raw, 44100 / 5);
	if (peaks.empty() && TestSupport::pythonWithModule("numpy").empty())
		return;
	long last = -1;
	for (const auto &part : std::vector<std::pair<int, int>>{{0, 57}, {15, 60}, {16, 64}, {31, 67}}) {
		const std::pair<long, long> span = heardSpan(peaks, part.second);
		EXPECT_GT(span.first, last) << "part " << part.first << " sounds after the one before";
		last = std::max(last, span.second);
	}
	const std::pair<long, long> five = heardSpan(peaks, 72), six = heardSpan(peaks, 69);
	EXPECT_GT(five.first, last) << "part 5 sounds only in the second song";
	EXPECT_GT(six.first, five.first) << "part 6 sounds in the second song after part 5";
}

} // namespace

#endif
