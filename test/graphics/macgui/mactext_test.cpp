/*
 * Exercises the text canvas and the text view built on it, from parsing coded strings to drawing
 * the result. A string of embedded codes or Markdown goes in, the parser splits it into lines of
 * font runs, and the tests read those lines, the rendered surface and the logged warnings. Some
 * tests fill in a bare canvas by hand to isolate parsing or layout, while others build a whole
 * view through the fixture. A bare canvas that parses text is first given the window manager and a
 * maximum width, where -1 means no wrapping.
 */
#include "graphics/fonts/macfont.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

using Graphics::MacFont;
using Graphics::MacFontRun;
using Graphics::MacText;
using Graphics::MacTextCanvas;
using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

using MacGuiTest::code;
using MacGuiTest::u;
using MacGuiTest::utf8;

// Reduces a line to the texts of its runs, in order and with empty runs kept, so that a split can
// be checked with one vector comparison and a mismatch prints readable strings.
std::vector<std::string> runTexts(const Graphics::MacTextLine &l) {
	std::vector<std::string> out;
	for (const MacFontRun &r : l.runs)
		out.push_back(utf8(r.text));
	return out;
}

class MacTextTest : public MacGuiTest::MacGuiFixture {
protected:
	// The base fixture is set up before the manager is made, and TearDown goes in reverse, so the
	// manager lives entirely inside the base fixture's lifetime.
	void SetUp() override {
		MacGuiFixture::SetUp();
		_wm = makeManager(MacGuiTest::rgba32());
	}
	void TearDown() override {
		_wm.reset();
		MacGuiFixture::TearDown();
	}

	// A free-standing view in Geneva 12 at the given width, black on white.
	std::unique_ptr<MacText> view(const Common::U32String &text, int width = 300, bool fixed = false,
	                              Graphics::TextAlign align = Graphics::kTextAlignLeft) {
		// The view gets plain pointers to the fixture's manager and font and owns neither. Views
		// are locals of a test body, so they are gone before TearDown resets the manager.
		return std::make_unique<MacText>(text, _wm.get(), &_font, _wm->_colorBlack, _wm->_colorWhite, width, align, 0,
		                                 fixed, false);
	}
	// Matches the view's font, id 3 at 12 points with no style and black text, so widths and codes
	// measured from this run also hold for text inside a view.
	MacFontRun defaultRun() {
		MacFontRun r(_wm.get(), 3, 0, 12, 0, 0, 0);
		r.fgColor = _wm->_colorBlack;
		return r;
	}
	// Measures with the same font as the views, so expected positions follow the font in use
	// instead of being fixed pixel numbers.
	int widthOf(const std::string &s) {
		MacFontRun r = defaultRun();
		return r.getStringWidth(u(s));
	}

	MacFont _font{3, 12, 0};
	std::unique_ptr<Graphics::MacWindowManager> _wm;
};

// The canvas.

