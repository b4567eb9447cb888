// The plug-ins linked into the program, in the order of each type's list. Subsystems that
// are not in the program yet have placeholders under their names, which answer that they
// are not available when asked to work (the scalers' placeholders are the scaler list's; the
// Apple II GS's is here).
#include "audio/adlib.h"
#include "audio/cms.h"
#include "audio/fmopl.h"
#include "audio/mods/paula.h"
#include "audio/musicplugin.h"
#include "audio/null.h"
#include "audio/sid.h"
#include "audio/softsynth/mt32.h"
#include "audio/softsynth/pcspk.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"
#include "engines/quarn/detection/metaengine_detection.h"
#include "engines/quarn/metaengine.h"
#include "graphics/scalerplugin.h"

#include <cstring>

namespace {

// A chip's device until its driver exists. A device whose driver is the silent one (the engine's
// players drive those chips themselves) gets it already; the others make no driver yet.
class PlaceholderMusicPlugin : public SingleDeviceMusicPlugin {
public:
	PlaceholderMusicPlugin(const char *name, const char *id, MusicType type, bool nullDriver)
	    : SingleDeviceMusicPlugin(name, id, type), _nullDriver(nullDriver) {}
	Common::Error createInstance(MidiDriver **driver, uint32) const override {
		if (_nullDriver) {
			*driver = new MidiDriver_NULL();
			return Common::kNoError;
		}
		*driver = nullptr;
		return Common::Error(Common::kAudioDeviceInitFailed, Common::String::format("%s is not built yet", getName()));
	}
	bool isAvailable() const override { return false; }

private:
	bool _nullDriver;
};

class AppleIIGSMusicPlugin : public PlaceholderMusicPlugin {
public:
	AppleIIGSMusicPlugin()
	    : PlaceholderMusicPlugin("Apple II GS emulator (NOT IMPLEMENTED)", "appleIIgs", MT_APPLEIIGS, true) {}
};

// The AdLib emulator: a device only while an OPL emulator other than the silent one is there.
class AdLibEmuMusicPlugin : public SingleDeviceMusicPlugin {
public:
	AdLibEmuMusicPlugin() : SingleDeviceMusicPlugin("AdLib emulator", "adlib", MT_ADLIB) {}
	MusicDevices getDevices() const override {
		return emulatorPresent() ? SingleDeviceMusicPlugin::getDevices() : MusicDevices();
	}
	Common::Error createInstance(MidiDriver **driver, uint32) const override {
		if (!emulatorPresent()) {
			*driver = nullptr;
			return Common::kAudioDeviceInitFailed;
		}
		*driver = new MidiDriver_ADLIB();
		return Common::kNoError;
	}

private:
	static bool emulatorPresent() {
		for (OPL::Config::OplType type : {OPL::Config::kOpl2, OPL::Config::kOpl3}) {
			const OPL::Config::DriverEntry *entry = OPL::Config::findDriver(OPL::Config::detect(type));
			if (entry && strcmp(entry->name, "null") != 0)
				return true;
		}
		return false;
	}
};

// A device of a platform whose music the engine's own players make: selectable, with no MIDI
// driver of its own.
class NoDriverMusicPlugin : public SingleDeviceMusicPlugin {
public:
	using SingleDeviceMusicPlugin::SingleDeviceMusicPlugin;
	Common::Error createInstance(MidiDriver **driver, uint32) const override {
		*driver = nullptr;
		return Common::kUnknownError;
	}
};

class MacintoshMusicPlugin : public NoDriverMusicPlugin {
public:
	MacintoshMusicPlugin() : NoDriverMusicPlugin("Apple Macintosh Audio", "mac", MT_MACINTOSH) {}
};

class TownsEmuMusicPlugin : public NoDriverMusicPlugin {
public:
	TownsEmuMusicPlugin() : NoDriverMusicPlugin("FM-Towns Audio", "towns", MT_TOWNS) {}
};

class PC98EmuMusicPlugin : public NoDriverMusicPlugin {
public:
	PC98EmuMusicPlugin() : NoDriverMusicPlugin("PC-98 Audio", "pc98", MT_PC98) {}
};

class SegaCDSoundPlugin : public NoDriverMusicPlugin {
public:
	SegaCDSoundPlugin() : NoDriverMusicPlugin("SegaCD Audio", "segacd", MT_SEGACD) {}
};

template<class T>
MusicPluginObject *create() {
	return new T();
}

// The music plug-ins in the order of every device search.
MusicPluginObject *(*const kMusicPlugins[])() = {
    create<AutoMusicPlugin>,      // "auto"
    create<NullMusicPlugin>,      // "null"
    create<MT32EmuMusicPlugin>,   // "mt32"
    create<AdLibEmuMusicPlugin>,  // "adlib"
    create<PCSpeakerMusicPlugin>, // "pcspk"
    create<PCjrMusicPlugin>,      // "pcjr"
    create<CMSMusicPlugin>,       // "cms"
    create<C64MusicPlugin>,       // "C64"
    create<AmigaMusicPlugin>,     // "amiga"
    create<AppleIIGSMusicPlugin>, // "appleIIgs"
    create<MacintoshMusicPlugin>, // "mac"
    create<TownsEmuMusicPlugin>,  // "towns"
    create<PC98EmuMusicPlugin>,   // "pc98"
    create<SegaCDSoundPlugin>,    // "segacd"
};

// A plug-in over an object that lives elsewhere: the scalers are the graphics output's own
// list, which the plug-in manager shows without taking it over.
class BorrowedStaticPlugin : public StaticPlugin {
public:
	BorrowedStaticPlugin(PluginObject *object, PluginType type) : StaticPlugin(object, type) {}
	~BorrowedStaticPlugin() override { _pluginObject = nullptr; }
};

PluginProvider *makeStaticPluginProvider() {
	return new StaticPluginProvider();
}

const bool g_installed = (PluginManager::setStaticProviderMaker(makeStaticPluginProvider), true);

} // namespace

// Every program that links the start-up library links this file: the library asks the linker
// for this anchor, so the registry knows the program's plug-ins before the program starts.
extern "C" const bool vantrel_static_plugins = g_installed;

PluginList StaticPluginProvider::getPlugins() {
	PluginList plugins;
	plugins.push_back(new StaticPlugin(QuarnMetaEngine::create(), PLUGIN_TYPE_ENGINE));
	plugins.push_back(new StaticPlugin(QuarnMetaEngineDetection::create(), PLUGIN_TYPE_ENGINE_DETECTION));
	for (MusicPluginObject *(*make)() : kMusicPlugins)
		plugins.push_back(new StaticPlugin(make(), PLUGIN_TYPE_MUSIC));
	// One list of scalers for the whole program: a scaler's index is the same everywhere.
	for (const ScalerPluginObject *scaler : getScalerPlugins())
		plugins.push_back(new BorrowedStaticPlugin(const_cast<ScalerPluginObject *>(scaler), PLUGIN_TYPE_SCALER));
	return plugins;
}
