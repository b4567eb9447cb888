// The real program on a written HE 70 game under a virtual X server, started as a user starts
// it: cursor 1 of the game's executable shows at the pointer in the palette colours the game gave
// the cursor's own (253 black, 254 white, as the default arrow set them), pixel for pixel as
// ImageMagick reads the cursor, while the game's song plays.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "game_on_x.h"
#include "he70_song_game.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace QuarnTest;

// Cursor 1: 32 x 32 with its hotspot at (2, 2).
const int kCursorSize = 32, kHotspot = 2;
// The window pixel the pointer is put on. HE 70 draws its cursors at half the game's scale, so
// at scale 2 (the 320 x 200 screen in a 640 x 400 window) a cursor pixel is a window pixel.
const int kPointer = 200;

class QuarnHE70CursorOnX : public GameOnX {
protected:
	QuarnHE70CursorOnX() : GameOnX("quarn-he70-x", "vantrel-he70-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(he70SongGame(false));
		ASSERT_TRUE(writeHE70Extras(_game));
		_target = "puttmoon";
	}

	// The cursor as the window shows it: ImageMagick's reading of it, its black pixels black
	// and its others white, over the black screen.
	static RGBPicture golden() {
		const std::string rgba = TestSupport::fixtureBytes("graphics/cursors/cursor1.rgba");
		RGBPicture p;
		p.width = p.height = kCursorSize;
		p.rgb.assign((size_t)p.width * p.height * 3, 0);
		if (rgba.size() != (size_t)(kCursorSize * kCursorSize * 4))
			return RGBPicture();
		for (int y = 0; y < p.height; ++y)
			for (int x = 0; x < p.width; ++x) {
				const char *px = &rgba[4 * (y * kCursorSize + x)];
				if (px[3] && px[0])
					for (int c = 0; c < 3; ++c)
						p.rgb[3 * ((size_t)y * p.width + x) + c] = 255;
			}
		return p;
	}
};

TEST_F(QuarnHE70CursorOnX, TheExecutablesCursorShowsAtThePointer) {
	const RGBPicture want = golden();
	ASSERT_GT(want.width, 0) << "the cursor's fixture";
	const int left = kPointer - kHotspot;
	std::string last = "not reached";
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (!last.empty() && last != "not reached")
			    return;
		    if (!has(out, "Using gameid puttmoon"))
			    return;
		    last = "no window";
		    if (!findWindow()) {
			    kill(-pid, SIGKILL);
			    return;
		    }
		    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kDeadlineSeconds);
		    while (!last.empty() && std::chrono::steady_clock::now() < deadline) {
			    // Again each time: a busy X server can lose a move.
			    xdo("mousemove --window " + _window + " " + std::to_string(kPointer) + " " + std::to_string(kPointer));
			    RGBPicture got;
			    if (!shot(got) || got.width < left + want.width + 2 || got.height < left + want.height + 2)
				    continue;
			    // xdotool's position within the window may land a pixel off on either axis.
			    for (int dy = -2; dy <= 2 && !last.empty(); ++dy)
				    for (int dx = -2; dx <= 2 && !last.empty(); ++dx)
					    last = firstDifference(cropped(got, left + dx, left + dy, want.width, want.height), want,
					                           kWindowChannelTolerance);
		    }
		    kill(-pid, SIGKILL);
	    },
	    {"--platform=windows"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(last, "") << r.out;
}

} // namespace

#endif
