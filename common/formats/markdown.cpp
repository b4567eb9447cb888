// The renderer: its handlers per active character, and one render pass over a document.
#include "common/formats/markdown/parser.h"

namespace Common {

// Sets up a Markdown renderer and runs it over a document in two passes. The constructor copies
// the callback table and derives from it and the extension flags which bytes are active in span
// text. A render first takes out the link reference definitions while copying the other lines,
// with uniform newlines, into a buffer, then parses that buffer into the output. References last
// for one render, the work buffer stacks as long as the object.
SDMarkdown::SDMarkdown(uint32 extensions, size_t max_nesting, const SDCallbacks *callbacks, void *opaque)
    : _opaque(opaque), _max_ref_id_len(0), _ext_flags(extensions), _max_nesting(max_nesting), _in_link_body(0),
      _inline_frame(nullptr), _block_frame(nullptr) {
	assert(max_nesting > 0 && callbacks);

	memcpy(&_cb, callbacks, sizeof(SDCallbacks));
	SDParser::stackInit(&_work_bufs[kBufferBlock], 4);
	SDParser::stackInit(&_work_bufs[kBufferSpan], 8);
	memset(_refs, 0, sizeof(_refs));
	memset(_active_char, 0, 256);

	// Without any of the three emphasis callbacks '*' and '_' stay inactive, and so does '~', even
	// with the strikethrough extension on.
	if (_cb.emphasis || _cb.double_emphasis || _cb.triple_emphasis) {
		_active_char[(uint8)'*'] = MD_CHAR_EMPHASIS;
		_active_char[(uint8)'_'] = MD_CHAR_EMPHASIS;
		if (extensions & kSDExtStrikethrough)
			_active_char[(uint8)'~'] = MD_CHAR_EMPHASIS;
	}
	if (_cb.codespan)
		_active_char[(uint8)'`'] = MD_CHAR_CODESPAN;
	if (_cb.linebreak)
		_active_char[(uint8)'\n'] = MD_CHAR_LINEBREAK;
	if (_cb.image || _cb.link)
		_active_char[(uint8)'['] = MD_CHAR_LINK;

	_active_char[(uint8)'<'] = MD_CHAR_LANGLE;
	_active_char[(uint8)'\\'] = MD_CHAR_ESCAPE;
	_active_char[(uint8)'&'] = MD_CHAR_ENTITITY;

	if (extensions & kSDExtAutolink) {
		_active_char[(uint8)':'] = MD_CHAR_AUTOLINK_URL;
		_active_char[(uint8)'@'] = MD_CHAR_AUTOLINK_EMAIL;
		_active_char[(uint8)'w'] = MD_CHAR_AUTOLINK_WWW;
	}
	if (extensions & kSDExtSuperscript)
		_active_char[(uint8)'^'] = MD_CHAR_SUPERSCRIPT;
}

SDMarkdown::~SDMarkdown() {
	for (int t = 0; t < 2; ++t) {
		// Goes up to asize, not size: after a render size is back at 0 while the slots can still
		// hold buffers.
		for (size_t i = 0; i < _work_bufs[t].asize; ++i)
			sd_bufrelease((SDDataBuffer *)_work_bufs[t].item[i]);
		free(_work_bufs[t].item);
	}
	freeRefs();
}

void SDMarkdown::freeRefs() {
	for (int i = 0; i < kRefTableSize; ++i) {
		LinkRef *r = _refs[i];
		while (r) {
			// Read before free(r), which takes the pointer to the rest of the chain with it.
			LinkRef *next = r->next;
			sd_bufrelease(r->link);
			sd_bufrelease(r->title);
			free(r);
			r = next;
		}
		_refs[i] = nullptr;
	}
	_max_ref_id_len = 0;
}

void SDMarkdown::version(int *major, int *minor, int *revision) {
	*major = kVersionMajor;
	*minor = kVersionMinor;
	*revision = kVersionRevision;
}

String SDMarkdown::render(const byte *document, size_t doc_size) {
	static const uint8 UTF8_BOM[] = {0xEF, 0xBB, 0xBF};

	SDDataBuffer *text = sd_bufnew(64);
	if (!text)
		return String();

	// Preallocate enough space for our buffer to avoid expanding while copying
	sd_bufgrow(text, doc_size);

	freeRefs();

	// first pass: looking for references, copying everything else
	size_t beg = 0, end;
	if (doc_size >= 3 && memcmp(document, UTF8_BOM, 3) == 0)
		beg += 3;

	while (beg < doc_size) {
		// Definitions are left out of text; gathering them all before any parsing lets a link use
		// one that stands further down.
		if (SDParser::isRef(this, document, beg, doc_size, &end, true)) {
			beg = end;
		} else {
			// skipping to the next line
			end = beg;
			while (end < doc_size && document[end] != '\n' && document[end] != '\r')
				end++;

			// adding the line body if present
			if (end > beg)
				SDParser::expandTabs(text, document + beg, end - beg);

			// Each line ending becomes one '\n': in "\r\n" the '\r' adds nothing, while a '\r'
			// before any other byte adds its own. A '\r' that ends the document adds none here;
			// the check before parseBlock supplies a missing final newline.
			while (end < doc_size && (document[end] == '\n' || document[end] == '\r')) {
				// add one \n per newline
				if (document[end] == '\n' || (end + 1 < doc_size && document[end + 1] != '\n'))
					sd_bufputc(text, '\n');
				end++;
			}
			beg = end;
		}
	}

	SDDataBuffer *ob = sd_bufnew(1024);
	if (!ob) {
		sd_bufrelease(text);
		freeRefs();
		return String();
	}
	// pre-grow the output buffer to minimize allocations
	sd_bufgrow(ob, text->size + (text->size >> 1));

	// second pass: actual rendering
	if (_cb.doc_header)
		_cb.doc_header(ob, _opaque);

	if (text->size) {
		// adding a final newline if not already present
		if (text->data[text->size - 1] != '\n' && text->data[text->size - 1] != '\r')
			sd_bufputc(text, '\n');
		SDParser::parseBlock(this, ob, text->data, text->size);
	}

	if (_cb.doc_footer)
		_cb.doc_footer(ob, _opaque);

	sd_bufrelease(text);
	freeRefs();

	// Every work buffer taken while parsing must be back by now, so a forgotten popbuf shows up
	// here.
	assert(_work_bufs[kBufferSpan].size == 0);
	assert(_work_bufs[kBufferBlock].size == 0);

	String result(ob->data ? (const char *)ob->data : "", (uint32)ob->size);
	sd_bufrelease(ob);
	return result;
}

} // namespace Common
