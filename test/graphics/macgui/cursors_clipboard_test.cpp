/*
 * Tests the window manager's cursor stack and clipboard against a system object that records what
 * reaches it. Fixture tests build a manager with makeManager, drive it by calls or mouse events,
 * and then compare two sides: the state the manager reports, and the cursor calls, warnings or
 * clipboard text found on the system's side. The plain text table needs no manager, since
 * convertToPlainText is called as a static function.
 */
#include "graphics/macgui/window.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gmock/gmock.h>

using namespace Graphics::MacGUIConstants;
using ::testing::Contains;

namespace {

class MacCursorTest : public MacGuiTest::MacGuiFixture {};

Common::U32String u(const char *s) {
	return Common::U32String(s);
}

TEST_F(MacCursorTest, PushAndPopGiveThePreviousCursorBack) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	ASSERT_EQ(wm->getCursorType(), kMacCursorArrow) << "the constructor puts up the arrow";
	ASSERT_FALSE(sys.cursorCalls().empty());
	// A copy, since later cursor calls add to the list that back() looks at; the pop below must
	// bring these same pixels back.
	const auto arrow = sys.cursorCalls().back();
	EXPECT_EQ(arrow.w, 11u);
	EXPECT_EQ(arrow.hotspotX, 1);

	wm->pushCursor(kMacCursorWatch);
	EXPECT_EQ(wm->getCursorType(), kMacCursorWatch);
	EXPECT_EQ(sys.cursorCalls().back().hotspotY, 8);
	wm->popCursor();
	EXPECT_EQ(wm->getCursorType(), kMacCursorArrow);
	EXPECT_EQ(sys.cursorCalls().back().pixels, arrow.pixels);
	EXPECT_EQ(wm->getCursorStackDepth(), 1u);

	// The constructor's arrow is itself an entry, so depth 1 remains after the matched pop and
	// this one empties the stack.
	wm->popCursor();
	EXPECT_EQ(wm->getCursorType(), kMacCursorOff) << "an empty stack";
	const size_t calls = sys.cursorCalls().size();
	wm->popCursor(); // more pops than pushes take nothing
	EXPECT_EQ(sys.cursorCalls().size(), calls);
	EXPECT_THAT(warnings(), Contains("MacWindowManager::popCursor(): The cursor stack is empty"));
	wm->replaceCursor(kMacCursorArrow);
	EXPECT_EQ(wm->getCursorStackDepth(), 1u);

	wm->pushCursor(kMacCursorCustom); // no cursor given: nothing
	EXPECT_EQ(wm->getCursorStackDepth(), 1u);
	EXPECT_THAT(warnings(), Contains("MacWindowManager::pushCursor(): Custom cursor signified but not provided"));
}

TEST_F(MacCursorTest, TheIBeamFollowsEditableContentButNotTheClientsOwnBeam) {
	sys.setFeature(OSystem::kFeatureCursorMask, true);
	sys.setFeature(OSystem::kFeatureCursorMaskInvert, true);
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	Graphics::MacWindow *w = wm->addWindow(false, false, true);
	w->setDimensions(Common::Rect(100, 100, 300, 300));
	wm->pushCursor(kMacCursorCrossHair);
	const Common::Rect inner = w->getInnerDimensions();

	Common::Event in;
	in.type = Common::EVENT_MOUSEMOVE;
	in.mouse = Common::Point(inner.left + 5, inner.top + 5);
	wm->processEvent(in);
	EXPECT_EQ(wm->getCursorType(), kMacCursorBeam);
	EXPECT_TRUE(sys.cursorCalls().back().hasMask) << "the beam inverts where the backend can";
	Common::Event out = in;
	out.mouse = Common::Point(5, 5);
	wm->processEvent(out);
	EXPECT_EQ(wm->getCursorType(), kMacCursorCrossHair) << "back to the cursor before";

	wm->replaceCursor(kMacCursorBeam); // the client's own
	wm->processEvent(out);
	EXPECT_EQ(wm->getCursorType(), kMacCursorBeam) << "not the manager's to take down";
}

TEST_F(MacCursorTest, TheClipboardKeepsFormattingWhileTheSystemHoldsItsPlainForm) {
	auto wm = makeManager(Graphics::PixelFormat::createFormatCLUT8());
	// A font run (14 and 22 characters) before "Hi".
	const Common::U32String formatted = Common::U32String("\x0e") + u("0000000000000000000000") + u("Hi");
	wm->setTextInClipboard(formatted);
	EXPECT_EQ(sys.getTextFromClipboard(), u("Hi"));
	int size = 0;
	// No prefix is added here, because the system still holds the plain form of the stored text.
	// The size counts the 2 letters of "Hi", not the 25 characters with the font run.
	EXPECT_EQ(wm->getTextFromClipboard(u("<f>"), &size), formatted);
	EXPECT_EQ(size, 2);

	// This text no longer matches the stored one, so the prefix goes in front of it. Its 14
	// characters count as 12, without the two of the line end.
	sys.setTextInClipboard(u("other\r\nprogram"));
	EXPECT_EQ(wm->getTextFromClipboard(u("<f>"), &size), u("<f>other\r\nprogram"));
	EXPECT_EQ(size, 12);
}

TEST(MacClipboardText, PlainTextOfFormattedText) {
	const Common::U32String::value_type esc = 1, code = 14;
	// Joins pieces so that a control character stays apart from the text after it: in one literal,
	// \x01 followed by b would be read as the single hex escape \x01b.
	auto s = [](std::initializer_list<Common::U32String> parts) {
		Common::U32String out;
		for (const auto &p : parts)
			out += p;
		return out;
	};
	auto c = [](Common::U32String::value_type ch) {
		Common::U32String out;
		out += ch;
		return out;
	};
	// A code takes its arguments with it. In the image row 03 is the length of the name, so pic is
	// kept in brackets and the digits around it go; in the link row the 3 characters abc go too.
	const struct {
		const char *name;
		Common::U32String in, out;
	} rows[] = {
	    {"empty line kept", u("a\n\nb"), u("a\n\nb")},
	    {"final line end dropped", u("a\r\n"), u("a")},
	    {"carriage returns end lines", u("a\rb"), u("a\nb")},
	    {"escaped escape", s({u("a"), c(esc), c(esc), u("b")}), s({u("a"), c(esc), u("b")})},
	    {"escape at the end", s({u("a"), c(esc)}), u("a")},
	    {"escaped letter", s({c(esc), u("q")}), u("q")},
	    {"colour code", s({c(code), u("+0000x")}), u("x")},
	    {"link code with its length", s({c(code), u("l03abc"), u("x")}), u("x")},
	    {"image code", s({c(code), u("i0001a03pic0000x")}), u("[pic]x")},
	    {"table code", s({c(code), u("TBx")}), u("x")},
	    {"table cell", s({c(code), u("Tc00x")}), u("x")},
	    {"other table letter", s({c(code), u("Tqx")}), u("qx")},
	    {"code cut off at the end", s({u("ab"), c(code), u("+00")}), u("ab")},
	    {"code cut off before a new line", s({u("ab"), c(code), u("\nc")}), u("ab\nc")},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(Graphics::MacWindowManager::convertToPlainText(row.in), row.out);
	}
}

} // namespace
