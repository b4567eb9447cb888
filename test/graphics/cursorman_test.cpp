/*
 * Drives the cursor manager with a recording backend in place of the real system and compares the
 * exact list of backend calls, in order, that each operation causes. The manager is a singleton
 * reached through CursorMan, so its cursor and palette stacks would leak from one test to the next
 * if the fixture did not destroy it. Recorded calls pile up until clearCalls(), which tests use to
 * drop the calls made by their own preparation. The last test needs no manager and compares the
 * built-in Windows cursors with pictures drawn as text.
 */
#include "graphics/cursorman.h"

#include "graphics/wincursor.h"
#include "support/log_capture.h"
#include "support/recording_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::RecordingSystem;

namespace {

// The usual end of a cursorCall() text, closing bracket included. 65536 is 1 << 16, the scale
// recorded when a test passes none.
const char kNoMaskCursor[] = ", no mask, scale 65536,65536)";

// Builds the text the recorder is expected to log: ("pixels", 2, 2, 1, 1, 7, "1bpp") gives
// "setMouseCursor(pixels, 2x2, hotspot 1,1, key 7, 1bpp, no mask, scale 65536,65536)". A caller
// that passes its own rest must supply the leading comma and the closing bracket.
std::string cursorCall(const char *pixels, int w, int h, int hx, int hy, uint32 key, const char *format,
                       const char *rest = kNoMaskCursor) {
	return std::string("setMouseCursor(") + pixels + ", " + std::to_string(w) + "x" + std::to_string(h) + ", hotspot " +
	       std::to_string(hx) + "," + std::to_string(hy) + ", key " + std::to_string(key) + ", " + format + rest;
}

// The call made when the last cursor leaves the stack. It has no format and a scale of 0, so
// cursorCall() with its default ending cannot produce it.
const char kEmptyCursor[] = "setMouseCursor(null, 0x0, hotspot 0,0, key 0, no format, no mask, scale 0,0)";

// The manager is destroyed before each test, to start with empty stacks, and again afterwards.
// TearDown() runs before the members are destructed, so the manager goes while sys still exists.
class CursorManagerTest : public ::testing::Test {
protected:
	void SetUp() override { Graphics::CursorManager::destroy(); }
	void TearDown() override { Graphics::CursorManager::destroy(); }

