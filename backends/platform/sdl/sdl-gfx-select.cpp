// What OpenGL the machine offers, and the switch between the surface and OpenGL outputs
// while the program runs.
#include "backends/graphics/sdl/sdl-graphics.h"
#include "backends/platform/sdl/sdl.h"
#include "common/debug.h"
#include "common/textconsole.h"
#include "graphics/cursorman.h"
#include "graphics/opengl/context.h"

namespace {

const uint32 kProbeFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;

// A context that reports no version would end the program in the capability query.
bool contextHasVersion() {
	typedef const GLubyte *(*GetString)(GLenum);
	GetString getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
	return getString && getString(GL_VERSION);
}

} // namespace

void OSystem_SDL::detectOpenGLFeatures() {
	_oglType = 0;
	_supportsShaders = false;
	SDL_Window *window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 32, 32, kProbeFlags);
	if (!window)
		return;
	int profile = 0;
	if (SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile) == 0) {
		int major = 0;
		const bool es = profile == SDL_GL_CONTEXT_PROFILE_ES;
		if (!es || (SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major) == 0 && major == 2)) {
			_oglType = es ? OpenGL::kContextGLES2 : OpenGL::kContextGL;
			SDL_GLContext context = SDL_GL_CreateContext(window);
			if (context) {
				if (contextHasVersion()) {
					OpenGLContext.initialize((OpenGL::ContextType)_oglType);
					_supportsShaders = OpenGLContext.shadersSupported;
					OpenGLContext.reset();
				} else {
					_oglType = 0;
				}
				SDL_GL_DeleteContext(context);
			}
		}
	}
	SDL_DestroyWindow(window);
}

// Five probe windows with contexts are slow, and several programs starting at once on one
// software renderer stalled in them: the probe waits until a caller needs the answer.
Common::Array<int32> OSystem_SDL::listAntiAliasingLevels() const {
	if (!_antiAliasDetected) {
		_antiAliasDetected = true;
		if (_oglType)
			detectAntiAliasingSupport();
	}
	return _antiAliasLevels;
}

void OSystem_SDL::detectAntiAliasingSupport() const {
	_antiAliasLevels.clear();
	for (int samples = 2; samples <= 32; samples *= 2) {
		debugNoNewline(2, "Checking SDL Antialiasing Support With %d Samples... ", samples);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
		SDL_Window *window =
		    SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 32, 32, kProbeFlags);
		if (!window) {
			debug(2, "No Window");
			continue;
		}
		SDL_GLContext context = SDL_GL_CreateContext(window);
		if (!context) {
			debug(2, "No GL Context");
			SDL_DestroyWindow(window);
			continue;
		}
		int got = 0;
		SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
		if (got == samples) {
			_antiAliasLevels.push_back(samples);
			debug(2, "Yes");
		} else {
			debug(2, "No");
		}
		SDL_GL_DeleteContext(context);
		SDL_DestroyWindow(window);
	}
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

namespace {

// A fresh manager takes the mode, the game size and then the rest of the saved state. A
// refused mode leaves its transaction open: the manager is dropped without a mode.
bool startManager(SdlGraphicsManager *m, int id, uint flags, const SdlGraphicsManager::State &state) {
	m->beginGFXTransaction();
	if (!m->setGraphicsMode(id, flags))
		return false;
	m->initSize(state.screenWidth, state.screenHeight, nullptr);
	m->endGFXTransaction();
	return m->setState(state);
}

} // namespace

bool OSystem_SDL::switchGraphicsManager(GraphicsManagerType type, int mode, uint flags) {
	if (type == GraphicsManagerOpenGL && !_oglType) {
		warnOpenGLMissing("OpenGL is not available; the SDL surface output stays");
		return false;
	}
	SdlGraphicsManager *old = sdlGraphicsManager();
	const SdlGraphicsManager::State state = old->getState();
	const int oldMode = _graphicsMode;
	const GraphicsManagerType oldType =
	    isModeOf(GraphicsManagerOpenGL, oldMode) ? GraphicsManagerOpenGL : GraphicsManagerSurfaceSDL;

	debug(1, "switching graphics manager");
	old->deactivateManager();
	delete old;
	_graphicsManager = nullptr;

	SdlGraphicsManager *next = createGraphicsManager(_eventSource, _window, type);
	_graphicsManager = next;
	_graphicsMode = mode;
	next->activateManager();
	const bool ok = startManager(next, _graphicsModeIds[mode], flags, state);
	if (!ok) {
		// The output that worked is made again with the picture it had.
		warning("Could not switch to the '%s' output; the previous one is restored", _graphicsModes[mode].name);
		next->deactivateManager();
		delete next;
		SdlGraphicsManager *previous = createGraphicsManager(_eventSource, _window, oldType);
		_graphicsManager = previous;
		_graphicsMode = oldMode;
		previous->activateManager();
		startManager(previous, _graphicsModeIds[oldMode], 0, state);
	}

	// The cursor manager hands its current cursor (and palette) to the new output.
	CursorMan.pushCursor(nullptr, 0, 0, 0, 0, 0);
	CursorMan.popCursor();
	if (_graphicsManager->getFeatureState(kFeatureCursorPalette)) {
		CursorMan.pushCursorPalette(nullptr, 0, 0);
		CursorMan.popCursorPalette();
	}
	// The caller opened a transaction on the old output and closes it on this one.
	_graphicsManager->beginGFXTransaction();
	return ok;
}
