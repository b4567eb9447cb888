// The sound front end on a written version-5 game with a recording music system in place of
// the sequencer: the two queues and the sound pass, the results and the music timer, the
// digitised sounds it plays itself with their bounds, and its part of a save.
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/memstream.h"
#include "common/system.h"
#include "engines/quarn/imuse/imuse.h"
#include "engines/quarn/sound/sound.h"
#include "recording_imuse.h"
#include "resource_game.h"
#include "script_rig.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ScriptRig;
using QuarnTest::WrittenGame;
using Calls = std::vector<std::string>;

// The mask keeps two digits to a value, so callers may pass a length shifted but not cut to a
// byte, and b[4] has just the room for a space, two digits and the terminator. Without it 0xFFFF
// would be cut short by snprintf to " ff" by luck, and 0x1234 to the wrong " 12".
std::string hexOf(const std::vector<int> &bytes) {
	std::string s;
	char b[4];
	for (int v : bytes) {
		snprintf(b, sizeof(b), " %02x", v & 0xFF);
		s += b;
	}
	return s;
}

// A "SOU " container around one part.
std::string container(const char *tag, const std::vector<int> &data) {
	std::vector<int> b = {'S',    'O',    'U',    ' ',    0, 0, 0, (int)data.size() + 8,
	                      tag[0], tag[1], tag[2], tag[3], 0, 0, 0, (int)data.size()};
	b.insert(b.end(), data.begin(), data.end());
	return hexOf(b);
}

// A Sound Blaster part whose length field is `length` and which holds `samples` samples.
std::vector<int> soundBlaster(int length, int samples) {
	std::vector<int> b(25, 0);
	b[19] = 1; // byte 27 of the part: a sample block
	b[20] = length & 0xFF;
	b[21] = (length >> 8) & 0xFF;
	b[22] = (length >> 16) & 0xFF;
	b[23] = 0xA6; // 11 kHz
	b[24] = 0;    // not packed
	// 0x80 is the middle level of unsigned 8-bit sound, so the samples are silence.
	b.insert(b.end(), samples, 0x80);
	return b;
}

// The raw sample of sound 39: its length field, its 38-byte header and `samples` bytes.
std::string sample39(uint32 length, int samples) {
	std::vector<int> b = {0x46,       0x0E, 0x20, 0x0D, (int)(length >> 24), (int)(length >> 16), (int)(length >> 8),
	                      (int)length};
	// The eight bytes set above are padded with zeros to the full header, so 12 samples make a
	// resource of 50 bytes.
	b.resize(38, 0);
	b.insert(b.end(), samples, 0x80);
	return hexOf(b);
}

std::string soundGame() {
	std::string d = "game id=atlantis gid=6 version=5 features=xor pattern=atlantis.%03d method=kGenDiskNumber\n"
	                "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	                "room 1 name=lab disk=1\nend\n";
	// The refused eleventh start in the queue test needs at least eleven sounds that go to the
	// music engine.
	for (int n = 1; n <= 12; ++n)
		d += "sound " + std::to_string(n) + " room=1 hex{" + container("ADL ", {n, n}) + " }\n";
	// With 4 samples, length 6 fits exactly: the rate byte, the packing byte and the samples.
	// Lengths 0 and 1 do not even cover those two bytes, and 0xFFFF claims 65535 bytes where 6 are
	// present.
	const struct { int sound, length, samples; } blasters[] = {{20, 0, 4}, {21, 1, 4}, {22, 6, 4}, {23, 0xFFFF, 4}};
	for (const auto &b : blasters)
		d += "sound " + std::to_string(b.sound) + " room=1 hex{" +
		     container("SBL ", soundBlaster(b.length, b.samples)) + " }\n";
	// Too short for a Sound Blaster block.
	d += "sound 24 room=1 hex{" + container("SBL ", {1, 2, 3}) + " }\n";
	// Sound 39 claims far more than its 12 bytes, while sound 40 states its length correctly, so a
	// refusal of 40 cannot come from the bounds.
	d += "sound 39 room=1 hex{" + sample39(0xFFFFFF, 12) + " }\n";
	d += "sound 40 room=1 hex{" + sample39(12, 12) + " }\n";
	d += "script 1 room=1 hex{ 01 02 03 }\n";
	return d;
}

