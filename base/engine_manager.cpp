/*
 * Matches game ids and folders against the detection plug-ins, and turns the matches into
 * configuration domains. A lookup with an engine id asks that one plug-in, while a lookup without
 * one steps through the plug-in loader and gathers each match. Folder detection hands the same
 * file list to every detection plug-in in the current list. New targets get a free name before
 * their values are written, and old targets without an engine id are completed from the same
 * lookups. The configuration, plug-in, debug-channel and detector-cache managers are global, so
 * these methods change shared state even where they are const.
 */
#include "base/engine_manager.h"
#include "engines/advancedDetector.h"

#include "common/config-manager.h"
#include "common/debug-channels.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"

#include <cassert>

// Obsolete engine ids of engines that are not in this program, and their successors.
struct ObsoleteEngineId {
	const char *from;
	const char *to;
};
// The loop in upgradeTargetIfNecessary stops at the null "from", so this pair must stay last and
// new pairs go before it.
static const ObsoleteEngineId kObsoleteEngineIds[] = {{nullptr, nullptr}};

// Called before an engine is asked to find or detect games, so its debug channels are already
// known while it works.
void EngineManager::registerChannels(const MetaEngineDetection &engine) {
	DebugMan.setDebugChannels(engine.getDebugChannels());
}

const PluginList &EngineManager::getPlugins(PluginType type) const {
	return PluginMan.getPlugins(type);
}

// Searches only the current plug-in list and loads nothing. The match on the engine's name is
// exact, and null means no such engine, which callers must check before using the plug-in.
const Plugin *EngineManager::findDetectionPlugin(const Common::String &engineId) const {
	const PluginList &plugins = getPlugins(PLUGIN_TYPE_ENGINE_DETECTION);
	for (uint i = 0; i < plugins.size(); ++i) {
		if (engineId == plugins[i]->get<MetaEngineDetection>().getName())
			return plugins[i];
	}
	return nullptr;
}

QualifiedGameList EngineManager::findGameInLoadedPlugins(const Common::String &gameId) const {
	QualifiedGameList results;
	const PluginList &plugins = getPlugins(PLUGIN_TYPE_ENGINE_DETECTION);
	for (uint i = 0; i < plugins.size(); ++i) {
		const MetaEngineDetection &engine = plugins[i]->get<MetaEngineDetection>();
		registerChannels(engine);
		PlainGameDescriptor pgd = engine.findGame(gameId.c_str());
		// A null gameId means this engine does not know the game. The search goes on after a
		// match, because several engines may know the same id, and findQualifiedGame relies on
		// seeing them all.
		if (pgd.gameId)
			results.push_back(QualifiedGameDescriptor(engine.getName(), pgd));
	}
	return results;
}

QualifiedGameList EngineManager::findGame(const Common::String &engineId, const Common::String &gameId) const {
	QualifiedGameList results;
	// With an engine id there is at most one result and the plug-in loader is not touched. An
	// unknown engine and an unknown game both give an empty list.
	if (!engineId.empty()) {
		const Plugin *plugin = findDetectionPlugin(engineId);
		if (!plugin)
			return results;
		const MetaEngineDetection &engine = plugin->get<MetaEngineDetection>();
		registerChannels(engine);
		PlainGameDescriptor pgd = engine.findGame(gameId.c_str());
		if (pgd.gameId)
			results.push_back(QualifiedGameDescriptor(engine.getName(), pgd));
		return results;
	}

	// The body runs before loadNextPlugin is asked, so the plug-ins of the first step are searched
	// even if there is no second. Results are added up across the steps, since each search covers
	// only the plug-ins listed at that moment.
	PluginMan.loadFirstPlugin();
	do {
		QualifiedGameList found = findGameInLoadedPlugins(gameId);
		for (uint i = 0; i < found.size(); ++i)
			results.push_back(found[i]);
	} while (PluginMan.loadNextPlugin());
	return results;
}

