// Message boxes: their layout, their results and their timed forms.
#include "gui/support/gui_test_kit.h"

#include "gui/message.h"
#include "gui/theme-eval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

// Boxes run as real dialogs only while the window flag is set. It is global, so the destructor
// clears it, and the console test at the end relies on that.
class MessageTest : public testing::Test {
protected:
	MessageTest() { GUI::GuiManager::setWindowAvailable(true); }
	~MessageTest() override { GUI::GuiManager::setWindowAvailable(false); }

	// Buttons of the built-in size on normal screens.
	void normalButtons() {
		// Fixed button sizes let the tests below state box sizes as plain numbers.
		rig.gui().xmlEval()->setVar("Globals.Button.Width", 108);
		rig.gui().xmlEval()->setVar("Globals.Button.Height", 24);
	}
	int lineHeight() { return rig.gui().getFontHeight() + 2; }

	TestSupport::GuiRig rig;
};

TEST_F(MessageTest, LayoutFromTheTextAndTheButtons) {
	normalButtons();
	const int fh = lineHeight();
	{
		GUI::MessageDialog box(Common::U32String("Hi"));
		box.open();
		const int textW = rig.gui().getStringWidth(Common::U32String("Hi"));
		// The text must be narrower than a button for the button to set the width: 10 + 108 + 10 =
		// 128. In height, 10 above the text, 8 between text and button and 6 below make the first
		// 24, and the button is the second.
		ASSERT_LT(textW, 108);
		EXPECT_EQ(box._w, 128);
		EXPECT_EQ(box._h, 24 + 24 + fh);
		EXPECT_EQ(box._x, (640 - 128) / 2);
		ASSERT_EQ(box.buttonWidgets().size(), 1u);
		EXPECT_EQ(box.buttonWidgets()[0]->_x, 10);
		EXPECT_EQ(box.buttonWidgets()[0]->_y, 10 + fh + 8);
		box.close();
	}
	{
		GUI::MessageDialog box(Common::U32String("Hi"), Common::U32String("Yes"), Common::U32String("No"));
		box.open();
		// Two buttons of 108 with 10 between them and 10 at either side make 246.
		EXPECT_EQ(box._w, 246);
		box.close();
	}
	{
		GUI::MessageDialog box(Common::U32String(""), Common::U32String(), Common::Array<Common::U32String>());
		box.open();
		// With neither text nor buttons, just the 10 above and the 6 below remain.
		EXPECT_EQ(box._h, 16);
		box.close();
	}
}

TEST_F(MessageTest, TextBeyondTheScreenIsCut) {
	normalButtons();
	Common::U32String text;
	for (int i = 0; i < 200; ++i)
		text += Common::U32String("line\n");
	GUI::MessageDialog box(text);
	box.open();
	// Lines that do not fit get no widget at all, so the box still ends within the 480 pixels of
	// the screen.
	EXPECT_LT(box.lineWidgets().size(), 200u);
	EXPECT_LE(box._y + box._h, 480);
	box.close();
}

// The first button answers 0 and the alternatives count from 1. Escape picks the alternative when
// there is exactly one, but gives -1 when there are two.
TEST_F(MessageTest, ResultsOfTheButtonsAndOfEscape) {
	normalButtons();
	struct Case {
		int alternatives;
		Common::KeyCode key;
		uint16 ascii;
		int result;
	} cases[] = {{1, Common::KEYCODE_RETURN, 13, 0},
	             {1, Common::KEYCODE_ESCAPE, 27, 1},
	             {1, Common::KEYCODE_KP_ENTER, 0, 0},
	             {2, Common::KEYCODE_ESCAPE, 27, -1}};
	for (const Case &c : cases) {
		Common::Array<Common::U32String> alts;
		for (int i = 0; i < c.alternatives; ++i)
			alts.push_back(Common::U32String(Common::String::format("Alt%d", i)));
		GUI::MessageDialog box(Common::U32String("Q?"), Common::U32String("Yes"), alts);
		rig.events().key(c.key, c.ascii);
		EXPECT_EQ(box.runModal(), c.result) << c.alternatives << " " << (int)c.key;
		rig.events().resetQuit();
	}
	// A click on the third of three buttons.
	Common::Array<Common::U32String> alts;
	alts.push_back(Common::U32String("Two"));
	alts.push_back(Common::U32String("Three"));
	GUI::MessageDialog box(Common::U32String("Q?"), Common::U32String("One"), alts);
	// The click is worked out inside the modal loop, once the box has been laid out. Button
	// positions are relative to the box, so both origins are added, plus 5 to land inside the
	// button.
	rig.events().call([&] {
		GUI::ButtonWidget *third = box.buttonWidgets()[2];
		const int x = box._x + third->_x + 5, y = box._y + third->_y + 5;
		rig.events().click(x, y);
	});
	EXPECT_EQ(box.runModal(), 2);
}

