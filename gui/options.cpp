/*
 * Backs a settings dialog whose widgets show and change the configuration values of one domain, or
 * of the active configuration when the domain name is empty. The constructors call init(), open()
 * builds the widgets, handleCommand() reacts to them, and close() applies the result only when it
 * is positive. Group setters enable or disable whole sets of widgets from the caller's wish, the
 * game's GUI options and the backend's features. The read and write helpers sit between widgets
 * and configuration, and hold back values that were given just for this run. When the backend
 * gains a feature that has no widget yet, the dialog is emptied and built again in place.
 */
#include "gui/options.h"

#include "common/config-manager.h"
#include "common/gui_options.h"
#include "common/text-util.h"
#include "common/translation.h"
#include "gui/browser.h"
#include "gui/gui-manager.h"
#include "gui/remap-widget.h"
#include "gui/shaderbrowser.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/scrollcontainer.h"
#include "gui/widgets/tab.h"

#include <errno.h>
#include <stdlib.h>

namespace GUI {

// Maps a slider position to its text: 0 gives "3", 3 gives "10" and 7 gives "20". Position 8 or a
// negative one gives nullptr, which the caller must test for.
const char *OptionsDialog::kbdMouseSpeedLabel(int index) {
	// The pointer speed slider's positions, as the labels read them.
	static const char *const labels[] = {"3", "5", "8", "10", "13", "15", "18", "20"};
	// ARRAYSIZE yields an unsigned count, so the cast keeps the comparison between signed numbers.
	return index >= 0 && index < (int)ARRAYSIZE(labels) ? labels[index] : nullptr;
}

OptionsDialog::OptionsDialog(const Common::String &domain, int x, int y, int w, int h)
    : Dialog(x, y, w, h), _domain(domain), _tabWidget(nullptr), _graphicsTabId(-1), _midiTabId(-1),
      _pathsContainer(nullptr), _subToggleGroup(nullptr) {
	init();
}

OptionsDialog::OptionsDialog(const Common::String &domain, const Common::String &name)
    : Dialog(name), _domain(domain), _tabWidget(nullptr), _graphicsTabId(-1), _midiTabId(-1), _pathsContainer(nullptr),
      _subToggleGroup(nullptr) {
	init();
}

OptionsDialog::~OptionsDialog() {
	delete _subToggleGroup;
}

// Runs from both constructors and again from clean(), so it must not assume a fresh object.
// Handlers and setters decide by null tests whether a widget exists. A new widget pointer
// therefore needs its reset here, or those tests would pass on a widget that clean() has already
// thrown out.
void OptionsDialog::init() {
	_soundFontButton = nullptr;
	_soundFontPath = nullptr;
	_soundFontClearButton = nullptr;
	_shaderPath = nullptr;
	_shaderClearButton = nullptr;
	_enableControlSettings = false;
	_touchpadCheckbox = nullptr;
	_kbdMouseSpeedDesc = nullptr;
	_kbdMouseSpeedSlider = nullptr;
	_kbdMouseSpeedLabel = nullptr;
	_joystickDeadzoneDesc = nullptr;
	_joystickDeadzoneSlider = nullptr;
	_joystickDeadzoneLabel = nullptr;
	_keymapperWidget = nullptr;
	_enableGraphicSettings = false;
	_gfxModePopUpDesc = nullptr;
	_gfxModePopUp = nullptr;
	_stretchModePopUpDesc = nullptr;
	_stretchModePopUp = nullptr;
	_scalerPopUpDesc = nullptr;
	_scalerPopUp = nullptr;
	_scaleFactorPopUp = nullptr;
	_shaderButton = nullptr;
	_fullscreenCheckbox = nullptr;
	_filteringCheckbox = nullptr;
	_aspectCheckbox = nullptr;
	_vsyncCheckbox = nullptr;
	_rendererTypePopUpDesc = nullptr;
	_rendererTypePopUp = nullptr;
	_antiAliasPopUpDesc = nullptr;
	_antiAliasPopUp = nullptr;
	_renderModePopUpDesc = nullptr;
	_renderModePopUp = nullptr;
	_rotationModePopUpDesc = nullptr;
	_rotationModePopUp = nullptr;
	_enableAudioSettings = false;
	_midiPopUpDesc = nullptr;
	_midiPopUp = nullptr;
	_oplPopUpDesc = nullptr;
	_oplPopUp = nullptr;
	_mt32DevicePopUpDesc = nullptr;
	_mt32DevicePopUp = nullptr;
	_gmDevicePopUpDesc = nullptr;
	_gmDevicePopUp = nullptr;
	_enableMIDISettings = false;
	_multiMidiCheckbox = nullptr;
	_midiGainDesc = nullptr;
	_midiGainSlider = nullptr;
	_midiGainLabel = nullptr;
	_enableMT32Settings = false;
	_mt32Checkbox = nullptr;
	_enableGSCheckbox = nullptr;
	_enableSubtitleSettings = false;
	_enableSubtitleToggle = false;
	_subToggleDesc = nullptr;
	_subToggleGroup = nullptr;
	_subToggleSubOnly = nullptr;
	_subToggleSpeechOnly = nullptr;
	_subToggleSubBoth = nullptr;
	_subSpeedDesc = nullptr;
	_subSpeedSlider = nullptr;
	_subSpeedLabel = nullptr;
	_enableVolumeSettings = false;
	_musicVolumeDesc = nullptr;
	_musicVolumeSlider = nullptr;
	_musicVolumeLabel = nullptr;
	_sfxVolumeDesc = nullptr;
	_sfxVolumeSlider = nullptr;
	_sfxVolumeLabel = nullptr;
	_speechVolumeDesc = nullptr;
	_speechVolumeSlider = nullptr;
	_speechVolumeLabel = nullptr;
	_muteCheckbox = nullptr;
	_backendOptions = nullptr;
	// Cleared before the lookup, so a domain without the key ends up with no options and
	// hasGuiOption() answers false for every code.
	_guioptions.clear();

	// Done here rather than while building, so the options are known before any widget is made or
	// any group setter asks for them.
	if (domainHasKey(Settings::kGuioptions)) {
		_guioptionsString = readString(Settings::kGuioptions);
		_guioptions = Common::parseGameGUIOptions(_guioptionsString);
	}
}

bool OptionsDialog::hasGuiOption(const char *code) const {
	return _guioptions.contains(code);
}

bool OptionsDialog::editsApplicationDomain() const {
	return _domain == Common::ConfigManager::kApplicationDomain;
}

// A width of exactly 320 still counts as low resolution; 321 does not.
bool OptionsDialog::isLowres() {
	return g_gui.getGUIWidth() <= 320;
}

// The "lowres" context lets a translation supply a shorter text for the same message on narrow
// screens.
Common::U32String OptionsDialog::lowresText(const char *message, bool lowres) {
	return lowres ? TransMan.getTranslation(message, "lowres") : _(message);
}

// The container is created with the tab widget as its parent, but its commands are directed to
// this dialog. That is how the reflow command passed in reaches handleCommand().
ScrollContainerWidget *OptionsDialog::addTabContainer(TabWidget *tab, const char *name, const char *layout,
                                                      uint32 reflowCmd) {
	ScrollContainerWidget *c = new ScrollContainerWidget(tab, name, layout, reflowCmd);
	c->setTarget(this);
	c->setBackgroundType(ThemeEngine::kWidgetBackgroundNo);
	return c;
}

// Changes just the label and the clear button; the configuration is not touched here. A cancelled
// browser, or a dialog without the path widget, leaves everything as it was.
void OptionsDialog::chooseSoundFont() {
	BrowserDialog browser(_("Select SoundFont"), false);
	if (browser.runModal() > 0 && _soundFontPath) {
		_soundFontPath->setLabel(browser.chosenNode().getPath());
		if (_soundFontClearButton)
			_soundFontClearButton->setEnabled(!_soundFontPath->getLabel().empty());
		g_gui.scheduleTopDialogRedraw();
	}
}

// --- reading and writing the domain ---

const Common::String &OptionsDialog::readString(const Common::String &key) const {
	return _domain.empty() ? ConfMan.get(key) : ConfMan.get(key, _domain);
}

int OptionsDialog::readInt(const Common::String &key) const {
	return ConfMan.getInt(key, _domain);
}

bool OptionsDialog::readBool(const Common::String &key) const {
	return ConfMan.getBool(key, _domain);
}

Common::Path OptionsDialog::readPath(const Common::String &key) const {
	return ConfMan.getPath(key, _domain);
}

bool OptionsDialog::domainHasKey(const Common::String &key) const {
	return _domain.empty() ? ConfMan.hasKey(key) : ConfMan.hasKey(key, _domain);
}

// Tells whether storing the value would change anything. Text that is present but does not parse
// as a boolean counts as different, even if readBool() happens to return the same value, so that
// it can be replaced by a proper one.
bool OptionsDialog::storedBoolDiffers(const Common::String &key, bool value) const {
	const Common::String &text = readString(key);
	bool parsed;
	return readBool(key) != value || (!text.empty() && !Common::parseBool(text, parsed));
}

// Compares both the number that is read and the text behind it. If the text is "12abc" and
// readInt() gives 12, a value of 12 still differs, because parsing stops at the "a".
bool OptionsDialog::storedIntDiffers(const Common::String &key, int value) const {
	const Common::String &text = readString(key);
	if (readInt(key) != value)
		return true;
	// The numbers already agree at this point, so an empty text is not treated as malformed.
	if (text.empty())
		return false;
	char *end = nullptr;
	// strtol reports overflow through errno but does not clear it on success, so an old error
	// would otherwise be taken for a new one.
	errno = 0;
	const long parsed = strtol(text.c_str(), &end, 0);
	// The comparison is made as long, so a text too big for int is not mistaken for the number it
	// would be cut down to.
	return errno != 0 || *end != '\0' || parsed != (long)value;
}

// True when the value equals one given for this run, which tells the write helpers to store
// nothing. A user who picks a different value makes this false, and the write goes through.
bool OptionsDialog::keepsValueOfThisRun(const Common::String &key, const Common::String &value, bool isBool) const {
	const auto same = [&](const Common::ConfigManager::Domain *d) {
		if (!d || !d->contains(key))
			return false;
		const Common::String &given = d->getVal(key);
		bool a, b;
		// Booleans are compared by meaning, so two spellings of the same truth value match. If
		// either text does not parse, the plain text comparison below decides; a and b are read
		// only after both were filled.
		if (isBool && Common::parseBool(given, a) && Common::parseBool(value, b))
			return a == b;
		return given == value;
	};
	// Reads with a domain name never see the transient domain, so only the session's values
	// can have reached this dialog's widgets there.
	return same(ConfMan.getDomain(Common::ConfigManager::kSessionDomain)) ||
	       (_domain.empty() && same(ConfMan.getDomain(Common::ConfigManager::kTransientDomain)));
}

void OptionsDialog::removeDomainKey(const Common::String &key) {
	// Without a domain name there is nothing to remove from. A key the domain does not hold
	// is left alone: removing it would also drop a value given for this run.
	const Common::ConfigManager::Domain *domain = _domain.empty() ? nullptr : ConfMan.getDomain(_domain);
	if (domain && domain->contains(key))
		ConfMan.removeKey(key, _domain);
}

// A widget still showing the value given on the command line for this run writes nothing,
// so that value never reaches the configuration file unasked.
void OptionsDialog::writeString(const Common::String &key, const Common::String &value) {
	if (keepsValueOfThisRun(key, value, false))
		return;
	if (_domain.empty())
		ConfMan.set(key, value);
	else
		ConfMan.set(key, value, _domain);
}

// Goes through the text comparison in writeString(). The number 5 matches a given "5" and is
// skipped, but a given "05" does not match and 5 is written.
void OptionsDialog::writeInt(const Common::String &key, int value) {
	writeString(key, Common::String::format("%i", value));
}

void OptionsDialog::writeBool(const Common::String &key, bool value) {
	if (!keepsValueOfThisRun(key, value ? "true" : "false", true))
		ConfMan.setBool(key, value, _domain);
}

void OptionsDialog::writePath(const Common::String &key, const Common::Path &value) {
	writeString(key, value.toConfig());
}

// --- the dialog's life ---

void OptionsDialog::open() {
	// The widgets must exist before the base class opens the dialog.
	build();
	Dialog::open();
	// Starts each showing at zero, so a positive result left from an earlier one cannot make
	// close() apply settings that were not confirmed.
	setResult(0);
}

// Applies before the base class closes, while the widgets can still be read. The OK command sets
// the result to 1 first; the close command leaves it at 0 and so discards the changes.
void OptionsDialog::close() {
	if (getResult() > 0)
		apply();
	Dialog::close();
}

// Empties the dialog and returns its fields to the state init() gives them, ready for another
// build().
void OptionsDialog::clean() {
	delete _subToggleGroup;
	_subToggleGroup = nullptr;
	// removeWidget() has to unlink the head of the list, since the loop ends only when the list is
	// empty. Widgets go to the GUI's trash instead of being deleted at once, because a rebuild can
	// start while one of them is still sending its reflow command.
	while (_firstWidget) {
		Widget *w = _firstWidget;
		removeWidget(w);
		g_gui.addToTrash(w, this);
	}
	init();
}

// Replaces all widgets and keeps the user on the same tab. Widget pointers held from before the
// call must not be used afterwards.
void OptionsDialog::rebuild() {
	// The reflow below leads back through setupGraphicsTab(), which can ask for a rebuild; the
	// flag stops that from recursing.
	if (_inRebuild)
		return;
	_inRebuild = true;
	const int currentTab = _tabWidget ? _tabWidget->getActiveTab() : -1;
	clean();
	build();
	reflowLayout();
	// The new build may have fewer tabs. With three tabs an old index of 2 is restored, while 3 is
	// ignored.
	if (_tabWidget && currentTab >= 0 && currentTab < _tabWidget->getTabCount())
		_tabWidget->setActiveTab(currentTab);
	setDefaultFocusedWidget();
	_inRebuild = false;
}

void OptionsDialog::reflowLayout() {
	// The title is chosen before the base class lays out the dialog, so the layout works with the
	// final text.
	if (_graphicsTabId != -1 && _tabWidget)
		_tabWidget->setTabTitle(_graphicsTabId, isLowres() ? _("GFX") : _("Graphics"));
	Dialog::reflowLayout();
	// Comes last because it may rebuild the dialog, which runs a complete nested reflow of its
	// own.
	setupGraphicsTab();
}

void OptionsDialog::handleTickle() {
	Dialog::handleTickle();
	if (_keymapperWidget)
		_keymapperWidget->handleTickle();
}

void OptionsDialog::handleOtherEvent(const Common::Event &event) {
	Dialog::handleOtherEvent(event);
	if (event.type == Common::EVENT_INPUT_CHANGED && _keymapperWidget)
		_keymapperWidget->handleInputChanged();
}

// Brings the graphics widgets in line with what the backend supports now. It runs on each reflow
// and on the graphics container's reflow command, so it must stand being repeated.
void OptionsDialog::setupGraphicsTab() {
	if (_graphicsTabId != -1) {
		// A feature that is present without its widget means the dialog was built before the
		// backend offered it. During a rebuild the test is skipped, so a build that still leaves
		// the widget out cannot loop.
		if (!_inRebuild && ((!_scalerPopUp && g_system->hasFeature(OSystem::kFeatureScalerPlugins)) ||
		                    (!_stretchModePopUp && g_system->hasFeature(OSystem::kFeatureStretchModes)) ||
		                    (!_aspectCheckbox && g_system->hasFeature(OSystem::kFeatureAspectCorrection)))) {
			rebuild();
			// The rebuilt dialog has every widget the backend asks for; its own setup ran in rebuild.
			return;
		}
		setGraphicSettingsState(_enableGraphicSettings);
	}
	// This checkbox stands for the whole graphics group. The graphics mode and render mode widgets
	// below are used without null tests, so build() has to create them whenever it creates the
	// checkbox.
	if (!_fullscreenCheckbox)
		return;

	_gfxModePopUpDesc->setVisible(true);
	_gfxModePopUp->setVisible(true);
	const bool stretch = g_system->hasFeature(OSystem::kFeatureStretchModes);
	if (_stretchModePopUpDesc) {
		_stretchModePopUpDesc->setVisible(stretch);
		_stretchModePopUp->setVisible(stretch);
	}
	const bool rotation = g_system->hasFeature(OSystem::kFeatureScreenRotation);
	if (_rotationModePopUpDesc) {
		_rotationModePopUpDesc->setVisible(rotation);
		_rotationModePopUp->setVisible(rotation);
	}
	_fullscreenCheckbox->setVisible(true);
	if (_filteringCheckbox)
		_filteringCheckbox->setVisible(g_system->hasFeature(OSystem::kFeatureLinearFiltering));
	if (_aspectCheckbox)
		_aspectCheckbox->setVisible(g_system->hasFeature(OSystem::kFeatureAspectCorrection));
	_renderModePopUpDesc->setVisible(true);
	_renderModePopUp->setVisible(true);
	const bool scalers = g_system->hasFeature(OSystem::kFeatureScalerPlugins);
	if (_scalerPopUpDesc) {
		_scalerPopUpDesc->setVisible(scalers);
		// The override colour marks a scaler or factor that was given for this run and does not
		// come from the stored settings.
		if (scalers && (ConfMan.hasKeyInTransientOrSession(Settings::kScaler) ||
		                ConfMan.hasKeyInTransientOrSession(Settings::kScaleFactor)))
			_scalerPopUpDesc->setFontColor(ThemeEngine::kFontColorOverride);
		_scalerPopUp->setVisible(scalers);
		_scaleFactorPopUp->setVisible(scalers);
	}
	const bool shaders = g_system->hasFeature(OSystem::kFeatureShaderPipeline);
	if (_shaderButton)
		_shaderButton->setEnabled(shaders);
	if (_shaderPath)
		_shaderPath->setEnabled(shaders);
	if (_shaderClearButton)
		_shaderClearButton->setVisible(shaders);
}

// --- group setters ---

static void enableAll(std::initializer_list<Widget *> widgets, bool enabled) {
	for (Widget *w : widgets) {
		if (w)
			w->setEnabled(enabled);
	}
}

void OptionsDialog::setGraphicSettingsState(bool enabled) {
	_enableGraphicSettings = enabled;
	enableAll({_gfxModePopUpDesc, _gfxModePopUp, _renderModePopUpDesc, _renderModePopUp}, enabled);
	if (_rotationModePopUp)
		enableAll({_rotationModePopUpDesc, _rotationModePopUp}, enabled);
	if (_rendererTypePopUp)
		enableAll({_rendererTypePopUpDesc, _rendererTypePopUp}, enabled);
	if (_antiAliasPopUp)
		enableAll({_antiAliasPopUpDesc, _antiAliasPopUp}, enabled);
	// Enabling needs both the caller's wish and the backend's feature; without the feature these
	// stay disabled even when the group is on.
	enableAll({_stretchModePopUpDesc, _stretchModePopUp},
	          enabled && g_system->hasFeature(OSystem::kFeatureStretchModes));
	enableAll({_scalerPopUpDesc, _scalerPopUp, _scaleFactorPopUp},
	          enabled && g_system->hasFeature(OSystem::kFeatureScalerPlugins));
	const bool shaders = g_system->hasFeature(OSystem::kFeatureShaderPipeline);
	enableAll({_shaderButton, _shaderPath}, shaders);
	if (_shaderClearButton)
		_shaderClearButton->setVisible(shaders);
	if (_filteringCheckbox && g_system->hasFeature(OSystem::kFeatureLinearFiltering))
		_filteringCheckbox->setEnabled(enabled);
	if (_fullscreenCheckbox)
		_fullscreenCheckbox->setEnabled(enabled && g_system->hasFeature(OSystem::kFeatureFullscreen));
	if (_aspectCheckbox && g_system->hasFeature(OSystem::kFeatureAspectCorrection))
		_aspectCheckbox->setEnabled(enabled && !hasGuiOption(GUIO_NOASPECT));
	if (_vsyncCheckbox && g_system->hasFeature(OSystem::kFeatureVerticalSync))
		_vsyncCheckbox->setEnabled(enabled);
}

void OptionsDialog::setAudioSettingsState(bool enabled) {
	_enableAudioSettings = enabled;
	enableAll({_midiPopUpDesc, _midiPopUp}, enabled);
	// A game that names its music drivers without AdLib has no use for an AdLib emulator.
	const bool namesDrivers = _guioptions.contains('\xC2');
	// The application-wide settings are not tied to one game, so there the emulator choice is
	// never ruled out by game options.
	const bool noAdLib = !editsApplicationDomain() && namesDrivers && !hasGuiOption(GUIO_MIDIADLIB);
	enableAll({_oplPopUpDesc, _oplPopUp}, enabled && !noAdLib);
}

void OptionsDialog::setMIDISettingsState(bool enabled) {
	if (hasGuiOption(GUIO_NOMIDI)) {
		// The flag is forced to false even if the caller passed true, so it agrees with the
		// disabled widgets.
		_enableMIDISettings = false;
		enableAll({_gmDevicePopUpDesc, _gmDevicePopUp, _soundFontButton, _soundFontPath, _soundFontClearButton,
		           _multiMidiCheckbox, _midiGainDesc, _midiGainSlider, _midiGainLabel},
		          false);
		return;
	}
	_enableMIDISettings = enabled;
	enableAll({_gmDevicePopUpDesc, _gmDevicePopUp, _soundFontButton, _soundFontPath, _multiMidiCheckbox, _midiGainDesc,
	           _midiGainSlider, _midiGainLabel},
	          enabled);
	// The clear button is left out of the list above because it also needs a path to clear.
	if (_soundFontClearButton)
		_soundFontClearButton->setEnabled(enabled && _soundFontPath && !_soundFontPath->getLabel().empty());
}

void OptionsDialog::setMT32SettingsState(bool enabled) {
	_enableMT32Settings = enabled;
	enableAll({_mt32DevicePopUpDesc, _mt32DevicePopUp, _mt32Checkbox, _enableGSCheckbox}, enabled);
}

// Works out each volume group from scratch out of the caller's wish, the mute box, the subtitle
// mode and the game options. The mute and subtitle handlers call it again with true to refresh the
// sliders after a change.
void OptionsDialog::setVolumeSettingsState(bool enabled) {
	_enableVolumeSettings = enabled;
	const bool muted = _muteCheckbox && _muteCheckbox->getState();
	bool music = enabled && !muted && !hasGuiOption(GUIO_NOMUSIC);
	bool sfx = enabled && !muted && !hasGuiOption(GUIO_NOSFX);
	bool speech = enabled && !muted;
	// With subtitles only, no speech is to be heard, so its volume has nothing to act on.
	if (_subToggleGroup && _subToggleGroup->getValue() == kSubtitleModeSubtitlesOnly)
		speech = false;
	if (hasGuiOption(GUIO_NOSPEECH) || hasGuiOption(GUIO_NOSPEECHVOLUME))
		speech = false;
	enableAll({_musicVolumeDesc, _musicVolumeSlider, _musicVolumeLabel}, music);
	enableAll({_sfxVolumeDesc, _sfxVolumeSlider, _sfxVolumeLabel}, sfx);
	enableAll({_speechVolumeDesc, _speechVolumeSlider, _speechVolumeLabel}, speech);
	// The mute box ignores its own state; otherwise ticking it would disable it and it could not
	// be unticked.
	enableAll({_muteCheckbox}, enabled);
}

// Choosing between speech and subtitles makes sense only if the game has both, while the speed
// needs subtitles alone. A game without speech therefore loses the toggle but keeps the speed
// slider.
void OptionsDialog::setSubtitleSettingsState(bool enabled) {
	_enableSubtitleSettings = enabled;
	_enableSubtitleToggle = enabled && !hasGuiOption(GUIO_NOSUBTITLES) && !hasGuiOption(GUIO_NOSPEECH);
	if (_subToggleGroup)
		_subToggleGroup->setEnabled(_enableSubtitleToggle);
	enableAll({_subToggleDesc}, _enableSubtitleToggle);
	enableAll({_subSpeedDesc, _subSpeedSlider, _subSpeedLabel}, enabled && !hasGuiOption(GUIO_NOSUBTITLES));
}

// --- value labels ---

void OptionsDialog::updateMusicVolume(int volume) {
	_musicVolumeLabel->setValue(volume);
	_musicVolumeSlider->setValue(volume);
	_musicVolumeLabel->markAsDirty();
	_musicVolumeSlider->markAsDirty();
}

void OptionsDialog::updateSfxVolume(int volume) {
	_sfxVolumeLabel->setValue(volume);
	_sfxVolumeSlider->setValue(volume);
	_sfxVolumeLabel->markAsDirty();
	_sfxVolumeSlider->markAsDirty();
}

void OptionsDialog::updateSpeechVolume(int volume) {
	_speechVolumeLabel->setValue(volume);
	_speechVolumeSlider->setValue(volume);
	_speechVolumeLabel->markAsDirty();
	_speechVolumeSlider->markAsDirty();
}

// --- commands ---

// The moved slider's label shows its value, its description loses the override colour.
static int volumeMoved(const SliderWidget *slider, StaticTextWidget *label, StaticTextWidget *desc) {
	const int v = slider->getValue();
	label->setValue(v);
	label->markAsDirty();
	desc->setFontColor(ThemeEngine::kFontColorNormal);
	return v;
}

// Widget commands change only what is shown, apart from apply and OK, which lead to apply().
// Unknown commands go on to the base class.
void OptionsDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	const bool linkMusic = hasGuiOption(GUIO_LINKMUSICTOSFX);
	const bool linkSpeech = hasGuiOption(GUIO_LINKSPEECHTOSFX);
	switch (cmd) {
		case kApplyCmd:
			// Leaves the result untouched, so the dialog stays open and a later close command does
			// not apply a second time.
			apply();
			break;
		case kOKCmd:
			// Must come before close(), which reads the result to decide whether to apply.
			setResult(1);
			close();
			break;
		case kCloseCmd:
			close();
			break;
		case kGraphicsTabContainerReflowCmd:
			setupGraphicsTab();
			break;
		case kMusicVolumeChanged:
			if (_musicVolumeSlider) {
				const int v = volumeMoved(_musicVolumeSlider, _musicVolumeLabel, _musicVolumeDesc);
				// Sound effects are the link between the other two volumes. Moving music to 100
				// sets effects to 100 if those two are linked, and speech follows only if it is
				// linked to effects as well.
				if (linkMusic) {
					updateSfxVolume(v);
					if (linkSpeech)
						updateSpeechVolume(v);
				}
			}
			break;
		case kSfxVolumeChanged:
			if (_sfxVolumeSlider) {
				const int v = volumeMoved(_sfxVolumeSlider, _sfxVolumeLabel, _sfxVolumeDesc);
				// Effects may be linked to either partner, so the two links are tested
				// independently here, not nested.
				if (linkMusic)
					updateMusicVolume(v);
				if (linkSpeech)
					updateSpeechVolume(v);
			}
			break;
		case kSpeechVolumeChanged:
			if (_speechVolumeSlider) {
				const int v = volumeMoved(_speechVolumeSlider, _speechVolumeLabel, _speechVolumeDesc);
				// Mirrors the music case: speech reaches music only by way of effects, so both
				// links are needed.
				if (linkSpeech) {
					updateSfxVolume(v);
					if (linkMusic)
						updateMusicVolume(v);
				}
			}
			break;
		case kMuteAllChanged:
			setVolumeSettingsState(true);
			break;
		case kSubtitleToggle:
			// A dialog may have the subtitle choice without volume sliders; then there is nothing
			// to refresh.
			if (_musicVolumeSlider)
				setVolumeSettingsState(true);
			break;
		case kSubtitleSpeedChanged:
			if (_subSpeedSlider) {
				_subSpeedLabel->setValue(_subSpeedSlider->getValue());
				_subSpeedLabel->markAsDirty();
			}
			break;
		case kMidiGainChanged:
			if (_midiGainSlider) {
				// The slider counts hundredths, so a position of 150 is shown as "1.50".
				_midiGainLabel->setLabel(
				    Common::U32String(Common::String::format("%.2f", _midiGainSlider->getValue() / 100.0)));
				_midiGainLabel->markAsDirty();
			}
			break;
		case kJoystickDeadzoneChanged:
			if (_joystickDeadzoneSlider) {
				_joystickDeadzoneLabel->setValue(_joystickDeadzoneSlider->getValue());
				_joystickDeadzoneLabel->markAsDirty();
			}
			break;
		case kKbdMouseSpeedChanged:
			if (_kbdMouseSpeedSlider) {
				// For a position outside the table the previous text stays.
				if (const char *label = kbdMouseSpeedLabel(_kbdMouseSpeedSlider->getValue()))
					_kbdMouseSpeedLabel->setLabel(_(label));
				_kbdMouseSpeedLabel->markAsDirty();
			}
			break;
		case kScalerPopUpCmd:
			// The cast restores the sign of the tag carried in the unsigned argument: 0xFFFFFFFF
			// becomes -1.
			updateScaleFactors((int32)data);
			g_gui.scheduleTopDialogRedraw();
			break;
		case kChooseShaderCmd: {
			// The browser starts from the configured shader, not from a choice shown in the label
			// but not yet applied.
			ShaderBrowserDialog browser(readPath(Settings::kShader));
			if (browser.runModal() > 0 && _shaderPath) {
				const Common::Path chosen = browser.getPath();
				_shaderPath->setLabel(chosen);
				if (_shaderClearButton)
					_shaderClearButton->setEnabled(!chosen.empty());
			}
			break;
		}
		case kClearShaderCmd:
			if (_shaderPath)
				_shaderPath->setLabel(Common::Path());
			if (_shaderClearButton)
				_shaderClearButton->setEnabled(false);
			break;
		case kClearSoundFontCmd:
			if (_soundFontPath)
				_soundFontPath->setLabel(Common::Path());
			if (_soundFontClearButton)
				_soundFontClearButton->setEnabled(false);
			break;
		default:
			Dialog::handleCommand(sender, cmd, data);
	}
}

} // namespace GUI
