// Drawing with a theme: the dirty list, shading, draw data and their parents and restore
// margins, the draw data each widget operation picks, and the colour of its text.
#include "gui/support/theme_test_kit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using GUI::ThemeEngine;
using testing::ElementsAre;
using testing::IsEmpty;

// Copies the engine's dirty list into a vector, because tests compare it with == and gmock
// matchers. The order of the list is kept, so expectations depend on order as well as content.
std::vector<Common::Rect> dirty(const ThemeEngine &e) {
	std::vector<Common::Rect> out;
	for (Common::List<Common::Rect>::const_iterator i = e.getDirtyRects().begin(); i != e.getDirtyRects().end(); ++i)
		out.push_back(*i);
	return out;
}

TEST(ThemeScreenTest, DirtyRectanglesKeepNoneThatAnotherContains) {
	// The surface is 100 x 80, which is why the oversized rectangle in the last case is expected
	// back as (0, 0, 100, 80).
	TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565(), 100, 80);
	ThemeEngine *e = rig.load(rig.writeTheme("t", TestSupport::renderInfo("")));
	ASSERT_TRUE(e);
	struct Case {
		std::vector<Common::Rect> added;
		std::vector<Common::Rect> kept;
	};
	// In the fourth case the first two rectangles lie inside (0, 0, 10, 10) and go when it
	// arrives. (20, 20, 30, 30) stays and keeps its earlier place, so the larger one comes second.
	// In the fifth case right is 0 and that edge is exclusive, so nothing of the rectangle is on
	// the surface and the list stays empty. Rectangles that merely overlap, as in the third case,
	// are neither merged nor cut.
	const Case cases[] = {
	    {{Common::Rect(0, 0, 10, 10), Common::Rect(2, 2, 5, 5)}, {Common::Rect(0, 0, 10, 10)}},
	    {{Common::Rect(2, 2, 5, 5), Common::Rect(0, 0, 10, 10)}, {Common::Rect(0, 0, 10, 10)}},
	    {{Common::Rect(0, 0, 10, 10), Common::Rect(5, 5, 15, 15)},
	     {Common::Rect(0, 0, 10, 10), Common::Rect(5, 5, 15, 15)}},
	    // One that holds two earlier ones removes both, and a later equal one adds nothing.
	    {{Common::Rect(0, 0, 4, 4), Common::Rect(6, 6, 9, 9), Common::Rect(20, 20, 30, 30), Common::Rect(0, 0, 10, 10),
	      Common::Rect(0, 0, 10, 10)},
	     {Common::Rect(20, 20, 30, 30), Common::Rect(0, 0, 10, 10)}},
	    {{Common::Rect(-20, 0, 0, 10)}, {}},
	    {{Common::Rect(-5, -5, 500, 500)}, {Common::Rect(0, 0, 100, 80)}},
	};
	for (const Case &c : cases) {
		// Flushing empties the list, so rectangles left by the previous case, or by loading the
		// theme, do not mix with this one's.
		e->updateScreen();
		for (const Common::Rect &r : c.added)
			e->addDirtyRect(r);
		EXPECT_EQ(dirty(*e), c.kept);
	}

	// What is listed goes to the overlay once.
	e->updateScreen();
	// Counting starts here. The first update sends the one rectangle, 22 - 2 = 20 rows high, and
	// the second finds an empty list and sends nothing, so exactly one copy is recorded.
	rig.system().clearCopies();
	e->addDirtyRect(Common::Rect(1, 2, 11, 22));
	e->updateScreen();
	e->updateScreen();
	ASSERT_EQ(rig.system().copies().size(), 1u);
	EXPECT_EQ(rig.system().copies()[0].x, 1);
	EXPECT_EQ(rig.system().copies()[0].h, 20);

	// Restoring while drawing into the back buffer copies and marks nothing.
	e->drawToBackbuffer();
	// The two updates above left the list empty, so any entry found after this call would have
	// been made by the restore.
	e->restoreBackground(Common::Rect(0, 0, 10, 10));
	EXPECT_THAT(dirty(*e), IsEmpty());
}

TEST(ThemeScreenTest, ShadingDimsOrGreysTheActiveSurface) {
	// Eight bits per channel let the shaded values be compared exactly; a 565 surface would round
	// a value such as 127.
	TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGBA8888(), 4, 2);
	ThemeEngine *e = rig.load(
	    rig.writeTheme("t", TestSupport::renderInfo("<drawdata id='plain_bg'><drawstep func='fill' fill='foreground' "
	                                                "fg_color='255,255,255'/></drawdata>"
	                                                "<drawdata id='special_bg'><drawstep func='fill' fill='foreground' "
	                                                "fg_color='255,0,0'/></drawdata>")));
	ASSERT_TRUE(e);
	// Shading works on the active surface, so the screen is selected first. The dialog backgrounds
	// then go straight onto it and can be read back without a back buffer copy.
	e->drawToScreen();
	e->resetClipRect();
	struct Case {
		ThemeEngine::ShadingStyle style;
		ThemeEngine::DialogBackground fill;
		const char *pixel;
	};
	// Dimming halves each channel and drops the remainder, so 255 becomes 127 and pure red becomes
	// 127,0,0. The luminance style also darkens: white comes out as 221 and not as 255.
	const Case cases[] = {
	    {ThemeEngine::kShadingNone, ThemeEngine::kDialogBackgroundPlain, "255,255,255"},
	    {ThemeEngine::kShadingDim, ThemeEngine::kDialogBackgroundPlain, "127,127,127"},
	    {ThemeEngine::kShadingDim, ThemeEngine::kDialogBackgroundSpecial, "127,0,0"},
	    {ThemeEngine::kShadingLuminance, ThemeEngine::kDialogBackgroundPlain, "221,221,221"},
	};
	for (const Case &c : cases) {
		// Shading changes pixels in place, so the background is painted afresh for each case;
		// otherwise the second dim case would start from pixels that were already halved.
		e->drawDialogBackground(Common::Rect(4, 2), c.fill);
		// Flushes the rectangle marked by the background, so the count below is due to the shading
		// alone: no entry for kShadingNone and one for the other styles.
		e->updateScreen();
		e->applyScreenShading(c.style);
		// (3, 1) is the last pixel of the 4 x 2 surface, so shading that stopped short of the
		// final column or row would show here.
		EXPECT_EQ(TestSupport::rgbAt(e->getScreenSurface(), 3, 1), c.pixel) << c.style;
		EXPECT_EQ(dirty(*e).size(), c.style == ThemeEngine::kShadingNone ? 0u : 1u) << c.style;
	}
}

