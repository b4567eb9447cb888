// The real program plays a written game's sound through SDL's disk audio driver: the boot script
// starts the sound and waits while it runs; at the script's end the program gets SIGTERM. numpy's
// FFT finds the note at the device's pitch in two runs; the speaker's runs (Maniac's second
// version and its first, and a version-5 song through iMUSE) and the Apple II's write the same
// samples. The Commodore 64, Apple II and PC-Engine releases play on their own machines' sound
// whatever device is asked for.
#ifdef VANTREL_PROGRAM

#include "boot_script_run.h"
#include "common/types.h"
#include "game_folder.h"
#include "quarn/engine/players/sound_rig.h"
#include "support/audio/smf_bytes.h"
#include "support/outside_tool.h"
#include "test/base/startup_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int kRate = 44100;

// Sound 1 in the old bundle's form (its 4-byte header is the writer's): priority 1, channel 0
// on both devices at byte 22 plays note 36 eight times at length index 20 (96 ticks), then ends.
// hull: a command put before the notes.
std::string squareWaveGame(const std::string &hull) {
	std::string stream = hull;
	for (int i = 0; i < 8; ++i)
		stream += " 14 a4";
	stream += " 00 80";
	return "game id=maniac gid=8 version=2 pattern=%02d.LFL\n"
	       "room 1 width=320 height=128\n"
	       "  boxes hex{ 01  00 00 27 27 00 0f 00 00 }\n"
	       "  boxmatrix hex{ 00 00 }\n"
	       "  sounds 1\n"
	       "  scripts 1\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    startSound 1\n"
	       "  wait:\n"
	       "    breakHere\n"
	       "    isSoundRunning V60, 1\n"
	       "    isEqual V60, 0, wait\n"
	       "    stopObjectCode\n"
	       "}\n"
	       "script 5 asm{ stopObjectCode }\n"
	       "sound 1 room=1 hex{ 01 00 16 00 00 00 00 00 00 00 16 00 00 00 00 00 00 00" +
	       stream + " }\n";
}

std::string speakerGame() {
	return squareWaveGame("");
}

// The PCjr's default hull sets a volume too low to hear: curve 7 (50000 for 8 ticks, then 30000).
std::string pcjrGame() {
	return squareWaveGame(" f8 0e");
}

// Maniac Mansion's first version: sound 1 (after the writer's 4-byte header, the priority byte
// at 6) is one speaker chunk at mplex 3000 holding divisor 2000 for 800 ticks, then the end.
// On the PCjr the same bytes hold no chunk of its own, so only the speaker plays it.
std::string maniacV1Game() {
	std::string game = squareWaveGame("");
	game.replace(game.find("version=2"), 9, "version=1 features=xor");
	const size_t at = game.find("sound 1 room=1 hex{");
	return game.substr(0, at) + "sound 1 room=1 hex{ 00 00 01 00 00 00  00 00 b8 0b 20 03 d0 07 00 00 ff ff }\n";
}

// The AdLib's pitch of a note of Indiana Jones's player: F-number 512 (the first semitone) in
// block 4, on the OPL's 3579545 / 72 Hz sample clock, one multiple on the carrier.
const double kAdLibHz = 3579545.0 / 72 * 512 / (1 << (20 - 4));

// The same note on the Game Blaster: note + 3 = 82 gives the frequency byte of semitone 10 (226)
// and octave 82 / 12 - 3 = 3, on the chip's 7159090 Hz clock.
const double kCmsHz = (double)(7159090 << 3) / (512 * (511 - 226));