TEST_F(MacTextTest, ParsingSplitsLinesAndRuns) {
	MacTextCanvas c;
	c._wm = _wm.get();
	c._maxWidth = -1;
	MacFontRun def = defaultRun();
	// Empty text adds no line at all and returns null. The guarantee of at least one line belongs
	// to the view, not to the canvas.
	EXPECT_EQ(c.parseText(Common::U32String(), -1, def), nullptr);
	EXPECT_EQ(c.lineCount(), 0);

	// The outer vector of runs has one entry per expected line, and ends is indexed by the same
	// position, so both need the same length.
	struct Row {
		Common::U32String text;
		std::vector<std::vector<std::string>> runs;
		std::vector<bool> ends;
	};
	// Character 1 introduces a code, so a literal one is written twice. The four characters built
	// here parse to the three of "x\001y", in a single run.
	Common::U32String xy = u("x");
	xy += (char32_t)1;
	xy += (char32_t)1;
	xy += 'y';
	// A line break leaves an empty run on the line it ends, and "\r\n" counts as one break. In
	// "a\n" the second line exists but is empty and ends no paragraph, whereas a last line with
	// text, as in "abc", does end one.
	const Row rows[] = {
	    {u("abc"), {{"abc"}}, {true}},
	    {u("a\nb"), {{"a", ""}, {"b"}}, {true, true}},
	    {u("a\r\nb"), {{"a", ""}, {"b"}}, {true, true}},
	    {u("a\n"), {{"a"}, {""}}, {true, false}},
	    {xy, {{std::string("x\001y")}}, {true}},
	    // Consecutive codes leave one run for the text that follows them.
	    {u("a") + code("+0100") + code("]") + code("-0100") + u("b"), {{"a", "b"}}, {true}},
	};
	for (const Row &row : rows) {
		MacTextCanvas canvas;
		canvas._wm = _wm.get();
		canvas._maxWidth = -1;
		canvas.parseText(row.text, -1, def);
		// Stops the test on a wrong count, because the loop below indexes the canvas lines by the
		// expected number.
		ASSERT_EQ(canvas.lineCount(), (int)row.runs.size()) << utf8(row.text);
		for (size_t i = 0; i < row.runs.size(); i++) {
			EXPECT_EQ(runTexts(canvas._lines[i]), row.runs[i]) << utf8(row.text) << " line " << i;
			EXPECT_EQ(canvas._lines[i].endsParagraph, row.ends[i]) << utf8(row.text) << " line " << i;
		}
	}
}

TEST_F(MacTextTest, CodesSetFontsSizesAndColours) {
	MacFontRun def = defaultRun();
	MacTextCanvas c;
	c._wm = _wm.get();
	c._maxWidth = -1;
	// The first code packs hex fields: font 0004, slant 01, size 000c, which is 12, then three
	// colour values of four digits each. "+0010" and "+0020" switch on heading levels 1 and 2, and
	// "-00f0" ends either. "[" sets a colour until "]".
	c.parseText(code("000401000c000000000000") + u("bold") + code("+0010") + u("h1") + code("-00f0") + code("+0020") +
	                u("h2") + code("-00f0") + code("[00ff00000000") + u("red") + code("]") + code("t0004") + u("mono") +
	                code("tffff") + u("end"),
	            -1, def);
	ASSERT_EQ(c.lineCount(), 1);
	// Returns a copy of the first run with exactly this text. A miss records a failure and hands
	// back a default run, so the checks after it still execute.
	auto find = [&](const std::string &t) {
		for (const MacFontRun &r : c._lines[0].runs)
			if (utf8(r.text) == t)
				return r;
		ADD_FAILURE() << "no run " << t;
		return MacFontRun();
	};
	const MacFontRun bold = find("bold");
	EXPECT_EQ(bold.fontId, 4);
	EXPECT_EQ(bold.slant, 1);
	EXPECT_EQ(bold.fontSize, 12);
	EXPECT_EQ(bold.colorR, 0);
	// A level 1 heading doubles the base size of 12.
	EXPECT_EQ(find("h1").fontSize, 24);
	EXPECT_EQ(find("h2").fontSize, 16); // 12 x 1.41, truncated
	const MacFontRun red = find("red");
	EXPECT_EQ(red.colorR, 0xff);
	EXPECT_EQ(red.fgColor, _wm->findBestColor(255, 0, 0));
	EXPECT_EQ(find("mono").fontId, 4);
	EXPECT_EQ(find("end").fontId, 3); // "tffff" gives back the default's id
	EXPECT_EQ(find("end").fontSize, 12);
}

TEST_F(MacTextTest, TheBulletHangsAndContinuationLinesKeepTheListIndent) {
	MacFontRun def = defaultRun();
	MacTextCanvas c;
	c._wm = _wm.get();
	c._maxWidth = 120;
	// The list code carries a length, 02, and the marker "* " itself, and the same two characters
	// then follow as ordinary text. The marker's width becomes the negative first indent, so
	// wrapped lines align with the words after the bullet.
	c.parseText(code("+0001") + code("*02* ") + u("* one two three four five six seven eight nine\n") + code("-0001") +
	                u("after"),
	            -1, def);
	ASSERT_GE(c.lineCount(), 4);
	// The text after the list neither hangs nor keeps the list's indent.
	EXPECT_EQ(c._lines.back().firstIndent, 0);
	EXPECT_EQ(c._lines.back().indent, 0);
	EXPECT_EQ(c._lines[0].firstIndent, -widthOf("* "));
	EXPECT_EQ(c._lines[0].indent, 24);
	EXPECT_EQ(c._lines[1].firstIndent, 0);
	EXPECT_EQ(c._lines[1].indent, 24);
	for (int i = 0; i < c.lineCount(); i++)
		EXPECT_LT(c.lineWidth(i), 120) << i;
}

