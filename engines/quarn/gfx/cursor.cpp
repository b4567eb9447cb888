// The mouse cursor: the engine keeps one picture with its hotspot and hands it to the cursor
// manager whenever it changes. Versions 3 to 5 draw built-in one-bit shapes; version 6 grabs
// pictures from the screen and from object images; HE 70 has an arrow of its own.

#include "engines/quarn/gfx/cursor.h"
#include "common/config-manager.h"
#include "common/endian.h"
#include "common/system.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/bomp.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/he/cursor_he.h"
#include "engines/quarn/he/quarn_he.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/quarn_v2.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/cursorman.h"

#include <cstring>

namespace Quarn {

namespace {

// The four built-in shapes (16 rows each, bit 15 leftmost) and their hotspots.
const uint16 kDefaultCursors[4][16] = {
    // crosshair
    {0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080, 0x0000, 0x7E3F, 0x0000, 0x0080, 0x0080, 0x0080, 0x0080, 0x0080,
     0x0080, 0x0000},
    // hourglass
    {0x0000, 0x7FFE, 0x6006, 0x300C, 0x1818, 0x0C30, 0x0660, 0x03C0, 0x0660, 0x0C30, 0x1998, 0x33CC, 0x67E6, 0x7FFE,
     0x0000, 0x0000},
    // arrow
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x78C0, 0x7C00, 0x4600, 0x0600, 0x0300,
     0x0300, 0x0180},
    // hand
    {0x1E00, 0x1200, 0x1200, 0x1200, 0x1200, 0x13FF, 0x1249, 0x1249, 0xF249, 0x9001, 0x9001, 0x9001, 0x8001, 0x8001,
     0x8001, 0xFFFF},
};
// An x and y pair for each shape, in unscaled pixels: the crosshair points at 8,7 and the hand at
// 5,0.
const byte kDefaultCursorHotspots[8] = {8, 7, 8, 7, 1, 1, 5, 0};

// Loom's arrow on the PC-Engine.
const uint16 kLoomPCEArrow[16] = {0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00,
                                  0xF180, 0xF800, 0x8C00, 0x0C00, 0x0600, 0x0600, 0x0300, 0x0000};

// The Sega CD's crosshair: O colour 15, X colour 1, '.' transparent.
const char *const kSegaCrosshair[16] = {
    ".......O........", ".......OX.......", ".......OX.......", ".......OX.......",
    ".......OX.......", ".......OX.......", "........X.......", "OOOOOO.OXOOOOOO.",
    ".XXXXXX.X.XXXXXX", ".......O........", ".......OX.......", ".......OX.......",
    ".......OX.......", ".......OX.......", ".......OX.......", "........X.......",
};

// The Sega CD's wait animation: four frames of 16 rows, 10 pixels from column 3.
const char *const kSegaWaitFrames[4][16] = {
    {"...OOOO...", "...OXXO...", "...OXXO...", "...XXXX...", "..XOOOOX..", ".XOOOOOOX.", "XOOXOOOOOX", "XOOOXXXXOX",
     "XOOOOOOOOX", "XOOOOOOOOX", ".XOOOOOOX.", "..XOOOOX..", "...XXXX...", "...OXXO...", "...OXXO...", "...OOOO..."},
    {"...OOOO...", "...OXXO...", "...OXXO...", "...XXXX...", "..XOOOOX..", ".XOOOOOOX.", "XOOXOOOOOX", "XOOOXOOOOX",
     "XOOOOXOOOX", "XOOOOXOOOX", ".XOOOXOOX.", "..XOOOOX..", "...XXXX...", "...OXXO...", "...OXXO...", "...OOOO..."},
    {"...OOOO...", "...OXXO...", "...OXXO...", "...XXXX...", "..XOOOOX..", ".XOOOOOOX.", "XOOXOOOOOX", "XOOOXOOOOX",
     "XOXXXOOOOX", "XOOOOOOOOX", ".XOOOOOOX.", "..XOOOOX..", "...XXXX...", "...OXXO...", "...OXXO...", "...OOOO..."},
    {"...OOOO...", "...OXXO...", "...OXXO...", "...XXXX...", "..XOOOOX..", ".XOOOXOOX.", "XOOXOXOOOX", "XOOOXXOOOX",
     "XOOOOOOOOX", "XOOOOOOOOX", ".XOOOOOOX.", "..XOOOOX..", "...XXXX...", "...OXXO...", "...OXXO...", "...OOOO..."},
};

// The version-6 default crosshair, 16 x 13: O colour 15, X colour 0.
const char *const kV6DefaultCursor[13] = {
    "......XOX.......", "......XOX.......", "......XOX.......", "......XOX.......", "......XOX.......",
    "XXXXXXXOXXXXXXX.", "OOOOOOOOOOOOOOO.", "XXXXXXXOXXXXXXX.", "......XOX.......", "......XOX.......",
    "......XOX.......", "......XOX.......", "......XOX.......",
};

// The HE 70 arrow: per row four words of 2 bits a pixel, the most significant pair first
// (01 colour 254, 10 colour 253). Rows 23 to 31 and every fourth word are 0.
const uint16 kHEArrow[23][3] = {
    {0x0A80, 0x0000, 0x0000}, {0x2568, 0x0000, 0x0000}, {0x9556, 0x8000, 0x0000}, {0x9955, 0x6800, 0x0000},
    {0x9955, 0x5680, 0x0000}, {0x2655, 0x5568, 0x0000}, {0x2695, 0x5556, 0x8000}, {0x0995, 0x5555, 0x6800},
    {0x09A5, 0x5555, 0x5600}, {0x0269, 0x5555, 0x5580}, {0x0269, 0x5555, 0x5560}, {0x009A, 0x5555, 0x5560},
    {0x009A, 0x9555, 0x5580}, {0x0026, 0x9555, 0x5600}, {0x0026, 0xA555, 0x5580}, {0x0009, 0xA955, 0x5560},
    {0x0009, 0xA9A9, 0x5558}, {0x0002, 0x6AAA, 0x5558}, {0x0002, 0x6A9A, 0xAA58}, {0x0000, 0x9A66, 0xAA60},
    {0x0000, 0x2589, 0xA980}, {0x0000, 0x0A02, 0x5600}, {0x0000, 0x0000, 0xA800},
};
// Loaded from colour 253 on by the HE 70 setDefaultCursor(): 253 is black, the outline, and 254
// white, the filling.
const byte kHEArrowPalette[3 * 3] = {0, 0, 0, 255, 255, 255, 0, 0, 0};

// The wait animation exists once for the whole program.
struct SegaWaitAnimation {
	// Runs from 0 to 3 and wraps around.
	int frame = 0;
	// The time in milliseconds at which the next frame is due.
	uint32 next = 0;
};
SegaWaitAnimation g_segaWait;

// Characters other than O and X, the dot among them, count as transparent.
byte segaColour(char c) {
	return c == 'O' ? 15 : c == 'X' ? 1 : (byte)QuarnEngine::kCursorTransparent;
}

// The cursor at twice its size for the Macintosh surface: smoothed like the picture when
// smoothing is on, else each pixel a 2 x 2 block. False for a size the image cannot hold.
bool buildMacScaledCursor(QuarnEngine &vm) {
	memset(vm._macGrabbedCursor, 0, sizeof(vm._macGrabbedCursor));
	const int w = vm._cursor.width, h = vm._cursor.height, bpp = vm._bytesPerPixel;
	// The product is taken in 64 bits, so that large sizes cannot wrap round and pass the test.
	if (w < 0 || h < 0 || (int64)w * h * bpp > QuarnEngine::kCursorImageSize)
		return false;
	// Smoothing needs one byte per pixel; 16-bit cursors are doubled plainly below. An empty
	// picture counts as built, without anything drawn.
	if (vm._useMacGraphicsSmoothing && bpp == 1) {
		if (w > 0 && h > 0)
			macSmoothRect(vm._grabbedCursor, w, w, h, vm._macGrabbedCursor, 2 * w, 0, 0, w, h);
		return true;
	}
	for (int y = 0; y < h; ++y) {
		const byte *src = vm._grabbedCursor + y * w * bpp;
		// The scaled picture has rows of 2 * w pixels: with 16 one-byte pixels a row, source row 3
		// goes to offset 6 * 32 = 192.
		byte *dst = vm._macGrabbedCursor + 2 * y * 2 * w * bpp;
		for (int x = 0; x < w; ++x)
			for (int k = 0; k < 2; ++k)
				memcpy(dst + (2 * x + k) * bpp, src + x * bpp, bpp);
		// The row just written is repeated below itself, which completes the 2 x 2 blocks.
		memcpy(dst + 2 * w * bpp, dst, 2 * w * bpp);
	}
	return true;
}

} // namespace

