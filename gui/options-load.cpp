// Loading a domain's settings into the options dialog's widgets, and the matching of music
// devices that loading and applying share.

#include "audio/fmopl.h"
#include "audio/musicplugin.h"
#include "base/music_manager.h"
#include "base/scaler_manager.h"
#include "common/config-manager.h"
#include "common/gui_options.h"
#include "common/rendermode.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/renderer.h"
#include "graphics/scalerplugin.h"
#include "gui/options.h"
#include "gui/remap-widget.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"

namespace GUI {

// The position of the named mode in the backend's list, ignoring case; -1 when none has it.
static int findModeByName(const OSystem::GraphicsMode *modes, const Common::String &name) {
	// A null list and an empty one both fall through to -1. The list ends at the first entry
	// without a name.
	for (int k = 0; modes && modes[k].name; ++k) {
		if (name.equalsIgnoreCase(modes[k].name))
			return k;
	}
	return -1;
}

// What the game itself lacks outranks the user's two switches: a game marked GUIO_NOSUBTITLES
// gives speech only even when subtitles is true. That option is tested first, so it also wins if
// GUIO_NOSPEECH is set as well.
int OptionsDialog::getSubtitleMode(bool subtitles, bool speechMute) {
	if (hasGuiOption(GUIO_NOSUBTITLES))
		return kSubtitleModeSpeechOnly;
	if (hasGuiOption(GUIO_NOSPEECH))
		return kSubtitleModeSubtitlesOnly;
	if (!subtitles && !speechMute)
		return kSubtitleModeSpeechOnly;
	if (subtitles && !speechMute)
		return kSubtitleModeBoth;
	if (subtitles && speechMute)
		return kSubtitleModeSubtitlesOnly;
	// What is left here is subtitles off with speech muted. The dialog has no button for that
	// pair, so it is reported and shown as subtitles only.
	warning("Wrong configuration: Both subtitles and speech are off. Assuming subtitles only");
	return kSubtitleModeSubtitlesOnly;
}

// Returns false when no device could be selected, and loadSound then picks a fallback entry
// itself. With an empty stored value the first device of preferredType is taken.
bool OptionsDialog::loadMusicDeviceSetting(PopUpWidget *popup, const Common::String &setting, int preferredType) {
	if (!popup)
		return false;
	if (editsApplicationDomain() && !domainHasKey(setting) && preferredType == 0)
		return false;
	// A game without its own key shows the device chosen in the application domain, read from
	// there directly.
	const Common::String value = (editsApplicationDomain() || domainHasKey(setting))
	                                 ? readString(setting)
	                                 : ConfMan.get(setting, Common::ConfigManager::kApplicationDomain);
	for (const Plugin *plugin : MusicMan.getPlugins()) {
		const MusicDevices devices = plugin->get<MusicPluginObject>().getDevices();
		for (const MusicDevice &d : devices) {
			const bool match = value.empty() ? (int)d.getMusicType() == preferredType : value == d.getCompleteId();
			if (match) {
				popup->setSelectedTag(d.getHandle());
				// The popup may leave out a device that the plugins report, because the tab
				// builders filter their lists. The result is therefore read back from the popup
				// instead of being assumed.
				return popup->getSelected() != -1;
			}
		}
	}
	return false;
}

void OptionsDialog::saveMusicDeviceSetting(PopUpWidget *popup, const Common::String &setting) {
	if (!popup)
		return;
	// The popup's tag is a device handle, while the configuration stores the complete id. The
	// devices are listed again to turn one into the other, the reverse of loadMusicDeviceSetting.
	const uint32 tag = popup->getSelectedTag();
	for (const Plugin *plugin : MusicMan.getPlugins()) {
		const MusicDevices devices = plugin->get<MusicPluginObject>().getDevices();
		for (const MusicDevice &d : devices) {
			if (d.getHandle() == tag) {
				writeString(setting, d.getCompleteId());
				return;
			}
		}
	}
	// No device carries the tag, so the domain's key is removed instead of keeping a stale device
	// id.
	removeDomainKey(setting);
}

void OptionsDialog::build() {
	// The game's options are parsed before the groups load, because loadGraphics and loadSound ask
	// hasGuiOption about them. Clearing first keeps a domain without the key from using an earlier
	// set.
	_guioptions.clear();
	if (domainHasKey(Settings::kGuioptions)) {
		_guioptionsString = readString(Settings::kGuioptions);
		_guioptions = Common::parseGameGUIOptions(_guioptionsString);
	}

	// Control group.
	if (g_system->hasFeature(OSystem::kFeatureTouchpadMouse) && _touchpadCheckbox &&
	    domainHasKey(Settings::kTouchpadMouseMode))
		_touchpadCheckbox->setState(g_system->getFeatureState(OSystem::kFeatureTouchpadMouse));
	if (g_system->hasFeature(OSystem::kFeaturePointerSpeed) && _kbdMouseSpeedSlider) {
		const int speed = readInt(Settings::kKbdmouseSpeed);
		// A stored speed that has no label moves neither the slider nor its text.
		if (const char *label = kbdMouseSpeedLabel(speed)) {
			_kbdMouseSpeedSlider->setValue(speed);
			_kbdMouseSpeedLabel->setLabel(_(label));
		}
	}
	if (g_system->hasFeature(OSystem::kFeatureJoystickDeadZone) && _joystickDeadzoneSlider) {
		const int deadzone = readInt(Settings::kJoystickDeadzone);
		_joystickDeadzoneSlider->setValue(deadzone);
		_joystickDeadzoneLabel->setValue(deadzone);
	}

	if (_keymapperWidget)
		_keymapperWidget->load();
	if (_backendOptions)
		_backendOptions->load();

	loadGraphics();
	loadSound();
}

void OptionsDialog::loadGraphics() {
	// addGraphicControls makes this checkbox without any condition, so a non-null pointer means
	// that the tab was built and that the graphics and render mode popups exist too. Widgets that
	// depend on a backend feature are tested separately.
	if (_fullscreenCheckbox) {
		_gfxModePopUp->setSelected(0);
		if (domainHasKey(Settings::kGfxMode)) {
			// Entries 0 and 1 are the default and the blank separator put there by appendModes, so
			// mode k of the backend sits at entry k + 2: the third mode, k = 2, is entry 4. An
			// unknown name leaves the default selected.
			const int k = findModeByName(g_system->getSupportedGraphicsModes(), readString(Settings::kGfxMode));
			if (k >= 0)
				_gfxModePopUp->setSelected(k + 2);
		}

		_renderModePopUp->setSelected(0);
		if (domainHasKey(Settings::kRenderMode)) {
			const Common::RenderMode mode = Common::parseRenderMode(readString(Settings::kRenderMode));
			// A mode without a code falls back to tag 0, which addGraphicControls gave to the
			// default entry.
			_renderModePopUp->setSelectedTag(Common::getRenderModeCode(mode) ? (uint32)mode : 0);
		}

		if (_rotationModePopUp && g_system->hasFeature(OSystem::kFeatureScreenRotation)) {
			_rotationModePopUp->setSelected(0);
			if (domainHasKey(Settings::kRotationMode)) {
				const int rotation = (int)Common::validateRotationMode(readInt(Settings::kRotationMode));
				_rotationModePopUp->setSelectedTag((uint32)rotation);
				// If the popup did not take the angle, tag 0 is chosen, which is the "No rotation"
				// entry and not the default one.
				if (_rotationModePopUp->getSelectedTag() != (uint32)rotation)
					_rotationModePopUp->setSelectedTag(0);
			}
		}

		if (g_system->hasFeature(OSystem::kFeatureFullscreen)) {
			_fullscreenCheckbox->setState(readBool(Settings::kFullscreen));
			_fullscreenCheckbox->setOverride(ConfMan.hasKeyInTransientOrSession(Settings::kFullscreen));
		} else {
			// A backend that cannot switch modes shows the box ticked and greyed, whatever the
			// configuration holds.
			_fullscreenCheckbox->setState(true);
			_fullscreenCheckbox->setEnabled(false);
		}
		if (_filteringCheckbox && g_system->hasFeature(OSystem::kFeatureLinearFiltering)) {
			_filteringCheckbox->setState(readBool(Settings::kFiltering));
			_filteringCheckbox->setOverride(ConfMan.hasKeyInTransientOrSession(Settings::kFiltering));
		}
		if (_aspectCheckbox && g_system->hasFeature(OSystem::kFeatureAspectCorrection)) {
			// A game that rules out aspect correction shows the box off and greyed, regardless of
			// the stored setting.
			if (hasGuiOption(GUIO_NOASPECT)) {
				_aspectCheckbox->setState(false);
				_aspectCheckbox->setEnabled(false);
			} else {
				_aspectCheckbox->setEnabled(true);
				_aspectCheckbox->setState(readBool(Settings::kAspectRatio));
			}
		}
		if (_vsyncCheckbox && g_system->hasFeature(OSystem::kFeatureVerticalSync)) {
			_vsyncCheckbox->setState(readBool(Settings::kVsync));
			_vsyncCheckbox->setOverride(ConfMan.hasKeyInTransientOrSession(Settings::kVsync));
		}
	}

	if (_stretchModePopUp) {
		if (!g_system->hasFeature(OSystem::kFeatureStretchModes)) {
			_stretchModePopUpDesc->setVisible(false);
			_stretchModePopUp->setVisible(false);
		} else {
			_stretchModePopUp->setSelected(0);
			if (domainHasKey(Settings::kStretchMode)) {
				const int k = findModeByName(g_system->getSupportedStretchModes(), readString(Settings::kStretchMode));
				if (k >= 0)
					_stretchModePopUp->setSelected(k + 2);
			}
		}
	}

	if (_scalerPopUp) {
		if (!g_system->hasFeature(OSystem::kFeatureScalerPlugins)) {
			_scalerPopUpDesc->setVisible(false);
			_scalerPopUp->setVisible(false);
			_scaleFactorPopUp->setVisible(false);
		} else {
			_scalerPopUp->setSelected(0);
			_scaleFactorPopUp->setSelected(0);
			// The scaler is stored by name but tagged by its index in the plugin list, so the name
			// has to be looked up here.
			if (domainHasKey(Settings::kScaler)) {
				const Common::String name = readString(Settings::kScaler);
				const PluginList &scalers = ScalerMan.getPlugins();
				for (uint i = 0; i < scalers.size(); ++i) {
					if (!name.equalsIgnoreCase(scalers[i]->get<ScalerPluginObject>().getName()))
						continue;
					_scalerPopUp->setSelectedTag(i);
					// This rebuilds the factor list and selects a factor of its own, so it must
					// run before the stored factor is applied.
					updateScaleFactors((int32)i);
					if (domainHasKey(Settings::kScaleFactor)) {
						const int factor = readInt(Settings::kScaleFactor);
						// The sign is tested before the cast, since -1 would become a huge
						// unsigned factor. An unsupported factor leaves the choice of
						// updateScaleFactors in place.
						if (factor > 0 && scalers[i]->get<ScalerPluginObject>().supportsFactor((uint)factor))
							_scaleFactorPopUp->setSelectedTag((uint32)factor);
					}
					break;
				}
			}
		}
	}

	if (_shaderPath) {
		const bool shaders = g_system->hasFeature(OSystem::kFeatureShaderPipeline);
		if (_shaderButton)
			_shaderButton->setEnabled(shaders);
		_shaderPath->setEnabled(shaders);
		if (_shaderClearButton)
			_shaderClearButton->setVisible(shaders);
		if (shaders) {
			Common::Path shader = readPath(Settings::kShader);
			if (ConfMan.hasKeyInTransientOrSession(Settings::kShader))
				_shaderPath->setFontColor(ThemeEngine::kFontColorOverride);
			// The stored word "default" means no shader, so it is turned into an empty path and
			// the widget shows its placeholder.
			if (shader == Common::Path("default"))
				shader = Common::Path();
			// Clearing applies to the domain's own key, so an inherited shader is displayed with
			// the button greyed.
			if (_shaderClearButton)
				_shaderClearButton->setEnabled(!shader.empty() && domainHasKey(Settings::kShader));
			_shaderPath->setLabel(shader);
		}
	}

	if (_rendererTypePopUp) {
		_rendererTypePopUp->setEnabled(true);
		_rendererTypePopUp->setSelectedTag(Graphics::Renderer::parseTypeCode(readString(Settings::kRenderer)));
	}
	if (_antiAliasPopUp) {
		_antiAliasPopUp->setEnabled(true);
		// A missing key gives -1, which is kept apart from 0 because 0 is the "Disabled" entry.
		_antiAliasPopUp->setSelectedTag(domainHasKey(Settings::kAntialiasing) ? (uint32)readInt(Settings::kAntialiasing)
		                                                                      : (uint32)-1);
	}
}

void OptionsDialog::loadSound() {
	// A greyed device popup is not loaded. The same test guards the GM and MT-32 popups below,
	// which the builders disable in a game's dialog.
	if (_midiPopUp && _midiPopUp->isEnabled()) {
		if (!loadMusicDeviceSetting(_midiPopUp, Settings::kMusicDriver))
			_midiPopUp->setSelected(0);
	}
	if (_oplPopUp) {
		OPL::Config::DriverId id = OPL::Config::parse(readString(Settings::kOplDriver));
		// A negative id means the stored name is not a known driver, and the automatic one is
		// shown instead.
		if (id < 0)
			id = OPL::Config::parse("auto");
		// The cast through uint8 has to match the one in addAudioControls, or ids would not find
		// their popup tags.
		_oplPopUp->setSelectedTag((uint32)(uint8)id);
	}

	if (_multiMidiCheckbox) {
		if (_gmDevicePopUp && _gmDevicePopUp->isEnabled()) {
			// The fallback is entry 1, because appendMidiDevices puts the "don't use" entry first.
			// The MT-32 popup below falls back to entry 0, so it is off unless chosen.
			if (!loadMusicDeviceSetting(_gmDevicePopUp, Settings::kGmDevice))
				_gmDevicePopUp->setSelected(1);
		}
		_multiMidiCheckbox->setState(readBool(Settings::kMultiMidi));
		_multiMidiCheckbox->setOverride(ConfMan.hasKeyInTransientOrSession(Settings::kMultiMidi));

		if (_soundFontPath) {
			Common::Path soundFont = readPath(Settings::kSoundfont);
			if (ConfMan.hasKeyInTransientOrSession(Settings::kSoundfont))
				_soundFontPath->setFontColor(ThemeEngine::kFontColorOverride);
			// A game shows only its own SoundFont, not the global one.
			if (!soundFont.empty() && !domainHasKey(Settings::kSoundfont))
				soundFont = Common::Path();
			_soundFontPath->setLabel(soundFont);
			if (_soundFontClearButton)
				_soundFontClearButton->setEnabled(!soundFont.empty());
		}

		if (_midiGainSlider) {
			_midiGainSlider->setValue(readInt(Settings::kMidiGain));
			// The gain is kept in hundredths: a slider value of 250 is shown as 2.50.
			_midiGainLabel->setLabel(
			    Common::U32String(Common::String::format("%.2f", _midiGainSlider->getValue() / 100.0)));
			if (ConfMan.hasKeyInTransientOrSession(Settings::kMidiGain) && _midiGainDesc)
				_midiGainDesc->setFontColor(ThemeEngine::kFontColorOverride);
		}
	}

	if (_mt32DevicePopUp) {
		if (_mt32DevicePopUp->isEnabled() && !loadMusicDeviceSetting(_mt32DevicePopUp, Settings::kMt32Device))
			_mt32DevicePopUp->setSelected(0);
		if (_mt32Checkbox) {
			_mt32Checkbox->setState(readBool(Settings::kNativeMt32));
			_mt32Checkbox->setOverride(ConfMan.hasKeyInTransientOrSession(Settings::kNativeMt32));
		}
		if (_enableGSCheckbox) {
			_enableGSCheckbox->setState(readBool(Settings::kEnableGs));
			_enableGSCheckbox->setOverride(ConfMan.hasKeyInTransientOrSession(Settings::kEnableGs));
		}
	}

	// addVolumeControls makes the three sliders and their labels together, so testing one of them
	// is enough.
	if (_musicVolumeSlider) {
		const int music = readInt(Settings::kMusicVolume);
		const int sfx = readInt(Settings::kSfxVolume);
		const int speech = readInt(Settings::kSpeechVolume);
		_musicVolumeSlider->setValue(music);
		_musicVolumeLabel->setValue(music);
		_sfxVolumeSlider->setValue(sfx);
		_sfxVolumeLabel->setValue(sfx);
		_speechVolumeSlider->setValue(speech);
		_speechVolumeLabel->setValue(speech);
		if (_muteCheckbox) {
			if (domainHasKey(Settings::kMute)) {
				_muteCheckbox->setState(readBool(Settings::kMute));
			} else {
				_muteCheckbox->setState(false);
				// Without a domain name: the active game's domain, else the application's.
				ConfMan.setBool(Settings::kMute, false);
			}
		}
	}

	if (_subToggleGroup) {
		_subToggleGroup->setValue(getSubtitleMode(readBool(Settings::kSubtitles), readBool(Settings::kSpeechMute)));
		if (_subSpeedSlider) {
			const int max = _subSpeedSlider->getMaxValue();
			const int speed = readInt(Settings::kTalkspeed);
			// Clamped first: a hand-edited value must not overflow the scaling.
			const int clamped = speed < 0 ? 0 : (speed > 255 ? 255 : speed);
			// Scales the stored 0 to 255 onto the slider's range, with 127 added to round to the
			// nearest step. With a maximum of 9, a speed of 128 gives (1152 + 127) / 255 = 5, and
			// 255 gives 9. With a maximum of 255 the value is unchanged.
			const int v = (max * clamped + 127) / 255;
			_subSpeedSlider->setValue(v);
			_subSpeedLabel->setValue(v);
		}
	}
}

} // namespace GUI
