#ifndef ENGINES_QUARN_GFX_SCREEN_STATE_H
#define ENGINES_QUARN_GFX_SCREEN_STATE_H

// The engine's screens and rendering state: the virtual screens, the output format, the
// palettes with their cycles and fades, the flashlight and the FM-Towns screen. The engine
// object holds it as a part; its members keep their names there.

#include "common/array.h"
#include "common/rect.h"
#include "common/rendermode.h"
#include "engines/quarn/gfx/screen.h"
#include "graphics/palette.h"
#include "graphics/pixelformat.h"

namespace Quarn {

struct ScreenState {
	int _screenWidth = 0, _screenHeight = 0;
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
};

} // namespace Quarn

#endif
