/*
 * Supplies the POSIX side of the SDL system object: where its files live and how outside programs
 * are started. The configuration, cache and screenshot folders come from environment variables and
 * are created when asked for; a failure gives an empty path, or a bare file name for the
 * configuration. init and initBackend install the POSIX file system and save manager before they
 * call the base class. openUrl and displayLogFile build argument lists for Backends::spawnOpener
 * and take its answer as their success.
 */
#include "backends/platform/sdl/posix/posix.h"

#include "backends/audiocd/linux/linux-audiocd.h"
#include "backends/fs/posix/posix-fs-factory.h"
#include "backends/fs/posix/posix-fs.h"
#include "backends/platform/sdl/posix/spawn-opener.h"
#include "backends/saves/posix/posix-saves.h"
#include "common/config-manager.h"
#include "common/fs.h"
#include "common/running_program.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Limits the configuration file's path, counted without the final zero; the cache and log paths
// are not measured against it.
const uint32 kMaxPathLength = 255;
const char *const kConfigFile = "vantrel.ini";

// A variable set to nothing counts as unset; an empty HOME would otherwise give "/.vantrelrc", at
// the root of the file system.
const char *nonEmptyEnv(const char *name) {
	const char *value = getenv(name);
	return value && *value ? value : nullptr;
}

// The program's own data files: the source tree's for a program run from its build tree, which
// has nothing installed yet; the share folder of the prefix it is installed in otherwise.
Common::String ownDataFolder() {
#if defined(VANTREL_BUILD_TREE) && defined(VANTREL_SOURCE_DATA_DIR) && defined(VANTREL_INSTALLED_DATA_DIR)
	if (Common::runsFromFolder(VANTREL_BUILD_TREE))
		return VANTREL_SOURCE_DATA_DIR;
	return Common::besideInstalledProgram("share/vantrel", VANTREL_INSTALLED_DATA_DIR).c_str();
#else
	// Without the build's path macros there is no folder to name; addSysArchivesToSearchSet skips
	// an empty one.
	return Common::String();
#endif
}

// The data files the build makes (the default theme's zip): in the build tree for a program
// run from there; an installed program has them in its share folder with the others.
Common::String builtDataFolder() {
#if defined(VANTREL_BUILD_TREE) && defined(VANTREL_BUILT_DATA_DIR)
	if (Common::runsFromFolder(VANTREL_BUILD_TREE))
		return VANTREL_BUILT_DATA_DIR;
#endif
	return Common::String();
}

} // End of anonymous namespace

// Two seconds, counted afresh for each opener and not for a whole openUrl call.
OSystem_POSIX::OSystem_POSIX() : _openerWaitMillis(2000) {}

void OSystem_POSIX::init() {
	// Set before the base init, so that files it opens already go through this factory.
	_fsFactory = new POSIXFilesystemFactory();
	OSystem_SDL::init();
}

void OSystem_POSIX::initBackend() {
	// A manager that is already set is kept, so a derived class can install its own first.
	if (!_savefileManager)
		_savefileManager = new POSIXSaveFileManager();
	OSystem_SDL::initBackend();
}

bool OSystem_POSIX::hasFeature(Feature f) {
	// True even where no opener is installed; openUrl or displayLogFile then returns false.
	if (f == kFeatureDisplayLogFile || f == kFeatureOpenUrl)
		return true;
	return OSystem_SDL::hasFeature(f);
}

AudioCDManager *OSystem_POSIX::createAudioCDManager() {
	return new LinuxAudioCDManager();
}

