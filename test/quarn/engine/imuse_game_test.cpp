// The sequencer in a running game: the front end's starts, stops, commands and pauses reach the
// sequencer the music set-up made, which plays the song through its driver; and a booted game's
// song plays through the AdLib driver and its chip the same way in two runs.
#include "../imuse/recording_imuse_driver.h"
#include "audio/adlib.h"
#include "audio/fmopl.h"
#include "audio/mixer.h"
#include "common/config-manager.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/sound/sound.h"
#include "game_folder.h"
#include "resource_game.h"
#include "script_rig.h"
#include "support/audio/smf_bytes.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Quarn;
using QuarnTest::WrittenGame;

// A game whose sound 1 is the mido-made song as a "MIDI" block, and whose boot script is given.
std::string songGame(const std::string &bootScript) {
	const std::string smf = TestSupport::fixtureBytes("quarn/imuse/song.mid");
	EXPECT_FALSE(smf.empty());
	const std::string sound = "MIDI" + TestSupport::be32((uint32)smf.size()) + smf;
	return "game id=atlantis gid=6 version=5 features=xor pattern=atlantis.%03d method=kGenDiskNumber\n"
	       "maxs variables=800 bitvariables=2048 localobjects=200 charsets=3 inventory=80\n"
	       "room 1 name=lab disk=1\n  entry asm{ stopObjectCode }\n  exit asm{ stopObjectCode }\nend\n"
	       "sound 1 room=1 hex{" +
	       QuarnTest::hexPayload(sound) + " }\nscript 1 room=1 asm{\n" + bootScript + "\n}\n";
}

// Its record, for a game whose devices are AdLib and MIDI.
Quarn::DetectorResult adlibRecord(WrittenGame &game) {
	Quarn::DetectorResult record = game.record();
	record.game.midi = MDT_ADLIB | MDT_MIDI;
	return record;
}

TestSupport::RecordingIMuseDriver *g_driver = nullptr;

// The sequencer as the set-up makes it, on a recording driver in place of the AdLib one.
IMuse *withRecordingDriver(QuarnEngine *vm, IMuseDriverChoice &native, IMuseDriverChoice &adlib, int soundType,
                           bool nativeMT32) {
	EXPECT_NE(adlib.driver, nullptr);
	delete adlib.driver;
	adlib.driver = nullptr;
	g_driver = new TestSupport::RecordingIMuseDriver(4);
	return IMuse::create(vm, native.driver, g_driver, soundType, nativeMT32);
}

TEST(QuarnIMuseGame, TheFrontEndDrivesTheSequencer) {
	WrittenGame game(songGame("  stopObjectCode"));
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnTest::ScriptRig rig([&] { return adlibRecord(game); });
	QuarnEngine &vm = rig.vm();
	ConfMan.set("music_driver", "adlib");
	ConfMan.setInt("music_volume", 192);
	vm._imuseFactory = withRecordingDriver;
	ASSERT_EQ(rig.expectFatal([&] { EXPECT_EQ(vm.init().getCode(), Common::kNoError); }), "");
	ASSERT_NE(vm._imuse, nullptr);
	EXPECT_STREQ(vm._imuse->name(), "IMuseInternal");
	EXPECT_EQ(static_cast<IMuseInternal *>(vm._imuse)->soundType(), 8);
	TestSupport::RecordingIMuseDriver &drv = *g_driver;
	Sound &sound = *vm._sound;
	auto command = [&](std::initializer_list<int> words) {
		std::vector<int> w(words);
		sound.addCommandToQueue(w.data(), (int)w.size());
		sound.processSound();
		return (int)TVAR(vm, VAR_SOUNDRESULT);
	};

	EXPECT_EQ(vm._imuse->getSoundStatus(1), 0);
	sound.addSoundToQueue(1);
	sound.processSound();
	EXPECT_TRUE(vm._res->isResourceLoaded(rtSound, 1)) << "the front end loads it, the sequencer only reads it";
	EXPECT_EQ(vm._imuse->getSoundStatus(-1), 1) << "the first player plays it";
	EXPECT_EQ(sound.isSoundRunning(1), 1);
	drv.tick(2);
	EXPECT_EQ(drv.tickOf("c0 program 5"), 1);
	EXPECT_EQ(drv.tickOf("c0 noteOn 60 100"), 1);

	// The command queue: the status, then a stop.
	EXPECT_EQ(command({13, 1}), 1);
	EXPECT_EQ(command({9, 1}), 0);
	EXPECT_EQ(vm._imuse->getSoundStatus(1), 0);
	EXPECT_EQ(sound.isSoundRunning(1), 0);
	EXPECT_EQ(command({9, 1}), -1) << "nothing left to stop";

	// The front end's own stop, and a pause that silences the parts until the resume.
	sound.addSoundToQueue(1);
	sound.processSound();
	EXPECT_EQ(sound.isSoundRunning(1), 1);
	drv.tick();
	drv.log.clear();
	sound.pauseSounds(true);
	EXPECT_NE(drv.tickOf("c0 cc 7 0"), -1) << "paused at volume 0";
	const size_t paused = drv.log.size();
	drv.tick(600);
	EXPECT_EQ(drv.log.size(), paused) << "a paused sequencer does nothing on its ticks";
	sound.pauseSounds(false);
	sound.stopSound(1);
	EXPECT_EQ(vm._imuse->getSoundStatus(1), 0);
	EXPECT_EQ(sound.isSoundRunning(1), 0);
	g_driver = nullptr;
}

