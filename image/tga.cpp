/*
 * Decodes TGA images into a Graphics::Surface. loadStream drives the work: readHeader checks the
 * header and fills in the size, pixel format, row and column order and colour map, which the pixel
 * readers then rely on. Raw rows go straight to their final place, while run-length packets, which
 * may cross row ends, are unpacked in file order and turned by orient afterwards. Pixel data that
 * ends early still yields an image, with zeroes for what was not read, unless the stream reports
 * an error. A failed load leaves the decoder emptied by destroy.
 */
#include "image/tga.h"

#include "common/array.h"
#include "common/textconsole.h"
#include "image/codecs/codec.h"

#include <cstring>

namespace Image {

namespace {

enum { kColorMapped = 1, kTrueColor = 2, kGreyscale = 3, kColorMappedRLE = 9, kTrueColorRLE = 10, kGreyscaleRLE = 11 };

// Swaps two rows that must not overlap, through a small buffer on the stack: 600 bytes go as 256,
// 256 and 88.
inline void swapRows(byte *a, byte *b, uint32 count) {
	byte tmp[256];
	while (count) {
		const uint32 n = count < sizeof(tmp) ? count : (uint32)sizeof(tmp);
		memcpy(tmp, a, n);
		memcpy(a, b, n);
		memcpy(b, tmp, n);
		a += n;
		b += n;
		count -= n;
	}
}

// The pixel size is fixed when compiled, so that a row turns round in one loop of byte moves.
template<int kBytes>
void reverseRow(byte *row, int width) {
	// With five pixels of 3 bytes, b starts at offset 12; pixels 0 and 4 swap, then 1 and 3, and
	// the middle one stays.
	byte *a = row, *b = row + (ptrdiff_t)(width - 1) * kBytes;
	for (; a < b; a += kBytes, b -= kBytes) {
		for (int k = 0; k < kBytes; ++k) {
			const byte t = a[k];
			a[k] = b[k];
			b[k] = t;
		}
	}
}

void reverseRow(byte *row, int width, int bytesPerPixel) {
	switch (bytesPerPixel) {
		case 1:
			reverseRow<1>(row, width);
			break;
		case 2:
			reverseRow<2>(row, width);
			break;
		case 3:
			reverseRow<3>(row, width);
			break;
		default:
			reverseRow<4>(row, width);
			break;
	}
}

} // namespace

TGADecoder::TGADecoder()
    : _mapColors(0), _paletteFirstIndex(0), _paletteEntryCount(0), _paletteEntryBits(0), _rowsTopDown(false),
      _rowsRightToLeft(false), _width(0), _height(0) {}

TGADecoder::~TGADecoder() {
	destroy();
}

void TGADecoder::destroy() {
	_imageSurface.free();
	_mapColors.clear();
}

bool TGADecoder::loadStream(Common::SeekableReadStream &stream) {
	destroy();
	byte imageType = 0, pixelDepth = 0;
	bool ok = readHeader(stream, imageType, pixelDepth);
	if (ok) {
		switch (imageType) {
			case kColorMapped:
			case kTrueColor:
			case kGreyscale:
				ok = readRawRows(stream, imageType);
				break;
			// readHeader lets six types through, so the default takes the three run-length ones.
			default:
				ok = readRunLengthPixels(stream, imageType);
				break;
		}
	}
	if (!ok || stream.err()) {
		warning("Failed reading TGA-file");
		destroy();
		return false;
	}
	return true;
}

bool TGADecoder::readHeader(Common::SeekableReadStream &stream, byte &imageType, byte &pixelDepth) {
	if (!stream.seek(0)) {
		warning("Failed reading TGA-file");
		return false;
	}
	const byte idLength = stream.readByte();
	const byte colorMapType = stream.readByte();
	imageType = stream.readByte();
	if (imageType != kColorMapped && imageType != kTrueColor && imageType != kGreyscale &&
	    imageType != kColorMappedRLE && imageType != kTrueColorRLE && imageType != kGreyscaleRLE) {
		warning("Unsupported image type: %d", imageType);
		return false;
	}
	if (colorMapType) {
		_paletteFirstIndex = stream.readSint16LE();
		_paletteEntryCount = stream.readSint16LE();
		_paletteEntryBits = stream.readByte();
	} else {
		_paletteFirstIndex = 0;
		_paletteEntryCount = 0;
		_paletteEntryBits = 0;
		stream.skip(5);
	}
	stream.skip(4); // origin
	_width = stream.readSint16LE();
	_height = stream.readSint16LE();
	pixelDepth = stream.readByte();
	const byte descriptor = stream.readByte();
	if (stream.eos()) {
		warning("TGA: the header is cut short");
		return false;
	}
	// A descriptor of 0x28 means rows from the top, pixels from the left and 8 alpha bits.
	_rowsTopDown = (descriptor & 0x20) != 0;
	_rowsRightToLeft = (descriptor & 0x10) != 0;
	// The sizes are signed 16-bit, so a stored 32768 or more arrives here as negative.
	if (_width < 0 || _height < 0) {
		warning("TGA: unsupported image size %dx%d", _width, _height);
		return false;
	}
	if ((int64)_width * _height > kMaxImagePixels) {
		warning("TGA: image of %dx%d pixels is too large", _width, _height);
		return false;
	}

	const int alphaBits = descriptor & 0x0F;
	switch (imageType) {
		case kTrueColor:
		case kTrueColorRLE:
			// Sixteen bits leave room for one alpha bit only.
			if (pixelDepth == 16)
				_imageFormat = Graphics::PixelFormat(2, 5, 5, 5, alphaBits ? 1 : 0, 10, 5, 0, alphaBits ? 15 : 0);
			else if (pixelDepth == 24)
				_imageFormat = Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0);
			else if (pixelDepth == 32)
				_imageFormat = Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24);
			else {
				warning("Unsupported pixel depth: %d, %d", imageType, pixelDepth);
				return false;
			}
			break;
		case kGreyscale:
		case kGreyscaleRLE:
			if (pixelDepth != 8) {
				warning("Unsupported pixel depth: %d, %d", imageType, pixelDepth);
				return false;
			}
			// The readers repeat the file's single grey byte into three equal channels, which is
			// why the surface needs 3 bytes a pixel.
			_imageFormat = Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0);
			break;
		default:
			if (pixelDepth != 8) {
				warning("Unsupported index-depth: %d", pixelDepth);
				return false;
			}
			_imageFormat = Graphics::PixelFormat::createFormatCLUT8();
			break;
	}

	// The ID field lies between the header and the colour map, so it must be passed before the map
	// or the pixels are read.
	stream.skip(idLength);
	if (colorMapType) {
		if (_paletteEntryCount < 0) {
			warning("TGA: colour map of %d entries", _paletteEntryCount);
			return false;
		}
		// A true-colour or greyscale file may carry a map too; reading it moves the stream on to
		// the pixels.
		return readPaletteEntries(stream, imageType);
	}
	return true;
}

