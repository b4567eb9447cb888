// Reading a theme's layout keys: variables and global widgets, dialogs and their trees, and
// the error each damaged key gets.
#include "gui/support/theme_layout_dump.h"
#include "gui/support/theme_test_kit.h"
#include "gui/theme-eval.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using GUI::ThemeEngine;

// Loads small themes written to disk by the rig and checks what their layout section leaves
// behind: variables in the evaluator, and dialog trees turned into one line of text. load() wraps
// a body in a full theme text, loads it and gives the parser's error; var(), dump() and warnings()
// then read the result of that last load. The engine field is the state they share, so load() must
// come first, and must have succeeded before var() or dump() is used.
class ThemeLayoutKeysTest : public testing::Test {
protected:
	ThemeLayoutKeysTest() : rig(Graphics::PixelFormat::createFormatRGB565()) {}

	// Loads a theme whose layout_info holds body; the parser's error, or "".
	std::string load(const std::string &body, float scale = 1.0f, int16 baseW = 640, int16 baseH = 480) {
		const std::string stx = TestSupport::renderInfo("") + "<layout_info>" + body + "</layout_info>";
		// The counter gives each load a folder of its own, t1, t2 and so on, so a test can load
		// many themes without one finding the files of another.
		const std::string folder = rig.writeTheme("t" + std::to_string(++_count), stx);
		// Cleared after writing and just before loading, so parserError() and warnings() speak of
		// this load only.
		rig.clearLog();
		engine = rig.load(folder, ThemeEngine::kGfxStandard, scale, baseW, baseH);
		return rig.parserError();
	}

	// A variable the load left in the evaluator (it keeps them whether the load ended well or not).
	int var(const char *name) { return engine->getEvaluator()->getVar(name, -9999); }

	// Gives the dialog's tree as text, so one string comparison covers kinds, spacing, padding,
	// sizes and nesting. A dialog the evaluator has no layout for gives "(none)".
	std::string dump(const char *dialog) {
		GUI::ThemeLayout *layout = engine->getEvaluator()->getDialogLayout(dialog);
		return layout ? TestSupport::dumpDialogLayout(*layout) : "(none)";
	}

	std::vector<std::string> warnings() const {
		// These themes carry no draw data, so warnings about missing assets and failed loading are
		// dropped. The rest keep their order, which ElementsAre relies on.
		std::vector<std::string> out;
		for (const std::string &w : rig.warnings())
			if (w.find("Missing data asset") == std::string::npos && w.find("Failed to load") == std::string::npos)
				out.push_back(w);
		return out;
	}

	TestSupport::ThemeRig rig;
	ThemeEngine *engine = nullptr;

private:
	int _count = 0;
};

// Shows which numbers the scale touches. A variable used in a size stays as stored (height 32),
// but one in a position or padding is doubled: Globals.Plain is 5 and gives X 10 and bottom
// padding 10. A negative position is left alone, so -6 stays -6.
TEST_F(ThemeLayoutKeysTest, DefinitionsAndGlobalWidgetsStoreScaledOrRawValues) {
	// Base 640 x 480, scale 2: plain numbers double, variables and percentages do not.
	ASSERT_EQ(load("<globals>"
	               "<def var='Line.Height' value='16' scalable='yes'/>"
	               "<def var='Plain' value='5'/>"
	               "<def var='Maybe' value='7' scalable='maybe'/>"
	               "<def var='FromVar' value='Globals.Line.Height' scalable='yes'/>"
	               "<def var='Skipped' value='1' resolution='y<H'/>"
	               "<widget name='Half' size='50%,Globals.Line.Height' pos='10r,5b'/>"
	               "<widget name='Label' size='120,Globals.Line.Height' textalign='end' padding='1,2,3,Globals.Plain'/>"
	               "<widget name='Centred' size='100, 40' pos='center,center'/>"
	               "<widget name='Plain2' size='3 4' pos='Globals.Plain,-6'/>"
	               "</globals>",
	               2.0f),
	          "");
	// "center" is tried as a variable before the words are read.
	EXPECT_THAT(warnings(), testing::ElementsAre("Incorrect boolean value maybe",
	                                             "ThemeParser::vparseList(): Unknown variable center"));
	struct Case {
		const char *name;
		int value;
	};
	// With scale 2, FromVar reads Line.Height as 32 and doubles it to 64. Half takes 50% of 640,
	// and its 10r and 5b count from the right and bottom edges: 640 - 20 = 620 and 480 - 10 = 470.
	// Centred is 200 x 80, so it starts at (640 - 200) / 2 = 220 and (480 - 80) / 2 = 200. Padding
	// is written left, right, top, bottom here. Skipped stays undefined because the height is
	// equal to H, not below it.
	const Case cases[] = {
	    {"Globals.Line.Height", 32},
	    {"Globals.Plain", 5},
	    {"Globals.Maybe", 7},
	    {"Globals.FromVar", 64},
	    {"Globals.Skipped", -9999},
	    {"Globals.Half.Width", 320},
	    {"Globals.Half.Height", 32},
	    {"Globals.Half.X", 620},
	    {"Globals.Half.Y", 470},
	    {"Globals.Label.Width", 240},
	    {"Globals.Label.Height", 32},
	    {"Globals.Label.Align", Graphics::kTextAlignEnd},
	    {"Globals.Label.Padding.Left", 2},
	    {"Globals.Label.Padding.Right", 4},
	    {"Globals.Label.Padding.Top", 6},
	    {"Globals.Label.Padding.Bottom", 10},
	    {"Globals.Centred.X", 220},
	    {"Globals.Centred.Y", 200},
	    {"Globals.Plain2.Width", 6},
	    {"Globals.Plain2.X", 10},
	    {"Globals.Plain2.Y", -6},
	};
	for (const Case &c : cases)
		EXPECT_EQ(var(c.name), c.value) << c.name;
}

