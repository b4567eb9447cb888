#include "image/codecs/smc.h"

#include "common/textconsole.h"
#include "common/util.h"
#include "image/codecs/codec_surface.h"

#include <cstring>

namespace Image {

namespace {

// One frame's walk over its 4x4 blocks, in rows of blocks from the top left. A block's pixel
// (x, y) lies at start + y * width + x. Pixels right of the frame's width are not written:
// they would land at the start of the next row, in a block already drawn. A source outside
// the frame (the repeats of frames narrower than two blocks) reads as 0.
class BlockWalk {
public:
	explicit BlockWalk(Graphics::Surface &surface)
	    : _pixels((byte *)surface.pixels), _width(surface.w), _size((int64)surface.w * surface.h), _rowStart(0),
	      _column(0), _remaining(((_width + 3) / 4) * ((surface.h + 3) / 4)) {}

	bool done() const { return _remaining == 0; }
	int64 rowStart() const { return _rowStart; }
	int64 size() const { return _size; }
	bool nothingDrawn() const { return _rowStart == 0 && _column == 0; }
	bool fewerThanTwoDrawn() const { return _rowStart == 0 && _column < 8; }

	// Writes the next block; false (after the warning) once the frame has no more.
	bool put(const byte *blk) {
		store(makeBlock(_rowStart + _column, _column), blk);
		return advance();
	}
	// The next block as a copy of the block starting at from.
	bool copyFrom(int64 from) {
		byte blk[16];
		load(blockAt(from), blk);
		return put(blk);
	}
	// Moves over n blocks at once; false (after the warning) when the frame has fewer left.
	bool skip(int n) {
		if (n > _remaining) {
			warning("block counter just went negative (this should not happen)");
			return false;
		}
		_remaining -= n;
		_column += 4 * (int64)n;
		if (_column >= _width) {
			// Each block row holds blocksPerRow blocks; the column restarts at 0 on each.
			const int64 blocksPerRow = (_width + 3) / 4;
			const int64 blocksIn = _column / 4;
			_rowStart += (blocksIn / blocksPerRow) * 4 * _width;
			_column = (blocksIn % blocksPerRow) * 4;
		}
		return true;
	}

	// Where the block before the next one starts, and the two before it.
	int64 previous() const { return _column ? _rowStart + _column - 4 : _rowStart - 4 * _width + _width - 4; }
	void previousTwo(int64 &earlier, int64 &later) const {
		if (_column == 0) {
			earlier = _rowStart - 4 * _width + _width - 8;
			later = _rowStart - 4 * _width + _width - 4;
		} else if (_column == 4) {
			earlier = _rowStart - 4 * _width + _width - 4;
			later = _rowStart;
		} else {
			earlier = _rowStart + _column - 8;
			later = _rowStart + _column - 4;
		}
	}

private:
	struct Block {
		int64 start;
		int columns; // of the block's 4, those left of the frame's right edge
		bool whole;  // all 16 pixels inside the frame
	};

	Block makeBlock(int64 start, int64 column) const {
		const int columns = (int)MIN<int64>(4, _width - column);
		return Block{start, columns, columns == 4 && start >= 0 && start + 3 * _width + 4 <= _size};
	}
	Block blockAt(int64 start) const { return makeBlock(start, ((start % _width) + _width) % _width); }

	void store(const Block &b, const byte *blk) {
		if (b.whole) {
			for (int y = 0; y < 4; ++y)
				memcpy(_pixels + b.start + y * _width, blk + y * 4, 4);
			return;
		}
		for (int k = 0; k < 16; ++k) {
			const int64 at = b.start + (k >> 2) * _width + (k & 3);
			if ((k & 3) < b.columns && at >= 0 && at < _size)
				_pixels[at] = blk[k];
		}
	}
	void load(const Block &b, byte *blk) const {
		if (b.whole) {
			for (int y = 0; y < 4; ++y)
				memcpy(blk + y * 4, _pixels + b.start + y * _width, 4);
			return;
		}
		for (int k = 0; k < 16; ++k) {
			const int64 at = b.start + (k >> 2) * _width + (k & 3);
			blk[k] = (k & 3) < b.columns && at >= 0 && at < _size ? _pixels[at] : 0;
		}
	}

	bool advance() {
		_column += 4;
		if (_column >= _width) {
			_rowStart += 4 * _width;
			_column = 0;
		}
		if (--_remaining < 0) {
			warning("block counter just went negative (this should not happen)");
			return false;
		}
		return true;
	}

