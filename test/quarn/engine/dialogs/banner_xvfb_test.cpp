// The games' own banners in the real program's window under a virtual X server, on v5_banner
// (v5_play with Space as its pause key, its banner colours in string 21 and the 5x8 font as
// charset 1): Space shows the pause banner, box and frame in string 21's colours and its text
// as the reference renderer draws it, and a key takes it away with the room as it was; with
// "confirm_exit" on, closing the window asks first, "n" goes on and "y" ends the program with
// status 0; Shift+F10 takes a typed file name and replays the recording it names.
// The window is closed as a window manager closes it, through Xlib.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>

#include "support/x11_probe.h" // last: Xlib's macros

namespace {

using namespace QuarnTest;

const char *const kFixtures = VANTREL_TEST_DATA_DIR "/fixtures/quarn/v5_banner/";

// String 21's banner slots as make_v5_banner.py writes them, palette entries of the game.
enum { kText = 15, kFill = 18, kTop = 25, kBottom = 17, kLeft = 30, kRight = 31 };
const int kGlyphWidth = 5, kFontHeight = 8;

struct Palette {
	RGBPicture entries; // one pixel an entry
	void paint(RGBPicture &p, int x, int y, int entry) const {
		for (int c = 0; c < 3; ++c)
			p.rgb[((size_t)y * p.width + x) * 3 + c] = entries.rgb[(size_t)entry * 3 + c];
	}
};

// The screen's top band and room area with the banner of a text drawn over the room as
// string 21 colours it, its text the golden.
RGBPicture withBanner(const RGBPicture &room, const Palette &pal, const RGBPicture &text, int trailingSpaces = 0) {
	RGBPicture p = room;
	// The charset measures a line one pixel wider than its glyphs; the box takes the spaces at
	// its end too, the centred text does not.
	const int textWidth = text.width + trailingSpaces * kGlyphWidth + 1;
	const int d = std::max(textWidth, 100);
	const int x1 = 156 - d / 2, x2 = 164 + d / 2, y1 = 80, y2 = y1 + kFontHeight + 4;
	// The double frame as it is drawn: the outer top and bottom rows, the two columns on each
	// side, then the inner rows between them; the corners keep the room.
	for (int y = y1; y <= y2; ++y)
		for (int x = x1; x <= x2; ++x) {
			const bool side = x <= x1 + 1 || x >= x2 - 1;
			int entry = kFill;
			if ((x == x1 || x == x2) && (y == y1 || y == y2))
				continue;
			if (y == y1)
				entry = kTop;
			else if (y == y2)
				entry = kBottom;
			else if (side)
				entry = x <= x1 + 1 ? kLeft : kRight;
			else if (y == y1 + 1)
				entry = kTop;
			else if (y == y2 - 1)
				entry = kBottom;
			pal.paint(p, x, y, entry);
		}
	const int tx = x1 + (x2 - x1) / 2 - (text.width + 1) / 2, ty = y1 + (y2 - y1 - 6) / 2;
	for (int y = 0; y < text.height; ++y)
		for (int x = 0; x < text.width; ++x)
			for (int c = 0; c < 3; ++c)
				p.rgb[((size_t)(ty + y) * p.width + tx + x) * 3 + c] = text.rgb[((size_t)y * text.width + x) * 3 + c];
	return p;
}

class QuarnBannerOnX : public GameOnX {
protected:
	QuarnBannerOnX() : GameOnX("quarn-banner-x", "vantrel-banner-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("v5_banner.txt"));
		settings("");
		std::string error;
		ASSERT_TRUE(readPPM(std::string(kFixtures) + "room.ppm", _room, &error)) << error;
		ASSERT_TRUE(readPPM(std::string(QUARN_TESTGAME_GAMES_DIR) + "/v5_play/palette.ppm", _pal.entries, &error))
		    << error;
	}

	// The program's settings: the game's own interface, and these lines.
	void settings(const std::string &lines) {
		std::ofstream ini(_root + "/vantrel.ini");
		ini << "[vantrel]\noriginal_gui=true\n" << lines;
	}
	RGBPicture golden(const char *name) {
		RGBPicture p;
		std::string error;
		EXPECT_TRUE(readPPM(std::string(kFixtures) + name, p, &error)) << error;
		return p;
	}
	// The window's top band and room area until they show want; the last difference, "" once
	// they did (the last picture is kept beside the settings otherwise). The key, when given, is
	// sent again while the window still shows `unchanged`, as a key the X server lost leaves it.
	std::string screenBecomes(const RGBPicture &want, const std::string &resend = "",
	                          const RGBPicture *unchanged = nullptr) {
		const RGBPicture scaled = scaledForWindow(want, kFactor);
		const RGBPicture still = unchanged ? scaledForWindow(*unchanged, kFactor) : RGBPicture();
		std::string last = "no picture";
		RGBPicture got;
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		auto again = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (std::chrono::steady_clock::now() < deadline) {
			if (!shot(got))
				continue;
			const RGBPicture shown = cropped(got, 0, 0, scaled.width, scaled.height);
			last = firstDifference(shown, scaled, kWindowChannelTolerance);
			if (last.empty())
				return last;
			if (unchanged && std::chrono::steady_clock::now() > again) {
				if (firstDifference(shown, still, kWindowChannelTolerance).empty())
					key(resend);
				again = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			}
		}
		writePPM(_root + "/differs.ppm", got);
		return last;
	}
	// The window found, and the pointer taken off it: over the window the game draws its cursor.
	bool findWindowAndLeaveIt() {
		if (!findWindow())
			return false;
		xdo("mousemove 1279 1023");
		return true;
	}
	void closeWindow() {
		TestSupport::X11Probe probe(_x->display());
		ASSERT_TRUE(probe.ok());
		EXPECT_TRUE(probe.close((Window)std::stoul(_window)));
	}