// The whole message is compared for each text. Keyword values are matched in exact case, so
// 'Vertical' and 'Center' are refused. A position of 'center' fails here on a widget without a
// size, though the sized widget of the test above accepts it.
TEST_F(ThemeLayoutKeysTest, EachDamagedKeyGetsItsErrorAndRefusesTheTheme) {
	const std::string dialog = "<dialog name='D' overlays='screen'>";
	struct Case {
		std::string body;
		const char *error;
	};
	const Case cases[] = {
	    {"<globals><def var='A' value='x1'/></globals>", "Invalid definition for 'Globals.A'."},
	    {"<globals><def var='A' value='4q'/></globals>", "Invalid definition for 'Globals.A'."},
	    {"<globals><widget name='W' size='10,20,30'/></globals>", "Error parsing Layout properties of 'Globals.W.'."},
	    {"<globals><widget name='W' size='10px,20'/></globals>", "Error parsing Layout properties of 'Globals.W.'."},
	    {"<globals><widget name='W' size='50%x,20'/></globals>", "Error parsing Layout properties of 'Globals.W.'."},
	    {"<globals><widget name='W' pos='10q,0'/></globals>", "Error parsing Layout properties of 'Globals.W.'."},
	    {"<globals><widget name='W' pos='center,0'/></globals>", "Error parsing Layout properties of 'Globals.W.'."},
	    {"<globals><widget name='W' padding='1,2,3'/></globals>", "Error parsing Layout properties of 'Globals.W.'."},
	    {"<globals><widget name='W' textalign='middle'/></globals>", "Invalid value for text alignment."},
	    {"<dialog name='D' overlays='screen' size='10,10'/>",
	     "Dialogs can only have an explicit size if they overlay 'screen_center'."},
	    {"<dialog name='D' overlays='screen' shading='dark'/>", "Invalid value for Dialog background shading."},
	    {dialog + "<layout type='vertical' align='middle'/></dialog>",
	     "'middle' is not a valid item alignment for a layout."},
	    {dialog + "<layout type='Vertical'/></dialog>",
	     "Invalid layout type. Only 'horizontal' and 'vertical' layouts allowed."},
	    {dialog + "<layout type='vertical'><widget name='A' width='1x'/></layout></dialog>",
	     "Corrupted width value in key for A"},
	    {dialog + "<layout type='vertical'><widget name='A' height='Nope'/></layout></dialog>",
	     "Corrupted height value in key for A"},
	    {dialog + "<layout type='vertical'><widget name='A' textalign='Center'/></layout></dialog>",
	     "Invalid value for text alignment."},
	    {dialog + "<layout type='vertical'><space size='big'/></layout></dialog>", "Invalid value for Spacing size."},
	    // An import must name a dialog already read.
	    {dialog + "<layout type='vertical'><import layout='Dialog.Later'/></layout></dialog>"
	              "<dialog name='Later' overlays='screen'><layout type='vertical'/></dialog>",
	     "Imported layout was not found: Dialog.Later"},
	    // The table takes keys in any case, but only "globals" holds global widgets.
	    {"<GLOBALS><widget name='W' size='1,2'/></GLOBALS>", "Widget 'W' stands outside any dialog."},
	    // Failures without a message of their own.
	    {"<dialog name='D' overlays='screen' inset='x'/>", "Unhandled exception when parsing 'dialog' key."},
	    {"<dialog name='D' overlays='screen_center' size='10'/>", "Unhandled exception when parsing 'dialog' key."},
	    {dialog + "<layout type='vertical' spacing='1,2'/></dialog>", "Unhandled exception when parsing 'layout' key."},
	    {dialog + "<layout type='vertical' padding='1,2'/></dialog>", "Unhandled exception when parsing 'layout' key."},
	};
	for (const Case &c : cases) {
		// Layout.Spacing is defined first because a layout without its own spacing takes it. It
		// stands in a globals key of its own, so a body may bring a second one.
		EXPECT_EQ(load("<globals><def var='Layout.Spacing' value='8'/></globals>" + c.body), c.error) << c.body;
		EXPECT_EQ(engine, nullptr) << c.body;
	}
}

