/*
 * Routes decodeFrame through loadStream, whose fixed false makes each frame null; a format
 * requested beforehand is still kept and reported.
 */
#include "image/jpeg.h"

namespace Image {

// Shifts of 0, 8 and 16 put red in the lowest byte, which comes first in little-endian memory.
Graphics::PixelFormat rgbByteOrderFormat() {
	return Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0);
}

Graphics::PixelFormat rgbaByteOrderFormat(bool alpha) {
	return alpha ? Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24) : rgbByteOrderFormat();
}

JPEGDecoder::JPEGDecoder() : _palette(0), _unused(0), _requestedPixelFormat(rgbByteOrderFormat()), _decodeOption(1) {
	(void)_unused;
}

JPEGDecoder::~JPEGDecoder() {
	destroy();
}

bool JPEGDecoder::loadStream(Common::SeekableReadStream &stream) {
	(void)stream;
	return false;
}

void JPEGDecoder::destroy() {
	_surface.free();
}

const Graphics::Surface *JPEGDecoder::decodeFrame(Common::SeekableReadStream &stream) {
	if (!loadStream(stream))
		return nullptr;
	return getSurface();
}

Graphics::PixelFormat JPEGDecoder::getPixelFormat() const {
	return _surface.pixels ? _surface.format : _requestedPixelFormat;
}

bool JPEGDecoder::setOutputPixelFormat(const Graphics::PixelFormat &format) {
	// A refused palette format leaves the earlier request in place.
	if (format.isCLUT8())
		return false;
	_requestedPixelFormat = format;
	return true;
}

} // namespace Image
