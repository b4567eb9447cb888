#include "common/formats/markdown.h"

#include "common/array.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace Common {

// --- buffers ---

SDDataBuffer *sd_bufnew(size_t unit) {
	SDDataBuffer *ret = (SDDataBuffer *)malloc(sizeof(SDDataBuffer));
	if (ret) {
		ret->data = nullptr;
		ret->size = ret->asize = 0;
		ret->unit = unit;
	}
	return ret;
}

int sd_bufgrow(SDDataBuffer *buf, size_t neosz) {
	assert(buf && buf->unit);
	if (neosz > kSDBufferMaxSize)
		return -1;
	if (buf->asize >= neosz)
		return 0;
	// At least double, so that appending stays linear; always whole units.
	size_t target = buf->asize * 2;
	if (target < neosz)
		target = neosz;
	if (target > kSDBufferMaxSize)
		target = neosz;
	size_t neoasz = ((target + buf->unit - 1) / buf->unit) * buf->unit;
	if (neoasz > kSDBufferMaxSize)
		neoasz = neosz;
	uint8 *neodata = (uint8 *)realloc(buf->data, neoasz);
	if (!neodata)
		return -1;
	buf->data = neodata;
	buf->asize = neoasz;
	return 0;
}

void sd_bufput(SDDataBuffer *buf, const void *data, size_t len) {
	assert(buf && buf->unit);
	if (!len)
		return;
	if (buf->size + len > buf->asize && sd_bufgrow(buf, buf->size + len) < 0)
		return;
	memcpy(buf->data + buf->size, data, len);
	buf->size += len;
}

void sd_bufputs(SDDataBuffer *buf, const char *str) {
	sd_bufput(buf, str, strlen(str));
}

void sd_bufputc(SDDataBuffer *buf, int c) {
	assert(buf && buf->unit);
	if (buf->size + 1 > buf->asize && sd_bufgrow(buf, buf->size + 1) < 0)
		return;
	buf->data[buf->size] = (uint8)c;
	buf->size += 1;
}

void sd_bufreset(SDDataBuffer *buf) {
	if (!buf)
		return;
	free(buf->data);
	buf->data = nullptr;
	buf->size = buf->asize = 0;
}

void sd_bufrelease(SDDataBuffer *buf) {
	if (!buf)
		return;
	free(buf->data);
	free(buf);
}

// --- parser state ---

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
};

// Per block text: where a closing HTML tag was sought in vain.
struct SDMarkdown::BlockFrame {
	const uint8 *failedHtml[32][2];
};

namespace {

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

bool equalsIgnoreCaseN(const uint8 *a, const char *b, size_t n) {
	for (size_t i = 0; i < n; ++i)
		if (lowerAscii(a[i]) != lowerAscii((uint8)b[i]))
			return false;
	return true;
}

uint32 hashLinkRef(const uint8 *link, size_t size) {
	uint32 hash = 0;
	for (size_t i = 0; i < size; ++i)
		hash = lowerAscii(link[i]) + (hash << 6) + (hash << 16) - hash; // hash * 65599 + byte
	return hash;
}

SDDataBuffer makeView(const uint8 *data, size_t size) {
	SDDataBuffer b;
	b.data = const_cast<uint8 *>(data);
	b.size = size;
	b.asize = 0;
	b.unit = 0;
	return b;
}

} // namespace

struct SDParser {
	typedef SDMarkdown R;

	// --- work buffers ---

	static SDDataBuffer *newbuf(R *rndr, int type) {
		static const size_t buf_size[2] = {256, 64};
		R::Stack *work = &rndr->_work_bufs[type];
		SDDataBuffer *work_buf;
		if (work->size < work->asize && work->item[work->size] != nullptr) {
			work_buf = (SDDataBuffer *)work->item[work->size++];
			work_buf->size = 0;
		} else {
			work_buf = sd_bufnew(buf_size[type]);
			if (!work_buf)
				abort();
			if (work->size == work->asize) {
				const size_t neoasz = work->size * 2;
				void **neo = (void **)realloc(work->item, neoasz * sizeof(void *));
				if (!neo)
					abort();
				memset(neo + work->asize, 0, (neoasz - work->asize) * sizeof(void *));
				work->item = neo;
				work->asize = neoasz;
			}
			work->item[work->size++] = work_buf;
		}
		return work_buf;
	}

	static void popbuf(R *rndr, int type) { rndr->_work_bufs[type].size--; }

	static bool nestingExceeded(const R *rndr) {
		return rndr->_work_bufs[kBufferSpan].size + rndr->_work_bufs[kBufferBlock].size > rndr->_max_nesting;
	}

	static void stackInit(R::Stack *st, size_t initial) {
		st->item = (void **)calloc(initial, sizeof(void *));
		if (!st->item)
			abort();
		st->size = 0;
		st->asize = initial;
	}

	// --- references ---

	static R::LinkRef *findLinkRef(R *rndr, const uint8 *name, size_t length) {
		const uint32 hash = hashLinkRef(name, length);
		for (R::LinkRef *ref = rndr->_refs[hash % R::kRefTableSize]; ref; ref = ref->next)
			if (ref->id == hash && ref->idLen == length)
				return ref;
		return nullptr;
	}

	static R::LinkRef *addLinkRef(R *rndr, const uint8 *name, size_t nameSize) {
		R::LinkRef *ref = (R::LinkRef *)calloc(1, sizeof(R::LinkRef));
		if (!ref)
			return nullptr;
		ref->id = hashLinkRef(name, nameSize);
		ref->idLen = nameSize;
		ref->next = rndr->_refs[ref->id % R::kRefTableSize];
		rndr->_refs[ref->id % R::kRefTableSize] = ref;
		if (nameSize > rndr->_maxRefIdLen)
			rndr->_maxRefIdLen = nameSize;
		return ref;
	}

	// A reference definition line: "[id]: link" with an optional title. Returns the end.
	static bool isRef(R *rndr, const uint8 *data, size_t beg, size_t end, size_t *last, bool store) {
		size_t i = 0;
		if (beg + 3 >= end)
			return false;
		if (data[beg] == ' ') {
			i = 1;
			if (data[beg + 1] == ' ') {
				i = 2;
				if (data[beg + 2] == ' ') {
					i = 3;
					if (data[beg + 3] == ' ')
						return false;
				}
			}
		}
		i += beg;

		if (i >= end || data[i] != '[')
			return false;
		i++;
		const size_t id_offset = i;
		while (i < end && data[i] != '\n' && data[i] != '\r' && data[i] != ']')
			i++;
		if (i >= end || data[i] != ']')
			return false;
		const size_t id_end = i;

		i++;
		if (i >= end || data[i] != ':')
			return false;
		i++;
		while (i < end && data[i] == ' ')
			i++;
		if (i < end && (data[i] == '\n' || data[i] == '\r')) {
			i++;
			if (i < end && data[i] == '\n' && data[i - 1] == '\r')
				i++;
		}
		while (i < end && data[i] == ' ')
			i++;
		if (i >= end)
			return false;

		if (data[i] == '<')
			i++;
		const size_t link_offset = i;
		while (i < end && data[i] != ' ' && data[i] != '\n' && data[i] != '\r')
			i++;
		size_t link_end = (i > link_offset && data[i - 1] == '>') ? i - 1 : i;

		while (i < end && data[i] == ' ')
			i++;
		if (i < end && data[i] != '\n' && data[i] != '\r' && data[i] != '\'' && data[i] != '"' && data[i] != '(')
			return false;

		size_t line_end = 0;
		if (i >= end || data[i] == '\r' || data[i] == '\n')
			line_end = i;
		if (i + 1 < end && data[i] == '\r' && data[i + 1] == '\n')
			line_end = i + 1;
		if (line_end) {
			i = line_end + 1;
			while (i < end && data[i] == ' ')
				i++;
		}

		size_t title_offset = 0, title_end = 0;
		if (i + 1 < end && (data[i] == '\'' || data[i] == '"' || data[i] == '(')) {
			i++;
			title_offset = i;
			while (i < end && data[i] != '\n' && data[i] != '\r')
				i++;
			size_t eol = i;
			if (i + 1 < end && data[i] == '\r' && data[i + 1] == '\n')
				eol = i + 1;
			// the title closes with the last non-space character of its line
			size_t t = i;
			while (t > title_offset && data[t - 1] == ' ')
				t--;
			if (t > title_offset && (data[t - 1] == '\'' || data[t - 1] == '"' || data[t - 1] == ')')) {
				line_end = eol;
				title_end = t - 1;
			} else {
				title_offset = title_end = 0;
			}
		}

		if (!line_end || link_end == link_offset)
			return false;

		if (last)
			*last = line_end;
		if (store) {
			R::LinkRef *ref = addLinkRef(rndr, data + id_offset, id_end - id_offset);
			if (!ref)
				return false;
			ref->link = sd_bufnew(64);
			if (ref->link)
				sd_bufput(ref->link, data + link_offset, link_end - link_offset);
			if (title_end > title_offset) {
				ref->title = sd_bufnew(64);
				if (ref->title)
					sd_bufput(ref->title, data + title_offset, title_end - title_offset);
			}
		}
		return true;
	}

