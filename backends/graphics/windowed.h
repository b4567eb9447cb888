#ifndef BACKENDS_GRAPHICS_WINDOWED_H
#define BACKENDS_GRAPHICS_WINDOWED_H

// Window geometry of outputs that draw into a resizable window: where game and overlay land
// for each stretch mode and rotation, mouse conversion between window and picture, overlay
// visibility and cursor bookkeeping. Pure arithmetic; no SDL.

#include "backends/graphics/graphics.h"
#include "common/array.h"
#include "common/ustr.h"

class ScalerPluginObject;

namespace Graphics {
class Font;
}

enum {
	kStretchModeCenter = 0,
	kStretchModePixelPerfect = 1,
	kStretchModeEvenPixels = 2,
	kStretchModeFit = 3,
	kStretchModeStretch = 4,
	kStretchModeFitForceAspect = 5
};

// 4:3 in 16.16 fixed point, truncated.
const frac_t kAspect4To3 = 87381;

class WindowedGraphicsManager : virtual public GraphicsManager {
public:
	WindowedGraphicsManager();

	void showOverlay(bool inGUI) override;
	void hideOverlay() override;
	bool isOverlayVisible() const override { return _overlayVisible; }
	void setShakePos(int shakeXOffset, int shakeYOffset) override;
	Common::Rect getSafeOverlayArea(int16 *width = nullptr, int16 *height = nullptr) const override;
	bool showMouse(bool visible) override;
	void warpMouse(int x, int y) override;

	// The active area's pixel to window pixels, and back; both need a usable active area.
	Common::Point convertVirtualToWindow(int x, int y) const;
	Common::Point convertWindowToVirtual(int x, int y) const;
	// Whether the active area can take mouse positions.
	bool activeAreaIsUsable() const;

	const Common::Rect &getGameDrawRect() const { return _gameDrawRect; }
	const Common::Rect &getOverlayDrawRect() const { return _overlayDrawRect; }
	int getWindowWidth() const { return _windowWidth; }
	int getWindowHeight() const { return _windowHeight; }

	struct SafeAreaInsets {
		int16 left, top, right, bottom;
	};

protected:
	virtual bool gameNeedsAspectRatioCorrection() const = 0;
	virtual void handleResizeImpl(const int width, const int height) = 0;
	virtual int getGameRenderScale() const { return 1; }
	virtual SafeAreaInsets getSafeAreaInsets() const { return SafeAreaInsets{0, 0, 0, 0}; }
	virtual void recalculateDisplayAreas();
	virtual void setSystemMousePosition(const int x, const int y) = 0;
	virtual void notifyActiveAreaChanged() {}

	// Places one picture of width x height (before aspect correction) in the window.
	void populateDisplayAreaDrawRect(const frac_t displayAspect, int width, int height, const Common::Rect &safeArea,
	                                 Common::Rect &drawRect) const;
	void handleResize(const int width, const int height);

	// The factor a scaler runs at, by the rule of both outputs: the one asked for when the
	// scaler has it, else the fallback when it has that, else the scaler's default.
	static int chooseScaleFactor(const ScalerPluginObject &scaler, int factor, int fallback);

	// The on-screen message box of both outputs: the text's lines (a text not ending in a
	// newline keeps its last line), 2 pixels between them, 7 pixels of margin around, cut to
	// the space given.
	struct OSDMessageLayout {
		Common::Array<Common::U32String> lines;
		int lineHeight;
		int width;
		int height;
	};
	static OSDMessageLayout layOutOSDMessage(const Graphics::Font &font, const Common::U32String &text, int maxWidth,
	                                         int maxHeight);
	// Draws the lines in the colour, each centred across the box with an ellipsis when too long.
	static void drawOSDMessage(const Graphics::Font &font, const OSDMessageLayout &layout, Graphics::Surface *dst,
	                           uint32 color);

	int _windowWidth;
	int _windowHeight;
	int _rotationMode;
	bool _overlayVisible;
	bool _overlayInGUI;
	int _gameScreenShakeXOffset;
	int _gameScreenShakeYOffset;
	Common::Rect _gameDrawRect;
	Common::Rect _overlayDrawRect;
	struct ActiveArea {
		Common::Rect drawRect;
		int width;
		int height;
	} _activeArea;
	bool _forceRedraw;
	bool _cursorVisible;
	bool _cursorNeedsRedraw;
	bool _cursorLastInActiveArea;
	int _cursorX;
	int _cursorY;

private:
	void setActiveArea(bool overlay);
};

#endif