TEST_F(MessageTest, TheUrlFormOpensTheAddressAndAnswersZero) {
	normalButtons();
	rig.system().setFeature(OSystem::kFeatureOpenUrl, true);
	GUI::MessageDialogWithURL box(Common::U32String("See"), "https://example.org/");
	// Escape is the only input, yet the result is 0 and the address has been opened exactly once.
	rig.events().key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_EQ(box.runModal(), 0);
	EXPECT_THAT(rig.system().openedUrls(), ElementsAre("https://example.org/"));
}

TEST_F(MessageTest, TheCountdownShowsWholeSecondsAndRunsOutAsTheAlternative) {
	normalButtons();
	GUI::CountdownMessageDialog box(Common::U32String("Wait"), 10000, Common::U32String("OK"),
	                                Common::U32String("Stop"), Graphics::kTextAlignCenter,
	                                Common::U32String("%u seconds"));
	ASSERT_NE(box.extraMessageWidget(), nullptr);
	EXPECT_EQ(box.extraMessageWidget()->getLabel(), Common::U32String("10 seconds"));
	// One millisecond leaves 9999, which is cut down to 9 whole seconds, not rounded. The box is
	// not running yet, so the tickle is given by hand.
	rig.clock().advance(1);
	box.handleTickle();
	EXPECT_EQ(box.extraMessageWidget()->getLabel(), Common::U32String("9 seconds"));
	// 20000 is more than the time left, so the box ends by itself with 1, the result of "Stop".
	rig.events().idle(20000);
	EXPECT_EQ(box.runModal(), 1);
}

TEST_F(MessageTest, ATimedBoxCountsFromItsConstruction) {
	GUI::TimedMessageDialog box(Common::U32String("Saved"), 3000);
	// 2000 of the 3000 milliseconds pass before the box is run, so about 1000 remain, and 1100
	// allows some slack. Counting from the opening would take about 3000.
	rig.clock().advance(2000);
	const uint32 opened = rig.clock().getMillis();
	rig.events().idle(5000);
	box.runModal();
	EXPECT_LE(rig.clock().getMillis() - opened, 1100u);
	EXPECT_EQ(rig.events().quitsForExhaustion(), 0);
}

TEST_F(MessageTest, TheErrorBoxJoinsTextAndDescription) {
	normalButtons();
	std::vector<std::string> seen;
	// displayErrorDialog does not return until the box is closed, so the text is read by a
	// callback from inside its loop. The Return key is queued after it, or the box would be gone
	// before it was read.
	rig.events().call([&] {
		GUI::Dialog *top = rig.gui().getTopDialog();
		GUI::MessageDialog *box = dynamic_cast<GUI::MessageDialog *>(top);
		ASSERT_NE(box, nullptr);
		seen.push_back(box->message().encode().c_str());
	});
	rig.events().key(Common::KEYCODE_RETURN, 13);
	GUI::displayErrorDialog(Common::Error(Common::kPathNotDirectory), Common::U32String("Error running game:"));
	EXPECT_THAT(seen, ElementsAre("Error running game: Path not a directory"));
}

// No fixture here, so the window flag stays off. The box answers 0 without any input, never enters
// the dialog stack, and its text goes to the log.
TEST(MessageConsoleTest, WithoutAWindowABoxIsAConsoleLine) {
	TestSupport::GuiRig rig;
	GUI::MessageDialog box(Common::U32String("Just so"));
	EXPECT_EQ(box.runModal(), 0);
	EXPECT_EQ(rig.gui().getStackSize(), 0);
	bool found = false;
	for (const TestSupport::LogLine &line : rig.system().logLines())
		found = found || line.text.find("Just so") != std::string::npos;
	EXPECT_TRUE(found);
}

} // namespace
