// The list widget: its model and selection, scrolling and rows per page, the in-text colour
// codes and their drawing, the filter, the mouse, the keys, typing to select and editing.
#include "gui/support/gui_test_kit.h"

#include "common/config-manager.h"
#include "gui/theme-eval.h"
#include "gui/widgets/groupedlist.h"
#include "gui/widgets/list.h"
#include "gui/widgets/scrollbar.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using TestSupport::RecordedCommand;
using TestSupport::RecordingDialog;

namespace {

// The list's own command, handed to its constructor. It is sent for a typed key when typing to
// select is off and for changes of the text while editing, so tests can tell it from the fixed
// list commands.
const uint32 kTypedCmd = GUI::fourCC("TYPD");
const uint32 kSch = GUI::kListCmdSelectionChanged;
const uint32 kSc = GUI::kListCmdRowClicked;
const uint32 kDc = GUI::kListCmdDoubleClicked;

Common::U32String u(const char *s) {
	return Common::U32String(s);
}

Common::U32String u32(std::initializer_list<char32_t> chars) {
	Common::U32String s;
	for (char32_t c : chars)
		s += c;
	return s;
}

Common::U32StringArray strings(std::initializer_list<const char *> items) {
	Common::U32StringArray out;
	for (const char *s : items)
		out.push_back(u(s));
	return out;
}

// Opens the insets the tests need to size a list by rows.
class TestList : public GUI::ListWidget {
public:
	using GUI::ListWidget::ListWidget;
	int insets() const { return _topPadding + _bottomPadding; }
	int topInset() const { return _topPadding; }
	int anchor() const { return _rangeAnchor; }
	// The row among those shown, whereas getSelected() gives the index in the full list. The two
	// differ as soon as a filter hides an earlier entry.
	int selectedRow() const { return _selectedItem; }
};

struct ListRig {
	TestSupport::GuiRig rig;
	RecordingDialog dialog{0, 0, 400, 400};
	TestList *list;

