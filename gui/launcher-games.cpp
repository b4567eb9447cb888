// The list form of the launcher and what the launcher does to targets: adding, removing,
// editing and loading.
#include "base/engine_manager.h"
#include "base/plugins.h"
#include "common/fs.h"
#include "common/gui_options.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/advancedDetector.h"
#include "engines/metaengine.h"
#include "graphics/font.h"
#include "gui/browser.h"
#include "gui/chooser.h"
#include "gui/gui-manager.h"
#include "gui/launcher-dialogs.h"
#include "gui/launcher.h"
#include "gui/massadd.h"
#include "gui/message.h"
#include "gui/saveload.h"
#include "gui/theme-eval.h"
#include "gui/unknown-game-dialog.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/groupedlist.h"
#include "gui/widgets/popup.h"
#include "gui/widgets/scrollcontainer.h"

namespace GUI {

// --- the list form ---

LauncherSimple::LauncherSimple(const Common::String &title)
    : LauncherDialog(title), _list(nullptr), _startButton(nullptr), _loadButton(nullptr), _editButton(nullptr),
      _listedOnce(false) {
	// build() makes _list and the buttons that the calls below use, so it runs first. It is called
	// from here because an override in this class is not yet reachable during the base
	// constructor.
	build();
	updateListing(-1);
	selectTarget(ConfMan.get(Settings::kLastselectedgame, Common::ConfigManager::kApplicationDomain));
	updateButtons();
}

LauncherSimple::~LauncherSimple() {
	// Fold states are stored under the name of the grouping mode, so each mode keeps its own.
	if (_list)
		_list->saveClosedGroups(Common::U32String(groupConfigValue(_groupBy)));
}

void LauncherSimple::build() {
	LauncherDialog::build();
	_startButton = new ButtonWidget(this, "Launcher.StartButton", _("~S~tart"), _("Start selected game"), kStartCmd);
	_loadButton = new DropdownButtonWidget(this, "Launcher.LoadGameButton", _("~L~oad..."),
	                                       _("Load saved game for selected game"), kLoadGameCmd);
	_editButton = new ButtonWidget(this, "Launcher.EditGameButton", _("~G~ame Options..."), _("Change game options"),
	                               kEditGameCmd, 0, _c("~G~ame Opts...", "lowres"));
	_list = new GroupedListWidget(this, "Launcher.GameList", Common::U32String(), kListSearchCmd);
	_list->setFilterMatcher(matchFilter, this);
	_list->setEditable(false);
	_list->setTypeToSelect(true);
	_list->setSkipArticles(true);
	_list->setNumberingMode(-1);
	_list->setMultiSelectEnabled(true);
}

Common::Array<bool> &LauncherSimple::getSelectedItems() {
	// The caller gets a copy held in _marksCopy: writing to it does not change the list, and the
	// next call overwrites it. It is sized to _domains so that both share their indices.
	_marksCopy = _list->getSelectedItems();
	_marksCopy.resize(_domains.size());
	return _marksCopy;
}

int LauncherSimple::getSelected() {
	return _list ? _list->getSelected() : -1;
}

int LauncherSimple::getItemPos(int item) {
	return _list->findDataIndex(item);
}

void LauncherSimple::selectTarget(const Common::String &target) {
	if (target.empty() || _domains.empty())
		return;
	for (uint i = 0; i < _domains.size(); ++i)
		if (_domains[i] == target) {
			_list->setSelected((int)i);
			return;
		}
}

void LauncherSimple::updateListing(int selPos) {
	// selPos chooses what is selected afterwards: -2 keeps every mark, -1 keeps the old index, and
	// with grouping another value is a place in the shown list that findSelectableItem() turns
	// into a target. Without grouping such a value counts as -1. _domains, _domainDescriptions and
	// the list's lines are filled in step, so one index means the same target in all three.
	const Common::ConfigManager::DomainMap &all = ConfMan.getGameDomains();
	const int maxScan = ConfMan.getInt(Settings::kGuiListMaxScanEntries);
	// Checking a path touches the disk, so it is done only up to a number of targets: with a limit
	// of 50, 60 targets are all shown as present; -1 sets no limit.
	const bool scan = maxScan == -1 || maxScan >= (int)all.size();

	_domains.clear();
	_domainDescriptions.clear();
	Common::Array<LauncherEntry> sorted = generateEntries(all, false);

	// Add-ons right after their parent; one without a listed parent is left out.
	Common::Array<LauncherEntry> entries;
	// Keyed by parent name, ignoring case. Sorted entries A, X with parent B, and B become A, B,
	// X. Only entries without a parent are looked up, so an add-on of an add-on does not appear.
	Common::HashMap<Common::String, Common::Array<LauncherEntry>, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>
	    addOns;
	bool anyAddOn = false;
	for (const LauncherEntry &e : sorted)
		if (e.domain->contains(Settings::kParent)) {
			addOns[e.domain->getVal(Settings::kParent)].push_back(e);
			anyAddOn = true;
		}
	if (anyAddOn) {
		for (const LauncherEntry &e : sorted) {
			if (e.domain->contains(Settings::kParent))
				continue;
			entries.push_back(e);
			if (addOns.contains(e.key))
				for (const LauncherEntry &a : addOns.getVal(e.key))
					entries.push_back(a);
		}
	} else {
		entries = sorted;
	}

	Common::U32StringArray texts;
	for (const LauncherEntry &e : entries) {
		// Escaped before the colour code goes in front, so that only the description is affected.
		const Common::U32String desc = ListWidget::escapeString(e.description.decode());
		if (e.domain->contains(Settings::kParent)) {
			texts.push_back(ListWidget::getThemeColor(ThemeEngine::kFontColorAlternate) + desc +
			                Common::U32String(" - ") + _("Add-on"));
		} else {
			bool present = true;
			if (scan) {
				Common::String path;
				present = e.domain->tryGetVal(Settings::kPath, path) &&
				          Common::FSNode(Common::Path::fromConfig(path)).isDirectory();
			}
			texts.push_back(
			    ListWidget::getThemeColor(present ? ThemeEngine::kFontColorNormal : ThemeEngine::kFontColorAlternate) +
			    desc);
		}
		_domains.push_back(e.key);
		_domainDescriptions.push_back(e.description);
	}

	// Selection and marks are read before setList() replaces the lines they refer to.
	const int oldSel = _list->getSelected();
	Common::Array<bool> marks;
	if (selPos == -2)
		marks = _list->getSelectedItems();

	const Common::U32String groupName(groupConfigValue(_groupBy));
	// On the first listing there are no groups yet; saving then would replace the stored fold
	// states before loadClosedGroups() below reads them.
	if (_groupBy != kGroupByNone && _listedOnce)
		_list->saveClosedGroups(groupName);
	_listedOnce = true;

	_list->setList(texts);
	// The order matters: the group names, values and visibility are in place before
	// groupByAttribute() builds from them, and only then are there groups for loadClosedGroups()
	// to fold. The search text is applied again to the new lines.
	const GroupingInput in = groupingInput(entries);
	_list->setGroupHeaderFormat(in.prefix, in.suffix);
	_list->setMetadataNames(in.names);
	_list->setAttributeValues(in.values);
	_list->setGroupsVisibility(in.visible);
	_list->groupByAttribute();
	_list->loadClosedGroups(groupName);
	_list->setFilter(_searchWidget->getEditString(), false);

	if (selPos == -2) {
		// Marks go by index, so -2 fits a relisting that keeps the order of the targets.
		marks.resize(texts.size());
		_list->setSelectedItems(marks);
	} else if (_groupBy != kGroupByNone && selPos != -1) {
		_list->setSelected(_list->findSelectableItem(selPos));
	} else if (oldSel >= 0 && oldSel < (int)texts.size()) {
		_list->setSelected(oldSel);
	} else if (oldSel != -1) {
		// The old index is past the end: with five lines and the last one selected, removing one
		// makes index 4 invalid and selects 3. An empty list gives -1.
		_list->setSelected((int)texts.size() - 1);
	}
	updateButtons();
}

void LauncherSimple::updateButtons() {
	if (!_list)
		return;
	// The count stops at 2, since only none, one or several matter. Marks on hidden targets are
	// left out, as a removal leaves them out too. An add-on can be removed from here but not
	// started, edited or loaded.
	int marked = 0;
	for (bool m : shownMarks(_list->getSelectedItems()))
		if (m && ++marked == 2)
			break;
	const int item = getSelected();
	const bool onTarget = item >= 0 && item < (int)_domains.size() && !isAddOn(item);
	const bool one = marked == 1;
	bool load = false;
	if (onTarget && one)
		load = !Common::checkGameGUIOption(GUIO_NOLAUNCHLOAD, getGameConfig(item, Settings::kGuioptions));
	auto set = [](Widget *w, bool on) {
		if (w && w->isEnabled() != on) {
			w->setEnabled(on);
			w->markAsDirty();
		}
	};
	set(_startButton, onTarget && one);
	set(_editButton, onTarget && one);
	set(_loadButton, load);
	set(_removeButton, marked >= 1);
}

void LauncherSimple::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		case kSetGroupMethodCmd:
			if (data == (uint32)_groupBy)
				return;
			// Saved under the old mode's name, so before setGroupMode() switches.
			_list->saveClosedGroups(Common::U32String(groupConfigValue(_groupBy)));
			setGroupMode(data, false);
			return;
		case kListCmdActivated:
		case kListCmdDoubleClicked:
			LauncherDialog::handleCommand(sender, kStartCmd, 0);
			return;
		case kListCmdRemoveRequest:
		case kRemoveGameCmd:
			removeGames(_list->getSelectedItems());
			return;
		case kListCmdSelectionChanged:
			updateButtons();
			return;
		case kSearchCmd:
			_list->setFilter(_searchWidget->getEditString());
			return;
		case kSearchClearCmd:
			_searchWidget->setEditString(Common::U32String());
			_list->setFilter(Common::U32String());
			return;
		default:
			LauncherDialog::handleCommand(sender, cmd, data);
	}
}

