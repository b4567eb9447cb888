// Labels, buttons, check boxes, radio buttons, sliders, pictures and containers.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "gui/theme-eval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::Contains;
using testing::ElementsAre;
using TestSupport::ProbeWidget;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

// Puts single widgets into a recording dialog, works them by mouse or by direct calls and compares
// the commands, states and pictures that result. One command code serves the whole file, and the
// data sent with it carries the new value of a check box, radio group or slider. Commands are
// compared as ordered lists or counts, so a second sending fails as surely as a missing one.
// Dialogs own the flow of input, while the theme evaluator supplies sizes, layouts and switches.
const uint32 kCmd = GUI::fourCC("TEST");

TEST(ButtonTest, HotkeysAreTheCharacterBetweenTwoTildes) {
	struct Case {
		const char *label;
		uint8 hotkey;
		const char *shown;
	} cases[] = {{"~O~K", 'O', "OK"}, {"~~Load", 0, "Load"},   {"Load ~~", 0, "Load "},
	             {"~ab~", 0, "ab"},   {"Sa~v~e", 'v', "Save"}, {"plain", 0, "plain"},
	             {"~", 0, ""},        {"x~y", 0, "xy"}};
	// Only a single character between two tildes counts: "Sa~v~e" gives 'v', while "~ab~" holds
	// two and "~~Load" none, so both give 0. The shown text loses its tildes in every case, even a
	// lone one.
	for (const Case &c : cases) {
		EXPECT_EQ(GUI::ButtonWidget::parseHotkey(Common::U32String(c.label)), c.hotkey) << c.label;
		EXPECT_EQ(GUI::ButtonWidget::cleanupHotkey(Common::U32String(c.label)), Common::U32String(c.shown)) << c.label;
	}
	TestSupport::GuiRig rig;
	RecordingDialog d;
	GUI::ButtonWidget *explicitKey =
	    new GUI::ButtonWidget(&d, 0, 0, 10, 10, Common::U32String("~O~K"), Common::U32String(), kCmd, 'x');
	// A hotkey passed to the constructor wins over the 'O' marked in the label.
	EXPECT_EQ(explicitKey->getHotkey(), 'x');
}

TEST(ButtonTest, LowresLabelsHoldAtBaseWidth320Only) {
	// 321 is the nearest width at which the short label must no longer be used.
	for (int16 width : {320, 321}) {
		TestSupport::GuiRig rig(width, 200);
		RecordingDialog d;
		GUI::ButtonWidget *b = new GUI::ButtonWidget(&d, 0, 0, 10, 10, Common::U32String("~L~ong label"),
		                                             Common::U32String(), kCmd, 0, Common::U32String("~S~hort"));
		EXPECT_EQ(b->getLabel(), Common::U32String(width == 320 ? "Short" : "Long label")) << width;
		// The hotkey has to come from the label in use, or the key would not match the letter on
		// show.
		EXPECT_EQ(b->getHotkey(), width == 320 ? 'S' : 'L') << width;
	}
}

TEST(ButtonTest, PressLeaveReturnReleaseSendsOnceAndOutsideNothing) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	GUI::ButtonWidget *b = new GUI::ButtonWidget(&d, 10, 10, 50, 20, Common::U32String("B"), Common::U32String(), kCmd);
	d.handleMouseMoved(15, 15, 0);
	d.handleMouseDown(15, 15, 1, 1);
	EXPECT_EQ(b->getState(), GUI::ThemeEngine::kStatePressed);
	// Leaving and returning with the button held, sent straight to the widget: the press is
	// remembered and shows again on return.
	b->handleMouseLeft(1);
	EXPECT_EQ(b->getState(), GUI::ThemeEngine::kStateEnabled);
	b->handleMouseEntered(1);
	EXPECT_EQ(b->getState(), GUI::ThemeEngine::kStatePressed);
	d.handleMouseUp(15, 15, 1, 1);
	EXPECT_THAT(d.commands, ElementsAre(RecordedCommand{kCmd, 0}));

	d.handleMouseDown(15, 15, 1, 1);
	// The release is far outside the button, so the list still holds only the first click.
	d.handleMouseUp(200, 150, 1, 1);
	EXPECT_EQ(d.commands.size(), 1u);

	b->markAsDirty();
	// Drawing clears the redraw mark first; only then does the check below show that setting an
	// equal label causes no new drawing.
	d.drawWidgets();
	b->setLabel(Common::U32String("B"));
	EXPECT_FALSE(b->needsRedraw());
	d.close();
}

