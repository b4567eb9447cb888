#ifndef GRAPHICS_SCALER_THUMBNAIL_INTERN_H
#define GRAPHICS_SCALER_THUMBNAIL_INTERN_H

// Save-game thumbnails made from the screen: a 160-pixel-wide RGB565 picture, 100 high for
// 320 x 200 and 640 x 400 screens and 120 for every other size.

#include "common/types.h"
#include "graphics/surface.h"

namespace Graphics {
class ManagedSurface;
}

// Copies the whole game screen into surf (created here) as RGB565; false with no screen.
bool grabScreen565(Graphics::Surface *surf);
// As RGBA8888 for 3- and 4-byte screens, else as grabScreen565 does.
bool grabScreenTrueColor(Graphics::Surface *surf);

// Reduces in (RGB565, changed in place) into out, keeping the aspect ratio; the rest of out
// keeps its black.
void scaleThumbnail(Graphics::Surface &in, Graphics::Surface &out);

// Creates out as a thumbnail of in, then frees in.
bool createThumbnail(Graphics::Surface &out, Graphics::Surface &in);
bool createThumbnailFromScreen(Graphics::Surface *surf);
// From packed CLUT8 pixels (pitch = w) and their palette of RGB triplets.
bool createThumbnail(Graphics::Surface *surf, const uint8 *pixels, int w, int h, const uint8 *palette);
bool createThumbnail(Graphics::Surface *surf, Graphics::ManagedSurface *in);

#endif