	// A list at (10, 10), 200 wide, `rows` rows high.
	explicit ListRig(int count = 30, double rows = 10) {
		dialog.open();
		// The height of 100 is provisional: the row height is known after the first reflow, and
		// resizeRows() then sets the real size.
		list = new TestList(&dialog, 10, 10, 200, 100, Common::U32String(), kTypedCmd);
		list->setTarget(&dialog);
		resizeRows(rows);
		Common::U32StringArray items;
		for (int i = 0; i < count; ++i)
			items.push_back(Common::U32String(Common::String::format("item %02d", i)));
		list->setList(items);
		dialog.setFocusWidget(list);
		// Drops whatever the set-up has sent, so a test sees just the commands it causes itself.
		dialog.commands.clear();
	}
	~ListRig() { dialog.close(); }
	// The first reflow fetches the insets and row height that the size is worked out from, the
	// second lets the list take up its new height. Adding 0.5 rounds to the nearest pixel: 2.5
	// rows of 17 are 42.5, which becomes 43.
	void resizeRows(double rows) {
		list->reflowLayout();
		list->setSize(200, list->insets() + (int)(rows * list->getRowHeight() + 0.5));
		list->reflowLayout();
	}
	// The middle of a visible row, in dialog coordinates.
	int rowY(int row) const {
		// The scroll position is in pixels, so a row's place moves up as the list scrolls. With
		// rows 20 high, a top inset of 4 and a scroll of 30, row 3 has its middle at 10 + 4 + 60 +
		// 10 - 30 = 54.
		return 10 + list->topInset() + row * list->getRowHeight() + list->getRowHeight() / 2 -
		       (int)list->getScrollPos();
	}
	void click(int row, int clicks = 1) {
		dialog.handleMouseDown(50, rowY(row), 1, clicks);
		dialog.handleMouseUp(50, rowY(row), 1, clicks);
	}
	bool key(Common::KeyCode code, uint16 ascii = 0, byte flags = 0) {
		return list->handleKeyDown(Common::KeyState(code, ascii, flags));
	}
	std::vector<int> marked() const {
		std::vector<int> out;
		const Common::Array<bool> &m = list->getSelectedItems();
		for (uint i = 0; i < m.size(); ++i)
			if (m[i])
				out.push_back((int)i);
		return out;
	}
	// A quick drag upwards, released: the list glides on down its rows.
	void fling() {
		// Each step goes 20 pixels up in 10 ms, 2 pixels a millisecond. The clock has to advance
		// before the move, since a drag that takes no time has no speed to glide on with, and no
		// pause may come before the release.
		dialog.handleMouseDown(50, rowY(8), 1, 1);
		for (int y = rowY(8) - 20; y >= rowY(1); y -= 20) {
			rig.clock().advance(10);
			dialog.handleMouseMoved(50, y, 1);
		}
		dialog.handleMouseUp(50, rowY(1), 1, 1);
	}
	// Ticks in steps of 16 ms until the list gives up the dialog's tickle. The limit of 2000
	// ticks, 32 seconds on the test clock, keeps a motion that does not end from hanging the test.
	void settle() {
		for (int i = 0; i < 2000 && dialog.getTickleWidget() == list; ++i) {
			rig.clock().advance(16);
			dialog.handleTickle();
		}
	}
};

// In the literals \001 is an octal escape of at most three digits, so the c or C after it stays a
// letter of its own; a hex escape would swallow the digits that follow. A code cut short takes the
// rest of the text with it silently, while an unknown code loses just its escape character and
// warns.
TEST(ListFormatTest, StripEscapeAndColourCodes) {
	const char32_t E = 1;
	struct Case {
		const char *what;
		Common::U32String in, plain;
		int warnings;
	} cases[] = {
	    {"theme colours", u("\001C{alternate}Saved\001C{normal} games"), u("Saved games"), 0},
	    {"a doubled escape", u32({'a', E, E, 'b'}), u32({'a', E, 'b'}), 0},
	    {"an RGB code", u("\001c00ff00Go"), u("Go"), 0},
	    {"a C code runs to the end", u("ab\001C{green"), u("ab"), 0},
	    {"a short RGB code", u("ab\001c00f"), u("ab"), 0},
	    {"an unknown code", u("a\001xb"), u("axb"), 1},
	    {"an escape at the end", u32({'a', E}), u("a"), 1},
	};
	for (const Case &c : cases) {
		// A fresh rig for each case, so that the warnings counted below belong to that case alone.
		TestSupport::GuiRig rig;
		EXPECT_EQ(GUI::ListWidget::stripGUIformatting(c.in), c.plain) << c.what;
		EXPECT_EQ(rig.warningsContaining("Wrong string format"), c.warnings) << c.what;
	}
	const Common::U32String plain = u32({'x', E, 'y'});
	// Escaping doubles the character 1 and stripping turns the pair back into one, so plain text
	// survives the round trip even when it holds that character.
	EXPECT_EQ(GUI::ListWidget::escapeString(plain), u32({'x', E, E, 'y'}));
	EXPECT_EQ(GUI::ListWidget::stripGUIformatting(GUI::ListWidget::escapeString(plain)), plain);
	EXPECT_EQ(GUI::ListWidget::getThemeColor(0, 255, 0), u("\001c00ff00"));
	EXPECT_EQ(GUI::ListWidget::getThemeColor(GUI::ThemeEngine::kFontColorAlternate), u("\001C{alternate}"));
	// The override colour has no name in the markup, so its code is written with the word
	// "unknown".
	EXPECT_EQ(GUI::ListWidget::getThemeColor(GUI::ThemeEngine::kFontColorOverride), u("\001C{unknown}"));
}

// A widget that draws what the test asks for.
class DrawProbe : public GUI::Widget {
public:
	DrawProbe(GuiObject *boss) : GUI::Widget(boss, 0, 0, 400, 100) {}
	// Has to be set before the widget is first drawn, as calling an empty std::function throws.
	std::function<void()> paint;

protected:
	void drawWidget() override { paint(); }
};

// The overlay's pixels in a rectangle, as 0xRRGGBB.
std::vector<uint32> overlayPixels(TestSupport::GuiRig &rig, const Common::Rect &r) {
	// Goes row by row from the left, with the right and bottom edges left out, so two results for
	// the same rectangle can be compared element by element.
	std::vector<uint32> out;
	for (int y = r.top; y < r.bottom; ++y)
		for (int x = r.left; x < r.right; ++x) {
			uint8 cr, cg, cb;
			rig.system().overlayRGB(x, y, cr, cg, cb);
			out.push_back((uint32)cr << 16 | (uint32)cg << 8 | cb);
		}
	return out;
}

// No pixel values are written down here. The formatted text is compared with the same runs drawn
// one by one through the theme, so the test holds for whatever font and colours the theme has.
TEST(ListFormatTest, ColouredRunsFollowEachOtherAndBadCodesAreDrawnAsText) {
	TestSupport::GuiRig rig;
	RecordingDialog d(0, 0, 400, 100);
	d.open();
	DrawProbe *probe = new DrawProbe(&d);
	GUI::ThemeEngine *theme = rig.gui().theme();
	const Common::Rect r(10, 10, 300, 30);
	const GUI::ThemeEngine::WidgetStateInfo on = GUI::ThemeEngine::kStateEnabled;
	const Graphics::TextAlign left = Graphics::kTextAlignLeft;
	const GUI::ThemeEngine::TextInversionState none = GUI::ThemeEngine::kTextInversionNone;
	// Redraws the whole GUI with the given drawing inside the probe and reads the result back, so
	// that one picture does not show through in the next.
	auto drawn = [&](const std::function<void()> &draw) {
		probe->paint = draw;
		rig.gui().redrawFull();
		return overlayPixels(rig, r);
	};
	// The background without text. Two pictures that both came out empty would be equal, so each
	// result is also checked to differ from this one.
	const std::vector<uint32> blank = drawn([] {});
	struct Case {
		const char *what;
		Common::U32String text;
		std::vector<std::pair<const char *, int>> runs; // text, colour
		// -1 lets the codes in the text choose the colour; another value overrides them, so "ab"
		// comes out in colour 1 despite its normal code.
		int forced;
		const char *warning;
	} cases[] = {
	    {"two colours", u("\001C{alternate}Saved\001C{normal} games"), {{"Saved", 1}, {" games", 0}}, -1, nullptr},
	    {"a forced colour after a code", u("\001C{normal}ab"), {{"ab", 1}}, 1, nullptr},
	    {"an unknown colour", u("\001C{green}Go"), {{"Go", 0}}, -1, "Malformed color (\"green\")"},
	    {"an RGB code", u("\001c00ff00Go"), {{"Go", 0}}, -1, nullptr},
	    {"a C without its brace", u("x\001Cab"), {{"x", 0}, {"Cab", 0}}, -1, "Malformatted \\001C color (a)"},
	};
	for (const Case &c : cases) {
		const std::vector<uint32> got =
		    drawn([&] { GUI::ListWidget::drawFormattedText(r, c.text, on, left, none, 3, true, c.forced); });
		const std::vector<uint32> want = drawn([&] {
			// Starts at the same 3 pixels that drawFormattedText() gets, and moves on by the width
			// of each run, so the next run begins where the last one ended.
			int dx = 3;
			for (const auto &run : c.runs) {
				theme->drawText(r, u(run.first), on, left, none, dx, true, GUI::ThemeEngine::kFontStyleDefault,
				                (GUI::ThemeEngine::FontColor)run.second);
				dx += theme->getStringWidth(u(run.first));
			}
		});
		EXPECT_TRUE(got == want) << c.what;
		EXPECT_FALSE(got == blank) << c.what;
		if (c.warning)
			EXPECT_GE(rig.warningsContaining(c.warning), 1) << c.what;
	}
	d.close();
}

TEST(ListModelTest, AnEmptyListHasNoRowsToFindOrSelect) {
	ListRig r(0);
	EXPECT_EQ(r.list->findItem(50, r.rowY(0) - 10), -1);
	// There is no row 5 to go to, so the position is held at 0.
	r.list->scrollTo(5);
	EXPECT_EQ(r.list->getCurrentScrollPos(), 0);
	r.list->setSelected(0);
	EXPECT_EQ(r.list->getSelected(), -1);
	for (Common::KeyCode k : {Common::KEYCODE_HOME, Common::KEYCODE_END, Common::KEYCODE_RETURN})
		r.key(k);
	EXPECT_EQ(r.list->getSelected(), -1);
	EXPECT_TRUE(r.dialog.commands.empty());
}

TEST(ListModelTest, SetListClearsTheSelectionAndKeepsTheRow) {
	ListRig r(30);
	r.list->setSelected(20);
	const int row = r.list->getCurrentScrollPos();
	ASSERT_GT(row, 0);
	// These are 26 entries on a page of 10, so the top row can be at most 16 and the former top,
	// 15, can stay. With the single entry further down it can only be 0.
	r.list->setList(strings({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
	                         "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"}));
	EXPECT_EQ(r.list->getSelected(), -1);
	EXPECT_EQ(r.list->getCurrentScrollPos(), row);
	EXPECT_THAT(r.marked(), ElementsAre());
	r.list->setList(strings({"only"}));
	EXPECT_EQ(r.list->getCurrentScrollPos(), 0);
}

TEST(ListModelTest, SetSelectedCentresARowOutOfViewAndARepeatSendsNothing) {
	ListRig r(30);
	r.list->setSelected(20);
	// The row is centred: half a page of 10 above it puts the top at 20 - 5 = 15.
	EXPECT_EQ(r.list->getCurrentScrollPos(), 15);
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kSch, 20}));
	EXPECT_THAT(r.marked(), ElementsAre(20));
	r.list->setSelected(20);
	EXPECT_EQ(r.dialog.commands.size(), 1u);
	// An index beyond the 30 entries is ignored and the old selection stays, whereas -1 is the way
	// to clear it.
	r.list->setSelected(99);
	EXPECT_EQ(r.list->getSelected(), 20);
	r.list->setSelected(-1);
	EXPECT_EQ(r.list->getSelected(), -1);
	EXPECT_THAT(r.marked(), ElementsAre());
}

