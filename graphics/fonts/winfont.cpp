#include "graphics/fonts/winfont.h"

#include "common/array.h"
#include "common/debug.h"
#include "common/endian.h"
#include "common/file.h"
#include "common/formats/winexe.h"
#include "common/path.h"
#include "common/stream.h"
#include "common/textconsole.h"
#include "common/util.h"
#include "graphics/surface.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Graphics {

namespace {

enum {
	kResTypeFontDir = 7,
	kResTypeFont = 8,
	// Header bytes up to and including dfBitsOffset; versions 2 and 3 add more.
	kHeaderSizeV1 = 117,
	kHeaderSizeV2 = 118,
	kHeaderSizeV3 = 148,
	// In a font directory entry, after its id: the copied header up to dfBitsPointer.
	kDirHeaderCopy = 113,
	kFacePointer = 105
};

// A scaled font's glyphs together may hold this many pixels; far past any size a game asks.
const int64 kMaxScaledPixels = 1 << 24;

// The bytes up to a zero byte; false when the data ends first.
bool readCString(Common::SeekableReadStream &stream, Common::String &out) {
	out.clear();
	const int64 size = stream.size();
	while (stream.pos() < size) {
		const byte b = stream.readByte();
		if (stream.err())
			return false;
		if (!b)
			return true;
		out += (char)b;
	}
	return false;
}

inline int nearest(float v) {
	return (int)roundf(v);
}

} // namespace

WinFont::WinFont()
    : _pixHeight(0), _maxWidth(0), _ascent(0), _points(0), _resolution(0), _firstChar(0), _lastChar(0), _defaultChar(0),
      _italic(false), _strikeOut(false), _underline(false), _weight(0), _glyphCount(0), _glyphs(nullptr) {}

WinFont::~WinFont() {
	freeGlyphs();
}

void WinFont::freeGlyphs() {
	if (_glyphs) {
		for (uint16 i = 0; i < _glyphCount; ++i)
			delete[] _glyphs[i].bitmap;
		delete[] _glyphs;
	}
	_glyphs = nullptr;
	_glyphCount = 0;
}

bool WinFont::loadFromFNT(const Common::Path &fileName) {
	Common::File file;
	if (!file.open(fileName))
		return false;
	return loadFromFNT(file);
}

