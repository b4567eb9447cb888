#include "backends/saves/posix/posix-saves.h"

#include "backends/fs/posix/posix-fs.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace {

const uint32 kMaxPathLength = 255;

// The value of the variable, or null when it is unset or empty.
const char *nonEmptyEnv(const char *name) {
	const char *value = getenv(name);
	return value && *value ? value : nullptr;
}

} // End of anonymous namespace

POSIXSaveFileManager::POSIXSaveFileManager() {
	Common::Path savePath;

	if (const char *home = nonEmptyEnv("HOME")) {
		savePath = Common::Path::fromString(home).join(".vantrel");
		Common::FSNode legacy(savePath);
		if (!legacy.exists() || !legacy.isDirectory())
			savePath.clear();
	}

	if (savePath.empty()) {
		Common::String prefix;
		Common::String relative;
		if (const char *dataHome = nonEmptyEnv("XDG_DATA_HOME")) {
			prefix = dataHome;
			// A missing XDG_DATA_HOME is made: without it the saves would land in the
			// working folder.
			createDirectoryTree(prefix, nullptr, kPrivateDirectoryMode);
		} else if (const char *home = nonEmptyEnv("HOME")) {
			prefix = home;
			relative = ".local/share";
		}
		relative += relative.empty() ? "vantrel/saves" : "/vantrel/saves";
		if (!prefix.empty() && createDirectoryTree(relative, prefix.c_str(), kPrivateDirectoryMode))
			savePath = Common::Path::fromString(prefix).join(Common::Path(relative));
	}

	if (!savePath.empty() && savePath.toString('/').size() <= kMaxPathLength)
		ConfMan.registerDefault(Settings::kSavepath, savePath);

	// A save folder for this run only, unless one was given on the command line.
	if (!ConfMan.hasKeyInTransientOrSession(Settings::kSavepath)) {
		const char *dir = nonEmptyEnv("VANTREL_SAVEPATH");
		if (dir && strlen(dir) <= kMaxPathLength) {
			Common::FSNode saveDir(Common::Path::fromString(dir));
			if (!saveDir.exists())
				warning("Ignoring non-existent VANTREL_SAVEPATH '%s'", dir);
			else if (!saveDir.isWritable())
				warning("Ignoring non-writable VANTREL_SAVEPATH '%s'", dir);
			else
				ConfMan.setPath(Settings::kSavepath, Common::Path::fromString(dir),
				                Common::ConfigManager::kTransientDomain);
		}
	}
}