// Shared fixture for tests that draw with a loaded theme and then look at the pixels. GoogleTest
// builds a new object for each TEST_F, so the rig, the engine pointer and the folder counter start
// afresh every time and nothing drawn in one test reaches the next.
class ThemeDrawingTest : public testing::Test {
protected:
	ThemeDrawingTest() : rig(Graphics::PixelFormat::createFormatRGB565()) {}

	// Loads a theme built from the synthetic draw data, with any extra markup placed after it. The
	// counter gives successive calls in one test their own folder names, t1, t2 and so on. The
	// engine is also kept in the fixture's pointer, which a later load in the same test may
	// replace.
	ThemeEngine &synthetic(const std::string &more = "") {
		engine = rig.load(rig.writeTheme("t" + std::to_string(++_count),
		                                 TestSupport::renderInfo(TestSupport::syntheticDrawData() + more)));
		EXPECT_TRUE(engine);
		return *engine;
	}

	// The draw data whose colour the overlay shows at (x, y); -1 for none.
	int drawDataAt(int x, int y) {
		// The overlay is read, not the screen surface, so a drawing becomes visible here only
		// after updateScreen has sent it.
		const Graphics::Surface &overlay = rig.system().overlay();
		// Compares the pixel with every id's colour in the overlay's own format and returns the
		// first match. This works only while those colours stay distinct after conversion to that
		// format.
		for (int id = 0; id < GUI::kDrawDataMAX; ++id)
			if (overlay.getPixel(x, y) == TestSupport::distinctPixel(overlay.format, id))
				return id;
		// Reached for bare overlay and also for a colour that belongs to no draw data, such as
		// that of a glyph.
		return -1;
	}

	TestSupport::ThemeRig rig;
	// Null until a theme has been loaded through synthetic() or assigned by a test. The fixture
	// never deletes it.
	ThemeEngine *engine = nullptr;

private:
	int _count = 0;
};

