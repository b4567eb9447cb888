#ifndef IMAGE_CODECS_RPZA_H
#define IMAGE_CODECS_RPZA_H

#include "graphics/palette.h"
#include "image/codecs/codec.h"
#include "image/codecs/frame_bytes.h"

namespace Image {

// QuickTime's Apple Video ('rpza'): 15-bit colour in 4x4 blocks that are skipped, filled,
// drawn from four colours or given sixteen. The surface keeps the pitch of whole blocks, so
// partial blocks at the right and bottom are written beyond the reported size. RGB555 out,
// or palette indices through the dither table after setDither.
class RPZADecoder : public Codec {
public:
	RPZADecoder(uint16 width, uint16 height);
	~RPZADecoder() override;

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override { return _format; }

	bool containsPalette() const override { return !_ditherPalette.empty(); }
	const byte *getPalette() override {
		_dirtyPalette = false;
		return _ditherPalette.data();
	}
	bool hasDirtyPalette() const override { return _dirtyPalette; }
	bool canDither(DitherType type) const override { return type == kDitherTypeQT; }
	void setDither(DitherType type, const byte *palette) override;

private:
	template<class Out>
	void decode(Out &out, FrameBytes::Cursor &in, uint32 chunkLength);

	Graphics::PixelFormat _format;
	Graphics::Surface *_surface;
	Graphics::Palette _ditherPalette;
	bool _dirtyPalette;
	byte *_colorMap;
	uint16 _width, _height;
	uint16 _blockWidth, _blockHeight;
	FrameBytes _bytes;
};

} // namespace Image

#endif
