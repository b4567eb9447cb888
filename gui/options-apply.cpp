// Writing the options dialog's widgets back into its domain, and reconfiguring the running
// graphics backend when the dialog edits the application domain.

#include "audio/fmopl.h"
#include "backends/keymapper/keymapper.h"
#include "base/scaler_manager.h"
#include "common/config-manager.h"
#include "common/palette-manager.h"
#include "common/rendermode.h"
#include "common/translation.h"
#include "graphics/managed_surface.h"
#include "graphics/renderer.h"
#include "graphics/scalerplugin.h"
#include "graphics/test_card.h"
#include "gui/gui-manager.h"
#include "gui/message.h"
#include "gui/options.h"
#include "gui/remap-widget.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"

namespace GUI {

// The mode whose id is the tag, or null.
static const OSystem::GraphicsMode *findModeById(const OSystem::GraphicsMode *modes, int id) {
	// A null list is accepted, and the entry with a null name ends the list.
	for (; modes && modes->name; ++modes) {
		if (modes->id == id)
			return modes;
	}
	return nullptr;
}

// The popup's selected tag as a signed value; -1 without a selection.
static int32 selectedTag(const PopUpWidget *popup) {
	// No selection and a tag of 0xFFFFFFFF both come out as -1, so callers treat negative results
	// as no real choice.
	return popup->getSelected() >= 0 ? (int32)popup->getSelectedTag() : -1;
}

// The keys that are dropped together when the domain has no graphics settings of its own. The
// shader key is missing here because apply() stores or removes it itself.
static const Common::ConfigKey *const kGraphicsKeys[] = {
    &Settings::kFullscreen,   &Settings::kFiltering, &Settings::kAspectRatio,  &Settings::kGfxMode,
    &Settings::kStretchMode,  &Settings::kScaler,    &Settings::kScaleFactor,  &Settings::kRenderMode,
    &Settings::kRotationMode, &Settings::kRenderer,  &Settings::kAntialiasing, &Settings::kVsync};

// Copies the graphics widgets into the domain without touching the backend. The result tells
// apply() whether a stored value changed in a way that calls for a graphics transaction. The
// fullscreen checkbox is used without a test, so the caller has to make sure that it exists.
bool OptionsDialog::applyGraphics() {
	bool changed = false;
	if (!_enableGraphicSettings) {
		for (const Common::ConfigKey *key : kGraphicsKeys)
			removeDomainKey(*key);
		return false;
	}

	// The comparison has to come before the write: afterwards the stored value and the box agree
	// and the change would go unnoticed.
	auto storeCheckbox = [&](CheckboxWidget *box, const Common::ConfigKey &key) {
		if (storedBoolDiffers(key, box->getState())) {
			writeBool(key, box->getState());
			box->setOverride(false);
			changed = true;
		}
	};
	const bool aspectFeature = _aspectCheckbox && g_system->hasFeature(OSystem::kFeatureAspectCorrection);
	if (_filteringCheckbox && g_system->hasFeature(OSystem::kFeatureLinearFiltering))
		storeCheckbox(_filteringCheckbox, Settings::kFiltering);
	storeCheckbox(_fullscreenCheckbox, Settings::kFullscreen);
	// The aspect ratio is written further down whether or not it differs, so a difference must be
	// noted before that happens.
	if (aspectFeature && storedBoolDiffers(Settings::kAspectRatio, _aspectCheckbox->getState()))
		changed = true;
	if (_vsyncCheckbox && g_system->hasFeature(OSystem::kFeatureVerticalSync))
		storeCheckbox(_vsyncCheckbox, Settings::kVsync);
	if (aspectFeature)
		writeBool(Settings::kAspectRatio, _aspectCheckbox->getState());

	// Graphics and stretch modes: a mode the backend lists, else the key goes.
	auto storeMode = [&](PopUpWidget *popup, StaticTextWidget *desc, const Common::ConfigKey &key,
	                     const OSystem::GraphicsMode *modes, bool currentIsDefault) {
		// The choice is stored by the mode's name, not by its id, since the transaction later
		// hands the name to the backend. A negative tag, or one the backend does not list, leaves
		// mode null and leads to the removal of the key.
		const int32 tag = selectedTag(popup);
		const OSystem::GraphicsMode *mode = tag >= 0 ? findModeById(modes, tag) : nullptr;
		if (desc)
			desc->setFontColor(ThemeEngine::kFontColorNormal);
		if (mode) {
			if (readString(key) != mode->name) {
				writeString(key, mode->name);
				changed = true;
			}
		} else {
			// Going back to the default counts as a change only if the backend is running
			// something else at the moment. With the default mode already active, dropping the key
			// needs no transaction.
			removeDomainKey(key);
			if (!currentIsDefault)
				changed = true;
		}
	};
	storeMode(_gfxModePopUp, _gfxModePopUpDesc, Settings::kGfxMode, g_system->getSupportedGraphicsModes(),
	          g_system->getGraphicsMode() == g_system->getDefaultGraphicsMode());

	if (_renderModePopUp) {
		const int32 tag = selectedTag(_renderModePopUp);
		if (tag >= 0) {
			// Tag 0 stands for no particular render mode and is stored as an empty string, while a
			// negative tag leaves the key as it was. The flag for a change is not raised, as the
			// transaction does not read this key.
			const char *code = tag == 0 ? nullptr : Common::getRenderModeCode((Common::RenderMode)tag);
			const Common::String text = code ? code : "";
			if (tag == 0 || readString(Settings::kRenderMode) != text) {
				writeString(Settings::kRenderMode, text);
				if (_renderModePopUpDesc)
					_renderModePopUpDesc->setFontColor(ThemeEngine::kFontColorNormal);
			}
		}
	}

	if (_rotationModePopUp && g_system->hasFeature(OSystem::kFeatureScreenRotation)) {
		const int32 tag = selectedTag(_rotationModePopUp);
		if (tag >= 0) {
			// Writes when the domain has no rotation of its own or has a different one. Choosing
			// tag 0 in a domain without the key therefore still stores 0 explicitly.
			if (!(domainHasKey(Settings::kRotationMode) && !storedIntDiffers(Settings::kRotationMode, tag))) {
				writeInt(Settings::kRotationMode, tag);
				if (_rotationModePopUpDesc)
					_rotationModePopUpDesc->setFontColor(ThemeEngine::kFontColorNormal);
				changed = true;
			}
		} else if (domainHasKey(Settings::kRotationMode)) {
			// Without a selection the key goes, which is a change only because it was there
			// before.
			removeDomainKey(Settings::kRotationMode);
			changed = true;
		}
	}

	if (_stretchModePopUp && g_system->hasFeature(OSystem::kFeatureStretchModes))
		storeMode(_stretchModePopUp, _stretchModePopUpDesc, Settings::kStretchMode,
		          g_system->getSupportedStretchModes(),
		          g_system->getStretchMode() == g_system->getDefaultStretchMode());

	if (_scalerPopUp && g_system->hasFeature(OSystem::kFeatureScalerPlugins)) {
		const PluginList &scalers = ScalerMan.getPlugins();
		const int32 index = selectedTag(_scalerPopUp);
		// The popup's tag is an index into the plugin list, so it is checked against the list's
		// size before use. The configuration gets the scaler's name, which does not depend on the
		// order of the plugins.
		if (index >= 0 && index < (int32)scalers.size()) {
			const Common::String name = scalers[index]->get<ScalerPluginObject>().getName();
			if (readString(Settings::kScaler) != name) {
				writeString(Settings::kScaler, name);
				_scalerPopUpDesc->setFontColor(ThemeEngine::kFontColorNormal);
				changed = true;
			}
			const int32 factor = selectedTag(_scaleFactorPopUp);
			if (storedIntDiffers(Settings::kScaleFactor, factor)) {
				writeInt(Settings::kScaleFactor, factor);
				_scalerPopUpDesc->setFontColor(ThemeEngine::kFontColorNormal);
				changed = true;
			}
		} else {
			// The factor belongs to the scaler, so both keys go together. As with the modes, this
			// is a change only if the backend is away from its default scaler or factor.
			removeDomainKey(Settings::kScaler);
			removeDomainKey(Settings::kScaleFactor);
			_scalerPopUpDesc->setFontColor(ThemeEngine::kFontColorNormal);
			if (g_system->getScaler() != g_system->getDefaultScaler() ||
			    g_system->getScaleFactor() != g_system->getDefaultScaleFactor())
				changed = true;
		}
	}

	// Neither the renderer nor the antialiasing level raises the flag for a change, because the
	// transaction reads neither key.
	if (_rendererTypePopUp) {
		const int32 tag = selectedTag(_rendererTypePopUp);
		if (tag == 0)
			removeDomainKey(Settings::kRenderer);
		else
			writeString(Settings::kRenderer, Graphics::Renderer::getTypeCode((Graphics::RendererType)(uint32)tag));
	}
	if (_antiAliasPopUp) {
		const int32 tag = selectedTag(_antiAliasPopUp);
		// Only -1 means no setting; a level of 0 is a real choice and is stored as such.
		if (tag != -1)
			writeInt(Settings::kAntialiasing, tag);
		else
			removeDomainKey(Settings::kAntialiasing);
	}
	return changed;
}

// Shows a test card at 320x240 with the new shader already active and asks whether to keep it.
// Only the default button, answer 0, returns true. The alternative button and a countdown that
// runs out both answer 1, and Escape can answer -1, so a user who cannot read the picture gets the
// old shader back by waiting.
bool OptionsDialog::testGraphicsSettings() {
	g_system->beginGFXTransaction();
	g_system->initSize(320, 240);
	g_system->endGFXTransaction();

	if (Graphics::ManagedSurface *card = Graphics::renderTestCard(320, 240)) {
		// The card brings its own colours, 256 entries of three bytes each or 768 bytes in all,
		// which a backend with a palette needs in order to show it correctly.
		if (PaletteManager *palette = g_system->getPaletteManager()) {
			byte colors[256 * 3];
			card->grabPalette(colors, 0, 256);
			palette->setPalette(colors, 0, 256);
		}
		g_system->copyRectToScreen(card->getPixels(), card->pitch, 0, 0, 320, 240);
		g_system->updateScreen();
		delete card;
	}

	CountdownMessageDialog question(
	    _("A test pattern should be displayed.\nDo you want to keep these shader scaler settings?"), 10000, _("Yes"),
	    _("No"), Graphics::kTextAlignCenter, _("Reverting automatically in %d seconds"));
	// Restricts drawing to the question while it runs, so the options dialog beneath does not
	// cover the card. The flag belongs to the whole GUI and has to be reset as soon as the dialog
	// returns.
	g_gui.setDisplayTopDialogOnly(true);
	const int result = question.runModal();
	g_gui.setDisplayTopDialogOnly(false);

	// Wipes the test card so that nothing of it remains behind the dialogs.
	g_system->fillScreen(0);
	g_system->updateScreen();
	return result == 0;
}

// Puts the earlier shader back into the domain and makes the widgets agree with it. An empty path
// and "default" both count as no shader: the label is then blank and the clear button disabled.
// This mirrors apply(), which turns a blank label into "default".
void OptionsDialog::restoreShader(const Common::Path &previousShader) {
	writePath(Settings::kShader, previousShader);
	const bool shown = !previousShader.empty() && previousShader != Common::Path("default");
	if (_shaderPath)
		_shaderPath->setLabel(shown ? previousShader : Common::Path());
	if (_shaderClearButton)
		_shaderClearButton->setEnabled(shown);
}

// Hands the stored settings to the backend in one transaction, so they take effect together and
// failures come back as one set of bits. apply() must have written the domain first, since the
// values are read from the configuration and not from the widgets. Where the backend refuses a
// setting handled below, the stored value is put back to match what is really running. The
// previous shader is passed in because its key has already been overwritten by now.
void OptionsDialog::applyGraphicsTransaction(const Common::Path &previousShader) {
	g_system->beginGFXTransaction();
	// An absent name leaves that setting as the backend has it.
	const Common::String &gfxMode = readString(Settings::kGfxMode);
	if (!gfxMode.empty())
		g_system->setGraphicsMode(gfxMode.c_str());
	const Common::String &stretchMode = readString(Settings::kStretchMode);
	if (!stretchMode.empty())
		g_system->setStretchMode(stretchMode.c_str());
	const Common::String &scaler = readString(Settings::kScaler);
	if (!scaler.empty())
		g_system->setScaler(scaler.c_str(), readInt(Settings::kScaleFactor));
	g_system->setRotationMode(readInt(Settings::kRotationMode));
	const Common::Path shader = readPath(Settings::kShader);
	if (!shader.empty())
		g_system->setShader(shader);
	static const struct {
		const Common::ConfigKey *key;
		OSystem::Feature feature;
	} kSwitches[] = {{&Settings::kAspectRatio, OSystem::kFeatureAspectCorrection},
	                 {&Settings::kFullscreen, OSystem::kFeatureFullscreen},
	                 {&Settings::kFiltering, OSystem::kFeatureLinearFiltering},
	                 {&Settings::kVsync, OSystem::kFeatureVerticalSync}};
	for (const auto &s : kSwitches) {
		// A switch that is not configured at all is left out, so the backend keeps its present
		// state for it.
		if (ConfMan.hasKey(*s.key))
			g_system->setFeatureState(s.feature, readBool(*s.key));
	}
	const int result = g_system->endGFXTransaction();
	// Comes after the transaction and before any dialog is opened, so that the GUI has caught up
	// with a changed screen by the time it draws a message box.
	g_gui.checkScreenChange();

	// Several bits may be set at once. If, for instance, the aspect ratio and vsync both fail,
	// both keys are corrected and a single box lists two reasons under the heading.
	if (result != OSystem::kTransactionSuccess) {
		Common::U32String message = _("Failed to apply some of the graphic options changes:");
		auto restoreMode = [&](const Common::ConfigKey &key, const OSystem::GraphicsMode *modes, int current) {
			// The backend reports the active mode as an id, but the key holds a name, so the id is
			// looked up first. An id that is not in the list leaves the key alone.
			if (const OSystem::GraphicsMode *mode = findModeById(modes, current))
				writeString(key, mode->name);
		};
		if (result & OSystem::kTransactionModeFailed) {
			restoreMode(Settings::kGfxMode, g_system->getSupportedGraphicsModes(), g_system->getGraphicsMode());
			message += Common::U32String("\n") + _("the video mode could not be changed");
		}
		if (result & OSystem::kTransactionStretchFailed) {
			restoreMode(Settings::kStretchMode, g_system->getSupportedStretchModes(), g_system->getStretchMode());
			message += Common::U32String("\n") + _("the stretch mode could not be changed");
		}
		// Ties each failure bit to the key to correct, the feature that tells the real state and
		// the reason to show. The reasons are only marked for translation here and are translated
		// when the message is put together, as the table is static. A further on/off setting needs
		// a row here as well as in kSwitches.
		static const struct {
			OSystem::TransactionError bit;
			const Common::ConfigKey *key;
			OSystem::Feature feature;
			const char *reason;
		} kFailures[] = {{OSystem::kTransactionAspectFailed, &Settings::kAspectRatio, OSystem::kFeatureAspectCorrection,
		                  _s("the aspect ratio setting could not be changed")},
		                 {OSystem::kTransactionFullscreenFailed, &Settings::kFullscreen, OSystem::kFeatureFullscreen,
		                  _s("the fullscreen setting could not be changed")},
		                 {OSystem::kTransactionFilteringFailed, &Settings::kFiltering, OSystem::kFeatureLinearFiltering,
		                  _s("the filtering setting could not be changed")},
		                 {OSystem::kTransactionVSyncFailed, &Settings::kVsync, OSystem::kFeatureVerticalSync,
		                  _s("the vsync setting could not be changed")}};
		for (const auto &f : kFailures) {
			if (result & f.bit) {
				writeBool(*f.key, g_system->getFeatureState(f.feature));
				message += Common::U32String("\n") + _(f.reason);
			}
		}
		if (result & OSystem::kTransactionShaderFailed) {
			restoreShader(previousShader);
			message += Common::U32String("\n") + _("the shader could not be changed");
		}
		MessageDialog dialog(message);
		dialog.runModal();
		// A failed transaction ends here, so the shader question is not asked after it.
		return;
	}

	// The user is asked only about a shader that is both new and real: keeping the old one or
	// going to "default" needs no confirmation. The test stands last in the condition because it
	// takes over the screen and waits for an answer.
	const Common::Path newShader = domainHasKey(Settings::kShader) ? readPath(Settings::kShader) : Common::Path();
	if (newShader != previousShader && !newShader.empty() && newShader != Common::Path("default") &&
	    !testGraphicsSettings()) {
		// The key has to be restored before the second transaction, which reads the shader back
		// from it.
		restoreShader(previousShader);
		g_system->beginGFXTransaction();
		g_system->setShader(readPath(Settings::kShader));
		g_system->endGFXTransaction();
	}
}

// Stores the widgets group by group. Graphics settings and shader are both written before the
// transaction that reads them. Saving to disk comes last, so the file also holds the values that a
// failed transaction or a rejected shader has put back.
void OptionsDialog::apply() {
	bool graphicsChanged = false;
	if (_fullscreenCheckbox)
		graphicsChanged = applyGraphics();

	// Has to be read before the new shader is written. It stays empty if the domain has no shader
	// of its own.
	Common::Path previousShader;
	if (g_system->hasFeature(OSystem::kFeatureShaderPipeline) && _shaderPath) {
		if (domainHasKey(Settings::kShader))
			previousShader = readPath(Settings::kShader);
		Common::Path shader = _shaderPath->getLabel();
		if (shader.empty())
			shader = Common::Path("default");
		// A missing key counts as a change even if the label is blank: the shader is then
		// "default", and the domain had nothing stored to compare it with.
		if (!domainHasKey(Settings::kShader) || shader != previousShader)
			graphicsChanged = true;
		if (_enableGraphicSettings)
			writePath(Settings::kShader, shader);
		else
			removeDomainKey(Settings::kShader);
		_shaderPath->setFontColor(ThemeEngine::kFontColorNormal);
	}

	// Settings of any other domain are only stored; the running backend is left as it is.
	if (editsApplicationDomain() && graphicsChanged)
		applyGraphicsTransaction(previousShader);

	// Mappings are reloaded only when save() reports true, and only after the widget has stored
	// them.
	if (_keymapperWidget && _keymapperWidget->save())
		g_system->getEventManager()->getKeymapper()->reloadAllMappings();

	// The backend takes over its own options only when they are the application's and changed.
	if (_backendOptions && _backendOptions->save() && editsApplicationDomain())
		g_system->applyBackendOptions();

	// The touchpad mode goes straight to the backend as a feature state, while pointer speed and
	// dead zone are written to the domain.
	if (_enableControlSettings) {
		if (_touchpadCheckbox && g_system->hasFeature(OSystem::kFeatureTouchpadMouse) &&
		    storedBoolDiffers(Settings::kTouchpadMouseMode, _touchpadCheckbox->getState()))
			g_system->setFeatureState(OSystem::kFeatureTouchpadMouse, _touchpadCheckbox->getState());
		if (_kbdMouseSpeedSlider && g_system->hasFeature(OSystem::kFeaturePointerSpeed) &&
		    storedIntDiffers(Settings::kKbdmouseSpeed, _kbdMouseSpeedSlider->getValue()))
			writeInt(Settings::kKbdmouseSpeed, _kbdMouseSpeedSlider->getValue());
		if (_joystickDeadzoneSlider && g_system->hasFeature(OSystem::kFeatureJoystickDeadZone) &&
		    storedIntDiffers(Settings::kJoystickDeadzone, _joystickDeadzoneSlider->getValue()))
			writeInt(Settings::kJoystickDeadzone, _joystickDeadzoneSlider->getValue());
	}

	applySound();
	ConfMan.flushToDisk();
}

// Handles volume, music devices, MIDI, MT-32 and subtitles in turn. A null widget means that its
// group is not part of this dialog, and its keys are left alone. If the widget exists but the
// group is switched off, the keys are removed, so the domain no longer overrides them.
void OptionsDialog::applySound() {
	// The music slider stands for the whole group: the sound effect and speech sliders are used
	// without a test of their own and must be created along with it. Only the mute box may be
	// missing.
	if (_musicVolumeSlider) {
		if (_enableVolumeSettings) {
			writeInt(Settings::kMusicVolume, _musicVolumeSlider->getValue());
			writeInt(Settings::kSfxVolume, _sfxVolumeSlider->getValue());
			writeInt(Settings::kSpeechVolume, _speechVolumeSlider->getValue());
			if (_muteCheckbox)
				writeBool(Settings::kMute, _muteCheckbox->getState());
		} else {
			removeDomainKey(Settings::kMusicVolume);
			removeDomainKey(Settings::kSfxVolume);
			removeDomainKey(Settings::kSpeechVolume);
			removeDomainKey(Settings::kMute);
		}
	}

	if (_midiPopUp) {
		if (_enableAudioSettings)
			saveMusicDeviceSetting(_midiPopUp, Settings::kMusicDriver);
		else
			removeDomainKey(Settings::kMusicDriver);
	}

	if (_oplPopUp) {
		// The tag is narrowed to a signed byte before it becomes a driver id. No selection gives
		// 255, which turns into -1, as does a tag of 0xFFFFFFFF. With audio settings disabled
		// there is no lookup, and the null entry removes the key.
		const OPL::Config::DriverEntry *entry =
		    _enableAudioSettings ? OPL::Config::findDriver((OPL::Config::DriverId)(
		                               int8)(uint8)(_oplPopUp->getSelected() >= 0 ? _oplPopUp->getSelectedTag() : 255))
		                         : nullptr;
		if (_oplPopUpDesc)
			_oplPopUpDesc->setFontColor(ThemeEngine::kFontColorNormal);
		if (entry) {
			if (readString(Settings::kOplDriver) != entry->name)
				writeString(Settings::kOplDriver, entry->name);
		} else {
			removeDomainKey(Settings::kOplDriver);
		}
	}

	if (_multiMidiCheckbox) {
		if (_enableMIDISettings) {
			// The General MIDI device depends on two groups. With MIDI enabled but audio disabled
			// its key is neither written nor removed here.
			if (_gmDevicePopUp && _enableAudioSettings)
				saveMusicDeviceSetting(_gmDevicePopUp, Settings::kGmDevice);
			if (storedBoolDiffers(Settings::kMultiMidi, _multiMidiCheckbox->getState())) {
				writeBool(Settings::kMultiMidi, _multiMidiCheckbox->getState());
				_multiMidiCheckbox->setOverride(false);
			}
			if (_midiGainSlider && storedIntDiffers(Settings::kMidiGain, _midiGainSlider->getValue())) {
				writeInt(Settings::kMidiGain, _midiGainSlider->getValue());
				if (_midiGainDesc)
					_midiGainDesc->setFontColor(ThemeEngine::kFontColorNormal);
			}
			if (_soundFontPath) {
				const Common::Path soundFont = _soundFontPath->getLabel();
				if (soundFont != readPath(Settings::kSoundfont)) {
					_soundFontPath->setFontColor(ThemeEngine::kFontColorNormal);
					// A blank label means no sound font, so the key is removed instead of storing
					// an empty path.
					if (soundFont.empty())
						removeDomainKey(Settings::kSoundfont);
					else
						writePath(Settings::kSoundfont, soundFont);
				}
			}
		} else {
			removeDomainKey(Settings::kGmDevice);
			removeDomainKey(Settings::kMultiMidi);
			_multiMidiCheckbox->setOverride(false);
			removeDomainKey(Settings::kMidiGain);
			if (_midiGainDesc)
				_midiGainDesc->setFontColor(ThemeEngine::kFontColorNormal);
			removeDomainKey(Settings::kSoundfont);
			if (_soundFontPath)
				_soundFontPath->setFontColor(ThemeEngine::kFontColorNormal);
		}
	}

	if (_mt32DevicePopUp) {
		if (_enableMT32Settings) {
			// As with the General MIDI device, disabled audio settings leave the device key
			// untouched while the rest of the group is still stored.
			if (_enableAudioSettings)
				saveMusicDeviceSetting(_mt32DevicePopUp, Settings::kMt32Device);
			if (_mt32Checkbox)
				writeBool(Settings::kNativeMt32, _mt32Checkbox->getState());
			if (_enableGSCheckbox && storedBoolDiffers(Settings::kEnableGs, _enableGSCheckbox->getState())) {
				writeBool(Settings::kEnableGs, _enableGSCheckbox->getState());
				_enableGSCheckbox->setOverride(false);
			}
		} else {
			removeDomainKey(Settings::kMt32Device);
			removeDomainKey(Settings::kNativeMt32);
			if (_mt32Checkbox)
				_mt32Checkbox->setOverride(false);
			removeDomainKey(Settings::kEnableGs);
			if (_enableGSCheckbox)
				_enableGSCheckbox->setOverride(false);
		}
	}

	if (_subToggleGroup) {
		if (_enableSubtitleSettings) {
			if (_enableSubtitleToggle) {
				// One choice of three is stored as two flags. Speech only gives no subtitles and
				// no mute, both gives subtitles without mute, and the remaining mode gives
				// subtitles with speech muted.
				const int mode = _subToggleGroup->getValue();
				const bool subtitles = mode != kSubtitleModeSpeechOnly;
				const bool speechMute = mode != kSubtitleModeSpeechOnly && mode != kSubtitleModeBoth;
				if (storedBoolDiffers(Settings::kSubtitles, subtitles)) {
					writeBool(Settings::kSubtitles, subtitles);
					if (_subToggleDesc)
						_subToggleDesc->setFontColor(ThemeEngine::kFontColorNormal);
				}
				writeBool(Settings::kSpeechMute, speechMute);
			} else if (!_domain.empty()) {
				// With the toggle disabled, the two flags are removed from a named domain only; an
				// empty domain name keeps them.
				removeDomainKey(Settings::kSubtitles);
				if (_subToggleDesc)
					_subToggleDesc->setFontColor(ThemeEngine::kFontColorNormal);
				removeDomainKey(Settings::kSpeechMute);
			}
			if (_subSpeedSlider) {
				const int max = _subSpeedSlider->getMaxValue();
				// A slider without a range stores nothing rather than dividing by zero.
				if (max > 0) {
					// Converts the slider position to the range 0 to 255. Adding half of max
					// rounds to the nearest value instead of cutting: with a max of 9, position 5
					// gives (1275 + 4) / 9 = 142, where plain division would give 141. Position 9
					// still ends at exactly 255.
					const int talkspeed = (_subSpeedSlider->getValue() * 255 + max / 2) / max;
					if (storedIntDiffers(Settings::kTalkspeed, talkspeed)) {
						writeInt(Settings::kTalkspeed, talkspeed);
						if (_subSpeedDesc)
							_subSpeedDesc->setFontColor(ThemeEngine::kFontColorNormal);
					}
				}
			}
		} else {
			// With the whole group disabled the speed goes together with both flags, whatever the
			// state of the toggle.
			removeDomainKey(Settings::kSubtitles);
			removeDomainKey(Settings::kTalkspeed);
			if (_subSpeedDesc)
				_subSpeedDesc->setFontColor(ThemeEngine::kFontColorNormal);
			removeDomainKey(Settings::kSpeechMute);
		}
	}
}

} // namespace GUI
