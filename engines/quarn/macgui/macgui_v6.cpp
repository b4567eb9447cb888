#include "engines/quarn/macgui/macgui_v6.h"

#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

MacV6Gui::MacV6Gui(QuarnEngine *vm, const Common::Path &resourceFile) : MacGuiImpl(vm, resourceFile) {
	switch (vm->_game.id) {
		case GID_TENTACLE:
			_gameName = "Day of the Tentacle";
			break;
		case GID_SAMNMAX:
			_gameName = "Sam & Max";
			break;
		case GID_MANIAC:
			_gameName = "Maniac Mansion";
			break;
		case GID_ATLANTIS:
			_gameName = "Fate of Atlantis PowerPC";
			break;
		default:
			_gameName = "Some Game I Do Not Know";
			break;
	}
	if (vm->_game.features & GF_DEMO)
		_gameName += " Demo";
}

void MacV6Gui::runAboutDialog() {
	_vm->_noteCall("macgui.runAboutDialog");
}

bool MacV6Gui::runOptionsDialog() {
	_vm->_noteCall("macgui.runOptionsDialog");
	return false;
}

bool MacV6Gui::readStrings() {
	_strsStrings.clear();
	_strsStrings.resize(128);
	return true;
}

void MacV6Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	if (!loadCursor(128, width, height, hotspotX, hotspotY, animate))
		arrowCursor(width, height, hotspotX, hotspotY, animate);
}

} // namespace Quarn
