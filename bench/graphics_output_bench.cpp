// The scaler, the aspect-ratio correction and the surface graphics manager's frame against
// pixman, SDL and memcpy doing the same work.
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "graphics/scaler/aspect.h"
#include "graphics/scaler/normal.h"
#include "graphics/scalerplugin.h"

#include "common/config-manager.h"
#include "support/test_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#ifdef HAVE_PEER_PIXMAN_1
#include <pixman.h>
#endif
#include <SDL.h>

namespace {

const int kW = 320, kH = 200;

// A fixed seed gives the same pixels on every run, and the same input to each benchmark that
// passes that seed. Noise also leaves no flat areas that could make a copy look cheaper than it
// is.
std::vector<uint16> noise16(size_t n, uint seed) {
	std::vector<uint16> v(n);
	std::mt19937 rng(seed);
	for (uint16 &p : v)
		p = (uint16)rng();
	return v;
}

template<int Factor>
void normalOurs(benchmark::State &state) {
	std::vector<uint16> src = noise16(kW * kH, 1), dst(kW * Factor * kH * Factor);
	std::unique_ptr<Scaler> s(getScalerPlugins()[0]->createInstance(Graphics::PixelFormat::createFormatRGB565()));
	s->setFactor(Factor);
	for (auto _ : state) {
		// Both pitches are in bytes, two per RGB565 pixel: at factor 2 the source rows are 640
		// bytes and the destination rows 1280.
		s->scale((const uint8 *)src.data(), kW * 2, (uint8 *)dst.data(), kW * Factor * 2, kW, kH, 0, 0);
		benchmark::DoNotOptimize(dst.data());
	}
	// Throughput counts the bytes written, not those read: at factor 2 that is 640 * 400 * 2 =
	// 512,000 for each pass.
	state.SetBytesProcessed(state.iterations() * dst.size() * 2);
}
BENCHMARK(normalOurs<2>)->Name("normal_2x_rgb565/ours");
BENCHMARK(normalOurs<3>)->Name("normal_3x_rgb565/ours");
// The same functions are registered again under a second name, because the part before the slash
// pairs a case with its peer, and both pixman and SDL are peers of the 2x and 3x scaling.
BENCHMARK(normalOurs<2>)->Name("normal_2x_rgb565_sdl/ours");
BENCHMARK(normalOurs<3>)->Name("normal_3x_rgb565_sdl/ours");
BENCHMARK(normalOurs<1>)->Name("normal_1x_rgb565/ours");

// With a factor of 1 there is nothing to enlarge, so a single memcpy of the 128,000 bytes is the
// measure for that case.
void memcpyPeer(benchmark::State &state) {
	std::vector<uint16> src = noise16(kW * kH, 1), dst(kW * kH);
	for (auto _ : state) {
		memcpy(dst.data(), src.data(), kW * kH * 2);
		benchmark::DoNotOptimize(dst.data());
	}
	state.SetBytesProcessed(state.iterations() * dst.size() * 2);
}
BENCHMARK(memcpyPeer)->Name("normal_1x_rgb565/peer");

#ifdef HAVE_PEER_PIXMAN_1
template<int Factor>
void normalPixman(benchmark::State &state) {
	std::vector<uint16> src = noise16(kW * kH, 1), dst(kW * Factor * kH * Factor);
	// The pixman images wrap the vectors' memory without copying it, so both vectors must outlive
	// them and must not be resized while they exist.
	pixman_image_t *si = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, (uint32_t *)src.data(), kW * 2);
	pixman_image_t *di =
	    pixman_image_create_bits(PIXMAN_r5g6b5, kW * Factor, kH * Factor, (uint32_t *)dst.data(), kW * Factor * 2);
	pixman_transform_t t;
	// A pixman transform maps destination coordinates to source coordinates, so enlarging by
	// Factor takes a scale of 1 / Factor: at factor 2, destination column 10 reads from around
	// source column 5.
	pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / Factor), pixman_double_to_fixed(1.0 / Factor));
	pixman_image_set_transform(si, &t);
	pixman_image_set_filter(si, PIXMAN_FILTER_NEAREST, nullptr, 0);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, si, nullptr, di, 0, 0, 0, 0, 0, 0, kW * Factor, kH * Factor);
		benchmark::DoNotOptimize(dst.data());
	}
	pixman_image_unref(si);
	pixman_image_unref(di);
	state.SetBytesProcessed(state.iterations() * dst.size() * 2);
}
BENCHMARK(normalPixman<2>)->Name("normal_2x_rgb565/peer");
BENCHMARK(normalPixman<3>)->Name("normal_3x_rgb565/peer");

