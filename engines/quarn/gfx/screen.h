#ifndef ENGINES_QUARN_GFX_SCREEN_H
#define ENGINES_QUARN_GFX_SCREEN_H

// The engine's virtual screens: off-screen bands of the game screen that everything is drawn
// into, with the rows of each 8-pixel strip that must still reach the system screen.

#include "common/types.h"
#include "engines/quarn/gfx/charset.h"
#include "graphics/surface.h"

namespace Quarn {

class QuarnEngine;

enum VirtScreenNumber {
	kRoomScreen = 0,  // the room area: back buffer, scrolls
	kUpperBand = 1,   // above the room area: messages
	kLowerBand = 2,   // below it: verbs and inventory
	kBannerStrip = 3, // drawn over the others for messages that pause the game
	kNumVirtScreens = 4
};

// Text surface bytes of this value let the picture through.
enum { kTextTransparent = 253 };

// The Macintosh smoothing (the Scale2x rule) of the source pixels [x0, x1) x [y0, y1) into 2 x 2
// blocks of dst, whose row 0 stands for source row 0; neighbours off the source count as the
// pixel itself.
void macSmoothRect(const byte *src, int srcPitch, int srcW, int srcH, byte *dst, int dstPitch, int x0, int y0, int x1,
                   int y1);

// Strips of 8 pixels; 81 cover any screen up to 640 pixels.
enum { kMaxScreenStrips = 81 };

// Usage bits of the room strips that belong to the screen update.
enum { kUsageBitRestored = 95, kUsageBitDirty = 96 };

struct VirtScreen : Graphics::Surface {
	int32 number = 0;
	uint16 top = 0;     // system-screen row where this band begins
	uint16 scrollX = 0; // pixels into each row where the visible window begins (room area)
	bool hasBackBuffer = false;
	byte *backBuffer = nullptr;
	// Per screen strip: the first dirty row and the row after the last; bottom 0 is clean.
	uint16 dirtyTop[kMaxScreenStrips];
	uint16 dirtyBottom[kMaxScreenStrips];

	VirtScreen() {
		for (int i = 0; i < kMaxScreenStrips; ++i)
			dirtyTop[i] = dirtyBottom[i] = 0;
	}

	using Graphics::Surface::getPixels;
	// Screen column x (relative to the visible window) of row y.
	byte *getPixels(int x, int y) { return (byte *)pixels + y * pitch + (scrollX + x) * format.bytesPerPixel; }
	byte *getBackPixels(int x, int y) { return backBuffer + y * pitch + (scrollX + x) * format.bytesPerPixel; }
	// Fills s in place as a surface over the visible window (or the back buffer's): a surface
	// returned and copied for every character costs more than drawing the character.
	void viewInto(Graphics::Surface &s, bool back = false) {
		s.w = w;
		s.h = h;
		s.pitch = pitch;
		s.format = format;
		s.pixels = back ? getBackPixels(0, 0) : getPixels(0, 0);
	}

	void setDirtyRange(int t, int b) {
		for (int i = 0; i < kMaxScreenStrips; ++i) {
			dirtyTop[i] = (uint16)t;
			dirtyBottom[i] = (uint16)b;
		}
	}
	void clearDirty() { setDirtyRange(h, 0); }
};

// A colour map that starts as the identity.
struct IdentityColorMap {
	byte entries[256];
	IdentityColorMap() {
		for (int i = 0; i < 256; ++i)
			entries[i] = (byte)i;
	}
	operator byte *() { return entries; }
	operator const byte *() const { return entries; }
};

} // namespace Quarn

#endif
