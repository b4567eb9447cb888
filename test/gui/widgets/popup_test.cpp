// The pop-up widget and its dialog: the release that opened it, choosing, outside, the wheel,
// two columns, keys, and the drop-down button's arrow.
#include "gui/support/gui_test_kit.h"

#include "gui/widgets/popup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

const uint32 kChoiceCmd = GUI::fourCC("CHOS");

// A pop-up at (50, 50), 150 x 20, over entries A, B, a separator and D, B selected.
struct PopUpRig {
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 400, 300};
	GUI::PopUpWidget *popup;
	int line;

	PopUpRig() {
		dialog.open();
		popup = new GUI::PopUpWidget(&dialog, 50, 50, 150, 20, Common::U32String(), kChoiceCmd);
		// The tag of an entry is its first letter, so a chosen D shows up as 'D' in the command.
		// An empty label makes a separator, tagged '-'.
		for (const char *label : {"A", "B", "", "D"})
			popup->appendEntry(Common::String(label), (uint32)(*label ? *label : '-'));
		popup->setSelected(1);
		// The height of one row in the open list; entryY() relies on it.
		line = rig.gui().getFontHeight() + 2;
	}
	~PopUpRig() { dialog.close(); }
	// The middle of entry i of the open list, which puts the selection over the widget.
	int entryY(int i) const { return 50 - 1 * line + 2 + i * line + line / 2; }
	// The call returns once the open list has closed again, so the events meant for the list have
	// to be queued before it.
	void press() { dialog.handleMouseDown(60, 55, 1, 1); }
};

TEST(PopUpTest, TheOpeningReleaseIsIgnoredAndASecondClickChooses) {
	PopUpRig r;
	// This release belongs to the press that opens the list: it comes at once and at the same
	// spot, so it must not choose the entry under the pointer.
	r.rig.events().up(60, 55);
	r.rig.events().click(60, r.entryY(3));
	r.press();
	EXPECT_EQ(r.popup->getSelected(), 3);
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kChoiceCmd, 'D'}));
	EXPECT_EQ(r.rig.gui().getStackSize(), 1);
}

TEST(PopUpTest, ReleasesThatChooseNothingSendNothing) {
	struct Case {
		const char *what;
		int entry; // -1: far outside the list
	} cases[] = {{"outside", -1}, {"separator", 2}, {"the selected entry", 1}};
	for (const Case &c : cases) {
		PopUpRig r;
		r.rig.events().up(60, 55);
		if (c.entry < 0)
			r.rig.events().click(350, 250);
		else
			r.rig.events().click(60, r.entryY(c.entry));
		// In all three cases the list closes with B still selected. Choosing the entry that is
		// selected already is no change, so it sends no command either.
		r.press();
		EXPECT_EQ(r.popup->getSelected(), 1) << c.what;
		EXPECT_TRUE(r.dialog.commands.empty()) << c.what;
	}
}

TEST(PopUpTest, AReleaseLateOrFarFromThePressChoosesAtOnce) {
	PopUpRig r;
	// The wait and the distance both mark this release as the end of a drag to an entry, so it
	// chooses without a second click.
	r.rig.events().idle(400);
	r.rig.events().up(60, r.entryY(0));
	r.press();
	EXPECT_EQ(r.popup->getSelected(), 0);
}

TEST(PopUpTest, TheWheelSkipsSeparatorsAndStopsAtTheEnds) {
	PopUpRig r;
	// From B the wheel passes the separator at 2 and stops on D, which sends the one command
	// expected below. Turning on past either end sends nothing, and neither does setSelected().
	r.popup->handleMouseWheel(0, 0, 1);
	EXPECT_EQ(r.popup->getSelected(), 3);
	r.popup->handleMouseWheel(0, 0, 1);
	r.popup->setSelected(0);
	r.popup->handleMouseWheel(0, 0, -1);
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kChoiceCmd, 'D'}));
	// There are four entries, so index 7 clears the selection. An unknown tag is treated
	// differently: 'Z' leaves B selected.
	r.popup->setSelected(7);
	EXPECT_EQ(r.popup->getSelected(), -1);
	r.popup->setSelectedTag('B');
	r.popup->setSelectedTag('Z');
	EXPECT_EQ(r.popup->getSelectedTag(), (uint32)'B');
	r.dialog.drawDialog(GUI::kDrawLayerForeground);
}

TEST(PopUpTest, FortyEntriesOnAScreenOfThirtyRowsOpenInTwoColumnsOfTwenty) {
	TestSupport::GuiRig probe;
	// The screen height is counted in rows, so the font has to be measured in one rig before the
	// second can be built to fit 30 rows. Forty entries do not fit in one column there and are
	// halved into two.
	const int line = probe.gui().getFontHeight() + 2;
	TestSupport::GuiRig rig(640, (int16)(30 * line + 2));
	RecordingDialog d(0, 0, 300, 200);
	GUI::PopUpWidget *opener = new GUI::PopUpWidget(&d, 10, 10, 100, 20);
	GUI::PopUpDialog list(opener, Common::String(), -1, -1);
	for (int i = 0; i < 40; ++i)
		list.appendEntry(Common::U32String(Common::String::format("Entry %d", i)));
	list.open();
	EXPECT_TRUE(list.twoColumns());
	EXPECT_EQ(list.entriesPerColumn(), 20);
	list.drawDialog(GUI::kDrawLayerForeground);
	list.close();
}

