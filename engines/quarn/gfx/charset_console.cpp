// The console releases' text: the NES tiles found through its translation table, and the
// PC-Engine's version-3 charsets in the console's text colours.

#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/resource/resource.h"
#include "graphics/sjis.h"

namespace Quarn {

namespace {

// Turns character codes into pixels for two consoles. On the NES each code is looked up as an 8 x
// 8 tile and drawn in four room-palette colours; printChar also moves the pen, grows the string
// box and marks the area dirty, while drawChar only draws. On the PC-Engine setDrawCharIntern must
// run before drawBits1, since _sjisCurChar decides there between the shared CJK font and the
// charset's own one-bit glyph.
const int kNESTranslationCostume = 77;

} // namespace

const byte *CharsetRendererNES::tile(int chr) {
	QuarnEngine &vm = *_vm;
	// The table is taken afresh each time: the costume resource may have moved.
	uint32 size;
	const byte *res = vm.NES_costumeResource(kNESTranslationCostume, size);
	_trTable = size > 2 ? res + 2 : nullptr;
	_trTableSize = size > 2 ? size - 2 : 0;
	// Codes below 32 or beyond the table have no tile, and callers must expect null. Code 65 reads
	// entry 33; an entry of 5 gives the tile at byte 80, because a tile takes 16 bytes.
	if (!_trTable || chr < 32 || (uint32)(chr - 32) >= _trTableSize)
		return nullptr;
	return vm._nesPatternTables[1] + 16 * _trTable[chr - 32];
}

void CharsetRendererNES::drawTile(const byte *t, Graphics::Surface &s, int x, int y) const {
	const byte *palette = _vm->_nesRoomPalette + (_color ? 12 : 8);
	for (int row = 0; row < 8; ++row) {
		const int py = y + row;
		if (py < 0 || py >= s.h)
			continue;
		for (int col = 0; col < 8; ++col) {
			const int px = x + col;
			if (px < 0 || px >= s.w)
				continue;
			// A tile holds two one-bit planes of eight bytes each, the high bit of the colour in
			// the second: with 1 there and 0 in the first, v is 2.
			const int v = 2 * ((t[row + 8] >> (7 - col)) & 1) + ((t[row] >> (7 - col)) & 1);
			*(byte *)s.getBasePtr(px, py) = palette[v];
		}
	}
}

void CharsetRendererNES::printChar(int chr, bool ignoreCharsetMask) {
	QuarnEngine &vm = *_vm;
	if (_top == 0)
		_top = 16;
	VirtScreen *vs = vm.findVirtScreen(_top);
	if (chr == '@' || !vs)
		return;
	const byte *t = tile(chr);
	const int width = getCharWidth((uint16)chr);

	if (_firstChar) {
		_str.left = _str.right = (int16)_left;
		_str.top = _str.bottom = (int16)_top;
		_firstChar = false;
	}
	// The upper band stands 16 pixels further right than the pen says.
	const int shift = vs->number == kUpperBand ? 16 : 0;
	const int drawTop = _top - vs->top;
	vm.markRectAsDirty((VirtScreenNumber)vs->number, _left + shift, _left + width + shift, drawTop, drawTop + 8);
	if (!ignoreCharsetMask) {
		_hasMask = true;
		_textScreenID = vs->number;
	}
	if (t) {
		// Text that ignores the mask, or a screen without a back buffer, is drawn straight into
		// the screen, so y counts from its top; the text surface takes the full _top.
		if (ignoreCharsetMask || !vs->hasBackBuffer) {
			Graphics::Surface view;
			vs->viewInto(view);
			drawTile(t, view, _left + shift, drawTop);
		} else {
			drawTile(t, vm._textSurface, _left + shift, _top);
		}
	}

	_str.left = (int16)MIN<int>(_str.left, _left);
	_left += width;
	if (_str.right < _left)
		_str.right = (int16)_left;
	if (_str.bottom < _top + 8)
		_str.bottom = (int16)(_top + 8);
}

void CharsetRendererNES::drawChar(int chr, Graphics::Surface &s, int x, int y) {
	if (const byte *t = tile(chr))
		drawTile(t, s, x, y);
}

void CharsetRendererPCE::setColor(byte color, bool) {
	// The wanted colour goes into the text palette, so after this call glyph pixels use index 15
	// and shadow pixels index 0.
	_vm->setPCETextPalette(color);
	_color = 15;
	_shadowMode = 1;
	_shadowColor = 0;
}

int CharsetRendererPCE::getDrawWidthIntern(uint16 chr) {
	if (_vm->_useCJKMode && chr > 127)
		return _vm->_2byteWidth;
	return getCharWidth(chr);
}

int CharsetRendererPCE::getDrawHeightIntern(uint16 chr) {
	if (_vm->_useCJKMode && chr >= 128)
		return _vm->_2byteHeight;
	return 8;
}

void CharsetRendererPCE::setDrawCharIntern(uint16 chr) {
	_sjisCurChar = (_vm->_useCJKMode && chr >= 128) ? chr : 0;
}

void CharsetRendererPCE::drawBits1(Graphics::Surface &dest, int x, int y, const byte *src, int drawTop, int width,
                                   int height) {
	if (_sjisCurChar) {
		Graphics::FontSJIS *font = _vm->_cjkFont;
		if (font) {
			const uint16 *palette16 = _vm->_16BitPalette;
			const bool wide = dest.format.bytesPerPixel == 2;
			font->drawChar(dest, _sjisCurChar, x, y, wide ? palette16[_color] : _color,
			               wide ? palette16[_shadowColor] : _shadowColor);
		}
		return;
	}
	if (!src)
		return;
	// The PC-Engine's shadow is a single pixel, diagonally below and to the right.
	const bool wide = dest.format.bytesPerPixel == 2;
	const uint16 *palette16 = _vm->_16BitPalette;
	// The shadow can fall one pixel outside the glyph's box, so each pixel is checked by itself.
	auto plot = [&](int px, int py, byte colour) {
		if (px < 0 || py < 0 || px >= dest.w || py >= dest.h)
			return;
		if (wide)
			WRITE_UINT16(dest.getBasePtr(px, py), palette16[colour]);
		else
			*(byte *)dest.getBasePtr(px, py) = colour;
	};
	const int bytesPerRow = (width + 7) / 8;
	// src moves on in the loop header, so rows skipped above the top still use up their bytes.
	for (int row = 0; row < height; ++row, src += bytesPerRow) {
		if (drawTop + row >= dest.h)
			break;
		if (drawTop + row < 0)
			continue;
		for (int col = 0; col < width; ++col) {
			if (!(src[col >> 3] & (0x80 >> (col & 7))))
				continue;
			// Each shadow lands in the next row before that row's own pixels are plotted, so it
			// cannot cover the glyph.
			plot(x + col, y + row, _color);
			if (_shadowMode)
				plot(x + col + 1, y + row + 1, _shadowColor);
		}
	}
}

} // namespace Quarn
