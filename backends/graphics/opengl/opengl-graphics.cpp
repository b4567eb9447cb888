// The OpenGL output's settings, the transaction that applies them with its rollback, the
// life of the GL context and the choice of texture kind for each picture.
#include "backends/graphics/opengl/opengl-graphics.h"

#include "backends/graphics/opengl/libretro-pipeline.h"

#include "common/config-manager.h"
#include "common/formats/pack-set.h"
#include "common/searchman.h"
#include "common/textconsole.h"
#include "common/translation.h"
#include "engines/engine.h"
#include "graphics/fontman.h"
#include "graphics/opengl/clut8_surface.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/debug.h"
#include "graphics/opengl/pipeline.h"
#include "graphics/opengl/renderer3d.h"
#include "graphics/opengl/shader.h"
#include "graphics/opengl/texture_surface.h"

#include <cassert>
#include <cstring>

namespace OpenGL {

namespace {

const OSystem::GraphicsMode kGraphicsModes[] = {{"opengl", "OpenGL", 0}, {nullptr, nullptr, 0}};

// The entry with a null name ends the list; setStretchMode() walks up to it and accepts only ids
// found before it.
const OSystem::GraphicsMode kStretchModes[] = {
    {"center", _s("Center"), kStretchModeCenter},
    {"pixel-perfect", _s("Pixel-perfect scaling"), kStretchModePixelPerfect},
    {"even-pixels", _s("Even pixels scaling"), kStretchModeEvenPixels},
    {"fit", _s("Fit to window"), kStretchModeFit},
    {"stretch", _s("Stretch to window"), kStretchModeStretch},
    {"fit_force_aspect", _s("Fit to window (4:3)"), kStretchModeFitForceAspect},
    {nullptr, nullptr, 0}};

// Formats by bits (not losses) and shifts.
Graphics::PixelFormat fmt(int bpp, int r, int g, int b, int a, int rs, int gs, int bs, int as) {
	return Graphics::PixelFormat(bpp, r, g, b, a, rs, gs, bs, as);
}

// Red sits in the lowest byte of the pixel value, so on a little-endian machine the bytes lie in
// memory as R, G, B, A, the order GL_RGBA with GL_UNSIGNED_BYTE reads. createSurface() falls back
// on this layout when a format has no GL match.
const Graphics::PixelFormat kRGBA8888 = Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);
const Graphics::PixelFormat kRGB565 = Graphics::PixelFormat(2, 5, 6, 5, 0, 11, 5, 0, 0);
// The top bit is unused and there is no alpha. getGLPixelFormat() has no row for this layout, so
// createSurface() converts it to kRGB565.
const Graphics::PixelFormat kRGB555 = Graphics::PixelFormat(2, 5, 5, 5, 0, 10, 5, 0, 0);

} // namespace

// valid stays false until a transaction has ended well; endGFXTransaction() reads it to know
// whether there is an earlier state to go back to.
OpenGLGraphicsManager::GfxState::GfxState()
    : valid(false), gameWidth(0), gameHeight(0), gameFormat(), aspectRatioCorrection(false), graphicsMode(0), flags(0),
      filtering(true), scalerIndex(0), scaleFactor(1), shader() {}

// No GL object is made here: the pipeline and the target buffer stay null until
// notifyContextCreate() supplies a context.
OpenGLGraphicsManager::OpenGLGraphicsManager()
    : _transactionMode(kTransactionNone), _screenChangeID(1 << 30), _stretchMode(kStretchModeFit),
      _shakeOffsetScaledX(0), _shakeOffsetScaledY(0), _pipeline(nullptr), _libretroPipeline(nullptr), _defaultFormat(),
      _defaultFormatAlpha(), _targetBuffer(nullptr), _gameScreen(nullptr), _renderer3d(nullptr), _gamePalette(),
      _overlay(nullptr), _cursor(nullptr), _cursorMask(nullptr), _cursorHotX(0), _cursorHotY(0), _cursorHotXScaled(0),
      _cursorHotYScaled(0), _cursorDrawWidth(0), _cursorDrawHeight(0), _cursorScaleX(0), _cursorScaleY(0),
      _cursorKeyColor(0), _cursorKeyEnabled(true), _cursorPaletteOn(false), _cursorPalette(), _osdMessagePending(false),
      _osdMessageSurface(nullptr), _osdIconSurface(nullptr), _osdMessageOpacity(0), _osdMessageFadeStart(0),
      _lastUpdateDrew(false), _scalerPlugins(getScalerPlugins()) {
	OpenGLContext.reset();
}

// What holds textures or buffers goes first, then the shaders, then the pipeline and its target,
// and the context record is reset last because the shader check still reads it. After
// notifyContextDestroy() the GL side is already released, and the test on the context type keeps
// the shaders from being told twice.
OpenGLGraphicsManager::~OpenGLGraphicsManager() {
	delete _gameScreen;
	delete _renderer3d;
	delete _overlay;
	delete _cursor;
	delete _cursorMask;
	delete _osdMessageSurface;
	delete _osdIconSurface;
	if (OpenGL::ShaderManager::hasInstance() && OpenGLContext.shadersSupported && OpenGLContext.type != kContextNone)
		ShaderMan.notifyDestroy();
	OpenGL::ShaderManager::destroy();
	delete _pipeline;
	delete _targetBuffer;
	OpenGLContext.reset();
}