TEST(PopUpTest, TheLastLabelLiesWhollyInsideTheList) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	GUI::PopUpWidget *opener = new GUI::PopUpWidget(&d, 10, 10, 100, 20);
	GUI::PopUpDialog list(opener, Common::String(), -1, -1);
	const int entries = 10;
	for (int i = 0; i < entries; ++i)
		list.appendEntry(Common::U32String(i + 1 == entries ? "TV" : "Scaler"));
	list.open();
	const int line = rig.gui().getFontHeight() + 2;
	// A label is drawn in its row moved 2 pixels down: the last one's bottom is inside.
	const int lastLabelBottom = list._y + 1 + (entries - 1) * line + 2 + line;
	EXPECT_LE(lastLabelBottom, list._y + list._h);
	list.close();
}

TEST(PopUpTest, UpAndDownWithNothingSelectedTakeTheLastAndTheFirst) {
	// With Num Lock the keypad 8 is a digit, so the selection stays at none. Down takes entry 0
	// even though it is a separator here.
	struct Case {
		Common::KeyState key;
		int selection;
	} cases[] = {{Common::KeyState(Common::KEYCODE_UP), 3},
	             {Common::KeyState(Common::KEYCODE_DOWN), 0},
	             {Common::KeyState(Common::KEYCODE_KP8), 3},
	             {Common::KeyState(Common::KEYCODE_KP8, 0, Common::KBD_NUM), -1},
	             {Common::KeyState(Common::KEYCODE_END), 3}};
	for (const Case &c : cases) {
		TestSupport::GuiRig rig;
		RecordingDialog d(0, 0, 300, 200);
		GUI::PopUpWidget *opener = new GUI::PopUpWidget(&d, 10, 10, 100, 20);
		GUI::PopUpDialog list(opener, Common::String(), -1, -1);
		for (const char *label : {"", "B", "C", "D"})
			list.appendEntry(Common::U32String(label));
		list.open();
		list.handleKeyDown(c.key);
		EXPECT_EQ(list.getSelection(), c.selection) << c.key.keycode;
		// Once something is selected, Up moves a single step, from 3 to 2, instead of jumping to
		// the last entry again.
		list.handleKeyDown(Common::KeyState(Common::KEYCODE_UP));
		if (c.selection == 3)
			EXPECT_EQ(list.getSelection(), 2);
		list.close();
	}
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	GUI::PopUpDialog empty(new GUI::PopUpWidget(&d, 10, 10, 100, 20), Common::String(), -1, -1);
	empty.open();
	// With no entries there is no last one to take, so the selection has to stay -1.
	empty.handleKeyDown(Common::KeyState(Common::KEYCODE_UP));
	empty.handleKeyDown(Common::KeyState(Common::KEYCODE_END));
	EXPECT_EQ(empty.getSelection(), -1);
	empty.close();
}

// Home can land on a leading separator: Return then chooses nothing.
TEST(PopUpTest, ReturnOnASeparatorChoosesNothing) {
	for (const bool onSeparator : {true, false}) {
		TestSupport::GuiRig rig;
		RecordingDialog d(0, 0, 300, 200);
		GUI::PopUpDialog list(new GUI::PopUpWidget(&d, 10, 10, 100, 20), Common::String(), -1, -1);
		for (const char *label : {"", "B"})
			list.appendEntry(Common::U32String(label));
		list.open();
		list.handleKeyDown(Common::KeyState(onSeparator ? Common::KEYCODE_HOME : Common::KEYCODE_END));
		list.handleKeyDown(Common::KeyState(Common::KEYCODE_RETURN));
		// The result is the index of the chosen entry, with -1 for none. End lands on "B", entry
		// 1, which shows that Return does choose on a real entry.
		EXPECT_EQ(list.getResult(), onSeparator ? -1 : 1);
	}
}

TEST(PopUpTest, TheDropDownArrowSendsTheChosenEntrysCommandAndCancelNothing) {
	for (bool cancel : {false, true}) {
		TestSupport::GuiRig rig;
		RecordingDialog d(0, 0, 400, 300);
		d.open();
		GUI::DropdownButtonWidget *b = new GUI::DropdownButtonWidget(
		    &d, 50, 50, 120, 20, false, Common::U32String("Add"), Common::U32String(), GUI::fourCC("MAIN"));
		for (int i = 0; i < 5; ++i)
			b->appendEntry(Common::U32String(Common::String::format("More %d", i)), GUI::fourCC("OPT0") + i);
		// Five pixels in from the right edge, on the arrow and not on the main part, which would
		// send the button's own command.
		const int arrowX = 50 + 120 - 5;
		// The list opens below the button, one button height a row.
		if (cancel)
			rig.events().key(Common::KEYCODE_ESCAPE, 27);
		else
			rig.events().click(60, 50 + 20 + 1 + 3 * 20 + 10);
		// The list opened by the arrow takes its input from the events queued above. The click
		// lies at y 141, in the middle of row 3: 50 + 20 + 1 + 60 + 10.
		d.handleMouseDown(arrowX, 55, 1, 1);
		d.handleMouseUp(arrowX, 55, 1, 1);
		if (cancel)
			EXPECT_TRUE(d.commands.empty());
		else
			EXPECT_THAT(d.commands, ElementsAre(RecordedCommand{GUI::fourCC("OPT0") + 3, 0}));
		// The open list used up events of its own in between, yet the button must not be left
		// looking pressed after its release.
		EXPECT_NE(b->getState(), GUI::ThemeEngine::kStatePressed);
		d.close();
	}
}

} // namespace