TEST_F(MacTextTest, AlignmentOffsets) {
	MacFontRun def = defaultRun();
	MacTextCanvas c;
	c._wm = _wm.get();
	c._maxWidth = -1;
	c.parseText(u("abc"), -1, def);
	// The text is parsed without a width limit, and the width is then set directly on the field.
	// Nothing is wrapped again, so w stays valid for each of the alignments below.
	const int w = c.lineWidth(0);
	c._maxWidth = 100;
	c._alignment = Graphics::kTextAlignRight;
	EXPECT_EQ(c.lineAlignOffset(0), 100 - w - 1);
	c._alignment = Graphics::kTextAlignCenter;
	EXPECT_EQ(c.lineAlignOffset(0), 50 - w / 2);
	// Wider than the width: right alignment stops at 0, centring goes negative.
	c._maxWidth = 2;
	c._alignment = Graphics::kTextAlignRight;
	EXPECT_EQ(c.lineAlignOffset(0), 0);
	c._alignment = Graphics::kTextAlignCenter;
	EXPECT_LT(c.lineAlignOffset(0), 0);
}

TEST_F(MacTextTest, ImageSizeTexts) {
	// The result has three fields, width, height and maximum width, each four hex digits and a
	// unit, with a space where no unit was given. So 50% becomes "0032%" and 300px becomes
	// "012cp". A bad text gives an empty result and a warning; a null warning in a row means the
	// log must stay empty.
	const struct {
		const char *text, *result, *warning;
	} rows[] = {
	    {"w=50%", "0032%0000 0000 ", nullptr},
	    {"width=2em, maxw=300px", "0002m0000 012cp", nullptr},
	    {"h=10", "", "% or e[m] or p[x] expected"},
	    {"q=1", "", "unknown key"},
	    {"5%", "", "unexpected digit"},
	    {"", "0000 0000 0000 ", nullptr},
	};
	for (const auto &row : rows) {
		sys.clearLog();
		EXPECT_EQ(std::string(MacTextCanvas::parseImageExtension(row.text).c_str()), row.result) << row.text;
		if (row.warning)
			EXPECT_THAT(warnings(), Contains(HasSubstr(row.warning))) << row.text;
		else
			EXPECT_TRUE(warnings().empty()) << row.text;
	}
}

TEST_F(MacTextTest, ATableOfTwoNarrowColumnsKeepsTheirWidths) {
	MacTextCanvas c;
	c._wm = _wm.get();
	c._maxWidth = 400;
	c._lines.emplace_back();
	// The table is assembled by hand with fixed cell widths, which keeps font metrics out of the
	// arithmetic checked below.
	c._lines[0].table.reset(new std::vector<Graphics::MacTextTableRow>(1));
	for (int w : {40, 60}) {
		Graphics::MacTextCanvas cell;
		cell._wm = _wm.get();
		cell._maxWidth = -1;
		cell._lines.emplace_back();
		cell._lines[0].runs.push_back(defaultRun());
		cell._lines[0].width = w;
		cell._lines[0].minWidth = w;
		cell._lines[0].height = 10;
		(*c._lines[0].table)[0].cells.push_back(std::move(cell));
	}
	c.layoutTable(0, 400);
	// Each column takes its cell's width plus 21, so 40 gives 61 and 60 gives 81. One more pixel
	// brings the table to 143.
	EXPECT_EQ(c._lines[0].width, 1 + 61 + 81);
	EXPECT_EQ(c._lines[0].tableSurface->w, 143);
	// Each cell's text fits its column's natural width without wrapping.
	EXPECT_EQ((*c._lines[0].table)[0].cells[0]._maxWidth, 41);
	EXPECT_EQ((*c._lines[0].table)[0].cells[1]._maxWidth, 61);
}

