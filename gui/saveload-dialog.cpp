/*
 * Lets the player pick, name or delete a saved game, either in a text list or on pages of
 * thumbnails. A run begins in runForTarget, which records the engine, target and features before
 * runChooser shows the dialog modally. The result is a save slot, -1 for no choice, or
 * kResultSwitchChooser when the other form should take over. Both forms work on the base's save
 * list and refresh its entries from the engine as they show them. The last position travels
 * through the configuration, so a later run in either form starts near where the earlier one
 * ended.
 */
#include "gui/saveload-dialog.h"

#include "common/config-manager.h"
#include "common/savefile.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/metaengine.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"
#include "gui/gui-manager.h"
#include "gui/message.h"
#include "gui/theme-eval.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"

#include <algorithm>

namespace GUI {

namespace {

constexpr uint32 kChooseCmd = fourCC("CHOS");
constexpr uint32 kDelCmd = fourCC("DEL ");

// A null engine counts as having no features, so requestedChooserType answers with the list for
// it.
bool hasFeature(const MetaEngine *metaEngine, MetaEngine::MetaEngineFeature feature) {
	return metaEngine && metaEngine->hasFeature(feature);
}

// Both limits must hold: 640x400 qualifies, 800x360 does not.
bool guiLargeEnoughForGrid() {
	return g_gui.getGUIWidth() >= 640 && g_gui.getGUIHeight() >= 400;
}

// Without a theme evaluator the answer is 0. The callers here compare with 1, so an absent
// evaluator counts as the option being switched off.
int themeVar(const char *name) {
	ThemeEval *eval = g_gui.xmlEval();
	return eval ? eval->getVar(name) : 0;
}

int lastPosition() {
	return ConfMan.getInt(Settings::kGuiSaveloadLastPos);
}

// Empty text counts as blank too, because the loop then meets no character to reject. The range
// from tab to carriage return is codes 9 to 13, so line breaks are white space here.
bool isBlank(const Common::U32String &text) {
	for (uint i = 0; i < text.size(); ++i) {
		const char32_t c = text[i];
		if (c != ' ' && (c < '\t' || c > '\r'))
			return false;
	}
	return true;
}

// The prefix goes through translation, while the text is just decoded and appended.
Common::U32String prefixed(const char *prefix, const Common::String &text) {
	Common::U32String s = _(prefix);
	s += text.decode();
	return s;
}

} // namespace

// The grid needs four things at once: enough room, meta info, thumbnails and the user's stored
// wish. If one is absent the list is used, so an unknown or empty setting also leads to the list.
SaveLoadChooserType requestedChooserType(const MetaEngine *metaEngine) {
	const Common::String wanted = ConfMan.get(Settings::kGuiSaveloadChooser, Common::ConfigManager::kApplicationDomain);
	// Must come before the size test, which would otherwise measure the GUI as it was before a
	// screen change.
	g_gui.checkScreenChange();
	if (guiLargeEnoughForGrid() && hasFeature(metaEngine, MetaEngine::kMetaFeatureSaveMetaInfo) &&
	    hasFeature(metaEngine, MetaEngine::kMetaFeatureSaveThumbnail) && wanted.equalsIgnoreCase("grid"))
		return kChooserGrid;
	return kChooserList;
}

// The picture form has no room for the label, so there the tooltip alone names the button. The
// widget joins boss on construction; createViewSwitchButtons unlinks and deletes it when it builds
// a new pair.
ButtonWidget *createViewSwitchButton(GuiObject *boss, const Common::String &name, const Common::U32String &label,
                                     const Common::U32String &tooltip, const char *image, uint32 cmd) {
	if (themeVar("Globals.ShowChooserPics") == 1) {
		PicButtonWidget *button = new PicButtonWidget(boss, name, tooltip, cmd);
		button->setGfxFromTheme(image);
		return button;
	}
	return new ButtonWidget(boss, name, label, tooltip, cmd);
}

// Returns a copy the caller can keep after the descriptor holding the thumbnail is gone, or a null
// pointer when there is nothing usable to show. The picture grows with the GUI scale first and is
// then shrunk to the box with its proportions kept. At scale 2, a 320x200 picture becomes 640x400;
// a 320x240 box gives a fit of 0.5, so the result is 320x200 again.
SharedSurface fitThumbnail(const Graphics::Surface *thumbnail, int maxW, int maxH) {
	if (!thumbnail || !thumbnail->getPixels() || thumbnail->w <= 0 || thumbnail->h <= 0 || maxW <= 0 || maxH <= 0)
		return SharedSurface();
	if (thumbnail->format.isCLUT8()) {
		warning("GraphicsWidget::setGfx got paletted surface passed");
		return SharedSurface();
	}
	const double factor = g_gui.getScaleFactor();
	double w = thumbnail->w * factor, h = thumbnail->h * factor;
	// Only ever smaller: a save may carry a picture far larger than its place.
	const double fit = std::min(1.0, std::min(maxW / w, maxH / h));
	// A very flat or narrow picture could round down to 0 in one direction; one pixel is the least
	// that is kept.
	const int16 newW = (int16)std::max(1.0, w * fit), newH = (int16)std::max(1.0, h * fit);
	SharedSurface copy(new Graphics::ManagedSurface());
	if (newW == thumbnail->w && newH == thumbnail->h) {
		copy->copyFrom(*thumbnail);
	} else {
		// scale() allocates a new surface. Its pixels need free() before the object is deleted,
		// since deleting a Surface does not release them.
		Graphics::Surface *scaled = thumbnail->scale(newW, newH, false);
		copy->copyFrom(*scaled);
		scaled->free();
		delete scaled;
	}
	return copy;
}

// Changes saves in place so that, on return, the index of an entry equals its slot and lines runs
// parallel to it. The list form relies on this when it uses a row as an index or as a scroll
// position. With slots 0 and 2 and a maximum of 3, the result is four entries, of which 1 and 3
// are placeholders with empty lines. Slots above the maximum are kept, and a maximum of -1 adds
// nothing at the end.
Common::U32StringArray buildSaveLines(SaveStateList &saves, const MetaEngine *metaEngine, int maximumSlot) {
	Common::U32StringArray lines;
	int expected = 0;
	const auto placeholder = [&](int slot) { return SaveStateDescriptor(metaEngine, slot, Common::U32String()); };
	for (uint i = 0; i < saves.size(); ++i) {
		const int slot = saves[i].getSaveSlot();
		// A second save of a slot, or one below the first, has no line of its own.
		if (slot < expected) {
			// Stepping back makes the loop's increment land on the entry that moved into this
			// place. At index 0 the unsigned counter wraps round and returns to 0.
			saves.remove_at(i--);
			continue;
		}
		while (expected < slot) {
			// Advancing i with each insertion keeps it on the real save, which the insertion
			// pushed one place further.
			saves.insert_at(i++, placeholder(expected++));
			lines.push_back(Common::U32String());
		}
		const SaveStateDescriptor &save = saves[i];
		Common::U32String text = save.getDescription().decode();
		ThemeEngine::FontColor color =
		    save.getLocked() ? ThemeEngine::kFontColorAlternate : ThemeEngine::kFontColorNormal;
		// A save without a name still needs visible text: an empty line marks a free slot, and
		// updateSelection refuses to load or delete one.
		if (isBlank(text)) {
			text += _("Untitled saved game");
			color = ThemeEngine::kFontColorAlternate;
		}
		// The colour is a code at the front of the text, so selectedText has to strip it before
		// the line is used as a name.
		lines.push_back(ListWidget::getThemeColor(color) + text);
		++expected;
	}
	while (expected <= maximumSlot) {
		saves.push_back(placeholder(expected++));
		lines.push_back(Common::U32String());
	}
	return lines;
}

// --- the base ---

SaveLoadChooserDialog::SaveLoadChooserDialog(const Common::String &dialogName, bool saveMode)
    : Dialog(dialogName), _saveMode(saveMode), _metaEngine(nullptr), _deleteSupported(false), _metaInfoSupported(false),
      _thumbnailSupported(false), _saveDateSupported(false), _playTimeSupported(false), _listViewButton(nullptr),
      _gridViewButton(nullptr) {
	// The feature flags are still false at this point, so both buttons start disabled;
	// reflowLayout builds them again once runForTarget has set the flags.
	createViewSwitchButtons();
}

SaveLoadChooserDialog::SaveLoadChooserDialog(int x, int y, int w, int h, bool saveMode)
    : Dialog(x, y, w, h), _saveMode(saveMode), _metaEngine(nullptr), _deleteSupported(false), _metaInfoSupported(false),
      _thumbnailSupported(false), _saveDateSupported(false), _playTimeSupported(false), _listViewButton(nullptr),
      _gridViewButton(nullptr) {
	createViewSwitchButtons();
}

SaveLoadChooserDialog::~SaveLoadChooserDialog() {}

// The fields must be set before runChooser, whose layout and choice of form read them. Thumbnail,
// date and play time count as supported only together with meta info, because they come from the
// same query.
int SaveLoadChooserDialog::runForTarget(const Common::String &target, const MetaEngine *metaEngine) {
	_metaEngine = metaEngine;
	_target = target;
	_deleteSupported = hasFeature(metaEngine, MetaEngine::kMetaFeatureDeleteSave);
	_metaInfoSupported = hasFeature(metaEngine, MetaEngine::kMetaFeatureSaveMetaInfo);
	_thumbnailSupported = _metaInfoSupported && hasFeature(metaEngine, MetaEngine::kMetaFeatureSaveThumbnail);
	_saveDateSupported = _metaInfoSupported && hasFeature(metaEngine, MetaEngine::kMetaFeatureSaveDate);
	_playTimeSupported = _metaInfoSupported && hasFeature(metaEngine, MetaEngine::kMetaFeatureSavePlayTime);
	return runChooser();
}

// _listOnly overrules the stored wish as well as the features.
SaveLoadChooserType SaveLoadChooserDialog::requestedType() const {
	const SaveLoadChooserType type = requestedChooserType(_metaEngine);
	return _listOnly ? kChooserList : type;
}

// Starts the run with no choice made, so closing without one reports -1.
void SaveLoadChooserDialog::open() {
	Dialog::open();
	// The layout of opening may have closed the dialog for the other form.
	if (isVisible())
		setResult(-1);
}

void SaveLoadChooserDialog::updateSaveList() {
	fetchSaveList();
}

// Without an engine the old list stays as it is. The list form empties its own in close.
void SaveLoadChooserDialog::fetchSaveList() {
	if (_metaEngine)
		_saveList = _metaEngine->listSavesWithAutosave(_target.c_str(), _saveMode);
}

// The result has to be set before close, because the list form clears _saveList there. An index
// outside the list sets no result but still closes the dialog. When saving, an empty description
// falls back to the one already stored for the slot.
void SaveLoadChooserDialog::finishWithEntry(int index, const Common::String &description) {
	if (index >= 0 && index < (int)_saveList.size()) {
		if (_saveMode)
			_resultString = description.empty() ? _saveList[index].getDescription() : description;
		setResult(_saveList[index].getSaveSlot());
	}
	// A second choice in the same run finds the dialog closed and must not close another.
	if (isVisible())
		close();
}

// The index must be valid; it is not checked here. Locked entries are returned without asking the
// engine. The list entry is replaced only by an answer with a slot and a description, so a poor
// answer cannot wipe out a known name or turn a placeholder into something else. The caller
// receives the answer even when it was not stored.
SaveStateDescriptor SaveLoadChooserDialog::refreshEntry(int index) {
	const SaveStateDescriptor &entry = _saveList[index];
	if (entry.getLocked() || !_metaEngine)
		return entry;
	SaveStateDescriptor answer = _metaEngine->querySaveMetaInfos(_target.c_str(), entry.getSaveSlot());
	if (answer.getSaveSlot() >= 0 && !answer.getDescription().empty())
		_saveList[index] = answer;
	return answer;
}

// Built afresh at each layout because the theme decides between picture and text buttons. The old
// pair is unlinked before deletion so the dialog holds no pointer to it. Both buttons are disabled
// when the grid is impossible, as there is nothing to switch to.
void SaveLoadChooserDialog::createViewSwitchButtons() {
	if (_listViewButton) {
		removeWidget(_listViewButton);
		delete _listViewButton;
	}
	if (_gridViewButton) {
		removeWidget(_gridViewButton);
		delete _gridViewButton;
	}
	_listViewButton = createViewSwitchButton(this, "SaveLoadChooser.ListSwitch", _("L"), _("List view"), "list.bmp",
	                                         kSwitchToListCmd);
	_gridViewButton = createViewSwitchButton(this, "SaveLoadChooser.GridSwitch", _("G"), _("Grid view"), "grid.bmp",
	                                         kSwitchToGridCmd);
	const bool possible = _metaInfoSupported && _thumbnailSupported && guiLargeEnoughForGrid();
	_listViewButton->setEnabled(possible);
	_gridViewButton->setEnabled(possible);
}

void SaveLoadChooserDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == kSwitchToListCmd || cmd == kSwitchToGridCmd) {
		setResult(kResultSwitchChooser);
		// Storing the wish first is what makes requestedChooserType answer with the other form
		// afterwards.
		ConfMan.set(Settings::kGuiSaveloadChooser, cmd == kSwitchToListCmd ? "list" : "grid",
		            Common::ConfigManager::kApplicationDomain);
		close();
		return;
	}
	// Cancel in either form: no choice, whatever the run had set.
	if (cmd == kCloseCmd)
		setResult(-1);
	Dialog::handleCommand(sender, cmd, data);
}

