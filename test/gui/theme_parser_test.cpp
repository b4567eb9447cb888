// Reading theme texts: resolution conditions, integer lists, colours, draw steps and their
// defaults, and the error each damaged text gets.
#include "gui/support/theme_test_kit.h"
#include "gui/theme-eval.h"
#include "gui/theme-parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using GUI::ThemeEngine;
using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Loads small theme texts and checks what the parser makes of them: draw steps, colours,
// conditions and lists, or the error that refuses the theme. load() writes the text and a small
// font into a fresh folder, loads it and returns the parser's error, leaving engine set or null.
// step() and warnings() then read that last load, so load() must come first, and step() needs an
// entry that holds at least one step. One test calls the static value readers without a theme, and
// the one with two texts in a folder uses the rig directly.
class ThemeParserTest : public testing::Test {
protected:
	ThemeParserTest() : rig(Graphics::PixelFormat::createFormatRGB565()) {}

	// Loads a theme of the text; the parser's error, or "" when the theme loaded.
	std::string load(const std::string &stx, float scale = 1.0f, int16 baseH = 480) {
		const std::string folder = rig.writeTheme("t" + std::to_string(++_count), stx);
		// The font cases name tiny.bdf, so it must lie in the folder before the load.
		TestSupport::writeFile(folder + "/tiny.bdf", TestSupport::tinyBdfFont());
		rig.clearLog();
		engine = rig.load(folder, ThemeEngine::kGfxStandard, scale, 640, baseH);
		return parserError();
	}

	std::string parserError() { return rig.parserError(); }

	// The warnings but those of the draw data a small theme leaves out.
	std::vector<std::string> warnings() const {
		std::vector<std::string> out;
		for (const std::string &w : rig.warnings())
			if (w.find("Missing data asset") == std::string::npos)
				out.push_back(w);
		return out;
	}

	// The only step of the entry.
	const Graphics::DrawStep &step(GUI::DrawData dd = GUI::kDDButtonIdle) const {
		const GUI::WidgetDrawData *data = engine->getDrawData(dd);
		EXPECT_TRUE(data);
		EXPECT_FALSE(data->_steps.empty());
		// With several steps this is the last one: button_idle in the scaling test has two, and
		// this gives the one with its own stroke.
		return data->_steps.back();
	}

	// Wraps the attributes in a single drawstep under button_idle, the entry step() reads by
	// default. Keys passed as inside come before the step, so defaults there can apply to it.
	static std::string button(const std::string &stepAttributes, const std::string &inside = "") {
		return "<drawdata id='button_idle'>" + inside + "<drawstep " + stepAttributes + "/></drawdata>";
	}

	TestSupport::ThemeRig rig;
	ThemeEngine *engine = nullptr;

private:
	int _count = 0;
};