// A table test: each operation is drawn by itself and the overlay is then probed to see which draw
// data id painted it. The ids are written as plain numbers, so inserting or reordering draw data
// ids means updating this table.
TEST_F(ThemeDrawingTest, EachWidgetOperationPicksItsDrawData) {
	ThemeEngine &e = synthetic();
	typedef std::function<void(ThemeEngine &)> Op;
	// The rectangle is 100 x 20, so (50, 20) is well inside it. The text passed along is empty,
	// which keeps glyph pixels out of the way of the probes.
	const Common::Rect r(10, 10, 110, 30);
	const Common::U32String none;
	// A point on the overlay and the id expected there, with -1 where no draw data may have
	// painted.
	struct Probe {
		int x, y, dd;
	};
	struct Case {
		const char *what;
		Op draw;
		std::vector<Probe> probes;
	};
	using T = ThemeEngine;
	// The slider starts at x 10, so a value of 30 fills up to 40: x 20 shows the bar and x 80 the
	// trough. Right to left it fills 80 to 110 instead, and 500 is cut to the full width. The
	// scrollbar runs from y 10 to 110, so its upper button ends at row 26 and its lower one starts
	// at 110 - 17 = 93. Values outside the enums fall back to the idle button and the plain widget
	// background, while an unknown dialog kind draws nothing.
	const Case cases[] = {
	    {"button", [&](T &t) { t.drawButton(r, none); }, {{50, 20, 14}}},
	    {"button hover", [&](T &t) { t.drawButton(r, none, T::kStateHighlight); }, {{50, 20, 15}}},
	    {"button disabled", [&](T &t) { t.drawButton(r, none, T::kStateDisabled); }, {{50, 20, 16}}},
	    {"button pressed", [&](T &t) { t.drawButton(r, none, T::kStatePressed); }, {{50, 20, 17}}},
	    {"button odd state", [&](T &t) { t.drawButton(r, none, (T::WidgetStateInfo)9); }, {{50, 20, 14}}},
	    {"dropdown", [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStateEnabled, true, false); }, {{50, 20, 18}}},
	    {"dropdown hover button",
	     [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStateHighlight, true, true); },
	     {{50, 20, 19}}},
	    {"dropdown hover arrow",
	     [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStateHighlight, false, true); },
	     {{50, 20, 20}}},
	    {"dropdown disabled", [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStateDisabled, true, true); },
	     {{50, 20, 21}}},
	    {"dropdown pressed button",
	     [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStatePressed, true, false); },
	     {{50, 20, 22}}},
	    {"dropdown pressed arrow",
	     [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStatePressed, false, true); },
	     {{50, 20, 23}}},
	    {"dropdown rtl", [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStateEnabled, false, false, true); },
	     {{50, 20, 24}}},
	    {"dropdown hover rtl",
	     [&](T &t) { t.drawDropDownButton(r, 20, none, T::kStateHighlight, true, false, true); },
	     {{50, 20, 25}}},
	    {"checkbox", [&](T &t) { t.drawCheckbox(r, 4, none, false); }, {{11, 11, 33}, {100, 11, -1}}},
	    {"checkbox disabled", [&](T &t) { t.drawCheckbox(r, 4, none, false, T::kStateDisabled); }, {{11, 11, 34}}},
	    {"checkbox checked", [&](T &t) { t.drawCheckbox(r, 4, none, true); }, {{11, 11, 35}}},
	    {"checkbox checked disabled", [&](T &t) { t.drawCheckbox(r, 4, none, true, T::kStateDisabled); },
	     {{11, 11, 36}}},
	    {"checkbox rtl", [&](T &t) { t.drawCheckbox(r, 4, none, false, T::kStateEnabled, false, true); },
	     {{108, 11, 33}, {11, 11, -1}}},
	    {"radio", [&](T &t) { t.drawRadiobutton(r, 4, none, false); }, {{11, 11, 37}}},
	    {"radio checked disabled", [&](T &t) { t.drawRadiobutton(r, 4, none, true, T::kStateDisabled); },
	     {{11, 11, 38}}},
	    {"radio checked", [&](T &t) { t.drawRadiobutton(r, 4, none, true); }, {{11, 11, 39}}},
	    {"slider", [&](T &t) { t.drawSlider(r, 30, T::kStateEnabled); }, {{20, 20, 30}, {80, 20, 13}}},
	    {"slider hover", [&](T &t) { t.drawSlider(r, 30, T::kStateHighlight); }, {{20, 20, 31}}},
	    {"slider disabled", [&](T &t) { t.drawSlider(r, 30, T::kStateDisabled); }, {{20, 20, 32}}},
	    {"slider rtl", [&](T &t) { t.drawSlider(r, 30, T::kStateEnabled, true); }, {{100, 20, 30}, {20, 20, 13}}},
	    {"slider overfull", [&](T &t) { t.drawSlider(r, 500, T::kStateEnabled); }, {{10, 20, 30}, {109, 20, 30}}},
	    // A bar 16 wide: buttons 17 tall, the handle one pixel in from each side.
	    {"scrollbar",
	     [&](T &t) { t.drawScrollbar(Common::Rect(10, 10, 26, 110), 40, 20, T::kScrollbarStateNo); },
	     {{18, 26, 44}, {18, 27, 43}, {18, 93, 44}, {18, 60, 46}, {10, 60, 43}}},
	    {"scrollbar up", [&](T &t) { t.drawScrollbar(Common::Rect(10, 10, 26, 110), 40, 20, T::kScrollbarStateUp); },
	     {{18, 26, 45}, {18, 93, 44}}},
	    {"scrollbar down",
	     [&](T &t) { t.drawScrollbar(Common::Rect(10, 10, 26, 110), 40, 20, T::kScrollbarStateDown); },
	     {{18, 26, 44}, {18, 93, 45}}},
	    {"scrollbar handle",
	     [&](T &t) { t.drawScrollbar(Common::Rect(10, 10, 26, 110), 40, 20, T::kScrollbarStateSlider); },
	     {{18, 60, 47}}},
	    {"popup", [&](T &t) { t.drawPopUpWidget(r, none, 0); }, {{50, 20, 48}}},
	    {"popup hover", [&](T &t) { t.drawPopUpWidget(r, none, 0, T::kStateHighlight); }, {{50, 20, 49}}},
	    {"popup disabled", [&](T &t) { t.drawPopUpWidget(r, none, 0, T::kStateDisabled); }, {{50, 20, 50}}},
	    {"popup rtl", [&](T &t) { t.drawPopUpWidget(r, none, 0, T::kStateEnabled, true); }, {{50, 20, 51}}},
	    {"popup hover rtl", [&](T &t) { t.drawPopUpWidget(r, none, 0, T::kStateHighlight, true); }, {{50, 20, 52}}},
	    {"popup disabled rtl", [&](T &t) { t.drawPopUpWidget(r, none, 0, T::kStateDisabled, true); },
	     {{50, 20, 53}}},
	    {"dialog main", [&](T &t) { t.drawDialogBackground(r, T::kDialogBackgroundMain); }, {{50, 20, 0}}},
	    {"dialog special", [&](T &t) { t.drawDialogBackground(r, T::kDialogBackgroundSpecial); }, {{50, 20, 1}}},
	    {"dialog plain", [&](T &t) { t.drawDialogBackground(r, T::kDialogBackgroundPlain); }, {{50, 20, 2}}},
	    {"dialog tooltip", [&](T &t) { t.drawDialogBackground(r, T::kDialogBackgroundTooltip); }, {{50, 20, 4}}},
	    {"dialog default", [&](T &t) { t.drawDialogBackground(r, T::kDialogBackgroundDefault); }, {{50, 20, 3}}},
	    {"dialog odd kind", [&](T &t) { t.drawDialogBackground(r, (T::DialogBackground)5); }, {{50, 20, -1}}},
	    {"widget none", [&](T &t) { t.drawWidgetBackground(r, T::kWidgetBackgroundNo); }, {{50, 20, -1}}},
	    {"widget plain", [&](T &t) { t.drawWidgetBackground(r, T::kWidgetBackgroundPlain); }, {{50, 20, 10}}},
	    {"widget border", [&](T &t) { t.drawWidgetBackground(r, T::kWidgetBackgroundBorder); }, {{50, 20, 10}}},
	    {"widget small", [&](T &t) { t.drawWidgetBackground(r, T::kWidgetBackgroundBorderSmall); }, {{50, 20, 11}}},
	    {"widget edit", [&](T &t) { t.drawWidgetBackground(r, T::kWidgetBackgroundEditText); }, {{50, 20, 12}}},
	    {"widget slider", [&](T &t) { t.drawWidgetBackground(r, T::kWidgetBackgroundSlider); }, {{50, 20, 13}}},
	    {"widget thumb", [&](T &t) { t.drawWidgetBackground(r, T::kThumbnailBackground); }, {{50, 20, 7}}},
	    {"widget grid", [&](T &t) { t.drawWidgetBackground(r, T::kGridItemBackground); }, {{50, 20, 8}}},
	    {"widget grid hover", [&](T &t) { t.drawWidgetBackground(r, T::kGridItemHighlight); }, {{50, 20, 9}}},
	    {"widget odd", [&](T &t) { t.drawWidgetBackground(r, (T::WidgetBackground)20); }, {{50, 20, 10}}},
	    {"caret", [&](T &t) { t.drawCaret(r, false); }, {{50, 20, 54}}},
	    {"separator", [&](T &t) { t.drawLineSeparator(r); }, {{50, 20, 55}}},
	    {"selected text",
	     [&](T &t) {
		     // The string is empty, yet the selection background is still painted. The two
		     // inversion modes are told apart by its id, 5 without focus and 6 with it.
		     t.drawText(r, none, T::kStateEnabled, Graphics::kTextAlignLeft, T::kTextInversion, 0, false);
	     },
	     {{50, 20, 5}}},
	    {"focused selected text",
	     [&](T &t) {
		     t.drawText(r, none, T::kStateEnabled, Graphics::kTextAlignLeft, T::kTextInversionFocus, 0, false);
	     },
	     {{50, 20, 6}}},
	    {"tabs",
	     [&](T &t) {
		     // Two tabs 30 wide start at x 10, so tab 0 covers 10 to 40 and the active tab 1
		     // covers 40 to 70. The probe at x 80 is past both and shows what fills the rest of
		     // the row.
		     t.drawTab(r, 10, Common::Array<int>(2, 30), Common::Array<Common::U32String>(2), 1, false,
		               Graphics::kTextAlignVTop);
	     },
	     {{20, 15, 41}, {50, 15, 40}, {80, 15, 42}}},
	};
	for (const Case &c : cases) {
		// The whole redraw must leave nothing of the previous case behind. The first checkbox case
		// relies on it, as it wants (100, 11) bare just after the dropdown cases drew over the
		// same rectangle.
		TestSupport::redrawAll(e, {{"Test", [&](ThemeEngine &t) { c.draw(t); }}});
		for (const Probe &p : c.probes)
			EXPECT_EQ(drawDataAt(p.x, p.y), p.dd) << c.what << " at " << p.x << "," << p.y;
	}

	// An inverted rectangle draws nothing.
	rig.system().clearCopies();
	// Only the horizontal sides are swapped, left 50 against right 40, while top and bottom are in
	// order. The probe at (45, 15) sits between them, where a button would show if the sides were
	// exchanged and drawn.
	Common::Rect inverted;
	inverted.left = 50;
	inverted.top = 10;
	inverted.right = 40;
	inverted.bottom = 20;
	TestSupport::redrawAll(e, {{"Test", [&](ThemeEngine &t) { t.drawButton(inverted, none); }}});
	EXPECT_EQ(drawDataAt(45, 15), -1);
}

