// Turns the input into draw steps and direct drawing calls on a renderer of one of the GUI's
// formats, plain or anti-aliased, drawing into a surface inside a guard band; any byte
// changed outside the surface is a fault. The steps' alignments stay on their own axes (a
// wrong one is a deliberate fatal error), and shadow intensities stay at 1/4 or above: the
// shadows' ring count grows with offset / intensity by design.
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/vector_renderer.h"
#include "support/graphics/vector_test_kit.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Cursor over the input that never fails: once the bytes run out, each read gives 0, so a step or
// call begun near the end is still filled in completely. Callers use empty() to decide when to
// stop.
class Bytes {
public:
	Bytes(const uint8_t *data, size_t size) : _data(data), _size(size), _pos(0) {}
	bool empty() const { return _pos >= _size; }
	uint8 u8() { return _pos < _size ? _data[_pos++] : 0; }
	uint16 u16() { return (uint16)(u8() | u8() << 8); }
	uint32 u32() { return (uint32)u16() | (uint32)u16() << 16; }
	int16 s16() { return (int16)u16(); }
	// Mostly small, sometimes anywhere in 16 bits.
	int coord() {
		// Takes one byte for a small value, three for a wide one. Kinds 0 to 199 map to -10 to 69,
		// so 95 gives 95 % 80 - 10 = 5; kinds 200 to 255 read 16 more bits. Past the end of the
		// input the result is therefore -10, not 0.
		const uint8 kind = u8();
		return kind < 200 ? (int)(kind % 80) - 10 : s16();
	}

private:
	const uint8_t *_data;
	size_t _size, _pos;
};

Common::Rect anyRect(Bytes &in) {
	// The sides are read independently and left unordered, so empty and inverted rectangles come
	// out too.
	Common::Rect r;
	r.left = (int16)in.coord();
	r.top = (int16)in.coord();
	r.right = (int16)in.coord();
	r.bottom = (int16)in.coord();
	return r;
}

Graphics::DrawStep::Color anyColor(Bytes &in) {
	return Graphics::DrawStep::Color(in.u8(), in.u8(), in.u8(), in.u8() & 1);
}

// anyStep() picks from this table with % 11, so the divisor has to change along with the entries.
const Graphics::StepFunction kFunctions[] = {
    &Graphics::VectorRenderer::stepCircle,        &Graphics::VectorRenderer::stepSquare,
    &Graphics::VectorRenderer::stepRoundedSquare, &Graphics::VectorRenderer::stepBevelSquare,
    &Graphics::VectorRenderer::stepLine,          &Graphics::VectorRenderer::stepTriangle,
    &Graphics::VectorRenderer::stepFill,          &Graphics::VectorRenderer::stepTab,
    &Graphics::VectorRenderer::stepVoid,          &Graphics::VectorRenderer::stepBitmap,
    &Graphics::VectorRenderer::stepCross,
};
const Graphics::StepAlignment kXAlign[] = {Graphics::kStepAlignManual, Graphics::kStepAlignLeft,
                                           Graphics::kStepAlignRight, Graphics::kStepAlignCenter};
const Graphics::StepAlignment kYAlign[] = {Graphics::kStepAlignManual, Graphics::kStepAlignBottom,
                                           Graphics::kStepAlignTop, Graphics::kStepAlignCenter};