	static void expandTabs(SDDataBuffer *ob, const uint8 *line, size_t size) {
		size_t i = 0, tab = 0;
		while (i < size) {
			const size_t org = i;
			while (i < size && line[i] != '\t') {
				i++;
				tab++;
			}
			if (i > org)
				sd_bufput(ob, line + org, i - org);
			if (i >= size)
				break;
			do {
				sd_bufputc(ob, ' ');
				tab++;
			} while (tab % 4);
			i++;
		}
	}

	// --- spans ---

	static size_t callHandler(R *rndr, int action, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
		switch (action) {
			case MD_CHAR_EMPHASIS:
				return charEmphasis(rndr, ob, data, offset, size);
			case MD_CHAR_CODESPAN:
				return charCodespan(rndr, ob, data, size);
			case MD_CHAR_LINEBREAK:
				return charLinebreak(rndr, ob, data, offset);
			case MD_CHAR_LINK:
				return charLink(rndr, ob, data, offset, size);
			case MD_CHAR_LANGLE:
				return charLangleTag(rndr, ob, data, size);
			case MD_CHAR_ESCAPE:
				return charEscape(rndr, ob, data, size);
			case MD_CHAR_ENTITITY:
				return charEntity(rndr, ob, data, size);
			case MD_CHAR_AUTOLINK_URL:
				return charAutolinkUrl(rndr, ob, data, offset, size);
			case MD_CHAR_AUTOLINK_EMAIL:
				return charAutolinkEmail(rndr, ob, data, offset, size);
			case MD_CHAR_AUTOLINK_WWW:
				return charAutolinkWww(rndr, ob, data, offset, size);
			case MD_CHAR_SUPERSCRIPT:
				return charSuperscript(rndr, ob, data, size);
			default:
				return 0;
		}
	}

	static void parseInline(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		if (nestingExceeded(rndr))
			return;

		R::InlineFrame frame;
		frame.base = data;
		frame.size = size;
		frame.bracketsDone = false;
		frame.bracketCursor = 0;
		frame.failedLinkScan = frame.failedRefScan = frame.failedTagScan = frame.failedAutoScan = frame.failedSupScan =
		    kNoScan;
		frame.failedTitleScan[0] = frame.failedTitleScan[1] = kNoScan;
		R::InlineFrame *outer = rndr->_inlineFrame;
		rndr->_inlineFrame = &frame;

		size_t i = 0, end = 0, consumed = 0;
		uint8 action = 0;
		while (i < size) {
			while (end < size && (action = rndr->_active_char[data[end]]) == 0)
				end++;

			if (rndr->_cb.normal_text) {
				SDDataBuffer work = makeView(data + i, end - i);
				rndr->_cb.normal_text(ob, &work, rndr->_opaque);
			} else {
				sd_bufput(ob, data + i, end - i);
			}

			if (end >= size)
				break;
			i = end;

			end = callHandler(rndr, action, ob, data + i, i - consumed, size - i);
			if (!end) {
				end = i + 1; // the character stays text
			} else {
				i += end;
				end = i;
				consumed = i;
			}
		}

		rndr->_inlineFrame = outer;
	}

	// The position of the closing character c, skipping code spans and links; 0 when none.
	static size_t findEmphChar(const uint8 *data, size_t size, uint8 c) {
		size_t i = 1;
		while (i < size) {
			while (i < size && data[i] != c && data[i] != '`' && data[i] != '[')
				i++;
			if (i == size)
				return 0;
			if (data[i] == c)
				return i;

			// not counting escaped brackets and backticks
			if (i && data[i - 1] == '\\') {
				i++;
				continue;
			}

			if (data[i] == '`') {
				size_t span_nb = 0, bt;
				size_t tmp_i = 0;
				while (i < size && data[i] == '`') {
					i++;
					span_nb++;
				}
				if (i >= size)
					return 0;
				bt = 0;
				while (i < size && bt < span_nb) {
					if (!tmp_i && data[i] == c)
						tmp_i = i;
					if (data[i] == '`')
						bt++;
					else
						bt = 0;
					i++;
				}
				if (i >= size)
					return tmp_i;
			} else if (data[i] == '[') {
				size_t tmp_i = 0;
				uint8 cc;
				i++;
				while (i < size && data[i] != ']') {
					if (!tmp_i && data[i] == c)
						tmp_i = i;
					i++;
				}
				i++;
				while (i < size && isSpaceOrNewline(data[i]))
					i++;
				if (i >= size)
					return tmp_i;
				switch (data[i]) {
					case '[':
						cc = ']';
						break;
					case '(':
						cc = ')';
						break;
					default:
						if (tmp_i)
							return tmp_i;
						else
							continue;
				}
				i++;
				while (i < size && data[i] != cc) {
					if (!tmp_i && data[i] == c)
						tmp_i = i;
					i++;
				}
				if (i >= size)
					return tmp_i;
				i++;
			}
		}
		return 0;
	}

	static size_t parseEmph1(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c) {
		if (!rndr->_cb.emphasis)
			return 0;
		size_t i = 0;
		// skipping one symbol if coming from emph3
		if (size > 1 && data[0] == c && data[1] == c)
			i = 1;

		while (i < size) {
			const size_t len = findEmphChar(data + i, size - i, c);
			if (!len)
				return 0;
			i += len;
			if (i >= size)
				return 0;

			if (data[i] == c && !isSpaceOrNewline(data[i - 1])) {
				if ((rndr->_ext_flags & kSDExtNoIntraEmphasis) && i + 1 < size && isAsciiAlnum(data[i + 1]))
					continue;
				SDDataBuffer *work = newbuf(rndr, kBufferSpan);
				parseInline(rndr, work, data, i);
				const int r = rndr->_cb.emphasis(ob, work, rndr->_opaque);
				popbuf(rndr, kBufferSpan);
				return r ? i + 1 : 0;
			}
		}
		return 0;
	}

	static size_t parseEmph2(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c) {
		int (*render_method)(SDDataBuffer *, const SDDataBuffer *, void *) =
		    (c == '~') ? rndr->_cb.strikethrough : rndr->_cb.double_emphasis;
		if (!render_method)
			return 0;

		size_t i = 0;
		while (i < size) {
			const size_t len = findEmphChar(data + i, size - i, c);
			if (!len)
				return 0;
			i += len;

			if (i + 1 < size && data[i] == c && data[i + 1] == c && i && !isSpaceOrNewline(data[i - 1])) {
				SDDataBuffer *work = newbuf(rndr, kBufferSpan);
				parseInline(rndr, work, data, i);
				const int r = render_method(ob, work, rndr->_opaque);
				popbuf(rndr, kBufferSpan);
				return r ? i + 2 : 0;
			}
			i++;
		}
		return 0;
	}

	// data comes after three opening characters: data[-3..-1] are readable.
	static size_t parseEmph3(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c) {
		size_t i = 0;
		while (i < size) {
			size_t len = findEmphChar(data + i, size - i, c);
			if (!len)
				return 0;
			i += len;

			// skip whitespace-preceded symbols
			if (data[i] != c || isSpaceOrNewline(data[i - 1]))
				continue;

			if (i + 2 < size && data[i + 1] == c && data[i + 2] == c && rndr->_cb.triple_emphasis) {
				SDDataBuffer *work = newbuf(rndr, kBufferSpan);
				parseInline(rndr, work, data, i);
				const int r = rndr->_cb.triple_emphasis(ob, work, rndr->_opaque);
				popbuf(rndr, kBufferSpan);
				return r ? i + 3 : 0;
			} else if (i + 1 < size && data[i + 1] == c) {
				// a double closing: the single form, one opening character left as text
				len = parseEmph1(rndr, ob, data - 2, size + 2, c);
				return len ? len - 2 : 0;
			} else {
				// a single closing: the double form, one opening character left as text
				len = parseEmph2(rndr, ob, data - 1, size + 1, c);
				return len ? len - 1 : 0;
			}
		}
		return 0;
	}

	static size_t charEmphasis(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
		const uint8 c = data[0];
		size_t ret;

		if (rndr->_ext_flags & kSDExtNoIntraEmphasis) {
			if (offset > 0 && !isSpaceOrNewline(data[-1]) && data[-1] != '>')
				return 0;
		}

		if (size > 2 && data[1] != c) {
			// a single '~' is never emphasis
			if (c == '~' || isSpaceOrNewline(data[1]) || (ret = parseEmph1(rndr, ob, data + 1, size - 1, c)) == 0)
				return 0;
			return ret + 1;
		}

		if (size > 3 && data[1] == c && data[2] != c) {
			if (isSpaceOrNewline(data[2]) || (ret = parseEmph2(rndr, ob, data + 2, size - 2, c)) == 0)
				return 0;
			return ret + 2;
		}

		if (size > 4 && data[1] == c && data[2] == c && data[3] != c) {
			if (c == '~' || isSpaceOrNewline(data[3]) || (ret = parseEmph3(rndr, ob, data + 3, size - 3, c)) == 0)
				return 0;
			return ret + 3;
		}
		return 0;
	}

