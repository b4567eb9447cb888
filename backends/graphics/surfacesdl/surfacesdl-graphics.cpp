#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"

#include "common/config-manager.h"
#include "common/file.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/blit.h"
#include "graphics/font.h"
#include "graphics/fontman.h"
#include "graphics/scaler/aspect.h"
#include "image/bmp.h"

#include <cstring>

static const OSystem::GraphicsMode kGraphicsModes[] = {{"surfacesdl", "SDL Surface", 0}, {nullptr, nullptr, 0}};

static const OSystem::GraphicsMode kStretchModes[] = {
    {"center", _s("Center"), kStretchModeCenter},
    {"pixel-perfect", _s("Pixel-perfect scaling"), kStretchModePixelPerfect},
    {"fit", _s("Fit to window"), kStretchModeFit},
    {"stretch", _s("Stretch to window"), kStretchModeStretch},
    {"fit_force_aspect", _s("Fit to window (4:3)"), kStretchModeFitForceAspect},
    {nullptr, nullptr, 0}};

namespace {

uint32 maskOf(uint8 loss, uint8 shift) {
	return loss >= 8 ? 0 : (uint32)((0xFF >> loss) << shift);
}

SDL_Surface *createSurface(int w, int h, const Graphics::PixelFormat &f) {
	return SDL_CreateRGBSurface(0, w, h, f.bytesPerPixel * 8, maskOf(f.rLoss, f.rShift), maskOf(f.gLoss, f.gShift),
	                            maskOf(f.bLoss, f.bShift), maskOf(f.aLoss, f.aShift));
}

SDL_Surface *createSurfaceLike(int w, int h, const SDL_Surface *like) {
	const SDL_PixelFormat *f = like->format;
	return SDL_CreateRGBSurface(0, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

void freeSurface(SDL_Surface *&s) {
	if (s)
		SDL_FreeSurface(s);
	s = nullptr;
}

bool sameVideoMode(const Graphics::PixelFormat &a, const Graphics::PixelFormat &b) {
	return a == b;
}

void lockOrDie(SDL_Surface *s) {
	if (SDL_LockSurface(s) != 0)
		error("SDL_LockSurface failed: %s", SDL_GetError());
}

void blitOrDie(SDL_Surface *src, SDL_Rect *srcRect, SDL_Surface *dst, SDL_Rect *dstRect) {
	if (SDL_BlitSurface(src, srcRect, dst, dstRect) != 0)
		error("SDL_BlitSurface failed: %s", SDL_GetError());
}

// A setting that is not there reads as off.
bool confBool(const char *key) {
	return !ConfMan.get(key).empty() && ConfMan.getBool(key);
}

bool modeInTable(const OSystem::GraphicsMode *table, int id) {
	for (const OSystem::GraphicsMode *m = table; m->name; ++m)
		if (m->id == id)
			return true;
	return false;
}

// Cuts a copy of w x h pixels at (x, y) to a bw x bh target, moving the source pointer
// along; false when nothing is left.
bool clipCopy(const byte *&src, int pitch, int bpp, int &x, int &y, int &w, int &h, int bw, int bh) {
	if (x < 0) {
		w += x;
		src -= x * bpp;
		x = 0;
	}
	if (y < 0) {
		h += y;
		src -= (ptrdiff_t)y * pitch;
		y = 0;
	}
	w = MIN(w, bw - x);
	h = MIN(h, bh - y);
	return w > 0 && h > 0;
}

// Stores RGB triplets as opaque entries; entries past the 256th are ignored.
void storePalette(SDL_Color *palette, const byte *colors, uint start, uint num) {
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	for (uint i = 0; i < num; ++i) {
		SDL_Color &c = palette[start + i];
		c.r = colors[i * 3];
		c.g = colors[i * 3 + 1];
		c.b = colors[i * 3 + 2];
		c.a = 255;
	}
}

Graphics::Surface describe(SDL_Surface *s, const Graphics::PixelFormat &format) {
	Graphics::Surface out;
	out.init((int16)s->w, (int16)s->h, (int16)s->pitch, s->pixels, format);
	return out;
}

} // namespace

SurfaceSdlGraphicsManager::SurfaceSdlGraphicsManager(SdlEventSource *source, SdlWindow *window)
    : SdlGraphicsManager(source, window), _hwScreen(nullptr), _renderer(nullptr), _screenTexture(nullptr),
      _screen(nullptr), _tmpscreen(nullptr), _overlayscreen(nullptr), _tmpscreen2(nullptr), _osdMessageSurface(nullptr),
      _osdIconSurface(nullptr), _mouseOrigSurface(nullptr), _mouseSurface(nullptr),
      _screenFormat(Graphics::PixelFormat::createFormatCLUT8()),
      _cursorFormat(Graphics::PixelFormat::createFormatCLUT8()),
      _overlayFormat(Graphics::PixelFormat::createFormatRGB565()), _cursorPaletteDisabled(true),
      _transactionMode(kTransactionNone), _scalerPlugin(nullptr), _scaler(nullptr), _mouseScaler(nullptr),
      _maxExtraPixels(0), _extraPixels(0), _useOldSrc(false), _screenChangeCount(0), _screenIsLocked(false),
      _numDirtyRects(0), _paletteDirtyStart(0), _paletteDirtyEnd(0), _overlayWasVisibleForOldSource(false),
      _lastUpdatePresented(false), _enableFocusRectDebugCode(false), _enableFocusRect(false), _mouseKeyColor(0),
      _disableMouseKeyColor(false), _cursorTargetScaleX(0), _cursorTargetScaleY(0), _osdMessageAlpha(0),
      _osdMessageFadeStartTime(0), _displayModeWidth(0), _displayModeHeight(0) {
	_currentPalette = (SDL_Color *)calloc(256, sizeof(SDL_Color));
	_cursorPalette = (SDL_Color *)calloc(256, sizeof(SDL_Color));
	memset(&_transactionDetails, 0, sizeof(_transactionDetails));
	memset(&_mouseCurState, 0, sizeof(_mouseCurState));
	memset(&_mouseLastRect, 0, sizeof(_mouseLastRect));
	memset(&_mouseNextRect, 0, sizeof(_mouseNextRect));
	memset(_dirtyRectList, 0, sizeof(_dirtyRectList));

	_videoMode.setup = false;
	if (ConfMan.hasKey("use_sdl_debug_focusrect"))
		_enableFocusRectDebugCode = ConfMan.getBool("use_sdl_debug_focusrect");
	_videoMode.aspectRatioCorrection = confBool("aspect_ratio");
	_videoMode.desiredAspectRatio = getDesiredAspectRatio();
	_videoMode.fullscreen = confBool("fullscreen");
	_videoMode.filtering = confBool("filtering");
	_videoMode.vsync = confBool("vsync");
	_videoMode.mode = 0;
	_videoMode.stretchMode = kStretchModeFit;
	_maxExtraPixels = (int)getMaxScalerExtraPixels();
	_videoMode.scalerIndex = findScalerPluginIndex("normal");
	_videoMode.scaleFactor = 2;
	_videoMode.screenWidth = _videoMode.screenHeight = 0;
	_videoMode.overlayWidth = _videoMode.overlayHeight = 0;
	_videoMode.hardwareWidth = _videoMode.hardwareHeight = 0;
	_videoMode.format = Graphics::PixelFormat::createFormatCLUT8();
	_oldVideoMode = _videoMode;
	detectSupportedFormats();
}

SurfaceSdlGraphicsManager::~SurfaceSdlGraphicsManager() {
	unloadGFXMode();
	delete _scaler;
	delete _mouseScaler;
	if (_mouseSurface == _mouseOrigSurface)
		_mouseSurface = nullptr;
	freeSurface(_mouseOrigSurface);
	freeSurface(_mouseSurface);
	free(_currentPalette);
	free(_cursorPalette);
}

// --- Features and modes

bool SurfaceSdlGraphicsManager::hasFeature(OSystem::Feature f) const {
	// 6 and 7 have no name yet; they are reported as supported all the same.
	switch ((int)f) {
		case OSystem::kFeatureFullscreen:
		case OSystem::kFeatureAspectCorrection:
		case OSystem::kFeatureLinearFiltering:
		case OSystem::kFeatureStretchModes:
		case OSystem::kFeatureCursorPalette:
		case 6:
		case 7:
		case OSystem::kFeatureIconifyWindow:
		case OSystem::kFeatureVerticalSync:
		case OSystem::kFeatureScalerPlugins:
		case OSystem::kFeatureScreenRotation:
			return true;
		default:
			return false;
	}
}

bool SurfaceSdlGraphicsManager::getFeatureState(OSystem::Feature f) const {
	switch (f) {
		case OSystem::kFeatureFullscreen:
			return _videoMode.fullscreen;
		case OSystem::kFeatureAspectCorrection:
			return _videoMode.aspectRatioCorrection;
		case OSystem::kFeatureLinearFiltering:
			return _videoMode.filtering;
		case OSystem::kFeatureCursorPalette:
			return !_cursorPaletteDisabled;
		case OSystem::kFeatureVerticalSync:
			return _videoMode.vsync;
		default:
			return false;
	}
}

void SurfaceSdlGraphicsManager::setFeatureState(OSystem::Feature f, bool enable) {
	const bool inTransaction = _transactionMode == kTransactionActive;
	// Fullscreen and vsync change only inside a transaction, on a system that offers them,
	// and need the mode to be set up again.
	auto setHotswapFlag = [&](bool VideoState::*flag) {
		if (!inTransaction || !g_system || !g_system->hasFeature(f))
			return;
		if (_oldVideoMode.setup && _oldVideoMode.*flag == enable)
			return;
		Common::StackLock lock(_graphicsMutex);
		_videoMode.*flag = enable;
		_transactionDetails.needHotswap = true;
	};
	switch (f) {
		case OSystem::kFeatureFullscreen:
			setHotswapFlag(&VideoState::fullscreen);
			break;
		case OSystem::kFeatureAspectCorrection:
			if (inTransaction)
				setAspectRatioCorrection(enable);
			break;
		case OSystem::kFeatureLinearFiltering:
			if (!inTransaction || (_oldVideoMode.setup && _oldVideoMode.filtering == enable))
				return;
			{
				Common::StackLock lock(_graphicsMutex);
				_videoMode.filtering = enable;
				_transactionDetails.filterChanged = true;
			}
			break;
		case OSystem::kFeatureVerticalSync:
			setHotswapFlag(&VideoState::vsync);
			break;
		case OSystem::kFeatureCursorPalette:
			_cursorPaletteDisabled = !enable;
			blitCursor();
			break;
		case OSystem::kFeatureIconifyWindow:
			if (enable && _window && _window->getSDLWindow())
				SDL_MinimizeWindow(_window->getSDLWindow());
			break;
		default:
			break;
	}
}

void SurfaceSdlGraphicsManager::setAspectRatioCorrection(bool enable) {
	Common::StackLock lock(_graphicsMutex);
	if (_oldVideoMode.setup && _oldVideoMode.aspectRatioCorrection == enable)
		return;
	_videoMode.aspectRatioCorrection = enable;
	_transactionDetails.needHotswap = true;
}

const OSystem::GraphicsMode *SurfaceSdlGraphicsManager::getSupportedGraphicsModes() const {
	return kGraphicsModes;
}

bool SurfaceSdlGraphicsManager::setGraphicsMode(int mode, uint) {
	Common::StackLock lock(_graphicsMutex);
	assert(_transactionMode == kTransactionActive);
	if (_oldVideoMode.setup && _oldVideoMode.mode == mode)
		return true;
	if (!modeInTable(kGraphicsModes, mode)) {
		warning("unknown mode %d", mode);
		return false;
	}
	_videoMode.mode = mode;
	_transactionDetails.needUpdatescreen = true;
	return true;
}

int SurfaceSdlGraphicsManager::getGraphicsMode() const {
	return _videoMode.mode;
}

const OSystem::GraphicsMode *SurfaceSdlGraphicsManager::getSupportedStretchModes() const {
	return kStretchModes;
}

bool SurfaceSdlGraphicsManager::setStretchMode(int mode) {
	Common::StackLock lock(_graphicsMutex);
	assert(_transactionMode == kTransactionActive);
	if (_oldVideoMode.setup && _oldVideoMode.stretchMode == mode)
		return true;
	if (!modeInTable(kStretchModes, mode)) {
		warning("unknown stretch mode %d", mode);
		return false;
	}
	_videoMode.stretchMode = mode;
	_transactionDetails.needUpdatescreen = true;
	_transactionDetails.needDisplayResize = true;
	return true;
}

int SurfaceSdlGraphicsManager::getStretchMode() const {
	return _videoMode.stretchMode;
}

uint SurfaceSdlGraphicsManager::getDefaultScaler() const {
	return findScalerPluginIndex("normal");
}

const ScalerPluginObject *SurfaceSdlGraphicsManager::scalerPluginAt(uint index) const {
	const ScalerPluginArray &plugins = getScalerPlugins();
	assert(index < plugins.size());
	return plugins[index];
}

bool SurfaceSdlGraphicsManager::setScaler(uint mode, int factor) {
	Common::StackLock lock(_graphicsMutex);
	assert(_transactionMode == kTransactionActive);
	if (factor == -1)
		factor = (int)getDefaultScaleFactor();
	if (_oldVideoMode.setup && _oldVideoMode.scalerIndex == mode && _oldVideoMode.scaleFactor == factor)
		return true;
	const ScalerPluginObject *plugin = scalerPluginAt(mode);
	int newFactor = factor;
	if (!plugin->supportsFactor((uint)factor))
		newFactor = plugin->supportsFactor((uint)_videoMode.scaleFactor) ? _videoMode.scaleFactor
		                                                                 : (int)plugin->getDefaultFactor();
	if (_oldVideoMode.setup && _oldVideoMode.scaleFactor != newFactor && newFactor == factor)
		_transactionDetails.needHotswap = true;
	_transactionDetails.needUpdatescreen = true;
	_videoMode.scalerIndex = mode;
	_videoMode.scaleFactor = newFactor;
	return true;
}

uint SurfaceSdlGraphicsManager::getScaler() const {
	assert(_transactionMode == kTransactionNone);
	return _videoMode.scalerIndex;
}

uint SurfaceSdlGraphicsManager::getScaleFactor() const {
	assert(_transactionMode == kTransactionNone);
	return (uint)_videoMode.scaleFactor;
}

Common::List<Graphics::PixelFormat> SurfaceSdlGraphicsManager::getSupportedFormats() const {
	assert(!_supportedFormats.empty());
	return _supportedFormats;
}

SurfaceSdlGraphicsManager::AspectRatio SurfaceSdlGraphicsManager::getDesiredAspectRatio() {
	const Common::String ratio = ConfMan.get("desired_screen_aspect_ratio");
	if (ratio.equalsIgnoreCase("4/3"))
		return AspectRatio(4, 3);
	if (ratio.equalsIgnoreCase("16/9"))
		return AspectRatio(16, 9);
	if (ratio.equalsIgnoreCase("16/10"))
		return AspectRatio(16, 10);
	return AspectRatio();
}

// --- Transactions

void SurfaceSdlGraphicsManager::beginGFXTransaction() {
	assert(_transactionMode == kTransactionNone);
	_transactionMode = kTransactionActive;
	memset(&_transactionDetails, 0, sizeof(_transactionDetails));
	_oldVideoMode = _videoMode;
}

void SurfaceSdlGraphicsManager::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	assert(_transactionMode == kTransactionActive);
	_gameScreenShakeXOffset = 0;
	_gameScreenShakeYOffset = 0;
	if (width == 0 || height == 0)
		getDefaultResolution(width, height);
	Graphics::PixelFormat f = Graphics::PixelFormat::createFormatCLUT8();
	if (format) {
		assert(format->bytesPerPixel > 0);
		f = *format;
	}
	if (!sameVideoMode(f, _videoMode.format)) {
		_videoMode.format = f;
		_screenFormat = f;
		_transactionDetails.formatChanged = true;
	}
	if ((int)width != _videoMode.screenWidth || (int)height != _videoMode.screenHeight) {
		int factor = ConfMan.getInt("scale_factor");
		if (factor <= 0)
			factor = (int)getDefaultScaleFactor();
		uint scaler = _videoMode.scalerIndex;
		if (usesDefaultScaler() && width > 320) {
			factor = MAX(1, (int)((uint)factor * 320 / width));
			if (!scalerPluginAt(scaler)->supportsFactor((uint)factor))
				scaler = findScalerPluginIndex("normal");
		}
		setScaler(scaler, factor);
	}
	_transactionDetails.sizeChanged = true;
	_videoMode.screenWidth = (int)width;
	_videoMode.screenHeight = (int)height;
}

OSystem::TransactionError SurfaceSdlGraphicsManager::endGFXTransaction() {
	int errors = OSystem::kTransactionSuccess;
	assert(_transactionMode != kTransactionNone);

	if (_transactionMode == kTransactionRollback) {
		if (_videoMode.mode != _oldVideoMode.mode) {
			errors |= OSystem::kTransactionModeFailed;
			_videoMode.mode = _oldVideoMode.mode;
		}
		if (_videoMode.fullscreen != _oldVideoMode.fullscreen) {
			errors |= OSystem::kTransactionFullscreenFailed;
			_videoMode.fullscreen = _oldVideoMode.fullscreen;
		}
		if (_videoMode.aspectRatioCorrection != _oldVideoMode.aspectRatioCorrection) {
			errors |= OSystem::kTransactionAspectFailed;
			_videoMode.aspectRatioCorrection = _oldVideoMode.aspectRatioCorrection;
		}
		if (_videoMode.scalerIndex != _oldVideoMode.scalerIndex ||
		    _videoMode.scaleFactor != _oldVideoMode.scaleFactor) {
			errors |= OSystem::kTransactionModeFailed;
			_videoMode.scalerIndex = _oldVideoMode.scalerIndex;
			_videoMode.scaleFactor = _oldVideoMode.scaleFactor;
		}
		if (_videoMode.stretchMode != _oldVideoMode.stretchMode) {
			errors |= OSystem::kTransactionStretchFailed;
			_videoMode.stretchMode = _oldVideoMode.stretchMode;
		}
		if (_videoMode.vsync != _oldVideoMode.vsync) {
			errors |= OSystem::kTransactionVSyncFailed;
			_videoMode.vsync = _oldVideoMode.vsync;
		}
		if (_videoMode.filtering != _oldVideoMode.filtering) {
			errors |= OSystem::kTransactionFilteringFailed;
			_videoMode.filtering = _oldVideoMode.filtering;
		}
		if (!(_videoMode.format == _oldVideoMode.format)) {
			errors |= OSystem::kTransactionFormatNotSupported;
			_videoMode.format = _oldVideoMode.format;
			_screenFormat = _videoMode.format;
		}
		if (_videoMode.screenWidth != _oldVideoMode.screenWidth ||
		    _videoMode.screenHeight != _oldVideoMode.screenHeight) {
			errors |= OSystem::kTransactionSizeChangeFailed;
			_videoMode.screenWidth = _oldVideoMode.screenWidth;
			_videoMode.screenHeight = _oldVideoMode.screenHeight;
			_videoMode.overlayWidth = _oldVideoMode.overlayWidth;
			_videoMode.overlayHeight = _oldVideoMode.overlayHeight;
		}
		_oldVideoMode.setup = false;
	}

	bool failed = false;
	if (_transactionDetails.sizeChanged || _transactionDetails.formatChanged) {
		unloadGFXMode();
		if (!loadGFXMode()) {
			failed = true;
		} else {
			setGraphicsModeIntern();
			clearOverlay();
			++_screenChangeCount;
			_videoMode.setup = true;
		}
	} else if (_transactionDetails.needHotswap) {
		setGraphicsModeIntern();
		if (!hotswapGFXMode()) {
			failed = true;
		} else {
			++_screenChangeCount;
			_videoMode.setup = true;
			if (_transactionDetails.needDisplayResize)
				recalculateDisplayAreas();
			if (_transactionDetails.needUpdatescreen)
				internUpdateScreen();
		}
	} else if (_transactionDetails.filterChanged) {
		setGraphicsModeIntern();
		recreateScreenTexture();
		if (_transactionDetails.needDisplayResize)
			recalculateDisplayAreas();
		internUpdateScreen();
	} else if (_transactionDetails.needUpdatescreen) {
		setGraphicsModeIntern();
		if (_transactionDetails.needDisplayResize)
			recalculateDisplayAreas();
		internUpdateScreen();
	}

	if (failed && _oldVideoMode.setup) {
		_transactionMode = kTransactionRollback;
		errors |= endGFXTransaction();
	}
	_transactionMode = kTransactionNone;
	return (OSystem::TransactionError)errors;
}

// --- Loading the output

void SurfaceSdlGraphicsManager::setupHardwareSize() {
	_videoMode.overlayWidth = _videoMode.screenWidth * _videoMode.scaleFactor;
	_videoMode.overlayHeight = _videoMode.screenHeight * _videoMode.scaleFactor;
	if (_videoMode.screenHeight != 200 && _videoMode.screenHeight != 400)
		_videoMode.aspectRatioCorrection = false;
	_videoMode.hardwareWidth = _videoMode.overlayWidth;
	_videoMode.hardwareHeight = _videoMode.overlayHeight;
	if (_videoMode.aspectRatioCorrection) {
		const int h = _videoMode.screenHeight * _videoMode.scaleFactor;
		_videoMode.overlayHeight = _videoMode.hardwareHeight = h + (h + 1) / 5;
	}
}

bool SurfaceSdlGraphicsManager::loadGFXMode() {
	_forceRedraw = true;
	setupHardwareSize();

	_screen = createSurface(_videoMode.screenWidth, _videoMode.screenHeight, _screenFormat);
	if (!_screen)
		error("allocating _screen failed");
	SDL_SetSurfaceBlendMode(_screen, SDL_BLENDMODE_NONE);
	if (_screen->format->palette)
		SDL_SetPaletteColors(_screen->format->palette, _currentPalette, 0, 256);

	_displayModeWidth = _videoMode.hardwareWidth;
	_displayModeHeight = _videoMode.hardwareHeight;
	if (_videoMode.fullscreen) {
		// The desired shape picks the display mode only: the picture keeps the scaled size,
		// so that the texture holds the whole game instead of a corner of it.
		fixupResolutionForAspectRatio(_videoMode.desiredAspectRatio, _displayModeWidth, _displayModeHeight);
	}
	_hwScreen = SDL_SetVideoMode(_videoMode.hardwareWidth, _videoMode.hardwareHeight, 16,
	                             _videoMode.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
	detectSupportedFormats();

	if (!_hwScreen) {
		if (_oldVideoMode.setup)
			return false;
		// Without a first mode there is nothing to fall back to: end with a failure status.
		error("SDL_SetVideoMode says we can't switch to that mode (%s)", SDL_GetError());
	}

	const int border = _maxExtraPixels;
	_tmpscreen =
	    createSurfaceLike(_videoMode.screenWidth + 2 * border, _videoMode.screenHeight + 2 * border, _hwScreen);
	if (!_tmpscreen)
		error("allocating _tmpscreen failed");
	if (_useOldSrc && _scaler)
		_scaler->setSource((const byte *)_tmpscreen->pixels, _tmpscreen->pitch, _videoMode.screenWidth,
		                   _videoMode.screenHeight, border);

	_overlayscreen = createSurfaceLike(_videoMode.overlayWidth, _videoMode.overlayHeight, _hwScreen);
	if (!_overlayscreen)
		error("allocating _overlayscreen failed");
	_overlayFormat = convertSDLPixelFormat(_overlayscreen->format);

	_tmpscreen2 =
	    createSurfaceLike(_videoMode.overlayWidth + 2 * border, _videoMode.overlayHeight + 2 * border, _hwScreen);
	if (!_tmpscreen2)
		error("allocating _tmpscreen2 failed");
	return true;
}

SDL_Renderer *SurfaceSdlGraphicsManager::createRenderer(SDL_Window *window, uint32 flags) {
	return SDL_CreateRenderer(window, -1, flags);
}

SDL_Surface *SurfaceSdlGraphicsManager::SDL_SetVideoMode(int width, int height, int bpp, uint32 flags) {
	(void)bpp;
	if (_screenTexture)
		SDL_DestroyTexture(_screenTexture);
	_screenTexture = nullptr;
	if (_renderer)
		SDL_DestroyRenderer(_renderer);
	_renderer = nullptr;

	const uint32 windowFlags =
	    (flags & SDL_WINDOW_FULLSCREEN) ? (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE) : SDL_WINDOW_RESIZABLE;
	const bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
	if (!createOrUpdateWindow(fullscreen ? _displayModeWidth : width, fullscreen ? _displayModeHeight : height,
	                          windowFlags))
		return nullptr;

	_renderer = createRenderer(_window->getSDLWindow(), _videoMode.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
	if (!_renderer && _videoMode.vsync) {
		warning("SDL_SetVideoMode: SDL_CreateRenderer() failed with VSYNC option, retrying without it...");
		_videoMode.vsync = false;
		_renderer = createRenderer(_window->getSDLWindow(), 0);
	}
	if (!_renderer)
		return nullptr;

	int dw = 0, dh = 0;
	SDL_GL_GetDrawableSize(_window->getSDLWindow(), &dw, &dh);
	_windowWidth = dw;
	_windowHeight = dh;
	handleResizeImpl(dw, dh);

	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, _videoMode.filtering ? "linear" : "nearest");
	_screenTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
	if (!_screenTexture) {
		SDL_DestroyRenderer(_renderer);
		_renderer = nullptr;
		return nullptr;
	}
	SDL_Surface *screen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
	if (!screen) {
		SDL_DestroyTexture(_screenTexture);
		_screenTexture = nullptr;
		SDL_DestroyRenderer(_renderer);
		_renderer = nullptr;
	}
	return screen;
}

void SurfaceSdlGraphicsManager::recreateScreenTexture() {
	if (!_renderer)
		return;
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, _videoMode.filtering ? "linear" : "nearest");
	SDL_Texture *texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
	                                         _videoMode.hardwareWidth, _videoMode.hardwareHeight);
	if (!texture)
		return;
	if (_screenTexture)
		SDL_DestroyTexture(_screenTexture);
	_screenTexture = texture;
}

