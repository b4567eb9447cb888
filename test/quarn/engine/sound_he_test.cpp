// The HE sound front end and its mixer on written HE 60 and HE 70 games: the start queue with
// its priorities and talkie rules, the samples each channel feeds (fade-ins, WAVE resources
// against sox's decode, replacement files), early end reports, songs spooled from the music
// file and voice lines from the speech file, and the damaged data each refuses.
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/searchman.h"
#include "common/system.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/he/sound_he.h"
#include "engines/quarn/resource/resource.h"
#include "resource_game.h"
#include "script_rig.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ScriptRig;
using QuarnTest::WrittenGame;
using Bytes = std::vector<byte>;

// Most significant byte first, as the tags' size fields in digital() need it: 300 becomes 00 00 01
// 2C. The RIFF files and the song table take le32() instead, and mixing the two up gives sizes the
// loader can't use.
void be32(Bytes &b, uint32 v) {
	for (int s = 24; s >= 0; s -= 8)
		b.push_back((byte)(v >> s));
}
void le32(Bytes &b, uint32 v) {
	for (int s = 0; s < 32; s += 8)
		b.push_back((byte)(v >> s));
}

// A digital sound resource: header, a 24-byte HSHD with priority and rate, then SDAT.
Bytes digital(const char *tag, int priority, int rate, const Bytes &samples, bool withSDAT = true) {
	// Byte layout of the result: tag 0-3, total size 4-7, HSHD tag 8-11, its size 12-15, its data
	// 16-31, SDAT tag 32-35, its size 36-39, samples from 40. Tests below count on the samples
	// starting at 40 and patch bytes by these positions, so a change here moves them too.
	Bytes b(tag, tag + 4);
	be32(b, (uint32)(8 + 24 + 8 + samples.size()));
	b.insert(b.end(), {'H', 'S', 'H', 'D'});
	// Block sizes count their own 8 bytes of tag and size, so 24 means 16 bytes of data. The SDAT
	// size below follows the same rule.
	be32(b, 24);
	Bytes hshd(16, 0);
	// Priority is one byte, at 18 of the resource. The rate is little-endian although the sizes
	// around it are big-endian: 11025 is 0x2B11, stored as 11 2B at bytes 22 and 23.
	hshd[2] = (byte)priority;
	hshd[6] = (byte)rate;
	hshd[7] = (byte)(rate >> 8);
	b.insert(b.end(), hshd.begin(), hshd.end());
	if (withSDAT)
		b.insert(b.end(), {'S', 'D', 'A', 'T'});
	else
		b.insert(b.end(), {'S', 'D', 'A', 'X'});
	be32(b, (uint32)(8 + samples.size()));
	b.insert(b.end(), samples.begin(), samples.end());
	return b;
}

// The game files hold a WAVE sound as its RIFF file; the loader puts the "WSOU" header before it.
Bytes wsou(const std::string &wav) {
	return Bytes(wav.begin(), wav.end());
}

std::string hex(const Bytes &b) {
	std::string s;
	// Room for the space, two digits and the terminating zero that snprintf writes.
	char t[4];
	for (byte v : b) {
		snprintf(t, sizeof(t), " %02x", v);
		s += t;
	}
	return s;
}

Bytes flat(int n, byte v) {
	return Bytes((size_t)n, v);
}

Bytes fixture(const std::string &name) {
	const std::string s = TestSupport::fixtureBytes("quarn/he_sound/" + name);
	return Bytes(s.begin(), s.end());
}

std::vector<int16> s16(const std::string &name) {
	const std::string s = TestSupport::fixtureBytes("quarn/he_sound/" + name);
	// Two bytes, low one first, make a sample; an odd last byte would be dropped by the division.
	std::vector<int16> out(s.size() / 2);
	for (size_t i = 0; i < out.size(); ++i)
		out[i] = (int16)((byte)s[2 * i] | (byte)s[2 * i + 1] << 8);
	return out;
}

// A RIFF WAVE file from chunks given as id and data.
std::string riff(const std::vector<std::pair<std::string, Bytes>> &chunks) {
	Bytes body = {'W', 'A', 'V', 'E'};
	for (const auto &c : chunks) {
		body.insert(body.end(), c.first.begin(), c.first.end());
		// The size field keeps the length without the pad byte that follows odd data, as RIFF
		// wants it, while the RIFF size further down does include the padding.
		le32(body, (uint32)c.second.size());
		body.insert(body.end(), c.second.begin(), c.second.end());
		if (c.second.size() & 1)
			body.push_back(0);
	}
	Bytes b = {'R', 'I', 'F', 'F'};
	le32(b, (uint32)body.size());
	b.insert(b.end(), body.begin(), body.end());
	return std::string(b.begin(), b.end());
}

