#include "image/codecs/msrle.h"

#include "common/textconsole.h"
#include "image/codecs/codec_surface.h"

#include <cstring>

namespace Image {

namespace {

// Where the walk through the bottom-up data stands: row y, column x, and the write position
// p in the surface. Nothing is written at or past `end`, the byte after the bottom row.
struct RLEWalk {
	int64 y, x, p, end, pitch;

	RLEWalk(const Graphics::Surface &surface)
	    : y(surface.h - 1), x(0), p(0), end(0), pitch(surface.pitch) {
		p = y * pitch;
		end = (int64)(surface.h - 1) * pitch + surface.w;
		// A surface without pixels takes no write at all.
		if (!surface.pixels)
			end = -1;
	}
	bool fits(int64 count) const { return p >= 0 && p + count <= end; }
};

} // namespace

MSRLEDecoder::MSRLEDecoder(uint16 width, uint16 height, byte bitsPerPixel) : _bitsPerPixel(bitsPerPixel) {
	_surface = createCodecSurface("MS RLE Codec", width, height, Graphics::PixelFormat::createFormatCLUT8());
}

MSRLEDecoder::~MSRLEDecoder() {
	destroyCodecSurface(_surface);
}

const Graphics::Surface *MSRLEDecoder::decodeFrame(Common::SeekableReadStream &stream) {
	// The depth comes from the file: a wrong one decodes nothing rather than ending the program.
	if (_bitsPerPixel != 8) {
		warning("Unhandled %d bit Microsoft RLE encoding", _bitsPerPixel);
		return _surface;
	}
	_bytes.load(stream);
	decode8();
	_bytes.finish(stream);
	return _surface;
}

void MSRLEDecoder::decode8() {
	RLEWalk walk(*_surface);
	byte *pixels = (byte *)_surface->pixels;
	for (;;) {
		if (_bytes.eos()) {
			warning("MS RLE Codec: No end-of-picture code");
			return;
		}
		const byte n = _bytes.readByte();
		const byte m = _bytes.readByte();
		if (n > 0) {
			if (walk.y < 0) {
				warning("MS RLE Codec: Run data is beyond picture bounds");
				return;
			}
			// A run past the end of the picture is dropped.
			if (walk.fits(n)) {
				memset(pixels + walk.p, m, n);
				walk.p += n;
				walk.x += n;
			}
		} else if (m == 0) {
			walk.y--;
			walk.x = 0;
			walk.p = walk.y * walk.pitch;
		} else if (m == 1) {
			return;
		} else if (m == 2) {
			const byte dx = _bytes.readByte();
			const byte dy = _bytes.readByte();
			walk.x += dx;
			walk.y -= dy;
			if (walk.y < 0) {
				warning("MS RLE Codec: Skip beyond picture bounds");
				return;
			}
			walk.p = walk.y * walk.pitch + walk.x;
		} else {
			if (walk.y < 0) {
				warning("MS RLE Codec: Copy data is beyond picture bounds");
				return;
			}
			if (!walk.fits(m)) {
				if (_bytes.pos() + m >= _bytes.size()) {
					warning("MS RLE Codec: No end-of-picture code");
					return;
				}
				_bytes.skip(m + (m & 1));
			} else {
				_bytes.read(pixels + walk.p, m);
				if (m & 1)
					_bytes.skip(1);
				walk.p += m;
				walk.x += m;
			}
		}
	}
}

MSRLE4Decoder::MSRLE4Decoder(uint16 width, uint16 height, byte bitsPerPixel) : _bitsPerPixel(bitsPerPixel) {
	_surface = createCodecSurface("MS RLE Codec", width, height, Graphics::PixelFormat::createFormatCLUT8());
}

MSRLE4Decoder::~MSRLE4Decoder() {
	destroyCodecSurface(_surface);
}

const Graphics::Surface *MSRLE4Decoder::decodeFrame(Common::SeekableReadStream &stream) {
	if (_bitsPerPixel != 4) {
		warning("Unhandled %d bit Microsoft RLE encoding", _bitsPerPixel);
		return _surface;
	}
	_bytes.load(stream);
	decode4();
	_bytes.finish(stream);
	return _surface;
}

void MSRLE4Decoder::decode4() {
	RLEWalk walk(*_surface);
	byte *pixels = (byte *)_surface->pixels;
	for (;;) {
		if (_bytes.eos()) {
			warning("MS RLE Codec: No end-of-picture code");
			return;
		}
		const byte n = _bytes.readByte();
		const byte m = _bytes.readByte();
		if (n > 0) {
			// Above the top row there is nothing to write to: the frame ends as in 8 bits.
			if (walk.y < 0) {
				warning("MS RLE Codec: Run data is beyond picture bounds");
				return;
			}
			if (walk.fits(n)) {
				byte *dst = pixels + walk.p;
				for (int i = 0; i < n; ++i)
					dst[i] = (i & 1) ? (m & 0x0F) : (m >> 4);
				walk.p += n;
				walk.x += n;
			}
		} else if (m == 0) {
			walk.y--;
			walk.x = 0;
			walk.p = walk.y * walk.pitch;
		} else if (m == 1) {
			return;
		} else if (m == 2) {
			const byte dx = _bytes.readByte();
			const byte dy = _bytes.readByte();
			walk.x += dx;
			walk.y -= dy;
			if (walk.y < 0) {
				warning("MS RLE Codec: Skip beyond picture bounds");
				return;
			}
			walk.p = walk.y * walk.pitch + walk.x;
		} else {
			if (walk.y < 0) {
				warning("MS RLE Codec: Copy data is beyond picture bounds");
				return;
			}
			const int dataBytes = (m + 1) / 2;
			const int padding = dataBytes & 1;
			if (!walk.fits(m)) {
				_bytes.skip(dataBytes + padding);
			} else {
				byte *dst = pixels + walk.p;
				for (int i = 0; i < dataBytes; ++i) {
					const byte b = _bytes.readByte();
					dst[i * 2] = b >> 4;
					if (i * 2 + 1 < m)
						dst[i * 2 + 1] = b & 0x0F;
				}
				_bytes.skip(padding);
				walk.p += m;
				walk.x += m;
			}
		}
	}
}

} // namespace Image
