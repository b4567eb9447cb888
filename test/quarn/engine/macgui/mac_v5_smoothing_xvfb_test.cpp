// The real program plays a written Macintosh Monkey Island (its executable beside it) in a window
// under a virtual X server: a line of diagonal glyphs over a black room, first with the
// Macintosh graphics smoothing on, then after Alt+g with it off. Off, every game pixel is a
// plain 2 x 2 block and the line is the reference renderer's; on, the picture is the engine's
// smoothing of that same frame, so the two differ only at the corners of the glyphs.
#if defined(VANTREL_PROGRAM) && defined(HAVE_X11)

#include "engines/quarn/gfx/screen.h"
#include "game_on_x.h"
#include "ppm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

const int kMacWidth = 640;
// The room area (game rows 16 to 159) lies 20 game rows down on the Macintosh screen.
const int kRoomTop = 2 * (16 + 20), kRoomRows = 2 * 144;
const char *const kLine = "VXV XVX VXV";

class QuarnMacSmoothingOnX : public GameOnX {
protected:
	QuarnMacSmoothingOnX() : GameOnX("quarn-mac-smoothing-x", "vantrel-mac-smoothing-test") {}

	void SetUp() override {
		GameOnX::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		writeGame(exampleDescription("mac_v5_line.txt"));
		// A target of the configuration, so that the toggle is written into the file.
		std::ofstream(_root + "/vantrel.ini")
		    << "[vantrel]\noriginal_gui=true\n[" << _target << "]\nengineid=quarn\ngameid=" << _target << "\n";
	}

