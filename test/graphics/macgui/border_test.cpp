/*
 * Checks how nine-patch pictures are parsed and stretched, and how window borders load, size and
 * draw them. Small pictures are written as rows of palette indices, which picture() turns into
 * surfaces and bmpBytes() into BMP files. The first group of tests gives these surfaces straight
 * to NinePatchBitmap and looks at its segments or at a blitted target. The second goes through
 * MacWindowBorder, MacWindow and the window manager, with pictures from the data bundle or from a
 * memory stream. Tests that expect warnings read them from the fixture's log, which is cleared
 * where one test runs several cases.
 */
#include "common/memstream.h"
#include "graphics/font.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/nine_patch.h"
#include "graphics/macgui/window.h"
#include "graphics/macgui/window_border.h"
#include "image/bmp.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Graphics::MacGUIConstants;
using ::testing::Contains;
using ::testing::Not;

namespace {

using MacGuiTest::kDepths;

// Palette indices of the fixtures.
enum { T = 0, K = 1, W = 2, R = 3, Gr = 4, Bl = 5, Y = 6 };
// Three bytes for each index of the enum, in its order: 0 is magenta, 1 black, 2 white, then red,
// green, blue and yellow.
const byte kPalette[] = {255, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};

// An owned 8-bit picture of the rows with the fixture palette and magenta transparent.
Graphics::ManagedSurface *picture(const std::vector<std::vector<int>> &rows) {
	// The first row sets the width, so there must be at least one row and none may be longer than
	// the first. The caller gets a heap object: bmpBytes() frees and deletes it, the nine-patch
	// tests hand it over.
	auto *s = new Graphics::ManagedSurface((int16)rows[0].size(), (int16)rows.size(),
	                                       Graphics::PixelFormat::createFormatCLUT8());
	for (size_t y = 0; y < rows.size(); y++)
		for (size_t x = 0; x < rows[y].size(); x++)
			s->setPixel((int)x, (int)y, rows[y][x]);
	s->setPalette(kPalette, 0, 7);
	s->_transColor = T;
	s->_hasTransColor = true;
	return s;
}

// The same rows as BMP file bytes, with the first `colours` entries of a palette.
std::string bmpBytes(const std::vector<std::vector<int>> &rows, const byte *palette, uint colours) {
	// The palette written to the file is the one passed in, not the surface's own, so the same
	// indices can be stored with a damaged palette.
	Graphics::ManagedSurface *s = picture(rows);
	Common::MemoryWriteStreamDynamic out(DisposeAfterUse::YES);
	EXPECT_TRUE(Image::writeBMP(out, s->rawSurface(), palette, colours));
	s->free();
	delete s;
	// The stream disposes of its buffer when it goes out of scope, so the bytes are copied into
	// the string first.
	return std::string((const char *)out.getData(), (size_t)out.size());
}

// 5 x 5: the middle column and row stretch; the inner picture tells its column and row apart.
const std::vector<std::vector<int>> kFive = {
    {T, W, K, W, T}, {W, R, Gr, R, T}, {K, Bl, Y, Bl, T}, {W, R, Gr, R, T}, {T, T, T, T, T},
};

class NinePatchTest : public MacGuiTest::MacGuiFixture {};

TEST_F(NinePatchTest, TheFiveByFiveStretchesItsMiddleColumnAndRow) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		// The manager gets the fixture palette before anything is drawn, because the expected
		// pixels below are looked up through its findBestColor().
		wm->passPalette(kPalette, 7);
		Graphics::NinePatchBitmap np(picture(kFive), true);
		ASSERT_TRUE(np.isValid());
		EXPECT_EQ(np._h._fix, 2);
		EXPECT_EQ(np._v._fix, 2);
		Graphics::ManagedSurface target(10, 6, depth.format);
		np.blit(target, 0, 0, 10, 6, wm.get());
		for (int y = 0; y < 6; y++) {
			for (int x = 0; x < 10; x++) {
				// Without the marker frame the picture is 3 x 3. Its outer columns and rows stay 1
				// pixel wide, so on 10 x 6 the middle column grows to 8 and the middle row to 4.
				const bool midX = x >= 1 && x <= 8, midY = y >= 1 && y <= 4;
				const int index = midX ? (midY ? Y : Gr) : (midY ? Bl : R);
				const uint32 want =
				    wm->findBestColor(kPalette[3 * index], kPalette[3 * index + 1], kPalette[3 * index + 2]);
				ASSERT_EQ(target.getPixel(x, y), want) << x << "," << y;
			}
		}
	}
}

