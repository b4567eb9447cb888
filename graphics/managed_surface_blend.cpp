// The managed surface's blend front ends: format and colour tests, the scaling steps, the
// clipping of both rectangles with the carry of sub-pixel fractions, and mirroring, before
// the blend blitter runs.

#include "graphics/managed_surface.h"

#include "common/textconsole.h"

namespace Graphics {

namespace {

bool isRGBA32(const PixelFormat &f) {
	return f == PixelFormat::createFormatRGBA8888();
}

// The clipped geometry of one blend blit, in 64 bits so that no edge or fraction overflows.
struct BlendFit {
	int64 sl, st, sr, sb; // source rectangle
	int64 dl, dt, dr, db; // destination rectangle
	int64 xStep, yStep, fracX, fracY;
	bool drawable; // both rectangles non-empty and every read inside the source

	int64 dstWidth() const { return dr - dl; }
	int64 dstHeight() const { return db - dt; }
};

// The lowest and highest source index (from the rectangle's first) that the blitter reads
// for count destination pixels; the reads are monotonic in the destination position, so
// the two ends bound them.
void readRange(int64 count, int64 step, int64 frac, bool mirrored, int64 &lo, int64 &hi) {
	const bool unscaledAxis = step == 256 && frac == 0;
	const int64 first = unscaledAxis ? 0 : frac / 256;
	const int64 last = unscaledAxis ? count - 1 : (frac + (count - 1) * step) / 256;
	int64 a = first, b = last;
	if (mirrored) {
		const int64 start = unscaledAxis ? count - 1 : (count - 1) * step / 256;
		a = start - first;
		b = start - last;
	}
	lo = MIN(a, b);
	hi = MAX(a, b);
}

// Fits a blit of srcRect of the source onto destRect of a targetW x targetH target.
BlendFit fitBlend(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect, int targetW,
                  int targetH, int flip) {
	BlendFit f;
	f.sl = srcRect.left;
	f.st = srcRect.top;
	f.sr = srcRect.right;
	f.sb = srcRect.bottom;
	f.dl = destRect.left;
	f.dt = destRect.top;
	f.dr = destRect.right;
	f.db = destRect.bottom;
	f.xStep = f.yStep = 256;
	f.fracX = f.fracY = 0;
	f.drawable = false;

	// With nothing to draw the destination is still the part of it inside the target: what
	// the clipping gives with a source step of 0, and what blendBlitTo answers.
	auto nothingDrawn = [&]() {
		f.dl = MAX<int64>(f.dl, 0);
		f.dt = MAX<int64>(f.dt, 0);
		f.dr = MIN<int64>(f.dr, targetW);
		f.db = MIN<int64>(f.db, targetH);
		return f;
	};

	const int64 srcW0 = f.sr - f.sl, srcH0 = f.sb - f.st;
	const int64 dstW0 = f.dr - f.dl, dstH0 = f.db - f.dt;
	// Nothing to scale from or to: no step is defined.
	if (srcW0 <= 0 || srcH0 <= 0 || dstW0 <= 0 || dstH0 <= 0 || !src.pixels)
		return nothingDrawn();

	// A source rectangle reaching outside the source is cut to it, and the destination
	// rectangle loses the same share.
	if (f.sl < 0 || f.st < 0 || f.sr > src.w || f.sb > src.h) {
		const int64 cl = MAX<int64>(f.sl, 0), ct = MAX<int64>(f.st, 0);
		const int64 cr = MIN<int64>(f.sr, src.w), cb = MIN<int64>(f.sb, src.h);
		if (cr <= cl || cb <= ct)
			return nothingDrawn();
		f.dl += (cl - f.sl) * dstW0 / srcW0;
		f.dr -= (f.sr - cr) * dstW0 / srcW0;
		f.dt += (ct - f.st) * dstH0 / srcH0;
		f.db -= (f.sb - cb) * dstH0 / srcH0;
		f.sl = cl;
		f.st = ct;
		f.sr = cr;
		f.sb = cb;
		if (f.dr <= f.dl || f.db <= f.dt)
			return f;
	}

	f.xStep = (f.sr - f.sl) * 256 / (f.dr - f.dl);
	f.yStep = (f.sb - f.st) * 256 / (f.db - f.dt);

	if (f.dl < 0) {
		const int64 t = -f.dl * f.xStep;
		f.fracX = t % 256;
		f.sl += t / 256;
		f.dl = 0;
	}
	if (f.dt < 0) {
		const int64 t = -f.dt * f.yStep;
		f.fracY = t % 256;
		f.st += t / 256;
		f.dt = 0;
	}
	if (f.dr > targetW) {
		f.sr -= (f.dr - targetW) * f.xStep / 256;
		f.dr = targetW;
	}
	if (f.db > targetH) {
		f.sb -= (f.db - targetH) * f.yStep / 256;
		f.db = targetH;
	}

	if (flip & kFlipHorizontal) {
		const int64 l = src.w - f.sr, r = src.w - f.sl;
		f.sl = l;
		f.sr = r;
		f.fracX = (256 - (f.dstWidth() * f.xStep + f.fracX)) % 256;
	}
	if (flip & kFlipVertical) {
		const int64 t = src.h - f.sb, b = src.h - f.st;
		f.st = t;
		f.sb = b;
		f.fracY = (256 - (f.dstHeight() * f.yStep + f.fracY)) % 256;
	}

	if (f.dr <= f.dl || f.db <= f.dt || f.sr <= f.sl || f.sb <= f.st)
		return f;

	// Whatever the arithmetic above made of odd rectangles, the blitter reads only inside
	// the source.
	const bool unscaled = f.xStep == 256 && f.yStep == 256;
	int64 loX, hiX, loY, hiY;
	readRange(f.dstWidth(), f.xStep, unscaled ? 0 : f.fracX, flip & kFlipHorizontal, loX, hiX);
	readRange(f.dstHeight(), f.yStep, unscaled ? 0 : f.fracY, flip & kFlipVertical, loY, hiY);
	if (f.sl + loX < 0 || f.sl + hiX >= src.w || f.st + loY < 0 || f.st + hiY >= src.h)
		return f;
	f.drawable = true;
	return f;
}

void runBlend(Surface &target, const Surface &src, const BlendFit &f, int flip, uint32 color, TSpriteBlendMode blend,
              AlphaType alphaType) {
	BlendBlit::blitPixels((byte *)target.pixels, (const byte *)src.getBasePtr((int)f.sl, (int)f.st),
	                      (uint32)target.pitch, (uint32)src.pitch, (int32)f.dl, (int32)f.dt, (uint32)f.dstWidth(),
	                      (uint32)f.dstHeight(), (int32)f.xStep, (int32)f.yStep, (int32)f.fracX, (int32)f.fracY, color,
	                      (uint32)flip, blend, alphaType);
}

} // namespace

void ManagedSurface::blendBlitFromInner(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                        int flip, uint32 color, TSpriteBlendMode blend, AlphaType alphaType) {
	if (!isRGBA32(src.format) || !isRGBA32(format)) {
		warning("ManagedSurface::blendBlitFrom only accepts RGBA32!");
		return;
	}
	if ((color & 0xFF) == 0)
		return;
	const BlendFit f = fitBlend(src, srcRect, destRect, w, h, flip);
	if (!f.drawable || !_inner.pixels)
		return;
	runBlend(_inner, src, f, flip, color, blend, alphaType);
	addDirtyRect(Common::Rect((int16)f.dl, (int16)f.dt, (int16)f.dr, (int16)f.db));
}

void ManagedSurface::blendBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   int flip, uint32 color, TSpriteBlendMode blend, AlphaType alphaType) {
	blendBlitFromInner(src, srcRect, destRect, flip, color, blend, alphaType);
}