// The order of the members matters: the rig's record comes from `game`, and `vm` refers into
// `rig`, so they must be built in this order.
struct FrontEnd {
	WrittenGame game{soundGame()};
	ScriptRig rig{[this] { return game.record(); }};
	QuarnEngine &vm = rig.vm();

	// The driver setting and the factory have to be in place before init(), after which imuse()
	// expects to find the recorder. The log is cleared last so that a test sees none of the
	// start-up's calls.
	FrontEnd() {
		ConfMan.set("music_driver", "adlib");
		vm._imuseFactory = QuarnTest::RecordingIMuse::create;
		EXPECT_EQ(rig.expectFatal([&] { EXPECT_EQ(vm.init().getCode(), Common::kNoError); }), "");
		imuse().log().clear();
	}
	Sound &sound() { return *vm._sound; }
	QuarnTest::RecordingIMuse &imuse() { return QuarnTest::recordingIMuse(vm); }
	// What reached the music engine, in order.
	Calls music() {
		// The log is filtered by prefix, so entries from other sources do not upset the exact
		// lists the tests compare with.
		Calls out;
		for (const auto &c : imuse().log().callsWithArguments())
			if (c.hasPrefix("imuse."))
				out.push_back(c.c_str());
		return out;
	}
	// The words are passed on unchecked, which lets a row send an empty list as a record of count
	// 0 or a leading -1.
	void commands(std::initializer_list<int> words) {
		std::vector<int> w(words);
		sound().addCommandToQueue(w.data(), (int)w.size());
	}
};

