#ifndef IMAGE_TGA_H
#define IMAGE_TGA_H

#include "common/stream.h"
#include "graphics/palette.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"
#include "image/image_decoder.h"

namespace Image {

// Truevision TGA: colour-mapped (8-bit indices), true colour (16, 24, 32 bits) and 8-bit
// greyscale, raw or run-length coded, in any of the four row and column orders.
class TGADecoder : public ImageDecoder {
public:
	TGADecoder();
	~TGADecoder() override;

	bool loadStream(Common::SeekableReadStream &stream) override;
	void destroy() override;
	const Graphics::Surface *getSurface() const override { return &_imageSurface; }
	const Graphics::Palette &getPalette() const override { return _mapColors; }

private:
	bool readHeader(Common::SeekableReadStream &stream, byte &imageType, byte &pixelDepth);
	bool readPaletteEntries(Common::SeekableReadStream &stream, byte imageType);
	bool readRawRows(Common::SeekableReadStream &stream, byte imageType);
	bool readRunLengthPixels(Common::SeekableReadStream &stream, byte imageType);
	// Turns the first rowsHeld rows of the surface (the others hold only the zero fill) right to
	// left when the file stores them so, then mirrors the rows top to bottom when asked.
	void orient(bool mirrorRows, int rowsHeld);

	Graphics::Palette _mapColors;
	int16 _paletteFirstIndex;
	int16 _paletteEntryCount;
	uint8 _paletteEntryBits;
	bool _rowsTopDown;
	bool _rowsRightToLeft;
	Graphics::PixelFormat _imageFormat;
	Graphics::Surface _imageSurface;
	int16 _width;
	int16 _height;
};

} // namespace Image

#endif
