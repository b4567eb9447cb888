// Span parsing: emphasis, code, links, images, tags, escapes and entities.
#include "common/formats/markdown/parser.h"

namespace Common {

// Turns the text of a block into rendered spans. parseInline copies plain bytes to the output and
// stops at active characters, where callHandler picks the handler for the action. A handler
// returns how many bytes it took from data, or 0 to leave the character as text. Handlers with
// inner text call parseInline again, and each level puts its own InlineFrame in
// rndr->_inline_frame, whose memos of failed scans spare later searches of the same text. Results
// go through the callbacks in rndr->_cb, and scratch text lives in the kBufferSpan work buffers,
// which are given back in reverse order of taking.
size_t SDParser::callHandler(R *rndr, int action, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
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
		case MD_CHAR_AUTOLINK_EMAIL:
		case MD_CHAR_AUTOLINK_WWW:
			return charAutolink(rndr, ob, data, offset, size, action);
		case MD_CHAR_SUPERSCRIPT:
			return charSuperscript(rndr, ob, data, size);
		default:
			return 0;
	}
}

// Alternates between a run of plain text and one handler call. Here i marks the start of text not
// yet written and end the position being examined, so a refused character simply becomes the first
// byte of the next run.
void SDParser::parseInline(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	// This check comes before the frame is installed, so there is nothing to restore; past the
	// limit, nothing is written to ob.
	if (nestingExceeded(rndr))
		return;

	R::InlineFrame frame;
	frame.base = data;
	frame.size = size;
	frame.bracketsDone = false;
	frame.bracketCursor = 0;
	// Zero is a valid position, so "no failure known" needs kNoScan, the largest size_t.
	frame.failedLinkScan = frame.failedRefScan = frame.failedTagScan = frame.failedAutoScan = frame.failedSupScan =
	    kNoScan;
	frame.failedTitleScan[0] = frame.failedTitleScan[1] = kNoScan;
	for (int k = 0; k < 3; ++k)
		for (int ch = 0; ch < 3; ++ch)
			frame.emph[k][ch].firstVisited = kNoScan;
	R::InlineFrame *outer = rndr->_inline_frame;
	// The frame is a local variable and its positions count from this data. The outer pointer must
	// be put back before returning, or the caller's handlers would measure against the wrong base
	// and use a dead frame.
	rndr->_inline_frame = &frame;

	size_t i = 0, end = 0, consumed = 0;
	uint8 action = 0;
	while (i < size) {
		while (end < size && (action = rndr->_active_char[data[end]]) == 0)
			end++;

		// The run may be empty, for instance between two adjacent spans, so normal_text must
		// accept a view of size 0.
		if (rndr->_cb.normal_text) {
			SDDataBuffer work = makeView(data + i, end - i);
			rndr->_cb.normal_text(ob, &work, rndr->_opaque);
		} else {
			sd_bufput(ob, data + i, end - i);
		}

		if (end >= size)
			break;
		i = end;

		// The offset passed is the number of bytes since the last consumed span, not since the
		// start of data. Handlers may look back at data[-1] only within it, which keeps them from
		// reading characters that already belong to a finished span.
		end = callHandler(rndr, action, ob, data + i, i - consumed, size - i);
		if (!end) {
			end = i + 1; // the character stays text
		} else {
			i += end;
			end = i;
			// Only success moves this mark; after a refusal the character still counts as text
			// that a later handler can look back on.
			consumed = i;
		}
	}

	rndr->_inline_frame = outer;
}

// Answers from the last failed walk of this form and character. A position at or after its start
// fails again unless it lies in a half-open stretch the walk jumped over. With a walk from 3 that
// skipped 10 up to 20, position 5 is known to fail, 12 must be searched, and 20 is known to fail
// again.
bool SDParser::emphKnownToFail(R *rndr, int form, uint8 c, const uint8 *pos) {
	R::InlineFrame::EmphMemo &memo = rndr->_inline_frame->emph[form - 1][emphCharIndex(c)];
	const size_t q = framePos(rndr, pos);
	if (memo.firstVisited == kNoScan || q < memo.firstVisited)
		return false;
	// The cursor only moves forward through the stretches, so a query further back than the last
	// one has to start from the first stretch.
	if (q < memo.lastQuery)
		memo.cursor = 0;
	memo.lastQuery = q;
	while (memo.cursor < memo.skipEnd.size() && memo.skipEnd[memo.cursor] <= q)
		memo.cursor++;
	return !(memo.cursor < memo.skipStart.size() && memo.skipStart[memo.cursor] <= q);
}

