// The Markdown of the rich text view held against cmark: for documents in the part of the
// language both readers share, the elements the view's codes mark (headers and their levels,
// list items, emphasis, links and their targets, code) are those of cmark's XML tree.
#include "graphics/macgui/font_manager.h"
#include "graphics/macgui/mactext.h"
#include "support/outside_tool.h"
#include "test/graphics/macgui/macgui_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The elements the codes of the rendered text mark, in the same lines as the script prints.
std::vector<std::string> elementsOfCodes(const std::string &s) {
	struct Open {
		std::string head;
		std::string close;
		size_t from;
	};
	std::vector<std::string> out;
	std::vector<Open> open;
	std::vector<size_t> slots; // where each open element's line goes in out
	std::string plain;         // the text without codes
	size_t i = 0;
	auto starts = [&](const char *t) { return s.compare(i, strlen(t), t) == 0; };
	while (i < s.size()) {
		if (s[i] != 1 || i + 1 >= s.size() || s[i + 1] != 14) {
			plain += s[i++];
			continue;
		}
		i += 2;
		std::string close;
		std::string head;
		if (starts("+00") && s[i + 3] >= '1' && s[i + 3] <= '6') {
			head = std::string("heading ") + s[i + 3];
			close = "-00f0";
			i += 5;
		} else if (starts("+0100")) {
			head = "strong";
			close = "-0100";
			i += 5;
		} else if (starts("+0200")) {
			head = "emph";
			close = "-0200";
			i += 5;
		} else if (starts("t0004")) {
			head = "code";
			close = "tffff";
			i += 5;
		} else if (starts("*")) {
			const int len = std::stoi(s.substr(i + 1, 2), nullptr, 16);
			out.push_back("item");
			i += 3 + len;
			// The bullet shown again after the code belongs to no element.
			i += len;
			continue;
		} else if (starts("l") && !starts("l00")) {
			const int len = std::stoi(s.substr(i + 1, 2), nullptr, 16);
			head = "link " + s.substr(i + 3, len);
			close = "l00";
			i += 3 + len;
		} else {
			bool closed = false;
			for (size_t k = open.size(); k-- > 0;)
				if (starts(open[k].close.c_str())) {
					const std::string text = plain.substr(open[k].from);
					out[slots[k]] = open[k].head + " " + text;
					i += open[k].close.size();
					open.erase(open.begin() + k);
					slots.erase(slots.begin() + k);
					closed = true;
					break;
				}
			if (closed)
				continue;
			// The other codes ("+0001", "-0400", the colour and the link's end) mark no element.
			if (starts("["))
				i += 13;
			else if (starts("+") || starts("-"))
				i += 5;
			else if (starts("l00"))
				i += 3;
			else
				i += 1;
			continue;
		}
		slots.push_back(out.size());
		out.push_back(head);
		open.push_back({head, close, plain.size()});
	}
	return out;
}

class MacTextCmarkTest : public MacGuiTest::MacGuiFixture {};

TEST_F(MacTextCmarkTest, TheElementsAreThoseOfCmarksTree) {
	if (!TestSupport::requireTool("cmark"))
		GTEST_SKIP() << "cmark not installed";
	const std::string python = TestSupport::pythonWithModule("xml.etree.ElementTree");
	if (!TestSupport::checkAvailable(!python.empty(), "python3"))
		GTEST_SKIP() << "python3 not installed";
	const char *documents[] = {
	    "# Title\n\nA paragraph with *emphasis* and **strong** text.\n",
	    "## Second\n\n### Third level\n\n###### Sixth\n",
	    "* one\n* two with `code`\n* three\n",
	    "1. first\n2. second\n3. third\n",
	    "See [the site](http://example.org/a) and [another](https://x.org/b?c=d).\n",
	    "# Mixed *em* header\n\n* item with [link](http://l.org)\n* **bold** item\n\nEnd with `x`.\n",
	};
	auto wm = std::make_unique<Graphics::MacWindowManager>(0, nullptr, Common::kLangUnknown, &MacGuiTest::rgba32());
	wm->setScreen(640, 480);
	Graphics::MacFont font(3, 12, 0);
	for (const char *doc : documents) {
		TestSupport::TempFile file(doc, ".md");
		std::string events;
		ASSERT_EQ(TestSupport::runTool("cmark -t xml " + file.path() + " | " + python + " " + CMARK_EVENTS, &events),
		          0);
		std::vector<std::string> expected;
		std::istringstream lines(events);
		for (std::string line; std::getline(lines, line);)
			expected.push_back(line);
		ASSERT_FALSE(expected.empty()) << doc;

		Graphics::MacText view(Common::U32String(), wm.get(), &font, wm->_colorBlack, wm->_colorWhite, 400,
		                       Graphics::kTextAlignLeft, 0, true, false);
		view.setMarkdownText(Common::U32String(doc));
		EXPECT_EQ(elementsOfCodes(view.getText().encode().c_str()), expected) << doc;
	}
}

} // namespace