// --- Features and modes

bool OpenGLGraphicsManager::hasFeature(OSystem::Feature f) const {
	switch ((int)f) {
		case OSystem::kFeatureAspectCorrection:
		case OSystem::kFeatureLinearFiltering:
		case OSystem::kFeatureStretchModes:
		case OSystem::kFeatureCursorPalette:
		case OSystem::kFeatureCursorInOverlayFormat:
		case OSystem::kFeatureCursorMask:
		case OSystem::kFeatureCursorMaskInvert:
		case OSystem::kFeatureScalerPlugins:
			return true;
		case OSystem::kFeatureOverlaySupportsAlpha:
			// Four bits is the least that gives usable blending steps: a 4444 format passes, while
			// 5551 with its single alpha bit does not.
			return _defaultFormatAlpha.aBits() >= 4;
		case OSystem::kFeatureGameOpenGL:
			// Matches the assertion in endGFXTransaction(), which refuses a 3D mode on this
			// context type.
			return OpenGLContext.type != kContextGLES;
		case OSystem::kFeatureGameShaders:
			return OpenGLContext.enginesShadersSupported;
		case OSystem::kFeatureShaderPipeline:
			// Presets need their own pipeline; without it none can be offered.
			return _libretroPipeline && OpenGLContext.shadersSupported && OpenGLContext.multitextureSupported &&
			       OpenGLContext.framebufferObjectSupported;
		default:
			return false;
	}
}

// Aspect correction and filtering are only staged in _currentState and need an open transaction,
// which applies them at its end or rolls them back. The cursor palette switch is not part of that
// state and works at once.
void OpenGLGraphicsManager::setFeatureState(OSystem::Feature f, bool enable) {
	switch ((int)f) {
		case OSystem::kFeatureAspectCorrection:
			assert(_transactionMode != kTransactionNone);
			_currentState.aspectRatioCorrection = enable;
			break;
		case OSystem::kFeatureLinearFiltering:
			assert(_transactionMode != kTransactionNone);
			_currentState.filtering = enable;
			break;
		case OSystem::kFeatureCursorPalette:
			_cursorPaletteOn = enable;
			updateCursorPalette();
			break;
		default:
			break;
	}
}

bool OpenGLGraphicsManager::getFeatureState(OSystem::Feature f) const {
	switch ((int)f) {
		case OSystem::kFeatureAspectCorrection:
			return _currentState.aspectRatioCorrection;
		case OSystem::kFeatureLinearFiltering:
			return _currentState.filtering;
		case OSystem::kFeatureCursorPalette:
			return _cursorPaletteOn;
		default:
			return false;
	}
}

const OSystem::GraphicsMode *OpenGLGraphicsManager::getSupportedGraphicsModes() const {
	return kGraphicsModes;
}

// What selects 3D is the flag, not the mode number: with kGfxModeRender3d set, any number is
// accepted and 0 is stored. A refused mode leaves the staged state as it was.
bool OpenGLGraphicsManager::setGraphicsMode(int mode, uint flags) {
	assert(_transactionMode != kTransactionNone);
	if (!(flags & kGfxModeRender3d) && mode != 0) {
		warning("OpenGLGraphicsManager::setGraphicsMode(%d): Unknown graphics mode", mode);
		return false;
	}
	_currentState.graphicsMode = 0;
	_currentState.flags = flags;
	return true;
}

// The name "default" is stored as an empty path, which means no preset throughout this class.
// Whether the preset can be opened is found out only in endGFXTransaction().
bool OpenGLGraphicsManager::setShader(const Common::Path &fileName) {
	assert(_transactionMode != kTransactionNone);
	if (fileName.toString() == "default")
		_currentState.shader = Common::Path();
	else
		_currentState.shader = fileName;
	return true;
}

const OSystem::GraphicsMode *OpenGLGraphicsManager::getSupportedStretchModes() const {
	return kStretchModes;
}

// The stretch mode is kept outside GfxState, so it is neither compared nor restored when a
// transaction rolls back.
bool OpenGLGraphicsManager::setStretchMode(int mode) {
	assert(_transactionMode != kTransactionNone);
	if (mode == _stretchMode)
		return true;
	bool known = false;
	for (const OSystem::GraphicsMode *m = kStretchModes; m->name; ++m)
		if (m->id == mode)
			known = true;
	if (!known) {
		warning("unknown stretch mode %d", mode);
		return false;
	}
	_stretchMode = mode;
	return true;
}

uint OpenGLGraphicsManager::getDefaultScaler() const {
	return findScalerPluginIndex("normal");
}

