#include "graphics/fonts/macfont.h"

#include "common/debug.h"
#include "common/endian.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/fonts/byte_masks.h"
#include "graphics/managed_surface.h"
#include "graphics/surface.h"

#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

namespace Graphics {

namespace {

// Big-endian reads over the resource held in memory; a read past the end marks the cursor
// failed, so a caller checks once after a table instead of before every word.
class ResourceCursor {
public:
	explicit ResourceCursor(const Common::Array<byte> &data) : _data(data) {}

	bool seek(uint64 pos) {
		if (pos > _data.size())
			return fail();
		_pos = (uint32)pos;
		return true;
	}
	// Whether n more bytes are there, without reading them.
	bool has(uint64 n) const { return !_failed && n <= (uint64)_data.size() - _pos; }
	uint8 u8() {
		if (!has(1)) {
			fail();
			return 0;
		}
		return _data[_pos++];
	}
	uint16 u16() {
		const uint16 hi = u8();
		return (uint16)(hi << 8 | u8());
	}
	int16 s16() { return (int16)u16(); }
	uint32 u32() {
		const uint32 hi = u16();
		return hi << 16 | u16();
	}
	uint32 pos() const { return _pos; }
	bool failed() const { return _failed; }

private:
	bool fail() {
		_failed = true;
		return false;
	}

