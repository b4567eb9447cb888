/*
 * Turns a theme's drawing step into calls of the abstract shape operations that a derived renderer
 * implements. drawStep copies the step's colours, sizes and clipping into the renderer's state,
 * then runs the member function stored in the step. That callback works out position and radius
 * from the area with the stepGet functions and hands plain numbers to a draw call. The state
 * outlives a step, so a colour that a step leaves unset is the one an earlier step chose.
 * createRenderer picks the concrete renderer whose pixel type fits the overlay.
 */
#include "graphics/vector_renderer/vector_renderer.h"

#include "common/system.h"
#include "common/textconsole.h"
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/raster_math.h"
#include "graphics/vector_renderer/renderer_aa.h"
#include "graphics/vector_renderer/renderer_spec.h"

#include <cstring>

namespace Graphics {

// A default step spans its area, is unscaled and has the half-side radius, but without a
// drawFunction drawStep only applies its settings.
DrawStep::DrawStep()
    : drawFunction(nullptr), alphaType(ALPHA_OPAQUE), autoWidth(true), autoHeight(true), x(0), y(0), w(0), h(0),
      xAlign(kStepAlignManual), yAlign(kStepAlignManual), shadow(0), stroke(0), factor(1), radius(255), bevel(0),
      fillMode(0), extraData(0), scale(0x10000), shadowIntensity(0x10000) {}

// The clipping rectangle reaches to the largest int16 coordinate, so it cuts off nothing at
// positive coordinates until one is set.
VectorRenderer::VectorRenderer()
    : _activeSurface(nullptr), _fillMode(kFillModeNone), _shadowFillMode(kShadowFillExponential), _shadowOffset(0),
      _bevelSize(0), _shadowsDisabled(false), _strokeWidth(1), _dynamicData(0), _gradientFactor(1),
      _shadowIntensity(0x10000), _clipRect(0, 0, 32767, 32767) {}

void VectorRenderer::drawCross(int x, int y, int w, int h) {
	drawLine(x, y, x + w, y + h);
	drawLine(x + w, y, x, y + h);
}

void VectorRenderer::clearSurface() {
	if (!_activeSurface || !_activeSurface->getPixels())
		return;
	// Row by row: a surface that views part of a larger one has rows longer than its width.
	const size_t rowBytes = (size_t)_activeSurface->w * _activeSurface->format.bytesPerPixel;
	for (int y = 0; y < _activeSurface->h; ++y)
		memset(_activeSurface->getBasePtr(0, y), 0, rowBytes);
}

// After a refused zero the earlier intensity stays in force, also when the zero comes from a step.
void VectorRenderer::setShadowIntensity(uint32 shadowIntensity) {
	if (shadowIntensity == 0) {
		warning("setShadowIntensity(): zero intensity");
		return;
	}
	_shadowIntensity = shadowIntensity;
}

void VectorRenderer::drawStep(const Common::Rect &area, const Common::Rect &clip, const DrawStep &step, uint32 extra) {
	if (step.bgColor.set)
		setBackgroundColor(step.bgColor.r, step.bgColor.g, step.bgColor.b);
	if (step.fgColor.set)
		setForegroundColor(step.fgColor.r, step.fgColor.g, step.fgColor.b);
	if (step.bevelColor.set)
		setBevelColor(step.bevelColor.r, step.bevelColor.g, step.bevelColor.b);
	// Both ends must be set; a step with only one of them keeps the gradient of an earlier step.
	if (step.gradientStart.set && step.gradientEnd.set)
		setGradientColors(step.gradientStart.r, step.gradientStart.g, step.gradientStart.b, step.gradientEnd.r,
		                  step.gradientEnd.g, step.gradientEnd.b);

	setShadowOffset(_shadowsDisabled ? 0 : step.shadow);
	setBevelSize(step.bevel);
	// A factor of 0 is ignored by the setter, so the previous step's factor carries over.
	setGradientFactor(step.factor);
	setStrokeWidth(step.stroke);
	setFillMode((FillMode)step.fillMode);
	const Common::Rect stepClip = stepGetClipRect(area, clip, step);
	// The clip is stored before it is tested below, so even a step that draws nothing leaves its
	// settings behind for the next one.
	setClippingRect(stepClip);
	setShadowIntensity(step.shadowIntensity);
	// Must be set before the callback runs, because the callbacks receive only the area and the
	// step.
	_dynamicData = extra;

	// Crossed clipping edges leave no pixel to draw.
	if (!stepClip.isValidRect() || !step.drawFunction)
		return;
	(this->*(step.drawFunction))(area, step);
}

namespace {

// One axis of a step's placement: the start and size of the shape between the area's edges
// near and far, with the padding on each side. nearAlign and farAlign are the axis's own
// alignments (left and right, or top and bottom); any other but manual and centre is fatal.
void placeOnAxis(bool automatic, int nearEdge, int farEdge, int padNear, int padFar, int16 manual, uint16 size,
                 StepAlignment align, StepAlignment nearAlign, StepAlignment farAlign, const char *wrongAxis,
                 int &start, int &length) {
	const int areaSize = farEdge - nearEdge;
	// Automatic size ignores alignment and the manual values: edges 10 and 110 with padding 5 and
	// 3 give start 15 and length 92.
	if (automatic) {
		start = nearEdge + padNear;
		length = areaSize - padNear - padFar;
		return;
	}
	// The full area size is taken without subtracting padding. With edges 10 and 110, padding 5
	// and 3 and size 20, manual -20 starts at 110 - 20 + 5 = 95, far alignment at 110 - 3 - 20 =
	// 87, and centre at 10 + 50 + 4 - 10 = 54.
	length = size == 0xFFFF ? areaSize : size;
	if (align == kStepAlignManual)
		start = manual + padNear + (manual < 0 ? farEdge : nearEdge);
	else if (align == nearAlign)
		start = nearEdge + padNear;
	else if (align == farAlign)
		start = farEdge - padFar - length;
	else if (align == kStepAlignCenter)
		start = nearEdge + wrap16(areaSize) / 2 + (padNear + padFar) / 2 - (int)((uint16)length / 2);
	else
		error("%s", wrongAxis);
}

} // namespace

void VectorRenderer::stepGetPositions(const DrawStep &step, const Common::Rect &area, uint16 &inX, uint16 &inY,
                                      uint16 &inW, uint16 &inH) {
	int x, y, w, h;
	placeOnAxis(step.autoWidth, area.left, area.right, step.padding.left, step.padding.right, step.x, step.w,
	            step.xAlign, kStepAlignLeft, kStepAlignRight, "Vertical alignment in horizontal data", x, w);
	placeOnAxis(step.autoHeight, area.top, area.bottom, step.padding.top, step.padding.bottom, step.y, step.h,
	            step.yAlign, kStepAlignTop, kStepAlignBottom, "Horizontal alignment in vertical data", y, h);

	// Positions are kept modulo 65536, so a start of -5 becomes 65531; a user that needs the sign
	// must convert back, as stepBitmap does.
	inX = (uint16)x;
	inY = (uint16)y;
	inW = (uint16)w;
	inH = (uint16)h;
	// The position is scaled as well as the size, so the shape moves with the area's origin. A
	// scale of 0x18000 is 1.5 and turns 40 into 60. The products are 32 bits wide, so a scaled
	// value has to stay below 65536.
	if (step.scale != 0 && step.scale != 0x10000) {
		inX = (uint16)(((uint32)inX * step.scale) >> 16);
		inY = (uint16)(((uint32)inY * step.scale) >> 16);
		inW = (uint16)(((uint32)inW * step.scale) >> 16);
		inH = (uint16)(((uint32)inH * step.scale) >> 16);
	}
}

int VectorRenderer::stepGetRadius(const DrawStep &step, const Common::Rect &area) {
	int r = step.radius;
	// The half side comes from the area, not from the step's own size: an area of 100 by 30 gives
	// 15, even for a step with a smaller manual width.
	if (r == 255) {
		const int side = MIN(wrap16(area.right - area.left), wrap16(area.bottom - area.top));
		r = wrap16(side / 2);
	}
	// Unscaled, the negative half side of an area with crossed edges becomes 0.
	if (step.scale == 0 || step.scale == 0x10000)
		return r < 0 ? 0 : r;
	return (int)(((uint32)r * step.scale) >> 16);
}

Common::Rect VectorRenderer::stepGetClipRect(const Common::Rect &area, const Common::Rect &clip, const DrawStep &step) {
	// Four zeros mean that the step has no clip of its own, so the caller's clip passes through
	// untouched, even if it is inverted.
	if (step.clip.top == 0 && step.clip.left == 0 && step.clip.bottom == 0 && step.clip.right == 0)
		return clip;

	// Positive edges count from the area's near side, negative from its far side, 0 keeps
	// the caller's edge. Built field by field: the result may be inverted.
	auto edge = [](int v, int nearSide, int farSide, int keep) {
		return wrap16(v > 0 ? nearSide + v : v < 0 ? farSide + v : keep);
	};
	// For an area from 10 to 110, a left edge of 5 gives 15 and a right edge of -5 gives 105.
	Common::Rect r;
	r.left = (int16)edge(step.clip.left, area.left, area.right, clip.left);
	r.right = (int16)edge(step.clip.right, area.left, area.right, clip.right);
	r.top = (int16)edge(step.clip.top, area.top, area.bottom, clip.top);
	r.bottom = (int16)edge(step.clip.bottom, area.top, area.bottom, clip.bottom);
	// A crossed rectangle is returned as it is, so that drawStep can recognise it and skip the
	// drawing.
	if (!r.isValidRect() || !clip.isValidRect())
		return r;
	r.clip(clip);
	return r;
}

void VectorRenderer::stepCircle(const Common::Rect &area, const DrawStep &step) {
	const int radius = stepGetRadius(step, area);
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	// The computed position is the top left corner of the circle's box, while drawCircle wants the
	// centre, hence the added radius. The step's width and height play no part.
	drawCircle(x + radius, y + radius, radius);
}

void VectorRenderer::stepSquare(const Common::Rect &area, const DrawStep &step) {
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	drawSquare(x, y, w, h);
}

void VectorRenderer::stepRoundedSquare(const Common::Rect &area, const DrawStep &step) {
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	drawRoundedSquare(x, y, stepGetRadius(step, area), w, h);
}

void VectorRenderer::stepBevelSquare(const Common::Rect &area, const DrawStep &step) {
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	drawBeveledSquare(x, y, w, h);
}

void VectorRenderer::stepLine(const Common::Rect &area, const DrawStep &step) {
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	// The line runs along the box's diagonal, so a manual width of 0 gives a vertical line and a
	// manual height of 0 a horizontal one.
	drawLine(x, y, x + w, y + h);
}

void VectorRenderer::stepTriangle(const Common::Rect &area, const DrawStep &step) {
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	// extraData is cast without a range check; its default of 0 is kTriangleAuto.
	drawTriangle(x, y, w, h, (TriangleOrientation)step.extraData);
}

// Area and step are ignored here; only the settings drawStep made beforehand can shape the fill.
void VectorRenderer::stepFill(const Common::Rect &, const DrawStep &) {
	fillSurface();
}

void VectorRenderer::stepTab(const Common::Rect &area, const DrawStep &step) {
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	drawTab(x, y, stepGetRadius(step, area), w, h, step.shadow);
}

// Draws nothing, yet drawStep has already applied the step's colours and settings, which later
// steps may inherit.
void VectorRenderer::stepVoid(const Common::Rect &, const DrawStep &) {}

void VectorRenderer::stepBitmap(const Common::Rect &area, const DrawStep &step) {
	if (!step.blitSrc)
		return;
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	// Only the position is used; the computed width and height do not resize the bitmap.
	blitManagedSurface(step.blitSrc.get(), Common::Point((int16)wrap16(x), (int16)wrap16(y)), step.alphaType);
}

void VectorRenderer::stepCross(const Common::Rect &area, const DrawStep &step) {
	uint16 x, y, w, h;
	stepGetPositions(step, area, x, y, w, h);
	drawCross(x, y, w, h);
}

// The template argument must have the size of an overlay pixel. Callers have to check for null,
// which a 3-byte format gives in both modes.
VectorRenderer *createRenderer(int mode) {
	const PixelFormat format = g_system->getOverlayFormat();
	// The theme engine's graphics modes: 1 plain, 2 anti-aliased.
	if (mode == 1) {
		switch (format.bytesPerPixel) {
			case 4:
				return new VectorRendererSpec<uint32>(format);
			case 2:
				return new VectorRendererSpec<uint16>(format);
			case 1:
				return new VectorRendererSpec<uint8>(format);
			default:
				return nullptr;
		}
	}
	if (mode == 2) {
		switch (format.bytesPerPixel) {
			case 4:
				return new VectorRendererAA<uint32>(format);
			case 2:
				return new VectorRendererAA<uint16>(format);
			case 1:
				return new VectorRendererSpec<uint8>(format); // no anti-aliasing on palette pixels
			default:
				return nullptr;
		}
	}
	return nullptr;
}

} // namespace Graphics
