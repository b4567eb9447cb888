// The surface manager's modes and transactions: settings, the transaction with its rollback,
// the SDL objects of a mode, and the hotkeys that change modes.
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-surfaces.h"

#include "common/config-manager.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "graphics/scaler/aspect.h"

#include <cstring>

// Keeps the wanted video mode in _videoMode and turns it into SDL objects: window, renderer,
// streaming texture and the surfaces for game, overlay and scaler input. Setters called between
// beginGFXTransaction and endGFXTransaction mostly just change _videoMode and raise flags in
// _transactionDetails; endGFXTransaction then picks the cheapest rebuild that covers those flags.
// _oldVideoMode holds the state from the start of the transaction, and a failed load restores it
// by running endGFXTransaction a second time in rollback mode. Hotkey actions go through the same
// transactions and afterwards read _videoMode again, because the result can differ from the
// request.
static const OSystem::GraphicsMode kGraphicsModes[] = {{"surfacesdl", "SDL Surface", 0}, {nullptr, nullptr, 0}};

// The order of the rows is the order in which the stretch mode hotkey steps through them. The row
// with a null name ends the table for both modeInTable and that hotkey, so it has to stay last.
// The descriptions are only marked for translation here and are translated when shown.
static const OSystem::GraphicsMode kStretchModes[] = {
    {"center", _s("Center"), kStretchModeCenter},
    {"pixel-perfect", _s("Pixel-perfect scaling"), kStretchModePixelPerfect},
    {"fit", _s("Fit to window"), kStretchModeFit},
    {"stretch", _s("Stretch to window"), kStretchModeStretch},
    {"fit_force_aspect", _s("Fit to window (4:3)"), kStretchModeFitForceAspect},
    {nullptr, nullptr, 0}};

using namespace SurfaceSdl;

namespace {

// Compares two pixel formats and nothing else of the mode; size, scaler and flags play no part.
bool sameVideoMode(const Graphics::PixelFormat &a, const Graphics::PixelFormat &b) {
	return a == b;
}

// A setting that is not there reads as off.
bool confBool(const Common::ConfigKey &key) {
	return ConfMan.getBoolOr(key, false);
}

// Walks the table up to the entry whose name is null, so a table passed in must end with one. The
// id of that last entry is never compared.
bool modeInTable(const OSystem::GraphicsMode *table, int id) {
	for (const OSystem::GraphicsMode *m = table; m->name; ++m)
		if (m->id == id)
			return true;
	return false;
}

} // namespace

