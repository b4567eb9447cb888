#ifndef TEST_SUPPORT_GRAPHICS_VECTOR_TEST_KIT_H
#define TEST_SUPPORT_GRAPHICS_VECTOR_TEST_KIT_H

// What tests of drawing code share: the pixel formats the GUI runs on, surfaces inside a
// canary-filled guard band, pictures of surfaces as rows of text, a reader of how much of a
// colour each pixel took, and a system object with an overlay that records what is copied
// to it and answers the overlay-alpha feature as the test sets it.
//
//   TestSupport::FakeOverlaySystem sys(Graphics::PixelFormat::createFormatRGB565());
//   TestSupport::GuardedSurface s(20, 10, sys.getOverlayFormat());
//   ... draw into s.surface() ...
//   EXPECT_EQ(s.guardDamage(), "");
//   EXPECT_EQ(TestSupport::asciiArt(s.surface().rawSurface(), {{white, '#'}, {black, '.'}}), rows);

#include "graphics/managed_surface.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"
#include "support/test_system.h"

#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

struct KitFormat {
	const char *name;
	Graphics::PixelFormat format;
};

Graphics::PixelFormat formatRGBA4444();
// CLUT8, RGB565, RGBA4444, ARGB8888 and XRGB8888.
const std::vector<KitFormat> &guiFormats();

// A w x h surface viewing the middle of a larger buffer whose other bytes hold a canary:
// `guard` pixels on every side, the left and right ones being the view's row padding.
class GuardedSurface {
public:
	GuardedSurface(int w, int h, const Graphics::PixelFormat &format, int guard = 4, byte canary = 0xA5);
	GuardedSurface(const GuardedSurface &) = delete;
	GuardedSurface &operator=(const GuardedSurface &) = delete;

	Graphics::ManagedSurface &surface() { return _view; }
	const Graphics::ManagedSurface &surface() const { return _view; }
	int width() const { return _w; }
	int height() const { return _h; }

	void fill(uint32 pixel);
	uint32 get(int x, int y) const;
	void set(int x, int y, uint32 pixel);
	// Empty while no byte outside the view has changed; else where the first change is.
	std::string guardDamage() const;

private:
	bool insideView(size_t offset) const;

	int _w, _h, _guard, _bpp, _pitch;
	byte _canary;
	std::vector<byte> _buffer;
	Graphics::ManagedSurface _view;
};

// Pixel values and the characters that show them; other values show as '?'.
typedef std::vector<std::pair<uint32, char>> Legend;
std::vector<std::string> asciiArt(const Graphics::Surface &s, const Legend &legend);
std::vector<std::string> asciiArt(const Graphics::Surface &s, const Legend &legend, int x, int y, int w, int h);

// How much of `foreground` each pixel took over `background`, 0 to 255, read from the
// colour channel in which the two differ most, the widest of those (one-byte pixels: 255
// where the pixel is no longer the background).
class CoverageReader {
public:
	CoverageReader(const Graphics::Surface &s, uint32 background, uint32 foreground);
	int at(int x, int y) const;
	// The sum of all coverages.
	long total() const;
	// '.' for none, '#' for full, 1 to 9 for the tenths between.
	std::vector<std::string> art() const;

private:
	const Graphics::Surface &_s;
	uint32 _background, _foreground;
	int _shift, _bits; // the channel read
};

// The system object of a test whose overlay has the given format. It is g_system for its
// lifetime; copies to the overlay land in overlay() and are listed in copies().
class FakeOverlaySystem : public TestSystem {
public:
	struct Copy {
		int x, y, w, h, pitch;
	};

	explicit FakeOverlaySystem(const Graphics::PixelFormat &format, int16 width = 640, int16 height = 480);
	~FakeOverlaySystem() override;

	// What hasFeature(kFeatureOverlaySupportsAlpha) answers.
	void setOverlayAlpha(bool on) { _overlayAlpha = on; }
	int overlayAlphaQueries() const { return _alphaQueries; }

	bool hasFeature(Feature f) override;
	Graphics::PixelFormat getOverlayFormat() const override { return _overlay.format; }
	int16 getOverlayWidth() override { return _overlay.w; }
	int16 getOverlayHeight() override { return _overlay.h; }
	void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) override;

	const Graphics::Surface &overlay() const { return _overlay; }
	const std::vector<Copy> &copies() const { return _copies; }

private:
	OSystem *_previous;
	Graphics::Surface _overlay;
	bool _overlayAlpha;
	int _alphaQueries;
	std::vector<Copy> _copies;
};

} // namespace TestSupport

#endif
