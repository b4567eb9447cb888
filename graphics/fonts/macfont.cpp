#include "graphics/fonts/macfont.h"

#include "common/debug.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"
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
	d.strike.resize((uint32)strikeSize);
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

// One glyph image as bytes 0 and 1; reads outside count as 0, writes outside are dropped.
// A damaged font's scratch can be a million pixels while each glyph uses a corner of it:
// everything outside the top-left usedW x usedH box is 0, so clears and scans stop there.
struct Scratch {
	Surface s;
	int usedW = 0, usedH = 0;
	Scratch(int w, int h) { s.create((int16)w, (int16)h, PixelFormat::createFormatCLUT8()); }
	~Scratch() { s.free(); }
	// The pixels are addressed directly: scaling a font reads each glyph's pixels a dozen times.
	byte get(int x, int y) const {
		return (x < 0 || y < 0 || x >= s.w || y >= s.h) ? 0 : ((const byte *)s.getPixels())[y * s.pitch + x];
	}
	void set(int x, int y, byte v) {
		if (x >= 0 && y >= 0 && x < s.w && y < s.h) {
			((byte *)s.getPixels())[y * s.pitch + x] = v;
			if (v) {
				usedW = MAX(usedW, x + 1);
				usedH = MAX(usedH, y + 1);
			}
		}
	}
	const byte *row(int y) const { return (const byte *)s.getBasePtr(0, y); }
	void clear() {
		for (int y = 0; y < usedH; ++y)
			memset(s.getBasePtr(0, y), 0, usedW);
		usedW = usedH = 0;
	}
	// The top-left w x h box, for code that draws into it directly.
	Surface region(int w, int h) {
		w = CLIP(w, 0, (int)s.w);
		h = CLIP(h, 0, (int)s.h);
		usedW = MAX(usedW, w);
		usedH = MAX(usedH, h);
		return s.getSubArea(Common::Rect((int16)w, (int16)h));
	}
	// Clears everything outside the w x h box at the top left.
	void clearOutside(int w, int h) {
		w = CLIP(w, 0, (int)s.w);
		h = CLIP(h, 0, (int)s.h);
		for (int y = 0; y < usedH; ++y) {
			const int from = y < h ? w : 0;
			if (from < usedW)
				memset((byte *)s.getBasePtr(0, y) + from, 0, usedW - from);
		}
		usedW = MIN(usedW, w);
		usedH = MIN(usedH, h);
	}
	void copyFrom(const Scratch &o) {
		const int w = MAX(usedW, o.usedW), h = MAX(usedH, o.usedH);
		for (int y = 0; y < h; ++y)
			memcpy(s.getBasePtr(0, y), o.s.getBasePtr(0, y), w);
		usedW = o.usedW;
		usedH = o.usedH;
	}
};

// The one-pixel ring around the glyph in src, moved one column right, into dst. A pixel is on
// the ring when it is off in src and one of its eight neighbours is on, that is, when the 3x3
// box around it holds ink: each row ORs three source rows once, then three columns per pixel.
void outlineStep(const Scratch &src, Scratch &dst, MacGlyph &g, int height) {
	g.width += 1;
	g.bitmapWidth += 2;
	const int w = g.bitmapWidth;
	// box[i]: the OR of the three source rows at column i - 2, for columns -2 .. w - 1.
	Common::Array<byte> boxStore;
	boxStore.resize((uint32)w + 2);
	byte *box = boxStore.data();
	const int cols = MIN(w, src.usedW);
	for (int y = 0; y <= height + 1; ++y) {
		memset(box, 0, (size_t)w + 2);
		for (int sy = MAX(y - 1, 0); sy <= y + 1 && sy < src.usedH; ++sy) {
			const byte *r = src.row(sy);
			for (int c = 0; c < cols; ++c)
				box[c + 2] |= r[c];
		}
		const byte *center = y < src.usedH ? src.row(y) : nullptr;
		for (int x = 0; x < w; ++x) {
			if (x > 0 && center && x - 1 < cols && center[x - 1])
				continue;
			if (box[x] | box[x + 1] | box[x + 2])
				dst.set(x, y, 1);
		}
	}
}

// One pixel right of the rightmost ink of each row, one below the lowest ink of each column.
void shadowStep(Scratch &b, MacGlyph &g, int height) {
	g.bitmapWidth += 1;
	g.width += 1;
	for (int y = 0; y <= height + 1; ++y)
		for (int x = MIN<int>(b.s.w - 1, b.usedW); x >= 1; --x)
			if (!b.get(x, y) && b.get(x - 1, y)) {
				b.set(x, y, 1);
				break;
			}
	for (int x = 0; x < g.bitmapWidth; ++x)
		for (int y = MIN<int>(b.s.h - 1, b.usedH); y >= 1; --y)
			if (!b.get(x, y) && b.get(x, y - 1)) {
				b.set(x, y, 1);
				break;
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
	d.strike.resize(d.rowBytes * (uint32)H, 0);

	Scratch a(scratchW, scratchH), b(scratchW, scratchH);
	Common::Array<int> coverage;
	coverage.resize((uint32)MAX(maxNewWidth, 1) * (uint32)MAX(H, 1), 0);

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
			for (int y = 0; y < H; ++y)
				for (int x = g.bitmapWidth - 1; x >= 1; --x)
					if (a.get(x - 1, y))
						a.set(x, y, 1);
		}
		if (italic) {
			b.clear();
			for (int y = 0; y < H; ++y) {
				const int shift = (H - 1 - y) / 2;
				for (int x = 0; x < g.width; ++x)
					b.set(x + shift, y, a.get(x, y));
			}
			g.bitmapWidth += (H - 1) / 2;
			g.kerningOffset -= (H - 1) / 4;
			a.copyFrom(b);
		}
		if (underline) {
			if (g.width == g.kerningOffset)
				g.kerningOffset = 0;
			for (int x = 0; x < g.width; ++x)
				a.set(x, d.ascent + 2, 1);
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

		for (int y = 0; y < H; ++y) {
			byte *row = d.strike.data() + (size_t)y * d.rowBytes;
			for (int x = 0; x < g.bitmapWidth; ++x) {
				const uint32 bit = (uint32)g.bitmapOffset + (uint32)x;
				if (a.get(x, y) && (bit >> 3) < d.rowBytes)
					row[bit >> 3] |= (byte)(0x80 >> (bit & 7));
			}
		}
	}
	return new MacFONTFont(d);
}

} // namespace Graphics