TEST(ButtonTest, PictureButtonsRefusePalettesAndFallBackToTheIdlePicture) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	GUI::PicButtonWidget *b = new GUI::PicButtonWidget(&d, 10, 10, 40, 40);
	// A size of -1 stands for the widget's own, here 40 by 40, filled with red.
	b->setGfx(-1, -1, 255, 0, 0);
	ASSERT_TRUE(b->getGfx(0));
	EXPECT_EQ(b->getGfx(0)->w, 40);

	Graphics::Surface paletted;
	paletted.create(4, 4, Graphics::PixelFormat::createFormatCLUT8());
	b->setGfx(&paletted, GUI::PicButtonWidget::kPicButtonHighlight);
	// The test created this surface and frees it itself; the button has refused it, so its
	// highlight slot stays empty.
	paletted.free();
	EXPECT_THAT(rig.warnings(), Contains("PicButtonWidget::setGfx got paletted surface passed"));
	EXPECT_FALSE(b->getGfx(GUI::PicButtonWidget::kPicButtonHighlight));

	// Hovered and pressed draw the idle picture: the red square lands in the overlay.
	b->handleMouseEntered(0);
	rig.gui().redrawFull();
	uint8 r, g, bl;
	// The button covers 10 to 49 both ways, so (30, 30) is its middle.
	rig.system().overlayRGB(30, 30, r, g, bl);
	EXPECT_EQ(r, 255);
	EXPECT_EQ(g, 0);
	d.close();
}

TEST(ButtonTest, ADropdownWithoutEntriesIsAPlainButton) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	GUI::DropdownButtonWidget *b =
	    new GUI::DropdownButtonWidget(&d, 10, 10, 100, 20, false, Common::U32String("Drop"), Common::U32String(), kCmd);
	// The arrow is as wide as the theme says, from the right edge.
	const int arrow = rig.gui().xmlEval()->getVar("Globals.DropdownButton.Width");
	EXPECT_TRUE(b->isInDropDown(95, 5));
	// The first column that belongs to the arrow; the one before it, checked next, is part of the
	// plain button.
	EXPECT_TRUE(b->isInDropDown(100 - arrow, 5));
	EXPECT_FALSE(b->isInDropDown(100 - arrow - 1, 5));
	// Dialog x 105 is 95 inside the widget, on the arrow. With no entries to list, the click must
	// send the button's own command.
	d.handleMouseDown(105, 15, 1, 1);
	d.handleMouseUp(105, 15, 1, 1);
	EXPECT_THAT(d.commands, ElementsAre(RecordedCommand{kCmd, 0}));
	d.close();
}

TEST(CheckboxTest, EveryClickAndEverySetSends) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	GUI::CheckboxWidget *c =
	    new GUI::CheckboxWidget(&d, 10, 10, 100, 20, Common::U32String("Check"), Common::U32String(), kCmd);
	for (int i = 0; i < 2; ++i) {
		d.handleMouseDown(15, 15, 1, 1);
		d.handleMouseUp(15, 15, 1, 1);
	}
	// The box is already unchecked after two clicks, yet setting it sends a third command: no
	// comparison with the old state is made.
	c->setState(false);
	EXPECT_THAT(d.commands, ElementsAre(RecordedCommand{kCmd, 1}, RecordedCommand{kCmd, 0}, RecordedCommand{kCmd, 0}));
	d.close();
}

TEST(RadioTest, ChoosingOneDeselectsTheOthersAndAStrangeValueClearsAll) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	GUI::RadiobuttonGroup group(&d, kCmd);
	GUI::RadiobuttonWidget *r[3];
	for (int i = 0; i < 3; ++i)
		r[i] = new GUI::RadiobuttonWidget(&d, 10, 10 + 30 * i, 100, 20, &group, i, Common::U32String("R"));
	r[0]->setState(true);
	// Selecting the first button through setState() may send too, so the list is emptied to leave
	// only what the click sends.
	d.commands.clear();
	// The third button covers 70 to 89, so the click at 75 picks value 2.
	d.handleMouseDown(15, 75, 1, 1);
	d.handleMouseUp(15, 75, 1, 1);
	EXPECT_FALSE(r[0]->getState());
	EXPECT_TRUE(r[2]->getState());
	EXPECT_THAT(d.commands, ElementsAre(RecordedCommand{kCmd, 2}));
	// No button has the value 7, so none stays selected, but the group keeps the number and sends
	// it.
	group.setValue(7);
	for (GUI::RadiobuttonWidget *b : r)
		EXPECT_FALSE(b->getState());
	EXPECT_EQ(group.getValue(), 7);
	EXPECT_EQ(d.commands.back(), (RecordedCommand{kCmd, 7}));
	d.close();
}

