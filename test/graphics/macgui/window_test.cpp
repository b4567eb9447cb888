/*
 * Builds windows through a manager, feeds them made-up mouse events and checks the geometry, hit
 * tests, callbacks, dirty rectangles and warnings that result. Events go to the manager, which
 * passes them on, and the tests then read the window's own state. Closing takes a click and then a
 * draw, so the order of those calls matters. Where a test sets a bundle, it does so before making
 * the manager meant to use it. Three tests repeat over kDepths with a fresh manager for each
 * depth.
 */
#include "graphics/macgui/widget.h"
#include "graphics/macgui/window.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

using namespace Graphics::MacGUIConstants;

namespace {

using MacGuiTest::kDepths;
using MacGuiTest::mouseEvent;

class MacWindowTest : public MacGuiTest::MacGuiFixture {};

TEST_F(MacWindowTest, AWidgetsRectangleCountsBorderGutterAndShadow) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		// The last three numbers are border 1, gutter 2 and shadow 3. The width grows by 2 * 1 + 2
		// * 2 + 3 = 9 to 109 and the height by 2 * 1 + 2 + 3 = 7 to 57, so the gutter counts twice
		// across but once down.
		Graphics::MacWidget widget(nullptr, 10, 20, 100, 50, wm.get(), false, 1, 2, 3);
		EXPECT_EQ(widget.getDimensions(), Common::Rect(10, 20, 119, 77));
		EXPECT_EQ(widget.getSurface()->w, 109);
		EXPECT_EQ(widget.getSurface()->h, 57);
	}
}

TEST_F(MacWindowTest, AWindowWithoutOffsetsIsFramedBy17AndNeverSmallerThan70) {
	setBundle(""); // no pictures, no offsets
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		Graphics::MacWindow *w = wm->addWindow(false, true, false);
		w->move(100, 100);
		// 50 is below the minimum, so both sides become 70. The frame takes 17 from each side,
		// which leaves 117 to 153, and the surface is 36 wide because it holds the content without
		// the frame.
		w->resize(50, 50);
		EXPECT_EQ(w->getDimensions(), Common::Rect(100, 100, 170, 170));
		EXPECT_EQ(w->getInnerDimensions(), Common::Rect(117, 117, 153, 153));
		EXPECT_EQ(w->getSurface()->w, 36);
	}
}

TEST_F(MacWindowTest, DraggingTheResizeBoxStopsAtTheMinimum) {
	for (const auto &depth : kDepths) {
		SCOPED_TRACE(depth.name);
		auto wm = makeManager(depth.format);
		Graphics::MacWindow *w = wm->addWindow(false, true, false);
		w->setBorderType(0);
		w->setTitle("Notes");
		w->setDimensions(Common::Rect(100, 100, 300, 250));
		wm->draw();
		// Without a resize box of its own the frame's bottom-right corner serves.
		const Common::Rect inner = w->getInnerDimensions();
		// right and bottom are exclusive, so this is the first point diagonally outside the
		// content.
		Common::Event down = mouseEvent(Common::EVENT_LBUTTONDOWN, inner.right, inner.bottom);
		wm->processEvent(down);
		ASSERT_TRUE(w->isBeingResized());
		// The mouse goes beyond the window's top-left corner at 100, 100, so without a floor the
		// size asked for would be negative.
		Common::Event drag = mouseEvent(Common::EVENT_MOUSEMOVE, 0, 0);
		wm->processEvent(drag);
		EXPECT_EQ(w->getDimensions().width(), 70) << "68 is the mouse's floor, 70 the window's";
		EXPECT_EQ(w->getDimensions().height(), 70);
		Common::Event up = mouseEvent(Common::EVENT_LBUTTONUP, 0, 0);
		wm->processEvent(up);
		EXPECT_FALSE(w->isBeingResized());
	}
}

TEST_F(MacWindowTest, ActivationIsReportedOnlyOnChange) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(false, false, false);
	std::vector<int> heard;
	w->setCallback(
	    [](WindowClick click, Common::Event &, void *data) {
		    ((std::vector<int> *)data)->push_back(click);
		    return false;
	    },
	    &heard);
	// A new window starts out active, so of these four calls only the second and the last change
	// anything, and heard gets two entries.
	w->setActive(true); // already active
	w->setActive(false);
	w->setActive(false);
	w->setActive(true);
	EXPECT_EQ(heard, (std::vector<int>{kBorderDeactivate, kBorderActivate}));
}