bool WinFont::loadFromFNT(Common::SeekableReadStream &stream) {
	// A font that fails keeps no glyphs: they would not match the new header.
	freeGlyphs();

	const int64 start = stream.pos();
	const int64 held = MAX<int64>(stream.size() - start, 0);
	byte header[kHeaderSizeV3];
	memset(header, 0, sizeof(header));
	if (held < 2 || stream.read(header, 2) != 2) {
		warning("WinFont: FNT header truncated");
		return false;
	}
	const uint16 version = READ_LE_UINT16(header);
	if (version != 0x0100 && version != 0x0200 && version != 0x0300) {
		warning("Bad FNT version %04x", version);
		return false;
	}
	const uint32 headerSize = version == 0x0300 ? kHeaderSizeV3 : version == 0x0200 ? kHeaderSizeV2 : kHeaderSizeV1;
	if (held < headerSize || stream.read(header + 2, headerSize - 2) != headerSize - 2) {
		warning("WinFont: FNT header truncated");
		return false;
	}

	const uint16 type = READ_LE_UINT16(header + 66);
	_points = READ_LE_UINT16(header + 68);
	_resolution = READ_LE_UINT16(header + 70);
	const uint16 horizRes = READ_LE_UINT16(header + 72);
	if (horizRes != _resolution)
		warning("WinFont::loadFromFNT(): FNT horizontal resolution and vertical resolution differ (%d vs %d)", horizRes,
		        _resolution);
	_ascent = READ_LE_UINT16(header + 74);
	_italic = header[80] != 0;
	_underline = header[81] != 0;
	_strikeOut = header[82] != 0;
	_weight = READ_LE_UINT16(header + 83);
	const uint16 pixWidth = READ_LE_UINT16(header + 86);
	_pixHeight = READ_LE_UINT16(header + 88);
	_maxWidth = READ_LE_UINT16(header + 93);
	_firstChar = header[95];
	_lastChar = header[96];
	_defaultChar = header[97];

	if (version == 0x0100) {
		warning((type & 1) ? "WinFont: vector fonts not supported" : "WinFont: 1.0 raster fonts not supported");
		return false;
	}
	if (type & 1) {
		warning("WinFont: vector fonts not supported");
		return false;
	}
	if (_lastChar < _firstChar) {
		warning("WinFont: FNT last character %d is below the first %d", _lastChar, _firstChar);
		return false;
	}
	// glyphIndex reads a default below the first character as counted from it; any other
	// outside value falls back to the first glyph.
	const bool defaultInFont = _defaultChar >= _firstChar && _defaultChar <= _lastChar;
	const bool defaultAsOffset = _defaultChar < _firstChar && _defaultChar <= _lastChar - _firstChar;
	if (!defaultInFont && !defaultAsOffset)
		warning("WinFont: FNT default character %d lies outside the font (%d to %d)", _defaultChar, _firstChar,
		        _lastChar);

	const uint16 count = (uint16)(_lastChar - _firstChar + 2);
	const uint32 entrySize = version == 0x0300 ? 6 : 4;
	if (held < headerSize + (int64)count * entrySize) {
		warning("WinFont: FNT character table truncated");
		return false;
	}
	Glyph *glyphs = new Glyph[count];
	memset(glyphs, 0, sizeof(Glyph) * count);
	for (uint16 i = 0; i < count; ++i) {
		glyphs[i].width = stream.readUint16LE();
		if (pixWidth)
			glyphs[i].width = pixWidth;
		glyphs[i].offset = version == 0x0300 ? stream.readUint32LE() : stream.readUint16LE();
	}

	// Glyphs may share their bits, but unpacked one byte a pixel they can never need more than
	// eight times the data (and some room for fonts that do share): this keeps a small file from
	// asking for gigabytes.
	int64 unpacked = 0;
	for (uint16 i = 0; i + 1 < count; ++i)
		unpacked += (int64)glyphs[i].width * _pixHeight;
	if (unpacked > 8 * (int64)held + (16 << 20)) {
		warning("WinFont: FNT glyphs unpack to %lld bytes, more than %lld bytes of font data can hold",
		        (long long)unpacked, (long long)held);
		delete[] glyphs;
		return false;
	}

	// The table's last entry is a sentinel without bits.
	Common::Array<byte> column;
	for (uint16 i = 0; i + 1 < count; ++i) {
		Glyph &g = glyphs[i];
		const uint32 columns = ((uint32)g.width + 7) / 8;
		const int64 bytes = (int64)columns * _pixHeight;
		if ((int64)g.offset + bytes > held || !stream.seek(start + g.offset)) {
			warning("WinFont: FNT glyph of character %d lies outside the font data", _firstChar + i);
			for (uint16 j = 0; j < i; ++j)
				delete[] glyphs[j].bitmap;
			delete[] glyphs;
			return false;
		}
		g.bitmap = new byte[(size_t)g.width * _pixHeight + 1]();
		column.resize(_pixHeight);
		for (uint32 b = 0; b < columns; ++b) {
			if (_pixHeight)
				stream.read(&column[0], _pixHeight);
			for (uint32 r = 0; r < _pixHeight; ++r)
				for (uint32 k = 0; k < 8 && 8 * b + k < g.width; ++k)
					g.bitmap[r * g.width + 8 * b + k] = (column[r] >> (7 - k)) & 1;
		}
	}
	_glyphs = glyphs;
	_glyphCount = count;
	return true;
}