	static size_t charLinebreak(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset) {
		if (offset < 2 || data[-1] != ' ' || data[-2] != ' ')
			return 0;
		// removing the last space from ob and rendering
		while (ob->size && ob->data[ob->size - 1] == ' ')
			ob->size--;
		return rndr->_cb.linebreak(ob, rndr->_opaque) ? 1 : 0;
	}

	static size_t charCodespan(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t end, nb = 0, i, f_begin, f_end;

		// counting the number of backticks in the delimiter
		while (nb < size && data[nb] == '`')
			nb++;

		// finding the next delimiter
		i = 0;
		for (end = nb; end < size && i < nb; end++) {
			if (data[end] == '`')
				i++;
			else
				i = 0;
		}
		if (i < nb && end >= size)
			return 0; // no matching delimiter

		// trimming outside whitespaces
		f_begin = nb;
		while (f_begin < end && data[f_begin] == ' ')
			f_begin++;
		f_end = end - nb;
		while (f_end > nb && data[f_end - 1] == ' ')
			f_end--;

		if (f_begin < f_end) {
			SDDataBuffer work = makeView(data + f_begin, f_end - f_begin);
			if (!rndr->_cb.codespan(ob, &work, rndr->_opaque))
				end = 0;
		} else {
			if (!rndr->_cb.codespan(ob, nullptr, rndr->_opaque))
				end = 0;
		}
		return end;
	}

	static size_t charEscape(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		static const char *escape_chars = "\\`*_{}[]()#+-.!:|&<>^~";
		if (size > 1) {
			if (!inSet(data[1], escape_chars))
				return 0;
			if (rndr->_cb.normal_text) {
				SDDataBuffer work = makeView(data + 1, 1);
				rndr->_cb.normal_text(ob, &work, rndr->_opaque);
			} else {
				sd_bufputc(ob, data[1]);
			}
			return 2;
		}
		sd_bufputc(ob, data[0]);
		return 1;
	}

	static size_t charEntity(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t end = 1;
		if (end < size && data[end] == '#')
			end++;
		while (end < size && isAsciiAlnum(data[end]))
			end++;
		if (end < size && data[end] == ';')
			end++; // real entity
		else
			return 0; // lone '&'

		if (rndr->_cb.entity) {
			SDDataBuffer work = makeView(data, end);
			rndr->_cb.entity(ob, &work, rndr->_opaque);
		} else {
			sd_bufput(ob, data, end);
		}
		return end;
	}

	static size_t framePos(const R *rndr, const uint8 *p) { return (size_t)(p - rndr->_inlineFrame->base); }

	// Whether a '@'-address follows: letters, digits and "-._" with one '@' up to '>'.
	static size_t isMailAutolink(const uint8 *data, size_t size) {
		size_t i = 0, nb = 0;
		for (i = 0; i < size; ++i) {
			if (isAsciiAlnum(data[i]))
				continue;
			switch (data[i]) {
				case '@':
					nb++;
					// fall through
				case '-':
				case '.':
				case '_':
					break;
				case '>':
					return (nb == 1) ? i + 1 : 0;
				default:
					return 0;
			}
		}
		return 0;
	}

	// The length of the tag at data, with the kind of autolink it is (0 for none).
	static size_t tagLength(R *rndr, const uint8 *data, size_t size, int *autolink) {
		size_t i, j;
		if (size < 3 || data[0] != '<')
			return 0;
		i = (data[1] == '/') ? 2 : 1;
		if (!isAsciiAlnum(data[i]))
			return 0;

		*autolink = 0;
		while (i < size && (isAsciiAlnum(data[i]) || data[i] == '.' || data[i] == '+' || data[i] == '-'))
			i++;

		if (i > 1 && i < size && data[i] == '@') {
			if ((j = isMailAutolink(data + i, size - i)) != 0) {
				*autolink = kSDAutolinkEmail;
				return i + j;
			}
		}

		if (i > 2 && i < size && data[i] == ':') {
			*autolink = kSDAutolinkNormal;
			i++;
		}

		R::InlineFrame *frame = rndr->_inlineFrame;
		if (i >= size) {
			*autolink = 0;
		} else if (*autolink) {
			j = i;
			const size_t start = framePos(rndr, data + i);
			if (frame->failedAutoScan != kNoScan && start >= frame->failedAutoScan)
				return 0;
			while (i < size) {
				if (data[i] == '\\')
					i += 2;
				else if (data[i] == '>' || data[i] == '\'' || data[i] == '"' || data[i] == ' ' || data[i] == '\n')
					break;
				else
					i++;
			}
			if (i >= size) {
				frame->failedAutoScan = start;
				return 0;
			}
			if (i > j && data[i] == '>')
				return i + 1;
			// one of the forbidden chars has been found
			*autolink = 0;
		}

		// looking for something looking like a tag end
		const size_t start = framePos(rndr, data + i);
		if (frame->failedTagScan != kNoScan && start >= frame->failedTagScan)
			return 0;
		const uint8 *gt = i < size ? (const uint8 *)memchr(data + i, '>', size - i) : nullptr;
		if (!gt) {
			frame->failedTagScan = start;
			return 0;
		}
		return (size_t)(gt - data) + 1;
	}

	static void unescapeText(SDDataBuffer *ob, const SDDataBuffer *src) {
		size_t i = 0;
		while (i < src->size) {
			const size_t org = i;
			while (i < src->size && src->data[i] != '\\')
				i++;
			if (i > org)
				sd_bufput(ob, src->data + org, i - org);
			if (i + 1 >= src->size)
				break;
			sd_bufputc(ob, src->data[i + 1]);
			i += 2;
		}
	}

	static size_t charLangleTag(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		int altype = 0;
		const size_t end = tagLength(rndr, data, size, &altype);
		SDDataBuffer work = makeView(data, end);
		int ret = 0;

		if (end > 2) {
			if (rndr->_cb.autolink && altype != 0) {
				SDDataBuffer *u_link = newbuf(rndr, kBufferSpan);
				work.data = data + 1;
				work.size = end - 2;
				unescapeText(u_link, &work);
				ret = rndr->_cb.autolink(ob, u_link, altype, rndr->_opaque);
				popbuf(rndr, kBufferSpan);
			} else if (rndr->_cb.raw_html_tag) {
				ret = rndr->_cb.raw_html_tag(ob, &work, rndr->_opaque);
			}
		}
		return ret ? end : 0;
	}

	// Every '[' of the frame with the ']' that ends a bracket count started there, in one
	// pass: the count ignores brackets right after a backslash, so a '[' that itself
	// follows one ends where its enclosing bracket does.
	static void matchBrackets(R::InlineFrame *frame) {
		frame->bracketsDone = true;
		const uint8 *data = frame->base;
		const size_t size = frame->size;
		Array<size_t> open;        // result indices of the unescaped '[' still open
		Array<size_t> waiter;      // result indices of escaped '[' ...
		Array<size_t> waiterDepth; // ... with the open count when they appeared
		for (size_t i = 0; i < size; ++i) {
			const bool escaped = i > 0 && data[i - 1] == '\\';
			if (data[i] == '[') {
				frame->bracketPos.push_back(i);
				frame->bracketMatch.push_back(size);
				if (!escaped) {
					open.push_back(frame->bracketPos.size() - 1);
				} else {
					waiter.push_back(frame->bracketPos.size() - 1);
					waiterDepth.push_back(open.size());
				}
			} else if (data[i] == ']' && !escaped) {
				size_t depth;
				if (!open.empty()) {
					frame->bracketMatch[open.back()] = i;
					open.pop_back();
					depth = open.size();
				} else {
					depth = 0;
					// an unmatched ']': every waiter's count drops below its start
					while (!waiter.empty()) {
						frame->bracketMatch[waiter.back()] = i;
						waiter.pop_back();
						waiterDepth.pop_back();
					}
					continue;
				}
				while (!waiter.empty() && waiterDepth.back() > depth) {
					frame->bracketMatch[waiter.back()] = i;
					waiter.pop_back();
					waiterDepth.pop_back();
				}
			}
		}
	}

	// The ']' that closes the '[' at data, or 0 when none.
	static size_t closingBracket(R *rndr, const uint8 *data) {
		R::InlineFrame *frame = rndr->_inlineFrame;
		if (!frame->bracketsDone)
			matchBrackets(frame);
		const size_t pos = framePos(rndr, data);
		while (frame->bracketCursor < frame->bracketPos.size() && frame->bracketPos[frame->bracketCursor] < pos)
			frame->bracketCursor++;
		if (frame->bracketCursor >= frame->bracketPos.size() || frame->bracketPos[frame->bracketCursor] != pos)
			return 0;
		const size_t match = frame->bracketMatch[frame->bracketCursor];
		return match >= frame->size ? 0 : match - pos;
	}

