// The real program plays a written Macintosh Last Crusade (its executable beside it) in a window
// under a virtual X server. Its boot script makes the verb "Open" (id 8) and the inventory (id
// 101) and picks up two objects: the band below the room shows the button and the box where the
// widget table puts them, the objects' names in the box's first two slots. A click on the button
// runs the input script, which starts the script of the clicked verb's number.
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
// The band's top on the screen: row 288 of the room's screen, below the menu bar's 40 rows.
const int kBandTop = 328;
// The widget table's boxes: the button of verb 8 and the inventory box of verb 101.
const int kOpenX = 277, kOpenY = 24, kOpenW = 68, kOpenH = 18;
const int kInvX = 417, kInvY = 4, kInvW = 157, kInvH = 78;

std::string description() {
	std::string text = "game id=indy3 gid=5 version=3 pattern=%02d.LFL features=mac_executable macfont=mac_font.bdf\n"
	                   "room 1 width=320 height=128\n"
	                   "  object 30 name=\"whip\" x=8 y=8 width=8 height=8\n"
	                   "  object 31 name=\"diary\" x=24 y=8 width=8 height=8\n"
	                   "  entry asm{ stopObjectCode }\nend\n";
	// Rooms 84 and 98 tell Indiana Jones apart from the other games of its layout.
	for (int room : {84, 98})
		text += "room " + std::to_string(room) + " width=320 height=128\n  entry asm{ stopObjectCode }\nend\n";
	return text + "charset 0 zeros{16}\n"
	              "script 1 asm{\n"
	              "    move V1, 1\n"  // the ego, who owns what is picked up
	              "    move V32, 2\n" // the input script
	              "    loadRoom 1\n"
	              "    verbOps 8, sub:9, sub:2, s:\"Open\", sub:6, end\n"
	              "    verbOps 101, sub:9, sub:2, s:\" \", sub:6, end\n"
	              "    pickupObject 30\n"
	              "    pickupObject 31\n"
	              "    cursorCommand sub:1\n" // the cursor on
	              "    cursorCommand sub:3\n" // the user's input on
	              "  idle:\n"
	              "    breakHere\n"
	              "    jumpRelative idle\n"
	              "}\n"
	              "script 2 asm{\n" // local 1: the verb clicked
	              "    startScript L1, []\n"
	              "    stopObjectCode\n"
	              "}\n"
	              "script 8 asm{ stopObjectCode }\n";
}

class QuarnMacIndy3BandOnX : public GameOnX {
protected:
	QuarnMacIndy3BandOnX() : GameOnX("quarn-mac-indy3-band-x", "vantrel-mac-indy3-band-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(description());
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\n";
		_target = "indy3";
	}

	static int scale(const RGBPicture &p) { return p.width >= kMacWidth ? p.width / kMacWidth : 1; }
	// The luminance at (x, y) of the band, in Macintosh pixels; -1 outside the picture.
	static int band(const RGBPicture &p, int x, int y) {
		const int s = scale(p);
		const size_t at = ((size_t)((kBandTop + y) * s) * p.width + (size_t)(x * s)) * 3;
		if (at + 2 >= p.rgb.size())
			return -1;
		return (p.rgb[at] * 3 + p.rgb[at + 1] * 6 + p.rgb[at + 2]) / 10;
	}
	static bool black(const RGBPicture &p, int x, int y) {
		const int l = band(p, x, y);
		return l >= 0 && l < 60;
	}
	static bool white(const RGBPicture &p, int x, int y) { return band(p, x, y) > 220; }
	static bool grey(const RGBPicture &p, int x, int y) {
		const int l = band(p, x, y);
		return l >= 100 && l <= 220;
	}
	// Whether any pixel of the band's rectangle is black.
	static bool anyBlack(const RGBPicture &p, int x, int y, int w, int h) {
		for (int yy = y; yy < y + h; yy++)
			for (int xx = x; xx < x + w; xx++)
				if (black(p, xx, yy))
					return true;
		return false;
	}
	// The band with the button and the box drawn, and a name in the box's first slots.
	static bool bandShown(const RGBPicture &p) {
		// The band's black first row and its grey ground left of the widgets.
		if (!black(p, 30, 0) || !grey(p, 30, 40) || !grey(p, kOpenX - 3, kOpenY + 9))
			return false;
		// The button's raised box: black top and left lines, a white line inside them.
		if (!black(p, kOpenX + 10, kOpenY) || !white(p, kOpenX + 10, kOpenY + 1) || !black(p, kOpenX, kOpenY + 9) ||
		    !white(p, kOpenX + 1, kOpenY + 9) || !black(p, kOpenX + 10, kOpenY + kOpenH - 1))
			return false;
		// Its label's letters between the lines.
		if (!anyBlack(p, kOpenX + 3, kOpenY + 3, kOpenW - 6, kOpenH - 6))
			return false;
		// The box: its raised outline, the list's black frame 4 pixels in and its white inside.
		if (!black(p, kInvX + 30, kInvY) || !black(p, kInvX, kInvY + 30) || !black(p, kInvX + 30, kInvY + 4) ||
		    !white(p, kInvX + 100, kInvY + 50))
			return false;
		// The two names in slots 0 and 1 (each 11 rows from 6 in), slot 3 left empty.
		const int slotX = kInvX + 6 + 2, slotW = 100;
		return anyBlack(p, slotX, kInvY + 6 + 2, slotW, 8) && anyBlack(p, slotX, kInvY + 17 + 2, slotW, 8) &&
		       !anyBlack(p, slotX, kInvY + 39 + 2, slotW, 8);
	}
};

TEST_F(QuarnMacIndy3BandOnX, TheBandShowsTheVerbAndTheBoxAndAClickRunsTheVerbsScript) {
	int step = 0;
	size_t mark = 0;
	RGBPicture shown;
	bool sawBand = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!findWindow() || !(sawBand = actUntil(bandShown, shown, [] {}))) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    mark = out.size();
			    const int s = scale(shown);
			    xdo("mousemove --window " + _window + " " + std::to_string((kOpenX + kOpenW / 2) * s) + " " +
			        std::to_string((kBandTop + kOpenY + kOpenH / 2) * s) + " click 1");
		    } else if (step == 1 && has(out, "runScript(Global-8)", mark)) {
			    ++step;
			    kill(pid, SIGTERM);
		    }
	    },
	    {"--platform=macintosh", "--debugflags=SCRIPTS"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	ASSERT_TRUE(sawBand) << "the band never showed\n" << r.out;
	EXPECT_EQ(step, 2) << "the click ran no verb script\n" << r.out.substr(mark);
	// The button is drawn pressed when clicked, and the input script runs after that look.
	const size_t pressed = r.out.find("Button: Drawing [8]", mark), input = r.out.find("runScript(Global-2)", mark);
	EXPECT_NE(pressed, std::string::npos) << r.out.substr(mark);
	EXPECT_LT(pressed, input) << r.out.substr(mark);
	EXPECT_EQ(r.out.find("MacIndy3Gui: Unknown verb"), std::string::npos) << r.out;
}

} // namespace

#endif
