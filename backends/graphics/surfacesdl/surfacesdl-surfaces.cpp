/*
 * Wraps the SDL calls that make, free, lock and blit surfaces, and does the clipping arithmetic
 * for pixel copies and palette stores. Locking and blitting end in error() on failure, so callers
 * need not test a result, while the two creating functions hand back what SDL returns, null
 * included.
 */
#include "backends/graphics/surfacesdl/surfacesdl-surfaces.h"

#include "common/textconsole.h"

namespace SurfaceSdl {

namespace {

// The loss is how many of eight bits a channel lacks: loss 3 with shift 11 gives 0x1F << 11 =
// 0xF800, and loss 8, an absent channel, gives 0.
uint32 maskOf(uint8 loss, uint8 shift) {
	return loss >= 8 ? 0 : (uint32)((0xFF >> loss) << shift);
}

} // namespace

SDL_Surface *createSurface(int w, int h, const Graphics::PixelFormat &f) {
	return SDL_CreateRGBSurface(0, w, h, f.bytesPerPixel * 8, maskOf(f.rLoss, f.rShift), maskOf(f.gLoss, f.gShift),
	                            maskOf(f.bLoss, f.bShift), maskOf(f.aLoss, f.aShift));
}

SDL_Surface *createSurfaceLike(int w, int h, const SDL_Surface *like) {
	const SDL_PixelFormat *f = like->format;
	return SDL_CreateRGBSurface(0, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

void freeSurface(SDL_Surface *&s) {
	if (s)
		SDL_FreeSurface(s);
	s = nullptr;
}

void lockOrDie(SDL_Surface *s) {
	if (SDL_LockSurface(s) != 0)
		error("SDL_LockSurface failed: %s", SDL_GetError());
}

void blitOrDie(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect) {
	if (SDL_BlitSurface(src, srcRect, dst, dstRect) != 0)
		error("SDL_BlitSurface failed: %s", SDL_GetError());
}

bool clipCopy(const byte *&src, int pitch, int bpp, int &x, int &y, int &w, int &h, int bw, int bh) {
	if (x < 0) {
		w += x;
		// x is negative, so this moves the source forward: -3 at 2 bytes per pixel skips 6 bytes.
		src -= x * bpp;
		x = 0;
	}
	if (y < 0) {
		h += y;
		src -= (ptrdiff_t)y * pitch;
		y = 0;
	}
	// A start at or past the target's edge makes the size zero or negative, which the return value
	// reports.
	w = MIN(w, bw - x);
	h = MIN(h, bh - y);
	return w > 0 && h > 0;
}

void storePalette(SDL_Color *palette, const byte *colors, uint start, uint num) {
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	for (uint i = 0; i < num; ++i) {
		SDL_Color &c = palette[start + i];
		c.r = colors[i * 3];
		c.g = colors[i * 3 + 1];
		c.b = colors[i * 3 + 2];
		c.a = 255;
	}
}

Graphics::Surface describe(SDL_Surface *s, const Graphics::PixelFormat &format) {
	Graphics::Surface out;
	out.init((int16)s->w, (int16)s->h, (int16)s->pitch, s->pixels, format);
	return out;
}

} // namespace SurfaceSdl
