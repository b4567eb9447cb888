#ifndef IMAGE_CICN_H
#define IMAGE_CICN_H

#include "image/image_decoder.h"

namespace Image {

// A Macintosh colour icon resource ('cicn'): palette indices in CLUT8, the colour table, and
// the mask (0xFF where the icon is opaque) when the resource has one. Icons whose sizes
// contradict each other or their row bytes are refused with a warning.
class CicnDecoder : public ImageDecoder {
public:
	CicnDecoder();
	~CicnDecoder() override;

	bool loadStream(Common::SeekableReadStream &stream) override;
	void destroy() override;
	const Graphics::Surface *getSurface() const override { return _iconSurface; }
	const Graphics::Palette &getPalette() const override { return _iconPalette; }
	const Graphics::Surface *getMask() const override { return _iconMask; }

private:
	bool refuse(const char *message);

	Graphics::Surface *_iconSurface;
	Graphics::Palette _iconPalette;
	Graphics::Surface *_iconMask;
};

} // namespace Image

#endif
