/*
 * Chooses between the list and grid forms of the launcher and does the work they share.
 * LauncherChooser::runModal() runs a form in a loop, where the result -2 asks for the form to be
 * chosen again from the configuration. A form gets its fixed widgets from build(), its targets
 * from generateEntries() and groupingInput(), and the widgets that depend on the theme from
 * reflowLayout(). An entry's number is its index in _domains, which commands, the filter and the
 * selection rely on, so the listing has to be refreshed when the targets change.
 */
#include "gui/launcher.h"

#include "base/engine_manager.h"
#include "base/plugins.h"
#include "common/fs.h"
#include "common/gui_options.h"
#include "common/language.h"
#include "common/platform.h"
#include "common/system.h"
#include "common/translation.h"
#include "common/version.h"
#include "engines/metaengine.h"
#include "graphics/cursorman.h"
#include "gui/about.h"
#include "gui/browser.h"
#include "gui/gui-manager.h"
#include "gui/help.h"
#include "gui/launcher-dialogs.h"
#include "gui/saveload.h"
#include "gui/theme-eval.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/groupedlist.h"
#include "gui/widgets/popup.h"

#include <algorithm>

namespace GUI {

// groupConfigValue() and setGroupMode() index this table by mode, so the rows must stay in the
// order of GroupingMode. The second column is what the configuration stores; changing it would
// make stored choices unknown.
const LauncherDialog::GroupingModeRow LauncherDialog::kGroupingModes[8] = {
    {kGroupByNone, "none", _sc("None", "group"), nullptr},
    {kGroupByFirstLetter, "initial", _sc("First letter", "group"), _sc("Initial", "group")},
    {kGroupByEngine, "engine", _sc("Engine", "group"), nullptr},
    {kGroupBySeries, "series", _sc("Series", "group"), nullptr},
    {kGroupByCompany, "company", _sc("Publisher", "group"), nullptr},
    {kGroupByLanguage, "language", _sc("Language", "group"), nullptr},
    {kGroupByPlatform, "platform", _sc("Platform", "group"), nullptr},
    {kGroupByYear, "year", _sc("Year", "group"), nullptr},
};

// --- chooser ---

int getRequestedLauncherType() {
	// The word is compared without regard to case. A value other than "grid", or a theme without
	// grid support, gives the list.
	const Common::String asked = ConfMan.get(Settings::kGuiLauncherChooser, Common::ConfigManager::kApplicationDomain);
	ThemeEval *eval = g_gui.xmlEval();
	if (asked.equalsIgnoreCase("grid") && eval && eval->hasVar("Globals.GridSupported") &&
	    eval->getVar("Globals.GridSupported", 0) != 0)
		return 2;
	return 1;
}

LauncherChooser::~LauncherChooser() {
	delete _impl;
}

void LauncherChooser::selectLauncher() {
	const int type = getRequestedLauncherType();
	// A form of the right type is kept, with its widgets and selection. This also covers a press
	// on the switch button of the form already running.
	if (_impl && _impl->getType() == type)
		return;
	// The old form goes first, so that what it saves while ending, such as the grid's closed
	// groups, is in place before the new one reads it.
	delete _impl;
	_impl = nullptr;
	if (type == 2)
		_impl = new LauncherGrid("LauncherGrid");
	else
		_impl = new LauncherSimple("Launcher");
}

int LauncherChooser::runModal() {
	if (!_impl)
		return -1;
	for (;;) {
		const int result = _impl->runModal();
		if (result == -2) {
			// The marks are carried over as target names, because entry numbers belong to one
			// form's listing. The names are copied before selectLauncher() may delete the form
			// that owns both flags and domains.
			Common::StringArray marked;
			const Common::Array<bool> &flags = _impl->getSelectedItems();
			for (uint i = 0; i < flags.size() && i < _impl->domains().size(); ++i)
				if (flags[i])
					marked.push_back(_impl->domains()[i]);
			selectLauncher();
			Common::Array<bool> &now = _impl->getSelectedItems();
			// A target that the new form does not list simply loses its mark.
			for (const Common::String &name : marked)
				for (uint i = 0; i < _impl->domains().size() && i < now.size(); ++i)
					if (_impl->domains()[i] == name) {
						now[i] = true;
						break;
					}
			// The list form answers a copy of its marks: they are handed to its list.
			if (LauncherSimple *list = dynamic_cast<LauncherSimple *>(_impl))
				list->list()->setSelectedItems(now);
			continue;
		}
		// -1 (quit) and higher results end the loop; a lower one runs the form again.
		if (result >= -1)
			return result;
	}
}

// --- the dialog ---

LauncherDialog::LauncherDialog(const Common::String &title)
    : Dialog(title), _title(title), _groupBy(kGroupByNone), _browser(nullptr), _loadDialog(nullptr),
      _searchWidget(nullptr), _logo(nullptr), _searchPic(nullptr), _groupPic(nullptr), _searchDesc(nullptr),
      _groupDesc(nullptr), _searchClearButton(nullptr), _addButton(nullptr), _removeButton(nullptr),
      _mainHelpButton(nullptr), _groupPopUp(nullptr), _listSwitch(nullptr), _gridSwitch(nullptr) {
	// build() is left to the derived constructors, since it is virtual and their widgets are not
	// there yet.
	setBackground(ThemeEngine::kDialogBackgroundMain);
	GuiManager::setLaunched(true);
	addLayoutChooserButtons();
	_metadataParser.loadIconPacks();
}

LauncherDialog::~LauncherDialog() {
	// Both dialogs are owned here and are not widgets of this dialog, so they need their own
	// delete. They may be null, which delete accepts.
	delete _browser;
	delete _loadDialog;
	// The switch buttons a reflow replaced go with the dialog even when no frame of its loop came.
	if (GuiManager::hasInstance())
		g_gui.emptyTrash(this);
}

// Add-ons are targets that name a parent. A number out of range or a target no longer configured
// counts as no add-on, so callers check the range themselves.
bool LauncherDialog::isAddOn(int item) const {
	if (item < 0 || item >= (int)_domains.size())
		return false;
	const Common::ConfigManager::Domain *dom = ConfMan.getDomain(_domains[item]);
	return dom && dom->contains(Settings::kParent);
}

const char *LauncherDialog::groupConfigValue(GroupingMode mode) {
	// The range check keeps a mode without a row from reading past the table; it is treated as
	// "none".
	return mode >= kGroupByNone && mode <= kGroupByYear ? kGroupingModes[mode].configValue : "none";
}

// Makes the widgets that stay until clean(). Their names start with _title, which gives each form
// its own set of names in the theme's layout.
void LauncherDialog::build() {
	const bool lowres = g_gui.getGUIWidth() <= 320;
	ThemeEval *eval = g_gui.xmlEval();
	const bool pictures = eval->getVar("Globals.ShowSearchPic") == 1;
	eval->getVar("Globals.ShowLauncherLogo");
	eval->getVar("Globals.Launcher.ShowMainHelp");

	if (pictures) {
		_groupPic = new GraphicsWidget(this, _title + ".GroupPic", _("Select Group by"));
		_groupPic->setGfxFromTheme("groupbtn.bmp");
	} else {
		_groupDesc = new StaticTextWidget(this, _title + ".laGroupPopupDesc", _("Group:"));
	}
	_groupPopUp = new PopUpWidget(this, _title + ".laGroupPopup", _("Select a criteria to group the entries"),
	                              kSetGroupMethodCmd);
	const Common::String grouping = ConfMan.get(Settings::kGrouping);
	for (const GroupingModeRow &row : kGroupingModes) {
		const char *label = lowres && row.lowresLabel ? row.lowresLabel : row.label;
		_groupPopUp->appendEntry(_c(label, "group"), (uint32)row.mode);
		// A stored value that matches no row leaves _groupBy as it was, which is kGroupByNone in a
		// new dialog. The pop-up is set afterwards so that it shows the mode really in use.
		if (grouping == row.configValue)
			_groupBy = row.mode;
	}
	_groupPopUp->setSelectedTag((uint32)_groupBy);

	// reflowLayout() finds this widget by its name to shorten the text, so the two names must
	// agree.
	new StaticTextWidget(this, _title + ".Version", Common::U32String(Common::fullVersion()));
	new ButtonWidget(this, _title + ".HelpButton", Common::U32String("?"), _("Click here to see Help"), kHelpCmd);
	// On platforms that report kFeatureNoQuit there is no button to leave the program.
	if (!g_system->hasFeature(OSystem::kFeatureNoQuit))
		new ButtonWidget(this, _title + ".QuitButton", _("~Q~uit"), _("Quit Vantrel"), kQuitCmd);
	new ButtonWidget(this, _title + ".AboutButton", _("A~b~out"), _("About Vantrel"), kAboutCmd);
	new ButtonWidget(this, _title + ".OptionsButton", _("Global ~O~ptions..."), _("Change global Vantrel options"),
	                 kOptionsCmd, 0, _c("Global ~O~pts...", "lowres"));
	_addButton = new DropdownButtonWidget(this, _title + ".AddGameButton", _("~A~dd Game..."),
	                                      _("Add games to the list"), kAddGameCmd, 0, _c("~A~dd Game...", "lowres"));
	_addButton->appendEntry(lowres ? _c("Mass Add...", "lowres") : _("Mass Add..."), kMassAddGameCmd);
	_removeButton = new ButtonWidget(this, _title + ".RemoveGameButton", _("~R~emove Game"),
	                                 _("Remove game from the list. The game data files stay intact"), kRemoveGameCmd, 0,
	                                 _c("~R~emove Game", "lowres"));
	_searchWidget = new EditTextWidget(this, _title + ".Search", _search, Common::U32String(), kSearchCmd);

	_browser = new BrowserDialog(_("Select directory with game data"), true);
	_loadDialog = new SaveLoadChooser(false);
}

void LauncherDialog::clean() {
	// Widgets go to the trash instead of being deleted at once, because rebuild() can run inside a
	// command that one of them sent. The loop ends only because removeWidget() takes the first
	// widget off the list.
	while (Widget *w = getFirstWidget()) {
		removeWidget(w);
		g_gui.addToTrash(w, this);
	}
	// The pointers are cleared because updateButtons() and reflowLayout() take null to mean that a
	// widget does not exist. Widgets of a derived form are not reset here; its build() replaces
	// those pointers.
	_searchWidget = nullptr;
	_logo = _searchPic = _groupPic = nullptr;
	_searchDesc = _groupDesc = nullptr;
	_searchClearButton = nullptr;
	_addButton = nullptr;
	_removeButton = _mainHelpButton = nullptr;
	_groupPopUp = nullptr;
	_listSwitch = _gridSwitch = nullptr;
	delete _browser;
	_browser = nullptr;
	delete _loadDialog;
	_loadDialog = nullptr;
}

void LauncherDialog::rebuild() {
	// The new widgets start empty: the list is filled again and keeps its selection.
	const int selected = getSelected();
	// The selection is kept by name, read before clean() takes away the widget that holds it. With
	// nothing selected, the last game from the configuration is used.
	const Common::String target =
	    selected >= 0 && selected < (int)_domains.size()
	        ? _domains[selected]
	        : ConfMan.get(Settings::kLastselectedgame, Common::ConfigManager::kApplicationDomain);
	clean();
	build();
	// Selecting searches _domains and the new widget, so it follows the listing. The layout comes
	// after the buttons have their state, and the focus is set last, on the new widgets.
	updateListing(-1);
	selectTarget(target);
	updateButtons();
	reflowLayout();
	setDefaultFocusedWidget();
}

ButtonWidget *LauncherDialog::createSwitchButton(const Common::String &name, const Common::U32String &desc,
                                                 const Common::U32String &tooltip, const char *image, uint32 cmd) {
	// Both kinds are returned as ButtonWidget, so the caller need not know whether the theme uses
	// pictures.
	if (g_gui.xmlEval()->getVar("Globals.ShowChooserPics") == 1) {
		PicButtonWidget *b = new PicButtonWidget(this, name, tooltip, cmd);
		b->setGfxFromTheme(image);
		return b;
	}
	return new ButtonWidget(this, name, desc, tooltip, cmd);
}

void LauncherDialog::addLayoutChooserButtons() {
	// Called from the constructor and from every shared layout pass, so earlier buttons are
	// dropped first, or they would pile up. The loop goes over the addresses of the members in
	// order to null them too.
	for (ButtonWidget **b : {&_listSwitch, &_gridSwitch})
		if (*b) {
			removeWidget(*b);
			g_gui.addToTrash(*b, this);
			*b = nullptr;
		}
	ThemeEval *eval = g_gui.xmlEval();
	// A theme without a grid leaves nothing to switch to, so both buttons stay null.
	if (!eval || !eval->hasVar("Globals.GridSupported") || eval->getVar("Globals.GridSupported", 0) == 0)
		return;
	_listSwitch =
	    createSwitchButton(_title + ".ListSwitch", Common::U32String("L"), _("List view"), "list.bmp", kListSwitchCmd);
	_gridSwitch =
	    createSwitchButton(_title + ".GridSwitch", Common::U32String("G"), _("Grid view"), "grid.bmp", kGridSwitchCmd);
}

void LauncherDialog::reflowLayout() {
	ThemeEval *eval = g_gui.xmlEval();
	// Takes a reference to a plain Widget pointer, to which the members of derived types cannot
	// bind. Callers therefore pass a local copy and clear the member themselves.
	auto drop = [this](Widget *&w) {
		if (w) {
			removeWidget(w);
			g_gui.addToTrash(w, this);
			w = nullptr;
		}
	};
	if (eval->getVar("Globals.ShowLauncherLogo") == 1) {
		if (!_logo)
			_logo = new GraphicsWidget(this, _title + ".Logo");
		// The picture is fetched on each pass, also for an existing logo, since the theme may have
		// changed.
		_logo->setGfxFromTheme("logo.bmp");
	} else {
		Widget *w = _logo;
		drop(w);
		_logo = nullptr;
	}
	// These copies hold the state from before this pass. Each branch makes what is missing for its
	// style, pictures or text, and drops what the other style left, so a change of theme swaps
	// them.
	Widget *searchPic = _searchPic, *groupPic = _groupPic, *searchDesc = _searchDesc, *groupDesc = _groupDesc;
	if (eval->getVar("Globals.ShowSearchPic") == 1) {
		if (!searchPic) {
			_searchPic = new GraphicsWidget(this, _title + ".SearchPic", _("Search in game list"));
			_searchPic->setGfxFromTheme("search.bmp");
		}
		if (!groupPic) {
			_groupPic = new GraphicsWidget(this, _title + ".GroupPic");
			_groupPic->setGfxFromTheme("groupbtn.bmp");
		}
		drop(searchDesc);
		drop(groupDesc);
		_searchDesc = _groupDesc = nullptr;
	} else {
		if (!searchDesc)
			_searchDesc = new StaticTextWidget(this, _title + ".SearchDesc", _("Search:"));
		if (!groupDesc)
			_groupDesc = new StaticTextWidget(this, _title + ".laGroupPopupDesc", _("Group:"));
		drop(searchPic);
		drop(groupPic);
		_searchPic = _groupPic = nullptr;
	}
	// Replaced on each pass whatever the theme says, with the old button going to the trash.
	Widget *clear = _searchClearButton;
	drop(clear);
	_searchClearButton = addClearButton(this, _title + ".SearchClearButton", kSearchClearCmd);
	if (eval->getVar("Globals.Launcher.ShowMainHelp") == 1) {
		if (!_mainHelpButton) {
			_mainHelpButton =
			    new ButtonWidget(this, _title + ".MainHelpButton", _("Help"), _("General help"), kHelpCmd);
		}
	} else {
		Widget *w = _mainHelpButton;
		drop(w);
		_mainHelpButton = nullptr;
	}
	addLayoutChooserButtons();
	// Follows the creation of the widgets so that the new ones get their places too. The version
	// text below needs the resulting width and so has to wait for it.
	Dialog::reflowLayout();
	// A launcher too narrow for the whole banner (the 320 x 240 layout) shows the version without
	// the build's date, rather than a line cut in its middle.
	if (StaticTextWidget *ver = dynamic_cast<StaticTextWidget *>(findWidget((_title + ".Version").c_str()))) {
		// Starts from the full text on each pass, so a launcher that becomes wider gets the date
		// back.
		Common::U32String text(Common::fullVersion());
		if (g_gui.getStringWidth(text) > ver->getWidth())
			text = Common::U32String("Vantrel " + Common::versionString());
		ver->setLabel(text);
	}
}

void LauncherDialog::open() {
	// No target is active while the launcher is open; only kStartCmd sets one. A caller can thus
	// tell a start from a quit by the active domain.
	ConfMan.setActiveDomain("");
	CursorMan.popAllCursors();
	Dialog::open();
	updateButtons();
}

void LauncherDialog::close() {
	// Starting, quitting and switching forms all pass through here, so the next form or session
	// can select the same target. With nothing selected the key is removed, so that an old name
	// does not come back.
	const int item = getSelected();
	if (item < 0 || item >= (int)_domains.size())
		ConfMan.removeKey(Settings::kLastselectedgame, Common::ConfigManager::kApplicationDomain);
	else
		ConfMan.set(Settings::kLastselectedgame, _domains[item], Common::ConfigManager::kApplicationDomain);
	// Also writes the form chosen by a switch button, which handleCommand() only sets in memory.
	ConfMan.flushToDisk();
	Dialog::close();
}

void LauncherDialog::handleKeyDown(Common::KeyState state) {
	Dialog::handleKeyDown(state);
}

void LauncherDialog::handleKeyUp(Common::KeyState state) {
	Dialog::handleKeyUp(state);
	updateButtons();
}

void LauncherDialog::handleOtherEvent(const Common::Event &evt) {
	Dialog::handleOtherEvent(evt);
	if (evt.type != Common::EVENT_DROP_FILE)
		return;
	Common::FSNode node{Common::Path(evt.path)};
	// A dropped folder is searched itself, a dropped file through the folder around it:
	// "/games/quest/run.exe" leads to "/games/quest".
	if (!node.isDirectory())
		node = node.getParent();
	doGameDetection(node.getPath().toString('/'));
}

void LauncherDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	const int item = getSelected();
	// Add-ons do not count as targets here, so starting, loading, editing and removing through
	// this handler ignore them.
	const bool onTarget = item >= 0 && item < (int)_domains.size() && !isAddOn(item);
	switch (cmd) {
		case kStartCmd:
			if (onTarget) {
				// The domain is set before close(), since the caller looks at it once the dialog
				// has ended.
				ConfMan.setActiveDomain(_domains[item]);
				close();
			}
			break;
		case kLoadGameCmd:
			if (onTarget)
				loadGame(item);
			break;
		case kEditGameCmd:
			if (onTarget)
				editGame(item);
			break;
		case kRemoveGameCmd:
			if (onTarget)
				removeGame(item);
			break;
		case kAddGameCmd:
			addGame();
			break;
		case kMassAddGameCmd:
			massAddGame();
			break;
		case kOptionsCmd:
			runGlobalOptionsDialog(this);
			break;
		case kAboutCmd: {
			AboutDialog about;
			about.runModal();
			break;
		}
		case kHelpCmd: {
			HelpDialog help;
			help.runModal();
			break;
		}
		case kQuitCmd:
			// Quitting leaves no active domain and returns -1, which ends the chooser's loop.
			ConfMan.setActiveDomain("");
			setResult(-1);
			close();
			break;
		case kListSwitchCmd:
		case kGridSwitchCmd:
			// The choice must be stored before the dialog ends: the chooser reads it again when it
			// sees -2.
			ConfMan.set(Settings::kGuiLauncherChooser, cmd == kListSwitchCmd ? "list" : "grid",
			            Common::ConfigManager::kApplicationDomain);
			setResult(-2);
			close();
			break;
		default:
			Dialog::handleCommand(sender, cmd, data);
	}
}

