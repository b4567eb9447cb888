// A whole frame of v5_play as the player sees it: the ego walks across the 640-pixel beach and
// back with the camera following, the game step runs (scripts, actors, camera, the room's
// strips and objects, the actor passes, the colour cycle of the sea, the screen update), and
// what the engine gave its system (the changed rectangles, the palette when it changed) goes
// on to an output with the normal 3x scaler: the SDL surface manager on SDL's dummy driver,
// where SDL's software renderer does the work a graphics card does for a real window, the
// same manager in a window of an X server, and the OpenGL output there (on Xvfb: Mesa's
// software renderer). The figure is CPU time per frame of all the process's threads (Mesa
// draws on worker threads) and the share of one core at 60 frames a second; a last run leaves
// the output out. The peer is a minimal SDL program presenting the same frames in a window of
// the same size: each frame goes whole through its palette into a 320 x 200 texture that SDL's
// renderer stretches to the window.
#include "backends/graphics/openglsdl/openglsdl-graphics.h"
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "common/config-manager.h"
#include "support/test_system.h"
#include "test/quarn/engine/resource_game.h"
#include "test/quarn/support/game_folder.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

enum class Output { kNone, kSurfaceDummy, kSurfaceX11, kOpenGLX11, kPeerX11 };

// The minimal SDL program: a window, the default renderer, a streaming texture of the game's
// size; the 8-bit frame is converted by SDL's blit through the palette.
struct PeerWindow {
	SDL_Window *window = nullptr;
	SDL_Renderer *renderer = nullptr;
	SDL_Texture *texture = nullptr;
	SDL_Surface *indexed = nullptr, *converted = nullptr;

	bool open(int width, int height, int scale) {
		window = SDL_CreateWindow("peer", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width * scale,
		                          height * scale, 0);
		renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
		texture = renderer
		              ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width, height)
		              : nullptr;
		indexed = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
		converted = SDL_CreateRGBSurfaceWithFormat(0, width, height, 16, SDL_PIXELFORMAT_RGB565);
		return texture && indexed && converted;
	}

	void present(QuarnTest::HeadlessSystem &sys, int &paletteSets) {
		if (sys.palette.setCount != paletteSets) {
			paletteSets = sys.palette.setCount;
			SDL_Color colours[256];
			for (int i = 0; i < 256; ++i)
				colours[i] = {sys.palette.colours[3 * i], sys.palette.colours[3 * i + 1],
				              sys.palette.colours[3 * i + 2], 255};
			SDL_SetPaletteColors(indexed->format->palette, colours, 0, 256);
		}
		sys.copies.clear();
		const int pitch = (int)sys.screenWidth();
		for (int y = 0; y < indexed->h; ++y)
			memcpy((byte *)indexed->pixels + (size_t)y * indexed->pitch, sys.screen().data() + (size_t)y * pitch,
			       (size_t)indexed->w);
		SDL_BlitSurface(indexed, nullptr, converted, nullptr);
		SDL_UpdateTexture(texture, nullptr, converted->pixels, converted->pitch);
		SDL_RenderCopy(renderer, texture, nullptr, nullptr);
		SDL_RenderPresent(renderer);
	}

	~PeerWindow() {
		SDL_FreeSurface(converted);
		SDL_FreeSurface(indexed);
		if (texture)
			SDL_DestroyTexture(texture);
		if (renderer)
			SDL_DestroyRenderer(renderer);
		if (window)
			SDL_DestroyWindow(window);
	}
};

// The window cases draw on the X server of DISPLAY (a private one: `Xvfb :99 &` and
// DISPLAY=:99); Mesa uses as many worker threads as LP_NUM_THREADS lets it.
const char *xDisplay(std::string &why) {
	const char *display = getenv("DISPLAY");
	if (!display || !*display) {
		why = "no DISPLAY: run under an X server such as Xvfb";
		return nullptr;
	}
	return display;
}

// The OpenGL output finds its functions through the system object while it makes its context.
class GLProcSystem : public TestSupport::TestSystem {
public:
	void *lookupGLFunction(const char *name) const override { return SDL_GL_GetProcAddress(name); }
};

// What the engine handed its system in one step goes on to the output, as the backend would
// have received it.
void forwardFrame(QuarnTest::HeadlessSystem &sys, GraphicsManager &out, int &paletteSets) {
	if (sys.palette.setCount != paletteSets) {
		paletteSets = sys.palette.setCount;
		out.setPalette(sys.palette.colours, 0, 256);
	}
	const int pitch = (int)sys.screenWidth();
	for (const Common::Rect &r : sys.copies)
		out.copyRectToScreen(sys.screen().data() + (size_t)r.top * pitch + r.left, pitch, r.left, r.top, r.width(),
		                     r.height());
	sys.copies.clear();
	out.updateScreen();
}