TEST(ListModelTest, SelectingAnEntryTheFilterHidesLeavesNoSelection) {
	ListRig r(0);
	r.list->setList(strings({"red apple", "green apple", "pear", "blue apple"}));
	r.list->setFilter(u("apple"));
	ASSERT_EQ(r.list->getVisibleCount(), 3);
	// With "pear" hidden, entry 3 is shown in row 2. Entry 2 is the hidden one, so asking for it
	// below clears the selection and reports -1.
	r.list->setSelected(3);
	EXPECT_EQ(r.list->selectedRow(), 2);
	EXPECT_EQ(r.list->getSelected(), 3);
	r.dialog.commands.clear();
	r.list->setSelected(2);
	EXPECT_EQ(r.list->getSelected(), -1);
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kSch, (uint32)-1}));
}

TEST(ListModelTest, RowsPerPageCountARowThatShowsFifteenSixteenths) {
	// With rows of 1600 pixels the mark lies at 1500. For 9.95 rows the tenth shows about 1520
	// pixels and counts, for 9.9 it shows 1440 and does not. Even 0.2 of a row makes a page of 1,
	// never 0.
	struct Case {
		double rows;
		int perPage;
	} cases[] = {{9.95, 10}, {9.9, 9}, {10, 10}, {0.2, 1}};
	for (const Case &c : cases) {
		ListRig r(30);
		// In pixels of a row 1600 high: 9.95 rows lie beyond 15/16 of the tenth, 9.9 below.
		g_gui.xmlEval()->setVar("Globals.ListWidget.itemSpacing", 0);
		r.list->reflowLayout();
		// The reflow above, without spacing, leaves the bare row height. The difference to 1600
		// becomes the spacing, so the rows are 1600 high whatever the font.
		g_gui.xmlEval()->setVar("Globals.ListWidget.itemSpacing", 1600 - r.list->getRowHeight());
		r.list->reflowLayout();
		r.list->setSize(200, r.list->insets() + (int)(c.rows * 1600));
		r.list->reflowLayout();
		EXPECT_EQ(r.list->getEntriesPerPage(), c.perPage) << c.rows;
	}
}

