#ifndef GUI_EDITGAMEDIALOG_H
#define GUI_EDITGAMEDIALOG_H

// The options of one target: its ID, title, language, platform, folders and hotspot display,
// and one override checkbox per shared group that lets the game keep settings of its own.

#include "common/config-keys.h"
#include "gui/options.h"
#include "gui/widgets/edittext.h"

namespace GUI {

// The game ID field: letters, digits, '-' and '_' only.
class DomainEditTextWidget : public EditTextWidget {
public:
	DomainEditTextWidget(GuiObject *boss, const Common::String &name, const Common::U32String &text,
	                     const Common::U32String &tooltip = Common::U32String())
	    : EditTextWidget(boss, name, text, tooltip) {}

protected:
	bool isCharAllowed(char32_t c) const override;
};

// Commands of the dialog's own widgets.
constexpr uint32 kCmdGlobalGraphicsOverride = fourCC("OGFX");
constexpr uint32 kCmdGlobalBackendOverride = fourCC("OBAK");
constexpr uint32 kCmdGlobalAudioOverride = fourCC("OSFX");
constexpr uint32 kCmdGlobalMIDIOverride = fourCC("OMID");
constexpr uint32 kCmdGlobalMT32Override = fourCC("OM32");
constexpr uint32 kCmdGlobalVolumeOverride = fourCC("OVOL");
constexpr uint32 kCmdChooseGamePath = fourCC("PGME");
constexpr uint32 kCmdChooseExtraPath = fourCC("PEXT");
constexpr uint32 kCmdChooseSavePath = fourCC("PSAV");
constexpr uint32 kCmdExtraPathClear = fourCC("PEXC");
constexpr uint32 kCmdSavePathClear = fourCC("PSAC");
constexpr uint32 kCmdEnableHotspots = fourCC("enhs");

class EditGameDialog : public OptionsDialog {
public:
	explicit EditGameDialog(const Common::String &domain);
	~EditGameDialog() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void open() override;
	void close() override;
	void apply() override;
	void setupGraphicsTab() override;

	// The reason a new ID cannot name this game, or empty when it can.
	static Common::U32String refuseGameId(const Common::String &newId, const Common::String &currentId);

	ScrollContainerWidget *_gameTabContainer;
	OptionsContainerWidget *_engineOptionsWidget;
	DomainEditTextWidget *_gameIdField;
	EditTextWidget *_descriptionField;
	StaticTextWidget *_languagePopUpDesc;
	PopUpWidget *_languagePopUp;
	StaticTextWidget *_platformPopUpDesc;
	PopUpWidget *_platformPopUp;
	PathWidget *_gamePathField;
	PathWidget *_extraPathField;
	PathWidget *_savePathField;
	ButtonWidget *_extraPathClear;
	ButtonWidget *_savePathClear;
	CheckboxWidget *_graphicsOverride;
	CheckboxWidget *_backendOverride;
	CheckboxWidget *_audioOverride;
	CheckboxWidget *_volumeOverride;
	CheckboxWidget *_midiOverride;
	CheckboxWidget *_mt32Override;
	CheckboxWidget *_hotspotsCheckbox;
	StaticTextWidget *_hotspotMarkerDesc;
	PopUpWidget *_hotspotMarkerPopUp;
	CheckboxWidget *_hotspotLabelsCheckbox;

private:
	void buildGameTab(GuiObject *boss, const Common::String &description, bool lowres);
	void addOverride(CheckboxWidget *&box, GuiObject *boss, const char *name, const char *label, uint32 cmd,
	                 bool lowres);
	bool anyKeyPresent(std::initializer_list<Common::ConfigKey> keys) const;
	void choosePath(const char *title, PathWidget *field, bool mustBeWritable);
	bool _hasPlugin;
};

} // namespace GUI

#endif