void LauncherSimple::handleKeyDown(Common::KeyState state) {
	// The search field would take Escape for itself: in the launcher it always quits.
	if (state.keycode == Common::KEYCODE_ESCAPE && !(_list && _list->isEditing())) {
		ConfMan.setActiveDomain("");
		setResult(-1);
		close();
		return;
	}
	if (state.keycode == Common::KEYCODE_TAB) {
		if (getFocusWidget() == _searchWidget)
			setFocusWidget(_list);
		else if (getFocusWidget() == _list)
			setFocusWidget(_searchWidget);
	}
	Dialog::handleKeyDown(state);
	updateButtons();
}

// The list takes the keys first, so that Return starts and Escape quits.
void LauncherSimple::open() {
	LauncherDialog::open();
	setFocusWidget(_list);
}

void LauncherSimple::reselectAfterRemoval() {
	// Runs after updateListing(), so _domains is already the shorter list. All marks are dropped
	// and one is set at the selected index, held to the last target at most.
	const int item = _list->getSelected();
	_list->clearSelection();
	if (item < 0 || _domains.empty())
		return;
	_list->markSelectedItem(MIN(item, (int)_domains.size() - 1), true);
}

// --- adding ---

void LauncherDialog::addGame() {
	// doGameDetection() answers false only when it finds no game in the directory; the browser
	// then opens again. Every other outcome, a cancelled choice or an unreadable directory
	// included, answers true and ends the loop.
	while (_browser->runModal() > 0)
		if (doGameDetection(_browser->chosenNode().getPath().toString('/')))
			break;
}

