/*
 * Gives drawing tests something to draw into and ways to read the result back. Pixels written
 * through a GuardedSurface view land in a buffer whose border guardDamage scans afterwards, while
 * asciiArt and CoverageReader turn pixels into text or 0 to 255 values. FakeOverlaySystem installs
 * itself as g_system and puts the earlier one back when destroyed, so nested instances must go in
 * reverse order.
 */
#include "support/graphics/vector_test_kit.h"

#include "common/textconsole.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace TestSupport {

// Red sits in the top four bits and alpha in the lowest, so opaque red is 0xF00F.
Graphics::PixelFormat formatRGBA4444() {
	return Graphics::PixelFormat(2, 4, 4, 4, 4, 12, 8, 4, 0);
}

const std::vector<KitFormat> &guiFormats() {
	static const std::vector<KitFormat> formats = {
	    {"CLUT8", Graphics::PixelFormat::createFormatCLUT8()},
	    {"RGB565", Graphics::PixelFormat::createFormatRGB565()},
	    {"RGBA4444", formatRGBA4444()},
	    {"ARGB8888", Graphics::PixelFormat::createFormatARGB8888()},
	    {"XRGB8888", Graphics::PixelFormat::createFormatXRGB8888()},
	};
	return formats;
}

GuardedSurface::GuardedSurface(int w, int h, const Graphics::PixelFormat &format, int guard, byte canary)
    : _w(w), _h(h), _guard(guard), _bpp(format.bytesPerPixel), _pitch((w + 2 * guard) * format.bytesPerPixel),
      _canary(canary) {
	_buffer.assign((size_t)_pitch * (h + 2 * guard), canary);
	// The view points into _buffer, which must not be resized afterwards. With 20x10 RGB565 and a
	// guard of 4, the pitch is 56 bytes, the buffer 1008, and the view starts at byte 232.
	_view.rawSurface().init((int16)w, (int16)h, (int16)_pitch, _buffer.data() + (size_t)guard * _pitch + guard * _bpp,
	                        format);
}

bool GuardedSurface::insideView(size_t offset) const {
	const size_t row = offset / _pitch, col = offset % _pitch;
	return row >= (size_t)_guard && row < (size_t)(_guard + _h) && col >= (size_t)(_guard * _bpp) &&
	       col < (size_t)((_guard + _w) * _bpp);
}

void GuardedSurface::fill(uint32 pixel) {
	for (int y = 0; y < _h; ++y) {
		for (int x = 0; x < _w; ++x)
			set(x, y, pixel);
	}
}

uint32 GuardedSurface::get(int x, int y) const {
	return _view.rawSurface().getPixel(x, y);
}

void GuardedSurface::set(int x, int y, uint32 pixel) {
	_view.rawSurface().setPixel(x, y, pixel);
}

std::string GuardedSurface::guardDamage() const {
	for (size_t i = 0; i < _buffer.size(); ++i) {
		if (_buffer[i] == _canary || insideView(i))
			continue;
		char text[128];
		// Signed, relative to the view: in a 20x10 RGB565 surface with guard 4, byte 230 is row 4,
		// byte column 6, reported as pixel (-1, 0).
		const long row = (long)(i / _pitch) - _guard;
		const long col = (long)(i % _pitch) / _bpp - _guard;
		snprintf(text, sizeof(text), "byte of pixel (%ld, %ld) outside the %dx%d surface changed to 0x%02X", col, row,
		         _w, _h, _buffer[i]);
		return text;
	}
	return std::string();
}

std::vector<std::string> asciiArt(const Graphics::Surface &s, const Legend &legend) {
	return asciiArt(s, legend, 0, 0, s.w, s.h);
}

std::vector<std::string> asciiArt(const Graphics::Surface &s, const Legend &legend, int x0, int y0, int w, int h) {
	std::vector<std::string> rows;
	for (int y = y0; y < y0 + h; ++y) {
		std::string row;
		for (int x = x0; x < x0 + w; ++x) {
			const uint32 p = s.getPixel(x, y);
			char c = '?';
			for (const auto &entry : legend) {
				// The first matching entry wins when a value is listed twice.
				if (entry.first == p) {
					c = entry.second;
					break;
				}
			}
			row += c;
		}
		rows.push_back(row);
	}
	return rows;
}