TEST_F(NinePatchTest, TheThreeByThreeOfOneTransparentPixelDrawsNothing) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::NinePatchBitmap np(picture({{T, K, T}, {K, T, K}, {T, K, T}}), true);
	ASSERT_TRUE(np.isValid());
	EXPECT_EQ(np._h._fix, 0);
	EXPECT_EQ(np._padding.left, 0);
	EXPECT_EQ(np._padding.right, 0);
	EXPECT_EQ(np._padding.top, 0);
	EXPECT_EQ(np._padding.bottom, 0);
	Graphics::ManagedSurface target(9, 7, Graphics::PixelFormat::createFormatCLUT8());
	// Index 3 is red in the fixtures and does not occur in this picture, so any pixel the blit
	// wrote would stand out.
	target.clear(3);
	np.blit(target, 0, 0, 9, 7, wm.get());
	for (int y = 0; y < 7; y++)
		for (int x = 0; x < 9; x++)
			ASSERT_EQ(target.getPixel(x, y), 3u);
}

TEST_F(NinePatchTest, RoundingLossGoesToTheFirstStretch) {
	Graphics::NinePatchBitmap np(picture({{T, W, K, W, K, W, T}, {K, R, R, R, R, R, T}, {T, T, T, T, T, T, T}}), true);
	ASSERT_EQ(np._h._m.size(), 5u);
	EXPECT_EQ(np._h._fix, 3);
	// The five segments are one column each: three fixed, two stretching. Of the 10 columns 7 are
	// left over, 3 for each stretch after rounding down, and the lost one makes the first stretch
	// 4. The offsets are the running sums 0, 1, 5, 6, 9.
	np._h.calcOffsets(10); // a delta of 7 over two halves
	const int lengths[] = {1, 4, 1, 3, 1}, offsets[] = {0, 1, 5, 6, 9};
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(np._h._m[i]->dest_length, lengths[i]) << i;
		EXPECT_EQ(np._h._m[i]->dest_offset, offsets[i]) << i;
	}
}

TEST_F(NinePatchTest, TheTitlesPlaceNeverShrinksBelowTheTitle) {
	// Columns: fixed, the title's place ending at marker x 3, fixed, a stretch, fixed.
	Graphics::NinePatchBitmap np(picture({{T, W, K, W, K, W, T}, {K, R, Gr, R, Bl, R, T}, {T, T, T, T, T, T, T}}), true,
	                             3);
	ASSERT_EQ(np._titleIndex, 1);
	EXPECT_EQ(np._h._fix, 3);
	// The segments have no computed lengths yet, so this call must cope with a nine-patch that was
	// never laid out.
	np.setTitleWidth(30); // before any blit: nothing goes negative
	for (const auto *m : np._h._m)
		EXPECT_GE(m->dest_length, 0);
	Graphics::ManagedSurface target(40, 1, MacGuiTest::rgba32());
	// The three fixed columns and the title's 30 need 33, so the requested width of 10 is raised
	// to that. The title then starts at 1, after the first fixed column.
	np.blit(target, 0, 0, 10, 1, nullptr); // narrower than 3 + 30
	EXPECT_EQ(np._cached_dw, 33);
	EXPECT_EQ(np.getTitleOffset(), 1);
	EXPECT_EQ(np._h._m[1]->dest_length, 30);
}

TEST_F(NinePatchTest, BadPicturesWarnAndDrawNothing) {
	const struct {
		const char *name;
		std::vector<std::vector<int>> rows;
		const char *warning;
	} rows[] = {
	    {"a bad marker",
	     {{T, R, K, W, T}, {W, R, Gr, R, T}, {K, Bl, Y, Bl, T}, {W, R, Gr, R, T}, {T, T, T, T, T}},
	     "NinePatchSide::init(): Bad pixel at 1,0"},
	    {"two padding runs",
	     {{T, W, K, W, T}, {W, R, Gr, R, T}, {K, Bl, Y, Bl, T}, {W, R, Gr, R, T}, {T, K, T, K, T}},
	     nullptr},
	    {"an opaque corner",
	     {{R, W, K, W, T}, {W, R, Gr, R, T}, {K, Bl, Y, Bl, T}, {W, R, Gr, R, T}, {T, T, T, T, T}},
	     nullptr},
	    {"one pixel", {{T}}, nullptr},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		// The general "Bad bitmap" warning is expected for each row, so one left over from the row
		// before would hide a missing one.
		sys.clearLog();
		auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
		Graphics::NinePatchBitmap np(picture(row.rows), true);
		EXPECT_FALSE(np.isValid());
		// Rows without a text of their own are checked for the general warning alone.
		if (row.warning) {
			EXPECT_THAT(warnings(), Contains(row.warning));
		}
		EXPECT_THAT(warnings(), Contains("NinePatchBitmap::NinePatchBitmap(): Bad bitmap"));
		Graphics::ManagedSurface target(12, 12, Graphics::PixelFormat::createFormatCLUT8());
		target.clear(9);
		np.blit(target, 0, 0, 12, 12, wm.get());
		// The blit of an invalid picture has to leave the target as it was cleared.
		EXPECT_EQ(target.getPixel(6, 6), 9u);
	}
}

