/*
 * Scans folders for games a little at a time and turns the marked finds into targets. The
 * constructor indexes configured targets by folder and queues the start folder; each tickle then
 * takes folders from that queue, detects games, drops duplicates and queues subfolders. Found
 * games, their marks and the list rows are parallel sequences sharing one index, which each change
 * must preserve. When the queue is empty the OK button is enabled, and OK creates the targets,
 * writes the configuration and reorders the results by description.
 */
#include "gui/massadd.h"

#include "base/engine_manager.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/advancedDetector.h"
#include "gui/gui-manager.h"
#include "gui/widget.h"

#include <algorithm>

namespace GUI {

namespace {

// Each slice of the walk ends once this much time has passed.
const uint32 kSliceMillis = 50;

// Both the index and the lookups use this form, so "games/foo/" and "games/foo" meet under one
// key.
Common::Path folderKey(const Common::Path &path) {
	Common::Path p = path;
	p.removeTrailingSeparators();
	return p;
}

} // namespace

// The index holds the targets configured when the dialog opens. Several targets may share a
// folder, hence a list of names per path.
MassAddDialog::MassAddDialog(const Common::FSNode &startDir)
    : Dialog("MassAdd"), _foldersScanned(0), _duplicatesIgnored(0) {
	_pendingFolders.push_back(startDir);

	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (auto it = domains.begin(); it != domains.end(); ++it) {
		Common::String value;
		if (!it->_value.tryGetVal(Settings::kPath, value)) {
			// A hand-edited file may lack it: such a target cannot be a duplicate of anything.
			warning("The game domain '%s' has no \"path\" and is not compared with the games found", it->_key.c_str());
			continue;
		}
		Common::Path path = folderKey(Common::Path::fromConfig(value));
		if (!path.empty())
			_targetsByPath[path].push_back(it->_key);
	}

	_folderProgressText = new StaticTextWidget(this, "MassAdd.DirProgressText", _("... progress ..."));
	_folderProgressText->setAlign(Graphics::kTextAlignCenter);
	_gameProgressText = new StaticTextWidget(this, "MassAdd.GameProgressText", _("... progress ..."));
	_gameProgressText->setAlign(Graphics::kTextAlignCenter);
	_gameList = new MassAddListWidget(this, "MassAdd.GameList");
	_gameList->setEditable(false);
	_gameList->setNumberingMode(-1);
	_okButton = new ButtonWidget(this, "MassAdd.Ok", _("OK"), Common::U32String(), kMassAddOkCmd, 13);
	// Stays disabled until handleTickle finds the queue empty, so OK cannot act on a half-finished
	// scan.
	_okButton->setEnabled(false);
	new ButtonWidget(this, "MassAdd.Cancel", _("Cancel"), Common::U32String(), kMassAddCancelCmd, 27);
}

// The folder narrows the candidates, then engine, game, platform and language must all agree with
// one target. Two variants of a game in the same folder therefore count as different when, say,
// only their language differs.
bool MassAddDialog::isDuplicate(const Common::Path &folder, const DetectedGame &game) const {
	const Common::Path key = folderKey(folder);
	if (!_targetsByPath.contains(key))
		return false;
	for (const Common::String &target : _targetsByPath.getVal(key)) {
		const Common::ConfigManager::Domain *dom = ConfMan.getDomain(target);
		if (!dom)
			continue;
		Common::String engineId, gameId;
		// A target without an engine id is not ruled out here; the remaining fields decide.
		if (dom->tryGetVal(Settings::kEngineid, engineId) && engineId != game.engineId)
			continue;
		if (!dom->tryGetVal(Settings::kGameid, gameId)) {
			warning("The game domain '%s' has no \"gameid\" and is not compared with the games found", target.c_str());
			continue;
		}
		if (gameId != game.gameId)
			continue;
		// An unknown platform has no code: it matches a target without "platform".
		const char *platform = Common::getPlatformCode(game.platform);
		if (dom->getValOrDefault(Settings::kPlatform) != (platform ? platform : ""))
			continue;
		// Comparing parsed values instead of text lets a missing language be matched through
		// whatever parseLanguage gives for the default.
		if (Common::parseLanguage(dom->getValOrDefault(Settings::kLanguage)) != game.language)
			continue;
		return true;
	}
	return false;
}

// Rebuilds text and marks together, one row per found game, so that a row number is also an index
// into _foundGames and _marked.
void MassAddDialog::rebuildRows() {
	_gameList->_rowMarked.clear();
	Common::U32StringArray rows;
	for (uint i = 0; i < _foundGames.size(); ++i) {
		const Common::String prefix = _marked[i] ? Common::String("[x] ") : Common::String("[\xe2\x80\x80] ");
		rows.push_back((prefix + _foundGames[i].description).decode());
		_gameList->_rowMarked.push_back(_marked[i]);
	}
	_gameList->setList(rows);
}

// Runs one slice of the scan. Once the queue is empty, ticks go straight to the base class, so the
// completion texts are set by the slice that empties it.
void MassAddDialog::handleTickle() {
	if (_pendingFolders.empty()) {
		Dialog::handleTickle();
		return;
	}
	const uint32 start = g_system->getMillis();
	bool first = true;
	uint newGames = 0;
	// The first folder is taken regardless of the clock, so every slice makes progress. Time is
	// checked only between folders: 49 ms elapsed starts another, 50 ms does not, and one slow
	// folder can overrun the limit. The unsigned difference stays right when the clock wraps.
	while (!_pendingFolders.empty() && (first || g_system->getMillis() - start < kSliceMillis)) {
		first = false;
		// Taking from the back makes the walk depth-first: subfolders queued last are visited
		// next.
		Common::FSNode dir = _pendingFolders.back();
		_pendingFolders.pop_back();

		Common::FSList files;
		// A folder that cannot be listed is skipped and not counted as scanned.
		if (!dir.getChildren(files, Common::FSNode::kListAll, true))
			continue;

		DetectionResults results = EngineMan.detectGames(files, 0x608000, true);
		if (results.hasUnknownGames())
			g_system->logMessage(LogMessageType::kInfo, results.generateUnknownGameReport(false, 80).encode().c_str());

		for (const DetectedGame &game : results.listRecognizedGames()) {
			if (isDuplicate(dir.getPath(), game)) {
				++_duplicatesIgnored;
				continue;
			}
			_foundGames.push_back(game);
			// Only a new find is marked: what the user unmarked stays so.
			_marked.push_back(true);
			++newGames;
		}

		for (const Common::FSNode &child : files) {
			if (!child.isDirectory())
				continue;
			std::pair<uint64, uint64> id;
			if (!folderIdentity(child, id))
				continue;
			// Insertion fails for an identity already seen, which keeps links from leading the
			// walk round in circles. An identity of two zeros bypasses this check and the folder
			// is queued anyway.
			if ((id.first || id.second) && !_foldersEntered.insert(id).second)
				continue;
			_pendingFolders.push_back(child);
		}
		++_foldersScanned;
	}

	// Rows are appended; the ones listed keep their text.
	for (uint i = _foundGames.size() - newGames; i < _foundGames.size(); ++i) {
		_gameList->append((Common::String("[x] ") + _foundGames[i].description).decode());
		_gameList->_rowMarked.push_back(true);
	}

	if (!_pendingFolders.empty()) {
		_folderProgressText->setLabel(Common::U32String::format(_("Scanned %d directories ..."), _foldersScanned));
		_gameProgressText->setLabel(
		    Common::U32String::format(_("Discovered %d new games, ignored %d previously added games ..."),
		                              (int)_foundGames.size(), _duplicatesIgnored));
	} else {
		_okButton->setEnabled(true);
		_folderProgressText->setLabel(_("Scan complete!"));
		_gameProgressText->setLabel(
		    Common::U32String::format(_("Discovered %d new games, ignored %d previously added games."),
		                              (int)_foundGames.size(), _duplicatesIgnored));
	}
	if (!_foundGames.empty())
		_gameList->scrollToEnd();
	markWidgetsAsDirty();
	g_gui.scheduleTopDialogRedraw();
}

void MassAddDialog::handleCommand(CommandSender *sender, uint32 cmd, uint32 data) {
	// Selecting a row toggles its mark. The scroll position is read before the rows are replaced
	// and restored afterwards, so the list does not jump under the user.
	if (cmd == kListCmdSelectionChanged) {
		const int row = _gameList->getSelected();
		if (row < 0 || row >= (int)_foundGames.size())
			return;
		const int top = _gameList->getCurrentScrollPos();
		_marked[row] = !_marked[row];
		rebuildRows();
		_gameList->scrollTo(top);
		return;
	}
	if (cmd == kMassAddOkCmd) {
		// Sorting indices leaves games and marks in place, so _marked[i] still belongs to
		// _foundGames[i] while targets are created in order of their suggested names.
		Common::Array<uint> order;
		for (uint i = 0; i < _foundGames.size(); ++i)
			order.push_back(i);
		std::stable_sort(order.begin(), order.end(), [this](uint a, uint b) {
			return _foundGames[a].suggestedTarget.compareToIgnoreCase(_foundGames[b].suggestedTarget) < 0;
		});
		for (uint i : order) {
			if (!_marked[i]) {
				// Only created targets are named in the results.
				continue;
			}
			DetectedGame &game = _foundGames[i];
			debug(1, "  Added gameid '%s', desc '%s'", game.gameId.c_str(), game.description.c_str());
			// From here on gameId holds the name of the created target; unmarked games keep the
			// detected id.
			game.gameId = EngineMan.createTargetForGame(game);
		}
		ConfMan.flushToDisk();
		if (!_foundGames.empty()) {
			// Games and marks are copied through the same index order, which keeps each mark with
			// its game.
			Common::Array<uint> byDesc = order;
			std::stable_sort(byDesc.begin(), byDesc.end(), [this](uint a, uint b) {
				return _foundGames[a].description.compareToIgnoreCase(_foundGames[b].description) < 0;
			});
			DetectedGames sorted;
			Common::Array<bool> marks;
			for (uint i : byDesc) {
				sorted.push_back(_foundGames[i]);
				marks.push_back(_marked[i]);
			}
			_foundGames = sorted;
			_marked = marks;
			ConfMan.set(Settings::kTempSelection, _foundGames[0].gameId);
		}
		close();
		return;
	}
	if (cmd == kMassAddCancelCmd) {
		// Leaves callers no results after a cancel, and the empty queue stops further scanning.
		_foundGames.clear();
		_marked.clear();
		_pendingFolders.clear();
		close();
		return;
	}
	Dialog::handleCommand(sender, cmd, data);
}

} // namespace GUI
