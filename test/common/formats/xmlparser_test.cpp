/*
 * Feeds small XML documents to a parser subclass that notes its callbacks as text, then compares
 * those notes, or the single logged error, with expected strings. parseText closes the old input,
 * loads the new and parses; the parser matches keys against the layout from defineLayout and calls
 * back into the recorder, whose events stay readable until the next parse clears them. Errors
 * reach the tests through a LogCapture made before the parse, from which errorMessage cuts the
 * part under test. Loading by search path and by file node is covered too, and the last test sets
 * the events against xmllint and Python.
 */
#include "common/formats/xmlparser.h"

#include "common/fs.h"
#include "common/memstream.h"
#include "common/searchman.h"
#include "support/fs_test_helpers.h"
#include "support/log_capture.h"
#include "support/outside_tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Common::XMLParser;
using TestSupport::LogCapture;

// Records every callback as "open name k=v ..." (properties sorted) and "close name".
class RecordingParser : public XMLParser {
public:
	// In arrival order. cleanup empties it at the start of a parse, so it can be read after a
	// parse, even a failed one, and holds that run alone.
	std::vector<std::string> events;
	// Not emptied by cleanup, so it adds up over several parses of one parser.
	std::vector<std::string> texts;
	std::string ignoreKey; // onKeyRead sets the ignore flag on keys of this name
	bool acceptUnknown = false;

	// Until this is called, text where a key should start is an error ("Parser expecting key
	// start."), so call it before parsing.
	void allowText() { _allowText = true; }

	int defineCount = 0;
	int cleanupCount = 0;
	int headerCloses = 0;

protected:
	// declareKey opens a scope that endKey closes, and declareProperty belongs to the key opened
	// last; true makes it required. The tree is theme holding color, group, fail, complain and
	// stop. color is declared twice because a key is valid only in scopes that list it. The error
	// tests depend on this shape: theme is not listed inside theme, so nesting it is an unexpected
	// key.
	void defineLayout() override {
		++defineCount;
		beginLayout();
		declareKey("theme", &RecordingParser::onAnyKey);
		declareProperty("name", true);
		declareProperty("version", false);
		declareKey("color", &RecordingParser::onAnyKey);
		declareProperty("rgb", true);
		endKey();
		declareKey("group", &RecordingParser::onAnyKey);
		declareProperty("id", false);
		// Lets group sit inside group with the same children. It opens no scope and so has no
		// endKey of its own.
		declareRecursiveKey("group");
		declareKey("color", &RecordingParser::onAnyKey);
		declareProperty("rgb", true);
		endKey();
		endKey();
		declareKey("fail", &RecordingParser::onFail);
		endKey();
		declareKey("complain", &RecordingParser::onComplain);
		endKey();
		declareKey("stop", &RecordingParser::onAnyKey);
		endKey();
		endKey();
		endLayout();
	}

	bool onKeyRead(ParserNode *node) override { return runLayoutCallback(node); }

	bool onKeyClosed(ParserNode *node) override {
		// The header closes like a key; it is counted apart so that events hold only the
		// document's own keys.
		if (node->header) {
			++headerCloses;
			return true;
		}
		events.push_back("close " + std::string(node->name.c_str()));
		// False for stop makes the parser report "Missing data when closing key 'stop'.", for the
		// self-closed form as well.
		return node->name != "stop";
	}

	bool onText(Common::String &text) override {
		texts.push_back(text.c_str());
		return text != "bad";
	}

	bool onUnknownKey(ParserNode *node) override {
		if (acceptUnknown)
			events.push_back("unknown " + std::string(node->name.c_str()));
		// False turns the key into an "Unexpected key" error; true lets the parser go on.
		return acceptUnknown;
	}

