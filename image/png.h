#ifndef IMAGE_PNG_H
#define IMAGE_PNG_H

#include "common/stream.h"
#include "image/image_decoder.h"

namespace Graphics {
class ManagedSurface;
}

namespace Image {

// The PNG interface without a decompressor: every load fails and the surface stays null.
class PNGDecoder : public ImageDecoder {
public:
	PNGDecoder();
	~PNGDecoder() override;

	bool loadStream(Common::SeekableReadStream &stream) override;
	void destroy() override;
	const Graphics::Surface *getSurface() const override { return _outputSurface; }
	const Graphics::Palette &getPalette() const override { return _palette; }
	bool hasTransparentColor() const override { return _hasTransparentColor; }
	uint32 getTransparentColor() const override { return _transparentColor; }

private:
	Graphics::Palette _palette;
	bool _hasTransparentColor;
	uint32 _transparentColor;
	Graphics::Surface *_outputSurface;
};

// Without a compressor these write nothing and answer false.
bool writePNG(Common::WriteStream &out, const Graphics::Surface &input, const byte *palette = nullptr,
              uint paletteCount = 256);
bool writePNG(Common::WriteStream &out, const Graphics::ManagedSurface &input);

} // namespace Image

#endif
