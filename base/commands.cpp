// The command processor: runs a command, or selects the target and stores the options.
#include "base/commandLine.h"

#include "base/engine_manager.h"
#include "base/game_commands.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/tokenizer.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace Base {

namespace {

// Keys that only steer commands.
const char *const kNeverStored[] = {"recursive", "exit", "md5-engine", "md5-length", "md5-path", "list-debugflags"};

// Keys that hold for the whole run; every other key is for the next game only.
const Common::ConfigKey *const kSessionKeys[] = {
    &Settings::kConfig,         &Settings::kLogfile,     &Settings::kInitialCfg,    &Settings::kFullscreen,
    &Settings::kGfxMode,        &Settings::kStretchMode, &Settings::kScaler,        &Settings::kScaleFactor,
    &Settings::kShader,         &Settings::kFiltering,   &Settings::kGuiTheme,      &Settings::kThemepath,
    &Settings::kMusicVolume,    &Settings::kSfxVolume,   &Settings::kSpeechVolume,  &Settings::kMidiGain,
    &Settings::kSubtitles,      &Settings::kSavepath,    &Settings::kExtrapath,     &Settings::kIconspath,
    &Settings::kScreenshotpath, &Settings::kSoundfont,   &Settings::kMultiMidi,     &Settings::kNativeMt32,
    &Settings::kEnableGs,       &Settings::kOplDriver,   &Settings::kTalkspeed,     &Settings::kRenderMode,
    &Settings::kRandomSeed,     &Settings::kRenderer,    &Settings::kDumpAllDialogs};

// Data folders of a source tree, looked for beside the executable.
struct DataFolderFallback {
	// A reference, so the key object must outlive the table that points at it.
	const Common::ConfigKey &key;
	const char *folder;
};
// The folders are relative to the executable's folder. An entry takes effect only when its key has
// no value yet and the folder exists and can be read.
const DataFolderFallback kDataFolderFallbacks[] = {
    {Settings::kThemepath, "gui/themes/"},
    {Settings::kExtrapath, "dists/engine-data/"},
    {Settings::kSoundfontpath, "dists/soundfonts/"},
};

// N is deduced from the array itself, so an entry can be added to a list without a count to
// update. It compares the text, not the pointers, and the match is exact, including case and
// dashes.
template<size_t N>
bool inList(const char *const (&list)[N], const Common::String &key) {
	for (size_t i = 0; i < N; ++i) {
		if (key == list[i])
			return true;
	}
	return false;
}

// Expects the key as it is stored, after '-' has become '_'. A key that is not found counts as one
// for the next game only.
bool isSessionKey(const Common::String &key) {
	for (const Common::ConfigKey *sessionKey : kSessionKeys) {
		if (key == sessionKey->name)
			return true;
	}
	return false;
}

} // namespace

// Reads the link that Linux keeps to the running program, so the answer does not depend on the
// current folder or on argv[0]. An empty path means the link could not be read, and storeOptions
// then skips the data folders.
Common::Path executableFolder() {
	char buf[PATH_MAX];
	// readlink writes no terminating zero: one byte is held back here, and the zero is added below
	// at the returned length.
	ssize_t len = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
	if (len <= 0)
		return Common::Path();
	buf[len] = 0;
	return Common::Path(buf).getParent();
}

namespace {

// Stores the options for this run or the next game, and the data folders of a source tree
// that no setting names.
void storeOptions(const Common::StringMap &settings) {
	for (Common::StringMap::const_iterator it = settings.begin(); it != settings.end(); ++it) {
		// Tested with the option's own spelling, before dashes are replaced, so entries such as
		// "md5-length" must keep their dashes. The map itself is not changed, and commands can
		// still read these keys from it.
		if (inList(kNeverStored, it->_key))
			continue;
		// Works on a copy because the map is const. For example, "music-volume" is stored as
		// "music_volume", and that second form is also the one isSessionKey looks up below.
		Common::String key = it->_key;
		for (uint i = 0; i < key.size(); ++i) {
			if (key[i] == '-')
				key.setChar('_', i);
		}
		const char *domain =
		    isSessionKey(key) ? Common::ConfigManager::kSessionDomain : Common::ConfigManager::kTransientDomain;
		ConfMan.set(key, it->_value, domain);
	}

	// Resolved beside the executable, never the current folder, which may hold anything.
	const Common::Path base = executableFolder();
	if (!base.empty()) {
		for (const DataFolderFallback &fallback : kDataFolderFallbacks) {
			// The options are already stored at this point, so a folder given on the command line
			// wins over the one beside the executable.
			if (ConfMan.hasKey(fallback.key))
				continue;
			Common::FSNode node(base.join(fallback.folder, '/'));
			if (node.exists() && node.isDirectory() && node.isReadable())
				ConfMan.setPath(fallback.key, node.getPath(), Common::ConfigManager::kSessionDomain);
		}
	}
}

} // namespace

