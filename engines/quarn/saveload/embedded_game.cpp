// The game inside the game: Day of the Tentacle lets the player run Maniac Mansion on a
// computer in the game. The engine cannot play two games at once, so it saves the moment,
// queues Maniac Mansion and then itself with that save, and ends its run.

#include "common/config-manager.h"
#include "common/events.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v6.h"
#include "gui/message.h"

namespace Quarn {

namespace {

// The target of the game that lives in the folder "maniac" inside this game's folder; for
// the remastered releases, whose data share one folder, also one of the same folder whose
// name says so.
Common::String findEmbeddedTarget(const Common::Path &folder, bool remastered) {
	const Common::ConfigManager::DomainMap &domains = ConfMan.getGameDomains();
	for (Common::ConfigManager::DomainMap::const_iterator it = domains.begin(); it != domains.end(); ++it) {
		const Common::Path path = ConfMan.getPath(Settings::kPath, it->_key);
		if (path.empty())
			continue;
		if (path.matchPrefix(folder) && path.relativeTo(folder).normalize().toString('/').equalsIgnoreCase("maniac"))
			return it->_key;
		if (remastered && path.normalize() == folder.normalize() && it->_key.contains("maniac"))
			return it->_key;
	}
	return Common::String();
}

} // namespace

bool QuarnEngine_v6::startEmbeddedGame() {
	const Common::Path folder = ConfMan.getPath(Settings::kPath);
	Common::String target;
	if (!_targetName.empty() && ConfMan.hasKey(Settings::kEasterEgg, _targetName))
		target = ConfMan.get(Settings::kEasterEgg, _targetName);
	else if (!folder.empty())
		target = findEmbeddedTarget(folder, (_game.features & GF_PAK_CONTAINER) != 0);

	if (target.empty()) {
		GUI::MessageDialog dialog(
		    _("Usually, Maniac Mansion would start now. But for that to work, the game files for Maniac Mansion have "
		      "to be in the 'Maniac' directory inside the Tentacle game directory, and the game has to be added to "
		      "Vantrel."));
		runDialog(dialog);
		return false;
	}

	// The moment goes to the temporary slot 100, which the return loads.
	_saveLoadFlag = 1;
	_saveLoadSlot = 100;
	_saveTemporaryState = true;
	ChainedGamesMan.push(target);
	ChainedGamesMan.push(_targetName, 100);
	Common::Event event;
	event.type = Common::EVENT_RETURN_TO_LAUNCHER;
	if (_eventMan)
		_eventMan->pushEvent(event);
	return true;
}

} // namespace Quarn
