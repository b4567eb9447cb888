// The rich text widget: its scroll bar, wheel and drag only over a long page, web links on
// release, the fonts by GUI language, the layout kept over a height change, the spring-back.
#include "gui/support/gui_test_kit.h"

#include "common/translation.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/window_manager.h"
#include "graphics/managed_surface.h"
#include "gui/support/translation_fixture.h"
#include "gui/theme-eval.h"
#include "gui/widgets/richtext.h"
#include "gui/widgets/scrollbar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using TestSupport::RecordingDialog;

namespace {

// Drives one rich text widget inside a recording dialog with made-up mouse, wheel and clock
// events, then compares its scroll offset, scroll bar, drawn surfaces and opened links. TextRig
// lays the page out and draws it before a test sends any event, because the text object and its
// picture exist only after drawing. Dragging moves the offset at once, while the wheel and the
// spring-back need settle() to run the clock. The pages come from longPage, whose blank lines make
// each line a paragraph, so the line count decides whether the page overflows the view.
Common::U32String longPage(int lines) {
	Common::String s;
	for (int i = 0; i < lines; ++i)
		s += Common::String::format("Line %d of the page.\n\n", i);
	return Common::U32String(s);
}

// A widget at (10, 10), 300 x 200, drawn once so that its text is laid out.
struct TextRig {
	// Members are built in this order and destroyed in reverse, so the GUI exists before the
	// dialog and outlives it.
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 400, 300};
	GUI::RichTextWidget *text;

	explicit TextRig(const Common::U32String &page, int w = 300, int h = 200) {
		dialog.open();
		text = new GUI::RichTextWidget(&dialog, 10, 10, w, h, page);
		// Layout comes before drawing, so a test can read macText() and renderedText() straight
		// after construction.
		text->reflowLayout();
		text->draw();
	}
	~TextRig() { dialog.close(); }
	// Each step is 16 ms and handles one tickle, until the dialog no longer names the text as its
	// tickle widget. The limit of 1000 steps (16 simulated seconds) ends the loop even if the
	// movement never stops, and leaves the failure to the caller's checks.
	void settle() {
		for (int i = 0; i < 1000 && dialog.getTickleWidget() == text; ++i) {
			rig.clock().advance(16);
			dialog.handleTickle();
		}
	}
	// A point of the dialog over the first place of the text that links to url.
	bool findLink(const char *url, int &x, int &y) {
		// Tries every second pixel, row by row, over the top 120 rows and the left 250 columns, so
		// a link further down is not found. No scroll offset is added, so the point is meant for a
		// page that is still at its top.
		Graphics::MacText *t = text->macText();
		for (int ty = 0; ty < 120; ty += 2)
			for (int tx = 0; tx < 250; tx += 2)
				if (t->getMouseLink(tx, ty).encode() == url) {
					// Text coordinates become dialog coordinates by adding the widget's origin
					// (10) and the inner margin: a hit at tx 20 gives x = 30 plus the margin.
					x = 10 + tx + innerMargin();
					y = 10 + ty + innerMargin();
					return true;
				}
		return false;
	}
	// Read from the theme rather than fixed here, so the expectations follow a changed margin; 0
	// applies if the theme has no such variable.
	int innerMargin() const { return g_gui.xmlEval()->getVar("Globals.RichTextWidget.InnerMargin", 0); }
};

TEST(RichTextTest, AShortPageHasNoBarAndIgnoresTheWheelAndDrags) {
	TextRig r(Common::U32String("## Title\n\nOne short line."));
	ASSERT_NE(r.text->macText(), nullptr);
	// A positive height shows that the text was laid out, so the bar is hidden because the page is
	// short and not because it is empty.
	EXPECT_GT(r.text->textHeight(), 0);
	EXPECT_FALSE(r.text->scrollBar()->isVisible());
	r.dialog.handleMouseWheel(100, 100, 1);
	// With nothing to scroll, the wheel must not even start a movement: no widget asks for
	// tickles.
	EXPECT_EQ(r.dialog.getTickleWidget(), nullptr);
	// The drag covers 100 pixels, far more than the six that start one on a long page, so only the
	// missing overflow can hold it back.
	r.dialog.handleMouseDown(100, 150, 1, 1);
	r.dialog.handleMouseMoved(100, 50, 1);
	r.dialog.handleMouseUp(100, 50, 1, 1);
	EXPECT_EQ(r.text->scrolledY(), 0);
	EXPECT_FALSE(r.text->isDragging());
}

