// The real program on v5_play as the FM-Towns release (--platform=fmtowns), its verbs on the
// text layer, in a window under a virtual X server: the pointer over "Pick up" highlights it,
// and once it has left, the verb row is as it was before: "Pick up" back in its colour and
// "Look at", right of it, still there.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "recoloured_verbs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

using namespace QuarnTest;

const int kGameWidth = 320;

class QuarnTownsVerbsOnX : public GameOnX {
protected:
	QuarnTownsVerbsOnX() : GameOnX("quarn-towns-verbs-x", "vantrel-towns-verbs-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		const std::string description = recolouredVerbs();
		ASSERT_FALSE(description.empty()) << "v5_play's verbs changed";
		writeGame(description);
	}

	static RGBPicture verbRow(const RGBPicture &shot) {
		return cropped(unscaled(shot, kGameWidth), 0, kVerbTop, kGameWidth, kVerbHeight);
	}
	static bool allVerbsDrawn(const RGBPicture &shot) {
		const RGBPicture screen = unscaled(shot, kGameWidth);
		for (int i = 0; i < 3; ++i)
			if (litVerbPixels(screen, i) <= 20)
				return false;
		return true;
	}
};

TEST_F(QuarnTownsVerbsOnX, AVerbHoveredAndLeftGivesTheVerbRowBack) {
	std::string drawn = "not reached", highlighted = "not reached", back = "not reached";
	bool started = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (started || !has(out, "Loading room 1"))
			    return;
		    started = true;
		    RGBPicture before, got;
		    // The pointer rests in the room, away from the verbs, before the row is taken.
		    if (!findWindow() ||
		        !actUntil(allVerbsDrawn, before, [&] { xdo("mousemove --window " + _window + " 200 200"); })) {
			    kill(pid, SIGTERM);
			    return;
		    }
		    drawn = "";
		    const RGBPicture row = verbRow(before);
		    const auto pickUpChanged = [&](const RGBPicture &p) {
			    return !alike(verbPicture(unscaled(p, kGameWidth), 1), verbPicture(unscaled(before, kGameWidth), 1));
		    };
		    if (!actUntil(pickUpChanged, got, [&] {
			        xdo("mousemove --window " + _window + " " + std::to_string(100 * kFactor) + " " +
			            std::to_string(170 * kFactor));
		        })) {
			    kill(pid, SIGTERM);
			    return;
		    }
		    highlighted = "";
		    back = "the verb row did not come back";
		    if (actUntil([&](const RGBPicture &p) { return alike(verbRow(p), row); }, got,
		                 [&] { xdo("mousemove --window " + _window + " 200 200"); }))
			    back = "";
		    else
			    back = firstDifference(verbRow(got), row, kWindowChannelTolerance);
		    kill(pid, SIGTERM);
	    },
	    {"--platform=fmtowns"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(drawn, "") << "the verbs were not drawn\n" << r.out;
	EXPECT_EQ(highlighted, "") << "\"Pick up\" was not highlighted";
	EXPECT_EQ(back, "");
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
}

} // namespace

#endif
