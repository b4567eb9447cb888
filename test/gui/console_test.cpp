// The sliding console: its banner and prompt, Return and the input callback, the history ring
// and its file, wrapping and the reused buffer, line editing, the keypad, the mouse
// selection and the clipboard, and its measures on small and large overlays.
#include "gui/support/gui_test_kit.h"

#include "common/memstream.h"
#include "common/version.h"
#include "gui/console.h"
#include "support/memory_savefile_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GUI::ConsoleDialog;

struct ConsoleRig {
	TestSupport::GuiRig rig;
	TestSupport::MemorySaveFileManager *saves;
	std::unique_ptr<ConsoleDialog> console;

	explicit ConsoleRig(int16 w = 640, int16 h = 480) : rig(w, h) {
		saves = new TestSupport::MemorySaveFileManager();
		rig.system().installSaves(saves);
	}
	// Opens the console and lets its slide end.
	ConsoleDialog &open(float heightPercent = 0.67f) {
		if (!console)
			console.reset(new ConsoleDialog(1.0f, heightPercent));
		console->open();
		settle();
		return *console;
	}
	void settle() {
		rig.clock().advance(ConsoleDialog::kConsoleSlideDuration + 10);
		console->handleTickle();
	}
	void key(Common::KeyCode code, uint16 ascii = 0, byte flags = 0) {
		console->handleKeyDown(Common::KeyState(code, ascii, flags));
	}
	void type(const std::string &text) {
		for (char c : text)
			key(Common::KeyCode((byte)c), (byte)c);
	}
	void enter(const std::string &text) {
		type(text);
		key(Common::KEYCODE_RETURN, 13);
	}
	std::string input() const { return console->getUserInput().c_str(); }
	std::string line(int n) const { return console->lineText(n).c_str(); }
	int caretLine() const { return console->currentPos() / ConsoleDialog::kCharsPerLine; }
};

bool closingCallback(ConsoleDialog *, const char *input, void *refCon) {
	static_cast<std::vector<std::string> *>(refCon)->push_back(input);
	return std::string(input) != "bye";
}

TEST(ConsoleTest, BannerPromptReturnAndAClosingCallback) {
	ConsoleRig r;
	ConsoleDialog &c = r.open();
	EXPECT_EQ(r.line(0), Common::fullVersion().c_str());
	EXPECT_EQ(r.line(1), "Console is ready");
	EXPECT_EQ(r.line(2), ")");
	EXPECT_EQ(c.currentPos(), 2 * ConsoleDialog::kCharsPerLine + 2);

	// An empty Return: a new prompt and nothing in the history.
	r.key(Common::KEYCODE_RETURN, 13);
	EXPECT_EQ(r.line(3), ")");
	EXPECT_EQ(c.historySize(), 0);

	std::vector<std::string> seen;
	c.setInputCallback(closingCallback, &seen);
	r.enter("stay");
	EXPECT_TRUE(c.isVisible());
	EXPECT_FALSE(c.isSliding());
	// The callback that answers false still gets its prompt; then the console slides away.
	r.enter("bye");
	EXPECT_EQ(seen, (std::vector<std::string>{"stay", "bye"}));
	EXPECT_EQ(r.line(r.caretLine()), ")");
	EXPECT_TRUE(c.isSliding());
	r.type("x"); // keys are ignored while it slides
	EXPECT_EQ(r.input(), "");
	r.settle();
	EXPECT_FALSE(c.isVisible());
}

TEST(ConsoleTest, HistoryRingRecallAndItsFile) {
	ConsoleRig r;
	r.open();
	for (int i = 0; i < 21; i++)
		r.enter("cmd" + std::to_string(i));
	r.type("typing");
	int reached = 0;
	std::string oldest;
	for (int i = 0; i < 25; i++) {
		const std::string before = r.input();
		r.key(Common::KEYCODE_UP);
		if (r.input() == before)
			break;
		reached++;
		oldest = r.input();
	}
	EXPECT_EQ(reached, 19);
	EXPECT_EQ(oldest, "cmd2");
	// Down all the way back gives the line being typed.
	for (int i = 0; i < 19; i++)
		r.key(Common::KEYCODE_DOWN);
	EXPECT_EQ(r.input(), "typing");
	r.key(Common::KEYCODE_DOWN);
	EXPECT_EQ(r.input(), "typing");

	r.console.reset();
	std::string expected;
	for (int i = 2; i <= 20; i++)
		expected += "cmd" + std::to_string(i) + "\n";
	EXPECT_EQ(r.saves->get("vantrel-history.txt"), expected);
	EXPECT_FALSE(r.saves->savedCompressed("vantrel-history.txt"));
}

