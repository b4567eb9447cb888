#ifndef BACKENDS_GRAPHICS_OPENGL_OPENGL_GRAPHICS_H
#define BACKENDS_GRAPHICS_OPENGL_OPENGL_GRAPHICS_H

// The platform-neutral OpenGL output: game screen, overlay, cursor and on-screen messages
// are texture surfaces drawn by one pipeline into the window's framebuffer. The platform
// creates the window and context (setupVideoMode) and shows finished frames (presentFrame).

#include "backends/graphics/running-engine.h"
#include "backends/graphics/windowed.h"
#include "common/path.h"
#include "common/ustr.h"
#include "graphics/opengl/framebuffer.h"
#include "graphics/opengl/opengl-sys.h"
#include "graphics/pixelformat.h"
#include "graphics/scalerplugin.h"

namespace Graphics {
class Font;
}
namespace OpenGL {

class Surface;
class Pipeline;
class LibRetroPipeline;
class Renderer3D;

// Bit of the graphics-mode flags: the game renders in 3D through OpenGL.
const uint kGfxModeRender3d = 1 << 0;

class OpenGLGraphicsManager : virtual public WindowedGraphicsManager {
public:
	OpenGLGraphicsManager();
	~OpenGLGraphicsManager() override;

	bool hasFeature(OSystem::Feature f) const override;
	void setFeatureState(OSystem::Feature f, bool enable) override;
	bool getFeatureState(OSystem::Feature f) const override;

	const OSystem::GraphicsMode *getSupportedGraphicsModes() const override;
	int getDefaultGraphicsMode() const override { return 0; }
	bool setGraphicsMode(int mode, uint flags = 0) override;
	int getGraphicsMode() const override { return _currentState.graphicsMode; }
	bool setShader(const Common::Path &fileName) override;
	const OSystem::GraphicsMode *getSupportedStretchModes() const override;
	int getDefaultStretchMode() const override { return kStretchModeFit; }
	bool setStretchMode(int mode) override;
	int getStretchMode() const override { return _stretchMode; }
	uint getDefaultScaler() const override;
	uint getDefaultScaleFactor() const override { return 1; }
	bool setScaler(uint mode, int factor) override;
	uint getScaler() const override { return _currentState.scalerIndex; }
	uint getScaleFactor() const override { return (uint)_currentState.scaleFactor; }

	Graphics::PixelFormat getScreenFormat() const override;
	Common::List<Graphics::PixelFormat> getSupportedFormats() const override;
	void initSize(uint width, uint height, const Graphics::PixelFormat *format = nullptr) override;
	int getScreenChangeID() const override { return _screenChangeID; }

	void beginGFXTransaction() override;
	OSystem::TransactionError endGFXTransaction() override;

	int16 getHeight() const override { return (int16)_currentState.gameHeight; }
	int16 getWidth() const override { return (int16)_currentState.gameWidth; }

	void setPalette(const byte *colors, uint start, uint num) override;
	void grabPalette(byte *colors, uint start, uint num) const override;

	void copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) override;
	Graphics::Surface *lockScreen() override;
	void unlockScreen() override;
	void fillScreen(uint32 col) override;
	void fillScreen(const Common::Rect &r, uint32 col) override;
	void updateScreen() override;
	void presentBuffer() override;
	void setFocusRectangle(const Common::Rect &) override {}
	void clearFocusRectangle() override {}

	void showOverlay(bool inGUI) override;
	void hideOverlay() override;
	Graphics::PixelFormat getOverlayFormat() const override;
	void clearOverlay() override;
	void grabOverlay(Graphics::Surface &surface) const override;
	void copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) override;
	int16 getOverlayHeight() const override;
	int16 getOverlayWidth() const override;

	void setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY, uint32 keycolor,
	                    const Graphics::PixelFormat *format = nullptr, const byte *mask = nullptr,
	                    frac_t scaleX = 1 << 16, frac_t scaleY = 1 << 16) override;
	void setCursorPalette(const byte *colors, uint start, uint num) override;

	void displayMessageOnOSD(const Common::U32String &msg) override;
	void displayActivityIconOnOSD(const Graphics::Surface *icon) override;

	// The window's picture as a 24-bit BMP; false for a file that cannot be written or a
	// window without area.
	bool saveScreenshot(const Common::Path &filename) const;
	using WindowedGraphicsManager::saveScreenshot;

	// The GL side of a texture format: false when GL cannot take the format as it is.
	bool getGLPixelFormat(const Graphics::PixelFormat &format, GLenum &glIntFormat, GLenum &glFormat,
	                      GLenum &glType) const;

	// Read access for callers that inspect the output.
	const Surface *getGameSurface() const { return _gameScreen; }
	const Surface *getOverlaySurface() const { return _overlay; }
	const Surface *getCursorSurface() const { return _cursor; }
	const Surface *getCursorMaskSurface() const { return _cursorMask; }
	const Surface *getOSDMessageSurface() const { return _osdMessageSurface; }
	const Surface *getOSDIconSurface() const { return _osdIconSurface; }
	uint8 getOSDMessageOpacity() const { return _osdMessageOpacity; }
	int getCursorHotXScaled() const { return _cursorHotXScaled; }
	int getCursorHotYScaled() const { return _cursorHotYScaled; }
	int getCursorHotX() const { return _cursorHotX; }
	int getCursorHotY() const { return _cursorHotY; }
	float getCursorDrawWidth() const { return _cursorDrawWidth; }
	float getCursorDrawHeight() const { return _cursorDrawHeight; }
	const Framebuffer *getTargetBuffer() const { return _targetBuffer; }
	const Pipeline *getPipeline() const { return _pipeline; }
	const Graphics::PixelFormat &getDefaultFormat() const { return _defaultFormat; }
	const Graphics::PixelFormat &getDefaultFormatAlpha() const { return _defaultFormatAlpha; }
	bool isInTransaction() const { return _transactionMode != kTransactionNone; }
	// Whether the last updateScreen drew a frame.
	bool lastUpdateDrew() const { return _lastUpdateDrew; }

