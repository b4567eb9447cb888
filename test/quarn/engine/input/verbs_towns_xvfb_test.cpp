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
		const std::string description = ownVerbColours() ? exampleDescription("v5_play.txt") : recolouredVerbs();
		ASSERT_FALSE(description.empty()) << "v5_play's verbs changed";
		writeGame(description);
	}
	virtual bool ownVerbColours() const { return false; }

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
	// Whether each lit pixel of the verb is the layer's white, and more than a few are lit.
	static bool whiteVerb(const RGBPicture &shot, int i) {
		const RGBPicture verb = verbPicture(unscaled(shot, kGameWidth), i);
		int lit = 0;
		for (size_t at = 0; at + 2 < verb.rgb.size(); at += 3) {
			const int r = verb.rgb[at], g = verb.rgb[at + 1], b = verb.rgb[at + 2];
			if (r + g + b == 0)
				continue;
			if (r < 240 || g < 240 || b < 240)
				return false;
			++lit;
		}
		return lit > 20;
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

// v5_play's own verbs, whose colours lie above the text layer's sixteen: the layer takes them
// from the room's palette, which makes all three white, before the hover and after it alike.
class QuarnTownsOwnVerbsOnX : public QuarnTownsVerbsOnX {
protected:
	bool ownVerbColours() const override { return true; }
};

TEST_F(QuarnTownsOwnVerbsOnX, AVerbHoveredAndLeftKeepsTheColourTheRoomsPaletteGivesIt) {
	std::string drawn = "not reached", hovered = "not reached", back = "not reached";
	bool started = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (started || !has(out, "Loading room 1"))
			    return;
		    started = true;
		    RGBPicture before, got;
		    if (!findWindow() ||
		        !actUntil(allVerbsDrawn, before, [&] { xdo("mousemove --window " + _window + " 200 200"); })) {
			    kill(pid, SIGTERM);
			    return;
		    }
		    drawn = whiteVerb(before, 1) ? "" : "\"Pick up\" is not drawn in the layer's white";
		    const RGBPicture row = verbRow(before);
		    if (!actUntil([&](const RGBPicture &p) { return whiteVerb(p, 1); }, got,
		                  [&] {
			                  xdo("mousemove --window " + _window + " " + std::to_string(100 * kFactor) + " " +
			                      std::to_string(170 * kFactor));
		                  })) {
			    kill(pid, SIGTERM);
			    return;
		    }
		    hovered = "";
		    if (actUntil([&](const RGBPicture &p) { return alike(verbRow(p), row); }, got,
		                 [&] { xdo("mousemove --window " + _window + " 200 200"); }))
			    back = "";
		    else
			    back = firstDifference(verbRow(got), row, kWindowChannelTolerance);
		    kill(pid, SIGTERM);
	    },
	    {"--platform=fmtowns"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(drawn, "") << r.out;
	EXPECT_EQ(hovered, "") << "\"Pick up\" was not white under the pointer";
	EXPECT_EQ(back, "") << "the verb row did not come back";
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
}

} // namespace

#endif
