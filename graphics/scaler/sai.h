#ifndef GRAPHICS_SCALER_SAI_H
#define GRAPHICS_SCALER_SAI_H

// The 2xSaI family: SAI, SuperSAI and SuperEagle double a frame choosing or blending every
// output pixel from a 4 by 4 neighbourhood. They read one pixel and row before a rectangle and
// two after it.

#include "graphics/scaler/doubling.h"

class SAIScaler : public DoublingScaler {
public:
	explicit SAIScaler(const Graphics::PixelFormat &format) : DoublingScaler(format) {}

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
};

class SuperSAIScaler : public DoublingScaler {
public:
	explicit SuperSAIScaler(const Graphics::PixelFormat &format) : DoublingScaler(format) {}

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
};

class SuperEagleScaler : public DoublingScaler {
public:
	explicit SuperEagleScaler(const Graphics::PixelFormat &format) : DoublingScaler(format) {}

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
};

class SAIPlugin : public DoublingPlugin {
public:
	// Null for a pixel size other than 2 or 4 bytes.
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 2; }
	const char *getName() const override { return "sai"; }
	const char *getPrettyName() const override { return "SAI"; }
};

class SuperSAIPlugin : public DoublingPlugin {
public:
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 2; }
	const char *getName() const override { return "supersai"; }
	const char *getPrettyName() const override { return "SuperSAI"; }
};

class SuperEaglePlugin : public DoublingPlugin {
public:
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	uint extraPixels() const override { return 2; }
	const char *getName() const override { return "supereagle"; }
	const char *getPrettyName() const override { return "SuperEagle"; }
};

PluginObject *createSAIPlugin();
PluginObject *createSuperSAIPlugin();
PluginObject *createSuperEaglePlugin();

#endif
