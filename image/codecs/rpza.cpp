/*
 * Applies 'rpza' opcodes to a surface that lives from frame to frame, so a skipped block keeps
 * what an earlier frame drew there. decodeFrame creates that surface on its first call, loads the
 * chunk, checks its four-byte head and hands a cursor to decode, which is built once for each
 * output type. Out555 stores the colours as they are; OutDither turns them into palette indices
 * through _colorMap. The surface takes its format from _format at creation, so setDither belongs
 * before the first frame.
 */
#include "image/codecs/rpza.h"

#include "common/textconsole.h"
#include "image/codecs/codec_surface.h"
#include "image/codecs/dither.h"

#include <cstring>

namespace Image {

namespace {

// 16-bit output: each pixel row of a filled block is one 64-bit store.
struct Out555 {
	uint16 *pixels;
	uint32 pitch; // in pixels

	void fill(uint32 block, uint16 color) {
		// The multiplication copies the colour into all four 16-bit lanes: 0x1234 becomes
		// 0x1234123412341234. Equal lanes make the store independent of byte order.
		const uint64 row = (uint64)color * 0x0001000100010001ULL;
		for (int y = 0; y < 4; ++y)
			memcpy(pixels + block + y * pitch, &row, 8);
	}
	// Four pixels of one row of a block, in one store.
	void putRow(uint32 block, int y, const uint16 *colors) { memcpy(pixels + block + y * pitch, colors, 8); }
};

// Dithered output: the fill's four plane values are looked up once, then written in the
// tile's pattern, one 32-bit store a row.
struct OutDither {
	byte *pixels;
	uint32 pitch;
	const byte *colorMap;

