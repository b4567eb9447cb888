#ifndef BACKENDS_GRAPHICS_SURFACESDL_SURFACESDL_GRAPHICS_H
#define BACKENDS_GRAPHICS_SURFACESDL_SURFACESDL_GRAPHICS_H

// The graphics manager that draws through SDL's 2D renderer: the game screen and the overlay
// are software surfaces; changed rectangles are scaled and aspect-corrected into a 16-bit
// RGB565 surface that is uploaded to one streaming texture. A renderer that draws on a
// graphics card (or Mesa) gets the plain enlargement of the game as the unscaled picture in a
// texture of the game's size, which it scales itself, with the cursor in a texture of its own.

#include "backends/graphics/sdl/sdl-graphics.h"
#include "common/array.h"
#include "common/mutex.h"
#include "graphics/scalerplugin.h"
#include "graphics/surface.h"

#include <SDL.h>

class SurfaceSdlGraphicsManager : public SdlGraphicsManager {
public:
	SurfaceSdlGraphicsManager(SdlEventSource *source, SdlWindow *window);
	~SurfaceSdlGraphicsManager() override;

	bool hasFeature(OSystem::Feature f) const override;
	void setFeatureState(OSystem::Feature f, bool enable) override;
	bool getFeatureState(OSystem::Feature f) const override;

	const OSystem::GraphicsMode *getSupportedGraphicsModes() const override;
	int getDefaultGraphicsMode() const override { return 0; }
	bool setGraphicsMode(int mode, uint flags = 0) override;
	int getGraphicsMode() const override;
	const OSystem::GraphicsMode *getSupportedStretchModes() const override;
	int getDefaultStretchMode() const override { return kStretchModeFit; }
	bool setStretchMode(int mode) override;
	int getStretchMode() const override;
	uint getDefaultScaler() const override;
	uint getDefaultScaleFactor() const override { return 2; }
	bool setScaler(uint mode, int factor) override;
	uint getScaler() const override;
	uint getScaleFactor() const override;

	Graphics::PixelFormat getScreenFormat() const override { return _screenFormat; }
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override;
	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	int getScreenChangeID() const override { return _screenChangeCount; }

	void beginGFXTransaction() override;
	OSystem::TransactionError endGFXTransaction() override;

	int16 getHeight() const override { return (int16)_videoMode.screenHeight; }
	int16 getWidth() const override { return (int16)_videoMode.screenWidth; }

	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) const override;

	void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) override;
	Graphics::Surface *lockScreen() override;
	void unlockScreen() override;
	void fillScreen(uint32 col) override;
	void fillScreen(const Common::Rect &r, uint32 col) override;
	void updateScreen() override;
	void setFocusRectangle(const Common::Rect &rect) override;
	void clearFocusRectangle() override;

	Graphics::PixelFormat getOverlayFormat() const override { return _overlayFormat; }
	void clearOverlay() override;
	void grabOverlay(Graphics::Surface &surface) const override;
	void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) override;
	int16 getOverlayHeight() const override { return (int16)_videoMode.overlayHeight; }
	int16 getOverlayWidth() const override { return (int16)_videoMode.overlayWidth; }

	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                    const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                    frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) override;
	void setCursorPalette(const byte *colors, uint start, uint num) override;

	void displayMessageOnOSD(const Common::U32String &msg) override;
	void displayActivityIconOnOSD(const Graphics::Surface *icon) override;

	bool saveScreenshot(const Common::Path &filename) const override;
	using SdlGraphicsManager::saveScreenshot;

	bool notifyEvent(const Common::Event &event) override;
	void notifyVideoExpose() override {
		_forceRedraw = true;
		_windowPictureRect = Common::Rect();
	}
	// The window holds the picture turned the old way: the next frame is drawn whole.
	bool setRotationMode(Common::RotationMode rotation) override {
		if ((int)rotation != _rotationMode)
			notifyVideoExpose();
		return SdlGraphicsManager::setRotationMode(rotation);
	}
	void notifyResize(const int width, const int height) override { handleResize(width, height); }
	bool canSwitchFullscreen() const override { return true; }

	// The shape wanted of a fullscreen resolution; (0, 0) is "auto".
	struct AspectRatio {
		int kw, kh;
		AspectRatio() : kw(0), kh(0) {}
		AspectRatio(int w, int h) : kw(w), kh(h) {}
		bool isAuto() const { return kw == 0 || kh == 0; }
	};
	static AspectRatio getDesiredAspectRatio();

	// Read access for callers that inspect the output.
	SDL_Surface *getHardwareSurface() const { return _hwScreen; }
	SDL_Texture *getScreenTexture() const { return _screenTexture; }
	int getNumDirtyRects() const { return _numDirtyRects; }
	const SDL_Rect *getDirtyRects() const { return _dirtyRectList; }
	// Whether the last update presented a frame.
	bool lastUpdatePresented() const { return _lastUpdatePresented; }
	int lastRenderedArea() const { return _lastRenderedArea; }
	// How many pixels of the hardware surface the last presented frame uploaded.
	int getLastUploadPixels() const { return _lastUploadPixels; }
	// Whether the last presented frame went to the renderer unscaled.
	bool lastFramePresentedUnscaled() const { return _lastFrameUnscaled; }
	SDL_Texture *getGameTexture() const { return _gameTexture; }
	uint8 getOSDMessageAlpha() const { return _osdMessageAlpha; }
	SDL_Surface *getOSDMessageSurface() const { return _osdMessageSurface; }
	SDL_Surface *getMouseSurface() const { return _mouseSurface; }
	uint32 getMouseKeyColor() const { return _mouseKeyColor; }
	const Graphics::PixelFormat &getCursorFormat() const { return _cursorFormat; }
	const SDL_Rect &getMouseNextRect() const { return _mouseNextRect; }
	Scaler *getScalerInstance() const { return _scaler; }
	bool isForcedRedraw() const { return _forceRedraw; }

	void addDirtyRect(int x, int y, int w, int h, bool inOverlay = false, bool realCoordinates = false);