// Replaces the previous memo, so one failed walk is remembered per form and character. Call it
// only when the search ran to the end of the frame's text; a search ended by a closing character
// or a refusing callback proves nothing about later ones.
void SDParser::emphFailed(R *rndr, int form, uint8 c, const uint8 *firstVisited, EmphWalk &walk) {
	R::InlineFrame::EmphMemo &memo = rndr->_inline_frame->emph[form - 1][emphCharIndex(c)];
	memo.firstVisited = framePos(rndr, firstVisited);
	memo.skipStart = walk.skipStart;
	memo.skipEnd = walk.skipEnd;
	memo.cursor = 0;
	memo.lastQuery = 0;
}

// The search starts at index 1, so data[0] is never reported and 0 is free to mean "none". This
// also guarantees at least one byte between the opening and closing characters.
size_t SDParser::findEmphChar(const uint8 *data, size_t size, uint8 c, EmphWalk &walk, size_t base) {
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

		// The opening backtick or bracket was itself visited, so the skipped stretch starts one
		// after it: a search starting inside would see the text differently, while one starting on
		// it would retrace this walk.
		const size_t jumpFrom = i + 1;
		if (data[i] == '`') {
			size_t span_nb = 0, bt;
			size_t tmp_i = 0;
			while (i < size && data[i] == '`') {
				i++;
				span_nb++;
			}
			if (i >= size) {
				walk.skip(base + jumpFrom, base + size);
				return 0;
			}
			bt = 0;
			while (i < size && bt < span_nb) {
				// Remembers the first c inside the presumed code span, as a fallback when the scan
				// reaches the end of the text. For c = '*' and "x`a*b" the backtick at 1 finds no
				// partner, so 3 is returned.
				if (!tmp_i && data[i] == c)
					tmp_i = i;
				if (data[i] == '`')
					bt++;
				else
					bt = 0;
				i++;
			}
			if (i >= size) {
				// The stretch ends at the fallback, because the caller goes on searching from
				// there.
				walk.skip(base + jumpFrom, base + (tmp_i ? tmp_i : size));
				return tmp_i;
			}
			walk.skip(base + jumpFrom, base + i);
		} else if (data[i] == '[') {
			size_t tmp_i = 0;
			uint8 cc;
			i++;
			// Passes over the bracketed text, again noting the first c in it. In "x[a*b](u)*" the
			// whole link is jumped and 9 is returned; in "x[a*b] c" no target follows the bracket,
			// so the result is 3.
			while (i < size && data[i] != ']') {
				if (!tmp_i && data[i] == c)
					tmp_i = i;
				i++;
			}
			i++;
			while (i < size && isSpaceOrNewline(data[i]))
				i++;
			if (i >= size) {
				walk.skip(base + jumpFrom, base + (tmp_i ? tmp_i : size));
				return tmp_i;
			}
			switch (data[i]) {
				case '[':
					cc = ']';
					break;
				case '(':
					cc = ')';
					break;
				default:
					if (tmp_i) {
						walk.skip(base + jumpFrom, base + tmp_i);
						return tmp_i;
					}
					walk.skip(base + jumpFrom, base + i);
					// This continues the outer loop without advancing i: the byte after the
					// bracket has not been examined and may itself be c, a backtick or a bracket.
					continue;
			}
			i++;
			while (i < size && data[i] != cc) {
				if (!tmp_i && data[i] == c)
					tmp_i = i;
				i++;
			}
			if (i >= size) {
				walk.skip(base + jumpFrom, base + (tmp_i ? tmp_i : size));
				return tmp_i;
			}
			i++;
			walk.skip(base + jumpFrom, base + i);
		}
	}
	return 0;
}

