/*
 * Drives the editable text view and the text window with made-up key and mouse events, then checks
 * text, caret, selection, clipboard and scrolling, often straight from the objects' fields. Events
 * go directly to processEvent(), not through the manager. MacTextEditingTest builds the views and
 * ticks the caret timer by hand; MacTextWindowTest adds windows made by the manager and a pointer
 * the tests can place; MacTextCaretThreads runs the caret timer on a second thread. Both base
 * fixtures put the timer in place before the manager, and drop the manager before
 * MacGuiFixture::TearDown().
 */
#include "backends/timer/default/default-timer.h"
#include "graphics/fonts/macfont.h"
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "graphics/macgui/mactextwindow.h"
#include "support/manual_timer.h"
#include "support/null_event_manager.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using Graphics::MacFont;
using Graphics::MacText;
using MacGuiTest::mouseEvent;

namespace {

using MacGuiTest::code;
using MacGuiTest::u;
using MacGuiTest::utf8;

Common::Event key(Common::KeyCode code, uint16 ascii = 0, byte flags = 0) {
	Common::Event e;
	e.type = Common::EVENT_KEYDOWN;
	e.kbd = Common::KeyState(code, ascii, flags);
	return e;
}
// The character goes through byte first, so one above 0x7F gives an ascii value of 128 to 255
// instead of a sign-extended 16-bit number.
Common::Event typed(char c) {
	return key((Common::KeyCode)c, (uint16)(byte)c);
}

// Gives the tests views over a 32-bit manager. Views are locals of a test body, so they are gone
// before TearDown() drops the manager they point to.
class MacTextEditingTest : public MacGuiTest::MacGuiFixture {
protected:
	void SetUp() override {
		// The base comes first: it puts "macgui.dat" on the search path, where the manager made
		// below finds it.
		MacGuiFixture::SetUp();
		_timer = new TestSupport::ManualTimer();
		sys.adoptTimerManager(_timer);
		_wm = makeManager(MacGuiTest::rgba32());
	}
	void TearDown() override {
		// The manager goes while the archive and the cursor manager still stand; the base's
		// TearDown() takes both away.
		_wm.reset();
		MacGuiFixture::TearDown();
	}

	// An editable view of the given size at (10, 20), black Geneva 12 on white.
	std::unique_ptr<MacText> editView(const Common::U32String &text, int w = 300, int h = 200) {
		// The width is passed twice, as the view's own and as the width its text wraps at, so
		// lines break at the view's edge.
		auto v = std::make_unique<MacText>(nullptr, 10, 20, w, h, _wm.get(), text, &_font, _wm->_colorBlack,
		                                   _wm->_colorWhite, w, Graphics::kTextAlignLeft, 0, 0, 0, 0, 0, true, false);
		v->setEditable(true);
		return v;
	}
	// Activated without a selection (the saved range would select everything).
	std::unique_ptr<MacText> activeView(const Common::U32String &text, int w = 300, int h = 200) {
		auto v = editView(text, w, h);
		v->_restoreSelection = false;
		_wm->setActiveWidget(v.get());
		return v;
	}
	// Takes the event by value so that callers can pass a temporary. The result is dropped; tests
	// that ask whether a key was consumed call processEvent() themselves.
	void send(MacText &v, Common::Event e) { v.processEvent(e); }
	void type(MacText &v, const std::string &s) {
		for (char c : s)
			send(v, typed(c));
	}
	std::string text(MacText &v) { return utf8(v.getEditedString()); }
	// Measures with a run of the same font id and size as _font (3 and 12), so it matches the
	// view's pixels only for text in the default format.
	int widthOf(const std::string &s) {
		Graphics::MacFontRun r(_wm.get(), 3, 0, 12, 0, 0, 0);
		return r.getStringWidth(u(s));
	}
	// The screen point of a row and column of a view at (10, 20) without border.
	Common::Point at(MacText &v, int row, int col) {
		// Adds the width of the first col characters to the view's left edge, and goes 2 pixels
		// below the line's top to be inside the line. The scroll position is not taken into
		// account, so the point holds only for a view scrolled to the top.
		return Common::Point(10 + v._canvas.lineWidth(row, false, col), 20 + v._canvas._lines[row].top + 2);
	}
	// Press, one move and release. The view must be active already, because the press on an
	// inactive view only activates it and marks nothing.
	void drag(MacText &v, Common::Point from, Common::Point to) {
		send(v, mouseEvent(Common::EVENT_LBUTTONDOWN, from.x, from.y));
		send(v, mouseEvent(Common::EVENT_MOUSEMOVE, to.x, to.y));
		send(v, mouseEvent(Common::EVENT_LBUTTONUP, to.x, to.y));
	}

