#ifndef GUI_OPTIONS_H
#define GUI_OPTIONS_H

// The base of every options dialog: it edits the shared setting groups (control, graphics,
// audio device, MIDI, MT-32, volume, text and speech, keys) of one configuration domain. The
// subclass builds its tabs with the add...Controls builders, which fill the members below and
// set the group flags; build loads the domain into every widget that exists, apply writes them
// back (and, for the application domain, reconfigures the running graphics backend). A member
// whose widget was not built stays null and every step tests for it.

#include "common/keyboard.h"
#include "common/path.h"
#include "common/str.h"
#include "common/system.h"
#include "gui/dialog.h"

namespace Common {
class Keymap;
class RemapWidget;
} // namespace Common

namespace GUI {

class ButtonWidget;
class CheckboxWidget;
class ContainerWidget;
class OptionsContainerWidget;
class PathWidget;
class PopUpWidget;
class RadiobuttonGroup;
class RadiobuttonWidget;
class ScrollContainerWidget;
class SliderWidget;
class StaticTextWidget;
class TabWidget;

// The values of the text-and-speech radio group.
enum { kSubtitleModeSpeechOnly = 0, kSubtitleModeSubtitlesOnly = 1, kSubtitleModeBoth = 2 };

// Commands of the shared widgets.
constexpr uint32 kApplyCmd = fourCC("appl");
constexpr uint32 kOKCmd = fourCC("ok  ");
constexpr uint32 kGraphicsTabContainerReflowCmd = fourCC("gtcr");
constexpr uint32 kMusicVolumeChanged = fourCC("muvc");
constexpr uint32 kSfxVolumeChanged = fourCC("sfvc");
constexpr uint32 kSpeechVolumeChanged = fourCC("vcvc");
constexpr uint32 kMuteAllChanged = fourCC("mute");
constexpr uint32 kSubtitleToggle = fourCC("sttg");
constexpr uint32 kSubtitleSpeedChanged = fourCC("stsc");
constexpr uint32 kMidiGainChanged = fourCC("mgch");
constexpr uint32 kJoystickDeadzoneChanged = fourCC("jodc");
constexpr uint32 kKbdMouseSpeedChanged = fourCC("kmsc");
constexpr uint32 kScalerPopUpCmd = fourCC("scPU");
constexpr uint32 kChooseShaderCmd = fourCC("chsh");
constexpr uint32 kClearShaderCmd = fourCC("clsh");
constexpr uint32 kChooseSoundFontCmd = fourCC("chsf");
constexpr uint32 kClearSoundFontCmd = fourCC("clsf");
constexpr uint32 kFullscreenToggled = fourCC("oful");

class OptionsDialog : public Dialog {
public:
	OptionsDialog(const Common::String &domain, int x, int y, int w, int h);
	OptionsDialog(const Common::String &domain, const Common::String &name);
	~OptionsDialog() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void open() override;
	void close() override;
	void handleTickle() override;
	void handleOtherEvent(const Common::Event &event) override;

	virtual void apply();
	virtual void build();
	virtual void clean();
	virtual void setupGraphicsTab();

	void rebuild();

	// The group setters: each stores its flag and enables or disables the group's widgets.
	void setGraphicSettingsState(bool enabled);
	void setAudioSettingsState(bool enabled);
	void setMIDISettingsState(bool enabled);
	void setMT32SettingsState(bool enabled);
	void setVolumeSettingsState(bool enabled);
	void setSubtitleSettingsState(bool enabled);