const ScalerPluginObject *OpenGLGraphicsManager::scalerPluginAt(uint index) const {
	// The leading :: picks the free function; without it the name would resolve to this member,
	// which takes different arguments.
	return ::scalerPluginAt(_scalerPlugins, index);
}

// A factor of -1 asks for the default one. Otherwise the plugin at mode is dereferenced, so mode
// must be a valid index. The factor handed over for comparison is the one from before the
// transaction, so several calls within one transaction do not build on each other.
bool OpenGLGraphicsManager::setScaler(uint mode, int factor) {
	assert(_transactionMode != kTransactionNone);
	const int newFactor = factor == -1 ? (int)getDefaultScaleFactor()
	                                   : chooseScaleFactor(*scalerPluginAt(mode), factor, _oldState.scaleFactor);
	_currentState.scalerIndex = mode;
	_currentState.scaleFactor = newFactor;
	return true;
}

Graphics::PixelFormat OpenGLGraphicsManager::getScreenFormat() const {
	// A 3D game is given the window's format with alpha, whatever format it asked for in
	// initSize().
	return _renderer3d ? _defaultFormatAlpha : _currentState.gameFormat;
}

// The 16-bit formats outside the desktop block are listed even without packed pixel support, since
// createSurface() then converts them to RGBA8888 on upload.
Common::List<Graphics::PixelFormat> OpenGLGraphicsManager::getSupportedFormats() const {
	Common::List<Graphics::PixelFormat> formats;
	formats.push_back(kRGBA8888);
	if (OpenGLContext.bgraSupported)
		formats.push_back(fmt(4, 8, 8, 8, 8, 16, 8, 0, 24));
	formats.push_back(kRGB565);
	formats.push_back(fmt(2, 5, 5, 5, 1, 11, 6, 1, 0));
	formats.push_back(fmt(2, 4, 4, 4, 4, 12, 8, 4, 0));
	// These nine layouts are the ones with condition 3 in getGLPixelFormat(), and the test here is
	// the same, so each one offered can be uploaded without conversion. A change to one list needs
	// the same change in the other.
	if (OpenGLContext.packedPixelsSupported && OpenGLContext.type == kContextGL) {
		formats.push_back(fmt(4, 8, 8, 8, 8, 24, 16, 8, 0));
		formats.push_back(fmt(4, 8, 8, 8, 8, 8, 16, 24, 0));
		formats.push_back(fmt(2, 5, 6, 5, 0, 0, 5, 11, 0));
		formats.push_back(fmt(2, 5, 5, 5, 1, 0, 5, 10, 15));
		formats.push_back(fmt(2, 5, 5, 5, 1, 10, 5, 0, 15));
		formats.push_back(fmt(2, 5, 5, 5, 1, 1, 6, 11, 0));
		formats.push_back(fmt(2, 4, 4, 4, 4, 0, 4, 8, 12));
		formats.push_back(fmt(2, 4, 4, 4, 4, 8, 4, 0, 12));
		formats.push_back(fmt(2, 4, 4, 4, 4, 4, 8, 12, 0));
	}
	formats.push_back(Graphics::PixelFormat::createFormatCLUT8());
	return formats;
}

// A null format means 8-bit paletted. The size and format are only staged; surfaces are made when
// the transaction ends. The shake offsets are cleared at once, so a new game does not start
// displaced.
void OpenGLGraphicsManager::initSize(uint width, uint height, const Graphics::PixelFormat *format) {
	_currentState.gameFormat = format ? *format : Graphics::PixelFormat::createFormatCLUT8();
	_currentState.gameWidth = width;
	_currentState.gameHeight = height;
	_gameScreenShakeXOffset = 0;
	_gameScreenShakeYOffset = 0;
}

// Only these sizes are stretched to 4:3, as they come from display modes whose pixels were not
// square: 320x200 is shown as if it were 320x240. Other sizes keep their own shape even with the
// setting on.
bool OpenGLGraphicsManager::gameNeedsAspectRatioCorrection() const {
	if (!_currentState.aspectRatioCorrection)
		return false;
	const int w = getWidth(), h = getHeight();
	return (w == 320 && h == 200) || (w == 640 && h == 400) || (w == 640 && h == 350) || (w == 720 && h == 348) ||
	       (w == 720 && h == 350);
}

// With no engine running there is no fixed game size to respect, so that case counts as drawing at
// any size.
bool OpenGLGraphicsManager::engineDrawsAnySize() const {
	return !engineIsRunning() || engineDrawsAnyResolution();
}

// --- The transaction

void OpenGLGraphicsManager::beginGFXTransaction() {
	// Transactions do not nest. The copy taken here is both what the end compares against and what
	// a rollback restores.
	assert(_transactionMode == kTransactionNone);
	_oldState = _currentState;
	_transactionMode = kTransactionActive;
}

