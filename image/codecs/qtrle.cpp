/*
 * Decodes run-length coded frames that update a range of lines on a surface kept between frames,
 * so pixels that a frame passes over keep their earlier value. decodeFrame reads the header, sets
 * up a Walk and picks a mode for the depth; decodeLines follows the codes and leaves the pixel
 * work to the mode, while decode1 handles the 1-bit layout with its own line rule. A palette set
 * through setDither switches the direct-colour depths to modes that write indices. Stream and
 * pixel bounds are tested in the walk, before a mode is called, because the modes themselves test
 * nothing.
 */
#include "image/codecs/qtrle.h"

#include "common/textconsole.h"
#include "image/codecs/codec_surface.h"
#include "image/codecs/dither.h"

#include <cstring>

namespace Image {

// Where a frame's update stands: the row start and the lines left, in pixels of the padded grid.
struct QTRLEDecoder::Walk {
	// May lie one row above the surface while decode1 waits for its first line, hence the signed
	// type.
	int64 rowStart;
	int32 lines;
	byte *pixels;
	uint32 paddedWidth;
	// The end of the whole grid, not of a row: a run may cross into the next row but not leave the
	// surface.
	int64 limit;
};

namespace {

// Each mode handles one depth: U pixels come from a unit of B bytes.

// Indexed depths: 4 bytes give 16, 8 or 4 pixels.
template<int kBits>
struct IndexedMode {
	// At 4 bits a pixel, U is 8: one unit of 4 bytes fills 8 surface bytes.
	enum { U = 32 / kBits, B = 4 };
	byte *pixels;
	static void expand(const byte *src, byte *dst) {
		for (int i = 0; i < 4; ++i) {
			const byte b = src[i];
			// The leftmost pixel sits in the highest bits: at 2 bits, 0xE4 becomes 3, 2, 1, 0.
			for (int k = 0; k < 8 / kBits; ++k)
				dst[i * (8 / kBits) + k] = (byte)((b >> (8 - kBits * (k + 1))) & ((1 << kBits) - 1));
		}
	}
	void copy(FrameBytes::Cursor &bytes, int64 p, int count, int64, int) {
		byte *dst = pixels + p;
		// At 8 bits the stream's bytes are the indices already, so the units are copied in one go.
		if (kBits == 8) {
			bytes.read(dst, (uint32)count * 4);
			return;
		}
		for (int i = 0; i < count; ++i, dst += U) {
			expand(bytes.current(), dst);
			bytes.skip(4);
		}
	}
	void run(FrameBytes::Cursor &bytes, int64 p, int count, int64, int) {
		byte unit[U];
		// The unit is unpacked once and then repeated as whole surface bytes.
		expand(bytes.current(), unit);
		bytes.skip(4);
		byte *dst = pixels + p;
		for (int i = 0; i < count; ++i, dst += U)
			memcpy(dst, unit, U);
	}
};

// Pixels are big-endian in the stream and in the machine's own order on the surface, so a copy has
// to convert each one.
struct Mode16 {
	enum { U = 1, B = 2 };
	uint16 *pixels;
	void copy(FrameBytes::Cursor &bytes, int64 p, int count, int64, int) {
		uint16 *dst = pixels + p;
		const byte *src = bytes.current();
		for (int i = 0; i < count; ++i)
			dst[i] = READ_BE_UINT16(src + i * 2);
		bytes.skip(count * 2);
	}
	void run(FrameBytes::Cursor &bytes, int64 p, int count, int64, int) {
		const uint16 color = bytes.readUint16BE();
		uint16 *dst = pixels + p;
		for (int i = 0; i < count; ++i)
			dst[i] = color;
	}
};

// 24 and 32 bits keep the stream's byte order: one read for a copy.
template<int kBytes>
struct TrueColorMode {
	enum { U = 1, B = kBytes };
	byte *pixels;
	// The caller has checked that the bytes are there.
	void copy(FrameBytes::Cursor &bytes, int64 p, int count, int64, int) {
		// Here p counts pixels, so it is scaled to bytes.
		memcpy(pixels + p * kBytes, bytes.current(), (size_t)count * kBytes);
		bytes.at += (size_t)count * kBytes;
	}
	void run(FrameBytes::Cursor &bytes, int64 p, int count, int64, int) {
		const byte *unit = bytes.current();
		bytes.at += kBytes;
		byte *dst = pixels + p * kBytes;
		byte *const end = dst + (size_t)count * kBytes;
		if (kBytes == 3 && count >= 3) {
			// Sixteen, then eight bytes of the repeating pattern a store, moving five, then two
			// pixels on: no store passes the run's end.
			byte pattern[16];
			for (int i = 0; i < 16; ++i)
				pattern[i] = unit[i % 3];
			// Steps of 15 and 6 bytes are whole pixels, so the pattern stays in phase, and the
			// bytes stored beyond a step already hold the right values for the next pixels. Ten
			// pixels, 30 bytes, take one store of 16, two of 8 and a last single pixel.
			for (; end - dst >= 16; dst += 15)
				memcpy(dst, pattern, 16);
			for (; end - dst >= 8; dst += 6)
				memcpy(dst, pattern, 8);
		}
		for (; dst < end; dst += kBytes)
			memcpy(dst, unit, kBytes);
	}
};

// 16, 24 and 32 bits onto a palette: a byte a pixel through the dither table's planes.
template<int kBytes>
struct DitherMode {
	enum { U = 1, B = kBytes };
	byte *pixels;
	const byte *colorMap;
	// Gives the colour's cell within a plane; the caller adds the plane.
	static uint16 key(const byte *src) {
		if (kBytes == 2)
			return ditherCellOf555(READ_BE_UINT16(src));
		const byte *rgb = kBytes == 4 ? src + 1 : src; // the alpha byte is read and ignored
		return (uint16)(((rgb[0] >> 3) << 9) | ((rgb[1] >> 3) << 4) | (rgb[2] >> 4));
	}
	void copy(FrameBytes::Cursor &bytes, int64 p, int count, int64 rowStart, int line) {
		const byte *src = bytes.current();
		for (int i = 0; i < count; ++i)
			pixels[p + i] =
			    colorMap[ditherPlane((uint)(p + i - rowStart), (uint)line) * kDitherPlaneSize + key(src + i * kBytes)];
		bytes.skip(count * kBytes);
	}
	void run(FrameBytes::Cursor &bytes, int64 p, int count, int64 rowStart, int line) {
		// The colour is looked up once, but the plane still changes from pixel to pixel along the
		// run.
		const uint16 k = key(bytes.current());
		bytes.skip(kBytes);
		for (int i = 0; i < count; ++i)
			pixels[p + i] = colorMap[ditherPlane((uint)(p + i - rowStart), (uint)line) * kDitherPlaneSize + k];
	}
};

} // namespace

// Rows are padded to a multiple of four pixels: a width of 5 gives 8. The surface waits for the
// first frame, since its format depends on whether a palette has been set by then.
QTRLEDecoder::QTRLEDecoder(uint16 width, uint16 height, byte bitsPerPixel)
    : _bitsPerPixel(bitsPerPixel), _surface(nullptr), _width(width), _height(height),
      _paddedWidth(width % 4 ? width + 4 - width % 4 : width), _ditherPalette(0), _dirtyPalette(false),
      _colorMap(nullptr) {}

QTRLEDecoder::~QTRLEDecoder() {
	destroyCodecSurface(_surface);
	delete[] _colorMap;
}

// Depths 33, 34, 36 and 40 are decoded just as 1, 2, 4 and 8 are.
bool QTRLEDecoder::isSupportedDepth(int bitsPerPixel) {
	switch (bitsPerPixel) {
		case 1:
		case 2:
		case 4:
		case 8:
		case 16:
		case 24:
		case 32:
		case 33:
		case 34:
		case 36:
		case 40:
			return true;
		default:
			return false;
	}
}

Graphics::PixelFormat QTRLEDecoder::getPixelFormat() const {
	if (!_ditherPalette.empty())
		return Graphics::PixelFormat::createFormatCLUT8();
	switch (_bitsPerPixel) {
		case 16:
			return Graphics::PixelFormat::createFormatRGB555();
		case 24:
			// Red has the lowest shift, which on a little-endian machine is the stream's order of
			// red, green, blue; the 32-bit format puts alpha before them.
			return Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0);
		case 32:
			return Graphics::PixelFormat(4, 8, 8, 8, 8, 8, 16, 24, 0);
		default:
			// The indexed depths, and the one a depth this codec cannot decode would have.
			return Graphics::PixelFormat::createFormatCLUT8();
	}
}

