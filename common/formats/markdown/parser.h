#ifndef COMMON_FORMATS_MARKDOWN_PARSER_H
#define COMMON_FORMATS_MARKDOWN_PARSER_H

// The parser behind SDMarkdown, shared by its sources: buffers, block parsing, span parsing and
// automatic links. Not for use outside them.

#include "common/array.h"
#include "common/formats/markdown.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace Common {

struct SDMarkdown::LinkRef {
	uint32 id;
	size_t idLen;
	SDDataBuffer *link;
	SDDataBuffer *title;
	LinkRef *next;
};

// Results of forward scans over one span text. Each memo holds a scan that reached the end
// of the text: a later scan of the same kind from further on cannot do better.
struct SDMarkdown::InlineFrame {
	const uint8 *base;
	size_t size;
	bool bracketsDone;
	Array<size_t> bracketPos;   // every '[' of the text, in order
	Array<size_t> bracketMatch; // its closing ']', or size when none
	size_t bracketCursor;
	size_t failedLinkScan; // an inline link target without its ')' from here
	size_t failedTitleScan[2];
	size_t failedRefScan;  // no ']' from here
	size_t failedTagScan;  // no '>' from here
	size_t failedAutoScan; // an autolink without its end from here
	size_t failedSupScan;
	// Per emphasis form (1 to 3 characters) and character ('*', '_', '~'): a search for the
	// closing characters that ran to the end, with the stretches its walk jumped over (code
	// spans, bracketed parts). A later search that starts on a position the failed walk
	// stood on would retrace it and fail the same way.
	struct EmphMemo {
		size_t firstVisited;
		Array<size_t> skipStart, skipEnd;
		size_t cursor;
		size_t lastQuery;
	} emph[3][3];
};

// Per block text: where a closing HTML tag was sought in vain.
struct SDMarkdown::BlockFrame {
	const uint8 *failedHtml[32][2];
};

enum { kBufferBlock = 0, kBufferSpan = 1 };

enum MarkdownChar {
	MD_CHAR_NONE = 0,
	MD_CHAR_EMPHASIS,
	MD_CHAR_CODESPAN,
	MD_CHAR_LINEBREAK,
	MD_CHAR_LINK,
	MD_CHAR_LANGLE,
	MD_CHAR_ESCAPE,
	MD_CHAR_ENTITITY,
	MD_CHAR_AUTOLINK_URL,
	MD_CHAR_AUTOLINK_EMAIL,
	MD_CHAR_AUTOLINK_WWW,
	MD_CHAR_SUPERSCRIPT
};

const size_t kNoScan = (size_t)-1;

// Block tags that may open an HTML block, in one list for the memo's index.
const char *const kBlockTags[] = {
    "blockquote", "del",    "div", "dl",   "fieldset", "figure", "form", "h1",  "h2",     "h3",    "h4",    "h5",
    "h6",         "iframe", "ins", "math", "noscript", "ol",     "p",    "pre", "script", "style", "table", "ul",
};
const int kBlockTagCount = (int)(sizeof(kBlockTags) / sizeof(kBlockTags[0]));

