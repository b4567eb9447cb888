/*
 * Looks up game ids, builds the records of detected games and writes the report on unknown
 * variants. An id is sought in the engine's current table first and then in its obsolete one, and
 * the same obsolete table serves to rewrite the active target's settings. DetectionResults holds a
 * copy of the detected games, filters it and hands it to the report code. The report gathers the
 * files of the unknown variants under keys of checksum mode and path, then sorts the keys and
 * prints each as a detection-table row.
 */
#include "engines/game.h"

#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/gui_options.h"
#include "common/str-array.h"
#include "common/textconsole.h"
#include "common/translation.h"

#include <cassert>

const char *const kBugTrackerUrl = "https://bugs.vantrel.org/";

const PlainGameDescriptor *findPlainGameDescriptor(const char *gameid, const PlainGameDescriptor *list) {
	// A null table counts as an empty one, so findGameID can pass its table on without a test.
	if (!gameid || !list)
		return nullptr;
	for (const PlainGameDescriptor *g = list; g->gameId; ++g) {
		if (!Common::stricmp(gameid, g->gameId))
			return g;
	}
	return nullptr;
}

QualifiedGameDescriptor::QualifiedGameDescriptor(const char *engine, const PlainGameDescriptor &pgd)
    : engineId(engine), gameId(pgd.gameId), description(pgd.description) {}

// A game can be added unless someone clears canBeAdded, and listRecognizedGames depends on that
// default.
DetectedGame::DetectedGame()
    : hasUnknownFiles(false), selected(false), canBeAdded(true), isAddOn(false), language(Common::kLangUnknown),
      platform(Common::kPlatformUnknown), supportLevel(kSupportStable) {}

// The default constructor runs first, so language and platform stay unknown and the description
// gets no suffix.
DetectedGame::DetectedGame(const Common::String &engine, const PlainGameDescriptor &pgd) : DetectedGame() {
	engineId = engine;
	gameId = pgd.gameId;
	suggestedTarget = pgd.gameId;
	description = pgd.description;
}

DetectedGame::DetectedGame(const Common::String &engine, const Common::String &id, const Common::String &d,
                           Common::Language l, Common::Platform p, const Common::String &ex, bool unsupported)
    : DetectedGame() {
	engineId = engine;
	gameId = id;
	suggestedTarget = id;
	description = d;
	language = l;
	platform = p;
	extra = ex;
	// The extra field above keeps its text even for an unsupported game; the description alone
	// goes without it.
	description += updateDesc(unsupported ? Common::String() : ex, p, l);
}

void DetectedGame::setGUIOptions(const Common::String &guioptions) {
	guiOptions = Common::getGameGUIOptionsDescription(guioptions);
}

void DetectedGame::appendGUIOptions(const Common::String &str) {
	// The space goes in only between two pieces, so the first one appended to an empty string has
	// no leading blank.
	if (!guiOptions.empty())
		guiOptions += " ";
	guiOptions += str;
}

Common::String DetectedGame::updateDesc(const Common::String &ex, Common::Platform p, Common::Language l) {
	Common::StringArray parts;
	if (!ex.empty())
		parts.push_back(ex);
	if (p != Common::kPlatformUnknown)
		parts.push_back(Common::getPlatformDescription(p));
	if (l != Common::kLangUnknown)
		parts.push_back(Common::getLanguageDescription(l));
	// Without this return a game with no known variant would end in empty parentheses.
	if (parts.empty())
		return Common::String();
	Common::String suffix = " (";
	for (uint i = 0; i < parts.size(); ++i) {
		// The slash goes before each part but the first: the parts "Demo" and "English" give "
		// (Demo/English)".
		if (i)
			suffix += "/";
		suffix += parts[i];
	}
	suffix += ")";
	return suffix;
}

DetectedGames DetectionResults::listRecognizedGames() const {
	DetectedGames candidates;
	for (uint i = 0; i < _detectedGames.size(); ++i) {
		// A game with unknown files passes too, as long as canBeAdded is set; hasUnknownGames asks
		// about those files separately.
		if (_detectedGames[i].canBeAdded)
			candidates.push_back(_detectedGames[i]);
	}
	return candidates;
}

