#ifndef BACKENDS_GRAPHICS_SURFACESDL_SURFACESDL_SURFACES_H
#define BACKENDS_GRAPHICS_SURFACESDL_SURFACESDL_SURFACES_H

// The SDL surface chores that the three parts of the surface manager share: making, freeing,
// locking and blitting surfaces, clipped copies and palette stores.

#include "common/types.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

#include <SDL.h>

namespace SurfaceSdl {

// A surface of the format's depth and channel masks.
SDL_Surface *createSurface(int w, int h, const Graphics::PixelFormat &f);
// A surface of the depth and masks of another one.
SDL_Surface *createSurfaceLike(int w, int h, const SDL_Surface *like);
// Frees the surface, if any, and clears the pointer.
void freeSurface(SDL_Surface *&s);
// Lock and blit failures mean lost surfaces: fatal.
void lockOrDie(SDL_Surface *s);
void blitOrDie(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect);
// Cuts a copy of w x h pixels at (x, y) to a bw x bh target, moving the source pointer
// along; false when nothing is left.
bool clipCopy(const byte *&src, int pitch, int bpp, int &x, int &y, int &w, int &h, int bw, int bh);
// Stores RGB triplets as opaque entries; entries past the 256th are ignored.
void storePalette(SDL_Color *palette, const byte *colors, uint start, uint num);
// The surface's pixels seen as a Graphics::Surface of the format.
Graphics::Surface describe(SDL_Surface *s, const Graphics::PixelFormat &format);

} // namespace SurfaceSdl

#endif
