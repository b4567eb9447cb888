#ifndef ENGINES_QUARN_MACGUI_MACGUI_H
#define ENGINES_QUARN_MACGUI_MACGUI_H

// The emulation of the Macintosh releases' interface, in the least form the engine core
// needs until it is built: every call is recorded.

#include "common/events.h"
#include "common/path.h"

namespace Quarn {

class QuarnEngine;

class MacGui {
public:
	MacGui(QuarnEngine *vm, const Common::Path &resourceFile);
	virtual ~MacGui() {}

	bool initialize();
	// Advances the interface by the frame's delta of ticks.
	void update(int delta);
	void updateWindowManager();
	// True when the interface consumed the event.
	bool handleEvent(const Common::Event &event);
	// True while the interface's own verbs cover the verb screen.
	bool isVerbGuiActive() const { return false; }
	// The quit confirmation; true when confirmed.
	bool runQuitDialog(bool toLauncher);
	// The restart confirmation; true when confirmed.
	bool runRestartDialog();
	// Loom's inventory of the drafts learnt.
	void runDraftsInventory();
	// The game palette changed.
	void setPaletteDirty();

private:
	QuarnEngine *_vm;
	Common::Path _resourceFile;
};

} // namespace Quarn

#endif