// Hands _grabbedCursor with its size and hotspot to the cursor manager. Functions that change the
// picture call this last, once all of these agree.
void QuarnEngine::updateCursor() {
	// On the NES the transparent colour is read from pixel 63 of the picture itself.
	const byte key = _game.platform == Common::kPlatformNES ? _grabbedCursor[63] : (byte)kCursorTransparent;
	const Graphics::PixelFormat format =
	    _bytesPerPixel == 2 ? _outputPixelFormat : Graphics::PixelFormat::createFormatCLUT8();
	// Fixed point with 16 fraction bits: 0x10000 is 1 and 0x8000 is one half.
	const frac_t scale = _game.heversion >= 70 ? 0x8000 : 0x10000;

	if (_game.version == 6 && _game.heversion == 0 && _macScreen) {
		// The Macintosh screen is twice the game's size: the cursor is too.
		if (!buildMacScaledCursor(*this))
			return;
		// The hotspot is doubled with the picture, so that it still marks the same spot of the
		// drawing.
		CursorMan.replaceCursor(_macGrabbedCursor, 2 * _cursor.width, 2 * _cursor.height, 2 * _cursor.hotspotX,
		                        2 * _cursor.hotspotY, key, &format, nullptr, scale, scale);
		return;
	}
	CursorMan.replaceCursor(_grabbedCursor, _cursor.width, _cursor.height, _cursor.hotspotX, _cursor.hotspotY, key,
	                        &format, nullptr, scale, scale);
}