// Tries the staged state and, on failure, a reduced or restored one. Each way back to the top of
// the loop first sets kTransactionRollback, and a failure in that mode gives up, so there are at
// most two attempts. The returned bits can report a failure although a mode was set.
OSystem::TransactionError OpenGLGraphicsManager::endGFXTransaction() {
	assert(_transactionMode != kTransactionNone);
	int error = OSystem::kTransactionSuccess;

	// Decided before the loop, from what was asked for. After a rollback the screen may thus be
	// rebuilt with the old values, which costs its contents but leaves it consistent. Aspect,
	// filtering and preset changes do not need a new surface.
	bool setupNewGameScreen = false;
	if (_oldState.gameWidth != _currentState.gameWidth || _oldState.gameHeight != _currentState.gameHeight ||
	    _oldState.flags != _currentState.flags || _oldState.gameFormat != _currentState.gameFormat ||
	    _oldState.scaleFactor != _currentState.scaleFactor || _oldState.scalerIndex != _currentState.scalerIndex)
		setupNewGameScreen = true;

	const bool render3d = (_currentState.flags & kGfxModeRender3d) != 0;
	int antialiasing = 0;
	bool resizable = true;
	bool useFramebuffer = false;
	if (!render3d) {
		// Clearing the pointer matters as much as the delete: getScreenFormat() and
		// recalculateDisplayAreas() tell 3D from 2D by it.
		delete _renderer3d;
		_renderer3d = nullptr;
	} else {
		assert(OpenGLContext.type != kContextGLES);
		antialiasing = ConfMan.getInt(Settings::kAntialiasing);
		// An engine with a fixed size needs a framebuffer to be scaled to the window; without one
		// the window must not be resized. An engine that draws at any size can draw straight to
		// the window, and gets a framebuffer only for the preset pipeline or for multisampling
		// inside it.
		if (!engineDrawsAnySize()) {
			useFramebuffer = OpenGLContext.framebufferObjectSupported;
			resizable = useFramebuffer;
		} else if (_libretroPipeline || (antialiasing != 0 && OpenGLContext.framebufferObjectMultisampleSupported)) {
			useFramebuffer = OpenGLContext.framebufferObjectSupported;
		}
		if (!_renderer3d)
			_renderer3d = new Renderer3D();
	}
	// With a framebuffer the samples belong to it and are passed to the renderer's init() below,
	// so the window is asked for none. Without one, the window itself has to supply them.
	const int requestedAntialiasing = useFramebuffer ? 0 : antialiasing;

	bool gaveUp = false;
	for (;;) {
		// The ratio is 16.16 fixed point. For 320x200 without correction, (320 << 16) / 200 gives
		// 104857, and 20971520 / 104857 gives back a height of 200; with correction the height
		// comes out at about 240. A height of 0 takes the 4:3 branch, which avoids dividing by it.
		const frac_t ratio = (_currentState.gameHeight == 0 || gameNeedsAspectRatioCorrection())
		                         ? kAspect4To3
		                         : (frac_t)(((int64)_currentState.gameWidth << 16) / _currentState.gameHeight);
		const uint requestHeight = (uint)(((int64)_currentState.gameWidth << 16) / ratio);
		bool failed = false;
		// The video mode comes first because it can bring a new context, and with it a new
		// pipeline and a new texture limit. Loading the preset and checking the size before that
		// would use the old context's values.
		if (setupVideoMode(_currentState.gameWidth, requestHeight, resizable, requestedAntialiasing)) {
			if (loadShader(_currentState.shader)) {
				if (OpenGLContext.maxTextureSize >= (int)_currentState.gameWidth &&
				    OpenGLContext.maxTextureSize >= (int)_currentState.gameHeight)
					break;
				failed = true;
			} else {
				if (_transactionMode == kTransactionRollback) {
					gaveUp = true;
					break;
				}
				// Only the preset is dropped and the rest of the request is tried again, so a bad
				// preset does not cost the new size or format. The retry counts as the rollback,
				// and loadShader() accepts an empty path, so this step cannot fail twice.
				if (!_currentState.shader.empty()) {
					error |= OSystem::kTransactionShaderFailed;
					_currentState.shader = Common::Path();
					_transactionMode = kTransactionRollback;
					continue;
				}
				failed = true;
			}
		} else {
			failed = true;
		}
		assert(failed);
		// In the first transaction there is no earlier state that worked, so there is nothing to
		// go back to.
		if (_transactionMode == kTransactionRollback || !_oldState.valid) {
			gaveUp = true;
			break;
		}
		// If these settings equal the old ones, restoring them would request the same mode that
		// has just failed.
		const GfxState &o = _oldState, &c = _currentState;
		if (o.gameWidth == c.gameWidth && o.gameHeight == c.gameHeight && o.gameFormat == c.gameFormat &&
		    o.aspectRatioCorrection == c.aspectRatioCorrection && o.graphicsMode == c.graphicsMode &&
		    o.flags == c.flags && o.filtering == c.filtering && o.shader == c.shader) {
			gaveUp = true;
			break;
		}
		// The cause of the failure is not known here, so the bits name the settings given up, not
		// the one at fault. A request that changed both size and format reports both.
		if (o.gameWidth != c.gameWidth || o.gameHeight != c.gameHeight)
			error |= OSystem::kTransactionSizeChangeFailed;
		if (o.gameFormat != c.gameFormat)
			error |= OSystem::kTransactionFormatNotSupported;
		if (o.aspectRatioCorrection != c.aspectRatioCorrection)
			error |= OSystem::kTransactionAspectFailed;
		if (o.graphicsMode != c.graphicsMode || o.flags != c.flags || o.scalerIndex != c.scalerIndex)
			error |= OSystem::kTransactionModeFailed;
		if (o.filtering != c.filtering)
			error |= OSystem::kTransactionFilteringFailed;
		if (o.shader != c.shader)
			error |= OSystem::kTransactionShaderFailed;
		_currentState = _oldState;
		_transactionMode = kTransactionRollback;
	}

	// Going on without a mode would make textures with no context: the run ends here, and
	// with a failure status.
	if (gaveUp)
		::error("OpenGLGraphicsManager::endGFXTransaction: Could not load any graphics mode");

	_transactionMode = kTransactionNone;
	// From here on this state is one that worked, and the next transaction may roll back to it.
	_currentState.valid = true;

	if (setupNewGameScreen) {
		delete _gameScreen;
		_gameScreen = nullptr;
		if (!render3d) {
			// A factor of 1 needs no scaling surface. The scaler is set before allocate(), so that
			// the surface knows its factor when it gets its size.
			const bool wantScaler = _currentState.scaleFactor > 1;
			_gameScreen = createSurface(_currentState.gameFormat, false, wantScaler);
			assert(_gameScreen);
			if (_gameScreen->hasPalette())
				_gameScreen->setPalette(0, 256, _gamePalette);
			if (wantScaler)
				_gameScreen->setScaler(_currentState.scalerIndex, _currentState.scaleFactor);
			_gameScreen->allocate(_currentState.gameWidth, _currentState.gameHeight);
			// The new screen starts black. Paletted surfaces get index 0; others get zero colour
			// with full alpha. For RGBA8888, aLoss 0 and aShift 24 give 0xFF000000; for a 5551
			// format with alpha in the lowest bit, 0xFF >> 7 gives 1.
			if (_currentState.gameFormat.bytesPerPixel == 1) {
				_gameScreen->fill(0);
			} else {
				const Graphics::PixelFormat f = _gameScreen->getFormat();
				_gameScreen->fill(f.aBits() ? ((0xFFu >> f.aLoss) << f.aShift) : 0);
			}
		} else {
			_renderer3d->init(_currentState.gameWidth, _currentState.gameHeight, antialiasing, useFramebuffer);
			_renderer3d->enter3D();
		}
	}

	// This follows the creation of the surface or renderer, because the areas are worked out from
	// it and a fresh surface has yet to be told the filtering and rotation. handleResizeImpl()
	// ends with the same steps.
	recalculateDisplayAreas();
	recalculateCursorScaling();
	updateLinearFiltering();
	++_screenChangeID;
	return (OSystem::TransactionError)error;
}