// --- entries and the filter ---

Common::Array<LauncherEntry> LauncherDialog::generateEntries(const Common::ConfigManager::DomainMap &domains,
                                                             bool skipAddOns) {
	// Lists the targets sorted by description, with fallbacks so that neither description nor
	// title stays empty. Each entry points into the given map, so the result must be used before
	// targets are added or removed.
	Common::Array<LauncherEntry> entries;
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		const Common::ConfigManager::Domain &dom = it->_value;
		// Targets created for a command line are temporary and are not listed.
		if (dom.contains(Settings::kIdCameFromCommandLine) || (skipAddOns && dom.contains(Settings::kParent)))
			continue;
		LauncherEntry e;
		e.key = it->_key;
		e.domain = &dom;
		dom.tryGetVal(Settings::kDescription, e.description);
		// The description comes from the configuration, then from the engine's own lookup, and
		// last from the "Unknown" text built below.
		if (e.description.empty()) {
			QualifiedGameDescriptor g = EngineMan.findTarget(e.key);
			if (!g.description.empty())
				e.description = g.description;
		}
		dom.tryGetVal(Settings::kEngineid, e.engineid);
		if (!dom.tryGetVal(Settings::kGameid, e.gameid))
			e.gameid = e.key;

		auto &titles = _gameTitleCache[e.engineid];
		// An empty title is cached as well, so a game that no plugin knows is looked up just once
		// per dialog.
		if (!titles.contains(e.gameid)) {
			Common::String title;
			if (const Plugin *plugin = EngineMan.findDetectionPlugin(e.engineid)) {
				PlainGameDescriptor pgd = plugin->get<MetaEngineDetection>().findGame(e.gameid.c_str());
				if (pgd.description)
					title = pgd.description;
			}
			titles.setVal(e.gameid, title);
		}
		// This is a copy, so the " (Demo)" added below does not reach the cache and cannot be
		// added twice.
		e.title = titles.getVal(e.gameid);
		if (!e.title.empty() && e.gameid.contains("-demo"))
			e.title += " (Demo)";
		if (e.description.empty())
			e.description = Common::String::format("Unknown (target %s, gameid %s)", e.key.c_str(), e.gameid.c_str());
		// Comes after the fallback for the description, which by now has some text.
		if (e.title.empty())
			e.title = e.description;
		entries.push_back(e);
	}
	// Equal descriptions keep the order of their target names, so a relisting is stable.
	std::sort(entries.begin(), entries.end(), [](const LauncherEntry &a, const LauncherEntry &b) {
		// std::sort gives no order to equal elements, and updateListing(-2) in the grid puts marks
		// back by number. The key decides ties, so the same targets get the same numbers again.
		const int c = a.description.compareDictionary(b.description);
		return c != 0 ? c < 0 : a.key.compareToIgnoreCase(b.key) < 0;
	});
	return entries;
}

