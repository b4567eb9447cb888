/*
 * Answers the device functions' calls by passing them on to the plug-in registry and the message
 * dialog.
 */
#include "base/music_manager.h"

#include "engines/engine-dialogs.h"

MusicManager::MusicManager() {
	Audio::setMusicDeviceHost(this);
}

MusicManager::~MusicManager() {
	// A host that was installed later stays in place.
	if (Audio::getMusicDeviceHost() == this)
		Audio::setMusicDeviceHost(nullptr);
}

const PluginList &MusicManager::getPlugins() const {
	return PluginMan.getPlugins(PLUGIN_TYPE_MUSIC);
}

void MusicManager::showDeviceMessage(const Common::U32String &text) const {
	showEngineMessage(text);
}