// Returns false only when a preset was asked for, could be tried and did not open. The name last
// warned about is remembered, so repeated transactions on a context without preset support do not
// repeat the warning.
bool OpenGLGraphicsManager::loadShader(const Common::Path &fileName) {
	if (!_libretroPipeline) {
		// This context cannot run presets: the picture goes on without one.
		if (!fileName.empty() && fileName != _warnedShader) {
			warning("Libretro is not supported");
			_warnedShader = fileName;
		}
		return true;
	}
	if (fileName.empty()) {
		// Closing drops the preset loaded earlier, so an empty path is a real request and not a
		// no-op.
		_libretroPipeline->close();
		return true;
	}
	// Looked for only when a preset is asked for: no pack is no reason to warn.
	Common::SearchSet packs;
	Common::generateZipSet(packs, "shaders.dat", "shaders*.dat", Settings::kIconspath);
	if (!_libretroPipeline->open(fileName, packs)) {
		warning("Failed to load shader %s", fileName.toString('/').c_str());
		return false;
	}
	return true;
}

// --- The context

void OpenGLGraphicsManager::notifyContextCreate(ContextType type, Framebuffer *target,
                                                const Graphics::PixelFormat &defaultFormat,
                                                const Graphics::PixelFormat &defaultFormatAlpha) {
	// Takes ownership of target, which must be a new object since the previous one is deleted
	// first. Both pipeline pointers are cleared together because they can refer to the same
	// object.
	delete _pipeline;
	_pipeline = nullptr;
	_libretroPipeline = nullptr;
	delete _targetBuffer;
	_targetBuffer = target;

	// Fills in the capabilities, so it has to come before the choice of pipeline, which rests on
	// them.
	OpenGLContext.initialize(type);

	// The richest pipeline the context can run is taken: presets need shaders, multitexturing and
	// framebuffers; plain shaders come next, then fixed functions. The shader manager is told
	// first, as ShaderPipeline is built from a shader it hands out.
	if (OpenGLContext.shadersSupported && OpenGLContext.multitextureSupported &&
	    OpenGLContext.framebufferObjectSupported) {
		ShaderMan.notifyCreate();
		_libretroPipeline = new LibRetroPipeline();
		_pipeline = _libretroPipeline;
	} else if (OpenGLContext.shadersSupported) {
		ShaderMan.notifyCreate();
		_pipeline = new ShaderPipeline(ShaderMan.query(kDefault));
	} else {
		_pipeline = new FixedPipeline();
	}
	if (!_pipeline)
		::error("Can't initialize any pipeline");

	_pipeline->setColor(1.0f, 1.0f, 1.0f, 1.0f);
	_targetBuffer->setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
	_pipeline->setFramebuffer(_targetBuffer);

	// Rows read back from GL are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 16
	// bytes, not 15. Code that reads pixels must use that pitch.
	GL_CALL(glPixelStorei(GL_PACK_ALIGNMENT, 4));

	// Set before the resize below, which makes the overlay in _defaultFormatAlpha. A window size
	// of 0 means none is known yet, and the resize is left for later.
	_defaultFormat = defaultFormat;
	_defaultFormatAlpha = defaultFormatAlpha;
	if (_windowWidth != 0 && _windowHeight != 0)
		handleResizeImpl(_windowWidth, _windowHeight);

	// The surface objects outlive the context; only their GL side is made again. The renderer is
	// given back its own sample count and framebuffer choice, so what the last transaction decided
	// still holds.
	if (_gameScreen)
		_gameScreen->recreate();
	if (_renderer3d)
		_renderer3d->init(_currentState.gameWidth, _currentState.gameHeight, _renderer3d->getSamples(),
		                  _renderer3d->usesFramebuffer());
	if (_overlay)
		_overlay->recreate();
	if (_cursor)
		_cursor->recreate();
	if (_cursorMask)
		_cursorMask->recreate();
	if (_osdMessageSurface)
		_osdMessageSurface->recreate();
	if (_osdIconSurface)
		_osdIconSurface->recreate();

	// The new pipeline has no preset: a context made again outside a transaction (a window
	// made anew for its size) loads it here; a transaction loads it right after.
	if (_transactionMode == kTransactionNone && !_currentState.shader.empty())
		loadShader(_currentState.shader);
}