bool DetectionResults::hasUnknownGames() const {
	for (uint i = 0; i < _detectedGames.size(); ++i) {
		if (_detectedGames[i].hasUnknownFiles)
			return true;
	}
	return false;
}

Common::U32String DetectionResults::generateUnknownGameReport(bool translate, uint32 wordwrapAt) const {
	// The leading :: is needed because the member function hides the free ones of the same name.
	// The false selects the display path instead of the full one.
	return ::generateUnknownGameReport(_detectedGames, translate, false, wordwrapAt);
}

static Common::U32String maybeTranslate(const char *text, bool translate) {
	return translate ? _(text) : Common::U32String(text);
}

// The key's prefix says how the checksum was taken: head or tail, which fork, inside an archive.
Common::String md5PrefixForKey(uint32 mode) {
	// One of the two letters is always present, so a key's prefix is never empty. A fork letter
	// needs exactly one fork bit: tail with resource fork is 2 + 4 = 6 and gives "tr", while both
	// fork bits together give no fork letter.
	Common::String prefix = (mode & kMD5ModeTail) ? "t" : "f";
	if ((mode & kMD5ModeForkMask) == kMD5ModeResourceFork)
		prefix += "r";
	else if ((mode & kMD5ModeForkMask) == kMD5ModeDataFork)
		prefix += "d";
	if (mode & kMD5ModeArchive)
		prefix += "A";
	return prefix;
}

// The checksum's prefix in a detection-table row.
static Common::String md5PrefixForRow(const Common::String &keyPrefix) {
	// A row uses another order than the key and leaves out "f" and "A". The key prefix "tr"
	// becomes "rt:", and "f" or "fA" becomes an empty string without a colon.
	Common::String prefix;
	if (keyPrefix.contains('r'))
		prefix += "r";
	if (keyPrefix.contains('d'))
		prefix += "d";
	if (keyPrefix.contains('t'))
		prefix += "t";
	if (!prefix.empty())
		prefix += ":";
	return prefix;
}

Common::U32String generateUnknownGameReport(const DetectedGames &detectedGames, bool translate, bool fullPath,
                                            uint32 wordwrapAt) {
	// The folder in the opening text is read from element 0, so the list must hold at least one
	// game, even one without unknown files.
	assert(!detectedGames.empty());

	const char *reportStart = _s("The game in '%s' seems to be an unknown game variant.\n\n"
	                             "Please report the following data to the Vantrel team at %s "
	                             "along with the name of the game you tried to add and "
	                             "its version, language, etc.:");
	const char *reportEngineHeader = _s("Matched game IDs for the %s engine:");

	Common::String folder = fullPath ? detectedGames[0].path.toString('/') : detectedGames[0].displayPath;
	Common::U32String report =
	    Common::U32String::format(maybeTranslate(reportStart, translate), folder.c_str(), kBugTrackerUrl);
	report += Common::U32String("\n");

	// Report key to properties; a later file with the same key replaces the earlier one.
	Common::HashMap<Common::String, FileProperties> files;
	Common::StringArray keys;
	Common::String currentEngine;
	for (uint i = 0; i < detectedGames.size(); ++i) {
		const DetectedGame &game = detectedGames[i];
		if (!game.hasUnknownFiles)
			continue;

		// A heading starts whenever the engine differs from that of the previous unknown game.
		// Games of one engine must therefore be adjacent to share it: engines A, B, A give three
		// headings.
		if (currentEngine.empty() || currentEngine != game.engineId) {
			currentEngine = game.engineId;
			report += Common::U32String("\n");
			report += Common::U32String::format(maybeTranslate(reportEngineHeader, translate), currentEngine.c_str());
			report += Common::U32String(" ");
		} else {
			report += Common::U32String(", ");
		}
		report += Common::U32String(game.suggestedTarget);

		for (FilePropertiesMap::const_iterator it = game.matchedFiles.begin(); it != game.matchedFiles.end(); ++it) {
			Common::Path path = it->_key;
			// A path that already has an encoded component is left alone, so that it is not
			// encoded twice.
			if (!path.hasPunycodeComponent())
				path = path.punycodeEncodeComponents();
			Common::String key = Common::String::format("%s:%s", md5PrefixForKey(it->_value.md5Mode).c_str(),
			                                            path.toString('/').c_str());
			// The key is listed only the first time, so a file matched by several games is printed
			// as one row.
			if (!files.contains(key))
				keys.push_back(key);
			files[key] = it->_value;
		}
	}

	// Wrapping comes before the rows are added, so the table rows are never broken. A width of 0
	// leaves the text unwrapped.
	if (wordwrapAt)
		report.wordWrap(wordwrapAt);

	report += Common::U32String("\n\n");

	// Sorting makes the row order independent of the map's iteration order. As the mode letters
	// lead the key, head checksums come before tail ones.
	Common::sort(keys.begin(), keys.end());
	for (uint i = 0; i < keys.size(); ++i) {
		const Common::String &key = keys[i];
		// The prefix holds letters only, so the first colon ends it and any later colon belongs to
		// the path.
		int colon = key.find(':');
		Common::String keyPrefix = key.substr(0, colon);
		Common::String pathText = key.substr(colon + 1);
		Common::Path path = pathText.firstChar() == '|' ? Common::Path::fromConfig(pathText) : Common::Path(pathText);
		const FileProperties &props = files[key];
		// A tail checksum of 5000 bytes of data.bin prints as the name, 0, "t:" with the checksum,
		// and 5000. The cast makes the size match %lld, and a size never filled in prints as -1.
		report += Common::U32String(
		    Common::String::format("  {\"%s\", 0, \"%s%s\", %lld},\n", path.toString('/').c_str(),
		                           md5PrefixForRow(keyPrefix).c_str(), props.md5.c_str(), (long long)props.size));
	}

	report += Common::U32String("\n");
	return report;
}