	void cleanup() override {
		++cleanupCount;
		events.clear();
	}

private:
	bool onAnyKey(ParserNode *node) {
		std::vector<std::string> props;
		for (Common::StringMap::const_iterator i = node->values.begin(); i != node->values.end(); ++i)
			props.push_back(std::string(i->_key.c_str()) + "=" + i->_value.c_str());
		// The map gives no fixed order; sorting makes the line predictable and matches the sorted
		// attributes of the Python script in the last test.
		std::sort(props.begin(), props.end());
		std::string line = "open " + std::string(node->name.c_str());
		for (const std::string &p : props)
			line += " " + p;
		events.push_back(line);
		// Set after the line was recorded, so the ignored key still shows as opened, while its
		// children and its own close do not.
		if (!ignoreKey.empty() && node->name == ignoreKey.c_str())
			node->ignore = true;
		return true;
	}
	// Gives no message, so the parser supplies "Unhandled exception when parsing 'fail' key."
	// onComplain has logged its own, and the parser must add no second one, as errorMessage
	// accepts exactly one error.
	bool onFail(ParserNode *) { return false; }
	bool onComplain(ParserNode *) { return parserError("Complaint of my own."); }
};

// loadBuffer borrows doc's bytes. A temporary will do for the one parse made here, but a caller
// that parses again must keep doc alive itself.
bool parseText(RecordingParser &parser, const std::string &doc) {
	parser.close();
	parser.loadBuffer((const byte *)doc.data(), (uint32)doc.size());
	return parser.parse();
}

// The "Parser error: " part of the one error line.
std::string errorMessage(const LogCapture &log) {
	std::vector<std::string> errors = log.lines(LogMessageType::kError);
	// Any other count comes back as bracketed text, so the failing comparison shows what was
	// logged.
	if (errors.size() != 1)
		return "<" + std::to_string(errors.size()) + " errors>";
	const std::string &text = errors[0];
	const std::string marker = "\n\nParser error: ";
	size_t at = text.find(marker);
	if (at == std::string::npos)
		return "<no marker: " + text + ">";
	std::string msg = text.substr(at + marker.size());
	if (msg.size() >= 2 && msg.compare(msg.size() - 2, 2, "\n\n") == 0)
		msg.erase(msg.size() - 2);
	return msg;
}

const char kHeader[] = "<?xml version=\"1.0\"?>\n";

struct ErrorCase {
	const char *doc;
	bool withHeader;
	const char *message;
};

TEST(XMLParserTest, EveryErrorMessage) {
	// Property names ignore case, so NAME repeats name. In "--->" the first two hyphens are
	// followed by a third instead of '>', so they count as a double hyphen inside the body. Rows
	// that test the header itself set withHeader to false, except the one that needs two headers.
	const ErrorCase cases[] = {
	    {"junk", true, "Parser expecting key start."},
	    {"<the$me/>", true, "Invalid key name."},
	    {"<theme name='a'></THEME>", true, "Unexpected closure."},
	    {"</theme>", true, "Unexpected closure."},
	    {"<theme name='a'>", true, "Unexpected end of file."},
	    {"<theme name='a'><", true, "Unexpected end of file."},
	    {"<theme name \"a\"/>", true, "Syntax error after key name."},
	    {"<?xml version='1.0'?>", true, "Unexpected header. There may only be one XML header per file."},
	    {"<theme name='a'/ >", true, "Expecting key closure after '/' symbol."},
	    {"<theme name='a' NAME='b'/>", true, "Invalid key value."}, // duplicate property
	    {"<theme name=1.5/>", true, "Invalid key value."},
	    {"<theme name='a", true, "Invalid key value."},
	    {"<theme name='a'></theme x>", true, "Invalid syntax in key closure."},
	    {"<theme name='a'/>", false, "Expecting XML header."},
	    {"<?xml version='1.0'>", false, "XML Header must be self-closed."},
	    {"<theme name='a'><stop></stop></theme>", true, "Missing data when closing key 'stop'."},
	    {"<theme name='a'><stop/></theme>", true, "Missing data when closing key 'stop'."},
	    {"<theme name='a' na$me='b'/>", true, "Error when parsing key value."},
	    {"<!-x --><theme name='a'/>", true, "Malformed comment syntax."},
	    {"<!-- a -- b --><theme name='a'/>", true, "Malformed comment (double-hyphen inside comment body)."},
	    {"<!-- ends in three --->", true, "Malformed comment (double-hyphen inside comment body)."},
	    {"<theme name='a'/><!-- open", true, "Comment has no closure."},
	    {"<?xml encoding='utf-8'?>", false, "Missing XML version in XML header."},
	    {"<?xml version='1.1'?>", false, "Unsupported XML version."},
	    {"<bogus/>", true, "Unexpected key in the active scope ('bogus')."},
	    {"<theme name='a'><theme name='b'/></theme>", true, "Unexpected key in the active scope ('theme')."},
	    {"<theme name='a' extra='1'/>", true, "Unhandled property inside key 'theme' (extra , 1 items)."},
	    {"<theme/>", true, "Missing required property 'name' inside key 'theme'"},
	    {"<theme name='a'><fail/></theme>", true, "Unhandled exception when parsing 'fail' key."},
	    {"<theme name='a'><complain/></theme>", true, "Complaint of my own."},
	};
	for (const ErrorCase &c : cases) {
		SCOPED_TRACE(c.doc);
		LogCapture log;
		RecordingParser parser;
		std::string doc = (c.withHeader ? std::string(kHeader) : std::string()) + c.doc;
		EXPECT_FALSE(parseText(parser, doc));
		EXPECT_EQ(parser.getState(), XMLParser::kParseError);
		EXPECT_EQ(errorMessage(log), c.message);
	}
}