// Must run while the old context is still current, since GL objects are released here. The
// surfaces themselves are kept so that notifyContextCreate() can restore them. The context record
// is reset last because the shader check reads it.
void OpenGLGraphicsManager::notifyContextDestroy() {
	if (_gameScreen)
		_gameScreen->destroy();
	if (_renderer3d)
		_renderer3d->destroyBuffers();
	if (_overlay)
		_overlay->destroy();
	if (_cursor)
		_cursor->destroy();
	if (_cursorMask)
		_cursorMask->destroy();
	if (_osdMessageSurface)
		_osdMessageSurface->destroy();
	if (_osdIconSurface)
		_osdIconSurface->destroy();
	if (OpenGLContext.shadersSupported)
		ShaderMan.notifyDestroy();
	// _libretroPipeline is either null or the same object as _pipeline, so it is cleared and not
	// deleted separately.
	delete _pipeline;
	_pipeline = nullptr;
	_libretroPipeline = nullptr;
	delete _targetBuffer;
	_targetBuffer = nullptr;
	OpenGLContext.reset();
}

// --- Window size and display areas

void OpenGLGraphicsManager::handleResizeImpl(const int width, const int height) {
	// Without a context there is no buffer to size. notifyContextCreate() runs this again with the
	// stored window size once there is one.
	if (!_targetBuffer) {
		warning("Resizing with empty context target buffer, ignoring");
		return;
	}
	_targetBuffer->setSize(width, height);

	// Turned by a quarter, the overlay's width runs along the window's height, so its sides are
	// swapped.
	const bool swap = _rotationMode == Common::kRotation90 || _rotationMode == Common::kRotation270;
	int overlayWidth = swap ? height : width;
	int overlayHeight = swap ? width : height;
	const int maxSize = OpenGLContext.maxTextureSize;
	// An overlay larger than the texture limit is shrunk with its shape kept. For 5120x2880 and a
	// limit of 4096 the aspect is 116508 in 16.16, so the width becomes 4096 and the height (4096
	// << 16) / 116508 = 2304.
	if (maxSize > 0 && (overlayWidth > maxSize || overlayHeight > maxSize) && overlayHeight > 0) {
		const frac_t aspect = (frac_t)(((int64)overlayWidth << 16) / overlayHeight);
		if (aspect > (1 << 16)) {
			overlayWidth = maxSize;
			overlayHeight = (int)(((int64)maxSize << 16) / aspect);
		} else {
			overlayHeight = maxSize;
			overlayWidth = (int)(((int64)maxSize * aspect) >> 16);
		}
	}

	// The surface is reused unless the context brought another format; allocate() then only
	// changes its size.
	if (!_overlay || _overlay->getFormat() != _defaultFormatAlpha) {
		delete _overlay;
		_overlay = createSurface(_defaultFormatAlpha);
		assert(_overlay);
	}
	// The overlay has a floor of 256x200, so a 200x150 window still gets an overlay of 256x200.
	// Its old contents are cleared.
	_overlay->allocate(MAX(overlayWidth, 256), MAX(overlayHeight, 200));
	_overlay->fill(0);

	recalculateDisplayAreas();
	recalculateCursorScaling();
	updateLinearFiltering();
	++_screenChangeID;
}