TEST(RichTextTest, ADragStartsAtSixPixelsAndScrollsByTheWholeDistance) {
	struct Case {
		int move;
		bool drags;
		int scrolled;
	} cases[] = {{5, false, 0}, {6, true, 6}, {40, true, 40}};
	// Each case builds its own rig, so the offset starts at 0 every time.
	for (const Case &c : cases) {
		SCOPED_TRACE(c.move);
		TextRig r(longPage(60));
		ASSERT_TRUE(r.text->scrollBar()->isVisible());
		r.dialog.handleMouseDown(100, 150, 1, 1);
		// Moving the pointer up raises the offset. The six pixels that start the drag are not
		// lost: from 150 to 144 the page scrolls by 6, not by 0 or 1.
		r.dialog.handleMouseMoved(100, 150 - c.move, 1);
		EXPECT_EQ(r.text->isDragging(), c.drags);
		EXPECT_EQ(r.text->scrolledY(), c.scrolled);
		// The bar counts in pixels of text, so its position equals the offset.
		EXPECT_EQ(r.text->scrollBar()->_currentPos, c.scrolled);
		r.dialog.handleMouseUp(100, 150 - c.move, 1, 1);
		EXPECT_FALSE(r.text->isDragging());
	}
}

TEST(RichTextTest, TheWheelScrollsALongPageThroughTheScroller) {
	TextRig r(longPage(60));
	// The notch hands the movement to the tickles, so the offset is read only after settle() has
	// run them all.
	r.dialog.handleMouseWheel(100, 100, 1);
	EXPECT_EQ(r.dialog.getTickleWidget(), r.text);
	r.settle();
	EXPECT_GT(r.text->scrolledY(), 0);
	EXPECT_EQ(r.dialog.getTickleWidget(), nullptr) << "the widget gives tickling back once still";
}

TEST(RichTextTest, OnlyWebLinksOpenAndNeverAfterADrag) {
	Common::String page = "[lower](https://www.vantrel.org/)\n\n[upper](HTTP://BUGS.VANTREL.ORG/)\n\n"
	                      "[mail](mailto:someone@vantrel.org)\n\n[ftp](ftp://vantrel.org/)\n\n";
	// The 40 extra lines make the page overflow; on a page that fits, the drag at the end would be
	// ignored.
	TextRig r(Common::U32String(page) + longPage(40));
	struct Case {
		const char *url;
		bool opens;
	} cases[] = {{"https://www.vantrel.org/", true},
	             {"HTTP://BUGS.VANTREL.ORG/", true},
	             {"mailto:someone@vantrel.org", false},
	             {"ftp://vantrel.org/", false}};
	// Counts the links that should have opened so far: 1, 2, 2, 2 over the four cases. Comparing
	// the total after each click catches a missing opening as well as an unwanted one.
	size_t opened = 0;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.url);
		int x, y;
		ASSERT_TRUE(r.findLink(c.url, x, y));
		r.dialog.handleMouseDown(x, y, 1, 1);
		r.dialog.handleMouseUp(x, y, 1, 1);
		opened += c.opens;
		// ASSERT rather than EXPECT, so that back() below is not reached with an empty list.
		ASSERT_EQ(r.rig.system().openedUrls().size(), opened);
		if (c.opens)
			EXPECT_EQ(r.rig.system().openedUrls().back(), c.url);
	}
	// A drag that ends over a link scrolls and opens nothing.
	int x, y;
	ASSERT_TRUE(r.findLink("https://www.vantrel.org/", x, y));
	// The press lands 60 pixels below the link's place and moves up in two steps of 30, each
	// beyond the threshold, so the release ends a drag and the count stays at 2.
	r.dialog.handleMouseDown(x, y + 60, 1, 1);
	r.dialog.handleMouseMoved(x, y + 30, 1);
	r.dialog.handleMouseMoved(x, y, 1);
	r.dialog.handleMouseUp(x, y, 1, 1);
	EXPECT_EQ(r.rig.system().openedUrls().size(), opened);
	r.settle();
}

