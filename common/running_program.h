#ifndef COMMON_RUNNING_PROGRAM_H
#define COMMON_RUNNING_PROGRAM_H

#include <string>

namespace Common {

// True when the running program's file lies below folder: a program run from its build tree
// takes its data and helpers from there rather than from where it would be installed.
bool runsFromFolder(const char *folder);

// The file at relative below the prefix the running program is installed in (the folder above
// the one that holds it, "bin/vantrel" giving the prefix), when such a file or folder exists
// there; built otherwise. An installed tree moved to another prefix, or installed with a prefix
// other than the configured one, finds its own files.
std::string besideInstalledProgram(const char *relative, const char *built);

} // namespace Common

#endif
