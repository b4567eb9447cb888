/*
 * Copies the descriptor and tables of an Amiga font into one memory image and draws glyphs
 * straight from it. The constructor passes the data behind the file header to load, which reads
 * the fields and sets the table pointers into the image. Measuring and drawing first check the
 * character range and the tables they need, so a font that failed to load simply draws nothing.
 * Double-height drawing renders the glyph into a small scratch surface and copies its rows twice.
 */
#include "graphics/fonts/amigafont.h"

#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/surface.h"

#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

// The hunk file header before the code hunk's data.
const uint32 kHunkHeaderSize = 32;

// Descriptor fields, as offsets into the code hunk's data.
enum {
	// The table fields hold offsets from the start of the image, and numbers are big-endian.
	// kDescriptorEnd is the first byte after the last field, four bytes at 106, so it is the
	// smallest size load accepts.
	kYSize = 78,
	kFlags = 81,
	kXSize = 82,
	kLoChar = 90,
	kHiChar = 91,
	kCharData = 92,
	kModulo = 96,
	kCharLoc = 98,
	kCharSpace = 102,
	kCharKern = 106,
	kDescriptorEnd = 110
};

// Glyphs are drawn through a scratch area of this size in drawCharDoubleHeight.
const int kScratchSize = 16;

void storePixel(Surface *dst, int x, int y, uint32 color) {
	byte *p = (byte *)dst->getBasePtr(x, y);
	switch (dst->format.bytesPerPixel) {
		case 1:
			*p = (byte)color;
			break;
		case 2:
			*(uint16 *)p = (uint16)color;
			break;
		case 4:
			*(uint32 *)p = color;
			break;
		default:
			break;
	}
}

} // namespace

AmigaFont::AmigaFont(Common::SeekableReadStream *stream)
    : _image(nullptr), _imageSize(0), _ySize(0), _flags(0), _xSize(0), _loChar(1), _hiChar(0), _modulo(0),
      _charData(nullptr), _charLoc(nullptr), _charSpace(nullptr), _charKern(nullptr), _maxCharWidth(0) {
	// Until load succeeds the range is 1 to 0, which holds no character; the early returns below
	// rely on this to leave an empty font.
	if (!stream) {
		load(kAmigaBuiltinFont + kHunkHeaderSize, kAmigaBuiltinFontSize - kHunkHeaderSize);
		return;
	}
	const int64 size = stream->size();
	if (size < (int64)kHunkHeaderSize || !stream->seek(kHunkHeaderSize)) {
		warning("AmigaFont: the font file is too short");
		return;
	}
	const int64 left = size - stream->pos();
	if (left <= 0 || left > 0x7FFFFFFF) {
		warning("AmigaFont: the font file is too short");
		return;
	}
	byte *data = (byte *)malloc((size_t)left);
	if (!data) {
		warning("AmigaFont: out of memory for a font of %lld bytes", (long long)left);
		return;
	}
	// The count really read is passed on, so after a short read the table checks work with the
	// bytes that exist. load makes its own copy, hence the free.
	const uint32 got = stream->read(data, (uint32)left);
	load(data, got);
	free(data);
}

AmigaFont::~AmigaFont() {
	free(_image);
}

void AmigaFont::load(const byte *data, uint32 size) {
	if (size < kDescriptorEnd) {
		warning("AmigaFont: the font file is too short");
		return;
	}
	_image = (byte *)malloc(size);
	if (!_image)
		return;
	memcpy(_image, data, size);
	_imageSize = size;

	_ySize = READ_BE_UINT16(_image + kYSize);
	_flags = _image[kFlags];
	_xSize = READ_BE_UINT16(_image + kXSize);
	_loChar = _image[kLoChar];
	_hiChar = _image[kHiChar];
	_modulo = READ_BE_UINT16(_image + kModulo);
	_maxCharWidth = _xSize;
	if (_loChar > _hiChar) {
		warning("AmigaFont: the font has no characters (%d to %d)", _loChar, _hiChar);
		return;
	}
	const uint32 count = (uint32)_hiChar - _loChar + 1;

	// A table is used only when all of it lies inside the image.
	const auto table = [this](int field, uint64 length, const char *what) -> const byte * {
		// The sum is taken in 64 bits because a 32-bit offset near the top would wrap and pass the
		// check. An offset of 0 marks a table the font does not have.
		const uint32 offset = READ_BE_UINT32(_image + field);
		if (offset == 0)
			return nullptr;
		if ((uint64)offset + length > _imageSize) {
			warning("AmigaFont: the %s at %u does not fit in the font file of %u bytes", what, offset, _imageSize);
			return nullptr;
		}
		return _image + offset;
	};
	_charLoc = table(kCharLoc, (uint64)count * 4, "location table");
	_charData = table(kCharData, (uint64)_ySize * _modulo, "glyph data");
	_charSpace = table(kCharSpace, (uint64)count * 2, "spacing table");
	_charKern = table(kCharKern, (uint64)count * 2, "kerning table");

	// Without a spacing table the maximum stays _xSize, the width getCharWidth then gives for any
	// character.
	if (_charSpace) {
		_maxCharWidth = 0;
		for (uint32 i = 0; i < count; ++i) {
			const int w = READ_BE_UINT16(_charSpace + i * 2);
			if (w > _maxCharWidth)
				_maxCharWidth = w;
		}
	}
}

