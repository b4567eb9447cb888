// The scroll container: content extent, drags that take the press from a child, flings,
// the rubber band, the bar's commands and the wheel.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "gui/widgets/scrollbar.h"
#include "gui/widgets/scrollcontainer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::Contains;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

// Scrolls a column of buttons inside a container and checks who gets each press: the button, the
// container or its scroll bar. Events enter through the dialog, so they take the usual path to the
// widget under the pointer, and clicks come back as commands that the dialog records. Drags and
// the bar move the content at once, while flings, the spring-back and the wheel go on over ticks,
// which settle() runs until the container stops asking for them.
const uint32 kClickCmd = GUI::fourCC("CLIK");

// A container at (10, 10), 200 x 100, over a column of buttons 30 pixels apart.
struct ContainerRig {
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 400, 300};
	GUI::ScrollContainerWidget *box;
	std::vector<GUI::ButtonWidget *> buttons;

	explicit ContainerRig(int count) {
		dialog.open();
		box = new GUI::ScrollContainerWidget(&dialog, 10, 10, 200, 100);
		for (int i = 0; i < count; ++i)
			buttons.push_back(new GUI::ButtonWidget(box, 10, 10 + i * 30, 100, 20, Common::U32String("B"),
			                                        Common::U32String(), kClickCmd + i));
		// The extent is measured from the children, so this must follow the creation of the
		// buttons.
		box->recalc();
	}
	~ContainerRig() { dialog.close(); }
	// Button i sends kClickCmd + i, so a range of 100 codes covers them all and leaves out the
	// bar's position commands.
	int clicks() const {
		int n = 0;
		for (const RecordedCommand &c : dialog.commands)
			n += c.cmd >= kClickCmd && c.cmd < kClickCmd + 100;
		return n;
	}
	// Ticks the container until it stops asking.
	void settle() {
		for (int i = 0; i < 1000 && dialog.getTickleWidget() == box; ++i) {
			rig.clock().advance(16);
			dialog.handleTickle();
		}
	}
};

TEST(ScrollContainerTest, ContentThatFitsHidesTheBarAndIgnoresDragsAndTheWheel) {
	// Two buttons end at 60; with 12 pixels of margin on both sides the content is 62 - (-2) + 10
	// = 74 high, less than the 100 in view.
	ContainerRig r(2);
	EXPECT_FALSE(r.box->scrollBar()->isVisible());
	r.dialog.handleMouseDown(150, 90, 1, 1);
	r.dialog.handleMouseMoved(150, 30, 1);
	r.dialog.handleMouseUp(150, 30, 1, 1);
	r.dialog.handleMouseWheel(150, 90, 1);
	EXPECT_EQ(r.box->scrolledY(), 0);
	EXPECT_EQ(r.dialog.getTickleWidget(), nullptr);
}

TEST(ScrollContainerTest, TheContentHasAFontHeightOfMarginAboveAndBelow) {
	ContainerRig r(10);
	// Buttons from 10 to 300, 12 pixels of margin each way.
	EXPECT_EQ(r.box->scrollBar()->_numEntries, 300 + 12 - (10 - 12));
	EXPECT_EQ(r.box->scrollBar()->_entriesPerPage, 100);
	EXPECT_TRUE(r.box->scrollBar()->isVisible());
	// The bar lies outside the 200 pixels asked for and adds its own 15 to the width.
	EXPECT_EQ(r.box->getWidth(), 200 + 15);
}

TEST(ScrollContainerTest, SixPixelsOfDragTakeThePressFromAButtonAndFiveDoNot) {
	struct Case {
		int move;
		int clicks;
		int scrolled;
	} cases[] = {{5, 1, 0}, {6, 0, 6}, {-5, 1, 0}};
	for (const Case &c : cases) {
		ContainerRig r(10);
		// Hovering comes first, as with a real pointer. The second button covers 50 to 69 in the
		// dialog, so 60 is its middle.
		r.dialog.handleMouseMoved(30, 60, 0);
		r.dialog.handleMouseDown(30, 60, 1, 1); // the middle of the second button
		r.dialog.handleMouseMoved(30, 60 - c.move, 1);
		// Once the drag has taken over, the button must no longer look pressed, even before the
		// release.
		if (c.clicks == 0)
			EXPECT_EQ(r.buttons[1]->getState(), GUI::ThemeEngine::kStateEnabled) << c.move;
		r.dialog.handleMouseUp(30, 60 - c.move, 1, 1);
		EXPECT_EQ(r.clicks(), c.clicks) << c.move;
		EXPECT_EQ(r.box->scrolledY(), c.scrolled) << c.move;
	}
}

