// The icon-grid form of the launcher: the targets as cells of a grid with a slider for the
// icons per row; the tray under a clicked cell plays, loads or edits.
#include "common/fs.h"
#include "common/gui_options.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/translation.h"
#include "gui/gui-manager.h"
#include "gui/launcher.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/grid.h"

namespace GUI {

LauncherGrid::LauncherGrid(const Common::String &title)
    : LauncherDialog(title), _grid(nullptr), _gridItemSizeSlider(nullptr), _gridItemSizeLabel(nullptr) {
	// These calls are made here because a virtual call in LauncherDialog's constructor would not
	// yet reach this class. The order counts: build() makes _grid and reads the grouping,
	// updateListing() fills _grid and _domains, and only then can selectTarget() find the last
	// game by its name.
	build();
	updateListing(-1);
	selectTarget(ConfMan.get(Settings::kLastselectedgame, Common::ConfigManager::kApplicationDomain));
	updateButtons();
}

LauncherGrid::~LauncherGrid() {
	// Closed groups are kept under the grouping's config value, so each grouping has its own set.
	if (_grid)
		_grid->saveClosedGroups(Common::U32String(groupConfigValue(_groupBy)));
}

void LauncherGrid::build() {
	LauncherDialog::build();
	new StaticTextWidget(this, "LauncherGrid.GridItemsPerRowDesc", _("Icons per row:"));
	_gridItemSizeSlider = new SliderWidget(this, "LauncherGrid.GridItemsPerRow", Common::U32String(), kItemSizeCmd);
	_gridItemSizeSlider->setMinValue(1);
	_gridItemSizeSlider->setMaxValue(12);
	_gridItemSizeSlider->setValue(ConfMan.getInt(Settings::kGridItemsPerRow));
	_gridItemSizeLabel =
	    new StaticTextWidget(this, "LauncherGrid.GridItemsPerRowLabel", Common::U32String("  "), Common::U32String(),
	                         ThemeEngine::kFontStyleDefault, Common::kLangUnknown, false);
	// The label gets its first number here; later ones arrive through kItemSizeCmd.
	_gridItemSizeLabel->setValue(_gridItemSizeSlider->getValue());
	_grid = new GridWidget(this, "LauncherGrid.IconArea");
	// matchFilter() is static, so the dialog whose targets it looks up travels beside it as the
	// extra argument.
	_grid->_filterMatcher = matchFilter;
	_grid->_filterMatcherArg = this;
	_grid->_multiSelectEnabled = true;
}

void LauncherGrid::reflowLayout() {
	// A theme that cannot show the grid hands over to the list form.
	ThemeEval *eval = g_gui.xmlEval();
	if (!eval->hasVar("Globals.GridSupported") || eval->getVar("Globals.GridSupported", 0) == 0) {
		// The result -2 makes LauncherChooser::runModal() choose a form again.
		// getRequestedLauncherType() makes the same test of the theme, so the next form is the
		// list and not this one once more.
		setResult(-2);
		close();
		return;
	}
	LauncherDialog::reflowLayout();
}

Common::Array<bool> &LauncherGrid::getSelectedItems() {
	return _grid->_selectedEntries;
}

int LauncherGrid::getSelected() {
	return _grid ? _grid->selectedEntryID() : -1;
}

int LauncherGrid::getItemPos(int item) {
	return _grid->getVisualPos(item);
}

void LauncherGrid::selectTarget(const Common::String &target) {
	if (target.empty())
		return;
	for (uint i = 0; i < _domains.size(); ++i)
		if (_domains[i] == target) {
			_grid->setSelected((int)i);
			return;
		}
}

// Refills the grid from the configuration. A selPos of -2 keeps the marks, -1 keeps the selected
// entry number, and another value selects the entry at that visual position when a grouping is on.
void LauncherGrid::updateListing(int selPos) {
	_domains.clear();
	_domainDescriptions.clear();
	const Common::Array<LauncherEntry> entries = generateEntries(ConfMan.getGameDomains(), true);

	Common::Array<GridItemInfo> records;
	for (const LauncherEntry &e : entries) {
		const Common::ConfigManager::Domain &dom = *e.domain;
		GridItemInfo r;
		// The number equals the entry's index in _domains and _domainDescriptions, which grow in
		// step with records. Skipping an entry in one of them would make commands act on the wrong
		// target.
		r.entryID = (int32)records.size();
		Common::String path;
		r.isValid =
		    dom.tryGetVal(Settings::kPath, path) && Common::FSNode(Common::Path::fromConfig(path)).isDirectory();
		r.engineid = dom.contains(Settings::kEngineid) ? dom.getVal(Settings::kEngineid) : Common::String("UNK");
		r.gameid = e.gameid;
		// The two texts cross over: the cell's title is the target's own description, and its
		// description is the game's title.
		r.title = e.description;
		r.description = e.title;
		r.extra = dom.getValOrDefault(Settings::kExtra);
		// Engine "abc" and game "quest" give "icons/abc-quest.png"; without an engine the name
		// starts with "UNK".
		r.thumbPath = Common::String::format("icons/%s-%s.png", r.engineid.c_str(), r.gameid.c_str());
		const Common::String language =
		    dom.contains(Settings::kLanguage) ? dom.getVal(Settings::kLanguage) : Common::String("XX");
		r.language = (int8)Common::parseLanguage(language);
		r.platform = (int8)Common::parsePlatform(dom.getValOrDefault(Settings::kPlatform));
		r.isLoadable = !Common::checkGameGUIOption(GUIO_NOLAUNCHLOAD, dom.getValOrDefault(Settings::kGuioptions));
		records.push_back(r);
		_domains.push_back(e.key);
		_domainDescriptions.push_back(e.description);
	}

	const int oldSel = _grid->selectedEntryID();
	const GroupingInput in = groupingInput(entries);
	auto group = [&]() {
		_grid->setGroupHeaderFormat(in.prefix, in.suffix);
		_grid->setMetadataNames(in.names);
		// Without a grouping every entry sits in the one group "All".
		_grid->setAttributeValues(in.visible ? in.values : Common::U32StringArray(records.size(), _("All")));
		_grid->groupEntries();
	};
	if (selPos == -2) {
		// Marks go by entry number, so they are put back only for a relisting of the same targets,
		// such as a change of grouping.
		Common::Array<bool> marks = _grid->_selectedEntries;
		_grid->setEntryList(records);
		group();
		marks.resize(records.size());
		_grid->_selectedEntries = marks;
	} else {
		_grid->setEntryList(records);
		group();
		// The old number may now lie past the end: with 5 and five records left, the last entry,
		// 4, is selected. An old selection of -1 stays as no selection.
		if (_groupBy != kGroupByNone && selPos != -1)
			_grid->setSelected(_grid->getEntryAtVisualPos(selPos));
		else if (oldSel >= 0 && oldSel < (int)records.size())
			_grid->setSelected(oldSel);
		else if (oldSel != -1 && !records.empty())
			_grid->setSelected((int)records.size() - 1);
	}
	updateButtons();
	// Closed groups and the filter belong to the filled grid, so they follow the grouping. The
	// filter comes after _domains is complete because matchFilter() reads settings through it.
	_grid->loadClosedGroups(Common::U32String(groupConfigValue(_groupBy)));
	if (_searchWidget)
		_grid->setFilter(_searchWidget->getEditString());
}

void LauncherGrid::updateButtons() {
	if (!_grid || !_removeButton)
		return;
	bool any = false;
	// Only marks of shown entries count, so a target hidden by the filter does not enable the
	// button.
	for (bool m : shownMarks(_grid->_selectedEntries))
		any = any || m;
	if (_removeButton->isEnabled() != any) {
		_removeButton->setEnabled(any);
		_removeButton->markAsDirty();
	}
}

void LauncherGrid::reselectAfterRemoval() {
	_grid->clearSelection();
	if (_grid->_selectedEntries.empty())
		return;
	// Keeps the selection near the removed entries: a last number of 7 with five entries left
	// becomes 4.
	const int item = MIN(_grid->_lastSelectedEntryID, (int)_grid->_selectedEntries.size() - 1);
	_grid->_lastSelectedEntryID = item;
	_grid->markSelected(item, true);
}

void LauncherGrid::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kEditButtonCmd:
			// The tray's buttons have their own commands, translated here into the shared ones,
			// which then act on getSelected().
			LauncherDialog::handleCommand(sender, kEditGameCmd, 0);
			return;
		case kPlayButtonCmd:
		case kItemDoubleClickedCmd:
			LauncherDialog::handleCommand(sender, kStartCmd, 0);
			return;
		case kLoadButtonCmd:
			LauncherDialog::handleCommand(sender, kLoadGameCmd, 0);
			return;
		case kItemClicked:
			updateButtons();
			return;
		case kSetGroupMethodCmd:
			// Must come before setGroupMode() changes _groupBy, or the closed groups would be
			// stored under the new grouping's name.
			_grid->saveClosedGroups(Common::U32String(groupConfigValue(_groupBy)));
			if (data != (uint32)_groupBy)
				setGroupMode(data, false);
			return;
		case kRemoveGameCmd:
			// The shared handler removes just the selected target; the grid passes its marks so
			// that several can go at once.
			removeGames(_grid->_selectedEntries);
			return;
		case kItemSizeCmd: {
			const int value = _gridItemSizeSlider->getValue();
			_gridItemSizeLabel->setValue(value);
			_gridItemSizeLabel->markAsDirty();
			ConfMan.setInt(Settings::kGridItemsPerRow, value);
			ConfMan.flushToDisk();
			// The number of icons per row changes the layout, so the dialog is laid out again
			// after the value is stored.
			reflowLayout();
			return;
		}
		case kSearchCmd:
			_grid->setFilter(_searchWidget->getEditString());
			return;
		case kSearchClearCmd:
			_searchWidget->setEditString(Common::U32String());
			_grid->setFilter(Common::U32String());
			return;
		case kIconsSetLoadedCmd:
			rebuild();
			return;
		default:
			LauncherDialog::handleCommand(sender, cmd, data);
	}
}

void LauncherGrid::handleKeyDown(Common::KeyState state) {
	// Tab moves from the search field to the grid, and from anywhere else to the search field.
	if (state.keycode == Common::KEYCODE_TAB)
		setFocusWidget(getFocusWidget() == _searchWidget ? (Widget *)_grid : (Widget *)_searchWidget);
	Dialog::handleKeyDown(state);
	updateButtons();
}

} // namespace GUI