TEST_F(ThemeDrawingTest, RightToLeftTabsPackFromTheRightAndTheActiveOneKeepsItsBaseLines) {
	// Three tabs of 50 on a row of 120 from x 40: tab 2 at -30, tab 1 at 20, tab 0 at 70.
	ThemeEngine &e = synthetic();
	const Common::Rect r(40, 10, 160, 60);
	// Each tab is made active in turn, so the test shows that the active look follows the index
	// and not a position in the row.
	for (int active : {0, 1, 2}) {
		TestSupport::redrawAll(e, {{"Test", [&](ThemeEngine &t) {
			                            t.drawTab(r, 12, Common::Array<int>(3, 50), Common::Array<Common::U32String>(3),
			                                      active, true, Graphics::kTextAlignVTop);
		                            }}});
		// The middle of each tab: x 135, 85 and 35. The last is left of the row's own start at 40,
		// because tab 2 begins at 10. A right-to-left tab that overflows on the left is therefore
		// still drawn in full there. Row 15 lies within the tab strip, which is 12 high from y 10.
		const int at[] = {40 + 70 + 25, 40 + 20 + 25, 40 - 30 + 25};
		for (int tab = 0; tab < 3; ++tab)
			EXPECT_EQ(drawDataAt(at[tab], 15), tab == active ? 40 : 41) << active << " " << tab;
	}
	// A tab beyond the row's right edge is left out, the active one too.
	TestSupport::redrawAll(e, {{"Test", [&](ThemeEngine &t) {
		                            // Left to right the tabs would cover 40 to 90, 90 to 140 and
		                            // 140 to 190. The row ends at 160, so tab 2 is dropped whole
		                            // instead of being cut, even though it is the active one.
		                            t.drawTab(r, 12, Common::Array<int>(3, 50), Common::Array<Common::U32String>(3), 2,
		                                      false, Graphics::kTextAlignVTop);
	                            }}});
	EXPECT_EQ(drawDataAt(65, 15), 41);
	EXPECT_EQ(drawDataAt(115, 15), 41);
	// x 150 would be inside tab 2; showing id 42 proves that the row's filler is there instead.
	EXPECT_EQ(drawDataAt(150, 15), 42);
}

