#ifndef TEST_QUARN_ENGINE_ACTORS_WRITTEN_ROOM_H
#define TEST_QUARN_ENGINE_ACTORS_WRITTEN_ROOM_H

// A written game of test/quarn/games entered in its room 1 as a boot script of v5_play lays the
// screen out (the room area from row 16 to 159), with the camera at a position; the game steps
// one at a time, and the room area is captured as the player sees it.

#include "../resource_game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace QuarnTest {

inline std::string readGameText(const std::string &name) {
	std::ifstream in(std::string(QUARN_TESTGAME_GAMES_DIR) + "/" + name);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline RGBPicture cropPicture(const RGBPicture &p, int x, int y, int w, int h) {
	RGBPicture out;
	out.width = w;
	out.height = h;
	for (int row = 0; row < h; ++row)
		for (int col = 0; col < w; ++col)
			for (int c = 0; c < 3; ++c)
				out.rgb.push_back(p.rgb[((size_t)(y + row) * p.width + x + col) * 3 + c]);
	return out;
}

// Dresses an actor in a costume and stands it at (x, y) of the current room, as a game's
// scripts do.
inline Quarn::Actor &standActor(Quarn::QuarnEngine &vm, int number, int costume, int x, int y) {
	Quarn::Actor &a = *vm._actors[number];
	a.setActorCostume(costume);
	a.putActor(x, y, vm._currentRoom);
	a.startAnimActor(a._standFrame);
	return a;
}

class WrittenRoom {
public:
	// name: a description in test/quarn/games; extra lines are added to it (damage).
	explicit WrittenRoom(const std::string &name, const std::string &extra = "")
	    : game(readGameText(name) + extra, QUARN_TESTGAME_GAMES_DIR) {}

	// id: the game the engine is told it runs (0: the test game's own), for the old versions whose
	// index names none.
	Quarn::QuarnEngine &enter(int camera = 160, byte id = 0) {
		Quarn::DetectorResult record = game.record();
		if (id)
			record.game.id = id;
		Quarn::QuarnEngine &vm = h.createEngine(record);
		EXPECT_EQ(vm.init().getCode(), Common::kNoError);
		// Version 2 keeps the engine's own split: its pictures are at most 128 rows.
		vm.initScreens(16, vm._game.version == 2 ? 144 : 160);
		// The old versions start dark until their boot script turns the lights on.
		if (vm._game.version <= 2)
			TVAR(vm, VAR_CURRENT_LIGHTS) = 11;
		vm.startScene(1, nullptr, 0);
		// The pictures compare still colours: the room's cycles stay where the palette starts.
		for (auto &cycle : vm._colorCycle)
			cycle.delay = 0;
		vm._camera.curX = vm._camera.destX = (int16)camera;
		step();
		return vm;
	}
	// One game step; the harness ends the run after each, so the quit it asks for is undone.
	void step() {
		h.engine()->quarnLoop(4);
		h.events().resetQuit();
	}
	RGBPicture roomArea() { return cropPicture(h.screenPicture(), 0, 16, 320, 144); }

	WrittenGame game;
	Harness h;
};

} // namespace QuarnTest

#endif
