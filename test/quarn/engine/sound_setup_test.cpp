// The music and sound set-up: the talk speed kept as a setting, the output kind of each music
// device, the music engine each game gets with the releases whose MIDI music cannot play, and
// the user's sound settings applied to the mixer, the music engine and the variables.
#include "audio/adlib.h"
#include "audio/mididrv.h"
#include "audio/mixer.h"
#include "audio/musicplugin.h"
#include "backends/fs/temp_tree.h"
#include "common/config-manager.h"
#include "common/searchman.h"
#include "engines/quarn/imuse/drivers/amiga.h"
#include "engines/quarn/imuse/drivers/fmtowns.h"
#include "engines/quarn/imuse/drivers/midi.h"
#include "engines/quarn/imuse/drivers/mt32.h"
#include "engines/quarn/imuse/imuse_internal.h"
#include "engines/quarn/players/mac_indy3.h"
#include "engines/quarn/players/mac_loom_monkey.h"
#include "engines/quarn/players/mac_sound.h"
#include "engines/quarn/players/player_towns.h"
#include "engines/quarn/players/player_v2base.h"
#include "engines/quarn/sound/sound.h"
#include "gui/message.h"
#include "harness.h"
#include "he_drv.h"
#include "players/amiga_ims.h"
#include "recording_imuse.h"
#include "support/audio/fake_mt32emu.h"
#include "support/audio/recording_midi_device.h"
#include "support/memory_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Quarn::QuarnEngine;
using QuarnTest::Harness;
using QuarnTest::recordingIMuse;

// The MT-32 emulator is usable only with its ROM files on the search path and its emulation
// library (a fake here); made after the harness, whose system the search path asks.
// The engine goes first: its MT-32 driver talks to the library until it is closed.
class Mt32Roms {
public:
	explicit Mt32Roms(Harness &h) : _h(h) {
		_roms.add("MT32_CONTROL.ROM", "c");
		_roms.add("MT32_PCM.ROM", "p");
		SearchMan.add("mt32roms", &_roms, 0, false);
	}
	// The body runs before the members are destroyed, so the engine is gone while _library and
	// _roms still exist.
	~Mt32Roms() {
		_h.destroyEngine();
		// The search path was given the address of _roms, a member, so the entry has to be taken
		// out before that member is destroyed.
		SearchMan.remove("mt32roms");
	}

private:
	Harness &_h;
	TestSupport::MemoryArchive _roms;
	TestSupport::FakeMt32Library _library;
};

// One setting is reached by two routes: setTalkSpeed stores the user's 0 to 9 on a 0 to 255 scale,
// and a script's write to VAR_CHARINC ends in the same stored value. getTalkSpeed turns it back,
// so each speed has to survive the round trip.
TEST(QuarnTalkSpeed, EverySpeedBothWaysAndThroughTheTextSpeedVariable) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5));
	vm.setupQuarnVars();
	// (speed x 255 + 4) / 9 rounds where (speed x 255) / 9 would truncate (speeds 2, 4, 5, 7).
	const int stored[10] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};
	// Speed 5 is stored as (5 x 255 + 4) / 9 = 1279 / 9 = 142, and 142 x 9 / 255 is just over 5,
	// so it reads back as 5.
	for (int speed = 0; speed <= 9; ++speed) {
		SCOPED_TRACE(speed);
		vm.setTalkSpeed(speed);
		EXPECT_EQ(ConfMan.getInt("talkspeed"), stored[speed]);
		EXPECT_EQ(vm.getTalkSpeed(), speed);
		// A script's text speed is the delay per character: 9 - the user's speed.
		vm._currentRoom = 1;
		// The two scales run in opposite directions: speed 7 is written as a delay of 2 and must
		// end as the same stored 198, speed 0 as a delay of 9.
		vm.writeVar(vm.VAR_CHARINC, 9 - speed);
		EXPECT_EQ(ConfMan.getInt("talkspeed"), stored[speed]);
	}
	// A speed a script or a hand edit put past the slider's ends is taken at the nearer end.
	for (const auto &r :
	     {std::make_pair(60, 2), std::make_pair(255, 9), std::make_pair(0, 0), std::make_pair(14, 0),
	      std::make_pair(15, 1), std::make_pair(241, 9), std::make_pair(240, 8), std::make_pair(900000000, 9),
	      std::make_pair(INT_MAX, 9), std::make_pair(256, 9), std::make_pair(-1, 0), std::make_pair(INT_MIN, 0)}) {
		// Reading back rounds to the nearest speed: 14 x 9 / 255 is 0.49 and gives 0, 15 x 9 / 255
		// is 0.53 and gives 1; likewise 240 gives 8.47 and 8, 241 gives 8.51 and 9. The huge
		// values would overflow an int if they were multiplied by 9 before being limited.
		ConfMan.setInt("talkspeed", r.first);
		EXPECT_EQ(vm.getTalkSpeed(), r.second) << r.first;
	}
}

// Devices without an output kind of their own, among them MT_INVALID and MT_AUTO, share 1024 with
// General MIDI and the MT-32. MT_NULL alone gives 0, which is no kind at all. The other kinds are
// single bits of their own.
TEST(QuarnMusicSetup, TheOutputKindOfEachDeviceType) {
	const struct {
		int device;
		int musicType;
	} rows[] = {
	    {MT_INVALID, 1024}, {MT_AUTO, 1024},       {MT_NULL, 0},   {MT_PCSPK, 1},      {MT_PCJR, 4},    {MT_CMS, 2},
	    {MT_ADLIB, 8},      {MT_C64, 16},          {MT_AMIGA, 32}, {MT_APPLEIIGS, 64}, {MT_TOWNS, 128}, {MT_PC98, 1024},
	    {MT_SEGACD, 1024},  {MT_MACINTOSH, 16384}, {MT_GM, 1024},  {MT_MT32, 1024},
	};
	for (const auto &r : rows)
		EXPECT_EQ(QuarnEngine::musicTypeOfDevice(r.device), r.musicType) << r.device;
}

// One set-up to try: the release, its device flags and the user's driver choice go in, the name of
// the music engine and the output kind are expected out.
struct MusicCase {
	const char *name;
	int version, heversion;
	Common::Platform platform;
	byte id;
	// A mask, so one game can allow several devices: 0x408 is 0x400 for MIDI and 0x8 for AdLib.
	// With 0x8 alone a choice of "mt32" is not allowed, and the music type ends as 8.
	uint32 midi;        // the game's device flags
	// The "rec" names belong to the recording MIDI devices, so a test that chooses one makes a
	// RecordingMidiDevices before the set-up.
	const char *driver; // "music_driver"
	const char *engine; // the music engine made; null for none
	int musicType;
};