// Also notices when the current form no longer suits, for example after the window shrinks below
// 640x400 while the grid is shown. It then closes with kResultSwitchChooser.
void SaveLoadChooserDialog::reflowLayout() {
	const SaveLoadChooserType own = getChooserType();
	const SaveLoadChooserType requested = requestedType();
	// Must precede Dialog::reflowLayout, which gives the new buttons their places. The button for
	// the form already shown is disabled next.
	createViewSwitchButtons();
	(own == kChooserList ? _listViewButton : _gridViewButton)->setEnabled(false);
	// Closing pops the top dialog: while a question stands over the chooser, it stays.
	if (own != requested && isVisible() && g_gui.getTopDialog() == this) {
		setResult(kResultSwitchChooser);
		close();
	}
	Dialog::reflowLayout();
}

// --- the list ---

SaveLoadChooserSimple::SaveLoadChooserSimple(const Common::U32String &title, const Common::U32String &buttonLabel,
                                             bool saveMode)
    : SaveLoadChooserDialog("SaveLoadChooser", saveMode), _detailsContainer(nullptr) {
	setBackground(ThemeEngine::kDialogBackgroundSpecial);
	_titleLabel = new StaticTextWidget(this, "SaveLoadChooser.Title", title);
	_list = new ListWidget(this, "SaveLoadChooser.List");
	_list->setNumberingMode(0);
	_list->setEditable(saveMode);
	_list->setTypeToSelect(false);
	// The picture and the three labels get a dummy size here; reflowLayout computes their real
	// places from the theme.
	_thumbnailWidget = new GraphicsWidget(this, 0, 0, 10, 10);
	_dateLabel = new StaticTextWidget(this, 0, 0, 10, 10, _("No date saved"), Graphics::kTextAlignCenter);
	_timeLabel = new StaticTextWidget(this, 0, 0, 10, 10, _("No time saved"), Graphics::kTextAlignCenter);
	_playTimeLabel = new StaticTextWidget(this, 0, 0, 10, 10, _("No playtime saved"), Graphics::kTextAlignCenter);
	new ButtonWidget(this, "SaveLoadChooser.Cancel", _("Cancel"), Common::U32String(), kCloseCmd);
	_chooseButton = new ButtonWidget(this, "SaveLoadChooser.Choose", buttonLabel, Common::U32String(), kChooseCmd);
	// Stays disabled until updateSelection finds a row that can be chosen.
	_chooseButton->setEnabled(false);
	_deleteButton = new ButtonWidget(this, "SaveLoadChooser.Delete", _("Delete"), Common::U32String(), kDelCmd);
	_deleteButton->setEnabled(false);
	updateDetailsContainer();
}

