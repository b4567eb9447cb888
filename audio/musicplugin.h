#ifndef AUDIO_MUSICPLUGIN_H
#define AUDIO_MUSICPLUGIN_H

// A music device plug-in: one driver (AdLib emulator, MT-32 emulator, ...) with the devices
// it offers, each named by a device handle (the hash of its complete id).

#include "common/error.h"
#include "common/list.h"
#include "common/plugin-object.h"
#include "common/str.h"

class MidiDriver;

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
	MT_MT32 = 14,
	MT_GS = 15 // Roland GS
};

// The flags a device check is asked with.
enum MusicCheckFlags {
	kMusicCheckSuppliedData = 1, // the engine supplies its own sound data
	kMusicCheckAutoSearch = 2    // the device is tried by the automatic search, not chosen by the user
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
	// The device label: the driver's name, or the name followed by the driver's name in brackets.
	Common::String getCompleteName() const;
	// The id for the configuration: driver id, "_" and the device name, or the driver id alone.
	Common::String getCompleteId() const;
	// The hash of the complete id; never 0, which stands for no device.
	uint32 getHandle() const;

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
	// Whether the device can play now (flags of MusicCheckFlags); quiet keeps the reason out of
	// the log. By default a device is usable unless the automatic search asks.
	virtual bool checkDevice(uint32 /*handle*/, int checkFlags, bool /*quiet*/) const {
		return !(checkFlags & kMusicCheckAutoSearch);
	}
	// Makes the driver of the device; the caller owns it and opens it. On failure *driver is null.
	virtual Common::Error createInstance(MidiDriver **driver, uint32 handle) const = 0;
	// Whether the driver can play here; false for drivers that are not built yet.
	virtual bool isAvailable() const { return true; }
};

// A plug-in with one device of no name of its own: every device of the program's plug-ins.
class SingleDeviceMusicPlugin : public MusicPluginObject {
public:
	SingleDeviceMusicPlugin(const char *name, const char *id, MusicType type) : _name(name), _id(id), _type(type) {}

	const char *getName() const override { return _name; }
	const char *getId() const override { return _id; }
	MusicDevices getDevices() const override;

private:
	const char *_name;
	const char *_id;
	MusicType _type;
};

#endif
