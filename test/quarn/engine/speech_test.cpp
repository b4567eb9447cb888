// Speech of the talkies: a line of the voice file plays exactly the samples sox decodes from its
// VOC file, the mouth follows the line's switching times, the talk ends with the line, and bad
// offsets and over-long tables are refused or cut without reading past anything.
#include "audio/audiostream.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "engines/quarn/actors/actor.h"
#include "engines/quarn/resource/file.h"
#include "engines/quarn/sound/sound.h"
#include "engines/quarn/sound/voice_file.h"
#include "script_rig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::ScriptRig;
using testing::Contains;
using testing::HasSubstr;

std::vector<byte> fixture(const char *name) {
	std::ifstream in(std::string(VANTREL_TEST_DATA_DIR "/fixtures/quarn/speech/") + name, std::ios::binary);
	return std::vector<byte>(std::istreambuf_iterator<char>(in), {});
}

// A line as the voice file holds it: an 8-byte header, the big-endian times, the VOC file.
std::vector<byte> voiceLine(const std::vector<uint16> &times, const std::vector<byte> &voc) {
	std::vector<byte> b = {'V', 'T', 'L', 'K', 0, 0, 0, 0};
	for (uint16 t : times) {
		b.push_back((byte)(t >> 8));
		b.push_back((byte)t);
	}
	b.insert(b.end(), voc.begin(), voc.end());
	return b;
}

// A folder on the search path with one file in it.
class VoiceFolder {
public:
	VoiceFolder(const std::string &name, std::vector<byte> bytes, byte xorByte = 0) {
		char tmpl[] = "/tmp/quarn-speech-XXXXXX";
		_dir = mkdtemp(tmpl) ? tmpl : "";
		for (byte &b : bytes)
			b ^= xorByte;
		std::ofstream(_dir + "/" + name, std::ios::binary)
		    .write((const char *)bytes.data(), (std::streamsize)bytes.size());
		SearchMan.addDirectory("speech", Common::Path(_dir.c_str()), 20);
	}
	~VoiceFolder() {
		SearchMan.remove("speech");
		std::filesystem::remove_all(_dir);
	}

private:
	std::string _dir;
};

std::vector<int16> drain(Audio::AudioStream &stream) {
	std::vector<int16> out;
	int16 buf[512];
	int got;
	while ((got = stream.readBuffer(buf, 512)) > 0)
		out.insert(out.end(), buf, buf + got);
	return out;
}

std::vector<int16> soxSamples() {
	std::vector<int16> out;
	for (byte u : fixture("hello.u8"))
		out.push_back((int16)((u - 128) * 256));
	return out;
}

TEST(QuarnSpeech, ALinePlaysSoxsSamplesWithAndWithoutXor) {
	const std::vector<byte> voc = fixture("hello.voc");
	ASSERT_GT(voc.size(), 100u);
	std::vector<byte> file(1000, 0x55); // lines before it
	const std::vector<byte> line = voiceLine({100, 200, 300}, voc);
	file.insert(file.end(), line.begin(), line.end());
	QuarnTest::Harness h; // its file system holds the search path
	for (byte xorByte : {0x00, 0x69}) {
		SCOPED_TRACE(xorByte);
		VoiceFolder folder("game.sou", file, xorByte);
		std::unique_ptr<QuarnFile> f(new QuarnFile(Common::kPlatformDOS));
		ASSERT_TRUE(f->open("game.sou"));
		f->setEnc(xorByte);
		uint16 times[kVoiceMouthTimes];
		ASSERT_TRUE(readVoiceLineStart(*f, 1000, 8 + 6, times));
		EXPECT_EQ(std::vector<uint16>(times, times + 4), (std::vector<uint16>{100, 200, 300, 0xFFFF}));
		std::unique_ptr<Audio::SeekableAudioStream> stream(makeVoiceLineStream(f.release(), false));
		ASSERT_TRUE(stream);
		EXPECT_EQ(drain(*stream), soxSamples());
	}
}