// A slider whose layout keeps it left to right in a mirrored GUI.
class OwnDirectionSlider : public GUI::SliderWidget {
public:
	using GUI::SliderWidget::SliderWidget;
	// The tests cannot set this member from outside, so the subclass does it for them.
	void keepLeftToRight() { _useRTL = false; }
};

TEST(SliderTest, The101PixelSliderAndItsMirror) {
	for (bool rtl : {false, true}) {
		TestSupport::GuiRig rig;
		rig.gui().setRTL(rtl);
		RecordingDialog d(0, 0, 300, 200);
		d.open();
		OwnDirectionSlider *s = new OwnDirectionSlider(&d, 0, 0, 101, 20, Common::U32String(), kCmd);
		if (rtl)
			s->keepLeftToRight();
		// The mapping from position to value is the same in both directions; mirroring concerns
		// the mouse position, as the click below shows.
		EXPECT_EQ(s->posToValue(50), 50);
		EXPECT_EQ(s->posToValue(100), 100);
		EXPECT_EQ(s->posToValue(0), 0);
		// A click near the right edge, then a drag past both ends.
		s->handleMouseDown(98, 5, 1, 1);
		// In the mirrored GUI the position counts from the right edge: 101 - 98 = 3.
		EXPECT_EQ(s->getValue(), rtl ? 3 : 98) << rtl;
		s->handleMouseMoved(rtl ? -40 : 500, 5, 1);
		s->handleMouseMoved(rtl ? -80 : 900, 5, 1);
		EXPECT_EQ(s->getValue(), 100);
		// The count is taken after the drag, so the release alone must account for exactly one
		// more command.
		const size_t sent = d.commands.size();
		s->handleMouseUp(0, 0, 1, 1);
		EXPECT_EQ(d.commands.size(), sent + 1);
		EXPECT_EQ(d.commands.back(), (RecordedCommand{kCmd, 100}));
		// A notch up at the maximum changes and sends nothing.
		s->handleMouseWheel(0, 0, -1);
		EXPECT_EQ(d.commands.size(), sent + 1);
		s->handleMouseWheel(0, 0, 1);
		EXPECT_EQ(s->getValue(), 99);
		d.close();
	}
}

TEST(SliderTest, AnEmptyRangeWarnsInsteadOfDividingByZero) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	GUI::SliderWidget *s = new GUI::SliderWidget(&d, 0, 0, 101, 20, Common::U32String(), kCmd);
	s->setMinValue(5);
	s->setMaxValue(5);
	// Equal limits make the range 5 - 5 = 0, which no position can be divided by; the answer is 0.
	EXPECT_EQ(s->valueToPos(5), 0);
	s->handleMouseDown(50, 5, 1, 1);
	s->handleMouseUp(50, 5, 1, 1);
	// Drawing has to place the handle as well, so the empty range is tried there too.
	rig.gui().redrawFull();
	EXPECT_FALSE(rig.warnings().empty());
	d.close();
}

TEST(PictureTest, SizesFollowThePictureAndHiddenWidgetsKeepNone) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	GUI::GraphicsWidget *g = new GUI::GraphicsWidget(&d, 0, 0, 10, 10);
	GUI::SharedSurface pic(new Graphics::ManagedSurface(64, 48, rig.system().getOverlayFormat()));
	// The widget takes over the picture's size, from 10 by 10 to 64 by 48.
	g->setGfx(pic);
	EXPECT_EQ(g->getWidth(), 64);
	EXPECT_EQ(g->getHeight(), 48);
	// Here -1 means the current size, which is now the picture's 64 and no longer the original 10.
	g->setGfx(-1, -1, 1, 2, 3);
	EXPECT_EQ(g->getWidth(), 64);
	EXPECT_EQ(g->getGfx()->w, 64);

	Graphics::Surface paletted;
	paletted.create(4, 4, Graphics::PixelFormat::createFormatCLUT8());
	g->setGfx(&paletted);
	paletted.free();
	// A refused surface leaves the picture that was set before in place.
	EXPECT_TRUE(g->getGfx());
	EXPECT_THAT(rig.warnings(), Contains("GraphicsWidget::setGfx got paletted surface passed"));

	// Hiding must come before setGfx(), since it is the hidden state at that moment that drops the
	// picture.
	g->setVisible(false);
	g->setGfx(pic);
	EXPECT_FALSE(g->getGfx());
}