void aspectPixman(benchmark::State &state) {
	std::vector<uint16> src = noise16(640 * 400, 2), dst(640 * 480);
	pixman_image_t *si = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 400, (uint32_t *)src.data(), 640 * 2);
	pixman_image_t *di = pixman_image_create_bits(PIXMAN_r5g6b5, 640, 480, (uint32_t *)dst.data(), 640 * 2);
	pixman_transform_t t;
	// Only the height changes: each destination line advances 400 / 480 = 0.833 of a source line,
	// so 480 lines cover the 400.
	pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0), pixman_double_to_fixed(400.0 / 480.0));
	pixman_image_set_transform(si, &t);
	// Like ours, a blend of two lines and nothing across: one tap wide, two high, eighths.
	int paramCount = 0;
	// The last two arguments are the subsampling bits: 0 across gives one phase, 3 down gives 2^3
	// = 8 phases, which are the eighths.
	pixman_fixed_t *params = pixman_filter_create_separable_convolution(
	    &paramCount, pixman_double_to_fixed(1.0), pixman_double_to_fixed(400.0 / 480.0), PIXMAN_KERNEL_IMPULSE,
	    PIXMAN_KERNEL_LINEAR, PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_IMPULSE, 0, 3);
	pixman_image_set_filter(si, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, paramCount);
	// pixman_image_set_filter keeps its own copy of the parameters, so the array can be released
	// before the first composite.
	free(params);
	for (auto _ : state) {
		pixman_image_composite32(PIXMAN_OP_SRC, si, nullptr, di, 0, 0, 0, 0, 0, 0, 640, 480);
		benchmark::DoNotOptimize(dst.data());
	}
	pixman_image_unref(si);
	pixman_image_unref(di);
}
BENCHMARK(aspectPixman)->Name("aspect_400_to_480_blend/peer");
#endif

// In place: the 400 lines are put back before each pass, as the manager scales them anew.
void aspectOurs(benchmark::State &state) {
	const std::vector<uint16> lines = noise16(640 * 400, 2);
	// The buffer has room for all 480 lines. Each pass fills the first 400 (512,000 of 614,400
	// bytes) and the stretch spreads them over the whole. That memcpy is inside the timed loop, so
	// it counts towards our figure.
	std::vector<uint16> buf(640 * 480);
	const Graphics::PixelFormat f = Graphics::PixelFormat::createFormatRGB565();
	for (auto _ : state) {
		memcpy(buf.data(), lines.data(), lines.size() * 2);
		stretch200To240((uint8 *)buf.data(), 640 * 2, 640, 400, 0, 0, 0, true, f);
		benchmark::DoNotOptimize(buf.data());
	}
}
BENCHMARK(aspectOurs)->Name("aspect_400_to_480_blend/ours");

template<int Factor>
void normalSdl(benchmark::State &state) {
	std::vector<uint16> src = noise16(kW * kH, 1), dst(kW * Factor * kH * Factor);
	// These surfaces borrow the vectors' pixels. SDL_FreeSurface releases only the surface
	// structures, and the vectors free the memory afterwards.
	SDL_Surface *s = SDL_CreateRGBSurfaceWithFormatFrom(src.data(), kW, kH, 16, kW * 2, SDL_PIXELFORMAT_RGB565);
	SDL_Surface *d = SDL_CreateRGBSurfaceWithFormatFrom(dst.data(), kW * Factor, kH * Factor, 16, kW * Factor * 2,
	                                                    SDL_PIXELFORMAT_RGB565);
	SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
	for (auto _ : state) {
		SDL_BlitScaled(s, nullptr, d, nullptr);
		benchmark::DoNotOptimize(dst.data());
	}
	SDL_FreeSurface(s);
	SDL_FreeSurface(d);
	state.SetBytesProcessed(state.iterations() * dst.size() * 2);
}
BENCHMARK(normalSdl<2>)->Name("normal_2x_rgb565_sdl/peer");
BENCHMARK(normalSdl<3>)->Name("normal_3x_rgb565_sdl/peer");

// The manager on SDL's dummy video driver with its software renderer.
struct ManagerRig {
	TestSupport::TestSystem system;
	OSystem *previous;
	SdlWindow *window = nullptr;
	SurfaceSdlGraphicsManager *manager = nullptr;
	std::vector<byte> screen;

	// The order matters: SDL reads SDL_VIDEODRIVER when the video subsystem starts, so the
	// variable is set first, and g_system and the configuration defaults are in place before the
	// window and the manager are constructed.
	ManagerRig() : previous(g_system) {
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		g_system = &system;
		SDL_InitSubSystem(SDL_INIT_VIDEO);
		for (const char *key : {"aspect_ratio", "fullscreen", "filtering", "vsync"})
			ConfMan.registerDefault(key, false);
		window = new SdlWindow();
		manager = new SurfaceSdlGraphicsManager(nullptr, window);
		manager->beginGFXTransaction();
		manager->initSize(kW, kH, nullptr);
		manager->setScaler(0, 2);
		manager->endGFXTransaction();
		byte pal[256 * 3];
		// The cast wraps at 256, so the values cycle through the byte range: i = 37 gives 259,
		// stored as 3.
		for (int i = 0; i < 256 * 3; ++i)
			pal[i] = (byte)(i * 7);
		manager->setPalette(pal, 0, 256);
		screen.resize(kW * kH);
		// fullFramePeer uses the same seed and fills its screen the same way, so both sides draw
		// identical palette indices.
		std::mt19937 rng(3);
		for (byte &b : screen)
			b = rng() & 0xFF;
		// One whole frame is drawn here, outside any timed loop, so that the dirty-rectangle and
		// idle cases start from a screen that has already been shown.
		manager->copyRectToScreen(screen.data(), kW, 0, 0, kW, kH);
		manager->updateScreen();
	}
	~ManagerRig() {
		// The manager was given the window, so it goes first. Video is shut down only after both
		// are gone, and g_system is restored last because it points at a member of this rig.
		delete manager;
		delete window;
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		g_system = previous;
	}
};

