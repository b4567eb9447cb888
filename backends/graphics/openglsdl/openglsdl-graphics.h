#ifndef BACKENDS_GRAPHICS_OPENGLSDL_OPENGLSDL_GRAPHICS_H
#define BACKENDS_GRAPHICS_OPENGLSDL_OPENGLSDL_GRAPHICS_H

// The OpenGL output on SDL: asks SDL for a context of a fitting kind and pixel format, picks
// the window size from the game, the desktop and the remembered sizes, switches between
// window and fullscreen, shows finished frames and handles the graphics hotkeys.

#include "backends/graphics/opengl/opengl-graphics.h"
#include "backends/graphics/sdl/sdl-graphics.h"
#include "common/array.h"

#include <SDL.h>

class OpenGLSdlGraphicsManager : public OpenGL::OpenGLGraphicsManager, public SdlGraphicsManager {
public:
	OpenGLSdlGraphicsManager(SdlEventSource *eventSource, SdlWindow *window);
	~OpenGLSdlGraphicsManager() override;

	bool hasFeature(OSystem::Feature f) const override;
	void setFeatureState(OSystem::Feature f, bool enable) override;
	bool getFeatureState(OSystem::Feature f) const override;

	void initSize(uint w, uint h, const Graphics::PixelFormat *format = nullptr) override;
	void updateScreen() override;
	float getHiDPIScreenFactor() const override;

	bool notifyEvent(const Common::Event &event) override;
	void notifyVideoExpose() override { _forceRedraw = true; }
	void notifyResize(const int width, const int height) override;
	bool saveScreenshot(const Common::Path &filename) const override {
		return OpenGL::OpenGLGraphicsManager::saveScreenshot(filename);
	}
	using SdlGraphicsManager::saveScreenshot;
	void destroyingWindow() override;
	// Remembered window sizes are written before the output goes.
	void deactivateManager() override;
	bool canSwitchFullscreen() const override { return true; }

	struct VideoMode {
		int width, height;
	};
	const Common::Array<VideoMode> &getFullscreenModes() const { return _fullscreenModes; }
	int getWindowScale() const { return _windowScale; }
	OpenGL::ContextType getContextType() const { return _contextType; }
	bool hasContext() const { return _glContext != nullptr; }
	int getContextAntialiasing() const { return _contextAntialiasing; }
	// Whether remembered window sizes wait to be written.
	bool hasPendingSettings() const { return _settingsPending; }
	// Writes remembered window sizes now.
	void flushSettings();

protected:
	bool setupVideoMode(uint width, uint height, bool resizable, int antialiasing) override;
	void presentFrame() override;
	void handleResizeImpl(const int width, const int height) override;

	// Makes or updates the window and the context at that size; false when no candidate
	// format gave both.
	virtual bool setupWindowAndContext(int width, int height);
	virtual Common::Rect getDesktopResolution() const;
	// SDL_GL_CreateContext, with the attributes already set for the candidate format and
	// sample count.
	virtual SDL_GLContext createContext(SDL_Window *window, const Graphics::PixelFormat & /*format*/, int /*samples*/) {
		return SDL_GL_CreateContext(window);
	}
	virtual bool engineRunning() const { return ::engineIsRunning(); }
	virtual bool engineDrawsAnySize() const { return ::engineDrawsAnyResolution(); }
	// The drawable size of the window in pixels; 0 x 0 without one.
	virtual void getDrawableSize(int &width, int &height) const;
	// Drawable pixels per window unit as SDL reports them.
	virtual float windowDpiFactor() const;
	// Drawable pixels per window unit, within what can be meant: not a number, zero or
	// negative read as 1.
	float dpiFactor() const;
	// The remembered sizes go to the configuration file after a quiet second.
	void rememberSettings();

private:
	bool resizeByHotkey(bool larger);
	bool restoreAfterFailedResize(int oldScale, int oldFullscreenWidth, int oldFullscreenHeight);

	int _glContextProfileMask, _glContextMajor, _glContextMinor;
	OpenGL::ContextType _contextType;
	SDL_GLContext _glContext;
	bool _resizable;
	int _antialiasing;
	int _contextAntialiasing;
	// The count last asked for that the driver does not offer; 0 when none.
	int _unofferedAntialiasing;
	int _forcedFrameInterval;
	uint32 _lastForcedFrame;
	uint _requestedWidth, _requestedHeight;
	int _windowScale;
	bool _vsync;
	bool _fullscreen;
	Common::Array<VideoMode> _fullscreenModes;
	int _fullscreenWidth, _fullscreenHeight;
	bool _settingsPending;
	uint32 _settingsChangedAt;
};

#endif
