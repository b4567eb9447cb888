#ifndef TEST_BACKENDS_GRAPHICS_OPENGL_MANAGER_H
#define TEST_BACKENDS_GRAPHICS_OPENGL_MANAGER_H

// The OpenGL output on a real context without the SDL manager: a shown SDL window of the
// test's size under Xvfb (Mesa's software renderer), in a child process of the test, and a
// manager whose platform part hands that context over and counts presented frames.
//   GLWindow win;
//   if (!win.enter(320, 200)) return; // the parent: the child ran the body
//   TestGLManager m(win);

#include "backends/fs/posix/posix-fs-factory.h"
#include "backends/graphics/opengl/opengl-graphics.h"
#include "graphics/opengl/context.h"

#include "../../graphics/opengl/gl_harness.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

// The manager's tests want a screen larger than their largest window.
inline bool inXvfbChild(const char *marker, const std::string &env = std::string()) {
	return TestGL::enterXvfbChild(marker, env, 1280, 1024);
}

// The GL test system with a file system, for screenshots.
class GLFileSystem : public TestGL::GLSystem {
public:
	GLFileSystem() { _fsFactory = new POSIXFilesystemFactory(); }
};

class GLWindow {
public:
	GLWindow() : _previous(g_system) { g_system = &_system; }
	~GLWindow() {
		if (_context)
			SDL_GL_DeleteContext(_context);
		if (_window)
			SDL_DestroyWindow(_window);
		if (_sdl)
			SDL_Quit();
		OpenGLContext.reset();
		g_system = _previous;
	}

	// In the parent: starts Xvfb, runs the current test in a child with env, answers false.
	bool enter(int width, int height, const std::string &env = std::string()) {
		if (!inXvfbChild("VANTREL_GLM_CHILD", env))
			return false;
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
			return false;
		}
		_sdl = true;
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
		_window = SDL_CreateWindow("glm", 0, 0, width, height, SDL_WINDOW_OPENGL);
		if (!_window) {
			ADD_FAILURE() << "SDL_CreateWindow: " << SDL_GetError();
			return false;
		}
		_context = SDL_GL_CreateContext(_window);
		if (!_context) {
			ADD_FAILURE() << "SDL_GL_CreateContext: " << SDL_GetError();
			return false;
		}
		SDL_GL_SetSwapInterval(0);
		_system.lookup = [](const char *name) { return SDL_GL_GetProcAddress(name); };
		return true;
	}

	TestGL::GLSystem &system() { return _system; }
	SDL_Window *window() const { return _window; }

private:
	OSystem *_previous;
	GLFileSystem _system;
	bool _sdl = false;
	SDL_Window *_window = nullptr;
	SDL_GLContext _context = nullptr;
};

// The platform part: the first mode hands over the window's context; a mode can be refused.
class TestGLManager : public OpenGL::OpenGLGraphicsManager {
public:
	explicit TestGLManager(GLWindow *win) : _win(win) {}
	~TestGLManager() override {
		if (_contextMade)
			notifyContextDestroy();
	}

	bool setupVideoMode(uint width, uint height, bool resizable, int antialiasing) override {
		requests.push_back({width, height});
		lastResizable = resizable;
		lastAntialiasing = antialiasing;
		if (refuseModes > 0) {
			--refuseModes;
			return false;
		}
		if (!_win)
			return false;
		if (!_contextMade) {
			int w = 0, h = 0;
			SDL_GL_GetDrawableSize(_win->window(), &w, &h);
			_windowWidth = w;
			_windowHeight = h;
			notifyContextCreate(OpenGL::kContextGL, new OpenGL::Backbuffer(), windowFormat, alphaFormat);
			_contextMade = true;
		}
		return true;
	}
	void presentFrame() override { ++presents; }
	void setSystemMousePosition(const int, const int) override {}

	// The context goes and comes again outside a transaction, as when the window is made anew.
	void remakeContext() {
		notifyContextDestroy();
		notifyContextCreate(OpenGL::kContextGL, new OpenGL::Backbuffer(), windowFormat, alphaFormat);
	}

	// The screen's turn, in degrees, as the system's rotation setting gives it.
	void turn(int degrees) { _rotationMode = degrees; }

	// The window took another size.
	void resize(int w, int h) {
		SDL_SetWindowSize(_win->window(), w, h);
		handleResize(w, h);
	}
	void placeCursor(int x, int y) {
		_cursorX = x;
		_cursorY = y;
		_cursorNeedsRedraw = true;
	}

	using OpenGL::OpenGLGraphicsManager::createSurface;
	using OpenGL::OpenGLGraphicsManager::drawFrame;

	struct Request {
		uint w, h;
	};
	std::vector<Request> requests;
	bool lastResizable = false;
	int lastAntialiasing = -1;
	// The formats handed over with the context: those of a 24-bit window unless a test says.
	Graphics::PixelFormat windowFormat = Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0);
	Graphics::PixelFormat alphaFormat = Graphics::PixelFormat(4, 8, 8, 8, 8, 0, 8, 16, 24);
	int refuseModes = 0;
	int presents = 0;

private:
	GLWindow *_win;
	bool _contextMade = false;
};

// The whole back buffer as RGBA bytes, bottom row first.
inline std::vector<unsigned char> windowPixels(int width, int height) {
	std::vector<unsigned char> p(size_t(width) * height * 4);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	return p;
}

// Window pixels read back from the back buffer, top row first, as 0xRRGGBB.
inline uint32_t windowPixel(int windowHeight, int x, int y) {
	unsigned char p[4] = {0, 0, 0, 0};
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

#endif
