#include "graphics/yuv_to_rgb.h"

#include "common/textconsole.h"
#include "graphics/surface.h"

namespace Graphics {

YUVToRGBLookup::YUVToRGBLookup(const PixelFormat &format, YUVToRGBManager::LuminanceScale scale)
    : _format(format), _scale(scale) {
	// Channels of equal loss read one table; the others get tables of their own after it.
	const uint redTable = 0;
	const uint greenTable = format.gLoss == format.rLoss ? 0 : 1;
	uint blueTable;
	if (format.bLoss == format.rLoss)
		blueTable = 0;
	else if (format.bLoss == format.gLoss)
		blueTable = greenTable;
	else
		blueTable = greenTable == 0 ? 1 : 2;
	_tableCount = (greenTable > blueTable ? greenTable : blueTable) + 1;

	const uint8 losses[3] = {format.rLoss, format.gLoss, format.bLoss};
	const uint tables[3] = {redTable, greenTable, blueTable};
	for (uint c = 0; c < 3; ++c) {
		byte *tab = _channelTab + tables[c] * 768;
		const uint loss = losses[c];
		for (int k = 0; k < 768; ++k) {
			int v;
			if (scale == YUVToRGBManager::kLuminanceScaleFull) {
				v = k - 256;
				v = v < 0 ? 0 : (v > 255 ? 255 : v);
			} else {
				const int t = k < 272 ? 272 : (k > 491 ? 491 : k);
				v = (int)((uint)(t - 272) * 255u / 219u);
			}
			// A loss of 8 (a missing channel) leaves 0.
			tab[k] = (byte)(loss >= 8 ? 0 : (uint)v >> loss);
		}
	}
	for (uint c = _tableCount; c < 3; ++c)
		for (int k = 0; k < 768; ++k)
			_channelTab[c * 768 + k] = 0;

	const int greenOffset = (int)greenTable * 768, blueOffset = (int)blueTable * 768;
	for (int i = 0; i < 256; ++i) {
		const int d = i - 128;
		_colorTab[i] = (int16)((int)(1.4013377926421404 * d) + 256);
		_colorTab[256 + i] = (int16)((int)(-0.7136038186157518 * d) + 256 + greenOffset);
		_colorTab[512 + i] = (int16)((int)(-0.34441087613293053 * d));
		_colorTab[768 + i] = (int16)((int)(1.7734138972809665 * d) + 256 + blueOffset);
	}
}

namespace {

// What one chroma sample adds to the luminance of each channel, as offsets into the tables.
struct Chroma {
	int r, g, b;
};

class Packer {
public:
	explicit Packer(const YUVToRGBLookup &lookup) : _tab(lookup.channelTables()) {
		const PixelFormat &f = lookup.getFormat();
		_crR = lookup.crToRed();
		_crG = lookup.crToGreen();
		_cbG = lookup.cbToGreen();
		_cbB = lookup.cbToBlue();
		_rShift = f.rShift;
		_gShift = f.gShift;
		_bShift = f.bShift;
		_aShift = f.aShift;
		_aLoss = f.aLoss;
		_opaque = alphaBits(255);
	}

	Chroma chroma(byte u, byte v) const {
		Chroma c;
		c.r = _crR[v];
		c.g = (int16)(_cbG[u] + _crG[v]);
		c.b = _cbB[u];
		return c;
	}

	uint32 alphaBits(byte a) const { return _aLoss >= 8 ? 0 : ((uint32)(a >> _aLoss) << _aShift); }