TEST(XMLParserTest, NulByteEndsInputMidDocument) {
	LogCapture log;
	RecordingParser parser;
	// The size passed on covers the whole string, zero byte and closing key included, yet the
	// parser ends at the zero byte with theme still open. The recorded event shows that callbacks
	// run while keys are read, so a failed parse may already have had effects.
	const std::string doc = std::string(kHeader) + "<theme name='a'>" + std::string(1, '\0') + "</theme>";
	EXPECT_FALSE(parseText(parser, doc));
	EXPECT_EQ(errorMessage(log), "Unexpected end of file.");
	EXPECT_THAT(parser.events, testing::ElementsAre("open theme name=a"));
}

TEST(XMLParserTest, TwoUnknownPropertiesAreListedWithTheirCount) {
	LogCapture log;
	RecordingParser parser;
	EXPECT_FALSE(parseText(parser, std::string(kHeader) + "<theme name='x' a='1' b='2'/>"));
	EXPECT_THAT(errorMessage(log), testing::AnyOf("Unhandled property inside key 'theme' (a b , 2 items).",
	                                              "Unhandled property inside key 'theme' (b a , 2 items)."));
}

TEST(XMLParserTest, ErrorNamesSourceLineAndKey) {
	struct Row {
		std::string doc;
		int line;
	};
	const Row rows[] = {
	    {"<?xml version='1.0'?>\n<theme name='a'>\n<bogus x='1'/>\n</theme>", 3},
	    {"<?xml version='1.0'?>\r\n<theme name='a'>\r\n<bogus x='1'/>\r\n</theme>", 3}, // CR LF is one line end
	    {"<?xml version='1.0'?>\r<theme name='a'>\r<bogus x='1'/>\r</theme>", 3},
	};
	for (const Row &row : rows) {
		LogCapture log;
		RecordingParser parser;
		// The stream only points at row.doc, which outlives the parser. The second argument is the
		// name printed in the message; input from loadBuffer prints as "Memory Stream".
		parser.loadStream(new Common::MemoryReadStream((const byte *)row.doc.data(), (uint32)row.doc.size()),
		                  "themes/scummy.stx");
		EXPECT_FALSE(parser.parse());
		ASSERT_EQ(log.lines(LogMessageType::kError).size(), 1u);
		EXPECT_EQ(log.lines(LogMessageType::kError)[0],
		          "\n  File <themes/scummy.stx>, line " + std::to_string(row.line) +
		              ":\n<bogus x='1'/>\n\nParser error: Unexpected key in the active scope ('bogus').\n\n");
	}
}

TEST(XMLParserTest, ErrorInsideAnOpenKeyShowsTheKeyUpToItsEnd) {
	LogCapture log;
	RecordingParser parser;
	// The message quotes the key from its '<' to the next '>', not just up to the faulty $x.
	EXPECT_FALSE(parseText(parser, std::string(kHeader) + "<theme name='a' $x='1'>"));
	std::vector<std::string> errors = log.lines(LogMessageType::kError);
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0], "\n  File <Memory Stream>, line 2:\n<theme name='a' $x='1'>\n\nParser error: Error when "
	                     "parsing key value.\n\n");

	// A key that never closes: no key text, but still a message and no read past the input.
	LogCapture log2;
	RecordingParser parser2;
	EXPECT_FALSE(parseText(parser2, std::string(kHeader) + "<theme name='a' $x"));
	errors = log2.lines(LogMessageType::kError);
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_EQ(errors[0], "\n  File <Memory Stream>, line 2:\n\n\nParser error: Error when parsing key value.\n\n");
}

