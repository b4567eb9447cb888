// The about box: its lines and their codes, the text area on small screens, the auto-scroll
// by the clock with its pause and its modifiers, the mouse taking over, and Escape.
#include "gui/support/gui_test_kit.h"

#include "gui/about.h"
#include "gui/theme-eval.h"
#include "gui/widgets/scrollbar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

Common::Array<GUI::AboutEngine> twoEngines(bool) {
	Common::Array<GUI::AboutEngine> list;
	list.push_back(GUI::AboutEngine{"Quarn", "Copyright (C) Quarn Games\nand its partners"});
	list.push_back(GUI::AboutEngine{"Other", "Copyright (C) Others"});
	return list;
}

class AboutTest : public testing::Test {
protected:
	AboutTest() { GUI::GuiManager::setWindowAvailable(true); }
	~AboutTest() override {
		GUI::AboutDialog::setEngineLister(nullptr);
		GUI::GuiManager::setWindowAvailable(false);
	}
	// Opens the dialog and waits out the pause before the text starts.
	void openAndStart(GUI::AboutDialog &about) {
		about.open();
		rig.clock().advance(1500);
		about.handleTickle();
		ASSERT_EQ(about.scrollPos(), 0.0f);
	}
	TestSupport::GuiRig rig;
};

bool validCode(const Common::U32String &line) {
	if (line.empty())
		return true;
	return line.size() >= 2 && (line[0] == 'C' || line[0] == 'L' || line[0] == 'R') && line[1] >= '0' && line[1] <= '4';
}

TEST_F(AboutTest, EveryBuiltInLineCarriesAKnownCode) {
	int count = 0;
	const char *const *credits = GUI::AboutDialog::credits(count);
	ASSERT_GT(count, 0);
	for (int i = 0; i < count; ++i)
		EXPECT_TRUE(validCode(Common::U32String(credits[i]))) << credits[i];

	GUI::AboutDialog::setEngineLister(twoEngines);
	GUI::AboutDialog about;
	for (const Common::U32String &line : about.lines())
		EXPECT_TRUE(validCode(line)) << line.encode().c_str();
	std::vector<std::string> texts;
	for (const Common::U32String &line : about.lines())
		texts.push_back(line.encode().c_str());
	EXPECT_THAT(texts, testing::Contains("C1Available engines:"));
	EXPECT_THAT(texts, testing::Contains("C0Quarn"));
	// The makers' line break splits their line, each piece with the code.
	EXPECT_THAT(texts, testing::Contains("C2and its partners"));
	EXPECT_THAT(texts, testing::Contains(testing::StartsWith("C0SSE2: ")));
	// Drawn from top to bottom, no code stops the program.
	about.open();
	for (int pos = 0; pos <= about.lineHeight() * (int)about.lines().size(); pos += about.textArea().height()) {
		rig.gui().redrawFull();
		rig.clock().advance(60 * (uint32)about.textArea().height());
		about.handleTickle();
	}
	about.close();
}

// Opening lays the text out anew: the line comes after it. The screen is tall enough for the
// whole text, so every line is drawn.
void drawWithLine(GUI::AboutDialog &about, const char *line) {
	about.open();
	about.addLine(Common::U32String(line));
	ASSERT_GE(about.textArea().height(), about.lineHeight() * (int)about.lines().size());
	about.drawDialog(GUI::kDrawLayerForeground);
}

TEST_F(AboutTest, AnUnknownLineCodeStopsTheProgram) {
	{
		TestSupport::GuiRig tall(640, 6000);
		GUI::AboutDialog about;
		drawWithLine(about, "C2");
		EXPECT_EQ(about.lines().back(), Common::U32String("C2"));
		about.close();
	}
	testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_DEATH(
	    {
		    TestSupport::GuiRig tall(640, 6000);
		    GUI::AboutDialog bad;
		    drawWithLine(bad, "X0text");
	    },
	    "Unknown scroller opcode 'X'");
	EXPECT_DEATH(
	    {
		    TestSupport::GuiRig tall(640, 6000);
		    GUI::AboutDialog bad;
		    drawWithLine(bad, "C9text");
	    },
	    "Unknown color type '9'");
}

