#ifndef GRAPHICS_SCALER_DOTMATRIX_H
#define GRAPHICS_SCALER_DOTMATRIX_H

// Doubles a frame and darkens channels in a fixed 4 by 4 pattern, like the cells of a
// dot-matrix display. The pattern is tied to frame coordinates, not to the rectangle.

#include "graphics/scaler/doubling.h"

class DotMatrixScaler : public DoublingScaler {
public:
	explicit DotMatrixScaler(const Graphics::PixelFormat &format);

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;

private:
	// Indexed by row parity * 8 + lower row * 4 + column parity * 2 + right column.
	uint32 _masks[16];
};

class DotMatrixPlugin : public DoublingPlugin {
public:
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 0; }
	const char *getName() const override { return "dotmatrix"; }
	const char *getPrettyName() const override { return "DotMatrix"; }
};

PluginObject *createDotMatrixPlugin();

#endif
