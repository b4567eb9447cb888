#ifndef COMMON_DEBUG_CHANNELS_H
#define COMMON_DEBUG_CHANNELS_H

#include "common/hash-str.h"
#include "common/hashmap.h"
#include "common/list.h"
#include "common/singleton.h"
#include "common/str.h"

#include <mutex>

namespace Common {

// One row of a channel table; a table ends with DEBUG_CHANNEL_END.
struct DebugChannelDef {
	uint32 channel;
	const char *name;
	const char *description;
};

#define DEBUG_CHANNEL_END                                                                                              \
	{ 0, nullptr, nullptr }

// Ids of the program's own channels; engine channels use small numbers, so they never meet.
enum GlobalDebugChannel {
	kDebugGlobalDetection = 100000,
	kDebugGlobalEventRec = 100001,
	kDebugGlobalMainGUI = 100002,
	kDebugGlobalMacGUI = 100003,
	kDebugGlobalMacToolbox = 100004,
	kDebugGlobalGraphics = 100005,
	kDebugGlobalVideo = 100006,
	kDebugGlobalAudio = 100007,
	kDebugGlobalImGui = 100008
};

// The registry of named debug channels (the global ones and the running engine's) and of
// which channels are enabled. Debug output asks it from every thread, also before the system
// object exists, while the main thread changes it between games: its maps are locked.
class DebugManager : public Singleton<DebugManager> {
public:
	struct DebugChannel {
		DebugChannel() : channel(0) {}
		DebugChannel(uint32 c, const String &n, const String &d) : name(n), description(d), channel(c) {}

		String name;
		String description;
		uint32 channel;
	};

	typedef List<DebugChannel> DebugChannelList;

	// Registers every row up to the terminator.
	void addDebugChannels(const DebugChannelDef *channels);
	// False for the reserved name "all"; a duplicate name warns and replaces, a duplicate id
	// is fatal.
	bool addDebugChannel(uint32 channel, const String &name, const String &description);

	// Drops the engine channels and their state; the global channels keep theirs.
	void clearEngineDebugChannels();
	// Clears the engine channels, then registers the table unless it is null.
	void setDebugChannels(const DebugChannelDef *channels);

	// False when no channel has the name (any case).
	bool enableDebugChannel(const String &name);
	bool disableDebugChannel(const String &name);
	// Sets the state of the id whether or not a channel has it.
	bool enableDebugChannel(uint32 channel);
	bool disableDebugChannel(uint32 channel);

	void enableAllDebugChannels();
	void disableAllDebugChannels();

	// At debug level 11 every channel counts as enabled unless exact is set.
	bool isDebugChannelEnabled(uint32 channel, bool exact = false);

	// Every registered channel, sorted by name ignoring case.
	DebugChannelList getDebugChannels();

private:
	friend class Singleton<DebugManager>;
	DebugManager();

	typedef HashMap<String, DebugChannel, IgnoreCase_Hash, IgnoreCase_EqualTo> DebugChannelMap;
	typedef HashMap<uint32, bool> EnabledChannelsMap;

	// False, storing nothing, when a channel has the id already. Under the lock.
	bool addLocked(uint32 channel, const String &name, const String &description);
	void addGlobalChannelsLocked();
	bool setEnabledLocked(const String &name, bool enabled);
	void clearEngineChannelsLocked();
	uint32 channelCount() const;

	// Never held while output is written: a log watcher may ask the channels itself.
	mutable std::mutex _lock;
	DebugChannelMap _debugChannels;
	EnabledChannelsMap _debugChannelsEnabled;
	// The table setDebugChannels put in, while nothing has changed the channels or their
	// states since; null otherwise.
	const DebugChannelDef *_installedTable = nullptr;
};

} // namespace Common

// The debug channel registry.
#define DebugMan Common::DebugManager::instance()

#endif
