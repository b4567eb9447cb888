#ifndef GRAPHICS_SCALER_TV_H
#define GRAPHICS_SCALER_TV_H

// Doubles a frame like scan lines: every row is repeated and the copy darkened to 7/8.

#include "graphics/scaler/doubling.h"

class TVScaler : public DoublingScaler {
public:
	explicit TVScaler(const Graphics::PixelFormat &format) : DoublingScaler(format) {}

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
};

class TVPlugin : public DoublingPlugin {
public:
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 0; }
	const char *getName() const override { return "tv"; }
	const char *getPrettyName() const override { return "TV"; }
};

PluginObject *createTVPlugin();

#endif
