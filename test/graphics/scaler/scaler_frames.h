#ifndef TEST_GRAPHICS_SCALER_SCALER_FRAMES_H
#define TEST_GRAPHICS_SCALER_SCALER_FRAMES_H

// Bordered source frames and exact-size outputs for the scaler tests. Both buffers are sized to
// the byte, so the sanitizer stops any read past the border or write past the output.

#include "graphics/pixelformat.h"
#include "graphics/scalerplugin.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ScalerTest {

struct Layout {
	const char *name;
	Graphics::PixelFormat format;
};

// The four layouts the smoothing scalers know.
inline std::vector<Layout> smoothingLayouts() {
	return {{"RGB565", Graphics::PixelFormat::createFormatRGB565()},
	        {"RGB555", Graphics::PixelFormat::createFormatRGB555()},
	        {"ARGB8888", Graphics::PixelFormat::createFormatARGB8888()},
	        {"XRGB8888", Graphics::PixelFormat::createFormatXRGB8888()}};
}

// A format of each pixel size: CLUT8, RGB565, RGB888, ARGB8888.
inline Graphics::PixelFormat formatOfSize(int bytes) {
	switch (bytes) {
		case 1:
			return Graphics::PixelFormat::createFormatCLUT8();
		case 2:
			return Graphics::PixelFormat::createFormatRGB565();
		case 3:
			return Graphics::PixelFormat::createFormatRGB888();
		default:
			return Graphics::PixelFormat::createFormatARGB8888();
	}
}

class Frame {
public:
	Frame(int width, int height, int bpp, int border)
	    : _w(width), _h(height), _bpp(bpp), _border(border), _pitch((width + 2 * border) * bpp),
	      _data((size_t)_pitch * (height + 2 * border)) {}
	uint8 *pixels() { return _data.data() + (size_t)_border * _pitch + (size_t)_border * _bpp; }
	uint32 pitch() const { return _pitch; }
	int width() const { return _w; }
	int height() const { return _h; }
	int border() const { return _border; }
	// x and y may reach into the border.
	void set(int x, int y, uint32 v) { memcpy(at(x, y), &v, _bpp); }
	uint32 get(int x, int y) const {
		uint32 v = 0;
		memcpy(&v, const_cast<Frame *>(this)->at(x, y), _bpp);
		return v;
	}
	// The whole frame, border included.
	void fill(uint32 v) {
		for (int y = -_border; y < _h + _border; ++y)
			for (int x = -_border; x < _w + _border; ++x)
				set(x, y, v);
	}

private:
	uint8 *at(int x, int y) { return pixels() + (ptrdiff_t)y * _pitch + (ptrdiff_t)x * _bpp; }
	int _w, _h, _bpp, _border;
	uint32 _pitch;
	std::vector<uint8> _data;
};

// A scaled picture, row by row.
struct Picture {
	int width, height;
	std::vector<uint32> px;
	uint32 at(int x, int y) const { return px[(size_t)y * width + x]; }
};

// Scales the rectangle (x, y, w, h) of the frame into an output of exactly its scaled size.
inline Picture scaleRect(Scaler &s, Frame &f, int x, int y, int w, int h) {
	const int factor = (int)s.getFactor(), bpp = s.getFormat().bytesPerPixel;
	const uint32 outPitch = (uint32)(w * factor * bpp);
	std::vector<uint8> out((size_t)outPitch * h * factor);
	const uint8 *src = f.pixels() + (ptrdiff_t)y * f.pitch() + (ptrdiff_t)x * bpp;
	s.scale(src, f.pitch(), out.data(), outPitch, w, h, x, y);
	Picture p{w * factor, h * factor, std::vector<uint32>((size_t)w * factor * h * factor)};
	for (size_t i = 0; i < p.px.size(); ++i)
		memcpy(&p.px[i], out.data() + i * bpp, bpp);
	return p;
}

inline Picture scaleFrame(Scaler &s, Frame &f) {
	return scaleRect(s, f, 0, 0, f.width(), f.height());
}

// A per-channel weighted mean rounded down, worked out channel by channel: the reference for
// the scalers' packed blends. Alpha counts as a channel only in formats with 8 alpha bits.
inline uint32 channelBlend(const Graphics::PixelFormat &f, std::initializer_list<std::pair<int, uint32>> terms,
                           int divisor) {
	struct Ch {
		int shift, bits;
	};
	std::vector<Ch> chans = {{f.rShift, 8 - f.rLoss}, {f.gShift, 8 - f.gLoss}, {f.bShift, 8 - f.bLoss}};
	if (f.aLoss == 0)
		chans.push_back({f.aShift, 8});
	uint32 out = 0;
	for (const Ch &c : chans) {
		const uint32 mask = (1u << c.bits) - 1;
		uint32 sum = 0;
		for (const auto &t : terms)
			sum += t.first * ((t.second >> c.shift) & mask);
		out |= (sum / divisor) << c.shift;
	}
	return out;
}

inline uint32 avgRef(const Graphics::PixelFormat &f, uint32 x, uint32 y) {
	return channelBlend(f, {{1, x}, {1, y}}, 2);
}

inline std::unique_ptr<Scaler> makeScaler(const char *id, const Graphics::PixelFormat &format) {
	const ScalerPluginArray &plugins = getScalerPlugins();
	for (const ScalerPluginObject *p : plugins)
		if (!strcmp(p->getName(), id))
			return std::unique_ptr<Scaler>(p->createInstance(format));
	return nullptr;
}

// Two distinct colours of every layout, with every channel (alpha too) in use.
inline uint32 colourA(const Graphics::PixelFormat &f) {
	return f.ARGBToColor(0xC0, 0xF8, 0x40, 0x18);
}
inline uint32 colourB(const Graphics::PixelFormat &f) {
	return f.ARGBToColor(0x30, 0x28, 0xFC, 0xE0);
}

} // namespace ScalerTest

#endif
