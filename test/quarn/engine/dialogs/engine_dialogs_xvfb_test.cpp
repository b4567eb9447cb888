// The engine's own dialogs in the real program's window under a virtual X server, on v5_banner
// with the games' own interface off: Space shows the pause box centred at the size its layout
// computes over the room, a letter leaves it up and Space takes it away with the room as it
// was; "]" shows the volume bar, which goes by itself 1.5 s after the key; F8 asks before
// restarting; the menu's Game Help pages forward and back.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "engines/quarn/dialogs/dialogs.h"
#include "game_on_x.h"
#include "gui/support/gui_test_kit.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <vector>

namespace {

using namespace QuarnTest;

const char *const kFixtures = VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_banner/";

struct Box {
	int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1; // inclusive
	bool empty() const { return x2 < 0; }
	int w() const { return x2 - x1 + 1; }
	int h() const { return y2 - y1 + 1; }
};

// Where got differs from want, over want's area.
Box differences(const RGBPicture &got, const RGBPicture &want) {
	Box b;
	for (int y = 0; y < want.height && y < got.height; ++y)
		for (int x = 0; x < want.width && x < got.width; ++x)
			for (int c = 0; c < 3; ++c) {
				const int d = (int)got.rgb[((size_t)y * got.width + x) * 3 + c] -
				              (int)want.rgb[((size_t)y * want.width + x) * 3 + c];
				if (std::abs(d) > kWindowChannelTolerance) {
					b.x1 = std::min(b.x1, x);
					b.y1 = std::min(b.y1, y);
					b.x2 = std::max(b.x2, x);
					b.y2 = std::max(b.y2, y);
				}
			}
	return b;
}

class QuarnEngineDialogsOnX : public GameOnX {
protected:
	QuarnEngineDialogsOnX() : GameOnX("quarn-engine-dialogs-x", "vantrel-engine-dialogs-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("v5_banner.txt"));
		std::ofstream ini(_root + "/vantrel.ini");
		ini << "[vantrel]\noriginal_gui=false\n";
		std::string error;
		RGBPicture room;
		ASSERT_TRUE(readPPM(std::string(kFixtures) + "room.ppm", room, &error)) << error;
		_room = scaledForWindow(room, kFactor);
	}

	// Pictures until the room area differs from the room; the box of the differences.
	Box boxShown(const char *resend) {
		RGBPicture got;
		if (!pictureLeavesRoom(got, resend).empty())
			return Box();
		return differences(cropped(got, 0, 0, _room.width, _room.height), _room);
	}
	std::string pictureLeavesRoom(RGBPicture &got, const char *resend) {
		Resend again{*this, resend};
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			again();
			if (shot(got) && !alike(cropped(got, 0, 0, _room.width, _room.height), _room))
				return "";
		}
		return "the room did not change";
	}
	std::string roomBack(const char *resend = nullptr) {
		Resend again{*this, resend};
		std::string last = "no picture";
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		while (std::chrono::steady_clock::now() < deadline) {
			again();
			RGBPicture got;
			if (!shot(got))
				continue;
			last = firstDifference(cropped(got, 0, 0, _room.width, _room.height), _room, kWindowChannelTolerance);
			if (last.empty())
				break;
		}
		return last;
	}
	bool start() {
		if (!findWindow())
			return false;
		xdo("mousemove 1279 1023");
		return roomBack().empty();
	}
	// Once the room is up, Space pauses: the box shown over the room, empty when none came (the
	// program is then ended).
	Box pauseOverRoom(pid_t pid) {
		Box shown;
		if (start()) {
			key("space");
			shown = boxShown("space");
		}
		if (shown.empty())
			kill(pid, SIGTERM);
		return shown;
	}

	RGBPicture _room;
};

// The pause box as the layout places it on the program's 640 x 400 overlay.
Box pauseBoxByLayout() {
	TestSupport::GuiRig rig(640, 400);
	Quarn::InfoDialog box(nullptr, Common::U32String("Game paused, press SPACE to continue.  "));
	box.reflowLayout();
	Box b;
	b.x1 = box._x;
	b.y1 = box._y;
	b.x2 = box._x + box._w - 1;
	b.y2 = box._y + box._h - 1;
	return b;
}

TEST_F(QuarnEngineDialogsOnX, SpaceShowsThePauseBoxAndSpaceTakesItAway) {
	const Box want = pauseBoxByLayout();
	int step = 0;
	Box shown, afterLetter;
	std::string after = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			shown = pauseOverRoom(pid);
			if (shown.empty())
				return;
			key("a");
			afterLetter = boxShown(nullptr);
			key("space");
			after = roomBack();
			kill(pid, SIGTERM);
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	ASSERT_FALSE(shown.empty()) << "no box over the room\n" << r.out;
	// The theme's box may draw its frame a pixel outside.
	EXPECT_NEAR(shown.x1, want.x1, 2);
	EXPECT_NEAR(shown.y1, want.y1, 2);
	EXPECT_NEAR(shown.w(), want.w(), 4);
	EXPECT_NEAR(shown.h(), want.h(), 4);
	EXPECT_FALSE(afterLetter.empty()) << "a letter leaves the box up";
	EXPECT_EQ(after, "") << "the room once Space has taken the box away";
}