	MacFont _font{3, 12, 0};
	TestSupport::ManualTimer *_timer = nullptr; // the system's
	std::unique_ptr<Graphics::MacWindowManager> _wm;
};

TEST_F(MacTextEditingTest, TheFirstClickActivatesTheNextMarksAndAStillClickPlacesTheCaret) {
	auto v = editView(u("hello world\nsecond line"));
	v->_restoreSelection = false;
	const Common::Point h = at(*v, 0, 0), w = at(*v, 0, 6);
	send(*v, mouseEvent(Common::EVENT_LBUTTONDOWN, h.x, h.y));
	EXPECT_TRUE(v->isActive());
	EXPECT_FALSE(v->_inTextSelection);
	send(*v, mouseEvent(Common::EVENT_LBUTTONUP, h.x, h.y));

	// A click without movement: the caret goes to the clicked character, nothing is marked.
	const Common::Point s = at(*v, 1, 3);
	// One pixel to the right of the boundary, so the click is inside the character at column 3 and
	// not on the edge it shares with column 2.
	send(*v, mouseEvent(Common::EVENT_LBUTTONDOWN, s.x + 1, s.y));
	EXPECT_TRUE(v->_inTextSelection);
	send(*v, mouseEvent(Common::EVENT_LBUTTONUP, s.x + 1, s.y));
	EXPECT_FALSE(v->hasSelection());
	EXPECT_EQ(v->_cursorRow, 1);
	EXPECT_EQ(v->_cursorCol, 3);

	// Forwards and backwards mark the same text.
	drag(*v, h, w);
	EXPECT_EQ(utf8(v->getSelection()), "hello ");
	drag(*v, w, h);
	EXPECT_EQ(utf8(v->getSelection()), "hello ");
	drag(*v, at(*v, 1, 2), at(*v, 0, 6));
	EXPECT_EQ(utf8(v->getSelection()), "world\nse");
	// The start stays where the button went down, so a backward drag leaves it behind the end: 13
	// against 6. The index leaves line breaks out: 11 characters of "hello world" plus 2 of the
	// second line make 13, where an offset into the string with its "\n" would be 14.
	EXPECT_EQ(v->getSelectionIndex(true), 11 + 2);
	EXPECT_EQ(v->getSelectionIndex(false), 6);
}

TEST_F(MacTextEditingTest, TypingDeletingAndJoiningLines) {
	auto v = activeView(u("abc\ndef"));
	v->_cursorRow = 0;
	v->_cursorCol = 3;
	type(*v, "XY");
	EXPECT_EQ(text(*v), "abcXY\ndef");
	EXPECT_EQ(v->_cursorCol, 5);

	// The caret stands at column 5 of "abcXY", which is the end of that line, so there is no
	// character to delete and the line break goes instead.
	send(*v, key(Common::KEYCODE_DELETE)); // at the line's end: the next line joins
	EXPECT_EQ(text(*v), "abcXYdef");
	send(*v, key(Common::KEYCODE_RETURN));
	EXPECT_EQ(text(*v), "abcXY\ndef");
	EXPECT_EQ(v->_cursorRow, 1);
	EXPECT_EQ(v->_cursorCol, 0);
	send(*v, key(Common::KEYCODE_BACKSPACE)); // at the line's start: joined back
	EXPECT_EQ(text(*v), "abcXYdef");
	EXPECT_EQ(v->_cursorCol, 5);
	send(*v, key(Common::KEYCODE_BACKSPACE));
	EXPECT_EQ(text(*v), "abcXdef");

	// At the text's end Delete does nothing, at its start Backspace neither.
	v->_cursorCol = 7;
	// Column 7 is the end of "abcXdef", the only line left, so there is no next line to join.
	send(*v, key(Common::KEYCODE_DELETE));
	v->_cursorCol = 0;
	send(*v, key(Common::KEYCODE_BACKSPACE));
	EXPECT_EQ(text(*v), "abcXdef");

	// Not consumed: the tilde, a control character, other shortcuts; a read-only view.
	Common::Event tilde = typed('~'), bell = key(Common::KEYCODE_a, 7), other = key(Common::KEYCODE_a, 'a', 1);
	EXPECT_FALSE(v->processEvent(tilde));
	EXPECT_FALSE(v->processEvent(bell));
	EXPECT_FALSE(v->processEvent(other));
	EXPECT_EQ(text(*v), "abcXdef");
	// Once the view is read-only the same kind of key that was typed above is passed on, and the
	// view is no longer active.
	v->setEditable(false);
	Common::Event a = typed('a');
	EXPECT_FALSE(v->processEvent(a));
	EXPECT_FALSE(v->isActive());
}

TEST_F(MacTextEditingTest, JoiningKeepsBothLinesWhetherOrNotTheirFormatsMatch) {
	// runsAfter is the number of runs with text expected in the joined line: one when the formats
	// are equal and the runs merge, two when the colour differs and each half keeps its own.
	struct Row {
		const char *name;
		Common::U32String text;
		size_t runsAfter;
	};
	const Row rows[] = {
	    {"equal formats", u("one\ntwo"), 1},
	    {"other colour", u("one\n") + code("[ff0000000000") + u("two"), 2},
	};
	for (const Row &r : rows) {
		SCOPED_TRACE(r.name);
		auto v = activeView(r.text);
		v->_cursorRow = 1;
		v->_cursorCol = 0;
		send(*v, key(Common::KEYCODE_BACKSPACE));
		EXPECT_EQ(text(*v), "onetwo");
		ASSERT_EQ(v->getLineCount(), 1);
		// Joining may leave runs without text in the line, so only those that hold characters are
		// counted.
		size_t nonEmpty = 0;
		for (const auto &run : v->_canvas._lines[0].runs)
			nonEmpty += !run.text.empty();
		EXPECT_EQ(nonEmpty, r.runsAfter);
		// Deactivates this row's view before it is destroyed at the end of the pass and the next
		// row's view takes its place.
		_wm->setActiveWidget(nullptr);
	}
}

TEST_F(MacTextEditingTest, ArrowsMoveTheCaretAndUpAndDownKeepItsX) {
	auto v = activeView(u("abcdef\nab\nabcdefgh"));
	v->_cursorRow = 0;
	v->_cursorCol = 4;
	// The caret was placed by writing the fields, and Up and Down go by its x in pixels, not by
	// its column. Without this call Down would start from the x of the earlier position.
	v->updateCursorPos();
	send(*v, key(Common::KEYCODE_DOWN)); // a shorter line: its end
	EXPECT_EQ(v->_cursorRow, 1);
	EXPECT_EQ(v->_cursorCol, 2);
	v->_cursorCol = 1;
	v->updateCursorPos();
	// Both lines begin with "a", so the x after one character is the same in each and the caret
	// lands on column 1 again.
	send(*v, key(Common::KEYCODE_DOWN));
	EXPECT_EQ(v->_cursorRow, 2);
	EXPECT_EQ(v->_cursorCol, 1);
	send(*v, key(Common::KEYCODE_DOWN)); // the last line
	EXPECT_EQ(v->_cursorRow, 2);
	// From row 2 back to row 0, with the x of one character kept all the way, hence column 1 in
	// "abcdef".
	send(*v, key(Common::KEYCODE_UP));
	send(*v, key(Common::KEYCODE_UP));
	EXPECT_EQ(v->_cursorRow, 0);
	EXPECT_EQ(v->_cursorCol, 1);
	send(*v, key(Common::KEYCODE_UP));
	EXPECT_EQ(v->_cursorRow, 0);

	send(*v, key(Common::KEYCODE_LEFT));
	send(*v, key(Common::KEYCODE_LEFT)); // at the text's start
	EXPECT_EQ(v->_cursorCol, 0);
	v->_cursorCol = 6;
	send(*v, key(Common::KEYCODE_RIGHT)); // the next line's start
	EXPECT_EQ(v->_cursorRow, 1);
	EXPECT_EQ(v->_cursorCol, 0);
	send(*v, key(Common::KEYCODE_LEFT)); // back to the end of the one before
	EXPECT_EQ(v->_cursorRow, 0);
	EXPECT_EQ(v->_cursorCol, 6);
	// The x has to follow a move across lines as well: at column 6 it is the width of the entire
	// first line.
	EXPECT_EQ(v->_cursorX, widthOf("abcdef"));
}

// The height is the smallest of the line's height, the view's height and 100. A line without
// height gets a caret of 12 pixels, so it stays visible.
TEST_F(MacTextEditingTest, TheCaretIsAsHighAsItsLineButNeverTallerThanTheViewOrAHundredPixels) {
	auto v = activeView(u("abc"), 300, 200);
	EXPECT_EQ(v->_cursorRect.height(), v->getLineHeight(0));
	auto low = activeView(u("abc"), 300, 5);
	EXPECT_EQ(low->_cursorRect.height(), 5);
	auto big = activeView(u("abc"), 300, 400);
	// A height of 150 is forced on the line in a view 400 high, so the limit of 100 is the one
	// that decides.
	big->_canvas._lines[0].height = 150;
	big->updateCursorPos();
	EXPECT_EQ(big->_cursorRect.height(), 100);
	auto empty = activeView(u("abc"));
	empty->_canvas._lines[0].runs.clear();
	empty->_canvas._lines[0].height = 0;
	empty->updateCursorPos();
	EXPECT_EQ(empty->_cursorRect.height(), 12);
}

TEST_F(MacTextEditingTest, TypingOverASelectionReplacesItAndCutAndCopyUseTheClipboard) {
	auto v = activeView(u("hello world"));
	drag(*v, at(*v, 0, 0), at(*v, 0, 6));
	// Columns 0 to 6 cover "hello " with its space; the typed letter takes their place and leaves
	// "Jworld".
	type(*v, "J");
	EXPECT_EQ(text(*v), "Jworld");
	EXPECT_FALSE(v->hasSelection());

	// Cut and copy without a selection leave empty text.
	sys.setTextInClipboard(u("something"));
	// The clipboard is filled beforehand, so the empty text read back shows that the shortcut
	// wrote to it and did not merely leave it alone.
	send(*v, key(Common::KEYCODE_c, 'c', Common::KBD_CTRL));
	EXPECT_EQ(utf8(sys.getTextFromClipboard()), "");
	sys.setTextInClipboard(u("something"));
	send(*v, key(Common::KEYCODE_x, 'x', Common::KBD_CTRL));
	EXPECT_EQ(utf8(sys.getTextFromClipboard()), "");

	// Columns 1 to 6 of "Jworld" are "world". The cut uses the Meta key where the others use Ctrl,
	// since both must work.
	drag(*v, at(*v, 0, 1), at(*v, 0, 6));
	send(*v, key(Common::KEYCODE_x, 'x', Common::KBD_META));
	EXPECT_EQ(utf8(sys.getTextFromClipboard()), "world");
	EXPECT_EQ(text(*v), "J");
	v->_cursorCol = 0;
	send(*v, key(Common::KEYCODE_v, 'v', Common::KBD_CTRL));
	EXPECT_EQ(text(*v), "worldJ");
	EXPECT_EQ(v->_cursorCol, 5);
}

TEST_F(MacTextEditingTest, OtherProgramsTextPastesAsPlainTextInTheDefaultFormat) {
	// The pasted text holds U+0001 U+000E and a colour command, which in the view's own text would
	// be read as a change of colour, and a lone U+0001. All of it must arrive as ordinary
	// characters.
	auto v = activeView(u("ab\ncd"));
	Common::U32String pasted = u("x");
	pasted += (char32_t)1;
	pasted += (char32_t)0x0E;
	pasted += u("[ff0000000000y");
	pasted += (char32_t)1;
	pasted += u("z");
	sys.setTextInClipboard(pasted);
	v->_cursorRow = 1;
	v->_cursorCol = 1;
	send(*v, key(Common::KEYCODE_v, 'v', Common::KBD_CTRL));
	EXPECT_EQ(v->getEditedString(), u("ab\nc") + pasted + u("d"));
	// Had the colour command been obeyed, a run of this line would differ from the default format.
	for (const auto &run : v->_canvas._lines[1].runs)
		EXPECT_TRUE(run.equals(v->_defaultFormatting)) << utf8(run.text);
	EXPECT_EQ(v->_cursorRow, 1);
	// Control characters count as columns too: the pasted text is 19 characters long, so the caret
	// goes from column 1 to 20.
	EXPECT_EQ(v->_cursorCol, 1 + (int)pasted.size());
}

TEST_F(MacTextEditingTest, ActivationWithTheSavedRangeSelectsAllUnlessTheOwnerDeclines) {
	auto v = editView(u("all of it\nhere"));
	_wm->setActiveWidget(v.get());
	EXPECT_EQ(utf8(v->getSelection()), "all of it\nhere");
	_wm->setActiveWidget(nullptr);
	EXPECT_FALSE(v->hasSelection());

	// Set while the view is inactive and applied by the next activation. The end is exclusive:
	// characters 4 and 5 of "all of it" are "of".
	v->setSelRange(4, 6);
	_wm->setActiveWidget(v.get());
	EXPECT_EQ(utf8(v->getSelection()), "of");

	auto declined = editView(u("all of it"));
	declined->_restoreSelection = false;
	_wm->setActiveWidget(declined.get());
	EXPECT_FALSE(declined->hasSelection());
}

TEST_F(MacTextEditingTest, EachViewKeepsItsCaretBlinkingWhileAnotherStops) {
	auto a = editView(u("a")), b = editView(u("b"));
	a->_restoreSelection = b->_restoreSelection = false;
	// Activated directly and not as the manager's active widget, so that two carets blink at the
	// same time.
	a->setActive(true);
	b->setActive(true);
	// The views share one installed timer. It is there as long as at least one caret blinks,
	// whichever view started it. The interval is in microseconds: 200000 is a flip every 200 ms.
	ASSERT_EQ(_timer->installed.size(), 1u);
	EXPECT_EQ(_timer->installed[0].id, "macEditableText");
	EXPECT_EQ(_timer->installed[0].interval, 200000);
	_timer->tick();
	EXPECT_TRUE(a->_cursorState);
	EXPECT_TRUE(b->_cursorState);

	a->setActive(false);
	// Both carets are off after this tick for different reasons: a has stopped, while b has
	// flipped from on to off. The tick after it tells them apart, as b comes on again.
	_timer->tick();
	EXPECT_FALSE(a->_cursorState);
	EXPECT_FALSE(b->_cursorState);
	_timer->tick();
	EXPECT_TRUE(b->_cursorState);

	b.reset(); // the last one blinking: the timer goes
	EXPECT_TRUE(_timer->installed.empty());
	// A view that stopped can start again after the timer was removed, which installs it anew.
	// Destroying the view while it is still active must remove it as well.
	a->setActive(true);
	EXPECT_EQ(_timer->installed.size(), 1u);
	a.reset();
	EXPECT_TRUE(_timer->installed.empty());
}

TEST_F(MacTextEditingTest, DamagedSelectionsWarnAndAreDropped) {
	auto v = activeView(u("abc\ndef"));
	// Written straight into the fields to get a range with a row or column of -1. Deleting it must
	// warn, leave the text alone and drop the range, so that the cut which follows finds nothing.
	v->_selectedText = {0, 0, 5, 0, -1, 0, 0, 2};
	v->deleteSelection();
	EXPECT_THAT(warnings(), ::testing::Contains(::testing::HasSubstr("deleting non-existing selected area")));
	EXPECT_FALSE(v->hasSelection());
	EXPECT_EQ(text(*v), "abc\ndef");
	EXPECT_TRUE(v->cutSelection().empty());

	// Selections past the text or with -1 ends read and draw without harm.
	v->setSelection(-1, true);
	// A start of -1 and an end far past the 6 characters are brought into the text, so the
	// selection reads as all of it.
	v->setSelection(500, false);
	EXPECT_EQ(utf8(v->getSelection()), "abc\ndef");
	v->draw(true);
	v->_selectedText = {-1, -1, -1, 3, -1, -1, 9, 9};
	// The range was set behind the view's back, so the flag is raised by hand to make the next
	// draw deal with the highlight.
	v->_selectionIsDirty = true;
	v->draw(true);
	v->clearSelection();
	EXPECT_EQ(v->getSelectionIndex(true), 0);
}

TEST_F(MacTextEditingTest, TheHighlightInvertsTextAndBackgroundInTheSurfacesFormat) {
	auto v = activeView(u("hello world"));
	v->draw(true);
	// A reference to the view's own surface, which the second draw changes. The picture before the
	// selection therefore has to be copied out, row by row, and is read back below as y * width +
	// x.
	const Graphics::Surface &now = v->getSurface()->rawSurface();
	std::vector<uint32> before;
	for (int y = 0; y < now.h; y++)
		for (int x = 0; x < now.w; x++)
			before.push_back(now.getPixel(x, y));
	drag(*v, at(*v, 0, 0), at(*v, 0, 5));
	v->draw(true);
	const int w = widthOf("hello"), lineH = v->getLineHeight(0);
	// inverted counts the pixels visited inside the marked rectangle, each compared on its own;
	// kept counts only the pixels that stayed as they were. A kept of 10 * lineH thus means that
	// none of the ten columns to the right of the selection changed.
	int inverted = 0, kept = 0;
	for (int y = 0; y < lineH; y++)
		for (int x = 0; x < w + 10; x++) {
			const uint32 was = before[y * now.w + x], is = now.getPixel(x, y);
			if (x < w) {
				// The view holds just black text on white, so inverting means that black becomes
				// white and everything else black.
				EXPECT_EQ(is, was == _wm->_colorBlack ? _wm->_colorWhite : _wm->_colorBlack) << x << "," << y;
				inverted++;
			} else {
				kept += is == was;
			}
		}
	EXPECT_EQ(inverted, w * lineH);
	EXPECT_EQ(kept, 10 * lineH);
}

TEST_F(MacTextEditingTest, TheWheelAndTheScrollStripScrollAFixedView) {
	Common::U32String many;
	for (int i = 0; i < 40; i++)
		many += u("line\n");
	auto v = std::make_unique<MacText>(nullptr, 0, 0, 200, 100, _wm.get(), many, &_font, _wm->_colorBlack,
	                                   _wm->_colorWhite, 200, Graphics::kTextAlignLeft, 0, 0, 0, 0, 0, true, true);
	send(*v, mouseEvent(Common::EVENT_WHEELDOWN, 5, 5));
	// One wheel step moves 24 pixels. A click in the strip moves as far, down in its lower half
	// and up in its upper half, so the position goes 24, 48, 24.
	EXPECT_EQ(v->_scrollPos, 24);
	send(*v, mouseEvent(Common::EVENT_LBUTTONDOWN, 195, 80)); // the strip's lower half
	EXPECT_EQ(v->_scrollPos, 48);
	send(*v, mouseEvent(Common::EVENT_LBUTTONDOWN, 195, 30));
	EXPECT_EQ(v->_scrollPos, 24);
	Common::Event inside = mouseEvent(Common::EVENT_LBUTTONDOWN, 50, 50);
	EXPECT_FALSE(v->processEvent(inside)); // not selectable
}

// The text window.

class PointerState : public TestSupport::NullEventManager {
public:
	// Scrolling with a held arrow goes on from draw(), which is given no event, so the window asks
	// here where the pointer is and which buttons are down. Tests have to set both fields as well
	// as send the event.
	Common::Point getMousePos() const override { return mouse; }
	int getButtonState() const override { return buttons; }
	Common::Point mouse;
	int buttons = 0;
};

// Adds a text window and a pointer to the view tests' fixture. The windows come from the manager
// and nothing here deletes them.
class MacTextWindowTest : public MacTextEditingTest {
protected:
	void SetUp() override {
		MacTextEditingTest::SetUp();
		_pointer = new PointerState();
		sys.adoptEventManager(_pointer);
	}
	// The window belongs with the current _wm, so a test that wants another kind of manager must
	// replace it before calling this.
	Graphics::MacTextWindow *window(int w = 200, int h = 120) {
		auto *win = static_cast<Graphics::MacTextWindow *>(
		    _wm->addTextWindow(&_font, _wm->_colorBlack, _wm->_colorWhite, w, Graphics::kTextAlignLeft, nullptr, 0));
		win->resize(w, h);
		win->move(20, 30);
		return win;
	}
	// The line the input stands on: every appended text ends its line, so an empty one follows.
	std::string inputLine(Graphics::MacTextWindow &w) {
		MacText &v = *w._textWidget;
		// With "Welcome" and the input "ab" the view has three lines, "Welcome", "ab" and an empty
		// one, so the input is on row 3 - 2 = 1. Fewer than two lines give "(none)", which can't
		// be mistaken for an empty input line.
		const int row = v.getLineCount() - 2;
		return row < 0 ? std::string("(none)") : utf8(v.getTextChunk(row, 0, row, -1));
	}
	bool press(Graphics::MacTextWindow &w, Common::Event e) { return w.processEvent(e); }
	// A point on the frame's down arrow.
	Common::Point downArrow(Graphics::MacTextWindow &w) {
		// Just outside the inner area on the right and a little above its bottom. Whether that is
		// the arrow depends on the border in use, so the test checks it with isInBorder() first.
		return Common::Point(w._innerDims.right + 2, w._innerDims.bottom - 10);
	}