bool QTRLEDecoder::canDither(DitherType type) const {
	return type == kDitherTypeQT && (_bitsPerPixel == 16 || _bitsPerPixel == 24 || _bitsPerPixel == 32);
}

// Must come before the first decodeFrame, which creates the surface in the format that holds at
// that time. The old table is dropped before the new one is built.
void QTRLEDecoder::setDither(DitherType type, const byte *palette) {
	assert(canDither(type));
	_ditherPalette.resize(256, false);
	_ditherPalette.set(palette, 0, 256);
	_dirtyPalette = true;
	delete[] _colorMap;
	_colorMap = DitherCodec::buildQuickTimeDitherTable(palette, 256);
}

// Works on the caller's cursor, because the position in _bytes stands still until commit.
bool QTRLEDecoder::streamHas(const FrameBytes::Cursor &c, uint32 count) {
	if ((int64)count <= (int64)c.left())
		return true;
	warning("QTRLE Problem: stream out of bounds (%d > %d)", (int)(_bytes.posOf(c) + count), (int)_bytes.size());
	return false;
}

bool QTRLEDecoder::pixelsFit(int64 position, int64 count, int64 limit) {
	// A skip byte of 0 on the first row points before the first pixel: nothing is written there.
	if (position >= 0 && position + count <= limit)
		return true;
	warning("QTRLE Problem: pixel ptr = %d, pixel limit = %d", (int)(position + count), (int)limit);
	return false;
}

