// Commands that look at game folders: detect, add, upgrade-targets and test-detector.
#include "base/game_commands.h"

#include "base/engine_manager.h"
#include "common/config-manager.h"
#include "common/gui_options.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/system.h"

#include <cstdio>
#include <sys/stat.h>

namespace Base {

namespace {

// Folders a walk has entered, by device and inode, so that loops of bind mounts or hard
// links to folders end.
struct VisitedFolders {
	// An inode number is unique only within its device, so both are kept. Entries are never
	// removed: a folder reachable by two paths is walked once, under the path met first.
	Common::Array<std::pair<dev_t, ino_t>> seen;

	// False when the node is not a real folder (a symlink, say) or was seen before.
	bool enter(const Common::FSNode &folder) {
		struct stat st;
		// lstat describes a symlink itself instead of what it points to, so a link to a folder
		// fails S_ISDIR and is not followed. stat would let links lead the walk out of the tree.
		if (lstat(folder.getPath().toString('/').c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
			return false;
		for (const auto &s : seen) {
			if (s.first == st.st_dev && s.second == st.st_ino)
				return false;
		}
		seen.push_back(std::make_pair(st.st_dev, st.st_ino));
		return true;
	}
};

// The sub-folders of a folder that a recursive walk may enter.
Common::FSList subFolders(const Common::FSNode &folder) {
	Common::FSList folders;
	// The result is not checked here, because addWalk has already listed the same folder through
	// listGamesInFolder, which prints a message on failure.
	folder.getChildren(folders, Common::FSNode::kListDirectoriesOnly, true);
	return folders;
}

// The written form of a game, "engine:game". detectGamesInFolder also returns it, and auto-detect
// then uses it as the command, so the form is more than display text.
Common::String qualifiedId(const Common::String &engineId, const Common::String &gameId) {
	return Common::String::format("%s:%s", engineId.c_str(), gameId.c_str());
}

// Passing a null pointer to printf's %s is undefined, so the description lookups go through this
// first.
const char *orEmpty(const char *s) {
	return s ? s : "";
}

// A missing key reads as an empty string, the same as a key set to nothing. The callers rely on
// that for their "no path" and "no gameid" cases.
Common::String domainValue(const Common::ConfigManager::Domain &domain, const Common::ConfigKey &key) {
	Common::String value;
	domain.tryGetVal(key, value);
	return value;
}

// On failure one line is printed here, so callers just stop and need no message of their own.
bool listFolder(const Common::FSNode &folder, Common::FSList &files) {
	if (folder.getChildren(files, Common::FSNode::kListAll, true))
		return true;
	// A folder that is there but may not be listed is not a missing one.
	if (folder.isDirectory())
		printf("Path %s cannot be read.\n", folder.getPath().toString('/').c_str());
	else
		printf("Path %s does not exist or is not a directory.\n", folder.getPath().toString('/').c_str());
	return false;
}

DetectedGames gamesInList(const Common::FSList &files) {
	// Games that detection could not identify go to the log as a report when a system object
	// exists; the caller gets only the recognized ones.
	DetectionResults results = EngineMan.detectGames(files);
	if (results.hasUnknownGames() && g_system)
		g_system->logMessage(LogMessageType::kInfo, results.generateUnknownGameReport(false, 80).encode().c_str());
	return results.listRecognizedGames();
}

// Each folder is listed once: its files go to detection, its sub-folders to the walk.
void treeWalk(const Common::FSNode &folder, const Common::String &engineId, const Common::String &gameId,
              bool recursive, int depth, VisitedFolders &visited, DetectedGames &out, bool filtered) {
	Common::FSList files;
	if (!listFolder(folder, files))
		return;
	for (const DetectedGame &g : gamesInList(files)) {
		// filtered is false for the starting folder only, so its games are all kept. In
		// sub-folders an empty gameId keeps everything, and otherwise engine and game must both
		// match.
		if (!filtered || gameId.empty() || (g.engineId == engineId && g.gameId == gameId))
			out.push_back(g);
	}
	// The starting folder has depth 0. A folder at depth 32 still has its games listed, but its
	// sub-folders are not entered.
	if (!recursive || depth >= kMaxFolderDepth)
		return;
	for (const Common::FSNode &sub : files) {
		// isDirectory comes first so that plain files cost no lstat and no search of the visited
		// list.
		if (sub.isDirectory() && visited.enter(sub))
			treeWalk(sub, engineId, gameId, true, depth + 1, visited, out, true);
	}
}

// Adds the games of one folder, then those of its sub-folders, and returns how many were added in
// all. The new domains exist in memory only; saving them is left to the caller.
int addWalk(const Common::FSNode &folder, const Common::String &engineId, const Common::String &gameId, bool recursive,
            int depth, VisitedFolders &visited) {
	int added = 0;
	for (const DetectedGame &g : listGamesInFolder(folder)) {
		const Common::String id = qualifiedId(g.engineId, g.gameId);
		// engineId counts only together with a gameId. With no gameId each recognized game is a
		// candidate.
		if (!gameId.empty() && (g.engineId != engineId || g.gameId != gameId)) {
			printf("Found %s, only adding %s per --game option, ignoring...\n", id.c_str(),
			       qualifiedId(engineId, gameId).c_str());
			continue;
		}
		// Each candidate of a folder is a target of its own, known by the name it suggests.
		if (ConfMan.hasGameDomain(g.suggestedTarget)) {
			printf("Found %s, but has already been added, skipping\n", id.c_str());
			continue;
		}
		const Common::String target = EngineMan.createTargetForGame(g);
		++added;
		printf("Game Added: \n  Target:   %s\n  GameID:   %s\n  Name:     %s\n  Language: %s\n  Platform: %s\n",
		       printableText(target).c_str(), id.c_str(), printableText(g.description).c_str(),
		       orEmpty(Common::getLanguageDescription(g.language)),
		       orEmpty(Common::getPlatformDescription(g.platform)));
	}
	if (recursive && depth < kMaxFolderDepth) {
		for (const Common::FSNode &sub : subFolders(folder)) {
			if (visited.enter(sub))
				added += addWalk(sub, engineId, gameId, true, depth + 1, visited);
		}
	}
	return added;
}

} // namespace

DetectedGames listGamesInFolder(const Common::FSNode &folder) {
	Common::FSList files;
	// A folder that cannot be listed gives the same empty result as one without games; only the
	// line printed by listFolder tells them apart.
	if (!listFolder(folder, files))
		return DetectedGames();
	return gamesInList(files);
}

DetectedGames listGamesInFolderTree(const Common::FSNode &folder, const Common::String &engineId,
                                    const Common::String &gameId, bool recursive) {
	DetectedGames out;
	VisitedFolders visited;
	// The result is ignored on purpose of the walk: a starting folder that is a symlink is still
	// listed, it is just not recorded as visited.
	visited.enter(folder);
	treeWalk(folder, engineId, gameId, recursive, 0, visited, out, false);
	return out;
}

Common::String detectGamesInFolder(const Common::Path &path, const Common::String &engineId,
                                   const Common::String &gameId, bool recursive) {
	// An empty path means the current folder. path itself stays empty, which the hint about --path
	// below depends on.
	const Common::FSNode folder(path.empty() ? Common::Path(".") : path);
	DetectedGames games = listGamesInFolderTree(folder, engineId, gameId, recursive);
	if (games.empty()) {
		printf("WARNING: Vantrel could not find any game in %s\n", folder.getPath().toString('/').c_str());
		if (path.empty())
			printf("WARNING: Consider using --path=<path> to specify a directory\n");
		if (!recursive)
			printf("WARNING: Consider using --recursive to search inside subdirectories\n");
		return Common::String();
	}
	fputs("GameID                         Description                                                Full Path\n"
	      "------------------------------ ---------------------------------------------------------- "
	      "---------------------------------------------------------\n",
	      stdout);
	// The widths 30 and 58 match the dashes of the heading. printf pads but does not cut, so a
	// longer id or description pushes the rest of its row to the right.
	for (const DetectedGame &g : games)
		printf("%-30s %-58s %s\n", qualifiedId(g.engineId, g.gameId).c_str(), printableText(g.description).c_str(),
		       printableText(g.path.toString('/')).c_str());
	// treeWalk lists a folder before its sub-folders, so the first entry comes from the starting
	// folder if that holds a game.
	return qualifiedId(games[0].engineId, games[0].gameId);
}

int addGames(const Common::FSNode &folder, const Common::String &engineId, const Common::String &gameId,
             bool recursive) {
	VisitedFolders visited;
	visited.enter(folder);
	return addWalk(folder, engineId, gameId, recursive, 0, visited);
}

// Runs detection again on each target's folder and brings the stored ids, GUI options, language
// and platform in line with the result. A target without a path, a readable folder or a clear
// match is skipped unchanged.
void upgradeTargets() {
	printf("Upgrading all your existing targets\n");
	// The names first: the loop changes the domains.
	Common::StringArray names;
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it)
		names.push_back(it->_key);

