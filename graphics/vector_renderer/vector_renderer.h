#ifndef GRAPHICS_VECTOR_RENDERER_VECTOR_RENDERER_H
#define GRAPHICS_VECTOR_RENDERER_VECTOR_RENDERER_H

// The GUI's vector renderer: it draws a theme's drawing steps (shapes, gradients, bevels,
// shadows, bitmaps and single lines of text) into a managed surface in the overlay's pixel
// format, and copies finished rectangles to the overlay.
//
// Every shape has an unclipped and a clipped primitive. A public drawing operation uses the
// unclipped one only when every pixel the primitive can touch lies inside the clipping
// rectangle cut to the surface; otherwise the clipped one, which draws the same pixels less
// those outside. Nothing is ever written outside the active surface.

#include "common/ptr.h"
#include "common/rect.h"
#include "common/types.h"
#include "common/ustr.h"
#include "graphics/font.h"
#include "graphics/surface.h"

class OSystem;

namespace Graphics {

class ManagedSurface;
class VectorRenderer;
struct DrawStep;

// Where a step's shape sits inside its area when it does not span it.
enum StepAlignment : uint32 {
	kStepAlignManual = 0, // at the step's x or y (negative counts from the far edge)
	kStepAlignLeft = 1,
	kStepAlignRight = 2,
	kStepAlignBottom = 3,
	kStepAlignTop = 4,
	kStepAlignCenter = 5
};

enum TextAlignVertical { kTextAlignVInvalid = 0, kTextAlignVBottom = 1, kTextAlignVCenter = 2, kTextAlignVTop = 3 };

// The shape callback of a step: (area, step) on the renderer that runs the step.
typedef void (VectorRenderer::*StepFunction)(const Common::Rect &, const DrawStep &);

// One drawing step of a theme's draw data; a plain record, copied by value.
struct DrawStep {
	struct Color {
		uint8 r, g, b;
		bool set; // only a set colour is applied by drawStep
		Color() : r(0), g(0), b(0), set(false) {}
		Color(uint8 red, uint8 green, uint8 blue, bool isSet = true) : r(red), g(green), b(blue), set(isSet) {}
	};

	StepFunction drawFunction;
	Common::SharedPtr<ManagedSurface> blitSrc; // the bitmap of a "bitmap" step
	AlphaType alphaType;                       // of that bitmap

	Color fgColor;
	Color bgColor;
	Color gradientStart;
	Color gradientEnd;
	Color bevelColor;

	bool autoWidth;  // span the area's width less the padding
	bool autoHeight; // span the area's height less the padding
	int16 x, y;      // manual position; negative counts from the right or bottom edge
	uint16 w, h;     // size when not automatic; 0xFFFF means the area's size

	Common::Rect padding; // inner margins: top, left, bottom, right
	Common::Rect clip;    // per-step clipping edges relative to the area; all 0 for none

	StepAlignment xAlign; // kStepAlignManual, Left, Right or Center
	StepAlignment yAlign; // kStepAlignManual, Bottom, Top or Center

	uint8 shadow;   // shadow offset in pixels
	uint8 stroke;   // border width in pixels
	uint8 factor;   // gradient factor
	uint8 radius;   // 255: half the smaller side of the area
	uint8 bevel;    // bevel width in pixels
	uint8 fillMode; // a VectorRenderer::FillMode

	uint32 extraData;       // the orientation of a "triangle" step
	uint32 scale;           // 16.16; 0 and 0x10000 both mean unscaled
	uint32 shadowIntensity; // 16.16, handed to setShadowIntensity

	DrawStep();
};

class VectorRenderer {
public:
	enum FillMode : uint32 {
		kFillModeNone = 0,
		kFillModeForeground = 1,
		kFillModeBackground = 2,
		kFillModeGradient = 3 // vertical, from the gradient start to the gradient end colour
	};

	// How the rings of a rounded square's shadow grow darker.
	enum ShadowFillMode : uint32 {
		kShadowFillConstant = 0,
		kShadowFillExponential = 1 // each ring at 1.5 times the previous ring's alpha
	};

	enum TriangleOrientation : uint32 {
		kTriangleAuto = 0, // draws nothing
		kTriangleTop = 1,
		kTriangleBottom = 2,
		kTriangleLeft = 3,
		kTriangleRight = 4
	};

	// The theme engine's shading of the screen behind a dialog.
	enum ShadingStyle : uint32 { kShadingNone = 0, kShadingDim = 1, kShadingLuminance = 2 };

	VectorRenderer();
	virtual ~VectorRenderer() {}

	virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
	virtual void drawCircle(int cx, int cy, int r) = 0;
	virtual void drawSquare(int x, int y, int w, int h) = 0;
	virtual void drawRoundedSquare(int x, int y, int r, int w, int h) = 0;
	virtual void drawTriangle(int x, int y, int w, int h, TriangleOrientation orientation) = 0;
	virtual void drawBeveledSquare(int x, int y, int w, int h) = 0;
	// s is the step's own shadow offset, handed over even while shadows are disabled.
	virtual void drawTab(int x, int y, int r, int w, int h, int s) = 0;
	virtual void drawCross(int x, int y, int w, int h);

