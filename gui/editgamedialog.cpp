/*
 * Builds the options window for one configured game and writes the result back to that game's
 * section of the configuration. The constructor lays out the tabs and fills the fields. open()
 * then derives the override boxes, language and platform from the keys the section holds.
 * handleCommand() reacts to the widgets, and on OK it checks the ID and renames the section before
 * anything is stored. apply() writes under _domain, which is why the rename has to come first.
 * Widgets that a game's GUI options, its missing plugin or the backend leave out stay null, and
 * the later methods test for that.
 */
#include "gui/editgamedialog.h"

#include "backends/keymapper/keymap.h"
#include "base/engine_manager.h"
#include "base/plugins.h"
#include "common/chartype.h"
#include "common/config-manager.h"
#include "common/gui_options.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/system.h"
#include "common/translation.h"
#include "engines/achievements.h"
#include "engines/metaengine.h"
#include "gui/browser.h"
#include "gui/gui-manager.h"
#include "gui/message.h"
#include "gui/widget.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/scrollcontainer.h"
#include "gui/widgets/tab.h"

namespace GUI {

// The range test comes first, so isAlnum() is asked about ASCII codes only: an accented letter
// such as U+00E9 (233) is refused without reaching it.
bool DomainEditTextWidget::isCharAllowed(char32_t c) const {
	return (c < 128 && Common::isAlnum((int)c)) || c == '-' || c == '_';
}

// The tests run from the most specific answer to the general one. An empty ID skips the character
// test and gets the "already taken" message, as do a leading underscore and the configuration
// file's reserved section names.
Common::U32String EditGameDialog::refuseGameId(const Common::String &newId, const Common::String &currentId) {
	// The game's own ID would be found by hasGameDomain() below, so an unchanged one must be let
	// through before the other tests.
	if (newId == currentId)
		return Common::U32String();
	// A pasted text escapes the field's filter; a name the configuration file cannot hold as a
	// section would be lost, or merge into another, at the next start.
	if (!newId.empty() && !Common::ConfigManager::isValidDomainName(newId))
		return _("The game ID may only hold letters, digits, '-' and '_'. Please choose another one.");
	// Domains are named without regard to case.
	if (newId.empty() || newId.hasPrefix("_") || newId.equalsIgnoreCase(Common::ConfigManager::kApplicationDomain) ||
	    newId.equalsIgnoreCase(Common::ConfigManager::kKeymapperDomain) ||
	    newId.equalsIgnoreCase(Common::ConfigManager::kSessionDomain) ||
	    newId.equalsIgnoreCase(Common::ConfigManager::kTransientDomain) || ConfMan.hasGameDomain(newId) ||
	    ConfMan.hasMiscDomain(newId))
		return _("This game ID is already taken. Please choose another one.");
	return Common::U32String();
}

// The widgets of a tab are created straight after the addTab() call that opens it, so a new
// control belongs inside its tab's block. Pointers start as null because several blocks are
// conditional and the other methods read null as "not offered for this game".
EditGameDialog::EditGameDialog(const Common::String &domain)
    : OptionsDialog(domain, "GameOptions"), _gameTabContainer(nullptr), _engineOptionsWidget(nullptr),
      _gameIdField(nullptr), _descriptionField(nullptr), _languagePopUpDesc(nullptr), _languagePopUp(nullptr),
      _platformPopUpDesc(nullptr), _platformPopUp(nullptr), _gamePathField(nullptr), _extraPathField(nullptr),
      _savePathField(nullptr), _extraPathClear(nullptr), _savePathClear(nullptr), _graphicsOverride(nullptr),
      _backendOverride(nullptr), _audioOverride(nullptr), _volumeOverride(nullptr), _midiOverride(nullptr),
      _mt32Override(nullptr), _hotspotsCheckbox(nullptr), _hotspotMarkerDesc(nullptr), _hotspotMarkerPopUp(nullptr),
      _hotspotLabelsCheckbox(nullptr), _hasPlugin(false) {
	// This runs before the section is read, so that every value fetched below comes from the entry
	// as the upgrade leaves it.
	EngineMan.upgradeTargetIfNecessary(domain);
	const QualifiedGameDescriptor game = EngineMan.findTarget(domain);
	const Common::ConfigManager::Domain *dom = ConfMan.getDomain(domain);
	// The engine found by the lookup wins; the section's own engine ID is the fallback when the
	// lookup names none.
	Common::String engineId = game.engineId;
	if (engineId.empty() && dom && dom->contains(Settings::kEngineid))
		engineId = dom->getVal(Settings::kEngineid);
	// Without a plugin the window still opens, but it has no engine options, keymaps, achievements
	// or statistics.
	const Plugin *plugin = engineId.empty() ? nullptr : PluginMan.findEnginePlugin(engineId);
	_hasPlugin = plugin != nullptr;
	if (!plugin)
		warning("Engine Plugin for target \"%s\" not found! Game specific settings might be missing.", domain.c_str());

	const Common::Path gamePath = ConfMan.getPath(Settings::kPath, domain);
	// The extra and save paths are read only when their key exists. Otherwise the path stays
	// empty, which the fields show as "None" and "Default" and which apply() treats as "remove the
	// key".
	const Common::Path extraPath =
	    ConfMan.hasKey(Settings::kExtrapath, domain) ? ConfMan.getPath(Settings::kExtrapath, domain) : Common::Path();
	const Common::Path savePath =
	    ConfMan.hasKey(Settings::kSavepath, domain) ? ConfMan.getPath(Settings::kSavepath, domain) : Common::Path();
	// A title stored for the game takes precedence over the one the engine reports.
	Common::String description = ConfMan.get(Settings::kDescription, domain);
	if (description.empty())
		description = game.description;

	const bool lowres = isLowres();
	TabWidget *tab = new TabWidget(this, "GameOptions.TabWidget");

	// 1: the game.
	tab->addTab(_("Game"), "GameOptions_Game");
	// The container is kept in a member because close() has to take the engine's widget out of it
	// again.
	_gameTabContainer = addTabContainer(tab, "GameOptions_Game.Container", "GameOptions_Game_Container");
	buildGameTab(_gameTabContainer, description, lowres);
	if (plugin) {
		const MetaEngine &meta = plugin->get<MetaEngine>();
		// The engine's defaults are registered first, so that they are in place by the time its
		// widget is built.
		meta.registerDefaultSettings(domain);
		// The engine may return null when it has no options, so each later use of this pointer is
		// guarded.
		_engineOptionsWidget =
		    meta.buildEngineOptionsWidget(_gameTabContainer, "GameOptions_Game_Container.Container", domain);
		if (_engineOptionsWidget)
			_engineOptionsWidget->setParentDialog(this);
	}

	// 2: graphics.
	_graphicsTabId = tab->addTab(lowres ? _("GFX") : _("Graphics"), "GameOptions_Graphics");
	// This container is given a reflow command. handleCommand() has no case for it, so it reaches
	// OptionsDialog through the default branch.
	ScrollContainerWidget *graphics = addTabContainer(tab, "GameOptions_Graphics.Container",
	                                                  "GameOptions_Graphics_Container", kGraphicsTabContainerReflowCmd);
	addOverride(_graphicsOverride, graphics, "GameOptions_Graphics_Container.EnableTabCheckbox",
	            "Override global graphic settings", kCmdGlobalGraphicsOverride, lowres);
	addGraphicControls(graphics, "GameOptions_Graphics_Container.");

	// 3: keymaps.
	if (plugin) {
		// The list is filtered before the tab is added, so a game whose keymaps are all dropped
		// gets no empty tab.
		Common::KeymapArray keymaps = plugin->get<MetaEngine>().initKeymaps(domain.c_str());
		dropKeymapsWithoutMapper(keymaps);
		if (!keymaps.empty()) {
			tab->addTab(_("Keymaps"), "GameOptions_KeyMapper");
			addKeyMapperControls(
			    addTabContainer(tab, "GameOptions_KeyMapper.Container", "GameOptions_KeyMapper_Container"),
			    "GameOptions_KeyMapper_Container.", keymaps, domain);
		}
	}

	// 4: the backend's, when it has options.
	const int backendTab = tab->addTab(_("Backend"), "GameOptions_Backend");
	// The backend needs a container to build into, so the tab is created before it is known
	// whether there are options, and it is taken away again if there are none.
	ScrollContainerWidget *backend =
	    addTabContainer(tab, "GameOptions_Backend.Container", "GameOptions_Backend_Container");
	addOverride(_backendOverride, backend, "GameOptions_Backend_Container.EnableTabCheckbox",
	            "Override global backend settings", kCmdGlobalBackendOverride, lowres);
	g_system->registerBackendDefaults(domain);
	_backendOptions = g_system->createBackendOptionsWidget(backend, "GameOptions_Backend_Container.Container", domain);
	if (_backendOptions) {
		_backendOptions->setParentDialog(this);
	} else {
		tab->removeTab(backendTab);
		// The box belonged to the removed tab. open() tests this pointer, so it must not go on
		// pointing there.
		_backendOverride = nullptr;
	}

	// 5: audio.
	tab->addTab(_("Audio"), "GameOptions_Audio");
	addOverride(_audioOverride, tab, "GameOptions_Audio.EnableTabCheckbox", "Override global audio settings",
	            kCmdGlobalAudioOverride, lowres);
	addAudioControls(tab, "GameOptions_Audio.");
	addSubtitleControls(tab, "GameOptions_Audio.", 255);

	// 6: volume.
	tab->addTab(lowresText("Volume", lowres), "GameOptions_Volume");
	addOverride(_volumeOverride, tab, "GameOptions_Volume.EnableTabCheckbox", "Override global volume settings",
	            kCmdGlobalVolumeOverride, lowres);
	addVolumeControls(tab, "GameOptions_Volume.");

	// 7 and 8: MIDI and MT-32, for games with music a MIDI device can play.
	if (!hasGuiOption(GUIO_NOMIDI) && !hasGuiOption(GUIO_NOMUSIC)) {
		// When this branch is skipped both MIDI override pointers stay null. open() repeats the
		// same condition, so the two must be changed together.
		tab->addTab(_("MIDI"), "GameOptions_MIDI");
		addOverride(_midiOverride, tab, "GameOptions_MIDI.EnableTabCheckbox", "Override global MIDI settings",
		            kCmdGlobalMIDIOverride, lowres);
		addMIDIControls(tab, "GameOptions_MIDI.");

		tab->addTab(_("MT-32"), "GameOptions_MT32");
		addOverride(_mt32Override, tab, "GameOptions_MT32.EnableTabCheckbox", "Override global MT-32 settings",
		            kCmdGlobalMT32Override, lowres);
		addMT32Controls(tab, "GameOptions_MT32.");
	}

	// 9: paths.
	tab->addTab(lowresText("Paths", lowres), "GameOptions_Paths");
	new ButtonWidget(tab, "GameOptions_Paths.Gamepath", lowresText("Game Path:", lowres), Common::U32String(),
	                 kCmdChooseGamePath);
	// This field has no clear button, since apply() keeps the stored game path when the field is
	// empty.
	_gamePathField = new PathWidget(tab, "GameOptions_Paths.GamepathText", gamePath, Common::U32String());
	const Common::U32String extraTip = _("Specifies path to additional data used by the game");
	new ButtonWidget(tab, "GameOptions_Paths.Extrapath", lowresText("Extra Path:", lowres), extraTip,
	                 kCmdChooseExtraPath);
	// The "path" context lets translators give this "None" a wording of its own.
	_extraPathField = new PathWidget(tab, "GameOptions_Paths.ExtrapathText", extraPath,
	                                 TransMan.getTranslation("None", "path"), extraTip);
	_extraPathClear = addClearButton(tab, "GameOptions_Paths.ExtraPathClearButton", kCmdExtraPathClear);
	const Common::U32String saveTip = _("Specifies where your saved games are put");
	new ButtonWidget(tab, "GameOptions_Paths.Savepath", lowresText("Save Path:", lowres), saveTip, kCmdChooseSavePath);
	_savePathField = new PathWidget(tab, "GameOptions_Paths.SavepathText", savePath, _("Default"), saveTip);
	_savePathClear = addClearButton(tab, "GameOptions_Paths.SavePathClearButton", kCmdSavePathClear);

	// 10: misc, the hotspot display.
	tab->addTab(lowresText("Misc", lowres), "GameOptions_Misc");
	ScrollContainerWidget *misc = addTabContainer(tab, "GameOptions_Misc.Container", "GameOptions_Misc_Container");
	const char *const miscPrefix = "GameOptions_Misc_Container.";
	_hotspotsCheckbox =
	    new CheckboxWidget(misc, Common::String(miscPrefix) + "EnableHotspots", _("Enable hotspot display"),
	                       _("Enable visual markers and labels for interactive objects"), kCmdEnableHotspots);
	const bool hotspots = ConfMan.getBool(Settings::kEnableHotspots, domain);
	_hotspotMarkerDesc =
	    new StaticTextWidget(misc, Common::String(miscPrefix) + "HotspotMarkerPopupDesc", _("Hotspot marker:"));
	_hotspotMarkerPopUp = new PopUpWidget(misc, Common::String(miscPrefix) + "HotspotMarkerPopup");
	// The tags, not the positions, are stored: a stored 2 selects "Point" in the first row and 0
	// selects "Crosshair" in the last. Rows can be reordered freely, but changing a tag changes
	// the meaning of existing settings.
	_hotspotMarkerPopUp->appendEntry(_("Point"), 2);
	_hotspotMarkerPopUp->appendEntry(_("Square"), 1);
	_hotspotMarkerPopUp->appendEntry(_("Crosshair"), 0);
	_hotspotMarkerPopUp->setSelectedTag((uint32)ConfMan.getInt(Settings::kHotspotMarker, domain));
	_hotspotLabelsCheckbox =
	    new CheckboxWidget(misc, Common::String(miscPrefix) + "ShowHotspotText", _("Show hotspot labels"),
	                       _("Display text labels next to hotspot markers"));
	// Labels count as on until the section has a value of its own, which apply() writes the first
	// time it runs.
	_hotspotLabelsCheckbox->setState(ConfMan.hasKey(Settings::kShowHotspotText, domain)
	                                     ? ConfMan.getBoolOr(Settings::kShowHotspotText, false, domain)
	                                     : true);
	// These set the starting state; kCmdEnableHotspots repeats the same three calls whenever the
	// box is toggled.
	_hotspotMarkerDesc->setEnabled(hotspots);
	_hotspotMarkerPopUp->setEnabled(hotspots);
	_hotspotLabelsCheckbox->setEnabled(hotspots);
	_hotspotsCheckbox->setState(hotspots);

	// 11 and 12: achievements and statistics.
	if (plugin) {
		// The active domain has to be set before the counts are asked for, as they decide whether
		// the next two tabs exist.
		AchMan.setActiveDomain(plugin->get<MetaEngine>().initAchievements(domain));
		if (AchMan.getAchievementCount() != 0) {
			tab->addTab(_("Achievements"), "GameOptions_Achievements");
			addAchievementsControls(tab, "GameOptions_Achievements.");
		}
		if (AchMan.getStatCount() != 0) {
			// Statistics share the layout name and prefix of the achievements tab, so a layout
			// change there affects both.
			tab->addTab(_("Statistics"), "GameOptions_Achievements");
			addStatisticsControls(tab, "GameOptions_Achievements.");
		}
	}

	tab->setActiveTab(0);
	// The inherited pointer is set only now, when the full set of tabs exists.
	_tabWidget = tab;

	new ButtonWidget(this, "GameOptions.Cancel", _("Cancel"), Common::U32String(), kCloseCmd);
	new ButtonWidget(this, "GameOptions.Ok", _("OK"), Common::U32String(), kOKCmd);
}

// Objects may still wait in the trash with this dialog as their parent, and they are deleted here
// while it still exists. Without a GUI manager there is no trash to empty.
EditGameDialog::~EditGameDialog() {
	if (GuiManager::hasInstance())
		g_gui.emptyTrash(this);
}

// The box is handed back through the reference and starts without a state of its own; open() sets
// it from the configuration.
void EditGameDialog::addOverride(CheckboxWidget *&box, GuiObject *boss, const char *name, const char *label, uint32 cmd,
                                 bool lowres) {
	box = new CheckboxWidget(boss, name, lowresText(label, lowres), Common::U32String(), cmd);
}

// The language pop-up and its label are skipped for games with GUIO_NOLANG, whereas the platform
// pair is built for every game. That is why open() and apply() test only the language pop-up for
// null.
void EditGameDialog::buildGameTab(GuiObject *boss, const Common::String &description, bool lowres) {
	const Common::String prefix = "GameOptions_Game_Container.";
	const Common::U32String idTip = _("Short game identifier used for referring to saved games and running the game "
	                                  "from the command line");
	new StaticTextWidget(boss, prefix + "Id", lowresText("ID:", lowres), idTip);
	// On OK the text is compared with _domain, so an untouched field means no rename.
	_gameIdField = new DomainEditTextWidget(boss, prefix + "Domain", Common::U32String(_domain), idTip);
	const Common::U32String nameTip = _("Full title of the game");
	new StaticTextWidget(boss, prefix + "Name", lowresText("Name:", lowres), nameTip);
	_descriptionField = new EditTextWidget(boss, prefix + "Desc", Common::U32String(description), nameTip);

	if (!hasGuiOption(GUIO_NOLANG)) {
		const Common::U32String langTip =
		    _("Language of the game. This will not turn your Spanish game version into English");
		_languagePopUpDesc = new StaticTextWidget(boss, prefix + "LangPopupDesc", _("Language:"), langTip);
		_languagePopUp = new PopUpWidget(boss, prefix + "LangPopup", langTip);
		// Both this entry and the blank row after it carry tag -1, so choosing either makes
		// apply() remove the key. The two rows are also counted in the limit that open() uses to
		// grey out the pop-up.
		_languagePopUp->appendEntry(_("<default>"), (uint32)-1);
		_languagePopUp->appendEntry(Common::U32String(), (uint32)-1);
		// The table ends at the entry with a null code. Only languages that the game's GUI options
		// admit are offered.
		for (const Common::LanguageDescription *l = Common::g_languages; l->code; ++l)
			if (Common::checkGameGUIOptionLanguage(l->id, _guioptionsString))
				_languagePopUp->appendEntry(Common::String(l->description), (uint32)(int32)l->id);
	}

	const Common::U32String platformTip = _("Platform the game was originally designed for");
	_platformPopUpDesc =
	    new StaticTextWidget(boss, prefix + "PlatformPopupDesc", lowresText("Platform:", lowres), platformTip);
	_platformPopUp = new PopUpWidget(boss, prefix + "PlatformPopup", platformTip);
	_platformPopUp->appendEntry(_("<default>"), (uint32)-1);
	_platformPopUp->appendEntry(Common::U32String(), (uint32)-1);
	for (const Common::PlatformDescription *p = Common::g_platforms; p->code; ++p)
		if (Common::checkGameGUIOptionPlatform(p->id, _guioptionsString))
			_platformPopUp->appendEntry(Common::String(p->description), (uint32)(int32)p->id);
}

// Only the game's own section checks a box: a value given on the command line for this run
// would otherwise have the whole group copied into the section on OK.
bool EditGameDialog::anyKeyPresent(std::initializer_list<Common::ConfigKey> keys) const {
	// A game without a section has no settings of its own, so the answer is then false.
	const Common::ConfigManager::Domain *domain = ConfMan.getDomain(_domain);
	for (const Common::ConfigKey &key : keys)
		if (domain && domain->contains(key))
			return true;
	return false;
}

// The base class opens first, then each box is worked out from the section. One key of a group is
// enough: a section that holds only kSfxVolume ticks the volume box. A key added to a group's
// controls must be added to its list here, or the box stays unticked although the game has a
// value.
void EditGameDialog::open() {
	OptionsDialog::open();

	_graphicsOverride->setState(anyKeyPresent(
	    {Settings::kGfxMode, Settings::kRenderMode, Settings::kRotationMode, Settings::kStretchMode, Settings::kScaler,
	     Settings::kScaleFactor, Settings::kShader, Settings::kAspectRatio, Settings::kFullscreen, Settings::kVsync,
	     Settings::kFiltering, Settings::kRenderer, Settings::kAntialiasing}));
	// Only the backend's widget knows which keys it uses, so it is asked instead of a list being
	// tested.
	if (_backendOptions && _backendOverride)
		_backendOverride->setState(_backendOptions->hasKeys());
	_audioOverride->setState(anyKeyPresent({Settings::kMusicDriver, Settings::kOutputRate, Settings::kOplDriver,
	                                        Settings::kSubtitles, Settings::kTalkspeed}));
	_volumeOverride->setState(anyKeyPresent({Settings::kMusicVolume, Settings::kSfxVolume, Settings::kSpeechVolume}));
	if (!hasGuiOption(GUIO_NOMIDI) && !hasGuiOption(GUIO_NOMUSIC)) {
		if (_midiOverride)
			_midiOverride->setState(anyKeyPresent({Settings::kSoundfont, Settings::kMultiMidi, Settings::kMidiGain}));
		if (_mt32Override)
			_mt32Override->setState(anyKeyPresent({Settings::kNativeMt32, Settings::kEnableGs}));
	}

	// Selects the entry of the stored value; a value that is not offered leaves none selected.
	auto selectStored = [this](PopUpWidget *popup, StaticTextWidget *desc, const Common::ConfigKey &key, int value) {
		// The earlier choice is cleared first, or it would survive when no entry carries the
		// wanted tag.
		popup->setSelected(-1);
		// Without the key the tag is -1, which belongs to "<default>".
		popup->setSelectedTag(ConfMan.hasKey(key, _domain) ? (uint32)value : (uint32)-1);
		// Two rows are fixed, so three entries mean a single real value and nothing to choose
		// between, and the pop-up is greyed out. With two languages there are four entries and it
		// stays usable.
		if (popup->numEntries() <= 3) {
			desc->setEnabled(false);
			popup->setEnabled(false);
		}
	};
	if (_languagePopUp)
		selectStored(_languagePopUp, _languagePopUpDesc, Settings::kLanguage,
		             (int32)Common::parseLanguage(ConfMan.get(Settings::kLanguage, _domain)));
	if (_engineOptionsWidget)
		_engineOptionsWidget->load();
	selectStored(_platformPopUp, _platformPopUpDesc, Settings::kPlatform,
	             (int32)Common::parsePlatform(ConfMan.get(Settings::kPlatform, _domain)));
	g_gui.scheduleTopDialogRedraw();
}

// The override box belongs to this class, so its visibility is set here after the base class has
// dealt with the shared controls. The null test covers a call made before the constructor has
// created the box.
void EditGameDialog::setupGraphicsTab() {
	OptionsDialog::setupGraphicsTab();
	if (_graphicsOverride)
		_graphicsOverride->setVisible(true);
}

// The choice goes into the field only; the configuration is untouched until apply(), so cancelling
// the window discards it. Saved games have to be written, hence the extra test for that folder.
void EditGameDialog::choosePath(const char *title, PathWidget *field, bool mustBeWritable) {
	BrowserDialog browser(_(title), true);
	if (browser.runModal() > 0) {
		const Common::FSNode &dir = browser.chosenNode();
		// A refused folder leaves the former path in the field, and the user has to press the
		// button again.
		if (mustBeWritable && !dir.isWritable()) {
			MessageDialog error(_("The chosen directory cannot be written to. Please select another one."));
			error.runModal();
			return;
		}
		field->setLabel(dir.getPath());
		g_gui.scheduleTopDialogRedraw();
	}
	g_gui.scheduleTopDialogRedraw();
}

// Cases that change widgets here break out to the redraw at the end. Those that return have
// scheduled their own or leave the work to the base class or a helper.
void EditGameDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	const bool on = data != 0;
	switch (cmd) {
		case kCmdGlobalGraphicsOverride:
			setGraphicSettingsState(on);
			break;
		case kCmdGlobalBackendOverride:
			if (_backendOptions)
				_backendOptions->setEnabled(on);
			break;
		// Subtitles have no box of their own: they follow the audio box, just as open() tests
		// their keys together with the audio ones.
		case kCmdGlobalAudioOverride:
			setAudioSettingsState(on);
			setSubtitleSettingsState(on);
			break;
		case kCmdGlobalVolumeOverride:
			setVolumeSettingsState(on);
			break;
		case kCmdGlobalMIDIOverride:
			setMIDISettingsState(on);
			break;
		case kCmdGlobalMT32Override:
			setMT32SettingsState(on);
			break;
		case kCmdChooseGamePath:
			choosePath("Select directory with game data", _gamePathField, false);
			return;
		case kCmdChooseExtraPath:
			choosePath("Select additional game directory", _extraPathField, false);
			return;
		case kCmdChooseSavePath:
			choosePath("Select directory for saved games", _savePathField, true);
			return;
		// Only the label is emptied; the key goes when apply() finds the field empty.
		case kCmdExtraPathClear:
			_extraPathField->setLabel(Common::Path());
			break;
		case kCmdSavePathClear:
			_savePathField->setLabel(Common::Path());
			break;
		case kChooseSoundFontCmd:
			chooseSoundFont();
			return;
		case kCmdEnableHotspots: {
			const bool enabled = _hotspotsCheckbox->getState();
			_hotspotMarkerDesc->setEnabled(enabled);
			_hotspotMarkerPopUp->setEnabled(enabled);
			_hotspotLabelsCheckbox->setEnabled(enabled);
			break;
		}
		case kOKCmd: {
			const Common::String newId = _gameIdField->getEditString().encode();
			const Common::U32String refusal = refuseGameId(newId, _domain);
			// Returning without calling the base class keeps the window open with the typed ID
			// still in its field.
			if (!refusal.empty()) {
				MessageDialog box(refusal);
				box.runModal();
				return;
			}
			// Everything stored from here on goes by the section name. The section is renamed
			// first, then _domain and both embedded widgets follow; a widget left behind would
			// save its options under the old name.
			if (newId != _domain) {
				ConfMan.renameGameDomain(_domain, newId);
				_domain = newId;
				if (_engineOptionsWidget)
					_engineOptionsWidget->setDomain(newId);
				if (_backendOptions)
					_backendOptions->setDomain(newId);
			}
			OptionsDialog::handleCommand(sender, cmd, data);
			return;
		}
		default:
			OptionsDialog::handleCommand(sender, cmd, data);
			return;
	}
	g_gui.scheduleTopDialogRedraw();
}