	// The reference named by the link text (its line feeds read as spaces), or null.
	static R::LinkRef *findRefByText(R *rndr, const uint8 *data, size_t txt_e) {
		// A text at least twice the longest name cannot shrink to one.
		if (txt_e - 1 > 2 * rndr->_maxRefIdLen)
			return nullptr;
		if (!memchr(data + 1, '\n', txt_e - 1))
			return findLinkRef(rndr, data + 1, txt_e - 1);
		SDDataBuffer *b = newbuf(rndr, kBufferSpan);
		for (size_t j = 1; j < txt_e; j++) {
			if (data[j] != '\n')
				sd_bufputc(b, data[j]);
			else if (data[j - 1] != ' ')
				sd_bufputc(b, ' ');
		}
		R::LinkRef *lr = findLinkRef(rndr, b->data, b->size);
		popbuf(rndr, kBufferSpan);
		return lr;
	}

	static size_t charLink(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
		const bool is_img = offset && data[-1] == '!';
		size_t i = 1, txt_e, link_b = 0, link_e = 0, title_b = 0, title_e = 0;
		SDDataBuffer *content = nullptr;
		SDDataBuffer *link = nullptr;
		SDDataBuffer *title = nullptr;
		SDDataBuffer *u_link = nullptr;
		const size_t org_work_size = rndr->_work_bufs[kBufferSpan].size;
		int ret = 0;
		R::InlineFrame *frame = rndr->_inlineFrame;

		// checking whether the correct renderer exists
		if ((is_img && !rndr->_cb.image) || (!is_img && !rndr->_cb.link))
			goto cleanup;

		// looking for the matching closing bracket
		i = closingBracket(rndr, data);
		if (!i)
			goto cleanup;
		txt_e = i;
		i++;

		// skip any amount of whitespace or newline
		while (i < size && isSpaceOrNewline(data[i]))
			i++;

		if (i < size && data[i] == '(') {
			// inline style link
			i++;
			while (i < size && isSpaceOrNewline(data[i]))
				i++;
			link_b = i;

			const size_t start = framePos(rndr, data + i);
			if (frame->failedLinkScan != kNoScan && start >= frame->failedLinkScan)
				goto cleanup;
			// looking for link end: ' " )
			while (i < size) {
				if (data[i] == '\\')
					i += 2;
				else if (data[i] == ')')
					break;
				else if (i >= 1 && isSpaceOrNewline(data[i - 1]) && (data[i] == '\'' || data[i] == '"'))
					break;
				else
					i++;
			}
			if (i >= size) {
				frame->failedLinkScan = start;
				goto cleanup;
			}
			link_e = i;

			// looking for title end if present
			if (data[i] == '\'' || data[i] == '"') {
				const uint8 qtype = data[i];
				const int memo = qtype == '"' ? 0 : 1;
				bool in_title = true;
				i++;
				title_b = i;
				const size_t titleStart = framePos(rndr, data + i);
				if (frame->failedTitleScan[memo] != kNoScan && titleStart >= frame->failedTitleScan[memo])
					goto cleanup;

				while (i < size) {
					if (data[i] == '\\')
						i += 2;
					else if (data[i] == qtype) {
						in_title = false;
						i++;
					} else if ((data[i] == ')') && !in_title)
						break;
					else
						i++;
				}
				if (i >= size) {
					frame->failedTitleScan[memo] = titleStart;
					goto cleanup;
				}

				// skipping whitespaces after title
				title_e = i - 1;
				while (title_e > title_b && isAsciiSpace(data[title_e]))
					title_e--;

				// checking for closing quote presence
				if (data[title_e] != '\'' && data[title_e] != '"') {
					title_b = title_e = 0;
					link_e = i;
				}
			}

			// remove whitespace at the end of the link
			while (link_e > link_b && isSpaceOrNewline(data[link_e - 1]))
				link_e--;

			// remove optional angle brackets around the link
			if (link_e > link_b && data[link_b] == '<')
				link_b++;
			if (link_e > link_b && data[link_e - 1] == '>')
				link_e--;

			if (link_e > link_b) {
				link = newbuf(rndr, kBufferSpan);
				sd_bufput(link, data + link_b, link_e - link_b);
			}
			if (title_e > title_b) {
				title = newbuf(rndr, kBufferSpan);
				sd_bufput(title, data + title_b, title_e - title_b);
			}
			i++;
		} else if (i < size && data[i] == '[') {
			// reference style link
			i++;
			link_b = i;
			const size_t start = framePos(rndr, data + i);
			if (frame->failedRefScan != kNoScan && start >= frame->failedRefScan)
				goto cleanup;
			const uint8 *close = (const uint8 *)memchr(data + i, ']', size - i);
			if (!close) {
				frame->failedRefScan = start;
				goto cleanup;
			}
			i = (size_t)(close - data);
			link_e = i;

			R::LinkRef *lr;
			if (link_b == link_e)
				lr = findRefByText(rndr, data, txt_e);
			else
				lr = findLinkRef(rndr, data + link_b, link_e - link_b);
			if (!lr)
				goto cleanup;

			link = lr->link;
			title = lr->title;
			i++;
		} else {
			// shortcut reference style link
			R::LinkRef *lr = findRefByText(rndr, data, txt_e);
			if (!lr)
				goto cleanup;
			link = lr->link;
			title = lr->title;
			// rewinding the whitespace
			i = txt_e + 1;
		}

		// building content: img alt is escaped, link content is parsed
		if (txt_e > 1) {
			content = newbuf(rndr, kBufferSpan);
			if (is_img) {
				sd_bufput(content, data + 1, txt_e - 1);
			} else {
				// disable autolinking when parsing inline the content of a link
				rndr->_in_link_body = 1;
				parseInline(rndr, content, data + 1, txt_e - 1);
				rndr->_in_link_body = 0;
			}
		}

		if (link) {
			u_link = newbuf(rndr, kBufferSpan);
			unescapeText(u_link, link);
		}

		// calling the relevant rendering function
		if (is_img) {
			if (ob->size && ob->data[ob->size - 1] == '!')
				ob->size -= 1;
			ret = rndr->_cb.image(ob, u_link, title, content, rndr->_opaque);
		} else {
			ret = rndr->_cb.link(ob, u_link, title, content, rndr->_opaque);
		}

	cleanup:
		rndr->_work_bufs[kBufferSpan].size = org_work_size;
		return ret ? i : 0;
	}

	static size_t charSuperscript(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t sup_start, sup_len;
		if (!rndr->_cb.superscript)
			return 0;
		if (size < 2)
			return 0;

		if (data[1] == '(') {
			sup_start = sup_len = 2;
			R::InlineFrame *frame = rndr->_inlineFrame;
			const size_t start = framePos(rndr, data + 2);
			if (frame->failedSupScan != kNoScan && start >= frame->failedSupScan)
				return 0;
			while (sup_len < size && data[sup_len] != ')' && data[sup_len - 1] != '\\')
				sup_len++;
			if (sup_len == size) {
				frame->failedSupScan = start;
				return 0;
			}
		} else {
			sup_start = sup_len = 1;
			while (sup_len < size && !isSpaceOrNewline(data[sup_len]))
				sup_len++;
		}

		if (sup_len - sup_start == 0)
			return (sup_start == 2) ? 3 : 0;

		SDDataBuffer *sup = newbuf(rndr, kBufferSpan);
		parseInline(rndr, sup, data + sup_start, sup_len - sup_start);
		rndr->_cb.superscript(ob, sup, rndr->_opaque);
		popbuf(rndr, kBufferSpan);

		return (sup_start == 2) ? sup_len + 1 : sup_len;
	}

	// --- automatic links ---

	static bool autolinkIsSafe(const uint8 *link, size_t link_len) {
		static const char *valid_uris[] = {"/", "http://", "https://", "ftp://", "mailto:"};
		for (size_t i = 0; i < sizeof(valid_uris) / sizeof(valid_uris[0]); ++i) {
			const size_t len = strlen(valid_uris[i]);
			if (link_len > len && equalsIgnoreCaseN(link, valid_uris[i], len) && isAsciiAlnum(link[len]))
				return true;
		}
		return false;
	}

