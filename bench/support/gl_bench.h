#ifndef BENCH_SUPPORT_GL_BENCH_H
#define BENCH_SUPPORT_GL_BENCH_H

// What the GL benchmarks share: one desktop context on Mesa's software renderer in a private X
// server, and the pixels of a texture read back to check that both sides drew the same picture.

#include "common/types.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/opengl-sys.h"

#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace BenchGLSupport {

// Xvfb on a display it picks itself (-displayfd), ended when the process ends.
class PrivateXServer {
public:
	bool start(std::string &display, std::string &why) {
		int fds[2];
		if (pipe(fds) != 0) {
			why = "pipe failed";
			return false;
		}
		const std::string fd = std::to_string(fds[1]);
		const char *argv[] = {"Xvfb",        "-displayfd", fd.c_str(), "-screen", "0",
		                      "1024x768x24", "-nolisten",  "tcp",      nullptr};
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		const int rc = posix_spawnp(&_pid, "Xvfb", &actions, nullptr, const_cast<char **>(argv), environ);
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		if (rc != 0) {
			close(fds[0]);
			_pid = -1;
			why = "Xvfb is not installed";
			return false;
		}
		std::string number;
		// Xvfb writes its display number once it accepts clients; a bounded wait, not a sleep.
		for (;;) {
			struct pollfd p = {fds[0], POLLIN, 0};
			const int r = poll(&p, 1, 20000);
			if (r < 0 && errno == EINTR)
				continue;
			char c;
			if (r <= 0 || read(fds[0], &c, 1) != 1)
				break;
			if (c == '\n')
				break;
			number += c;
		}
		close(fds[0]);
		if (number.empty()) {
			why = "Xvfb did not start";
			return false;
		}
		display = ":" + number;
		return true;
	}

	~PrivateXServer() {
		if (_pid > 0) {
			kill(_pid, SIGTERM);
			int status;
			waitpid(_pid, &status, 0);
		}
	}

private:
	pid_t _pid = -1;
};

// The texture's pixels, read through a framebuffer, to check both sides made the same picture.
inline std::vector<byte> readBack(GLuint texture, int w, int h) {
	std::vector<byte> out(size_t(w) * h * 4);
	GLuint fbo = 0;
	glGenFramebuffers(1, &fbo);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glDeleteFramebuffers(1, &fbo);
	return out;
}
class BenchSystem : public TestSupport::TestSystem {
public:
	void *lookupGLFunction(const char *name) const override { return SDL_GL_GetProcAddress(name); }
};

// One desktop context for the whole run, made on first use.
class BenchGL {
public:
	static BenchGL &get() {
		static BenchGL gl;
		return gl;
	}

	bool ok() const { return _ok; }
	const std::string &why() const { return _why; }
	SDL_GLContext context() const { return _context; }

	~BenchGL() {
		if (g_system == &_system) {
			OpenGLContext.reset();
			g_system = nullptr;
		}
		if (_context)
			SDL_GL_DeleteContext(_context);
		if (_window)
			SDL_DestroyWindow(_window);
		if (_sdl)
			SDL_Quit();
	}

private:
	BenchGL() {
		std::string display;
		if (!_x.start(display, _why))
			return;
		setenv("DISPLAY", display.c_str(), 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		// One renderer thread: llvmpipe's workers, one a core, would share the cores with Xvfb
		// and the machine's other work, and their waits swamp the figures.
		setenv("LP_NUM_THREADS", "0", 0);
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			_why = std::string("SDL_Init: ") + SDL_GetError();
			return;
		}
		_sdl = true;
		_window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
		_context = _window ? SDL_GL_CreateContext(_window) : nullptr;
		if (!_context) {
			_why = std::string("no GL context: ") + SDL_GetError();
			return;
		}
		if (!g_system)
			g_system = &_system;
		OpenGLContext.initialize(OpenGL::kContextGL);
		_ok = OpenGLContext.type == OpenGL::kContextGL;
		if (!_ok)
			_why = "the GL entry points did not load";
	}

	PrivateXServer _x;
	BenchSystem _system;
	bool _ok = false, _sdl = false;
	std::string _why;
	SDL_Window *_window = nullptr;
	SDL_GLContext _context = nullptr;
};

inline bool haveGL(benchmark::State &state) {
	if (BenchGL::get().ok())
		return true;
	state.SkipWithError(("skipped: " + BenchGL::get().why()).c_str());
	return false;
}

} // namespace BenchGLSupport

#endif