// Needs _macGui. The values pass through plain ints and are then stored in _cursor; without
// withAnimate the animation state stays as it was.
void takeMacGuiCursor(QuarnEngine &vm, bool withAnimate) {
	int width = 0, height = 0, hotspotX = 0, hotspotY = 0, animate = 0;
	vm._macGui->setupCursor(width, height, hotspotX, hotspotY, animate);
	vm._cursor.width = width;
	vm._cursor.height = height;
	vm._cursor.hotspotX = hotspotX;
	vm._cursor.hotspotY = hotspotY;
	if (withAnimate)
		vm._cursor.animate = (byte)animate;
}

// Built-in cursors (versions 3 to 5).

void QuarnEngine_v5::resetCursors() {
	// The working copies are restored, not the constants: the two redefineBuiltinCursor functions
	// change only these copies.
	for (int i = 0; i < 4; ++i)
		memcpy(_cursorImages[i], kDefaultCursors[i], sizeof(kDefaultCursors[i]));
	memcpy(_cursorHotspots, kDefaultCursorHotspots, sizeof(_cursorHotspots));
}

// The index picks shape, hotspot and colour together and is reduced to 0 to 3, so 5 selects 1. The
// shape is drawn enlarged into _grabbedCursor and then shown.
void QuarnEngine_v5::setBuiltinCursor(int idx) {
	idx &= 3;
	if (_macGui) {
		takeMacGuiCursor(*this, true);
		return;
	}
	if (_game.platform == Common::kPlatformSegaCD) {
		// A value of 2 marks the wait animation, which must stop here or it would replace the
		// crosshair at the next step.
		if (_cursor.animate == 2)
			_cursor.animate = _cursor.animateIndex = 0;
		_cursor.hotspotX = _cursor.hotspotY = 7;
		_cursor.width = _cursor.height = 16;
		byte picture[16 * 16];
		for (int y = 0; y < 16; ++y)
			for (int x = 0; x < 16; ++x)
				picture[y * 16 + x] = segaColour(kSegaCrosshair[y][x]);
		// This picture goes to the cursor manager directly and does not pass through
		// _grabbedCursor.
		CursorMan.replaceCursor(picture, 16, 16, 7, 7, kCursorTransparent);
		return;
	}

	static const byte kColours[4] = {15, 15, 7, 8};
	uint32 colour;
	if (_bytesPerPixel == 2) {
		if (_game.id == GID_LOOM && _game.platform == Common::kPlatformPCEngine) {
			// Nine-bit colours with green in the top three bits, then red, then blue. 365 is 5, 5,
			// 5 and gives 5 * 255 / 7 = 182 for each part; 146 is 2, 2, 2 and gives 72.
			static const uint16 kPCEColours[4] = {511, 511, 365, 146};
			const uint16 c = kPCEColours[idx];
			const int b = c & 7, r = (c >> 3) & 7, g = (c >> 6) & 7;
			colour = _outputPixelFormat.RGBToColor((byte)(r * 255 / 7), (byte)(g * 255 / 7), (byte)(b * 255 / 7));
		} else if (_game.platform == Common::kPlatformFMTowns) {
			const byte *p = _textPalette + 3 * kColours[idx];
			colour = _outputPixelFormat.RGBToColor(p[0], p[1], p[2]);
		} else {
			colour = _16BitPalette[kColours[idx]];
		}
		uint16 *pixels = (uint16 *)_grabbedCursor;
		// 1024 pixels cover the largest shape drawn below, 16 * 2 by 16 * 2. Pixels whose bit is
		// clear keep this transparent value.
		for (int i = 0; i < 1024; ++i)
			pixels[i] = kCursorTransparent;
	} else {
		// Indices 0 and 1 give colour 252, 2 gives 253 and 3 gives 254.
		if (isAmigaAtlantis())
			colour = 252 + (idx < 2 ? 0 : idx - 1);
		else if (_renderMode == Common::kRenderHercA || _renderMode == Common::kRenderHercG)
			colour = idx & 1;
		else
			colour = kColours[idx];
		memset(_grabbedCursor, kCursorTransparent, sizeof(_grabbedCursor));
	}

	int bw, bh;
	// Every bit of the shape becomes a block of bw by bh pixels: on Hercules the cursor measures
	// 32 x 16, with EGA dithering 32 x 32.
	if (_renderMode == Common::kRenderHercA || _renderMode == Common::kRenderHercG) {
		bw = 2;
		bh = 1;
	} else if (_egaDithering) {
		bw = bh = 2;
	} else {
		bw = bh = _textSurfaceMultiplier;
	}
	// The stored hotspot is in unscaled pixels: the crosshair's 8,7 becomes 16,7 with blocks of 2
	// x 1.
	_cursor.hotspotX = _cursorHotspots[2 * idx] * bw;
	_cursor.hotspotY = _cursorHotspots[2 * idx + 1] * bh;
	_cursor.width = 16 * bw;
	_cursor.height = 16 * bh;

	const int bpp = _bytesPerPixel == 2 ? 2 : 1;
	const int pitch = _cursor.width * bpp;
	for (int y = 0; y < 16; ++y) {
		const uint16 row = _cursorImages[idx][y];
		for (int x = 0; x < 16; ++x) {
			if (!(row & (1 << (15 - x))))
				continue;
			for (int by = 0; by < bh; ++by) {
				byte *dst = _grabbedCursor + (y * bh + by) * pitch + x * bw * bpp;
				for (int bx = 0; bx < bw; ++bx) {
					if (bpp == 2)
						WRITE_UINT16(dst + 2 * bx, (uint16)colour);
					else
						dst[bx] = (byte)colour;
				}
			}
		}
	}
	updateCursor();
}