TEST(ListFilterTest, WordsMatchInAnyOrderAndCase) {
	ListRig r(0);
	r.list->setList(strings(
	    {"The Secret of Monkey Island", "island of MONKEY", "Monkey business", "\001C{alternate}Island monkey"}));
	// The double blank yields no empty word, and both words have to be found. "Monkey business"
	// lacks the second, so three of the four entries remain, and the last keeps its colour code in
	// the visible text.
	r.list->setFilter(u("Monkey  Island"));
	EXPECT_EQ(r.list->getVisibleCount(), 3);
	EXPECT_EQ(r.list->getVisibleText(2), u("\001C{alternate}Island monkey"));
	r.list->setSelected(1);
	r.dialog.commands.clear();
	// The same filter, in other case, changes nothing.
	r.list->setFilter(u("monkey  island"));
	EXPECT_EQ(r.list->getSelected(), 1);
	// A filter of nothing but blanks holds no word to look for, so all entries pass.
	r.list->setFilter(u(" \t "));
	EXPECT_EQ(r.list->getVisibleCount(), 4);
	r.list->setFilter(Common::U32String());
	EXPECT_EQ(r.list->getVisibleCount(), 4);
	r.list->setSelected(2);
	// The filter is empty already, so setting it again must not touch the selection.
	r.list->setFilter(Common::U32String());
	EXPECT_EQ(r.list->getSelected(), 2);
	// A new entry shows under a filter only when it matches.
	r.list->setFilter(u("island"));
	r.list->append(u("Pirate island"));
	r.list->append(u("Pirate bay"));
	// Three of the old entries contain "island" and one of the two new ones does, which makes 4.
	EXPECT_EQ(r.list->getVisibleCount(), 4);
}