// The HE rows show that version, platform and device decide together. HE 70 with AdLib gets
// Player_HE on DOS but no engine on Windows, and with MIDI on DOS HE 60 gets the sequencer while
// HE 63 gets nothing.
const MusicCase kMusicCases[] = {
    {"v5 DOS AdLib", 5, 0, Common::kPlatformDOS, 255, 0x408, "adlib", "IMuseInternal", 8},
    {"v5 DOS, the default device", 5, 0, Common::kPlatformDOS, 255, 0x408, "auto", "IMuseInternal", 8},
    {"v5 DOS MT-32", 5, 0, Common::kPlatformDOS, 255, 0x408, "recmt32", "IMuseInternal", 1024},
    {"no music", 5, 0, Common::kPlatformDOS, 255, 0x408, "null", "IMuseInternal", 0},
    {"a device the game cannot play", 5, 0, Common::kPlatformDOS, 255, 0x8, "mt32", "IMuseInternal", 8},
    {"C64 v0", 0, 0, Common::kPlatformC64, 8, 0x10, "auto", "Player_SID", 16},
    {"NES v1", 1, 0, Common::kPlatformNES, 8, 0, "auto", "Player_NES", 1024},
    {"Amiga v2", 2, 0, Common::kPlatformAmiga, 16, 0x20, "auto", "Player_V2A", 32},
    {"Amiga v3", 3, 0, Common::kPlatformAmiga, 5, 0x20, "auto", "Player_V3A", 32},
    {"Amiga v4", 4, 0, Common::kPlatformAmiga, 7, 0x20, "auto", "Player_V4A", 32},
    {"Amiga v5", 5, 0, Common::kPlatformAmiga, 11, 0x20, "auto", "IMuseInternal", 32},
    {"PC-Engine v3", 3, 0, Common::kPlatformPCEngine, 7, 0, "auto", "Player_PCE", 1024},
    {"Macintosh Indiana Jones 3", 3, 0, Common::kPlatformMacintosh, 5, 0x4000, "auto", "Indy3MacSnd", 16384},
    {"Macintosh Monkey Island", 5, 0, Common::kPlatformMacintosh, 11, 0x4000, "auto", "LoomMonkeyMacSnd", 16384},
    {"Apple II", 0, 0, Common::kPlatformApple2GS, 8, 0, "auto", "Player_AppleII", 1024},
    {"Maniac Mansion v1", 1, 0, Common::kPlatformDOS, 8, 0x5, "auto", "Player_V1", 4},
    {"v2", 2, 0, Common::kPlatformDOS, 16, 0x5, "pcspk", "Player_V2", 1},
    {"v0 of no player of its own", 0, 0, Common::kPlatformDOS, 8, 0x5, "pcspk", "Player_V2", 1},
    {"v4 PCjr", 4, 0, Common::kPlatformDOS, 7, 0x4, "pcjr", "Player_V2", 4},
    {"v4 CMS", 4, 0, Common::kPlatformDOS, 7, 0xE, "cms", "Player_V2CMS", 2},
    {"Sega CD", 5, 0, Common::kPlatformSegaCD, 11, 0x200, "auto", nullptr, 1024},
    {"3DO", 6, 0, Common::kPlatform3DO, 255, 0, "auto", nullptr, 1024},
    {"FM-Towns v3", 3, 0, Common::kPlatformFMTowns, 7, 0x80, "auto", "Player_Towns_v1", 128},
    {"FM-Towns v5", 5, 0, Common::kPlatformFMTowns, 6, 0x80, "auto", "Player_Towns_v2", 128},
    {"DOS AdLib Loom", 3, 0, Common::kPlatformDOS, 7, 0x408, "adlib", "Player_AD", 8},
    {"HE 60 DOS AdLib", 6, 60, Common::kPlatformDOS, 255, 0x408, "adlib", "Player_HE", 8},
    {"HE 60 DOS MIDI", 6, 60, Common::kPlatformDOS, 255, 0x408, "recmt32", "IMuseInternal", 1024},
    {"HE 62 DOS AdLib", 6, 62, Common::kPlatformDOS, 255, 0x408, "adlib", "Player_HE", 8},
    {"HE 63 DOS AdLib", 6, 63, Common::kPlatformDOS, 255, 0x408, "adlib", "Player_HE", 8},
    {"HE 70 DOS AdLib", 6, 70, Common::kPlatformDOS, 255, 0x408, "adlib", "Player_HE", 8},
    {"HE 63 DOS MIDI", 6, 63, Common::kPlatformDOS, 255, 0x408, "mt32", nullptr, 1024},
    {"HE 70", 6, 70, Common::kPlatformWindows, 255, 0x408, "adlib", nullptr, 8},
};

// The Macintosh Loom and Monkey Island read their instruments from their applications' forks.
struct MacForks {
	// The entry has a fixed name, so a test keeps one of these at a time, made before setupMusic
	// so that the players can find their instruments.
	MacForks() {
		const std::string dir = std::string(VANTREL_SOURCE_DIR) + "/test/fixtures/quarn/mac_loom_monkey";
		SearchMan.addDirectory("macforks", Common::Path(dir.c_str()), 30);
	}
	~MacForks() { SearchMan.remove("macforks"); }
};

// The cast is unchecked. Call this only after a set-up that made the Loom or Monkey Island
// Macintosh player; with another engine, or with none as when no application path is given, the
// result is undefined.
Quarn::LoomMonkeyMacSnd *loomMonkey(QuarnEngine &vm) {
	return static_cast<Quarn::MusicEngineImpl<Quarn::LoomMonkeyMacSnd> *>(vm._musicEngine)->player();
}

// A folder on the search path with the "drv" container of the harness's file pattern.
struct HEBankFolder {
	// Empty means that nothing was made or registered, and the destructor then does nothing.
	std::string dir;
	explicit HEBankFolder(bool wanted) {
		if (!wanted)
			return;
		// mkdtemp replaces the X characters in place, so this has to be a writable array and not a
		// pointer to a literal.
		char dirTemplate[] = "/tmp/quarn-drv-XXXXXX";
		dir = mkdtemp(dirTemplate) ? dirTemplate : "";
		const std::vector<uint8_t> drv = QuarnTest::drvContainer({{"MIDPAK.AD", QuarnTest::milesBank()}});
		// The stream does no formatting: the file's name really contains the characters %02d.
		std::ofstream out(dir + "/%02d.drv", std::ios::binary);
		out.write((const char *)drv.data(), (std::streamsize)drv.size());
		// Closing writes out what the stream still buffers, so the whole container is on disk
		// before the folder joins the search path.
		out.close();
		SearchMan.addDirectory("hedrv", Common::Path(dir.c_str()), 30);
	}
	~HEBankFolder() {
		if (dir.empty())
			return;
		// The folder leaves the search path before it is deleted, so no lookup can meet a
		// directory that is gone.
		SearchMan.remove("hedrv");
		std::filesystem::remove_all(dir);
	}
};