// Fills a 16 x 16 picture and nothing more: the caller sets the cursor's size and calls
// updateCursor(). The 10 columns of a frame land on columns 3 to 12.
void QuarnEngine::buildSegaWaitFrame(int frame) {
	memset(_grabbedCursor, kCursorTransparent, 16 * 16);
	for (int y = 0; y < 16; ++y)
		for (int x = 0; x < 10; ++x)
			_grabbedCursor[y * 16 + 3 + x] = segaColour(kSegaWaitFrames[frame & 3][y][x]);
}

// One step of the animation that _cursor.animate selects: 0 none, 2 the timed wait animation,
// other values the cycle through the four built-in cursors.
void QuarnEngine_v5::animateCursor() {
	auto waitStep = [this] {
		const uint32 now = _system->getMillis();
		// An index of 0 asks for a fresh start: frame 0 is shown and the clock set. Later calls
		// change the frame when 200 milliseconds have passed.
		if (_cursor.animateIndex == 0) {
			g_segaWait.frame = 0;
			g_segaWait.next = now + 200;
			buildSegaWaitFrame(0);
			updateCursor();
			_cursor.animateIndex = 1;
		} else if ((int32)(now - g_segaWait.next) >= 0) {
			// Counted from now and not from the missed time, so a late call moves on by one frame
			// instead of racing to catch up.
			g_segaWait.next = now + 200;
			g_segaWait.frame = (g_segaWait.frame + 1) & 3;
			buildSegaWaitFrame(g_segaWait.frame);
			updateCursor();
		}
	};

	if (_game.platform == Common::kPlatformSegaCD && _game.id == GID_MONKEY) {
		if (isUsingOriginalGUI() && _gameMenuActive && ConfMan.getBool(Settings::kSegaCdWaitCursorWhenPaused)) {
			// On entering the menu the size and frame 0 are set up first. The index stays 0, so
			// the next call starts the clock through waitStep.
			if (_cursor.animate != 2) {
				_cursor.animate = 2;
				_cursor.animateIndex = 0;
				_cursor.hotspotX = _cursor.hotspotY = 7;
				_cursor.width = _cursor.height = 16;
				buildSegaWaitFrame(0);
				updateCursor();
			} else {
				waitStep();
			}
			return;
		}
		// The menu has been left: the wait animation ends and the crosshair comes back.
		if (_cursor.animate == 2) {
			_cursor.animate = _cursor.animateIndex = 0;
			setBuiltinCursor(0);
			return;
		}
	}

	if (_cursor.animate == 2) {
		waitStep();
		return;
	}
	if (_cursor.animate == 0)
		return;
	// Odd steps only count, so each cursor lasts two calls: steps 0, 2, 4 and 6 show cursors 0, 1,
	// 2 and 3, and step 8 shows 0 again.
	if (_cursor.animateIndex & 1) {
		++_cursor.animateIndex;
		return;
	}
	setBuiltinCursor((_cursor.animateIndex >> 1) & 3);
	++_cursor.animateIndex;
}