bool WinFont::loadFromEXE(const Common::Path &fileName, const WinFontFace &face) {
	Common::WinResources *exe = Common::WinResources::createFromEXE(fileName);
	if (!exe)
		return false;
	const bool result = loadFromEXE(*exe, fileName.toString('/'), face);
	delete exe;
	return result;
}

bool WinFont::loadFromEXE(Common::SeekableReadStream *stream, const WinFontFace &face) {
	if (!stream)
		return false;
	Common::WinResources *exe = Common::WinResources::createFromEXE(stream);
	if (!exe)
		return false;
	const bool result = loadFromEXE(*exe, "stream", face);
	delete exe;
	return result;
}

bool WinFont::loadFromEXE(Common::WinResources &exe, const Common::String &fileText, const WinFontFace &face) {
	Common::SeekableReadStream *dir =
	    exe.getResource(Common::WinResourceID(kResTypeFontDir), Common::WinResourceID("FONTDIR"));
	if (!dir) {
		// GNU windres numbers the directory instead of naming it; it is the type's only resource.
		const Common::Array<Common::WinResourceID> ids = exe.listIds(Common::WinResourceID(kResTypeFontDir));
		if (!ids.empty())
			dir = exe.getResource(Common::WinResourceID(kResTypeFontDir), ids[0]);
	}
	if (!dir) {
		warning("No font directory in '%s'", fileText.c_str());
		return false;
	}

	int id = findFaceInDirectory(*dir, face);
	if (id == kDamagedDirectory) {
		// GNU windres also writes entries short of the header copy and names: the fonts'
		// own headers tell the same.
		debug(1, "WinFont: the font directory of '%s' is short; reading the fonts themselves", fileText.c_str());
		id = findFaceInFonts(exe, face);
	}
	if (id < 0) {
		warning("Could not find face '%s' in '%s'", face.faceName.c_str(), fileText.c_str());
		delete dir;
		return false;
	}

	bool result = false;
	Common::SeekableReadStream *fontStream =
	    exe.getResource(Common::WinResourceID(kResTypeFont), Common::WinResourceID((uint32)id));
	if (!fontStream) {
		warning("Could not find font %d in %s", id, fileText.c_str());
	} else {
		result = loadFromFNT(*fontStream);
		delete fontStream;
	}
	delete dir;
	return result;
}

int WinFont::findFaceInDirectory(Common::SeekableReadStream &stream, const WinFontFace &face) {
	const int64 size = stream.size();
	if (size < 2)
		return kDamagedDirectory;
	const uint16 n = stream.readUint16LE();
	if (n == 0) {
		warning("No fonts in exe");
		return -1;
	}
	// Each entry holds at least its id, the header copy and two names.
	if (size < 2 + (int64)n * (2 + kDirHeaderCopy + 2))
		return kDamagedDirectory;
	for (uint16 i = 0; i < n; ++i) {
		if (stream.pos() + 2 > size)
			return kDamagedDirectory;
		const uint16 id = stream.readUint16LE();
		if (face.faceName.empty()) {
			Common::String name;
			// Every real font has a face name.
			if (!readFaceName(stream, name) || name.empty())
				return kDamagedDirectory;
			_name = name;
			return id;
		}
		if (stream.pos() + kDirHeaderCopy > size)
			return kDamagedDirectory;
		stream.skip(68);
		const uint16 points = stream.readUint16LE();
		stream.skip(kDirHeaderCopy - 70);
		Common::String device, name;
		if (!readCString(stream, device) || !readCString(stream, name) || name.empty())
			return kDamagedDirectory;
		if (name.equalsIgnoreCase(face.faceName) && points == face.points)
			return id;
	}
	return -1;
}

bool WinFont::readFaceName(Common::SeekableReadStream &stream, Common::String &name) {
	// Past the count, the first entry's id and its header copy stands the device name.
	Common::String device;
	if (stream.size() < 2 + 2 + kDirHeaderCopy || !stream.seek(2 + 2 + kDirHeaderCopy))
		return false;
	return readCString(stream, device) && readCString(stream, name);
}