// The quit keys end the program while the pause box is up, as the window's close does.
class QuarnQuitFromPauseOnX : public QuarnEngineDialogsOnX, public testing::WithParamInterface<const char *> {};

TEST_P(QuarnQuitFromPauseOnX, EndsTheProgram) {
	int step = 0;
	Box shown;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			shown = pauseOverRoom(pid);
			if (!shown.empty())
				key(GetParam());
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	ASSERT_FALSE(shown.empty()) << "no pause box over the room\n" << r.out;
	EXPECT_EQ(r.status, 0) << "the quit key ends the paused program\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(QuarnEngineDialogsOnX, QuarnQuitFromPauseOnX, testing::Values("alt+x", "alt+q"),
                         [](const testing::TestParamInfo<const char *> &info) {
	                         return std::string(info.param[4] == 'x' ? "AltX" : "AltQ");
                         });

TEST_F(QuarnEngineDialogsOnX, TheVolumeBarGoesByItself) {
	int step = 0;
	Box bar;
	std::string barGone = "not reached";
	double barMillis = 0;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!start()) {
				kill(pid, SIGTERM);
				return;
			}
			const auto sent = std::chrono::steady_clock::now();
			key("bracketright");
			bar = boxShown(nullptr);
			barGone = roomBack();
			barMillis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
			kill(pid, SIGTERM);
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_FALSE(bar.empty()) << "the volume bar\n" << r.out;
	EXPECT_EQ(barGone, "") << "the bar goes by itself";
	EXPECT_GE(barMillis, 1500) << "not before 1.5 s";
}

// F8 asks before restarting: "n" lets the game go on (its boot does not run again, the verb
// clicked after it answers), "y" restarts it.
TEST_F(QuarnEngineDialogsOnX, F8AsksAndNoLetsTheGameGoOn) {
	int step = 0;
	Box question;
	std::string afterNo = "not reached";
	int loadsAfterNo = -1;
	const auto loads = [](const std::string &out) {
		int n = 0;
		for (size_t at = out.find("Loading room 1"); at != std::string::npos; at = out.find("Loading room 1", at + 1))
			++n;
		return n;
	};
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!start()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    key("F8");
			    question = boxShown(nullptr);
			    key("n");
			    afterNo = roomBack();
			    // "Pick up": its script's line comes after anything the answer printed.
			    xdo("mousemove --window " + _window + " " + std::to_string(100 * kFactor + 1) + " " +
			        std::to_string(170 * kFactor + 1) + " click 1");
		    } else if (step == 1 && has(out, "runScript(Global-2)")) {
			    ++step;
			    loadsAfterNo = loads(out);
			    key("F8");
			    boxShown(nullptr);
			    key("y");
		    } else if (step == 2 && loads(out) >= 2) {
			    ++step;
			    kill(pid, SIGTERM);
		    }
	    },
	    {"--debugflags=SCRIPTS"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_FALSE(question.empty()) << "F8 shows the question\n" << r.out;
	EXPECT_EQ(afterNo, "") << "the room once \"n\" has answered";
	EXPECT_EQ(loadsAfterNo, 1) << "\"n\" does not restart\n" << r.out;
	EXPECT_EQ(step, 3) << "\"y\" restarts the game\n" << r.out;
}

// The green text of the key help's page area on the 640 x 400 overlay, above its buttons.
std::vector<bool> pageText(const RGBPicture &p) {
	const RGBPicture area = cropped(p, 120, 60, 400, 250);
	std::vector<bool> lit;
	for (size_t i = 0; i + 2 < area.rgb.size(); i += 3)
		lit.push_back(area.rgb[i + 1] > 150 && area.rgb[i] < 100);
	return lit;
}

// F5's menu opens the key help; "n" shows the next page and "p" the first again.
TEST_F(QuarnEngineDialogsOnX, GameHelpPagesForwardAndBack) {
	int step = 0;
	RGBPicture game, menu, first, second, back;
	std::string menuShown = "not reached", helpShown = "not reached", nextShown = "not reached",
	            previousShown = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!start() || !shot(game)) {
				kill(pid, SIGTERM);
				return;
			}
			key("F5");
			menuShown = pictureSettles(game, menu, "F5");
			// The menu's "Game Help" button on the 640 x 400 overlay ("h" is the general help's
			// key), the pointer then out of the way.
			xdo("mousemove --window " + _window + " 320 240 click 1 mousemove 1279 1023");
			helpShown = pictureSettles(menu, first);
			key("n");
			nextShown = pictureSettles(first, second, "n");
			key("p");
			previousShown = pictureSettles(second, back, "p");
			kill(pid, SIGTERM);
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(menuShown, "") << "F5 opens the menu\n" << r.out;
	EXPECT_EQ(helpShown, "") << "its Game Help opens the key help\n" << r.out;
	EXPECT_EQ(nextShown, "") << "Next shows another page\n" << r.out;
	EXPECT_EQ(previousShown, "") << "Previous leaves the second page\n" << r.out;
	// The page's own text: the box's background shows the menu through it when the dialog opens
	// and not once it was drawn again.
	EXPECT_EQ(pageText(back), pageText(first)) << "Previous shows the first page again";
	EXPECT_NE(pageText(second), pageText(first));
}

} // namespace

#endif
