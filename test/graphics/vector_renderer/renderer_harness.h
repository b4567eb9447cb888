#ifndef TEST_GRAPHICS_VECTOR_RENDERER_RENDERER_HARNESS_H
#define TEST_GRAPHICS_VECTOR_RENDERER_RENDERER_HARNESS_H

// The renderer classes with their primitives and pixel routines open to the tests, and a
// scene: one renderer of a format, plain or anti-aliased, drawing into a guarded surface.

#include "graphics/vector_renderer/renderer_aa.h"
#include "graphics/vector_renderer/renderer_spec.h"
#include "support/graphics/vector_test_kit.h"

#include <memory>
#include <string>
#include <vector>

namespace VectorTest {

using Graphics::PixelFormat;
using Graphics::VectorRenderer;

template<class Base>
class Open : public Base {
public:
	explicit Open(const PixelFormat &f) : Base(f) {}

	using Base::bevelSquarePrimitive;
	using Base::blendPixel;
	using Base::blendSpan;
	using Base::buildGradientTable;
	using Base::circlePrimitive;
	using Base::circlePrimitiveClipped;
	using Base::colorFromRGB;
	using Base::fillGradientRow;
	using Base::gradientColorAt;
	using Base::roundedSquareBorder;
	using Base::roundedSquareInterior;
	using Base::roundedSquareShadow;
	using Base::squareShadow;
	using Base::tabPrimitive;
	using Base::tabShadow;
	using Base::triangleHorizontal;
	using Base::triangleHorizontalSquare;
	using Base::triangleVertical;
	using Base::triangleVerticalSquare;

	using Base::_alphaMask;
	using Base::_bevelSize;
	using Base::_bgColor;
	using Base::_clipRect;
	using Base::_dynamicData;
	using Base::_fgColor;
	using Base::_fillMode;
	using Base::_gradientColors;
	using Base::_gradientDeltaBlue;
	using Base::_gradientDeltaGreen;
	using Base::_gradientDeltaRed;
	using Base::_gradientEnd;
	using Base::_gradientFactor;
	using Base::_gradientIndexes;
	using Base::_gradientStart;
	using Base::_shadowIntensity;
	using Base::_shadowOffset;
	using Base::_strokeWidth;
};

// A renderer for the format: 1, 2 or 4 bytes, anti-aliased where asked and possible.
inline std::unique_ptr<VectorRenderer> makeRenderer(const PixelFormat &f, bool antialias) {
	switch (f.bytesPerPixel) {
		case 1:
			return std::unique_ptr<VectorRenderer>(new Graphics::VectorRendererSpec<uint8>(f));
		case 2:
			if (antialias)
				return std::unique_ptr<VectorRenderer>(new Graphics::VectorRendererAA<uint16>(f));
			return std::unique_ptr<VectorRenderer>(new Graphics::VectorRendererSpec<uint16>(f));
		default:
			if (antialias)
				return std::unique_ptr<VectorRenderer>(new Graphics::VectorRendererAA<uint32>(f));
			return std::unique_ptr<VectorRenderer>(new Graphics::VectorRendererSpec<uint32>(f));
	}
}

// The renderer's pixel for a colour: opaque, channels truncated to the format.
inline uint32 pixelOf(const PixelFormat &f, uint8 r, uint8 g, uint8 b) {
	return f.ARGBToColor(255, r, g, b);
}

// A renderer drawing into a w x h guarded surface filled with `background`, clip at the
// default.
struct Scene {
	Scene(const PixelFormat &f, bool antialias, int w, int h, uint32 background = 0)
	    : format(f), renderer(makeRenderer(f, antialias)), surface(w, h, f) {
		surface.fill(background);
		renderer->setSurface(&surface.surface());
	}
	uint32 at(int x, int y) const { return surface.get(x, y); }
	std::vector<std::string> art(const TestSupport::Legend &legend) const {
		return TestSupport::asciiArt(surface.surface().rawSurface(), legend);
	}
	uint32 pixel(uint8 r, uint8 g, uint8 b) const { return pixelOf(format, r, g, b); }
	VectorRenderer &r() { return *renderer; }

	PixelFormat format;
	std::unique_ptr<VectorRenderer> renderer;
	TestSupport::GuardedSurface surface;
};

// White on black, or on a palette surface (whose colours are all 0) 0 on 7.
struct Ink {
	uint32 bg, fg;
	explicit Ink(const PixelFormat &f)
	    : bg(f.bytesPerPixel == 1 ? 7 : pixelOf(f, 0, 0, 0)), fg(pixelOf(f, 255, 255, 255)) {}
	TestSupport::Legend legend() const { return {{fg, '#'}, {bg, '.'}}; }
};

// A scene in Ink colours with a white foreground and stroke 1.
struct InkScene : Scene {
	InkScene(const PixelFormat &f, bool antialias, int w, int h) : Scene(f, antialias, w, h, Ink(f).bg), ink(f) {
		r().setForegroundColor(255, 255, 255);
	}
	std::vector<std::string> art() const { return Scene::art(ink.legend()); }
	Ink ink;
};

// The plain and the anti-aliased renderer of every GUI format, by name.
struct Flavour {
	std::string name;
	PixelFormat format;
	bool antialias;
};
inline std::vector<Flavour> allFlavours() {
	std::vector<Flavour> out;
	for (const TestSupport::KitFormat &k : TestSupport::guiFormats()) {
		out.push_back(Flavour{std::string(k.name) + "/plain", k.format, false});
		if (k.format.bytesPerPixel > 1)
			out.push_back(Flavour{std::string(k.name) + "/aa", k.format, true});
	}
	return out;
}

} // namespace VectorTest

#endif
