#ifndef AUDIO_MUSICPLUGIN_H
#define AUDIO_MUSICPLUGIN_H

// A music device plug-in: one driver (AdLib emulator, MT-32 emulator, ...) with the devices
// it offers. The drivers themselves come with the music subsystem.

#include "base/plugins.h"
#include "common/list.h"
#include "common/str.h"

// What kind of music a device plays.
enum MusicType : int32 {
	MT_INVALID = -1,
	MT_AUTO = 0,
	MT_NULL = 1,
	MT_PCSPK = 2,
	MT_PCJR = 3,
	MT_CMS = 4,
	MT_ADLIB = 5,
	MT_C64 = 6,
	MT_AMIGA = 7,
	MT_APPLEIIGS = 8,
	MT_TOWNS = 9,
	MT_PC98 = 10,
	MT_SEGACD = 11,
	MT_MACINTOSH = 12,
	MT_GM = 13,
	MT_MT32 = 14
};

class MusicPluginObject;

// One device of a driver.
class MusicDevice {
public:
	MusicDevice(const MusicPluginObject *musicPlugin, const Common::String &name, MusicType mt);

	const Common::String &getName() const { return _name; }
	const Common::String &getMusicDriverName() const { return _musicDriverName; }
	const Common::String &getMusicDriverId() const { return _musicDriverId; }
	MusicType getMusicType() const { return _type; }
	// The device label: the name, or the driver's name followed by the name in brackets.
	Common::String getCompleteName() const;
	// The id for the configuration: driver id, "_" and the device name, or the driver id alone.
	Common::String getCompleteId() const;

private:
	Common::String _name;
	Common::String _musicDriverName;
	Common::String _musicDriverId;
	MusicType _type;
};

typedef Common::List<MusicDevice> MusicDevices;

class MusicPluginObject : public PluginObject {
public:
	// The short id stored in the configuration ("adlib").
	virtual const char *getId() const = 0;
	virtual MusicDevices getDevices() const = 0;
	// Whether the driver can play here; false for drivers that are not built yet.
	virtual bool isAvailable() const { return true; }
};

#endif
