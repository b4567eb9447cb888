// Dispatches the listing, game-folder and checksum commands.
#include "base/game_commands.h"

#include "base/commandLine.h"
#include "base/engine_manager.h"
#include "common/config-manager.h"
#include "common/formats/macresman.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Base {

namespace {

// An absent key and an empty value both come back as an empty string, so code that must tell them
// apart asks settings.contains() first, as md5Command does.
Common::String valueOf(const Common::StringMap &settings, const Common::String &key) {
	Common::StringMap::const_iterator it = settings.find(key);
	return it == settings.end() ? Common::String() : it->_value;
}

// Reads a number as the command-line parser does (decimal, 0x hexadecimal, 0 octal).
bool parseLength(const Common::String &text, int64 &out) {
	char *end = nullptr;
	// strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
	// a good number fail.
	errno = 0;
	const long long v = strtoll(text.c_str(), &end, 0);
	// Three cases fail: no digits at all (an empty text too), characters left after the number,
	// and overflow. "0x10" gives 16 and "010" gives 8, but "12k" stops at the k and is refused;
	// out then keeps its old value.
	if (end == text.c_str() || *end || errno == ERANGE)
		return false;
	out = v;
	return true;
}

// Picks the lengths first, then hashes the file once for each of them. command is a copy, so the
// switch to "md5mac" below is not seen by runGameCommand.
CommandOutcome md5Command(Common::String command, const Common::StringMap &settings, Common::Error &err) {
	const Common::Path path(settings.contains("md5-path") ? valueOf(settings, "md5-path") : Common::String("vantrel"));
	Common::Array<int64> lengths;
	// The engine's length wins when md5-length is given as well.
	if (settings.contains("md5-engine")) {
		const Common::String engineId = valueOf(settings, "md5-engine");
		const Plugin *plugin = EngineMan.findDetectionPlugin(engineId);
		if (!plugin) {
			warning("'%s' is an invalid engine ID. Use the --list-engines command to list supported engine IDs",
			        engineId.c_str());
			err = Common::Error(Common::kNoGameDataFoundError, "unknown engine");
			return kCommandEnds;
		}
		const uint bytes = plugin->get<MetaEngineDetection>().getMD5Bytes();
		// An engine that reports zero bytes ends the command with the warning alone; err stays as
		// the caller passed it.
		if (!bytes) {
			warning("The requested engine (%s) doesn't support MD5-based detection", engineId.c_str());
			return kCommandEnds;
		}
		lengths.push_back(bytes);
	} else if (settings.contains("md5-length")) {
		int64 n = 0;
		if (!parseLength(valueOf(settings, "md5-length"), n))
			usage("Invalid number '%s' for option --md5-length", valueOf(settings, "md5-length").c_str());
		lengths.push_back(n);
	} else {
		// With neither option four lengths are used in this order; by the help text the negative
		// one hashes the tail of the file.
		lengths.push_back(0);
		lengths.push_back(5000);
		lengths.push_back(1048576);
		lengths.push_back(-5000);
	}

	const Common::FSNode node(path);
	// Only regular files: opening a FIFO would block.
	if (command == "md5" && isRegularFile(node)) {
		Common::FSDirectory dir(node.getParent(), 1);
		Common::MacResManager res;
		// The resource manager looks the file up by name inside a folder, which is why the parent
		// folder was opened above. Once a resource fork is found, the loop below prints the fork
		// checksums for each length.
		if (res.open(path.getLastComponent(), dir) && res.hasResFork()) {
			warning("Mac resources detected");
			command = "md5mac";
		}
	}
	for (int64 length : lengths) {
		if (command == "md5mac") {
			printMacForksMD5(path, length);
		} else if (!printFileMD5(node, length)) {
			// The first length that fails ends the command, so sums for earlier lengths may
			// already have been printed.
			err = Common::Error(Common::kNoGameDataFoundError, "cannot read the file");
			return kCommandEnds;
		}
	}
	return kCommandDone;
}

} // namespace

// command changes only when auto-detect finds a game. A command that matches no branch returns
// kNotAGameCommand with command and err untouched, so the caller can go on to interpret it.
CommandOutcome runGameCommand(Common::String &command, const Common::StringMap &settings,
                              const QualifiedGameDescriptor &gameOption, Common::Error &err) {
	const Common::String engine = valueOf(settings, "engine");
	const bool recursive = valueOf(settings, "recursive") == "true";
	const Common::Path path = Common::Path::fromConfig(valueOf(settings, Settings::kPath));

	if (command == "list-targets" || command == "list-targets-json")
		listTargets(engine, command == "list-targets-json");
	else if (command == "list-all-debugflags")
		listAllDebugFlags();
	else if (command == "list-debugflags")
		listDebugFlags(valueOf(settings, "list-debugflags"));
	else if (command == "list-games" || command == "list-games-json")
		listGames(engine, command == "list-games-json");
	else if (command == "list-all-games")
		listAllGames(engine);
	else if (command == "list-engines" || command == "list-engines-json")
		listEngines(command == "list-engines-json");
	else if (command == "list-all-engines")
		listAllEngines();
	else if (command == "dump-all-detection-entries")
		dumpAllDetectionEntries();
	else if (command == "stats")
		printStats(engine);
	else if (command == "list-audio-devices")
		listAudioDevices();
	else if (command == "list-themes")
		listThemes();
	else if (command == "list-saves")
		listSaves(valueOf(settings, Settings::kGame), err);
	else if (command == "detect")
		detectGamesInFolder(path, gameOption.engineId, gameOption.gameId, recursive);
	else if (command == "add") {
		const Common::FSNode folder(path.empty() ? Common::Path(".") : path);
		// The count includes games added from sub-folders, and it decides below whether the
		// configuration is written.
		const int added = addGames(folder, gameOption.engineId, gameOption.gameId, recursive);
		printf("Added %d games\n", added);
		if (!added && !recursive)
			printf("Consider using --recursive to search inside subdirectories\n");
		// Nothing new: the file stays as it is.
		if (added)
			ConfMan.flushToDisk();
	} else if (command == "md5" || command == "md5mac") {
		fflush(stdout);
		const CommandOutcome outcome = md5Command(command, settings, err);
		fflush(stdout);
		return outcome;
	} else if (command == "test-detector")
		runDetectorTest();
	else if (command == "upgrade-targets")
		upgradeTargets();
	else if (command == "auto-detect") {
		if (recursive) {
			printf("ERROR: Autodetection not supported with --recursive; are you sure you didn't want --detect?\n");
			err = Common::Error(Common::kUnknownError);
			fflush(stdout);
			// Returning kCommandDone rather than kCommandEnds lets --no-exit still apply, although
			// err is set.
			return kCommandDone;
		}
		const Common::String found = detectGamesInFolder(path, gameOption.engineId, gameOption.gameId, false);
		fflush(stdout);
		if (found.empty()) {
			err = Common::Error(Common::kNoGameDataFoundError);
			return kCommandDone;
		}
		// The first game listed, in the form "engine:game", takes the place of the command.
		command = found;
		return kCommandGoesOn;
	} else
		return kNotAGameCommand;
	fflush(stdout);
	return kCommandDone;
}

} // namespace Base