TEST_F(MacTextTest, TableCodesOutOfOrderAndCutCodesAreHarmless) {
	MacFontRun def = defaultRun();
	// In order: a row and cell with no table opened, a table closed without any row, a second row
	// with more cells than the first, and an unknown table letter. Text after the damage must
	// survive in each.
	const Common::U32String texts[] = {
	    code("Tr") + code("Tc02") + u("x") + code("TC") + u("after"),
	    code("Th") + code("TB") + u("after"),
	    code("Th") + code("Tr") + code("Tc02") + u("a") + code("TC") + u("\n") + code("Tr") + code("Tc02") + u("b") +
	        code("TC") + code("Tc02") + u("extra") + code("TC") + u("\n") + code("TB") + u("after"),
	    code("Tq") + u("after"),
	};
	for (const Common::U32String &t : texts) {
		// Clearing per text means that the log read after the loop holds only the warnings of the
		// last one, the unknown "Tq".
		sys.clearLog();
		MacTextCanvas c;
		c._wm = _wm.get();
		c._maxWidth = 300;
		c.parseText(t, -1, def);
		EXPECT_THAT(utf8(c.getTextChunk(0, 0, -1, -1)), HasSubstr("after")) << utf8(t);
	}
	EXPECT_THAT(warnings(), Contains(HasSubstr("Unknown table subcommand (q)")));

	// A font size no screen can show, tall lines past what a surface holds.
	{
		MacTextCanvas c;
		c._wm = _wm.get();
		c._maxWidth = 300;
		// Size 00ff is 255, so at about that many pixels a line, 200 lines come to some 51000,
		// well past the 32767 limit checked below.
		Common::U32String tall;
		for (int i = 0; i < 200; i++)
			tall += code("00040100ff000000000000") + u("huge\n");
		c.parseText(tall, -1, def);
		c.computeTextSize();
		c.renderLines(0, c.lineCount());
		EXPECT_LE(c._surface->h, 32767);
	}

	// Every cut of a text full of codes parses without a fault.
	const Common::U32String full = code("000401000c000000000000") + u("a") + code("+0011") + code("*02* ") +
	                               code("[00ff00000000") + code("l04http") + code("i50") + u("05a.png00000000") +
	                               code("t0004") + code("Th") + code("Tr") + code("Tc05") + u("c") + code("TC") +
	                               u("\n") + code("TB") + u("z\n");
	// Includes the empty prefix and the uncut text, so each code is broken off at each of its
	// characters. The loop has no expectations: reaching its end is the check.
	for (uint cut = 0; cut <= full.size(); cut++) {
		MacTextCanvas c;
		c._wm = _wm.get();
		c._maxWidth = 200;
		c.parseText(full.substr(0, cut), -1, def);
		c.computeTextSizeGuarded();
		c.renderLinesGuarded(0, c.lineCount());
	}
}