void OpenGLGraphicsManager::recalculateDisplayAreas() {
	// When a 3D engine draws at any size, the game takes the overlay's size, with its rotation,
	// limit and floor already applied. This writes to _currentState outside any transaction, and
	// comes first so that the steps below use the new size.
	if (_renderer3d && engineDrawsAnySize() && _overlay) {
		_currentState.gameWidth = _overlay->getWidth();
		_currentState.gameHeight = _overlay->getHeight();
		_renderer3d->resize(_currentState.gameWidth, _currentState.gameHeight);
	}
	if (!_gameScreen && !_renderer3d)
		return;

	WindowedGraphicsManager::recalculateDisplayAreas();

	if (_libretroPipeline) {
		const Texture &scaled = _gameScreen ? _gameScreen->getGLTexture() : _renderer3d->getGLTexture();
		_libretroPipeline->setDisplaySizes(scaled.getLogicalWidth(), scaled.getLogicalHeight(), _gameDrawRect);
	}

	// GL measures the scissor box from the bottom edge, while the draw rectangle is measured from
	// the top. In a window 600 high, a picture 400 high at top 50 starts at 600 - 400 - 50 = 150.
	if (_targetBuffer)
		_targetBuffer->setScissorBox(_gameDrawRect.left, _windowHeight - _gameDrawRect.height() - _gameDrawRect.top,
		                             _gameDrawRect.width(), _gameDrawRect.height());

	// Shake offsets are in game pixels and are scaled to the drawn size: 4 pixels in a 320 wide
	// game drawn 960 wide become 12. With a quarter turn the drawn sides are swapped to match the
	// game's axes, and a size of 0 gives no offset.
	const bool swap = _rotationMode == Common::kRotation90 || _rotationMode == Common::kRotation270;
	const int w = swap ? _gameDrawRect.height() : _gameDrawRect.width();
	const int h = swap ? _gameDrawRect.width() : _gameDrawRect.height();
	_shakeOffsetScaledX = getWidth() ? (int16)(w * _gameScreenShakeXOffset / getWidth()) : 0;
	_shakeOffsetScaledY = getHeight() ? (int16)(h * _gameScreenShakeYOffset / getHeight()) : 0;

	_forceRedraw = true;
}

void OpenGLGraphicsManager::updateLinearFiltering() {
	const bool filtering = _currentState.filtering;
	const int rotation = _rotationMode;
	if (_libretroPipeline) {
		_libretroPipeline->setLinearFiltering(filtering);
		// The pipeline sizes its passes again only when the turn changes; one made with a new
		// context starts unturned, so it is always told.
		_libretroPipeline->setRotation(rotation);
	}
	// Null entries are normal: a 3D mode has no game screen and a cursor may not have been set.
	// The OSD surfaces are not in this list and keep their own settings.
	Surface *surfaces[] = {_gameScreen, _cursor, _cursorMask, _overlay};
	for (Surface *s : surfaces) {
		if (!s)
			continue;
		s->enableLinearFiltering(filtering);
		s->setRotation(rotation);
	}
}

// --- Texture kinds

