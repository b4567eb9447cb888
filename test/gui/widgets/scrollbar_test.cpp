// The scroll bar: handle geometry, clicks, the held arrow, drags and the wheel.
#include "gui/support/gui_test_kit.h"

#include "gui/widgets/scrollbar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

// Places a scroll bar 16 pixels wide in a recording dialog and feeds it mouse events and ticks by
// direct calls. The counts and the position are written straight into the bar's fields, so
// recalc() must follow to derive the handle from them. Tests then compare the bar's position with
// the list of position commands the dialog received, which also shows steps that were sent twice
// or not at all.
struct BarRig {
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 300, 400};
	GUI::ScrollBarWidget *bar;

	BarRig(int entries, int perPage, int pos = 0, int h = 200) {
		dialog.open();
		bar = new GUI::ScrollBarWidget(&dialog, 0, 0, 16, h);
		bar->_numEntries = entries;
		bar->_entriesPerPage = perPage;
		bar->_currentPos = pos;
		bar->recalc();
	}
	~BarRig() { dialog.close(); }
	// Keeps the order of sending and skips other commands.
	std::vector<uint32> positions() const {
		std::vector<uint32> out;
		for (const RecordedCommand &c : dialog.commands)
			if (c.cmd == GUI::kSetPositionCmd)
				out.push_back(c.data);
		return out;
	}
};

TEST(ScrollBarTest, AFullPageHidesTheBarAndPinsThePositionAtZero) {
	BarRig r(10, 10, 5);
	EXPECT_FALSE(r.bar->isVisible());
	r.bar->handleMouseDown(5, 150, 1, 1);
	r.bar->handleMouseMoved(5, 150, 1);
	EXPECT_EQ(r.bar->_currentPos, 5);
	EXPECT_TRUE(r.positions().empty());
	// Neither recalc() nor the mouse corrected the position of 5; checkBounds() does, and reports
	// the change.
	r.bar->checkBounds(5);
	EXPECT_EQ(r.bar->_currentPos, 0);
	EXPECT_THAT(r.positions(), ElementsAre(0u));
}

TEST(ScrollBarTest, HandleGeometryAndPageClicks) {
	struct Case {
		int entries, perPage, h, pos;
		int sliderHeight, sliderPos;
	} cases[] = {
	    {1000, 10, 200, 0, 17, 17},  // the computed 1 pixel is raised to the arrow height
	    {100, 50, 200, 50, 83, 100}, // half the track, at the end
	    {2000000, 1000, 200, 1999000, 17, 166},
	    {100, 10, 10, 50, 17, 0}, // a track of -24 pixels: the handle never goes above 0
	};
	// Each arrow takes 17 pixels, which leaves 200 - 34 = 166 for the track. With 50 of 100
	// entries the handle is 166 * 50 / 100 = 83 high, and at the last position it starts at 17 +
	// 166 - 83 = 100.
	for (const Case &c : cases) {
		BarRig r(c.entries, c.perPage, c.pos, c.h);
		EXPECT_TRUE(r.bar->isVisible());
		EXPECT_EQ(r.bar->_sliderHeight, c.sliderHeight) << c.entries << " over " << c.h;
		EXPECT_EQ(r.bar->_sliderPos, c.sliderPos) << c.entries << " over " << c.h;
	}

	// The top is 17 + (166 - 17) * 500 / 990 = 92, rounded down.
	BarRig r(1000, 10, 500); // the handle spans 92 to 108
	// A click on the track moves by a page less one entry, here 9, so one line stays in view: 500
	// to 509, then back.
	r.bar->handleMouseDown(5, 150, 1, 1);
	r.bar->handleMouseUp(5, 150, 1, 1);
	EXPECT_EQ(r.bar->_currentPos, 509);
	r.bar->handleMouseDown(5, 50, 1, 1);
	EXPECT_THAT(r.positions(), ElementsAre(509u, 500u));
}

TEST(ScrollBarTest, AHeldArrowStepsOnceWaitsThenRepeatsThreeAndStopsAtTheEnd) {
	BarRig r(20, 10);
	GUI::ScrollBarWidget *bar = r.bar;
	bar->handleMouseMoved(5, 195, 1);
	bar->handleMouseDown(5, 195, 1, 1);
	EXPECT_THAT(r.positions(), ElementsAre(1u));
	// The first repeat comes 500 ms after the press: 499 ms send nothing, one more sends 4.
	r.rig.clock().advance(499);
	bar->handleTickle();
	EXPECT_THAT(r.positions(), ElementsAre(1u));
	r.rig.clock().advance(1);
	bar->handleTickle();
	// Later repeats are 100 ms apart. The last tick finds the bar at its end, 20 - 10 = 10, and
	// sends nothing.
	r.rig.clock().advance(99);
	bar->handleTickle();
	r.rig.clock().advance(1);
	bar->handleTickle();
	r.rig.clock().advance(100);
	bar->handleTickle();
	r.rig.clock().advance(100);
	bar->handleTickle();
	EXPECT_THAT(r.positions(), ElementsAre(1u, 4u, 7u, 10u));
	EXPECT_EQ(bar->_currentPos, 10);
	bar->handleMouseUp(5, 195, 1, 1);
	// After the release even a long wait must not repeat the step.
	r.rig.clock().advance(1000);
	bar->handleTickle();
	EXPECT_EQ(r.positions().size(), 4u);
}

TEST(ScrollBarTest, DragsReachBothEndsExactlyAndAWheelAtTheEndSendsNothing) {
	BarRig r(1000, 10);
	GUI::ScrollBarWidget *bar = r.bar;
	bar->handleMouseDown(5, 20, 1, 1); // on the handle, 3 below its top
	// The pointer is far outside the bar, yet the position stops at 1000 - 10 = 990, and at 0 on
	// the way back.
	bar->handleMouseMoved(5, 500, 1);
	EXPECT_EQ(bar->_currentPos, 990);
	bar->handleMouseMoved(5, -50, 1);
	EXPECT_EQ(bar->_currentPos, 0);
	bar->handleMouseMoved(5, 500, 1);
	bar->handleMouseUp(5, 500, 1, 1);
	EXPECT_THAT(r.positions(), ElementsAre(990u, 0u, 990u));
	bar->handleMouseWheel(5, 100, 1);
	EXPECT_EQ(r.positions().size(), 3u);
	bar->handleMouseWheel(5, 100, -1);
	EXPECT_EQ(bar->_currentPos, 989);
}

TEST(ScrollBarTest, ABarTooShortForItsHandleIgnoresDrags) {
	// 40 high, 16 wide: the arrows take 34 pixels and the handle 17, so nothing is left to map.
	BarRig r(100, 10, 0, 40);
	// The handle is placed by hand so that the press at 19 surely hits it.
	r.bar->_sliderPos = 18;
	r.bar->handleMouseDown(5, 19, 1, 1);
	ASSERT_EQ(r.bar->_draggingPart, GUI::ScrollBarWidget::kSliderPart);
	r.bar->handleMouseMoved(5, 30, 1);
	EXPECT_EQ(r.bar->_currentPos, 0);
	EXPECT_TRUE(r.positions().empty());
	// Drawing has to cope with the same cramped geometry; finishing is the whole check.
	r.bar->markAsDirty();
	r.dialog.drawWidgets();
}

} // namespace