// Gives the selected line without its colour code, or empty text when no row is selected.
Common::U32String SaveLoadChooserSimple::selectedText() const {
	const int sel = _list->getSelected();
	if (sel < 0 || sel >= _list->getVisibleCount())
		return Common::U32String();
	return ListWidget::stripGUIformatting(_list->getVisibleText(sel));
}

// While a row is selected its text counts, including what the player typed. With no selection, the
// text kept by finishWithEntry is used.
Common::String SaveLoadChooserSimple::getResultString() const {
	if (_list->getSelected() >= 0)
		return selectedText().encode();
	return _resultString;
}

// The layout comes first since it decides which details are visible. The list is filled before
// runModal so that open has rows to scroll through.
int SaveLoadChooserSimple::runChooser() {
	_thumbnailWidget->setGfx(SharedSurface());
	_resultString.clear();
	reflowLayout();
	updateSaveList(false);
	return runModal();
}

void SaveLoadChooserSimple::open() {
	SaveLoadChooserDialog::open();
	// A stored slot can serve as a row because buildSaveLines gives each slot the row of the same
	// number.
	_list->scrollTo(lastPosition());
}

// Ends the run and drops what belonged to it; runForTarget supplies the engine and target again.
// The position must be stored before the list is emptied, as the scroll position is read from it.
// With no slot chosen, the first visible row is remembered instead.
void SaveLoadChooserSimple::close() {
	const int result = getResult();
	ConfMan.setInt(Settings::kGuiSaveloadLastPos, result >= 0 ? result : _list->getCurrentScrollPos());
	_metaEngine = nullptr;
	_target.clear();
	_saveList.clear();
	_list->setList(Common::U32StringArray());
	Dialog::close();
}

