#ifndef COMMON_DEBUG_H
#define COMMON_DEBUG_H

#include "common/types.h"

// The current debug level; -1 lets no levelled line through, 11 lets every channel through.
extern int g_debugLevel;
// While set, only the channel forms print.
extern bool g_debugChannelsOnly;

// Plain forms: gated by g_debugChannelsOnly and, with a level, by g_debugLevel.
void debug(const char *s, ...) GCC_PRINTF(1, 2);
void debug(int level, const char *s, ...) GCC_PRINTF(2, 3);
void debugNoNewline(const char *s, ...) GCC_PRINTF(1, 2);
void debugNoNewline(int level, const char *s, ...) GCC_PRINTF(2, 3);

// Channel forms: print at debug level 11, or when the channel is enabled (and the level allows).
void debugChannel(int level, uint32 debugChannel, const char *s, ...) GCC_PRINTF(3, 4);
void debugChannelNoNewline(int level, uint32 debugChannel, const char *s, ...) GCC_PRINTF(3, 4);
void debugChannel(uint32 debugChannel, const char *s, ...) GCC_PRINTF(2, 3);
void debugChannelNoNewline(uint32 debugChannel, const char *s, ...) GCC_PRINTF(2, 3);

// Whether a plain form of this level would print.
bool debugLevelEnabled(int level);
// Whether a channel form would print; level -1 asks for the channel's exact state.
bool debugChannelEnabled(int level, uint32 debugChannel);

#endif
