#ifndef COMMON_RUNNING_PROGRAM_H
#define COMMON_RUNNING_PROGRAM_H

namespace Common {

// True when the running program's file lies below folder: a program run from its build tree
// takes its data and helpers from there rather than from where it would be installed.
bool runsFromFolder(const char *folder);

} // namespace Common

#endif
