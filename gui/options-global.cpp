/*
 * Runs the application-wide options dialog: it builds the tabs, loads settings into them, reacts
 * to their buttons and writes changes back. build creates the widgets and fills them from ConfMan.
 * Most commands then alter just a label or _newTheme, and apply later stores those values and
 * loads the theme, going back to the old theme, renderer and language if loading fails. A null
 * widget pointer means the control does not exist at the moment, which is why pointers are tested
 * before use. clean resets them ahead of the next build.
 */
#include "gui/options-global.h"

#include "backends/keymapper/keymap.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/translation.h"
#include "gui/browser.h"
#include "gui/gui-manager.h"
#include "gui/launcher.h"
#include "gui/message.h"
#include "gui/remap-widget.h"
#include "gui/textviewer.h"
#include "gui/themebrowser.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/scrollcontainer.h"
#include "gui/widgets/tab.h"

namespace GUI {

namespace {

// The decimal digits at the start of the text as a 32-bit number; false when they do not fit.
bool parseSeed(const Common::U32String &text, uint32 &seed) {
	// The limit is tested after each digit, so value is at most 4294967295 when it is multiplied
	// by 10 and the 64-bit sum cannot wrap, however long the text is. For 4294967296 the first
	// nine digits give 429496729, the tenth makes 4294967296, and the function returns false with
	// seed untouched.
	uint64 value = 0;
	for (uint i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
		value = value * 10 + (uint64)(text[i] - '0');
		if (value > 0xFFFFFFFFull)
			return false;
	}
	seed = (uint32)value;
	return true;
}

} // namespace

// No widget exists until build runs, so the pointers start as null. The launcher may be null as
// well; apply then skips rebuilding it after a language change. The dialog does not delete it.
GlobalOptionsDialog::GlobalOptionsDialog(LauncherDialog *launcher)
    : OptionsDialog(Common::ConfigManager::kApplicationDomain, "GlobalOptions"), CommandSender(nullptr),
      _launcher(launcher) {
	clearOwnWidgets();
}

GlobalOptionsDialog::~GlobalOptionsDialog() {
	// Widgets a rebuild or reflow replaced go with the dialog even when no frame of its loop came.
	if (GuiManager::hasInstance())
		g_gui.emptyTrash(this);
}

// Called by the constructor and by clean. Controls that depend on a platform feature may not be
// made by the next build, and they keep the null set here. A new widget member belongs in this
// list, otherwise it would still point at a discarded widget after clean.
void GlobalOptionsDialog::clearOwnWidgets() {
	_savePath = _themePath = _iconPath = _extraPath = nullptr;
	_savePathClearButton = _themePathClearButton = _iconPathClearButton = _extraPathClearButton = nullptr;
	_browserPath = _logPath = nullptr;
	_browserPathClearButton = _viewLogButton = nullptr;
	_curTheme = _guiBasePopUpDesc = _rendererPopUpDesc = _guiLanguagePopUpDesc = nullptr;
	_guiBasePopUp = _rendererPopUp = _guiLanguagePopUp = nullptr;
	_guiLanguageUseGameLanguageCheckbox = _useSystemDialogsCheckbox = _guiReturnToLauncherAtExit = nullptr;
	_guiConfirmExit = _guiDisableBDFScaling = _guiKineticScrolling = nullptr;
	_autosavePeriodPopUpDesc = _randomSeedDesc = nullptr;
	_autosavePeriodPopUp = _debugLevelPopUp = nullptr;
	_randomSeed = nullptr;
	_randomSeedClearButton = nullptr;
}

// --- build ---

void GlobalOptionsDialog::build() {
	// Works in three stages: create tabs and controls, run the base class's build, then load the
	// values of this class's own fields. A tab is filled right after its addTab call, because
	// controls handed to the tab widget itself name no tab and go to the one just opened.
	const bool lowres = isLowres();
	TabWidget *tab = new TabWidget(this, "GlobalOptions.TabWidget");
	_tabWidget = tab;

	_graphicsTabId = tab->addTab(lowres ? _("GFX") : _("Graphics"), "GlobalOptions_Graphics");
	addGraphicControls(addTabContainer(tab, "GlobalOptions_Graphics.Container", "GlobalOptions_Graphics_Container",
	                                   kGraphicsTabContainerReflowCmd),
	                   "GlobalOptions_Graphics_Container.");

	// One of the three features is enough for the tab. Without them it is absent and the tabs
	// after it move up, so tab numbers cannot be written as constants.
	if (g_system->hasFeature(OSystem::kFeatureTouchpadMouse) || g_system->hasFeature(OSystem::kFeaturePointerSpeed) ||
	    g_system->hasFeature(OSystem::kFeatureJoystickDeadZone)) {
		tab->addTab(_("Control"), "GlobalOptions_Control");
		addControlControls(tab, "GlobalOptions_Control.");
	}

	// The keymaps made here are ours until the remap widget takes them.
	Common::KeymapArray keymaps;
	if (Common::EventManager *events = g_system->getEventManager()) {
		if (Common::Keymap *global = events->getGlobalKeymap())
			keymaps.push_back(global);
	}
	for (Common::Keymap *keymap : g_system->getGlobalKeymaps())
		keymaps.push_back(keymap);
	keymaps.push_back(GuiManager::initKeymap());
	Common::KeymapArray shown;
	// Keymaps without actions would show nothing to remap. They are deleted here because shown,
	// the list passed on to the remap controls, does not receive them.
	for (Common::Keymap *keymap : keymaps) {
		if (keymap->getActions().empty())
			delete keymap;
		else
			shown.push_back(keymap);
	}
	dropKeymapsWithoutMapper(shown);
	// Tested after both filters, so an empty Keymaps tab is not created.
	if (!shown.empty()) {
		tab->addTab(_("Keymaps"), "GlobalOptions_KeyMapper");
		addKeyMapperControls(
		    addTabContainer(tab, "GlobalOptions_KeyMapper.Container", "GlobalOptions_KeyMapper_Container"),
		    "GlobalOptions_KeyMapper_Container.", shown, Common::ConfigManager::kKeymapperDomain);
	}

	// The defaults have to be registered before the backend's widget is created, so that they are
	// there when it reads settings of this domain.
	g_system->registerBackendDefaults(_domain);
	// The backend can only say whether it has options by being asked for its widget, and that
	// needs a parent container. The tab is therefore made first and removed again when the answer
	// is null.
	const int backendTab = tab->addTab(_("Backend"), "GlobalOptions_Backend");
	ScrollContainerWidget *backend =
	    addTabContainer(tab, "GlobalOptions_Backend.Container", "GlobalOptions_Backend_Container");
	_backendOptions =
	    g_system->createBackendOptionsWidget(backend, "GlobalOptions_Backend_Container.Container", _domain);
	if (_backendOptions)
		_backendOptions->setParentDialog(this);
	else
		tab->removeTab(backendTab);

	tab->addTab(_("Audio"), "GlobalOptions_Audio");
	addAudioControls(tab, "GlobalOptions_Audio.");
	addSubtitleControls(tab, "GlobalOptions_Audio.", 255);

	tab->addTab(lowresText("Volume", lowres), "GlobalOptions_Volume");
	addVolumeControls(tab, "GlobalOptions_Volume.");

	// Kept for reflowLayout, which must activate this tab before it replaces the SoundFont clear
	// button. It is taken after the Backend tab may have been removed, so the removal cannot make
	// it stale.
	_midiTabId = tab->addTab(_("MIDI"), "GlobalOptions_MIDI");
	addMIDIControls(tab, "GlobalOptions_MIDI.");

	tab->addTab(_("MT-32"), "GlobalOptions_MT32");
	addMT32Controls(tab, "GlobalOptions_MT32.");

	tab->addTab(lowresText("Paths", lowres), "GlobalOptions_Paths");
	// Remembered because reflowLayout needs the parent of the path clear buttons to take out the
	// old ones and add new ones.
	_pathsContainer = addTabContainer(tab, "GlobalOptions_Paths.Container", "GlobalOptions_Paths_Container");
	addPathsControls(_pathsContainer, "GlobalOptions_Paths_Container.", lowres);

	tab->addTab(_("GUI"), "GlobalOptions_GUI");
	addGUIControls(addTabContainer(tab, "GlobalOptions_GUI.Container", "GlobalOptions_GUI_Container"),
	               "GlobalOptions_GUI_Container.", lowres);

	tab->addTab(_("Misc"), "GlobalOptions_Misc");
	addMiscControls(addTabContainer(tab, "GlobalOptions_Misc.Container", "GlobalOptions_Misc_Container"),
	                "GlobalOptions_Misc_Container.", lowres);

	tab->setActiveTab(0);

	new ButtonWidget(this, "GlobalOptions.Cancel", _("Cancel"), _("Discard changes and close the dialog"), kCloseCmd);
	new ButtonWidget(this, "GlobalOptions.Apply", _("Apply"), _("Apply changes without closing the dialog"), kApplyCmd);
	new ButtonWidget(this, "GlobalOptions.Ok", _("OK"), _("Apply changes and close the dialog"), kOKCmd);

	// Needs the controls above to exist. The fields filled below belong to this class, and their
	// pointers are tested because a control may be absent.
	OptionsDialog::build();

	loadPathSetting(_savePath, Settings::kSavepath);
	loadPathSetting(_themePath, Settings::kThemepath);
	loadPathSetting(_iconPath, Settings::kIconspath);
	loadPathSetting(_extraPath, Settings::kExtrapath);

	if (_guiBasePopUp) {
		int scale = ConfMan.getInt(Settings::kGuiScale);
		if (scale == 0)
			scale = 100;
		_guiBasePopUp->setSelectedTag((uint32)scale);
		// Index 8 is the custom row that addGUIControls appends after the eight listed scales.
		if (_guiBasePopUp->getSelectedTag() != (uint32)scale)
			_guiBasePopUp->setSelected(8);
	}
	if (_autosavePeriodPopUp) {
		// Row 1, "Every 5 mins", is the preset and the stored period then picks its own row. The
		// other way round, the preset would override the stored period.
		_autosavePeriodPopUp->setSelected(1);
		_autosavePeriodPopUp->setSelectedTag((uint32)ConfMan.getInt(Settings::kAutosavePeriod));
	}
	// Level -1 is row 0, so the row is the level plus one: level 3 selects row 4. Out-of-range
	// levels are clipped to the 13 rows, so level 20 selects row 12, "11 (all)".
	if (_debugLevelPopUp)
		_debugLevelPopUp->setSelected(CLIP(g_debugLevel + 1, 0, _debugLevelPopUp->numEntries() - 1));
	if (_rendererPopUp) {
		// kGfxDisabled is no choice to show in the popup, so antialiasing stands in for it. apply
		// falls back to the same mode when no row is selected.
		ThemeEngine::GraphicsMode mode = ThemeEngine::findMode(ConfMan.get(Settings::kGuiRenderer));
		if (mode == ThemeEngine::kGfxDisabled)
			mode = ThemeEngine::kGfxAntialias;
		_rendererPopUp->setSelectedTag((uint32)mode);
	}
}

// The base class discards the widgets first, then the pointers to them are dropped. If a reflow
// comes between clean and build, the null _tabWidget makes reflowLayout hand over to the base
// class at once.
void GlobalOptionsDialog::clean() {
	OptionsDialog::clean();
	// The widgets went to the trash; build fills every pointer again.
	_tabWidget = nullptr;
	_graphicsTabId = -1;
	_midiTabId = -1;
	_pathsContainer = nullptr;
	clearOwnWidgets();
}

// Colour and label are decided by separate tests. A path given for this run alone gets the
// override colour but an empty label, so apply does not take the temporary value for one the user
// entered.
void GlobalOptionsDialog::loadPathSetting(PathWidget *widget, const Common::String &key) {
	if (!widget)
		return;
	Common::Path path = ConfMan.getPath(key);
	if (ConfMan.hasKeyInTransientOrSession(key))
		widget->setFontColor(ThemeEngine::kFontColorOverride);
	// A value only given for this run, or only registered as default, is not the domain's.
	if (!ConfMan.hasKey(key, _domain))
		path = Common::Path();
	widget->setLabel(path);
}

// Compares with the value in effect and leaves the configuration alone when they are equal.
// Clearing the field removes the key instead of storing an empty path, so a registered default can
// take effect again.
void GlobalOptionsDialog::savePathSetting(PathWidget *widget, const Common::String &key) {
	if (!widget)
		return;
	const Common::Path path = widget->getLabel();
	if (path == ConfMan.getPath(key))
		return;
	widget->setFontColor(ThemeEngine::kFontColorNormal);
	if (path.empty())
		ConfMan.removeKey(key, _domain);
	else
		ConfMan.setPath(key, path, _domain);
}

// --- apply ---

void GlobalOptionsDialog::apply() {
	// The base class stores its own settings first. Everything that reads a widget must come
	// before the rebuild near the end, which replaces the widgets.
	OptionsDialog::apply();

	savePathSetting(_savePath, Settings::kSavepath);
	savePathSetting(_themePath, Settings::kThemepath);
	savePathSetting(_iconPath, Settings::kIconspath);
	savePathSetting(_extraPath, Settings::kExtrapath);

	// Read before the new scale is stored, as the comparison below would otherwise find no change.
	const int oldScale = ConfMan.getInt(Settings::kGuiScale);
	const int newScale = _guiBasePopUp ? (int)_guiBasePopUp->getSelectedTag() : -1;
	ConfMan.setInt(Settings::kGuiScale, newScale, _domain);
	if (newScale != oldScale)
		g_gui.computeScaleFactor();

	if (_autosavePeriodPopUp) {
		const int period = (int)_autosavePeriodPopUp->getSelectedTag();
		// Has to run before the period is stored, because checkAutosaveSlots compares the new
		// period with the one still in ConfMan. Going from 0 to 300 can raise its question, going
		// from 300 to 600 cannot. If the user decides to disable autosave, the stored 0 remains
		// and the popup returns to "Never".
		if (checkAutosaveSlots(period))
			ConfMan.setInt(Settings::kAutosavePeriod, period, _domain);
		else
			_autosavePeriodPopUp->setSelected(0);
	}

	// The cast turns the tag of "None" back into -1. The level takes effect at once through
	// g_debugLevel and is not written to the configuration here.
	if (_debugLevelPopUp && (int)_debugLevelPopUp->getSelectedTag() != g_debugLevel) {
		g_debugLevel = (int)_debugLevelPopUp->getSelectedTag();
		warning("Debug level set to %d", g_debugLevel);
	}

	// The theme's id and name, and further down the language and renderer, are noted before they
	// change. The failure branch after loadNewTheme restores them.
	ThemeEngine *current = g_gui.theme();
	const Common::String oldThemeId = current ? current->getThemeId() : Common::String();
	const Common::String oldThemeName = current ? current->getThemeName() : Common::String();

	if (!_newTheme.empty())
		ConfMan.set(Settings::kGuiTheme, _newTheme);

	const Common::String oldLang = ConfMan.get(Settings::kGuiLanguage);
	bool languageChanged = false;
	if (_guiLanguagePopUp) {
		const Common::String newLang = TransMan.getLangById((int)_guiLanguagePopUp->getSelectedTag());
		if (newLang != oldLang) {
			TransMan.setLanguage(newLang);
			ConfMan.set(Settings::kGuiLanguage, newLang);
			languageChanged = true;
		}
	}
	// Taken after the language switch and before the theme is loaded. If a translation is active
	// now but the built-in language is active after a failed load, the language was the problem,
	// and the message says so.
	const bool translationActive = !TransMan.isBuiltinLanguageActive();

	if (_guiLanguageUseGameLanguageCheckbox)
		ConfMan.setBool(Settings::kGuiUseGameLanguage, _guiLanguageUseGameLanguageCheckbox->getState(), _domain);
	// Checkboxes that this platform does not offer are null here. Skipping them keeps their stored
	// values from being overwritten.
	const struct {
		CheckboxWidget *box;
		const Common::ConfigKey &key;
	} switches[] = {{_useSystemDialogsCheckbox, Settings::kGuiBrowserNative},
	                {_guiReturnToLauncherAtExit, Settings::kGuiReturnToLauncherAtExit},
	                {_guiConfirmExit, Settings::kConfirmExit},
	                {_guiDisableBDFScaling, Settings::kGuiDisableFixedFontScaling},
	                {_guiKineticScrolling, Settings::kGuiKineticScrolling}};
	for (const auto &s : switches)
		if (s.box)
			ConfMan.setBool(s.key, s.box->getState(), _domain);

	applyRandomSeed();

	// Must be read before the new name is stored, since the rollback and its test for an absent
	// renderer depend on the old one.
	const Common::String oldRenderer = ConfMan.get(Settings::kGuiRenderer);
	ThemeEngine::GraphicsMode mode = ThemeEngine::kGfxAntialias;
	if (_rendererPopUp && _rendererPopUp->getSelected() >= 0)
		mode = (ThemeEngine::GraphicsMode)_rendererPopUp->getSelectedTag();
	const char *modeName = ThemeEngine::findModeConfigName(mode);
	if (modeName && oldRenderer != modeName)
		ConfMan.set(Settings::kGuiRenderer, modeName, _domain);

	// Without a newly chosen theme the current one is named, so that a changed renderer or
	// language still goes through loadNewTheme.
	if (_newTheme.empty())
		_newTheme = oldThemeId;
	// On failure the configuration and the popups are both set back. Restoring just one of them
	// would let the dialog show a choice that is not in effect, and the next apply would store it.
	if (!g_gui.loadNewTheme(_newTheme, mode, true)) {
		if (_curTheme)
			_curTheme->setLabel(Common::U32String(oldThemeName));
		_newTheme = oldThemeId;
		ConfMan.set(Settings::kGuiTheme, _newTheme);

		ThemeEngine::GraphicsMode oldMode = ThemeEngine::findMode(oldRenderer);
		if (_rendererPopUp)
			_rendererPopUp->setSelectedTag(
			    (uint32)(oldMode == ThemeEngine::kGfxDisabled ? ThemeEngine::kGfxAntialias : oldMode));
		// An absent renderer stays absent rather than turning into an empty value.
		if (oldRenderer.empty())
			ConfMan.removeKey(Settings::kGuiRenderer, _domain);
		else
			ConfMan.set(Settings::kGuiRenderer, oldRenderer, _domain);

		const bool languageProblem = translationActive && TransMan.isBuiltinLanguageActive();
		TransMan.setLanguage(oldLang);
		if (_guiLanguagePopUp)
			_guiLanguagePopUp->setSelectedTag(oldLang.empty() ? 0u : (uint32)TransMan.findLanguageId(oldLang));
		ConfMan.set(Settings::kGuiLanguage, oldLang);

		Common::U32String message =
		    languageProblem ? _("Theme does not support selected language!") : _("Theme cannot be loaded!");
		g_gui.loadNewTheme(oldThemeId, oldMode, true);
		message += _("\nMisc settings will be restored.");
		MessageDialog box(message);
		box.runModal();
	}

	// The flag stays set even if the rollback has restored the old language, so the widgets are
	// made again in that case too. The text direction is updated first, so that the new widgets
	// are laid out for it.
	if (languageChanged) {
		g_gui.updateRTL();
		if (_launcher)
			_launcher->rebuild();
		// Every widget is made again in the new language: none from before is touched after this.
		rebuild();
	}

	// Marks the choice as dealt with. Otherwise the next apply would set this theme again although
	// the user had not picked one.
	_newTheme.clear();
	ConfMan.flushToDisk();
}

// An empty field removes the stored seed, a number that does not fit is reported and the field is
// reset, and a fitting number is stored if it differs. In the first and last case the label loses
// its override colour, as the value is no longer a temporary one.
void GlobalOptionsDialog::applyRandomSeed() {
	if (!_randomSeed)
		return;
	const Common::U32String text = _randomSeed->getEditString();
	const bool stored = ConfMan.hasKey(Settings::kRandomSeed);
	if (text.empty()) {
		if (stored) {
			ConfMan.removeKey(Settings::kRandomSeed, _domain);
			if (_randomSeedDesc)
				_randomSeedDesc->setFontColor(ThemeEngine::kFontColorNormal);
		}
		return;
	}
	uint32 seed = 0;
	if (!parseSeed(text, seed)) {
		MessageDialog box(_("The random seed must be a number from 0 to 4294967295. The previous seed is kept."));
		box.runModal();
		// Puts the previous seed back into the field, or empties it if there was none, so that the
		// rejected text is not reported again at the next apply.
		_randomSeed->setEditString(
		    stored ? Common::U32String(Common::String::format("%u", (uint32)ConfMan.getInt(Settings::kRandomSeed)))
		           : Common::U32String());
		return;
	}
	// Compared as 32-bit numbers, so a stored -1 is the 4294967295 the field shows.
	if (!stored || (uint32)ConfMan.getInt(Settings::kRandomSeed) != seed) {
		// The configuration holds signed numbers, so seeds above 2147483647 are stored as negative
		// ones: 4294967295 becomes -1. Casting back to uint32 when reading restores the seed.
		ConfMan.setInt(Settings::kRandomSeed, (int)seed);
		if (_randomSeedDesc)
			_randomSeedDesc->setFontColor(ThemeEngine::kFontColorNormal);
	}
}

// --- commands ---

void GlobalOptionsDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	// Describes the folder choices that differ only in command, title and target field. The
	// pointer to member lets the table be static, while the widget is looked up in the current
	// dialog after the browser has closed, and not before it opened.
	struct DirCommand {
		uint32 cmd;
		const char *title;
		PathWidget *GlobalOptionsDialog::*field;
	};
	static const DirCommand dirs[] = {
	    {kChooseThemeDirCmd, "Select directory for GUI themes", &GlobalOptionsDialog::_themePath},
	    {kChooseIconDirCmd, "Select directory for GUI launcher thumbnails", &GlobalOptionsDialog::_iconPath},
	    {kChooseExtraDirCmd, "Select directory for extra files", &GlobalOptionsDialog::_extraPath}};
	for (const DirCommand &d : dirs) {
		if (cmd != d.cmd)
			continue;
		BrowserDialog browser(_(d.title), true);
		if (browser.runModal() > 0 && this->*d.field)
			(this->*d.field)->setLabel(browser.chosenNode().getPath());
		g_gui.scheduleTopDialogRedraw();
		return;
	}

