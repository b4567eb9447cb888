#ifndef IMAGE_CODECS_BMP_RAW_H
#define IMAGE_CODECS_BMP_RAW_H

#include "image/codecs/codec.h"
#include "image/codecs/frame_bytes.h"

namespace Image {

// Uncompressed rows of 1, 4, 8, 16, 24 or 32 bits a pixel, copied as they stand: the surface's
// format is chosen to match the bytes (16 bits RGB555, 24 bits blue-green-red in memory,
// 32 bits blue-green-red and alpha, or no alpha when ignoreAlpha). Indexed depths keep their
// indices; the caller holds the palette.
class BitmapRawDecoder : public Codec {
public:
	BitmapRawDecoder(int width, int height, int bitsPerPixel, bool ignoreAlpha = false, bool flip = false);
	~BitmapRawDecoder() override;

	static bool isSupportedDepth(int bitsPerPixel);

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override;

private:
	Graphics::Surface _surface;
	int _width;
	int _height;
	int _bitsPerPixel;
	bool _ignoreAlpha;
	bool _flip; // 8-bit rows only: the top row comes first
	bool _usable;
	bool _blank; // no frame has defined the pixels yet
	FrameBytes _bytes;
};

} // namespace Image

#endif