TEST_F(ThemeDrawingTest, AChildIsDrawnOverItsParentAndTheRestoreMarginClearsItsShadow) {
	// A hover button casting a shadow of 3: the idle button's restore margin covers it.
	ThemeEngine &e = *rig.load(rig.writeTheme(
	    "t", TestSupport::renderInfo("<drawdata id='plain_bg'><drawstep func='fill' fill='foreground' "
	                                 "fg_color='0,0,255'/></drawdata>"
	                                 "<drawdata id='button_idle'><drawstep func='square' fill='foreground' "
	                                 "fg_color='0,255,0'/></drawdata>"
	                                 "<drawdata id='button_hover'><drawstep func='square' fill='foreground' "
	                                 "shadow='3' fg_color='255,0,0'/></drawdata>")));
	ASSERT_NE(&e, nullptr);
	EXPECT_EQ(e.getDrawData(GUI::kDDButtonIdle)->_restoreMarginTopLeft, 0);
	// The margin belongs to the idle button, although the shadow that causes it belongs to the
	// hover state. It is one pixel more than the shadow extent of 3. The top left margin is 0
	// because the shadow falls only to the right and down.
	EXPECT_EQ(e.getDrawData(GUI::kDDButtonIdle)->_restoreMarginBottomRight, 4);
	EXPECT_EQ(e.getDrawData(GUI::kDDButtonHover)->_shadowExtent, 3);

	const Common::Rect r(20, 20, 60, 40);
	TestSupport::redrawAll(e, {{"Test", [&](ThemeEngine &t) {
		                            // The blue background fills the area around the button, so any
		                            // other colour outside the button's rectangle must be shadow.
		                            // marks() depends on this.
		                            t.drawDialogBackground(Common::Rect(0, 0, 100, 100),
		                                                   ThemeEngine::kDialogBackgroundPlain);
		                            t.drawButton(r, Common::U32String());
	                            }}});
	// What differs from the dialog's background right of and below the button.
	auto marks = [&]() {
		// Looks 8 pixels past the button's right and bottom edges, twice the restore margin of 4,
		// so remains just outside the margin would be counted too. It reads the screen surface
		// directly, so no updateScreen is needed between drawing and counting.
		int count = 0;
		for (int y = 20; y < 48; ++y)
			for (int x = 20; x < 68; ++x)
				if (!r.contains(x, y) && TestSupport::rgbAt(e.getScreenSurface(), x, y) != "0,0,255")
					++count;
		return count;
	};
	EXPECT_EQ(marks(), 0);

	// The hover state drawn alone on the screen, as a widget redraws itself.
	e.resetClipRect();
	// In the foreground pass the hover state is painted onto the screen, while the idle state only
	// restores its area from the back buffer. The two drawButton calls below take these different
	// routes.
	e.setLayerToDraw(GUI::kDrawLayerForeground);
	e.drawButton(r, Common::U32String(), ThemeEngine::kStateHighlight);
	EXPECT_EQ(TestSupport::rgbAt(e.getScreenSurface(), 30, 30), "255,0,0");
	EXPECT_GT(marks(), 0);
	// The restore covers the button grown by its margin, up to 60 + 4 = 64 and 40 + 4 = 44.
	// Restoring the bare rectangle would leave the hover shadow standing on the right and below.
	e.drawButton(r, Common::U32String(), ThemeEngine::kStateEnabled);
	EXPECT_EQ(marks(), 0);
	// The idle button itself is the back buffer's, restored.
	EXPECT_EQ(TestSupport::rgbAt(e.getScreenSurface(), 30, 30), "0,255,0");
}

TEST_F(ThemeDrawingTest, RegistrationOfDrawDataTextsAndColours) {
	ThemeEngine &e = synthetic();
	EXPECT_FALSE(e.addDrawData("no_such", false));
	// The name is matched without regard to case. Registering it again replaces the synthetic
	// steps of the caret with an empty list, as the next line checks.
	EXPECT_TRUE(e.addDrawData("CARET", true));
	EXPECT_TRUE(e.getDrawData(GUI::kDDCaret)->_steps.empty());
	// 14 is the highest text colour id that is accepted, and a lookup with an id beyond the range,
	// such as 20, yields the entry of id 0.
	EXPECT_FALSE(e.addTextColor(15, 1, 2, 3));
	EXPECT_TRUE(e.addTextColor(14, 1, 2, 3));
	EXPECT_EQ(e.getTextColorData(20), e.getTextColorData(0));
	EXPECT_EQ(e.getTextColorData(14)->b, 3);
	// Of the three calls the first is refused for its text data id and the second for its colour
	// id, which is one past the last. The third differs only in having both in range.
	EXPECT_FALSE(e.addTextData("caret", GUI::kTextDataNone, GUI::kTextColorNormal, Graphics::kTextAlignLeft,
	                           Graphics::kTextAlignVTop));
	EXPECT_FALSE(e.addTextData("caret", GUI::kTextDataDefault, GUI::kTextColorMAX, Graphics::kTextAlignLeft,
	                           Graphics::kTextAlignVTop));
	EXPECT_TRUE(e.addTextData("caret", GUI::kTextDataDefault, GUI::kTextColorNormal, Graphics::kTextAlignLeft,
	                          Graphics::kTextAlignVTop));
	int red = -1, green = -1, blue = -1;
	// The caret's steps were emptied above, and 56 is outside the range of draw data ids.
	EXPECT_FALSE(e.getDrawDataTextColor(GUI::kDDCaret, red, green, blue));
	EXPECT_FALSE(e.getDrawDataTextColor(56, red, green, blue));
	EXPECT_FALSE(e.getDrawDataTextColor(GUI::kDDButtonIdle, red, green, blue));

	// Areas: the extended area of a background grows by its bevel and shadow.
	engine = rig.load(rig.writeTheme(
	    "bevel", TestSupport::renderInfo("<drawdata id='plain_bg'><drawstep func='bevelsq' bevel='2' shadow='3' "
	                                     "bg_color='1,2,3'/></drawdata>")));
	ASSERT_TRUE(engine);
	// The left and top edges move out by the bevel, 10 - 2 = 8. The right and bottom edges move by
	// 6, one more than bevel 2 and shadow 3 together, from 20 to 26.
	EXPECT_EQ(engine->getDialogBackgroundArea(ThemeEngine::kDialogBackgroundPlain, Common::Rect(10, 10, 20, 20)),
	          Common::Rect(8, 8, 26, 26));
	// This theme defines only the plain background, so the main one has no extent to report and an
	// empty rectangle comes back.
	EXPECT_EQ(engine->getDialogBackgroundArea(ThemeEngine::kDialogBackgroundMain, Common::Rect(10, 10, 20, 20)),
	          Common::Rect());
	EXPECT_TRUE(engine->getDrawDataTextColor(GUI::kDDPlainColorBackground, red, green, blue));
	EXPECT_EQ(blue, 3);
}

