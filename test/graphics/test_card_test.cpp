// The calibration test card: whole pictures against images drawn independently by
// test/fixtures/graphics/testcard/regen.py, the geometry at 320 x 240, odd and tiny sizes.
#include "graphics/test_card.h"

#include "common/config-manager.h"
#include "graphics/managed_surface.h"
#include "support/fixture_bytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Graphics;

namespace {

const char *const kFixtureVersion = "2026.4.0-1234-gdeadbeef";

struct Picture {
	int w = 0, h = 0;
	std::vector<byte> pixels;
	std::vector<byte> palette; // RGB triples
	int at(int x, int y) const { return pixels[(size_t)y * w + x]; }
};

uint32_t le32(const std::string &b, size_t at) {
	return (byte)b[at] | ((byte)b[at + 1] << 8) | ((byte)b[at + 2] << 16) | ((uint32_t)(byte)b[at + 3] << 24);
}

// An uncompressed bottom-up 8-bit BMP as the fixture script writes it.
Picture readBmp(const std::string &name) {
	const std::string b = TestSupport::fixtureBytes("graphics/testcard/" + name);
	Picture p;
	if (b.size() < 54 + 1024 || b.compare(0, 2, "BM") != 0)
		return p;
	const uint32_t offset = le32(b, 10);
	p.w = (int)le32(b, 18);
	p.h = (int)le32(b, 22);
	for (int i = 0; i < 256; ++i)
		for (int c = 2; c >= 0; --c)
			p.palette.push_back((byte)b[54 + i * 4 + c]);
	const size_t stride = ((size_t)p.w + 3) & ~(size_t)3;
	if (b.size() < offset + stride * p.h)
		return Picture();
	for (int y = 0; y < p.h; ++y)
		for (int x = 0; x < p.w; ++x)
			p.pixels.push_back((byte)b[offset + (size_t)(p.h - 1 - y) * stride + x]);
	return p;
}

Picture render(int w, int h, const char *version = kFixtureVersion) {
	std::unique_ptr<ManagedSurface> card(renderTestCard(w, h, version));
	Picture p;
	p.w = card->w;
	p.h = card->h;
	EXPECT_TRUE(card->format.isCLUT8());
	for (int y = 0; y < p.h; ++y)
		for (int x = 0; x < p.w; ++x)
			p.pixels.push_back((byte)card->getPixel(x, y));
	p.palette.resize(256 * 3);
	card->grabPalette(p.palette.data(), 0, 256);
	return p;
}

TEST(TestCardTest, MatchesTheIndependentlyDrawnImages) {
	const int sizes[][2] = {{320, 240}, {321, 241}, {64, 48}, {1, 1}};
	for (const auto &size : sizes) {
		const std::string name = "testcard-" + std::to_string(size[0]) + "x" + std::to_string(size[1]) + ".bmp";
		const Picture want = readBmp(name);
		ASSERT_EQ(want.w, size[0]) << name;
		const Picture got = render(size[0], size[1]);
		ASSERT_EQ(got.w, want.w);
		ASSERT_EQ(got.h, want.h);
		int differ = 0, firstX = -1, firstY = -1;
		for (int y = 0; y < got.h; ++y)
			for (int x = 0; x < got.w; ++x)
				if (got.at(x, y) != want.at(x, y) && differ++ == 0) {
					firstX = x;
					firstY = y;
				}
		EXPECT_EQ(differ, 0) << name << ": first at " << firstX << "," << firstY;
		// The card's colours; the rest of the palette stays black.
		EXPECT_EQ(got.palette, want.palette) << name;
	}
}

TEST(TestCardTest, PaletteHoldsTheCardColours) {
	const Picture p = render(320, 240);
	const byte spot[][4] = {{0, 0, 0, 0},        {1, 255, 255, 255},  {8, 0, 200, 150},  {14, 225, 0, 0},
	                        {17, 127, 127, 127}, {20, 191, 191, 191}, {21, 254, 0, 254}, {22, 0, 0, 0}};
	for (const auto &s : spot)
		EXPECT_EQ((std::vector<byte>(p.palette.begin() + s[0] * 3, p.palette.begin() + s[0] * 3 + 3)),
		          (std::vector<byte>{s[1], s[2], s[3]}))
		    << (int)s[0];
}

TEST(TestCardTest, GeometryAt320By240) {
	const Picture p = render(320, 240);
	// Vertical grid lines at 16k + 7 and 16k + 8, in a cell row outside the circle and the columns.
	for (int x = 25; x < 297; ++x) {
		if (x >= 130 && x < 190)
			continue;
		const int m = (x - 7) % 16;
		EXPECT_EQ(p.at(x, 24), m == 0 || m == 1 ? 1 : 17) << x;
	}
	// Horizontal grid lines at 16k + 15 and 16k + 16, in a cell column inside the inner box.
	for (int y = 17; y < 225; ++y) {
		const int m = (y - 15) % 16;
		EXPECT_EQ(p.at(30, y), m == 0 || m == 1 ? 1 : 17) << y;
	}
	// The inner box of 17 x 13 cells from (25, 17) to (296, 224); black margin outside it.
	EXPECT_EQ(p.at(22, 40), 0);
	EXPECT_EQ(p.at(23, 40), 1);
	EXPECT_EQ(p.at(297, 40), 0);
	EXPECT_EQ(p.at(50, 14), 0);
	EXPECT_EQ(p.at(50, 226), 0);
	// The side columns are drawn (A = 17 > 15).
	EXPECT_EQ(p.at(45, 60), 8);
	EXPECT_EQ(p.at(275, 60), 9);
	EXPECT_EQ(p.at(45, 180), 10);
	EXPECT_EQ(p.at(275, 180), 11);
	// The circle of radius 98.49 around (159.5, 119.5): its ends on the centre row and column.
	EXPECT_EQ(p.at(61, 119), 17);
	EXPECT_EQ(p.at(62, 119), 1);
	EXPECT_EQ(p.at(257, 119), 1);
	EXPECT_EQ(p.at(258, 119), 17);
	EXPECT_EQ(p.at(159, 21), 17);
	EXPECT_EQ(p.at(159, 22), 1);
	EXPECT_EQ(p.at(159, 217), 14);
	EXPECT_EQ(p.at(159, 218), 17);
	// The overlay's transparent colour never shows.
	for (byte v : p.pixels)
		ASSERT_NE(v, 21);
}

// The white pixels of the vertical centre line, on a row where it crosses the black box.
int centreLineWidth(const Picture &p) {
	const int y = p.h / 2 - 12;
	int white = 0;
	for (int x = p.w / 2 - 8; x <= p.w / 2 + 8; ++x)
		white += p.at(x, y) == 1;
	return white;
}

TEST(TestCardTest, OddSizesWidenTheCellsAndThinTheCentreLines) {
	const Picture even = render(320, 240), odd = render(321, 241);
	EXPECT_EQ(centreLineWidth(even), 2);
	EXPECT_EQ(centreLineWidth(odd), 1);
	// Cells of 15 at a pitch of 17 for the odd width: grid lines in row 24, between the inner
	// box's left edge (16) and the circle.
	std::vector<int> lines;
	for (int x = 17; x < 115; ++x)
		if (odd.at(x, 24) == 1 && odd.at(x - 1, 24) != 1)
			lines.push_back(x);
	ASSERT_GE(lines.size(), 3u);
	for (size_t i = 1; i < lines.size(); ++i)
		EXPECT_EQ(lines[i] - lines[i - 1], 17);
}

TEST(TestCardTest, EverySizeDrawsWithoutTheTransparentColour) {
	const int widths[] = {1, 2, 3, 5, 17, 48, 63, 64, 65, 101, 319, 641, 1280};
	const int heights[] = {1, 2, 3, 7, 47, 48, 49, 241, 480};
	for (int w : widths)
		for (int h : heights) {
			const Picture p = render(w, h);
			ASSERT_EQ(p.w, w);
			ASSERT_EQ(p.h, h);
			for (byte v : p.pixels)
				ASSERT_LT(v, 21) << w << "x" << h;
		}
	for (const auto &bad : {std::pair<int, int>{0, 10}, {10, 0}, {-5, 20}}) {
		std::unique_ptr<ManagedSurface> card(renderTestCard(bad.first, bad.second, kFixtureVersion));
		EXPECT_EQ(card->w, 0);
		EXPECT_EQ(card->h, 0);
	}
}

TEST(TestCardTest, WideCardsCarryTheFourMarks) {
	// At 1280 x 480 the cells are 32 at a pitch of 34 and A = 36 > 21: the marks' crosses lie on
	// the grid crossings left of cell column -9 and right of +9.
	const Picture p = render(1280, 480);
	const int pw = 34, cw = 32, ch = 32, ph = 34;
	const int Lc = 640 - cw / 2, Tc = 240 - ch / 2;
	const int Bx = Lc - 7 * pw, Rx = Lc + 7 * pw + cw - 1;
	const int Ty = Tc - 5 * ph, Yb = Tc + 6 * ph - 3;
	const int marks[][2] = {
	    {Bx - 2 * pw, Ty + ph}, {Rx + 2 * pw + 3, Ty + ph}, {Bx - 2 * pw, Yb - ch + 1}, {Rx + 2 * pw + 3, Yb - ch + 1}};
	for (const auto &m : marks) {
		const int x = m[0], y = m[1];
		// The cross's bars are white, its box black around them.
		EXPECT_EQ(p.at(x - pw, y - 1), 1) << x << "," << y;
		EXPECT_EQ(p.at(x - 1, y - ph), 1) << x << "," << y;
		EXPECT_EQ(p.at(x - pw, y - ph), 0) << x << "," << y;
		EXPECT_EQ(p.at(x + pw - 2, y + ph - 2), 0) << x << "," << y;
	}
}

TEST(TestCardTest, ShowsTheRecordedProgramVersion) {
	const Common::String saved = ConfMan.get("versioninfo", Common::ConfigManager::kApplicationDomain);
	ConfMan.set("versioninfo", "9.8.7", Common::ConfigManager::kApplicationDomain);
	std::unique_ptr<ManagedSurface> card(renderTestCard(320, 240));
	ConfMan.set("versioninfo", saved, Common::ConfigManager::kApplicationDomain);
	const Picture want = render(320, 240, "9.8.7"), other = render(320, 240, "1.0");
	int same = 0, differ = 0;
	for (int y = 0; y < 240; ++y)
		for (int x = 0; x < 320; ++x) {
			same += (int)card->getPixel(x, y) == want.at(x, y);
			differ += (int)card->getPixel(x, y) != other.at(x, y);
		}
	EXPECT_EQ(same, 320 * 240);
	EXPECT_GT(differ, 0);
}

} // namespace
