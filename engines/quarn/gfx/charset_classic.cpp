// The classic renderer: the charsets of versions 4 to 6 and the HE games, glyphs of 1, 2, 4 or 8
// bits a pixel drawn through the charset colour map into a virtual screen, or into the text
// surface where the screen keeps its picture in a back buffer.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/gfx/charset.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"
#include "engines/quarn/util.h"

namespace Quarn {

const byte *CharsetRendererClassic::findGlyph(uint16 chr) {
	if (!_fontPtr || (_bitsPerPixel != 1 && _bitsPerPixel != 2 && _bitsPerPixel != 4 && _bitsPerPixel != 8))
		return nullptr;
	if (chr >= _numChars) {
		warning("Charset %d has no character %d; it holds %d", _curId, chr, _numChars);
		return nullptr;
	}
	const uint32 offset = READ_LE_UINT32(_fontPtr + 4 + 4 * chr);
	if (!offset)
		return nullptr;
	if (offset >= kMaxGlyphOffset) {
		warning("Charset %d: the glyph of character %d lies at %u, past the glyphs' limit of %u", _curId, chr, offset,
		        (uint32)kMaxGlyphOffset);
		return nullptr;
	}
	if (offset > _fontSize || _fontSize - offset < 4) {
		warning("Charset %d: the glyph of character %d lies at %u, beyond the charset's %u bytes", _curId, chr, offset,
		        _fontSize);
		return nullptr;
	}
	const byte *glyph = _fontPtr + offset;
	const uint32 bytes = ((uint32)glyph[0] * glyph[1] * (uint32)_bitsPerPixel + 7) / 8;
	if (bytes > _fontSize - offset - 4) {
		warning("Charset %d: the glyph of character %d runs past the charset's end", _curId, chr);
		return nullptr;
	}
	return glyph;
}

int CharsetRendererClassic::getCharWidth(uint16 chr) {
	if (_vm->_useCJKMode && chr > 127)
		return _vm->_2byteWidth / 2;
	const byte *glyph = findGlyph(chr);
	return glyph ? glyph[0] + (int8)glyph[2] : 0;
}

bool CharsetRendererClassic::prepareDraw(uint16 chr) {
	QuarnEngine &vm = *_vm;
	if (chr > 255 && vm._useCJKMode) {
		_charPtr = vm.get2byteCharPtr(chr);
		if (!_charPtr)
			return false;
		_width = _origWidth = vm._2byteWidth;
		_height = _origHeight = vm._2byteHeight;
		_offsX = _offsY = 0;
		if (vm._isIndy4Japanese) {
			const VirtScreen *vs = vm.findVirtScreen(_top);
			_shadowMode = vs && vs->number == kRoomScreen && !vm.isMessageBannerActive() ? 1 : 0;
		}
		if (_shadowMode) {
			++_width;
			++_height;
		}
		return true;
	}
	_shadowMode = 0;
	const byte *glyph = findGlyph(chr);
	if (!glyph)
		return false;
	_width = _origWidth = glyph[0];
	_height = _origHeight = glyph[1];
	_offsX = _disableOffsX ? 0 : (int8)glyph[2];
	_offsY = (int8)glyph[3];
	_charPtr = glyph + 4;
	return true;
}

void CharsetRendererClassic::printChar(int chr, bool ignoreCharsetMask) {
	QuarnEngine &vm = *_vm;
	const GameSettings &game = vm._game;
	const bool segaCD = game.platform == Common::kPlatformSegaCD;
	const bool segaJapanese = segaCD && vm._language == Common::kLangJapanese;
	if (segaCD && chr == 0xFAFD)
		chr = ' ';
	const bool is2byte = chr > 255 && vm._useCJKMode;
	const bool korean = isKoreanMode();

	checkRange(1, _curId, vm._numCharsets - 1, "charset");
	VirtScreen *vs = vm.findVirtScreen(_top);
	if (!vs)
		vs = vm.findVirtScreen(_top + getFontHeight());
	if (!vs)
		return;
	if (chr == '@')
		return;
	if (chr == '_' && (vm._isIndy4Japanese || segaJapanese))
		return;

	translateColor();
	vm._charsetColorMap[1] = _color;

	if (korean && is2byte) {
		_shadowMode = 1;
		_charPtr = vm.get2byteCharPtr(chr);
		if (!_charPtr)
			return;
		_width = _origWidth = vm._2byteWidth + 1;
		_height = _origHeight = vm._2byteHeight + 1;
		_offsX = _offsY = 0;
	} else if (!prepareDraw((uint16)chr)) {
		return;
	}

	if (_firstChar) {
		_str.left = _str.top = _str.right = _str.bottom = 0;
	}
	_top += _offsY;
	_left += _offsX;

	if (_left + _origWidth > _right + 1 || _left < 0) {
		_left += _origWidth;
		_top -= _offsY;
		return;
	}

	_disableOffsX = false;
	if (_firstChar) {
		_str.left = (int16)_left;
		_str.top = (int16)_top;
		_str.right = (int16)_left;
		_str.bottom = (int16)_top;
		_firstChar = false;
	} else {
		_str.left = (int16)MIN<int>(_str.left, _left);
		_str.top = (int16)MIN<int>(_str.top, _top);
		_str.right = (int16)MAX<int>(_str.right, _left);
		_str.bottom = (int16)MAX<int>(_str.bottom, _top);
	}

	// The interface of this release stands over the verbs' left edge.
	if (segaJapanese && vs->number == kLowerBand && vm.readVar(451) == 1 && _left <= 34) {
		_left += _origWidth;
		_top -= _offsY;
		return;
	}

	vm.markRectAsDirty((VirtScreenNumber)vs->number, _left, _left + _width, _top - vs->top, _top + _height - vs->top);

	if (!ignoreCharsetMask || (game.platform == Common::kPlatformFMTowns && vs->number == kRoomScreen)) {
		_hasMask = true;
		_textScreenID = vs->number;
	}
	if (vm.isAmigaAtlantis())
		_drawScreen = vs->number;

	if (vm._isIndy4Japanese && is2byte) {
		if (vs->number == kRoomScreen && !vm.isMessageBannerActive()) {
			_height = _origHeight = 16;
			_offsX2 = -1;
		} else {
			_height = _origHeight = 15;
			_offsX2 = (_top == 161 || vm.isMessageBannerActive()) ? -3 : -2;
		}
	}

	printCharIntern(is2byte, _charPtr, _origWidth, _origHeight, _width, _height, vs, ignoreCharsetMask);

	_left += _origWidth;
	if (is2byte)
		_left += korean ? 1 + _offsX2 : _offsX2;

	if (_str.right < _left) {
		_str.right = (int16)_left;
		if (_shadowMode && game.platform != Common::kPlatformFMTowns)
			_str.right++;
	}
	if (_str.bottom < _top + _origHeight)
		_str.bottom = (int16)(_top + _origHeight);
	_top -= _offsY;
}

void CharsetRendererClassic::printCharIntern(bool is2byte, const byte *charPtr, int /*origWidth*/, int /*origHeight*/,
                                             int width, int height, VirtScreen *vs, bool ignoreCharsetMask) {
	QuarnEngine &vm = *_vm;
	const bool onScreen = ignoreCharsetMask || !vs->hasBackBuffer;
	const bool blitAlso = _blitAlso && vs->hasBackBuffer;
	if (blitAlso && !ignoreCharsetMask)
		error("printCharIntern: text drawn to the back buffer must not be removable text");

	Graphics::Surface view;
	Graphics::Surface *target = &view;
	int x, y;
	if (onScreen) {
		vs->viewInto(view, blitAlso);
		x = _left;
		y = _top - vs->top;
	} else {
		const int m = vm._textSurfaceMultiplier;
		target = &vm._textSurface;
		x = _left * m;
		y = (_top - vm._viewTop) * m;
	}
	y += _verticalOffset;

	// The shadow widens the drawn box; the glyph's own rows are those of the font.
	if (is2byte && vm._game.platform != Common::kPlatformFMTowns)
		drawBits1(*target, x, y, charPtr, y, MIN(width, vm._2byteWidth), MIN(height, vm._2byteHeight));
	else
		drawBitsN(*target, x, y, charPtr, (byte)_bitsPerPixel, width, height);

	if (!blitAlso)
		return;
	// The character goes to the front buffer from the back buffer, as far as it is on screen.
	Graphics::Surface front;
	vs->viewInto(front);
	const int left = MAX(x, 0), top = MAX(y, 0);
	const int right = MIN<int>(x + width, front.w), bottom = MIN<int>(y + height, front.h);
	const int bpp = front.format.bytesPerPixel;
	for (int row = top; row < bottom && left < right; ++row)
		memcpy(const_cast<void *>(front.getBasePtr(left, row)), target->getBasePtr(left, row),
		       (size_t)(right - left) * bpp);
}

namespace {

// Writes the set pixels of a run of n pixels (right-aligned in bits, its first at line[0])
// through the colour map; the colour of a pixel goes through remap first when there is one.
// Answers whether a value had no colour map entry. Only the pixels that are set are visited.
template<typename Pixel, uint Bpp>
bool plotRun(Pixel *line, uint64 bits, uint32 n, const byte *colorMap, const byte *remap, const uint16 *palette16) {
	const uint64 valueMask = (1u << Bpp) - 1;
	const uint32 nbits = n * Bpp;
	bool refused = false;
	while (bits) {
		const uint32 high = 63 - (uint32)__builtin_clzll(bits);
		const uint32 p = (nbits - 1 - high) / Bpp;
		const uint32 shift = nbits - (p + 1) * Bpp;
		const uint value = (uint)((bits >> shift) & valueMask);
		bits &= ~(valueMask << shift);
		// The colour map has sixteen entries.
		if (Bpp == 8 && value > 15) {
			refused = true;
			continue;
		}
		byte colour = colorMap[value];
		if (remap)
			colour = remap[colour];
		line[p] = sizeof(Pixel) == 2 ? (Pixel)palette16[colour] : (Pixel)colour;
	}
	return refused;
}

// The glyph's pixels that land on the surface (rows from, columns from, up to to). The depth
// is a constant so that the pixel arithmetic is shifts.
template<typename Pixel, uint Bpp>
bool drawGlyphBits(const Graphics::Surface &s, int x, int y, const byte *src, int width, int rowFrom, int rowTo,
                   int colFrom, int colTo, const byte *colorMap, const byte *remap, const uint16 *palette16) {
	const uint32 rowBits = (uint32)width * Bpp;
	bool refused = false;
	if (rowBits <= 48) {
		// Rows follow each other in the bits: they are taken from a window of up to 62 bits
		// that is filled a byte at a time, never past the bytes of the rows drawn.
		const uint64 rowMask = ((uint64)1 << rowBits) - 1;
		const uint32 keptBits = (uint32)(colTo - colFrom) * Bpp;
		const uint64 kept = ((uint64)1 << keptBits) - 1;
		const uint32 rightBits = (uint32)(width - colTo) * Bpp;
		uint32 bit = (uint32)rowFrom * rowBits;
		const byte *p = src + (bit >> 3), *end = src + (((uint32)rowTo * rowBits + 7) >> 3);
		uint32 drop = bit & 7; // the first byte's bits of the rows before
		uint64 window = 0;
		uint32 valid = 0;
		for (int row = rowFrom; row < rowTo; ++row) {
			while (valid < rowBits + drop && p < end) {
				window = window << 8 | *p++;
				valid += 8;
			}
			valid -= drop;
			drop = 0;
			const uint64 rowValue = (window >> (valid - rowBits)) & rowMask;
			valid -= rowBits;
			const uint64 run = (rowValue >> rightBits) & kept;
			if (run) {
				Pixel *line = (Pixel *)const_cast<void *>(s.getBasePtr(0, y + row)) + x + colFrom;
				refused |= plotRun<Pixel, Bpp>(line, run, (uint32)(colTo - colFrom), colorMap, remap, palette16);
			}
		}
		return refused;
	}
	// Wide rows: up to seven bytes of bits are gathered at a time.
	const int chunkPixels = 56 / Bpp;
	for (int row = rowFrom; row < rowTo; ++row) {
		Pixel *line = (Pixel *)const_cast<void *>(s.getBasePtr(0, y + row)) + x;
		uint32 bit = row * rowBits + (uint32)colFrom * Bpp;
		for (int col = colFrom; col < colTo;) {
			const int n = MIN(colTo - col, chunkPixels);
			const uint32 nbits = (uint32)n * Bpp;
			// The bytes that hold the chunk's bits, and no byte past them.
			const uint32 first = bit >> 3, last = (bit + nbits - 1) >> 3;
			uint64 acc = 0;
			for (uint32 i = first; i <= last; ++i)
				acc = acc << 8 | src[i];
			// Right-aligned on the chunk's last pixel, with the bits before its first dropped.
			acc >>= (last - first + 1) * 8 - (bit & 7) - nbits;
			acc &= ((uint64)1 << nbits) - 1;
			refused |= plotRun<Pixel, Bpp>(line + col, acc, (uint32)n, colorMap, remap, palette16);
			col += n;
			bit += nbits;
		}
	}
	return refused;
}

template<typename Pixel>
bool drawGlyphBitsOfDepth(uint bpp, const Graphics::Surface &s, int x, int y, const byte *src, int width, int rowFrom,
                          int rowTo, int colFrom, int colTo, const byte *colorMap, const byte *remap,
                          const uint16 *palette16) {
	switch (bpp) {
		case 1:
			return drawGlyphBits<Pixel, 1>(s, x, y, src, width, rowFrom, rowTo, colFrom, colTo, colorMap, remap,
			                               palette16);
		case 2:
			return drawGlyphBits<Pixel, 2>(s, x, y, src, width, rowFrom, rowTo, colFrom, colTo, colorMap, remap,
			                               palette16);
		case 4:
			return drawGlyphBits<Pixel, 4>(s, x, y, src, width, rowFrom, rowTo, colFrom, colTo, colorMap, remap,
			                               palette16);
		default:
			return drawGlyphBits<Pixel, 8>(s, x, y, src, width, rowFrom, rowTo, colFrom, colTo, colorMap, remap,
			                               palette16);
	}
}

} // namespace

void CharsetRendererClassic::drawBitsN(const Graphics::Surface &s, int x, int y, const byte *src, byte bpp, int width,
                                       int height) {
	QuarnEngine &vm = *_vm;
	const int rowFrom = MAX(0, -y), rowTo = MIN<int>(height, s.h - y);
	const int colFrom = MAX(0, -x), colTo = MIN<int>(width, s.w - x);
	if (rowFrom >= rowTo || colFrom >= colTo)
		return;
	// The Amiga Atlantis shows the colours through the map of the screen the text goes to.
	const byte *remap = nullptr;
	if (vm.isAmigaAtlantis())
		remap = _drawScreen == kLowerBand ? (const byte *)vm._verbColorMap : vm._roomPalette;
	const bool refused = s.format.bytesPerPixel == 2
	                         ? drawGlyphBitsOfDepth<uint16>(bpp, s, x, y, src, width, rowFrom, rowTo, colFrom, colTo,
	                                                        vm._charsetColorMap, remap, vm._16BitPalette)
	                         : drawGlyphBitsOfDepth<byte>(bpp, s, x, y, src, width, rowFrom, rowTo, colFrom, colTo,
	                                                      vm._charsetColorMap, remap, vm._16BitPalette);
	if (refused)
		warning("Charset %d: a glyph holds colours past the sixteen of the colour map", _curId);
}

void CharsetRendererClassic::drawChar(int chr, Graphics::Surface &s, int x, int y) {
	if (!prepareDraw((uint16)chr))
		return;
	if (chr > 255 && _vm->_useCJKMode)
		drawBits1(s, x, y, _charPtr, y, MIN<int>(_width, _vm->_2byteWidth), MIN<int>(_height, _vm->_2byteHeight));
	else
		drawBitsN(s, x, y, _charPtr, (byte)_bitsPerPixel, _width, _height);
}

} // namespace Quarn
