#ifndef COMMON_VERSION_H
#define COMMON_VERSION_H

#include "common/str.h"

namespace Common {

// The version with the revision of the tree that was built, e.g. "2026.4.0-123-gabcdef".
String versionString();
// The banner: the program's name, the version and the build's date and time.
String fullVersion();

} // namespace Common

#endif