	const Common::Array<byte> &_data;
	uint32 _pos = 0;
	bool _failed = false;
};

// The whole resource, from the stream's start.
bool readResource(Common::SeekableReadStream &stream, Common::Array<byte> &out) {
	const int64 size = stream.size();
	if (size < 0 || size > 0x7FFFFFFF || !stream.seek(0))
		return false;
	out.resize((uint32)size);
	return size == 0 || stream.read(out.data(), (uint32)size) == (uint32)size;
}

// Table sizes are stored as count - 1, so an empty table stores -1.
inline uint32 storedCount(uint16 stored) {
	return stored == 0xFFFF ? 0 : (uint32)stored + 1;
}

// A 'FOND' resource as read, before it replaces what a family held.
struct FondRecord {
	uint16 flags = 0, famID = 0, firstChar = 0, lastChar = 0;
	int16 ascent = 0, descent = 0, leading = 0, widMax = 0;
	uint32 wTabOff = 0, kernOff = 0, stylOff = 0;
	uint16 property[9] = {}, intl[2] = {};
	uint16 version = 0;
	// Table sizes as stored (count - 1), but the style-width count is the count itself.
	uint16 numAssoc = 0, numOffsets = 0, numBBoxes = 0, numKerns = 0, styleWidthCount = 0;
	Common::Array<MacFontFamily::AsscEntry> assoc;
	Common::Array<uint32> offsets;
	Common::Array<MacFontFamily::BBoxEntry> bboxes;
	Common::Array<MacFontFamily::StyleWidthEntry> styleWidths;
	Common::Array<MacFontFamily::KernEntry> kerns;
};

// The family header, up to the association count.
bool readFondHeader(ResourceCursor &in, FondRecord &r) {
	r.flags = in.u16();
	r.famID = in.u16();
	r.firstChar = in.u16();
	r.lastChar = in.u16();
	r.ascent = in.s16();
	r.descent = in.s16();
	r.leading = in.s16();
	r.widMax = in.s16();
	r.wTabOff = in.u32();
	r.kernOff = in.u32();
	r.stylOff = in.u32();
	for (uint16 &p : r.property)
		p = in.u16();
	for (uint16 &i : r.intl)
		i = in.u16();
	r.version = in.u16();
	r.numAssoc = in.u16();
	if (in.failed()) {
		warning("MacFontFamily: FOND header is truncated");
		return false;
	}
	if (r.lastChar < r.firstChar) {
		warning("MacFontFamily: last character %d is below the first %d", r.lastChar, r.firstChar);
		return false;
	}
	debug(10, "flags: %x famid: %d first: %d last: %d", r.flags, r.famID, r.firstChar, r.lastChar);
	debug(10, "ascent: %g descent: %g, leading: %g, widmax: %g", r.ascent / 4096.0, r.descent / 4096.0,
	      r.leading / 4096.0, r.widMax / 4096.0);
	debug(10, "wtaboff: %d kernoff: %d styloff: %d", (int)r.wTabOff, (int)r.kernOff, (int)r.stylOff);
	if (debugLevelEnabled(10)) {
		debugNoNewline(10, "Extra width: ");
		for (uint16 p : r.property)
			debugNoNewline(10, "%d ", p);
		debug(10, " ");
	}
	debug(10, "version: %d", r.version);
	return true;
}

// Which sizes and styles exist under which resource ids.
bool readAssociations(ResourceCursor &in, FondRecord &r) {
	const uint32 count = storedCount(r.numAssoc);
	debug(10, "association cnt: %d", (int)count);
	if (!in.has(count * 6ULL)) {
		warning("MacFontFamily: association table beyond the resource");
		return false;
	}
	for (uint32 i = 0; i < count; ++i) {
		MacFontFamily::AsscEntry e;
		e._fontSize = in.u16();
		e._fontStyle = in.u16();
		e._fontID = in.u16();
		debug(10, "  size: %d style: %d id: %d", e._fontSize, e._fontStyle, e._fontID);
		r.assoc.push_back(e);
	}
	return true;
}

// A table's count as stored (count - 1) and the count; false, with the warning, when entries
// of that many bytes would run past the resource.
bool readTableCount(ResourceCursor &in, uint64 entryBytes, const char *table, uint16 &stored, uint32 &count) {
	stored = in.u16();
	count = storedCount(stored);
	if (in.failed() || !in.has(count * entryBytes)) {
		warning("MacFontFamily: %s table beyond the resource", table);
		return false;
	}
	return true;
}

bool readOffsets(ResourceCursor &in, FondRecord &r) {
	uint32 count;
	if (!readTableCount(in, 4, "offset", r.numOffsets, count))
		return false;
	debugNoNewline(10, "offset cnt: %d, OFF: ", (int)count);
	for (uint32 i = 0; i < count; ++i) {
		r.offsets.push_back(in.u32());
		debugNoNewline(10, "%d ", (int)r.offsets.back());
	}
	debug(10, " ");
	return true;
}

bool readBoundingBoxes(ResourceCursor &in, FondRecord &r) {
	uint32 count;
	if (!readTableCount(in, 10, "bounding-box", r.numBBoxes, count))
		return false;
	debug(10, "num BBoxes: %d", (int)count);
	for (uint32 i = 0; i < count; ++i) {
		MacFontFamily::BBoxEntry b;
		b._style = in.u16();
		b._left = in.s16();
		b._bottom = in.s16();
		b._right = in.s16();
		b._top = in.s16();
		debug(10, "style: %d left: %g bottom: %g right: %g top: %g", b._style, b._left / 4096.0, b._bottom / 4096.0,
		      b._right / 4096.0, b._top / 4096.0);
		r.bboxes.push_back(b);
	}
	return true;
}

// Per style, the widths of ffFirstChar to ffLastChar + 2, at wTabOff.
bool readStyleWidths(ResourceCursor &in, FondRecord &r) {
	const uint32 widths = (uint32)(r.lastChar - r.firstChar) + 3;
	in.seek(r.wTabOff);
	uint16 stored;
	uint32 entries;
	if (!readTableCount(in, 2 + widths * 2ULL, "style-width", stored, entries))
		return false;
	r.styleWidthCount = (uint16)entries;
	debug(10, "style widths entries: %d", (int)entries);
	for (uint32 i = 0; i < entries; ++i) {
		MacFontFamily::StyleWidthEntry e;
		e._style = in.u16();
		e._widths.resize(widths);
		for (uint32 c = 0; c < widths; ++c)
			e._widths[c] = in.u16();
		r.styleWidths.push_back(std::move(e));
	}
	return true;
}

// Per style, the kerning pairs at kernOff, also kept in a map by first << 8 | second (a later
// duplicate replaces an earlier one).
bool readKerning(ResourceCursor &in, FondRecord &r) {
	in.seek(r.kernOff);
	uint32 count;
	// Entries differ in size: each is checked as it comes.
	if (!readTableCount(in, 0, "kerning", r.numKerns, count))
		return false;
	debug(10, "kern entries: %d", (int)count);
	for (uint32 i = 0; i < count; ++i) {
		MacFontFamily::KernEntry e;
		e._style = in.u16();
		e._entryLength = in.u16();
		if (in.failed() || !in.has(e._entryLength * 4ULL)) {
			warning("MacFontFamily: kerning table beyond the resource");
			return false;
		}
		debug(10, "  style: %x kernpairs: %u", e._style, e._entryLength);
		for (uint32 p = 0; p < e._entryLength; ++p) {
			MacFontFamily::KernPair k;
			k._firstChar = in.u8();
			k._secondChar = in.u8();
			k._distance = in.s16();
			e._kernTable.push_back(k);
			e._subtable.setVal((uint16)(k._firstChar << 8 | k._secondChar), k._distance);
		}
		r.kerns.push_back(std::move(e));
	}
	return true;
}

} // namespace

// ---- MacFontFamily --------------------------------------------------------------------

MacFontFamily::MacFontFamily(const Common::String &name) : _name(name) {}

MacFontFamily::~MacFontFamily() {}

void MacFontFamily::clearTables() {
	_ffAssocEntries.clear();
	_ffOffsets.clear();
	_ffBBoxes.clear();
	_ffKernEntries.clear();
	_ffStyleWidths.clear();
}

bool MacFontFamily::load(Common::SeekableReadStream &stream) {
	Common::Array<byte> data;
	if (!readResource(stream, data)) {
		warning("MacFontFamily: cannot read the FOND resource");
		return false;
	}
	ResourceCursor in(data);
	FondRecord r;
	if (!readFondHeader(in, r) || !readAssociations(in, r))
		return false;
	// The further tables are there only when one of the three offsets is set. The
	// style-mapping table at stylOff names the outline fonts; nothing here needs it.
	if (r.wTabOff || r.stylOff || r.kernOff) {
		if (!readOffsets(in, r) || !readBoundingBoxes(in, r))
			return false;
		if (r.wTabOff && !readStyleWidths(in, r))
			return false;
		if (r.kernOff && !readKerning(in, r))
			return false;
	}

	// The family changes only once the whole resource has been read.
	_ffFlags = r.flags;
	_ffFamID = r.famID;
	_ffFirstChar = r.firstChar;
	_ffLastChar = r.lastChar;
	_ffAscent = r.ascent;
	_ffDescent = r.descent;
	_ffLeading = r.leading;
	_ffWidMax = r.widMax;
	_ffWTabOff = r.wTabOff;
	_ffKernOff = r.kernOff;
	_ffStylOff = r.stylOff;
	memcpy(_ffProperty, r.property, sizeof(_ffProperty));
	memcpy(_ffIntl, r.intl, sizeof(_ffIntl));
	_ffVersion = r.version;
	_ffNumAssoc = r.numAssoc;
	_ffAssocEntries = std::move(r.assoc);
	_ffNumOffsets = r.numOffsets;
	_ffOffsets = std::move(r.offsets);
	_ffNumBBoxes = r.numBBoxes;
	_ffBBoxes = std::move(r.bboxes);
	_ffNumKerns = r.numKerns;
	_ffKernEntries = std::move(r.kerns);
	_ffStyleWidthCount = r.styleWidthCount;
	_ffStyleWidths = std::move(r.styleWidths);
	return true;
}

int MacFontFamily::getKerning(int style, int left, int right) const {
	// Pairs are of single-byte codes; a wider code must not alias one of them.
	if (left < 0 || left > 0xFF || right < 0 || right > 0xFF)
		return 0;
	const uint16 key = (uint16)(((uint32)left << 8) | ((uint32)right & 0xFF));
	for (const KernEntry &e : _ffKernEntries) {
		if (e._style != style)
			continue;
		int16 d;
		if (e._subtable.tryGetVal(key, d))
			return d;
	}
	return 0;
}

int MacFontFamily::getStyleWidth(int style, uint32 chr) const {
	for (const StyleWidthEntry &e : _ffStyleWidths) {
		if (e._style != style)
			continue;
		if (chr < _ffFirstChar || chr > _ffLastChar || chr - _ffFirstChar >= e._widths.size())
			return -1;
		return e._widths[chr - _ffFirstChar];
	}
	return -1;
}

// ---- MacFONTFont ----------------------------------------------------------------------

MacFONTFont::MacFONTFont() {}

MacFONTFont::MacFONTFont(const MacFONTdata &data) : _data(data) {}

MacFONTFont::~MacFONTFont() {}

bool MacFONTFont::loadFont(Common::SeekableReadStream &stream, MacFontFamily *family, int size, int style) {
	Common::Array<byte> data;
	if (!readResource(stream, data)) {
		warning("MacFONTFont: cannot read the font resource");
		return false;
	}
	ResourceCursor in(data);
	MacFONTdata d;
	d.family = family;
	d.size = size;
	d.style = style;
	d.slant = 0;

	d.fontType = in.u16();
	d.firstChar = in.u16();
	d.lastChar = in.u16();
	d.maxWidth = in.u16();
	d.kernMax = in.s16();
	d.nDescent = in.s16();
	d.fRectWidth = in.u16();
	d.fRectHeight = in.u16();
	const uint16 owTLoc = in.u16();
	d.ascent = in.u16();
	d.descent = in.u16();
	d.leading = in.u16();
	const uint16 rowWords = in.u16();
	if (in.failed()) {
		warning("MacFONTFont: font header is truncated");
		return false;
	}
	if (d.fontType & 0x0C) {
		warning("MacFONTFont: %dbpp fonts are not supported", 1 << ((d.fontType >> 2) & 3));
		return false;
	}
	if (d.lastChar < d.firstChar) {
		warning("MacFONTFont: last character %d is below the first %d", d.lastChar, d.firstChar);
		return false;
	}
	// A positive nDescent holds the high word of the table's word offset.
	d.owTLoc = 16 + 2 * ((uint32)owTLoc | (d.nDescent > 0 ? (uint32)d.nDescent << 16 : 0));
	d.rowBytes = (uint32)rowWords * 2;
	d.strikeRows = d.fRectHeight;
	const uint32 count = (uint32)(d.lastChar - d.firstChar) + 1;

	const uint64 strikeSize = (uint64)d.rowBytes * d.fRectHeight;
	if (!in.has(strikeSize)) {
		warning("MacFONTFont: the strike is beyond the resource");
		return false;
	}
	d.strike.resize((size_t)strikeSize);
	if (strikeSize)
		memcpy(d.strike.data(), data.data() + in.pos(), (size_t)strikeSize);
	in.seek(in.pos() + strikeSize);

	if (!in.has((count + 2) * 2ULL)) {
		warning("MacFONTFont: the location table is beyond the resource");
		return false;
	}
	const uint64 strikeBits = (uint64)d.rowBytes * 8;
	Common::Array<uint16> loc;
	loc.resize(count + 2);
	for (uint32 i = 0; i < count + 2; ++i) {
		loc[i] = in.u16();
		if (loc[i] > strikeBits || (i > 0 && loc[i] < loc[i - 1])) {
			warning("MacFONTFont: the location table points beyond the strike");
			return false;
		}
	}

	if (!in.seek(d.owTLoc) || !in.has((count + 1) * 2ULL)) {
		warning("MacFONTFont: the offset/width table is beyond the resource");
		return false;
	}
	const bool widthTable = d.fontType & 2, heightTable = d.fontType & 1;
	// The optional tables follow the offset/width table and its terminator.
	const uint64 optional = (widthTable ? count * 2ULL : 0) + (heightTable ? count * 2ULL : 0);
	if ((widthTable || heightTable) && !in.has((count + 2) * 2ULL + optional)) {
		warning("MacFONTFont: the glyph tables are beyond the resource");
		return false;
	}

	// Entries that an earlier load filled survive where this one has a missing character.
	d.glyphs = _data.glyphs;
	d.glyphs.resize(count);
	for (uint32 i = 0; i < count; ++i) {
		d.glyphs[i].bitmapOffset = loc[i];
		d.glyphs[i].bitmapWidth = (uint16)(loc[i + 1] - loc[i]);
	}
	d.defaultChar = _data.defaultChar;
	d.defaultChar.bitmapOffset = loc[count];
	d.defaultChar.bitmapWidth = (uint16)(loc[count + 1] - loc[count]);

	for (uint32 i = 0; i <= count; ++i) {
		const uint8 o = in.u8(), w = in.u8();
		MacGlyph &g = i < count ? d.glyphs[i] : d.defaultChar;
		if (i < count && o == 0xFF && w == 0xFF)
			continue; // missing
		g.kerningOffset = d.kernMax + o;
		g.width = w;
	}

	if (widthTable || heightTable)
		in.u16(); // the terminator
	if (widthTable) {
		warning("Skipping glyph-width table");
		for (uint32 i = 0; i < count; ++i)
			d.glyphs[i].widthEntry = in.u16();
	}
	if (heightTable && count > 0)
		for (uint32 i = 0; i < count; ++i)
			d.glyphs[i].height = in.u16();

	_data = std::move(d);
	return true;
}

const MacGlyph *MacFONTFont::lookupGlyph(uint32 chr) const {
	if (_data.glyphs.empty())
		return nullptr;
	if (chr < _data.firstChar || chr > _data.lastChar || chr - _data.firstChar >= _data.glyphs.size())
		return &_data.defaultChar;
	return &_data.glyphs[chr - _data.firstChar];
}

int MacFONTFont::getCharWidth(uint32 chr) const {
	const MacGlyph *g = lookupGlyph(chr);
	return g ? g->width : _data.maxWidth;
}

int MacFONTFont::getKerningOffset(uint32 left, uint32 right) const {
	if (!_data.family)
		return 0;
	const int d = _data.family->getKerning(_data.style, (int)left, (int)right);
	return (int)(d * _data.size * (1.0 / 4096));
}

namespace {

// A whole word is copied inline; only a glyph's last few pixels a row call the C library.
inline void copyPixels(void *dst, const void *src, int n) {
	if (n == 8)
		memcpy(dst, src, 8);
	else
		memcpy(dst, src, (size_t)n);
}

// Sets to color the n bytes at out whose strike bits, from bit on, are set, eight at a time;
// strike bytes at rowBytes or beyond count as clear.
void drawStrikeBits(const byte *strike, uint32 rowBytes, uint32 bit, byte *out, int n, byte color) {
	const uint64 ink = 0x0101010101010101ULL * color;
	for (int i = 0; i < n; i += 8, bit += 8) {
		const uint32 at = bit >> 3;
		const uint32 hi = at < rowBytes ? strike[at] : 0, lo = at + 1 < rowBytes ? strike[at + 1] : 0;
		const int count = MIN(n - i, 8);
		// The bits of the next count pixels, the first in the high bit.
		const uint64 mask = kByteMasks.spread[((hi << 8 | lo) << (bit & 7) >> 8) & (0xFF00u >> count) & 0xFF];
		uint64 v = 0;
		copyPixels(&v, out + i, count);
		v = (v & ~mask) | (ink & mask);
		copyPixels(out + i, &v, count);
	}
}

} // namespace

void MacFONTFont::drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	assert(dst);
	assert(dst->format.bytesPerPixel == 1 || dst->format.bytesPerPixel == 2 || dst->format.bytesPerPixel == 4);
	if (dst->w < x || dst->h < y || _data.glyphs.empty())
		return;
	const MacGlyph *g = lookupGlyph(chr);
	if (!g || g->width == 0 || x + g->bitmapWidth < 0 || y + _data.fRectHeight < 0)
		return;
	if (_data.slant == 0)
		x += g->kerningOffset;
	if (dst->w <= x)
		return;

