#ifndef BASE_MUSIC_MANAGER_H
#define BASE_MUSIC_MANAGER_H

// Typed access to the music-device plug-ins. While it exists it is the host of the device
// functions (audio/music_device_host.h): they walk its plug-ins and show their messages in a
// message dialog.

#include "audio/music_device_host.h"
#include "base/plugins.h"
#include "common/singleton.h"

class MusicManager : public Common::Singleton<MusicManager>, public MusicDeviceHost {
public:
	MusicManager();
	~MusicManager() override;

	// The music plug-ins in table order.
	const PluginList &getPlugins() const;

	const PluginList &getMusicPlugins() const override { return getPlugins(); }
	void showDeviceMessage(const Common::U32String &text) const override;
};

#define MusicMan MusicManager::instance()

#endif
