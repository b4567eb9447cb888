/*
 * Shows one folder at a time in a list and lets the user move by row, by typed path or by going
 * up. These moves end in enter, which sets the current node and has updateListing rebuild both the
 * entries and the rows. A row's index is also its index in _entries, so the two must be refilled
 * together. A choice goes through choose, which stores the node and closes the dialog with result
 * 1.
 */
#include "gui/browser.h"

#include "common/algorithm.h"
#include "common/config-manager.h"
#include "common/translation.h"
#include "gui/chooser.h"
#include "gui/gui-manager.h"
#include "gui/help.h"
#include "gui/widget.h"
#include "gui/widgets/edittext.h"
#include "gui/widgets/list.h"

namespace GUI {

BrowserDialog::BrowserDialog(const Common::U32String &title, bool dirBrowser)
    : Dialog("Browser"), _titleText(title), _directoryMode(dirBrowser), _hiddenShown(false) {
	setBackground(ThemeEngine::kDialogBackgroundPlain);
	new StaticTextWidget(this, "Browser.Headline", title);
	new ButtonWidget(this, "Browser.Help", _("Help"), Common::U32String(), kBrowserHelpCmd);
	// The path is taken when the user confirms it, not at every keystroke.
	_pathField = new EditTextWidget(this, "Browser.Path", Common::U32String(), Common::U32String(), 0, kBrowserPathCmd);
	_listWidget = new ListWidget(this, "Browser.List");
	_listWidget->setNumberingMode(-1);
	_listWidget->setEditable(false);
	_hiddenCheckbox = new CheckboxWidget(this, "Browser.Hidden", _("Show hidden files"),
	                                     _("Show files marked with the hidden attribute"), kBrowserHiddenCmd);
	new ButtonWidget(this, "Browser.Up", _("Go up"), _("Go to previous directory level"), kBrowserGoUpCmd, 0,
	                 _c("Go up", "lowres"));
	new ButtonWidget(this, "Browser.Cancel", _("Cancel"), Common::U32String(), kCloseCmd);
	new ButtonWidget(this, "Browser.Choose", _("Choose"), Common::U32String(), kChooseCmd);
}

void BrowserDialog::open() {
	Dialog::open();
	_chosenNode = Common::FSNode();
	// A remembered path wins over the folder this dialog showed last, which stays when no path is
	// remembered.
	if (ConfMan.hasKey(Settings::kBrowserLastpath))
		_currentNode = Common::FSNode(ConfMan.getPath(Settings::kBrowserLastpath));
	// A remembered folder may be gone by now; the working directory then takes its place.
	if (!_currentNode.isDirectory())
		_currentNode = Common::FSNode(Common::Path("."));
	// A malformed value reads false, with the configuration's warning.
	_hiddenShown = ConfMan.getBool(Settings::kGuiBrowserShowHidden, Common::ConfigManager::kApplicationDomain);
	// The checkbox's command makes the first listing.
	_hiddenCheckbox->setState(_hiddenShown);
}

void BrowserDialog::updateListing() {
	_pathField->setEditString(_currentNode.getPath().toString('/').decode());
	// Only folders are remembered, so a typed path that names none leaves the last good one in the
	// configuration.
	if (_currentNode.isDirectory()) {
		const Common::String &active = ConfMan.getActiveDomainName();
		ConfMan.setPath(Settings::kBrowserLastpath, _currentNode.getPath(),
		                active.empty() ? Common::String(Common::ConfigManager::kApplicationDomain) : active);
	}
	// A failed read empties the list, so that no rows of the previous folder stay behind.
	if (_currentNode.getChildren(_entries, Common::FSNode::kListAll, _hiddenShown))
		Common::sort(_entries.begin(), _entries.end());
	else
		_entries.clear();

	Common::U32StringArray rows;
	for (const Common::FSNode &node : _entries) {
		const bool dir = node.isDirectory();
		Common::U32String row = ListWidget::getThemeColor(_directoryMode && !dir ? ThemeEngine::kFontColorAlternate
		                                                                         : ThemeEngine::kFontColorNormal);
		// Only the name is escaped, as the colour code in front of it has to keep its meaning for
		// the list.
		row += ListWidget::escapeString(node.getName().decode());
		if (dir)
			row += Common::U32String("/");
		rows.push_back(row);
	}
	_listWidget->setList(rows);
	_listWidget->scrollTo(0);
	g_gui.scheduleTopDialogRedraw();
}

void BrowserDialog::enter(const Common::FSNode &node) {
	// node may refer to an element of _entries, so it is copied before updateListing refills that
	// list.
	_currentNode = node;
	updateListing();
}

void BrowserDialog::choose(const Common::FSNode &node) {
	_chosenNode = node;
	setResult(1);
	close();
}

void BrowserDialog::handleKeyDown(Common::KeyState state) {
	// The field would take the key to undo its typing, and the browser would stay open.
	if (state.keycode == Common::KEYCODE_ESCAPE && getFocusWidget() == _pathField) {
		setFocusWidget(nullptr);
		setResult(-1);
		close();
		return;
	}
	Dialog::handleKeyDown(state);
}

void BrowserDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	switch (cmd) {
		// A folder browser answers the selected folder, or the open one when no row is selected. A
		// file browser goes into a selected folder, answers a selected file and does nothing
		// without a selection.
		case kChooseCmd: {
			const int selected = _listWidget->getSelected();
			const bool valid = selected >= 0 && selected < (int)_entries.size();
			if (_directoryMode) {
				choose(valid ? _entries[selected] : _currentNode);
			} else if (valid) {
				if (_entries[selected].isDirectory())
					enter(_entries[selected]);
				else
					choose(_entries[selected]);
			}
			break;
		}
		case kListCmdActivated:
		case kListCmdDoubleClicked:
			// data is the row; a row of -1 would arrive as a huge unsigned number and fail this
			// test.
			if (data < _entries.size()) {
				const Common::FSNode node = _entries[data];
				if (node.isDirectory())
					enter(node);
				else if (!_directoryMode)
					choose(node);
			}
			break;
		// With the selection dropped, Choose falls back to the open folder instead of answering a
		// file.
		case kListCmdSelectionChanged:
			// Files are shown in a folder browser but cannot be chosen.
			if (_directoryMode && data < _entries.size() && !_entries[data].isDirectory())
				_listWidget->setSelected(-1);
			break;
		case kBrowserHelpCmd: {
			HelpDialog help;
			help.runModal();
			break;
		}
		case kBrowserGoUpCmd:
			// The root is its own parent.
			enter(_currentNode.getParent());
			break;
		case kBrowserPathCmd:
			enter(Common::FSNode(Common::Path::fromString(_pathField->getEditString().encode())));
			break;
		case kBrowserHiddenCmd:
			_hiddenShown = data != 0;
			ConfMan.setBool(Settings::kGuiBrowserShowHidden, _hiddenShown, Common::ConfigManager::kApplicationDomain);
			updateListing();
			break;
		default:
			Dialog::handleCommand(sender, cmd, data);
	}
}

} // namespace GUI
