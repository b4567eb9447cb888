/*
 * Keeps channels by name, ignoring case, and enabled states by channel id, in two maps under one
 * lock. The maps are separate, so an id can have a state with no channel registered for it.
 * Methods ending in Locked take no lock themselves; the public ones take it and call them, as
 * std::mutex must not be locked twice by one thread. Changes to the channels or states reset
 * _installedTable, which lets setDebugChannels() skip a table that is still in place.
 */
#include "common/debug-channels.h"

#include "common/debug.h"
#include "common/textconsole.h"

namespace Common {

// The program's own channels, registered at creation and again whenever engine channels go.
static const DebugChannelDef kGlobalDebugChannels[] = {
    {kDebugGlobalEventRec, "eventrec", "Event recorder debug level"},
    {kDebugGlobalDetection, "detection", "debug messages for advancedDetector"},
    {kDebugGlobalMainGUI, "maingui", "debug messages for GUI"},
    {kDebugGlobalMacGUI, "macgui", "debug messages for MacGUI"},
    {kDebugGlobalMacToolbox, "mactoolbox", "debug messages for MacToolbox"},
    {kDebugGlobalGraphics, "ggraphics", "debug messages for global graphics"},
    {kDebugGlobalVideo, "gvideo", "debug messages for global video"},
    {kDebugGlobalAudio, "gaudio", "debug messages for global audio"},
    {kDebugGlobalImGui, "imgui", "Show ImGui debug window (if available)"},
    DEBUG_CHANNEL_END};

// The lock is not taken here, as the object is still being built.
DebugManager::DebugManager() {
	addGlobalChannelsLocked();
}

void DebugManager::addGlobalChannelsLocked() {
	for (const DebugChannelDef *def = kGlobalDebugChannels; def->channel != 0; ++def)
		addLocked(def->channel, def->name, def->description);
}

void DebugManager::addDebugChannels(const DebugChannelDef *channels) {
	if (!channels || !channels->channel) {
		warning("DebugManager::addDebugChannels(): No debug channels were added, list is empty");
		return;
	}
	for (const DebugChannelDef *def = channels; def->channel != 0; ++def)
		addDebugChannel(def->channel, def->name, def->description);
}

// The map is keyed by name, so finding a taken id needs a scan. A taken name with a new id
// replaces the old channel, whose id may still have an entry in _debugChannelsEnabled.
bool DebugManager::addLocked(uint32 channel, const String &name, const String &description) {
	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i)
		if (i->_value.channel == channel)
			return false;
	_debugChannels[name] = DebugChannel(channel, name, description);
	return true;
}

bool DebugManager::addDebugChannel(uint32 channel, const String &name, const String &description) {
	if (name.equalsIgnoreCase("all")) {
		warning("Debug channel 'all' is reserved for internal use");
		return false;
	}

	// The messages wait until the lock is released.
	bool nameTaken, added;
	{
		std::lock_guard<std::mutex> guard(_lock);
		_installedTable = nullptr;
		// Must be read before addLocked(), which puts the name in the map itself.
		nameTaken = _debugChannels.contains(name);
		added = addLocked(channel, name, description);
	}
	if (nameTaken)
		warning("Duplicate declaration of engine debug channel '%s'", name.c_str());
	if (!added)
		error("Duplicate engine debug channel id '%d' for flag '%s'", (int)channel, name.c_str());
	return true;
}

void DebugManager::clearEngineDebugChannels() {
	std::lock_guard<std::mutex> guard(_lock);
	clearEngineChannelsLocked();
}

void DebugManager::clearEngineChannelsLocked() {
	_installedTable = nullptr;
	// The states are copied before the maps are emptied, as the loop below restores from this
	// copy.
	EnabledChannelsMap oldEnabled = _debugChannelsEnabled;

	_debugChannelsEnabled.clear();
	_debugChannels.clear();

	addGlobalChannelsLocked();

	// Only global channels are registered at this point, so only their states return. If 100002
	// and an engine's 5 were enabled, 100002 stays enabled and 5 loses its entry, which reads as
	// disabled.
	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i) {
		uint32 id = i->_value.channel;
		EnabledChannelsMap::iterator old = oldEnabled.find(id);
		if (old != oldEnabled.end())
			_debugChannelsEnabled[id] = old->_value;
	}
}