	// The reference renderer's line at game resolution.
	void renderedText(RGBPicture &line) {
		const std::string file = _root + "/line.ppm";
		ASSERT_EQ(
		    TestSupport::runTool("python3 " VANTREL_SOURCE_DIR "/devtools/quarn-testgame/render.py text " +
		                         TestSupport::shellQuote(std::string(QUARN_TESTGAME_GAMES_DIR) + "/mac_v5_line.txt") +
		                         " --room 1 --charset 1 --text " + TestSupport::shellQuote(kLine) + " " +
		                         TestSupport::shellQuote(file)),
		    0);
		std::string error;
		ASSERT_TRUE(readPPM(file, line, &error)) << error;
	}
	std::string settings() const {
		std::ifstream in(_root + "/vantrel.ini");
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
	static RGBPicture room(const RGBPicture &p) {
		return cropped(unscaled(p, kMacWidth), 0, kRoomTop, kMacWidth, kRoomRows);
	}
	static bool lit(const RGBPicture &p, int x, int y) {
		const size_t at = ((size_t)y * p.width + x) * 3;
		return p.rgb[at] > 60 || p.rgb[at + 1] > 60 || p.rgb[at + 2] > 60;
	}
	static int litCount(const RGBPicture &p) {
		int n = 0;
		for (int y = 0; y < p.height; y++)
			for (int x = 0; x < p.width; x++)
				n += lit(p, x, y);
		return n;
	}
	// Every 2 x 2 block of one colour: the picture plainly doubled.
	static bool doubled(const RGBPicture &p) {
		for (int y = 0; y + 1 < p.height; y += 2)
			for (int x = 0; x + 1 < p.width; x += 2)
				for (int c = 0; c < 3; c++) {
					const uint8_t v = p.rgb[((size_t)y * p.width + x) * 3 + c];
					if (p.rgb[((size_t)y * p.width + x + 1) * 3 + c] != v ||
					    p.rgb[((size_t)(y + 1) * p.width + x) * 3 + c] != v ||
					    p.rgb[((size_t)(y + 1) * p.width + x + 1) * 3 + c] != v)
						return false;
				}
		return true;
	}
	static RGBPicture halved(const RGBPicture &p) {
		RGBPicture h;
		h.width = p.width / 2;
		h.height = p.height / 2;
		for (int y = 0; y < h.height; y++)
			for (int x = 0; x < h.width; x++)
				for (int c = 0; c < 3; c++)
					h.rgb.push_back(p.rgb[((size_t)2 * y * p.width + 2 * x) * 3 + c]);
		return h;
	}
	// The engine's smoothing of a game-resolution picture, its colours numbered for it.
	static RGBPicture smoothed(const RGBPicture &p) {
		std::map<std::vector<uint8_t>, byte> number;
		std::vector<std::vector<uint8_t>> colour;
		std::vector<byte> src;
		for (size_t at = 0; at < p.rgb.size(); at += 3) {
			const std::vector<uint8_t> c(p.rgb.begin() + at, p.rgb.begin() + at + 3);
			auto found = number.find(c);
			if (found == number.end()) {
				found = number.emplace(c, (byte)colour.size()).first;
				colour.push_back(c);
			}
			src.push_back(found->second);
		}
		std::vector<byte> dst((size_t)4 * p.width * p.height);
		Quarn::macSmoothRect(src.data(), p.width, p.width, p.height, dst.data(), 2 * p.width, 0, 0, p.width, p.height);
		RGBPicture out;
		out.width = 2 * p.width;
		out.height = 2 * p.height;
		for (byte n : dst)
			out.rgb.insert(out.rgb.end(), colour[n].begin(), colour[n].end());
		return out;
	}
	// The smallest rectangle around the lit pixels.
	static RGBPicture litBox(const RGBPicture &p) {
		int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
		for (int y = 0; y < p.height; y++)
			for (int x = 0; x < p.width; x++)
				if (lit(p, x, y)) {
					x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
				}
		return x1 < 0 ? RGBPicture() : cropped(p, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
	}
};

TEST_F(QuarnMacSmoothingOnX, TheLineIsSmoothedOnlyAtItsCornersAndPlainlyDoubledOff) {
	RGBPicture want;
	ASSERT_NO_FATAL_FAILURE(renderedText(want));
	const int glyphPixels = litCount(want);
	ASSERT_GT(glyphPixels, 0);

	RGBPicture on, off;
	bool sawOn = false, sawOff = false;
	StartupTest::ChildResult r = play(
	    [&](const std::string &out, pid_t pid) {
		    if (!has(out, "Loading room 1") || !_window.empty())
			    return;
		    if (!findWindow()) {
			    kill(pid, SIGTERM);
			    return;
		    }
		    // The whole line shows, smoothed (more lit pixels than its doubled glyphs).
		    // The pointer below the room area, out of the pictures.
		    RGBPicture first;
		    if (!actUntil([](const RGBPicture &) { return true; }, first, [] {})) {
			    kill(pid, SIGTERM);
			    return;
		    }
		    const int scale = std::max(1, first.width / kMacWidth);
		    xdo("mousemove --window " + _window + " " + std::to_string(20 * scale) + " " +
		        std::to_string((first.height / scale - 8) * scale));
		    // A picture is taken once it is the one before it too: one taken while the line is drawn
		    // or before the cursor has left the room tells nothing.
		    RGBPicture previous;
		    const auto settled = [&](const RGBPicture &p) {
			    const bool same = alike(p, previous);
			    previous = p;
			    return same;
		    };
		    sawOn = actUntil([&](const RGBPicture &p) { return settled(p) && litCount(room(p)) > 4 * glyphPixels; }, on,
		                     [] {});
		    // Alt+g again only while the file does not hold the new setting yet: a busy server can lose a key.
		    sawOff = sawOn && actUntil(
		                          [&](const RGBPicture &p) {
			                          return settled(p) && doubled(room(p)) && litCount(room(p)) == 4 * glyphPixels;
		                          },
		                          off,
		                          [&] {
			                          if (settings().find("mac_graphics_smoothing=false") == std::string::npos)
				                          key("alt+g");
		                          });
		    kill(pid, SIGTERM);
	    },
	    {"--platform=macintosh"});
	ASSERT_FALSE(_window.empty()) << "the program opened no window\n" << r.out;
	EXPECT_EQ(r.out.find("Sanitizer"), std::string::npos) << r.out;
	ASSERT_TRUE(sawOn) << "the smoothed line never showed\n" << r.out;
	ASSERT_TRUE(sawOff) << "the line never showed plainly doubled after Alt+g\n" << r.out;
	EXPECT_NE(settings().find("mac_graphics_smoothing=false"), std::string::npos) << settings();

	// Off: the line at game resolution is the reference renderer's.
	const RGBPicture offRoom = room(off), onRoom = room(on);
	EXPECT_EQ(firstDifference(litBox(halved(offRoom)), litBox(want), kWindowChannelTolerance), "");
	// On: the engine's smoothing of that frame, pixel for pixel; it differs from the plain one.
	EXPECT_EQ(firstDifference(onRoom, smoothed(halved(offRoom)), kWindowChannelTolerance), "");
	EXPECT_NE(firstDifference(onRoom, offRoom, kWindowChannelTolerance), "");
}

} // namespace

#endif
