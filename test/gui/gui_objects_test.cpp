// GUI objects, the widget base and the dialog's routing of input.
#include "gui/support/gui_test_kit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using TestSupport::ProbeWidget;
using TestSupport::RecordingDialog;

namespace {

// The smallest concrete widget, which counts its draws and deletions. Instances on the stack count
// as deleted too when they go out of scope.
class Bare : public GUI::Widget {
public:
	Bare(GUI::GuiObject *boss, int x, int y, int w, int h, bool scale = false) : GUI::Widget(boss, x, y, w, h, scale) {}
	explicit Bare(GUI::GuiObject *boss, const char *name) : GUI::Widget(boss, name) {}
	~Bare() override { ++deleted; }
	void drawWidget() override { ++draws; }
	int draws = 0;
	// Shared by all instances and never reset by itself, so a test that counts sets it to 0 first.
	static int deleted;
};
int Bare::deleted = 0;

// At 1.5, 15 becomes 22.5 and is cut to 22, while -1 has to come out as -1 because it is a marker
// and not a length.
TEST(GuiObjectTest, ScalingKeepsSentinelsAndTruncates) {
	TestSupport::GuiRig rig;
	rig.gui().setScaleFactor(1.5f);
	RecordingDialog d;
	struct Case {
		int value, scaled;
	} cases[] = {{-1, -1}, {0, 0}, {15, 22}, {2, 3}};
	for (const Case &c : cases) {
		Bare w(&d, c.value, c.value, c.value, c.value, true);
		EXPECT_EQ(w._x, c.scaled) << c.value;
		// Both sides are cast to int16 so that -1 compares equal even where the width is held
		// unsigned.
		EXPECT_EQ((int16)w._w, (int16)c.scaled) << c.value;
		// The widget is a local and dies at the end of this round. Left in the chain, it would be
		// a dangling pointer that the dialog later tries to delete.
		d.removeWidget(&w);
	}
}

TEST(GuiObjectTest, NamedObjectsWaitForTheirLayoutAndPointsAreHalfOpen) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	// A named widget gets its place only from a layout. Until then it sits at -1000 with no width,
	// so not even its own corner counts as inside.
	Bare *named = new Bare(&d, "Nowhere.Thing");
	EXPECT_EQ(named->_x, -1000);
	EXPECT_EQ(named->_y, -1000);
	EXPECT_EQ(named->getWidth(), 0);
	EXPECT_FALSE(named->isPointIn(-1000, -1000));

	// Covers x from 10 to 39 and y from 20 to 59: the edges at 10 + 30 = 40 and 20 + 40 = 60 are
	// already outside.
	Bare *w = new Bare(&d, 10, 20, 30, 40);
	EXPECT_TRUE(w->isPointIn(10, 20));
	EXPECT_FALSE(w->isPointIn(40, 20));
	EXPECT_FALSE(w->isPointIn(10, 60));
	EXPECT_TRUE(w->isPointIn(39, 59));
}

TEST(GuiObjectTest, ChainsRunNewestFirstAndRemovalOnlyUnlinks) {
	TestSupport::GuiRig rig;
	Bare::deleted = 0;
	{
		RecordingDialog d;
		Bare *a = new Bare(&d, 0, 0, 50, 50);
		Bare *b = new Bare(&d, 10, 10, 50, 50);
		Bare *c = new Bare(&d, 100, 100, 5, 5);
		EXPECT_EQ(d.getFirstWidget(), c);
		// Both cover (20, 20): the later one wins.
		EXPECT_EQ(d.findWidget(20, 20), b);

		// Joins the chain in its constructor, at the head. It must be unlinked before the block
		// ends, because as the later local it is destroyed before the dialog.
		Bare stranger(&d, 0, 0, 1, 1);
		d.removeWidget(&stranger);
		d.removeWidget(&stranger); // no longer a child: nothing changes
		EXPECT_EQ(d.getFirstWidget(), c);

		// Taken from the middle of the chain c, b, a: c must now lead to a, and b must not keep a
		// link into the chain. The test then owns b and deletes it.
		d.removeWidget(b);
		EXPECT_EQ(b->_next, nullptr);
		EXPECT_EQ(c->_next, a);
		delete b;
		EXPECT_EQ(Bare::deleted, 1);

		d.removeWidget(c);
		EXPECT_EQ(d.getFirstWidget(), a);
		delete c;
		// Starts the count again after b and c, so that the final 3 stands for a, the late widget
		// and the stranger.
		Bare::deleted = 0;
		new Bare(&d, 0, 0, 1, 1); // added after construction
	}
	// The dialog took a and the late one with it (the stranger was a local).
	EXPECT_EQ(Bare::deleted, 3);
}