// Each row gets a FrontEnd of its own, so its queues, log and warnings start empty and the
// expected calls are the row's alone.
TEST(QuarnSoundFrontEnd, QueuesAndTheSoundPass) {
	std::string sixteenOnes = "imuse.doCommand(1";
	for (int i = 1; i < 16; ++i)
		sixteenOnes += ",1";
	sixteenOnes += ")";
	const struct {
		const char *name;
		std::function<void(FrontEnd &)> act;
		Calls music;
		int warnings = 0;
	} rows[] = {
	    {"newest first",
	     [](FrontEnd &f) {
		     // The pass takes starts from the end of the queue, like a stack: 1, 2, 3 go in and 3,
		     // 2, 1 come out.
		     for (int n : {1, 2, 3})
			     f.sound().addSoundToQueue(n);
		     f.sound().processSound();
	     },
	     {"imuse.startSound(3)", "imuse.startSound(2)", "imuse.startSound(1)"}},
	    {"sound 0 is skipped",
	     [](FrontEnd &f) {
		     f.sound().addSoundToQueue(0);
		     f.sound().addSoundToQueue(4);
		     f.sound().processSound();
	     },
	     {"imuse.startSound(4)"}},
	    {"stopSound cancels a queued start",
	     [](FrontEnd &f) {
		     // The stop reaches the music engine at once, ahead of the pass, and also takes sound
		     // 1 out of the queue, leaving only 2 to start.
		     f.sound().addSoundToQueue(1);
		     f.sound().addSoundToQueue(2);
		     f.sound().stopSound(1);
		     f.sound().processSound();
	     },
	     {"imuse.stopSound(1)", "imuse.startSound(2)"}},
	    {"stopAllSounds empties the queue",
	     [](FrontEnd &f) {
		     f.sound().addSoundToQueue(1);
		     // This command outlives stopAllSounds, which drops the queued start but not the
		     // queued command. The log shows 0x10F in decimal, as 271.
		     f.commands({0x10F, 8, 1});
		     f.sound().stopAllSounds();
		     EXPECT_EQ(f.sound()._lastSound, 0);
		     f.sound().processSound();
	     },
	     {"imuse.stopAllSounds()", "imuse.doCommand(271,8,1)"}},
	    {"a first word of -1 runs the pass at once",
	     [](FrontEnd &f) {
		     // The pass runs starts before commands, hence 5 ahead of 7. The words -1 and 9 are a
		     // signal and never reach the music engine, and both queues are empty when the call
		     // returns.
		     f.sound().addSoundToQueue(5);
		     f.commands({7});
		     f.commands({-1, 9});
		     EXPECT_EQ(f.sound()._soundCommandQuePos, 0);
		     EXPECT_EQ(f.sound()._soundQueuePos, 0);
	     },
	     {"imuse.startSound(5)", "imuse.doCommand(7)"}},
	    {"a count-0 record is skipped and the next starts one word later",
	     [](FrontEnd &f) {
		     f.commands({});
		     f.commands({3, 4});
		     f.sound().processSound();
	     },
	     {"imuse.doCommand(3,4)"}},
	    {"an eleventh start is refused",
	     [](FrontEnd &f) {
		     // The queue holds ten starts. The missing startSound(11) shows that the newcomer is
		     // refused and no earlier entry is overwritten.
		     for (int n = 1; n <= 11; ++n)
			     f.sound().addSoundToQueue(n);
		     f.sound().processSound();
	     },
	     {"imuse.startSound(10)", "imuse.startSound(9)", "imuse.startSound(8)", "imuse.startSound(7)",
	      "imuse.startSound(6)", "imuse.startSound(5)", "imuse.startSound(4)", "imuse.startSound(3)",
	      "imuse.startSound(2)", "imuse.startSound(1)"},
	     1},
	    {"17 words pass 16, -1 words are refused",
	     [](FrontEnd &f) {
		     // Command 18 arriving intact shows that neither the overlong record nor the refused
		     // one puts the reading of later records out of step.
		     f.commands({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
		     const int one = 1;
		     f.sound().addCommandToQueue(&one, -1);
		     f.commands({18});
		     f.sound().processSound();
	     },
	     {"imuse.doCommand(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)", "imuse.doCommand(18)"},
	     1},
	    {"a 257th word is refused",
	     [](FrontEnd &f) {
		     // A record takes one word for its count, so 254 words fill 255 of the queue's 256.
		     // The next record needs two more, would end at 257 and is refused whole.
		     std::vector<int> words(254, 1);
		     f.sound().addCommandToQueue(words.data(), 254);
		     f.commands({2});
		     f.sound().processSound();
	     },
	     {sixteenOnes},
	     1},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		FrontEnd f;
		r.act(f);
		EXPECT_EQ(f.music(), r.music);
		EXPECT_EQ((int)f.rig.harness().warnings().size(), r.warnings);
	}
}

TEST(QuarnSoundFrontEnd, ResultsAndTheMusicTimer) {
	FrontEnd f;
	// The low 16 bits of 0x18001 are 0x8001, or 32769, which read as a signed word is 32769 -
	// 65536 = -32767.
	f.imuse()._commandResult = 0x18001;
	f.commands({0x10F, 8, 1});
	f.sound().processSound();
	EXPECT_EQ(TVAR(f.vm, VAR_SOUNDRESULT), -32767) << "truncated to 16 bits with its sign";

	// The DOS rows scale the player's count by frequency / 240: 481 * 60 / 240 = 120.25, stored as
	// 120. The C64 row has the same 60 Hz but keeps its 480 unscaled, so the platform decides as
	// well as the frequency.
	const struct {
		Common::Platform platform;
		double frequency;
		int player, timer;
	} timers[] = {{Common::kPlatformDOS, 240.0, 480, 480},
	              {Common::kPlatformDOS, 60.0, 481, 120},
	              {Common::kPlatformC64, 60.0, 480, 480}};
	for (const auto &t : timers) {
		f.vm._game.platform = t.platform;
		f.vm._timerFrequency = t.frequency;
		f.imuse()._musicTimer = t.player;
		f.sound().updateMusicTimer();
		EXPECT_EQ(TVAR(f.vm, VAR_MUSIC_TIMER), t.timer) << t.frequency;
	}
	f.vm._game.platform = Common::kPlatformDOS;

	// 0xFF leaves the variable without a number, so storing the command's result becomes a fatal
	// error. The message is matched only up to the file name, as what follows depends on where the
	// source lies.
	f.vm.VAR_SOUNDRESULT = 0xFF;
	f.commands({1});
	const std::string err = f.rig.expectFatal([&] { f.sound().processSound(); });
	EXPECT_NE(err.find("Illegal access to variable VAR_SOUNDRESULT in file "), std::string::npos) << err;
}

TEST(QuarnSoundFrontEnd, WhetherASoundRuns) {
	FrontEnd f;
	// `count` itself is used as a number outside the valid range: not running by itself, yet
	// running once queued, so the queue is searched before the range is applied.
	const int count = f.vm._numSounds;
	ASSERT_GT(count, 40);
	EXPECT_EQ(f.sound().isSoundRunning(count), 0);
	f.sound().addSoundToQueue(count);
	EXPECT_EQ(f.sound().isSoundRunning(count), 1) << "a queued sound runs whatever its number";
	f.sound().stopAllSounds();
	// A start command for the music system counts as pending too.
	f.commands({0x10F, 8, 3});
	EXPECT_EQ(f.sound().isSoundRunning(3), 1);
	f.sound().processSound();
	EXPECT_EQ(f.sound().isSoundRunning(3), 0) << "the stand-in takes commands but starts nothing";
	// Unlike the command above, a queued start does mark the sound as running in the recorder, so
	// the answer stays 1 after the queue has emptied.
	f.sound().addSoundToQueue(3);
	f.sound().processSound();
	EXPECT_EQ(f.sound().isSoundRunning(3), 1);
	EXPECT_TRUE(f.sound().isSoundInUse(3));
	f.sound().stopSound(3);
	EXPECT_EQ(f.sound().isSoundRunning(3), 0);
}

TEST(QuarnSoundFrontEnd, DigitisedSoundsStayInsideTheirResource) {
	FrontEnd f;
	Audio::Mixer &mixer = *g_system->getMixer();
	const struct {
		int sound;
		bool plays;
	} rows[] = {
	    {20, false},             // length field 0
	    {21, false},             // length field 1
	    {22, true},  {23, true}, // past its end: the samples it holds
	    {24, false},             // shorter than a block header
	    {39, true},              // its length beyond the resource
	    {40, false},             // the same sample under another number
	};
	// The music log is checked inside the loop only, because the stops that follow may themselves
	// be passed to the music engine.
	for (const auto &r : rows) {
		SCOPED_TRACE(r.sound);
		f.sound().triggerSound(r.sound);
		EXPECT_EQ(mixer.isSoundIDActive(r.sound), r.plays);
		EXPECT_TRUE(f.music().empty()) << "digitised sounds never reach the music engine";
	}
	f.sound().stopSound(22);
	EXPECT_FALSE(mixer.isSoundIDActive(22));
	f.sound().stopAllSounds();
	EXPECT_FALSE(mixer.isSoundIDActive(39));
}

TEST(QuarnSoundFrontEnd, CDResourcesOfTheWrongTypeWarn) {
	FrontEnd f;
	// Byte 15 of the resource holds the sound type. Type 2 runs first and type 3 is then refused,
	// so the current CD sound still being 12 also shows that the refusal leaves it alone.
	for (int type : {2, 3}) {
		std::vector<byte> res(32, 0);
		memcpy(res.data(), "SOUN", 4);
		res[15] = (byte)type;
		byte *p = f.vm._res->createResource(rtSound, 12, (uint32)res.size());
		memcpy(p, res.data(), res.size());
		f.sound().triggerSound(12);
	}
	EXPECT_EQ(f.sound()._currentCDSound, 12) << "the sound type 2 plays as a CD track";
	EXPECT_EQ(f.rig.harness().warnings(),
	          (std::vector<std::string>{
	              "Quarn::Sound::triggerSound: encountered audio resource with chunk type 'SOUN' and sound type 3"}));
	// Too short to hold its type.
	byte *p = f.vm._res->createResource(rtSound, 12, 16);
	memcpy(p, "SOUN", 4);
	f.sound().triggerSound(12);
	// The one warning is still that of type 3: the short resource is passed over silently.
	EXPECT_EQ(f.rig.harness().warnings().size(), 1u);
	EXPECT_TRUE(f.music().empty());
}

TEST(QuarnSoundFrontEnd, TheTwoSavedWordsFromVersion35) {
	FrontEnd f;
	f.sound()._currentCDSound = -2;
	f.sound()._savedMusic = 0x1234;
	// Version 35 writes two 16-bit words, low byte first: -2 becomes FE FF and 0x1234 becomes 34
	// 12. Version 34 writes nothing, so there is nothing to load back.
	for (const int version : {35, 34}) {
		SCOPED_TRACE(version);
		Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
		Common::Serializer save(nullptr, &out);
		save.setVersion(version);
		f.sound().saveLoadWithSerializer(save);
		ASSERT_EQ(out.size(), version >= 35 ? 4u : 0u);
		if (version < 35)
			continue;
		EXPECT_EQ(std::vector<byte>(out.getData(), out.getData() + 4), (std::vector<byte>{0xFE, 0xFF, 0x34, 0x12}));
		// A fresh front end does the loading, so the values compared can only have come from the
		// stream.
		FrontEnd g;
		Common::MemoryReadStream in(out.getData(), out.size());
		Common::Serializer load(&in, nullptr);
		load.setVersion(version);
		g.sound().saveLoadWithSerializer(load);
		EXPECT_EQ(g.sound()._currentCDSound, -2);
		EXPECT_EQ(g.sound()._savedMusic, 0x1234);
	}
	// An older save carries none, and what the front end holds stays.
	const byte none[1] = {0x55};
	Common::MemoryReadStream in(none, 1);
	Common::Serializer load(&in, nullptr);
	load.setVersion(34);
	f.sound().saveLoadWithSerializer(load);
	EXPECT_EQ(f.sound()._savedMusic, 0x1234);
	EXPECT_EQ(in.pos(), 0);
}

// A game whose boot script starts sounds and hands the music system a command, then restarts.
std::string bootingGame() {
	// Each breakHere ends the script's turn. Once past the second break the script starts sound 2
	// and yields again, and its next turn reaches systemOps 1, which restarts the game, so the
	// lines after it are not run.
	return "game id=atlantis gid=6 version=5 features=xor pattern=atlantis.%03d method=kGenDiskNumber\n"
	       "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	       "room 1 name=lab disk=1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "sound 1 room=1 hex{" +
	       container("ADL ", {1, 1}) + " }\nsound 2 room=1 hex{" + container("ADL ", {2, 2}) +
	       " }\n"
	       "script 1 room=1 asm{\n"
	       "  startSound 1\n  soundKludge [271, 8, 2]\n  breakHere\n  breakHere\n"
	       "  startSound 2\n  breakHere\n  systemOps 1\n  stopObjectCode\n}\n";
}

// The music engine's calls of each game step, and the steps' state hashes.
struct BootRun {
	std::vector<Calls> frames;
	std::vector<uint64_t> hashes;
};

BootRun runBootingGame() {
	WrittenGame game(bootingGame());
	EXPECT_TRUE(game.ok()) << game.error();
	QuarnTest::Harness h;
	ConfMan.set("music_driver", "adlib");
	QuarnEngine &vm = h.createEngine(game.record());
	vm._imuseFactory = QuarnTest::RecordingIMuse::create;
	BootRun run;
	// The log grows through the whole run, and `seen` marks how far earlier steps have read it, so
	// a frame takes only the calls added since the last one. Calls made before the first step fall
	// into frame 0.
	size_t seen = 0;
	h.frameHook = [&](int) {
		Calls frame;
		const auto &calls = QuarnTest::recordingIMuse(vm).log().callsWithArguments();
		for (; seen < calls.size(); ++seen)
			if (calls[seen].hasPrefix("imuse."))
				frame.push_back(calls[seen].c_str());
		run.frames.push_back(frame);
	};
	EXPECT_EQ(h.runGame(6).getCode(), Common::kNoError);
	run.hashes = h.stateHashes();
	return run;
}

TEST(QuarnSoundFrontEnd, ABootScriptsSoundsReachTheMusicEngineInTheirSteps) {
	const BootRun first = runBootingGame();
	ASSERT_GE(first.frames.size(), 3u);
	// The start-up runs the boot script to its first break, the first step's script pass to
	// its second.
	EXPECT_EQ(first.frames[0], (Calls{"imuse.startSound(1)", "imuse.doCommand(271,8,2)"}));
	EXPECT_EQ(first.frames[1], (Calls{"imuse.startSound(2)"}));
	// The restart stops every sound, and the boot script starts again.
	EXPECT_EQ(first.frames[2], (Calls{"imuse.stopAllSounds()", "imuse.startSound(1)", "imuse.doCommand(271,8,2)"}));
	// The second run builds its game, harness and engine anew, so equal calls and hashes show that
	// the outcome does not hang on anything left over from the first.
	const BootRun second = runBootingGame();
	EXPECT_EQ(second.frames, first.frames);
	EXPECT_EQ(second.hashes, first.hashes);
}

} // namespace
