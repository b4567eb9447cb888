// The real program plays a written Macintosh Loom (its executable beside it, with the game's own
// font family) in a window under a virtual X server. Its boot script sets variable 50, the notes
// of the practice box, to 0x9872: the box shows at its place below the room, framed in grey, with
// the four notes' glyphs in their colours from the left, the lowest nibble first. With the drafts
// enhancement on, Ctrl+D opens the drafts window: a learned draft's name and notes, the unknown
// ones' "Unknown:" and "????", the second column beyond the divider.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

const int kMacWidth = 640;
// The box's place: (215, 376) of the room's screen, below the menu bar's 40 rows; 64 x 24.
const int kBoxX = 215, kBoxY = 416, kBoxWidth = 64, kBoxHeight = 24;

std::string description() {
	return "game id=loom gid=7 version=3 pattern=%02d.LFL features=mac_executable macfont=mac_font.bdf\n"
	       "room 1 width=320 height=128\n  entry asm{ stopObjectCode }\nend\n"
	       // Room 84 tells Loom apart from the other games of its layout.
	       "room 84 width=320 height=128\n  entry asm{ stopObjectCode }\nend\n"
	       "charset 0 zeros{16}\n"
	       "script 1 asm{\n"
	       "    loadRoom 1\n"
	       "    move V50, 0x9872\n"
	       "    move V55, 11912\n" // draft 0 learned: c d e C
	       "    move V71, 28671\n" // draft 8 learned
	       "  idle:\n"
	       "    breakHere\n"
	       "    jumpRelative idle\n"
	       "}\n";
}

class QuarnMacLoomOnX : public GameOnX {
protected:
	QuarnMacLoomOnX() : GameOnX("quarn-mac-loom-x", "vantrel-mac-loom-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(description());
		settings("");
		_target = "loom";
	}
	void settings(const std::string &more) {
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\n" << more;
	}
	static int scale(const RGBPicture &p) { return p.width >= kMacWidth ? p.width / kMacWidth : 1; }
	static int luminance(const RGBPicture &p, int x, int y) {
		const int s = scale(p);
		if (x < 0 || y < 0 || x * s >= p.width || y * s >= p.height)
			return -1;
		const size_t i = ((size_t)(y * s) * p.width + (size_t)(x * s)) * 3;
		return (p.rgb[i] * 3 + p.rgb[i + 1] * 6 + p.rgb[i + 2]) / 10;
	}
	static bool dark(const RGBPicture &p, int x, int y) {
		const int l = luminance(p, x, y);
		return l >= 0 && l < 80;
	}
	// The drafts window's divider: 141 dark rows of one column with light columns beside them;
	// its top into (x, y).
	static bool divider(const RGBPicture &p, int &x, int &y) {
		const int w = p.width / scale(p), h = p.height / scale(p);
		for (int cx = 1; cx + 1 < w; cx++)
			for (int cy = 0; cy + 141 <= h; cy += 10) {
				if (!dark(p, cx, cy) || luminance(p, cx - 1, cy) < 170 || luminance(p, cx + 1, cy) < 170)
					continue;
				int top = cy, bottom = cy;
				while (top > 0 && dark(p, cx, top - 1) && luminance(p, cx - 1, top - 1) >= 170)
					--top;
				while (bottom + 1 < h && dark(p, cx, bottom + 1) && luminance(p, cx - 1, bottom + 1) >= 170)
					++bottom;
				if (bottom - top + 1 == 141) {
					x = cx;
					y = top;
					return true;
				}
				cy = bottom;
			}
		return false;
	}
	// The dark pixels of a 60 x 12 cell, one bit each, to tell texts apart.
	static std::vector<bool> cell(const RGBPicture &p, int x, int y) {
		std::vector<bool> out;
		for (int yy = y; yy < y + 12; yy++)
			for (int xx = x; xx < x + 60; xx++)
				out.push_back(dark(p, xx, yy));
		return out;
	}
	static bool blank(const std::vector<bool> &c) { return std::find(c.begin(), c.end(), true) == c.end(); }

