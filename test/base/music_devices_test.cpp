// The music devices of the plug-ins: handles, texts, checks, drivers, and the choice of a
// game's device from the user's settings.
#include "audio/adlib.h"
#include "audio/mididrv.h"
#include "audio/null.h"
#include "audio/softsynth/mt32.h"
#include "base/music_manager.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/searchman.h"
#include "gui/message.h"
#include "support/audio/fake_mt32emu.h"
#include "support/memory_archive.h"
#include "test/backends/fs/temp_tree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> *g_messages = nullptr;

int recordMessage(const GUI::MessageDialog &dialog) {
	if (g_messages)
		g_messages->push_back(dialog.message().encode().c_str());
	return 0;
}

class MusicDevicesTest : public testing::Test {
protected:
	void SetUp() override {
		PluginManager::destroy();
		Common::ConfigManager::destroy();
		PluginMan.loadAllPlugins();
		MusicManager::instance();
		g_messages = &messages;
		GUI::MessageDialog::setResponder(recordMessage);
	}
	void TearDown() override {
		SearchMan.remove("roms");
		// A choice that took a preferred MT-32 leaves every device reading as one.
		Common::ConfigManager::destroy();
		MidiDriver::detectDevice(0);
		GUI::MessageDialog::setResponder(nullptr);
		g_messages = nullptr;
		PluginManager::destroy();
		Common::ConfigManager::destroy();
	}

	void addMt32Roms() {
		_roms.add("MT32_CONTROL.ROM", "c");
		_roms.add("MT32_PCM.ROM", "p");
		SearchMan.add("roms", &_roms, 0, false);
	}

	static std::string idOf(MidiDriver::DeviceHandle handle) {
		return handle ? MidiDriver::getDeviceString(handle, MidiDriver::kDeviceId).c_str() : "";
	}

	TestSupport::FsLogCapture log; // the search path holds the current folder
	std::vector<std::string> messages;
	TestSupport::FakeMt32Library mt32Library; // the emulation library, which is not installed here

private:
	TestSupport::MemoryArchive _roms;
};

const std::string kFallBack = " Attempting to fall back to the next available device...";

