/*
 * Loads bitmap fonts from BDF text or from a compact binary cache, writes that cache, scales fonts
 * and draws their glyphs. The loaders and the scaler fill a record of per-character arrays and
 * hand it to a BdfFont that frees it; compiled-in records can be used without being freed.
 * Characters map to array positions through the first character code, and a null bitmap marks a
 * code with no glyph. Absent advance or box tables mean that the maximum advance or the default
 * box holds for the whole font, and measuring, drawing, caching and scaling follow that rule.
 */
#include "graphics/fonts/bdf.h"

#include "common/file.h"
#include "common/path.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/fonts/byte_masks.h"
#include "graphics/surface.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace Graphics {

namespace {

// Float to int without the undefined behaviour of out-of-range conversions (huge scales).
inline int clampInt(float v) {
	// The negated test is also true for NaN, which becomes 0. The limit is the largest float below
	// 2^31, so what passes both tests fits an int.
	if (!(v > -2147483520.0f))
		return v != v ? 0 : INT_MIN;
	if (v >= 2147483520.0f)
		return INT_MAX;
	return (int)v;
}

inline bool isSpaceChar(char c) {
	return c == ' ' || (c >= '\t' && c <= '\r');
}

// sscanf("%d %d ...") over the text after a known prefix, without its undefined behaviour on
// numbers out of range (they saturate). Returns how many numbers were read.
int scanInts(const char *s, int *out, int n) {
	// For "12 -3x" and n = 2 this stores 12 and -3 and returns 2. Entries past the returned count
	// are not written, so callers compare it with the number they need.
	int count = 0;
	for (; count < n; ++count) {
		while (isSpaceChar(*s))
			++s;
		bool negative = false;
		if (*s == '+' || *s == '-')
			negative = (*s++ == '-');
		if (*s < '0' || *s > '9')
			break;
		long long v = 0;
		while (*s >= '0' && *s <= '9') {
			// Once past the int range the value stops growing but the remaining digits are still
			// consumed, so a long number cannot overflow v or be read as two numbers.
			if (v < (long long)INT_MAX + 1)
				v = v * 10 + (*s - '0');
			++s;
		}
		if (negative)
			v = -v;
		out[count] = (int)CLIP<long long>(v, INT_MIN, INT_MAX);
	}
	return count;
}

bool startsWith(const Common::String &line, const char *prefix) {
	return !strncmp(line.c_str(), prefix, strlen(prefix));
}

Common::String trimmed(const Common::String &line) {
	const char *s = line.c_str();
	uint begin = 0, end = line.size();
	while (begin < end && isSpaceChar(s[begin]))
		++begin;
	while (end > begin && isSpaceChar(s[end - 1]))
		--end;
	return Common::String(s + begin, end - begin);
}

char *copyString(const char *s) {
	const size_t n = strlen(s);
	char *copy = new char[n + 1];
	memcpy(copy, s, n + 1);
	return copy;
}

// For each target row (or column) of a scaled glyph, the source rows (columns) whose pixels it
// takes, as offsets from the source box's first one. The sampled one is the cell under the target
// cell's centre; when shrinking, a source cell that no target centre falls on would lose its
// strokes (the one-pixel bars of '-', '+', '='), so it joins a neighbouring target cell: of the
// two around it, the one whose sampled cell is more like it (fewer differing pixels, by
// `distance`), else the one its own centre falls in. Joining the more alike keeps the shapes
// that differ: the bar of 'e' joins the bowl's side above it rather than closing its gap below.
using SourceCells = std::vector<std::vector<int>>;

template<typename Sample, typename Forward, typename Distance>
SourceCells sourceCells(int count, int64 srcFirst, int64 srcEnd, bool shrinking, Sample sample, Forward forward,
                        Distance distance) {
	// sample and forward work with absolute source positions, while the stored cells and the
	// arguments of distance count from srcFirst. A target whose sample falls outside the source
	// box keeps an empty list and comes out blank.
	SourceCells cells(count > 0 ? (size_t)count : 0);
	if (srcEnd <= srcFirst)
		return cells;
	std::vector<bool> taken((size_t)(srcEnd - srcFirst), false);
	std::vector<int64> sampled((size_t)cells.size(), -1);
	for (int t = 0; t < count; ++t) {
		const int64 src = sample(t);
		if (src < srcFirst || src >= srcEnd)
			continue;
		cells[t].push_back((int)(src - srcFirst));
		taken[(size_t)(src - srcFirst)] = true;
		sampled[(size_t)t] = src - srcFirst;
	}
	// When enlarging, the sampled cell is enough: at twice the size targets 0 and 1 both take
	// source 0. Leaving here for a count of 0 also keeps the CLIP below from getting an upper
	// bound of -1.
	if (!shrinking || count <= 0)
		return cells;
	// Halving four columns at offset 0 samples sources 1 and 3. Source 0 has no sampled neighbour
	// before it and joins target 0 by its centre; source 2 lies between the two, and as columns
	// always tie, its centre sends it to target 1. The cells are then {1, 0} and {3, 2}.
	for (int64 src = srcFirst; src < srcEnd; ++src) {
		const int64 at = src - srcFirst;
		if (taken[(size_t)at])
			continue;
		int64 t = CLIP<int64>(forward(src), 0, count - 1);
		int before = -1, after = -1;
		// Samples rise with k, so the last one below the skipped cell and the first one above it
		// are its nearest neighbours. None can equal it, since it was not taken.
		for (int k = 0; k < count; ++k) {
			if (sampled[(size_t)k] < 0)
				continue;
			if (sampled[(size_t)k] < at)
				before = k;
			else if (after < 0)
				after = k;
		}
		if (before >= 0 && after >= 0) {
			const int toBefore = distance(sampled[(size_t)before], at), toAfter = distance(sampled[(size_t)after], at);
			if (toBefore != toAfter)
				t = toBefore < toAfter ? before : after;
		}
		cells[(size_t)t].push_back((int)at);
	}
	return cells;
}

BdfBoundingBox makeBox(int w, int h, int x, int y) {
	BdfBoundingBox box;
	box.width = (uint8)w;
	box.height = (uint8)h;
	box.xOffset = (int8)x;
	box.yOffset = (int8)y;
	return box;
}

inline bool sameBox(const BdfBoundingBox &a, const BdfBoundingBox &b) {
	return a.width == b.width && a.height == b.height && a.xOffset == b.xOffset && a.yOffset == b.yOffset;
}

// Rows are padded to whole bytes: a box 9 wide and 3 high takes 2 * 3 = 6 bytes. The cache writer
// and reader must agree on this count.
inline uint32 glyphBytes(const BdfBoundingBox &box) {
	return (uint32)((box.width + 7) / 8) * box.height;
}

// A character that is no hex digit counts as 0, so only the length of a pixel line can make it
// invalid.
inline int hexValue(char c) {
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	return 0;
}

// Writes the set bits of columns [colStart, colEnd) of each glyph row; out is the pixel of
// column colStart in the first row. Whole bytes of the bitmap whose eight pixels lie inside the
// destination row (rowRoom pixels from colStart on) are written branch-free: unset pixels get
// their own value back. The rest goes bit by bit.
template<class Pixel>
void drawGlyphRows(byte *out, int pitch, const byte *src, int bytesPerRow, int rows, int colStart, int colEnd,
                   int rowRoom, Pixel color) {
	// The masks cut the columns outside the range from the outer bytes. For columns 3 to 9, with
	// colEnd 10, firstMask is 0x1F and lastMask is 0xC0, which keeps columns 8 and 9 of the second
	// byte. When both ends fall in one byte, both masks apply to it.
	const int firstByte = colStart >> 3, lastByte = (colEnd - 1) >> 3;
	const uint firstMask = 0xFFu >> (colStart & 7);
	const uint lastMask = (0xFF00u >> (((colEnd - 1) & 7) + 1)) & 0xFF;
	if (sizeof(Pixel) == 1 && colStart == 0 && (lastByte + 1) * 8 <= rowRoom) {
		// The common case: the whole glyph inside the surface with room for whole words.
		const uint64 ink = 0x0101010101010101ULL * (uint64)(byte)color;
		for (int row = 0; row < rows; ++row, src += bytesPerRow, out += pitch) {
			for (int b = 0; b <= lastByte; ++b) {
				const uint bits = b == lastByte ? src[b] & lastMask : src[b];
				if (!bits)
					continue;
				const uint64 mask = kByteMasks.spread[bits];
				uint64 v;
				// memcpy is used because neither the row nor the pixel needs to be aligned for a
				// 64-bit access.
				memcpy(&v, out + b * 8, 8);
				v = (v & ~mask) | (ink & mask);
				memcpy(out + b * 8, &v, 8);
			}
		}
		return;
	}
	for (int row = 0; row < rows; ++row, src += bytesPerRow, out += pitch) {
		for (int b = firstByte; b <= lastByte; ++b) {
			uint bits = src[b];
			if (b == firstByte)
				bits &= firstMask;
			if (b == lastByte)
				bits &= lastMask;
			if (!bits)
				continue;
			const int offset = b * 8 - colStart; // pixels from out to the byte's first column
			byte *p = out + offset * (int)sizeof(Pixel);
			// A byte cut at the left has a negative offset, and one near the right edge may have
			// fewer than eight pixels of room; writing it whole would touch pixels outside the
			// row, so such bytes take the loop below.
			if (offset >= 0 && offset + 8 <= rowRoom) {
				if (sizeof(Pixel) == 1) {
					// One 8-byte word: the byte of each set bit from the colour, the others kept.
					const uint64 mask = kByteMasks.spread[bits];
					uint64 v;
					memcpy(&v, p, 8);
					v = (v & ~mask) | (mask & (0x0101010101010101ULL * (byte)color));
					memcpy(p, &v, 8);
					continue;
				}
				for (int j = 0; j < 8; ++j) {
					Pixel v;
					memcpy(&v, p + j * sizeof(Pixel), sizeof(Pixel));
					v = (bits & (0x80u >> j)) ? color : v;
					memcpy(p + j * sizeof(Pixel), &v, sizeof(Pixel));
				}
				continue;
			}
			while (bits) {
				// clz counts from bit 31 and bits is at most 0xFF, so 24 leading zeros are normal:
				// 0x20 gives 26 - 24 = 2, the third pixel.
				const int bit = __builtin_clz(bits) - 24; // 0 is the leftmost pixel of the byte
				bits &= ~(0x80u >> bit);
				memcpy(p + bit * (int)sizeof(Pixel), &color, sizeof(Pixel));
			}
		}
	}
}

// The arrays of a record under construction; freed unless handed to a font.
struct OwnedArrays {
	byte **bitmaps = nullptr;
	byte *advances = nullptr;
	BdfBoundingBox *boxes = nullptr;
	int count = 0;

