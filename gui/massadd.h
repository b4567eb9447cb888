#ifndef GUI_MASSADD_H
#define GUI_MASSADD_H

// Mass add: walks a folder tree in slices of the GUI loop's idle time, detects the games in
// every folder, lists those not yet configured, and adds the marked ones as new targets.

#include "common/fs.h"
#include "common/hash-str.h"
#include "common/path.h"
#include "common/str-array.h"
#include "engines/game.h"
#include "gui/dialog.h"
#include "gui/widgets/list.h"

#include <set>
#include <utility>

namespace GUI {

class ButtonWidget;
class StaticTextWidget;

constexpr uint32 kMassAddOkCmd = fourCC("OK  ");
constexpr uint32 kMassAddCancelCmd = fourCC("CNCL");

// Unmarked rows are drawn in the disabled state.
class MassAddListWidget : public ListWidget {
public:
	MassAddListWidget(GuiObject *boss, const Common::String &name) : ListWidget(boss, name) {}
	ThemeEngine::WidgetStateInfo getItemState(int item) const override {
		return item >= 0 && item < (int)_rowMarked.size() && _rowMarked[item] ? ThemeEngine::kStateEnabled
		                                                                      : ThemeEngine::kStateDisabled;
	}
	Common::Array<bool> _rowMarked;
};

class MassAddDialog : public Dialog {
public:
	explicit MassAddDialog(const Common::FSNode &startDir);

	void handleCommand(CommandSender *sender, uint32 cmd, uint32 data) override;
	void handleTickle() override;

	const DetectedGames &getFoundGames() const { return _foundGames; }
	const Common::Array<bool> &marks() const { return _marked; }
	bool scanComplete() const { return _pendingFolders.empty(); }
	int foldersScanned() const { return _foldersScanned; }
	int duplicatesIgnored() const { return _duplicatesIgnored; }
	MassAddListWidget *list() const { return _gameList; }
	ButtonWidget *okButton() const { return _okButton; }
	StaticTextWidget *folderProgressText() const { return _folderProgressText; }
	StaticTextWidget *gameProgressText() const { return _gameProgressText; }

private:
	bool isDuplicate(const Common::Path &folder, const DetectedGame &game) const;
	void rebuildRows();

	Common::Array<Common::FSNode> _pendingFolders;
	std::set<std::pair<uint64, uint64>> _foldersEntered;
	DetectedGames _foundGames;
	Common::Array<bool> _marked; // per found game: added on OK
	Common::HashMap<Common::Path, Common::StringArray, Common::Path::IgnoreCase_Hash, Common::Path::IgnoreCase_EqualTo>
	    _targetsByPath;
	int _foldersScanned;
	int _duplicatesIgnored;
	StaticTextWidget *_folderProgressText, *_gameProgressText;
	MassAddListWidget *_gameList;
	ButtonWidget *_okButton;
};

} // namespace GUI

#endif