void fullFrameOurs(benchmark::State &state) {
	ManagerRig rig;
	for (auto _ : state) {
		rig.manager->copyRectToScreen(rig.screen.data(), kW, 0, 0, kW, kH);
		rig.manager->updateScreen();
	}
}
BENCHMARK(fullFrameOurs)->Name("full_screen_update/ours");
// The full frame also serves as the peer of the small update, so that ratio shows what redrawing
// less saves: 32 * 32 = 1,024 pixels are copied instead of 64,000.
BENCHMARK(fullFrameOurs)->Name("one_32x32_dirty_rect_vs_full_frame/peer");

void dirtyFrameOurs(benchmark::State &state) {
	ManagerRig rig;
	for (auto _ : state) {
		// The source pointer is the start of the screen buffer and the pitch is still a full row,
		// so the top left 32 x 32 block of the noise lands at (100, 100).
		rig.manager->copyRectToScreen(rig.screen.data(), kW, 100, 100, 32, 32);
		rig.manager->updateScreen();
	}
}
BENCHMARK(dirtyFrameOurs)->Name("one_32x32_dirty_rect_vs_full_frame/ours");

void idleFrameOurs(benchmark::State &state) {
	ManagerRig rig;
	// Nothing is copied between updates, so this measures what updateScreen costs when the game
	// has drawn nothing new.
	for (auto _ : state)
		rig.manager->updateScreen();
}
BENCHMARK(idleFrameOurs)->Name("idle_frame/ours");

// The same work through SDL alone: palette blit, scaled blit, upload, copy, present.
void fullFramePeer(benchmark::State &state) {
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	SDL_InitSubSystem(SDL_INIT_VIDEO);
	SDL_Window *win = SDL_CreateWindow("bench", 0, 0, kW * 2, kH * 2, 0);
	SDL_Renderer *ren = SDL_CreateRenderer(win, -1, 0);
	SDL_Texture *tex = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, kW * 2, kH * 2);
	SDL_Surface *game = SDL_CreateRGBSurface(0, kW, kH, 8, 0, 0, 0, 0);
	SDL_Surface *tmp = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
	SDL_Surface *hw = SDL_CreateRGBSurfaceWithFormat(0, kW * 2, kH * 2, 16, SDL_PIXELFORMAT_RGB565);
	SDL_Color colors[256];
	for (int i = 0; i < 256; ++i)
		colors[i] = SDL_Color{(Uint8)(i * 7), (Uint8)(i * 7 + 1), (Uint8)(i * 7 + 2), 255};
	SDL_SetPaletteColors(game->format->palette, colors, 0, 256);
	std::mt19937 rng(3);
	std::vector<byte> screen(kW * kH);
	for (byte &b : screen)
		b = rng() & 0xFF;
	SDL_SetSurfaceBlendMode(game, SDL_BLENDMODE_NONE);
	SDL_SetSurfaceBlendMode(tmp, SDL_BLENDMODE_NONE);
	for (auto _ : state) {
		SDL_LockSurface(game);
		// SDL may pad its rows, so the copy goes line by line with the surface's own pitch instead
		// of as one block.
		for (int y = 0; y < kH; ++y)
			memcpy((byte *)game->pixels + y * game->pitch, screen.data() + y * kW, kW);
		SDL_UnlockSurface(game);
		// The indices become RGB565 at 320 x 200 before scaling, so the palette is applied to
		// 64,000 pixels and not to the 256,000 of the enlarged frame.
		SDL_BlitSurface(game, nullptr, tmp, nullptr);
		SDL_BlitScaled(tmp, nullptr, hw, nullptr);
		SDL_UpdateTexture(tex, nullptr, hw->pixels, hw->pitch);
		SDL_RenderClear(ren);
		SDL_RenderCopy(ren, tex, nullptr, nullptr);
		SDL_RenderPresent(ren);
	}
	SDL_FreeSurface(game);
	SDL_FreeSurface(tmp);
	SDL_FreeSurface(hw);
	// The texture belongs to the renderer and the renderer to the window, so they are destroyed in
	// that order, before the video subsystem is shut down.
	SDL_DestroyTexture(tex);
	SDL_DestroyRenderer(ren);
	SDL_DestroyWindow(win);
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(fullFramePeer)->Name("full_screen_update/peer");

} // namespace
