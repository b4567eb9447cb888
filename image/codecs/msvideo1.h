#ifndef IMAGE_CODECS_MSVIDEO1_H
#define IMAGE_CODECS_MSVIDEO1_H

#include "image/codecs/codec.h"
#include "image/codecs/frame_bytes.h"

namespace Image {

// Microsoft Video 1: bottom-up 4x4 blocks that are skipped, filled, or drawn from two or eight
// colours. Depth 8 gives palette indices (the caller's palette); any other depth RGB555.
class MSVideo1Decoder : public Codec {
public:
	MSVideo1Decoder(uint16 width, uint16 height, byte bitsPerPixel);
	~MSVideo1Decoder() override;

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override { return _surface->format; }

private:
	template<typename Pixel>
	void decode();
	// False, with the warning, when fewer than count bytes remain.
	bool have(uint32 count);

	byte _bitsPerPixel;
	Graphics::Surface *_surface;
	FrameBytes _bytes;
};

} // namespace Image

#endif
