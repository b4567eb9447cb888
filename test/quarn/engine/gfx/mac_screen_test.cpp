// The Macintosh surface: the smoothing rule on small pictures, the composite doubled plainly or
// smoothed with rectangles past the screen clipped, the older games' strips doubled under the
// text with the black-and-white patterns, and the smoothing toggle kept in the settings.

#include "common/config-manager.h"
#include "engines/quarn/gfx/screen.h"
#include "gfx_rig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace QuarnTest;

// The smoothed picture of a small source as text rows, one digit a pixel.
std::vector<std::string> smooth(const std::vector<std::string> &rows) {
	const int h = (int)rows.size(), w = (int)rows[0].size();
	std::vector<byte> src;
	for (const std::string &r : rows)
		for (char c : r)
			src.push_back((byte)(c - '0'));
	std::vector<byte> dst((size_t)4 * w * h, 9);
	Quarn::macSmoothRect(src.data(), w, w, h, dst.data(), 2 * w, 0, 0, w, h);
	std::vector<std::string> out;
	for (int y = 0; y < 2 * h; ++y) {
		std::string line;
		for (int x = 0; x < 2 * w; ++x)
			line += (char)('0' + dst[(size_t)y * 2 * w + x]);
		out.push_back(line);
	}
	return out;
}

TEST(QuarnMacScreen, SmoothingKeepsAnIsolatedPixelAndRoundsAStaircase) {
	const struct {
		const char *what;
		std::vector<std::string> in, out;
	} cases[] = {
	    {"an isolated pixel stays a block",
	     {"000", "010", "000"},
	     {"000000", "000000", "001100", "001100", "000000", "000000"}},
	    {"a staircase becomes a diagonal",
	     {"100", "110", "111"},
	     {"110000", "111000", "111000", "111110", "111111", "111111"}},
	    {"at the border the missing neighbour is the pixel", {"10", "00"}, {"1100", "1000", "0000", "0000"}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(smooth(c.in), c.out) << c.what;
}

class MacRig : public GfxRig {
public:
	explicit MacRig(int version) : GfxRig(version, 0, Common::kPlatformMacintosh) {
		Quarn::QuarnEngine &v = vm();
		v._macScreen = new Graphics::Surface();
		v._macScreen->create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		v._textSurface.free();
		v._textSurface.create(640, 400, Graphics::PixelFormat::createFormatCLUT8());
		memset(v._textSurface.getPixels(), Quarn::kTextTransparent, 640 * 400);
	}
	byte mac(int x, int y) { return *(const byte *)vm()._macScreen->getBasePtr(x, y); }
};

TEST(QuarnMacScreen, TheCompositeIsDoubledPlainlyOrSmoothedAndClipped) {
	for (bool smoothing : {false, true}) {
		SCOPED_TRACE(smoothing);
		MacRig rig(5);
		Quarn::QuarnEngine &vm = rig.vm();
		vm._useMacGraphicsSmoothing = smoothing;
		std::vector<byte> frame(320 * 200, 3);
		frame[10 * 320 + 10] = 7;
		vm.mac_updateCompositeBuffer(frame.data(), 320, 0, 0, 320, 200, true);
		const int top = 2 * vm._macScreenDrawOffset;
		EXPECT_EQ(rig.mac(20, top + 20), 7);
		EXPECT_EQ(rig.mac(21, top + 21), 7);
		EXPECT_EQ(rig.mac(22, top + 20), 3);
		EXPECT_EQ(rig.mac(0, 0), 0) << "the rows above the picture are left alone";
		EXPECT_EQ(vm._macCompositeBuffer[10 * 320 + 10], 7);
		// A rectangle larger than the screen, or partly off it, is clipped.
		std::vector<byte> big(400 * 300, 4);
		vm.mac_updateCompositeBuffer(big.data(), 400, -8, -8, 400, 300, true);
		EXPECT_EQ(rig.mac(639, 399), 4);
		EXPECT_EQ(vm._macCompositeBuffer[199 * 320 + 319], 4);
	}
}

TEST(QuarnMacScreen, OldGamesKeepTheTextPixelsAndDrawTheBlackAndWhitePatterns) {
	for (bool bw : {false, true}) {
		SCOPED_TRACE(bw);
		MacRig rig(3);
		Quarn::QuarnEngine &vm = rig.vm();
		vm._renderMode = bw ? Common::kRenderMacintoshBW : Common::kRenderDefault;
		Quarn::VirtScreen &vs = vm._virtscr[Quarn::kRoomScreen];
		memset(vs.getPixels(0, 0), 5, (size_t)vs.pitch * vs.h);
		*(byte *)vm._textSurface.getBasePtr(2 * 4, 2 * vs.top) = 9; // a text pixel
		vm.mac_outputStripDoubled(&vs, 0, 0, vs.top, 8, 8);
		const int y = 2 * (vs.top + vm._macScreenDrawOffset);
		EXPECT_EQ(rig.mac(8, y), 0) << "the text pixel's place is left to the text";
		// Colour 5 in black and white: top right and bottom right lit.
		EXPECT_EQ(rig.mac(0, y), bw ? 0 : 5);
		EXPECT_EQ(rig.mac(1, y), bw ? 15 : 5);
		EXPECT_EQ(rig.mac(0, y + 1), bw ? 0 : 5);
		EXPECT_EQ(rig.mac(1, y + 1), bw ? 15 : 5);
		// A strip past the surfaces is cut to them.
		vm.mac_outputStripDoubled(&vs, 0, 316, vs.top, 16, 300);
	}
}

TEST(QuarnMacScreen, TheSmoothingToggleIsKeptInTheSettings) {
	MacRig rig(5);
	Quarn::QuarnEngine &vm = rig.vm();
	vm._useMacGraphicsSmoothing = true;
	vm.mac_toggleSmoothing();
	EXPECT_FALSE(vm._useMacGraphicsSmoothing);
	EXPECT_FALSE(ConfMan.getBool("mac_graphics_smoothing"));
	vm.mac_toggleSmoothing();
	EXPECT_TRUE(ConfMan.getBool("mac_graphics_smoothing"));
}

} // namespace