TEST_F(MusicDevicesTest, TheDeviceIsChosenFromTheSettingsAndTheKindsTheGamePlays) {
	const struct {
		std::map<std::string, std::string> settings;
		bool roms;
		int flags;
		const char *device; // "" for none
		std::vector<std::string> messages;
		bool forcedMT32;
	} rows[] = {
	    // "null" is no music, whatever the game plays.
	    {{{"music_driver", "null"}}, false, 0x0000, "null", {}, false},
	    {{{"music_driver", "null"}}, false, 0x0008, "null", {}, false},
	    {{{"music_driver", "null"}}, false, 0xFFFF, "null", {}, false},
	    // The automatic choice takes AdLib before the PC speaker.
	    {{}, false, 0x0009, "adlib", {}, false},
	    {{{"music_driver", "auto"}}, false, 0x0009, "adlib", {}, false},
	    {{{"music_driver", ""}}, false, 0x0009, "adlib", {}, false},
	    // The FM-Towns before every PC device.
	    {{}, false, 0x0189, "towns", {}, false},
	    {{{"music_driver", "towns"}}, false, 0x0080, "towns", {}, false},
	    // A chosen device the game cannot play is reported, and the next that fits taken.
	    {{{"music_driver", "adlib"}},
	     false,
	     0x0001,
	     "pcspk",
	     {"The selected audio device 'AdLib emulator' cannot be used. See log file for more information." + kFallBack},
	     false},
	    {{{"music_driver", "pcspk"}},
	     false,
	     0x0008,
	     "adlib",
	     {"The selected audio device 'PC Speaker emulator' cannot be used. See log file for more information." +
	      kFallBack},
	     false},
	    // CMS plays only when chosen.
	    {{}, false, 0x0002, "auto", {}, false},
	    {{{"music_driver", "cms"}}, false, 0x0002, "cms", {}, false},
	    // Sound data of the game's own: the check flags change, not the choice.
	    {{}, false, 0x8008, "adlib", {}, false},
	    // MIDI preferring an MT-32: without ROMs and General MIDI devices there is nothing.
	    {{}, false, 0x0C00, "", {}, false},
	    {{{"mt32_device", "mt32"}},
	     false,
	     0x0C00,
	     "",
	     {"The preferred audio device 'MT-32 emulator' cannot be used. See log file for more information." + kFallBack},
	     false},
	    // With them the preferred MT-32 is taken, by id or by name, and every device reads as one.
	    {{{"mt32_device", "mt32"}}, true, 0x0C00, "mt32", {}, true},
	    {{{"mt32_device", "MT-32 emulator"}}, true, 0x0C08, "mt32", {}, true},
	    // ... but not by the automatic scan, whose default check refuses.
	    {{}, true, 0x0C00, "", {}, false},
	    // No music for MIDI: the game's other kinds follow.
	    {{{"gm_device", "null"}}, false, 0x1408, "adlib", {}, false},
	    // A missing device is reported once, a missing preferred one too, and not again when it
	    // is the selected one.
	    {{{"music_driver", "nosuch"}},
	     false,
	     0x0008,
	     "adlib",
	     {"The selected audio device 'nosuch' was not found (e.g. might be turned off or disconnected)." + kFallBack},
	     false},
	    {{{"mt32_device", "gone"}},
	     false,
	     0x0C00,
	     "",
	     {"The preferred audio device 'gone' was not found (e.g. might be turned off or disconnected)." + kFallBack},
	     false},
	    {{{"music_driver", "gone"}, {"mt32_device", "gone"}},
	     false,
	     0x0C08,
	     "adlib",
	     {"The selected audio device 'gone' was not found (e.g. might be turned off or disconnected)." + kFallBack},
	     false},
	    // A selected device that fails its check: reported, and the scan gets nothing better.
	    {{{"music_driver", "mt32"}},
	     false,
	     0x0400,
	     "",
	     {"The selected audio device 'MT-32 emulator' cannot be used. See log file for more information." + kFallBack},
	     false},
	    // No plug-in offers "fluidsynth", which an empty setting means too.
	    {{{"music_driver", ""}},
	     false,
	     0x2008,
	     "adlib",
	     {"The selected audio device 'fluidsynth' was not found (e.g. might be turned off or disconnected)." +
	      kFallBack},
	     false},
	    {{},
	     false,
	     0x2008,
	     "adlib",
	     {"The selected audio device 'fluidsynth' was not found (e.g. might be turned off or disconnected)." +
	      kFallBack},
	     false},
	};
	const MidiDriver::DeviceHandle adlib = MidiDriver::getDeviceHandle("adlib");
	for (size_t i = 0; i < ARRAYSIZE(rows); ++i) {
		const auto &row = rows[i];
		Common::ConfigManager::destroy();
		for (const auto &s : row.settings)
			ConfMan.set(s.first.c_str(), s.second.c_str(), Common::ConfigManager::kSessionDomain);
		SearchMan.remove("roms");
		if (row.roms)
			addMt32Roms();
		messages.clear();

		const MidiDriver::DeviceHandle chosen = MidiDriver::detectDevice(row.flags);
		EXPECT_EQ(idOf(chosen), row.device) << "row " << i;
		EXPECT_EQ(messages, row.messages) << "row " << i;
		EXPECT_EQ(MidiDriver::getMusicType(adlib), row.forcedMT32 ? MT_MT32 : MT_ADLIB) << "row " << i;
		EXPECT_EQ(MidiDriver::getMusicType(0), row.forcedMT32 ? MT_MT32 : MT_INVALID) << "row " << i;
	}
}

TEST_F(MusicDevicesTest, TheMt32CheckNamesTheRomFilesItLacks) {
	const MidiDriver::DeviceHandle mt32 = MidiDriver::getDeviceHandle("mt32");
	EXPECT_FALSE(MidiDriver::checkDevice(mt32, 0, true));
	EXPECT_THAT(log.warnings(), IsEmpty());
	EXPECT_FALSE(MidiDriver::checkDevice(mt32, 0, false));
	EXPECT_THAT(log.warnings(),
	            ElementsAre("The MT-32 emulator requires one of the two following file sets (not bundled with "
	                        "Vantrel):\n Either 'MT32_CONTROL.ROM' and 'MT32_PCM.ROM' or 'CM32L_CONTROL.ROM' and "
	                        "'CM32L_PCM.ROM'"));
	addMt32Roms();
	EXPECT_TRUE(MidiDriver::checkDevice(mt32, 0, false));
}

