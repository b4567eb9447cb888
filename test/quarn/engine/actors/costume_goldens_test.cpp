// The costume of the v5_play game drawn by the engine against the reference renderer's goldens:
// each golden's animation decoded on a fresh actor, stepped, and drawn by the classic renderer
// at its position, scale, mirror flag and z-plane over room 1; and the ego actor standing in
// the room, drawn by the frame's own actor pass.

#include "../resource_game.h"
#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace QuarnTest;

const char *const kGoldens = VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_play";

std::string readText(const std::string &path) {
	std::ifstream in(path);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One costume golden of the manifest.
struct CostumeGolden {
	const char *file;
	int anim, steps;
	int x, y;
	int scale;
	bool mirror;
	int zplane;
	int camera;
	int crop[4];
};

const CostumeGolden kCostumeGoldens[] = {
    {"ego_stand_south.ppm", 14, 0, 160, 120, 255, true, 0, 160, {136, 80, 48, 48}},
    {"ego_walk_east_step2.ppm", 9, 2, 200, 110, 255, true, 0, 160, {176, 70, 48, 48}},
    {"ego_walk_west_step1.ppm", 8, 1, 200, 110, 255, false, 0, 160, {176, 70, 48, 48}},
    {"ego_stand_north_scale128.ppm", 15, 0, 160, 120, 128, true, 0, 160, {136, 80, 48, 48}},
    {"ego_stand_west_scale200.ppm", 12, 0, 160, 120, 200, false, 0, 160, {136, 80, 48, 48}},
    {"ego_scale0.ppm", 14, 0, 160, 120, 0, true, 0, 160, {136, 80, 48, 48}},
    {"ego_behind_palm.ppm", 14, 0, 100, 130, 255, true, 1, 160, {80, 90, 48, 48}},
    {"ego_behind_dune.ppm", 13, 0, 300, 143, 255, true, 3, 160, {272, 100, 48, 44}},
    {"ego_clip_left.ppm", 13, 0, 2, 120, 255, true, 0, 160, {0, 80, 32, 48}},
    {"ego_clip_right.ppm", 12, 0, 318, 120, 255, false, 0, 160, {288, 80, 32, 48}},
    {"ego_clip_top.ppm", 14, 0, 160, 20, 255, true, 0, 160, {136, 0, 48, 32}},
    {"ego_clip_bottom.ppm", 14, 0, 160, 150, 255, true, 0, 160, {136, 100, 48, 44}},
    {"ego_clip_left_scale128.ppm", 8, 1, 3, 120, 128, false, 0, 160, {0, 80, 32, 48}},
    {"ego_wave_hold.ppm", 24, 3, 160, 120, 255, true, 0, 160, {136, 80, 48, 48}},
    {"ego_camera480.ppm", 13, 0, 500, 120, 255, true, 0, 480, {156, 80, 48, 48}},
};

RGBPicture crop(const RGBPicture &p, int x, int y, int w, int h) {
	RGBPicture out;
	out.width = w;
	out.height = h;
	for (int row = 0; row < h; ++row)
		for (int col = 0; col < w; ++col)
			for (int c = 0; c < 3; ++c)
				out.rgb.push_back(p.rgb[((size_t)(y + row) * p.width + x + col) * 3 + c]);
	return out;
}

// The v5_play game entered in room 1 as its boot script lays the screen out (the room area
// from row 16 to 159), with the camera at a position.
class V5PlayRoom {
public:
	V5PlayRoom() : game(readText(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play.txt"), QUARN_TESTGAME_GAMES_DIR) {}

	Quarn::QuarnEngine &enter(int camera) {
		Quarn::QuarnEngine &vm = h.createEngine(game.record());
		EXPECT_EQ(vm.init().getCode(), Common::kNoError);
		vm.initScreens(16, 160);
		vm.startScene(1, nullptr, 0);
		vm._camera.curX = (int16)camera;
		step();
		return vm;
	}
	// One game step; the harness ends the run after each, so the quit it asks for is undone.
	void step() {
		h.engine()->quarnLoop(4);
		h.events().resetQuit();
	}
	// The room area as the player sees it.
	RGBPicture roomArea() {
		const RGBPicture screen = h.screenPicture();
		return crop(screen, 0, 16, 320, 144);
	}

	WrittenGame game;
	Harness h;
};

bool exists(const std::string &path) {
	return std::filesystem::exists(path);
}

TEST(QuarnCostumeGoldens, EveryCostumeGoldenOfTheManifestIsATableRow) {
	const std::string manifest = readText(std::string(kGoldens) + "/manifest.json");
	ASSERT_FALSE(manifest.empty());
	size_t costumes = 0;
	for (size_t at = manifest.find("\"kind\": \"costume\""); at != std::string::npos;
	     at = manifest.find("\"kind\": \"costume\"", at + 1))
		++costumes;
	EXPECT_EQ(costumes, ARRAYSIZE(kCostumeGoldens));
	for (const CostumeGolden &g : kCostumeGoldens)
		EXPECT_NE(manifest.find(std::string("\"file\": \"") + g.file + "\""), std::string::npos) << g.file;
}

TEST(QuarnCostumeGoldens, EachAnimationDrawsAsItsGolden) {
	for (const CostumeGolden &g : kCostumeGoldens) {
		SCOPED_TRACE(g.file);
		const std::string path = std::string(kGoldens) + "/" + g.file;
		ASSERT_TRUE(exists(path));
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(path, golden, &error)) << error;

		V5PlayRoom room;
		ASSERT_TRUE(room.game.ok()) << room.game.error();
		Quarn::QuarnEngine &vm = room.enter(g.camera);

		// A fresh actor wearing costume 1: every limb off, then the animation and its steps.
		Quarn::Actor &a = *vm._actors[1];
		a._costume = 1;
		a._room = 1;
		a.resetCostumeState();
		a._facing = (uint16)Quarn::oldDirToNewDir(g.anim & 3);
		vm._costumeLoader->costumeDecodeData(&a, g.anim >> 2, 0xFFFF);
		for (int i = 0; i < g.steps; ++i) {
			vm._costumeLoader->loadCostume(1);
			vm._costumeLoader->increaseAnims(&a);
		}
		for (int i = 0; i < 32; ++i)
			a._palette[i] = 0xFF;

		auto &bcr = static_cast<Quarn::ClassicCostumeRenderer &>(*vm._costumeRenderer);
		bcr._actorId = 1;
		bcr._posX = g.x - vm._virtscr[Quarn::kRoomScreen].scrollX;
		bcr._posY = g.y;
		bcr._scaleX = bcr._scaleY = (byte)g.scale;
		bcr._shadowMode = 0;
		bcr._shadowTable = vm._shadowPalette;
		bcr._zPlane = (byte)g.zplane;
		bcr._drawTop = 0x7FFFFFFF;
		bcr._drawBottom = 0;
		bcr.setCostume(1, 0);
		bcr.setPalette(a._palette);
		bcr.setMirror(g.mirror);
		bcr.drawCostume(vm._virtscr[Quarn::kRoomScreen], vm._gdi->_numStrips, &a, false);
		vm.drawDirtyScreenParts();

		EXPECT_EQ(firstDifference(crop(room.roomArea(), g.crop[0], g.crop[1], g.crop[2], g.crop[3]), golden), "");
	}
}

// The ego of v5_play as its boot script dresses and places it, drawn by the frame.
TEST(QuarnCostumeGoldens, TheEgoStandsInTheRoomAsItsGolden) {
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(std::string(kGoldens) + "/ego_stand_south.ppm", golden, &error)) << error;

	V5PlayRoom room;
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter(160);
	Quarn::Actor &ego = *vm._actors[1];
	ego.setActorCostume(1);
	ego.putActor(160, 120, 1);
	ego.startAnimActor(ego._standFrame);
	room.step();

	EXPECT_TRUE(ego._visible);
	EXPECT_EQ(ego._frame, 3);
	EXPECT_EQ(firstDifference(crop(room.roomArea(), 136, 80, 48, 48), golden), "");
	EXPECT_EQ(ego._top, 120 - 32) << "the body's top row";
	EXPECT_EQ(ego._bottom, 120);
}

} // namespace
