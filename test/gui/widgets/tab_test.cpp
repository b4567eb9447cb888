// The tab widget: the visible row, stepping and wrapping, removing tabs, the navigation
// buttons, a tab wider than the row, and bad indices.
#include "gui/support/gui_test_kit.h"

#include "gui/widgets/tab.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using TestSupport::RecordingDialog;

namespace {

// Builds a row of tabs with equal short titles and one label in each, then checks which tabs are
// visible, which is active and whose widgets are shown. A label created right after addTab()
// belongs to that tab, so labels[i] identifies tab i even after its index has changed. The active
// tab and the visible range are separate: activating a hidden tab scrolls the row, but scrolling
// the row leaves the active tab alone.
struct TabRig {
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 400, 300};
	GUI::TabWidget *tabs;
	std::vector<GUI::StaticTextWidget *> labels;

	// Short titles: every tab is the minimum width.
	TabRig(int count, int width) {
		dialog.open();
		tabs = new GUI::TabWidget(&dialog, 10, 10, width, 150);
		for (int i = 0; i < count; ++i) {
			tabs->addTab(Common::U32String(Common::String::format("T%d", i)), Common::String());
			labels.push_back(
			    new GUI::StaticTextWidget(tabs, 5, 5, 50, 16, Common::U32String("x"), Graphics::kTextAlignLeft));
		}
		tabs->setActiveTab(0);
		// Runs once all tabs are in, so the visible range and the navigation buttons are worked
		// out for the full row.
		tabs->reflowLayout();
	}
	~TabRig() { dialog.close(); }
};

TEST(TabWidgetTest, MakingAScrolledOutTabActiveScrollsItToTheEndOfTheRow) {
	TabRig r(5, 160); // four fit, but with the buttons shown only three
	EXPECT_TRUE(r.tabs->navButtonsVisible());
	EXPECT_EQ(r.tabs->getFirstVisible(), 0);
	EXPECT_EQ(r.tabs->getLastVisible(), 2);
	// The row scrolls just far enough to make tab 4 the last of the three visible ones, which
	// gives 2 to 4.
	r.tabs->setActiveTab(4);
	EXPECT_EQ(r.tabs->getLastVisible(), 4);
	EXPECT_EQ(r.tabs->getFirstVisible(), 2);
	// The first widget follows the active tab, not the first visible one.
	EXPECT_EQ(r.tabs->getFirstWidget(), r.labels[4]);
	r.tabs->setActiveTab(0);
	EXPECT_EQ(r.tabs->getFirstVisible(), 0);
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
}

TEST(TabWidgetTest, TabAndShiftTabWrapAndTheWheelSteps) {
	TabRig r(3, 300);
	const Common::KeyState tab(Common::KEYCODE_TAB, 9), shiftTab(Common::KEYCODE_TAB, 9, Common::KBD_SHIFT),
	    shiftCapsTab(Common::KEYCODE_TAB, 9, Common::KBD_SHIFT | Common::KBD_CAPS);
	r.dialog.handleKeyDown(shiftTab);
	EXPECT_EQ(r.tabs->getActiveTab(), 2);
	r.dialog.handleKeyDown(tab);
	EXPECT_EQ(r.tabs->getActiveTab(), 0);
	// Caps Lock adds a flag of its own; Shift must still be recognised beside it.
	r.dialog.handleKeyDown(shiftCapsTab);
	EXPECT_EQ(r.tabs->getActiveTab(), 2);
	// The pointer is over the row of titles. A notch down steps forward and wraps from 2 to 0, a
	// notch up goes back.
	r.dialog.handleMouseWheel(20, 15, 1);
	EXPECT_EQ(r.tabs->getActiveTab(), 0);
	r.dialog.handleMouseWheel(20, 15, -1);
	EXPECT_EQ(r.tabs->getActiveTab(), 2);
	// A click on the second title.
	r.dialog.handleMouseDown(10 + 45, 15, 1, 1);
	// The point is 45 pixels into the row, which falls on the second title.
	EXPECT_EQ(r.tabs->getActiveTab(), 1);
}

TEST(TabWidgetTest, RemovingTabsKeepsEachListWithItsTab) {
	TabRig r(3, 300);
	r.tabs->setActiveTab(2);
	r.tabs->removeTab(2); // the active last: the new last takes over
	EXPECT_EQ(r.tabs->getActiveTab(), 1);
	EXPECT_EQ(r.tabs->getFirstWidget(), r.labels[1]);
	r.tabs->removeTab(0); // before the active one: the active index follows its tab
	EXPECT_EQ(r.tabs->getActiveTab(), 0);
	EXPECT_EQ(r.tabs->getFirstWidget(), r.labels[1]);
	// Removing the only tab leaves -1 as the active index and no first widget, and drawing must
	// still work.
	r.tabs->removeTab(0);
	EXPECT_EQ(r.tabs->getActiveTab(), -1);
	EXPECT_EQ(r.tabs->getTabCount(), 0);
	EXPECT_EQ(r.tabs->getFirstWidget(), nullptr);
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
}

TEST(TabWidgetTest, IndicesOutsideTheTabsWarnAndChangeNothing) {
	TabRig r(3, 300);
	// Covers one below the first index, one past the last and one far beyond.
	for (int bad : {-1, 3, 99}) {
		r.tabs->setActiveTab(bad);
		r.tabs->removeTab(bad);
		r.tabs->setFirstVisible(bad, true);
	}
	EXPECT_EQ(r.tabs->getActiveTab(), 0);
	EXPECT_EQ(r.tabs->getTabCount(), 3);
	// Three bad indices times three calls, each with one warning.
	EXPECT_EQ(r.rig.warningsContaining("no tab"), 9);
}

TEST(TabWidgetTest, TheRightButtonScrollsToTheEndWithoutChangingTheActiveTab) {
	TabRig r(6, 160);
	ASSERT_TRUE(r.tabs->navButtonsVisible());
	EXPECT_FALSE(r.tabs->navLeft()->isEnabled());
	// Three of the six tabs are hidden at first, so five presses go on past the end, where the row
	// has to stay put. The command is passed in directly, so a disabled button does not hold it
	// back.
	for (int i = 0; i < 5; ++i)
		r.tabs->handleCommand(r.tabs->navRight(), GUI::kTabRightCmd, 0);
	EXPECT_EQ(r.tabs->getLastVisible(), 5);
	EXPECT_FALSE(r.tabs->navRight()->isEnabled());
	EXPECT_TRUE(r.tabs->navLeft()->isEnabled());
	EXPECT_EQ(r.tabs->getActiveTab(), 0);
	// One step away from the end is enough to enable the right button again.
	r.tabs->handleCommand(r.tabs->navLeft(), GUI::kTabLeftCmd, 0);
	EXPECT_TRUE(r.tabs->navRight()->isEnabled());
}

TEST(TabWidgetTest, ATabWiderThanTheRowIsStillShown) {
	TestSupport::GuiRig rig;
	RecordingDialog dialog(0, 0, 400, 300);
	GUI::TabWidget *tabs = new GUI::TabWidget(&dialog, 10, 10, 50, 100);
	tabs->addTab(Common::U32String("A title far wider than fifty pixels"), Common::String());
	tabs->reflowLayout();
	EXPECT_EQ(tabs->getFirstVisible(), 0);
	// The range has to hold the tab itself; an empty one would leave nothing to click.
	EXPECT_EQ(tabs->getLastVisible(), 0);
	// With a single tab there is nowhere to step, so no buttons appear although the title is too
	// wide.
	EXPECT_FALSE(tabs->navButtonsVisible());
}

} // namespace
