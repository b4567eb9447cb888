#ifndef ENGINES_QUARN_MACGUI_MACGUI_H
#define ENGINES_QUARN_MACGUI_MACGUI_H

// The emulation of the Macintosh releases' interface, as the engine sees it: one facade over
// the variant chosen by game id (Indy3, Loom, the version-5 and the version-6 games). The
// engine calls it every frame and for every event.

#include "common/events.h"
#include "common/path.h"

namespace Graphics {
class Font;
class MacWindowManager;
struct Surface;
} // namespace Graphics

namespace Quarn {

class MacGuiImpl;
class QuarnEngine;

class MacGui {
public:
	// An unsupported game id ends the program.
	MacGui(QuarnEngine *vm, const Common::Path &resourceFile);
	~MacGui();

	bool initialize();
	void reset();
	void clearTextArea();
	// Advances the interface by the frame's delta of ticks.
	void update(int delta);
	void updateWindowManager();
	void resetAfterLoad();
	// True when the interface consumed the event.
	bool handleEvent(Common::Event event);
	void setupCursor(int &width, int &height, int &hotspotX, int &hotspotY, int &animate);
	const Graphics::Font *getFontByQuarnId(int id);
	Graphics::Surface *getTextAreaSurface();
	void initTextAreaForActor(int actor, byte color);
	void printCharToTextArea(int chr, int x, int y, int color);
	// True while the interface's own verbs cover the verb screen.
	bool isVerbGuiActive() const;
	// The quit request, asked first when "confirm_exit" is on. True when it goes on.
	bool runQuitDialog(bool toLauncher);
	// The restart confirmation; true when confirmed.
	bool runRestartDialog();
	// Loom's inventory of the drafts learnt.
	void runDraftsInventory();
	// The game palette changed.
	void setPaletteDirty();
	// The one-line Macintosh banner over the screen, until undrawn (or drawn again).
	void drawBanner(const char *message);
	void undrawBanner();

	// Null before initialize.
	Graphics::MacWindowManager *getWindowManager();
	MacGuiImpl *impl() { return _impl; }

private:
	MacGuiImpl *_impl;
	QuarnEngine *_vm;
};

} // namespace Quarn

#endif