TEST_F(ThemeDrawingTest, TextTakesItsColourFromFontColourInversionAndState) {
	// Each text colour its own: red is the id times 16.
	std::string colours;
	// The added 8 puts red in the middle of its step of 16, so dividing by 16 recovers the id
	// despite the rounding of a 565 overlay. Id 5 is written as 88, comes back as 90, and 90 / 16
	// is 5. Green and blue of 8 survive that format unchanged, which makes them usable as a marker
	// for text pixels.
	for (int id = 0; id < GUI::kTextColorMAX; ++id)
		colours += std::string("<text_color id='") + GUI::kTextColorDefaults[id].name + "' color='" +
		           std::to_string(id * 16 + 8) + ",8,8'/>";
	const std::string folder = rig.writeTheme(
	    "t", TestSupport::renderInfo(
	             "<fonts><font id='text_default' file='tiny.bdf' point_size='8'><language id='*'/></font>" + colours +
	             "</fonts>" + TestSupport::syntheticDrawData()));
	// The font must be in the theme's folder before rig.load, since the markup refers to it by
	// file name.
	TestSupport::writeFile(folder + "/tiny.bdf", TestSupport::tinyBdfFont());
	ThemeEngine *e = rig.load(folder);
	ASSERT_TRUE(e);
	using T = ThemeEngine;
	struct Case {
		T::FontColor color;
		T::TextInversionState inverted;
		T::WidgetStateInfo state;
		int expected; // -1: no text
	};
	// Each font colour has its own ids for normal, inverted, hover and disabled, except that a
	// disabled override borrows 7 from the alternate colour. Inversion wins over the state: the
	// second case is disabled as well as selected and still expects 1, not 3. Pressed text looks
	// like enabled text, and an unknown font colour draws nothing at all.
	const Case cases[] = {
	    {T::kFontColorNormal, T::kTextInversionNone, T::kStateEnabled, 0},
	    {T::kFontColorNormal, T::kTextInversion, T::kStateDisabled, 1},
	    {T::kFontColorNormal, T::kTextInversionNone, T::kStateHighlight, 2},
	    {T::kFontColorNormal, T::kTextInversionNone, T::kStateDisabled, 3},
	    {T::kFontColorNormal, T::kTextInversionNone, T::kStatePressed, 0},
	    {T::kFontColorAlternate, T::kTextInversionNone, T::kStateEnabled, 4},
	    {T::kFontColorAlternate, T::kTextInversionFocus, T::kStateEnabled, 5},
	    {T::kFontColorAlternate, T::kTextInversionNone, T::kStateHighlight, 6},
	    {T::kFontColorAlternate, T::kTextInversionNone, T::kStateDisabled, 7},
	    {T::kFontColorOverride, T::kTextInversionNone, T::kStateEnabled, 8},
	    {T::kFontColorOverride, T::kTextInversion, T::kStateEnabled, 9},
	    {T::kFontColorOverride, T::kTextInversionNone, T::kStateHighlight, 10},
	    {T::kFontColorOverride, T::kTextInversionNone, T::kStateDisabled, 7},
	    {(T::FontColor)3, T::kTextInversionNone, T::kStateEnabled, -1},
	};
	const Common::Rect r(10, 10, 110, 30);
	for (const Case &c : cases) {
		TestSupport::redrawAll(*e, {{"Test", [&](ThemeEngine &t) {
			                             t.drawText(r, Common::U32String("II"), c.state, Graphics::kTextAlignLeft,
			                                        c.inverted, 0, false, T::kFontStyleDefault, c.color);
		                             }}});
		// A set folds the many pixels of one glyph into a single entry, so the match below also
		// fails if a second text colour appears anywhere in the rectangle.
		std::set<std::string> inks;
		const Graphics::Surface &overlay = rig.system().overlay();
		for (int y = r.top; y < r.bottom; ++y)
			for (int x = r.left; x < r.right; ++x) {
				uint8 a, red, green, blue;
				overlay.format.colorToARGB(overlay.getPixel(x, y), a, red, green, blue);
				// Only text colours carry 8 in both green and blue, so the selection background
				// and untouched overlay are left out.
				if (green == 8 && blue == 8)
					inks.insert(std::to_string(red / 16));
			}
		if (c.expected < 0)
			EXPECT_THAT(inks, IsEmpty());
		else
			EXPECT_THAT(inks, ElementsAre(std::to_string(c.expected)))
			    << c.color << " " << c.inverted << " " << c.state;
	}

	// In the background pass no text is drawn, nor its selection.
	rig.system().clearOverlay();
	e->drawToScreen();
	e->setLayerToDraw(GUI::kDrawLayerBackground);
	// The screen is the active surface and a selection is asked for, so it is the layer alone that
	// has to keep both the text and its background from being drawn and marked.
	e->drawText(r, Common::U32String("II"), T::kStateEnabled, Graphics::kTextAlignLeft, T::kTextInversion, 0, false);
	EXPECT_THAT(dirty(*e), IsEmpty());
}