// The 16-byte format block. Format, channels, block size and bits are written as a low byte and a
// zero, so they must stay under 256. With bits 0 the byte rate and the block size come out 0 as
// well, which is what kZeroBits feeds the loader.
Bytes fmt(int format, int channels, int rate, int bits) {
	Bytes b;
	b.push_back((byte)format), b.push_back(0);
	b.push_back((byte)channels), b.push_back(0);
	le32(b, (uint32)rate);
	le32(b, (uint32)(rate * channels * bits / 8));
	b.push_back((byte)(channels * bits / 8)), b.push_back(0);
	b.push_back((byte)bits), b.push_back(0);
	return b;
}

// Sound numbers of the games below.
enum {
	// Sound 1 is not in this list: it is the talkie, which tests create in place or playVoice()
	// queues.
	kLow = 2,     // priority 10
	kHigh = 3,    // priority 200
	kEqual = 4,   // priority 10
	kMusic = 5,   // MRAW
	kShort = 6,   // 40 samples
	kNoSDAT = 7,  // no SDAT block
	kOdd = 8,     // unknown tag
	kWave8 = 9,   // sox's 8-bit WAVE
	kWave16 = 10, // sox's 16-bit stereo WAVE
	kZeroBits = 11,
	kDataFirst = 12,
	kLongChunk = 13,
	kLoop = 14,
	kBigSDAT = 15, // SDAT claims more than it holds
	kMidi = 16,
	kSongBase = 40 // songs are numbered from the sound count on
};

// Builds the description WrittenGame makes a game from: the id line, a limit of 40 sounds, one
// room whose scripts stop at once, and the sounds as hex. The limit has to agree with kSongBase,
// since numbers from the sound count on are looked up as songs. A value of he other than 70 gives
// the HE 60 game.
std::string gameText(int he) {
	std::string d = he == 70 ? "game id=puttmoon gid=21 version=6 he=70 platform=windows features=xor pattern=puttmoon "
	                           "method=kGenHEPc\n"
	                         : "game id=puttputt gid=18 version=6 he=60 platform=windows features=xor pattern=puttputt "
	                           "method=kGenHEPc\n";
	d += "maxs sounds=40\nroom 1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n";
	Bytes ramp;
	// The cast wraps the ramp at 256: sample 36 is 252 and sample 37 is 259 - 256 = 3. The MRAW
	// test works out its expected values from the same formula.
	for (int i = 0; i < 300; ++i)
		ramp.push_back((byte)(i * 7));
	const Bytes digi = fixture("digi.u8");
	const struct {
		int n;
		Bytes res;
	} sounds[] = {
	    {kLow, digital("DIGI", 10, 11025, digi)},
	    {kHigh, digital("DIGI", 200, 22050, ramp)},
	    {kEqual, digital("TALK", 10, 11025, ramp)},
	    {kMusic, digital("MRAW", 50, 11025, ramp)},
	    {kShort, digital("DIGI", 10, 11025, flat(40, 0xF0))},
	    {kNoSDAT, digital("DIGI", 10, 11025, ramp, false)},
	    {kOdd, digital("ODDS", 10, 11025, ramp)},
	    {kWave8, wsou(TestSupport::fixtureBytes("quarn/he_sound/tone8.wav"))},
	    {kWave16, wsou(TestSupport::fixtureBytes("quarn/he_sound/tone16s.wav"))},
	    {kZeroBits, wsou(riff({{"fmt ", fmt(1, 1, 11025, 0)}, {"data", flat(10, 0x80)}}))},
	    {kDataFirst, wsou(riff({{"data", flat(10, 0x80)}, {"fmt ", fmt(1, 1, 11025, 8)}}))},
	    {kLoop, digital("DIGI", 10, 11025, flat(100, 0x90))},
	    {kMidi,
	     [] {
		     Bytes b = {'M', 'I', 'D', 'I'};
		     be32(b, 48);
		     b.resize(48, 0);
		     return b;
	     }()},
	};
	for (const auto &s : sounds)
		d += "sound " + std::to_string(s.n) + " room=1 hex{" + hex(s.res) + " }\n";
	// A chunk that claims more than the file holds.
	Bytes longChunk = wsou(riff({{"fmt ", fmt(1, 1, 11025, 8)}, {"data", flat(10, 0x80)}}));
	// Offset 40: 12 bytes of RIFF header, 24 of the whole fmt chunk and 4 of the "data" id. That
	// is the low byte of the data size, so 10 becomes 200 while 10 bytes follow.
	longChunk[4 + 4 + 4 + 24 + 4] = 200;
	d += "sound " + std::to_string(kLongChunk) + " room=1 hex{" + hex(longChunk) + " }\n";
	Bytes big = digital("DIGI", 10, 11025, flat(20, 0x80));
	big[32 + 6] = 0x10; // SDAT size 4096 + 28
	d += "sound " + std::to_string(kBigSDAT) + " room=1 hex{" + hex(big) + " }\n";
	return d;
}