	static size_t autolinkDelim(const uint8 *data, size_t link_end) {
		for (size_t i = 0; i < link_end; ++i) {
			if (data[i] == '<') {
				link_end = i;
				break;
			}
		}

		while (link_end > 0) {
			if (inSet(data[link_end - 1], "?!.,")) {
				link_end--;
			} else if (data[link_end - 1] == ';') {
				size_t new_end = link_end - 2;
				if (link_end < 2) {
					link_end--;
					continue;
				}
				while (new_end > 0 && isAsciiAlpha(data[new_end]))
					new_end--;
				if (new_end < link_end - 2 && data[new_end] == '&')
					link_end = new_end;
				else
					link_end--;
			} else {
				break;
			}
		}

		if (link_end == 0)
			return 0;

		const uint8 cclose = data[link_end - 1];
		uint8 copen;
		switch (cclose) {
			case '"':
				copen = '"';
				break;
			case '\'':
				copen = '\'';
				break;
			case ')':
				copen = '(';
				break;
			case ']':
				copen = '[';
				break;
			case '}':
				copen = '{';
				break;
			default:
				copen = 0;
		}

		if (copen != 0) {
			size_t closing = 0, opening = 0;
			for (size_t i = 0; i < link_end; ++i) {
				if (data[i] == copen)
					opening++;
				else if (data[i] == cclose)
					closing++;
			}
			if (closing != opening)
				link_end--;
		}
		return link_end;
	}

	static size_t checkDomain(const uint8 *data, size_t size) {
		size_t i, np = 0;
		if (size == 0 || !isAsciiAlnum(data[0]))
			return 0;
		for (i = 1; i + 1 < size; ++i) {
			if (data[i] == '.')
				np++;
			else if (!isAsciiAlnum(data[i]) && data[i] != '-')
				break;
		}
		return np ? i : 0;
	}

	static size_t autolinkWww(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind, size_t size) {
		if (max_rewind > 0 && !isAsciiPunct(data[-1]) && !isAsciiSpace(data[-1]))
			return 0;
		if (size < 4 || memcmp(data, "www.", 4) != 0)
			return 0;
		size_t link_end = checkDomain(data, size);
		if (link_end == 0)
			return 0;
		while (link_end < size && !isAsciiSpace(data[link_end]))
			link_end++;
		link_end = autolinkDelim(data, link_end);
		if (link_end == 0)
			return 0;
		sd_bufput(link, data, link_end);
		*rewind_p = 0;
		return link_end;
	}

	static size_t autolinkEmail(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind,
	                            size_t size) {
		size_t link_end, rewind;
		int nb = 0, np = 0;

		for (rewind = 0; rewind < max_rewind; ++rewind) {
			const uint8 c = data[-(ptrdiff_t)rewind - 1];
			if (isAsciiAlnum(c) || inSet(c, ".+-_"))
				continue;
			break;
		}
		if (rewind == 0)
			return 0;

		for (link_end = 0; link_end < size; ++link_end) {
			const uint8 c = data[link_end];
			if (isAsciiAlnum(c))
				continue;
			if (c == '@') {
				// a second one already rules the address out
				if (++nb > 1)
					break;
			} else if (c == '.' && link_end < size - 1) {
				np++;
			} else if (c != '-' && c != '_') {
				break;
			}
		}

		if (link_end < 2 || nb != 1 || np == 0 || !isAsciiAlpha(data[link_end - 1]))
			return 0;

		link_end = autolinkDelim(data, link_end);
		if (link_end == 0)
			return 0;

		sd_bufput(link, data - rewind, link_end + rewind);
		*rewind_p = rewind;
		return link_end;
	}

	static size_t autolinkUrl(size_t *rewind_p, SDDataBuffer *link, const uint8 *data, size_t max_rewind, size_t size) {
		size_t link_end, rewind = 0, domain_len;
		if (size < 4 || data[1] != '/' || data[2] != '/')
			return 0;
		while (rewind < max_rewind && isAsciiAlpha(data[-(ptrdiff_t)rewind - 1]))
			rewind++;
		if (!autolinkIsSafe(data - rewind, size + rewind))
			return 0;

		link_end = strlen("://");
		domain_len = checkDomain(data + link_end, size - link_end);
		if (domain_len == 0)
			return 0;
		link_end += domain_len;
		while (link_end < size && !isAsciiSpace(data[link_end]))
			link_end++;

		link_end = autolinkDelim(data, link_end);
		if (link_end == 0)
			return 0;

		sd_bufput(link, data - rewind, link_end + rewind);
		*rewind_p = rewind;
		return link_end;
	}

	static void takeBack(SDDataBuffer *ob, size_t rewind) { ob->size = rewind > ob->size ? 0 : ob->size - rewind; }

	static size_t charAutolinkWww(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
		size_t link_len, rewind = 0;
		if (!rndr->_cb.link || rndr->_in_link_body)
			return 0;

		SDDataBuffer *link = newbuf(rndr, kBufferSpan);
		if ((link_len = autolinkWww(&rewind, link, data, offset, size)) > 0) {
			SDDataBuffer *link_url = newbuf(rndr, kBufferSpan);
			sd_bufput(link_url, "http://", 7);
			sd_bufput(link_url, link->data, link->size);

			takeBack(ob, rewind);
			if (rndr->_cb.normal_text) {
				SDDataBuffer *link_text = newbuf(rndr, kBufferSpan);
				rndr->_cb.normal_text(link_text, link, rndr->_opaque);
				rndr->_cb.link(ob, link_url, nullptr, link_text, rndr->_opaque);
				popbuf(rndr, kBufferSpan);
			} else {
				rndr->_cb.link(ob, link_url, nullptr, link, rndr->_opaque);
			}
			popbuf(rndr, kBufferSpan);
		}
		popbuf(rndr, kBufferSpan);
		return link_len;
	}

	static size_t charAutolinkEmail(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
		size_t link_len, rewind = 0;
		if (!rndr->_cb.autolink || rndr->_in_link_body)
			return 0;
		SDDataBuffer *link = newbuf(rndr, kBufferSpan);
		if ((link_len = autolinkEmail(&rewind, link, data, offset, size)) > 0) {
			takeBack(ob, rewind);
			rndr->_cb.autolink(ob, link, kSDAutolinkEmail, rndr->_opaque);
		}
		popbuf(rndr, kBufferSpan);
		return link_len;
	}

	static size_t charAutolinkUrl(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
		size_t link_len, rewind = 0;
		if (!rndr->_cb.autolink || rndr->_in_link_body)
			return 0;
		SDDataBuffer *link = newbuf(rndr, kBufferSpan);
		if ((link_len = autolinkUrl(&rewind, link, data, offset, size)) > 0) {
			takeBack(ob, rewind);
			rndr->_cb.autolink(ob, link, kSDAutolinkNormal, rndr->_opaque);
		}
		popbuf(rndr, kBufferSpan);
		return link_len;
	}

	// --- blocks ---

	// The length of an empty line (with its line feed), or 0.
	static size_t isEmpty(const uint8 *data, size_t size) {
		size_t i;
		for (i = 0; i < size && data[i] != '\n'; i++)
			if (data[i] != ' ')
				return 0;
		return i + 1;
	}

	static bool isHrule(const uint8 *data, size_t size) {
		size_t i = 0, n = 0;
		if (size < 3)
			return false;
		if (data[0] == ' ') {
			i++;
			if (data[1] == ' ') {
				i++;
				if (data[2] == ' ')
					i++;
			}
		}
		if (i + 2 >= size || (data[i] != '*' && data[i] != '-' && data[i] != '_'))
			return false;
		const uint8 c = data[i];
		while (i < size && data[i] != '\n') {
			if (data[i] == c)
				n++;
			else if (data[i] != ' ')
				return false;
			i++;
		}
		return n >= 3;
	}

	// The length of an opening fence (up to 3 spaces, 3+ of '`' or '~'), or 0.
	static size_t prefixCodefence(const uint8 *data, size_t size) {
		size_t i = 0, n = 0;
		if (size < 3)
			return 0;
		if (data[0] == ' ') {
			i++;
			if (data[1] == ' ') {
				i++;
				if (data[2] == ' ')
					i++;
			}
		}
		if (i + 2 >= size || !(data[i] == '~' || data[i] == '`'))
			return 0;
		const uint8 c = data[i];
		while (i < size && data[i] == c) {
			n++;
			i++;
		}
		return n >= 3 ? i : 0;
	}

	// A fence line with its language (empty when none); the length of the line, or 0.
	static size_t isCodefence(const uint8 *data, size_t size, SDDataBuffer *syntax) {
		size_t i = prefixCodefence(data, size);
		if (i == 0)
			return 0;
		while (i < size && data[i] == ' ')
			i++;

		size_t syn_start = i, syn_len = 0;
		if (i < size && data[i] == '{') {
			i++;
			syn_start = i;
			while (i < size && data[i] != '}' && data[i] != '\n') {
				syn_len++;
				i++;
			}
			if (i < size && data[i] == '}') {
				// strip all whitespace at the beginning and the end of the {} block
				while (syn_len > 0 && isAsciiSpace(data[syn_start])) {
					syn_start++;
					syn_len--;
				}
				while (syn_len > 0 && isAsciiSpace(data[syn_start + syn_len - 1]))
					syn_len--;
				i++;
			} else {
				return 0;
			}
		} else {
			while (i < size && !isAsciiSpace(data[i])) {
				syn_len++;
				i++;
			}
		}

		if (syntax) {
			syntax->data = const_cast<uint8 *>(data + syn_start);
			syntax->size = syn_len;
		}

		while (i < size && data[i] != '\n') {
			if (!isAsciiSpace(data[i]))
				return 0;
			i++;
		}
		return i + 1;
	}

