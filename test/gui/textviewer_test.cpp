// The text viewer: keys that never scroll past the end, wrapping, blank lines, a narrower
// window, a missing file, and a log too large to read whole.
#include "gui/support/gui_test_kit.h"

#include "backends/fs/temp_tree.h"
#include "common/tokenizer.h"
#include "gui/textviewer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

Common::Path pathOf(const std::string &p) {
	return Common::Path(p.c_str());
}

TEST(TextViewerTest, KeysStayWithinTheLines) {
	TestSupport::GuiRig rig;
	TestSupport::TempTree tree;
	tree.file("three.txt", "one\ntwo\nthree\n");
	GUI::TextViewerDialog d(pathOf(tree.path("three.txt")));
	ASSERT_EQ(d.lines().size(), 3u);
	// Three lines fit on a page of at least 20, so no key has anywhere to scroll to.
	ASSERT_GE(d.linesPerPage(), 20);
	for (Common::KeyCode k :
	     {Common::KEYCODE_DOWN, Common::KEYCODE_END, Common::KEYCODE_PAGEDOWN, Common::KEYCODE_UP}) {
		d.handleKeyDown(Common::KeyState(k));
		EXPECT_EQ(d.currentPos(), 0) << k;
	}

	std::string many;
	for (int i = 0; i < 100; ++i)
		many += "line " + std::to_string(i) + "\n";
	tree.file("many.txt", many);
	GUI::TextViewerDialog m(pathOf(tree.path("many.txt")));
	m.handleKeyDown(Common::KeyState(Common::KEYCODE_END));
	// The last position still shows a full page: with 30 lines per page it would be 70, and one
	// more key down leaves it there.
	EXPECT_EQ(m.currentPos(), 100 - m.linesPerPage());
	m.handleKeyDown(Common::KeyState(Common::KEYCODE_DOWN));
	EXPECT_EQ(m.currentPos(), 100 - m.linesPerPage());
	m.handleKeyDown(Common::KeyState(Common::KEYCODE_HOME));
	m.handleKeyDown(Common::KeyState(Common::KEYCODE_PAGEDOWN));
	// This holds only while two pages fit in the 100 lines; otherwise the end would stop the jump
	// earlier.
	EXPECT_EQ(m.currentPos(), m.linesPerPage());
}

TEST(TextViewerTest, LinesWrapAtBlanksOrInsideLongWordsAndBlankLinesVanish) {
	TestSupport::GuiRig rig;
	TestSupport::TempTree tree;
	tree.file("blank.txt", "\n\n\n");
	GUI::TextViewerDialog blank(pathOf(tree.path("blank.txt")));
	EXPECT_TRUE(blank.lines().empty());

	// The width is taken from the empty viewer, as the test lines must be built to measure before
	// the second one opens. Both belong to the same rig and so wrap at the same width.
	const int w = blank.lineWidth();
	ASSERT_GT(w, 10);
	// The same pieces as the string's own wrapping gives.
	const std::string lines[] = {std::string(w - 3, 'a') + " cc dd", std::string(2 * w + 5, 'b'),
	                             "x " + std::string(w, 'y') + " z", std::string(w, 'q'), "short"};
	std::string file;
	Common::StringArray expected;
	for (const std::string &l : lines) {
		file += l + "\n";
		Common::String wrapped(l.c_str());
		wrapped.wordWrap(w);
		Common::StringTokenizer pieces(wrapped, "\n");
		while (!pieces.empty())
			expected.push_back(pieces.nextToken());
	}
	tree.file("long.txt", file);
	GUI::TextViewerDialog d(pathOf(tree.path("long.txt")));
	ASSERT_EQ(d.lines().size(), expected.size());
	for (uint i = 0; i < expected.size(); ++i)
		EXPECT_EQ(d.lines()[i], expected[i]) << i;
	// The first line gives pieces 0 and 1, so piece 2 starts the word of 2 * w + 5 letters.
	EXPECT_EQ(d.lines()[2].size(), (uint)w); // the long word: cut at the limit

	// A narrower window keeps the wrapping.
	rig.system().setSafeArea(Common::Rect(0, 0, 320, 200));
	// The reflow changes the page, not the pieces: they keep the length they were cut to on
	// loading.
	d.reflowLayout();
	EXPECT_LT(d.lineWidth(), w);
	EXPECT_EQ(d.lines()[2].size(), (uint)w);
	EXPECT_GE(d.linesPerPage(), 1);
}

TEST(TextViewerTest, AMissingFileLeavesItEmpty) {
	TestSupport::GuiRig rig;
	TestSupport::TempTree tree;
	tree.dir("folder");
	GUI::TextViewerDialog missing(pathOf(tree.path("gone.txt")));
	EXPECT_TRUE(missing.lines().empty());
	EXPECT_EQ(rig.warningsContaining("Cannot open file"), 1);
	// The folder exists but has no text to read, which is reported by a different warning.
	GUI::TextViewerDialog folder(pathOf(tree.path("folder")));
	EXPECT_EQ(rig.warningsContaining("Cannot load file"), 1);
}

TEST(TextViewerTest, OfAHugeLogOnlyTheEndIsRead) {
	TestSupport::GuiRig rig;
	TestSupport::TempTree tree;
	// 100 MiB, mostly a hole; the second half is one line that ends in 9 MiB of text.
	const std::string path = tree.path("huge.log");
	const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
	ASSERT_GE(fd, 0);
	// The 9 MiB of text exceed what the viewer shows, so what it reads holds neither the hole nor
	// the line break.
	const off_t total = 100 << 20, tail = 9 << 20;
	// Writing beyond the end leaves a hole, which keeps the file quick to make.
	ASSERT_EQ(pwrite(fd, "\n", 1, 50 << 20), 1);
	const std::string xs(tail, 'x');
	ASSERT_EQ(pwrite(fd, xs.data(), xs.size(), total - tail), (ssize_t)xs.size());
	close(fd);
	GUI::TextViewerDialog d(pathOf(path));
	const int w = d.lineWidth();
	ASSERT_FALSE(d.lines().empty());
	EXPECT_NE(d.lines()[0].find("8 MiB"), Common::String::npos) << d.lines()[0].c_str();
	// One notice line, then the shown bytes divided by the width and rounded up: 1000 bytes at
	// width 80 would be (1000 + 79) / 80 = 13 lines.
	EXPECT_EQ(d.lines().size(), 1u + (GUI::TextViewerDialog::kMaxShownBytes + w - 1) / w);
	EXPECT_EQ(d.lines()[1].size(), (uint)w);
}

} // namespace
