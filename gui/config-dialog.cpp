/*
 * Builds the options dialog of the running game as a set of tabs and leaves most loading and
 * saving to OptionsDialog, adding the engine's own widget to both. Tabs that depend on the engine,
 * the platform or the game's data stay only when there is something to show. The constructor needs
 * a running engine; build then loads the engine's options and apply saves them.
 */
#include "gui/config-dialog.h"

#include "backends/keymapper/keymap.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/achievements.h"
#include "engines/engine.h"
#include "engines/metaengine.h"
#include "gui/widgets/scrollcontainer.h"
#include "gui/widgets/tab.h"

namespace GUI {

ConfigDialog::ConfigDialog() : OptionsDialog("", "GlobalConfig"), _engineOptions(nullptr) {
	assert(g_engine);
	const Common::String &domain = ConfMan.getActiveDomainName();
	const MetaEngine *meta = g_engine->getMetaEngine();

	_tabWidget = new TabWidget(this, "GlobalConfig.TabWidget");

	// The engine's own options, only when it can take them while the game runs.
	const int gameTab = _tabWidget->addTab(_("Game"), "GlobalConfig_Engine");
	if (g_engine->hasFeature(Engine::kSupportsChangingOptionsDuringRuntime) && meta) {
		ScrollContainerWidget *container =
		    new ScrollContainerWidget(_tabWidget, "GlobalConfig_Engine.Container", "GlobalConfig_Engine_Container");
		container->setTarget(this);
		_engineOptions = meta->buildEngineOptionsWidget(container, "GlobalConfig_Engine_Container.Container", domain);
	}
	// _engineOptions is still null when the engine lacks the feature, has no meta engine or builds
	// no widget; the empty tab then goes away again.
	if (_engineOptions)
		_engineOptions->setParentDialog(this);
	else
		_tabWidget->removeTab(gameTab);

	_tabWidget->addTab(_("Audio"), "GlobalConfig_Audio");
	addVolumeControls(_tabWidget, "GlobalConfig_Audio.");
	setVolumeSettingsState(true);
	if (g_engine->hasFeature(Engine::kSupportsSubtitleOptions)) {
		addSubtitleControls(_tabWidget, "GlobalConfig_Audio.", 255);
		setSubtitleSettingsState(true);
	}

	if (meta) {
		Common::KeymapArray keymaps = meta->initKeymaps(domain.c_str());
		// This can empty the list, so the test whether a tab is needed comes after it.
		dropKeymapsWithoutMapper(keymaps);
		if (!keymaps.empty()) {
			_tabWidget->addTab(_("Keymaps"), "GlobalConfig_KeyMapper");
			ScrollContainerWidget *container = new ScrollContainerWidget(_tabWidget, "GlobalConfig_KeyMapper.Container",
			                                                             "GlobalConfig_KeyMapper_Container");
			container->setTarget(this);
			addKeyMapperControls(container, "GlobalConfig_KeyMapper_Container.", keymaps, domain);
		}
	}

	const int backendTab = _tabWidget->addTab(_("Backend"), "GlobalConfig_Backend");
	ScrollContainerWidget *backendContainer =
	    new ScrollContainerWidget(_tabWidget, "GlobalConfig_Backend.Container", "GlobalConfig_Backend_Container");
	backendContainer->setTarget(this);
	_backendOptions =
	    g_system->createBackendOptionsWidget(backendContainer, "GlobalConfig_Backend_Container.Container", domain);
	// A platform without options of its own yields no widget, and its tab is taken away.
	if (_backendOptions)
		_backendOptions->setParentDialog(this);
	else
		_tabWidget->removeTab(backendTab);

	// The game's achievements must be the active ones before the counts below decide on the two
	// tabs.
	if (meta)
		AchMan.setActiveDomain(meta->initAchievements(domain));
	if (AchMan.getAchievementCount()) {
		_tabWidget->addTab(_("Achievements"), "GlobalConfig_Achievements");
		addAchievementsControls(_tabWidget, "GlobalConfig_Achievements.");
	}
	if (AchMan.getStatCount()) {
		// Statistics use the same layout as the achievements tab.
		_tabWidget->addTab(_("Statistics"), "GlobalConfig_Achievements");
		addStatisticsControls(_tabWidget, "GlobalConfig_Achievements.");
	}

	// The dialog starts on the first tab, whichever that is after the removals.
	_tabWidget->setActiveTab(0);

	new ButtonWidget(this, "GlobalConfig.Ok", _("~O~K"), Common::U32String(), kOKCmd);
	new ButtonWidget(this, "GlobalConfig.Cancel", _("~C~ancel"), Common::U32String(), kCloseCmd);
}

void ConfigDialog::build() {
	OptionsDialog::build();
	if (_engineOptions)
		_engineOptions->load();
}

void ConfigDialog::apply() {
	// The engine's options are saved before the base class applies the rest.
	if (_engineOptions)
		_engineOptions->save();
	OptionsDialog::apply();
}

} // namespace GUI