void writeFile(const std::string &path, const Bytes &b) {
	std::ofstream out(path, std::ios::binary);
	out.write((const char *)b.data(), (std::streamsize)b.size());
}

// Records each report as text, message number then id, with "e" for an early one: "2:1e" is
// message 2 for id 1, early.
struct Messages {
	std::vector<std::string> got;
	void operator()(int m, int id, bool early) {
		got.push_back(std::to_string(m) + ":" + std::to_string(id) + (early ? "e" : ""));
	}
};

// Members are built in the order they are declared, and that order matters: the game's folder must
// exist before extras fills it, the files must be there before rig makes the engine, and vm refers
// into rig. The extras flag has no meaning of its own; it exists so that its initializer can run
// writeExtras() at that point.
struct HEGame {
	WrittenGame game;
	// Extra files of the game's folder, written before the engine looks for them.
	bool extras;
	ScriptRig rig;
	QuarnEngine &vm;

	explicit HEGame(int he, const std::function<void(const std::string &)> &files = nullptr)
	    : game(gameText(he)), extras(writeExtras(files)), rig([this] { return game.record(); }), vm(rig.vm()) {
		EXPECT_TRUE(game.ok()) << game.error();
		// Replacement files live in a folder of the game's.
		SearchMan.addDirectory("hesound", Common::Path(game.dir().c_str()), 20, 2);
		// expectFatal() gives back the text of a fatal error, so the empty string means init() ran
		// through without one.
		EXPECT_EQ(rig.expectFatal([&] { EXPECT_EQ(vm.init().getCode(), Common::kNoError); }), "");
	}
	~HEGame() {
		// The search manager and the settings are global and outlive the game. Without this the
		// next game would find this one's folder, and a test that switched on replacement files or
		// muted speech would change those after it.
		SearchMan.remove("hesound");
		ConfMan.set("audio_override", "false");
		ConfMan.set("speech_mute", "false");
	}
	// Runs while the object is half built, so it may use nothing but game. A null function means
	// no extra files.
	bool writeExtras(const std::function<void(const std::string &)> &files) {
		if (files)
			files(game.dir());
		return true;
	}
	SoundHE &sound() { return *static_cast<SoundHE *>(vm._sound); }
	HEMixer &mixer() { return *sound()._heMixer; }
	const HEMixerChannel &ch(int c) { return mixer().channel(c); }
	// A reference, so that tests can set a variable as well as read it.
	int32 &var(int n) { return vm._quarnVars[n]; }
	// Takes its arguments in another order than addSoundToQueue(), which wants the offset second.
	// The sound waits in the queue until pass(), unless flag 8 is given.
	void start(int number, int channel, int flags = 0, int offset = 0) {
		sound().addSoundToQueue(number, offset, channel, flags);
	}
	void pass() { sound().processSound(); }
	// Reads up to n samples from a channel's stream, as the audio thread would.
	std::vector<int16> read(int c, int n) {
		std::vector<int16> out((size_t)n);
		// A channel without a stream gives an empty vector. Otherwise reading uses the samples up,
		// so the next call goes on where this one stopped, and the size of the result is how many
		// there were.
		Audio::QueuingAudioStream *s = ch(c).stream;
		if (!s)
			return {};
		out.resize((size_t)s->readBuffer(out.data(), n));
		return out;
	}
};

// Unsigned 8-bit to signed 16-bit, with 128 as silence: 0xF0 gives 112 * 256 = 28672 and 0 gives
// -32768.
int16 u8(int v) {
	return (int16)((v - 128) * 256);
}

