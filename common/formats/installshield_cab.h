#ifndef COMMON_FORMATS_INSTALLSHIELD_CAB_H
#define COMMON_FORMATS_INSTALLSHIELD_CAB_H

// InstallShield cabinet sets (versions 5 to 13) as read-only archives: numbered volumes
// "<prefix>1.cab", "<prefix>2.cab" ... and a header file "<prefix>1.hdr" (or the first
// volume). The base name may be the prefix or the name of the header or first volume.

#include "common/archive.h"
#include "common/fs.h"
#include "common/path.h"

namespace Common {

// Volumes are opened through the archive, which must outlive the cabinet.
Archive *openInstallShieldCabinet(const Path &baseName, Archive &archive);
// Volumes are opened through the search path.
Archive *openInstallShieldCabinet(const Path &baseName);
// Volumes are files beside the node.
Archive *openInstallShieldCabinet(const FSNode &node);

} // namespace Common

#endif