TEST(QuarnSpeech, TheLineStartChecksItsTableAndOffset) {
	const std::vector<byte> voc = fixture("hello.voc");
	std::vector<uint16> long146;
	for (int i = 0; i < 146; ++i)
		long146.push_back((uint16)(10 * (i + 1)));
	const std::vector<byte> line = voiceLine(long146, voc);

	uint16 times[kVoiceMouthTimes];
	{
		Common::MemoryReadStream in(line.data(), (uint32)line.size());
		ASSERT_TRUE(readVoiceLineStart(in, 0, 8 + 2 * 146, times));
		EXPECT_EQ(times[62], 630) << "63 times kept";
		EXPECT_EQ(times[63], 0xFFFF);
		EXPECT_EQ(in.pos(), 8 + 2 * 146) << "the rest of the table skipped, the VOC file next";
	}
	{
		// An odd length drops its last byte; a length up to 8 has no table.
		Common::MemoryReadStream in(line.data(), (uint32)line.size());
		ASSERT_TRUE(readVoiceLineStart(in, 0, 8, times));
		EXPECT_EQ(times[0], 0xFFFF);
		ASSERT_TRUE(readVoiceLineStart(in, 0, 11, times));
		EXPECT_EQ(times[1], 0xFFFF);
		EXPECT_EQ(in.pos(), 10);
	}
	const struct {
		uint32 offset, length;
		bool ok;
	} rows[] = {{(uint32)line.size() - 8, 8, true},
	            {(uint32)line.size() - 7, 8, false},
	            {0, 0xFFFFFFFF, false},
	            {0xFFFFFFF8, 8, false},
	            {0xFFFFFFFF, 0xFFFFFFFF, false}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.offset);
		Common::MemoryReadStream in(line.data(), (uint32)line.size());
		EXPECT_EQ(readVoiceLineStart(in, row.offset, row.length, times), row.ok);
	}
}

TEST(QuarnSpeech, TheMouthFollowsTheSwitchingTimes) {
	ScriptRig rig(5, 0, GID_ATLANTIS);
	Sound &s = *rig.vm()._sound;
	const uint16 table[] = {100, 200, 0xFFFF};
	std::copy(table, table + 3, s._mouthSyncTimes);
	const struct {
		uint32 pos;
		bool off, end;
	} rows[] = {{0, false, false},  {100, false, false}, {101, true, false},
	            {200, true, false}, {201, false, true},  {0xFFFFFFFF, false, true}};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.pos);
		EXPECT_EQ(s.isMouthSyncOff(row.pos), row.off);
		EXPECT_EQ(s._endOfMouthSync, row.end);
	}
	// An empty table: open to the end.
	s._mouthSyncTimes[0] = 0xFFFF;
	EXPECT_FALSE(s.isMouthSyncOff(0));
	EXPECT_TRUE(s._endOfMouthSync);

	ScriptRig rig6(6, 0, GID_TENTACLE);
	Sound &s6 = *rig6.vm()._sound;
	std::copy(table, table + 3, s6._mouthSyncTimes);
	EXPECT_FALSE(s6.isMouthSyncOff(90)) << "version 6 looks 10 ticks ahead";
	EXPECT_TRUE(s6.isMouthSyncOff(91));
}

// An engine of a version-5 talkie with its voice file "atlantis.sou" and actor 2 on stage
// talking; its talk script records the frames it is given.
class Talkie {
public:
	explicit Talkie(const std::vector<byte> &sou, byte id = GID_ATLANTIS) : rig(5, 0, id), folder("atlantis.sou", sou) {
		rig.prepareActorsAndObjects();
		QuarnEngine &v = vm();
		v._currentRoom = 1;
		v._actors[2]->_room = 1;
		v._actors[2]->_talkScript = 30;
		rig.setScript(30, "move V100, L1\nstopObjectCode");
		v._filenamePattern.pattern = "atlantis.%03d";
		sound().setupSfxFile();
	}
	QuarnEngine &vm() { return rig.vm(); }
	Sound &sound() { return *vm()._sound; }
	Audio::MixerImpl &mixer() { return *static_cast<Audio::MixerImpl *>(rig.harness().system().getMixer()); }
	void pass() {
		EXPECT_EQ(rig.expectFatal([&] { sound().processSfxQueues(); }), "");
	}
	void talk() {
		vm()._quarnVars[vm().VAR_TALK_ACTOR] = 2;
		vm()._haveMsg = 0xFF;
	}
	// The frame the talk script was last given.
	int frame() { return vm()._quarnVars[100]; }

	ScriptRig rig;
	VoiceFolder folder;
};

std::vector<byte> soundFile() {
	std::vector<byte> file(16, 0);
	const std::vector<byte> line = voiceLine({100, 200}, fixture("hello.voc"));
	file.insert(file.end(), line.begin(), line.end());
	return file;
}

