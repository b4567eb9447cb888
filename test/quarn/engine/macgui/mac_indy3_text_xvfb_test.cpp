// The real program plays a written Macintosh Last Crusade (its executable beside it, with the
// game's own font family) in a window under a virtual X server. An actor says a line: the line
// shows in the text area, framed in white, over the top of the black room picture; when the line
// is over, the box goes and the picture is black there again.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

namespace {

using namespace QuarnTest;

const int kMacWidth = 640;
// The text area's place on the Macintosh screen: (96, 32) below the menu bar's 40 rows.
const int kBoxX = 96, kBoxY = 72, kBoxWidth = 448, kBoxHeight = 45;

// Actor 1 says a line in the upper band. Each character holds the line 200 ticks (variable 37,
// the character increment), so it stays long enough to be seen on a busy machine; a second,
// short line follows once it is over and ends quickly, then the room is left empty.
std::string description() {
	std::string text = "game id=indy3 gid=5 version=3 pattern=%02d.LFL features=mac_executable macfont=mac_font.bdf\n";
	// Rooms 84 and 98 tell Indiana Jones apart from the other games of its layout.
	for (int room : {1, 84, 98})
		text += "room " + std::to_string(room) + " width=320 height=128\n  entry asm{ stopObjectCode }\nend\n";
	return text + "charset 0 zeros{16}\n"
	              "script 1 asm{\n"
	              "    loadRoom 1\n"
	              "    putActorInRoom 1, 1\n" // a talker out of the room says nothing
	              "    putActor 1, 160, 100\n"
	              "    actorOps 1, sub:15, s:\"Indy\", sub:14, B:14, end\n" // the old numbers of name and colour
	              "    move V37, 200\n"
	              "    print 1, sub:0, W:0, W:0, sub:15, s:\"AHA AHA\"\n"
	              "    wait sub:2\n" // until the message is over
	              "    move V37, 1\n"
	              "    print 1, sub:0, W:0, W:0, sub:15, s:\"A\"\n"
	              "    wait sub:2\n" // until the message is over
	              "  idle:\n"
	              "    breakHere\n"
	              "    jumpRelative idle\n"
	              "}\n";
}

class QuarnMacIndy3TextOnX : public GameOnX {
protected:
	QuarnMacIndy3TextOnX() : GameOnX("quarn-mac-indy3-text-x", "vantrel-mac-indy3-text-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(description());
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\n";
		_target = "indy3";
	}

	static RGBPicture box(const RGBPicture &p) {
		return cropped(unscaled(p, kMacWidth), kBoxX, kBoxY, kBoxWidth, kBoxHeight);
	}
	static bool white(const RGBPicture &b, int x, int y) {
		const size_t at = ((size_t)y * b.width + x) * 3;
		return at + 2 < b.rgb.size() && b.rgb[at] > 200 && b.rgb[at + 1] > 200 && b.rgb[at + 2] > 200;
	}
	static bool lit(const RGBPicture &b, int x, int y) {
		const size_t at = ((size_t)y * b.width + x) * 3;
		return at + 2 < b.rgb.size() && (b.rgb[at] > 60 || b.rgb[at + 1] > 60 || b.rgb[at + 2] > 60);
	}
	// The frame's top line left of the name (area row 3, columns 2 to 20) is white.
	static bool frameShown(const RGBPicture &p) {
		const RGBPicture b = box(p);
		for (int x = 2; x <= 20; x++)
			if (!white(b, x, 1))
				return false;
		return true;
	}
	// Nothing lit where the box stood.
	static bool boxGone(const RGBPicture &p) {
		const RGBPicture b = box(p);
		for (int y = 0; y < b.height; y++)
			for (int x = 0; x < b.width; x++)
				if (lit(b, x, y))
					return false;
		return b.width == kBoxWidth;
	}
};

TEST_F(QuarnMacIndy3TextOnX, AnActorsLineShowsInTheTextAreaAndGoesWithIt) {
	int step = 0;
	RGBPicture shown, gone;
	bool sawBox = false, sawGone = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!findWindow()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    sawBox = actUntil(frameShown, shown, [] {});
			    // The short second line is over long before the deadline: the box goes with it.
			    sawGone = sawBox && actUntil(boxGone, gone, [] {});
			    kill(pid, SIGTERM);
		    }
	    },
	    {"--platform=macintosh"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	ASSERT_TRUE(sawBox) << "the text area's frame never showed\n" << r.out;

	// The frame by its rules: the top line (box row 1) from column 2 to 20 and from 32 past the
	// name to 445, the sides at columns 1 and 446 (rows 2 to 42), the bottom line at row 43.
	const RGBPicture b = box(shown);
	int nameEnd = 445;
	while (nameEnd > 21 && white(b, nameEnd, 1))
		--nameEnd;
	EXPECT_GT(nameEnd, 32) << "a gap for the name";
	for (int x = 2; x <= 445; x++) {
		EXPECT_EQ(white(b, x, 1), x <= 20 || x > nameEnd) << "top line at " << x;
		EXPECT_TRUE(white(b, x, 43)) << "bottom line at " << x;
	}
	for (int y = 2; y <= 42; y++) {
		EXPECT_TRUE(white(b, 1, y)) << "left side at " << y;
		EXPECT_TRUE(white(b, 446, y)) << "right side at " << y;
	}
	EXPECT_FALSE(lit(b, 0, 20)) << "outside the frame";
	EXPECT_FALSE(lit(unscaled(shown, kMacWidth), kBoxX + 10, kBoxY - 4)) << "the black picture above the box";
	// "Indy:" and "AHA AHA" in the game's font, as a checked picture of the box shows them.
	RGBPicture golden;
	std::string error;
	ASSERT_TRUE(readPPM(VANTREL_TEST_DATA_DIR "/fixtures/quarn/mac_indy3_text/box.ppm", golden, &error)) << error;
	EXPECT_EQ(firstDifference(b, golden, kWindowChannelTolerance), "");
	EXPECT_TRUE(sawGone) << "the box stayed after the line\n" << r.out;
}

} // namespace

#endif
