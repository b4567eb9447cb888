#ifndef ENGINES_QUARN_UTIL_H
#define ENGINES_QUARN_UTIL_H

// The engine's small helpers: the range check of script operands, the conversions between
// the three forms of a direction, a zero-filled re-allocation, and the test of a save name.

#include "common/str.h"
#include "common/types.h"

#include <cstddef>

namespace Quarn {

// A source file's name as the compiler gives it (__FILE__), from the source root: messages
// do not show the folder the program was built in.
const char *sourceFileName(const char *file);

// The value when it lies in [min, max]; otherwise the game ends with a fatal error.
int checkRange(int min, int value, int max, const char *desc);

// An angle in degrees to the four-value code of the old versions, and back.
int newDirToOldDir(int dir);
int oldDirToNewDir(int dir);

// The 8-way (or 4-way) sector of an angle, the angle of a sector, and the angle of the
// sector an angle lies in.
int angleToDirIndex(int eightWay, int angle);
int dirIndexToAngle(int eightWay, int index);
int normalizeAngleToDir(int eightWay, int angle);

// Frees block (may be null) and returns a zero-filled block of count x size bytes, or null.
void *reallocateZeroed(void *block, size_t count, size_t size);

// printf-style formatting into a short buffer, cut to its 31 characters (dump-file prefixes).
void formatShortString(char (&buf)[32], const char *format, ...) GCC_PRINTF(2, 3);

// Whether the save-file manager takes name as one file of the save folder: not empty, no
// separator ('/', '\\', ':') and no "..".
bool isPlainFileName(const Common::String &name);

} // namespace Quarn

#endif
