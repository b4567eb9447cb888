/*
 * Feeds pixels to a ColorQuantizer and checks both results it exposes: the palette, entry by entry
 * and in order, and the octree behind it, by its leaves and pixel counts. The short cases go
 * through quantize(), which adds the colours, takes the palette and turns it into a vector that
 * can be compared and printed. Tests that look at the tree keep the quantizer alive instead,
 * because the nodes are reached through it. The last test measures quality on a photograph rather
 * than exact entries.
 */
#include "graphics/color_quantizer.h"

#include "graphics/palette.h"
#include "test/support/fixture_bytes.h"
#include "test/support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Graphics::ColorQuantizer;
using Graphics::OctreeNode;
using Graphics::Palette;

struct Rgb {
	byte r, g, b;
	bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};

// Lets a failed comparison print colours as numbers. The casts matter because a byte would
// otherwise be streamed as a character.
std::ostream &operator<<(std::ostream &os, const Rgb &c) {
	return os << "(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ")";
}

std::vector<Rgb> entries(const Palette &p) {
	std::vector<Rgb> out;
	for (uint i = 0; i < p.size(); ++i) {
		Rgb c;
		p.get(i, c.r, c.g, c.b);
		out.push_back(c);
	}
	return out;
}

std::vector<Rgb> quantize(uint maxColors, const std::vector<Rgb> &colors) {
	ColorQuantizer q(maxColors);
	for (const Rgb &c : colors)
		q.addColor(c.r, c.g, c.b);
	// The palette comes back as a raw pointer that the caller must delete, hence the unique_ptr
	// here and in the tests below.
	std::unique_ptr<Palette> p(q.getPalette());
	return entries(*p);
}

// Follows the single chain of children down to its leaf. Returns null for a null node or when an
// inner node has no child. A second child on the way is recorded as a failure, but the walk goes
// on with the last child found.
const OctreeNode *onlyLeaf(const OctreeNode *node) {
	while (node && !node->isLeaf) {
		const OctreeNode *next = nullptr;
		for (const OctreeNode *child : node->children)
			if (child) {
				EXPECT_EQ(next, nullptr) << "more than one child on the way down";
				next = child;
			}
		node = next;
	}
	return node;
}

TEST(ColorQuantizer, OneColourManyTimesIsOneLeafAndTheFirstEntry) {
	ColorQuantizer q(16);
	for (int i = 0; i < 1000; ++i)
		q.addColor(10, 200, 30);
	EXPECT_EQ(q.octree().leafCount(), 1u);
	const OctreeNode *leaf = onlyLeaf(q.octree().root());
	ASSERT_NE(leaf, nullptr);
	// A lone colour is never folded, so its leaf stays at the deepest level.
	EXPECT_EQ(leaf->level, Graphics::kOctreeDepth - 1);
	EXPECT_EQ(leaf->pixelCount, 1000u);
	std::unique_ptr<Palette> p(q.getPalette());
	std::vector<Rgb> want(16, Rgb{0, 0, 0});
	want[0] = Rgb{10, 200, 30};
	EXPECT_EQ(entries(*p), want);
}

TEST(ColorQuantizer, AFrameFullOfWhiteStaysWhite) {
	// More bright pixels in one leaf than a 32-bit channel sum holds.
	ColorQuantizer q(16);
	// 17,000,000 pixels of 255 add up to 4,335,000,000, above the 32-bit limit of 4,294,967,295,
	// so a 32-bit sum would wrap and the average would come out dark.
	for (int i = 0; i < 17 * 1000 * 1000; ++i)
		q.addColor(255, 255, 255);
	std::unique_ptr<Palette> p(q.getPalette());
	EXPECT_EQ(entries(*p)[0], (Rgb{255, 255, 255}));
}

// Averages are rounded down: 255 and 0 give 127, 255 and 254 give 254, 64 and 71 give 67. The
// palette has maxColors entries however few colours went in.
TEST(ColorQuantizer, PaletteExamples) {
	struct Case {
		const char *name;
		uint maxColors;
		std::vector<Rgb> colors;
		std::vector<Rgb> palette;
	} cases[] = {
	    // Two colours into one entry fold the tree up to the root.
	    {"max 1", 1, {{255, 0, 0}, {0, 0, 255}}, {{127, 0, 127}}},
	    // The two reds differ below the tree's depth and share a leaf, averaged down; blue's
	    // child number at the root (1) comes before red's (4).
	    {"max 2", 2, {{255, 0, 0}, {254, 0, 0}, {0, 0, 255}}, {{0, 0, 255}, {254, 0, 0}}},
	    // Child numbers weigh red 4, green 2, blue 1; unused entries stay black.
	    {"order",
	     4,
	     {{255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 0}},
	     {{0, 0, 0}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}}},
	    {"spare entries", 3, {{0, 0, 255}}, {{0, 0, 255}, {0, 0, 0}, {0, 0, 0}}},
	    // Only the three lowest bits differ: one leaf.
	    {"low bits", 2, {{64, 128, 32}, {71, 135, 39}}, {{67, 131, 35}, {0, 0, 0}}},
	    {"no colours", 2, {}, {{0, 0, 0}, {0, 0, 0}}},
	};
	for (const Case &c : cases)
		EXPECT_EQ(quantize(c.maxColors, c.colors), c.palette) << c.name;
}