bool LauncherDialog::doGameDetection(const Common::String &path) {
	Common::FSNode dir{Common::Path(path)};
	Common::FSList files;
	if (!dir.getChildren(files, Common::FSNode::kListAll, true)) {
		MessageDialog box(_("Vantrel couldn't open the specified directory!"));
		box.runModal();
		return true;
	}
	DetectionResults results = EngineMan.detectGames(files);
	if (results.hasUnknownGames())
		g_system->logMessage(LogMessageType::kInfo, results.generateUnknownGameReport(false, 80).encode().c_str());

	DetectedGames candidates = results.listDetectedGames();
	if (candidates.empty()) {
		MessageDialog box(_("Vantrel could not find any game in the specified directory!"));
		box.runModal();
		return false;
	}
	int idx = 0;
	if (candidates.size() > 1) {
		Common::U32StringArray lines;
		for (const DetectedGame &g : candidates) {
			Common::U32String line = g.description.decode();
			if (g.hasUnknownFiles)
				line += Common::U32String(" - ") + _("Unknown variant");
			lines.push_back(line);
		}
		ChooserDialog chooser(_("Pick the game:"), "Browser");
		chooser.setList(lines);
		idx = chooser.runModal();
	}
	// A cancelled chooser ends the whole addition, not just this choice.
	if (idx < 0 || idx >= (int)candidates.size())
		return true;
	const DetectedGame &game = candidates[idx];
	if (game.hasUnknownFiles) {
		UnknownGameDialog unknown(game);
		if (unknown.runModal() == -1)
			return true;
	}
	if (game.isAddOn) {
		MessageDialog box(Common::U32String::format(
		    _("The game '%s' (%s) is an add-on: add the game it belongs to, which then finds it."),
		    game.description.c_str(), game.gameId.c_str()));
		box.runModal();
		return true;
	}
	// The target has to exist before its options can be edited, so cancelling must take it out
	// again. created keeps its first name for that, because the dialog can change target even when
	// it is cancelled.
	Common::String target = EngineMan.createTargetForGame(game);
	const Common::String created = target;
	if (runEditGameDialog(target) > 0) {
		ConfMan.flushToDisk();
		relistAndSelect(target);
	} else {
		ConfMan.removeGameDomain(created);
	}
	return true;
}