// Sets up a state without any window or surface. The first transaction that loads a mode creates
// those, and until then methods such as setGraphicsModeIntern return early on the null pointers.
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
      _lastUpdatePresented(false), _rendererKeepsFrame(false), _windowOutputWidth(0), _windowOutputHeight(0),
      _lastRenderedArea(0), _lastUploadPixels(0), _gameTexture(nullptr), _cursorTexture(nullptr),
      _gameTextureCurrent(false), _cursorTextureStale(true), _lastFrameUnscaled(false), _hwScreenStale(false),
      _enableFocusRectDebugCode(false), _enableFocusRect(false), _mouseKeyColor(0), _disableMouseKeyColor(false),
      _cursorTargetScaleX(0), _cursorTargetScaleY(0), _osdMessageAlpha(0), _osdMessageFadeStartTime(0),
      _displayModeWidth(0), _displayModeHeight(0) {
	// Both palettes have 256 zeroed entries and come from calloc, so the destructor releases them
	// with free and not with delete.
	_currentPalette = (SDL_Color *)calloc(256, sizeof(SDL_Color));
	_cursorPalette = (SDL_Color *)calloc(256, sizeof(SDL_Color));
	memset(&_transactionDetails, 0, sizeof(_transactionDetails));
	memset(&_mouseCurState, 0, sizeof(_mouseCurState));
	memset(&_mouseLastRect, 0, sizeof(_mouseLastRect));
	memset(&_mouseNextRect, 0, sizeof(_mouseNextRect));
	memset(_dirtyRectList, 0, sizeof(_dirtyRectList));
	memset(&_cursorHwRect, 0, sizeof(_cursorHwRect));

	// While setup is false there is no earlier mode to return to: the setters do not skip a
	// request for being unchanged, and a failed first load ends in error() rather than a rollback.
	_videoMode.setup = false;
	if (ConfMan.hasKey(Settings::kUseSdlDebugFocusrect))
		_enableFocusRectDebugCode = ConfMan.getBool(Settings::kUseSdlDebugFocusrect);
	_videoMode.aspectRatioCorrection = confBool(Settings::kAspectRatio);
	_videoMode.desiredAspectRatio = getDesiredAspectRatio();
	_videoMode.fullscreen = confBool(Settings::kFullscreen);
	_videoMode.filtering = confBool(Settings::kFiltering);
	_videoMode.vsync = confBool(Settings::kVsync);
	_videoMode.mode = 0;
	_videoMode.stretchMode = kStretchModeFit;
	// This border width is fixed once and used for each scaler input surface, so that changing the
	// scaler does not require surfaces of another size.
	_maxExtraPixels = (int)getMaxScalerExtraPixels();
	_videoMode.scalerIndex = findScalerPluginIndex("normal");
	_videoMode.scaleFactor = 2;
	_videoMode.screenWidth = _videoMode.screenHeight = 0;
	_videoMode.overlayWidth = _videoMode.overlayHeight = 0;
	_videoMode.hardwareWidth = _videoMode.hardwareHeight = 0;
	_videoMode.format = Graphics::PixelFormat::createFormatCLUT8();
	_oldVideoMode = _videoMode;
	// With no _hwScreen yet the list holds just CLUT8, which is enough for getSupportedFormats to
	// meet its assertion before the first mode is loaded.
	detectSupportedFormats();
}

SurfaceSdlGraphicsManager::~SurfaceSdlGraphicsManager() {
	unloadGFXMode();
	delete _scaler;
	delete _mouseScaler;
	// Both cursor pointers can refer to the same surface. One is cleared first so that the surface
	// is not freed twice.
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

// Reports the state in _videoMode, which during a transaction may not be applied yet. Features
// without an on/off state here, such as stretch modes, read as false even though hasFeature
// reports them as supported.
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

// Most features are only recorded here and take effect in endGFXTransaction; outside a transaction
// such requests are ignored. The cursor palette and minimizing the window act at once and need no
// transaction.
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
			// The correction changes the height of the output surfaces, which only
			// endGFXTransaction can rebuild, so the request is dropped when no transaction is
			// open.
			if (inTransaction)
				setAspectRatioCorrection(enable);
			break;
		case OSystem::kFeatureLinearFiltering:
			if (!inTransaction || (_oldVideoMode.setup && _oldVideoMode.filtering == enable))
				return;
			{
				Common::StackLock lock(_graphicsMutex);
				_videoMode.filtering = enable;
				// Filtering is a property of the screen texture alone, so it gets its own flag:
				// endGFXTransaction then replaces that texture and leaves window, renderer and
				// surfaces in place.
				_transactionDetails.filterChanged = true;
			}
			break;
		case OSystem::kFeatureVerticalSync:
			setHotswapFlag(&VideoState::vsync);
			break;
		case OSystem::kFeatureCursorPalette:
			// The member stores the opposite of the feature. The cursor is drawn again right away
			// because its colours depend on which palette is in force.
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

// Only records the mode; the unnamed second parameter is not used. An unknown id leaves _videoMode
// untouched and returns false, and the transaction can still be ended normally.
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
	// Stretching alters where the picture lies in the window but not the size of the surfaces, so
	// recalculating the display areas and redrawing is enough.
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
	return ::scalerPluginAt(getScalerPlugins(), index);
}

