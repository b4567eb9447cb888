/*
 * Runs a Markdown parser with callbacks that write HTML and compares the output byte for byte.
 * render() builds the callback table, parses one document and returns the text; block and emphasis
 * callbacks receive their inner content already rendered, and the opaque pointer carries the log
 * that the flag tests read. Besides the table-driven corpus and extension cases, the tests cover
 * the nesting limit, missing callbacks, the buffer size cap and the processor time taken by large
 * or badly formed input, with cmark run as a printed comparison.
 */
#include "common/formats/markdown.h"

#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using Common::sd_bufput;
using Common::sd_bufputc;
using Common::sd_bufputs;
using Common::SDCallbacks;
using Common::SDDataBuffer;
using Common::SDMarkdown;

// A small HTML renderer over the callbacks, with a log of the block calls.
struct Html {
	std::vector<std::string> calls;
	std::vector<int> cellFlags;
	std::vector<int> itemFlags;
};

// For raw source text: these four characters would otherwise be read as markup or end an
// attribute. Null writes nothing.
void putEscaped(SDDataBuffer *ob, const SDDataBuffer *text) {
	if (!text)
		return;
	for (size_t i = 0; i < text->size; ++i) {
		switch (text->data[i]) {
			case '&':
				sd_bufputs(ob, "&amp;");
				break;
			case '<':
				sd_bufputs(ob, "&lt;");
				break;
			case '>':
				sd_bufputs(ob, "&gt;");
				break;
			case '"':
				sd_bufputs(ob, "&quot;");
				break;
			default:
				sd_bufputc(ob, text->data[i]);
		}
	}
}

// For content that inner callbacks have already turned into HTML. Escaping it again would make
// &amp;lt; out of &lt;.
void put(SDDataBuffer *ob, const SDDataBuffer *text) {
	if (text)
		sd_bufput(ob, text->data, text->size);
}

// opaque is the last constructor argument of SDMarkdown and must point to an Html whenever a
// logging callback is installed.
Html &log(void *opaque) {
	return *(Html *)opaque;
}