	switch (cmd) {
		// Kept out of the table above because saved games need a writable folder. A folder that
		// fails the test leaves the field as it was.
		case kChooseSaveDirCmd: {
			BrowserDialog browser(_("Select directory for saved games"), true);
			if (browser.runModal() > 0) {
				const Common::FSNode &dir = browser.chosenNode();
				if (!dir.isWritable()) {
					MessageDialog error(_("The chosen directory cannot be written to. Please select another one."));
					error.runModal();
					return;
				}
				if (_savePath)
					_savePath->setLabel(dir.getPath());
				g_gui.scheduleTopDialogRedraw();
			}
			break;
		}
		case kChooseSoundFontCmd:
			chooseSoundFont();
			break;
		// Only remembers the theme and shows its name. The theme is loaded by apply, so cancelling
		// the dialog leaves the current one in place.
		case kChooseThemeCmd: {
			ThemeBrowser browser;
			if (browser.runModal() > 0) {
				_newTheme = browser.getSelected();
				if (_curTheme) {
					_curTheme->setLabel(Common::U32String(browser.getSelectedName()));
					_curTheme->setFontColor(ThemeEngine::kFontColorNormal);
				}
			}
			break;
		}
		case kSavePathClearCmd:
		case kThemePathClearCmd:
		case kIconPathClearCmd:
		case kExtraPathClearCmd: {
			// Empties the label and no more; savePathSetting removes the key at the next apply.
			PathWidget *field = cmd == kSavePathClearCmd    ? _savePath
			                    : cmd == kThemePathClearCmd ? _themePath
			                    : cmd == kIconPathClearCmd  ? _iconPath
			                                                : _extraPath;
			if (field)
				field->setLabel(Common::Path());
			g_gui.scheduleTopDialogRedraw();
			break;
		}
		case kBrowserPathClearCmd:
			// Unlike the other clear commands this one takes effect and is saved immediately, so
			// closing the dialog with Cancel does not bring the path back.
			ConfMan.removeKey(Settings::kBrowserLastpath, Common::ConfigManager::kApplicationDomain);
			ConfMan.flushToDisk();
			if (_browserPath)
				_browserPath->setLabel(_("Last browser path: ") + _("<default>"));
			g_gui.scheduleTopDialogRedraw();
			break;
		case kRandomSeedClearCmd:
			if (_randomSeed)
				_randomSeed->setEditString(Common::U32String());
			g_gui.scheduleTopDialogRedraw();
			break;
		case kViewLogCmd: {
			const Common::Path log = ConfMan.hasKey(Settings::kLogfile) ? ConfMan.getPath(Settings::kLogfile)
			                                                            : g_system->getDefaultLogFileName();
			TextViewerDialog viewer(log);
			viewer.runModal();
			g_gui.scheduleTopDialogRedraw();
			break;
		}
		default:
			// Commands not handled above, among them those of the Cancel, Apply and OK buttons, go
			// to the base class.
			OptionsDialog::handleCommand(sender, cmd, data);
	}
}