class MacWindowBorderTest : public MacGuiTest::MacGuiFixture {};

TEST_F(MacWindowBorderTest, BorderFilesFromThePicturesOfTheTable) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	const Graphics::BorderOffsets &unknown = wm->getBorderOffsets(999);
	EXPECT_EQ(unknown.left, -1);
	// Comparing addresses shows that an unknown type gets the very entry of type 255, not just
	// equal numbers.
	EXPECT_EQ(&unknown, &wm->getBorderOffsets(255));
	EXPECT_EQ(wm->getBorderOffsets(16).bottom, 6);
	EXPECT_TRUE(wm->getBorderOffsets(1002).dark);
	for (uint32 type : {999u, 255u, 2u, 0u, 16u, 1000u, 1002u}) {
		for (uint32 flags = 0; flags < 4; flags++) {
			SCOPED_TRACE(testing::Message() << type << " " << flags);
			Common::SeekableReadStream *file = wm->getBorderFile(type, flags);
			EXPECT_NE(file, nullptr);
			// The caller owns the returned stream. Deleting it is also fine when the expectation
			// above failed, since delete accepts null.
			delete file;
		}
	}
	EXPECT_EQ(wm->getBorderFile(5, 1), nullptr) << "no Thick pictures";
	EXPECT_THAT(warnings(), Contains("Missing border file 'Thick_act.bmp' in data bundle"));
}

TEST_F(MacWindowBorderTest, TheTitleBarSizesItsTitleAndCapsIt) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindowBorder border;
	// The manager is set before the type, since it is the manager that hands out the border files
	// and the offsets.
	border.setWindowManager(wm.get());
	border.setBorderType(0);
	ASSERT_TRUE(border.hasBorder(kWindowBorderActive | kWindowBorderTitle));
	Graphics::NinePatchBitmap *np = border._border[kWindowBorderActive | kWindowBorderTitle];
	Graphics::MacFont request;
	const Graphics::Font *font = wm->_fontMan->getFont(request);
	border.setTitle("Hi", 300);
	// The title fits into 300, so its place is exactly as wide as the text in the default font.
	EXPECT_EQ(np->_titleWidth, font->getStringWidth(Common::String("Hi")));
	border.setTitle("A title much too long for the window it names", 100);
	// The limit covers the whole width, and the fixed parts of the picture come off it first; the
	// rest is what the title may use.
	EXPECT_EQ(np->_titleWidth, 100 - np->_h._fix);
}

TEST_F(MacWindowBorderTest, FlagsFiveUseTheActivePictureAndDrawTheThumbOnce) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(true, false, false);
	w->_scrollBar = true;
	w->setBorderType(1002);
	w->setDimensions(Common::Rect(10, 10, 210, 210));
	ASSERT_EQ(w->getBorderFlags(), 5u);
	EXPECT_TRUE(w->getMacBorder().hasBorder(5));
	w->setScroll(10, 20);
	wm->draw();
	Graphics::ManagedSurface *g = w->getBorderSurface();
	// The thumb: below the 17 rows of the upper arrow, in the scroll bar's inside.
	const int x = g->w - 10, y = 17 + 10 + 5;
	const uint32 thumb = g->getPixel(x, y);
	// Forces the border to be painted again without a new setScroll(). The first draw used up the
	// thumb, and the -1 checked below is the state that means none is pending.
	w->_borderIsDirty = true;
	wm->draw();
	EXPECT_NE(g->getPixel(x, y), thumb) << "drawn once until the window sets it again";
	EXPECT_EQ(w->getMacBorder()._scrollSize, -1);
}

