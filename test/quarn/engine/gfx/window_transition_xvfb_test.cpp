// The real program under a virtual X server goes from room 1 of v5_play to room 2 through the
// block wipe: the window shows room 1 as its golden, then room 2 as its golden; and its camera
// follows the walking ego to the room's right end.
#ifdef VANTREL_PROGRAM

#include "room_transition_game.h"
#include "support/outside_tool.h"
#include "window_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using namespace QuarnTest;

const int kFactor = 2;
const int kDeadlineSeconds = 120; // generous: a loaded machine keeps the X server busy
const int kRoomAreaTop = 16;

// The first pixel of the window's room area that differs from the golden beyond the window's
// tolerance, as "x,y", skipping the golden's pixels of the colours in skip (room 1's sea cycles
// through them); "" when there is none.
std::string roomAreaDifference(const RGBPicture &shot, const RGBPicture &golden, const std::vector<uint32_t> &skip) {
	const RGBPicture want = scaledForWindow(golden, kFactor);
	const RGBPicture got = cropped(shot, 0, kRoomAreaTop * kFactor, want.width, want.height);
	if (got.width != want.width || got.height != want.height)
		return "no room area in a picture of " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
	for (int y = 0; y < want.height; ++y)
		for (int x = 0; x < want.width; ++x) {
			const uint8_t *g = &golden.rgb[((size_t)(y / kFactor) * golden.width + x / kFactor) * 3];
			if (std::find(skip.begin(), skip.end(), (uint32_t)(g[0] << 16 | g[1] << 8 | g[2])) != skip.end())
				continue;
			const size_t i = ((size_t)y * want.width + x) * 3;
			for (int c = 0; c < 3; ++c)
				if (abs(got.rgb[i + c] - want.rgb[i + c]) > kWindowChannelTolerance)
					return std::to_string(x) + "," + std::to_string(y);
		}
	return "";
}

// Room 1's sea, which cycles: palette entries 5 to 7, the pixels 5 to 7 of the palette picture.
bool seaColours(std::vector<uint32_t> &sea, std::string *error) {
	RGBPicture palette;
	if (!readPPM(QUARN_TESTGAME_GAMES_DIR "/v5_play/palette.ppm", palette, error))
		return false;
	for (int e = 5; e <= 7; ++e)
		sea.push_back((uint32_t)(palette.rgb[3 * e] << 16 | palette.rgb[3 * e + 1] << 8 | palette.rgb[3 * e + 2]));
	return true;
}

// The ego walks from 160 to the beach's right end as its boot script asks: the camera that
// follows it ends at the room's right end, and the window shows the room there with the ego
// standing as its golden draws them.
TEST(QuarnTransitionWindow, V5PlayFollowsTheWalkingEgoToTheRoomsRightEnd) {
	TestSupport::XvfbSession x(96, 1280, 1024);
	QUARN_REQUIRE_WINDOW_SESSION(x);

	std::string description = exampleDescription("v5_play.txt");
	const std::string follow = "    actorFollowCamera 1\n";
	const size_t at = description.find(follow);
	ASSERT_NE(at, std::string::npos);
	description.insert(at + follow.size(), "    walkActorTo 1, 600, 120\n");
	RGBPicture end;
	std::string error;
	ASSERT_TRUE(v5PlayGolden("ego_walked_right_cam480.ppm", end, &error)) << error;
	std::vector<uint32_t> sea;
	ASSERT_TRUE(seaColours(sea, &error)) << error;

	const std::string folder = writeGameFolder(description, "quarn-follow", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(folder.empty()) << error;
	// The last picture's difference, kept apart from a later picture that could not be taken.
	std::string lastDifference = "no picture", lastShotError;
	{
		GameWindow window(VANTREL_PROGRAM, x, folder, "monkey", kFactor);
		ASSERT_TRUE(window.started());
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (!lastDifference.empty() && std::chrono::steady_clock::now() < deadline && window.running()) {
			RGBPicture got;
			if (window.shot(got, lastShotError))
				lastDifference = roomAreaDifference(got, end, sea);
		}
	}
	EXPECT_EQ(lastDifference, "") << lastShotError;
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(folder));
}