	virtual void setForegroundColor(uint8 r, uint8 g, uint8 b) = 0;
	virtual void setBackgroundColor(uint8 r, uint8 g, uint8 b) = 0;
	virtual void setBevelColor(uint8 r, uint8 g, uint8 b) = 0;
	virtual void setGradientColors(uint8 r1, uint8 g1, uint8 b1, uint8 r2, uint8 g2, uint8 b2) = 0;

	// The surface is not owned.
	virtual void setSurface(ManagedSurface *surface) { _activeSurface = surface; }
	virtual ManagedSurface *getActiveSurface() { return _activeSurface; }
	virtual void fillSurface() = 0;
	virtual void clearSurface();

	virtual void setFillMode(FillMode mode) { _fillMode = mode; }
	virtual void setShadowFillMode(int mode) { _shadowFillMode = mode; }
	virtual void setStrokeWidth(int width) { _strokeWidth = width; }
	// Negative offsets and sizes and non-positive factors are ignored.
	virtual void setShadowOffset(int offset) {
		if (offset >= 0)
			_shadowOffset = offset;
	}
	virtual void setBevelSize(int size) {
		if (size >= 0)
			_bevelSize = size;
	}
	virtual void setGradientFactor(int factor) {
		if (factor > 0)
			_gradientFactor = factor;
	}
	// 16.16; zero is refused with a warning.
	virtual void setShadowIntensity(uint32 shadowIntensity);
	virtual void setClippingRect(const Common::Rect &clippingArea) = 0;

	// Applies the step's settings, then runs its shape callback on area.
	virtual void drawStep(const Common::Rect &area, const Common::Rect &clip, const DrawStep &step, uint32 extra = 0);

	virtual void copyFrame(OSystem *sys, const Common::Rect &r) = 0;
	virtual void copyWholeFrame(OSystem *sys) = 0;
	// source must have the active surface's size.
	virtual void blitSurface(const ManagedSurface *source, const Common::Rect &r) = 0;
	virtual void blitManagedSurface(const ManagedSurface *source, const Common::Point &p, AlphaType alphaType) = 0;
	virtual void drawString(const Font *font, const Common::U32String &text, const Common::Rect &area, TextAlign alignH,
	                        TextAlignVertical alignV, int deltax, bool useEllipsis,
	                        const Common::Rect &textDrawableArea) = 0;

	virtual void disableShadows() { _shadowsDisabled = true; }
	virtual void enableShadows() { _shadowsDisabled = false; }
	virtual void applyScreenShading(ShadingStyle style) = 0;

	// Step geometry; none of them changes the renderer.
	void stepGetPositions(const DrawStep &step, const Common::Rect &area, uint16 &x, uint16 &y, uint16 &w, uint16 &h);
	int stepGetRadius(const DrawStep &step, const Common::Rect &area);
	// May be inverted (an edge pair crossed); such a clip draws nothing.
	Common::Rect stepGetClipRect(const Common::Rect &area, const Common::Rect &clip, const DrawStep &step);

	// The step callbacks, one per function name of a theme's drawing steps.
	void stepCircle(const Common::Rect &area, const DrawStep &step);
	void stepSquare(const Common::Rect &area, const DrawStep &step);
	void stepRoundedSquare(const Common::Rect &area, const DrawStep &step);
	void stepBevelSquare(const Common::Rect &area, const DrawStep &step);
	void stepLine(const Common::Rect &area, const DrawStep &step);
	void stepTriangle(const Common::Rect &area, const DrawStep &step);
	void stepFill(const Common::Rect &area, const DrawStep &step);
	void stepTab(const Common::Rect &area, const DrawStep &step);
	void stepVoid(const Common::Rect &area, const DrawStep &step);
	void stepBitmap(const Common::Rect &area, const DrawStep &step);
	void stepCross(const Common::Rect &area, const DrawStep &step);

protected:
	ManagedSurface *_activeSurface;
	FillMode _fillMode;
	uint32 _shadowFillMode;
	int32 _shadowOffset;
	int32 _bevelSize;
	bool _shadowsDisabled;
	int32 _strokeWidth;
	uint32 _dynamicData; // the per-call value of drawStep: a triangle's orientation, a tab's base lines
	int32 _gradientFactor;
	uint32 _shadowIntensity;
	Common::Rect _clipRect;
};

// A renderer for the overlay's pixel format: mode 1 is the plain renderer, mode 2 the
// anti-aliased one (plain on 1-byte overlays). Null for any other mode or pixel size. The
// caller owns the result.
VectorRenderer *createRenderer(int mode);

} // namespace Graphics

#endif