// Fetches the saves again and keeps the same row selected if it still exists, which after a
// deletion is the slot just emptied.
void SaveLoadChooserSimple::updateSaveList(bool fullRedraw) {
	fetchSaveList();
	const Common::U32StringArray lines =
	    buildSaveLines(_saveList, _metaEngine, _metaEngine ? _metaEngine->getMaximumSaveSlot() : -1);
	// Read before setList, which may change the selection.
	const int selected = _list->getSelected();
	_list->setList(lines);
	if (selected >= 0 && selected < (int)lines.size())
		_list->setSelected(selected);
	else
		_chooseButton->setEnabled(false);
	if (fullRedraw)
		g_gui.scheduleFullRedraw();
	else
		g_gui.scheduleTopDialogRedraw();
}

// Shows the details of the selected row and decides which buttons may be used. Details come from
// the engine's fresh answer, while deletability comes from the list entry after refreshEntry has
// had its chance to update it. Without meta info the list entry alone decides.
void SaveLoadChooserSimple::updateSelection(bool redraw) {
	const int selected = _list->getSelected();
	// Everything is reset first, so that a save lacking a date or picture does not show those of
	// the row before.
	_thumbnailWidget->setGfx(-1, -1, 0, 0, 0);
	_dateLabel->setLabel(_("No date saved"));
	_timeLabel->setLabel(_("No time saved"));
	_playTimeLabel->setLabel(_("No playtime saved"));
	bool deletable = _deleteSupported, writeProtected = false, locked = false;
	const bool valid = selected >= 0 && selected < (int)_saveList.size();
	if (valid && _metaInfoSupported) {
		const bool entryLocked = _saveList[selected].getLocked();
		const SaveStateDescriptor answer = refreshEntry(selected);
		const SaveStateDescriptor &entry = _saveList[selected];
		deletable = entry.getDeletableFlag() && _deleteSupported;
		writeProtected = answer.getWriteProtectedFlag() || entry.getWriteProtectedFlag();
		locked = entryLocked || answer.getLocked();
		// Visibility matters here: reflowLayout hides the picture when the theme or engine has no
		// use for it, and then no scaling is done. The box is 160x120 at scale 1 and 240x180 at
		// scale 1.5.
		if (_thumbnailSupported && answer.getThumbnail() && _thumbnailWidget->isVisible()) {
			const float scale = g_gui.getScaleFactor();
			_thumbnailWidget->setGfx(fitThumbnail(answer.getThumbnail(), (int)(160 * scale), (int)(120 * scale)));
		}
		if (_saveDateSupported) {
			if (!answer.getSaveDate().empty())
				_dateLabel->setLabel(prefixed("Date: ", answer.getSaveDate()));
			if (!answer.getSaveTime().empty())
				_timeLabel->setLabel(prefixed("Time: ", answer.getSaveTime()));
		}
		if (_playTimeSupported && !answer.getPlayTime().empty())
			_playTimeLabel->setLabel(prefixed("Playtime: ", answer.getPlayTime()));
	} else if (valid) {
		deletable = _saveList[selected].getDeletableFlag() && _deleteSupported;
		writeProtected = _saveList[selected].getWriteProtectedFlag();
		locked = _saveList[selected].getLocked();
	}
	// Free slots have empty lines and unnamed saves have a substitute text, so this tells whether
	// a save exists. Saving may go to a free slot and therefore ignores it; loading and deleting
	// need it.
	const bool hasText = !selectedText().empty();
	if (_saveMode)
		_chooseButton->setEnabled(valid && !writeProtected && !locked);
	else
		_chooseButton->setEnabled(valid && !locked && hasText);
	_deleteButton->setEnabled(valid && deletable && !locked && hasText);
	if (redraw) {
		_thumbnailWidget->markAsDirty();
		_dateLabel->markAsDirty();
		_timeLabel->markAsDirty();
		_playTimeLabel->markAsDirty();
		_chooseButton->markAsDirty();
		_deleteButton->markAsDirty();
		g_gui.scheduleTopDialogRedraw();
	}
}

// Serves the Choose button as well as activating or double-clicking a row. Ending an edit can call
// this method again through the list's command; the inner call then finishes the run, and the
// outer one sees the closed dialog and stops.
void SaveLoadChooserSimple::choose(bool fromButton) {
	// A commit below sends 'LIac', which may already have ended the run.
	if (!isVisible())
		return;
	// Remembered before the edit ends, since closing empties the list.
	const int selected = _list->getSelected();
	// A disabled button sends nothing: its hotkey and a stray command must not choose either.
	if (selected < 0 || !_chooseButton->isEnabled())
		return;
	if (!fromButton && !_saveMode && selectedText().empty())
		return;
	if (_list->isEditing())
		_list->endEditMode();
	if (!isVisible() || selected < 0)
		return;
	// An empty name is passed on as it is; finishWithEntry replaces it with the stored
	// description.
	const Common::String text = _saveList.empty() ? Common::String() : selectedText().encode();
	finishWithEntry(selected, text);
}