void DebugManager::setDebugChannels(const DebugChannelDef *channels) {
	// Detection sets the same engine's table again for every folder it looks at: a table that
	// is in place untouched since it went in stays.
	{
		std::lock_guard<std::mutex> guard(_lock);
		// Compares the address, not the rows, so a table edited in place would not be noticed.
		// Skipping loses nothing: a state or channel changed since would have reset
		// _installedTable.
		if (channels && channels == _installedTable)
			return;
	}
	clearEngineDebugChannels();
	if (!channels)
		return;
	// Counted after the clearing, so this is the number of global channels.
	const uint32 before = channelCount();
	addDebugChannels(channels);
	uint32 listed = 0;
	for (const DebugChannelDef *def = channels; def->channel != 0; ++def)
		++listed;
	// Only a table that went in whole, without a warning, is known to be in place.
	std::lock_guard<std::mutex> guard(_lock);
	// With 9 global channels and 4 rows the size must be 13. A row that reuses a name, or is
	// called "all", leaves it at 12; the table is then not remembered and the next call registers
	// it again. This has to follow addDebugChannels(), which resets the pointer for each row.
	if (listed && _debugChannels.size() == before + listed)
		_installedTable = channels;
}

uint32 DebugManager::channelCount() const {
	std::lock_guard<std::mutex> guard(_lock);
	return _debugChannels.size();
}

bool DebugManager::setEnabledLocked(const String &name, bool enabled) {
	DebugChannelMap::iterator i = _debugChannels.find(name);
	if (i == _debugChannels.end())
		return false;
	// Reached only for a known name, so a failed lookup leaves the installed table remembered.
	_installedTable = nullptr;
	_debugChannelsEnabled[i->_value.channel] = enabled;
	return true;
}

bool DebugManager::enableDebugChannel(const String &name) {
	std::lock_guard<std::mutex> guard(_lock);
	return setEnabledLocked(name, true);
}

bool DebugManager::disableDebugChannel(const String &name) {
	std::lock_guard<std::mutex> guard(_lock);
	return setEnabledLocked(name, false);
}

// A state set before its channel is registered applies once the channel is added, unless engine
// channels are cleared in between.
bool DebugManager::enableDebugChannel(uint32 channel) {
	std::lock_guard<std::mutex> guard(_lock);
	_installedTable = nullptr;
	_debugChannelsEnabled[channel] = true;
	return true;
}

bool DebugManager::disableDebugChannel(uint32 channel) {
	std::lock_guard<std::mutex> guard(_lock);
	_installedTable = nullptr;
	_debugChannelsEnabled[channel] = false;
	return true;
}

void DebugManager::enableAllDebugChannels() {
	std::lock_guard<std::mutex> guard(_lock);
	_installedTable = nullptr;
	// Walks the registered channels, so a state stored for an id without a channel is left as it
	// was.
	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i)
		_debugChannelsEnabled[i->_value.channel] = true;
}

void DebugManager::disableAllDebugChannels() {
	std::lock_guard<std::mutex> guard(_lock);
	_installedTable = nullptr;
	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i)
		_debugChannelsEnabled[i->_value.channel] = false;
}

bool DebugManager::isDebugChannelEnabled(uint32 channel, bool exact) {
	if (g_debugLevel == 11 && !exact)
		return true;
	std::lock_guard<std::mutex> guard(_lock);
	// An id without an entry counts as disabled. find() is used because operator[] would add an
	// entry for each id asked about.
	EnabledChannelsMap::iterator i = _debugChannelsEnabled.find(channel);
	return i != _debugChannelsEnabled.end() && i->_value;
}

DebugManager::DebugChannelList DebugManager::getDebugChannels() {
	std::lock_guard<std::mutex> guard(_lock);
	// Holds copies, so the caller can walk it after the lock is released.
	DebugChannelList list;
	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i) {
		// Insertion keeps the list sorted; the tables are short.
		DebugChannelList::iterator pos = list.begin();
		while (pos != list.end() && pos->name.compareToIgnoreCase(i->_value.name) <= 0)
			++pos;
		list.insert(pos, i->_value);
	}
	return list;
}

} // namespace Common