// Each row acts on a fresh HE 60 game, so queue and channels start empty, and names the channel
// and the sound that must be active on it at the end.
TEST(QuarnSoundHE, TheQueueWithItsPriorityAndTalkieRules) {
	const struct {
		const char *name;
		std::function<void(HEGame &)> act;
		int channel, sound;
	} rows[] = {
	    {"a sound queued twice starts once",
	     [](HEGame &g) {
		     g.start(kLow, 0);
		     g.start(kLow, 0);
		     EXPECT_EQ(g.sound()._soundQueuePos, 1);
		     g.pass();
	     },
	     0, kLow},
	    {"flag 2 queues it again",
	     [](HEGame &g) {
		     g.start(kLow, 0);
		     g.start(kLow, 0, 2);
		     EXPECT_EQ(g.sound()._soundQueuePos, 2);
		     g.pass();
	     },
	     0, kLow},
	    {"a lower priority does not replace",
	     [](HEGame &g) {
		     g.start(kHigh, 0);
		     g.pass();
		     g.start(kLow, 0);
		     g.pass();
	     },
	     0, kHigh},
	    {"an equal priority replaces",
	     [](HEGame &g) {
		     g.start(kLow, 0);
		     g.pass();
		     g.start(kEqual, 0);
		     g.pass();
	     },
	     0, kEqual},
	    {"nothing digital replaces the talkie",
	     [](HEGame &g) {
		     // 100 bytes are the 40 before the samples and 60 samples, and the copy relies on that
		     // sum. The talkie's priority is 0 against kHigh's 200, so what keeps it on the
		     // channel is the talkie rule and not the priority.
		     g.vm._res->createResource(rtSound, 1, 100);
		     memcpy(g.vm.getResourceAddress(rtSound, 1), digital("TALK", 0, 11025, flat(60, 0x80)).data(), 100);
		     g.start(1, 3);
		     g.pass();
		     g.start(kHigh, 3);
		     g.pass();
	     },
	     3, 1},
	    {"MRAW lands on channel 7 as the music",
	     [](HEGame &g) {
		     // Asked for on channel 2, yet the row checks channel 7: the tag decides the channel,
		     // not the caller.
		     g.start(kMusic, 2);
		     g.pass();
		     EXPECT_EQ(g.sound()._savedMusic, kMusic);
	     },
	     7, kMusic},
	    {"flag 8 starts at once", [](HEGame &g) { g.start(kLow, 5, 8); }, 5, kLow},
	    {"channel -1 is channel 1",
	     [](HEGame &g) {
		     g.start(kLow, -1);
		     g.pass();
	     },
	     1, kLow},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		HEGame g(60);
		r.act(g);
		EXPECT_EQ(g.sound()._channels[r.channel].sound, r.sound);
		EXPECT_TRUE(g.ch(r.channel).flags & HEMixer::kFlagActive);
	}
}

TEST(QuarnSoundHE, WhetherASoundRuns) {
	HEGame g(70);
	g.start(kLow, 4);
	// Numbers from 10000 on mean a channel, so 10004 asks about channel 4 and the answer is the
	// sound's number. Asking about a channel that doesn't exist gives 0, whereas stopSound(10008)
	// at the end is fatal.
	EXPECT_EQ(g.sound().isSoundRunning(10004), kLow) << "still queued for channel 4";
	EXPECT_EQ(g.sound().isSoundRunning(10009), 0) << "no channel 9";
	g.pass();
	EXPECT_EQ(g.sound().isSoundRunning(10004), kLow);
	EXPECT_EQ(g.sound().isSoundRunning(kLow), kLow);
	EXPECT_TRUE(g.sound().isSoundInUse(kLow));
	g.start(kMidi, 0);
	EXPECT_EQ(g.sound().isSoundRunning(kMidi), kMidi);
	g.pass();
	EXPECT_EQ(g.sound().isSoundRunning(kMidi), 0) << "HE 70 asks only the queue and the channels";
	g.sound().stopSound(10004);
	EXPECT_EQ(g.sound().isSoundRunning(kLow), 0);
	EXPECT_FALSE(g.ch(4).flags & HEMixer::kFlagActive);
	const std::string err = g.rig.expectFatal([&] { g.sound().stopSound(10008); });
	EXPECT_NE(err.find("SoundHE::hsFindSoundChannel(): ERROR: Channel 8 out of range (0-7)"), std::string::npos) << err;
}

TEST(QuarnSoundHE, HE60NamesTheMusicAndChannelZero) {
	HEGame g(60);
	g.start(kLow, 0);
	// Also asked for on channel 0, and with the higher priority, but MRAW goes to channel 7, so
	// kLow keeps its place.
	g.start(kMusic, 0);
	g.pass();
	EXPECT_EQ(g.sound().isSoundRunning(-2), kLow) << "the sound on channel 0";
	EXPECT_EQ(g.sound().isSoundRunning(-1), kMusic) << "the MRAW music on its channel";
	EXPECT_EQ(g.sound().isSoundRunning(-3), 0);
	g.sound().stopSound(-1);
	EXPECT_EQ(g.sound()._channels[7].sound, 0);
	EXPECT_EQ(g.sound().isSoundRunning(-1), 0);
	g.sound().stopSound(-2);
	EXPECT_EQ(g.sound()._channels[0].sound, 0);
}

TEST(QuarnSoundHE, StopAllLeavesTheMusicEngineAlone) {
	HEGame g(60);
	g.start(kLow, 0);
	g.start(kHigh, 1);
	g.pass();
	// No pass() follows, so this one is still queued: stopAllSounds() has to clear the queue as
	// well as the channels, or the sound would start at the next pass.
	g.start(kEqual, 2);
	g.sound().stopAllSounds();
	for (int c = 0; c < 8; ++c)
		EXPECT_EQ(g.sound()._channels[c].sound, 0);
	EXPECT_EQ(g.sound()._soundQueuePos, 0);
}