int WinFont::findFaceInFonts(Common::WinResources &exe, const WinFontFace &face) {
	const Common::Array<Common::WinResourceID> ids = exe.listIds(Common::WinResourceID(kResTypeFont));
	Common::Array<uint16> numbers;
	for (uint i = 0; i < ids.size(); ++i)
		if (ids[i].getType() == Common::WinResourceID::kIdTypeNumeric && ids[i].getNumericId() <= 0xFFFF)
			numbers.push_back((uint16)ids[i].getNumericId());
	// The readers list ids in no fixed order; the first font is the lowest id.
	Common::sort(numbers.begin(), numbers.end());

	for (uint i = 0; i < numbers.size(); ++i) {
		Common::SeekableReadStream *font =
		    exe.getResource(Common::WinResourceID(kResTypeFont), Common::WinResourceID((uint32)numbers[i]));
		if (!font)
			continue;
		byte header[kHeaderSizeV1];
		Common::String name;
		bool ok = font->size() >= kHeaderSizeV1 && font->read(header, kHeaderSizeV1) == kHeaderSizeV1;
		if (ok) {
			const uint32 faceAt = READ_LE_UINT32(header + kFacePointer);
			ok = faceAt < font->size() && font->seek(faceAt) && readCString(*font, name);
		}
		delete font;
		if (!ok)
			continue;
		if (face.faceName.empty()) {
			_name = name;
			return numbers[i];
		}
		if (name.equalsIgnoreCase(face.faceName) && READ_LE_UINT16(header + 68) == face.points)
			return numbers[i];
	}
	return -1;
}

int WinFont::glyphIndex(uint32 chr) const {
	if (chr < _firstChar || chr > _lastChar)
		chr = _defaultChar;
	if (chr >= _firstChar && chr <= _lastChar)
		return (int)(chr - _firstChar);
	// A default below the first character: the format counts it from the first one.
	if (chr <= (uint32)(_lastChar - _firstChar))
		return (int)chr;
	return 0;
}

int WinFont::getCharWidth(uint32 chr) const {
	if (!_glyphs)
		return 0;
	return _glyphs[glyphIndex(chr)].width;
}

void WinFont::drawChar(Surface *dst, uint32 chr, int x, int y, uint32 color) const {
	assert(dst);
	assert(dst->format.bytesPerPixel == 1 || dst->format.bytesPerPixel == 2 || dst->format.bytesPerPixel == 4);
	assert(_glyphs);

	const Glyph &g = _glyphs[glyphIndex(chr)];
	if (!g.bitmap)
		return;
	// Only the rows and columns inside the destination are visited.
	const int r0 = (int)CLIP<int64>(-(int64)y, 0, _pixHeight), r1 = (int)CLIP<int64>((int64)dst->h - y, 0, _pixHeight);
	const int k0 = (int)CLIP<int64>(-(int64)x, 0, g.width), k1 = (int)CLIP<int64>((int64)dst->w - x, 0, g.width);
	for (int r = r0; r < r1; ++r) {
		const byte *src = g.bitmap + r * g.width;
		for (int k = k0; k < k1; ++k) {
			if (!src[k])
				continue;
			switch (dst->format.bytesPerPixel) {
				case 1:
					*(byte *)dst->getBasePtr(x + k, y + r) = (byte)color;
					break;
				case 2:
					*(uint16 *)dst->getBasePtr(x + k, y + r) = (uint16)color;
					break;
				default:
					*(uint32 *)dst->getBasePtr(x + k, y + r) = color;
					break;
			}
		}
	}
}

int WinFont::getScaledSize(int divisor) const {
	// Both fields are 16 bits wide, so their product can pass what an int holds.
	return (int)((int64)_points * _resolution / divisor);
}

int WinFont::getStyle() const {
	return (_italic ? kStyleItalic : 0) | (_weight >= 700 ? kStyleBold : 0) | (_underline ? kStyleUnderline : 0);
}

