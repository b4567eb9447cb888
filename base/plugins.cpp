/*
 * Keeps the registry's lists of loaded plug-ins, one per type. Providers hand over new plug-ins,
 * which are loaded first and then either listed or deleted, so ownership is settled at once. A
 * list holds one plug-in per name, a later one replacing an earlier one. Engine lookup searches
 * the loaded list and turns to the virtual loading hooks only when that fails. A maker or the
 * declaration must be in place before the registry is first made.
 */
#include "base/plugins.h"

#include "common/debug.h"
#include "common/textconsole.h"
#include "engines/metaengine.h"

#include <cassert>

StaticPlugin::StaticPlugin(PluginObject *pluginobject, PluginType type) {
	assert(pluginobject);
	assert(type < PLUGIN_TYPE_MAX);
	_pluginObject = pluginobject;
	_type = type;
}

// Both start as constants, set before any static constructor runs, so a maker installed by another
// file's start-up code is not overwritten.
static PluginProviderMaker s_staticProviderMaker = nullptr;
static bool s_noStaticPlugins = false;

bool PluginManager::declareNoStaticPlugins(bool none) {
	s_noStaticPlugins = none;
	return true;
}

PluginProviderMaker PluginManager::setStaticProviderMaker(PluginProviderMaker maker) {
	PluginProviderMaker previous = s_staticProviderMaker;
	s_staticProviderMaker = maker;
	return previous;
}

PluginManager::PluginManager() {
	if (s_staticProviderMaker)
		addPluginProvider(s_staticProviderMaker());
	else if (!s_noStaticPlugins)
		error("Internal error: the plug-in registry was made and no table of the program's plug-ins is installed "
		      "(link the start-up library, or declare a program without it with "
		      "PluginManager::declareNoStaticPlugins)");
}

PluginManager::~PluginManager() {
	// The plug-ins go while the providers that made them still exist.
	unloadAllPlugins();
	for (uint i = 0; i < _providers.size(); ++i)
		delete _providers[i];
	_providers.clear();
}

void PluginManager::loadAllPlugins() {
	for (uint p = 0; p < _providers.size(); ++p) {
		PluginList plugins = _providers[p]->getPlugins();
		for (uint i = 0; i < plugins.size(); ++i)
			tryLoadPlugin(plugins[i]);
	}
}

void PluginManager::loadAllPluginsOfType(PluginType type) {
	for (uint p = 0; p < _providers.size(); ++p) {
		PluginList plugins = _providers[p]->getPlugins();
		for (uint i = 0; i < plugins.size(); ++i) {
			Plugin *plugin = plugins[i];
			// The type is asked only after a successful load. A plug-in that fails or has another
			// type is not listed, so it must be deleted here.
			if (!plugin->loadPlugin()) {
				delete plugin;
			} else if (plugin->getType() == type) {
				addToPluginsInMemList(plugin);
			} else {
				plugin->unloadPlugin();
				delete plugin;
			}
		}
	}
}

bool PluginManager::tryLoadPlugin(Plugin *plugin) {
	assert(plugin);
	if (!plugin->loadPlugin()) {
		delete plugin;
		return false;
	}
	addToPluginsInMemList(plugin);
	return true;
}

void PluginManager::addToPluginsInMemList(Plugin *plugin) {
	PluginList &list = _pluginsInMem[plugin->getType()];
	const Common::String name(plugin->getName());
	for (uint i = 0; i < list.size(); ++i) {
		if (name == list[i]->getName()) {
			list[i]->unloadPlugin();
			delete list[i];
			// The newcomer takes over the old one's slot, so the order of the list and the indexes
			// of the others don't change.
			list[i] = plugin;
			debug(1, "Replaced the duplicated plugin: '%s'", name.c_str());
			return;
		}
	}
	list.push_back(plugin);
}

void PluginManager::unloadPluginsExcept(PluginType type, const Plugin *plugin, bool deletePlugin) {
	// A plug-in that isn't in the list is not added: the list then ends empty. With deletePlugin
	// false the others are unloaded and dropped from the list but not freed, so someone else must
	// still hold them.
	PluginList &list = _pluginsInMem[type];
	Plugin *kept = nullptr;
	for (uint i = 0; i < list.size(); ++i) {
		if (list[i] == plugin) {
			kept = list[i];
			continue;
		}
		list[i]->unloadPlugin();
		if (deletePlugin)
			delete list[i];
	}
	list.clear();
	if (kept)
		list.push_back(kept);
}

void PluginManager::unloadAllPlugins() {
	for (int type = 0; type < PLUGIN_TYPE_MAX; ++type)
		unloadPluginsExcept((PluginType)type, nullptr, true);
}

const Plugin *PluginManager::findLoadedPlugin(const Common::String &engineId) {
	const PluginList &list = _pluginsInMem[PLUGIN_TYPE_ENGINE];
	for (uint i = 0; i < list.size(); ++i) {
		// Compares the name of the engine object, not the plug-in's own name, which the duplicate
		// check uses.
		if (engineId == list[i]->get<MetaEngine>().getName())
			return list[i];
	}
	return nullptr;
}

const Plugin *PluginManager::findEnginePlugin(const Common::String &engineId) {
	const Plugin *plugin = findLoadedPlugin(engineId);
	if (plugin)
		return plugin;
	if (loadPluginFromEngineId(engineId)) {
		plugin = findLoadedPlugin(engineId);
		if (plugin)
			return plugin;
	}
	loadFirstPlugin();
	// The list is searched once before the next plug-in is requested. With the hooks of this class
	// nothing more gets loaded, so an unknown id costs a few searches and gives null.
	do {
		plugin = findLoadedPlugin(engineId);
		if (plugin) {
			updateConfigWithFileName(engineId);
			return plugin;
		}
	} while (loadNextPlugin());
	return nullptr;
}