// The contrast of two colours as the accessibility guidelines measure it (1 to 21).
double contrast(uint8 r1, uint8 g1, uint8 b1, uint8 r2, uint8 g2, uint8 b2) {
	// Relative luminance: each channel is first turned from its sRGB encoding into linear light,
	// then weighted. The weights add up to 1, so black gives 0 and white gives 1.
	auto lum = [](uint8 r, uint8 g, uint8 b) {
		auto lin = [](uint8 c) {
			const double v = c / 255.0;
			return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
		};
		return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
	};
	// The lighter colour goes on top, so the order of the arguments does not matter. White on
	// black gives 1.05 / 0.05 = 21, and equal colours give 1.
	double a = lum(r1, g1, b1), b = lum(r2, g2, b2);
	if (a < b)
		std::swap(a, b);
	return (a + 0.05) / (b + 0.05);
}

TEST(RichTextTest, ALinkReadsWellOnThePage) {
	TextRig r(Common::U32String("[the site](https://www.vantrel.org/)"));
	const Graphics::ManagedSurface *page = r.text->renderedText();
	ASSERT_NE(page, nullptr);
	uint8 a, pr, pg, pb;
	// The bottom right pixel stands for the background, which holds as long as the short text does
	// not reach that corner.
	page->format.colorToARGB(page->getPixel(page->w - 1, page->h - 1), a, pr, pg, pb);
	// Every pixel of the link (the only text) stands out from the page.
	int ink = 0;
	// Starts at the highest possible contrast and can only fall. A page without ink would leave it
	// at 21 and pass, which is why the ink count is checked too.
	double worst = 21;
	for (int y = 0; y < page->h; ++y)
		for (int x = 0; x < page->w; ++x) {
			uint8 cr, cg, cb;
			page->format.colorToARGB(page->getPixel(x, y), a, cr, cg, cb);
			if (cr == pr && cg == pg && cb == pb)
				continue;
			++ink;
			worst = std::min(worst, contrast(cr, cg, cb, pr, pg, pb));
		}
	EXPECT_GT(ink, 20);
	// 4.5 is the usual accessibility minimum for text of normal size.
	EXPECT_GE(worst, 4.5) << "page " << (int)pr << "," << (int)pg << "," << (int)pb;
}

TEST(RichTextTest, TheTooltipIsTheLinkUnderThePointer) {
	TextRig r(Common::U32String("Go to [the site](https://www.vantrel.org/) now.\n\nPlain words."));
	int x, y;
	ASSERT_TRUE(r.findLink("https://www.vantrel.org/", x, y));
	// The tooltip call takes coordinates relative to the widget, so the widget's origin is taken
	// off the dialog point again.
	r.text->handleTooltipUpdate(x - 10, y - 10);
	EXPECT_EQ(r.text->getTooltip().encode(), "https://www.vantrel.org/");
	// Away from the link the tooltip must become empty and not keep the last address.
	r.text->handleTooltipUpdate(5, 150);
	EXPECT_TRUE(r.text->getTooltip().empty());
}

TEST(RichTextTest, TheFontFollowsTheGuiLanguage) {
	{
		TextRig r(Common::U32String("Hello"));
		EXPECT_EQ(r.text->fontId(), 2) << "English keeps the default font";
	}
	// The first rig lives in its own block, so it is gone before this one is set up.
	TestSupport::GuiRig rig;
	TestSupport::TranslationFixture ja("ja", {{"Hello", "Konnichiwa"}});
	if (!ja.ready())
		GTEST_SKIP() << "python3 not installed";
	RecordingDialog dialog(0, 0, 400, 300);
	dialog.open();
	// Created after the fixture, so both the translated string and the choice of font see Japanese
	// as the GUI language.
	GUI::RichTextWidget *text = new GUI::RichTextWidget(&dialog, 10, 10, 300, 200, _("Hello"));
	text->reflowLayout();
	text->draw();
	Graphics::MacFontManager *fonts = g_gui.getWindowManager()->_fontMan;
	const int regular = fonts->getFontIdByName("NotoSansJP-Regular.otf");
	EXPECT_GE(regular, 100) << "a free id of its own";
	EXPECT_EQ(fonts->getFontIdByName("NotoSansJP-Bold.otf"), regular + 1);
	EXPECT_EQ(fonts->getFontIdByName("NotoSans-Regular.ttf"), 1) << "unknown: only the Japanese family";
	EXPECT_EQ(text->fontId(), regular);
	EXPECT_GT(text->textHeight(), 0) << "the named fonts fall back to the GUI's big font";
	dialog.close();
}

