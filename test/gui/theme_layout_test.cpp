// Layout trees and the evaluator: building, reflow arithmetic, queries and the refusals of
// building steps a theme can get wrong.
#include "gui/gui-manager.h"
#include "gui/support/theme_test_kit.h"
#include "gui/theme-eval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using GUI::ThemeEval;
using GUI::ThemeLayout;
using testing::ElementsAre;

// Builds small dialogs with the evaluator's chained calls, reflows them and compares the
// rectangles with numbers worked out by hand. A test opens a dialog, adds a layout with its
// paddings and entries and closes both in turn. It then passes a chain of fake widgets to the
// reflow, and the names in that chain decide which entries count. Positions are read back by
// dotted name, such as "D.A", or from the layout tree itself. The tests share a fixture that holds
// the test system, a theme engine and the global GUI manager pointing at that engine, so whatever
// a test changes there must not outlive it.
struct Geometry {
	int x, y, w, h;
	bool operator==(const Geometry &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// googletest finds this by argument-dependent lookup when a comparison fails, so the message shows
// two readable rectangles instead of raw bytes.
std::ostream &operator<<(std::ostream &os, const Geometry &g) {
	return os << "(" << g.x << ", " << g.y << ", " << g.w << " x " << g.h << ")";
}

// The dialogs are made inside the engine's own evaluator, the one the manager's theme uses, rather
// than in a free-standing one.
class LayoutTest : public testing::Test {
protected:
	LayoutTest()
	    : sys(Graphics::PixelFormat::createFormatRGB565(), 640, 480),
	      engine("builtin", GUI::ThemeEngine::kGfxStandard) {
		// The manager keeps working with a member of this fixture, so it has to go before the
		// engine does; the destructor sees to that.
		g_gui.setTheme(&engine);
		// The manager's own start-up (translations, icon packs, its theme) is not under test.
		sys.clearLog();
	}
	// A destructor's body runs before the members are destroyed, so the manager goes while the
	// theme and the system still exist. It also keeps the scale factor and the right-to-left flag
	// that some tests set on the manager from reaching the next test.
	~LayoutTest() override { GUI::GuiManager::destroy(); }

	ThemeEval &eval() { return *engine.getEvaluator(); }

	// The -99 start values match no expected rectangle, so a query that fails without writing
	// stands out. The check is an EXPECT because ASSERT macros need a function that returns void.
	Geometry at(const std::string &name) {
		int16 x = -99, y = -99, w = -99, h = -99;
		EXPECT_TRUE(eval().getWidgetData(name.c_str(), x, y, w, h)) << name;
		return Geometry{x, y, w, h};
	}

	// Members are built in this order and destroyed in reverse: the system has to exist before the
	// engine is constructed and has to outlast it.
	TestSupport::ThemeTestSystem sys;
	GUI::ThemeEngine engine;
	// Good for one dialog's widgets. Tests that reflow several dialogs with widgets, or loop over
	// cases, make a fresh chain for each further round.
	TestSupport::FakeWidgetChain chain;
};

// "Gone" is declared but never put in the chain, so neither its 50 rows nor a second gap of 4 may
// show up in the sums.
TEST_F(LayoutTest, AVerticalListIsAsTallAsItsContentAndBoundEntriesOnly) {
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 4).addPadding(1, 2, 3, 5);
	eval()
	    .addWidget("A", "", 30, 10)
	    .addWidget("Gone", "", 30, 50)
	    .addWidget("B", "", 40, 20)
	    .closeLayout()
	    .closeDialog();
	chain.add("D.A");
	chain.add("D.B");
	eval().reflowDialogLayout("D", chain.first());

	// Paddings are written left, right, top, bottom: A sits at left 1, top 3.
	EXPECT_EQ(at("D.A"), (Geometry{1, 3, 30, 10}));
	// Only one spacing is counted between A and B, although three entries are declared: 3 + 10 + 4
	// = 17.
	EXPECT_EQ(at("D.B"), (Geometry{1, 3 + 10 + 4, 40, 20}));
	const ThemeLayout *list = eval().getDialogLayout("D")->getChildren()[0];
	EXPECT_EQ(list->getHeight(), 3 + 5 + 10 + 4 + 20);
	// The unbound entry is moved across with the others, harmlessly.
	EXPECT_EQ(list->getChildren()[1]->getY(), 0);
}

TEST_F(LayoutTest, PaddingOrdersOfTheEvaluatorAndOfTheTree) {
	sys.setSafeArea(Common::Rect(640, 480));
	// Scaling truncates and applies to positive values only: 5 x 1.5 = 7.5 becomes 7 and 6 becomes
	// 9, while -2 stays -2 instead of turning into -3. The paddings are scaled as they are added,
	// so the factor has to be set before the dialog is built.
	eval().setScaleFactor(1.5f);
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutHorizontal, 0).addPadding(5, 6, 0, -2);
	const Common::Rect &p = eval().getDialogLayout("D")->getChildren()[0]->getPadding();
	// addPadding takes left, right, top, bottom; the tree keeps them in a Rect.
	EXPECT_EQ(p.left, 7);
	EXPECT_EQ(p.right, 9);
	EXPECT_EQ(p.top, 0);
	EXPECT_EQ(p.bottom, -2);
}