TEST(GuiObjectTest, CommandsGoStraightToTheTargetUnlessZeroOrNobody) {
	TestSupport::CommandRecorder rec;
	GUI::CommandSender sender;
	// No target is set yet, so this command must vanish without a crash. Of the three sent, only
	// the last has both a target and a command other than 0.
	sender.sendCommand(GUI::kCloseCmd, 1);
	sender.setTarget(&rec);
	sender.sendCommand(0, 5);
	sender.sendCommand(GUI::kCloseCmd, 7);
	ASSERT_EQ(rec.commands.size(), 1u);
	EXPECT_EQ(rec.commands[0].cmd, 0x636C6F73u);
	EXPECT_EQ(rec.commands[0].data, 7u);
}

TEST(GuiObjectDeathTest, AWidgetWithoutALayoutEndsTheProgram) {
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	// The rig, dialog and widget are made inside the statement, so they exist only in the child
	// process. Making the widget is harmless; asking for its layout is what ends the program.
	EXPECT_DEATH(
	    {
		    TestSupport::GuiRig rig;
		    RecordingDialog d;
		    Bare *w = new Bare(&d, "Missing.Widget");
		    w->reflowLayout();
	    },
	    "Unable to load widget position for 'Missing.Widget'. Please check your theme files for theme 'builtin'");
}

TEST(WidgetTest, FlagsGiveTheDrawStateAndVisibilityGatesDrawing) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	d.open();
	ProbeWidget *w = new ProbeWidget(&d, 10, 10, 20, 20, 0);
	EXPECT_EQ(w->getState(), GUI::ThemeEngine::kStateDisabled);
	// setFlags() adds to the flags already there. That is why pressed, set later, still has
	// highlighted beside it and has to win over it.
	w->setFlags(GUI::kWidgetEnabled | GUI::kWidgetHighlighted);
	EXPECT_EQ(w->getState(), GUI::ThemeEngine::kStateHighlight);
	w->setFlags(GUI::kWidgetPressed);
	EXPECT_EQ(w->getState(), GUI::ThemeEngine::kStatePressed);
	w->clearFlags(GUI::kWidgetPressed | GUI::kWidgetHighlighted);

	d.drawWidgets();
	EXPECT_FALSE(w->needsRedraw());
	w->setEnabled(true); // already enabled: not dirty
	EXPECT_FALSE(w->needsRedraw());

	ProbeWidget *child = new ProbeWidget(w, 1, 1, 5, 5);
	// Hiding must hold back the child as well, even though only the parent is marked dirty.
	// Showing it again draws each of them exactly once.
	w->setVisible(false);
	w->calls.clear();
	child->calls.clear();
	w->markAsDirty();
	d.drawWidgets();
	EXPECT_TRUE(w->calls.empty());
	EXPECT_TRUE(child->calls.empty());
	w->setVisible(true);
	d.drawWidgets();
	EXPECT_THAT(w->calls, ElementsAre("draw"));
	EXPECT_THAT(child->calls, ElementsAre("draw"));

	// A widget of a hidden boss draws nothing though its own flag is clear.
	child->markAsDirty();
	child->calls.clear();
	w->setFlags(GUI::kWidgetInvisible);
	child->draw();
	EXPECT_TRUE(child->calls.empty());
	d.close();
}

