// The texture surfaces' conversion and upload against SDL's conversion and a raw upload loop,
// on Mesa's software renderer in a hidden window of a private X server. Without Xvfb or a
// context every case skips with the reason.
#include "graphics/opengl/context.h"
#include "graphics/opengl/opengl-sys.h"
#include "graphics/opengl/texture_surface.h"

#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24); // bytes R, G, B, A, as SDL's ABGR8888

class BenchSystem : public TestSupport::TestSystem {
public:
	void *getGLProcAddress(const char *name) const override { return SDL_GL_GetProcAddress(name); }
};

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

// One desktop context for the whole run, made on first use.
class BenchGL {
public:
	static BenchGL &get() {
		static BenchGL gl;
		return gl;
	}

	bool ok() const { return _ok; }
	const std::string &why() const { return _why; }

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

bool haveGL(benchmark::State &state) {
	if (BenchGL::get().ok())
		return true;
	state.SkipWithError(("skipped: " + BenchGL::get().why()).c_str());
	return false;
}

struct Frame {
	std::vector<byte> indices;
	byte palette[256 * 3];

	Frame(int w, int h) : indices(size_t(w) * h) {
		std::mt19937 rng(7);
		for (byte &b : indices)
			b = (byte)rng();
		for (int i = 0; i < 256 * 3; ++i)
			palette[i] = (byte)(i * 37 + 11);
	}
};

// The texture's pixels, read through a framebuffer, to check both sides made the same picture.
std::vector<byte> readBack(GLuint texture, int w, int h) {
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

void setBytes(benchmark::State &state, int w, int h) {
	state.SetBytesProcessed(state.iterations() * int64_t(w) * h);
}

// A paletted surface of the frame's size and palette, uploaded once.
std::unique_ptr<OpenGL::FakeTextureSurface> palettedSurface(const Frame &frame, int w, int h) {
	std::unique_ptr<OpenGL::FakeTextureSurface> s(new OpenGL::FakeTextureSurface(
	    GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA, Graphics::PixelFormat::createFormatCLUT8()));
	s->allocate(w, h);
	s->setPalette(0, 256, frame.palette);
	s->updateGLTexture();
	return s;
}

// A rectangle of a paletted frame copied into the surface, converted and uploaded.
void paletteFrame(benchmark::State &state, int rectW, int rectH) {
	if (!haveGL(state))
		return;
	const int w = state.range(0), h = state.range(1);
	Frame frame(w, h);
	std::unique_ptr<OpenGL::FakeTextureSurface> s = palettedSurface(frame, w, h);
	const int x = (w - rectW) / 2, y = (h - rectH) / 2;
	for (auto _ : state) {
		s->copyRectToTexture(x, y, rectW, rectH, frame.indices.data(), w);
		s->updateGLTexture();
		glFinish();
	}
	setBytes(state, rectW, rectH);
}
void fullFrame(benchmark::State &state) {
	paletteFrame(state, state.range(0), state.range(1));
}
void dirtyRect(benchmark::State &state) {
	paletteFrame(state, 10, 10);
}

// The same frame converted by SDL to ABGR8888 and uploaded whole.
void clut8Peer(benchmark::State &state) {
	if (!haveGL(state))
		return;
	const int w = state.range(0), h = state.range(1);
	Frame frame(w, h);
	SDL_Surface *src = SDL_CreateRGBSurfaceWithFormatFrom(frame.indices.data(), w, h, 8, w, SDL_PIXELFORMAT_INDEX8);
	SDL_Color colors[256];
	for (int i = 0; i < 256; ++i)
		colors[i] = {frame.palette[i * 3], frame.palette[i * 3 + 1], frame.palette[i * 3 + 2], 255};
	SDL_SetPaletteColors(src->format->palette, colors, 0, 256);
	OpenGL::Texture texture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
	texture.setSize(w, h);
	for (auto _ : state) {
		SDL_Surface *out = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);
		glBindTexture(GL_TEXTURE_2D, texture.getGLTexture());
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out->pixels);
		glFinish();
		SDL_FreeSurface(out);
	}
	setBytes(state, w, h);

	// Both sides must have drawn the same picture for the times to compare.
	std::unique_ptr<OpenGL::FakeTextureSurface> ours = palettedSurface(frame, w, h);
	ours->copyRectToTexture(0, 0, w, h, frame.indices.data(), w);
	ours->updateGLTexture();
	if (readBack(texture.getGLTexture(), w, h) != readBack(ours->getGLTexture().getGLTexture(), w, h))
		state.SkipWithError("the texture surface and SDL made different pictures");
	SDL_FreeSurface(src);
}
BENCHMARK(fullFrame)->Name("clut8_convert_upload/ours")->Args({320, 200})->Args({640, 480});
BENCHMARK(clut8Peer)->Name("clut8_convert_upload/peer")->Args({320, 200})->Args({640, 480});

// A frame in the texture's own format uploaded through the surface.
void uploadOurs(benchmark::State &state) {
	if (!haveGL(state))
		return;
	const int w = state.range(0), h = state.range(1);
	OpenGL::TextureSurface s(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, kRGBA);
	s.allocate(w, h);
	s.fill(0x11223344);
	for (auto _ : state) {
		s.flagDirty();
		s.updateGLTexture();
		glFinish();
	}
	setBytes(state, w, h);
}

// The same frame through glTexSubImage2D alone.
void uploadPeer(benchmark::State &state) {
	if (!haveGL(state))
		return;
	const int w = state.range(0), h = state.range(1);
	std::vector<uint32> pixels(size_t(w) * h, 0x11223344);
	OpenGL::Texture texture(GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
	texture.setSize(w, h);
	for (auto _ : state) {
		glBindTexture(GL_TEXTURE_2D, texture.getGLTexture());
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
		glFinish();
	}
	setBytes(state, w, h);
}
BENCHMARK(uploadOurs)->Name("rgba_upload/ours")->Args({320, 200})->Args({640, 480});
BENCHMARK(uploadPeer)->Name("rgba_upload/peer")->Args({320, 200})->Args({640, 480});

// A 10 x 10 change of a paletted frame against the whole frame: the "peer" side here is the
// full frame, so the ratio is how many small changes one full frame pays for (50 or more
// means a small change costs at most 2 % of a frame).
BENCHMARK(dirtyRect)->Name("dirty_10x10_vs_full_frame/ours")->Args({320, 200})->Args({640, 480});
BENCHMARK(fullFrame)->Name("dirty_10x10_vs_full_frame/peer")->Args({320, 200})->Args({640, 480});

} // namespace