// Asks first, then lets the engine remove the save. On success the list is rebuilt with its scroll
// position and selection kept; on failure it stays unchanged and the player sees a message, with
// the details in the log.
void SaveLoadChooserSimple::deleteSelected() {
	if (!_deleteButton->isEnabled())
		return;
	const int selected = _list->getSelected();
	if (selected < 0 || selected >= (int)_saveList.size() || !_metaEngine)
		return;
	MessageDialog ask(_("Do you really want to delete this saved game?"), _("Delete"), _("Cancel"));
	if (ask.runModal() != 0)
		return;
	const int slot = _saveList[selected].getSaveSlot();
	if (_metaEngine->removeSaveState(_target.c_str(), slot)) {
		// Clears any earlier result, so a run that only deleted something does not report a chosen
		// slot.
		setResult(-1);
		const int first = _list->getCurrentScrollPos();
		updateSaveList(false);
		_list->scrollTo(first);
		// The row is now a free slot, so its details and the Delete button must be brought up to
		// date.
		updateSelection(true);
		return;
	}
	Common::String detail;
	Common::SaveFileManager *saves = g_system->getSavefileManager();
	// The save file manager's error is added only if it has one, since an engine can fail for
	// reasons of its own.
	if (saves && saves->getError().getCode() != Common::kNoError)
		detail = ", " + saves->getErrorDesc();
	warning("Error deleting %s save slot %d%s", _target.c_str(), slot, detail.c_str());
	MessageDialog failed(_("Error deleting saved game"));
	failed.runModal();
}

void SaveLoadChooserSimple::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kListCmdSelectionChanged:
			updateSelection(true);
			break;
		case kListCmdRowClicked:
			// When saving, a single click starts typing the name, but not on a row that is
			// write-protected or locked.
			if (_saveMode && _chooseButton->isEnabled())
				_list->startEditMode();
			break;
		case kListCmdEditStarted:
			// The substitute text is a display aid, so it is removed before typing begins, and the
			// alternate colour goes with it. A save really named like this is treated the same
			// way, as the comparison sees only the text.
			if (selectedText() == _("Untitled saved game")) {
				_list->setEditString(Common::U32String());
				_list->setEditColor(ThemeEngine::kFontColorNormal);
			}
			break;
		case kListCmdActivated:
		case kListCmdDoubleClicked:
			choose(false);
			break;
		case kChooseCmd:
			choose(true);
			break;
		case kDelCmd:
		case kListCmdRemoveRequest:
			deleteSelected();
			break;
		default:
			SaveLoadChooserDialog::handleCommand(sender, cmd, data);
	}
}

// Keeps the container in existence exactly while the theme asks for it. Both the constructor and
// reflowLayout call this, the latter because a theme change can alter the answer.
void SaveLoadChooserSimple::updateDetailsContainer() {
	const int visible = themeVar("Globals.SaveLoadChooser.ExtInfo.Visible");
	if (visible == 1 && !_detailsContainer) {
		_detailsContainer = new ContainerWidget(this, "SaveLoadChooser.Thumbnail");
	} else if (visible != 1 && _detailsContainer) {
		removeWidget(_detailsContainer);
		delete _detailsContainer;
		_detailsContainer = nullptr;
	}
}

// Places the picture and labels by hand below one another in the theme's area, leaving out what
// the engine does not support.
void SaveLoadChooserSimple::reflowLayout() {
	// Comes before the base layout so that a container just created is laid out with the other
	// widgets.
	updateDetailsContainer();
	SaveLoadChooserDialog::reflowLayout();
	if (themeVar("Globals.SaveLoadChooser.ExtInfo.Visible") != 1 ||
	    !(_thumbnailSupported || _saveDateSupported || _playTimeSupported)) {
		if (_detailsContainer)
			_detailsContainer->setVisible(false);
		_thumbnailWidget->setVisible(false);
		_dateLabel->setVisible(false);
		_timeLabel->setVisible(false);
		_playTimeLabel->setVisible(false);
		return;
	}
	int16 x, y, w, h;
	ThemeEval *eval = g_gui.xmlEval();
	if (!eval || !eval->getWidgetData("SaveLoadChooser.Thumbnail", x, y, w, h))
		error("Error when loading position data for Save/Load Thumbnails");
	const float scale = g_gui.getScaleFactor();
	const int tw = (int)(160 * scale), th = (int)(120 * scale);
	// Centres the column: with x 400, w 200 and a picture 160 wide, left is 420.
	const int left = x + w / 2 - tw / 2;
	const int lh = g_gui.getFontHeight() + 2;
	int line, height = h;
	if (_thumbnailSupported) {
		_thumbnailWidget->setPos(left, y + lh);
		_thumbnailWidget->setSize(tw, th);
		_thumbnailWidget->setVisible(true);
		line = y + lh + th + lh;
	} else {
		_thumbnailWidget->setVisible(false);
		// Without a picture the box shrinks to one line of margin, and the labels add their own
		// height below.
		height = lh;
		line = y + lh;
	}
	int lines = 0;
	if (_saveDateSupported) {
		_dateLabel->setPos(left, line);
		_dateLabel->setSize(tw, lh);
		_timeLabel->setPos(left, line + lh);
		_timeLabel->setSize(tw, lh);
		_dateLabel->setVisible(true);
		_timeLabel->setVisible(true);
		line += 2 * lh;
		// Two lines for date and time and one for the margin underneath. Play time then adds a
		// single line, but two when it stands alone, since it must bring the margin itself. With a
		// line height of 16 and no picture, all three labels give 16 + 4 * 16 = 80.
		lines += 3;
	} else {
		_dateLabel->setVisible(false);
		_timeLabel->setVisible(false);
	}
	if (_playTimeSupported) {
		_playTimeLabel->setPos(left, line);
		_playTimeLabel->setSize(tw, lh);
		_playTimeLabel->setVisible(true);
		lines += _saveDateSupported ? 1 : 2;
	} else {
		_playTimeLabel->setVisible(false);
	}
	if (_detailsContainer) {
		_detailsContainer->setPos(x, y);
		_detailsContainer->setSize(w, height + lh * lines);
		_detailsContainer->setVisible(true);
	}
	// Last, because updateSelection loads a thumbnail only into a visible widget.
	updateSelection(false);
}

// --- the grid ---

namespace {

// Slot buttons send small numbers starting at 1, while these codes are large, so the two ranges
// stay apart in handleCommand.
constexpr uint32 kNextCmd = fourCC("NEXT");
constexpr uint32 kPrevCmd = fourCC("PREV");
constexpr uint32 kNewSaveCmd = fourCC("SAVE");

} // namespace

