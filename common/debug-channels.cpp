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

DebugManager::DebugManager() {
	addDebugChannels(kGlobalDebugChannels);
}

void DebugManager::addDebugChannels(const DebugChannelDef *channels) {
	if (!channels || !channels->channel) {
		warning("DebugManager::addDebugChannels(): No debug channels were added, list is empty");
		return;
	}
	for (const DebugChannelDef *def = channels; def->channel != 0; ++def)
		addDebugChannel(def->channel, def->name, def->description);
}

bool DebugManager::addDebugChannel(uint32 channel, const String &name, const String &description) {
	if (name.equalsIgnoreCase("all")) {
		warning("Debug channel 'all' is reserved for internal use");
		return false;
	}

	if (_debugChannels.contains(name))
		warning("Duplicate declaration of engine debug channel '%s'", name.c_str());

	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i)
		if (i->_value.channel == channel)
			error("Duplicate engine debug channel id '%d' for flag '%s'", (int)channel, name.c_str());

	_debugChannels[name] = DebugChannel(channel, name, description);
	return true;
}

void DebugManager::clearEngineDebugChannels() {
	EnabledChannelsMap oldEnabled = _debugChannelsEnabled;

	_debugChannelsEnabled.clear();
	_debugChannels.clear();

	addDebugChannels(kGlobalDebugChannels);

	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i) {
		uint32 id = i->_value.channel;
		EnabledChannelsMap::iterator old = oldEnabled.find(id);
		if (old != oldEnabled.end())
			_debugChannelsEnabled[id] = old->_value;
	}
}

void DebugManager::setDebugChannels(const DebugChannelDef *channels) {
	clearEngineDebugChannels();
	if (channels)
		addDebugChannels(channels);
}

bool DebugManager::enableDebugChannel(const String &name) {
	DebugChannelMap::iterator i = _debugChannels.find(name);
	if (i == _debugChannels.end())
		return false;
	_debugChannelsEnabled[i->_value.channel] = true;
	return true;
}

bool DebugManager::disableDebugChannel(const String &name) {
	DebugChannelMap::iterator i = _debugChannels.find(name);
	if (i == _debugChannels.end())
		return false;
	_debugChannelsEnabled[i->_value.channel] = false;
	return true;
}

bool DebugManager::enableDebugChannel(uint32 channel) {
	_debugChannelsEnabled[channel] = true;
	return true;
}

bool DebugManager::disableDebugChannel(uint32 channel) {
	_debugChannelsEnabled[channel] = false;
	return true;
}

void DebugManager::enableAllDebugChannels() {
	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i)
		enableDebugChannel(i->_value.name);
}

void DebugManager::disableAllDebugChannels() {
	for (DebugChannelMap::iterator i = _debugChannels.begin(); i != _debugChannels.end(); ++i)
		disableDebugChannel(i->_value.name);
}

bool DebugManager::isDebugChannelEnabled(uint32 channel, bool exact) {
	if (g_debugLevel == 11 && !exact)
		return true;
	EnabledChannelsMap::iterator i = _debugChannelsEnabled.find(channel);
	return i != _debugChannelsEnabled.end() && i->_value;
}

DebugManager::DebugChannelList DebugManager::getDebugChannels() {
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
