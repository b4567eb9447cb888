#ifndef GUI_OPTIONS_GLOBAL_H
#define GUI_OPTIONS_GLOBAL_H

// The launcher's options dialog: the application domain's shared groups plus the folders, the
// GUI's own settings (theme, scale, renderer, language, switches) and autosave, random seed and
// debug level. Its apply is where a new theme, renderer, language or scale takes effect while
// the launcher is on screen, with a rollback when the theme cannot be loaded.

#include "engines/savestate.h"
#include "gui/options.h"

namespace GUI {

class EditTextWidget;
class LauncherDialog;

// One ordinary save found in an engine's autosave slot.
struct ExistingSave {
	Common::String _engineId;
	Common::String _target;
	SaveStateDescriptor _desc;
};

// Commands of the global options' own widgets.
constexpr uint32 kChooseSaveDirCmd = fourCC("chos");
constexpr uint32 kChooseThemeDirCmd = fourCC("chth");
constexpr uint32 kChooseIconDirCmd = fourCC("chic");
constexpr uint32 kChooseExtraDirCmd = fourCC("chex");
constexpr uint32 kChooseThemeCmd = fourCC("chtf");
constexpr uint32 kSavePathClearCmd = fourCC("clsp");
constexpr uint32 kThemePathClearCmd = fourCC("clth");
constexpr uint32 kIconPathClearCmd = fourCC("clic");
constexpr uint32 kExtraPathClearCmd = fourCC("clex");
constexpr uint32 kBrowserPathClearCmd = fourCC("clbr");
constexpr uint32 kRandomSeedClearCmd = fourCC("rndc");
constexpr uint32 kViewLogCmd = fourCC("vwlg");

class GlobalOptionsDialog : public OptionsDialog, public CommandSender {
public:
	explicit GlobalOptionsDialog(LauncherDialog *launcher);
	~GlobalOptionsDialog() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void close() override;
	void handleTickle() override;
	void apply() override;
	void build() override;
	void clean() override;

	void addPathsControls(GuiObject *boss, const Common::String &prefix, bool lowres);
	void addGUIControls(GuiObject *boss, const Common::String &prefix, bool lowres);
	void addMiscControls(GuiObject *boss, const Common::String &prefix, bool lowres);

	// False when the user chose to disable autosave again.
	bool checkAutosaveSlots(int period);

	void loadPathSetting(PathWidget *widget, const Common::String &key);
	void savePathSetting(PathWidget *widget, const Common::String &key);

	// At most this many conflicting saves are listed and moved.
	static const uint kMaxListedSaves = 10;

	Common::String _newTheme;
	LauncherDialog *_launcher;

	PathWidget *_savePath;
	ButtonWidget *_savePathClearButton;
	PathWidget *_themePath;
	ButtonWidget *_themePathClearButton;
	PathWidget *_iconPath;
	ButtonWidget *_iconPathClearButton;
	PathWidget *_extraPath;
	ButtonWidget *_extraPathClearButton;
	StaticTextWidget *_browserPath;
	ButtonWidget *_browserPathClearButton;
	StaticTextWidget *_logPath;
	ButtonWidget *_viewLogButton;

	StaticTextWidget *_curTheme;
	StaticTextWidget *_guiBasePopUpDesc;
	PopUpWidget *_guiBasePopUp;
	StaticTextWidget *_rendererPopUpDesc;
	PopUpWidget *_rendererPopUp;
	StaticTextWidget *_guiLanguagePopUpDesc;
	PopUpWidget *_guiLanguagePopUp;
	CheckboxWidget *_guiLanguageUseGameLanguageCheckbox;
	CheckboxWidget *_useSystemDialogsCheckbox;
	CheckboxWidget *_guiReturnToLauncherAtExit;
	CheckboxWidget *_guiConfirmExit;
	CheckboxWidget *_guiDisableBDFScaling;
	CheckboxWidget *_guiKineticScrolling;

	StaticTextWidget *_autosavePeriodPopUpDesc;
	PopUpWidget *_autosavePeriodPopUp;
	StaticTextWidget *_randomSeedDesc;
	EditTextWidget *_randomSeed;
	ButtonWidget *_randomSeedClearButton;
	PopUpWidget *_debugLevelPopUp;

private:
	void clearOwnWidgets();
	void applyRandomSeed();
	// The clear button at name, made anew for the theme now in use.
	ButtonWidget *remakeClearButton(GuiObject *boss, ButtonWidget *old, const Common::String &name, uint32 cmd);
};

} // namespace GUI

#endif
