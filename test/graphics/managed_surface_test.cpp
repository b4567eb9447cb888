/*
 * Checks how a ManagedSurface holds its pixels: it can own them, view part of a parent surface, or
 * borrow a foreign pointer, and create, copy, move and free switch between these states. Sub-areas
 * act on memory shared with their parent, and the result is read back through either of them.
 * Dirty rectangles and palettes set on a sub-area are followed up the chain. Later tests cover
 * format conversion, scaling and rotation, and the warnings given when palette data is out of
 * range or absent.
 */
#include "graphics/managed_surface.h"

#include "support/dirty_recorder.h"
#include "support/log_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Graphics::ManagedSurface;
using Graphics::PixelFormat;

namespace {

const PixelFormat kCLUT8 = PixelFormat::createFormatCLUT8();
const PixelFormat kRGB565 = PixelFormat::createFormatRGB565();
const PixelFormat kRGBA8888 = PixelFormat::createFormatRGBA8888();
const PixelFormat kARGB8888 = PixelFormat::createFormatARGB8888();

using TestSupport::RectValue;
using RecordingSurface = TestSupport::DirtyRecorder;

// Starts from 0xEE bytes, so entries that grabPalette() leaves unwritten can be told from entries
// that are really zero.
std::vector<byte> paletteOf(const ManagedSurface &s) {
	std::vector<byte> out(256 * 3, 0xEE);
	s.grabPalette(out.data(), 0, 256);
	return out;
}

} // namespace

