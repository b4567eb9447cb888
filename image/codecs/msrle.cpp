#include "image/codecs/msrle.h"

#include "common/textconsole.h"
#include "common/util.h"
#include "image/codecs/codec_surface.h"

#include <cstring>

namespace Image {

namespace {

// Most runs are short: a few overlapping word stores instead of a call to memset.
inline void fillRun(byte *dst, byte value, int64 count) {
	if (count >= 8 && count <= 16) {
		const uint64 v = value * 0x0101010101010101ULL;
		memcpy(dst, &v, 8);
		memcpy(dst + count - 8, &v, 8);
	} else if (count >= 4 && count < 8) {
		const uint32 v = value * 0x01010101u;
		memcpy(dst, &v, 4);
		memcpy(dst + count - 4, &v, 4);
	} else if (count < 4) {
		for (int64 i = 0; i < count; ++i)
			dst[i] = value;
	} else {
		memset(dst, value, (size_t)count);
	}
}

// One frame of bottom-up codes at 8 or 4 bits a pixel. Row y and column x say where the walk
// stands. Runs are cut at the row's end: encoders pad rows past the width (ImageMagick codes
// the padding of its 4-byte rows as pixels), and those pixels belong to no row.
template<int kBits>
void decodeRuns(Graphics::Surface &surface, FrameBytes::Cursor &in) {
	FrameBytes::LocalCursor local(in);
	FrameBytes::Cursor &c = local.c;
	byte *pixels = (byte *)surface.pixels;
	const int64 width = surface.w, pitch = surface.pitch;
	int64 y = surface.h - 1, x = 0;

	for (;;) {
		if (c.eos) {
			warning("MS RLE Codec: No end-of-picture code");
			return;
		}
		const byte n = c.readByte();
		const byte m = c.readByte();
		if (n > 0) {
			// Above the top row there is nothing to write to (4 bits too).
			if (y < 0) {
				warning("MS RLE Codec: Run data is beyond picture bounds");
				return;
			}
			if (x < width) {
				byte *dst = pixels + y * pitch + x;
				const int64 count = MIN<int64>(n, width - x);
				if (kBits == 8)
					fillRun(dst, m, count);
				else
					for (int64 i = 0; i < count; ++i)
						dst[i] = (i & 1) ? (m & 0x0F) : (m >> 4);
			}
			x += n;
		} else if (m == 0) { // end of line
			y--;
			x = 0;
		} else if (m == 1) { // end of picture
			return;
		} else if (m == 2) { // delta
			const byte dx = c.readByte();
			const byte dy = c.readByte();
			x += dx;
			y -= dy;
			if (y < 0) {
				warning("MS RLE Codec: Skip beyond picture bounds");
				return;
			}
		} else { // absolute run of m pixels, padded to an even number of bytes
			if (y < 0) {
				warning("MS RLE Codec: Copy data is beyond picture bounds");
				return;
			}
			const uint32 dataBytes = kBits == 8 ? m : (m + 1) / 2;
			// What the data holds of the run is drawn, as far as the row reaches.
			const uint32 avail = MIN<uint32>(dataBytes, c.left());
			if (x < width) {
				byte *dst = pixels + y * pitch + x;
				const int64 count = MIN<int64>(width - x, kBits == 8 ? (int64)avail : MIN<int64>(m, 2 * (int64)avail));
				if (kBits == 8)
					memcpy(dst, c.at, (size_t)count);
				else
					for (int64 i = 0; i < count; ++i)
						dst[i] = (i & 1) ? (c.at[i / 2] & 0x0F) : (c.at[i / 2] >> 4);
			}
			c.consume(dataBytes);
			if (dataBytes & 1)
				c.skip(1);
			x += m;
		}
	}
}

// The depth comes from the file: a wrong one refuses the frame rather than ending the program.
const Graphics::Surface *decodeFrameOf(Graphics::Surface *surface, FrameBytes &bytes,
                                       Common::SeekableReadStream &stream, byte bitsPerPixel, byte decodedDepth) {
	if (bitsPerPixel != decodedDepth) {
		warning("Unhandled %d bit Microsoft RLE encoding", bitsPerPixel);
		return nullptr;
	}
	if (!surface->pixels)
		return surface;
	bytes.load(stream);
	FrameBytes::Cursor in = bytes.cursor();
	if (decodedDepth == 8)
		decodeRuns<8>(*surface, in);
	else
		decodeRuns<4>(*surface, in);
	bytes.commit(in);
	bytes.finish(stream);
	return surface;
}

Graphics::Surface *createSurface(uint16 width, uint16 height) {
	return createCodecSurface("MS RLE Codec", width, height, Graphics::PixelFormat::createFormatCLUT8());
}

} // namespace

MSRLEDecoder::MSRLEDecoder(uint16 width, uint16 height, byte bitsPerPixel)
    : _bitsPerPixel(bitsPerPixel), _surface(createSurface(width, height)) {}

MSRLEDecoder::~MSRLEDecoder() {
	destroyCodecSurface(_surface);
}

const Graphics::Surface *MSRLEDecoder::decodeFrame(Common::SeekableReadStream &stream) {
	return decodeFrameOf(_surface, _bytes, stream, _bitsPerPixel, 8);
}

MSRLE4Decoder::MSRLE4Decoder(uint16 width, uint16 height, byte bitsPerPixel)
    : _bitsPerPixel(bitsPerPixel), _surface(createSurface(width, height)) {}

MSRLE4Decoder::~MSRLE4Decoder() {
	destroyCodecSurface(_surface);
}

const Graphics::Surface *MSRLE4Decoder::decodeFrame(Common::SeekableReadStream &stream) {
	return decodeFrameOf(_surface, _bytes, stream, _bitsPerPixel, 4);
}

} // namespace Image