// The order of writes matters little among these keys, but they all rely on _domain being the
// final name, which the OK command has seen to.
void EditGameDialog::apply() {
	ConfMan.set(Settings::kDescription, _descriptionField->getEditString().encode(), _domain);

	const auto storeCode = [this](PopUpWidget *popup, const Common::ConfigKey &key, bool language) {
		// Nothing selected and tag -1 both end as a negative ID, which removes the key; IDs from 0
		// up are turned into their text code and stored.
		const int8 id = popup->getSelected() >= 0 ? (int8)popup->getSelectedTag() : (int8)-1;
		if (id >= 0)
			ConfMan.set(key,
			            language ? Common::getLanguageCode((Common::Language)id)
			                     : Common::getPlatformCode((Common::Platform)id),
			            _domain);
		else
			ConfMan.removeKey(key, _domain);
	};
	// Without the pop-up the stored language is left alone rather than removed.
	if (_languagePopUp)
		storeCode(_languagePopUp, Settings::kLanguage, true);

	if (!_gamePathField->getLabel().empty())
		ConfMan.setPath(Settings::kPath, _gamePathField->getLabel(), _domain);
	// Removing the key, instead of storing an empty path, makes hasKey() false the next time the
	// window is built.
	if (_extraPathField->getLabel().empty())
		removeDomainKey(Settings::kExtrapath);
	else
		writePath(Settings::kExtrapath, _extraPathField->getLabel());
	if (_savePathField->getLabel().empty())
		removeDomainKey(Settings::kSavepath);
	else
		writePath(Settings::kSavepath, _savePathField->getLabel());

	storeCode(_platformPopUp, Settings::kPlatform, false);

	if (_engineOptionsWidget)
		_engineOptionsWidget->save();

	ConfMan.setBool(Settings::kEnableHotspots, _hotspotsCheckbox->getState(), _domain);
	// With no marker selected, -1 is stored, which matches none of the tags 0 to 2.
	ConfMan.setInt(Settings::kHotspotMarker,
	               _hotspotMarkerPopUp->getSelected() >= 0 ? (int)_hotspotMarkerPopUp->getSelectedTag() : -1, _domain);
	ConfMan.setBool(Settings::kShowHotspotText, _hotspotLabelsCheckbox->getState(), _domain);

	// This dialog's own keys are in place before the base class handles the shared groups.
	OptionsDialog::apply();
}

// The engine's widget is taken out of its container before it is deleted, so the container keeps
// no pointer to it. The member is then cleared because open() and apply() use it whenever it is
// not null.
void EditGameDialog::close() {
	OptionsDialog::close();
	if (_engineOptionsWidget) {
		_gameTabContainer->removeWidget(_engineOptionsWidget);
		delete _engineOptionsWidget;
		_engineOptionsWidget = nullptr;
	}
}

} // namespace GUI
