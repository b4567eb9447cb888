#ifndef COMMON_TEXT_UTIL_H
#define COMMON_TEXT_UTIL_H

// Small text services many subsystems share: boolean settings, hex dumps for diagnostics,
// byte sizes for people.

#include "common/str.h"

namespace Common {

// "true", "yes" (any case) and "1" are true; "false", "no" (any case), "0" and "" are
// false. Anything else returns false and leaves val alone.
bool parseBool(const String &val, bool &valAsBool);

// Prints the bytes as lines of offset, hex bytes and characters at debug level 0.
// bytesPerLine must be 1 to 32.
void hexdump(const byte *data, int len, int bytesPerLine = 16, int startOffset = 0);

// "1023" with "B", "1.5" with "KB", up to "TB".
String getHumanReadableBytes(uint64 bytes, const char *&unitsOut);

} // End of namespace Common

#endif