bool TGADecoder::readPaletteEntries(Common::SeekableReadStream &stream, byte imageType) {
	_mapColors.resize(_paletteEntryCount > 0 ? (uint)_paletteEntryCount : 0, false);
	for (int i = 0; i < _paletteEntryCount; ++i) {
		byte r = 0, g = 0, b = 0;
		switch (_paletteEntryBits) {
			case 32:
			case 24: {
				byte entry[4] = {0, 0, 0, 0};
				// Stored blue, green, red; the fourth byte of a 32-bit entry is read but not used.
				stream.read(entry, _paletteEntryBits / 8);
				b = entry[0];
				g = entry[1];
				r = entry[2];
				break;
			}
			case 16: {
				const uint16 w = stream.readUint16LE();
				r = (w >> 10) & 31;
				g = (w >> 5) & 31;
				b = w & 31;
				// The top bits are repeated below to widen 5 bits to 8, so that 31 becomes 255
				// rather than 248, and 16 becomes 132.
				r = (byte)((r << 3) | (r >> 2));
				g = (byte)((g << 3) | (g >> 2));
				b = (byte)((b << 3) | (b >> 2));
				break;
			}
			default:
				warning("Unsupported image type: %d", imageType);
				break;
		}
		_mapColors.set((uint)i, r, g, b);
	}
	return true;
}

