#ifndef BASE_ENGINE_MANAGER_H
#define BASE_ENGINE_MANAGER_H

// Questions about engines that need no running engine: which detection plug-in serves an
// engine id, which games an id names, what a target uses, what a folder holds, and how a
// detected game becomes a target.

#include "base/plugins.h"
#include "common/fs.h"
#include "common/singleton.h"
#include "engines/game.h"

class MetaEngineDetection;

class EngineManager : public Common::Singleton<EngineManager> {
public:
	const PluginList &getPlugins(PluginType type = PLUGIN_TYPE_ENGINE_DETECTION) const;
	// The detection plug-in (type 0) of that engine id, or null.
	const Plugin *findDetectionPlugin(const Common::String &engineId) const;
	QualifiedGameList findGameInLoadedPlugins(const Common::String &gameId) const;
	QualifiedGameList findGame(const Common::String &engineId, const Common::String &gameId) const;
	// Empty when the target cannot be resolved.
	QualifiedGameDescriptor findTarget(const Common::String &target) const;
	DetectionResults detectGames(const Common::FSList &fslist, uint32 skipADFlags = 0, bool skipIncomplete = false);
	// Adds a domain for the game; the file is not written.
	Common::String createTargetForGame(const DetectedGame &game);
	Common::String generateUniqueDomain(const Common::String &domainName);
	void upgradeTargetIfNecessary(const Common::String &target) const;

private:
	void upgradeTargetForEngineId(const Common::String &target) const;
	static void registerChannels(const MetaEngineDetection &engine);
};

#define EngineMan EngineManager::instance()

#endif