	PointerState *_pointer = nullptr; // the system's
};

TEST_F(MacTextWindowTest, TypedTextGoesToTheInputLineAndReturnIsLeftToTheClient) {
	Graphics::MacTextWindow &w = *window();
	w.appendText(u("Welcome"));
	w.draw(true);
	EXPECT_TRUE(press(w, typed('a')));
	EXPECT_TRUE(press(w, typed('b')));
	w.draw();
	EXPECT_EQ(inputLine(w), "ab");
	EXPECT_TRUE(press(w, key(Common::KEYCODE_BACKSPACE)));
	w.draw();
	EXPECT_EQ(utf8(w.getInput()), "a");
	EXPECT_EQ(inputLine(w), "a");
	EXPECT_EQ(utf8(w._textWidget->getTextChunk(0, 0, 0, -1)), "Welcome");
	EXPECT_FALSE(press(w, typed('~')));

	// Return: the input line leaves the view, the key goes on to the client.
	EXPECT_FALSE(press(w, key(Common::KEYCODE_RETURN, 13)));
	EXPECT_EQ(w._inputLines, 0);
	// The client's part after Return: it clears the input and appends the line as text of its own,
	// or the next drawing would show the old input again.
	w.clearInput();
	w.appendText(u("> a"));
	w.draw();
	EXPECT_EQ(utf8(w._textWidget->getEditedString()), "Welcome\n> a\n\n"); // and the empty input line
	EXPECT_EQ(_wm->getActiveWindow(), w.getId());

	// A resize takes the input line away; the next drawing puts it back.
	w.appendInput(u("xy"));
	// No draw comes between: appendInput() puts the line into the view itself.
	EXPECT_EQ(inputLine(w), "xy");
	w.resize(260, 150);
	EXPECT_EQ(w._inputLines, 0);
	w.draw(true);
	EXPECT_EQ(inputLine(w), "xy");
}

TEST_F(MacTextWindowTest, TheDownArrowScrollsAStepEveryFiftyMillisecondsWhileHeld) {
	Graphics::MacTextWindow &w = *window();
	w._inputEnabled = false;
	for (int i = 0; i < 40; i++)
		w.appendText(u("line"));
	w._textWidget->_scrollPos = 0;
	const Common::Point arrow = downArrow(w);
	ASSERT_EQ(w.isInBorder(arrow.x, arrow.y), Graphics::MacGUIConstants::kBorderScrollDown);
	_pointer->mouse = arrow;
	_pointer->buttons = Common::LBUTTON;
	// The clock stands still unless moved, which makes the steps exact: the first draw at 1000
	// scrolls 12, at 1030 only 30 ms have passed and nothing moves, at 1050 the next 12 are due.
	sys.setMillis(1000);
	EXPECT_TRUE(press(w, mouseEvent(Common::EVENT_LBUTTONDOWN, arrow.x, arrow.y)));
	w.draw();
	EXPECT_EQ(w._textWidget->_scrollPos, 12);
	sys.advanceMillis(30);
	w.draw();
	EXPECT_EQ(w._textWidget->_scrollPos, 12);
	sys.advanceMillis(20);
	w.draw();
	EXPECT_EQ(w._textWidget->_scrollPos, 24);
	// Off the arrow: it stops.
	_pointer->mouse = Common::Point(w._innerDims.left + 5, w._innerDims.top + 5);
	// Another 50 ms would make a step due, so an unchanged position shows that the pointer's place
	// stopped the scrolling and not the clock.
	sys.advanceMillis(50);
	w.draw();
	EXPECT_EQ(w._scrollDirection, 0);
	EXPECT_EQ(w._textWidget->_scrollPos, 24);

	// A wheel step is two steps (the release ends the arrow's press first).
	_pointer->buttons = 0;
	press(w, mouseEvent(Common::EVENT_LBUTTONUP, w._innerDims.left + 5, w._innerDims.top + 5));
	press(w, mouseEvent(Common::EVENT_WHEELDOWN, w._innerDims.left + 5, w._innerDims.top + 5));
	EXPECT_EQ(w._textWidget->_scrollPos, 48);
}

TEST_F(MacTextWindowTest, TypingOverASelectionCutsItFirst) {
	Graphics::MacTextWindow &w = *window();
	w.appendText(u("hello world"));
	w.draw(true);
	MacText &v = *w._textWidget;
	// Marks "hello ", characters 0 to 6. The cut takes it out of the earlier text, but the typed
	// letter goes to the input line and not to the place of the cut.
	v.setSelection(0, true);
	v.setSelection(6, false);
	EXPECT_TRUE(press(w, typed('z')));
	EXPECT_FALSE(v.hasSelection());
	w.draw();
	EXPECT_EQ(utf8(v.getTextChunk(0, 0, 0, -1)), "world");
	EXPECT_EQ(utf8(w.getInput()), "z");
}

TEST_F(MacTextWindowTest, ThumbDraggingInTheWin95LookMovesByTheTrackRatio) {
	// Replaces the fixture's manager before any window exists, since the window made next must get
	// the Win95 look from it.
	_wm = makeManager(MacGuiTest::rgba32(), Graphics::MacGUIConstants::kWMModeWin95);
	Graphics::MacTextWindow &w = *window(200, 120);
	w._inputEnabled = false;
	for (int i = 0; i < 40; i++)
		w.appendText(u("line"));
	MacText &v = *w._textWidget;
	v._scrollPos = 0;
	int trackTop, trackLength, thumbPos, thumbLength;
	w.getScrollBarGeometry(&trackTop, &trackLength, &thumbPos, &thumbLength);
	// The thumb's free way is the divisor of the ratio below, so it must not be zero.
	ASSERT_GT(trackLength - thumbLength, 0);
	const int x = w.getDimensions().right - 2, y = w.getDimensions().top + thumbPos + 1;
	if (w.isInBorder(x, y) != Graphics::MacGUIConstants::kBorderScrollUp &&
	    w.isInBorder(x, y) != Graphics::MacGUIConstants::kBorderScrollDown)
		GTEST_SKIP() << "the built-in border puts no scroll part under the thumb";
	_pointer->buttons = Common::LBUTTON;
	ASSERT_TRUE(press(w, mouseEvent(Common::EVENT_LBUTTONDOWN, x, y)));
	ASSERT_TRUE(w._thumbDragging);
	const int range = v._canvas._textHeight - w._innerDims.height();
	press(w, mouseEvent(Common::EVENT_MOUSEMOVE, x, y + 10));
	// Pixels of the pointer are scaled by scrollable text over free track and cut to a whole
	// number. With a range of 380 and 60 free pixels, for example, a drag of 10 gives 63.3 and so
	// 63. The expected value repeats the float arithmetic in the same order so that rounding can't
	// make it differ.
	EXPECT_EQ(v._scrollPos, (int)((float)range / (float)(trackLength - thumbLength) * 10.0f));
	press(w, mouseEvent(Common::EVENT_MOUSEMOVE, x, y + 5000)); // never past the range
	EXPECT_EQ(v._scrollPos, range);
	// Moves are measured from where the button went down, so a pointer far above the track takes
	// the text back to 0, never below.
	press(w, mouseEvent(Common::EVENT_MOUSEMOVE, x, y - 5000));
	EXPECT_EQ(v._scrollPos, 0);

	// Nothing to scroll (text of 12 pixels or less with the input line): the thumb at the top.
	w._inputEnabled = true;
	w.clearText();
	v._scrollPos = 30;
	// The view still holds the position 30 from before, yet the border's thumb must go to 0 when
	// there is nothing to scroll.
	w.updateScrollBar();
	EXPECT_EQ(w.getMacBorder()._scrollPos, 0);
}

TEST_F(MacTextWindowTest, AWindowWithoutHeightOrTextDrawsAndScrollsWithoutHarm) {
	Graphics::MacTextWindow &w = *window(200, 0);
	EXPECT_TRUE(w._textWidget->isActive());
	EXPECT_FALSE(w._textWidget->hasSelection()); // activation selects nothing in a text window
	w.updateScrollBar();
	w.draw(true);
	// Wheel, typing and drawing are tried with no height to show text in, and drawing again once
	// the text is cleared. The scroll position must come out as 0.
	press(w, mouseEvent(Common::EVENT_WHEELDOWN, w._innerDims.left, w._innerDims.top));
	press(w, typed('a'));
	w.draw();
	w.clearText();
	w.draw(true);
	EXPECT_EQ(w._textWidget->_scrollPos, 0);
}

// The caret timer on a thread of its own, as a backend runs it.
class ThreadedTimer : public DefaultTimerManager {
public:
	// Runs the timers due at a time the caller chooses, on the caller's thread, so that many
	// periods pass without waiting for a clock.
	void runAt(uint32 now) { runDue(now); }
};

// Stands apart from MacTextEditingTest because it needs a timer manager that can be run from a
// second thread instead of the one ticked by hand.
class MacTextCaretThreads : public MacGuiTest::MacGuiFixture {
protected:
	void SetUp() override {
		MacGuiFixture::SetUp();
		_timer = new ThreadedTimer();
		sys.adoptTimerManager(_timer);
		_wm = makeManager(MacGuiTest::rgba32());
	}
	void TearDown() override {
		_wm.reset();
		MacGuiFixture::TearDown();
	}
	std::unique_ptr<MacText> blinkingView() {
		auto v = std::make_unique<MacText>(nullptr, 0, 0, 100, 50, _wm.get(), u("x"), &_font, _wm->_colorBlack,
		                                   _wm->_colorWhite, 100, Graphics::kTextAlignLeft, 0, 0, 0, 0, 0, true, false);
		v->setEditable(true);
		v->_restoreSelection = false;
		// Activated directly, so that several views can blink at once.
		v->setActive(true);
		return v;
	}

