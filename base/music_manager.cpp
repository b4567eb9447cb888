#include "base/music_manager.h"

#include "audio/mididrv.h"
#include "common/hash-str.h"
#include "common/textconsole.h"

const PluginList &MusicManager::getPlugins() const {
	return PluginMan.getPlugins(PLUGIN_TYPE_MUSIC);
}

MusicDevice::MusicDevice(const MusicPluginObject *musicPlugin, const Common::String &name, MusicType mt)
    : _name(name), _musicDriverName(musicPlugin->getName()), _musicDriverId(musicPlugin->getId()), _type(mt) {}

Common::String MusicDevice::getCompleteName() const {
	if (_musicDriverName.empty())
		return _name;
	if (_name.empty())
		return _musicDriverName;
	return Common::String::format("%s [%s]", _musicDriverName.c_str(), _name.c_str());
}

Common::String MusicDevice::getCompleteId() const {
	if (_name.empty())
		return _musicDriverId;
	return _musicDriverId + "_" + _name;
}

// A device's handle is the hash of its complete id, never 0.
static MidiDriver::DeviceHandle handleOf(const Common::String &completeId) {
	MidiDriver::DeviceHandle handle = completeId.hash();
	return handle ? handle : 1;
}

MidiDriver::DeviceHandle MidiDriver::getDeviceHandle(const Common::String &identifier) {
	const PluginList &plugins = MusicMan.getPlugins();
	if (plugins.empty())
		error("MidiDriver::getDeviceHandle: Music plugins must be loaded prior to calling this method");

	for (uint i = 0; i < plugins.size(); ++i) {
		const MusicPluginObject &driver = plugins[i]->get<MusicPluginObject>();
		MusicDevices devices = driver.getDevices();
		for (MusicDevices::const_iterator d = devices.begin(); d != devices.end(); ++d) {
			// A driver id alone names the driver's first device.
			if (identifier == d->getCompleteId() || identifier == d->getMusicDriverId())
				return handleOf(d->getCompleteId());
		}
	}
	return 0;
}

MusicType MidiDriver::getMusicType(DeviceHandle handle) {
	if (!handle)
		return MT_INVALID;
	const PluginList &plugins = MusicMan.getPlugins();
	for (uint i = 0; i < plugins.size(); ++i) {
		MusicDevices devices = plugins[i]->get<MusicPluginObject>().getDevices();
		for (MusicDevices::const_iterator d = devices.begin(); d != devices.end(); ++d) {
			if (handleOf(d->getCompleteId()) == handle)
				return d->getMusicType();
		}
	}
	return MT_INVALID;
}

Common::String MidiDriver::getDeviceString(DeviceHandle handle) {
	const PluginList &plugins = MusicMan.getPlugins();
	for (uint i = 0; i < plugins.size() && handle; ++i) {
		MusicDevices devices = plugins[i]->get<MusicPluginObject>().getDevices();
		for (MusicDevices::const_iterator d = devices.begin(); d != devices.end(); ++d) {
			if (handleOf(d->getCompleteId()) == handle)
				return d->getCompleteId();
		}
	}
	return Common::String();
}