TEST(QuarnSoundHE, SamplesFadeInAndStayInsideTheirResource) {
	HEGame g(60);
	g.start(kLow, 0, 0, 5000); // an offset past the end plays from the start
	g.start(kMusic, 0);
	g.start(kShort, 2);
	g.start(kHigh, 3, 0, -20); // a negative offset counts as 0
	g.pass();
	EXPECT_EQ(g.ch(0).sampleOffset, 40);
	const Bytes digi = fixture("digi.u8");
	// Asks for 10 samples more than there are, so a read past the end of the resource would show
	// in the size.
	std::vector<int16> got = g.read(0, (int)digi.size() + 10);
	ASSERT_EQ(got.size(), digi.size());
	// The fade scales the distance from silence by i/64, so sample 0 is silent and sample 64 is
	// the first at full level. A byte of 192 at i = 32 becomes 128 + 64 * 32 / 64 = 160.
	for (int i = 0; i < 70; ++i)
		EXPECT_EQ(got[i], u8(i < 64 ? 128 + ((digi[i] - 128) * i) / 64 : digi[i])) << i;
	got = g.read(7, 300);
	ASSERT_EQ(got.size(), 300u);
	// MRAW samples are signed and fade over 128 samples. At i = 19 the byte 133 is -123 as signed,
	// and -123 * 19 / 128 is cut towards zero to -18, giving -4608.
	for (int i = 0; i < 130; ++i) {
		const int s = (int8)(byte)(i * 7);
		EXPECT_EQ(got[i], (int16)((i < 128 ? s * i / 128 : s) * 256)) << "MRAW " << i;
	}
	got = g.read(2, 100);
	ASSERT_EQ(got.size(), 40u);
	EXPECT_EQ(got[0], u8(0xF0)) << "fewer than 64 samples: no fade";
	EXPECT_EQ(g.read(3, 1000).size(), 300u);

	// SDAT claims more than the resource holds: what it holds from byte 40 plays.
	g.start(kBigSDAT, 4);
	g.pass();
	// The SDAT size of 4124 stands for 4116 samples. Asking for 5000 is more than that, so a
	// stream that believed the size would return too many.
	EXPECT_EQ((int)g.read(4, 5000).size(), g.vm.getResourceSize(rtSound, kBigSDAT) - 40);
}

TEST(QuarnSoundHE, DamagedResourcesEndTheProgramWithTheirTexts) {
	const struct {
		int sound;
		const char *text;
	} rows[] = {
	    {kOdd, "SoundHE::triggerSound\\(\\): Illegal sound 8 type ODDS"},
	    {kNoSDAT, "SoundHE::triggerDigitalSound\\(\\): Can't find SDAT section in sound 7"},
	};
	for (const auto &r : rows) {
		HEGame g(60);
		// The game files cannot even hold an unknown tag: the resource is made in place.
		const Bytes odd = digital("ODDS", 10, 11025, flat(10, 0x80));
		g.vm._res->nukeResource(rtSound, kOdd);
		memcpy(g.vm._res->createResource(rtSound, kOdd, (uint32)odd.size()), odd.data(), odd.size());
		g.start(r.sound, 0);
		// The statement runs in a child process that dies in place of the test. The text is a
		// regular expression, hence the escaped brackets in the rows.
		EXPECT_DEATH(g.pass(), r.text);
	}
}

TEST(QuarnSoundHE, WaveResourcesPlayAsSoxDecodesThem) {
	HEGame g(60);
	g.start(kWave8, 0);
	g.start(kWave16, 1);
	g.pass();
	const struct {
		int channel;
		const char *decode;
	} rows[] = {{0, "tone8.s16"}, {1, "tone16s.s16"}};
	for (const auto &r : rows) {
		const std::vector<int16> want = s16(r.decode);
		ASSERT_FALSE(want.empty());
		// The extra 100 samples let the comparison fail if the stream runs on past the decode.
		EXPECT_EQ(g.read(r.channel, (int)want.size() + 100), want) << r.decode;
	}
	// Unlike a missing SDAT block, a WAVE that can't be used isn't fatal: pass() returns and the
	// channel stays free, which also lets the three share channel 5.
	for (int bad : {kZeroBits, kDataFirst, kLongChunk}) {
		SCOPED_TRACE(bad);
		g.start(bad, 5);
		g.pass();
		EXPECT_EQ(g.sound()._channels[5].sound, 0) << "abandoned";
	}
}