	MacFont _font{3, 12, 0};
	ThreadedTimer *_timer = nullptr; // the system's
	std::unique_ptr<Graphics::MacWindowManager> _wm;
};

TEST_F(MacTextCaretThreads, AViewDestroyedWhileTheTimerRunsLeavesTheOtherBlinking) {
	auto a = blinkingView(), b = blinkingView();
	// Shared by the test and the timer thread without a lock, hence atomic. periods goes up only
	// after a call has returned, so its value is the number of finished periods.
	std::atomic<bool> stop{false};
	std::atomic<uint32> periods{0};
	std::thread timer([&] {
		uint32 now = 1; // just past each period, so that each call runs one
		while (!stop) {
			now += 200;
			_timer->runAt(now);
			periods++;
		}
	});
	// Destroyed while the other thread may be in the middle of a period, which is the moment this
	// test is about.
	b.reset();
	// Periods after b went: a's caret flips at each, from off at its activation.
	const uint32 from = periods;
	// Waits for two more finished periods, so the timer is known to have gone on for a after b
	// went.
	while (periods < from + 2)
		std::this_thread::yield();
	stop = true;
	// Only after the join are the count and the caret final: a period under way when stop was set
	// still flips the caret and is still counted. An odd number of flips from off leaves it on, so
	// 5 periods mean on and 6 mean off.
	timer.join();
	EXPECT_EQ(a->_cursorState.load(), periods % 2 == 1) << periods;
	a.reset();
}

} // namespace