// The Amiga iMUSE driver opens only with its instrument bank: one without instruments.
struct AmigaBankOnPath {
	explicit AmigaBankOnPath(bool wanted) : on(wanted) {
		archive.add("amiga1.ims", QuarnTest::imsBank({}));
		if (on)
			SearchMan.add("ims", &archive, 0, false);
	}
	// As with the ROM files, the search path holds the address of a member, so the entry goes
	// before the archive does. The flag keeps this from removing an entry that was never added.
	~AmigaBankOnPath() {
		if (on)
			SearchMan.remove("ims");
	}
	TestSupport::MemoryArchive archive;
	bool on;
};

// Each row gets a fresh harness, so neither settings nor an engine carry over. The search path
// entries and the driver setting have to be in place before setupMusic, which picks the device and
// builds the engine in one call.
TEST(QuarnMusicSetup, EachGameGetsItsMusicEngine) {
	for (const MusicCase &c : kMusicCases) {
		SCOPED_TRACE(c.name);
		Harness h;
		// Locals are destroyed in reverse order: the search path helpers first, then the MIDI
		// devices, then this, then the harness. The callback given to the devices lets the engine
		// go while they still exist, and destroyEngine runs again from here, so it has to accept
		// an engine that is already gone.
		Mt32Roms roms(h);
		// The MIDI devices: the emulated MT-32 needs a timer thread the harness does not run.
		TestSupport::RecordingMidiDevices devices([&h] { h.destroyEngine(); });
		ConfMan.set("music_driver", c.driver);
		Quarn::DetectorResult record = Harness::record(c.version, c.heversion, c.platform, 0, c.id);
		// The HE player reads its bank from the game's container.
		HEBankFolder bank(c.engine && !strcmp(c.engine, "Player_HE"));
		MacForks forks;
		// Only the version 5 Amiga row plays through the sequencer and needs the bank; the rows
		// for versions 2 to 4 have players of their own.
		AmigaBankOnPath amigaBank(c.platform == Common::kPlatformAmiga && c.version >= 5);
		QuarnEngine &vm = h.createEngine(record);
		// The start hands the Macintosh players the application it found.
		vm.setupMusic(c.midi,
		              c.platform == Common::kPlatformMacintosh ? Common::Path("Monkey Island") : Common::Path());
		EXPECT_EQ(vm._sound->_musicType, c.musicType);
		// Having no engine is a valid result, as for Sega CD and 3DO: the music type is still set,
		// but there is nothing more to look at.
		if (!c.engine) {
			EXPECT_EQ(vm._musicEngine, nullptr);
			continue;
		}
		ASSERT_NE(vm._musicEngine, nullptr);
		EXPECT_STREQ(vm._musicEngine->name(), c.engine);
		// Player_Towns_v2 is the music engine and has a sequencer of its own, so _imuse is set
		// there although the engine's name is not IMuseInternal.
		EXPECT_EQ(vm._imuse != nullptr, !strcmp(c.engine, "IMuseInternal") || !strcmp(c.engine, "Player_Towns_v2"));
		EXPECT_EQ(vm._townsPlayer != nullptr, c.platform == Common::kPlatformFMTowns);
		if (vm._imuse) {
			// The sequencer plays on the device's music type, through the AdLib driver, opened,
			// where the device is the AdLib, through the MT-32 driver on the MT-32 and the Amiga one
			// on the Amiga.
			auto &se = static_cast<Quarn::IMuseInternal &>(*vm._imuse);
			EXPECT_EQ(se.soundType(), c.musicType);
			// The sequencer has two driver slots. This one is filled for MIDI and for the Amiga;
			// the "no music" row, with type 0, has to pass with both slots empty.
			ASSERT_EQ(se._nativeDriver != nullptr, c.musicType == 1024 || c.musicType == 32);
			if (c.musicType == 1024) {
				EXPECT_NE(dynamic_cast<Quarn::IMuseDriver_MT32 *>(se._nativeDriver), nullptr);
				EXPECT_TRUE(se._nativeDriver->isOpen());
			} else if (se._nativeDriver) {
				EXPECT_NE(dynamic_cast<Quarn::IMuseDriver_Amiga *>(se._nativeDriver), nullptr);
				EXPECT_TRUE(se._nativeDriver->isOpen());
			}
			// The slot is not for AdLib alone: on the FM-Towns, type 128, it holds that machine's
			// driver instead.
			ASSERT_EQ(se._adlibDriver != nullptr, c.musicType == 8 || c.musicType == 128);
			if (c.musicType == 128) {
				EXPECT_NE(dynamic_cast<Quarn::IMuseDriver_FMTowns *>(se._adlibDriver), nullptr);
				EXPECT_TRUE(se._adlibDriver->isOpen());
			} else if (se._adlibDriver) {
				EXPECT_NE(dynamic_cast<MidiDriver_ADLIB *>(se._adlibDriver), nullptr);
				EXPECT_TRUE(se._adlibDriver->isOpen());
			}
		}
		// No message may have been shown, not even for the row whose chosen MT-32 the game cannot
		// play: that change to AdLib is silent, unlike the one for releases that lack their MIDI
		// resources.
		EXPECT_TRUE(vm._lastMessageDialogText.empty());
	}
}

// _musicEngine, _imuse and _townsPlayer all lead to the same player. The second call has to renew
// the three together, since one left from the first call would point into a player that has been
// replaced.
TEST(QuarnMusicSetup, ASecondSetUpReplacesTheMusicEngine) {
	Harness h;
	QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformFMTowns, 0, 6));
	vm.setupMusic(0x80, Common::Path());
	ASSERT_STREQ(vm._musicEngine->name(), "Player_Towns_v2");
	vm.setupMusic(0x80, Common::Path());
	EXPECT_EQ(static_cast<Quarn::Player_Towns_v2 *>(vm._musicEngine)->imuse(), vm._imuse);
	EXPECT_EQ(vm._townsPlayer, vm._musicEngine);
}