	byte *const _pixels;
	const int64 _width, _size;
	int64 _rowStart, _column, _remaining;
};

// 0x20 and 0x30: the block before, n times.
bool repeatPrevious(BlockWalk &walk, byte kind, int n) {
	if (walk.nothingDrawn()) {
		warning("encountered repeat block opcode (%02X) but no blocks rendered yet", kind);
		return true;
	}
	const int64 source = walk.previous();
	for (int i = 0; i < n; ++i)
		if (!walk.copyFrom(source))
			return false;
	return true;
}

// 0x40 and 0x50: the two blocks before, n times.
bool repeatPreviousTwo(BlockWalk &walk, byte kind, int n) {
	if (walk.fewerThanTwoDrawn()) {
		warning("encountered repeat block opcode (%02X) but not enough blocks rendered yet", kind);
		return true;
	}
	int64 earlier, later;
	walk.previousTwo(earlier, later);
	for (int i = 0; i < 2 * n; ++i)
		if (!walk.copyFrom(i & 1 ? later : earlier))
			return false;
	return true;
}

// n blocks, each made by make (which reads the block's data, if any).
template<typename Make>
bool drawRun(BlockWalk &walk, int n, Make make) {
	for (int i = 0; i < n; ++i) {
		byte blk[16];
		make(blk);
		if (!walk.put(blk))
			return false;
	}
	return true;
}

// The colour set of a run: a new one read into the cache's next place, or one named by its
// number.
template<int kColours>
const byte *colourSet(FrameBytes::Cursor &c, byte (*cache)[kColours], uint &next, bool isNew) {
	if (!isNew)
		return cache[c.readByte()];
	byte *set = cache[next];
	for (int i = 0; i < kColours; ++i)
		set[i] = c.readByte();
	next = (next + 1) & 0xFF;
	return set;
}

// A block of two colours: a 16-bit mask, the top-left pixel's bit first.
void twoColourBlock(uint16 mask, const byte *colours, byte *blk) {
	for (int k = 0; k < 16; ++k)
		blk[k] = colours[(mask >> (15 - k)) & 1];
}

// A block of four colours: sixteen 2-bit indices, the top-left pixel's first.
void fourColourBlock(uint32 indices, const byte *colours, byte *blk) {
	for (int k = 0; k < 16; ++k)
		blk[k] = colours[(indices >> (30 - 2 * k)) & 3];
}

// A block of eight colours: sixteen 3-bit indices in six bytes, rows 0 and 1 in one 24-bit
// value, rows 2 and 3 in another, woven together from the bytes' nibbles.
void eightColourBlock(FrameBytes::Cursor &c, const byte *colours, byte *blk) {
	byte d[6];
	for (byte &b : d)
		b = c.readByte();
	const uint32 upper = ((uint32)d[0] << 16) | ((uint32)(d[1] >> 4) << 12) | ((uint32)d[2] << 4) | (d[3] >> 4);
	const uint32 lower = ((uint32)d[4] << 16) | ((uint32)(d[5] >> 4) << 12) | ((uint32)(d[1] & 0x0F) << 8) |
	                     ((uint32)(d[3] & 0x0F) << 4) | (d[5] & 0x0F);
	for (int y = 0; y < 4; ++y) {
		const uint32 bits = y < 2 ? upper : lower;
		const int top = (y & 1) ? 9 : 21;
		for (int x = 0; x < 4; ++x)
			blk[y * 4 + x] = colours[(bits >> (top - 3 * x)) & 7];
	}
}

} // namespace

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

	const uint32 chunkSize = c.readUint32BE() & 0x00FFFFFF;
	if ((int64)chunkSize != _bytes.size())
		warning("MOV chunk size != SMC chunk size (%d != %d); ignoring SMC chunk size", (int)chunkSize,
		        (int)_bytes.size());

	BlockWalk walk(*_surface);
	// Each frame stores its new colour sets from the caches' first places.
	uint pairPos = 0, quadPos = 0, octetPos = 0;
	while (!walk.done()) {
		if (_bytes.posOf(c) > _bytes.size()) {
			warning("SMC decoder just went out of bounds (stream ptr = %d, chunk size = %d)", (int)_bytes.posOf(c),
			        (int)_bytes.size());
			return;
		}
		if (walk.rowStart() >= walk.size()) {
			warning("SMC decoder just went out of bounds (row ptr = %d, size = %d)", (int)walk.rowStart(),
			        (int)walk.size());
			return;
		}
		const byte opcode = c.readByte();
		const byte kind = opcode & 0xF0;
		int n = (opcode & 0x0F) + 1;
		if (kind == 0x10 || kind == 0x30 || kind == 0x50 || kind == 0x70)
			n = c.readByte() + 1;

		bool more = true;
		switch (kind) {
			case 0x00:
			case 0x10:
				more = walk.skip(n);
				break;
			case 0x20:
			case 0x30:
				more = repeatPrevious(walk, kind, n);
				break;
			case 0x40:
			case 0x50:
				more = repeatPreviousTwo(walk, kind, n);
				break;
			case 0x60:
			case 0x70: {
				const byte colour = c.readByte();
				more = drawRun(walk, n, [&](byte *blk) { memset(blk, colour, 16); });
				break;
			}
			case 0x80:
			case 0x90: {
				const byte *colours = colourSet<2>(c, _colorPairs, pairPos, kind == 0x80);
				more = drawRun(walk, n, [&](byte *blk) { twoColourBlock(c.readUint16BE(), colours, blk); });
				break;
			}
			case 0xA0:
			case 0xB0: {
				const byte *colours = colourSet<4>(c, _colorQuads, quadPos, kind == 0xA0);
				more = drawRun(walk, n, [&](byte *blk) { fourColourBlock(c.readUint32BE(), colours, blk); });
				break;
			}
			case 0xC0:
			case 0xD0: {
				const byte *colours = colourSet<8>(c, _colorOctets, octetPos, kind == 0xC0);
				more = drawRun(walk, n, [&](byte *blk) { eightColourBlock(c, colours, blk); });
				break;
			}
			case 0xE0:
				more = drawRun(walk, n, [&](byte *blk) {
					for (int k = 0; k < 16; ++k)
						blk[k] = c.readByte();
				});
				break;
			default: // 0xF0
				warning("0xF0 opcode seen in SMC chunk (contact the developers)");
				break;
		}
		if (!more)
			return;
	}
}

} // namespace Image
