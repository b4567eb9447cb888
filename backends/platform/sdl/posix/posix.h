#ifndef BACKENDS_PLATFORM_SDL_POSIX_POSIX_H
#define BACKENDS_PLATFORM_SDL_POSIX_POSIX_H

#include "backends/platform/sdl/sdl.h"

namespace Common {
class SeekableReadStream;
}

// The SDL system object on a POSIX desktop: XDG folders for the configuration, caches, logs
// and screenshots, outside programs for URLs and the log file, and the POSIX file system
// and save folder.
class OSystem_POSIX : public OSystem_SDL {
public:
	OSystem_POSIX();

	void init() override;
	void initBackend() override;

	bool hasFeature(Feature f) override;

	Common::Path getDefaultConfigFileName() override;
	Common::Path getDefaultLogFileName() override;
	Common::Path getDefaultIconsPath() override;
	Common::Path getDefaultDLCsPath() override;
	Common::Path getFontCacheFolder() override;
	Common::Path getScreenshotsPath() override;

	void addSysArchivesToSearchSet(Common::SearchSet &s, int priority = 0) override;

	// Tries the openers in turn until one starts and exits well.
	bool openUrl(const Common::String &url) override;
	// Starts a viewer of the log file without waiting for it.
	bool displayLogFile() override;

protected:
	AudioCDManager *createAudioCDManager() override;

	// The folder of the XDG user directory ("PICTURES", ...), or empty.
	Common::String getXdgUserDir(const char *name);
	// The folder that the XDG_<name>_DIR line of a user-dirs file names, "$HOME/" expanded
	// with home; empty when there is none or it is not absolute.
	static Common::String parseXdgUserDir(Common::SeekableReadStream &stream, const char *name, const char *home);
	// "vantrel/<folder>" under the cache root, created; empty when there is no root or it
	// cannot be created.
	Common::Path getCacheFolder(const char *folder);

	// How long an opener may run before it counts as having opened what it was given.
	uint32 _openerWaitMillis;
};

#endif
