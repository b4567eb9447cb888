#include "image/codecs/msrle.h"

#include "common/textconsole.h"
#include "common/util.h"
#include "image/codecs/codec_surface.h"

#include <cstring>

namespace Image {

namespace {

// Where the walk through the bottom-up data stands: row y and column x. Runs are cut at the
// row's end: encoders pad rows past the width (ImageMagick codes the padding of 4-byte rows
// as pixels), and those pixels belong to no row of the picture.
struct RLEWalk {
	int64 y, x;
	const int64 width;
	byte *pixels;
	const int64 pitch;

	explicit RLEWalk(Graphics::Surface &surface)
	    : y(surface.h - 1), x(0), width(surface.pixels ? surface.w : 0), pixels((byte *)surface.pixels),
	      pitch(surface.pitch) {}
	// Pixel x + i of the current row, when it is inside the picture.
	void put(int64 i, byte index) {
		if (x + i < width)
			pixels[y * pitch + x + i] = index;
	}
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
	if (!_surface->pixels)
		return _surface;
	_bytes.load(stream);
	FrameBytes::Cursor in = _bytes.cursor();
	decode8(in);
	_bytes.commit(in);
	_bytes.finish(stream);
	return _surface;
}

void MSRLEDecoder::decode8(FrameBytes::Cursor &in) {
	FrameBytes::LocalCursor local(in);
	FrameBytes::Cursor &c = local.c;
	RLEWalk walk(*_surface);
	for (;;) {
		if (c.eos) {
			warning("MS RLE Codec: No end-of-picture code");
			return;
		}
		const byte n = c.readByte();
		const byte m = c.readByte();
		if (n > 0) {
			if (walk.y < 0) {
				warning("MS RLE Codec: Run data is beyond picture bounds");
				return;
			}
			if (walk.x < walk.width)
				memset(walk.pixels + walk.y * walk.pitch + walk.x, m, (size_t)MIN<int64>(n, walk.width - walk.x));
			walk.x += n;
		} else if (m == 0) {
			walk.y--;
			walk.x = 0;
		} else if (m == 1) {
			return;
		} else if (m == 2) {
			const byte dx = c.readByte();
			const byte dy = c.readByte();
			walk.x += dx;
			walk.y -= dy;
			if (walk.y < 0) {
				warning("MS RLE Codec: Skip beyond picture bounds");
				return;
			}
		} else {
			if (walk.y < 0) {
				warning("MS RLE Codec: Copy data is beyond picture bounds");
				return;
			}
			// What the data holds of the run is copied, as far as the row reaches.
			const uint32 avail = MIN<uint32>(m, c.left());
			if (walk.x < walk.width)
				memcpy(walk.pixels + walk.y * walk.pitch + walk.x, c.at, (size_t)MIN<int64>(avail, walk.width - walk.x));
			c.consume(m);
			if (m & 1)
				c.skip(1);
			walk.x += m;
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
	if (!_surface->pixels)
		return _surface;
	_bytes.load(stream);
	FrameBytes::Cursor in = _bytes.cursor();
	decode4(in);
	_bytes.commit(in);
	_bytes.finish(stream);
	return _surface;
}

void MSRLE4Decoder::decode4(FrameBytes::Cursor &in) {
	FrameBytes::LocalCursor local(in);
	FrameBytes::Cursor &c = local.c;
	RLEWalk walk(*_surface);
	for (;;) {
		if (c.eos) {
			warning("MS RLE Codec: No end-of-picture code");
			return;
		}
		const byte n = c.readByte();
		const byte m = c.readByte();
		if (n > 0) {
			// Above the top row there is nothing to write to: the frame ends as in 8 bits.
			if (walk.y < 0) {
				warning("MS RLE Codec: Run data is beyond picture bounds");
				return;
			}
			for (int i = 0; i < n; ++i)
				walk.put(i, (i & 1) ? (m & 0x0F) : (m >> 4));
			walk.x += n;
		} else if (m == 0) {
			walk.y--;
			walk.x = 0;
		} else if (m == 1) {
			return;
		} else if (m == 2) {
			const byte dx = c.readByte();
			const byte dy = c.readByte();
			walk.x += dx;
			walk.y -= dy;
			if (walk.y < 0) {
				warning("MS RLE Codec: Skip beyond picture bounds");
				return;
			}
		} else {
			if (walk.y < 0) {
				warning("MS RLE Codec: Copy data is beyond picture bounds");
				return;
			}
			const int dataBytes = (m + 1) / 2;
			const int padding = dataBytes & 1;
			for (int i = 0; i < dataBytes; ++i) {
				const byte b = c.readByte();
				walk.put(i * 2, b >> 4);
				if (i * 2 + 1 < m)
					walk.put(i * 2 + 1, b & 0x0F);
			}
			c.skip(padding);
			walk.x += m;
		}
	}
}

} // namespace Image
