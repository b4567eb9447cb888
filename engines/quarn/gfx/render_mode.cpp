// The retro looks on the way out: the composed picture of a screen update turned into the CGA
// colours of the DOS releases (in place), or into the Hercules, CGA black-and-white and
// EGA-dithered pictures (into the scale buffer, with the coordinates they take on the larger
// system screen). Every write into the scale buffer is bounded by its size.

#include "engines/quarn/gfx/render_mode.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/gfx/screen.h"
#include "engines/quarn/quarn.h"

namespace Quarn {

namespace {

// Two 2-bit CGA colours per entry: bits 3-2 the left pixel, bits 1-0 the right one.
const byte kCgaPairV2[16] = {0x00, 0x04, 0x01, 0x05, 0x08, 0x0A, 0x02, 0x0F,
                             0x0C, 0x07, 0x0D, 0x05, 0x0E, 0x0B, 0x0D, 0x0F};
const byte kCgaPairV3[32] = {0x00, 0x04, 0x01, 0x05, 0x08, 0x0A, 0x02, 0x03, 0x0C, 0x07, 0x0D,
                             0x05, 0x0F, 0x0B, 0x05, 0x0F, 0x00, 0x01, 0x04, 0x05, 0x02, 0x0A,
                             0x08, 0x0C, 0x03, 0x0D, 0x05, 0x05, 0x0F, 0x0E, 0x05, 0x0F};
const byte kCgaPairV4[64] = {0x00, 0x04, 0x01, 0x05, 0x02, 0x0A, 0x02, 0x03, 0x00, 0x05, 0x05, 0x07, 0x0F,
                             0x0E, 0x05, 0x0F, 0x00, 0x01, 0x04, 0x05, 0x08, 0x0A, 0x08, 0x0C, 0x00, 0x07,
                             0x05, 0x0D, 0x0F, 0x0B, 0x05, 0x0F, 0x00, 0x04, 0x01, 0x05, 0x02, 0x0A, 0x02,
                             0x03, 0x00, 0x05, 0x05, 0x07, 0x0F, 0x0E, 0x05, 0x0F, 0x00, 0x01, 0x04, 0x05,
                             0x08, 0x0A, 0x08, 0x0C, 0x00, 0x0D, 0x05, 0x0D, 0x0F, 0x0B, 0x05, 0x0F};
const byte kCgaBand[16] = {0x00, 0x05, 0x05, 0x05, 0x0A, 0x0A, 0x0A, 0x0F,
                           0x0A, 0x05, 0x05, 0x05, 0x0A, 0x0A, 0x0A, 0x0F};
const byte kCgaBandUpperAlt[16] = {0x00, 0x0F, 0x0A, 0x05, 0x0A, 0x05, 0x05, 0x0F,
                                   0x0A, 0x0A, 0x0A, 0x0A, 0x0A, 0x05, 0x05, 0x0F};
const byte kCgaBandLowerAlt[16] = {0x00, 0x05, 0x05, 0x05, 0x0A, 0x0A, 0x0A, 0x0F,
                                   0x0F, 0x05, 0x05, 0x05, 0x0A, 0x0A, 0x0F, 0x0F};
// For four neighbouring pixels, each giving its own two bits of the 8 output pixels.
const byte kHercPattern[32] = {0x00, 0x08, 0xAA, 0xBB, 0x55, 0x66, 0x99, 0x7F, 0x11, 0x55, 0x77,
                               0xEE, 0xAA, 0xEE, 0xFF, 0xFF, 0x00, 0x80, 0xAA, 0xDD, 0x00, 0x99,
                               0x66, 0xF7, 0x44, 0xAA, 0xDD, 0x77, 0xFF, 0xBB, 0xBB, 0xFF};

// In place: each pair of pixels becomes the two CGA colours of its table entry. The phase
// walks through the table's rows (one row for version 2 and the version-1 identity).
void pairSplit(byte *buf, int width, int height, const byte *table, int phase, int phases) {
	for (int r = 0; r < height; ++r) {
		byte *p = buf + (int64)r * width;
		const byte *t = table ? table + 16 * phase : nullptr;
		for (int i = 0; i + 1 < width; i += 2) {
			const byte v = t ? (byte)((t[p[i] & 15] & 0x0C) | (t[p[i + 1] & 15] & 0x03)) : p[i];
			p[i] = (v >> 2) & 3;
			p[i + 1] = v & 3;
		}
		phase = (phase + 1) % phases;
	}
}

// In place: the left pixel of a pair takes the high two bits of its band entry, the right one
// the low two.
void bandSplit(byte *buf, int width, int height, const byte *band) {
	for (int r = 0; r < height; ++r) {
		byte *p = buf + (int64)r * width;
		for (int i = 0; i + 1 < width; i += 2) {
			p[i] = (band[p[i] & 15] >> 2) & 3;
			p[i + 1] = band[p[i + 1] & 15] & 3;
		}
	}
}

// Rows of out that fit in its size at the pitch.
int rowsThatFit(uint32 size, int pitch) {
	return pitch > 0 ? (int)(size / (uint32)pitch) : 0;
}

// Each source pair as four 1-bit pixels, two output rows per source row: the second a copy,
// or black.
void bitQuadruple(const byte *src, int width, int height, bool version1, bool copyRow, byte *out, int outPitch,
                  uint32 outSize) {
	const int rows = rowsThatFit(outSize, outPitch);
	const int outWidth = MIN(2 * width, outPitch);
	for (int r = 0; r < height && 2 * r + 1 < rows; ++r) {
		const byte *s = src + (int64)r * width;
		byte *d = out + (int64)2 * r * outPitch;
		for (int i = 0; i + 1 < width && 2 * i + 3 < outWidth; i += 2) {
			const byte w =
			    version1 ? s[i] : (byte)((kCgaPairV2[s[i] & 15] & 0x0C) | (kCgaPairV2[s[i + 1] & 15] & 0x03));
			d[2 * i] = (w >> 3) & 1;
			d[2 * i + 1] = (w >> 2) & 1;
			d[2 * i + 2] = (w >> 1) & 1;
			d[2 * i + 3] = w & 1;
		}
		if (copyRow)
			memcpy(d + outPitch, d, outWidth);
		else
			memset(d + outPitch, 0, outWidth);
	}
}

// Each source pixel as two 1-bit pixels of its band entry; in black and white a second row
// copies the first, in Hercules one output row stands for one source row.
void bitPair(const byte *src, int width, int height, const byte *band, bool doubleRows, byte *out, int outPitch,
             uint32 outSize) {
	const int rows = rowsThatFit(outSize, outPitch);
	const int outWidth = MIN(2 * width, outPitch);
	const int step = doubleRows ? 2 : 1;
	for (int r = 0; r < height && r * step + step - 1 < rows; ++r) {
		const byte *s = src + (int64)r * width;
		byte *d = out + (int64)r * step * outPitch;
		for (int i = 0; i < width && 2 * i + 1 < outWidth; ++i) {
			const byte b = band[s[i] & 15];
			d[2 * i] = (b >> 1) & 1;
			d[2 * i + 1] = b & 1;
		}
		if (doubleRows)
			memcpy(d + outPitch, d, outWidth);
	}
}

} // namespace

void hercules7For4(const byte *src, int srcPitch, int width, int height, byte *out, int outPitch, uint32 outSize) {
	static const byte kRows[7][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}};
	const int rows = rowsThatFit(outSize, outPitch);
	const int groups = MIN(width / 4, outPitch / 8);
	for (int g = 0; g < height / 4; ++g) {
		for (int k = 0; k < 7; ++k) {
			const int outRow = g * 7 + k;
			if (outRow >= rows)
				return;
			const byte *s = src + (int64)(g * 4 + kRows[k][0]) * srcPitch;
			const byte *p = kHercPattern + 16 * kRows[k][1];
			byte *d = out + (int64)outRow * outPitch;
			for (int i = 0; i < groups; ++i, s += 4, d += 8) {
				const byte v = (byte)((p[s[0] & 15] & 0xC0) | (p[s[1] & 15] & 0x30) | (p[s[2] & 15] & 0x0C) |
				                      (p[s[3] & 15] & 0x03));
				for (int b = 0; b < 8; ++b)
					d[b] = (v >> (7 - b)) & 1;
			}
		}
	}
}