inline bool isAsciiAlnum(uint8 c) {
	return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isAsciiAlpha(uint8 c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isAsciiDigit(uint8 c) {
	return c >= '0' && c <= '9';
}
inline bool isAsciiSpace(uint8 c) {
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isAsciiPunct(uint8 c) {
	return c >= 0x21 && c <= 0x7E && !isAsciiAlnum(c);
}
// The parser's own notion of white space between words.
inline bool isSpaceOrNewline(uint8 c) {
	return c == ' ' || c == '\n';
}
inline uint8 lowerAscii(uint8 c) {
	return (c >= 'A' && c <= 'Z') ? (uint8)(c - 'A' + 'a') : c;
}
// A byte among chars; NUL never is.
inline bool inSet(uint8 c, const char *chars) {
	return c != 0 && strchr(chars, c) != nullptr;
}

inline bool equalsIgnoreCaseN(const uint8 *a, const char *b, size_t n) {
	for (size_t i = 0; i < n; ++i)
		if (lowerAscii(a[i]) != lowerAscii((uint8)b[i]))
			return false;
	return true;
}

inline uint32 hashLinkRef(const uint8 *link, size_t size) {
	uint32 hash = 0;
	for (size_t i = 0; i < size; ++i)
		hash = lowerAscii(link[i]) + (hash << 6) + (hash << 16) - hash; // hash * 65599 + byte
	return hash;
}

inline SDDataBuffer makeView(const uint8 *data, size_t size) {
	SDDataBuffer b;
	b.data = const_cast<uint8 *>(data);
	b.size = size;
	b.asize = 0;
	b.unit = 0;
	return b;
}

struct SDParser {
	typedef SDMarkdown R;

	// --- work buffers ---
	static SDDataBuffer *newbuf(R *rndr, int type);
	static void popbuf(R *rndr, int type) { rndr->_work_bufs[type].size--; }
	static bool nestingExceeded(const R *rndr);
	static void stackInit(R::Stack *st, size_t initial);

	// --- references ---
	static R::LinkRef *findLinkRef(R *rndr, const uint8 *name, size_t length);
	static R::LinkRef *addLinkRef(R *rndr, const uint8 *name, size_t nameSize);
	// A reference definition line: "[id]: link" with an optional title. Returns the end.
	static bool isRef(R *rndr, const uint8 *data, size_t beg, size_t end, size_t *last, bool store);
	static void expandTabs(SDDataBuffer *ob, const uint8 *line, size_t size);

	// --- spans ---
	static size_t callHandler(R *rndr, int action, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size);
	static void parseInline(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	// The stretches of the text that one search for closing characters jumped over.
	struct EmphWalk {
		Array<size_t> skipStart, skipEnd;
		void skip(size_t from, size_t to) {
			if (to > from) {
				skipStart.push_back(from);
				skipEnd.push_back(to);
			}
		}
	};
	static int emphCharIndex(uint8 c) { return c == '*' ? 0 : c == '_' ? 1 : 2; }
	// Whether a search of this form that starts its walk at pos is known to fail.
	static bool emphKnownToFail(R *rndr, int form, uint8 c, const uint8 *pos);
	static void emphFailed(R *rndr, int form, uint8 c, const uint8 *firstVisited, EmphWalk &walk);
	// The position of the closing character c, skipping code spans and links; 0 when none.
	// The walk records (in frame positions, base being data's) what it jumps over.
	static size_t findEmphChar(const uint8 *data, size_t size, uint8 c, EmphWalk &walk, size_t base);
	static size_t parseEmph1(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c);
	static size_t parseEmph2(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c);
	// data comes after three opening characters: data[-3..-1] are readable.
	static size_t parseEmph3(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c);
	static size_t charEmphasis(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size);
	static size_t charLinebreak(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset);
	static size_t charCodespan(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	static size_t charEscape(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	static size_t charEntity(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	static size_t framePos(const R *rndr, const uint8 *p) { return (size_t)(p - rndr->_inline_frame->base); }
	// Whether a '@'-address follows: letters, digits and "-._" with one '@' up to '>'.
	static size_t isMailAutolink(const uint8 *data, size_t size);
	// The length of the tag at data, with the kind of autolink it is (0 for none).
	static size_t tagLength(R *rndr, const uint8 *data, size_t size, int *autolink);
	static void unescapeText(SDDataBuffer *ob, const SDDataBuffer *src);
	static size_t charLangleTag(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	// Every '[' of the frame with the ']' that ends a bracket count started there, in one
	// pass: the count ignores brackets right after a backslash, so a '[' that itself
	// follows one ends where its enclosing bracket does.
	static void matchBrackets(R::InlineFrame *frame);
	// The ']' that closes the '[' at data, or 0 when none.
	static size_t closingBracket(R *rndr, const uint8 *data);
	// The reference named by the link text (its line feeds read as spaces), or null.
	static R::LinkRef *findRefByText(R *rndr, const uint8 *data, size_t txt_e);
	static size_t charLink(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size);
	static size_t charSuperscript(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);

	// --- automatic links ---
	static bool autolinkIsSafe(const uint8 *link, size_t link_len);
	static size_t autolinkDelim(const uint8 *data, size_t link_end);
	static size_t checkDomain(const uint8 *data, size_t size);
	static size_t autolinkWww(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind, size_t size);
	static size_t autolinkEmail(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind,
	                            size_t size);
	static size_t autolinkUrl(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind, size_t size);
	static void takeBack(SDDataBuffer *ob, size_t rewind) { ob->size = rewind > ob->size ? 0 : ob->size - rewind; }
	// The handler of the three automatic links; kind is the active character's MD_CHAR_AUTOLINK_*.
	static size_t charAutolink(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size, int kind);

	// --- blocks ---
	// The length of an empty line (with its line feed), or 0.
	static size_t isEmpty(const uint8 *data, size_t size);
	static bool isHrule(const uint8 *data, size_t size);
	// The length of an opening fence (up to 3 spaces, 3+ of '`' or '~'), or 0.
	static size_t prefixCodefence(const uint8 *data, size_t size);
	// A fence line with its language (empty when none); the length of the line, or 0.
	static size_t isCodefence(const uint8 *data, size_t size, SDDataBuffer *syntax);
	static bool isAtxHeader(R *rndr, const uint8 *data, size_t size);
	// 1 for a line of '=', 2 for a line of '-', else 0.
	static int isHeaderline(const uint8 *data, size_t size);
	static bool isNextHeaderline(const uint8 *data, size_t size);
	static size_t prefixQuote(const uint8 *data, size_t size);
	static size_t prefixCode(const uint8 *data, size_t size);
	static size_t prefixOli(const uint8 *data, size_t size);
	static size_t prefixUli(const uint8 *data, size_t size);
	static size_t parseBlockquote(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	static size_t parseParagraph(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	static size_t parseFencedcode(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	static size_t parseBlockcode(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	// One list item with its continuation lines.
	static size_t parseListitem(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, int *flags);
	static size_t parseList(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, int flags);
	static size_t parseAtxheader(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	// The block tag at data (the name up to its length), or -1.
	static int findBlockTag(const uint8 *str, size_t len);
	// data at "</": the length of the closing tag with the rest of its line and the empty
	// line after it, or 0.
	static size_t htmlblockEndTag(const char *tag, size_t tag_len, const uint8 *data, size_t size);
	static size_t htmlblockEnd(R *rndr, int tagIndex, const uint8 *data, size_t size, bool start_of_line);
	static size_t parseHtmlblock(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, bool do_render);
	static void parseTableRow(R *rndr, SDDataBuffer *ob, const uint8 *data, size_t size, size_t columns,
	                          const int *col_data, int header_flag, size_t *cellBudget);
	static size_t parseTableHeader(R *rndr, SDDataBuffer *ob, const uint8 *data, size_t size, size_t *columns,
	                               Array<int> &column_data, size_t *cellBudget);
	static size_t parseTable(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
	static void parseBlock(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size);
};

} // namespace Common

#endif