TEST(ListFilterTest, FilteringWhileEditingLeavesEditMode) {
	ListRig r(5);
	r.list->setSelected(1);
	r.key(Common::KEYCODE_RETURN, 13);
	ASSERT_TRUE(r.list->isEditing());
	r.list->setFilter(u("item"));
	EXPECT_FALSE(r.list->isEditing());
	EXPECT_EQ(r.list->getVisibleCount(), 5);
}

// The first click sends two commands and the second three. Unlike a repeated setSelected(), a
// click on the row already selected reports the selection again.
TEST(ListMouseTest, ADoubleClickSendsFiveCommands) {
	ListRig r(5);
	r.click(2, 1);
	r.click(2, 2);
	EXPECT_THAT(r.dialog.commands,
	            ElementsAre(RecordedCommand{kSch, 2}, RecordedCommand{kSc, 2}, RecordedCommand{kSch, 2},
	                        RecordedCommand{kSc, 2}, RecordedCommand{kDc, 2}));
}

TEST(ListMouseTest, FivePixelsSelectAndSixScroll) {
	struct Case {
		int move;
		int selected;
	} cases[] = {{5, 3}, {6, -1}, {-5, 3}};
	for (const Case &c : cases) {
		ListRig r(30);
		const int y = r.rowY(3);
		r.dialog.handleMouseDown(50, y, 1, 1);
		// A positive move goes up the screen, which scrolls towards later rows. Up to 5 pixels
		// either way the press still counts as a click; from 6 on it is a drag, and the release
		// selects nothing.
		r.dialog.handleMouseMoved(50, y - c.move, 1);
		r.dialog.handleMouseUp(50, y - c.move, 1, 1);
		EXPECT_EQ(r.list->getSelected(), c.selected) << c.move;
		EXPECT_EQ(r.list->getScrollPos() > 0, c.selected < 0) << c.move;
	}
}

TEST(ListMouseTest, AClickWhileTheListGlidesOnlyStopsIt) {
	ListRig r(100);
	r.fling();
	ASSERT_EQ(r.list->scroller()->getState(), GUI::KineticScroller::kMomentum);
	ASSERT_EQ(r.dialog.getTickleWidget(), r.list);
	r.rig.clock().advance(16);
	r.dialog.handleTickle();
	// Counts from the top row on display, as the rows first shown have glided out of view. The
	// press is spent on stopping the motion, so the release after it must not select either.
	r.dialog.handleMouseDown(50, r.rowY(r.list->getCurrentScrollPos() + 2), 1, 1);
	r.dialog.handleMouseUp(50, r.rowY(r.list->getCurrentScrollPos() + 2), 1, 1);
	EXPECT_EQ(r.list->scroller()->getState(), GUI::KineticScroller::kIdle);
	EXPECT_EQ(r.list->getSelected(), -1);
	EXPECT_TRUE(r.dialog.commands.empty());
}

TEST(ListMouseTest, ASelectionByKeyStopsAGlideWithTheRowInView) {
	ListRig r(100);
	r.fling();
	ASSERT_EQ(r.list->scroller()->getState(), GUI::KineticScroller::kMomentum);
	r.key(Common::KEYCODE_HOME);
	// If the glide were still alive, these ticks would carry the list away from row 0 again.
	r.settle();
	EXPECT_EQ(r.list->getSelected(), 0);
	EXPECT_EQ(r.list->getCurrentScrollPos(), 0);
	EXPECT_EQ(r.list->scroller()->getState(), GUI::KineticScroller::kIdle);
}