// Records a scaler and factor for endGFXTransaction. A factor of -1 asks for the default one. A
// new plugin at the same factor needs just a redraw, since setGraphicsModeIntern exchanges the
// instance, while a new factor changes the surface sizes and so asks for a hotswap.
bool SurfaceSdlGraphicsManager::setScaler(uint mode, int factor) {
	Common::StackLock lock(_graphicsMutex);
	assert(_transactionMode == kTransactionActive);
	if (factor == -1)
		factor = (int)getDefaultScaleFactor();
	if (_oldVideoMode.setup && _oldVideoMode.scalerIndex == mode && _oldVideoMode.scaleFactor == factor)
		return true;
	const ScalerPluginObject *plugin = scalerPluginAt(mode);
	// A scaler that is not built yet makes no instance: the one in use stays.
	if (!plugin->isAvailable()) {
		warning("The scaler '%s' is not available yet", plugin->getName());
		return false;
	}
	// The plugin may not offer the wanted factor, so the value stored below can differ from the
	// one asked for; callers should read it back after the transaction.
	const int newFactor = chooseScaleFactor(*plugin, factor, _videoMode.scaleFactor);
	if (_oldVideoMode.setup && _oldVideoMode.scaleFactor != newFactor && newFactor == factor)
		_transactionDetails.needHotswap = true;
	_transactionDetails.needUpdatescreen = true;
	_videoMode.scalerIndex = mode;
	_videoMode.scaleFactor = newFactor;
	return true;
}

uint SurfaceSdlGraphicsManager::getScaler() const {
	// Inside a transaction the value could still be undone by a rollback, so it may only be asked
	// for when none is open.
	assert(_transactionMode == kTransactionNone);
	return _videoMode.scalerIndex;
}

uint SurfaceSdlGraphicsManager::getScaleFactor() const {
	assert(_transactionMode == kTransactionNone);
	return (uint)_videoMode.scaleFactor;
}

Common::List<Graphics::PixelFormat> SurfaceSdlGraphicsManager::getSupportedFormats() const {
	// Holds from construction on, because detectSupportedFormats ends each run by adding CLUT8.
	assert(!_supportedFormats.empty());
	return _supportedFormats;
}

// Recognises just these three spellings, ignoring case. Other text, for example "4:3" with a
// colon, gives the default AspectRatio.
SurfaceSdlGraphicsManager::AspectRatio SurfaceSdlGraphicsManager::getDesiredAspectRatio() {
	const Common::String ratio = ConfMan.get(Settings::kDesiredScreenAspectRatio);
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
	// Transactions do not nest: a second begin would overwrite the snapshot in _oldVideoMode that
	// a rollback depends on.
	assert(_transactionMode == kTransactionNone);
	_transactionMode = kTransactionActive;
	memset(&_transactionDetails, 0, sizeof(_transactionDetails));
	_oldVideoMode = _videoMode;
}

// Announces the game's screen size and pixel format. A width or height of zero is replaced by the
// default resolution, and a null format means CLUT8. The surfaces themselves are not touched
// before endGFXTransaction.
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
		// _screenFormat is what loadGFXMode builds _screen with, so it has to change together with
		// _videoMode.format; the rollback restores both as well.
		_screenFormat = f;
		_transactionDetails.formatChanged = true;
	}
	if ((int)width != _videoMode.screenWidth || (int)height != _videoMode.screenHeight) {
		int factor = ConfMan.getInt(Settings::kScaleFactor);
		if (factor <= 0)
			factor = (int)getDefaultScaleFactor();
		uint scaler = _videoMode.scalerIndex;
		if (usesDefaultScaler() && width > 320) {
			// Wide games get a smaller default factor so that the window stays about as wide as
			// for a 320 pixel game. With factor 4 and width 640 this gives 4 * 320 / 640 = 2; with
			// factor 2 and width 1024 the division gives 0, which MAX raises to 1.
			factor = MAX(1, (int)((uint)factor * 320 / width));
			// The reduced factor may be one the current scaler cannot do, in which case "normal"
			// takes its place.
			if (!scalerPluginAt(scaler)->supportsFactor((uint)factor))
				scaler = findScalerPluginIndex("normal");
		}
		setScaler(scaler, factor);
	}
	// Set even when the size is the one already in use, so each initSize leads to a full unload
	// and load in endGFXTransaction.
	_transactionDetails.sizeChanged = true;
	_videoMode.screenWidth = (int)width;
	_videoMode.screenHeight = (int)height;
}