	// The tab builders; boss is the tab (or its container), prefix the layout names' start.
	void addControlControls(GuiObject *boss, const Common::String &prefix);
	void addKeyMapperControls(GuiObject *boss, const Common::String &prefix,
	                          const Common::Array<Common::Keymap *> &keymaps, const Common::String &domain);
	// Without the system's key mapper there is nothing to remap keys with: the keymaps are
	// deleted and the list emptied, so no Keymaps tab is made.
	static void dropKeymapsWithoutMapper(Common::Array<Common::Keymap *> &keymaps);
	void addAchievementsControls(GuiObject *boss, const Common::String &prefix);
	void addStatisticsControls(GuiObject *boss, const Common::String &prefix);
	void addGraphicControls(GuiObject *boss, const Common::String &prefix);
	void addAudioControls(GuiObject *boss, const Common::String &prefix);
	void addMIDIControls(GuiObject *boss, const Common::String &prefix);
	void addMT32Controls(GuiObject *boss, const Common::String &prefix);
	void addVolumeControls(GuiObject *boss, const Common::String &prefix);
	void addSubtitleControls(GuiObject *boss, const Common::String &prefix, int maxSliderVal = 255);

	// Refills the factor popup for scaler index (registry order); a negative index leaves "<default>".
	void updateScaleFactors(int32 scalerIndex);
	// The test card and the keep-or-revert question after a new shader; true keeps it.
	bool testGraphicsSettings();

	bool loadMusicDeviceSetting(PopUpWidget *popup, const Common::String &setting, int preferredType = 0);
	void saveMusicDeviceSetting(PopUpWidget *popup, const Common::String &setting);
	int getSubtitleMode(bool subtitles, bool speechMute);

	void updateMusicVolume(int volume);
	void updateSfxVolume(int volume);
	void updateSpeechVolume(int volume);

	// Pieces of a comment for lines of at most n characters, broken at spaces; a run without
	// a space longer than a line is cut at n characters.
	static Common::Array<Common::U32String> wrapComment(const Common::U32String &comment, uint n);
	// The GUI's base width is at most 320 pixels.
	static bool isLowres();
	// The message translated with the context "lowres" when lowres is set.
	static Common::U32String lowresText(const char *message, bool lowres);

	// Members are public: the subclasses, the in-game options and the dialog dump read them.
	Common::String _domain;

	ButtonWidget *_soundFontButton;
	PathWidget *_soundFontPath;
	ButtonWidget *_soundFontClearButton;

	TabWidget *_tabWidget;
	int _graphicsTabId;
	int _midiTabId;
	ScrollContainerWidget *_pathsContainer;

	PathWidget *_shaderPath;
	ButtonWidget *_shaderClearButton;

	bool _enableControlSettings;
	CheckboxWidget *_touchpadCheckbox;
	StaticTextWidget *_kbdMouseSpeedDesc;
	SliderWidget *_kbdMouseSpeedSlider;
	StaticTextWidget *_kbdMouseSpeedLabel;
	StaticTextWidget *_joystickDeadzoneDesc;
	SliderWidget *_joystickDeadzoneSlider;
	StaticTextWidget *_joystickDeadzoneLabel;

	Common::RemapWidget *_keymapperWidget;

	bool _enableGraphicSettings;
	StaticTextWidget *_gfxModePopUpDesc;
	PopUpWidget *_gfxModePopUp;
	StaticTextWidget *_stretchModePopUpDesc;
	PopUpWidget *_stretchModePopUp;
	StaticTextWidget *_scalerPopUpDesc;
	PopUpWidget *_scalerPopUp;
	PopUpWidget *_scaleFactorPopUp;
	ButtonWidget *_shaderButton;
	CheckboxWidget *_fullscreenCheckbox;
	CheckboxWidget *_filteringCheckbox;
	CheckboxWidget *_aspectCheckbox;
	CheckboxWidget *_vsyncCheckbox;
	StaticTextWidget *_rendererTypePopUpDesc;
	PopUpWidget *_rendererTypePopUp;
	StaticTextWidget *_antiAliasPopUpDesc;
	PopUpWidget *_antiAliasPopUp;
	StaticTextWidget *_renderModePopUpDesc;
	PopUpWidget *_renderModePopUp;
	StaticTextWidget *_rotationModePopUpDesc;
	PopUpWidget *_rotationModePopUp;

