#include "image/codecs/smc.h"

#include "common/textconsole.h"
#include "common/util.h"
#include "image/codecs/codec_surface.h"

#include <cstring>

namespace Image {

SMCDecoder::SMCDecoder(uint16 width, uint16 height) {
	_surface = createCodecSurface("SMC", width, height, Graphics::PixelFormat::createFormatCLUT8());
	memset(_colorPairs, 0, sizeof(_colorPairs));
	memset(_colorQuads, 0, sizeof(_colorQuads));
	memset(_colorOctets, 0, sizeof(_colorOctets));
}

SMCDecoder::~SMCDecoder() {
	destroyCodecSurface(_surface);
}

const Graphics::Surface *SMCDecoder::decodeFrame(Common::SeekableReadStream &stream) {
	if (!_surface->pixels)
		return _surface;
	_bytes.load(stream);
	FrameBytes::Cursor in = _bytes.cursor();
	decode(in);
	_bytes.commit(in);
	_bytes.finish(stream);
	return _surface;
}

void SMCDecoder::decode(FrameBytes::Cursor &in) {
	FrameBytes::LocalCursor local(in);
	FrameBytes::Cursor &c = local.c;
	const int64 width = _surface->w;
	const int64 size = width * _surface->h;
	byte *pixels = (byte *)_surface->pixels;

	const uint32 chunkSize = c.readUint32BE() & 0x00FFFFFF;
	if ((int64)chunkSize != _bytes.size())
		warning("MOV chunk size != SMC chunk size (%d != %d); ignoring SMC chunk size", (int)chunkSize,
		        (int)_bytes.size());

	int64 rowStart = 0, column = 0;
	int64 remaining = ((width + 3) / 4) * ((_surface->h + 3) / 4);
	uint pairPos = 0, quadPos = 0, octetPos = 0;

	// A block's pixel (x, y) lies at start + y * width + x. Pixels right of the frame's width
	// are not written: they would land at the start of the next row, in a block already drawn.
	// A source outside the frame (the repeats of frames narrower than two blocks) reads as 0.
	struct Block {
		int64 start;
		int columns; // of the block's 4, those left of the frame's right edge
		bool whole;  // all 16 pixels inside the frame
	};
	auto makeBlock = [&](int64 start, int64 column) {
		const int columns = (int)MIN<int64>(4, width - column);
		return Block{start, columns, columns == 4 && start >= 0 && start + 3 * width + 4 <= size};
	};
	auto blockAt = [&](int64 start) { return makeBlock(start, ((start % width) + width) % width); };
	auto store = [&](const Block &b, const byte *blk) {
		if (b.whole) {
			for (int y = 0; y < 4; ++y)
				memcpy(pixels + b.start + y * width, blk + y * 4, 4);
			return;
		}
		for (int k = 0; k < 16; ++k) {
			const int64 at = b.start + (k >> 2) * width + (k & 3);
			if ((k & 3) < b.columns && at >= 0 && at < size)
				pixels[at] = blk[k];
		}
	};
	auto load = [&](const Block &b, byte *blk) {
		if (b.whole) {
			for (int y = 0; y < 4; ++y)
				memcpy(blk + y * 4, pixels + b.start + y * width, 4);
			return;
		}
		for (int k = 0; k < 16; ++k) {
			const int64 at = b.start + (k >> 2) * width + (k & 3);
			blk[k] = (k & 3) < b.columns && at >= 0 && at < size ? pixels[at] : 0;
		}
	};
	auto copyBlock = [&](int64 fromStart, int64 toStart) {
		byte blk[16];
		load(blockAt(fromStart), blk);
		store(makeBlock(toStart, column), blk);
	};
	// Moves to the next block; false (with the warning) once the frame has no more.
	auto advance = [&]() {
		column += 4;
		if (column >= width) {
			rowStart += 4 * width;
			column = 0;
		}
		if (--remaining < 0) {
			warning("block counter just went negative (this should not happen)");
			return false;
		}
		return true;
	};

	while (remaining != 0) {
		if (_bytes.posOf(c) > _bytes.size()) {
			warning("SMC decoder just went out of bounds (stream ptr = %d, chunk size = %d)", (int)_bytes.posOf(c),
			        (int)_bytes.size());
			return;
		}
		if (rowStart >= size) {
			warning("SMC decoder just went out of bounds (row ptr = %d, size = %d)", (int)rowStart, (int)size);
			return;
		}
		const byte opcode = c.readByte();
		const byte kind = opcode & 0xF0;
		int n = (opcode & 0x0F) + 1;
		if (kind == 0x10 || kind == 0x30 || kind == 0x50 || kind == 0x70)
			n = c.readByte() + 1;

		switch (kind) {
			case 0x00:
			case 0x10: // skip: moved over at once
				if (n > remaining) {
					warning("block counter just went negative (this should not happen)");
					return;
				}
				remaining -= n;
				column += 4 * (int64)n;
				if (column >= width) {
					// Each block row holds blocksPerRow blocks; the column restarts at 0 on each.
					const int64 blocksPerRow = (width + 3) / 4;
					const int64 blocksIn = column / 4;
					rowStart += (blocksIn / blocksPerRow) * 4 * width;
					column = (blocksIn % blocksPerRow) * 4;
				}
				break;

			case 0x20:
			case 0x30: {
				if (rowStart == 0 && column == 0) {
					warning("encountered repeat block opcode (%02X) but no blocks rendered yet", kind);
					break;
				}
				const int64 source = column ? rowStart + column - 4 : rowStart - 4 * width + width - 4;
				for (int i = 0; i < n; ++i) {
					copyBlock(source, rowStart + column);
					if (!advance())
						return;
				}
				break;
			}

			case 0x40:
			case 0x50: {
				if (rowStart == 0 && column < 8) {
					warning("encountered repeat block opcode (%02X) but not enough blocks rendered yet", kind);
					break;
				}
				int64 earlier, later;
				if (column == 0) {
					earlier = rowStart - 4 * width + width - 8;
					later = rowStart - 4 * width + width - 4;
				} else if (column == 4) {
					earlier = rowStart - 4 * width + width - 4;
					later = rowStart;
				} else {
					earlier = rowStart + column - 8;
					later = rowStart + column - 4;
				}
				for (int i = 0; i < 2 * n; ++i) {
					copyBlock(i & 1 ? later : earlier, rowStart + column);
					if (!advance())
						return;
				}
				break;
			}

			case 0x60:
			case 0x70: {
				const byte color = c.readByte();
				for (int i = 0; i < n; ++i) {
					const Block here = makeBlock(rowStart + column, column);
					byte blk[16];
					for (int k = 0; k < 16; ++k)
						blk[k] = color;
					store(here, blk);
					if (!advance())
						return;
				}
				break;
			}

			case 0x80:
			case 0x90: {
				uint set;
				if (kind == 0x80) {
					set = pairPos;
					_colorPairs[set][0] = c.readByte();
					_colorPairs[set][1] = c.readByte();
					pairPos = (pairPos + 1) & 0xFF;
				} else {
					set = c.readByte();
				}
				const byte *colors = _colorPairs[set];
				for (int i = 0; i < n; ++i) {
					const Block here = makeBlock(rowStart + column, column);
					byte blk[16];
					const uint16 mask = c.readUint16BE();
					for (int k = 0; k < 16; ++k)
						blk[k] = colors[(mask >> (15 - k)) & 1];
					store(here, blk);
					if (!advance())
						return;
				}
				break;
			}

			case 0xA0:
			case 0xB0: {
				uint set;
				if (kind == 0xA0) {
					set = quadPos;
					for (int i = 0; i < 4; ++i)
						_colorQuads[set][i] = c.readByte();
					quadPos = (quadPos + 1) & 0xFF;
				} else {
					set = c.readByte();
				}
				const byte *colors = _colorQuads[set];
				for (int i = 0; i < n; ++i) {
					const Block here = makeBlock(rowStart + column, column);
					byte blk[16];
					const uint32 indices = c.readUint32BE();
					for (int k = 0; k < 16; ++k)
						blk[k] = colors[(indices >> (30 - 2 * k)) & 3];
					store(here, blk);
					if (!advance())
						return;
				}
				break;
			}

			case 0xC0:
			case 0xD0: {
				uint set;
				if (kind == 0xC0) {
					set = octetPos;
					for (int i = 0; i < 8; ++i)
						_colorOctets[set][i] = c.readByte();
					octetPos = (octetPos + 1) & 0xFF;
				} else {
					set = c.readByte();
				}
				const byte *colors = _colorOctets[set];
				for (int i = 0; i < n; ++i) {
					const Block here = makeBlock(rowStart + column, column);
					byte blk[16];
					byte d[6];
					for (byte &b : d)
						b = c.readByte();
					const uint32 upper =
					    ((uint32)d[0] << 16) | ((uint32)(d[1] >> 4) << 12) | ((uint32)d[2] << 4) | (d[3] >> 4);
					const uint32 lower = ((uint32)d[4] << 16) | ((uint32)(d[5] >> 4) << 12) |
					                     ((uint32)(d[1] & 0x0F) << 8) | ((uint32)(d[3] & 0x0F) << 4) | (d[5] & 0x0F);
					for (int y = 0; y < 4; ++y) {
						const uint32 bits = y < 2 ? upper : lower;
						const int top = (y & 1) ? 9 : 21;
						for (int x = 0; x < 4; ++x)
							blk[y * 4 + x] = colors[(bits >> (top - 3 * x)) & 7];
					}
					store(here, blk);
					if (!advance())
						return;
				}
				break;
			}

			case 0xE0:
				for (int i = 0; i < n; ++i) {
					const Block here = makeBlock(rowStart + column, column);
					byte blk[16];
					for (int k = 0; k < 16; ++k)
						blk[k] = c.readByte();
					store(here, blk);
					if (!advance())
						return;
				}
				break;

			default: // 0xF0
				warning("0xF0 opcode seen in SMC chunk (contact the developers)");
				break;
		}
	}
}

} // namespace Image
