#ifndef TEST_BASE_ADDON_PLUGINS_H
#define TEST_BASE_ADDON_PLUGINS_H

// The table-driven add-on engine and its detection as the plug-ins of a main routine run.

#include "base/plugins.h"
#include "support/ad_test_engine.h"

namespace TestSupport {

class AddOnPluginProvider : public PluginProvider {
public:
	PluginList getPlugins() override {
		PluginList plugins;
		plugins.push_back(new StaticPlugin(new AddOnMetaEngine(), PLUGIN_TYPE_ENGINE));
		plugins.push_back(new StaticPlugin(new AddOnDetection(), PLUGIN_TYPE_ENGINE_DETECTION));
		return plugins;
	}
};

} // namespace TestSupport

#endif
