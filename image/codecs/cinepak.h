#ifndef IMAGE_CODECS_CINEPAK_H
#define IMAGE_CODECS_CINEPAK_H

#include "common/array.h"
#include "common/rect.h"
#include "graphics/palette.h"
#include "image/codecs/codec.h"
#include "image/codecs/frame_bytes.h"

namespace Image {

// One vector of a codebook: a 2x2 block of luma (top-left, top-right, bottom-left,
// bottom-right) sharing one chroma pair.
struct CinepakCodebook {
	byte y[4];
	int8 u, v;
};

struct CinepakStrip {
	uint16 id;
	uint16 length;
	Common::Rect rect;
	CinepakCodebook v1Codebook[256], v4Codebook[256];
	// Each entry's output, worked out when the entry is loaded so that drawing a block only
	// copies rows: in true colour the pixels in the surface's bytes (for V1 the block's upper
	// and lower rows of 4 pixels, for V4 the 2x2 upper and lower pair), in palette indices the
	// dither data (for V1 the 4x4 block by rows, for V4 the 2x2 of each quadrant, upper row
	// then lower).
	byte v1Pixels[256][2][16];
	byte v4Pixels[256][2][8];
	byte v1Dither[4][256][4];
	byte v4Dither[4][256][4];
};

struct CinepakFrame {
	byte flags;
	uint32 length;
	uint16 width;
	uint16 height;
	uint16 stripCount;
	// At most one strip per row of blocks of the first frame (a later frame may have more
	// strips than the first); strips are made as a frame reaches them.
	uint stripTableSize;
	Common::Array<CinepakStrip *> strips;
	Graphics::Surface *surface;
};

// Cinepak ('cvid'): strips of 4x4 blocks drawn from two codebooks of YUV vectors, over the
// previous frame. True colour in a 2- or 4-byte format, palette indices for 8-bit streams, or,
// after setDither, indices of the caller's palette dithered through the QuickTime table or a
// fixed colour table of the codec's own.
class CinepakDecoder : public Codec {
public:
	explicit CinepakDecoder(int bitsPerPixel = 24);
	~CinepakDecoder() override;

	const Graphics::Surface *decodeFrame(Common::SeekableReadStream &stream) override;
	Graphics::PixelFormat getPixelFormat() const override { return _format; }
	bool setOutputPixelFormat(const Graphics::PixelFormat &format) override;

	bool containsPalette() const override { return !_ditherPalette.empty(); }
	const byte *getPalette() override {
		_dirtyPalette = false;
		return _ditherPalette.data();
	}
	bool hasDirtyPalette() const override { return _dirtyPalette; }
	bool canDither(DitherType type) const override;
	void setDither(DitherType type, const byte *palette) override;

	// The fixed dithering's levels: luma in multiples of 64, u in multiples of 8, v 0 to 7, for
	// a byte value (chroma as its two's-complement byte) and a dither phase.
	static uint16 fixedLumaLevel(byte y, int phase);
	static uint16 fixedULevel(byte u, int phase);
	static uint16 fixedVLevel(byte v, int phase);
	// The fixed colour table (224 colours) and which of them each of the 1024 map indices names.
	static const byte (*fixedColors())[3];
	static const byte *fixedIndex();

private:
	enum Mode { kModeTrueColor, kModeIndexed, kModeDither };

	void freeFrameState();
	CinepakStrip *newStrip() const;
	void computeEntry(CinepakStrip &strip, bool v1, int index) const;
	void loadCodebook(CinepakStrip &strip, bool v1, byte chunkId, FrameBytes::Cursor &in, const byte *end);
	void decodeVectors(CinepakStrip &strip, byte chunkId, FrameBytes::Cursor &in, const byte *end);
	template<int kBytes, int kChunk>
	void drawBlocks(CinepakStrip &strip, FrameBytes::Cursor &in, const byte *end);

	CinepakFrame _curFrame;
	int32 _y;
	int32 _bitsPerPixel;
	Graphics::PixelFormat _format;
	byte *_clipBuffer;
	const byte *_clipTable;
	Graphics::Palette _ditherPalette;
	bool _dirtyPalette;
	byte *_colorMap;
	DitherType _ditherType;
	FrameBytes _bytes;
};

} // namespace Image

#endif