TEST_F(MacTextTest, WidthChangesAndTextChunks) {
	auto v = view(u("one two three four five six seven eight nine ten"), 100);
	MacTextCanvas &c = v->_canvas;
	const int lines = c.lineCount();
	EXPECT_GT(lines, 1);
	MacFontRun def = defaultRun();
	// Setting the width it already has must leave the line count alone, and so must the rejected
	// negative width below, which only logs a warning.
	c.setMaxWidth(c._maxWidth, def);
	EXPECT_EQ(c.lineCount(), lines);
	sys.clearLog();
	c.setMaxWidth(-5, def);
	EXPECT_EQ(c.lineCount(), lines);
	EXPECT_THAT(warnings(), Contains("MacTextCanvas::setMaxWidth(): trying to set maxWidth to -5"));
	v->setMaxWidth(1000);
	EXPECT_EQ(c.lineCount(), 1);
	EXPECT_EQ(utf8(v->getEditedString()), "one two three four five six seven eight nine ten");

	// Two runs with different fonts make the text "abcdefg", so the range from 2 to 5 crosses a
	// run boundary.
	MacTextCanvas chunk;
	chunk._lines.emplace_back();
	MacFontRun a = def, b = def;
	a.text = u("abc");
	b.text = u("defg");
	b.fontId = 4;
	chunk._lines[0].runs = {a, b};
	// The end column is exclusive: columns 2, 3 and 4 give "cde". With formatting on, each run's
	// code precedes its part, even where the range starts in the middle of a run.
	EXPECT_EQ(utf8(chunk.getTextChunk(0, 2, 0, 5, false, false)), "cde");
	EXPECT_EQ(utf8(chunk.getTextChunk(0, 2, 0, 5, true, false)), utf8(a.toString() + "c" + b.toString() + "de"));
}

TEST_F(MacTextTest, HebrewDrawsTheRunsOfALineInReverseOrder) {
	// A second manager that differs in language; the loop draws the same text with both, so the
	// left-to-right one serves as the control.
	auto wm = std::make_unique<Graphics::MacWindowManager>(0, nullptr, Common::kLangHebrew, &MacGuiTest::rgba32());
	wm->setScreen(640, 480);
	for (Graphics::MacWindowManager *m : {_wm.get(), wm.get()}) {
		MacText v(u("A") + code("[00ff00000000") + u("B"), m, &_font, m->_colorBlack, m->_colorWhite, 200,
		          Graphics::kTextAlignLeft, 0, false, false);
		const Graphics::ManagedSurface &s = *v._canvas._surface;
		const uint32 red = m->findBestColor(255, 0, 0), black = m->_colorBlack;
		// Columns are scanned in the outer loop, so the first hit for a colour is its leftmost
		// pixel. Red marks "B" and black marks "A", which turns run order into a comparison of two
		// x values.
		int firstRed = -1, firstBlack = -1;
		for (int x = 0; x < s.w; x++)
			for (int y = 0; y < s.h; y++) {
				const uint32 p = s.rawSurface().getPixel(x, y);
				if (p == red && firstRed < 0)
					firstRed = x;
				if (p == black && firstBlack < 0)
					firstBlack = x;
			}
		ASSERT_GE(firstRed, 0);
		ASSERT_GE(firstBlack, 0);
		if (m == wm.get())
			EXPECT_LT(firstRed, firstBlack);
		else
			EXPECT_LT(firstBlack, firstRed);
	}
}

// The view.

TEST_F(MacTextTest, AnEmptyViewHasOneLineAndTheCaretAtItsStart) {
	auto v = view(Common::U32String());
	EXPECT_EQ(v->getLineCount(), 1);
	EXPECT_EQ(v->_cursorRow, 0);
	EXPECT_EQ(v->_cursorCol, 0);
	v->setText(Common::U32String());
	EXPECT_EQ(v->getLineCount(), 1);
	v->clearText();
	EXPECT_EQ(v->getLineCount(), 1);
	// Rows outside the canvas, negative or past the end, count as empty instead of being indexed.
	EXPECT_EQ(v->_canvas.lineLength(-1), 0);
	EXPECT_EQ(v->_canvas.lineWidth(5), 0);
}