bool TGADecoder::readRawRows(Common::SeekableReadStream &stream, byte imageType) {
	_imageSurface.create(_width, _height, _imageFormat);
	if (!_imageSurface.pixels)
		return true;
	const int fileBytes = imageType == kGreyscale ? 1 : _imageFormat.bytesPerPixel;
	const uint32 rowBytes = (uint32)_width * fileBytes;
	Common::Array<byte> row;
	if (imageType == kGreyscale)
		row.resize(rowBytes);
	for (int r = 0; r < _height; ++r) {
		byte *dst = (byte *)_imageSurface.getBasePtr(0, _rowsTopDown ? r : _height - 1 - r);
		uint32 got;
		if (imageType != kGreyscale) {
			// Multi-byte pixels are stored least significant byte first, as in the file.
			got = stream.read(dst, rowBytes);
		} else {
			// Clearing keeps a short read from showing the previous row's pixels again.
			memset(row.data(), 0, rowBytes);
			got = stream.read(row.data(), rowBytes);
			for (int x = 0; x < _width; ++x)
				dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = row[x];
		}
		// Done before the break below, so that a row cut short is turned like the others.
		if (_rowsRightToLeft)
			reverseRow(dst, _width, _imageFormat.bytesPerPixel);
		// The rows the file does not reach keep the zero fill.
		if (got < rowBytes)
			break;
	}
	return true;
}

bool TGADecoder::readRunLengthPixels(Common::SeekableReadStream &stream, byte imageType) {
	_imageSurface.create(_width, _height, _imageFormat);
	if (!_imageSurface.pixels)
		return true;
	const int fileBytes = imageType == kGreyscaleRLE ? 1 : _imageFormat.bytesPerPixel;
	const int outBytes = _imageFormat.bytesPerPixel;
	byte *dst = (byte *)_imageSurface.pixels;
	// The surface's pitch is width x bytes per pixel, so the pixels run on without gaps.
	uint32 left = (uint32)_width * (uint32)_height;
	byte raw[128 * 4];
	while (left) {
		// The top bit marks a run and the low seven bits hold the length less one: 0x83 is one
		// pixel repeated 4 times, 0x03 is 4 separate pixels.
		const byte header = stream.readByte();
		if (stream.eos())
			break; // the rest keeps its zero fill
		uint32 n = (header & 0x7F) + 1;
		// A packet past the last pixel is cut there.
		if (n > left)
			n = left;
		byte pixel[4] = {0, 0, 0, 0};
		if (header & 0x80) {
			stream.read(pixel, fileBytes);
			if (fileBytes == 1 && outBytes == 3)
				pixel[1] = pixel[2] = pixel[0];
			for (uint32 i = 0; i < n; ++i, dst += outBytes)
				memcpy(dst, pixel, outBytes);
		} else {
			// The packet's full length is read even when n was cut; only n pixels are copied to
			// the surface.
			const uint32 count = (uint32)((header & 0x7F) + 1) * fileBytes;
			memset(raw, 0, count);
			stream.read(raw, count);
			if (fileBytes == outBytes) {
				memcpy(dst, raw, n * outBytes);
				dst += n * outBytes;
			} else {
				for (uint32 i = 0; i < n; ++i, dst += 3)
					dst[0] = dst[1] = dst[2] = raw[i];
			}
		}
		left -= n;
	}
	// The rows that no packet reached hold only the zero fill and need no turning.
	const uint32 written = (uint32)_width * (uint32)_height - left;
	// Rounded up to count a row that is only partly filled: 25 pixels at width 10 make 3 rows.
	orient(!_rowsTopDown, (int)((written + _width - 1) / (uint32)_width));
	return true;
}

void TGADecoder::orient(bool mirrorRows, int rowsHeld) {
	const int bpp = _imageFormat.bytesPerPixel;
	// Done before the mirroring, while the rows that hold pixels are still the first rowsHeld
	// ones.
	if (_rowsRightToLeft) {
		for (int y = 0; y < rowsHeld; ++y)
			reverseRow((byte *)_imageSurface.getBasePtr(0, y), _width, bpp);
	}
	if (!mirrorRows)
		return;
	// A row at or past rowsHeld is swapped with another such row only: both are zero.
	const int swaps = rowsHeld < _height / 2 ? rowsHeld : _height / 2;
	// With 10 rows and 3 held, rows 0 to 2 trade places with 9 to 7; the middle row of an odd
	// height stays.
	for (int i = 0; i < swaps; ++i)
		swapRows((byte *)_imageSurface.getBasePtr(0, i), (byte *)_imageSurface.getBasePtr(0, _height - 1 - i),
		         (uint32)_width * bpp);
}

} // namespace Image
