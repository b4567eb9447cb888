// The written PC-Engine Loom on the headless screen: its boot script enters the room of tiles,
// which shows with its object through the 16-bit screen as the reference renderer's golden
// draws them, with the mask the golden's z-plane holds.

#include "../resource_game.h"
#include "engines/quarn/gfx/gdi.h"
#include "game_folder.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace QuarnTest;

const char *const kGoldens = VANTREL_TEST_DATA_DIR "/fixtures/quarn/pce_loom/";
const int kRoomAreaTop = 16;

Quarn::DetectorResult pceRecord(WrittenGame &game) {
	Quarn::DetectorResult dr = game.record();
	dr.game.id = Quarn::GID_LOOM;
	dr.game.platform = Common::kPlatformPCEngine;
	return dr;
}

TEST(QuarnPCELoomGame, TheWrittenRoomAndItsObjectShowAsTheirGoldenWithTheMask) {
	WrittenGame game(exampleDescription("pce_loom.txt"), QUARN_TESTGAME_GAMES_DIR);
	ASSERT_TRUE(game.ok()) << game.error();
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(std::string(kGoldens) + "room1.ppm", golden, &error)) << error;

	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(pceRecord(game));
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	ASSERT_EQ(vm._currentRoom, 1);
	ASSERT_STREQ(vm._gdi->name(), "GdiPCEngine");
	for (const std::string &w : h.warnings())
		EXPECT_EQ(w.find("Room 1"), std::string::npos) << "the room's blocks read whole: " << w;
	EXPECT_EQ(firstDifference(cropped(h.screenPicture(), 0, kRoomAreaTop, golden.width, golden.height), golden), "");
	// The sign's frame stands where the room has sky.
	EXPECT_NE(firstDifference(cropped(golden, 72, 16, 8, 1), cropped(golden, 56, 16, 8, 1)), "");

	// The mask plane against the golden's z-plane (P5: its header, then a byte a pixel).
	std::ifstream in(std::string(kGoldens) + "room1_zplanes.pgm", std::ios::binary);
	const std::string pgm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	const std::string header = "P5\n320 128\n255\n";
	ASSERT_EQ(pgm.compare(0, header.size(), header), 0);
	int differ = 0, set = 0;
	for (int y = 0; y < 128; ++y)
		for (int x = 0; x < 320; ++x) {
			const bool want = pgm[header.size() + (size_t)y * 320 + x] != 0;
			const bool got = (*vm._gdi->getMaskBuffer(x / 8, y, 1) >> (7 - (x & 7))) & 1;
			differ += want != got;
			set += got;
		}
	EXPECT_EQ(differ, 0);
	EXPECT_GT(set, 0) << "the golden's mask is not empty";
}

} // namespace