	for (const Common::String &name : names) {
		// The name was just taken from the domain map and the loop removes no domain, so the
		// pointer is used without a null check.
		Common::ConfigManager::Domain *domain = ConfMan.getDomain(name);
		Common::String gameId = domainValue(*domain, Settings::kGameid);
		const Common::String pathText = domainValue(*domain, Settings::kPath);
		printf("Looking at target '%s', gameid '%s' ...\n", printableText(name).c_str(), printableText(gameId).c_str());
		if (pathText.empty()) {
			printf(" ... no path specified, skipping\n");
			continue;
		}
		// A target without a gameid is taken to be named after its game; the lower-case form is
		// then compared with the detected ids.
		if (gameId.empty())
			gameId = name;
		gameId.toLowercase();

		Common::FSList files;
		if (!Common::FSNode(Common::Path::fromConfig(pathText)).getChildren(files, Common::FSNode::kListAll, true)) {
			printf(" ... invalid path, skipping\n");
			continue;
		}
		// Missing keys read as unknown.
		const Common::Language language = Common::parseLanguage(domainValue(*domain, Settings::kLanguage));
		const Common::Platform platform = Common::parsePlatform(domainValue(*domain, Settings::kPlatform));

		DetectedGames found = EngineMan.detectGames(files).listRecognizedGames();
		if (found.empty()) {
			printf(" ... failed to detect game, skipping\n");
			continue;
		}
		const DetectedGame *game = nullptr;
		// A single result is accepted even if its id, language or platform differs from the
		// target's.
		if (found.size() == 1) {
			game = &found[0];
		} else {
			int matches = 0;
			for (const DetectedGame &g : found) {
				if (g.gameId == gameId && g.language == language && g.platform == platform) {
					game = &g;
					++matches;
				}
			}
			// Both no match and several matches are skipped. With the English and the German
			// release of a game in one folder, a target set to English matches once and is
			// upgraded; a target without a language matches neither.
			if (matches != 1) {
				printf(" ... detected multiple games, could not establish unique match, skipping\n");
				continue;
			}
		}

		domain->setVal(Settings::kEngineid, game->engineId);
		domain->setVal(Settings::kGameid, game->gameId);
		if (!game->getGUIOptions().empty()) {
			printf("  -> update guioptions to '%s'\n", game->getGUIOptions().c_str());
			domain->setVal(Settings::kGuioptions, game->getGUIOptions());
		} else {
			// Options left over from an earlier detection must not outlive a result that has none.
			domain->erase(Settings::kGuioptions);
		}
		// Only a language that is missing or not understood is filled in; one that was already
		// recognized is kept, and so is the platform below.
		if (language == Common::kLangUnknown && game->language != Common::kLangUnknown) {
			printf("  -> set language to '%s'\n", Common::getLanguageCode(game->language));
			domain->setVal(Settings::kLanguage, Common::getLanguageCode(game->language));
		}
		if (platform == Common::kPlatformUnknown && game->platform != Common::kPlatformUnknown) {
			printf("  -> set platform to '%s'\n", Common::getPlatformCode(game->platform));
			domain->setVal(Settings::kPlatform, Common::getPlatformCode(game->platform));
		}
	}
	ConfMan.flushToDisk();
}

// Checks detection against the configured targets and only reads the configuration. A target
// passes when its folder gives exactly one game with the expected id.
void runDetectorTest() {
	int success = 0, failure = 0;
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		Common::String gameId = domainValue(it->_value, Settings::kGameid);
		const Common::String pathText = domainValue(it->_value, Settings::kPath);
		printf("Looking at target '%s', gameid '%s', path '%s' ...\n", printableText(it->_key).c_str(),
		       printableText(gameId).c_str(), printableText(pathText).c_str());
		if (pathText.empty()) {
			printf(" ... no path specified, skipping\n");
			continue;
		}
		Common::FSList files;
		if (!Common::FSNode(Common::Path::fromConfig(pathText)).getChildren(files, Common::FSNode::kListAll, true)) {
			printf(" ... invalid path, skipping\n");
			continue;
		}
		if (gameId.empty())
			gameId = it->_key;

		DetectedGames found = EngineMan.detectGames(files).listRecognizedGames();
		bool anyDiffers = false;
		// The comparison ignores case, so the gameid needs no lowering here as it does in
		// upgradeTargets.
		for (const DetectedGame &g : found)
			anyDiffers |= !g.gameId.equalsIgnoreCase(gameId);
		if (found.empty()) {
			printf(" FAILURE: No games detected\n");
			++failure;
		} else if (found.size() > 1) {
			// The chosen text is itself the format string, so neither version may contain a
			// percent sign. Several games count as a failure even if all ids match.
			printf(anyDiffers ? " WARNING: Multiple games detected, some/all with wrong gameid\n"
			                  : " WARNING: Multiple games detected, but all have matching gameid\n");
			++failure;
		} else if (anyDiffers) {
			printf(" FAILURE: Wrong gameid detected\n");
			++failure;
		} else {
			printf(" SUCCESS: Game was detected correctly\n");
			++success;
		}
		for (const DetectedGame &g : found)
			printf("    gameid '%s', desc '%s', language '%s', platform '%s'\n", g.gameId.c_str(),
			       printableText(g.description).c_str(), orEmpty(Common::getLanguageDescription(g.language)),
			       orEmpty(Common::getPlatformDescription(g.platform)));
	}
	const int total = domains.size();
	// Skipped targets have no counter of their own: of 10 targets with 2 failures and 7 successes,
	// 10 - 2 - 7 leaves 1 skipped.
	printf("Detector test run: %d fail, %d success, %d skipped, out of %d\n", failure, success,
	       total - failure - success, total);
}

} // namespace Base
