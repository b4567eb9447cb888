#ifndef IMAGE_CODECS_SMC_H
#define IMAGE_CODECS_SMC_H

#include "image/codecs/codec.h"
#include "image/codecs/frame_bytes.h"

namespace Image {

// QuickTime's Graphics codec ('smc '): 8-bit indices in 4x4 blocks that are skipped, repeated,
// filled, drawn from cached sets of 2, 4 or 8 colours, or given 16. The caches live from frame
// to frame; the palette is the caller's.
class SMCDecoder : public Codec {
public:
	SMCDecoder(uint16 width, uint16 height);
	~SMCDecoder() override;

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }

private:
	void decode(FrameBytes::Cursor &in);

	Graphics::Surface *_surface;
	byte _colorPairs[256][2];
	byte _colorQuads[256][4];
	byte _colorOctets[256][8];
	FrameBytes _bytes;
};

} // namespace Image

#endif