// Indiana Jones on a version-3 old bundle (rooms 84 and 98 tell it apart): sound 1's AdLib part
// is a song of one sine instrument on music channel 1 that holds note 79 (31 + 4 × 12: block 4,
// semitone 0) for 1888 / 2 music ticks at tempo 128 (236 ticks a second, about 4 s), then ends.
// The Game Blaster plays the same part, 1888 / 4 of its 118 event ticks a second. The speaker
// part is a sound that plays nothing, which neither reads.
std::string adlibSongGame(const std::string &game, std::initializer_list<int> rooms, const std::string &delay) {
	std::string song = "00 00 80 80 01 00 00 00 00 00 01 01 00 00 00 00 00 00 00";
	// The instrument: no drum registers, FM; the modulator silent, the carrier loud with an
	// instant attack and no decay.
	std::string instruments = " 00 00 00  21 3f f0 0f 00  21 00 f0 0f 00  00 00 00";
	for (int i = 1; i < 8; ++i)
		instruments += " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
	song += instruments + " 90 4f 7f " + delay + " 80 4f 00 00 ff 2f";
	std::string others;
	for (int room : rooms)
		others += "room " + std::to_string(room) + " width=320 height=128\n  entry asm{ stopObjectCode }\nend\n";
	return "game " + game +
	       " version=3 pattern=%02d.LFL\n"
	       "room 1 width=320 height=128\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n" +
	       others +
	       "charset 0 zeros{16}\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    startSound 1\n"
	       "  wait:\n"
	       "    breakHere\n"
	       "    isSoundRunning V60, 1\n"
	       "    isEqual V60, 0, wait\n"
	       "    stopObjectCode\n"
	       "}\n"
	       "sound 1 room=1 hex{ 01 00 16 00 00 00 00 00 00 00 16 00 00 00 00 00 00 00 00 80 } adlib hex{ " +
	       song + " }\n";
}

std::string indy3Game() {
	return adlibSongGame("id=indy3 gid=5", {84, 98}, "8e 60");
}

// Loom's player runs the clock at twice the tempo byte against 473 (about 255 music ticks a
// second) and waits a quarter of each delay: 4080 / 4 ticks, about 4 s again.
std::string loomGame() {
	return adlibSongGame("id=loom gid=7", {84}, "9f 70");
}

// A Maniac Mansion (or Zak) on the version-0 disks whose boot script plays sound 1 to its end
// (the writer puts the 4-byte header before the bytes given).
std::string versionZeroGame(const std::string &platform, const std::string &sound,
                            const std::string &game = "id=maniac gid=8 version=0") {
	return "game " + game + " platform=" + platform +
	       " features=xor\n"
	       "room 1 width=320 height=136\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    startSound 1\n"
	       "  wait:\n"
	       "    breakHere\n"
	       "    isSoundRunning V60, 1\n"
	       "    isEqual V60, 0, wait\n"
	       "    stopObjectCode\n"
	       "}\n"
	       "sound 1 room=1 hex{ " +
	       sound + " }\n";
}

// The C64's SID: priority 10, voice 2 in the sawtooth, one command that sets the gate, value
// 0x1000 for 120 ticks and an envelope of an instant attack held at full sustain, then the end.
std::string c64Game() {
	return versionZeroGame("c64", "0a 00 20 00 0d 00 10 78 00 00 00 00 f0 00");
}

// A C64 song (byte 4 is 7) at tempo 30: voice 0's track is note 69 of length code 4, 120 ticks,
// on the first voice template (the pulse wave with its width sweeping up from 807); voices 1
// and 2 end at once.
const char kSidSong[] = "07 1e 0c 00 0e 00 0e 00 45 84 00";

std::string c64SongGame() {
	return versionZeroGame("c64", kSidSong);
}

std::string zakC64SongGame() {
	return versionZeroGame("c64", kSidSong, "id=zak gid=16 version=0");
}

// The Apple II's symmetric wave, once: 250 + 100 / 8 periods of (1292 - 500) + (1287 - 500)
// cycles for each of eight intervals of 100, then the end.
std::string appleIIGame() {
	return versionZeroGame("apple2", "02 01 fa 64 64 64 64 64 64 64 64 ff");
}

// The PC-Engine Loom: sound 1 is the machine's own first bell, a note of 8 lengths of 15 channel
// ticks on two channels: at period 424 swelling, and an octave up fading, so that over the whole
// note the lower is the louder. Its resource is never loaded (the
// release has none to load), and a sound without one is not running to the script, so the boot
// script waits 10 s (600 jiffies) rather than asking: the bell's 4 s with a margin for an audio
// thread that falls behind real time on a loaded machine.
std::string pceGame() {
	return "game id=loom gid=7 version=3 platform=pce features=33536 pattern=%02d.LFL\n"
	       "room 1 width=320 height=128\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    startSound 1\n"
	       "    delay 88, 2, 0\n"
	       "    stopObjectCode\n"
	       "}\n"
	       "sound 1 room=1 zeros{16}\n"
	       "charset 1 zeros{16}\n";
}

