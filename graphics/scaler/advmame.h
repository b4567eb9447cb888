#ifndef GRAPHICS_SCALER_ADVMAME_H
#define GRAPHICS_SCALER_ADVMAME_H

// Scale2x and Scale3x, and Scale2x applied twice for factor 4. The rules only choose among
// source pixels, so every pixel size of 1, 2 or 4 bytes works and colour keys survive.

#include "graphics/scalerplugin.h"

class AdvMamePlugin : public ScalerPluginObject {
public:
	AdvMamePlugin();
	// Null for a pixel size other than 1, 2 or 4 bytes.
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 4; }
	bool canDrawCursor() const override { return true; }
	const char *getName() const override { return "advmame"; }
	const char *getPrettyName() const override { return "AdvMame"; }
};

class AdvMameScaler : public Scaler {
public:
	explicit AdvMameScaler(const Graphics::PixelFormat &format) : Scaler(format) { _factor = 2; }
	uint increaseFactor() override;
	uint decreaseFactor() override;

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
};

// The kernels. Sources start one row above the rectangle (two for scale4x_buf) and must be
// readable one pixel left and right of it (two for scale4x_buf); any height from 1 works
// because the rows around the rectangle come from the caller's border.
void scale2x(void *dst, unsigned int dstPitch, const void *src, unsigned int srcPitch, unsigned int pixelSize,
             unsigned int width, unsigned int height);
void scale3x(void *dst, unsigned int dstPitch, const void *src, unsigned int srcPitch, unsigned int pixelSize,
             unsigned int width, unsigned int height);
// The buffer holds six rows of bufPitch bytes; bufPitch must be at least scale4xBufferPitch.
void scale4x_buf(void *dst, unsigned int dstPitch, void *buf, unsigned int bufPitch, const void *src,
                 unsigned int srcPitch, unsigned int pixelSize, unsigned int width, unsigned int height);
unsigned int scale4xBufferPitch(unsigned int pixelSize, unsigned int width);
// Factor 2, 3 or 4 from a source one row above the rectangle; another factor draws nothing.
void scale_by_factor(unsigned int factor, void *dst, unsigned int dstPitch, const void *src, unsigned int srcPitch,
                     unsigned int pixelSize, unsigned int width, unsigned int height);

// One Scale2x row: two destination rows from the rows above, at and below; the block path
// takes rows of at least 16 bytes, otherwise or when blocks is false every pixel is done alone.
// A clamped end reads nothing beyond the row: the neighbour past it is the end pixel itself.
void scale2xRow(uint8 *dst0, uint8 *dst1, const uint8 *above, const uint8 *row, const uint8 *below,
                unsigned int pixelSize, unsigned int width, bool blocks = true, bool clampLeft = false,
                bool clampRight = false);

PluginObject *createAdvMamePlugin();

#endif