// Each body is checked for the parser's exact message. The table also fixes what is compared by
// exact case: 'Circle', 'AUTO', 'Gradient' and 'Left' are refused, while the colours 'a' and 'A'
// count as the same name. Colour parts must lie in 0 to 255, so both 256 and -1 fail.
TEST_F(ThemeParserTest, EachDamagedTextGetsItsError) {
	struct Case {
		std::string body; // inside render_info
		const char *error;
	};
	// A step of fixed width needs an xpos, and one of fixed height a ypos; width and height may
	// each copy the other, but not both at once. In the DrawData case the tag itself is accepted
	// in another case, yet a defaults key inside it is out of scope.
	const Case cases[] = {
	    {"<palette><color name='a' rgb='0,0,0'/><color name='A' rgb='1,1,1'/></palette>",
	     "Color 'A' has already been defined."},
	    {"<palette><color name='a' rgb='0,0,256'/></palette>", "Error parsing RGB values for palette color 'a'"},
	    {"<palette><color name='a' rgb='-1,0,0'/></palette>", "Error parsing RGB values for palette color 'a'"},
	    {"<palette><color name='a' rgb='1,2'/></palette>", "Error parsing RGB values for palette color 'a'"},
	    {"<fonts><text_color id='color_nothing' color='0,0,0'/></fonts>", "Error text color is not defined."},
	    {"<fonts><text_color id='color_normal' color='0,0'/></fonts>",
	     "Error parsing color value for text color definition."},
	    {"<fonts><font id='text_default'><language id='*'/></font></fonts>",
	     "Missing required property 'file' in either <font> or <language>"},
	    {"<fonts><font id='text_default' file='tiny.bdf'><language id='*' point_size='0'/></font></fonts>",
	     "Font \"*\" has invalid point size \"0\""},
	    {"<fonts><font id='text_default' file='tiny.bdf'><language id='*' point_size='big'/></font></fonts>",
	     "Font \"*\" has invalid point size \"big\""},
	    {"<fonts><font id='text_nothing' file='tiny.bdf'><language id='*'/></font></fonts>",
	     "Error loading localized Font in theme engine."},
	    {"<bitmaps><bitmap filename='b.bmp' width='wide'/></bitmaps>", "Error parsing width value"},
	    {"<bitmaps><bitmap filename='b.bmp' height='tall'/></bitmaps>", "Error parsing width height"},
	    {"<bitmaps><bitmap filename='missing.bmp'/></bitmaps>", "Error loading Bitmap file 'missing.bmp'"},
	    {"<bitmaps><bitmap filename='b.png'/></bitmaps>", "Error loading Bitmap file 'b.png'"},
	    {"<bitmaps><bitmap filename='s.svg' scalable_file='s.svg' width='0' height='8'/></bitmaps>",
	     "Error loading Bitmap file 's.svg'"},
	    {"<cursor file='c.bmp' hotspot='1'/>", "Error parsing cursor Hot Spot coordinates."},
	    {"<cursor file='c.bmp' hotspot='1,1' type='big'/>", "Invalid cursor type 'big'"},
	    {"<cursor file='nothing.bmp' hotspot='1,1'/>", "Error creating Bitmap Cursor."},
	    {"<drawdata id='button_idle' cache='maybe'/>", "'Parsed' value must be either true or false."},
	    {"<drawdata id='no_such_thing'/>", "Error adding Draw Data set: Invalid DrawData name."},
	    {"<drawdata id='button_idle'><text font='text_default' text_color='color_normal' vertical_align='middle' "
	     "horizontal_align='left'/></drawdata>",
	     "Invalid value for text alignment."},
	    {"<drawdata id='button_idle'><text font='text_default' text_color='color_normal' vertical_align='top' "
	     "horizontal_align='Left'/></drawdata>",
	     "Invalid value for text alignment."},
	    {"<drawdata id='button_idle'><text font='text_nothing' text_color='color_normal' vertical_align='top' "
	     "horizontal_align='left'/></drawdata>",
	     "Error adding Text Data for 'button_idle'."},
	    {"<drawdata id='button_idle'><text font='text_default' text_color='nothing' vertical_align='top' "
	     "horizontal_align='left'/></drawdata>",
	     "Error adding Text Data for 'button_idle'."},
	    {"<DrawData id='button_idle'><defaults stroke='1'/></DrawData>",
	     "<default> key out of scope. Must be inside <drawdata> or <render_info> keys."},
	    {button("func='Circle' radius='2'"), "Circle is not a valid drawing function name"},
	    {button("func='square' stroke='x'"), "Error parsing key value for 'stroke'."},
	    {button("func='square' bevel='1,2'"), "Error parsing key value for 'bevel'."},
	    {button("func='square' gradient_factor='a'"), "Error parsing key value for 'gradient_factor'."},
	    {button("func='square' fg_color='0,0,256'"), "Error parsing color struct '0,0,256'"},
	    {button("func='square' bevel_color='-1,0,0'"), "Error parsing color struct '-1,0,0'"},
	    {button("func='bitmap'"), "Need to specify a filename for Bitmap blitting."},
	    {button("func='bitmap' file='b.bmp'"), "The given filename hasn't been loaded into the GUI."},
	    {button("func='circle'"), "Missing necessary key 'radius'."},
	    {button("func='tab' radius='r'"), "Error parsing key value for 'radius'."},
	    {button("func='triangle' orientation='up'"), "'up' is not a valid value for triangle orientation."},
	    {button("func='square' width='AUTO' xpos='0'"), "Invalid value for vector width."},
	    {button("func='square' width='40'"), "When width is not set to 'auto', a <xpos> tag must be included."},
	    {button("func='square' width='40' xpos='middle'"), "Invalid value for X Position"},
	    {button("func='square' height='x'"), "Invalid value for vector height."},
	    {button("func='square' height='4'"), "When height is not set to 'auto', a <ypos> tag must be included."},
	    {button("func='square' height='4' ypos='middle'"), "Invalid value for Y Position"},
	    {button("func='square' width='height' height='width' xpos='0' ypos='0'"),
	     "Cross-reference in Vector Size: Height is set to width and width is set to height."},
	    {button("func='square' fill='Gradient'"), "'Gradient' is not a valid fill mode for a shape."},
	    {"<defaults fill='all'/>", "'all' is not a valid fill mode for a shape."},
	    {button("func='square' size='4'"), "Unhandled property inside key 'drawstep' (size , 1 items)."},
	    {"<drawdata id='button_idle'/><drawstep func='square'/>", "Unexpected key in the active scope ('drawstep')."},
	    {"<palette><color name='a'/></palette>", "Missing required property 'rgb' inside key 'color'"},
	    {"<fonts><font id='text_default' resolution='x<='><language id='*' file='tiny.bdf'/></font></fonts>",
	     "Invalid theme 'resolution' token 'x<='"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(load(TestSupport::renderInfo(c.body)), c.error) << c.body;
		// A theme that did not read is refused, never half used.
		EXPECT_EQ(engine == nullptr, *c.error != 0) << c.body;
	}
}

// A condition on a draw data key decides whether the entry exists. Parts joined by commas must all
// hold, so x>320,y>500 fails at height 400, but an equal match ends the check at once, so y<=H
// lets x<0 pass unseen. A malformed part gives a warning and counts as not holding, and the theme
// still loads; on a font key, the error table shows such a token refusing the theme.
TEST_F(ThemeParserTest, ResolutionConditions) {
	struct Case {
		const char *resolution;
		bool holds;
		const char *warning;
	};
	// The base is 640 x 400.
	const Case cases[] = {
	    {"", true, ""},
	    {"y>=H", true, ""},
	    {"y>H", false, ""},
	    {"y<H", false, ""},
	    {"y<=H, x<0", true, ""}, // an equal match settles it
	    {"x>320, y>200", true, ""},
	    {"x>320,y>500", false, ""},
	    {"x>Wide", true, ""},
	    {"x<641px", true, ""},
	    {"x=<640", false, "Error parsing theme 'resolution' token 'x=<640'"},
	    {"y>", false, "Invalid theme 'resolution' token 'y>'"},
	    {"z<100", false, "Error parsing theme 'resolution' token 'z<100'"},
	    {"x>0 y<", false, "Invalid theme 'resolution' token 'x>0 y<'"},
	};
	for (const Case &c : cases) {
		const std::string stx =
		    TestSupport::renderInfo("<drawdata id='button_idle' resolution='" + std::string(c.resolution) + "'>" +
		                            "<drawstep func='square'/></drawdata>");
		EXPECT_EQ(load(stx, 1.0f, 400), "") << c.resolution;
		ASSERT_TRUE(engine) << c.resolution;
		EXPECT_EQ(engine->getDrawData(GUI::kDDButtonIdle) != nullptr, c.holds) << c.resolution;
		// An empty text in the table means that no warning at all is allowed, otherwise just the
		// one.
		if (*c.warning)
			EXPECT_THAT(warnings(), ElementsAre(c.warning)) << c.resolution;
		else
			EXPECT_THAT(warnings(), IsEmpty()) << c.resolution;
	}

	// A render_info that does not hold hides all it holds.
	EXPECT_EQ(load(TestSupport::renderInfo("<palette><color name='a' rgb='1,2,3'/></palette>" + button("func='square'"),
	                                       "resolution='y<H'"),
	               1.0f, 400),
	          "");
	ASSERT_TRUE(engine);
	// The text has a button_idle entry, so null here comes from the failed condition on
	// render_info.
	EXPECT_EQ(engine->getDrawData(GUI::kDDButtonIdle), nullptr);
}

// Calls parseList() directly on a live parser. The count says how many integers are wanted, and
// both too few and too many fail. Values are stored as they are read, so a failure can leave some
// of them set: "10,20," fails with both written, and "10 20" fails after the first.
TEST_F(ThemeParserTest, IntegerListsTakeNumbersAndThemeVariables) {
	ASSERT_EQ(load(TestSupport::renderInfo("")), "");
	// Set straight in the evaluator, so the name resolves to 17 without any layout text.
	engine->getEvaluator()->setVar("Globals.Line.Height", 17);
	GUI::ThemeParser &parser = *engine->getParser();
	struct Case {
		const char *text;
		int count;
		bool reads;
		int a, b;
	};
	const Case cases[] = {
	    {"10, 20", 2, true, 10, 20},
	    {" 10 ,20 ", 2, true, 10, 20},
	    {"10,20,", 2, false, 10, 20},
	    {"10 20", 2, false, 10, -1},
	    {"-13375", 1, true, -13375, -1},
	    {"Globals.Line.Height", 1, true, 17, -1},
	    {"7,Globals.Line.Height", 2, true, 7, 17},
	    {"", 0, true, -1, -1},
	    {"1", 0, false, -1, -1},
	    {"3", 2, false, 3, -1},
	};
	for (const Case &c : cases) {
		// Reset for each case, so -1 in the table means that the value was not written.
		int a = -1, b = -1;
		// Two pointers are passed whatever the count, and the reader must leave those beyond the
		// count alone: one number with count 1 keeps b at -1.
		EXPECT_EQ(parser.parseList(c.text, c.count, &a, &b), c.reads) << c.text;
		EXPECT_EQ(a, c.a) << c.text;
		EXPECT_EQ(b, c.b) << c.text;
	}
	rig.clearLog();
	int v = 0;
	EXPECT_FALSE(parser.parseList("Globals.Nothing", 1, &v));
	EXPECT_THAT(rig.warnings(), ElementsAre("ThemeParser::vparseList(): Unknown variable Globals.Nothing"));
}

// These readers are static, so no theme is loaded; the rig is there for the warnings. An unknown
// boolean does not fail: it reads as false and leaves one warning, so 'True' and '1' both come out
// false.
TEST(ThemeParserValueTest, BooleansAndAlignmentsAreCaseSensitive) {
	TestSupport::ThemeRig rig(Graphics::PixelFormat::createFormatRGB565());
	struct Case {
		const char *text;
		bool value;
		bool warns;
	};
	const Case booleans[] = {{"true", true, false}, {"yes", true, false},  {"false", false, false},
	                         {"no", false, false},  {"True", false, true}, {"1", false, true}};
	for (const Case &c : booleans) {
		rig.clearLog();
		EXPECT_EQ(GUI::ThemeParser::parseBoolean(c.text), c.value) << c.text;
		EXPECT_EQ(rig.warnings().size(), c.warns ? 1u : 0u) << c.text;
	}
	EXPECT_EQ(GUI::ThemeParser::parseTextHAlign("start"), Graphics::kTextAlignStart);
	EXPECT_EQ(GUI::ThemeParser::parseTextHAlign("end"), Graphics::kTextAlignEnd);
	EXPECT_EQ(GUI::ThemeParser::parseTextHAlign("center"), Graphics::kTextAlignCenter);
	EXPECT_EQ(GUI::ThemeParser::parseTextHAlign("Center"), Graphics::kTextAlignInvalid);
}

TEST_F(ThemeParserTest, StepValuesScaleOncePerLevelOfDefaults) {
	// At scale 2: the global defaults store stroke 2, a step inheriting them 4, a local
	// defaults key without stroke 4 and its steps 8; a step's own stroke='1' is 2 everywhere.
	const std::string stx = TestSupport::renderInfo(
	    "<defaults stroke='1'/>"
	    "<drawdata id='button_idle'><drawstep func='square'/><drawstep func='square' stroke='1'/></drawdata>"
	    "<drawdata id='button_hover'><defaults fill='foreground'/><drawstep func='square'/></drawdata>"
	    "<drawdata id='button_disabled'><drawstep func='square'/></drawdata>");
	ASSERT_EQ(load(stx, 2.0f), "");
	// front() is the step without a stroke: 1 * 2 = 2 in the defaults, then 2 * 2 = 4 when
	// inherited. step() below gives the second, whose own 1 is scaled once.
	EXPECT_EQ(engine->getDrawData(GUI::kDDButtonIdle)->_steps.front().stroke, 4);
	EXPECT_EQ(step(GUI::kDDButtonIdle).stroke, 2);
	// The local defaults start from the global ones and scale again, so the factor applies three
	// times: 2, 4, 8.
	EXPECT_EQ(step(GUI::kDDButtonHover).stroke, 8);
	EXPECT_EQ(step(GUI::kDDButtonHover).fillMode, Graphics::VectorRenderer::kFillModeForeground);
	// The next draw data starts again from the global defaults.
	EXPECT_EQ(step(GUI::kDDButtonDisabled).stroke, 4);
	// The fill set in the defaults of button_hover does not reach the next entry.
	EXPECT_EQ(step(GUI::kDDButtonDisabled).fillMode, Graphics::VectorRenderer::kFillModeNone);

	ASSERT_EQ(load(TestSupport::renderInfo("<defaults stroke='1'/>" + button("func='square'")), 1.0f), "");
	EXPECT_EQ(step().stroke, 1);
}

// Each case loads a theme with a single step and hands the parsed step to its own check. Together
// they show which attributes are scaled, which words are accepted, and how values are cut to the
// width of their field.
TEST_F(ThemeParserTest, StepPropertiesAndTheirKeywords) {
	struct Case {
		const char *attributes;
		float scale;
		std::function<void(const Graphics::DrawStep &)> check;
	};
	// Radius and gradient factor keep only the low 8 bits: 300 - 256 = 44, and 300 at scale 2 is
	// 600 - 512 = 88. Fractions are dropped, so 7 * 1.5 = 10.5 gives 10. A square takes no radius
	// and stays at 255, the value 'auto' also gives. A padding with three numbers is not an error:
	// the step keeps zero padding.
	const Case cases[] = {
	    {"func='roundedsq' radius='auto'", 2.0f, [](const Graphics::DrawStep &s) { EXPECT_EQ(s.radius, 255); }},
	    {"func='roundedsq' radius='0'", 2.0f, [](const Graphics::DrawStep &s) { EXPECT_EQ(s.radius, 0); }},
	    {"func='roundedsq' radius='300'", 1.0f, [](const Graphics::DrawStep &s) { EXPECT_EQ(s.radius, 44); }},
	    {"func='roundedsq' radius='300'", 2.0f, [](const Graphics::DrawStep &s) { EXPECT_EQ(s.radius, 88); }},
	    {"func='circle' radius='7'", 1.5f, [](const Graphics::DrawStep &s) { EXPECT_EQ(s.radius, 10); }},
	    {"func='square' radius='7'", 1.0f, [](const Graphics::DrawStep &s) { EXPECT_EQ(s.radius, 255); }},
	    {"func='triangle'", 1.0f,
	     [](const Graphics::DrawStep &s) { EXPECT_EQ(s.extraData, Graphics::VectorRenderer::kTriangleTop); }},
	    {"func='triangle' orientation='left'", 1.0f,
	     [](const Graphics::DrawStep &s) { EXPECT_EQ(s.extraData, Graphics::VectorRenderer::kTriangleLeft); }},
	    {"func='square' width='height' height='40' xpos='center' ypos='center'", 2.0f,
	     [](const Graphics::DrawStep &s) {
		     EXPECT_FALSE(s.autoWidth);
		     // A width that follows the height is stored with all 16 bits set and autoWidth off;
		     // the height is scaled as usual, 40 * 2 = 80.
		     EXPECT_EQ(s.w, 0xFFFF);
		     EXPECT_EQ(s.h, 80);
		     EXPECT_EQ(s.xAlign, Graphics::kStepAlignCenter);
	     }},
	    {"func='line' height='2' ypos='center'", 2.0f,
	     [](const Graphics::DrawStep &s) {
		     EXPECT_TRUE(s.autoWidth);
		     EXPECT_FALSE(s.autoHeight);
		     EXPECT_EQ(s.h, 4);
		     EXPECT_EQ(s.yAlign, Graphics::kStepAlignCenter);
	     }},
	    {"func='square' width='20' xpos='-10'", 2.0f,
	     [](const Graphics::DrawStep &s) {
		     EXPECT_EQ(s.w, 40);
		     // A negative position is not scaled, unlike the positive one in the next case, where
		     // 10 becomes 20.
		     EXPECT_EQ(s.x, -10);
		     EXPECT_EQ(s.xAlign, Graphics::kStepAlignManual);
	     }},
	    {"func='square' width='20' xpos='10'", 2.0f, [](const Graphics::DrawStep &s) { EXPECT_EQ(s.x, 20); }},
	    {"func='square' xpos='10'", 2.0f,
	     [](const Graphics::DrawStep &s) {
		     EXPECT_TRUE(s.autoWidth);
		     // Without a fixed width the xpos has no effect, and no error is raised for it.
		     EXPECT_EQ(s.x, 0);
	     }},
	    {"func='square' width='auto' height='auto'", 1.0f,
	     [](const Graphics::DrawStep &s) {
		     EXPECT_TRUE(s.autoWidth);
		     EXPECT_TRUE(s.autoHeight);
	     }},
	    // Padding is written left, top, right, bottom.
	    {"func='square' padding='1,2,3,4'", 2.0f,
	     [](const Graphics::DrawStep &s) {
		     EXPECT_EQ(s.padding.left, 2);
		     EXPECT_EQ(s.padding.top, 4);
		     EXPECT_EQ(s.padding.right, 6);
		     EXPECT_EQ(s.padding.bottom, 8);
	     }},
	    {"func='square' padding='1,2,3'", 2.0f,
	     [](const Graphics::DrawStep &s) { EXPECT_EQ(s.padding, Common::Rect(0, 0, 0, 0)); }},
	    {"func='square' clip='1,2,3,-4'", 2.0f,
	     [](const Graphics::DrawStep &s) {
		     EXPECT_EQ(s.clip.left, 2);
		     EXPECT_EQ(s.clip.top, 4);
		     EXPECT_EQ(s.clip.right, 6);
		     // A negative clip edge is scaled, -4 * 2 = -8, where a negative xpos is not.
		     EXPECT_EQ(s.clip.bottom, -8);
	     }},
	    {"func='square' fg_color='black' bg_color='0, 0, 0' gradient_start='1,2,3' gradient_factor='300'", 2.0f,
	     [](const Graphics::DrawStep &s) {
		     // Black is a colour like any other: the set flag, not the channels, tells a given
		     // colour from a missing one. The palette name 'Black' is found as 'black'.
		     EXPECT_TRUE(s.fgColor.set);
		     EXPECT_TRUE(s.bgColor.set);
		     EXPECT_EQ(s.fgColor.r | s.fgColor.g | s.fgColor.b | s.bgColor.r | s.bgColor.g | s.bgColor.b, 0);
		     EXPECT_EQ(s.gradientStart.b, 3);
		     EXPECT_FALSE(s.gradientEnd.set);
		     EXPECT_EQ(s.factor, 44); // not scaled
	     }},
	    // Sizes beyond the 16 bits they are kept in do not overflow on the way.
	    {"func='square' width='2000000000' xpos='2000000000'", 2.0f, [](const Graphics::DrawStep &s) { (void)s; }},
	};
	for (const Case &c : cases) {
		// The palette comes with every case, since colours do not last from one theme text to the
		// next.
		ASSERT_EQ(load(TestSupport::renderInfo(
		                   "<palette><color name='Black' rgb='0,0,0'/></palette>" + button(c.attributes), ""),
		               c.scale),
		          "")
		    << c.attributes;
		c.check(step());
	}
}

TEST_F(ThemeParserTest, PaletteAndDefaultsHoldForOneTextOnly) {
	// Two texts of one theme: the second cannot use the first's colour.
	const std::string folder =
	    rig.writeTheme("two", TestSupport::renderInfo("<palette><color name='mine' rgb='1,2,3'/></palette>"));
	TestSupport::writeFile(folder + "/z.stx", TestSupport::renderInfo(button("func='square' fg_color='mine'")));
	rig.clearLog();
	EXPECT_EQ(rig.load(folder), nullptr);
	// A word that is no palette colour is read as a list of integers, where it is taken for a
	// variable; that lookup gives the warning and the failed list gives this error.
	EXPECT_EQ(parserError(), "Error parsing color struct 'mine'");
	EXPECT_THAT(rig.warnings(), Contains("ThemeParser::vparseList(): Unknown variable mine"));
}

} // namespace
