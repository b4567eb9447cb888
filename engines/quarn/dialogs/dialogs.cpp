#include "engines/quarn/dialogs/dialogs.h"

#include "engines/quarn/quarn.h"

namespace Quarn {

void QuarnEngine::showMessageDialog(const Common::U32String &message) {
	// The dialog arrives with the in-game menus; the text is kept for whoever asks.
	_callLog.record("dialogs.message");
	_lastMessageDialogText = message;
}

void QuarnEngine::queryQuitPrompt(bool /*toLauncher*/) {
	_callLog.record("menus.queryQuitPrompt");
}

void QuarnEngine::showMainMenu() {
	_callLog.record("menus.showMainMenu");
}

} // namespace Quarn