TEST_F(MacTextTest, AGrowingViewGrowsAndAFixedOneKeepsItsSize) {
	auto grow = view(u("one"), 200, false);
	auto fixed = view(u("one"), 200, true);
	const int growH = grow->getDimensions().height(), fixedH = fixed->getDimensions().height();
	for (int i = 0; i < 5; i++) {
		grow->appendTextDefault(u("\nmore"));
		fixed->appendTextDefault(u("\nmore"));
	}
	EXPECT_GT(grow->getDimensions().height(), growH);
	EXPECT_EQ(grow->getDimensions().height(), grow->getTextHeight());
	EXPECT_EQ(fixed->getDimensions().height(), fixedH);
	// A growing view is as tall as its text, so there is nothing to scroll and the position stays
	// at 0.
	grow->scroll(3);
	EXPECT_EQ(grow->_scrollPos, 0);

	// Taller than a rectangle's 16 bits hold: the view stops at the largest surface and draws.
	std::string lines;
	for (int i = 0; i < 3000; i++)
		lines += "a line of a long document\n";
	auto tall = view(u(lines), 200, false);
	EXPECT_GT(tall->getTextHeight(), 32767);
	// The rectangle's bottom stops at the largest signed 16-bit value while getTextHeight() still
	// reports the full height, so the two differ for long documents.
	EXPECT_EQ(tall->getDimensions().bottom, 32767);
	tall->setMarkdownText(u(lines));
	tall->setMaxWidth(100);
	Graphics::ManagedSurface target(200, 100, MacGuiTest::rgba32());
	tall->drawToSurface(&target, 0, 0, 200, 100, 0, 0);
}

TEST_F(MacTextTest, PointsToRowsAndColumns) {
	auto v = view(u("abc\ndef"), 300);
	int sx, sy, row, col, chunk;
	// A point below the text is taken to the last row. Its x of 5 is ignored, and the position
	// becomes the end of that row.
	v->getRowCol(5, v->getTextHeight() + 50, &sx, &sy, &row, &col, &chunk);
	EXPECT_EQ(row, 1);
	EXPECT_EQ(col, 3);
	EXPECT_EQ(sx, widthOf("def"));
	v->getRowCol(-10, 0, &sx, &sy, &row, &col, &chunk);
	EXPECT_EQ(row, 0);
	EXPECT_EQ(col, 3); // the end of the first run, at its start
	EXPECT_EQ(sx, 0);
	// A line without runs must still answer: column 0, with -1 as the sign that there is no run to
	// point into.
	v->_canvas._lines[0].runs.clear();
	v->getRowCol(5, 0, &sx, &sy, &row, &col, &chunk);
	EXPECT_EQ(col, 0);
	EXPECT_EQ(chunk, -1);

	auto w = view(u("ab") + code("[00ff00000000") + u("cd\nef"), 300);
	int r, ch, off;
	// Index 3 is the "d" of "abcd". The colour code splits the line after "ab" and takes up no
	// index, so the result is offset 1 in the run "cd".
	w->getChunkPosFromIndex(3, &r, &ch, &off);
	EXPECT_EQ(r, 0);
	EXPECT_EQ(utf8(w->_canvas._lines[0].runs[ch].text), "cd");
	EXPECT_EQ(off, 1);
	w->getChunkPosFromIndex(5, &r, &ch, &off); // the line break counts one
	EXPECT_EQ(r, 1);
	EXPECT_EQ(off, 0);
	// An index past the end gives the start of the last row, not its end.
	w->getChunkPosFromIndex(100, &r, &ch, &off);
	EXPECT_EQ(r, 1);
	EXPECT_EQ(off, 0);
}

TEST_F(MacTextTest, DrawingARegionFillsWhatTheTextDoesNotCover) {
	auto v = view(u("abc\ndef\nghi"), 200, true);
	Graphics::ManagedSurface target(100, 100, MacGuiTest::rgba32());
	const uint32 marker = _wm->findBestColor(0, 0, 255);
	target.clear(marker);
	// Copies a region 50 wide and 5 high to (10, 10), covering x 10 to 59 and y 10 to 14. Pixel
	// (55, 12) lies inside but right of "abc", so it takes the background; (9, 9) and (60, 12) lie
	// just outside and keep the marker.
	v->drawToSurface(&target, 0, 0, 50, 5, 10, 10);
	EXPECT_EQ(target.rawSurface().getPixel(9, 9), marker);
	EXPECT_EQ(target.rawSurface().getPixel(55, 12), _wm->_colorWhite);
	EXPECT_EQ(target.rawSurface().getPixel(60, 12), marker);
}

// Formatting and queries.