void SurfaceSdlGraphicsManager::unloadGFXMode() {
	freeSurface(_screen);
	if (_screenTexture)
		SDL_DestroyTexture(_screenTexture);
	_screenTexture = nullptr;
	if (_renderer)
		SDL_DestroyRenderer(_renderer);
	_renderer = nullptr;
	freeSurface(_hwScreen);
	freeSurface(_tmpscreen);
	freeSurface(_tmpscreen2);
	freeSurface(_overlayscreen);
	freeSurface(_osdMessageSurface);
	freeSurface(_osdIconSurface);
	_osdMessageAlpha = 0;
}

bool SurfaceSdlGraphicsManager::hotswapGFXMode() {
	if (!_screen)
		return false;
	SDL_Surface *oldScreen = _screen, *oldOverlay = _overlayscreen;
	_screen = nullptr;
	_overlayscreen = nullptr;
	freeSurface(_hwScreen);
	freeSurface(_tmpscreen);
	freeSurface(_tmpscreen2);
	if (!loadGFXMode()) {
		unloadGFXMode();
		_screen = oldScreen;
		_overlayscreen = oldOverlay;
		return false;
	}
	if (_screen->format->palette)
		SDL_SetPaletteColors(_screen->format->palette, _currentPalette, 0, 256);
	SDL_SetSurfaceBlendMode(oldScreen, SDL_BLENDMODE_NONE);
	SDL_SetSurfaceBlendMode(oldOverlay, SDL_BLENDMODE_NONE);
	blitOrDie(oldScreen, nullptr, _screen, nullptr);
	blitOrDie(oldOverlay, nullptr, _overlayscreen, nullptr);
	SDL_FreeSurface(oldScreen);
	SDL_FreeSurface(oldOverlay);
	// The scaler follows the mode now loaded: after a rollback the factor set before the
	// failed load would otherwise write past the smaller surfaces.
	setGraphicsModeIntern();
	internUpdateScreen();
	return true;
}