// Notes its x while it is being drawn, because the mirrored value is in place only during
// drawWidget().
class AtWidget : public ProbeWidget {
public:
	using ProbeWidget::ProbeWidget;
	void drawWidget() override { drawnX.push_back(_x); }
	std::vector<int> drawnX;
};

TEST(WidgetTest, RightToLeftMirrorsTheDrawingX) {
	TestSupport::GuiRig rig(640, 480);
	rig.gui().setRTL(true);
	RecordingDialog d(0, 0, 640, 480);
	d.open();
	AtWidget *w = new AtWidget(&d, 10, 5, 100, 20);
	d.drawWidgets();
	// 640 - 10 - 100 = 530, the mirrored left edge. Afterwards the widget's own x must be back at
	// 10, or the next draw would mirror it twice.
	EXPECT_THAT(w->drawnX, ElementsAre(530));
	EXPECT_EQ(w->_x, 10);
	d.close();
}

TEST(WidgetTest, SpeechStaysSilentWithoutTheSetting) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	GUI::StaticTextWidget *label =
	    new GUI::StaticTextWidget(&d, 0, 0, 50, 10, Common::U32String("Hi"), Graphics::kTextAlignLeft);
	label->handleMouseEntered(0); // no speech manager is asked; nothing breaks
	SUCCEED();
}

TEST(DialogTest, EscapeGivesMinusOneAndHotkeysClickTheFirstButton) {
	TestSupport::GuiRig rig;
	{
		RecordingDialog d;
		new GUI::ButtonWidget(&d, 0, 0, 50, 20, Common::U32String("~A~pple"), Common::U32String(), 11);
		new GUI::ButtonWidget(&d, 0, 30, 50, 20, Common::U32String("~a~nother"), Common::U32String(), 22);
		new GUI::ButtonWidget(&d, 0, 60, 50, 20, Common::U32String("Go"), Common::U32String(), 33,
		                      Common::KEYCODE_RETURN);
		rig.events().key(Common::KEYCODE_a, 'a');
		// The keypad's Enter has to press a button whose hotkey is Return. Neither 22 nor 33
		// closes the dialog, so it takes the Escape to end the loop.
		rig.events().key(Common::KEYCODE_KP_ENTER, 0);
		rig.events().key(Common::KEYCODE_ESCAPE, 27);
		EXPECT_EQ(d.runModal(), -1);
		// The newest of the two 'a' buttons is first in the chain.
		ASSERT_EQ(d.commands.size(), 2u);
		EXPECT_EQ(d.commands[0].cmd, 22u);
		EXPECT_EQ(d.commands[1].cmd, 33u);
	}
	{
		RecordingDialog d;
		d.open();
		EXPECT_EQ(d.getResult(), 0);
		// The data of this command becomes the result, and the dialog closes at once without a
		// loop.
		d.handleCommand(nullptr, GUI::kCloseWithResultCmd, 5);
		EXPECT_EQ(d.getResult(), 5);
		EXPECT_FALSE(d.isVisible());
	}
}

TEST(DialogTest, ReleaseReplaysTheMoveAndDragsKeepOthersDark) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	ProbeWidget *a = new ProbeWidget(&d, 0, 0, 50, 50, GUI::kWidgetEnabled | GUI::kWidgetTracksMouse);
	ProbeWidget *b = new ProbeWidget(&d, 100, 0, 50, 50, GUI::kWidgetEnabled | GUI::kWidgetTracksMouse);
	d.handleMouseMoved(10, 10, 0);
	d.handleMouseDown(10, 10, 1, 1);
	a->calls.clear();
	// A drag over b: a tracks the mouse, b never hears of it.
	d.handleMouseMoved(110, 10, 1);
	EXPECT_THAT(a->calls, ElementsAre("moved 110,10,1"));
	EXPECT_TRUE(b->calls.empty());
	d.handleMouseUp(110, 10, 1, 1);
	EXPECT_THAT(a->calls, ElementsAre("moved 110,10,1", "up 110,10,1,1", "left"));
	// The release ends the drag, and the move is then replayed for the widget under the mouse. b
	// starts at x = 100, so 110 becomes 10 in its own coordinates.
	EXPECT_THAT(b->calls, ElementsAre("entered", "moved 10,10,1"));
	d.close();
}

