#ifndef TEST_GRAPHICS_OPENGL_GL_HARNESS_H
#define TEST_GRAPHICS_OPENGL_GL_HARNESS_H

// The GL tests run either on a fake function table (the capability rules) or on a real
// context: a hidden SDL window under Xvfb on Mesa's software renderer. A real-context test
// runs itself again in a child process with the environment it asks for (Mesa reads its
// overrides once a process), so each variant gets a fresh driver:
//   TestGL::RealContext gl;
//   if (!gl.enter(OpenGL::kContextGL, "MESA_GL_VERSION_OVERRIDE=2.0"))
//       return; // the parent: the child ran the body

#include "graphics/opengl/context.h"
#include "graphics/opengl/opengl-sys.h"

#include "../../backends/rerun_self.h"
#include "support/log_capture.h"
#include "support/xvfb_session.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TestGL {

// The system object of the GL tests: a test system whose GL look-up the test chooses.
class GLSystem : public TestSupport::TestSystem {
public:
	typedef void *(*Lookup)(const char *name);
	Lookup lookup = nullptr;
	void *lookupGLFunction(const char *name) const override { return lookup ? lookup(name) : nullptr; }
	std::vector<std::string> warnings() const { return TestSupport::warningTexts(*this); }
};

// Installs a GLSystem as g_system for a scope.
class SystemScope {
public:
	SystemScope() : _previous(g_system) { g_system = &_system; }
	~SystemScope() { g_system = _previous; }
	GLSystem &system() { return _system; }

private:
	OSystem *_previous;
	GLSystem _system;
};

// A fake driver that only answers the queries of the capability detection.
struct FakeDriver {
	static FakeDriver &get() {
		static FakeDriver driver;
		return driver;
	}
	std::string version = "2.1 Fake";
	bool hasGLSL = true;
	std::string glsl = "1.20";
	bool hasExtensions = true;
	std::string extensions;
	GLint maxTextureSize = 2048, maxSamples = 4, precision = 23;

	static const GLubyte *getString(GLenum name) {
		FakeDriver &d = get();
		switch (name) {
			case GL_VERSION:
				return reinterpret_cast<const GLubyte *>(d.version.c_str());
			case GL_SHADING_LANGUAGE_VERSION:
				return d.hasGLSL ? reinterpret_cast<const GLubyte *>(d.glsl.c_str()) : nullptr;
			case GL_EXTENSIONS:
				return d.hasExtensions ? reinterpret_cast<const GLubyte *>(d.extensions.c_str()) : nullptr;
			default:
				return reinterpret_cast<const GLubyte *>("Fake");
		}
	}
	static void getIntegerv(GLenum name, GLint *v) {
		if (name == GL_MAX_TEXTURE_SIZE)
			*v = get().maxTextureSize;
		else if (name == GL_MAX_SAMPLES)
			*v = get().maxSamples;
	}
	static GLenum getError() { return GL_NO_ERROR; }
	static void getShaderPrecisionFormat(GLenum, GLenum, GLint *range, GLint *precision) {
		range[0] = range[1] = 127;
		*precision = get().precision;
	}
	static void *lookup(const char *name) {
		const std::string n = name;
		if (n == "glGetString")
			return reinterpret_cast<void *>(&getString);
		if (n == "glGetIntegerv")
			return reinterpret_cast<void *>(&getIntegerv);
		if (n == "glGetError")
			return reinterpret_cast<void *>(&getError);
		if (n == "glGetShaderPrecisionFormat")
			return reinterpret_cast<void *>(&getShaderPrecisionFormat);
		return nullptr;
	}
};

// Records the name of every GL call made through the loaded pointers, then forwards it.
class CallRecorder {
public:
	static std::vector<std::string> &calls() {
		static std::vector<std::string> c;
		return c;
	}
	void start();
	void stop();
	~CallRecorder() { stop(); }

private:
	bool _on = false;
};

template<class F>
struct Forward;
template<class R, class... A>
struct Forward<R (*)(A...)> {
	template<R (**real)(A...), const char *name>
	static R call(A... a) {
		CallRecorder::calls().push_back(name);
		return (*real)(a...);
	}
};

#define TESTGL_REAL(name)                                                                                              \
	static vantrel_gl_##name##_t real_##name;                                                                          \
	static const char text_##name[] = #name;