SaveLoadChooserGrid::SaveLoadChooserGrid(const Common::U32String &title, bool saveMode)
    : SaveLoadChooserDialog("SaveLoadChooser", saveMode), _entriesPerRow(0), _entriesPerColumn(0), _entriesPerPage(0),
      _curPage(0), _newSaveContainer(nullptr), _nextFreeSaveSlot(0) {
	setBackground(ThemeEngine::kDialogBackgroundSpecial);
	_pageTitle = new StaticTextWidget(this, "SaveLoadChooser.Title", title);
	ContainerWidget *area = new ContainerWidget(this, "SaveLoadChooser.List");
	area->setBackgroundType(ThemeEngine::kWidgetBackgroundNo);
	// The grid puts its buttons where the list form has its own.
	new ButtonWidget(this, "SaveLoadChooser.Delete", _("Cancel"), Common::U32String(), kCloseCmd);
	_nextButton = new ButtonWidget(this, "SaveLoadChooser.Choose", _("Next"), Common::U32String(), kNextCmd);
	_nextButton->setEnabled(false);
	_prevButton = new ButtonWidget(this, "SaveLoadChooser.Cancel", _("Prev"), Common::U32String(), kPrevCmd);
	_prevButton->setEnabled(false);
	_pageDisplay = new StaticTextWidget(this, "SaveLoadChooser.PageDisplay", Common::U32String());
	_pageDisplay->setAlign(Graphics::kTextAlignEnd);
}

// The page display may be unlinked from the dialog, depending on the theme, and then nobody else
// would delete it. Unlinking both widgets first keeps the dialog from deleting them a second time.
SaveLoadChooserGrid::~SaveLoadChooserGrid() {
	removeWidget(_pageTitle);
	delete _pageTitle;
	removeWidget(_pageDisplay);
	delete _pageDisplay;
}

// The button and label of a slot are children of its container and go with it, so the pointers in
// _buttons must not be used after this.
void SaveLoadChooserGrid::removeSlotButtons() {
	if (_newSaveContainer) {
		removeWidget(_newSaveContainer);
		delete _newSaveContainer;
		_newSaveContainer = nullptr;
	}
	for (const SlotButton &slot : _buttons) {
		removeWidget(slot.container);
		delete slot.container;
	}
	_buttons.clear();
}

// Also drops the pictures, so hidden buttons hold on to no thumbnail.
void SaveLoadChooserGrid::hideSlotButtons() {
	for (const SlotButton &slot : _buttons) {
		slot.button->setGfx(SharedSurface());
		slot.container->setVisible(false);
	}
}

// Works out how many saves fit, rebuilds the slot buttons and keeps the page near the same saves.
// At scale 1 with a font height of 14, a cell takes 180 across and 150 down. A dialog 640 wide
// offers 620, so 3 columns, and a list area 320 high gives 2 rows: 6 saves a page, or 5 when
// saving.
void SaveLoadChooserGrid::reflowLayout() {
	// Unlinked first so that it is never linked twice; it returns only if the theme shows page
	// numbers.
	removeWidget(_pageDisplay);
	if (themeVar("Globals.ShowChooserPageDisplay") == 1)
		_pageDisplay->linkToBoss();
	SaveLoadChooserDialog::reflowLayout();
	removeSlotButtons();

	const int availableWidth = getWidth() - 20;
	int16 x, y, w, h;
	ThemeEval *eval = g_gui.xmlEval();
	if (!eval || !eval->getWidgetData("SaveLoadChooser.List", x, y, w, h))
		error("Could not load widget position for 'SaveLoadChooser.List'");
	const float scale = g_gui.getScaleFactor();
	const int bw = (int)(166 * scale), bh = (int)(126 * scale), m = (int)(10 * scale);
	const int hs = (int)(4 * scale), vs = (int)(8 * scale);
	const int fontHeight = g_gui.getFontHeight();
	const int slotW = bw + m, slotH = bh + fontHeight + 2;
	const int columnPitch = slotW + hs, rowPitch = slotH + vs;

	const int columns = columnPitch > 0 ? std::max(0, availableWidth) / columnPitch : 0;
	// At least one row and one column are laid out even when too little room is left.
	_entriesPerRow = (uint32)std::max(1, columns);
	_entriesPerColumn = (uint32)std::max(1, rowPitch > 0 ? h / rowPitch : 0);
	const uint32 positions = _entriesPerRow * _entriesPerColumn;
	const uint32 oldPerPage = _entriesPerPage;
	// New Save takes one position. With a single position this becomes 0, which open answers by
	// switching to the list.
	_entriesPerPage = _saveMode ? positions - 1 : positions;
	// Follows the first save of the old page. From page 3 with 6 a page, that is entry 18; with 4
	// a page it lies on page 18 / 4 = 4. On the first layout there is no old count and the page
	// stays.
	if (!_saveList.empty() && oldPerPage != 0)
		_curPage = _entriesPerPage ? _curPage * oldPerPage / _entriesPerPage : 0;
	// Spreads the leftover width between the columns: 620 % 180 = 80 over two gaps adds 40 to
	// each.
	const int extra = columns > 1 ? (std::max(0, availableWidth) % columnPitch) / (columns - 1) : 0;

	int top = y + vs / 2;
	for (uint32 row = 0; row < _entriesPerColumn; ++row, top += rowPitch) {
		int left = x + hs / 2;
		for (uint32 column = 0; column < _entriesPerRow; ++column, left += columnPitch + extra) {
			if (_saveMode && row == 0 && column == 0) {
				_newSaveContainer = new ContainerWidget(this, left, top, slotW, slotH);
				ButtonWidget *button = new ButtonWidget(_newSaveContainer, m / 2, 0, bw, bh, _("New Save"),
				                                        _("Create a new saved game"), kNewSaveCmd);
				button->setEnabled(_nextFreeSaveSlot != -1);
				continue;
			}
			SlotButton slot;
			slot.container = new ContainerWidget(this, left, top, slotW, slotH);
			slot.container->setVisible(false);
			// Numbers the slot buttons from 1 in both modes. When saving, New Save occupies cell
			// 0, so the cell index already starts at 1; when loading, 1 is added.
			const uint32 cmd = row * _entriesPerRow + column + (_saveMode ? 0 : 1);
			slot.button = new PicButtonWidget(slot.container, m / 2, 0, bw, bh, Common::U32String(), cmd);
			slot.label = new StaticTextWidget(slot.container, m / 2, bh, bw, fontHeight + 2, Common::U32String(),
			                                  Graphics::kTextAlignStart);
			_buttons.push_back(slot);
		}
	}
	// Before the first run there is no target and so nothing to show.
	if (!_target.empty())
		updateSaves();
}

