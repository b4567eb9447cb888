/*
 * Fills the Paths, GUI and Misc tabs of the global options dialog. Its methods are called from
 * build with the container to fill and the name prefix for the layout, and they leave widget
 * pointers in the dialog for apply, handleCommand and reflowLayout. Nothing here writes to the
 * configuration. Checkbox states, the language and the seed are set on the spot, while path
 * fields, GUI scale, renderer, autosave period and debug level get their values later in build,
 * which counts on the row order of some popups made here.
 */
#include "common/config-manager.h"
#include "common/system.h"
#include "common/translation.h"
#include "gui/gui-manager.h"
#include "gui/options-global.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/popup.h"

namespace GUI {

namespace {

// One popup row. The label stays in English because these tables are constant; it goes through _()
// when the row is appended, so a rebuilt dialog picks up the language then active. The tag is the
// number that apply reads back from the selected row.
struct Entry {
	const char *label;
	uint32 tag;
};

// The tag is the scale in percent. These eight rows take indices 0 to 7, and build selects index 8
// for a custom scale, so adding or removing a row means changing that number too.
const Entry kScales[] = {{"200% - Extremely large", 200}, {"175% - Very large", 175}, {"150% - Larger", 150},
                         {"125% - Large", 125},           {"100% - Medium", 100},     {"75% - Small", 75},
                         {"50% - Smaller", 50},           {"25% - Smallest", 25}};

// Tags are seconds: 300 is 5 minutes, 1800 is 30. The first two positions matter, because apply
// selects row 0 to show autosave as off and build presets row 1. The tag 0 is also what
// checkAutosaveSlots takes as disabled.
const Entry kAutosavePeriods[] = {
    {"Never", 0}, {"Every 5 mins", 300}, {"Every 10 mins", 600}, {"Every 15 mins", 900}, {"Every 30 mins", 1800}};

} // namespace

// The four path fields start out empty and build fills them through loadPathSetting. Their buttons
// merely send commands; handleCommand changes the label and apply stores it. The clear buttons
// must keep the names used here, since reflowLayout makes them again under the same names.
void GlobalOptionsDialog::addPathsControls(GuiObject *boss, const Common::String &prefix, bool lowres) {
	const Common::U32String saveTip = _("Specifies where your saved games are put");
	new ButtonWidget(boss, prefix + "SaveButton", lowresText("Save Path:", lowres), saveTip, kChooseSaveDirCmd);
	_savePath = new PathWidget(boss, prefix + "SavePath", Common::Path(), _("Default"),
	                           _("Specifies where your saved games are put. A red coloring indicates the value is "
	                             "temporary and will not get saved"));
	_savePathClearButton = addClearButton(boss, prefix + "SavePathClearButton", kSavePathClearCmd);

	new ButtonWidget(boss, prefix + "ThemeButton", lowresText("Theme Path:", lowres), Common::U32String(),
	                 kChooseThemeDirCmd);
	_themePath = new PathWidget(boss, prefix + "ThemePath", Common::Path(), TransMan.getTranslation("None", "path"));
	_themePathClearButton = addClearButton(boss, prefix + "ThemePathClearButton", kThemePathClearCmd);

	new ButtonWidget(boss, prefix + "IconButton", lowresText("Icon Path:", lowres), Common::U32String(),
	                 kChooseIconDirCmd);
	_iconPath = new PathWidget(boss, prefix + "IconPath", Common::Path(), TransMan.getTranslation("Default", "path"));
	_iconPathClearButton = addClearButton(boss, prefix + "IconPathClearButton", kIconPathClearCmd);

	const Common::U32String extraTip = _("Specifies path to additional data used by all games or Vantrel");
	new ButtonWidget(boss, prefix + "ExtraButton", lowresText("Extra Path:", lowres), extraTip, kChooseExtraDirCmd);
	_extraPath =
	    new PathWidget(boss, prefix + "ExtraPath", Common::Path(), TransMan.getTranslation("None", "path"), extraTip);
	_extraPathClearButton = addClearButton(boss, prefix + "ExtraPathClearButton", kExtraPathClearCmd);

	// An empty name means no particular configuration file was set, so the platform's default
	// location is shown instead.
	Common::Path config = ConfMan.getConfigFileName();
	if (config.empty())
		config = g_system->getDefaultConfigFileName();
	const Common::U32String configText(config.toString('/'));
	StaticTextWidget *configPath =
	    new StaticTextWidget(boss, prefix + "ConfigPath", _("Vantrel config path: ") + configText, configText);
	if (ConfMan.hasKeyInTransientOrSession(Settings::kConfig))
		configPath->setFontColor(ThemeEngine::kFontColorOverride);

	// A log file from the settings takes precedence over the platform's default. kViewLogCmd makes
	// the same choice, so the file it opens is the one shown here; change both together.
	Common::Path log = g_system->getDefaultLogFileName();
	if (ConfMan.hasKey(Settings::kLogfile))
		log = ConfMan.getPath(Settings::kLogfile);
	const Common::U32String logText(log.toString('/'));
	_logPath = new StaticTextWidget(boss, prefix + "LogPath", _("Vantrel log path: ") + logText, logText);
	if (ConfMan.hasKeyInTransientOrSession(Settings::kLogfile))
		_logPath->setFontColor(ThemeEngine::kFontColorOverride);
	_viewLogButton = new ButtonWidget(boss, prefix + "ViewButton", _("View"), Common::U32String(), kViewLogCmd);
	// With neither a configured nor a default log path there is no file to open.
	if (logText.empty())
		_viewLogButton->setEnabled(false);

	// Display only: there is no button to choose this path, just one to clear it. The clear
	// command puts the same "<default>" text back.
	const Common::U32String browserText =
	    ConfMan.hasKey(Settings::kBrowserLastpath)
	        ? Common::U32String(ConfMan.getPath(Settings::kBrowserLastpath).toString('/'))
	        : _("<default>");
	_browserPath =
	    new StaticTextWidget(boss, prefix + "BrowserPath", _("Last browser path: ") + browserText, browserText);
	_browserPathClearButton = addClearButton(boss, prefix + "BrowserPathClearButton", kBrowserPathClearCmd);
}

void GlobalOptionsDialog::addGUIControls(GuiObject *boss, const Common::String &prefix, bool lowres) {
	new ButtonWidget(boss, prefix + "ThemeButton", _("Theme:"), Common::U32String(), kChooseThemeCmd);
	// There may be no theme loaded, in which case the name is left empty.
	ThemeEngine *theme = g_gui.theme();
	_curTheme = new StaticTextWidget(boss, prefix + "CurTheme",
	                                 Common::U32String(theme ? theme->getThemeName() : Common::String()));
	if (ConfMan.hasKeyInTransientOrSession(Settings::kGuiTheme))
		_curTheme->setFontColor(ThemeEngine::kFontColorOverride);

	_guiBasePopUpDesc = new StaticTextWidget(boss, prefix + "GUIBasePopupDesc", _("GUI scale:"));
	_guiBasePopUp = new PopUpWidget(boss, prefix + "GUIBasePopup");
	// A stored scale of 0 counts as 100 percent. build applies the same rule before it selects a
	// row, and the two have to agree for the row to be found.
	int scale = ConfMan.getInt(Settings::kGuiScale);
	if (scale == 0)
		scale = 100;
	bool listed = false;
	for (const Entry &e : kScales) {
		_guiBasePopUp->appendEntry(_(e.label), e.tag);
		// The loop runs on after a match because it also has to append the remaining rows.
		listed = listed || (int)e.tag == scale;
	}
	// Keeps a scale outside the table selectable, so that apply does not replace it with a listed
	// one. A stored 110 matches no tag, so the row "110% - Custom" is added at index 8 with tag
	// 110.
	if (!listed)
		_guiBasePopUp->appendEntry(Common::U32String::format(_("%d%% - Custom"), scale), (uint32)scale);

	_rendererPopUpDesc = new StaticTextWidget(boss, prefix + "RendererPopupDesc", _("GUI renderer:"));
	_rendererPopUp = new PopUpWidget(boss, prefix + "RendererPopup");
	// The first mode draws nothing and is never offered.
	for (uint i = 1; i < ThemeEngine::_rendererModesSize; ++i) {
		const ThemeEngine::Renderer &r = ThemeEngine::_rendererModes[i];
		// The tag is the mode itself and not the loop index, so build and apply can convert it
		// without knowing that the first mode was left out.
		_rendererPopUp->appendEntry(_(lowres ? r.shortname : r.name), (uint32)r.mode);
	}

	// Where the platform reports that it cannot quit, the choice makes no sense and the checkbox
	// is not made. Its pointer stays null and apply leaves the stored setting alone.
	if (!g_system->hasFeature(OSystem::kFeatureNoQuit)) {
		_guiReturnToLauncherAtExit = new CheckboxWidget(
		    boss, prefix + "ReturnToLauncherAtExit", _("Return to the launcher when leaving a game"),
		    _("Return to the launcher when leaving a game instead of closing Vantrel\n(this feature is not supported "
		      "by all games)."));
		_guiReturnToLauncherAtExit->setState(ConfMan.getBool(Settings::kGuiReturnToLauncherAtExit, _domain));
	}
	_guiConfirmExit = new CheckboxWidget(boss, prefix + "ConfirmExit", _("Ask for confirmation on exit"),
	                                     _("Ask for permission when closing Vantrel or leaving a game."));
	_guiConfirmExit->setState(ConfMan.getBool(Settings::kConfirmExit, _domain));
	_guiDisableBDFScaling = new CheckboxWidget(
	    boss, prefix + "DisableBDFScaling", _("Disable fixed font scaling"),
	    _("Do not upscale fixed size fonts in the GUI. This reduces artefacts on low resolution screens."));
	_guiDisableBDFScaling->setState(ConfMan.getBool(Settings::kGuiDisableFixedFontScaling, _domain));
	_guiKineticScrolling = new CheckboxWidget(boss, prefix + "KineticScrolling", _("Enable kinetic scrolling in lists"),
	                                          _("Enable smooth, momentum-based scrolling in list widgets."));
	_guiKineticScrolling->setState(ConfMan.getBoolOr(Settings::kGuiKineticScrolling, false, _domain));

	_guiLanguagePopUpDesc =
	    new StaticTextWidget(boss, prefix + "GuiLanguagePopupDesc", _("GUI language:"), _("Language of Vantrel GUI"));
	_guiLanguagePopUp = new PopUpWidget(boss, prefix + "GuiLanguagePopup");
	_guiLanguagePopUp->appendEntry(_("<default>"), Common::kTranslationAutodetectId);
	_guiLanguagePopUp->appendEntry(Common::U32String("English"), Common::kTranslationBuiltinId);
	// A blank row between the fixed choices and the translations. It carries the autodetect id, so
	// picking it means the same as "<default>".
	_guiLanguagePopUp->appendEntry(Common::U32String(), Common::kTranslationAutodetectId);
	for (const Common::TLanguage &lang : TransMan.listLanguages())
		_guiLanguagePopUp->appendEntry(lang.name, (uint32)lang.id);
	const Common::String &language = ConfMan.get(Settings::kGuiLanguage);
	// A missing language and an empty one both select autodetection; only a real language code is
	// looked up.
	_guiLanguagePopUp->setSelectedTag(ConfMan.hasKey(Settings::kGuiLanguage) && !language.empty()
	                                      ? (uint32)TransMan.findLanguageId(language)
	                                      : (uint32)Common::kTranslationAutodetectId);

	_guiLanguageUseGameLanguageCheckbox = new CheckboxWidget(
	    boss, prefix + "GuiLanguageUseGameLanguage", _("Switch the Vantrel GUI language to the game language"),
	    _("When starting a game, change the Vantrel GUI language to the game language. That way, if a game uses the "
	      "Vantrel save and load dialogs, they are in the same language as the game."));
	if (ConfMan.hasKey(Settings::kGuiUseGameLanguage))
		_guiLanguageUseGameLanguageCheckbox->setState(ConfMan.getBool(Settings::kGuiUseGameLanguage, _domain));

	// The pointer stays null on platforms without a native file dialog, and apply then skips the
	// setting.
	if (g_system->hasFeature(OSystem::kFeatureSystemBrowserDialog)) {
		_useSystemDialogsCheckbox = new CheckboxWidget(
		    boss, prefix + "UseSystemDialogs", _("Use native system file browser"),
		    _("Use the native system file browser instead of the Vantrel one to select a file or directory."));
		_useSystemDialogsCheckbox->setState(ConfMan.getBoolOr(Settings::kGuiBrowserNative, false, _domain));
	}
}

void GlobalOptionsDialog::addMiscControls(GuiObject *boss, const Common::String &prefix, bool lowres) {
	_autosavePeriodPopUpDesc =
	    new StaticTextWidget(boss, prefix + "AutosavePeriodPopupDesc", lowresText("Autosave:", lowres));
	_autosavePeriodPopUp = new PopUpWidget(boss, prefix + "AutosavePeriodPopup");
	// No row is selected yet; build does that from the stored period.
	for (const Entry &e : kAutosavePeriods)
		_autosavePeriodPopUp->appendEntry(_(e.label), e.tag);

	_randomSeedDesc = new StaticTextWidget(boss, prefix + "RandomSeedDesc", _("Random seed:"),
	                                       _("Seed for initializing all random number generators"));
	if (ConfMan.hasKeyInTransientOrSession(Settings::kRandomSeed))
		_randomSeedDesc->setFontColor(ThemeEngine::kFontColorOverride);
	// No stored seed gives an empty field, and applyRandomSeed reads an empty field as a request
	// to remove the seed. The cast and %u show a stored -1 as 4294967295, the unsigned form that
	// the field accepts.
	Common::U32String seed;
	if (ConfMan.hasKey(Settings::kRandomSeed))
		seed = Common::U32String(Common::String::format("%u", (uint32)ConfMan.getInt(Settings::kRandomSeed)));
	_randomSeed = new EditTextWidget(boss, prefix + "RandomSeedEditText", seed);
	_randomSeedClearButton = addClearButton(boss, prefix + "RandomSeedClearButton", kRandomSeedClearCmd);

	new StaticTextWidget(boss, prefix + "DebugLevelPopupDesc", _("Debug level:"));
	_debugLevelPopUp = new PopUpWidget(boss, prefix + "DebugLevelPopup");
	// Row 0 stands for level -1, so level n sits in row n + 1: level 0 in row 1, level 10 in row
	// 11 and level 11 in row 12. build selects the row by that sum, so no row may be inserted
	// between these.
	_debugLevelPopUp->appendEntry(_("None"), (uint32)-1);
	for (int level = 0; level <= 10; ++level)
		_debugLevelPopUp->appendEntry(Common::String::format("%d", level), (uint32)level);
	_debugLevelPopUp->appendEntry(_("11 (all)"), 11u);
}

} // namespace GUI