void SurfaceSdlGraphicsManager::setGraphicsModeIntern() {
	Common::StackLock lock(_graphicsMutex);
	if (!_screen || !_hwScreen)
		return;
	const ScalerPluginObject *plugin = scalerPluginAt(_videoMode.scalerIndex);
	if (plugin != _scalerPlugin || _transactionDetails.formatChanged || !_scaler) {
		delete _scaler;
		_scalerPlugin = plugin;
		_scaler = plugin->createInstance(convertSDLPixelFormat(_hwScreen->format));
		if (_mouseScaler) {
			delete _mouseScaler;
			_mouseScaler = plugin->createInstance(_cursorFormat);
		}
	}
	_scaler->setFactor((uint)_videoMode.scaleFactor);
	_extraPixels = (int)plugin->extraPixels();
	_useOldSrc = plugin->useOldSource();
	if (_useOldSrc) {
		_scaler->enableSource(true);
		_scaler->setSource((const byte *)_tmpscreen->pixels, _tmpscreen->pitch, _videoMode.screenWidth,
		                   _videoMode.screenHeight, _maxExtraPixels);
	}
	_forceRedraw = true;
	blitCursor();
}

void SurfaceSdlGraphicsManager::handleResizeImpl(const int width, const int height) {
	SdlGraphicsManager::handleResizeImpl(width, height);
	recalculateDisplayAreas();
}