// Looks for a slot New Save can use and leaves -1 if there is none. It needs an engine and a list
// in ascending slot order. With slots 0, 1 and 3 taken, the gap before 3 yields slot 2 unless the
// engine calls it write-protected; with no usable gap, the search goes on behind the last save up
// to the engine's maximum.
void SaveLoadChooserGrid::findNextFreeSlot() {
	_nextFreeSaveSlot = -1;
	int last = -1;
	for (const SaveStateDescriptor &entry : _saveList) {
		const int slot = entry.getSaveSlot();
		if (last + 1 < slot) {
			if (!_metaEngine->querySaveMetaInfos(_target.c_str(), last + 1).getWriteProtectedFlag()) {
				_nextFreeSaveSlot = last + 1;
				break;
			}
		}
		last = std::max(last, slot);
	}
	const int highest = _metaEngine->getMaximumSaveSlot();
	for (int slot = last + 1; _nextFreeSaveSlot == -1 && slot <= highest; ++slot) {
		if (!_metaEngine->querySaveMetaInfos(_target.c_str(), slot).getWriteProtectedFlag())
			_nextFreeSaveSlot = slot;
	}
	if (_nextFreeSaveSlot > highest)
		_nextFreeSaveSlot = -1;
}

// The base must open first: its layout sets _entriesPerPage, which the page calculation divides
// by. The saves are fetched on each opening, so a run resumed after a cancelled name sees the
// current state.
void SaveLoadChooserGrid::open() {
	SaveLoadChooserDialog::open();
	if (!isVisible())
		return;
	fetchSaveList();
	_resultString.clear();
	// A layout without room for one save leaves nothing to page through: the list takes over.
	if (_entriesPerPage == 0) {
		setResult(kResultSwitchChooser);
		close();
		return;
	}
	_curPage = 0;
	if (!_saveList.empty()) {
		const int wanted = lastPosition();
		// Finds the save nearest to the remembered slot, which may have been deleted since. With
		// slots 0, 4 and 9 and a wanted slot 6, the distances are 6, 2 and 3, so slot 4 wins; on a
		// tie the earlier entry stays.
		uint best = 0;
		for (uint i = 1; i < _saveList.size(); ++i) {
			if (std::abs(_saveList[i].getSaveSlot() - wanted) < std::abs(_saveList[best].getSaveSlot() - wanted))
				best = i;
		}
		_curPage = best / _entriesPerPage;
	}
	if (_saveMode && _metaEngine) {
		findNextFreeSlot();
		// The layout set New Save from the slot of the run before.
		if (Widget *newSave = _newSaveContainer ? _newSaveContainer->getFirstWidget() : nullptr)
			newSave->setEnabled(_nextFreeSaveSlot != -1);
	}
	updateSaves();
}

// Fills the buttons of the current page and hides the rest. Only the saves on this page are
// queried, which keeps a long list from being read in full.
void SaveLoadChooserGrid::updateSaves() {
	hideSlotButtons();
	const float scale = g_gui.getScaleFactor();
	for (uint32 i = 0; i < _entriesPerPage && i < _buttons.size(); ++i) {
		const uint32 index = _curPage * _entriesPerPage + i;
		if (index >= _saveList.size())
			break;
		const SaveStateDescriptor answer = refreshEntry((int)index);
		const SaveStateDescriptor &entry = _saveList[index];
		const SlotButton &slot = _buttons[i];
		slot.container->setVisible(true);
		SharedSurface picture = fitThumbnail(answer.getThumbnail(), slot.button->getWidth(), slot.button->getHeight());
		// Without a usable thumbnail a plain black area takes its place, no larger than the
		// button.
		if (picture)
			slot.button->setGfx(picture);
		else
			slot.button->setGfx(std::min((int)(160 * scale), (int)slot.button->getWidth()),
			                    std::min((int)(120 * scale), (int)slot.button->getHeight()), 0, 0, 0);
		slot.label->setLabel(
		    Common::String::format("%d. %s", entry.getSaveSlot(), entry.getDescription().c_str()).decode());
		Common::U32String tooltip = prefixed("Name: ", entry.getDescription());
		if (_saveDateSupported) {
			if (!answer.getSaveDate().empty())
				tooltip += Common::U32String("\n") + prefixed("Date: ", answer.getSaveDate());
			if (!answer.getSaveTime().empty())
				tooltip += Common::U32String("\n") + prefixed("Time: ", answer.getSaveTime());
		}
		if (_playTimeSupported && !answer.getPlayTime().empty())
			tooltip += Common::U32String("\n") + prefixed("Playtime: ", answer.getPlayTime());
		slot.button->setTooltip(tooltip);
		// Write protection stops saving over an entry but not loading it; a lock stops both.
		const bool writeProtected = answer.getWriteProtectedFlag() || entry.getWriteProtectedFlag();
		const bool locked = answer.getLocked() || entry.getLocked();
		slot.button->setEnabled(!locked && !(_saveMode && writeProtected));
		slot.label->setEnabled(!locked);
	}
	const uint32 size = _saveList.size();
	// Rounds up, so 13 saves at 6 a page need 3 pages. An empty list still counts as one page,
	// which gives "1/1" on the first page.
	const uint32 pages = (size == 0 || _entriesPerPage == 0) ? 1 : (size + _entriesPerPage - 1) / _entriesPerPage;
	_pageDisplay->setLabel(Common::U32String::format("%u/%u", _curPage + 1, pages));
	_prevButton->setEnabled(_curPage > 0);
	_nextButton->setEnabled((_curPage + 1) * _entriesPerPage < size);
}