TEST_F(ThemeDrawingTest, AMissingTextColourDrawsBlackAndWarnsOnce) {
	const std::string folder = rig.writeTheme(
	    "t", TestSupport::renderInfo(
	             "<fonts><font id='text_default' file='tiny.bdf' point_size='8'><language id='*'/></font></fonts>" +
	             TestSupport::syntheticDrawData()));
	TestSupport::writeFile(folder + "/tiny.bdf", TestSupport::tinyBdfFont());
	ThemeEngine *e = rig.load(folder);
	ASSERT_TRUE(e);
	// Messages from loading are dropped here, so the expectation below sees only what the drawing
	// reports.
	rig.clearLog();
	// Three full redraws ask for the missing colour each time, yet one warning is expected, so the
	// engine has to remember that it has already reported it.
	for (int i = 0; i < 3; ++i)
		TestSupport::redrawAll(
		    *e, {{"Test", [&](ThemeEngine &t) {
			          t.drawDialogBackground(Common::Rect(0, 0, 120, 40), ThemeEngine::kDialogBackgroundPlain);
			          t.drawText(Common::Rect(10, 10, 110, 30), Common::U32String("I"), ThemeEngine::kStateEnabled,
			                     Graphics::kTextAlignLeft, ThemeEngine::kTextInversionNone, 0, false);
		          }}});
	EXPECT_THAT(rig.warnings(),
	            ElementsAre("Missing text color 'color_normal' in theme 't-unpacked', drawing it black"));
	// The dialog background was painted under the text in each redraw, so the text area is not
	// left at whatever the surface held before, and black found there comes from the glyphs.
	int black = 0;
	for (int y = 10; y < 30; ++y)
		for (int x = 10; x < 110; ++x)
			black += TestSupport::rgbAt(e->getScreenSurface(), x, y) == "0,0,0";
	EXPECT_GT(black, 0);
}

} // namespace

namespace {

TEST_F(ThemeDrawingTest, ACharacterStaysInsideItsAreaAndFontsFallBack) {
	const std::string folder = rig.writeTheme(
	    "t", TestSupport::renderInfo("<fonts><font id='text_default' file='tiny.bdf' point_size='8'>"
	                                 "<language id='*'/></font><text_color id='color_normal' color='255,0,0'/>"
	                                 "</fonts>"));
	TestSupport::writeFile(folder + "/tiny.bdf", TestSupport::tinyBdfFont());
	ThemeEngine *e = rig.load(folder);
	ASSERT_TRUE(e);
	// Styles the theme gave no font draw with the default text's or the engine's own.
	EXPECT_TRUE(e->getFont(ThemeEngine::kFontStyleTooltip));
	EXPECT_TRUE(e->getFont(ThemeEngine::kFontStyleConsole));

	// The character is drawn directly on the screen in the foreground layer, with no back buffer
	// involved, so the surface can be examined at once.
	e->drawToScreen();
	e->resetClipRect();
	e->setLayerToDraw(GUI::kDrawLayerForeground);
	// The glyph is a 5 x 7 box; its area only 3 x 3.
	e->drawChar(Common::Rect(20, 20, 23, 23), 'A', e->getFont(), GUI::kTextColorNormal);
	// The searched square reaches from 16 to 32. A full glyph starting at 20 would end at x 25 and
	// y 27, so every pixel that spilled over the 3 x 3 area would be counted as outside.
	int inside = 0, outside = 0;
	for (int y = 16; y < 32; ++y)
		for (int x = 16; x < 32; ++x) {
			const bool red = TestSupport::rgbAt(e->getScreenSurface(), x, y) == "255,0,0";
			(x >= 20 && x < 23 && y >= 20 && y < 23 ? inside : outside) += red;
		}
	EXPECT_GT(inside, 0);
	EXPECT_EQ(outside, 0);
	// The marked rectangle is the character's area, not the larger box of the glyph, and it is the
	// only entry.
	EXPECT_EQ(dirty(*e), std::vector<Common::Rect>{Common::Rect(20, 20, 23, 23)});
}

} // namespace