CoverageReader::CoverageReader(const Graphics::Surface &s, uint32 background, uint32 foreground)
    : _s(s), _background(background), _foreground(foreground), _shift(0), _bits(0) {
	if (s.format.bytesPerPixel == 1)
		return;
	const Graphics::PixelFormat &f = s.format;
	const int shifts[3] = {f.rShift, f.gShift, f.bShift};
	const int bits[3] = {8 - f.rLoss, 8 - f.gLoss, 8 - f.bLoss};
	int best = -1;
	for (int c = 0; c < 3; ++c) {
		// An absent channel would make the mask 0 and the division below fail.
		if (bits[c] <= 0)
			continue;
		const int mask = (1 << bits[c]) - 1;
		// Scaled to 0..255 so channels of different widths compare. White over black in RGB565
		// gives 255 in all three, and the tie goes to green for its 6 bits.
		const int diff =
		    abs((int)((foreground >> shifts[c]) & mask) - (int)((background >> shifts[c]) & mask)) * 255 / mask;
		if (diff > best || (diff == best && bits[c] > _bits)) {
			best = diff;
			_shift = shifts[c];
			_bits = bits[c];
		}
	}
}

int CoverageReader::at(int x, int y) const {
	const uint32 p = _s.getPixel(x, y);
	if (_s.format.bytesPerPixel == 1 || _bits == 0)
		return p == _background ? 0 : 255;
	const int mask = (1 << _bits) - 1;
	const int bg = (int)((_background >> _shift) & mask);
	const int fg = (int)((_foreground >> _shift) & mask);
	if (fg == bg)
		return p == _background ? 0 : 255;
	const int v = (int)((p >> _shift) & mask);
	// Also works when the foreground is the darker: bg 63, fg 0, v 21 gives -42 * 255 / -63 = 170.
	// Values beyond either colour are clamped below.
	int c = (v - bg) * 255 / (fg - bg);
	return c < 0 ? 0 : c > 255 ? 255 : c;
}

long CoverageReader::total() const {
	long sum = 0;
	for (int y = 0; y < _s.h; ++y) {
		for (int x = 0; x < _s.w; ++x)
			sum += at(x, y);
	}
	return sum;
}

std::vector<std::string> CoverageReader::art() const {
	std::vector<std::string> rows;
	for (int y = 0; y < _s.h; ++y) {
		std::string row;
		for (int x = 0; x < _s.w; ++x) {
			const int c = at(x, y);
			// Partial coverage 1 to 254 maps to '1' to '9': 128 gives 128 * 9 / 255 = 4, shown as
			// '5'.
			row += c == 0 ? '.' : c == 255 ? '#' : (char)('1' + (c * 9 / 255 > 8 ? 8 : c * 9 / 255));
		}
		rows.push_back(row);
	}
	return rows;
}

FakeOverlaySystem::FakeOverlaySystem(const Graphics::PixelFormat &format, int16 width, int16 height)
    : _previous(g_system), _overlayAlpha(false), _alphaQueries(0) {
	_overlay.create(width, height, format);
	g_system = this;
}

FakeOverlaySystem::~FakeOverlaySystem() {
	g_system = _previous;
	_overlay.free();
}

bool FakeOverlaySystem::hasFeature(Feature f) {
	if (f == kFeatureOverlaySupportsAlpha) {
		// Only questions about this feature are counted; others just get false.
		_alphaQueries++;
		return _overlayAlpha;
	}
	return false;
}

void FakeOverlaySystem::copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) {
	// Recorded before the bounds check, so refused copies are listed too.
	_copies.push_back(Copy{x, y, w, h, pitch});
	// A copy reaching past the overlay is a fault of the caller: report it, copy nothing.
	if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > _overlay.w || y + h > _overlay.h) {
		warning("copyRectToOverlay: (%d, %d, %d, %d) is not inside the overlay", x, y, w, h);
		return;
	}
	const int bpp = _overlay.format.bytesPerPixel;
	// Goes row by row because the source pitch, in bytes, may differ from the overlay's.
	for (int row = 0; row < h; ++row)
		memcpy(_overlay.getBasePtr(x, y + row), (const byte *)buf + (ptrdiff_t)row * pitch, (size_t)w * bpp);
}

} // namespace TestSupport