SDCallbacks htmlCallbacks() {
	SDCallbacks cb;
	// Zeroing first leaves a callback that is not set below null, which the parser takes as
	// absent.
	memset(&cb, 0, sizeof(cb));
	cb.blockcode = [](SDDataBuffer *ob, const SDDataBuffer *text, const SDDataBuffer *lang, void *) {
		sd_bufputs(ob, "<pre><code");
		if (lang) {
			sd_bufputs(ob, " class=\"");
			putEscaped(ob, lang);
			sd_bufputs(ob, "\"");
		}
		sd_bufputs(ob, ">");
		putEscaped(ob, text);
		sd_bufputs(ob, "</code></pre>\n");
	};
	cb.blockquote = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<blockquote>\n");
		put(ob, text);
		sd_bufputs(ob, "</blockquote>\n");
	};
	cb.blockhtml = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) { put(ob, text); };
	cb.header = [](SDDataBuffer *ob, const SDDataBuffer *text, int level, void *) {
		char tag[8];
		snprintf(tag, sizeof(tag), "h%d>", level);
		sd_bufputs(ob, "<");
		sd_bufputs(ob, tag);
		put(ob, text);
		sd_bufputs(ob, "</");
		sd_bufputs(ob, tag);
		sd_bufputc(ob, '\n');
	};
	cb.hrule = [](SDDataBuffer *ob, void *) { sd_bufputs(ob, "<hr>\n"); };
	// Writes no output; the flags and the text size at this moment go to the log for ListFlags.
	cb.list_start = [](SDDataBuffer *, const SDDataBuffer *text, int flags, void *opaque) {
		log(opaque).calls.push_back("list_start " + std::to_string(flags) + " " + std::to_string(text->size));
	};
	cb.list = [](SDDataBuffer *ob, const SDDataBuffer *text, int flags, void *) {
		sd_bufputs(ob, (flags & Common::kSDListOrdered) ? "<ol>\n" : "<ul>\n");
		put(ob, text);
		sd_bufputs(ob, (flags & Common::kSDListOrdered) ? "</ol>\n" : "</ul>\n");
	};
	cb.listitem = [](SDDataBuffer *ob, const SDDataBuffer *text, int flags, void *opaque) {
		log(opaque).itemFlags.push_back(flags);
		sd_bufputs(ob, "<li>");
		// Trailing newlines are trimmed so that the closing tag follows the content directly: an
		// item holding a and a newline becomes <li>a</li>.
		size_t size = text->size;
		while (size && text->data[size - 1] == '\n')
			size--;
		sd_bufput(ob, text->data, size);
		sd_bufputs(ob, "</li>\n");
	};
	cb.paragraph = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<p>");
		put(ob, text);
		sd_bufputs(ob, "</p>\n");
	};
	cb.table = [](SDDataBuffer *ob, const SDDataBuffer *header, const SDDataBuffer *body, void *) {
		sd_bufputs(ob, "<table><thead>\n");
		put(ob, header);
		sd_bufputs(ob, "</thead><tbody>\n");
		put(ob, body);
		sd_bufputs(ob, "</tbody></table>\n");
	};
	cb.table_row = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<tr>");
		put(ob, text);
		sd_bufputs(ob, "</tr>\n");
	};
	cb.table_cell = [](SDDataBuffer *ob, const SDDataBuffer *text, int flags, void *opaque) {
		log(opaque).cellFlags.push_back(flags);
		const char *tag = (flags & Common::kSDTableHeader) ? "th" : "td";
		sd_bufputs(ob, "<");
		sd_bufputs(ob, tag);
		// The alignment is a number in the low bits, not a set of flags: 1 is left, 2 right and 3
		// centre. It has to be masked out and compared as a whole, since 3 contains both other
		// bits.
		switch (flags & Common::kSDTableAlignMask) {
			case Common::kSDTableAlignLeft:
				sd_bufputs(ob, " align=left");
				break;
			case Common::kSDTableAlignRight:
				sd_bufputs(ob, " align=right");
				break;
			case Common::kSDTableAlignCenter:
				sd_bufputs(ob, " align=center");
				break;
			default:
				break;
		}
		sd_bufputs(ob, ">");
		put(ob, text);
		sd_bufputs(ob, "</");
		sd_bufputs(ob, tag);
		sd_bufputs(ob, ">");
	};
	cb.autolink = [](SDDataBuffer *ob, const SDDataBuffer *link, int type, void *) {
		sd_bufputs(ob, "<a href=\"");
		// The prefix belongs in the address but not in the visible text, so it is written to href
		// alone.
		if (type == Common::kSDAutolinkEmail)
			sd_bufputs(ob, "mailto:");
		putEscaped(ob, link);
		sd_bufputs(ob, "\">");
		putEscaped(ob, link);
		sd_bufputs(ob, "</a>");
		// A return of 1 tells the parser that the span was handled; with 0 it would keep the
		// source text instead.
		return 1;
	};
	cb.codespan = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<code>");
		putEscaped(ob, text);
		sd_bufputs(ob, "</code>");
		return 1;
	};
	cb.double_emphasis = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<strong>");
		put(ob, text);
		sd_bufputs(ob, "</strong>");
		return 1;
	};
	cb.emphasis = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<em>");
		put(ob, text);
		sd_bufputs(ob, "</em>");
		return 1;
	};
	cb.image = [](SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *alt,
	              void *) {
		sd_bufputs(ob, "<img src=\"");
		putEscaped(ob, link);
		sd_bufputs(ob, "\" alt=\"");
		// alt is the source between the brackets, not rendered content, so it is escaped: ![alt
		// *x*] keeps its asterisks.
		putEscaped(ob, alt);
		// The title starts by closing the quote of the attribute before it, and the final quote
		// closes whichever attribute came last. The link callback works the same way.
		if (title) {
			sd_bufputs(ob, "\" title=\"");
			putEscaped(ob, title);
		}
		sd_bufputs(ob, "\">");
		return 1;
	};
	cb.linebreak = [](SDDataBuffer *ob, void *) {
		sd_bufputs(ob, "<br>\n");
		return 1;
	};
	cb.link = [](SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *content,
	             void *) {
		sd_bufputs(ob, "<a href=\"");
		putEscaped(ob, link);
		if (title) {
			sd_bufputs(ob, "\" title=\"");
			putEscaped(ob, title);
		}
		sd_bufputs(ob, "\">");
		put(ob, content);
		sd_bufputs(ob, "</a>");
		return 1;
	};
	cb.raw_html_tag = [](SDDataBuffer *ob, const SDDataBuffer *tag, void *) {
		put(ob, tag);
		return 1;
	};
	cb.triple_emphasis = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<strong><em>");
		put(ob, text);
		sd_bufputs(ob, "</em></strong>");
		return 1;
	};
	cb.strikethrough = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<del>");
		put(ob, text);
		sd_bufputs(ob, "</del>");
		return 1;
	};
	cb.superscript = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) {
		sd_bufputs(ob, "<sup>");
		put(ob, text);
		sd_bufputs(ob, "</sup>");
		return 1;
	};
	// An entity such as &copy; is passed on as written; escaping its ampersand would show it as
	// plain text.
	cb.entity = [](SDDataBuffer *ob, const SDDataBuffer *entity, void *) { put(ob, entity); };
	cb.normal_text = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) { putEscaped(ob, text); };
	cb.doc_header = [](SDDataBuffer *, void *opaque) { log(opaque).calls.push_back("doc_header"); };
	cb.doc_footer = [](SDDataBuffer *, void *opaque) { log(opaque).calls.push_back("doc_footer"); };
	return cb;
}

