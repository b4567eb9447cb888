#include "image/codecs/bmp_raw.h"

#include "common/textconsole.h"

#include <cstdlib>
#include <cstring>

namespace Image {

BitmapRawDecoder::BitmapRawDecoder(int width, int height, int bitsPerPixel, bool ignoreAlpha, bool flip)
    : _width(width), _height(height), _bitsPerPixel(bitsPerPixel), _ignoreAlpha(ignoreAlpha), _flip(flip),
      _usable(false), _blank(false) {
	// Even an empty surface tells its caller the codec's format.
	_surface.format = getPixelFormat();
	// Outside data chooses the depth and size: what cannot be decoded gives a warning and an
	// empty surface instead of ending the program.
	if (!isSupportedDepth(bitsPerPixel)) {
		warning("Unhandled BMP raw %dbpp", bitsPerPixel);
		return;
	}
	if (width < 0 || height < 0 || width > 32767 || height > 32767) {
		warning("BMP raw: unsupported frame size %dx%d", width, height);
		return;
	}
	// A row's bytes must fit the surface's pitch.
	if ((int64)width * getPixelFormat().bytesPerPixel > 32767) {
		warning("BMP raw: unsupported frame size %dx%d", width, height);
		return;
	}
	_usable = true;
	// Left undefined until the first frame: a whole frame writes every byte, and what a short
	// first frame leaves is cleared then.
	_surface.format = getPixelFormat();
	_surface.w = (int16)width;
	_surface.h = (int16)height;
	_surface.pitch = (int16)(width * _surface.format.bytesPerPixel);
	if (width && height) {
		_surface.pixels = malloc((size_t)_surface.pitch * height);
		assert(_surface.pixels);
	}
	_blank = true;
}

BitmapRawDecoder::~BitmapRawDecoder() {
	_surface.free();
}

bool BitmapRawDecoder::isSupportedDepth(int bitsPerPixel) {
	switch (bitsPerPixel) {
		case 1:
		case 4:
		case 8:
		case 16:
		case 24:
		case 32:
			return true;
		default:
			return false;
	}
}

Graphics::PixelFormat BitmapRawDecoder::getPixelFormat() const {
	switch (_bitsPerPixel) {
		case 16:
			return Graphics::PixelFormat::createFormatRGB555();
		case 24:
			return Graphics::PixelFormat(3, 8, 8, 8, 0, 16, 8, 0, 0);
		case 32:
			return _ignoreAlpha ? Graphics::PixelFormat(4, 8, 8, 8, 0, 16, 8, 0, 0)
			                    : Graphics::PixelFormat(4, 8, 8, 8, 8, 16, 8, 0, 24);
		default:
			return Graphics::PixelFormat::createFormatCLUT8();
	}
}

const Graphics::Surface *BitmapRawDecoder::decodeFrame(Common::SeekableReadStream &stream) {
	if (!_usable || !_surface.pixels)
		return &_surface;
	const int bytesPerPixel = getPixelFormat().bytesPerPixel;
	byte *pixels = (byte *)_surface.pixels;
	const int pitch = _surface.pitch;

	if (_bitsPerPixel >= 8) {
		// Whole bytes a pixel: each row goes from the stream into the surface, copied once.
		const int rowBytes = _width * bytesPerPixel;
		const int padding = (rowBytes % 4) ? 4 - (rowBytes % 4) : 0;
		const bool topFirst = _bitsPerPixel == 8 && _flip;
		for (int i = 0; i < _height; ++i) {
			const int y = topFirst ? i : _height - 1 - i;
			byte *row = pixels + (ptrdiff_t)y * pitch;
			const uint32 got = stream.read(row, (uint32)rowBytes);
			if (got != (uint32)rowBytes) {
				stream.seek(0, SEEK_CUR); // a short frame leaves the stream at its end, as the others do
				if (_blank) {
					memset(row + got, 0, rowBytes - got);
					for (int j = i + 1; j < _height; ++j)
						memset(pixels + (ptrdiff_t)(topFirst ? j : _height - 1 - j) * pitch, 0, rowBytes);
				}
				break;
			}
			stream.skip(padding);
		}
		_blank = false;
		return &_surface;
	}
	if (_blank) {
		memset(pixels, 0, (size_t)pitch * _height);
		_blank = false;
	}
	_bytes.load(stream);
	if (_bitsPerPixel == 1) {
		const int dataBytes = (_width + 7) / 8;
		// One-bit rows are padded to 2 bytes, not 4, and a set bit is index 15.
		const int padding = (dataBytes & 1) ? 1 : 0;
		for (int y = 0; y < _height; ++y) {
			byte *row = pixels + (ptrdiff_t)y * pitch;
			for (int i = 0; i < dataBytes; ++i) {
				const byte b = _bytes.readByte();
				for (int bit = 0; bit < 8; ++bit) {
					const int x = i * 8 + bit;
					if (x >= _width)
						break;
					row[x] = (b & (0x80 >> bit)) ? 0x0F : 0x00;
				}
			}
			_bytes.skip(padding);
		}
	} else {
		const int dataBytes = (_width + 1) / 2;
		const int padding = (dataBytes % 4) ? 4 - (dataBytes % 4) : 0;
		for (int y = _height - 1; y >= 0; --y) {
			byte *row = pixels + (ptrdiff_t)y * pitch;
			for (int i = 0; i < dataBytes; ++i) {
				const byte b = _bytes.readByte();
				row[i * 2] = b >> 4;
				if (i * 2 + 1 < _width)
					row[i * 2 + 1] = b & 0x0F;
			}
			_bytes.skip(padding);
		}
	}
	_bytes.finish(stream);
	return &_surface;
}

} // namespace Image