TEST(QuarnMusicSetup, SpeakerPlayersSoundLikeThePCjrUnlessThePCSpeakerIsChosen) {
	for (const char *driver : {"pcspk", "pcjr"}) {
		Harness h;
		ConfMan.set("music_driver", driver);
		QuarnEngine &vm = h.createEngine(Harness::record(2, 0, Common::kPlatformDOS, 0, Quarn::GID_ZAK));
		// The flags 0x5 allow both the PC speaker (0x1) and the PCjr (0x4), so the user's choice
		// decides and not the game.
		vm.setupMusic(0x5, Common::Path());
		auto *player = dynamic_cast<Quarn::Player_V2Base *>(vm._musicEngine);
		ASSERT_NE(player, nullptr) << driver;
		EXPECT_EQ(player->isPCjr(), !strcmp(driver, "pcjr")) << driver;
	}
}

// The sequencer is replaced by a recorder that keeps what the set-up hands over, so the choice of
// drivers is checked without a real sequencer playing on them.
TEST(QuarnMusicSetup, TheDriversOfTheInteractiveMusicSystem) {
	const struct {
		const char *name;
		Common::Platform platform;
		byte id;
		int heversion;
		uint32 midi;
		const char *driver;
		// These are the user's wishes, and the last two columns say what becomes of them.
		// native_mt32 has no effect on the Amiga and Macintosh rows, and enable_gs none on an
		// MT-32 or for Sam and Max.
		bool multiMidi, enableGS, nativeMT32Setting;
		// Expected driver names, null for an empty slot.
		const char *native, *adlib;
		bool gs, nativeMT32;
	} rows[] = {
	    {"AdLib", Common::kPlatformDOS, 255, 0, 0x408, "adlib", false, false, false, nullptr, "MidiDriver_ADLIB", false,
	     false},
	    {"General MIDI with GS", Common::kPlatformDOS, 255, 0, 0x400, "auto", false, true, false, "IMuseDriver_GMidi",
	     nullptr, true, false},
	    {"an MT-32 device", Common::kPlatformDOS, 255, 0, 0x408, "mt32", false, true, false, "IMuseDriver_MT32",
	     nullptr, false, true},
	    {"native MT-32 set", Common::kPlatformDOS, 255, 0, 0x400, "auto", false, false, true, "IMuseDriver_MT32",
	     nullptr, false, true},
	    {"no GS for Sam and Max", Common::kPlatformDOS, Quarn::GID_SAMNMAX, 0, 0x400, "auto", false, true, false,
	     "IMuseDriver_GMidi", nullptr, false, false},
	    {"multi MIDI", Common::kPlatformDOS, 255, 0, 0x408, "mt32", true, false, false, "IMuseDriver_MT32",
	     "MidiDriver_ADLIB", false, true},
	    {"multi MIDI without AdLib among the game's devices", Common::kPlatformDOS, 255, 0, 0x400, "mt32", true, false,
	     false, "IMuseDriver_MT32", nullptr, false, true},
	    {"Amiga", Common::kPlatformAmiga, 11, 0, 0x20, "auto", false, false, true, "IMuseDriver_Amiga", nullptr, false,
	     false},
	    {"Macintosh", Common::kPlatformMacintosh, Quarn::GID_TENTACLE, 0, 0x4000, "auto", false, false, true,
	     "IMuseDriver_Macintosh", nullptr, false, false},
	    {"FM-Towns", Common::kPlatformFMTowns, 6, 0, 0x80, "auto", false, false, false, nullptr, "IMuseDriver_FMTowns",
	     false, false},
	    {"PC speaker", Common::kPlatformDOS, 255, 0, 0x401, "pcspk", false, false, false, nullptr, "IMuseDriver_PCSpk",
	     false, false},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		Mt32Roms roms(h);
		ConfMan.set("music_driver", r.driver);
		ConfMan.setBool("multi_midi", r.multiMidi);
		ConfMan.setBool("enable_gs", r.enableGS);
		ConfMan.setBool("native_mt32", r.nativeMT32Setting);
		QuarnEngine &vm = h.createEngine(Harness::record(5, r.heversion, r.platform, 0, r.id));
		// The factory has to be swapped between createEngine and setupMusic, because setupMusic is
		// what makes the sequencer through it.
		vm._imuseFactory = QuarnTest::RecordingIMuse::create;
		vm.setupMusic(r.midi, Common::Path());
		ASSERT_NE(vm._imuse, nullptr);
		QuarnTest::RecordingIMuse &imuse = recordingIMuse(vm);
		// EXPECT_STREQ takes two null pointers as equal and null as different from any string, so
		// a null in the row checks that the slot was left empty.
		EXPECT_STREQ(imuse._native.name, r.native);
		EXPECT_STREQ(imuse._adlib.name, r.adlib);
		EXPECT_EQ(imuse._adlib.driver != nullptr,
		          r.adlib && (!strcmp(r.adlib, "MidiDriver_ADLIB") || !strcmp(r.adlib, "IMuseDriver_PCSpk") ||
		                      !strcmp(r.adlib, "IMuseDriver_FMTowns")));
		EXPECT_EQ(imuse._native.enableGS, r.gs);
		// The engine and the sequencer each keep this flag, and the two have to agree.
		EXPECT_EQ(vm._nativeMT32, r.nativeMT32);
		EXPECT_EQ(imuse._nativeMT32, r.nativeMT32);
		EXPECT_EQ(imuse._soundType, vm._sound->_musicType);
		EXPECT_EQ(imuse._sysexId, 0x7D);
		EXPECT_EQ(imuse._sysexHandler,
		          r.id == Quarn::GID_SAMNMAX ? &Quarn::sysexHandlerSamnmax : &Quarn::sysexHandlerGeneric);
	}
}