// A version-5 game's sound as the PC speaker's iMUSE driver plays it: a 'SOU ' block holding only
// a 'SPK ' part, whose song sets up part 0, gives it a 23-byte speaker instrument, holds note 69
// for two seconds and ends. The instrument's first byte ends the note by itself after 250 of the
// driver's 250 ticks a second; it has no vibrato (waveform 4) and no effects.
const int kSpkNote = 69, kSpkTicks = 250;

std::string spkSong() {
	using TestSupport::bytes;
	std::string events = bytes({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}); // 120 beats a minute
	// The part set-up: on, priority 10, volume 127, pan 0, no transposition or detune, bend
	// range 2, global instrument 0.
	std::string setUp = bytes({0x00, 0xF0, 20, 0x7D, 0x00, 0x00});
	for (int b : {1, 10, 127, 0, 0, 0, 2, 0})
		setUp += bytes({b >> 4, b & 15});
	events += setUp + bytes({0xF7});
	byte instrument[23] = {};
	instrument[0] = kSpkTicks;
	instrument[4] = 4;
	std::string spk = bytes({0x00, 0xF0, 51, 0x7D, 0x10, 0x00, 0x00});
	for (byte b : instrument)
		spk += bytes({b >> 4, b & 15});
	events += spk + bytes({0xF7});
	// Two seconds are four beats of 96 ticks.
	events += bytes({0x00, 0x90, kSpkNote, 0x7F, 0x83, 0x00, 0x80, kSpkNote, 0x00}) + TestSupport::endOfTrack();
	const std::string smf = TestSupport::smfFile(0, 96, {events});
	const std::string part = "SPK " + TestSupport::be32((uint32)smf.size()) + smf;
	return "SOU " + TestSupport::be32((uint32)part.size()) + part;
}

// Monkey Island 2 is a version-5 game that may play on the speaker.
std::string spkGame() {
	return "game id=monkey2 gid=12 version=5 pattern=monkey2.%03d\n"
	       "room 1\n"
	       "  entry asm{ stopObjectCode }\n"
	       "  exit asm{ stopObjectCode }\n"
	       "end\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    startSound 1\n"
	       "  wait:\n"
	       "    breakHere\n"
	       "    isSoundRunning V101, 1\n"
	       "    isEqual V101, 0, wait\n"
	       "    stopObjectCode\n"
	       "}\n"
	       "sound 1 room=1 hex{" +
	       QuarnTest::hexPayload(spkSong()) + " }\n";
}

// The driver's divisor of a note: the frequency table's entry of its semitone (36484 × 2^(-k/192)
// at k = 16 × semitone) shifted down by its octave, (note - 24) / 12.
int spkDivisor(int note) {
	return (int)(36484 * std::pow(2.0, -16 * (note % 12) / 192.0)) >> ((note - 24) / 12);
}

struct OldSoundRow {
	const char *name;
	std::string (*game)();
	const char *target;
	const char *device;
	double hz;
	const char *platform;           // the written games' files are unknown to detection, so no platform
	double seconds;                 // how long the note is heard; 0: not checked
	bool sameSamples;               // the two runs write the same samples (else the same note and length)
	const char *settings = nullptr; // the target's own settings, one "key=value" a line
};

void PrintTo(const OldSoundRow &row, std::ostream *os) {
	*os << row.name;
}