Graphics::PixelFormat SurfaceSdlGraphicsManager::convertSDLPixelFormat(const SDL_PixelFormat *in) {
	Graphics::PixelFormat out;
	out.bytesPerPixel = in->BytesPerPixel;
	if (in->BytesPerPixel == 1 && in->palette)
		return Graphics::PixelFormat::createFormatCLUT8();
	out.rLoss = in->Rloss;
	out.gLoss = in->Gloss;
	out.bLoss = in->Bloss;
	out.aLoss = in->Aloss;
	out.rShift = in->Rshift;
	out.gShift = in->Gshift;
	out.bShift = in->Bshift;
	out.aShift = in->Ashift;
	return out;
}

void SurfaceSdlGraphicsManager::detectSupportedFormats() {
	_supportedFormats.clear();
	Graphics::PixelFormat hw = Graphics::PixelFormat::createFormatCLUT8();
	if (_hwScreen) {
		hw = convertSDLPixelFormat(_hwScreen->format);
		_supportedFormats.push_back(hw);
	}
	const Graphics::PixelFormat groups[2][8] = {
	    {Graphics::PixelFormat::createFormatRGBA8888(), Graphics::PixelFormat::createFormatARGB8888(),
	     Graphics::PixelFormat::createFormatRGB888(), Graphics::PixelFormat::createFormatRGB565(),
	     Graphics::PixelFormat::createFormatARGB1555(), Graphics::PixelFormat::createFormatRGB555(),
	     Graphics::PixelFormat(2, 4, 4, 4, 4, 12, 8, 4, 0), Graphics::PixelFormat(2, 4, 4, 4, 4, 8, 4, 0, 12)},
	    {Graphics::PixelFormat::createFormatABGR8888(), Graphics::PixelFormat::createFormatBGRA8888(),
	     Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0), Graphics::PixelFormat::createFormatBGR565(),
	     Graphics::PixelFormat::createFormatABGR1555(), Graphics::PixelFormat::createFormatBGR555(),
	     Graphics::PixelFormat(2, 4, 4, 4, 4, 0, 4, 8, 12), Graphics::PixelFormat(2, 4, 4, 4, 4, 4, 8, 12, 0)}};
	for (int g = 0; g < 2; ++g)
		for (int i = 0; i < 8; ++i) {
			const Graphics::PixelFormat &f = groups[g][i];
			if (f == hw || f.bytesPerPixel > hw.bytesPerPixel)
				continue;
			_supportedFormats.push_back(f);
		}
	_supportedFormats.push_back(Graphics::PixelFormat::createFormatCLUT8());
}

void SurfaceSdlGraphicsManager::fixupResolutionForAspectRatio(AspectRatio desired, int &width, int &height) const {
	assert(&width != &height);
	if (desired.isAuto())
		return;
	const int display = _window ? _window->getDisplayIndex() : 0;
	const int modes = SDL_GetNumDisplayModes(display);
	int bestW = 0, bestH = 0;
	uint64 bestExcess = ~(uint64)0;
	bool found = false;
	for (int i = 0; i < modes; ++i) {
		SDL_DisplayMode mode;
		if (SDL_GetDisplayMode(display, i, &mode) != 0)
			continue;
		if (mode.w < width || mode.h < height)
			continue;
		if ((int64)desired.kw * mode.h != (int64)desired.kh * mode.w)
			continue;
		const uint64 excess = (uint64)mode.w * mode.h - (uint64)width * height;
		if (excess <= bestExcess) {
			bestExcess = excess;
			bestW = mode.w;
			bestH = mode.h;
			found = true;
		}
	}
	if (!found) {
		warning("Unable to enforce the desired aspect ratio");
		return;
	}
	width = bestW;
	height = bestH;
}

// --- Screen and palette

void SurfaceSdlGraphicsManager::copyRectToScreen(const void *buf, int pitch, int x, int y, int w, int h) {
	assert(_transactionMode == kTransactionNone);
	assert(buf);
	if (!_screen) {
		warning("SurfaceSdlGraphicsManager::copyRectToScreen: _screen == NULL");
		return;
	}
	Common::StackLock lock(_graphicsMutex);
	const int bpp = _screen->format->BytesPerPixel;
	const byte *src = (const byte *)buf;
	// Parts outside the screen are cut off, not written past it.
	if (!clipCopy(src, pitch, bpp, x, y, w, h, _videoMode.screenWidth, _videoMode.screenHeight))
		return;
	addDirtyRect(x, y, w, h, false, false);
	lockOrDie(_screen);
	byte *dst = (byte *)_screen->pixels + (size_t)y * _screen->pitch + (size_t)x * bpp;
	if (w == _videoMode.screenWidth && pitch == _screen->pitch) {
		memcpy(dst, src, (size_t)h * pitch);
	} else {
		for (int row = 0; row < h; ++row) {
			memcpy(dst, src, (size_t)w * bpp);
			src += pitch;
			dst += _screen->pitch;
		}
	}
	SDL_UnlockSurface(_screen);
}

Graphics::Surface *SurfaceSdlGraphicsManager::lockScreen() {
	assert(_transactionMode == kTransactionNone);
	assert(!_screenIsLocked);
	if (!_screen)
		return nullptr;
	_graphicsMutex.lock();
	_screenIsLocked = true;
	lockOrDie(_screen);
	_framebuffer.init((int16)_screen->w, (int16)_screen->h, (int16)_screen->pitch, _screen->pixels, _screenFormat);
	return &_framebuffer;
}

void SurfaceSdlGraphicsManager::unlockScreen() {
	assert(_transactionMode == kTransactionNone);
	assert(_screenIsLocked);
	_screenIsLocked = false;
	SDL_UnlockSurface(_screen);
	_forceRedraw = true;
	_graphicsMutex.unlock();
}

void SurfaceSdlGraphicsManager::fillScreen(uint32 col) {
	Graphics::Surface *s = lockScreen();
	if (!s)
		return;
	s->fillRect(Common::Rect(s->w, s->h), col);
	unlockScreen();
}

void SurfaceSdlGraphicsManager::fillScreen(const Common::Rect &r, uint32 col) {
	Graphics::Surface *s = lockScreen();
	if (!s)
		return;
	Common::Rect clipped = r;
	if (clipped.isValidRect()) {
		clipped.clip(Common::Rect(s->w, s->h));
		s->fillRect(clipped, col);
	}
	unlockScreen();
}

void SurfaceSdlGraphicsManager::setPalette(const byte *colors, uint start, uint num) {
	assert(colors);
	assert(_screenFormat.bytesPerPixel == 1);
	if (!_screen)
		warning("SurfaceSdlGraphicsManager::setPalette: _screen == NULL");
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	storePalette(_currentPalette, colors, start, num);
	_paletteDirtyStart = MIN(start, _paletteDirtyStart);
	_paletteDirtyEnd = MAX(start + num, _paletteDirtyEnd);
	if (_cursorPaletteDisabled)
		blitCursor();
}