// Accepts "game" or "engine:game". Three parts, as in "a:b:c", or an empty first part give an
// empty descriptor, which callers recognize by its empty gameId.
QualifiedGameDescriptor findQualifiedGame(const Common::String &gameName) {
	Common::StringTokenizer tokenizer(gameName, ":");
	Common::StringArray tokens = tokenizer.split();
	if (tokens.empty() || tokens.size() > 2 || tokens[0].empty())
		return QualifiedGameDescriptor();

	Common::String engineId, gameId;
	if (tokens.size() == 1) {
		gameId = tokens[0];
	} else {
		engineId = tokens[0];
		gameId = tokens[1];
	}

	// With one part the engine id stays empty and all engines are searched. If two of them know
	// the id, the name is ambiguous and nothing is returned; adding the engine's prefix settles
	// it.
	QualifiedGameList games = EngineMan.findGame(engineId, gameId);
	if (games.size() != 1)
		return QualifiedGameDescriptor();
	return games[0];
}

// The domain must be added before its values are set, and adding it is also what makes the name
// taken for the next generateUniqueDomain call. The caller gets the name, which may differ from
// gameId when a target of that name exists.
Common::String createTemporaryTarget(const Common::String &engineId, const Common::String &gameId) {
	Common::String domain = EngineMan.generateUniqueDomain(gameId);
	ConfMan.addGameDomain(domain);
	ConfMan.set(Settings::kEngineid, engineId, domain);
	ConfMan.set(Settings::kGameid, gameId, domain);
	ConfMan.set(Settings::kIdCameFromCommandLine, "1", domain);
	return domain;
}

bool processSettings(Common::String &command, Common::StringMap &settings, Common::Error &err) {
	err = Common::kNoError;

	QualifiedGameDescriptor gameOption;
	// Checked before anything is stored, since usage ends the program on an unknown or ambiguous
	// game.
	if (settings.contains(Settings::kGame)) {
		gameOption = findQualifiedGame(settings[Settings::kGame]);
		if (gameOption.gameId.empty())
			usage("Unrecognized game '%s'. Use the --list-games command for a list of accepted values.\n",
			      settings[Settings::kGame].c_str());
	}

	// A command ends the program unless "--no-exit" stored "false" here; a missing key counts as
	// "true".
	const bool exitAfterCommand = !settings.contains("exit") || settings["exit"] == "true";
	// Before any command runs, so that a command works with the options given with it.
	storeOptions(settings);

	if (command == "version") {
		fputs(versionText().c_str(), stdout);
		fflush(stdout);
		return exitAfterCommand;
	}
	if (command == "help") {
		fputs(helpText().c_str(), stdout);
		fflush(stdout);
		return exitAfterCommand;
	}
	// kCommandEnds ends the program even with "--no-exit", while kCommandDone respects it. The
	// last two results go on to the target selection below.
	switch (runGameCommand(command, settings, gameOption, err)) {
		case kCommandDone:
			return exitAfterCommand;
		case kCommandEnds:
			return true;
		case kCommandGoesOn:
		case kNotAGameCommand:
			break;
	}
	if (!command.empty()) {
		// What command holds now is taken as a target name first and as a game name second, so a
		// configured target hides a game with the same id. Only a game without such a target gets
		// a temporary one.
		if (ConfMan.hasGameDomain(command)) {
			ConfMan.setActiveDomain(command);
		} else {
			QualifiedGameDescriptor game = findQualifiedGame(command);
			if (game.gameId.empty())
				usage("Unrecognized game '%s'. Use the --list-targets and --list-games commands for a list of "
				      "accepted values.",
				      command.c_str());
			ConfMan.setActiveDomain(createTemporaryTarget(game.engineId, game.gameId));
		}
	}

	// Also reached with an empty command: the options are stored, but no active domain is chosen
	// here.
	return false;
}

} // namespace Base
