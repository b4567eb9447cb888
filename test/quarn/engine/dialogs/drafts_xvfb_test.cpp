// Loom's drafts screen in the real program's window under a virtual X server, on the written
// loom_drafts (a version-4 Loom whose boot script learned drafts 0 and 8): Ctrl+D shows the two
// panels, the divider and each draft's notes where they belong, in the EGA colours the game's
// palette holds; keys leave it up, a right click brings the room back as it was.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>

namespace {

using namespace QuarnTest;

// The room's screen is rows 16 to 143: the panels centre on 80.
const int kCentre = 80;
const char *const kFixtures = VANTREL_TEST_DATA_DIR "/fixtures/quarn/loom_drafts/";
// The charset's rows: a row of drafts every fh + 3.
const int kFontHeight = 8;
// The palette goes to the screen through the game's six bits a channel.
const int kPaletteTolerance = 8;
const int kEga[16][3] = {{0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
                         {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
                         {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};

// The top row of draft row r.
int rowY(int r) {
	return kCentre - 40 + r * (kFontHeight + 3);
}

// The texts where the drafts' rows put them, against the reference renderer's pictures: draft
// 0 learned ("Opening:" from x 31, "cdeC" in colour 14 ending at 159), draft 1 unknown, draft
// 8 heading the second column (from x 167, its highlighted notes ending at 292).
struct Text {
	const char *golden;
	int x, y; // x < 0: right-aligned to end at -x, by the text's measured width
};
const Text kTexts[] = {
    {"opening", 31, rowY(0)}, {"cdec", -159, rowY(0)},  {"unknown", 31, rowY(1)},
    {"marks", -159, rowY(1)}, {"terror", 167, rowY(0)}, {"cccc", -292, rowY(0)},
};

class QuarnDraftsOnX : public GameOnX {
protected:
	QuarnDraftsOnX() : GameOnX("quarn-drafts-x", "vantrel-drafts-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("loom_drafts.txt"));
		_target = "loom";
		// Bit 0x100 of the enhancements gives Loom its drafts key.
		std::ofstream(_root + "/vantrel.ini") << "[vantrel]\noriginal_gui=true\nenhancements=263\n";
	}

	// Whether game pixel (x, y) has EGA colour `entry`.
	static bool hasColour(const RGBPicture &got, int x, int y, int entry) {
		const size_t at = ((size_t)(y * kFactor) * got.width + (size_t)(x * kFactor)) * 3;
		if (at + 2 >= got.rgb.size())
			return false;
		for (int i = 0; i < 3; ++i)
			if (abs(got.rgb[at + i] - kEga[entry][i]) > kPaletteTolerance)
				return false;
		return true;
	}
	// Pixels of colour rgb in the picture file.
	static int countIn(const std::string &file, const int rgb[3]) {
		RGBPicture p;
		std::string error;
		if (!readPPM(file, p, &error))
			return -1;
		int n = 0;
		for (size_t at = 0; at + 2 < p.rgb.size(); at += 3)
			n += p.rgb[at] == rgb[0] && p.rgb[at + 1] == rgb[1] && p.rgb[at + 2] == rgb[2];
		return n;
	}
	// Where the picture's text differs from its golden; "" when it is there.
	static std::string textDifference(const RGBPicture &picture, const Text &t) {
		RGBPicture want;
		std::string error;
		if (!readPPM(std::string(kFixtures) + t.golden + ".ppm", want, &error))
			return error;
		// A version-4 string measures one pixel more than its glyphs.
		const int x = t.x >= 0 ? t.x : -t.x - (want.width + 1);
		const RGBPicture got =
		    cropped(picture, x * kFactor, t.y * kFactor, want.width * kFactor, want.height * kFactor);
		return firstDifference(got, scaledForWindow(want, kFactor), kPaletteTolerance);
	}
};

TEST_F(QuarnDraftsOnX, CtrlDShowsTheDraftsAndARightClickBringsTheRoomBack) {
	int step = 0;
	RGBPicture before, drafts, afterKeys;
	std::string shown = "not reached", back = "not reached";
	bool stayed = false;
	StartupTest::ChildResult r = play([&](const std::string &out, pid_t pid) {
		if (step != 0 || !has(out, "Loading room 1"))
			return;
		++step;
		xdo("mousemove 1279 1023");
		if (!findWindow() || !shot(before)) {
			kill(-pid, SIGKILL);
			return;
		}
		// Panel 27's fill below the last row of drafts, and every text: a busy machine may show a
		// frame with the panels before the texts are printed on them.
		const auto whole = [](const RGBPicture &p) {
			if (!hasColour(p, 100, kCentre + 50, 7))
				return false;
			for (const Text &t : kTexts)
				if (!textDifference(p, t).empty())
					return false;
			return true;
		};
		if (!actUntil(whole, drafts, [this] { key("ctrl+d"); }))
			shown = "the drafts and their texts were never shown whole";
		else
			shown = "";
		if (!shown.empty()) {
			kill(-pid, SIGKILL);
			return;
		}
		xdo("windowactivate --sync " + _window + " key --delay 150 a Return space");
		// Over panel 26: the cursor the screen shows sits where the pointer left the window.
		const auto panel = [](const RGBPicture &p) {
			return cropped(p, 20 * kFactor, (kCentre - 60) * kFactor, 281 * kFactor, 121 * kFactor);
		};
		stayed = shot(afterKeys) && alike(panel(afterKeys), panel(drafts));
		// A right click lost by a busy X server: one more.
		for (int tries = 0; tries < 2 && !back.empty(); ++tries) {
			xdo("mousemove --window " + _window + " 200 200 click 3 mousemove 1279 1023");
			back = pictureReturnsTo(before);
		}
		kill(-pid, SIGKILL);
	});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	ASSERT_EQ(shown, "") << "Ctrl+D shows the drafts\n" << r.out;

	// The divider: four lines at x 160 to 163 in 15, 7, 7, 8 from n-47 to n+55.
	const int divider[4] = {15, 7, 7, 8};
	for (int i = 0; i < 4; ++i)
		for (int y : {kCentre - 47, kCentre + 55})
			EXPECT_TRUE(hasColour(drafts, 160 + i, y, divider[i])) << "divider x " << 160 + i << " y " << y;
	EXPECT_TRUE(hasColour(drafts, 23, kCentre, 7)) << "panel 26's fill";
	EXPECT_FALSE(hasColour(drafts, 18, kCentre, 7)) << "panel 26 starts at x 20";

	for (const Text &t : kTexts) {
		SCOPED_TRACE(t.golden);
		EXPECT_EQ(textDifference(drafts, t), "");
	}
	int yellow = 0;
	for (int y = 0; y < 200; ++y)
		for (int x = 0; x < 320; ++x)
			yellow += hasColour(drafts, x, y, 14);
	EXPECT_EQ(yellow, countIn(std::string(kFixtures) + "cdec.ppm", kEga[14]))
	    << "colour 14 is the learned notes' alone";

	EXPECT_TRUE(stayed) << "keys leave the drafts up";
	EXPECT_EQ(back, "") << "a right click brings the room back";
}

} // namespace

#endif
