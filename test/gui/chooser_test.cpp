// The chooser: Choose waits for a selection, a double click, Return and Choose answer the
// entry's index in the unfiltered list, Cancel and Escape answer -1.
#include "gui/support/gui_test_kit.h"

#include "gui/chooser.h"
#include "gui/widgets/list.h"

#include <gtest/gtest.h>

namespace {

// Runs a ChooserDialog in its modal loop and compares the number that runModal answers. The
// actions are queued as a callback before runModal, so they happen inside the loop. Of the six
// entries those at 2 and 5 contain "match", which lets a filter change an entry's row but not its
// index.
Common::U32StringArray sixEntries() {
	Common::U32StringArray out;
	for (const char *s : {"zero", "one", "two match", "three", "four", "five match"})
		out.push_back(Common::U32String(s));
	return out;
}

TEST(ChooserTest, ChooseWaitsForASelectionAndAnswersTheUnfilteredIndex) {
	TestSupport::GuiRig rig;
	GUI::ChooserDialog d(Common::U32String("Pick"));
	d.setList(sixEntries());
	rig.events().call([&] {
		EXPECT_FALSE(d.chooseButton()->isEnabled());
		d.list()->setFilter(Common::U32String("match"));
		// The filter leaves entries 2 and 5, so this is the second visible row, yet it is selected
		// and answered as 5 and not as 1.
		d.list()->setSelected(5);
		EXPECT_TRUE(d.chooseButton()->isEnabled());
		d.list()->setSelected(-1);
		d.list()->sendCommand(GUI::kListCmdSelectionChanged, (uint32)-1);
		EXPECT_FALSE(d.chooseButton()->isEnabled());
		d.list()->setSelected(5);
		d.handleCommand(d.chooseButton(), GUI::kChooseCmd, 0);
	});
	EXPECT_EQ(d.runModal(), 5);
}

TEST(ChooserTest, ADoubleClickOrReturnChoosesAndCancelOrEscapeAnswerMinusOne) {
	struct Case {
		const char *what;
		std::function<void(TestSupport::GuiRig &, GUI::ChooserDialog &)> act;
		int result;
	} cases[] = {
	    {"double click",
	     [](TestSupport::GuiRig &rig, GUI::ChooserDialog &d) {
		     GUI::ListWidget *l = d.list();
		     int y = -1;
		     // Tries each pixel row until findItem reports entry 2, so no row height is assumed; y
		     // + 2 then lies just below that row's top edge.
		     for (int i = 0; i < l->getHeight() && y < 0; ++i)
			     if (l->findItem(10, i) == 2)
				     y = i;
		     const int x = l->getAbsX() + 20, ay = l->getAbsY() + y + 2;
		     // Two clicks on the same spot make the double click.
		     rig.events().click(x, ay);
		     rig.events().click(x, ay);
	     },
	     2},
	    {"Return",
	     [](TestSupport::GuiRig &rig, GUI::ChooserDialog &d) {
		     d.list()->setSelected(3);
		     rig.events().key(Common::KEYCODE_RETURN, 13);
	     },
	     3},
	    {"Escape", [](TestSupport::GuiRig &rig, GUI::ChooserDialog &) { rig.events().key(Common::KEYCODE_ESCAPE, 27); },
	     -1},
	    {"Cancel", [](TestSupport::GuiRig &, GUI::ChooserDialog &d) { d.handleCommand(nullptr, GUI::kCloseCmd, 0); },
	     -1},
	};
	for (const Case &c : cases) {
		TestSupport::GuiRig rig;
		GUI::ChooserDialog d(Common::U32String("Pick"));
		d.setList(sixEntries());
		rig.events().call([&] {
			d.setFocusWidget(d.list());
			c.act(rig, d);
		});
		EXPECT_EQ(d.runModal(), c.result) << c.what;
	}
}

} // namespace