TEST(RichTextTest, AHeightChangeKeepsTheLayoutAndAWidthChangeWrapsAnew) {
	TextRig r(longPage(60));
	// These pointers are compared by identity: the same objects after reflowLayout() mean that the
	// text was neither wrapped nor rendered again.
	Graphics::MacText *laidOut = r.text->macText();
	const Graphics::ManagedSurface *rendered = r.text->renderedText();
	r.text->setSize(300, 150);
	r.text->reflowLayout();
	EXPECT_EQ(r.text->macText(), laidOut);
	EXPECT_EQ(r.text->renderedText(), rendered);
	ASSERT_NE(r.text->page(), nullptr);
	// The view is the widget's height less the margin above and below, and the bar's page size
	// must match it.
	EXPECT_EQ(r.text->page()->h, 150 - 2 * r.innerMargin());
	EXPECT_EQ(r.text->scrollBar()->_entriesPerPage, 150 - 2 * r.innerMargin());

	r.text->setSize(200, 150);
	r.text->reflowLayout();
	// A new width makes the old line breaks useless, so the reflow drops the text and the next
	// draw builds it again.
	EXPECT_EQ(r.text->macText(), nullptr);
	r.text->markAsDirty();
	r.text->draw();
	ASSERT_NE(r.text->macText(), nullptr);
	ASSERT_NE(r.text->renderedText(), nullptr);
	EXPECT_EQ(r.text->renderedText()->w, r.text->page()->w);
	// The margins take their share, so the text area is narrower than the widget.
	EXPECT_LT(r.text->page()->w, 200);
}

TEST(RichTextTest, TheSpringBackAboveTheTopDrawsTheTextShiftedDown) {
	TextRig r(longPage(60));
	const Graphics::ManagedSurface *page = r.text->page();
	ASSERT_NE(page, nullptr);
	// The first text row of the page when the view is at the top.
	auto firstInkRow = [&]() {
		// The background is sampled on each call, from the corner that the text is taken not to
		// reach; -1 means that no row has ink.
		const uint32 background = page->getPixel(page->w - 1, page->h - 1);
		for (int y = 0; y < page->h; ++y)
			for (int x = 0; x < page->w; ++x)
				if (page->getPixel(x, y) != background)
					return y;
		return -1;
	};
	const int atTop = firstInkRow();
	ASSERT_GE(atTop, 0);
	// Pulled 20 pixels down past the top.
	r.dialog.handleMouseDown(100, 60, 1, 1);
	r.dialog.handleMouseMoved(100, 80, 1);
	ASSERT_LT(r.text->scrolledY(), 0);
	// The offset is read back instead of being taken as 20, because the pull past an end need not
	// follow the pointer one to one.
	const int overscroll = -r.text->scrolledY();
	// The page surface changes only when drawn, so this must come before the rows are compared.
	r.text->draw();
	EXPECT_EQ(firstInkRow(), atTop + overscroll);
	r.dialog.handleMouseUp(100, 80, 1, 1);
	r.settle();
	EXPECT_EQ(r.text->scrolledY(), 0);
}

TEST(RichTextTest, APageBeyondTheHighestOffsetIsCutWithANote) {
	TextRig r(longPage(5000));
	EXPECT_TRUE(r.text->wasCut());
	EXPECT_EQ(r.text->textHeight(), (int)GUI::RichTextWidget::kMaxPageHeight);
	// Dragged far down, the view stops at the end of the page.
	r.dialog.handleMouseDown(100, 200, 1, 1);
	// The first move, from 200 to 194, is exactly the six pixels that start a drag. Ten more of
	// 4000 each bring the pointer to -39806.
	for (int y = 194; y > -40000; y -= 4000)
		r.dialog.handleMouseMoved(100, y, 1);
	r.dialog.handleMouseUp(100, -39000, 1, 1);
	r.settle();
	// The highest offset is the text height less one view, so the last row of the page ends at the
	// bottom of the view.
	EXPECT_EQ(r.text->scrolledY(), r.text->textHeight() - r.text->scrollBar()->_entriesPerPage);
	r.text->draw();
}

} // namespace
