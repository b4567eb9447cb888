/*
 * Decodes frames of 4x4 blocks onto a surface that is kept between frames, so skipped blocks go on
 * showing the earlier picture. decodeFrame loads the bytes, runs decode with the pixel type of the
 * depth, and leaves the stream where decoding stopped. Each group of reads is preceded by have,
 * and a short frame ends there with the blocks drawn so far.
 */
#include "image/codecs/msvideo1.h"

#include "common/textconsole.h"
#include "image/codecs/codec_surface.h"

namespace Image {

MSVideo1Decoder::MSVideo1Decoder(uint16 width, uint16 height, byte bitsPerPixel) : _bitsPerPixel(bitsPerPixel) {
	const Graphics::PixelFormat format =
	    bitsPerPixel == 8 ? Graphics::PixelFormat::createFormatCLUT8() : Graphics::PixelFormat::createFormatRGB555();
	_surface = createCodecSurface("MS Video-1", width, height, format);
}

MSVideo1Decoder::~MSVideo1Decoder() {
	destroyCodecSurface(_surface);
}

const Graphics::Surface *MSVideo1Decoder::decodeFrame(Common::SeekableReadStream &stream) {
	// A picture smaller than one block has nothing to decode; the stream is not touched.
	if (!_surface->pixels || _surface->h < 4 || _surface->w < 4)
		return _surface;
	_bytes.load(stream);
	if (_bitsPerPixel == 8)
		decode<byte>();
	else
		decode<uint16>();
	_bytes.finish(stream);
	return _surface;
}

bool MSVideo1Decoder::have(uint32 count) {
	if (_bytes.left() >= count)
		return true;
	warning("MS Video-1: Stream out of bounds (%d >= %d) d%d", (int)(_bytes.pos() + count), (int)_bytes.size(),
	        (int)count);
	return false;
}

template<typename Pixel>
void MSVideo1Decoder::decode() {
	const bool wide = sizeof(Pixel) == 2;
	const int blocksWide = _surface->w / 4, blocksHigh = _surface->h / 4;
	// Counted in pixels, since the row pointers below are of type Pixel.
	const int pitch = _surface->pitch / (int)sizeof(Pixel);
	Pixel *pixels = (Pixel *)_surface->pixels;
	int skip = 0;

	for (int blockRow = 0; blockRow < blocksHigh; ++blockRow) {
		// The stream's first block row is the picture's lowest.
		Pixel *rowBottom = pixels + (ptrdiff_t)(4 * (blocksHigh - blockRow) - 1) * pitch;
		for (int blockX = 0; blockX < blocksWide; ++blockX) {
			if (skip > 0) {
				--skip;
				continue;
			}
			if (!have(2))
				return;
			const byte a = _bytes.readByte(), b = _bytes.readByte();
			Pixel *block = rowBottom + blockX * 4;

			if (b >= 0x84 && b <= 0x87) {
				// The count includes this block and may run on into later block rows: a = 5 and b
				// = 0x85 give 260 more blocks. A count of 0 gives -1, which skips this block
				// alone.
				skip = (b - 0x84) * 256 + a - 1;
				continue;
			}
			Pixel colors[8];
			const uint16 flags = (uint16)(b << 8 | a);
			bool eight = false, fill = false;
			if (!wide) {
				if (b < 0x80) {
					if (!have(2))
						return;
					colors[0] = _bytes.readByte();
					colors[1] = _bytes.readByte();
				} else if (b < 0x90) {
					colors[0] = a;
					fill = true;
				} else {
					if (!have(8))
						return;
					for (Pixel &c : colors)
						c = _bytes.readByte();
					eight = true;
				}
			} else if (b >= 0x80) {
				// The code itself is the colour; its top bit, which marks the fill, is no part of
				// an RGB555 colour.
				colors[0] = (Pixel)flags;
				fill = true;
			} else {
				if (!have(4))
					return;
				colors[0] = (Pixel)_bytes.readUint16LE();
				colors[1] = (Pixel)_bytes.readUint16LE();
				// The first colour's top bit tells that six more follow.
				if (colors[0] & 0x8000) {
					if (!have(12))
						return;
					for (int i = 2; i < 8; ++i)
						colors[i] = (Pixel)_bytes.readUint16LE();
					eight = true;
				}
			}

			// Flags from bit 0 run through the rows from the block's bottom up, each left to right.
			for (int r = 0; r < 4; ++r) {
				Pixel *row = block - (ptrdiff_t)r * pitch;
				for (int x = 0; x < 4; ++x) {
					// With eight colours each 2x2 quarter has its own pair, and a set flag picks
					// the pair's first. At r = 3, x = 1 a clear flag gives 4 + 0 + 1 = 5.
					const int bit = (flags >> (r * 4 + x)) & 1;
					if (fill)
						row[x] = colors[0];
					else if (eight)
						row[x] = colors[((r & 2) * 2) + (x & 2) + (1 - bit)];
					else
						row[x] = bit ? colors[0] : colors[1];
				}
			}
		}
	}
}

} // namespace Image