TEST(DialogTest, CaptureTakesTheDragAndLosingFocusCancelsIt) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 300, 200);
	d.open();
	ProbeWidget *box = new ProbeWidget(&d, 20, 20, 200, 100, GUI::kWidgetEnabled | GUI::kWidgetInterceptsChildMouse);
	ProbeWidget *inner = new ProbeWidget(box, 10, 10, 50, 50);
	box->takeOverOnMove = true;
	// inner lies at 20 + 10 = 30 on both axes, so the press reaches it at (5, 5). Its parent
	// intercepts the mouse of its children and is kept as the capture widget, ready to take the
	// drag over on the next move.
	d.handleMouseDown(35, 35, 1, 1);
	EXPECT_EQ(d.getDragWidget(), inner);
	EXPECT_EQ(d.getCaptureWidget(), box);
	EXPECT_THAT(inner->calls, ElementsAre("down 5,5,1,1"));
	d.handleMouseMoved(40, 40, 1);
	EXPECT_EQ(d.getDragWidget(), box);
	EXPECT_EQ(d.getCaptureWidget(), nullptr);

	d.registerTickleWidget(inner);
	// Each widget is told before it is forgotten: the box that took the drag gets the cancel, not
	// inner, which had started it.
	d.lostFocus();
	EXPECT_EQ(d.getDragWidget(), nullptr);
	EXPECT_EQ(d.getTickleWidget(), nullptr);
	EXPECT_EQ(box->calls.back(), "dragCancel");
	EXPECT_EQ(inner->calls.back(), "tickleCancel");
	d.close();
}

TEST(DialogTest, AWheelNobodyUsesEndsInTheDialog) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	d.open();
	ProbeWidget *deaf = new ProbeWidget(&d, 0, 0, 50, 50);
	// If the dialog searched for a widget again when the wheel came back to it, the two would call
	// each other without end.
	d.handleMouseWheel(5, 5, 1); // passed to the boss, which is in the wheel already
	EXPECT_TRUE(deaf->calls.empty());
	ProbeWidget *ear = new ProbeWidget(&d, 60, 0, 50, 50);
	ear->usesWheel = true;
	d.handleMouseWheel(65, 5, -1);
	EXPECT_THAT(ear->calls, ElementsAre("wheel 5,5,-1"));
	d.close();
}

TEST(DialogTest, RemovingAContainerForgetsWhatWasInsideIt) {
	TestSupport::GuiRig rig;
	RecordingDialog d;
	d.open();
	GUI::ContainerWidget *box = new GUI::ContainerWidget(&d, 0, 0, 100, 100);
	ProbeWidget *inner = new ProbeWidget(box, 0, 0, 50, 50, GUI::kWidgetEnabled);
	// Focus, tickle and drag all point at inner, while the widget removed is its parent. The
	// dialog has to look inside the box, or it would keep pointers to widgets that are about to be
	// deleted.
	d.setFocusWidget(inner);
	d.registerTickleWidget(inner);
	d.handleMouseDown(5, 5, 1, 1);
	d.removeWidget(box);
	EXPECT_EQ(d.getFocusWidget(), nullptr);
	// No tick reaches a widget on its way out.
	EXPECT_EQ(d.getTickleWidget(), nullptr);
	EXPECT_EQ(d.getDragWidget(), nullptr);
	EXPECT_EQ(d.getCaptureWidget(), nullptr);
	// Removal only unlinks, so the box is the test's to delete. close() comes afterwards and must
	// not touch anything that was in it.
	delete box;
	d.close();
}

} // namespace