	// An underlined styled glyph draws its underline under the gap its kerning leaves.
	if ((_data.slant & kMacFontUnderline) && g->kerningOffset != 0) {
		const int r = y + _data.ascent + 2;
		if (r >= 0 && r < dst->h)
			for (int k = MAX(x - g->kerningOffset, 0); k < x && k < dst->w; ++k)
				dst->setPixel(k, r, color);
	}

	const int rows = MIN<int>(_data.fRectHeight, _data.strikeRows);
	const int yEnd = MIN(rows, dst->h - y), xEnd = MIN<int>(g->bitmapWidth, dst->w - x);
	// A byte surface takes eight pixels at a time, unless the bit position wraps inside the glyph.
	if (dst->format.bytesPerPixel == 1 && g->bitmapOffset + xEnd <= 0x10000) {
		const int xBegin = MAX(-x, 0);
		for (int j = MAX(-y, 0); j < yEnd; ++j)
			drawStrikeBits(_data.strike.data() + (size_t)j * _data.rowBytes, _data.rowBytes,
			               (uint32)g->bitmapOffset + xBegin, (byte *)dst->getBasePtr(x + xBegin, y + j), xEnd - xBegin,
			               (byte)color);
		return;
	}
	for (int j = MAX(-y, 0); j < yEnd; ++j) {
		const byte *row = _data.strike.data() + (size_t)j * _data.rowBytes;
		for (int i = MAX(-x, 0); i < xEnd; ++i) {
			const uint16 bit = (uint16)(g->bitmapOffset + i);
			if ((uint32)(bit >> 3) >= _data.rowBytes)
				continue;
			if (row[bit >> 3] & (0x80 >> (bit & 7)))
				dst->setPixel(x + i, y + j, color);
		}
	}
}