// data starts just after one opening character. The result counts from data and includes the
// closing character: for "*ab*" data is "ab*" and the result is 3, to which charEmphasis adds the
// opening one.
size_t SDParser::parseEmph1(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c) {
	if (!rndr->_cb.emphasis)
		return 0;
	size_t i = 0;
	// skipping one symbol if coming from emph3
	if (size > 1 && data[0] == c && data[1] == c)
		i = 1;

	// findEmphChar ignores the byte it starts on, so the first position really examined is one
	// further. The memo must be asked and stored with that same position.
	const size_t firstVisited = i + 1;
	if (emphKnownToFail(rndr, 1, c, data + firstVisited))
		return 0;
	EmphWalk walk;
	const size_t base = framePos(rndr, data);
	while (i < size) {
		const size_t len = findEmphChar(data + i, size - i, c, walk, base + i);
		if (!len) {
			emphFailed(rndr, 1, c, data + firstVisited, walk);
			return 0;
		}
		i += len;
		if (i >= size)
			return 0;

		// A character after white space cannot close, so the loop goes on to the next candidate
		// from here.
		if (data[i] == c && !isSpaceOrNewline(data[i - 1])) {
			// With this flag a closing character directly before a letter or digit is passed over,
			// so the second underscore in "_a_b_" does not close but the last one does.
			if ((rndr->_ext_flags & kSDExtNoIntraEmphasis) && i + 1 < size && isAsciiAlnum(data[i + 1]))
				continue;
			SDDataBuffer *work = newbuf(rndr, kBufferSpan);
			parseInline(rndr, work, data, i);
			const int r = rndr->_cb.emphasis(ob, work, rndr->_opaque);
			// popbuf merely lowers the count of buffers in use, so work must be rendered before
			// this call.
			popbuf(rndr, kBufferSpan);
			return r ? i + 1 : 0;
		}
	}
	return 0;
}

// data starts after two opening characters. Of the two callbacks, '~' selects strikethrough;
// without the chosen one the characters stay text. For "~~a~~" data is "a~~", the closing pair is
// found at 1 and the result is 3.
size_t SDParser::parseEmph2(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c) {
	int (*render_method)(SDDataBuffer *, const SDDataBuffer *, void *) =
	    (c == '~') ? rndr->_cb.strikethrough : rndr->_cb.double_emphasis;
	if (!render_method)
		return 0;

	if (emphKnownToFail(rndr, 2, c, data + 1))
		return 0;
	EmphWalk walk;
	const size_t base = framePos(rndr, data);
	size_t i = 0;
	while (i < size) {
		const size_t len = findEmphChar(data + i, size - i, c, walk, base + i);
		if (!len) {
			emphFailed(rndr, 2, c, data + 1, walk);
			return 0;
		}
		i += len;

		if (i + 1 < size && data[i] == c && data[i + 1] == c && i && !isSpaceOrNewline(data[i - 1])) {
			SDDataBuffer *work = newbuf(rndr, kBufferSpan);
			parseInline(rndr, work, data, i);
			const int r = render_method(ob, work, rndr->_opaque);
			popbuf(rndr, kBufferSpan);
			return r ? i + 2 : 0;
		}
		i++;
		// findEmphChar does not examine its starting byte, so the byte after a rejected candidate
		// is never visited and must be recorded as skipped. With the candidate at 4, i becomes 5,
		// the stretch is 5 up to 6, and the search resumes at 6.
		walk.skip(base + i, base + i + 1); // the next search starts one further on
	}
	return 0;
}

// The first acceptable closing character decides the form by how many follow it. Shorter closings
// are handed to the other two methods with data moved back over some of the opening characters,
// which the caller guarantees to be readable.
size_t SDParser::parseEmph3(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size, uint8 c) {
	if (emphKnownToFail(rndr, 3, c, data + 1))
		return 0;
	EmphWalk walk;
	const size_t base = framePos(rndr, data);
	size_t i = 0;
	while (i < size) {
		size_t len = findEmphChar(data + i, size - i, c, walk, base + i);
		if (!len) {
			emphFailed(rndr, 3, c, data + 1, walk);
			return 0;
		}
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
			// parseEmph1 counted from data - 2, so its length is brought back to this method's
			// data; 0 has to stay 0, since it means failure.
			return len ? len - 2 : 0;
		} else {
			// a single closing: the double form, one opening character left as text
			len = parseEmph2(rndr, ob, data - 1, size + 1, c);
			// The same adjustment by one byte, as parseEmph2 counted from data - 1.
			return len ? len - 1 : 0;
		}
	}
	return 0;
}

