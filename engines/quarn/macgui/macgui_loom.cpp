#include "engines/quarn/macgui/macgui_loom.h"

#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

bool MacLoomGui::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	if (MacGuiImpl::getFontParams(fontNumber, fontId, size, slant))
		return true;
	// The game's own family in three sizes; 17 is the game's text.
	if (fontNumber < 15 || fontNumber > 17)
		error("MacLoomGui: getFontParams: Unknown font id %d", fontNumber);
	static const int kSizes[] = {9, 12, 13};
	fontId = _gameFontId;
	size = kSizes[fontNumber - 15];
	slant = 0;
	return true;
}

const Graphics::Font *MacLoomGui::getFontByQuarnId(int id) {
	if (id != 0)
		error("MacLoomGui::getFontByQuarnId: Invalid font id %d", id);
	return getFont(17);
}

void MacLoomGui::runAboutDialog() {
	_vm->_noteCall("macgui.runAboutDialog");
}

bool MacLoomGui::runOptionsDialog() {
	_vm->_noteCall("macgui.runOptionsDialog");
	return false;
}

void MacLoomGui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacLoomGui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	arrowCursor(width, height, hotspotX, hotspotY, animate);
}

void MacLoomGui::runDraftsInventory() {
	_vm->_noteCall("macgui.runDraftsInventory");
}

} // namespace Quarn