TEST(ScrollContainerTest, ATapDuringAFlingStopsItAndNeverReachesTheButton) {
	ContainerRig r(10);
	// At x = 150 the press is right of the buttons, which end at 120. The moves of 20 pixels every
	// 10 ms leave enough speed at the release for a fling.
	r.dialog.handleMouseDown(150, 100, 1, 1);
	for (int y = 90; y >= 30; y -= 20) {
		r.rig.clock().advance(10);
		r.dialog.handleMouseMoved(150, y, 1);
	}
	r.dialog.handleMouseUp(150, 30, 1, 1);
	ASSERT_EQ(r.box->scroller().getState(), GUI::KineticScroller::kMomentum);
	ASSERT_EQ(r.dialog.getTickleWidget(), r.box);
	r.rig.clock().advance(16);
	r.dialog.handleTickle();

	const int16 offset = r.box->scrolledY();
	// The fling decides where the buttons are, so the tap looks for one whose top is from 15 to
	// 89; five pixels further down is still inside the container.
	int tapY = -1;
	for (GUI::ButtonWidget *b : r.buttons)
		if (tapY < 0 && b->getAbsY() >= 15 && b->getAbsY() < 90)
			tapY = b->getAbsY() + 5;
	ASSERT_GE(tapY, 0);
	r.dialog.handleMouseDown(30, tapY, 1, 1);
	r.dialog.handleMouseUp(30, tapY, 1, 1);
	EXPECT_EQ(r.box->scroller().getState(), GUI::KineticScroller::kIdle);
	EXPECT_EQ(r.clicks(), 0);
	r.settle();
	// The offset from before the tap must hold: the press stopped the fling on the spot.
	EXPECT_EQ(r.box->scrolledY(), offset);
}

TEST(ScrollContainerTest, APullPastTheTopShowsAGapAndSpringsBack) {
	ContainerRig r(10);
	r.dialog.handleMouseDown(150, 20, 1, 1);
	r.dialog.handleMouseMoved(150, 100, 1);
	EXPECT_LT(r.box->scrolledY(), 0);
	// The bar cannot show a place above the top, so it stays at 0 while the container's own offset
	// is negative.
	EXPECT_EQ(r.box->scrollBar()->_currentPos, 0);
	r.dialog.handleMouseUp(150, 100, 1, 1);
	ASSERT_EQ(r.box->scroller().getState(), GUI::KineticScroller::kSpring);
	r.settle();
	EXPECT_EQ(r.box->scrolledY(), 0);
	EXPECT_EQ(r.dialog.getTickleWidget(), nullptr);
}

TEST(ScrollContainerTest, TheBarScrollsAtOnceAndItsCommandReachesTheDialog) {
	ContainerRig r(10);
	const int16 before = r.buttons[3]->getAbsY();
	r.dialog.handleMouseDown(215, 80, 1, 1); // the bar's track below its handle
	r.dialog.handleMouseUp(215, 80, 1, 1);
	const int pos = r.box->scrollBar()->_currentPos;
	// One page less one pixel: 100 - 1 = 99.
	EXPECT_EQ(pos, 99);
	EXPECT_THAT(r.dialog.commands, Contains(RecordedCommand{GUI::kSetPositionCmd, (uint32)pos}));
	EXPECT_EQ(r.box->scrolledY(), pos);
	// A child's absolute position includes the scroll offset, so the button moves up by as much as
	// the view moves down.
	EXPECT_EQ(r.buttons[3]->getAbsY(), before - pos);
	EXPECT_EQ(r.box->scrollBar()->getAbsY(), 10); // the bar stays at the container's top
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
	// The dialog's drawing must reach the container's children and clear their redraw mark.
	EXPECT_FALSE(r.buttons[3]->needsRedraw());
}

TEST(ScrollContainerTest, AWheelNotchOverAButtonScrollsTheContainer) {
	for (const char *kinetic : {"true", "false"}) {
		ContainerRig r(10);
		// Set after the rig is built and before the wheel turns. Either way the notch ends exactly
		// one step further down; only the path there may differ.
		ConfMan.set("gui_kinetic_scrolling", kinetic, Common::ConfigManager::kTransientDomain);
		r.dialog.handleMouseWheel(30, 50, 1);
		r.settle();
		EXPECT_EQ(r.box->scrolledY(), r.box->scrollBar()->_singleStep) << kinetic;
	}
}

} // namespace