TEST(QuarnSoundHE, EndsAreReportedAndLoopsGoOn) {
	HEGame g(70);
	// Restarting a playing channel reports the old sound stopped first; an ended one nothing.
	Messages m;
	// A second mixer beside the game's own, so that its reports arrive in m. std::ref is needed: a
	// plain m would be copied into the callback and this one would stay empty.
	HEMixer mixer(g_system->getMixer(), &g.vm, std::ref(m));
	mixer.startChannel(0, rtSound, kLow, 40, 100, 11025, 255, 0, HEMixer::kFlagActive);
	mixer.startChannel(0, rtSound, kHigh, 40, 100, 11025, 255, 0, HEMixer::kFlagActive);
	// One report for two starts: the first found the channel idle, the second cut off kLow.
	EXPECT_EQ(m.got, std::vector<std::string>{"1:0"});
	// An early size beyond the sample reports at the next service.
	mixer.startChannel(1, rtSound, kLow, 40, 100, 11025, 255, 1, HEMixer::kFlagActive | HEMixer::kFlagEarlyCallback,
	                   500);
	mixer.serviceChannels();
	EXPECT_EQ(m.got.back(), "2:1e");
	m.got.clear();
	mixer.startChannel(1, rtSound, kLow, 40, 100, 11025, 255, 1, HEMixer::kFlagActive);
	EXPECT_TRUE(m.got.empty()) << "the ended channel reports nothing";
	// Paused, nothing is reported.
	mixer.pauseMixer(true);
	mixer.serviceChannels();
	EXPECT_TRUE(m.got.empty());
	mixer.pauseMixer(false);

	// A looping sample holds its resource and never ends by itself.
	g.start(kLoop, 0, 1);
	g.pass();
	EXPECT_TRUE(g.vm._res->isLocked(rtSound, kLoop));
	// The sample is 100 long, so 1000 samples can only come from going round ten times.
	EXPECT_EQ(g.read(0, 1000).size(), 1000u);
	g.sound().serviceMixer();
	EXPECT_EQ(g.sound()._channels[0].sound, kLoop);
	g.sound().stopSound(kLoop);
	EXPECT_FALSE(g.vm._res->isLocked(rtSound, kLoop));
}

TEST(QuarnSoundHE, TheTalkieReportsItsEndEarly) {
	// With 2 in variable 66 the talk must end while a tail is still playing; with 0 there is no
	// tail and it ends once the stream is drained.
	for (int frames : {2, 0}) {
		SCOPED_TRACE(frames);
		HEGame g(70);
		ASSERT_EQ(g.var(g.vm.VAR_TALK_CHANNEL), 2);
		g.var(66) = frames;
		g.var(g.vm.VAR_TIMER_NEXT) = 6;
		const Bytes line = digital("TALK", 0, 11025, fixture("line.u8"));
		g.vm._res->createResource(rtSound, 1, (uint32)line.size());
		memcpy(g.vm.getResourceAddress(rtSound, 1), line.data(), line.size());
		// Marks a talk as in progress; the mixer's report is what has to clear it.
		g.vm._haveMsg = 1;
		g.start(1, 2);
		g.pass();
		const int total = (int)fixture("line.u8").size();
		// The tail is just under 0.2 seconds, which would be 2205 samples at 11025 a second.
		EXPECT_EQ(g.ch(2).lastPartSize, frames ? 2204 : 0);
		// Leaves 2205 samples, one more than the tail, so no report is due yet. The single sample
		// read next brings it to 2204, which shows that the report comes when the rest equals the
		// tail and not just when it is below.
		g.read(2, total - 2204 - 1);
		g.sound().serviceMixer();
		EXPECT_EQ(g.sound()._channels[2].sound, 1) << "more than the tail remains";
		g.read(2, 1);
		g.sound().serviceMixer();
		EXPECT_EQ(g.sound()._channels[2].sound, frames ? 0 : 1);
		EXPECT_EQ(g.vm._haveMsg, frames ? 0 : 1) << "the talk ends with the report";
		g.read(2, 3000);
		g.sound().serviceMixer();
		EXPECT_EQ(g.sound()._channels[2].sound, 0);
		EXPECT_EQ(g.vm._haveMsg, 0);
	}
}

TEST(QuarnSoundHE, ReplacementFilesWinWhenTheSettingIsOn) {
	HEGame g(60, [](const std::string &dir) {
		std::filesystem::create_directory(dir + "/sound");
		writeFile(dir + "/sound/2.wav", fixture("override.wav"));
		writeFile(dir + "/sound2.wav", fixture("tone8.wav"));
	});
	g.start(kLow, 0);
	g.pass();
	EXPECT_FALSE(g.ch(0).usesOverride) << "the setting is off";
	// Set after the engine has started and still obeyed, so the setting is looked up when a sound
	// starts. The sound playing on channel 0 is left as it is, and the next start uses channel 1.
	ConfMan.set("audio_override", "true");
	int ms = 0;
	EXPECT_TRUE(g.mixer().audioOverrideExists(kLow, true, &ms));
	EXPECT_EQ(ms, 40);
	g.start(kLow, 1);
	g.pass();
	EXPECT_TRUE(g.ch(1).usesOverride);
	const std::vector<int16> want = s16("override.s16");
	EXPECT_EQ(g.read(1, (int)want.size() + 50), want) << "the one in the folder";
	g.sound().serviceMixer();
	EXPECT_EQ(g.sound()._channels[1].sound, 0) << "ended once drained";
}