VANTREL_GL_FUNCTIONS(TESTGL_REAL)
#undef TESTGL_REAL

inline void CallRecorder::start() {
	if (_on)
		return;
	calls().clear();
#define TESTGL_SWAP(name)                                                                                              \
	real_##name = glad_##name;                                                                                         \
	if (glad_##name)                                                                                                   \
		glad_##name = &Forward<vantrel_gl_##name##_t>::call<&real_##name, text_##name>;
	VANTREL_GL_FUNCTIONS(TESTGL_SWAP)
#undef TESTGL_SWAP
	_on = true;
}

inline void CallRecorder::stop() {
	if (!_on)
		return;
#define TESTGL_RESTORE(name) glad_##name = real_##name;
	VANTREL_GL_FUNCTIONS(TESTGL_RESTORE)
#undef TESTGL_RESTORE
	_on = false;
}

// In the parent: starts Xvfb of width x height and runs the current test again in a child
// with env, then answers false. In the child: points SDL at that server and answers true.
inline bool enterXvfbChild(const char *marker, const std::string &env, int width = 1024, int height = 768) {
	if (!TestSupport::inRerun(marker)) {
		TestSupport::XvfbSession x(96, width, height);
		if (!x.ok()) {
			if (x.mayBeSkipped())
				[&x] { GTEST_SKIP() << x.error(); }();
			else
				ADD_FAILURE() << x.error();
			return false;
		}
		// The test main drops DISPLAY: the child takes it from a variable of its own.
		TestSupport::rerunCurrentTest("VANTREL_GL_DISPLAY=" + x.display() +
		                                  " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 " + env,
		                              marker);
		return false;
	}
	setenv("DISPLAY", getenv("VANTREL_GL_DISPLAY") ? getenv("VANTREL_GL_DISPLAY") : "", 1);
	setenv("SDL_VIDEODRIVER", "x11", 1);
	return true;
}

// A hidden window with a current context of the kind asked for, in a child process.
class RealContext {
public:
	RealContext() {}
	~RealContext() {
		OpenGLContext.reset();
		if (_context)
			SDL_GL_DeleteContext(_context);
		if (_window)
			SDL_DestroyWindow(_window);
		if (_sdl)
			SDL_Quit();
	}

	// In the parent: starts Xvfb, runs the current test in a child with env and answers
	// false. In the child: makes the context and answers true.
	bool enter(OpenGL::ContextType type, const std::string &env = std::string(), int esMajor = 2) {
		if (!enterXvfbChild("VANTREL_GL_CHILD", env))
			return false;
		if (type != OpenGL::kContextGL)
			SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			ADD_FAILURE() << "SDL_Init: " << SDL_GetError();
			return false;
		}
		_sdl = true;
		if (type == OpenGL::kContextGL) {
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
		} else {
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, type == OpenGL::kContextGLES ? 1 : esMajor);
			SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
		}
		_window = SDL_CreateWindow("gl", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		if (!_window) {
			ADD_FAILURE() << "SDL_CreateWindow: " << SDL_GetError();
			return false;
		}
		_context = SDL_GL_CreateContext(_window);
		if (!_context) {
			ADD_FAILURE() << "SDL_GL_CreateContext: " << SDL_GetError();
			return false;
		}
		_scope.system().lookup = [](const char *name) { return SDL_GL_GetProcAddress(name); };
		OpenGLContext.initialize(type);
		return true;
	}

	GLSystem &system() { return _scope.system(); }

private:
	SystemScope _scope;
	bool _sdl = false;
	SDL_Window *_window = nullptr;
	SDL_GLContext _context = nullptr;
};

// Reads w x h RGBA pixels of a colour texture through a framebuffer of the test's own.
inline std::vector<uint8_t> readTexture(GLuint texture, int w, int h) {
	std::vector<uint8_t> out(size_t(w) * h * 4, 0xEE);
	// The drawing framebuffer stays bound for whoever draws next.
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	GLuint fbo = 0;
	glGenFramebuffers(1, &fbo);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
	EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
	glBindFramebuffer(GL_FRAMEBUFFER, previous);
	glDeleteFramebuffers(1, &fbo);
	return out;
}

inline uint32_t pixelAt(const std::vector<uint8_t> &rgba, int w, int x, int y) {
	const uint8_t *p = &rgba[(size_t(y) * w + x) * 4];
	return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

} // namespace TestGL

#endif