std::string render(const std::string &doc, uint32 extensions = Common::kSDExtTables, size_t nesting = 16,
                   Html *html = nullptr) {
	// Receives the log when the caller passes none, so the callbacks have a valid object to write
	// to.
	Html own;
	SDCallbacks cb = htmlCallbacks();
	SDMarkdown md(extensions, nesting, &cb, html ? html : &own);
	Common::String out = md.render((const byte *)doc.data(), doc.size());
	return std::string(out.c_str(), out.size());
}

struct Case {
	const char *markdown;
	const char *html;
};

// Hand-checked renderings, one construct a row.
const Case kCorpus[] = {
    // headers
    {"# One\n", "<h1>One</h1>\n"},
    {"### Three ###\n", "<h3>Three</h3>\n"},
    {"####### Seven\n", "<h6># Seven</h6>\n"},
    {"#\n##\n", ""},
    {"Title\n=====\n", "<h1>Title</h1>\n"},
    {"Intro\nSub\n---\n", "<p>Intro</p>\n<h2>Sub</h2>\n"},
    // paragraphs and breaks
    {"one\ntwo\n\nthree", "<p>one\ntwo</p>\n<p>three</p>\n"},
    {"line  \nnext\n", "<p>line<br>\nnext</p>\n"},
    {"a < b & c\n", "<p>a &lt; b &amp; c</p>\n"},
    {"&copy; &#169; & x\n", "<p>&copy; &#169; &amp; x</p>\n"},
    // emphasis
    {"*em* _em_ **strong** __strong__ ***both***\n",
     "<p><em>em</em> <em>em</em> <strong>strong</strong> <strong>strong</strong> <strong><em>both</em></strong></p>\n"},
    {"* not a list*\n", "<ul>\n<li>not a list*</li>\n</ul>\n"},
    {"a * b * c\n", "<p>a * b * c</p>\n"},
    {"snake_case_name\n", "<p>snake<em>case</em>name</p>\n"},
    {"*a `*` b* and *c [*] d*\n", "<p><em>a <code>*</code> b</em> and <em>c [</em>] d*</p>\n"},
    {"\\*escaped\\* \\q\n", "<p>*escaped* \\q</p>\n"},
    // code
    {"use `code` and `` a`b ``\n", "<p>use <code>code</code> and <code>a`b</code></p>\n"},
    {"    indented\n    code\n\nafter\n", "<pre><code>indented\ncode\n</code></pre>\n<p>after</p>\n"},
    {"\tx = 1\n", "<pre><code>x = 1\n</code></pre>\n"},
    // lists
    {"- a\n- b\n", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n"},
    {"1. one\n2. two\n", "<ol>\n<li>one</li>\n<li>two</li>\n</ol>\n"},
    {"- a\n    - b\n- c\n", "<ul>\n<li>a\n<ul>\n<li>b</li>\n</ul></li>\n<li>c</li>\n</ul>\n"},
    {"- a\n\n- b\n", "<ul>\n<li><p>a</p></li>\n<li><p>b</p></li>\n</ul>\n"},
    {"- a\n\n1. b\n", "<ul>\n<li>a</li>\n</ul>\n<ol>\n<li>b</li>\n</ol>\n"},
    // quotes and rules
    {"> quoted\n> text\n", "<blockquote>\n<p>quoted\ntext</p>\n</blockquote>\n"},
    {"> lazy\ncontinued\n\nout\n", "<blockquote>\n<p>lazy\ncontinued</p>\n</blockquote>\n<p>out</p>\n"},
    {"> > nested\n", "<blockquote>\n<blockquote>\n<p>nested</p>\n</blockquote>\n</blockquote>\n"},
    {"---\n* * *\n___\n", "<hr>\n<hr>\n<hr>\n"},
    // links and images
    {"[text](http://x.org/ \"Title\")\n", "<p><a href=\"http://x.org/\" title=\"Title\">text</a></p>\n"},
    {"[a *b*](<u r l>)\n", "<p><a href=\"u r l\">a <em>b</em></a></p>\n"},
    {"![alt *x*](img.png)\n", "<p><img src=\"img.png\" alt=\"alt *x*\"></p>\n"},
    {"[ref][ID] and [id][] and [Id]\n\n[id]: http://ref.example/ 'T'\n",
     "<p><a href=\"http://ref.example/\" title=\"T\">ref</a> and <a href=\"http://ref.example/\" title=\"T\">id</a> "
     "and "
     "<a href=\"http://ref.example/\" title=\"T\">Id</a></p>\n"},
    {"[missing] [x][nope]\n", "<p>[missing] [x][nope]</p>\n"},
    {"[a\\]b](x\\(y)\n", "<p><a href=\"x(y\">a]b</a></p>\n"},
    {"<http://auto.link/> <me@mail.org>\n",
     "<p><a href=\"http://auto.link/\">http://auto.link/</a> <a href=\"mailto:me@mail.org\">me@mail.org</a></p>\n"},
    {"inline <b>tag</b>\n", "<p>inline <b>tag</b></p>\n"},
    // HTML blocks
    {"<div>\n*raw*\n</div>\n\nafter\n", "<div>\n*raw*\n</div>\n\n<p>after</p>\n"},
    {"<!-- note -->\n\nx\n", "<!-- note -->\n<p>x</p>\n"},
    // tables
    {"a | b\n--- | ---\n1 | 2\n",
     "<table><thead>\n<tr><th>a</th><th>b</th></tr>\n</thead><tbody>\n<tr><td>1</td><td>2</td>"
     "</tr>\n</tbody></table>\n"},
    {"| x | y |\n|---|---|\n| 1 |\n| 1 | 2 | 3 |\n",
     "<table><thead>\n<tr><th>x</th><th>y</th></tr>\n</thead><tbody>\n<tr><td>1</td><td></td></tr>\n<tr><td>1</td>"
     "<td>2</td></tr>\n</tbody></table>\n"},
    {"a | b\n-- | --\n", "<p>a | b\n-- | --</p>\n"},
};

// Rendered with tables as the sole extension. That is why snake_case_name comes out with emphasis
// here, while the same text stays plain under kSDExtNoIntraEmphasis in the next test.
TEST(MarkdownTest, RendersTheCorpus) {
	for (const Case &c : kCorpus) {
		SCOPED_TRACE(c.markdown);
		EXPECT_EQ(render(c.markdown), c.html);
	}
}

TEST(MarkdownTest, Extensions) {
	using namespace Common;
	// Some constructs appear with their extension and again with 0, which shows what the text
	// falls back to: a backtick fence becomes a code span, tildes stay as typed and an item right
	// after a paragraph joins it. The autolink row keeps the balanced bracket in a_(b) and leaves
	// the full stop outside, and an address inside a link's text gets no second link.
	const struct {
		uint32 ext;
		const char *markdown;
		const char *html;
	} rows[] = {
	    {kSDExtFencedCode, "```c++\nint x;\n\n```\n", "<pre><code class=\"c++\">int x;\n\n</code></pre>\n"},
	    {kSDExtFencedCode, "~~~ { lang }\na\n~~~~~\n", "<pre><code class=\"lang\">a\n</code></pre>\n"},
	    {kSDExtFencedCode, "```\nopen to the end", "<pre><code>open to the end\n</code></pre>\n"},
	    {0, "```\nx\n```\n", "<p><code>\nx\n</code></p>\n"},
	    {kSDExtAutolink, "see http://www.example.com/a_(b). and www.x.org, me@x.org\n",
	     "<p>see <a href=\"http://www.example.com/a_(b)\">http://www.example.com/a_(b)</a>. and "
	     "<a href=\"http://www.x.org\">www.x.org</a>, <a href=\"mailto:me@x.org\">me@x.org</a></p>\n"},
	    {kSDExtAutolink, "[http://in.link](http://u.v)\n", "<p><a href=\"http://u.v\">http://in.link</a></p>\n"},
	    {kSDExtStrikethrough, "~~gone~~ ~kept~\n", "<p><del>gone</del> ~kept~</p>\n"},
	    {0, "~~kept~~\n", "<p>~~kept~~</p>\n"},
	    {kSDExtNoIntraEmphasis, "snake_case_name _em_\n", "<p>snake_case_name <em>em</em></p>\n"},
	    {kSDExtSpaceHeaders, "#tag\n# Head\n", "<p>#tag</p>\n<h1>Head</h1>\n"},
	    {kSDExtSuperscript, "x^2 y^(a b)\n", "<p>x<sup>2</sup> y<sup>a b</sup></p>\n"},
	    {kSDExtLaxSpacing, "para\n- item\n", "<p>para</p>\n<ul>\n<li>item</li>\n</ul>\n"},
	    {0, "para\n- item\n", "<p>para\n- item</p>\n"},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.markdown);
		EXPECT_EQ(render(row.markdown, row.ext), row.html);
	}
}