// Fills a step field by field from the input. The number of bytes used varies with the coordinates
// and flags, so one changed byte can shift the meaning of all that follow.
Graphics::DrawStep anyStep(Bytes &in, const Common::SharedPtr<Graphics::ManagedSurface> &bitmap) {
	Graphics::DrawStep s;
	s.drawFunction = kFunctions[in.u8() % 11];
	s.blitSrc = bitmap;
	s.alphaType = (Graphics::AlphaType)(in.u8() % 3);
	s.fgColor = anyColor(in);
	s.bgColor = anyColor(in);
	s.gradientStart = anyColor(in);
	s.gradientEnd = anyColor(in);
	s.bevelColor = anyColor(in);
	const uint8 flags = in.u8();
	s.autoWidth = flags & 1;
	s.autoHeight = flags & 2;
	s.x = (int16)in.coord();
	s.y = (int16)in.coord();
	// A set flag forces 0xFFFF. Otherwise a negative coordinate wraps when cast: -10 becomes a
	// width of 65526.
	s.w = (flags & 4) ? 0xFFFF : (uint16)in.coord();
	s.h = (flags & 8) ? 0xFFFF : (uint16)in.coord();
	s.padding = anyRect(in);
	if (flags & 16)
		s.clip = anyRect(in);
	s.xAlign = kXAlign[in.u8() % 4];
	s.yAlign = kYAlign[in.u8() % 4];
	s.shadow = in.u8();
	s.stroke = in.u8();
	s.factor = in.u8();
	s.radius = in.u8();
	s.bevel = in.u8();
	s.fillMode = in.u8() % 6;
	s.extraData = in.u32();
	// The shift keeps 20 bits, so a chosen scale runs from 0 to 0xFFFFF, just under 16 times the
	// default 0x10000.
	s.scale = (flags & 32) ? in.u32() >> 12 : 0x10000;
	// The sum lies between 0x4000 and 0x43FFF, so the lower bound holds whatever the input says.
	s.shadowIntensity = 0x4000 + (in.u32() & 0x3FFFF);
	return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
	Bytes in(data, size);
	const std::vector<TestSupport::KitFormat> &formats = TestSupport::guiFormats();
	const Graphics::PixelFormat format = formats[in.u8() % formats.size()].format;
	const bool antialias = in.u8() & 1;
	TestSupport::FakeOverlaySystem system(format, 64, 64);
	system.setOverlayAlpha(in.u8() & 1);
	// Adding 1 keeps both sides at 1 to 48: never an empty target, and always smaller than the 64
	// by 64 overlay.
	const int w = 1 + in.u8() % 48, h = 1 + in.u8() % 48;
	TestSupport::GuardedSurface target(w, h, format);
	target.fill(0x5A5A5A5A);

	std::unique_ptr<Graphics::VectorRenderer> r(Graphics::createRenderer(antialias ? 2 : 1));
	if (!r)
		return 0;
	r->setSurface(&target.surface());
	// Held by shared pointer because a step's blitSrc is one; all steps and the direct blit use
	// this same bitmap.
	Common::SharedPtr<Graphics::ManagedSurface> bitmap(
	    new Graphics::ManagedSurface(1 + in.u8() % 20, 1 + in.u8() % 20, format));
	bitmap->clear(in.u32());
	Graphics::ManagedSurface back(w, h, format);

	// The cap of 48 bounds the work per input. The renderer outlives each pass, so settings made
	// by one operation can affect later ones.
	for (int op = 0; op < 48 && !in.empty(); ++op) {
		const uint8 kind = in.u8();
		// All five are read before the switch, even for kinds that ignore them, and as separate
		// declarators they are read in order from a to e.
		const int a = in.coord(), b = in.coord(), c = in.coord(), d = in.coord(), e = in.coord();
		switch (kind % 20) {
			case 0:
			case 1:
			case 2:
			case 3: {
				const Common::Rect area = anyRect(in), clip = anyRect(in);
				r->drawStep(area, clip, anyStep(in, bitmap), in.u32());
				break;
			}
			case 4:
				r->drawLine(a, b, c, d);
				break;
			case 5:
				r->drawCircle(a, b, c);
				break;
			case 6:
				r->drawSquare(a, b, c, d);
				break;
			case 7:
				r->drawRoundedSquare(a, b, c, d, e);
				break;
			case 8:
				r->drawTriangle(a, b, c, d, (Graphics::VectorRenderer::TriangleOrientation)in.u32());
				break;
			case 9:
				r->drawBeveledSquare(a, b, c, d);
				break;
			case 10:
				r->drawTab(a, b, c, d, e, in.u8());
				break;
			case 11:
				r->drawCross(a, b, c, d);
				break;
			case 12:
				r->fillSurface();
				break;
			case 13:
				r->applyScreenShading((Graphics::VectorRenderer::ShadingStyle)(in.u8() % 4));
				break;
			case 14:
				r->setClippingRect(anyRect(in));
				break;
			case 15:
				r->setStrokeWidth(a);
				r->setBevelSize(b);
				// The mask keeps the offset within 0 to 255; -10 turns into 246.
				r->setShadowOffset(c & 0xFF);
				r->setGradientFactor(d);
				break;
			case 16:
				r->setFillMode((Graphics::VectorRenderer::FillMode)(in.u8() % 6));
				r->setShadowFillMode(in.u8() & 1);
				r->setForegroundColor(in.u8(), in.u8(), in.u8());
				r->setGradientColors(in.u8(), in.u8(), in.u8(), in.u8(), in.u8(), in.u8());
				break;
			case 17:
				// Only the first two alpha types are reachable here, while anyStep() chooses among
				// three.
				r->blitManagedSurface(bitmap.get(), Common::Point((int16)a, (int16)b), (Graphics::AlphaType)(c & 1));
				break;
			case 18:
				r->blitSurface(&back, anyRect(in));
				r->copyFrame(&system, anyRect(in));
				break;
			default:
				r->clearSurface();
				break;
		}
	}
	// The guard band is examined once, after all operations, so a report does not tell which of
	// them did the damage.
	const std::string damage = target.guardDamage();
	if (!damage.empty()) {
		fprintf(stderr, "%s\n", damage.c_str());
		abort();
	}
	return 0;
}