TEST(ConsoleTest, HistoryFileIsReadBounded) {
	const std::string longLine(10 * 1024 * 1024, 'x');
	struct Case {
		const char *what;
		std::string file;
		std::vector<std::string> entries;
	} cases[] = {
	    {"an empty third line ends it", "one\ntwo\n\nthree\n", {"one", "two"}},
	    {"no line end at the end", "one\ntwo", {"one", "two"}},
	    {"one line of 10 MiB keeps 1024 characters", longLine + "\nnext\n", {std::string(1024, 'x'), "next"}},
	    {"more than twenty lines", "", {}},
	};
	for (int i = 0; i < 30; i++)
		cases[3].file += "h" + std::to_string(i) + "\n";
	for (int i = 0; i < 20; i++)
		cases[3].entries.push_back("h" + std::to_string(i));
	for (const Case &c : cases) {
		Common::MemoryReadStream stream((const byte *)c.file.data(), (uint32)c.file.size());
		const Common::StringArray lines = GUI::readHistoryLines(stream);
		std::vector<std::string> got;
		for (const Common::String &s : lines)
			got.push_back(s.c_str());
		EXPECT_EQ(got, c.entries) << c.what;
	}

	// Opening reads the file once, while the history is empty.
	ConsoleRig r;
	r.saves->put("vantrel-history.txt", "alpha\nbeta\n\ngamma\n");
	ConsoleDialog &c = r.open();
	EXPECT_EQ(c.historySize(), 2);
	r.key(Common::KEYCODE_UP);
	EXPECT_EQ(r.input(), "beta");
}

TEST(ConsoleTest, OutputWrapsAtThePageWidthAndTheBufferIsReused) {
	ConsoleRig r;
	ConsoleDialog &c = r.open();
	const int width = c.getCharsPerLine();
	ASSERT_GT(width, 10);
	c.clearBuffer();
	c.print((std::string(width, 'a') + "bc\nd\n").c_str());
	EXPECT_EQ(r.line(0), std::string(width, 'a'));
	EXPECT_EQ(r.line(1), "bc");
	EXPECT_EQ(r.line(2), "d");

	for (int i = 0; i < 1100; i++)
		c.print(("line " + std::to_string(i) + "\n").c_str());
	const int last = r.caretLine();
	EXPECT_EQ(c.firstLineInBuffer(), last - (ConsoleDialog::kLinesInBuffer - 1));
	EXPECT_EQ(r.line(last - 1), "line 1099");
	// The oldest kept line shows its own text, not the one it replaced.
	EXPECT_EQ(r.line(c.firstLineInBuffer()), "line " + std::to_string(c.firstLineInBuffer() - 3));
	r.key(Common::KEYCODE_HOME, 0, Common::KBD_SHIFT);
	EXPECT_EQ(c.scrollLine(), c.firstLineInBuffer() + c.getLinesPerPage() - 1);
	// Shift+End goes back to the line of the prompt, which all this output left behind.
	r.key(Common::KEYCODE_END, 0, Common::KBD_SHIFT);
	EXPECT_EQ(c.scrollLine(), c.getLinesPerPage() - 1);
}

TEST(ConsoleTest, LineEditingAndTheKeypad) {
	ConsoleRig r;
	ConsoleDialog &c = r.open();
	r.type("abc def  ");
	r.key(Common::KEYCODE_w, 'w', Common::KBD_CTRL);
	EXPECT_EQ(r.input(), "abc ");
	r.type("xyz");
	r.key(Common::KEYCODE_a, 'a', Common::KBD_CTRL);
	r.key(Common::KEYCODE_d, 'd', Common::KBD_CTRL);
	EXPECT_EQ(r.input(), "bc xyz");
	r.key(Common::KEYCODE_RIGHT);
	r.key(Common::KEYCODE_k, 'k', Common::KBD_CTRL);
	EXPECT_EQ(r.input(), "b");
	r.key(Common::KEYCODE_BACKSPACE, 8);
	r.key(Common::KEYCODE_BACKSPACE, 8);
	EXPECT_EQ(r.input(), "");

	r.enter("earlier");
	// With Num Lock keypad 8 is a digit; without it, Up.
	r.key(Common::KEYCODE_KP8, '8', Common::KBD_NUM);
	EXPECT_EQ(r.input(), "8");
	r.key(Common::KEYCODE_KP8, '8');
	EXPECT_EQ(r.input(), "earlier");
	// Keypad 5 without Num Lock does nothing.
	r.key(Common::KEYCODE_KP5, '5');
	EXPECT_EQ(r.input(), "earlier");
	EXPECT_EQ(c.historySize(), 1);
}