const Graphics::Surface *QTRLEDecoder::decodeFrame(Common::SeekableReadStream &stream) {
	if (!_surface) {
		_surface = createCodecSurface("QTRLE", _paddedWidth, _height, getPixelFormat());
		// The surface is allocated at the padded width and then shows the real one; its pitch
		// still spans the padding, which the row arithmetic relies on.
		if (_surface->pixels)
			_surface->w = (int16)_width;
	}
	if (!isSupportedDepth(_bitsPerPixel)) {
		warning("Unsupported QTRLE bits per pixel %d", _bitsPerPixel);
		return _surface;
	}
	if (!_surface->pixels)
		return _surface;

	_bytes.load(stream);
	if (_bytes.size() <= 7) {
		_bytes.finish(stream);
		return _surface;
	}
	_bytes.readUint32BE(); // the chunk size, which the container already gave
	const uint16 flags = _bytes.readUint16BE();
	uint32 startLine = 0, lineCount = _height;
	// With this flag the header names the first line and the number of lines; without it the
	// update covers the full height.
	if (flags & 0x0008) {
		if (_bytes.size() <= 13) {
			_bytes.finish(stream);
			return _surface;
		}
		startLine = _bytes.readUint16BE();
		_bytes.readUint16BE();
		lineCount = _bytes.readUint16BE();
		_bytes.readUint16BE();
	}
	if (startLine >= _height) {
		warning("QTRLE Problem: start line %u is past the last line %u", startLine, (uint)_height - 1);
		_bytes.finish(stream);
		return _surface;
	}

	Walk walk;
	walk.rowStart = (int64)startLine * _paddedWidth;
	// The line count is taken as it comes: if it runs past the bottom, pixelsFit stops the first
	// write outside the grid.
	walk.lines = (int32)lineCount;
	walk.pixels = (byte *)_surface->pixels;
	walk.paddedWidth = _paddedWidth;
	walk.limit = (int64)_surface->h * _paddedWidth;

	const bool dither = !_ditherPalette.empty();
	switch (_bitsPerPixel) {
		case 1:
		case 33:
			decode1(walk);
			break;
		case 2:
		case 34: {
			IndexedMode<2> mode = {walk.pixels};
			decodeLines(walk, mode);
			break;
		}
		case 4:
		case 36: {
			IndexedMode<4> mode = {walk.pixels};
			decodeLines(walk, mode);
			break;
		}
		case 8:
		case 40: {
			IndexedMode<8> mode = {walk.pixels};
			decodeLines(walk, mode);
			break;
		}
		case 16:
			if (dither) {
				DitherMode<2> mode = {walk.pixels, _colorMap};
				decodeLines(walk, mode);
			} else {
				Mode16 mode = {(uint16 *)walk.pixels};
				decodeLines(walk, mode);
			}
			break;
		case 24:
			if (dither) {
				DitherMode<3> mode = {walk.pixels, _colorMap};
				decodeLines(walk, mode);
			} else {
				TrueColorMode<3> mode = {walk.pixels};
				decodeLines(walk, mode);
			}
			break;
		// Only depth 32 arrives here, as isSupportedDepth has turned away the rest.
		default:
			if (dither) {
				DitherMode<4> mode = {walk.pixels, _colorMap};
				decodeLines(walk, mode);
			} else {
				TrueColorMode<4> mode = {walk.pixels};
				decodeLines(walk, mode);
			}
			break;
	}
	_bytes.finish(stream);
	return _surface;
}