// Does not check the range. Callers first ask whether the matching button is enabled, a state
// updateSaves derives from the page and the number of saves.
void SaveLoadChooserGrid::turnPage(int delta) {
	_curPage += delta;
	updateSaves();
	g_gui.scheduleTopDialogRedraw();
}

void SaveLoadChooserGrid::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	// Turns a button number into a list index: button 4 on page 2 with 6 a page is entry 3 + 12 =
	// 15. Numbers beyond the last save fall through to the switch.
	if (cmd >= 1 && cmd <= _entriesPerPage && cmd - 1 + _curPage * _entriesPerPage < _saveList.size()) {
		// With the empty description, finishWithEntry takes the stored one when saving, and
		// askDescription then offers it for editing.
		finishWithEntry((int)(cmd - 1 + _curPage * _entriesPerPage), Common::String());
		return;
	}
	switch (cmd) {
		case kNextCmd:
			if (_nextButton->isEnabled())
				turnPage(1);
			break;
		case kPrevCmd:
			if (_prevButton->isEnabled())
				turnPage(-1);
			break;
		case kNewSaveCmd:
			// The new slot has no list entry, so the result is set directly. _resultString is
			// still empty from open, and the name prompt starts blank.
			setResult(_nextFreeSaveSlot);
			close();
			break;
		default:
			SaveLoadChooserDialog::handleCommand(sender, cmd, data);
	}
}

void SaveLoadChooserGrid::handleMouseWheel(int, int, int direction) {
	if (direction < 1) {
		if (_prevButton->isEnabled())
			turnPage(-1);
	} else if (_nextButton->isEnabled()) {
		turnPage(1);
	}
}

// Repeats the run until there is a final answer. Cancelling the name prompt returns to the grid,
// and the form is checked again each time round because the screen may have changed meanwhile.
int SaveLoadChooserGrid::runChooser() {
	for (;;) {
		if (getChooserType() != requestedType()) {
			setResult(kResultSwitchChooser);
			return kResultSwitchChooser;
		}
		const int result = runModal();
		if (_saveMode && result >= 0 && !askDescription())
			continue;
		// close does not remember a new slot, since the name could still be refused. Once it is
		// accepted, the slot becomes the position for the next run.
		if (result >= 0 && result == _nextFreeSaveSlot)
			ConfMan.setInt(Settings::kGuiSaveloadLastPos, result);
		return result;
	}
}

// Runs after the grid has closed, while its result still holds the chosen slot. The description is
// changed only if the prompt is confirmed.
bool SaveLoadChooserGrid::askDescription() {
	_savenameDialog.setDescriptionText(_resultString);
	_savenameDialog.setSlotNumber(getResult());
	if (_savenameDialog.runModal() != 0)
		return false;
	_resultString = _savenameDialog.getDescriptionText();
	return true;
}

// Remembers an existing chosen slot, or else the first save on the current page, so that reopening
// after a cancelled name finds the same page. A page past the end falls back to the first save,
// and an empty list to 0.
void SaveLoadChooserGrid::close() {
	const int result = getResult();
	int position;
	if (result >= 0 && result != _nextFreeSaveSlot)
		position = result;
	else if (_curPage * _entriesPerPage < _saveList.size())
		position = _saveList[_curPage * _entriesPerPage].getSaveSlot();
	else
		position = _saveList.empty() ? 0 : _saveList[0].getSaveSlot();
	ConfMan.setInt(Settings::kGuiSaveloadLastPos, position);
	Dialog::close();
	// Releases the thumbnails once the dialog is closed; the next opening loads those of its page
	// again.
	hideSlotButtons();
}

void SaveLoadChooserGrid::updateSaveList(bool fullRedraw) {
	fetchSaveList();
	updateSaves();
	if (fullRedraw)
		g_gui.scheduleFullRedraw();
	else
		g_gui.scheduleTopDialogRedraw();
}

// --- the save-name dialog ---

SavenameDialog::SavenameDialog() : Dialog("SavenameDialog"), _slotNumber(0) {
	_promptLabel = new StaticTextWidget(this, "SavenameDialog.DescriptionText", Common::U32String());
	new ButtonWidget(this, "SavenameDialog.Cancel", _("Cancel"), Common::U32String(), kCloseCmd);
	new ButtonWidget(this, "SavenameDialog.Ok", _("OK"), Common::U32String(), fourCC("ok  "));
	// Finishing the text entry sends the same command as the OK button, so both confirm the name.
	_descriptionEdit = new EditTextWidget(this, "SavenameDialog.Description", Common::U32String(), Common::U32String(),
	                                      0, fourCC("ok  "));
}

void SavenameDialog::setDescriptionText(const Common::String &text) {
	_descriptionEdit->setEditString(text.decode());
}

Common::String SavenameDialog::getDescriptionText() const {
	return _descriptionEdit->getEditString().encode();
}

// The prompt is built on opening, so the slot number must be set before the run. The result starts
// at -1, and only confirming turns it into the 0 that askDescription expects.
void SavenameDialog::open() {
	Dialog::open();
	setResult(-1);
	_promptLabel->setLabel(Common::U32String::format(_("Enter a description for slot %d:"), _slotNumber));
}

void SavenameDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == fourCC("ok  ")) {
		setResult(0);
		close();
		return;
	}
	Dialog::handleCommand(sender, cmd, data);
}

} // namespace GUI