Common::Path OSystem_POSIX::getDefaultConfigFileName() {
	// An existing ~/.vantrelrc wins over the XDG folders, so settings kept there stay in use.
	const char *home = nonEmptyEnv("HOME");
	if (home) {
		const Common::String legacy = Common::String(home) + "/.vantrelrc";
		struct stat st;
		if (legacy.size() <= kMaxPathLength && stat(legacy.c_str(), &st) == 0)
			return Common::Path(legacy);
	}

	// A missing XDG_CONFIG_HOME is made too: a file in a folder that does not exist is never
	// saved.
	const mode_t kPrivate = kPrivateDirectoryMode;
	Common::String prefix;
	if (const char *configHome = nonEmptyEnv("XDG_CONFIG_HOME")) {
		prefix = configHome;
		if (prefix.size() + strlen(kConfigFile) + 1 <= kMaxPathLength)
			createDirectoryTree(prefix, nullptr, kPrivate);
	} else if (home && createDirectoryTree(".config", home, kPrivate)) {
		prefix = Common::String(home) + "/.config";
	}

	// Reached with no usable variable, or when ~/.config cannot be made. The bare name is relative
	// to the working directory.
	if (prefix.empty())
		return Common::Path(kConfigFile);
	// When the subfolder cannot be made, the file goes directly into the prefix.
	if (createDirectoryTree("vantrel", prefix.c_str(), kPrivate))
		prefix += "/vantrel";
	// Measured again because the subfolder added 8 characters. A prefix of 240 passes the first
	// test with 252, but is now 248 and gives 260, so the bare name is used.
	if (prefix.size() + strlen(kConfigFile) + 1 > kMaxPathLength)
		return Common::Path(kConfigFile);
	return Common::Path(prefix + "/" + kConfigFile);
}

Common::Path OSystem_POSIX::getCacheFolder(const char *folder) {
	Common::String root;
	Common::String relative;
	if (const char *cacheHome = nonEmptyEnv("XDG_CACHE_HOME")) {
		root = cacheHome;
		// A missing XDG_CACHE_HOME is made, or no log would ever be written.
		createDirectoryTree(root, nullptr, kPrivateDirectoryMode);
	} else if (const char *home = getenv("HOME")) {
		root = home;
		relative = ".cache/";
	} else {
		return Common::Path();
	}
	// The root stays apart from the part to create: with HOME=/home/user and "logs",
	// ".cache/vantrel/logs" is made below /home/user.
	relative += "vantrel/";
	relative += folder;
	if (!createDirectoryTree(relative, root.c_str(), kPrivateDirectoryMode))
		return Common::Path();
	return Common::Path::fromString(root).join(Common::Path(relative));
}

Common::Path OSystem_POSIX::getDefaultIconsPath() {
	return getCacheFolder("icons");
}

Common::Path OSystem_POSIX::getDefaultDLCsPath() {
	return getCacheFolder("dlcs");
}

// The cache root itself: the theme fonts' cache files are few and small.
Common::Path OSystem_POSIX::getFontCacheFolder() {
	// The empty name leaves a path that ends in "vantrel/", hence the trim.
	return getCacheFolder("").removeTrailingSeparators();
}

Common::Path OSystem_POSIX::getDefaultLogFileName() {
	Common::Path folder = getCacheFolder("logs");
	// Joining the file name to an empty folder would put the log in the working directory.
	if (folder.empty())
		return folder;
	return folder.join("vantrel.log");
}

Common::String OSystem_POSIX::getXdgUserDir(const char *name) {
	Common::String configRoot;
	if (const char *configHome = nonEmptyEnv("XDG_CONFIG_HOME"))
		configRoot = configHome;
	else if (const char *home = getenv("HOME"))
		configRoot = Common::String::format("%s/.config", home);
	else
		return Common::String();

	Common::FSNode file(Common::Path(configRoot + "/user-dirs.dirs"));
	if (!file.exists() || !file.isReadable() || file.isDirectory())
		return Common::String();
	Common::SeekableReadStream *stream = file.createReadStream();
	if (!stream)
		return Common::String();

	// Can be null here when XDG_CONFIG_HOME led to the file; parseXdgUserDir then refuses a value
	// that starts with "$HOME/".
	const char *home = getenv("HOME");
	const Common::String dir = parseXdgUserDir(*stream, name, home);
	delete stream;
	return dir;
}

Common::String OSystem_POSIX::parseXdgUserDir(Common::SeekableReadStream &stream, const char *name, const char *home) {
	const Common::String key = Common::String::format("XDG_%s_DIR=", name);
	Common::String value;
	bool found = false;
	while (!stream.eos() && !stream.err()) {
		Common::String line = stream.readLine();
		line.trim();
		// The first match wins. The key includes the '=', and a line commented out with '#' does
		// not begin with it.
		if (line.hasPrefix(key)) {
			value = Common::String(line.c_str() + key.size());
			found = true;
			break;
		}
	}
	if (!found)
		return Common::String();

	// The size test matters for a lone quote, which is both first and last character.
	if (value.size() < 2 || value.firstChar() != '"' || value.lastChar() != '"')
		return Common::String();
	value = Common::String(value.c_str() + 1, value.size() - 2);
	if (value.hasPrefix("$HOME/")) {
		if (!home)
			return Common::String();
		// Skipping 5 characters drops "$HOME" and keeps the slash: "$HOME/Pictures" becomes
		// "/home/user/Pictures".
		value = Common::String::format("%s%s", home, value.c_str() + 5);
	}
	if (value.empty() || value.firstChar() != '/')
		return Common::String();
	return value;
}