	RecordingSystem sys; // g_system for the test; its log holds the warnings
};

// With no cursor on the stack, showMouse(true) is neither passed on nor remembered. The two
// palette operations ask for the feature first and then stop, which leaves just the two queries.
TEST_F(CursorManagerTest, EmptyStacksChangeNothing) {
	CursorMan.popCursor();
	EXPECT_FALSE(CursorMan.showMouse(true));
	EXPECT_FALSE(CursorMan.isVisible());
	EXPECT_THAT(sys.calls(), IsEmpty());

	sys.setFeature(OSystem::kFeatureCursorPalette, true);
	CursorMan.popCursorPalette();
	CursorMan.disableCursorPalette(true);
	EXPECT_THAT(sys.calls(), ElementsAre("hasFeature(5)", "hasFeature(5)"));
}

// Traces two pushes and three pops. The first push hands the key to the backend as given, 0x1FF,
// but the stack keeps 0x1FF & 0xFF = 0xFF, which shows when the first pop sends that cursor again.
// Pushing the second cursor causes no showMouse call, while each pop that removes a cursor does.
// The third pop finds nothing and makes no call.
TEST_F(CursorManagerTest, PopGivesThePreviousCursorBackWithItsVisibility) {
	const byte a[4] = {1, 2, 3, 4}, b[6] = {5, 6, 7, 8, 9, 10};
	CursorMan.pushCursor(a, 2, 2, 1, 1, 0x1FF); // a key too wide for CLUT8 is stored cut down
	EXPECT_FALSE(CursorMan.isVisible());        // the first cursor starts hidden
	EXPECT_FALSE(CursorMan.showMouse(true));
	CursorMan.pushCursor(b, 3, 2, 2, 0, 7);
	EXPECT_TRUE(CursorMan.isVisible()); // inherited from the one below
	CursorMan.popCursor();
	CursorMan.popCursor();
	CursorMan.popCursor();

	EXPECT_THAT(sys.calls(),
	            ElementsAre(cursorCall("pixels", 2, 2, 1, 1, 0x1FF, "1bpp"), "showMouse(true)",
	                        cursorCall("pixels", 3, 2, 2, 0, 7, "1bpp"), cursorCall("pixels", 2, 2, 1, 1, 0xFF, "1bpp"),
	                        "showMouse(true)", kEmptyCursor, "showMouse(false)"));
	// Index 2 is the cursor call made by the first pop, after those of the two pushes.
	EXPECT_EQ(sys.cursorCalls()[2].pixels, std::vector<byte>(a, a + 4));
}

TEST_F(CursorManagerTest, ShowMouseWhileLockedChangesNothing) {
	const byte a[1] = {1};
	CursorMan.pushCursor(a, 1, 1, 0, 0, 0);
	CursorMan.setLocked(true);
	// Drops the call made by the push, so that the empty list below speaks for showMouse() alone.
	sys.clearCalls();
	EXPECT_FALSE(CursorMan.showMouse(true));
	EXPECT_FALSE(CursorMan.isVisible());
	EXPECT_THAT(sys.calls(), IsEmpty());
	CursorMan.setLocked(false);
	// The request made under the lock was not kept for later: it has to be repeated before the
	// cursor becomes visible.
	EXPECT_FALSE(CursorMan.showMouse(true)); // the backend's previous state
	EXPECT_TRUE(CursorMan.isVisible());
}

// Replacing keeps the visibility and sends no showMouse call. The key 0x12345 is wider than the
// 16-bit format; a push would store 0x2345, so seeing 0x12345 again after the pop proves that the
// replacing path stored it whole. The scales 1 << 15 and 1 << 17 appear as 32768 and 131072 and
// must survive the pop as well.
TEST_F(CursorManagerTest, ReplaceChangesTheTopInPlaceAndPushesOnAnEmptyStack) {
	const Graphics::PixelFormat rgb565 = Graphics::PixelFormat::createFormatRGB565();
	const uint16 small[1] = {0x1234}, big[4] = {1, 2, 3, 4};
	CursorMan.replaceCursor(small, 1, 1, 0, 0, 0x12345, &rgb565);
	CursorMan.showMouse(true);
	CursorMan.replaceCursor(big, 2, 2, 1, 1, 0x12345, &rgb565, nullptr, 1 << 15, 1 << 17);
	EXPECT_TRUE(CursorMan.isVisible());
	// The replaced key colour is stored as given; a push masks it.
	CursorMan.pushCursor(small, 1, 1, 0, 0, 0, &rgb565);
	CursorMan.popCursor();

	EXPECT_THAT(sys.calls(),
	            ElementsAre(cursorCall("pixels", 1, 1, 0, 0, 0x12345, "2bpp"), "showMouse(true)",
	                        cursorCall("pixels", 2, 2, 1, 1, 0x12345, "2bpp", ", no mask, scale 32768,131072)"),
	                        cursorCall("pixels", 1, 1, 0, 0, 0, "2bpp"),
	                        cursorCall("pixels", 2, 2, 1, 1, 0x12345, "2bpp", ", no mask, scale 32768,131072)"),
	                        "showMouse(true)"));
	// Index 3 is the call made by the pop. The recorder holds bytes, so four 16-bit pixels are 8
	// of them, and the size is asserted before memcmp reads that many.
	const std::vector<byte> &pixels = sys.cursorCalls()[3].pixels;
	ASSERT_EQ(pixels.size(), 8u);
	EXPECT_EQ(memcmp(pixels.data(), big, 8), 0);
	EXPECT_TRUE(sys.cursorCalls()[3].format == rgb565);
}

TEST_F(CursorManagerTest, ReplacingWithAPictureOfNoRowsKeepsItsSize) {
	const byte four[4] = {1, 2, 3, 4};
	CursorMan.replaceCursor(four, 2, 2, 0, 0, 0);
	// 12 x 0 is no pixels at all, so the four-byte buffer is enough. Width and hotspot must still
	// reach the backend unchanged.
	CursorMan.replaceCursor(four, 12, 0, 3, 4, 0);
	ASSERT_EQ(sys.cursorCalls().size(), 2u);
	EXPECT_EQ(sys.calls().back(), cursorCall("pixels", 12, 0, 3, 4, 0, "1bpp"));
}

// One mask and the backend features it meets. f7, f8 and f9 are the features that the recorder
// logs as hasFeature(7), (8) and (9); kept says whether the mask reaches the backend or the cursor
// is sent without it.
struct MaskCase {
	const char *name;
	std::vector<byte> mask;
	bool f7, f8, f9;
	bool kept;
	const char *warning; // or null
};

// One value that the backend cannot draw drops the whole mask, not just that pixel: {1, 3, 1, 1}
// goes without feature 9 although the ones could be drawn. A missing feature drops it silently;
// the unknown value 4 also warns, even with the three features on.
TEST_F(CursorManagerTest, MaskIsKeptOnlyWhereTheBackendDrawsEveryValue) {
	const MaskCase cases[] = {
	    {"0 and 1 with masks", {0, 1, 1, 0}, true, false, false, true, nullptr},
	    {"0 and 1 without masks", {0, 1, 1, 0}, false, true, true, false, nullptr},
	    {"2 with inverting", {0, 1, 2, 0}, true, true, false, true, nullptr},
	    {"2 without inverting", {0, 1, 2, 0}, true, false, true, false, nullptr},
	    {"3 with the fourth kind", {3, 3, 3, 3}, false, false, true, true, nullptr},
	    {"3 without it", {1, 3, 1, 1}, true, true, false, false, nullptr},
	    {"4 is unknown", {1, 4, 1, 1}, true, true, true, false, "Unknown cursor mask value 4"},
	};
	const byte pixels[4] = {1, 2, 3, 4};
	for (const MaskCase &c : cases) {
		SCOPED_TRACE(c.name);
		// The recorder is shared by the cases, so the stack, the calls and the log are reset for
		// each. The features must be set before the push, which is when they are asked for.
		Graphics::CursorManager::destroy();
		sys.setFeature(OSystem::kFeatureCursorMask, c.f7);
		sys.setFeature(OSystem::kFeatureCursorMaskInvert, c.f8);
		sys.setFeature(OSystem::kFeatureCursorMaskOther, c.f9);
		sys.clearCalls();
		sys.clearLog();
		CursorMan.pushCursor(pixels, 2, 2, 0, 0, 0, nullptr, c.mask.data());
		// The three features are asked for on each push with a mask, whatever values it holds, and
		// before the cursor is sent.
		EXPECT_THAT(std::vector<std::string>(sys.calls().begin(), sys.calls().begin() + 3),
		            ElementsAre("hasFeature(7)", "hasFeature(8)", "hasFeature(9)"));
		ASSERT_EQ(sys.cursorCalls().size(), 1u);
		EXPECT_EQ(sys.cursorCalls()[0].hasMask, c.kept);
		if (c.kept)
			EXPECT_EQ(sys.cursorCalls()[0].mask, c.mask);
		if (c.warning)
			EXPECT_THAT(TestSupport::warningTexts(sys), ElementsAre(c.warning));
		else
			EXPECT_THAT(TestSupport::warningTexts(sys), IsEmpty());
	}
}

// The calls are the same with and without the feature: popping everything switches no palette off
// through a call of its own. Without the feature the palette push stores nothing.
TEST_F(CursorManagerTest, PopAllEmptiesBothStacksWithCursorPalettes) {
	const byte pal[3] = {1, 2, 3}, px[1] = {0};
	for (bool palettes : {false, true}) {
		SCOPED_TRACE(palettes ? "with cursor palettes" : "without");
		Graphics::CursorManager::destroy();
		sys.setFeature(OSystem::kFeatureCursorPalette, palettes);
		CursorMan.pushCursor(px, 1, 1, 0, 0, 0);
		CursorMan.pushCursorPalette(pal, 0, 1);
		sys.clearCalls();
		CursorMan.popAllCursors();
		EXPECT_THAT(sys.calls(), ElementsAre("hasFeature(5)", kEmptyCursor, "showMouse(false)"));
		EXPECT_FALSE(CursorMan.isVisible());
		sys.clearCalls();
		// The feature query alone, with no palette call after it, shows that the palette stack is
		// empty.
		CursorMan.popCursorPalette(); // nothing is left to pop
		EXPECT_THAT(sys.calls(), ElementsAre("hasFeature(5)"));
	}
}

// Each operation asks for the feature and then makes one palette call, so the expected list reads
// in pairs until the last replacement. The 5 in hasFeature(5) is the feature's number, while the 5
// in setCursorPalette(5, 1) is where red starts. Popping the last palette switches the feature
// off. The final replacement asks twice, once itself and once in the push it turns into.
TEST_F(CursorManagerTest, PaletteStackWithTheCursorPaletteFeature) {
	sys.setFeature(OSystem::kFeatureCursorPalette, true);
	const byte red[3] = {255, 0, 0}, two[6] = {1, 2, 3, 4, 5, 6};
	CursorMan.pushCursorPalette(red, 5, 1);
	CursorMan.pushCursorPalette(nullptr, 0, 0); // an empty palette switches the feature off
	CursorMan.popCursorPalette();               // back to red
	CursorMan.disableCursorPalette(true);
	CursorMan.pushCursorPalette(two, 1, 2);
	CursorMan.popCursorPalette();              // back to a disabled palette: off
	CursorMan.replaceCursorPalette(two, 7, 2); // in place, disabled flag untouched
	CursorMan.disableCursorPalette(false);
	CursorMan.popCursorPalette();
	CursorMan.replaceCursorPalette(red, 0, 1); // on an empty stack: a push
	EXPECT_THAT(sys.calls(),
	            ElementsAre("hasFeature(5)", "setCursorPalette(5, 1)", "hasFeature(5)", "setFeatureState(5, false)",
	                        "hasFeature(5)", "setCursorPalette(5, 1)", "hasFeature(5)", "setFeatureState(5, false)",
	                        "hasFeature(5)", "setCursorPalette(1, 2)", "hasFeature(5)", "setFeatureState(5, false)",
	                        "hasFeature(5)", "setCursorPalette(7, 2)", "hasFeature(5)", "setFeatureState(5, true)",
	                        "hasFeature(5)", "setFeatureState(5, false)", "hasFeature(5)", "hasFeature(5)",
	                        "setCursorPalette(0, 1)"));
	// Index 3 is the replacement at 7; the earlier palette calls are the push of red, its return
	// and the push at 1. Two colours take 6 bytes.
	EXPECT_EQ(sys.paletteCalls()[3], std::vector<byte>(two, two + 6));
}

// Four operations and the direct question make five queries and nothing else. The feature is never
// switched on here.
TEST_F(CursorManagerTest, PaletteOperationsDoNothingWithoutTheFeature) {
	const byte red[3] = {255, 0, 0};
	CursorMan.pushCursorPalette(red, 0, 1);
	CursorMan.replaceCursorPalette(red, 0, 1);
	CursorMan.disableCursorPalette(true);
	CursorMan.popCursorPalette();
	EXPECT_FALSE(CursorMan.supportsCursorPalettes());
	EXPECT_THAT(sys.calls(),
	            ElementsAre("hasFeature(5)", "hasFeature(5)", "hasFeature(5)", "hasFeature(5)", "hasFeature(5)"));
}

// The picture as it stands in the arrow's description: . transparent, B black, W white.
const char *const kArrow[20] = {
    "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....",
    "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....", "BWB..BWWB...",
    "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BWWB.", ".......BWWB.", "........BB..",
};

// Turns rows of text into one byte per pixel, row after row: "BWB." becomes 1, 2, 1, 0. Each row
// must have at least w characters.
std::vector<byte> picture(const char *const *rows, int w, int h) {
	std::vector<byte> out;
	for (int y = 0; y < h; y++)
		for (int x = 0; x < w; x++)
			out.push_back(rows[y][x] == 'B' ? 1 : rows[y][x] == 'W' ? 2 : 0);
	return out;
}

// Here the palette goes to the backend before the cursor, the opposite order to replacing with a
// Cursor object below.
TEST_F(CursorManagerTest, StandardArrowIsTheBuiltInPicture) {
	sys.setFeature(OSystem::kFeatureCursorPalette, true);
	CursorMan.setStandardArrowCursor(true);
	CursorMan.setStandardArrowCursor(false);
	EXPECT_THAT(sys.calls(), ElementsAre("hasFeature(5)", "hasFeature(5)", "setCursorPalette(0, 3)",
	                                     cursorCall("pixels", 12, 20, 0, 0, 0, "1bpp"), "hasFeature(5)",
	                                     "setCursorPalette(0, 3)", cursorCall("pixels", 12, 20, 0, 0, 0, "1bpp")));
	EXPECT_EQ(sys.cursorCalls()[0].pixels, picture(kArrow, 12, 20));
	// Three colours from index 0: grey for the transparent 0, then black for 1 and white for 2,
	// matching the values made by picture().
	EXPECT_EQ(sys.paletteCalls()[0], std::vector<byte>({128, 128, 128, 0, 0, 0, 255, 255, 255}));
}

TEST_F(CursorManagerTest, ReplacingWithACursorAlsoReplacesThePalette) {
	sys.setFeature(OSystem::kFeatureCursorPalette, true);
	std::unique_ptr<Graphics::Cursor> busy(Graphics::newBusyWinCursor());
	CursorMan.replaceCursor(busy.get());
	// The palette starts at 1, so black and white land on the pixel values 1 and 2 and the key 0
	// needs no colour. The hotspot 7,13 is the middle of 15 x 27. The feature is asked for twice
	// because the palette stack is still empty.
	EXPECT_THAT(sys.calls(), ElementsAre(cursorCall("pixels", 15, 27, 7, 13, 0, "1bpp"), "hasFeature(5)",
	                                     "hasFeature(5)", "setCursorPalette(1, 2)"));
	EXPECT_EQ(sys.paletteCalls()[0], std::vector<byte>({0, 0, 0, 255, 255, 255}));
}

TEST(BuiltInWindowsCursors, MatchTheirPictures) {
	const char *const winArrow[20] = {
	    "BB..........", "BWB.........", "BWWB........", "BWWWB.......", "BWWWWB......", "BWWWWWB.....", "BWWWWWWB....",
	    "BWWWWWWWB...", "BWWWWWWWWB..", "BWWWWWWWWWB.", "BWWWWWWBBBBB", "BWWWBWWB....", "BWWBBWWB....", "BWB.BBWWB...",
	    "BB...BWWB...", "B.....BWWB..", "......BWWB..", ".......BWWB.", ".......BWWB.", "........BB..",
	};
	const char *const hourglass[27] = {
	    "BBBBBBBBBBBBBBB", "BBBBBBBBBBBBBBB", "BBWWWWWWWWWWWBB", ".BBBBBBBBBBBBB.", ".BBWWWWWWWWWBB.",
	    ".BBWWWWWWWWWBB.", ".BBWWWWWWBWWBB.", ".BBWBWBWBWBWBB.", ".BBWWBWBWBWWBB.", "..BBWWBWBWWBB..",
	    "...BBWWBWWBB...", "....BBWWWBB....", ".....BBWBB.....", ".....BBWBB.....", ".....BBWBB.....",
	    "....BBWWWBB....", "...BBWWWWWBB...", "..BBWWWBWWWBB..", ".BBWWWWWWWWWBB.", ".BBWWWWBWWWWBB.",
	    ".BBWWWBWBWWWBB.", ".BBWWBWBWBWWBB.", ".BBWBWBWBWBWBB.", ".BBBBBBBBBBBBB.", "BBWWWWWWWWWWWBB",
	    "BBBBBBBBBBBBBBB", "BBBBBBBBBBBBBBB",
	};
	struct Case {
		Graphics::Cursor *cursor;
		const char *const *rows;
		int w, h, hx, hy;
	} cases[] = {{Graphics::newDefaultWinCursor(), winArrow, 12, 20, 0, 0},
	             {Graphics::newBusyWinCursor(), hourglass, 15, 27, 7, 13}};
	for (const Case &c : cases) {
		// The factory functions hand over ownership; each cursor is deleted at the end of its
		// turn.
		std::unique_ptr<Graphics::Cursor> cursor(c.cursor);
		EXPECT_EQ(cursor->getWidth(), c.w);
		EXPECT_EQ(cursor->getHeight(), c.h);
		EXPECT_EQ(cursor->getHotspotX(), c.hx);
		EXPECT_EQ(cursor->getHotspotY(), c.hy);
		EXPECT_EQ(cursor->getKeyColor(), 0);
		EXPECT_EQ(cursor->getMask(), nullptr);
		EXPECT_EQ(cursor->getPaletteStartIndex(), 1);
		EXPECT_EQ(cursor->getPaletteCount(), 2);
		// The surface is read as w * h bytes with no padding between rows.
		EXPECT_EQ(std::vector<byte>(cursor->getSurface(), cursor->getSurface() + c.w * c.h), picture(c.rows, c.w, c.h));
	}
	// The Windows arrow differs from the manager's own in one row.
	int differing = 0;
	// The row is wrapped in a std::string so that the text is compared, not the addresses. The one
	// that differs is row 13, where the Windows arrow has an extra black pixel at column 4.
	for (int y = 0; y < 20; y++)
		differing += std::string(winArrow[y]) != kArrow[y];
	EXPECT_EQ(differing, 1);
}

} // namespace
