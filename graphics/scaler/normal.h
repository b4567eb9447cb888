/*
 * Declares the pixel-repeating scaler and the plugin that creates it for a given pixel format.
 */
#ifndef GRAPHICS_SCALER_NORMAL_H
#define GRAPHICS_SCALER_NORMAL_H

#include "graphics/scalerplugin.h"

// Plain pixel replication at factors 1 to 5.
class NormalPlugin : public ScalerPluginObject {
public:
	NormalPlugin();
	Scaler *createInstance(const Graphics::PixelFormat &format) const override;
	// Each output block depends on its own source pixel alone, so no border is read.
	uint extraPixels() const override { return 0; }
	bool canDrawCursor() const override { return true; }
	const char *getName() const override { return "normal"; }
	const char *getPrettyName() const override { return "Normal"; }
};

class NormalScaler : public Scaler {
public:
	// Starts at factor 1; increaseFactor and decreaseFactor then move it one step at a time.
	explicit NormalScaler(const Graphics::PixelFormat &format) : Scaler(format) { _factor = 1; }
	uint increaseFactor() override;
	uint decreaseFactor() override;

protected:
	void scaleIntern(const uint8 *srcPtr, uint32 srcPitch, uint8 *dstPtr, uint32 dstPitch, int width, int height, int x,
	                 int y) override;
};

PluginObject *createNormalPlugin();

#endif
