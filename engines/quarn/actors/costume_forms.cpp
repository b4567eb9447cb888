// The classic costume cels that are not stored as column-ordered runs: version 1's two-bit groups
// (format 0x57), the Amiga's version-5 rows of runs and the PC-Engine Loom's 16 x 16 planar tiles.
// Each drawer reads no further than the costume's data and writes only inside the cel's bounds.

#include "common/endian.h"
#include "common/textconsole.h"
#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

// The second colour of each of Maniac Mansion's 25 actors.
const byte kManiacActorColors[25] = {0, 7, 2, 6, 9, 1, 3, 7, 7, 1, 1, 9, 1, 4, 5, 5, 4, 1, 0, 5, 4, 2, 2, 7, 7};

} // namespace

// The bounds test comes first because it keeps both the mask index and the pixel address in range.
void ClassicCostumeRenderer::putCelPixel(const CelDrawState &st, int x, int y, uint16 value) {
	if (x < st.bounds.left || x >= st.bounds.right || y < st.bounds.top || y >= st.bounds.bottom)
		return;
	// One mask bit per pixel, leftmost in bit 7: x = 10 tests bit 0x20 of byte 1 in the row. Rows
	// from maskRows on count as free.
	if (st.maskPtr && y < st.maskRows && (st.maskPtr[(int64)y * _numStrips + (x >> 3)] & (0x80 >> (x & 7))))
		return;
	byte *p = _out.pixels + (int64)y * _out.pitch + (int64)x * _out.bytesPerPixel;
	if (_out.bytesPerPixel == 2)
		WRITE_UINT16(p, value);
	else
		*p = (byte)value;
}

// Draws groups 8 pixels wide, each filled from top to bottom before the next begins. A run may
// carry over from one group into the next, so the position is kept in emit and not in the run
// loop.
void ClassicCostumeRenderer::drawTwoBitCel(CelDrawState &st, int actor) {
	const GameSettings &game = _vm->_game;
	// The colours while the light bit is off. Entry 0 is a placeholder: index 0 is transparent and
	// is skipped in emit.
	byte colors[4] = {0, 0, 11, 11};
	if (_vm->getCurrentLights() & 8) {
		if (game.id == GID_MANIAC) {
			colors[1] = actor == 4 ? 4 : 8;
			colors[2] = actor >= 0 && actor < 25 ? kManiacActorColors[actor] : 0;
		} else {
			colors[1] = game.platform == Common::kPlatformC64 ? 10 : 8;
			colors[2] = (byte)_palette[actor & 0xFF];
		}
		colors[3] = 0;
	}
	if (_vm->_gdi)
		for (int i = 1; i < 4; ++i)
			colors[i] = _vm->_gdi->remapColorToRenderMode(colors[i]);

	const byte *src = _celSrc;
	const byte *const end = st.srcEnd;
	const int step = 8 * st.scaleXStep;
	int groups = st.columnsLeft / 8;
	int x = st.x, y = st.y, row = 0;
	if (groups <= 0 || _celHeight <= 0)
		return;

	// One data byte: four colours, each two pixels wide; false once the cel is done.
	auto emit = [&](byte v) {
		// Rows outside the screen still use up their byte, so the data stays in step.
		if (y >= 0 && y < _out.h && x >= 0 && x < _out.w) {
			for (int i = 0; i < 4; ++i) {
				// Unmirrored, the lowest two bits are the leftmost pair of pixels: 0xC0 colours
				// pixels 6 and 7, and mirrored pixels 0 and 1.
				const int shift = _mirror ? 6 - 2 * i : 2 * i;
				const int index = (v >> shift) & 3;
				if (!index)
					continue;
				const byte c = colors[index];
				putCelPixel(st, x + 2 * i, y, c);
				putCelPixel(st, x + 2 * i + 1, y, c);
			}
		}
		++y;
		if (++row < _celHeight)
			return true;
		row = 0;
		if (--groups <= 0)
			return false;
		y = st.y;
		x += step;
		// A group that starts off the screen ends the cel, as the groups after it lie further out.
		return x >= 0 && x < _out.w;
	};

	while (src < end) {
		const byte h = *src++;
		const int n = h & 0x7F;
		// Bit 7 marks a repeat: 0x83 draws the next byte three times, while 0x03 is followed by
		// three separate bytes. 0x80 has no count and no value byte after it.
		if (h & 0x80) {
			if (!n)
				continue;
			if (src >= end)
				return;
			const byte v = *src++;
			for (int i = 0; i < n; ++i)
				if (!emit(v))
					return;
		} else {
			for (int i = 0; i < n; ++i) {
				if (src >= end || !emit(*src++))
					return;
			}
		}
	}
}

