#ifndef IMAGE_CODECS_MSRLE_H
#define IMAGE_CODECS_MSRLE_H

#include "image/codecs/codec.h"
#include "image/codecs/frame_bytes.h"

namespace Image {

// The run-length compression of 8-bit Windows bitmaps and AVI streams. The data starts at the
// bottom row; the surface is top-down CLUT8 and the palette is the caller's.
class MSRLEDecoder : public Codec {
public:
	MSRLEDecoder(uint16 width, uint16 height, byte bitsPerPixel);
	~MSRLEDecoder() override;

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }

private:
	byte _bitsPerPixel;
	Graphics::Surface *_surface;
	FrameBytes _bytes;
};

// The same compression for 4-bit bitmaps; each surface byte holds one index from 0 to 15.
class MSRLE4Decoder : public Codec {
public:
	MSRLE4Decoder(uint16 width, uint16 height, byte bitsPerPixel);
	~MSRLE4Decoder() override;

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }

private:
	byte _bitsPerPixel;
	Graphics::Surface *_surface;
	FrameBytes _bytes;
};

} // namespace Image

#endif