TEST(XMLParserTest, EntitiesInValues) {
	const struct {
		const char *raw;
		const char *decoded;
	} rows[] = {
	    {"&lt;b&gt;", "<b>"},
	    {"a &amp; b", "a & b"},
	    {"&quot;q&quot; &apos;", "\"q\" '"},
	    {"&#65;&unknown;", "&#65;&unknown;"},
	    {"x &amp y", "x &amp y"}, // no semicolon: the rest stays as it is
	    {"&amp;amp;", "&amp;"},   // decoded once
	    {"&;", "&;"},
	};
	// The five named entities are replaced in one pass: in "&amp;amp;" the first five characters
	// become '&' and the remaining "amp;" is copied, giving "&amp;". Numeric and unknown ones are
	// kept as text and are no error.
	for (const auto &row : rows) {
		SCOPED_TRACE(row.raw);
		LogCapture log;
		RecordingParser parser;
		ASSERT_TRUE(parseText(parser, std::string(kHeader) + "<theme name=\"" + row.raw + "\"/>"));
		EXPECT_THAT(parser.events, testing::ElementsAre(std::string("open theme name=") + row.decoded, "close theme"));
	}
}

TEST(XMLParserTest, ValueForms) {
	LogCapture log;
	RecordingParser parser;
	// Spaces around '=' are allowed, a simple value needs no quotes, and either kind of quote may
	// enclose the other.
	ASSERT_TRUE(parseText(parser, std::string(kHeader) + "<theme name = 10 version='say \"hi\"'>"
	                                                     "<color rgb=\"it's\" /></theme>"));
	EXPECT_THAT(parser.events, testing::ElementsAre("open theme name=10 version=say \"hi\"", "open color rgb=it's",
	                                                "close color", "close theme"));
}

TEST(XMLParserTest, KeyNamesMatchDeclarationsInAnyCaseButCloseExactly) {
	LogCapture log;
	RecordingParser parser;
	// node->name keeps the document's spelling, and the closing key must equal that spelling,
	// letter case included; the layout lookup is what ignores case.
	ASSERT_TRUE(parseText(parser, std::string(kHeader) + "<THEME Name='a'><Color RGB='1'/></THEME>"));
	EXPECT_THAT(parser.events,
	            testing::ElementsAre("open THEME Name=a", "open Color RGB=1", "close Color", "close THEME"));

	RecordingParser other;
	EXPECT_FALSE(parseText(other, std::string(kHeader) + "<theme name='a'><color rgb='1'></COLOR></theme>"));
	EXPECT_EQ(errorMessage(log), "Unexpected closure.");
}

TEST(XMLParserTest, RecursiveKeysAndComments) {
	LogCapture log;
	RecordingParser parser;
	// Comments stand before the header, with a single hyphen, with an empty body and after the
	// last key. Standard XML wants the declaration first, so this document could not go into
	// kWellFormedCorpus.
	const std::string doc = "<!-- lead -->\n<?xml version='1.0' encoding='UTF-8'?>\n<!-- a - b -->"
	                        "<theme name='a'><group id='1'><group><color rgb='2'/></group></group>"
	                        "<!----></theme>\n<!-- tail -->\n";
	ASSERT_TRUE(parseText(parser, doc)) << errorMessage(log);
	EXPECT_THAT(parser.events,
	            testing::ElementsAre("open theme name=a", "open group id=1", "open group", "open color rgb=2",
	                                 "close color", "close group", "close group", "close theme"));
	EXPECT_EQ(parser.headerCloses, 1);
}

