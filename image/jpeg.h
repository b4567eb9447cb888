#ifndef IMAGE_JPEG_H
#define IMAGE_JPEG_H

#include "image/codecs/codec.h"
#include "image/image_decoder.h"

namespace Image {

// The JPEG interface without a decompressor: every load fails, so callers treat JPEG data as
// unreadable. It serves as a frame codec too, and then every frame is null.
class JPEGDecoder : public ImageDecoder, public Codec {
public:
	JPEGDecoder();
	~JPEGDecoder() override;

	bool loadStream(Common::SeekableReadStream &stream) override;
	void destroy() override;
	const Graphics::Surface *getSurface() const override { return &_surface; }
	const Graphics::Palette &getPalette() const override { return _palette; }
	// The codec side keeps its own (null) palette: through a non-const object it is the one chosen.
	using Codec::getPalette;

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	void setDecodeOption(int32 option) override { _decodeOption = option; }
	Graphics::PixelFormat getPixelFormat() const override;
	// Any format but a palette one is kept for the output.
	bool setOutputPixelFormat(const Graphics::PixelFormat &format) override;

private:
	Graphics::Surface _surface;
	Graphics::Palette _palette;
	uint32 _unused;
	Graphics::PixelFormat _requestedPixelFormat;
	int32 _decodeOption;
};

// The formats whose bytes lie in memory as red, green, blue (and alpha).
Graphics::PixelFormat rgbByteOrderFormat();
Graphics::PixelFormat rgbaByteOrderFormat(bool alpha);

} // namespace Image

#endif