	// The arrays start zeroed, so a glyph not yet read is a null pointer and release can run on a
	// half-filled set.
	void allocate(int n, bool withAdvances, bool withBoxes) {
		count = n;
		bitmaps = new byte *[n]();
		if (withAdvances)
			advances = new byte[n]();
		if (withBoxes)
			boxes = new BdfBoundingBox[n]();
	}
	// There is no destructor: a path that leaves a loader must either call this or pass the
	// pointers on. The fields are cleared afterwards, so a second call does nothing.
	void release() {
		if (bitmaps)
			for (int i = 0; i < count; ++i)
				delete[] bitmaps[i];
		delete[] bitmaps;
		delete[] advances;
		delete[] boxes;
		bitmaps = nullptr;
		advances = nullptr;
		boxes = nullptr;
		count = 0;
	}
};

enum CharResult { kCharOk, kCharFailed };

// One STARTCHAR block. encoding, advance, box and bitmap are filled as far as they were read.
CharResult loadCharacter(Common::SeekableReadStream &stream, const BdfBoundingBox &defaultBox, int &encoding,
                         int &advance, BdfBoundingBox &box, byte *&bitmap) {
	// A glyph without its own BBX uses the font's box. The outputs are set before anything can
	// fail, and the caller has to free bitmap after a failure too.
	box = defaultBox;
	encoding = -1;
	advance = -1;
	bitmap = nullptr;
	bool hasAdvance = false;
	BdfBoundingBox bitmapBox = defaultBox;
	for (;;) {
		const Common::String line = trimmed(stream.readLine());
		if (stream.err() || stream.eos()) {
			warning("BdfFont::loadCharacter: Premature end of file");
			return kCharFailed;
		}
		if (startsWith(line, "ENCODING ")) {
			if (scanInts(line.c_str() + 9, &encoding, 1) != 1) {
				warning("BdfFont::loadCharacter: Invalid ENCODING");
				return kCharFailed;
			}
		} else if (startsWith(line, "DWIDTH ")) {
			int v[2];
			// Both numbers are required, and only horizontal text is supported: a vertical or
			// negative advance fails the glyph.
			if (scanInts(line.c_str() + 7, v, 2) != 2) {
				warning("BdfFont::loadCharacter: Invalid DWIDTH");
				return kCharFailed;
			}
			if (v[1] != 0) {
				warning("BdfFont::loadCharacter: Character %d has an y advance of %d", encoding, v[1]);
				return kCharFailed;
			}
			if (v[0] < 0) {
				warning("BdfFont::loadCharacter: Character %d has an x advance of %d", encoding, v[0]);
				return kCharFailed;
			}
			advance = v[0];
			hasAdvance = true;
		} else if (startsWith(line, "BBX ")) {
			int v[4];
			if (scanInts(line.c_str() + 4, v, 4) != 4) {
				warning("BdfFont::loadCharacter: Invalid BBX");
				return kCharFailed;
			}
			box = makeBox(v[0], v[1], v[2], v[3]);
		} else if (line == "BITMAP") {
			// The box must be known by now, as it sets how many rows follow and how long they are.
			const uint bytesPerRow = (box.width + 7) / 8;
			const uint32 size = bytesPerRow * box.height;
			// The later of two BITMAP sections wins, and the earlier one is freed here.
			if (bitmap) {
				warning("Bdf::loadCharacter(): Double BITMAP definitions");
				delete[] bitmap;
			}
			// Never a null pointer, so that an empty glyph still counts as present.
			bitmap = new byte[size ? size : 1]();
			bitmapBox = box;
			for (uint row = 0; row < box.height; ++row) {
				const Common::String hex = stream.readLine();
				if (stream.err() || stream.eos()) {
					warning("BdfFont::loadCharacter: Premature end of file");
					return kCharFailed;
				}
				// A 9 pixel wide box has 2 bytes per row and so needs exactly 4 digits. This line
				// is not trimmed like the keyword lines, so trailing blanks would count and fail
				// it.
				if (hex.size() != 2 * bytesPerRow) {
					warning("BdfFont::loadCharacter: Pixel line has wrong size");
					return kCharFailed;
				}
				for (uint i = 0; i < bytesPerRow; ++i)
					bitmap[row * bytesPerRow + i] = (byte)((hexValue(hex[2 * i]) << 4) | hexValue(hex[2 * i + 1]));
			}
		} else if (line == "ENDCHAR") {
			// The rows were read for the box in force at BITMAP; a BBX after them must not
			// make the glyph claim more bytes than it has.
			if (bitmap)
				box = bitmapBox;
			// Without DWIDTH the glyph advances by its own box rather than by a bogus 255.
			if (!hasAdvance)
				advance = MAX(0, box.xOffset + box.width);
			return kCharOk;
		}
	}
}

// The text of a quoted property value: after the first quote, up to the last one.
bool quotedValue(const Common::String &line, uint prefixLen, Common::String &value) {
	// prefixLen includes the opening quote, so for FAMILY_NAME "Fixed" with a prefix of 13 the
	// search starts at the F. A missing closing quote and an empty value are both refused.
	const char *open = line.c_str() + prefixLen;
	const char *close = strrchr(open, '"');
	if (!close || close == open)
		return false;
	value = Common::String(open, close - open);
	return true;
}

} // namespace