TEST(MarkdownTest, DocumentEdges) {
	Html html;
	EXPECT_EQ(render("", Common::kSDExtTables, 16, &html), "");
	EXPECT_THAT(html.calls, testing::ElementsAre("doc_header", "doc_footer"));

	// A byte-order mark, CR LF and lone CR line ends read like plain text.
	EXPECT_EQ(render("\xEF\xBB\xBF# Title\r\n\r\npara\rline\r"), render("# Title\n\npara\nline\n"));
	EXPECT_EQ(render("# Title\r\n\r\npara\rline\r"), "<h1>Title</h1>\n<p>para\nline</p>\n");

	// A reference definition is no text of its own.
	EXPECT_EQ(render("[r]: /there\n"), "");
	// The title may stand on the line after the address, and R finds the definition r because
	// names ignore case.
	EXPECT_EQ(render("[r]: <http://x/>\n  \"Title\"\n[go][R]\n"),
	          "<p><a href=\"http://x/\" title=\"Title\">go</a></p>\n");
	// Other text after the link, or no link at all: no definition.
	EXPECT_EQ(render("[r]: /there junk\n"), "<p>[r]: /there junk</p>\n");
}

TEST(MarkdownTest, TableCellFlags) {
	Html html;
	render("a | b | c | d\n:--- | ---: | :---: | ---\n1 | 2 | 3 | 4\n", Common::kSDExtTables, 16, &html);
	// One entry per cell, header row first. The header adds 4 to the alignment, so the
	// right-aligned column gives 2 | 4 above and 2 below; the last column has no colon and gives 4
	// and 0.
	EXPECT_THAT(html.cellFlags, testing::ElementsAre(1 | 4, 2 | 4, 3 | 4, 4, 1, 2, 3, 0));
}