protected:
	enum TransactionMode { kTransactionNone = 0, kTransactionActive = 1, kTransactionRollback = 2 };

	struct GfxState {
		GfxState();
		bool valid;
		uint gameWidth, gameHeight;
		Graphics::PixelFormat gameFormat;
		bool aspectRatioCorrection;
		int graphicsMode;
		uint flags;
		bool filtering;
		uint scalerIndex;
		int scaleFactor;
		Common::Path shader;
	};

	// Sets up a window for the request; the platform calls notifyContextCreate when it makes
	// a new context.
	virtual bool setupVideoMode(uint width, uint height, bool resizable, int antialiasing) = 0;
	virtual void presentFrame() = 0;

	bool gameNeedsAspectRatioCorrection() const override;
	int getGameRenderScale() const override { return _currentState.scaleFactor; }
	void recalculateDisplayAreas() override;
	void handleResizeImpl(const int width, const int height) override;
	virtual const Graphics::Font *getOsdFont() const;

	void notifyContextCreate(ContextType type, Framebuffer *target, const Graphics::PixelFormat &defaultFormat,
	                         const Graphics::PixelFormat &defaultFormatAlpha);
	void notifyContextDestroy();

	// A new texture surface of the kind the format and the context call for; null when none fits.
	Surface *createSurface(const Graphics::PixelFormat &format, bool wantAlpha = false, bool wantScaler = false,
	                       bool wantMask = false);
	// The texture format a converting surface turns palette indices into.
	const Graphics::PixelFormat &paletteTextureFormat(bool wantAlpha) const;
	bool loadShader(const Common::Path &fileName);
	void updateLinearFiltering();
	void updateCursorPalette();
	void recalculateCursorScaling();
	const ScalerPluginObject *scalerPluginAt(uint index) const;
	bool engineDrawsAnySize() const;
	bool hasRenderer3D() const { return _renderer3d != nullptr; }

	// Draws everything into the target; presents only when asked.
	void drawFrame();
	void drawCursor();
	void buildOSDMessage();

	GfxState _currentState, _oldState;
	TransactionMode _transactionMode;
	int _screenChangeID;
	int _stretchMode;
	int16 _shakeOffsetScaledX, _shakeOffsetScaledY;

	Pipeline *_pipeline;
	// The same object as _pipeline when that is the shader-preset pipeline, else null.
	LibRetroPipeline *_libretroPipeline;
	Graphics::PixelFormat _defaultFormat, _defaultFormatAlpha;
	Framebuffer *_targetBuffer;
	Surface *_gameScreen;
	Renderer3D *_renderer3d;
	byte _gamePalette[3 * 256];
	Surface *_overlay;

	Surface *_cursor, *_cursorMask;
	int _cursorHotX, _cursorHotY;
	int _cursorHotXScaled, _cursorHotYScaled;
	float _cursorDrawWidth, _cursorDrawHeight;
	float _cursorScaleX, _cursorScaleY;
	uint32 _cursorKeyColor;
	bool _cursorKeyEnabled;
	bool _cursorPaletteOn;
	byte _cursorPalette[3 * 256];

	bool _osdMessagePending;
	Common::U32String _osdMessageText;
	Surface *_osdMessageSurface;
	Surface *_osdIconSurface;
	uint8 _osdMessageOpacity;
	int32 _osdMessageFadeStart;

	bool _lastUpdateDrew;
	// The shader preset last warned about, so one setting warns once.
	Common::Path _warnedShader;

	const ScalerPluginArray &_scalerPlugins;
};

} // namespace OpenGL

#endif