WinFont *WinFont::scaleFont(const WinFont *src, int newSize) {
	if (!src) {
		warning("WinFont::scaleFont(): Empty font reference in scale font");
		return nullptr;
	}
	if (src->getFontHeight() == 0) {
		warning("WinFont::scaleFont(): Requested to scale 0 size font");
		return nullptr;
	}
	if (newSize <= 0) {
		warning("WinFont::scaleFont(): Requested to scale to size %d", newSize);
		return nullptr;
	}
	if (!src->_glyphs) {
		warning("WinFont::scaleFont(): Requested to scale a font without glyphs");
		return nullptr;
	}

	const float scale = (float)newSize / (float)src->_pixHeight;
	const int64 height = nearest(src->_pixHeight * scale);
	// Every new glyph box must fit the 16-bit fields, and all of them a sane amount of memory.
	int64 pixels = 0;
	bool fits = height <= 0x7FFF && nearest(src->_maxWidth * scale) <= 0xFFFF;
	for (uint16 i = 0; fits && i < src->_glyphCount; ++i) {
		const int64 w = nearest(src->_glyphs[i].width * scale);
		fits = w <= 0x7FFF;
		pixels += w * height;
	}
	if (!fits || pixels > kMaxScaledPixels) {
		warning("WinFont::scaleFont(): Requested size %d is too large for this font", newSize);
		return nullptr;
	}

	WinFont *font = new WinFont();
	font->_pixHeight = (uint16)height;
	font->_maxWidth = (uint16)nearest(src->_maxWidth * scale);
	font->_ascent = (uint16)MIN(nearest(src->_ascent * scale), 0xFFFF);
	font->_firstChar = src->_firstChar;
	font->_lastChar = src->_lastChar;
	font->_defaultChar = src->_defaultChar;
	font->_italic = src->_italic;
	font->_strikeOut = src->_strikeOut;
	font->_underline = src->_underline;
	font->_weight = src->_weight;
	font->_name = src->_name;

	font->_glyphCount = src->_glyphCount;
	font->_glyphs = new Glyph[src->_glyphCount];
	memset(font->_glyphs, 0, sizeof(Glyph) * src->_glyphCount);
	for (uint16 i = 0; i < src->_glyphCount; ++i) {
		const Glyph &from = src->_glyphs[i];
		Glyph &to = font->_glyphs[i];
		to.width = (uint16)nearest(from.width * scale);
		to.offset = from.offset;
		to.bitmap = new byte[(size_t)to.width * font->_pixHeight + 1]();
		// The scratch holds this glyph drawn whole and resampled, the coverage one int per
		// target pixel: sized to this glyph, so that one wide glyph does not make every other
		// glyph clear its size, and the work stays that of the pixels the glyphs hold. Past the
		// glyph the source draws (the default one for the sentinel) the scratch would be 0.
		const uint32 chr = (uint32)src->_firstChar + i;
		const int64 drawn = MIN<int64>(from.width, src->_glyphs[src->glyphIndex(chr)].width);
		Surface scratch;
		scratch.create((int16)MIN<int64>(MAX<int64>(MAX<int64>(drawn, to.width), 1), 0x7FFF),
		               (int16)MIN<int64>(MAX<int64>(MAX<int64>(src->_pixHeight, height), 1), 0x7FFF),
		               PixelFormat::createFormatCLUT8());
		std::vector<int> coverage((size_t)MAX<int64>((int64)to.width * height, 1));
		// The sentinel has no bits: the source draws its default glyph for that code.
		src->resampleGlyph(&scratch, coverage.data(), (int)coverage.size(), to.width, font->_pixHeight, 0, 0,
		                   (int)((int64)src->_pixHeight * from.width / 3), chr, src->_pixHeight, from.width, scale);
		for (int r = 0; r < font->_pixHeight; ++r)
			memcpy(to.bitmap + r * to.width, scratch.getBasePtr(0, r), to.width);
		scratch.free();
	}

	return font;
}

} // namespace Graphics
