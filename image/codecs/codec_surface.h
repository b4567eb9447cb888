#ifndef IMAGE_CODECS_CODEC_SURFACE_H
#define IMAGE_CODECS_CODEC_SURFACE_H

#include "graphics/surface.h"

namespace Image {

// The surface a codec decodes into: width x height in the format, zero-filled. A size that
// a surface cannot hold (32768 or more) comes from damaged data: the codec's name heads the
// warning and the surface stays empty, so that nothing is ever written to it.
Graphics::Surface *createCodecSurface(const char *codec, uint width, uint height, const Graphics::PixelFormat &format);
// Frees the pixels and the record; null is allowed.
void destroyCodecSurface(Graphics::Surface *surface);

} // namespace Image

#endif