TEST_F(MusicDevicesTest, WithoutTheEmulationLibraryTheMt32FallsBackToTheAdLib) {
	Common::String why;
	if (MT32Emu::Library *real = MT32Emu::loadLibrary(MT32Emu::kLibraryFileName, why)) {
		delete real;
		GTEST_SKIP() << "the emulation library is installed";
	}
	MT32Emu::setLibrary(nullptr);
	addMt32Roms();
	ConfMan.set("music_driver", "mt32", Common::ConfigManager::kSessionDomain);
	EXPECT_EQ(idOf(MidiDriver::detectDevice(0x0408)), "adlib");
	EXPECT_THAT(messages, ElementsAre("The selected audio device 'MT-32 emulator' cannot be used. See log file for "
	                                  "more information." +
	                                  kFallBack));
	// (The first translated text of a process may warn too.)
	EXPECT_THAT(log.warnings(), testing::Contains(testing::StartsWith("The MT-32 emulator needs the library "
	                                                                  "libmt32emu.so.2, which could not be loaded: ")));
}

TEST_F(MusicDevicesTest, HandlesTextsAndChecksOfTheDevices) {
	// The driver id, the complete id and the complete name name one device.
	const MidiDriver::DeviceHandle mt32 = Common::String("mt32").hash();
	EXPECT_EQ(MidiDriver::getDeviceHandle("mt32"), mt32);
	EXPECT_EQ(MidiDriver::getDeviceHandle("MT-32 emulator"), mt32);
	EXPECT_EQ(MidiDriver::getDeviceHandle("MT32"), 0u) << "case matters";
	EXPECT_EQ(MidiDriver::getDeviceHandle(""), 0u);

	const struct {
		MidiDriver::DeviceHandle handle;
		int type;
		const char *text;
	} strings[] = {
	    {mt32, MidiDriver::kDriverName, "MT-32 emulator"},
	    {mt32, MidiDriver::kDriverId, "mt32"},
	    {mt32, MidiDriver::kDeviceName, "MT-32 emulator"},
	    {mt32, MidiDriver::kDeviceId, "mt32"},
	    {mt32, 7, "auto"},
	    {0, MidiDriver::kDriverName, "auto"},
	    {12345, MidiDriver::kDriverId, "auto"},
	};
	for (const auto &s : strings)
		EXPECT_EQ(MidiDriver::getDeviceString(s.handle, (MidiDriver::DeviceStringType)s.type), s.text)
		    << s.handle << " " << s.type;

	// The default check refuses only the automatic search.
	const MidiDriver::DeviceHandle adlib = MidiDriver::getDeviceHandle("adlib");
	EXPECT_TRUE(MidiDriver::checkDevice(adlib, 0, false));
	EXPECT_TRUE(MidiDriver::checkDevice(adlib, kMusicCheckSuppliedData, false));
	EXPECT_FALSE(MidiDriver::checkDevice(adlib, kMusicCheckAutoSearch, false));
	EXPECT_EQ(MidiDriver::getMusicType(MidiDriver::getDeviceHandle("segacd")), MT_SEGACD);
	EXPECT_EQ(MidiDriver::getMusicType(12345), MT_INVALID);
}

// With the silent chip chosen there is no AdLib device, and no driver for it.
TEST_F(MusicDevicesTest, TheAdLibDeviceNeedsAnOplEmulator) {
	const PluginList &plugins = MusicMan.getPlugins();
	const MusicPluginObject &plugin = plugins[3]->get<MusicPluginObject>();
	ASSERT_STREQ(plugin.getId(), "adlib");
	ConfMan.set("opl_driver", "null");
	EXPECT_THAT(plugin.getDevices(), IsEmpty());
	MidiDriver *driver = reinterpret_cast<MidiDriver *>(1);
	EXPECT_EQ(plugin.createInstance(&driver, 0).getCode(), Common::kAudioDeviceInitFailed);
	EXPECT_EQ(driver, nullptr);
	EXPECT_EQ(MidiDriver::getDeviceHandle("adlib"), 0u);

	ConfMan.set("opl_driver", "db");
	EXPECT_EQ(plugin.getDevices().size(), 1u);
}

