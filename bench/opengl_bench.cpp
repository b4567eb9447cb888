// The texture surfaces' conversion and upload against SDL's conversion and a raw upload loop,
// and whole frames of the OpenGL output against SDL's own OpenGL renderer, on Mesa's software
// renderer in a private X server. Without Xvfb or a context every case skips with the reason.
#include "backends/graphics/opengl/opengl-graphics.h"
#include "graphics/opengl/context.h"
#include "graphics/opengl/framebuffer.h"
#include "graphics/opengl/opengl-sys.h"
#include "graphics/opengl/texture_surface.h"

#include "support/gl_bench.h"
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

using BenchGLSupport::BenchGL;
using BenchGLSupport::haveGL;
using BenchGLSupport::readBack;

const Graphics::PixelFormat kRGBA(4, 8, 8, 8, 8, 0, 8, 16, 24); // bytes R, G, B, A, as SDL's ABGR8888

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

// Whole frames of the OpenGL output in a 640 x 480 window, vsync off: the game writes a
// changed frame, the output uploads it, draws it and swaps.
class BenchOutput : public OpenGL::OpenGLGraphicsManager {
public:
	explicit BenchOutput(SDL_Window *window) : _win(window) {}
	~BenchOutput() override {
		if (_made)
			notifyContextDestroy();
	}
	bool setupVideoMode(uint, uint, bool, int) override {
		if (!_made) {
			_windowWidth = 640;
			_windowHeight = 480;
			notifyContextCreate(OpenGL::kContextGL, new OpenGL::Backbuffer(),
			                    Graphics::PixelFormat(3, 8, 8, 8, 0, 0, 8, 16, 0), kRGBA);
			_made = true;
		}
		return true;
	}
	void presentFrame() override { SDL_GL_SwapWindow(_win); }
	void setSystemMousePosition(const int, const int) override {}
	bool lastDrew() const { return lastUpdateDrew(); }

private:
	SDL_Window *_win;
	bool _made = false;
};

const int kOutW = 640, kOutH = 480;

SDL_Window *outputWindow(benchmark::State &state, const char *title) {
	SDL_Window *w = SDL_CreateWindow(title, 0, 0, kOutW, kOutH, SDL_WINDOW_OPENGL);
	if (!w)
		state.SkipWithError((std::string("no window: ") + SDL_GetError()).c_str());
	return w;
}

// Two frames of noise the loop alternates between, so that every frame is a change.
struct Frames {
	std::vector<byte> a, b;
	Frames(size_t bytes) : a(bytes), b(bytes) {
		std::mt19937 rng(3);
		for (size_t i = 0; i < bytes; ++i) {
			a[i] = (byte)rng();
			b[i] = (byte)rng();
		}
	}
	const byte *at(int64_t n) const { return (n & 1 ? b : a).data(); }
};

void outputFrames(benchmark::State &state, bool paletted) {
	if (!haveGL(state))
		return;
	SDL_Window *win = outputWindow(state, "ours");
	if (!win)
		return;
	SDL_GL_MakeCurrent(win, BenchGL::get().context());
	SDL_GL_SetSwapInterval(0);
	{
		BenchOutput out(win);
		const Graphics::PixelFormat clut8 = Graphics::PixelFormat::createFormatCLUT8();
		out.beginGFXTransaction();
		out.initSize(kOutW, kOutH, paletted ? &clut8 : &kRGBA);
		out.setFeatureState(OSystem::kFeatureLinearFiltering, false);
		if (out.endGFXTransaction() != OSystem::kTransactionSuccess) {
			state.SkipWithError("the output refused the mode");
		} else {
			const int bpp = paletted ? 1 : 4;
			const Frames frames(size_t(kOutW) * kOutH * bpp);
			if (paletted) {
				byte palette[256 * 3];
				for (int i = 0; i < 256 * 3; ++i)
					palette[i] = (byte)(i * 37 + 11);
				out.setPalette(palette, 0, 256);
			}
			int64_t n = 0;
			for (auto _ : state) {
				out.copyRectToScreen(frames.at(n++), kOutW * bpp, 0, 0, kOutW, kOutH);
				out.updateScreen();
			}
			glFinish();
			// With nothing changed the next frame draws and uploads nothing.
			out.updateScreen();
			out.updateScreen();
			state.counters["idle_frame_drew"] = out.lastDrew() ? 1 : 0;
		}
	}
	SDL_GL_MakeCurrent(nullptr, nullptr);
	SDL_DestroyWindow(win);
	state.SetItemsProcessed(state.iterations());
}
void outputRGBA(benchmark::State &state) {
	outputFrames(state, false);
}
void outputPaletted(benchmark::State &state) {
	outputFrames(state, true);
}

// SDL's OpenGL renderer with a streaming texture: update, copy, present.
void sdlRendererFrames(benchmark::State &state) {
	if (!haveGL(state))
		return;
	SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
	SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
	SDL_Window *win = outputWindow(state, "peer");
	if (!win)
		return;
	SDL_Renderer *r = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED);
	SDL_Texture *t =
	    r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, kOutW, kOutH) : nullptr;
	if (!t) {
		state.SkipWithError((std::string("no SDL renderer: ") + SDL_GetError()).c_str());
	} else {
		const Frames frames(size_t(kOutW) * kOutH * 4);
		int64_t n = 0;
		for (auto _ : state) {
			SDL_UpdateTexture(t, nullptr, frames.at(n++), kOutW * 4);
			SDL_RenderCopy(r, t, nullptr, nullptr);
			SDL_RenderPresent(r);
		}
		SDL_DestroyTexture(t);
	}
	if (r)
		SDL_DestroyRenderer(r);
	SDL_DestroyWindow(win);
	// The bench's own context is current again for the cases after this one.
	state.SetItemsProcessed(state.iterations());
}

BENCHMARK(outputRGBA)->Name("output_frame_640x480_rgba/ours")->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sdlRendererFrames)->Name("output_frame_640x480_rgba/peer")->Iterations(2000)->Unit(benchmark::kMicrosecond);
// The paletted frame against our RGBA one: the ratio is what the palette costs (at most 1.3).
BENCHMARK(outputPaletted)
    ->Name("output_frame_640x480_paletted_vs_rgba/ours")
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(outputRGBA)
    ->Name("output_frame_640x480_paletted_vs_rgba/peer")
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