// Here the real sequencer opens its drivers on recording devices, so the test can check the
// messages that reach the device as well as the type of driver chosen.
TEST(QuarnMusicSetup, MidiDevicesPlayThroughTheGeneralMidiAndMT32Drivers) {
	const struct {
		const char *name;
		const char *driver;
		bool nativeMT32Setting, enableGS;
		byte id;
		bool mt32, newSystem, gs;
	} rows[] = {
	    {"General MIDI", "recgm", false, false, 255, false, false, false},
	    {"General MIDI with GS", "recgm", false, true, 255, false, false, true},
	    {"an MT-32", "recmt32", false, true, 255, true, false, false},
	    {"General MIDI as a native MT-32", "recgm", true, false, 255, true, false, false},
	    {"Sam and Max: the new system", "recgm", false, true, Quarn::GID_SAMNMAX, false, true, false},
	    {"Sam and Max on an MT-32", "recmt32", false, false, Quarn::GID_SAMNMAX, true, true, false},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		TestSupport::RecordingMidiDevices devices([&h] { h.destroyEngine(); });
		ConfMan.set("music_driver", r.driver);
		ConfMan.setBool("native_mt32", r.nativeMT32Setting);
		ConfMan.setBool("enable_gs", r.enableGS);
		QuarnEngine &vm = h.createEngine(Harness::record(5, 0, Common::kPlatformDOS, 0, r.id));
		vm.setupMusic(0x408, Common::Path());
		ASSERT_NE(vm._imuse, nullptr);
		auto &se = static_cast<Quarn::IMuseInternal &>(*vm._imuse);
		// This cast has to succeed on the MT-32 rows too, so the MT-32 driver must be a kind of
		// General MIDI driver. The second cast further down tells them apart.
		auto *driver = dynamic_cast<Quarn::IMuseDriver_GMidi *>(se._nativeDriver);
		ASSERT_NE(driver, nullptr);
		EXPECT_TRUE(driver->isOpen());
		EXPECT_EQ(dynamic_cast<Quarn::IMuseDriver_MT32 *>(driver) != nullptr, r.mt32);
		EXPECT_EQ(driver->isNewSystem(), r.newSystem);
		EXPECT_EQ(se._adlibDriver, nullptr);
		// What the device heard of the set-up: the GS reset, the MT-32's reset, or neither.
		const std::vector<std::string> sent = devices.log.texts();
		const auto has = [&](const char *t) { return std::find(sent.begin(), sent.end(), t) != sent.end(); };
		// GS depends on more than the setting: Sam and Max has enable_gs on in its General MIDI
		// row, yet the device must hear neither this reset nor the MT-32's.
		EXPECT_EQ(has("sysex 41 10 42 12 40 00 7F 00 41"), r.gs);
		EXPECT_EQ(has("sysex 41 10 16 12 7F 00 00 01"), r.mt32);
		// The sequencer ticks on the device's timer.
		EXPECT_EQ(driver->getBaseTempo(), 4000u);
	}
}

// recordDeviceMessage gets nothing but the dialog, so it finds the list to fill through this
// pointer. Null means that nobody is collecting, and the message is dropped.
std::vector<std::string> *g_deviceMessages = nullptr;

int recordDeviceMessage(const GUI::MessageDialog &dialog) {
	if (g_deviceMessages)
		g_deviceMessages->push_back(dialog.message().encode().c_str());
	return 0;
}

// A null handle stands for no device and gives "". The text is copied into the result within the
// return expression, while the string it comes from still exists.
std::string deviceId(MidiDriver::DeviceHandle handle) {
	return handle ? MidiDriver::getDeviceString(handle, MidiDriver::kDeviceId).c_str() : "";
}

// A named device that cannot be used or found is reported once and replaced by the next that can:
// with 0x408 that is AdLib, type 8. With 0x400 alone and no MIDI device the type stays 1024, and
// the General MIDI driver is named with no device behind it.
TEST(QuarnMusicSetup, TheDeviceIsTheOneTheDeviceChoiceGivesWithItsFallBacks) {
	const std::string fallBack = " Attempting to fall back to the next available device...";
	const struct {
		const char *name;
		bool roms;
		const char *driver;
		bool multiMidi;
		uint32 midi;
		// The whole text in the order shown; an empty list demands that the set-up stays silent.
		std::vector<std::string> messages;
		int musicType;
		const char *native;       // the native driver, null for none
		const char *nativeDevice; // the device it plays on, "" for none
		const char *adlibDevice;  // the device of the AdLib-side driver, "" for none
	} rows[] = {
	    {"the MT-32 with its ROM files", true, "mt32", false, 0x408, {}, 1024, "IMuseDriver_MT32", "mt32", ""},
	    {"the MT-32 without them falls back to AdLib",
	     false,
	     "mt32",
	     false,
	     0x408,
	     {"The selected audio device 'MT-32 emulator' cannot be used. See log file for more information." + fallBack},
	     8,
	     nullptr,
	     "",
	     "adlib"},
	    {"a device that is not there falls back too",
	     false,
	     "nosuch",
	     false,
	     0x408,
	     {"The selected audio device 'nosuch' was not found (e.g. might be turned off or disconnected)." + fallBack},
	     8,
	     nullptr,
	     "",
	     "adlib"},
	    {"multi MIDI: the AdLib side is chosen for the AdLib flag, silently",
	     true,
	     "mt32",
	     true,
	     0x408,
	     {},
	     1024,
	     "IMuseDriver_MT32",
	     "mt32",
	     "adlib"},
	    {"MIDI without a MIDI device: none", false, "auto", false, 0x400, {}, 1024, "IMuseDriver_GMidi", "", ""},
	};
	std::vector<std::string> messages;
	g_deviceMessages = &messages;
	const GUI::MessageDialog::Responder previous = GUI::MessageDialog::setResponder(recordDeviceMessage);
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		// Declared after the harness so that it is destroyed first, as its destructor uses the
		// harness. Null leaves the emulator without its ROM files, which makes it unusable.
		std::unique_ptr<Mt32Roms> roms(r.roms ? new Mt32Roms(h) : nullptr);
		ConfMan.set("music_driver", r.driver);
		ConfMan.setBool("multi_midi", r.multiMidi);
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		vm._imuseFactory = QuarnTest::RecordingIMuse::create;
		// Cleared after the engine is made, so that only messages from setupMusic are compared.
		messages.clear();
		vm.setupMusic(r.midi, Common::Path());
		EXPECT_EQ(messages, r.messages);
		EXPECT_EQ(vm._sound->_musicType, r.musicType);
		ASSERT_NE(vm._imuse, nullptr);
		EXPECT_STREQ(recordingIMuse(vm)._native.name, r.native);
		EXPECT_EQ(deviceId(recordingIMuse(vm)._native.device), r.nativeDevice);
		EXPECT_EQ(deviceId(recordingIMuse(vm)._adlib.device), r.adlibDevice);
		// The flag follows the device that was really obtained: when the MT-32 falls back to AdLib
		// it is false, although "mt32" was asked for.
		EXPECT_EQ(vm._nativeMT32, !strcmp(r.nativeDevice, "mt32"));
	}
	// The responder goes back before the pointer is cleared, and both before the local list is
	// destroyed.
	GUI::MessageDialog::setResponder(previous);
	g_deviceMessages = nullptr;
}