// The arrays, glyphs and strings must come from new[]. The pointers are cleared, so a second call
// on the same record frees nothing.
void freeBdfFontData(BdfFontData &data) {
	if (data.bitmaps)
		for (int i = 0; i < data.numCharacters; ++i)
			delete[] data.bitmaps[i];
	delete[] data.bitmaps;
	delete[] data.advances;
	delete[] data.boxes;
	delete[] data.familyName;
	delete[] data.slant;
	data.bitmaps = nullptr;
	data.advances = nullptr;
	data.boxes = nullptr;
	data.familyName = nullptr;
	data.slant = nullptr;
}

// Only the record is copied, not what it points to. With YES the font takes over the arrays, and
// no other font may then own them; with NO they must outlive the font.
BdfFont::BdfFont(const BdfFontData &data, DisposeAfterUse::Flag dispose) : _data(data), _dispose(dispose) {}

BdfFont::~BdfFont() {
	if (_dispose == DisposeAfterUse::YES)
		freeBdfFontData(_data);
}

int BdfFont::mapToIndex(uint32 chr) const {
	// The difference is taken in 64 bits so that a large 32-bit code cannot wrap into the range.
	// With a first character of 32, code 65 gives index 33.
	const int64 index = (int64)chr - _data.firstCharacter;
	if (index >= 0 && index < _data.numCharacters && _data.bitmaps[index])
		return (int)index;
	// The result may lie outside the arrays: a default of -1 gives a negative index. Callers must
	// test the range, and drawChar also tests for a glyph, since the default character may itself
	// have none.
	return _data.defaultCharacter - _data.firstCharacter;
}

