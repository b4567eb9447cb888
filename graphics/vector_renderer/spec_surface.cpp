// Whole-surface work of the plain renderer: the "fill" step, shading behind dialogs, copies
// to the overlay, restoring from a back buffer, theme bitmaps and single lines of text.
#include "common/system.h"
#include "common/util.h"
#include "graphics/managed_surface.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_spec.h"
#include "graphics/vector_renderer/simd.h"

#include <cstring>

namespace Graphics {

namespace {

// A channel's bit count expanded to 8 bits by repeating its top bits; absent channels are 0.
uint32 expandChannelValue(uint32 v, int bits) {
	// The value has to be masked to its bit count first, as both the result's range and the table
	// sizes rely on at most 255. Full scale maps to 255 at each width: 5 bits, 31 gives 248 | 7 =
	// 255 and 16 gives 128 | 4 = 132; 3 bits, 5 gives 160 | 20 | 2 = 182.
	switch (bits) {
		case 8:
			return v;
		case 7:
			return (v << 1) | (v >> 6);
		case 6:
			return (v << 2) | (v >> 4);
		case 5:
			return (v << 3) | (v >> 2);
		case 4:
			return v * 17;
		case 3:
			return (v << 5) | (v << 2) | (v >> 1);
		case 2:
			return v * 85;
		case 1:
			return v * 255;
		default:
			return 0;
	}
}

// The part of r inside (0, 0, w, h), or an empty box.
PixelBox cutToSurface(const Common::Rect &r, int w, int h) {
	// A rectangle wholly outside comes back with crossed edges, so callers test empty() before
	// they take a width or a pixel address.
	return PixelBox{MAX<int>(r.left, 0), MAX<int>(r.top, 0), MIN<int>(r.right, w), MIN<int>(r.bottom, h)};
}

} // namespace

template<typename PixelType>
void VectorRendererSpec<PixelType>::fillSurface() {
	const PixelBox c = effectiveClip();
	if (c.empty())
		return;
	// The loops below stay inside the clip box, so no per-pixel clipping is needed.
	DirectCanvas<PixelType> canvas(*this);
	const int width = c.right - c.left;
	switch (_fillMode) {
		case kFillModeForeground:
		case kFillModeBackground: {
			const PixelType color = _fillMode == kFillModeForeground ? _fgColor : _bgColor;
			for (int y = c.top; y < c.bottom; ++y)
				canvas.span(c.left, y, width, color);
			break;
		}
		case kFillModeGradient:
			// The gradient spans the whole surface; the dither columns start at the clip's edge.
			buildGradientTable(_activeSurface->h);
			// The surface row doubles as the gradient index, so redrawing a small clip gives each
			// row the colour it has in a full fill.
			for (int y = c.top; y < c.bottom; ++y)
				canvas.gradientSpan(c.left, y, width, 0, y);
			break;
		default:
			break;
	}
}

namespace {

// Each channel halved without borrowing from its neighbour, alpha full.
template<typename PixelType>
VANTREL_VR_INLINE void dimRow(PixelType *p, int n, PixelType keep, PixelType alpha) {
	// Clearing each channel's lowest bit before the shift keeps it out of the top bit of the
	// channel below. In 5-6-5, white 0xFFFF & 0xF7DE is 0xF7DE, halved 0x7BEF. The shift halves
	// alpha too, hence the OR.
	for (int x = 0; x < n; ++x)
		p[x] = (PixelType)(((p[x] & keep) >> 1) | alpha);
}

// The shifts of a luminance pass over channels of 4 to 8 bits: a channel value v widens to
// (v << up) | (v >> down), the grey l goes back as l >> loss at the channel's shift.
struct LuminanceShifts {
	// Indexed red, green, blue. A 5-bit channel has max 31, up 3, down 2 and loss 3.
	uint32 shift[3], max[3], up[3], down[3], loss[3];
	// Alpha bits at full strength, already in place; 0 for a format without alpha.
	uint32 opaque;
};

// The shares add up to 7/8, so the grey cannot pass 255. White in 5-6-5 widens to 255 per channel
// and gives 63 + 127 + 31 = 221, stored as 27, 55, 27.
template<typename PixelType>
VANTREL_VR_INLINE void luminanceRow(PixelType *p, int n, const LuminanceShifts &k) {
	// Locals, so that the stores cannot be taken to change the shifts.
	const uint32 rs = k.shift[0], gs = k.shift[1], bs = k.shift[2];
	const uint32 rm = k.max[0], gm = k.max[1], bm = k.max[2];
	const uint32 ru = k.up[0], gu = k.up[1], bu = k.up[2];
	const uint32 rd = k.down[0], gd = k.down[1], bd = k.down[2];
	const uint32 rl = k.loss[0], gl = k.loss[1], bl = k.loss[2];
	const uint32 opaque = k.opaque;
	for (int x = 0; x < n; ++x) {
		const uint32 v = p[x];
		const uint32 r = (v >> rs) & rm, g = (v >> gs) & gm, b = (v >> bs) & bm;
		const uint32 l =
		    (((r << ru) | (r >> rd)) >> 2) + (((g << gu) | (g >> gd)) >> 1) + (((b << bu) | (b >> bd)) >> 3);
		p[x] = (PixelType)(((l >> rl) << rs) | ((l >> gl) << gs) | ((l >> bl) << bs) | opaque);
	}
}

// Whole-byte channels need no widening: each share is one shift and mask of the pixel.
template<typename PixelType>
VANTREL_VR_INLINE void luminanceRowBytes(PixelType *p, int n, const LuminanceShifts &k) {
	const uint32 rs = k.shift[0], gs = k.shift[1], bs = k.shift[2];
	const uint32 opaque = k.opaque;
	for (int x = 0; x < n; ++x) {
		const uint32 v = p[x];
		// Shifting by the channel's position plus its divisor's power drops the low bits, and the
		// mask removes what came down from higher channels. The sum is at most 63 + 127 + 31 =
		// 221, so the three copies of l below cannot overlap.
		const uint32 l = ((v >> (rs + 2)) & 0x3F) + ((v >> (gs + 1)) & 0x7F) + ((v >> (bs + 3)) & 0x1F);
		p[x] = (PixelType)((l << rs) | (l << gs) | (l << bs) | opaque);
	}
}

// One shading pass over every row of a surface.
template<typename PixelType>
struct ShadePass {
	// The kind tells which of the fields below are filled; the others stay uninitialized and must
	// not be read.
	enum Kind { kDim, kLuminance, kLuminanceBytes } kind;
	PixelType keep, alpha;  // dim
	LuminanceShifts shifts; // luminance
};

template<typename PixelType>
VANTREL_VR_INLINE void shadeRows(const ManagedSurface &s, const ShadePass<PixelType> &pass) {
	for (int y = 0; y < s.h; ++y) {
		// Pixels are changed in place, so the const of the parameter is cast away. Fetching each
		// row's address anew leaves any padding between rows alone.
		PixelType *row = (PixelType *)const_cast<ManagedSurface &>(s).getBasePtr(0, y);
		switch (pass.kind) {
			case ShadePass<PixelType>::kDim:
				dimRow(row, s.w, pass.keep, pass.alpha);
				break;
			case ShadePass<PixelType>::kLuminance:
				luminanceRow(row, s.w, pass.shifts);
				break;
			default:
				luminanceRowBytes(row, s.w, pass.shifts);
				break;
		}
	}
}

#if VANTREL_VR_AVX2
// Same loops as shadeRows, built for AVX2. Call it only after the processor check in shade, since
// a processor without AVX2 faults on such instructions.
template<typename PixelType>
VANTREL_VR_TARGET_AVX2 void shadeRowsAVX2(const ManagedSurface &s, const ShadePass<PixelType> &pass) {
	shadeRows(s, pass);
}
#endif

template<typename PixelType>
void shade(const ManagedSurface &s, const ShadePass<PixelType> &pass) {
#if VANTREL_VR_AVX2
	if (processorHasAVX2()) {
		shadeRowsAVX2(s, pass);
		return;
	}
#endif
	shadeRows(s, pass);
}

} // namespace

template<typename PixelType>
void VectorRendererSpec<PixelType>::applyScreenShading(ShadingStyle style) {
	// Shading covers the whole surface and does not consult the clip; other styles leave the
	// pixels as they are.
	if (!surfaceReady() || (style != kShadingDim && style != kShadingLuminance))
		return;
	const PixelFormat &f = _format;
	const ManagedSurface &s = *_activeSurface;

	ShadePass<PixelType> pass;
	if (style == kShadingDim) {
		uint32 lsb = (1u << f.rShift) | (1u << f.gShift) | (1u << f.bShift);
		// A loss of 8 means the format has no alpha bits, so there is no lowest alpha bit to
		// clear.
		if (f.aLoss != 8)
			lsb |= 1u << f.aShift;
		pass.kind = ShadePass<PixelType>::kDim;
		pass.keep = (PixelType)((_redMask | _greenMask | _blueMask | _alphaMask) & ~lsb);
		pass.alpha = _alphaMask;
		shade(s, pass);
		return;
	}

	// A grey of luminance R / 4 + G / 2 + B / 8 from the channels widened to 8 bits.
	const uint32 opaque = (255u >> f.aLoss) << f.aShift;
	const int bits[3] = {8 - f.rLoss, 8 - f.gLoss, 8 - f.bLoss};
	// Below 4 bits one repetition cannot fill 8 bits, and down would turn negative: 2 * 3 - 8 =
	// -2, an invalid shift. Such formats take the table path further down.
	if (bits[0] >= 4 && bits[1] >= 4 && bits[2] >= 4 && bits[0] <= 8 && bits[1] <= 8 && bits[2] <= 8) {
		const uint8 shifts[3] = {f.rShift, f.gShift, f.bShift};
		LuminanceShifts &k = pass.shifts;
		for (int c = 0; c < 3; ++c) {
			k.shift[c] = shifts[c];
			k.max[c] = (1u << bits[c]) - 1;
			k.up[c] = 8 - bits[c];
			// At 4 bits this is 0, giving (v << 4) | v; at 8 bits it is 8, which shifts the value
			// out and leaves v alone.
			k.down[c] = 2 * bits[c] - 8;
			k.loss[c] = 8 - bits[c];
		}
		k.opaque = opaque;
		const bool bytes = bits[0] == 8 && bits[1] == 8 && bits[2] == 8;
		pass.kind = bytes ? ShadePass<PixelType>::kLuminanceBytes : ShadePass<PixelType>::kLuminance;
		shade(s, pass);
		return;
	}

	// Channels of 0 to 3 bits: one table per channel of its share of the luminance.
	auto grey = [&f, opaque](uint32 l) {
		// An absent channel has loss 8, so its part becomes 0 for any l up to 255.
		return (PixelType)(((l >> f.rLoss) << f.rShift) | ((l >> f.gLoss) << f.gShift) | ((l >> f.bLoss) << f.bShift) |
		                   opaque);
	};
	// A single narrow channel sends all three here, so the wider ones are tabulated as well.
	uint8 share[3][256];
	const int divisors[3] = {4, 2, 8};
	uint32 max[3];
	for (int c = 0; c < 3; ++c) {
		// Zero bits give a mask of 0, so an absent channel reads entry 0 and adds nothing.
		max[c] = (1u << MAX(bits[c], 0)) - 1;
		for (uint32 v = 0; v < 256; ++v)
			share[c][v] = (uint8)(expandChannelValue(v & max[c], bits[c]) / divisors[c]);
	}
	// The index is a sum of three shares, at most 63 + 127 + 31 = 221, so it stays inside the
	// table.
	PixelType greys[256];
	for (uint32 l = 0; l < 256; ++l)
		greys[l] = grey(l);
	for (int y = 0; y < s.h; ++y) {
		PixelType *p = (PixelType *)_activeSurface->getBasePtr(0, y);
		for (int x = 0; x < s.w; ++x) {
			const uint32 v = p[x];
			p[x] = greys[share[0][(v >> f.rShift) & max[0]] + share[1][(v >> f.gShift) & max[1]] +
			             share[2][(v >> f.bShift) & max[2]]];
		}
	}
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::copyFrame(OSystem *sys, const Common::Rect &r) {
	if (!sys || !surfaceReady())
		return;
	// Only what lies on the surface can be read.
	const PixelBox b = cutToSurface(r, _activeSurface->w, _activeSurface->h);
	if (b.empty())
		return;
	// Source address and overlay position both use the cut corner. A rectangle from column -10 to
	// 50 is read from column 0, 50 wide, and lands at column 0.
	sys->copyRectToOverlay(_activeSurface->getBasePtr(b.left, b.top), _activeSurface->pitch, b.left, b.top,
	                       b.right - b.left, b.bottom - b.top);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::copyWholeFrame(OSystem *sys) {
	// Checked here because the size is read before copyFrame makes its own checks.
	if (!_activeSurface)
		return;
	copyFrame(sys, Common::Rect(_activeSurface->w, _activeSurface->h));
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::blitSurface(const ManagedSurface *source, const Common::Rect &r) {
	if (!source || !surfaceReady())
		return;
	// The box is cut to the destination alone; equal sizes make it valid for reading the source
	// too.
	assert(source->w == _activeSurface->w && source->h == _activeSurface->h);
	// Rows are copied as raw bytes without conversion, so the pixel sizes must match.
	if (source->format.bytesPerPixel != sizeof(PixelType) || !source->getPixels())
		return;
	const PixelBox b = cutToSurface(r, _activeSurface->w, _activeSurface->h);
	if (b.empty())
		return;
	const size_t rowBytes = (size_t)(b.right - b.left) * sizeof(PixelType);
	for (int y = b.top; y < b.bottom; ++y)
		memcpy(_activeSurface->getBasePtr(b.left, y), source->getBasePtr(b.left, y), rowBytes);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::blitManagedSurface(const ManagedSurface *source, const Common::Point &p,
                                                       AlphaType alphaType) {
	if (!source || !surfaceReady())
		return;
	const PixelBox c = effectiveClip();
	// The source box placed at p and cut to the clip. With p.x = -5, a source 20 wide and the clip
	// starting at 0, columns 0 to 15 are drawn.
	const PixelBox drawn{MAX<int>(p.x, c.left), MAX<int>(p.y, c.top), MIN<int>(p.x + source->w, c.right),
	                     MIN<int>(p.y + source->h, c.bottom)};
	if (drawn.empty())
		return;
	// Moving the cut box back by p gives the matching source part, in that example columns 5 to
	// 20, so cutting does not shift the picture.
	const Common::Rect srcRect(drawn.left - p.x, drawn.top - p.y, drawn.right - p.x, drawn.bottom - p.y);
	const Common::Point dest(drawn.left, drawn.top);
	if (sizeof(PixelType) == 1 && alphaType != ALPHA_OPAQUE)
		_activeSurface->transBlitFrom(*source, srcRect, dest);
	else
		_activeSurface->simpleBlitFrom(*source, srcRect, dest, kFlipNone, alphaType != ALPHA_OPAQUE, 255);
}

template<typename PixelType>
void VectorRendererSpec<PixelType>::drawString(const Font *font, const Common::U32String &text,
                                               const Common::Rect &area, TextAlign alignH, TextAlignVertical alignV,
                                               int deltax, bool useEllipsis, const Common::Rect &textDrawableArea) {
	if (!font || !surfaceReady())
		return;
	const int fontHeight = font->getFontHeight();
	const int areaHeight = area.bottom - area.top;
	int y = area.top;
	// Text as tall as the area or taller starts at the top whatever the alignment. Centred, a font
	// of 13 in an area of 20 starts 3 rows down.
	if (fontHeight < areaHeight) {
		if (alignV == kTextAlignVBottom)
			y = area.bottom - fontHeight;
		else if (alignV == kTextAlignVCenter)
			y = area.top + ((areaHeight - fontHeight) >> 1);
	}

	PixelBox drawing{area.left, area.top, area.right, area.bottom};
	// An empty drawable area means no further limit, so the text area itself is used.
	if (textDrawableArea.left < textDrawableArea.right && textDrawableArea.top < textDrawableArea.bottom) {
		drawing = PixelBox{MAX(textDrawableArea.left, area.left), MAX(textDrawableArea.top, area.top),
		                   MIN(textDrawableArea.right, area.right), MIN(textDrawableArea.bottom, area.bottom)};
	}
	if (drawing.empty())
		return;
	drawing = PixelBox{MAX(drawing.left, 0), MAX(drawing.top, 0), MIN<int>(drawing.right, _activeSurface->w),
	                   MIN<int>(drawing.bottom, _activeSurface->h)};
	if (drawing.empty())
		return;

	const Common::Rect drawRect(drawing.left, drawing.top, drawing.right, drawing.bottom);
	// The text is written through a view of the raw surface, so the changed box is reported here.
	_activeSurface->addDirtyRect(drawRect);
	// The view shares the surface's pixels and has its origin at the box's corner; its bounds are
	// what cut the text.
	Surface sub = _activeSurface->rawSurface().getSubArea(drawRect);

	int x = area.left;
	int fontDeltax = deltax;
	// A positive delta insets the text on both sides: area 10 to 110 with delta 5 starts at 15, 90
	// wide. A negative one keeps the start, widens the line and is handed to the font: delta -5
	// starts at 10, 105 wide.
	if (deltax >= 0) {
		x = area.left + deltax;
		fontDeltax = 0;
	}
	const int width = area.right - deltax - x;
	// Positions are relative to the view and can be negative: an area starting at 10 with drawing
	// from 30 passes x = -20, which keeps the text in place while its start is cut off.
	font->drawString(&sub, text, x - drawing.left, y - drawing.top, width, _fgColor, alignH, fontDeltax, useEllipsis,
	                 false);
}

// The template bodies live in this source file, so other sources can link only to what is
// instantiated here; a new member defined here and called from elsewhere needs its own line.
#define VANTREL_SURFACE_MEMBERS(P)                                                                                     \
	template void VectorRendererSpec<P>::fillSurface();                                                                \
	template void VectorRendererSpec<P>::applyScreenShading(ShadingStyle);                                             \
	template void VectorRendererSpec<P>::copyFrame(OSystem *, const Common::Rect &);                                   \
	template void VectorRendererSpec<P>::copyWholeFrame(OSystem *);                                                    \
	template void VectorRendererSpec<P>::blitSurface(const ManagedSurface *, const Common::Rect &);                    \
	template void VectorRendererSpec<P>::blitManagedSurface(const ManagedSurface *, const Common::Point &, AlphaType); \
	template void VectorRendererSpec<P>::drawString(const Font *, const Common::U32String &, const Common::Rect &,     \
	                                                TextAlign, TextAlignVertical, int, bool, const Common::Rect &);
VANTREL_SURFACE_MEMBERS(uint8)
VANTREL_SURFACE_MEMBERS(uint16)
VANTREL_SURFACE_MEMBERS(uint32)
#undef VANTREL_SURFACE_MEMBERS

} // namespace Graphics