template<class Mode>
void QTRLEDecoder::decodeLines(Walk &walk, Mode &mode) {
	// The walk moves a copy, and commit puts it back even after an early return, so that finish
	// seeks to the place where decoding stopped.
	FrameBytes::Cursor in = _bytes.cursor();
	decodeLines(walk, mode, in);
	_bytes.commit(in);
}

template<class Mode>
void QTRLEDecoder::decodeLines(Walk &walk, Mode &mode, FrameBytes::Cursor &in) {
	FrameBytes::LocalCursor local(in);
	FrameBytes::Cursor &c = local.c;
	const int U = Mode::U, B = Mode::B;
	for (int line = 0; walk.lines > 0; ++line) {
		if (!streamHas(c, 2))
			return;
		// The skip byte is one more than the units to pass: with U = 4, a 3 moves 8 pixels right,
		// a 1 none, and a 0 one unit back.
		int64 p = walk.rowStart + (int64)U * ((int)c.readByte() - 1);
		for (;;) {
			// No test is needed here: past the end the byte reads as 0, and the test for code 0
			// then ends the walk.
			const int8 code = (int8)c.readByte();
			if (code == -1)
				break;
			if (code == 0) {
				if (!streamHas(c, 1))
					return;
				// Code 0 brings another skip within the same line, with the same offset of one.
				p += (int64)U * ((int)c.readByte() - 1);
			} else if (code > 0) {
				// A positive code copies that many units: at 4 bits, code 5 takes 20 bytes and
				// fills 40 pixels.
				if (!streamHas(c, (uint32)code * B) || !pixelsFit(p, (int64)code * U, walk.limit))
					return;
				mode.copy(c, p, code, walk.rowStart, line);
				p += (int64)code * U;
			} else {
				// A negative code repeats one unit: byte 0xFB is -5, so five times. The count is
				// an int, so -128 gives 128.
				const int count = -code;
				if (!streamHas(c, B) || !pixelsFit(p, (int64)count * U, walk.limit))
					return;
				mode.run(c, p, count, walk.rowStart, line);
				p += (int64)count * U;
			}
		}
		walk.rowStart += walk.paddedWidth;
		walk.lines--;
	}
}

void QTRLEDecoder::decode1(Walk &walk) {
	FrameBytes::Cursor c = _bytes.cursor();
	decode1(walk, c);
	_bytes.commit(c);
}

void QTRLEDecoder::decode1(Walk &walk, FrameBytes::Cursor &c) {
	// Surface bytes hold the stream's packed pixels; a unit is 2 bytes. Every line begins with
	// a skip byte that has bit 7 set and moves the row start down before it is used, so the
	// row start begins one row above the start line and the first line is the start line.
	walk.rowStart -= walk.paddedWidth;
	int64 p = 0;
	for (;;) {
		if (!streamHas(c, 2))
			return;
		const byte skip = c.readByte();
		const int8 code = (int8)c.readByte();
		// Here 0 ends the frame, and -1 is an ordinary run of one unit, unlike in decodeLines.
		if (code == 0)
			return;
		if (skip & 0x80) {
			walk.lines--;
			walk.rowStart += walk.paddedWidth;
			// A new line counts its skip from the row start: 0x83 begins at byte 6. Without bit 7
			// the skip is added to the current place.
			p = walk.rowStart + 2 * (skip & 0x7F);
		} else {
			p += 2 * skip;
		}
		if (code > 0) {
			if (!streamHas(c, 2 * code) || !pixelsFit(p, 2 * code, walk.limit))
				return;
			// Code 3 copies 6 packed bytes straight to the surface.
			c.read(walk.pixels + p, 2 * code);
			p += 2 * code;
		} else {
			const int count = -code;
			byte unit[2];
			if (!streamHas(c, 2))
				return;
			c.read(unit, 2);
			if (!pixelsFit(p, 2 * count, walk.limit))
				return;
			for (int i = 0; i < count; ++i, p += 2)
				memcpy(walk.pixels + p, unit, 2);
		}
		if (walk.lines == 0)
			return;
	}
}

} // namespace Image