int BdfFont::getCharWidth(uint32 chr) const {
	// Without a table the characters share one advance, including those the font lacks. With a
	// table, a missing character takes the default character's advance, or the maximum if there is
	// no default.
	if (!_data.advances)
		return _data.maxAdvance;
	const int index = mapToIndex(chr);
	if (index < 0 || index >= _data.numCharacters)
		return _data.maxAdvance;
	return _data.advances[index];
}

void BdfFont::drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	assert(dst != nullptr);
	const int bpp = dst->format.bytesPerPixel;
	assert(bpp == 1 || bpp == 2 || bpp == 4);
	const int index = mapToIndex(chr);
	if (index < 0 || index >= _data.numCharacters || !_data.bitmaps[index])
		return;
	const BdfBoundingBox &box = _data.boxes ? _data.boxes[index] : _data.defaultBox;
	const int bytesPerRow = (box.width + 7) / 8;
	const byte *src = _data.bitmaps[index];

	// The baseline is ascent rows below y, and yOffset raises the box above it. With y 10, ascent
	// 12, box height 9 and yOffset -2 the glyph covers rows 15 to 23, bottom being 24.
	int bottom = y + _data.ascent - box.yOffset;
	int top = bottom - box.height;
	// Rows above the surface are skipped in the source as well, so that the first row drawn is the
	// one belonging to row 0.
	if (top < 0) {
		src += -top * bytesPerRow;
		top = 0;
	}
	bottom = MIN<int>(bottom, dst->h);
	const int left = x + box.xOffset;
	// Columns count within the glyph: with left at -3, colStart is 3 and the first pixel drawn
	// lands in surface column 0.
	const int colStart = MAX(0, -left), colEnd = MIN<int>(box.width, dst->w - left);
	if (top >= bottom || colStart >= colEnd)
		return;

	const int pitch = dst->pitch;
	// The room runs to the surface edge, not to the glyph's end. That lets drawGlyphRows write
	// whole bytes even when the last one is only partly used.
	const int rowRoom = dst->w - (left + colStart);
	byte *out = (byte *)dst->getBasePtr(left + colStart, top);
	const int rows = bottom - top;
	if (bpp == 1)
		drawGlyphRows<uint8>(out, pitch, src, bytesPerRow, rows, colStart, colEnd, rowRoom, (uint8)color);
	else if (bpp == 2)
		drawGlyphRows<uint16>(out, pitch, src, bytesPerRow, rows, colStart, colEnd, rowRoom, (uint16)color);
	else
		drawGlyphRows<uint32>(out, pitch, src, bytesPerRow, rows, colStart, colEnd, rowRoom, color);
}

