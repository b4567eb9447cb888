// The plug-ins linked into the program, in the order of each type's list. Subsystems that
// are not in the program yet have placeholders under their names, which answer that they
// are not available when asked to work (the scalers' placeholders are the scaler list's).
#include "audio/musicplugin.h"
#include "base/plugins.h"
#include "common/config-manager.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"
#include "engines/quarn/metaengine.h"
#include "engines/quarn/metaengine_detection.h"
#include "graphics/scalerplugin.h"

namespace {

// A music driver with one device of its own id, until the drivers exist.
class PlaceholderMusicPlugin : public MusicPluginObject {
public:
	PlaceholderMusicPlugin(const char *name, const char *id, MusicType type, bool available)
	    : _name(name), _id(id), _type(type), _available(available) {}
	const char *getName() const override { return _name; }
	const char *getId() const override { return _id; }
	MusicDevices getDevices() const override {
		MusicDevices devices;
		devices.push_back(MusicDevice(this, Common::String(), _type));
		return devices;
	}
	bool isAvailable() const override { return _available; }

private:
	const char *_name;
	const char *_id;
	MusicType _type;
	bool _available;
};

// A plug-in over an object that lives elsewhere: the scalers are the graphics output's own
// list, which the plug-in manager shows without taking it over.
class BorrowedStaticPlugin : public StaticPlugin {
public:
	BorrowedStaticPlugin(PluginObject *object, PluginType type) : StaticPlugin(object, type) {}
	~BorrowedStaticPlugin() override { _pluginObject = nullptr; }
};

struct MusicRow {
	const char *name; // the display name
	const char *id;   // the configuration id
	MusicType type;
	bool available; // "auto" and "null" need no driver
};

const MusicRow kMusicPlugins[] = {
    {"<default>", "auto", MT_AUTO, true},
    {"No music", "null", MT_NULL, true},
    {"MT-32 emulator", "mt32", MT_MT32, false},
    {"AdLib emulator", "adlib", MT_ADLIB, false},
    {"PC Speaker emulator", "pcspk", MT_PCSPK, false},
    {"IBM PCjr emulator", "pcjr", MT_PCJR, false},
    {"Creative Music System emulator", "cms", MT_CMS, false},
    {"C64 Audio emulator", "C64", MT_C64, false},
    {"Amiga Audio emulator", "amiga", MT_AMIGA, false},
    {"Apple II GS emulator (NOT IMPLEMENTED)", "appleIIgs", MT_APPLEIIGS, false},
    {"Apple Macintosh Audio", "mac", MT_MACINTOSH, false},
    {"FM-Towns Audio", "towns", MT_TOWNS, false},
    {"PC-98 Audio", "pc98", MT_PC98, false},
    {"SegaCD Audio", "segacd", MT_SEGACD, false},
};

} // namespace

PluginList StaticPluginProvider::getPlugins() {
	PluginList plugins;
	plugins.push_back(new StaticPlugin(QuarnMetaEngine::create(), PLUGIN_TYPE_ENGINE));
	plugins.push_back(new StaticPlugin(QuarnMetaEngineDetection::create(), PLUGIN_TYPE_ENGINE_DETECTION));
	for (const MusicRow &row : kMusicPlugins)
		plugins.push_back(
		    new StaticPlugin(new PlaceholderMusicPlugin(row.name, row.id, row.type, row.available), PLUGIN_TYPE_MUSIC));
	// One list of scalers for the whole program: a scaler's index is the same everywhere.
	for (const ScalerPluginObject *scaler : getScalerPlugins())
		plugins.push_back(new BorrowedStaticPlugin(const_cast<ScalerPluginObject *>(scaler), PLUGIN_TYPE_SCALER));
	return plugins;
}