TEST(ListMouseTest, CtrlAndShiftClicksMarkWithMultiSelection) {
	ListRig r(10);
	r.list->setMultiSelectEnabled(true);
	r.click(1);
	// The mouse calls carry no modifiers; the list takes them from the event manager, where they
	// stay in force until set anew.
	r.rig.events().setModifierState(Common::KBD_SHIFT);
	r.click(3);
	EXPECT_THAT(r.marked(), ElementsAre(1, 2, 3));
	r.rig.events().setModifierState(Common::KBD_CTRL);
	r.dialog.commands.clear();
	r.click(2);
	EXPECT_THAT(r.marked(), ElementsAre(1, 3));
	// Ctrl on a marked row takes its mark away. The selection cannot stay on row 2, so it passes
	// to the marked row 3, and the commands carry 3 although row 2 was clicked.
	EXPECT_EQ(r.list->getSelected(), 3);
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kSch, 3}, RecordedCommand{kSc, 3}));
	r.click(6);
	EXPECT_THAT(r.marked(), ElementsAre(1, 3, 6));
	// Two marks: Return neither edits nor activates.
	r.key(Common::KEYCODE_RETURN, 13);
	EXPECT_FALSE(r.list->isEditing());
	// Without multi-selection a Ctrl click selects the row alone.
	r.list->setMultiSelectEnabled(false);
	r.click(8);
	EXPECT_THAT(r.marked(), ElementsAre(8));
}

TEST(ListMouseTest, TheWheelAndTheBarScrollAndTheRubberBandDrawsTheRowsLower) {
	ListRig r(30);
	r.dialog.handleMouseWheel(50, r.rowY(2), 1);
	EXPECT_EQ(r.dialog.getTickleWidget(), r.list);
	r.settle();
	EXPECT_GT(r.list->getScrollPos(), 0);
	// Moves the bar by hand; checkBounds() then passes the new position on, and the list follows
	// to pixel 0.
	r.list->scrollBar()->_currentPos = 0;
	r.list->scrollBar()->checkBounds(1);
	EXPECT_EQ(r.list->getScrollPos(), 0);

	// The first row's text, before and during a pull past the top.
	auto firstRow = [&](int shift) {
		r.rig.gui().redrawFull();
		const int y = 10 + r.list->topInset() + r.list->getRowHeight() / 2 + shift;
		return overlayPixels(r.rig, Common::Rect(20, y - 4, 120, y + 4));
	};
	const std::vector<uint32> before = firstRow(0);
	r.dialog.handleMouseDown(50, r.rowY(0), 1, 1);
	r.dialog.handleMouseMoved(50, r.rowY(0) + 40, 1);
	// Past the top the scroll position is negative. The distance is read back instead of taken as
	// the pointer's 40 pixels, because the band need not follow the pointer in full.
	const int pulled = -(int)r.list->getScrollPos();
	ASSERT_GT(pulled, 0);
	EXPECT_TRUE(firstRow(pulled) == before);
	// The text is found lower down and no longer in its old place, so the rows have really moved
	// and were not just drawn twice.
	EXPECT_FALSE(firstRow(0) == before);
	r.dialog.handleMouseUp(50, r.rowY(0) + 40, 1, 1);
	r.settle();
	EXPECT_EQ(r.list->getScrollPos(), 0);
}

// The list has 30 entries and a page of 10, so the last possible top is 20. Page keys move by 9,
// one row less than a page: 3 + 9 = 12 with top 3, where 12 is the last row in view. Steps past an
// end stop there, so 25 + 9 = 34 becomes 29 and 4 - 9 = -5 becomes 0.
TEST(ListKeyTest, ArrowsPagesAndTheEnds) {
	struct Case {
		const char *what;
		int from;
		Common::KeyCode key;
		byte flags;
		int selected;
		int top;
	} cases[] = {
	    {"down", 3, Common::KEYCODE_DOWN, 0, 4, 0},
	    {"down at the end", 29, Common::KEYCODE_DOWN, 0, 29, 20},
	    {"up from none", -1, Common::KEYCODE_UP, 0, -1, 0},
	    {"keypad 2 is down", 3, Common::KEYCODE_KP2, 0, 4, 0},
	    {"keypad 2 with Num Lock", 3, Common::KEYCODE_KP2, Common::KBD_NUM, 3, 0},
	    {"page down", 3, Common::KEYCODE_PAGEDOWN, 0, 12, 3},
	    {"page down past the end", 25, Common::KEYCODE_PAGEDOWN, 0, 29, 20},
	    {"page up past the top", 4, Common::KEYCODE_PAGEUP, 0, 0, 0},
	    {"end", 3, Common::KEYCODE_END, 0, 29, 20},
	    {"home", 25, Common::KEYCODE_HOME, 0, 0, 0},
	};
	for (const Case &c : cases) {
		ListRig r(30);
		r.list->setSelected(c.from);
		r.dialog.commands.clear();
		r.key(c.key, 0, c.flags);
		EXPECT_EQ(r.list->getSelected(), c.selected) << c.what;
		EXPECT_EQ(r.list->getCurrentScrollPos(), c.top) << c.what;
		if (c.selected != c.from)
			EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kSch, (uint32)c.selected})) << c.what;
		else
			EXPECT_TRUE(r.dialog.commands.empty()) << c.what;
	}
}