// A saved game holds the music: loaded, the song plays on from where it was saved.
TEST(QuarnIMuseGame, ALoadedGamesSongGoesOnWhereItWasSaved) {
	WrittenGame game(songGame("  stopObjectCode"));
	ASSERT_TRUE(game.ok()) << game.error();
	QuarnTest::ScriptRig rig([&] { return adlibRecord(game); });
	QuarnEngine &vm = rig.vm();
	ConfMan.set("music_driver", "adlib");
	vm._imuseFactory = withRecordingDriver;
	ASSERT_EQ(rig.expectFatal([&] { EXPECT_EQ(vm.init().getCode(), Common::kNoError); }), "");
	IMuseInternal &se = *static_cast<IMuseInternal *>(vm._imuse);
	TestSupport::RecordingIMuseDriver &drv = *g_driver;
	vm._sound->addSoundToQueue(1);
	vm._sound->processSound();
	drv.tick(40);
	const uint32 savedTick = se._players[0]._parser->getTick();
	ASSERT_GT(savedTick, 0u);
	Common::String fileName;
	ASSERT_TRUE(vm.saveState(1, false, fileName));
	drv.tick(20);
	vm._sound->stopSound(1);
	ASSERT_EQ(se.getSoundStatus(1), 0);

	ASSERT_TRUE(vm.loadState(1, false));
	EXPECT_EQ(se.getSoundStatus(1), 1);
	ASSERT_NE(se._players[0]._parser, nullptr);
	EXPECT_EQ(se._players[0]._parser->getTick(), savedTick);
	drv.log.clear();
	drv.tick(400);
	EXPECT_NE(drv.tickOf("c0 noteOn"), -1) << "the song sounds on";
	g_driver = nullptr;
}

// The OPL's register writes, each with the output frame it came at.
std::vector<std::string> *g_oplLog = nullptr;

// A chip that renders silence as the emulators render sound, so the driver's clock runs from the
// mixer as theirs does.
class RecordingOpl : public OPL::OPL, public Audio::EmulatedChip {
public:
	bool init() override { return true; }
	void reset() override {}
	void write(int, int) override {}
	void writeReg(int reg, int value) override {
		char line[32];
		snprintf(line, sizeof(line), "%u %03X=%02X", _frames, reg, value & 0xFF);
		if (g_oplLog)
			g_oplLog->push_back(line);
	}
	bool isStereo() const override { return false; }

protected:
	void generateSamples(int16 *buffer, int numSamples) override {
		memset(buffer, 0, numSamples * sizeof(int16));
		_frames += (uint32)numSamples;
	}

private:
	uint32 _frames = 0;
};

class RecordingChipAdLib : public MidiDriver_ADLIB {
protected:
	::OPL::OPL *createChip(::OPL::Config::OplType) override { return new RecordingOpl(); }
};

