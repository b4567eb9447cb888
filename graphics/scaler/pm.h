#ifndef GRAPHICS_SCALER_PM_H
#define GRAPHICS_SCALER_PM_H

// Doubles pixel art by matching patterns in each pixel's 3 by 3 neighbourhood and blending
// along the edges it finds. Reads one pixel and row around the rectangle.

#include "graphics/scaler/doubling.h"

class PMScaler : public DoublingScaler {
public:
	explicit PMScaler(const Graphics::PixelFormat &format) : DoublingScaler(format) {}

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
};

class PMPlugin : public DoublingPlugin {
public:
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 1; }
	const char *getName() const override { return "pm"; }
	const char *getPrettyName() const override { return "PM"; }
};

PluginObject *createPMPlugin();

#endif
