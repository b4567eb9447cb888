// Add-ons found in sub-folders of a game's folder, each kept as a target of its own that
// names the base game's target as its "parent".
#include "audio/audiocd.h"
#include "common/config-manager.h"
#include "common/debug.h"
#include "common/fs.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/advancedDetector.h"
#include "engines/engine.h"
#include "engines/game.h"
#include "engines/metaengine.h"
#include "gui/chooser.h"
#include "gui/gui-manager.h"
#include "gui/message.h"
#include "gui/unknown-game-dialog.h"
#include "gui/widgets/list.h"

namespace {

// When set, it answers in place of the chooser dialog; null means the user is asked.
Engine::AddOnChooser g_addOnChooser = nullptr;

// The user picks one of the candidates; a test installs a responder in the dialog's place.
int chooseAddOn(const Common::U32String &title, const Common::U32StringArray &items) {
	if (g_addOnChooser)
		return g_addOnChooser(title, items);
	// Without a window there is no one to ask: the start is cancelled.
	if (!GUI::GuiManager::windowAvailable())
		return -1;
	GUI::SpeechScope speech;
	GUI::ChooserDialog dialog(title);
	dialog.setList(items);
	return dialog.runModal();
}

// The report of an unknown variant, with the request to send it in. An add-on is never added
// from here, so the dialog offers no "Add anyway".
void reportUnknownAddOn(const DetectedGame &game) {
	GUI::SpeechScope speech;
	// A copy is changed, so the caller's game keeps its canBeAdded.
	DetectedGame shown = game;
	shown.canBeAdded = false;
	GUI::UnknownGameDialog(shown).runModal();
}

} // namespace

// Handing the returned chooser back later restores it; null brings the dialog back.
Engine::AddOnChooser Engine::setAddOnChooser(AddOnChooser chooser) {
	AddOnChooser previous = g_addOnChooser;
	g_addOnChooser = chooser;
	return previous;
}

bool Engine::hasExtractedCDAudioTrack(int track) {
	AudioCDManager *cd = g_system ? g_system->getAudioCDManager() : nullptr;
	// A missing system, a missing CD manager or a negative track all answer false before any file
	// is looked for.
	return cd && track >= 0 && cd->hasTrackFiles(track);
}

bool Engine::confirmUnsupportedAddOn(const Common::String &description) {
	// With the warning switched off in the settings, the add-on is accepted without asking.
	if (!ConfMan.getBool(Settings::kEnableUnsupportedGameWarning))
		return true;
	GUI::SpeechScope speech;
	Common::Array<Common::U32String> alternatives;
	alternatives.push_back(_("Cancel"));
	GUI::MessageDialog dialog(
	    Common::U32String::format(
	        _("WARNING: the game you are about to start contains the add-on \"%s\" which is not yet fully supported by "
	          "Vantrel. As such, it is likely to be unstable, and any saved game you make might not work in future "
	          "versions of Vantrel."),
	        description.c_str()),
	    _("Start anyway"), alternatives, Graphics::kTextAlignCenter);
	// Answer 0 is "Start anyway"; any other answer refuses.
	return dialog.runModal() == 0;
}