// An HE 60 engine on the AdLib device whose music set-up hands its sequencer to a recorder.
QuarnEngine &recordedHE(Harness &h) {
	// The device setting and the factory are both read during setupMusic, so they are set before
	// it.
	ConfMan.set("music_driver", "adlib");
	QuarnEngine &he = h.createEngine(Harness::record(6, 60, Common::kPlatformWindows));
	he._imuseFactory = QuarnTest::RecordingIMuse::create;
	he.setupMusic(0x408, Common::Path());
	return he;
}

TEST(QuarnMusicSetup, TheTargetsTempoQualityAndTheHEOptions) {
	Harness h;
	ConfMan.setInt("tempo", 150, Harness::kTarget);
	QuarnEngine &he = recordedHE(h);
	ASSERT_NE(he._imuse, nullptr);
	// Properties 0, 1 and 2 are those the real sequencer below shows as a tempo of 150 percent, a
	// limit of one player, and players that are recycled.
	EXPECT_EQ(recordingIMuse(he)._properties[0], 150u);
	EXPECT_EQ(recordingIMuse(he)._properties[1], 1u);
	EXPECT_EQ(recordingIMuse(he)._properties[2], 1u);
	EXPECT_TRUE(recordingIMuse(he)._adlib.oldAdLibFormat == false);
	// And the sequencer takes them: the tempo, one player, recycled.
	QuarnEngine &real = h.createEngine(Harness::record(6, 60, Common::kPlatformWindows));
	real.setupMusic(0x408, Common::Path());
	auto &se = static_cast<Quarn::IMuseInternal &>(*real._imuse);
	EXPECT_EQ(se.tempoPercent(), 150);
	EXPECT_EQ(se._playerLimit, 1);
	EXPECT_TRUE(se._recyclePlayers);
	EXPECT_EQ(se._sysexHandler, &Quarn::sysexHandlerGeneric);

	// The Macintosh players take the quality and the target's mute switches.
	ConfMan.setInt("mac_snd_quality", 3, Harness::kTarget);
	ConfMan.setBool("music_mute", true);
	MacForks forks;
	QuarnEngine &loom = h.createEngine(Harness::record(3, 0, Common::kPlatformMacintosh, 0, Quarn::GID_LOOM));
	loom.setupMusic(0x4000, Common::Path("Loom"));
	// Quality 3 is Loom's third mode of its first group.
	ASSERT_NE(loomMonkey(loom), nullptr);
	EXPECT_EQ(loomMonkey(loom)->qualityMode(), 5);
	EXPECT_EQ(loomMonkey(loom)->disableFlags(), 1) << "music off, effects on";
	ConfMan.setBool("mac_v3_low_quality_music", true);
	QuarnEngine &indy = h.createEngine(Harness::record(3, 0, Common::kPlatformMacintosh, 0, Quarn::GID_INDY3));
	// Unlike Loom, Indy3 still gets its player with an empty application path.
	indy.setupMusic(0x4000, Common::Path());
	// The low-quality switch gives Indy3 its square-wave synthesizer.
	auto *indy3 = static_cast<Quarn::MusicEngineImpl<Quarn::Indy3MacSnd> *>(indy._musicEngine);
	ASSERT_NE(indy3->player(), nullptr);
	EXPECT_FALSE(indy3->player()->isHiQualityInUse());
}

// The command line gives them for this run only, outside the target's domain.
TEST(QuarnMusicSetup, TheTempoAndQualityOfTheCommandLine) {
	Harness h;
	// The value is in the transient domain and not in the target's own, so the set-up has to look
	// through the domains. A lookup limited to the target would miss the 200.
	ConfMan.set("tempo", "200", Common::ConfigManager::kTransientDomain);
	ConfMan.set("mac_snd_quality", "5", Common::ConfigManager::kTransientDomain);
	QuarnEngine &he = recordedHE(h);
	ASSERT_NE(he._imuse, nullptr);
	EXPECT_EQ(recordingIMuse(he)._properties[0], 200u);
	MacForks forks;
	QuarnEngine &loom = h.createEngine(Harness::record(3, 0, Common::kPlatformMacintosh, 0, Quarn::GID_LOOM));
	loom.setupMusic(0x4000, Common::Path("Loom"));
	// Quality 5: the second mode of the second group; the automatic one would be 9.
	ASSERT_NE(loomMonkey(loom), nullptr);
	EXPECT_EQ(loomMonkey(loom)->qualityMode(), 5);
	// Without the application the music is off, as the start told the user.
	QuarnEngine &bare = h.createEngine(Harness::record(3, 0, Common::kPlatformMacintosh, 0, Quarn::GID_LOOM));
	// An empty path leaves _musicEngine null, so loomMonkey must not be called on this engine.
	bare.setupMusic(0x4000, Common::Path());
	EXPECT_EQ(bare._musicEngine, nullptr);
}

