// The real program under a virtual X server, started with `-x 3` on the written v2_play while
// slot 3 holds a save of another game (v5_play's): the window says that the save failed to
// load, and once the box is answered the game starts as without a slot: its first room, and the
// verbs below it. Alt+X then ends the program with 0; pressed on the box, as on the engine's
// other dialogs, it ends the program at once.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "../actors/written_room.h"
#include "../resource_game.h"
#include "common/config-manager.h"
#include "engines/quarn/quarn.h"
#include "harness.h"
#include "old_play_on_x.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

namespace {

using namespace QuarnTest;

const int kVerbTop = 152, kVerbRows = 8; // the verbs' first text row on the DOS Maniac Mansion's screen

class QuarnForeignSaveOnX : public OldPlayOnX {
protected:
	QuarnForeignSaveOnX() : OldPlayOnX("quarn-foreign-save-x", "vantrel-foreign-save-test") {}

	// v2_play, its slot 3 holding a save of the written v5_play after 20 frames, as its engine
	// writes it.
	void SetUp() override {
		OldPlayOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writePlayable("v2_play.txt", "v2_play", {"boot"}, 16, 128);
		WrittenGame other(readGameText("v5_play.txt"), QUARN_TESTGAME_GAMES_DIR);
		ASSERT_TRUE(other.ok()) << other.error();
		Harness h;
		Quarn::QuarnEngine &vm = h.createEngine(other.record());
		ASSERT_EQ(h.runGame(20).getCode(), Common::kNoError);
		Common::String fileName;
		ASSERT_TRUE(vm.saveState(3, false, fileName));
		std::ofstream(_root + "/saves/maniac.s03", std::ios::binary)
		    << h.saves().get(Quarn::QuarnEngine::makeSavegameName(Harness::kTarget, 3, false).c_str());
	}

	// Whether anything is drawn in the game's rows from top on.
	static bool lit(const RGBPicture &p, int top, int rows) {
		if (!big(p))
			return false;
		const RGBPicture band = cropped(p, 0, top * kFactor, 320 * kFactor, rows * kFactor);
		for (uint8_t v : band.rgb)
			if (v > kWindowChannelTolerance)
				return true;
		return false;
	}

	// Started with `-x 3`: once the box shows over the black screen that the boot has not drawn
	// on yet, onBox runs ("" or what failed, which kills the program); the program's end in r.
	std::string boxThen(const std::function<std::string()> &onBox, StartupTest::ChildResult &r) {
		return startedUntil(
		    "Failed to load saved game from file:", {"-x", "3"},
		    [&](pid_t pid) {
			    pointerAway();
			    RGBPicture got;
			    const std::string failure =
			        actUntil([&](const RGBPicture &p) { return lit(p, 80, 40); }, got, [] {}) ? onBox() : "no box";
			    if (!failure.empty())
				    kill(-pid, SIGKILL);
			    return failure;
		    },
		    r);
	}
	void expectEndedWithZero(const StartupTest::ChildResult &r, const std::string &failure) {
		ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
		EXPECT_EQ(failure, "") << r.out;
		EXPECT_EQ(r.status, 0) << r.out;
		EXPECT_FALSE(has(r.out, "State loaded from")) << r.out;
		EXPECT_FALSE(has(r.out, "Sanitizer")) << r.out;
	}
};

TEST_F(QuarnForeignSaveOnX, TheWindowSaysWhyAndTheGameStartsAsWithoutTheSlot) {
	StartupTest::ChildResult r;
	const std::string failure = boxThen(
	    [&] {
		    std::string last = roomBecomes("boot", [&] { key("Return"); });
		    RGBPicture got;
		    if (last.empty() && !actUntil([&](const RGBPicture &p) { return lit(p, kVerbTop, kVerbRows); }, got, [] {}))
			    last = "no verbs below the room";
		    if (last.empty())
			    key("alt+x");
		    return last;
	    },
	    r);
	expectEndedWithZero(r, failure);
}

TEST_F(QuarnForeignSaveOnX, TheQuitKeyOnTheBoxEndsTheProgram) {
	StartupTest::ChildResult r;
	std::unique_ptr<Repeating> quit;
	const std::string failure = boxThen(
	    [&] {
		    // Again every 10 s, as a busy X server can lose a key.
		    quit.reset(new Repeating([this] { key("alt+x"); }));
		    return std::string();
	    },
	    r);
	if (quit)
		quit->stop();
	expectEndedWithZero(r, failure);
	EXPECT_FALSE(has(r.out, "Room 1 drawn")) << "the game did not go on\n" << r.out;
}

} // namespace

#endif
