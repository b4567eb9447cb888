#ifndef AUDIO_MUSIC_DEVICE_HOST_H
#define AUDIO_MUSIC_DEVICE_HOST_H

// What the music-device functions of MidiDriver need from the program around them: the music
// plug-ins, which the plug-in registry owns, and a way to tell the user that a device falls
// back. Both live above audio/ (in base/ and gui/), so the program installs a host at start-up;
// without one there are no music plug-ins.

#include "common/plugin-object.h"
#include "common/ustr.h"

class MusicDeviceHost {
public:
	virtual ~MusicDeviceHost() {}
	// Every entry is a MusicPluginObject, in table order.
	virtual const PluginList &getMusicPlugins() const = 0;
	// Shows a device's fall-back message and waits until the user has seen it.
	virtual void showDeviceMessage(const Common::U32String &text) const = 0;
};

namespace Audio {

// Installs the host (null for none) and answers the one it replaces.
const MusicDeviceHost *setMusicDeviceHost(const MusicDeviceHost *host);
const MusicDeviceHost *getMusicDeviceHost();
// The host's music plug-ins; none without a host.
const PluginList &getMusicPlugins();

} // namespace Audio

#endif