void SurfaceSdlGraphicsManager::grabPalette(byte *colors, uint start, uint num) const {
	assert(colors);
	assert(_screenFormat.bytesPerPixel == 1);
	if (start >= 256)
		return;
	num = MIN(num, 256 - start);
	for (uint i = 0; i < num; ++i) {
		colors[i * 3] = _currentPalette[start + i].r;
		colors[i * 3 + 1] = _currentPalette[start + i].g;
		colors[i * 3 + 2] = _currentPalette[start + i].b;
	}
}

void SurfaceSdlGraphicsManager::addDirtyRect(int x, int y, int w, int h, bool inOverlay, bool realCoordinates) {
	if (_forceRedraw)
		return;
	if (_numDirtyRects == kMaxDirtyRects) {
		_forceRedraw = true;
		return;
	}
	const bool overlayBounds = inOverlay || realCoordinates;
	const int width = overlayBounds ? _videoMode.overlayWidth : _videoMode.screenWidth;
	const int height = overlayBounds ? _videoMode.overlayHeight : _videoMode.screenHeight;
	if (!realCoordinates) {
		const int e = MAX(_extraPixels, 1);
		x -= e;
		y -= e;
		w += 2 * e;
		h += 2 * e;
	}
	if (x < 0) {
		w += x;
		x = 0;
	}
	if (y < 0) {
		h += y;
		y = 0;
	}
	w = MIN(w, width - x);
	h = MIN(h, height - y);
	if (_videoMode.aspectRatioCorrection && !inOverlay && !realCoordinates)
		makeRectStretchable(x, y, w, h, _videoMode.filtering);
	if (x == 0 && y == 0 && w == width && h == height) {
		_forceRedraw = true;
		return;
	}
	if (w > 0 && h > 0) {
		SDL_Rect &r = _dirtyRectList[_numDirtyRects++];
		r.x = x;
		r.y = y;
		r.w = w;
		r.h = h;
	}
}

void SurfaceSdlGraphicsManager::setFocusRectangle(const Common::Rect &rect) {
	if (!_enableFocusRectDebugCode)
		return;
	_enableFocusRect = true;
	_focusRect = rect;
	const Common::Rect screen(getWidth(), getHeight());
	if (rect.left < 0 || rect.top < 0 || rect.right > screen.right || rect.bottom > screen.bottom) {
		warning("SurfaceSdlGraphicsManager::setFocusRectangle: Got a rect which does not fit inside the screen "
		        "bounds: %d,%d,%d,%d",
		        rect.left, rect.top, rect.right, rect.bottom);
		_focusRect.clip(screen);
	}
	addDirtyRect(_focusRect.left, _focusRect.top, _focusRect.width(), _focusRect.height());
}

void SurfaceSdlGraphicsManager::clearFocusRectangle() {
	if (!_enableFocusRectDebugCode)
		return;
	_enableFocusRect = false;
	addDirtyRect(_focusRect.left, _focusRect.top, _focusRect.width(), _focusRect.height());
}

// --- The frame

void SurfaceSdlGraphicsManager::updateScreen() {
	assert(_transactionMode == kTransactionNone);
	Common::StackLock lock(_graphicsMutex);
	internUpdateScreen();
}

void SurfaceSdlGraphicsManager::internUpdateScreen() {
	_lastUpdatePresented = false;
	if (!_screen || !_hwScreen || !_tmpscreen || !_tmpscreen2 || !_scaler)
		return;

	if (_paletteDirtyEnd != 0) {
		if (_screen->format->palette)
			SDL_SetPaletteColors(_screen->format->palette, _currentPalette + _paletteDirtyStart, _paletteDirtyStart,
			                     _paletteDirtyEnd - _paletteDirtyStart);
		_paletteDirtyEnd = 0;
		_forceRedraw = true;
	}

	SDL_Surface *srcSurf, *origSurf;
	int width, height, scale;
	uint oldFactor = 0;
	const bool overlay = _overlayVisible;
	if (!overlay) {
		origSurf = _screen;
		srcSurf = _tmpscreen;
		width = _videoMode.screenWidth;
		height = _videoMode.screenHeight;
		scale = _videoMode.scaleFactor;
		if (_overlayWasVisibleForOldSource) {
			_scaler->setSource((const byte *)_tmpscreen->pixels, _tmpscreen->pitch, width, height, _maxExtraPixels);
			_overlayWasVisibleForOldSource = false;
		}
	} else {
		origSurf = _overlayscreen;
		srcSurf = _tmpscreen2;
		width = _videoMode.overlayWidth;
		height = _videoMode.overlayHeight;
		scale = 1;
		oldFactor = _scaler->setFactor(1);
		_overlayWasVisibleForOldSource = _useOldSrc;
	}

	if (_cursorNeedsRedraw || _cursorFormat.aBits() > 1)
		updateMouseRects();
	updateOSD();

	bool drawPicture = true;
	if (_forceRedraw) {
		_numDirtyRects = 1;
		_dirtyRectList[0].x = 0;
		_dirtyRectList[0].y = 0;
		_dirtyRectList[0].w = width;
		_dirtyRectList[0].h = height;
	} else if (_numDirtyRects == 0) {
		if (!_cursorNeedsRedraw) {
			if (overlay)
				_scaler->setFactor(oldFactor);
			_numDirtyRects = 0;
			_cursorNeedsRedraw = false;
			return;
		}
		drawPicture = false;
	}

	if (drawPicture) {
		const int border = _maxExtraPixels;
		for (int i = 0; i < _numDirtyRects; ++i) {
			SDL_Rect src = _dirtyRectList[i];
			SDL_Rect dst = {src.x + border, src.y + border, src.w, src.h};
			blitOrDie(origSurf, &src, srcSurf, &dst);
		}
		lockOrDie(srcSurf);
		lockOrDie(_hwScreen);
		const int srcPitch = srcSurf->pitch, dstPitch = _hwScreen->pitch;
		const int bpp = _hwScreen->format->BytesPerPixel;
		const bool aspect = _videoMode.aspectRatioCorrection && !overlay;
		const Graphics::PixelFormat hwFormat = convertSDLPixelFormat(_hwScreen->format);
		for (int i = 0; i < _numDirtyRects; ++i) {
			SDL_Rect &r = _dirtyRectList[i];
			if (r.x >= width || r.y >= height || r.w <= 0 || r.h <= 0)
				continue;
			const int w = MIN(r.w, width - r.x), h = MIN(r.h, height - r.y);
			const int dx = r.x * scale, dy = r.y * scale;
			const int cy = aspect ? real2Aspect(dy) : dy;
			const byte *srcPtr =
			    (const byte *)srcSurf->pixels + (size_t)(r.y + border) * srcPitch + (size_t)(r.x + border) * bpp;
			byte *dstPtr = (byte *)_hwScreen->pixels + (size_t)cy * dstPitch + (size_t)dx * bpp;
			_scaler->scale(srcPtr, srcPitch, dstPtr, dstPitch, w, h, r.x, r.y);
			r.x = dx;
			r.y = cy;
			r.w = w * scale;
			r.h = h * scale;
			if (aspect)
				r.h = stretch200To240((uint8 *)_hwScreen->pixels, dstPitch, r.w, r.h, dx, cy, dy, _videoMode.filtering,
				                      hwFormat);
		}
		SDL_UnlockSurface(_hwScreen);
		SDL_UnlockSurface(srcSurf);
	}

	drawMouse();
	drawOSD();
	if (_enableFocusRect && !_overlayInGUI)
		drawFocusRect(width, height, scale);

	presentFrame();
	if (overlay)
		_scaler->setFactor(oldFactor);
	_numDirtyRects = 0;
	_forceRedraw = false;
	_cursorNeedsRedraw = false;
	SDL_RenderPresent(_renderer);
	_lastUpdatePresented = true;
}

void SurfaceSdlGraphicsManager::presentFrame() {
	SDL_UpdateTexture(_screenTexture, nullptr, _hwScreen->pixels, _hwScreen->pitch);
	SDL_RenderClear(_renderer);
	const Common::Rect &r = _overlayVisible ? _overlayDrawRect : _gameDrawRect;
	SDL_Rect dst = {r.left, r.top, r.width(), r.height()};
	if (_rotationMode == 0) {
		SDL_RenderCopy(_renderer, _screenTexture, nullptr, &dst);
	} else if (_rotationMode == 180) {
		SDL_RenderCopyEx(_renderer, _screenTexture, nullptr, &dst, 180, nullptr, SDL_FLIP_NONE);
	} else {
		const int d = (r.height() - r.width()) / 2;
		SDL_Rect turned = {r.left - d, r.top + d, r.height(), r.width()};
		SDL_RenderCopyEx(_renderer, _screenTexture, nullptr, &turned, _rotationMode, nullptr, SDL_FLIP_NONE);
	}
}

