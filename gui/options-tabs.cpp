// The tab builders of the options dialogs: each creates its group's widgets under the given
// layout prefix, fills its popups and marks the group as present.

#include "audio/fmopl.h"
#include "audio/mididrv.h"
#include "audio/musicplugin.h"
#include "backends/keymapper/keymapper.h"
#include "base/music_manager.h"
#include "base/scaler_manager.h"
#include "common/config-manager.h"
#include "common/events.h"
#include "common/gui_options.h"
#include "common/rendermode.h"
#include "common/translation.h"
#include "engines/achievements.h"
#include "graphics/renderer.h"
#include "graphics/scalerplugin.h"
#include "gui/gui-manager.h"
#include "gui/options.h"
#include "gui/remap-widget.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/scrollcontainer.h"

namespace GUI {

// A text translated in the "lowres" context in low-resolution mode, else without one.
static Common::U32String byMode(const char *text) {
	return OptionsDialog::isLowres() ? _c(text, "lowres") : _(text);
}

static StaticTextWidget *addDesc(GuiObject *boss, const Common::String &name, const Common::U32String &text,
                                 const Common::ConfigKey &temporaryKey,
                                 const Common::U32String &tooltip = Common::U32String()) {
	StaticTextWidget *desc = new StaticTextWidget(boss, name, text, tooltip);
	// The label in front of the control carries the override colour, showing that the value in
	// force comes from the transient or session settings and not from the saved domain.
	if (ConfMan.hasKeyInTransientOrSession(temporaryKey))
		desc->setFontColor(ThemeEngine::kFontColorOverride);
	return desc;
}

// The default entry and the blank separator must stay the first two, because loadGraphics finds a
// mode by its position plus 2. A null list leaves just these two entries.
static void appendModes(PopUpWidget *popup, const OSystem::GraphicsMode *modes) {
	popup->appendEntry(_("<default>"));
	popup->appendEntry(Common::U32String());
	for (; modes && modes->name; ++modes)
		popup->appendEntry(byMode(modes->description), (uint32)modes->id);
}

// The widgets are made empty here and get their values later in loadGraphics. Those that depend on
// a backend feature are not made without it, and the loader tests their pointers for that reason.
void OptionsDialog::addGraphicControls(GuiObject *boss, const Common::String &prefix) {
	const bool lowres = isLowres();

	_gfxModePopUpDesc = addDesc(boss, prefix + "grModePopupDesc", _("Graphics mode:"), Settings::kGfxMode);
	_gfxModePopUp = new PopUpWidget(boss, prefix + "grModePopup");
	appendModes(_gfxModePopUp, g_system->getSupportedGraphicsModes());

	// A game lists only the render modes its options name; the global options list all.
	const bool gameNamesRenderModes = _guioptions.contains('\xC1');
	const Common::U32String renderTip = _("Special dithering modes supported by some games");
	_renderModePopUpDesc =
	    addDesc(boss, prefix + "grRenderPopupDesc", _("Render mode:"), Settings::kRenderMode, renderTip);
	_renderModePopUp = new PopUpWidget(boss, prefix + "grRenderPopup", renderTip);
	// The default entry needs the explicit tag 0, since loadGraphics selects by that tag when the
	// stored mode is unknown.
	_renderModePopUp->appendEntry(_("<default>"), 0);
	_renderModePopUp->appendEntry(Common::U32String());
	for (const Common::RenderModeDescription *rm = Common::g_renderModes; rm->code; ++rm) {
		// A mode without a code can't be matched against a game's options, so it is left out of a
		// game's list. A game that names no render modes is left with the default entry alone.
		const Common::String code = Common::getRenderModeGUIO(rm->id);
		if (editsApplicationDomain() || (gameNamesRenderModes && !code.empty() && _guioptions.contains(code)))
			_renderModePopUp->appendEntry(byMode(rm->description), (uint32)rm->id);
	}

	if (g_system->hasFeature(OSystem::kFeatureStretchModes)) {
		_stretchModePopUpDesc =
		    addDesc(boss, prefix + "grStretchModePopupDesc", _("Stretch mode:"), Settings::kStretchMode);
		_stretchModePopUp = new PopUpWidget(boss, prefix + "grStretchModePopup");
		appendModes(_stretchModePopUp, g_system->getSupportedStretchModes());
	}

	if (g_system->hasFeature(OSystem::kFeatureScalerPlugins)) {
		_scalerPopUpDesc = new StaticTextWidget(boss, prefix + "grScalerPopupDesc", _("Scaler:"));
		_scalerPopUp = new PopUpWidget(boss, prefix + "grScalerPopup", Common::U32String(), kScalerPopUpCmd);
		_scalerPopUp->appendEntry(_("<default>"));
		_scalerPopUp->appendEntry(Common::U32String());
		const PluginList &scalers = ScalerMan.getPlugins();
		// The tag is the index in the plugin list, which is the number updateScaleFactors expects.
		// The popup sends kScalerPopUpCmd so that a change of scaler can be noticed.
		for (uint i = 0; i < scalers.size(); ++i)
			_scalerPopUp->appendEntry(byMode(scalers[i]->get<ScalerPluginObject>().getPrettyName()), i);
		_scaleFactorPopUp = new PopUpWidget(boss, prefix + "grScaleFactorPopup");
		// The factor popup is filled at once so that it is not blank before loading. A tag of
		// (uint32)-1 becomes -1 in the cast, which updateScaleFactors takes as no particular
		// scaler.
		updateScaleFactors((int32)_scalerPopUp->getSelectedTag());
	}

	if (g_system->hasFeature(OSystem::kFeatureScreenRotation)) {
		_rotationModePopUpDesc =
		    addDesc(boss, prefix + "grRotationModePopupDesc", _("Rotation mode:"), Settings::kRotationMode);
		_rotationModePopUp = new PopUpWidget(boss, prefix + "grRotationModePopup");
		// The default entry has no angle, while "No rotation" has tag 0. That keeps an unset key
		// apart from a stored 0. The other tags are the angles as stored, so 90 selects
		// "Clockwise".
		_rotationModePopUp->appendEntry(_("<default>"));
		_rotationModePopUp->appendEntry(Common::U32String());
		_rotationModePopUp->appendEntry(byMode("No rotation"), 0);
		_rotationModePopUp->appendEntry(byMode("Clockwise"), 90);
		_rotationModePopUp->appendEntry(byMode("180 degrees"), 180);
		_rotationModePopUp->appendEntry(byMode("Counter-clockwise"), 270);
	}

	const Common::U32String shaderTip = _("Specifies path to the shader used for scaling the game screen");
	_shaderButton = new ButtonWidget(boss, prefix + "grShaderButton",
	                                 lowres ? _c("Shader Path:", "lowres") : _("Shader:"), shaderTip, kChooseShaderCmd);
	_shaderPath = new PathWidget(boss, prefix + "grShader", Common::Path(), _c("None", "shader"), shaderTip);
	_shaderClearButton = addClearButton(boss, prefix + "grShaderClearButton", kClearShaderCmd);
	// The three shader widgets exist even without shader support. The button and path are then
	// greyed and the clear button hidden, and loadGraphics repeats this when it fills them.
	const bool shaders = g_system->hasFeature(OSystem::kFeatureShaderPipeline);
	_shaderButton->setEnabled(shaders);
	_shaderPath->setEnabled(shaders);
	_shaderClearButton->setVisible(shaders);

	// Keep this one free of any feature test: loadGraphics takes its presence as the sign that the
	// whole tab was built.
	_fullscreenCheckbox = new CheckboxWidget(boss, prefix + "grFullscreenCheckbox", _("Fullscreen mode"),
	                                         Common::U32String(), kFullscreenToggled);
	if (g_system->hasFeature(OSystem::kFeatureVerticalSync))
		_vsyncCheckbox = new CheckboxWidget(
		    boss, prefix + "grVSyncCheckbox", _("V-Sync"),
		    _("Wait for the vertical sync to refresh the screen in order to prevent tearing artifacts"));

	const Common::Array<Graphics::RendererTypeDescription> renderers = Graphics::Renderer::getAvailableTypes();
	// With no renderer to choose from, the popup is not made and its pointer tells loadGraphics to
	// skip the setting.
	if (!renderers.empty()) {
		_rendererTypePopUpDesc =
		    new StaticTextWidget(boss, prefix + "grRendererTypePopupDesc", byMode("Game 3D Renderer:"));
		_rendererTypePopUp = new PopUpWidget(boss, prefix + "grRendererTypePopup");
		_rendererTypePopUp->appendEntry(_("<default>"), Graphics::kRendererTypeDefault);
		_rendererTypePopUp->appendEntry(Common::U32String());
		for (const Graphics::RendererTypeDescription &r : renderers)
			_rendererTypePopUp->appendEntry(byMode(r.description), r.type);
	}

	const Common::Array<int32> levels = g_system->listAntiAliasingLevels();
	if (!levels.empty()) {
		_antiAliasPopUpDesc = new StaticTextWidget(boss, prefix + "grAntiAliasPopupDesc", _("3D Anti-aliasing:"));
		_antiAliasPopUp = new PopUpWidget(boss, prefix + "grAntiAliasPopup");
		_antiAliasPopUp->appendEntry(_("<default>"));
		_antiAliasPopUp->appendEntry(Common::U32String());
		// "Disabled" is offered even when the backend lists only real levels. A level of 4 becomes
		// the entry "4x" with tag 4, and that number is what loadGraphics selects by.
		_antiAliasPopUp->appendEntry(_("Disabled"), 0);
		for (int32 level : levels)
			_antiAliasPopUp->appendEntry(Common::String::format("%dx", (int)level), (uint32)level);
	}

	if (g_system->hasFeature(OSystem::kFeatureLinearFiltering))
		_filteringCheckbox = new CheckboxWidget(boss, prefix + "grFilteringCheckbox", _("Filter graphics"),
		                                        _("Use linear filtering when scaling graphics"));
	if (g_system->hasFeature(OSystem::kFeatureAspectCorrection))
		_aspectCheckbox = new CheckboxWidget(boss, prefix + "grAspectCheckbox", _("Aspect ratio correction"),
		                                     _("Correct aspect ratio for games"));

	_enableGraphicSettings = true;
}

// Takes a scaler's index in the plugin list, which is also its tag in the scaler popup. It may be
// called repeatedly, so the old entries are dropped before the new ones go in. Without a factor
// popup it does nothing.
void OptionsDialog::updateScaleFactors(int32 scalerIndex) {
	if (!_scaleFactorPopUp)
		return;
	_scaleFactorPopUp->clearEntries();
	const PluginList &scalers = ScalerMan.getPlugins();
	// The default and separator entries lead here with a negative index. No scaler is known then,
	// so the list is a single default entry. The negative test also protects the array access
	// below.
	if (scalerIndex < 0 || scalerIndex >= (int32)scalers.size()) {
		_scaleFactorPopUp->appendEntry(_("<default>"));
		_scaleFactorPopUp->setSelected(0);
		return;
	}
	const ScalerPluginObject &scaler = scalers[scalerIndex]->get<ScalerPluginObject>();
	for (uint factor : scaler.getSupportedFactors())
		_scaleFactorPopUp->appendEntry(Common::String::format("%dx", factor), factor);
	// For the scaler now in use, the factor in use is preselected; for another one, its own
	// default. If scaler 2 is running at 3x, picking scaler 2 selects 3x, while picking scaler 1
	// selects what that scaler prefers.
	if (g_system->getScaler() == (uint)scalerIndex)
		_scaleFactorPopUp->setSelectedTag(g_system->getScaleFactor());
	else
		_scaleFactorPopUp->setSelectedTag(scaler.getDefaultFactor());
}

// --- sound ---

// Whether the audio tab's music device popup offers the device.
static bool offersMusicDevice(const MusicDevice &d, const Common::String &guioptions, bool appDomain) {
	// The rules below are tried in order and the first that fits offers the device. A device that
	// fits none of them is left out of the popup.
	const bool gameNamesTypes = guioptions.contains('\xC2');
	const MusicType type = d.getMusicType();
	const Common::String code = MidiDriver::musicTypeToGuiOptions(type);
	// In the global options, types outside the range from MT_C64 to MT_MACINTOSH are offered
	// without further tests. Those inside it must pass the later rules.
	if (appDomain && !(type >= MT_C64 && type <= MT_MACINTOSH))
		return true;
	// A game whose options name no music types puts no limit on the list, so it gets all devices.
	if (!appDomain && !gameNamesTypes)
		return true;
	if (!code.empty() && guioptions.contains(code))
		return true;
	// A game that lists MT-32 music is also offered General MIDI devices, even when it doesn't
	// name that type.
	if (code.contains(GUIO_MIDIGM) && guioptions.contains(GUIO_MIDIMT32))
		return true;
	// The automatic and the null device are offered whatever the game names, so the user can still
	// leave the choice to the program or turn music off.
	return d.getMusicDriverId() == "auto" || d.getMusicDriverId() == "null";
}

void OptionsDialog::addAudioControls(GuiObject *boss, const Common::String &prefix) {
	const bool app = editsApplicationDomain();
	// The global setting is worded as a preference, while in a game's dialog it names the device
	// itself.
	const Common::U32String label =
	    app ? byMode(isLowres() ? "Preferred dev.:" : "Preferred device:") : byMode("Music device:");
	const Common::U32String tooltip = app ? _("Specifies preferred sound device or sound card emulator")
	                                      : _("Specifies output sound device or sound card emulator");
	_midiPopUpDesc = new StaticTextWidget(boss, prefix + "auMidiPopupDesc", label, tooltip);
	_midiPopUp =
	    new PopUpWidget(boss, prefix + "auMidiPopup", _("Specifies output sound device or sound card emulator"));
	for (const Plugin *plugin : MusicMan.getPlugins()) {
		const MusicDevices devices = plugin->get<MusicPluginObject>().getDevices();
		for (const MusicDevice &d : devices) {
			// The handle is the tag that loadMusicDeviceSetting and saveMusicDeviceSetting compare
			// with, so another kind of tag here would break both.
			if (offersMusicDevice(d, _guioptions, app))
				_midiPopUp->appendEntry(_(d.getCompleteName()), d.getHandle());
		}
	}

	const Common::U32String oplTip = _("AdLib is used for music in many games");
	_oplPopUpDesc = addDesc(boss, prefix + "auOPLPopupDesc", _("AdLib emulator:"), Settings::kOplDriver, oplTip);
	_oplPopUp = new PopUpWidget(boss, prefix + "auOPLPopup", oplTip);
	// The list ends at an entry without a name. The id goes through uint8 just as in loadSound, so
	// that both sides produce the same tag.
	for (const OPL::Config::DriverEntry *e = OPL::Config::getAvailable(); e->name; ++e)
		_oplPopUp->appendEntry(_(e->description), (uint32)(uint8)e->id);

	_enableAudioSettings = true;
}

// The GM and MT-32 popups: "don't use" for the null device, "first available" for the
// automatic one, then the MIDI devices by name (MT-32 devices only when mt32 is set).
static void appendMidiDevices(PopUpWidget *popup, const Common::U32String &none, bool mt32) {
	// The devices are walked twice so that the "don't use" entry comes first whatever the order of
	// the plugins. loadSound relies on this when it falls back to a fixed position. Both passes
	// list the devices afresh and keep nothing between them.
	for (int pass = 0; pass < 2; ++pass) {
		for (const Plugin *plugin : MusicMan.getPlugins()) {
			const MusicDevices devices = plugin->get<MusicPluginObject>().getDevices();
			for (const MusicDevice &d : devices) {
				if (pass == 0) {
					if (d.getMusicDriverId() == "null")
						popup->appendEntry(none, d.getHandle());
				} else if (d.getMusicType() <= MT_MACINTOSH) {
					// Types up to MT_MACINTOSH are not MIDI devices. Of these, only the automatic
					// one gets an entry, and the rest are passed over.
					if (d.getMusicDriverId() == "auto")
						popup->appendEntry(_("Use first available device"), d.getHandle());
				} else if (mt32 || d.getMusicType() != MT_MT32) {
					// With mt32 set, the other MIDI devices are listed next to the MT-32 ones, so
					// the MT-32 popup holds at least what the GM popup does.
					popup->appendEntry(d.getCompleteName(), d.getHandle());
				}
			}
		}
	}
}

void OptionsDialog::addMIDIControls(GuiObject *boss, const Common::String &prefix) {
	_gmDevicePopUpDesc = new StaticTextWidget(boss, prefix + "auPrefGmPopupDesc", _("GM device:"),
	                                          _("Specifies default sound device for General MIDI output"));
	_gmDevicePopUp = new PopUpWidget(boss, prefix + "auPrefGmPopup");
	appendMidiDevices(_gmDevicePopUp, _("Don't use General MIDI music"), false);
	// The GM device is chosen in the global options. In a game's dialog the popup is visible but
	// greyed, and loadSound leaves a greyed popup unloaded.
	if (!editsApplicationDomain()) {
		_gmDevicePopUpDesc->setEnabled(false);
		_gmDevicePopUp->setEnabled(false);
	}

	const Common::U32String fontTip = _("SoundFont is supported by some audio cards, FluidSynth and Timidity");
	_soundFontButton =
	    new ButtonWidget(boss, prefix + "mcFontButton", byMode("SoundFont:"), fontTip, kChooseSoundFontCmd);
	// An empty path does not mean that no SoundFont is used if the configuration has a default for
	// the key, so the placeholder says "Default" in that case.
	const Common::U32String placeholder =
	    ConfMan.hasDefault(Settings::kSoundfont) ? _("Default") : _c("None", "soundfont");
	_soundFontPath = new PathWidget(boss, prefix + "mcFontPath", Common::Path(), placeholder, fontTip);
	_soundFontClearButton = addClearButton(boss, prefix + "mcFontClearButton", kClearSoundFontCmd);

	// loadSound takes this checkbox as the sign that the MIDI tab exists, and loads the GM device,
	// SoundFont and gain under it.
	_multiMidiCheckbox = new CheckboxWidget(boss, prefix + "mcMixedCheckbox", _("Mixed AdLib/MIDI mode"),
	                                        _("Use both MIDI and AdLib sound generation"));
	_midiGainDesc = new StaticTextWidget(boss, prefix + "mcMidiGainText", _("MIDI gain:"));
	_midiGainSlider = new SliderWidget(boss, prefix + "mcMidiGainSlider", Common::U32String(), kMidiGainChanged);
	// The range is in hundredths, so 0 to 1000 stands for a gain of 0.00 to 10.00. The label's
	// "1.00" is only a start text until loadSound writes the real value.
	_midiGainSlider->setMinValue(0);
	_midiGainSlider->setMaxValue(1000);
	_midiGainLabel = new StaticTextWidget(boss, prefix + "mcMidiGainLabel", Common::U32String("1.00"));

	_enableMIDISettings = true;
}

void OptionsDialog::addMT32Controls(GuiObject *boss, const Common::String &prefix) {
	_mt32DevicePopUpDesc =
	    new StaticTextWidget(boss, prefix + "auPrefMt32PopupDesc", _("MT-32 device:"),
	                         _("Specifies default sound device for Roland MT-32/LAPC1/CM32l/CM64 output"));
	_mt32DevicePopUp = new PopUpWidget(boss, prefix + "auPrefMt32Popup");
	_mt32Checkbox = new CheckboxWidget(
	    boss, prefix + "mcMt32Checkbox",
	    isLowres() ? _c("True Roland MT-32 (no GM emulation)", "lowres")
	               : _("True Roland MT-32 (disable GM emulation)"),
	    _("Check if you want to use your real hardware Roland-compatible sound device connected to your computer"));
	_enableGSCheckbox =
	    new CheckboxWidget(boss, prefix + "mcGSCheckbox", _("Roland GS device (enable MT-32 mappings)"),
	                       _("Check if you want to enable patch mappings to emulate an MT-32 on a Roland GS device"));
	appendMidiDevices(_mt32DevicePopUp, _("Don't use Roland MT-32 music"), true);
	// As with the GM device, a game's dialog shows this choice without letting it be changed. The
	// two checkboxes above stay usable there.
	if (!editsApplicationDomain()) {
		_mt32DevicePopUpDesc->setEnabled(false);
		_mt32DevicePopUp->setEnabled(false);
	}
	_enableMT32Settings = true;
}

void OptionsDialog::addVolumeControls(GuiObject *boss, const Common::String &prefix) {
	// One row describes the widgets of one volume. The last three fields point at the dialog's own
	// members, so the loop can store each new widget where loadSound will look for it. The key is
	// held by reference, which is fine because the table lives no longer than this call.
	struct Row {
		const char *desc, *slider, *label, *text;
		const Common::ConfigKey &key;
		uint32 cmd;
		bool tip;
		StaticTextWidget **descMember;
		SliderWidget **sliderMember;
		StaticTextWidget **labelMember;
	};
	// The texts are plain strings here and are translated in the loop by byMode, which picks the
	// context for the current resolution.
	const Row rows[] = {{"vcMusicText", "vcMusicSlider", "vcMusicLabel", _s("Music volume:"), Settings::kMusicVolume,
	                     kMusicVolumeChanged, false, &_musicVolumeDesc, &_musicVolumeSlider, &_musicVolumeLabel},
	                    {"vcSfxText", "vcSfxSlider", "vcSfxLabel", _s("SFX volume:"), Settings::kSfxVolume,
	                     kSfxVolumeChanged, true, &_sfxVolumeDesc, &_sfxVolumeSlider, &_sfxVolumeLabel},
	                    {"vcSpeechText", "vcSpeechSlider", "vcSpeechLabel", _s("Speech volume:"),
	                     Settings::kSpeechVolume, kSpeechVolumeChanged, false, &_speechVolumeDesc, &_speechVolumeSlider,
	                     &_speechVolumeLabel}};
	for (const Row &r : rows) {
		const Common::U32String tip = r.tip ? _("Special sound effects volume") : Common::U32String();
		*r.descMember = addDesc(boss, prefix + r.desc, byMode(r.text), r.key, tip);
		SliderWidget *slider = new SliderWidget(boss, prefix + r.slider, tip, r.cmd);
		// The three volumes share the range 0 to 256, so the stored values go to the sliders
		// without any scaling.
		slider->setMinValue(0);
		slider->setMaxValue(256);
		*r.sliderMember = slider;
		*r.labelMember = new StaticTextWidget(boss, prefix + r.label, Common::U32String("100%"), Common::U32String(),
		                                      ThemeEngine::kFontStyleDefault, Common::kLangUnknown, false);
		// The mute box is made inside the loop, right after the music row, so it comes before the
		// SFX and speech widgets in the order of creation.
		if (r.cmd == kMusicVolumeChanged)
			_muteCheckbox = new CheckboxWidget(boss, prefix + "vcMuteCheckbox", _("Mute all"), Common::U32String(),
			                                   kMuteAllChanged);
	}
	_enableVolumeSettings = true;
}

// The caller chooses the slider's top value. loadSound reads it back to scale the stored 0 to 255,
// so a coarse slider and a fine one can share the same setting.
void OptionsDialog::addSubtitleControls(GuiObject *boss, const Common::String &prefix, int maxSliderVal) {
	const bool lowres = isLowres();
	_subToggleDesc = new StaticTextWidget(boss, prefix + "subToggleDesc", byMode("Text and speech:"));
	// The dialog holds the group through its own pointer, so a rebuild must delete the previous
	// one before making another. On the first build the pointer is expected to be null, and
	// deleting null does nothing. The buttons below must be made afterwards, since they join the
	// new group.
	delete _subToggleGroup;
	_subToggleGroup = new RadiobuttonGroup(boss, kSubtitleToggle);
	// The buttons' values are the kSubtitleMode constants that getSubtitleMode returns, which lets
	// loadSound select a button by handing that result to the group. In low resolution the label
	// is shortened and the tooltip carries the longer text.
	_subToggleSpeechOnly =
	    new RadiobuttonWidget(boss, prefix + "subToggleSpeechOnly", _subToggleGroup, kSubtitleModeSpeechOnly,
	                          lowres ? _c("Spch", "lowres") : _("Speech"), lowres ? _("Speech") : Common::U32String());
	_subToggleSubOnly = new RadiobuttonWidget(
	    boss, prefix + "subToggleSubOnly", _subToggleGroup, kSubtitleModeSubtitlesOnly,
	    lowres ? _c("Subs", "lowres") : _("Subtitles"), lowres ? _("Subtitles") : Common::U32String());
	_subToggleSubBoth = new RadiobuttonWidget(boss, prefix + "subToggleSubBoth", _subToggleGroup, kSubtitleModeBoth,
	                                          lowres ? _c("Both", "lowres") : _("Both"),
	                                          lowres ? _("Show subtitles and play speech") : Common::U32String());

	_subSpeedDesc = addDesc(boss, prefix + "subSubtitleSpeedDesc", byMode("Subtitle speed:"), Settings::kTalkspeed);
	// The toggle's label was made without addDesc, so the override colour is set here, following
	// the subtitles key.
	if (ConfMan.hasKeyInTransientOrSession(Settings::kSubtitles))
		_subToggleDesc->setFontColor(ThemeEngine::kFontColorOverride);
	_subSpeedSlider =
	    new SliderWidget(boss, prefix + "subSubtitleSpeedSlider", Common::U32String(), kSubtitleSpeedChanged);
	_subSpeedLabel =
	    new StaticTextWidget(boss, prefix + "subSubtitleSpeedLabel", Common::U32String("100%"), Common::U32String(),
	                         ThemeEngine::kFontStyleDefault, Common::kLangUnknown, false);
	_subSpeedSlider->setMinValue(0);
	_subSpeedSlider->setMaxValue(maxSliderVal);

	_enableSubtitleSettings = true;
	_enableSubtitleToggle = true;
}

void OptionsDialog::addControlControls(GuiObject *boss, const Common::String &prefix) {
	// The feature tests here match those in build, which loads a control only if the backend has
	// the feature and the widget exists.
	if (g_system->hasFeature(OSystem::kFeatureTouchpadMouse))
		_touchpadCheckbox = new CheckboxWidget(boss, prefix + "grTouchpadCheckbox", _("Touchpad mouse mode"));
	if (g_system->hasFeature(OSystem::kFeaturePointerSpeed)) {
		const Common::U32String tip = _("Speed for keyboard/joystick mouse pointer control");
		_kbdMouseSpeedDesc = new StaticTextWidget(boss, prefix + "grKbdMouseSpeedDesc", byMode("Pointer Speed:"), tip);
		_kbdMouseSpeedSlider = new SliderWidget(boss, prefix + "grKbdMouseSpeedSlider", tip, kKbdMouseSpeedChanged);
		_kbdMouseSpeedLabel =
		    new StaticTextWidget(boss, prefix + "grKbdMouseSpeedLabel", Common::U32String("  "), Common::U32String(),
		                         ThemeEngine::kFontStyleDefault, Common::kLangUnknown, false);
		// The slider position is the stored speed itself, and build asks kbdMouseSpeedLabel for
		// the text that goes with it. The label is blank until then.
		_kbdMouseSpeedSlider->setMinValue(0);
		_kbdMouseSpeedSlider->setMaxValue(7);
	}
	if (g_system->hasFeature(OSystem::kFeatureJoystickDeadZone)) {
		const Common::U32String tip = _("Analog joystick Deadzone");
		_joystickDeadzoneDesc =
		    new StaticTextWidget(boss, prefix + "grJoystickDeadzoneDesc", byMode("Joy Deadzone:"), tip);
		_joystickDeadzoneSlider =
		    new SliderWidget(boss, prefix + "grJoystickDeadzoneSlider", tip, kJoystickDeadzoneChanged);
		_joystickDeadzoneLabel =
		    new StaticTextWidget(boss, prefix + "grJoystickDeadzoneLabel", Common::U32String("  "), Common::U32String(),
		                         ThemeEngine::kFontStyleDefault, Common::kLangUnknown, false);
		// The lowest position is 1, so the slider can't be used to choose a dead zone of 0. Unlike
		// the pointer speed, the value is shown as a plain number.
		_joystickDeadzoneSlider->setMinValue(1);
		_joystickDeadzoneSlider->setMaxValue(10);
	}
	_enableControlSettings = true;
}

void OptionsDialog::addKeyMapperControls(GuiObject *boss, const Common::String &prefix,
                                         const Common::Array<Common::Keymap *> &keymaps, const Common::String &domain) {
	// The event manager may be missing, and it may have no mapper, so both are checked before use.
	Common::Keymapper *mapper = g_system->getEventManager() ? g_system->getEventManager()->getKeymapper() : nullptr;
	if (mapper) {
		// The keymaps take their bindings from the given domain before the widget below is made,
		// so the widget is handed keymaps that are already set up.
		for (Common::Keymap *keymap : keymaps)
			mapper->initKeymap(keymap, ConfMan.getDomain(domain));
	}
	_keymapperWidget = new Common::RemapWidget(boss, prefix + "Container", keymaps);
}

// With a mapper present the list is left alone. Without one the keymaps are deleted here, so the
// caller must own them and must not have passed them on yet.
void OptionsDialog::dropKeymapsWithoutMapper(Common::Array<Common::Keymap *> &keymaps) {
	Common::EventManager *events = g_system->getEventManager();
	if (events && events->getKeymapper())
		return;
	for (Common::Keymap *keymap : keymaps)
		delete keymap;
	// The pointers are dangling after the loop, so the list is emptied before the caller sees it
	// again.
	keymaps.clear();
}

// --- achievements and statistics ---

Common::Array<Common::U32String> OptionsDialog::wrapComment(const Common::U32String &comment, uint n) {
	Common::Array<Common::U32String> pieces;
	// Without the test for 0 the cut below would advance by nothing and the loop might not end. A
	// comment that fits, even an empty one, comes back as a single piece.
	if (n == 0 || comment.size() <= n) {
		pieces.push_back(comment);
		return pieces;
	}
	uint start = 0;
	// A line after a space may hold n - 1 characters more; the first, and one after a cut, n.
	uint window = n;
	while (comment.size() - start > window) {
		// Searches backwards from the end of the window and stops just after the last space in it.
		// With n = 5, "ab cdefgh" stops at 3, behind the space, and gives "ab". The next window
		// has no space, so "cdefg" is cut off and "h" remains.
		uint space = start + window;
		while (space > start && comment[space - 1] != ' ')
			--space;
		if (space > start) {
			// The space itself is dropped: the piece ends before it and the next line starts after
			// it. Since space is greater than start, the loop moves on by at least one character.
			pieces.push_back(comment.substr(start, space - 1 - start));
			start = space;
			window = n - 1;
		} else {
			// No space in reach: the run is cut at a line's length.
			pieces.push_back(comment.substr(start, n));
			// This can't pass the end of the text: more than window characters were left, and
			// window is at least n - 1, so at least n remain. The unsigned subtraction in the loop
			// condition therefore doesn't wrap.
			start += n;
			// A cut just before a space breaks there.
			const bool atSpace = start < comment.size() && comment[start] == ' ';
			// With n = 5, "abcde fg" is cut after "abcde" and the space is skipped, so the next
			// line is "fg" and not " fg".
			start += atSpace ? 1 : 0;
			window = atSpace ? n - 1 : n;
		}
	}
	pieces.push_back(comment.substr(start));
	return pieces;
}

void OptionsDialog::addAchievementsControls(GuiObject *boss, const Common::String &prefix) {
	ScrollContainerWidget *container = new ScrollContainerWidget(boss, prefix + "Container", "", 0);
	container->setBackgroundType(ThemeEngine::kWidgetBackgroundNo);

	const uint16 total = AchMan.getAchievementCount();
	const int16 lineHeight = (int16)g_gui.xmlEval()->getVar("Globals.Line.Height");
	// Widths and line lengths grow with the GUI scale from a base at scale 1. In low resolution a
	// scale of 1.5 gives a width of 480 * 0.5 + 250 = 490 and lines of 70 characters.
	const float s = g_gui.getScaleFactor();
	const bool lowres = isLowres();
	int16 width, wrap, indent, progressWidth;
	if (lowres) {
		width = (int16)(480 * (s - 1) + 250);
		wrap = (int16)(60 * (s - 1) + 40);
		indent = 20;
		progressWidth = 130;
	} else {
		width = (int16)(800 * (s - 1) + 440);
		// Keeps a margin beside the list. At scale 2 the width would be 1240; on an overlay 1280
		// wide that leaves 40, so it becomes 1280 - 200 = 1080.
		if (g_system->getOverlayWidth() - width < 100)
			width = (int16)(g_system->getOverlayWidth() - 100 * s);
		wrap = (int16)(80 * (s - 1) + 70);
		indent = (int16)(30 * s);
		progressWidth = 240;
	}
	const int16 ySmallStep = lineHeight / 3;
	// The list starts at the fourth line height, leaving room above it for the heading and the
	// progress bar. Those are made last, because the number unlocked is known only after the
	// loops.
	int16 y = 4 * lineHeight;
	int unlocked = 0, hidden = 0;

	// Adds one achievement at y and moves y down past it. The variable is captured by reference,
	// so the calls stack their entries below each other. The checkbox is disabled because it only
	// shows a state.
	auto list = [&](const Common::AchievementDescription &a, bool achieved) {
		CheckboxWidget *box = new CheckboxWidget(container, lineHeight, y, width, lineHeight, a.title.decode());
		box->setEnabled(false);
		box->setState(achieved);
		y += lineHeight;
		if (!a.comment.empty()) {
			// The line length is raised to at least 1, since a negative number would turn into a
			// huge unsigned one and 0 would switch wrapping off.
			for (const Common::U32String &piece : wrapComment(a.comment.decode(), wrap > 0 ? (uint)wrap : 1)) {
				new StaticTextWidget(container, lineHeight + indent, y, width - indent, lineHeight, piece,
				                     Graphics::kTextAlignStart, Common::U32String(), ThemeEngine::kFontStyleNormal);
				y += lineHeight;
			}
		}
		y += ySmallStep;
	};
	// Unlocked achievements are listed first, in a pass of their own. The hidden flag is not
	// looked at here, so a hidden achievement is shown once it has been unlocked.
	for (uint16 i = 0; i < total; ++i) {
		const Common::AchievementDescription *a = AchMan.getAchievementDescription(i);
		if (a && AchMan.isAchieved(a->id)) {
			++unlocked;
			list(*a, true);
		}
	}
	for (uint16 i = 0; i < total; ++i) {
		const Common::AchievementDescription *a = AchMan.getAchievementDescription(i);
		if (!a || AchMan.isAchieved(a->id))
			continue;
		// A hidden achievement that is still locked is only counted, so its title and comment are
		// not given away.
		if (a->hidden)
			++hidden;
		else
			list(*a, false);
	}
	// At this point y is just below the last entry, so the note closes the list.
	if (hidden > 0)
		new StaticTextWidget(container, lineHeight, y, width, lineHeight,
		                     Common::U32String::format(_("%d hidden achievements remaining"), hidden),
		                     Graphics::kTextAlignStart);
	// With no achievements there is neither a heading nor a bar, whose range would otherwise run
	// from 0 to 0.
	if (total > 0) {
		new StaticTextWidget(container, lineHeight, lineHeight, width, lineHeight,
		                     Common::U32String::format(_("Achievements unlocked: %d/%d"), unlocked, (int)total),
		                     Graphics::kTextAlignStart);
		// The slider serves as a progress bar and is disabled so that it can't be dragged. With 3
		// of 12 unlocked it stands at 3 in a range of 0 to 12.
		SliderWidget *progress = new SliderWidget(container, lineHeight, 2 * lineHeight, progressWidth, lineHeight);
		progress->setMinValue(0);
		progress->setMaxValue(total);
		progress->setValue(unlocked);
		progress->setEnabled(false);
	}
}

void OptionsDialog::addStatisticsControls(GuiObject *boss, const Common::String &prefix) {
	ScrollContainerWidget *container = new ScrollContainerWidget(boss, prefix + "Container", "", 0);
	container->setBackgroundType(ThemeEngine::kWidgetBackgroundNo);

	const uint16 count = AchMan.getStatCount();
	const int16 lineHeight = (int16)g_gui.xmlEval()->getVar("Globals.Line.Height");
	// The container has already been made, so the tab still has its empty scroll area when there
	// are no statistics.
	if (count == 0)
		return;
	const int16 width = isLowres() ? 240 : 410;
	// A third of a line separates the rows: a line height of 16 gives a step of 16 + 5 = 21.
	const int16 step = lineHeight + lineHeight / 3;
	int16 y = lineHeight;
	for (uint16 i = 0; i < count; ++i) {
		const Common::StatDescription *stat = AchMan.getStatDescription(i);
		// A missing description is skipped before y moves, so it leaves no gap between the rows.
		if (!stat)
			continue;
		// A statistic without a comment is shown under its id. Both choices are strings inside the
		// description, so the reference needs no copy.
		const Common::String &name = stat->comment.empty() ? stat->id : stat->comment;
		// The line is put together from the encoded strings and decoded as a whole when the widget
		// is made.
		const Common::String line = Common::String::format("%s: %s", name.c_str(), AchMan.getStatRaw(stat->id).c_str());
		new StaticTextWidget(container, lineHeight, y, width, lineHeight, line.decode(), Graphics::kTextAlignStart);
		y += step;
	}
}

} // namespace GUI