// --- layout ---

ButtonWidget *GlobalOptionsDialog::remakeClearButton(GuiObject *boss, ButtonWidget *old, const Common::String &name,
                                                     uint32 cmd) {
	// Without an old button this simply adds a new one. Otherwise the old button is taken out of
	// its parent first, so that two buttons never share a name there. Cutting _next keeps the
	// trashed button from pointing at its former neighbours, which stay in use.
	if (old) {
		boss->removeWidget(old);
		old->_next = nullptr;
		// Trashed rather than freed: a reflow may run under one of this dialog's own calls.
		g_gui.addToTrash(old, this);
	}
	return addClearButton(boss, name, cmd);
}

void GlobalOptionsDialog::reflowLayout() {
	if (!_tabWidget) {
		OptionsDialog::reflowLayout();
		return;
	}
	// Noted before the MIDI tab is activated below, so that the user's view can be restored
	// afterwards.
	const int firstVisible = _tabWidget->getFirstVisible();
	const int activeTab = _tabWidget->getActiveTab();

	if (_midiTabId != -1 && _soundFontClearButton) {
		// This button is a child of the tab widget itself and not of a container, so its tab has
		// to be active while it is removed and added again. The path buttons have their own
		// container and need no switch.
		_tabWidget->setActiveTab(_midiTabId);
		// The replacement is a new widget and knows nothing of the old state, so whether it can be
		// clicked is carried over by hand.
		const bool enabled = _soundFontClearButton->isEnabled();
		_soundFontClearButton = remakeClearButton(_tabWidget, _soundFontClearButton,
		                                          "GlobalOptions_MIDI.mcFontClearButton", kClearSoundFontCmd);
		_soundFontClearButton->setEnabled(enabled);
	}
	if (_pathsContainer) {
		const char *const prefix = "GlobalOptions_Paths_Container.";
		_savePathClearButton = remakeClearButton(_pathsContainer, _savePathClearButton,
		                                         Common::String(prefix) + "SavePathClearButton", kSavePathClearCmd);
		_themePathClearButton = remakeClearButton(_pathsContainer, _themePathClearButton,
		                                          Common::String(prefix) + "ThemePathClearButton", kThemePathClearCmd);
		_iconPathClearButton = remakeClearButton(_pathsContainer, _iconPathClearButton,
		                                         Common::String(prefix) + "IconPathClearButton", kIconPathClearCmd);
		_extraPathClearButton = remakeClearButton(_pathsContainer, _extraPathClearButton,
		                                          Common::String(prefix) + "ExtraPathClearButton", kExtraPathClearCmd);
		_browserPathClearButton =
		    remakeClearButton(_pathsContainer, _browserPathClearButton,
		                      Common::String(prefix) + "BrowserPathClearButton", kBrowserPathClearCmd);
	}

	if (activeTab >= 0)
		_tabWidget->setActiveTab(activeTab);
	// Comes after setActiveTab, so that activating a tab cannot leave the tab row scrolled to
	// another place. The base class then lays out the dialog with the new buttons already in it.
	_tabWidget->setFirstVisible(firstVisible, false);
	OptionsDialog::reflowLayout();
}

void GlobalOptionsDialog::close() {
	OptionsDialog::close();
}

void GlobalOptionsDialog::handleTickle() {
	OptionsDialog::handleTickle();
}

} // namespace GUI