void MacFONTFont::drawStrikeRun(ManagedSurface *dst, uint32 color, int x, int y, int count) const {
	assert(dst);
	Surface &s = dst->rawSurface();
	assert(s.format.bytesPerPixel == 1 || s.format.bytesPerPixel == 2 || s.format.bytesPerPixel == 4);
	for (int r = 0; r < _data.strikeRows; ++r) {
		if (y + r < 0 || y + r >= s.h)
			continue;
		const byte *row = _data.strike.data() + (size_t)r * _data.rowBytes;
		for (int k = 0; k < count; ++k) {
			const uint32 bit = 64 + (uint32)k;
			if ((bit >> 3) >= _data.rowBytes)
				break;
			if (x + k >= 0 && x + k < s.w && (row[bit >> 3] & (0x80 >> (bit & 7))))
				s.setPixel(x + k, y + r, color);
		}
	}
}

// ---- Scaling and styles --------------------------------------------------------------

namespace {

// The scaling passes handle 16 scratch pixels at a time as a vector of bytes: a row of a glyph
// costs a branch or two, where a test per pixel made the fuzz build trace a dozen.
const int kLanes = 16;
typedef byte Pixels __attribute__((vector_size(kLanes)));

inline Pixels loadPixels(const byte *p) {
	Pixels v;
	memcpy(&v, p, sizeof(v));
	return v;
}
inline void storePixels(byte *p, Pixels v) {
	memcpy(p, &v, sizeof(v));
}
inline Pixels splat(byte b) {
	return Pixels{} + b;
}
// 0xFF in lanes 0 .. n - 1, for any n.
inline Pixels firstLanes(int n) {
	static const Pixels kIndex = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
	return (Pixels)(kIndex < splat((byte)CLIP(n, 0, kLanes)));
}
// The lanes as two little-endian words, lane 8 * i + j in byte j of word i.
inline void laneWords(Pixels v, uint64 (&q)[2]) {
	byte b[kLanes];
	memcpy(b, &v, sizeof(b));
	q[0] = READ_LE_UINT64(b);
	q[1] = READ_LE_UINT64(b + 8);
}
// The highest lane that is not 0, or -1.
inline int topLane(Pixels v) {
	uint64 q[2];
	laneWords(v, q);
	if (q[1])
		return 8 + ((63 - __builtin_clzll(q[1])) >> 3);
	return q[0] ? (63 - __builtin_clzll(q[0])) >> 3 : -1;
}

const Pixels kOn = splat(1);
// Every lane but the first: lane 0 of a load one pixel left of column 0 is not the row's.
const Pixels kNotFirst = ~firstLanes(1);

// One glyph image as bytes 0 and 1; reads outside count as 0, writes outside are dropped.
// A damaged font's scratch can be a million pixels while each glyph uses a corner of it:
// everything outside the top-left usedW x usedH box is 0, so clears and scans stop there
// (the box may be larger than the ink, never smaller). A vector's worth of bytes before the
// first row and after the last lets a vector be read or written at any pixel.
struct Scratch {
	const int w, h;
	int usedW = 0, usedH = 0;
	std::vector<byte> store;
	Scratch(int width, int height) : w(width), h(height), store((size_t)w * h + 2 * kLanes, 0) {}