void ManagedSurface::blendBlitFrom(const Surface &src, int flip, uint32 color, TSpriteBlendMode blend,
                                   AlphaType alphaType) {
	blendBlitFromInner(src, Common::Rect(src.w, src.h), Common::Rect(w, h), flip, color, blend, alphaType);
}

void ManagedSurface::blendBlitFrom(const Surface &src, const Common::Point &destPos, int flip, uint32 color,
                                   TSpriteBlendMode blend, AlphaType alphaType) {
	blendBlitFrom(src, Common::Rect(src.w, src.h), destPos, flip, color, blend, alphaType);
}

void ManagedSurface::blendBlitFrom(const Surface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                                   int flip, uint32 color, TSpriteBlendMode blend, AlphaType alphaType) {
	const int64 right = (int64)destPos.x + srcRect.width(), bottom = (int64)destPos.y + srcRect.height();
	if (right > INT16_MAX || bottom > INT16_MAX || srcRect.width() <= 0 || srcRect.height() <= 0)
		return; // beyond every surface, or nothing to draw
	blendBlitFromInner(src, srcRect, Common::Rect(destPos.x, destPos.y, (int16)right, (int16)bottom), flip, color,
	                   blend, alphaType);
}

void ManagedSurface::blendBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Rect &destRect,
                                   int flip, uint32 color, TSpriteBlendMode blend, AlphaType alphaType) {
	blendBlitFrom(src._inner, srcRect, destRect, flip, color, blend, alphaType);
}

