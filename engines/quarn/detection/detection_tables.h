#ifndef ENGINES_QUARN_DETECTION_TABLES_H
#define ENGINES_QUARN_DETECTION_TABLES_H

// The constant tables of the adventure engine's detection (detection_tables.cpp is generated
// by devtools/create_quarn_tables.py). Each ends with a terminator row.

#include "common/debug-channels.h"
#include "engines/game.h"
#include "engines/quarn/detection/detection.h"

namespace Quarn {

extern const PlainGameDescriptor gameTitles[];
extern const ObsoleteGameIdEntry obsoleteGameIDsTable[];
extern const SteamIndexEntry steamIndexTable[];
extern const char *const macDirectoryPatterns[];
extern const RussianExecutableRow russianExecutables[];
extern const Common::DebugChannelDef debugChannelList[];
extern const GameSettings gameVariantsTable[];
extern const PatternEntry gameFilenamesTable[];
extern const MD5Entry md5TableRows[];
extern const MD5Table md5Table;

} // namespace Quarn

#endif