	byte *row(int y) { return store.data() + kLanes + (size_t)y * w; }
	const byte *row(int y) const { return store.data() + kLanes + (size_t)y * w; }
	byte get(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : row(y)[x]; }
	void set(int x, int y, byte v) {
		if (x >= 0 && y >= 0 && x < w && y < h) {
			row(y)[x] = v;
			if (v)
				grow(x + 1, y + 1);
		}
	}
	// The used box covers at least the top-left w x h.
	void grow(int width, int height) {
		usedW = MAX(usedW, MIN(width, w));
		usedH = MAX(usedH, MIN(height, h));
	}
	// Pixels x .. x + 15 of row y take v where mask is set.
	void put(int x, int y, Pixels v, Pixels mask) {
		byte *p = row(y) + x;
		storePixels(p, (loadPixels(p) & ~mask) | (v & mask));
	}
	void clear() {
		for (int y = 0; y < usedH; ++y)
			memset(row(y), 0, usedW);
		usedW = usedH = 0;
	}
	// The top-left w x h box, for code that draws into it directly.
	Surface region(int width, int height) {
		width = CLIP(width, 0, w);
		height = CLIP(height, 0, h);
		grow(width, height);
		Surface s;
		s.init((int16)width, (int16)height, (int16)w, row(0), PixelFormat::createFormatCLUT8());
		return s;
	}
	// Clears everything outside the w x h box at the top left.
	void clearOutside(int width, int height) {
		width = CLIP(width, 0, w);
		height = CLIP(height, 0, h);
		for (int y = 0; y < usedH; ++y) {
			const int from = y < height ? width : 0;
			if (from < usedW)
				memset(row(y) + from, 0, usedW - from);
		}
		usedW = MIN(usedW, width);
		usedH = MIN(usedH, height);
	}
	void copyFrom(const Scratch &o) {
		const int cw = MAX(usedW, o.usedW), ch = MAX(usedH, o.usedH);
		for (int y = 0; y < ch; ++y)
			memcpy(row(y), o.row(y), cw);
		usedW = o.usedW;
		usedH = o.usedH;
	}
};

// dst[0 .. n) |= src[0 .. n); both have a vector to spare after n.
void orPixels(byte *dst, const byte *src, int n) {
	for (int x = 0; x < n; x += kLanes)
		storePixels(dst + x, loadPixels(dst + x) | (loadPixels(src + x) & firstLanes(n - x)));
}

// Bold: each pixel of the first n columns of the first rows also takes its left neighbour's
// ink. Right to left, so each vector reads its left neighbours before they change.
void boldStep(Scratch &a, int n, int rows) {
	n = MIN(n, a.w);
	rows = MIN(rows, a.usedH);
	for (int y = 0; y < rows; ++y) {
		const byte *r = a.row(y);
		for (int x = (n - 1) & ~(kLanes - 1); x >= 0; x -= kLanes) {
			const Pixels left = loadPixels(r + x - 1) & (x == 0 ? kNotFirst : ~Pixels{});
			a.put(x, y, loadPixels(r + x) | left, firstLanes(n - x));
		}
	}
	a.grow(n, 0);
}

// Italic: the first width columns of each row moved right by half its height above the base.
void italicStep(const Scratch &a, Scratch &b, int width, int height) {
	const int n = MIN(width, a.usedW);
	for (int y = 0; y < MIN(height, a.usedH); ++y) {
		const int shift = (height - 1 - y) / 2;
		const int count = MIN(n, b.w - shift);
		if (count > 0) {
			memcpy(b.row(y) + shift, a.row(y), count);
			b.grow(shift + count, y + 1);
		}
	}
}

// The one-pixel ring around the glyph in src, moved one column right, into dst (cleared). A
// pixel is on the ring when it is off in src and one of its eight neighbours is on, that is,
// when the 3x3 box around it holds ink: each row ORs three source rows once, then three
// columns and the centre.
void outlineStep(const Scratch &src, Scratch &dst, MacGlyph &g, int height) {
	g.width += 1;
	g.bitmapWidth += 2;
	const int w = g.bitmapWidth;
	// box[i]: the OR of the three source rows at column i - 2; center[i]: the source row at
	// column i - 1; for columns -2 .. w - 1 and a vector to spare.
	const size_t span = (size_t)w + 2 * kLanes;
	std::vector<byte> boxStore(span), centerStore(span);
	byte *box = boxStore.data(), *center = centerStore.data();
	const int cols = MIN(w, src.usedW), n = MIN(w, dst.w);
	for (int y = 0; y <= height + 1 && y < dst.h; ++y) {
		memset(box, 0, span);
		memset(center, 0, span);
		for (int sy = MAX(y - 1, 0); sy <= y + 1 && sy < src.usedH; ++sy)
			orPixels(box + 2, src.row(sy), cols);
		if (y < src.usedH)
			memcpy(center + 1, src.row(y), cols);
		for (int x = 0; x < n; x += kLanes) {
			const Pixels ring = loadPixels(box + x) | loadPixels(box + x + 1) | loadPixels(box + x + 2);
			dst.put(x, y, ring & ~loadPixels(center + x) & kOn, firstLanes(n - x));
		}
	}
	dst.grow(n, height + 2);
}

// One pixel right of the rightmost ink of each row, one below the lowest ink of each column.
void shadowStep(Scratch &b, MacGlyph &g, int height) {
	g.bitmapWidth += 1;
	g.width += 1;
	for (int y = 0; y <= height + 1 && y < b.h; ++y) {
		// The rightmost x in 1 .. last that is off with ink on its left.
		const int last = MIN(b.w - 1, b.usedW);
		const byte *r = b.row(y);
		for (int x = last & ~(kLanes - 1); x >= 0; x -= kLanes) {
			const Pixels edge = loadPixels(r + x - 1) & ~loadPixels(r + x) & kOn & firstLanes(last - x + 1) &
			                    (x == 0 ? kNotFirst : ~Pixels{});
			const int lane = topLane(edge);
			if (lane >= 0) {
				b.set(x + lane, y, 1);
				break;
			}
		}
	}
	// Each column's lowest y in 1 .. last that is off with ink above; columns are independent,
	// so a vector of them goes at once, each stopping at its first.
	const int n = MIN<int>(g.bitmapWidth, b.w), last = MIN(b.h - 1, b.usedH);
	std::vector<Pixels> done((size_t)(n + kLanes - 1) / kLanes, Pixels{});
	for (int y = last; y >= 1; --y)
		for (int x = 0; x < n; x += kLanes) {
			Pixels &d = done[(size_t)x / kLanes];
			const Pixels v = loadPixels(b.row(y) + x);
			const Pixels edge = loadPixels(b.row(y - 1) + x) & ~v & ~d & kOn & firstLanes(n - x);
			storePixels(b.row(y) + x, v | edge);
			d |= edge;
		}
	if (last >= 1)
		b.grow(n, last + 1);
}

// Ors the first n pixels of a scratch row into a strike row from its byte first on, eight
// pixels to a byte, the leftmost in the high bit; bytes at limit or beyond are dropped.
void packRow(const byte *pixels, int n, byte *strike, uint32 first, uint32 limit) {
	for (int x = 0; x < n; x += kLanes) {
		uint64 q[2];
		laneWords(loadPixels(pixels + x) & kOn & firstLanes(n - x), q);
		for (int i = 0; i < 2; ++i) {
			const uint32 at = first + (uint32)x / 8 + (uint32)i;
			if (at < limit)
				strike[at] |= (byte)((q[i] * 0x8040201008040201ULL) >> 56);
		}
	}
}

// Limits that keep the scratch surfaces' 16-bit sides and the work per glyph bounded.
const int kMaxScaledSize = 16000;
const int64 kMaxScratchPixels = 1 << 20;

// Scaled metrics truncate toward zero, as the font's own sizes do.
inline int scaled(int v, float scale) {
	return (int)((float)v * scale);
}

} // namespace

