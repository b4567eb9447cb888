#ifndef ENGINES_QUARN_GFX_SCREEN_STATE_H
#define ENGINES_QUARN_GFX_SCREEN_STATE_H

// The screens' and the output's state: the virtual screens, the output format, the palettes
// with their cycles and fades, the flashlight and the FM-Towns and Macintosh screens. The
// engine object derives from it, so its members keep their names there.

#include "common/array.h"
#include "common/rect.h"
#include "common/rendermode.h"
#include "engines/quarn/gfx/screen.h"
#include "graphics/palette.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Quarn {

class TownsScreen;

struct ScreenState {
	// Screen and rendering.
	int _screenWidth = 0, _screenHeight = 0;
	Graphics::Surface *_macScreen = nullptr;
	TownsScreen *_townsScreen = nullptr;
	Graphics::Surface _textSurface;
	VirtScreen _virtscr[4];
	Common::RenderMode _renderMode = Common::kRenderDefault;
	byte _bytesPerPixel = 1;
	Graphics::PixelFormat _outputPixelFormat;
	byte *_compositeBuf = nullptr;
	uint32 _compositeBufSize = 0;
	byte *_hercCGAScaleBuf = nullptr;
	uint32 _hercCGAScaleBufSize = 0;
	bool _supportsEGADithering = false;
	bool _applyShadowPalette = false;
	byte *_shadowPalette = nullptr;
	bool _isRTL = false;
	bool _isIndy4Japanese = false;
	int _textSurfaceMultiplier = 1;
	int _macScreenDrawOffset = 20;
	// The Macintosh screen shows 480 lines rather than 400.
	bool _macScreenHas480Lines = false;
	struct {
		int32 x = 0, y = 0, width = 0, height = 0; // the lit rectangle: room-area pixels
		uint16 xStrips = 0, yStrips = 0;
		bool isDrawn = false;
	} _flashlight;
	byte _menuColors[26];
	byte _currentPalette[3 * 256];
	// The darkened palette, which saves keep beside the current one.
	byte _darkenPalette[3 * 256] = {};
	int _v1ColorTableMode = -1;
	// The range of palette entries changed since the last output; min 256, max -1 is clean.
	int32 _palDirtyMin = 256, _palDirtyMax = -1;
	int32 _palChangeCount = 0;
	int32 _curPalIndex = 0;
	// The output colours of the 16-bit games; saves hold all 512 entries.
	uint16 _16BitPalette[512] = {};
	// The colour cycles: delay 0 is off; bit 1 of flags cycles backwards.
	struct ColorCycle {
		uint16 delay = 0;
		uint16 counter = 0;
		uint16 flags = 0;
		byte start = 0;
		byte end = 0;
	};
	enum { kNumColorCycles = 16 };
	ColorCycle _colorCycle[kNumColorCycles];
	byte _colorUsedByCycle[256] = {};
	// The running fade: entries start to end - 1 move towards the target over counter steps.
	// The two tables are made on first use.
	byte _palManipStart = 0, _palManipEnd = 0;
	uint16 _palManipCounter = 0;
	Common::Array<byte> _palManipPalette;           // 256 RGB targets
	Common::Array<uint16> _palManipIntermediatePal; // 256 RGB in 8.8 fixed point
	// While EGA dithering is on, each entry's two EGA colours (map 0 the low nibble of its pair).
	byte _egaColorMap[2][256] = {};
	// The Amiga Atlantis: 64 Amiga colours of 4 bits a component (0 to 31 the room's, 32 to 63
	// the verbs'), and the first entry from 80 on that is not white.
	byte _amigaPalette[64 * 3] = {};
	int _amigaFirstUsedColor = 80;
	// The FM-Towns text colours, the layers' palette flags (bit 0: cycles and fades run) and
	// whether a layer change clears the layers.
	byte _textPalette[16 * 3] = {};
	byte _townsPaletteFlags = 0;
	Graphics::PaletteLookup _pl;
	// The lower band's colour map of the Amiga Atlantis: blank from its first reset until its
	// palettes build it (the identity for every other game, which never reads it).
	IdentityColorMap _verbColorMap;
	bool _verbColorMapCleared = false;
	int _roomAreaTop = 0, _roomAreaBottom = 0;
	int _viewTop = 0; // the room row at the top of the room area
	int _firstVisibleStrip = 0, _lastVisibleStrip = 0;
	bool _forceBannerScreen = false;
	bool _egaDithering = false;
	int _nesStartStrip = 0;
	byte _townsScreenFlags = 0;
	bool _townsHoldLayers = false;
	// The FM-Towns screen's state that the room instructions set: the layer mask shown (both
	// layers until a script says otherwise) and the shadow-colour override. The layer-clearing
	// mode is _townsDarkestTextColor below.
	byte _townsActiveLayerFlags = 3;
	bool _townsOverrideShadowColor = false;
	// The rest of the FM-Towns screen state that saves keep: the cycled rectangles, the area of
	// the current message text and the charset's colour map.
	enum { kNumCyclRects = 10 };
	Common::Rect _cyclRects[kNumCyclRects];
	int _numCyclRects = 0;
	Common::Rect _curStringRect;
	byte _townsCharsetColorMap[16] = {};
	// The text colour the FM-Towns charsets draw their colour 0 in.
	byte _townsDarkestTextColor = 1;
	// The FM-Towns repaint rectangles and the smooth scroll of layer 0 (gfx/towns_gfx.cpp).
	enum { kNumTownsRepaintRects = 10 };
	Common::Rect _townsRepaintRects[kNumTownsRepaintRects];
	int _townsRepaintCount = 0;
	int32 _townsScrollColumn = 0;     // layer-0 column that holds screen column 0
	int32 _townsScrollRequest = 0;    // pixels asked for since the last step
	uint32 _townsScrollTimer = 0;     // when the next step is due; 0 not started
	bool _townsScrollCatchUp = false; // slow frames: steps that fell behind are caught up
	// The screen shake (gfx/transitions.cpp).
	bool _shakeEnabled = false;
	int _shakeFrame = 0;
	uint32 _shakeNextTick = 0, _shakeTickCarry = 0;
	// The mouse cursor (gfx/cursor.cpp).
	struct CursorState {
		int32 hotspotX = 0, hotspotY = 0;
		int32 width = 0, height = 0;
		byte animate = 0;      // 0 still, 1 the built-in animation, 2 the Sega CD wait animation
		byte animateIndex = 0; // the animation's step counter
	};
	enum { kCursorImageSize = 16384, kCursorTransparent = 255 };
	CursorState _cursor;
	byte _grabbedCursor[kCursorImageSize] = {};
	// The picture before EGA dithering doubles it.
	byte _ditherSource[kCursorImageSize] = {};
	byte _macGrabbedCursor[4 * kCursorImageSize] = {};
	// Versions 3 to 5: four one-bit shapes of 17 rows (bit 15 the leftmost column) and their
	// hotspots, x then y.
	uint16 _cursorImages[4][17] = {};
	byte _cursorHotspots[8] = {};
	// The Macintosh surface's game-resolution composite (gfx/mac_screen.cpp).
	Common::Array<byte> _macCompositeBuffer;
	// Strips and their usage bits: three words of 96 bits per screen strip (usage_bits.cpp).
	uint32 gfxUsageBits[410 * 3];
	void setGfxUsageBit(int strip, int bit);
	void clearGfxUsageBit(int strip, int bit);
	bool testGfxUsageBit(int strip, int bit) const;
	bool testGfxAnyUsageBits(int strip) const;
	bool testGfxOtherUsageBits(int strip, int bit) const;
	bool testGfxStripFlags(int strip) const;
};

} // namespace Quarn

#endif
