/*
 * Draws Shift-JIS characters from 1-bit glyph tables read from several kinds of font file.
 * createFont chooses a font class for the platform and returns it only once its tables are loaded.
 * Drawing ends in drawCharLimited, which asks the class for the glyph through getGlyphData, may
 * embolden and turn it in buffers of the font object, and stamps it in passes, shadow or outline
 * first and ink last. A two-byte code carries its lead byte in the low 8 bits and its trail byte
 * in the high 8 bits, so the lookups split it that way.
 */
#include "graphics/sjis.h"

#include "common/debug.h"
#include "common/ptr.h"
#include "common/searchman.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "graphics/surface.h"

#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

// Width and height added to the character box by each drawing mode.
int modeAddition(int mode) {
	// The outline of mode 1 adds a pixel on both sides, hence 2; a shadow adds one column and one
	// row, hence 1.
	switch (mode) {
		case 0:
			return 0;
		case 1:
			return 2;
		default:
			return 1;
	}
}

// Swaps the nibbles, then pairs of bits, then neighboring bits: 0x01 becomes 0x10, 0x40 and at
// last 0x80.
uint8 reverseBits(uint8 b) {
	b = (uint8)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
	b = (uint8)((b & 0xCC) >> 2 | (b & 0x33) << 2);
	return (uint8)((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// A 1-bit glyph image, MSB leftmost; pixels outside it are paper.
struct GlyphImage {
	const uint8 *data;
	int width;
	int height;
	// Distance between the starts of two rows, in bits. It equals the width for packed glyphs and
	// is a multiple of 8 for the others.
	int rowBits;

	bool pixel(int x, int y) const {
		if (x < 0 || y < 0 || x >= width || y >= height)
			return false;
		// In a packed 12-pixel glyph, x = 3 and y = 1 give bit 15, the lowest bit of byte 1.
		const int bit = y * rowBits + x;
		return (data[bit >> 3] >> (7 - (bit & 7))) & 1;
	}
};

// The glyph dilated by a 3x3 block: the border of the outline mode.
struct OutlineMask {
	// Room for a 16 x 16 glyph and its border of one pixel on each side; a larger glyph would be
	// written past the array.
	enum { kMax = 18 };
	uint8 bits[kMax * kMax];
	int width;
	int height;

	explicit OutlineMask(const GlyphImage &g) : width(g.width + 2), height(g.height + 2) {
		memset(bits, 0, sizeof(bits));
		for (int y = 0; y < g.height; ++y)
			for (int x = 0; x < g.width; ++x)
				if (g.pixel(x, y))
					for (int dy = 0; dy < 3; ++dy)
						for (int dx = 0; dx < 3; ++dx)
							bits[(y + dy) * kMax + x + dx] = 1;
	}
	bool pixel(int x, int y) const {
		if (x < 0 || y < 0 || x >= width || y >= height)
			return false;
		return bits[y * kMax + x] != 0;
	}
};

// Where a character may be drawn: the cell at dst, limited to columns minX..maxW-1 and rows
// below maxH (-1: no limit).
struct DrawTarget {
	uint8 *dst;
	int pitch;
	int bpp;
	int maxW;
	int maxH;
	int minX;

	// Stamps the a by b top left part of img, shifted by ox and oy, in one color. Unset pixels
	// leave the destination alone, which is what lets several passes lie over each other.
	template<class Image>
	void pass(const Image &img, int a, int b, int ox, int oy, uint32 color) const {
		for (int j = 0; j < b; ++j) {
			const int y = oy + j;
			if (y < 0 || (maxH != -1 && y >= maxH))
				continue;
			uint8 *row = dst + (ptrdiff_t)y * pitch;
			for (int i = 0; i < a; ++i) {
				const int x = ox + i;
				if (x < minX || (maxW != -1 && x >= maxW) || !img.pixel(i, j))
					continue;
				if (bpp == 1) {
					row[x] = (uint8)color;
				} else {
					// memcpy stores the 16-bit value without asking for an aligned address. x can
					// be -1 here for the left shadow, so the offset is signed.
					const uint16 c = (uint16)color;
					memcpy(row + (ptrdiff_t)x * 2, &c, 2);
				}
			}
		}
	}
};

// Opens a font file from the search path; null when it is not there.
Common::SeekableReadStream *openFontFile(const char *name) {
	return SearchMan.createReadStreamForMember(Common::Path(name));
}

// True when the file holds at least `needed` bytes; a clear warning otherwise.
bool holds(Common::SeekableReadStream &s, const char *name, int64 needed) {
	if (s.size() >= needed)
		return true;
	warning("%s is too short: %lld bytes, %lld needed", name, (long long)s.size(), (long long)needed);
	return false;
}

} // namespace

// --- The common renderer ---

FontSJISBase::FontSJISBase()
    : _drawingMode(0), _flippedMode(false), _fatPrint(false), _width(16), _height(16), _rowStartMask(0) {
	memset(_flipBuffer, 0, sizeof(_flipBuffer));
	memset(_fatBuffer, 0, sizeof(_fatBuffer));
}

// Mode n needs feature bit 1 << n, so mode 3 tests the value 8. A refused mode leaves the current
// one in force.
void FontSJISBase::setDrawingMode(int mode) {
	if (mode >= 0 && mode <= 5 && supportsFeature(1 << mode))
		_drawingMode = mode;
	else
		warning("Unsupported drawing mode selected");
}

void FontSJISBase::toggleFlippedMode(bool enable) {
	if (supportsFeature(kFeatureFlipped))
		_flippedMode = enable;
	else
		warning("Flipped mode unsupported by this font");
}

void FontSJISBase::toggleFatPrint(bool enable) {
	if (supportsFeature(kFeatureFatPrint))
		_fatPrint = enable;
	else
		warning("Fat print unsupported by this font");
}

// Includes the outline or shadow, so the result changes with the drawing mode: a 16-pixel font
// answers 18 in mode 1. Measure text after setting the mode.
uint FontSJISBase::getFontHeight() const {
	return (uint)(_height + modeAddition(_drawingMode));
}

uint FontSJISBase::getWideCharWidth() const {
	return (uint)(_width + modeAddition(_drawingMode));
}

uint FontSJISBase::getCharWidth(uint16 ch) const {
	if (isHalfWidth(ch))
		return _drawingMode == 0 ? 8 : (_drawingMode == 1 ? 10 : 9);
	return getWideCharWidth();
}

// A character that starts left of or above the surface is dropped whole, while one that crosses
// the right or bottom edge is clipped to the space left.
void FontSJIS::drawChar(Surface &dst, uint16 ch, int x, int y, uint32 c1, uint32 c2) {
	if (x < 0 || y < 0 || x >= dst.w || y >= dst.h)
		return;
	// The left shadow of mode 3 must stay inside the surface's row.
	drawCharLimited(dst.getBasePtr(x, y), ch, dst.pitch, dst.format.bytesPerPixel, c1, c2, dst.w - x, dst.h - y, -x);
}

// minX is -1 here, so the left shadow of mode 3 may write one pixel before dst in each row. The
// caller must own that pixel.
void FontSJISBase::drawChar(void *dst, uint16 ch, int pitch, int bpp, uint32 c1, uint32 c2, int maxW, int maxH) {
	drawCharLimited(dst, ch, pitch, bpp, c1, c2, maxW, maxH, -1);
}

void FontSJISBase::drawCharLimited(void *dst, uint16 ch, int pitch, int bpp, uint32 c1, uint32 c2, int maxW, int maxH,
                                   int minX) {
	const uint8 *data = getGlyphData(ch);
	// Every single-byte code a font answers has an 8 x 16 glyph, also those outside ASCII and
	// half-width katakana: drawn at the font width they would be read past their 16 bytes.
	const int W = ch <= 0xFF ? 8 : _width;
	const int H = _height;

	// When the limit cuts the glyph, shifted passes lose a column or row and the outline gets no
	// extra ones. With maxW 10 and a 16-pixel glyph, w is 10 and a shadow shifted right by 1 draws
	// 9 columns, ending at column 9.
	int w, clipX, borderX;
	if (maxW != -1 && maxW < W) {
		w = maxW;
		clipX = 1;
		borderX = 0;
	} else {
		w = W;
		clipX = 0;
		borderX = 2;
	}
	int h, clipY, borderY;
	if (maxH != -1 && maxH < H) {
		h = maxH;
		clipY = 1;
		borderY = 0;
	} else {
		h = H;
		clipY = 0;
		borderY = 2;
	}
	// Tested before the glyph pointer, so a character that is clipped away entirely gives no
	// warning.
	if (w <= 0 || h <= 0)
		return;
	if (!data) {
		warning("FontSJISBase::drawChar: Font does not offer data for %02X %02X", ch & 0xFF, ch >> 8);
		return;
	}

	// Packed fonts place rows W bits apart, while the others pad to whole bytes: a 12-pixel row
	// takes 12 bits in one and 16 in the other.
	const int rowBits = _rowStartMask ? W : (W + 7) & ~7;
	// Emboldening and flipping work on whole-byte rows of at most 16 x 16 pixels.
	const bool byteRows = _rowStartMask == 0 && W <= 16 && H <= 16;
	// Each row is combined with itself shifted right by one, so 0x18 becomes 0x1C. The result goes
	// to a buffer because the font table must stay as loaded.
	if (_fatPrint && byteRows) {
		const int rows = H < 16 ? H : 16;
		if (W <= 8) {
			for (int y = 0; y < rows; ++y)
				_fatBuffer[y] = (uint8)(data[y] | data[y] >> 1);
		} else {
			for (int y = 0; y < rows; ++y) {
				// Both bytes are joined first so that a pixel can spread across the byte boundary:
				// 0x0100 becomes 0x0180.
				const uint16 row = (uint16)(data[2 * y] << 8 | data[2 * y + 1]);
				const uint16 fat = (uint16)(row | row >> 1);
				_fatBuffer[2 * y] = (uint8)(fat >> 8);
				_fatBuffer[2 * y + 1] = (uint8)fat;
			}
		}
		data = _fatBuffer;
	}
	// Reversing the byte order and the bits of each byte turns the glyph by 180 degrees; a 16 x 16
	// glyph takes its byte 0 from byte 31. Since this follows the emboldening, the thickened side
	// ends up on the left.
	if (_flippedMode && byteRows) {
		const int n = (rowBits / 8) * H;
		for (int i = 0; i < n; ++i)
			_flipBuffer[i] = reverseBits(data[n - 1 - i]);
		data = _flipBuffer;
	}

	if (bpp != 1 && bpp != 2)
		error("FontSJISBase::drawChar: unsupported bpp: %d", bpp);

	const GlyphImage g{data, W, H, rowBits};
	const DrawTarget t{(uint8 *)dst, pitch, bpp, maxW, maxH, minX};
	switch (_drawingMode) {
		// The mask is one pixel larger on each side, so the glyph goes at 1, 1 to sit in its
		// middle.
		case 1: {
			const OutlineMask m(g);
			t.pass(m, w + borderX, h + borderY, 0, 0, c2);
			t.pass(g, w - clipX, h - clipY, 1, 1, c1);
			break;
		}
		// The shadow falls to the left, below and below left. The ink pass comes last because it
		// must cover the shadow.
		case 3:
			t.pass(g, w - clipX, h, -1, 0, c2);
			t.pass(g, w, h - clipY, 0, 1, c2);
			t.pass(g, w - clipX, h - clipY, -1, 1, c2);
			t.pass(g, w, h, 0, 0, c1);
			break;
		case 2:
		case 5:
			t.pass(g, w - clipX, h, 1, 0, c2);
			t.pass(g, w, h - clipY, 0, 1, c2);
			t.pass(g, w - clipX, h - clipY, 1, 1, c2);
			t.pass(g, w, h, 0, 0, c1);
			break;
		// Like modes 2 and 5 but without the diagonal copy, so the shadow's corner pixels stay
		// open.
		case 4:
			t.pass(g, w - clipX, h, 1, 0, c2);
			t.pass(g, w, h - clipY, 0, 1, c2);
			t.pass(g, w, h, 0, 0, c1);
			break;
		default:
			t.pass(g, w, h, 0, 0, c1);
			break;
	}
}

// --- FM-Towns ---

FontTowns::FontTowns() {
	memset(_fontData16x16, 0, sizeof(_fontData16x16));
	memset(_fontData8x16, 0, sizeof(_fontData8x16));
}

bool FontTowns::loadData() {
	Common::ScopedPtr<Common::SeekableReadStream> rom(openFontFile("FMT_FNT.ROM"));
	if (!rom)
		return false;
	if (!holds(*rom, "FMT_FNT.ROM", 0x3D800 + (int64)sizeof(_fontData8x16)))
		return false;
	rom->read(_fontData16x16, sizeof(_fontData16x16));
	rom->seek(0x3D800);
	rom->read(_fontData8x16, sizeof(_fontData8x16));
	return !rom->err();
}

const uint8 *FontTowns::getGlyphData(uint16 ch) const {
	// Single-byte codes index the table directly at 16 bytes a glyph: 0x41 starts at byte 0x410.
	if (ch <= 0xFF)
		return _fontData8x16 + ch * 16;
	if ((ch & 0xFF) < 0x81)
		return nullptr;
	// The computed number can lie outside the table for codes that have no glyph, so it is checked
	// before it becomes an address.
	const int n = sjisToChunk(ch);
	if (n < 0 || n >= kFont16x16Chars)
		return nullptr;
	return _fontData16x16 + n * 32;
}

// Turns a code into a glyph number in steps: the lead byte gives a base and a row class, the trail
// byte a group of 32 and a position in it, and the tables add the rest. For lead 0x82 and trail
// 0xA0 the base is 2, the group 0x9F and the position 1; the additions are 2 and 1, so the result
// is 32 * 4 + 1 + 1 = 130.
int FontTowns::sjisToChunk(uint16 ch) {
	const int f = ch & 0xFF;
	const int s = ch >> 8;

	int base, row;
	if (f >= 0x88 && f <= 0x9F) {
		row = 1;
		if (f < 0x90 || (f == 0x90 && s < 0x9F))
			base = 2 * (f - 0x88);
		else
			base = 48 + 2 * (f - 0x90);
	} else if (f >= 0xE0 && f <= 0xEA) {
		row = 2;
		base = 2 * (f - 0xD0);
	} else {
		row = 0;
		base = 2 * (f - 0x81);
	}
	// Below 0x81 is no lead byte; its base would be negative and address before the ROM.
	if (f < 0x81) {
		debug(4, "Invalid Char! f %x s %x base %x c %d p %d", f, s, 0, base, row);
		return 0;
	}

	if (s < 0x3F || s == 0xFF) {
		debug(4, "Invalid Char! f %x s %x base %x c %d p %d", f, s, 0, base, row);
		return 32 * base + (s + 1) % 32;
	}

	// Groups begin one below a multiple of 32, with three trail bytes moved by hand. 0x7F stays in
	// group 0x5F at position 32; 0xBE and 0xDE join the next group at position -1, which its final
	// addition of 1 brings to 0.
	int group = ((s + 1) & ~31) - 1;
	if (s == 0x7F)
		group = 0x5F;
	else if (s == 0xBE)
		group = 0xBF;
	else if (s == 0xDE)
		group = 0xDF;
	const int pos = s - group;

	// Chunk and final additions per trail group (0x3F, 0x5F ... 0xDF) and row class.
	static const int kChunkAdd[6][3] = {{1, 31, 111}, {17, 47, 127}, {9, 63, 143},
	                                    {2, 32, 112}, {18, 48, 128}, {10, 64, 144}};
	static const int kFinalAdd[6] = {0, 0, -1, 1, 1, 1};
	const int g = (group - 0x3F) / 32;
	const int add = kChunkAdd[g][row];
	const int fin = kFinalAdd[g];
	const int result = 32 * (base + add) + pos + fin;
	debug(6, "Kanji: %c%c f 0x%x s 0x%x base 0x%x c %d p %d chunk %d cr %d index %d", f, s, f, s, group, base, row, add,
	      fin, result);
	return result;
}

// --- PC-98 ---

FontPC98::FontPC98() {
	memset(_fontData16x16, 0, sizeof(_fontData16x16));
	memset(_fontData8x16, 0, sizeof(_fontData8x16));
}

bool FontPC98::loadData() {
	Common::ScopedPtr<Common::SeekableReadStream> rom(openFontFile("FONT.ROM"));
	if (!rom)
		return false;
	if (!holds(*rom, "FONT.ROM", 0x1800 + (int64)sizeof(_fontData16x16)))
		return false;
	rom->seek(0x800);
	rom->read(_fontData8x16, sizeof(_fontData8x16));
	// The ROM keeps each glyph as its left half, then its right half.
	for (int n = 0; n < kFont16x16Chars; ++n) {
		uint8 halves[32];
		rom->read(halves, sizeof(halves));
		uint8 *glyph = _fontData16x16 + n * 32;
		// The renderer expects the two bytes of a row side by side, so row k takes bytes k and 16
		// + k of the ROM's glyph.
		for (int k = 0; k < 16; ++k) {
			glyph[2 * k] = halves[k];
			glyph[2 * k + 1] = halves[16 + k];
		}
	}
	return !rom->err();
}

// Accepts one exact bitmap layout and checks each header field in file order, since the reads and
// skips depend on the position. A refusal returns false, after which createFont tries loadData.
bool FontPC98::loadBitmapFont() {
	Common::ScopedPtr<Common::SeekableReadStream> bmp(openFontFile("FONT.BMP"));
	if (!bmp)
		return false;
	// The letters BM, read as a little-endian value.
	if (bmp->readUint16LE() != 0x4D42) {
		warning("Invalid header in font.bmp");
		return false;
	}
	bmp->skip(4 + 2 + 2);
	const uint32 dataOffset = bmp->readUint32LE();
	if (bmp->readUint32LE() != 40) {
		warning("Unexpected header size in font.bmp");
		return false;
	}
	const uint32 width = bmp->readUint32LE();
	const uint32 height = bmp->readUint32LE();
	// The height is read unsigned, so the negative height of a top-down bitmap is refused too; the
	// loops below rely on bottom-up rows.
	if (width != 2048 || height != 2048) {
		warning("font.bmp needs to be 2048x2048");
		return false;
	}
	if (bmp->readUint16LE() != 1) {
		warning("font.bmp needs to be single-plane'd");
		return false;
	}
	if (bmp->readUint16LE() != 1) {
		warning("font.bmp needs to be 1bpp");
		return false;
	}
	// 2048 pixels at one bit make 256 bytes, already a multiple of 4, so rows have no padding.
	const int kPitch = 256;
	if (!holds(*bmp, "font.bmp", (int64)dataOffset + 2048 * kPitch))
		return false;

	// Rows are stored bottom-up; a 0 bit is ink. The lowest 1536 rows hold the 96 x 96 grid of
	// 16 x 16 cells, which starts at pixel column 16; cell (column k, row j) is glyph j + 96k.
	uint8 row[kPitch];
	bmp->seek(dataOffset);
	for (int i = 0; i < 1536; ++i) {
		bmp->read(row, kPitch);
		// Counts from the top of the grid, which lies 512 rows below the top of the image. The
		// first row read, i = 0, gives 1535, so j = 95 and r = 15: the bottom line of the lowest
		// cells.
		const int imageRow = 2047 - i - 512;
		const int j = imageRow / 16, r = imageRow % 16;
		for (int k = 0; k < 96; ++k) {
			const int n = j + 96 * k;
			if (n >= kFont16x16Chars)
				continue;
			_fontData16x16[n * 32 + 2 * r] = (uint8)~row[2 + 2 * k];
			_fontData16x16[n * 32 + 2 * r + 1] = (uint8)~row[3 + 2 * k];
		}
	}
	// The 16 top rows: one byte per half-width glyph.
	bmp->seek(dataOffset + 2032 * kPitch);
	for (int i = 0; i < 16; ++i) {
		bmp->read(row, kPitch);
		const int r = 15 - i;
		for (int n = 0; n < kFont8x16Chars; ++n)
			_fontData8x16[n * 16 + r] = (uint8)~row[n];
	}
	return !bmp->err();
}

// Finds a block of 192 glyphs by the lead byte and a slot in it by the trail byte. Lead 0x82 with
// trail 0xA0 gives 192 + 98 = 290.
const uint8 *FontPC98::getGlyphData(uint16 ch) const {
	if (ch <= 0xFF)
		return _fontData8x16 + ch * 16;
	const int f = ch & 0xFF;
	const int s = ch >> 8;
	int base;
	// Leads from 0xE0 continue right after 0x9F: 0x9F is block 30 and 0xE0 block 31.
	if (f >= 0x81 && f <= 0x9F)
		base = (f - 0x81) * 192;
	else if (f >= 0xE0 && f <= 0xEE)
		base = (f - 0xC1) * 192;
	else
		return nullptr;
	// Each lead byte holds two rows of 96 slots.
	int slot;
	// The gap at trail 0x7F is closed, 0x7E being slot 63 and 0x80 slot 64. From 0x9F on the
	// second row is used: its first slot, 96, stays free and 0x9F takes 97.
	if (s >= 0x3F && s <= 0x7E)
		slot = s - 0x3F;
	else if (s >= 0x80 && s <= 0x9E)
		slot = s - 0x40;
	else if (s >= 0x9F && s <= 0xFC)
		slot = s - 0x3E;
	else
		return nullptr;
	return _fontData16x16 + (base + slot) * 32;
}

// --- PC Engine ---

namespace {

// Both ends belong to the range, so it holds last - first + 1 codes.
struct CodeRange {
	uint16 first;
	uint16 last;
};

// The codes of the system card's font, lead byte high, in glyph order.
const CodeRange kPCEngineRanges[] = {
    {0x8140, 0x817E}, // punctuation and symbols
    {0x8180, 0x81AC}, // symbols
    {0x824F, 0x8258}, // full-width digits
    {0x8260, 0x8279}, // full-width capitals
    {0x8281, 0x829A}, // full-width small letters
    {0x829F, 0x82F1}, // hiragana
    {0x8340, 0x837E}, // katakana
    {0x8380, 0x8396}, // katakana
    {0x839F, 0x83B6}, // Greek capitals
    {0x83BF, 0x83D6}, // Greek small letters
    {0x8440, 0x8460}, // Cyrillic capitals
    {0x8470, 0x847E}, // Cyrillic small letters
    {0x8480, 0x8491}, // Cyrillic small letters
    {0x889F, 0x88FC}, // first kanji row
    {0x8940, 0x897E}, {0x8980, 0x89FC}, {0x8A40, 0x8A7E}, {0x8A80, 0x8AFC}, {0x8B40, 0x8B7E}, {0x8B80, 0x8BFC},
    {0x8C40, 0x8C7E}, {0x8C80, 0x8CFC}, {0x8D40, 0x8D7E}, {0x8D80, 0x8DFC}, {0x8E40, 0x8E7E}, {0x8E80, 0x8EFC},
    {0x8F40, 0x8F7E}, {0x8F80, 0x8FFC}, {0x9040, 0x907E}, {0x9080, 0x90FC}, {0x9140, 0x917E}, {0x9180, 0x91FC},
    {0x9240, 0x927E}, {0x9280, 0x92FC}, {0x9340, 0x937E}, {0x9380, 0x93FC}, {0x9440, 0x947E}, {0x9480, 0x94FC},
    {0x9540, 0x957E}, {0x9580, 0x95FC}, {0x9640, 0x967E}, {0x9680, 0x96FC}, {0x9740, 0x977E}, {0x9780, 0x97FC},
    {0x9840, 0x9872}, // last kanji, up to the end of the first level
};

} // namespace

FontPCEngine::FontPCEngine() {
	memset(_fontData12x12, 0, sizeof(_fontData12x12));
}

bool FontPCEngine::loadData() {
	Common::ScopedPtr<Common::SeekableReadStream> bios(openFontFile("pce.cdbios"));
	if (!bios)
		return false;
	// A 512-byte header in front of the card image shows in the file size.
	const int64 offset = (bios->size() & 0x200) ? 0x30200 : 0x30000;
	if (!holds(*bios, "pce.cdbios", offset + (int64)sizeof(_fontData12x12)))
		return false;
	bios->seek(offset);
	bios->read(_fontData12x12, sizeof(_fontData12x12));
	_width = 12;
	_height = 12;
	// A nonzero value marks rows that follow each other without padding, so drawCharLimited reads
	// 12 x 12 glyphs as 144 bits in a row. It also leaves fat print and flipping without effect.
	_rowStartMask = 4;
	return !bios->err();
}

// Adds up the sizes of the ranges before the one that holds the code. 0x8140 is glyph 0, 0x8180 is
// 63, and 0x824F is 63 + 45 = 108.
int FontPCEngine::glyphNumber(uint16 code) {
	int before = 0;
	for (const CodeRange &r : kPCEngineRanges) {
		if (code >= r.first && code <= r.last)
			return before + code - r.first;
		before += r.last - r.first + 1;
	}
	return -1;
}

const uint8 *FontPCEngine::getGlyphData(uint16 ch) const {
	// The range table has the lead byte high, so the bytes are swapped. A single-byte code becomes
	// a value ending in 00, which lies in none of the ranges.
	const uint16 code = (uint16)((ch & 0xFF) << 8 | ch >> 8);
	const int n = glyphNumber(code);
	if (n < 0) {
		debug(4, "Invalid Char: 0x%x", code);
		return nullptr;
	}
	return _fontData12x12 + n * kGlyphBytes;
}

// --- The program's own font file ---

FontSjisKTL::FontSjisKTL(int width, int height)
    : _fontData16x16(nullptr), _fontData16x16Size(0), _fontData8x16(nullptr), _fontData8x16Size(0),
      _fontData12x12(nullptr), _fontData12x12Size(0) {
	_width = width;
	_height = height;
}

FontSjisKTL::~FontSjisKTL() {
	free(_fontData16x16);
	free(_fontData8x16);
	free(_fontData12x12);
}

namespace {

// A zeroed table of n bytes read from the stream; null and size 0 for n = 0.
uint8 *readTable(Common::SeekableReadStream &s, uint32 n, uint32 &size) {
	size = 0;
	if (n == 0)
		return nullptr;
	uint8 *table = (uint8 *)calloc(n, 1);
	if (!table)
		return nullptr;
	// A short read leaves zeros at the end of the table while size still says n; loadData asks the
	// stream for errors afterwards.
	s.read(table, n);
	size = n;
	return table;
}

} // namespace

bool FontSjisKTL::loadData() {
	Common::ScopedPtr<Common::SeekableReadStream> file(openFontFile("SJIS.FNT"));
	if (!file)
		return false;
	char magic[8];
	if (file->read(magic, 8) != 8 || memcmp(magic, "VNTRSJIS", 8) != 0)
		return false;
	const uint32 version = file->readUint32BE();
	if (version != kVersion) {
		warning("SJIS font version mismatch, expected: %d found: %u", kVersion, version);
		return false;
	}
	const uint32 count16 = file->readUint16BE();
	const uint32 count8 = file->readUint16BE();
	const uint32 count12 = file->readUint16BE();
	const uint32 bytes16 = count16 * 32, bytes8 = count8 * 16, bytes12 = count12 * 24;
	// 18 is the header: 8 bytes of magic, 4 of version and three 2-byte counts. The 12 x 12 table
	// counts only for a 12-pixel font, as the other size never reads it.
	const int64 needed = 18 + (int64)bytes16 + bytes8 + (_width == 12 ? bytes12 : 0);
	if (!holds(*file, "SJIS.FNT", needed))
		return false;

	// Old tables are released only after the file has passed the checks, so a refused file leaves
	// an earlier load in place.
	free(_fontData16x16);
	free(_fontData8x16);
	free(_fontData12x12);
	_fontData16x16 = _fontData8x16 = _fontData12x12 = nullptr;
	_fontData16x16Size = _fontData8x16Size = _fontData12x12Size = 0;
	if (_width == 12) {
		file->seek(18 + (int64)bytes16 + bytes8);
		_fontData12x12 = readTable(*file, bytes12, _fontData12x12Size);
	} else {
		_fontData16x16 = readTable(*file, bytes16, _fontData16x16Size);
		_fontData8x16 = readTable(*file, bytes8, _fontData8x16Size);
	}
	return !file->err();
}

// Gives the row and column in a table of 188 glyphs a row, or -1 in both for a code outside it.
// Trail 0x7F is skipped: 0x7E is column 62 and 0x80 column 63. Lead 0x82 with trail 0xA0 gives row
// 1 and column 95, glyph 283.
void FontSjisKTL::locateGlyph(uint8 lead, uint8 trail, int &leadIndex, int &trailIndex) {
	leadIndex = trailIndex = -1;
	int l;
	if (lead >= 0x81 && lead <= 0x9F)
		l = lead - 0x81;
	else if (lead >= 0xE0 && lead <= 0xEF)
		l = lead - 0xC1;
	else
		return;
	int t;
	if (trail >= 0x40 && trail <= 0x7E)
		t = trail - 0x40;
	else if (trail >= 0x80)
		t = trail - 0x41;
	else
		return;
	// 0xFC is column 187, the last one, so trails 0xFD to 0xFF end here.
	if (t > 187)
		return;
	leadIndex = l;
	trailIndex = t;
}

const uint8 *FontSjisKTL::getGlyphData(uint16 ch) const {
	return _width == 12 ? getCharDataPCE(ch) : getCharDataDefault(ch);
}

namespace {

// The glyph's bytes when the whole glyph lies inside the table, else null.
const uint8 *glyphAt(const uint8 *table, uint32 size, uint32 n, uint32 glyphBytes) {
	// The end of the glyph is compared, not its start, so a table cut off inside a glyph gives
	// null for it. The product is formed in 64 bits to avoid wrapping.
	if (!table || (uint64)(n + 1) * glyphBytes > size)
		return nullptr;
	return table + n * glyphBytes;
}

} // namespace

const uint8 *FontSjisKTL::getCharDataDefault(uint16 ch) const {
	// Codes above 0x7F are moved down to close the gap after ASCII: 0xA1 becomes entry 0x80.
	if (isHalfWidth(ch))
		return glyphAt(_fontData8x16, _fontData8x16Size, ch <= 0x7F ? ch : ch - 0x21, 16);
	int lead, trail;
	locateGlyph(ch & 0xFF, ch >> 8, lead, trail);
	if (lead < 0)
		return nullptr;
	return glyphAt(_fontData16x16, _fontData16x16Size, (uint32)(lead * 188 + trail), 32);
}

const uint8 *FontSjisKTL::getCharDataPCE(uint16 ch) const {
	if (isHalfWidth(ch))
		return nullptr;
	int lead, trail;
	locateGlyph(ch & 0xFF, ch >> 8, lead, trail);
	if (lead < 0)
		return nullptr;
	return glyphAt(_fontData12x12, _fontData12x12Size, (uint32)(lead * 188 + trail), 24);
}

// --- The factory ---

FontSJIS *FontSJIS::createFont(Common::Platform platform) {
	if (platform == Common::kPlatformFMTowns) {
		FontTowns *font = new FontTowns();
		if (font->loadData())
			return font;
		delete font;
	} else if (platform == Common::kPlatformPCEngine) {
		FontPCEngine *font = new FontPCEngine();
		if (font->loadData())
			return font;
		delete font;
	} else if (platform == Common::kPlatformPC98) {
		FontPC98 *font = new FontPC98();
		// The bitmap is preferred; if it fails, loadData reads both tables from the ROM file
		// instead.
		if (font->loadBitmapFont() || font->loadData())
			return font;
		delete font;
	}

	FontSjisKTL *font = platform == Common::kPlatformPCEngine ? new FontSjisKTL(12, 12) : new FontSjisKTL(16, 16);
	if (font->loadData())
		return font;
	delete font;
	return nullptr;
}

} // namespace Graphics
