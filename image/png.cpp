/*
 * Manages the palette, transparent colour and surface of a PNG decoder; loading and both writers
 * answer false without touching the stream or the image.
 */
#include "image/png.h"

namespace Image {

PNGDecoder::PNGDecoder() : _palette(0), _hasTransparentColor(false), _transparentColor(0), _outputSurface(nullptr) {}

PNGDecoder::~PNGDecoder() {
	destroy();
}

bool PNGDecoder::loadStream(Common::SeekableReadStream &stream) {
	(void)stream;
	return false;
}

// Nulling the pointer lets this run again, as when the destructor follows an explicit call,
// without freeing the surface twice.
void PNGDecoder::destroy() {
	if (_outputSurface) {
		_outputSurface->free();
		delete _outputSurface;
		_outputSurface = nullptr;
	}
	_palette.clear();
	_hasTransparentColor = false;
}

bool writePNG(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette, uint paletteCount) {
	(void)out;
	(void)input;
	(void)palette;
	(void)paletteCount;
	return false;
}

bool writePNG(Common::WriteStream &out, const Graphics::ManagedSurface &input) {
	(void)out;
	(void)input;
	return false;
}

} // namespace Image