TEST_F(MacWindowTest, TheCloseBoxQueuesACloseableWindowOnly) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(false, false, false);
	w->setBorderType(0);
	w->setTitle("Close me");
	w->setDimensions(Common::Rect(50, 50, 250, 200));
	const Common::Rect inner = w->getInnerDimensions();
	// The close box: 11 square, 8 right of the content's left edge and 15 above its top.
	const int cx = inner.left + 8 + 5, cy = inner.top - 15 + 5;
	EXPECT_EQ(w->isInBorder(cx, cy), kBorderCloseButton);
	Common::Event click = mouseEvent(Common::EVENT_LBUTTONDOWN, cx, cy);
	wm->processEvent(click);
	EXPECT_EQ(w->_highlightedPart, kBorderCloseButton);
	// A queued window would go at this draw. Finding it by its id afterwards shows that the click
	// did not queue it.
	wm->draw();
	ASSERT_EQ(wm->getWindow(w->getId()), w) << "not closeable: only highlighted";

	w->setCloseable(true);
	Common::Event again = mouseEvent(Common::EVENT_LBUTTONDOWN, cx, cy);
	wm->processEvent(again);
	// The click queues the window and the draw removes it. w is not touched after this, so the
	// lookup uses the number 0 instead of asking w for its id.
	wm->draw();
	EXPECT_EQ(wm->getWindow(0), nullptr);
}

TEST_F(MacWindowTest, HitTestsOfTheFrame) {
	setBundle("");
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(true, true, false);
	w->setDimensions(Common::Rect(100, 100, 300, 300)); // content 117..283
	// The frame is 17 wide, so the right strip covers x 283 to 299 and the bottom strip y 283 to
	// 299. The rows at y 150 and 250 lie on either side of the middle, 200, and hit up and down; x
	// 105 and 250 do the same for left and right.
	const struct {
		int x, y;
		WindowClick part;
	} rows[] = {
	    {200, 200, kBorderInner},        {105, 105, kBorderCloseButton}, // the top-left corner of the frame
	    {290, 290, kBorderResizeButton},                                 // the bottom-right corner
	    {290, 150, kBorderScrollUp},     {290, 250, kBorderScrollDown},
	    {105, 290, kBorderScrollLeft}, // the bottom strip starts under the left frame
	    {250, 290, kBorderScrollRight},  {105, 200, kBorderBorder},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
		EXPECT_EQ(w->isInBorder(row.x, row.y), row.part);
	}

	// With a frame 1 wide on the left and 19 high at the top, the bottom strip starts 1 left of
	// the content, not 19.
	setBundle(MacGuiTest::programBundle());
	// The bundle has changed since wm was made, so the framed window gets a manager of its own.
	auto framed = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *f = framed->addWindow(true, false, false);
	f->setBorderType(0);
	f->setDimensions(Common::Rect(100, 100, 300, 300));
	const Common::Rect inner = f->getInnerDimensions();
	// inner.bottom is the first row below the content. One pixel left of the content still hits
	// the strip; five pixels left misses it and counts as plain border.
	EXPECT_EQ(f->isInScroll(inner.left - 1, inner.bottom), kBorderScrollLeft);
	EXPECT_EQ(f->isInScroll(inner.left - 5, inner.bottom), kBorderBorder);
}

TEST_F(MacWindowTest, OverlappingDirtyRectanglesMergeAndTouchingOnesStayApart) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(false, false, false);
	w->resizeInner(100, 100);
	w->addDirtyRect(Common::Rect(0, 0, 10, 10));
	w->addDirtyRect(Common::Rect(50, 0, 60, 10));
	// Overlaps the first rectangle. Their union, 0, 0, 20, 20, takes the first one's place in the
	// list, so the order of the others is kept.
	w->addDirtyRect(Common::Rect(5, 5, 20, 20));
	w->addDirtyRect(Common::Rect(20, 0, 30, 5));       // touches the merged one only
	w->addDirtyRect(Common::Rect(90, 90, 150, 150));   // clipped to the content
	w->addDirtyRect(Common::Rect(200, 200, 210, 210)); // outside: dropped
	w->mergeDirtyRects();
	std::vector<Common::Rect> rects;
	for (const Common::Rect &r : w->getDirtyRects())
		rects.push_back(r);
	EXPECT_EQ(rects, (std::vector<Common::Rect>{Common::Rect(0, 0, 20, 20), Common::Rect(50, 0, 60, 10),
	                                            Common::Rect(20, 0, 30, 5), Common::Rect(90, 90, 100, 100)}));
	EXPECT_EQ(w->getDirtyRectsBounds(), Common::Rect(0, 0, 100, 100));
}

TEST_F(MacWindowTest, AWindowWithoutABorderPictureWarnsOnce) {
	setBundle("");
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(false, false, false);
	w->setBorderType(2);
	w->setDimensions(Common::Rect(10, 10, 100, 100));
	for (int i = 0; i < 3; i++) {
		// Asks for a new frame before every draw, so a warning given on each redraw would be
		// counted three times.
		w->_borderIsDirty = true;
		wm->draw();
	}
	int said = 0;
	// Only an exact match adds 1, so other warnings do not disturb the count.
	for (const std::string &text : warnings())
		said += text == "MacWindow: No Border Loaded";
	EXPECT_EQ(said, 1);
	EXPECT_EQ(w->getBorderType(), 255);
}

} // namespace
