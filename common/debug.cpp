/*
 * Decides whether a debug line prints, then formats it and sends it out. The printing functions
 * test their gate before touching the arguments, so a suppressed line costs no formatting, and
 * leave the rest to debugHelper(). Plain forms look at the global settings alone, while channel
 * forms also ask DebugMan unless the level settles it.
 */
#include "common/debug.h"

#include "common/debug-channels.h"
#include "common/str.h"
#include "common/system.h"
#include "common/textconsole.h"

#include <cstdarg>

int g_debugLevel = -1;
bool g_debugChannelsOnly = false;

// Formats one line and hands it to the log watcher, then to the backend.
static void debugHelper(int level, uint32 channel, bool newline, const char *s, va_list va) {
	// A va_list can be walked only once without a copy, so the watcher and the backend share this
	// finished text.
	Common::String text = Common::String::vformat(s, va);
	if (newline)
		text += '\n';

	// Fetched once into a local, so the watcher tested is the one called.
	if (Common::LogWatcher watcher = Common::currentLogWatcher())
		watcher(LogMessageType::kDebug, level, channel, text.c_str());
	// Before the system object exists, only the watcher gets the line.
	if (g_system)
		g_system->logMessage(LogMessageType::kDebug, text.c_str());
}

bool debugLevelEnabled(int level) {
	return level <= g_debugLevel && !g_debugChannelsOnly;
}

void debug(const char *s, ...) {
	// There is no level test: this prints even at g_debugLevel -1, where debug(0, ...) is silent
	// because 0 <= -1 fails. The 0 passed on only labels the line.
	if (g_debugChannelsOnly)
		return;
	va_list va;
	va_start(va, s);
	debugHelper(0, 0, true, s, va);
	va_end(va);
}

void debug(int level, const char *s, ...) {
	if (!debugLevelEnabled(level))
		return;
	va_list va;
	va_start(va, s);
	debugHelper(level, 0, true, s, va);
	va_end(va);
}

void debugNoNewline(const char *s, ...) {
	if (g_debugChannelsOnly)
		return;
	va_list va;
	va_start(va, s);
	debugHelper(0, 0, false, s, va);
	va_end(va);
}

void debugNoNewline(int level, const char *s, ...) {
	if (!debugLevelEnabled(level))
		return;
	va_list va;
	va_start(va, s);
	debugHelper(level, 0, false, s, va);
	va_end(va);
}

// The -1 test has to come first: at debug level 11 the next test would report a disabled channel
// as enabled.
bool debugChannelEnabled(int level, uint32 debugChannel) {
	// -1 asks for the channel's own state, whatever the level.
	if (level == -1)
		return DebugMan.isDebugChannelEnabled(debugChannel, true);
	if (g_debugLevel == 11)
		return true;
	if (level > g_debugLevel)
		return false;
	return DebugMan.isDebugChannelEnabled(debugChannel);
}

// The channel forms ignore g_debugChannelsOnly.
static bool channelPrints(int level, uint32 debugChannel) {
	// Level 11 overrides both other tests, so even a level 12 line prints. Below that, a line the
	// level rejects never reaches the registry and its lock.
	return g_debugLevel == 11 || (level <= g_debugLevel && DebugMan.isDebugChannelEnabled(debugChannel));
}

static bool channelPrints(uint32 debugChannel) {
	// Without a level, an enabled channel prints even at g_debugLevel -1.
	return g_debugLevel == 11 || DebugMan.isDebugChannelEnabled(debugChannel);
}

void debugChannel(int level, uint32 debugChannel, const char *s, ...) {
	if (!channelPrints(level, debugChannel))
		return;
	va_list va;
	va_start(va, s);
	debugHelper(level, debugChannel, true, s, va);
	va_end(va);
}

void debugChannelNoNewline(int level, uint32 debugChannel, const char *s, ...) {
	if (!channelPrints(level, debugChannel))
		return;
	va_list va;
	va_start(va, s);
	debugHelper(level, debugChannel, false, s, va);
	va_end(va);
}

void debugChannel(uint32 debugChannel, const char *s, ...) {
	if (!channelPrints(debugChannel))
		return;
	va_list va;
	va_start(va, s);
	debugHelper(0, debugChannel, true, s, va);
	va_end(va);
}

void debugChannelNoNewline(uint32 debugChannel, const char *s, ...) {
	if (!channelPrints(debugChannel))
		return;
	va_list va;
	va_start(va, s);
	debugHelper(0, debugChannel, false, s, va);
	va_end(va);
}