// Each row runs make() on two fresh empty surfaces and compares the subject with the expected
// state. The rectangle (2, 1, 6, 4) used in the rows is 6 - 2 = 4 wide and 4 - 1 = 3 high.
TEST(ManagedSurface, StatesUnderCreationCopyMoveAndRelease) {
	ManagedSurface parent(8, 6, kRGB565);
	parent.setPixel(2, 1, 0x1234);
	const void *parentPixels = parent.getPixels();

	struct Case {
		const char *what;
		std::function<void(ManagedSurface &, ManagedSurface &)> make; // (subject, other)
		bool hasPixels, owns;
		ManagedSurface *parent;
		int w, h;
		bool viewsParent;
	};
	const Case cases[] = {
	    {"default", [](ManagedSurface &, ManagedSurface &) {}, false, false, nullptr, 0, 0, false},
	    {"created", [](ManagedSurface &s, ManagedSurface &) { s.create(4, 3, kRGB565); }, true, true, nullptr, 4, 3,
	     false},
	    {"sub-area", [&](ManagedSurface &s, ManagedSurface &) { s.create(parent, Common::Rect(2, 1, 6, 4)); }, true,
	     false, &parent, 4, 3, true},
	    {"copy-assigned from a sub-area: another view",
	     [&](ManagedSurface &s, ManagedSurface &o) {
		     o.create(parent, Common::Rect(2, 1, 6, 4));
		     // Assigning from a view copies the link and not the pixels, unlike copy construction
		     // from a view, which makes an owned copy in the next test.
		     s = o;
	     },
	     true, false, &parent, 4, 3, true},
	    {"copy-assigned from an owner: a deep copy", [&](ManagedSurface &s, ManagedSurface &) { s = parent; }, true,
	     true, nullptr, 8, 6, false},
	    {"move-assigned from a sub-area",
	     [&](ManagedSurface &s, ManagedSurface &o) {
		     o.create(parent, Common::Rect(2, 1, 6, 4));
		     s = std::move(o);
	     },
	     true, false, &parent, 4, 3, true},
	    {"created, then given foreign pixels: the record was zeroed",
	     [&](ManagedSurface &s, ManagedSurface &) {
		     s.create(4, 3, kRGB565);
		     // The subject stops being an owner and loses its size with that, so 4 x 3 becomes 0 x
		     // 0. The new pointer is borrowed, not owned.
		     s.setPixels(parent.getPixels());
	     },
	     true, false, nullptr, 0, 0, false},
	    {"sub-area given foreign pixels keeps its size",
	     [&](ManagedSurface &s, ManagedSurface &) {
		     s.create(parent, Common::Rect(2, 1, 6, 4));
		     s.setPixels(parent.getPixels());
	     },
	     true, false, nullptr, 4, 3, false},
	    {"sub-area freed keeps its size",
	     [&](ManagedSurface &s, ManagedSurface &) {
		     s.create(parent, Common::Rect(2, 1, 6, 4));
		     s.free();
	     },
	     false, false, nullptr, 4, 3, false},
	    {"owner freed is empty",
	     [&](ManagedSurface &s, ManagedSurface &) {
		     s.create(4, 3, kRGB565);
		     s.free();
	     },
	     false, false, nullptr, 0, 0, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ManagedSurface subject, other;
		c.make(subject, other);
		EXPECT_EQ(subject.getPixels() != nullptr, c.hasPixels);
		EXPECT_EQ(subject.disposeAfterUse(), c.owns ? DisposeAfterUse::YES : DisposeAfterUse::NO);
		EXPECT_EQ(subject.getParent(), c.parent);
		EXPECT_EQ(subject.w, c.w);
		EXPECT_EQ(subject.h, c.h);
		if (c.viewsParent) {
			EXPECT_EQ(subject.getPixels(), parent.getBasePtr(2, 1));
		}
		if (c.owns) {
			EXPECT_NE(subject.getPixels(), parentPixels);
		}
		if (!c.hasPixels && c.w == 0) {
			EXPECT_EQ(subject.format, PixelFormat());
		}
	}
	EXPECT_EQ(parent.getPixels(), parentPixels);
	EXPECT_EQ(parent.getPixel(2, 1), 0x1234u);
}

TEST(ManagedSurface, CopiesAreDeepAndMovesEmptyTheSource) {
	ManagedSurface parent(8, 6, kRGB565);
	// Seen from the sub-area at (2, 1), this pixel is (3 - 2, 2 - 1) = (1, 1), where the copies
	// below read it.
	parent.setPixel(3, 2, 0xBEEF);
	ManagedSurface sub(parent, Common::Rect(2, 1, 6, 4));

	// Copy-constructing from a sub-area gives an owned copy of its pixels.
	ManagedSurface copy(sub);
	EXPECT_EQ(copy.disposeAfterUse(), DisposeAfterUse::YES);
	EXPECT_EQ(copy.getParent(), nullptr);
	EXPECT_NE(copy.getPixels(), sub.getPixels());
	EXPECT_EQ(copy.getPixel(1, 1), 0xBEEFu);
	EXPECT_EQ(copy.pitch, 8); // packed, not the parent's pitch

	ManagedSurface moved(std::move(copy));
	EXPECT_EQ(moved.getPixel(1, 1), 0xBEEFu);
	EXPECT_EQ(moved.disposeAfterUse(), DisposeAfterUse::YES);
	// Reading the moved-from object is intended: a move must leave it as an empty surface that
	// owns nothing, so the pixels have a single owner.
	EXPECT_EQ(copy.getPixels(), nullptr);
	EXPECT_EQ(copy.w, 0);
	EXPECT_EQ(copy.format, PixelFormat());
	EXPECT_EQ(copy.disposeAfterUse(), DisposeAfterUse::NO);
	// The references of each object stay bound to its own record.
	moved.w = 3;
	EXPECT_EQ(moved.rawSurface().w, 3);
	EXPECT_EQ(copy.rawSurface().w, 0);
}

TEST(ManagedSurface, SelfAssignmentKeepsEverything) {
	ManagedSurface s(4, 4, kRGB565);
	s.setPixel(1, 1, 0x4242);
	s._transColor = 7;
	s._hasTransColor = true;
	const byte red[] = {255, 0, 0};
	s.setPalette(red, 0, 1);
	const void *pixels = s.getPixels();
	// Both names stand for one object, so an assignment that released the target before reading
	// the source would lose the pixels, the palette and the transparent colour.
	ManagedSurface &alias = s;
	s = alias;
	EXPECT_EQ(s.getPixels(), pixels);
	EXPECT_EQ(s.getPixel(1, 1), 0x4242u);
	EXPECT_TRUE(s._hasTransColor);
	EXPECT_TRUE(s.hasPalette());
	s = std::move(alias);
	EXPECT_EQ(s.getPixels(), pixels);
	EXPECT_EQ(s.getPixel(1, 1), 0x4242u);
	s.copyFrom(alias);
	EXPECT_EQ(s.getPixel(1, 1), 0x4242u);
	s.convertFrom(alias, kRGBA8888);
	EXPECT_EQ(s.format, kRGBA8888);
	// 0x4242 in RGB565 is red 8, green 18, blue 2. Repeating the high bits widens them to eight
	// bits: 8 * 8 + 2 = 66, 18 * 4 + 1 = 73 and 2 * 8 + 0 = 16.
	EXPECT_EQ(s.getPixel(1, 1), kRGBA8888.RGBToColor(66, 73, 16));
}

// Bounds reaching outside the parent are cut: (-10, -5, 5, 5) becomes 5 x 5 at (0, 0), and (90,
// 90, 120, 130) becomes 10 x 10. Bounds wholly outside give an empty area whose offset is the
// parent's far corner (100, 100).
TEST(ManagedSurface, SubAreasAreClippedToTheirParent) {
	ManagedSurface parent(100, 100, kCLUT8);
	parent.setPixel(90, 90, 5);
	const struct {
		Common::Rect bounds;
		int w, h, x, y;
	} cases[] = {
	    {Common::Rect(10, 20, 50, 60), 40, 40, 10, 20},
	    {Common::Rect(90, 90, 120, 130), 10, 10, 90, 90},
	    {Common::Rect(-10, -5, 5, 5), 5, 5, 0, 0},
	    {Common::Rect(150, 150, 160, 160), 0, 0, 100, 100},
	};
	for (const auto &c : cases) {
		ManagedSurface sub(parent, c.bounds);
		EXPECT_EQ(sub.w, c.w);
		EXPECT_EQ(sub.h, c.h);
		EXPECT_EQ(sub.getOffsetFromOwner(), Common::Point(c.x, c.y));
		EXPECT_EQ(sub.pitch, 100);
		// The empty area sits at (100, 100), beyond the last pixel, where there is no address to
		// compare.
		if (c.w > 0) {
			EXPECT_EQ(sub.getPixels(), parent.getBasePtr(c.x, c.y));
		}
	}
	ManagedSurface corner(parent, Common::Rect(90, 90, 120, 130));
	EXPECT_EQ(corner.getPixel(0, 0), 5u);
	corner.clear(9); // stays inside the parent's memory
	EXPECT_EQ(parent.getPixel(99, 99), 9u);
}

TEST(ManagedSurface, DirtyRectanglesTravelUpTheChainClippedAndOffsetAtEachLevel) {
	RecordingSurface top;
	top.create(100, 100, kCLUT8);
	top.dirty.clear();
	ManagedSurface sub(top, Common::Rect(10, 20, 50, 60));
	ManagedSurface subSub(sub, Common::Rect(5, 5, 15, 15));

	// Each level clips the rectangle to its own bounds and then adds its offset. In the last row
	// (8, 8, 100, 100) is cut to (8, 8, 10, 10), moved by (5, 5) to (13, 13, 15, 15), and by (10,
	// 20) to (23, 33, 25, 35). A rectangle outside the area shrinks to zero width but is still
	// reported.
	const struct {
		const char *what;
		ManagedSurface *from;
		Common::Rect r;
		RectValue expected;
	} cases[] = {
	    {"inside", &sub, Common::Rect(0, 0, 40, 40), {10, 20, 50, 60}},
	    {"clipped at the sub-area", &sub, Common::Rect(-5, -5, 10, 10), {10, 20, 20, 30}},
	    {"wholly to the right: empty, passed on", &sub, Common::Rect(45, 0, 60, 10), {50, 20, 50, 30}},
	    {"two levels", &subSub, Common::Rect(0, 0, 20, 20), {15, 25, 25, 35}},
	    {"two levels, clipped at the lower one", &subSub, Common::Rect(8, 8, 100, 100), {23, 33, 25, 35}},
	};
	for (const auto &c : cases) {
		top.dirty.clear();
		c.from->addDirtyRect(c.r);
		ASSERT_EQ(top.dirty.size(), 1u) << c.what;
		EXPECT_EQ(top.dirty[0], c.expected) << c.what;
	}

	// Clearing a sub-area reports all of it; a free-standing surface reports to nobody.
	top.dirty.clear();
	sub.clear(3);
	EXPECT_EQ(top.dirty, (std::vector<RectValue>{{10, 20, 50, 60}}));
	EXPECT_EQ(top.getPixel(10, 20), 3u);
	EXPECT_EQ(top.getPixel(9, 20), 0u);

	// A copy-assigned view of a sub-area reports to the same parent.
	ManagedSurface view;
	view = sub;
	top.dirty.clear();
	view.markAllDirty();
	EXPECT_EQ(top.dirty, (std::vector<RectValue>{{10, 20, 50, 60}}));
}

TEST(ManagedSurface, EmptySurfaceDoesNothing) {
	ManagedSurface s;
	s.clear(5);
	s.markAllDirty();
	EXPECT_FALSE(s.hasPalette());
	byte colors[3] = {1, 2, 3};
	s.grabPalette(colors, 0, 1);
	EXPECT_EQ(colors[0], 1);
	// Creating in a format with alpha clears to 0; without, memory is zero anyway.
	ManagedSurface alpha(2, 2, kARGB8888);
	EXPECT_EQ(alpha.getPixel(1, 1), 0u);
}

TEST(ManagedSurface, PalettesAreOwnedAndSetAlongTheChain) {
	ManagedSurface parent(10, 10, kCLUT8);
	ManagedSurface sub(parent, Common::Rect(2, 2, 6, 6));
	std::vector<byte> colors(16 * 3);
	for (size_t i = 0; i < colors.size(); ++i)
		colors[i] = (byte)(i + 1);
	// Setting 16 entries on the sub-area also sets them on the parent, and each gets its own
	// 256-entry palette. The entries after byte 16 * 3 = 48 are zero.
	sub.setPalette(colors.data(), 0, 16);
	for (const ManagedSurface *s : {&sub, &parent}) {
		ASSERT_TRUE(s->hasPalette());
		EXPECT_EQ(s->_palette->size(), 256u);
		const std::vector<byte> got = paletteOf(*s);
		EXPECT_TRUE(std::equal(colors.begin(), colors.end(), got.begin()));
		EXPECT_TRUE(std::all_of(got.begin() + 48, got.end(), [](byte b) { return b == 0; }));
	}
	EXPECT_NE(sub._palette, parent._palette);

	// Every copy has its own palette; a move hands it over.
	ManagedSurface copy(parent);
	EXPECT_NE(copy._palette, parent._palette);
	EXPECT_EQ(paletteOf(copy), paletteOf(parent));
	Graphics::Palette *held = copy._palette;
	ManagedSurface moved(std::move(copy));
	EXPECT_EQ(moved._palette, held);
	EXPECT_EQ(copy._palette, nullptr);
	ManagedSurface child(parent, Common::Rect(0, 0, 2, 2));
	EXPECT_NE(child._palette, parent._palette);
	EXPECT_EQ(paletteOf(child), paletteOf(parent));

	// Entries beyond the palette are refused with a warning, never written past its end.
	TestSupport::LogCapture log;
	// 250 + 16 is 266, ten past the end: entry 250 is still written although the range runs over.
	// Reading back is cut at the end too, so the byte at 6 * 3 keeps its 0xEE.
	sub.setPalette(colors.data(), 250, 16);
	EXPECT_EQ(paletteOf(sub)[250 * 3], 1);
	EXPECT_THAT(log.warnings(), testing::Contains(testing::HasSubstr("lie beyond the palette")));
	std::vector<byte> grabbed(16 * 3, 0xEE);
	sub.grabPalette(grabbed.data(), 250, 16);
	EXPECT_EQ(grabbed[0], 1);
	EXPECT_EQ(grabbed[6 * 3], 0xEE);

	// Unlike setPalette(), clearing stays with this surface and does not go up to the parent.
	sub.clearPalette();
	EXPECT_FALSE(sub.hasPalette());
	EXPECT_TRUE(parent.hasPalette());
}

TEST(ManagedSurface, ConversionsCarryTheTransparentColour) {
	ManagedSurface s(2, 1, kRGB565);
	s.setPixel(0, 0, 0xF81F);
	s._transColor = 0xF81F;
	s._hasTransColor = true;
	// 0xF81F is full red and blue without green, which becomes 0xFF00FFFF with alpha in the lowest
	// byte. The transparent colour has to change along with the pixels, or it would no longer
	// match them.
	s.convertToInPlace(kRGBA8888);
	EXPECT_EQ(s._transColor, 0xFF00FFFFu);
	EXPECT_EQ(s.getPixel(0, 0), 0xFF00FFFFu);
	EXPECT_TRUE(s._hasTransColor);

	// An indexed source converts through its palette, the transparent index to its colour.
	ManagedSurface indexed(2, 1, kCLUT8);
	const byte pal[] = {0, 0, 0, 255, 0, 255};
	indexed.setPalette(pal, 0, 2);
	indexed.setPixel(1, 0, 1);
	indexed._transColor = 1;
	indexed._hasTransColor = true;
	ManagedSurface converted;
	// Index 0 becomes opaque black and index 1 opaque magenta, and the result, now holding
	// colours, has no palette. Converting to the same format further down keeps the indices, the
	// palette and the transparent index.
	converted.convertFrom(indexed, kARGB8888);
	EXPECT_EQ(converted.getPixel(0, 0), 0xFF000000u);
	EXPECT_EQ(converted.getPixel(1, 0), 0xFFFF00FFu);
	EXPECT_EQ(converted._transColor, 0xFFFF00FFu);
	EXPECT_FALSE(converted.hasPalette());
	ManagedSurface sameFormat;
	sameFormat.convertFrom(indexed, kCLUT8);
	EXPECT_EQ(sameFormat.getPixel(1, 0), 1u);
	EXPECT_TRUE(sameFormat.hasPalette());
	EXPECT_EQ(sameFormat._transColor, 1u);

	// Without a palette an indexed surface is refused with a warning and left alone.
	TestSupport::LogCapture log;
	ManagedSurface bare(2, 1, kCLUT8);
	bare.setPixel(1, 0, 7);
	bare.convertToInPlace(kRGB565);
	EXPECT_EQ(bare.format, kCLUT8);
	EXPECT_EQ(bare.getPixel(1, 0), 7u);
	ManagedSurface fromBare;
	fromBare.convertFrom(bare, kRGB565);
	EXPECT_EQ(fromBare.getPixel(1, 0), 0u);
	EXPECT_EQ(log.warnings().size(), 2u);
}

TEST(ManagedSurface, ScaleAndRotoscaleKeepTransparencyAndPalette) {
	ManagedSurface s(2, 2, kCLUT8);
	s.setPixel(1, 0, 4);
	s._transColor = 4;
	s._hasTransColor = true;
	std::vector<byte> colors(16 * 3, 9);
	// This 16-entry palette goes straight into the field, as setPalette() would make one of 256.
	// The scaled surface must still get 256 entries, with zeros from entry 16 on.
	s._palette = new Graphics::Palette(colors.data(), 16);

	std::unique_ptr<ManagedSurface> big(s.scale(4, 6));
	EXPECT_EQ(big->w, 4);
	EXPECT_EQ(big->h, 6);
	// Scaling by 2 across and 3 down spreads source pixel (1, 0) over x 2 to 3 and y 0 to 2, so
	// (3, 2) is its last corner.
	EXPECT_EQ(big->getPixel(3, 2), 4u);
	EXPECT_EQ(big->getPixel(0, 0), 0u);
	EXPECT_TRUE(big->_hasTransColor);
	EXPECT_EQ(big->_transColor, 4u);
	ASSERT_TRUE(big->hasPalette());
	EXPECT_EQ(big->_palette->size(), 256u);
	const std::vector<byte> got = paletteOf(*big);
	EXPECT_EQ(got[15 * 3], 9);
	EXPECT_EQ(got[16 * 3], 0);

	std::unique_ptr<ManagedSurface> turned(s.rotoscale(Graphics::TransformStruct(100, 100, 90, 0, 0)));
	EXPECT_TRUE(turned->_hasTransColor);
	EXPECT_TRUE(turned->hasPalette());
	EXPECT_EQ(turned->format, kCLUT8);
}