TEST(QuarnSpeech, ATalkieSpeaksMovesTheMouthAndEndsTheTalk) {
	Talkie t(soundFile());
	ASSERT_TRUE(t.sound().hasSfxFile());
	EXPECT_EQ(t.sound()._sfxFilename, "atlantis.sou");
	ConfMan.setBool("subtitles", true);
	t.talk();
	t.sound().queueTalkSound(16, 8 + 4, 2, 0);
	t.pass();
	EXPECT_TRUE(t.sound().isTalkSoundPlaying());
	EXPECT_TRUE(t.mixer().hasActiveChannelOfType(Audio::Mixer::kSpeechSoundType));
	EXPECT_EQ(t.sound()._sfxFlags & 2, 2);
	EXPECT_EQ(t.sound()._mouthSyncMode, 1);

	const struct {
		int32 clock;
		int frame, mode;
	} steps[] = {{50, 0, 1}, {150, 5, 0}, {160, 5, 0}, {250, 4, 1}};
	for (const auto &step : steps) {
		SCOPED_TRACE(step.clock);
		t.sound()._speechTimerCount = step.clock;
		t.pass();
		EXPECT_EQ(t.frame(), step.frame);
		EXPECT_EQ(t.sound()._mouthSyncMode, step.mode);
	}

	// The line ends while its text still has time: the talk stays until the delay runs out.
	t.mixer().stopAll();
	t.vm()._talkDelay = 30;
	t.pass();
	EXPECT_EQ(t.frame(), 5);
	EXPECT_EQ(t.vm()._haveMsg, 0xFF);
	t.vm()._talkDelay = 0;
	t.pass();
	EXPECT_EQ(t.vm()._haveMsg, 0) << "the talk ended";
	EXPECT_EQ(t.sound()._sfxFlags & 2, 0);
}

TEST(QuarnSpeech, RequestsThatPlayNothing) {
	Talkie t(soundFile());
	const std::vector<std::string> before = t.rig.harness().warnings();
	// Subtitles only: the line is not even read.
	t.vm()._voiceMode = 2;
	t.sound().queueTalkSound(16, 12, 2, 0);
	t.pass();
	EXPECT_FALSE(t.sound().isTalkSoundPlaying());
	EXPECT_EQ(t.sound()._sfxFlags, 0);
	t.vm()._voiceMode = 0;

	// Paused: the table is read and the clock reset, nothing plays.
	t.sound().pauseSounds(true);
	t.sound()._speechTimerCount = 77;
	t.sound().queueTalkSound(16, 12, 2, 0);
	t.pass();
	EXPECT_FALSE(t.sound().isTalkSoundPlaying());
	EXPECT_EQ(t.sound()._speechTimerCount, 0);
	EXPECT_EQ(t.sound()._mouthSyncTimes[1], 200);
	t.sound().pauseSounds(false);

	// A line past the end of the file, and a VOC file that is none.
	t.sound()._sfxFlags = 0;
	t.sound().queueTalkSound(100000, 12, 2, 0);
	t.pass();
	t.sound().queueTalkSound(0, 8, 2, 0);
	t.pass();
	EXPECT_FALSE(t.sound().isTalkSoundPlaying());
	const std::vector<std::string> warnings = t.rig.harness().warnings();
	EXPECT_THAT(warnings, Contains(HasSubstr("lies past the end of the voice file")));
	EXPECT_THAT(warnings, Contains("startSfxSound failed to load sound"));

	// Without a voice file each request warns and the game goes on.
	t.sound()._sfxFilename.clear();
	t.sound().queueTalkSound(16, 12, 2, 0);
	t.pass();
	EXPECT_THAT(t.rig.harness().warnings(), Contains("startTalkSound: SFX file not found"));
}

TEST(QuarnSpeech, DayOfTheTentaclesEffectsReplaceEachOtherOnAChannel) {
	Talkie t(soundFile(), GID_TENTACLE);
	for (int i = 0; i < 2; ++i) {
		t.sound().queueTalkSound(16, 12, 1, 3);
		t.pass();
	}
	EXPECT_TRUE(t.mixer().isSoundIDActive(777777 + 3));
	t.mixer().stopID(777777 + 3);
	EXPECT_FALSE(t.mixer().hasActiveChannelOfType(Audio::Mixer::kSFXSoundType)) << "only one was left playing";
	EXPECT_EQ(t.sound()._sfxFlags & 1, 1);
	t.pass();
	EXPECT_EQ(t.sound()._sfxFlags & 1, 0) << "the effect's flag clears once no effect plays";
}

} // namespace
