/*
 * Builds the version text from macros; the banner reuses that text and adds build time.
 */
#include "common/version.h"

#include "common/internal_revision.h"

namespace Common {

String versionString() {
	return String(VANTREL_VERSION) + VANTREL_REVISION;
}

String fullVersion() {
	return String::format("Vantrel %s (%s %s)", versionString().c_str(), __DATE__, __TIME__);
}

} // namespace Common
