/*
 * Implements the drawing side of the graphics interface on one in-memory surface and a 256-colour
 * palette, and answers the rest with fixed values, simple flags or empty bodies. initSize() has to
 * come before drawing: it frees the old surface, makes a new one in the wanted format and raises
 * the change ID. Until then the screen has no pixels to draw on. Calls that take a range or a
 * rectangle drop or clip what does not fit.
 */
#ifndef TEST_BACKENDS_NULL_GRAPHICS_H
#define TEST_BACKENDS_NULL_GRAPHICS_H

#include "backends/graphics/graphics.h"
#include "graphics/surface.h"

#include <cstring>

// A graphics output that shows nothing, for tests of the layers above the graphics manager:
// it keeps the game screen and palette in memory so that whoever draws reads back what it
// drew, and a hidden 640x480 overlay without pixels.
class NullGraphicsManager : public GraphicsManager {
public:
	NullGraphicsManager();
	~NullGraphicsManager() override;

	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) const override;

	bool hasFeature(OSystem::Feature) const override { return false; }
	void setFeatureState(OSystem::Feature, bool) override {}
	bool getFeatureState(OSystem::Feature) const override { return false; }

	Graphics::PixelFormat getScreenFormat() const override { return _format; }
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override;
	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	int getScreenChangeID() const override { return _screenChangeID; }
	void beginGFXTransaction() override {}
	OSystem::TransactionError endGFXTransaction() override { return OSystem::kTransactionSuccess; }

	int16 getHeight() const override { return _screen.h; }
	int16 getWidth() const override { return _screen.w; }
	void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) override;
	// Hands out the live surface, so writes count at once and unlockScreen() has nothing to copy.
	// Its pixels last until the next initSize().
	Graphics::Surface *lockScreen() override { return &_screen; }
	void unlockScreen() override {}
	void fillScreen(uint32 col) override;
	void fillScreen(const Common::Rect &r, uint32 col) override;
	void updateScreen() override {}
	void setShakePos(int, int) override {}
	void setFocusRectangle(const Common::Rect &) override {}
	void clearFocusRectangle() override {}

	void showOverlay(bool) override { _overlayVisible = true; }
	void hideOverlay() override { _overlayVisible = false; }
	bool isOverlayVisible() const override { return _overlayVisible; }
	Graphics::PixelFormat getOverlayFormat() const override { return Graphics::PixelFormat::createFormatRGB565(); }
	void clearOverlay() override {}
	// Leaves the caller's surface as it was, since the overlay has no pixels.
	void grabOverlay(Graphics::Surface &) const override {}
	void copyRectToOverlay(const void *, int, int, int, int, int) override {}
	int16 getOverlayHeight() const override { return 480; }
	int16 getOverlayWidth() const override { return 640; }

	bool showMouse(bool visible) override;
	void warpMouse(int, int) override {}
	void setMouseCursor(const void *, uint, uint, int, int, uint32, const Graphics::PixelFormat * = nullptr,
	                    const byte * = nullptr, frac_t = 1 << 16, frac_t = 1 << 16) override {}
	void setCursorPalette(const byte *, uint, uint) override {}

private:
	Graphics::Surface _screen;
	Graphics::PixelFormat _format;
	byte _palette[256 * 3];
	int _screenChangeID;
	bool _overlayVisible;
	bool _mouseVisible;
};

inline NullGraphicsManager::NullGraphicsManager()
    : _format(Graphics::PixelFormat::createFormatCLUT8()), _screenChangeID(0), _overlayVisible(false),
      _mouseVisible(false) {
	memset(_palette, 0, sizeof(_palette));
}

inline NullGraphicsManager::~NullGraphicsManager() {
	_screen.free();
}

inline void NullGraphicsManager::setPalette(const byte *colors, uint start, uint num) {
	// Tested first because 256 - start would wrap for a larger start. From 250, ten colours are
	// cut to six, which fills the table to its last byte.
	if (start >= 256)
		return;
	if (num > 256 - start)
		num = 256 - start;
	memcpy(_palette + start * 3, colors, num * 3);
}

inline void NullGraphicsManager::grabPalette(byte *colors, uint start, uint num) const {
	// The same limits apply, so entries beyond the table leave the end of the caller's buffer
	// untouched.
	if (start >= 256)
		return;
	if (num > 256 - start)
		num = 256 - start;
	memcpy(colors, _palette + start * 3, num * 3);
}

inline Common::List<Graphics::PixelFormat> NullGraphicsManager::getSupportedFormats() const {
	Common::List<Graphics::PixelFormat> formats;
	formats.push_back(Graphics::PixelFormat::createFormatCLUT8());
	return formats;
}

inline void NullGraphicsManager::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	_format = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	_screen.free();
	// The sizes are 16-bit on the interface.
	if (width > 0x7FFF || height > 0x7FFF)
		width = height = 0;
	// Sizes over 0x7FFF became 0 by 0 above; cast as they are, a width of 40000 would turn into
	// -25536.
	_screen.create((int16)width, (int16)height, _format);
	++_screenChangeID;
}

inline void NullGraphicsManager::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	// All or nothing: on a screen 320 wide, a block at x 300 and 40 wide is dropped whole, where
	// fillScreen() would clip it to 20 columns.
	if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > _screen.w || y + h > _screen.h)
		return;
	_screen.copyRectToSurface(buf, pitch, x, y, w, h);
}

inline void NullGraphicsManager::fillScreen(uint32 col) {
	_screen.fillRect(Common::Rect(_screen.w, _screen.h), col);
}

inline void NullGraphicsManager::fillScreen(const Common::Rect &r, uint32 col) {
	if (!r.isValidRect())
		return;
	Common::Rect clipped(r);
	clipped.clip(Common::Rect(_screen.w, _screen.h));
	// A rectangle wholly outside the screen has no area left after clipping.
	if (clipped.isValidRect() && !clipped.isEmpty())
		_screen.fillRect(clipped, col);
}

inline bool NullGraphicsManager::showMouse(bool visible) {
	// The old state goes back to the caller, who can restore it later.
	const bool last = _mouseVisible;
	_mouseVisible = visible;
	return last;
}

#endif