void LauncherDialog::massAddGame() {
	MessageDialog confirm(_("Do you really want to run the mass game detector? This could potentially add a huge "
	                        "number of games."),
	                      _("Yes"), _("No"));
	if (confirm.runModal() != 0)
		return;
	if (_browser->runModal() <= 0)
		return;
	ADCacheMan.clear();
	MassAddDialog massAdd(_browser->chosenNode());
	massAdd.runModal();
	const DetectedGames &found = massAdd.getFoundGames();
	if (!found.empty() && !found[0].gameId.empty()) {
		updateListing(-1);
		selectTarget(found[0].gameId);
	}
	g_gui.scheduleTopDialogRedraw();
}

// --- removing ---

Common::Array<bool> LauncherDialog::shownMarks(const Common::Array<bool> &marks) {
	// Works on a copy and clears the marks of targets that have no place in the shown list, so
	// updateButtons() and removeGames() count alike.
	Common::Array<bool> shown(marks);
	for (uint i = 0; i < shown.size(); ++i)
		if (shown[i] && getItemPos((int)i) < 0)
			shown[i] = false;
	return shown;
}

void LauncherDialog::removeGame(int item) {
	// A target the search or a folded group hides is not the user's to remove unseen.
	if (item < 0 || item >= (int)_domains.size() || getItemPos(item) < 0)
		return;
	const Common::String &name = item < (int)_domainDescriptions.size() ? _domainDescriptions[item] : _domains[item];
	MessageDialog confirm(_("Do you really want to remove this game configuration?") + Common::U32String("\n\n") +
	                          name.decode(),
	                      _("Yes"), _("No"));
	if (confirm.runModal() != 0)
		return;
	// Taken while the target is still listed; after the removal its place could not be looked up.
	// Without grouping, -1 lets updateListing() keep the index, where the following target has
	// moved up.
	const int selPos = _groupBy != kGroupByNone ? getItemPos(item) : -1;
	Common::StringArray names;
	names.push_back(_domains[item]);
	removeGameDomains(names);
	updateListing(selPos);
	g_gui.scheduleTopDialogRedraw();
}

void LauncherDialog::removeGames(const Common::Array<bool> &allMarks) {
	const Common::Array<bool> marks = shownMarks(allMarks);
	int count = 0;
	int only = -1;
	for (uint i = 0; i < marks.size(); ++i)
		if (marks[i]) {
			++count;
			only = (int)i;
		}
	if (count == 0)
		return;
	if (count == 1) {
		// The marked target, which need not be the selected line.
		removeGame(only);
		return;
	}
	Common::StringArray names;
	for (uint i = 0; i < marks.size() && i < _domains.size(); ++i)
		if (marks[i])
			names.push_back(i < _domainDescriptions.size() ? _domainDescriptions[i] : _domains[i]);
	RemovalConfirmationDialog confirm(
	    Common::U32String::format(_("Do you really want to remove the following %d game configurations?\n\n"), count),
	    names);
	// Here Yes is 1 and No is 2, unlike the MessageDialog in removeGame(), where Yes is 0.
	if (confirm.runModal() == 1)
		removeSelectedGames(marks, getType() == 2);
}