// Every failure gives the same empty descriptor: an empty name, no such domain, a missing game or
// engine id, an engine that is not in the list, or a game the engine does not know.
QualifiedGameDescriptor EngineManager::findTarget(const Common::String &target) const {
	if (target.empty())
		return QualifiedGameDescriptor();
	const Common::ConfigManager::Domain *domain = ConfMan.getDomain(target);
	if (!domain || !domain->contains(Settings::kGameid) || !domain->contains(Settings::kEngineid))
		return QualifiedGameDescriptor();

	const Plugin *plugin = findDetectionPlugin(domain->getVal(Settings::kEngineid));
	if (!plugin)
		return QualifiedGameDescriptor();
	const MetaEngineDetection &engine = plugin->get<MetaEngineDetection>();
	registerChannels(engine);
	PlainGameDescriptor pgd = engine.findGame(domain->getVal(Settings::kGameid).c_str());
	if (!pgd.gameId)
		return QualifiedGameDescriptor();
	return QualifiedGameDescriptor(engine.getName(), pgd);
}

DetectionResults EngineManager::detectGames(const Common::FSList &fslist, uint32 skipADFlags, bool skipIncomplete) {
	DetectedGames candidates;
	// The detector's caches are keyed by paths inside one folder.
	ADCacheMan.clear();
	// The folder of the list, made (a system call) once for all the games found in it.
	Common::FSNode folder;
	bool haveFolder = false;
	// A copy: detection may register plug-ins' channels, never change the list, but be safe.
	PluginList plugins = getPlugins(PLUGIN_TYPE_ENGINE_DETECTION);
	for (uint i = 0; i < plugins.size(); ++i) {
		MetaEngineDetection &engine = plugins[i]->get<MetaEngineDetection>();
		registerChannels(engine);
		DetectedGames found = engine.detectGames(fslist, skipADFlags, skipIncomplete);
		for (uint j = 0; j < found.size(); ++j) {
			// An empty list has no first entry to take a parent from, so the path is then left as
			// the detector set it. Otherwise the parent of the first entry replaces the path of
			// each game found, which means all entries of the list must come from one folder.
			if (!fslist.empty()) {
				if (!haveFolder) {
					folder = fslist.begin()->getParent();
					haveFolder = true;
				}
				found[j].path = folder.getPath();
				found[j].displayPath = folder.getDisplayName().encode();
			}
			candidates.push_back(found[j]);
		}
	}
	// Installer archives opened for this folder are not kept past its detection.
	ADCacheMan.clearArchives();
	return DetectionResults(candidates);
}

// The number is added to the wished name, not to the last attempt: with "sky" and "sky-1" taken,
// the result is "sky-2". The name is not reserved, so the caller must add the domain before asking
// for another.
Common::String EngineManager::generateUniqueDomain(const Common::String &domainName) {
	Common::String name = domainName;
	for (int suffix = 1; ConfMan.hasGameDomain(name); ++suffix)
		name = Common::String::format("%s-%d", domainName.c_str(), suffix);
	return name;
}

Common::String EngineManager::createTargetForGame(const DetectedGame &game) {
	const Common::String &wished = game.suggestedTarget;
	// The detector must have suggested a name; an empty one is a programming error, not a case
	// handled here.
	assert(!wished.empty());
	Common::String domain = generateUniqueDomain(wished);
	ConfMan.addGameDomain(domain);

	struct {
		const Common::ConfigKey *key;
		Common::String value;
	} entries[] = {
	    {&Settings::kEngineid, game.engineId},
	    {&Settings::kGameid, game.gameId},
	    {&Settings::kDescription, game.description},
	    {&Settings::kLanguage, Common::getLanguageCode(game.language) ? Common::getLanguageCode(game.language) : ""},
	    {&Settings::kPlatform, Common::getPlatformCode(game.platform) ? Common::getPlatformCode(game.platform) : ""},
	};
	// A language or platform without a code becomes an empty string above, as a null pointer must
	// not reach the String. Empty values are skipped here, so the domain has no key for them.
	for (const auto &entry : entries) {
		if (!entry.value.empty())
			ConfMan.set(*entry.key, entry.value, domain);
	}
	if (!game.path.empty())
		ConfMan.setPath(Settings::kPath, game.path, domain);
	if (!game.extra.empty())
		ConfMan.set(Settings::kExtra, game.extra, domain);
	if (!game.guiOptions.empty())
		ConfMan.set(Settings::kGuioptions, game.guiOptions, domain);
	// Written last, so an additional setting with the same key as one above replaces it.
	for (Common::StringMap::const_iterator it = game.additionalSettings.begin(); it != game.additionalSettings.end();
	     ++it) {
		if (!it->_value.empty())
			ConfMan.set(it->_key, it->_value, domain);
	}
	return domain;
}

