#ifndef COMMON_TEXTCONSOLE_H
#define COMMON_TEXTCONSOLE_H

#include "common/types.h"

// Non-fatal: the text reaches the log as "WARNING: " + text + "!".
void warning(const char *s, ...) GCC_PRINTF(1, 2);

// Fatal: shows the text and ends the program with exit status 1.
NORETURN_PRE void error(const char *s, ...) GCC_PRINTF(1, 2) NORETURN_POST;

#endif