TEST(XMLParserTest, IgnoredSubtreeSkipsCallbacksButStillValidates) {
	LogCapture log;
	RecordingParser parser;
	parser.ignoreKey = "group";
	// The flag covers group and what lies in it, and ends with it: the second color is reported
	// again. The layout is still enforced inside, as the strict parser shows.
	ASSERT_TRUE(parseText(parser, std::string(kHeader) +
	                                  "<theme name='a'><group><color rgb='1'/></group><color rgb='2'/></theme>"));
	EXPECT_THAT(parser.events, testing::ElementsAre("open theme name=a", "open group", "open color rgb=2",
	                                                "close color", "close theme"));

	RecordingParser strict;
	strict.ignoreKey = "group";
	EXPECT_FALSE(parseText(strict, std::string(kHeader) + "<theme name='a'><group><bogus/></group></theme>"));
	EXPECT_EQ(errorMessage(log), "Unexpected key in the active scope ('bogus').");
}

TEST(XMLParserTest, UnknownKeysAcceptedWithTheirChildren) {
	LogCapture log;
	RecordingParser parser;
	parser.acceptUnknown = true;
	// color is declared under theme, but below an unknown key there is no layout to match it, so
	// it goes through onUnknownKey as well.
	ASSERT_TRUE(parseText(parser, std::string(kHeader) + "<extra a='1'><color rgb='1'/></extra><theme name='b'/>"));
	// The unknown key and its children get no onKeyRead; their closings still reach onKeyClosed.
	EXPECT_THAT(parser.events, testing::ElementsAre("unknown extra", "unknown color", "close color", "close extra",
	                                                "open theme name=b", "close theme"));
}

TEST(XMLParserTest, TextBetweenKeys) {
	LogCapture log;
	RecordingParser parser;
	parser.allowText();
	// A comment ends a text segment without being part of it, and no empty segment is reported
	// between it and color. The space after "three" is kept.
	ASSERT_TRUE(parseText(parser, std::string(kHeader) + "<theme name='a'>one &amp; two<!-- c --><color rgb='1'/>"
	                                                     "three </theme>"));
	EXPECT_THAT(parser.texts, testing::ElementsAre("one & two", "three "));

	RecordingParser bad;
	bad.allowText();
	EXPECT_FALSE(parseText(bad, std::string(kHeader) + "<theme name='a'>bad</theme>"));
	EXPECT_EQ(errorMessage(log), "Failed to process text segment.");
}

TEST(XMLParserTest, ParseRunsAgainOnTheSameInput) {
	LogCapture log;
	RecordingParser parser;
	EXPECT_FALSE(parser.parse()); // nothing loaded: no message
	EXPECT_TRUE(log.lines(LogMessageType::kError).empty());

	const std::string doc = std::string(kHeader) + "<theme name='a'><color rgb='1'/>";
	EXPECT_FALSE(parseText(parser, doc)); // ends with keys open
	// Held in a variable because parse reads its bytes again after parseText has returned.
	const std::string good = std::string(kHeader) + "<theme name='a'/>";
	ASSERT_TRUE(parseText(parser, good)); // the earlier stream is the caller's to delete: loadBuffer borrows
	ASSERT_TRUE(parser.parse());
	EXPECT_THAT(parser.events, testing::ElementsAre("open theme name=a", "close theme"));
	// Four parses but three cleanups: the one with nothing loaded returns before it. The layout is
	// built once and kept for later parses.
	EXPECT_EQ(parser.defineCount, 1);
	EXPECT_EQ(parser.cleanupCount, 3);
}

TEST(XMLParserTest, LoadsFilesByPathAndNode) {
	TestSupport::FsLogCapture log;
	TestSupport::TempTree dir;
	dir.file("theme.stx", std::string(kHeader) + "<theme name='file'>\n<bogus/></theme>");

	SearchMan.addDirectory("xml-files", TestSupport::pathOf(dir.root()));
	RecordingParser byPath;
	EXPECT_FALSE(byPath.loadFile(Common::Path("nothing.stx")));
	// The earlier failed load leaves the parser usable. The file is found in another letter case,
	// and once loaded it no longer needs the search path, so the directory can be removed before
	// parse.
	ASSERT_TRUE(byPath.loadFile(Common::Path("THEME.STX")));
	SearchMan.remove("xml-files");
	EXPECT_FALSE(byPath.parse());

	RecordingParser byNode;
	ASSERT_TRUE(byNode.loadFile(Common::FSNode(TestSupport::pathOf(dir.path("theme.stx")))));
	EXPECT_FALSE(byNode.parse());
	EXPECT_THAT(byNode.events, testing::ElementsAre("open theme name=file"));
}