void LauncherDialog::removeSelectedGames(const Common::Array<bool> &marks, bool gridForm) {
	Common::StringArray names;
	int selPos = -1;
	// Runs from the end, so selPos ends as the shown place of the first marked target: with marks
	// at 2 and 5 it is set for 5, then for 2. Nothing is removed inside the loop, which keeps
	// indices and places valid throughout.
	for (int i = (int)marks.size() - 1; i >= 0; --i) {
		if (!marks[i] || i >= (int)_domains.size())
			continue;
		names.push_back(_domains[i]);
		if (_groupBy != kGroupByNone && !gridForm)
			selPos = getItemPos(i);
	}
	removeGameDomains(names);
	updateListing(selPos);
	reselectAfterRemoval();
	updateButtons();
	g_gui.scheduleTopDialogRedraw();
}

void LauncherDialog::removeGameDomains(const Common::StringArray &names) {
	for (const Common::String &name : names) {
		ConfMan.removeGameDomain(name);
		Common::StringArray children;
		const Common::ConfigManager::DomainMap &all = ConfMan.getGameDomains();
		// Add-ons go with their parent. Their names are collected first, because removing a domain
		// while walking the same map would upset the iterator.
		for (auto it = all.begin(); it != all.end(); ++it)
			if (it->_value.contains(Settings::kParent) && it->_value.getVal(Settings::kParent) == name)
				children.push_back(it->_key);
		for (const Common::String &child : children)
			ConfMan.removeGameDomain(child);
	}
	ConfMan.flushToDisk();
}

// --- editing and loading ---

void LauncherDialog::editGame(int item) {
	if (item < 0 || item >= (int)_domains.size())
		return;
	// A copy, because the dialog may change the name while _domains must keep matching the list
	// until it is rebuilt.
	Common::String target = _domains[item];
	if (runEditGameDialog(target) > 0) {
		ConfMan.flushToDisk();
		relistAndSelect(target);
	}
}

void LauncherDialog::loadGame(int item) {
	if (item < 0 || item >= (int)_domains.size())
		return;
	const Common::String target = _domains[item];
	// Done before the engine id is read, as the upgrade may change the target's settings.
	EngineMan.upgradeTargetIfNecessary(target);
	const Common::String engineId = getGameConfig(item, Settings::kEngineid);
	const Plugin *plugin = engineId.empty() ? nullptr : PluginMan.findEnginePlugin(engineId);
	if (!plugin) {
		MessageDialog box(_("Vantrel could not find any engine capable of running the selected game!"));
		box.runModal();
		return;
	}
	const MetaEngine &meta = plugin->get<MetaEngine>();
	// Both are needed: the saves must be listable here, and the engine must be able to start
	// straight into one.
	if (meta.hasFeature(MetaEngine::kMetaFeatureListSaves) && meta.hasFeature(MetaEngine::kMetaFeatureLoadAtStart)) {
		const Common::String previous = ConfMan.getActiveDomainName();
		// The target is active while its saves are shown. A slot of 0 or more keeps it active,
		// stores the slot in the transient domain, which is not written to the configuration file,
		// and closes the launcher; a negative slot means cancelled and brings the previous domain
		// back.
		ConfMan.setActiveDomain(target);
		const int slot = _loadDialog->runModalWithPluginAndTarget(&meta, target);
		if (slot >= 0) {
			ConfMan.setInt(Settings::kSaveSlot, slot, Common::ConfigManager::kTransientDomain);
			close();
		} else {
			ConfMan.setActiveDomain(previous);
		}
		return;
	}
	MessageDialog box(_("This game does not support loading games from the launcher."));
	box.runModal();
}

// --- confirming a removal of several ---

namespace {
RemovalConfirmationDialog::Responder g_removalResponder = nullptr;
}

RemovalConfirmationDialog::Responder RemovalConfirmationDialog::setResponder(Responder responder) {
	Responder old = g_removalResponder;
	g_removalResponder = responder;
	return old;
}

