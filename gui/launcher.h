/*
 * Declares the launcher's two forms on a common base, the chooser that owns the running form, and
 * the dialog that confirms removals. LauncherDialog carries the targets, the grouping and the
 * shared commands, and leaves to each form how entries are shown, marked and selected. Widgets
 * send the command codes below to handleCommand(), where a form takes what it treats differently
 * and passes the rest down to the base. Entry numbers index domains() and hold until the next
 * updateListing().
 */
#ifndef GUI_LAUNCHER_H
#define GUI_LAUNCHER_H

// The launcher: the start screen that lists the configured targets and lets the user start,
// load, edit, add, remove, group and search them. LauncherChooser runs it; its outcome is the
// configuration's active domain (none for quitting) and "save_slot" in "__TRANSIENT".

#include "common/config-manager.h"
#include "common/hash-str.h"
#include "common/str-array.h"
#include "common/ustr.h"
#include "gui/dialog.h"
#include "gui/metadata.h"

namespace GUI {

// Only pointers to these classes appear here, so declaring them is enough; a source file that uses
// their members includes the widget's header.
class BrowserDialog;
class ButtonWidget;
class DropdownButtonWidget;
class EditTextWidget;
class GraphicsWidget;
class GridWidget;
class GroupedListWidget;
class SliderWidget;
class PopUpWidget;
class SaveLoadChooser;
class StaticTextWidget;

// The codes must differ from one another, since handlers use them as case labels in one switch and
// pass unknown ones on to Dialog.
constexpr uint32 kStartCmd = fourCC("STRT");
constexpr uint32 kLoadGameCmd = fourCC("LOAD");
constexpr uint32 kEditGameCmd = fourCC("EDTG");
constexpr uint32 kRemoveGameCmd = fourCC("REMG");
constexpr uint32 kAddGameCmd = fourCC("ADDG");
constexpr uint32 kMassAddGameCmd = fourCC("MADD");
constexpr uint32 kOptionsCmd = fourCC("OPTN");
constexpr uint32 kAboutCmd = fourCC("ABOU");
constexpr uint32 kHelpCmd = fourCC("HELP");
constexpr uint32 kQuitCmd = fourCC("QUIT");
constexpr uint32 kListSwitchCmd = fourCC("LIST");
constexpr uint32 kGridSwitchCmd = fourCC("GRID");
constexpr uint32 kSetGroupMethodCmd = fourCC("GPBY");
constexpr uint32 kSearchCmd = fourCC("SRCH");
constexpr uint32 kSearchClearCmd = fourCC("SRCL");
constexpr uint32 kListSearchCmd = fourCC("LSSR");
constexpr uint32 kItemSizeCmd = fourCC("SIZE");

// One target as it is listed, made by generateEntries().
struct LauncherEntry {
	// The target's name in the configuration, which also serves as the game id when the target has
	// none.
	Common::String key;
	Common::String engineid;
	Common::String gameid;
	// The text for this target, by which entries are sorted; the title below belongs to the game,
	// as its engine names it.
	Common::String description;
	Common::String title;
	// Not owned: it points into the map given to generateEntries() and is valid as long as that
	// domain exists.
	const Common::ConfigManager::Domain *domain;
};

// What a grouped widget needs to group the entries.
struct GroupingInput {
	Common::U32StringArray values; // one per entry; none when groups are hidden
	Common::StringMap names;       // value -> shown name
	// Text set around a group's header. Grouping by first letter sets the suffix; otherwise both
	// stay empty.
	Common::U32String prefix, suffix;
	bool visible = false;
};

// The base of both forms. A derived constructor has to call build() before it lists or selects, as
// the base constructor makes only the switch buttons. The dialog owns its browser and load dialog
// and replaces them, along with the widgets, in rebuild().
class LauncherDialog : public Dialog {
public:
	// The values are also the row numbers of kGroupingModes and the tags of the pop-up's entries.
	// Range checks use the first and last of them, so a new mode needs a row and a change to those
	// checks.
	enum GroupingMode {
		kGroupByNone = 0,
		kGroupByFirstLetter,
		kGroupByEngine,
		kGroupBySeries,
		kGroupByCompany,
		kGroupByLanguage,
		kGroupByPlatform,
		kGroupByYear
	};
	struct GroupingModeRow {
		GroupingMode mode;
		const char *configValue;
		const char *label;
		// Null when the normal label is short enough for a low resolution too.
		const char *lowresLabel;
	};
	static const GroupingModeRow kGroupingModes[8];