void SurfaceSdlGraphicsManager::drawFocusRect(int width, int height, int scale) {
	Common::Rect r = _focusRect;
	r.clip(Common::Rect((int16)width, (int16)height));
	if (r.isEmpty())
		return;
	const int bpp = _hwScreen->format->BytesPerPixel;
	if (bpp != 2 && bpp != 4)
		return;
	int x = r.left * scale, y = r.top * scale, w = r.width() * scale, h = r.height() * scale;
	if (_videoMode.aspectRatioCorrection && !_overlayVisible) {
		const int bottom = real2Aspect(y + h - 1) + 1;
		y = real2Aspect(y);
		h = bottom - y;
	}
	const uint32 white = SDL_MapRGB(_hwScreen->format, 255, 255, 255);
	lockOrDie(_hwScreen);
	Graphics::Surface s = describe(_hwScreen, convertSDLPixelFormat(_hwScreen->format));
	Common::Rect frame((int16)x, (int16)y, (int16)MIN(x + w, (int)s.w), (int16)MIN(y + h, (int)s.h));
	if (frame.isValidRect() && !frame.isEmpty())
		s.frameRect(frame, white);
	SDL_UnlockSurface(_hwScreen);
}

bool SurfaceSdlGraphicsManager::saveScreenshot(const Common::Path &filename) const {
	assert(_hwScreen);
	Common::StackLock lock(const_cast<Common::Mutex &>(_graphicsMutex));
	Common::DumpFile out;
	if (!out.open(filename))
		return false;
	if (SDL_LockSurface(_hwScreen) != 0) {
		warning("Could not lock RGB surface");
		return false;
	}
	const Graphics::Surface s = describe(_hwScreen, convertSDLPixelFormat(_hwScreen->format));
	const bool ok = Image::writeBMP(out, s, nullptr, 256);
	SDL_UnlockSurface(_hwScreen);
	out.finalize();
	return ok && !out.err();
}

// --- Overlay

void SurfaceSdlGraphicsManager::clearOverlay() {
	Common::StackLock lock(_graphicsMutex);
	if (!_overlayVisible || !_screen || !_tmpscreen || !_overlayscreen || !_scaler)
		return;
	SDL_Rect dst = {_maxExtraPixels, _maxExtraPixels, _videoMode.screenWidth, _videoMode.screenHeight};
	blitOrDie(_screen, nullptr, _tmpscreen, &dst);
	lockOrDie(_tmpscreen);
	lockOrDie(_overlayscreen);
	const int bpp = _tmpscreen->format->BytesPerPixel;
	_scaler->scale((const byte *)_tmpscreen->pixels + (size_t)_maxExtraPixels * _tmpscreen->pitch +
	                   (size_t)_maxExtraPixels * bpp,
	               _tmpscreen->pitch, (byte *)_overlayscreen->pixels, _overlayscreen->pitch, _videoMode.screenWidth,
	               _videoMode.screenHeight, 0, 0);
	if (_videoMode.aspectRatioCorrection)
		stretch200To240((uint8 *)_overlayscreen->pixels, _overlayscreen->pitch, _videoMode.overlayWidth,
		                _videoMode.screenHeight * _videoMode.scaleFactor, 0, 0, 0, _videoMode.filtering,
		                _overlayFormat);
	SDL_UnlockSurface(_tmpscreen);
	SDL_UnlockSurface(_overlayscreen);
	_forceRedraw = true;
}

void SurfaceSdlGraphicsManager::grabOverlay(Graphics::Surface &surface) const {
	assert(_transactionMode == kTransactionNone);
	if (!_overlayscreen)
		return;
	assert(surface.w >= _videoMode.overlayWidth);
	assert(surface.h >= _videoMode.overlayHeight);
	assert(surface.format.bytesPerPixel == _overlayscreen->format->BytesPerPixel);
	lockOrDie(_overlayscreen);
	Graphics::copyBlit((byte *)surface.getPixels(), (const byte *)_overlayscreen->pixels, surface.pitch,
	                   _overlayscreen->pitch, _videoMode.overlayWidth, _videoMode.overlayHeight,
	                   _overlayscreen->format->BytesPerPixel);
	SDL_UnlockSurface(_overlayscreen);
}

void SurfaceSdlGraphicsManager::copyRectToOverlay(const void *buf, int pitch, int x, int y, int w, int h) {
	assert(_transactionMode == kTransactionNone);
	if (!_overlayscreen)
		return;
	const int bpp = _overlayscreen->format->BytesPerPixel;
	const byte *src = (const byte *)buf;
	if (!clipCopy(src, pitch, bpp, x, y, w, h, _videoMode.overlayWidth, _videoMode.overlayHeight))
		return;
	addDirtyRect(x, y, w, h, true);
	lockOrDie(_overlayscreen);
	byte *dst = (byte *)_overlayscreen->pixels + (size_t)y * _overlayscreen->pitch + (size_t)x * bpp;
	for (int row = 0; row < h; ++row) {
		memcpy(dst, src, (size_t)w * bpp);
		src += pitch;
		dst += _overlayscreen->pitch;
	}
	SDL_UnlockSurface(_overlayscreen);
}

// --- Cursor

void SurfaceSdlGraphicsManager::setMouseCursor(const void *buf, uint w, uint h, int hotspotX, int hotspotY,
                                               uint32 keycolor, const Graphics::PixelFormat *format, const byte *mask,
                                               frac_t scaleX, frac_t scaleY) {
	setMouseCursorIntern(buf, w, h, hotspotX, hotspotY, keycolor, format, mask, scaleX, scaleY, false);
}

void SurfaceSdlGraphicsManager::setMouseCursorIntern(const void *buf, uint w, uint h, int hotspotX, int hotspotY,
                                                     uint32 keycolor, const Graphics::PixelFormat *format,
                                                     const byte *mask, frac_t scaleX, frac_t scaleY,
                                                     bool disableKeyColor) {
	if (mask && buf && w > 0 && h > 0) {
		if (!format || format->bytesPerPixel == 1) {
			uint counts[256] = {0};
			const byte *pixels = (const byte *)buf;
			for (uint i = 0; i < w * h; ++i)
				if (mask[i] == 1)
					++counts[pixels[i]];
			uint key = 0;
			for (uint i = 0; i < 256; ++i) {
				if (counts[i] < counts[key])
					key = i;
				if (counts[i] == 0) {
					key = i;
					break;
				}
			}
			if (counts[key] != 0)
				warning("SurfaceSdlGraphicsManager::setMouseCursor: A mask was specified for an 8-bit cursor but "
				        "the cursor couldn't be converted to color key");
			Common::Array<byte> copy;
			copy.resize(w * h);
			for (uint i = 0; i < w * h; ++i)
				copy[i] = mask[i] == 1 ? pixels[i] : (byte)key;
			setMouseCursorIntern(copy.data(), w, h, hotspotX, hotspotY, key, format, nullptr, scaleX, scaleY,
			                     disableKeyColor);
			return;
		}
		const Graphics::PixelFormat alphaFormat =
		    format->aBits() > 0 ? *format : Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);
		const uint inBpp = format->bytesPerPixel, outBpp = alphaFormat.bytesPerPixel;
		Common::Array<byte> converted;
		converted.resize(w * h * outBpp);
		memset(converted.data(), 0, converted.size());
		const byte *pixels = (const byte *)buf;
		for (uint i = 0; i < w * h; ++i) {
			if (mask[i] != 1)
				continue;
			uint32 v = 0;
			memcpy(&v, pixels + i * inBpp, inBpp);
			uint8 r, g, b;
			format->colorToRGB(v, r, g, b);
			const uint32 out = alphaFormat.ARGBToColor(255, r, g, b);
			memcpy(&converted[i * outBpp], &out, outBpp);
		}
		setMouseCursorIntern(converted.data(), w, h, hotspotX, hotspotY, 0, &alphaFormat, nullptr, scaleX, scaleY,
		                     true);
		return;
	}

	const Graphics::PixelFormat newFormat = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	if (newFormat.bytesPerPixel <= 3)
		assert(keycolor < (1U << (newFormat.bytesPerPixel * 8)));
	const bool formatChanged = !(newFormat == _cursorFormat);
	if (newFormat.bytesPerPixel != _cursorFormat.bytesPerPixel) {
		if (_mouseSurface == _mouseOrigSurface)
			_mouseSurface = nullptr;
		freeSurface(_mouseSurface);
	}
	_cursorFormat = newFormat;

	_mouseCurState.hotX = (int16)hotspotX;
	_mouseCurState.hotY = (int16)hotspotY;
	bool keyChanged = false;
	if (keycolor != _mouseKeyColor || disableKeyColor != _disableMouseKeyColor) {
		_mouseKeyColor = keycolor;
		_disableMouseKeyColor = disableKeyColor;
		keyChanged = true;
	}
	_cursorTargetScaleX = scaleX;
	_cursorTargetScaleY = scaleY;

	if ((int)w != _mouseCurState.w || (int)h != _mouseCurState.h || formatChanged) {
		if (_mouseSurface == _mouseOrigSurface)
			_mouseSurface = nullptr;
		freeSurface(_mouseOrigSurface);
		_mouseCurState.w = (int16)w;
		_mouseCurState.h = (int16)h;
		if (w == 0 || h == 0 || !buf) {
			// No size, no cursor: nothing is drawn until a real picture comes.
			freeSurface(_mouseSurface);
			_cursorNeedsRedraw = true;
			return;
		}
	}
	if (w == 0 || h == 0 || !buf)
		return;

	const int border = _maxExtraPixels;
	if (!_mouseOrigSurface) {
		_mouseOrigSurface = createSurface((int)w + 2 * border, (int)h + 2 * border, _cursorFormat);
		if (!_mouseOrigSurface)
			error("Allocating _mouseOrigSurface failed");
		delete _mouseScaler;
		_mouseScaler = _scalerPlugin ? _scalerPlugin->createInstance(_cursorFormat) : nullptr;
		keyChanged = true;
	}
	if (keyChanged) {
		SDL_SetColorKey(_mouseOrigSurface, disableKeyColor ? SDL_FALSE : SDL_TRUE, _mouseKeyColor);
		SDL_SetSurfaceRLE(_mouseOrigSurface, disableKeyColor ? 0 : 1);
		if (_mouseScaler && border > 0 && _cursorFormat.aBits() == 0) {
			for (int ring = 0; ring < border; ++ring) {
				const int rw = _mouseOrigSurface->w - 2 * ring, rh = _mouseOrigSurface->h - 2 * ring;
				SDL_Rect sides[4] = {{ring, ring, rw, 1},
				                     {ring, ring + rh - 1, rw, 1},
				                     {ring, ring, 1, rh},
				                     {ring + rw - 1, ring, 1, rh}};
				SDL_FillRects(_mouseOrigSurface, sides, 4, _mouseKeyColor);
			}
		}
	}
	lockOrDie(_mouseOrigSurface);
	Graphics::copyBlit((byte *)_mouseOrigSurface->pixels + border * _mouseOrigSurface->pitch +
	                       border * _cursorFormat.bytesPerPixel,
	                   (const byte *)buf, _mouseOrigSurface->pitch, w * _cursorFormat.bytesPerPixel, w, h,
	                   _cursorFormat.bytesPerPixel);
	SDL_UnlockSurface(_mouseOrigSurface);
	blitCursor();
}

