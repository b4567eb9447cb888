#ifndef IMAGE_CODECS_CODEC_H
#define IMAGE_CODECS_CODEC_H

#include "common/stream.h"
#include "graphics/pixelformat.h"
#include "graphics/surface.h"

namespace Image {

// A decompressor of video frames made for one frame size and depth. It decodes every frame
// into the one surface it owns and never clears it, so that a frame that updates only part
// of the picture leaves the rest as the previous frame left it.
class Codec {
public:
	// How a codec can reduce its output to palette indices.
	enum DitherType {
		kDitherTypeUnknown = 0,
		kDitherTypeFixed = 1, // ordered dithering through a fixed colour table
		kDitherTypeQT = 2     // the QuickTime dither table built from the caller's palette
	};

	virtual ~Codec() {}

	// The stream holds exactly one frame. The surface stays the codec's; it is valid until the
	// next decodeFrame or the codec's destruction. Null, with a warning, when the codec cannot
	// decode the frame at all (Microsoft RLE of another depth than its own).
	virtual const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) = 0;
	virtual Graphics::PixelFormat getPixelFormat() const = 0;

	// True when the codec will decode into that format from now on; by default only the
	// format it already has is accepted.
	virtual bool setOutputPixelFormat(const Graphics::PixelFormat &format) { return format == getPixelFormat(); }

	// A codec that outputs indices of a palette of its own: 256 colours of red, green, blue.
	// getPalette clears the dirty flag.
	virtual bool containsPalette() const { return false; }
	virtual const byte *getPalette() { return nullptr; }
	virtual bool hasDirtyPalette() const { return false; }

	// setDither needs canDither(type) and is called before the first frame; the palette is
	// 256 colours of 3 bytes, which the codec copies.
	virtual bool canDither(DitherType type) const {
		(void)type;
		return false;
	}
	virtual void setDither(DitherType type, const byte *palette) {
		(void)type;
		(void)palette;
	}

	virtual void setDecodeOption(int32 option) { (void)option; }
};

// The most pixels a still image or a video frame from outside data may have (4096 x 4096):
// a damaged size field must not make a surface of gigabytes.
enum { kMaxImagePixels = 1 << 24 };

// The codec for the compression field of a Windows bitmap or an AVI stream, byte-swapped so
// that a four-character code reads as its characters (BMP compression n arrives as n << 24).
// The caller owns the result; null, with a warning, for a tag that cannot be decoded.
Codec *createBitmapCodec(uint32 tag, int width, int height, int bitsPerPixel);

// The codec for the codec type of a QuickTime image description; null, with a warning, when
// there is none.
Codec *createQuickTimeCodec(uint32 tag, int width, int height, int bitsPerPixel);

} // namespace Image

#endif
