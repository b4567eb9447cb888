// A whole frame of v5_play as the player sees it: the ego walks across the 640-pixel beach and
// back with the camera following, the game step runs (scripts, actors, camera, the room's
// strips and objects, the actor passes, the screen update), and the picture goes through the
// SDL surface manager with the normal 3x scaler to its window on SDL's dummy driver. The figure
// is CPU time per frame and the share of one core at 60 frames a second; a second run leaves
// the scaler and the window out. On the dummy driver SDL's software renderer does the work a
// graphics card does for a real window.
#include "backends/graphics/surfacesdl/surfacesdl-graphics.h"
#include "common/config-manager.h"
#include "test/quarn/engine/resource_game.h"

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <ctime>
#include <fstream>
#include <iterator>

namespace {

std::string readGame(const char *name) {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + name);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void v5PlayFrame(benchmark::State &state, bool present) {
	QuarnTest::WrittenGame game(readGame("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
	if (!game.ok()) {
		state.SkipWithError(game.error().c_str());
		return;
	}
	QuarnTest::Harness h;
	h.hashFrames = false;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	vm._callLog.setEnabled(false);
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

	setenv("SDL_VIDEODRIVER", "dummy", 1);
	SDL_InitSubSystem(SDL_INIT_VIDEO);
	for (const char *key : {"aspect_ratio", "fullscreen", "filtering", "vsync"})
		ConfMan.registerDefault(key, false);
	SdlWindow *window = new SdlWindow();
	SurfaceSdlGraphicsManager *manager = new SurfaceSdlGraphicsManager(nullptr, window);
	manager->beginGFXTransaction();
	manager->initSize(320, 200, nullptr);
	manager->setScaler(0, 3);
	manager->endGFXTransaction();

	int x = 160, dx = 4;
	const std::clock_t start = std::clock();
	for (auto _ : state) {
		x += dx;
		if (x >= 600 || x <= 160)
			dx = -dx;
		ego.putActor(x, 120, 1);
		vm.quarnLoop(4);
		h.events().resetQuit();
		if (!present)
			continue;
		manager->setPalette(vm._currentPalette, 0, 256);
		manager->copyRectToScreen(h.system().screen().data(), 320, 0, 0, 320, 200);
		manager->updateScreen();
	}
	const double cpuPerFrame = double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
	state.counters["cpu_ms_per_frame"] = cpuPerFrame * 1000.0;
	state.counters["core_percent_at_60Hz"] = cpuPerFrame * 60.0 * 100.0;
	state.counters["camera_x"] = vm._camera.curX;

	delete manager;
	delete window;
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace

void wholeFrame(benchmark::State &state) {
	v5PlayFrame(state, true);
}
// The game step alone, without the scaler and the window: what the engine itself costs.
void gameStep(benchmark::State &state) {
	v5PlayFrame(state, false);
}
BENCHMARK(wholeFrame)->Name("V5PlayFrame/walk_follow_3x/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(gameStep)->Name("V5PlayFrame/walk_follow_step_only/ours")->Unit(benchmark::kMicrosecond);
