#ifndef BASE_PLUGINS_H
#define BASE_PLUGINS_H

// The plug-ins: the engine halves, the music devices and the scalers, all linked into the
// program and handed to the plug-in manager by a static provider at start-up.

#include "common/array.h"
#include "common/plugin-object.h"
#include "common/singleton.h"
#include "common/str.h"

// A plug-in linked into the program.
class StaticPlugin : public Plugin {
public:
	StaticPlugin(PluginObject *pluginobject, PluginType type);
	bool loadPlugin() override { return true; }
	void unloadPlugin() override {}
	Common::String getFileName() const override { return Common::String(); }
};

class PluginProvider {
public:
	virtual ~PluginProvider() {}
	// A new array of new plug-ins; the caller takes over both.
	virtual PluginList getPlugins() = 0;
	virtual bool isFilePluginProvider() { return false; }
};

// The 26 plug-ins of the program, fresh wrappers on every call; the engine and music objects
// are new each time, the scaler objects are the scaler list's own.
class StaticPluginProvider : public PluginProvider {
public:
	PluginList getPlugins() override;
};

// Makes the provider of the program's own plug-ins. The program's table stands above the
// registry, so it installs its maker before the program starts.
typedef PluginProvider *(*PluginProviderMaker)();

// The registry: one list per plug-in type. It owns every listed plug-in and every provider.
class PluginManager : public Common::Singleton<PluginManager> {
public:
	// Starts with the program's own plug-ins' provider where a maker is installed.
	PluginManager();
	~PluginManager() override;

	// Installs the maker (null for none) and answers the one it replaces.
	static PluginProviderMaker setStaticProviderMaker(PluginProviderMaker maker);
	// Declares that the program has no table of its own plug-ins (false takes it back); answers
	// true. A registry made with neither a maker nor this declaration stops with an internal
	// error: a link that lost the table would otherwise find no engine and say nothing.
	static bool declareNoStaticPlugins(bool none = true);

	// Hooks of a manager that keeps only some engines in memory; this one loads all at start.
	virtual void init() {}
	virtual void loadFirstPlugin() {}
	virtual bool loadNextPlugin() { return false; }
	virtual bool loadPluginFromEngineId(const Common::String & /*engineId*/) { return false; }
	virtual void updateConfigWithFileName(const Common::String & /*engineId*/) {}
	virtual void loadAllPlugins();
	virtual void loadAllPluginsOfType(PluginType type);

	void addPluginProvider(PluginProvider *pp) { _providers.push_back(pp); }
	bool tryLoadPlugin(Plugin *plugin);
	// Empties the type's list but for the plug-in to keep (which may be null).
	void unloadPluginsExcept(PluginType type, const Plugin *plugin, bool deletePlugin = true);
	void unloadAllPlugins();

	// The engine plug-in (type 1) of that engine id, or null.
	const Plugin *findLoadedPlugin(const Common::String &engineId);
	const Plugin *findEnginePlugin(const Common::String &engineId);

	const PluginList &getPlugins(PluginType type) { return _pluginsInMem[type]; }

private:
	void addToPluginsInMemList(Plugin *plugin);

	PluginList _pluginsInMem[PLUGIN_TYPE_MAX];
	Common::Array<PluginProvider *> _providers;
};

#define PluginMan PluginManager::instance()

#endif
