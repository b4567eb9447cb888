#ifndef IMAGE_CODECS_QTRLE_H
#define IMAGE_CODECS_QTRLE_H

#include "graphics/palette.h"
#include "image/codecs/codec.h"
#include "image/codecs/frame_bytes.h"

namespace Image {

// The QuickTime Animation codec ('rle '). Depths 1 (packed bits, kept as they come), 2, 4 and
// 8 (palette indices), 16 (RGB555), 24 (red, green, blue in memory) and 32 (alpha, red, green,
// blue in memory); 33, 34, 36 and 40 are the grey forms of 1, 2, 4 and 8. Rows are padded
// to a multiple of 4 pixels. 16, 24 and 32 bits can be dithered onto a caller's palette.
class QTRLEDecoder : public Codec {
public:
	QTRLEDecoder(uint16 width, uint16 height, byte bitsPerPixel);
	~QTRLEDecoder() override;

	static bool isSupportedDepth(int bitsPerPixel);

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override;

	bool containsPalette() const override { return !_ditherPalette.empty(); }
	const byte *getPalette() override {
		_dirtyPalette = false;
		return _ditherPalette.data();
	}
	bool hasDirtyPalette() const override { return _dirtyPalette; }
	bool canDither(DitherType type) const override;
	void setDither(DitherType type, const byte *palette) override;

private:
	struct Walk;
	void decode1(Walk &walk);
	void decode1(Walk &walk, FrameBytes::Cursor &c);
	template<class Mode>
	void decodeLines(Walk &walk, Mode &mode);
	template<class Mode>
	void decodeLines(Walk &walk, Mode &mode, FrameBytes::Cursor &in);
	bool streamHas(const FrameBytes::Cursor &c, uint32 count);
	bool pixelsFit(int64 position, int64 count, int64 limit);

	byte _bitsPerPixel;
	Graphics::Surface *_surface;
	uint16 _width, _height;
	uint32 _paddedWidth;
	Graphics::Palette _ditherPalette;
	bool _dirtyPalette;
	byte *_colorMap;
	FrameBytes _bytes;
};

} // namespace Image

#endif
