#include "engines/quarn/macgui/macgui_indy3.h"

#include "common/textconsole.h"
#include "engines/quarn/detection/detection.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

bool MacIndy3Gui::getFontParams(int fontNumber, int &fontId, int &size, int &slant) const {
	if (MacGuiImpl::getFontParams(fontNumber, fontId, size, slant))
		return true;
	// 10 the actor's name and 11 the text in the text area; 12 to 14 the verbs and inventory.
	static const FontRow kFonts[] = {
	    {10, 9, 0, true}, {11, 12, 0, true}, {12, 9, 0, false}, {13, 9, 1, false}, {14, 9, 41, false},
	};
	if (findFontParams(kFonts, ARRAYSIZE(kFonts), fontNumber, fontId, size, slant))
		return true;
	error("MacIndy3Gui: getFontParams: Unknown font id %d", fontNumber);
}

const Graphics::Font *MacIndy3Gui::getFontByQuarnId(int id) {
	if (id != 0 && id != 1)
		error("MacIndy3Gui::getFontByQuarnId: Invalid font id %d", id);
	return getFont(11);
}

void MacIndy3Gui::runAboutDialog() {
	_vm->_noteCall("macgui.runAboutDialog");
}

bool MacIndy3Gui::runOptionsDialog() {
	_vm->_noteCall("macgui.runOptionsDialog");
	return false;
}

void MacIndy3Gui::update(int /*delta*/) {
	_vm->_noteCall("macgui.update");
}

void MacIndy3Gui::setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate) {
	arrowCursor(width, height, hotspotX, hotspotY, animate);
}

} // namespace Quarn
