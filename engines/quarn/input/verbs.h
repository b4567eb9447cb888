#ifndef ENGINES_QUARN_VERBS_H
#define ENGINES_QUARN_VERBS_H

// The verb slots of the interface below the room, the highlight boxes of versions 1 and 2,
// and what verb drawing asks of the virtual screens and the charset renderer.

#include "common/rect.h"
#include "common/types.h"
#include "engines/quarn/gfx/screen.h"

namespace Quarn {

class QuarnEngine;

enum VerbMode { kVerbHidden = 0, kVerbActive = 1, kVerbDimmed = 2 };
enum VerbType { kTextVerbType = 0, kImageVerbType = 1 };

struct VerbSlot {
	Common::Rect curRect; // area covered now; top and left are the drawing position
	Common::Rect oldRect; // area drawn last; left -1 when there is nothing to restore
	uint16 verbid = 0;    // passed to the input script; 0 = empty slot
	byte color = 0, hicolor = 0, dimcolor = 0, bkcolor = 0;
	byte type = kTextVerbType;
	byte charset = 0;
	byte curmode = kVerbHidden;
	uint16 saveid = 0; // set while the verb is saved away
	byte key = 0;
	bool center = false;
	byte prep = 0;       // versions 0 to 2: the preposition kind
	uint16 imgindex = 0; // image verb: the object whose image it shows
	int16 origLeft = 0;  // left as the script set it, for right-to-left text
};

// A highlight box of the version-1 and version-2 interface, relative to the verb screen.
struct V2MouseoverBox {
	Common::Rect rect;
	byte color = 0, hicolor = 0;
};

// The settings a text slot takes before it draws.
struct VerbTextStyle {
	int charset = -1;   // -1: the current one
	int16 x = 0, y = 0; // top left; for centred text x is the centre
	int16 right = 0;    // right margin
	bool center = false;
	byte color = 0;
};

// What the verbs, the version-2 inventory and the demo screen draw with: the virtual screens
// and the charset renderer. The engine's constructor installs the screen canvas; tests put
// their own in its place.
class VerbCanvas {
public:
	virtual ~VerbCanvas() {}
	// The virtual screen that holds a screen row, or null.
	virtual VirtScreen *findVirtScreen(int y) = 0;
	// Draws text through a text slot with the given settings; answers the rectangle covered.
	virtual Common::Rect drawText(int textSlot, const VerbTextStyle &style, const byte *text) = 0;
	// Restores the background under a rectangle of the screen that holds its top edge, or fills
	// it with the colour where that screen keeps no background.
	virtual void restoreBackground(const Common::Rect &rect, byte colour) = 0;
	// Draws one strip of an object image (width and height in pixels) into a virtual screen at
	// a strip column and row, mask bits allowed; transparent asks for the transparent colour
	// to be kept.
	virtual void drawImageStrip(VirtScreen &vs, const byte *image, uint32 imageSize, int column, int row, int width,
	                            int height, int strip, bool transparent) = 0;
	// Marks a rectangle of a virtual screen (in its own coordinates) for the next screen update.
	virtual void markRectAsDirty(VirtScreen &vs, const Common::Rect &rect) = 0;
	// The FM-Towns text layer's transparent colour; -1 without such a layer.
	virtual int townsTextTransparentColour() = 0;
	// The charset a text slot starts from, and the one in use now.
	virtual int defaultCharset(int textSlot) = 0;
	virtual int currentCharset() = 0;
};

// The canvas of the engine's screens, room-image decoder and charset renderer; the start makes
// the renderer before anything is drawn.
class ScreenVerbCanvas : public VerbCanvas {
public:
	explicit ScreenVerbCanvas(QuarnEngine *vm) : _vm(vm) {}
	VirtScreen *findVirtScreen(int y) override;
	Common::Rect drawText(int textSlot, const VerbTextStyle &style, const byte *text) override;
	void restoreBackground(const Common::Rect &rect, byte colour) override;
	void drawImageStrip(VirtScreen &vs, const byte *image, uint32 imageSize, int column, int row, int width, int height,
	                    int strip, bool transparent) override;
	void markRectAsDirty(VirtScreen &vs, const Common::Rect &rect) override;
	int townsTextTransparentColour() override;
	int defaultCharset(int textSlot) override;
	int currentCharset() override;

private:
	QuarnEngine *_vm;
};

} // namespace Quarn

#endif