	static bool isAtxHeader(R *rndr, const uint8 *data, size_t size) {
		if (size == 0 || data[0] != '#')
			return false;
		if (rndr->_ext_flags & kSDExtSpaceHeaders) {
			size_t level = 0;
			while (level < size && level < 6 && data[level] == '#')
				level++;
			if (level < size && data[level] != ' ')
				return false;
		}
		return true;
	}

	// 1 for a line of '=', 2 for a line of '-', else 0.
	static int isHeaderline(const uint8 *data, size_t size) {
		size_t i = 1;
		if (size == 0)
			return 0;
		if (data[0] == '=' || data[0] == '-') {
			const uint8 c = data[0];
			while (i < size && data[i] == c)
				i++;
			while (i < size && data[i] == ' ')
				i++;
			if (i >= size || data[i] == '\n')
				return c == '=' ? 1 : 2;
		}
		return 0;
	}

	static bool isNextHeaderline(const uint8 *data, size_t size) {
		size_t i = 0;
		while (i < size && data[i] != '\n')
			i++;
		if (++i >= size)
			return false;
		return isHeaderline(data + i, size - i) != 0;
	}

	static size_t prefixQuote(const uint8 *data, size_t size) {
		size_t i = 0;
		if (i < size && data[i] == ' ')
			i++;
		if (i < size && data[i] == ' ')
			i++;
		if (i < size && data[i] == ' ')
			i++;
		if (i < size && data[i] == '>') {
			if (i + 1 < size && data[i + 1] == ' ')
				return i + 2;
			return i + 1;
		}
		return 0;
	}

	static size_t prefixCode(const uint8 *data, size_t size) {
		if (size > 3 && data[0] == ' ' && data[1] == ' ' && data[2] == ' ' && data[3] == ' ')
			return 4;
		return 0;
	}

	static size_t prefixOli(const uint8 *data, size_t size) {
		size_t i = 0;
		if (i < size && data[i] == ' ')
			i++;
		if (i < size && data[i] == ' ')
			i++;
		if (i < size && data[i] == ' ')
			i++;
		if (i >= size || !isAsciiDigit(data[i]))
			return 0;
		while (i < size && isAsciiDigit(data[i]))
			i++;
		if (i + 1 >= size || data[i] != '.' || data[i + 1] != ' ')
			return 0;
		if (isNextHeaderline(data + i, size - i))
			return 0;
		return i + 2;
	}

	static size_t prefixUli(const uint8 *data, size_t size) {
		size_t i = 0;
		if (i < size && data[i] == ' ')
			i++;
		if (i < size && data[i] == ' ')
			i++;
		if (i < size && data[i] == ' ')
			i++;
		if (i + 1 >= size || (data[i] != '*' && data[i] != '+' && data[i] != '-') || data[i + 1] != ' ')
			return 0;
		if (isNextHeaderline(data + i, size - i))
			return 0;
		return i + 2;
	}

	static size_t parseBlockquote(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t beg, end = 0, pre, work_size = 0;
		uint8 *work_data = nullptr;
		SDDataBuffer *out = newbuf(rndr, kBufferBlock);

		beg = 0;
		while (beg < size) {
			for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
				;
			pre = prefixQuote(data + beg, end - beg);
			if (pre)
				beg += pre; // skipping prefix
			// empty line followed by non-quote line
			else if (isEmpty(data + beg, end - beg) &&
			         (end >= size || (prefixQuote(data + end, size - end) == 0 && !isEmpty(data + end, size - end))))
				break;

			if (beg < end) { // copy into the in-place working buffer
				if (!work_data)
					work_data = data + beg;
				else if (data + beg != work_data + work_size)
					memmove(work_data + work_size, data + beg, end - beg);
				work_size += end - beg;
			}
			beg = end;
		}

		if (work_data)
			parseBlock(rndr, out, work_data, work_size);
		if (rndr->_cb.blockquote)
			rndr->_cb.blockquote(ob, out, rndr->_opaque);
		popbuf(rndr, kBufferBlock);
		return end;
	}

	static size_t parseParagraph(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t i = 0, end = 0;
		int level = 0;
		SDDataBuffer work = makeView(data, 0);

		while (i < size) {
			for (end = i + 1; end < size && data[end - 1] != '\n'; end++)
				;

			if (isEmpty(data + i, size - i))
				break;
			if ((level = isHeaderline(data + i, size - i)) != 0)
				break;

			if (isAtxHeader(rndr, data + i, size - i) || isHrule(data + i, size - i) ||
			    prefixQuote(data + i, size - i)) {
				end = i;
				break;
			}

			// With lax spacing a list, an HTML block or a fence also ends a paragraph.
			if ((rndr->_ext_flags & kSDExtLaxSpacing) && !isAsciiAlnum(data[i])) {
				if (prefixOli(data + i, size - i) || prefixUli(data + i, size - i)) {
					end = i;
					break;
				}
				if (data[i] == '<' && rndr->_cb.blockhtml && parseHtmlblock(rndr, ob, data + i, size - i, false)) {
					end = i;
					break;
				}
				if ((rndr->_ext_flags & kSDExtFencedCode) && isCodefence(data + i, size - i, nullptr) != 0) {
					end = i;
					break;
				}
			}
			i = end;
		}

		work.size = i;
		while (work.size && data[work.size - 1] == '\n')
			work.size--;

		if (!level) {
			SDDataBuffer *tmp = newbuf(rndr, kBufferBlock);
			parseInline(rndr, tmp, work.data, work.size);
			if (rndr->_cb.paragraph)
				rndr->_cb.paragraph(ob, tmp, rndr->_opaque);
			popbuf(rndr, kBufferBlock);
		} else {
			if (work.size) {
				i = work.size;
				work.size -= 1;
				while (work.size && data[work.size] != '\n')
					work.size -= 1;
				const size_t beg = work.size + 1;
				while (work.size && data[work.size - 1] == '\n')
					work.size -= 1;

				if (work.size > 0) {
					SDDataBuffer *tmp = newbuf(rndr, kBufferBlock);
					parseInline(rndr, tmp, work.data, work.size);
					if (rndr->_cb.paragraph)
						rndr->_cb.paragraph(ob, tmp, rndr->_opaque);
					popbuf(rndr, kBufferBlock);
					work.data += beg;
					work.size = i - beg;
				} else {
					work.size = i;
				}
			}

			SDDataBuffer *header_work = newbuf(rndr, kBufferSpan);
			parseInline(rndr, header_work, work.data, work.size);
			if (rndr->_cb.header)
				rndr->_cb.header(ob, header_work, level, rndr->_opaque);
			popbuf(rndr, kBufferSpan);
		}
		return end;
	}

	static size_t parseFencedcode(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t beg, end;
		SDDataBuffer lang = makeView(nullptr, 0);

		beg = isCodefence(data, size, &lang);
		if (beg == 0)
			return 0;

		SDDataBuffer *work = newbuf(rndr, kBufferBlock);
		while (beg < size) {
			SDDataBuffer fence_trail = makeView(nullptr, 0);
			const size_t fence_end = isCodefence(data + beg, size - beg, &fence_trail);
			if (fence_end != 0 && fence_trail.size == 0) {
				beg += fence_end;
				break;
			}

			for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
				;
			if (beg < end) {
				// verbatim copy to the working buffer, escaping entities
				if (isEmpty(data + beg, end - beg))
					sd_bufputc(work, '\n');
				else
					sd_bufput(work, data + beg, end - beg);
			}
			beg = end;
		}

		if (work->size && work->data[work->size - 1] != '\n')
			sd_bufputc(work, '\n');

		if (rndr->_cb.blockcode)
			rndr->_cb.blockcode(ob, work, lang.size ? &lang : nullptr, rndr->_opaque);

		popbuf(rndr, kBufferBlock);
		return beg;
	}

	static size_t parseBlockcode(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t beg, end, pre;
		SDDataBuffer *work = newbuf(rndr, kBufferBlock);

		beg = 0;
		while (beg < size) {
			for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
				;
			pre = prefixCode(data + beg, end - beg);
			if (pre)
				beg += pre; // skipping prefix
			else if (!isEmpty(data + beg, end - beg))
				break; // non-empty non-prefixed line breaks the pre

			if (beg < end) {
				// verbatim copy to the working buffer
				if (isEmpty(data + beg, end - beg))
					sd_bufputc(work, '\n');
				else
					sd_bufput(work, data + beg, end - beg);
			}
			beg = end;
		}

		while (work->size && work->data[work->size - 1] == '\n')
			work->size -= 1;
		sd_bufputc(work, '\n');

		if (rndr->_cb.blockcode)
			rndr->_cb.blockcode(ob, work, nullptr, rndr->_opaque);

		popbuf(rndr, kBufferBlock);
		return beg;
	}