void SurfaceSdlGraphicsManager::setCursorPalette(const byte *colors, uint start, uint num) {
	assert(colors);
	storePalette(_cursorPalette, colors, start, num);
	_cursorPaletteDisabled = false;
	blitCursor();
}

void SurfaceSdlGraphicsManager::blitCursor() {
	if (!_mouseOrigSurface || _mouseCurState.w == 0 || _mouseCurState.h == 0)
		return;
	_cursorNeedsRedraw = true;
	const int w = _mouseCurState.w, h = _mouseCurState.h;
	const frac_t sx = _cursorTargetScaleX ? (frac_t)(((int64)_videoMode.scaleFactor * _cursorTargetScaleX)) : 65536;
	const frac_t sy = _cursorTargetScaleY ? (frac_t)(((int64)_videoMode.scaleFactor * _cursorTargetScaleY)) : 65536;
	const bool targetScale = _cursorTargetScaleX != 0 || _cursorTargetScaleY != 0;
	const int rW = (int)(((int64)w * sx) >> 16);
	const int h0 = (int)(((int64)h * sy) >> 16);
	int rH = h0;
	int rHotX = (int)(((int64)_mouseCurState.hotX * sx) >> 16);
	int rHotY = (int)(((int64)_mouseCurState.hotY * sy) >> 16);
	const bool aspect = targetScale && _videoMode.aspectRatioCorrection;
	if (aspect) {
		rH += (int)(((int64)h * sy) / (5 * 65536));
		rHotY += (rHotY + 1) / 5;
	}
	_mouseCurState.vW = (int16)w;
	_mouseCurState.vH = (int16)h;
	_mouseCurState.vHotX = _mouseCurState.hotX;
	_mouseCurState.vHotY = _mouseCurState.hotY;
	if (rW <= 0 || rH <= 0)
		return;
	if (rW != _mouseCurState.rW || rH != _mouseCurState.rH || !_mouseSurface) {
		if (_mouseSurface == _mouseOrigSurface)
			_mouseSurface = nullptr;
		freeSurface(_mouseSurface);
		_mouseSurface = createSurfaceLike(rW, rH, _mouseOrigSurface);
		if (!_mouseSurface)
			error("Allocating _mouseSurface failed");
	}
	_mouseCurState.rW = (int16)rW;
	_mouseCurState.rH = (int16)rH;
	_mouseCurState.rHotX = (int16)rHotX;
	_mouseCurState.rHotY = (int16)rHotY;
	if (_mouseSurface->format->palette)
		SDL_SetPaletteColors(_mouseSurface->format->palette, _cursorPaletteDisabled ? _currentPalette : _cursorPalette,
		                     0, 256);
	SDL_SetColorKey(_mouseSurface, _disableMouseKeyColor ? SDL_FALSE : SDL_TRUE, _mouseKeyColor);
	SDL_SetSurfaceRLE(_mouseSurface, _disableMouseKeyColor ? 0 : 1);
	if (_disableMouseKeyColor)
		SDL_SetSurfaceBlendMode(_mouseSurface, SDL_BLENDMODE_BLEND);

	lockOrDie(_mouseOrigSurface);
	lockOrDie(_mouseSurface);
	const int bpp = _cursorFormat.bytesPerPixel;
	const int border = _maxExtraPixels;
	const byte *src = (const byte *)_mouseOrigSurface->pixels + border * _mouseOrigSurface->pitch + border * bpp;
	byte *dst = (byte *)_mouseSurface->pixels;
	if (!targetScale) {
		Graphics::copyBlit(dst, src, _mouseSurface->pitch, _mouseOrigSurface->pitch, w, h, bpp);
	} else {
		if (_mouseScaler && _scalerPlugin && _scalerPlugin->canDrawCursor() && h >= _extraPixels && sx == sy &&
		    !(sx & 0x8000) && !(sy & 0x8000) && _scalerPlugin->supportsFactor((uint)(sx >> 16))) {
			_mouseScaler->setFactor((uint)(sx >> 16));
			_mouseScaler->scale(src, _mouseOrigSurface->pitch, dst, _mouseSurface->pitch, w, h, 0, 0);
		} else {
			Graphics::scaleBlit(dst, src, _mouseSurface->pitch, _mouseOrigSurface->pitch, rW, h0, w, h, _cursorFormat);
		}
		if (aspect)
			stretch200To240Nearest(dst, _mouseSurface->pitch, rW, h0, 0, 0, 0, _cursorFormat);
	}
	SDL_UnlockSurface(_mouseSurface);
	SDL_UnlockSurface(_mouseOrigSurface);
}

void SurfaceSdlGraphicsManager::updateMouseRects() {
	_mouseLastRect = _mouseNextRect;
	Common::Point p(0, 0);
	if (activeAreaIsUsable())
		p = convertWindowToVirtual(_cursorX, _cursorY);
	p.x += _gameScreenShakeXOffset;
	p.y += _gameScreenShakeYOffset;
	if (!_overlayInGUI) {
		_mouseNextRect.w = _mouseCurState.vW;
		_mouseNextRect.h = _mouseCurState.vH;
		_mouseNextRect.x = p.x - _mouseCurState.vHotX;
		_mouseNextRect.y = p.y - _mouseCurState.vHotY;
	} else {
		_mouseNextRect.w = _mouseCurState.rW;
		_mouseNextRect.h = _mouseCurState.rH;
		_mouseNextRect.x = p.x - _mouseCurState.rHotX;
		_mouseNextRect.y = p.y - _mouseCurState.rHotY;
	}
	if (!_cursorVisible || !_mouseSurface)
		memset(&_mouseNextRect, 0, sizeof(_mouseNextRect));
	if (_mouseLastRect.w != 0 && _mouseLastRect.h != 0)
		addDirtyRect(_mouseLastRect.x, _mouseLastRect.y, _mouseLastRect.w, _mouseLastRect.h, _overlayInGUI);
	if (_mouseNextRect.w != 0 && _mouseNextRect.h != 0)
		addDirtyRect(_mouseNextRect.x, _mouseNextRect.y, _mouseNextRect.w, _mouseNextRect.h, _overlayInGUI);
}

void SurfaceSdlGraphicsManager::drawMouse() {
	if (!_cursorVisible || !_mouseSurface || _mouseCurState.w == 0 || _mouseCurState.h == 0)
		return;
	int x = _mouseNextRect.x, y = _mouseNextRect.y;
	if (!_overlayInGUI) {
		if (_videoMode.aspectRatioCorrection)
			y = real2Aspect(y);
		x *= _videoMode.scaleFactor;
		y *= _videoMode.scaleFactor;
	}
	SDL_Rect dst = {x, y, _mouseSurface->w, _mouseSurface->h};
	blitOrDie(_mouseSurface, nullptr, _hwScreen, &dst);
}

// --- On-screen messages

void SurfaceSdlGraphicsManager::removeOSDMessage() {
	if (_osdMessageSurface) {
		SDL_FreeSurface(_osdMessageSurface);
		_forceRedraw = true;
	}
	_osdMessageSurface = nullptr;
	_osdMessageAlpha = 0;
}