BdfFont *BdfFont::loadFont(Common::SeekableReadStream &stream) {
	// One slot for each code from 0 to 255; glyphs with other codes are read and dropped.
	const int kSlots = 256;
	OwnedArrays arrays;
	arrays.allocate(kSlots, true, true);
	BdfFontData font;
	memset(&font, 0, sizeof(font));
	font.numCharacters = kSlots;
	// -1 means not given for the default character, the ascent and the descent. The default may
	// stay so, but the other two are checked after the loop.
	font.defaultCharacter = -1;
	int ascent = -1, descent = -1;
	Common::String familyName, slant;
	bool hasFamily = false, hasSlant = false;

	const auto fail = [&]() -> BdfFont * {
		arrays.release();
		return nullptr;
	};

	for (;;) {
		const Common::String line = stream.readLine();
		if (stream.err() || stream.eos()) {
			warning("BdfFont::loadFont: Premature end of file");
			return fail();
		}
		const char *s = line.c_str();
		if (startsWith(line, "FONTBOUNDINGBOX ")) {
			int v[4];
			if (scanInts(s + 16, v, 4) != 4) {
				warning("BdfFont::loadFont: Invalid FONTBOUNDINGBOX");
				return fail();
			}
			// Later glyphs start from this box, and the loop after parsing compares the glyph
			// boxes with it, so it has to come before the first STARTCHAR.
			font.defaultBox = makeBox(v[0], v[1], v[2], v[3]);
		} else if (startsWith(line, "PIXEL_SIZE ")) {
			if (scanInts(s + 11, &font.size, 1) != 1) {
				warning("BdfFont::loadFont: Invalid PIXEL_SIZE");
				return fail();
			}
		} else if (startsWith(line, "FONT_ASCENT ")) {
			if (scanInts(s + 12, &ascent, 1) != 1) {
				warning("BdfFont::loadFont: Invalid FONT_ASCENT");
				return fail();
			}
		} else if (startsWith(line, "FONT_DESCENT ")) {
			if (scanInts(s + 13, &descent, 1) != 1) {
				warning("BdfFont::loadFont: Invalid FONT_DESCENT");
				return fail();
			}
		} else if (startsWith(line, "DEFAULT_CHAR ")) {
			if (scanInts(s + 13, &font.defaultCharacter, 1) != 1) {
				warning("BdfFont::loadFont: Invalid DEFAULT_CHAR");
				return fail();
			}
		} else if (startsWith(line, "STARTCHAR ")) {
			int encoding, advance;
			BdfBoundingBox box;
			byte *bitmap;
			const CharResult result = loadCharacter(stream, font.defaultBox, encoding, advance, box, bitmap);
			// This test precedes the one on the result, so a damaged block with no usable code is
			// skipped rather than failing the font. Lines left over from it match no keyword here
			// and are passed over.
			if (encoding < 0 || encoding >= kSlots) {
				delete[] bitmap;
				continue;
			}
			if (advance > font.maxAdvance)
				font.maxAdvance = advance;
			if (result != kCharOk || !bitmap) {
				delete[] bitmap;
				warning("BdfFont::loadFont: Character %d invalid", encoding);
				return fail();
			}
			// A repeated code replaces the earlier glyph, whose bitmap is freed first.
			delete[] arrays.bitmaps[encoding];
			arrays.bitmaps[encoding] = bitmap;
			arrays.advances[encoding] = (byte)advance;
			arrays.boxes[encoding] = box;
		} else if (startsWith(line, "FAMILY_NAME \"")) {
			Common::String value;
			if (!quotedValue(line, 13, value)) {
				warning("BdfFont::loadFont: Invalid FAMILY_NAME");
				return fail();
			}
			if (hasFamily)
				warning("BdfFont::loadFont: Duplicated FAMILY_NAME");
			familyName = value;
			hasFamily = true;
		} else if (startsWith(line, "SLANT \"")) {
			Common::String value;
			if (!quotedValue(line, 7, value)) {
				warning("BdfFont::loadFont: Invalid SLANT");
				return fail();
			}
			if (hasSlant)
				warning("BdfFont::loadFont: Duplicated SLANT");
			slant = value;
			hasSlant = true;
		} else if (line == "ENDFONT") {
			break;
		}
	}

	if (ascent < 0 || descent < 0) {
		warning("BdfFont::loadFont: Invalid ascent or descent");
		return fail();
	}
	// Heights beyond what a rectangle holds are damage, not fonts.
	if ((int64)ascent + descent > 32767) {
		warning("BdfFont::loadFont: Invalid ascent or descent");
		return fail();
	}
	font.ascent = ascent;
	font.height = ascent + descent;

	// Looks for the first and last code in use and for tables that add nothing. If every glyph has
	// the maximum advance, or the default box, the matching table is dropped and the readers of
	// the record fall back to the shared value.
	int first = -1, last = -1;
	bool fixedAdvances = true, fixedBoxes = true;
	for (int i = 0; i < kSlots; ++i) {
		if (!arrays.bitmaps[i])
			continue;
		if (first < 0)
			first = i;
		last = i;
		if (arrays.advances[i] != font.maxAdvance)
			fixedAdvances = false;
		if (!sameBox(arrays.boxes[i], font.defaultBox))
			fixedBoxes = false;
	}
	if (first < 0) {
		warning("BdfFont::loadFont: No glyphs found");
		return fail();
	}
	if (fixedAdvances) {
		delete[] arrays.advances;
		arrays.advances = nullptr;
	}
	if (fixedBoxes) {
		delete[] arrays.boxes;
		arrays.boxes = nullptr;
	}
	// With no default inside the used codes, a character without a glyph draws nothing and
	// measures the maximum advance.
	if (font.defaultCharacter < first || font.defaultCharacter > last)
		font.defaultCharacter = -1;

	font.firstCharacter = first;
	// Glyphs from 32 to 126 shrink the 256 slots to 95, with code 32 at index 0. Gaps in between
	// stay as null bitmaps.
	const int count = last - first + 1;
	OwnedArrays packed;
	packed.allocate(count, arrays.advances != nullptr, arrays.boxes != nullptr);
	for (int i = 0; i < count; ++i) {
		packed.bitmaps[i] = arrays.bitmaps[first + i];
		// The bitmap now belongs to packed; clearing the old slot keeps the release below from
		// freeing it.
		arrays.bitmaps[first + i] = nullptr;
		if (packed.advances)
			packed.advances[i] = arrays.advances[first + i];
		if (packed.boxes)
			packed.boxes[i] = arrays.boxes[first + i];
	}
	arrays.release();

	font.numCharacters = count;
	font.bitmaps = packed.bitmaps;
	font.advances = packed.advances;
	font.boxes = packed.boxes;
	font.familyName = hasFamily ? copyString(familyName.c_str()) : nullptr;
	font.slant = hasSlant ? copyString(slant.c_str()) : nullptr;
	return new BdfFont(font, DisposeAfterUse::YES);
}