	void fill(uint32 block, uint16 color) {
		const uint16 cell = ditherCellOf555(color);
		byte plane[4];
		// The map holds its planes one after another: the pixel's position picks the plane, the
		// colour's cell picks the entry in it.
		for (int k = 0; k < 4; ++k)
			plane[k] = colorMap[k * kDitherPlaneSize + cell];
		for (int y = 0; y < 4; ++y) {
			const byte row[4] = {plane[ditherPlane(0, y)], plane[ditherPlane(1, y)], plane[ditherPlane(2, y)],
			                     plane[ditherPlane(3, y)]};
			memcpy(pixels + block + y * pitch, row, 4);
		}
	}
	void putRow(uint32 block, int y, const uint16 *colors) {
		byte row[4];
		for (int x = 0; x < 4; ++x)
			row[x] = colorMap[ditherPlane(x, y) * kDitherPlaneSize + ditherCellOf555(colors[x])];
		memcpy(pixels + block + y * pitch, row, 4);
	}
};

// Mixes each 5-bit channel in 32nds. The weights must add up to 32 so that a result stays within
// 31: channels 31 and 0 with weights 21 and 11 give 651 >> 5 = 20. Bit 15 of the inputs is
// dropped.
inline uint16 blend(uint16 a, uint16 b, int wa, int wb) {
	uint16 out = 0;
	for (int shift = 0; shift <= 10; shift += 5) {
		const int ca = (a >> shift) & 0x1F, cb = (b >> shift) & 0x1F;
		out |= (uint16)(((wa * ca + wb * cb) >> 5) << shift);
	}
	return out;
}

} // namespace

RPZADecoder::RPZADecoder(uint16 width, uint16 height)
    : _format(Graphics::PixelFormat::createFormatRGB555()), _surface(nullptr), _ditherPalette(0), _dirtyPalette(false),
      _colorMap(nullptr), _width(width), _height(height), _blockWidth((uint16)((width + 3) / 4)),
      _blockHeight((uint16)((height + 3) / 4)) {}

RPZADecoder::~RPZADecoder() {
	destroyCodecSurface(_surface);
	delete[] _colorMap;
}

void RPZADecoder::setDither(DitherType type, const byte *palette) {
	assert(canDither(type));
	_ditherPalette.resize(256, false);
	_ditherPalette.set(palette, 0, 256);
	_dirtyPalette = true;
	_format = Graphics::PixelFormat::createFormatCLUT8();
	delete[] _colorMap;
	_colorMap = DitherCodec::buildQuickTimeDitherTable(palette, 256);
}

const Graphics::Surface *RPZADecoder::decodeFrame(Common::SeekableReadStream &stream) {
	if (!_surface) {
		// Sized in whole blocks, then reported smaller: a width of 5 gets 8 pixels of storage
		// while w says 5.
		_surface = createCodecSurface("RPZA", (uint)_blockWidth * 4, (uint)_blockHeight * 4, getPixelFormat());
		if (_surface->pixels) {
			_surface->w = (int16)_width;
			_surface->h = (int16)_height;
		}
	}
	if (!_surface->pixels)
		return _surface;

	_bytes.load(stream);
	const byte first = _bytes.readByte();
	if (first != 0xE1)
		warning("First RPZA chunk byte is 0x%02x instead of 0xe1", first);
	// The 24-bit length is read in two statements because the operands of | have no fixed order of
	// evaluation.
	const uint32 hi = _bytes.readUint16BE();
	uint32 chunkLength = (hi << 8) | _bytes.readByte();
	if ((int64)chunkLength != _bytes.size()) {
		warning("MOV chunk size != encoded chunk size; using MOV chunk size");
		chunkLength = (uint32)_bytes.size();
	}

	if (_format.bytesPerPixel == 1) {
		OutDither out = {(byte *)_surface->pixels, (uint32)_surface->pitch, _colorMap};
		FrameBytes::Cursor in = _bytes.cursor();
		decode(out, in, chunkLength);
		_bytes.commit(in);
	} else {
		Out555 out = {(uint16 *)_surface->pixels, (uint32)_surface->pitch / 2};
		FrameBytes::Cursor in = _bytes.cursor();
		decode(out, in, chunkLength);
		_bytes.commit(in);
	}
	_bytes.finish(stream);
	return _surface;
}

template<class Out>
void RPZADecoder::decode(Out &out, FrameBytes::Cursor &in, uint32 chunkLength) {
	FrameBytes::LocalCursor local(in);
	FrameBytes::Cursor &c = local.c;
	// The loop runs while the position is below the chunk length.
	const int64 room = (int64)chunkLength - _bytes.posOf(c);
	// The length counts the head bytes already read, hence the subtraction; with nothing left,
	// stop equals the position and the loop does not start.
	const byte *stop = room > 0 ? c.at + room : c.at;
	const uint32 rowPixels = out.pitch;
	const uint32 blockRowStep = rowPixels * 4;
	uint32 remaining = (uint32)_blockWidth * _blockHeight;
	uint32 block = 0, column = 0;

	// Takes one block from the counter; false (with the warning) when the frame holds no more.
	auto take = [&]() {
		if (remaining == 0) {
			warning("rpza block counter just went negative (this should not happen)");
			return false;
		}
		--remaining;
		return true;
	};
	auto advance = [&]() {
		// block is the pixel offset of the block's top-left corner. With a pitch of 8, the step
		// from offset 4 reaches 8 and then adds 32 - 8, giving 32, the start of the next block
		// row.
		block += 4;
		column += 4;
		if (column >= rowPixels) {
			column = 0;
			block += blockRowStep - rowPixels;
		}
	};
	auto fourColors = [&](uint16 a, uint16 b, int n) {
		uint16 colors[4];
		// Index 0 is b and index 3 is a. The mask clears bit 15, which in b may be the marker that
		// announced a second colour.
		colors[0] = b & 0x7FFF;
		colors[3] = a & 0x7FFF;
		colors[1] = blend(a, b, 11, 21);
		colors[2] = blend(a, b, 21, 11);
		for (int i = 0; i < n; ++i) {
			if (!take())
				return false;
			for (int y = 0; y < 4; ++y) {
				const byte index = c.readByte();
				const uint16 row[4] = {colors[index >> 6], colors[(index >> 4) & 3], colors[(index >> 2) & 3],
				                       colors[index & 3]};
				out.putRow(block, y, row);
			}
			advance();
		}
		return true;
	};

	while (c.at < stop) {
		const byte opcode = c.readByte();
		const int n = (opcode & 0x1F) + 1;
		switch (opcode & 0xE0) {
			case 0x80: // skip: most of a frame that changes little, so moved over at once
				if ((uint32)n > remaining) {
					warning("rpza block counter just went negative (this should not happen)");
					return;
				}
				remaining -= n;
				column += 4 * n;
				if (column >= rowPixels) {
					// With a pitch of 16, skipping 2 blocks from offset 12 makes column 20: one
					// block row down, column 4, block 64 + 4 = 68.
					const uint32 rowsDown = column / rowPixels;
					column %= rowPixels;
					block = (block / blockRowStep + rowsDown) * blockRowStep + column;
				} else {
					block += 4 * n;
				}
				break;
			case 0xA0: { // fill
				const uint16 color = c.readUint16BE();
				for (int i = 0; i < n; ++i) {
					if (!take())
						return;
					out.fill(block, color);
					advance();
				}
				break;
			}
			case 0xC0: { // four-colour blocks
				const uint16 a = c.readUint16BE();
				const uint16 b = c.readUint16BE();
				if (!fourColors(a, b, n))
					return;
				break;
			}
			case 0xE0:
				// Not an opcode of the format: the rest of the frame cannot be read.
				warning("Unknown opcode %02x in rpza chunk", opcode);
				return;
			default: { // 0x00 to 0x7F: a block of its own
				// The opcode is itself the high byte of the first colour: 0x12 followed by 0x34
				// gives 0x1234. The next byte's top bit then tells the second colour of a
				// four-colour block from the second of sixteen plain pixels.
				const uint16 a = (uint16)((opcode << 8) | c.readByte());
				if (c.peekByte() & 0x80) {
					const uint16 b = c.readUint16BE();
					if (!fourColors(a, b, 1))
						return;
					break;
				}
				if (!take())
					return;
				uint16 pixels[16];
				pixels[0] = a;
				for (int k = 1; k < 16; ++k)
					pixels[k] = c.readUint16BE();
				for (int y = 0; y < 4; ++y)
					out.putRow(block, y, pixels + y * 4);
				advance();
				break;
			}
		}
	}
}

} // namespace Image
