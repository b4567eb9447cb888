#ifndef GRAPHICS_SCALER_HQ_H
#define GRAPHICS_SCALER_HQ_H

// HQ2x and HQ3x. Each source pixel's eight neighbours are compared with it in YUV; the 8-bit
// pattern of those that differ picks, for every pixel of the output block, the pixel itself or
// a fixed weighted blend of it and one or two neighbours, some chosen by one more colour test
// between two neighbours. 16-bit pixels (565, 555) and 32-bit pixels with 8-bit alpha low, 8-bit
// alpha elsewhere or no 8-bit alpha each get kernels of their own.

#include "graphics/scalerplugin.h"

class HQPlugin : public ScalerPluginObject {
public:
	HQPlugin();
	// Null, with a warning, for a 16-bit format that is neither 565 nor 555.
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 1; }
	bool canDrawCursor() const override { return false; }
	const char *getName() const override { return "hq"; }
	const char *getPrettyName() const override { return "HQ"; }
};

enum HQLayout { kHQLayout565, kHQLayout555, kHQLayoutAlphaLow, kHQLayoutAlphaHigh, kHQLayoutNoAlpha };

class HQScaler : public Scaler {
public:
	explicit HQScaler(const Graphics::PixelFormat &format);
	HQScaler(const HQScaler &) = delete;
	HQScaler &operator=(const HQScaler &) = delete;
	~HQScaler() override;
	uint increaseFactor() override;
	uint decreaseFactor() override;

	// Packed Y << 16 | U << 8 | V of every 16-bit colour: of the scaler's own format when that
	// is 16-bit, of RGB565 otherwise.
	const uint32 *yuvTable() const { return _yuvTable; }
	// The kernels of a 2- or 4-byte format; other sizes have none.
	static HQLayout layoutOf(const Graphics::PixelFormat &format);

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;

private:
	void initLUT(Graphics::PixelFormat format);

	uint32 *_yuvTable;
	uint8 _warned; // the reasons for doing nothing already told
};

// Whether two packed YUV values are noticeably different colours.
bool yuvDiffers(uint32 a, uint32 b);
// The index into the YUV table of a pixel of the layout.
uint32 hqTableIndex(HQLayout layout, uint32 pixel);

// The blends, weights in the order of the arguments. Copy is the middle pixel itself.
enum HQBlend {
	kHQCopy,
	kHQBlend11,
	kHQBlend31,
	kHQBlend71,
	kHQBlend211,
	kHQBlend521,
	kHQBlend611,
	kHQBlend233,
	kHQBlend1411,
	kHQBlend277
};
uint32 hqBlend(HQLayout layout, HQBlend blend, uint32 p1, uint32 p2, uint32 p3 = 0);

// One output of a block. Arguments are window positions in reading order (4 is the middle
// pixel). A test names the pair of edge neighbours that is compared: kHQPairNone, or one of
// (N, W), (N, E), (W, S), (E, S); when the pair differs the output is ifDiffers, else otherwise.
enum HQPair { kHQPairNone, kHQPairNW, kHQPairNE, kHQPairWS, kHQPairES };
struct HQValue {
	uint8 blend; // an HQBlend
	uint8 arg[3];
};
struct HQRule {
	uint8 test; // an HQPair
	HQValue ifDiffers, otherwise;
};
// The rule of output position (row * factor + column) of the block for a pattern (bit 0 NW,
// 1 N, 2 NE, 3 W, 4 E, 5 SW, 6 S, 7 SE set where the neighbour differs), factor 2 or 3.
HQRule hqRule(int factor, int pattern, int position);

// The kernels: width by height source pixels, read with a border of one pixel, into blocks of
// factor by factor pixels. Pitches are in bytes; a remainder of a pixel is dropped.
void hqKernel(HQLayout layout, int factor, const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch,
              int width, int height, const uint32 *yuvTable);
// The same, one pixel at a time with a window and tests of its own: slower, and what the row
// walk of hqKernel is held against.
void hqKernelPerPixel(HQLayout layout, int factor, const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch,
                      int width, int height, const uint32 *yuvTable);

PluginObject *createHQPlugin();

#endif
