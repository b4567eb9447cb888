/*
 * Copies the driver's name and id into each device, builds its label and configuration id from
 * them, and hashes that id into the handle.
 */
#include "audio/musicplugin.h"

MusicDevice::MusicDevice(const MusicPluginObject *musicPlugin, const Common::String &name, MusicType mt)
    : _name(name), _musicDriverName(musicPlugin->getName()), _musicDriverId(musicPlugin->getId()), _type(mt) {}

Common::String MusicDevice::getCompleteName() const {
	if (_name.empty())
		return _musicDriverName;
	return Common::String::format("%s [%s]", _name.c_str(), _musicDriverName.c_str());
}

Common::String MusicDevice::getCompleteId() const {
	if (_name.empty())
		return _musicDriverId;
	return _musicDriverId + "_" + _name;
}

uint32 MusicDevice::getHandle() const {
	const uint32 handle = getCompleteId().hash();
	return handle ? handle : 1;
}

MusicDevices SingleDeviceMusicPlugin::getDevices() const {
	MusicDevices devices;
	// The empty name makes label and id fall back to the driver's own: "adlib" stays "adlib",
	// without "_".
	devices.push_back(MusicDevice(this, Common::String(), _type));
	return devices;
}