	explicit LauncherDialog(const Common::String &title);
	~LauncherDialog() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;
	void open() override;
	void close() override;
	void handleKeyDown(Common::KeyState state) override;
	void handleKeyUp(Common::KeyState state) override;
	void handleOtherEvent(const Common::Event &evt) override;

	// Compared with getRequestedLauncherType() to decide whether the running form can stay.
	virtual int getType() const = 0;
	// One mark per entry number. Writing through the reference reaches the grid at once, but in
	// the list form it changes a copy that must be handed back to the list.
	virtual Common::Array<bool> &getSelectedItems() = 0;
	// In the grid, -1 keeps the selected number, -2 keeps all marks, and other values are visual
	// positions used when grouping is on.
	virtual void updateListing(int selPos = -1) = 0;
	virtual int getItemPos(int item) = 0;
	virtual void updateButtons() = 0;
	// An override calls this version first, because it reads the grouping and makes the search
	// field and the remove button.
	virtual void build();
	virtual void addGame();
	virtual void reselectAfterRemoval() = 0;
	// Selects by name; in the grid an empty or unlisted name leaves the selection as it is.
	virtual void selectTarget(const Common::String &target) = 0;
	// An index into domains(), or a negative number when nothing is selected; callers check both
	// ends of the range.
	virtual int getSelected() = 0;

	// Not const, because it fills the cache of game titles.
	Common::Array<LauncherEntry> generateEntries(const Common::ConfigManager::DomainMap &domains, bool skipAddOns);
	// Static so that a widget can hold it as a plain function; the first argument must point to a
	// LauncherDialog.
	static bool matchFilter(void *launcher, int item, const Common::U32String &entryText,
	                        const Common::U32String &word);
	Common::String getGameConfig(int item, const Common::String &key) const;
	GroupingInput groupingInput(const Common::Array<LauncherEntry> &entries);
	// Makes all widgets anew and selects the same target again by name. Pointers from the
	// accessors below are out of date afterwards.
	void rebuild();

	void editGame(int item);
	void loadGame(int item);
	void removeGame(int item);
	void removeGames(const Common::Array<bool> &marks);
	void removeSelectedGames(const Common::Array<bool> &marks, bool gridForm);
	void removeGameDomains(const Common::StringArray &names);
	void massAddGame();
	bool doGameDetection(const Common::String &path);

	const Common::StringArray &domains() const { return _domains; }
	const Common::StringArray &domainDescriptions() const { return _domainDescriptions; }
	GroupingMode groupBy() const { return _groupBy; }
	MetadataParser &metadata() { return _metadataParser; }
	EditTextWidget *searchWidget() const { return _searchWidget; }
	ButtonWidget *removeButton() const { return _removeButton; }
	BrowserDialog *browser() const { return _browser; }
	PopUpWidget *groupPopUp() const { return _groupPopUp; }

protected:
	bool isAddOn(int item) const;
	// The marks of the entries the list or grid shows; marks of hidden entries stay unused.
	Common::Array<bool> shownMarks(const Common::Array<bool> &marks);
	static const char *groupConfigValue(GroupingMode mode);
	// Leaves the dialog without widgets, so build() has to follow before the listing is used.
	void clean();
	void addLayoutChooserButtons();
	ButtonWidget *createSwitchButton(const Common::String &name, const Common::U32String &desc,
	                                 const Common::U32String &tooltip, const char *image, uint32 cmd);
	void setGroupMode(uint32 mode, bool storeFirst);
	void relistAndSelect(const Common::String &target);

	Common::String _title;
	// Target names by entry number. The descriptions below run parallel to it and are refilled
	// together with it.
	Common::StringArray _domains;
	Common::StringArray _domainDescriptions;
	GroupingMode _groupBy;
	Common::U32String _search;
	MetadataParser _metadataParser;
	// Game titles by engine id and then game id, both without regard to case. Empty titles are
	// kept too, to mark a lookup that found nothing.
	Common::HashMap<
	    Common::String,
	    Common::HashMap<Common::String, Common::String, Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>,
	    Common::IgnoreCase_Hash, Common::IgnoreCase_EqualTo>
	    _gameTitleCache;
	BrowserDialog *_browser;
	SaveLoadChooser *_loadDialog;