bool OpenGLGraphicsManager::getGLPixelFormat(const Graphics::PixelFormat &f, GLenum &glIntFormat, GLenum &glFormat,
                                             GLenum &glType) const {
	// Looks for an exact match of the layout and checks that the context can take it. The three
	// outputs are written only when true is returned, so callers must not read them otherwise.
	const bool packed = OpenGLContext.packedPixelsSupported;
	const bool desktop = OpenGLContext.type == kContextGL;
	struct Mapping {
		Graphics::PixelFormat format;
		int condition; // 0 always, 1 BGRA, 2 packed pixels, 3 packed pixels on desktop GL
		GLenum intFormat, format_, type;
	};
	// For BGRA the internal format differs by platform: desktop GL wants a plain GL_RGBA, while
	// the GLES extension wants the internal format to equal the upload format. In the REV types
	// the first component sits in the lowest bits, hence red at shift 0 with GL_RGB and 5_6_5_REV.
	const Mapping table[] = {
	    {kRGBA8888, 0, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
	    {fmt(3, 8, 8, 8, 0, 0, 8, 16, 0), 0, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
	    {fmt(4, 8, 8, 8, 8, 16, 8, 0, 24), 1, desktop ? (GLenum)GL_RGBA : (GLenum)GL_BGRA, GL_BGRA, GL_UNSIGNED_BYTE},
	    {kRGB565, 2, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
	    {fmt(2, 5, 5, 5, 1, 11, 6, 1, 0), 2, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
	    {fmt(2, 4, 4, 4, 4, 12, 8, 4, 0), 2, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
	    {fmt(2, 5, 6, 5, 0, 0, 5, 11, 0), 3, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV},
	    {fmt(2, 5, 5, 5, 1, 0, 5, 10, 15), 3, GL_RGB, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
	    {fmt(2, 5, 5, 5, 1, 10, 5, 0, 15), 3, GL_RGB, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
	    {fmt(2, 5, 5, 5, 1, 1, 6, 11, 0), 3, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1},
	    {fmt(2, 4, 4, 4, 4, 0, 4, 8, 12), 3, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
	    {fmt(2, 4, 4, 4, 4, 8, 4, 0, 12), 3, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
	    {fmt(2, 4, 4, 4, 4, 4, 8, 12, 0), 3, GL_RGBA, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4},
	    {fmt(4, 8, 8, 8, 8, 24, 16, 8, 0), 3, GL_RGBA, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8},
	    {fmt(4, 8, 8, 8, 8, 8, 16, 24, 0), 3, GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8},
	};
	for (const Mapping &m : table) {
		if (m.format != f)
			continue;
		const bool ok = m.condition == 0 || (m.condition == 1 && OpenGLContext.bgraSupported) ||
		                (m.condition == 2 && packed) || (m.condition == 3 && packed && desktop);
		if (!ok)
			continue;
		glIntFormat = m.intFormat;
		glFormat = m.format_;
		glType = m.type;
		return true;
	}
	return false;
}

const Graphics::PixelFormat &OpenGLGraphicsManager::paletteTextureFormat(bool wantAlpha) const {
	if (wantAlpha)
		return _defaultFormatAlpha;
	// Drivers widen 24-bit pixels to 32 on every upload, at ten times the cost of a 32-bit
	// upload. The alpha companion of a 24-bit window keeps every colour bit, and the opaque
	// blend of the game screen ignores the texture's alpha, so the picture is the same.
	const Graphics::PixelFormat &d = _defaultFormat, &a = _defaultFormatAlpha;
	// Only the yes or no of the lookup counts here; createSurface() looks up the values again for
	// the format returned.
	GLenum intFormat, glFormat, glType;
	if (d.bytesPerPixel == 3 && a.bytesPerPixel == 4 && a.rLoss == d.rLoss && a.gLoss == d.gLoss &&
	    a.bLoss == d.bLoss && getGLPixelFormat(a, intFormat, glFormat, glType))
		return a;
	return d;
}

// The caller owns the result. Null is possible only for a paletted format whose texture format has
// no GL match; other formats end in a conversion to RGBA8888 at worst.
Surface *OpenGLGraphicsManager::createSurface(const Graphics::PixelFormat &format, bool wantAlpha, bool wantScaler,
                                              bool wantMask) {
	GLenum intFormat, glFormat, glType;
	// Scaling is tested first, so a paletted game with a scaler also lands here: its format has no
	// row in the table, and the scaled picture goes to an RGBA8888 texture.
	if (wantScaler) {
		if (getGLPixelFormat(format, intFormat, glFormat, glType))
			return new ScaledTextureSurface(intFormat, glFormat, glType, format, format);
		return new ScaledTextureSurface(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA8888, format);
	}
	if (format.bytesPerPixel == 1) {
		// The palette is looked up on the GPU only if texture coordinates have more than 8 bits of
		// precision; with less, neighbouring entries among the 256 could be confused. Masked
		// surfaces take the path below, which expands the palette on the CPU.
		if (OpenGLContext.shadersSupported && OpenGLContext.multitextureSupported &&
		    OpenGLContext.framebufferObjectSupported && OpenGLContext.textureLookupPrecision > 8 && !wantMask)
			return new TextureSurfaceCLUT8GPU();
		const Graphics::PixelFormat &virt = paletteTextureFormat(wantAlpha);
		if (!getGLPixelFormat(virt, intFormat, glFormat, glType))
			return nullptr;
		return new FakeTextureSurface(intFormat, glFormat, glType, virt, format);
	}
	if (getGLPixelFormat(format, intFormat, glFormat, glType))
		return new TextureSurface(intFormat, glFormat, glType, format);
	// Each 5-bit channel fits into 565 without loss, at 2 bytes a pixel where the fallback below
	// takes 4.
	if (format == kRGB555 && OpenGLContext.packedPixelsSupported)
		return new FakeTextureSurface(GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRGB565, format);
	return new FakeTextureSurface(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA8888, format);
}

const Graphics::Font *OpenGLGraphicsManager::getOsdFont() const {
	// On-screen messages may be translated, so the font is the one chosen for localized text.
	return FontMan.getFontByUsage(Graphics::FontManager::kUsageLocalized);
}

} // namespace OpenGL