// The marks run from the clicked row to the selected one, so going back up drops the row just left
// instead of marking more. Without Shift the key marks its new row alone.
TEST(ListKeyTest, ShiftArrowsGrowAndShrinkTheMarks) {
	ListRig r(10);
	r.list->setMultiSelectEnabled(true);
	r.click(3);
	r.key(Common::KEYCODE_DOWN, 0, Common::KBD_SHIFT);
	r.key(Common::KEYCODE_DOWN, 0, Common::KBD_SHIFT);
	EXPECT_THAT(r.marked(), ElementsAre(3, 4, 5));
	r.key(Common::KEYCODE_UP, 0, Common::KBD_SHIFT);
	EXPECT_THAT(r.marked(), ElementsAre(3, 4));
	EXPECT_EQ(r.list->getSelected(), 4);
	r.key(Common::KEYCODE_DOWN);
	EXPECT_THAT(r.marked(), ElementsAre(5));
}

TEST(ListKeyTest, ReturnAndDeleteSendTheirCommands) {
	ListRig r(5);
	// An editable list would open the entry for editing on Return instead of activating it.
	r.list->setEditable(false);
	r.list->setSelected(2);
	r.dialog.commands.clear();
	r.key(Common::KEYCODE_RETURN, 13);
	r.key(Common::KEYCODE_DELETE);
	r.key(Common::KEYCODE_KP_PERIOD);
	// With Num Lock the keypad key is a full stop and not Delete, so four keys send three
	// commands.
	r.key(Common::KEYCODE_KP_PERIOD, 0, Common::KBD_NUM);
	EXPECT_THAT(r.dialog.commands,
	            ElementsAre(RecordedCommand{GUI::kListCmdActivated, 2}, RecordedCommand{GUI::kListCmdRemoveRequest, 2},
	                        RecordedCommand{GUI::kListCmdRemoveRequest, 2}));
}

TEST(ListKeyTest, TypingSelectsByPrefixWithinThreeHundredMilliseconds) {
	// The keys build up a prefix while the gap between them is at most 300 ms; at 301 ms "b"
	// starts afresh and finds "banana", 3. With articles skipped "The Monkey" stands under M, so
	// "mon" finds entry 4, while "the" sorts after "mouse" and falls to the closest entry,
	// "zebra".
	struct Case {
		const char *what;
		uint32 pause;
		bool skipArticles;
		const char *typed;
		int selected;
	} cases[] = {
	    {"a then b", 0, false, "ab", 2},
	    {"a then b at 300 ms", 300, false, "ab", 2},
	    {"b after 301 ms starts again", 301, false, "ab", 3},
	    {"case is ignored", 0, false, "AB", 2},
	    {"past every entry: the closest", 0, false, "zz", 6},
	    {"an article matched", 0, false, "the", 4},
	    {"an article skipped", 0, true, "the", 6},
	    {"a word after the article", 0, true, "mon", 4},
	};
	for (const Case &c : cases) {
		ListRig r(0);
		r.list->setList(strings({"aa", "aardvark", "abacus", "banana", "The Monkey", "mouse", "zebra"}));
		r.list->setSkipArticles(c.skipArticles);
		for (const char *p = c.typed; *p; ++p) {
			if (p != c.typed)
				r.rig.clock().advance(c.pause);
			// The key code is in lower case and the character as typed, so "AB" reaches the list
			// as capitals with the codes of a and b.
			r.key((Common::KeyCode)tolower(*p), (uint16)*p);
		}
		EXPECT_EQ(r.list->getSelected(), c.selected) << c.what;
		EXPECT_THAT(r.marked(), ElementsAre(c.selected)) << c.what;
	}
	ListRig r(3);
	r.list->setTypeToSelect(false);
	r.key(Common::KEYCODE_a, 'a');
	EXPECT_THAT(r.dialog.commands, ElementsAre(RecordedCommand{kTypedCmd, 0}));
}