void SurfaceSdlGraphicsManager::displayMessageOnOSD(const Common::U32String &msg) {
	assert(_transactionMode == kTransactionNone);
	// An empty text shows nothing; there is no surface to put it on before the first mode.
	if (msg.empty() || !_hwScreen)
		return;
	Common::StackLock lock(_graphicsMutex);
	removeOSDMessage();

	const Graphics::Font *font = FontMan.getFontByUsage(Graphics::FontManager::kUsageLocalized);
	Common::Array<Common::U32String> lines;
	Common::U32String line;
	for (uint i = 0; i < msg.size(); ++i) {
		if (msg[i] == '\n') {
			lines.push_back(line);
			line.clear();
		} else {
			line += msg[i];
		}
	}
	if (!line.empty())
		lines.push_back(line);
	if (lines.empty())
		return;

	const int lineHeight = font->getFontHeight() + 2;
	int width = 0;
	for (uint i = 0; i < lines.size(); ++i)
		width = MAX(width, font->getStringWidth(lines[i]) + 14);
	int height = lineHeight * (int)lines.size() + 12;
	width = MIN(width, _hwScreen->w);
	height = MIN(height, _hwScreen->h);
	if (width <= 0 || height <= 0)
		return;

	_osdMessageSurface = createSurfaceLike(width, height, _hwScreen);
	if (!_osdMessageSurface)
		error("displayMessageOnOSD: allocating the message surface failed");
	if (SDL_LockSurface(_osdMessageSurface) != 0)
		error("displayMessageOnOSD: SDL_LockSurface failed: %s", SDL_GetError());
	SDL_FillRect(_osdMessageSurface, nullptr, SDL_MapRGB(_osdMessageSurface->format, 64, 64, 64));
	Graphics::Surface dst = describe(_osdMessageSurface, convertSDLPixelFormat(_osdMessageSurface->format));
	const uint32 white = SDL_MapRGB(_osdMessageSurface->format, 255, 255, 255);
	for (uint i = 0; i < lines.size(); ++i)
		font->drawString(&dst, lines[i], 0, 7 + (int)i * lineHeight, width, white, Graphics::kTextAlignCenter, 0, true);
	SDL_UnlockSurface(_osdMessageSurface);

	_osdMessageAlpha = 204;
	_osdMessageFadeStartTime = getTicks() + 2000;
	SDL_SetSurfaceAlphaMod(_osdMessageSurface, _osdMessageAlpha);
	SDL_SetSurfaceBlendMode(_osdMessageSurface, SDL_BLENDMODE_BLEND);
	SDL_SetSurfaceRLE(_osdMessageSurface, 1);
	_forceRedraw = true;
}

void SurfaceSdlGraphicsManager::updateOSD() {
	if (_osdMessageAlpha != 0) {
		const int32 d = (int32)(getTicks() - _osdMessageFadeStartTime);
		if (d > 0) {
			_osdMessageAlpha = d < 500 ? (uint8)(204 - (204 * d) / 500) : 0;
			if (_osdMessageSurface) {
				SDL_SetSurfaceAlphaMod(_osdMessageSurface, _osdMessageAlpha);
				SDL_SetSurfaceBlendMode(_osdMessageSurface, SDL_BLENDMODE_BLEND);
				SDL_SetSurfaceRLE(_osdMessageSurface, 1);
			}
			if (_osdMessageAlpha == 0)
				removeOSDMessage();
		}
	}
	if (_osdMessageSurface || _osdIconSurface)
		_forceRedraw = true;
}

void SurfaceSdlGraphicsManager::drawOSD() {
	if (_osdMessageSurface) {
		SDL_Rect dst = {(_hwScreen->w - _osdMessageSurface->w) / 2, (_hwScreen->h - _osdMessageSurface->h) / 2,
		                _osdMessageSurface->w, _osdMessageSurface->h};
		blitOrDie(_osdMessageSurface, nullptr, _hwScreen, &dst);
	}
	if (_osdIconSurface) {
		SDL_Rect dst = {_hwScreen->w - _osdIconSurface->w - 10, 10, _osdIconSurface->w, _osdIconSurface->h};
		blitOrDie(_osdIconSurface, nullptr, _hwScreen, &dst);
	}
}

void SurfaceSdlGraphicsManager::displayActivityIconOnOSD(const Graphics::Surface *icon) {
	assert(_transactionMode == kTransactionNone);
	Common::StackLock lock(_graphicsMutex);
	if (_osdIconSurface && !icon)
		_forceRedraw = true;
	freeSurface(_osdIconSurface);
	if (!icon || icon->w <= 0 || icon->h <= 0 || !icon->getPixels())
		return;
	_osdIconSurface = createSurface(icon->w, icon->h, icon->format);
	if (!_osdIconSurface)
		error("displayActivityIconOnOSD: allocating the icon surface failed");
	if (SDL_LockSurface(_osdIconSurface) != 0)
		error("displayActivityIconOnOSD: SDL_LockSurface failed: %s", SDL_GetError());
	Graphics::copyBlit((byte *)_osdIconSurface->pixels, (const byte *)icon->getPixels(), _osdIconSurface->pitch,
	                   icon->pitch, icon->w, icon->h, icon->format.bytesPerPixel);
	SDL_UnlockSurface(_osdIconSurface);
}

// --- Hotkeys

void SurfaceSdlGraphicsManager::switchScaler(uint scaler, uint factor) {
	const int oldFactor = _videoMode.scaleFactor;
	beginGFXTransaction();
	setScaler(scaler, (int)factor);
	endGFXTransaction();
	const ScalerPluginObject *plugin = scalerPluginAt(_videoMode.scalerIndex);
	if (plugin->getPrettyName() && _hwScreen) {
		const Common::U32String message =
		    Common::U32String::format("%S %s%d\n%d x %d -> %d x %d", _("Active graphics filter:").c_str(),
		                              plugin->getPrettyName(), _scaler ? _scaler->getFactor() : factor,
		                              _videoMode.screenWidth, _videoMode.screenHeight, _hwScreen->w, _hwScreen->h);
		displayMessageOnOSD(message);
	}
	if (oldFactor != _videoMode.scaleFactor && _window && _hwScreen)
		_window->createOrUpdateWindow(_hwScreen->w, _hwScreen->h, _window->getLastFlags());
	updateScreen();
}

bool SurfaceSdlGraphicsManager::notifyEvent(const Common::Event &event) {
	if (event.type != Common::EVENT_CUSTOM_BACKEND_ACTION_START)
		return SdlGraphicsManager::notifyEvent(event);
	switch (event.customType) {
		case kActionToggleAspectRatioCorrection: {
			beginGFXTransaction();
			setFeatureState(OSystem::kFeatureAspectCorrection, !_videoMode.aspectRatioCorrection);
			endGFXTransaction();
			if (_hwScreen) {
				const Common::U32String text = _videoMode.aspectRatioCorrection ? _("Enabled aspect ratio correction")
				                                                                : _("Disabled aspect ratio correction");
				displayMessageOnOSD(Common::U32String::format("%S\n%d x %d -> %d x %d", text.c_str(),
				                                              _videoMode.screenWidth, _videoMode.screenHeight,
				                                              _hwScreen->w, _hwScreen->h));
			}
			updateScreen();
			return true;
		}
		case kActionToggleFilteredScaling:
			beginGFXTransaction();
			setFeatureState(OSystem::kFeatureLinearFiltering, !_videoMode.filtering);
			endGFXTransaction();
			displayMessageOnOSD(_videoMode.filtering ? _("Filtering enabled") : _("Filtering disabled"));
			_forceRedraw = true;
			updateScreen();
			return true;
		case kActionCycleStretchMode: {
			int index = 0;
			for (int i = 0; kStretchModes[i].name; ++i)
				if (kStretchModes[i].id == _videoMode.stretchMode)
					index = i + 1;
			if (!kStretchModes[index].name)
				index = 0;
			beginGFXTransaction();
			setStretchMode(kStretchModes[index].id);
			endGFXTransaction();
			displayMessageOnOSD(Common::U32String::format("%S: %S", _("Stretch mode").c_str(),
			                                              _(kStretchModes[index].description).c_str()));
			_forceRedraw = true;
			updateScreen();
			return true;
		}
		case kActionIncreaseScaleFactor:
		case kActionDecreaseScaleFactor: {
			if (!_scaler)
				return true;
			// Ask a copy, so that the instance in use keeps its factor until the transaction.
			Scaler *probe = scalerPluginAt(_videoMode.scalerIndex)->createInstance(_scaler->getFormat());
			probe->setFactor(_scaler->getFactor());
			const uint factor =
			    event.customType == kActionIncreaseScaleFactor ? probe->increaseFactor() : probe->decreaseFactor();
			delete probe;
			switchScaler(_videoMode.scalerIndex, factor);
			return true;
		}
		case kActionNextScaleFilter:
		case kActionPreviousScaleFilter: {
			const uint count = getScalerPlugins().size();
			uint index = _videoMode.scalerIndex;
			if (event.customType == kActionNextScaleFilter)
				index = (index + 1) % count;
			else
				index = (index + count - 1) % count;
			switchScaler(index, _scaler ? _scaler->getFactor() : (uint)_videoMode.scaleFactor);
			return true;
		}
		default:
			return SdlGraphicsManager::notifyEvent(event);
	}
}