// The field order, widths and big-endian numbers are a format shared with loadFromCache, so a
// change here needs the same change there and another version number. Family name, slant and size
// are not stored.
bool BdfFont::cacheFontData(const BdfFont &font, const Common::Path &filename) {
	Common::DumpFile cacheFile;
	if (!cacheFile.open(filename)) {
		warning("BdfFont::cacheFontData: Couldn't open file '%s' for writing", filename.toString('/').c_str());
		return false;
	}
	const BdfFontData &data = font._data;
	cacheFile.write("VTFC", 4);
	cacheFile.writeUint32BE(1);
	cacheFile.writeUint16BE((uint16)data.maxAdvance);
	cacheFile.writeByte((byte)data.height);
	cacheFile.writeByte(data.defaultBox.width);
	cacheFile.writeByte(data.defaultBox.height);
	cacheFile.writeByte((byte)data.defaultBox.xOffset);
	cacheFile.writeByte((byte)data.defaultBox.yOffset);
	cacheFile.writeByte((byte)data.ascent);
	cacheFile.writeUint16BE((uint16)data.firstCharacter);
	cacheFile.writeSint16BE((int16)data.defaultCharacter);
	cacheFile.writeUint16BE((uint16)data.numCharacters);
	for (int i = 0; i < data.numCharacters; ++i) {
		const byte *bitmap = data.bitmaps[i];
		if (!bitmap) {
			cacheFile.writeUint32BE(0);
			continue;
		}
		// The byte count must come from the same box the reader will use, the glyph's own or the
		// default, because loadFromCache checks one against the other.
		const uint32 size = glyphBytes(data.boxes ? data.boxes[i] : data.defaultBox);
		// A count of 0 means no glyph; an empty glyph (a space of box 0 x 0) is one blank byte,
		// so that it keeps its advance after the round trip.
		if (!size) {
			cacheFile.writeUint32BE(1);
			cacheFile.writeByte(0);
			continue;
		}
		cacheFile.writeUint32BE(size);
		cacheFile.write(bitmap, size);
	}
	// A flag byte of 0xFF announces a table and 0 says it is absent, which keeps the fixed-advance
	// and fixed-box cases through the cache.
	if (data.advances) {
		cacheFile.writeByte(0xFF);
		cacheFile.write(data.advances, (uint32)data.numCharacters);
	} else {
		cacheFile.writeByte(0);
	}
	if (data.boxes) {
		cacheFile.writeByte(0xFF);
		for (int i = 0; i < data.numCharacters; ++i) {
			const BdfBoundingBox &box = data.boxes[i];
			cacheFile.writeByte(box.width);
			cacheFile.writeByte(box.height);
			cacheFile.writeByte((byte)box.xOffset);
			cacheFile.writeByte((byte)box.yOffset);
		}
	} else {
		cacheFile.writeByte(0);
	}
	const bool ok = cacheFile.flush() && !cacheFile.err();
	cacheFile.close();
	return ok;
}