MacFONTFont *MacFONTFont::scaleFont(const MacFONTFont *src, int newSize, int slant) {
	if (!src) {
		warning("Empty font reference in scale font");
		return nullptr;
	}
	const MacFONTdata &s = src->_data;
	if (s.size == 0) {
		warning("Requested to scale 0 size font");
		return nullptr;
	}
	if (newSize <= 0 || s.size < 0) {
		warning("MacFONTFont: cannot scale a %d size font to size %d", s.size, newSize);
		return nullptr;
	}
	if (newSize > kMaxScaledSize) {
		warning("MacFONTFont: font scaled to size %d is too large", newSize);
		return nullptr;
	}
	const float scale = (float)newSize / (float)s.size;
	const bool bold = slant & kMacFontBold, italic = slant & kMacFontItalic, underline = slant & kMacFontUnderline,
	           outline = slant & kMacFontOutline, shadow = slant & kMacFontShadow;

	MacFONTdata d;
	d.fontType = s.fontType;
	d.firstChar = s.firstChar;
	d.lastChar = s.lastChar;
	d.owTLoc = s.owTLoc;
	d.maxWidth = (uint16)scaled(s.maxWidth, scale);
	d.kernMax = (int16)scaled(s.kernMax, scale);
	d.nDescent = (int16)scaled(s.nDescent, scale);
	d.fRectWidth = (uint16)(int)((float)s.fRectWidth * scale + 2.0f * s.lastChar);
	d.ascent = (uint16)scaled(s.ascent, scale);
	d.descent = (uint16)scaled(s.descent, scale);
	d.leading = (uint16)scaled(s.leading, scale);
	d.family = s.family;
	d.style = s.style;
	d.size = newSize;
	d.slant = slant;

	// Extra strike columns and rows that the styles draw into.
	int64 height = (int64)((float)s.fRectHeight * scale);
	int extra = bold ? 1 : 0;
	if (outline || shadow) {
		height += 2;
		if (outline)
			extra += 2;
		if (shadow)
			extra += outline ? 2 : 3;
	} else if (underline) {
		// The underline goes two rows below the baseline row; keep that row inside the strike.
		height = MAX<int64>(d.ascent + 3, height);
	}
	if (italic)
		extra += (int)((height - 1) / 2);
	// Advance pixels the styles add, which must still fit the glyphs' 8-bit widths.
	const int widen = (bold ? 1 : 0) + (outline || shadow ? 1 : 0) + (shadow ? (outline ? 2 : 1) : 0) +
	                  ((slant & kMacFontExtend) ? 1 : 0);

	const uint32 count = s.glyphs.size();
	int maxSrcWidth = 0, maxNewWidth = 0;
	for (uint32 i = 0; i <= count; ++i) {
		const MacGlyph &g = i < count ? s.glyphs[i] : s.defaultChar;
		maxSrcWidth = MAX<int>(maxSrcWidth, MAX<int>(g.width, g.bitmapWidth));
		maxNewWidth = MAX(maxNewWidth, scaled(g.width, scale));
	}
	if (height > 0x7FFF || maxNewWidth + widen > 255) {
		warning("MacFONTFont: font scaled to size %d is too large", newSize);
		return nullptr;
	}
	const int H = (int)height;
	// Room for the source glyph as drawn, the styled result and the rows below it.
	const int scratchW = MAX(maxSrcWidth, maxNewWidth + extra + 4);
	const int scratchH = MAX<int>(s.fRectHeight, H + 3);
	if (scratchW > 0x7FFF || scratchH > 0x7FFF || (int64)scratchW * scratchH > kMaxScratchPixels) {
		warning("MacFONTFont: font scaled to size %d is too large", newSize);
		return nullptr;
	}
	d.fRectHeight = (uint16)H;
	d.strikeRows = (uint16)H;

	// The strike: each glyph's slot is its width and the style's columns, in whole bytes.
	uint32 total = 0;
	d.glyphs.resize(count);
	for (uint32 i = 0; i <= count; ++i) {
		const MacGlyph &sg = i < count ? s.glyphs[i] : s.defaultChar;
		MacGlyph &g = i < count ? d.glyphs[i] : d.defaultChar;
		const uint8 w = (uint8)scaled(sg.width, scale);
		g.width = w;
		g.bitmapWidth = w;
		g.kerningOffset = scaled(sg.kerningOffset, scale);
		g.bitmapOffset = (uint16)total;
		total += (uint32)(extra + w + 7) & ~7u;
		if (total > 0xFFFF) {
			warning("MacFONTFont: font scaled to size %d does not fit a strike", newSize);
			return nullptr;
		}
	}
	d.rowBytes = total / 8;
	d.strike.resize((size_t)d.rowBytes * (uint32)H, 0);

	Scratch a(scratchW, scratchH), b(scratchW, scratchH);
	std::vector<int> coverage((size_t)MAX(maxNewWidth, 1) * (size_t)MAX(H, 1), 0);

	for (uint32 i = 0; i <= count; ++i) {
		const MacGlyph &sg = i < count ? s.glyphs[i] : s.defaultChar;
		MacGlyph &g = i < count ? d.glyphs[i] : d.defaultChar;
		// The source draws its kerning offset into the cell; start its bitmap at column 0 so
		// the offset is not applied twice when the scaled glyph is drawn.
		const int drawX = s.slant == 0 ? -sg.kerningOffset : 0;
		// The source glyph is read from its sg.width x fRectHeight cell and the result written
		// to the new bitmapWidth x H one; what it draws beyond both is cleared below anyway.
		a.clear();
		Surface cell = a.region(MAX<int>(sg.width, g.bitmapWidth), MAX<int>(s.fRectHeight, H));
		src->resampleGlyph(&cell, coverage.data(), (int)coverage.size(), g.bitmapWidth, H, drawX, 0,
		                   (s.fRectHeight * sg.width) >> 2, (uint32)s.firstChar + i, s.fRectHeight, sg.width, scale);
		// What the source drew outside the resampled box is not part of the glyph.
		a.clearOutside(g.bitmapWidth, H);

		if (bold) {
			g.width += 1;
			g.bitmapWidth += 1;
			boldStep(a, g.bitmapWidth, H);
		}
		if (italic) {
			b.clear();
			italicStep(a, b, g.width, H);
			g.bitmapWidth += (H - 1) / 2;
			g.kerningOffset -= (H - 1) / 4;
			a.copyFrom(b);
		}
		if (underline) {
			if (g.width == g.kerningOffset)
				g.kerningOffset = 0;
			const int r = d.ascent + 2, n = MIN<int>(g.width, a.w);
			if (r < a.h && n > 0) {
				memset(a.row(r), 1, n);
				a.grow(n, r + 1);
			}
		}
		if (outline || shadow) {
			// A shadow is drawn as an outline pushed right and down.
			b.clear();
			outlineStep(a, b, g, H);
			const int passes = shadow ? (outline ? 2 : 1) : 0;
			for (int p = 0; p < passes; ++p)
				shadowStep(b, g, H);
			a.copyFrom(b);
		}
		if (slant & kMacFontCondense)
			g.width = g.width ? g.width - 1 : 0; // a missing glyph stays missing
		if (slant & kMacFontExtend)
			g.width += 1;

		// Each glyph's slot starts on a whole byte.
		for (int y = 0; y < MIN(H, a.usedH); ++y)
			packRow(a.row(y), MIN<int>(g.bitmapWidth, a.w), d.strike.data() + (size_t)y * d.rowBytes,
			        (uint32)g.bitmapOffset / 8, d.rowBytes);
	}
	return new MacFONTFont(d);
}

} // namespace Graphics