	// One list item with its continuation lines.
	static size_t parseListitem(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, int *flags) {
		size_t beg = 0, end, pre, sublist = 0, orgpre = 0, i;
		bool in_empty = false, has_inside_empty = false, in_fence = false;

		// keeping track of the first indentation prefix
		while (orgpre < 3 && orgpre < size && data[orgpre] == ' ')
			orgpre++;

		beg = prefixUli(data, size);
		if (!beg)
			beg = prefixOli(data, size);
		if (!beg)
			return 0;

		// skipping to the beginning of the following line
		end = beg;
		while (end < size && data[end - 1] != '\n')
			end++;

		SDDataBuffer *work = newbuf(rndr, kBufferSpan);
		SDDataBuffer *inter = newbuf(rndr, kBufferSpan);

		// putting the first line into the working buffer
		sd_bufput(work, data + beg, end - beg);
		beg = end;

		// process the following lines
		while (beg < size) {
			bool has_next_uli = false, has_next_oli = false;

			for (end = beg + 1; end < size && data[end - 1] != '\n'; end++)
				;

			// process an empty line
			if (isEmpty(data + beg, end - beg)) {
				in_empty = true;
				beg = end;
				continue;
			}

			// calculating the indentation
			i = 0;
			while (i < 4 && beg + i < end && data[beg + i] == ' ')
				i++;
			pre = i;

			if (rndr->_ext_flags & kSDExtFencedCode) {
				if (isCodefence(data + beg + i, end - beg - i, nullptr) != 0)
					in_fence = !in_fence;
			}

			// Only check for new list items if we are not inside a fenced code block
			if (!in_fence) {
				has_next_uli = prefixUli(data + beg + i, end - beg - i) != 0;
				has_next_oli = prefixOli(data + beg + i, end - beg - i) != 0;
			}

			// checking for ul/ol switch
			if (in_empty &&
			    (((*flags & kSDListOrdered) && has_next_uli) || (!(*flags & kSDListOrdered) && has_next_oli))) {
				*flags |= kSDListItemEnd;
				break; // the following item must have the same type
			}

			// checking for a new item
			if ((has_next_uli && !isHrule(data + beg + i, end - beg - i)) || has_next_oli) {
				if (in_empty)
					has_inside_empty = true;
				if (pre == orgpre) // the following item must have the same indentation
					break;
				if (!sublist)
					sublist = work->size;
			}
			// joining only indented stuff after empty lines
			else if (in_empty && pre == 0) {
				*flags |= kSDListItemEnd;
				break;
			} else if (in_empty) {
				sd_bufputc(work, '\n');
				has_inside_empty = true;
			}

			in_empty = false;

			// adding the line without prefix into the working buffer
			sd_bufput(work, data + beg + i, end - beg - i);
			beg = end;
		}

		// render of li contents
		if (has_inside_empty)
			*flags |= kSDListItemBlock;

		if (*flags & kSDListItemBlock) {
			// intermediate render of block li
			if (sublist && sublist < work->size) {
				parseBlock(rndr, inter, work->data, sublist);
				parseBlock(rndr, inter, work->data + sublist, work->size - sublist);
			} else {
				parseBlock(rndr, inter, work->data, work->size);
			}
		} else {
			// intermediate render of inline li
			if (sublist && sublist < work->size) {
				parseInline(rndr, inter, work->data, sublist);
				parseBlock(rndr, inter, work->data + sublist, work->size - sublist);
			} else {
				parseInline(rndr, inter, work->data, work->size);
			}
		}

		// render of li itself
		if (rndr->_cb.listitem)
			rndr->_cb.listitem(ob, inter, *flags, rndr->_opaque);

		popbuf(rndr, kBufferSpan);
		popbuf(rndr, kBufferSpan);
		return beg;
	}

	static size_t parseList(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, int flags) {
		SDDataBuffer *work = newbuf(rndr, kBufferBlock);
		size_t i = 0, j;

		if (rndr->_cb.list_start)
			rndr->_cb.list_start(ob, work, flags, rndr->_opaque);

		while (i < size) {
			j = parseListitem(rndr, work, data + i, size - i, &flags);
			i += j;
			if (!j || (flags & kSDListItemEnd))
				break;
		}

		if (rndr->_cb.list)
			rndr->_cb.list(ob, work, flags, rndr->_opaque);
		popbuf(rndr, kBufferBlock);
		return i;
	}

	static size_t parseAtxheader(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t level = 0, i, end, skip;

		while (level < size && level < 6 && data[level] == '#')
			level++;
		for (i = level; i < size && data[i] == ' '; i++)
			;
		for (end = i; end < size && data[end] != '\n'; end++)
			;
		skip = end;

		while (end && data[end - 1] == '#')
			end--;
		while (end && data[end - 1] == ' ')
			end--;

		if (end > i) {
			SDDataBuffer *work = newbuf(rndr, kBufferSpan);
			parseInline(rndr, work, data + i, end - i);
			if (rndr->_cb.header)
				rndr->_cb.header(ob, work, (int)level, rndr->_opaque);
			popbuf(rndr, kBufferSpan);
		}
		return skip;
	}

	// The block tag at data (the name up to its length), or -1.
	static int findBlockTag(const uint8 *str, size_t len) {
		for (int t = 0; t < kBlockTagCount; ++t)
			if (strlen(kBlockTags[t]) == len && equalsIgnoreCaseN(str, kBlockTags[t], len))
				return t;
		return -1;
	}

	// data at "</": the length of the closing tag with the rest of its line and the empty
	// line after it, or 0.
	static size_t htmlblockEndTag(const char *tag, size_t tag_len, const uint8 *data, size_t size) {
		size_t i, w;
		// checking if tag is a match
		if (tag_len + 3 >= size || !equalsIgnoreCaseN(data + 2, tag, tag_len) || data[tag_len + 2] != '>')
			return 0;
		// checking white lines
		i = tag_len + 3;
		w = 0;
		if (i < size && (w = isEmpty(data + i, size - i)) == 0)
			return 0; // non-blank after tag
		i += w;
		w = 0;
		if (i < size && (w = isEmpty(data + i, size - i)) == 0)
			return 0; // the block must be followed by an empty line
		return i + w;
	}

	static size_t htmlblockEnd(R *rndr, int tagIndex, const uint8 *data, size_t size, bool start_of_line) {
		const char *curtag = kBlockTags[tagIndex];
		const size_t tag_size = strlen(curtag);
		size_t i = 1, end_tag;
		const uint8 *const *failed = &rndr->_blockFrame->failedHtml[tagIndex][start_of_line ? 1 : 0];
		if (*failed && data >= *failed)
			return 0;

		while (i < size) {
			i++;
			while (i < size && !(data[i - 1] == '<' && data[i] == '/'))
				i++;

			// If we are only looking for unindented tags, skip the tag if it doesn't follow a newline.
			if (start_of_line && i > 2 && data[i - 2] != '\n')
				continue;

			if (i + 2 + tag_size >= size)
				break;

			end_tag = htmlblockEndTag(curtag, tag_size, data + i - 1, size - i + 1);
			if (end_tag)
				return i + end_tag - 1;
		}
		rndr->_blockFrame->failedHtml[tagIndex][start_of_line ? 1 : 0] = data;
		return 0;
	}

	static size_t parseHtmlblock(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, bool do_render) {
		size_t i, j = 0, tag_end;
		int curtag = -1;
		SDDataBuffer work = makeView(data, 0);

		// identification of the opening tag
		if (size < 2 || data[0] != '<')
			return 0;

		i = 1;
		while (i < size && data[i] != '>' && data[i] != ' ')
			i++;
		if (i < size)
			curtag = findBlockTag(data + 1, i - 1);

		// handling of special cases
		if (curtag < 0) {
			// HTML comment, laxist form
			if (size > 5 && data[1] == '!' && data[2] == '-' && data[3] == '-') {
				i = 5;
				while (i < size && !(data[i - 2] == '-' && data[i - 1] == '-' && data[i] == '>'))
					i++;
				i++;
				if (i < size)
					j = isEmpty(data + i, size - i);
				if (j) {
					work.size = i + j;
					if (do_render && rndr->_cb.blockhtml)
						rndr->_cb.blockhtml(ob, &work, rndr->_opaque);
					return work.size;
				}
			}

			// HR, which is the only self-closing block tag considered
			if (size > 4 && (data[1] == 'h' || data[1] == 'H') && (data[2] == 'r' || data[2] == 'R')) {
				i = 3;
				while (i < size && data[i] != '>')
					i++;
				if (i + 1 < size) {
					i++;
					j = isEmpty(data + i, size - i);
					if (j) {
						work.size = i + j;
						if (do_render && rndr->_cb.blockhtml)
							rndr->_cb.blockhtml(ob, &work, rndr->_opaque);
						return work.size;
					}
				}
			}
			return 0;
		}

		// looking for a matching closing tag, first at the start of a line
		tag_end = htmlblockEnd(rndr, curtag, data, size, true);

		// if not found, trying a second pass looking for indented match
		if (!tag_end && strcmp(kBlockTags[curtag], "ins") != 0 && strcmp(kBlockTags[curtag], "del") != 0)
			tag_end = htmlblockEnd(rndr, curtag, data, size, false);

		if (!tag_end)
			return 0;

		work.size = tag_end;
		if (do_render && rndr->_cb.blockhtml)
			rndr->_cb.blockhtml(ob, &work, rndr->_opaque);
		return tag_end;
	}