TEST_F(MacTextTest, FormattingARangeSplitsItsRuns) {
	auto v = view(u("Hello world"));
	// The range is half open: characters 3 to 6, "lo w", take size 20, and the runs on either side
	// keep 12.
	v->setTextSize(20, 3, 7);
	EXPECT_EQ(runTexts(v->_canvas._lines[0]), (std::vector<std::string>{"Hel", "lo w", "orld"}));
	EXPECT_EQ(v->_canvas._lines[0].runs[0].fontSize, 12);
	EXPECT_EQ(v->_canvas._lines[0].runs[1].fontSize, 20);
	EXPECT_EQ(v->_canvas._lines[0].runs[2].fontSize, 12);
	EXPECT_EQ(v->getTextSize(4, 4), 20);
	sys.clearLog();
	v->setTextColor(0, 9);
	EXPECT_THAT(warnings(), Contains("MacText::setTextColor(): line 9 is out of bounds"));
}

TEST_F(MacTextTest, MouseWordItemAndParagraph) {
	auto words = view(u("ab cd\nef"));
	const Common::Point off = words->getBorderOffset();
	// One pixel below the line's top, so the point falls inside the second line whatever the font
	// height. Word counting carries on across the line break, which makes "ef" word 3.
	const int y2 = words->_canvas._lines[1].top + 1;
	EXPECT_EQ(words->mouseWord(off.x + 2, off.y + y2), 3);

	auto items = view(u("a,b,c"));
	// Items are separated by commas and counted from 1; the point lies just past "a,b,", inside
	// the third.
	EXPECT_EQ(items->mouseItem(off.x + widthOf("a,b,") + 1, off.y + 1), 3);

	auto para = view(u("one two three four five six seven eight nine ten\nlast"), 80);
	// The first paragraph has to wrap for this test to mean anything: each of its lines must
	// report paragraph 1, and only the line with "last" reports 2.
	ASSERT_GT(para->getLineCount(), 3);
	const int last = para->getLineCount() - 1;
	for (int i = 0; i < last; i++)
		EXPECT_EQ(para->mouseParagraph(2, para->_canvas._lines[i].top + 1), 1) << i;
	EXPECT_EQ(para->mouseParagraph(2, para->_canvas._lines[last].top + 1), 2);
}

TEST_F(MacTextTest, LinksAndImageTitlesUnderTheMouse) {
	// After the image code's width come four strings, each with a two-digit hex length: the path
	// "a.png", an empty one, "title" and another empty one. The title is what the mouse query
	// returns over the image.
	auto v = view(u("plain ") + code("l04http") + u("link") + code("l00") + u("\n\n") + code("i50") + u("05a.png00") +
	              u("05title") + u("00") + code("l04http") + u("x\n"));
	EXPECT_EQ(utf8(v->getMouseLink(1, 1)), "");
	EXPECT_EQ(utf8(v->getMouseLink(widthOf("plain ") + 3, 1)), "http");
	// The code after a line end belongs to the line it ends: the blank line holds the image.
	ASSERT_GE(v->getLineCount(), 3);
	EXPECT_TRUE(v->_canvas._lines[1].hasImage());
	EXPECT_EQ(v->getLineHeight(1), 1);
	EXPECT_EQ(utf8(v->getMouseLink(1, v->_canvas._lines[1].top)), "title");
}

// Markdown.

TEST_F(MacTextTest, MarkdownBecomesCodes) {
	// Each entry in holds must occur somewhere in the coded text. List codes carry the marker's
	// length, 03 for "1. ", and a link code the address's, 0c for 12 characters. The column marked
	// "--:" gives cell code Tc05 where a plain one gives Tc02. The codes around a link close in
	// the reverse of the order in which they open.
	const struct {
		const char *markdown;
		std::vector<std::string> holds;
	} rows[] = {
	    {"# Title\n", {"\001\016+0010Title\001\016-00f0\n"}},
	    {"1. a\n2. b\n", {"\001\016*031. 1. a", "\001\016*032. 2. b"}},
	    {"* a\n    * b\n", {"\001\016+0001\001\016*02* * a", "\001\016+0001\001\016*02* * b"}},
	    {"| a | b |\n|---|--:|\n| 1 | 5 |\n",
	     {"\001\016Tc05"
	      "5",
	      "\001\016Tc02\001\016+0100a\001\016-0100"}},
	    {"[text](http://x.org)",
	     {"\001\016+0400\001\016[0000000000ff\001\016l0chttp://x.orgtext\001\016l00\001\016]\001\016-0400"}},
	    // The reader runs with tables alone, so strikethrough is never recognised: its text stays.
	    {"a ~~b~~ c\n", {"a ~~b~~ c\n"}},
	    {"![alt](p.png)\n", {"\001\016i5005p.png03alt0000"}},
	};
	for (const auto &row : rows) {
		auto v = view(Common::U32String());
		v->setMarkdownText(u(row.markdown));
		for (const std::string &h : row.holds)
			EXPECT_THAT(utf8(v->getText()), HasSubstr(h)) << row.markdown;
	}
}