// The target must exist. One without an engine id goes to upgradeTargetForEngineId and returns, so
// the id found there is not compared with the obsolete ones.
void EngineManager::upgradeTargetIfNecessary(const Common::String &target) const {
	Common::ConfigManager::Domain *domain = ConfMan.getDomain(target);
	assert(domain);

	if (!domain->contains(Settings::kEngineid)) {
		upgradeTargetForEngineId(target);
		return;
	}

	// A reference into the domain: assigning to it changes the stored setting itself.
	Common::String &engineId = domain->getVal(Settings::kEngineid);
	for (int i = 0; kObsoleteEngineIds[i].from; ++i) {
		if (engineId == kObsoleteEngineIds[i].from) {
			debug("Target '%s' uses the obsolete engine ID '%s', replacing it with '%s'", target.c_str(),
			      kObsoleteEngineIds[i].from, kObsoleteEngineIds[i].to);
			engineId = kObsoleteEngineIds[i].to;
			if (i == 0)
				ConfMan.flushToDisk();
			break;
		}
	}
}

void EngineManager::upgradeTargetForEngineId(const Common::String &target) const {
	Common::ConfigManager::Domain *domain = ConfMan.getDomain(target);
	assert(domain);

	debug("Target '%s' lacks an engine ID, upgrading...", target.c_str());

	// A hand-edited target may lack either: it is warned about below, not fatal.
	const Common::String oldGameId =
	    domain->contains(Settings::kGameid) ? domain->getVal(Settings::kGameid) : Common::String();
	const Common::Path path =
	    domain->contains(Settings::kPath) ? Common::Path::fromConfig(domain->getVal(Settings::kPath)) : Common::Path();

	if (oldGameId.empty()) {
		warning("The game ID is required to upgrade target '%s'", target.c_str());
		return;
	}
	if (path.empty()) {
		warning("The game path is required to upgrade target '%s'", target.c_str());
		return;
	}

	Common::String newEngineId, newGameId;
	// The old game id is first tried as the name of an engine. If one has that name, the game's
	// folder decides which game it is; if not, the id is looked up as a game in all engines.
	const Plugin *plugin = findDetectionPlugin(oldGameId);
	if (plugin) {
		Common::FSNode dir(path);
		Common::FSList files;
		if (!dir.getChildren(files, Common::FSNode::kListAll, true)) {
			warning("Failed to access path '%s' when upgrading target '%s'", path.toString('/').c_str(),
			        target.c_str());
			return;
		}
		MetaEngineDetection &engine = plugin->get<MetaEngineDetection>();
		registerChannels(engine);
		// Entries cached for another folder must not answer for this one, so the cache is emptied
		// before detection, as in detectGames.
		ADCacheMan.clear();
		DetectedGames candidates = engine.detectGames(files, 0, false);
		if (candidates.empty()) {
			warning("No games supported by the engine '%s' were found in path '%s' when upgrading target '%s'",
			        engine.getName(), path.toString('/').c_str(), target.c_str());
			return;
		}
		// The first candidate is taken even if the folder holds several games.
		newEngineId = candidates[0].engineId;
		newGameId = candidates[0].gameId;
	} else {
		// Several engines with this id leave the target unchanged, as there is no way to choose.
		// With no match both new ids stay empty and the check below warns.
		QualifiedGameList candidates = findGame(Common::String(), oldGameId);
		if (candidates.size() > 1) {
			warning("Multiple matching engines were found when upgrading target '%s'", target.c_str());
			return;
		}
		if (candidates.size() == 1) {
			newEngineId = candidates[0].engineId;
			newGameId = candidates[0].gameId;
		}
	}

	if (newEngineId.empty() || newGameId.empty()) {
		warning("No matching engine was found when upgrading target '%s'", target.c_str());
		return;
	}

	// Nothing is written until both ids are known, so each early return above leaves the target as
	// it was.
	domain->setVal(Settings::kEngineid, newEngineId);
	domain->setVal(Settings::kGameid, newGameId);
	// The old id is kept only when it changed: if "abc" was an engine name and detection found
	// "abc2", gameid becomes "abc2" and the old id "abc" is stored beside it.
	if (newGameId != oldGameId)
		domain->setVal(Settings::kOldgameid, oldGameId);

	debug("Upgrade complete (engine ID '%s', game ID '%s')", newEngineId.c_str(), newGameId.c_str());
	ConfMan.flushToDisk();
}
