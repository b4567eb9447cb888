#ifndef BASE_MUSIC_MANAGER_H
#define BASE_MUSIC_MANAGER_H

// Typed access to the music-device plug-ins.

#include "base/plugins.h"
#include "common/singleton.h"

class MusicManager : public Common::Singleton<MusicManager> {
public:
	// The music plug-ins in table order.
	const PluginList &getPlugins() const;
};

#define MusicMan MusicManager::instance()

#endif