	RGBPicture _room;
	Palette _pal;
};

TEST_F(QuarnBannerOnX, SpaceShowsThePauseBannerInTheGamesColoursAndAKeyTakesItAway) {
	const RGBPicture text = golden("pause_text.ppm");
	ASSERT_EQ(text.width, 37 * kGlyphWidth);
	const RGBPicture paused = withBanner(_room, _pal, text, 2); // "Game paused, press SPACE to continue.  "
	int step = 0;
	std::string before = "not reached", shown = "not reached", after = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindowAndLeaveIt()) {
				kill(pid, SIGTERM);
				return;
			}
			before = screenBecomes(_room);
			key("space");
			shown = screenBecomes(paused, "space", &_room);
			key("Return");
			after = screenBecomes(_room, "Return", &paused);
			closeWindow(); // "confirm_exit" off: the program ends at once
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(before, "") << "the room before the banner";
	EXPECT_EQ(shown, "") << "the banner over the room";
	EXPECT_EQ(after, "") << "the room once the banner has gone";
	EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(QuarnBannerOnX, ClosingTheWindowAsksWithConfirmExitOn) {
	settings("confirm_exit=true\n");
	const RGBPicture text = golden("quit_text.ppm");
	const RGBPicture asking = withBanner(_room, _pal, text);
	int step = 0;
	std::string asked = "not reached", keptOn = "not reached", askedAgain = "not reached";
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step == 0 && has(out, "Loading room 1")) {
			++step;
			if (!findWindowAndLeaveIt() || !screenBecomes(_room).empty()) {
				kill(pid, SIGTERM);
				return;
			}
			closeWindow();
			asked = screenBecomes(asking);
			key("n");
			keptOn = screenBecomes(_room, "n", &asking);
			closeWindow();
			askedAgain = screenBecomes(asking);
			key("y");
		}
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(asked, "") << "closing the window asks\n" << r.out;
	EXPECT_EQ(keptOn, "") << "n goes on with the game";
	EXPECT_EQ(askedAgain, "") << "and closing asks again";
	EXPECT_EQ(r.status, 0) << "y ends the program\n" << r.out;
}

// The recording clicks "Look at", then the shell, then rests the pointer in the verbs' band;
// its positions are in game pixels, x halved.
TEST_F(QuarnBannerOnX, ShiftF10TakesATypedFileNameAndReplaysItsRecording) {
	const unsigned char recording[] = {0x01, 0xFF, 0x20, 88,  169, 0xA0, 88,  169, 0x20, 88,  169, 0x20,
	                                   104,  131,  0xA0, 104, 131, 0x20, 104, 131, 0x20, 150, 190};
	{
		std::ofstream rec(_game + "/walk.rec", std::ios::binary);
		rec.write((const char *)recording, sizeof(recording));
	}
	const RGBPicture text = golden("prompt_text.ppm");
	const RGBPicture prompt = withBanner(_room, _pal, text), shell = golden("look_at_shell.ppm");
	const RGBPicture named = withBanner(_room, _pal, golden("prompt_typed.ppm"));
	std::string backSpaces;
	for (int i = 0; i < 12; ++i)
		backSpaces += " BackSpace";
	int step = 0;
	std::string asked = "not reached", typed = "not reached", replayed = "not reached";
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!findWindowAndLeaveIt() || !screenBecomes(_room).empty()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    key("shift+F10");
			    asked = screenBecomes(prompt, "shift+F10", &_room);
			    // A key the X server lost shows in the banner: the name is taken back and typed again.
			    for (int i = 0; i < 3 && asked.empty(); ++i) {
				    xdo("windowactivate --sync " + _window + " type --delay 50 walk.rec");
				    typed = screenBecomes(named);
				    if (typed.empty())
					    break;
				    xdo("windowactivate --sync " + _window + " key --delay 30" + backSpaces);
			    }
			    key("Return");
			    replayed = screenBecomes(shell);
			    closeWindow();
		    }
	    },
	    {"--platform=pc"}); // the replay key is the DOS releases'
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(asked, "") << "Shift+F10 asks for the file's name";
	EXPECT_EQ(typed, "") << "the banner shows the name typed";
	EXPECT_EQ(replayed, "") << "the replay looks at the shell\n" << r.out;
	EXPECT_EQ(r.status, 0) << r.out;
}

} // namespace

#endif
