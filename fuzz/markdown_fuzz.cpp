// Renders the input as markdown with every callback present and the extensions its first
// byte chooses, writing a little HTML-like text so that the buffers grow.
#include "common/formats/markdown.h"

#include <cstring>

namespace {

using Common::SDDataBuffer;

// A null buffer adds nothing, so callbacks can hand over optional parts, such as a code block's
// language or a link's title, without checking them first.
void put(SDDataBuffer *ob, const SDDataBuffer *text) {
	if (text)
		Common::sd_bufput(ob, text->data, text->size);
}
// The brackets are written even when the text is null or empty, so each call adds at least two
// bytes to the output.
void block(SDDataBuffer *ob, const SDDataBuffer *text, void *) {
	Common::sd_bufputc(ob, '<');
	put(ob, text);
	Common::sd_bufputc(ob, '>');
}
void blockFlags(SDDataBuffer *ob, const SDDataBuffer *text, int, void *) {
	block(ob, text, nullptr);
}
// The nonzero result tells the renderer that the span was handled; on zero it would fall back to
// treating the markup as ordinary text.
int span(SDDataBuffer *ob, const SDDataBuffer *text, void *) {
	block(ob, text, nullptr);
	return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size) {
	Common::SDCallbacks cb;
	// Zeroing first leaves null, not garbage, in any callback that is not assigned below.
	memset(&cb, 0, sizeof(cb));
	cb.blockcode = [](SDDataBuffer *ob, const SDDataBuffer *text, const SDDataBuffer *lang, void *) {
		put(ob, lang);
		put(ob, text);
	};
	cb.blockquote = block;
	cb.blockhtml = block;
	cb.header = blockFlags;
	cb.hrule = [](SDDataBuffer *ob, void *) { Common::sd_bufputs(ob, "<hr>"); };
	cb.list_start = [](SDDataBuffer *, const SDDataBuffer *, int, void *) {};
	cb.list = blockFlags;
	cb.listitem = blockFlags;
	cb.paragraph = block;
	cb.table = [](SDDataBuffer *ob, const SDDataBuffer *header, const SDDataBuffer *body, void *) {
		put(ob, header);
		put(ob, body);
	};
	cb.table_row = block;
	cb.table_cell = blockFlags;
	cb.autolink = [](SDDataBuffer *ob, const SDDataBuffer *link, int, void *) {
		put(ob, link);
		return 1;
	};
	cb.codespan = span;
	cb.double_emphasis = span;
	cb.emphasis = span;
	cb.image = [](SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *alt,
	              void *) {
		put(ob, link);
		put(ob, title);
		put(ob, alt);
		return 1;
	};
	cb.linebreak = [](SDDataBuffer *ob, void *) {
		Common::sd_bufputc(ob, '\n');
		return 1;
	};
	cb.link = [](SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *content,
	             void *) {
		put(ob, link);
		put(ob, title);
		put(ob, content);
		return 1;
	};
	cb.raw_html_tag = span;
	cb.triple_emphasis = span;
	cb.strikethrough = span;
	cb.superscript = span;
	cb.entity = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) { put(ob, text); };
	cb.normal_text = [](SDDataBuffer *ob, const SDDataBuffer *text, void *) { put(ob, text); };

	// One byte reaches only bits 0 to 7, so bit 0 is copied to bit 8 as well: 0x02 stays 0x02, but
	// 0x23 becomes 0x123. Empty input gives 0 without reading a byte.
	const uint32 extensions = size ? (input[0] | (input[0] & 1) << 8) : 0;
	Common::SDMarkdown md(extensions, 16, &cb, nullptr);
	// The first byte is still part of the document: a leading '#' (0x23) both selects extensions
	// 0x123 and can open a header.
	md.render(input, size);
	return 0;
}
