/*
 * Lets tests drive the layout code of WindowedGraphicsManager without a window or a renderer. The
 * base class asks for sizes and modes through virtual getters, which answer from public fields,
 * and its calls back to the output are counted or recorded in others. Changing a field
 * recalculates nothing by itself: setWindow() or recalc() has to follow before the rectangles are
 * read. The remaining overrides do nothing or return fixed values, enough to make the class
 * concrete.
 */
#ifndef TEST_BACKENDS_GRAPHICS_GEOMETRY_MANAGER_H
#define TEST_BACKENDS_GRAPHICS_GEOMETRY_MANAGER_H

// A windowed manager with nothing but geometry: sizes, stretch mode and aspect set by hand.

#include "backends/graphics/windowed.h"

class GeometryManager : public WindowedGraphicsManager {
public:
	int gameW = 320, gameH = 200, overlayW = 640, overlayH = 480, renderScale = 1, stretch = 0;
	bool aspect = false;
	int activeAreaChanges = 0;
	// The count tells whether a warp happened; the coordinates hold only the latest one.
	int warps = 0, warpX = -1, warpY = -1;

	void setWindow(int w, int h) { handleResize(w, h); }
	// Only stores the angle; the display areas keep their old layout until they are recalculated.
	void setRotation(int degrees) { _rotationMode = degrees; }
	void recalc() { recalculateDisplayAreas(); }
	Common::Rect place(frac_t aspectRatio, int w, int h, const Common::Rect &safe) {
		// Starts as an empty rectangle and is filled through the last argument, so nothing carries
		// over from an earlier call.
		Common::Rect r;
		populateDisplayAreaDrawRect(aspectRatio, w, h, safe, r);
		return r;
	}
	int shakeX() const { return _gameScreenShakeXOffset; }
	bool cursorNeedsRedraw() const { return _cursorNeedsRedraw; }
	// Call this before the step under test; otherwise a flag raised earlier looks like its effect.
	void clearCursorRedraw() { _cursorNeedsRedraw = false; }
	bool forceRedraw() const { return _forceRedraw; }
	// Writes the two fields directly, so it neither counts as a warp nor marks the cursor for
	// redrawing.
	void setCursor(int x, int y) {
		_cursorX = x;
		_cursorY = y;
	}
	// This refers to the live rectangle, which the next recalculation may change. Copy it to
	// compare before and after.
	const Common::Rect &activeRect() const { return _activeArea.drawRect; }

	void setPalette(const byte *, uint, uint) override {}
	void grabPalette(byte *, uint, uint) const override {}
	bool hasFeature(OSystem::Feature) const override { return false; }
	void setFeatureState(OSystem::Feature, bool) override {}
	bool getFeatureState(OSystem::Feature) const override { return false; }
	int getStretchMode() const override { return stretch; }
	Graphics::PixelFormat getScreenFormat() const override { return Graphics::PixelFormat::createFormatCLUT8(); }
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override {
		return Common::List<Graphics::PixelFormat>();
	}
	void initSize(uint, uint, const Graphics::PixelFormat *) override {}
	int getScreenChangeID() const override { return 0; }
	void beginGFXTransaction() override {}
	OSystem::TransactionError endGFXTransaction() override { return OSystem::kTransactionSuccess; }
	// The narrowing limits test sizes to 32767: a gameH of 40000 would come out as -25536.
	int16 getHeight() const override { return (int16)gameH; }
	int16 getWidth() const override { return (int16)gameW; }
	void copyRectToScreen(const void *, int, int, int, int, int) override {}
	// There are no pixels behind this manager, so a caller gets null and must not draw through it.
	Graphics::Surface *lockScreen() override { return nullptr; }
	void unlockScreen() override {}
	void fillScreen(uint32) override {}
	void fillScreen(const Common::Rect &, uint32) override {}
	void updateScreen() override {}
	void setFocusRectangle(const Common::Rect &) override {}
	void clearFocusRectangle() override {}
	Graphics::PixelFormat getOverlayFormat() const override { return Graphics::PixelFormat::createFormatRGB565(); }
	void clearOverlay() override {}
	void grabOverlay(Graphics::Surface &) const override {}
	void copyRectToOverlay(const void *, int, int, int, int, int) override {}
	int16 getOverlayHeight() const override { return (int16)overlayH; }
	int16 getOverlayWidth() const override { return (int16)overlayW; }
	void setMouseCursor(const void *, uint, uint, int, int, uint32, const Graphics::PixelFormat *, const byte *, frac_t,
	                    frac_t) override {}
	void setCursorPalette(const byte *, uint, uint) override {}

protected:
	bool gameNeedsAspectRatioCorrection() const override { return aspect; }
	// The new size is not used here, as the recalculation takes no arguments and works from the
	// state of the base class.
	void handleResizeImpl(const int, const int) override { recalculateDisplayAreas(); }
	int getGameRenderScale() const override { return renderScale; }
	// Nothing moves and no mouse event follows; a test that needs the cursor at the new place has
	// to set it itself.
	void setSystemMousePosition(const int x, const int y) override {
		++warps;
		warpX = x;
		warpY = y;
	}
	// A count, unlike a flag, also shows when one change is announced twice.
	void notifyActiveAreaChanged() override { ++activeAreaChanges; }
};

#endif