class Tab : public GUI::OptionsContainerWidget {
public:
	Tab(GUI::GuiObject *boss) : GUI::OptionsContainerWidget(boss, "", "", "vantrel") {}
	void load() override { ++loads; }
	bool save() override { return true; }
	int loads = 0;
};

TEST(ContainerTest, EmptyPartsFindTheContainerButNotAnOptionsTab) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	GUI::ContainerWidget *box = new GUI::ContainerWidget(&d, 0, 0, 100, 100);
	ProbeWidget *inBox = new ProbeWidget(box, 10, 10, 10, 10);
	// The point is beside the child, so the container itself is the answer.
	EXPECT_EQ(d.findWidget(50, 50), box);
	EXPECT_EQ(d.findWidget(15, 15), inBox);

	Tab *tab = new Tab(&d);
	tab->resize(150, 0, 100, 100, false);
	ProbeWidget *inTab = new ProbeWidget(tab, 0, 130, 10, 10);
	// The point lies inside the tab but on none of its children, and the tab does not offer
	// itself.
	EXPECT_EQ(d.findWidget(200, 50), nullptr);
	EXPECT_EQ(tab->getRect(), d.getRect());
	// The children reach 40 pixels below the tab: it grows by them.
	tab->reflowLayout();
	// The child starts at 130 and is 10 high, so the tab grows from 100 to 140.
	EXPECT_EQ(tab->getHeight(), 140);
	(void)inTab;
}

TEST(PathTest, ThePlaceholderStandsForAnEmptyPath) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	GUI::ThemeEval *eval = rig.gui().xmlEval();
	// The named layout has to be defined and reflowed before the widget exists, because the widget
	// finds its place under the name "Paths.Field".
	eval->addDialog("Paths", "screen").addLayout(GUI::ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval->addWidget("Field", "", 100, 20).closeLayout().closeDialog();
	eval->reflowDialogLayout("Paths", nullptr);
	GUI::PathWidget *p = new GUI::PathWidget(&d, "Paths.Field", Common::Path(), Common::U32String("None"));
	EXPECT_EQ(p->getLabelText(), Common::U32String("None"));
	p->setLabel(Common::Path("a/b/c"));
	EXPECT_EQ(p->getLabelText(), Common::U32String("a/b/c"));
}

TEST(ClearButtonTest, TheThemeDecidesBetweenPictureAndLetter) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	GUI::ThemeEval *eval = rig.gui().xmlEval();
	// The variable is read when the button is made, so it is set before each call.
	eval->setVar("Globals.ShowSearchPic", 0);
	GUI::ButtonWidget *text = GUI::addClearButton(&d, "", kCmd, 0, 0, 20, 20);
	EXPECT_EQ(text->getLabel(), Common::U32String("C"));
	// The label alone would not prove the type; the failed cast shows that this is no picture
	// button.
	EXPECT_EQ(dynamic_cast<GUI::PicButtonWidget *>(text), nullptr);
	eval->setVar("Globals.ShowSearchPic", 1);
	GUI::ButtonWidget *pic = GUI::addClearButton(&d, "", kCmd, 0, 0, 20, 20);
	EXPECT_NE(dynamic_cast<GUI::PicButtonWidget *>(pic), nullptr);
	EXPECT_EQ(pic->getTooltip(), Common::U32String("Clear value"));
}

TEST(ClearButtonDeathTest, AThemeWithoutTheVariableIsFatal) {
	// In this style the child process runs the test binary anew instead of going on from a fork,
	// which suits a program that may have threads.
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The whole setup stands inside the statement, so the GUI is built in the child process that
	// is meant to die.
	EXPECT_DEATH(
	    {
		    TestSupport::GuiRig rig;
		    RecordingDialog d;
		    // The built-in theme has the variable: a theme without any.
		    rig.gui().xmlEval()->reset();
		    GUI::addClearButton(&d, "", kCmd);
	    },
	    "CRITICAL: Missing variable: 'Globals.ShowSearchPic'");
}

} // namespace
