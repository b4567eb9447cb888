#ifndef QUARN_TESTGAME_MAC_CONTAINER_H
#define QUARN_TESTGAME_MAC_CONTAINER_H

// The Macintosh releases of Fate of Atlantis, Sam & Max and Day of the Tentacle keep their data
// files in one container: the members one after another, then a directory of 40-byte entries
// (big-endian offset and length, a name of up to 32 bytes) that the first 8 bytes locate.

#include "bytes.h"
#include "game.h"
#include "writer.h"

#include <string>
#include <utility>
#include <vector>

namespace testgame {

const uint32_t kFeatureMacContainer = 0x10000;

// The pattern of the members the engine looks for in the container of this game ("tentacle.%03d",
// the demo's "dottdemo.%03d" ...), and the container's own name; false for other games.
bool macContainerNames(const GameInfo &info, std::string &memberPattern, std::string &containerName);

// The container of these members, as the releases lay it out.
Bytes macContainer(const std::vector<std::pair<std::string, Bytes>> &members);

typedef Bytes (*ContainerPacker)(const std::vector<std::pair<std::string, Bytes>> &members);

// Replaces the data files of out by one container named info.container that pack makes of them,
// each member named prefix + its file name; the files it holds move to out.inner.
void packContainer(const GameInfo &info, Output &out, ContainerPacker pack, const std::string &prefix = "");

// The Macintosh container in place of the data files.
void packMacContainer(const GameInfo &info, Output &out);

} // namespace testgame

#endif