int AmigaFont::getCharWidth(uint32 chr) const {
	if (!_charSpace)
		return _xSize;
	if (!inRange(chr))
		return 0;
	return READ_BE_UINT16(_charSpace + (chr - _loChar) * 2);
}

int AmigaFont::kerning(uint32 chr) const {
	if (!_charKern || !inRange(chr))
		return 0;
	return (int16)READ_BE_UINT16(_charKern + (chr - _loChar) * 2);
}

int AmigaFont::getKerningOffset(uint32 left, uint32 right) const {
	(void)left;
	return kerning(right);
}

void AmigaFont::drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (!inRange(chr) || !_charLoc || !_charData)
		return;
	const uint bpp = dst->format.bytesPerPixel;
	if (bpp != 1 && bpp != 2 && bpp != 4)
		return;
	// Each location entry is a bit offset into the strike row and a width in bits. The leftmost
	// pixel is the highest bit: bit 13 of a row is byte 1 under mask 0x04.
	const byte *loc = _charLoc + (chr - _loChar) * 4;
	const uint32 offset = READ_BE_UINT16(loc);
	const uint32 width = READ_BE_UINT16(loc + 2);
	// A glyph reaching past the strike row is damaged: drawn empty.
	if (offset + width > (uint32)_modulo * 8)
		return;
	for (int r = 0; r < _ySize; ++r) {
		const int64 dy = (int64)y + r;
		if (dy < 0 || dy >= dst->h)
			continue;
		const byte *row = _charData + (uint32)r * _modulo;
		for (uint32 b = offset; b < offset + width; ++b) {
			const int64 dx = (int64)x + (b - offset);
			if (dx < 0 || dx >= dst->w)
				continue;
			if (row[b >> 3] & (0x80 >> (b & 7)))
				storePixel(dst, (int)dx, (int)dy, color);
		}
	}
}

// Takes the larger of the glyph with its kerning in either direction and the spacing. A 7 pixel
// glyph with kerning -2 and spacing 8 needs 9.
int AmigaFont::cellWidth(uint32 chr) const {
	int w = 0;
	if (_charLoc && inRange(chr))
		w = READ_BE_UINT16(_charLoc + (chr - _loChar) * 4 + 2) + abs(kerning(chr));
	int s = _xSize;
	if (isProportional() && _charSpace)
		s = inRange(chr) ? (int16)READ_BE_UINT16(_charSpace + (chr - _loChar) * 2) : 0;
	return w > s ? w : s;
}

void AmigaFont::drawCharDoubleHeight(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	if (!inRange(chr))
		return;
	const int glyphWidth = cellWidth(chr);
	const int rawHeight = getFontHeight();
	// Ink starts at x plus the kerning either way. Kerning 2 moves the glyph to column 2 of the
	// cell; kerning -2 leaves it at column 0, where nothing is clipped, and moves the whole cell
	// left on the target.
	const int kern = kerning(chr);
	const int drawX = kern > 0 ? kern : 0;
	const int shift = kern <= 0 ? kern : 0;
	// Cells beyond the scratch area are refused rather than drawn cut.
	if (glyphWidth < 1 || rawHeight < 1 || glyphWidth > kScratchSize || rawHeight > kScratchSize)
		return;
	const uint bpp = dst->format.bytesPerPixel;
	if (bpp != 1 && bpp != 2 && bpp != 4)
		return;

	byte scratch[kScratchSize * kScratchSize];
	memset(scratch, 0, sizeof(scratch));
	Surface cell;
	cell.init((int16)glyphWidth, (int16)rawHeight, (int16)glyphWidth, scratch, PixelFormat::createFormatCLUT8());
	// The colour 1 only marks ink; the real colour is stored below. The scratch pitch is
	// glyphWidth, so the loop must index with it.
	drawChar(&cell, chr, drawX, 0, 1);

	for (int j = 0; j < rawHeight; ++j) {
		for (int k = 0; k < glyphWidth; ++k) {
			if (!scratch[j * glyphWidth + k])
				continue;
			const int64 dx = (int64)x + shift + k;
			if (dx < 0 || dx >= dst->w)
				continue;
			for (int half = 0; half < 2; ++half) {
				// Cell row 3 lands on target rows y + 6 and y + 7.
				const int64 dy = (int64)y + 2 * j + half;
				if (dy >= 0 && dy < dst->h)
					storePixel(dst, (int)dx, (int)dy, color);
			}
		}
	}
}

} // namespace Graphics
