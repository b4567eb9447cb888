/*
 * Answers the engine manager's questions about supported games from constant tables and passes
 * folder scans to the candidate search. A scan gathers candidates and notes, prints the
 * damaged-release texts as warnings and converts the candidates to the manager's records. Title
 * and variant tables are walked up to a row with a null id, so each must keep that terminator.
 */
#include "engines/quarn/detection/metaengine_detection.h"

#include "common/config-manager.h"
#include "common/textconsole.h"
#include "engines/quarn/detection/detection_internal.h"
#include "engines/quarn/detection/detection_tables.h"

// Without a table the built-in one is used. Only the pointer is kept, so a table passed in must
// outlive this object.
QuarnMetaEngineDetection::QuarnMetaEngineDetection(const Quarn::MD5Table *table)
    : _table(table ? table : &Quarn::md5Table) {}

const char *QuarnMetaEngineDetection::getOriginalCopyright() const {
	return "Quarn adventure games (C) their original studio\n"
	       "Quarn HE children's games (C) their publisher";
}

PlainGameList QuarnMetaEngineDetection::getSupportedGames() const {
	PlainGameList games;
	for (const PlainGameDescriptor *g = Quarn::gameTitles; g->gameId; ++g)
		games.push_back(*g);
	return games;
}

PlainGameDescriptor QuarnMetaEngineDetection::findGame(const char *gameId) const {
	return findGameID(gameId, Quarn::gameTitles, Quarn::obsoleteGameIDsTable);
}

// Looks up the configured game id only, without reading game files; an unknown id resets the game
// and returns an error.
Common::Error QuarnMetaEngineDetection::identifyGame(DetectedGame &game, const void **descriptor) {
	*descriptor = nullptr;
	const PlainGameDescriptor pgd = findGame(ConfMan.get(Settings::kGameid).c_str());
	if (!pgd.gameId) {
		game = DetectedGame();
		return Common::Error(Common::kUnknownError);
	}
	game = DetectedGame(getName(), pgd);
	return Common::kNoError;
}

DetectedGames QuarnMetaEngineDetection::detectGames(const Common::FSList &fslist, uint32, bool) {
	Quarn::DetectorResultList results;
	Quarn::DetectionNotes notes;
	Quarn::detectGames(fslist, results, nullptr, *_table, &notes);
	// Reported where the command or the launcher can show it; detection itself opens no dialog.
	for (const Common::String &text : notes.damagedReleases)
		warning("%s", text.c_str());
	return Quarn::toDetectedGames(results, getName());
}

int QuarnMetaEngineDetection::getGameVariantCount() const {
	int n = 0;
	for (const Quarn::GameSettings *g = Quarn::gameVariantsTable; g->gameid; ++g)
		++n;
	return n;
}

const Common::DebugChannelDef *QuarnMetaEngineDetection::getDebugChannels() const {
	return Quarn::debugChannelList;
}
