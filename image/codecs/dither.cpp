/*
 * Turns colours into indices of a forced palette through a table of four planes, and wraps a codec
 * so that its frames come out in that form. While no palette is forced here, frames, format and
 * palette come straight from the wrapped codec. setDither hands the palette to that codec if it
 * can dither, and otherwise builds the table and asks the codec for pixels that map cheaply to
 * table cells. From then on decodeFrame converts into a surface that the wrapper owns and the next
 * converted frame overwrites.
 */
#include "image/codecs/dither.h"

#include "common/textconsole.h"
#include "common/util.h"

#include <cstring>

namespace Image {

namespace {

const int kRedCells = 32, kGreenCells = 32, kBlueCells = 16;
// Palette indices end at 255, so this mark cannot be mistaken for one.
const uint16 kUnassigned = 0xFFFF;
const uint kBlackCell = 0, kWhiteCell = kDitherPlaneSize - 1;

// Channels must lie in 0 to 255, or the cell falls outside the plane. For example, (255, 128, 64)
// gives 31 * 512 + 16 * 16 + 4 = 16132.
inline uint cellOf(int r, int g, int b) {
	return (uint)((r >> 3) * 512 + (g >> 3) * 16 + (b >> 4));
}

inline int clampChannel(int v) {
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The table's format: red 5 bits at 9, green 5 at 4, blue 4 at 0, so that a pixel is its cell.
const Graphics::PixelFormat kCellFormat(2, 5, 5, 4, 0, 9, 4, 0, 0);

// An n-bit channel brought to `target` bits: the top bits when wider, repeated from the top when narrower.
inline uint fitChannel(uint32 pixel, uint8 loss, uint8 shift, uint target) {
	// A channel without bits must leave here: n would be 0 and the loop below would never use up
	// its room.
	if (loss >= 8)
		return 0;
	const uint n = 8 - loss;
	const uint v = (pixel >> shift) & ((1u << n) - 1);
	if (n >= target)
		return v >> (n - target);
	uint out = 0;
	// Three bits 101 brought to five: the first pass gives 10100, the second adds the top two
	// bits, 10, for 10110.
	for (int room = (int)target; room > 0; room -= (int)n)
		out |= room >= (int)n ? v << (room - n) : v >> (n - room);
	return out;
}

} // namespace

// Plane 0 is filled by spreading the palette's colours through the grid of cells; planes 1 to 3
// are then derived from plane 0, which must be complete by that time.
byte *DitherCodec::buildQuickTimeDitherTable(const byte *palette, uint colorCount) {
	byte *table = new byte[kDitherTableSize];
	memset(table, 0, kDitherTableSize);
	// A byte names at most 256 colours.
	if (colorCount > 256)
		colorCount = 256;
	// Without colours each entry stays index 0, and the palette is not read.
	if (!palette || colorCount == 0)
		return table;

	uint16 grid[kDitherPlaneSize];
	uint16 queue[kDitherPlaneSize];
	for (uint i = 0; i < kDitherPlaneSize; ++i)
		grid[i] = kUnassigned;

	// Every cell is queued at most once, so the queue is a plain array; the black and white
	// cells go first, then the seeded cells in palette order.
	uint16 seeded[kDitherPlaneSize];
	uint seededCount = 0;
	bool black = false, white = false;
	for (uint i = 0; i < colorCount; ++i) {
		const uint cell = cellOf(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]);
		if (cell == kBlackCell) {
			grid[cell] = (uint16)i; // the last black colour wins
			black = true;
		} else if (cell == kWhiteCell) {
			grid[cell] = (uint16)i;
			white = true;
		} else if (grid[cell] == kUnassigned) {
			grid[cell] = (uint16)i; // the first colour of a cell wins
			seeded[seededCount++] = (uint16)cell;
		}
	}
	uint tail = 0;
	if (black)
		queue[tail++] = kBlackCell;
	if (white)
		queue[tail++] = kWhiteCell;
	for (uint i = 0; i < seededCount; ++i)
		queue[tail++] = seeded[i];