TEST_F(LayoutTest, AnAutomaticSpacerTakesTheRoomBetweenTwoButtons) {
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutHorizontal, 10).addPadding(0, 0, 0, 0);
	eval().addWidget("L", "", 100, 20).addSpace().addWidget("R", "", 60, 20).closeLayout().closeDialog();
	chain.add("D.L");
	chain.add("D.R");
	// The safe area may still change after building, because automatic sizes are settled in the
	// reflow. The row then takes the 600 of the safe area, not the overlay's 640.
	sys.setSafeArea(Common::Rect(600, 480));
	eval().reflowDialogLayout("D", chain.first());
	EXPECT_EQ(at("D.R").x, 600 - 60);
	EXPECT_EQ(eval().getDialogLayout("D")->getChildren()[0]->getWidth(), 600);
	// The spacer is a child like the others and has a gap of 10 on either side: 600 - 100 - 60 -
	// 20 = 420.
	EXPECT_EQ(eval().getDialogLayout("D")->getChildren()[0]->getChildren()[1]->getWidth(), 600 - 100 - 60 - 20);
}

TEST_F(LayoutTest, AutomaticChildrenShareTheRoomLeftTruncatedAndNeverNegative) {
	struct Case {
		int room, fixed, automatic;
		std::vector<int> heights;
	};
	// The room left is divided as whole numbers: 101 / 2 gives 50 each and the odd pixel stays
	// unused. With 50 - 80 = -30 the share is held at 0.
	const Case cases[] = {
	    {101, 0, 2, {50, 50}},
	    {50, 80, 2, {0, 0}},                                    // no room: nothing shrinks, they get 0
	    {100, 0, 10, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}}, // more than eight automatic children
	};
	for (const Case &c : cases) {
		// Adding "D" again replaces the dialog of the round before, so the rounds don't add up.
		eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
		if (c.fixed)
			eval().addWidget("F", "", 10, c.fixed);
		for (int i = 0; i < c.automatic; ++i)
			eval().addWidget(("A" + std::to_string(i)).c_str(), "", 10, -1);
		eval().closeLayout().closeDialog();
		TestSupport::FakeWidgetChain widgets;
		// The name is bound even in the rounds that declare no "F"; a widget without an entry
		// leaves the shares unchanged.
		widgets.add("D.F");
		for (int i = 0; i < c.automatic; ++i)
			widgets.add("D.A" + std::to_string(i));
		sys.setSafeArea(Common::Rect(640, c.room));
		sys.clearLog();
		eval().reflowDialogLayout("D", widgets.first());
		std::vector<int> heights;
		for (int i = 0; i < c.automatic; ++i)
			heights.push_back(at("D.A" + std::to_string(i)).h);
		EXPECT_EQ(heights, c.heights) << "room " << c.room;
		if (c.fixed) {
			// The fixed entry keeps its 80 rows in a room of 50 and simply runs past the end.
			EXPECT_EQ(at("D.F").h, c.fixed);
		}
		// Neither an overfull list nor one with ten automatic children counts as a building error.
		EXPECT_EQ(eval().takeError(), "");
	}
}

