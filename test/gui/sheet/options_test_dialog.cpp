/*
 * Builds the options tabs from the control groups of the base dialog and counts how often that
 * dialog is built. A null tab widget pointer means that the tabs have yet to be made: build
 * creates them only then, and clean resets the pointer so that the next build starts afresh. The
 * tabs can also be created on their own beforehand, and a later build then uses them as they are.
 */
#include "test/gui/sheet/options_test_dialog.h"

#include "backends/keymapper/keymap.h"
#include "common/config-manager.h"
#include "common/system.h"
#include "common/translation.h"
#include "gui/gui-manager.h"
#include "gui/widget.h"
#include "gui/widgets/scrollcontainer.h"
#include "gui/widgets/tab.h"

namespace TestSupport {

OptionsTestDialog::OptionsTestDialog(const Common::String &domain) : GUI::OptionsDialog(domain, "GlobalOptions") {}

void OptionsTestDialog::createTabs() {
	_tabWidget = new GUI::TabWidget(this, "GlobalOptions.TabWidget");

	_graphicsTabId = _tabWidget->addTab(_("Graphics"), "GlobalOptions_Graphics");
	GUI::ScrollContainerWidget *graphics =
	    new GUI::ScrollContainerWidget(_tabWidget, "GlobalOptions_Graphics.Container",
	                                   "GlobalOptions_Graphics_Container", GUI::kGraphicsTabContainerReflowCmd);
	// Commands from controls inside the container have to reach this dialog, which handles them.
	graphics->setTarget(this);
	graphics->setBackgroundType(GUI::ThemeEngine::kWidgetBackgroundNo);
	addGraphicControls(graphics, "GlobalOptions_Graphics_Container.");

	_tabWidget->addTab(_("Control"), "GlobalOptions_Control");
	addControlControls(_tabWidget, "GlobalOptions_Control.");

	_tabWidget->addTab(_("Audio"), "GlobalOptions_Audio");
	addAudioControls(_tabWidget, "GlobalOptions_Audio.");
	// No new tab is added in between, so the subtitle controls share the audio page.
	addSubtitleControls(_tabWidget, "GlobalOptions_Audio.");

	_tabWidget->addTab(_("Volume"), "GlobalOptions_Volume");
	addVolumeControls(_tabWidget, "GlobalOptions_Volume.");

	_midiTabId = _tabWidget->addTab(_("MIDI"), "GlobalOptions_MIDI");
	addMIDIControls(_tabWidget, "GlobalOptions_MIDI.");

	_tabWidget->addTab(_("MT-32"), "GlobalOptions_MT32");
	addMT32Controls(_tabWidget, "GlobalOptions_MT32.");

	// The keymaps of the global options, in their order: the event manager's, the backend's,
	// then the GUI's own.
	Common::KeymapArray keymaps;
	// Both the event manager and its global keymap may be null; either way the list just starts
	// with the backend's keymaps.
	if (Common::EventManager *events = g_system->getEventManager()) {
		if (Common::Keymap *global = events->getGlobalKeymap())
			keymaps.push_back(global);
	}
	for (Common::Keymap *keymap : g_system->getGlobalKeymaps())
		keymaps.push_back(keymap);
	keymaps.push_back(GUI::GuiManager::initKeymap());
	Common::KeymapArray shown;
	for (Common::Keymap *keymap : keymaps) {
		// The collected keymaps belong to this method: one without actions is deleted here, and
		// the others are handed on to the key mapper controls below.
		if (keymap->getActions().empty())
			delete keymap;
		else
			shown.push_back(keymap);
	}
	if (!shown.empty()) {
		_keymapTabId = _tabWidget->addTab(_("Keymaps"), "GlobalOptions_KeyMapper");
		GUI::ScrollContainerWidget *keymapContainer = new GUI::ScrollContainerWidget(
		    _tabWidget, "GlobalOptions_KeyMapper.Container", "GlobalOptions_KeyMapper_Container");
		keymapContainer->setTarget(this);
		keymapContainer->setBackgroundType(GUI::ThemeEngine::kWidgetBackgroundNo);
		addKeyMapperControls(keymapContainer, "GlobalOptions_KeyMapper_Container.", shown,
		                     Common::ConfigManager::kKeymapperDomain);
	}

	// Opens on Graphics, the first tab added, whichever page was filled last.
	_tabWidget->setActiveTab(0);

	new GUI::ButtonWidget(this, "GlobalOptions.Cancel", _("Cancel"), Common::U32String(), GUI::kCloseCmd);
	new GUI::ButtonWidget(this, "GlobalOptions.Apply", _("Apply"), Common::U32String(), GUI::kApplyCmd);
	new GUI::ButtonWidget(this, "GlobalOptions.Ok", _("OK"), Common::U32String(), GUI::kOKCmd);
}

void OptionsTestDialog::build() {
	// Counts calls and not tab creations: createTabs followed by build gives a count of 1 and a
	// single set of tabs.
	++_builds;
	if (!_tabWidget)
		createTabs();
	// The base comes last because it works on the controls, which must exist by then.
	GUI::OptionsDialog::build();
}

void OptionsTestDialog::clean() {
	// Only the pointer is dropped here; the widgets themselves are left to the base. Without the
	// reset, build would skip createTabs after a clean.
	_tabWidget = nullptr;
	GUI::OptionsDialog::clean();
}

} // namespace TestSupport
