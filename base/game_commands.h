#ifndef BASE_GAME_COMMANDS_H
#define BASE_GAME_COMMANDS_H

// The commands that list what the program knows, look at game folders and print checksums.

#include "common/error.h"
#include "common/fs.h"
#include "common/hash-str.h"
#include "common/str.h"
#include "engines/game.h"

namespace Base {

enum CommandOutcome {
	kNotAGameCommand, // the command is none of these
	kCommandDone,     // the program ends unless --no-exit
	kCommandEnds,     // the program ends whatever --no-exit says
	kCommandGoesOn    // auto-detect replaced the command by the game to start
};

// Runs a listing, game-folder or checksum command; err gets the exit code.
CommandOutcome runGameCommand(Common::String &command, const Common::StringMap &settings,
                              const QualifiedGameDescriptor &gameOption, Common::Error &err);

// Listings.
void listTargets(const Common::String &engineFilter, bool json);
void listGames(const Common::String &engineFilter, bool json);
void listAllGames(const Common::String &engineFilter);
void listEngines(bool json);
void listAllEngines();
void listDebugFlags(const Common::String &engineId);
void listAllDebugFlags();
void dumpAllDetectionEntries();
void printStats(const Common::String &engineFilter);
void listAudioDevices();
// The built-in theme, then every theme found on the theme path and the search path.
void listThemes();
// The saves of the target or game named, or of every target; err gets codes 14 and 15.
void listSaves(const Common::String &game, Common::Error &err);

// Game folders.
DetectedGames listGamesInFolder(const Common::FSNode &folder);
DetectedGames listGamesInFolderTree(const Common::FSNode &folder, const Common::String &engineId,
                                    const Common::String &gameId, bool recursive);
Common::String detectGamesInFolder(const Common::Path &path, const Common::String &engineId,
                                   const Common::String &gameId, bool recursive);
int addGames(const Common::FSNode &folder, const Common::String &engineId, const Common::String &gameId,
             bool recursive);
void upgradeTargets();
void runDetectorTest();

// Checksums; false when the file cannot be hashed.
bool printFileMD5(const Common::FSNode &node, int64 length);
void printMacForksMD5(const Common::Path &path, int64 length);

// Whether the node is a regular file (not a folder, FIFO or device).
bool isRegularFile(const Common::FSNode &node);

// The text with every control character replaced by '?', for plain listings.
Common::String printableText(const Common::String &text);
// The text as the inside of a JSON string.
Common::String jsonEscape(const Common::String &text);

// Recursive folder walks go no deeper than this.
const int kMaxFolderDepth = 32;

} // namespace Base

#endif