TEST_F(MacTextTest, MarkdownLinksImagesAndTheEmptyDocument) {
	auto v = view(Common::U32String());
	v->setMarkdownText(u("see [the site](http://x.org) now\n\n![alt](pic.png)\n"));
	// The flag is needed because the checks sit inside a search: without it, a run that never
	// appears would let the test pass.
	bool found = false;
	for (const Graphics::MacTextLine &l : v->_canvas._lines)
		for (const MacFontRun &r : l.runs)
			if (utf8(r.text) == "the site") {
				found = true;
				EXPECT_EQ(r.link, "http://x.org");
				EXPECT_EQ(r.fgColor, _wm->findBestColor(0, 0, 255));
				EXPECT_EQ(r.slant & Graphics::kMacFontUnderline, Graphics::kMacFontUnderline);
			}
	EXPECT_TRUE(found);
	bool image = false;
	for (const Graphics::MacTextLine &l : v->_canvas._lines)
		if (l.hasImage()) {
			image = true;
			// Markdown images get the width code 50, which is hex for 80 percent.
			EXPECT_EQ(l.imagePercent, 80);
			EXPECT_EQ(std::string(l.imagePath.toString('/').c_str()), "pic.png");
		}
	EXPECT_TRUE(image);
	// Counts matching warnings so that a repeated one fails too. The expected text holds for a
	// build without PNG support.
	int pngWarnings = 0;
	for (const std::string &w : warnings())
		pngWarnings += w.find("PNG support not compiled. Cannot load file pic.png") != std::string::npos;
	EXPECT_EQ(pngWarnings, 1);

	// A link over 255 characters is cut to 255 in its code.
	const std::string longLink(300, 'x');
	v->setMarkdownText(u("[a](" + longLink + ")"));
	EXPECT_THAT(utf8(v->getText()), HasSubstr("\001\016lff" + std::string(255, 'x') + "a"));

	// An empty document replaces the earlier text completely, and the view still keeps its one
	// line.
	v->setMarkdownText(Common::U32String());
	EXPECT_EQ(utf8(v->getText()), "");
	EXPECT_EQ(v->getLineCount(), 1);
}

TEST_F(MacTextTest, TextAfterATableGetsALineOfItsOwn) {
	auto v = view(Common::U32String(), 400);
	v->setMarkdownText(u("| **Key** | b |\n|---|---|\n| 1 | 2 |\n\nafter the table\n"));
	int tableLine = -1, textLine = -1;
	for (int i = 0; i < v->getLineCount(); i++) {
		if (v->_canvas._lines[i].table)
			tableLine = i;
		// An end column of -1 reads to the end of the line, so each chunk holds the whole text of
		// line i.
		if (utf8(v->getTextChunk(i, 0, i, -1)).find("after the table") != std::string::npos)
			textLine = i;
	}
	ASSERT_GE(tableLine, 0);
	EXPECT_GT(textLine, tableLine);
	// Every cell, the bold header ones too, keeps its text on one line.
	for (const Graphics::MacTextTableRow &row : *v->_canvas._lines[tableLine].table)
		for (const MacTextCanvas &cell : row.cells)
			EXPECT_EQ(cell.lineCount(), 1);
}

} // namespace