TEST_F(ThemeLayoutKeysTest, DialogsBuildTheirTreesWithDefaultsAndScaledSizes) {
	ASSERT_EQ(load("<globals><def var='Layout.Spacing' value='8' scalable='yes'/>"
	               "<widget name='Button' size='50,10' textalign='center'/></globals>"
	               "<dialog name='Box' overlays='screen_center' size='100,50' inset='4' shading='luminance'>"
	               "<layout type='vertical' padding='1,2,3,4' align='stretch'>"
	               "<widget name='Ok' type='Button'/>"
	               "<widget name='Text' width='Globals.Layout.Spacing' height='7' rtl='no'/>"
	               "<space/><space size='3'/>"
	               "<layout type='horizontal' spacing='2'><widget name='Tabs' type='TabWidget'/></layout>"
	               "</layout></dialog>"
	               "<dialog name='Plain' overlays='Dialog.Box.Tabs'><layout type='horizontal'>"
	               "<import layout='Dialog.Box'/></layout></dialog>"
	               "<dialog name='Skipped' overlays='screen' resolution='y<H'><layout type='vertical'>"
	               "<widget name='A'/></layout></dialog>",
	               2.0f),
	          "");
	// Box shows each source of a number. Button is 50x10 and becomes 100x20 for Ok; Text takes its
	// width from the stored spacing, 8 * 2 = 16, without doubling it again, and its height is 7 *
	// 2 = 14. The outer layout has no spacing of its own and gets the same 16, the inner one gets
	// 2 * 2 = 4. A space without a size is -1, and the inset stays 4.
	EXPECT_EQ(dump("Box"), "dialog screen_center inset 4 size 200x100 | V[sp 16; pad 2,4,6,8; stretch](W Ok 100x20 "
	                       "center rtl=yes, W Text 16x14 start rtl=no, S -1, S 6, H[sp 4; pad 0,0,0,0; start](T Tabs "
	                       "-1x-1 start))");
	// A layout of another kind is imported whole, without its padding.
	EXPECT_EQ(dump("Plain"), "dialog Dialog.Box.Tabs inset 0 size -1x-1 | H[sp 16; pad 0,0,0,0; start](V[sp 16; pad "
	                         "0,0,0,0; stretch](W Ok 100x20 center rtl=yes, W Text 16x14 start rtl=no, S -1, S 6, "
	                         "H[sp 4; pad 0,0,0,0; start](T Tabs -1x-1 start)))");
	// The condition y<H fails at the base height itself, so no layout is kept for this dialog, and
	// the load still ends well.
	EXPECT_EQ(dump("Skipped"), "(none)");
	// Shading is kept as a variable of the dialog, and only when the key names one: Plain has
	// none, so its name stays undefined.
	EXPECT_EQ(var("Dialog.Box.Shading"), ThemeEngine::kShadingLuminance);
	EXPECT_EQ(var("Dialog.Plain.Shading"), -9999);
}

TEST_F(ThemeLayoutKeysTest, ALayoutClosedInAnotherCaseEndsWithItsDialog) {
	// The closing tag of 'LAYOUT' closes nothing: Two lands inside it, and the next dialog
	// still starts at its own root.
	ASSERT_EQ(load("<globals><def var='Layout.Spacing' value='8'/></globals>"
	               "<dialog name='A' overlays='screen'><layout type='vertical'>"
	               "<LAYOUT type='horizontal'><widget name='One'/></LAYOUT><widget name='Two'/>"
	               "</layout></dialog>"
	               "<dialog name='B' overlays='screen'><layout type='vertical'><widget name='Three'/></layout>"
	               "</dialog>"),
	          "");
	EXPECT_EQ(dump("A"), "dialog screen inset 0 size -1x-1 | V[sp 8; pad 0,0,0,0; start](H[sp 8; pad 0,0,0,0; "
	                     "start](W One -1x-1 start rtl=yes, W Two -1x-1 start rtl=yes))");
	EXPECT_EQ(dump("B"), "dialog screen inset 0 size -1x-1 | V[sp 8; pad 0,0,0,0; start](W Three -1x-1 start rtl=yes)");
}

} // namespace