void v5PlayFrame(benchmark::State &state, Output output) {
	std::string why;
	const char *display = nullptr;
	if (output == Output::kSurfaceX11 || output == Output::kOpenGLX11 || output == Output::kPeerX11) {
		display = xDisplay(why);
		if (!display) {
			state.SkipWithError(why.c_str());
			return;
		}
	}
	QuarnTest::WrittenGame game(QuarnTest::exampleDescription("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	if (!game.ok()) {
		state.SkipWithError(game.error().c_str());
		return;
	}
	QuarnTest::Harness h;
	h.hashFrames = false;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	if (vm.init().getCode() != Common::kNoError) {
		state.SkipWithError("the engine does not start");
		return;
	}
	vm.initScreens(16, 160);
	vm.startScene(1, nullptr, 0);
	Quarn::Actor &ego = *vm._actors[1];
	ego.setActorCostume(1);
	ego.putActor(160, 120, 1);
	ego.startAnimActor(ego._standFrame);
	vm.setCameraFollows(&ego, false);

	SdlWindow *window = nullptr;
	GraphicsManager *manager = nullptr;
	std::unique_ptr<PeerWindow> peer;
	if (output == Output::kPeerX11) {
		setenv("SDL_VIDEODRIVER", "x11", 1);
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
			state.SkipWithError(SDL_GetError());
			return;
		}
		peer.reset(new PeerWindow());
		if (!peer->open(320, 200, 3)) {
			state.SkipWithError(SDL_GetError());
			peer.reset();
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
			return;
		}
		SDL_RendererInfo info;
		if (SDL_GetRendererInfo(peer->renderer, &info) == 0)
			state.SetLabel(info.name);
	} else if (output != Output::kNone) {
		setenv("SDL_VIDEODRIVER", display ? "x11" : "dummy", 1);
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
			state.SkipWithError(SDL_GetError());
			return;
		}
		for (const char *key : {"aspect_ratio", "fullscreen", "filtering", "vsync"})
			ConfMan.registerDefault(key, false);
		window = new SdlWindow();
		GLProcSystem glSystem;
		OSystem *harnessSystem = g_system;
		if (output == Output::kOpenGLX11) {
			g_system = &glSystem;
			manager = new OpenGLSdlGraphicsManager(nullptr, window);
		} else {
			manager = new SurfaceSdlGraphicsManager(nullptr, window);
		}
		manager->beginGFXTransaction();
		manager->initSize(320, 200, nullptr);
		manager->setScaler(0, 3);
		const OSystem::TransactionError err = manager->endGFXTransaction();
		g_system = harnessSystem;
		if (err != OSystem::kTransactionSuccess) {
			state.SkipWithError("the output refused the mode");
			delete manager;
			delete window;
			SDL_QuitSubSystem(SDL_INIT_VIDEO);
			return;
		}
	}
	const SurfaceSdlGraphicsManager *surface = dynamic_cast<SurfaceSdlGraphicsManager *>(manager);

	int paletteSets = -1, x = 160, dx = 4;
	int64_t wholeFrames = 0;
	const std::clock_t start = std::clock();
	for (auto _ : state) {
		x += dx;
		if (x >= 600 || x <= 160)
			dx = -dx;
		ego.putActor(x, 120, 1);
		vm.quarnLoop(4);
		h.events().resetQuit();
		if (peer) {
			peer->present(h.system(), paletteSets);
			continue;
		}
		if (!manager) {
			h.system().copies.clear();
			continue;
		}
		forwardFrame(h.system(), *manager, paletteSets);
		if (surface && surface->lastRenderedArea() >= 960 * 600)
			++wholeFrames;
	}
	const double cpuPerFrame = double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
	state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1000.0;
	state.counters["core_percent_at_60Hz"] = cpuPerFrame * 60.0 * 100.0;
	state.counters["camera_x"] = vm._camera.curX;
	state.counters["palette_sets_per_frame"] = double(h.system().palette.setCount) / double(state.iterations());
	// Frames the surface manager converted whole into its window.
	if (surface)
		state.counters["whole_frames_percent"] = 100.0 * double(wholeFrames) / double(state.iterations());

	if (manager) {
		delete manager;
		delete window;
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
	if (peer) {
		peer.reset();
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}
}

} // namespace

void surfaceDummy(benchmark::State &state) {
	v5PlayFrame(state, Output::kSurfaceDummy);
}
void surfaceX11(benchmark::State &state) {
	v5PlayFrame(state, Output::kSurfaceX11);
}
void openglX11(benchmark::State &state) {
	v5PlayFrame(state, Output::kOpenGLX11);
}
// The game step alone, without the scaler and the window: what the engine itself costs.
void gameStep(benchmark::State &state) {
	v5PlayFrame(state, Output::kNone);
}
BENCHMARK(surfaceDummy)->Name("V5PlayFrame/walk_follow_3x/ours")->Unit(benchmark::kMicrosecond);
void peerX11(benchmark::State &state) {
	v5PlayFrame(state, Output::kPeerX11);
}
BENCHMARK(surfaceX11)->Name("V5PlayFrame/walk_follow_3x_surface_x11/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(peerX11)->Name("V5PlayFrame/walk_follow_3x_surface_x11/peer")->Unit(benchmark::kMicrosecond);
BENCHMARK(openglX11)->Name("V5PlayFrame/walk_follow_3x_opengl_x11/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(gameStep)->Name("V5PlayFrame/walk_follow_step_only/ours")->Unit(benchmark::kMicrosecond);