TEST(MarkdownTest, ListFlags) {
	Html html;
	render("1. a\n2. b\n", Common::kSDExtTables, 16, &html);
	// The logged 1 is the ordered flag, and the 0 says that the text handed over at the start of
	// the list is empty.
	EXPECT_THAT(html.calls, testing::ElementsAre("doc_header", "list_start 1 0", "doc_footer"));
	EXPECT_THAT(html.itemFlags, testing::ElementsAre(1, 1));

	Html blocks;
	render("- a\n\n- b\n\nafter\n", Common::kSDExtTables, 16, &blocks);
	// A blank line between the items gives both the 2. The second also has 8, since the blank line
	// and the unindented text after it end the list there; the list above runs to the end of the
	// document and its last item has no 8.
	EXPECT_THAT(blocks.itemFlags, testing::ElementsAre(2, 2 | 8));
}

TEST(MarkdownTest, NestingBeyondTheLimitIsNotRendered) {
	// Three quotes hold three buffers; the paragraph's text would be the fifth.
	EXPECT_EQ(render("> > > deep\n", 0, 3),
	          "<blockquote>\n<blockquote>\n<blockquote>\n<p></p>\n</blockquote>\n</blockquote>\n</blockquote>\n");
	// With a limit of 2 the third quote's own buffer is already one too many, so not even the
	// paragraph inside it is started.
	EXPECT_EQ(render("> > > deep\n", 0, 2),
	          "<blockquote>\n<blockquote>\n<blockquote>\n</blockquote>\n</blockquote>\n</blockquote>\n");
	EXPECT_EQ(render("> > > deep\n", 0, 16),
	          "<blockquote>\n<blockquote>\n<blockquote>\n<p>deep</p>\n</blockquote>\n</blockquote>\n</blockquote>\n");
	// The paragraph takes the one permitted buffer. The emphasis needs a second, so its tags
	// appear without their text.
	EXPECT_EQ(render("*a* b\n", 0, 1), "<p><em></em> b</p>\n");

	// Thousands of levels stay bounded by the limit.
	std::string deep;
	for (int i = 0; i < 20000; ++i)
		deep += "> ";
	deep += "x\n";
	std::string out = render(deep, 0, 16);
	// The letter x occurs in no tag of this output, so not finding it proves that the text was
	// dropped.
	EXPECT_EQ(out.find("x"), std::string::npos);
	EXPECT_NE(out.find("<blockquote>"), std::string::npos);
}

