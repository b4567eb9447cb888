#ifndef BACKENDS_GRAPHICS_GRAPHICS_H
#define BACKENDS_GRAPHICS_GRAPHICS_H

// The interface of every graphics output; the system object forwards its graphics,
// overlay, cursor and on-screen-message operations to one of them.

#include "common/list.h"
#include "common/noncopyable.h"
#include "common/palette-manager.h"
#include "common/rect.h"
#include "common/system.h"
#include "common/text-to-speech.h"
#include "graphics/mode.h"
#include "graphics/pixelformat.h"

namespace Graphics {
struct Surface;
}

class GraphicsManager : public PaletteManager {
public:
	~GraphicsManager() override {}

	virtual bool hasFeature(OSystem::Feature f) const = 0;
	virtual void setFeatureState(OSystem::Feature f, bool enable) = 0;
	virtual bool getFeatureState(OSystem::Feature f) const = 0;

	// Mode tables end with an entry whose name is null.
	virtual const OSystem::GraphicsMode *getSupportedGraphicsModes() const;
	virtual int getDefaultGraphicsMode() const { return 0; }
	virtual bool setGraphicsMode(int mode, uint /*flags*/ = 0) { return mode == 0; }
	virtual int getGraphicsMode() const { return 0; }
	virtual bool setShader(const Common::Path & /*fileName*/) { return false; }
	virtual const OSystem::GraphicsMode *getSupportedStretchModes() const;
	virtual int getDefaultStretchMode() const { return 0; }
	virtual bool setStretchMode(int /*mode*/) { return false; }
	virtual int getStretchMode() const { return 0; }
	virtual bool setRotationMode(Common::RotationMode /*rotation*/) { return false; }
	virtual uint getDefaultScaler() const { return 0; }
	virtual uint getDefaultScaleFactor() const { return 1; }
	virtual bool setScaler(uint /*mode*/, int /*factor*/) { return false; }
	virtual uint getScaler() const { return 0; }
	virtual uint getScaleFactor() const { return 1; }

	virtual Graphics::PixelFormat getScreenFormat() const = 0;
	// Best first.
	virtual Common::List<Graphics::PixelFormat> getSupportedFormats() const = 0;
	// A null format means 8-bit palette pixels.
	virtual void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) = 0;
	virtual void initSizeHint(const Graphics::ModeList & /*modes*/) {}
	virtual int getScreenChangeID() const = 0;

	virtual void beginGFXTransaction() = 0;
	// 0, or the bits of the changes that did not take effect.
	virtual OSystem::TransactionError endGFXTransaction() = 0;

	virtual int16 getHeight() const = 0;
	virtual int16 getWidth() const = 0;
	virtual void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) = 0;
	virtual Graphics::Surface *lockScreen() = 0;
	virtual void unlockScreen() = 0;
	virtual void fillScreen(uint32 col) = 0;
	virtual void fillScreen(const Common::Rect &r, uint32 col) = 0;
	virtual void updateScreen() = 0;
	virtual void presentBuffer() {}
	virtual void setShakePos(int shakeXOffset, int shakeYOffset) = 0;
	virtual void setFocusRectangle(const Common::Rect &rect) = 0;
	virtual void clearFocusRectangle() = 0;

	virtual void showOverlay(bool inGUI) = 0;
	virtual void hideOverlay() = 0;
	virtual bool isOverlayVisible() const = 0;
	virtual Graphics::PixelFormat getOverlayFormat() const = 0;
	virtual void clearOverlay() = 0;
	virtual void grabOverlay(Graphics::Surface &surface) const = 0;
	virtual void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) = 0;
	virtual int16 getOverlayHeight() const = 0;
	virtual int16 getOverlayWidth() const = 0;
	// The overlay without window insets; the size also goes to the pointers that are not null.
	virtual Common::Rect getSafeOverlayArea(int16 *width = nullptr, int16 *height = nullptr) const;
	virtual float getHiDPIScreenFactor() const { return 1.0f; }

	// Returns the previous visibility.
	virtual bool showMouse(bool visible) = 0;
	// In game or overlay pixels.
	virtual void warpMouse(int x, int y) = 0;
	virtual void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                            const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                            frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) = 0;
	virtual void setCursorPalette(const byte *colors, uint start, uint num) = 0;

	virtual void displayMessageOnOSD(const Common::U32String & /*msg*/) {}
	// Null removes the icon.
	virtual void displayActivityIconOnOSD(const Graphics::Surface * /*icon*/) {}
	virtual void saveScreenshot() {}
	virtual bool lockMouse(bool /*lock*/) { return false; }

protected:
	// The last step of showing an on-screen message, the same in every output: it is read
	// aloud when "tts_enabled" is on in the application domain and the system can speak.
	static void speakOSDMessage(const Common::U32String &text, Common::TextToSpeechManager::Action action);
};

#endif