	static void parseTableRow(R *rndr, SDDataBuffer *ob, const uint8 *data, size_t size, size_t columns,
	                          const int *col_data, int header_flag, size_t *cellBudget) {
		size_t i = 0, col;

		if (!rndr->_cb.table_cell || !rndr->_cb.table_row)
			return;

		SDDataBuffer *row_work = newbuf(rndr, kBufferSpan);

		if (i < size && data[i] == '|')
			i++;

		for (col = 0; col < columns && i < size; ++col) {
			SDDataBuffer *cell_work = newbuf(rndr, kBufferSpan);

			while (i < size && isAsciiSpace(data[i]))
				i++;
			const size_t cell_start = i;
			while (i < size && data[i] != '|')
				i++;
			size_t cell_end = i;
			while (cell_end > cell_start && isAsciiSpace(data[cell_end - 1]))
				cell_end--;

			parseInline(rndr, cell_work, const_cast<uint8 *>(data) + cell_start, cell_end - cell_start);
			rndr->_cb.table_cell(row_work, cell_work, col_data[col] | header_flag, rndr->_opaque);
			if (*cellBudget)
				--*cellBudget;

			popbuf(rndr, kBufferSpan);
			i++;
		}

		// Missing cells come out empty, as long as the table's cells stay in proportion to
		// its text: a wide header over many short rows must not multiply the work.
		for (; col < columns && *cellBudget; ++col) {
			SDDataBuffer empty_cell = makeView(nullptr, 0);
			rndr->_cb.table_cell(row_work, &empty_cell, col_data[col] | header_flag, rndr->_opaque);
			--*cellBudget;
		}

		rndr->_cb.table_row(ob, row_work, rndr->_opaque);
		popbuf(rndr, kBufferSpan);
	}

	static size_t parseTableHeader(R *rndr, SDDataBuffer *ob, const uint8 *data, size_t size, size_t *columns,
	                               Array<int> &column_data, size_t *cellBudget) {
		size_t i = 0, col, header_end, under_end;
		long pipes = 0;

		while (i < size && data[i] != '\n')
			if (data[i++] == '|')
				pipes++;

		if (i == size || pipes == 0)
			return 0;

		header_end = i;
		while (header_end > 0 && isAsciiSpace(data[header_end - 1]))
			header_end--;

		if (data[0] == '|')
			pipes--;
		if (header_end && data[header_end - 1] == '|')
			pipes--;
		if (pipes < 0)
			return 0;

		*columns = (size_t)pipes + 1;
		column_data.resize(*columns, 0);

		// Parse the header underline
		i++;
		if (i < size && data[i] == '|')
			i++;

		under_end = i;
		while (under_end < size && data[under_end] != '\n')
			under_end++;

		for (col = 0; col < *columns && i < under_end; ++col) {
			size_t dashes = 0;

			while (i < under_end && data[i] == ' ')
				i++;

			if (i < under_end && data[i] == ':') {
				i++;
				column_data[col] |= kSDTableAlignLeft;
				dashes++;
			}

			while (i < under_end && data[i] == '-') {
				i++;
				dashes++;
			}

			if (i < under_end && data[i] == ':') {
				i++;
				column_data[col] |= kSDTableAlignRight;
				dashes++;
			}

			while (i < under_end && data[i] == ' ')
				i++;

			if (i < under_end && data[i] != '|')
				break;

			if (dashes < 3)
				break;

			i++;
		}

		if (col < *columns)
			return 0;

		parseTableRow(rndr, ob, data, header_end, *columns, column_data.begin(), kSDTableHeader, cellBudget);
		return under_end + 1;
	}

	static size_t parseTable(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t i, columns = 0;
		Array<int> col_data;
		size_t cellBudget = 2 * size + 64;

		SDDataBuffer *header_work = newbuf(rndr, kBufferSpan);
		SDDataBuffer *body_work = newbuf(rndr, kBufferBlock);

		i = parseTableHeader(rndr, header_work, data, size, &columns, col_data, &cellBudget);
		if (i > 0) {
			while (i < size) {
				size_t pipes = 0;
				const size_t row_start = i;

				while (i < size && data[i] != '\n')
					if (data[i++] == '|')
						pipes++;

				if (pipes == 0 || i == size) {
					i = row_start;
					break;
				}

				parseTableRow(rndr, body_work, data + row_start, i - row_start, columns, col_data.begin(), 0,
				              &cellBudget);
				i++;
			}

			if (rndr->_cb.table)
				rndr->_cb.table(ob, header_work, body_work, rndr->_opaque);
		}

		popbuf(rndr, kBufferSpan);
		popbuf(rndr, kBufferBlock);
		return i;
	}

	static void parseBlock(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
		size_t beg = 0, end, i;
		uint8 *txt_data;

		if (nestingExceeded(rndr))
			return;

		R::BlockFrame frame;
		memset(&frame, 0, sizeof(frame));
		R::BlockFrame *outer = rndr->_blockFrame;
		rndr->_blockFrame = &frame;

		while (beg < size) {
			const size_t before = beg;
			txt_data = data + beg;
			end = size - beg;

			if (isAtxHeader(rndr, txt_data, end))
				beg += parseAtxheader(rndr, ob, txt_data, end);
			else if (data[beg] == '<' && rndr->_cb.blockhtml &&
			         (i = parseHtmlblock(rndr, ob, txt_data, end, true)) != 0)
				beg += i;
			else if ((i = isEmpty(txt_data, end)) != 0)
				beg += i;
			else if (isHrule(txt_data, end)) {
				if (rndr->_cb.hrule)
					rndr->_cb.hrule(ob, rndr->_opaque);
				while (beg < size && data[beg] != '\n')
					beg++;
				beg++;
			} else if ((rndr->_ext_flags & kSDExtFencedCode) && (i = parseFencedcode(rndr, ob, txt_data, end)) != 0)
				beg += i;
			else if ((rndr->_ext_flags & kSDExtTables) && (i = parseTable(rndr, ob, txt_data, end)) != 0)
				beg += i;
			else if (prefixQuote(txt_data, end))
				beg += parseBlockquote(rndr, ob, txt_data, end);
			else if (prefixCode(txt_data, end))
				beg += parseBlockcode(rndr, ob, txt_data, end);
			else if (prefixUli(txt_data, end))
				beg += parseList(rndr, ob, txt_data, end, 0);
			else if (prefixOli(txt_data, end))
				beg += parseList(rndr, ob, txt_data, end, kSDListOrdered);
			else
				beg += parseParagraph(rndr, ob, txt_data, end);

			// Every rule consumes something; should one not, the byte goes.
			if (beg <= before)
				beg = before + 1;
		}

		rndr->_blockFrame = outer;
	}
};

// --- SDMarkdown ---

SDMarkdown::SDMarkdown(uint32 extensions, size_t max_nesting, const SDCallbacks *callbacks, void *opaque)
    : _opaque(opaque), _maxRefIdLen(0), _ext_flags(extensions), _max_nesting(max_nesting), _in_link_body(0),
      _inlineFrame(nullptr), _blockFrame(nullptr) {
	assert(max_nesting > 0 && callbacks);

	memcpy(&_cb, callbacks, sizeof(SDCallbacks));
	SDParser::stackInit(&_work_bufs[kBufferBlock], 4);
	SDParser::stackInit(&_work_bufs[kBufferSpan], 8);
	memset(_refs, 0, sizeof(_refs));
	memset(_active_char, 0, 256);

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
			LinkRef *next = r->next;
			sd_bufrelease(r->link);
			sd_bufrelease(r->title);
			free(r);
			r = next;
		}
		_refs[i] = nullptr;
	}
	_maxRefIdLen = 0;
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

	assert(_work_bufs[kBufferSpan].size == 0);
	assert(_work_bufs[kBufferBlock].size == 0);

	String result(ob->data ? (const char *)ob->data : "", (uint32)ob->size);
	sd_bufrelease(ob);
	return result;
}

} // namespace Common
