#ifndef BASE_COMMANDLINE_H
#define BASE_COMMANDLINE_H

// The command line: options into a settings map, at most one command or target; the help
// and version texts; and the processor that runs a command or stores the options.

#include "common/error.h"
#include "common/fs.h"
#include "common/hash-str.h"
#include "common/str.h"
#include "engines/game.h"

namespace Base {

// The name the program was started under, for the usage lines; "vantrel" until parsed.
const char *programName();

// Registers the default of every global setting.
void registerDefaults();

// Fills settings and returns the command, the target (the last argument), or empty. Any
// bad argument ends the program through usage.
Common::String parseCommandLine(Common::StringMap &settings, int argc, const char *const *argv);

// Whether the node is a folder that can be used; with isDirectoryOptional a file stands for
// its folder (the node is replaced by it).
bool isUsableFolder(Common::FSNode &node, bool needWritable, bool needReadable, bool isDirectoryOptional);

// Runs the command, or selects the target and stores the options; true when the program
// ends now with err's code.
bool processSettings(Common::String &command, Common::StringMap &settings, Common::Error &err);

// The one game that a "[engine:]game" name names; empty when none or several.
QualifiedGameDescriptor findQualifiedGame(const Common::String &gameName);

// A game domain for one run of the game, marked as coming from the command line.
Common::String createTemporaryTarget(const Common::String &engineId, const Common::String &gameId);

// "Vantrel 2026.4.0... (build date and time)".
Common::String fullVersion();
// The release number followed by the revision suffix.
Common::String versionString();
Common::String helpText();
Common::String versionText();

// The folder of the running executable; empty when unknown.
Common::Path executableFolder();

} // namespace Base

// Prints the message and the usage lines and ends the program with status 1.
NORETURN_PRE void usage(const char *s, ...) GCC_PRINTF(1, 2) NORETURN_POST;

#endif