protected:
	enum TransactionMode { kTransactionNone = 0, kTransactionActive = 1, kTransactionRollback = 2 };

	struct TransactionDetails {
		bool sizeChanged;
		bool needHotswap;
		bool needUpdatescreen;
		bool filterChanged;
		bool needDisplayResize;
		bool formatChanged;
	};

	struct VideoState {
		bool setup;
		bool fullscreen;
		bool aspectRatioCorrection;
		AspectRatio desiredAspectRatio;
		bool filtering;
		int mode;
		int stretchMode;
		bool vsync;
		uint scalerIndex;
		int scaleFactor;
		int screenWidth, screenHeight;
		int overlayWidth, overlayHeight;
		int hardwareWidth, hardwareHeight;
		Graphics::PixelFormat format;
	};

	bool gameNeedsAspectRatioCorrection() const override { return _videoMode.aspectRatioCorrection; }
	int getGameRenderScale() const override { return _videoMode.scaleFactor; }
	void handleResizeImpl(const int width, const int height) override;

	virtual void setupHardwareSize();
	// The overlay's size for the window: the hardware size, cut to a window smaller than it
	// (never below the GUI's smallest base size, 320 x 200), so that the GUI lays itself out
	// for the window it has instead of being shown shrunk into it.
	void overlaySizeForWindow(int &width, int &height) const;
	// Gives the overlay the size the window asks; a new size is a screen change.
	void resizeOverlayToWindow();
	// The part of the hardware surface the window shows: all of it for the game, the
	// overlay's size (its top left) while the overlay is visible.
	SDL_Rect pictureArea() const;
	virtual SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, uint32 flags);
	// SDL_CreateRenderer; tests refuse some flags through it.
	virtual SDL_Renderer *createRenderer(SDL_Window *window, uint32 flags);
	virtual void internUpdateScreen();
	virtual bool loadGFXMode();
	virtual void unloadGFXMode();
	virtual bool hotswapGFXMode();
	virtual void setAspectRatioCorrection(bool enable);
	virtual void setGraphicsModeIntern();
	virtual void getDefaultResolution(uint &w, uint &h) {
		w = 320;
		h = 200;
	}

	void fixupResolutionForAspectRatio(AspectRatio desired, int &width, int &height) const;
	void detectSupportedFormats();
	void recreateScreenTexture();
	void switchScaler(uint scaler, uint factor);
	static Graphics::PixelFormat convertSDLPixelFormat(const SDL_PixelFormat *in);
	const ScalerPluginObject *scalerPluginAt(uint index) const;

	void blitCursor();
	// Moves the cursor to its next place; markDirty marks both places for redrawing.
	void updateMouseRects(bool markDirty = true);
	// Answers the hardware area drawn on (w = 0 when none).
	void drawMouse();
	void updateOSD();
	void drawOSD();
	void removeOSDMessage();
	void setMouseCursorIntern(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                          const Graphics::PixelFormat *format, const byte *mask, frac_t scaleX, frac_t scaleY,
	                          bool disableKeyColor);
	static Common::Array<byte> surfacePixels(SDL_Surface *s);
	// Whether the cursor surface, just rebuilt, draws as it did with the given pixels.
	bool cursorLooksLike(const Common::Array<byte> &before);
	void drawFocusRect(int width, int height, int scale);
	// Marks the areas of the game screen that show any of the flagged palette entries.
	void markPaletteUsers(const bool *changed);
	// Where the cursor lands on the hardware surface; false when none is drawn.
	bool cursorHardwareRect(SDL_Rect &r) const;
	// Uploads the listed hardware areas (all of it without a list) and renders the frame.
	void presentFrame(const SDL_Rect *areas, int count);
	// Whether this frame can go to the renderer unscaled: a renderer that redraws the window
	// each frame, the game shown with the plain enlargement, and nothing drawn over it that
	// only the scaled picture holds (focus frame, message, icon, a blended cursor).
	bool canPresentUnscaled() const;
	// Makes the game's and the cursor's textures; false when one cannot be made (the frame
	// then goes the scaled way).
	bool prepareUnscaled();
	// Uploads the listed game-screen areas (all of it without a list) into the game-sized
	// texture and renders it and the cursor to the window.
	void presentUnscaled(const SDL_Rect *areas, int count);
	// Scales the game screen and draws the cursor into the hardware surface, which unscaled
	// frames leave behind.
	void redrawHardwareSurface();
	// The cursor as the window shows it, in a texture; remade after blitCursor.
	bool updateCursorTexture();
	void destroyOwnTextures();

	// Output objects, owned.
	SDL_Surface *_hwScreen;
	SDL_Renderer *_renderer;
	SDL_Texture *_screenTexture;
	SDL_Surface *_screen;
	SDL_Surface *_tmpscreen;
	SDL_Surface *_overlayscreen;
	SDL_Surface *_tmpscreen2;
	SDL_Surface *_osdMessageSurface;
	SDL_Surface *_osdIconSurface;
	SDL_Surface *_mouseOrigSurface;
	SDL_Surface *_mouseSurface;

	Graphics::PixelFormat _screenFormat;
	Graphics::PixelFormat _cursorFormat;
	Graphics::PixelFormat _overlayFormat;
	SDL_Color *_currentPalette;
	SDL_Color *_cursorPalette;
	bool _cursorPaletteDisabled;
	Common::List<Graphics::PixelFormat> _supportedFormats;

	VideoState _videoMode, _oldVideoMode;
	TransactionMode _transactionMode;
	TransactionDetails _transactionDetails;

	const ScalerPluginObject *_scalerPlugin;
	Scaler *_scaler;
	Scaler *_mouseScaler;
	int _maxExtraPixels;
	int _extraPixels;
	bool _useOldSrc;

	int _screenChangeCount;
	bool _screenIsLocked;
	Graphics::Surface _framebuffer;

	enum { kMaxDirtyRects = 100 };
	SDL_Rect _dirtyRectList[kMaxDirtyRects];
	int _numDirtyRects;
	uint _paletteDirtyStart, _paletteDirtyEnd;
	bool _overlayWasVisibleForOldSource;
	bool _lastUpdatePresented;
	// The software renderer draws into the window's own surface, which keeps the last frame:
	// only the changed areas need converting into it. _windowPictureRect is where the last
	// whole frame went (empty when the window or a new texture holds none), _cursorHwRect the
	// last cursor.
	bool _rendererKeepsFrame;
	Common::Rect _windowPictureRect;
	int _windowOutputWidth, _windowOutputHeight; // the renderer's output then
	SDL_Rect _cursorHwRect;
	int _lastRenderedArea; // pixels the last frame converted into the window
	int _lastUploadPixels; // pixels of the hardware surface the last frame uploaded
	// The unscaled output: the game screen's texture (holding _tmpscreen's pixels while
	// _gameTextureCurrent), the cursor's.
	SDL_Texture *_gameTexture;
	SDL_Texture *_cursorTexture;
	bool _gameTextureCurrent;
	bool _cursorTextureStale;
	bool _lastFrameUnscaled;
	bool _hwScreenStale; // unscaled frames were presented since the hardware surface was drawn

	bool _enableFocusRectDebugCode;
	bool _enableFocusRect;
	Common::Rect _focusRect;

	struct MousePos {
		int16 w, h, hotX, hotY;
		int16 rW, rH, rHotX, rHotY;
		int16 vW, vH, vHotX, vHotY;
	} _mouseCurState;
	uint32 _mouseKeyColor;
	bool _disableMouseKeyColor;
	frac_t _cursorTargetScaleX, _cursorTargetScaleY;
	SDL_Rect _mouseLastRect, _mouseNextRect;

	uint8 _osdMessageAlpha;
	uint32 _osdMessageFadeStartTime;

	// The size asked of the display in fullscreen: the hardware size, or a mode of the
	// desired shape; the texture keeps the hardware size either way.
	int _displayModeWidth, _displayModeHeight;

	Common::Mutex _graphicsMutex;
};

#endif