// Centring uses the full width, not the part between the paddings: (101 - 50) / 2 = 25, where the
// inner part would give 3 + 23 = 26. A child of 98 would start at 1 that way, so it is held at the
// left padding of 3 and keeps its width. Stretching gives 101 - 3 - 2 = 96.
TEST_F(LayoutTest, ItemAlignmentAcrossAVerticalList) {
	struct Case {
		ThemeLayout::ItemAlign align;
		int childW;
		int x, w;
	};
	// The list is 101 wide with paddings 3 (left) and 2 (right).
	const Case cases[] = {
	    {ThemeLayout::kItemAlignStart, 50, 3, 50},   {ThemeLayout::kItemAlignCenter, 50, 25, 50},
	    {ThemeLayout::kItemAlignCenter, 98, 3, 98},  {ThemeLayout::kItemAlignEnd, 50, 101 - 50 - 2, 50},
	    {ThemeLayout::kItemAlignStretch, 50, 3, 96},
	};
	for (const Case &c : cases) {
		// The dialog itself sits in the middle of the overlay, yet the expected x values count
		// from its left edge: widget positions are relative to their dialog.
		eval().addDialog("D", "screen_center", 101, 200).addLayout(ThemeLayout::kLayoutVertical, 0, c.align);
		eval().addPadding(3, 2, 0, 0).addWidget("C", "", c.childW, 5).closeLayout().closeDialog();
		TestSupport::FakeWidgetChain widgets;
		widgets.add("D.C");
		eval().reflowDialogLayout("D", widgets.first());
		EXPECT_EQ(at("D.C").x, c.x) << "align " << c.align << " child " << c.childW;
		EXPECT_EQ(at("D.C").w, c.w) << "align " << c.align << " child " << c.childW;
	}
}

TEST_F(LayoutTest, AStretchChildOfARowTakesTheRowsHeightLessItsPaddings) {
	// Inside a list, so that the row's height comes from its content.
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	// The row becomes 4 + 30 + 6 = 40 high because of "Tall"; "S" then gets 40 - 10 = 30 instead
	// of its own 5 and starts below the top padding.
	eval().addLayout(ThemeLayout::kLayoutHorizontal, 0, ThemeLayout::kItemAlignStretch).addPadding(0, 0, 4, 6);
	eval().addWidget("Tall", "", 10, 30).addWidget("S", "", 10, 5).closeLayout().closeLayout().closeDialog();
	chain.add("D.Tall");
	chain.add("D.S");
	eval().reflowDialogLayout("D", chain.first());
	EXPECT_EQ(at("D.S"), (Geometry{10, 4, 10, 30}));
}

TEST_F(LayoutTest, AnEmptyListAndANarrowedSpacing) {
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 130).addPadding(2, 2, 3, 4);
	eval().closeLayout().closeDialog();
	const GUI::ThemeLayoutStacked *list =
	    static_cast<const GUI::ThemeLayoutStacked *>(eval().getDialogLayout("D")->getChildren()[0]);
	// The spacing is kept in eight signed bits, so 130 reads back as 130 - 256 = -126.
	EXPECT_EQ(list->getSpacing(), -126);
	eval().addDialog("E", "screen_center").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(2, 2, 3, 4);
	eval().closeLayout().closeDialog();
	// A null chain stands for a dialog with no widgets, and the reflow accepts it.
	eval().reflowDialogLayout("E", nullptr);
	const ThemeLayout *empty = eval().getDialogLayout("E")->getChildren()[0];
	// Along the list the paddings still count, 3 + 4 = 7; across it a list without children
	// reports 0, not 2 + 2.
	EXPECT_EQ(empty->getHeight(), 7);
	EXPECT_EQ(empty->getWidth(), 0);
}

TEST_F(LayoutTest, ADefinedWidthGrowsToTheWidgetsMinimum) {
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("B", "", 20, 10).addWidget("Auto", "", -1, 10).closeLayout().closeDialog();
	// The numbers after the name are the widget's minimum width and height. B's 20 grows to 35,
	// while its height of 10 already exceeds 8 and stays.
	chain.add("D.B", 35, 8);
	chain.add("D.Auto", 200, -1);
	eval().reflowDialogLayout("D", chain.first());
	EXPECT_EQ(at("D.B").w, 35);
	EXPECT_EQ(at("D.B").h, 10);
	EXPECT_EQ(at("D.Auto").w, 640); // automatic sizes are the parent's to decide
}