	uint32 pack(byte y, const Chroma &c, uint32 alpha) const {
		return alpha | ((uint32)_tab[y + c.r] << _rShift) | ((uint32)_tab[y + c.g] << _gShift) |
		       ((uint32)_tab[y + c.b] << _bShift);
	}
	uint32 opaque() const { return _opaque; }

private:
	const byte *_tab;
	const int16 *_crR, *_crG, *_cbG, *_cbB;
	uint _rShift, _gShift, _bShift, _aShift, _aLoss;
	uint32 _opaque;
};

// One row whose chroma samples each serve 1 << chromaShift pixels.
template<typename Pixel>
void convertRow(const Packer &p, Pixel *dst, const byte *y, const byte *u, const byte *v, const byte *a, int width,
                int chromaShift) {
	const uint32 opaque = p.opaque();
	if (chromaShift == 0) {
		for (int x = 0; x < width; ++x) {
			const Chroma c = p.chroma(u[x], v[x]);
			dst[x] = (Pixel)p.pack(y[x], c, a ? p.alphaBits(a[x]) : opaque);
		}
		return;
	}
	int x = 0;
	for (int j = 0; x + 1 < width; ++j, x += 2) {
		const Chroma c = p.chroma(u[j], v[j]);
		dst[x] = (Pixel)p.pack(y[x], c, a ? p.alphaBits(a[x]) : opaque);
		dst[x + 1] = (Pixel)p.pack(y[x + 1], c, a ? p.alphaBits(a[x + 1]) : opaque);
	}
	if (x < width) {
		const Chroma c = p.chroma(u[x >> 1], v[x >> 1]);
		dst[x] = (Pixel)p.pack(y[x], c, a ? p.alphaBits(a[x]) : opaque);
	}
}

// Two rows sharing one row of chroma samples, each sample serving a 2 x 2 block.
template<typename Pixel, bool kAlpha>
void convertRowPair(const Packer &p, Pixel *dst0, Pixel *dst1, const byte *y0, const byte *y1, const byte *u,
                    const byte *v, const byte *a0, const byte *a1, int width) {
	const uint32 opaque = p.opaque();
	int x = 0;
	for (int j = 0; x + 1 < width; ++j, x += 2) {
		const Chroma c = p.chroma(u[j], v[j]);
		dst0[x] = (Pixel)p.pack(y0[x], c, kAlpha ? p.alphaBits(a0[x]) : opaque);
		dst0[x + 1] = (Pixel)p.pack(y0[x + 1], c, kAlpha ? p.alphaBits(a0[x + 1]) : opaque);
		dst1[x] = (Pixel)p.pack(y1[x], c, kAlpha ? p.alphaBits(a1[x]) : opaque);
		dst1[x + 1] = (Pixel)p.pack(y1[x + 1], c, kAlpha ? p.alphaBits(a1[x + 1]) : opaque);
	}
	if (x < width) {
		const Chroma c = p.chroma(u[x >> 1], v[x >> 1]);
		dst0[x] = (Pixel)p.pack(y0[x], c, kAlpha ? p.alphaBits(a0[x]) : opaque);
		dst1[x] = (Pixel)p.pack(y1[x], c, kAlpha ? p.alphaBits(a1[x]) : opaque);
	}
}

struct Planes {
	const byte *y, *u, *v, *a;
	int yPitch, uvPitch;
};

void checkArguments(const Surface *dst, const byte *ySrc, const byte *uSrc, const byte *vSrc) {
	assert(dst && dst->getPixels());
	assert(dst->format.bytesPerPixel == 2 || dst->format.bytesPerPixel == 4);
	assert(ySrc && uSrc && vSrc);
	(void)dst;
	(void)ySrc;
	(void)uSrc;
	(void)vSrc;
}

// The part of the picture that the destination can take: nothing for an empty picture.
bool clipToDestination(const Surface *dst, int &width, int &height) {
	if (width > dst->w)
		width = dst->w;
	if (height > dst->h)
		height = dst->h;
	return width > 0 && height > 0;
}

template<typename Pixel>
Pixel *rowOf(Surface *dst, int row) {
	return (Pixel *)((byte *)dst->getPixels() + (ptrdiff_t)row * dst->pitch);
}

template<typename Pixel>
void convertRows(const Packer &p, Surface *dst, const Planes &pl, int width, int height, int chromaShiftX,
                 int chromaShiftY) {
	if (chromaShiftY == 1) {
		int row = 0;
		for (; row + 1 < height; row += 2) {
			const byte *y0 = pl.y + (ptrdiff_t)row * pl.yPitch;
			const byte *y1 = y0 + pl.yPitch;
			const byte *u = pl.u + (ptrdiff_t)(row >> 1) * pl.uvPitch;
			const byte *v = pl.v + (ptrdiff_t)(row >> 1) * pl.uvPitch;
			if (pl.a) {
				const byte *a0 = pl.a + (ptrdiff_t)row * pl.yPitch;
				convertRowPair<Pixel, true>(p, rowOf<Pixel>(dst, row), rowOf<Pixel>(dst, row + 1), y0, y1, u, v, a0,
				                            a0 + pl.yPitch, width);
			} else {
				convertRowPair<Pixel, false>(p, rowOf<Pixel>(dst, row), rowOf<Pixel>(dst, row + 1), y0, y1, u, v,
				                             nullptr, nullptr, width);
			}
		}
		if (row < height)
			convertRow<Pixel>(p, rowOf<Pixel>(dst, row), pl.y + (ptrdiff_t)row * pl.yPitch,
			                  pl.u + (ptrdiff_t)(row >> 1) * pl.uvPitch, pl.v + (ptrdiff_t)(row >> 1) * pl.uvPitch,
			                  pl.a ? pl.a + (ptrdiff_t)row * pl.yPitch : nullptr, width, chromaShiftX);
		return;
	}
	for (int row = 0; row < height; ++row)
		convertRow<Pixel>(p, rowOf<Pixel>(dst, row), pl.y + (ptrdiff_t)row * pl.yPitch,
		                  pl.u + (ptrdiff_t)row * pl.uvPitch, pl.v + (ptrdiff_t)row * pl.uvPitch,
		                  pl.a ? pl.a + (ptrdiff_t)row * pl.yPitch : nullptr, width, chromaShiftX);
}

void convertPlanes(const YUVToRGBLookup &lookup, Surface *dst, const Planes &pl, int width, int height,
                   int chromaShiftX, int chromaShiftY) {
	const Packer p(lookup);
	if (dst->format.bytesPerPixel == 2)
		convertRows<uint16>(p, dst, pl, width, height, chromaShiftX, chromaShiftY);
	else
		convertRows<uint32>(p, dst, pl, width, height, chromaShiftX, chromaShiftY);
}

template<typename Pixel>
void convert410Rows(const Packer &p, Surface *dst, const Planes &pl, int width, int height, int chromaWidth,
                    int chromaHeight) {
	for (int i = 0; i < height; ++i) {
		const int r0 = i / 4;
		const int r1 = r0 + 1 < chromaHeight ? r0 + 1 : chromaHeight - 1;
		const int h = i % 4, l = 4 - h;
		const byte *y = pl.y + (ptrdiff_t)i * pl.yPitch;
		const byte *u0 = pl.u + (ptrdiff_t)r0 * pl.uvPitch, *u1 = pl.u + (ptrdiff_t)r1 * pl.uvPitch;
		const byte *v0 = pl.v + (ptrdiff_t)r0 * pl.uvPitch, *v1 = pl.v + (ptrdiff_t)r1 * pl.uvPitch;
		Pixel *out = rowOf<Pixel>(dst, i);
		for (int k = 0; 4 * k < width; ++k) {
			const int k1 = k + 1 < chromaWidth ? k + 1 : chromaWidth - 1;
			// Four times the vertically interpolated samples of columns k and k + 1.
			const int uk = l * u0[k] + h * u1[k], uk1 = l * u0[k1] + h * u1[k1];
			const int vk = l * v0[k] + h * v1[k], vk1 = l * v0[k1] + h * v1[k1];
			const byte us[4] = {(byte)(uk / 4), (byte)((3 * uk + uk1) / 16), (byte)((uk + uk1) / 8),
			                    (byte)((uk + 3 * uk1) / 16)};
			const byte vs[4] = {(byte)(vk / 4), (byte)((3 * vk + vk1) / 16), (byte)((vk + vk1) / 8),
			                    (byte)((vk + 3 * vk1) / 16)};
			for (int n = 0; n < 4 && 4 * k + n < width; ++n) {
				const int x = 4 * k + n;
				out[x] = (Pixel)p.pack(y[x], p.chroma(us[n], vs[n]), p.opaque());
			}
		}
	}
}

} // namespace

YUVToRGBManager::YUVToRGBManager() : _lookup(nullptr) {}

YUVToRGBManager::~YUVToRGBManager() {
	delete _lookup;
}

const YUVToRGBLookup *YUVToRGBManager::getLookup(const PixelFormat &format, LuminanceScale scale) {
	if (_lookup && _lookup->getFormat() == format && _lookup->getScale() == scale)
		return _lookup;
	delete _lookup;
	_lookup = new YUVToRGBLookup(format, scale);
	return _lookup;
}

void YUVToRGBManager::convert444(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	if (!clipToDestination(dst, yWidth, yHeight))
		return;
	const Planes planes = {ySrc, uSrc, vSrc, nullptr, yPitch, uvPitch};
	convertPlanes(*getLookup(dst->format, scale), dst, planes, yWidth, yHeight, 0, 0);
}

void YUVToRGBManager::convert422(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	if (!clipToDestination(dst, yWidth, yHeight))
		return;
	const Planes planes = {ySrc, uSrc, vSrc, nullptr, yPitch, uvPitch};
	convertPlanes(*getLookup(dst->format, scale), dst, planes, yWidth, yHeight, 1, 0);
}

void YUVToRGBManager::convert420(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	if (!clipToDestination(dst, yWidth, yHeight))
		return;
	const Planes planes = {ySrc, uSrc, vSrc, nullptr, yPitch, uvPitch};
	convertPlanes(*getLookup(dst->format, scale), dst, planes, yWidth, yHeight, 1, 1);
}

void YUVToRGBManager::convert420Alpha(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                      const byte *vSrc, const byte *aSrc, int yWidth, int yHeight, int yPitch,
                                      int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	assert(aSrc);
	if (!clipToDestination(dst, yWidth, yHeight))
		return;
	const Planes planes = {ySrc, uSrc, vSrc, aSrc, yPitch, uvPitch};
	convertPlanes(*getLookup(dst->format, scale), dst, planes, yWidth, yHeight, 1, 1);
}

void YUVToRGBManager::convert410(Surface *dst, LuminanceScale scale, const byte *ySrc, const byte *uSrc,
                                 const byte *vSrc, int yWidth, int yHeight, int yPitch, int uvPitch) {
	checkArguments(dst, ySrc, uSrc, vSrc);
	// The chroma plane's size follows the whole picture, not the part the destination takes.
	const int chromaWidth = (yWidth + 3) / 4, chromaHeight = (yHeight + 3) / 4;
	if (!clipToDestination(dst, yWidth, yHeight))
		return;
	const Planes planes = {ySrc, uSrc, vSrc, nullptr, yPitch, uvPitch};
	const Packer p(*getLookup(dst->format, scale));
	if (dst->format.bytesPerPixel == 2)
		convert410Rows<uint16>(p, dst, planes, yWidth, yHeight, chromaWidth, chromaHeight);
	else
		convert410Rows<uint32>(p, dst, planes, yWidth, yHeight, chromaWidth, chromaHeight);
}

} // namespace Graphics