RemovalConfirmationDialog::RemovalConfirmationDialog(const Common::U32String &message, const Common::StringArray &names)
    : Dialog(0, 0, 0, 0), _message(message), _maxLineWidth(0), _names(names) {
	ThemeEval *eval = g_gui.xmlEval();
	_buttonWidth = eval->getVar("Globals.Button.Width", 0);
	_buttonHeight = eval->getVar("Globals.Button.Height", 0);
	_scrollbarWidth = eval->getVar("Globals.Scrollbar.Width", 0);
	// Sizes here are placeholders: the real ones depend on the font and the overlay and are set in
	// reflowLayout().
	_container = new ScrollContainerWidget(this, 10, 10, 20, 20, 0);
	_container->setBackgroundType(ThemeEngine::kWidgetBackgroundPlain);
	for (const Common::String &name : _names)
		_nameLabels.push_back(new StaticTextWidget(_container, 0, 0, 10, 10, name.decode(), Graphics::kTextAlignLeft));
	// The commands 1 and 2 become the result in handleCommand(), so 1 is Yes.
	_buttons.push_back(new ButtonWidget(this, 0, 0, 10, 10, _("Yes"), Common::U32String(), 1, 13));
	_buttons.push_back(new ButtonWidget(this, 0, 0, 10, 10, _("No"), Common::U32String(), 2, 27));
}

int RemovalConfirmationDialog::runModal() {
	// A responder gets the finished dialog, names and message included, and its answer replaces
	// the user's.
	if (g_removalResponder)
		return g_removalResponder(*this);
	return Dialog::runModal();
}

void RemovalConfirmationDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	if (cmd == 1 || cmd == 2) {
		setResult((int)cmd);
		close();
		return;
	}
	Dialog::handleCommand(sender, cmd, data);
}

void RemovalConfirmationDialog::reflowLayout() {
	const Graphics::Font *font = g_gui.theme()->getFont(ThemeEngine::kFontStyleDefault);
	const int fh = font->getFontHeight();
	// The whole overlay is safe to draw on here.
	const Common::Rect safe(g_system->getOverlayWidth(), g_system->getOverlayHeight());
	const int n = (int)_buttons.size();
	Common::Array<Common::U32String> lines;
	_maxLineWidth = font->wordWrapText(_message, safe.width() - 20, lines);
	// Wide enough for the longest message line or the button row: two buttons of 100 need 2 * 110
	// - 10 = 210, plus 20 for the margins, but no wider than the overlay.
	int w = MIN<int>(MAX(_maxLineWidth, n * (_buttonWidth + 10) - 10) + 20, safe.width());
	int h = MIN<int>(_buttonHeight + 20 * fh + 55, safe.height());
	int x = (g_system->getOverlayWidth() - w) / 2, y = (g_system->getOverlayHeight() - h) / 2;
	if (w <= safe.width() && h <= safe.height()) {
		x = CLIP<int>(x, safe.left, safe.right - w);
		y = CLIP<int>(y, safe.top, safe.bottom - h);
	}
	_x = (int16)x;
	_y = (int16)y;
	_w = (uint16)w;
	_h = (uint16)h;

	// The number of lines depends on the overlay's width, so the labels are rebuilt at each
	// layout. Each is taken out of the dialog before it is deleted, or the dialog would keep a
	// dangling pointer.
	for (StaticTextWidget *label : _lineLabels) {
		removeWidget(label);
		delete label;
	}
	_lineLabels.clear();
	for (uint k = 0; k < lines.size(); ++k)
		_lineLabels.push_back(new StaticTextWidget(this, 10, 10 + (int)k * (fh + 2), w - 20, fh + 2, lines[k],
		                                           Graphics::kTextAlignCenter));
	const int L = (int)lines.size();
	const int top = 10 + L * (fh + 2);
	// The list gets what is left, so a longer message shortens it. With a font height of 12,
	// buttons of 20 and two message lines, h is 20 + 240 + 55 = 315 and the list 315 - 17 - 28 -
	// 12 - 20 = 238. It starts at 29; the buttons start at 29 + 12 + 238 + 2 = 281 and end at 301,
	// fh + 2 above the bottom.
	const int listHeight = h - 17 - L * (fh + 2) - fh - _buttonHeight;
	_container->resize(10, top - fh + 3, w - _scrollbarWidth - 20, listHeight, false);
	for (uint k = 0; k < _nameLabels.size(); ++k)
		_nameLabels[k]->resize(10, 10 + (int)k * (fh + 2), _container->getWidth() - _scrollbarWidth - 20, fh + 2,
		                       false);
	const int by = _container->getRelY() + fh + listHeight + 2;
	int bx = (w - (n * (_buttonWidth + 10) - 10)) / 2;
	for (ButtonWidget *b : _buttons) {
		b->resize(bx, by, _buttonWidth, _buttonHeight, false);
		bx += _buttonWidth + 10;
	}
	// Last, so that the base class works with the final sizes.
	Dialog::reflowLayout();
}

} // namespace GUI