BdfFont *BdfFont::loadFromCache(Common::SeekableReadStream &stream) {
	char magic[4];
	if (stream.read(magic, 4) != 4 || memcmp(magic, "VTFC", 4) != 0)
		return nullptr;
	// Only version 1 is accepted. A wrong magic or version gives null without a warning.
	if (stream.readUint32BE() != 1 || stream.eos() || stream.err())
		return nullptr;

	BdfFontData data;
	memset(&data, 0, sizeof(data));
	data.maxAdvance = stream.readUint16BE();
	data.height = stream.readByte();
	data.defaultBox.width = stream.readByte();
	data.defaultBox.height = stream.readByte();
	data.defaultBox.xOffset = (int8)stream.readByte();
	data.defaultBox.yOffset = (int8)stream.readByte();
	data.ascent = stream.readByte();
	data.firstCharacter = stream.readUint16BE();
	data.defaultCharacter = stream.readSint16BE();
	data.numCharacters = stream.readUint16BE();
	if (stream.eos() || stream.err())
		return nullptr;
	if (data.numCharacters == 0) {
		warning("BdfFont::loadFromCache(): Requested to load 0 characters font");
		return nullptr;
	}

	OwnedArrays arrays;
	arrays.allocate(data.numCharacters, false, false);
	// The sizes are kept because the boxes come after the bitmaps in the stream, so they can only
	// be checked once the whole file is read.
	uint32 *sizes = new uint32[data.numCharacters]();
	const auto fail = [&]() -> BdfFont * {
		delete[] sizes;
		arrays.release();
		return nullptr;
	};
	for (int i = 0; i < data.numCharacters; ++i) {
		const uint32 size = stream.readUint32BE();
		if (stream.eos() || stream.err())
			return fail();
		if (!size)
			continue;
		// A glyph is at most 32 x 255 bytes; anything larger, or more than the file holds,
		// is damage and must not be allocated.
		if (size > 32 * 255 || size > stream.readableBound())
			return fail();
		sizes[i] = size;
		arrays.bitmaps[i] = new byte[size];
		if (stream.read(arrays.bitmaps[i], size) != size)
			return fail();
	}
	// A short read of either table is not tested on the spot; the end-of-stream test after both
	// catches it before the font is built.
	if (stream.readByte() == 0xFF && !stream.eos()) {
		arrays.advances = new byte[data.numCharacters];
		stream.read(arrays.advances, (uint32)data.numCharacters);
	}
	if (stream.readByte() == 0xFF && !stream.eos()) {
		arrays.boxes = new BdfBoundingBox[data.numCharacters];
		for (int i = 0; i < data.numCharacters; ++i) {
			arrays.boxes[i].width = stream.readByte();
			arrays.boxes[i].height = stream.readByte();
			arrays.boxes[i].xOffset = (int8)stream.readByte();
			arrays.boxes[i].yOffset = (int8)stream.readByte();
		}
	}
	if (stream.eos() || stream.err())
		return fail();
	// The glyphs are drawn by their boxes, so each byte count must match its box.
	for (int i = 0; i < data.numCharacters; ++i) {
		const uint32 expected = glyphBytes(arrays.boxes ? arrays.boxes[i] : data.defaultBox);
		// A size of 0 is a missing glyph and needs no check. One byte for an empty box is the
		// blank byte that cacheFontData writes.
		if (sizes[i] && sizes[i] != expected && !(expected == 0 && sizes[i] == 1))
			return fail();
	}
	// From here on fail must not be called, since it would free sizes again.
	delete[] sizes;

	// The size is not in the cache, so the height stands in for it, and scaleFont then works
	// relative to the height.
	data.size = data.height;
	data.bitmaps = arrays.bitmaps;
	data.advances = arrays.advances;
	data.boxes = arrays.boxes;
	return new BdfFont(data, DisposeAfterUse::YES);
}