// A music file: the SONG header and entries of song number, offset, size and name.
struct Song {
	// Offset and size 0 mean that the song is in a file of its own called name; otherwise size
	// includes the 40 bytes before the samples.
	int song, offset, size;
	std::string name;
};
// The count is passed apart from the entries so that a table can claim more or fewer than it has.
// The entries start at byte 20, after the 16-byte header and the count.
Bytes songFile(const std::vector<Song> &songs, uint32 count, const Bytes &tailData = {}) {
	Bytes b = {'S', 'O', 'N', 'G'};
	b.resize(16, 0);
	le32(b, count);
	for (const Song &s : songs) {
		le32(b, (uint32)s.song);
		le32(b, (uint32)s.offset);
		le32(b, (uint32)s.size);
		for (size_t i = 0; i < s.name.size() && i < 13; ++i)
			b.push_back((byte)s.name[i]);
		// A full 13-character name has no terminating zero, so entries differ in length: 12 + 13 =
		// 25 bytes for a full name, 12 + 5 = 17 for "twin". A reader must step by the name's
		// length and not by a fixed size.
		if (s.name.size() < 13)
			b.push_back(0);
	}
	b.insert(b.end(), tailData.begin(), tailData.end());
	return b;
}

TEST(QuarnSoundHE, SongsSpoolFromTheMusicFile) {
	// Songs inside the file at 1000 and 20000, one in a file of its own, a twin, and
	// 13-character names.
	Bytes data(40000, 0x90);
	// The first song's samples are the low byte of their position in the file, so a sample tells
	// where it was read from. They begin at 1040, 40 bytes into the song.
	for (size_t i = 1040; i < 1040 + 16384; ++i)
		data[i] = (byte)(i & 0xFF);
	// Two entries carry the number kSongBase. The first must be the one played: it gives two
	// chunks of 8192, where the twin would give 100 samples.
	const std::vector<Song> songs = {{kSongBase, 1000, 40 + 16384, "ABCDEFGHIJKLM"},
	                                 {kSongBase + 1, 20000, 40 + 10000, "NOPQRSTUVWXYZ"},
	                                 {kSongBase, 30000, 40 + 100, "twin"},
	                                 {kSongBase + 2, 0, 0, "ALONE.SNG"},
	                                 {kSongBase + 3, 0, 0, "../x"},
	                                 {kSongBase + 4, 0, 0, "SHORT.SNG"}};
	Bytes file = songFile(songs, (uint32)songs.size());
	file.resize(40000, 0x90);
	memcpy(file.data() + 1040, data.data() + 1040, 16384);
	Bytes srfs(40 + 32 + 100, 0x70);
	memcpy(srfs.data() + 40, "SRFS", 4);
	HEGame g(70, [&](const std::string &dir) {
		writeFile(dir + "/puttmoon.he4", file);
		writeFile(dir + "/ALONE.SNG", srfs);
		writeFile(dir + "/SHORT.SNG", flat(30, 0));
	});
	SoundHE &s = g.sound();
	// Entries whose file can't be used still count; they fail when they are started.
	ASSERT_EQ(s._spoolTableCount, 6);
	EXPECT_STREQ(s._spoolTable[1].name, "NOPQRSTUVWXYZ") << "a 13-character name runs into the next entry";
	EXPECT_EQ(s._spoolTable[1].song, kSongBase + 1);
	// Starting a song writes 0 here on success and -1 on failure. The tests put 5 in first, so
	// either value proves that it was written.
	int32 &errorFlag = g.var(8);

	const struct {
		int song;
		std::vector<int> chunks; // the sizes queued, after each service
	} rows[] = {{kSongBase, {8192, 8192}}, {kSongBase + 1, {8192, 1808}}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.song);
		errorFlag = 5;
		g.start(r.song, 1);
		g.pass();
		EXPECT_EQ(errorFlag, 0);
		// Higher than kHigh's 200, which is why that sound can't take the song's channel further
		// down.
		EXPECT_EQ(s._channels[1].priority, 255);
		std::vector<int> got;
		// Starting the song queued its first chunk, so each step drains what is there and then
		// lets the mixer queue the next. 10000 samples arrive as 8192 and 1808; the steps left
		// over read nothing and let the channel end.
		for (int step = 0; step < 4; ++step) {
			const size_t n = g.read(1, 8192).size();
			if (n)
				got.push_back((int)n);
			g.sound().serviceMixer();
		}
		EXPECT_EQ(got, r.chunks);
		EXPECT_EQ(s._channels[1].sound, 0) << "ended";
	}
	// The song's first bytes from 1040, faded in.
	g.start(kSongBase, 1);
	g.pass();
	const std::vector<int16> first = g.read(1, 70);
	// Past the fade: 1105 & 0xFF = 81, taken as it is. Sample 10 is 26 before the fade, and (26 -
	// 128) * 10 / 64 is cut to -15, so 113 is expected.
	EXPECT_EQ(first[65], u8((1040 + 65) & 0xFF));
	EXPECT_EQ(first[10], u8(128 + ((((1040 + 10) & 0xFF) - 128) * 10) / 64));
	// A digital sound of lower priority no longer starts on the song's channel.
	g.start(kHigh, 1);
	g.pass();
	EXPECT_EQ(s._channels[1].sound, kSongBase);

	// SRFS: the 32-byte header is skipped once; the song is the 100 bytes after it.
	g.start(kSongBase + 2, 3);
	g.pass();
	EXPECT_EQ(errorFlag, 0);
	EXPECT_EQ(g.read(3, 500).size(), 100u);

	// In turn: a name with a path in it, a file of 30 bytes that is shorter than the 40 before the
	// samples, and a number that no entry has.
	for (int bad : {kSongBase + 3, kSongBase + 4, kSongBase + 9}) {
		SCOPED_TRACE(bad);
		errorFlag = 5;
		g.start(bad, 4);
		g.pass();
		EXPECT_EQ(errorFlag, -1);
		EXPECT_EQ(s._channels[4].sound, 0);
	}
}

