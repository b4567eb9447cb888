// The FM-Towns text: single-byte characters from the game's charsets and double-byte ones from
// the machine's ROM font, drawn into the text surface, which the Japanese releases keep at twice
// the game's resolution for the ROM font's 16 x 16 glyphs.

#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/util.h"
#include "graphics/sjis.h"

namespace Quarn {

namespace {

// Draws text by choosing, character by character, between the ROM font and the game's bitmap
// glyphs. In both renderers _sjisCurChar carries that choice from the preparing call to the
// drawing one: nonzero sends the code to the shared font object, zero makes the glyph's bits be
// plotted here. Version 3 draws into the surface it is given, while versions 4 and 5 ignore that
// surface and work out the place in the text surface from the pen. The font object's drawing modes
// are set from here as well, before it draws.
uint32 pixelValue(const Graphics::Surface &s, const uint16 *palette16, byte colour) {
	return s.format.bytesPerPixel == 2 ? palette16[colour] : colour;
}

// One source pixel becomes a square of size x size; the bounds are tested per target pixel, so
// squares at an edge are cut rather than dropped.
void plot(Graphics::Surface &s, int x, int y, int size, uint32 value) {
	for (int dy = 0; dy < size; ++dy) {
		for (int dx = 0; dx < size; ++dx) {
			const int px = x + dx, py = y + dy;
			if (px < 0 || py < 0 || px >= s.w || py >= s.h)
				continue;
			if (s.format.bytesPerPixel == 2)
				WRITE_UINT16(s.getBasePtr(px, py), (uint16)value);
			else
				*(byte *)s.getBasePtr(px, py) = (byte)value;
		}
	}
}

// Tells by address whether a surface starts inside another's pixels; if outer has none, the answer
// is no.
bool isInside(const Graphics::Surface &outer, const Graphics::Surface &s) {
	const byte *p = (const byte *)s.getPixels(), *from = (const byte *)outer.getPixels();
	return from && p >= from && p < from + (size_t)outer.pitch * outer.h;
}

} // namespace

// Version 3.

void CharsetRendererTownsV3::setShadowMode(int mode) {
	_shadowMode = mode;
	_shadowColor = 0x88;
	if (_vm->_cjkFont)
		_vm->_cjkFont->setDrawingMode(mode ? 4 : 0);
}

int CharsetRendererTownsV3::getFontHeight() {
	return _vm->_useCJKMode && !isKoreanMode() ? 8 : _fontHeight;
}

int CharsetRendererTownsV3::getCharWidth(uint16 chr) {
	// Double-byte characters take 8 game pixels, half of a 16-pixel ROM glyph, and codes 128 to
	// 255 take 4; lower codes keep the charset's width.
	if (_vm->_useCJKMode && !isKoreanMode()) {
		if (chr > 255)
			return 8;
		if (chr >= 128)
			return 4;
	}
	return CharsetRendererV3::getCharWidth(chr);
}

bool CharsetRendererTownsV3::isRomChar(uint16 chr) const {
	return _vm->_useCJKMode && !isKoreanMode() && chr > 127 && _vm->_cjkFont;
}

int CharsetRendererTownsV3::getDrawWidthIntern(uint16 chr) {
	if (isRomChar(chr))
		return (int)_vm->_cjkFont->getCharWidth(chr);
	return CharsetRendererV3::getDrawWidthIntern(chr);
}

int CharsetRendererTownsV3::getDrawHeightIntern(uint16 chr) {
	if (isRomChar(chr))
		return (int)_vm->_cjkFont->getFontHeight();
	return CharsetRendererV3::getDrawHeightIntern(chr);
}

void CharsetRendererTownsV3::setDrawCharIntern(uint16 chr) {
	// The font is not checked here: a ROM code is marked even without one, and drawBits1 then
	// draws nothing instead of reading bits from src.
	_sjisCurChar = _vm->_useCJKMode && !isKoreanMode() && chr >= 128 ? chr : 0;
}

void CharsetRendererTownsV3::drawBits1(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width,
                                       int height) {
	QuarnEngine &vm = *_vm;
	if (isKoreanMode()) {
		CharsetRendererV3::drawBits1(dest, x, y, src, drawTop, width, height);
		return;
	}
	if (y + height > dest.h)
		error("Trying to draw below screen boundaries");
	const uint16 *palette16 = vm._16BitPalette;
	const uint32 colour = pixelValue(dest, palette16, _color), shadow = pixelValue(dest, palette16, _shadowColor);
	if (_sjisCurChar) {
		if (vm._cjkFont)
			vm._cjkFont->drawChar(dest, _sjisCurChar, x, y, colour, shadow);
		return;
	}
	if (!src)
		return;
	// Charset glyphs are in game pixels, so they are doubled only on the surfaces kept at twice
	// the resolution; there column 3 starts 6 pixels right of x.
	const int scale =
	    vm._textSurfaceMultiplier == 2 && (isInside(vm._textSurface, dest) || isInside(vm._virtscr[kBannerStrip], dest))
	        ? 2
	        : 1;
	const int bytesPerRow = (width + 7) / 8;
	for (int row = 0; row < height; ++row) {
		if (drawTop + row < 0)
			continue;
		for (int col = 0; col < width; ++col) {
			if (!(src[row * bytesPerRow + (col >> 3)] & (0x80 >> (col & 7))))
				continue;
			const int px = x + col * scale, py = y + row * scale;
			// The shadow goes right, below and diagonally; those squares are plotted before the
			// glyph's own pixels there, which then overwrite them.
			if (_shadowMode) {
				plot(dest, px + scale, py, scale, shadow);
				plot(dest, px, py + scale, scale, shadow);
				plot(dest, px + scale, py + scale, scale, shadow);
			}
			plot(dest, px, py, scale, colour);
		}
	}
}

// Versions 4 and 5.

namespace {

// Charset heights with the ROM font, by charset, for Monkey Island, Fate of Atlantis and the
// other games.
const byte kHeightsMonkey[10] = {0, 8, 9, 8, 9, 8, 9, 0, 0, 0};
const byte kHeightsAtlantis[10] = {0, 8, 9, 9, 9, 8, 8, 8, 8, 8};
const byte kHeightsOthers[10] = {0, 8, 9, 9, 9, 8, 9, 9, 9, 8};

} // namespace

CharsetRendererTownsClassic::CharsetRendererTownsClassic(QuarnEngine *vm) : CharsetRendererClassic(vm) {
	if (vm->_game.platform != Common::kPlatformFMTowns)
		error("CharsetRendererTownsClassic: the game is no FM-Towns release");
}

int CharsetRendererTownsClassic::getFontHeight() {
	QuarnEngine &vm = *_vm;
	if (!vm._useCJKMode)
		return _fontHeight;
	if (_curId < 0 || _curId >= 10)
		return 0;
	const byte *heights = vm._game.id == GID_MONKEY     ? kHeightsMonkey
	                      : vm._game.id == GID_ATLANTIS ? kHeightsAtlantis
	                                                    : kHeightsOthers;
	return heights[_curId];
}

bool CharsetRendererTownsClassic::useFontRomCharacter(uint16 chr) const {
	const QuarnEngine &vm = *_vm;
	if (!vm._useCJKMode)
		return false;
	if (chr >= 128)
		return true;
	// Some charsets take plain ASCII from the ROM font too: in Monkey Island 2, 'A' does so in
	// charset 1 but not in charset 0. '^', '_' and the codes 126 and 127 stay with the charset.
	const bool fromRom = (vm._game.id == GID_MONKEY2 && _curId != 0) || (vm._game.id == GID_ATLANTIS && _curId != 3);
	return fromRom && chr >= 32 && chr <= 125 && chr != '^' && chr != '_';
}

int CharsetRendererTownsClassic::getCharWidth(uint16 chr) {
	QuarnEngine &vm = *_vm;
	if (vm._useCJKMode) {
		if ((chr & 0xFF00) == 0xFD00)
			chr &= 0xFF;
		if (chr > 255 || useFontRomCharacter(chr)) {
			// Base widths of 8 and 4 plus spacing by game: a double-byte character takes 10 in
			// Monkey Island's charset 2, 9 in its others, and 8 in Fate of Atlantis.
			int width = chr > 255 ? 8 : 4;
			if (vm._game.id == GID_MONKEY)
				width += _curId == 2 ? 2 : 1;
			else if (vm._game.id != GID_ATLANTIS && _curId == 1)
				width += 1;
			return width;
		}
	}
	const byte *glyph = findGlyph(chr);
	// The third byte is a signed correction: a glyph 7 wide with 0xFF there advances 6.
	return glyph ? glyph[0] + (int8)glyph[2] : 0;
}

void CharsetRendererTownsClassic::setupTownsColors() {
	QuarnEngine &vm = *_vm;
	const int colours = _bitsPerPixel == 1 || _bitsPerPixel == 2 || _bitsPerPixel == 4 || _bitsPerPixel == 8
	                        ? MIN(1 << _bitsPerPixel, 16)
	                        : 2;
	for (int i = 0; i < colours; ++i) {
		int c = vm._charsetColorMap[i];
		if (c > 16) {
			const byte *rgb = vm._currentPalette + c * 3;
			c = (rgb[0] < 32 ? 4 : 12) | (rgb[1] < 32 ? 2 : 10) | (rgb[2] < 32 ? 1 : 9);
		}
		if (!c)
			c = vm._townsDarkestTextColor;
		// The colour fills both nibbles: 5 is stored as 0x55.
		vm._townsCharsetColorMap[i] = (byte)(c << 4 | (c & 15));
	}
}

void CharsetRendererTownsClassic::setupShadowMode() {
	QuarnEngine &vm = *_vm;
	_shadowMode = 1;
	_shadowColor = vm._townsCharsetColorMap[1];
	if (!vm._cjkFont)
		return;
	int mode = 0;
	switch (vm._game.id) {
		case GID_MONKEY:
			mode = _curId == 2 || _curId == 4 || _curId == 6;
			break;
		case GID_MONKEY2:
			mode = _curId != 1 && _curId != 5 && _curId != 9;
			break;
		case GID_ATLANTIS:
			mode = _curId >= 2 && _curId <= 4;
			break;
		default:
			break;
	}
	// Both modes are set on each call, off as well as on, so that nothing carries over from the
	// charset used before.
	vm._cjkFont->setDrawingMode(mode);
	const bool flipped = (vm._game.id == GID_MONKEY || vm._game.id == GID_MONKEY2) && _curId == 3;
	vm._cjkFont->toggleFlippedMode(flipped);
}

bool CharsetRendererTownsClassic::prepareDraw(uint16 chr) {
	QuarnEngine &vm = *_vm;
	setupTownsColors();
	if (vm._useCJKMode && (chr & 0xFF) == 0xFD)
		chr >>= 8;
	if (useFontRomCharacter(chr) && vm._cjkFont) {
		setupShadowMode();
		_sjisCurChar = chr;
		_charPtr = nullptr;
		// Monkey Island's charset 2 draws one column less than getCharWidth reports: 9 of 10 for a
		// double-byte character.
		_width = _origWidth = getCharWidth(chr) - (vm._game.id == GID_MONKEY && _curId == 2 ? 1 : 0);
		_height = _origHeight = getFontHeight();
		_offsX = _offsY = 0;
		return true;
	}
	if (vm._useCJKMode && chr >= 128) {
		const byte *glyph = vm.get2byteCharPtr(chr);
		if (!glyph || !vm._cjkFont)
			return false;
		setupShadowMode();
		_sjisCurChar = 0;
		_charPtr = glyph;
		_width = _origWidth = vm._2byteWidth + (_shadowMode ? 1 : 0);
		_height = _origHeight = vm._2byteHeight + (_shadowMode ? 1 : 0);
		_offsX = _offsY = 0;
		return true;
	}
	// A code left from an earlier ROM character would send drawBitsN to the wrong branch.
	_sjisCurChar = 0;
	return CharsetRendererClassic::prepareDraw(chr);
}

void CharsetRendererTownsClassic::drawBitsN(const Graphics::Surface & /*s*/, int /*x*/, int /*y*/, const byte *src,
                                            byte bpp, int width, int height) {
	QuarnEngine &vm = *_vm;
	Graphics::Surface &text = vm._textSurface;
	const int m = vm._textSurfaceMultiplier;
	const int x = m * _left, y = m * (_top - vm._viewTop);
	if (_sjisCurChar) {
		if (vm._cjkFont)
			vm._cjkFont->drawChar(text, _sjisCurChar, x, y, vm._townsCharsetColorMap[1], _shadowColor);
		return;
	}
	if (!src || (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8))
		return;
	const int valueMask = (1 << bpp) - 1;
	// The bits run on across rows without padding: with 2 bits per pixel and a width of 5, row 1
	// starts at bit 10, which is in byte 1, shifted right by 4.
	uint32 bit = 0;
	for (int row = 0; row < height; ++row) {
		for (int col = 0; col < width; ++col, bit += bpp) {
			const int value = (src[bit >> 3] >> (8 - bpp - (bit & 7))) & valueMask;
			// The colour map has sixteen entries.
			if (!value || value > 15)
				continue;
			if (y + row * m >= text.h)
				return;
			plot(text, x + col * m, y + row * m, m, vm._townsCharsetColorMap[value]);
		}
	}
}

} // namespace Quarn