TEST(ConsoleTest, InputStaysWithinItsLimit) {
	ConsoleRig r;
	ConsoleDialog &c = r.open();
	r.type(std::string(1100, 'k'));
	EXPECT_EQ(r.input().size(), 1024u);
	r.key(Common::KEYCODE_RETURN, 13);

	Common::Event paste;
	paste.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
	paste.customType = 6;
	r.rig.system().setTextInClipboard(Common::U32String(std::string(3000, 'p').c_str()));
	c.handleOtherEvent(paste);
	EXPECT_EQ(r.input().size(), 1024u);
	r.key(Common::KEYCODE_RETURN, 13);
	r.key(Common::KEYCODE_UP);
	EXPECT_EQ(r.input(), std::string(1024, 'p'));
}

TEST(ConsoleTest, MouseSelectionScrollsAtTheTopAndCopyDropsHeldBlanks) {
	ConsoleRig r;
	ConsoleDialog &c = r.open();
	c.clearBuffer();
	for (int i = 0; i < 60; i++)
		c.print(("row " + std::to_string(i) + "\n").c_str());
	const int fh = r.rig.gui().theme()->getFontHeight(GUI::ThemeEngine::kFontStyleConsole);
	const int topLine = c.scrollLine() - c.getLinesPerPage() + 1;
	ASSERT_GT(topLine, 3);

	// Down in the third row, up to the top row: each step scrolls a line and the end follows.
	c.handleMouseDown(5, 2 * fh + 1, 1, 1);
	c.handleMouseMoved(5, 0, 1);
	EXPECT_EQ(c.selectionEnd(), topLine * ConsoleDialog::kCharsPerLine);
	for (int i = 1; i <= 3; i++) {
		r.rig.clock().advance(11);
		c.handleTickle();
		EXPECT_EQ(c.scrollLine() - c.getLinesPerPage() + 1, topLine - i) << i;
		EXPECT_EQ(c.selectionEnd(), (topLine - i) * ConsoleDialog::kCharsPerLine) << i;
	}
	// The steps end at the first position.
	for (int i = 0; i < 200 && c.selectionEnd() > 0; i++) {
		r.rig.clock().advance(11);
		c.handleTickle();
	}
	EXPECT_EQ(c.selectionEnd(), 0);
	c.handleMouseUp(5, 0, 1, 1);

	// Copy of a whole line: blanks before its end are dropped, blanks between words kept.
	c.clearBuffer();
	c.print("a  b   \nc\n");
	c.handleMouseDown(5, 2 * fh + 1, 1, 1); // clears the old selection
	c.handleMouseDown(0, 0, 1, 1);
	c.handleMouseMoved(ConsoleDialog::kCharsPerLine * 50, 0, 1);
	c.handleMouseUp(0, 0, 1, 1);
	Common::Event copy;
	copy.type = Common::EVENT_CUSTOM_ENGINE_ACTION_START;
	copy.customType = 4;
	c.handleOtherEvent(copy);
	EXPECT_EQ(r.rig.system().getTextFromClipboard().encode(), "a  b\n");
}

TEST(ConsoleTest, MeasuresStayWithinALineAndAPage) {
	struct Case {
		int16 w, h;
		float heightPercent;
	} cases[] = {{1920, 1080, 0.67f}, {640, 480, 0.67f}, {320, 200, 0.001f}};
	for (const Case &k : cases) {
		ConsoleRig r(k.w, k.h);
		ConsoleDialog &c = r.open(k.heightPercent);
		EXPECT_LE(c.getCharsPerLine(), ConsoleDialog::kCharsPerLine) << k.w;
		EXPECT_GE(c.getCharsPerLine(), 1) << k.w;
		EXPECT_GE(c.getLinesPerPage(), 1) << k.w;
		c.print(std::string(300, 'z').c_str());
		c.drawDialog(GUI::kDrawLayerForeground);
	}
}

} // namespace