TEST(QuarnTransitionWindow, V5PlayShowsRoom1ThenRoom2AsTheirGoldens) {
	TestSupport::XvfbSession x(96, 1280, 1024);
	QUARN_REQUIRE_WINDOW_SESSION(x);

	int dropped = 0;
	const std::string description = v5PlayThroughTheWipe(&dropped);
	ASSERT_FALSE(description.empty());
	RGBPicture room1, room2;
	std::string error;
	ASSERT_TRUE(v5PlayGolden("room1_cam160.ppm", room1, &error)) << error;
	ASSERT_TRUE(v5PlayGolden("room2_cam160.ppm", room2, &error)) << error;
	std::vector<uint32_t> sea;
	ASSERT_TRUE(seaColours(sea, &error)) << error;

	const std::string folder = writeGameFolder(description, "quarn-transition", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(folder.empty()) << error;
	int shown = 0; // the goldens seen, in order
	std::string lastDifference = "no window";
	{
		GameWindow window(VANTREL_PROGRAM, x, folder, "monkey", kFactor);
		ASSERT_TRUE(window.started());
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (shown < 2 && std::chrono::steady_clock::now() < deadline && window.running()) {
			RGBPicture got;
			if (!window.shot(got, lastDifference))
				continue;
			lastDifference = shown ? roomAreaDifference(got, room2, {}) : roomAreaDifference(got, room1, sea);
			if (lastDifference.empty())
				++shown;
			else
				lastDifference = (shown ? "room 2: " : "room 1: ") + lastDifference;
		}
	}
	EXPECT_EQ(shown, 2) << lastDifference;
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(folder));
}

// v5_play started EGA-dithered enters room 1 through the scroll from the left (effect 130), a
// half a second a step: every picture of the window's room area (the 640 x 400 screen at factor 1) is
// the dithered golden scrolled in by whole bands, the screen black to their right, until the
// whole room stands.
TEST(QuarnTransitionWindow, V5PlayScrollsInEgaDitheredBandByBand) {
	TestSupport::XvfbSession x(96, 1280, 1024);
	QUARN_REQUIRE_WINDOW_SESSION(x);

	int dropped = 0;
	std::string description = bootReachingTheRoom(exampleDescription("v5_play.txt"), &dropped);
	const std::string load = "    loadRoom 1\n";
	const size_t at = description.find(load);
	ASSERT_NE(at, std::string::npos);
	// V59 is the fade delay, in quarter ticks of the 240 Hz timer.
	description.insert(at, "    move V59, 120\n    roomOps sub:10, W:130\n");
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(v5PlayGolden("room1_cam160_ega.ppm", golden, &error)) << error;
	ASSERT_EQ(golden.width, 640);
	const std::string folder = writeGameFolder(description, "quarn-ega-scroll", &error, QUARN_TESTGAME_GAMES_DIR);
	ASSERT_FALSE(folder.empty()) << error;

	const int top = 2 * kRoomAreaTop;
	// The bands shown: 8 to 312 game columns of the room's right end at the screen's left
	// (screen column x shows room column x + 319 - s), 320 the whole room; -1 none of them.
	auto bandsShown = [&](const RGBPicture &shot) {
		auto near = [](const uint8_t *a, const uint8_t *b) {
			for (int c = 0; c < 3; ++c)
				if (abs(a[c] - b[c]) > kWindowChannelTolerance)
					return false;
			return true;
		};
		static const uint8_t black[3] = {0, 0, 0};
		if (shot.width < golden.width || shot.height < top + golden.height)
			return -1;
		for (int s = 0; s <= 320; s += 8) {
			const int offset = s == 320 ? 0 : 2 * (319 - s);
			bool same = true;
			for (int y = 0; y < golden.height && same; ++y)
				for (int X = 0; X < golden.width && same; ++X) {
					const uint8_t *got = &shot.rgb[((size_t)(top + y) * shot.width + X) * 3];
					const uint8_t *want = X < 2 * s ? &golden.rgb[((size_t)y * golden.width + X + offset) * 3] : black;
					same = near(got, want);
				}
			if (same)
				return s;
		}
		return -1;
	};

	// Pictures before the game's first (the splash, the window coming up) are not counted.
	bool started = false;
	int between = 0, whole = 0, other = 0;
	std::string lastShotError;
	{
		GameWindow window(VANTREL_PROGRAM, x, folder, "monkey", 1, "normal", {"--platform=pc", "--render-mode=ega"});
		ASSERT_TRUE(window.started());
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (!whole && std::chrono::steady_clock::now() < deadline && window.running()) {
			RGBPicture got;
			if (!window.shot(got, lastShotError))
				continue;
			const int s = bandsShown(got);
			started = started || s >= 0;
			if (s == 320)
				++whole;
			else if (s > 0)
				++between;
			else if (s < 0 && started)
				++other;
		}
	}
	EXPECT_EQ(whole, 1) << lastShotError;
	EXPECT_GT(between, 0) << "no picture while the room scrolled in";
	EXPECT_EQ(other, 0) << "pictures of the game that are neither black, the room scrolling in by bands, nor the room";
	if (!getenv("VANTREL_KEEP_SHOTS"))
		TestSupport::runTool("rm -rf " + TestSupport::shellQuote(folder));
}

} // namespace

#endif