const OldSoundRow kOldSoundRows[] = {
    // Note 36 on the speaker: the divisor table's first entry, three octaves down.
    {"Speaker", speakerGame, "maniac", "pcspk", 1193180.0 / (36484 >> 3), nullptr, 0, true},
    // Note 36 on the PCjr: its table's first period, three octaves down, on the 111860 Hz tone
    // clock; 8 notes of 96 ticks at 236 a second. Its hull moves the volume on ticks, which fall
    // 186 or 187 samples apart by the tick count since the stream began, so two runs write the
    // same samples only when the script starts the sound on the same tick: compared by pitch and
    // length.
    {"PCjr", pcjrGame, "maniac", "pcjr", 111860.0 / ((65472 >> 3) >> 6), nullptr, 8 * 96 / 236.0, false},
    // Maniac v1 on the speaker: 800 ticks of 3000 timer periods.
    {"ManiacV1", maniacV1Game, "maniac", "pcspk", 1193000.0 / 2000, nullptr, 800 * 3000 / 1193000.0, true},
    // Indiana Jones's AdLib player is its DOS release's. The note's length in timer calls: 944
    // music ticks of two calls each; Loom's 1020 of 473 / 256; 472 event ticks of two calls each;
    // at 472 and 236 calls a second.
    {"AdLib", indy3Game, "indy3", "adlib", kAdLibHz, "pc", 944.0 * 2 / 472, false},
    {"LoomAdLib", loomGame, "loom", "adlib", kAdLibHz, "pc", 1020.0 * 473 / 256 / 472, false},
    {"GameBlaster", indy3Game, "indy3", "cms", kCmsHz, nullptr, 472.0 * 2 / 236, false},
    // The SID's value 0x1000 on the NTSC clock, for 120 ticks of its 60 Hz timer; on the PAL
    // clock, for 120 ticks of its 50 Hz timer. The chip's envelope counters run from its start and
    // a tick is not a whole number of its cycles, so where in them the gate opens follows the tick
    // the script's frame reached: compared by pitch and length.
    {"C64", c64Game, "maniac", "auto", 4096 * 1022727.1429 / 16777216, nullptr, 120 / 60.0, false},
    {"C64PAL", c64Game, "maniac", "auto", 4096 * 985248.0 / 16777216, nullptr, 120 / 50.0, false, "c64_sid_type=pal\n"},
    // Note 69 of the frequency table, 13625, for 4 x 30 ticks; Zak's player is Maniac's.
    {"C64Song", c64SongGame, "maniac", "auto", 13625 * 1022727.1429 / 16777216, nullptr, 120 / 60.0, false},
    {"ZakC64Song", zakC64SongGame, "zak", "auto", 13625 * 1022727.1429 / 16777216, nullptr, 120 / 60.0, false},
    // 8 x 262 periods of 1579 cycles of the 1020484.5 Hz clock.
    {"AppleII", appleIIGame, "maniac", "auto", 1020484.5 / 1579, nullptr, 8 * 262 * 1579 / 1020484.5, true},
    // The PSG's clock over 32 steps of period 424; 240 ticks of 731 frames at 44100 Hz. The player
    // keeps every channel on from its first tick, silent or not, so each phase runs from then, and
    // a tick is not a whole number of waves: where in its wave the note starts follows the tick the
    // script's frame reached, so compared by pitch and length.
    {"PCEngine", pceGame, "loom", "auto", 3579545.0 / (32 * 424), nullptr, 240 * 731 / 44100.0, false},
    // Version 5 on the speaker through iMUSE: the tone of 1193180 / divisor Hz (integer division)
    // as long as the instrument's duration. The note starts and ends on driver ticks, and the
    // tone starts at its wave's start, so two runs write the same samples.
    {"SpeakerIMuse", spkGame, "monkey2", "pcspk", (double)(1193180 / spkDivisor(kSpkNote)), "pc", kSpkTicks / 250.0,
     true},
};

class OldSoundProgram : public testing::TestWithParam<OldSoundRow> {
protected:
	void SetUp() override {
		std::string error;
		_game = QuarnTest::writeGameFolder(GetParam().game(), "quarn-old-sound", &error);
		ASSERT_FALSE(_game.empty()) << error;
		_root = QuarnTest::makeRunFolder("quarn-old-sound-run");
		ASSERT_FALSE(_root.empty());
	}
	void TearDown() override { QuarnTest::removeFolders({_root, _game}); }