TEST_F(LayoutTest, ScreenDialogsCoverTheOverlayOrKeepTheScaledInset) {
	sys.setSafeArea(Common::Rect(10, 20, 630, 470));
	// This is the manager's factor, apart from the evaluator's own: it scales the dialog's inset,
	// while the widgets below remain 10 x 10.
	g_gui.setScaleFactor(1.5f);
	eval().addDialog("Full", "screen", -1, -1, 0).addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("W", "", 10, 10).closeLayout().closeDialog();
	eval().addDialog("Inset", "screen", -1, -1, 16).addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("W", "", 10, 10).closeLayout().closeDialog();
	chain.add("Full.W");
	eval().reflowDialogLayout("Full", chain.first());
	EXPECT_EQ(at("Full"), (Geometry{0, 0, 640, 480}));
	// With an inset of 0 the dialog fills the overlay, but its content still begins at the corner
	// of the safe area.
	EXPECT_EQ(at("Full.W"), (Geometry{10, 20, 10, 10}));

	TestSupport::FakeWidgetChain inset;
	inset.add("Inset.W");
	eval().reflowDialogLayout("Inset", inset.first());
	// 16 x 1.5 = 24 from the overlay's edges, the safe area where it is narrower.
	EXPECT_EQ(at("Inset"), (Geometry{24, 24, 640 - 24 - 24, 480 - 24 - 24}));
}

TEST_F(LayoutTest, RightToLeftMirrorsTheSafeArea) {
	// Nothing is handed this system: constructing it is enough to make it the current one in place
	// of the fixture's. Mirroring the area 0 to 1000 in a width of 1200 gives 200 to 1200.
	TestSupport::ThemeTestSystem wide(Graphics::PixelFormat::createFormatRGB565(), 1200, 480);
	wide.setSafeArea(Common::Rect(0, 0, 1000, 480));
	g_gui.setRTL(true);
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("W", "", 10, 10).closeLayout().closeDialog();
	chain.add("D.W");
	eval().reflowDialogLayout("D", chain.first());
	// Left to right order stays; the content starts where the mirrored area does.
	EXPECT_EQ(at("D.W").x, 200);
}

TEST_F(LayoutTest, ACentredDialogShrinksToItsContentAndStaysInTheSafeArea) {
	sys.setSafeArea(Common::Rect(0, 0, 640, 480));
	eval().addDialog("C", "screen_center").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("W", "", 101, 51).closeLayout().closeDialog();
	chain.add("C.W");
	eval().reflowDialogLayout("C", chain.first());
	// Half the overlay less half the dialog, each halved on its own: 320 - 50 = 270, where (640 -
	// 101) / 2 would give 269.
	EXPECT_EQ(at("C"), (Geometry{320 - 50, 240 - 25, 101, 51}));

	// A defined size less the inset on both sides; a safe area on the right pushes it left.
	sys.setSafeArea(Common::Rect(0, 0, 400, 480));
	eval().addDialog("S", "screen_center", 300, 100, 10).addLayout(ThemeLayout::kLayoutVertical, 0);
	eval().addPadding(0, 0, 0, 0).closeLayout().closeDialog();
	eval().reflowDialogLayout("S", nullptr);
	// The size is 300 - 20 by 100 - 20. Centred on the whole overlay it would span 180 to 460,
	// past the safe area's edge at 400, so it moves left to 120.
	EXPECT_EQ(at("S"), (Geometry{400 - 280, 240 - 40, 280, 80}));
}