TEST(MarkdownTest, MissingCallbacksLeaveTextOrDropBlocks) {
	SDCallbacks cb;
	memset(&cb, 0, sizeof(cb));
	SDMarkdown md(Common::kSDExtTables, 16, &cb, nullptr);
	const std::string doc = "# h\n\n*e* [l](u) `c` <t>\n\n- i\n\n    code\n";
	Common::String out = md.render((const byte *)doc.data(), doc.size());
	EXPECT_EQ(out, "");

	// Spans differ from blocks here: the heading, list and code vanish with their content, while
	// spans without callbacks stay in the paragraph as source text. The parser is built anew after
	// the table changes.
	cb.paragraph = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) { put(ob, text); };
	SDMarkdown plain(Common::kSDExtTables, 16, &cb, nullptr);
	out = plain.render((const byte *)doc.data(), doc.size());
	EXPECT_EQ(out, "*e* [l](u) `c` <t>");
}

TEST(MarkdownTest, BuffersAreCapped) {
	SDDataBuffer *buf = Common::sd_bufnew(64);
	// Growth goes in units of 64, so asking for 100 gives a multiple of 64 no smaller than that,
	// such as 128.
	ASSERT_EQ(Common::sd_bufgrow(buf, 100), 0);
	EXPECT_EQ(buf->asize % 64, 0u);
	EXPECT_GE(buf->asize, 100u);
	const size_t asize = buf->asize;
	// A refused request returns -1 and must leave the allocation as it was, so the buffer can
	// still be used.
	EXPECT_EQ(Common::sd_bufgrow(buf, Common::kSDBufferMaxSize + 1), -1);
	EXPECT_EQ(buf->asize, asize);
	sd_bufputs(buf, "abc");
	EXPECT_EQ(buf->size, 3u);
	Common::sd_bufrelease(buf);

	// Output past the cap is dropped, never written out of bounds.
	std::string big(Common::kSDBufferMaxSize / 2, 'a');
	big += "\n";
	// Three paragraphs of half the cap each add up to about one and a half times the limit.
	std::string doubled;
	for (int i = 0; i < 3; ++i)
		doubled += big + "\n";
	const std::string out = render(doubled, 0, 16);
	EXPECT_LE(out.size(), (size_t)Common::kSDBufferMaxSize);
}