void ManagedSurface::blendBlitFrom(const ManagedSurface &src, int flip, uint32 color, TSpriteBlendMode blend,
                                   AlphaType alphaType) {
	blendBlitFrom(src._inner, flip, color, blend, alphaType);
}

void ManagedSurface::blendBlitFrom(const ManagedSurface &src, const Common::Point &destPos, int flip, uint32 color,
                                   TSpriteBlendMode blend, AlphaType alphaType) {
	blendBlitFrom(src._inner, destPos, flip, color, blend, alphaType);
}

void ManagedSurface::blendBlitFrom(const ManagedSurface &src, const Common::Rect &srcRect, const Common::Point &destPos,
                                   int flip, uint32 color, TSpriteBlendMode blend, AlphaType alphaType) {
	blendBlitFrom(src._inner, srcRect, destPos, flip, color, blend, alphaType);
}

Common::Rect ManagedSurface::blendBlitTo(Surface &target, int x, int y, int flip, const Common::Rect *srcRect,
                                         uint32 color, int width, int height, TSpriteBlendMode blend,
                                         AlphaType alphaType) const {
	const Common::Rect source = srcRect ? *srcRect : Common::Rect(w, h);
	if (width == -1)
		width = source.width();
	if (height == -1)
		height = source.height();
	// A negative size has no picture; neither has a rectangle beyond the 16-bit range.
	if (width < 0 || height < 0 || (int64)x + width > INT16_MAX || (int64)y + height > INT16_MAX || x < INT16_MIN ||
	    y < INT16_MIN)
		return Common::Rect();
	if (!isRGBA32(format) || !isRGBA32(target.format)) {
		warning("ManagedSurface::blendBlitTo only accepts RGBA32!");
		return Common::Rect();
	}
	if ((color & 0xFF) == 0)
		return Common::Rect();
	const Common::Rect dest((int16)x, (int16)y, (int16)(x + width), (int16)(y + height));
	const BlendFit f = fitBlend(_inner, source, dest, target.w, target.h, flip);
	if (f.dstWidth() <= 0 || f.dstHeight() <= 0)
		return Common::Rect();
	if (f.drawable && target.pixels)
		runBlend(target, _inner, f, flip, color, blend, alphaType);
	return Common::Rect((int16)f.dstWidth(), (int16)f.dstHeight());
}

Common::Rect ManagedSurface::blendBlitTo(ManagedSurface &target, int x, int y, int flip, const Common::Rect *srcRect,
                                         uint32 color, int width, int height, TSpriteBlendMode blend,
                                         AlphaType alphaType) const {
	return blendBlitTo(target._inner, x, y, flip, srcRect, color, width, height, blend, alphaType);
}

void ManagedSurface::blendFillRect(const Common::Rect r, uint32 color, TSpriteBlendMode blend) {
	if (!isRGBA32(format)) {
		warning("ManagedSurface::blendFillRect only accepts RGBA32!");
		return;
	}
	const uint32 alpha = color & 0xFF;
	if (alpha == 0)
		return;
	if (blend == BLEND_NORMAL && alpha == 255) {
		_inner.fillRect(r, color);
		addDirtyRect(r);
		return;
	}
	Common::Rect clipped = r;
	clipped.clip(Common::Rect(w, h));
	if (clipped.right <= clipped.left || clipped.bottom <= clipped.top || !_inner.pixels)
		return;
	BlendBlit::fillPixels((byte *)getBasePtr(clipped.left, clipped.top), (uint32)pitch, (uint32)clipped.width(),
	                      (uint32)clipped.height(), color, blend);
	addDirtyRect(clipped);
}

} // namespace Graphics