// The set-up's AdLib driver with the recording chip, told what the set-up told its own.
IMuse *withRecordingChip(QuarnEngine *vm, IMuseDriverChoice &native, IMuseDriverChoice &adlib, int soundType,
                         bool nativeMT32) {
	EXPECT_NE(dynamic_cast<MidiDriver_ADLIB *>(adlib.driver), nullptr);
	delete adlib.driver;
	adlib.driver = nullptr;
	MidiDriver_ADLIB *driver = new RecordingChipAdLib();
	driver->property(MidiDriver_ADLIB::PROP_OLD_ADLIB, adlib.oldAdLibFormat);
	driver->property(MidiDriver_ADLIB::PROP_SCUMM_OPL3, adlib.samnmax);
	return IMuse::create(vm, native.driver, driver, soundType, nativeMT32);
}

struct SongRun {
	std::vector<std::string> registers; // the recording chip's
	std::vector<int16> samples;         // the mixer's output
	std::vector<int> status;            // sound 1's status after each game step
};

// Boots the game headless with the AdLib device and renders 1/15 s of the mixer after each step,
// as the audio thread would.
SongRun bootSong(IMuseFactory factory, int steps) {
	WrittenGame game(songGame("  startSound 1\n  stopObjectCode"));
	EXPECT_TRUE(game.ok()) << game.error();
	QuarnTest::Harness h;
	ConfMan.set("music_driver", "adlib");
	ConfMan.setInt("music_volume", 192);
	QuarnEngine &vm = h.createEngine(adlibRecord(game));
	vm._imuseFactory = factory;
	SongRun run;
	g_oplLog = &run.registers;
	Audio::MixerImpl &mixer = *static_cast<Audio::MixerImpl *>(h.system().getMixer());
	h.frameHook = [&](int) {
		run.status.push_back(vm._imuse ? vm._imuse->getSoundStatus(1) : -1);
		std::vector<int16> buffer(2 * 2940);
		mixer.mixCallback((byte *)buffer.data(), (uint)(buffer.size() * sizeof(int16)));
		run.samples.insert(run.samples.end(), buffer.begin(), buffer.end());
	};
	EXPECT_EQ(h.runGame(steps).getCode(), Common::kNoError);
	EXPECT_STREQ(vm._imuse->name(), "IMuseInternal");
	h.destroyEngine();
	g_oplLog = nullptr;
	return run;
}

// The output frames of the writes to the key-on registers B0-B8 that set the key-on bit.
std::vector<double> keyOnFrames(const std::vector<std::string> &log) {
	std::vector<double> frames;
	for (const std::string &line : log) {
		unsigned frame, reg, value;
		if (sscanf(line.c_str(), "%u %X=%X", &frame, &reg, &value) == 3 && reg >= 0xB0 && reg <= 0xB8 && (value & 0x20))
			frames.push_back(frame);
	}
	return frames;
}

TEST(QuarnIMuseGame, ABootedSongPlaysThroughTheAdLibChipTheSameTwice) {
	// The song ends at 2.625 seconds, within 42 steps of 1/15 s.
	const SongRun first = bootSong(withRecordingChip, 42);
	ASSERT_EQ(first.status.size(), 42u);
	EXPECT_EQ(first.status[0], 1) << "the boot script's start reached the sequencer";
	EXPECT_EQ(first.status.back(), 0) << "and the song ended";
	// Each note keys on when mido says it sounds, within two ticks of the AdLib driver's 250 Hz.
	const std::vector<double> keyOns = keyOnFrames(first.registers);
	const auto notes = TestSupport::fixtureRows("quarn/imuse/song.txt");
	ASSERT_EQ(keyOns.size(), notes.size());
	for (size_t i = 0; i < notes.size(); ++i)
		EXPECT_NEAR(keyOns[i], std::stod(notes[i][1]) * 44100, 2 * 44100 / 250.0) << "note " << notes[i][2];
	const SongRun second = bootSong(withRecordingChip, 42);
	EXPECT_EQ(second.registers, first.registers);
	EXPECT_EQ(second.status, first.status);
}

TEST(QuarnIMuseGame, ABootedSongSoundsFromTheOPLEmulatorTheSameTwice) {
	const SongRun first = bootSong(nullptr, 8);
	EXPECT_EQ(first.status[0], 1);
	size_t loud = 0;
	for (int16 s : first.samples)
		if (s > 64 || s < -64)
			++loud;
	EXPECT_GT(loud, first.samples.size() / 10) << "the emulator plays the notes";
	const SongRun second = bootSong(nullptr, 8);
	EXPECT_EQ(second.samples, first.samples);
}

} // namespace