Common::Path OSystem_POSIX::getScreenshotsPath() {
	Common::Path path = OSystem_SDL::getScreenshotsPath();
	if (!path.empty())
		return path;

	Common::String pictures = getXdgUserDir("PICTURES");
	if (pictures.empty())
		return Common::Path();
	if (pictures.lastChar() != '/')
		pictures += '/';
	static const char *const kFolder = "Vantrel Screenshots";
	// Made with the default mode, not the private one of the configuration and cache folders.
	if (!createDirectoryTree(kFolder, pictures.c_str()))
		return Common::Path();
	return Common::Path(pictures).join(kFolder);
}

void OSystem_POSIX::addSysArchivesToSearchSet(Common::SearchSet &s, int priority) {
	// SNAP and APPDIR name the root of a running Snap or AppImage package, whose share folder lies
	// below that root.
	const char *root = getenv("SNAP");
	if (!root)
		root = getenv("APPDIR");
	if (root) {
		Common::FSNode dataNode(Common::Path::fromString(root).join(Common::Path("usr/local/share/vantrel")));
		if (dataNode.exists() && dataNode.isDirectory())
			s.addDirectory(dataNode.getPath().toString('/'), dataNode, priority, 4, false);
	}
	// The SDL rule adds the fixed share folder; this one is where this build's files are.
	for (const Common::String &own : {ownDataFolder(), builtDataFolder()}) {
		// The base class adds this fixed folder itself, so it is not added twice.
		if (own.empty() || own == "/usr/local/share/vantrel")
			continue;
		Common::FSNode ownNode{Common::Path::fromString(own)};
		if (ownNode.exists() && ownNode.isDirectory())
			s.addDirectory(own, ownNode, priority, 4, false);
	}
	OSystem_SDL::addSysArchivesToSearchSet(s, priority);
}

bool OSystem_POSIX::openUrl(const Common::String &url) {
	// An opener would read a leading '-' as one of its options.
	if (url.empty() || url.firstChar() == '-') {
		warning("openUrl() (POSIX) refused the URL '%s'", url.c_str());
		return false;
	}

	const char *defaultBrowser = getenv("DEFAULT_BROWSER");
	const char *browser = getenv("BROWSER");
	const char *const openers[] = {"xdg-open",
	                               defaultBrowser ? defaultBrowser : "",
	                               browser ? browser : "",
	                               "gnome-open",
	                               "kfmclient",
	                               "exo-open",
	                               "firefox",
	                               "mozilla",
	                               "netscape",
	                               "opera",
	                               "chromium-browser",
	                               "google-chrome"};
	for (const char *opener : openers) {
		// An unset DEFAULT_BROWSER or BROWSER left an empty entry in the list.
		if (!*opener)
			continue;
		Common::StringArray args;
		args.push_back(opener);
		// kfmclient expects a command word before the URL.
		if (!strcmp(opener, "kfmclient"))
			args.push_back("openURL");
		args.push_back(url);
		if (Backends::spawnOpener(args, _openerWaitMillis))
			return true;
	}
	warning("openUrl() (POSIX) failed to open URL");
	return false;
}

bool OSystem_POSIX::displayLogFile() {
	if (_logFilePath.empty())
		return false;
	Common::String path = _logFilePath.toString('/');
	// Neither viewer may take the path for one of its options.
	if (path.firstChar() == '-')
		path = "./" + path;

	Common::StringArray xdg;
	xdg.push_back("xdg-open");
	xdg.push_back(path);
	if (Backends::spawnOpener(xdg, _openerWaitMillis))
		return true;

	Common::StringArray xterm;
	xterm.push_back("xterm");
	// xterm runs everything after -e as its command, so this option comes last.
	xterm.push_back("-e");
	xterm.push_back("less");
	xterm.push_back(path);
	return Backends::spawnOpener(xterm, _openerWaitMillis);
}