// Works in two passes. The first goes through the stored targets whose parent is the active
// target, remembers those whose folder exists and removes the others. The second runs detection on
// each sub-folder and creates targets for add-ons not yet known. A missing detection, path or
// folder is no error: the game can start without the scan.
Common::Error Engine::updateAddOnTargets(MetaEngine &metaEngine, AddOnTargetRegistry &registry) {
	MetaEngineDetection *detection = registry.findDetection(metaEngine.getName());
	if (!detection) {
		warning("Engine plugin for %s not present. Add-ons detection is disabled", metaEngine.getName());
		return Common::kNoError;
	}
	const Common::String parent = ConfMan.getActiveDomainName();

	typedef Common::HashMap<Common::Path, Common::String, Common::Path::IgnoreCase_Hash,
	                        Common::Path::IgnoreCase_EqualTo>
	    KnownAddOns;
	// Maps an add-on's folder to its target name, ignoring case, so a path stored with other
	// capitals still matches.
	KnownAddOns known;
	Common::StringArray stale;
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		const Common::ConfigManager::Domain &domain = it->_value;
		Common::String value;
		if (!domain.tryGetVal(Settings::kParent, value) || value != parent)
			continue;
		// A hand-edited file may lose a key; the other add-ons are still looked after.
		Common::String pathText;
		// Names the first key that is absent, the path before the game id, or stays null when both
		// are there.
		const char *missing = !domain.tryGetVal(Settings::kPath, pathText) ? Settings::kPath.name
		                      : !domain.contains(Settings::kGameid)        ? Settings::kGameid.name
		                                                                   : nullptr;
		if (missing) {
			warning("Add-on target '%s' has no %s; it is left alone", it->_key.c_str(), missing);
			continue;
		}
		const Common::Path path = Common::Path::fromConfig(pathText);
		// An empty path counts as a deleted folder.
		if (!path.empty() && Common::FSNode(path).isDirectory()) {
			known.setVal(path, it->_key);
			continue;
		}
		debug("Removing entry of deleted add-on '%s' (former path: '%s')", it->_key.c_str(),
		      path.toString('/').c_str());
		// Only noted here: removing a domain now would change the map the loop is walking.
		stale.push_back(it->_key);
	}
	for (uint i = 0; i < stale.size(); ++i)
		ConfMan.removeGameDomain(stale[i]);
	// Written now, since the function may return below without reaching the last flush.
	if (!stale.empty())
		ConfMan.flushToDisk();

	if (!ConfMan.hasKey(Settings::kPath)) {
		warning("Target '%s' has no path; its add-ons are not looked for", parent.c_str());
		return Common::kNoError;
	}
	const Common::FSNode gameFolder(ConfMan.getPath(Settings::kPath));
	Common::FSList subFolders;
	if (!gameFolder.isDirectory() || !gameFolder.getChildren(subFolders, Common::FSNode::kListDirectoriesOnly, true) ||
	    subFolders.empty())
		return Common::kNoError;

	bool created = false;
	for (Common::FSList::const_iterator sub = subFolders.begin(); sub != subFolders.end(); ++sub) {
		std::pair<uint64, uint64> id;
		if (!folderIdentity(*sub, id))
			continue; // a linked folder may lead back up the tree
		const Common::FSDirectory folder(*sub, 1);
		if (!isAddOnCandidate(folder))
			continue;
		Common::FSList files;
		if (!sub->getChildren(files, Common::FSNode::kListAll, true))
			continue;
		// Each folder is detected with emptied caches, so results from one folder cannot answer
		// for the next.
		ADCacheMan.clear();
		ADCacheMan.clearArchives();
		DetectedGames games = detection->detectGames(files, 0, false);
		DetectedGames candidates;
		for (uint i = 0; i < games.size(); ++i) {
			// A full game lying in a sub-folder is dropped here; only add-ons go on.
			if (games[i].isAddOn)
				candidates.push_back(games[i]);
		}
		const Common::String subPath = sub->getPath().toString('/');
		if (candidates.empty()) {
			// Most sub-folders hold ordinary game data, so the user hears of an empty result only
			// when the engine finds the folder suspicious.
			if (warnsOnUnmatchedAddOn(folder)) {
				GUI::SpeechScope speech;
				GUI::MessageDialog(Common::U32String::format(_("The directory '%s' looks like an add-on for the game "
				                                               "'%s', but Vantrel could not find any matching add-on "
				                                               "in it."),
				                                             subPath.c_str(), parent.c_str()))
				    .runModal();
			}
			continue;
		}
		DetectedGame game;
		if (candidates.size() == 1) {
			game = candidates[0];
		} else {
			Common::U32StringArray items;
			for (uint i = 0; i < candidates.size(); ++i) {
				// The description is shown as it stands, colour codes and all.
				Common::U32String item = GUI::ListWidget::escapeString(candidates[i].description.decode());
				if (candidates[i].hasUnknownFiles) {
					item += Common::U32String(" - ");
					item += _("Unknown variant");
				}
				items.push_back(item);
			}
			const int choice =
			    chooseAddOn(Common::U32String::format(_("Directory '%s' matches several add-ons, please pick one."),
			                                          subPath.c_str()),
			                items);
			// Cancelling stops the whole scan and reports it to the caller, not just this folder.
			if (choice < 0)
				return Common::kUserCanceled;
			// A responder may answer any number. With two candidates 0 and 1 pick one, while 2
			// skips the folder.
			if ((uint)choice >= candidates.size())
				continue;
			game = candidates[choice];
		}
		// The path is set before the lookup in known, which compares it with the stored paths.
		game.path = sub->getPath();
		game.displayPath = sub->getDisplayName().encode();

		// An unknown variant is reported and skipped, so it never gets a target. The known targets
		// are not consulted yet, so the report comes back on every scan.
		if (game.hasUnknownFiles) {
			debug("Detected an unknown variant of add-on '%s' (path: '%s')", game.gameId.c_str(), subPath.c_str());
			reportUnknownAddOn(game);
			continue;
		}
		// Asked before the lookup below, so an add-on that already has a target is confirmed again
		// on each scan while the warning is enabled. Refusing ends the scan as cancelled.
		if (game.supportLevel != kSupportStable && !confirmUnsupportedAddOn(game.description))
			return Common::kUserCanceled;

		KnownAddOns::const_iterator existing = known.find(game.path);
		if (existing != known.end()) {
			debug("Detected existing add-on '%s' (path: '%s')", existing->_value.c_str(), subPath.c_str());
			continue;
		}
		const Common::String name = registry.createTarget(game);
		debug("Detected new add-on '%s' (path: '%s')", name.c_str(), subPath.c_str());
		// The parent key ties the new target to this game; without it the first pass of the next
		// scan would pass the target over and the add-on would be created again.
		ConfMan.set(Settings::kParent, parent, name);
		created = true;
	}
	// One write covers all the targets created in the loop.
	if (created)
		ConfMan.flushToDisk();
	return Common::kNoError;
}
