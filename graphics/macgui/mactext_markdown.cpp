// Markdown in the rich text view: the reader's rendering callbacks write each element as
// plain text with the canvas's inline formatting codes.
#include "common/debug.h"
#include "common/formats/markdown.h"
#include "common/list.h"
#include "common/textconsole.h"
#include "graphics/macgui/mactext.h"

#include <algorithm>

namespace Graphics {

namespace {

using Common::SDDataBuffer;

struct MarkdownState {
	// A stack with the innermost list last. Ordered lists hold their next number, the others -1.
	// Nested lists have their own entry, so the outer count goes on afterwards.
	Common::List<int> listNumbers;
	uint32 linkRed = 0, linkGreen = 0, linkBlue = 0xff;
};

// The code prefix U+0001 U+000E in UTF-8.
const char kPrefix[] = "\001\016";

// Copies by the buffer's size and doesn't look for a terminating zero; a missing buffer gives an
// empty string.
Common::String text(const SDDataBuffer *b) {
	if (!b || !b->data)
		return Common::String();
	return Common::String((const char *)b->data, (uint32)b->size);
}

// The returned pointer points into keep, which must live as long as the pointer is used. Callers
// that show several buffers in one message therefore need a separate string for each.
const char *show(const SDDataBuffer *b, Common::String &keep) {
	if (!b)
		return "(null)";
	keep = text(b);
	return keep.c_str();
}

void put(SDDataBuffer *ob, const Common::String &s) {
	Common::sd_bufput(ob, s.c_str(), s.size());
}
void putBuf(SDDataBuffer *ob, const SDDataBuffer *b) {
	// Absent parts, such as a table without a header, are skipped here, so callers needn't check
	// them.
	if (b && b->data)
		Common::sd_bufput(ob, b->data, b->size);
}
void putCode(SDDataBuffer *ob, const Common::String &code) {
	Common::sd_bufputs(ob, kPrefix);
	put(ob, code);
}

// A length-prefixed field: two hex digits hold at most 255 characters, so longer texts are
// cut to that many.
Common::String field(const Common::String &utf8) {
	// The length counts characters, not UTF-8 bytes, so the text is decoded first. "* " becomes
	// "02* ", and a text of 300 characters is cut to 255 with the prefix "ff".
	Common::U32String u(utf8);
	if (u.size() > 255)
		u = u.substr(0, 255);
	return Common::String::format("%02x", (uint)u.size()) + u.encode();
}

// The pointer is the one setMarkdownText hands to the reader, so the callbacks share one state for
// each rendering.
MarkdownState *state(void *opaque) {
	return (MarkdownState *)opaque;
}

void render_blockcode(SDDataBuffer *ob, const SDDataBuffer *t, const SDDataBuffer *lang, void *) {
	Common::String a, b;
	debug(1, "render_blockcode(%s, %s)", show(t, a), show(lang, b));
	if (!t)
		return;
	Common::sd_bufputc(ob, '\n');
	putCode(ob, "+0001");
	// The codes come in pairs around the text, and the closing ones follow in reverse order; lang
	// is just logged.
	putCode(ob, Common::String::format("t%04x", 4));
	putBuf(ob, t);
	putCode(ob, "tffff");
	Common::sd_bufputc(ob, '\n');
	putCode(ob, "-0001");
}

void render_blockquote(SDDataBuffer *, const SDDataBuffer *t, void *) {
	Common::String a;
	warning("STUB: render_blockquote(%s)", show(t, a));
}

void render_blockhtml(SDDataBuffer *, const SDDataBuffer *t, void *) {
	Common::String a;
	warning("STUB: render_blockhtml(%s)", show(t, a));
}

void render_header(SDDataBuffer *ob, const SDDataBuffer *t, int level, void *) {
	Common::String a;
	debug(1, "render_header(%s)", show(t, a));
	if (!t)
		return;
	// The level fills one hex digit, so level 2 gives "+0020". The closing code is the same for
	// every level.
	putCode(ob, Common::String::format("+00%01x0", (uint)level & 0xf));
	putBuf(ob, t);
	putCode(ob, "-00f0");
	Common::sd_bufputc(ob, '\n');
}

void render_hrule(SDDataBuffer *, void *) {
	warning("STUB: render_hrule()");
}

void render_list_start(SDDataBuffer *ob, const SDDataBuffer *t, int flags, void *opaque) {
	Common::String a;
	debug(1, "render_list_start(%s, %d)", show(t, a), flags);
	// The entry has to exist before the items of the list are rendered, as render_listitem takes
	// its number from it; render_list removes it again.
	state(opaque)->listNumbers.push_back((flags & Common::kSDListOrdered) ? 1 : -1);
	putCode(ob, "+0001");
}

void render_list(SDDataBuffer *ob, const SDDataBuffer *t, int flags, void *opaque) {
	Common::String a;
	debug(1, "render_list(%s, %d)", show(t, a), flags);
	MarkdownState *s = state(opaque);
	// The check keeps an end without a matching start from popping an empty list.
	if (!s->listNumbers.empty())
		s->listNumbers.pop_back();
	putBuf(ob, t);
	Common::sd_bufputc(ob, '\n');
	putCode(ob, "-0001");
}

void render_listitem(SDDataBuffer *ob, const SDDataBuffer *t, int flags, void *opaque) {
	Common::String a;
	debug(1, "render_listitem(%s, %d)", show(t, a), flags);
	MarkdownState *s = state(opaque);
	Common::String bullet = "* ";
	// back() is incremented in place, so successive items get "1. ", "2. " and so on.
	if ((flags & Common::kSDListOrdered) && !s->listNumbers.empty())
		bullet = Common::String::format("%d. ", s->listNumbers.back()++);
	// The bullet is written twice: as a field of the code and then as ordinary text. The first
	// item of an ordered list starts with "*031. " after the prefix, followed by "1. ".
	putCode(ob, "*" + field(bullet));
	put(ob, bullet);
	putBuf(ob, t);
}

void render_paragraph(SDDataBuffer *ob, const SDDataBuffer *t, void *) {
	Common::String a;
	debug(1, "render_paragraph(%s)", show(t, a));
	if (!t)
		return;
	putBuf(ob, t);
	// Two line breaks end the paragraph and leave an empty line after it.
	Common::sd_bufputs(ob, "\n\n");
}

void render_table(SDDataBuffer *ob, const SDDataBuffer *header, const SDDataBuffer *body, void *) {
	Common::String a, b;
	debug(1, "render_table(%s, %s)", show(header, a), show(body, b));
	if (!body)
		return;
	// Header and body arrive already rendered, with their row and cell codes inside; this adds the
	// codes that mark the two sections and the end of the table.
	putCode(ob, "Th");
	putBuf(ob, header);
	putCode(ob, "Tb");
	putBuf(ob, body);
	putCode(ob, "TB");
}

void render_table_row(SDDataBuffer *ob, const SDDataBuffer *t, void *) {
	Common::String a;
	debug(1, "render_table_row(%s)", show(t, a));
	if (!t)
		return;
	putCode(ob, "Tr");
	putBuf(ob, t);
	Common::sd_bufputc(ob, '\n');
}

void render_table_cell(SDDataBuffer *ob, const SDDataBuffer *t, int flags, void *) {
	Common::String a;
	debug(1, "render_table_cell(%s), flags: %d", show(t, a), flags);
	if (!t)
		return;
	int align = 2;
	if (flags == 2)
		align = 5;
	else if (flags == 3)
		align = 3;
	putCode(ob, Common::String::format("Tc%02x", align));
	// A header cell gets the same pair of codes, "+0100" and "-0100", that render_double_emphasis
	// writes.
	if (flags & Common::kSDTableHeader) {
		putCode(ob, Common::String::format("+%02x00", 1));
		putBuf(ob, t);
		putCode(ob, Common::String::format("-%02x00", 1));
	} else {
		putBuf(ob, t);
	}
	putCode(ob, "TC");
}

int render_autolink(SDDataBuffer *, const SDDataBuffer *link, int, void *) {
	if (!link)
		return 0;
	Common::String a;
	warning("STUB: render_autolink(%s)", show(link, a));
	return 1;
}

int render_codespan(SDDataBuffer *ob, const SDDataBuffer *t, void *) {
	Common::String a;
	debug(1, "render_codespan(%s)", show(t, a));
	if (!t)
		return 0;
	putCode(ob, Common::String::format("t%04x", 4));
	putBuf(ob, t);
	putCode(ob, "tffff");
	return 1;
}

// Shared by the two emphasis callbacks, which differ in the style number: 1 gives "+0100" and
// "-0100", 2 gives "+0200" and "-0200". For empty text it writes nothing and returns 0.
int emphasis(SDDataBuffer *ob, const SDDataBuffer *t, int style) {
	if (!t || !t->size)
		return 0;
	putCode(ob, Common::String::format("+%02x00", style));
	putBuf(ob, t);
	putCode(ob, Common::String::format("-%02x00", style));
	return 1;
}

int render_double_emphasis(SDDataBuffer *ob, const SDDataBuffer *t, void *) {
	Common::String a;
	debug(1, "render_double_emphasis(%s)", show(t, a));
	return emphasis(ob, t, 1);
}

int render_emphasis(SDDataBuffer *ob, const SDDataBuffer *t, void *) {
	Common::String a;
	debug(1, "render_emphasis(%s)", show(t, a));
	return emphasis(ob, t, 2);
}

int render_image(SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *alt,
                 void *) {
	Common::String a, b, c;
	debug(1, "render_image(%s, %s, %s, %s)", show(link, a), show(title, b), show(alt, c), "(null)");
	if (!link)
		return 0;
	// An absent text still needs its empty field "00", because the fields are told apart by their
	// order: link, alt, title, size. A link "a.png" without the others gives "i5005a.png000000",
	// where 50 is 80 in hex.
	auto optional = [](const SDDataBuffer *buf) { return buf ? field(text(buf)) : Common::String("00"); };
	// The reader gives no size text: the image takes its percent of the width.
	putCode(ob, Common::String::format("i%02x", 80) + field(text(link)) + optional(alt) + optional(title) + "00");
	Common::sd_bufputc(ob, '\n');
	return 1;
}

int render_linebreak(SDDataBuffer *ob, void *) {
	debug(1, "render_linebreak()");
	Common::sd_bufputc(ob, '\n');
	return 1;
}

int render_link(SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *content,
                void *opaque) {
	Common::String a, b, c;
	debug(1, "render_link(%s, %s, %s)", show(link, a), show(title, b), show(content, c));
	if (!link)
		return 0;
	const MarkdownState *s = state(opaque);
	// Three codes are opened here, for style, colour and target, and closed below in reverse
	// order.
	putCode(ob, Common::String::format("+%02x00", 4));
	// Each colour part takes four hex digits, so the default blue gives "[0000000000ff".
	putCode(ob, Common::String::format("[%04x%04x%04x", s->linkRed, s->linkGreen, s->linkBlue));
	putCode(ob, "l" + field(text(link)));
	// A link without content shows its target as the text.
	if (content && content->size)
		putBuf(ob, content);
	else
		putBuf(ob, link);
	// An empty target field ends the link.
	putCode(ob, "l00");
	putCode(ob, "]");
	putCode(ob, Common::String::format("-%02x00", 4));
	return 1;
}

int render_raw_html_tag(SDDataBuffer *ob, const SDDataBuffer *t, void *) {
	Common::String a;
	debug(1, "render_raw_html_tag(%s)", show(t, a));
	if (!t)
		return 0;
	// The tag isn't interpreted; it appears in the text as written.
	putBuf(ob, t);
	return 1;
}

int stubSpan(const char *name, const SDDataBuffer *t) {
	if (!t)
		return 0;
	Common::String a;
	warning("STUB: %s(%s)", name, show(t, a));
	return 1;
}

int render_triple_emphasis(SDDataBuffer *, const SDDataBuffer *t, void *) {
	return stubSpan("render_triple_emphasis", t);
}
int render_strikethrough(SDDataBuffer *, const SDDataBuffer *t, void *) {
	return stubSpan("render_strikethrough", t);
}
int render_superscript(SDDataBuffer *, const SDDataBuffer *t, void *) {
	return stubSpan("render_superscript", t);
}

} // namespace

// The text makes a round trip through UTF-8, which the reader works on, and setText then receives
// plain text with formatting codes to parse.
void MacText::setMarkdownText(const Common::U32String &str) {
	MarkdownState mdState;
	mdState.linkRed = _linkRed;
	mdState.linkGreen = _linkGreen;
	mdState.linkBlue = _linkBlue;
	// The callbacks are matched by position, so their order must follow the members of
	// SDCallbacks; the last four have no callback.
	Common::SDCallbacks cb = {render_blockcode,
	                          render_blockquote,
	                          render_blockhtml,
	                          render_header,
	                          render_hrule,
	                          render_list_start,
	                          render_list,
	                          render_listitem,
	                          render_paragraph,
	                          render_table,
	                          render_table_row,
	                          render_table_cell,
	                          render_autolink,
	                          render_codespan,
	                          render_double_emphasis,
	                          render_emphasis,
	                          render_image,
	                          render_linebreak,
	                          render_link,
	                          render_raw_html_tag,
	                          render_triple_emphasis,
	                          render_strikethrough,
	                          render_superscript,
	                          nullptr,
	                          nullptr,
	                          nullptr,
	                          nullptr};
	// The reader is given pointers to two locals. That holds because it is a local itself and the
	// rendering ends within this method.
	Common::SDMarkdown md(2, 16, &cb, &mdState);
	const Common::String utf8 = str.encode();
	const Common::String rendered = md.render((const byte *)utf8.c_str(), utf8.size());
	setText(Common::U32String(rendered));
}

} // namespace Graphics
