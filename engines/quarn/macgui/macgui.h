#ifndef ENGINES_QUARN_MACGUI_MACGUI_H
#define ENGINES_QUARN_MACGUI_MACGUI_H

// The emulation of the Macintosh releases' interface. Its window manager is real: made at
// initialisation, it gets the game's palette and draws on every pass of the frame wait, and
// every event goes through it. Menus, dialogs and the games' own variants are not built yet:
// those calls are recorded.

#include "common/events.h"
#include "common/path.h"

namespace Graphics {
class MacWindowManager;
}

namespace Quarn {

class QuarnEngine;

class MacGui {
public:
	MacGui(QuarnEngine *vm, const Common::Path &resourceFile);
	virtual ~MacGui();

	bool initialize();
	// Advances the interface by the frame's delta of ticks.
	void update(int delta);
	void updateWindowManager();
	// True when the interface consumed the event.
	bool handleEvent(const Common::Event &event);
	// True while the interface's own verbs cover the verb screen.
	bool isVerbGuiActive() const { return false; }
	// The quit request: it is carried out, as with "confirm_exit" off. True when it goes on.
	bool runQuitDialog(bool toLauncher);
	// The restart confirmation; true when confirmed.
	bool runRestartDialog();
	// Loom's inventory of the drafts learnt.
	void runDraftsInventory();
	// The game palette changed.
	void setPaletteDirty();

	// Null before initialize.
	Graphics::MacWindowManager *getWindowManager() { return _windowManager; }

private:
	static void activateMenuCallback(void *data);
	void pushArrowCursor();
	void popArrowCursor();

	QuarnEngine *_vm;
	Common::Path _resourceFile;
	Graphics::MacWindowManager *_windowManager = nullptr;
	bool _paletteDirty = true;
	bool _cursorWasPushed = false;
	bool _cursorWasVisible = false;
};

} // namespace Quarn

#endif
