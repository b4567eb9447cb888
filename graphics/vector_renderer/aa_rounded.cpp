// Anti-aliased rounded squares: Wu's circle algorithm in the corners, the straight edges
// and the interior runs solid.
#include "common/system.h"
#include "common/util.h"
#include "graphics/vector_renderer/canvas.h"
#include "graphics/vector_renderer/renderer_aa.h"

namespace Graphics {

namespace {

// The Wu walk for a radius rho with the root of radius rootRadius: p from 1, q from rho,
// q falling when the integer part of the root does; up to the diagonal. step(p, q, dropped,
// root) draws one step.
template<class Step>
void wuArc(int rho, int rootRadius, Step &&step) {
	const uint32 rsq = (uint32)rootRadius * (uint32)rootRadius;
	int q = rho;
	int32 previous = 0;
	for (int p = 1;; ++p) {
		const uint32 root = sqrtFixed16(rsq - (uint32)(p * p));
		const int32 t = (int32)(root ^ 0xFFFF);
		const bool dropped = t < previous;
		if (dropped)
			q--;
		step(p, q, dropped, root);
		if (p >= q)
			break;
		previous = t;
	}
}

} // namespace

template<typename PixelType>
void VectorRendererAA<PixelType>::roundedSquarePrimitive(int x, int y, int r, int w, int h, PixelType color,
                                                         FillMode fill) {
	// The interior last, over the inner side of the border.
	this->roundedSquareParts(x, y, r, w, h, color, fill, false, true);
}

template<typename PixelType>
void VectorRendererAA<PixelType>::roundedSquareBorder(int x, int y, int r, int w, int h, PixelType color, FillMode fill,
                                                      uint8 aT, uint8 aR, uint8 aB, uint8 aL) {
	DirectCanvas<PixelType> c(*this);
	// Passes past radius 0 would divide their alpha steps by zero: at most r + 1 of them.
	const int s = MIN(this->_strokeWidth, r + 1);
	if (s < 1)
		return;
	const int trX = x + w - r, tlX = x + r, topY = y + r, bottomY = y + h - r;
	for (int n = 1; n <= s; ++n) {
		const int rho = r - n + 1;
		c.blendSpan(x + r, y + n - 1, w - 2 * r + 1, color, aT);
		c.blendSpan(x + r, y + h - n + 1, w - 2 * r + 1, color, aB);
		if (rho >= 1) {
			auto stepTo = [rho](uint8 from, uint8 to) { return ((int)to - (int)from) / (rho + 1); };
			const int dTR = stepTo(aT, aR), dRB = stepTo(aR, aB), dBL = stepTo(aB, aL), dLT = stepTo(aL, aT);
			const int dRT = stepTo(aR, aT), dBR = stepTo(aB, aR), dLB = stepTo(aL, aB), dTL = stepTo(aT, aL);
			// The innermost pass of an unfilled shape smooths the border's inner edge; a filled
			// interior covers it otherwise.
			const bool smoothInner = fill == VectorRenderer::kFillModeNone && n == s;
			const bool first = n == 1;
			// Each inner pass is the outer arc moved inward: the root is that of r.
			wuArc(rho, r, [&](int p, int q, bool, uint32 root) {
				const int outerCover = (int)((root >> 8) & 255);
				const int innerCover = smoothInner ? 255 - outerCover : 255;
				// The edge alpha in 8.8 times the coverage.
				auto alpha = [](int edge, int cover) { return (uint8)(((edge * 256) * cover) >> 16); };
				const int eT = aT + p * dTR, eR = aR + p * dRB, eB = aB + p * dBL, eL = aL + p * dLT;
				const int eRT = aR + p * dRT, eBR = aB + p * dBR, eLB = aL + p * dLB, eTL = aT + p * dTL;
				// The eight octant pixels at distance d from the corner centres.
				auto corners = [&](int d, int cover) {
					c.blend(trX + p, topY - d, color, alpha(eT, cover));
					c.blend(trX + d, bottomY + p, color, alpha(eR, cover));
					c.blend(tlX - p, bottomY + d, color, alpha(eB, cover));
					c.blend(tlX - d, topY - p, color, alpha(eL, cover));
					c.blend(trX + d, topY - p, color, alpha(eRT, cover));
					c.blend(trX + p, bottomY + d, color, alpha(eBR, cover));
					c.blend(tlX - d, bottomY + p, color, alpha(eLB, cover));
					c.blend(tlX - p, topY - d, color, alpha(eTL, cover));
				};
				corners(q - 1, innerCover);
				if (first)
					corners(q, outerCover);
			});
		}
		if (n == 1) {
			// One row more than the plain border's strips.
			for (int row = y + r; row <= y + h - r + 2; ++row) {
				c.blendSpan(x, row, s, color, aL);
				c.blendSpan(x + w - s + 1, row, s, color, aR);
			}
		}
	}
}

template<typename PixelType>
void VectorRendererAA<PixelType>::roundedSquareInterior(int x, int y, int r, int w, int h, PixelType color,
                                                        FillMode fill) {
	DirectCanvas<PixelType> c(*this);
	// The interior lies inside the border, whose width is limited as the border's is.
	const int s = MAX(MIN(this->_strokeWidth, r + 1), 0);
	if (w - 2 * s < 1 || h - 2 * s < 1)
		return;
	const int rho = r - s;
	const bool gradient = fill == VectorRenderer::kFillModeGradient;
	const int innerHeight = h - 2 * s;
	if (gradient)
		this->buildGradientTable(innerHeight);
	const bool overlayAlpha = gradient && g_system && g_system->hasFeature(OSystem::kFeatureOverlaySupportsAlpha);
	const PixelFormat &f = this->_format;
	const PixelType rgbMask = this->_redMask | this->_greenMask | this->_blueMask;

	const int tlX = x + r, trX = x + w - r, topY = y + r, bottomY = y + h - r;
	auto run = [&](int row, int from, int n, int dither) {
		if (gradient)
			c.gradientSpan(from, row, n, dither, row - (y + s));
		else
			c.span(from, row, n, color);
	};
	auto edge = [&](int col, int row, uint8 a) {
		if (!gradient) {
			c.blend(col, row, color, a);
			return;
		}
		const PixelType gc = this->gradientColorAt(row - (y + s), innerHeight);
		PixelType *pixel = c.at(col, row);
		if (overlayAlpha && (*pixel & this->_alphaMask) == 0) {
			// Over a transparent pixel the coverage becomes the pixel's own alpha.
			*pixel = (PixelType)((gc & rgbMask) | (((uint32)a >> f.aLoss) << f.aShift));
		} else {
			this->blendPixel(pixel, gc, a);
		}
	};

	if (rho > 0) {
		wuArc(rho, rho, [&](int p, int q, bool dropped, uint32 root) {
			const uint8 a = (uint8)((root >> 8) & 255);
			const int dither = x + r - p - q + 1;
			run(topY - p, tlX - q + 1, w - 2 * r + 2 * q - 1, dither);
			if (dropped || p == 1) {
				run(topY - q, tlX - p + 1, w - 2 * r + 2 * p - 1, dither);
				run(bottomY + p, tlX - q + 1, w - 2 * r + 2 * q - 1, dither);
				run(bottomY + q, tlX - p + 1, w - 2 * r + 2 * p - 1, dither);
			} else {
				run(bottomY + p, tlX - q + 1, w - 2 * r + 2 * q - 1, dither);
			}
			edge(trX + p, topY - q, a);
			edge(trX + q, topY - p, a);
			edge(tlX - q, topY - p, a);
			edge(tlX - p, topY - q, a);
			edge(tlX - p, bottomY + q, a);
			edge(tlX - q, bottomY + p, a);
			edge(trX + q, bottomY + p, a);
			edge(trX + p, bottomY + q, a);
		});
	}
	if (h - 2 * r >= 0) {
		for (int row = y + r; row <= y + h - r; ++row)
			run(row, x + s, w - 2 * s + 1, x + s);
	}
}

#define VANTREL_AA_ROUNDED_MEMBERS(P)                                                                                  \
	template void VectorRendererAA<P>::roundedSquarePrimitive(int, int, int, int, int, P, FillMode);                   \
	template void VectorRendererAA<P>::roundedSquareBorder(int, int, int, int, int, P, FillMode, uint8, uint8, uint8,  \
	                                                       uint8);                                                     \
	template void VectorRendererAA<P>::roundedSquareInterior(int, int, int, int, int, P, FillMode);
VANTREL_AA_ROUNDED_MEMBERS(uint16)
VANTREL_AA_ROUNDED_MEMBERS(uint32)
#undef VANTREL_AA_ROUNDED_MEMBERS

} // namespace Graphics
