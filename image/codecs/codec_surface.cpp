/*
 * Makes and frees the surfaces that codecs decode into; creation returns a record even for a
 * refused size, so callers test its pixels.
 */
#include "image/codecs/codec_surface.h"

#include "common/textconsole.h"

namespace Image {

Graphics::Surface *createCodecSurface(const char *codec, uint width, uint height, const Graphics::PixelFormat &format) {
	Graphics::Surface *surface = new Graphics::Surface();
	if (width > 32767 || height > 32767) {
		warning("%s: frame size %ux%u is too large", codec, width, height);
		surface->format = format;
		return surface;
	}
	// Within the limit tested above, both casts to int16 keep their value.
	surface->create((int16)width, (int16)height, format);
	return surface;
}

void destroyCodecSurface(Graphics::Surface *surface) {
	if (!surface)
		return;
	surface->free();
	delete surface;
}

} // namespace Image