TEST(ListEditTest, ReturnEditsTheSelectedEntryInPlace) {
	ListRig r(0);
	r.list->setList(strings({"one", "\001C{alternate}two"}));
	r.list->setSelected(1);
	r.dialog.commands.clear();
	r.key(Common::KEYCODE_RETURN, 13);
	ASSERT_TRUE(r.list->isEditing());
	// Editing starts from the text without its colour code, with the cursor at the end, so the "s"
	// typed next is appended.
	EXPECT_EQ(r.list->getEditString(), u("two"));
	r.key(Common::KEYCODE_s, 's');
	r.key(Common::KEYCODE_RETURN, 13);
	EXPECT_FALSE(r.list->isEditing());
	EXPECT_EQ(r.list->getEditString(), u("twos"));
	EXPECT_EQ(r.list->getVisibleText(1), u("twos"));
	EXPECT_EQ(r.list->getList()[1], u("two")); // the owner stores the new text
	// The base reports each change of the text with the list's own command.
	std::vector<RecordedCommand> listCommands;
	for (const RecordedCommand &c : r.dialog.commands)
		if (c.cmd != kTypedCmd)
			listCommands.push_back(c);
	// The first Return starts the edit and the second one accepts it, and both commands name row
	// 1.
	EXPECT_THAT(listCommands,
	            ElementsAre(RecordedCommand{GUI::kListCmdEditStarted, 1}, RecordedCommand{GUI::kListCmdActivated, 1}));

	// Escape and a press on the list leave the entry as it was.
	r.key(Common::KEYCODE_RETURN, 13);
	r.key(Common::KEYCODE_x, 'x');
	r.key(Common::KEYCODE_ESCAPE, 27);
	EXPECT_FALSE(r.list->isEditing());
	EXPECT_EQ(r.list->getVisibleText(1), u("twos"));
	r.key(Common::KEYCODE_RETURN, 13);
	// The press alone ends the edit; no release is needed.
	r.dialog.handleMouseDown(50, r.rowY(0), 1, 1);
	EXPECT_FALSE(r.list->isEditing());
}

} // namespace

// A row's '_' is drawn inside the row, with the font scaled to the theme's size and not, in the
// plain list (the browser's, the load chooser's) and in the launcher's grouped one with its
// header: "a_" and "a " differ by the '_' alone.
TEST(ListDrawTest, AnUnderscoreShowsInARowAtEitherFontScale) {
	struct Case {
		const char *what;
		bool scaling, grouped;
		int16 height;
	} cases[] = {
	    {"scaled, plain", true, false, 480},    {"scaled, grouped", true, true, 480},
	    {"unscaled, plain", false, false, 480}, {"unscaled, grouped", false, true, 480},
	    {"small layout", true, false, 240},
	};
	for (const Case &c : cases) {
		// The setting is in place before the rig is built, and the rig lives in a block of its own
		// so that it is gone before the key is removed. The transient domain keeps the setting out
		// of the saved configuration.
		if (!c.scaling)
			ConfMan.setBool("gui_disable_fixed_font_scaling", true, Common::ConfigManager::kTransientDomain);
		{
			TestSupport::GuiRig rig(640, c.height);
			RecordingDialog d(0, 0, 400, 200);
			d.open();
			GUI::ListWidget *list =
			    c.grouped ? new GUI::GroupedListWidget(&d, 10, 10, 300, 150, Common::U32String(), kTypedCmd)
			              : new GUI::ListWidget(&d, 10, 10, 300, 150, Common::U32String(), kTypedCmd);
			list->setNumberingMode(-1);
			list->reflowLayout();
			// The list is filled anew for each text, with the same rows above and below, so a
			// difference can only come from the middle row. The rectangle covers the list's full
			// 300 x 150 pixels.
			auto drawn = [&](const char *text) {
				list->setList(strings({"x", text, "x"}));
				rig.gui().redrawFull();
				return overlayPixels(rig, Common::Rect(10, 10, 310, 160));
			};
			EXPECT_FALSE(drawn("a_") == drawn("a ")) << c.what;
			d.close();
		}
		// Without this the cases that follow, and later tests, would also run with unscaled fonts.
		ConfMan.removeKey("gui_disable_fixed_font_scaling", Common::ConfigManager::kTransientDomain);
	}
}
