// The real program on the written C64 game v0_walk under a virtual X server: `vantrel
// --path=FOLDER maniac` opens its window with the kid (actor 1, in the costume of its own
// number) standing in the first walk box and the fixed verbs below the room. A click on "Push"
// and one on "Walk to" change the sentence line; a click on the floor of the last box then
// walks the kid there through the middle box, and the room shows it standing facing right as
// the reference renderer draws it.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>

namespace {

using namespace QuarnTest;

// The C64 Maniac Mansion's room area: rows 9 to 144; the verb screen from row 145, its first
// 8 rows the sentence line and the verbs in rows of 8 below it.
const int kRoomTop = 9, kRoomHeight = 136, kVerbTop = 145;

class QuarnV0WalkOnX : public GameOnX {
protected:
	QuarnV0WalkOnX() : GameOnX("quarn-v0-walk-x", "vantrel-v0-walk-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		// The boot script makes the kid the player's actor, puts it in the first box and shows
		// the interface (mode 3).
		std::string description = exampleDescription("v0_walk.txt");
		const size_t boot = description.find("script 1 asm{");
		ASSERT_NE(boot, std::string::npos);
		description.replace(boot, std::string::npos,
		                    "script 1 asm{\n    move V0, 1\n    putActorInRoom 1, 1\n    putActor 1, 5, 56\n"
		                    "    loadRoom 1\n    setMode 3\n  wait:\n    breakHere\n    jumpRelative wait\n}\n");
		writeGame(description);
		_target = "maniac";
	}

	// The reference renderer's room with the kid standing at (x, y) facing `dir` (old code: 1
	// right, 2 front), by its stand command 4 + dir and its head at rest 16 + dir, scaled as the
	// window shows it.
	void golden(int x, int y, int dir, RGBPicture &scaled) {
		renderedGolden("v0_walk.txt",
		               "\"kind\": \"costume\", \"room\": 1, \"camera\": 160, \"costume\": 1, \"commands\": [[" +
		                   std::to_string(4 + dir) + ", 255], [" + std::to_string(16 + dir) +
		                   ", 255]], \"steps\": 1, \"actor\": 1, \"lights\": 11, \"at\": [" + std::to_string(x) + ", " +
		                   std::to_string(y) + "]",
		               kFactor, scaled);
	}

	static RGBPicture roomArea(const RGBPicture &p) {
		return cropped(p, 0, kRoomTop * kFactor, 320 * kFactor, kRoomHeight * kFactor);
	}
	// The sentence line from x 24 to 120, where "Walk to" and "Push" differ and the pointer
	// over either verb never reaches.
	static RGBPicture sentenceText(const RGBPicture &p) {
		return cropped(p, 24 * kFactor, kVerbTop * kFactor, 96 * kFactor, 8 * kFactor);
	}
	// The room around the kid's first place, far from the floor's click.
	static RGBPicture kidPlace(const RGBPicture &p) {
		return cropped(p, 16 * kFactor, kRoomTop * kFactor, 64 * kFactor, kRoomHeight * kFactor);
	}
	static bool big(const RGBPicture &p) { return p.width >= 320 * kFactor && p.height >= 200 * kFactor; }
};

TEST_F(QuarnV0WalkOnX, WalkToAndAClickOnTheFloorWalkTheKidThereAsTheReferenceDrawsIt) {
	if (!TestSupport::requireTool("python3"))
		GTEST_SKIP() << "python3 not installed";
	// Placed, a Maniac Mansion kid faces the viewer; arrived, it faces the way it walked.
	RGBPicture start, arrived;
	ASSERT_NO_FATAL_FAILURE(golden(5, 56, 2, start));
	// The floor of the last box at (32, 56) in the kid's units, 8 pixels across and 2 down.
	ASSERT_NO_FATAL_FAILURE(golden(32, 56, 1, arrived));

	std::string failure = "not reached";
	bool started = false;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (started || !has(out, "Loading room 1"))
			return;
		started = true;
		xdo("mousemove 1279 1023");
		if (!findWindow()) {
			kill(-pid, SIGKILL);
			return;
		}
		failure = [&]() -> std::string {
			RGBPicture got;
			if (!actUntil([&](const RGBPicture &p) { return big(p) && alike(roomArea(p), start); }, got, [] {}))
				return "the kid does not stand in the first box: " +
				       (big(got) ? firstDifference(roomArea(got), start, kWindowChannelTolerance) : "no picture");
			const RGBPicture walkLine = sentenceText(got);
			// "Push" (verb 9, at the first column of the first verb row) takes over the sentence line.
			RGBPicture push;
			if (!actUntil([&](const RGBPicture &p) { return big(p) && !alike(sentenceText(p), walkLine); }, push,
			              [&] { clickGame(12, kVerbTop + 12); }))
				return "a click on Push left the sentence line as it was";
			// "Walk to" (verb 13, at column 15) gives it back.
			if (!actUntil([&](const RGBPicture &p) { return big(p) && alike(sentenceText(p), walkLine); }, got,
			              [&] { clickGame(15 * 8 + 20, kVerbTop + 12); }))
				return "a click on Walk to did not bring its sentence back";
			// The floor: once the kid has left its place the pointer leaves the room, whose
			// picture is then compared.
			const RGBPicture place = kidPlace(start);
			if (!actUntil([&](const RGBPicture &p) { return big(p) && !alike(kidPlace(p), place); }, got,
			              [&] { clickGame(32 * 8, kRoomTop + 56 * 2); }))
				return "a click on the floor did not walk the kid";
			xdo("mousemove 1279 1023");
			if (!actUntil([&](const RGBPicture &p) { return big(p) && alike(roomArea(p), arrived); }, got, [] {}))
				return "the kid did not arrive: " +
				       (big(got) ? firstDifference(roomArea(got), arrived, kWindowChannelTolerance) : "no picture");
			return "";
		}();
		kill(-pid, SIGKILL);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(failure, "") << r.out;
	EXPECT_FALSE(has(r.out, "has no text")) << "every verb has its text";
	EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
}

} // namespace

#endif