void ditherEGARows(const byte *src, int pitch, int width, int height, int destY, const byte (*map)[256], byte *out,
                   uint32 outSize) {
	const int outPitch = 2 * pitch;
	const int rows = rowsThatFit(outSize, outPitch);
	const int outWidth = MIN(2 * width, outPitch);
	int ph = ~destY & 1;
	for (int r = 0; r < height && 2 * r + 1 < rows; ++r, ph ^= 1) {
		const byte *s = src + (int64)r * pitch;
		byte *d = out + (int64)2 * r * outPitch;
		const byte *a = map[ph], *b = map[ph ^ 1];
		for (int i = 0; 2 * i + 1 < outWidth; ++i) {
			d[2 * i] = a[s[i]];
			d[2 * i + 1] = b[s[i]];
		}
		memcpy(d + outPitch, d, outWidth);
	}
}

const byte *QuarnEngine::convertForRenderMode(VirtScreen *vs, int &pitch, int &x, int &y, int &width, int &height) {
	byte *buf = _compositeBuf;
	const int version = _game.version;
	const Common::RenderMode mode = _renderMode;
	const bool cga = mode == Common::kRenderCGA || mode == Common::kRenderCGAComp;
	const bool herc = mode == Common::kRenderHercG || mode == Common::kRenderHercA;
	const bool bw = mode == Common::kRenderCGA_BW;
	const bool zak = _game.id == GID_ZAK;
	const int screen = vs ? vs->number : kRoomScreen;
	const bool room = screen == kRoomScreen;

	if (version >= 3 && version <= 4) {
		if (mode == Common::kRenderCGA) {
			const int phases = version == 3 ? 2 : 4;
			pairSplit(buf, width, height, version == 3 ? kCgaPairV3 : kCgaPairV4, y & (phases - 1), phases);
		} else if (herc && _hercCGAScaleBuf) {
			hercules7For4(buf, width, width, height, _hercCGAScaleBuf, 720, _hercCGAScaleBufSize);
			height = (height / 4) * 7;
			y = 2 * y - y / 4;
			x = 2 * x + 40;
			width *= 2;
			pitch = 720;
			return _hercCGAScaleBuf;
		}
		return buf;
	}
	if (version != 1 && version != 2)
		return buf;

	// The band tables of version 1 see the colours through the game's own map.
	byte bandV1[16];
	for (int i = 0; i < 16; ++i)
		bandV1[i] = kCgaBand[(version == 1 && _gdi ? _gdi->remapColorToRenderMode((byte)i) : i) & 15];
	const byte *cgaBand =
	    screen == kUpperBand ? (zak ? kCgaBandUpperAlt : bandV1) : (zak ? kCgaBandLowerAlt : kCgaBand);

	if (version == 1 && !cga && !herc && !bw) {
		if (screen == kUpperBand && _gdi)
			for (int i = 0; i < width * height; ++i)
				buf[i] = _gdi->remapColorToRenderMode(buf[i]);
		return buf;
	}
	if (cga) {
		if (version == 2 && mode != Common::kRenderCGA)
			return buf;
		if (room)
			pairSplit(buf, width, height, version == 1 ? nullptr : kCgaPairV2, 0, 1);
		else if (version == 1)
			bandSplit(buf, width, height, cgaBand);
		else
			bandSplit(buf, width, height, screen == kUpperBand ? kCgaBandUpperAlt : kCgaBandLowerAlt);
		return buf;
	}
	if (!_hercCGAScaleBuf || (bw && version != 1) || (!herc && !bw))
		return buf;

	byte *out = _hercCGAScaleBuf;
	const uint32 size = _hercCGAScaleBufSize;
	if (bw) {
		const int outPitch = 2 * _screenWidth;
		if (room)
			bitQuadruple(buf, width, height, true, true, out, outPitch, size);
		else
			bitPair(buf, width, height, cgaBand, true, out, outPitch, size);
		pitch = outPitch;
		x *= 2;
		y *= 2;
		width *= 2;
		height *= 2;
		return out;
	}

	const int top = vs ? vs->top : 0;
	if (room) {
		bitQuadruple(buf, width, height, version == 1, false, out, 720, size);
		y = 2 * y - top;
		height = MIN(2 * height, 350 - y);
	} else {
		const byte *band = version == 2 || zak ? kCgaBandLowerAlt : cgaBand;
		bitPair(buf, width, height, band, false, out, 720, size);
		if (screen == kUpperBand) {
			y -= top;
		} else {
			y += top - 16;
			height = MIN(height, 350 - y);
		}
	}
	pitch = 720;
	x = 2 * x + 40;
	width *= 2;
	return out;
}

const byte *QuarnEngine::ditherEGA(int &pitch, int &x, int &y, int &width, int &height) {
	if (!_hercCGAScaleBuf)
		return _compositeBuf;
	ditherEGARows(_compositeBuf, pitch, width, height, y, _egaColorMap, _hercCGAScaleBuf, _hercCGAScaleBufSize);
	pitch *= 2;
	x *= 2;
	y *= 2;
	width *= 2;
	height *= 2;
	return _hercCGAScaleBuf;
}

} // namespace Quarn