	// Runs the game on the device until the boot script ends; the 16-bit stereo frames the
	// disk driver wrote from the first audible one to the last.
	std::vector<int16> play(const std::string &device, std::string *out) {
		const std::string raw = _root + "/out-" + device + ".raw";
		bool sent = false;
		std::vector<std::string> program = {VANTREL_PROGRAM, "--debuglevel=1", "--debugflags=OPCODES",
		                                    "--config=" + _root + "/vantrel.ini"};
		// A target's own settings come from its section of the configuration.
		if (GetParam().settings)
			std::ofstream(_root + "/vantrel.ini")
			    << "[" << GetParam().target << "]\nengineid=quarn\ngameid=" << GetParam().target << "\npath=" << _game
			    << "\n"
			    << GetParam().settings;
		else
			program.push_back("--path=" + _game);
		program.push_back("--music-driver=" + device);
		program.push_back("--output-rate=" + std::to_string(kRate));
		if (GetParam().platform)
			program.push_back(std::string("--platform=") + GetParam().platform);
		program.push_back(GetParam().target);
		const StartupTest::ChildResult r = QuarnTest::runUntilBootScriptEnds(program, _root, raw, &sent);
		*out = r.out;
		EXPECT_TRUE(sent) << "the boot script ran to its end\n"
		                  << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
		EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
		std::ifstream in(raw, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::vector<int16> frames;
		size_t audible = 0;
		for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
			const int16 left = (int16)((uint8)bytes[i] | (uint8)bytes[i + 1] << 8);
			const int16 right = (int16)((uint8)bytes[i + 2] | (uint8)bytes[i + 3] << 8);
			if (frames.empty() && std::abs(left) < 64 && std::abs(right) < 64)
				continue;
			frames.push_back(left);
			frames.push_back(right);
			if (std::abs(left) >= 64 || std::abs(right) >= 64)
				audible = frames.size();
		}
		frames.resize(audible);
		return frames;
	}

	std::string _game, _root;
};

TEST_P(OldSoundProgram, SoundsAtItsNoteAndTwoRunsWriteTheSame) {
	const OldSoundRow &row = GetParam();
	// Its pitch and, where given, its length. The edges move by a timer call and the release, a
	// few milliseconds; a clock of the other game's rules would take twice or half as long.
	auto check = [&](const std::vector<int16> &heard, const std::string &out) {
		ASSERT_GT(heard.size(), 2u * kRate / 2) << "half a second is heard\n" << out;
		// The Game Blaster sounds a voice on one side only: both sides summed.
		std::vector<int16> mono(heard.size() / 2);
		for (size_t i = 0; i < mono.size(); ++i)
			mono[i] = (int16)((heard[2 * i] + heard[2 * i + 1]) / 2);
		const double hz = QuarnTest::peakFrequency(mono, 1, kRate, kRate / 20);
		if (hz >= 0)
			EXPECT_NEAR(hz, row.hz, row.hz / 100);
		if (row.seconds > 0)
			EXPECT_NEAR(heard.size() / 2.0 / kRate, row.seconds, row.seconds / 50);
	};
	std::string out;
	const std::vector<int16> first = play(row.device, &out);
	check(first, out);
	const std::vector<int16> second = play(row.device, &out);
	check(second, out);
	// The chips' own state at the note's start (their envelope and clock counters run from the
	// program's start, and the sound starts where the script's frame falls) is not the same in
	// two runs, so only the speaker is compared sample by sample.
	if (!row.sameSamples)
		return;
	// The sound's onset may fall a frame apart through the filter; from its first loud frame on
	// (half its peak: iMUSE's speaker tone is quieter than the old players') the two are the same.
	auto loud = [](const std::vector<int16> &v) {
		int peak = 0;
		for (int16 s : v)
			peak = std::max(peak, std::abs((int)s));
		size_t i = 0;
		while (i < v.size() && std::abs(v[i]) < peak / 2)
			++i;
		return i & ~(size_t)1;
	};
	// Three seconds, or a fifth of a second short of a shorter sound's end.
	const double seconds = row.seconds > 0 ? std::min(3.0, row.seconds - 0.2) : 3.0;
	const size_t a = loud(first), b = loud(second), n = 2 * (size_t)(kRate * seconds);
	ASSERT_GE(first.size(), a + n);
	ASSERT_GE(second.size(), b + n);
	size_t miss = 0;
	while (miss < n && first[a + miss] == second[b + miss])
		++miss;
	EXPECT_TRUE(std::equal(first.begin() + a, first.begin() + a + n, second.begin() + b))
	    << "two runs wrote another sound: a " << a << " b " << b << " n " << n << " sizes " << first.size() << " "
	    << second.size() << " first difference at " << miss << ": " << (miss < n ? first[a + miss] : 0) << " "
	    << (miss < n ? second[b + miss] : 0);
}

INSTANTIATE_TEST_SUITE_P(QuarnOldSounds, OldSoundProgram, testing::ValuesIn(kOldSoundRows),
                         [](const testing::TestParamInfo<OldSoundRow> &info) { return std::string(info.param.name); });

} // namespace

#endif