TEST_F(MacWindowBorderTest, DisablingKeepsAllButTheFourThicknesses) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(false, false, false);
	w->setBorderType(0);
	w->disableBorder();
	const Graphics::BorderOffsets &o = w->getMacBorder().getOffset();
	EXPECT_EQ(o.left + o.right + o.top + o.bottom, 0);
	// The title and close button positions of type 0 survive; the frame's four thicknesses are
	// what goes to zero.
	EXPECT_EQ(o.titlePos, 25);
	EXPECT_EQ(o.closeButtonTop, 15);
	w->setDimensions(Common::Rect(10, 10, 110, 110));
	EXPECT_EQ(w->getInnerDimensions(), w->getDimensions()) << "no frame";
	wm->draw();
	Graphics::ManagedSurface *g = w->getBorderSurface();
	// Samples each seventh pixel in both directions. _colorGreen is what the border surface holds
	// where nothing was painted.
	for (int y = 0; y < g->h; y += 7)
		for (int x = 0; x < g->w; x += 7)
			ASSERT_EQ(g->getPixel(x, y), wm->_colorGreen) << "nothing drawn: " << x << "," << y;
}

TEST_F(MacWindowBorderTest, DamagedPicturesAndBundlesWarn) {
	// The fixture's picture with palettes that lack magenta, lack black, or hold 16 colours.
	byte noMagenta[21];
	memcpy(noMagenta, kPalette, sizeof(noMagenta));
	// Entry 0 turns from (255, 0, 255) into (255, 10, 255), so the palette no longer has an exact
	// magenta.
	noMagenta[1] = 10;
	byte sixteen[16 * 3] = {};
	memcpy(sixteen, kPalette, sizeof(kPalette));
	// Fills entries 7 to 15 with the greys 107 to 115. Left at zero they would be black, and the
	// palette below that is meant to lack black would still contain it.
	for (int i = 7; i < 16; i++)
		sixteen[3 * i] = sixteen[3 * i + 1] = sixteen[3 * i + 2] = (byte)(100 + i);
	byte sixteenNoBlack[16 * 3];
	memcpy(sixteenNoBlack, sixteen, sizeof(sixteen));
	sixteenNoBlack[3] = 30;
	const struct {
		const char *name;
		std::string bytes;
		bool good;
	} rows[] = {
	    {"no magenta", bmpBytes(kFive, noMagenta, 7), false},
	    {"16 colours", bmpBytes(kFive, sixteen, 16), true},
	    {"16 colours without black", bmpBytes(kFive, sixteenNoBlack, 16), false},
	    {"not a picture", std::string("BM not really"), false},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
		Graphics::MacWindowBorder border;
		border.setWindowManager(wm.get());
		Common::MemoryReadStream in((const byte *)row.bytes.data(), row.bytes.size());
		// Inactive: the offsets given are not taken over, so the picture's padding shows.
		border.loadBorder(in, 0, 1, 1, 1, 1);
		const bool have = border.hasBorder(0);
		// The test for presence comes first, because _border[0] may be looked into only when a
		// border is there.
		EXPECT_EQ(have && border._border[0]->isValid(), row.good);
		if (have && !row.good) {
			EXPECT_EQ(border.getOffset().left, 0) << "a bad picture's padding 0, 0, 0, 0 counts as complete";
		}
		Graphics::ManagedSurface target(30, 30, Graphics::PixelFormat::createFormatCLUT8());
		// Nothing is compared afterwards: the blit just has to get through a border that is bad or
		// was not loaded.
		border.blitBorderInto(target, 0);
	}

	sys.clearLog();
	Graphics::MacWindowBorder border;
	EXPECT_FALSE(border.hasBorder(8));
	EXPECT_THAT(warnings(), Contains("Accessing non-existed border type, 8"));
	Graphics::ManagedSurface target(30, 30, Graphics::PixelFormat::createFormatCLUT8());
	border.blitBorderInto(target, 8);
	EXPECT_THAT(warnings(), Contains("Accessing non-existed border type"));
	// Flags 1 are within the range but nothing was loaded for them, which gives a different
	// warning from the out-of-range 8. Contains() compares whole messages, so the texts with and
	// without the number above are separate warnings too.
	border.blitBorderInto(target, 1);
	EXPECT_THAT(warnings(), Contains("Attempt to blit uninitialized border"));

	for (const char *bundle : {"", "PK\x03\x04 damaged"}) {
		SCOPED_TRACE(bundle);
		sys.clearLog();
		// The bundle has to be in place before makeManager(), as the loading warning is expected
		// as soon as the manager exists.
		setBundle(bundle);
		auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
		EXPECT_THAT(warnings(), Contains("MACGUI: Couldn't load data bundle 'macgui.dat'."));
		Graphics::MacWindow *w = wm->addWindow(false, false, false);
		w->setBorderType(0);
		w->setDimensions(Common::Rect(10, 10, 110, 110));
		wm->draw();
		EXPECT_EQ(w->getDimensions().width(), 100) << "windows go on without pictures";
	}
}

} // namespace
