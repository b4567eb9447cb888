// The cursors of versions 0 to 2: a crosshair drawn per platform in one of four colours, which
// the built-in animation cycles, and a snail shown while the game is paused.

#include "common/rendermode.h"
#include "engines/quarn/gfx/cursor.h"
#include "engines/quarn/macgui/macgui.h"
#include "engines/quarn/quarn_v2.h"

#include <cstring>

namespace Quarn {

namespace {

// One-bit shapes, a row a value, the most significant of `bits` the leftmost column.
struct Shape {
	// The bit a column tests is bits - 1 - x, so bits can exceed width: the PC crosshair keeps
	// 24-bit rows but draws 23 columns, leaving bit 0 unused.
	int bits, width, height, hotspotX, hotspotY;
	// Must hold at least height values. setBuiltinCursor also compares this pointer to tell which
	// shape it picked.
	const uint32 *rows;
};

// 0x001000 is bit 12, which is column 23 - 12 = 11. Together with the wide row 10 it crosses at
// the hotspot (11, 10).
const uint32 kPCCrosshair[21] = {
    0x001000, 0x001000, 0x001000, 0x001000, 0x009200, 0x007C00, 0x003800, 0x101010, 0x080020, 0x0C0060, 0xFE00FE,
    0x0C0060, 0x080020, 0x101010, 0x003800, 0x007C00, 0x009200, 0x001000, 0x001000, 0x001000, 0x001000,
};
const uint32 kApple2GSCrosshair[20] = {
    0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x000000, 0xFF00FF,
    0xFF00FF, 0x000000, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00,
};
const uint32 kAtariCrosshair[16] = {0x0100, 0x0540, 0x0380, 0x0100, 0x0000, 0x4004, 0x2008, 0xF01E,
                                    0x2008, 0x4004, 0x0000, 0x0100, 0x0380, 0x0540, 0x0100, 0x0100};
// Fifteen columns from 16-bit rows: 0x0100 is bit 8, column 7, and the widest row is row 7, which
// gives the hotspot (7, 7).
const uint32 kAmigaCrosshair[15] = {0x0100, 0x0100, 0x0540, 0x0380, 0x0100, 0x2008, 0x1010, 0xF83E,
                                    0x1010, 0x2008, 0x0100, 0x0380, 0x0540, 0x0100, 0x0100};
const uint32 kSnail[21] = {
    0x000000, 0x000000, 0xCC0000, 0x880000, 0x880000, 0x4803E0, 0x680FF8, 0x381E3C, 0x3C1DDE, 0x3E3DEF, 0x035E6F,
    0x03D3DF, 0x01C83F, 0x01EFFE, 0x00DFFD, 0x003FFB, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000,
};

// Snails of colour numbers, 16 x 16, a row of 32 hex digits; ff is transparent.
const char *const kAmigaSnail[16] = {
    "ffffffffffffff000000000000ffffff", "ffffffffffff0006060606060600ffff", "ffffffffff00060600060000060600ff",
    "ffff0fff000606000606060600060600", "0fffff0f000600060600000606000600", "ff0fff0f000600060606060006000600",
    "ff0fff0f000600060006060006000600", "ff0fff0f000606060006000606060600", "ff0f0f0f000600060606060600060600",
    "0f060f0f0006060006000000060600ff", "0f0f0f0f00060600060606060600ffff", "ffff0f0f0f00060600000600060600ff",
    "ffff0f0f0f0f000606060606060000ff", "ffffff0f0f0f0f0000000000000fffff", "ffffffff0f0f0f0f0f0f0f0f0f0f0fff",
    "ffffffffff0f0f0f0f0f0f0f0f0f0f0f",
};
const char *const kBlankRow = "ffffffffffffffffffffffffffffffff";
const char *const kAtariSnail[16] = {
    kBlankRow,
    kBlankRow,
    kBlankRow,
    kBlankRow,
    "ffffffffffffff0f0f0f0fffffffffff",
    "0fffffff0fff0f0f0f0f0f0fffffffff",
    "ff0fff0fffff0f0f0f0f0f0f0fffffff",
    "ffff0f0fffffff0f0f0f0f0f0f0fffff",
    "ffffff0f0fffffffffffffffffff0f0f",
    "ffffffffff0f0f0f0f0f0f0f0fffffff",
    "ffffffffffffffff0f0f0f0f0f0f0f0f",
    kBlankRow,
    kBlankRow,
    kBlankRow,
    kBlankRow,
    kBlankRow,
};

// Takes lower-case digits, as the tables here use: '6' gives 6 and 'f' gives 15. An upper-case
// letter would give a negative number.
int hexDigit(char c) {
	return c <= '9' ? c - '0' : c - 'a' + 10;
}

// These modes get a cursor of twice the size, and their crosshair colour is limited to 0 and 1.
// Both choices use this one test, so they stay in step.
bool doubledMode(int mode) {
	return mode == Common::kRenderHercA || mode == Common::kRenderHercG || mode == Common::kRenderCGA_BW;
}

const int kNESCursorTile = 250;

// The NES crosshair: tile 250 of the sprite patterns, two planes of eight bytes, the low plane
// first, in the sprite palette; index 3 takes its second four entries.
void setNESCursor(QuarnEngine_v2 &vm, int index) {
	// A tile takes 16 bytes, so tile 250 starts at byte 4000 of the table.
	const byte *tile = vm._nesPatternTables[0] + 16 * kNESCursorTile;
	const int bank = index == 3 ? 4 : 0;
	for (int y = 0; y < 8; ++y)
		for (int x = 0; x < 8; ++x) {
			// Column x is bit 7 - x in both planes. The shift binds tighter than the OR, so the
			// high plane adds 2: bits 1 and 1 give 3, low 0 and high 1 give 2.
			const int value = ((tile[y] >> (7 - x)) & 1) | ((tile[y + 8] >> (7 - x)) & 1) << 1;
			// Value 0 is written like the others, so all 64 pixels come from the palette and none
			// keeps the transparent fill from the caller.
			vm._grabbedCursor[y * 8 + x] = vm._nesSpritePalette[bank + value];
		}
	vm._cursor.width = vm._cursor.height = 8;
	vm._cursor.hotspotX = vm._cursor.hotspotY = 0;
	vm.updateCursor();
}

} // namespace

// Works in place on _grabbedCursor, so the pixels and _cursor's size must be set first and the
// buffer must hold four times the pixels: a 24 x 21 snail grows to 48 x 42, 2016 bytes. Each
// further call would double again, so call it once per image, before updateCursor.
void QuarnEngine_v2::doubleCursorForRenderMode() {
	if (!doubledMode(_renderMode))
		return;
	const int w = _cursor.width, h = _cursor.height;
	// CGA black and white repeats the row below. The two Hercules modes leave that row
	// transparent, so the shape shows on every other line.
	const bool lowerToo = _renderMode == Common::kRenderCGA_BW;
	// From the last row back, so that no source pixel is overwritten before it is read.
	for (int y = h - 1; y >= 0; --y) {
		const byte *src = _grabbedCursor + y * w;
		// The new rows are 2 * w wide and row y becomes rows 2y and 2y + 1. With w = 23 and y = 10
		// the source starts at 230, the upper row at 920 and the lower at 966.
		byte *upper = _grabbedCursor + 2 * y * 2 * w, *lower = upper + 2 * w;
		// Row 0 and its upper copy start at the same byte, so this loop must also run from the
		// right: writes at 2x and 2x + 1 never reach a pixel still to be read.
		for (int x = w - 1; x >= 0; --x) {
			const byte v = src[x];
			lower[2 * x] = lower[2 * x + 1] = lowerToo ? v : (byte)kCursorTransparent;
			upper[2 * x] = upper[2 * x + 1] = v;
		}
	}
	_cursor.width *= 2;
	_cursor.height *= 2;
	// The hotspot moves to the top left pixel of its 2 x 2 block: (11, 10) becomes (22, 20).
	_cursor.hotspotX *= 2;
	_cursor.hotspotY *= 2;
}

void QuarnEngine_v2::setBuiltinCursor(int index) {
	// Wraps a running animation count into the four colour steps, so 5 becomes 1.
	index &= 3;
	const Common::Platform platform = _game.platform;
	// The whole buffer is cleared because the shape loop below writes nothing for bits that are 0.
	memset(_grabbedCursor, kCursorTransparent, sizeof(_grabbedCursor));
	if (platform == Common::kPlatformNES) {
		setNESCursor(*this, index);
		return;
	}
	// The Macintosh interface draws its own cursor on every platform without a shape here.
	const bool ownShape = platform == Common::kPlatformApple2GS || platform == Common::kPlatformAtariST ||
	                      platform == Common::kPlatformAmiga || platform == Common::kPlatformDOS ||
	                      platform == Common::kPlatformC64;
	if (_macGui && !ownShape) {
		takeMacGuiCursor(*this, false);
		return;
	}

	// Steps 0 and 1 share a colour, so the bright phase lasts two steps out of four.
	static const byte kC64Colours[4] = {1, 1, 12, 11}, kPCColours[4] = {15, 15, 7, 8};
	byte colour;
	// The platform is tested before the render mode. With the enhancement off, the Apple IIGS
	// keeps colour 1 at each step and so does not pulse. The CGA modes alternate between 0 and 3,
	// the doubled modes between 0 and 1.
	if (platform == Common::kPlatformApple2GS)
		colour = enhancementEnabled(8) ? kC64Colours[index] : 1;
	else if (platform == Common::kPlatformC64)
		colour = kC64Colours[index];
	else if (_renderMode == Common::kRenderCGA || _renderMode == Common::kRenderCGAComp)
		colour = (index & 1) ? 3 : 0;
	else if (doubledMode(_renderMode))
		colour = (byte)(index & 1);
	else
		colour = kPCColours[index];

	const Shape shape = platform == Common::kPlatformApple2GS  ? Shape{24, 24, 20, 11, 10, kApple2GSCrosshair}
	                    : platform == Common::kPlatformAtariST ? Shape{16, 16, 16, 8, 8, kAtariCrosshair}
	                    : platform == Common::kPlatformAmiga   ? Shape{16, 15, 15, 7, 7, kAmigaCrosshair}
	                                                           : Shape{24, 23, 21, 11, 10, kPCCrosshair};
	for (int y = 0; y < shape.height; ++y)
		for (int x = 0; x < shape.width; ++x)
			if (shape.rows[y] & (1u << (shape.bits - 1 - x)))
				_grabbedCursor[y * shape.width + x] = colour;
	// The width is also the row pitch used when the pixels were written, so the two must agree.
	_cursor.width = shape.width;
	_cursor.height = shape.height;
	_cursor.hotspotX = shape.hotspotX;
	_cursor.hotspotY = shape.hotspotY;
	// Only the shape of the DOS, C64 and remaining platforms doubles.
	if (shape.rows == kPCCrosshair)
		doubleCursorForRenderMode();
	updateCursor();
}

// Unlike setBuiltinCursor this takes no step number: the image has fixed colours. It fills
// _grabbedCursor and _cursor in the same way, then doubles and hands over the result.
void QuarnEngine_v2::buildCursorImage() {
	if (_macGui) {
		// The interface sets the release's own cursor on the window manager.
		int width, height, hotspotX, hotspotY, animate;
		// The five results are not stored here, and the return comes before this method touches
		// _grabbedCursor or _cursor.
		_macGui->setupCursor(width, height, hotspotX, hotspotY, animate);
		return;
	}
	const Common::Platform platform = _game.platform;
	memset(_grabbedCursor, kCursorTransparent, sizeof(_grabbedCursor));
	if (platform == Common::kPlatformAmiga || platform == Common::kPlatformAtariST) {
		const char *const *rows = platform == Common::kPlatformAmiga ? kAmigaSnail : kAtariSnail;
		// Two hex digits make one pixel, so column x reads characters 2x and 2x + 1: "06" gives
		// colour 6 and "ff" gives 255.
		for (int y = 0; y < 16; ++y)
			for (int x = 0; x < 16; ++x)
				_grabbedCursor[y * 16 + x] = (byte)(hexDigit(rows[y][2 * x]) << 4 | hexDigit(rows[y][2 * x + 1]));
		_cursor.width = _cursor.height = 16;
		_cursor.hotspotX = _cursor.hotspotY = platform == Common::kPlatformAmiga ? 7 : 8;
	} else {
		// One colour for the whole shape, chosen within what the platform or render mode can show:
		// 3 for the CGA modes, 1 for the doubled ones.
		byte colour = 15;
		if (platform == Common::kPlatformC64 || platform == Common::kPlatformApple2GS)
			colour = 1;
		else if (_renderMode == Common::kRenderCGA || _renderMode == Common::kRenderCGAComp)
			colour = 3;
		else if (doubledMode(_renderMode))
			colour = 1;
		// Bit 23 is column 0, so 0xCC0000 sets columns 0, 1, 4 and 5.
		for (int y = 0; y < 21; ++y)
			for (int x = 0; x < 24; ++x)
				if (kSnail[y] & (1u << (23 - x)))
					_grabbedCursor[y * 24 + x] = colour;
		_cursor.width = 24;
		_cursor.height = 21;
		_cursor.hotspotX = 11;
		_cursor.hotspotY = 10;
	}
	// Here the doubling applies to each platform's snail and depends on the render mode alone. It
	// must precede updateCursor, which would otherwise see the small size.
	doubleCursorForRenderMode();
	updateCursor();
}

} // namespace Quarn
