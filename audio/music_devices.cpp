// The look-ups of the music devices: handles, texts, checks and drivers, over the music plug-ins
// of the installed host.

#include "audio/mididrv.h"
#include "audio/music_device_host.h"
#include "common/textconsole.h"

namespace {

const MusicDeviceHost *g_host = nullptr;

} // namespace

namespace Audio {

const MusicDeviceHost *setMusicDeviceHost(const MusicDeviceHost *host) {
	const MusicDeviceHost *previous = g_host;
	g_host = host;
	return previous;
}

const MusicDeviceHost *getMusicDeviceHost() {
	return g_host;
}

const PluginList &getMusicPlugins() {
	static const PluginList none;
	return g_host ? g_host->getMusicPlugins() : none;
}

} // namespace Audio

namespace {

// Calls visit with each device in plug-in order, then device order, until it answers true;
// answers whether one did.
template<class Visitor>
bool findDevice(Visitor visit) {
	for (const Plugin *plugin : Audio::getMusicPlugins()) {
		const MusicPluginObject &music = plugin->get<MusicPluginObject>();
		for (const MusicDevice &device : music.getDevices()) {
			if (visit(music, device))
				return true;
		}
	}
	return false;
}

} // namespace

MidiDriver::DeviceHandle MidiDriver::getDeviceHandle(const Common::String &identifier) {
	if (Audio::getMusicPlugins().empty())
		error("MidiDriver::getDeviceHandle: Music plugins must be loaded prior to calling this method");
	DeviceHandle handle = 0;
	findDevice([&](const MusicPluginObject &, const MusicDevice &d) {
		if (identifier != d.getMusicDriverId() && identifier != d.getCompleteId() && identifier != d.getCompleteName())
			return false;
		handle = d.getHandle();
		return true;
	});
	return handle;
}

Common::String MidiDriver::getDeviceString(DeviceHandle handle, DeviceStringType type) {
	Common::String text = "auto";
	if (!handle)
		return text;
	findDevice([&](const MusicPluginObject &, const MusicDevice &d) {
		if (d.getHandle() != handle)
			return false;
		switch (type) {
			case kDriverName:
				text = d.getMusicDriverName();
				break;
			case kDriverId:
				text = d.getMusicDriverId();
				break;
			case kDeviceName:
				text = d.getCompleteName();
				break;
			case kDeviceId:
				text = d.getCompleteId();
				break;
			default: // other kinds read "auto" too
				break;
		}
		return true;
	});
	return text;
}

// The plug-in of the device with the handle; null for handle 0 (no device) and unknown handles.
static const MusicPluginObject *pluginOf(MidiDriver::DeviceHandle handle) {
	const MusicPluginObject *found = nullptr;
	if (handle) {
		findDevice([&](const MusicPluginObject &music, const MusicDevice &d) {
			if (d.getHandle() != handle)
				return false;
			found = &music;
			return true;
		});
	}
	return found;
}

bool MidiDriver::checkDevice(DeviceHandle handle, int checkFlags, bool quiet) {
	const MusicPluginObject *music = pluginOf(handle);
	return music && music->checkDevice(handle, checkFlags, quiet);
}

MidiDriver *MidiDriver::createMidi(DeviceHandle handle) {
	const MusicPluginObject *music = pluginOf(handle);
	if (!music)
		return nullptr;
	MidiDriver *driver = nullptr;
	music->createInstance(&driver, handle);
	return driver;
}