Common::String LauncherDialog::getGameConfig(int item, const Common::String &key) const {
	// A bad number, a removed target and a missing key all give an empty string.
	Common::String value;
	if (item >= 0 && item < (int)_domains.size())
		if (const Common::ConfigManager::Domain *dom = ConfMan.getDomain(_domains[item]))
			dom->tryGetVal(key, value);
	return value;
}

// Tests one word of the search. "!lang=de" sets invert, then splits at "=" into the key "lang" and
// the pattern "de"; the key is completed to a setting's name, and a target whose value is "de"
// matches and is therefore hidden.
bool LauncherDialog::matchFilter(void *launcher, int item, const Common::U32String &entryText,
                                 const Common::U32String &word) {
	const LauncherDialog *self = static_cast<const LauncherDialog *>(launcher);
	uint32 start = 0;
	bool invert = false;
	// Each "!" turns the meaning round, so "!!x" is the same as "x".
	while (start < word.size() && word[start] == '!') {
		++start;
		invert = !invert;
	}
	const Common::U32String w = word.substr(start);
	uint32 pos = Common::U32String::npos;
	// Only the first operator splits the word, so "a:b=c" looks for "b=c" in the setting "a".
	for (uint32 i = 0; i < w.size() && pos == Common::U32String::npos; ++i)
		if (w[i] == ':' || w[i] == '=' || w[i] == '~')
			pos = i;
	bool result;
	if (pos == Common::U32String::npos) {
		result = entryText.contains(w);
	} else {
		Common::String key = w.substr(0, pos).encode();
		const Common::String pattern = w.substr(pos + 1).encode();
		if (!key.empty())
			for (const Common::ConfigKey &full : {Settings::kDescription, Settings::kEngineid, Settings::kGameid,
			                                      Settings::kLanguage, Settings::kPath, Settings::kPlatform})
				if (Common::String(full.name).hasPrefix(key)) {
					key = full.name;
					break;
				}
		Common::String value = self->getGameConfig(item, key);
		// Only the value is put in lower case here; the pattern has to arrive in lower case to
		// match.
		value.toLowercase();
		const char op = (char)w[pos];
		if (op == ':')
			result = value.contains(pattern);
		else if (op == '=')
			result = value == pattern;
		else
			result = value.matchString(pattern, false, nullptr);
	}
	return result != invert;
}

