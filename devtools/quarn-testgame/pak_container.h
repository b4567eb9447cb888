#ifndef QUARN_TESTGAME_PAK_CONTAINER_H
#define QUARN_TESTGAME_PAK_CONTAINER_H

// The remastered releases keep their data files in one PAK container: a 32-byte header
// ("KAPL", the offsets of the directory, the name table and the data, the directory's size),
// a directory of 20-byte entries (offset into the data, length), the members' names in
// directory order, then the data. The original game's files lie in its "classic/en/" folder.

#include "bytes.h"
#include "game.h"
#include "writer.h"

#include <string>
#include <utility>
#include <vector>

namespace testgame {

const uint32_t kFeaturePakContainer = 0x100000;

// The pattern of the members the engine looks for ("monkey1.%03d" ...) and the container's
// name; false for games without a remastered release of this kind.
bool pakContainerNames(const GameInfo &info, std::string &memberPattern, std::string &containerName);

// The container of these members, each name as it stands in the directory.
Bytes pakContainer(const std::vector<std::pair<std::string, Bytes>> &members);

// The PAK container in place of the data files, which it holds in its "classic/en/" folder.
void packPakContainer(const GameInfo &info, Output &out);

} // namespace testgame

#endif