// Turns a character of the charset into a one-bit shape by drawing it on a small surface and
// reading back which pixels changed. It shows at the next setBuiltinCursor() with this index.
void QuarnEngine::redefineBuiltinCursorFromChar(int index, int chr) {
	// The Macintosh release draws its cursors from its own resources.
	if (_game.id != GID_LOOM || _game.platform == Common::kPlatformMacintosh || index < 0 || index > 3)
		return;
	// On the PC-Engine cursor 1 takes a fixed arrow, whatever character was asked for.
	if (_game.platform == Common::kPlatformPCEngine && index == 1) {
		memcpy(_cursorImages[1], kLoomPCEArrow, sizeof(kLoomPCEArrow));
		return;
	}
	if (!_charset)
		return;

	_charset->setCurID(_game.version == 3 ? 0 : 1);
	// With CJK mode off, chr is measured and drawn as a character of the charset, even from 128
	// up. The mode has to be put back on each way out, the early return included.
	const bool cjk = _useCJKMode;
	_useCJKMode = false;
	enum { kW = 16, kH = 17, kBlank = 123 };
	byte buf[kW * kH];
	// A pixel that still has this value after the drawing is taken as background.
	memset(buf, kBlank, sizeof(buf));
	const int w = _charset->getCharWidth((uint16)chr), h = _charset->getFontHeight();
	if (w > kW || h > kH) {
		_useCJKMode = cjk;
		return;
	}
	Graphics::Surface s;
	s.init(kW, kH, kW, buf, Graphics::PixelFormat::createFormatCLUT8());
	_charset->drawChar(chr, s, 0, 0);
	_useCJKMode = cjk;

	// Column 0 becomes bit 15 and column 3 bit 12, 0x1000. The colour drawn is not kept, as
	// setBuiltinCursor() chooses its own.
	memset(_cursorImages[index], 0, sizeof(_cursorImages[index]));
	for (int y = 0; y < h; ++y)
		for (int x = 0; x < w; ++x)
			if (buf[y * kW + x] != kBlank)
				_cursorImages[index][y] |= (uint16)(1 << (15 - x));
}

// Takes unscaled pixels of the 16 x 16 shape. Nothing is redrawn here; setBuiltinCursor() reads
// the pair, and scales it, the next time it runs.
void QuarnEngine::redefineBuiltinCursorHotspot(int index, int x, int y) {
	if (_game.id != GID_LOOM || index < 0 || index > 3)
		return;
	_cursorHotspots[2 * index] = (byte)x;
	_cursorHotspots[2 * index + 1] = (byte)y;
}

// Grabbed cursors (version 6 and HE).