TEST_F(MusicDevicesTest, EachPluginMakesItsDriverOrNone) {
	const struct {
		const char *id;
		MusicType type;
		bool silentDriver;
		Common::ErrorCode code;
	} rows[] = {
	    {"auto", MT_AUTO, true, Common::kNoError},
	    {"null", MT_NULL, true, Common::kNoError},
	    {"mt32", MT_MT32, false, Common::kNoError},
	    {"adlib", MT_ADLIB, false, Common::kNoError},
	    {"pcspk", MT_PCSPK, true, Common::kNoError},
	    {"pcjr", MT_PCJR, true, Common::kNoError},
	    {"cms", MT_CMS, true, Common::kNoError},
	    {"C64", MT_C64, true, Common::kNoError},
	    {"amiga", MT_AMIGA, true, Common::kNoError},
	    {"appleIIgs", MT_APPLEIIGS, true, Common::kNoError},
	    {"mac", MT_MACINTOSH, false, Common::kUnknownError},
	    {"towns", MT_TOWNS, false, Common::kUnknownError},
	    {"pc98", MT_PC98, false, Common::kUnknownError},
	    {"segacd", MT_SEGACD, false, Common::kUnknownError},
	};
	const PluginList &plugins = MusicMan.getPlugins();
	ASSERT_EQ(plugins.size(), ARRAYSIZE(rows));
	for (size_t i = 0; i < ARRAYSIZE(rows); ++i) {
		const auto &row = rows[i];
		const MusicPluginObject &plugin = plugins[i]->get<MusicPluginObject>();
		ASSERT_STREQ(plugin.getId(), row.id);
		// One device each, without a name of its own.
		const MusicDevices devices = plugin.getDevices();
		ASSERT_EQ(devices.size(), 1u) << row.id;
		const MusicDevice &device = devices.front();
		EXPECT_TRUE(device.getName().empty()) << row.id;
		EXPECT_EQ(device.getMusicType(), row.type) << row.id;
		EXPECT_EQ(device.getCompleteId(), row.id);
		EXPECT_EQ(device.getCompleteName(), plugin.getName());
		EXPECT_EQ(device.getHandle(), Common::String(row.id).hash()) << row.id;

		MidiDriver *driver = reinterpret_cast<MidiDriver *>(1);
		const Common::Error result = plugin.createInstance(&driver, device.getHandle());
		EXPECT_EQ(result.getCode(), row.code) << row.id;
		std::unique_ptr<MidiDriver> owned(driver);
		EXPECT_EQ(dynamic_cast<MidiDriver_NULL *>(driver) != nullptr, row.silentDriver) << row.id;
		// The AdLib emulator makes its own driver.
		const bool ownDriver = row.type == MT_ADLIB || row.type == MT_MT32;
		if (row.type == MT_ADLIB) {
			EXPECT_NE(dynamic_cast<MidiDriver_ADLIB *>(driver), nullptr);
		} else if (row.type == MT_MT32) {
			EXPECT_NE(dynamic_cast<MidiDriver_MT32 *>(driver), nullptr);
		} else if (!row.silentDriver) {
			EXPECT_EQ(driver, nullptr) << row.id;
		}

		std::unique_ptr<MidiDriver> made(MidiDriver::createMidi(device.getHandle()));
		EXPECT_EQ(made != nullptr, row.silentDriver || ownDriver) << row.id;
		if (made && row.silentDriver) {
			EXPECT_EQ(made->open(), 0) << row.id;
		}
	}
	EXPECT_EQ(Common::Error(Common::kUnknownError).getDesc(), "Unknown error");
	// No device, no driver, no check passed: though its texts read "auto", handle 0 is not the
	// automatic device.
	EXPECT_EQ(MidiDriver::createMidi(0), nullptr);
	EXPECT_EQ(MidiDriver::createMidi(12345), nullptr);
	EXPECT_FALSE(MidiDriver::checkDevice(0, 0, true));
	EXPECT_FALSE(MidiDriver::checkDevice(12345, 0, true));
}

} // namespace