TEST(ColorQuantizer, MaxTwoHoldsTwoLeavesWithTheirCounts) {
	ColorQuantizer q(2);
	q.addColor(255, 0, 0);
	q.addColor(254, 0, 0);
	q.addColor(0, 0, 255);
	EXPECT_EQ(q.octree().leafCount(), 2u);
	const OctreeNode *root = q.octree().root();
	ASSERT_NE(root, nullptr);
	ASSERT_NE(root->children[4], nullptr);
	// Both reds, 255 and 254, were counted in the one leaf below child 4.
	EXPECT_EQ(onlyLeaf(root->children[4])->pixelCount, 2u);
	EXPECT_EQ(onlyLeaf(root->children[1])->pixelCount, 1u);
}

TEST(ColorQuantizer, TakingThePaletteTwiceGivesTheSameEntries) {
	ColorQuantizer q(8);
	// 64 different colours for 8 entries, so the tree has to fold. The blue value wraps at 256: i
	// = 7 gives (28, 227, 3).
	for (int i = 0; i < 64; ++i)
		q.addColor((byte)(i * 4), (byte)(255 - i * 4), (byte)(i * 37));
	// Each call must return its own object, since both pointers delete what they hold. Building a
	// palette must also leave the tree fit for building it again.
	std::unique_ptr<Palette> a(q.getPalette()), b(q.getPalette());
	EXPECT_EQ(entries(*a), entries(*b));
	EXPECT_LE(q.octree().leafCount(), 8u);
}

TEST(ColorQuantizer, AMaximumOfZeroWarnsAndGivesAnEmptyPalette) {
	// Capturing starts before the quantizer exists, so a warning from its constructor would be
	// caught too. Two colours are added, yet exactly one warning is expected.
	TestSupport::LogCapture log;
	ColorQuantizer q(0);
	q.addColor(1, 2, 3);
	q.addColor(200, 100, 50);
	std::unique_ptr<Palette> p(q.getPalette());
	EXPECT_EQ(p->size(), 0u);
	EXPECT_THAT(TestSupport::warningTexts(log.system()),
	            testing::ElementsAre("ColorQuantizer: a palette of 0 colours cannot hold any colour"));
}

// ImageMagick's built-in photograph and its own reduction to 245 colours without dithering
// (test/fixtures/graphics/quantizer/regen.sh): our palette, each pixel mapped to its nearest
// entry, may lose at most twice as much.
TEST(ColorQuantizer, PhotographTo245ColoursIsWithinTwiceImageMagicksError) {
	const std::string photo = TestSupport::fixtureBytes("graphics/quantizer/rose.rgb");
	const std::string magick = TestSupport::fixtureBytes("graphics/quantizer/rose-colors245.rgb");
	ASSERT_EQ(photo.size(), 70u * 46 * 3);
	ASSERT_EQ(magick.size(), photo.size());

	ColorQuantizer q(245);
	for (size_t i = 0; i < photo.size(); i += 3)
		q.addColor((byte)photo[i], (byte)photo[i + 1], (byte)photo[i + 2]);
	EXPECT_LE(q.octree().leafCount(), 245u);
	std::unique_ptr<Palette> p(q.getPalette());
	ASSERT_EQ(p->size(), 245u);

	double ours = 0, theirs = 0;
	for (size_t i = 0; i < photo.size(); i += 3) {
		const byte r = (byte)photo[i], g = (byte)photo[i + 1], b = (byte)photo[i + 2];
		byte pr, pg, pb;
		p->get(p->findBestColor(r, g, b, Graphics::kColorDistanceEuclidean), pr, pg, pb);
		// The bytes are promoted to int before subtracting, so a negative difference squares
		// correctly. Both sums are later divided by the number of channel values, not pixels.
		ours += (r - pr) * (r - pr) + (g - pg) * (g - pg) + (b - pb) * (b - pb);
		for (int c = 0; c < 3; ++c) {
			const int d = (byte)photo[i + c] - (byte)magick[i + c];
			theirs += d * d;
		}
	}
	ours /= (double)photo.size();
	theirs /= (double)photo.size();
	// A zero error would mean that the two fixtures hold the same picture, and the bound below
	// would then demand a perfect palette.
	EXPECT_GT(theirs, 0);
	EXPECT_LE(ours, 2 * theirs) << "ours " << ours << ", ImageMagick " << theirs;
}

} // namespace