void QuarnEngine_v6::setCursorHotspot(int x, int y) {
	const int m = _egaDithering ? 2 : 1;
	_cursor.hotspotX = x * m;
	_cursor.hotspotY = y * m;
}

void QuarnEngine_v6::setDefaultCursor() {
	// Row 6 and column 7 are where the arms of the crosshair meet. The hotspot comes first, as
	// grabCursor() ends by showing the cursor.
	setCursorHotspot(7, 6);
	byte picture[16 * 13];
	for (int y = 0; y < 13; ++y)
		for (int x = 0; x < 16; ++x) {
			const char c = kV6DefaultCursor[y][x];
			picture[y * 16 + x] = c == 'O' ? 15 : c == 'X' ? 0 : (byte)kCursorTransparent;
		}
	grabCursor(picture, 16, 13, 16, false);
}

void QuarnEngine_v70he::setDefaultCursor() {
	// Only 23 rows have data; the rest of the 32 x 32 picture keeps this transparent fill.
	memset(_grabbedCursor, kCursorTransparent, sizeof(_grabbedCursor));
	_cursor.hotspotX = _cursor.hotspotY = 2;
	_cursor.width = _cursor.height = 32;
	for (int y = 0; y < 23; ++y)
		for (int x = 0; x < 32; ++x) {
			const int word = x / 8;
			if (word > 2)
				continue;
			// A word holds 8 pixels. In row 0 the word 0x0A80 has the pairs 00 00 10 10 10 00 00
			// 00, so columns 2, 3 and 4 get colour 253.
			const int bits = (kHEArrow[y][word] >> (14 - 2 * (x % 8))) & 3;
			if (bits == 1)
				_grabbedCursor[y * 32 + x] = 254;
			else if (bits == 2)
				_grabbedCursor[y * 32 + x] = 253;
		}
	CursorMan.disableCursorPalette(false);
	CursorMan.replaceCursorPalette(kHEArrowPalette, 253, 3);
	updateCursor();
}

// Works on the picture already grabbed, so it has to follow the grab.
void QuarnEngine_v6::setCursorTransparency(int color) {
	const int size = _cursor.width * _cursor.height;
	if (!_egaDithering) {
		for (int i = 0; i < size && i < kCursorImageSize; ++i)
			if (_grabbedCursor[i] == color)
				_grabbedCursor[i] = kCursorTransparent;
	} else if (color >= 0 && color < 256) {
		const int w = _cursor.width;
		// After dithering a game colour is a pair of pixels, so the picture is searched in pairs.
		// w is the doubled width and each source row fills two rows: at 32, pixels 0 to 63 belong
		// to source row 0 and 64 to 127 to row 1.
		for (int i = 0; i + 1 < size && i + 1 < kCursorImageSize; i += 2) {
			const bool evenRow = ((i / (2 * w)) & 1) == 0;
			// The pair changes its order from one source row to the next, exactly as
			// ditherCursor() wrote it.
			const byte first = _egaColorMap[evenRow ? 1 : 0][color], second = _egaColorMap[evenRow ? 0 : 1][color];
			if (_grabbedCursor[i] == first && _grabbedCursor[i + 1] == second)
				_grabbedCursor[i] = _grabbedCursor[i + 1] = kCursorTransparent;
		}
	}
	updateCursor();
}

// Copies a picture whose rows lie pitch bytes apart into closely packed rows, dithers it where
// needed and shows it. With force the pixels are taken as they are, even under EGA dithering.
void QuarnEngine_v6::grabCursor(const byte *src, int width, int height, int pitch, bool force) {
	const int bpp = _bytesPerPixel;
	const bool dither = _egaDithering && !force;
	// Dithering doubles both sides, so the picture must fit at four times its size.
	if (width < 0 || height < 0 || (int64)width * height * bpp * (dither ? 4 : 1) > kCursorImageSize)
		error("grabCursor: grabbed cursor too big");
	_cursor.width = width;
	_cursor.height = height;
	// A grabbed picture ends any animation, which would otherwise draw over it.
	_cursor.animate = 0;
	if (height == 0) {
		updateCursor();
		return;
	}
	// ditherCursor() writes its larger result to _grabbedCursor, so its input is kept in a buffer
	// apart.
	byte *dst = dither ? _ditherSource : _grabbedCursor;
	for (int y = 0; y < height; ++y, src += pitch, dst += width * bpp)
		memcpy(dst, src, (size_t)width * bpp);
	if (dither)
		ditherCursor();
	updateCursor();
}