TEST_F(AboutTest, TheTextAreaFitsEveryScreen) {
	struct Case {
		int16 w, h;
		int border, offset;
	} cases[] = {{320, 200, -1, -1}, {640, 480, -1, -1}, {1920, 1080, -1, -1}, {320, 200, 200, 100}};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
		TestSupport::GuiRig small(c.w, c.h);
		if (c.border >= 0) {
			small.gui().xmlEval()->setVar("Globals.About.OuterBorder", c.border);
			small.gui().xmlEval()->setVar("Globals.About.XOffset", c.offset);
			small.gui().xmlEval()->setVar("Globals.About.YOffset", c.offset);
		}
		GUI::AboutDialog about;
		EXPECT_GE(about.textArea().width(), 1);
		EXPECT_GE(about.textArea().height(), 1);
		EXPECT_LE(about._w, c.w);
	}
}

TEST_F(AboutTest, TheClockScrollsOnePixelPer60Milliseconds) {
	GUI::AboutDialog about;
	about.open();
	rig.clock().advance(1499);
	about.handleTickle();
	EXPECT_EQ(about.scrollPos(), 0.0f) << "the text waits 1.5 s after opening";
	rig.clock().advance(1);
	about.handleTickle();
	struct Step {
		uint32 ms;
		int modifiers;
		float pos;
	} steps[] = {
	    {59, 0, 0}, // not yet a step
	    {1, 0, 1},
	    {200, 0, 4},                  // a late frame: as many steps as the time demands
	    {120, Common::KBD_SHIFT, 12}, // four times as fast
	    {240, Common::KBD_ALT, 8},    // backwards
	    {600, Common::KBD_ALT, 0},    // and not past the top
	    {60, 0, 1},
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.ms);
		rig.events().setModifierState(s.modifiers);
		rig.clock().advance(s.ms);
		about.handleTickle();
		EXPECT_EQ(about.scrollPos(), s.pos);
	}
	rig.events().setModifierState(0);
	about.close();
}

TEST_F(AboutTest, TheEndWrapsToTheTopAfterAPause) {
	GUI::AboutDialog about;
	openAndStart(about);
	const uint32 end = (uint32)(about.lineHeight() * (int)about.lines().size());
	rig.clock().advance(60 * end);
	about.handleTickle();
	EXPECT_EQ(about.scrollPos(), (float)end);
	rig.clock().advance(60);
	about.handleTickle();
	EXPECT_EQ(about.scrollPos(), 0.0f);
	rig.clock().advance(1499);
	about.handleTickle();
	EXPECT_EQ(about.scrollPos(), 0.0f);
	rig.clock().advance(61);
	about.handleTickle();
	EXPECT_EQ(about.scrollPos(), 1.0f);
	about.close();
}

TEST_F(AboutTest, AClickOnTheTextStopsTheScrollButOneOnCloseDoesNot) {
	{
		GUI::AboutDialog about;
		openAndStart(about);
		GUI::ButtonWidget *close = about.closeButton();
		about.handleMouseDown(close->_x + 2, close->_y + 2, 1, 1);
		EXPECT_TRUE(about.autoScroll());
		about.handleMouseUp(close->_x + 2, close->_y + 2, 1, 1);
		EXPECT_FALSE(about.isVisible()) << "the click closes";
	}
	{
		GUI::AboutDialog about;
		openAndStart(about);
		const Common::Rect &text = about.textArea();
		about.handleMouseDown(text.left + 10, text.top + 10, 1, 1);
		about.handleMouseUp(text.left + 10, text.top + 10, 1, 1);
		EXPECT_FALSE(about.autoScroll());
		rig.clock().advance(600);
		about.handleTickle();
		EXPECT_EQ(about.scrollPos(), 0.0f);
		// For the object's life: the next opening stays still too.
		about.close();
		openAndStart(about);
		rig.clock().advance(600);
		about.handleTickle();
		EXPECT_EQ(about.scrollPos(), 0.0f);
		about.close();
	}
}

TEST_F(AboutTest, EscapeClosesOnlyOnAReleaseOfItsOwnPress) {
	GUI::AboutDialog about;
	about.open();
	const Common::KeyState escape(Common::KEYCODE_ESCAPE, 27);
	about.handleKeyUp(escape);
	EXPECT_TRUE(about.isVisible()) << "a release whose press went elsewhere";
	about.handleKeyDown(escape);
	EXPECT_TRUE(about.isVisible());
	about.handleKeyUp(escape);
	EXPECT_FALSE(about.isVisible());
}

} // namespace
