#include "graphics/maccursor.h"

#include "common/endian.h"
#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Graphics {

namespace {

const int kCursSize = 68;
const int kPixelCount = 16 * 16;
// From the start of a 'crsr' to its embedded 'CURS' record.
const int kCrsrHeaderSize = 20;
// Colour table handle, resource id and pixel map base address, before rowBytes.
const int kCrsrBeforeRowBytes = 12;
// The pixel-map fields after the bounds, up to the pixel data.
const int kPixMapRestSize = 36;

} // namespace

MacCursor::MacCursor() : _surface(nullptr), _hotspotX(0), _hotspotY(0) {
	memset(_palette, 0, sizeof(_palette));
}

MacCursor::~MacCursor() {
	free(_surface);
}

void MacCursor::clear() {
	free(_surface);
	_surface = nullptr;
}

bool MacCursor::readFromStream(Common::SeekableReadStream &stream, bool monochrome, byte invertedColor,
                               bool preferCURS) {
	clear();
	memset(_palette, 0, sizeof(_palette));

	const int64 size = stream.size();
	if (size == kCursSize || (preferCURS && size > kCursSize))
		return readFromCURS(stream, invertedColor);
	return readFromCRSR(stream, monochrome, invertedColor);
}

bool MacCursor::readFromCURS(Common::SeekableReadStream &stream, byte invertedColor) {
	byte record[kCursSize];
	if (stream.read(record, sizeof(record)) != sizeof(record)) {
		clear();
		return false;
	}

	_surface = (byte *)malloc(kPixelCount);
	if (!_surface)
		return false;
	for (int i = 0; i < 32; i++)
		for (int b = 0; b < 8; b++)
			_surface[i * 8 + b] = (record[i] & (0x80 >> b)) ? 0 : 1;
	for (int i = 0; i < 32; i++) {
		for (int b = 0; b < 8; b++) {
			byte &pixel = _surface[i * 8 + b];
			if (!(record[32 + i] & (0x80 >> b)))
				pixel = pixel == 1 ? 0xFF : invertedColor;
		}
	}
	_hotspotY = READ_BE_UINT16(record + 64);
	_hotspotX = READ_BE_UINT16(record + 66);

	_palette[3] = _palette[4] = _palette[5] = 0xFF;
	return true;
}

bool MacCursor::readFromCRSR(Common::SeekableReadStream &stream, bool monochrome, byte invertedColor) {
	if (!stream.skip(kCrsrHeaderSize) || stream.pos() != kCrsrHeaderSize || !readFromCURS(stream, invertedColor))
		return false;
	if (monochrome)
		return true;

	// Everything below is checked against what the resource holds before it is used.
	byte pixMap[kCrsrBeforeRowBytes + 2 + 8 + kPixMapRestSize];
	if (stream.read(pixMap, sizeof(pixMap)) != sizeof(pixMap)) {
		warning("Mac color cursor: the pixel map is cut short");
		clear();
		return false;
	}
	const uint rowBytes = pixMap[kCrsrBeforeRowBytes + 1];
	if (rowBytes != 2 && rowBytes != 4 && rowBytes != 8 && rowBytes != 16) {
		warning("Mac color cursor: unsupported row size %u", rowBytes);
		clear();
		return false;
	}
	const uint dataSize = 16 * rowBytes;
	const uint bitsPerPixel = rowBytes / 2;

	byte *iconData = (byte *)malloc(dataSize);
	if (!iconData) {
		warning("Cannot allocate Mac color cursor iconData");
		clear();
		return false;
	}
	byte ctHeader[8];
	if (stream.read(iconData, dataSize) != dataSize || stream.read(ctHeader, sizeof(ctHeader)) != sizeof(ctHeader)) {
		warning("Mac color cursor: the pixel data or colour table is cut short");
		free(iconData);
		clear();
		return false;
	}

	// ctSize is the entry count minus 1, so 65535 wraps to none.
	const uint entries = (uint16)(READ_BE_UINT16(ctHeader + 6) + 1);
	if ((int64)entries * 8 > stream.size() - stream.pos()) {
		warning("Mac color cursor: the colour table is cut short");
		free(iconData);
		clear();
		return false;
	}
	for (uint i = 0; i < entries; i++) {
		byte entry[8];
		stream.read(entry, sizeof(entry));
		// Entries past the palette's 256 are read over and dropped.
		if (i < 256) {
			_palette[i * 3 + 0] = entry[2];
			_palette[i * 3 + 1] = entry[4];
			_palette[i * 3 + 2] = entry[6];
		}
	}

	// No visible pixel may read as the key colour: index 255 is drawn in the first black.
	byte blackIndex = 0;
	for (int i = 0; i < 255; i++) {
		if (!_palette[i * 3] && !_palette[i * 3 + 1] && !_palette[i * 3 + 2]) {
			blackIndex = (byte)i;
			break;
		}
	}

	const uint pixelsPerByte = 8 / bitsPerPixel;
	const byte valueMask = (byte)((1 << bitsPerPixel) - 1);
	for (uint i = 0; i < dataSize; i++) {
		for (uint b = 0; b < pixelsPerByte; b++) {
			byte &pixel = _surface[i * pixelsPerByte + b];
			if (pixel == 0xFF)
				continue;
			byte index = (byte)((iconData[i] >> (8 - bitsPerPixel * (b + 1))) & valueMask);
			pixel = index == 0xFF ? blackIndex : index;
		}
	}
	free(iconData);

	return stream.pos() == stream.size();
}

} // namespace Graphics