// --- grouping ---

GroupingInput LauncherDialog::groupingInput(const Common::Array<LauncherEntry> &entries) {
	GroupingInput in;
	// Without a grouping the result stays empty, and the caller supplies its own single group.
	in.visible = _groupBy >= kGroupByFirstLetter && _groupBy <= kGroupByYear;
	if (!in.visible)
		return in;
	auto record = [this](const LauncherEntry &e) -> MetadataGame & {
		// Games are keyed by engine and game together, as in "abc:quest", since two engines may
		// use the same game id.
		return _metadataParser._games[Common::String::format("%s:%s", e.engineid.c_str(), e.gameid.c_str())];
	};
	auto withAlt = [](const Common::String &name, const Common::String &alt) {
		return alt.empty() ? name : Common::String::format("%s (%s)", name.c_str(), alt.c_str());
	};
	switch (_groupBy) {
		case kGroupByFirstLetter:
			in.suffix = Common::U32String("...");
			// An entry's value is the start of its description: "Quest" gives "Q", with "..." as
			// the suffix for the header. An empty description gives an empty value.
			for (const LauncherEntry &e : entries)
				in.values.push_back(Common::String(e.description.c_str(), e.description.empty() ? 0 : 1).decode());
			break;
		case kGroupByEngine:
			// The empty value stands for entries without an engine. The other groupings name their
			// unknown group in the same way.
			in.names.setVal("", _("Unknown Engine").encode());
			for (auto it = _metadataParser._engines.begin(); it != _metadataParser._engines.end(); ++it)
				in.names.setVal(it->_value.engine_id, withAlt(it->_value.name, it->_value.alt_name));
			for (const LauncherEntry &e : entries)
				in.values.push_back(e.engineid.decode());
			break;
		case kGroupBySeries:
			in.names.setVal("", _("No Series").encode());
			for (auto it = _metadataParser._series.begin(); it != _metadataParser._series.end(); ++it)
				in.names.setVal(it->_value.series_id, it->_value.name);
			for (const LauncherEntry &e : entries)
				in.values.push_back(record(e).series_id.decode());
			break;
		case kGroupByCompany:
			in.names.setVal("", _("Unknown Publisher").encode());
			for (auto it = _metadataParser._companies.begin(); it != _metadataParser._companies.end(); ++it)
				in.names.setVal(it->_value.company_id, withAlt(it->_value.name, it->_value.alt_name));
			for (const LauncherEntry &e : entries)
				in.values.push_back(record(e).company_id.decode());
			break;
		case kGroupByLanguage:
			in.names.setVal("", _("Language not detected").encode());
			// The table ends with a row whose code is null. Values are the codes stored in the
			// configuration, and the names are looked up by them.
			for (const Common::LanguageDescription *l = Common::g_languages; l->code; ++l)
				in.names.setVal(l->code, l->description);
			for (const LauncherEntry &e : entries)
				in.values.push_back(e.domain->getValOrDefault(Settings::kLanguage).decode());
			break;
		case kGroupByPlatform:
			in.names.setVal("", _("Platform not detected").encode());
			for (const Common::PlatformDescription *p = Common::g_platforms; p->code; ++p)
				in.names.setVal(p->code, p->description);
			for (const LauncherEntry &e : entries)
				in.values.push_back(e.domain->getValOrDefault(Settings::kPlatform).decode());
			break;
		case kGroupByYear:
			for (const LauncherEntry &e : entries) {
				const Common::String year = record(e).year;
				// A year is its own name; without this it would have no entry in names.
				in.names.setVal(year, year);
				in.values.push_back(year.decode());
			}
			// Set after the loop on purpose: an entry without a year stores an empty name under
			// the empty value, which would replace this text.
			in.names.setVal("", _("Unknown Year").encode());
			break;
		default:
			break;
	}
	return in;
}

void LauncherDialog::setGroupMode(uint32 mode, bool storeFirst) {
	(void)storeFirst;
	if (mode > kGroupByYear) {
		_groupBy = (GroupingMode)mode;
		updateListing(-2);
		return;
	}
	// Set before the relisting, which groups by it. The -2 keeps the marks, since the targets stay
	// the same and only their grouping changes.
	_groupBy = (GroupingMode)mode;
	ConfMan.setAndFlush(Settings::kGrouping, kGroupingModes[mode].configValue);
	updateListing(-2);
}

void LauncherDialog::relistAndSelect(const Common::String &target) {
	// Selects by name after the relisting, because a target added or removed shifts the numbers of
	// the others.
	updateListing(-1);
	selectTarget(target);
	g_gui.scheduleTopDialogRedraw();
}

} // namespace GUI
