#ifndef IMAGE_CODECS_DITHER_H
#define IMAGE_CODECS_DITHER_H

#include "graphics/palette.h"
#include "image/codecs/codec.h"

namespace Image {

// The QuickTime dither table: four planes of 16384 palette indices. A colour's cell is red
// in 5 bits, green in 5 and blue in 4 (red5 << 9 | green5 << 4 | blue4); the plane is chosen
// by the pixel's place in its 4x4 tile.
enum { kDitherPlaneSize = 16384, kDitherTableSize = 4 * kDitherPlaneSize };

// The plane of the pixel at column x, row y.
inline uint ditherPlane(uint x, uint y) {
	static const byte kRowOffset[4] = {0, 3, 1, 2};
	return (x + kRowOffset[y & 3]) & 3;
}

// The cell of a 15-bit colour: the colour shifted right by one.
inline uint16 ditherCellOf555(uint16 color) {
	return (uint16)((color & 0x7FFF) >> 1);
}

// Wraps a codec and gives its frames as indices of a palette that the caller forces on it:
// the wrapped codec dithers when it can, else this codec converts its output.
class DitherCodec : public Codec {
public:
	DitherCodec(Codec *codec, DisposeAfterUse::Flag disposeAfterUse = DisposeAfterUse::YES);
	~DitherCodec() override;

	// A new table (65536 bytes, freed with delete[]) for the first count colours of the palette.
	static byte *buildQuickTimeDitherTable(const byte *palette, uint colorCount);

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override;
	bool setOutputPixelFormat(const Graphics::PixelFormat &format) override;
	bool containsPalette() const override;
	const byte *getPalette() override;
	bool hasDirtyPalette() const override;
	bool canDither(DitherType type) const override;
	void setDither(DitherType type, const byte *palette) override;
	void setDecodeOption(int32 option) override;

private:
	bool forced() const { return !_forcedDitherPalette.empty(); }
	void convert(const Graphics::Surface &frame, const byte *sourcePalette);

	Codec *_codec;
	DisposeAfterUse::Flag _disposeAfterUse;
	Graphics::Surface *_surface;
	Graphics::Palette _forcedDitherPalette;
	byte *_colorMap;
	bool _dirtyPalette;
};

} // namespace Image

#endif