// All rows ask for an MT-32. When the release cannot play its MIDI music, the type changes from
// 1024 to 8 and the user is told why; otherwise MIDI stays and there is no message.
TEST(QuarnMusicSetup, ReleasesWhoseMIDIMusicCannotPlayFallBackToAdLib) {
	const std::string roland =
	    "Native MIDI support requires the Roland Upgrade,\nbut %s is missing. Using AdLib instead.";
	const struct {
		const char *name;
		byte id;
		int version;
		Common::Language language;
		// The first missing file is the one reported: with 82, 83 and 85 present it is 84.LFL,
		// with none it is 82.LFL. The demo is not checked for files.
		std::vector<const char *> files; // in the game's folder
		uint32 features;
		// Null keeps the harness's own value. The two French rows differ only in the last digit,
		// so the match has to be on the whole sum.
		const char *md5;
		// For Monkey Island VGA this is the complete message; for the others it is just the
		// missing file's name, which is put into the text above.
		std::string message; // "" when MIDI stays
	} rows[] = {
	    {"Monkey Island EGA without the upgrade",
	     Quarn::GID_MONKEY_EGA,
	     4,
	     Common::kLangEnglish,
	     {},
	     0,
	     nullptr,
	     "DISK09.LEC"},
	    {"Monkey Island EGA with it", Quarn::GID_MONKEY_EGA, 4, Common::kLangEnglish, {"DISK09.LEC"}, 0, nullptr, ""},
	    {"Loom without 84.LFL",
	     Quarn::GID_LOOM,
	     3,
	     Common::kLangEnglish,
	     {"82.LFL", "83.LFL", "85.LFL"},
	     0,
	     nullptr,
	     "84.LFL"},
	    {"Loom without any", Quarn::GID_LOOM, 3, Common::kLangEnglish, {}, 0, nullptr, "82.LFL"},
	    {"the Loom demo", Quarn::GID_LOOM, 3, Common::kLangEnglish, {}, Quarn::GF_DEMO, nullptr, ""},
	    {"the French Monkey Island that lacks resources",
	     Quarn::GID_MONKEY_VGA,
	     4,
	     Common::kLangFrench,
	     {},
	     0,
	     "a01fab4a64d47b96e2e58e6b0f825cc7",
	     "This particular version of Monkey Island 1 is known to miss some\nrequired resources for MT-32. Using AdLib "
	     "instead."},
	    {"another French Monkey Island",
	     Quarn::GID_MONKEY_VGA,
	     4,
	     Common::kLangFrench,
	     {},
	     0,
	     "a01fab4a64d47b96e2e58e6b0f825cc8",
	     ""},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		Harness h;
		Mt32Roms roms(h);
		TestSupport::TempTree folder;
		for (const char *file : r.files)
			folder.file(file);
		SearchMan.addDirectory("musicgame", Common::Path(folder.root().c_str()));
		TestSupport::RecordingMidiDevices devices([&h] { h.destroyEngine(); });
		ConfMan.set("music_driver", "recmt32");
		Quarn::DetectorResult record = Harness::record(r.version, 0, Common::kPlatformDOS, r.features, r.id);
		record.language = r.language;
		if (r.md5)
			record.md5 = r.md5;
		QuarnEngine &vm = h.createEngine(record);
		vm.setupMusic(0x408, Common::Path());
		// Removed before the branch below, so that rows ending in continue also free the name for
		// the next row's folder.
		SearchMan.remove("musicgame");
		if (r.message.empty()) {
			EXPECT_EQ(vm._sound->_musicType, 1024);
			EXPECT_TRUE(vm._lastMessageDialogText.empty());
			continue;
		}
		EXPECT_EQ(vm._sound->_musicType, 8);
		const size_t at = roland.find("%s");
		// The 2 skips the characters of "%s", so that "DISK09.LEC" gives "but DISK09.LEC is
		// missing."
		const std::string want =
		    r.id == Quarn::GID_MONKEY_VGA ? r.message : roland.substr(0, at) + r.message + roland.substr(at + 2);
		EXPECT_EQ(vm._lastMessageDialogText.encode().c_str(), want);
		// Loom's AdLib music has a player of its own.
		ASSERT_NE(vm._musicEngine, nullptr);
		if (r.id == Quarn::GID_LOOM) {
			EXPECT_STREQ(vm._musicEngine->name(), "Player_AD");
		} else {
			ASSERT_NE(vm._imuse, nullptr);
			EXPECT_NE(static_cast<Quarn::IMuseInternal *>(vm._imuse)->_adlibDriver, nullptr);
		}
	}
}

// The two devices react differently. AdLib is given up for the null driver, so the type becomes 0
// with two warnings; the MT-32 keeps type 1024 and gives just the mixer's warning.
TEST(QuarnMusicSetup, AMixerThatIsNotReadyLeavesTheBuiltInDevicesSilent) {
	for (const char *driver : {"adlib", "mt32"}) {
		SCOPED_TRACE(driver);
		Harness h;
		Mt32Roms roms(h);
		static_cast<Audio::MixerImpl *>(h.system().getMixer())->setReady(false);
		ConfMan.set("music_driver", driver);
		QuarnEngine &vm = h.createEngine(Harness::record(5));
		// Warnings up to here come from making the engine. They are counted and cut off below, so
		// that the comparison covers setupMusic alone.
		const size_t before = h.warnings().size();
		vm.setupMusic(0x408, Common::Path());
		std::vector<std::string> warnings = h.warnings();
		warnings.erase(warnings.begin(), warnings.begin() + before);
		if (!strcmp(driver, "adlib")) {
			EXPECT_EQ(vm._sound->_musicType, 0);
			EXPECT_EQ(warnings, (std::vector<std::string>{"Sound mixer initialization failed",
			                                              "MIDI driver depends on sound mixer, switching to null "
			                                              "MIDI driver"}));
		} else {
			EXPECT_EQ(vm._sound->_musicType, 1024);
			EXPECT_EQ(warnings, std::vector<std::string>{"Sound mixer initialization failed"});
		}
	}
}

// Each test gets a new harness, but within one test the settings and the mixer outlive the engines
// made by engine(), so a loop has to set again whatever its rows depend on.
class QuarnSoundSettings : public testing::Test {
protected:
	QuarnEngine &engine(int version = 5, byte id = 255) {
		QuarnEngine &vm = _h.createEngine(Harness::record(version, 0, Common::kPlatformDOS, 0, id));
		vm.setupQuarnVars();
		ConfMan.set("music_driver", "adlib");
		vm._imuseFactory = QuarnTest::RecordingIMuse::create;
		vm.setupMusic(0x408, Common::Path());
		// Set by hand, as syncSoundSettings does nothing until it is true. It comes last, once the
		// variables and the recorder exist.
		vm._setupIsComplete = true;
		return vm;
	}
	QuarnTest::RecordingIMuse &music(QuarnEngine &vm) { return recordingIMuse(vm); }

	Harness _h;
};

TEST_F(QuarnSoundSettings, NothingHappensBeforeStartUpIsComplete) {
	QuarnEngine &vm = engine();
	vm._setupIsComplete = false;
	ConfMan.setInt("music_volume", 100);
	vm.syncSoundSettings();
	// -1 is what the recorder holds until a volume is given to it.
	EXPECT_EQ(music(vm)._musicVolume, -1);
}

