#ifndef GRAPHICS_SCALER_DOUBLING_H
#define GRAPHICS_SCALER_DOUBLING_H

// The base of the scalers that only double.

#include "graphics/scalerplugin.h"

class DoublingScaler : public Scaler {
public:
	explicit DoublingScaler(const Graphics::PixelFormat &format) : Scaler(format) { _factor = 2; }
	uint increaseFactor() override { return _factor; }
	uint decreaseFactor() override { return _factor; }
};

// The plug-in of a doubling scaler: factor 2 only.
class DoublingPlugin : public ScalerPluginObject {
public:
	DoublingPlugin() { _supportedFactors.push_back(2); }
	bool canDrawCursor() const override { return false; }
};

// Whether a smoothing scaler serves the format: it knows 16- and 32-bit pixels only, and
// another size would make it read and write past the rows it is given.
inline bool isSmoothingFormat(const Graphics::PixelFormat &format) {
	return format.bytesPerPixel == 2 || format.bytesPerPixel == 4;
}

#endif