Common::U32String generateUnknownGameReport(const DetectedGame &detectedGame, bool translate, bool fullPath,
                                            uint32 wordwrapAt) {
	// One game goes through the same code as a list with a single element.
	DetectedGames games;
	games.push_back(detectedGame);
	return generateUnknownGameReport(games, translate, fullPath, wordwrapAt);
}

PlainGameDescriptor findGameID(const char *gameid, const PlainGameDescriptor *gameids,
                               const ObsoleteGameIdEntry *obsoleteList) {
	const PlainGameDescriptor *g = findPlainGameDescriptor(gameid, gameids);
	if (g)
		return *g;
	if (!obsoleteList)
		return PlainGameDescriptor::empty();

	for (const ObsoleteGameIdEntry *o = obsoleteList; o->from; ++o) {
		if (!Common::stricmp(gameid, o->from)) {
			g = findPlainGameDescriptor(o->to, gameids);
			// The result carries the id that was asked for, not the new one, with the new game's
			// description. It keeps the caller's pointer, so that string must outlive the
			// descriptor.
			if (g && g->description)
				return PlainGameDescriptor::of(gameid, g->description);
			// When the new id is not in the table, or has no description, the old id still counts
			// as known and gets this fixed text.
			return PlainGameDescriptor::of(gameid, "Obsolete game ID");
		}
	}
	return PlainGameDescriptor::empty();
}

namespace Engines {

void upgradeObsoleteGameId(const ObsoleteGameIdEntry *obsoleteList) {
	if (!obsoleteList)
		return;

	Common::String gameid = ConfMan.get(Settings::kGameid);
	for (const ObsoleteGameIdEntry *o = obsoleteList; o->from; ++o) {
		if (gameid.equalsIgnoreCase(o->from)) {
			ConfMan.set(Settings::kGameid, o->to);
			// A row without a platform leaves the target's platform setting as it is.
			if (o->platform != Common::kPlatformUnknown)
				ConfMan.set(Settings::kPlatform, Common::getPlatformCode(o->platform));
			warning("Target upgraded from %s to %s", gameid.c_str(), o->to);
			// For a target given on the command line the change holds in memory but is not written
			// to disk from here.
			if (ConfMan.hasKey(Settings::kIdCameFromCommandLine))
				warning("Target came from command line. Skipping save");
			else
				ConfMan.flushToDisk();
			// One row is applied per call and the new id is not looked up again, so a table should
			// map straight to the current id.
			return;
		}
	}
}

} // namespace Engines