// The processor time of this thread: unlike the clock on the wall, it does not grow when
// other work shares the machine.
double threadSeconds() {
	timespec t;
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return (double)t.tv_sec + t.tv_nsec / 1e9;
}

// work has to run on the calling thread, since time spent on other threads or in child processes
// is not counted.
double secondsFor(const std::function<void()> &work) {
	const double start = threadSeconds();
	work();
	return threadSeconds() - start;
}

// cmark runs in a child process: the time on the wall, printed for comparison only.
double wallSecondsFor(const std::function<void()> &work) {
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cmarkSeconds(const std::string &doc) {
	// -1 marks a machine without cmark; it is printed and never compared.
	if (!TestSupport::toolAvailable("cmark"))
		return -1;
	// Written before the clock starts, so the time covers the cmark run and not the copying of the
	// document.
	TestSupport::TempFile file(doc, ".md");
	return wallSecondsFor(
	    [&] { TestSupport::runTool("cmark " + TestSupport::shellQuote(file.path()) + " >/dev/null"); });
}

// Bad input must cost time in proportion to its size. The bounds, in processor time, are
// generous for sanitizer builds; the cmark times are printed for comparison.
TEST(MarkdownTest, LargeAndHostileInputsStayLinear) {
	std::string sample;
	for (const Case &c : kCorpus)
		sample += std::string(c.markdown) + "\n";
	std::string large;
	while (large.size() < 16u * 1024 * 1024)
		large += sample;
	// The exact cut may fall in the middle of a construct, which the parser has to cope with as
	// well.
	large.resize(16u * 1024 * 1024);

	// No target follows the brackets, so none of them forms a link. Scanning anew for the partner
	// of each one would take steps in the order of 100000 squared.
	std::string brackets(100000, '[');
	brackets += "x";
	brackets += std::string(100000, ']');
	std::string unclosed;
	// Each piece opens an angle-bracketed target that never ends; a search to the end of the text
	// from every one would again be quadratic.
	for (int i = 0; i < 50000; ++i)
		unclosed += "[a](<x ";
	std::string openers;
	// Every seventh piece, beginning with the first, puts asterisks inside a code span and inside
	// brackets, which a search for a closing mark has to step over or look into; the six pieces
	// between them just open new marks.
	for (int i = 0; i < 50000; ++i)
		openers += i % 7 ? "*a _b ~~c " : "`*` [*] ";

	const struct {
		const char *name;
		const std::string *doc;
		double limit;
	} rows[] = {
	    {"16 MiB of markdown", &large, 60},
	    {"1e5 nested brackets", &brackets, 5},
	    {"unclosed link targets", &unclosed, 5},
	    {"unclosed emphasis", &openers, 5},
	};
	const uint32 all = Common::kSDExtTables | Common::kSDExtFencedCode | Common::kSDExtAutolink |
	                   Common::kSDExtStrikethrough | Common::kSDExtSuperscript;
	for (const auto &row : rows) {
		const double ours = secondsFor([&] { render(*row.doc, all, 16); });
		const double theirs = cmarkSeconds(*row.doc);
		printf("[ TIMING   ] %s: ours %.2f s, cmark %.2f s\n", row.name, ours, theirs);
		EXPECT_LT(ours, row.limit) << row.name;
	}
}

} // namespace