TEST(QuarnSoundHE, DamagedSongTablesGiveNoSongs) {
	const struct {
		const char *name;
		Bytes file;
	} rows[] = {{"count 0", songFile({}, 0)},
	            {"count 2^31", songFile({{kSongBase, 100, 200, "a"}}, 0x80000000u)},
	            {"a count the file cannot hold", songFile({{kSongBase, 100, 200, "a"}}, 3)},
	            {"no SONG tag", Bytes(40, 'x')}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		HEGame g(70, [&](const std::string &dir) { writeFile(dir + "/puttmoon.he4", r.file); });
		// A table with a bad count is dropped whole, even where its first entry is readable, so
		// starting that song fails as if it were unknown.
		EXPECT_EQ(g.sound()._spoolTableCount, 0);
		g.start(kSongBase, 1);
		g.pass();
		EXPECT_EQ(g.var(8), -1);
	}
}

TEST(QuarnSoundHE, VoiceLinesComeFromTheSpeechFile) {
	// The speech file, XOR 0x69: two lines at 100 and 1000.
	const Bytes one = digital("TALK", 0, 11025, flat(200, 0x70));
	const Bytes two = digital("TALK", 0, 11025, fixture("line.u8"));
	// The second line ends exactly where the file does, so a length that reaches the end must be
	// accepted and one beyond it refused.
	Bytes speech(1000 + two.size(), 0);
	memcpy(speech.data() + 100, one.data(), one.size());
	memcpy(speech.data() + 1000, two.data(), two.size());
	for (byte &b : speech)
		b ^= 0x69;
	HEGame g(60, [&](const std::string &dir) { writeFile(dir + "/puttputt.tlk", speech); });
	SoundHE &s = g.sound();
	ASSERT_FALSE(s._sfxFilename.empty());

	s.playVoice(100, (uint32)one.size());
	// The second call replaces the offset while sound 1 is already queued, so one entry stays in
	// the queue and the later line is the one heard.
	s.playVoice(1000, (uint32)two.size());
	EXPECT_EQ(s._soundQueuePos, 1) << "queued once";
	EXPECT_EQ(s._talkOffset, 1000);
	g.pass();
	EXPECT_EQ(s._channels[0].sound, 1);
	EXPECT_EQ(g.read(0, 10000).size(), fixture("line.u8").size()) << "the second line plays";

	const struct {
		const char *name;
		uint32 offset, length;
	} refused[] = {
	    {"offset 0", 0, 10}, {"length 0", 100, 0}, {"100 MB", 100, 100u << 20}, {"past the end", 1000, 9000}};
	for (const auto &r : refused) {
		SCOPED_TRACE(r.name);
		s.playVoice(r.offset, r.length);
		// A refused line must leave both the queue and the remembered offset alone; 1000 is still
		// that of the last accepted line.
		EXPECT_EQ(s._soundQueuePos, 0);
		EXPECT_EQ(s._talkOffset, 1000);
	}
	ConfMan.set("speech_mute", "true");
	s.playVoice(100, (uint32)one.size());
	EXPECT_EQ(s._soundQueuePos, 0);
	EXPECT_EQ(s._talkOffset, 1000) << "muted: nothing at all";
}

} // namespace