void QuarnEngine::ditherCursor() {
	// Entry 255 keeps its value through the maps so that transparency survives.
	const byte keep0 = _egaColorMap[0][255], keep1 = _egaColorMap[1][255];
	// For the length of this function, 255 maps to the transparent value in both maps.
	_egaColorMap[0][255] = _egaColorMap[1][255] = kCursorTransparent;
	const int w = _cursor.width, h = _cursor.height;
	for (int y = 0; y < h; ++y) {
		// Even rows start with map 1 and odd rows with map 0, which gives a chequered pattern.
		// setCursorTransparency() depends on this order.
		const int d = (y & 1) ? 0 : 1;
		byte *row = _grabbedCursor + 2 * y * 2 * w;
		for (int x = 0; x < w; ++x) {
			const byte p = _ditherSource[y * w + x];
			row[2 * x] = _egaColorMap[d][p];
			row[2 * x + 1] = _egaColorMap[d ^ 1][p];
		}
		memcpy(row + 2 * w, row, 2 * w);
	}
	// The maps are put back because they are used outside this function too, by
	// setCursorTransparency() among others.
	_egaColorMap[0][255] = keep0;
	_egaColorMap[1][255] = keep1;
	// Changed last, since the loops above work with the undoubled size.
	_cursor.width = 2 * w;
	_cursor.height = 2 * h;
}

// The row y picks the virtual screen, and the picture is read from there. A request that does not
// fit is only logged, and the previous cursor stays.
void QuarnEngine::grabCursorFromScreen(int x, int y, int width, int height) {
	VirtScreen *vs = findVirtScreen(y);
	if (!vs) {
		debug(0, "grabCursor: invalid Y %d", y);
		return;
	}
	// The picture must lie inside the screen's buffer, whatever the script asked.
	const int bpp = vs->format.bytesPerPixel, top = y - vs->top;
	if (x < 0 || width < 0 || height < 0 || (x + width) * bpp > vs->pitch || top + height > vs->h) {
		debug(0, "grabCursor: %dx%d at %d,%d lies outside the screen", width, height, x, y);
		return;
	}
	// Passing the screen's pitch lets grabCursor() step over the rest of each screen row.
	grabCursor((const byte *)vs->getBasePtr(x, top), width, height, vs->pitch, false);
}

// Width and height count units of 8 pixels, so 4 x 3 makes a cursor of 32 x 24. A null image gives
// a wholly transparent cursor.
void QuarnEngine::useBompCursor(const byte *bomp, int width, int height) {
	const int w = 8 * width, h = 8 * height;
	const int size = w * h * (_egaDithering ? 4 : 1);
	if (size > kCursorImageSize || w < 0 || h < 0)
		error("useBompCursor: cursor too big (%d)", size);
	_cursor.animate = 0;
	_cursor.width = w;
	_cursor.height = h;
	// The lines start after the block's header and the image's own; rows the data does not
	// reach stay transparent.
	byte *dst = _egaDithering ? _ditherSource : _grabbedCursor;
	memset(dst, kCursorTransparent, (size_t)w * h);
	// The smaller of the block's own size and the bytes really left in the resource, so that a
	// wrong size field cannot lead the decoder past the data. What stands before the lines is then
	// taken off, down to 0 at the least.
	const uint32 held = bomp ? MIN<uint32>(READ_BE_UINT32(bomp + 4), bytesHeldFrom(bomp)) : 0;
	if (bomp && w && h && !decompressBomp(dst, bomp + 8 + kBompLinesOffset, held > 18 ? held - 18 : 0, w, h))
		warning("useBompCursor: the cursor's lines end early");
	// Doubles the size set above, so it has to run before the cursor is shown.
	if (_egaDithering)
		ditherCursor();
	updateCursor();
}