	// A breadth-first flood: a cell takes the colour that reaches it in the fewest steps along the
	// axes. On a tie the colour queued earlier wins, so black and white come before the others.
	for (uint head = 0; head < tail; ++head) {
		const uint cell = queue[head];
		const uint16 color = grid[cell];
		const int r = (int)(cell >> 9), g = (int)((cell >> 4) & 31), b = (int)(cell & 15);
		// Neighbours in the order blue up, blue down, green up, green down, red up, red down.
		const int steps[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
		for (const auto &s : steps) {
			const int nr = r + s[0], ng = g + s[1], nb = b + s[2];
			if (nr < 0 || nr >= kRedCells || ng < 0 || ng >= kGreenCells || nb < 0 || nb >= kBlueCells)
				continue;
			const uint n = (uint)(nr * 512 + ng * 16 + nb);
			// Marking a cell as it is queued, not as it is taken out, keeps it from being queued
			// twice and the queue within its array.
			if (grid[n] == kUnassigned) {
				grid[n] = color;
				queue[tail++] = (uint16)n;
			}
		}
	}

	for (uint i = 0; i < kDitherPlaneSize; ++i)
		table[i] = grid[i] == kUnassigned ? 0 : (byte)grid[i];

	// Planes 1 to 3 carry the error of the plane before them into the colour they look up.
	for (uint cell = 0; cell < kDitherPlaneSize; ++cell) {
		// With only black (0) and white (1), the cell of (128, 128, 128) is nearer to white: 37
		// steps against 40. White overshoots, so plane 1 looks up (8, 8, 16) and gets black; plane
		// 2 looks up (136, 136, 144) and gets white; plane 3 looks up (16, 16, 32) and gets black.
		const int baseR = (int)(cell >> 9) * 8, baseG = (int)((cell >> 4) & 31) * 8, baseB = (int)(cell & 15) * 16;
		int r = baseR, g = baseG, b = baseB;
		byte entry = table[cell];
		for (uint plane = 1; plane < 4; ++plane) {
			const byte *c = palette + entry * 3;
			// The palette colour is cut to the precision of a cell, so a colour that matches its
			// cell leaves no error. Clamping keeps the sum a valid argument for cellOf.
			r = clampChannel(r + baseR - (c[0] & 0xF8));
			g = clampChannel(g + baseG - (c[1] & 0xF8));
			b = clampChannel(b + baseB - (c[2] & 0xF0));
			entry = table[cellOf(r, g, b)];
			table[plane * kDitherPlaneSize + cell] = entry;
		}
	}
	return table;
}

DitherCodec::DitherCodec(Codec *codec, DisposeAfterUse::Flag disposeAfterUse)
    : _codec(codec), _disposeAfterUse(disposeAfterUse), _surface(nullptr), _forcedDitherPalette(0), _colorMap(nullptr),
      _dirtyPalette(false) {}

DitherCodec::~DitherCodec() {
	if (_disposeAfterUse == DisposeAfterUse::YES)
		delete _codec;
	delete[] _colorMap;
	if (_surface) {
		_surface->free();
		delete _surface;
	}
}

Graphics::PixelFormat DitherCodec::getPixelFormat() const {
	return forced() ? Graphics::PixelFormat::createFormatCLUT8() : _codec->getPixelFormat();
}

bool DitherCodec::setOutputPixelFormat(const Graphics::PixelFormat &format) {
	if (forced())
		return format.isCLUT8();
	return _codec->setOutputPixelFormat(format);
}

bool DitherCodec::containsPalette() const {
	return forced() ? true : _codec->containsPalette();
}

const byte *DitherCodec::getPalette() {
	if (!forced())
		return _codec->getPalette();
	// Fetching the palette counts as taking the change, so hasDirtyPalette must be asked first.
	_dirtyPalette = false;
	return _forcedDitherPalette.data();
}

bool DitherCodec::hasDirtyPalette() const {
	return forced() ? _dirtyPalette : _codec->hasDirtyPalette();
}

bool DitherCodec::canDither(DitherType type) const {
	// The QuickTime type is accepted whatever the codec can do, because convert stands in for it.
	return _codec->canDither(type) || type == kDitherTypeQT;
}

void DitherCodec::setDither(DitherType type, const byte *palette) {
	if (_codec->canDither(type)) {
		_codec->setDither(type, palette);
		return;
	}
	assert(type == kDitherTypeQT);
	// A palette can be forced here only once in the wrapper's life.
	assert(_forcedDitherPalette.empty());
	_forcedDitherPalette.resize(256, false);
	_forcedDitherPalette.set(palette, 0, 256);
	_dirtyPalette = true;
	delete[] _colorMap;
	_colorMap = buildQuickTimeDitherTable(palette, 256);
	// In the first format a pixel is already its cell; RGB555 needs one shift. If the codec takes
	// neither, convert works from the format that the frame itself reports.
	if (!_codec->setOutputPixelFormat(kCellFormat))
		_codec->setOutputPixelFormat(Graphics::PixelFormat::createFormatRGB555());
}

void DitherCodec::setDecodeOption(int32 option) {
	_codec->setDecodeOption(option);
}

const Graphics::Surface *DitherCodec::decodeFrame(Common::SeekableReadStream &stream) {
	const Graphics::Surface *frame = _codec->decodeFrame(stream);
	if (!frame || !forced())
		return frame;

	const byte *sourcePalette = _codec->containsPalette() ? _codec->getPalette() : nullptr;
	const Graphics::PixelFormat &format = frame->format;
	// Indices into an identical palette are already the result, so the codec's own surface is
	// returned.
	if (format.isCLUT8() && sourcePalette && memcmp(sourcePalette, _forcedDitherPalette.data(), 256 * 3) == 0)
		return frame;

	if (!_surface) {
		_surface = new Graphics::Surface();
		_surface->create(frame->w, frame->h, Graphics::PixelFormat::createFormatCLUT8());
	}
	convert(*frame, sourcePalette);
	return _surface;
}

void DitherCodec::convert(const Graphics::Surface &frame, const byte *sourcePalette) {
	const Graphics::PixelFormat &format = frame.format;
	const int bpp = format.bytesPerPixel;
	const bool indexed = format.isCLUT8();
	// An indexed frame can be converted only through its own palette; direct colour is read as 2
	// or 4 bytes a pixel.
	if (!(indexed && sourcePalette) && bpp != 2 && bpp != 4)
		return;
	if (!frame.pixels || !_surface->pixels)
		return;
	// The surface was made for the first frame: never read or write past either.
	const int w = MIN<int>(_surface->w, frame.w), h = MIN<int>(_surface->h, frame.h);
	const bool cellPixels = bpp == 2 && format == kCellFormat;
	const bool pixels555 = bpp == 2 && (format == Graphics::PixelFormat::createFormatRGB555() ||
	                                    format == Graphics::PixelFormat::createFormatARGB1555());
	for (int y = 0; y < h; ++y) {
		const byte *src = (const byte *)frame.pixels + (ptrdiff_t)y * frame.pitch;
		byte *dst = (byte *)_surface->pixels + (ptrdiff_t)y * _surface->pitch;
		for (int x = 0; x < w; ++x) {
			uint cell;
			if (indexed) {
				const byte *c = sourcePalette + src[x] * 3;
				cell = cellOf(c[0], c[1], c[2]);
			} else {
				const uint32 pixel = bpp == 2 ? READ_UINT16(src + x * 2) : READ_UINT32(src + x * 4);
				// The masks drop the bits above the cell. In 555 the shift also drops the lowest
				// blue bit, so white 0x7FFF becomes cell 0x3FFF, and an alpha bit moves to bit 14
				// and is masked off.
				if (cellPixels)
					cell = pixel & 0x3FFF;
				else if (pixels555)
					cell = (pixel >> 1) & 0x3FFF;
				else
					cell = (fitChannel(pixel, format.rLoss, format.rShift, 5) << 9) |
					       (fitChannel(pixel, format.gLoss, format.gShift, 5) << 4) |
					       fitChannel(pixel, format.bLoss, format.bShift, 4);
			}
			// The plane depends on the pixel's place, so an area of one colour becomes a pattern
			// of up to four indices.
			dst[x] = _colorMap[ditherPlane((uint)x, (uint)y) * kDitherPlaneSize + cell];
		}
	}
}

} // namespace Image