void ClassicCostumeRenderer::drawAmigaRowCel(CelDrawState &st) {
	const bool atlantis = _vm->isAmigaAtlantis();
	const byte *src = _celSrc;
	const byte *const end = st.srcEnd;
	const byte *const table = st.scaleTable;
	const int m = st.scaleIndexMask;
	const int startX = st.x, startXIndex = st.scaleXIndex;
	int x = st.x, y = st.y;
	int column = 0, rowsLeft = _celHeight;
	bool moved = false;
	if (_celWidth <= 0 || rowsLeft <= 0)
		return;

	while (src < end) {
		int len = *src++;
		// The high bits are the colour and the low bits the length. With a shift of 4 and a mask
		// of 15, 0x35 is five pixels of colour 3, and 0x30 takes its length from the next byte.
		const int color = len >> st.colorShift;
		len &= st.runMask;
		if (!len) {
			if (src >= end)
				return;
			len = *src++;
		}
		for (; len > 0; --len) {
			// A row is kept when its table entry is below the scale; 255 keeps all of them. Pixels
			// of a dropped row are still counted in column, because runs can cross row ends.
			if (_scaleY == 255 || table[st.scaleYIndex & m] < _scaleY) {
				if (color) {
					const uint16 v = _palette[color];
					putCelPixel(st, x, y, atlantis ? _vm->_roomPalette[v & 0xFF] : v);
				}
				// A dropped column does not move x, so the next column is drawn at the same place.
				if (_scaleX == 255 || table[st.scaleXIndex & m] < _scaleX) {
					x += st.scaleXStep;
					moved = true;
				}
				st.scaleXIndex = (st.scaleXIndex + st.scaleXStep) & m;
			}
			if (++column < _celWidth)
				continue;
			// The row ends; a row the scale dropped took no place.
			column = 0;
			if (--rowsLeft <= 0)
				return;
			if (moved)
				++y;
			if (y >= _out.h)
				return;
			moved = false;
			x = startX;
			// Each row starts again at the same scale index, so the same columns are dropped in
			// each and the picture does not shear.
			st.scaleXIndex = startXIndex;
			st.scaleYIndex = (st.scaleYIndex + 1) & m;
		}
	}
}

void ClassicCostumeRenderer::drawPCEngineCel(CelDrawState &st) {
	if (_pceBlocks == 0 || _celWidth < 16)
		return;
	const byte *src = _celSrc;
	const byte *const end = st.srcEnd;
	const int pixelStep = _mirror ? 1 : -1;
	const int across = _celWidth / 16, down = _celHeight / 16;
	int columnX = st.x;
	for (int bx = 0; bx < across; ++bx, columnX += 16 * pixelStep) {
		int y = st.y;
		for (int by = 0; by < down; ++by) {
			if (src >= end)
				return;
			const byte k = *src++;
			// 0xFF leaves a whole tile empty and has no data; any other value is the number of
			// free rows above the tile, so 4 starts it 4 rows lower.
			if (k == 0xFF) {
				y += 16;
				continue;
			}
			y += k;
			// The tile's 128 plane bytes: four planes of 16 rows for the right half, then the left.
			byte planes[128] = {};
			int index = 0;
			bool cut = false;
			while (index < 128) {
				if (src >= end) {
					cut = true;
					break;
				}
				const byte t = *src++;
				const int n = (t & 0x3F) + 1;
				// The low six bits are a count less one. 0x05 skips six bytes, which stay zero
				// from the initialiser; 0x85 repeats the next byte six times; 0x45 copies six
				// bytes.
				if (t < 0x40) {
					index += n;
				} else if (t >= 0x80) {
					if (src >= end) {
						cut = true;
						break;
					}
					const byte v = *src++;
					// index runs on past 128 without storing, so data that is too long is caught
					// by the check below.
					for (int i = 0; i < n; ++i, ++index)
						if (index < 128)
							planes[index] = v;
				} else {
					for (int i = 0; i < n; ++i, ++index) {
						if (src >= end) {
							cut = true;
							break;
						}
						const byte v = *src++;
						if (index < 128)
							planes[index] = v;
					}
					if (cut)
						break;
				}
			}
			if (index != 128)
				warning("ClassicCostumeRenderer::procPCEngine: index %d != 128\n", index);

			for (int row = 0; row < 16; ++row) {
				for (int col = 0; col < 16; ++col) {
					// Columns 0 to 7 use the bytes from 64 up. Row 2 of plane 1 is there byte 64 +
					// 16 + 2 = 82, and each plane gives one bit of the colour.
					const int half = col < 8 ? 64 : 0;
					const int bit = 7 - (col & 7);
					int color = 0;
					for (int plane = 0; plane < 4; ++plane)
						color |= ((planes[half + plane * 16 + row] >> bit) & 1) << plane;
					if (color)
						putCelPixel(st, columnX + col * pixelStep, y + row, _palette[color]);
				}
			}
			// Data that ran out ends the cel, but only after the part of the tile that was decoded
			// has been painted.
			if (cut)
				return;
			y += 16;
		}
	}
}

void PCEngineCostumeRenderer::setPalette(const uint16 *palette) {
	if (!_loader.isValid())
		return;
	// Fifteen colours of nine bits: two bytes of high bits and a byte for each.
	const int32 at = (int32)(_loader._colorTable - _loader._data);
	// 2 + 15 = 17 bytes, one more than loadCostume has checked.
	if (at < 0 || (int64)at + 17 > (int64)_loader._size) {
		_loader.damaged("its colours lie outside its %u bytes", _loader._size);
		return;
	}
	byte rgb[15 * 3];
	const byte *src = _loader._colorTable;
	byte *dst = rgb;
	QuarnEngine::readPCEPalette(src, dst, 15);
	_palette[0] = 0;
	int next = 0;
	for (int i = 1; i < 16; ++i) {
		// The incoming palette only says which entries are used. Each nonzero entry takes the next
		// costume colour; a zero entry takes the first and uses none up: nonzero, zero, nonzero
		// gives colours 0, 0, 1.
		const byte *c = palette[i] ? rgb + 3 * next++ : rgb;
		_palette[i] = _vm->rgbToNativeColor(c[0], c[1], c[2]);
	}
}

} // namespace Quarn
