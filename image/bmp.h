#ifndef IMAGE_BMP_H
#define IMAGE_BMP_H

#include "common/stream.h"
#include "graphics/palette.h"
#include "graphics/surface.h"
#include "image/image_decoder.h"

namespace Image {

class Codec;

// Windows bitmaps with an info header of 40, 52, 56, 108 or 124 bytes, 4, 8, 16 (RGB555),
// 24 or 32 bits a pixel, bottom-up, uncompressed or run-length coded. The file header is
// optional. The surface belongs to the codec that decoded it.
class BitmapDecoder : public ImageDecoder {
public:
	BitmapDecoder();
	~BitmapDecoder() override;

	bool loadStream(Common::SeekableReadStream &stream) override;
	void destroy() override;
	const Graphics::Surface *getSurface() const override { return _surface; }
	const Graphics::Palette &getPalette() const override { return _palette; }

private:
	Codec *_codec;
	const Graphics::Surface *_surface;
	Graphics::Palette _palette;
};

// Writes an uncompressed BMP: CLUT8 as 8 bits with a colour table of paletteCount entries
// (3 bytes each in palette), every other format as 24-bit blue-green-red rows, bottom row
// first, padded to 4 bytes. False when the stream reports a write error; callers write through
// an atomic file, so that a failed write never replaces a good one.
bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette = nullptr,
              uint paletteCount = 256);
bool writeBMP(Common::WriteStream &out, const Graphics::Surface &input, const Graphics::Palette &palette);

} // namespace Image

#endif