namespace {

// After the copy to the screen the two surfaces share the back buffer's pixels until either
// changes; what the overlay shows must be what plain copies would give. Observed through the
// overlay only (reading a surface would settle the sharing first).
TEST_F(ThemeDrawingTest, TheBackBufferKeepsItsPictureWhileTheScreenSharesIt) {
	ThemeEngine &e = synthetic();
	// Three areas that do not touch. The third gets its button only in the second background pass,
	// so until then it shows the dialog background.
	const Common::Rect near(10, 10, 40, 30), far(200, 150, 240, 170), late(300, 300, 340, 320);
	// Repeats the dialog's background pass: draw into the back buffer, make the screen active,
	// copy, then leave the engine in the foreground layer. The order matters, as the drawButton
	// calls that follow expect the screen as their target and a fresh back buffer to restore from.
	auto backgroundPass = [&](const std::vector<Common::Rect> &buttons) {
		e.drawToBackbuffer();
		e.resetClipRect();
		e.setLayerToDraw(GUI::kDrawLayerBackground);
		for (const Common::Rect &r : buttons)
			e.drawButton(r, Common::U32String());
		e.drawToScreen();
		e.copyBackBufferToScreen();
		e.setLayerToDraw(GUI::kDrawLayerForeground);
		// The copy marks nothing; the dialog's redraw covers the screen.
		e.addDirtyRect(Common::Rect(0, 0, 640, 480));
	};
	// Sends what is pending to the overlay and then reads a point 2 pixels inside the corner. No
	// surface is read, so the shared state under test is left as it is.
	auto at = [&](const Common::Rect &r) {
		e.updateScreen();
		return drawDataAt(r.left + 2, r.top + 2);
	};

	e.clearAll();
	e.drawToBackbuffer();
	e.resetClipRect();
	e.setLayerToDraw(GUI::kDrawLayerBackground);
	// The dialog background is painted once here and not inside backgroundPass. The second pass
	// draws only one button, so all else that shows afterwards must have survived in the back
	// buffer.
	e.drawDialogBackground(Common::Rect(0, 0, 640, 480), ThemeEngine::kDialogBackgroundPlain);
	backgroundPass({near, far});
	// The foreground pass over one button; the other keeps the back buffer's idle state.
	e.drawButton(near, Common::U32String(), ThemeEngine::kStateHighlight);
	EXPECT_EQ(at(near), GUI::kDDButtonHover);
	EXPECT_EQ(at(far), GUI::kDDButtonIdle);
	EXPECT_EQ(at(late), GUI::kDDPlainColorBackground);

	// Back to idle: the restore finds the idle button under the hover state.
	e.drawButton(near, Common::U32String(), ThemeEngine::kStateEnabled);
	EXPECT_EQ(at(near), GUI::kDDButtonIdle);
	// Hover again, then a redraw of the top dialog only: the back buffer, drawn into where the
	// screen held its pixels, gets a third button, and keeps the first two.
	e.drawButton(far, Common::U32String(), ThemeEngine::kStatePressed);
	EXPECT_EQ(at(far), GUI::kDDButtonPressed);
	backgroundPass({late});
	EXPECT_EQ(at(late), GUI::kDDButtonIdle);
	EXPECT_EQ(at(far), GUI::kDDButtonIdle);
	// Hover followed by idle forces a restore of this area after the back buffer was drawn into a
	// second time, which shows that the earlier button is still intact there.
	e.drawButton(far, Common::U32String(), ThemeEngine::kStateHighlight);
	e.drawButton(far, Common::U32String(), ThemeEngine::kStateEnabled);
	e.drawButton(late, Common::U32String(), ThemeEngine::kStateEnabled);
	EXPECT_EQ(at(far), GUI::kDDButtonIdle);
	EXPECT_EQ(at(late), GUI::kDDButtonIdle);
	EXPECT_EQ(at(near), GUI::kDDButtonIdle);

	// The surfaces themselves, settled: the back buffer holds the background pass only.
	const Graphics::ManagedSurface &back = e.getBackBuffer();
	// Reading a surface settles the sharing, so this comes after all the overlay checks. The
	// colours are computed in the back buffer's own format, which need not be the overlay's, and
	// (5, 5) lies outside all three buttons.
	EXPECT_EQ(back.getPixel(far.left + 2, far.top + 2), TestSupport::distinctPixel(back.format, GUI::kDDButtonIdle));
	EXPECT_EQ(back.getPixel(5, 5), TestSupport::distinctPixel(back.format, GUI::kDDPlainColorBackground));
}

// A debug frame's name may reach below a flat frame, into tiles the frame does not touch: a
// restore of the whole screen takes it off there too.
TEST_F(ThemeDrawingTest, ARestoreTakesOffADebugFrameWhoseNameReachesPastItsFrame) {
	ThemeEngine &e = synthetic();
	e.clearAll();
	e.drawToBackbuffer();
	e.resetClipRect();
	e.setLayerToDraw(GUI::kDrawLayerBackground);
	e.drawDialogBackground(Common::Rect(0, 0, 640, 480), ThemeEngine::kDialogBackgroundPlain);
	e.drawToScreen();
	e.copyBackBufferToScreen();
	e.setLayerToDraw(GUI::kDrawLayerForeground);
	// Two lines high, just above the edge between two rows of tiles.
	const Common::Rect frame(8, 12, 200, 14);
	e.drawDebugFrame("MMMMMMMM", frame);
	// The restore covers everything, not just the frame's rectangle, so remains of the name
	// further down must go as well. A record of changed tiles that counted only the frame would
	// miss them.
	e.restoreBackground(Common::Rect(0, 0, 640, 480));
	e.updateScreen();
	int marked = 0;
	// Scans 32 rows from the top of the frame, y 12 to 43, although the frame itself ends at 14,
	// in order to take in the rows where the name may have been written.
	for (int y = frame.top; y < frame.top + 32; ++y)
		for (int x = frame.left; x <= frame.right; ++x)
			marked += drawDataAt(x, y) != GUI::kDDPlainColorBackground;
	EXPECT_EQ(marked, 0);
}

} // namespace
