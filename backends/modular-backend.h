/*
 * Declares two partial backends, one holding a graphics manager and the other a mixer manager.
 * Both derive virtually from BaseBackend, so a system class that inherits from the two has a
 * single BaseBackend part. The managers are just forward-declared here, so code that calls one
 * through these pointers needs the header of its full type.
 */
#ifndef BACKENDS_MODULAR_BACKEND_H
#define BACKENDS_MODULAR_BACKEND_H

#include "backends/base-backend.h"

class GraphicsManager;
class MixerManager;

// Forwards every graphics, overlay, cursor and on-screen-message operation to one graphics
// manager, which it owns.
class ModularGraphicsBackend : virtual public BaseBackend {
public:
	ModularGraphicsBackend();
	~ModularGraphicsBackend() override;

	bool hasFeature(Feature f) override;
	void setFeatureState(Feature f, bool enable) override;
	bool getFeatureState(Feature f) override;

	const GraphicsMode *getSupportedGraphicsModes() const override;
	int getDefaultGraphicsMode() const override;
	// An override hides the base overloads of the same name, so the using line below keeps them
	// callable; setStretchMode, setRotationMode and setScaler have one for the same reason.
	bool setGraphicsMode(int mode, uint flags = 0) override;
	using BaseBackend::setGraphicsMode;
	int getGraphicsMode() const override;
	Graphics::PixelFormat getScreenFormat() const override;
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override;
	bool setShader(const Common::Path &fileName) override;
	const GraphicsMode *getSupportedStretchModes() const override;
	int getDefaultStretchMode() const override;
	bool setStretchMode(int mode) override;
	using BaseBackend::setStretchMode;
	int getStretchMode() const override;
	bool setRotationMode(Common::RotationMode rotation) override;
	using BaseBackend::setRotationMode;
	uint getDefaultScaler() const override;
	uint getDefaultScaleFactor() const override;
	using BaseBackend::setScaler;
	bool setScaler(uint mode, int factor) override;
	uint getScaler() const override;
	uint getScaleFactor() const override;

	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	void initSizeHint(const Graphics::ModeList &modes) override;
	// Lets a caller notice a new screen by comparing with the value it kept; NullGraphicsManager
	// raises it on each initSize, even for the same size.
	int getScreenChangeID() const override;
	// Mode and size changes go between begin and end, as startManager does: begin,
	// setGraphicsMode, initSize, end.
	void beginGFXTransaction() override;
	TransactionError endGFXTransaction() override;
	// Sizes are int16, so 32767 is the largest; NullGraphicsManager turns a larger request into a
	// 0 by 0 screen.
	int16 getHeight() override;
	int16 getWidth() override;
	PaletteManager *getPaletteManager() override;
	float getDisplayScaleFactor() const override;
	void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) override;
	Graphics::Surface *lockScreen() override;
	void unlockScreen() override;
	void fillScreen(uint32 col) override;
	void fillScreen(const Common::Rect &r, uint32 col) override;
	void updateScreen() override;
	void presentBuffer() override;
	void setShakePos(int shakeXOffset, int shakeYOffset) override;
	void setFocusRectangle(const Common::Rect &rect) override;
	void clearFocusRectangle() override;
	void saveScreenshot() override;

	void showOverlay(bool inGUI = true) override;
	void hideOverlay() override;
	bool isOverlayVisible() const override;
	Graphics::PixelFormat getOverlayFormat() const override;
	void clearOverlay() override;
	void grabOverlay(Graphics::Surface &surface) override;
	void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) override;
	int16 getOverlayHeight() override;
	int16 getOverlayWidth() override;
	Common::Rect getOverlayArea(int16 *width = nullptr, int16 *height = nullptr) override;

	// The result is the visibility before the call, as in NullGraphicsManager, so a caller can
	// restore it.
	bool showMouse(bool visible) override;
	// Queued motion would undo the warp, so it goes first.
	void warpMouse(int x, int y) override;
	// The scales are 16.16 fixed point: 1 << 16 is 1.0, and 3 << 15 would be 1.5.
	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                    const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                    frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) override;
	void setCursorPalette(const byte *colors, uint start, uint num) override;
	bool lockMouse(bool lock) override;

	void displayMessageOnOSD(const Common::U32String &msg) override;
	void displayActivityIconOnOSD(const Graphics::Surface *icon) override;

protected:
	// OSystem_SDL::switchGraphicsManager deletes and replaces its manager while the program runs,
	// so a copy of the pointer must not be kept across a switch.
	GraphicsManager *_graphicsManager;
};

// Owns the mixer manager and hands out its mixer.
class ModularMixerBackend : virtual public BaseBackend {
public:
	ModularMixerBackend();
	~ModularMixerBackend() override;

	virtual MixerManager *getMixerManager();
	Audio::Mixer *getMixer() override;

protected:
	MixerManager *_mixerManager;
};

#endif