	bool _enableAudioSettings;
	StaticTextWidget *_midiPopUpDesc;
	PopUpWidget *_midiPopUp;
	StaticTextWidget *_oplPopUpDesc;
	PopUpWidget *_oplPopUp;
	StaticTextWidget *_mt32DevicePopUpDesc;
	PopUpWidget *_mt32DevicePopUp;
	StaticTextWidget *_gmDevicePopUpDesc;
	PopUpWidget *_gmDevicePopUp;

	bool _enableMIDISettings;
	CheckboxWidget *_multiMidiCheckbox;
	StaticTextWidget *_midiGainDesc;
	SliderWidget *_midiGainSlider;
	StaticTextWidget *_midiGainLabel;

	bool _enableMT32Settings;
	CheckboxWidget *_mt32Checkbox;
	CheckboxWidget *_enableGSCheckbox;

	bool _enableSubtitleSettings;
	bool _enableSubtitleToggle;
	StaticTextWidget *_subToggleDesc;
	RadiobuttonGroup *_subToggleGroup; // the one member the dialog deletes itself
	RadiobuttonWidget *_subToggleSubOnly;
	RadiobuttonWidget *_subToggleSpeechOnly;
	RadiobuttonWidget *_subToggleSubBoth;
	StaticTextWidget *_subSpeedDesc;
	SliderWidget *_subSpeedSlider;
	StaticTextWidget *_subSpeedLabel;

	bool _enableVolumeSettings;
	StaticTextWidget *_musicVolumeDesc;
	SliderWidget *_musicVolumeSlider;
	StaticTextWidget *_musicVolumeLabel;
	StaticTextWidget *_sfxVolumeDesc;
	SliderWidget *_sfxVolumeSlider;
	StaticTextWidget *_sfxVolumeLabel;
	StaticTextWidget *_speechVolumeDesc;
	SliderWidget *_speechVolumeSlider;
	StaticTextWidget *_speechVolumeLabel;
	CheckboxWidget *_muteCheckbox;

	Common::String _guioptions;
	Common::String _guioptionsString;

	OptionsContainerWidget *_backendOptions;

protected:
	void init();
	bool hasGuiOption(const char *code) const;
	// The label of a pointer speed position 0..7, else null.
	static const char *kbdMouseSpeedLabel(int index);
	// The settings reads of build and apply: by _domain, or the general lookup without one.
	const Common::String &readString(const Common::String &key) const;
	int readInt(const Common::String &key) const;
	bool readBool(const Common::String &key) const;
	Common::Path readPath(const Common::String &key) const;
	bool domainHasKey(const Common::String &key) const;
	// Whether apply must store the value: the stored one differs, or is no valid text of its
	// kind (a hand-edited "maybe"), which the tolerant reads took for the default.
	bool storedBoolDiffers(const Common::String &key, bool value) const;
	bool storedIntDiffers(const Common::String &key, int value) const;
	// True when the key was given for this run with this value (bools compared as bools).
	bool keepsValueOfThisRun(const Common::String &key, const Common::String &value, bool isBool) const;
	void removeDomainKey(const Common::String &key);
	void writeString(const Common::String &key, const Common::String &value);
	void writeInt(const Common::String &key, int value);
	void writeBool(const Common::String &key, bool value);
	void writePath(const Common::String &key, const Common::Path &value);
	bool editsApplicationDomain() const;
	// A tab's scroll container without background whose commands come to this dialog.
	ScrollContainerWidget *addTabContainer(TabWidget *tab, const char *name, const char *layout, uint32 reflowCmd = 0);
	// The SoundFont button's file browser: a chosen file goes into the path field.
	void chooseSoundFont();

private:
	bool _inRebuild = false;
	bool applyGraphics();
	void applyGraphicsTransaction(const Common::Path &previousShader);
	void restoreShader(const Common::Path &previousShader);
	void applySound();
	void loadGraphics();
	void loadSound();
};

} // namespace GUI

#endif
