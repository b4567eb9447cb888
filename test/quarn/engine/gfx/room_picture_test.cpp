// Whole rooms on the headless screen: a written game boots, enters its room and shows it, and
// the captured screen equals a picture computed from the room's own rules; the rooms of the
// v5_play game equal the reference renderer's goldens, where those are present.

#include "../resource_game.h"
#include "hand_room.h"
#include "hand_room_picture.h"
#include "support/outside_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace QuarnTest;

TEST(QuarnRoomPicture, AWrittenRoomShowsOnTheScreenAsItsPictureSays) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	WrittenGame game(handRoomGame());
	ASSERT_TRUE(game.ok()) << game.error();
	const std::string want = game.dir() + "/want.ppm";
	RGBPicture expected;
	std::string error;
	ASSERT_TRUE(handRoomPicture(want, expected, &error)) << error;

	Harness h;
	Quarn::QuarnEngine &vm = h.createEngine(game.record());
	ASSERT_EQ(h.runGame(3).getCode(), Common::kNoError);
	EXPECT_EQ(vm._currentRoom, 1);
	EXPECT_EQ(firstDifference(h.screenPicture(), expected), "");
	EXPECT_GT(h.system().palette.setCount, 0);
}

// The v5_play game's rooms against the reference renderer's goldens (room-N.ppm): each room
// entered on its own after start-up, one game step, the screen captured.
TEST(QuarnRoomPicture, TheV5PlayRoomsEqualTheirGoldens) {
	const std::string dir = std::string(VANTREL_TEST_DATA_DIR) + "/quarn/goldens/v5_play";
	const std::string description = std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play.txt";
	if (!std::filesystem::exists(dir) || !std::filesystem::exists(description))
		GTEST_SKIP() << "the v5_play goldens are not in the tree yet";
	std::string text;
	{
		std::ifstream in(description);
		text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	WrittenGame game(text);
	ASSERT_TRUE(game.ok()) << game.error();
	int rooms = 0;
	for (const auto &entry : std::filesystem::directory_iterator(dir)) {
		const std::string name = entry.path().filename().string();
		int room = 0;
		if (sscanf(name.c_str(), "room-%d.ppm", &room) != 1)
			continue;
		SCOPED_TRACE(name);
		RGBPicture golden;
		std::string error;
		ASSERT_TRUE(readPPM(entry.path().string(), golden, &error)) << error;
		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(game.record());
		ASSERT_EQ(vm.init().getCode(), Common::kNoError);
		vm.startScene(room, nullptr, 0);
		vm.quarnLoop(4);
		EXPECT_EQ(firstDifference(h.screenPicture(), golden), "");
		++rooms;
	}
	EXPECT_GT(rooms, 0);
}

} // namespace