	// The colour at (x, y) of the box, in Macintosh pixels; null outside the picture.
	static const uint8_t *at(const RGBPicture &p, int x, int y) {
		const int s = p.width >= kMacWidth ? p.width / kMacWidth : 1;
		const size_t i = ((size_t)((kBoxY + y) * s) * p.width + (size_t)((kBoxX + x) * s)) * 3;
		return i + 2 < p.rgb.size() ? &p.rgb[i] : nullptr;
	}
	// Whether some pixel of note slot k (13 pixels wide from 9 + 13k, rows 3 to 20) passes `is`.
	template<typename Is>
	static bool inSlot(const RGBPicture &p, int k, Is is) {
		for (int y = 3; y < 21; y++)
			for (int x = 9 + 13 * k; x < 9 + 13 * (k + 1); x++)
				if (const uint8_t *c = at(p, x, y))
					if (is(c[0], c[1], c[2]))
						return true;
		return false;
	}
	static bool boxShown(const RGBPicture &p) {
		// The grey frame: rows 1 and 22 from column 2 to 61, columns 1 and 62; black outside it.
		const auto grey = [](const uint8_t *c) {
			return c && c[0] > 120 && c[0] < 220 && std::abs(c[0] - c[1]) < 20 && std::abs(c[0] - c[2]) < 20;
		};
		for (int x = 2; x <= 61; x += 3)
			if (!grey(at(p, x, 1)) || !grey(at(p, x, 22)))
				return false;
		if (!grey(at(p, 1, 12)) || !grey(at(p, 62, 12)))
			return false;
		// Nibbles 2, 7, 8 and 9: red, cyan, light blue and white glyphs.
		return inSlot(p, 0, [](int r, int g, int b) { return r > 120 && g < 80 && b < 80; }) &&
		       inSlot(p, 1, [](int r, int g, int b) { return r < 80 && g > 120 && b > 120; }) &&
		       inSlot(p, 2, [](int r, int g, int b) { return b > 200 && r < 160 && g < 160; }) &&
		       inSlot(p, 3, [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; }) &&
		       !inSlot(p, 0, [](int r, int g, int b) { return r < 80 && g > 120 && b > 120; });
	}
};

TEST_F(QuarnMacLoomOnX, VariableFiftyShowsItsNotesInThePracticeBox) {
	int step = 0;
	RGBPicture shown;
	bool sawBox = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    sawBox = findWindow() && actUntil(boxShown, shown, [] {});
			    kill(pid, SIGTERM);
		    }
	    },
	    {"--platform=macintosh"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	EXPECT_TRUE(sawBox) << "the practice box never showed its notes\n" << r.out;
	EXPECT_NE(r.out.find("MacLoomGui: Drawing practice mode notes"), std::string::npos) << r.out;
}

// The divider stands at (210, 44) of the inner area; a draft's row is 24 + 24 (i mod 8), its name
// at 20 (240 in the second column) and its notes at 140 (360).
TEST_F(QuarnMacLoomOnX, CtrlDListsTheDraftsWithTheEnhancement) {
	settings("enhancements=263\n");
	int step = 0;
	RGBPicture shown;
	int dx = 0, dy = 0;
	bool open = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (step == 0 && has(out, "Loading room 1")) {
			    ++step;
			    if (!findWindow()) {
				    kill(pid, SIGTERM);
				    return;
			    }
			    // The pointer away from the window's texts and below the menu bar's reach.
			    xdo("mousemove --window " + _window + " 40 600");
			    open = actUntil([&](const RGBPicture &p) { return divider(p, dx, dy); }, shown, [&] { key("ctrl+d"); });
			    kill(pid, SIGTERM);
		    }
	    },
	    {"--platform=macintosh"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	ASSERT_TRUE(open) << "the drafts window did not show\n" << r.out;
	const int left = dx - 210, top = dy - 44;
	const auto name = [&](int i) { return cell(shown, left + (i < 8 ? 20 : 240), top + 24 + 24 * (i % 8)); };
	const auto notes = [&](int i) { return cell(shown, left + (i < 8 ? 140 : 360), top + 24 + 24 * (i % 8)); };
	for (int i : {0, 1, 7, 8, 15}) {
		EXPECT_FALSE(blank(name(i))) << "draft " << i;
		EXPECT_FALSE(blank(notes(i))) << "draft " << i;
	}
	// Drafts 1 and 2 are unknown alike; the learned 0 and 8 show names and notes of their own.
	EXPECT_EQ(name(1), name(2));
	EXPECT_EQ(notes(1), notes(2));
	EXPECT_NE(name(0), name(1));
	EXPECT_NE(notes(0), notes(1));
	EXPECT_NE(name(8), name(9));
	EXPECT_NE(notes(8), notes(9));
	EXPECT_NE(name(0), name(8));
}

} // namespace

#endif
