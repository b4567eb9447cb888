#ifndef GUI_BROWSER_H
#define GUI_BROWSER_H

// The program's own dialog for picking a folder or a file: one folder at a time, folders
// first, up and down the tree, a typed path, hidden files on request. runModal answers 1 when
// a node was chosen; chosenNode gives it.

#include "common/fs.h"
#include "gui/dialog.h"

namespace GUI {

class CheckboxWidget;
class EditTextWidget;
class ListWidget;

constexpr uint32 kBrowserPathCmd = fourCC("Path");
constexpr uint32 kBrowserHiddenCmd = fourCC("Hidd");
constexpr uint32 kBrowserGoUpCmd = fourCC("GoUp");
constexpr uint32 kBrowserHelpCmd = fourCC("Help");

class BrowserDialog : public Dialog {
public:
	BrowserDialog(const Common::U32String &title, bool dirBrowser);

	void open() override;
	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	// Escape closes the browser even while the path field has the focus.
	void handleKeyDown(Common::KeyState state) override;

	const Common::FSNode &chosenNode() const { return _chosenNode; }
	const Common::FSNode &currentNode() const { return _currentNode; }
	ListWidget *list() const { return _listWidget; }
	EditTextWidget *pathField() const { return _pathField; }
	CheckboxWidget *hiddenCheckbox() const { return _hiddenCheckbox; }

private:
	void updateListing();
	void enter(const Common::FSNode &node);
	void choose(const Common::FSNode &node);

	Common::U32String _titleText;
	bool _directoryMode;
	Common::FSNode _currentNode;
	Common::FSList _entries;
	Common::FSNode _chosenNode;
	bool _hiddenShown;
	EditTextWidget *_pathField;
	ListWidget *_listWidget;
	CheckboxWidget *_hiddenCheckbox;
};

} // namespace GUI

#endif