TEST(XMLParserTest, ParseIntegerList) {
	RecordingParser parser;
	int a = -7, b = -7, c = -7, d = -7;
	EXPECT_TRUE(parser.parseIntegerList("1, 2 ,3", 3, &a, &b, &c));
	EXPECT_EQ(a, 1);
	EXPECT_EQ(b, 2);
	EXPECT_EQ(c, 3);
	EXPECT_TRUE(parser.parseIntegerList(Common::String(" -4,+5,\t6 "), 3, &a, &b, &c));
	EXPECT_EQ(a, -4);
	EXPECT_EQ(b, 5);
	EXPECT_EQ(c, 6);

	const struct {
		const char *text;
		int count;
		bool ok;
	} rows[] = {
	    {"1,2", 3, false},     // too few
	    {"1,2,3,4", 3, false}, // too many
	    {"1;2;3", 3, false},   {"1,2,3x", 3, false}, {"", 0, true},
	    {" ", 0, false},       {"", 1, true}, // a missing number reads as 0
	    {"12", 1, true},
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(row.text);
		// The pointers are variadic and count says how many are used, so passing four for a
		// smaller count is harmless. Passing fewer than count would read past the arguments.
		EXPECT_EQ(parser.parseIntegerList(row.text, row.count, &a, &b, &c, &d), row.ok);
	}
	// Set to 9 so that the 0 below must have been written by the call.
	a = 9;
	EXPECT_TRUE(parser.parseIntegerList("", 1, &a));
	EXPECT_EQ(a, 0);
}

// Documents that this parser accepts and that plain XML tools read too.
const char *const kWellFormedCorpus[] = {
    "<?xml version=\"1.0\"?>\n<theme name=\"plain\"/>\n",
    "<?xml version='1.0' encoding='UTF-8'?>\r\n<!-- c -->\r\n<theme name='a &amp; b' version=\"&lt;2&gt;\">\r\n"
    "  <color rgb='1 2 3'/>\r\n  <group id=\"g\">\r\n    <group id='h'><color rgb=\"&quot;x&quot;\"/></group>\r\n"
    "  </group>\r\n</theme>\r\n",
    "<?xml version=\"1.0\"?><THEME Name=\"caps\"><Color RGB=\"it's\"/><color rgb='say \"hi\"'></color></THEME>",
};

// Both tools must accept what we accept; Python's element events must match our callbacks.
TEST(XMLParserTest, AcceptedDocumentsAgreeWithXmllintAndPython) {
	// CI has both; elsewhere either one makes the check.
	const bool haveXmllint = TestSupport::requireTool("xmllint");
	const bool havePython = TestSupport::requireTool("python3");
	if (!haveXmllint && !havePython)
		GTEST_SKIP() << "neither xmllint nor python3 installed";
	// Prints lines in the form RecordingParser uses: a self-closed element gives both a start and
	// an end, attributes are sorted, and the declaration and comments give no event.
	const char *script =
	    "import sys, xml.etree.ElementTree as ET\n"
	    "for ev, el in ET.iterparse(sys.argv[1], events=('start', 'end')):\n"
	    "    if ev == 'start':\n"
	    "        print(' '.join(['open ' + el.tag] + sorted(k + '=' + v for k, v in el.attrib.items())))\n"
	    "    else:\n"
	    "        print('close ' + el.tag)\n";
	TestSupport::TempFile scriptFile(script, ".py");
	for (const char *doc : kWellFormedCorpus) {
		SCOPED_TRACE(doc);
		LogCapture log;
		RecordingParser parser;
		ASSERT_TRUE(parseText(parser, doc)) << errorMessage(log);
		TestSupport::TempFile file(doc, ".xml");
		const std::string path = TestSupport::shellQuote(file.path());
		if (haveXmllint) {
			EXPECT_EQ(TestSupport::runTool("xmllint --noout " + path + " 2>&1"), 0);
		}
		if (havePython) {
			std::string out;
			// The exit status is checked first, since a script that stopped midway would leave
			// only part of the output to compare.
			ASSERT_EQ(TestSupport::runTool("python3 " + TestSupport::shellQuote(scriptFile.path()) + " " + path, &out),
			          0);
			EXPECT_EQ(parser.events, TestSupport::splitLines(out));
		}
	}
}

} // namespace
