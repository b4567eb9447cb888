#ifndef COMMON_FORMATS_PACK_SET_H
#define COMMON_FORMATS_PACK_SET_H

// The program's data packs: a default ZIP file plus any further packs matching a pattern in
// the folder a setting names, gathered into one search set.

#include "common/str.h"

namespace Common {

class SearchSet;

// Adds the packs matching packsMask in the folder of the setting packsPathKey (the greatest
// name is searched first), then the default pack. True when any pack was added.
bool generateZipSet(SearchSet &searchSet, const char *defaultFile, const char *packsMask, const String &packsPathKey);

} // namespace Common

#endif