BdfFont *BdfFont::scaleFont(const BdfFont *src, int newSize) {
	if (!src) {
		warning("BdfFont::scaleFont(): Empty font reference in scale font");
		return nullptr;
	}
	const BdfFontData &s = src->_data;
	if (s.size == 0) {
		warning("BdfFont::scaleFont(): Requested to scale 0 size font");
		return nullptr;
	}
	if (s.numCharacters == 0) {
		warning("BdfFont::scaleFont(): Requested to scale 0 characters font");
		return nullptr;
	}
	if (newSize <= 0) {
		warning("BdfFont::scaleFont(): Requested to scale to size %d", newSize);
		return nullptr;
	}

	// scale turns source distances into target ones and inv does the reverse. Going from size 12
	// to 6 they are 0.5 and 2.
	const float scale = (float)newSize / (float)s.size;
	const float inv = 1.0f / scale;
	const bool shrinking = newSize < s.size;
	BdfFontData data;
	memset(&data, 0, sizeof(data));
	data.ascent = clampInt(roundf(s.ascent * scale));
	data.maxAdvance = clampInt(roundf(s.maxAdvance * scale));
	data.height = clampInt(roundf(s.height * scale));
	data.size = clampInt(roundf(scale * s.size));
	data.defaultBox =
	    makeBox(clampInt(roundf(s.defaultBox.width * scale)), clampInt(roundf(s.defaultBox.height * scale)),
	            clampInt(roundf(s.defaultBox.xOffset * scale)), clampInt(roundf(s.defaultBox.yOffset * scale)));
	data.firstCharacter = s.firstCharacter;
	data.defaultCharacter = s.defaultCharacter;
	data.numCharacters = s.numCharacters;

	OwnedArrays arrays;
	arrays.allocate(s.numCharacters, s.advances != nullptr, s.boxes != nullptr);
	for (int i = 0; i < s.numCharacters; ++i) {
		if (arrays.boxes) {
			const BdfBoundingBox &b = s.boxes[i];
			const float left = b.xOffset, right = b.xOffset + b.width;
			// Rows are counted downwards from the top of the line and scaled about the baseline.
			// Edges round outwards so the box covers the scaled glyph. At scale 0.5, with ascent
			// 10 becoming 5, a box 5 x 7 at offset (1, 0) spans rows 3 to 10, which become 1 to 5,
			// and columns 1 to 6, which become 0 to 3: the new box is 3 x 4 at (0, 0).
			const float top = (float)s.ascent - b.yOffset - b.height, bottom = (float)s.ascent - b.yOffset;
			const int64 l = clampInt(floorf(left * scale)), r = clampInt(ceilf(right * scale));
			const int64 t = clampInt(floorf((top - s.ascent) * scale + data.ascent));
			const int64 bt = clampInt(ceilf((bottom - s.ascent) * scale + data.ascent));
			arrays.boxes[i] = makeBox((int)(r - l), (int)(bt - t), (int)l, (int)((int64)data.ascent - bt));
		}
		if (arrays.advances)
			arrays.advances[i] = (byte)clampInt(roundf(s.advances[i] * scale));
	}
	for (int i = 0; i < s.numCharacters; ++i) {
		const byte *srcBitmap = s.bitmaps[i];
		if (!srcBitmap)
			continue;
		// Sizes are taken from the stored box rather than from the edges computed above, so the
		// bitmap matches what drawChar will read. Without a box table the scaled default box
		// serves.
		const BdfBoundingBox &nb = arrays.boxes ? arrays.boxes[i] : data.defaultBox;
		const BdfBoundingBox &ob = s.boxes ? s.boxes[i] : s.defaultBox;
		const int srcPitch = (ob.width + 7) / 8, dstPitch = (nb.width + 7) / 8;
		const int64 srcLeft = ob.xOffset, srcRight = ob.xOffset + ob.width;
		const int64 srcTop = (int64)s.ascent - ob.yOffset - ob.height, srcBottom = (int64)s.ascent - ob.yOffset;
		// The bitmap starts blank, and at least one byte is allocated so that a glyph scaled to
		// nothing still counts as present.
		byte *bitmap = new byte[MAX(dstPitch * nb.height, 1)]();
		arrays.bitmaps[i] = bitmap;
		const int64 top = (int64)data.ascent - nb.yOffset - nb.height;
		auto bit = [&](int64 y, int64 x) { return (srcBitmap[y * srcPitch + (x >> 3)] & (0x80 >> (x & 7))) != 0; };
		// In the example above, the 4 target rows sample source offsets 0, 2, 4 and 6 by mapping
		// their centres back. Offset 1 then joins target row 0 or 1, whichever sampled row differs
		// from it in fewer pixels; on a tie its centre puts it in row 1.
		const SourceCells rows = sourceCells(
		    nb.height, srcTop, srcBottom, shrinking,
		    [&](int row) {
			    return (int64)clampInt(floorf(((float)(top + row) + 0.5f - data.ascent) * inv + s.ascent));
		    },
		    [&](int64 sy) {
			    return (int64)clampInt(floorf(((float)sy + 0.5f - s.ascent) * scale + data.ascent)) - top;
		    },
		    [&](int64 a, int64 b) {
			    int differing = 0;
			    for (int x = 0; x < ob.width; ++x)
				    differing += bit(a, x) != bit(b, x);
			    return differing;
		    });
		const SourceCells cols = sourceCells(
		    nb.width, srcLeft, srcRight, shrinking,
		    [&](int x) { return (int64)clampInt(floorf((nb.xOffset + x + 0.5f) * inv)); },
		    [&](int64 sx) { return (int64)clampInt(floorf(((float)sx + 0.5f) * scale)) - nb.xOffset; },
		    // A skipped column joins where its centre falls: the likeness rule would fill the
		    // counters of 'g' and 'a', whose columns differ less than their rows.
		    [](int64, int64) { return 0; });
		// A target pixel is inked when any source pixel in its rows and columns is, so thin
		// strokes survive shrinking; an empty row or column list leaves it blank.
		for (int row = 0; row < nb.height; ++row) {
			for (int x = 0; x < nb.width; ++x) {
				bool ink = false;
				for (int by : rows[row]) {
					for (int bx : cols[x])
						ink = ink || bit(by, bx);
				}
				if (ink)
					bitmap[row * dstPitch + (x >> 3)] |= (byte)(0x80 >> (x & 7));
			}
		}
	}
	data.bitmaps = arrays.bitmaps;
	data.advances = arrays.advances;
	data.boxes = arrays.boxes;
	// The strings are copied because the source font keeps its own and may be freed before the
	// scaled one.
	data.familyName = s.familyName ? copyString(s.familyName) : nullptr;
	data.slant = s.slant ? copyString(s.slant) : nullptr;
	return new BdfFont(data, DisposeAfterUse::YES);
}

} // namespace Graphics