// Counts the opening characters and passes on the text after them, adding their number to a
// successful result. White space right after them prevents opening. In a run of four or more the
// first stays text, and parseInline tries again at the next.
size_t SDParser::charEmphasis(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
	const uint8 c = data[0];
	size_t ret;

	if (rndr->_ext_flags & kSDExtNoIntraEmphasis) {
		// offset must be tested first, as data[-1] may lie before the text or in a consumed span.
		if (offset > 0 && !isSpaceOrNewline(data[-1]) && data[-1] != '>')
			return 0;
	}

	// The size limits leave room for the opening characters, one byte of content and a closing
	// character: "*a*" is the shortest single form.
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

size_t SDParser::charLinebreak(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset) {
	// Two spaces must precede the line feed within the current text run; offset proves that both
	// bytes can be read.
	if (offset < 2 || data[-1] != ' ' || data[-2] != ' ')
		return 0;
	// removing the last space from ob and rendering
	while (ob->size && ob->data[ob->size - 1] == ' ')
		ob->size--;
	return rndr->_cb.linebreak(ob, rndr->_opaque) ? 1 : 0;
}

size_t SDParser::charCodespan(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t end, nb = 0, i, f_begin, f_end;

	// counting the number of backticks in the delimiter
	while (nb < size && data[nb] == '`')
		nb++;

	// finding the next delimiter
	i = 0;
	// Here i counts consecutive backticks and falls back to 0 at any other byte, so a shorter run
	// inside is content. For "``a`b``" nb is 2, end stops at 7 and the content is "a`b".
	for (end = nb; end < size && i < nb; end++) {
		if (data[end] == '`')
			i++;
		else
			i = 0;
	}
	// On 0 parseInline leaves one backtick as text and tries again at the next, now with a shorter
	// delimiter.
	if (i < nb && end >= size)
		return 0; // no matching delimiter

	// trimming outside whitespaces
	f_begin = nb;
	while (f_begin < end && data[f_begin] == ' ')
		f_begin++;
	f_end = end - nb;
	while (f_end > nb && data[f_end - 1] == ' ')
		f_end--;

	// Trimming from both sides can cross over: in "` `" f_begin reaches 2 and f_end falls to 1.
	// The callback then gets a null text rather than an empty view.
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

size_t SDParser::charEscape(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	static const char *escape_chars = "\\`*_{}[]()#+-.!:|&<>^~";
	if (size > 1) {
		// A backslash before any other byte is ordinary text, so it is kept and the byte after it
		// is parsed normally.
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
	// A backslash that ends the text has nothing to escape and is written as it is.
	sd_bufputc(ob, data[0]);
	return 1;
}

// Checks only the form, '&', an optional '#', letters or digits and ';', not whether the name is
// known. The callback receives the whole of it, so "&amp;" arrives as 5 bytes.
size_t SDParser::charEntity(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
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

// The scan starts on the '@' that tagLength stopped at, so that one is counted too and a second
// makes it fail. For "@b.c>" the result is 5, with the '>' included.
size_t SDParser::isMailAutolink(const uint8 *data, size_t size) {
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

size_t SDParser::tagLength(R *rndr, const uint8 *data, size_t size, int *autolink) {
	size_t i, j;
	if (size < 3 || data[0] != '<')
		return 0;
	i = (data[1] == '/') ? 2 : 1;
	// The minimum size of 3 makes index 2 readable for the "</" case.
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

	// At least two characters must stand before the colon, so "<a:b>" is treated as a tag and not
	// as an autolink.
	if (i > 2 && i < size && data[i] == ':') {
		*autolink = kSDAutolinkNormal;
		i++;
	}

	R::InlineFrame *frame = rndr->_inline_frame;
	if (i >= size) {
		*autolink = 0;
	} else if (*autolink) {
		j = i;
		const size_t start = framePos(rndr, data + i);
		// A scan from further on would cover only a part of the one that already ran off the end.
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

// Each backslash is dropped and the byte after it kept, so "a\)b" becomes "a)b" and two
// backslashes become one. A lone backslash at the end disappears.
void SDParser::unescapeText(SDDataBuffer *ob, const SDDataBuffer *src) {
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

size_t SDParser::charLangleTag(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	int altype = 0;
	const size_t end = tagLength(rndr, data, size, &altype);
	SDDataBuffer work = makeView(data, end);
	int ret = 0;

	if (end > 2) {
		// Without an autolink callback, an address in angle brackets goes to raw_html_tag like
		// other tags.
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

// An unescaped '[' pairs through the open stack. An escaped one waits with the depth at which it
// appeared and ends when the depth falls below that: in "[a\[b]" the brackets at 0 and 3 both get
// the ']' at 5.
void SDParser::matchBrackets(R::InlineFrame *frame) {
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
			// The frame's size stands for "no closing bracket" until a ']' replaces it.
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
			// Depths in the waiter stack never decrease towards the top, so the loop can stop at
			// the first one that is not above the new depth.
			while (!waiter.empty() && waiterDepth.back() > depth) {
				frame->bracketMatch[waiter.back()] = i;
				waiter.pop_back();
				waiterDepth.pop_back();
			}
		}
	}
}

// The table is built at the first request in a frame. The cursor never goes back, so brackets must
// be asked for from left to right, as parseInline does; an earlier one would be reported as
// unmatched. The result is relative to data.
size_t SDParser::closingBracket(R *rndr, const uint8 *data) {
	R::InlineFrame *frame = rndr->_inline_frame;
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

SDMarkdown::LinkRef *SDParser::findRefByText(R *rndr, const uint8 *data, size_t txt_e) {
	// A text at least twice the longest name cannot shrink to one.
	if (txt_e - 1 > 2 * rndr->_max_ref_id_len)
		return nullptr;
	// A text on one line can be looked up in place, without a work buffer.
	if (!memchr(data + 1, '\n', txt_e - 1))
		return findLinkRef(rndr, data + 1, txt_e - 1);
	SDDataBuffer *b = newbuf(rndr, kBufferSpan);
	// A line feed becomes a space unless a space already stands before it, so "a\nb" and "a \nb"
	// both look up "a b".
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

// Finds the text's closing bracket, then tries an inline target, a reference in brackets, or the
// text itself as the reference name. For [a](u "t") the link is "u", the title is "t" and the
// result is 10.
size_t SDParser::charLink(R *rndr, SDDataBuffer *ob, uint8 *data, size_t offset, size_t size) {
	const bool is_img = offset && data[-1] == '!';
	size_t i = 1, txt_e, link_b = 0, link_e = 0, title_b = 0, title_e = 0;
	SDDataBuffer *content = nullptr;
	SDDataBuffer *link = nullptr;
	SDDataBuffer *title = nullptr;
	SDDataBuffer *u_link = nullptr;
	// Buffers taken below are not popped one by one. The exits go through cleanup, which sets the
	// count back to this value.
	const size_t org_work_size = rndr->_work_bufs[kBufferSpan].size;
	int ret = 0;
	R::InlineFrame *frame = rndr->_inline_frame;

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
			// An escaped byte cannot end the target, and a quote starts a title only after white
			// space. The step of two may pass size, hence the >= test after the loop.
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
			// Each quote type has its own memo, since a title opened by one is not closed by the
			// other.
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
					// Once the quote has appeared again, the next ')' ends the link; before that a
					// ')' belongs to the title.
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
			// Steps back onto the closing quote, which the title then leaves out because title_e
			// is an exclusive end.
			while (title_e > title_b && isAsciiSpace(data[title_e]))
				title_e--;

			// checking for closing quote presence
			if (data[title_e] != '\'' && data[title_e] != '"') {
				// No quote before the ')' means there was no title after all, so the target takes
				// in everything up to the ')'.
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

		// An empty target leaves link null, and the callback then receives a null link.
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
		// Empty second brackets, as in "[name][]", use the link text as the name.
		if (link_b == link_e)
			lr = findRefByText(rndr, data, txt_e);
		else
			lr = findLinkRef(rndr, data + link_b, link_e - link_b);
		if (!lr)
			goto cleanup;

		// These buffers belong to the reference and may serve other links, so they are only read;
		// unescaping writes to a separate buffer.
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
			// The nested call installs its own frame and restores this one, so the positions used
			// here stay valid.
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
		// The '!' went to ob as plain text before the '[' was reached, so it is taken back before
		// the image is written.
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

size_t SDParser::charSuperscript(R *rndr, SDDataBuffer *ob, uint8 *data, size_t size) {
	size_t sup_start, sup_len;
	if (!rndr->_cb.superscript)
		return 0;
	if (size < 2)
		return 0;

	// The text is either enclosed in parentheses, where it may contain spaces, or runs up to the
	// next white space.
	if (data[1] == '(') {
		sup_start = sup_len = 2;
		R::InlineFrame *frame = rndr->_inline_frame;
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

	// Empty parentheses are consumed as 3 bytes without output, while white space directly after
	// the active character leaves it as text.
	if (sup_len - sup_start == 0)
		return (sup_start == 2) ? 3 : 0;

	SDDataBuffer *sup = newbuf(rndr, kBufferSpan);
	parseInline(rndr, sup, data + sup_start, sup_len - sup_start);
	rndr->_cb.superscript(ob, sup, rndr->_opaque);
	popbuf(rndr, kBufferSpan);

	// The parenthesised form also consumes its closing byte: "(ab)" after the active character
	// gives a sup_len of 4 and a result of 5.
	return (sup_start == 2) ? sup_len + 1 : sup_len;
}

} // namespace Common
