#ifndef IMAGE_IMAGE_DECODER_H
#define IMAGE_IMAGE_DECODER_H

#include "common/stream.h"
#include "graphics/palette.h"
#include "graphics/surface.h"

namespace Image {

// The interface of the still-image decoders. loadStream decodes an image from the stream
// (which stays the caller's); the surface, palette and mask are views into the decoder,
// valid until the next loadStream, destroy or the decoder's destruction.
class ImageDecoder {
public:
	virtual ~ImageDecoder() {}

	virtual bool loadStream(Common::SeekableReadStream &stream) = 0;
	virtual void destroy() = 0;
	virtual const Graphics::Surface *getSurface() const = 0;
	virtual const Graphics::Palette &getPalette() const = 0;
	virtual bool hasPalette() const { return !getPalette().empty(); }
	virtual bool hasTransparentColor() const { return false; }
	virtual uint32 getTransparentColor() const { return 0; }
	virtual const Graphics::Surface *getMask() const { return nullptr; }
	virtual bool hasMask() const { return getMask() != nullptr; }
};

} // namespace Image

#endif