// Applies what the transaction collected and returns the error bits of the settings that had to be
// undone. On a failed load it calls itself once more in rollback mode; the flags in
// _transactionDetails are still set then, so the same kind of rebuild runs again with the old
// values.
OSystem::TransactionError SurfaceSdlGraphicsManager::endGFXTransaction() {
	int errors = OSystem::kTransactionSuccess;
	assert(_transactionMode != kTransactionNone);

	// Each setting that differs from the snapshot is put back and reported by its own bit. A
	// failure caused by fullscreen alone therefore also reports the other settings changed in the
	// same transaction, since they are undone with it.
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
		// Stops the recursion: the old mode is the last resort, so if it fails too there is no
		// further rollback, and loadGFXMode treats a missing screen as fatal.
		_oldVideoMode.setup = false;
	}

	bool failed = false;
	// The branches run from the most to the least expensive rebuild, and only the first match is
	// taken. A new size or format discards all surfaces, a hotswap keeps the picture, a filter
	// change replaces the texture, and the rest is a redraw.
	if (_transactionDetails.sizeChanged || _transactionDetails.formatChanged) {
		unloadGFXMode();
		if (!loadGFXMode()) {
			failed = true;
		} else {
			// Has to follow the load, because the scaler is created for the pixel format of
			// _hwScreen and reads from _tmpscreen.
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

	// hotswapGFXMode also fails when no screen was ever loaded; without an earlier mode there is
	// nothing to restore, and the transaction simply ends.
	if (failed && _oldVideoMode.setup) {
		_transactionMode = kTransactionRollback;
		errors |= endGFXTransaction();
	}
	// Reached by the nested rollback call too, so the manager is ready for a new transaction
	// whichever way this one went.
	_transactionMode = kTransactionNone;
	return (OSystem::TransactionError)errors;
}

// --- Loading the output

void SurfaceSdlGraphicsManager::setupHardwareSize() {
	// Derives overlay and hardware size from game size and factor: 320 x 200 at factor 2 gives 640
	// x 400. With aspect correction the height goes through real2Aspect after scaling, and the
	// overlay gets the same height as the hardware surface.
	_videoMode.overlayWidth = _videoMode.screenWidth * _videoMode.scaleFactor;
	_videoMode.overlayHeight = _videoMode.screenHeight * _videoMode.scaleFactor;
	// Correction applies only to heights of 200 and 400. For others the setting itself is switched
	// off, so getFeatureState and the hotkey message show what is really in effect.
	if (_videoMode.screenHeight != 200 && _videoMode.screenHeight != 400)
		_videoMode.aspectRatioCorrection = false;
	_videoMode.hardwareWidth = _videoMode.overlayWidth;
	_videoMode.hardwareHeight = _videoMode.overlayHeight;
	if (_videoMode.aspectRatioCorrection) {
		_videoMode.overlayHeight = _videoMode.hardwareHeight =
		    real2Aspect(_videoMode.screenHeight * _videoMode.scaleFactor);
	}
}

// Creates the surfaces for _videoMode and expects the former ones to be released or set aside by
// the caller, since it overwrites the pointers. It returns false only if the video mode fails
// while an earlier mode exists; a surface that cannot be allocated ends the program through
// error().
bool SurfaceSdlGraphicsManager::loadGFXMode() {
	_forceRedraw = true;
	setupHardwareSize();

	_screen = createSurface(_videoMode.screenWidth, _videoMode.screenHeight, _screenFormat);
	if (!_screen)
		error("allocating _screen failed");
	SDL_SetSurfaceBlendMode(_screen, SDL_BLENDMODE_NONE);
	// Only a paletted game surface has a palette. A new surface does not know the game's colours,
	// so they are handed over from _currentPalette.
	if (_screen->format->palette)
		SDL_SetPaletteColors(_screen->format->palette, _currentPalette, 0, 256);

	// Has to be set before SDL_SetVideoMode, which uses these two values instead of its arguments
	// for the size of a fullscreen window.
	_displayModeWidth = _videoMode.hardwareWidth;
	_displayModeHeight = _videoMode.hardwareHeight;
	if (_videoMode.fullscreen) {
		// The desired shape picks the display mode only: the picture keeps the scaled size,
		// so that the texture holds the whole game instead of a corner of it.
		fixupResolutionForAspectRatio(_videoMode.desiredAspectRatio, _displayModeWidth, _displayModeHeight);
	}
	_hwScreen = SDL_SetVideoMode(_videoMode.hardwareWidth, _videoMode.hardwareHeight, 16,
	                             _videoMode.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
	// The list depends on the format of _hwScreen, so it is rebuilt for the new screen, and also
	// after a failure, when only CLUT8 remains.
	detectSupportedFormats();

	if (!_hwScreen) {
		if (_oldVideoMode.setup)
			return false;
		// Without a first mode there is nothing to fall back to: end with a failure status.
		error("SDL_SetVideoMode says we can't switch to that mode (%s)", SDL_GetError());
	}

	// The window has its size now: the overlay follows a smaller one.
	overlaySizeForWindow(_videoMode.overlayWidth, _videoMode.overlayHeight);
	recalculateDisplayAreas();

	// The border gives scalers neighbouring pixels to read at the picture's edges. A 320 x 200
	// game with a border of 4 would get a 328 x 208 surface.
	const int border = _maxExtraPixels;
	_tmpscreen =
	    createSurfaceLike(_videoMode.screenWidth + 2 * border, _videoMode.screenHeight + 2 * border, _hwScreen);
	if (!_tmpscreen)
		error("allocating _tmpscreen failed");
	// The scaler keeps a pointer into the former _tmpscreen, so it must be pointed at the new
	// pixels before it runs again.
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

// Builds window, renderer and texture and returns a matching RGB565 surface, which the caller
// stores in _hwScreen and owns. It returns null on failure. The bpp argument has no effect; the
// format is fixed at 16 bits.
SDL_Surface *SurfaceSdlGraphicsManager::SDL_SetVideoMode(int width, int height, int bpp, uint32 flags) {
	(void)bpp;
	// Textures belong to their renderer, so they go first; destroying the renderer would free them
	// and leave the pointers dangling.
	destroyOwnTextures();
	if (_screenTexture)
		SDL_DestroyTexture(_screenTexture);
	_screenTexture = nullptr;
	_windowPictureRect = Common::Rect();
	if (_renderer)
		SDL_DestroyRenderer(_renderer);
	_renderer = nullptr;

	// The fullscreen bit is translated to SDL's desktop fullscreen, which keeps the desktop's
	// resolution instead of switching the display mode.
	const uint32 windowFlags =
	    (flags & SDL_WINDOW_FULLSCREEN) ? (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE) : SDL_WINDOW_RESIZABLE;
	const bool fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
	if (!createOrUpdateWindow(fullscreen ? _displayModeWidth : width, fullscreen ? _displayModeHeight : height,
	                          windowFlags))
		return nullptr;

	_renderer = createRenderer(_window->getSDLWindow(), _videoMode.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
	if (!_renderer && _videoMode.vsync) {
		warning("SDL_SetVideoMode: SDL_CreateRenderer() failed with VSYNC option, retrying without it...");
		// Records that vsync is off, so that getFeatureState tells the truth and later loads do
		// not ask for it again.
		_videoMode.vsync = false;
		_renderer = createRenderer(_window->getSDLWindow(), 0);
	}
	if (!_renderer)
		return nullptr;
	SDL_RendererInfo info;
	// SDL does not promise that the back buffer survives a present. The manager counts on that
	// only for the renderer named "software"; if the information cannot be read, the flag is
	// false.
	_rendererKeepsFrame = SDL_GetRendererInfo(_renderer, &info) == 0 && info.name && !strcmp(info.name, "software");

	int dw = 0, dh = 0;
	// The drawable size is in pixels and can be larger than the window size on high-density
	// displays.
	SDL_GL_GetDrawableSize(_window->getSDLWindow(), &dw, &dh);
	_windowWidth = dw;
	_windowHeight = dh;
	handleResizeImpl(dw, dh);

	// SDL reads this hint when a texture is created, so it must be set first; setting it later
	// does not alter an existing texture.
	SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, _videoMode.filtering ? "linear" : "nearest");
	_screenTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height);
	if (!_screenTexture) {
		SDL_DestroyRenderer(_renderer);
		_renderer = nullptr;
		return nullptr;
	}
	// Has the same size and format as the texture, so its pixels can be uploaded without
	// conversion.
	SDL_Surface *screen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
	if (!screen) {
		SDL_DestroyTexture(_screenTexture);
		_screenTexture = nullptr;
		SDL_DestroyRenderer(_renderer);
		_renderer = nullptr;
	}
	return screen;
}

// Applies a filter change by making a new texture under the new hint. The old one is destroyed
// only once the new one exists, so a failure leaves a usable texture behind.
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
	_windowPictureRect = Common::Rect();
}

// Releases the output in an order that destroys textures before their renderer. The window and the
// scaler instances are not touched here.
void SurfaceSdlGraphicsManager::unloadGFXMode() {
	freeSurface(_screen);
	destroyOwnTextures();
	if (_screenTexture)
		SDL_DestroyTexture(_screenTexture);
	_screenTexture = nullptr;
	_windowPictureRect = Common::Rect();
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

// Rebuilds the output while keeping the game and overlay pictures. It needs a loaded _screen;
// without one it returns false.
bool SurfaceSdlGraphicsManager::hotswapGFXMode() {
	if (!_screen)
		return false;
	// The old pictures are set aside and the members cleared, so that neither loadGFXMode nor a
	// later unloadGFXMode can lose or free them.
	SDL_Surface *oldScreen = _screen, *oldOverlay = _overlayscreen;
	_screen = nullptr;
	_overlayscreen = nullptr;
	freeSurface(_hwScreen);
	freeSurface(_tmpscreen);
	freeSurface(_tmpscreen2);
	if (!loadGFXMode()) {
		// Drops whatever the failed load left, then puts the old pictures back, so that the
		// rollback's own hotswap still has them to copy.
		unloadGFXMode();
		_screen = oldScreen;
		_overlayscreen = oldOverlay;
		return false;
	}
	if (_screen->format->palette)
		SDL_SetPaletteColors(_screen->format->palette, _currentPalette, 0, 256);
	// Without blending the pixels are copied as they are, instead of being mixed with the empty
	// new surfaces.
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

// Brings the scaler instances in line with _videoMode. It does nothing before a screen is loaded,
// and it is cheap to call again, since a new instance is made only for another plugin, a changed
// format or a missing scaler.
void SurfaceSdlGraphicsManager::setGraphicsModeIntern() {
	Common::StackLock lock(_graphicsMutex);
	if (!_screen || !_hwScreen)
		return;
	const ScalerPluginObject *plugin = scalerPluginAt(_videoMode.scalerIndex);
	if (plugin != _scalerPlugin || _transactionDetails.formatChanged || !_scaler) {
		delete _scaler;
		_scalerPlugin = plugin;
		_scaler = plugin->createInstance(convertSDLPixelFormat(_hwScreen->format));
		if (!_scaler) {
			// A scaler that takes no pixels of this screen gives way to plain enlargement.
			_videoMode.scalerIndex = findScalerPluginIndex("normal");
			plugin = _scalerPlugin = scalerPluginAt(_videoMode.scalerIndex);
			_scaler = plugin->createInstance(convertSDLPixelFormat(_hwScreen->format));
		}
		// The cursor has its own instance because its pixel format can differ from the screen's.
		// It is replaced only if one existed.
		if (_mouseScaler) {
			delete _mouseScaler;
			_mouseScaler = plugin->createInstance(_cursorFormat);
		}
	}
	_scaler->setFactor((uint)_videoMode.scaleFactor);
	_extraPixels = (int)plugin->extraPixels();
	// Such a scaler also looks at the source picture of _tmpscreen, so it needs its address, pitch
	// and border whenever instance or surface change.
	_useOldSrc = plugin->useOldSource();
	if (_useOldSrc) {
		_scaler->enableSource(true);
		_scaler->setSource((const byte *)_tmpscreen->pixels, _tmpscreen->pitch, _videoMode.screenWidth,
		                   _videoMode.screenHeight, _maxExtraPixels);
	}
	_forceRedraw = true;
	blitCursor();
}

void SurfaceSdlGraphicsManager::overlaySizeForWindow(int &width, int &height) const {
	width = _videoMode.hardwareWidth;
	height = _videoMode.hardwareHeight;
	// At 90 or 270 degrees the picture lies sideways, so its width is limited by the window's
	// height and the other way round.
	const bool turned = _rotationMode == 90 || _rotationMode == 270;
	const int windowW = turned ? _windowHeight : _windowWidth, windowH = turned ? _windowWidth : _windowHeight;
	// Before the window has a size, and for a window of no size, the hardware size stays.
	if (windowW <= 0 || windowH <= 0)
		return;
	// The overlay is never larger than the hardware size, and the window pulls it down no further
	// than 320 x 200. For hardware 1280 x 960 and a window of 1000 x 150 the result is 1000 x 200.
	width = MIN(width, MAX(windowW, 320));
	height = MIN(height, MAX(windowH, 200));
}

// Replaces the overlay and its scaler input together, as their sizes must match. Nothing happens
// if the size is unchanged or the surfaces are not there yet.
void SurfaceSdlGraphicsManager::resizeOverlayToWindow() {
	Common::StackLock lock(_graphicsMutex);
	int w = 0, h = 0;
	overlaySizeForWindow(w, h);
	if (!_overlayscreen || !_hwScreen || (w == _videoMode.overlayWidth && h == _videoMode.overlayHeight))
		return;
	const int border = _maxExtraPixels;
	// Both surfaces are created before the old ones are freed, so a failed allocation leaves a
	// complete pair in use.
	SDL_Surface *overlay = createSurfaceLike(w, h, _hwScreen);
	SDL_Surface *input = createSurfaceLike(w + 2 * border, h + 2 * border, _hwScreen);
	if (!overlay || !input) {
		// The overlay keeps its size: the window shows it scaled.
		warning("Could not give the overlay the window's size %d x %d", w, h);
		freeSurface(overlay);
		freeSurface(input);
		return;
	}
	// Until the GUI draws itself anew for the screen change, the old picture's corner shows.
	SDL_SetSurfaceBlendMode(_overlayscreen, SDL_BLENDMODE_NONE);
	blitOrDie(_overlayscreen, nullptr, overlay, nullptr);
	freeSurface(_overlayscreen);
	freeSurface(_tmpscreen2);
	_overlayscreen = overlay;
	_tmpscreen2 = input;
	_videoMode.overlayWidth = w;
	_videoMode.overlayHeight = h;
	// The collected rectangles were measured against the old overlay size; a full redraw takes
	// their place.
	_numDirtyRects = 0;
	_forceRedraw = true;
	++_screenChangeCount;
}

void SurfaceSdlGraphicsManager::handleResizeImpl(const int width, const int height) {
	SdlGraphicsManager::handleResizeImpl(width, height);
	resizeOverlayToWindow();
	// Comes after the overlay resize, because the areas have to reflect the overlay's new size.
	recalculateDisplayAreas();
	// A new window size is a new window surface, whose pixels SDL does not keep.
	_windowPictureRect = Common::Rect();
}

// Translates SDL's losses and shifts into the engine's format. An 8 bit format with a palette
// becomes CLUT8, as losses and shifts mean nothing for palette indices.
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

// Lists the screen's own format first, so it is the preferred one, and CLUT8 last. The formats
// between them follow the order of the two groups.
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
			// Leaves out the format already listed and those with more bytes per pixel than the
			// screen. For an RGB565 screen the 3 and 4 byte formats drop out, and RGB565 itself is
			// not listed twice.
			if (f == hw || f.bytesPerPixel > hw.bytesPerPixel)
				continue;
			_supportedFormats.push_back(f);
		}
	_supportedFormats.push_back(Graphics::PixelFormat::createFormatCLUT8());
}

// Looks for the display mode of the desired shape that holds the picture with the least area to
// spare. If the ratio is automatic or no mode fits, width and height stay as passed in.
void SurfaceSdlGraphicsManager::fixupResolutionForAspectRatio(AspectRatio desired, int &width, int &height) const {
	// Both are written through references, so they must be two different variables.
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
		// Multiplying crosswise compares the ratios exactly, without rounding. For 4/3, 1024 x 768
		// passes with 4 * 768 = 3 * 1024 = 3072; for 16/9, 1366 x 768 fails with 12288 against
		// 12294.
		if ((int64)desired.kw * mode.h != (int64)desired.kh * mode.w)
			continue;
		// Cannot wrap below zero, as smaller modes were skipped above. For a 640 x 480 picture,
		// 800 x 600 leaves 172800 pixels and beats 1024 x 768 with 479232. Of two equal modes the
		// later one wins.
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

// --- Hotkeys

void SurfaceSdlGraphicsManager::switchScaler(uint scaler, uint factor) {
	const int oldFactor = _videoMode.scaleFactor;
	beginGFXTransaction();
	setScaler(scaler, (int)factor);
	endGFXTransaction();
	// Read from _videoMode and not from the arguments, because the scaler may have been refused,
	// replaced or rolled back. The message thus names what is active.
	const ScalerPluginObject *plugin = scalerPluginAt(_videoMode.scalerIndex);
	if (plugin->getPrettyName() && _hwScreen) {
		const Common::U32String message =
		    Common::U32String::format("%S %s%d\n%d x %d -> %d x %d", _("Active graphics filter:").c_str(),
		                              plugin->getPrettyName(), _scaler ? _scaler->getFactor() : factor,
		                              _videoMode.screenWidth, _videoMode.screenHeight, _hwScreen->w, _hwScreen->h);
		displayMessageOnOSD(message);
	}
	// Only a new factor changes the output size. The window is then asked to take it, with the
	// flags it already has.
	if (oldFactor != _videoMode.scaleFactor && _window && _hwScreen)
		_window->createOrUpdateWindow(_hwScreen->w, _hwScreen->h, _window->getLastFlags());
	updateScreen();
}

// Handles the hotkey actions and returns true for those it consumed; other events go to the base
// class.
bool SurfaceSdlGraphicsManager::notifyEvent(const Common::Event &event) {
	if (event.type != Common::EVENT_CUSTOM_BACKEND_ACTION_START)
		return SdlGraphicsManager::notifyEvent(event);
	switch (event.customType) {
		case kActionToggleAspectRatioCorrection: {
			beginGFXTransaction();
			setFeatureState(OSystem::kFeatureAspectCorrection, !_videoMode.aspectRatioCorrection);
			endGFXTransaction();
			if (_hwScreen) {
				// Chosen after the transaction, since setupHardwareSize may have switched the
				// correction off again for a game of unsuitable height.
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
			// The entry after the last mode is the terminator, so the cycle starts again at the
			// first. A current mode that is not in the table leaves the index at 0 as well.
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
			// A new instance does not know the current factor, and the next larger or smaller one
			// is counted from it.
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
			// Adding count - 1 and taking the remainder steps back by one without going below
			// zero: with 5 scalers, index 0 leads to (0 + 4) % 5 = 4.
			const uint step = event.customType == kActionNextScaleFilter ? 1 : count - 1;
			// Scalers that are not built yet are passed over; "normal" always is.
			uint index = _videoMode.scalerIndex;
			// Moves at least one step before testing, and ends because "normal" is available; if
			// no other scaler is, it comes back to where it started.
			do
				index = (index + step) % count;
			while (!scalerPluginAt(index)->isAvailable());
			// Keeps the factor across the change of scaler where possible; setScaler may pick
			// another if the new plugin does not offer it.
			switchScaler(index, _scaler ? _scaler->getFactor() : (uint)_videoMode.scaleFactor);
			return true;
		}
		default:
			return SdlGraphicsManager::notifyEvent(event);
	}
}