// Uses the top left corner of the room screen as a drawing board: its pixels are saved, the object
// is drawn there and grabbed as the cursor, and the pixels are put back.
void QuarnEngine::setCursorFromObjectStrips(const byte *image, int width, int height) {
	VirtScreen &vs = _virtscr[kRoomScreen];
	const int w = 8 * width, h = 8 * height;
	if (w <= 0 || h <= 0)
		return;
	// The grab that follows would refuse the picture; the screen must not be touched for it.
	if ((int64)w * h * _bytesPerPixel * (_egaDithering ? 4 : 1) > kCursorImageSize)
		error("grabCursor: grabbed cursor too big");
	if (w > vs.w || h > vs.h) {
		debug(0, "setCursorFromImg: a cursor of %dx%d does not fit the room area", w, h);
		return;
	}
	// On the stack: a damaged image ends the game from inside the drawing.
	byte saved[kCursorImageSize];
	// The size test above, made before anything is copied, keeps w * h bytes within this buffer.
	// Rows are packed without the screen's pitch.
	for (int y = 0; y < h; ++y)
		memcpy(&saved[(size_t)y * w], vs.getPixels(0, y), w);
	// Whatever the image leaves undrawn remains transparent in the cursor.
	for (int y = 0; y < h; ++y)
		memset(vs.getPixels(0, y), kCursorTransparent, w);

	const bool hadBack = vs.hasBackBuffer;
	// Without a back buffer the strips land in the front pixels, from which the cursor is grabbed.
	// Both settings hold for this one drawing and are set back right after it.
	vs.hasBackBuffer = false;
	_gdi->_zPlanesDisabled = true;
	_gdi->drawBitmap(image, &vs, _firstVisibleStrip, 0, w, h, 0, width, 0);
	vs.hasBackBuffer = hadBack;
	_gdi->_zPlanesDisabled = false;

	// The grab copies the pixels, so it must come before the room picture is restored over them.
	grabCursor(vs.getPixels(0, 0), w, h, vs.pitch, false);
	for (int y = 0; y < h; ++y)
		memcpy(vs.getPixels(0, y), &saved[(size_t)y * w], w);
}

// Finds the object's code and image, takes the hotspot from the image header and the size from the
// code header, then draws the image of the given state. If a needed part is missing, the picture
// stays as it was.
void QuarnEngine_v6::setCursorFromImg(int object, int room, int state) {
	// Room -1 means the room the object table gives, or 0 when there is no table or the number is
	// outside it.
	if (room == -1)
		room = (_objectRoomTable && object >= 0 && object < _numGlobalObjects) ? _objectRoomTable[object] : 0;
	ObjectBlocks blocks;
	findObjectInRoom(blocks, foCodeHeader | foImageHeader | foCheckAlreadyLoaded, object, room);
	if (!blocks.code || !blocks.image)
		return;

	// The hotspot is two 16-bit values at bytes 18 and 20 after the 8-byte block header, hence the
	// least size of 30. Without them the hotspot set earlier remains.
	const byte *imhd = findBlockWithin(makeTag('I', 'M', 'H', 'D'), blocks.image, blocks.imageSize);
	if (_game.heversion == 0 && imhd && blockSize(imhd, bytesHeldFrom(imhd)) >= 8 + 22)
		setCursorHotspot(READ_LE_UINT16(imhd + 8 + 18), READ_LE_UINT16(imhd + 8 + 20));

	const byte *cdhd = findBlockWithin(makeTag('C', 'D', 'H', 'D'), blocks.code, blocks.codeSize);
	if (!cdhd || blockSize(cdhd, bytesHeldFrom(cdhd)) < 8 + 10)
		return;
	// Pixels become units of 8, rounded down: a width of 35 gives 4 units, a cursor of 32 pixels.
	const int w = READ_LE_UINT16(cdhd + 8 + 6) / 8, h = READ_LE_UINT16(cdhd + 8 + 8) / 8;

	const byte *image = getObjectImage(blocks.image, state);
	if (!image)
		return;
	const uint32 size = READ_BE_UINT32(image + 4);
	if (size > kCursorImageSize)
		error("setCursorFromImg: Cursor image too large");
	// The search stops at the end of the image or of the resource, whichever comes first. Without
	// a BOMP block the image is taken as strips and drawn through the room screen.
	const byte *bomp = findBlockWithin(makeTag('B', 'O', 'M', 'P'), image, MIN<uint32>(size, bytesHeldFrom(image)));
	if (bomp)
		useBompCursor(bomp, w, h);
	else
		setCursorFromObjectStrips(image, w, h);
}

// Here the object number alone names the cursor, which the resource extractor finds and sets; room
// and state play no part.
void QuarnEngine_v70he::setCursorFromImg(int object, int /*room*/, int /*state*/) {
	_resExtractor->setCursor(object);
}

} // namespace Quarn
