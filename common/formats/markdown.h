#ifndef COMMON_FORMATS_MARKDOWN_H
#define COMMON_FORMATS_MARKDOWN_H

// Common::SDMarkdown: a Markdown parser that drives a table of rendering callbacks. The
// parser decides the structure (headers, paragraphs, lists, quotes, code, tables,
// emphasis, links, images); the callbacks write each element into an output buffer.
// A missing block callback drops its element, a missing span callback leaves the
// construct as text.
//
// Every buffer is capped at 16 MiB (writes beyond are dropped), and nesting deeper than
// max_nesting is not rendered.

#include "common/str.h"
#include "common/types.h"

#include <cstddef>

namespace Common {

// A growable byte buffer; unit is the growth step.
struct SDDataBuffer {
	uint8 *data;
	size_t size;
	size_t asize;
	size_t unit;
};

enum { kSDBufferMaxSize = 16 * 1024 * 1024 };

SDDataBuffer *sd_bufnew(size_t unit);
// 0 on success; -1 (buffer unchanged) above the cap or when memory runs out.
int sd_bufgrow(SDDataBuffer *buf, size_t neosz);
void sd_bufput(SDDataBuffer *buf, const void *data, size_t len);
void sd_bufputs(SDDataBuffer *buf, const char *str);
void sd_bufputc(SDDataBuffer *buf, int c);
void sd_bufreset(SDDataBuffer *buf);
void sd_bufrelease(SDDataBuffer *buf);

enum SDExtensions {
	kSDExtNoIntraEmphasis = 1 << 0,
	kSDExtTables = 1 << 1,
	kSDExtFencedCode = 1 << 2,
	kSDExtAutolink = 1 << 3,
	kSDExtStrikethrough = 1 << 4,
	kSDExtSpaceHeaders = 1 << 6,
	kSDExtSuperscript = 1 << 7,
	kSDExtLaxSpacing = 1 << 8
};

enum SDListFlags {
	kSDListOrdered = 1,
	kSDListItemBlock = 2, // the item holds blocks
	kSDListItemEnd = 8    // the last item of its list
};

enum SDTableFlags {
	kSDTableAlignLeft = 1,
	kSDTableAlignRight = 2,
	kSDTableAlignCenter = 3,
	kSDTableAlignMask = 3,
	kSDTableHeader = 4
};

enum SDAutolinkType { kSDAutolinkNormal = 1, kSDAutolinkEmail = 2 };

struct SDCallbacks {
	// Blocks.
	void (*blockcode)(SDDataBuffer *ob, const SDDataBuffer *text, const SDDataBuffer *lang, void *opaque);
	void (*blockquote)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	void (*blockhtml)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	void (*header)(SDDataBuffer *ob, const SDDataBuffer *text, int level, void *opaque);
	void (*hrule)(SDDataBuffer *ob, void *opaque);
	void (*list_start)(SDDataBuffer *ob, const SDDataBuffer *text, int flags, void *opaque);
	void (*list)(SDDataBuffer *ob, const SDDataBuffer *text, int flags, void *opaque);
	void (*listitem)(SDDataBuffer *ob, const SDDataBuffer *text, int flags, void *opaque);
	void (*paragraph)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	void (*table)(SDDataBuffer *ob, const SDDataBuffer *header, const SDDataBuffer *body, void *opaque);
	void (*table_row)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	void (*table_cell)(SDDataBuffer *ob, const SDDataBuffer *text, int flags, void *opaque);

	// Spans: 0 means nothing was rendered and the construct stays text.
	int (*autolink)(SDDataBuffer *ob, const SDDataBuffer *link, int type, void *opaque);
	int (*codespan)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	int (*double_emphasis)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	int (*emphasis)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	int (*image)(SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *alt,
	             void *opaque);
	int (*linebreak)(SDDataBuffer *ob, void *opaque);
	int (*link)(SDDataBuffer *ob, const SDDataBuffer *link, const SDDataBuffer *title, const SDDataBuffer *content,
	            void *opaque);
	int (*raw_html_tag)(SDDataBuffer *ob, const SDDataBuffer *tag, void *opaque);
	int (*triple_emphasis)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	int (*strikethrough)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);
	int (*superscript)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);

	// Low level.
	void (*entity)(SDDataBuffer *ob, const SDDataBuffer *entity, void *opaque);
	void (*normal_text)(SDDataBuffer *ob, const SDDataBuffer *text, void *opaque);

	void (*doc_header)(SDDataBuffer *ob, void *opaque);
	void (*doc_footer)(SDDataBuffer *ob, void *opaque);
};

class SDMarkdown {
public:
	enum { kVersionMajor = 1, kVersionMinor = 16, kVersionRevision = 0 };

	SDMarkdown(uint32 extensions, size_t max_nesting, const SDCallbacks *callbacks, void *opaque);
	~SDMarkdown();

	SDMarkdown(const SDMarkdown &) = delete;
	SDMarkdown &operator=(const SDMarkdown &) = delete;

	// Empty when the document copy cannot be made.
	String render(const byte *data, size_t size);

	static void version(int *major, int *minor, int *revision);

private:
	friend struct SDParser;

	struct LinkRef;
	struct InlineFrame;
	struct BlockFrame;
	struct Stack {
		void **item;
		size_t size;
		size_t asize;
	};

	enum { kRefTableSize = 8 };

	SDCallbacks _cb;
	void *_opaque;
	LinkRef *_refs[kRefTableSize];
	size_t _max_ref_id_len; // longer texts cannot name a reference
	uint8 _active_char[256];
	Stack _work_bufs[2];
	uint32 _ext_flags;
	size_t _max_nesting;
	int _in_link_body;
	InlineFrame *_inline_frame; // the span text being parsed, with its scan results
	BlockFrame *_block_frame;   // the block text being parsed, with its scan results

	void freeRefs();
};

} // namespace Common

#endif
