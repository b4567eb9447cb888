// Classic costumes drawn by the engine against the reference renderer's goldens: each golden's
// animation decoded on a fresh actor, stepped, and drawn by the classic renderer at its
// position, scale, mirror flag and z-plane over the room; and the ego of v5_play standing in
// its room, drawn by the frame's own actor pass. The goldens of v5_play hold format 0x58; the
// costume-form games hold 0x59, 0x60 and 0x61, version 2's 0x58 of the old bundle, and
// v1_pictures version 1's 0x57.

#include "engines/quarn/actors/costume_classic.h"
#include "engines/quarn/gfx/gdi.h"
#include "engines/quarn/util.h"
#include "written_room.h"

#include <gtest/gtest.h>

namespace {

using namespace QuarnTest;

// One costume golden of a manifest.
struct CostumeGolden {
	const char *file;
	int costume;
	// The low two bits of anim are the old direction code and the rest is the frame: 14 is frame 3
	// in direction 2, south. steps counts the limb steps after the decode, so 0 draws the opening
	// pose.
	int anim, steps;
	// The anchor is in room coordinates, while crop is in screen coordinates. With the camera at
	// 480 the room is scrolled by 320, so the ego at x 500 stands at screen x 180, the middle of a
	// crop that starts at 156 and is 48 wide.
	int x, y;
	int scale;
	bool mirror;
	int zplane;
	int camera;
	int crop[4];
	int actor = 1;   // whose colours a version-1 cel takes
	int lights = 11; // the version-1 and 2 lights; 8 gives the actors their colours
};

// Rows are positional: a new field of CostumeGolden has to go at the end, with a default, or the
// values of these rows shift.
const CostumeGolden kV5Play[] = {
    {"ego_stand_south.ppm", 1, 14, 0, 160, 120, 255, true, 0, 160, {136, 80, 48, 48}},
    {"ego_walk_east_step2.ppm", 1, 9, 2, 200, 110, 255, true, 0, 160, {176, 70, 48, 48}},
    {"ego_walk_west_step1.ppm", 1, 8, 1, 200, 110, 255, false, 0, 160, {176, 70, 48, 48}},
    {"ego_stand_north_scale128.ppm", 1, 15, 0, 160, 120, 128, true, 0, 160, {136, 80, 48, 48}},
    {"ego_stand_west_scale200.ppm", 1, 12, 0, 160, 120, 200, false, 0, 160, {136, 80, 48, 48}},
    {"ego_scale0.ppm", 1, 14, 0, 160, 120, 0, true, 0, 160, {136, 80, 48, 48}},
    {"ego_behind_palm.ppm", 1, 14, 0, 100, 130, 255, true, 1, 160, {80, 90, 48, 48}},
    {"ego_behind_dune.ppm", 1, 13, 0, 300, 143, 255, true, 3, 160, {272, 100, 48, 44}},
    {"ego_clip_left.ppm", 1, 13, 0, 2, 120, 255, true, 0, 160, {0, 80, 32, 48}},
    {"ego_clip_right.ppm", 1, 12, 0, 318, 120, 255, false, 0, 160, {288, 80, 32, 48}},
    {"ego_clip_top.ppm", 1, 14, 0, 160, 20, 255, true, 0, 160, {136, 0, 48, 32}},
    {"ego_clip_bottom.ppm", 1, 14, 0, 160, 150, 255, true, 0, 160, {136, 100, 48, 44}},
    {"ego_clip_left_scale128.ppm", 1, 8, 1, 3, 120, 128, false, 0, 160, {0, 80, 32, 48}},
    {"ego_wave_hold.ppm", 1, 24, 3, 160, 120, 255, true, 0, 160, {136, 80, 48, 48}},
    {"ego_camera480.ppm", 1, 13, 0, 500, 120, 255, true, 0, 480, {156, 80, 48, 48}},
    {"boot_ego.ppm", 1, 6, 0, 160, 120, 255, true, 0, 160, {0, 0, 320, 144}},
    {"ego_walked_right_cam480.ppm", 1, 13, 0, 600, 120, 255, true, 2, 480, {0, 0, 320, 144}},
};

// Animation 4 comes with the mirror flag both set and clear: the flag goes to the renderer as the
// row gives it and is not worked out from the direction.
const CostumeGolden kFormsV5[] = {
    {"v5_59_loop_start.ppm", 1, 4, 0, 200, 120, 255, true, 0, 160, {176, 80, 48, 48}},
    {"v5_59_loop_step2.ppm", 1, 4, 2, 200, 120, 255, false, 0, 160, {176, 80, 48, 48}},
    {"v5_59_loop_step5.ppm", 1, 4, 5, 200, 120, 255, true, 0, 160, {176, 80, 48, 48}},
    {"v5_59_hold_scale128.ppm", 1, 5, 4, 200, 120, 128, true, 0, 160, {176, 80, 48, 48}},
    {"v5_59_scale200_palm.ppm", 1, 4, 1, 100, 130, 200, false, 1, 160, {76, 90, 48, 48}},
    {"v5_59_scale0.ppm", 1, 4, 0, 200, 120, 0, true, 0, 160, {176, 80, 48, 48}},
    {"v5_59_clip_left_scale128.ppm", 1, 4, 0, 4, 120, 128, true, 0, 160, {0, 80, 32, 48}},
    {"v5_59_clip_right.ppm", 1, 4, 0, 317, 120, 255, false, 0, 160, {288, 80, 32, 48}},
    {"v5_59_clip_right_scale128.ppm", 1, 4, 0, 316, 120, 128, false, 0, 160, {288, 80, 32, 48}},
    {"v5_59_clip_top.ppm", 1, 4, 0, 160, 12, 255, true, 0, 160, {136, 0, 48, 32}},
    {"v5_59_clip_bottom_scale128.ppm", 1, 4, 0, 160, 150, 128, false, 0, 160, {136, 104, 48, 40}},
    {"v5_59_only_flag.ppm", 1, 6, 0, 200, 120, 255, true, 0, 160, {176, 80, 48, 48}},
};

const CostumeGolden kFormsV6[] = {
    {"v6_60_walk0.ppm", 1, 4, 0, 200, 120, 255, true, 0, 160, {176, 80, 48, 48}},
    {"v6_60_walk1.ppm", 1, 4, 1, 200, 120, 255, false, 0, 160, {176, 80, 48, 48}},
    {"v6_60_walk2_scale128.ppm", 1, 4, 2, 200, 120, 128, true, 0, 160, {176, 80, 48, 48}},
    {"v6_60_hold_scale200.ppm", 1, 5, 5, 200, 120, 200, false, 0, 160, {176, 80, 48, 48}},
    {"v6_60_dune.ppm", 1, 4, 0, 300, 143, 255, true, 3, 160, {272, 100, 48, 44}},
    {"v6_61_rings.ppm", 2, 4, 0, 200, 120, 255, false, 0, 160, {176, 80, 48, 48}},
    {"v6_61_cross_mirror.ppm", 2, 4, 1, 200, 120, 255, true, 0, 160, {176, 80, 48, 48}},
    {"v6_61_bands_scale128.ppm", 2, 6, 0, 200, 120, 128, false, 0, 160, {176, 80, 48, 48}},
    {"v6_61_bands_scale0.ppm", 2, 6, 0, 200, 120, 0, false, 0, 160, {176, 80, 48, 48}},
    {"v6_61_clip_left.ppm", 2, 6, 0, 3, 120, 255, false, 0, 160, {0, 80, 32, 48}},
    {"v6_61_clip_left_scale128.ppm", 2, 6, 0, 2, 120, 128, false, 0, 160, {0, 80, 32, 48}},
    {"v6_61_clip_right_scale128.ppm", 2, 4, 1, 318, 120, 128, true, 0, 160, {288, 80, 32, 48}},
    {"v6_61_clip_top_scale128.ppm", 2, 4, 0, 160, 6, 128, true, 0, 160, {136, 0, 48, 32}},
    {"v6_61_clip_bottom.ppm", 2, 6, 0, 160, 150, 255, true, 0, 160, {136, 104, 48, 40}},
    {"v6_61_camera480.ppm", 2, 6, 0, 500, 120, 255, false, 0, 480, {156, 80, 48, 48}},
};

// Maniac Mansion's version 1: the room lit (11) unless the row says otherwise.
const CostumeGolden kFormsV1[] = {
    {"v1_57_stand.ppm", 1, 4, 0, 100, 100, 255, true, 0, 160, {76, 60, 48, 48}},
    {"v1_57_step1.ppm", 1, 4, 1, 100, 100, 255, false, 0, 160, {76, 60, 48, 48}},
    {"v1_57_actor4.ppm", 1, 4, 0, 100, 100, 255, true, 0, 160, {76, 60, 48, 48}, 4},
    {"v1_57_unlit.ppm", 1, 4, 0, 100, 100, 255, true, 0, 160, {76, 60, 48, 48}, 1, 3},
    {"v1_57_hold.ppm", 1, 5, 3, 140, 110, 255, true, 0, 160, {116, 70, 48, 48}},
    {"v1_57_left_edge.ppm", 1, 4, 0, 0, 100, 255, true, 0, 160, {0, 60, 32, 48}},
    {"v1_57_right_edge.ppm", 1, 4, 0, 316, 100, 255, true, 0, 160, {288, 60, 32, 48}},
    {"v1_57_pillar.ppm", 1, 4, 1, 188, 120, 255, false, 1, 160, {164, 80, 48, 48}},
};

// Version 2's 0x58, lit with the actor colours (11) unless the row says otherwise.
const CostumeGolden kFormsV2[] = {
    {"v2_58_stand.ppm", 1, 4, 0, 100, 100, 255, true, 0, 160, {76, 60, 48, 48}},
    {"v2_58_step1.ppm", 1, 4, 1, 100, 100, 255, false, 0, 160, {76, 60, 48, 48}},
    {"v2_58_unlit.ppm", 1, 4, 0, 100, 100, 255, true, 0, 160, {76, 60, 48, 48}, 1, 3},
    {"v2_58_hold.ppm", 1, 5, 3, 140, 110, 255, true, 0, 160, {116, 70, 48, 48}},
    {"v2_58_left_edge.ppm", 1, 4, 0, 2, 100, 255, true, 0, 160, {0, 60, 32, 48}},
    {"v2_58_right_edge.ppm", 1, 4, 1, 316, 100, 255, false, 0, 160, {288, 60, 32, 48}},
    {"v2_58_pillar.ppm", 1, 4, 1, 200, 110, 255, false, 1, 160, {176, 70, 48, 48}},
};

struct GoldenSet {
	const char *game;
	const char *folder;   // below test/fixtures/quarn
	const char *manifest; // in the folder
	const CostumeGolden *rows;
	size_t count;
	byte id; // the game the engine is told it runs, 0 for the test game
};

// The order matters at one point: TheEgoStandsInTheRoomAsItsGolden takes kSets[0] for the v5_play
// folder. The other sets share one folder and differ in manifest and game.
const GoldenSet kSets[] = {
    {"v5_play.txt", "v5_play", "manifest.json", kV5Play, ARRAYSIZE(kV5Play), 0},
    {"costume_forms_v5.txt", "costume_forms", "manifest_v5.json", kFormsV5, ARRAYSIZE(kFormsV5), 0},
    {"costume_forms_v6.txt", "costume_forms", "manifest_v6.json", kFormsV6, ARRAYSIZE(kFormsV6), 0},
    {"v1_pictures.txt", "costume_forms", "manifest_v1.json", kFormsV1, ARRAYSIZE(kFormsV1), Quarn::GID_MANIAC},
    {"costume_forms_v2.txt", "costume_forms", "manifest_v2.json", kFormsV2, ARRAYSIZE(kFormsV2), Quarn::GID_MANIAC},
};

std::string fixture(const GoldenSet &set, const std::string &file) {
	return std::string(VANTREL_TEST_DATA_DIR) + "/fixtures/quarn/" + set.folder + "/" + file;
}

// Draws one golden's animation over the room as the reference renderer does.
void drawGolden(Quarn::QuarnEngine &vm, const CostumeGolden &g) {
	// The lights have to be in place before the palette is set and the costume drawn. 11 is 8 + 2
	// + 1; the unlit rows pass 3, the same without the 8. For later versions the row's value is
	// not used.
	if (vm._game.version <= 2)
		TVAR(vm, VAR_CURRENT_LIGHTS) = g.lights;
	Quarn::Actor &a = *vm._actors[g.actor];
	a._room = 1;
	// Dressed as a script dresses it, which gives the old bundle's actors their 16 colours.
	a.setActorCostume(g.costume);
	// The facing comes first because costumeDecodeData is handed only the frame and takes the
	// direction from the actor. Animation 9 gives direction 1, facing 90, and frame 2. The mask
	// 0xFFFF holds back no limb that the animation names.
	a._facing = (uint16)Quarn::oldDirToNewDir(g.anim & 3);
	vm._costumeLoader->costumeDecodeData(&a, g.anim >> 2, 0xFFFF);
	for (int i = 0; i < g.steps; ++i) {
		// increaseAnims is given the actor alone and steps through the commands of the costume the
		// loader holds, so the costume is loaded before each step.
		vm._costumeLoader->loadCostume(g.costume);
		vm._costumeLoader->increaseAnims(&a);
	}

	// The cast is unchecked: it relies on each game in kSets running with the classic renderer.
	auto &bcr = static_cast<Quarn::ClassicCostumeRenderer &>(*vm._costumeRenderer);
	bcr._actorId = g.actor;
	// The renderer wants a screen x, so the scroll is taken off; y is passed on unchanged.
	bcr._posX = g.x - vm._virtscr[Quarn::kRoomScreen].scrollX;
	bcr._posY = g.y;
	bcr._scaleX = bcr._scaleY = (byte)g.scale;
	bcr._shadowMode = 0;
	bcr._shadowTable = vm._shadowPalette;
	bcr._zPlane = (byte)g.zplane;
	// An inverted range stands for nothing drawn yet: the first rows drawn can replace both ends.
	bcr._drawTop = 0x7FFFFFFF;
	bcr._drawBottom = 0;
	// The costume goes first because setPalette combines the actor's palette with the costume's
	// own colours; in version 5 an entry of 0xFF keeps the costume's colour.
	bcr.setCostume(g.costume, 0);
	bcr.setPalette(a._palette);
	bcr.setMirror(g.mirror);
	bcr.drawCostume(vm._virtscr[Quarn::kRoomScreen], vm._gdi->_numStrips, &a, false);
	// drawCostume works on the virtual screen; this call passes the changed parts on to the
	// display.
	vm.drawDirtyScreenParts();
}

// Keeps tables and manifests in step from both sides. A golden added to a manifest raises the
// count and fails until it has a row; a row whose file the manifest does not name fails with that
// name.
TEST(QuarnCostumeGoldens, EveryCostumeGoldenOfTheManifestsIsATableRow) {
	for (const GoldenSet &set : kSets) {
		SCOPED_TRACE(set.manifest);
		const std::string manifest =
		    readGameText("../../fixtures/quarn/" + std::string(set.folder) + "/" + set.manifest);
		ASSERT_FALSE(manifest.empty());
		size_t costumes = 0;
		// This is a plain text search, not a JSON parser: the manifest has to keep exactly one
		// space after the colon, here and in the file entries below.
		for (size_t at = manifest.find("\"kind\": \"costume\""); at != std::string::npos;
		     at = manifest.find("\"kind\": \"costume\"", at + 1))
			++costumes;
		EXPECT_EQ(costumes, set.count);
		for (size_t i = 0; i < set.count; ++i)
			EXPECT_NE(manifest.find(std::string("\"file\": \"") + set.rows[i].file + "\""), std::string::npos)
			    << set.rows[i].file;
	}
}

TEST(QuarnCostumeGoldens, EachAnimationDrawsAsItsGolden) {
	for (const GoldenSet &set : kSets) {
		for (size_t i = 0; i < set.count; ++i) {
			const CostumeGolden &g = set.rows[i];
			SCOPED_TRACE(g.file);
			RGBPicture golden;
			std::string error;
			// A golden that cannot be read ends the whole test with the remaining rows undrawn,
			// while a picture that differs fails its own row and the loop goes on.
			ASSERT_TRUE(readPPM(fixture(set, g.file), golden, &error)) << error;

			// Each row gets a new room and engine, since stepped limbs, lights and drawn pixels
			// would otherwise carry over into the next picture.
			WrittenRoom room(set.game);
			ASSERT_TRUE(room.game.ok()) << room.game.error();
			Quarn::QuarnEngine &vm = room.enter(g.camera, set.id);
			drawGolden(vm, g);
			EXPECT_EQ(firstDifference(cropPicture(room.roomArea(), g.crop[0], g.crop[1], g.crop[2], g.crop[3]), golden),
			          "");
		}
	}
}

// The ego of v5_play as its boot script dresses and places it, drawn by the frame.
TEST(QuarnCostumeGoldens, TheEgoStandsInTheRoomAsItsGolden) {
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(fixture(kSets[0], "ego_stand_south.ppm"), golden, &error)) << error;

	WrittenRoom room("v5_play.txt");
	ASSERT_TRUE(room.game.ok()) << room.game.error();
	Quarn::QuarnEngine &vm = room.enter(160);
	// The place is that of the first row of kV5Play, but no animation, scale or mirror flag is
	// given: the engine has to arrive at them itself for the golden to match.
	Quarn::Actor &ego = standActor(vm, 1, 1, 160, 120);
	room.step();

	EXPECT_TRUE(ego._visible);
	// Frame 3 facing south is 3 * 4 + 2 = 14, the animation of that row.
	EXPECT_EQ(ego._frame, 3);
	EXPECT_EQ(firstDifference(cropPicture(room.roomArea(), 136, 80, 48, 48), golden), "");
	EXPECT_EQ(ego._top, 120 - 32) << "the body's top row";
	EXPECT_EQ(ego._bottom, 120);
	// A costume cut by a screen edge would keep this flag set and be drawn again in the next
	// frame.
	EXPECT_FALSE(ego._needRedraw) << "drawn whole";
}

} // namespace