// In the toggles 1 is effects, 2 is music, 3 both, and 8 everything off. With the menu, muting
// effects leaves their volume at 90 and silences them in the mixer; without it, "mute" sends 0 for
// both volumes. Coming from 8 with "mute" off restores 3, even though both separate mutes are
// still set.
TEST_F(QuarnSoundSettings, VolumesAndMutingWithAndWithoutTheMacintoshMenu) {
	const struct {
		const char *name;
		bool macMenu;
		int mute, musicMute, sfxMute; // -1: not set
		int togglesBefore;
		int togglesAfter, music, sfx;
		bool effectsMuted;
	} rows[] = {
	    {"sound on", false, -1, -1, -1, 0, 0, 150, 90, false},
	    {"muted", false, 1, -1, -1, 0, 0, 0, 0, true},
	    {"menu: all on", true, 0, 0, 0, 0, 3, 150, 90, false},
	    {"menu: no mute keys", true, -1, -1, -1, 0, 3, 150, 90, false},
	    {"menu: music muted", true, 0, 1, 0, 3, 1, 0, 90, false},
	    {"menu: effects muted", true, 0, 0, 1, 3, 2, 150, 90, true},
	    {"menu: everything muted", true, 1, 0, 0, 3, 8, 0, 90, true},
	    {"menu: sound back after everything was off", true, 0, 1, 1, 8, 3, 150, 90, false},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		QuarnEngine &vm = engine();
		ConfMan.setInt("music_volume", 150);
		ConfMan.setInt("sfx_volume", 90);
		const std::pair<const char *, int> keys[] = {
		    {"mute", r.mute}, {"music_mute", r.musicMute}, {"sfx_mute", r.sfxMute}};
		for (const auto &k : keys) {
			// A missing key and a key set to false are different cases. Removing it also clears
			// what the previous row left behind.
			if (k.second < 0)
				ConfMan.removeKey(k.first, Harness::kTarget);
			else
				ConfMan.setBool(k.first, k.second != 0);
		}
		vm._hasMacMenuBar = r.macMenu;
		vm._soundToggles = r.togglesBefore;
		vm.syncSoundSettings();
		EXPECT_EQ(vm._soundToggles, r.togglesAfter);
		EXPECT_EQ(music(vm)._musicVolume, r.music);
		EXPECT_EQ(music(vm)._sfxVolume, r.sfx);
		// The mixer is shared by the rows, so a row that expects false after a muted one also
		// checks that the mute is lifted again.
		EXPECT_EQ(_h.system().getMixer()->isSoundTypeMuted(Audio::Mixer::kSFXSoundType), r.effectsMuted);
	}
}

// The players scale their channels by these volumes: one past the sliders' ends is taken at the
// nearer end before it reaches them.
TEST_F(QuarnSoundSettings, VolumesPastTheSlidersAreTakenAtTheirEnds) {
	const struct {
		int stored, taken;
	} rows[] = {{200, 200}, {256, 256}, {257, 256}, {900000000, 256}, {INT_MAX, 256}, {-1, 0}, {INT_MIN, 0}};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.stored);
		QuarnEngine &vm = engine();
		ConfMan.setInt("music_volume", r.stored);
		ConfMan.setInt("sfx_volume", r.stored);
		vm.syncSoundSettings();
		EXPECT_EQ(music(vm)._musicVolume, r.taken);
		EXPECT_EQ(music(vm)._sfxVolume, r.taken);
	}
}

TEST_F(QuarnSoundSettings, TheVoiceModeAndTheTalkSpeedReachTheVariables) {
	const struct {
		bool speechMute, subtitles;
		int mode;
	} modes[] = {{true, true, 2}, {true, false, 2}, {false, true, 1}, {false, false, 0}};
	// Muted speech gives 2 whatever the subtitles say, since the text is then all that remains.
	// With speech on, subtitles choose between 1 and 0.
	for (const auto &m : modes) {
		QuarnEngine &vm = engine(6);
		// The value is used as an index below, so the test stops here if this version has no such
		// variable.
		ASSERT_NE(vm.VAR_VOICE_MODE, 0xFF);
		ConfMan.setBool("speech_mute", m.speechMute);
		ConfMan.setBool("subtitles", m.subtitles);
		vm.syncSoundSettings();
		EXPECT_EQ(vm._voiceMode, m.mode);
		EXPECT_EQ(vm._quarnVars[vm.VAR_VOICE_MODE], m.mode);
	}

	QuarnEngine &vm = engine();
	vm._defaultTextSpeed = 6;
	// A value that no talk speed gives, as those lie between 0 and 9, so any write to the variable
	// would show.
	vm._quarnVars[vm.VAR_CHARINC] = 77;
	ConfMan.removeKey("talkspeed", Harness::kTarget);
	vm.syncSoundSettings();
	EXPECT_EQ(vm._defaultTextSpeed, 6) << "without the target's own speed nothing changes";
	EXPECT_EQ(vm._quarnVars[vm.VAR_CHARINC], 77);
	// 142 is speed 5, and the variable gets the matching delay, 9 - 5 = 4.
	ConfMan.setInt("talkspeed", 142, Harness::kTarget);
	vm.syncSoundSettings();
	EXPECT_EQ(vm._defaultTextSpeed, 5);
	EXPECT_EQ(vm._quarnVars[vm.VAR_CHARINC], 4);
}

TEST_F(QuarnSoundSettings, TheRemakeGetsItsOwnMixOnce) {
	TestSupport::TempTree folder;
	// Makes a file in the temporary folder the configuration file, so that the test can read back
	// what the sync saves.
	ConfMan.loadConfigFile(Common::Path(folder.path("vantrel.ini").c_str()), Common::Path());
	QuarnEngine &vm = engine(5, Quarn::GID_DEMAKE);
	ConfMan.setInt("music_volume", 10, Harness::kTarget);
	// This setting marks whether the mix has been applied: 1 asks for it, and the sync changes it
	// to 2 together with the three volumes.
	ConfMan.setInt("marlock_audio", 1, Harness::kTarget);
	vm.syncSoundSettings();
	EXPECT_EQ(ConfMan.getInt("music_volume", Harness::kTarget), 192);
	EXPECT_EQ(ConfMan.getInt("speech_volume", Harness::kTarget), 240);
	EXPECT_EQ(ConfMan.getInt("sfx_volume", Harness::kTarget), 208);
	EXPECT_EQ(ConfMan.getInt("marlock_audio", Harness::kTarget), 2);
	// The new volume reaches the music in the same call, so the mix has to be stored before the
	// volumes are read and applied.
	EXPECT_EQ(music(vm)._musicVolume, 192);
	std::ifstream written(folder.path("vantrel.ini"));
	const std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
	EXPECT_NE(text.find("marlock_audio=2"), std::string::npos) << "and it is kept";
	// Once it is there, the user's own volumes stay.
	ConfMan.setInt("music_volume", 10, Harness::kTarget);
	// With the mark now at 2 the mix is skipped, and the user's 10 is not replaced by 192 again.
	vm.syncSoundSettings();
	EXPECT_EQ(ConfMan.getInt("music_volume", Harness::kTarget), 10);
}

} // namespace
