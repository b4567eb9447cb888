#ifndef QUARN_TESTGAME_STEAM_H
#define QUARN_TESTGAME_STEAM_H

// The Steam releases keep their index file inside the game's executable, at a place fixed for
// each release, and their other files in a folder of their own (Windows) or in the application
// bundle (Macintosh). The data is the DOS release's.

#include "game.h"

#include <cstdint>
#include <string>

namespace testgame {

struct SteamExecutable {
	int id;
	const char *platform;
	const char *pattern;    // of the data files, compared ignoring case
	const char *executable; // its path in the game's folder
	uint32_t start, length; // the index's place in it
	const char *folder;     // where the other files lie
};

bool isSteamMethod(const std::string &method);

// The release of the game's id, platform and pattern; null when there is none.
const SteamExecutable *steamExecutable(const GameInfo &info);

} // namespace testgame

#endif