	// The widgets from here on belong to the dialog's widget list. Those that depend on the theme
	// can be null at any time, the others between clean() and build().
	EditTextWidget *_searchWidget;
	GraphicsWidget *_logo, *_searchPic, *_groupPic;
	StaticTextWidget *_searchDesc, *_groupDesc;
	ButtonWidget *_searchClearButton;
	DropdownButtonWidget *_addButton;
	ButtonWidget *_removeButton;
	ButtonWidget *_mainHelpButton;
	PopUpWidget *_groupPopUp;
	ButtonWidget *_listSwitch, *_gridSwitch;
};

// The list form.
class LauncherSimple : public LauncherDialog {
public:
	LauncherSimple(const Common::String &title = "Launcher");
	~LauncherSimple() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleKeyDown(Common::KeyState state) override;
	void open() override;

	int getType() const override { return 1; }
	Common::Array<bool> &getSelectedItems() override;
	void updateListing(int selPos = -1) override;
	int getItemPos(int item) override;
	void updateButtons() override;
	void build() override;
	void reselectAfterRemoval() override;
	void selectTarget(const Common::String &target) override;
	int getSelected() override;

	// Gives direct access to the list, which the chooser needs to put marks back after a switch.
	GroupedListWidget *list() const { return _list; }
	ButtonWidget *startButton() const { return _startButton; }
	ButtonWidget *loadButton() const { return _loadButton; }
	ButtonWidget *editButton() const { return _editButton; }

private:
	GroupedListWidget *_list;
	ButtonWidget *_startButton, *_loadButton, *_editButton;
	Common::Array<bool> _marksCopy;
	bool _listedOnce;
};

// The icon-grid form; its widgets are "LauncherGrid." names.
class LauncherGrid : public LauncherDialog {
public:
	LauncherGrid(const Common::String &title = "LauncherGrid");
	~LauncherGrid() override;

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleKeyDown(Common::KeyState state) override;
	// Can end the dialog instead of laying it out, when the theme does not support the grid.
	void reflowLayout() override;

	int getType() const override { return 2; }
	Common::Array<bool> &getSelectedItems() override;
	void updateListing(int selPos = -1) override;
	int getItemPos(int item) override;
	void updateButtons() override;
	void build() override;
	void reselectAfterRemoval() override;
	void selectTarget(const Common::String &target) override;
	// Gives -1 while no grid exists yet.
	int getSelected() override;

	GridWidget *grid() const { return _grid; }
	SliderWidget *sizeSlider() const { return _gridItemSizeSlider; }
	StaticTextWidget *sizeLabel() const { return _gridItemSizeLabel; }

private:
	// Null until build() runs, and replaced by each rebuild().
	GridWidget *_grid;
	SliderWidget *_gridItemSizeSlider;
	StaticTextWidget *_gridItemSizeLabel;
};

// Runs the form that the configuration asks for, again while the user switches forms.
class LauncherChooser {
public:
	// Starts without a form: selectLauncher() has to come first, or runModal() returns -1 at once.
	LauncherChooser() : _impl(nullptr) {}
	~LauncherChooser();
	// The destructor deletes the form, so a copy would delete it a second time.
	LauncherChooser(const LauncherChooser &) = delete;
	LauncherChooser &operator=(const LauncherChooser &) = delete;

	void selectLauncher();
	int runModal();
	// The pointer stays owned by the chooser and ends when another form is selected, which can
	// happen inside runModal().
	LauncherDialog *launcher() const { return _impl; }

private:
	LauncherDialog *_impl;
};

// 2 for the grid when it is asked for and the theme can show it, else 1.
int getRequestedLauncherType();

// Confirms removing several targets, listing their names.
class RemovalConfirmationDialog : public Dialog {
public:
	RemovalConfirmationDialog(const Common::U32String &message, const Common::StringArray &names);
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void reflowLayout() override;

	const Common::U32String &message() const { return _message; }
	const Common::StringArray &names() const { return _names; }

	// Answers instead of the dialog while set (the tests' and the console's way); null restores it.
	typedef int (*Responder)(const RemovalConfirmationDialog &dialog);
	static Responder setResponder(Responder responder);
	int runModal() override;

private:
	int _buttonWidth, _buttonHeight, _scrollbarWidth;
	Common::U32String _message;
	int _maxLineWidth;
	Common::StringArray _names;
	Common::Array<StaticTextWidget *> _nameLabels;
	Common::Array<StaticTextWidget *> _lineLabels;
	// Naming the class here also declares it in namespace GUI, so its header is not needed.
	class ScrollContainerWidget *_container;
	Common::Array<ButtonWidget *> _buttons;
};

} // namespace GUI

#endif