TEST_F(LayoutTest, OverlayingAnotherDialogsWidget) {
	// Two entries for the overlaid dialogs to aim at: one with no size until a reflow, one with a
	// size of its own.
	eval().addDialog("Host", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("Auto", "", -1, -1).addWidget("Sized", "", 200, 100).closeLayout().closeDialog();

	// The host never reflowed: the sized entry answers 0, 0 and its size, the inset applies.
	eval().addDialog("OnSized", "Dialog.Host.Sized", -1, -1, 5).addLayout(ThemeLayout::kLayoutVertical, 0);
	eval().addPadding(0, 0, 0, 0).closeLayout().closeDialog();
	eval().reflowDialogLayout("OnSized", nullptr);
	// Less the inset of 5 on both sides, 200 x 100 leaves 190 x 90.
	EXPECT_EQ(at("OnSized"), (Geometry{5, 5, 190, 90}));
	EXPECT_EQ(sys.logLines().size(), 0u);

	eval().addDialog("OnAuto", "Dialog.Host.Auto").addLayout(ThemeLayout::kLayoutVertical, 0);
	eval().addPadding(0, 0, 0, 0).closeLayout().closeDialog();
	eval().addDialog("OnNothing", "Dialog.Host.Missing").addLayout(ThemeLayout::kLayoutVertical, 0);
	eval().addPadding(0, 0, 0, 0).closeLayout().closeDialog();
	eval().reflowDialogLayout("OnAuto", nullptr);
	eval().reflowDialogLayout("OnNothing", nullptr);
	// The safe area less a tenth on each side.
	EXPECT_EQ(at("OnAuto"), (Geometry{64, 48, 640 - 128, 480 - 96}));
	EXPECT_EQ(at("OnNothing"), (Geometry{64, 48, 640 - 128, 480 - 96}));
	// An entry without a size gives one warning, an entry that can't be found gives two. The list
	// follows the order of the reflow calls.
	EXPECT_THAT(TestSupport::warningTexts(sys),
	            ElementsAre("The overlayed dialog Dialog.Host.Auto has not been sized, using a default size for OnAuto",
	                        "Unable to retrieve overlayed dialog position Dialog.Host.Missing",
	                        "The overlayed dialog Dialog.Host.Missing has not been sized, using a default size for "
	                        "OnNothing"));
}

TEST_F(LayoutTest, ContainerEntriesReportTheirContentArea) {
	eval().setVar("Globals.TabWidget.Tab.Height", 20);
	eval().setVar("Globals.Scrollbar.Width", 15);
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	// The trailing false asks for no right-to-left flag, so the true read back below can't have
	// come from this call.
	eval().addWidget("Tabs", "TabWidget", 300, 200, Graphics::kTextAlignStart, false);
	eval().addWidget("Scroll", "ScrollContainerWidget", 300, 200, Graphics::kTextAlignStart, false);
	eval().closeLayout().closeDialog();
	int16 x, y, w, h;
	bool rtl = false;
	ASSERT_TRUE(eval().getWidgetData("D.Tabs", x, y, w, h, rtl));
	// The query takes the tab row off the height, 200 - 20, and for the scroll container the bar
	// off the width, 300 - 15. No reflow is needed for that.
	EXPECT_EQ(h, 180);
	EXPECT_TRUE(rtl); // a container takes its layout's flag
	ASSERT_TRUE(eval().getWidgetData("D.Scroll", x, y, w, h, rtl));
	EXPECT_EQ(w, 285);
}

TEST_F(LayoutTest, WidgetTypesTakeTheirGlobalSizesAndAlignment) {
	eval().setVar("Globals.OptionsLabel.Width", 120);
	eval().setVar("Globals.OptionsLabel.Height", 16);
	eval().setVar("Globals.OptionsLabel.Align", Graphics::kTextAlignEnd);
	// A global of -1 leaves the entry's own value in force: the pop-up keeps its width of 150 but
	// takes the global height of 19 over its 5.
	eval().setVar("Globals.PopUp.Width", -1);
	eval().setVar("Globals.PopUp.Height", 19);
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("laGroupPopupDesc", "OptionsLabel", 50, 50, Graphics::kTextAlignCenter);
	eval().addWidget("Pop", "PopUp", 150, 5).closeLayout().closeDialog();
	EXPECT_EQ(at("D.laGroupPopupDesc"), (Geometry{0, 0, 120, 16}));
	EXPECT_EQ(eval().getWidgetTextHAlign("D.laGroupPopupDesc"), Graphics::kTextAlignEnd);
	EXPECT_EQ(at("D.Pop"), (Geometry{0, 0, 150, 19}));
}

TEST_F(LayoutTest, NamesAndTheirDialogs) {
	eval().addDialog("Launcher", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("GameList", "", 33, 44).closeLayout().closeDialog();
	// The leading "Dialog." may be left out, and parts after the widget's name are ignored.
	for (const char *name : {"Dialog.Launcher.GameList", "Launcher.GameList", "Launcher.GameList.Extra"})
		EXPECT_EQ(at(name), (Geometry{0, 0, 33, 44})) << name;
	// A dialog that was never reflowed can be queried successfully but answers -1 throughout,
	// unlike its entries, which start at 0, 0 with their declared size.
	EXPECT_EQ(at("Launcher"), (Geometry{-1, -1, -1, -1}));
	for (const char *name : {"Dialog.Launcher.GameList", "Launcher.GameList", "Launcher"})
		EXPECT_TRUE(eval().hasDialog(name)) << name;
	int16 x, y, w, h;
	EXPECT_FALSE(eval().getWidgetData("Options.GameList", x, y, w, h));
	EXPECT_EQ(eval().getWidgetTextHAlign("Launcher.Nothing"), Graphics::kTextAlignInvalid);

	// A second dialog of the name replaces the first.
	eval().addDialog("Launcher", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addWidget("GameList", "", 55, 66).closeLayout().closeDialog();
	EXPECT_EQ(at("Launcher.GameList").w, 55);

	eval().reflowDialogLayout("Nowhere", nullptr);
	// This is the whole log of the test, so the failed lookups above made no warning of their own.
	EXPECT_THAT(TestSupport::warningTexts(sys), ElementsAre("No layout found for dialog 'Nowhere'"));
}

TEST_F(LayoutTest, ResetForgetsTheThemeButNotTheBuiltinVariables) {
	eval().setVar("Globals.X", 3);
	eval().addDialog("D", "screen");
	eval().reset();
	EXPECT_FALSE(eval().hasVar("Globals.X"));
	EXPECT_FALSE(eval().hasDialog("D"));
	EXPECT_EQ(eval().getVar("kThumbnailWidth"), 160);
	// A stored variable wins over the default passed in: 120, not 0.
	EXPECT_EQ(eval().getVar("kThumbnailHeight2", 0), 120);
}

TEST_F(LayoutTest, ImportsCopyContentAndLeaveTheSourceAlone) {
	eval().addDialog("Src", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(4, 4, 4, 4);
	eval().addWidget("A", "", 10, 10).addWidget("B", "", 10, 10).closeLayout().closeDialog();
	// Same type: the children join the importer; another type: the source list itself, unpadded.
	eval().addDialog("Same", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	eval().addImportedLayout("Dialog.Src").closeLayout().closeDialog();
	eval().addDialog("Other", "screen").addLayout(ThemeLayout::kLayoutHorizontal, 0).addPadding(0, 0, 0, 0);
	eval().addImportedLayout("Dialog.Src").addImportedLayout("Dialog.Unknown").closeLayout().closeDialog();
	// Importing itself copies what it has, once.
	eval().addDialog("Self", "screen").addLayout(ThemeLayout::kLayoutVertical, 0).addPadding(0, 0, 0, 0);
	// The import happens while "Self" is still being built. S and one copy of it make two
	// children; a walk over the list as it grew would not end.
	eval().addWidget("S", "", 1, 1).addImportedLayout("Dialog.Self").closeLayout().closeDialog();

	EXPECT_EQ(eval().getDialogLayout("Same")->getChildren()[0]->getChildren().size(), 2u);
	const ThemeLayout *other = eval().getDialogLayout("Other")->getChildren()[0];
	// The count of one also shows that importing an unknown dialog adds nothing.
	ASSERT_EQ(other->getChildren().size(), 1u);
	EXPECT_EQ(other->getChildren()[0]->getLayoutType(), ThemeLayout::kLayoutVertical);
	EXPECT_EQ(other->getChildren()[0]->getPadding().left, 0);
	EXPECT_EQ(eval().getDialogLayout("Src")->getChildren()[0]->getPadding().left, 4);
	EXPECT_EQ(eval().getDialogLayout("Self")->getChildren()[0]->getChildren().size(), 2u);
}

TEST_F(LayoutTest, BuildingStepsAThemeGetsWrongAreRefusedNotFatal) {
	// No default spacing: the list is built with 0 and the refusal waits for the reader.
	eval().addDialog("D", "screen").addLayout(ThemeLayout::kLayoutVertical);
	EXPECT_EQ(eval().takeError(), "Missing variable: 'Globals.Layout.Spacing'");
	eval().closeLayout();
	// Taking the error clears it, so a second read without a new refusal is empty.
	EXPECT_EQ(eval().takeError(), "");
	// A second child of the dialog goes nowhere: the tree keeps one.
	eval().setVar("Globals.Layout.Spacing", 3);
	// The calls for the refused layout still have to be balanced: its entry and its closeLayout
	// are accepted and change nothing in the dialog.
	eval().addLayout(ThemeLayout::kLayoutHorizontal).addWidget("Lost", "", 5, 5).closeLayout().closeDialog();
	EXPECT_EQ(eval().takeError(), "Dialog 'D' can hold only one layout");
	EXPECT_EQ(eval().getDialogLayout("D")->getChildren().size(), 1u);
	// The dialog remains usable with the one layout it kept.
	eval().reflowDialogLayout("D", nullptr);
	int16 x, y, w, h;
	EXPECT_FALSE(eval().getWidgetData("D.Lost", x, y, w, h));
}

// EXPECT_DEATH runs the statement in a child process and matches its error output, so the abort
// doesn't end the test run. The evaluator stands alone here, without an engine or a system.
TEST(LayoutDeathTest, AVariableReadWithoutDefaultMustExist) {
	ThemeEval eval;
	EXPECT_DEATH(eval.getVar("Globals.Nothing"), "CRITICAL: Missing variable: 'Globals.Nothing'!");
}

} // namespace
